// The text functions, their settings records and the generation plan, without an engine:
// a recording sink stands in for the component's result output.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "values/Formats.h"
#include "testing/framework/GuardedBuffer.h"
#include "StrOpRes.h"
#include "StringOpPlan.h"
#include "TextOperations.h"
#include "TextSettings.h"

namespace {

using namespace tolq::strop;
using tolq::StringValue;

// A String value over its own copy of the text; `length` overrides the length field.
struct Text {
  // The order of the members matters: text is declared before value, so it is already filled when
  // value takes its size and address. A copied Text would still point into the buffer of the one
  // it was copied from, so keep the object itself in place for as long as its value is in use.
  explicit Text(std::string t) : text(std::move(t)), value{static_cast<int32_t>(text.size()), text.data()} {}
  Text(std::string t, int32_t length) : text(std::move(t)), value{length, text.data()} {}
  std::string text;
  StringValue value;
};

// What one result was: a text, a number, an array of texts, or a tagged one of those.
struct Result {
  int32_t tag = 0;  // 0: untagged
  std::string text;
  int32_t length = 0;  // the length field of a text result
  int32_t number = 0;
  // Filled for the array kind alone; an empty array and a text result both leave it empty, which
  // is why the tests fix the kind beforehand.
  std::vector<std::string> elements;
};

// Keeps every result as one of the kinds the function sends.
enum class Kind { kText, kNumber, kTexts, kTagged };

// Copies each value while the call is still running, so a test can look at the results after the
// operation has reused or released its memory. The kind has to be right from the start, because
// the untyped pointer says nothing about what it points to.
class Sink : public ResultSink {
 public:
  explicit Sink(Kind kind) : kind_(kind) {}
  void SendResult(const void* value) override {
    Result r;
    Read(kind_, value, &r);
    results.push_back(r);
  }
  std::vector<Result> results;

