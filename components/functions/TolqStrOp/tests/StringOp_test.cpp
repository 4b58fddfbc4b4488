// TolqStrOp in a real engine: the string-operation component placed from its component
// file, configured on its property sheet or as OK configures it, run by the engine with
// recorders feeding its inputs and keeping its outputs; its state saved and loaded.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>
#include <prsht.h>

#include <cstdlib>
#include <deque>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/src/ClassTable.h"
#include "engine/src/Delivery.h"
#include "engine/src/EngineState.h"
#include "engine/src/DiagramFile.h"
#include "engine/src/GenericPins.h"
#include "engine/src/Generation.h"
#include "testing/framework/GuardedBuffer.h"
#include "testing/framework/InProcessEngine.h"
#include "engine/src/Instance.h"
#include "framework/LibraryServer.h"
#include "engine/src/MessageEngineImpl.h"
#include "framework/Module.h"
#include "testing/framework/recording/LibraryInEngine.h"
#include "testing/framework/recording/RecorderWiring.h"
#include "testing/framework/recording/RecordingLibrary.h"
#include "testing/framework/SavedState.h"
#include "testing/framework/Registration.h"
#include "testing/framework/SheetDriver.h"
#include "StrOpLibrary.h"
#include "StrOpRes.h"
#include "StringOp.h"
#include "engine/include/TolqMessages.h"

namespace {

using tolq::testing::StateImage;

using tolq::engine::Diagram;
using tolq::engine::Dispatcher;
using tolq::engine::Element;
using tolq::engine::Instance;
using tolq::testlib::RecordingElement;
using namespace tolq::strop;

// Takes at most 255 characters, since GetDlgItemText cuts longer text to the buffer and terminates
// it. The zeroed buffer gives an empty string if the control does not exist.
std::string ControlTextOf(HWND page, int id) {
  char text[256] = {};
  GetDlgItemTextA(page, id, text, sizeof text);
  return text;
}

// GetTempPath returns a folder that ends in a backslash, so the name is appended without a
// separator.
std::string TempPath(const char* name) {
  char folder[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, folder);
  return std::string(folder) + name;
}

// What reached a sink, read while it was sent: a text, a number or the texts of an array.
struct Seen {
  int sink;  // the sink's number in order of creation
  std::string text;
  // A text sink fills it from the value's own length field. It counts bytes, not including a
  // terminator. Number and array sinks leave it at 0.
  int32_t length = 0;
  int32_t number = 0;
  std::vector<std::string> elements;
  // Compares all fields, including those a sink kind does not use. The helpers below therefore
  // leave the same fields at their defaults as the sink does; filling in one more on one side
  // would make equal results differ.
  bool operator==(const Seen&) const = default;
};
Seen SeenText(int sink, std::string text) {
  Seen s{};
  s.sink = sink;
  s.text = std::move(text);
  s.length = static_cast<int32_t>(s.text.size());
  return s;
}
Seen SeenNumber(int sink, int32_t number) {
  Seen s{};
  s.sink = sink;
  s.number = number;
  return s;
}
Seen SeenTexts(int sink, std::vector<std::string> elements) {
  Seen s{};
  s.sink = sink;
  s.elements = std::move(elements);
  return s;
}
enum class SinkKind { kText, kNumber, kTexts };

// A diagram with string-operation components placed from their component file.
class StringOpEngine : public tolq::testlib::LibraryInEngine {
 public:
  StringOpEngine() : LibraryInEngine(CLSID_TolqStrOp, "strop.wvr") {}

  // Places the component as the palette does and tells the diagram its instance id.
  int Place() {
    // The file must be placed before the id is sent, so that the new elements receive it too.
    // Components placed earlier get the same id once more.
    const int component = PlaceFile("StringOp.gec");
    Attach();
    return component;
  }
  // What a host sends when it attaches a diagram: the instance id to every element.
  void Attach() {
    int id = instance->GetId();
    // The message points to a local variable, so a receiver has to read the id during the send.
    BSTMESSAGE instanceId{STDMSG_INSTANCEID, nullptr, 0, &id};
    instance->SendToRoot(&instanceId);
  }
  static CElemObjectUnknown* ObjectOf(const Element& e) { return tolq::testlib::ElementObject(e); }
  // The component must hold the element with the id kStringOpElementId. The object is looked up
  // again on each call, so callers need not keep a reference across a regeneration or a reload of
  // the diagram.
  CStringOp& Op(int component) {
    const Element* e = Inner(component).Find(kStringOpElementId);
    EXPECT_NE(e, nullptr);
    auto* op = e ? dynamic_cast<CStringOp*>(ObjectOf(*e)) : nullptr;
    EXPECT_NE(op, nullptr);
    return *op;
  }
  // Gives borrowed pointers in the order of the container's element list. Confirming another
  // function replaces these elements, so fetch them again after Configure instead of keeping the
  // old list.
  std::vector<CStringOpInternal*> Internals(int component) {
    std::vector<CStringOpInternal*> found;
    for (const auto& e : Inner(component).elements)
      if (auto* internal = dynamic_cast<CStringOpInternal*>(ObjectOf(*e)))
        found.push_back(internal);
    return found;
  }

  // Chooses a function with these settings, as OK on the sheet does.
  void Configure(int component, int function, std::vector<std::pair<const char*, const char*>> settings = {}) {
    // Settings are held per function, so values stored for other functions are not touched here.
    // They must be in place before ConfirmFunction, which generates the pins and caption from
    // them.
    for (const auto& [k, v] : settings)
      Op(component).Settings(function)->SetValue(k, v);
    // 1 means that the component was generated; an element outside a container gives 0. A failed
    // assertion leaves this helper but not the calling test.
    ASSERT_EQ(Op(component).ConfirmFunction(function), 1);
  }

