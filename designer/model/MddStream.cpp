/*
 * Decodes and encodes the basic values of a description file. The reader moves a cursor only after
 * a size check; a failure keeps the first status and moves the cursor to the end, so later reads
 * find nothing left. The writer appends to one byte vector in the forms the reader takes back.
 */
#include "MddStream.h"

#include <cstring>
#include <new>

namespace tolq::designer {

bool MddReader::Raw(void* out, std::size_t size) {
  if (!Ok() || Remaining() < size) {
    std::memset(out, 0, size);
    Fail(kMddShortRead);
    return false;
  }
  std::memcpy(out, pos_, size);
  pos_ += size;
  return true;
}

std::string MddReader::Field(std::size_t k) {
  if (!Ok() || Remaining() < k) {
    Fail(kMddShortRead);
    return {};
  }
  const char* text = reinterpret_cast<const char*>(pos_);
  std::size_t length = strnlen(text, k);
  // Eight text bytes without a zero in a field of 8 give 7 characters, yet the cursor still moves
  // by 8.
  if (length == k)
    length = k - 1;
  pos_ += k;
  return std::string(text, length);
}

std::string MddReader::String(std::size_t limit) {
  const std::int32_t n = I32();
  if (!Ok() || n <= 0)
    return {};
  return Text(n, limit);
}

std::string MddReader::NonEmptyString(std::size_t limit) {
  const std::int32_t n = I32();
  if (!Ok())
    return {};
  // Only the count is tested: an n of 1, a lone zero byte, passes and gives an empty text.
  if (n <= 0) {
    Fail(kMddShortRead);
    return {};
  }
  return Text(n, limit);
}

// Both callers pass n of at least 1, so the casts and n - 1 cannot wrap.
std::string MddReader::Text(std::int32_t n, std::size_t limit) {
  if (static_cast<std::size_t>(n) > limit || static_cast<std::size_t>(n) > Remaining()) {
    Fail(kMddShortRead);
    return {};
  }
  const char* text = reinterpret_cast<const char*>(pos_);
  // The last byte ends the text, whatever it holds.
  const std::size_t length = strnlen(text, static_cast<std::size_t>(n) - 1);
  pos_ += n;
  try {
    return std::string(text, length);
  } catch (const std::bad_alloc&) {
    Fail(kMddNoMemory);
    return {};
  }
}

std::vector<std::uint8_t> MddReader::Block() {
  const std::int32_t n = I32();
  if (!Ok() || n <= 0)
    return {};
  if (static_cast<std::size_t>(n) > Remaining()) {
    Fail(kMddShortRead);
    return {};
  }
  try {
    std::vector<std::uint8_t> bytes(pos_, pos_ + n);
    pos_ += n;
    return bytes;
  } catch (const std::bad_alloc&) {
    Fail(kMddNoMemory);
    return {};
  }
}

std::int32_t MddReader::Count(std::int32_t count, std::size_t minItemBytes) {
  if (!Ok())
    return 0;
  // Dividing avoids the overflow a product could have: with 100 bytes left and 12-byte items, 8
  // pass and 9 fail.
  if (count < 0 || (minItemBytes && static_cast<std::size_t>(count) > Remaining() / minItemBytes)) {
    Fail(kMddShortRead);
    return 0;
  }
  return count;
}

void MddWriter::Raw(const void* data, std::size_t size) {
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  bytes_.insert(bytes_.end(), bytes, bytes + size);
}

void MddWriter::Field(const std::string& text, std::size_t k) {
  // The length stays at k - 1 or less, so at least one zero follows the text.
  const std::size_t length = text.size() < k ? text.size() : k - 1;
  Raw(text.data(), length);
  bytes_.insert(bytes_.end(), k - length, 0);
}

void MddWriter::String(const std::string& text) {
  I32(static_cast<std::int32_t>(text.size() + 1));
  Raw(text.c_str(), text.size() + 1);
}

void MddWriter::Block(const std::vector<std::uint8_t>& bytes) {
  I32(static_cast<std::int32_t>(bytes.size()));
  Raw(bytes.data(), bytes.size());
}

}  // namespace tolq::designer
