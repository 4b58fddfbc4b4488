/*
 * Shows the open and save file boxes and prepares the texts and settings around them. Both boxes
 * go through RunFileBox, which fills the system structure, calls the replaceable runner and
 * returns the chosen path with the offset of its file name. FolderOfChoice cuts the folder out of
 * that pair. ReadFolderSetting accepts a stored folder only after checking its type, size and
 * terminator.
 */
#include "dialogs/EditSettings.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "framework/Module.h"

namespace tolq::editor {
namespace {

BOOL RunCommonDialog(OPENFILENAMEA* dialog, bool save) {
  return save ? GetSaveFileNameA(dialog) : GetOpenFileNameA(dialog);
}

// Shared by both boxes and never null, as SetFileDialogRunner turns null into the common dialogs.
FileDialogRunner g_runner = &RunCommonDialog;

constexpr DWORD kOpenFlags = OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
constexpr DWORD kSaveFlags =
    OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
constexpr int kTitleSize = 256;

// Runs the box; the file-name offset of the choice, 0 when cancelled.
int RunFileBox(const std::string& filterName, const char* pattern, const std::string& folder,
               const char* extension, std::string* path, std::vector<char> file, DWORD flags, UINT titleId,
               bool save) {
  // The structure holds only pointers to these texts, so they must live until the runner returns.
  const std::string filter = FileFilter(filterName, pattern ? pattern : "");
  const std::string initial = DialogFolder(folder);
  char title[kTitleSize] = {};
  if (titleId)
    LoadStringA(tolq::ModuleInstance(), titleId, title, sizeof title);
  // A name passed in stays at the front as the box's first suggestion; the rest becomes zeros, and
  // the last byte ends a name that fills the buffer.
  file.resize(kFolderSize, '\0');
  file.back() = '\0';
  OPENFILENAMEA dialog{};
  dialog.lStructSize = OPENFILENAME_SIZE_VERSION_400A;
  dialog.hwndOwner = GetActiveWindow();
  dialog.hInstance = tolq::ModuleInstance();
  dialog.lpstrFilter = filter.c_str();
  dialog.lpstrFile = file.data();
  dialog.nMaxFile = static_cast<DWORD>(file.size());
  dialog.lpstrInitialDir = initial.empty() ? nullptr : initial.c_str();
  dialog.lpstrTitle = titleId ? title : nullptr;
  dialog.lpstrDefExt = extension;
  dialog.Flags = flags;
  if (!g_runner(&dialog, save)) {
    path->clear();
    return 0;
  }
  file.back() = '\0';
  *path = file.data();
  const int offset = dialog.nFileOffset;
  // An offset outside the path counts as no choice.
  return offset > 0 && offset <= static_cast<int>(path->size()) ? offset : 0;
}

}  // namespace

FileDialogRunner SetFileDialogRunner(FileDialogRunner runner) {
  FileDialogRunner previous = g_runner;
  g_runner = runner ? runner : &RunCommonDialog;
  return previous;
}

// The zeros are part of the text, so they are pushed singly: "Bitmap" and "*.bmp" give "Bitmap
// *.bmp", zero, "*.bmp", two zeros.
std::string FileFilter(const std::string& name, const std::string& pattern) {
  std::string filter = name + " " + pattern;
  filter.push_back('\0');
  filter += pattern;
  filter.push_back('\0');
  filter.push_back('\0');
  return filter;
}

std::string DialogFolder(std::string folder) {
  if (!folder.empty() && folder.back() == '\\')
    folder.pop_back();
  return folder;
}

std::string FolderOfChoice(const std::string& path, int offset) {
  if (offset <= 0 || offset > static_cast<int>(path.size()))
    return std::string();
  // For "C:\pics\a.bmp" the offset is 8, which gives "C:\pics\".
  return path.substr(0, offset);
}

std::string ViewValueKey(const char* name, HWND window) {
  char key[300] = {};
  // Window handles have 32 significant bits even in 64-bit programs, so the int keeps them apart;
  // "Zoom" and handle 4660 give "Zoom4660".
  std::snprintf(key, sizeof key, "%s%d", name ? name : "", static_cast<int>(reinterpret_cast<INT_PTR>(window)));
  return key;
}

std::string ReadFolderSetting(SystemService* system, const char* name) {
  if (!system)
    return std::string();
  char folder[kFolderSize + 1] = {};
  int type = 0, size = kFolderSize;
  // Only the low byte of the result tells whether the setting was read.
  if (!(system->ReadSetting("", name, &type, folder, &size) & 0xFF))
    return std::string();
  // A value that does not fit, is not text or has no terminator within the path size is
  // not taken.
  if (type != kSettingText || size <= 0 || size > kFolderSize || !std::memchr(folder, '\0', size))
    return std::string();
  return folder;
}

int OpenFileDialog(const std::string& filterName, const char* pattern, const std::string& folder,
                   const char* extension, std::string* path, bool mustExist, UINT titleId) {
  return RunFileBox(filterName, pattern, folder, extension, path, {}, kOpenFlags | (mustExist ? OFN_FILEMUSTEXIST : 0),
                    titleId, false);
}

int SaveFileDialog(const std::string& filterName, const char* pattern, const std::string& defaultFolder,
                   const char* extension, std::string* path, UINT titleId) {
  std::vector<char> file;
  std::string folder;
  if (path && !path->empty()) {
    char title[kFolderSize] = {};
    // GetFileTitleA returns 0 on success; otherwise the box opens without a suggested name.
    if (GetFileTitleA(path->c_str(), title, sizeof title) == 0)
      file.assign(title, title + std::strlen(title));
    // The colon counts as well, so "C:a.bmp" yields the folder "C:". A bare file name has none and
    // leaves the choice to the default folder.
    const size_t slash = path->find_last_of("\\/:");
    if (slash != std::string::npos)
      folder = path->substr(0, slash + 1);
  }
  if (folder.empty())
    folder = defaultFolder;
  return RunFileBox(filterName, pattern, folder, extension, path, file, kSaveFlags, titleId, true);
}

}  // namespace tolq::editor
