// The four recently used files in a program's file menu (four consecutive commands, texts
// "&1 path" to "&4 path") and their copy in the settings ("File1" to "File4").
#pragma once
#include <windows.h>

#include <string>

inline constexpr int kRecentFileEntries = 4;

// The menu and the command of its first entry.
struct RecentFileItems {
  HMENU menu;
  UINT first;
  UINT Command(int entry) const { return first + static_cast<UINT>(entry); }
};

void LoadRecentFiles(const RecentFileItems& items);
void SaveRecentFiles(const RecentFileItems& items);
// The path moves to the top; when it was not in the list the last entry drops out.
void AddRecentFile(const RecentFileItems& items, const std::string& path);
// The entries below the path move up; the last one is left empty and greyed.
void RemoveRecentFile(const RecentFileItems& items, const std::string& path);
// The path of a recent-file entry ("" when the entry is empty or the command is none of them).
std::string RecentFilePath(const RecentFileItems& items, UINT command);
