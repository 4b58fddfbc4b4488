// The state memory against the recording generation service: the element files it loads per
// state format, the order of its calls, its wiring and presets by mode, and its face drawn at
// the pin positions the service reports. Its own program: the recording service is the only
// one registered in it.
#include <gtest/gtest.h>

#include <windows.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Face.h"
#include "FaceReadBack.h"
#include "FakeGenerationService.h"
#include "testing/framework/FakeMessageEngine.h"
#include "StateMemory.h"
#include "engine/include/TolqMessages.h"

namespace {

using tolq::gen::CGeneratorStateMem;
using tolq::testing::FakeCall;
using tolq::testing::FakeGeneration;
using tolq::testing::FakeObject;
using Service = tolq::testing::FakeGenerationService;
using Transaction = tolq::testing::FakeGenerationTransaction;
using Mode = CGeneratorStateMem::Mode;

constexpr int kDiagram = 11;
constexpr int kContainer = 4;
constexpr int kSelf = 2;
// Each generation's loaded elements are numbered from here, in load order.
constexpr int kFirstElement = 100;

// A connection as Connect receives it: element 0 is the container's boundary.
struct Wire {
  int fromElement, fromPin, toElement, toPin;
  bool operator==(const Wire&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Wire& w) {
  return out << "(" << w.fromElement << "." << w.fromPin << " -> " << w.toElement << "." << w.toPin << ")";
}

class StateMemoryCalls : public ::testing::Test {
 protected:
  // The generator as the engine introduces it: element 2 inside container 4 of diagram 11.
  void SetUp() override {
    tolq::testing::FakeScpuContext context({kContainer}, kSelf);
    int diagram = kDiagram;
    BSTMESSAGE instanceId{STDMSG_INSTANCEID, nullptr, 0, &diagram};
    generator.MessageToElObj(context.get(), kSelf, 1, &instanceId);
    fake.service.SetHandler(Service::kLoadElement, [this](const FakeCall& call) -> intptr_t {
      loaded.emplace_back(call.Arg<const char*>(1));
      *call.Arg<int*>(3) = 0;
      *call.Arg<int*>(4) = nextElement++;
      *call.Arg<int*>(5) = 0;
      return S_OK;
    });
  }
  int Generate(Mode mode, const std::vector<int32_t>& states) {
    generator.SetOutputMode(mode);
    generator.SetStates(states);
    fake.log.Clear();
    loaded.clear();
    nextElement = kFirstElement;
    return generator.Generate();
  }
  // The calls a fake received (the log names it by its FakeObject part).
  std::vector<const FakeCall*> CallsOf(const FakeObject* object, int slot) const {
    std::vector<const FakeCall*> calls;
    for (const FakeCall& call : fake.log.Calls())
      if (call.object == object && call.slot == slot)
        calls.push_back(&call);
    return calls;
  }

  // The connections the generation made, in order.
  std::vector<Wire> Wired() const {
    std::vector<Wire> wired;
    for (const FakeCall* call : CallsOf(&fake.service, Service::kConnect))
      wired.push_back({call->args[1], call->args[2], call->args[3], call->args[4]});
    return wired;
  }