 private:
  // Calls itself for a tagged result, at most one level deep, since the inner kind is either a
  // number or a text. The tag is stored before the inner value is read into the same Result.
  static void Read(Kind kind, const void* value, Result* r) {
    switch (kind) {
      case Kind::kText: {
        const auto* s = static_cast<const StringValue*>(value);
        r->length = s->length;
        r->text.assign(s->text, s->length);  // a receiver that trusts the length field
        break;
      }
      // Copied as bytes, so the address needs no particular alignment.
      case Kind::kNumber: std::memcpy(&r->number, value, 4); break;
      case Kind::kTexts: {
        const auto* a = static_cast<const tolq::ArrayValue*>(value);
        // The loop below takes its count from the first dimension alone, so more dimensions would
        // go unread.
        EXPECT_EQ(a->dimensionCount, 1);
        const auto* entries = static_cast<const StringValue*>(a->elements);
        for (int i = 0; i < a->sizes[0]; ++i)
          r->elements.emplace_back(entries[i].text, entries[i].length);
        break;
      }
      case Kind::kTagged: {
        const auto* t = static_cast<const TaggedValue*>(value);
        r->tag = t->tag;
        // The replace function sends two kinds of result: its count is an Integer under
        // kReplaceCountOutput, and whatever has another tag is read as a text.
        Read(t->tag == kReplaceCountOutput ? Kind::kNumber : Kind::kText, t->value, r);
        break;
      }
    }
  }
  Kind kind_;
};

// The settings objects of a component, with values set by a test.
struct Settings {
  // Functions without settings get a null entry in both arrays. The owned array keeps the objects
  // alive, while the table of plain pointers has the form that Execute expects, indexed by
  // function number.
  Settings() {
    for (int f = 0; f < kFunctionCount; ++f) {
      owned[f] = NewSettingsFor(f);
      table[f] = owned[f].get();
    }
  }
  // Changes the named keys and leaves the others as they were, so repeated calls add up. For a
  // function without a settings object the list must be empty, because the entry is null and would
  // be dereferenced.
  void Set(int function, std::initializer_list<std::pair<const char*, const char*>> values) {
    for (const auto& [k, v] : values)
      owned[function]->SetValue(k, v);
  }
  std::unique_ptr<CStoreSettings> owned[kFunctionCount];
  CStoreSettings* table[kFunctionCount] = {};
};

// One message for a function: a text or an Integer on a tag (0: plain message), or a pulse.
struct Message {
  int32_t tag;
  std::string text;
  // Decides which of the two values is delivered: the text when false, the Integer in value when
  // true.
  bool number = false;
  int32_t value = 0;
};
Message On(int32_t tag, std::string text) { return {tag, std::move(text)}; }
Message Number(int32_t tag, int32_t value) { return {tag, "", true, value}; }

// Text, number and tagged wrapper live for one round of the loop only. An operation that needs a
// value for a later message, such as the first text of a comparison, must therefore hold its own
// copy; a kept pointer would dangle when the next message arrives.
void Deliver(COperation& op, const Settings& settings, const std::vector<Message>& messages) {
  for (const Message& m : messages) {
    Text text(m.text);
    int32_t number = m.value;
    // Both branches need the same pointer type, hence the cast on the first one.
    const void* value = m.number ? static_cast<const void*>(&number) : &text.value;
    const TaggedValue tagged{m.tag, value};
    // Tag 0 sends the bare value, as a function with a single plain input receives it; other tags
    // send the wrapper that carries tag and value pointer.
    op.Execute(m.tag == 0 ? value : &tagged, settings.table);
  }
}

std::vector<BYTE> Bytes(const char* data, int length) { return std::vector<BYTE>(data, data + length); }

// ---------------------------------------------------------------------------------------
// Settings
// ---------------------------------------------------------------------------------------
TEST(TextSettings, FreshJoinSettingsSerialiseToTheirFiveEntries) {
  // An entry is a 4-byte length, the text and a zero. The defaults "2", "0", "", "0", "1"
  // therefore take 6 + 6 + 5 + 6 + 6 = 29 bytes.
  CStoreSettingsConcat concat;
  std::unique_ptr<char[]> record;
  int length = 0;
  ASSERT_TRUE(concat.Serialize(&record, &length));
  ASSERT_EQ(length, 29);
  // The literal is split after each length so that a digit of the text is not taken into the octal
  // escape before it: "\0" followed directly by "2" would become the single character \02. The
  // last entry has no written zero; the one that ends the literal serves as byte 29.
  const char expected[] = "\1\0\0\0" "2\0" "\1\0\0\0" "0\0" "\0\0\0\0" "\0" "\1\0\0\0" "0\0" "\1\0\0\0" "1";
  EXPECT_EQ(std::memcmp(record.get(), expected, 29), 0);
}

// A record holds lengths and texts but no key names, so a value finds its key by position alone.
// Changing the order of the keys would hand the values of stored records to the wrong keys, which
// is why the order is checked along with the defaults.
TEST(TextSettings, KeysDefaultsAndOrderOfEveryFunction) {
  const struct {
    int function;
    std::vector<std::string> keys;
    std::vector<std::string> defaults;
  } cases[] = {
      {kFunctionPad, {"fillerfix", "fillertxt", "fillerentry", "lengthfix", "lengthtxt", "lengthentry"},
       {"0", "", "1", "0", "", "1"}},
      {kFunctionSplit, {"divfix", "divtxt", "divlist", "divlistpos", "divlisttxt", "diventry"},
       {"0", "", "0", "0", "", "1"}},
      {kFunctionSearch, {"srchtxtfix", "srchtxt", "srchtxtentry"}, {"0", "", "1"}},
      {kFunctionReplace, {"srchtxtfix", "srchtxt", "srchtxtentry", "rpltxtfix", "rpltxt", "rpltxtentry", "rplone", "rplall"},
       {"0", "", "1", "0", "", "1", "0", "1"}},
      {kFunctionConcat, {"parts", "fixed", "filler", "entry", "none"}, {"2", "0", "", "0", "1"}},
      {kFunctionTrim, {"trimfront", "trimtail"}, {"1", "1"}},
      {kFunctionConst, {"text"}, {""}},
  };
  // These functions have nothing to set, and callers have to cope with the null pointer they get
  // here.
  for (int f : {kFunctionNone, kFunctionCompare, kFunctionUpper, kFunctionLower, kFunctionLength})
    EXPECT_EQ(NewSettingsFor(f), nullptr) << f;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.function);
    auto settings = NewSettingsFor(c.function);
    ASSERT_NE(settings, nullptr);
    // Stops the test on a different count, since the loop indexes Keys() by the expected number.
    ASSERT_EQ(settings->Keys().size(), c.keys.size());
    for (std::size_t i = 0; i < c.keys.size(); ++i) {
      EXPECT_EQ(settings->Keys()[i].key, c.keys[i]);
      EXPECT_EQ(settings->GetValue(c.keys[i]), c.defaults[i]);
    }
  }
}

// Reading must find the end of a text by its zero and not by the length field alone. The first
// part spoils three of the four length bytes and still expects the one-character value "0" and an
// undisturbed second key.
TEST(TextSettings, RecordsReadBackAndUpperLengthBytesDoNotMatter) {
  CStoreSettingsTrim trim;
  trim.SetValue(key::kTrimFront, "0");
  std::unique_ptr<char[]> record;
  int length = 0;
  ASSERT_TRUE(trim.Serialize(&record, &length));
  std::vector<BYTE> garbled = Bytes(record.get(), length);
  // Bytes 1 to 3 are the upper part of the first entry's length; byte 0 still holds the 1.
  garbled[1] = 0x7F;
  garbled[2] = 0xFF;
  garbled[3] = 0x13;
  CStoreSettingsTrim read;
  // The buffer ends at a guarded page, so a reader that believed the spoiled length would fault
  // instead of passing by luck.
  GuardedBuffer guarded(garbled);
  read.Deserialize(guarded.data(), length);
  EXPECT_EQ(read.GetValue(key::kTrimFront), "0");
  EXPECT_EQ(read.GetValue(key::kTrimTail), "1");

  // A value of 300 characters followed by more keys reads back whole.
  CStoreSettingsReplace replace;
  // 300 is 256 + 44, so the low length byte holds 44. A reader that took only 44 characters would
  // look for the next entry in the middle of this text, and the two keys checked after it would
  // come out wrong.
  replace.SetValue(key::kSearchText, std::string(300, 's'));
  replace.SetValue(key::kReplaceText, "r");
  ASSERT_TRUE(replace.Serialize(&record, &length));
  CStoreSettingsReplace back;
  back.Deserialize(record.get(), length);
  EXPECT_EQ(back.GetValue(key::kSearchText), std::string(300, 's'));
  EXPECT_EQ(back.GetValue(key::kReplaceText), "r");
  EXPECT_EQ(back.GetValue(key::kReplaceAll), "1");
}

