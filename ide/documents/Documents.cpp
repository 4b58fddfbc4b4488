/*
 * Opens, creates, saves, auto-saves and closes diagram documents, tying view windows, document
 * record and engine instance together. Opening creates the windows first, attaches the diagram to
 * them and presents them only on success; otherwise the windows are destroyed again. All ordinary
 * saves pass through SaveDiagram, while auto-save writes a separate copy that is found through a
 * settings entry named after file and window. A document still held by a test run is closed later,
 * by a posted message and the set of pending closes.
 */
#include "ide/documents/Documents.h"

#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "framework/EngineServices.h"
#include "framework/Module.h"
#include "engine/include/TolqMessages.h"
#include "ide/core/AppState.h"
#include "ide/core/AttachDiagram.h"
#include "ide/core/IdeRes.h"
#include "ide/core/Progress.h"
#include "ide/core/WindowRegistryHost.h"
#include "ide/dialogs/FileDialogs.h"
#include "ide/core/MessageBoxes.h"
#include "ide/documents/InPlaceDiagrams.h"
#include "ide/documents/RecentFiles.h"
#include "ide/documents/VendorInfo.h"
#include "ide/run/StructureTree.h"
#include "ide/core/ServiceSettings.h"

namespace {

constexpr const char* kUntitledPrefix = "noname";
constexpr const char* kDiagramExtension = ".wvr";
constexpr const char* kAutoSaveSection = "AutoSaveFiles";
constexpr int kDefaultAutoSaveMinutes = 10;
constexpr UINT kMillisecondsPerMinute = 60000;

constexpr const char* kAutoSavePrefix = "tqa";
// Measuring the data takes the progress bar to 30, writing the file takes it from there to 100.
constexpr int kSaveProgressSplit = 30;
constexpr int kFullProgress = 100;

// Records that were unlinked while a test run held them and wait for their close.
std::set<DocumentRecord*>& PendingCloses() {
  static std::set<DocumentRecord*> pending;
  return pending;
}

// The window handle keeps two documents of the same name apart, as in "noname.wvr?1234". The name
// depends on the record's current file name and view 0, so an entry can be found only while both
// are unchanged.
std::string AutoSaveValueName(const char* fileName, HWND view0) {
  char name[kFileNameSize + 16];
  snprintf(name, sizeof name, "%s?%d", fileName, static_cast<int>(reinterpret_cast<intptr_t>(view0)));
  return name;
}

// Deletes the document's auto-save copy, its "!" twin and its settings entry.
void RemoveAutoSaveCopy(const DocumentRecord* record) {
  const std::string valueName = AutoSaveValueName(record->fileName, record->views[kDiagramView]);
  std::string copy = ReadSectionText(kAutoSaveSection, valueName.c_str());
  if (!copy.empty()) {
    DeleteFileA(copy.c_str());
    DeleteFileA((copy + "!").c_str());
  }
  DeleteSetting(kAutoSaveSection, valueName.c_str());
}

// The symbol window follows the option "IconView" for the document just shown.
void AnnounceToSymbolWindow() {
  if (App().frame)
    SendMessageA(App().frame, HM_SYMBOLWINDOW, 0, 0);
}

// Shows a freshly attached document: view 0 titled and shown, the other views hidden.
void PresentDocument(const DocumentWindows& windows, const std::string& name, int showCommand) {
  TitleDocumentWindows(windows, name);
  ArmAutoSaveTimer(windows.views[kDiagramView]);
  ShowDocumentWindow(windows.views[kUserInterfaceView], SW_HIDE);
  ShowDocumentWindow(windows.views[kDiagramView], showCommand);
  // A maximised window keeps its size; fitting it would move it out of the maximised place.
  if (!IsZoomed(windows.views[kDiagramView]))
    FitWindowToExtent(windows.views[kDiagramView]);
}

// The name a diagram's root component has (the structure tree's root and the symbol's tooltip
// show it); null when there is no root.
NameRecord* RootNames(DocumentRecord* record) {
  ComponentNode* root = record && record->instance ? RootNodeOf(record->instance) : nullptr;
  return root && root->descriptor ? root->descriptor->names : nullptr;
}

// "Gruss" for "C:\Wevras\Gruss.wvr".
std::string FileTitle(const std::string& path) {
  // Without a separator npos + 1 wraps to 0, the start of the path. A dot before the start belongs
  // to a folder: for "C:\a.b\Gruss" the start is 7 and the dot 4, so the result is "Gruss".
  const size_t start = path.find_last_of("\\/:") + 1;
  const size_t dot = path.rfind('.');
  return path.substr(start, dot == std::string::npos || dot < start ? std::string::npos : dot - start);
}

// A diagram whose root is untitled, or named after the file it was saved under, takes the
// name of the file it is saved under now; a name the user gave it stays. The previous name,
// to be given back when the save fails.
std::string NameRootAfterFile(DocumentRecord* record, const char* path) {
  NameRecord* names = RootNames(record);
  SystemService* service = tolq::GetSystemService();
  if (!names || !service)
    return {};
  std::string previous = names->name ? names->name : "";
  const std::string title = FileTitle(path);
  const bool followsFile =
      previous.empty() || IsUntitledName(previous.c_str()) || previous == FileTitle(record->fileName);
  if (followsFile && !title.empty())
    service->SetSymbolName(names, title.c_str());
  return previous;
}

// A file that does not exist yet has no attributes and counts as writable, so a first save gets
// through.
bool IsReadOnlyFile(const char* path) {
  const DWORD attributes = GetFileAttributesA(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}
}  // namespace

void TitleDocumentWindows(const DocumentWindows& windows, const std::string& name) {
  const UINT suffixes[kViewCount] = {0, IDS_TITLE_USER_INTERFACE, IDS_TITLE_PRINT_VIEW};
  for (int view = 0; view < kViewCount; ++view)
    if (HWND window = windows.views[view])
      SetWindowTextA(window, (name + (suffixes[view] ? tolq::LoadText(suffixes[view]) : "")).c_str());
}

// The timer's id is the window handle, so arming again replaces the running timer instead of
// adding one. Without a callback the ticks reach the window as WM_TIMER; 10 minutes give 600000
// ms, and 0 or less gives no timer.
void ArmAutoSaveTimer(HWND view0) {
  if (!view0 || ReadNumberSetting("AutoSave", 1) == 0)
    return;
  const int minutes = ReadNumberSetting("AutoSaveTime", kDefaultAutoSaveMinutes);
  if (minutes > 0)
    SetTimer(view0, reinterpret_cast<UINT_PTR>(view0), static_cast<UINT>(minutes) * kMillisecondsPerMinute, nullptr);
}

void ShowOpenError(int attachResult) {
  switch (attachResult) {
    case kAttachOk: return;
    case kAttachDamagedFile: ShowErrorById(IDS_FILE_DAMAGED); return;
    case kAttachInsertOnly: ShowErrorById(IDS_INSERT_ONLY); return;
    case kAttachNoMemory: ShowErrorById(IDS_OUT_OF_MEMORY); return;
    default: ShowErrorById(IDS_LOAD_FAILED); return;
  }
}

int OpenDocument(const char* path, const OpenPlacement& placement) {
  CancelActiveEditing();
  // A file that is already open is only brought forward, so it never gets a second record here.
  if (HWND open = FindDocumentWindowByFileName(path)) {
    ShowDocumentWindow(open, SW_SHOW);
    return kAttachOk;
  }
  WaitCursor wait;
  const DocumentWindows windows = CreateDocumentWindows(placement.rectangle);
  if (!windows.views[kDiagramView] || !windows.views[kUserInterfaceView]) {
    DestroyDocumentWindows(windows);
    ShowErrorById(IDS_OUT_OF_MEMORY);
    return kAttachNoMemory;
  }
  const int result = AttachDiagram(path, windows.views[0], windows.views[1], windows.views[2]);
  if (result != kAttachOk) {
    DestroyDocumentWindows(windows);
    ShowOpenError(result);
    // Only a file that may be inserted but not opened leaves the recent list; after other failures
    // its entry stays.
    if (result == kAttachInsertOnly && App().frameMenu)
      RemoveRecentFile(App().frameMenu, path);
    return result;
  }
  if (App().frameMenu)
    AddRecentFile(App().frameMenu, path);
  PresentDocument(windows, path, placement.showCommand);
  AnnounceToSymbolWindow();
  return kAttachOk;
}

// Only a dot behind the last separator counts as the extension; a template without one gets
// ".wvr".
std::string UntitledNameFor(const std::string& templatePath) {
  const size_t name = templatePath.find_last_of("\\/:");
  const size_t dot = templatePath.rfind('.');
  const bool hasExtension = dot != std::string::npos && (name == std::string::npos || dot > name);
  return MakeUntitledName() + (hasExtension ? templatePath.substr(dot) : std::string(kDiagramExtension));
}

// Tries the template first and falls back to an empty diagram when attaching fails for a reason
// other than memory. Returns kAttachOk, -1 when the template choice was cancelled, or the code of
// the last attempt.
int NewDocument(bool chooseTemplate) {
  CancelActiveEditing();
  WaitCursor wait;
  HWND previous = GetActiveWindow();
  std::string folder;
  if (SystemService* service = tolq::GetSystemService()) {
    char directory[MAX_PATH] = {};
    service->GetProgramDirectory(directory, MAX_PATH);
    folder = std::string(directory) + LoadProgramKey() + "\\";
    WriteTextSetting("TemplateDir", folder);
  }
  std::string templatePath = folder + kUntitledPrefix + kDiagramExtension;
  if (chooseTemplate) {
    templatePath = ChooseTemplateFile(templatePath);
    // Cancelling leaves nothing to undo: no window exists and no untitled name has been taken yet.
    if (templatePath.empty())
      return -1;
  }
  const DocumentWindows windows = CreateDocumentWindows(nullptr);
  std::string name = UntitledNameFor(templatePath);
  int result = kAttachNoMemory;
  bool templateAttached = false;
  if (windows.views[kDiagramView] && windows.views[kUserInterfaceView]) {
    result = AttachDiagramWithRetry(templatePath.c_str(), windows.views[0], windows.views[1], windows.views[2],
                                    name.c_str(), AttachingProgram::kEnvironment);
    templateAttached = result == kAttachOk;
    if (templateAttached)
      StoreVendorInfo(FindDocumentRecordSlow(windows.views[kDiagramView]));
    if (result != kAttachOk) {
      // The name made by UntitledNameFor is not used after this, so the naming steps back; the
      // fallback below takes the plain "noname.wvr".
      StepBackUntitledName();
      if (result != kAttachNoMemory) {
        name = std::string(kUntitledPrefix) + kDiagramExtension;
        result = NewDiagram(name.c_str(), windows.views[0], windows.views[1], windows.views[2]);
      }
    }
  }
  if (result != kAttachOk) {
    DestroyDocumentWindows(windows);
    ShowErrorById(IDS_OUT_OF_MEMORY);
    if (previous && IsWindow(previous))
      SetActiveWindow(previous);
    return result;
  }
  PresentDocument(windows, name, SW_SHOW);
  if (templateAttached)
    AnnounceToSymbolWindow();
  return kAttachOk;
}

// Returns 1 when the window has no document and 0 otherwise, also when the document stays open or
// its close is only scheduled.
int CloseDocumentIfHidden(HWND window) {
  DocumentRecord* record = FindDocumentRecord(window);
  if (!record)
    return 1;
  if (!DetachHiddenDocument(record))
    return 0;
  if (!record->halted)
    return CloseDocument(record);
  // The run still holds the record, so it is not freed here. The message carries only the pointer;
  // ClosePendingDocument checks it against the set before using it.
  record->closePending = 1;
  PendingCloses().insert(record);
  PostThreadMessageA(GetCurrentThreadId(), HM_CLOSEDOCUMENT, reinterpret_cast<WPARAM>(record), 0);
  return 0;
}

// Frees the record, so no pointer to it may be used afterwards. The steps before that need its
// file name, views and root, which fixes their order.
int CloseDocument(DocumentRecord* record) {
  if (!record)
    return 0;
  // Taken out first, so that a close message still in the queue finds nothing to do and does not
  // free the record twice.
  PendingCloses().erase(record);
  UnlinkDocumentRecord(record);
  ShowProgress(IDS_PROGRESS_CLOSE);
  if (SystemService* service = tolq::GetSystemService())
    service->SetProgressCallback(ProgressCallback, 0, kFullProgress);
  // Has to come before the loop below, which clears the view handle that is part of the auto-save
  // entry's name.
  if (record->views[kUserInterfaceView])
    RemoveAutoSaveCopy(record);
  WindowRegistry* registry = GetWindowRegistry();
  for (HWND& view : record->views) {
    if (view && registry)
      registry->RemoveWindow(view);
    view = nullptr;
  }
  if (record->root && record->root->instance)
    record->root->instance->SubInstanceClosed();
  // Another program's window could bear the same title, so only one belonging to the frame is told
  // to close.
  if (HWND named = FindWindowA(nullptr, record->fileName); named && App().frame && GetParent(named) == App().frame)
    SendMessageA(named, WM_CLOSE, 0, 0);
  FreeDocumentRecord(record);
  EndProgress(IDS_PROGRESS_CLOSE);
  return 0;
}

void CancelActiveEditing() {
  // Sent, not posted: the edit has been cancelled when the call returns.
  if (HWND active = GetActiveDocumentWindow())
    SendMessageA(active, WM_COMMAND, IDC_CANCEL_ACTION, 0);
}

// A main document may have no root or name itself as root; neither counts as open in place.
bool IsOpenInPlace(const DocumentRecord& record) { return record.root && record.root != &record; }

// Closes the sub-diagrams open in the root's place, runs `work` on the root and then leads back to
// the position shown before. Nothing is run when `sub` has no root or the chain refuses to close.
void ThroughRootDocument(DocumentRecord* sub, const std::function<void(DocumentRecord* root)>& work) {
  DocumentRecord* root = sub ? sub->root : nullptr;
  if (!root)
    return;
  HWND tree = root->treeWindow;
  // Copied before the chain closes, because `sub` may not outlive that. With a structure tree the
  // selected item gives the path instead.
  std::vector<int> path(sub->subPath, sub->subPath + sub->subPathLength);
  if (tree)
    path = GetTreeItemPath(tree, reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CARET, 0)));
  if (!CloseChainOfRoot(root, sub))
    return;
  work(root);
  // `work` may have closed the root, so the pointer is checked before it is used again. An empty
  // path is the root itself, which needs no way back.
  if (!IsDocumentLinked(root) || path.empty())
    return;
  if (!tree) {
    OpenSubDiagramInPlace(root, path, false);
    return;
  }
  // `work` may have removed the component; then no item is found and the selection stays as it is.
  if (HTREEITEM item = FindTreeItem(tree, path))
    SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
}

