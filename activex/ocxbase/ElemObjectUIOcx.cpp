/*
 * Hosts an ActiveX control for an element through a container object and keeps the control's
 * properties as a flat list of records. On a save the control's values arrive one by one in
 * WriteProperty, gather in records_ and go into a section of the element's state. On a load
 * ReadRecords rebuilds that list, and ReadProperty hands the values to the control once its host
 * is attached. recordsStored_ tells which side is current: when true the records are written as
 * they stand, when false they are first rebuilt from the live control. parents_ is the stack of
 * objects being saved or loaded, which gives nested properties their parent name.
 */
#include "ElemObjectUIOcx.h"

#include <ocidl.h>
#include <olectl.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "base/GuardedCall.h"
#include "base/Handles.h"
#include "base/MessageBox.h"
#include "PropertyBag.h"
#include "SavedPicture.h"
#include "framework/StateBuffer.h"
#include "engine/include/TolqMessages.h"

namespace {

using tolq::ComPtr;

constexpr char kMessageCaption[] = "Active-X";
constexpr char kDispatchMessage[] = "VT_DISPATCH\n\nUnbekannter Eigenschaftstyp";
constexpr char kUnknownObjectMessage[] = "VT_UNKNOWN\n\nUnbekannter Eigenschaftstyp";
constexpr char kUnknownTypeMessage[] = "Unbekannter Eigenschaftstyp";
constexpr char kUnknownPictureMessage[] = "Unbekannter Picture-Typ";

// Marks a VT_BSTR record (in the VARIANT's first reserved word) whose string went to the
// control, as against one saved as a null string.
constexpr WORD kStringHandedOver = 1;

// A stored property count beyond this is damage, whatever the bytes that follow. The record
// array grows with the properties actually read, never by the count alone.
constexpr int32_t kMaxStoredProperties = 100000;

// The wide name in the ANSI code page, cut to 255 bytes.
void ToAnsiName(LPCOLESTR name, char (&out)[kOcxNameSize]) {
  // The zero fill supplies the terminator, since at most kOcxNameSize - 1 bytes are copied below.
  // A null or empty name leaves an empty text.
  std::memset(out, 0, sizeof out);
  if (!name)
    return;
  const int wide = lstrlenW(name);
  const int bytes = WideCharToMultiByte(CP_ACP, 0, name, wide, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0)
    return;
  std::string text(static_cast<size_t>(bytes), '\0');
  WideCharToMultiByte(CP_ACP, 0, name, wide, text.data(), bytes, nullptr, nullptr);
  std::memcpy(out, text.data(), std::min<size_t>(text.size(), kOcxNameSize - 1));
}

// A BSTR in the ANSI code page, taken to its first zero; empty for a null string.
std::string ToAnsiText(BSTR text) {
  if (!text)
    return {};
  const int wide = lstrlenW(text);
  const int bytes = WideCharToMultiByte(CP_ACP, 0, text, wide, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0)
    return {};
  std::string out(static_cast<size_t>(bytes), '\0');
  WideCharToMultiByte(CP_ACP, 0, text, wide, out.data(), bytes, nullptr, nullptr);
  return out;
}

// The length excludes the terminator, which SysAllocStringLen adds itself. Length 0 gives an
// allocated empty string, not null, and the caller frees the result.
BSTR FromAnsiText(const char* text, int length) {
  const int wide = MultiByteToWideChar(CP_ACP, 0, text, length, nullptr, 0);
  BSTR out = SysAllocStringLen(nullptr, static_cast<UINT>(std::max(wide, 0)));
  if (out && wide > 0)
    MultiByteToWideChar(CP_ACP, 0, text, length, out, wide);
  return out;
}

// The byte width of the value record of a plain type; 0 for the others.
int PlainValueSize(VARTYPE type) {
  // These widths are also the stored format: ReadRecords takes a plain value only when its record
  // has exactly this length. VT_BOOL is a 16-bit VARIANT_BOOL, hence 2 and not 4.
  switch (type) {
    case VT_UI1:
      return 1;
    case VT_I2:
    case VT_BOOL:
      return 2;
    case VT_I4:
    case VT_R4:
    case VT_ERROR:
      return 4;
    case VT_R8:
    case VT_CY:
    case VT_DATE:
      return 8;
    default:
      return 0;
  }
}

// The reference that QueryInterface adds passes to the returned pointer. A null object and a
// refused interface both give an empty pointer, so callers test just once.
template <class T>
ComPtr<T> Query(IUnknown* object) {
  T* out = nullptr;
  if (object && SUCCEEDED(object->QueryInterface(__uuidof(T), reinterpret_cast<void**>(&out))))
    return ComPtr<T>::Adopt(out);
  return {};
}

// COM guarantees a stable address only for IUnknown; two other interface pointers of one object
// may differ. Two null pointers do not count as the same object.
bool SameObject(IUnknown* a, IUnknown* b) {
  const ComPtr<IUnknown> ia = Query<IUnknown>(a);
  const ComPtr<IUnknown> ib = Query<IUnknown>(b);
  return ia && ia.get() == ib.get();
}

}  // namespace

