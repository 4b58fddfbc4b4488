// The common open and save boxes of the programs: a filter from string resources and
// patterns, the folder to start in, the name proposed.
#pragma once
#include <windows.h>

#include <initializer_list>
#include <string>
#include <vector>

struct FilterEntry {
  UINT description;     // string resource
  const char* pattern;  // e.g. "*.wvr"
};

// The box's filter: per entry the description, a blank and the pattern as the shown name,
// then the pattern, each zero-terminated; one more zero at the end.
std::string FileFilter(std::initializer_list<FilterEntry> entries);

enum class FileBox { Open, Save };

struct FileBoxRequest {
  FileBox kind;
  std::string folder;                   // where the box starts; empty: the current folder
  std::string filter;                   // zero-terminated description/pattern pairs
  UINT title;                           // string resource of the caption, or 0
  const char* extension;                // appended when the user types none
  const char* proposedFrom = nullptr;   // path whose file title is proposed as name
  // When set, the extension of each filter entry in its order (null: none), which the box
  // adds to a name typed without one, in step with the entry the user picks; `extension`
  // is then unused.
  const std::vector<const char*>* extensionByFilter = nullptr;
};

struct ChosenFile {
  std::string path;    // empty when the user cancelled
  std::string folder;  // the folder part of path, with its trailing backslash
  int filterIndex = 0;  // 1 for the first entry of the filter
};

// Shows the common open or save box owned by the active box owner (MessageBoxes.h); the box
// keeps the current directory. A title of 0 leaves the box its own caption.
ChosenFile ShowFileBox(const FileBoxRequest& request);
