// The record display in a real engine in the test process: placed from its staged element
// file, set up on its property sheet against the test databases, run with recorders on the
// generated component's outputs; its state records saved, reloaded and damaged.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "DbFixture.h"
#include "testing/framework/GuardedBuffer.h"
#include "DisplayEngine.h"
#include "values/MemoryBlock.h"
#include "testing/framework/MessageBoxCapture.h"
#include "PageDriving.h"
#include "RecordDisplay.h"
#include "RecordFace.h"
#include "TableDisplay.h"

namespace tolq::db {
namespace {

using tolq::db::testing::DataSource;
using tolq::db::testing::FixedRecordInputs;
using tolq::db::testing::FixedRecordOutputs;
using tolq::db::testing::kClose;
using tolq::db::testing::kOpen;
using tolq::db::testing::ExpectSavedStateReloads;
using tolq::db::testing::ExpectTableName;
using tolq::db::testing::kAktiv;
using tolq::db::testing::kGeliefert;
using tolq::db::testing::kMenge;
using tolq::db::testing::kName;
using tolq::db::testing::kNr;
using tolq::db::testing::kPreis;
using tolq::db::testing::LoadWithOwnRecord;
using tolq::db::testing::OwnRecord;
using tolq::db::testing::PrepareTables;
using tolq::db::testing::Seen;
using tolq::testing::MessageBoxCapture;


// Sinks are addressed by the order in which they were wired, and pins by numbers from 1, so a
// fixed output's pin is its OutputSink value plus 1. The enums have to follow the component's pin
// order.
class RecordDisplayEngine : public tolq::db::testing::DisplayEngine {
 protected:
  // The outputs in the order the tests wire sinks to them, a field's output after the fixed
  // ones; the inputs after the path input.
  enum OutputSink { kErrors, kNames, kCount, kFirst, kLast, kEmpty, kFields };
  // These are the pin numbers of a component without a path input, as the tests that use them set
  // it up: the filter is 3 and Open is 4.
  enum InputPin { kUserPin = 1, kPasswordPin, kFilterPin, kOpenPin, kClosePin, kCommandPin, kSearchPin };
  // The sink of a field's output.
  static int FieldSink(int field) { return kFields + field; }