// The pointer may belong to a record already freed, so it is only compared with the set and not
// followed unless it is there.
void ClosePendingDocument(DocumentRecord* record) {
  if (PendingCloses().count(record))
    CloseDocument(record);
}

// The 6 is the length of kUntitledPrefix and has to change with it. Case is ignored and only the
// beginning counts, so "NoName3.wvr" is untitled, and so is "nonamed.wvr".
bool IsUntitledName(const char* name) { return name && _strnicmp(name, kUntitledPrefix, 6) == 0; }

// "C:\a\b.wvr" gives "C:\", "\\server\share\b.wvr" gives "\\server\share\", and "\\server\share"
// gets its closing backslash. A relative path or a server without a share gives an empty string,
// for which SaveDiagram asks about the current drive.
std::string DriveRoot(const std::string& path) {
  if (path.size() >= 2 && path[1] == ':')
    return path.substr(0, 2) + "\\";
  if (path.rfind("\\\\", 0) == 0) {
    size_t share = path.find('\\', 2);
    size_t end = share == std::string::npos ? std::string::npos : path.find('\\', share + 1);
    if (end != std::string::npos)
      return path.substr(0, end + 1);
    return share == std::string::npos ? std::string() : path + "\\";
  }
  return {};
}

// Counts in sectors and keeps two in reserve, which also covers the rounding down of the needed
// size. For 10000 bytes in 512-byte sectors 19 are needed: 3 free clusters of 8 sectors leave 24 -
// 19 - 2 = 3 and suffice, 2 clusters do not.
bool EnoughFreeSpace(long long neededBytes, DWORD sectorsPerCluster, DWORD bytesPerSector, DWORD freeClusters) {
  if (bytesPerSector == 0)
    return false;
  // Widened before multiplying, since the product of two DWORDs can exceed 32 bits on a large
  // drive.
  const long long freeSectors = static_cast<long long>(sectorsPerCluster) * freeClusters;
  const long long neededSectors = neededBytes / bytesPerSector;
  return freeSectors - neededSectors - 2 > 0;
}

