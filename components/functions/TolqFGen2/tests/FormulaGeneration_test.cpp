// The formula component's generation against recording fakes of the engine's objects: which
// pins go and come, where they sit and how they are named, which inner elements are inserted,
// configured, wired and removed again, and the replacement record it hands on.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "engine/include/EditorRequests.h"
#include "framework/EngineServices.h"
#include "testing/framework/FakeEngine.h"
#include "FormulaComponent.h"
#include "engine/include/TolqMessages.h"

namespace {

using namespace tolq::fgen2;
using tolq::testing::FakeCall;
using tolq::testing::FakeEngineInstance;
using tolq::testing::FakeSystemService;
using tolq::testing::ScopedClassRegistration;

// The two ids differ so that the tests can tell the diagram holding the component, passed in the
// attach message, from the inside it opens, whose id must end up in the replacement record.
constexpr int kDiagramId = 7, kInnerId = 8;
constexpr int kComponentElement = 5;
constexpr char kProgram[] = "C:\\Programm\\";

// A formula component whose GUI output the test sees; the host answers the diagram request
// with the container record.
class HostedGenerator : public CGenerator {
 public:
  ComponentNode* container = nullptr;
  std::vector<int> sent;
  Gui41Record replacement{};

 protected:
  // Answers the diagram request from inside the send: the record goes back through OnGUIMessage
  // before this returns, so the generator can go on with it at once. With a null container the
  // request stays unanswered.
  int SendGui(GUIMESSAGE* msg) override {
    sent.push_back(msg->Message);
    if (msg->Message == GUIMSG_DIAGRAMREQUEST && container) {
      GUIMESSAGE answer{GUIMSG_DIAGRAMRECORD, nullptr, 0, container};
      OnGUIMessage(&answer);
    }
    // Copied by value, so the test can read the record after Generate has returned, however long
    // the sender keeps its own.
    if (msg->Message == GUIMSG_REPLACE)
      std::memcpy(&replacement, msg->vpParam, sizeof replacement);
    return 0;
  }
};

// The message decides which member counts: a removal fills pin and leaves place zeroed, an
// addition does the reverse.
struct PinRequest {
  int message;
  int pin;                     // removals
  DiagramPinRequest place;     // additions
};
// Members follow the argument order of the connect call. The defaulted comparison lets a test
// compare whole vectors, which checks the order of wiring as well.
struct Wire {
  int source, output, target, input;
  bool operator==(const Wire&) const = default;
};

class FormulaGeneration : public ::testing::Test {
 protected:
  void SetUp() override {
    tolq::ReleaseSystemService();
    service.RegisterInstance(kDiagramId, &diagram);
    diagram.SetOutInstance(FakeEngineInstance::kOpenSubInstance, &inner);
    service.SetHandler(FakeSystemService::kGetProgramDirectory, [](const FakeCall& c) -> intptr_t {
      std::strcpy(c.Arg<char*>(0), kProgram);
      return 1;
    });
    // Nodes made for inserted elements come from a pool the test owns.
    service.SetHandler(FakeSystemService::kNewComponentNode, [this](const FakeCall&) -> intptr_t {
      // A deque keeps existing elements where they are when it grows at the end, so node pointers
      // already handed out stay valid. A vector could move them.
      nodes.emplace_back();
      return reinterpret_cast<intptr_t>(&nodes.back());
    });
    // Index and name are joined into one string, so an expected "5 x" checks the number and the
    // name of the pin together.
    service.SetHandler(FakeSystemService::kSetTableBPinName, [this](const FakeCall& c) -> intptr_t {
      inputNames.emplace_back(std::to_string(c.Arg<int>(1)) + " " + c.Arg<const char*>(2));
      return 0;
    });
    service.SetHandler(FakeSystemService::kSetTableAPinName, [this](const FakeCall& c) -> intptr_t {
      outputNames.emplace_back(std::to_string(c.Arg<int>(1)) + " " + c.Arg<const char*>(2));
      return 0;
    });
    service.SetHandler(FakeSystemService::kSetSymbolName, [this](const FakeCall& c) -> intptr_t {
      caption = c.Arg<const char*>(1);
      return 0;
    });

    boundary.descriptor = &boundaryDescriptor;
    boundaryDescriptor.names = &names;
    record.boundary = &boundary;
    info.root = &boundary;
    inner.SetResultPtr(FakeEngineInstance::kGetComponent, &record);
    inner.SetResultPtr(FakeEngineInstance::kGetInfo, &info);
    inner.SetResult(FakeEngineInstance::kGetId, kInnerId);
    inner.SetResultPtr(FakeEngineInstance::kGetComponentAt, &engineRecord);
    // Element ids count up from 3. The second out value is computed after the increment, so
    // element 3 comes with 104 and element 4 with 105.
    inner.SetHandler(FakeEngineInstance::kLoadElementFile, [this](const FakeCall& c) -> intptr_t {
      files.emplace_back(c.Arg<const char*>(0));
      c.Arg<int*>(1)[0] = nextElement++;
      *c.Arg<int*>(2) = 100 + nextElement;
      return 0;
    });
    // The type behind data depends on the message: a removal carries a plain pin number, an
    // addition a DiagramPinRequest. The message must be tested before the cast.
    inner.SetHandler(FakeEngineInstance::kViewCommand, [this](const FakeCall& c) -> intptr_t {
      const auto* command = c.Arg<const ViewCommand*>(0);
      PinRequest request{command->message, 0, {}};
      if (command->message == EDMSG_DELETEDIAGRAMINPUT || command->message == EDMSG_DELETEDIAGRAMOUTPUT)
        request.pin = *static_cast<const int*>(command->data);
      else
        request.place = *static_cast<const DiagramPinRequest*>(command->data);
      pinRequests.push_back(request);
      return 0;
    });
    // Element data is either the component's own identity pointer or a converter record. Comparing
    // the pointer first keeps the component from being read as a ConverterRecord.
    inner.SetHandler(FakeEngineInstance::kSendToNode, [this](const FakeCall& c) -> intptr_t {
      const auto* msg = c.Arg<BSTMESSAGE*>(1);
      if (msg->Message != STDMSG_ELEMENTDATA)
        return 0;
      if (msg->vpParam == generator.Identity())
        configuredWithComponent.push_back(c.Arg<int>(0));
      else
        converters.push_back(*static_cast<const ConverterRecord*>(msg->vpParam));
      return 0;
    });
    inner.SetHandler(FakeEngineInstance::kConnect, [this](const FakeCall& c) -> intptr_t {
      wires.push_back({c.Arg<int>(0), c.Arg<int>(1), c.Arg<int>(2), c.Arg<int>(3)});
      return 0;
    });

    // The container starts with four pins in table A and two in table B, numbered from 0. The
    // formula's own pins therefore begin at input 4 and output 2, the numbers the tests expect in
    // the names.
    containerDescriptor.tableA.count = 4;
    containerDescriptor.tableB.count = 2;
    container.elementId = kComponentElement;
    container.descriptor = &containerDescriptor;
    // Set before the attach message, so a diagram request finds its answer whenever it comes.
    generator.container = &container;
    GUIMESSAGE attach{GUIMSG_ATTACHHOST, nullptr, kDiagramId, nullptr};
    generator.OnGUIMessage(&attach);
  }
  void TearDown() override { tolq::ReleaseSystemService(); }

