// Component nodes: the generic-format wires of a new node.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ComponentNodes.h"
#include "ConnectionModel.h"
#include "DiagramPins.h"
#include "DiagramRenderer.h"
#include "EditingViewFixture.h"
#include "EditorRes.h"
#include "EditorTestSupport.h"
#include "ElemObjectUIEdit.h"
#include "testing/framework/FakeEngine.h"
#include "testing/framework/HostWindow.h"
#include "testing/framework/MessageBoxCapture.h"
#include "engine/include/TolqMessages.h"

using namespace tolq::editor;
using namespace tolq::editor::testing;

// ---------------------------------------------------------------------------------------
// Generic-format wires of a new node
// ---------------------------------------------------------------------------------------
TEST(ComponentNodes, GenericPinsAreWiredByFormatAndKind) {
  constexpr int g = FORMAT_GUIMESSAGE, element = -5000, framework = -3;
  // The pins differ in nothing but their format, so position or flags cannot explain a wire.
  auto flagged = [](int format) { return PinRecord{0, 1, 0, PINSIDE_LEFT, 0.0, 0.5, format, 0}; };
  // A wire reads source element, its output, target element, its input; element 0 is the boundary.
  // {9, 3, 4, 2} therefore joins output 3 of the new node to input 2 of the other, both of the
  // element format.
  const struct Case {
    const char* what;
    int newKind, otherKind;
    std::vector<std::vector<int32_t>> wires;
  } cases[] = {
      {"a component with a diagram: framework formats to the boundary, GUI chained",
       KIND_DIAGRAM, KIND_ELEMENTARY, {{9, 0, 0, 0}, {0, 0, 9, 0}, {9, 1, 4, 1}, {4, 1, 9, 1}}},
      {"an elementary element: element formats with the component, then as above",
       KIND_ELEMENTARY, KIND_DIAGRAM,
       {{9, 3, 4, 2}, {4, 0, 9, 2}, {9, 0, 0, 0}, {0, 0, 9, 0}, {9, 1, 4, 1}, {4, 1, 9, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Built anew for each case, so that nothing written into the records carries over to the next
    // one.
    PinRecord boundaryIn[1] = {flagged(framework)}, boundaryOut[1] = {flagged(framework)};
    PinRecord newIn[3] = {flagged(framework), flagged(g), flagged(element)};
    // Two GUI outputs here meet two GUI inputs of the other node, yet one wire is expected, from
    // output 1 to input 1; output 2 and input 0 stay free.
    PinRecord newOut[4] = {flagged(framework), flagged(g), flagged(g), flagged(element)};
    PinRecord otherIn[3] = {flagged(g), flagged(g), flagged(element)};
    PinRecord otherOut[2] = {flagged(element), flagged(g)};
    TypeDescriptor boundaryType{}, newType{}, otherType{};
    boundaryType.tableA = {1, 1, boundaryIn};
    boundaryType.tableB = {1, 1, boundaryOut};
    newType.tableA = {3, 3, newIn};
    newType.tableB = {4, 4, newOut};
    otherType.tableA = {3, 3, otherIn};
    otherType.tableB = {2, 2, otherOut};
    // The boundary keeps the zeroed elementId, which is the 0 in the expected wires.
    ComponentNode boundary{}, fresh{}, other{};
    boundary.kind = KIND_DIAGRAM;
    boundary.descriptor = &boundaryType;
    fresh.elementId = 9;
    fresh.kind = c.newKind;
    fresh.descriptor = &newType;
    other.elementId = 4;
    other.kind = c.otherKind;
    other.descriptor = &otherType;
    // The new node is already linked in, behind the other one, when its pins are bound.
    other.next = &fresh;
    const ComponentRecord root{&other, &boundary};

    tolq::testing::FakeEngineInstance instance;
    BindGenericPins(&instance, root, fresh);
    std::vector<std::vector<int32_t>> wires;
    // Other engine calls are passed over; the comparison covers the connections and their order,
    // element formats before framework ones and GUI last.
    for (const auto& call : instance.Calls())
      if (call.slot == FakeEngineInstance::kConnect)
        wires.push_back(call.args);
    EXPECT_EQ(wires, c.wires);
  }
}
