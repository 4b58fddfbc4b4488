/*
 * Runs the three build commands through one routine, each with its own set of stubs and messages.
 * The routine finds the diagram, moves up to its top-level one, lets the user choose a target
 * among the stubs present and builds it. Each path returns 0, so the outcome reaches the user only
 * as a message.
 */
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

namespace {

struct BuildCommandKind {
  unsigned stubs;  // the builds offered, each when its stub is present
  UINT missing;
  UINT done;
  UINT failed;
};

constexpr BuildCommandKind kWin32Build{kStubApplication, IDS_BUILDER_MISSING, IDS_BUILD_DONE, IDS_BUILD_FAILED};
constexpr BuildCommandKind kModuleBuild{kStubModule68k | kStubModuleX86, IDS_BUILDER_MISSING, IDS_BUILD_DONE,
                                        IDS_BUILD_FAILED};
constexpr BuildCommandKind kDlmBuild{kStubDlm68k | kStubDlmX86, IDS_DLM_BUILDER_MISSING, IDS_DLM_BUILD_DONE,
                                     IDS_DLM_BUILD_FAILED};

LRESULT RunBuildCommand(const BuildCommandKind& kind) {
  HWND active = GetActiveDocumentWindow();
  DocumentRecord* document = active ? FindDocumentRecord(active) : GetCurrentDocument();
  if (!document)
    return 0;
  if (document->root && document->root != document)
    document = document->root;
  // One common bit is enough: a module build with just one of its two stubs present goes on and
  // offers that one.
  const unsigned available = PresentStubs(ModuleFolder(App().instance)) & kind.stubs;
  if (!available) {
    ShowInfoById(kind.missing);
    return 0;
  }
  int buildType = kBuildDeleteTarget;
  const std::string target = ChooseBuildTarget(document->fileName, available, &buildType);
  if (target.empty())
    return 0;
  int built = 0;
  {
    // The inner block ends the wait cursor's life before a message box opens.
    WaitCursor wait;
    built = BuildApplication(target.c_str(), document, buildType);
  }
  // Tested first, because the plain check below would report a cancelled build as done or failed.
  if (built == kBuildCancelled)
    return 0;
  if (built)
    ShowInfoById(kind.done);
  else
    ShowErrorById(kind.failed);
  return 0;
}

}  // namespace

LRESULT BuildWin32ApplicationCommand() { return RunBuildCommand(kWin32Build); }

LRESULT BuildModuleCommand() { return RunBuildCommand(kModuleBuild); }

LRESULT BuildDlmCommand() { return RunBuildCommand(kDlmBuild); }
