/*
 * Appends records to the end of one byte vector and hands them out again through a single read
 * position. Writing does not move that position and reading does not change the bytes, so the two
 * may alternate. The checks come before any change, so a throw from writing or reading leaves
 * content and position as they were.
 */
#include "Blob.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <ctime>
#include <new>

namespace tolq {

namespace {

constexpr std::size_t kLengthBytes = sizeof(std::int32_t);

// Keeps "no text" apart from empty text: null becomes an empty optional, which the exception's
// getters turn back into null.
std::optional<std::string> CopyText(const char* text) {
  if (!text)
    return std::nullopt;
  return std::string(text);
}

[[noreturn]] void ThrowOutOfMemory(const char* context) {
  throw CException(-1, context, "out of memory");
}

[[noreturn]] void ThrowOutOfData() {
  throw CException(-2, "CBlob::GetData", "out of data");
}

}  // namespace

CException::CException(int code, const char* context, const char* message)
    : code_(code),
      context_(CopyText(context)),
      message_(CopyText(message)),
      time_(static_cast<std::int32_t>(std::time(nullptr))) {}

CBlob::CBlob(const void* data, int length) {
  if (length < 0)
    ThrowOutOfMemory("CBlob::CBlob");
  const auto* first = static_cast<const unsigned char*>(data);
  try {
    bytes_.assign(first, first + length);
  } catch (const std::bad_alloc&) {
    ThrowOutOfMemory("CBlob::CBlob");
  }
}

int CBlob::WriteData(const void* data, int length) {
  // The content must stay addressable by a 32-bit size; a negative length cannot be stored.
  if (length < 0 || static_cast<std::size_t>(length) > INT_MAX - kLengthBytes - bytes_.size())
    ThrowOutOfMemory("CBlob::WriteData");
  try {
    // Grows by doubling, so that many small records cost linear time.
    const std::size_t needed = bytes_.size() + kLengthBytes + length;
    // Reserving up front keeps both inserts below from allocating, so a record is never left half
    // written. With capacity 100 and 104 bytes needed it reserves 200; with 300 needed it reserves
    // 300.
    if (needed > bytes_.capacity())
      bytes_.reserve(std::max(needed, std::min<std::size_t>(2 * bytes_.capacity(), INT_MAX)));
  } catch (const std::bad_alloc&) {
    ThrowOutOfMemory("CBlob::WriteData");
  }
  const std::int32_t head = length;
  const auto* headBytes = reinterpret_cast<const unsigned char*>(&head);
  const auto* first = static_cast<const unsigned char*>(data);
  bytes_.insert(bytes_.end(), headBytes, headBytes + kLengthBytes);
  bytes_.insert(bytes_.end(), first, first + length);
  return 0;
}

int CBlob::GetData(const void** data, int* length, bool advance) {
  // This cannot wrap around: the position moves only past records already checked against the end,
  // and the content never shrinks.
  const std::size_t remaining = bytes_.size() - readPosition_;
  if (remaining < kLengthBytes)
    ThrowOutOfData();
  std::int32_t recordLength;
  // Copied out because a record may start at any address: after a first record of 3 bytes the next
  // length lies at offset 7.
  std::memcpy(&recordLength, bytes_.data() + readPosition_, kLengthBytes);
  // A damaged length must never hand out bytes behind the end of the content.
  if (recordLength < 0 || static_cast<std::size_t>(recordLength) > remaining - kLengthBytes)
    ThrowOutOfData();
  *length = recordLength;
  *data = recordLength ? bytes_.data() + readPosition_ + kLengthBytes : nullptr;
  if (advance)
    readPosition_ += kLengthBytes + recordLength;
  return 0;
}

void CBlob::GetBuffer(const void** data, int* size) const {
  *data = bytes_.empty() ? nullptr : bytes_.data();
  *size = static_cast<int>(bytes_.size());
}

}  // namespace tolq
