// The element types of TolqEdit and the library's own run-time flag.
#pragma once
#include <windows.h>

#include "framework/ElemObject.h"

// {8FE72518-654E-4AFA-9DCA-B056FC8754CB}
inline constexpr CLSID CLSID_TolqEdit = {0x8FE72518, 0x654E, 0x4AFA,
                                         {0x9D, 0xCA, 0xB0, 0x56, 0xFC, 0x87, 0x54, 0xCB}};

namespace tolq::editor {

inline constexpr int EDITOR_TYPE_BASE = -1;   // CElemObjectUIEditBase
inline constexpr int EDITOR_TYPE_VIEW = 1;    // CElemObjectUIEdit, run view in run-time mode
inline constexpr int EDITOR_TYPE_DATA = 2;    // CElemObjectEditData
inline constexpr int EDITOR_CLASS_COUNT = 2;  // as the class catalogue counts them

// The element of `type` (null when memory runs out): S_OK for the three types, else E_FAIL.
HRESULT CreateEditorElement(int type, bool runtimeMode, CElemObjectUnknown** element);

// Whether a top-level window of the calling thread has the class "SorvaMdiChild-Runtime"
// (compared without case).
bool ThreadOwnsRuntimeWindow();
// The library's flag, decided once when the library is attached.
bool IsEditorRuntimeMode();
void SetEditorRuntimeMode(bool on);

}  // namespace tolq::editor