  FakeGeneration fake;
  CGeneratorStateMem generator;
  std::vector<std::string> loaded;  // the element files, in load order
  int nextElement = kFirstElement;
};

TEST_F(StateMemoryCalls, LoadsTheThreeElementFilesOfEachStateFormatInStateOrder) {
  // An Impuls state gets no elements and takes no ids.
  ASSERT_EQ(Generate(Mode::kImmediate, {FORMAT_BOOL, FORMAT_IMPULS, FORMAT_FLOAT, FORMAT_INTEGER, FORMAT_STRING}), 1);
  const std::vector<std::string> expected = {
      "bool_ifelse.gec",   "BoolToImpuls.gec",   "MemoryBool.gec",    //
      "float_ifelse.gec",  "floatToImpuls.gec",  "MemoryFloat.gec",   //
      "int_ifelse.gec",    "intToImpuls.gec",    "MemoryInt.gec",     //
      "string_ifelse.gec", "StringToImpuls.gec", "MemoryString.gec",
  };
  EXPECT_EQ(loaded, expected);
  const auto loads = CallsOf(&fake.service, Service::kLoadElement);
  ASSERT_FALSE(loads.empty());
  const int32_t handle = loads[0]->args[0];
  for (const FakeCall* call : loads) {
    EXPECT_EQ(call->args[0], handle);
    EXPECT_EQ(call->args[2], 1);
  }
  // The Impuls state keeps its pins, boundary input and output 3, but nothing is wired to them.
  EXPECT_EQ(fake.service.InputPins(handle),
            (std::vector<int>{FORMAT_IMPULS, FORMAT_BOOL, FORMAT_IMPULS, FORMAT_FLOAT, FORMAT_INTEGER, FORMAT_STRING}));
  for (const FakeCall* call : CallsOf(&fake.service, Service::kConnect)) {
    EXPECT_FALSE(call->args[1] == 0 && call->args[2] == 3) << "from boundary input 3";
    EXPECT_FALSE(call->args[3] == 0 && call->args[4] == 3) << "to boundary output 3";
  }
}

TEST_F(StateMemoryCalls, GeneratesInOrderAndWiresTheBurstPresettingTheConditionsByMode) {
  // I, P, M of the Integer state 100..102, of the String state 103..105; output 4 ends.
  const int i1 = kFirstElement, p1 = i1 + 1, m1 = i1 + 2, i2 = i1 + 3, p2 = i1 + 4, m2 = i1 + 5;
  const std::vector<Wire> wiring = {
      {p1, 1, 0, 1},  {p2, 1, 0, 1},                                  // every pulse starts the output
      {0, 1, 0, 1},                                                   // so does the request
      {0, 1, m1, 1},  {0, 1, m2, 1},                                  // the request reads every memory
      {0, 1, 0, 4},                                                   // and ends the output
      {0, 2, m1, 2},  {0, 3, m2, 2},                                  // new states are stored
      {0, 2, i1, 1},  {0, 3, i2, 1},                                  // and pass their if-else
      {i1, 1, p1, 1}, {i2, 1, p2, 1},                                 // to their pulse element
      {p1, 1, m1, 1}, {p1, 1, m2, 1}, {p2, 1, m1, 1}, {p2, 1, m2, 1}, // each pulse reads all
      {m1, 1, 0, 2},  {m2, 1, 0, 3},                                  // memories to the outputs
      {p1, 1, 0, 4},  {p2, 1, 0, 4},                                  // each pulse ends the output
  };
  const struct {
    Mode mode;
    int32_t condition;
  } modes[] = {{Mode::kImmediate, 1}, {Mode::kOnRequest, 0}};
  for (const auto& m : modes) {
    SCOPED_TRACE(m.condition);
    ASSERT_EQ(Generate(m.mode, {FORMAT_INTEGER, FORMAT_STRING}), 1);

    // The steps in order, each of its calls together.
    const std::map<std::pair<const FakeObject*, int>, std::string> steps = {
        {{&fake.transaction, Transaction::kBegin}, "Begin"},
        {{&fake.service, Service::kLoadElement}, "LoadElement"},
        {{&fake.service, Service::kAddInputPin}, "Pins"},
        {{&fake.service, Service::kAddOutputPin}, "Pins"},
        {{&fake.service, Service::kConnect}, "Connect"},
        {{&fake.service, Service::kPresetElementInput}, "Preset"},
        {{&fake.service, Service::kGetInputPinPosition}, "PinPosition"},
        {{&fake.service, Service::kSetFaceBitmap}, "Face"},
        {{&fake.service, Service::kSetElementData}, "ElementData"},
        {{&fake.transaction, Transaction::kCommit}, "Commit"},
    };
    std::vector<std::string> order;
    for (const FakeCall& call : fake.log.Calls()) {
      const auto step = steps.find({static_cast<const FakeObject*>(call.object), call.slot});
      if (step != steps.end() && (order.empty() || order.back() != step->second))
        order.push_back(step->second);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"Begin", "LoadElement", "Pins", "Connect", "Preset", "PinPosition",
                                               "Face", "ElementData", "Commit"}))
        << fake.log.Describe();

    EXPECT_EQ(Wired(), wiring);

    // The condition of each if-else (its input 2) in the generation's context, element 1 the
    // containing one.
    const auto presets = CallsOf(&fake.service, Service::kPresetElementInput);
    ASSERT_EQ(presets.size(), 2u);
    const int ifElse[] = {i1, i2};
    for (std::size_t k = 0; k < presets.size(); ++k) {
      EXPECT_EQ(presets[k]->args[1], 1);
      EXPECT_EQ(presets[k]->args[2], ifElse[k]);
      EXPECT_EQ(presets[k]->args[3], 2);
      EXPECT_EQ(*presets[k]->Arg<const int32_t*>(4), m.condition);
    }
    // Boundary pins: the request and the two states in; start, the two states and end out.
    const int32_t handle = CallsOf(&fake.service, Service::kLoadElement)[0]->args[0];
    EXPECT_EQ(fake.service.InputPins(handle), (std::vector<int>{FORMAT_IMPULS, FORMAT_INTEGER, FORMAT_STRING}));
    EXPECT_EQ(fake.service.OutputPins(handle).size(), 4u);
  }
}

