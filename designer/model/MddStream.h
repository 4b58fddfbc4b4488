// The byte streams of a library description file (".mdd").
//
// Encoding: little-endian int32, uint16, int16 and IEEE doubles; a string is an int32 n
// counting its terminating zero, then n bytes; char[k] is a fixed field of k bytes holding a
// zero-terminated text, the bytes after the zero written as zeros; a GUID is 16 bytes in the
// Windows layout.
//
// The reader works on the file's bytes in memory and never reads past them. The first failed
// read puts it into an error state with its code (-4 for a short read or a field that does not
// fit, -1 for memory): from then on every read gives zero or empty, so a record reader checks
// Status() once before it keeps what it built. Count() refuses a count that the bytes left
// cannot hold, so no count of a file makes a reader allocate or loop beyond the file's size.
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tolq::designer {

// Status codes of every record's Read and Write.
inline constexpr int kMddOk = 0;
inline constexpr int kMddNoMemory = -1;
inline constexpr int kMddShortRead = -4;
inline constexpr int kMddShortWrite = -5;

class MddReader {
 public:
  // Reads [data, data + size) of a file of the given version (FileVersion.h).
  MddReader(const std::uint8_t* data, std::size_t size, int version)
      : pos_(data), end_(data + size), version_(version) {}

  int Version() const { return version_; }
  void SetVersion(int version) { version_ = version; }

  std::int32_t I32() { return Scalar<std::int32_t>(); }
  std::uint16_t U16() { return Scalar<std::uint16_t>(); }
  std::int16_t I16() { return Scalar<std::int16_t>(); }
  double F64() { return Scalar<double>(); }
  GUID Guid() { return Scalar<GUID>(); }
  // Exactly `size` bytes into `out` (zeroed on failure).
  bool Raw(void* out, std::size_t size);
  // A char[k] field: the text up to its first zero (the whole field when it has none, cut at
  // k - 1 bytes so that it fits a field of the same size again).
  std::string Field(std::size_t k);
  // A string of the records (n of 0 or below: the empty text). The text ends at its last
  // byte or its first zero, whichever comes first. A string longer than `limit` bytes with
  // its zero fails the read.
  std::string String(std::size_t limit = SIZE_MAX);
  // A string whose n must be at least 1 (the vendor, processor and control texts): n of 0 or
  // below is a short read.
  std::string NonEmptyString(std::size_t limit);
  // A block of n bytes after an int32 n; n of 0 or below gives an empty block.
  std::vector<std::uint8_t> Block();
  // A count of items that take at least `minItemBytes` each; fails (and gives 0) when it is
  // negative or the bytes left cannot hold that many.
  std::int32_t Count(std::int32_t count, std::size_t minItemBytes);

  void Fail(int status) {
    if (status_ == kMddOk)
      status_ = status;
    pos_ = end_;
  }
  int Status() const { return status_; }
  bool Ok() const { return status_ == kMddOk; }
  std::size_t Remaining() const { return static_cast<std::size_t>(end_ - pos_); }
  std::size_t Consumed(const std::uint8_t* start) const { return static_cast<std::size_t>(pos_ - start); }

 private:
  template <class T>
  T Scalar() {
    T value{};
    Raw(&value, sizeof value);
    return value;
  }
  std::string Text(std::int32_t n, std::size_t limit);

  const std::uint8_t* pos_;
  const std::uint8_t* end_;
  int version_;
  int status_ = kMddOk;
};

class MddWriter {
 public:
  void I32(std::int32_t v) { Raw(&v, sizeof v); }
  void U16(std::uint16_t v) { Raw(&v, sizeof v); }
  void I16(std::int16_t v) { Raw(&v, sizeof v); }
  void F64(double v) { Raw(&v, sizeof v); }
  void Guid(const GUID& v) { Raw(&v, sizeof v); }
  void Raw(const void* data, std::size_t size);
  // A char[k] field: the text (cut at k - 1 bytes) and zeros to its end.
  void Field(const std::string& text, std::size_t k);
  // n = length + 1, then the text and its zero.
  void String(const std::string& text);
  // n, then the bytes (n = 0 for an empty block).
  void Block(const std::vector<std::uint8_t>& bytes);

  const std::vector<std::uint8_t>& Bytes() const { return bytes_; }
  std::vector<std::uint8_t> Take() { return std::move(bytes_); }

 private:
  std::vector<std::uint8_t> bytes_;
};

}  // namespace tolq::designer