// Reading stops at the first entry that is not complete. Entries before it are taken over, and
// that key and the ones behind it keep their defaults.
TEST(TextSettings, DamagedRecordsStopInsideTheRecordAndKeepTheRest) {
  // Pad record written with "x" as filler and "7" as length text.
  CStoreSettingsPad pad;
  pad.SetValue(key::kFillerText, "x");
  pad.SetValue(key::kLengthText, "7");
  std::unique_ptr<char[]> record;
  int length = 0;
  ASSERT_TRUE(pad.Serialize(&record, &length));
  const std::vector<BYTE> whole = Bytes(record.get(), length);
  // Offset of the second entry, the filler text: 4 length bytes, the character and its zero make
  // up the first one.
  const int firstEntry = 6;  // {1, "0", 0}
  // The cuts are counted from that offset. At 6 + 5 = 11 bytes the second entry still has its
  // length field and the "x" but no zero, so the filler must stay empty although its character is
  // there. A cut at 3 bytes does not even leave a whole length field.
  const struct {
    const char* name;
    std::vector<BYTE> bytes;
    std::string filler;  // what fillertxt reads as
  } cases[] = {
      {"whole", whole, "x"},
      {"ends inside the second entry", std::vector<BYTE>(whole.begin(), whole.begin() + firstEntry + 5), ""},
      {"shorter than its first entry", std::vector<BYTE>(whole.begin(), whole.begin() + 3), ""},
      {"text without terminator", std::vector<BYTE>(whole.begin(), whole.begin() + firstEntry + 4 + 1), ""},
      {"empty", {}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CStoreSettingsPad read;
    GuardedBuffer guarded(c.bytes);
    // The empty record is passed as a null pointer with length 0, which has to leave all defaults
    // in place.
    read.Deserialize(c.bytes.empty() ? nullptr : guarded.data(), static_cast<int>(c.bytes.size()));
    EXPECT_EQ(read.GetValue(key::kFillerText), c.filler);
    // The length text stands behind the filler in the record, so it is "7" only when the filler
    // was read as well; in the damaged cases it stays at its default.
    EXPECT_EQ(read.GetValue(key::kLengthText), c.filler.empty() ? "" : "7");
    EXPECT_EQ(read.GetValue(key::kLengthEntry), "1");
  }
}

TEST(TextSettings, UnknownKeysBackupsAndCopies) {
  CStoreSettingsSearch search;
  EXPECT_EQ(search.GetValue("fremd"), "");
  search.SetValue("fremd", "abc");
  std::unique_ptr<char[]> record;
  int length = 0;
  ASSERT_TRUE(search.Serialize(&record, &length));
  // Three entries of 4 length bytes and a zero give 15, and the two single characters make 17.
  EXPECT_EQ(length, 3 * 5 + 2);  // "0", "", "1": the unknown key is not written

  search.SetValue(key::kSearchText, "alt");
  // A backup serves one restore. The first call brings back "alt"; the second finds no backup, and
  // the key then reads as empty instead of keeping "alt". Callers must pair each restore with a
  // save of its own.
  search.SaveBackup();
  search.SetValue(key::kSearchText, "neu");
  search.RestoreBackup();
  EXPECT_EQ(search.GetValue(key::kSearchText), "alt");
  search.RestoreBackup();  // the backup was used up: nothing is left to restore
  EXPECT_EQ(search.GetValue(key::kSearchText), "");

  CStoreSettingsSearch other;
  other.SetValue(key::kSearchText, "kopie");
  search.CopyFrom(other);
  // Copying an object onto itself must keep its values; a copy that cleared the target first would
  // lose them here.
  search.CopyFrom(search);
  EXPECT_EQ(search.GetValue(key::kSearchText), "kopie");
}

// Leading blanks and one sign are accepted, and reading ends at the first character that is not a
// digit: "  12abc" gives 12. Without a digit at the start the value is 0, and a number outside the
// 32-bit range ends at the nearest limit instead of wrapping. The lowest value is written as a
// difference because 2147483648 does not fit an int literal.
TEST(TextSettings, DecimalValues) {
  const struct {
    const char* text;
    int32_t value;
  } cases[] = {{"5", 5}, {"  12abc", 12}, {"-3", -3}, {"+7", 7}, {"", 0}, {"x1", 0}, {"99999999999", 2147483647},
               {"-99999999999", -2147483647 - 1}};
  for (const auto& c : cases)
    EXPECT_EQ(DecimalValue(c.text), c.value) << c.text;
}

// ---------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------
struct FunctionCase {
  const char* name;
  int function;
  // Has to agree with what the function sends, because Sink casts the result by it; a wrong kind
  // would read a number as if it were a text with a pointer.
  Kind kind;
  // Laid over the defaults, so a case names only the keys that differ. Functions without settings
  // must leave it empty.
  std::vector<std::pair<const char*, const char*>> settings;
  // Delivered in this order, and the order is part of the case: several functions send nothing
  // until a certain input has arrived.
  std::vector<Message> messages;
  std::vector<Result> expected;  // compared by tag, text and number
};

// Sets the length from the text, so a case also demands that the length field of the result
// matches the characters sent.
Result TextResult(std::string text, int32_t tag = 0) {
  Result r;
  r.tag = tag;
  r.length = static_cast<int32_t>(text.size());
  r.text = std::move(text);
  return r;
}
Result NumberResult(int32_t number, int32_t tag = 0) {
  Result r;
  r.tag = tag;
  r.number = number;
  return r;
}
Result TextsResult(std::vector<std::string> elements) {
  Result r;
  r.elements = std::move(elements);
  return r;
}

// In pad, split, search and replace the text on tag 1 triggers the result, while the other tags
// only store a value for it. Padding "ab" to 5 with "xy" gives "abxyx"; without a stored length
// nothing is sent. Compare and join wait for a full set in whatever order it comes, then need a
// new one: after "a+b" the pieces "d" and "e" give "e+d" with the stored separator. Where the
// search text is fixed, the replacement arrives on tag 2 instead of 3.
TEST(TextFunctions, EachFunctionOnItsMessages) {
  // Splitting treats each character of the separator as a divider and drops empty pieces, so
  // "a;;b;" gives "a" and "b". Search counts positions from 1, with 0 for not found and for an
  // empty search text. Replace sends its count on tag 1 before the text on tag 2. Trimming only
  // the front leaves one blank of an all-blank text, while trimming both ends leaves none.
  // Literals such as "\x0C" "a" are split because the hex escape would otherwise take in the
  // letter.
  const FunctionCase cases[] = {
      {"compare equal", kFunctionCompare, Kind::kNumber, {}, {On(1, "abc"), On(2, "abc")}, {NumberResult(1)}},
      {"compare case", kFunctionCompare, Kind::kNumber, {}, {On(1, "abc"), On(2, "ABC")}, {NumberResult(0)}},
      {"compare longer", kFunctionCompare, Kind::kNumber, {}, {On(2, "abcd"), On(1, "abc")}, {NumberResult(0)}},
      {"compare later second", kFunctionCompare, Kind::kNumber, {}, {On(2, "x"), On(2, "abc"), On(1, "abc")},
       {NumberResult(1)}},
      {"compare needs a new pair", kFunctionCompare, Kind::kNumber, {}, {On(1, "a"), On(2, "a"), On(2, "a"), On(-1, "a")},
       {NumberResult(1)}},
      {"pad with filler", kFunctionPad, Kind::kText, {}, {On(2, "xy"), Number(3, 5), On(1, "ab")},
       {TextResult("abxyx")}},
      {"pad cuts", kFunctionPad, Kind::kText, {{key::kFillerFix, "1"}, {key::kFillerText, "-"}, {key::kFillerEntry, "0"}},
       {Number(3, 3), On(1, "abcdef")}, {TextResult("abc")}},
      {"pad to zero", kFunctionPad, Kind::kText, {}, {On(2, "x"), Number(3, 0), On(1, "ab")}, {TextResult("")}},
      {"pad negative", kFunctionPad, Kind::kText, {}, {On(2, "x"), Number(3, -1), On(1, "ab")}, {}},
      {"pad waits for its inputs", kFunctionPad, Kind::kText, {}, {On(1, "ab"), On(2, "x"), On(1, "ab")}, {}},
      {"pad fixed length on tag 2", kFunctionPad, Kind::kText,
       {{key::kFillerFix, "1"}, {key::kFillerText, "*"}, {key::kFillerEntry, "0"}, {key::kLengthText, " 4"},
        {key::kLengthFix, "1"}, {key::kLengthEntry, "0"}},
       {On(1, "a")}, {TextResult("a***")}},
      {"split", kFunctionSplit, Kind::kTexts, {{key::kDivFix, "1"}, {key::kDivText, ";"}}, {On(1, "a;;b;")},
       {TextsResult({"a", "b"})}},
      {"split on a set", kFunctionSplit, Kind::kTexts, {{key::kDivFix, "1"}, {key::kDivText, ",;"}}, {On(1, ",a;b,c")},
       {TextsResult({"a", "b", "c"})}},
      {"split empty", kFunctionSplit, Kind::kTexts, {{key::kDivFix, "1"}, {key::kDivText, ";"}}, {On(1, ""), On(1, ";;")},
       {TextsResult({}), TextsResult({})}},
      {"split empty separator", kFunctionSplit, Kind::kTexts, {{key::kDivFix, "1"}}, {On(1, "a b")},
       {TextsResult({"a b"})}},
      {"split received separator", kFunctionSplit, Kind::kTexts, {}, {On(1, "a|b"), On(2, "|x"), On(1, "a|b")},
       {TextsResult({"a", "b"})}},
      {"split proposal", kFunctionSplit, Kind::kTexts, {{key::kDivList, "1"}, {key::kDivListText, "\x0C"}},
       {On(1, "a\x0C" "b\tc")}, {TextsResult({"a", "b\tc"})}},
      {"search", kFunctionSearch, Kind::kNumber, {}, {On(2, "l"), On(1, "hallo"), On(2, "x"), On(1, "hallo"), On(2, ""),
                                                       On(1, "hallo")},
       {NumberResult(3), NumberResult(0), NumberResult(0)}},
      {"search waits", kFunctionSearch, Kind::kNumber, {}, {On(1, "hallo")}, {}},
      {"replace all", kFunctionReplace, Kind::kTagged, {}, {On(2, "a"), On(3, "aa"), On(1, "aaa")},
       {NumberResult(3, 1), TextResult("aaaaaa", 2)}},
      {"replace first", kFunctionReplace, Kind::kTagged, {{key::kReplaceOne, "1"}, {key::kReplaceAll, "0"}},
       {On(2, "a"), On(3, "aa"), On(1, "aaa")}, {NumberResult(1, 1), TextResult("aaaa", 2)}},
      {"replace empty search", kFunctionReplace, Kind::kTagged, {}, {On(2, ""), On(3, "x"), On(1, "abc")},
       {NumberResult(0, 1), TextResult("abc", 2)}},
      {"replace fixed texts", kFunctionReplace, Kind::kTagged,
       {{key::kSearchFix, "1"}, {key::kSearchText, "o"}, {key::kSearchEntry, "0"}, {key::kReplaceFix, "1"},
        {key::kReplaceText, "0"}, {key::kReplaceEntry, "0"}},
       {On(1, "foo")}, {NumberResult(2, 1), TextResult("f00", 2)}},
      {"replace replacement on tag 2", kFunctionReplace, Kind::kTagged,
       {{key::kSearchFix, "1"}, {key::kSearchText, "b"}, {key::kSearchEntry, "0"}}, {On(2, "B"), On(1, "abc")},
       {NumberResult(1, 1), TextResult("aBc", 2)}},
      {"join", kFunctionConcat, Kind::kText, {{key::kParts, "3"}, {key::kFixed, "1"}, {key::kFiller, "-"}},
       {On(3, "c"), On(1, "a"), On(2, "b")}, {TextResult("a-b-c")}},
      {"join replaces a pending piece", kFunctionConcat, Kind::kText,
       {{key::kParts, "3"}, {key::kFixed, "1"}, {key::kFiller, "-"}}, {On(1, "a"), On(1, "x"), On(3, "c"), On(2, "b")},
       {TextResult("x-b-c")}},
      {"join received separator", kFunctionConcat, Kind::kText, {{key::kEntry, "1"}, {key::kNone, "0"}},
       {On(3, "+"), On(1, "a"), On(2, "b"), On(4, "c"), On(2, "d"), On(1, "e")}, {TextResult("a+b"), TextResult("e+d")}},
      {"join parts clamped", kFunctionConcat, Kind::kText, {{key::kParts, "100000"}},
       {On(32, "z"), On(33, "s"), On(1, "a")}, {}},
      {"upper", kFunctionUpper, Kind::kText, {}, {On(0, "abc-ä")}, {TextResult("ABC-Ä")}},
      {"lower", kFunctionLower, Kind::kText, {}, {On(0, "ABC-Ö")}, {TextResult("abc-ö")}},
      {"trim both", kFunctionTrim, Kind::kText, {}, {On(0, "  ab  "), On(0, "\tab\t"), On(0, "   "), On(0, ""),
                                                     On(0, "\x0C" "a")},
       {TextResult("ab"), TextResult("\tab\t"), TextResult(""), TextResult(""), TextResult("a")}},
      {"trim front", kFunctionTrim, Kind::kText, {{key::kTrimTail, "0"}}, {On(0, "  ab  "), On(0, "   ")},
       {TextResult("ab  "), TextResult(" ")}},
      {"trim tail", kFunctionTrim, Kind::kText, {{key::kTrimFront, "0"}}, {On(0, "  ab  ")}, {TextResult("  ab")}},
      {"constant", kFunctionConst, Kind::kText, {{key::kText, "Hallo "}}, {On(1, "egal"), {2, ""}, On(3, "x")},
       {TextResult("Hallo "), TextResult("Hallo ")}},
      {"length", kFunctionLength, Kind::kNumber, {}, {On(0, "hallo"), On(0, "")}, {NumberResult(5), NumberResult(0)}},
  };
  ASSERT_EQ(GetACP(), 1252u);  // the case mapping of the umlauts
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Settings settings;
    if (settings.owned[c.function])
      settings.Set(c.function, {});
    for (const auto& [k, v] : c.settings)
      settings.owned[c.function]->SetValue(k, v);
    // Declared before the operation, which holds a pointer to it, so that it is destroyed after
    // the operation.
    Sink sink(c.kind);
    auto op = NewOperation(c.function, &sink);
    ASSERT_NE(op, nullptr);
    Deliver(*op, settings, c.messages);
    // Guards the indexing below and also catches surplus results, which the cases with an empty
    // expectation rely on.
    ASSERT_EQ(sink.results.size(), c.expected.size());
    for (std::size_t i = 0; i < c.expected.size(); ++i) {
      EXPECT_EQ(sink.results[i].tag, c.expected[i].tag) << i;
      EXPECT_EQ(sink.results[i].text, c.expected[i].text) << i;
      EXPECT_EQ(sink.results[i].length, c.expected[i].length) << i;
      EXPECT_EQ(sink.results[i].number, c.expected[i].number) << i;
      EXPECT_EQ(sink.results[i].elements, c.expected[i].elements) << i;
    }
  }
}

