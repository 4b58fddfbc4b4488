// The binding interfaces of the ActiveX servers: the control-information server's
// IOcxControlInfo and IOcxControlInfo2, the container server's IOcxContainer, 2 and 3, the
// caller's IOcxCallback and the handler tables, with their class ids. Slot positions, argument lists
// and calling conventions are binding; every method is stdcall, and the deleting destructor
// is an explicit method (a C++ virtual destructor takes two slots under MinGW).
//
// The records the information server fills are the binding header's OcxMemberDesc,
// OcxParamDesc, OcxPropertyDesc and OcxInterfaceRecord (TolqEngine.h).
#pragma once
#include <windows.h>
#include <oaidl.h>

#include "engine/include/TolqEngine.h"

// {2EF19A60-7F93-4B38-BC35-099238F1C54A}: the class the ActiveX components create.
inline constexpr CLSID CLSID_OcxControlInfo = {0x2EF19A60, 0x7F93, 0x4B38, {0xBC, 0x35, 0x09, 0x92, 0x38, 0xF1, 0xC5, 0x4A}};
// {BBD5D6C9-23F1-4790-9B77-3F556ED8C6EF}: the second class id of the same factory.
inline constexpr CLSID CLSID_OcxControlInfo2 = {0xBBD5D6C9, 0x23F1, 0x4790, {0x9B, 0x77, 0x3F, 0x55, 0x6E, 0xD8, 0xC6, 0xEF}};
// {9D03F864-2F7B-492B-B8DC-A968AA6375DD}
inline constexpr IID IID_IOcxControlInfo = {0x9D03F864, 0x2F7B, 0x492B, {0xB8, 0xDC, 0xA9, 0x68, 0xAA, 0x63, 0x75, 0xDD}};
// {C522607A-CE5A-4541-8205-4626010D2A94}
inline constexpr IID IID_IOcxControlInfo2 = {0xC522607A, 0xCE5A, 0x4541, {0x82, 0x05, 0x46, 0x26, 0x01, 0x0D, 0x2A, 0x94}};

// An index is a position in the control's type library. Type informations handed out
// (slots 16, 17, 19) are owned by the object: callers neither release them nor keep them
// past the object.
class IOcxControlInfo : public IUnknown {
 public:
  // The CLSID as four 32-bit words. 0, a failure of COM, or 1 when the control raised an
  // access violation while it was created.
  virtual HRESULT STDMETHODCALLTYPE LoadByClsid(DWORD w0, DWORD w1, DWORD w2, DWORD w3) = 0;  // 3
  virtual HRESULT STDMETHODCALLTYPE LoadByProgId(const char* progId) = 0;                      // 4
  virtual HRESULT STDMETHODCALLTYPE CollectTypeInfo() = 0;                                     // 5 -> 0
  // The attributes of the type information at index (owned by the object until its next
  // call of this slot). 1 when it exists, else 0.
  virtual int STDMETHODCALLTYPE GetTypeAttributes(int index, TYPEATTR** out) = 0;         // 6
  virtual int STDMETHODCALLTYPE GetFunctionCount(ITypeInfo* info, USHORT* count) = 0;     // 7
  virtual int STDMETHODCALLTYPE GetFunctionCountAt(int index, USHORT* count) = 0;         // 8
  virtual int STDMETHODCALLTYPE GetVariableCount(ITypeInfo* info, USHORT* count) = 0;     // 9
  virtual int STDMETHODCALLTYPE GetVariableCountAt(int index, USHORT* count) = 0;         // 10
  virtual int STDMETHODCALLTYPE Reserved11() = 0;                                         // 11 -> 0
  // Parameter entries from the task allocator (CoTaskMemFree).
  virtual int STDMETHODCALLTYPE DescribeFunction(ITypeInfo* info, int index, OcxMemberDesc* out) = 0;      // 12
  // Parameter entries from the C run-time heap (free).
  virtual int STDMETHODCALLTYPE DescribeFunctionText(ITypeInfo* info, int index, OcxMemberDesc* out) = 0;  // 13
  virtual int STDMETHODCALLTYPE DescribeVariable(ITypeInfo* info, int index, OcxPropertyDesc* out) = 0;    // 14
  virtual int STDMETHODCALLTYPE Reserved15() = 0;                                         // 15 -> 1
  virtual ITypeInfo* STDMETHODCALLTYPE GetDefaultInterface() = 0;                         // 16
  virtual ITypeInfo* STDMETHODCALLTYPE GetEventInterface() = 0;                           // 17
};

