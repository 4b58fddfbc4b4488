/*
 * Gives generators COM objects through which they rebuild a container or work with formats. The
 * service, transaction and cancel objects have no fields of their own: they look up the handle in
 * the shared Generations on each call, so one object can serve several handles. Calls on a handle
 * mostly record into its Transaction, and the changes reach the model at Commit; format calls, and
 * presets or element data given with an instance id, act at once. Placers and format descriptions
 * do carry state and are passed back into the service as arguments.
 */
#include "GenerationObjects.h"

#include <cstring>
#include <new>
#include <string_view>

#include "Delivery.h"
#include "EngineState.h"
#include "FormatCatalog.h"
#include "base/Handles.h"
#include "Instance.h"

namespace tolq::engine {

namespace {

// The new object starts with one reference. QueryInterface adds the caller's, then Release drops
// the first, so a refused interface also destroys the object and leaves *out null.
template <class T, class... A>
HRESULT Make(REFIID iid, void** out, A&&... args) {
  if (!out)
    return E_POINTER;
  *out = nullptr;
  T* object = new (std::nothrow) T(std::forward<A>(args)...);
  if (!object)
    return E_OUTOFMEMORY;
  const HRESULT hr = object->QueryInterface(iid, out);
  object->Release();
  return hr;
}

// T is deduced from both arguments, so the value must have exactly the type out points to; that is
// why callers cast size() to int.
template <class T>
HRESULT Put(T* out, T value) {
  if (!out)
    return E_POINTER;
  *out = value;
  return S_OK;
}

// Element files named without a folder are looked for in the program's "gen" folder.
std::string ElementFilePath(const char* file) {
  // Any separator or colon makes the name count as a path, so "sub\a.gec" is used as it stands and
  // resolved by the system, while "a.gec" becomes programDirectory + "gen\a.gec". No separator is
  // put after programDirectory, so that string has to end with one.
  const std::string_view name(file);
  const bool absolute = name.find('\\') != std::string_view::npos || name.find('/') != std::string_view::npos ||
                        name.find(':') != std::string_view::npos;
  if (absolute)
    return std::string(name);
  return Process().programDirectory + "gen\\" + std::string(name);
}

// ---------------------------------------------------------------------------------------
// Pin placers
// ---------------------------------------------------------------------------------------
// A pin placer: its own interface, with the engine's placing interface beside it.
template <class Interface>
class PlacerObject : public ComObject<Interface, PinPlaceSource> {
 public:
  HRESULT STDMETHODCALLTYPE Reserved3() override { return E_NOTIMPL; }
};

// Hands out places along the four sides of a face. Each side counts its own used positions, while
// the chosen side is one setting for inputs and outputs alike and holds until another NextPin call
// or Reset.
class PinPlacementImpl final : public PlacerObject<PinPlacement> {
 public:
  HRESULT STDMETHODCALLTYPE Reset() override {
    for (Side& s : sides_)
      s = Side{};
    side_ = -1;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE NextPinTop() override { return Choose(PINSIDE_TOP); }
  HRESULT STDMETHODCALLTYPE NextPinBottom() override { return Choose(PINSIDE_BOTTOM); }
  HRESULT STDMETHODCALLTYPE NextPinLeft() override { return Choose(PINSIDE_LEFT); }
  HRESULT STDMETHODCALLTYPE NextPinRight() override { return Choose(PINSIDE_RIGHT); }
  HRESULT STDMETHODCALLTYPE GapTop() override { return Gap(PINSIDE_TOP); }
  HRESULT STDMETHODCALLTYPE GapBottom() override { return Gap(PINSIDE_BOTTOM); }
  HRESULT STDMETHODCALLTYPE GapLeft() override { return Gap(PINSIDE_LEFT); }
  HRESULT STDMETHODCALLTYPE GapRight() override { return Gap(PINSIDE_RIGHT); }
  HRESULT STDMETHODCALLTYPE SetTopCount(int n) override { return Count(PINSIDE_TOP, n); }
  HRESULT STDMETHODCALLTYPE SetBottomCount(int n) override { return Count(PINSIDE_BOTTOM, n); }
  HRESULT STDMETHODCALLTYPE SetLeftCount(int n) override { return Count(PINSIDE_LEFT, n); }
  HRESULT STDMETHODCALLTYPE SetRightCount(int n) override { return Count(PINSIDE_RIGHT, n); }

  // Position i of n on the side: fraction (i + 0.5) / n along it; gaps count as positions.
  // A side with fewer positions than pins spreads them as if it had one more.
  PinPlace STDMETHODCALLTYPE NextPlace(bool input) override {
    // Before any side is chosen, inputs go left and outputs right, each filling its own side from
    // the first position.
    const int side = side_ >= 0 ? side_ : (input ? PINSIDE_LEFT : PINSIDE_RIGHT);
    Side& s = sides_[side];
    const int i = s.used++;
    // With a count of 4 and one gap before it, the first pin has i = 1 and lands at 1.5 / 4 =
    // 0.375. With no count, n grows with each pin, giving 0.5, 0.75, 0.833; places already handed
    // out are not moved.
    const int n = s.count > i ? s.count : i + 1;
    const double f = (i + 0.5) / n;
    switch (side) {
      case PINSIDE_RIGHT: return PinPlace{side, 1.0, f};
      case PINSIDE_BOTTOM: return PinPlace{side, f, 1.0};
      case PINSIDE_LEFT: return PinPlace{side, 0.0, f};
      default: return PinPlace{side, f, 0.0};
    }
  }

 private:
  struct Side {
    int count = 0;
    int used = 0;
  };
  HRESULT Choose(int side) {
    side_ = side;
    return S_OK;
  }
  HRESULT Gap(int side) {
    ++sides_[side].used;
    return S_OK;
  }
  // Zero or less means no fixed count. Positions already used stay used, so a count set late
  // changes only the spacing of the pins that follow.
  HRESULT Count(int side, int n) {
    sides_[side].count = n > 0 ? n : 0;
    return S_OK;
  }

  // Indexed directly by the PINSIDE_ constants, which therefore have to stay within 0 to 3.
  Side sides_[4] = {};
  int side_ = -1;
};

// Returns one fixed place for inputs and outputs alike until SetPosition changes it, so two pins
// added without a call in between share that place. Before the first SetPosition it is the middle
// of the left side.
class PinDefinitionImpl final : public PlacerObject<PinDefinition> {
 public:
  HRESULT STDMETHODCALLTYPE SetPosition(const PinPosition* position) override {
    if (!position)
      return E_POINTER;
    // Only the side is derived; the point is stored as given, not moved onto the edge. For (0.9,
    // 0.5) the distances are 0.1 right, 0.5 bottom, 0.9 left and 0.5 top, so the side is right. On
    // a tie the earlier in that order wins.
    place_ = PinPlace{NearestSide(position->x, position->y), position->x, position->y};
    return S_OK;
  }
  PinPlace STDMETHODCALLTYPE NextPlace(bool) override { return place_; }

