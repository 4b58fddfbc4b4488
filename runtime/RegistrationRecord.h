// What the registration library keeps of each component library it has asked for its class id,
// so that an unchanged library is not loaded again at the next start: one binary value per
// library, named by the library's full path, in a subkey of the run-time key.
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "StubInfo.h"

// Below the run-time key; the stub and the registration's own folder scan pass it by, as its
// name is no "Version <number>" and it has no "ModanDir". The stub of every built program ends
// its scan at a subkey name longer than it reads, so this name stays shorter: a longer one
// kept built programs from finding their run time.
inline constexpr char kRegistrationCacheKey[] = "Library Records";
static_assert(sizeof kRegistrationCacheKey <= kStubSubkeyNameSize);

// What the library's load told.
enum RegistrationKind : uint32_t {
  kRegistrationClassId = 1,    // DllGetInfo gave the class id of the record
  kRegistrationNoGetInfo = 2,  // it loaded, and has no DllGetInfo
};

// The file as it was when the library was asked: a record counts only while the file still
// has exactly these.
struct RegistrationStamp {
  uint64_t version;  // dwFileVersionMS in the high word, dwFileVersionLS in the low one
  uint32_t writtenLow;
  uint32_t writtenHigh;
  uint64_t fileSize;
};
static_assert(sizeof(RegistrationStamp) == 24);
static_assert(offsetof(RegistrationStamp, writtenLow) == 8);
static_assert(offsetof(RegistrationStamp, fileSize) == 16);

struct RegistrationRecord {
  uint32_t size;  // sizeof(RegistrationRecord): any other value is no record of this layout
  RegistrationKind kind;
  RegistrationStamp stamp;
  GUID classId;  // all zero unless kind is kRegistrationClassId
};
static_assert(sizeof(RegistrationRecord) == 48);
static_assert(offsetof(RegistrationRecord, kind) == 4);
static_assert(offsetof(RegistrationRecord, stamp) == 8);
static_assert(offsetof(RegistrationRecord, classId) == 32);

inline bool operator==(const RegistrationStamp& a, const RegistrationStamp& b) {
  return a.version == b.version && a.writtenLow == b.writtenLow && a.writtenHigh == b.writtenHigh &&
         a.fileSize == b.fileSize;
}

// Whether the bytes read from the registry are a sound record: the binary type, the exact
// size, its own size word, a known kind, a write time (a file without one is never kept) and
// no class id beside "no DllGetInfo".
inline bool IsSoundRegistrationRecord(DWORD type, DWORD byteCount, const RegistrationRecord& record) {
  if (type != REG_BINARY || byteCount != sizeof(RegistrationRecord) || record.size != sizeof(RegistrationRecord))
    return false;
  if (record.stamp.writtenLow == 0 && record.stamp.writtenHigh == 0)
    return false;
  switch (record.kind) {
    case kRegistrationClassId:
      return true;
    case kRegistrationNoGetInfo:
      return record.classId == GUID{};
  }
  return false;
}
