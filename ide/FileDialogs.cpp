#include "FileDialogs.h"

#include <windows.h>
#include <commdlg.h>

#include <initializer_list>

#include "IdeRes.h"
#include "MessageBoxes.h"
#include "Module.h"
#include "ServiceSettings.h"

namespace {
constexpr const char* kFolderSetting = "FilesDir";
constexpr const char* kDiagramPattern = "*.wvr";
constexpr const char* kDiagramExtension = "wvr";

// A folder remembered in the settings, without its trailing backslash.
std::string FolderSetting(const char* name) {
  std::string folder = ReadTextSetting(name);
  if (!folder.empty() && folder.back() == '\\')
    folder.pop_back();
  return folder;
}

struct FilterEntry {
  UINT description;     // string resource
  const char* pattern;  // e.g. "*.wvr"
};

// The box's filter: per entry the description, a blank and the pattern as the shown name,
// then the pattern, each zero-terminated; one more zero at the end.
std::string Filter(std::initializer_list<FilterEntry> entries) {
  std::string filter;
  for (const FilterEntry& entry : entries) {
    filter += tolq::LoadText(entry.description) + " " + entry.pattern;
    filter.push_back('\0');
    filter += entry.pattern;
    filter.push_back('\0');
  }
  filter.push_back('\0');
  return filter;
}

std::string DiagramFilter(UINT description = IDS_FILTER_DIAGRAMS) { return Filter({{description, kDiagramPattern}}); }

enum class FileBox { Open, Save };

struct FileBoxRequest {
  FileBox kind;
  std::string folder;                   // where the box starts; empty: the current folder
  std::string filter;                   // zero-terminated description/pattern pairs
  UINT title;                           // string resource of the caption
  const char* extension;                // appended when the user types none
  const char* proposedFrom = nullptr;   // path whose file title is proposed as name
};

struct ChosenFile {
  std::string path;    // empty when the user cancelled
  std::string folder;  // the folder part of path, with its trailing backslash
};

// Shows the common open or save box owned by the active window.
ChosenFile ShowFileBox(const FileBoxRequest& request) {
  const std::string title = tolq::LoadText(request.title);
  char path[MAX_PATH] = {};
  if (request.proposedFrom)
    GetFileTitleA(request.proposedFrom, path, MAX_PATH);
  OPENFILENAMEA dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = ActiveBoxOwner();
  dialog.lpstrFilter = request.filter.c_str();
  dialog.lpstrFile = path;
  dialog.nMaxFile = MAX_PATH;
  dialog.lpstrInitialDir = request.folder.empty() ? nullptr : request.folder.c_str();
  dialog.lpstrTitle = title.c_str();
  dialog.lpstrDefExt = request.extension;
  if (request.kind == FileBox::Open) {
    dialog.Flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
    if (!GetOpenFileNameA(&dialog))
      return {};
  } else {
    dialog.Flags = OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
    if (!GetSaveFileNameA(&dialog))
      return {};
  }
  return {path, std::string(path, dialog.nFileOffset)};
}

// An existing file, from the folder remembered under the setting, which the choice updates.
std::string ChooseExistingFile(const char* folderSetting, const std::string& filter, UINT title,
                               const char* extension) {
  const ChosenFile chosen = ShowFileBox({FileBox::Open, FolderSetting(folderSetting), filter, title, extension});
  if (!chosen.path.empty())
    WriteTextSetting(folderSetting, chosen.folder);
  return chosen.path;
}

}  // namespace

std::string ChooseTemplateFile(const std::string& defaultTemplate) {
  return ShowFileBox({FileBox::Open, FolderSetting("TemplateDir"), DiagramFilter(IDS_FILTER_TEMPLATES),
                      IDS_NEW_FILE_TITLE, kDiagramExtension, defaultTemplate.c_str()})
      .path;
}

std::string ChooseExportFile() {
  const std::string filter = Filter({{IDS_FILTER_WMF, "*.wmf"}, {IDS_FILTER_EMF, "*.emf"}});
  const ChosenFile chosen = ShowFileBox({FileBox::Save, FolderSetting("ExportDir"), filter, IDS_EXPORT_TITLE, "wmf"});
  if (!chosen.path.empty())
    WriteTextSetting("ExportDir", chosen.folder);
  return chosen.path;
}

std::string ChooseSaveAsFile(const std::string& current) {
  const ChosenFile chosen = ShowFileBox({FileBox::Save, FolderSetting(kFolderSetting), DiagramFilter(),
                                         IDS_SAVE_AS_TITLE, kDiagramExtension,
                                         current.empty() ? nullptr : current.c_str()});
  if (!chosen.path.empty())
    WriteTextSetting(kFolderSetting, chosen.folder);
  return chosen.path;
}

std::string ChooseDiagramFile() {
  return ChooseExistingFile(kFolderSetting, DiagramFilter(), IDS_OPEN_DIAGRAM_TITLE, kDiagramExtension);
}

std::string ChooseInsertFile() {
  const std::string filter = Filter({{IDS_FILTER_DIAGRAMS, kDiagramPattern}, {IDS_FILTER_APPLICATIONS, "*.exe"}});
  return ChooseExistingFile("InsertDir", filter, IDS_INSERT_COMPONENT_TITLE, kDiagramExtension);
}

std::string ChooseComponentLibrary() {
  return ChooseExistingFile("ComponentDir", Filter({{IDS_FILTER_COMPONENTS, "*.ocx; *.dll"}}),
                            IDS_REGISTER_COMPONENT_TITLE, nullptr);
}

std::string ChooseProgramFile() {
  return ShowFileBox({FileBox::Open, "", Filter({{IDS_FILTER_PROGRAMS, "*.exe"}}), IDS_CHOOSE_PROGRAM_TITLE, "exe"})
      .path;
}
