// What the tests of the database components in a real engine share: the engine started in
// the test process with the recording library, components placed from their staged element
// files, recorders on their outputs; a display component told where it sits as the editor
// tells it, its sheet confirmed or cancelled by the sheet driver, its pins read back; and the
// state records of an element replaced for the damaged-record tables.
#pragma once
#include <windows.h>
#include <prsht.h>

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "DBError.h"
#include "DbFixture.h"
#include "DBLibrary.h"
#include "DisplayShared.h"
#include "framework/ElemObjectUI.h"
#include "FieldValue.h"
#include "engine/src/Instance.h"
#include "testing/framework/recording/LibraryInEngine.h"
#include "testing/framework/recording/RecorderWiring.h"
#include "testing/framework/SavedState.h"
#include "testing/framework/SheetDriver.h"
#include "TolqDBRes.h"
#include "engine/include/TolqMessages.h"

namespace tolq::db::testing {

// What a recorder on an output saw.
struct Seen {
  int sink = 0;
  int32_t number = 0;
  double real = 0;
  int32_t length = 0;
  std::string text;
  const void* data = nullptr;
  int editFormat = FORMAT_NONE;
  // A String array: its dimension sizes and texts (nullopt for a null text); an error record.
  std::vector<int32_t> sizes;
  std::vector<std::optional<std::string>> texts;
  std::string source;
};

// The property sheet of the display component `component` (a top-level component of
// `instance`) from its context menu's command, used by `act`, which closes it. The component
// regenerates itself when the sheet was confirmed.
inline void RunDisplaySheet(tolq::engine::Instance& instance, int component, const std::function<void(HWND sheet)>& act) {
  auto* display = tolq::testlib::LibraryObject<CElemObjectUI>(instance, component, CLSID_TolqDB);
  ASSERT_NE(display, nullptr);
  tolq::testing::SheetDriver* running = nullptr;
  tolq::testing::SheetDriver driver({[&running] {
                                       running->sheet = tolq::testing::FindThreadSheet();
                                       ASSERT_NE(running->sheet, nullptr);
                                     },
                                     [&running, &act] { act(running->sheet); }});
  running = &driver;
  tolq::testlib::ChooseMenuCommand(instance, component, kDisplayElementId, IDC_DB_PROPERTIES);
}

class DBEngine : public tolq::testlib::LibraryInEngine {
 protected:
  enum SinkKind { kNumber, kText, kPointer, kTexts, kError, kReal };

  DBEngine() : LibraryInEngine(CLSID_TolqDB, "datenbank.wvr") {}

  int Place(const char* file) { return PlaceFile(file); }
  void Sink(int component, int k, SinkKind kind) {
    const int number = sinks++;
    const int id =
        AddRecorder([this, number, kind](tolq::testlib::RecordingElement&, SCPU*, int input, void* data, int) {
          if (input != 3 || !data)
            return;
          Seen s;
          s.sink = number;
          s.data = data;
          if (kind == kNumber) {
            std::memcpy(&s.number, data, 4);
          } else if (kind == kReal) {
            std::memcpy(&s.real, data, sizeof s.real);
          } else if (kind == kText) {
            const auto* v = static_cast<const tolq::StringValue*>(data);
            s.length = v->length;
            if (v->text)
              s.text.assign(v->text, v->length);
          } else if (kind == kTexts) {
            const auto* a = static_cast<const tolq::ArrayValue*>(data);
            int32_t count = 1;
            for (int32_t d = 0; d < a->dimensionCount; ++d) {
              s.sizes.push_back(a->sizes[d]);
              count *= a->sizes[d];
            }
            const auto* elements = static_cast<const tolq::StringValue*>(a->elements);
            for (int32_t i = 0; i < count; ++i) {
              if (elements[i].text)
                s.texts.emplace_back(std::string(elements[i].text, elements[i].length));
              else
                s.texts.emplace_back(std::nullopt);
              EXPECT_TRUE(elements[i].text || elements[i].length == 0);
            }
          } else if (kind == kError) {
            const auto* r = static_cast<const DBErrorRecord*>(data);
            s.number = r->code;
            s.source.assign(RecordText(r->source));
            s.text.assign(RecordText(r->text));
          } else {
            s.editFormat = EditRecordFormat(static_cast<const EditRecord*>(data));
          }
          seen.push_back(s);
        });
    tolq::testlib::WireToRecorder(*instance, component, k, id);
  }
  void PutNumber(int source, int32_t number) { Put(source, &number); }