 private:
  PinPlace place_{};
};

// ---------------------------------------------------------------------------------------
// Format list
// ---------------------------------------------------------------------------------------
class FormatListImpl final : public ComObject<IFormatList> {
 public:
  void Add(ComPtr<IFormatDescription> d) { items_.push_back(std::move(d)); }

  HRESULT STDMETHODCALLTYPE GetCount(int* out) override { return Put(out, static_cast<int>(items_.size())); }
  HRESULT STDMETHODCALLTYPE Reserved4() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Reserved5() override { return E_NOTIMPL; }
  // Items count from 1, so index 1 is items_[0]. The returned pointer carries a reference of its
  // own, which the caller has to release; a bad index leaves *out null.
  HRESULT STDMETHODCALLTYPE GetItem(int index, IFormatDescription** out) override {
    if (!out)
      return E_POINTER;
    *out = nullptr;
    if (index < 1 || index > static_cast<int>(items_.size()))
      return E_INVALIDARG;
    *out = items_[index - 1].get();
    (*out)->AddRef();
    return S_OK;
  }

 private:
  std::vector<ComPtr<IFormatDescription>> items_;
};

// ---------------------------------------------------------------------------------------
// Transaction and cancel
// ---------------------------------------------------------------------------------------
class GenerationTransactionImpl final : public ComObject<GenerationTransaction> {
 public:
  // The handle is used up even when the container has disappeared and the result is E_INVALIDARG,
  // because Generations takes the transaction out of its map before it looks for the container.
  HRESULT STDMETHODCALLTYPE Commit(int handle, int, int*) override { return Generations::Get().Commit(handle); }
  HRESULT STDMETHODCALLTYPE Begin(int diagramId, int containerElementId, int* outHandle) override {
    return Generations::Get().Begin(diagramId, containerElementId, outHandle);
  }
};

class GenerationCancelImpl final : public ComObject<GenerationCancel> {
 public:
  HRESULT STDMETHODCALLTYPE Reserved3() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Reserved4() override { return E_NOTIMPL; }
  // Drops what was recorded, but the ids LoadElement reserved stay consumed in the container's
  // level, so later elements there skip those numbers.
  HRESULT STDMETHODCALLTYPE Cancel(int handle) override { return Generations::Get().Cancel(handle); }
};

// ---------------------------------------------------------------------------------------
// The service
// ---------------------------------------------------------------------------------------
class GenerationServiceImpl final : public ComObject<GenerationService> {
 public:
  HRESULT STDMETHODCALLTYPE Reserved3() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Reserved5() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Reserved14() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Reserved16() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Reserved19() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Reserved20() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Reserved21() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Reserved24() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Reserved25() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Reserved26() override { return E_NOTIMPL; }

