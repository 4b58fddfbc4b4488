// The calculator and the converters in a real engine: each placed from its element file,
// configured by standard message 12, wired between recorders that feed the pins and note
// what leaves; their state blocks saved, loaded and damaged.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "engine/src/Delivery.h"
#include "engine/src/DiagramFile.h"
#include "FGen2Library.h"
#include "FormulaComponent.h"
#include "values/Formats.h"
#include "FormulaElements.h"
#include "FormulaParser.h"
#include "FormulaTesting.h"
#include "engine/src/Generation.h"
#include "engine/src/Instance.h"
#include "framework/LibraryServer.h"
#include "testing/framework/MessageBoxCapture.h"
#include "testing/framework/recording/LibraryInEngine.h"
#include "testing/framework/recording/RecorderWiring.h"
#include "testing/framework/recording/RecordingLibrary.h"
#include "engine/include/TolqMessages.h"

namespace {

using namespace tolq::fgen2;
using tolq::CBlob;
using tolq::engine::Diagram;
using tolq::engine::Dispatcher;
using tolq::engine::Element;
using tolq::engine::Instance;
using tolq::fgen2::testing::Int32;
using tolq::fgen2::testing::Save;
using tolq::testlib::RecordingElement;

// The own pin of an inserted element file on either side: the first.
constexpr int kOwnPin = 1;

// A formula as a formula component hands it over.
class TestHolder : public FormulaHolder {
 public:
  // A formula that does not parse leaves the tree null, but the holder is registered all the same.
  explicit TestHolder(const char* formula, bool allSet = false) : allSet_(allSet) {
    tree_ = ParseFormula(formula, &variables_);
    if (tree_) {
      // Variable nodes store only an index, so the tree gets its list before the types are
      // resolved.
      tree_->SetVariables(&variables_);
      tree_->ResolveType();
    }
    // The registered address is the one Build later sends as message data. It stays registered
    // until the destructor runs, so the holder must live until the calculator has been configured.
    RegisterHolder(this, this);
  }
  ~TestHolder() { UnregisterHolder(this); }
  const CKnoten* HeldTree() const override { return tree_.get(); }
  const CVarList& HeldVariables() const override { return variables_; }
  bool HeldAllSetOption() const override { return allSet_; }
  CVarList& Variables() { return variables_; }

 private:
  bool allSet_;
  // Declared before the tree, so it is destroyed after the tree that refers to it.
  CVarList variables_;
  std::unique_ptr<CKnoten> tree_;
};

// What arrived at the sink: the raw value read by the output's type.
struct Seen {
  // Fields that the output's type does not fill keep these defaults, so tests can compare all of
  // them. For a String, integer holds the length.
  std::int32_t integer = 0;
  double number = 0;
  std::string text;
};

// Builds a diagram around the calculator: a source per variable feeds an input converter, the
// converters feed one input pin of the calculator, and an output converter passes the result to
// the sink. What arrives is collected in seen, whose size therefore counts the sends.
class FormulaEngine : public tolq::testlib::LibraryInEngine {
 public:
  FormulaEngine() : LibraryInEngine(CLSID_TolqFGen2, "fgen2.wvr") {}

