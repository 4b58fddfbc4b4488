// The byte image of an element's state, and the cursor that writes and reads it.
//
// Layout (little-endian int32 unless said otherwise):
//   head     -1
//   records  of the most derived component class first
//   sections {-1, -3} window object, {-1, -2} view object, {-1, -1} element object,
//            each followed by that class's record
// A record is {int32 byte length n >= 0, n bytes}; a -1 where a length is expected is a
// section marker. Each record of the framework and of generated component code opens with
// a 16-byte, zero-padded version text. Buffers of old libraries have neither head nor
// markers: their records simply follow one another.
//
// Buffers come from diagram files: every read is checked against the buffer's end and a
// damaged length ends the reading instead of reaching past it.
#pragma once
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace tolq {

inline constexpr int32_t kStateHead = -1;
inline constexpr int32_t kSectionWindowObject = -3;
inline constexpr int32_t kSectionViewObject = -2;
inline constexpr int32_t kSectionElement = -1;
inline constexpr int kVersionTextSize = 16;

// Results of SeekSection.
enum SeekResult : int { SEEK_FOUND = 0, SEEK_NOT_FOUND = 1, SEEK_NO_HEAD = 2, SEEK_BAD_MODE = 3 };
// Modes of SeekSection.
enum SeekMode : int { SEEK_FROM_CURRENT = 0, SEEK_FROM_START = 1 };

class StateBuffer {
 public:
  StateBuffer() = default;
  StateBuffer(const StateBuffer&) = delete;
  StateBuffer& operator=(const StateBuffer&) = delete;
  ~StateBuffer();

  // Writing. BeginWriting starts a new buffer holding the head; the appends grow it with
  // the COM task allocator and return false (buffer dropped) when memory runs out.
  bool BeginWriting();
  bool Append(const void* data, int length);   // one record {length, bytes}
  bool AppendMarker(int32_t id);               // a section marker {-1, id}
  bool StartsWithHead() const;
  // Hands the written buffer to the caller (who frees it with CoTaskMemFree).
  void TakeWritten(void** buffer, int* length);

  // Reading a buffer that stays owned by the caller; the position starts behind the head
  // when there is one, else at 0.
  void BeginReading(const void* buffer, int length);
  void EndReading();
  // The next record; null and 0 at the end, at a marker or at a damaged length (the
  // position then stays).
  bool NextRecord(const void** data, int* length, bool advance);
  int SeekSection(int32_t id, int mode);

 private:
  static constexpr int kFirstCapacity = 64;
  bool Reserve(int bytes);
  void Drop();
  bool ReadWord(int offset, int32_t* value) const;

  BYTE* written_ = nullptr;   // owned while writing
  int capacity_ = 0;          // bytes allocated at written_
  const BYTE* read_ = nullptr;
  int position_ = 0;
  int length_ = 0;            // readable bytes; 0 while writing
};

// Reads the fields of one record in order; a field that the record does not hold in full
// is not read (its destination keeps its value) and every later read fails as well.
class RecordReader {
 public:
  RecordReader(const void* data, int length)
      : data_(static_cast<const BYTE*>(data)), length_(data ? length : 0) {}
  bool HasVersion(const char* version) const;
  bool Skip(int bytes) { return Take(nullptr, bytes); }
  template <class T>
  bool Read(T* value) { return Take(value, sizeof(T)); }
  bool Take(void* out, int bytes);
  int Remaining() const { return ok_ ? length_ - offset_ : 0; }

 private:
  const BYTE* data_;
  int length_;
  int offset_ = 0;
  bool ok_ = true;
};

// A version text as it opens a record: zero-padded to 16 bytes.
struct VersionText {
  char text[kVersionTextSize];
  explicit VersionText(const char* version) {
    std::memset(text, 0, sizeof text);
    std::memcpy(text, version, std::min(std::strlen(version), sizeof text - 1));
  }
};
static_assert(sizeof(VersionText) == kVersionTextSize);

}  // namespace tolq
