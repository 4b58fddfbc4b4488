// TolqSys, the operating-system library: its identifier, its catalogue by type number and
// the library-wide state (the process watch table and the environment taken at load).
#pragma once
#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "framework/ElemObject.h"

// {EC56D623-8510-4957-925C-B3F15B335069}
inline constexpr CLSID CLSID_TolqSys = {0xEC56D623, 0x8510, 0x4957, {0x92, 0x5C, 0xB3, 0xF1, 0x5B, 0x33, 0x50, 0x69}};

namespace tolq::sys {

enum SysType {
  kTypeFile = 1,
  kTypeDirectory = 2,
  kTypeDirectoryNames = 3,
  kTypeRegistry = 4,
  kTypeFileSearch = 5,
  kTypeEnvironmentVariable = 6,
  kTypeFileAttributes = 7,
  kTypeDriveAttributes = 8,
  kTypeKonvertFAttributes = 9,
  kTypeCreateProcess = 10,
  kTypeInsertFAttributes = 11,
  kTypeDriveLogical = 12,
  kTypeEnumEnvironment = 13,
  kTypeHelp = 14,
  kTypeCommandLine = 15,
};
inline constexpr int kSysClassCount = 15;

// The element of a catalogue type: S_OK (null when memory ran out), E_FAIL for another number.
HRESULT CreateSysElement(int type, CElemObjectUnknown** element);

// The library's attach and detach work: attach empties the process watch table and takes the
// environment; detach releases both. Returns TRUE.
BOOL SysLibraryMain(DWORD reason);

class CCreateProcess;

// One pending process watch: its thread timer and the component whose program it polls.
struct ProcessWatch {
  UINT_PTR timer;
  CCreateProcess* owner;
};
// The library's watch table.
std::vector<ProcessWatch>& ProcessWatchTable();
// The timer procedure of every watch.
void CALLBACK OnProcessTimer(HWND, UINT, UINT_PTR timer, DWORD);

// The environment as it was when the library was loaded: {name, value}, entries that begin
// with "=" left out.
const std::vector<std::pair<std::string, std::string>>& EnvironmentSnapshot();
void TakeEnvironmentSnapshot();

}  // namespace tolq::sys
