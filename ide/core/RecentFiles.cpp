/*
 * Keeps the list of recent files in the menu texts themselves; there is no second copy in memory.
 * Each change reads a path with PathOf(EntryText) and writes it back with SetEntry, which renews
 * the number. The settings hold the full texts, prefix included.
 */
#include "ide/core/RecentFiles.h"

#include "base/NumberText.h"
#include "ide/core/ServiceSettings.h"

namespace {

constexpr int kEntries = kRecentFileEntries;
constexpr size_t kPrefixLength = 3;  // "&1 "
constexpr int kTextCapacity = 264;

std::string EntryText(const RecentFileItems& items, int entry) {
  char text[kTextCapacity] = {};
  GetMenuStringA(items.menu, items.Command(entry), text, kTextCapacity, MF_BYCOMMAND);
  return text;
}

std::string PathOf(const std::string& text) { return text.size() > kPrefixLength ? text.substr(kPrefixLength) : ""; }

// Writes "&<n> path" into the entry; an entry without a path is greyed.
void SetEntry(const RecentFileItems& items, int entry, const std::string& path) {
  // An empty path leaves just the prefix, such as "&2 ", which PathOf reads as empty again.
  const std::string text = "&" + tolq::FormatInteger(entry + 1) + " " + path;
  ModifyMenuA(items.menu, items.Command(entry),
              MF_BYCOMMAND | MF_STRING | (path.empty() ? MF_GRAYED : MF_ENABLED), items.Command(entry), text.c_str());
}

int FindEntry(const RecentFileItems& items, const std::string& path, int entries) {
  for (int entry = 0; entry < entries; ++entry)
    if (lstrcmpiA(PathOf(EntryText(items, entry)).c_str(), path.c_str()) == 0)
      return entry;
  return -1;
}

std::string SettingName(int entry) { return "File" + std::to_string(entry + 1); }

}  // namespace

void LoadRecentFiles(const RecentFileItems& items) {
  for (int entry = 0; entry < kEntries; ++entry) {
    const std::string text = ReadTextSetting(SettingName(entry).c_str());
    // The first empty setting ends the list; the entries from there on keep their menu texts.
    if (PathOf(text).empty())
      return;
    SetEntry(items, entry, PathOf(text));
  }
}

void SaveRecentFiles(const RecentFileItems& items) {
  for (int entry = 0; entry < kEntries; ++entry)
    WriteTextSetting(SettingName(entry).c_str(), EntryText(items, entry));
}

void AddRecentFile(const RecentFileItems& items, const std::string& path) {
  // The last entry is not searched, as it is overwritten either way.
  int start = FindEntry(items, path, kEntries - 1);
  if (start < 0)
    start = kEntries - 1;
  // Runs upwards so that each entry is read before it is overwritten: adding C to A, B, C, D gives
  // C, A, B, D.
  for (int entry = start - 1; entry >= 0; --entry)
    SetEntry(items, entry + 1, PathOf(EntryText(items, entry)));
  SetEntry(items, 0, path);
}

void RemoveRecentFile(const RecentFileItems& items, const std::string& path) {
  const int found = FindEntry(items, path, kEntries);
  if (found < 0)
    return;
  // Runs downwards for the same reason: removing B from A, B, C, D leaves A, C, D and an empty
  // entry.
  for (int entry = found; entry < kEntries - 1; ++entry)
    SetEntry(items, entry, PathOf(EntryText(items, entry + 1)));
  SetEntry(items, kEntries - 1, "");
}

std::string RecentFilePath(const RecentFileItems& items, UINT command) {
  if (command < items.first || command >= items.first + kRecentFileEntries)
    return {};
  return PathOf(EntryText(items, static_cast<int>(command - items.first)));
}
