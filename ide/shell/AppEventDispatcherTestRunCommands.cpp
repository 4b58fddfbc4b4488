// The dispatcher's commands for test runs (start, single step, stop, reset, pin styles),
// for switching between a document's views, for saving documents, and its view-window timers.
#include <string>
#include <vector>

#include "engine/include/TolqMessages.h"
#include "framework/Module.h"
#include "ide/core/FrameBars.h"
#include "ide/core/AppState.h"
#include "ide/core/AttachDiagram.h"
#include "ide/core/DocumentRecord.h"
#include "ide/core/IdeRes.h"
#include "ide/dialogs/FileDialogs.h"
#include "ide/core/MessageBoxes.h"
#include "ide/documents/Documents.h"
#include "ide/documents/InPlaceDiagrams.h"
#include "ide/documents/RecentFiles.h"
#include "ide/run/EnginePump.h"
#include "ide/run/StructureTree.h"
#include "ide/run/TestRuns.h"
#include "ide/shell/AppEventDispatcher.h"
#include "ide/shell/CommandState.h"
#include "ide/shell/Toolbars.h"

namespace {

constexpr UINT_PTR kRunTimer = 1;
constexpr UINT kRunTimerPeriod = 1;
constexpr UINT_PTR kStepTimer = 2;
constexpr UINT kStepDuration = 500;
constexpr const char* kRunModeWindowProperty = "SORVA_RuntimeMode_Wnd";

int SendStandard(HWND window, int message) {
  BSTMESSAGE record{message, nullptr, 0, nullptr};
  return SendToDiagram(window, &record);
}


// Save of the window's document: untitled documents and components go through Save As.
LRESULT SaveDocument(CAppEventDispatcher& dispatcher, HWND window) {
  DocumentRecord* record = FindDocumentRecord(window);
  if (!record)
    return 0;
  if (IsOpenInPlace(*record)) {
    ThroughRootDocument(record, [&](DocumentRecord* root) { SaveDocument(dispatcher, root->views[kDiagramView]); });
    return 1;
  }
  ComponentNode* root = RootNodeOf(record->instance);
  if (IsUntitledName(record->fileName) || (root && root->descriptor && root->descriptor->flags != 0)) {
    ShowDocumentWindow(record->views[kDiagramView], SW_SHOW);
    return dispatcher.OnCommand(0, IDC_FILE_SAVE_AS, nullptr, 0, window, kSourceFrame);
  }
  if (SaveDocumentIfModified(window) != 0)
    return 0;
  if (App().frameMenu)
    AddRecentFile(App().frameMenu, record->fileName);
  return 1;
}

LRESULT SaveDocumentAs(HWND window) {
  DocumentRecord* record = FindDocumentRecord(window);
  if (!record)
    return 0;
  if (IsOpenInPlace(*record)) {
    ThroughRootDocument(record, [](DocumentRecord* root) { SaveDocumentAs(root->views[kDiagramView]); });
    return 1;
  }
  const std::string path = ChooseSaveAsFile(record->fileName);
  if (path.empty() || SaveDocumentTo(window, path.c_str()) != 0)
    return 0;
  TitleDocumentWindows(DocumentWindows{{record->views[0], record->views[1], record->views[2]}}, path);
  if (App().frameMenu)
    AddRecentFile(App().frameMenu, path);
  return 1;
}

BOOL CALLBACK CollectDiagramViews(HWND child, LPARAM views) {
  const DocumentRecord* record = FindDocumentRecordSlow(child);
  if (record && record->views[kDiagramView] == child && !record->child)
    reinterpret_cast<std::vector<HWND>*>(views)->push_back(child);
  return TRUE;
}

DocumentRecord* ActiveDocument() { return FindDocumentRecord(GetActiveDocumentWindow()); }

// The run state's signs on the commands of the active document.
void ShowRunState(DocumentRecord* record) {
  if (record && App().runMode == 0)
    ShowDocumentCommandState(record, record->activeView);
}

// The diagram view of the active document comes to the front.
void ShowDiagramView() {
  DocumentRecord* record = ActiveDocument();
  HWND view0 = record ? record->views[kDiagramView] : nullptr;
  if (!view0 || record->activeView == kDiagramView)
    return;
  if (IsIconic(view0))
    SendMessageA(App().mdiClient, WM_MDIRESTORE, reinterpret_cast<WPARAM>(view0), 0);
  BringWindowToTop(view0);
  record->activeView = kDiagramView;
  InvalidateRect(GetActiveDocumentWindow(), nullptr, TRUE);
}

// The user-interface view of the active document, back in edit mode; `showWindow` false
// only switches the mode.
void ShowUserInterfaceView(bool showWindow) {
  DocumentRecord* record = ActiveDocument();
  if (!record)
    return;
  HWND view0 = record->views[kDiagramView];
  HWND view1 = record->views[kUserInterfaceView];
  if (record->displayMode == DISPLAYMODE_RUN) {
    BSTMESSAGE editMode{STDMSG_DISPLAYMODE, nullptr, DISPLAYMODE_EDIT, view0};
    SendToDiagram(GetActiveDocumentWindow(), &editMode);
    record->displayMode = DISPLAYMODE_EDIT;
  }
  ShowRunState(record);
  if (!showWindow || !view1)
    return;
  if (!IsWindowVisible(view1) || IsIconic(view1)) {
    ShowWindow(view1, SW_SHOWNORMAL);
    UpdateWindow(view1);
  }
  if (record->activeView != kUserInterfaceView && App().mdiClient)
    SendMessageA(App().mdiClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(view1), 0);
}

struct RunWindowSearch {
  HWND view1;
  HWND found;
};

// The application window of a run view carries a property that names its view-1 window.
BOOL CALLBACK FindRunModeWindow(HWND window, LPARAM data) {
  auto* search = reinterpret_cast<RunWindowSearch*>(data);
  const auto* named = static_cast<const HWND*>(GetPropA(window, kRunModeWindowProperty));
  if (!named || *named != search->view1)
    return TRUE;
  search->found = window;
  return FALSE;
}

// The application window that shows the run view's controls, or null.
HWND RunModeWindowOf(HWND view1) {
  RunWindowSearch search{view1, nullptr};
  EnumThreadWindows(GetWindowThreadProcessId(view1, nullptr), FindRunModeWindow, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

void BringRunWindowToTop(HWND view1) {
  HWND found = RunModeWindowOf(view1);
  if (!found)
    return;
  if (IsIconic(found))
    ShowWindow(found, SW_RESTORE);
  BringWindowToTop(found);
}


}  // namespace

// The run view: the user-interface view runs its components (display mode 2) and the
// diagram is started. Only one document at a time shows the run view.
void CAppEventDispatcher::ShowRunView() {
  HWND active = GetActiveDocumentWindow();
  DocumentRecord* record = FindDocumentRecord(active);
  if (!record)
    return;
  HWND view0 = record->views[kDiagramView];
  HWND view1 = record->views[kUserInterfaceView];
  if (App().runMode == 0) {
    DocumentRecord* other = FindRunViewDocument();
    if (other && other != record) {
      if (!ConfirmWarning(other->fileName, IDS_ALREADY_RUNNING))
        return;
      BSTMESSAGE editMode{STDMSG_DISPLAYMODE, nullptr, DISPLAYMODE_EDIT, other->views[kDiagramView]};
      SendToDiagram(other->views[kUserInterfaceView], &editMode);
      other->displayMode = DISPLAYMODE_EDIT;
    }
    if (record->activeView != kUserInterfaceView && view1 && App().mdiClient)
      SendMessageA(App().mdiClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(view1), 0);
  } else {
    OnMdiActivate(0, nullptr, active, kSourceDiagram);
  }
  if (record->displayMode == DISPLAYMODE_EDIT) {
    if (view1)
      ShowWindow(view1, SW_HIDE);
    BSTMESSAGE runMode{STDMSG_DISPLAYMODE, nullptr, DISPLAYMODE_RUN, view0};
    SendToDiagram(view0, &runMode);
    if (view1)
      RedrawWindow(view1, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
  } else if (view1) {
    BringRunWindowToTop(view1);
  }
  if (App().runMode == 0 && view1) {
    // An application window shows the run view's controls on its own, and the view makes
    // room for it; a diagram without one shows its controls in the view itself, which must
    // then stay in sight.
    if (RunModeWindowOf(view1))
      ShowWindow(view1, SW_SHOWMINNOACTIVE);
    else
      ShowWindow(view1, IsZoomed(view1) ? SW_SHOW : SW_SHOWNORMAL);
  }
  record->displayMode = DISPLAYMODE_RUN;
  if (!record->running)
    OnCommand(0, IDC_TEST_START, nullptr, 0, App().frame, kSourceFrame);
  ShowRunState(record);
  if (App().runMode == 0) {
    // Whichever view the minimised run view left active: the run view is shown, the way back
    // is the diagram or the user-interface view.
    EnableCommand(IDC_VIEW_DIAGRAM, true);
    EnableCommand(IDC_VIEW_USER_INTERFACE, true);
    EnableCommand(IDC_VIEW_RUN, false);
  }
}

LRESULT CAppEventDispatcher::OnTestCommand(int id, HWND control) {
  switch (id) {
    case IDC_VIEW_DIAGRAM:
      ShowDiagramView();
      return 0;
    case IDC_VIEW_RUN:
      ShowRunView();
      return 0;
    case IDC_VIEW_USER_INTERFACE:
      // A command lParam of -1 switches back to edit mode without showing the window.
      ShowUserInterfaceView(control != reinterpret_cast<HWND>(-1));
      return 0;
    case IDC_TEST_START:
      StartTest();
      return 0;
    case IDC_TEST_STEP:
      StepTest();
      return 0;
    case IDC_TEST_END_STEP:
      EndStep();
      return 0;
    case IDC_TEST_STOP:
      StopTest();
      return 0;
    case IDC_TEST_RESET:
      ResetActiveDiagram();
      return 0;
    case IDC_PINS_INVISIBLE:
      ChoosePinStyle(PINSTYLE_INVISIBLE);
      return 0;
    case IDC_PINS_LINE:
      ChoosePinStyle(PINSTYLE_LINE);
      return 0;
    case IDC_PINS_ARROW:
      ChoosePinStyle(PINSTYLE_ARROW);
      return 0;
    case IDC_FILE_SAVE:
      return SaveDocument(*this, GetActiveDocumentWindow());
    case IDC_FILE_SAVE_AS:
      return SaveDocumentAs(GetActiveDocumentWindow());
    case IDC_FILE_SAVE_ALL: {
      std::vector<HWND> views;
      if (App().mdiClient)
        EnumChildWindows(App().mdiClient, CollectDiagramViews, reinterpret_cast<LPARAM>(&views));
      HWND active = GetActiveDocumentWindow();
      for (HWND view : views) {
        BringWindowToTop(view);
        SaveDocument(*this, view);
      }
      if (active)
        BringWindowToTop(active);
      return 1;
    }
    default:
      return kDefaultProcessing;
  }
}

// A start prepares the run (6, never 5) and starts it (3); the frame's timer then drives
// it together with the engine pump.
void CAppEventDispatcher::StartTest() {
  HWND active = GetActiveDocumentWindow();
  SendStandard(active, STDMSG_PREPARESTEP);
  if (SendStandard(active, STDMSG_START) == 0)
    ShowRunState(FindDocumentRecord(active));
  if (!runTimerId_ && App().frame)
    runTimerId_ = SetTimer(App().frame, kRunTimer, kRunTimerPeriod, nullptr);
  Pump().Wake();
}

// F8 again within the step's time on the same window goes on with the same step.
void CAppEventDispatcher::StepTest() {
  HWND active = GetActiveDocumentWindow();
  bool goesOn = false;
  if (stepTimerId_) {
    KillTimer(stepWindow_, stepTimerId_);
    stepTimerId_ = 0;
    goesOn = stepWindow_ == active;
    if (!goesOn)
      SendStandard(stepWindow_, STDMSG_ENDSTEP);
  }
  if (!goesOn) {
    stepWindow_ = active;
    SendStandard(active, STDMSG_PREPARESTEP);
    SendStandard(active, STDMSG_STEP);
  }
  StepActiveDiagram();
  if (stepWindow_)
    stepTimerId_ = SetTimer(stepWindow_, kStepTimer, kStepDuration, nullptr);
}

void CAppEventDispatcher::EndStep() {
  if (!stepTimerId_)
    return;
  KillTimer(stepWindow_, stepTimerId_);
  stepTimerId_ = 0;
  SendStandard(stepWindow_, STDMSG_ENDSTEP);
}

void CAppEventDispatcher::StopTest() {
  HWND active = GetActiveDocumentWindow();
  if (SendStandard(active, STDMSG_STOP) == 0)
    ShowRunState(FindDocumentRecord(active));
  if (stepTimerId_ && stepWindow_ == active) {
    KillTimer(stepWindow_, stepTimerId_);
    stepTimerId_ = 0;
  }
}

// A view window's timers: its auto-save timer carries the window handle as id; any other
// is the end of a single step.
void CAppEventDispatcher::HandleViewTimer(UINT_PTR id, HWND window) {
  if (id == reinterpret_cast<UINT_PTR>(window)) {
    if (const DocumentRecord* record = FindDocumentRecord(window))
      SetStatusPaneText(kStatusPaneMessage, tolq::LoadText(IDS_AUTOSAVE_STATUS) + record->fileName);
    AutoSaveDocument(window);
    ShowStatusText(IDS_READY);
    return;
  }
  if (App().frame)
    SendMessageA(App().frame, WM_COMMAND, IDC_TEST_END_STEP, 0);
  else
    EndStep();
}