  int Place(const char* file) { return PlaceFile(file); }
  template <class T>
  T* ObjectIn(int component, Element** found = nullptr) {
    for (const auto& e : Inner(component).elements) {
      if (!e->library)
        continue;
      // A placed file may hold several elements; the first whose object is of class T is taken. On
      // failure found is left as it was, so callers start it at null and test it.
      if (auto* object = dynamic_cast<T*>(tolq::testlib::ElementObject(*e))) {
        if (found)
          *found = e.get();
        return object;
      }
    }
    ADD_FAILURE() << "no element of the class";
    return nullptr;
  }
  void SendElementData(int component, Element& element, void* data) {
    // Standard messages go to input 1. The message lies on the stack and data belongs to the
    // caller, so the receiver can count on both only while the delivery runs.
    BSTMESSAGE msg{STDMSG_ELEMENTDATA, nullptr, 0, data};
    Dispatcher::Call call(Dispatcher::Get());
    Dispatcher::Get().Deliver(*instance, Inner(component), element, 1, &msg, sizeof msg);
  }
  int Converter(ConverterRecord record) {
    const int component = Place("Konverter.gec");
    Element* element = nullptr;
    ObjectIn<CKonverter>(component, &element);
    if (element)
      SendElementData(component, *element, &record);
    return component;
  }
  // A calculator configured from the formula component (or stand-in) `holder` points to.
  int Calculator(const void* holder) {
    const int component = Place("Calculator.gec");
    Element* element = nullptr;
    ObjectIn<CCalculator>(component, &element);
    if (element)
      SendElementData(component, *element, const_cast<void*>(holder));
    return component;
  }
  int InPin(int component) {
    // The lookup in the boundary table turns the element file's own pin number into the pin index
    // that a wire needs: tableB serves the input side, tableA the output side.
    const int pin = tolq::engine::OwnPinIndex(Inner(component).boundaryRecords.descriptor()->tableB, kOwnPin);
    EXPECT_GE(pin, 0);
    return pin;
  }
  int OutPin(int component) {
    const int pin = tolq::engine::OwnPinIndex(Inner(component).boundaryRecords.descriptor()->tableA, kOwnPin);
    EXPECT_GE(pin, 0);
    return pin;
  }
  // A recorder that passes what it is fed on to the component's input.
  int Source(int component) { return LibraryInEngine::Source(component, kOwnPin); }
  void Chain(int from, int to) {
    instance->AddWire(instance->top(), from, OutPin(from), to, InPin(to), nullptr);
  }
  // A recorder on the component's output that notes each value as the type gives it.
  void Sink(int component, std::int32_t type) {
    // The recorder gets its values on input 3; other inputs and calls without data are not noted.
    // A Float is 8 bytes, Integer and Bool are read as 4, and a String arrives as a length with a
    // pointer. A null pointer is noted as (null) to keep it apart from an empty text.
    const int id = AddRecorder([this, type](RecordingElement&, SCPU*, int input, void* data, int) {
      if (input != 3 || !data)
        return;
      Seen s;
      switch (type) {
        case kTypeFloat: std::memcpy(&s.number, data, 8); break;
        case kTypeString: {
          const auto* v = static_cast<const tolq::StringValue*>(data);
          s.integer = v->length;
          s.text = v->text ? v->text : "(null)";
          break;
        }
        default: std::memcpy(&s.integer, data, 4); break;
      }
      seen.push_back(s);
    });
    tolq::testlib::WireToRecorder(*instance, component, kOwnPin, id);
  }
  void PutInt(int source, std::int32_t value) { Put(source, &value); }
  void PutFloat(int source, double value) { Put(source, &value); }
  void Pulse(int source) { Put(source, ImpulsData()); }
  void Reset(int component) {
    Element* element = nullptr;
    ObjectIn<CCalculator>(component, &element);
    Dispatcher::Call call(Dispatcher::Get());
    // Input 0 without data is the reset.
    Dispatcher::Get().Deliver(*instance, Inner(component), *element, 0, nullptr, 0);
  }

  // A calculator for the holder's formula with one source per variable, a start source and
  // a sink of the type on its output.
  struct Wired {
    int calculator;
    std::vector<int> variables;
    int start;
  };
  Wired Build(const TestHolder& holder, std::vector<std::int32_t> types, std::int32_t resultType) {
    return Build(static_cast<const void*>(&holder), std::move(types), resultType);
  }
  Wired Build(const void* holder, std::vector<std::int32_t> types, std::int32_t resultType) {
    Wired w;
    w.calculator = Calculator(holder);
    for (std::size_t i = 0; i < types.size(); ++i) {
      // The converter's index is the variable's 1-based position: types {Integer, Float} give
      // converters 1 and 2. All of them are wired to the same pin, so this index is what tells the
      // calculator which variable a value is for.
      const int converter = Converter({static_cast<std::int32_t>(i) + 1, kModeInputSide, types[i]});
      Chain(converter, w.calculator);
      w.variables.push_back(Source(converter));
    }
    // The start pulse takes the same way under an index of its own; it carries no value, hence the
    // unknown type.
    const int start = Converter({kStartPulseIndex, kModeInputSide, kTypeUnknown});
    Chain(start, w.calculator);
    w.start = Source(start);
    const int output = Converter({kOutputSideIndex, kModeOutputSide, resultType});
    Chain(w.calculator, output);
    Sink(output, resultType);
    return w;
  }

