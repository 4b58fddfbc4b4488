/*
 * Runs the build commands for the active diagram: each command passes a build function to
 * BuildActiveDocument, which finds the document and calls the function on it or on its root.
 * BuildDocument serves the program and module commands, which differ only in their
 * BuildCommandKind; BuildControlOf serves the ActiveX control and runs the wizard first. Both
 * check for the stub before asking the user anything, then ask for the target, build and report.
 * The commands return 0 whatever the outcome, so the message box is the only sign of it.
 */
#include "ide/builders/BuildCommand.h"

#include <functional>
#include <string>

#include "framework/Module.h"
#include "ide/builders/ActiveXBuilder.h"
#include "ide/builders/ActiveXWizard.h"
#include "ide/builders/ApplicationBuilder.h"
#include "ide/core/AppState.h"
#include "ide/core/DocumentRecord.h"
#include "ide/core/IdeRes.h"
#include "ide/dialogs/FileDialogs.h"
#include "ide/core/MessageBoxes.h"
#include "ide/documents/DocumentWindows.h"
#include "ide/documents/Documents.h"
#include "ide/shell/MenuSetup.h"
#include "ide/core/ServiceSettings.h"

namespace {

// What sets one build command apart: a mask of stub bits and the text ids for a missing stub, a
// success and a failure.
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

// Runs the build on the active document. A sub-diagram opened in place is built through its
// root document, with the sub-diagram's changes written back as the user answers; the
// sub-diagram opens again afterwards.
LRESULT BuildActiveDocument(const std::function<LRESULT(DocumentRecord*)>& build) {
  HWND active = GetActiveDocumentWindow();
  // The current document is used only when no document window is active; an active window without
  // a record ends the command.
  DocumentRecord* document = active ? FindDocumentRecord(active) : GetCurrentDocument();
  if (!document)
    return 0;
  if (!IsOpenInPlace(*document))
    return build(document);
  LRESULT result = 0;
  // The callback returns nothing, so the result comes out through the captured variable.
  ThroughRootDocument(document, [&](DocumentRecord* root) { result = build(root); });
  return result;
}

LRESULT BuildDocument(const BuildCommandKind& kind, DocumentRecord* document) {
  // Only stubs both present and wanted remain: with just the x86 module stub in the folder,
  // kModuleBuild offers x86 alone.
  const unsigned available = PresentStubs(ModuleFolder(App().instance)) & kind.stubs;
  if (!available) {
    ShowInfoById(kind.missing);
    return 0;
  }
  int buildType = kBuildDeleteTarget;
  // An empty name means that no target was chosen; otherwise the build type comes back through the
  // pointer.
  const std::string target = ChooseBuildTarget(document->fileName, available, &buildType);
  if (target.empty())
    return 0;
  int built = 0;
  {
    // The block ends the wait cursor before a message box opens.
    WaitCursor wait;
    built = BuildApplication(target.c_str(), document, buildType);
  }
  // Cancelled module properties end the build unbuilt, which is reported as any failure.
  if (built > 0)
    ShowInfoById(kind.done);
  else
    ShowErrorById(kind.failed);
  return 0;
}

LRESULT BuildControlOf(DocumentRecord* document) {
  if (!(PresentStubs(ModuleFolder(App().instance)) & kStubActiveX)) {
    ShowInfoById(IDS_CONTROL_BUILDER_MISSING);
    return 0;
  }
  const std::string diagramName = document->fileName;
  // The model stays with the wizard until its next run, so it is only borrowed here and must not
  // be deleted.
  CActiveXGenModel* model = nullptr;
  if (!RunActiveXBuilderWizard(diagramName.c_str(), tolq::ModuleInstance(), document, &model) || !model)
    return 0;
  const std::string target = ChooseActiveXFile(diagramName);
  if (target.empty())
    return 0;
  int built = 0;
  {
    WaitCursor wait;
    built = BuildActiveXControl(target.c_str(), document, *model);
  }
  if (built)
    ShowInfoById(IDS_CONTROL_BUILD_DONE);
  else
    ShowErrorById(IDS_CONTROL_BUILD_FAILED);
  return 0;
}

}  // namespace

LRESULT BuildWin32ApplicationCommand() {
  return BuildActiveDocument([](DocumentRecord* document) { return BuildDocument(kWin32Build, document); });
}

LRESULT BuildModuleCommand() {
  return BuildActiveDocument([](DocumentRecord* document) { return BuildDocument(kModuleBuild, document); });
}

LRESULT BuildDlmCommand() {
  return BuildActiveDocument([](DocumentRecord* document) { return BuildDocument(kDlmBuild, document); });
}

LRESULT BuildActiveXControlCommand() { return BuildActiveDocument(BuildControlOf); }
