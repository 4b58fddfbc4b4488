// The record maintenance in a real engine in the test process: placed from its staged element
// file, set up on its property sheet against the test databases, edited through its field
// inputs and saved, records added and deleted, every change read back through a connection of
// its own; its edit records checked, its state records saved, reloaded and damaged.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "DbFixture.h"
#include "DisplayEngine.h"
#include "FieldValue.h"
#include "testing/framework/MessageBoxCapture.h"
#include "RecordFace.h"
#include "RecordMaintenance.h"

namespace tolq::db {
namespace {

using tolq::db::testing::DataSource;
using tolq::db::testing::ExpectSavedStateReloads;
using tolq::db::testing::FixedRecordInputs;
using tolq::db::testing::FixedRecordOutputs;
using tolq::db::testing::kAktiv;
using tolq::db::testing::kGeliefert;
using tolq::db::testing::kMenge;
using tolq::db::testing::kName;
using tolq::db::testing::kNr;
using tolq::db::testing::kPreis;
using tolq::db::testing::LoadWithOwnRecord;
using tolq::db::testing::PlainOdbc;
using tolq::db::testing::Seen;

// The table every test makes anew with the columns and rows of "artikel".
constexpr char kTable[] = "pflege";

// Runs each test once per data source. Three numberings meet here: sinks count from 0, pins count
// from 1, and a field's sink and pin go by its place among the chosen fields, not by its column in
// the table. Only with all fields chosen are place and column the same, which is why such tests
// can pass kName or kMenge to FieldSink and FieldPin, while a test on a selection passes 0 or 1.
class MaintenanceOnSource : public tolq::db::testing::DisplayEngine, public ::testing::WithParamInterface<DataSource> {
 protected:
  // The outputs in the order the tests wire sinks to them, a field's output after the fixed
  // ones.
  enum OutputSink { kErrors, kNames, kCount, kFirst, kLast, kEmpty, kReadOnly, kQuery, kFields };
  // The second chosen field has place 1 and so sink 8 + 1 = 9. A new fixed output has to go into
  // the enum before kFields, or this sum no longer meets the wiring in Ready.
  static int FieldSink(int field) { return kFields + field; }
  // The generated component's inputs without the path input; the field inputs follow.
  enum InputPin { kUserPin = 1, kPasswordPin, kFilterPin, kOpenPin, kClosePin, kCommandPin, kSearchPin, kFieldPins };
  // kFieldPins is 8, so the first chosen field is fed at input 8 and the second at input 9.
  static int FieldPin(int field) { return kFieldPins + field; }

  // The engine comes up first, then the test's own connection, then the fresh table. Tests edit
  // and delete rows, so without the new table the row counts and old values they expect would
  // depend on the test before.
  void SetUp() override {
    DisplayEngine::SetUp();
    db.emplace(GetParam());
    tolq::db::testing::MakeArticles(*db, kTable);
  }
  CDBPflegeDatensatz& Maintenance(int component) { return Display<CDBPflegeDatensatz>(component); }
  // A record maintenance on the table with the fields chosen (all without), set up on its
  // sheet, with sinks on every output: the fixed ones, then one per field of the kinds given.
  int Ready(const std::vector<int32_t>& fields, const std::vector<SinkKind>& kinds, const char* table = kTable) {
    // The field kinds have to follow the order of the chosen fields, since they are wired by place
    // alone. An empty selection leaves the sheet's own setting untouched.
    const int component = PlaceDisplay("DatensaetzePflegen.gec");
    ConfigureDisplay<CDBPflegeDatensatz>(component, [&](CProperties& p) {
      tolq::db::testing::SetSource(p, GetParam());
      p.SetTableName(table);
      if (!fields.empty())
        p.SetFieldSelection(fields);
    });
    // Has to stand before the first Sink call: the sinks wired from here on are the ones the
    // OutputSink numbers mean. A test that calls Ready twice thus reads the component placed last.
    firstSink = sinks;
    // One kind for each fixed output in the order of OutputSink, so the array must have as many
    // entries as kFields says. The last one, the query pulse, carries no value to record.
    const SinkKind fixed[] = {kError, kTexts, kNumber, kNumber, kNumber, kNumber, kNumber, kPointer};
    for (int k = 0; k < kFields; ++k)
      Sink(component, k + 1, fixed[k]);
    // Place 0 goes to output 8 + 1 + 0 = 9, directly after the eight fixed outputs.
    for (size_t k = 0; k < kinds.size(); ++k)
      Sink(component, kFields + 1 + static_cast<int>(k), kinds[k]);
    return component;
  }
  void Command(int component, int32_t command) { PutNumber(Source(component, kCommandPin), command); }
  // Meant for failure messages: gives the first error since the last clearing of seen, and an
  // empty text when there was none, so it can be streamed after any check.
  std::string ErrorText() { return Of(kErrors).empty() ? "" : Of(kErrors)[0].text; }
  // One column of the table's row `nr`, read past the library.
  std::string Column(const char* column, int nr) {
    const auto rows = db->Query(std::string("SELECT ") + column + " FROM " + kTable + " WHERE nr = " +
                                std::to_string(nr));
    return rows.empty() ? "(no row)" : rows[0][0];
  }
  int Rows(const char* table = kTable) { return std::stoi(db->Query(std::string("SELECT COUNT(*) FROM ") + table)[0][0]); }

