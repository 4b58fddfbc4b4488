// The library entry points of TolqEdit.
#include "EditorLibrary.h"
#include "framework/LibraryServer.h"

extern const CLSID CLSID_TOLQ = CLSID_TolqEdit;

HRESULT CreateTolqObject(int type, CElemObjectUnknown** element) {
  return tolq::editor::CreateEditorElement(type, tolq::editor::IsEditorRuntimeMode(), element);
}

int GetTolqObjectCount() { return tolq::editor::EDITOR_CLASS_COUNT; }

BOOL LibraryDllMain(HINSTANCE, DWORD reason, LPVOID) {
  // Process attach runs before a client can reach the entry points, so the mode is already set
  // when CreateTolqObject reads it; thread attach and detach leave it alone.
  if (reason == DLL_PROCESS_ATTACH)
    tolq::editor::SetEditorRuntimeMode(tolq::editor::ThreadOwnsRuntimeWindow());
  return TRUE;
}