  HRESULT STDMETHODCALLTYPE LoadElement(int handle, const char* file, int, int* ignored, int* outElementId,
                                        int* outSecond) override {
    Transaction* t = Generations::Get().Find(handle);
    // The container must exist already at this point, because the new element's id is taken from
    // its level's counter.
    Diagram* container = t ? Generations::Get().ContainerOf(*t) : nullptr;
    if (!container)
      return E_INVALIDARG;
    if (ignored)
      *ignored = 0;
    if (outSecond)
      *outSecond = 0;
    int id = 0;
    // A null or empty name is not tried as a file and gives S_FALSE with id 0. Connect reads
    // element 0 as the boundary, so a caller has to check the result before wiring with the id. On
    // success only the id is reserved; the element itself is created at commit.
    const bool loaded = file && *file && t->LoadElement(ElementFilePath(file), *container, &id);
    if (outElementId)
      *outElementId = id;
    return loaded ? S_OK : S_FALSE;
  }

  HRESULT STDMETHODCALLTYPE AddInputPin(int handle, int format, int* outPin, IUnknown* placement) override {
    return AddPin(true, handle, format, outPin, placement);
  }
  HRESULT STDMETHODCALLTYPE AddOutputPin(int handle, int format, int* outPin, IUnknown* placement) override {
    return AddPin(false, handle, format, outPin, placement);
  }
  HRESULT STDMETHODCALLTYPE DeleteInputPin(int handle, int pin) override { return DeletePin(true, handle, pin); }
  HRESULT STDMETHODCALLTYPE DeleteOutputPin(int handle, int pin) override { return DeletePin(false, handle, pin); }
  HRESULT STDMETHODCALLTYPE CountInputPins(int handle, int* out) override { return CountPins(true, handle, out); }
  HRESULT STDMETHODCALLTYPE CountOutputPins(int handle, int* out) override { return CountPins(false, handle, out); }
  HRESULT STDMETHODCALLTYPE SetInputPinName(int handle, const char* name, int pin) override {
    return NamePin(true, handle, name, pin);
  }
  HRESULT STDMETHODCALLTYPE SetOutputPinName(int handle, const char* name, int pin) override {
    return NamePin(false, handle, name, pin);
  }