// One operation serves both messages and only the settings change in between, so an operation that
// cached them when created would answer 2 twice. In "abc" the "b" is at position 2 and the "c" at
// 3. The second Set leaves the search text marked as fixed.
TEST(TextFunctions, SettingsAreReadAtEveryMessage) {
  Settings settings;
  Sink sink(Kind::kNumber);
  auto search = NewOperation(kFunctionSearch, &sink);
  settings.Set(kFunctionSearch, {{key::kSearchFix, "1"}, {key::kSearchText, "b"}});
  Deliver(*search, settings, {On(1, "abc")});
  settings.Set(kFunctionSearch, {{key::kSearchText, "c"}});
  Deliver(*search, settings, {On(1, "abc")});
  ASSERT_EQ(sink.results.size(), 2u);
  EXPECT_EQ(sink.results[0].number, 2);
  EXPECT_EQ(sink.results[1].number, 3);
}

// Values from the wire that lie about their texts: the functions read no byte past the text
// (the texts sit at the end of a guarded page).
TEST(TextFunctions, WireValuesThatLieAboutTheirText) {
  const std::vector<BYTE> bytes = {'a', 'b', ' ', 0};
  GuardedBuffer guarded(bytes);
  char* text = reinterpret_cast<char*>(guarded.data());
  const std::vector<BYTE> noZero = {'x', 'y'};
  GuardedBuffer unterminated(noZero);
  const struct {
    const char* name;
    StringValue value;
    std::string seen;  // the text the functions take
  } values[] = {
      {"length longer than the text", {1000, text}, "ab "},
      {"negative length", {-5, text}, ""},
      {"null text", {3, nullptr}, ""},
      {"length shorter than the text", {2, text}, "ab"},
      {"no terminator, length within", {2, reinterpret_cast<char*>(unterminated.data())}, "xy"},
  };
  Settings settings;
  // Only the trailing blank is to go, so "ab " becomes "ab".
  settings.Set(kFunctionTrim, {{key::kTrimFront, "0"}});
  for (const auto& v : values) {
    SCOPED_TRACE(v.name);
    EXPECT_EQ(TextOf(&v.value), v.seen);
    for (int function : {kFunctionUpper, kFunctionTrim}) {
      Sink sink(Kind::kText);
      NewOperation(function, &sink)->Execute(&v.value, settings.table);
      // A value with a null text or a negative length still gets an answer, namely an empty text.
      ASSERT_EQ(sink.results.size(), 1u);
      // The expectation is worked out from the text seen. Removing a single blank is enough, as
      // none of the values has more than one at its end.
      std::string expected = v.seen;
      if (function == kFunctionUpper)
        for (char& c : expected)
          c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      else if (!expected.empty() && expected.back() == ' ')
        expected.pop_back();
      EXPECT_EQ(sink.results[0].text, expected) << function;
    }
    Sink lengths(Kind::kNumber);
    // This function does not look at the characters: 1000, -5 and the 3 of the null text come out
    // unchanged.
    NewOperation(kFunctionLength, &lengths)->Execute(&v.value, settings.table);
    ASSERT_EQ(lengths.results.size(), 1u);
    EXPECT_EQ(lengths.results[0].number, v.value.length);  // the field as it arrived
  }
  // No message, no settings, no owner: nothing happens.
  Sink sink(Kind::kText);
  // Starts behind kFunctionNone, for which no operation exists and the call would go through a
  // null pointer. The first call has no message at all; the second has a tag without a value and
  // an operation without a sink.
  for (int function = kFunctionCompare; function < kFunctionCount; ++function) {
    NewOperation(function, &sink)->Execute(nullptr, settings.table);
    const TaggedValue tagged{1, nullptr};
    NewOperation(function, nullptr)->Execute(&tagged, settings.table);
  }
  EXPECT_TRUE(sink.results.empty());
  EXPECT_EQ(NewOperation(kFunctionNone, &sink), nullptr);
  // Numbers outside the known functions give null, just as kFunctionNone does, so callers can test
  // the pointer for both.
  EXPECT_EQ(NewOperation(99, &sink), nullptr);
}

