// The dispatcher's commands of the frame's menu, accelerators and tool bars that edit,
// insert, set options, arrange the windows and show help: each acts on the active or the
// current document, and does nothing when there is none.
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <string>

#include "framework/EngineServices.h"
#include "base/Handles.h"
#include "engine/include/TolqMessages.h"
#include "ide/builders/BuildCommand.h"
#include "ide/builders/DesignerLaunch.h"
#include "ide/core/AppState.h"
#include "ide/core/DocumentRecord.h"
#include "ide/core/IdeRes.h"
#include "ide/dialogs/FileDialogs.h"
#include "ide/core/MessageBoxes.h"
#include "ide/dialogs/SmallDialogs.h"
#include "ide/documents/Desktop.h"
#include "ide/documents/DocumentWindows.h"
#include "ide/documents/Documents.h"
#include "ide/documents/Printing.h"
#include "ide/run/DebugWindow.h"
#include "ide/shell/AppEventDispatcher.h"
#include "ide/shell/CommandState.h"
#include "ide/shell/FrameSplitters.h"
#include "ide/core/ServiceSettings.h"
#include "ide/shell/Toolbars.h"

namespace {

// HandleStartupRequest falls back on a constant of its own with the same value, so change both
// together or the intensity differs between program start and the use of the dialog.
constexpr int kDefaultColorIntensity = 10;
constexpr const char* kHomePage = "https://tolq.brantwick.example/";
constexpr const char* kMailAddress = "mailto:tolq@brantwick.example";

// Key codes of the cursor keys handed to the diagram with GUI message 62.
int CursorKeyCode(int command) {
  // IDC_CURSOR_DOWN has no case of its own and lands in the default, so the function is only meant
  // for the four cursor commands that OnFrameCommand passes to it.
  switch (command) {
    case IDC_CURSOR_LEFT: return VK_LEFT;
    case IDC_CURSOR_RIGHT: return VK_RIGHT;
    case IDC_CURSOR_UP: return VK_UP;
    default: return VK_DOWN;
  }
}

// The result is null when the active window belongs to no document record, so callers test it
// before use.
DocumentRecord* ActiveDocument() { return FindDocumentRecord(GetActiveDocumentWindow()); }

// A null record counts as not halted, so this test does not replace a null check: paste and the
// removal of watches make both.
bool Halted(const DocumentRecord* record) { return record && record->halted; }

// The message is a local, and for a cursor key so is the value behind `data`; both pointers are
// valid only until SendGuiMessage returns. A document without an engine instance is skipped
// silently.
void SendGui(DocumentRecord* record, int message, int view, void* data) {
  if (!record || !record->instance)
    return;
  GUIMESSAGE gui{message, nullptr, view, data};
  record->instance->SendGuiMessage(&gui);
}

// A menu option of the root section: flipped, its check mark and the setting follow.
bool ToggleOption(UINT command, const char* setting, bool current) {
  // The new state is returned, not stored. With `current` true, the mark is removed, 0 is written
  // and false comes back. The setting is written even when there is no frame menu.
  const bool on = !current;
  if (App().frameMenu)
    CheckMenuItem(App().frameMenu, command, MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED));
  WriteSectionNumber("", setting, on ? 1 : 0);
  return on;
}

// Every open document with a user-interface view saves on its view-0 window's timer again.
void RearmAutoSaveTimers() {
  for (DocumentRecord* record = FirstDocumentRecord(); record; record = record->next) {
    HWND view0 = record->views[kDiagramView];
    if (!view0 || !record->views[kUserInterfaceView])
      continue;
    // The window handle itself serves as the timer's id. The old timer goes first, so that none
    // with the former interval is left, whatever ArmAutoSaveTimer then sets up.
    KillTimer(view0, reinterpret_cast<UINT_PTR>(view0));
    ArmAutoSaveTimer(view0);
  }
}

// UpdateWindow paints at once instead of waiting for the message queue to run dry. Hidden diagrams
// are passed over.
void RepaintVisibleDiagrams() {
  for (DocumentRecord* record = FirstDocumentRecord(); record; record = record->next) {
    HWND view0 = record->views[kDiagramView];
    if (view0 && IsWindowVisible(view0)) {
      InvalidateRect(view0, nullptr, TRUE);
      UpdateWindow(view0);
    }
  }
}