  // In the column order of the table, for use with all fields. The date arrives as text and the
  // flag as a number.
  const std::vector<SinkKind> kArticleKinds = {kNumber, kText, kReal, kNumber, kText, kNumber, kText};
  // Optional because the connection needs the test's data source and is only opened in SetUp.
  std::optional<PlainOdbc> db;
};

TEST_P(MaintenanceOnSource, ConfirmingTheSheetBuildsFieldInputsAndOutputsEditElementsAndTheFace) {
  const int component = Ready(kAllFields, {});
  EXPECT_EQ(Caption(component), GetParam().name);
  const std::vector<tolq::testlib::BoundaryPin> inputs = Pins(component, true);
  // Seven fixed inputs plus one for each of the seven columns.
  ASSERT_EQ(inputs.size(), 14u);
  // The search format's number is read from the pin, not assumed. Its name is checked here,
  // because the comparison of all inputs below is built with this same number and could not notice
  // a wrong one. The pin number counts from 1 and the vector from 0, hence the minus 1.
  const int searchFormat = inputs[kSearchPin - 1].format;
  // Umlauts are written as single byte escapes, so the expected text does not depend on the
  // encoding of the source file.
  EXPECT_STREQ(instance->GetFormatName(searchFormat),
               "Format zum Suchen (rot, rot, gr\xFCn, blau, rot, gr\xFCn, grau, gr\xFCn)");
  std::vector<tolq::testlib::BoundaryPin> wantedInputs = FixedRecordInputs(searchFormat);
  std::vector<tolq::testlib::BoundaryPin> wantedOutputs = FixedRecordOutputs(FORMAT_USER_FIRST);
  wantedOutputs.push_back({"Tabelle schreibgesch\xFCtzt", FORMAT_BOOL, PINSIDE_RIGHT});
  wantedOutputs.push_back({"Daten abfragen", FORMAT_IMPULS, PINSIDE_RIGHT});
  const std::pair<const char*, int> fields[] = {{"nr", FORMAT_INTEGER},       {"name", FORMAT_STRING},
                                                {"preis", FORMAT_FLOAT},      {"menge", FORMAT_INTEGER},
                                                {"geliefert", FORMAT_STRING}, {"aktiv", FORMAT_BOOL},
                                                {"notiz", FORMAT_STRING}};
  // A field adds one input and one output of the same name and format, appended in column order
  // after the fixed pins. The date column has String pins, which is why dates are fed and shown as
  // text.
  for (const auto& [name, format] : fields) {
    wantedInputs.push_back({name, format, PINSIDE_LEFT});
    wantedOutputs.push_back({name, format, PINSIDE_RIGHT});
  }
  EXPECT_EQ(inputs, wantedInputs);
  EXPECT_EQ(Pins(component, false), wantedOutputs);
  // The maintenance keeps a header of its own beside the one of the record display it builds on.
  // The count of field outputs has to go into the first and leave the second at 1.
  EXPECT_EQ(Maintenance(component).Header().fieldOutputs, 7);
  EXPECT_EQ(Maintenance(component).DisplayHeader().fieldOutputs, 1) << "the record display's header stays";
  EXPECT_EQ(FieldValueElements(component), 14) << "an edit and a show element per field";
  const SymbolRecord& face = *Inner(component).boundaryRecords.symbol();
  EXPECT_EQ(face.width, kRecordFaceWidth);
  EXPECT_EQ(face.height, 180);

  // Two fields: field inputs 8 and 9, outputs 9 and 10; the first generation's elements gone.
  ConfigureDisplay<CDBPflegeDatensatz>(component, [](CProperties& p) {
    // Confirming the sheet a second time has to replace what the first one built. Elements left
    // over from the seven fields would show below as 14 + 4 = 18 instead of 4.
    p.SetFieldSelection(std::vector<int32_t>{kName, kPreis});
  });
  const std::vector<tolq::testlib::BoundaryPin> two = Pins(component, true);
  ASSERT_EQ(two.size(), 9u);
  // Index 7 is input 8, the first one after the seven fixed inputs.
  EXPECT_EQ(two[7].name, "name");
  EXPECT_EQ(two[8].name, "preis");
  EXPECT_EQ(Pins(component, false).size(), 10u);
  EXPECT_EQ(Pins(component, false)[9].name, "preis");
  EXPECT_EQ(FieldValueElements(component), 4);
  // The face follows the selection: 180 high with seven fields, 120 with two.
  EXPECT_EQ(Inner(component).boundaryRecords.symbol()->height, 120);
}

// A value fed into a field input, of the field's format.
struct EditValue {
  // Exactly one of number, real and text is given in a case, and it decides which type is fed in.
  // The field is the column number, which serves as the place too because the test shows all
  // fields.
  const char* what;
  int field;
  std::optional<int32_t> number;
  std::optional<double> real;
  const char* text;
  // What the table's row 1 holds in the column afterwards (one of them: the drivers write
  // numbers and flags in their own way); the old value when the input is dropped.
  std::vector<std::string> stored;
};

// The order has to match the field constants, which index it directly; a field outside 0 to 6
// would read past the array.
const char* ColumnName(int field) {
  static const char* const kColumns[] = {"nr", "name", "preis", "menge", "geliefert", "aktiv", "notiz"};
  return kColumns[field];
}

TEST_P(MaintenanceOnSource, EditedValuesOfEachFormatAreSavedAndBadOnesDropped) {
  const int component = Ready(kAllFields, kArticleKinds);
  Pulse(Source(component, kOpenPin));
  ASSERT_EQ(Last(kCount), 3) << ErrorText();
  EXPECT_EQ(Last(kReadOnly), 0);
  // 1 February 2005 as the drivers write a time stamp.
  const std::vector<std::string> kFebruaryFirst = {"2005-02-01 00:00:00", "2005-02-01 00:00:00.000"};
  // The cases build on each other, since all of them edit row 1. The dropped dates expect 1
  // February 2005 only because the case "a date d.m.yyyy" stored it before them, so that one has
  // to stay in front.
  const EditValue cases[] = {
      {"a text", kName, {}, {}, "Schmidt", {"Schmidt"}},
      {"a float", kPreis, {}, 3.75, nullptr, {"3.75"}},
      // A double column keeps a double: through single precision 2.1 would arrive as 2.0999999.
      {"a float single precision cannot hold", kPreis, {}, 2.1, nullptr, {"2.1"}},
      {"an integer", kMenge, 12, {}, nullptr, {"12"}},
      {"a flag", kAktiv, 0, {}, nullptr, {"0", "f", "false"}},
      {"a date d.m.yyyy", kGeliefert, {}, {}, "1.2.2005", kFebruaryFirst},
      {"a date in ISO form: dropped", kGeliefert, {}, {}, "2005-02-01", kFebruaryFirst},
      {"a day the month lacks: dropped", kGeliefert, {}, {}, "31.02.2005", kFebruaryFirst},
      {"a year of five digits: dropped", kGeliefert, {}, {}, "1.2.20055", kFebruaryFirst},
      {"an empty date: dropped", kGeliefert, {}, {}, "", kFebruaryFirst},
      {"day 0: dropped", kGeliefert, {}, {}, "0.2.2005", kFebruaryFirst},
  };
  for (const EditValue& c : cases) {
    SCOPED_TRACE(c.what);
    // Moves back to row 1 before seen is cleared, so the checks count only what the input and the
    // save send.
    Command(component, kRecordFirst);
    seen.clear();
    // The StringValue only points into this string, so the string must live until the value has
    // been put in.
    std::string text = c.text ? c.text : "";
    tolq::StringValue string{static_cast<int32_t>(text.size()), text.data()};
    int32_t number = c.number.value_or(0);
    double real = c.real.value_or(0);
    // An input takes the address of a value in its own format. The text decides first, then the
    // real; otherwise the 32-bit number is sent, which also serves the flag.
    void* value = c.text ? static_cast<void*>(&string) : c.real ? static_cast<void*>(&real) : &number;
    Put(Source(component, FieldPin(c.field)), value);
    Command(component, kRecordSave);
    // These checks hold for the dropped values too: a bad date raises no error, the save still
    // sends its one pulse and the old value stays.
    EXPECT_EQ(Of(kQuery).size(), 1u) << "the pulse before the save";
    EXPECT_TRUE(Of(kErrors).empty()) << ErrorText();
    // at(0) throws when nothing was shown, where an index would read past the end of an empty
    // vector.
    EXPECT_EQ(Of(FieldSink(kNr)).at(0).number, 1) << "the record is shown again";
    const std::string stored = Column(ColumnName(c.field), 1);
    EXPECT_NE(std::find(c.stored.begin(), c.stored.end(), stored), c.stored.end()) << stored;
  }
  // The edit buffer was emptied by the save: a save without values writes nothing.
  const std::string before = Column("name", 1);
  seen.clear();
  // Even with nothing to write, the save asks for values with its pulse and shows the record
  // again.
  Command(component, kRecordSave);
  EXPECT_EQ(Of(kQuery).size(), 1u);
  EXPECT_EQ(Of(FieldSink(kName)).at(0).text, before);
  EXPECT_EQ(Column("name", 1), before);
}

// The diagram answers "Daten abfragen" with the edited value, delivered nested in the pulse:
// the save that follows writes it.
TEST_P(MaintenanceOnSource, AValueSentOnTheQueryPulseIsSavedRightAfterIt) {
  // Only the name is chosen, so its input and its output both have place 0.
  const int component = Ready({kName}, {kText});
  const int nameSource = Source(component, FieldPin(0));
  std::string text = "Schmidt";
  tolq::StringValue name{static_cast<int32_t>(text.size()), text.data()};
  int answered = 0;
  // The recorder runs this code while the pulse is still being delivered, so the name reaches the
  // component inside its own save command. The count shows that the answer was really given, and
  // only once.
  const int answer = tolq::testlib::AddRecorder(
      *instance, [&](tolq::testlib::RecordingElement&, SCPU*, int input, void*, int) {
        if (input != 3)
          return;
        ++answered;
        Put(nameSource, &name);
      });
  // A second wire on the query output, beside the sink Ready has put there. Sink 7 belongs to
  // output 8, hence the plus 1.
  tolq::testlib::WireToRecorder(*instance, component, kQuery + 1, answer);
  Pulse(Source(component, kOpenPin));
  // One step on from the first record, so the save has to hit row 2 and not the row shown after
  // opening.
  Command(component, kRecordNext);
  seen.clear();
  Command(component, kRecordSave);
  EXPECT_EQ(answered, 1);
  EXPECT_TRUE(Of(kErrors).empty()) << ErrorText();
  EXPECT_EQ(Of(FieldSink(0)).at(0).text, "Schmidt");
  EXPECT_EQ(Column("name", 2), "Schmidt");
}

// The own input "Text setzen" of the number field.
constexpr int kNumberFieldSetText = 5;

// A number field ("Eingabefeld 2") wired as a user wires it to the integer field "menge": the
// field's value shown in it, the number it holds sent back on "Daten abfragen" and saved.
TEST_P(MaintenanceOnSource, TheNumberOfANumberFieldIsSavedIntoAnIntegerField) {
  // The value runs in a circle: the record's number goes into the number field when it is shown,
  // the save's pulse makes the field send its number, and that number reaches the input "menge"
  // before the record is written.
  const int component = Ready({kName, kMenge}, {kText, kNumber});
  const int numberField = Place("Textbox2.gec");
  ASSERT_GT(numberField, 0);
  const std::string menge = "menge";
  const struct {
    int from;
    const char* output;
    int to;
    const char* input;
  } wires[] = {{component, "Daten abfragen", numberField, "Text senden"},
               {numberField, "Ganzzahl", component, menge.c_str()},
               {component, menge.c_str(), numberField, "Ganzzahl setzen"}};
  for (const auto& w : wires) {
    SCOPED_TRACE(std::string(w.output) + " -> " + w.input);
    // Pins are looked up by name, so the test does not depend on their order in either component.
    // A name that is not found stops the test before Connect gets a bad index.
    const int output = tolq::db::testing::PinNamed(*instance, w.from, false, w.output);
    const int input = tolq::db::testing::PinNamed(*instance, w.to, true, w.input);
    ASSERT_GE(output, 0);
    ASSERT_GE(input, 0);
    ASSERT_EQ(instance->Connect(w.from, output, w.to, input), ENGINE_OK);
  }
  Pulse(Source(component, kOpenPin));
  Command(component, kRecordFirst);
  // The old value 7 must have been shown before 15 is set, as showing the record also writes into
  // the number field.
  ASSERT_EQ(Of(FieldSink(1)).at(0).number, 7);
  PutText(Source(numberField, kNumberFieldSetText), "15");
  PutText(Source(component, FieldPin(0)), "Schmidt");
  seen.clear();
  Command(component, kRecordSave);
  EXPECT_TRUE(Of(kErrors).empty()) << ErrorText();
  EXPECT_EQ(Column("menge", 1), "15");
  EXPECT_EQ(Column("name", 1), "Schmidt");
}

TEST_P(MaintenanceOnSource, ARefusedSaveIsReportedAndTheRecordShowsWhatTheDatabaseHolds) {
  // The two databases treat the long name differently, so the expected outcome is chosen by the
  // name of the data source.
  const bool pg = std::string(GetParam().name) == "TolqTestPg";
  const int component = Ready(kAllFields, kArticleKinds);
  Pulse(Source(component, kOpenPin));
  Command(component, kRecordFirst);
  // A name of 1 MB for a VARCHAR(40): SQLite keeps it, PostgreSQL refuses it.
  std::string huge(1 << 20, 'x');
  tolq::StringValue name{static_cast<int32_t>(huge.size()), huge.data()};
  int32_t menge = 99;
  // Two values in one save: the name is too long for its column, the 99 would fit. Where the name
  // is refused, the 99 must not be written either.
  Put(Source(component, FieldPin(kName)), &name);
  Put(Source(component, FieldPin(kMenge)), &menge);
  seen.clear();
  Command(component, kRecordSave);
  if (pg) {
    ASSERT_EQ(Of(kErrors).size(), 1u);
    EXPECT_EQ(Of(kErrors)[0].number, DBE_DATA_LAYER);
    // The error's source is the component's title with the data source in brackets.
    EXPECT_EQ(Of(kErrors)[0].source, std::string("Datens\xE4tze anzeigen und pflegen (") + GetParam().name + ")");
    EXPECT_NE(Of(kErrors)[0].text.find("value too long"), std::string::npos) << Of(kErrors)[0].text;
    // After the refusal the outputs show the stored values again, not the edited ones, so the
    // diagram and the table agree.
    EXPECT_EQ(Of(FieldSink(kName)).at(0).text, "Meier") << "shown as the database holds it";
    EXPECT_EQ(Of(FieldSink(kMenge)).at(0).number, 7);
    EXPECT_EQ(Column("name", 1), "Meier");
    EXPECT_EQ(Column("menge", 1), "7") << "nothing of the record is written";
  } else {
    EXPECT_TRUE(Of(kErrors).empty()) << ErrorText();
    // The length is enough to show that the text arrived whole: 1 << 20 is 1048576 characters.
    EXPECT_EQ(Column("LENGTH(name)", 1), std::to_string(huge.size()));
    EXPECT_EQ(Column("menge", 1), "99");
  }
  // The component goes on: the next save of a fitting value is written.
  std::string fitting = "Schulz";
  tolq::StringValue good{static_cast<int32_t>(fitting.size()), fitting.data()};
  // Follows both outcomes, so the save is tried after a refused one as well as after a written
  // one.
  Put(Source(component, FieldPin(kName)), &good);
  seen.clear();
  Command(component, kRecordSave);
  EXPECT_TRUE(Of(kErrors).empty()) << ErrorText();
  EXPECT_EQ(Column("name", 1), "Schulz");
}

// The table starts with three rows: the new record makes four, deleting row 1 leaves three.
TEST_P(MaintenanceOnSource, NewAndDeleteChangeTheTableAndTheEmptyFlag) {
  const int component = Ready(kAllFields, kArticleKinds);
  Pulse(Source(component, kOpenPin));
  // New, values, save: row 4.
  Command(component, kRecordNew);
  int32_t nr = 4;
  std::string text = "Neu";
  tolq::StringValue name{static_cast<int32_t>(text.size()), text.data()};
  Put(Source(component, FieldPin(kNr)), &nr);
  Put(Source(component, FieldPin(kName)), &name);
  seen.clear();
  Command(component, kRecordSave);
  EXPECT_TRUE(Of(kErrors).empty()) << ErrorText();
  EXPECT_EQ(Rows(), 4);
  EXPECT_EQ(Column("name", 4), "Neu");
  // Delete on row 1.
  Command(component, kRecordFirst);
  seen.clear();
  Command(component, kRecordDelete);
  EXPECT_TRUE(Of(kErrors).empty()) << ErrorText();
  // Nothing at all may arrive on this output here; a 0 would fail the check as well.
  EXPECT_TRUE(Of(kEmpty).empty()) << "records are left";
  EXPECT_EQ(Column("name", 1), "(no row)");
  EXPECT_EQ(Rows(), 3);

  // On an empty table: new sends "Tabelle leer" 0, deleting the last record 1.
  db->TryRun("DROP TABLE pflege_leer");
  db->Run("CREATE TABLE pflege_leer (nr INTEGER PRIMARY KEY, name VARCHAR(10))");
  // From here on the sinks mean this second component, whose two columns take the places 0 and 1.
  const int empty = Ready(kAllFields, {kNumber, kText}, "pflege_leer");
  Pulse(Source(empty, kOpenPin));
  EXPECT_EQ(Last(kEmpty), 1);
  seen.clear();
  Command(empty, kRecordNew);
  // The flag changes with the new command itself, before anything is saved; the row is only in the
  // table after the save below.
  EXPECT_EQ(Last(kEmpty), 0);
  int32_t one = 1;
  Put(Source(empty, FieldPin(0)), &one);
  Command(empty, kRecordSave);
  EXPECT_EQ(Rows("pflege_leer"), 1) << ErrorText();
  seen.clear();
  Command(empty, kRecordDelete);
  EXPECT_EQ(Last(kEmpty), 1);
  EXPECT_EQ(Rows("pflege_leer"), 0);
}

TEST_P(MaintenanceOnSource, ATableWithoutPrimaryKeyIsReadOnlyAndASaveChangesNothing) {
  // The table "protokoll" comes from here, as SetUp only makes the articles.
  PrepareTables(GetParam());
  const int component = Ready(kAllFields, {kText, kText}, "protokoll");
  Pulse(Source(component, kOpenPin));
  EXPECT_EQ(Last(kReadOnly), 1) << ErrorText();
  Command(component, kRecordFirst);
  std::string text = "ge\xE4ndert";
  tolq::StringValue value{static_cast<int32_t>(text.size()), text.data()};
  Put(Source(component, FieldPin(1)), &value);
  // Cleared after the value was put in, so the one error counted below comes from the save.
  seen.clear();
  Command(component, kRecordSave);
  EXPECT_EQ(Of(kErrors).size(), 1u) << "the refused write is reported";
  EXPECT_EQ(Of(FieldSink(1)).at(0).text, "gestartet");
  EXPECT_EQ(db->Query("SELECT text FROM protokoll")[0][0], "gestartet");
}

// Only an edit record a field-value element of the library sends now, in the field's format,
// reaches the edit buffer.
TEST_P(MaintenanceOnSource, EditRecordsAreTakenOnlyInFlightInTheFieldsFormat) {
  // An edit record names its field by the column number, while the edit buffer has one slot for
  // each field shown. The name is column 1 of the table but slot 0 here.
  const int component = Ready({kName, kPreis}, {});
  Pulse(Source(component, kOpenPin));
  CDBPflegeDatensatz& maintenance = Maintenance(component);
  ASSERT_EQ(maintenance.EditBuffer().size(), 2u) << ErrorText();
  std::string text = "Schmidt";
  tolq::StringValue value{static_cast<int32_t>(text.size()), text.data()};
  struct Case {
    const char* what;
    int32_t field;
    std::optional<int> inFlightFormat;
    bool taken;
  };
  // The one case that is taken has to stay last. Nothing empties the buffer between the cases, so
  // after it the slot would no longer be VT_EMPTY for a refused one.
  const Case cases[] = {
      {"not in flight", kName, std::nullopt, false},
      {"in flight as an Integer", kName, FORMAT_INTEGER, false},
      {"a field that is not shown", kMenge, FORMAT_STRING, false},
      {"field -1", -1, FORMAT_STRING, false},
      {"in flight as the field's String", kName, FORMAT_STRING, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EditRecord record{c.field, &value};
    // Marks the record as being sent in the given format for as long as the object lives, here to
    // the end of the loop pass. The case without a format calls with no such mark.
    std::optional<RecordInFlight> sending;
    if (c.inFlightFormat)
      sending.emplace(&record, *c.inFlightFormat);
    // Called directly, past the field's input, so that the conditions on the record are tested
    // alone.
    maintenance.SetEditValue(&record);
    EXPECT_EQ(maintenance.EditBuffer()[0].type(), c.taken ? VT_BSTR : VT_EMPTY);
  }
  // Closing empties the buffer altogether, so the text taken in the last case cannot reach a later
  // save.
  Pulse(Source(component, kClosePin));
  EXPECT_TRUE(maintenance.EditBuffer().empty());
}

INSTANTIATE_TEST_SUITE_P(Sources, MaintenanceOnSource, ::testing::ValuesIn(tolq::db::testing::TestDataSources()),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- state ------------------------------------------------------------------------------------
TEST(MaintenanceState, ItsHeaderComesFirstAndDamagedOrMissingRecordsLeaveTheDefaults) {
  // The state holds two records of the component: its header first, then the settings with the
  // table name. The cases below swap, shorten or drop them and leave the rest of the image as it
  // was saved.
  CDBPflegeDatensatz changed;
  changed.Settings().SetDataSource("TolqTestPg");
  changed.Settings().SetTableName("artikel");
  const std::vector<BYTE> state = tolq::testing::SavedState(changed);
  const tolq::testing::StateImage image = tolq::testing::StateImage::Of(state, 2);
  ASSERT_EQ(image.own.size(), 2u);
  ASSERT_EQ(image.own[0].size(), sizeof(RecordHeader));
  {
    CDBPflegeDatensatz loaded;
    ASSERT_EQ(loaded.LoadState(state.data(), static_cast<int>(state.size())), 0);
    // Saving what was loaded has to give the same bytes again.
    EXPECT_EQ(tolq::testing::SavedState(loaded), state);
    EXPECT_STREQ(loaded.Settings().TableName(), "artikel");
  }
  // Its own header with other pins than the record display's.
  std::vector<BYTE> header = image.own[0];
  // Both values are set away from their defaults, 1 for the path input and 1 for the field
  // outputs, so that a case shows whether the header was read or the defaults stayed.
  header[offsetof(RecordHeader, pathInput)] = 0;
  const int32_t seven = 7;
  // Copied as bytes, because a byte vector holds no int32_t that could be assigned to.
  std::memcpy(header.data() + offsetof(RecordHeader, fieldOutputs), &seven, sizeof seven);
  struct Case {
    const char* what;
    std::vector<std::vector<BYTE>> records;
    int pathInput;
    int32_t fieldOutputs;
    const char* table;
  };
  // Each record is judged by itself: a header of another version leaves the table name readable,
  // and missing settings leave the header in force. With the header one byte short, the path input
  // still arrives as 0 while the field outputs fall back to 1. In the wrong order neither record
  // is taken.
  const Case cases[] = {
      {"both", {header, image.own[1]}, 0, 7, "artikel"},
      {"the wrong order", {image.own[1], header}, 1, 1, nullptr},
      {"the second missing", {header, {}}, 0, 7, nullptr},
      {"its header one byte short", {std::vector<BYTE>(header.begin(), header.end() - 1), image.own[1]}, 0, 1,
       "artikel"},
      {"its header of another version", {std::vector<BYTE>(16, 'x'), image.own[1]}, 1, 1, "artikel"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tolq::testing::StateImage damagedImage = image;
    damagedImage.own = c.records;
    const std::vector<BYTE> bytes = damagedImage.Bytes();
    CDBPflegeDatensatz damaged;
    // The return value is left aside; what counts is what the component holds afterwards.
    damaged.LoadState(bytes.data(), static_cast<int>(bytes.size()));
    EXPECT_EQ(damaged.Header().pathInput, c.pathInput);
    EXPECT_EQ(damaged.Header().fieldOutputs, c.fieldOutputs);
    tolq::db::testing::ExpectTableName(damaged.Settings(), c.table);
    // Whatever was kept from a damaged state has to make a state that saves and loads again.
    ExpectSavedStateReloads(damaged);
  }
}

// A date needs one or two digits for day and month, exactly four for the year, two dots and
// nothing after them. The day must exist in that year: 29.02.2024 is a date, 29.02.2023 is not,
// and the year 0000 is refused.
TEST(MaintenanceDates, OnlyDayMonthYearTextsOfRealDaysBecomeDates) {
  struct Case {
    const char* text;
    bool date;
    int year, month, day;
  };
  const Case cases[] = {
      {"1.2.2005", true, 2005, 2, 1},   {"29.02.2024", true, 2024, 2, 29}, {"31.12.1999", true, 1999, 12, 31},
      {"29.02.2023", false, 0, 0, 0},   {"31.02.2005", false, 0, 0, 0},   {"1.2.20055", false, 0, 0, 0},
      {"1.2.05", false, 0, 0, 0},       {"2005-02-01", false, 0, 0, 0},   {"", false, 0, 0, 0},
      {"1.13.2005", false, 0, 0, 0},    {"001.2.2005", false, 0, 0, 0},   {"1.2.2005.", false, 0, 0, 0},
      {"1..2005", false, 0, 0, 0},      {"a.2.2005", false, 0, 0, 0},     {"1.2.0000", false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    VARIANT date;
    VariantInit(&date);
    // Stops the test at the first wrong answer, so the variant is only read when a date was made.
    ASSERT_EQ(DateFromText(c.text, date), c.date);
    if (!c.date)
      continue;
    SYSTEMTIME time{};
    ASSERT_TRUE(VariantTimeToSystemTime(date.date, &time));
    EXPECT_EQ(date.vt, VT_DATE);
    EXPECT_EQ(time.wYear, c.year);
    EXPECT_EQ(time.wMonth, c.month);
    EXPECT_EQ(time.wDay, c.day);
    // A VT_DATE counts days, with the time as the fraction; a text without a time has to give
    // midnight.
    EXPECT_EQ(time.wHour, 0);
  }
}

}  // namespace
}  // namespace tolq::db