  // A sink on the component's own output k that notes what arrives, in arrival order.
  int Sink(int component, int k, SinkKind kind) {
    // Numbers run from 0 in order of creation, so a test that starts over sets sinks back to 0
    // together with clearing seen.
    const int number = sinks++;
    // The number and the kind are captured by value because the callback runs long after Sink has
    // returned. The fixture is captured by pointer and collects the results of all sinks in one
    // list, which keeps the order between different outputs.
    const int id = AddRecorder([this, number, kind](RecordingElement&, SCPU*, int input, void* data, int) {
      // Input 3 is where Connect attaches a wire unless told otherwise. Calls on another input or
      // without data are not results and are left out.
      if (input != 3 || !data)
        return;
      Seen s{};
      s.sink = number;
      if (kind == SinkKind::kNumber) {
        std::memcpy(&s.number, data, 4);
      } else if (kind == SinkKind::kText) {
        const auto* v = static_cast<const tolq::StringValue*>(data);
        s.length = v->length;
        // Copies by length, so the text needs no terminator and embedded zeros are kept.
        s.text.assign(v->text, v->length);
      } else {
        // Only the first dimension is read, and the elements are taken as a contiguous row of
        // string values. An array of size 0 leaves the list empty.
        const auto* a = static_cast<const tolq::ArrayValue*>(data);
        const auto* entries = static_cast<const tolq::StringValue*>(a->elements);
        for (int i = 0; i < a->sizes[0]; ++i)
          s.elements.emplace_back(entries[i].text, entries[i].length);
      }
      seen.push_back(s);
    });
    Connect(component, k, id);
    // This is the recorder's element id in the diagram, not the sink number that appears in the
    // results.
    return id;
  }
  void Connect(int component, int k, int target, int targetInput = 3) {
    // Own outputs are counted from 1 and must be translated into an index of tableA; a negative
    // index means there is no such pin. The generation writes this table, so configure the
    // component before connecting it.
    const int pin = tolq::engine::OwnPinIndex(Inner(component).boundaryRecords.descriptor()->tableA, k);
    EXPECT_GE(pin, 0) << k;
    instance->AddWire(instance->top(), component, pin, target, targetInput, nullptr);
  }
  // One component's output k wired to another's input j.
  void Chain(int from, int k, int to, int j) {
    // Outputs are looked up in tableA and inputs in tableB. Swapping the two would wire a pin of
    // the wrong direction or find none.
    const int out = tolq::engine::OwnPinIndex(Inner(from).boundaryRecords.descriptor()->tableA, k);
    const int in = tolq::engine::OwnPinIndex(Inner(to).boundaryRecords.descriptor()->tableB, j);
    // Stops before AddWire, so no wire is made with a negative pin index.
    ASSERT_GE(out, 0);
    ASSERT_GE(in, 0);
    instance->AddWire(instance->top(), from, out, to, in, nullptr);
  }
  void PutText(int source, const char* text) {
    // The copy provides writable memory that lasts until Put returns. The length excludes the
    // terminator: "abc" is sent with length 3.
    std::string copy(text);
    tolq::StringValue value{static_cast<int32_t>(copy.size()), copy.data()};
    Put(source, &value);
  }
  void PutNumber(int source, int32_t number) { Put(source, &number); }

  std::string Caption(int component) {
    // A component without a name has a null pointer here, which is reported as an empty caption.
    const char* name = Inner(component).boundaryRecords.names()->name;
    return name ? name : "";
  }
  // The names of the component's own inputs or outputs, with their sides.
  std::vector<std::pair<std::string, int>> Pins(int component, bool inputs) {
    const auto& records = Inner(component).boundaryRecords;
    // Inputs live in tableB and outputs in tableA, and the names are split in the same way. Table
    // and names must come from the same side, because one index is used for both.
    const PinTable& table = inputs ? records.descriptor()->tableB : records.descriptor()->tableA;
    char** names = inputs ? records.names()->tableBNames : records.names()->tableANames;
    std::vector<std::pair<std::string, int>> pins;
    // Own pins count from 1 up to and including the count. The translated index i, not k,
    // addresses both the name and the pin record.
    for (int k = 1; k <= tolq::engine::OwnPinCount(table); ++k) {
      const int i = tolq::engine::OwnPinIndex(table, k);
      // A pin without a name is listed with an empty one, so it still counts in the comparison of
      // the whole list.
      pins.emplace_back(names[i] ? names[i] : "", table.pins[i].side);
    }
    return pins;
  }