  // The hypotenuse of 3 and 4 (the holder's formula f(x, y) = SQRT(x^2 + y^2)): nothing is
  // sent before the start pulse, 5.0 on it.
  Wired ExpectFiveOnThePulse(const void* holder) {
    const Wired w = Build(holder, {kTypeInteger, kTypeFloat}, kTypeFloat);
    PutInt(w.variables[0], 3);
    PutFloat(w.variables[1], 4.0);
    EXPECT_TRUE(seen.empty());
    Pulse(w.start);
    // ASSERT_EQ cannot be used in a function that returns a value, so the next line guards against
    // an empty list itself. The result is the root of 9 + 16.
    EXPECT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen.empty() ? 0.0 : seen[0].number, 5.0);
    return w;
  }

  std::vector<Seen> seen;
};

TEST_F(FormulaEngine, ALoadShowsOneBoxHoweverManyFormulasAreDamaged) {
  TestHolder holder("x * 2");
  constexpr int kCalculators = 5;
  for (int i = 0; i < kCalculators; ++i)
    Calculator(&holder);
  char directory[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, directory);
  const std::string path = std::string(directory) + "fgen2-damaged.wvr";
  ASSERT_EQ(instance->SaveCopy(path.c_str()), ENGINE_OK);
  std::ifstream in(path, std::ios::binary);
  std::vector<std::uint8_t> image{std::istreambuf_iterator<char>(in), {}};
  // Windows does not delete a file that this stream still has open, so it is closed first.
  in.close();
  DeleteFileA(path.c_str());
  // Every stored variable list and tree of a wrong version: two damaged records a calculator.
  const std::string good = "Version 1.00000", bad = "Version 9.99999";
  int damaged = 0;
  // Each hit is overwritten and the search goes on right behind it; damaged counts the hits.
  for (auto at = image.begin(); (at = std::search(at, image.end(), good.begin(), good.end())) != image.end(); ++damaged)
    at = std::copy(bad.begin(), bad.end(), at);
  ASSERT_GE(damaged, 2 * kCalculators);
  // The bytes were changed after saving, so the image is sealed anew before it is loaded.
  tolq::engine::SealImage(image);

  // The second load shows that the limit of one box starts afresh with each load and does not last
  // for the whole process.
  for (int load = 1; load <= 2; ++load) {
    SCOPED_TRACE(load);
    tolq::testing::MessageBoxCapture boxes;
    Instance* loaded = nullptr;
    ASSERT_EQ(tolq::engine::LoadDiagramImage(image, "damaged.wvr", tolq::engine::KeyCheck::kIgnoreKey, &loaded),
              ENGINE_OK);
    loaded->Release();
    ASSERT_EQ(boxes.Boxes().size(), 1u) << "one box a load";
    EXPECT_STREQ(boxes.Boxes()[0].text.c_str(), "Falsche Dateiversion");
  }
}

TEST_F(FormulaEngine, ValuesWaitForTheStartPulse) {
  TestHolder holder("f(x, y) = SQRT(x^2 + y^2)");
  const Wired w = ExpectFiveOnThePulse(&holder);
  // The values stay for the next pulse.
  Pulse(w.start);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1].number, 5.0);
}

TEST_F(FormulaEngine, AllSetOptionWaitsForEveryVariable) {
  TestHolder holder("x - y", true);
  const Wired w = Build(holder, {kTypeInteger, kTypeInteger}, kTypeInteger);
  PutInt(w.variables[0], 10);
  EXPECT_TRUE(seen.empty());
  PutInt(w.variables[1], 4);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].integer, 6);
  // The calculation of 10 - 4 cleared both set flags but kept the values. So y = 1 alone sends
  // nothing, and x = 20 then completes the set and gives 20 - 1 = 19.
  PutInt(w.variables[1], 1);
  EXPECT_EQ(seen.size(), 1u);
  PutInt(w.variables[0], 20);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1].integer, 19);
}