  int PlaceRecord() { return PlaceDisplay("DatensaetzeAnzeigen.gec"); }
  CDBAnzeigeDatensatz& Record(int component) { return Display<CDBAnzeigeDatensatz>(component); }
  // Goes through the generation and so rebuilds the pins. Settings changed directly through
  // Record(component).Settings() leave the pins as they are, which the Cancel test uses.
  void Configure(int component, const std::function<void(CProperties&)>& set) {
    ConfigureDisplay<CDBAnzeigeDatensatz>(component, set);
  }
};

TEST_F(RecordDisplayEngine, PlacedFromItsFileItHasThePinsOfItsHeader) {
  const int component = PlaceRecord();
  // Nothing has been configured yet, so these are the values that come with the element file: a
  // path input, a search input and one field output.
  const RecordHeader& header = Record(component).Header();
  EXPECT_EQ(std::string(header.version), "Version 01.0000");
  EXPECT_EQ(header.pathInput, 1);
  EXPECT_EQ(header.searchInput, 1);
  EXPECT_EQ(header.fieldOutputs, 1);
  // Only name and format are compared here; the side of a pin is left out.
  std::vector<std::pair<std::string, int>> inputs, outputs;
  for (const auto& pin : Pins(component, true))
    inputs.push_back({pin.name, pin.format});
  for (const auto& pin : Pins(component, false))
    outputs.push_back({pin.name, pin.format});
  EXPECT_EQ(inputs, (std::vector<std::pair<std::string, int>>{
                        {"Pfad zur Datenbank", FORMAT_STRING}, {"Benutzername", FORMAT_STRING},
                        {"Passwort", FORMAT_STRING}, {"Filter", FORMAT_STRING1}, {kOpen, FORMAT_IMPULS},
                        {kClose, FORMAT_IMPULS}, {"Datensatzbefehl", FORMAT_INTEGER}, {"Suchen", FORMAT_VOIDPTR}}));
  EXPECT_EQ(outputs, (std::vector<std::pair<std::string, int>>{
                         {"Fehlerinformationen", FORMAT_VOIDPTR}, {"Feldnamen", FORMAT_STRING1},
                         {"Anzahl Zeilen", FORMAT_INTEGER}, {"Anfang der Tabelle erreicht", FORMAT_BOOL},
                         {"Ende der Tabelle erreicht", FORMAT_BOOL}, {"Tabelle leer", FORMAT_BOOL},
                         {"Feld", FORMAT_STRING}}));
  // The texts reach the handlers the regeneration wires them to.
  ExpectRuntimeTextsTaken(component, true, Record(component).Settings());
}

// Without a table (no data source, an MS Access file that cannot be opened here, Cancel) the
// component gets its fixed pins only.
TEST_F(RecordDisplayEngine, WithoutATableItHasNoSearchInputAndNoFieldOutputs) {
  struct Case {
    const char* what;
    int32_t type;
    const char* source;
    const char* caption;
    const char* command;                // in command mode
    std::optional<size_t> boxes;        // the boxes the generation shows
  };
  // Without a data source the caption is the component's own title, otherwise the source's name.
  // An empty `boxes` leaves the number of message boxes unchecked, which differs from 0u, where
  // none may appear.
  const Case cases[] = {
      {"no data source", kOdbcSource, nullptr, "Datens\xE4tze anzeigen", nullptr, std::nullopt},
      {"MS Access file", kAccessFile, "kunden.mdb", "kunden.mdb", nullptr, 1u},
      {"a command that returns no records", kOdbcSource, "TolqTestSqlite", "TolqTestSqlite",
       "DELETE FROM artikel WHERE nr = 1", 0u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new component for each case, so that no setting of the case before is carried over.
    const int component = PlaceRecord();
    // Has to exist before Configure: the generation may show a box, which would otherwise wait for
    // a user.
    MessageBoxCapture boxes;
    Configure(component, [&c](CProperties& p) {
      p.SetDatabaseType(c.type);
      p.SetDataSource(c.source);
      p.SetTableName("artikel");
      if (c.command) {
        p.SetSourceMode(kCommandMode);
        p.SetCommandText(c.command);
      }
    });
    EXPECT_EQ(Caption(component), c.caption);
    // Only the MS Access case has the path input. It comes first in the list and sits at the top
    // edge, in front of the fixed inputs.
    const bool path = c.type == kAccessFile;
    std::vector<tolq::testlib::BoundaryPin> inputs;
    if (path)
      inputs.push_back({"Pfad zur Datenbank", FORMAT_STRING, PINSIDE_TOP});
    for (const auto& pin : FixedRecordInputs(0))
      inputs.push_back(pin);
    // The 0 given to FixedRecordInputs stands for the search format, of which there is none here;
    // the list must then end without a search input.
    EXPECT_EQ(Pins(component, true), inputs);
    EXPECT_EQ(Pins(component, false), FixedRecordOutputs(FORMAT_USER_FIRST));
    EXPECT_STREQ(instance->GetFormatName(FORMAT_USER_FIRST), "Format f\xFCr Fehlerinformationen");
    EXPECT_EQ(Record(component).Header().pathInput, path ? 1 : 0);
    EXPECT_EQ(Record(component).Header().searchInput, 0);
    EXPECT_EQ(Record(component).Header().fieldOutputs, 0);
    EXPECT_EQ(FieldValueElements(component), 0);
    // Ten units of height for each output: with the six fixed ones alone the face is 60 high.
    EXPECT_EQ(Inner(component).boundaryRecords.symbol()->height, CDBAnzeigeDatensatz::kFixedOutputs * 10);
    if (c.boxes) {
      EXPECT_EQ(boxes.Boxes().size(), *c.boxes) << "a failure to read the fields is shown";
    }
    ExpectRuntimeTextsTaken(component, path, Record(component).Settings());
  }
}

// ---- on the test databases -------------------------------------------------------------------

class RecordDisplayOnSource : public RecordDisplayEngine, public ::testing::WithParamInterface<DataSource> {
 protected:
  // The engine is set up first, then the tables are prepared again for each test, so that no test
  // depends on rows another one left.
  void SetUp() override {
    RecordDisplayEngine::SetUp();
    PrepareTables(GetParam());
  }
  // A record display on "artikel" of the data source with the fields chosen (all without),
  // set up on its sheet, with sinks on every output: the fixed ones, then one per field of
  // the kinds given.
  int Ready(const std::vector<int32_t>& fields, const std::vector<SinkKind>& kinds,
            const std::function<void(CProperties&)>& set = {}) {
    const int component = PlaceRecord();
    // `set` runs last and can therefore override the source, the table or the fields, as the
    // failure cases do with the table name and the password.
    Configure(component, [&](CProperties& p) {
      tolq::db::testing::SetSource(p, GetParam());
      p.SetTableName("artikel");
      // An empty list leaves the selection untouched, and an untouched selection shows all fields.
      if (!fields.empty())
        p.SetFieldSelection(fields);
      if (set)
        set(p);
    });
    // Marks where this component's sinks begin. The failure test calls Ready once per case in the
    // same engine, and kErrors or kNames must then mean the sinks wired last.
    firstSink = sinks;
    // In the order of OutputSink. The three flags are recorded as numbers, 0 or 1.
    const SinkKind fixed[] = {kError, kTexts, kNumber, kNumber, kNumber, kNumber};
    for (int k = 0; k < kFields; ++k)
      Sink(component, k + 1, fixed[k]);
    // The field outputs start at pin 7. `kinds` has to follow the chosen fields in order and
    // format; it is empty where the generation yields no field outputs.
    for (size_t k = 0; k < kinds.size(); ++k)
      Sink(component, kFields + 1 + static_cast<int>(k), kinds[k]);
    return component;
  }
  void Command(int component, int32_t command) { PutNumber(Source(component, kCommandPin), command); }
  // The sinks of the fields of "artikel" in their formats.
  const std::vector<SinkKind> kArticleKinds = {kNumber, kText, kReal, kNumber, kText, kNumber, kText};

};

TEST_P(RecordDisplayOnSource, ConfirmingTheSheetBuildsFieldPinsTheSearchFormatAndTheFace) {
  const int component = PlaceRecord();
  Configure(component, [](CProperties& p) {
    tolq::db::testing::SetSource(p, GetParam());
    p.SetTableName("artikel");
  });
  EXPECT_EQ(Caption(component), GetParam().name) << "the data source alone";
  const std::vector<tolq::testlib::BoundaryPin> inputs = Pins(component, true);
  // An ASSERT, because back() is used on the list next.
  ASSERT_EQ(inputs.size(), 7u);
  // The number of the search format is not known beforehand, so it is taken from the last input
  // and then put into the expected list. What the format contains is checked by its name below.
  const int searchFormat = inputs.back().format;
  EXPECT_EQ(inputs, FixedRecordInputs(searchFormat));
  // One colour for the row number, then one per field by its format: rot for integer, grün for
  // text, blau for float, grau for bool. The seven fields give eight colours; name and preis alone
  // give "rot, grün, blau".
  EXPECT_STREQ(instance->GetFormatName(searchFormat),
               "Format zum Suchen (rot, rot, gr\xFCn, blau, rot, gr\xFCn, grau, gr\xFCn)");
  std::vector<tolq::testlib::BoundaryPin> outputs = FixedRecordOutputs(FORMAT_USER_FIRST);
  // The date field "geliefert" comes out as text, so its output has the string format.
  const std::pair<const char*, int> fields[] = {{"nr", FORMAT_INTEGER},   {"name", FORMAT_STRING},
                                                {"preis", FORMAT_FLOAT},  {"menge", FORMAT_INTEGER},
                                                {"geliefert", FORMAT_STRING}, {"aktiv", FORMAT_BOOL},
                                                {"notiz", FORMAT_STRING}};
  for (const auto& [name, format] : fields)
    outputs.push_back({name, format, PINSIDE_RIGHT});
  EXPECT_EQ(Pins(component, false), outputs);
  EXPECT_EQ(Record(component).Header().searchInput, 1);
  EXPECT_EQ(Record(component).Header().fieldOutputs, 7);
  EXPECT_EQ(FieldValueElements(component), 7);
  // The generation opens the table to learn the fields; a table left open here would stay
  // connected without an Open pulse.
  EXPECT_FALSE(Record(component).HoldsTable()) << "the table opened for the generation is closed again";

  // The face: 40 × (7 + 6) × 10, light yellow in a raised frame.
  const SymbolRecord& face = *Inner(component).boundaryRecords.symbol();
  EXPECT_EQ(face.width, kRecordFaceWidth);
  EXPECT_EQ(face.height, 130);
  ASSERT_NE(face.bitmap, nullptr);
  {
    tolq::UniqueMemoryDc dc(CreateCompatibleDC(nullptr));
    // Declared after the memory DC, so that it is destroyed first and the face's bitmap is out of
    // the DC before the DC is deleted.
    tolq::SelectedObject use(dc.get(), face.bitmap);
    // One point inside the face, then columns 39, 1, 2 and 38 at half height. With a width of 40,
    // column 39 is the last one.
    EXPECT_EQ(GetPixel(dc.get(), 20, 120), kRecordFaceFill);
    EXPECT_EQ(GetPixel(dc.get(), 39, 60), kRecordFaceInk);
    EXPECT_EQ(GetPixel(dc.get(), 1, 60), kRecordFaceHighlight);
    EXPECT_EQ(GetPixel(dc.get(), 2, 60), kRecordFaceLight);
    EXPECT_EQ(GetPixel(dc.get(), 38, 60), kRecordFaceOutline);
  }

  // Two fields: two field outputs; the first generation's elements are gone.
  Configure(component, [](CProperties& p) { p.SetFieldSelection(std::vector<int32_t>{1, 2}); });
  EXPECT_EQ(Pins(component, true).back().name, "Suchen");
  EXPECT_STREQ(instance->GetFormatName(Pins(component, true).back().format),
               "Format zum Suchen (rot, gr\xFCn, blau)");
  // Cuts the seven field outputs off the expected list and keeps the six fixed ones, to which the
  // two chosen fields are added.
  outputs.resize(CDBAnzeigeDatensatz::kFixedOutputs);
  outputs.push_back({"name", FORMAT_STRING, PINSIDE_RIGHT});
  outputs.push_back({"preis", FORMAT_FLOAT, PINSIDE_RIGHT});
  EXPECT_EQ(Pins(component, false), outputs);
  EXPECT_EQ(FieldValueElements(component), 2);
  // Two field outputs and six fixed ones: (2 + 6) × 10.
  EXPECT_EQ(Inner(component).boundaryRecords.symbol()->height, 80);
}

TEST_P(RecordDisplayOnSource, OpenAndRecordCommandsSendTheFlagsAndTheValuesOfTheCurrentRecord) {
  const int component = Ready(kAllFields, kArticleKinds);
  Pulse(Source(component, kOpenPin));
  // An ASSERT, since element 0 is read next; on failure the message carries the first error text,
  // which tells why the table did not open.
  ASSERT_EQ(Of(kNames).size(), 1u) << (Of(kErrors).empty() ? "" : Of(kErrors)[0].text);
  EXPECT_EQ(Of(kNames)[0].texts, (std::vector<std::optional<std::string>>{"nr", "name", "preis", "menge", "geliefert",
                                                                          "aktiv", "notiz"}));
  EXPECT_EQ(Last(kCount), 3);
  EXPECT_EQ(Last(kEmpty), 0);
  EXPECT_TRUE(Of(kFirst).empty()) << "no move yet";

  struct Step {
    int32_t command;
    int first, last;
    int32_t nr;
    const char* name;
    double preis;
    int aktiv;
  };
  // The order matters, because each step starts from the record the one before left. Previous goes
  // from row 3 to row 2, Show sends row 2 again without moving, and Next on the last record stays
  // on row 3 with the last flag set.
  const Step steps[] = {
      {kRecordFirst, 1, 0, 1, "Meier", 1.5, 1},       {kRecordNext, 0, 0, 2, "M\xFCller", 2.25, 0},
      {kRecordLast, 0, 1, 3, "O'Brien", 10, 1},       {kRecordPrevious, 0, 0, 2, "M\xFCller", 2.25, 0},
      {kRecordShow, 0, 0, 2, "M\xFCller", 2.25, 0},   {kRecordNext, 0, 1, 3, "O'Brien", 10, 1},
      {kRecordNext, 0, 1, 3, "O'Brien", 10, 1},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.command);
    // Cleared for each step, so that a size of 1 means that this command sent the value exactly
    // once.
    seen.clear();
    Command(component, step.command);
    EXPECT_EQ(Last(kFirst), step.first);
    EXPECT_EQ(Last(kLast), step.last);
    ASSERT_EQ(Of(FieldSink(kNr)).size(), 1u);
    EXPECT_EQ(Of(FieldSink(kNr))[0].number, step.nr);
    EXPECT_EQ(Of(FieldSink(kName))[0].text, step.name);
    EXPECT_DOUBLE_EQ(Of(FieldSink(kPreis))[0].real, step.preis);
    EXPECT_EQ(Of(FieldSink(kAktiv))[0].number, step.aktiv);
  }
  // The first record's date and texts; a NULL sends nothing for its field.
  seen.clear();
  Command(component, kRecordFirst);
  EXPECT_EQ(Of(FieldSink(kGeliefert))[0].text, "03.03.2005");
  EXPECT_EQ(Of(FieldSink(kMenge))[0].number, 7);
  Command(component, kRecordNext);
  // `seen` was not cleared between the two commands: the one entry is the 7 of the first record,
  // and row 2 added none.
  EXPECT_EQ(Of(FieldSink(kMenge)).size(), 1u) << "row 2's menge is NULL";

  // Commands without a meaning here send nothing.
  for (const int32_t command : std::initializer_list<int32_t>{0, kRecordDelete, kRecordNew, kRecordSave, 9, -1,
                                                              0x7FFFFFFF}) {
    SCOPED_TRACE(command);
    seen.clear();
    Command(component, command);
    EXPECT_TRUE(seen.empty());
  }
  // Closed: nothing.
  Pulse(Source(component, kClosePin));
  // Cleared after the Close pulse, so that anything Close itself sends does not count against the
  // command.
  seen.clear();
  Command(component, kRecordFirst);
  EXPECT_TRUE(seen.empty());
  // The silence alone would not show that Close released the table, hence the separate check.
  EXPECT_FALSE(Record(component).HoldsTable());
}

// A search value of a search format: the engine's empty value of the format, its members
// then set one by one (member 0 the row number, then the shown fields).
class SearchInput {
 public:
  // Works in two passes. The first builds an empty value of the format and copies it into bytes_;
  // the second lays the format over those bytes to find the address of each member.
  SearchInput(int context, int format) {
    CMemoryBlockInit empty(nullptr, context);
    EXPECT_EQ(empty.Build(format, nullptr), 1);
    int size = 0;
    empty.Size(size, empty.GetRoot());
    bytes_.assign(static_cast<size_t>(size), 0);
    empty.CopyTo(bytes_.data());
    CMemoryBlock layout(bytes_.data(), context, 1);
    EXPECT_EQ(layout.Build(format, nullptr), 1);
    // The list ends with a null pointer and belongs to the caller, who releases it with free. The
    // pointers in it lead into bytes_ and stay usable afterwards.
    void** list = nullptr;
    layout.ListComponentPointers(&list);
    for (int i = 0; list && list[i]; ++i)
      members_.push_back(list[i]);
    std::free(list);
  }
  SearchInput& Number(size_t k, int32_t value) {
    // memcpy writes the value without asking for any alignment of the member; at() throws for a
    // member the format does not have.
    std::memcpy(members_.at(k), &value, sizeof value);
    return *this;
  }
  SearchInput& Real(size_t k, double value) {
    std::memcpy(members_.at(k), &value, sizeof value);
    return *this;
  }
  // A null text when `text` is null.
  SearchInput& Text(size_t k, const char* text) {
    tolq::StringValue value{0, nullptr};
    if (text) {
      // The member stores only a pointer to the characters. A deque leaves its strings in place
      // when another is added, whereas a growing vector could move them and invalidate the
      // pointers of short texts kept inside the string object.
      std::string& kept = texts_.emplace_back(text);
      // The length is without the terminating zero.
      value = {static_cast<int32_t>(kept.size()), kept.data()};
    }
    std::memcpy(members_.at(k), &value, sizeof value);
    return *this;
  }
  // Valid only as long as this object lives, since both the value and its texts are stored in it.
  void* Value() { return bytes_.data(); }
  size_t Members() const { return members_.size(); }

