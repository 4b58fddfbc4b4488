// TolqStrOp in a real engine: the string-operation component placed from its component
// file, configured on its property sheet or as OK configures it, run by the engine with
// recorders feeding its inputs and keeping its outputs; its state saved and loaded.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>
#include <prsht.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "ClassTable.h"
#include "Delivery.h"
#include "EngineState.h"
#include "DiagramFile.h"
#include "Generation.h"
#include "GuardedBuffer.h"
#include "Instance.h"
#include "LibraryServer.h"
#include "MessageEngineImpl.h"
#include "RecordingLibrary.h"
#include "Registration.h"
#include "SheetDriver.h"
#include "StrOpLibrary.h"
#include "StrOpRes.h"
#include "StringOp.h"
#include "TolqMessages.h"

namespace {

using tolq::engine::Diagram;
using tolq::engine::Dispatcher;
using tolq::engine::Element;
using tolq::engine::Instance;
using tolq::testlib::RecordingElement;
using namespace tolq::strop;

void Register(REFCLSID clsid, IClassFactory* factory) {
  DWORD cookie = 0;
  ASSERT_EQ(CoRegisterClassObject(clsid, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie), S_OK);
  factory->Release();
}

std::string StagedProgramDirectory() {
  const char* stage = std::getenv("TOLQ_STAGE_DIR");
  EXPECT_NE(stage, nullptr);
  return stage ? std::string("Z:") + stage + "\\" : std::string();
}

// The engine, TolqStrOp and the recording library in this process; element files as staged.
void SetUpProcessOnce() {
  static bool done = [] {
    for (const auto* c = tolq::engine::kEngineClasses; c->clsid; ++c)
      Register(*c->clsid, tolq::engine::NewClassFactory(c->create));
    auto* library = new CTolqDllSrvFactory;
    library->AddRef();
    Register(CLSID_TolqStrOp, library);
    Register(tolq::testlib::CLSID_RecordingLibrary, tolq::testlib::NewRecordingFactory());
    void* engine = nullptr;
    tolq::engine::CreateMessageEngine(IID_MessageEngine, &engine);
    tolq::testlib::SetMessageEngine(static_cast<MessageEngine*>(engine));
    tolq::engine::Process().programDirectory = StagedProgramDirectory();
    return true;
  }();
  (void)done;
}

std::string TempPath(const char* name) {
  char folder[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, folder);
  return std::string(folder) + name;
}

// What reached a sink, read while it was sent: a text, a number or the texts of an array.
struct Seen {
  int sink;  // the sink's number in order of creation
  std::string text;
  int32_t length = 0;
  int32_t number = 0;
  std::vector<std::string> elements;
  bool operator==(const Seen&) const = default;
};
Seen SeenText(int sink, std::string text) {
  Seen s{sink, std::move(text)};
  s.length = static_cast<int32_t>(s.text.size());
  return s;
}
Seen SeenNumber(int sink, int32_t number) {
  Seen s{sink};
  s.number = number;
  return s;
}
Seen SeenTexts(int sink, std::vector<std::string> elements) {
  Seen s{sink};
  s.elements = std::move(elements);
  return s;
}
enum class SinkKind { kText, kNumber, kTexts };

// A diagram with string-operation components placed from their component file.
class StringOpEngine : public ::testing::Test {
 public:
  void SetUp() override {
    SetUpProcessOnce();
    instance = Instance::Create("strop.wvr");
  }
  void TearDown() override {
    if (instance)
      instance->Release();
  }