TEST_F(FormulaEngine, TriggerVariableCalculatesAtOnce) {
  TestHolder holder("a & \" kg\"");
  holder.Variables().Get(1)->SetTrigger(true);
  const Wired w = Build(holder, {kTypeInteger}, kTypeString);
  PutInt(w.variables[0], 5);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].text, "5 kg");
  // The length of the text 5 kg, which the sink notes for a String.
  EXPECT_EQ(seen[0].integer, 4);
}

// A variable input of a type without a value layout still counts as set: its converter hands
// on an empty value (the variable keeps its value), so a trigger variable calculates.
TEST_F(FormulaEngine, AnInputOfUnknownTypeSetsItsVariableWithAnEmptyValue) {
  TestHolder holder("x + 1");
  holder.Variables().Get(1)->SetTrigger(true);
  const Wired w = Build(holder, {kTypeUnknown}, kTypeFloat);
  PutInt(w.variables[0], 5);
  ASSERT_EQ(seen.size(), 1u);
  // The 5 never reaches x; its empty value counts as 0, so 0 + 1 gives 1.
  EXPECT_EQ(seen[0].number, 1.0);
}

TEST_F(FormulaEngine, ResultsAreConvertedToTheOutputType) {
  const double inf = std::numeric_limits<double>::infinity();
  // Division calculates in Float even for Integers, so 7 / 2 is 3.5 and 1 / 0 is infinite instead
  // of an error. The conversion to Integer truncates 2.9 to 2. For -2147483648 % -1 a plain C++
  // remainder is undefined, because the quotient does not fit in 32 bits; here the result has to
  // be 0.
  const struct {
    const char* formula;
    std::int32_t type;
    std::int32_t integer;
    double number;
  } cases[] = {
      {"7 / 2", kTypeFloat, 0, 3.5},
      {"1 / 0", kTypeFloat, 0, inf},
      {"MAX(1, 2)", kTypeInteger, 2, 0},
      {"2.9 * 1", kTypeInteger, 2, 0},
      {"(0-2147483647-1) % (0-1)", kTypeInteger, 0, 0},
      {"!40", kTypeInteger, 0, 0},
      {"3 * 2", kTypeFloat, 0, 6},
      {"1 < 2", kTypeBool, 1, 0},
  };
  tolq::testing::MessageBoxCapture boxes;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.formula);
    seen.clear();
    TestHolder holder(c.formula);
    const Wired w = Build(holder, {}, c.type);
    Pulse(w.start);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].integer, c.integer);
    EXPECT_EQ(seen[0].number, c.number);
  }
  EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(FormulaEngine, CalculationErrorShowsOneBoxAndSendsTheEmptyValue) {
  // The captions are the contexts and the texts the messages of the exceptions thrown. The String
  // cases fail even though the text is 5: it is not turned into a number for arithmetic or
  // comparison.
  const struct {
    const char* formula;
    std::int32_t variableType;
    std::int32_t resultType;
    const char* caption;
    const char* text;
  } cases[] = {
      {"x % 0", kTypeInteger, kTypeInteger, "operator%", "Integerdivision durch 0"},
      {"x + 1", kTypeString, kTypeFloat, "operator+", "Falscher Datentyp"},
      {"SQRT(x) & \"\"", kTypeString, kTypeString, "CFunktion::Calculate() - sqrt",
       "Falscher Datentyp"},
      {"x > 1", kTypeString, kTypeBool, "operator>", "Falscher Datentyp"},
  };
  char text[] = "5";
  tolq::StringValue textValue{1, text};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.formula);
    seen.clear();
    tolq::testing::MessageBoxCapture boxes;
    TestHolder holder(c.formula);
    const Wired w = Build(holder, {c.variableType}, c.resultType);
    if (c.variableType == kTypeInteger)
      PutInt(w.variables[0], 5);
    else
      Put(w.variables[0], &textValue);
    EXPECT_TRUE(seen.empty());
    Pulse(w.start);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].integer, 0);
    EXPECT_EQ(seen[0].number, 0.0);
    // With the String result this also shows that the text pointer was not null, which the sink
    // would have noted as (null).
    EXPECT_EQ(seen[0].text, "");
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].caption, c.caption);
    EXPECT_EQ(boxes.Boxes()[0].text, c.text);
  }
}