// With nothing to fill in, the result still has the full requested length: the rest of the buffer
// has to be zeros that belong to the result, not whatever the memory held before.
TEST(TextFunctions, PaddingWithAnEmptyFillerKeepsItsLengthInsideTheBuffer) {
  Settings settings;
  settings.Set(kFunctionPad, {{key::kFillerFix, "1"}, {key::kFillerEntry, "0"}});
  // Unlike Sink, it also copies the byte behind the text, so the closing zero is checked too. For
  // a length of 6 that makes 7 bytes.
  struct Capture : ResultSink {
    void SendResult(const void* value) override {
      const auto* s = static_cast<const StringValue*>(value);
      length = s->length;
      bytes.assign(s->text, s->text + s->length + 1);  // trusts the length field and its zero
    }
    int32_t length = -1;
    std::vector<char> bytes;
  } sink;
  auto pad = NewOperation(kFunctionPad, &sink);
  Deliver(*pad, settings, {Number(3, 6), On(1, "ab")});
  EXPECT_EQ(sink.length, 6);
  // "ab", four zeros of padding and the closing zero. The extra parentheses keep the macro from
  // splitting the list at its commas.
  EXPECT_EQ(sink.bytes, (std::vector<char>{'a', 'b', 0, 0, 0, 0, 0}));

  // Put back to a value that no successful result can have, so the check below can tell whether
  // anything was sent.
  sink.length = -1;
  Deliver(*pad, settings, {Number(3, 0x7FFFFFFF), On(1, "ab")});  // cannot be allocated: nothing sent
  EXPECT_EQ(sink.length, -1);
}