// A container that cannot be made here is no error yet: Create tries again while container_ is
// null.
CElemObjectUIOcx::CElemObjectUIOcx() {
  std::memcpy(header_.version, tolq::ax::kOcxPropertiesVersion, sizeof tolq::ax::kOcxPropertiesVersion);
  MakeContainer();
}

// Drops the live control's values without saving them; ReleaseHostedControl is the way to keep
// them.
CElemObjectUIOcx::~CElemObjectUIOcx() {
  ReleaseContainer();
  ClearRecords();
}

bool CElemObjectUIOcx::MakeContainer() {
  void* out = nullptr;
  if (FAILED(CoCreateInstance(CLSID_OcxContainer3, nullptr, CLSCTX_INPROC_SERVER, IID_IOcxContainer3, &out)) ||
      !out)
    return false;
  container_ = static_cast<IOcxContainer3*>(out);
  // The callback is set before a control exists, so that its events and property traffic reach
  // this object from the start.
  container_->SetCallback(this);
  return true;
}

void CElemObjectUIOcx::ReleaseHostedControl() {
  // What the live control holds becomes the stored properties: the saved state and the next
  // control get them.
  if (container_ && !recordsStored_) {
    // WriteProperty appends, so old records must go first. Otherwise a name would be held twice
    // and ReadProperty, which takes the first match, would return the outdated value.
    ClearRecords();
    SaveControlProperties();
    recordsStored_ = true;
  }
  ReleaseContainer();
}

void CElemObjectUIOcx::ReleaseContainer() {
  if (container_) {
    IOcxContainer3* container = container_;
    // The member is cleared before Release, so a call that comes back in while the control shuts
    // down finds no container instead of a dying one.
    container_ = nullptr;
    container->Release();
  }
}

// Used after the control broke down inside a guarded call. It does not ask the control for its
// properties, and the records held so far stay as they are.
void CElemObjectUIOcx::AbandonContainer() {
  IOcxContainer3* container = container_;
  container_ = nullptr;
  // Its control may break down again while it is ended.
  if (container)
    tolq::CallGuarded([container] { container->Release(); });
}

// Records are plain structures copied bit by bit, so the vector frees none of their strings or
// objects. VariantClear has to do it before they are dropped.
void CElemObjectUIOcx::ClearRecords() {
  for (OcxPropertyRecord& record : records_)
    VariantClear(&record.value);
  records_.clear();
}

// ---------------------------------------------------------------------------------------
// The control through the container object

HRESULT CElemObjectUIOcx::Create(CLSID clsid, const RECT* rect, HWND parent) {
  // The container may be missing because an earlier control broke down and AbandonContainer
  // dropped it; a new one is made for the new control.
  if (!container_ && !MakeContainer())
    return E_FAIL;
  DWORD words[4];
  static_assert(sizeof words == sizeof(CLSID));
  // The container takes the class id as four 32-bit words; the first is the id's Data1 field.
  std::memcpy(words, &clsid, sizeof words);
  IOcxContainer3* container = container_;
  int result = -1;
  if (!tolq::CallGuarded([&] {
        result = container->CreateControlByClsid(words[0], words[1], words[2], words[3], rect, parent,
                                                 ElementContext());
      })) {
    // The control broke down while it was made: the element goes on without it.
    AbandonContainer();
    return E_FAIL;
  }
  // The container answers alike for every outcome: a control is there when it has a window
  // or at least a dispatch interface.
  if (result < 0 || (!container_->GetControlWindow() && !container_->GetControlDispatch()))
    return E_FAIL;
  // From here a save asks the control. The failing paths return earlier and leave the flag alone,
  // so stored properties are still written when no control could be made.
  recordsStored_ = false;
  return S_OK;
}

HRESULT CElemObjectUIOcx::SetNotifications(const EvtCallbInfo_t* table) {
  // Clearing first means that a null or empty table removes the handlers set before. The entries
  // are copied, so the array itself need not outlive the call.
  handlers_.clear();
  if (!table || table->count <= 0 || !table->evtCallb)
    return S_OK;
  try {
    handlers_.assign(table->evtCallb, table->evtCallb + table->count);
  } catch (const std::bad_alloc&) {
    return E_FAIL;
  }
  return S_OK;
}

HRESULT CElemObjectUIOcx::InvokeMethod(const char* name, int count, VARIANT* args, VARIANT* result) {
  return container_ ? container_->InvokeMethodByName(name, count, args, result) : E_FAIL;
}

HRESULT CElemObjectUIOcx::PropertyGet(const char* name, int count, VARIANT* args, VARIANT* result) {
  return container_ ? container_->GetPropertyByName(name, count, args, result) : E_FAIL;
}

HRESULT CElemObjectUIOcx::PropertyPut(const char* name, int count, VARIANT* args, VARIANT* result) {
  return container_ ? container_->PutPropertyByName(name, count, args, result) : E_FAIL;
}

int CElemObjectUIOcx::SetControlRects(const RECT* position, const RECT* clip) {
  return container_ ? container_->SetControlRects(position, clip) : E_FAIL;
}

int CElemObjectUIOcx::ShowControlPropertyFrame(HWND owner, const char* caption) {
  return container_ ? container_->ShowControlPropertyFrame(owner, caption) : E_FAIL;
}