  // Opens the component's property sheet from its context menu command, as the host
  // delivers it, while the steps drive the sheet's modal loop.
  void RunSheet(int component, std::deque<tolq::testing::SheetDriver::Step> steps) {
    tolq::testing::SheetDriver driver(std::move(steps));
    // The steps are built before the driver exists, so they reach it through this member when they
    // run. It is cleared afterwards because the driver is local to this method.
    sheetDriver = &driver;
    int command = ID_STROP_PROPERTIES;
    // The command id travels by address, as the instance id does in Attach. Self() is read before
    // the delivery starts.
    GUIMESSAGE menu{GUIMSG_MENUSELECT, Op(component).Self(), 0, &command};
    Dispatcher::Call call(Dispatcher::Get());
    // GUI messages go to input 2 of the element, while element data goes to input 1. The call
    // returns after the sheet has been closed, so the steps must end with a button that closes it.
    Dispatcher::Get().Deliver(*instance, Inner(component), *Inner(component).Find(kStringOpElementId), 2, &menu,
                              sizeof menu);
    sheetDriver = nullptr;
  }
  // Sheet steps.
  tolq::testing::SheetDriver::Step Choose(int function) {
    return [this, function] {
      // Stores the sheet for the steps that follow, so a Choose has to be the first step of a run.
      // The title stays the same whichever function is configured, unlike the component's caption.
      sheetDriver->sheet = tolq::testing::FindThreadSheetTitled("Funktionen zum Verarbeiten von Text");
      ASSERT_NE(sheetDriver->sheet, nullptr);
      // The combo box is on the first page. If another page is showing, select page 0 before this
      // step, or the control is not found.
      HWND page = PropSheet_GetCurrentPageHwnd(sheetDriver->sheet);
      HWND combo = GetDlgItem(page, IDC_STROP_FUNCTIONS);
      // Function numbers are used directly as list positions, so the list must have one entry per
      // function, with "(Keine)" at the position of kFunctionNone.
      ASSERT_EQ(SendMessageA(combo, CB_GETCOUNT, 0, 0), kFunctionCount);
      SendMessageA(combo, CB_SETCURSEL, function, 0);
      // CB_SETCURSEL does not send a selection notification. Without this message the sheet would
      // not learn of the choice and would keep its old settings page.
      SendMessageA(page, WM_COMMAND, MAKEWPARAM(IDC_STROP_FUNCTIONS, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
    };
  }
  // Goes to the settings page and works on it.
  tolq::testing::SheetDriver::Step OnSettingsPage(std::function<void(HWND page)> work) {
    return [this, work] {
      // Index 1 is the settings page, which exists only for a function that has settings. A
      // property page's window is created when the page is first shown, so the selection must come
      // before asking for its handle.
      PropSheet_SetCurSel(sheetDriver->sheet, nullptr, 1);
      work(PropSheet_GetCurrentPageHwnd(sheetDriver->sheet));
    };
  }
  tolq::testing::SheetDriver::Step Press(int button) {
    // OK and Cancel both end the modal loop, so this belongs at the end of the steps.
    return [this, button] { PropSheet_PressButton(sheetDriver->sheet, button); };
  }
  // The titles of the sheet's pages.
  std::vector<std::string> PageTitles() {
    // The tab labels are the page titles, so reading them shows which pages exist without visiting
    // them, and thereby without creating their windows.
    HWND tabs = PropSheet_GetTabControl(sheetDriver->sheet);
    std::vector<std::string> titles;
    const int count = static_cast<int>(SendMessageA(tabs, TCM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      char text[128] = {};
      TCITEMA item{};
      item.mask = TCIF_TEXT;
      item.pszText = text;
      // Passes the buffer size so that a longer label is cut instead of overrunning; the buffer is
      // cleared for each tab.
      item.cchTextMax = sizeof text;
      SendMessageA(tabs, TCM_GETITEMA, i, reinterpret_cast<LPARAM>(&item));
      titles.push_back(text);
    }
    return titles;
  }

  // The state an element of the library hands out.
  static std::vector<BYTE> SavedState(const Element& e) { return tolq::testlib::SavedElementState(e); }

  int sinks = 0;
  // Results of all sinks in order of arrival. Clear it before a run whose results are compared as
  // a whole.
  std::vector<Seen> seen;
  // Set only while RunSheet is running; the sheet steps depend on it.
  tolq::testing::SheetDriver* sheetDriver = nullptr;
};

TEST(TolqStrOpCatalogue, CreatesItsTwoTypes) {
  EXPECT_EQ(GetTolqObjectCount(), 2);
  // Goes beyond the valid types 1 and 2 on both sides: -1 and 0 below, 3 and 4 above must be
  // refused.
  for (int type = -1; type <= 4; ++type) {
    // Starts as null, so that the delete below does nothing for a refused type.
    CElemObjectUnknown* element = nullptr;
    const HRESULT hr = CreateTolqObject(type, &element);
    EXPECT_EQ(hr, type == 1 || type == 2 ? S_OK : E_FAIL) << type;
    if (type == 1) {
      EXPECT_NE(dynamic_cast<CStringOp*>(element), nullptr);
    }
    if (type == 2) {
      EXPECT_NE(dynamic_cast<CStringOpInternal*>(element), nullptr);
    }
    delete element;
  }
  EXPECT_TRUE(LibraryDllMain(nullptr, DLL_PROCESS_ATTACH, nullptr));

  // The context menu and the texts that need care in the resource script.
  tolq::UniqueMenu menu(LoadMenuA(tolq::ModuleInstance(), MAKEINTRESOURCEA(IDM_STROP)));
  ASSERT_TRUE(menu);
  char text[64] = {};
  // The top entry is a popup and has no command id, so it is fetched by position. The entry inside
  // it is fetched by its command.
  GetMenuStringA(menu.get(), 0, text, sizeof text, MF_BYPOSITION);
  EXPECT_STREQ(text, "Sorvsteinmenü");
  GetMenuStringA(GetSubMenu(menu.get(), 0), ID_STROP_PROPERTIES, text, sizeof text, MF_BYCOMMAND);
  EXPECT_STREQ(text, "Eigenschaften");
  // The texts are compared exactly, spelling and punctuation included, so a change in the resource
  // script needs the same change here.
  const struct {
    int id;
    const char* text;
  } texts[] = {{IDS_STROP_FUNCTION_FIRST, "(Keine)"},
               {IDS_STROP_PROPOSAL_FIRST + 3, "\"Pipe\" '|'"},
               {IDS_STROP_PROPOSAL_FIRST + 2, "Tabulator"},
               {IDS_STROP_CHOOSE, "Wählen Sie die Funktion aus, die auf Texte ausgeführt werden soll:"},
               {IDS_STROP_PAD_SOURCE, "Urspungstext"},
               {IDS_STROP_CONCAT_PIECE, "%d. Text"},
               {IDS_STROP_TRIM_RESULT, "Text ohne äußere Leerzeichen"}};
  for (const auto& t : texts)
    EXPECT_EQ(tolq::LoadText(t.id), t.text) << t.id;
  const std::string key = tolq::testing::ClassKey(CLSID_TolqStrOp) + "\\InprocServer32";
  // Searches for the file name within the value, because the folder in front of it depends on
  // where the library was built.
  EXPECT_NE(tolq::testing::ReadClassesRootText(key, nullptr).find("TolqStrOp.dll"), std::string::npos);
}

// One row per function: the component generated for it runs in the engine.
TEST_F(StringOpEngine, EveryFunctionRunsInItsGeneratedComponent) {
  using Step = std::function<void(StringOpEngine&, int component)>;
  // The steps are stored in the table before a component exists, so they receive it when they run.
  // Running one adds a source to input k and sends the value through it at once.
  auto text = [](int k, const char* t) {
    return Step([k, t](StringOpEngine& f, int c) { f.PutText(f.Source(c, k), t); });
  };
  auto number = [](int k, int32_t n) {
    return Step([k, n](StringOpEngine& f, int c) { f.PutNumber(f.Source(c, k), n); });
  };
  // Carries no text or number; it sets off a function that has nothing to wait for, such as the
  // constant text.
  auto pulse = [](int k) { return Step([k](StringOpEngine& f, int c) { f.Put(f.Source(c, k), ImpulsData()); }); };
  // The expected values show the rules of the functions. Padding "ab" to 5 with "xy" repeats the
  // filler and cuts it: "ab" + "xyx". Splitting "a;;b;" drops the empty pieces. Searching "l" in
  // "hallo" gives 3, so positions count from 1. Replacing "a" by "aa" in "aaa" counts 3 and gives
  // six letters, so inserted text is not searched again. Joining orders the parts by input, not by
  // arrival: c, a, b becomes "a-b-c".
  const struct {
    const char* name;
    int function;
    // Values are stored as strings. Where a text can be fixed or come from an input, the two
    // choices are separate keys, so a row sets one to "1" and the other to "0".
    std::vector<std::pair<const char*, const char*>> settings;
    // Entry 0 describes the component's own output 1, entry 1 its output 2.
    std::vector<SinkKind> outputs;
    // The order matters: padding gets its filler and length before the text, and the text is what
    // makes it send.
    std::vector<Step> steps;
    // Compared as a complete list, so a result sent too early, twice or in another order fails as
    // well. Replace, for example, must send the count before the text.
    std::vector<Seen> expected;
  } rows[] = {
      {"compare", kFunctionCompare, {}, {SinkKind::kNumber}, {text(1, "abc"), text(2, "abc")}, {SeenNumber(0, 1)}},
      {"pad", kFunctionPad, {}, {SinkKind::kText}, {text(2, "xy"), number(3, 5), text(1, "ab")},
       {SeenText(0, "abxyx")}},
      {"split", kFunctionSplit, {{key::kDivFix, "1"}, {key::kDivText, ";"}, {key::kDivEntry, "0"}}, {SinkKind::kTexts},
       {text(1, "a;;b;")}, {SeenTexts(0, {"a", "b"})}},
      {"search", kFunctionSearch, {{key::kSearchFix, "1"}, {key::kSearchText, "l"}, {key::kSearchEntry, "0"}},
       {SinkKind::kNumber}, {text(1, "hallo")}, {SeenNumber(0, 3)}},
      {"replace", kFunctionReplace,
       {{key::kSearchFix, "1"}, {key::kSearchText, "a"}, {key::kSearchEntry, "0"}, {key::kReplaceFix, "1"},
        {key::kReplaceText, "aa"}, {key::kReplaceEntry, "0"}},
       {SinkKind::kNumber, SinkKind::kText}, {text(1, "aaa")}, {SeenNumber(0, 3), SeenText(1, "aaaaaa")}},
      {"join", kFunctionConcat, {{key::kParts, "3"}, {key::kFixed, "1"}, {key::kFiller, "-"}, {key::kNone, "0"}},
       {SinkKind::kText}, {text(3, "c"), text(1, "a"), text(2, "b")}, {SeenText(0, "a-b-c")}},
      {"upper", kFunctionUpper, {}, {SinkKind::kText}, {text(1, "äöü")}, {SeenText(0, "ÄÖÜ")}},
      {"trim", kFunctionTrim, {}, {SinkKind::kText}, {text(1, "  ab  ")}, {SeenText(0, "ab")}},
      {"constant", kFunctionConst, {{key::kText, "Hallo "}}, {SinkKind::kText}, {pulse(2)}, {SeenText(0, "Hallo ")}},
      {"length", kFunctionLength, {}, {SinkKind::kNumber}, {text(1, "hallo")}, {SeenNumber(0, 5)}},
  };
  // The row for capital letters depends on the umlauts being read in code page 1252; under another
  // one its expectation has no meaning, so the test stops here.
  ASSERT_EQ(GetACP(), 1252u);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    seen.clear();
    sinks = 0;
    // Components of earlier rows stay in the diagram with their sinks, but get no further input,
    // so they add nothing to seen.
    const int component = Place();
    // Must come before the sinks and sources, because the pins they connect to are made by the
    // generation.
    Configure(component, row.function, row.settings);
    for (std::size_t k = 0; k < row.outputs.size(); ++k)
      Sink(component, static_cast<int>(k) + 1, row.outputs[k]);
    for (const Step& step : row.steps)
      step(*this, component);
    EXPECT_EQ(seen, row.expected);
  }
}

TEST_F(StringOpEngine, GenerationGivesCaptionPinsTaggersAndFace) {
  const int component = Place();
  EXPECT_EQ(Caption(component), "Funktionen zum Verarbeiten von Text");
  // The id sent by Attach has reached the element.
  EXPECT_EQ(Op(component).CGenInt::GetDiagramId(), instance->GetId());

  // Five parts and the separator taken from an input make six inputs; the separator comes last and
  // lies on another side than the texts.
  Configure(component, kFunctionConcat, {{key::kParts, "5"}, {key::kEntry, "1"}, {key::kNone, "0"}});
  EXPECT_EQ(Caption(component), "Texte aneinander hängen");
  const std::vector<std::pair<std::string, int>> inputs = {{"1. Text", 2}, {"2. Text", 2}, {"3. Text", 2},
                                                           {"4. Text", 2}, {"5. Text", 2}, {"Füllzeichen", 3}};
  EXPECT_EQ(Pins(component, true), inputs);
  EXPECT_EQ(Pins(component, false), (std::vector<std::pair<std::string, int>>{{"Zusammengesetzter Text", 0}}));
  const SymbolRecord& face = *Inner(component).boundaryRecords.symbol();
  EXPECT_EQ(face.width, 35);
  // The height follows the function: 44 for these six inputs, 19 for the constant text below. The
  // width is fixed by neither of the later checks.
  EXPECT_EQ(face.height, 44);
  const auto taggers = Internals(component);
  // One tagger for each input, five texts and the separator.
  ASSERT_EQ(taggers.size(), 6u);
  for (std::size_t i = 0; i < taggers.size(); ++i) {
    EXPECT_EQ(taggers[i]->Block().data.mode, kModeTag);
    // Tags count from 1 in the order of the inputs, so the third tagger carries tag 3. The element
    // behind them needs the tag to tell which input a value came from.
    EXPECT_EQ(taggers[i]->Block().data.tag, static_cast<int32_t>(i) + 1);
  }

  // The constant text: its caption shows the text; the taggers of the join are gone.
  Configure(component, kFunctionConst, {{key::kText, "Hallo"}});
  // The text is part of the caption, so changing the setting alone is not enough: the component
  // has to be generated again.
  EXPECT_EQ(Caption(component), "Konstanter Text \"Hallo\"");
  EXPECT_EQ(Internals(component).size(), 2u);
  EXPECT_EQ(Pins(component, true),
            (std::vector<std::pair<std::string, int>>{{"Text ausgeben", 2}, {"Text ausgeben", 2}}));
  EXPECT_EQ(Inner(component).boundaryRecords.symbol()->height, 19);

  // The replace function with both texts fixed: one input, two untagged outputs.
  Configure(component, kFunctionReplace, {{key::kSearchFix, "1"}, {key::kSearchEntry, "0"}, {key::kReplaceFix, "1"},
                                          {key::kReplaceEntry, "0"}});
  // With the search text and the replacement both fixed, neither needs a pin, and the source text
  // is the one input left.
  EXPECT_EQ(Pins(component, true).size(), 1u);
  EXPECT_EQ(Pins(component, false),
            (std::vector<std::pair<std::string, int>>{{"Anzahl Ersetzungen", 0}, {"Text mit Ersetzungen", 0}}));

  // No function: no pins, the library's caption.
  Configure(component, kFunctionNone);
  EXPECT_TRUE(Pins(component, true).empty());
  EXPECT_TRUE(Pins(component, false).empty());
  EXPECT_EQ(Caption(component), "Funktionen zum Verarbeiten von Text");
  EXPECT_FALSE(Op(component).HasFunctionObject());
}

TEST_F(StringOpEngine, ElementOutsideAContainerGeneratesNothing) {
  int id = 0;
  ASSERT_EQ(instance->AddElement(instance->top(), CLSID_TolqStrOp, kTypeStringOp, &id, nullptr), ENGINE_OK);
  auto* op = dynamic_cast<CStringOp*>(ObjectOf(*instance->top().Find(id)));
  ASSERT_NE(op, nullptr);
  // The element lies directly on the top level, so there is no component to give pins or a
  // caption. The choice is still stored, but no function object is created; the return value 0 is
  // how a caller learns of this.
  EXPECT_EQ(op->ConfirmFunction(kFunctionLength), 0);
  EXPECT_EQ(op->FunctionIndex(), kFunctionLength);
  EXPECT_FALSE(op->HasFunctionObject());
}

// The context menu goes to the component's diagram editor (a recorder stands in for it)
// when the request names the element's own segment.
TEST_F(StringOpEngine, MenuRequestForItsOwnSegmentAttachesTheContextMenu) {
  // A static initializer registers the recorder once per process, even if the test is repeated. It
  // has to run before the first request, because the menu goes to an object of this class.
  static bool editorRecorded = [] {
    tolq::testing::RegisterInProcess(tolq::engine::CLSID_DiagramEditor, tolq::testlib::NewRecordingFactory());
    return true;
  }();
  (void)editorRecorded;
  const int component = Place();
  BSTMESSAGE up{STDMSG_LEVELUP, nullptr, 0, nullptr};
  instance->SendToNode(component, &up);  // placed on the top level, as the editor tells it
  Element& element = *Inner(component).Find(kStringOpElementId);
  // Narrowed to 16 bits because the request carries the address of a 16-bit segment number.
  const uint16_t own = static_cast<uint16_t>(Op(component).GetPickSegmentId(0));
  const struct {
    const char* name;
    uint16_t segment;
    std::size_t menus;
  } cases[] = {{"another segment", static_cast<uint16_t>(own + 7), 0}, {"its own segment", own, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The log is shared by all recorders and keeps earlier deliveries, so each case starts with an
    // empty one.
    tolq::testlib::DeliveryLog().clear();
    // A writable copy, since the message takes a non-const pointer and the table is const.
    uint16_t segment = c.segment;
    GUIMESSAGE init{GUIMSG_INIT, nullptr, 0, &segment};
    {
      Dispatcher::Call call(Dispatcher::Get());
      Dispatcher::Get().Deliver(*instance, Inner(component), element, 2, &init, sizeof init);
    }
    std::size_t menus = 0;
    for (const auto& d : tolq::testlib::DeliveryLog())
      if (d.elementId == 1 && d.message.Message == GUIMSG_OBJECTMENU) {
        ++menus;
        HMENU menu = static_cast<HMENU>(d.message.vpParam);
        char text[64] = {};
        GetMenuStringA(menu, 0, text, sizeof text, MF_BYPOSITION);
        EXPECT_STREQ(text, "Sorvsteinmenü");
        EXPECT_EQ(GetMenuItemID(GetSubMenu(menu, 0), 0), static_cast<UINT>(ID_STROP_PROPERTIES));
        DestroyMenu(menu);  // the editor's to destroy
      }
    // The request for another segment must attach nothing, the one for the own segment exactly one
    // menu.
    EXPECT_EQ(menus, c.menus);
  }
}

// ---------------------------------------------------------------------------------------
// The property sheet
// ---------------------------------------------------------------------------------------
TEST_F(StringOpEngine, SheetSwapsItsSettingsPageWithTheFunction) {
  const int component = Place();
  std::vector<std::vector<std::string>> titles;
  // Runs as a step between the choices, so it records the pages while the sheet is still open.
  auto note = [&] { titles.push_back(PageTitles()); };
  RunSheet(component, {[&] { Choose(kFunctionNone)(); }, note, Choose(kFunctionPad), note, Choose(kFunctionUpper),
                       note, Choose(kFunctionConcat), note, Press(PSBTN_CANCEL)});
  // A settings page is there only while a function with settings is selected: choosing the capital
  // letters after padding removes the page again, and the join brings its own.
  const std::vector<std::vector<std::string>> expected = {{"Eigenschaften"},
                                                          {"Eigenschaften", "Auffüllen auf bestimmte Länge"},
                                                          {"Eigenschaften"},
                                                          {"Eigenschaften", "Texte aneinander hängen"}};
  EXPECT_EQ(titles, expected);
  EXPECT_EQ(Op(component).FunctionIndex(), kFunctionNone);
  // The last choice was the join, yet after Cancel the sheet's index is back at the function in
  // force, as is the element's.
  EXPECT_EQ(Op(component).SheetIndex(), kFunctionNone);
}

TEST_F(StringOpEngine, OkOnTheSheetRegeneratesAndCancelKeepsTheFunction) {
  const int component = Place();
  // Padding with a fixed filler "*": its page stores the radio choices and the text.
  RunSheet(component, {Choose(kFunctionPad), OnSettingsPage([](HWND page) {
                         // BM_CLICK acts like a user's click and notifies the page, which then
                         // enables the edit field. Setting the check state directly would send no
                         // notification.
                         SendDlgItemMessageA(page, IDC_PAD_FILLER_FIX, BM_CLICK, 0, 0);
                         EXPECT_TRUE(IsWindowEnabled(GetDlgItem(page, IDC_PAD_FILLER_TEXT)));
                         SetDlgItemTextA(page, IDC_PAD_FILLER_TEXT, "*");
                       }),
                       Press(PSBTN_OK)});
  EXPECT_EQ(Op(component).FunctionIndex(), kFunctionPad);
  EXPECT_EQ(Op(component).Settings(kFunctionPad)->GetValue(key::kFillerText), "*");
  // One radio choice is stored as two values, "1" for the fixed filler and "0" for the filler from
  // an input.
  EXPECT_EQ(Op(component).Settings(kFunctionPad)->GetValue(key::kFillerFix), "1");
  EXPECT_EQ(Op(component).Settings(kFunctionPad)->GetValue(key::kFillerEntry), "0");
  // The fixed filler needs no pin, so the source text and the length remain.
  const std::vector<std::pair<std::string, int>> padPins = {{"Urspungstext", 2}, {"Ausgangslänge", 3}};
  EXPECT_EQ(Pins(component, true), padPins);
  EXPECT_EQ(Caption(component), "Auffüllen auf bestimmte Länge");

  // Switching to the join function and changing its page, then Cancel: nothing changes.
  RunSheet(component, {Choose(kFunctionConcat), OnSettingsPage([](HWND page) {
                         // The click changes the page's controls only. The checks after Cancel
                         // show that neither the click nor leaving the page stores anything.
                         SendDlgItemMessageA(page, IDC_CONCAT_ENTRY, BM_CLICK, 0, 0);
                       }),
                       [&] { PropSheet_SetCurSel(sheetDriver->sheet, nullptr, 0); }, Choose(kFunctionReplace),
                       Press(PSBTN_CANCEL)});
  EXPECT_EQ(Op(component).FunctionIndex(), kFunctionPad);
  // Settings of functions other than the one in force must survive a cancelled sheet too, not just
  // the function index.
  EXPECT_EQ(Op(component).Settings(kFunctionConcat)->GetValue(key::kEntry), "0");
  EXPECT_EQ(Op(component).Settings(kFunctionPad)->GetValue(key::kFillerText), "*");
  EXPECT_EQ(Pins(component, true), padPins);

  // The join function with five parts and the separator from an input.
  RunSheet(component, {Choose(kFunctionConcat), OnSettingsPage([](HWND page) {
                         // These are the defaults: two parts, no separator and its field disabled.
                         // They also show that the cancelled click on the other radio button has
                         // not carried over into this new sheet.
                         EXPECT_EQ(ControlTextOf(page, IDC_CONCAT_PARTS), "2");
                         EXPECT_TRUE(IsDlgButtonChecked(page, IDC_CONCAT_NONE));
                         EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, IDC_CONCAT_FILLER)));
                         // Sets the count through the spin control, as its arrows would; the
                         // stored "5" below shows that the page takes the value over.
                         SendDlgItemMessageA(page, IDC_CONCAT_PARTS_SPIN, UDM_SETPOS32, 0, 5);
                         SendDlgItemMessageA(page, IDC_CONCAT_ENTRY, BM_CLICK, 0, 0);
                       }),
                       Press(PSBTN_OK)});
  EXPECT_EQ(Op(component).Settings(kFunctionConcat)->GetValue(key::kParts), "5");
  // Five texts plus the separator's own pin.
  EXPECT_EQ(Pins(component, true).size(), 6u);
  EXPECT_EQ(Pins(component, true).back(), (std::pair<std::string, int>{"Füllzeichen", 3}));
  EXPECT_EQ(Inner(component).boundaryRecords.symbol()->height, 44);