TEST_F(FormulaEngine, ResetClearsTheValues) {
  TestHolder holder("x + 1", true);
  const Wired w = Build(holder, {kTypeInteger}, kTypeInteger);
  PutInt(w.variables[0], 41);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].integer, 42);
  Reset(w.calculator);
  const CVar* x = ObjectIn<CCalculator>(w.calculator)->Variables().Get(1);
  ASSERT_NE(x, nullptr);
  EXPECT_FALSE(x->IsSet());
  EXPECT_EQ(x->GetValue().AsInt(), 0);
  EXPECT_EQ(x->GetType(), kTypeInteger);
  // The reset took the value and the set flag but left the type, so the pulse calculates 0 + 1.
  Pulse(w.start);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1].integer, 1);
}

TEST_F(FormulaEngine, ForeignDataIsIgnored) {
  TestHolder holder("x + 1");
  const Wired w = Build(holder, {kTypeInteger}, kTypeInteger);
  // A plain Integer wired straight into the calculator and into the output converter.
  const int stray = AddRecorder([](RecordingElement& self, SCPU* ctx, int input, void* data, int size) {
    if (input == 3)
      self.Send(ctx, 2, data, size);
  });
  instance->AddWire(instance->top(), stray, 2, w.calculator, InPin(w.calculator), nullptr);
  PutInt(stray, 7);
  EXPECT_TRUE(seen.empty());

  // Standard message 12 whose data is no formula component leaves the calculator as it was.
  Element* element = nullptr;
  CCalculator* calculator = ObjectIn<CCalculator>(w.calculator, &element);
  int notAComponent = 5;
  SendElementData(w.calculator, *element, &notAComponent);
  EXPECT_NE(calculator->Tree(), nullptr);
  EXPECT_EQ(calculator->Variables().GetCount(), 1);

  // A value before any tree is stored, and nothing is sent.
  TestHolder none("1 +");
  // The formula does not parse, so the calculator is configured from a holder whose tree is null.
  const Wired empty = Build(none, {kTypeInteger}, kTypeInteger);
  PutInt(empty.variables[0], 3);
  Pulse(empty.start);
  EXPECT_TRUE(seen.empty());
}

TEST_F(FormulaEngine, PlacedFormulaComponentHandsItsFormulaToTheCalculator) {
  const int component = Place("TolqFGen2_Formel.gec");
  Element* element = nullptr;
  CGenerator* generator = ObjectIn<CGenerator>(component, &element);
  ASSERT_NE(generator, nullptr);
  EXPECT_EQ(element->id, 2);

  // The host attaches the view: the component holds the diagram's instance until it closes.
  {
    // GUI messages go to input 2, while the close below is a standard message and goes to input 1.
    GUIMESSAGE attach{GUIMSG_ATTACHHOST, nullptr, instance->GetId(), nullptr};
    Dispatcher::Call call(Dispatcher::Get());
    Dispatcher::Get().Deliver(*instance, Inner(component), *element, 2, &attach, sizeof attach);
  }
  EXPECT_EQ(generator->HeldInstance(), instance);
  {
    BSTMESSAGE close{STDMSG_CLOSE, nullptr, 0, nullptr};
    Dispatcher::Call call(Dispatcher::Get());
    Dispatcher::Get().Deliver(*instance, Inner(component), *element, 1, &close, sizeof close);
  }
  EXPECT_EQ(generator->HeldInstance(), nullptr);

  FormulaSettings& settings = generator->Settings();
  ASSERT_TRUE(settings.LeaveFormulaPage("f(x, y) = SQRT(x^2 + y^2)").mayLeave);
  ASSERT_TRUE(settings.MayApply());
  // Identity gives the pointer under which the calculator finds the component's formula, the part
  // that the address of a TestHolder plays in the other tests.
  ExpectFiveOnThePulse(generator->Identity());
}

