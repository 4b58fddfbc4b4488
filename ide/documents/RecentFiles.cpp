/*
 * Keeps up to four recent file paths in the menu itself: an item's text, such as "&2 C:\a.txt", is
 * the working copy, and a path is read back by cutting off the three-character prefix. Loading
 * fills the items from the settings, and saving writes their full texts back, prefix included.
 * Adding and removing shift paths between items, and every shift writes the number of the new
 * place.
 */
#include "ide/documents/RecentFiles.h"

#include "NumberText.h"
#include "ide/core/IdeRes.h"
#include "ide/core/ServiceSettings.h"

namespace {

constexpr int kEntries = 4;
constexpr size_t kPrefixLength = 3;  // "&1 "
// Holds the 3-character prefix, 260 characters of path and the terminating null.
constexpr int kTextCapacity = 264;

UINT Command(int entry) { return IDC_FILE_RECENT1 + entry; }

std::string EntryText(HMENU menu, int entry) {
  char text[kTextCapacity] = {};
  GetMenuStringA(menu, Command(entry), text, kTextCapacity, MF_BYCOMMAND);
  return text;
}

std::string PathOf(const std::string& text) { return text.size() > kPrefixLength ? text.substr(kPrefixLength) : ""; }

// Writes "&<n> path" into the entry; an entry without a path is greyed.
void SetEntry(HMENU menu, int entry, const std::string& path) {
  const std::string text = "&" + tolq::FormatInteger(entry + 1) + " " + path;
  ModifyMenuA(menu, Command(entry), MF_BYCOMMAND | MF_STRING | (path.empty() ? MF_GRAYED : MF_ENABLED),
              Command(entry), text.c_str());
}

int FindEntry(HMENU menu, const std::string& path, int entries) {
  for (int entry = 0; entry < entries; ++entry)
    if (lstrcmpiA(PathOf(EntryText(menu, entry)).c_str(), path.c_str()) == 0)
      return entry;
  return -1;
}

std::string SettingName(int entry) { return "File" + std::to_string(entry + 1); }

}  // namespace

void LoadRecentFiles(HMENU menu) {
  for (int entry = 0; entry < kEntries; ++entry) {
    const std::string text = ReadTextSetting(SettingName(entry).c_str());
    if (PathOf(text).empty())
      return;
    SetEntry(menu, entry, PathOf(text));
  }
}

void SaveRecentFiles(HMENU menu) {
  for (int entry = 0; entry < kEntries; ++entry)
    WriteTextSetting(SettingName(entry).c_str(), EntryText(menu, entry));
}

void AddRecentFile(HMENU menu, const std::string& path) {
  // The last entry needs no search, because a path found there or nowhere gives the same start, 3,
  // and the last entry is overwritten. A path at index 2 moves only entries 1 and 0 down, so entry
  // 3 stays.
  int start = FindEntry(menu, path, kEntries - 1);
  if (start < 0)
    start = kEntries - 1;
  // Runs from the bottom up so that each path is copied before its entry is overwritten.
  for (int entry = start - 1; entry >= 0; --entry)
    SetEntry(menu, entry + 1, PathOf(EntryText(menu, entry)));
  SetEntry(menu, 0, path);
}

void RemoveRecentFile(HMENU menu, const std::string& path) {
  const int found = FindEntry(menu, path, kEntries);
  if (found < 0)
    return;
  for (int entry = found; entry < kEntries - 1; ++entry)
    SetEntry(menu, entry, PathOf(EntryText(menu, entry + 1)));
  SetEntry(menu, kEntries - 1, "");
}

std::string RecentFilePath(HMENU menu, UINT command) {
  if (command < IDC_FILE_RECENT1 || command > IDC_FILE_RECENT4)
    return {};
  return PathOf(EntryText(menu, static_cast<int>(command - IDC_FILE_RECENT1)));
}
