/*
 * Reopens documents in three stages, each tried only when the one before opened nothing: surviving
 * auto-save copies, the file named on the command line, then the saved desktop. Every stage
 * returns the number of documents it opened, and that count steers the next step. Files that are
 * missing or empty names are passed over without a message. Once something is open, the frame and
 * the current view are brought into their active state.
 */
#include "ide/documents/Restore.h"

#include <windows.h>

#include "framework/Module.h"
#include "engine/include/TolqMessages.h"
#include "ide/core/AppState.h"
#include "ide/core/AttachDiagram.h"
#include "ide/core/IdeRes.h"
#include "ide/core/MessageBoxes.h"
#include "ide/documents/DocumentWindows.h"
#include "ide/documents/Documents.h"
#include "ide/core/CommandLine.h"
#include "ide/core/ServiceSettings.h"

namespace {

constexpr const char* kAutoSaveSection = "AutoSaveFiles";

bool FileExists(const std::string& path) {
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(path.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE)
    return false;
  FindClose(search);
  return true;
}

// The copy and the "<copy>!" file the engine may leave while writing it.
void DeleteCopyAndTwin(const std::string& copy) {
  DeleteFileA(copy.c_str());
  DeleteFileA((copy + "!").c_str());
}

void MarkModified(EngineInstance& instance) {
  instance.BeginModification();
  instance.EndModification();
}

void AnnounceSymbolWindow() {
  if (App().frame)
    SendMessageA(App().frame, HM_SYMBOLWINDOW, 0, 0);
}

// Offers every surviving auto-save copy; all entries are deleted afterwards.
int RecoverAutoSaveCopies() {
  int opened = 0;
  // The names are collected before anything is opened, and the loop at the end deletes exactly
  // these entries.
  const std::vector<std::string> names = SettingNames(kAutoSaveSection);
  for (const std::string& name : names) {
    const std::string copy = ReadSectionText(kAutoSaveSection, name.c_str());
    if (copy.empty() || !FileExists(copy))
      continue;
    const std::string diagram = AutoSaveDiagramPath(name);
    if (AskQuestionFormatted(IDS_AUTOSAVE_CAPTION, IDS_AUTOSAVE_QUESTION, diagram.c_str()) != IDYES) {
      DeleteCopyAndTwin(copy);
      continue;
    }
    // Attaching needs the three view windows, so they exist first and must be destroyed again when
    // it fails.
    const DocumentWindows windows = CreateDocumentWindows(nullptr);
    if (AttachDiagram(copy.c_str(), windows.views[0], windows.views[1], windows.views[2]) != kAttachOk) {
      DestroyDocumentWindows(windows);
      continue;
    }
    DocumentRecord* record = FindDocumentRecordSlow(windows.views[kDiagramView]);
    // The document was loaded from the copy but takes the diagram's own path, since the copy is
    // deleted below.
    SetDocumentFileName(record, diagram.c_str());
    // The copy's changes are not in the diagram's file yet: the document stays changed, so
    // that closing it asks to save them once the copy is gone.
    if (record && record->instance)
      MarkModified(*record->instance);
    DeleteCopyAndTwin(copy);
    TitleDocumentWindows(windows, diagram);
    ArmAutoSaveTimer(windows.views[kDiagramView]);
    ShowDocumentWindow(windows.views[kUserInterfaceView], SW_HIDE);
    ShowDocumentWindow(windows.views[kDiagramView], SW_SHOW);
    FitWindowToExtent(windows.views[kDiagramView]);
    AnnounceSymbolWindow();
    ++opened;
  }
  for (const std::string& name : names)
    DeleteSetting(kAutoSaveSection, name.c_str());
  return opened;
}

// Returns 1 for an opened file, else 0. A file that already has a window also counts as 0, so the
// caller goes on to the saved desktop.
int OpenNamedFile(const std::string& path) {
  if (path.empty() || !FileExists(path) || FindDocumentWindowByFileName(path.c_str()))
    return 0;
  if (OpenDocument(path.c_str(), OpenPlacement{}) != kAttachOk)
    return 0;
  AnnounceSymbolWindow();
  return 1;
}

int ShowCommandOf(int iconic) {
  switch (iconic) {
    case 1: return SW_SHOWMINIMIZED;
    case 2: return SW_SHOWMAXIMIZED;
    default: return SW_SHOWNORMAL;
  }
}

// A saved window: view 0 is a document to open, 1 its user interface window, any other value its
// print view. The position is in client coordinates of the MDI client once ReadDesktopEntry has
// converted it.
struct DesktopEntry {
  std::string name;
  int view = 0;
  int iconic = 0;
  RECT position{};
};

// Stored positions are relative to the MDI client's window rectangle; windows are placed in
// its client area.
RECT ToClientArea(RECT position) {
  HWND client = App().mdiClient;
  if (!client)
    return position;
  RECT area;
  GetWindowRect(client, &area);
  // The window's corner in client coordinates is minus the border width: with a 2-pixel border it
  // is (-2, -2), so a stored left of 10 becomes 8.
  POINT corner{area.left, area.top};
  ScreenToClient(client, &corner);
  OffsetRect(&position, corner.x, corner.y);
  return position;
}

DesktopEntry ReadDesktopEntry(int number) {
  const std::string section = std::string(kDesktopSection) + "\\Window" + std::to_string(number);
  DesktopEntry entry;
  entry.name = ReadSectionText(section.c_str(), "Name");
  entry.view = ReadSectionNumber(section.c_str(), "View", 0);
  entry.iconic = ReadSectionNumber(section.c_str(), "Iconic", 0);
  // Without a stored position the window gets the frame's client area, which needs no conversion.
  if (ReadSectionBytes(section.c_str(), "Position", &entry.position, sizeof entry.position))
    entry.position = ToClientArea(entry.position);
  else if (App().frame)
    GetClientRect(App().frame, &entry.position);
  return entry;
}

// Works in two passes, because the second finds its windows by title and these can exist only
// after the first has opened their documents. Both count down, so Window1 is handled last. A
// missing count reads as 0 and nothing is restored.
int RestoreDesktop() {
  const int count = ReadSectionNumber(kDesktopSection, "WindowNumber", 0);
  int opened = 0;
  for (int number = count; number >= 1; --number) {
    const DesktopEntry entry = ReadDesktopEntry(number);
    if (entry.view != 0 || entry.name.empty() || !FileExists(entry.name) ||
        FindDocumentWindowByFileName(entry.name.c_str()))
      continue;
    // The placement points into the local entry, which lives until the end of this iteration.
    if (OpenDocument(entry.name.c_str(), OpenPlacement{&entry.position, ShowCommandOf(entry.iconic)}) != kAttachOk)
      continue;
    AnnounceSymbolWindow();
    ++opened;
  }
  for (int number = count; number >= 1; --number) {
    const DesktopEntry entry = ReadDesktopEntry(number);
    if (entry.view == 0 || entry.name.empty())
      continue;
    // The title searched for is the stored name followed by the view's suffix. Windows placed in
    // this pass do not add to the count, as their documents were counted in the first.
    const UINT suffix = entry.view == 1 ? IDS_TITLE_USER_INTERFACE : IDS_TITLE_PRINT_VIEW;
    HWND window = FindChildByTitle(App().mdiClient, (entry.name + tolq::LoadText(suffix)).c_str());
    if (!window)
      continue;
    // MoveWindow takes a width and height, so a stored left of 10 and right of 210 become a width
    // of 200.
    MoveWindow(window, entry.position.left, entry.position.top, entry.position.right - entry.position.left,
               entry.position.bottom - entry.position.top, TRUE);
    ShowWindow(window, ShowCommandOf(entry.iconic));
    UpdateWindow(window);
  }
  return opened;
}

}  // namespace

// Cuts the value name at its first '?', a character Windows file names cannot contain: "C:\a.x?1"
// gives "C:\a.x". Without one, find returns npos and the whole name is kept.
std::string AutoSaveDiagramPath(const std::string& valueName) { return valueName.substr(0, valueName.find('?')); }

int RestoreDocuments(const char* fullCommandLine) {
  WaitCursor wait;
  int opened = RecoverAutoSaveCopies();
  if (opened == 0)
    opened = OpenNamedFile(CommandLineFileName(fullCommandLine));
  if (opened == 0)
    opened = RestoreDesktop();
  if (opened > 0 && FirstDocumentRecord() && App().frame) {
    // WM_NCACTIVATE with TRUE makes the frame draw its title bar as active.
    SendMessageA(App().frame, WM_NCACTIVATE, TRUE, 0);
    if (const DocumentRecord* current = GetCurrentDocument())
      if (HWND view = current->views[current->activeView])
        SendMessageA(view, WM_COMMAND, IDC_CANCEL_ACTION, 0);
  }
  return opened;
}
