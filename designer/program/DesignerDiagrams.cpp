/*
 * Creates the designer's diagram windows, handles their messages, and opens, saves, auto-saves and
 * closes the diagrams shown in them. Designer().runMode decides the window kind: at 0 a diagram is
 * a child of the MDI client, otherwise it has top-level windows. Opening creates the windows first
 * and then attaches a diagram to them; saving goes through SaveDiagramChecked and then removes the
 * auto-save copy. That copy is found by a setting named after the diagram's file name and window
 * handle, so it has to be removed before either of them changes.
 */
#include "designer/program/DesignerDiagrams.h"

#include <cstdio>
#include <vector>

#include "base/MessageBox.h"
#include "framework/Module.h"
#include "engine/include/TolqMessages.h"
#include "designer/DesignerRes.h"
#include "designer/program/ClassSymbol.h"
#include "designer/program/DesignerDispatcher.h"
#include "designer/program/DesignerFrame.h"
#include "ide/core/AttachDiagram.h"
#include "ide/core/FileBoxes.h"
#include "ide/core/FrameBars.h"
#include "ide/core/MessageBoxes.h"
#include "ide/core/SaveTime.h"
#include "ide/core/ServiceSettings.h"
#include "ide/core/SymbolWindow.h"
#include "ide/core/UntitledNames.h"
#include "ide/core/ViewWindowMessages.h"
#include "ide/core/WindowRegistryHost.h"

namespace tolq::designer {
namespace {

constexpr const char* kDiagramTitle = "Test";
constexpr const char* kRunViewTitle = "SORVA Runtime ";
constexpr int kDiagramClientWidth = 520;
constexpr int kDiagramClientHeight = 400;
constexpr DWORD kDiagramStyle = 0x06200008;  // clip siblings and children, vertical scroll bar
// Serves only to work out the outer size from the client size; the window itself is created with
// kDiagramStyle.
constexpr DWORD kAdjustStyle = WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_OVERLAPPEDWINDOW | WS_HSCROLL |
                               WS_VSCROLL;
constexpr std::size_t kAutoSavePathBytes = MAX_PATH;
constexpr const char* kDiagramExtension = ".wvr";
// A component opened on its own shows the level just below it.
constexpr int kComponentLevels = 1;
// The sectors a save needs beyond the diagram's data.
constexpr unsigned long long kSpareSectors = 2;

// The default procedure has to fit the window kind: DefMDIChildProcA expects an MDI client as
// parent, which the run mode's top-level windows do not have. A window that is already gone is
// answered with 0.
LRESULT DiagramDefault(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!IsWindow(window))
    return 0;
  if (Designer().runMode != 0)
    return DefWindowProcA(window, message, wParam, lParam);
  return DefMDIChildProcA(window, message, wParam, lParam);
}

// The root folder of the path's drive ("C:\"), or null for a relative path.
std::string DriveRoot(const char* path) {
  // A relative path is completed with the current directory first, so "a.wvr" gives "D:\" while
  // the current directory is on D:.
  char full[MAX_PATH] = {};
  if (!GetFullPathNameA(path, sizeof full, full, nullptr))
    return {};
  const std::string text = full;
  if (text.size() >= 3 && text[1] == ':' && text[2] == '\\')
    return text.substr(0, 3);
  // A share: "\\server\share\".
  if (text.rfind("\\\\", 0) == 0) {
    // In "\\srv\pub\a.wvr" the backslash after the server is at 5 and the one after the share at
    // 9, so the first 10 characters, "\\srv\pub\", are returned. The closing backslash is added if
    // missing, because GetDiskFreeSpaceA requires it for a share.
    const std::size_t share = text.find('\\', 2);
    const std::size_t end = share == std::string::npos ? std::string::npos : text.find('\\', share + 1);
    return end == std::string::npos ? text + "\\" : text.substr(0, end + 1);
  }
  return {};
}

// A diagram window made for a diagram that could not be opened.
void DestroyDiagramWindow(HWND window) {
  if (!window || !IsWindow(window))
    return;
  // An MDI child must be destroyed by its client, which keeps its own list of children and the
  // active one; DestroyWindow is for the top-level windows.
  if (Designer().runMode == 0 && Designer().mdiClient && GetParent(window) == Designer().mdiClient)
    SendMessageA(Designer().mdiClient, WM_MDIDESTROY, reinterpret_cast<WPARAM>(window), 0);
  else
    DestroyWindow(window);
}

}  // namespace

