/*
 * Rebuilds a container component and looks formats up by calling the engine's generation service
 * through COM. Each operation runs as a lambda under Guarded: Check raises an XError for a failing
 * HRESULT, and Guarded turns the exception into a return value of 0. Between calls the object
 * keeps the generation handle, the placement object and the buffers that returned format records
 * point into. BeginGeneration comes first for the calls that pass handle_, and SetPinLayout before
 * pins or gaps on a side. COM must already be initialised on the calling thread, because nothing
 * here does it.
 */
#include "GenInt.h"

#include <cstring>

using tolq::ComPtr;

namespace {

// CLSCTX_REMOTE_SERVER is left out, which makes this mask narrower than CLSCTX_ALL.
constexpr DWORD kServerContexts = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER;
// Keeps one byte of the 64-byte name for the terminating zero, hence 63 characters.
constexpr size_t kMaxListedNameLength = sizeof(FormatListEntry::name) - 1;

[[noreturn]] void Raise(HRESULT code) {
  tvn_ssl::XError error{};
  error.code = code;
  throw error;
}

// Only negative codes raise. S_FALSE and other success codes pass, so where an object is expected
// the pointer is tested as well.
void Check(HRESULT result) {
  if (FAILED(result))
    Raise(result);
}

template <class T>
ComPtr<T> Create(REFCLSID clsid, DWORD contexts = kServerContexts) {
  ComPtr<T> object;
  Check(CoCreateInstance(clsid, nullptr, contexts, __uuidof(T), object.put_void()));
  // A creation that reports success without delivering a pointer counts as a failure, so callers
  // can dereference the result untested.
  if (!object)
    Raise(E_NOINTERFACE);
  return object;
}

ComPtr<GenerationService> CreateService() {
  return Create<GenerationService>(CLSID_GenerationService);
}

// Runs one operation: 1 when it completes, 0 when anything in it failed.
template <class Body>
int Guarded(Body&& body) {
  // Catching everything, not just XError, also turns a std::bad_alloc from the string and vector
  // copies into 0. Unwinding destroys the lambda's locals, so the objects held there are released
  // on failure too.
  try {
    body();
    return 1;
  } catch (...) {
    return 0;
  }
}

// Callers may pass null for a result they do not want.
template <class T>
void SetOut(T* out, T value) {
  if (out)
    *out = value;
}

}  // namespace

CGenInt::CGenInt() = default;
// A placement object still held is released here, so destroy the client while COM is still
// initialised.
CGenInt::~CGenInt() = default;

int CGenInt::BeginGeneration(int diagramId, int containerId) {
  return Guarded([&] {
    auto transaction = Create<GenerationTransaction>(CLSID_GenerationTransaction);
    // The transaction object ends with this lambda; the number stored in handle_ is what links
    // later calls to the generation.
    Check(transaction->Begin(diagramId, containerId, &handle_));
  });
}

int CGenInt::CommitGeneration(int containerId) {
  return Guarded([&] {
    auto transaction = Create<GenerationTransaction>(CLSID_GenerationTransaction);
    // Commits to the diagram last given to SetDiagramId, which has to be set separately because
    // BeginGeneration does not store its argument.
    Check(transaction->Commit(handle_, diagramId_, &containerId));
  });
}

int CGenInt::CancelGeneration() {
  return Guarded([&] {
    auto cancel = Create<GenerationCancel>(CLSID_GenerationCancel);
    Check(cancel->Cancel(handle_));
    // Reached only after a successful Cancel; otherwise the handle stays and the cancel can be
    // repeated.
    handle_ = 0;
  });
}

int CGenInt::LoadElement(const char* elementFile, int* elementId, int* secondId) {
  return Guarded([&] {
    auto service = CreateService();
    // The results land in locals first, so a failed call leaves the caller's ids untouched. The
    // query methods below do the same.
    int ignored = 0, id = 0, second = 0;
    Check(service->LoadElement(handle_, elementFile, 1, &ignored, &id, &second));
    SetOut(elementId, id);
    SetOut(secondId, second);
  });
}

int CGenInt::Connect(int fromElement, int fromPin, int toElement, int toPin) {
  return Guarded([&] {
    Check(CreateService()->Connect(handle_, fromElement, fromPin, toElement, toPin));
  });
}

int CGenInt::SetElementData(int context, int elementId, const void* record) {
  return Guarded([&] { Check(CreateService()->SetElementData(context, elementId, record)); });
}

int CGenInt::PresetElementInput(int context, int containerId, int elementId, int input,
                                const void* value) {
  return Guarded([&] {
    Check(CreateService()->PresetElementInput(context, containerId, elementId, input, value));
  });
}

// Must be called inside a guarded operation, where the raise becomes a return value of 0.
PinPlacement& CGenInt::Placement() {
  if (!placement_)
    Raise(E_POINTER);  // no SetPinLayout yet
  return *placement_.get();
}

