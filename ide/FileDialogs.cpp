#include "FileDialogs.h"

#include <windows.h>
#include <commdlg.h>

#include <utility>

#include "Module.h"
#include "ServiceSettings.h"
#include "resource.h"

namespace {
constexpr const char* kFolderSetting = "FilesDir";
constexpr const char* kDiagramPattern = "*.wvr";
constexpr const char* kDiagramExtension = "wvr";

std::string RememberedFolder() {
  std::string folder = ReadTextSetting(kFolderSetting);
  if (!folder.empty() && folder.back() == '\\')
    folder.pop_back();
  return folder;
}

// Filter: description, pattern, each zero-terminated, then an empty entry.
std::string DiagramFilter(UINT description = IDS_FILTER_DIAGRAMS) {
  std::string filter = tolq::LoadText(description);
  filter.push_back('\0');
  filter += kDiagramPattern;
  filter.push_back('\0');
  filter.push_back('\0');
  return filter;
}

}  // namespace

std::string ChooseTemplateFile(const std::string& defaultTemplate) {
  std::string folder = ReadTextSetting("TemplateDir");
  if (!folder.empty() && folder.back() == '\\')
    folder.pop_back();
  const std::string filter = DiagramFilter(IDS_FILTER_TEMPLATES);
  const std::string title = tolq::LoadText(IDS_NEW_FILE_TITLE);
  char path[MAX_PATH] = {};
  GetFileTitleA(defaultTemplate.c_str(), path, MAX_PATH);
  OPENFILENAMEA dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = GetActiveWindow();
  dialog.lpstrFilter = filter.c_str();
  dialog.lpstrFile = path;
  dialog.nMaxFile = MAX_PATH;
  dialog.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
  dialog.lpstrTitle = title.c_str();
  dialog.lpstrDefExt = kDiagramExtension;
  dialog.Flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
  if (!GetOpenFileNameA(&dialog))
    return {};
  return path;
}

std::string ChooseExportFile() {
  std::string folder = ReadTextSetting("ExportDir");
  if (!folder.empty() && folder.back() == '\\')
    folder.pop_back();
  std::string filter;
  for (const auto& [description, pattern] : {std::pair{IDS_FILTER_WMF, "*.wmf"}, std::pair{IDS_FILTER_EMF, "*.emf"}}) {
    filter += tolq::LoadText(description);
    filter.push_back('\0');
    filter += pattern;
    filter.push_back('\0');
  }
  filter.push_back('\0');
  const std::string title = tolq::LoadText(IDS_EXPORT_TITLE);
  char path[MAX_PATH] = {};
  OPENFILENAMEA dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = GetActiveWindow();
  dialog.lpstrFilter = filter.c_str();
  dialog.lpstrFile = path;
  dialog.nMaxFile = MAX_PATH;
  dialog.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
  dialog.lpstrTitle = title.c_str();
  dialog.lpstrDefExt = "wmf";
  dialog.Flags = OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
  if (!GetSaveFileNameA(&dialog))
    return {};
  WriteTextSetting("ExportDir", std::string(path, dialog.nFileOffset));
  return path;
}

std::string ChooseSaveAsFile(const std::string& current) {
  const std::string folder = RememberedFolder();
  const std::string filter = DiagramFilter();
  const std::string title = tolq::LoadText(IDS_SAVE_AS_TITLE);
  char path[MAX_PATH] = {};
  if (!current.empty())
    GetFileTitleA(current.c_str(), path, MAX_PATH);
  OPENFILENAMEA dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = GetActiveWindow();
  dialog.lpstrFilter = filter.c_str();
  dialog.lpstrFile = path;
  dialog.nMaxFile = MAX_PATH;
  dialog.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
  dialog.lpstrTitle = title.c_str();
  dialog.lpstrDefExt = kDiagramExtension;
  dialog.Flags = OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
  if (!GetSaveFileNameA(&dialog))
    return {};
  WriteTextSetting(kFolderSetting, std::string(path, dialog.nFileOffset));
  return path;
}

std::string ChooseDiagramFile() {
  const std::string folder = RememberedFolder();
  const std::string filter = DiagramFilter();
  const std::string title = tolq::LoadText(IDS_OPEN_DIAGRAM_TITLE);
  char path[MAX_PATH] = {};
  OPENFILENAMEA dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = GetActiveWindow();
  dialog.lpstrFilter = filter.c_str();
  dialog.lpstrFile = path;
  dialog.nMaxFile = MAX_PATH;
  dialog.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
  dialog.lpstrTitle = title.c_str();
  dialog.lpstrDefExt = kDiagramExtension;
  dialog.Flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
  if (!GetOpenFileNameA(&dialog))
    return {};
  WriteTextSetting(kFolderSetting, std::string(path, dialog.nFileOffset));
  return path;
}
