// Removing a pin from a component of the symbol diagram: the engine is told, the component's
// table closes up, and the wires in the diagram's node memory name the new pin numbers.
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <vector>

#include "testing/framework/FakeEngine.h"
#include "SymbolNodes.h"
#include "designer/program/SymbolPins.h"
#include "ide/core/DocumentRecord.h"

namespace {

using tolq::designer::GetComponentNode;
using tolq::designer::RemoveSymbolInput;
using tolq::designer::RemoveSymbolOutput;
using tolq::testing::FakeCall;
using tolq::testing::FakeEngineInstance;

constexpr int kSymbolElement = 2;
constexpr int kConsumerElement = 3;
constexpr int kPinCount = tolq::testing::kSymbolPinCount;
constexpr int kFormats[kPinCount] = {tolq::testing::SymbolPinFormat(0), tolq::testing::SymbolPinFormat(1),
                                     tolq::testing::SymbolPinFormat(2)};
using TestNode = tolq::testing::SymbolNode;

// The diagram: its root (boundary) node, the editor's node, the symbol's component and a
// component its outputs are wired to. The engine's part is the recording instance.
class SymbolPinsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    editor_.node.next = &symbol_.node;
    symbol_.node.next = &consumer_.node;
    info_ = InfoRecord{&editor_.node, &root_.node};
    instance_.SetResultPtr(FakeEngineInstance::kGetInfo, &info_);
    instance_.AddRef();  // the record releases it
    record_.reset(NewDocumentRecord(nullptr, nullptr, nullptr, "Symbol.wvr"));
    ASSERT_TRUE(record_);
    record_->instance = &instance_;
  }

  // A wire arriving at `input` of `to`, coming from output `from` of `source`.
  ConnectionNode* Wire(TestNode& to, int input, TestNode& source, int from) {
    wires_.push_back(std::make_unique<ConnectionNode>());
    ConnectionNode* wire = wires_.back().get();
    wire->target = &source.node;
    wire->targetPin = from;
    wire->sourcePin = input;
    wire->source = &to.node;
    wire->next = to.lists[input];
    to.lists[input] = wire;
    return wire;
  }

  static std::vector<ConnectionNode*> ListOf(const TestNode& node, int input) {
    std::vector<ConnectionNode*> wires;
    for (ConnectionNode* wire = node.lists[input]; wire; wire = wire->next)
      wires.push_back(wire);
    return wires;
  }

  TestNode root_{0};
  TestNode editor_{1};
  TestNode symbol_{kSymbolElement};
  TestNode consumer_{kConsumerElement};
  InfoRecord info_{};
  FakeEngineInstance instance_{1};
  std::unique_ptr<DocumentRecord, DocumentRecordDeleter> record_;
  std::vector<std::unique_ptr<ConnectionNode>> wires_;
};

TEST_F(SymbolPinsTest, NodesAreCountedFromTheRoot) {
  EXPECT_EQ(GetComponentNode(record_.get(), 0), &root_.node);
  EXPECT_EQ(GetComponentNode(record_.get(), 1), &editor_.node);
  EXPECT_EQ(GetComponentNode(record_.get(), 3), &consumer_.node);
  EXPECT_EQ(GetComponentNode(record_.get(), 4), nullptr);
  EXPECT_EQ(GetComponentNode(record_.get(), -1), nullptr);
  EXPECT_EQ(GetComponentNode(nullptr, 0), nullptr);
}

