// The dispatcher's side of the private window messages that the editor, the component
// libraries, the engine pump and the program itself send to the host windows.
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

#include "framework/EngineServices.h"
#include "framework/Module.h"
#include "base/NumberText.h"
#include "engine/include/TolqMessages.h"
#include "ide/core/ViewScrolling.h"
#include "ide/core/AppState.h"
#include "ide/core/AttachDiagram.h"
#include "ide/core/FrameBars.h"
#include "ide/core/IdeRes.h"
#include "ide/core/Progress.h"
#include "ide/dialogs/FileDialogs.h"
#include "ide/dialogs/InfoWindows.h"
#include "ide/core/MessageBoxes.h"
#include "ide/documents/ComponentReplace.h"
#include "ide/documents/Documents.h"
#include "ide/documents/DocumentWindows.h"
#include "ide/core/MetafileExport.h"
#include "ide/documents/RenderView.h"
#include "ide/documents/Restore.h"
#include "ide/core/SymbolWindow.h"
#include "ide/core/ViewWindowMessages.h"
#include "ide/run/EnginePump.h"
#include "ide/run/StructureTree.h"
#include "ide/run/TestRuns.h"
#include "ide/shell/AppEventDispatcher.h"
#include "ide/shell/MenuSetup.h"
#include "ide/core/ServiceSettings.h"
#include "ide/core/WindowClasses.h"

namespace {

constexpr int kOptionsMenuPosition = 5;
constexpr int kWindowMenuPosition = 6;
constexpr int kDefaultColourIntensity = 10;

// Removes a separator left at the end of a popup.
void DropTrailingSeparator(HMENU popup) {
  int count = GetMenuItemCount(popup);
  if (count > 0 && (GetMenuState(popup, count - 1, MF_BYPOSITION) & MF_SEPARATOR))
    DeleteMenu(popup, count - 1, MF_BYPOSITION);
}

// Messages to the structure window about a changed element, by the kind of the change
// (kinds 4 to 8 of a changed-data request).
constexpr UINT kTreeMessageByChange[] = {HM_TREEREPLACE, HM_TREEDELETE, HM_TREEINSERT, HM_TREEREFRESH,
                                          HM_TREEREFRESH};
constexpr int kFirstTreeChange = 4;
// The kind of change that most edits and a component's new stored data report.
constexpr int kPlainChange = 0;
constexpr int kRunRequestRunView = 2;


// Pane 2 shows the editor's rectangle as "(left/top), (width x height)", or nothing.
void ShowRectangle(const RECT* rect) {
  std::string text;
  if (rect)
    text = "(" + tolq::FormatInteger(rect->left) + "/" + tolq::FormatInteger(rect->top) + "), (" +
           tolq::FormatInteger(rect->right - rect->left) + " x " + tolq::FormatInteger(rect->bottom - rect->top) + ")";
  SetStatusPaneText(kStatusPaneRect, text);
}

// A component's info text in an information window titled with its type name.
void ShowInfoText(ComponentNode* node) {
  SystemService* service = tolq::GetSystemService();
  if (!service || !node)
    return;
  char* text = nullptr;
  service->GetInfoText(node, &text);
  if (!text)
    return;
  const NameRecord* names = node->descriptor ? node->descriptor->names : nullptr;
  ShowInfoWindow(names ? names->name : nullptr, text);
  service->FreeText(text);
}

const int32_t* Pair(const HostRequest* request) { return reinterpret_cast<const int32_t*>(request->data); }

DocumentRecord* DocumentWithInstanceId(int id) {
  for (DocumentRecord* record = FirstDocumentRecord(); record; record = record->next)
    if (record->instance && record->instance->GetId() == id)
      return record;
  return nullptr;
}

}  // namespace

UINT ProgressTextId(int kind) {
  static constexpr UINT kTexts[] = {0,
                                    IDS_PROGRESS_WRITE_BACK,
                                    IDS_PROGRESS_SAVE,
                                    IDS_PROGRESS_OPEN,
                                    IDS_PROGRESS_CLOSE,
                                    IDS_PROGRESS_COPY,
                                    IDS_PROGRESS_CUT,
                                    IDS_PROGRESS_PASTE,
                                    IDS_PROGRESS_REPLACE,
                                    IDS_PROGRESS_DELETE,
                                    IDS_PROGRESS_DUPLICATE,
                                    IDS_PROGRESS_INSERT,
                                    IDS_PROGRESS_WATCHES};
  return kind > 0 && kind < static_cast<int>(std::size(kTexts)) ? kTexts[kind] : 0;
}