  int sinks = 0;
  std::vector<Seen> seen;
};

// A display component placed from its component file, told as the editor tells it its
// instance and the record of its generated component (its id and diagram number), its sheet
// run from the context menu's command, its caption and pins read back.
class DisplayEngine : public DBEngine {
 protected:
  using Pin = tolq::testlib::BoundaryPin;
  enum SheetButton { kOk = PSBTN_OK, kCancel = PSBTN_CANCEL };
  // A field selection of none: the component shows every field of its table.
  inline static const std::vector<int32_t> kAllFields{};

  int PlaceDisplay(const char* file) {
    const int component = Place(file);
    ComponentNode& node = nodes.emplace_back();
    node.elementId = component;
    node.identity = Inner(component).number;
    GUIMESSAGE record{GUIMSG_NODERECORD, nullptr, instance->GetId(), &node};
    Gui(component, record);
    return component;
  }
  // The display component of the class C inside `component`.
  template <class C>
  C& Display(int component) {
    auto* display = Object<C>(component);
    EXPECT_NE(display, nullptr);
    return *display;
  }
  // Sets the settings of the display of the class C up and confirms its sheet.
  template <class C>
  void ConfigureDisplay(int component, const std::function<void(CProperties&)>& set) {
    set(Display<C>(component).Settings());
    RunSheet(component, kOk);
  }
  void Gui(int component, GUIMESSAGE& msg) {
    tolq::engine::Dispatcher::Call call(tolq::engine::Dispatcher::Get());
    tolq::engine::Dispatcher::Get().Deliver(*instance, Inner(component), *Inner(component).Find(kDisplayElementId), 2,
                                            &msg, sizeof msg);
  }
  // The property sheet from the context menu's command, closed with `button`.
  void RunSheet(int component, SheetButton button) {
    RunSheet(component, [button](HWND sheet) { PostMessageA(sheet, PSM_PRESSBUTTON, button, 0); });
  }
  // The property sheet from the context menu's command, used by `act`, which closes it.
  void RunSheet(int component, const std::function<void(HWND sheet)>& act) { RunDisplaySheet(*instance, component, act); }
  std::string Caption(int component) {
    const char* name = Inner(component).boundaryRecords.names()->name;
    return name ? name : "";
  }
  std::vector<Pin> Pins(int component, bool inputs) { return tolq::testlib::BoundaryPins(*instance, component, inputs); }
  void Pulse(int source) { Put(source, ImpulsData(), IMPULS_SIZE); }
  void PutText(int source, const std::string& text) {
    std::string copy = text;
    tolq::StringValue value{static_cast<int32_t>(copy.size()), copy.data()};
    Put(source, &value);
  }

  // Texts sent into the path input (when `path`: the first input), the user name and the
  // password input reach the run-time values of the component's settings.
  void ExpectRuntimeTextsTaken(int component, bool path, const CProperties& settings) {
    if (path) {
      PutText(Source(component, 1), "C:\\Daten");
      EXPECT_STREQ(settings.RuntimeDirectory(), "C:\\Daten");
    }
    const int first = path ? 2 : 1;
    PutText(Source(component, first), "anna");
    PutText(Source(component, first + 1), "geheim");
    EXPECT_STREQ(settings.RuntimeUserName(), "anna");
    EXPECT_STREQ(settings.RuntimePassword(), "geheim");
  }

  // Saves the diagram as `file` and opens it again: the display component's state as loaded
  // is the state it packed.
  void ReopenWithTheSameState(int component, const char* file) {
    const std::vector<BYTE> before = tolq::testlib::SavedElementState(*Inner(component).Find(kDisplayElementId));
    tolq::testlib::SaveAndReopen(&instance, file);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(tolq::testlib::SavedElementState(*Inner(component).Find(kDisplayElementId)), before);
  }

  // The field-value elements inside the component.
  int FieldValueElements(int component) {
    int count = 0;
    for (const auto& e : Inner(component).elements)
      if (e->library && dynamic_cast<CFieldValueInternal*>(static_cast<CTolqDll*>(e->library.get())->Element()))
        ++count;
    return count;
  }
  // What the sink `sink` saw, counted from the sink `firstSink`; the number it saw last (-1
  // for none).
  std::vector<Seen> Of(int sink) const {
    std::vector<Seen> found;
    for (const Seen& s : seen)
      if (s.sink == firstSink + sink)
        found.push_back(s);
    return found;
  }
  int Last(int sink) const {
    const std::vector<Seen> found = Of(sink);
    return found.empty() ? -1 : found.back().number;
  }