// The search goes on behind the inserted text. With "aaa", "a" and "aa" that gives three
// replacements and six letters; a search that looked at its own insertions would find a new "a"
// each time and not come to an end.
TEST(TextFunctions, ReplacementNeverSearchesInsertedText) {
  const struct {
    const char* text;
    const char* search;
    const char* with;
    bool first;
    const char* result;
    int32_t count;
  } cases[] = {{"aaa", "a", "aa", false, "aaaaaa", 3}, {"abab", "ab", "b", false, "bb", 2},
               {"xyz", "q", "r", false, "xyz", 0},     {"aXbXc", "X", "", false, "abc", 2},
               {"aXbXc", "X", "--", true, "a--bXc", 1}, {"", "a", "b", false, "", 0}};
  for (const auto& c : cases) {
    // Starts at -1 so that the rows expecting 0 prove the function writes the count even when it
    // replaces nothing.
    int32_t count = -1;
    EXPECT_EQ(ReplaceText(c.text, c.search, c.with, c.first, &count), c.result) << c.text;
    EXPECT_EQ(count, c.count) << c.text;
  }
}

// ---------------------------------------------------------------------------------------
// The generation plan
// ---------------------------------------------------------------------------------------
struct PinRow {
  int format;
  // In the rows below inputs are on side 2 or 3 and outputs on side 0.
  int side;
  int nameId;
  // Counts the pieces of a join from 1; pins that are not numbered have 0.
  int ordinal;
};

