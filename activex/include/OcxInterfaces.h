// The binding interfaces of the ActiveX servers: the control-information server's
// IOcxControlInfo and IOcxControlInfo2, with their class ids. Slot positions, argument lists
// and calling conventions are binding; every method is stdcall, and the deleting destructor
// is an explicit method (a C++ virtual destructor takes two slots under MinGW).
//
// The records the information server fills are the binding header's OcxMemberDesc,
// OcxParamDesc, OcxPropertyDesc and OcxInterfaceRecord (TolqEngine.h).
#pragma once
#include <windows.h>
#include <oaidl.h>

#include "TolqEngine.h"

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

__CRT_UUID_DECL(IOcxControlInfo, 0x9D03F864, 0x2F7B, 0x492B, 0xB8, 0xDC, 0xA9, 0x68, 0xAA, 0x63, 0x75, 0xDD)
__CRT_UUID_DECL(IOcxControlInfo2, 0xC522607A, 0xCE5A, 0x4541, 0x82, 0x05, 0x46, 0x26, 0x01, 0x0D, 0x2A, 0x94)
