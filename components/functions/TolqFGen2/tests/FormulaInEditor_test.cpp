// The formula component in a real diagram of the engine, shown by the real editor: its own
// menu offered on the right button, its sheet confirmed, the editor putting the generated
// inside in place of the component, and the rebuilt component calculating between recorders;
// then the diagram saved, opened again and run again.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>
#include <prsht.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "testing/editor/TwoAdders.h"
#include "engine/src/Delivery.h"
#include "framework/EngineServices.h"
#include "FGen2Library.h"
#include "FGen2Res.h"
#include "FormulaComponent.h"
#include "FormulaElements.h"
#include "values/Formats.h"
#include "testing/framework/InProcessEngine.h"
#include "engine/src/Instance.h"
#include "framework/LibraryServer.h"
#include "testing/framework/MessageBoxCapture.h"
#include "testing/framework/recording/RecordingLibrary.h"
#include "testing/framework/SheetDriver.h"

namespace {

using tolq::engine::Diagram;
using tolq::engine::Dispatcher;
using tolq::engine::Element;
using tolq::engine::Instance;
using tolq::testing::MessageBoxCapture;
using tolq::testing::SheetDriver;
using tolq::testlib::RecordingElement;
using namespace tolq::editor;
using namespace tolq::editor::testing;
using namespace tolq::fgen2;

// Pins are looked up by name, so this must match the name the component gives its start input.
constexpr char kStartPin[] = "Berechnung starten";
constexpr int kRecorderIn = 3, kRecorderOut = 2;
enum PageIndex { kFormulaPage = 0, kVariablesPage = 1 };

// A value put on a pin: an Integer, a Float or the start pulse.
struct Put {
  // The kind chooses how value is passed on: cut to a 32-bit integer, as a double, or not at all
  // for a pulse.
  const char* pin;
  enum Kind { kInteger, kFloat, kPulse } kind;
  double value;
};

// What reached the sink on the component's output, read as the output's type gives it.
struct Seen {
  // Only the members belonging to the output's type are filled. The others keep their defaults, so
  // an expected value can be compared member by member whatever the type.
  std::int32_t integer = 0;
  double number = 0;
  std::string text;
};

// The sheet of this thread driven by messages, as a user fills it in.
struct Sheet {
  HWND sheet = nullptr;
  // Asked afresh on each use, because the current page changes with GoTo. A control is therefore
  // found only while its own page is showing.
  HWND Page() const { return reinterpret_cast<HWND>(SendMessageA(sheet, PSM_GETCURRENTPAGEHWND, 0, 0)); }
  HWND Control(int id) const { return GetDlgItem(Page(), id); }
  void Type(const char* text) const {
    SendMessageA(Control(IDC_FORMULA_EDIT), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
  }
  void GoTo(PageIndex index) const { SendMessageA(sheet, PSM_SETCURSEL, index, 0); }
  void Press(int button) const { SendMessageA(sheet, PSM_PRESSBUTTON, static_cast<WPARAM>(button), 0); }
  // A click toggles the box, so it is sent only when the state differs. Clicking also notifies the
  // dialog as a user's click does, which setting the check mark directly would not.
  void SetCheck(int id, bool on) const {
    if ((IsDlgButtonChecked(Page(), id) == BST_CHECKED) != on)
      SendMessageA(Control(id), BM_CLICK, 0, 0);
  }
  // The row is selected first, because the type chosen in the combo box applies to the selected
  // variable.
  void ChooseType(int row, const char* name) const {
    LVITEMA item{};
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    item.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageA(Control(IDC_VARIABLE_LIST), LVM_SETITEMSTATE, static_cast<WPARAM>(row),
                 reinterpret_cast<LPARAM>(&item));
    HWND combo = Control(IDC_VARIABLE_TYPE);
    // Searching from -1 covers the list from its start. A name that is not there gives CB_ERR,
    // which is negative and fails the check below.
    const LRESULT at = SendMessageA(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name));
    ASSERT_GE(at, 0) << name;
    SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
    // CB_SETCURSEL does not send CBN_SELCHANGE to the parent, so the notification is sent by hand.
    // Without it the page would not learn of the new choice.
    SendMessageA(Page(), WM_COMMAND, MAKEWPARAM(IDC_VARIABLE_TYPE, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
  }
};

// The ids of the menu items of the popup menu on the screen.
std::vector<UINT> ShownMenuItems() {
  std::vector<UINT> items;
  // "#32768" is the window class Windows uses for popup menus, and MN_GETHMENU asks such a window
  // for its menu. With no menu on the screen the result is an empty list.
  HWND window = FindWindowA("#32768", nullptr);
  HMENU menu = window ? reinterpret_cast<HMENU>(SendMessageA(window, MN_GETHMENU, 0, 0)) : nullptr;
  for (int i = 0; menu && i < GetMenuItemCount(menu); ++i) {
    // An entry that opens a submenu has no command id of its own, so its items are listed in its
    // place, one level deep.
    if (HMENU sub = GetSubMenu(menu, i)) {
      for (int j = 0; j < GetMenuItemCount(sub); ++j)
        items.push_back(GetMenuItemID(sub, j));
    } else {
      items.push_back(GetMenuItemID(menu, i));
    }
  }
  return items;
}

template <class T>
int CountIn(const Diagram& level) {
  int count = 0;
  for (const auto& e : level.elements) {
    // Elements without a library are passed over. The dynamic_cast then picks out the wanted kind,
    // so other elements of the level do not count.
    if (e->library && dynamic_cast<T*>(static_cast<CTolqDll*>(e->library.get())->Element()))
      ++count;
    // Goes down into nested diagrams too, so a leftover element at a deeper level would also show
    // in the count.
    if (e->inner)
      count += CountIn<T>(*e->inner);
  }
  return count;
}

// The formula component placed by the editor in a new diagram shown in the host's window.
class FormulaInEditor : public EngineEditor {
 protected:
  // Used for placing the component, for the right click that must hit it, and for checking that
  // its replacement sits in the same spot.
  static constexpr POINT kCentre{200, 150};
  std::vector<Placement> Placements() const override { return {{"TolqFGen2_Formel.gec", kCentre, {80, 24}}}; }

  void SetUp() override {
    // The engine has to be running before the base class builds the editor and its diagram on it;
    // TearDown goes the other way round.
    tolq::testing::StartEngineInProcess(CLSID_TolqFGen2);
    EngineEditor::SetUp();
  }
  void TearDown() override {
    EngineEditor::TearDown();
    tolq::ReleaseSystemService();
  }

  // The cast holds because the engine runs in this process, so the interface pointer leads to the
  // engine's own object.
  Instance& Engine() const { return *static_cast<Instance*>(instance_.get()); }
  // The formula component: the one component of the diagram.
  ComponentNode* Component() const { return OnlyComponent(); }
  // Looks one level inside the component for the element that generates it. Gives null when the
  // component is unknown, has no inside or holds no generator.
  CGenerator* Generator(Instance& instance, int component) const {
    Element* element = instance.top().Find(component);
    if (!element || !element->inner)
      return nullptr;
    for (const auto& e : element->inner->elements)
      if (e->library)
        if (auto* g = dynamic_cast<CGenerator*>(static_cast<CTolqDll*>(e->library.get())->Element()))
          return g;
    return nullptr;
  }

  // The user's way to the sheet: the right button offers the component's own menu (closed
  // again here), and its command, as the host hands a menu choice on, opens the sheet.
  std::vector<UINT> OpenSheet(std::deque<SheetDriver::Step> steps) {
    std::vector<UINT> offered;
    {
      // Set up before the click, because an open popup menu runs its own message loop and holds
      // the click up until something closes it. The step reads the items first, as the menu's
      // window is gone after EndMenu.
      SheetDriver menu({[&] {
        offered = ShownMenuItems();
        EndMenu();
      }});
      Mouse(GUIMOUSE_RIGHTDOWN, kCentre);
    }
    // Goes in front of the caller's steps, which send their messages to the handle it stores.
    steps.push_front([this] {
      sheet_.sheet = tolq::testing::FindThreadSheet();
      ASSERT_NE(sheet_.sheet, nullptr);
    });
    // The driver must exist before the command is sent, since the sheet opens while that command
    // is handled and the steps work on the open sheet.
    SheetDriver driver(std::move(steps));
    CommandRecord record{0, nullptr, 0, ID_FORMULA_PROPERTIES};
    GUIMESSAGE gui{GUIMSG_COMMAND, nullptr, 0, &record};
    instance_->SendGuiMessage(&gui);
    return offered;
  }

  // Types the formula, sets the variables' types and the options, and confirms.
  void Confirm(const char* formula, std::vector<const char*> types, bool startInput = true, bool allSet = false) {
    // Turning the page is the end of one step and using the new page the start of the next. The
    // list has rows to choose from only once the formula page has been left and the text accepted.
    const std::vector<UINT> offered = OpenSheet({
        [=, this] {
          sheet_.Type(formula);
          sheet_.GoTo(kVariablesPage);
        },
        [=, this] {
          // Types are given in list order, so types[0] belongs to the first variable row.
          for (std::size_t row = 0; row < types.size(); ++row)
            sheet_.ChooseType(static_cast<int>(row), types[row]);
          sheet_.SetCheck(IDC_START_INPUT, startInput);
          sheet_.SetCheck(IDC_ALL_SET, allSet);
        },
        [this] { sheet_.Press(PSBTN_OK); },
    });
    EXPECT_NE(std::find(offered.begin(), offered.end(), UINT(ID_FORMULA_PROPERTIES)), offered.end())
        << "the component's menu was offered on the right button";
  }

  // A recorder whose input 3 leaves on its output 2.
  static int AddRecorder(Instance& instance, RecordingElement::Hook hook) {
    int id = 0;
    EXPECT_EQ(instance.AddElement(instance.top(), tolq::testlib::CLSID_RecordingLibrary, tolq::testlib::kRecorder,
                                  &id, nullptr),
              ENGINE_OK);
    // The hook is set on the engine's own element object, reached through the id AddElement gave,
    // so it sees data as the engine delivers it.
    static_cast<RecordingElement*>(instance.top().Find(id)->library.get())->hook = std::move(hook);
    return id;
  }
  static const ComponentNode* NodeIn(Instance& instance, int id) {
    for (const ComponentNode* n = instance.GetComponent(1)->firstNode; n; n = n->next)
      if (n->elementId == id)
        return n;
    return nullptr;
  }

  // Feeds `puts` to the component `id` of `instance` through recorders and gives what its
  // output `outputName` sent after each put.
  std::vector<std::vector<Seen>> Run(Instance& instance, int id, const char* outputName, std::int32_t type,
                                     const std::vector<Put>& puts) {
    // The result is cumulative: entry i holds what the output had sent up to and including put i,
    // not just what that put caused.
    const ComponentNode* node = NodeIn(instance, id);
    EXPECT_NE(node, nullptr);
    if (!node)
      return {};
    std::vector<Seen> seen;
    // PinCode gives 0 for a name it does not find, which turns negative once the first output code
    // is taken off, so a missing pin fails the check below.
    const int output = PinCode(node, outputName) - kCodeOutputFirst;
    EXPECT_GE(output, 0) << outputName;
    const int sink = AddRecorder(instance, [&seen, type](RecordingElement&, SCPU*, int input, void* data, int) {
      if (input != kRecorderIn || !data)
        return;
      Seen s;
      if (type == kTypeFloat) {
        std::memcpy(&s.number, data, sizeof s.number);
      } else if (type == kTypeString) {
        // The text is copied into the string at once and a null text becomes "(null)", so a
        // missing text differs from an empty one. The length goes into integer: "5 kg" is expected
        // with 4.
        const auto* v = static_cast<const tolq::StringValue*>(data);
        s.integer = v->length;
        s.text = v->text ? v->text : "(null)";
      } else {
        std::memcpy(&s.integer, data, sizeof s.integer);
      }
      seen.push_back(s);
    });
    // The sink is wired before the first put, so a value sent too early is recorded as well.
    EXPECT_EQ(instance.AddWire(instance.top(), id, output, sink, kRecorderIn, nullptr), ENGINE_OK);
    std::vector<std::vector<Seen>> after;
    for (const Put& put : puts) {
      const int input = PinCode(node, put.pin) - kCodeInputFirst;
      EXPECT_GE(input, 0) << put.pin;
      // Each put gets a recorder of its own, which passes what arrives on its input 3 out of
      // output 2. The value thus reaches the component over a real wire.
      const int source = AddRecorder(instance, [](RecordingElement& self, SCPU* ctx, int in, void* data, int size) {
        if (in == kRecorderIn)
          self.Send(ctx, kRecorderOut, data, size);
      });
      EXPECT_EQ(instance.AddWire(instance.top(), source, kRecorderOut, id, input, nullptr), ENGINE_OK);
      // Both number forms are made beforehand so that data can point to either; they live until
      // the delivery below is over.
      std::int32_t integer = static_cast<std::int32_t>(put.value);
      double number = put.value;
      void* data = put.kind == Put::kPulse ? ImpulsData() : put.kind == Put::kFloat ? static_cast<void*>(&number)
                                                                                  : static_cast<void*>(&integer);
      {
        // The inner block ends the call object before the values seen so far are copied.
        Dispatcher::Call call(Dispatcher::Get());
        Dispatcher::Get().Deliver(instance, instance.top(), *instance.top().Find(source), kRecorderIn, data, 4);
      }
      after.push_back(seen);
    }
    return after;
  }

  Sheet sheet_;
};

struct OutputCase {
  const char* formula;
  std::vector<const char*> types;   // of the variables in list order, chosen on the sheet
  bool startInput;
  bool allSet;
  std::vector<Put> puts;
  const char* output;               // the output pin's name
  std::int32_t type;                // the result type the output sends
  // Counts add up over the puts: 0, 0, 1 means that x and y alone sent nothing and the start pulse
  // brought the single value.
  std::vector<std::size_t> sentAfter;  // how many values had left after each put
  Seen last;                        // the last value sent
  const char* box;                  // the one calculation box expected, or null
};

// The order matters to the save test, which takes the first case for its first confirmation and
// the last for its second. The list is static, so references into it stay valid.
const std::vector<OutputCase>& OutputCases() {
  // Division gives a Float even for whole numbers, so 7 / 2 is 3.5 and 1 / 0 is infinity without a
  // message. The integer remainder x % 0 instead reports the error in a box and still sends 0.
  const double inf = std::numeric_limits<double>::infinity();
  static const std::vector<OutputCase> cases = {
      {"f(x, y) = SQRT(x^2 + y^2)", {"Integer", "Float"}, true, false,
       {{"x", Put::kInteger, 3}, {"y", Put::kFloat, 4}, {kStartPin, Put::kPulse, 0}}, "f(x, y)", kTypeFloat,
       {0, 0, 1}, {0, 5.0, ""}, nullptr},
      {"7 / 2", {}, true, false, {{kStartPin, Put::kPulse, 0}}, "7 / 2", kTypeFloat, {1}, {0, 3.5, ""}, nullptr},
      {"1 / 0", {}, true, false, {{kStartPin, Put::kPulse, 0}}, "1 / 0", kTypeFloat, {1}, {0, inf, ""}, nullptr},
      {"MAX(1, 2)", {}, true, false, {{kStartPin, Put::kPulse, 0}}, "MAX(1, 2)", kTypeInteger, {1}, {2, 0, ""},
       nullptr},
      {"a & \" kg\"", {"Integer"}, true, false, {{"a", Put::kInteger, 5}, {kStartPin, Put::kPulse, 0}},
       "a & \" kg\"", kTypeString, {0, 1}, {4, 0, "5 kg"}, nullptr},
      {"x % 0", {"Integer"}, true, false, {{"x", Put::kInteger, 7}, {kStartPin, Put::kPulse, 0}}, "x % 0",
       kTypeInteger, {0, 1}, {0, 0, ""}, "Integerdivision durch 0"},
      {"(0-2147483647-1) % (0-1)", {}, true, false, {{kStartPin, Put::kPulse, 0}}, "(0-2147483647-1) % (0-1)",
       kTypeInteger, {1}, {0, 0, ""}, nullptr},
      {"!40", {}, true, false, {{kStartPin, Put::kPulse, 0}}, "!40", kTypeInteger, {1}, {0, 0, ""}, nullptr},
      {"x - y", {"Integer", "Integer"}, false, true, {{"x", Put::kInteger, 10}, {"y", Put::kInteger, 4}}, "x - y",
       kTypeInteger, {0, 1}, {6, 0, ""}, nullptr},
  };
  return cases;
}

void ExpectSent(const std::vector<std::vector<Seen>>& after, const OutputCase& c) {
  // Stops on a wrong number of entries, because the loop uses the same index for both lists.
  ASSERT_EQ(after.size(), c.sentAfter.size());
  for (std::size_t i = 0; i < after.size(); ++i)
    EXPECT_EQ(after[i].size(), c.sentAfter[i]) << "after put " << i;
  // Needed before the last value is read, as back() on an empty list is undefined.
  ASSERT_FALSE(after.back().empty());
  const Seen& last = after.back().back();
  EXPECT_EQ(last.integer, c.last.integer);
  EXPECT_EQ(last.number, c.last.number);
  EXPECT_EQ(last.text, c.last.text);
}

std::string ReadBytes(const char* path) {
  // Binary mode keeps line ends from being translated, so the comparison is of the bytes on disk.
  // A file that cannot be opened reads as empty.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(FormulaInEditor, EachConfirmedFormulaRebuildsTheComponentWhichCalculatesItsOutputs) {
  // The cases run one after another on the same diagram, so each formula has to replace what the
  // one before it left inside.
  for (const OutputCase& c : OutputCases()) {
    SCOPED_TRACE(c.formula);
    MessageBoxCapture boxes;
    // Remembered before confirming, since the replacement gets a new id. The node is fetched again
    // afterwards for the same reason.
    const int before = Component() ? Component()->elementId : 0;
    Confirm(c.formula, c.types, c.startInput, c.allSet);
    ComponentNode* node = Component();
    ASSERT_NE(node, nullptr);
    EXPECT_NE(node->elementId, before) << "the editor put the generated component in place of the old one";
    EXPECT_EQ(node->x, kCentre.x);
    EXPECT_EQ(node->y, kCentre.y);
    // Inside: one calculator and a converter per pin, whatever the formulas before had.
    const Diagram& inside = *Engine().top().Find(node->elementId)->inner;
    EXPECT_EQ(CountIn<CCalculator>(inside), 1);
    // One converter for each variable, one for the start input and one for the result. A formula
    // without variables gets a start input in any case, as nothing else could set it off. The
    // hypotenuse gives 2 + 1 + 1 = 4, x - y without start input 2 + 0 + 1 = 3.
    const int pins = static_cast<int>(c.types.size()) + (c.startInput || c.types.empty() ? 1 : 0) + 1;
    EXPECT_EQ(CountIn<CKonverter>(inside), pins);
    CGenerator* generator = Generator(Engine(), node->elementId);
    ASSERT_NE(generator, nullptr);
    EXPECT_EQ(generator->Settings().Text(), c.formula);
    // Checked before the run, so a box raised while confirming is not mistaken for one raised by
    // the calculation.
    EXPECT_TRUE(boxes.Boxes().empty()) << boxes.Boxes()[0].text;

    ExpectSent(Run(Engine(), node->elementId, c.output, c.type, c.puts), c);
    if (c.box) {
      ASSERT_EQ(boxes.Boxes().size(), 1u);
      EXPECT_EQ(boxes.Boxes()[0].text, c.box);
    } else {
      EXPECT_TRUE(boxes.Boxes().empty());
    }
  }
}

TEST_F(FormulaInEditor, TheRebuiltDiagramIsSavedAndOpenedAgainUnchanged) {
  const OutputCase& hypotenuse = OutputCases()[0];
  // Confirmed with the defaults, so this first version has a start input, which the second one
  // must lose again.
  Confirm(hypotenuse.formula, hypotenuse.types);
  ComponentNode* node = Component();
  ASSERT_NE(node, nullptr);
  const int id = node->elementId;
  // A second confirmation with another formula: the pins of the new one only.
  const OutputCase& allSet = OutputCases().back();
  Confirm(allSet.formula, allSet.types, allSet.startInput, allSet.allSet);
  node = Component();
  ASSERT_NE(node, nullptr);
  EXPECT_NE(node->elementId, id);
  EXPECT_NE(PinCode(node, "x"), 0);
  EXPECT_NE(PinCode(node, "y"), 0);
  EXPECT_NE(PinCode(node, "x - y"), 0);
  EXPECT_EQ(PinCode(node, kStartPin), 0);
  EXPECT_EQ(PinCode(node, "f(x, y)"), 0);
  // Four inputs and two outputs belong to the component itself; x, y and the result make nine
  // pins.
  EXPECT_EQ(node->descriptor->tableA.count + node->descriptor->tableB.count, 4 + 2 + 2 + 1);

  // Opening a diagram numbers its elements' identities afresh; from then on every save and
  // open keeps each byte.
  TemporaryFile saved("tolq_formula_saved.wvr"), again("tolq_formula_again.wvr"), third("tolq_formula_third.wvr");
  ASSERT_EQ(instance_->Save(saved.c_str()), 0);
  auto open = [this](const char* path) {
    // Starts as null, so a load that yields nothing is caught by the ASSERT_TRUE that follows each
    // call.
    EngineInstance* loaded = nullptr;
    EXPECT_EQ(service_->LoadDiagram(path, &loaded), ENGINE_OK);
    return tolq::ComPtr<EngineInstance>::Adopt(loaded);
  };
  tolq::ComPtr<EngineInstance> reopened = open(saved.c_str());
  ASSERT_TRUE(reopened);
  ASSERT_EQ(reopened->Save(again.c_str()), 0);
  tolq::ComPtr<EngineInstance> reopenedAgain = open(again.c_str());
  ASSERT_TRUE(reopenedAgain);
  ASSERT_EQ(reopenedAgain->Save(third.c_str()), 0);
  const std::string first = ReadBytes(saved.c_str()), second = ReadBytes(again.c_str()),
                    last = ReadBytes(third.c_str());
  EXPECT_FALSE(first.empty());
  // The first two files are compared by size alone, because the first opening may change
  // identities but not the amount of data. The second and third must agree byte for byte.
  EXPECT_EQ(first.size(), second.size());
  // Given both ends, mismatch stops at the shorter string, so it is also valid for files of
  // different length. Its result serves the failure message.
  const auto differ = std::mismatch(second.begin(), second.end(), last.begin(), last.end());
  EXPECT_TRUE(second == last) << "sizes " << second.size() << " and " << last.size() << ", first difference at "
                              << (differ.first - second.begin());
  reopenedAgain.reset();

  Instance& copy = *static_cast<Instance*>(reopened.get());
  // The id comes from the original diagram's node, so finding the generator with it also shows
  // that element ids survive saving and opening.
  const CGenerator* generator = Generator(copy, node->elementId);
  ASSERT_NE(generator, nullptr);
  EXPECT_EQ(generator->Settings().Text(), allSet.formula);
  EXPECT_TRUE(generator->Settings().AllSet());
  EXPECT_EQ(CountIn<CCalculator>(*copy.top().Find(node->elementId)->inner), 1);
  // The reopened copy must calculate as well as look the same: 10 alone sends nothing, then 4
  // brings 6.
  ExpectSent(Run(copy, node->elementId, allSet.output, allSet.type, allSet.puts), allSet);
}

}  // namespace
