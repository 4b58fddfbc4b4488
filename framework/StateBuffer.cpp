/*
 * Writes and reads a saved state as one block: a 4-byte head, then records of a 4-byte length and
 * that many bytes, with markers (the head value again and a section id) between them. Writing runs
 * from BeginWriting over the appends to TakeWritten, reading from BeginReading to EndReading over
 * a block that stays the caller's. Both share position_, so an object does one at a time. When
 * memory runs out the block is dropped, and appends fail until the next BeginWriting.
 */
#include "StateBuffer.h"

#include <objbase.h>

#include <climits>

namespace tolq {

StateBuffer::~StateBuffer() { CoTaskMemFree(written_); }

// Room for `bytes` more behind the position. The buffer grows by half its size at least, so
// appending record by record takes amortised constant time.
bool StateBuffer::Reserve(int bytes) {
  // Written as a subtraction because position_ + bytes could overflow.
  if (bytes < 0 || position_ > INT_MAX - bytes) {
    Drop();
    return false;
  }
  const int needed = position_ + bytes;
  if (written_ && needed <= capacity_)
    return true;
  const int larger = capacity_ > INT_MAX - capacity_ / 2 ? INT_MAX : capacity_ + capacity_ / 2;
  // With a capacity of 1000, a need of 1001 gives 1500 and a need of 2000 gives 2000, unless
  // kFirstCapacity is larger.
  const int capacity = std::max({needed, larger, kFirstCapacity});
  void* grown = CoTaskMemRealloc(written_, capacity);
  // A failed CoTaskMemRealloc leaves the old block allocated, so Drop still has to free it.
  if (!grown) {
    Drop();
    return false;
  }
  written_ = static_cast<BYTE*>(grown);
  capacity_ = capacity;
  return true;
}

void StateBuffer::Drop() {
  CoTaskMemFree(written_);
  written_ = nullptr;
  capacity_ = 0;
}

bool StateBuffer::BeginWriting() {
  Drop();
  read_ = nullptr;
  length_ = 0;
  position_ = 0;
  if (!Reserve(4))
    return false;
  std::memcpy(written_, &kStateHead, 4);
  position_ = 4;
  return true;
}

bool StateBuffer::Append(const void* data, int length) {
  if (!written_ || length < 0 || length > INT_MAX - 4 || !Reserve(length + 4))
    return false;
  std::memcpy(written_ + position_, &length, 4);
  if (length > 0)
    std::memcpy(written_ + position_ + 4, data, length);
  position_ += length + 4;
  return true;
}

// A marker reads like a record of length -1: NextRecord stops at it, SeekSection steps over it.
bool StateBuffer::AppendMarker(int32_t id) {
  if (!written_ || !Reserve(8))
    return false;
  std::memcpy(written_ + position_, &kStateHead, 4);
  std::memcpy(written_ + position_ + 4, &id, 4);
  position_ += 8;
  return true;
}

bool StateBuffer::StartsWithHead() const {
  int32_t head = 0;
  if (written_ && position_ >= 4)
    std::memcpy(&head, written_, 4);
  return head == kStateHead;
}

void StateBuffer::TakeWritten(void** buffer, int* length) {
  *buffer = written_;
  *length = written_ ? position_ : 0;
  // The block is the caller's now, to be freed with CoTaskMemFree; the destructor must not free it
  // too.
  written_ = nullptr;
  capacity_ = 0;
  position_ = 0;
}

void StateBuffer::BeginReading(const void* buffer, int length) {
  Drop();
  read_ = static_cast<const BYTE*>(buffer);
  length_ = (read_ && length > 0) ? length : 0;
  int32_t head = 0;
  position_ = (ReadWord(0, &head) && head == kStateHead) ? 4 : 0;
}

void StateBuffer::EndReading() {
  read_ = nullptr;
  length_ = 0;
  position_ = 0;
}

bool StateBuffer::ReadWord(int offset, int32_t* value) const {
  // In a block of 12 bytes the last valid offset is 8; below 4 bytes the limit is negative and
  // refuses every offset.
  if (offset < 0 || offset > length_ - 4)
    return false;
  std::memcpy(value, read_ + offset, 4);
  return true;
}

bool StateBuffer::NextRecord(const void** data, int* length, bool advance) {
  *data = nullptr;
  *length = 0;
  int32_t n = 0;
  if (!ReadWord(position_, &n) || n < 0 || n > length_ - position_ - 4)
    return false;  // end, marker (-1) or a length that reaches past the end
  *data = read_ + position_ + 4;
  *length = n;
  if (advance)
    position_ += 4 + n;
  return true;
}

// Moves position_ only when the section is found, to the first record behind its marker. From 4, a
// record of 10 bytes leads to 18, and a marker there to 26.
int StateBuffer::SeekSection(int32_t id, int mode) {
  int32_t head = 0;
  if (!ReadWord(0, &head) || head != kStateHead)
    return SEEK_NO_HEAD;
  int at;
  if (mode == SEEK_FROM_CURRENT)
    at = position_;
  else if (mode == SEEK_FROM_START)
    at = 4;
  else
    return SEEK_BAD_MODE;
  int32_t word = 0;
  while (ReadWord(at, &word)) {
    if (word == kStateHead) {
      int32_t found = 0;
      if (!ReadWord(at + 4, &found))
        break;
      at += 8;
      if (found == id) {
        position_ = at;
        return SEEK_FOUND;
      }
    } else if (word < 0 || word > length_ - at - 4) {
      break;  // damaged length: nothing behind it can be trusted
    } else {
      at += 4 + word;
    }
  }
  return SEEK_NOT_FOUND;
}

bool RecordReader::HasVersion(const char* version) const {
  return length_ >= kVersionTextSize &&
         std::strncmp(reinterpret_cast<const char*>(data_), version, kVersionTextSize) == 0;
}

// A failure is lasting: ok_ stays false and later calls fail even if their bytes are there. A null
// out skips the bytes.
bool RecordReader::Take(void* out, int bytes) {
  if (!ok_ || bytes < 0 || bytes > length_ - offset_) {
    ok_ = false;
    return false;
  }
  if (out)
    std::memcpy(out, data_ + offset_, bytes);
  offset_ += bytes;
  return true;
}

}  // namespace tolq
