// The database settings: the record written and read back byte-exactly for every kind of
// value, older and damaged records read against a no-access page, the backup and CopyFrom.
#include "Properties.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "testing/framework/GuardedBuffer.h"

namespace tolq::db {
namespace {

// A record built field by field, as a writer of any version lays it out.
class Record {
 public:
  // Appends the four bytes as they lie in memory, low byte first on Windows. The version 3 record
  // further down relies on this: changing its first byte alone changes the version.
  Record& Int(int32_t value) {
    const auto* p = reinterpret_cast<const BYTE*>(&value);
    bytes.insert(bytes.end(), p, p + 4);
    return *this;
  }
  // A text with its zero; `length` overrides the length word.
  Record& Text(const char* text) { return text ? Text(text, static_cast<int32_t>(std::strlen(text)) + 1) : Int(0); }
  // A length of 0 or less has no bytes behind it.
  Record& Text(const char* text, int32_t length) {
    // The length goes in exactly as given, even when it disagrees with the text; the damaged
    // records get their false lengths this way.
    Int(length);
    if (length <= 0)
      return *this;
    // What follows the length is the real text with its zero, whatever `length` claims: Text("x",
    // INT_MAX) yields the length word and two bytes.
    bytes.insert(bytes.end(), text, text + std::strlen(text) + 1);
    return *this;
  }
  // Appends no zero, and strlen stops at the first one, so a text with an inner zero needs the
  // overload with a size.
  Record& Raw(const char* text) { return Raw(text, std::strlen(text)); }
  Record& Raw(const char* text, size_t size) {
    bytes.insert(bytes.end(), text, text + size);
    return *this;
  }
  // Public so that a chain can end in .bytes; the vector is copied out before the temporary Record
  // is destroyed.
  std::vector<BYTE> bytes;
};

// Write receives no buffer size, so the room it gets rests entirely on GetRecordSize.
std::vector<BYTE> Written(const CProperties& p) {
  std::vector<BYTE> bytes(static_cast<size_t>(p.GetRecordSize()));
  p.Write(bytes.data());
  return bytes;
}

// The bytes are placed so that they end at a no-access page: a read past the size passed faults
// instead of going unnoticed.
void ReadGuarded(CProperties& p, const std::vector<BYTE>& bytes) {
  GuardedBuffer guarded(bytes);
  p.Read(guarded.data(), static_cast<int32_t>(bytes.size()));
}

// Keeps a missing text apart from an empty one in the comparisons, and avoids building a
// std::string from a null pointer.
std::string Or(const char* text) { return text ? text : "<null>"; }

// Settings with every value set to something other than the defaults.
void FillOld(CProperties& p) {
  p.SetDatabaseType(kAccessFile);
  // The data source, table, fields and output kind set here are repeated as the defaults of
  // Expect; change both together.
  p.SetDataSource("alt.mdb");
  p.SetDirectory("C:\\Alt");
  p.SetRuntimeDirectory("D:\\Alt");
  p.SetUserName("altuser");
  p.SetPassword("altpw");
  p.SetRuntimeUserName("altrun");
  p.SetRuntimePassword("altrunpw");
  p.SetSourceMode(kCommandMode);
  p.SetTableName("alttab");
  p.SetCommandText("SELECT 1");
  p.SetFieldSelection(std::vector<int32_t>{9, 8});
  p.SetOutputKind(kOutputTable);
}

TEST(DBProperties, EveryCombinationRoundTripsByteExactly) {
  // 4 × 3 × 4 = 48 records. Numbers such as 7, 5 and 99 must come back unchanged rather than be
  // replaced by a default.
  for (int32_t type : {0, 1, 2, 7})
    for (int32_t mode : {0, 1, 5})
      for (int32_t output : {0, 1, 2, 99}) {
        SCOPED_TRACE(::testing::Message() << type << "/" << mode << "/" << output);
        CProperties p;
        p.SetDatabaseType(type);
        p.SetDataSource(type == 2 ? "TolqTestPg" : "kunden.mdb");
        if (type == 1)
          p.SetDirectory("C:\\Daten\\");
        p.SetUserName("tolq");
        p.SetPassword("geheim");
        p.SetRuntimeDirectory("");
        p.SetRuntimeUserName("anna");
        p.SetRuntimePassword("laufzeit");
        p.SetSourceMode(mode);
        p.SetTableName("artikel");
        if (mode == 1)
          p.SetCommandText("SELECT * FROM artikel");
        p.SetFieldSelection(std::vector<int32_t>{0, 2});
        p.SetOutputKind(output);
        const std::vector<BYTE> bytes = Written(p);
        CProperties read;
        ReadGuarded(read, bytes);
        // Comparing the bytes also covers the fields that have no check of their own below.
        EXPECT_EQ(Written(read), bytes);
        EXPECT_EQ(read.DatabaseType(), type);
        EXPECT_EQ(read.SourceMode(), mode);
        EXPECT_EQ(read.OutputKind(), output);
        // The directory was set with a trailing backslash and comes back without it; for the other
        // types none was set.
        EXPECT_EQ(Or(read.Directory()), type == 1 ? "C:\\Daten" : "<null>");
        EXPECT_EQ(Or(read.RuntimeDirectory()), "") << "an empty text is not a missing one";
        EXPECT_EQ(Or(read.RuntimeUserName()), "<null>") << "the run's user is not written";
        EXPECT_EQ(Or(read.RuntimePassword()), "<null>") << "the run's password is not written";
        EXPECT_EQ(read.FieldSelection(), (std::vector<int32_t>{0, 2}));
        EXPECT_EQ(read.Version(), CProperties::kWriterVersion);
      }
}

TEST(DBProperties, AVersionOneRecordReadsWithoutUsersAndWritesBackAsVersionTwo) {
  // Version 1 lacks the four texts that version 2 holds between the third text and the source
  // mode. Here that makes 63 bytes against 79, since each missing text still takes its length word
  // of 4 bytes.
  const std::vector<BYTE> v1 = Record()
                                   .Int(1).Int(kOdbcSource).Text("TolqTestPg").Text(nullptr).Text(nullptr)
                                   .Int(kTableMode).Text("artikel").Text(nullptr).Int(1).Int(3).Int(kOutputField)
                                   .bytes;
  CProperties p;
  ReadGuarded(p, v1);
  EXPECT_EQ(Or(p.DataSource()), "TolqTestPg");
  EXPECT_EQ(Or(p.UserName()), "<null>");
  EXPECT_EQ(Or(p.Password()), "<null>");
  EXPECT_EQ(Or(p.TableName()), "artikel");
  EXPECT_EQ(p.FieldSelection(), std::vector<int32_t>{3});
  EXPECT_EQ(p.OutputKind(), kOutputField);
  const std::vector<BYTE> v2 = Record()
                                   .Int(2).Int(kOdbcSource).Text("TolqTestPg").Text(nullptr).Text(nullptr)
                                   .Text(nullptr).Text(nullptr).Text(nullptr).Text(nullptr)
                                   .Int(kTableMode).Text("artikel").Text(nullptr).Int(1).Int(3).Int(kOutputField)
                                   .bytes;
  EXPECT_EQ(Written(p), v2);
  // Version 3 is laid out as 2.
  std::vector<BYTE> v3 = v2;
  // The low byte of the version word; the other three bytes are zero already.
  v3[0] = 3;
  CProperties three;
  ReadGuarded(three, v3);
  EXPECT_EQ(Written(three), v2);
}

// A record whose fields are known: what a cut or damaged copy leaves of the old values.
struct Expect {
  // The defaults are the values FillOld sets, so a default Expect means that nothing was taken
  // from the record.
  std::string dataSource = "alt.mdb";
  std::string table = "alttab";
  std::vector<int32_t> fields{9, 8};
  int32_t output = kOutputTable;
};

// Each record is read over the settings of FillOld, so a field that was not taken shows its old
// value. Reading ends at the first field that does not fit, and the fields behind it stay old even
// if their bytes are intact.
TEST(DBProperties, DamagedRecordsReadNothingOutsideAndKeepWhatDidNotFit) {
  auto head = [] { return Record().Int(2).Int(kOdbcSource); };
  auto users = [](Record r) { return r.Text("u").Text("p").Text(nullptr).Text(nullptr); };
  // The source's length and the field count are passed apart from the text and the numbers, so
  // that a case can make them disagree.
  auto full = [&](const char* source, int32_t sourceLength, int32_t count, std::vector<int32_t> fields) {
    Record r = users(head().Text(source, sourceLength).Text(nullptr).Text(nullptr)).Int(kTableMode).Text("neu")
                   .Text(nullptr).Int(count);
    for (int32_t f : fields)
      r.Int(f);
    // The lambda's deduced return type drops the reference, so a copy of the local record is
    // returned and nothing dangles.
    return r.Int(kOutputField);
  };
  struct Case {
    const char* name;
    std::vector<BYTE> bytes;
    Expect expect;
  };
  const Expect kept;
  // In "field count one beyond", three numbers need 12 bytes but only 8 follow, one number and the
  // output kind, so both fields and output stay old. A count of 4097 is refused although its
  // numbers are all there. A text whose length fits is taken without its zero, and one with an
  // inner zero ends there.
  const Case cases[] = {
      {"whole", full("TolqTestPg", 11, 1, {4}).bytes, {"TolqTestPg", "neu", {4}, kOutputField}},
      {"text length -1", full("", -1, 1, {4}).bytes, {"<null>", "neu", {4}, kOutputField}},
      {"text length 0", full("", 0, 1, {4}).bytes, {"<null>", "neu", {4}, kOutputField}},
      {"text length 2^31-1", head().Text("x", INT_MAX).bytes, kept},
      {"text one beyond the end", head().Int(5).Raw("abcd").bytes, kept},
      {"text without zero", users(head().Int(4).Raw("abcd").Text(nullptr).Text(nullptr)).bytes,
       {"abcd", "alttab", {9, 8}, kOutputTable}},
      {"text with an inner zero", users(head().Int(6).Raw("ab\0cd", 6).Text(nullptr).Text(nullptr)).bytes,
       {"ab", "alttab", {9, 8}, kOutputTable}},
      {"field count -1", full("s", 2, -1, {}).bytes, {"s", "neu", {9, 8}, kOutputTable}},
      {"field count 2^31-1", full("s", 2, INT_MAX, {}).bytes, {"s", "neu", {9, 8}, kOutputTable}},
      {"field count one beyond", full("s", 2, 3, {1}).bytes, {"s", "neu", {9, 8}, kOutputTable}},
      {"field count above 4096", full("s", 2, 4097, std::vector<int32_t>(4097, 1)).bytes,
       {"s", "neu", {9, 8}, kOutputTable}},
      {"version 0", Record().Int(0).Int(2).Text("x").bytes, kept},
      {"version 4", Record().Int(4).Int(2).Text("x").bytes, kept},
      {"version -1", Record().Int(-1).Int(2).Text("x").bytes, kept},
      {"empty", {}, kept},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CProperties p;
    FillOld(p);
    ReadGuarded(p, c.bytes);
    EXPECT_EQ(Or(p.DataSource()), c.expect.dataSource);
    EXPECT_EQ(Or(p.TableName()), c.expect.table);
    EXPECT_EQ(p.FieldSelection(), c.expect.fields);
    EXPECT_EQ(p.OutputKind(), c.expect.output);
    // A second pass through a fresh object: a mixture of new and old values must itself form a
    // readable record.
    CProperties again;
    ReadGuarded(again, Written(p));
    EXPECT_EQ(Written(again), Written(p)) << "what was read writes back as it reads";
  }
}

// Cut at every byte: each field wholly inside the cut is new, the rest keep the old values.
TEST(DBProperties, ARecordCutAnywhereKeepsTheFieldsBehindTheCut) {
  CProperties source;
  source.SetDatabaseType(kOdbcSource);
  source.SetDataSource("TolqTestPg");
  source.SetTableName("artikel");
  source.SetFieldSelection(std::vector<int32_t>{0, 2});
  source.SetOutputKind(kOutputField);
  const std::vector<BYTE> whole = Written(source);
  // Offsets at which the data source, the table, the field list and the output kind end.
  const size_t sourceEnd = 8 + 4 + 11, tableEnd = sourceEnd + 4 * 4 + 4 * 2 + 4 + 4 + 8,
               fieldsEnd = tableEnd + 4 + 4 + 8, outputEnd = fieldsEnd + 4;
  ASSERT_EQ(whole.size(), outputEnd);
  for (size_t cut = 0; cut < whole.size(); ++cut) {
    SCOPED_TRACE(cut);
    CProperties p;
    FillOld(p);
    ReadGuarded(p, std::vector<BYTE>(whole.begin(), whole.begin() + cut));
    EXPECT_EQ(Or(p.DataSource()), cut >= sourceEnd ? "TolqTestPg" : "alt.mdb");
    EXPECT_EQ(Or(p.TableName()), cut >= tableEnd ? "artikel" : "alttab");
    // The list is taken whole or not at all: a cut at 75 leaves one of the two numbers, and the
    // old list stays.
    const std::vector<int32_t> fields = cut >= fieldsEnd ? std::vector<int32_t>{0, 2} : std::vector<int32_t>{9, 8};
    EXPECT_EQ(p.FieldSelection(), fields);
    // The loop stops short of the full length, so the output kind, the last field, is cut in each
    // pass.
    EXPECT_EQ(p.OutputKind(), kOutputTable);
  }
}

TEST(DBProperties, BackupRestoresAndCopyLeavesTheRunTimeUser) {
  CProperties p;
  FillOld(p);
  // The record leaves out the run's user and password, so comparing it with `before` cannot cover
  // them; they are checked separately below.
  const std::vector<BYTE> before = Written(p);
  p.SaveBackup();
  p.SetDatabaseType(kOdbcSource);
  p.SetDataSource(nullptr);
  p.SetFieldSelection(nullptr);
  p.SetRuntimeUserName(nullptr);
  p.SetRuntimePassword("neu");
  p.RestoreBackup();
  EXPECT_EQ(Written(p), before);
  EXPECT_EQ(Or(p.RuntimeUserName()), "altrun") << "the record does not hold it: restored apart";
  EXPECT_EQ(Or(p.RuntimePassword()), "altrunpw");

  CProperties copy;
  copy.SetRuntimeUserName("bleibt");
  // The run's password of `p` is set at this point, so the null checked below shows that it was
  // not copied.
  copy.CopyFrom(p);
  EXPECT_EQ(Or(copy.DataSource()), "alt.mdb");
  EXPECT_EQ(Or(copy.Password()), "altpw");
  EXPECT_EQ(Or(copy.RuntimeUserName()), "bleibt");
  EXPECT_EQ(Or(copy.RuntimePassword()), "<null>");
  EXPECT_EQ(copy.FieldSelection(), (std::vector<int32_t>{9, 8}));
  p.CopyFrom(p);
  EXPECT_EQ(Written(p), before) << "a copy from itself changes nothing";

  int32_t count = 2, numbers[] = {5, 6};
  // The array holds the address of `count`, so setting `count` to 0 below empties the same array.
  // An empty array must clear the selection, not keep {5, 6}.
  tolq::ArrayValue array{1, &count, numbers};
  p.SetFieldSelection(&array);
  EXPECT_EQ(p.FieldSelection(), (std::vector<int32_t>{5, 6}));
  count = 0;
  p.SetFieldSelection(&array);
  EXPECT_TRUE(p.FieldSelection().empty());
}

}  // namespace
}  // namespace tolq::db
