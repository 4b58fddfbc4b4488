// TolqAxc, the library that places ActiveX controls on diagrams: its identifier and its
// catalogue by type number.
#pragma once
#include <windows.h>

#include "framework/ElemObject.h"

// {41ADA246-87F2-4FE5-B701-3AF389766039}
inline constexpr CLSID CLSID_TolqAxc = {0x41ADA246, 0x87F2, 0x4FE5, {0xB7, 0x01, 0x3A, 0xF3, 0x89, 0x76, 0x60, 0x39}};

namespace tolq::axc {

enum AxcType { kTypeIDMapper = 3, kTypeContainer = 5, kTypeControlHandler = 6 };
inline constexpr int kAxcClassCount = 3;

// The element of a catalogue type: S_OK (null when memory ran out), E_FAIL for another number.
HRESULT CreateAxcElement(int type, CElemObjectUnknown** element);

// The library's texts, with its caption, as every message box of the library shows them.
void ShowAxcMessage(UINT textId, const char* argument = nullptr);

}  // namespace tolq::axc

CElemObjectUnknown* Create_CIDMapper();
CElemObjectUnknown* Create_CActiveXContainer();
CElemObjectUnknown* Create_CControlHandler();