bool RegisterDesignerDiagramClasses(HINSTANCE instance) {
  for (const char* name : {kDiagramWindowClass, kRunViewWindowClass}) {
    WNDCLASSA windowClass{};
    windowClass.style = CS_DBLCLKS;
    windowClass.lpfnWndProc = DesignerMdiChildWndProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(IDI_DESIGNER));
    windowClass.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));  // IDC_ARROW
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    windowClass.lpszClassName = name;
    // A class that is already registered counts as success, so a repeated call does no harm.
    if (!RegisterClassA(&windowClass) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
      return false;
  }
  return true;
}

LRESULT CALLBACK DesignerMdiChildWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  CDesignerDispatcher& dispatcher = GetDesignerDispatcher();
  if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) {
    // A child control colours itself when it answers the message + 1024.
    HWND control = reinterpret_cast<HWND>(lParam);
    // The window does not ask itself, and an answer of 0 means that the control has no brush of
    // its own, so the default colours apply.
    if (control && control != window)
      if (LRESULT brush = SendMessageA(control, message + kReflectedMessageOffset, wParam, lParam))
        return brush;
    return DiagramDefault(window, message, wParam, lParam);
  }
  if (message == WM_CREATE)
    AddTooltipTool(window);  // the frame's tooltip control shows the diagram's tips
  // The keyboard's menu key or Shift+F10 opens the class symbol's list menu.
  const bool menuKey = ((message == WM_KEYDOWN || message == WM_KEYUP) && wParam == VK_APPS) ||
                       ((message == WM_SYSKEYDOWN || message == WM_SYSKEYUP) && wParam == VK_F10 &&
                        (GetKeyState(VK_SHIFT) & 0x8000));
  // Both press and release end here for the symbol's diagram. The default procedure would turn
  // these keys into WM_CONTEXTMENU and so ask for a menu a second time.
  if (menuKey && SymbolDocument() && SymbolDocument()->views[kDiagramView] == window) {
    // The menu opens on the press only; the release is swallowed.
    if (message == WM_KEYDOWN || message == WM_SYSKEYDOWN)
      OpenViewMenuByKeyboard(window);
    return 0;
  }
  // An lParam of -1 marks a context menu asked for by keyboard, without a mouse position. If no
  // menu was opened, the message goes on to the dispatcher.
  if (message == WM_CONTEXTMENU && lParam == -1 && OpenViewMenuByKeyboard(window))
    return 0;
  if (message == WM_MOUSEWHEEL)
    return ForwardMouseWheel(dispatcher, window, wParam, lParam, kSourceDiagram);
  // The close is posted to the frame and not carried out here, so this window still exists when
  // the handler returns.
  if (message == WM_CLOSE && Designer().runMode != 0) {
    // In the run mode closing a diagram ends the program.
    if (Designer().frame)
      PostMessageA(Designer().frame, WM_CLOSE, 0, 0);
    return 0;
  }
  return DispatchViewWindowMessage(dispatcher, window, message, wParam, lParam, DiagramDefault);
}

HWND ActiveDiagramWindow() {
  const DesignerApp& app = Designer();
  // The run mode has no MDI client to ask for the active child, so the current document's diagram
  // view stands for it.
  if (app.runMode != 0) {
    DocumentRecord* current = GetCurrentDocument();
    return current ? current->views[kDiagramView] : nullptr;
  }
  if (!app.mdiClient)
    return nullptr;
  return reinterpret_cast<HWND>(SendMessageA(app.mdiClient, WM_MDIGETACTIVE, 0, 0));
}