// Loads the library, unregisters and registers it; false when it is no library, lacks
// either export or its registration fails. The library is unloaded in every case.
bool RegisterComponentLibrary(const std::string& path) {
  tolq::UniqueModule library(LoadLibraryA(path.c_str()));
  if (!library)
    return false;
  using RegisterProc = HRESULT(STDAPICALLTYPE*)();
  // Both function pointers lead into the loaded library and are valid only while `library` is in
  // scope.
  auto registerServer =
      reinterpret_cast<RegisterProc>(reinterpret_cast<void*>(GetProcAddress(library.get(), "DllRegisterServer")));
  auto unregisterServer =
      reinterpret_cast<RegisterProc>(reinterpret_cast<void*>(GetProcAddress(library.get(), "DllUnregisterServer")));
  // Both exports are looked up before either is called, so a library that lacks one leaves the
  // existing registration untouched.
  if (!registerServer || !unregisterServer)
    return false;
  // The result is ignored on purpose of the sequence: a library that was never registered may fail
  // here and can still be registered next. Only S_OK from the second call counts as success.
  unregisterServer();
  return registerServer() == S_OK;
}

std::string HelpFile() {
  char program[MAX_PATH] = {};
  // A path that does not fit makes the call return the full buffer size. Such a cut-off path is
  // treated as empty, and the result is then just ".hlp".
  const DWORD length = GetModuleFileNameA(nullptr, program, MAX_PATH);
  std::string path(program, length < MAX_PATH ? length : 0);
  const size_t dot = path.rfind('.');
  const size_t folderEnd = path.find_last_of('\\');
  // Only a dot behind the last backslash starts an extension. C:\Tools\ide.exe gives
  // C:\Tools\ide.hlp, while in C:\v1.0\ide the folder's dot stays and the result is
  // C:\v1.0\ide.hlp.
  if (dot != std::string::npos && (folderEnd == std::string::npos || dot > folderEnd))
    path.erase(dot);
  return path + ".hlp";
}

}  // namespace