  // "(Keine)": no pins.
  RunSheet(component, {Choose(kFunctionNone), Press(PSBTN_OK)});
  EXPECT_TRUE(Pins(component, true).empty());
  EXPECT_EQ(Caption(component), "Funktionen zum Verarbeiten von Text");
}

// The two string operations of the user's greeting: a constant "Hallo " and a join of two
// texts without separator, set on their sheets, wired, run, saved, loaded and run again.
TEST_F(StringOpEngine, GreetingFromTwoStringOperationsRunsAgainAfterSavingAndLoading) {
  // The two ids are used again after loading, so they have to survive saving along with the
  // diagram.
  const int constant = Place();
  RunSheet(constant, {Choose(kFunctionConst),
                      OnSettingsPage([](HWND page) { SetDlgItemTextA(page, IDC_CONST_TEXT, "Hallo "); }),
                      Press(PSBTN_OK)});
  const int join = Place();
  // Visits the settings page without changing it, so OK has to store the defaults of a page that
  // was really created.
  RunSheet(join, {Choose(kFunctionConcat), OnSettingsPage([](HWND) {}), Press(PSBTN_OK)});
  // The space at the end of the text must survive the edit field, the settings and the caption;
  // the greeting depends on it.
  EXPECT_EQ(Caption(constant), "Konstanter Text \"Hallo \"");
  EXPECT_EQ(Pins(constant, true), (std::vector<std::pair<std::string, int>>{{"Text ausgeben", 2}, {"Text ausgeben", 2}}));
  EXPECT_EQ(Pins(constant, false), (std::vector<std::pair<std::string, int>>{{"Konstanter Text", 0}}));
  EXPECT_EQ(Caption(join), "Texte aneinander hängen");
  EXPECT_EQ(Pins(join, true), (std::vector<std::pair<std::string, int>>{{"1. Text", 2}, {"2. Text", 2}}));
  EXPECT_EQ(Pins(join, false), (std::vector<std::pair<std::string, int>>{{"Zusammengesetzter Text", 0}}));

  // Used on the built diagram and again on the loaded one, so both runs get the same wiring and
  // the same input.
  auto wireAndRun = [&] {
    Chain(constant, 1, join, 1);
    const int button = Source(constant, 2), edit = Source(join, 2);
    Sink(join, 1, SinkKind::kText);
    // The second part arrives first and waits. The pulse then makes the constant send "Hallo " to
    // input 1, which completes the join, so exactly one result appears.
    PutText(edit, "Welt");
    Put(button, ImpulsData());
  };
  wireAndRun();
  EXPECT_EQ(seen, (std::vector<Seen>{SeenText(0, "Hallo Welt")}));

  const std::string path = TempPath("strop_gruss.wvr");
  ASSERT_EQ(instance->Save(path.c_str()), ENGINE_OK);
  // Gives up the built diagram before loading, so the second run cannot draw on objects of the
  // first. The pointer is cleared because loading writes the new diagram into it.
  instance->Release();
  instance = nullptr;
  ASSERT_EQ(tolq::engine::LoadDiagramFile(path.c_str(), tolq::engine::KeyCheck::kIgnoreKey, &instance), ENGINE_OK);
  // The file is removed before the loaded diagram is used, which therefore must not depend on it
  // any more.
  std::remove(path.c_str());

  // Every element of the library packs the bytes it was loaded from.
  int compared = 0;
  for (int component : {constant, join})
    for (const auto& e : Inner(component).elements)
      if (IsEqualGUID(e->libraryClsid, CLSID_TolqStrOp)) {
        SCOPED_TRACE(e->id);
        // An empty state would make the comparison below meaningless, so it ends the test.
        ASSERT_FALSE(e->state.empty());
        // Packs the live object again and compares it with the bytes from the file, so a field
        // lost or altered in loading shows up here.
        EXPECT_EQ(SavedState(*e), e->state);
        // Counted so that the loop cannot pass by finding no elements of the library.
        ++compared;
      }
  EXPECT_EQ(compared, 2 * 3);  // each element with its two taggers
  EXPECT_EQ(Op(constant).FunctionIndex(), kFunctionConst);
  EXPECT_EQ(Op(constant).Settings(kFunctionConst)->GetValue(key::kText), "Hallo ");

  // Loading creates a new instance whose elements have not been told its id.
  Attach();
  seen.clear();
  // The new sink gets number 0 again, so the same expectation holds for both runs.
  sinks = 0;
  wireAndRun();
  EXPECT_EQ(seen, (std::vector<Seen>{SeenText(0, "Hallo Welt")}));
}


// ---------------------------------------------------------------------------------------
// Stored state and element data that cannot be trusted
// ---------------------------------------------------------------------------------------
std::vector<BYTE> Word(int32_t value) {
  std::vector<BYTE> word(sizeof value);
  std::memcpy(word.data(), &value, sizeof value);
  return word;
}
// A version record has 16 bytes, filled up with zeros. The text may have at most 16 characters;
// "Version 01.0000" has 15, which leaves one zero.
std::vector<BYTE> Version(const char* text) {
  std::vector<BYTE> v(16, 0);
  std::memcpy(v.data(), text, std::strlen(text));
  return v;
}
// A stored string: its length without the terminator, the characters, then a zero. "Hallo" takes 4
// + 5 + 1 = 10 bytes. The terminator can be left out to build a damaged entry.
std::vector<BYTE> Entry(const char* text, bool terminated = true) {
  const std::size_t length = std::strlen(text);
  std::vector<BYTE> e = Word(static_cast<int32_t>(length));
  e.resize(e.size() + length);
  // After the resize the text belongs in the last length bytes, directly behind the length word.
  std::memcpy(e.data() + e.size() - length, text, length);
  if (terminated)
    e.push_back(0);
  return e;
}

TEST_F(StringOpEngine, DamagedStringOpStateGivesDefaults) {
  const int model = Place();
  Configure(model, kFunctionConst, {{key::kText, "Hallo"}});
  const StateImage valid = StateImage::Of(SavedState(*Inner(model).Find(kStringOpElementId)));
  // The records are the version, the function index and the settings. The cases below replace them
  // by position, so another number of records would make them test something else.
  ASSERT_EQ(valid.own.size(), 3u);
  // Takes a valid image and exchanges just its own records, so a case differs from good data in
  // the one respect it names. Without the sections, the own records end the block.
  auto with = [&](std::vector<std::vector<BYTE>> own, bool sections = true) {
    StateImage image = valid;
    image.own = std::move(own);
    if (!sections)
      image.sections.clear();
    return image.Bytes();
  };
  const std::vector<BYTE> version = Version("Version 01.0000");
  struct Case {
    const char* name;
    std::vector<BYTE> state;
    int function;
    const char* text;
  };
  std::vector<BYTE> truncated = with({version, Word(kFunctionConst)}, false);
  // Two of the four bytes of the function index are missing at the end of the block.
  truncated.resize(truncated.size() - 2);
  // Two kinds of damage are told apart. If the version or the index cannot be used, or the index
  // is out of range like 99, the element falls back to no function. If only the settings are
  // damaged, the function stays and its text is empty. {5, 0, 0} is too short even for a length
  // word, and {10, 0} for an index.
  const Case cases[] = {
      {"valid", valid.Bytes(), kFunctionConst, "Hallo"},
      {"another version", with({Version("Version 02.0000"), Word(kFunctionConst), Entry("Hallo")}), kFunctionNone, ""},
      {"block ends inside the index", truncated, kFunctionNone, ""},
      {"index record too short", with({version, {10, 0}, Entry("Hallo")}), kFunctionNone, ""},
      {"version record too short", with({std::vector<BYTE>(version.begin(), version.begin() + 8)}), kFunctionNone, ""},
      {"settings shorter than their first entry", with({version, Word(kFunctionConst), {5, 0, 0}}), kFunctionConst, ""},
      {"text without terminator", with({version, Word(kFunctionConst), Entry("Hallo", false)}, false), kFunctionConst,
       ""},
      {"function 99", with({version, Word(99), Entry("Hallo")}), kFunctionNone, ""},
      {"no records", with({}), kFunctionNone, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new component for each case, so nothing loaded by an earlier one can hide a missing
    // default.
    const int component = Place();
    Element& element = *Inner(component).Find(kStringOpElementId);
    GuardedBuffer guarded(c.state);
    // The size passed is that of the damaged state, and it is the only limit the loading code has
    // for its reads.
    element.library->LoadElement(guarded.data(), static_cast<int>(c.state.size()));
    EXPECT_EQ(Op(component).FunctionIndex(), c.function);
    // A function object must exist exactly when a function is set, also after damaged settings.
    EXPECT_EQ(Op(component).HasFunctionObject(), c.function != kFunctionNone);
    EXPECT_EQ(Op(component).Settings(kFunctionConst)->GetValue(key::kText), c.text);
  }
}

TEST_F(StringOpEngine, DamagedTaggerStateAndElementDataAreRefusedCleanly) {
  const int component = Place();
  Configure(component, kFunctionCompare);
  Sink(component, 1, SinkKind::kNumber);
  const int first = Source(component, 1), second = Source(component, 2);
  // Sends a pair of equal texts and returns how many results came out: 1 if both reach the
  // function, 0 if the first is lost at its tagger.
  auto compare = [&] {
    seen.clear();
    PutText(first, "abc");
    PutText(second, "abc");
    return seen.size();
  };
  // Establishes that the component works before its tagger is damaged; otherwise the zeros below
  // would prove nothing.
  ASSERT_EQ(compare(), 1u);

  Element* tagger = nullptr;
  for (const auto& e : Inner(component).elements)
    if (auto* internal = dynamic_cast<CStringOpInternal*>(ObjectOf(*e)); internal && internal->Block().data.tag == 1)
      tagger = e.get();
  ASSERT_NE(tagger, nullptr);
  const std::vector<BYTE> valid = SavedState(*tagger);
  // Builds a tagger state around one block. A size below that of the structure cuts the block off;
  // a larger one would read past b.
  auto block = [&](const char* version, int32_t mode, int32_t tag, std::size_t size = sizeof(InternalBlock)) {
    StateImage image = StateImage::Of(valid);
    // Zeroed, so the version text is followed by zeros as in a stored record.
    InternalBlock b{};
    std::memcpy(b.version, version, std::strlen(version));
    b.data = {mode, tag, FORMAT_STRING};
    image.own = {std::vector<BYTE>(reinterpret_cast<BYTE*>(&b), reinterpret_cast<BYTE*>(&b) + size)};
    return image.Bytes();
  };
  // The cases run one after another on the same tagger, so their order matters: the valid block
  // shows that it recovers from mode 7. A mode it does not know is kept, but sends nothing. A
  // plain value has no tag to remove and is not passed on. The block of another version also holds
  // mode 7, and that must not be taken over.
  const struct {
    const char* name;
    std::vector<BYTE> state;
    int32_t mode;  // the tagger's mode afterwards
    std::size_t results;
  } cases[] = {
      {"mode 7 sends nothing", block("Version 01.0000", 7, 1), 7, 0},
      {"valid", block("Version 01.0000", kModeTag, 1), kModeTag, 1},
      {"untagging a plain value", block("Version 01.0000", kModeUntag, 1), kModeUntag, 0},
      {"another version", block("Version 01.0001", 7, 1), kModeUntag, 0},
      {"short block", block("Version 01.0000", kModeTag, 1, 20), kModeUntag, 0},
  };
  // Loading works on the existing object, so this pointer stays good throughout the cases.
  auto* internal = dynamic_cast<CStringOpInternal*>(ObjectOf(*tagger));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GuardedBuffer guarded(c.state);
    tagger->library->LoadElement(guarded.data(), static_cast<int>(c.state.size()));
    EXPECT_EQ(internal->Block().data.mode, c.mode);
    EXPECT_EQ(compare(), c.results);
  }

  // Element data: mode 7 for the tagger, a function index of 99 for the element.
  const InternalElementData seven{7, 1, FORMAT_STRING};
  BSTMESSAGE data{STDMSG_ELEMENTDATA, nullptr, 0, const_cast<InternalElementData*>(&seven)};
  {
    Dispatcher::Call call(Dispatcher::Get());
    // Element data goes to input 1. The size is that of the message, not of the record it points
    // to.
    Dispatcher::Get().Deliver(*instance, Inner(component), *tagger, 1, &data, sizeof data);
  }
  // The mode is taken over as it stands; ignoring it is left to the moment a value arrives.
  EXPECT_EQ(internal->Block().data.mode, 7);
  EXPECT_EQ(compare(), 0u);

  // An index outside the range and no settings table. The element must end without a function
  // instead of looking up either.
  const StringOpElementData damaged{99, nullptr};
  data.vpParam = const_cast<StringOpElementData*>(&damaged);
  {
    Dispatcher::Call call(Dispatcher::Get());
    Dispatcher::Get().Deliver(*instance, Inner(component), *Inner(component).Find(kStringOpElementId), 1, &data,
                              sizeof data);
  }
  EXPECT_EQ(Op(component).FunctionIndex(), kFunctionNone);
  EXPECT_FALSE(Op(component).HasFunctionObject());
}

// Element data from the generation reaches a new element before any state: it runs the
// function at once, with the settings of the element that generated it.
TEST_F(StringOpEngine, ElementDataAloneStartsTheFunction) {
  const int source = Place();
  Configure(source, kFunctionConst, {{key::kText, "vorher"}});
  const int component = Place();
  // The record points into the settings of the source element, which must therefore exist until
  // the delivery is over.
  const StringOpElementData record{kFunctionConst, Op(source).SettingsTableData()};
  BSTMESSAGE data{STDMSG_ELEMENTDATA, nullptr, 0, const_cast<StringOpElementData*>(&record)};
  {
    Dispatcher::Call call(Dispatcher::Get());
    Dispatcher::Get().Deliver(*instance, Inner(component), *Inner(component).Find(kStringOpElementId), 1, &data,
                              sizeof data);
  }
  // The component was not configured and loaded no state, so function, object and settings can
  // only come from the record.
  EXPECT_EQ(Op(component).FunctionIndex(), kFunctionConst);
  EXPECT_TRUE(Op(component).HasFunctionObject());
  EXPECT_EQ(Op(component).Settings(kFunctionConst)->GetValue(key::kText), "vorher");
}

TEST(StringOpFace, FramedGreenFieldWithItsText) {
  HDC screen = GetDC(nullptr);
  // The screen's device context is needed just for creating the bitmap and is released before the
  // checks, whatever their result.
  tolq::UniqueBitmap face(DrawStringOpFace(screen, 35, 19));
  ReleaseDC(nullptr, screen);
  ASSERT_TRUE(face);
  BITMAP info{};
  GetObjectA(face.get(), sizeof info, &info);
  EXPECT_EQ(info.bmWidth, 35);
  EXPECT_EQ(info.bmHeight, 19);
  tolq::UniqueMemoryDc dc(CreateCompatibleDC(nullptr));
  // Declared last, so it is destroyed before the device context and the bitmap; GDI does not
  // delete a bitmap that is still selected.
  tolq::SelectedObject selected(dc.get(), face.get());
  // With 35 by 19 pixels the last column is 34 and the last row 18, both black. Grey lies on the
  // left edge at x = 0 and one pixel inside the black at x = 33 and y = 17; white follows at (1,
  // 1), and the green field begins by (3, 3).
  const struct {
    int x, y;
    COLORREF colour;
  } points[] = {{0, 0, RGB(128, 128, 128)},  {0, 10, RGB(128, 128, 128)}, {1, 1, RGB(255, 255, 255)},
                {3, 3, RGB(0, 255, 0)},      {33, 10, RGB(128, 128, 128)}, {20, 17, RGB(128, 128, 128)},
                {34, 18, RGB(0, 0, 0)},      {1, 18, RGB(0, 0, 0)},        {34, 5, RGB(0, 0, 0)}};
  for (const auto& p : points)
    EXPECT_EQ(GetPixel(dc.get(), p.x, p.y), p.colour) << p.x << "," << p.y;
  int black = 0;
  // Columns 4 to 30 and rows 4 to 14 lie inside the frame, whose black starts at column 34 and row
  // 18, so black pixels found here belong to the text. The low limit leaves room for different
  // fonts.
  for (int x = 4; x < 31; ++x)
    for (int y = 4; y < 15; ++y)
      black += GetPixel(dc.get(), x, y) == RGB(0, 0, 0);
  EXPECT_GT(black, 10);  // "abc" in the middle
}

}  // namespace
