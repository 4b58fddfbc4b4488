/*
 * Supplies the modelled behaviour of the fakes. The model methods pass their effect as a lambda to
 * Answer along with the raw arguments; Answer logs the call and runs the effect only if the slot
 * has no script, so a scripted call changes neither model nor out values here. Formats live in the
 * service's catalogue, and callers get descriptions and lists built from copies of it, which the
 * service owns until it dies. FakeGeneration joins its objects to one log before registering them,
 * while RefusedGeneration registers a single object that grants no interface.
 */
#include "FakeGenerationService.h"

#include <algorithm>

namespace tolq::testing {

// ---- FakeFormatDescription --------------------------------------------------------------

FakeFormatDescription::FakeFormatDescription(int id, FakeFormat format)
    : FakeModelObject("FormatDescription", IID_IFormatDescription),
      id_(id),
      format_(std::move(format)) {
  // GetName hands out this buffer directly, so it has to exist before the first call, even for a
  // default description without names.
  MakeNameList();
}

// Must run after each change of format_.names, since nameList_ is derived from it. The names
// "Paar" and "Zweier" become Paar\0Zweier\0\0, 13 bytes. Rebuilding may move the buffer, so a
// pointer from an earlier GetName is no longer good afterwards.
void FakeFormatDescription::MakeNameList() {
  nameList_.clear();
  for (const std::string& name : format_.names) {
    nameList_.insert(nameList_.end(), name.begin(), name.end());
    nameList_.push_back('\0');
  }
  // Ends the list with an empty name. Without names this is the only byte, so GetName still yields
  // a readable empty string.
  nameList_.push_back('\0');
}

HRESULT FakeFormatDescription::GetFlags(int* out) {
  return Answer(kGetFlags, [&] { *out = format_.flags; return S_OK; }, out);
}

HRESULT FakeFormatDescription::GetDimensions(int* out) {
  return Answer(kGetDimensions, [&] { *out = format_.dimensions; return S_OK; }, out);
}

// The pointer leads into this object's own buffer: the caller must not free it and may use it only
// until the next Define or the end of the object. Read as a plain C string it gives the first
// name.
HRESULT FakeFormatDescription::GetName(char** out) {
  return Answer(kGetName, [&] { *out = nameList_.data(); return S_OK; }, out);
}

HRESULT FakeFormatDescription::GetMemberCount(int* out) {
  return Answer(kGetMemberCount, [&] { *out = int(format_.members.size()); return S_OK; }, out);
}

// Lends the vector's storage without copying; the length comes from GetMemberCount, and with a
// count of 0 the pointer may be null.
HRESULT FakeFormatDescription::GetMembers(int** out) {
  return Answer(kGetMembers, [&] { *out = format_.members.data(); return S_OK; }, out);
}

// Replaces the whole format, leaving `name` as its only name, and copies `count` members so the
// caller's array can go away afterwards. The id stays as constructed, and `zero` is merely logged.
HRESULT FakeFormatDescription::Define(int zero, const char* name, int flags, int dims,
                                      int count, const int* members) {
  return Answer(kDefine, [&] {
    format_ = FakeFormat{{name}, flags, dims, std::vector<int32_t>(members, members + count)};
    // Comes after the assignment because the list is built from the new names.
    MakeNameList();
    return S_OK;
  }, zero, name, flags, dims, count, members);
}

HRESULT FakeFormatDescription::GetId(int* out) {
  return Answer(kGetId, [&] { *out = id_; return S_OK; }, out);
}

// ---- FakeFormatList ---------------------------------------------------------------------

FakeFormatList::FakeFormatList(std::vector<FakeFormatDescription*> items)
    : FakeModelObject("FormatList", IID_IFormatList), items_(std::move(items)) {}

HRESULT FakeFormatList::GetCount(int* out) {
  return Answer(kGetCount, [&] { *out = int(items_.size()); return S_OK; }, out);
}

HRESULT FakeFormatList::GetItem(int index, IFormatDescription** out) {
  return Answer(kGetItem, [&] {
    // Items count from 1: index 1 reads items_[0], while 0 and size + 1 are refused without
    // touching *out. A successful call adds a reference that the caller has to release.
    if (index < 1 || index > int(items_.size()))
      return E_INVALIDARG;
    *out = items_[size_t(index - 1)];
    (*out)->AddRef();
    return S_OK;
  }, index, out);
}

// ---- FakeGenerationService --------------------------------------------------------------

FakeGenerationService::FakeGenerationService()
    : FakeModelObject("GenerationService", IID_GenerationService) {}

// Stores the format under the next id without looking for an equal one, so two identical formats
// get two ids here, unlike in CreateFormat.
int FakeGenerationService::AddFormat(FakeFormat format) {
  const int id = nextFormatId_++;
  catalogue_[id] = std::move(format);
  return id;
}

int FakeGenerationService::AddStruct(const char* name, std::vector<int32_t> members) {
  return AddFormat({{name}, FORMATFLAG_STRUCT, 0, std::move(members)});
}

int FakeGenerationService::AddUnion(const char* name, std::vector<int32_t> members) {
  return AddFormat({{name}, FORMATFLAG_UNION, 0, std::move(members)});
}

// The member list has three entries whatever `dimensions` is: AddArray("Werte", 2, FORMAT_FLOAT)
// stores dimensions 2 and members {3, 3, FORMAT_FLOAT}.
int FakeGenerationService::AddArray(const char* name, int dimensions, int elementFormat) {
  return AddFormat({{name}, FORMATFLAG_ARRAY, dimensions, {3, 3, elementFormat}});
}

// Returns null for an unknown id. The pointer leads into a map node, so adding other formats does
// not invalidate it.
const FakeFormat* FakeGenerationService::FindFormat(int id) const {
  auto found = catalogue_.find(id);
  return found == catalogue_.end() ? nullptr : &found->second;
}

// Setting the same pin again overwrites its format. These entries are separate from the boundary
// pin lists: adding a pin to a handle does not create one.
void FakeGenerationService::SetPinFormat(bool input, int diagramId, int elementId, int pin,
                                         int format) {
  pinFormats_[{input, diagramId, elementId, pin}] = format;
}

// The file is not opened, its name is only logged. The first call yields element 100 and second
// value 1100, the next 101 and 1101.
HRESULT FakeGenerationService::LoadElement(int handle, const char* file, int one, int* ignored,
                                           int* outElementId, int* outSecond) {
  return Answer(kLoadElement, [&] {
    *ignored = 0;
    *outElementId = nextElementId_++;
    *outSecond = *outElementId + 1000;
    return S_OK;
  }, handle, file, one, ignored, outElementId, outSecond);
}

// The pin's number is the list size after appending, so the first pin of a direction is 1.
HRESULT FakeGenerationService::AddPin(std::vector<int>& pins, int format, int* outPin) {
  pins.push_back(format);
  *outPin = int(pins.size());
  return S_OK;
}

// Later pins move down: after deleting pin 2 of 3, the former pin 3 is pin 2. A number outside
// 1..size changes nothing and still gives S_OK.
HRESULT FakeGenerationService::DeletePin(std::vector<int>& pins, int pin) {
  if (pin >= 1 && pin <= int(pins.size()))
    pins.erase(pins.begin() + (pin - 1));
  return S_OK;
}

HRESULT FakeGenerationService::AddInputPin(int handle, int format, int* outPin,
                                           IUnknown* placement) {
  // pins_[handle] creates empty lists on first use, so a handle that Begin never gave out works
  // too. The placement goes into the log only.
  return Answer(kAddInputPin, [&] { return AddPin(pins_[handle].inputs, format, outPin); }, handle, format,
                outPin, placement);
}

HRESULT FakeGenerationService::AddOutputPin(int handle, int format, int* outPin,
                                            IUnknown* placement) {
  return Answer(kAddOutputPin, [&] { return AddPin(pins_[handle].outputs, format, outPin); }, handle,
                format, outPin, placement);
}

HRESULT FakeGenerationService::DeleteInputPin(int handle, int pin) {
  return Answer(kDeleteInputPin, [&] { return DeletePin(pins_[handle].inputs, pin); }, handle, pin);
}

HRESULT FakeGenerationService::DeleteOutputPin(int handle, int pin) {
  return Answer(kDeleteOutputPin, [&] { return DeletePin(pins_[handle].outputs, pin); }, handle, pin);
}

HRESULT FakeGenerationService::CountInputPins(int handle, int* out) {
  return Answer(kCountInputPins, [&] { *out = int(pins_[handle].inputs.size()); return S_OK; }, handle, out);
}

HRESULT FakeGenerationService::CountOutputPins(int handle, int* out) {
  return Answer(kCountOutputPins, [&] { *out = int(pins_[handle].outputs.size()); return S_OK; }, handle, out);
}

// Hands the id back unchanged without consulting the catalogue, so 300 yields 300 even if no such
// format exists.
HRESULT FakeGenerationService::ImportFormat(int srcCtx, int format, int dstCtx, int* outFormat) {
  return Answer(kImportFormat, [&] { *outFormat = format; return S_OK; }, srcCtx, format, dstCtx, outFormat);
}

// Merges formats of equal shape. If 256 is a struct "Paar" with members {3, 4}, creating "Zweier"
// with the same flags, dimensions and members returns 256 and gives that format a second name.
HRESULT FakeGenerationService::CreateFormat(int ctx, IFormatDescription* d, int* outId) {
  return Answer(kCreateFormat, [&] {
    FakeFormat format;
    char* name = nullptr;
    int* members = nullptr;
    int count = 0;
    d->GetName(&name);
    d->GetFlags(&format.flags);
    d->GetDimensions(&format.dimensions);
    d->GetMemberCount(&count);
    d->GetMembers(&members);
    // Copied because `members` points into storage of the description.
    format.members.assign(members, members + count);
    for (auto& [id, existing] : catalogue_) {
      // Names take no part in the comparison, but the order of the members does: {3, 4} and {4, 3}
      // are different formats.
      if (existing.flags == format.flags && existing.dimensions == format.dimensions &&
          existing.members == format.members) {
        existing.names.push_back(name);
        *outId = id;
        return S_OK;
      }
    }
    format.names.push_back(name);
    *outId = AddFormat(std::move(format));
    return S_OK;
  }, ctx, d, outId);
}

HRESULT FakeGenerationService::GetFormat(int ctx, int format, IFormatDescription** out) {
  return Answer(kGetFormat, [&] {
    const FakeFormat* found = FindFormat(format);
    if (!found)
      return E_INVALIDARG;
    // Each call makes a new description holding a copy, so names added to the catalogue later do
    // not show in it. The service keeps it after the caller's release, which lets tests check its
    // reference count.
    descriptions_.push_back(std::make_unique<FakeFormatDescription>(format, *found));
    descriptions_.back()->ShareLog(CallLog());
    *out = descriptions_.back().get();
    (*out)->AddRef();
    return S_OK;
  }, ctx, format, out);
}

HRESULT FakeGenerationService::GetFormatAppearance(int ctx, int format, const int** outRecord,
                                                   int* outWidth) {
  return Answer(kGetFormatAppearance, [&] {
    *outRecord = kAppearance;
    *outWidth = 1;
    return S_OK;
  }, ctx, format, outRecord, outWidth);
}

HRESULT FakeGenerationService::GetInputPinPosition(int handle, int pin, PinPosition* out) {
  return Answer(kGetInputPinPosition, [&] { *out = kPinPosition; return S_OK; }, handle, pin, out);
}

HRESULT FakeGenerationService::GetOutputPinPosition(int handle, int pin, PinPosition* out) {
  return Answer(kGetOutputPinPosition, [&] { *out = kPinPosition; return S_OK; }, handle, pin, out);
}

HRESULT FakeGenerationService::GetInputPinFormat(int ctx, int element, int pin, int* outFormat) {
  return Answer(kGetInputPinFormat, [&] {
    // The leading flag keeps directions apart: input 1 and output 1 of one element are separate
    // keys, true here and false in GetOutputPinFormat. A pin not set through SetPinFormat is
    // refused.
    auto found = pinFormats_.find({true, ctx, element, pin});
    if (found == pinFormats_.end())
      return E_INVALIDARG;
    *outFormat = found->second;
    return S_OK;
  }, ctx, element, pin, outFormat);
}

HRESULT FakeGenerationService::GetOutputPinFormat(int ctx, int element, int pin, int* outFormat) {
  return Answer(kGetOutputPinFormat, [&] {
    auto found = pinFormats_.find({false, ctx, element, pin});
    if (found == pinFormats_.end())
      return E_INVALIDARG;
    *outFormat = found->second;
    return S_OK;
  }, ctx, element, pin, outFormat);
}

HRESULT FakeGenerationService::ListFormats(int ctx, IFormatList** out) {
  return Answer(kListFormats, [&] {
    std::vector<FakeFormatDescription*> items;
    // The map runs in ascending id order, so items come in the order the formats were added.
    for (const auto& [id, format] : catalogue_) {
      descriptions_.push_back(std::make_unique<FakeFormatDescription>(id, format));
      descriptions_.back()->ShareLog(CallLog());
      // The list holds plain pointers and no references; descriptions_ keeps the objects alive,
      // and GetItem adds the reference for its caller.
      items.push_back(descriptions_.back().get());
    }
    lists_.push_back(std::make_unique<FakeFormatList>(std::move(items)));
    lists_.back()->ShareLog(CallLog());
    *out = lists_.back().get();
    (*out)->AddRef();
    return S_OK;
  }, ctx, out);
}

// ---- companions -------------------------------------------------------------------------

FakeGenerationTransaction::FakeGenerationTransaction()
    : FakeModelObject("GenerationTransaction", IID_GenerationTransaction) {}

HRESULT FakeGenerationTransaction::Begin(int diagramId, int containerElementId, int* outHandle) {
  return Answer(kBegin, [&] { *outHandle = nextHandle_++; return S_OK; }, diagramId,
                containerElementId, outHandle);
}

HRESULT FakePinDefinition::SetPosition(const PinPosition* position) {
  // Copies the value, so a test can read Position() after the caller's struct is gone.
  return Answer(kSetPosition, [&] { position_ = *position; return S_OK; }, position);
}

// ---- registration -----------------------------------------------------------------------

FakeGeneration::FakeGeneration() {
  // The element type is spelled out because the pointers have different types and a bare braced
  // list could not deduce one. Sharing comes before registration so that calls made through COM
  // land in the common log.
  for (FakeObject* object : std::initializer_list<FakeObject*>{
           &service, &transaction, &cancel, &placement, &definition, &newDescription})
    object->ShareLog(log);
  const std::pair<const CLSID*, IUnknown*> classes[] = {
      {&CLSID_GenerationService, service.Get()},   {&CLSID_GenerationTransaction, transaction.Get()},
      {&CLSID_GenerationCancel, cancel.Get()},     {&CLSID_PinPlacement, placement.Get()},
      {&CLSID_PinDefinition, definition.Get()},    {&CLSID_FormatDescription, newDescription.Get()},
  };
  // The CLSID is kept beside its registration for Creations. registrations_ is the last member and
  // is therefore destroyed first, while the registered objects still exist.
  for (const auto& [clsid, object] : classes)
    registrations_.emplace_back(*clsid, std::make_unique<ScopedClassRegistration>(*clsid, object));
}

int FakeGeneration::Creations(const CLSID& clsid) const {
  for (const auto& [registered, registration] : registrations_)
    if (IsEqualCLSID(registered, clsid))
      return registration->CreateCount();
  // A class that was not registered here counts as never created.
  return 0;
}

class RefusedGeneration::RefusingObject : public IUnknown {
 public:
  // Refuses even IUnknown, and clears *out as COM demands of a failed query.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  // The unique_ptr in RefusedGeneration owns the object, so the counts are fixed and Release never
  // deletes.
  ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
};

// One refusing object serves all six classes. It is created before the registrations that point to
// it and, being declared first, outlives them.
RefusedGeneration::RefusedGeneration() : object_(std::make_unique<RefusingObject>()) {
  for (const CLSID* clsid : {&CLSID_GenerationService, &CLSID_GenerationTransaction,
                             &CLSID_GenerationCancel, &CLSID_PinPlacement, &CLSID_PinDefinition,
                             &CLSID_FormatDescription})
    registrations_.push_back(std::make_unique<ScopedClassRegistration>(*clsid, object_.get()));
}

// Defined here because deleting through the unique_ptr needs the complete RefusingObject, which
// the header only declares.
RefusedGeneration::~RefusedGeneration() = default;

}  // namespace tolq::testing