bool DesignerCreateDocumentWindows(const RECT* position, DiagramWindows* windows) {
  DesignerApp& app = Designer();
  *windows = DiagramWindows{};
  if (app.runMode != 0) {
    windows->views[kDiagramView] =
        CreateWindowExA(0, kDiagramWindowClass, kDiagramTitle, WS_OVERLAPPEDWINDOW | WS_VISIBLE, CW_USEDEFAULT,
                        CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, app.mdiClient, nullptr, app.instance, nullptr);
    windows->views[kUserInterfaceView] =
        CreateWindowExA(0, kRunViewWindowClass, kRunViewTitle, WS_OVERLAPPEDWINDOW | WS_VISIBLE, CW_USEDEFAULT,
                        CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, app.mdiClient, nullptr, app.instance, nullptr);
    // On false one of the two windows may exist. Its handle stays in *windows, so that the caller
    // can destroy it.
    return windows->views[kDiagramView] && windows->views[kUserInterfaceView];
  }
  if (!app.mdiClient)
    return false;
  RECT place{0, 0, kDiagramClientWidth, kDiagramClientHeight};
  int x = CW_USEDEFAULT, y = CW_USEDEFAULT;
  // A given position is the outer rectangle and is used as it is: 10, 20, 310, 220 gives a window
  // of 300 by 200 at 10, 20. Only the default size is a client size and has to be enlarged by the
  // borders.
  if (position) {
    x = position->left;
    y = position->top;
    place = RECT{0, 0, position->right - position->left, position->bottom - position->top};
  } else {
    AdjustWindowRect(&place, kAdjustStyle, FALSE);
  }
  MDICREATESTRUCTA create{};
  create.szClass = kDiagramWindowClass;
  create.szTitle = kDiagramTitle;
  create.hOwner = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(app.mdiClient, GWLP_HINSTANCE));
  create.x = x;
  create.y = y;
  // AdjustWindowRect moves left and top below zero, so the width is the difference and not
  // place.right alone.
  create.cx = place.right - place.left;
  create.cy = place.bottom - place.top;
  create.style = kDiagramStyle;
  // Outside the run mode only the diagram view is created; the other entries stay as they were
  // cleared above.
  windows->views[kDiagramView] =
      reinterpret_cast<HWND>(SendMessageA(app.mdiClient, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&create)));
  return windows->views[kDiagramView] != nullptr;
}

int DesignerAttachDiagram(const char* path, const DiagramWindows& windows) {
  return AttachDiagram(path, windows.views[kDiagramView], windows.views[kUserInterfaceView],
                       windows.views[kPrintView]);
}

int DesignerAttachSubDiagram(const DiagramWindows& windows, DocumentRecord* parent, const int* elementId,
                             const char* name, int levels, bool keepParent) {
  return AttachSubDiagram(windows.views[kDiagramView], windows.views[kUserInterfaceView], windows.views[kPrintView],
                          parent, elementId, name, levels, keepParent);
}