// Saves to `path` without touching the record's file name or auto-save copy; the callers do that
// after success. Apart from missing arguments, every failure is reported to the user here, so
// callers need not show a message of their own.
bool SaveDiagram(DocumentRecord* record, const char* path) {
  if (!record || !record->instance || !path)
    return false;
  WaitCursor wait;
  ShowProgress(IDS_PROGRESS_SAVE);
  SystemService* service = tolq::GetSystemService();
  if (service)
    service->SetProgressCallback(ProgressCallback, 0, kSaveProgressSplit);
  const int needed = record->instance->GetDataSize();
  const std::string root = DriveRoot(path);
  DWORD sectorsPerCluster = 0, bytesPerSector = 0, freeClusters = 0, clusters = 0;
  bool saved = false;
  if (IsReadOnlyFile(path)) {
    // The platform lets privileged accounts overwrite such a file; a file marked read-only is
    // never replaced.
    ShowErrorById(IDS_SAVE_FAILED);
  } else if (GetDiskFreeSpaceA(root.empty() ? nullptr : root.c_str(), &sectorsPerCluster, &bytesPerSector, &freeClusters,
                        &clusters) &&
      bytesPerSector > 0) {
    if (EnoughFreeSpace(needed, sectorsPerCluster, bytesPerSector, freeClusters)) {
      // Stamped only once the file is writable and the space suffices, and before Save so that the
      // instance already has the new time when it is written.
      StampSaveTime(record);
      if (service)
        service->SetProgressCallback(ProgressCallback, kSaveProgressSplit, 100);
      saved = record->instance->Save(path) == 0;
      if (!saved) {
        MessageBeep(static_cast<UINT>(-1));
        ShowErrorById(IDS_SAVE_FAILED);
      }
    } else {
      ShowErrorById(IDS_DISK_FULL);
    }
  } else {
    ShowErrorById(IDS_SAVE_FAILED);
  }
  EndProgress(IDS_PROGRESS_SAVE);
  return saved;
}

