/*
 * Creates the editor's element objects by type number, keeps the flag for run-time mode, and finds
 * out whether the calling thread owns a run-time window.
 */
#include "EditorLibrary.h"

#include <new>

#include "ElemObjectEditData.h"
#include "ElemObjectUIEdit.h"

namespace tolq::editor {

namespace {

bool runtimeMode = false;
constexpr char kRuntimeWindowClass[] = "SorvaMdiChild-Runtime";

BOOL CALLBACK FindRuntimeWindow(HWND window, LPARAM found) {
  char name[64] = {};
  GetClassNameA(window, name, sizeof name);
  // TRUE moves on to the next window; a match sets the caller's bool through the LPARAM and ends
  // the enumeration with FALSE.
  if (lstrcmpiA(name, kRuntimeWindowClass) != 0)
    return TRUE;
  *reinterpret_cast<bool*>(found) = true;
  return FALSE;
}

}  // namespace

HRESULT CreateEditorElement(int type, bool runtime, CElemObjectUnknown** element) {
  // S_OK speaks only for the type: the pointer can still be null. An unknown type leaves *element
  // untouched.
  switch (type) {
    case EDITOR_TYPE_BASE:
      *element = new (std::nothrow) CElemObjectUIEditBase;
      return S_OK;
    case EDITOR_TYPE_VIEW:
      if (runtime)
        *element = new (std::nothrow) CElemObjectUIEditRun;
      else
        *element = new (std::nothrow) CElemObjectUIEdit;
      return S_OK;
    case EDITOR_TYPE_DATA:
      *element = new (std::nothrow) CElemObjectEditData;
      return S_OK;
    default:
      return E_FAIL;
  }
}

bool ThreadOwnsRuntimeWindow() {
  bool found = false;
  EnumThreadWindows(GetCurrentThreadId(), &FindRuntimeWindow, reinterpret_cast<LPARAM>(&found));
  return found;
}

bool IsEditorRuntimeMode() { return runtimeMode; }
void SetEditorRuntimeMode(bool on) { runtimeMode = on; }

}  // namespace tolq::editor