LRESULT CAppEventDispatcher::OnHostRequest(HWND window, const HostRequest* request) {
  if (!request)
    return 0;
  switch (static_cast<UINT>(request->message)) {
    case HM_STARTUP:
      HandleStartupRequest(window);
      return 0;
    case HM_RESTORE:
      if (App().runMode == 0)
        RestoreDocuments(GetCommandLineA());
      return 0;
    case HM_ENDINSTANCE:
      if (request->data)
        EndInstance(*reinterpret_cast<const int32_t*>(request->data));
      return 0;
    case HM_ENGINETICK:
      if (!ProcessRunningDiagrams())
        Pump().Idle();
      return 0;
    case HM_CLOSEDOCUMENT:
      ClosePendingDocument(reinterpret_cast<DocumentRecord*>(request->data));
      return 0;
    case HM_SYMBOLWINDOW:
      UpdateSymbolWindow(window);
      return 0;
    case HM_SETTOOLWINDOW:
    case HM_REFRESHTOOL:
      TakeToolWindowRequest(*request);
      return 0;
    case HM_OPENCOMPONENT: {
      // A component's sub-diagram in windows of its own, not linked to its parent.
      const auto* elementId = reinterpret_cast<const int*>(request->data);
      DocumentRecord* parent = FindDocumentRecord(window);
      if (!elementId || !parent)
        return 0;
      WaitCursor wait;
      const std::string name = MakeUntitledName() + ".wvr";
      OpenComponentWindows(CreateDocumentWindows(nullptr), elementId, name, true, parent);
      if (App().frame)
        SetActiveWindow(App().frame);
      return 0;
    }
    case HM_PROGRESSBEGIN:
      BeginProgress(ProgressTextId(static_cast<int>(request->data)));
      return 0;
    case HM_PROGRESSEND:
      EndProgress(ProgressTextId(static_cast<int>(request->data)));
      return 0;
    case HM_PROGRESSPOS:
      ProgressCallback(static_cast<int>(request->data));
      return 0;
    case HM_PROGRESS:
      SetProgressPercent(static_cast<int>(request->data));
      return 0;
    case HM_PROGRESSRANGE:
      if (SystemService* service = tolq::GetSystemService(); service && request->data)
        service->SetProgressCallback(ProgressCallback, Pair(request)[0], Pair(request)[1]);
      return 0;
    case HM_TOOLTIP:
      if (request->data) {
        SetTooltipText(reinterpret_cast<const char*>(static_cast<intptr_t>(Pair(request)[0])));
        if (Pair(request)[1])
          ShowTooltipIfChanged(window);
      }
      return 0;
    case HM_EXPORTVIEW: {
      // The window of the current document's current view goes into the chosen metafile.
      DocumentRecord* current = GetCurrentDocument();
      if (!current)
        return 0;
      const std::string file = ChooseExportFile();
      if (file.empty())
        return 0;
      ExportView(current->views[ActiveViewOf(*current)], file.c_str(), NamesEnhancedMetafile(file.c_str()),
                 reinterpret_cast<const RECT*>(request->data), &RenderStateDuringExport());
      return 0;
    }
    case HM_RUNREQUEST:
      if (request->data)
        RunRequest(*reinterpret_cast<const int32_t*>(request->data), window);
      return 0;
    default:
      return HandleDocumentRequest(window, request);
  }
}