 private:
  std::vector<BYTE> bytes_;
  // Addresses inside bytes_, which must not be resized once they are collected. A copied
  // SearchInput would still write into the bytes of the object it was copied from.
  std::vector<void*> members_;
  std::deque<std::string> texts_;
};

TEST_P(RecordDisplayOnSource, SearchFindsTheRowByNumberOrTheFirstRecordWithTheValues) {
  // Two fields, so the search value has the members 0 for the row, 1 for name and 2 for preis.
  const int component = Ready({kName, kPreis}, {kText, kReal});
  const int format = Pins(component, true).back().format;
  Pulse(Source(component, kOpenPin));
  ASSERT_EQ(Last(kCount), 3) << (Of(kErrors).empty() ? "" : Of(kErrors)[0].text);
  struct Case {
    const char* what;
    int32_t row;
    const char* name;
    double preis;
    const char* shown;
  };
  // A row of 1 or more decides alone, and one beyond the end gives the last record. With 0 or -1
  // the values are compared, and both must match in the same record: "Müller" with 1.5 fits no row
  // and ends at the last one.
  const Case cases[] = {
      {"row 2", 2, nullptr, 0, "M\xFCller"},
      {"row 3", 3, nullptr, 0, "O'Brien"},
      {"row 99: the last", 99, nullptr, 0, "O'Brien"},
      {"row 2^31 - 1: the last", 0x7FFFFFFF, nullptr, 0, "O'Brien"},
      {"values of row 2", 0, "M\xFCller", 2.25, "M\xFCller"},
      {"values of row 3", 0, "O'Brien", 10, "O'Brien"},
      {"values of no row: the last", 0, "Niemand", 0, "O'Brien"},
      {"a name of row 2 with the price of row 1: the last", 0, "M\xFCller", 1.5, "O'Brien"},
      {"row -1 searches by values", -1, "M\xFCller", 2.25, "M\xFCller"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A search begins at the current record, so each case has to start from the first one to be
    // able to find row 2.
    Command(component, kRecordFirst);
    seen.clear();
    SearchInput search(instance->GetId(), format);
    ASSERT_EQ(search.Members(), 3u);
    search.Number(0, c.row).Text(1, c.name).Real(2, c.preis);
    Put(Source(component, kSearchPin), search.Value());
    // kFields is the sink of the first chosen field, here the name.
    ASSERT_EQ(Of(kFields).size(), 1u);
    EXPECT_EQ(Of(kFields)[0].text, c.shown);
  }
  // A search starts at the current record: repeated, it finds the same record. A name
  // without text is not compared: the first record of the price.
  Command(component, kRecordFirst);
  SearchInput price(instance->GetId(), format);
  // Only row 3 has the price 10. The second pass then starts on that very row and must find it
  // again instead of looking behind it.
  price.Number(0, 0).Text(1, nullptr).Real(2, 10);
  for (int repeat = 0; repeat < 2; ++repeat) {
    seen.clear();
    Put(Source(component, kSearchPin), price.Value());
    ASSERT_EQ(Of(kFields).size(), 1u);
    EXPECT_EQ(Of(kFields)[0].text, "O'Brien");
    EXPECT_EQ(Last(kLast), 1);
  }
}

TEST_P(RecordDisplayOnSource, FiltersThatCameWhileOpenTakeEffectAtTheNextOpen) {
  const int component = Ready(kAllFields, kArticleKinds);
  Pulse(Source(component, kOpenPin));
  EXPECT_EQ(Last(kCount), 3);
  // The quotation marks are part of the filter text.
  std::string m = "\"M*\"";
  // One element per field in field order, so the text stands at "name". The elements without an
  // initializer are null texts and filter nothing.
  tolq::StringValue elements[7] = {{0, nullptr}, {static_cast<int32_t>(m.size()), m.data()}};
  int32_t size = 7;
  tolq::ArrayValue filters{1, &size, elements};
  // The table is open at this point; the count of 3 above belongs to the unfiltered records.
  Put(Source(component, kFilterPin), &filters);
  seen.clear();
  Command(component, kRecordLast);
  EXPECT_EQ(Of(FieldSink(kName))[0].text, "O'Brien") << "the open table stays unfiltered";
  // Open on an open table, without a Close before it, has to connect again for the filters to
  // count.
  Pulse(Source(component, kOpenPin));
  // Meier and Müller begin with M, O'Brien does not.
  EXPECT_EQ(Last(kCount), 2) << "reconnected with the filters";
  seen.clear();
  Command(component, kRecordLast);
  EXPECT_EQ(Of(FieldSink(kName))[0].text, "M\xFCller");

  // Too few texts: error 2000, then all records.
  size = 3;
  Put(Source(component, kFilterPin), &filters);
  seen.clear();
  Pulse(Source(component, kOpenPin));
  ASSERT_EQ(Of(kErrors).size(), 1u);
  EXPECT_EQ(Of(kErrors)[0].number, DBE_TOO_FEW_FILTERS);
  // The source of an error is the component's title with the data source in brackets, which tells
  // several displays in a diagram apart.
  EXPECT_EQ(Of(kErrors)[0].source, std::string("Datens\xE4tze anzeigen (") + GetParam().name + ")");
  EXPECT_EQ(Last(kCount), 3);
}

TEST_P(RecordDisplayOnSource, FailuresGoToTheErrorOutputWithTheComponentsName) {
  // The two databases word their errors differently, and the case with the wrong password is added
  // for this source alone.
  const bool pg = std::string(GetParam().name) == "TolqTestPg";
  struct Case {
    const char* what;
    std::function<void(CProperties&)> set;
    const char* detail;
  };
  std::vector<Case> cases = {
      {"missing table", [](CProperties& p) { p.SetTableName("fehlt"); },
       pg ? "relation \"fehlt\" does not exist" : "no such table: fehlt"},
      {"bad command",
       [](CProperties& p) {
         p.SetSourceMode(kCommandMode);
         p.SetCommandText("SELEC nr FROM artikel");
       },
       "syntax error"},
  };
  if (pg)
    cases.push_back({"wrong password", [](CProperties& p) { p.SetPassword("falsch-und-lang"); },
                     "password authentication failed"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    seen.clear();
    MessageBoxCapture boxes;  // the generation shows what it cannot read
    // No field sinks are given: the fields could not be read, so the component has its fixed
    // outputs only.
    const int component = Ready(kAllFields, {}, c.set);
    EXPECT_EQ(Pins(component, false).size(), static_cast<size_t>(CDBAnzeigeDatensatz::kFixedOutputs));
    Pulse(Source(component, kOpenPin));
    ASSERT_EQ(Of(kErrors).size(), 1u);
    EXPECT_EQ(Of(kErrors)[0].number, DBE_DATA_LAYER);
    EXPECT_EQ(Of(kErrors)[0].source, std::string("Datens\xE4tze anzeigen (") + GetParam().name + ")");
    // Looks for a part of the text, because the data layer may put its own words around the
    // database's message.
    EXPECT_NE(Of(kErrors)[0].text.find(c.detail), std::string::npos) << Of(kErrors)[0].text;
    // Searching for an empty string succeeds at position 0, so without this condition a source
    // that has no password would fail the check.
    if (!GetParam().password.empty()) {
      EXPECT_EQ(Of(kErrors)[0].text.find(GetParam().password), std::string::npos) << "the password is in no output";
    }
    EXPECT_TRUE(Of(kNames).empty());
    // The Open before has failed; a command must then neither move nor report a first or last
    // record.
    Command(component, kRecordFirst);
    EXPECT_TRUE(Of(kFirst).empty()) << "no table, no move";
  }
}

// Runs each test of the suite once per data source. The source's name becomes part of the test's
// name, so it has to be unique and may not contain characters such as spaces.
INSTANTIATE_TEST_SUITE_P(Sources, RecordDisplayOnSource, ::testing::ValuesIn(tolq::db::testing::TestDataSources()),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- state ------------------------------------------------------------------------------------
TEST(RecordDisplayState, RecordsRoundTripAndDamagedOnesKeepWhatTheyCannotHold) {
  CDBAnzeigeDatensatz changed;
  changed.Settings().SetDatabaseType(kOdbcSource);
  changed.Settings().SetDataSource("TolqTestPg");
  changed.Settings().SetTableName("artikel");
  changed.Settings().SetFieldSelection(std::vector<int32_t>{1, 2});
  // `state` is everything the component saves, `own` just its part of it. The damaged cases
  // replace that part and leave the rest of the state intact.
  const std::vector<BYTE> state = tolq::testing::SavedState(changed);
  const std::vector<BYTE> own = OwnRecord(changed);
  // The record is the header followed directly by the settings, with nothing between them; the
  // offsets in the cases below rest on this.
  ASSERT_EQ(own.size(), sizeof(RecordHeader) + static_cast<size_t>(changed.Settings().GetRecordSize()));
  {
    CDBAnzeigeDatensatz loaded;
    ASSERT_EQ(loaded.LoadState(state.data(), static_cast<int>(state.size())), 0);
    EXPECT_EQ(tolq::testing::SavedState(loaded), state);
    EXPECT_STREQ(loaded.Settings().TableName(), "artikel");
  }
  // Overwrites bytes in a copy of the record and never lengthens it, so offset and bytes together
  // must stay within its size.
  const auto with = [&own](size_t at, std::vector<BYTE> bytes) {
    std::vector<BYTE> record = own;
    std::copy(bytes.begin(), bytes.end(), record.begin() + static_cast<std::ptrdiff_t>(at));
    return record;
  };
  const auto count = [&with](int32_t n) {
    std::vector<BYTE> bytes(4);
    std::memcpy(bytes.data(), &n, 4);
    return with(offsetof(RecordHeader, fieldOutputs), bytes);
  };
  struct Case {
    const char* what;
    std::vector<BYTE> record;
    int pathInput, searchInput;
    int32_t fieldOutputs;
    const char* table;
  };
  // Byte 9 is the "1" in "Version 01.0000", which becomes 02. Bytes 16 and 17 are the two flags,
  // and any value but 0 reads as 1. The cut at 40 leaves 24 bytes of header and 16 of settings,
  // which end four characters into "TolqTestPg", so the table is never reached.
  const Case cases[] = {
      {"header one byte short", std::vector<BYTE>(own.begin(), own.begin() + 23), 1, 1, 1, nullptr},
      {"another version", with(9, {'2'}), 1, 1, 1, nullptr},
      {"flags 2 and 255", with(16, {2, 255}), 1, 1, 1, "artikel"},
      {"flags 0", with(16, {0, 0}), 0, 0, 1, "artikel"},
      {"field outputs -1", count(-1), 1, 1, -1, "artikel"},
      {"field outputs 2^31 - 1", count(0x7FFFFFFF), 1, 1, 0x7FFFFFFF, "artikel"},
      {"settings cut", std::vector<BYTE>(own.begin(), own.begin() + 40), 1, 1, 1, nullptr},
      {"empty record", {}, 1, 1, 1, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new object, so that the values of a header that is not accepted are the defaults 1, 1, 1
    // and a null table.
    CDBAnzeigeDatensatz damaged;
    LoadWithOwnRecord(damaged, state, c.record);
    EXPECT_EQ(damaged.Header().pathInput, c.pathInput);
    EXPECT_EQ(damaged.Header().searchInput, c.searchInput);
    EXPECT_EQ(damaged.Header().fieldOutputs, c.fieldOutputs);
    ExpectTableName(damaged.Settings(), c.table);
    // Whatever was taken from the damaged record must save to a state that loads again.
    ExpectSavedStateReloads(damaged);
  }
}

// Element data is taken from a live record display only: a table display's header is shorter.
TEST(RecordDisplayState, ElementDataIsTakenOnlyFromALiveRecordDisplay) {
  CDBAnzeigeDatensatz target, other;
  CDBAnzeigeTabelle table;
  other.Settings().SetDataSource("TolqTestSqlite");
  table.Settings().SetDataSource("Tabelle");
  struct Case {
    const char* what;
    DisplayElementData record;
    const char* source;
  };
  // The table display has to come first: `target` has no data source yet, so a null afterwards
  // shows that nothing was taken. The second case then sets one.
  const Case cases[] = {
      {"a table display", {&table.Header(), &table.Settings()}, nullptr},
      {"another live record display", {&other.Header(), &other.Settings()}, "TolqTestSqlite"},
  };
  // A record shorter than its two pointers, at the end of what may be read, not delivered by
  // a commit: not read at all.
  const std::vector<BYTE> shortRecord(sizeof(void*), 0);
  GuardedBuffer guarded(shortRecord);
  // The last argument says whether the delivery belongs to a commit; here it does not, in the
  // cases below it does.
  tolq::db::testing::DeliverElementData(target, guarded.data(), false);
  EXPECT_EQ(target.Settings().DataSource(), nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DisplayElementData data = c.record;
    tolq::db::testing::DeliverElementData(target, &data, true);
    if (c.source)
      EXPECT_STREQ(target.Settings().DataSource(), c.source);
    else
      EXPECT_EQ(target.Settings().DataSource(), nullptr);
  }
}

// Type, table and fields changed on the sheet: Cancel keeps the settings and the pins; Apply,
// then Cancel regenerates once the sheet has closed, with the settings restored. The settings
// in force when the sheet opens differ from those of the pins (one field instead of two), so
// that a regeneration shows.
TEST_F(RecordDisplayEngine, CancelKeepsSettingsAndPinsAndApplyThenCancelRegeneratesWithTheRestoredOnes) {
  const int component = PlaceRecord();
  Configure(component, tolq::db::testing::SqliteArticleNameAndPrice);
  const std::vector<tolq::testlib::BoundaryPin> twoFields = Pins(component, false);
  ASSERT_EQ(twoFields.size(), CDBAnzeigeDatensatz::kFixedOutputs + 2u);
  // Set directly, without a generation: the settings now name one field while the pins still show
  // two.
  Record(component).Settings().SetFieldSelection(std::vector<int32_t>{kName});
  struct Case {
    const char* what;
    bool apply;
    size_t fieldOutputs;
  };
  // Cancel has to run first, while the two outputs are still there. Apply, then Cancel rebuilds
  // the component with one, and from then on the first case could no longer find two.
  for (const Case& c : {Case{"Cancel", false, 2u}, Case{"Apply, then Cancel", true, 1u}}) {
    SCOPED_TRACE(c.what);
    MessageBoxCapture boxes;  // an MS Access file cannot be reached here
    RunSheet(component, [&c](HWND sheet) {
      using namespace tolq::db::testing;
      // Each page is made the current one before it is driven, since CurrentPage returns the
      // window of the page being shown.
      SendMessageA(sheet, PSM_SETCURSEL, kTableIndex, 0);
      SelectEntry(CurrentPage(sheet), IDC_DB_TABLES, "protokoll");
      SendMessageA(sheet, PSM_SETCURSEL, kFieldsIndex, 0);
      SelectFields(CurrentPage(sheet), {0});
      SendMessageA(sheet, PSM_SETCURSEL, kConnectionIndex, 0);
      // The type is changed last, because the table and field lists used above are filled from the
      // data source that can be reached.
      ChooseType(CurrentPage(sheet), "MS Access");
      if (c.apply)
        SendMessageA(sheet, PSM_PRESSBUTTON, PSBTN_APPLYNOW, 0);
      // Posted, not sent: Cancel is handled by the sheet's own message loop after this function
      // has returned, so the sheet is not closed underneath it. Apply above is sent and is
      // therefore finished before.
      PostMessageA(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
    });
    const CProperties& settings = Record(component).Settings();
    // In both cases the settings are those in force when the sheet opened, with the one field set
    // directly, not the two of the generation.
    EXPECT_EQ(settings.DatabaseType(), kOdbcSource);
    ExpectTableName(settings, "artikel");
    EXPECT_EQ(settings.FieldSelection(), std::vector<int32_t>{kName});
    const std::vector<tolq::testlib::BoundaryPin> outputs = Pins(component, false);
    ASSERT_EQ(outputs.size(), CDBAnzeigeDatensatz::kFixedOutputs + c.fieldOutputs);
    EXPECT_EQ(outputs[CDBAnzeigeDatensatz::kFixedOutputs].name, "name");
    // Counts the inner elements too, so that elements left over from the earlier generation would
    // be noticed.
    EXPECT_EQ(FieldValueElements(component), static_cast<int>(c.fieldOutputs));
  }
}

// The bytes of some filter elements, to be placed in a GuardedBuffer: the last element ends
// where the sender's memory ends.
std::vector<BYTE> ElementBytes(std::initializer_list<tolq::StringValue> elements) {
  std::vector<BYTE> bytes(elements.size() * sizeof(tolq::StringValue));
  // Copies the lengths and pointers, not the characters; the texts must outlive the returned
  // bytes.
  std::memcpy(bytes.data(), elements.begin(), bytes.size());
  return bytes;
}

// Filter texts of damaged arrays replace the filter that was set by none, and the next Open
// shows every record: a null element pointer, a size of -1, and a size or a text length
// claiming more than the sender's memory holds (the elements and the text end before a
// no-access page; nothing behind them is read).
TEST_F(RecordDisplayEngine, FilterArraysWithoutElementsOrWithASizeBeyondThemSetNoFilter) {
  const int component = PlaceRecord();
  Configure(component, tolq::db::testing::SqliteArticleNameAndPrice);
  // The only sink in this test, so that each entry in `seen` is a row count.
  Sink(component, 3, kNumber);  // the row count
  // The sources are wired once and used again for each case.
  const int filterSource = Source(component, 3);
  const int openSource = Source(component, 4);
  constexpr int32_t kAllRows = 3;
  constexpr int32_t kRowsOfM = 2;  // the two names beginning with M
  std::string m = "\"M*\"";
  const std::string unterminated = "\"M";  // no terminating zero before the no-access page
  GuardedBuffer text(std::vector<BYTE>(unterminated.begin(), unterminated.end()));
  const tolq::StringValue filter{static_cast<int32_t>(m.size()), m.data()};
  const tolq::StringValue none{0, nullptr};
  GuardedBuffer two(ElementBytes({filter, none}));
  // Claims the four characters of the filter text, while only two lie before the no-access page.
  GuardedBuffer textTooLong(ElementBytes({{static_cast<int32_t>(m.size()), reinterpret_cast<char*>(text.data())}, none}));
  // Sends the filters, opens the table again and returns the row count, or -1 if Open did not send
  // exactly one, which equals neither of the expected counts.
  const auto rowsAfterOpen = [&](int32_t size, const BYTE* elements) {
    // The cast only meets the type of the array's element pointer, which is not const.
    tolq::ArrayValue filters{1, &size, const_cast<BYTE*>(elements)};
    Put(filterSource, &filters);
    seen.clear();
    Pulse(openSource);
    return seen.size() == 1 ? seen[0].number : -1;
  };
  struct Case {
    const char* what;
    int32_t size;
    const BYTE* elements;
  };
  const Case cases[] = {
      {"a null element pointer", 7, nullptr},
      {"size -1", -1, two.data()},
      {"size 3 with two texts", 3, two.data()},
      {"size 2^31 - 1 with two texts", INT32_MAX, two.data()},
      {"a text length beyond its bytes", 2, textTooLong.data()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A working filter is set before each damaged one. Without it, three rows could also mean that
    // the damaged array was ignored and no filter had ever been there.
    ASSERT_EQ(rowsAfterOpen(2, two.data()), kRowsOfM) << "two texts filter";
    EXPECT_EQ(rowsAfterOpen(c.size, c.elements), kAllRows);
  }
}

// Saved by the engine, reopened: the state loaded is the state packed, and it runs the same.
TEST_F(RecordDisplayEngine, TheReopenedDiagramHoldsTheSameStateAndRuns) {
  const int component = PlaceRecord();
  Configure(component, tolq::db::testing::SqliteArticleNameAndPrice);
  ReopenWithTheSameState(component, "datensaetze.wvr");
  EXPECT_EQ(Record(component).Header().fieldOutputs, 2);
  EXPECT_EQ(FieldValueElements(component), 2);
  // Pin 7, the output of the first chosen field, the name. It is wired after the reopening, to the
  // component as it was loaded.
  Sink(component, CDBAnzeigeDatensatz::kFixedOutputs + 1, kText);
  Pulse(Source(component, kOpenPin));
  PutNumber(Source(component, kCommandPin), kRecordLast);
  // The name output is the only one with a sink, so Open adds nothing to `seen` and the one entry
  // comes from the move to the last record.
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].text, "O'Brien");
}

}  // namespace
}  // namespace tolq::db
