/*
 * Carries the file commands from the user's choice of a path to the reading, writing or closing of
 * the one open document. The commands share the document and its path in Designer(): ReadDocument
 * replaces the document but leaves the path to its callers, which clear it after an error. New,
 * open and close first go through AskSaveChanges and stop, with nothing touched, when it returns
 * false. SaveDocument and CopyWithNewGuid both lead to SaveDocumentAs when a path has to be
 * chosen. Menus and title are set from the shared state, so they are updated after it has changed.
 */
#include "designer/program/FileCommands.h"

#include <windows.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "DllDescFile.h"
#include "DocumentNames.h"
#include "FileVersion.h"
#include "SettingsPort.h"
#include "base/MessageBox.h"
#include "designer/DesignerRes.h"
#include "framework/Module.h"
#include "designer/ocx/OcxControls.h"
#include "designer/program/DesignerFrame.h"
#include "designer/program/DesignerMessages.h"
#include "designer/program/MainPanel.h"
#include "ide/core/FileBoxes.h"
#include "ide/core/RecentFiles.h"

namespace tolq::designer {
namespace {

constexpr const char* kDocumentPattern = "*.mdd";
constexpr const char* kInternalDocumentPattern = "*.mdd;*.bdd";
constexpr const char* kExportPattern = "*.*";
constexpr const char* kExportExtension = "txt";

// The questions of CheckOs9Setup by the code of CDllDesc::CheckOs9Settings.
struct Os9Question {
  int code;
  UINT text;
};
constexpr Os9Question kOs9Questions[] = {
    {-130, IDS_DSG_OS9_NO_HAWK},       {-132, IDS_DSG_OS9_NO_HAWK_PATH},  {-200, IDS_DSG_OS9_FAMILY},
    {-201, IDS_DSG_OS9_FAMILY},        {-202, IDS_DSG_OS9_NO_OPTION},
};
constexpr const char* kDocumentExtension = "mdd";
constexpr std::size_t kFolderSettingBytes = MAX_PATH;
// Files older than this are saved under a name of the user's choice (they get a new GUID).
constexpr int kFirstSavedInPlaceVersion = 14;

std::string DataFolder() {
  std::string folder;
  Designer().settings.ReadText(kPathsSection, kDataFolderSetting, kFolderSettingBytes, &folder);
  return folder;
}

// The folder is kept in the settings, so the next file box starts there, also in a later run of
// the program.
void RememberDataFolder(const std::string& folder) {
  Designer().settings.WriteText(kPathsSection, kDataFolderSetting, folder);
}

std::string DocumentFilter() { return FileFilter({{IDS_DSG_FILTER_DESCRIPTIONS, kDocumentPattern}}); }

// The open boxes also offer the older ".bdd" files in the internal mode.
std::string OpenFilter() {
  return FileFilter({{IDS_DSG_FILTER_DESCRIPTIONS,
                      IsInternalUse(&Designer().settings) ? kInternalDocumentPattern : kDocumentPattern}});
}

HMENU FrameMenu() { return Designer().frame ? GetMenu(Designer().frame) : nullptr; }

// The list lives in the frame's menu; without a frame or menu the path is not recorded.
void AddToRecentFiles(const std::string& path) {
  if (HMENU menu = FrameMenu())
    AddRecentFile(DesignerRecentFiles(menu), path);
}

// Also called after a failed read, because the former document is closed by then and the menus
// must show that.
void AfterDocumentChange() {
  UpdateDesignerMenus();
  UpdateDesignerTitle();
}

}  // namespace

// The old document goes before the file is read, so every error return leaves none open. The new
// one stays in a local pointer until its formats have passed and is freed by an early return.
int ReadDocument(const std::string& path) {
  DesignerApp& app = Designer();
  DiscardLibraryDocument();
  std::unique_ptr<CDllDesc> read;
  const int code = ReadDocumentFile(path, &app.settings, DocumentUse::kOpen, &read);
  if (code != 0)
    return code;
  // An older description (read only in the internal mode) is saved in the current format.
  if (GetDocumentFileVersion() < kFirstTolqFileVersion)
    ShowMessageBox(nullptr, tolq::LoadText(IDS_DSG_OLD_VERSION).c_str(),
                   tolq::LoadText(IDS_DSG_OLD_VERSION_CAPTION).c_str(), MB_OK);
  // The hosted controls are described anew as the document is read (not stored in it).
  DescribeOcxControls(*read);
  if (!IsInternalUse(&app.settings) && read->UsesInternalFormats()) {
    ShowMessageBox(GetActiveWindow(), tolq::LoadText(IDS_DSG_INTERNAL_FORMATS).c_str(),
                   tolq::LoadText(IDS_DSG_INTERNAL_FORMATS_CAPTION).c_str(), MB_OK);
    return kReadInternalFormats;
  }
  // CheckOs9Setup looks at the application's document, so the new one has to be in place before
  // the check and is discarded again after a No.
  app.document = std::move(read);
  if (!CheckOs9Setup()) {
    DiscardLibraryDocument();
    return kReadOs9Refused;
  }
  return 0;
}

bool CheckOs9Setup() {
  DesignerApp& app = Designer();
  if (!app.document)
    return true;
  // Only the codes in the table lead to a question; 0 and a code not listed there let the document
  // through. Codes -200 and -201 share one text.
  const int code = app.document->CheckOs9Settings(app.os9Lookup);
  for (const Os9Question& question : kOs9Questions)
    if (question.code == code)
      return ShowMessageById(question.text, MB_YESNO | MB_ICONQUESTION) == IDYES;
  return true;
}

int WriteDocument(const std::string& path) {
  DesignerApp& app = Designer();
  return app.document ? WriteDocumentFile(*app.document, path) : kMddNotWritable;
}

bool AskSaveChanges() {
  DesignerApp& app = Designer();
  // No question without a document or while its changed bit is clear.
  if (!app.document || !(app.document->state & kDocChanged))
    return true;
  switch (ShowMessageById(IDS_DSG_ASK_SAVE, MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDCANCEL:
      return false;
    case IDYES:
      SaveDocument();
      return true;
    default:
      return true;
  }
}

bool NewDocument() {
  if (!AskSaveChanges())
    return false;
  DiscardLibraryDocument();
  const bool made = CreateLibraryDocument(kNewDocumentName, kNewDocumentFolder);
  // With the path empty, the next SaveDocument asks for a file name instead of writing over the
  // former document's file.
  Designer().documentPath.clear();
  AfterDocumentChange();
  return made;
}

bool OpenDocument() {
  if (!AskSaveChanges())
    return false;
  const ChosenFile chosen =
      ShowFileBox({FileBox::Open, DataFolder(), OpenFilter(), 0, kDocumentExtension});
  bool opened = false;
  if (!chosen.path.empty()) {
    // The folder is remembered once a file is chosen, even if reading that file then fails.
    RememberDataFolder(chosen.folder);
    DesignerApp& app = Designer();
    DiscardLibraryDocument();
    app.documentPath = chosen.path;
    if (ReadDocument(chosen.path) != 0) {
      app.documentPath.clear();
      ShowMessageById(IDS_DSG_READ_FAILED, MB_OK);
    } else {
      TakeNameFromPath(*app.document, app.documentPath);
      opened = true;
    }
  }
  AfterDocumentChange();
  return opened;
}

bool OpenDocumentPath(const std::string& path) {
  if (!AskSaveChanges())
    return false;
  DesignerApp& app = Designer();
  // Here the path is set only after a successful read; an error clears the one left from the
  // document that ReadDocument has closed.
  if (ReadDocument(path) != 0) {
    app.documentPath.clear();
    AfterDocumentChange();
    return false;
  }
  app.documentPath = path;
  TakeNameFromPath(*app.document, path);
  AfterDocumentChange();
  return true;
}

bool SaveDocument() {
  DesignerApp& app = Designer();
  if (!app.document)
    return true;
  // A file name is asked for when the document is new, has no path or comes from an older file:
  // version 13 goes to the box, version 14 is written in place.
  if ((app.document->state & kDocNew) || app.documentPath.empty() ||
      GetDocumentFileVersion() < kFirstSavedInPlaceVersion)
    return SaveDocumentAs();
  if (WriteDocument(app.documentPath) != 0) {
    ShowMessageById(IDS_DSG_SAVE_FAILED, MB_OK);
    return false;
  }
  AddToRecentFiles(app.documentPath);
  return true;
}

bool SaveDocumentAs() {
  DesignerApp& app = Designer();
  if (!app.document)
    return false;
  const std::string proposed = app.document->name;
  ChosenFile chosen;
  // The box comes back, with the same proposed name, until the path is usable or the user cancels;
  // cancelling leaves path and document as they were.
  for (;;) {
    chosen = ShowFileBox({FileBox::Save, DataFolder(), DocumentFilter(), 0, kDocumentExtension, proposed.c_str()});
    if (chosen.path.empty())
      return false;
    if (IsUsableDocumentPath(chosen.path))
      break;
    ShowMessageById(IDS_DSG_UNUSABLE_PATH, MB_OK);
  }
  RememberDataFolder(chosen.folder);
  app.documentPath = chosen.path;
  // The box has gone: what it covered is drawn before the document is written.
  for (HWND window : {app.mdiClient, GetMainPanel()}) {
    if (window)
      RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  }
  // The name has to follow the new path before the write, so that the writer sees the document
  // under its new name.
  TakeNameFromPath(*app.document, app.documentPath);
  if (WriteDocument(app.documentPath) != 0) {
    ShowMessageById(IDS_DSG_SAVE_FAILED, MB_OK);
    return false;
  }
  AddToRecentFiles(app.documentPath);
  UpdateDesignerTitle();
  return true;
}

bool CloseDocumentCmd() {
  if (!Designer().document)
    return true;
  if (!AskSaveChanges())
    return false;
  // The list is saved only after the save question, since saving the document there may add an
  // entry to it.
  if (HMENU menu = FrameMenu())
    SaveRecentFiles(DesignerRecentFiles(menu));
  DiscardLibraryDocument();
  Designer().documentPath.clear();
  UpdateDesignerTitle();
  return true;
}

bool ImportTypes() {
  DesignerApp& app = Designer();
  if (!app.document)
    return false;
  const ChosenFile chosen = ShowFileBox({FileBox::Open, DataFolder(), OpenFilter(), 0, kDocumentExtension});
  bool imported = false;
  std::vector<std::uint8_t> bytes;
  // The types are joined only when a file was chosen and its bytes could be read; the result 0
  // means success.
  if (!chosen.path.empty() && ReadFileBytes(chosen.path, &bytes))
    imported = app.document->ImportTypes(bytes) == 0;
  // The same document stays open, so the menu update refills nothing: the types are shown here.
  FillTypeTree();
  AfterDocumentChange();
  return imported;
}

bool CopyWithNewGuid() {
  DesignerApp& app = Designer();
  if (!app.document)
    return false;
  // The GUID is replaced before the save, so the copy is written with the new one.
  app.document->NewProjectGuid();
  return SaveDocumentAs();
}

bool ExportNames() {
  DesignerApp& app = Designer();
  if (!app.document)
    return false;
  // Any file name; the box starts where it would on its own and proposes no name.
  const ChosenFile chosen =
      ShowFileBox({FileBox::Save, "", FileFilter({{IDS_DSG_FILTER_EXPORT, kExportPattern}}), 0, kExportExtension});
  if (chosen.path.empty())
    return false;
  const std::string text = ExportNamesText(*app.document);
  std::FILE* file = std::fopen(chosen.path.c_str(), "wb");
  if (!file)
    return false;
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  // The file is closed first, so it is closed after a short write too. A failed close counts as a
  // failed export, because buffered text may reach the disk only then.
  return std::fclose(file) == 0 && written;
}

}  // namespace tolq::designer