TEST_F(FormulaEngine, WireTextsWithDamagedFieldsAreReadByTheirText) {
  TestHolder holder("a & \"!\"");
  holder.Variables().Get(1)->SetTrigger(true);
  const Wired w = Build(holder, {kTypeString}, kTypeString);
  char text[] = "ab";
  // The lengths -5 and 1000 do not fit the text of two characters, and the third value has no
  // text. The text up to its terminator counts, and null counts as empty. As the variable is a
  // trigger, each value gives a result.
  tolq::StringValue values[] = {{-5, text}, {1000, text}, {2, nullptr}};
  for (auto& value : values)
    Put(w.variables[0], &value);
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].text, "ab!");
  EXPECT_EQ(seen[1].text, "ab!");
  EXPECT_EQ(seen[2].text, "!");
}

TEST(FormulaLibrary, CatalogueHasThreeTypes) {
  CElemObjectUnknown* element = nullptr;
  // 4 and 0 lie just outside the three types and must be refused.
  EXPECT_EQ(CreateTolqObject(4, &element), E_FAIL);
  EXPECT_EQ(CreateTolqObject(0, &element), E_FAIL);
  EXPECT_EQ(GetTolqObjectCount(), 3);
  for (int type : {kTypeGenerator, kTypeKonverter, kTypeCalculator}) {
    element = nullptr;
    ASSERT_EQ(CreateTolqObject(type, &element), S_OK);
    ASSERT_NE(element, nullptr);
    delete element;
  }
}

// --- state blocks ---

TEST(FormulaState, CalculatorAndConverterStatesLoadByteExactly) {
  TestHolder holder("f(x, y) = SQRT(x^2 + y^2) * 2 + MAX(x, y, 3)", true);
  holder.Variables().Get(2)->SetTrigger(true);
  CCalculator calculator;
  BSTMESSAGE msg{STDMSG_ELEMENTDATA, nullptr, 0, &holder};
  // The message is passed directly: a calculator needs no engine to take over a formula and be
  // saved.
  calculator.OnStandardMessage(&msg);
  const std::vector<unsigned char> saved = Save(calculator);

  CCalculator loaded;
  ASSERT_EQ(loaded.LoadState(saved.data(), static_cast<int>(saved.size())), 0);
  EXPECT_TRUE(loaded.AllSetOption());
  ASSERT_NE(loaded.Tree(), nullptr);
  ASSERT_EQ(loaded.Variables().GetCount(), 2);
  EXPECT_TRUE(loaded.Variables().IsTrigger(2));
  // Saving the loaded calculator must give the same bytes, which covers the contents of the tree
  // too.
  EXPECT_EQ(Save(loaded), saved);

  CKonverter converter;
  ConverterRecord record{3, kModeOutputSide, kTypeString};
  BSTMESSAGE configure{STDMSG_ELEMENTDATA, nullptr, 0, &record};
  converter.OnStandardMessage(&configure);
  const std::vector<unsigned char> converterState = Save(converter);
  CKonverter loadedConverter;
  ASSERT_EQ(loadedConverter.LoadState(converterState.data(), static_cast<int>(converterState.size())), 0);
  EXPECT_EQ(loadedConverter.Record().index, 3);
  EXPECT_EQ(loadedConverter.Record().type, kTypeString);
  EXPECT_EQ(Save(loadedConverter), converterState);
}

// A calculator whose state is whatever records the test gives.
class ForgedCalculator : public CCalculator {
 public:
  explicit ForgedCalculator(std::vector<std::string> records) : records_(std::move(records)) {}
  HRESULT PackData() override {
    for (const std::string& r : records_)
      WriteData(r.data(), static_cast<int>(r.size()));
    // Skips CCalculator's own packing and calls its base, so the given records stand where a
    // calculator's would.
    return CElemObject::PackData();
  }