// Output 0 of outputs 0, 1, 2 goes: the survivors are 0 and 1 with their formats, the freed
// entry is empty; the wire from the former output 2 (arriving at the root's input) names 1,
// the one from output 1 names 0, and the removed output's wire is gone from the memory.
TEST_F(SymbolPinsTest, RemovedOutputRenumbersTheLaterOutputsAndTheirWires) {
  Wire(consumer_, 0, symbol_, 0);
  ConnectionNode* fromSecond = Wire(consumer_, 1, symbol_, 1);
  ConnectionNode* fromThird = Wire(root_, 2, symbol_, 2);
  ConnectionNode* otherSource = Wire(consumer_, 1, editor_, 2);

  RemoveSymbolOutput(record_.get(), &symbol_.node, 0);

  const FakeCall* removed = instance_.LastCall(FakeEngineInstance::kTableAPinRemoved);
  ASSERT_NE(removed, nullptr);
  EXPECT_EQ(removed->Arg<int>(0), kSymbolElement);
  EXPECT_EQ(removed->Arg<int>(1), 0);
  EXPECT_EQ(instance_.CallCount(FakeEngineInstance::kRefresh), 1);
  const PinTable& outputs = symbol_.descriptor.tableA;
  ASSERT_EQ(outputs.count, 2);
  for (int pin = 0; pin < 2; ++pin) {
    EXPECT_EQ(outputs.pins[pin].index, pin);
    EXPECT_EQ(outputs.pins[pin].format, kFormats[pin + 1]);
  }
  EXPECT_EQ(outputs.pins[2].index, 2);
  EXPECT_EQ(outputs.pins[2].format, 0);
  EXPECT_EQ(fromThird->targetPin, 1);
  EXPECT_EQ(fromSecond->targetPin, 0);
  EXPECT_EQ(otherSource->targetPin, 2);  // another component's output keeps its number
  EXPECT_EQ(ListOf(consumer_, 0), std::vector<ConnectionNode*>{});
  EXPECT_EQ(ListOf(consumer_, 1), (std::vector<ConnectionNode*>{otherSource, fromSecond}));
  // The inputs are untouched.
  EXPECT_EQ(symbol_.descriptor.tableB.count, kPinCount);
}

// Input 1 of three goes: input 2 moves to 1 with its arriving wires, which name input 1; the
// removed input's wires leave the node memory and the freed list is empty.
TEST_F(SymbolPinsTest, RemovedInputMovesTheLaterInputsWithTheirWires) {
  Wire(symbol_, 1, consumer_, 0);
  ConnectionNode* atFirst = Wire(symbol_, 0, consumer_, 1);
  ConnectionNode* atThird = Wire(symbol_, 2, consumer_, 2);

  RemoveSymbolInput(record_.get(), &symbol_.node, 1);

  const FakeCall* removed = instance_.LastCall(FakeEngineInstance::kTableBPinRemoved);
  ASSERT_NE(removed, nullptr);
  EXPECT_EQ(removed->Arg<int>(0), kSymbolElement);
  EXPECT_EQ(removed->Arg<int>(1), 1);
  EXPECT_EQ(instance_.CallCount(FakeEngineInstance::kTableAPinRemoved), 0);
  const PinTable& inputs = symbol_.descriptor.tableB;
  ASSERT_EQ(inputs.count, 2);
  EXPECT_EQ(inputs.pins[1].index, 1);
  EXPECT_EQ(inputs.pins[1].format, kFormats[2]);
  EXPECT_EQ(inputs.pins[2].index, 2);
  EXPECT_EQ(inputs.pins[2].format, 0);
  EXPECT_EQ(ListOf(symbol_, 0), std::vector<ConnectionNode*>{atFirst});
  EXPECT_EQ(ListOf(symbol_, 1), std::vector<ConnectionNode*>{atThird});
  EXPECT_EQ(ListOf(symbol_, 2), std::vector<ConnectionNode*>{});
  EXPECT_EQ(atThird->sourcePin, 1);
  EXPECT_EQ(atFirst->sourcePin, 0);
}

// A pin that does not exist changes nothing in the memory; no node or no diagram: nothing.
TEST_F(SymbolPinsTest, PinsOutsideTheTableChangeNothing) {
  ConnectionNode* wire = Wire(consumer_, 0, symbol_, 2);
  for (int index : {-1, kPinCount}) {
    SCOPED_TRACE(index);
    RemoveSymbolOutput(record_.get(), &symbol_.node, index);
    RemoveSymbolInput(record_.get(), &symbol_.node, index);
    EXPECT_EQ(symbol_.descriptor.tableA.count, kPinCount);
    EXPECT_EQ(symbol_.descriptor.tableB.count, kPinCount);
    EXPECT_EQ(wire->targetPin, 2);
  }
  const int calls = instance_.CallCount(FakeEngineInstance::kTableAPinRemoved);
  RemoveSymbolOutput(record_.get(), nullptr, 0);
  RemoveSymbolOutput(nullptr, &symbol_.node, 0);
  RemoveSymbolInput(nullptr, &symbol_.node, 0);
  EXPECT_EQ(instance_.CallCount(FakeEngineInstance::kTableAPinRemoved), calls);
  EXPECT_EQ(symbol_.descriptor.tableA.count, kPinCount);
}

}  // namespace
