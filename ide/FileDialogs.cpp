#include "FileDialogs.h"

#include <windows.h>
#include <commdlg.h>

#include "Module.h"
#include "ServiceSettings.h"
#include "resource.h"

namespace {
constexpr const char* kFolderSetting = "FilesDir";
constexpr const char* kDiagramPattern = "*.wvr";
constexpr const char* kDiagramExtension = "wvr";
}  // namespace

std::string ChooseDiagramFile() {
  std::string folder = ReadTextSetting(kFolderSetting);
  if (!folder.empty() && folder.back() == '\\')
    folder.pop_back();
  // Filter: description, pattern, each zero-terminated, then an empty entry.
  std::string filter = tolq::LoadText(IDS_FILTER_DIAGRAMS);
  filter.push_back('\0');
  filter += kDiagramPattern;
  filter.push_back('\0');
  filter.push_back('\0');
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
