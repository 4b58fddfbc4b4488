// A growable byte buffer of length-prefixed records, and the exception its failures raise.
//
// Content: records {int32 byte length n, n bytes} one after the other, without a head, the
// same record format as the element state buffer, so a whole blob can be stored as one
// state record and read back record by record.
//
// Failures are thrown by value as CException:
//   -1 "out of memory"  context "CBlob::CBlob" or "CBlob::WriteData"
//   -2 "out of data"    context "CBlob::GetData" (no complete record at the read position)
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tolq {

class IException {
 public:
  virtual int GetCode() const = 0;
  virtual const char* GetMessageText() const = 0;
  virtual const char* GetContext() const = 0;
  virtual ~IException() = default;
};

class CException : public IException {
 public:
  // Copies both texts (either may be null) and records the current time.
  CException(int code, const char* context, const char* message);

  int GetCode() const override { return code_; }
  const char* GetMessageText() const override { return Text(message_); }
  const char* GetContext() const override { return Text(context_); }
  // Creation time as a 32-bit `time` value.
  std::int32_t GetTime() const { return time_; }

 private:
  static const char* Text(const std::optional<std::string>& text) {
    return text ? text->c_str() : nullptr;
  }

  int code_;
  std::optional<std::string> context_;
  std::optional<std::string> message_;
  std::int32_t time_;
};

class IBlob {
 public:
  virtual int WriteData(const void* data, int length) = 0;
  virtual int GetData(const void** data, int* length, bool advance) = 0;
  virtual ~IBlob() = default;
};

class CBlob : public IBlob {
 public:
  CBlob() = default;
  // A blob over a copy of `length` bytes at `data`, read from its first record.
  CBlob(const void* data, int length);

  // Appends the record {length, bytes}; returns 0. Throws -1 when the buffer cannot grow by
  // it (a negative length never fits).
  int WriteData(const void* data, int length) override;
  // The record at the read position: its length and its bytes (null for length 0; valid
  // until the next WriteData). With `advance` the read position moves behind it. Returns 0.
  // Throws -2 when no complete record is left: fewer than 4 bytes, or a length that is
  // negative or runs past the end; the read position then stays.
  int GetData(const void** data, int* length, bool advance) override;
  // The whole content (null when empty) and its size, without copying.
  void GetBuffer(const void** data, int* size) const;

 private:
  std::vector<unsigned char> bytes_;
  std::size_t readPosition_ = 0;
};

}  // namespace tolq