class IOcxControlInfo2 : public IOcxControlInfo {
 public:
  virtual const OcxInterfaceList* STDMETHODCALLTYPE ListInterfaces() = 0;  // 18
  virtual ITypeInfo* STDMETHODCALLTYPE GetTypeInfoAt(int index) = 0;       // 19
  // Ends the object whatever its reference count (bit 0 of flags set); slot 20.
  virtual void STDMETHODCALLTYPE DeleteThis(unsigned flags) = 0;
};

// ---------------------------------------------------------------------------------------
// The container server: one hosted control per container object.

// {A19C83C2-CEFC-4276-B7CA-988A1C411CAE} "OCX Container-Dll"
inline constexpr CLSID CLSID_OcxContainer = {0xA19C83C2, 0xCEFC, 0x4276, {0xB7, 0xCA, 0x98, 0x8A, 0x1C, 0x41, 0x1C, 0xAE}};
// {91AAF6DB-FE40-43CD-9934-5DEAC835440B} "OCX Container-Dll 2"
inline constexpr CLSID CLSID_OcxContainer2 = {0x91AAF6DB, 0xFE40, 0x43CD, {0x99, 0x34, 0x5D, 0xEA, 0xC8, 0x35, 0x44, 0x0B}};
// {14E78D14-669F-4457-9C57-5AFABF831172} "OCX Container-Dll 3": the one the components create
inline constexpr CLSID CLSID_OcxContainer3 = {0x14E78D14, 0x669F, 0x4457, {0x9C, 0x57, 0x5A, 0xFA, 0xBF, 0x83, 0x11, 0x72}};
// {20C0D23E-8F99-4990-A099-D7FD8BB09CF8}
inline constexpr IID IID_IOcxContainer = {0x20C0D23E, 0x8F99, 0x4990, {0xA0, 0x99, 0xD7, 0xFD, 0x8B, 0xB0, 0x9C, 0xF8}};
// {6B06C0AB-615F-4B52-945F-F6DA43E24316}
inline constexpr IID IID_IOcxContainer2 = {0x6B06C0AB, 0x615F, 0x4B52, {0x94, 0x5F, 0xF6, 0xDA, 0x43, 0xE2, 0x43, 0x16}};
// {CF91E031-76FC-4E70-B868-4BA0A6A30F53}
inline constexpr IID IID_IOcxContainer3 = {0xCF91E031, 0x76FC, 0x4E70, {0xB8, 0x68, 0x4B, 0xA0, 0xA6, 0xA3, 0x0F, 0x53}};
// {0112A96D-B4F9-4325-B8C9-5090B470D5A9}
inline constexpr IID IID_IOcxCallback = {0x0112A96D, 0xB4F9, 0x4325, {0xB8, 0xC9, 0x50, 0x90, 0xB4, 0x70, 0xD5, 0xA9}};

// The caller's own 32-bit value, passed on to its handlers and never interpreted.
using OcxContext = DWORD_PTR;
static_assert(sizeof(OcxContext) == 4);

// A control's event, for the first version's handler table; the result is not looked at.
using OcxEventHandler = HRESULT(STDMETHODCALLTYPE*)(OcxContext context, DISPPARAMS* params, VARIANT* result,
                                                    EXCEPINFO* exception, UINT* argError);
// A property read or write of the first version's property bag.
using OcxPropertyHandler = HRESULT(STDMETHODCALLTYPE*)(OcxContext context, LPCOLESTR name, VARIANT* value);

struct OcxEventHandlerEntry {
  DISPID id;
  OcxEventHandler handler;
};
struct OcxEventHandlerTable {
  int count;
  OcxEventHandlerEntry* entries;
};
static_assert(sizeof(OcxEventHandlerEntry) == 8 && sizeof(OcxEventHandlerTable) == 8);

// What the later container versions report back to their caller: the property-bag traffic
// of a save or load, and the control's events.
class IOcxCallback : public IUnknown {
 public:
  virtual HRESULT STDMETHODCALLTYPE WriteProperty(LPCOLESTR name, VARIANT* value) = 0;  // 3
  virtual HRESULT STDMETHODCALLTYPE ReadProperty(LPCOLESTR name, VARIANT* value) = 0;   // 4
  virtual HRESULT STDMETHODCALLTYPE FireEvent(DISPID id, DISPPARAMS* params, VARIANT* result,
                                              EXCEPINFO* exception, UINT* argError) = 0;  // 5
};