// Requests about the document shown in the window; nothing happens for a window without
// one; outputs and drops are dropped while its test run stands at a watch point, and the
// outputs its controls send while its test run is stopped.
LRESULT CAppEventDispatcher::HandleDocumentRequest(HWND window, const HostRequest* request) {
  DocumentRecord* record = FindDocumentRecord(window);
  if (!record || !record->instance)
    return 0;
  const UINT message = static_cast<UINT>(request->message);
  if (record->halted && (message == HM_DEFERREDOUTPUT || message == HM_DROPREQUEST || message == HM_OPENSUB ||
                         message == HM_SELECTSUB))
    return 0;
  if (message == HM_DEFERREDOUTPUT && RunStopped(*record))
    return 0;
  EngineInstance* instance = record->instance;
  const int view = FindViewIndex(record, window);
  switch (message) {
    case HM_DEFERREDOUTPUT: {
      if (!request->data)
        return 0;
      auto* message = reinterpret_cast<BSTMESSAGE*>(static_cast<intptr_t>(Pair(request)[0]));
      auto* path = reinterpret_cast<const int*>(static_cast<intptr_t>(Pair(request)[1]));
      if (!message)
        return 0;
      if (path)
        instance->DeliverMessage(path, message);
      else
        instance->SendToRoot(message);
      return 0;
    }
    case HM_CHANGED:
      instance->Refresh();
      if (request->data) {
        const int kind = Pair(request)[0] - kFirstTreeChange;
        if (kind >= 0 && kind < static_cast<int>(std::size(kTreeMessageByChange)))
          TellStructureTree(record, kTreeMessageByChange[kind], Pair(request)[1]);
        else if (Pair(request)[0] == kPlainChange)  // its sheet, say: a component's name may be new
          TellStructureTree(record, HM_TREEFOLLOW, Pair(request)[1]);
      }
      return 0;
    case HM_SHOWRECT:
      if (window == GetActiveDocumentWindow())
        ShowRectangle(reinterpret_cast<const RECT*>(request->data));
      return 0;
    case HM_MARKED:
    case HM_TREESELECT:
      TellStructureTree(record, message, static_cast<WPARAM>(request->data));
      return 0;
    case HM_OPENSUB:
    case HM_SELECTSUB: {
      if (!request->data)
        return 0;
      const int number = Pair(request)[0];
      const char* file = reinterpret_cast<const char*>(static_cast<intptr_t>(Pair(request)[1]));
      if (message == HM_SELECTSUB && IsOpenInPlace(*record)) {
        // A sub-diagram names its component type; the root diagram knows it by its own number.
        // The replacement goes into the root diagram once the sub-diagram is written back and
        // closed (its editor, which named the file, with it); the sub-diagram opens again after.
        GUID type{};
        instance->GetComponentClsid(reinterpret_cast<DWORD*>(&type), number, KIND_DIAGRAM);
        const std::string fileName = file ? file : "";
        ThroughRootDocument(record, [&](DocumentRecord* root) {
          if (!root->instance)
            return;
          if (const int rootNumber = root->instance->FindComponent(&type); rootNumber > 0)
            ReplaceComponentType(root, file ? fileName.c_str() : nullptr, rootNumber);
        });
        return 0;
      }
      ReplaceComponentType(record, file, number);
      InvalidateRect(window, nullptr, TRUE);
      return 0;
    }
    case HM_SHOWINFO:
      ShowInfoText(reinterpret_cast<ComponentNode*>(request->data));
      return 0;
    case HM_DROPREQUEST: {
      if (!request->data)
        return 0;
      ViewCommand command{EDMSG_DROP, view, Pair(request)[0],
                          reinterpret_cast<void*>(static_cast<intptr_t>(Pair(request)[1]))};
      instance->ViewCommand(&command);
      // The keys go on where the component went: a component that made a window of its own
      // meanwhile (an application window, hidden while edited) took the focus with it.
      if (view >= 0 && view < kViewCount && FindDocumentRecord(window) == record)
        FocusDocumentWindow(record->views[view]);
      return 0;
    }
    case HM_SETCURSOR: {
      GUIMESSAGE query{GUIMSG_CURSORQUERY, reinterpret_cast<void*>(request->data), 1, nullptr};
      instance->SendGuiMessage(&query);
      return 0;
    }
    case HM_AFTERPAINT: {
      if (view == kUserInterfaceView && !HasApplicationWindowChild(window))
        DispatchWaitingPaints();
      GUIMESSAGE painted{GUIMSG_AFTERPAINT, nullptr, view, reinterpret_cast<void*>(request->data)};
      instance->SendGuiMessage(&painted);
      return 0;
    }
    case HM_SETEXTENT:
    case HM_GROWEXTENT: {
      const auto* size = reinterpret_cast<const ViewSize*>(request->data);
      if (!size)
        return 0;
      if (message == HM_SETEXTENT)
        SetViewExtent(*size, window);
      else
        GrowViewExtent(*size, window);
      return 0;
    }
    case HM_GUIFORWARD: {
      GUIMESSAGE forwarded{GUIMSG_PICKLIST, nullptr, record->activeView, reinterpret_cast<void*>(request->data)};
      instance->SendGuiMessage(&forwarded);
      return 0;
    }
    default:
      return 0;
  }
}