  // Takes the text through the same gates as the sheet: the formula page must accept it, and only
  // then does the variable list, counted from 1, have entries to type. An ASSERT that fails here
  // ends this helper but not the calling test.
  void Enter(const char* text, bool startInput) {
    FormulaSettings& settings = generator.Settings();
    ASSERT_TRUE(settings.LeaveFormulaPage(text).mayLeave);
    settings.SetStartInput(startInput);
    for (int i = 1; i <= settings.Variables().GetCount(); ++i)
      settings.Variables().Get(i)->SetType(kTypeFloat);
    ASSERT_TRUE(settings.MayApply());
  }
  // Empties what the first generation recorded, so later checks see the second one alone. The node
  // pool, the component record and nextElement are kept, because the second generation has to find
  // the first one's elements and number its own after them.
  void ClearRecords() {
    files.clear(), pinRequests.clear(), converters.clear(), wires.clear(), inputNames.clear(), outputNames.clear();
    configuredWithComponent.clear();
    service.ClearCalls();
    inner.ClearCalls();
  }

  FakeSystemService service;
  // Declared after the service whose address it takes. Members are destroyed in reverse order, so
  // the registration ends while the service still exists.
  ScopedClassRegistration registration{CLSID_SystemService, &service};
  FakeEngineInstance diagram{kDiagramId};
  FakeEngineInstance inner{kInnerId};
  // Declared after the fake instances, so it is destroyed before them; after a generation it still
  // holds the inner one.
  HostedGenerator generator;

  ComponentNode container{};
  TypeDescriptor containerDescriptor{};
  ComponentNode boundary{};
  TypeDescriptor boundaryDescriptor{};
  NameRecord names{};
  ComponentRecord record{};
  InfoRecord info{};
  ComponentNode engineRecord{};
  std::deque<ComponentNode> nodes;
  // Ids 1 and 2 are left free for the editor's and the component's own element.
  int nextElement = 3;

