// The text functions of the string-operation component: one object per chosen function,
// handed every message of the component's operation input with the settings table.
//
// Messages. Functions with one input (upper and lower case, trim, length) receive the
// incoming value itself (a String); the others receive a tagged record {tag, value}, the
// tag being the number of the component's input the value came through. Results go out
// through the owner as a pointer to the value; they live only during the send.
//
// Texts. A function takes an incoming text up to the smaller of its length field and its
// terminating zero, so a length field longer than the text never makes it read past the
// text. Only the length function passes the length field on as it arrived.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "TextSettings.h"

namespace tolq::strop {

// What the component's tagging elements hand on: a value with the number of its pin.
struct TaggedValue {
  int32_t tag;
  const void* value;
};
static_assert(sizeof(TaggedValue) == 8 && offsetof(TaggedValue, value) == 4);

// The replace function's two results are tagged with their output.
enum ReplaceOutput : int32_t { kReplaceCountOutput = 1, kReplaceTextOutput = 2 };

// Where a function's results go.
class ResultSink {
 public:
  virtual void SendResult(const void* value) = 0;

 protected:
  ~ResultSink() = default;
};

// The text of a String value (empty for a null value or text pointer, or a negative length).
std::string_view TextOf(const void* stringValue);

class COperation {
 public:
  explicit COperation(ResultSink* owner) : owner_(owner) {}
  virtual ~COperation() = default;
  COperation(const COperation&) = delete;
  COperation& operator=(const COperation&) = delete;

  virtual void Execute(const void* message, SettingsTable settings) = 0;

 protected:
  void Send(const void* value) const;
  // Sends {text.size(), copy of text}; nothing when the copy cannot be made.
  void SendText(std::string_view text) const;
  void SendNumber(int32_t number) const { Send(&number); }
  // Sends a copy of the text in upper or lower case.
  void SendCaseMapped(std::string_view text, bool upper) const;
  bool HasOwner() const { return owner_ != nullptr; }

 private:
  ResultSink* owner_;
};

class COperationComp final : public COperation {
 public:
  using COperation::COperation;
  void Execute(const void* message, SettingsTable settings) override;

 private:
  std::string first_, second_;
  bool hasFirst_ = false, hasSecond_ = false;
};

class COperationPad final : public COperation {
 public:
  using COperation::COperation;
  void Execute(const void* message, SettingsTable settings) override;

 private:
  std::string filler_;
  bool hasFiller_ = false;
  int32_t length_ = 0;
  bool hasLength_ = false;
};

class COperationSplit final : public COperation {
 public:
  using COperation::COperation;
  void Execute(const void* message, SettingsTable settings) override;

 private:
  std::string separator_;
  bool hasSeparator_ = false;
};

class COperationSearch final : public COperation {
 public:
  using COperation::COperation;
  void Execute(const void* message, SettingsTable settings) override;

 private:
  std::string search_;
  bool hasSearch_ = false;
};

class COperationReplace final : public COperation {
 public:
  using COperation::COperation;
  void Execute(const void* message, SettingsTable settings) override;

 private:
  std::string search_, replacement_;
  bool hasSearch_ = false, hasReplacement_ = false;
};

class COperationConcat final : public COperation {
 public:
  using COperation::COperation;
  void Execute(const void* message, SettingsTable settings) override;

 private:
  int32_t parts_ = kMinParts;
  std::map<int32_t, std::string> pieces_;
  std::string separator_;
  bool hasSeparator_ = false;
};

class COperationUpper final : public COperation {
 public:
  using COperation::COperation;
  void Execute(const void* message, SettingsTable settings) override;
};

class COperationLower final : public COperation {
 public:
  using COperation::COperation;
  void Execute(const void* message, SettingsTable settings) override;
};

class COperationTrim final : public COperation {
 public:
  using COperation::COperation;
  void Execute(const void* message, SettingsTable settings) override;
};

class COperationConst final : public COperation {
 public:
  using COperation::COperation;
  void Execute(const void* message, SettingsTable settings) override;
};

class COperationLen final : public COperation {
 public:
  using COperation::COperation;
  void Execute(const void* message, SettingsTable settings) override;
};

// The function object of an index, null for kFunctionNone, an unknown index or no memory.
std::unique_ptr<COperation> NewOperation(int function, ResultSink* owner);

// The replace function's result text: every occurrence of `search` (or the first only) is
// replaced, never searching inserted text again; `count` receives the number replaced.
std::string ReplaceText(std::string_view text, std::string_view search, std::string_view replacement,
                        bool firstOnly, int32_t* count);
// 1-based position of the first occurrence, 0 when there is none or `search` is empty.
int32_t SearchText(std::string_view text, std::string_view search);

}  // namespace tolq::strop
