// The four recently used files in the file menu (commands 1109 to 1112, texts "&1 path" to
// "&4 path") and their copy in the settings ("File1" to "File4").
#pragma once
#include <windows.h>

#include <string>

void LoadRecentFiles(HMENU menu);
void SaveRecentFiles(HMENU menu);
// The path moves to the top; when it was not in the list the last entry drops out.
void AddRecentFile(HMENU menu, const std::string& path);
// The entries below the path move up; the last one is left empty and greyed.
void RemoveRecentFile(HMENU menu, const std::string& path);
// The path of a recent-file entry ("" when the entry is empty).
std::string RecentFilePath(HMENU menu, UINT command);
