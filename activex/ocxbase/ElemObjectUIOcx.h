// The base of the components that show an ActiveX control of another maker in the
// user-interface view. The element does not host the control itself: it creates one
// container object of the container server, lets it create, place, show and persist the
// control, and gets the control's property-bag traffic and events back through its own
// IOcxCallback.
//
// The control's properties are kept in the element's state (section -4) as a list of
// OcxPropertyRecord: read from the saved state, handed to the next control, and replaced by
// what a live control saves.
//
// Component classes (also the generated ones) compile against this header and the binding
// header alone and link the static library tolq_ax_ocxbase.
#pragma once
#include <windows.h>
#include <oaidl.h>
#include <ocidl.h>
#include <olectl.h>

#include <cstdint>
#include <vector>

#include "framework/ElemObjectUIWindow.h"
#include "activex/include/OcxInterfaces.h"

// The event handler of a component class: (element object, parameters, result, exception
// information, argument-error index); the result is not used.
typedef HRESULT(STDMETHODCALLTYPE* CallbFunc_t)(OcxContext context, DISPPARAMS* params, VARIANT* result,
                                                EXCEPINFO* exception, UINT* argError);
struct EvtCallb_t {
  DISPID memberId;
  CallbFunc_t func;
};
struct EvtCallbInfo_t {
  int count;
  EvtCallb_t* evtCallb;
};
static_assert(sizeof(EvtCallb_t) == 8 && sizeof(EvtCallbInfo_t) == 8);

inline constexpr int kOcxNameSize = 256;

// One saved control property, in order of arrival. Strings and objects of the value belong
// to the record until it hands them to the control.
struct OcxPropertyRecord {
  char name[kOcxNameSize];
  char parent[kOcxNameSize];  // the enclosing object property; empty at the top level
  VARIANT value;
};
static_assert(sizeof(OcxPropertyRecord) == 528 && offsetof(OcxPropertyRecord, value) == 512);

// What follows the kind record of a saved object value.
enum OcxPropertyKind : int32_t {
  OCXKIND_FONT = 0,
  OCXKIND_PICTURE = 1,
  OCXKIND_STREAM = 2,
  OCXKIND_PROPERTYBAG = 3,
};

namespace tolq::ax {
inline constexpr int32_t kSectionOcxProperties = -4;
inline constexpr char kOcxPropertiesVersion[] = "Version 01.0001";
inline constexpr char kOcxPropertiesOldVersion[] = "Version 01.0000";
// How deep objects saved inside objects are followed.
inline constexpr int kMaxNestedObjects = 16;

// The header record of the saved properties.
struct OcxPropertiesHeader {
  char version[16];
  int32_t reserved;
};
static_assert(sizeof(OcxPropertiesHeader) == 20);
}  // namespace tolq::ax

class CElemObjectUIOcx : public CElemObjectUIWindow, public IOcxCallback {
 public:
  CElemObjectUIOcx();
  ~CElemObjectUIOcx() override;

  HRESULT UnpackData() override;
  HRESULT PackData() override;
  void OnDraw(int view, HDC hdc, RECT* drawRect) override;
  void OnGUIMessage(GUIMESSAGE* msg) override;
  int OnRunMode(int runMode) override;
  void OnCreateWindow() override;
  // Only hides the view-1 window: it belongs to the control and ends with the container.
  int DestroyObjectWindow() override;
  // Installs the component's event handlers at attach; returns 1.
  virtual int InstallEventHandlers() { return 1; }

  // Creates the control in rect (of the parent window); E_FAIL when it cannot be created.
  // Makes a new container object when the element has none. A control that raises an
  // access violation while it is made is left out with its container object.
  HRESULT Create(CLSID clsid, const RECT* rect, HWND parent);
  // Replaces the event handler table by a copy; 0, or E_FAIL.
  HRESULT SetNotifications(const EvtCallbInfo_t* table);
  // Method calls and property reads and writes by ANSI member name; args in DISPPARAMS
  // order. E_FAIL without a container object.
  HRESULT InvokeMethod(const char* name, int count, VARIANT* args, VARIANT* result);
  HRESULT PropertyGet(const char* name, int count, VARIANT* args, VARIANT* result);
  HRESULT PropertyPut(const char* name, int count, VARIANT* args, VARIANT* result);

  int SetControlRects(const RECT* position, const RECT* clip);
  int ShowControlPropertyFrame(HWND owner, const char* caption);
  // The same under the name that generated component classes call from their menu.
  int ShowPropertyPage(HWND owner, const char* caption) { return ShowControlPropertyFrame(owner, caption); }
  HWND GetControlWnd();
  // Without an added reference.
  IDispatch* GetControlDispatch();
  HRESULT SaveControlProperties();
  IOcxContainer3* GetContainer() const { return container_; }
  // Hands the stored records to the control: 0 without records, E_FAIL without a container.
  HRESULT LoadStoredProperties();
  // Lets go of the control and its container object; the control's properties stay as the
  // stored ones.
  void ReleaseHostedControl();

  // IOcxCallback. Its count never deletes the element: the engine owns element objects.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  HRESULT STDMETHODCALLTYPE WriteProperty(LPCOLESTR name, VARIANT* value) override;
  HRESULT STDMETHODCALLTYPE ReadProperty(LPCOLESTR name, VARIANT* value) override;
  HRESULT STDMETHODCALLTYPE FireEvent(DISPID id, DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception,
                                      UINT* argError) override;

  const std::vector<OcxPropertyRecord>& PropertyRecords() const { return records_; }
  // Whether the records are the stored ones (no live control has taken them over).
  bool RecordsStored() const { return recordsStored_; }

 protected:
  // The element as its handlers and the container see it.
  OcxContext ElementContext() { return reinterpret_cast<OcxContext>(static_cast<CElemObjectUIOcx*>(this)); }

 private:
  struct ParentEntry {
    char name[kOcxNameSize];
    IUnknown* object;  // identity of the object being saved (not owned)
  };

  bool MakeContainer();
  void ReleaseContainer();
  // Lets go of a container whose control raised a processor exception.
  void AbandonContainer();
  void ClearRecords();
  void WriteRecords(bool live);
  void WriteValue(OcxPropertyRecord& record, bool live);
  void WriteObject(IUnknown* object);
  void WriteFont(IFont* font);
  // Reads the font records into out (left empty when they are damaged); false when the
  // records run out.
  bool ReadFont(VARIANT* out);
  void ReadRecords();
  const char* CurrentParent() const { return parents_.empty() ? "" : parents_.back().name; }

  IOcxContainer3* container_ = nullptr;
  std::vector<EvtCallb_t> handlers_;
  LONG callbackReferences_ = 0;
  std::vector<OcxPropertyRecord> records_;
  std::vector<ParentEntry> parents_;
  tolq::ax::OcxPropertiesHeader header_{};
  bool recordsStored_ = true;
};
