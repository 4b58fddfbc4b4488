#include "BuildCommand.h"

#include <string>

#include "AppEventDispatcher.h"
#include "AppState.h"
#include "ApplicationBuilder.h"
#include "DocumentRecord.h"
#include "DocumentWindows.h"
#include "FileDialogs.h"
#include "IdeRes.h"
#include "MenuSetup.h"
#include "MessageBoxes.h"
#include "ServiceSettings.h"

LRESULT BuildWin32ApplicationCommand() {
  HWND active = GetActiveDocumentWindow();
  DocumentRecord* document = active ? FindDocumentRecord(active) : GetCurrentDocument();
  if (!document)
    return 0;
  if (document->root && document->root != document)
    document = document->root;
  const unsigned available = PresentStubs(ModuleFolder(App().instance)) & kStubApplication;
  if (!available) {
    ShowInfoById(IDS_BUILDER_MISSING);
    return 0;
  }
  int buildType = kBuildDeleteTarget;
  const std::string target = ChooseBuildTarget(document->fileName, available, &buildType);
  if (target.empty())
    return 0;
  int built = 0;
  {
    WaitCursor wait;
    built = BuildApplication(target.c_str(), document, buildType);
  }
  if (built)
    ShowInfoById(IDS_BUILD_DONE);
  else
    ShowErrorById(IDS_BUILD_FAILED);
  return 0;
}
