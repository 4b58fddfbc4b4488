// The editor's file choosers and its settings: the folders they remember in the settings
// store, and the values kept per window among the engine's named values.
#pragma once
#include <windows.h>
#include <commdlg.h>

#include <string>

#include "engine/include/TolqEngine.h"

namespace tolq::editor {

// Settings of the general section: the last folders of the three choosers, and the switch of
// the internal mode.
inline constexpr const char* kBitmapDirSetting = "BitmapDir";
inline constexpr const char* kReplaceDirSetting = "ReplaceDir";
inline constexpr const char* kFilesDirSetting = "FilesDir";
inline constexpr int kSettingText = 1;
inline constexpr int kFolderSize = MAX_PATH;   // with the terminating zero
// Named value of a window's symbol raster (x and y) as the raster command stored it.
inline constexpr const char* kSymbolRasterValue = "SorvsteinRaster";
inline constexpr const char* kZoomValue = "Zoom";

// Shows an open (`save` false) or save file box; the real common dialogs unless a test put
// its own runner in. Returns what GetOpenFileName/GetSaveFileName return.
using FileDialogRunner = BOOL (*)(OPENFILENAMEA* dialog, bool save);
FileDialogRunner SetFileDialogRunner(FileDialogRunner runner);

// The filter text of a file box: "<name> <pattern>", zero, the pattern, two zeros.
std::string FileFilter(const std::string& name, const std::string& pattern);
// A folder as the file box takes it: without one trailing backslash.
std::string DialogFolder(std::string folder);
// The folder part of a chosen path (the first `offset` characters, its backslash included).
std::string FolderOfChoice(const std::string& path, int offset);
// The key of a value kept for a window: the name followed by the window handle in decimal.
std::string ViewValueKey(const char* name, HWND window);

// A folder setting: empty when absent, not text, longer than a path or not terminated.
std::string ReadFolderSetting(SystemService* system, const char* name);

// The open box: the file-name offset of the chosen path in `path`, 0 when cancelled (then
// `path` is empty). The title comes from the library's string table (0: none).
int OpenFileDialog(const std::string& filterName, const char* pattern, const std::string& folder,
                   const char* extension, std::string* path, bool mustExist, UINT titleId);
// The save box: starts with the file title of `path` (when it holds one); the folder of that
// path, else `defaultFolder`, is where it opens.
int SaveFileDialog(const std::string& filterName, const char* pattern, const std::string& defaultFolder,
                   const char* extension, std::string* path, UINT titleId);

}  // namespace tolq::editor
