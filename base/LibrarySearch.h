// Where a program's libraries loaded by name are looked for: never in the current directory
// (a folder of the user's files, where someone could plant a library).
#pragma once
#include <windows.h>

namespace tolq {

// The first call of every program: the program's own folder takes the current directory's
// place in the library search (the own folder is searched first in any case, so nothing else
// is found than before). An empty folder would mean the same on Windows, but Wine takes it for
// no setting at all and goes on searching the current directory; it is set only when the
// program's folder is not known.
inline void KeepCurrentDirectoryOutOfLibrarySearch() {
  char folder[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameA(nullptr, folder, MAX_PATH);
  if (length > 0 && length < MAX_PATH) {
    for (DWORD end = length; end > 0; --end) {
      if (folder[end - 1] == '\\') {
        folder[end] = '\0';
        if (SetDllDirectoryA(folder))
          return;
        break;
      }
    }
  }
  SetDllDirectoryA("");
}

}  // namespace tolq