  std::deque<ComponentNode> nodes;
  int firstSink = 0;
};

// The own pin of the top-level component's input (or output) of the name, as the engine
// numbers it; -1 when it has none.
inline int PinNamed(tolq::engine::Instance& instance, int component, bool input, const std::string& name) {
  const std::vector<tolq::testlib::BoundaryPin> pins = tolq::testlib::BoundaryPins(instance, component, input);
  const auto& boundary = *instance.top().Find(component)->inner->boundaryRecords.descriptor();
  for (size_t k = 0; k < pins.size(); ++k)
    if (pins[k].name == name)
      return tolq::engine::OwnPinIndex(input ? boundary.tableB : boundary.tableA, static_cast<int>(k) + 1);
  return -1;
}

// The settings of a display on "artikel" of the SQLite test source, showing name and price.
inline void SqliteArticleNameAndPrice(CProperties& p) {
  PrepareTables(TestSource("TolqTestSqlite"));
  SetSource(p, TestSource("TolqTestSqlite"));
  p.SetTableName("artikel");
  p.SetFieldSelection(std::vector<int32_t>{1, 2});
}

// The names of the inputs "Öffnen" and "Schließen".
inline const std::string kOpen = "\xD6" "ffnen";
inline const std::string kClose = "Schlie\xDF" "en";

// The pins of a record component's fixed part, without the path input.
inline std::vector<tolq::testlib::BoundaryPin> FixedRecordInputs(int searchFormat) {
  std::vector<tolq::testlib::BoundaryPin> pins = {{"Benutzername", FORMAT_STRING, PINSIDE_TOP},
                                                  {"Passwort", FORMAT_STRING, PINSIDE_TOP},
                                                  {"Filter", FORMAT_STRING1, PINSIDE_TOP},
                                                  {kOpen, FORMAT_IMPULS, PINSIDE_LEFT},
                                                  {kClose, FORMAT_IMPULS, PINSIDE_LEFT},
                                                  {"Datensatzbefehl", FORMAT_INTEGER, PINSIDE_LEFT}};
  if (searchFormat)
    pins.push_back({"Suchen", searchFormat, PINSIDE_LEFT});
  return pins;
}

inline std::vector<tolq::testlib::BoundaryPin> FixedRecordOutputs(int errorFormat) {
  return {{"Fehlerinformationen", errorFormat, PINSIDE_RIGHT},
          {"Feldnamen", FORMAT_STRING1, PINSIDE_RIGHT},
          {"Anzahl Zeilen", FORMAT_INTEGER, PINSIDE_RIGHT},
          {"Anfang der Tabelle erreicht", FORMAT_BOOL, PINSIDE_RIGHT},
          {"Ende der Tabelle erreicht", FORMAT_BOOL, PINSIDE_RIGHT},
          {"Tabelle leer", FORMAT_BOOL, PINSIDE_RIGHT}};
}

// Standard message 12 to `target` with `record`; when `committed`, the record stands in the
// library's list of records in flight while it is delivered, as a regeneration's commit has
// the engine deliver it.
inline void DeliverElementData(CElemObject& target, const void* record, bool committed) {
  std::optional<RecordInFlight> delivering;
  if (committed && record)
    delivering.emplace(record, kElementDataInFlight);
  BSTMESSAGE msg{STDMSG_ELEMENTDATA, nullptr, 0, const_cast<void*>(record)};
  target.OnStandardMessage(&msg);
}

// ---- state records ---------------------------------------------------------------------------
template <class C>
std::vector<BYTE> OwnRecord(C& element) {
  return tolq::testing::StateImage::Of(tolq::testing::SavedState(element), 1).own.at(0);
}

// Loads `state` with its own record replaced by `own`.
template <class C>
void LoadWithOwnRecord(C& element, const std::vector<BYTE>& state, const std::vector<BYTE>& own) {
  tolq::testing::StateImage image = tolq::testing::StateImage::Of(state, 1);
  image.own[0] = own;
  const std::vector<BYTE> bytes = image.Bytes();
  element.LoadState(bytes.data(), static_cast<int>(bytes.size()));
}

// What a component loaded from a damaged record holds it saves again: a fresh one loads its
// state and saves the same bytes.
template <class C>
void ExpectSavedStateReloads(C& element) {
  C reloaded;
  const std::vector<BYTE> saved = tolq::testing::SavedState(element);
  ASSERT_EQ(reloaded.LoadState(saved.data(), static_cast<int>(saved.size())), 0);
  EXPECT_EQ(tolq::testing::SavedState(reloaded), saved);
}

// The settings' table name is `expected` (none for null).
inline void ExpectTableName(const CProperties& settings, const char* expected) {
  if (expected)
    EXPECT_STREQ(settings.TableName(), expected);
  else
    EXPECT_EQ(settings.TableName(), nullptr);
}

}  // namespace tolq::db::testing