// Each case looks up its document afresh. Delete, cut, copy, paste, the removal of watches and the
// cursor keys also refuse a halted document, much as HandleDocumentRequest drops outputs and drops
// for one. The return value differs by case, so keep it when moving code between cases.
LRESULT CAppEventDispatcher::OnFrameCommand(int id, HWND control, HWND window) {
  AppState& app = App();
  switch (id) {
    case IDC_EDIT_COPY_GRAPHIC: {
      DocumentRecord* current = GetCurrentDocument();
      if (!current)
        return kDefaultProcessing;
      CancelActiveEditing();
      // The view copied is the one whose window is active, which need not be the diagram.
      SendViewCommand(current, FindViewIndex(current, GetActiveDocumentWindow()), kViewOpCopyGraphic, nullptr);
      return 0;
    }
    case IDC_EDIT_DELETE:
    case IDC_EDIT_CUT: {
      DocumentRecord* active = ActiveDocument();
      if (!active || Halted(active))
        return kDefaultProcessing;
      // Delete goes to the diagram view whichever view is active; cut goes to the active view.
      if (id == IDC_EDIT_DELETE)
        SendViewCommand(active, kDiagramView, kViewOpDelete, nullptr);
      else
        SendViewCommand(active, active->activeView, kViewOpCut, nullptr);
      RefreshEditState(false);
      return kDefaultProcessing;
    }
    case IDC_EDIT_COPY: {
      DocumentRecord* active = ActiveDocument();
      if (!active || Halted(active))
        return kDefaultProcessing;
      SendViewCommand(active, active->activeView, kViewOpCopy, nullptr);
      // This comes after the copy, because the paste command's state depends on what the copy left
      // in the buffer.
      EnableCommand(IDC_EDIT_PASTE, CopyBufferFilled());
      return kDefaultProcessing;
    }
    case IDC_EDIT_PASTE: {
      DocumentRecord* active = ActiveDocument();
      if (active && !Halted(active))
        SendViewCommand(active, active->activeView, kViewOpPaste, nullptr);
      return kDefaultProcessing;
    }
    case IDC_SYMBOL_IMPORT:
    case IDC_SYMBOL_EDIT_INFO:
    case IDC_SYMBOL_EDIT: {
      DocumentRecord* active = ActiveDocument();
      if (!active)
        return kDefaultProcessing;
      CancelActiveEditing();
      // The last branch stands for IDC_SYMBOL_EDIT_INFO. A further command added to these case
      // labels would also end up there unless it gets a test of its own.
      const ViewOperation operation = id == IDC_SYMBOL_IMPORT  ? kViewOpImportSymbol
                                      : id == IDC_SYMBOL_EDIT ? kViewOpEditSymbol
                                                               : kViewOpEditInfo;
      SendViewCommand(active, kDiagramView, operation, nullptr);
      return kDefaultProcessing;
    }
    case IDC_OPT_GRID:
      if (DocumentRecord* active = ActiveDocument())
        SendViewCommand(active, kDiagramView, kViewOpRaster, nullptr);
      return kDefaultProcessing;
    case IDC_EDIT_REMOVE_WATCHES: {
      DocumentRecord* active = ActiveDocument();
      if (active && !Halted(active))
        SendGui(active, GUIMSG_REMOVEWATCHES, 0, nullptr);
      return kDefaultProcessing;
    }
    case IDC_CURSOR_LEFT:
    case IDC_CURSOR_RIGHT:
    case IDC_CURSOR_UP:
    case IDC_CURSOR_DOWN: {
      DocumentRecord* current = GetCurrentDocument();
      // The high bit of GetKeyState means the left button is down, so cursor keys are ignored
      // during a mouse drag.
      if (!current || Halted(current) || (GetKeyState(VK_LBUTTON) & 0x8000))
        return kDefaultProcessing;
      int32_t key = CursorKeyCode(id);
      SendGui(current, GUIMSG_ARROWKEY, current->activeView, &key);
      return kDefaultProcessing;
    }
    case IDC_VIEW_TOOLTIPS:
      // The returned state must be stored before the tooltip control is switched, since
      // TTM_ACTIVATE passes on the stored value.
      app.toolTipsOn = ToggleOption(IDC_VIEW_TOOLTIPS, "ToolTips", app.toolTipsOn);
      if (app.tooltip)
        SendMessageA(app.tooltip, TTM_ACTIVATE, app.toolTipsOn, 0);
      return kDefaultProcessing;
    case IDC_OPT_SAVE_DESKTOP:
      // This option has no copy in AppState: its state is read from the setting each time, and any
      // value but 1 counts as off. IDC_WINDOW_CLOSE_ALL reads it the same way.
      ToggleOption(IDC_OPT_SAVE_DESKTOP, "SaveDesktop", ReadNumberSetting("SaveDesktop", 0) == 1);
      return 0;
    case IDC_OPT_AUTOSAVE:
      // Re-arming restarts every running interval, so it is done only when the dialog reports
      // success.
      if (ShowAutoSaveDialog(window))
        RearmAutoSaveTimers();
      return kDefaultProcessing;
    case IDC_OPT_FORMAT_COLOURS:
      if (ShowColorIntensityDialog(window)) {
        // The engine gets the new intensity before the repaint, otherwise the diagrams would be
        // drawn with the old one.
        if (SystemService* service = tolq::GetSystemService())
          service->SetColorIntensity(ReadNumberSetting("ColorIntensity", kDefaultColorIntensity));
        RepaintVisibleDiagrams();
      }
      return kDefaultProcessing;
    case IDC_PAGE_SETUP:
      ShowPageSetupDialog(window);
      return kDefaultProcessing;
    case IDC_OPT_TOOLS:
      ShowHelperProgramsDialog(window);
      return kDefaultProcessing;
    case IDC_INSERT_SYMBOL_GROUP:
    case IDC_SAVE_SYMBOL_GROUP:
      ShowInfoById(IDS_NOT_IMPLEMENTED);
      return kDefaultProcessing;
    case IDC_BUILD_WIN32:
      return BuildWin32ApplicationCommand();
    case IDC_BUILD_OS9:
      return BuildModuleCommand();
    case IDC_BUILD_DLM:
      return BuildDlmCommand();
    case IDC_BUILD_ACTIVEX:
      return BuildActiveXControlCommand();
    case IDC_START_DESIGNER:
      StartComponentDesigner();
      return 0;
    case IDC_OPT_REGISTER_COMPONENT: {
      // An empty path means that no library was chosen; the command then ends without a message.
      const std::string path = ChooseComponentLibrary();
      if (path.empty())
        return 0;
      if (RegisterComponentLibrary(path))
        ShowInfoById(IDS_REGISTER_DONE);
      else
        ShowErrorById(IDS_REGISTER_FAILED);
      return 0;
    }
    case IDC_DEBUG_CONTINUE:
      // Clearing the flag lets the editing commands and the document's deferred outputs and drops
      // through again.
      if (DocumentRecord* current = GetCurrentDocument())
        current->halted = 0;
      return kDefaultProcessing;
    case IDC_DEBUG_SHOW_WINDOW:
      ShowDebugWindow(!DebugWindowShown());
      return 0;
    case IDC_DEBUG_RESET_VALUES:
      ResetActiveWatchValues();
      return 0;
    case IDC_EXPORT: {
      // As the editor's export request, of the whole view.
      const HostRequest wholeView{static_cast<int32_t>(HM_EXPORTVIEW), sizeof(int32_t), 0};
      // With data 0 the export gets a null rectangle instead of a part to cut out. The request is
      // a local, which is enough because OnHostRequest handles it before it returns.
      OnHostRequest(window, &wholeView);
      return kDefaultProcessing;
    }
    case IDC_PRINT:
      if (DocumentRecord* current = GetCurrentDocument())
        PrintView(current->views[kDiagramView]);
      return 0;
    case IDC_VIEW_REFRESH:
      for (DocumentRecord* record = FirstDocumentRecord(); record; record = record->next) {
        // Only the view each document currently shows is repainted; a view without a window is
        // skipped.
        const int view = ActiveViewOf(*record);
        if (HWND shown = record->views[view]) {
          InvalidateRect(shown, nullptr, TRUE);
          UpdateWindow(shown);
        }
      }
      return 0;
    case IDC_CANCEL_ACTION:
      CancelFrameSplitter();
      CancelActiveEditing();
      return 0;
    case IDC_INSERT_COMPONENT: {
      const std::string path = ChooseInsertFile();
      // The document is looked up after the file dialog has closed, so the insertion goes to the
      // one that is current then.
      DocumentRecord* current = GetCurrentDocument();
      if (path.empty() || !current)
        return 0;
      CancelActiveEditing();
      HCURSOR previous = SetCursor(LoadCursorA(nullptr, MAKEINTRESOURCEA(32514)));  // IDC_WAIT
      SendViewCommand(current, kDiagramView, kViewOpInsertFile, const_cast<char*>(path.c_str()));
      SetCursor(previous);
      return 0;
    }
    case IDC_INSERT_INPUT:
    case IDC_INSERT_OUTPUT: {
      int32_t formatId = 0;
      const bool input = id == IDC_INSERT_INPUT;
      // The format id is sent only after a positive result; on any other the 0 it started with is
      // never used.
      if (ShowFormatChoice(window, input ? IDD_ADD_INPUT : IDD_ADD_OUTPUT, &formatId) > 0)
        SendViewCommand(GetCurrentDocument(), kDiagramView, input ? kViewOpInsertInput : kViewOpInsertOutput,
                        &formatId);
      return 0;
    }
    case IDC_WINDOW_CASCADE:
    case IDC_WINDOW_TILE:
    case IDC_WINDOW_ARRANGE_ICONS: {
      const UINT message = id == IDC_WINDOW_CASCADE ? WM_MDICASCADE
                           : id == IDC_WINDOW_TILE  ? WM_MDITILE
                                                    : WM_MDIICONARRANGE;
      // For WM_MDITILE a first parameter of 0 is MDITILE_VERTICAL, which places the windows side
      // by side.
      if (app.mdiClient)
        SendMessageA(app.mdiClient, message, 0, 0);
      return 0;
    }
    case IDC_WINDOW_CLOSE_ALL: {
      CancelActiveEditing();
      CloseAllDocumentWindows(ReadNumberSetting("SaveDesktop", 0) == 1);
      // A child window may still be there after the closing, for instance when a document stayed
      // open. The document commands are disabled, and 1 is returned, only once none is left.
      if (app.mdiClient && GetWindow(app.mdiClient, GW_CHILD))
        return 0;
      DisableDocumentCommands(app.frameMenu, app.frame);
      return 1;
    }
    case IDC_WINDOW_OPTIMISE_SIZE: {
      HWND active = GetActiveDocumentWindow();
      if (active && !IsIconic(active) && app.mdiClient) {
        // A maximised window is restored first, since fitting it to its extent needs a normal
        // window size. Minimised windows are left alone.
        SendMessageA(app.mdiClient, WM_MDIRESTORE, reinterpret_cast<WPARAM>(active), 0);
        FitWindowToExtent(active);
      }
      return 0;
    }
    case IDC_HELP_INDEX:
      WinHelpA(app.frame, HelpFile().c_str(), HELP_CONTENTS, 0);
      return 0;
    case IDC_HELP_HOME_PAGE:
      ShellExecuteA(app.frame, "open", kHomePage, nullptr, nullptr, SW_SHOWNORMAL);
      return kDefaultProcessing;
    case IDC_HELP_EMAIL:
      ShellExecuteA(app.frame, "open", kMailAddress, nullptr, nullptr, SW_SHOWNORMAL);
      return kDefaultProcessing;
    case IDC_HELP_ABOUT:
      ShowAboutDialog(window);
      return 0;
    case IDC_HELP_ABOUT_TOLQ:
      if (SystemService* service = tolq::GetSystemService())
        service->ShowAboutBox(window);
      return 0;
    default:
      // The builders, printing, the debug window and the designer switch belong to their
      // own parts of the program; until they are there their commands do nothing.
      return kDefaultProcessing;
  }
}