// Texts are zero-terminated ANSI. Argument arrays are in DISPPARAMS order (last first).
class IOcxContainer : public IUnknown {
 public:
  virtual HRESULT STDMETHODCALLTYPE CreateControlByProgId(const char* progId, const RECT* rect, HWND parent,
                                                          OcxContext context) = 0;                // 3
  // The CLSID as four 32-bit words.
  virtual int STDMETHODCALLTYPE CreateControlByClsid(DWORD w0, DWORD w1, DWORD w2, DWORD w3, const RECT* rect,
                                                     HWND parent, OcxContext context) = 0;        // 4
  virtual HRESULT STDMETHODCALLTYPE InvokeMethodByName(const char* name, int count, VARIANT* args,
                                                       VARIANT* result) = 0;                      // 5
  virtual HRESULT STDMETHODCALLTYPE GetPropertyByName(const char* name, int count, VARIANT* args,
                                                      VARIANT* result) = 0;                       // 6
  virtual HRESULT STDMETHODCALLTYPE PutPropertyByName(const char* name, int count, VARIANT* args,
                                                      VARIANT* result) = 0;                       // 7
  virtual int STDMETHODCALLTYPE SetEventHandlers(const OcxEventHandlerTable* table) = 0;          // 8
  virtual int STDMETHODCALLTYPE SetControlRects(const RECT* position, const RECT* clip) = 0;      // 9
  virtual int STDMETHODCALLTYPE ShowControlPropertyFrame(HWND owner, const char* caption) = 0;    // 10
  virtual HWND STDMETHODCALLTYPE GetControlWindow() = 0;                                          // 11
  // Without an added reference.
  virtual IDispatch* STDMETHODCALLTYPE GetControlDispatch() = 0;                                  // 12
  virtual HRESULT STDMETHODCALLTYPE LoadControlProperties() = 0;                                  // 13
  virtual HRESULT STDMETHODCALLTYPE SaveControlProperties() = 0;                                  // 14
  virtual void STDMETHODCALLTYPE SetPropertyReadHandler(OcxPropertyHandler handler) = 0;          // 15
  virtual void STDMETHODCALLTYPE SetPropertyWriteHandler(OcxPropertyHandler handler) = 0;         // 16
  virtual void STDMETHODCALLTYPE SetUserMode(BOOL userMode) = 0;                                  // 17
  // Ends the object whatever its reference count (bit 0 of flags set); slot 18.
  virtual void STDMETHODCALLTYPE DeleteThis(unsigned flags) = 0;
  virtual int STDMETHODCALLTYPE ConnectEvents() = 0;                                              // 19
};

class IOcxContainer2 : public IOcxContainer {
 public:
  // Before the control is created: the event sink takes the callback when it connects.
  virtual int STDMETHODCALLTYPE SetCallback(IOcxCallback* callback) = 0;  // 20
};

class IOcxContainer3 : public IOcxContainer2 {
 public:
  virtual HRESULT STDMETHODCALLTYPE Reserved21(DWORD, DWORD) = 0;
  virtual HRESULT STDMETHODCALLTYPE Reserved22(DWORD) = 0;
  virtual HRESULT STDMETHODCALLTYPE Reserved23(DWORD, DWORD, DWORD) = 0;
};

__CRT_UUID_DECL(IOcxCallback, 0x0112A96D, 0xB4F9, 0x4325, 0xB8, 0xC9, 0x50, 0x90, 0xB4, 0x70, 0xD5, 0xA9)
__CRT_UUID_DECL(IOcxContainer, 0x20C0D23E, 0x8F99, 0x4990, 0xA0, 0x99, 0xD7, 0xFD, 0x8B, 0xB0, 0x9C, 0xF8)
__CRT_UUID_DECL(IOcxContainer2, 0x6B06C0AB, 0x615F, 0x4B52, 0x94, 0x5F, 0xF6, 0xDA, 0x43, 0xE2, 0x43, 0x16)
__CRT_UUID_DECL(IOcxContainer3, 0xCF91E031, 0x76FC, 0x4E70, 0xB8, 0x68, 0x4B, 0xA0, 0xA6, 0xA3, 0x0F, 0x53)
__CRT_UUID_DECL(IOcxControlInfo, 0x9D03F864, 0x2F7B, 0x492B, 0xB8, 0xDC, 0xA9, 0x68, 0xAA, 0x63, 0x75, 0xDD)
__CRT_UUID_DECL(IOcxControlInfo2, 0xC522607A, 0xCE5A, 0x4541, 0x82, 0x05, 0x46, 0x26, 0x01, 0x0D, 0x2A, 0x94)