// Fixed values take their pins away: with both replace texts fixed only the source is left, and
// with a fixed filler the length moves up to tag 2. The internals list the tagged inputs with a
// leading 0, numbered from 1 in pin order; the two replace outputs follow with a leading 1. Length
// has a single untagged input and so needs no internals.
TEST(GenerationPlan, PinsTaggersAndFaceOfEachFunction) {
  Settings settings;
  settings.Set(kFunctionConcat, {{key::kParts, "5"}, {key::kEntry, "1"}, {key::kNone, "0"}});
  settings.Set(kFunctionReplace, {{key::kSearchFix, "1"}, {key::kSearchEntry, "0"}, {key::kReplaceFix, "1"},
                                  {key::kReplaceEntry, "0"}});
  settings.Set(kFunctionPad, {{key::kFillerEntry, "0"}, {key::kFillerFix, "1"}});
  const struct {
    int function;
    int caption;
    // Not indexed by side number: the first count belongs to side 2, the second to side 3 and the
    // third to side 0. The join with five pieces, a separator and one result thus has 5, 1, 1, 0.
    std::vector<int> sides;
    std::vector<PinRow> inputs;
    std::vector<PinRow> outputs;
    std::vector<InternalElementData> internals;
    bool plain, direct;
    // Only the join grows here: five parts give 8 * 5 + 4 = 44, and the other functions stay at
    // 19.
    int height;
  } cases[] = {
      {kFunctionNone, IDS_STROP_CAPTION, {0, 0, 0, 0}, {}, {}, {}, false, false, 19},
      {kFunctionCompare, 7, {2, 0, 1, 0},
       {{FORMAT_STRING, 2, IDS_STROP_COMPARE_FIRST, 0}, {FORMAT_STRING, 2, IDS_STROP_COMPARE_SECOND, 0}},
       {{FORMAT_BOOL, 0, IDS_STROP_COMPARE_RESULT, 0}}, {{0, 1, FORMAT_STRING}, {0, 2, FORMAT_STRING}}, false, true, 19},
      {kFunctionPad, 8, {1, 1, 1, 0},
       {{FORMAT_STRING, 2, IDS_STROP_PAD_SOURCE, 0}, {FORMAT_INTEGER, 3, IDS_STROP_PAD_LENGTH, 0}},
       {{FORMAT_STRING, 0, IDS_STROP_PAD_RESULT, 0}}, {{0, 1, FORMAT_STRING}, {0, 2, FORMAT_INTEGER}}, false, true, 19},
      {kFunctionSplit, 9, {1, 1, 1, 0},
       {{FORMAT_STRING, 2, IDS_STROP_SPLIT_SOURCE, 0}, {FORMAT_STRING, 3, IDS_STROP_SPLIT_SEPARATOR, 0}},
       {{FORMAT_STRING1, 0, IDS_STROP_SPLIT_RESULT, 0}}, {{0, 1, FORMAT_STRING}, {0, 2, FORMAT_STRING}}, false, true, 19},
      {kFunctionReplace, 11, {1, 0, 2, 0}, {{FORMAT_STRING, 2, IDS_STROP_REPLACE_SOURCE, 0}},
       {{FORMAT_INTEGER, 0, IDS_STROP_REPLACE_COUNT, 0}, {FORMAT_STRING, 0, IDS_STROP_REPLACE_RESULT, 0}},
       {{0, 1, FORMAT_STRING}, {1, 1, FORMAT_INTEGER}, {1, 2, FORMAT_STRING}}, false, false, 19},
      {kFunctionConcat, 12, {5, 1, 1, 0},
       {{FORMAT_STRING, 2, IDS_STROP_CONCAT_PIECE, 1}, {FORMAT_STRING, 2, IDS_STROP_CONCAT_PIECE, 2},
        {FORMAT_STRING, 2, IDS_STROP_CONCAT_PIECE, 3}, {FORMAT_STRING, 2, IDS_STROP_CONCAT_PIECE, 4},
        {FORMAT_STRING, 2, IDS_STROP_CONCAT_PIECE, 5}, {FORMAT_STRING, 3, IDS_STROP_CONCAT_SEPARATOR, 0}},
       {{FORMAT_STRING, 0, IDS_STROP_CONCAT_RESULT, 0}},
       {{0, 1, FORMAT_STRING}, {0, 2, FORMAT_STRING}, {0, 3, FORMAT_STRING}, {0, 4, FORMAT_STRING},
        {0, 5, FORMAT_STRING}, {0, 6, FORMAT_STRING}},
       false, true, 44},
      {kFunctionLength, 17, {1, 0, 1, 0}, {{FORMAT_STRING, 2, IDS_STROP_LENGTH_SOURCE, 0}},
       {{FORMAT_INTEGER, 0, IDS_STROP_LENGTH_RESULT, 0}}, {}, true, true, 19},
      {kFunctionConst, 16, {2, 0, 1, 0},
       {{FORMAT_STRING, 2, IDS_STROP_CONST_TEXT, 0}, {FORMAT_IMPULS, 2, IDS_STROP_CONST_PULSE, 0}},
       {{FORMAT_STRING, 0, IDS_STROP_CONST_RESULT, 0}}, {{0, 1, FORMAT_STRING}, {0, 2, FORMAT_IMPULS}}, false, true, 19},
  };
  // Compares field by field because the planned pins and the rows are different types. The sizes
  // come first, as the loop indexes both lists.
  auto same = [](const std::vector<PlannedPin>& pins, const std::vector<PinRow>& rows) {
    if (pins.size() != rows.size())
      return false;
    for (std::size_t i = 0; i < rows.size(); ++i)
      if (pins[i].format != rows[i].format || pins[i].side != rows[i].side || pins[i].nameId != rows[i].nameId ||
          pins[i].ordinal != rows[i].ordinal)
        return false;
    return true;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.function);
    // The settings pointer is null for functions without settings, so the plan must be made
    // without it in those cases.
    const GenerationPlan plan = PlanGeneration(c.function, settings.table[c.function]);
    EXPECT_EQ(plan.captionId, c.caption);
    EXPECT_EQ(std::vector<int>(plan.sideCounts, plan.sideCounts + 4), c.sides);
    EXPECT_TRUE(same(plan.inputs, c.inputs));
    EXPECT_TRUE(same(plan.outputs, c.outputs));
    ASSERT_EQ(plan.internals.size(), c.internals.size());
    // Compares whole records byte by byte, so bytes that belong to no field would count as well.
    for (std::size_t i = 0; i < c.internals.size(); ++i)
      EXPECT_EQ(std::memcmp(&plan.internals[i], &c.internals[i], sizeof c.internals[i]), 0) << i;
    EXPECT_EQ(plan.plainInput, c.plain);
    EXPECT_EQ(plan.resultToOutput, c.direct);
    EXPECT_EQ(plan.faceWidth, 35);
    EXPECT_EQ(plan.faceHeight, c.height);
  }

  // A damaged part count stays within the page's range.
  settings.Set(kFunctionConcat, {{key::kParts, "100000"}});
  // The count is cut to 32 pieces, and the separator input, still switched on from the first
  // settings, makes 33. The height follows the cut value: 8 * 32 + 4 = 260.
  EXPECT_EQ(PlanGeneration(kFunctionConcat, settings.table[kFunctionConcat]).inputs.size(), 33u);
  EXPECT_EQ(PlanGeneration(kFunctionConcat, settings.table[kFunctionConcat]).faceHeight, 8 * 32 + 4);
  settings.Set(kFunctionConcat, {{key::kParts, "-4"}});
  // A negative count is raised to the smallest join, two pieces.
  EXPECT_EQ(PlanGeneration(kFunctionConcat, settings.table[kFunctionConcat]).sideCounts[0], 2);
}

// Texts of up to 14 characters are shown whole. With 15 the first 12 are kept and three dots
// follow, so the quoted part never gets longer than 15. An empty text leaves out the quotes
// altogether.
TEST(GenerationPlan, CaptionOfTheConstantText) {
  const struct {
    const char* text;
    const char* caption;
  } cases[] = {{"Hallo", "Konstanter Text \"Hallo\""},
               {"", "Konstanter Text"},
               {"12345678901234", "Konstanter Text \"12345678901234\""},
               {"123456789012345", "Konstanter Text \"123456789012...\""}};
  for (const auto& c : cases)
    EXPECT_EQ(ConstantCaption("Konstanter Text", c.text), c.caption) << c.text;
}

}  // namespace
