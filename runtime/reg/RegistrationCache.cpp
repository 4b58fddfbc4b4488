/*
 * Keeps one binary registry value per library, named by the library's path, with the stamp the
 * file had when it was loaded. A pass opens the cache once, looks each library up with Known and,
 * after a load, stores the answer with Remember; both note the path in seen_. ForgetUnseen deletes
 * the values whose names are not in seen_, so it must follow the whole scan: called earlier, it
 * would drop the records of libraries not yet reached.
 */
#include "reg/RegistrationCache.h"

#include <vector>

#include "StubInfo.h"

namespace tolq::registration {

namespace {

// The longest value name the registry holds, with its terminator.
constexpr DWORD kValueNameSize = 16384;

}  // namespace

RegistrationCache RegistrationCache::Open() {
  RegistrationCache cache;
  HKEY runtimes = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kRuntimeKey, 0, KEY_CREATE_SUB_KEY, &runtimes) == ERROR_SUCCESS) {
    tolq::UniqueRegKey runtimeKey(runtimes);
    cache.writable_ = RegCreateKeyExA(runtimeKey.get(), kRegistrationCacheKey, 0, nullptr, 0,
                                      KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, cache.key_.put(),
                                      nullptr) == ERROR_SUCCESS;
  }
  // Without the right to write, the records an administrator's start kept still spare loads.
  if (!cache.writable_) {
    std::string recordsKey(kRuntimeKey);
    recordsKey.append("\\").append(kRegistrationCacheKey);
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, recordsKey.c_str(), 0, KEY_QUERY_VALUE, cache.key_.put()) != ERROR_SUCCESS)
      cache.key_.reset();
  }
  return cache;
}

std::optional<RegistrationRecord> RegistrationCache::Known(const std::string& path,
                                                           const RegistrationStamp& stamp) {
  // Noted before the checks, so that a library whose record is outdated or absent still counts as
  // found.
  seen_.insert(path);
  if (!key_)
    return std::nullopt;
  // One byte more than a record, so that a longer value reads as too long, not as a record.
  struct {
    RegistrationRecord record;
    char beyond;
  } read{};
  DWORD type = REG_NONE;
  DWORD size = sizeof read;
  if (RegQueryValueExA(key_.get(), path.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&read), &size) !=
          ERROR_SUCCESS ||
      !IsSoundRegistrationRecord(type, size, read.record) || !(read.record.stamp == stamp))
    return std::nullopt;
  return read.record;
}

void RegistrationCache::Remember(const std::string& path, const RegistrationStamp& stamp, RegistrationKind kind,
                                 const GUID& classId) {
  seen_.insert(path);
  // A write time of zero is what a stamp holds when the file could not be opened, so it cannot
  // show a later change.
  if (!writable_ || (stamp.writtenLow == 0 && stamp.writtenHigh == 0))
    return;
  RegistrationRecord record{};
  record.size = sizeof record;
  record.kind = kind;
  record.stamp = stamp;
  if (kind == kRegistrationClassId)
    record.classId = classId;
  RegSetValueExA(key_.get(), path.c_str(), 0, REG_BINARY, reinterpret_cast<const BYTE*>(&record), sizeof record);
}

void RegistrationCache::ForgetUnseen() {
  if (!writable_)
    return;
  // Names are collected first and deleted afterwards, since deleting during the enumeration shifts
  // the indexes and could make it skip a value.
  std::vector<std::string> unseen;
  std::vector<char> name(kValueNameSize);
  for (DWORD index = 0;; ++index) {
    // Reset each round, because the call overwrites it with the length of the name found.
    DWORD length = kValueNameSize;
    const LONG result = RegEnumValueA(key_.get(), index, name.data(), &length, nullptr, nullptr, nullptr, nullptr);
    if (result == ERROR_MORE_DATA)
      continue;  // no name of a path
    if (result != ERROR_SUCCESS)
      break;
    std::string found(name.data(), length);
    if (!seen_.count(found))
      unseen.push_back(std::move(found));
  }
  for (const std::string& gone : unseen)
    RegDeleteValueA(key_.get(), gone.c_str());
}

}  // namespace tolq::registration
