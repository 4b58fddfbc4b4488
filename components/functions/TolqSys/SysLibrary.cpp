/*
 * Creates the components by catalogue number and keeps two process-wide tables, the process
 * watches and the environment read at attach. SysLibraryMain fills or empties both at attach and
 * gives up their storage at detach. While a watched program runs, OnProcessTimer leaves its watch
 * in place; once it has ended, the watch leaves the table and only then is its owner told.
 */
#include "SysLibrary.h"

#include <cstring>
#include <new>

#include "SysElements.h"

namespace tolq::sys {

// An unknown number leaves *element untouched, so the result must be tested before the pointer,
// and after S_OK the pointer still needs a null test.
HRESULT CreateSysElement(int type, CElemObjectUnknown** element) {
  switch (type) {
    case kTypeFile: *element = new (std::nothrow) CFile; return S_OK;
    case kTypeDirectory: *element = new (std::nothrow) CDirectory; return S_OK;
    case kTypeDirectoryNames: *element = new (std::nothrow) CDirectoryNames; return S_OK;
    case kTypeRegistry: *element = new (std::nothrow) CRegistry; return S_OK;
    case kTypeFileSearch: *element = new (std::nothrow) CFileSearch; return S_OK;
    case kTypeEnvironmentVariable: *element = new (std::nothrow) CEnvironmentVariable; return S_OK;
    case kTypeFileAttributes: *element = new (std::nothrow) CFileAttributes; return S_OK;
    case kTypeDriveAttributes: *element = new (std::nothrow) CDriveAttributes; return S_OK;
    case kTypeKonvertFAttributes: *element = new (std::nothrow) CKonvertFAttributes; return S_OK;
    case kTypeCreateProcess: *element = new (std::nothrow) CCreateProcess; return S_OK;
    case kTypeInsertFAttributes: *element = new (std::nothrow) CInsertFAttributes; return S_OK;
    case kTypeDriveLogical: *element = new (std::nothrow) CDriveLogical; return S_OK;
    case kTypeEnumEnvironment: *element = new (std::nothrow) CEnumEnvironment; return S_OK;
    case kTypeHelp: *element = new (std::nothrow) CHelp; return S_OK;
    case kTypeCommandLine: *element = new (std::nothrow) CCommandLine; return S_OK;
    default: return E_FAIL;
  }
}

namespace {
std::vector<std::pair<std::string, std::string>>& Snapshot() {
  static std::vector<std::pair<std::string, std::string>> snapshot;
  return snapshot;
}
}  // namespace

std::vector<ProcessWatch>& ProcessWatchTable() {
  static std::vector<ProcessWatch> table;
  return table;
}

const std::vector<std::pair<std::string, std::string>>& EnvironmentSnapshot() { return Snapshot(); }

void TakeEnvironmentSnapshot() {
  std::vector<std::pair<std::string, std::string>> entries;
  if (char* block = GetEnvironmentStringsA()) {
    for (const char* entry = block; *entry; entry += std::strlen(entry) + 1) {
      // The name would be empty here: Windows keeps each drive's current directory in entries such
      // as "=C:=C:\dir".
      if (*entry == '=')
        continue;
      // Only the first "=" separates, so "A=b=c" becomes {"A", "b=c"}.
      const char* separator = std::strchr(entry, '=');
      if (separator)
        entries.emplace_back(std::string(entry, separator), std::string(separator + 1));
      else
        entries.emplace_back(std::string(entry), std::string());
    }
    FreeEnvironmentStringsA(block);
  }
  // Replaces the old list in one step once the new one is complete; without an environment block
  // the snapshot becomes empty.
  Snapshot().swap(entries);
}

BOOL SysLibraryMain(DWORD reason) {
  Guarded([&] {
    if (reason == DLL_PROCESS_ATTACH) {
      ProcessWatchTable().clear();
      TakeEnvironmentSnapshot();
    } else if (reason == DLL_PROCESS_DETACH) {
      // Swapping with an empty temporary releases the storage at once, where clear() would keep
      // the capacity.
      std::vector<ProcessWatch>().swap(ProcessWatchTable());
      std::vector<std::pair<std::string, std::string>>().swap(Snapshot());
    }
  });
  return TRUE;
}

void CALLBACK OnProcessTimer(HWND, UINT, UINT_PTR timer, DWORD) {
  Guarded([&] {
    std::vector<ProcessWatch>& table = ProcessWatchTable();
    for (auto entry = table.begin(); entry != table.end(); ++entry) {
      if (entry->timer != timer)
        continue;
      // Copied out because erase() invalidates the iterator before the owner is called.
      CCreateProcess* owner = entry->owner;
      if (owner->ProcessRunning())
        return;
      // Out of the table before the output: whatever the delivery does, the watch is gone.
      KillTimer(nullptr, timer);
      table.erase(entry);
      owner->WatchEnded();
      return;
    }
  });
}

}  // namespace tolq::sys
