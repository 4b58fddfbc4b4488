// The editor record at the start of the editor element's state: raster settings and
// watch points, written as three records {int32 length, bytes}:
//   1. raster record (RasterRecord, 32 bytes)
//   2. watch record: int32 n, then n WatchTriple in ascending key order
//   3. an empty record
// The older "EdVers. 01.0000" is the raster record alone.
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "framework/StateBuffer.h"

namespace tolq::editor {

inline constexpr char kEditorVersion0[] = "EdVers. 01.0000";
inline constexpr char kEditorVersion1[] = "EdVers. 01.0001";

struct RasterRecord {
  char version[kVersionTextSize];
  int32_t symbolX;
  int32_t symbolY;
  int32_t connectionX;
  int32_t connectionY;
};
static_assert(sizeof(RasterRecord) == 32);
static_assert(offsetof(RasterRecord, symbolX) == 16 && offsetof(RasterRecord, connectionY) == 28);

struct WatchTriple {
  int32_t pinCode;       // low word of the key
  int32_t watchedId;     // high word of the key
  int32_t watchId;       // element id of the watch component
};
static_assert(sizeof(WatchTriple) == 12);

// Version of an editor record: 0 none (nothing to consume), 1 "EdVers. 01.0000",
// 2 "EdVers. 01.0001".
int EditorRecordVersion(const void* record, int length);

struct Raster {
  int32_t x;
  int32_t y;
};

// Symbol and connection raster as the user set them, and as snapping uses them: a
// negative stored x switches the raster off (effective 1 and 1).
class RasterSettings {
 public:
  Raster StoredSymbol() const { return storedSymbol_; }
  Raster StoredConnection() const { return storedConnection_; }
  Raster EffectiveSymbol() const { return Effective(storedSymbol_); }
  Raster EffectiveConnection() const { return Effective(storedConnection_); }
  void SetStored(Raster symbol, Raster connection) {
    storedSymbol_ = symbol;
    storedConnection_ = connection;
  }
  RasterRecord ToRecord() const;
  void FromRecord(const RasterRecord& record);

 private:
  static Raster Effective(Raster stored) { return stored.x < 0 ? Raster{1, 1} : stored; }
  Raster storedSymbol_{10, 10};
  Raster storedConnection_{5, 5};
};

// Watch points: key = watched element id * 2^32 + pin code (signed 64-bit order),
// value = element id of the hidden watch component.
class WatchMap {
 public:
  static int64_t Key(int32_t elementId, int32_t pinCode) {
    return static_cast<int64_t>(static_cast<uint64_t>(static_cast<uint32_t>(elementId)) << 32 |
                                static_cast<uint32_t>(pinCode));
  }
  const std::map<int64_t, int32_t>& Entries() const { return entries_; }
  void Set(int64_t key, int32_t watchId) { entries_[key] = watchId; }
  bool Remove(int64_t key) { return entries_.erase(key) != 0; }
  void Clear() { entries_.clear(); }

  // The watch record: int32 n, then n triples.
  std::vector<BYTE> ToRecord() const;
  // Replaces the entries by the record's triples (a repeated key keeps the last value);
  // false, with the map left empty, when the record does not hold its count of triples.
  bool FromRecord(const void* record, int length);

 private:
  std::map<int64_t, int32_t> entries_;
};

}  // namespace tolq::editor