TEST_F(StateMemoryCalls, AStateWithAnElementThatDidNotLoadIsLeftUnwired) {
  // The service answers id 0, the container's own, for one file; the others number on.
  const char* missing = nullptr;
  fake.service.SetHandler(Service::kLoadElement, [this, &missing](const FakeCall& call) -> intptr_t {
    const std::string file = call.Arg<const char*>(1);
    loaded.push_back(file);
    *call.Arg<int*>(3) = 0;
    *call.Arg<int*>(4) = file == missing ? 0 : nextElement++;
    *call.Arg<int*>(5) = 0;
    return file == missing ? S_FALSE : S_OK;
  });
  // The String state's I, P and M take 102..104 in every row: the request and its burst alone.
  const int i2 = kFirstElement + 2, p2 = i2 + 1, m2 = i2 + 2;
  const std::vector<Wire> wiring = {
      {p2, 1, 0, 1}, {0, 1, 0, 1}, {0, 1, m2, 1}, {0, 1, 0, 4}, {0, 3, m2, 2},
      {0, 3, i2, 1}, {i2, 1, p2, 1}, {p2, 1, m2, 1}, {m2, 1, 0, 3}, {p2, 1, 0, 4},
  };
  for (const char* file : {"int_ifelse.gec", "intToImpuls.gec", "MemoryInt.gec"}) {
    SCOPED_TRACE(file);
    missing = file;
    ASSERT_EQ(Generate(Mode::kImmediate, {FORMAT_INTEGER, FORMAT_STRING}), 1);
    EXPECT_EQ(Wired(), wiring);
    const auto presets = CallsOf(&fake.service, Service::kPresetElementInput);
    ASSERT_EQ(presets.size(), 1u);
    EXPECT_EQ(presets[0]->args[2], i2);
    EXPECT_EQ(CallsOf(&fake.transaction, Transaction::kCommit).size(), 1u);
  }
}

TEST_F(StateMemoryCalls, FaceDrawsTheRequestAndEachStateAtItsPinInItsColour) {
  // Input p at the vertical fraction p / 4: rows 9, 18 and 27 of a face 36 high.
  fake.service.SetHandler(Service::kGetInputPinPosition, [](const FakeCall& call) -> intptr_t {
    *call.Arg<PinPosition*>(2) = PinPosition{0.0, call.args[1] / 4.0};
    return S_OK;
  });
  tolq::gen::testing::Face face;
  fake.service.SetHandler(Service::kSetFaceBitmap, [&face](const FakeCall& call) -> intptr_t {
    const auto bitmap = call.Arg<HBITMAP>(1);
    BITMAP info{};
    GetObjectA(bitmap, sizeof info, &info);
    face = tolq::gen::testing::ReadFace(bitmap, info.bmWidth, info.bmHeight);
    return S_OK;
  });
  // The Integer wire colour is the one the service's format appearance gives.
  const COLORREF integer = static_cast<COLORREF>(Service::kAppearance[1]);
  using tolq::gen::kFaceBackground, tolq::gen::kFaceInk, tolq::gen::kFaceShadow;
  const struct {
    Mode mode;
    COLORREF rightOfBool, rightOfInteger;  // the stubs towards the outputs
  } modes[] = {{Mode::kImmediate, kFaceShadow, integer}, {Mode::kOnRequest, kFaceBackground, kFaceBackground}};
  for (const auto& m : modes) {
    SCOPED_TRACE(m.rightOfBool);
    face = {};
    ASSERT_EQ(Generate(m.mode, {FORMAT_BOOL, FORMAT_INTEGER}), 1);
    ASSERT_EQ(face.width, 26);
    ASSERT_EQ(face.height, 36);
    const struct {
      int x, y;
      COLORREF colour;
    } pixels[] = {
        {2, 9, kFaceInk},           {23, 9, kFaceInk},         // the request line
        {2, 18, kFaceShadow},       {10, 18, kFaceShadow},     // bool: its wire in dark grey
        {8, 16, kFaceShadow},       {17, 20, kFaceShadow},     // and its box
        {20, 18, m.rightOfBool},    {7, 15, kFaceBackground},  // the stub; above the box
        {2, 27, integer},           {12, 25, integer},         // Integer
        {20, 27, m.rightOfInteger}, {18, 27, m.rightOfInteger},
        {21, 3, kFaceInk},          {20, 4, kFaceInk},         // the plus sign
    };
    for (const auto& p : pixels)
      EXPECT_EQ(face.At(p.x, p.y), p.colour) << p.x << "," << p.y;
  }
}

}  // namespace