  // Places the component as the palette does and tells the diagram its instance id.
  int Place() {
    const std::string path = tolq::engine::Process().programDirectory + "gen\\StringOp.gec";
    int desc[4] = {}, identity = 0;
    EXPECT_EQ(instance->LoadElementFile(path.c_str(), desc, &identity), ENGINE_OK);
    Attach();
    return desc[0];
  }
  // What a host sends when it attaches a diagram: the instance id to every element.
  void Attach() {
    int id = instance->GetId();
    BSTMESSAGE instanceId{STDMSG_INSTANCEID, nullptr, 0, &id};
    instance->SendToRoot(&instanceId);
  }
  Diagram& Inner(int component) { return *instance->top().Find(component)->inner; }
  static CElemObjectUnknown* ObjectOf(const Element& e) {
    return e.library ? static_cast<CTolqDll*>(e.library.get())->Element() : nullptr;
  }
  CStringOp& Op(int component) {
    const Element* e = Inner(component).Find(kStringOpElementId);
    EXPECT_NE(e, nullptr);
    auto* op = e ? dynamic_cast<CStringOp*>(ObjectOf(*e)) : nullptr;
    EXPECT_NE(op, nullptr);
    return *op;
  }
  std::vector<CStringOpInternal*> Internals(int component) {
    std::vector<CStringOpInternal*> found;
    for (const auto& e : Inner(component).elements)
      if (auto* internal = dynamic_cast<CStringOpInternal*>(ObjectOf(*e)))
        found.push_back(internal);
    return found;
  }

  // Chooses a function with these settings, as OK on the sheet does.
  void Configure(int component, int function, std::vector<std::pair<const char*, const char*>> settings = {}) {
    for (const auto& [k, v] : settings)
      Op(component).Settings(function)->SetValue(k, v);
    ASSERT_EQ(Op(component).ConfirmFunction(function), 1);
  }

  // Recorders at the top level.
  int AddRecorder(RecordingElement::Hook hook) {
    int id = 0;
    EXPECT_EQ(instance->AddElement(instance->top(), tolq::testlib::CLSID_RecordingLibrary, tolq::testlib::kRecorder,
                                   &id, nullptr),
              ENGINE_OK);
    static_cast<RecordingElement*>(instance->top().Find(id)->library.get())->hook = std::move(hook);
    return id;
  }
  // A source whose input 3 leaves on its output 2, wired to the component's own input k.
  int Source(int component, int k) {
    const int id = AddRecorder([](RecordingElement& self, SCPU* ctx, int input, void* data, int size) {
      if (input == 3)
        self.Send(ctx, 2, data, size);
    });
    const int pin = tolq::engine::OwnPinIndex(Inner(component).boundaryRecords.descriptor()->tableB, k);
    EXPECT_GE(pin, 0) << k;
    instance->AddWire(instance->top(), id, 2, component, pin, nullptr);
    return id;
  }
  // A sink on the component's own output k that notes what arrives, in arrival order.
  int Sink(int component, int k, SinkKind kind) {
    const int number = sinks++;
    const int id = AddRecorder([this, number, kind](RecordingElement&, SCPU*, int input, void* data, int) {
      if (input != 3 || !data)
        return;
      Seen s{number};
      if (kind == SinkKind::kNumber) {
        std::memcpy(&s.number, data, 4);
      } else if (kind == SinkKind::kText) {
        const auto* v = static_cast<const tolq::StringValue*>(data);
        s.length = v->length;
        s.text.assign(v->text, v->length);
      } else {
        const auto* a = static_cast<const tolq::ArrayValue*>(data);
        const auto* entries = static_cast<const tolq::StringValue*>(a->elements);
        for (int i = 0; i < a->sizes[0]; ++i)
          s.elements.emplace_back(entries[i].text, entries[i].length);
      }
      seen.push_back(s);
    });
    Connect(component, k, id);
    return id;
  }
  void Connect(int component, int k, int target, int targetInput = 3) {
    const int pin = tolq::engine::OwnPinIndex(Inner(component).boundaryRecords.descriptor()->tableA, k);
    EXPECT_GE(pin, 0) << k;
    instance->AddWire(instance->top(), component, pin, target, targetInput, nullptr);
  }
  // One component's output k wired to another's input j.
  void Chain(int from, int k, int to, int j) {
    const int out = tolq::engine::OwnPinIndex(Inner(from).boundaryRecords.descriptor()->tableA, k);
    const int in = tolq::engine::OwnPinIndex(Inner(to).boundaryRecords.descriptor()->tableB, j);
    ASSERT_GE(out, 0);
    ASSERT_GE(in, 0);
    instance->AddWire(instance->top(), from, out, to, in, nullptr);
  }
  void Put(int source, void* value) {
    Dispatcher::Call call(Dispatcher::Get());
    Dispatcher::Get().Deliver(*instance, instance->top(), *instance->top().Find(source), 3, value, 4);
  }
  void PutText(int source, const char* text) {
    std::string copy(text);
    tolq::StringValue value{static_cast<int32_t>(copy.size()), copy.data()};
    Put(source, &value);
  }
  void PutNumber(int source, int32_t number) { Put(source, &number); }