int DesignerOpenComponent(DocumentRecord* parent, const int* elementId) {
  if (!parent || !parent->instance || !elementId)
    return kAttachFailed;
  HCURSOR previous = SetCursor(LoadCursorA(nullptr, MAKEINTRESOURCEA(32514)));  // IDC_WAIT
  // The name is taken before it is known whether the component opens, so the failure branch has to
  // step the numbering back.
  const std::string name = MakeUntitledName() + kDiagramExtension;
  DiagramWindows windows;
  // Stays the result when the windows cannot be created, as the attach is then not tried.
  int result = kAttachNoMemory;
  if (DesignerCreateDocumentWindows(nullptr, &windows))
    result = DesignerAttachSubDiagram(windows, parent, elementId, name.c_str(), kComponentLevels, true);
  // Windows and cursor are put back before the message box, so the user does not see an empty
  // diagram or a wait cursor behind it. The result code is appended to the text.
  if (result != kAttachOk) {
    StepBackUntitledName();
    for (HWND view : windows.views)
      DestroyDiagramWindow(view);
    SetCursor(previous);
    ShowMessageBox(ActiveBoxOwner(), (LoadText(IDS_DSG_COMPONENT_NOT_OPENED) + std::to_string(result)).c_str(),
                   LoadText(IDS_CAPTION_ERROR).c_str(), MB_OK | MB_ICONSTOP);
    return result;
  }
  SetWindowTextA(windows.views[kDiagramView], name.c_str());
  // The user interface view exists only if the run mode created it.
  if (HWND userInterface = windows.views[kUserInterfaceView])
    SetWindowTextA(userInterface, (name + LoadText(IDS_DSG_TITLE_USER_INTERFACE)).c_str());
  ShowSizedWindow(windows.views[kDiagramView], SW_SHOW);
  if (Designer().mdiClient && Designer().runMode == 0)
    SendMessageA(Designer().mdiClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(windows.views[kDiagramView]), 0);
  SetCursor(previous);
  return kAttachOk;
}

void PaintViewExtras(const DocumentRecord* record, int view, const RECT& clip) {
  if (!record || view != kDiagramView || IsRectEmpty(&clip))
    return;
  // The clip in the view's client pixels: logical units less the scroll position, zoomed.
  const double zoom = record->zoom[view] > 0 ? record->zoom[view] : 1.0;
  // With a scroll position of 100 and a zoom of 2, a clip edge at 150 lies at (150 - 100) * 2 =
  // 100 client pixels. A zoom that is zero or negative counts as 1.
  const int left = record->horizontal[view].position;
  const int top = record->vertical[view].position;
  RedrawSymbolWindowOverlap(record->views[view],
                            RECT{static_cast<LONG>((clip.left - left) * zoom), static_cast<LONG>((clip.top - top) * zoom),
                                 static_cast<LONG>((clip.right - left) * zoom),
                                 static_cast<LONG>((clip.bottom - top) * zoom)});
}

std::string AutoSaveValueName(const char* fileName, HWND view0) {
  // For example "a.wvr?1234". A Windows file name cannot contain "?", so the two parts stay apart,
  // and the handle separates two open diagrams with the same name. Handles have 32 significant
  // bits, so the cast to int loses nothing.
  char name[MAX_PATH + 32];
  std::snprintf(name, sizeof name, "%s?%d", fileName ? fileName : "",
                static_cast<int>(reinterpret_cast<intptr_t>(view0)));
  return name;
}

// Needs the name and handle the copy was recorded under; with others no setting is found and
// nothing is deleted.
void CleanUpAutoSave(const char* fileName, HWND view0) {
  const std::string value = AutoSaveValueName(fileName, view0);
  std::string path;
  if (!Designer().settings.ReadText(kAutoSaveSection, value.c_str(), kAutoSavePathBytes, &path) || path.empty())
    return;
  DeleteFileA(path.c_str());
  // The twin's path differs in its last character only: "x.tmp" has the twin "x.tm!". The empty
  // path was ruled out above, which back() relies on.
  std::string twin = path;
  twin.back() = '!';
  DeleteFileA(twin.c_str());
  DeleteSetting(kAutoSaveSection, value.c_str());
}

