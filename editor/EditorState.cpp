/*
 * Converts raster settings and watch points to and from the bytes of the editor's state. Writing
 * uses the newer version text. RasterSettings::FromRecord does not look at that text, so
 * EditorRecordVersion is the place to tell the layouts apart beforehand.
 */
#include "EditorState.h"

#include <cstring>

namespace tolq::editor {

int EditorRecordVersion(const void* record, int length) {
  if (!record || length < kVersionTextSize)
    return 0;
  RecordReader reader(record, length);
  if (reader.HasVersion(kEditorVersion0))
    return 1;
  if (reader.HasVersion(kEditorVersion1))
    return 2;
  return 0;
}

RasterRecord RasterSettings::ToRecord() const {
  RasterRecord record{};
  std::memcpy(record.version, VersionText(kEditorVersion1).text, kVersionTextSize);
  record.symbolX = storedSymbol_.x;
  record.symbolY = storedSymbol_.y;
  record.connectionX = storedConnection_.x;
  record.connectionY = storedConnection_.y;
  return record;
}

void RasterSettings::FromRecord(const RasterRecord& record) {
  SetStored({record.symbolX, record.symbolY}, {record.connectionX, record.connectionY});
}

std::vector<BYTE> WatchMap::ToRecord() const {
  // Two entries give 4 + 2 * 12 = 28 bytes; the map's order supplies the ascending keys.
  const int32_t count = static_cast<int32_t>(entries_.size());
  std::vector<BYTE> bytes(sizeof count + entries_.size() * sizeof(WatchTriple));
  std::memcpy(bytes.data(), &count, sizeof count);
  BYTE* out = bytes.data() + sizeof count;
  for (const auto& [key, watchId] : entries_) {
    // The cast restores the sign of the low half: pin code -1 comes back as -1.
    const WatchTriple triple{static_cast<int32_t>(key & 0xFFFFFFFF), static_cast<int32_t>(key >> 32),
                             watchId};
    std::memcpy(out, &triple, sizeof triple);
    out += sizeof triple;
  }
  return bytes;
}

bool WatchMap::FromRecord(const void* record, int length) {
  entries_.clear();
  RecordReader reader(record, length);
  int32_t count = 0;
  // Dividing avoids an overflow from a huge count. With 24 bytes left at most 2 triples pass, so
  // the reads below cannot run short.
  if (!reader.Read(&count) || count < 0 || count > reader.Remaining() / int(sizeof(WatchTriple)))
    return false;
  for (int32_t i = 0; i < count; ++i) {
    WatchTriple triple{};
    reader.Read(&triple);
    entries_[Key(triple.watchedId, triple.pinCode)] = triple.watchId;
  }
  return true;
}

}  // namespace tolq::editor
