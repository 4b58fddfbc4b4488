// The development environment's recent files: commands 1109 to 1112 of its file menu, kept by
// the shell's routines (ide/core/RecentFiles.h).
#pragma once
#include <windows.h>

#include <string>

#include "ide/core/IdeRes.h"
#include "ide/core/RecentFiles.h"

inline RecentFileItems IdeRecentFiles(HMENU menu) { return {menu, IDC_FILE_RECENT1}; }

inline void LoadRecentFiles(HMENU menu) { LoadRecentFiles(IdeRecentFiles(menu)); }
inline void SaveRecentFiles(HMENU menu) { SaveRecentFiles(IdeRecentFiles(menu)); }
inline void AddRecentFile(HMENU menu, const std::string& path) { AddRecentFile(IdeRecentFiles(menu), path); }
inline void RemoveRecentFile(HMENU menu, const std::string& path) { RemoveRecentFile(IdeRecentFiles(menu), path); }
inline std::string RecentFilePath(HMENU menu, UINT command) { return RecentFilePath(IdeRecentFiles(menu), command); }