 private:
  std::vector<std::string> records_;
};

std::string Bytes(const void* data, std::size_t size) {
  return std::string(static_cast<const char*>(data), size);
}
std::string BlobOf(const IIOData& object) {
  CBlob blob;
  object.Write(blob);
  const void* data = nullptr;
  int size = 0;
  blob.GetBuffer(&data, &size);
  // The buffer belongs to the blob, so its bytes are copied before the blob goes out of scope.
  return Bytes(data, size);
}

TEST(FormulaState, DamagedCalculatorBlocksAreRefusedCleanly) {
  TestHolder holder("x * 2");
  const std::string version = Bytes("Version 01.0001", 16);
  const std::string list = BlobOf(holder.Variables());
  const std::string tree = BlobOf(*holder.HeldTree());
  const std::string rootClass = Int32(holder.HeldTree()->GetClass());
  // A tree 100000 levels deep: unary minus over unary minus.
  std::string deep;
  {
    CBlob blob;
    const std::int32_t unary = kClassUnary;
    // Each level writes its own records and then the class of its child, which the next level
    // supplies. The last child is announced but never follows.
    for (int i = 0; i < 100000; ++i) {
      blob.WriteData("Version 1.00000", 16);
      blob.WriteData("Version 1.00000", 16);
      const std::int32_t fields[] = {kClassUnary, kTokenNegate, kTypeFloat};
      for (std::int32_t f : fields)
        blob.WriteData(&f, 4);
      blob.WriteData("\1", 1);
      blob.WriteData(&unary, 4);
    }
    const void* data = nullptr;
    int size = 0;
    blob.GetBuffer(&data, &size);
    deep = Bytes(data, size);
  }
  std::string hugeCount = list;
  const std::int32_t maxCount = INT32_MAX;
  // The count lies behind 24 bytes: a 4-byte length, the 16 bytes of the version and the 4-byte
  // length of the count record. The list itself still holds one entry.
  std::memcpy(hugeCount.data() + 4 + 16 + 4, &maxCount, 4);  // the count record's bytes

  // A version that does not fit, or a block that ends after the option, gives an empty calculator
  // without a box. A damaged list costs only the list: the tree behind it is still read. A damaged
  // class or tree leaves the one variable in place. Version 01.0000 has no option record, so the
  // list follows it at once.
  const struct {
    const char* name;
    std::vector<std::string> records;
    int boxes;
    bool tree;
    int variables;
  } cases[] = {
      {"complete", {version, "\1", list, rootClass, tree}, 0, true, 1},
      {"old version without option", {Bytes("Version 01.0000", 16), list, rootClass, tree}, 0, true, 1},
      {"other version", {Bytes("Version 01.0002", 16), "\1", list, rootClass, tree}, 0, false, 0},
      {"text without terminator", {"Version 01.0001XYZ", "\1", list, rootClass, tree}, 0, false, 0},
      {"truncated after the option", {version, "\1"}, 0, false, 0},
      {"truncated list", {version, "\1", list.substr(0, list.size() / 2), rootClass, tree}, 1, true, 0},
      {"count 2^31-1", {version, "\1", hugeCount, rootClass, tree}, 1, true, 0},
      {"unknown class", {version, "\1", list, Int32(77), tree}, 1, false, 1},
      {"short class record", {version, "\1", list, "\5", tree}, 1, false, 1},
      {"tree without its record", {version, "\1", list, rootClass}, 1, false, 1},
      {"100000 levels", {version, "\1", list, Int32(kClassUnary), deep}, 1, false, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ForgedCalculator forged(c.records);
    const std::vector<unsigned char> state = Save(forged);
    tolq::testing::MessageBoxCapture boxes;
    CCalculator calculator;
    calculator.LoadState(state.data(), static_cast<int>(state.size()));
    EXPECT_EQ(static_cast<int>(boxes.Boxes().size()), c.boxes);
    EXPECT_EQ(calculator.Tree() != nullptr, c.tree);
    EXPECT_EQ(calculator.Variables().GetCount(), c.variables);
  }
}

}  // namespace
