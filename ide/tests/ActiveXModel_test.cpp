// The ActiveX builder's model against a recording diagram: the table Reset makes, the
// assignments of methods, properties and events, the settings file with its blanks as 0x15 and
// its damaged forms, the merge after the diagram's pins changed, and the version and name
// rules of the general page.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "testing/framework/FileContents.h"
#include "PinsDiagram.h"
#include "ide/builders/ActiveXModel.h"

namespace {

using tolq::testing::FakeEngineInstance;
using tolq::testing::PinsDiagram;
using tolq::testing::ReadText;

// GetTempPathA returns a folder that ends in a backslash, so the name can be appended directly.
// Nothing is created here.
std::string TempFile(const char* name) {
  char temp[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, temp);
  return std::string(temp) + name;
}

// Binary mode keeps each "\r\n" as written, and the temporary stream closes at the end of the
// statement, so the file is complete before Load opens it.
void WriteText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// The part of a table entry that the tests compare as a whole. The documentation text is not in
// it, so tests that care about the text check it separately.
struct Row {
  int pin;
  int direction;
  int role;
  int partner;
  std::string name;
  bool operator==(const Row& other) const {
    return pin == other.pin && direction == other.direction && role == other.role && partner == other.partner &&
           name == other.name;
  }
};

// GoogleTest finds this by argument lookup, so a failed table comparison prints readable rows
// instead of raw bytes.
void PrintTo(const Row& row, std::ostream* out) {
  *out << "{" << row.pin << "," << row.direction << "," << row.role << "," << row.partner << "," << row.name << "}";
}

// Copies the first model.count entries in table order, which makes the order of the entries part
// of each comparison.
std::vector<Row> Rows(const CActiveXGenModel& model) {
  std::vector<Row> rows;
  for (int i = 0; i < model.count; ++i)
    rows.push_back({model.table[i].pin, model.table[i].direction, model.table[i].role, model.table[i].partner,
                    model.table[i].name});
  return rows;
}

// Everything but the instance stays zero. The instance comes from the diagram, so the tests
// declare the diagram first and it outlives both record and model.
DocumentRecord RecordOf(PinsDiagram& diagram) {
  DocumentRecord record{};
  record.instance = diagram.instance();
  return record;
}

TEST(ActiveXModel, ResetOffersOnlyThePinsOfBuiltInFormats) {
  PinsDiagram diagram({{"Zahl", FORMAT_INTEGER}, {"Eigen", 300}}, {{"Takt", FORMAT_IMPULS}}, {});
  DocumentRecord record = RecordOf(diagram);
  CActiveXGenModel model(&record);
  ASSERT_EQ(model.Reset(), 1);
  // "Eigen" with format 300 gets no row. Pins are numbered per direction, so "Takt" is pin 0
  // again, and only the direction tells it from "Zahl".
  EXPECT_EQ(Rows(model), (std::vector<Row>{{0, kEntryInput, kRoleNone, 0, "Zahl"}, {0, kEntryOutput, kRoleNone, 0, "Takt"}}));
  EXPECT_STREQ(model.table[0].text, "Zahl");
  EXPECT_STREQ(model.version, "1.0");
  EXPECT_STREQ(model.className, "");
  // Update is called through the base class, the way code that knows only CModel would call it.
  CModel& base = model;
  EXPECT_EQ(base.Update(), 1);
  // Every fresh table is recorded as possibly differing from a control built before.
  constexpr int kPinCountMismatch = 100;
  constexpr int kPinCountMismatchKind = 1;
  // Exactly one entry after both Reset and Update: the successful Update adds no second one.
  ASSERT_EQ(model.errors.Entries().size(), 1u);
  EXPECT_EQ(model.errors.Entries()[0].number, kPinCountMismatch);
  EXPECT_EQ(model.errors.Entries()[0].kind, kPinCountMismatchKind);
  EXPECT_STREQ(model.errors.Entries()[0].text,
               "Anzahl der Ein- bzw. Ausgänge stimmt nicht mit aktuellen ActiveX-Control überein !");
}

TEST(ActiveXModel, TheModelHoldsItsOwnReferenceToTheInstance) {
  PinsDiagram diagram({}, {}, {});
  DocumentRecord record = RecordOf(diagram);
  const int before = diagram.fake().RefBalance();
  {
    // The inner scope destroys the model before the last check, which shows that the destructor
    // gives back the one reference the constructor took.
    CActiveXGenModel model(&record);
    EXPECT_EQ(diagram.fake().RefBalance(), before + 1);
    EXPECT_EQ(model.Instance(), diagram.instance());
  }
  EXPECT_EQ(diagram.fake().RefBalance(), before);
}

TEST(ActiveXModel, GetPutAndUnassign) {
  PinsDiagram diagram({{"a", FORMAT_INTEGER}, {"b", FORMAT_INTEGER}, {"c", FORMAT_INTEGER}},
                      {{"x", FORMAT_FLOAT}, {"y", FORMAT_FLOAT}}, {});
  DocumentRecord record = RecordOf(diagram);
  CActiveXGenModel model(&record);
  ASSERT_EQ(model.Reset(), 1);
  // A get is linked from both sides by two calls: AssignGet(0, 1) stores output 1 as partner of
  // input 0, and AssignGetOutput(0, 1) stores input 0 as partner of output 1.
  model.AssignGet(0, 1);
  model.AssignGetOutput(0, 1);
  // The partner of a put is the input of its get, not an output: "c" points to pin 0, which is
  // "a".
  model.AssignPut(2, 0);
  model.AssignMethod(1);
  model.AssignEvent(0);
  EXPECT_EQ(Rows(model), (std::vector<Row>{{0, 1, kRoleGet, 1, "a"},
                                          {1, 1, kRoleMethod, 0, "b"},
                                          {2, 1, kRolePut, 0, "c"},
                                          {0, 2, kRoleEvent, 0, "x"},
                                          {1, 2, kRoleGet, 0, "y"}}));
  // Unassigning the get's input also frees its output "y", although only input 0 is named. The put
  // on "c" is left as it was, with partner 0.
  model.Unassign(0);
  model.Unassign(1);
  model.UnassignEvent(0);
  EXPECT_EQ(Rows(model), (std::vector<Row>{{0, 1, kRoleNone, 0, "a"},
                                          {1, 1, kRoleNone, 0, "b"},
                                          {2, 1, kRolePut, 0, "c"},
                                          {0, 2, kRoleNone, 0, "x"},
                                          {1, 2, kRoleNone, 0, "y"}}));
}

TEST(ActiveXModel, NamesAndTextsKeepAtMost255Characters) {
  PinsDiagram diagram({{"a", FORMAT_INTEGER}}, {}, {});
  DocumentRecord record = RecordOf(diagram);
  CActiveXGenModel model(&record);
  ASSERT_EQ(model.Reset(), 1);
  const std::string longName(300, 'n');
  model.RenameEntry(0, kEntryInput, longName.c_str());
  model.SetMethodDoc(0, longName.c_str());
  model.SetClassName(longName.c_str());
  // The version has a much shorter limit than the names: of these 11 characters the first 9 are
  // kept.
  model.SetVersionText("1.2.3.4.5.6");
  EXPECT_EQ(std::string(model.table[0].name), longName.substr(0, 255));
  EXPECT_EQ(std::string(model.table[0].text), longName.substr(0, 255));
  EXPECT_EQ(std::string(model.className), longName.substr(0, 255));
  EXPECT_STREQ(model.version, "1.2.3.4.5");
  model.SetClassName("");  // an emptied field keeps the stored value
  EXPECT_EQ(std::string(model.className), longName.substr(0, 255));
}

class SettingsFile : public ::testing::Test {
 protected:
  // Runs after a failed ASSERT as well, so no settings file is left over for the next test, which
  // uses the same path.
  void TearDown() override { DeleteFileA(path_.c_str()); }
  std::string path_ = TempFile("tolq-model.axc");
};

TEST_F(SettingsFile, RoundTripWithBlanksAsTheByte15AndEmptyFields) {
  PinsDiagram diagram({{"Start Wert", FORMAT_IMPULS}, {"b", FORMAT_INTEGER}}, {{"Fertig", FORMAT_IMPULS}}, {});
  DocumentRecord record = RecordOf(diagram);
  CActiveXGenModel model(&record);
  ASSERT_EQ(model.Reset(), 1);
  model.AssignMethod(0);
  model.AssignEvent(0);
  // An empty documentation text is stored as empty, unlike an empty class name, which leaves the
  // old value in place.
  model.SetMethodDoc(1, "");
  model.SetTypeLibName("Meine Lib");
  model.SetClassName("Regler");
  model.SetVersionText("2.5");
  ASSERT_EQ(model.Save(path_.c_str()), 1);
  // The header is followed by the numbers of inputs and outputs, the three names and the number of
  // entries. Each entry takes six lines, among them pin first, name third, then direction, role
  // and text. The empty text of "b" is written as a single 0x15, so its line is not blank.
  EXPECT_EQ(ReadText(path_),
            "SORVAAXC1.00\r\n2\r\n1\r\nMeine\x15Lib\r\nRegler\r\n2.5\r\n3\r\n"
            "0\r\n0\r\nStart\x15Wert\r\n1\r\n1\r\nStart\x15Wert\r\n"
            "1\r\n0\r\nb\r\n1\r\n0\r\n\x15\r\n"
            "0\r\n0\r\nFertig\r\n2\r\n2\r\nFertig\r\n");

  // No Reset comes before Load: Load fills the table of a new model by itself.
  CActiveXGenModel loaded(&record);
  ASSERT_EQ(loaded.Load(path_.c_str()), 1);
  EXPECT_EQ(loaded.newSettings, 0);
  EXPECT_EQ(Rows(loaded), Rows(model));
  EXPECT_STREQ(loaded.table[0].name, "Start Wert");
  EXPECT_STREQ(loaded.table[1].text, "");
  EXPECT_STREQ(loaded.typeLibName, "Meine Lib");
  EXPECT_STREQ(loaded.className, "Regler");
  EXPECT_STREQ(loaded.version, "2.5");
}

// Entries are matched by name, not by pin number: "Start" was saved as pin 0 and keeps its method
// role as pin 1. "Neu" has no saved entry and starts without a role.
TEST_F(SettingsFile, AfterThePinsChangedSameNamedEntriesAreKeptAndOthersLost) {
  PinsDiagram before({{"Start", FORMAT_IMPULS}, {"Alt", FORMAT_INTEGER}, {"Get", FORMAT_INTEGER}},
                     {{"Fertig", FORMAT_IMPULS}, {"Wert", FORMAT_FLOAT}}, {});
  DocumentRecord record = RecordOf(before);
  CActiveXGenModel model(&record);
  ASSERT_EQ(model.Reset(), 1);
  model.AssignMethod(0);
  model.AssignMethod(1);
  model.AssignGet(2, 1);
  model.AssignGetOutput(2, 1);
  model.AssignEvent(0);
  ASSERT_EQ(model.Save(path_.c_str()), 1);

  // "Alt" gone, "Neu" added in front, "Start" moved; "Wert" gone, so its get is undone.
  PinsDiagram after({{"Neu", FORMAT_INTEGER}, {"Start", FORMAT_IMPULS}, {"Get", FORMAT_INTEGER}},
                    {{"Fertig", FORMAT_IMPULS}}, {});
  DocumentRecord changed = RecordOf(after);
  CActiveXGenModel merged(&changed);
  ASSERT_EQ(merged.Load(path_.c_str()), 1);
  EXPECT_EQ(Rows(merged), (std::vector<Row>{{0, 1, kRoleNone, 0, "Neu"},
                                           {1, 1, kRoleMethod, 0, "Start"},
                                           {2, 1, kRoleNone, 0, "Get"},
                                           {0, 2, kRoleEvent, 0, "Fertig"}}));
}

TEST_F(SettingsFile, DamagedFilesAreReadAsFarAsTheyAreWhole) {
  PinsDiagram diagram({{"a", FORMAT_INTEGER}, {"b", FORMAT_INTEGER}}, {{"x", FORMAT_FLOAT}}, {});
  DocumentRecord record = RecordOf(diagram);
  // The counts 2 and 1 match the diagram, so no merge is needed. The 12 characters of the header
  // and its line end make up the 14 that the "wrong header" case cuts off.
  const std::string head = "SORVAAXC1.00\r\n2\r\n1\r\nLib\r\nKlasse\r\n1.0\r\n";
  const std::string entryA = "0\r\n0\r\na\r\n1\r\n1\r\nt\r\n";
  const std::string entryX = "0\r\n0\r\nx\r\n2\r\n2\r\nt\r\n";
  struct Case {
    const char* what;
    std::string content;
    int loaded;
    std::vector<Row> rows;
    const char* className;
  };
  // Input "b" has no entry in these files and gets no row either: with matching pin counts the
  // table holds just what was read.
  const std::vector<Row> both = {{0, 1, kRoleMethod, 0, "a"}, {0, 2, kRoleEvent, 0, "x"}};
  // Three outcomes: a bad header or entry count leaves the model empty, a file that ends early
  // returns 0 but keeps the entries read so far, and an entry with a value out of range is skipped
  // while the load still returns 1.
  const Case cases[] = {
      {"missing", "", 0, {}, ""},
      {"wrong header", "SORVAAXC2.00\r\n" + head.substr(14) + "0\r\n", 0, {}, ""},
      {"whole", head + "2\r\n" + entryA + entryX, 1, both, "Klasse"},
      {"fewer entries than said", head + "3\r\n" + entryA + entryX, 0, both, "Klasse"},
      {"entry cut short", head + "2\r\n" + entryA + "0\r\n0\r\nx\r\n", 0, {both[0]}, "Klasse"},
      {"negative count", head + "-1\r\n" + entryA, 0, {}, ""},
      {"huge count", head + "99999999\r\n" + entryA, 0, {}, ""},
      {"count not a number", head + "zwei\r\n" + entryA, 0, {}, ""},
      {"pin beyond the diagram", head + "2\r\n" + "5\r\n0\r\na\r\n1\r\n1\r\nt\r\n" + entryX, 1, {both[1]}, "Klasse"},
      {"role outside 0-4", head + "2\r\n" + "0\r\n0\r\na\r\n1\r\n7\r\nt\r\n" + entryX, 1, {both[1]}, "Klasse"},
      {"direction outside 1-2", head + "2\r\n" + "0\r\n0\r\na\r\n3\r\n1\r\nt\r\n" + entryX, 1, {both[1]}, "Klasse"},
      {"long words cut", "SORVAAXC1.00\r\n2\r\n1\r\nLib\r\n" + std::string(400, 'K') + "\r\n1.0.0.0.0.0\r\n0\r\n", 1, {},
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Empty content stands for a missing file, so the file of the previous case has to be deleted.
    if (c.content.empty())
      DeleteFileA(path_.c_str());
    else
      WriteText(path_, c.content);
    CActiveXGenModel model(&record);
    EXPECT_EQ(model.Load(path_.c_str()), c.loaded);
    EXPECT_EQ(model.newSettings, c.loaded ? 0 : 1);
    EXPECT_EQ(Rows(model), c.rows);
    // A null className marks the case with overlong words: 400 characters are cut to 255 and the
    // version to 9.
    if (c.className) {
      EXPECT_STREQ(model.className, c.className);
    } else {
      EXPECT_EQ(std::string(model.className), std::string(255, 'K'));
      EXPECT_STREQ(model.version, "1.0.0.0.0");
    }
  }
}

TEST(ActiveXRules, VersionTexts) {
  struct Case {
    const char* text;
    bool valid;
    int major;
    int minor;
  };
  // Validity and splitting are separate: "1-2" is valid, yet its minor number is 0 because no dot
  // precedes the 2, while "10" is invalid but still splits into 10 and 0.
  const Case cases[] = {
      {"1.0", true, 1, 0}, {"2.5", true, 2, 5}, {"1-2", true, 1, 0}, {"2,5", true, 2, 0}, {"10", false, 10, 0},
      {"1.a", false, 1, 0}, {"1 .0", false, 1, 0}, {"", false, 0, 0},  {"2", false, 2, 0},  {".7", true, 0, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(IsValidVersion(c.text), c.valid);
    // Starting at -1 tells a number that was set to 0 from one that was not written.
    int major = -1;
    int minor = -1;
    SplitVersion(c.text, &major, &minor);
    EXPECT_EQ(major, c.major);
    EXPECT_EQ(minor, c.minor);
  }
}

TEST(ActiveXRules, TheSettingsFileReplacesTheLastThreeCharactersOfAPathWithFolder) {
  EXPECT_EQ(SettingsPathFor("C:\\d\\x.wvr"), "C:\\d\\x.axc");
  // The extension is not searched for: three characters are cut whatever they are, so "x.w"
  // disappears completely and just the folder remains before "axc".
  EXPECT_EQ(SettingsPathFor("C:\\d\\x.w"), "C:\\d\\axc");
  // An untitled diagram's bare name keeps no settings file in the current directory.
  EXPECT_EQ(SettingsPathFor("x.wvr"), "");
  EXPECT_EQ(SettingsPathFor("noname01.wvr"), "");
  // Shorter than the three characters to be replaced, and without a folder.
  EXPECT_EQ(SettingsPathFor("ab"), "");
}

}  // namespace
