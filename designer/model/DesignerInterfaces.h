// The views of the designer's model that the designer's component view (a library of its own)
// calls: pure interfaces without data. Every record that offers one carries it as its first
// base, so a record's address is its interface's; the view holds the interface pointers only
// while the designer's document lives. Beside them what else passes between the designer and
// its view: the records of the view's standard messages and the commands the view sends.
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>

namespace tolq::designer {

// Standard base classes.
inline constexpr std::int32_t kClassElemObjectBase = -1;
inline constexpr std::int32_t kClassElemObject = -2;
inline constexpr std::int32_t kClassElemObjectUI = -3;
inline constexpr std::int32_t kClassElemObjectUIWindow = -4;
inline constexpr std::int32_t kClassElemObjectUIOcx = -5;
// The GUI-message input of CElemObjectUI.
inline constexpr std::int32_t kFunctionGuiMessage = -4;

// Flags of a function reference (any non-zero value marks an override); the kRefOn* bits
// override the user-interface base's handlers.
inline constexpr std::int32_t kRefOverride = 0x01;
inline constexpr std::int32_t kRefOnDraw = 0x10;
inline constexpr std::int32_t kRefOnMouseMessage = 0x20;
inline constexpr std::int32_t kRefOnKeyMessage = 0x40;
inline constexpr std::int32_t kRefOnGuiMessage = 0x80;

// Kinds of an I/O function.
inline constexpr std::int32_t kIoInput = 1;
inline constexpr std::int32_t kIoOutput = 2;
inline constexpr std::int32_t kIoServer = 4;
inline constexpr std::int32_t kIoClient = 8;

class IIODesc {
 public:
  virtual const char* STDMETHODCALLTYPE GetFunctionName() const = 0;
  virtual std::int32_t STDMETHODCALLTYPE GetClassId() const = 0;
  virtual std::int32_t STDMETHODCALLTYPE GetKind() const = 0;

 protected:
  ~IIODesc() = default;
};

class IFuncRef {
 public:
  virtual std::int32_t STDMETHODCALLTYPE GetClassId() const = 0;
  virtual std::int32_t STDMETHODCALLTYPE GetFlags() const = 0;
  virtual std::int32_t STDMETHODCALLTYPE GetFunctionId() const = 0;

 protected:
  ~IFuncRef() = default;
};

class IElemDesc {
 public:
  virtual std::int32_t STDMETHODCALLTYPE GetFuncRefCount() const = 0;
  virtual std::int32_t STDMETHODCALLTYPE GetId() const = 0;
  virtual BOOL STDMETHODCALLTYPE HasOcxControl() const = 0;
  virtual IFuncRef* STDMETHODCALLTYPE GetFuncRef(std::int32_t index) const = 0;

 protected:
  ~IElemDesc() = default;
};

class IDllDesc {
 public:
  virtual IIODesc* STDMETHODCALLTYPE FindIODesc(std::int32_t classId, std::int32_t functionId) const = 0;

 protected:
  ~IDllDesc() = default;
};

// The data of standard message 4096 (STDMSG_DESIGNERBIND): binds the view to a class.
struct ViewBinding {
  IDllDesc* document;
  IElemDesc* elementClass;
  HWND designerWindow;        // receives the view's WM_COMMAND messages
  std::int32_t instanceId;    // of the symbol diagram (EngineInstance::GetId)
};
static_assert(sizeof(ViewBinding) == 16 && offsetof(ViewBinding, designerWindow) == 8 &&
              offsetof(ViewBinding, instanceId) == 12);

// The data of standard messages 4097 and 4098 (STDMSG_ADDOUTPUTCONNECTOR,
// STDMSG_ADDINPUTCONNECTOR): a connector's placement and format.
#pragma pack(push, 4)
struct ConnectorRequest {
  double first;
  double second;
  std::int32_t format;
};
#pragma pack(pop)
static_assert(sizeof(ConnectorRequest) == 20 && offsetof(ConnectorRequest, format) == 16);

// Commands the view sends to the designer window (WM_COMMAND).
enum ViewCommandId : WORD {
  kCmdFunctionPicked = 5025,  // lParam: the IFuncRef a right click hit; before any menu
  kCmdAddInput = 5036,
  kCmdAddOutput = 5037,
  kCmdAddServer = 5038,
  kCmdAddClient = 5039,
  kCmdOcxBrowser = 5040,
  kCmdEditFunction = 5044,
  kCmdDeleteFunction = 5054,
  kCmdOverride = 5064,
  kCmdOverrideOnDraw = 5535,
  kCmdOverrideOnMouseMessage = 5536,
  kCmdOverrideOnKeyMessage = 5537,
  kCmdOverrideOnGuiMessage = 5538,
  kCmdPinRaster = 5539,
};

// Interfaces without data: one table pointer each.
static_assert(sizeof(IIODesc) == sizeof(void*) && sizeof(IFuncRef) == sizeof(void*) &&
              sizeof(IElemDesc) == sizeof(void*) && sizeof(IDllDesc) == sizeof(void*));

}  // namespace tolq::designer