bool SaveDiagramChecked(DocumentRecord* record, const char* fileName) {
  if (!record || !record->instance || !fileName)
    return false;
  HCURSOR previous = SetCursor(LoadCursorA(nullptr, MAKEINTRESOURCEA(32514)));  // IDC_WAIT
  const unsigned long long size = static_cast<unsigned long long>(record->instance->GetDataSize());
  const std::string root = DriveRoot(fileName);
  DWORD sectorsPerCluster = 0, bytesPerSector = 0, freeClusters = 0, clusters = 0;
  // A null root makes Windows report on the current directory's disk. The zero test protects the
  // division below; every early return has to restore the cursor.
  if (!GetDiskFreeSpaceA(root.empty() ? nullptr : root.c_str(), &sectorsPerCluster, &bytesPerSector, &freeClusters,
                         &clusters) ||
      bytesPerSector == 0) {
    SetCursor(previous);
    return false;
  }
  const unsigned long long freeSectors = static_cast<unsigned long long>(sectorsPerCluster) * freeClusters;
  // With 5000 bytes and 512-byte sectors this is 5000 / 512 = 9, plus 2 spare, so 11 free sectors
  // are refused and 12 are enough. The product above is widened first so that it cannot overflow
  // 32 bits.
  if (freeSectors <= size / bytesPerSector + kSpareSectors) {
    SetCursor(previous);
    ShowErrorById(IDS_DSG_NO_DISK_SPACE);
    return false;
  }
  // Stamped after the space check, so a save refused for lack of space leaves the record's time
  // alone.
  StampSaveTime(record);
  const bool saved = record->instance->Save(fileName) == 0;
  SetCursor(previous);
  // A failed write gives only a beep here; the caller learns of it from the false result.
  if (!saved)
    MessageBeep(0xFFFFFFFF);
  return saved;
}

// Returns 0 when saved, 1 without a record or instance, and 11 both for a failed save and for an
// unmodified diagram. A caller that must tell the last two apart has to ask IsModified itself.
int DesignerSaveIfModified(HWND window) {
  DocumentRecord* record = FindDocumentRecord(window);
  if (!record || !record->instance)
    return 1;
  if (record->instance->IsModified() == 1 && SaveDiagramChecked(record, record->fileName)) {
    CleanUpAutoSave(record->fileName, record->views[kDiagramView]);
    return 0;
  }
  return 11;
}

int DesignerSaveTo(HWND window, const char* fileName) {
  DocumentRecord* record = FindDocumentRecord(window);
  if (!record || !record->instance)
    return 1;
  record->instance->Refresh();
  if (!SaveDiagramChecked(record, fileName))
    return 11;
  // Must come before the new file name is set, since the auto-save setting is still stored under
  // the old one.
  CleanUpAutoSave(record->fileName, record->views[kDiagramView]);
  SetDocumentFileName(record, fileName);
  return 0;
}

int DesignerAutoSave(HWND window) {
  DocumentRecord* record = FindDocumentRecord(window);
  if (!record || !record->instance)
    return 1;
  const std::string value = AutoSaveValueName(record->fileName, record->views[kDiagramView]);
  std::string path;
  // The first auto-save picks a path and records it; later ones find it here and write to the same
  // file.
  if (!Designer().settings.ReadText(kAutoSaveSection, value.c_str(), kAutoSavePathBytes, &path) || path.empty()) {
    char folder[MAX_PATH] = {}, name[MAX_PATH] = {};
    // With 0 as its number GetTempFileNameA also creates an empty file. Only the name is wanted,
    // so that file is deleted.
    if (!GetTempPathA(sizeof folder, folder) || !GetTempFileNameA(folder, "tlq", 0, name))
      return 11;
    DeleteFileA(name);
    path = name;
    // Recorded before the copy is written, so CleanUpAutoSave can find the path even if SaveCopy
    // fails halfway.
    Designer().settings.WriteText(kAutoSaveSection, value.c_str(), path);
  }
  return record->instance->SaveCopy(path.c_str()) != 0 ? 11 : 0;
}