// A running diagram asks to end.
void CAppEventDispatcher::EndInstance(int instanceId) {
  DocumentRecord* record = DocumentWithInstanceId(instanceId);
  if (!record)
    return;
  HWND view0 = record->views[kDiagramView];
  if (view0)
    ShowDocumentWindow(view0, SW_SHOW);
  OnCommand(0, IDC_TEST_STOP, nullptr, 0, App().frame, kSourceFrame);
  if (App().runMode == 1 || App().runMode == 2) {
    if (App().frame)
      PostMessageA(App().frame, WM_COMMAND, IDC_FILE_EXIT, 0);
    return;
  }
  if (!AskWarningYesNo(record->fileName, IDS_SAVE_UNDER_NEW_NAME))
    return;
  if (OnCommand(0, IDC_FILE_SAVE_AS, nullptr, 0, App().frame, kSourceFrame) > 0 && view0)
    PostMessageA(view0, WM_CLOSE, 0, 0);
}

// Shows the symbol window of the active document while the option "IconView" is on, and
// removes it when the option is off.
void CAppEventDispatcher::UpdateSymbolWindow(HWND requester) {
  static_assert(IDC_VIEW_SYMBOL_WINDOW == kSymbolWindowOptionCommand, "the symbol window's close flips the option");
  AppState& app = App();
  if (!app.iconViewOn) {
    if (app.symbolWindow && IsWindow(app.symbolWindow))
      DestroyWindow(app.symbolWindow);
    app.symbolWindow = nullptr;
    return;
  }
  if (app.symbolWindow)
    return;
  HWND active = GetActiveDocumentWindow();
  HWND symbol = CreateSymbolWindow(active ? active : requester,
                                   SymbolWindowResources{app.instance, IDD_SYMBOL_WINDOW, IDM_SYMBOL_CONTEXT});
  if (!symbol)
    return;
  app.symbolWindow = symbol;
  DocumentRecord* record = FindDocumentRecord(active);
  if (active)
    SendMessageA(active, HM_SETTOOLWINDOW, reinterpret_cast<WPARAM>(symbol), 0);
  // Without a document the window stays empty and hidden until a diagram is activated.
  if (record)
    SendMessageA(symbol, kSymbolWindowShow, reinterpret_cast<WPARAM>(RootNodeOf(record->instance)),
                 reinterpret_cast<LPARAM>(record->views[kDiagramView]));
}

// The run-time library asks for the run view (type 2) or for the end of the run.
void CAppEventDispatcher::RunRequest(int type, HWND window) {
  App().runWindow = window;
  if (type == kRunRequestRunView) {
    OnCommand(0, IDC_VIEW_RUN, nullptr, 0, window, kSourceFrame);
    return;
  }
  OnCommand(0, IDC_TEST_STOP, nullptr, 0, window, kSourceFrame);
  OnCommand(0, IDC_VIEW_USER_INTERFACE, nullptr, 0, window, kSourceFrame);
}

// Makes the program known to the engine and fits the menus to what is installed.
void CAppEventDispatcher::HandleStartupRequest(HWND frame) {
  AppState& app = App();
  const bool internalUse = ReadNumberSetting("InternalUse", 0) != 0;
  const int colourIntensity = ReadNumberSetting("ColorIntensity", kDefaultColourIntensity);
  InitLoopWarning();
  SystemService* service = tolq::GetSystemService();
  if (service)
    service->SetColorIntensity(colourIntensity);
  if (app.frameMenu && !internalUse) {
    DeleteMenu(app.frameMenu, IDC_OPT_REGISTER_COMPONENT, MF_BYCOMMAND);
    DropTrailingSeparator(GetSubMenu(app.frameMenu, kOptionsMenuPosition));
  }
  if (service) {
    const std::string key = LoadProgramKey();
    service->SetApplicationKey(key.c_str());
    const char* keys[] = {key.c_str()};
    service->SetProgramKeyList(keys, kProgramKeyFlags);
  }
  if (!app.frameMenu)
    return;
  PruneBuilderMenus(app.frameMenu, PresentStubs(ModuleFolder(app.instance)));
  if (app.mdiClient)
    SendMessageA(app.mdiClient, WM_MDISETMENU, reinterpret_cast<WPARAM>(app.frameMenu),
                 reinterpret_cast<LPARAM>(GetSubMenu(app.frameMenu, kWindowMenuPosition)));
  DrawMenuBar(frame);
}