int CGenInt::SetPinLayout(int leftCount, int topCount, int rightCount, int bottomCount) {
  return Guarded([&] {
    // Created on first use and then reused, which is why Reset runs before the new counts are set.
    if (!placement_)
      placement_ = Create<PinPlacement>(CLSID_PinPlacement, CLSCTX_INPROC_SERVER);
    Check(placement_->Reset());
    Check(placement_->SetLeftCount(leftCount));
    Check(placement_->SetTopCount(topCount));
    Check(placement_->SetRightCount(rightCount));
    Check(placement_->SetBottomCount(bottomCount));
  });
}

void CGenInt::AddPin(bool input, int format, IUnknown* placement, int* pin, const char* name) {
  // Called inside a guarded operation: failures propagate to it.
  auto service = CreateService();
  int number = 0;
  Check(input ? service->AddInputPin(handle_, format, &number, placement)
              : service->AddOutputPin(handle_, format, &number, placement));
  // The number is handed out before the naming. If setting the name fails, the operation returns 0
  // although the pin was added and *pin holds its number.
  SetOut(pin, number);
  if (name)
    Check(input ? service->SetInputPinName(handle_, name, number)
                : service->SetOutputPinName(handle_, name, number));
}

namespace {

void PlaceNextPin(PinPlacement& placement, int side) {
  switch (side) {
    case PINSIDE_RIGHT: Check(placement.NextPinRight()); break;
    case PINSIDE_BOTTOM: Check(placement.NextPinBottom()); break;
    case PINSIDE_LEFT: Check(placement.NextPinLeft()); break;
    case PINSIDE_TOP: Check(placement.NextPinTop()); break;
  }
}

// Relies on the side constants running without gaps from PINSIDE_RIGHT (0) to PINSIDE_TOP (3); -1
// and 4 are not sides.
bool IsPinSide(int side) { return side >= PINSIDE_RIGHT && side <= PINSIDE_TOP; }

}  // namespace

// Steps the shared placement object along the side, then gives that same object to AddPin, so the
// order matters. For any other side the step is skipped and placement_ is passed as it stands,
// which is null before the first SetPinLayout.
int CGenInt::AddInputPin(int format, int side, int* pin, const char* name) {
  return Guarded([&] {
    if (IsPinSide(side))
      PlaceNextPin(Placement(), side);
    AddPin(true, format, placement_.get(), pin, name);
  });
}

int CGenInt::AddOutputPin(int format, int side, int* pin, const char* name) {
  return Guarded([&] {
    if (IsPinSide(side))
      PlaceNextPin(Placement(), side);
    AddPin(false, format, placement_.get(), pin, name);
  });
}

// The position travels in a PinDefinition made for this one pin, so no SetPinLayout is needed and
// the shared placement does not move.
int CGenInt::AddInputPinDefined(int format, PinPosition position, int* pin, const char* name) {
  return Guarded([&] {
    auto definition = Create<PinDefinition>(CLSID_PinDefinition);
    Check(definition->SetPosition(&position));
    AddPin(true, format, definition.get(), pin, name);
  });
}

int CGenInt::AddOutputPinDefined(int format, PinPosition position, int* pin, const char* name) {
  return Guarded([&] {
    auto definition = Create<PinDefinition>(CLSID_PinDefinition);
    Check(definition->SetPosition(&position));
    AddPin(false, format, definition.get(), pin, name);
  });
}

// Placement() is evaluated only inside a matching case. Before SetPinLayout a side from 0 to 3
// therefore returns 0, while any other side does nothing and returns 1.
int CGenInt::AddPinGap(int side) {
  return Guarded([&] {
    switch (side) {
      case PINSIDE_RIGHT: Check(Placement().GapRight()); break;
      case PINSIDE_BOTTOM: Check(Placement().GapBottom()); break;
      case PINSIDE_LEFT: Check(Placement().GapLeft()); break;
      case PINSIDE_TOP: Check(Placement().GapTop()); break;
    }
  });
}

int CGenInt::DeleteInputPin(int pin) {
  return Guarded([&] { Check(CreateService()->DeleteInputPin(handle_, pin)); });
}

int CGenInt::DeleteOutputPin(int pin) {
  return Guarded([&] { Check(CreateService()->DeleteOutputPin(handle_, pin)); });
}

int CGenInt::CountInputPins(int* count) {
  // Done outside the guarded part, so the count is 0 even when the service cannot be created.
  SetOut(count, 0);
  return Guarded([&] {
    int number = 0;
    Check(CreateService()->CountInputPins(handle_, &number));
    SetOut(count, number);
  });
}

int CGenInt::CountOutputPins(int* count) {
  SetOut(count, 0);
  return Guarded([&] {
    int number = 0;
    Check(CreateService()->CountOutputPins(handle_, &number));
    SetOut(count, number);
  });
}

int CGenInt::GetInputPinPosition(int pin, PinPosition* position) {
  return Guarded([&] {
    PinPosition found{};
    Check(CreateService()->GetInputPinPosition(handle_, pin, &found));
    SetOut(position, found);
  });
}

int CGenInt::GetOutputPinPosition(int pin, PinPosition* position) {
  return Guarded([&] {
    PinPosition found{};
    Check(CreateService()->GetOutputPinPosition(handle_, pin, &found));
    SetOut(position, found);
  });
}