// Returns 0 when saved, 1 when there is no document, and 11 both for a failed save and for a
// diagram without changes, so 11 alone does not mean an error.
int SaveDocumentIfModified(HWND window) {
  DocumentRecord* record = FindDocumentRecord(window);
  if (!record || !record->instance)
    return 1;
  if (record->instance->IsModified() != 1)
    return 11;
  const bool saved = SaveDiagram(record, record->fileName);
  TellStructureTree(record, HM_TREEFOLLOW, 0);
  if (!saved)
    return 11;
  // Removed only after the real file was written; after a failed save the copy stays.
  RemoveAutoSaveCopy(record);
  return 0;
}

// Returns 0, 1 or 11 like SaveDocumentIfModified, but saves an unmodified diagram too. The
// document takes the new file name only after a successful save.
int SaveDocumentTo(HWND window, const char* newName) {
  DocumentRecord* record = FindDocumentRecord(window);
  if (!record || !record->instance || !newName)
    return 1;
  record->instance->Refresh();
  const std::string previousRootName = NameRootAfterFile(record, newName);
  if (!SaveDiagram(record, newName)) {
    // The root was renamed for a file that was not written, so it gets its old name back; nothing
    // is set when the name did not change.
    if (NameRecord* names = RootNames(record); names && previousRootName != (names->name ? names->name : ""))
      tolq::GetSystemService()->SetSymbolName(names, previousRootName.c_str());
    return 11;
  }
  // Still under the old file name, from which the auto-save entry's name is built; after
  // SetDocumentFileName the entry would no longer be found.
  RemoveAutoSaveCopy(record);
  SetDocumentFileName(record, newName);
  TellStructureTree(record, HM_TREEFOLLOW, 0);
  return 0;
}