HWND CElemObjectUIOcx::GetControlWnd() { return container_ ? container_->GetControlWindow() : nullptr; }

IDispatch* CElemObjectUIOcx::GetControlDispatch() {
  return container_ ? container_->GetControlDispatch() : nullptr;
}

HRESULT CElemObjectUIOcx::SaveControlProperties() {
  return container_ ? container_->SaveControlProperties() : E_FAIL;
}

HRESULT CElemObjectUIOcx::LoadStoredProperties() {
  if (!container_)
    return E_FAIL;
  // With nothing stored the control is not asked to load at all and keeps its own defaults.
  if (records_.empty())
    return S_OK;
  IOcxContainer3* container = container_;
  HRESULT hr = E_FAIL;
  if (!tolq::CallGuarded([&] { hr = container->LoadControlProperties(); })) {
    AbandonContainer();
    hr = E_FAIL;
  }
  // The control did not take the stored values, so the records remain the current side. The next
  // save then writes them instead of the state of a half-loaded control.
  if (FAILED(hr))
    recordsStored_ = true;
  return hr;
}

// ---------------------------------------------------------------------------------------
// Views

void CElemObjectUIOcx::OnGUIMessage(GUIMESSAGE* msg) {
  const int view = msg->intParam;
  if (msg->Message == GUIMSG_VIEWCHANGED && view >= 0 && view < kViewCount) {
    HWND window = GetObjectWindow(view);
    // Placed as the framework places its windows: on the top level, or below it once the
    // level the element lies on is shown.
    if (window && IsWindow(window) && container_ && (GetLevel() <= 1 || IsDisplayed())) {
      // Win32 rectangles exclude their right and bottom edges, so one is added to each: 10 to 19
      // becomes 10 to 20, ten pixels wide.
      RECT r = TargetRect(view, false);
      ++r.right;
      ++r.bottom;
      container_->SetControlRects(&r, &r);
    }
  } else if (msg->Message == GUIMSG_ATTACHHOST) {
    InstallEventHandlers();
    LoadStoredProperties();
    if (HWND window = GetObjectWindow(SHELL_VIEW); window && IsWindow(window)) {
      SetWindowLongPtrA(window, GWL_STYLE, GetWindowLongPtrA(window, GWL_STYLE) & ~WS_CLIPSIBLINGS);
      // Below the top level the window stays hidden until OnCreateWindow shows it.
      if (GetLevel() > 1)
        ShowWindow(window, SW_HIDE);
    }
  }
  CElemObjectUIWindow::OnGUIMessage(msg);
}

int CElemObjectUIOcx::OnRunMode(int runMode) {
  // Run mode 1 is the one value treated as not running: the windows are disabled, so mouse input
  // goes to their parent, and the container leaves user mode.
  const bool running = runMode != 1;
  for (int view = 0; view < kViewCount; ++view) {
    if (HWND window = GetObjectWindow(view); window && IsWindow(window))
      EnableWindow(window, running);
  }
  if (container_)
    container_->SetUserMode(running);
  return 1;
}

// The control's window exists already, so this shows it and then places it by sending itself the
// view message. Placement therefore follows the same level check as any other view change.
void CElemObjectUIOcx::OnCreateWindow() {
  HWND window = GetObjectWindow(SHELL_VIEW);
  if (!window || !IsWindow(window))
    return;
  ShowWindow(window, SW_SHOW);
  GUIMESSAGE place{GUIMSG_VIEWCHANGED, nullptr, SHELL_VIEW, nullptr};
  OnGUIMessage(&place);
}

// Hides the window without destroying it. The control and its property values live on, and
// OnCreateWindow can show the same window again.
int CElemObjectUIOcx::DestroyObjectWindow() {
  if (HWND window = GetObjectWindow(SHELL_VIEW); window && IsWindow(window))
    ShowWindow(window, SW_HIDE);
  return 0;
}

void CElemObjectUIOcx::OnDraw(int view, HDC hdc, RECT* drawRect) {
  // A control's window does not paint on a printer, so there the control is asked to draw itself
  // into the given context. Without IViewObject the base class draws.
  if (view == SHELL_VIEW && hdc && GetDeviceCaps(hdc, TECHNOLOGY) == DT_RASPRINTER) {
    if (ComPtr<IViewObject> viewObject = Query<IViewObject>(GetControlDispatch())) {
      RECT r{};
      GetObjectRect(&r);
      POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
      MapViewPoints(SHELL_VIEW, 2, corners, corners);
      // The mapping may turn an axis round, so the corners are sorted: mapped y values 0 and -100
      // give top -100 and bottom 0.
      RECTL bounds{std::min(corners[0].x, corners[1].x), std::min(corners[0].y, corners[1].y),
                   std::max(corners[0].x, corners[1].x), std::max(corners[0].y, corners[1].y)};
      viewObject->Draw(DVASPECT_CONTENT, 0, nullptr, nullptr, nullptr, hdc, &bounds, nullptr, nullptr, 0);
      return;
    }
  }
  CElemObjectUIWindow::OnDraw(view, hdc, drawRect);
}

// ---------------------------------------------------------------------------------------
// IOcxCallback