// Finds the pin by diagram and element instead of handle_, so this object needs no generation of
// its own.
int CGenInt::GetInputPinFormat(int diagramId, int elementId, int pin, int* format) {
  return Guarded([&] {
    int found = 0;
    Check(CreateService()->GetInputPinFormat(diagramId, elementId, pin, &found));
    SetOut(format, found);
  });
}

int CGenInt::GetOutputPinFormat(int diagramId, int elementId, int pin, int* format) {
  return Guarded([&] {
    int found = 0;
    Check(CreateService()->GetOutputPinFormat(diagramId, elementId, pin, &found));
    SetOut(format, found);
  });
}

int CGenInt::SetFaceBitmap(HBITMAP bitmap) {
  return Guarded([&] { Check(CreateService()->SetFaceBitmap(handle_, bitmap)); });
}

int CGenInt::SetCaption(const char* text) {
  return Guarded([&] { Check(CreateService()->SetCaption(handle_, text)); });
}

int CGenInt::GetFormat(int context, int format, FormatDescriptionRecord* record) {
  return Guarded([&] {
    auto service = CreateService();
    if (!record)
      Raise(E_POINTER);
    ComPtr<IFormatDescription> description;
    Check(service->GetFormat(context, format, description.put()));
    if (!description)
      Raise(E_POINTER);
    // The answers go straight into the record, so after a return of 0 it can mix new and old
    // fields.
    Check(description->GetDimensions(&record->dimensions));
    Check(description->GetMemberCount(&record->memberCount));
    Check(description->GetFlags(&record->flags));
    char* name = nullptr;
    Check(description->GetName(&name));
    // Copies up to the first zero, so of a list of several names only the first is kept. The
    // copies in name_ and memberIds_ let the record outlive the description object, which goes
    // away with this lambda.
    name_ = name ? name : "";
    record->name = name_.data();
    int* members = nullptr;
    Check(description->GetMembers(&members));
    // Must come before the pointer arithmetic below, where a negative count would form a reversed
    // range. A null pointer with a count of 0 is accepted and gives an empty list.
    if (record->memberCount < 0 || (record->memberCount > 0 && !members))
      Raise(E_UNEXPECTED);
    memberIds_.assign(members, members + record->memberCount);
    record->members = memberIds_.data();
  });
}

// The reverse of GetFormat: the record is packed into a new description object, from which the
// service makes the format and its id.
int CGenInt::CreateFormat(int context, const FormatDescriptionRecord* record, int* newId) {
  return Guarded([&] {
    auto service = CreateService();
    if (!record)
      Raise(E_POINTER);
    auto description = Create<IFormatDescription>(CLSID_FormatDescription);
    Check(description->Define(0, record->name, record->flags, record->dimensions,
                              record->memberCount, record->members));
    int id = 0;
    Check(service->CreateFormat(context, description.get(), &id));
    SetOut(newId, id);
  });
}

int CGenInt::ListFormats(int context, int* count, FormatListEntry** entries) {
  return Guarded([&] {
    auto service = CreateService();
    ComPtr<IFormatList> list;
    Check(service->ListFormats(context, list.put()));
    if (!list)
      Raise(E_POINTER);
    // From here *count grows entry by entry. After a later failure it holds a partial number while
    // *entries is unchanged, so use it only when 1 is returned.
    SetOut(count, 0);
    int listed = 0;
    Check(list->GetCount(&listed));
    std::vector<FormatListEntry> found;
    // Items of the list are numbered from 1.
    for (int index = 1; index <= listed; ++index) {
      ComPtr<IFormatDescription> description;
      Check(list->GetItem(index, description.put()));
      if (!description)
        Raise(E_POINTER);
      char* names = nullptr;
      Check(description->GetName(&names));
      int id = 0;
      Check(description->GetId(&id));
      // One entry per name of the description's list (ended by an empty name).
      for (const char* name = names; name && *name; name += std::strlen(name) + 1) {
        // Zero-filled, so a name cut at 63 characters still ends in a zero. For the names "A" and
        // "BC" the cursor moves 2 and then 3 bytes, giving two entries with the same id.
        FormatListEntry entry{};
        entry.id = id;
        std::memcpy(entry.name, name, strnlen(name, kMaxListedNameLength));
        found.push_back(entry);
        if (count)
          ++*count;
      }
    }
    // Replaced only after the whole list was read: a failed call leaves the entries of the
    // previous one valid, a successful call ends them.
    formatList_ = std::move(found);
    SetOut(entries, formatList_.data());
  });
}

int CGenInt::ImportFormat(int sourceContext, int format, int targetContext, int* newId) {
  return Guarded([&] {
    int id = 0;
    Check(CreateService()->ImportFormat(sourceContext, format, targetContext, &id));
    SetOut(newId, id);
  });
}

int CGenInt::GetFormatAppearance(int context, int format, const int** record, int* width) {
  return Guarded([&] {
    const int* found = nullptr;
    int foundWidth = 0;
    Check(CreateService()->GetFormatAppearance(context, format, &found, &foundWidth));
    SetOut(record, found);
    SetOut(width, foundWidth);
  });
}