// The first call makes a temporary file and notes its path; later calls find the entry and
// overwrite the same copy. The document's own file is not written. Returns 0 when copied, 1
// without a document and 11 on failure.
int AutoSaveDocument(HWND window) {
  DocumentRecord* record = FindDocumentRecord(window);
  if (!record || !record->instance)
    return 1;
  const std::string valueName = AutoSaveValueName(record->fileName, record->views[kDiagramView]);
  std::string copy = ReadSectionText(kAutoSaveSection, valueName.c_str());
  if (copy.empty()) {
    char folder[MAX_PATH] = {};
    char name[MAX_PATH] = {};
    // The file GetTempFileNameA made is kept for the copy: deleted, its name could be taken
    // by another file before the copy is written.
    if (!GetTempPathA(MAX_PATH, folder) || !GetTempFileNameA(folder, kAutoSavePrefix, 0, name))
      return 11;
    copy = name;
    // Noted before the copy is written, so a failing SaveCopy still leaves a path that the next
    // attempt uses again.
    WriteSectionText(kAutoSaveSection, valueName.c_str(), copy);
  }
  ShowProgress(IDS_PROGRESS_AUTOSAVE);
  if (SystemService* service = tolq::GetSystemService())
    service->SetProgressCallback(ProgressCallback, 0, 100);
  const int code = record->instance->SaveCopy(copy.c_str());
  EndProgress(IDS_PROGRESS_AUTOSAVE);
  return code == 0 ? 0 : 11;
}

