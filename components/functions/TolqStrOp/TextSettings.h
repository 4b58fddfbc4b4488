// The settings of the text functions: one small table of named text values per function
// with options, its keys in a fixed order with their defaults, and the record the
// string-operation component stores for the chosen function.
//
// Record: per key, in key order, {u32 length n, n bytes of text, 0}; the key names are not
// stored. Reading takes each value as the text up to its zero byte inside the record and
// goes on behind that zero, so the length words are not trusted (older records may carry
// anything in their upper bytes) and a value of any length reads back whole.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace tolq::strop {

// The functions of the string-operation component, as stored with it.
enum FunctionIndex : int32_t {
  kFunctionNone = 0,
  kFunctionCompare = 1,
  kFunctionPad = 2,
  kFunctionSplit = 3,
  kFunctionSearch = 4,
  kFunctionReplace = 5,
  kFunctionConcat = 6,
  kFunctionUpper = 7,
  kFunctionLower = 8,
  kFunctionTrim = 9,
  kFunctionConst = 10,
  kFunctionLength = 11,
};
inline constexpr int kFunctionCount = 12;
// The index itself when it names a function, else kFunctionNone.
constexpr int32_t ValidFunctionIndex(int32_t index) {
  return index >= 0 && index < kFunctionCount ? index : kFunctionNone;
}

// The range of the join function's part count, as its settings page offers it.
inline constexpr int kMinParts = 2;
inline constexpr int kMaxParts = 32;

// The decimal value of a text: leading blanks and a sign, then digits up to the first other
// character; 0 without digits. Saturates instead of overflowing.
int32_t DecimalValue(std::string_view text);

// Flag values.
inline constexpr char kSet[] = "1";
inline constexpr char kNotSet[] = "0";

struct SettingKey {
  const char* key;
  const char* defaultValue;
};

class CStoreSettings {
 public:
  virtual ~CStoreSettings();
  CStoreSettings(const CStoreSettings&) = delete;
  CStoreSettings& operator=(const CStoreSettings&) = delete;

  // The record of this object's keys: true with a new buffer, false (buffer empty) when
  // it cannot be allocated.
  virtual bool Serialize(std::unique_ptr<char[]>* buffer, int* length);
  // Reads the entries in key order, each within the `length` bytes at `data`; an entry that
  // does not end inside the record ends the reading, and the remaining keys keep their values.
  virtual void Deserialize(const void* data, int length);

  void SetValue(const std::string& key, std::string value);
  // A copy of the key's value; a missing key is added with the empty value.
  std::string GetValue(const std::string& key);
  // Set when the value is exactly "1".
  bool IsSet(const std::string& key);

  void SaveBackup();
  void RestoreBackup();
  void DropBackup();
  void CopyFrom(const CStoreSettings& other);

  std::span<const SettingKey> Keys() const { return keys_; }

 protected:
  explicit CStoreSettings(std::span<const SettingKey> keys);

 private:
  std::span<const SettingKey> keys_;
  std::map<std::string, std::string> values_;
  std::map<std::string, std::string> backup_;
};

class CStoreSettingsPad final : public CStoreSettings {
 public:
  CStoreSettingsPad();
};
class CStoreSettingsSplit final : public CStoreSettings {
 public:
  CStoreSettingsSplit();
};
class CStoreSettingsSearch final : public CStoreSettings {
 public:
  CStoreSettingsSearch();
};
class CStoreSettingsReplace final : public CStoreSettings {
 public:
  CStoreSettingsReplace();
};
class CStoreSettingsConcat final : public CStoreSettings {
 public:
  CStoreSettingsConcat();
};
class CStoreSettingsTrim final : public CStoreSettings {
 public:
  CStoreSettingsTrim();
};
class CStoreSettingsConst final : public CStoreSettings {
 public:
  CStoreSettingsConst();
};

// The settings object of a function, null for a function without options.
std::unique_ptr<CStoreSettings> NewSettingsFor(int function);

// The table the functions read: one entry per function index, empty for a function without
// options.
using SettingsTable = CStoreSettings* const*;

// The split function's proposal list: what each position stores as its separator. The
// third entry ("Tabulator") stores the form feed 0x0C, which the trim function also removes.
inline constexpr int kSplitProposalCount = 5;
inline constexpr const char* kSplitProposals[kSplitProposalCount] = {",", ";", "\x0C", "|", ":"};

// Keys.
namespace key {
inline constexpr char kFillerFix[] = "fillerfix";
inline constexpr char kFillerText[] = "fillertxt";
inline constexpr char kFillerEntry[] = "fillerentry";
inline constexpr char kLengthFix[] = "lengthfix";
inline constexpr char kLengthText[] = "lengthtxt";
inline constexpr char kLengthEntry[] = "lengthentry";
inline constexpr char kDivFix[] = "divfix";
inline constexpr char kDivText[] = "divtxt";
inline constexpr char kDivList[] = "divlist";
inline constexpr char kDivListPos[] = "divlistpos";
inline constexpr char kDivListText[] = "divlisttxt";
inline constexpr char kDivEntry[] = "diventry";
inline constexpr char kSearchFix[] = "srchtxtfix";
inline constexpr char kSearchText[] = "srchtxt";
inline constexpr char kSearchEntry[] = "srchtxtentry";
inline constexpr char kReplaceFix[] = "rpltxtfix";
inline constexpr char kReplaceText[] = "rpltxt";
inline constexpr char kReplaceEntry[] = "rpltxtentry";
inline constexpr char kReplaceOne[] = "rplone";
inline constexpr char kReplaceAll[] = "rplall";
inline constexpr char kParts[] = "parts";
inline constexpr char kFixed[] = "fixed";
inline constexpr char kFiller[] = "filler";
inline constexpr char kEntry[] = "entry";
inline constexpr char kNone[] = "none";
inline constexpr char kTrimFront[] = "trimfront";
inline constexpr char kTrimTail[] = "trimtail";
inline constexpr char kText[] = "text";
}  // namespace key

}  // namespace tolq::strop