LRESULT DesignerSaveDiagram(HWND window) {
  DocumentRecord* record = FindDocumentRecord(window);
  if (!record)
    return 0;
  // A stored name that begins with "noname" in upper or lower case, such as "Noname3.wvr", has no
  // chosen file yet and goes to the file box.
  if (_strnicmp(record->fileName, "noname", 6) == 0)
    return DesignerSaveDiagramAs(window);
  const int result = DesignerSaveIfModified(window);
  // An unmodified diagram counts as success: 11 becomes 1 when nothing is left to save, and 0 when
  // the changes are still there.
  return result == 0 || (result == 11 && record->instance && record->instance->IsModified() != 1) ? 1 : 0;
}

LRESULT DesignerSaveDiagramAs(HWND window) {
  DocumentRecord* record = FindDocumentRecord(window);
  if (!record)
    return 0;
  const ChosenFile chosen = ShowFileBox({FileBox::Save, "", FileFilter({{IDS_DSG_FILTER_DIAGRAMS, "*.wvr"}}), 0,
                                         "wvr", record->fileName});
  // An empty path means that no file was chosen; the diagram and its name stay as they are.
  if (chosen.path.empty())
    return 0;
  return DesignerSaveTo(window, chosen.path.c_str()) == 0 ? 1 : 0;
}

int DesignerCloseIfUnused(DocumentRecord* record) {
  if (!record || !IsDocumentLinked(record))
    return 1;
  // The current document must not keep pointing at a record that is about to be freed.
  if (GetCurrentDocument() == record)
    SetCurrentDocument(nullptr);
  if (record->instance) {
    // Sent while the record is still linked and its instance alive, so the root can still work
    // with its diagram as it closes.
    BSTMESSAGE close{STDMSG_CLOSE, nullptr, 4, nullptr};
    record->instance->SendToRoot(&close);
  }
  UnlinkDocumentRecord(record);
  return DesignerCloseDocument(record);
}

int DesignerCloseDocument(DocumentRecord* record) {
  if (!record)
    return 0;
  // Has to run before the loop below, which clears the handle that the setting's name is made
  // from.
  if (record->views[kUserInterfaceView])
    CleanUpAutoSave(record->fileName, record->views[kDiagramView]);
  WindowRegistry* registry = GetWindowRegistry();
  // By reference, so that the handles are cleared in the record itself and the steps after the
  // loop find no view there.
  for (HWND& view : record->views) {
    if (view && registry)
      registry->RemoveWindow(view);
    view = nullptr;
  }
  // The diagram whose structure tree lists this one hears that it closed.
  if (record->root && record->root->instance)
    record->root->instance->SubInstanceClosed();
  // A window of the frame titled like the diagram goes with it (never one without a title).
  if (record->fileName[0] != '\0' && Designer().frame) {
    // FindWindowA searches the top-level windows of every program; the parent test keeps a foreign
    // window with the same title from being closed.
    if (HWND named = FindWindowA(nullptr, record->fileName); named && GetParent(named) == Designer().frame)
      SendMessageA(named, WM_CLOSE, 0, 0);
  }
  // Last, because the steps above still read the record's name, root and views. The caller must
  // not use the pointer afterwards.
  FreeDocumentRecord(record);
  return 0;
}

bool CloseAllDiagramWindows() {
  // The handles are collected first because closing a window can free its record, and with it the
  // link to the next one.
  std::vector<HWND> windows;
  for (DocumentRecord* record = FirstDocumentRecord(); record; record = record->next)
    if (HWND view0 = record->views[kDiagramView])
      windows.push_back(view0);
  // Tested again for each window, as closing one diagram may have taken another with it.
  // SendMessageA returns only after the close was handled, so the loop after this one sees the
  // outcome.
  for (HWND window : windows)
    if (IsWindow(window))
      SendMessageA(window, WM_CLOSE, 0, 0);
  // A window that still exists did not close, and one such window makes the result false.
  for (HWND window : windows)
    if (IsWindow(window))
      return false;
  return true;
}

}  // namespace tolq::designer
