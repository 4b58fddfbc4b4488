// The hand-off record between the stub of a built application and the run-time library, and
// the stub's marker. The stub fills the record and passes it to the run time's ordinal 2.
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>

// The marker is 24 characters; the builder writes the application data's offset as 8 decimal
// digits into its last 8 characters.
inline constexpr int kStubMarkerLength = 24;
inline constexpr int kStubMarkerDigitsAt = 16;
inline constexpr int kStubMarkerDigits = 8;
inline constexpr int kStubVersionSize = 32;

// The three record layouts the run time knows, by their size word.
enum StubInfoSize : int32_t {
  kStubInfoWithoutVersion = 36,
  kStubInfoWithVersion = 68,
  kStubInfoWithMode = 72,  // the one the stub writes
};

// Mode word of the 72-byte layout.
enum StubMode : int32_t {
  kStubModeApplication = 0,
  kStubModeEmbedded = 1,
};

struct StubInfoRecord {
  int32_t size;
  int32_t dataOffset;  // 0: no application data appended
  char marker[kStubMarkerLength + 1];
  char version[kStubVersionSize];
  char padding[3];
  int32_t mode;
};
static_assert(sizeof(StubInfoRecord) == 72);
static_assert(offsetof(StubInfoRecord, dataOffset) == 4);
static_assert(offsetof(StubInfoRecord, marker) == 8);
static_assert(offsetof(StubInfoRecord, version) == 33);
static_assert(offsetof(StubInfoRecord, padding) == 65);
static_assert(offsetof(StubInfoRecord, mode) == 68);

// The value of the marker's last 8 characters as a decimal number, stopping at the first
// character that is no digit.
inline int32_t StubMarkerOffset(const char* marker) {
  int32_t value = 0;
  for (int i = kStubMarkerDigitsAt; i < kStubMarkerLength; ++i) {
    const char digit = marker[i];
    if (digit < '0' || digit > '9')
      break;
    value = value * 10 + (digit - '0');
  }
  return value;
}

// The run time's exports, by ordinal only.
enum RuntimeOrdinal : int {
  kOrdinalRun = 1,
  kOrdinalCheckStubInfo = 2,
  kOrdinalLeave = 3,
  kOrdinalFirstWindow = 4,
  kOrdinalRequest = 5,
};
using RuntimeRunProc = int(WINAPI*)(HINSTANCE instance, HINSTANCE previous, char* commandLine, int showCommand);
using RuntimeCheckStubInfoProc = int(WINAPI*)(const StubInfoRecord* record);
using RuntimeLeaveProc = int(WINAPI*)(int32_t ignored);
// The run time's export of the ordinal as the function it is (null when missing): the address
// goes through a plain pointer, since GetProcAddress's own type says nothing of the export.
template <class Proc>
Proc RuntimeExport(HMODULE runtime, RuntimeOrdinal ordinal) {
  return reinterpret_cast<Proc>(reinterpret_cast<void*>(GetProcAddress(runtime, MAKEINTRESOURCEA(ordinal))));
}

// Where the installed run-time versions are registered: one subkey "Version <number>" each,
// with the value "ModanDir", the folder of the run-time library.
inline constexpr const char* kRuntimeKey = "SOFTWARE\\Brantwick\\Tolq RTL";
// The stub reads the run-time key's subkey names into this many bytes; a longer name ends its
// scan for "Version <number>" keys.
inline constexpr DWORD kStubSubkeyNameSize = 20;
inline constexpr const char* kRuntimeFolderValue = "ModanDir";
inline constexpr const char* kRuntimeLibraryName = "tolqrt.dll";
