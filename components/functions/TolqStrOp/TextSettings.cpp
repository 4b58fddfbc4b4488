/*
 * Keeps the options of each text function as named strings and turns them into a storable record
 * and back. A key table per function gives the names, defaults and order; the constructor fills
 * the values from it, and Serialize and Deserialize walk the same table, so its order is the
 * record's layout. Numbers are kept as text and read through DecimalValue. The backup is a second
 * copy of the values, for undoing changes made after SaveBackup.
 */
#include "TextSettings.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

namespace tolq::strop {

namespace {

// Since records carry no key names, reordering or inserting keys in these tables would assign
// stored values to the wrong keys. A key added at the end is harmless to the others: an older
// record simply ends before it and it keeps its value. With these defaults pad takes the filler
// from input 2 and the length from input 3.
constexpr SettingKey kPadKeys[] = {{key::kFillerFix, kNotSet},  {key::kFillerText, ""}, {key::kFillerEntry, kSet},
                                   {key::kLengthFix, kNotSet},  {key::kLengthText, ""}, {key::kLengthEntry, kSet}};
constexpr SettingKey kSplitKeys[] = {{key::kDivFix, kNotSet},     {key::kDivText, ""},     {key::kDivList, kNotSet},
                                     {key::kDivListPos, kNotSet}, {key::kDivListText, ""}, {key::kDivEntry, kSet}};
constexpr SettingKey kSearchKeys[] = {{key::kSearchFix, kNotSet}, {key::kSearchText, ""}, {key::kSearchEntry, kSet}};
constexpr SettingKey kReplaceKeys[] = {{key::kSearchFix, kNotSet},  {key::kSearchText, ""},    {key::kSearchEntry, kSet},
                                       {key::kReplaceFix, kNotSet}, {key::kReplaceText, ""},   {key::kReplaceEntry, kSet},
                                       {key::kReplaceOne, kNotSet}, {key::kReplaceAll, kSet}};
constexpr SettingKey kConcatKeys[] = {{key::kParts, "2"}, {key::kFixed, kNotSet}, {key::kFiller, ""},
                                      {key::kEntry, kNotSet}, {key::kNone, kSet}};
constexpr SettingKey kTrimKeys[] = {{key::kTrimFront, kSet}, {key::kTrimTail, kSet}};
constexpr SettingKey kConstKeys[] = {{key::kText, ""}};

constexpr int kLengthWordSize = 4;

}  // namespace

// Only blanks are skipped in front, and the sign must touch the digits: " -12x" gives -12, "- 5"
// gives 0.
int32_t DecimalValue(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ')
    ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-'))
    negative = text[i++] == '-';
  int64_t value = 0;
  // The limit is one above the largest int32_t, so that "-2147483648" comes out exactly; the final
  // clamp takes the positive case back to 2147483647. Limiting at every digit also keeps the
  // 64-bit product from overflowing, however long the text is.
  constexpr int64_t kLimit = static_cast<int64_t>(std::numeric_limits<int32_t>::max()) + 1;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    value = std::min<int64_t>(value * 10 + (text[i] - '0'), kLimit);
  if (negative)
    value = -value;
  return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

// The span does not own the table, which must outlive the object; the tables above do, having
// static storage.
CStoreSettings::CStoreSettings(std::span<const SettingKey> keys) : keys_(keys) {
  for (const SettingKey& k : keys_)
    values_[k.key] = k.defaultValue;
}

CStoreSettings::~CStoreSettings() = default;

void CStoreSettings::SetValue(const std::string& key, std::string value) { values_[key] = std::move(value); }

std::string CStoreSettings::GetValue(const std::string& key) { return values_[key]; }

bool CStoreSettings::IsSet(const std::string& key) { return GetValue(key) == kSet; }

void CStoreSettings::SaveBackup() { backup_ = values_; }

// Needs a SaveBackup before it: the backup replaces all values, so an empty one would leave no
// values at all, not the defaults. It is used up here, and a second restore needs a new
// SaveBackup.
void CStoreSettings::RestoreBackup() {
  values_ = std::move(backup_);
  backup_.clear();
}

void CStoreSettings::DropBackup() { backup_.clear(); }

// Takes over the whole value map but neither the key table nor the backup, so `other` should be
// the settings of the same function.
void CStoreSettings::CopyFrom(const CStoreSettings& other) {
  if (&other != this)
    values_ = other.values_;
}

bool CStoreSettings::Serialize(std::unique_ptr<char[]>* buffer, int* length) {
  // Cleared first, so each failing return leaves the caller with an empty buffer and length 0.
  buffer->reset();
  *length = 0;
  std::size_t total = 0;
  // Must add up exactly what the loop below writes. A flag "1" takes 4 + 1 + 1 = 6 bytes, so the
  // two trim flags make a record of 12.
  for (const SettingKey& k : keys_)
    total += GetValue(k.key).size() + kLengthWordSize + 1;
  if (total > static_cast<std::size_t>(std::numeric_limits<int>::max()))
    return false;
  std::unique_ptr<char[]> record(new (std::nothrow) char[total]);
  if (!record)
    return false;
  char* at = record.get();
  for (const SettingKey& k : keys_) {
    const std::string value = GetValue(k.key);
    const uint32_t n = static_cast<uint32_t>(value.size());
    std::memcpy(at, &n, kLengthWordSize);
    std::memcpy(at + kLengthWordSize, value.data(), n);
    // Deserialize finds the end of a value by this zero, so a value must not contain a zero byte
    // itself.
    at[kLengthWordSize + n] = 0;
    at += kLengthWordSize + n + 1;
  }
  *buffer = std::move(record);
  *length = static_cast<int>(total);
  return true;
}

// Values are set one by one as they are read, so a record that breaks off leaves the earlier keys
// changed and the later ones as they were.
void CStoreSettings::Deserialize(const void* data, int length) {
  if (!data || length <= 0)
    return;
  const char* record = static_cast<const char*>(data);
  const std::size_t size = static_cast<std::size_t>(length);
  std::size_t at = 0;
  for (const SettingKey& k : keys_) {
    // The subtraction cannot wrap: each entry's zero was found inside the record, so `at` never
    // passes `size`. The smallest entry is a length word and a zero.
    if (size - at < kLengthWordSize + 1)
      return;
    const char* text = record + at + kLengthWordSize;
    const std::size_t room = size - at - kLengthWordSize;
    const void* zero = std::memchr(text, 0, room);
    if (!zero)
      return;
    // For the bytes {2,0,0,0,'a','b',0} room is 3 and n is 2, and the next entry starts at 4 + 2 +
    // 1 = 7.
    const std::size_t n = static_cast<const char*>(zero) - text;
    SetValue(k.key, std::string(text, n));
    at += kLengthWordSize + n + 1;
  }
}

CStoreSettingsPad::CStoreSettingsPad() : CStoreSettings(kPadKeys) {}
CStoreSettingsSplit::CStoreSettingsSplit() : CStoreSettings(kSplitKeys) {}
CStoreSettingsSearch::CStoreSettingsSearch() : CStoreSettings(kSearchKeys) {}
CStoreSettingsReplace::CStoreSettingsReplace() : CStoreSettings(kReplaceKeys) {}
CStoreSettingsConcat::CStoreSettingsConcat() : CStoreSettings(kConcatKeys) {}
CStoreSettingsTrim::CStoreSettingsTrim() : CStoreSettings(kTrimKeys) {}
CStoreSettingsConst::CStoreSettingsConst() : CStoreSettings(kConstKeys) {}

// Compare, upper, lower and length get null here, and their Execute methods ignore the settings
// table.
std::unique_ptr<CStoreSettings> NewSettingsFor(int function) {
  switch (function) {
    case kFunctionPad: return std::make_unique<CStoreSettingsPad>();
    case kFunctionSplit: return std::make_unique<CStoreSettingsSplit>();
    case kFunctionSearch: return std::make_unique<CStoreSettingsSearch>();
    case kFunctionReplace: return std::make_unique<CStoreSettingsReplace>();
    case kFunctionConcat: return std::make_unique<CStoreSettingsConcat>();
    case kFunctionTrim: return std::make_unique<CStoreSettingsTrim>();
    case kFunctionConst: return std::make_unique<CStoreSettingsConst>();
    default: return nullptr;
  }
}

}  // namespace tolq::strop