  std::vector<std::string> files, inputNames, outputNames;
  std::vector<PinRequest> pinRequests;
  std::vector<ConverterRecord> converters;
  std::vector<Wire> wires;
  std::vector<int> configuredWithComponent;
  std::string caption;
};

TEST_F(FormulaGeneration, WithoutAContainerRecordNothingHappens) {
  // SetUp has attached the host already; clearing the record now leaves the request made during
  // generation without an answer.
  generator.container = nullptr;
  Enter("x * 2", false);
  EXPECT_FALSE(generator.Generate());
  EXPECT_EQ(diagram.CallCount(FakeEngineInstance::kOpenSubInstance), 0);
  // A generation that fails must not use up the parsed formula, so the tree is still there for
  // another attempt.
  EXPECT_NE(generator.Settings().Tree(), nullptr);
}

TEST_F(FormulaGeneration, AnUnopenedInnerInstanceStopsIt) {
  // The open call now hands back no instance, which the generator must notice before it touches
  // the inside.
  diagram.SetOutInstance(FakeEngineInstance::kOpenSubInstance, nullptr);
  Enter("x * 2", false);
  EXPECT_FALSE(generator.Generate());
  EXPECT_EQ(inner.Calls().size(), 0u);
  EXPECT_NE(generator.Settings().Tree(), nullptr);
  EXPECT_EQ(generator.Settings().Text(), "x * 2");
}

TEST_F(FormulaGeneration, BuildsPinsElementsAndWiringOfTheFormula) {
  Enter("f(x, y) = SQRT(x^2 + y^2)", true);
  ASSERT_TRUE(generator.Generate());

  const std::string gen = std::string(kProgram) + "Gen\\";
  // One calculator comes first, then four converters: the start input, x, y and the result.
  EXPECT_EQ(files, (std::vector<std::string>{gen + "Calculator.gec", gen + "Konverter.gec", gen + "Konverter.gec",
                                             gen + "Konverter.gec", gen + "Konverter.gec"}));
  // Start input in the middle of the left edge, the variables over the top, the result right.
  ASSERT_EQ(pinRequests.size(), 4u);
  // Seen from inside, an input of the component is an output of the diagram, hence the output
  // messages for the start pin and the variables. Two variables divide the top edge into thirds.
  const struct {
    int message;
    double x, y;
  } places[] = {{EDMSG_ADDDIAGRAMOUTPUT, 0.0, 0.5},
                {EDMSG_ADDDIAGRAMOUTPUT, 1.0 / 3, 0.0},
                {EDMSG_ADDDIAGRAMOUTPUT, 2.0 / 3, 0.0},
                {EDMSG_ADDDIAGRAMINPUT, 1.0, 0.5}};
  for (std::size_t i = 0; i < std::size(places); ++i) {
    EXPECT_EQ(pinRequests[i].message, places[i].message) << i;
    EXPECT_DOUBLE_EQ(pinRequests[i].place.x, places[i].x) << i;
    EXPECT_DOUBLE_EQ(pinRequests[i].place.y, places[i].y) << i;
  }
  EXPECT_EQ(pinRequests[0].place.format, FORMAT_IMPULS);
  EXPECT_EQ(inputNames, (std::vector<std::string>{"4 Berechnung starten", "5 x", "6 y"}));
  EXPECT_EQ(outputNames, (std::vector<std::string>{"2 f(x, y)"}));
  EXPECT_EQ(caption, "f(x, y) = SQRT(x^2 + y^2)");

  // Calculator 3, converters 4-7; the calculator and the component's own element get the
  // component itself.
  EXPECT_EQ(configuredWithComponent, (std::vector<int>{3, 2}));
  ASSERT_EQ(converters.size(), 4u);
  // The converters come in pin order: the start pulse with its special index, the variables with
  // their list positions 1 and 2, the result with the output side's index.
  const std::int32_t indexes[] = {kStartPulseIndex, 1, 2, kOutputSideIndex};
  for (std::size_t i = 0; i < 4; ++i)
    EXPECT_EQ(converters[i].index, indexes[i]) << i;
  EXPECT_EQ(converters[3].mode, kModeOutputSide);
  EXPECT_EQ(converters[3].type, kTypeFloat);
  // Element 0 is the diagram's own boundary. Input 5, for x, runs from boundary pin 5 to converter
  // 5 and from its output 2 to input 4 of calculator 3, which the three input converters share.
  // For the result the outer wire is made before the one from the calculator.
  const std::vector<Wire> expected{{0, 4, 4, 4}, {4, 2, 3, 4}, {0, 5, 5, 4}, {5, 2, 3, 4},
                                   {0, 6, 6, 4}, {6, 2, 3, 4}, {7, 2, 0, 2}, {3, 2, 7, 4}};
  EXPECT_EQ(wires, expected);

  EXPECT_EQ(inner.CallCount(FakeEngineInstance::kSetSymbolBitmap), 1);
  EXPECT_EQ(generator.replacement.state, 1);
  EXPECT_EQ(generator.replacement.target, &container);
  EXPECT_EQ(generator.replacement.sourceInstanceId, kInnerId);
  // The replacement must be the last message, since it hands on an inside that has to be finished
  // by then.
  EXPECT_EQ(generator.sent.back(), GUIMSG_REPLACE);
  // The calculator holds the tree now; the component keeps text and list.
  EXPECT_EQ(generator.Settings().Tree(), nullptr);
  EXPECT_EQ(generator.Settings().Variables().GetCount(), 2);
  EXPECT_EQ(generator.HeldInstance(), &inner);
}

TEST_F(FormulaGeneration, ASecondGenerationRemovesTheFirstOnesElementsAndPins) {
  Enter("a + b", false);
  ASSERT_TRUE(generator.Generate());
  // The inside as the first generation left it: nodes for its five elements, after the
  // editor's and the component's own.
  ComponentNode editor{}, own{};
  // Puts the two permanent elements in front of the generated ones, giving the list 1, 2, 3, 4, 5,
  // 6.
  editor.elementId = 1;
  own.elementId = 2;
  editor.next = &own;
  own.next = record.firstNode;
  record.firstNode = &editor;
  std::vector<int> listed;
  for (const ComponentNode* n = own.next; n; n = n->next)
    listed.push_back(n->elementId);
  // Calculator 3, converters 4 and 5 for a and b, and converter 6 for the result; there is no
  // start input here.
  EXPECT_EQ(listed, (std::vector<int>{3, 4, 5, 6}));
  containerDescriptor.tableA.count = 6;  // inputs 4 and 5 of a and b
  containerDescriptor.tableB.count = 3;  // output 2
  ClearRecords();
  // The component now holds the copy it generated; the fake copy opens itself again.
  inner.SetOutInstance(FakeEngineInstance::kOpenSubInstance, &inner);

  Enter("NOT q", true);
  ASSERT_TRUE(generator.Generate());
  std::vector<int> removed;
  for (const FakeCall& call : inner.Calls())
    if (call.slot == FakeEngineInstance::kRemoveElement)
      removed.push_back(call.Arg<int>(0));
  EXPECT_EQ(removed, (std::vector<int>{3, 4, 5, 6}));
  // One node is freed for each removed element, so none of the four is left behind and the two
  // permanent ones are not freed.
  EXPECT_EQ(service.CallCount(FakeSystemService::kFreeNode), 4);
  // The pins go from the highest down to the first own ones.
  ASSERT_GE(pinRequests.size(), 3u);
  // Removing 5 before 4 means no removal can shift the number of a pin still to be removed. Unlike
  // the additions, these messages name the side as seen from outside.
  EXPECT_EQ(pinRequests[0].message, EDMSG_DELETEDIAGRAMINPUT);
  EXPECT_EQ(pinRequests[0].pin, 5);
  EXPECT_EQ(pinRequests[1].message, EDMSG_DELETEDIAGRAMINPUT);
  EXPECT_EQ(pinRequests[1].pin, 4);
  EXPECT_EQ(pinRequests[2].message, EDMSG_DELETEDIAGRAMOUTPUT);
  EXPECT_EQ(pinRequests[2].pin, 2);
  // The editor and the component's own element stay; the new elements follow them.
  EXPECT_EQ(record.firstNode, &editor);
  EXPECT_EQ(editor.next, &own);
  listed.clear();
  for (const ComponentNode* n = own.next; n; n = n->next)
    listed.push_back(n->elementId);
  // Numbering goes on after 6: calculator 7, then converters for the start input, q and the
  // result.
  EXPECT_EQ(listed, (std::vector<int>{7, 8, 9, 10}));
  // The pin numbers start at 4 and 2 again although the container still counts 6 and 3, because
  // the old pins were removed first.
  EXPECT_EQ(inputNames, (std::vector<std::string>{"4 Berechnung starten", "5 q"}));
  EXPECT_EQ(outputNames, (std::vector<std::string>{"2 NOT q"}));
}

// With no start input to take the middle of the left edge, a lone variable goes there instead of
// on the top edge.
TEST_F(FormulaGeneration, OneVariableWithoutStartInputSitsOnTheLeft) {
  Enter("x * 2", false);
  ASSERT_TRUE(generator.Generate());
  ASSERT_EQ(pinRequests.size(), 2u);
  EXPECT_DOUBLE_EQ(pinRequests[0].place.x, 0.0);
  EXPECT_DOUBLE_EQ(pinRequests[0].place.y, 0.5);
  EXPECT_EQ(inputNames, (std::vector<std::string>{"4 x"}));
  EXPECT_EQ(outputNames, (std::vector<std::string>{"2 x * 2"}));
}

}  // namespace