HRESULT STDMETHODCALLTYPE CElemObjectUIOcx::QueryInterface(REFIID iid, void** out) {
  if (!out)
    return E_POINTER;
  if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IOcxCallback)) {
    *out = static_cast<IOcxCallback*>(this);
    AddRef();
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE CElemObjectUIOcx::AddRef() { return static_cast<ULONG>(++callbackReferences_); }

// The count never deletes the element, whose lifetime belongs to its owner, and it does not fall
// below zero. The destructor releases the container that holds this callback.
ULONG STDMETHODCALLTYPE CElemObjectUIOcx::Release() {
  if (callbackReferences_ > 0)
    --callbackReferences_;
  return static_cast<ULONG>(callbackReferences_);
}

// Appends one record per property. An object with a property bag is saved by re-entering this
// method, so its properties follow its own record directly: "Header" with parent "", then
// "Caption" with parent "Header". WriteRecords relies on that order.
HRESULT STDMETHODCALLTYPE CElemObjectUIOcx::WriteProperty(LPCOLESTR name, VARIANT* value) {
  OcxPropertyRecord record{};
  ToAnsiName(name, record.name);
  std::strcpy(record.parent, CurrentParent());
  VariantInit(&record.value);
  // By-reference values are resolved into a copy that the record owns. If the copy fails the
  // record stays VT_EMPTY and is saved without a value.
  if (value && FAILED(VariantCopyInd(&record.value, value)))
    VariantInit(&record.value);
  // VT_BSTR here implies that value is not null, because a null value leaves the record VT_EMPTY.
  if (record.value.vt == VT_BSTR && !value->bstrVal) {
    SysFreeString(record.value.bstrVal);  // a null string stays null
    record.value.bstrVal = nullptr;
  }
  try {
    // The vector now owns what the value holds; the local record is a bitwise copy and must not be
    // cleared, except when the insertion fails.
    records_.push_back(record);
  } catch (const std::bad_alloc&) {
    VariantClear(&record.value);
    return E_OUTOFMEMORY;
  }
  const VARTYPE type = record.value.vt;
  IUnknown* object = type == VT_UNKNOWN ? record.value.punkVal : type == VT_DISPATCH ? record.value.pdispVal : nullptr;
  ComPtr<IPersistPropertyBag> persist = Query<IPersistPropertyBag>(object);
  // Plain values and objects without a property bag are complete now. WriteObject later chooses
  // how such an object is stored.
  if (!persist)
    return S_OK;
  // Compares with the objects whose saves are still open, not with those already finished, so one
  // object may appear under two properties. The depth limit also stops a chain of ever new
  // objects.
  const bool reentered = std::any_of(parents_.begin(), parents_.end(),
                                     [&](const ParentEntry& entry) { return SameObject(entry.object, object); });
  if (reentered || parents_.size() >= static_cast<size_t>(tolq::ax::kMaxNestedObjects)) {
    // Written as an empty value: a control cannot make the save recurse without end.
    VariantClear(&records_.back().value);
    return S_OK;
  }
  ParentEntry entry{};
  std::memcpy(entry.name, record.name, sizeof entry.name);
  entry.object = object;
  // While the entry is on the stack, properties written belong to this object. The pointer is not
  // counted; the record appended above keeps the object alive.
  parents_.push_back(entry);
  tolq::ax::CPropertyBag2 bag;
  bag.SetCallback(this);
  // The last TRUE asks the object for its complete set of properties, including those still at
  // their default.
  persist->Save(&bag, TRUE, TRUE);
  parents_.pop_back();
  return S_OK;
}

// The value's type on entry chooses the path. VT_UNKNOWN with an object means that object is to be
// filled from its bag or stream, or replaced; otherwise the stored value is handed out. E_FAIL
// tells the control that there is no value, so it can keep its default.
HRESULT STDMETHODCALLTYPE CElemObjectUIOcx::ReadProperty(LPCOLESTR name, VARIANT* value) {
  if (records_.empty() || !value)
    return E_FAIL;
  char wanted[kOcxNameSize];
  ToAnsiName(name, wanted);
  const char* parent = CurrentParent();
  // The parent name is compared only inside a nested object; at the top level the first record of
  // that name is taken.
  const bool nested = !parents_.empty();
  auto found = std::find_if(records_.begin(), records_.end(), [&](const OcxPropertyRecord& record) {
    return std::strcmp(record.name, wanted) == 0 && (!nested || std::strcmp(record.parent, parent) == 0);
  });
  if (found == records_.end() || found->value.vt == VT_EMPTY)
    return E_FAIL;
  const size_t index = static_cast<size_t>(found - records_.begin());

  if (value->vt == VT_UNKNOWN && value->punkVal) {
    IUnknown* object = value->punkVal;
    if (ComPtr<IPersistPropertyBag> persist = Query<IPersistPropertyBag>(object)) {
      ParentEntry entry{};
      std::memcpy(entry.name, wanted, sizeof entry.name);
      entry.object = object;
      // The object's Load comes back into this method for each property it wants, and the entry
      // makes those reads look under this object's name.
      parents_.push_back(entry);
      tolq::ax::CPropertyBag2 bag;
      bag.SetCallback(this);
      persist->Load(&bag, nullptr);
      parents_.pop_back();
      return S_OK;
    }
    ComPtr<IPersistStream> stream = Query<IPersistStream>(object);
    // A picture can offer IPersistStream too, but its record holds a finished object instead of a
    // stream, so it goes to the replacement below.
    if (stream && !Query<IPicture>(object)) {
      VARIANT& stored = records_[index].value;
      ComPtr<IStream> bytes = stored.vt == VT_UNKNOWN ? Query<IStream>(stored.punkVal) : ComPtr<IStream>();
      if (!bytes)
        return E_FAIL;
      // Loading starts at the stream's current position, which need not be its beginning.
      const LARGE_INTEGER start{};
      bytes->Seek(start, STREAM_SEEK_SET, nullptr);
      const HRESULT hr = stream->Load(bytes.get());
      // The stream serves one load. The record becomes VT_EMPTY, so a second read of this property
      // fails.
      VariantClear(&stored);
      return FAILED(hr) ? E_FAIL : S_OK;
    }
    VariantClear(value);
    *value = records_[index].value;
    // The object moved to the caller with its reference. VariantInit only forgets it here, where
    // VariantClear would release what the caller now holds.
    VariantInit(&records_[index].value);
    return S_OK;
  }

  OcxPropertyRecord& record = records_[index];
  VariantClear(value);
  switch (record.value.vt) {
    case VT_BSTR:
      // The record gives up its string: a second read gets VT_BSTR without one. A string
      // saved as null reads as an empty one (and its record stays null, so that stored
      // records are written back as they were read).
      *value = record.value;
      // The mark is meant for the record alone, so the control gets a clean reserved word.
      value->wReserved1 = 0;
      if (!record.value.bstrVal && record.value.wReserved1 != kStringHandedOver)
        value->bstrVal = SysAllocString(L"");
      record.value.bstrVal = nullptr;
      record.value.wReserved1 = kStringHandedOver;
      return S_OK;
    case VT_UNKNOWN:
      *value = record.value;
      // The reference moves to the caller and is not counted again. A second read, or a record
      // stored as a property bag, has no object and fails.
      record.value.punkVal = nullptr;
      return value->punkVal ? S_OK : E_FAIL;
    default:
      // Other types are copied and stay in the record, so they can be read repeatedly.
      return FAILED(VariantCopy(value, &record.value)) ? E_FAIL : S_OK;
  }
}

HRESULT STDMETHODCALLTYPE CElemObjectUIOcx::FireEvent(DISPID id, DISPPARAMS* params, VARIANT* result,
                                                      EXCEPINFO* exception, UINT* argError) {
  // The first entry with this member id receives the call, with the control's arguments passed
  // through unchanged. An event without a handler still succeeds, so the control sees no error.
  auto handler = std::find_if(handlers_.begin(), handlers_.end(),
                              [id](const EvtCallb_t& entry) { return entry.memberId == id; });
  if (handler != handlers_.end() && handler->func)
    handler->func(ElementContext(), params, result, exception, argError);
  return S_OK;
}

// ---------------------------------------------------------------------------------------
// Saved properties

HRESULT CElemObjectUIOcx::PackData() {
  // The order is fixed by ReadRecords: header, count, property records. The base class writes its
  // own data afterwards.
  BeginSection(tolq::ax::kSectionOcxProperties);
  WriteData(&header_, sizeof header_);
  const bool live = !recordsStored_;
  // recordsStored_ stays false after this, so the next save collects the values from the control
  // afresh.
  if (live) {
    ClearRecords();
    SaveControlProperties();
  }
  WriteRecords(live);
  return CElemObjectUIWindow::PackData();
}

void CElemObjectUIOcx::WriteRecords(bool live) {
  const int32_t count = static_cast<int32_t>(records_.size());
  // No properties are announced by a zero-length record, not by a count of 0; ReadRecords stops at
  // either.
  WriteData(&count, count ? sizeof count : 0);
  for (size_t i = 0; i < records_.size(); ++i) {
    OcxPropertyRecord& record = records_[i];
    // A stored object saved through its property bag holds no object of its own: the
    // records that follow with its name as parent are its properties.
    if (record.value.vt == VT_UNKNOWN && !record.value.punkVal && i + 1 < records_.size() &&
        std::strcmp(records_[i + 1].parent, record.name) == 0) {
      WriteData(record.name, static_cast<int>(std::strlen(record.name)) + 1);
      const int parentLength = static_cast<int>(std::strlen(record.parent));
      WriteData(record.parent, parentLength ? parentLength + 1 : 0);
      WriteData(&record.value.vt, sizeof record.value.vt);
      const int32_t kind = OCXKIND_PROPERTYBAG;
      WriteData(&kind, sizeof kind);
      continue;
    }
    // A property takes name, parent, type and value in that order. "Caption" as a top-level VT_I4
    // gives records of 8, 0, 2 and 4 bytes.
    WriteData(record.name, static_cast<int>(std::strlen(record.name)) + 1);
    const int parentLength = static_cast<int>(std::strlen(record.parent));
    WriteData(record.parent, parentLength ? parentLength + 1 : 0);
    const VARTYPE type = record.value.vt;
    WriteData(&type, sizeof type);
    WriteValue(record, live);
  }
}

void CElemObjectUIOcx::WriteValue(OcxPropertyRecord& record, bool live) {
  VARIANT& value = record.value;
  if (const int size = PlainValueSize(value.vt)) {
    // The members of the VARIANT's union share one address, so starting at bVal and taking the
    // type's width writes whichever member is in use.
    WriteData(&value.bVal, size);
    return;
  }
  switch (value.vt) {
    case VT_BSTR: {
      // A null string becomes a zero-length record and an empty one a single terminator byte.
      // ReadRecords tells them apart by that length.
      if (!value.bstrVal) {
        WriteData(nullptr, 0);
      } else {
        const std::string text = ToAnsiText(value.bstrVal);
        WriteData(text.c_str(), static_cast<int>(text.size()) + 1);
      }
      break;
    }
    case VT_DISPATCH:
      tolq::ShowMessageBox(GetActiveWindow(), kDispatchMessage, kMessageCaption, MB_OK);
      // The type is already written and the reader expects a value record after it, so an empty
      // one follows to keep the sequence in step.
      WriteData(nullptr, 0);
      break;
    case VT_UNKNOWN:
      WriteObject(value.punkVal);
      break;
    case VT_EMPTY:  // a value that could not be read back
      WriteData(nullptr, 0);
      return;
    default:
      tolq::ShowMessageBox(GetActiveWindow(), kUnknownTypeMessage, kMessageCaption, MB_OK);
      WriteData(nullptr, 0);
      return;
  }
  // Values collected from a live control are released once written, since the next save collects
  // them again. Stored records must keep theirs, being the only copy.
  if (live && (value.vt == VT_BSTR || value.vt == VT_UNKNOWN || value.vt == VT_DISPATCH)) {
    const VARTYPE type = value.vt;
    VariantClear(&value);
    // The record keeps its type; what it held went into the state (VariantClear leaves the
    // freed pointer behind).
    value.vt = type;
    value.punkVal = nullptr;
  }
}

// The kind word tells the reader what follows: eight records for a font, a picture's own sequence,
// one record for a stream, none for a property bag. Fonts and pictures are tried first because
// such objects may offer the general persistence interfaces as well.
void CElemObjectUIOcx::WriteObject(IUnknown* object) {
  if (!object) {
    WriteData(nullptr, 0);
    return;
  }
  auto writeKind = [this](OcxPropertyKind kind) {
    const int32_t word = kind;
    WriteData(&word, sizeof word);
  };
  if (ComPtr<IFont> font = Query<IFont>(object)) {
    writeKind(OCXKIND_FONT);
    WriteFont(font.get());
    return;
  }
  if (ComPtr<IPicture> picture = Query<IPicture>(object)) {
    writeKind(OCXKIND_PICTURE);
    std::vector<tolq::ax::SavedRecord> records;
    const bool known = tolq::ax::AppendPictureRecords(picture.get(), &records);
    for (const tolq::ax::SavedRecord& record : records)
      WriteData(record.data(), static_cast<int>(record.size()));
    if (!known)
      tolq::ShowMessageBox(GetActiveWindow(), kUnknownPictureMessage, kMessageCaption, MB_OK);
    return;
  }
  if (Query<IPersistPropertyBag>(object)) {
    // Nothing more is written here: WriteProperty has already put the object's properties into the
    // records that follow.
    writeKind(OCXKIND_PROPERTYBAG);
    return;
  }
  // An object that is itself a stream is one that ReadRecords restored and no control has taken
  // yet. Its bytes go out as they are.
  ComPtr<IStream> stream = Query<IStream>(object);
  if (!stream) {
    if (ComPtr<IPersistStream> persist = Query<IPersistStream>(object)) {
      IStream* fresh = nullptr;
      if (SUCCEEDED(CreateStreamOnHGlobal(nullptr, TRUE, &fresh))) {
        stream = ComPtr<IStream>::Adopt(fresh);
        // A failed save drops the partly written stream, and the record then gets the stream kind
        // with no bytes.
        if (FAILED(persist->Save(fresh, TRUE)))
          stream = nullptr;
      }
      if (!stream) {
        writeKind(OCXKIND_STREAM);
        WriteData(nullptr, 0);
        return;
      }
    }
  }
  if (stream) {
    writeKind(OCXKIND_STREAM);
    HGLOBAL memory = nullptr;
    STATSTG stat{};
    // The stream's own size counts, because the memory block behind it may be larger: 10 bytes
    // written may lie in a block of 16. The upper bound keeps the length within an int.
    if (SUCCEEDED(GetHGlobalFromStream(stream.get(), &memory)) && SUCCEEDED(stream->Stat(&stat, STATFLAG_NONAME)) &&
        stat.cbSize.QuadPart <= GlobalSize(memory) && stat.cbSize.QuadPart < 0x7FFFFFFF) {
      const void* bytes = GlobalLock(memory);
      WriteData(bytes, static_cast<int>(stat.cbSize.QuadPart));
      GlobalUnlock(memory);
    } else {
      WriteData(nullptr, 0);
    }
    return;
  }
  tolq::ShowMessageBox(GetActiveWindow(), kUnknownObjectMessage, kMessageCaption, MB_OK);
  WriteData(nullptr, 0);
}

// Writes eight records, which ReadFont takes back by position: name, size, bold, italic,
// underline, strikethrough, weight, charset. A property the font fails to give keeps its zero
// start value.
void CElemObjectUIOcx::WriteFont(IFont* font) {
  BSTR name = nullptr;
  font->get_Name(&name);
  if (name) {
    const std::string text = ToAnsiText(name);
    WriteData(text.c_str(), static_cast<int>(text.size()) + 1);
    SysFreeString(name);
  } else {
    WriteData(nullptr, 0);
  }
  CY size{};
  font->get_Size(&size);
  BOOL bold = FALSE, italic = FALSE, underline = FALSE, strike = FALSE;
  font->get_Bold(&bold);
  font->get_Italic(&italic);
  font->get_Underline(&underline);
  font->get_Strikethrough(&strike);
  SHORT weight = 0, charset = 0;
  font->get_Weight(&weight);
  font->get_Charset(&charset);
  // Any nonzero BOOL is stored as 1, in four bytes whatever the control returned.
  const int32_t flags[4] = {bold ? 1 : 0, italic ? 1 : 0, underline ? 1 : 0, strike ? 1 : 0};
  // The size is a CY, an 8-byte integer scaled by 10000, so 8.25 points are stored as 82500.
  WriteData(&size, sizeof size);
  for (const int32_t flag : flags)
    WriteData(&flag, sizeof flag);
  WriteData(&weight, sizeof weight);
  WriteData(&charset, sizeof charset);
}

// False means that the records ran out, and the caller stops reading. True with *out untouched
// means a damaged font: its eight records are used up, so the next property still starts at the
// right place.
bool CElemObjectUIOcx::ReadFont(VARIANT* out) {
  const void* records[8] = {};
  int lengths[8] = {};
  for (int i = 0; i < 8; ++i) {
    GetDataPtr(&records[i], &lengths[i]);
    if (!records[i])
      return false;  // the sequence is broken
  }
  const char* nameText = static_cast<const char*>(records[0]);
  // The terminator must lie inside the record because strlen runs over the name below. A
  // zero-length record stands for a font without a name.
  const bool nameWhole = lengths[0] == 0 || std::find(nameText, nameText + lengths[0], '\0') != nameText + lengths[0];
  // The bold record, index 2, is read just to keep the sequence and its length does not matter:
  // FONTDESC has no bold member, and the weight carries it.
  if (!nameWhole || lengths[1] != sizeof(CY) || lengths[3] != 4 || lengths[4] != 4 || lengths[5] != 4 ||
      lengths[6] != 2 || lengths[7] != 2)
    return true;  // a damaged font: the control keeps its default
  BSTR name = lengths[0] ? FromAnsiText(nameText, static_cast<int>(std::strlen(nameText))) : nullptr;
  FONTDESC desc{};
  desc.cbSizeofstruct = sizeof desc;
  desc.lpstrName = name;
  std::memcpy(&desc.cySize, records[1], sizeof desc.cySize);
  int32_t flag = 0;
  std::memcpy(&flag, records[3], 4);
  desc.fItalic = flag != 0;
  std::memcpy(&flag, records[4], 4);
  desc.fUnderline = flag != 0;
  std::memcpy(&flag, records[5], 4);
  desc.fStrikethrough = flag != 0;
  std::memcpy(&desc.sWeight, records[6], 2);
  std::memcpy(&desc.sCharset, records[7], 2);
  IUnknown* font = nullptr;
  if (SUCCEEDED(OleCreateFontIndirect(&desc, IID_IUnknown, reinterpret_cast<void**>(&font))) && font) {
    out->vt = VT_UNKNOWN;
    out->punkVal = font;
  }
  SysFreeString(name);
  return true;
}

HRESULT CElemObjectUIOcx::UnpackData() {
  // This only fills the records; the control receives them when GUIMSG_ATTACHHOST runs
  // LoadStoredProperties.
  ReadRecords();
  return CElemObjectUIWindow::UnpackData();
}

void CElemObjectUIOcx::ReadRecords() {
  // A loaded state replaces the properties held before, also when it holds none or only
  // damaged ones.
  ClearRecords();
  // Looks onward from the current position first and then from the start, so the section is found
  // wherever it lies in the state.
  if (SeekSection(tolq::ax::kSectionOcxProperties, tolq::SEEK_FROM_CURRENT) != tolq::SEEK_FOUND &&
      SeekSection(tolq::ax::kSectionOcxProperties, tolq::SEEK_FROM_START) != tolq::SEEK_FOUND)
    return;
  const void* data = nullptr;
  int length = 0;
  GetDataPtr(&data, &length);
  // A null pointer means that no record is left. A zero-length record still has a pointer, which
  // is how an empty parent name differs from the end of the data.
  if (!data)
    return;
  tolq::RecordReader header(data, length);
  if (header.HasVersion(tolq::ax::kOcxPropertiesOldVersion)) {
    // The first version wrote no reserved word and keeps the current version text.
  } else if (length >= static_cast<int>(sizeof header_)) {
    std::memcpy(&header_, data, sizeof header_);
    if (header_.reserved != 0) {
      GetDataPtr(&data, &length);  // one further record, not ours to read
      // Nor ours to write: the header saved again announces none.
      header_.reserved = 0;
    }
  } else {
    return;
  }

  GetDataPtr(&data, &length);
  int32_t count = 0;
  if (!data || length == 0)
    return;
  if (length != sizeof count)
    return;
  std::memcpy(&count, data, sizeof count);
  if (count <= 0 || count > kMaxStoredProperties)
    return;
  // A missing or malformed record ends the loop, since the start of the next property can no
  // longer be told. The properties read before it are kept.
  for (int32_t i = 0; i < count; ++i) {
    OcxPropertyRecord record{};
    VariantInit(&record.value);
    const void* name = nullptr;
    int nameLength = 0;
    GetDataPtr(&name, &nameLength);
    if (!name)
      break;
    const void* parent = nullptr;
    int parentLength = 0;
    GetDataPtr(&parent, &parentLength);
    const void* type = nullptr;
    int typeLength = 0;
    GetDataPtr(&type, &typeLength);
    if (!parent || !type)
      break;
    auto takeText = [](const void* from, int length, char (&to)[kOcxNameSize]) {
      const char* text = static_cast<const char*>(from);
      // The search stays within the record's length. Three bytes "abc" without a terminator give 3
      // == 3 and are refused, while a zero-length record passes as an empty text.
      const int used = static_cast<int>(std::find(text, text + length, '\0') - text);
      if (used == length && length > 0)
        return false;  // no terminator
      std::memcpy(to, text, std::min(used, kOcxNameSize - 1));
      return true;
    };
    if (!takeText(name, nameLength, record.name) || !takeText(parent, parentLength, record.parent))
      break;
    // Without a type there is no value record either, so the next record is already the following
    // property's name.
    if (typeLength == 0) {
      records_.push_back(record);
      continue;
    }
    if (typeLength != sizeof(VARTYPE))
      break;
    VARTYPE vt = VT_EMPTY;
    std::memcpy(&vt, type, sizeof vt);
    const void* value = nullptr;
    int valueLength = 0;
    GetDataPtr(&value, &valueLength);
    if (!value)
      break;
    if (const int size = PlainValueSize(vt)) {
      // A value of the wrong length leaves the record VT_EMPTY but in the list; ReadProperty then
      // answers E_FAIL for it.
      if (valueLength == size) {
        record.value.vt = vt;
        std::memcpy(&record.value.bVal, value, static_cast<size_t>(size));
      }
    } else if (vt == VT_BSTR) {
      const char* text = static_cast<const char*>(value);
      const int used = static_cast<int>(std::find(text, text + valueLength, '\0') - text);
      record.value.vt = VT_BSTR;
      // Length 0 restores a null string; a single zero byte has length 1 and used 0, which gives
      // an empty one.
      record.value.bstrVal = valueLength ? FromAnsiText(text, used) : nullptr;
    } else if (vt == VT_UNKNOWN && valueLength == sizeof(int32_t)) {
      int32_t kind = 0;
      std::memcpy(&kind, value, sizeof kind);
      if (kind == OCXKIND_FONT) {
        if (!ReadFont(&record.value))
          break;
      } else if (kind == OCXKIND_PICTURE) {
        // Hands out the following records one at a time, so that ReadPictureRecords itself decides
        // how many belong to the picture.
        const auto next = [this] {
          tolq::ax::RecordView record{nullptr, 0};
          GetDataPtr(&record.data, &record.length);
          return record;
        };
        if (!tolq::ax::ReadPictureRecords(next, &record.value))
          break;
      } else if (kind == OCXKIND_STREAM) {
        const void* bytes = nullptr;
        int byteLength = 0;
        GetDataPtr(&bytes, &byteLength);
        if (!bytes)
          break;
        // At least one byte is requested, because a movable block of size 0 cannot be locked.
        HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, static_cast<SIZE_T>(std::max(byteLength, 1)));
        if (memory) {
          if (void* at = GlobalLock(memory)) {
            std::memcpy(at, bytes, static_cast<size_t>(byteLength));
            GlobalUnlock(memory);
          }
          IStream* stream = nullptr;
          // TRUE makes the stream the owner of the memory, so it is freed here only when no stream
          // was made.
          if (SUCCEEDED(CreateStreamOnHGlobal(memory, TRUE, &stream))) {
            ULARGE_INTEGER size{};
            size.QuadPart = static_cast<ULONGLONG>(byteLength);
            // A new stream takes its size from the memory block, which may have been rounded up.
            // Setting the stored length keeps stray bytes from being read or saved again.
            stream->SetSize(size);
            record.value.vt = VT_UNKNOWN;
            record.value.punkVal = stream;
          } else {
            GlobalFree(memory);
          }
        }
      }
      if (kind == OCXKIND_PROPERTYBAG) {
        // No value of its own: its properties follow; the control fills in its object.
        record.value.vt = VT_UNKNOWN;
        record.value.punkVal = nullptr;
      }
    }
    records_.push_back(record);
  }
}