// Attaches a sub-diagram to windows the caller has created and takes charge of them: on failure
// they are destroyed here. Without a `parent` the current document is used.
int OpenComponentWindows(const DocumentWindows& windows, const int* elementId, const std::string& name,
                         bool standalone, DocumentRecord* parent, int depth) {
  if (!parent)
    parent = GetCurrentDocument();
  const int result = AttachSubDiagram(windows.views[0], windows.views[1], windows.views[2], parent, elementId,
                                      name.c_str(), depth, standalone);
  if (result != kAttachOk) {
    StepBackUntitledName();
    DestroyDocumentWindows(windows);
    // Failures the engine does not explain are reported like missing memory.
    ShowErrorById(result == kAttachInsertOnly ? IDS_INSERT_ONLY : IDS_OUT_OF_MEMORY);
    return result;
  }
  // Takes the first record of the list as the one just attached, so no other document may be
  // attached in between. A standalone window stays out of the parent's chain and does not close
  // with it.
  if (!standalone && parent)
    parent->child = FirstDocumentRecord();
  TitleDocumentWindows(windows, name);
  ShowDocumentWindow(windows.views[kDiagramView], SW_SHOW);
  ShowDocumentWindow(windows.views[kUserInterfaceView], SW_HIDE);
  InvalidateRect(windows.views[kDiagramView], nullptr, TRUE);
  return kAttachOk;
}
