#include "ide/dialogs/FileDialogs.h"

#include <windows.h>
#include <shlobj.h>

#include <iterator>
#include <vector>

#include "framework/Module.h"
#include "ide/core/FileBoxes.h"
#include "ide/core/IdeRes.h"
#include "ide/core/MessageBoxes.h"
#include "ide/core/ServiceSettings.h"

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

// Where a diagram is saved when no folder is remembered yet: the user's documents folder,
// never the current folder, which is the program's own (a diagram saved there would show
// among the templates of "Datei neu"); empty when the system names none.
std::string DiagramFolder() {
  std::string folder = FolderSetting(kFolderSetting);
  if (!folder.empty())
    return folder;
  char documents[MAX_PATH] = {};
  if (SUCCEEDED(SHGetFolderPathA(nullptr, CSIDL_PERSONAL | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, documents)))
    return documents;
  return {};
}

std::string DiagramFilter(UINT description = IDS_FILTER_DIAGRAMS) { return FileFilter({{description, kDiagramPattern}}); }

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
  const std::string filter = FileFilter({{IDS_FILTER_WMF, "*.wmf"}, {IDS_FILTER_EMF, "*.emf"}});
  const ChosenFile chosen = ShowFileBox({FileBox::Save, FolderSetting("ExportDir"), filter, IDS_EXPORT_TITLE, "wmf"});
  if (!chosen.path.empty())
    WriteTextSetting("ExportDir", chosen.folder);
  return chosen.path;
}

std::string ChooseSaveAsFile(const std::string& current) {
  const ChosenFile chosen = ShowFileBox({FileBox::Save, DiagramFolder(), DiagramFilter(),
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
  const std::string filter = FileFilter({{IDS_FILTER_DIAGRAMS, kDiagramPattern}, {IDS_FILTER_APPLICATIONS, "*.exe"}});
  return ChooseExistingFile("InsertDir", filter, IDS_INSERT_COMPONENT_TITLE, kDiagramExtension);
}

std::string ChooseComponentLibrary() {
  return ChooseExistingFile("ComponentDir", FileFilter({{IDS_FILTER_COMPONENTS, "*.ocx; *.dll"}}),
                            IDS_REGISTER_COMPONENT_TITLE, nullptr);
}

namespace {
// The name proposed for a build: the document's base name, no folder, no extension.
std::string BaseNameOf(const std::string& documentName) {
  std::string baseName = documentName.substr(documentName.find_last_of("\\/") + 1);
  return baseName.substr(0, baseName.rfind('.'));
}
}  // namespace

std::string ChooseActiveXFile(const std::string& documentName) {
  const std::string baseName = BaseNameOf(documentName);
  const ChosenFile chosen =
      ShowFileBox({FileBox::Save, FolderSetting("ActiveXGenDir"), FileFilter({{IDS_FILTER_CONTROLS, "*.dll"}}),
                   IDS_ACTIVEX_TARGET_TITLE, "dll", baseName.empty() ? nullptr : baseName.c_str()});
  if (!chosen.path.empty())
    WriteTextSetting("ActiveXGenDir", chosen.folder);
  return chosen.path;
}

std::string ChooseBuildTarget(const std::string& documentName, unsigned availableTypes, int* buildType) {
  struct BuildFilter {
    unsigned bit;
    UINT description;
    const char* pattern;
    int type;
  };
  static constexpr BuildFilter kBuildFilters[] = {
      {1, IDS_FILTER_APPLICATIONS, "*.exe", 1}, {2, IDS_FILTER_MODULES_68K, "*.*", 2},
      {4, IDS_FILTER_MODULES_X86, "*.*", 3},    {16, IDS_FILTER_DLM_X86, "*.*", 5},
      {8, IDS_FILTER_DLM_68K, "*.*", 4},
  };
  std::string filter;
  int types[std::size(kBuildFilters)] = {};
  // A Win32 program named without an extension could not be started: it gets ".exe", added
  // by the box itself before it asks whether to replace an existing file.
  std::vector<const char*> extensions;
  size_t entries = 0;
  for (const BuildFilter& entry : kBuildFilters) {
    if (!(availableTypes & entry.bit))
      continue;
    filter += FileFilter({{entry.description, entry.pattern}});
    filter.pop_back();  // one closing zero after the last pair
    types[entries++] = entry.type;
    extensions.push_back(entry.type == 1 ? "exe" : nullptr);
  }
  filter.push_back('\0');
  const std::string baseName = BaseNameOf(documentName);
  FileBoxRequest request{FileBox::Save, FolderSetting("GenDir"), filter, IDS_BUILD_TITLE, nullptr,
                         baseName.empty() ? nullptr : baseName.c_str()};
  request.extensionByFilter = &extensions;
  const ChosenFile chosen = ShowFileBox(request);
  if (chosen.path.empty())
    return {};
  WriteTextSetting("GenDir", chosen.folder);
  const int chosenType = chosen.filterIndex >= 1 && static_cast<size_t>(chosen.filterIndex) <= entries
                             ? types[chosen.filterIndex - 1]
                             : (entries ? types[0] : 0);
  if (buildType)
    *buildType = chosenType;
  // A name the box left without extension (one ending in a dot) gets it here as well.
  std::string path = chosen.path;
  if (chosenType == 1 && path.find('.', path.find_last_of("\\/") + 1) == std::string::npos)
    path += ".exe";
  return path;
}