  HRESULT STDMETHODCALLTYPE Connect(int handle, int fromEl, int fromPin, int toEl, int toPin) override {
    Transaction* t = Generations::Get().Find(handle);
    if (!t)
      return E_INVALIDARG;
    // Nothing is checked here. Pin numbers are resolved at commit, after the pin lists are applied
    // and the elements created, so they must fit the final numbering; a wire whose end cannot be
    // found then is dropped.
    t->Connect(PendingWire{fromEl, fromPin, toEl, toPin});
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE SetFaceBitmap(int handle, HBITMAP bmp) override {
    Transaction* t = Generations::Get().Find(handle);
    if (!t)
      return E_INVALIDARG;
    // A null bitmap does not clear a face set earlier on this handle.
    if (!bmp)
      return S_FALSE;
    // The transaction owns a copy, so the caller keeps its bitmap and may delete it before the
    // commit. Width and height 0 keep the original size.
    UniqueBitmap copy(static_cast<HBITMAP>(CopyImage(bmp, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
    if (!copy)
      return S_FALSE;
    t->SetFace(std::move(copy));
    return S_OK;
  }

  // In a handle context the preset waits for the commit; in a diagram context it is
  // delivered at once to the element of the diagram with number `container`.
  HRESULT STDMETHODCALLTYPE PresetElementInput(int ctx, int container, int elementId, int input,
                                               const void* value) override {
    Generations& g = Generations::Get();
    if (Transaction* t = g.Find(ctx)) {
      // Only the pointer is recorded, so the value must stay valid until the commit returns. S_OK
      // says nothing about the element or input: the commit looks them up and skips the preset if
      // either is not found. The container argument is not used in this case.
      t->Preset(PendingPreset{elementId, input, value});
      return S_OK;
    }
    Instance* instance = g.InstanceOf(ctx);
    if (!instance)
      return E_INVALIDARG;
    Diagram* level = instance->DiagramByNumber(container);
    Element* e = level ? level->Find(elementId) : nullptr;
    if (!e || e->kind != KIND_ELEMENTARY)
      return S_FALSE;
    // The caller counts own pins only, while Deliver takes a table index. If the table's formats
    // were -1, 3, 5, input 1 would be index 1 and input 2 index 2.
    const int index = OwnPinIndex(e->records->descriptor()->tableA, input);
    if (index < 0)
      return S_FALSE;
    Dispatcher::Call call(Dispatcher::Get());
    // The size 4 has to match kPresetSize in Generation.cpp, so that an element receives the same
    // kind of value from both routes.
    Dispatcher::Get().Deliver(*instance, *level, *e, index, const_cast<void*>(value), 4);
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE ImportFormat(int srcCtx, int format, int dstCtx, int* outFormat) override {
    Generations& g = Generations::Get();
    // Both contexts may be an instance id or a generation handle; InstanceOf turns a handle into
    // the instance it was begun on.
    Instance* source = g.InstanceOf(srcCtx);
    Instance* target = g.InstanceOf(dstCtx);
    if (!source || !target || !outFormat)
      return E_INVALIDARG;
    *outFormat = source->CopyConnectionFormat(format, target);
    return *outFormat ? S_OK : S_FALSE;
  }

  // In a handle context the record goes to the element during the commit; in a diagram
  // context at once, to the element of the innermost delivery's level.
  HRESULT STDMETHODCALLTYPE SetElementData(int ctx, int elementId, const void* record) override {
    Generations& g = Generations::Get();
    if (Transaction* t = g.Find(ctx)) {
      // There is one record per element: a second call before the commit replaces the first. The
      // pointer must stay valid until the commit returns.
      t->SetElementData(elementId, record);
      return S_OK;
    }
    Instance* instance = g.InstanceOf(ctx);
    if (!instance)
      return E_INVALIDARG;
    Diagram* level = nullptr;
    Element* e = ElementInContext(*instance, elementId, &level);
    if (!e || e->kind != KIND_ELEMENTARY)
      return S_FALSE;
    // Same message, to the same input 1, as Transaction::Introduce sends during a commit, so the
    // element cannot tell the two routes apart; change both together.
    BSTMESSAGE m{12, nullptr, 0, const_cast<void*>(record)};
    Dispatcher::Call call(Dispatcher::Get());
    Dispatcher::Get().Deliver(*instance, *level, *e, 1, &m, sizeof m);
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE SetCaption(int handle, const char* text) override {
    Transaction* t = Generations::Get().Find(handle);
    if (!t)
      return E_INVALIDARG;
    // A null text sets an empty caption at commit; to keep the old caption, this must not be
    // called at all.
    t->SetCaption(text);
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE CreateFormat(int ctx, IFormatDescription* d, int* outId) override {
    Instance* instance = Generations::Get().InstanceOf(ctx);
    if (!instance || !d || !outId)
      return E_INVALIDARG;
    *outId = 0;
    // GetName and GetMembers lend pointers, which FormatDescriptionImpl serves from its own
    // storage. They are not freed here, and d must not be redefined before CreateStructFormat has
    // read them.
    char* names = nullptr;
    int* members = nullptr;
    FormatDescB b{};
    if (FAILED(d->GetName(&names)) || FAILED(d->GetFlags(&b.flags)) || FAILED(d->GetDimensions(&b.dims)) ||
        FAILED(d->GetMemberCount(&b.memberCount)) || FAILED(d->GetMembers(&members)))
      return E_INVALIDARG;
    // A getter that fails gives E_INVALIDARG, while a member count that does not fit the member
    // pointer gives S_FALSE.
    if (b.memberCount < 0 || (b.memberCount > 0 && !members))
      return S_FALSE;
    // strncpy stops at the first null, so only the first of several names is copied. It adds no
    // terminator when the name fills the limit; the zeroed b supplies it, which needs b.name to be
    // longer than kMaxNameLength.
    if (names)  // the first name, cut to the catalogue's length
      std::strncpy(b.name, names, FormatCatalog::kMaxNameLength);
    b.members = members;
    *outId = instance->CreateStructFormat(&b);
    return *outId ? S_OK : S_FALSE;
  }

  HRESULT STDMETHODCALLTYPE GetFormat(int ctx, int format, IFormatDescription** out) override {
    Instance* instance = Generations::Get().InstanceOf(ctx);
    if (!instance || !out)
      return E_INVALIDARG;
    *out = nullptr;
    const FormatDescA* d = instance->GetFormatDescription(format);
    if (!d)
      return S_FALSE;
    *out = new (std::nothrow) FormatDescriptionImpl(format, *d);
    // The object's first reference passes to the caller.
    return *out ? S_OK : E_OUTOFMEMORY;
  }

  HRESULT STDMETHODCALLTYPE GetFormatAppearance(int ctx, int format, const int** outRecord, int* outWidth) override {
    Instance* instance = Generations::Get().InstanceOf(ctx);
    if (!instance || !outRecord)
      return E_INVALIDARG;
    int width = 0;
    *outRecord = reinterpret_cast<const int*>(instance->GetFormatBrush(format, &width, 0));
    if (outWidth)
      *outWidth = width;
    // S_OK is returned whatever GetFormatBrush gave, so a caller has to look at *outRecord itself.
    return S_OK;
  }

  // Reads the pending list, so it also shows pins added on this handle and not yet committed,
  // unlike the pin format calls below.
  HRESULT STDMETHODCALLTYPE GetInputPinPosition(int handle, int pin, PinPosition* out) override {
    return PinPositionOf(true, handle, pin, out);
  }
  HRESULT STDMETHODCALLTYPE GetOutputPinPosition(int handle, int pin, PinPosition* out) override {
    return PinPositionOf(false, handle, pin, out);
  }
  HRESULT STDMETHODCALLTYPE GetInputPinFormat(int ctx, int element, int pin, int* outFormat) override {
    return PinFormatOf(true, ctx, element, pin, outFormat);
  }
  HRESULT STDMETHODCALLTYPE GetOutputPinFormat(int ctx, int element, int pin, int* outFormat) override {
    return PinFormatOf(false, ctx, element, pin, outFormat);
  }

  HRESULT STDMETHODCALLTYPE ListFormats(int ctx, IFormatList** out) override {
    Instance* instance = Generations::Get().InstanceOf(ctx);
    if (!instance || !out)
      return E_INVALIDARG;
    *out = nullptr;
    int count = 0;
    FormatListEntry8* entries = nullptr;
    instance->GetFormatList(&count, &entries);
    auto list = ComPtr<FormatListImpl>::Adopt(new (std::nothrow) FormatListImpl);
    if (!list)
      return E_OUTOFMEMORY;
    for (int i = 0; i < count; ++i) {
      // Compares neighbours only, so it relies on entries of one format standing together: ids 4,
      // 4, 7 give two descriptions, but 4, 7, 4 would give three.
      if (i > 0 && entries[i].id == entries[i - 1].id)
        continue;  // one description per format, with all its names
      const FormatDescA* d = instance->GetFormatDescription(entries[i].id);
      if (!d)
        continue;
      auto item = ComPtr<IFormatDescription>::Adopt(new (std::nothrow) FormatDescriptionImpl(entries[i].id, *d));
      // Returning here releases the list and the items added so far, and *out is still null.
      if (!item)
        return E_OUTOFMEMORY;
      list->Add(std::move(item));
    }
    *out = list.release();
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE DefineStructFormat(int handle, const char* name, int flags, int dims,
                                               SAFEARRAY* memberIds, int* outId) override {
    Instance* instance = Generations::Get().InstanceOf(handle);
    if (!instance || !outId)
      return E_INVALIDARG;
    *outId = 0;
    std::vector<int> members;
    if (memberIds) {
      VARTYPE type = VT_EMPTY;
      LONG low = 0, high = -1;
      // SafeArrayGetElement copies an element in the array's own type, so anything but VT_I2 must
      // be refused before reading into a SHORT.
      if (SafeArrayGetDim(memberIds) != 1 || FAILED(SafeArrayGetVartype(memberIds, &type)) || type != VT_I2 ||
          FAILED(SafeArrayGetLBound(memberIds, 1, &low)) || FAILED(SafeArrayGetUBound(memberIds, 1, &high)))
        return S_FALSE;
      // Both bounds are inclusive: 1 to 3 gives three members. An empty array has its upper bound
      // one below the lower, so the loop does not run.
      for (LONG i = low; i <= high; ++i) {
        SHORT id = 0;
        if (FAILED(SafeArrayGetElement(memberIds, &i, &id)))
          return S_FALSE;
        members.push_back(id);
      }
    }
    FormatDescB b{};
    if (name)
      std::strncpy(b.name, name, FormatCatalog::kMaxNameLength);
    b.flags = flags;
    b.dims = dims;
    b.memberCount = static_cast<int>(members.size());
    // Points into the local vector, which has to outlive the CreateStructFormat call. Without a
    // member array the count is 0.
    b.members = members.data();
    *outId = instance->CreateStructFormat(&b);
    return *outId ? S_OK : S_FALSE;
  }

 private:
  static HRESULT AddPin(bool input, int handle, int format, int* outPin, IUnknown* placement) {
    Transaction* t = Generations::Get().Find(handle);
    if (!t)
      return E_INVALIDARG;
    // ownBefore stays 0, which marks the pin as new: if it takes the position of a deleted pin at
    // commit, the old pin's inside wires are still removed.
    PendingPin pin;
    pin.format = format;
    ComPtr<PinPlaceSource> source;
    // NextPlace uses up a position in a PinPlacement, so it is called just once per pin. A null
    // placement, or an object without the placing interface, gives the middle of the left side for
    // inputs and of the right side for outputs.
    if (placement && SUCCEEDED(placement->QueryInterface(IID_PinPlaceSource, source.put_void())) && source)
      pin.place = source->NextPlace(input);
    else
      pin.place = PinPlace{input ? PINSIDE_LEFT : PINSIDE_RIGHT, input ? 0.0 : 1.0, 0.5};
    auto& pins = t->pins(input);
    pins.push_back(pin);
    // The number is the pin's position in the list and changes when an earlier pin is deleted.
    if (outPin)
      *outPin = static_cast<int>(pins.size());
    return S_OK;
  }

  static HRESULT DeletePin(bool input, int handle, int pin) {
    Transaction* t = Generations::Get().Find(handle);
    if (!t)
      return E_INVALIDARG;
    // Later pins move down: after deleting pin 2 of 3, the former pin 3 answers to 2. Wires
    // already recorded keep their old numbers.
    return t->DeletePin(input, pin) ? S_OK : S_FALSE;
  }

  static HRESULT CountPins(bool input, int handle, int* out) {
    Transaction* t = Generations::Get().Find(handle);
    if (!t)
      return E_INVALIDARG;
    return Put(out, static_cast<int>(t->pins(input).size()));
  }

  static HRESULT NamePin(bool input, int handle, const char* name, int pin) {
    Transaction* t = Generations::Get().Find(handle);
    if (!t)
      return E_INVALIDARG;
    return t->NamePin(input, pin, name) ? S_OK : S_FALSE;
  }

  static HRESULT PinPositionOf(bool input, int handle, int pin, PinPosition* out) {
    Transaction* t = Generations::Get().Find(handle);
    if (!t || !out)
      return E_INVALIDARG;
    const PendingPin* p = t->Pin(input, pin);
    if (!p)
      return S_FALSE;
    *out = PinPosition{p->place.x, p->place.y};
    return S_OK;
  }

  // The format of own pin `pin` of the component whose diagram has number `element`, as seen
  // from outside (its inputs are the diagram's inputs).
  static HRESULT PinFormatOf(bool input, int ctx, int element, int pin, int* outFormat) {
    Instance* instance = Generations::Get().InstanceOf(ctx);
    if (!instance || !outFormat)
      return E_INVALIDARG;
    *outFormat = 0;
    // Looks at the live model, so pending pins of a handle do not show here until the commit. The
    // element argument is a diagram number, not an element id.
    const Diagram* d = instance->DiagramByNumber(element);
    if (!d)
      return S_FALSE;
    const TypeDescriptor* boundary = d->boundaryRecords.descriptor();
    const PinTable& table = input ? boundary->tableB : boundary->tableA;
    const int index = OwnPinIndex(table, pin);
    if (index < 0)
      return S_FALSE;
    *outFormat = table.pins[index].format;
    return S_OK;
  }
};

}  // namespace

// ---------------------------------------------------------------------------------------
// Format description
// ---------------------------------------------------------------------------------------
FormatDescriptionImpl::FormatDescriptionImpl(int id, const FormatDescA& d)
    : id_(id), flags_(d.flags), dims_(d.dims) {
  // Copies names and members so the object does not depend on d's memory. Names are kept as
  // strings back to back with an extra null at the end: "ab" and "cd" become ab\0cd\0\0.
  names_.clear();
  for (const char* p = d.names; p && *p; p += std::strlen(p) + 1)
    names_.insert(names_.end(), p, p + std::strlen(p) + 1);
  // With no names the result is two nulls, so a reader finds one empty name and then the end of
  // the list.
  if (names_.empty())
    names_.push_back('\0');
  names_.push_back('\0');
  if (d.memberCount > 0 && d.members)
    members_.assign(d.members, d.members + d.memberCount);
}

HRESULT FormatDescriptionImpl::GetFlags(int* out) { return Put(out, flags_); }
HRESULT FormatDescriptionImpl::GetDimensions(int* out) { return Put(out, dims_); }
// The pointers from GetName and GetMembers lead into this object's own vectors. They hold until
// Define is called or the object is destroyed, and the caller must not free them.
HRESULT FormatDescriptionImpl::GetName(char** out) { return Put(out, names_.data()); }
HRESULT FormatDescriptionImpl::GetMemberCount(int* out) { return Put(out, static_cast<int>(members_.size())); }
HRESULT FormatDescriptionImpl::GetMembers(int** out) { return Put(out, members_.empty() ? nullptr : members_.data()); }
HRESULT FormatDescriptionImpl::GetId(int* out) { return Put(out, id_); }

HRESULT FormatDescriptionImpl::Define(int, const char* name, int flags, int dims, int count, const int* members) {
  // Everything is checked before the first change, so a refused call leaves the earlier definition
  // whole. A null members pointer is accepted with count 0, where the copy below is an empty
  // range.
  if (count < 0 || count > FormatCatalog::kMaxMembers || (count > 0 && !members))
    return E_INVALIDARG;
  const std::string_view text(name ? name : "");
  // A longer name is cut without an error. The first parameter is ignored, so GetId keeps its
  // earlier value.
  const std::string_view kept = text.substr(0, FormatCatalog::kMaxNameLength);
  names_.assign(kept.begin(), kept.end());
  names_.push_back('\0');
  names_.push_back('\0');
  flags_ = flags;
  dims_ = dims;
  members_.assign(members, members + count);
  return S_OK;
}

HRESULT CreateGenerationService(REFIID iid, void** out) { return Make<GenerationServiceImpl>(iid, out); }
HRESULT CreateGenerationTransaction(REFIID iid, void** out) { return Make<GenerationTransactionImpl>(iid, out); }
HRESULT CreateGenerationCancel(REFIID iid, void** out) { return Make<GenerationCancelImpl>(iid, out); }
HRESULT CreatePinPlacement(REFIID iid, void** out) { return Make<PinPlacementImpl>(iid, out); }
HRESULT CreatePinDefinition(REFIID iid, void** out) { return Make<PinDefinitionImpl>(iid, out); }
HRESULT CreateFormatDescription(REFIID iid, void** out) { return Make<FormatDescriptionImpl>(iid, out); }

}  // namespace tolq::engine