  std::string Caption(int component) {
    const char* name = Inner(component).boundaryRecords.names()->name;
    return name ? name : "";
  }
  // The names of the component's own inputs or outputs, with their sides.
  std::vector<std::pair<std::string, int>> Pins(int component, bool inputs) {
    const auto& records = Inner(component).boundaryRecords;
    const PinTable& table = inputs ? records.descriptor()->tableB : records.descriptor()->tableA;
    char** names = inputs ? records.names()->tableBNames : records.names()->tableANames;
    std::vector<std::pair<std::string, int>> pins;
    for (int k = 1; k <= tolq::engine::OwnPinCount(table); ++k) {
      const int i = tolq::engine::OwnPinIndex(table, k);
      pins.emplace_back(names[i] ? names[i] : "", table.pins[i].side);
    }
    return pins;
  }

  Instance* instance = nullptr;
  int sinks = 0;
  std::vector<Seen> seen;
};

TEST(TolqStrOpCatalogue, CreatesItsTwoTypes) {
  EXPECT_EQ(GetTolqObjectCount(), 2);
  for (int type = -1; type <= 4; ++type) {
    CElemObjectUnknown* element = nullptr;
    const HRESULT hr = CreateTolqObject(type, &element);
    EXPECT_EQ(hr, type == 1 || type == 2 ? S_OK : E_FAIL) << type;
    if (type == 1)
      EXPECT_NE(dynamic_cast<CStringOp*>(element), nullptr);
    if (type == 2)
      EXPECT_NE(dynamic_cast<CStringOpInternal*>(element), nullptr);
    delete element;
  }
  EXPECT_TRUE(LibraryDllMain(nullptr, DLL_PROCESS_ATTACH, nullptr));
  const std::string key = tolq::testing::ClassKey(CLSID_TolqStrOp) + "\\InprocServer32";
  EXPECT_NE(tolq::testing::ReadClassesRootText(key, nullptr).find("TolqStrOp.dll"), std::string::npos);
}

// One row per function: the component generated for it runs in the engine.
TEST_F(StringOpEngine, EveryFunctionRunsInItsGeneratedComponent) {
  using Step = std::function<void(StringOpEngine&, int component)>;
  auto text = [](int k, const char* t) {
    return Step([k, t](StringOpEngine& f, int c) { f.PutText(f.Source(c, k), t); });
  };
  auto number = [](int k, int32_t n) {
    return Step([k, n](StringOpEngine& f, int c) { f.PutNumber(f.Source(c, k), n); });
  };
  auto pulse = [](int k) { return Step([k](StringOpEngine& f, int c) { f.Put(f.Source(c, k), ImpulsData()); }); };
  const struct {
    const char* name;
    int function;
    std::vector<std::pair<const char*, const char*>> settings;
    std::vector<SinkKind> outputs;
    std::vector<Step> steps;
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
  ASSERT_EQ(GetACP(), 1252u);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    seen.clear();
    sinks = 0;
    const int component = Place();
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
  EXPECT_EQ(Op(component).CGenInt::GetDiagramId(), instance->GetId());

  Configure(component, kFunctionConcat, {{key::kParts, "5"}, {key::kEntry, "1"}, {key::kNone, "0"}});
  EXPECT_EQ(Caption(component), "Texte aneinander hängen");
  const std::vector<std::pair<std::string, int>> inputs = {{"1. Text", 2}, {"2. Text", 2}, {"3. Text", 2},
                                                           {"4. Text", 2}, {"5. Text", 2}, {"Füllzeichen", 3}};
  EXPECT_EQ(Pins(component, true), inputs);
  EXPECT_EQ(Pins(component, false), (std::vector<std::pair<std::string, int>>{{"Zusammengesetzter Text", 0}}));
  const SymbolRecord& face = *Inner(component).boundaryRecords.symbol();
  EXPECT_EQ(face.width, 35);
  EXPECT_EQ(face.height, 44);
  const auto taggers = Internals(component);
  ASSERT_EQ(taggers.size(), 6u);
  for (std::size_t i = 0; i < taggers.size(); ++i) {
    EXPECT_EQ(taggers[i]->Block().data.mode, kModeTag);
    EXPECT_EQ(taggers[i]->Block().data.tag, static_cast<int32_t>(i) + 1);
  }

  // The constant text: its caption shows the text; the taggers of the join are gone.
  Configure(component, kFunctionConst, {{key::kText, "Hallo"}});
  EXPECT_EQ(Caption(component), "Konstanter Text \"Hallo\"");
  EXPECT_EQ(Internals(component).size(), 2u);
  EXPECT_EQ(Pins(component, true),
            (std::vector<std::pair<std::string, int>>{{"Text ausgeben", 2}, {"Text ausgeben", 2}}));
  EXPECT_EQ(Inner(component).boundaryRecords.symbol()->height, 19);

  // The replace function with both texts fixed: one input, two untagged outputs.
  Configure(component, kFunctionReplace, {{key::kSearchFix, "1"}, {key::kSearchEntry, "0"}, {key::kReplaceFix, "1"},
                                          {key::kReplaceEntry, "0"}});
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
  EXPECT_EQ(op->ConfirmFunction(kFunctionLength), 0);
  EXPECT_EQ(op->FunctionIndex(), kFunctionLength);
  EXPECT_FALSE(op->HasFunctionObject());
}

TEST(StringOpFace, FramedGreenFieldWithItsText) {
  HDC screen = GetDC(nullptr);
  tolq::UniqueBitmap face(DrawStringOpFace(screen, 35, 19));
  ReleaseDC(nullptr, screen);
  ASSERT_TRUE(face);
  BITMAP info{};
  GetObjectA(face.get(), sizeof info, &info);
  EXPECT_EQ(info.bmWidth, 35);
  EXPECT_EQ(info.bmHeight, 19);
  tolq::UniqueMemoryDc dc(CreateCompatibleDC(nullptr));
  tolq::SelectedObject selected(dc.get(), face.get());
  const struct {
    int x, y;
    COLORREF colour;
  } points[] = {{0, 0, RGB(128, 128, 128)},  {0, 10, RGB(128, 128, 128)}, {1, 1, RGB(255, 255, 255)},
                {3, 3, RGB(0, 255, 0)},      {33, 10, RGB(128, 128, 128)}, {20, 17, RGB(128, 128, 128)},
                {34, 18, RGB(0, 0, 0)},      {1, 18, RGB(0, 0, 0)},        {34, 5, RGB(0, 0, 0)}};
  for (const auto& p : points)
    EXPECT_EQ(GetPixel(dc.get(), p.x, p.y), p.colour) << p.x << "," << p.y;
  int black = 0;
  for (int x = 4; x < 31; ++x)
    for (int y = 4; y < 15; ++y)
      black += GetPixel(dc.get(), x, y) == RGB(0, 0, 0);
  EXPECT_GT(black, 10);  // "abc" in the middle
}

}  // namespace
