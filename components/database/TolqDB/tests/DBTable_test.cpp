/*
 * Exercises DBTable against an in-memory record set, so cursor moves, counting, editing, filtering
 * and value conversion can be checked without a database. Tests that need records pass a
 * MemoryTable through TableOnMemory, drive the DBTable and then compare what it reports with what
 * the record set underneath holds. Filter texts and field selections are also tested on a bare
 * DBTable, and the type tables, date parser and list types need no table at all. Each test builds
 * its own objects, so nothing carries over from one to the next.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "DBError.h"
#include "DBTable.h"
#include "DbFixture.h"
#include "MemoryData.h"

namespace {

using namespace tolq::db;
using namespace tolq::db::testing;

// Four articles: nr, name, preis.
MemoryTable Articles() {
  MemoryTable table;
  table.fields = {{"nr", adInteger}, {"name", adVarChar, 40}, {"preis", adDouble}};
  // Later expectations depend on these values: nr identifies the record, two names start with M,
  // and the price of nr 3 is the only one above 8.
  table.rows = {{Int(1), Text("Meier"), Double(1.5)},
                {Int(2), Text("Müller"), Double(2.25)},
                {Int(3), Text("Schmidt"), Double(10)},
                {Int(4), Text("Zander"), Double(7)}};
  return table;
}

// Keeps a DBTable together with a plain pointer to the record set it was given. The table receives
// the ownership; records only observes, so it is usable only as long as the table holds that set.
struct TableOnMemory {
  explicit TableOnMemory(MemoryTable contents, MemoryRecordSet::Behaviour behaviour = {}) {
    auto set = std::make_unique<MemoryRecordSet>(contents, behaviour);
    // The pointer must be taken before the move, because afterwards the unique_ptr is empty.
    records = set.get();
    table.Attach(std::move(set));
  }
  // Reads field 0 of the current record as its identity. Anything but a VT_I4, such as NULL or an
  // error value, gives -1. The number is copied out before the VARIANT is cleared.
  int32_t Nr() {
    VARIANT v = table.GetFieldValue(0);
    int32_t nr = v.vt == VT_I4 ? v.lVal : -1;
    VariantClear(&v);
    return nr;
  }
  // Collects nr from the first record to the last, and so moves the cursor: afterwards it stands
  // on the last record, since a failing MoveNext stays where it is.
  std::vector<int32_t> Walk() {
    std::vector<int32_t> numbers;
    // The loop reads before it moves, so a set without records, for example after a filter that
    // matches nothing, has to be caught here.
    if (!table.MoveFirst() || records->Eof())
      return numbers;
    do {
      numbers.push_back(Nr());
    } while (table.MoveNext());
    return numbers;
  }
  DBTable table;
  MemoryRecordSet* records;
};

TEST(DBTableCursor, MovesStopAtTheEndsAndStay) {
  TableOnMemory t(Articles());
  ASSERT_TRUE(t.table.MoveFirst());
  EXPECT_TRUE(t.table.IsFirst());
  // A refused move returns false and leaves the cursor in place, so nr is still 1 here and still 4
  // after the MoveNext below.
  EXPECT_FALSE(t.table.MovePrevious());
  EXPECT_EQ(t.Nr(), 1);
  ASSERT_TRUE(t.table.MoveLast());
  EXPECT_TRUE(t.table.IsLast());
  EXPECT_FALSE(t.table.MoveNext());
  EXPECT_EQ(t.Nr(), 4);
  // Relative to the current record: from nr 4 two back is nr 2.
  EXPECT_TRUE(t.table.Move(-2));
  EXPECT_EQ(t.Nr(), 2);
  EXPECT_FALSE(t.table.IsFirst());
  EXPECT_FALSE(t.table.IsLast());
  // Read again because IsFirst and IsLast must not leave the cursor on another record.
  EXPECT_EQ(t.Nr(), 2);
}

struct CountCase {
  const char* name;
  bool bookmarks;
  int32_t expected;
};

class DBTableRecordCount : public ::testing::TestWithParam<CountCase> {};

// A provider that cannot tell its count: the table walks the records and comes back to the
// current one. With bookmarks every record counts; without, the walk skips records whose
// state says deleted.
TEST_P(DBTableRecordCount, WalksAndRestoresTheCurrentRecord) {
  TableOnMemory t(Articles(), {.reportsCount = false, .bookmarks = GetParam().bookmarks});
  // One of four records is marked, not removed: the bookmark walk still gives 4, the status walk 4
  // - 1 = 3.
  t.records->MarkDeletedByOthers(1);
  ASSERT_TRUE(t.table.MoveFirst());
  ASSERT_TRUE(t.table.MoveNext());
  // The cursor is put on nr 3, away from both ends, so a count that forgot to restore the position
  // would show.
  ASSERT_TRUE(t.table.MoveNext());
  EXPECT_EQ(t.table.GetRecordCount(), GetParam().expected);
  EXPECT_EQ(t.Nr(), 3);
}

// The lambda turns the case name into part of the test name, which googletest allows only letters,
// digits and underscores for.
INSTANTIATE_TEST_SUITE_P(Fallbacks, DBTableRecordCount,
                         ::testing::Values(CountCase{"bookmarks", true, 4}, CountCase{"statuses", false, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DBTableRecordCount, EmptyTableWithoutCountIsZero) {
  MemoryTable empty = Articles();
  empty.rows.clear();
  // With neither a reported count nor bookmarks, the count has to come from the walk, which here
  // finds no record to start on.
  TableOnMemory t(empty, {.reportsCount = false, .bookmarks = false});
  EXPECT_EQ(t.table.GetRecordCount(), 0);
  TableOnMemory counted(Articles());
  EXPECT_EQ(counted.table.GetRecordCount(), 4);
}

TEST(DBTableEdit, DeletingTheLastRecordLeavesTheCursorOnTheNewLast) {
  TableOnMemory t(Articles());
  ASSERT_TRUE(t.table.MoveLast());
  // There is no following record to move to, so the cursor falls back from nr 4 to nr 3.
  ASSERT_TRUE(t.table.DeleteRecord());
  EXPECT_EQ(t.Nr(), 3);
  EXPECT_TRUE(t.table.IsLast());
  EXPECT_EQ(t.table.GetRecordCount(), 3);
  EXPECT_EQ(t.Walk(), (std::vector<int32_t>{1, 2, 3}));
  // The first: the cursor goes to the new first.
  ASSERT_TRUE(t.table.MoveFirst());
  ASSERT_TRUE(t.table.DeleteRecord());
  EXPECT_EQ(t.Nr(), 2);
}

TEST(DBTableEdit, AddNewStandsOnTheNewRecordAndChangesAreKept) {
  TableOnMemory t(Articles());
  ASSERT_TRUE(t.table.AddNew());
  EXPECT_EQ(t.records->Status(), adRecNew);
  // No explicit save follows: the new record and its values are kept when the cursor moves away
  // with MoveFirst.
  EXPECT_TRUE(t.table.SetFieldValue(0, Int(9).Release()));
  EXPECT_TRUE(t.table.SetFieldValue(1, Text("Neu").Release()));
  // A text for a number field is converted as the field's type asks.
  ASSERT_TRUE(t.table.MoveFirst());
  ASSERT_TRUE(t.table.SetFieldValue(2, Text("3").Release()));
  // Leaves the edited record before the contents are read. They then hold five rows, the new one
  // last at index 4.
  EXPECT_TRUE(t.table.MoveNext());
  auto contents = t.records->Contents();
  ASSERT_EQ(contents.size(), 5u);
  EXPECT_EQ(contents[4][0].get().lVal, 9);
  EXPECT_EQ(contents[0][2].get().vt, VT_R8);
  EXPECT_EQ(contents[0][2].get().dblVal, 3.0);
  // The fields are 0 to 2, so index 7 is refused.
  EXPECT_FALSE(t.table.SetFieldValue(7, Int(1).Release()));
}

TEST(DBTableEdit, ReadOnlyRecordSetRefusesWrites) {
  TableOnMemory t(Articles(), {.writable = false});
  EXPECT_TRUE(t.table.IsReadOnly());
  // Standing on a valid record makes sure that the refusals below come from the read-only set and
  // not from a missing record.
  ASSERT_TRUE(t.table.MoveFirst());
  EXPECT_FALSE(t.table.SetFieldValue(1, Text("x").Release()));
  EXPECT_FALSE(t.table.AddNew());
  EXPECT_FALSE(t.table.DeleteRecord());
  EXPECT_EQ(t.table.GetRecordCount(), 4);
  TableOnMemory writable(Articles());
  EXPECT_FALSE(writable.table.IsReadOnly());
}

TEST(DBTableFilter, FilterTextsGrowByTenThenByFive) {
  DBTable table;
  ASSERT_TRUE(table.SetFieldFilter(3, "5"));
  // The first text makes room for its index plus ten, 3 + 10 = 13. A later one beyond the end
  // makes room for its index plus five, 20 + 5 = 25.
  EXPECT_EQ(*table.FilterTexts()->sizes, 13);
  ASSERT_TRUE(table.SetFieldFilter(20, "6"));
  EXPECT_EQ(*table.FilterTexts()->sizes, 25);
  // Fetched only after the last growth, as growing may move the entries. Slots that were skipped,
  // such as 4, have a null text.
  auto* entries = static_cast<const tolq::StringValue*>(table.FilterTexts()->elements);
  EXPECT_STREQ(entries[3].text, "5");
  EXPECT_EQ(entries[20].length, 1);
  EXPECT_EQ(entries[4].text, nullptr);
  EXPECT_FALSE(table.SetFieldFilter(-1, "x"));
  EXPECT_FALSE(table.SetFieldFilter(1, nullptr));
  table.ClearFilters();
  EXPECT_EQ(*table.FilterTexts()->sizes, 0);
}

TEST(DBTableFilter, OneFieldStandsBareTwoAreJoinedWithAnd) {
  TableOnMemory t(Articles());
  t.table.SetFieldFilter(0, "1,2,3");
  t.table.ApplyFilter(true);
  EXPECT_EQ(t.table.Condition(), "nr = 1 OR nr = 2 OR nr = 3");
  EXPECT_EQ(t.Walk(), (std::vector<int32_t>{1, 2, 3}));

  // Switches the first filter off before its texts are cleared, because ClearFilters alone does
  // not lift an applied filter.
  t.table.ApplyFilter(false);
  t.table.ClearFilters();
  t.table.SetFieldFilter(0, ">= 2");
  t.table.SetFieldFilter(2, "< 8");
  t.table.ApplyFilter(true);
  // The double space before AND and the trailing space belong to the generated text. Of nr 2, 3
  // and 4, the price condition drops nr 3 at 10, leaving 2 and 4.
  EXPECT_EQ(t.table.Condition(), "(nr >= 2)  AND (preis < 8) ");
  EXPECT_EQ(t.Walk(), (std::vector<int32_t>{2, 4}));
}

TEST(DBTableFilter, UnreadableTextThrowsAndKeepsTheFormerFilter) {
  TableOnMemory t(Articles());
  t.table.SetFieldFilter(1, "\"M*\"");
  t.table.ApplyFilter(true);
  ASSERT_EQ(t.Walk(), (std::vector<int32_t>{1, 2}));
  // Empties the texts only. The M* condition stays in force on the record set until another filter
  // is applied successfully, which the last Walk confirms.
  t.table.ClearFilters();
  t.table.SetFieldFilter(0, "1-2-3");
  try {
    t.table.ApplyFilter(true);
    ADD_FAILURE() << "no error";
  } catch (eDBError error) {
    EXPECT_EQ(error, DBE_FILTER_EXPRESSION);
  }
  // The code is still available from the table after the exception was caught.
  EXPECT_EQ(t.table.FilterError(), DBE_FILTER_EXPRESSION);
  EXPECT_EQ(t.Walk(), (std::vector<int32_t>{1, 2}));
}

TEST(DBTableSelection, NoSelectionSelectsEveryField) {
  DBTable table;
  EXPECT_TRUE(table.IsFieldSelected(0));
  EXPECT_TRUE(table.IsFieldSelected(77));
  int32_t numbers[] = {1, 3};
  int32_t count = 2;
  // One dimension, with its size and its elements held by pointer in the caller's variables.
  tolq::ArrayValue selection{1, &count, numbers};
  table.SetFieldSelection(&selection);
  numbers[0] = 5;  // the table keeps a copy
  EXPECT_TRUE(table.IsFieldSelected(1));
  EXPECT_FALSE(table.IsFieldSelected(2));
  EXPECT_EQ(*table.GetFieldSelection()->sizes, 2);
  table.SetFieldSelection(nullptr);
  EXPECT_TRUE(table.IsFieldSelected(2));
  // Without a selection the getter still returns an array, of size 0, rather than null.
  EXPECT_EQ(*table.GetFieldSelection()->sizes, 0);
}

// One field with one value, and what GetFieldText, GetFieldRecord and GetValueFormat must make of
// it.
struct ConversionCase {
  const char* name;
  FieldInfo field;
  Variant value;
  const char* text;  // null: GetFieldText and GetFieldRecord give false
  int32_t format;
};

// Where the text is null, the format is not compared, as the test leaves the loop first. An empty
// text counts as no value, just like NULL, and 4294967296 is 2 to the power of 32, too large for a
// 32-bit integer.
std::vector<ConversionCase> Conversions() {
  return {
      {"Bool", {"b", adBoolean}, Bool(true), "TRUE", FORMAT_BOOL},
      {"BoolFalse", {"b", adBoolean}, Bool(false), "FALSE", FORMAT_BOOL},
      {"TimeStamp", {"d", adDBTimeStamp}, Date(2005, 3, 3), "03.03.2005", FORMAT_STRING},
      {"DbDate", {"d", adDBDate}, Date(2024, 12, 24), "24.12.2024", FORMAT_STRING},
      {"Single", {"r", adSingle}, Real(1.5f), "1.500000", FORMAT_FLOAT},
      {"Double", {"r", adDouble}, Double(-2.25), "-2.250000", FORMAT_FLOAT},
      {"Numeric", {"n", adNumeric, 10, 10, 2}, Double(12.5), "12.500000", FORMAT_FLOAT},
      {"SmallInt", {"s", adSmallInt}, Short(-7), "-7", FORMAT_INTEGER},
      {"Integer", {"i", adInteger}, Int(2000000000), "2000000000", FORMAT_INTEGER},
      {"Text", {"t", adVarWChar, 40}, Text("Äpfel"), "Äpfel", FORMAT_STRING},
      {"NullText", {"t", adVarChar, 40}, Variant::Null(), nullptr, FORMAT_NONE},
      {"NullNumber", {"i", adInteger}, Variant::Null(), nullptr, FORMAT_NONE},
      {"EmptyText", {"t", adVarChar, 40}, Text(""), nullptr, FORMAT_NONE},
      {"BigBeyond32Bits", {"g", adBigInt}, Big(4294967296LL), nullptr, FORMAT_NONE},
      {"BigWithin32Bits", {"g", adBigInt}, Big(-5), "-5", FORMAT_INTEGER},
      {"TimeHasNoText", {"z", adDBTime}, Double(0.5), nullptr, FORMAT_NONE},
  };
}

TEST(DBTableConversion, FieldTextsAndRecordsByType) {
  for (const ConversionCase& c : Conversions()) {
    SCOPED_TRACE(c.name);
    MemoryTable table;
    table.fields = {c.field};
    table.rows = {{c.value}};
    TableOnMemory t(table);
    char* text = nullptr;
    bool read = t.table.GetFieldText(0, &text);
    EXPECT_EQ(read, c.text != nullptr);
    if (read && c.text) {
      EXPECT_STREQ(text, c.text);
    }
    // The caller owns the text and frees it. After a failed read it is still null, which free
    // accepts.
    std::free(text);

    FieldValueRecord record{-7, -7, {}};
    read = t.table.GetFieldRecord(0, &record);
    EXPECT_EQ(read, c.text != nullptr);
    // Both conditions are needed: if a read succeeds unexpectedly, c.text is null and must not
    // reach strlen below.
    if (!read || !c.text)
      continue;
    EXPECT_EQ(record.field, 0);
    EXPECT_EQ(record.format, c.format);
    EXPECT_EQ(DBTable::GetValueFormat(c.field.type), c.format);
    if (c.format == FORMAT_STRING) {
      EXPECT_STREQ(record.value.text.text, c.text);
      // The length is in bytes, not characters, so an umlaut may count more than once.
      EXPECT_EQ(record.value.text.length, int32_t(std::strlen(c.text)));
      std::free(record.value.text.text);
    }
  }
}

TEST(DBTableConversion, NullLeavesTheRecordUntouchedAndHugeFloatsKeepTheirDigits) {
  MemoryTable table;
  table.fields = {{"n", adInteger}, {"f", adDouble}};
  table.rows = {{Variant::Null(), Double(1e300)}};
  TableOnMemory t(table);
  // The -7 values are markers: finding them unchanged shows that a NULL field wrote nothing.
  FieldValueRecord record{-7, -7, {}};
  EXPECT_FALSE(t.table.GetFieldRecord(0, &record));
  EXPECT_EQ(record.field, -7);
  EXPECT_EQ(record.format, -7);
  char* text = nullptr;
  ASSERT_TRUE(t.table.GetFieldText(1, &text));
  // 1e300 has 301 digits before the point, followed by the point and six decimals, 308 characters
  // in all.
  EXPECT_EQ(std::strlen(text), 301u + 7);
  std::free(text);
  // The fields are 0 and 1, so index 2 yields an error VARIANT instead of a value.
  VARIANT missing = t.table.GetFieldValue(2);
  EXPECT_EQ(missing.vt, VT_ERROR);
  EXPECT_EQ(missing.scode, DISP_E_PARAMNOTFOUND);
  EXPECT_FALSE(t.table.GetFieldText(-1, &text));
}

TEST(DBTableConversion, DescriptorsGiveSizesOnlyWhereTheTypeHasThem) {
  MemoryTable table;
  table.fields = {{"nr", adInteger, 10}, {"name", adVarChar, 40}, {"betrag", adNumeric, 10, 10, 2}};
  TableOnMemory t(table);
  FieldDescriptorList list;
  ASSERT_TRUE(t.table.GetFieldDescriptors(&list));
  ASSERT_EQ(list.Count(), 3);
  EXPECT_STREQ(list.GetItem(1)->name, "name");
  // The size 10 given for the integer field is not passed on: -1 means no size. The numeric field
  // reports precision and scale instead.
  EXPECT_EQ(list.GetItem(0)->definedSize, -1);
  EXPECT_EQ(list.GetItem(1)->definedSize, 40);
  EXPECT_EQ(list.GetItem(2)->precision, 10);
  EXPECT_EQ(list.GetItem(2)->scale, 2);
  EXPECT_EQ(list.GetItem(2)->definedSize, -1);
  EXPECT_EQ(list.GetItem(3), nullptr);
  DBTable closed;
  EXPECT_FALSE(closed.GetFieldDescriptors(&list));
}

// The two classifications are independent: adCurrency has a float format but no literal class, and
// adDBTime has neither.
TEST(DBTableTypes, LiteralClassesAndValueFormats) {
  struct Case {
    int32_t type;
    int32_t literalClass;
    int32_t format;
  } cases[] = {
      {adSmallInt, kIntegerClass, FORMAT_INTEGER}, {adUnsignedBigInt, kIntegerClass, FORMAT_INTEGER},
      {adSingle, kFloatClass, FORMAT_FLOAT},       {adNumeric, kFloatClass, FORMAT_FLOAT},
      {adCurrency, kNoClass, FORMAT_FLOAT},        {adDate, kDateClass, FORMAT_STRING},
      {adDBDate, kDateClass, FORMAT_STRING},       {adDBTimeStamp, kDateClass, FORMAT_STRING},
      {adDBTime, kNoClass, FORMAT_NONE},           {adBSTR, kTextClass, FORMAT_STRING},
      {adLongVarWChar, kTextClass, FORMAT_STRING}, {adBoolean, kBooleanClass, FORMAT_BOOL},
      {adVarBinary, kNoClass, FORMAT_NONE},        {adEmpty, kNoClass, FORMAT_NONE},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DBTable::GetLiteralClass(c.type), c.literalClass) << c.type;
    EXPECT_EQ(DBTable::GetValueFormat(c.type), c.format) << c.type;
  }
}

TEST(ParseDateText, DayMonthAndFourDigitYear) {
  struct Case {
    const char* text;
    bool ok;
    int32_t year, month, day;
  } cases[] = {
      {"1.2.2005", true, 2005, 2, 1},    {"24.12.2024", true, 2024, 12, 24}, {"01.02.05", false, 0, 0, 0},
      {"2005-02-01", false, 0, 0, 0},    {"", false, 0, 0, 0},               {"1.2.3.2005", false, 0, 0, 0},
      {"0.2.2005", false, 0, 0, 0},      {"1.2.0000", false, 0, 0, 0},       {"123.2.2005", true, 2005, 2, 0},
  };
  for (const Case& c : cases) {
    int32_t year = -1, month = -1, day = -1;
    EXPECT_EQ(ParseDateText(c.text, &year, &month, &day), c.ok) << c.text;
    // The output values are compared only after a successful parse.
    if (c.ok) {
      EXPECT_EQ((std::vector<int32_t>{year, month, day}), (std::vector<int32_t>{c.year, c.month, c.day})) << c.text;
    }
  }
  int32_t year = -1, month = -1, day = -1;
  EXPECT_FALSE(ParseDateText(nullptr, &year, &month, &day));
  // The variables start at -1, a sum of -3, so 0 shows that the outputs are reset even when the
  // text is null.
  EXPECT_EQ(year + month + day, 0);
}

TEST(ListTypes, TextListAndDescriptorListKeepTheirBounds) {
  TextList list;
  ASSERT_TRUE(list.SetCount(2));
  EXPECT_TRUE(list.SetItem(1, "artikel"));
  EXPECT_FALSE(list.SetItem(2, "x"));
  // Refused although index 0 is valid: an empty or null text is not stored, and the item stays
  // null.
  EXPECT_FALSE(list.SetItem(0, ""));
  EXPECT_FALSE(list.SetItem(0, nullptr));
  EXPECT_EQ(list.GetItem(0), nullptr);
  EXPECT_STREQ(list.GetItem(1), "artikel");
  EXPECT_EQ(list.GetItem(-1), nullptr);
  ASSERT_TRUE(list.SetCount(0));
  EXPECT_EQ(list.Count(), 0);

  FieldDescriptorList descriptors;
  // A negative count is treated as 0 and still succeeds.
  EXPECT_TRUE(descriptors.SetCount(-3));
  EXPECT_EQ(descriptors.Count(), 0);
  ASSERT_TRUE(descriptors.SetCount(1));
  EXPECT_EQ(descriptors.GetItem(0)->number, -1);
  EXPECT_FALSE(descriptors.SetItem(1, 1, "x", adInteger, -1, -1, -1));
  // Unlike TextList, an empty name is accepted here, but is kept as null.
  EXPECT_TRUE(descriptors.SetItem(0, 0, "", adInteger, -1, -1, -1));
  EXPECT_EQ(descriptors.GetItem(0)->name, nullptr);
}

}  // namespace
