// Two adders of the editor's own element file side by side in a real engine diagram, with
// their pins laid out, and the helpers that read the diagram's pins and connections.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "editor/ConnectionModel.h"
#include "editor/ElemObjectUIEdit.h"
#include "EngineEditorFixture.h"
#include "editor/PickGeometry.h"

namespace tolq::editor::testing {

// The pick code of the pin of `node` named `name` (inputs first), or 0.
inline int PinCode(const ComponentNode* node, const char* name) {
  for (int first : {kCodeInputFirst, kCodeOutputFirst}) {
    const PinTable& table = first == kCodeInputFirst ? node->descriptor->tableA : node->descriptor->tableB;
    for (int i = 0; i < table.count; ++i) {
      const char* pinName = PinNameOf(node, first + i);
      if (pinName && std::strcmp(pinName, name) == 0)
        return first + i;
    }
  }
  return 0;
}

// The connections of the diagram as {source id, output, target id, input}.
inline std::vector<std::vector<int>> Connections(const ComponentRecord* root) {
  std::vector<std::vector<int>> found;
  tolq::editor::ForEachConnection(root, [&](ConnectionNode* c, int) {
    found.push_back({c->source ? c->source->elementId : -1, c->sourcePin, c->target ? c->target->elementId : -1,
                     c->targetPin});
    return true;
  });
  return found;
}

// Two adders side by side, each 60 by 40: inputs on the left edge ("Wert" at a quarter of
// the height, "Puls" at three quarters), the output "Summe" in the middle of the right edge.
class DrawnConnections : public EngineEditor {
 protected:
  static constexpr SIZE kSize{60, 40};
  std::vector<Placement> Placements() const override {
    return {{"EditorTestAdder.gec", {100, 100}, kSize}, {"EditorTestAdder.gec", {250, 100}, kSize}};
  }
  void Prepare(ComponentNode* node) override {
    struct Layout {
      const char* name;
      int side;
      double x, y;
    };
    for (const Layout& l : {Layout{"Wert", PINSIDE_LEFT, 0.0, 0.25}, Layout{"Puls", PINSIDE_LEFT, 0.0, 0.75},
                            Layout{"Summe", PINSIDE_RIGHT, 1.0, 0.5}}) {
      const int code = PinCode(node, l.name);
      ASSERT_NE(code, 0) << l.name;
      auto* pin = const_cast<PinRecord*>(PinOf(node, code));
      pin->present = 1;
      pin->side = l.side;
      pin->x = l.x;
      pin->y = l.y;
    }
  }
  // The wire from the first adder's sum to the second's value, drawn with two clicks.
  void DrawWireBetweenAdders() {
    Click(OnOutput({100, 100}));
    Click(OnValueInput({250, 100}));
  }
  int SumOutput() const { return PinCode(placed_[0], "Summe") - kCodeOutputFirst; }
  int ValueInput() const { return PinCode(placed_[1], "Wert") - kCodeInputFirst; }
  // Points within the pick areas beside the pins of a component centred at `centre`.
  static POINT OnValueInput(POINT centre) { return {centre.x - kSize.cx / 2 - 6, centre.y - kSize.cy / 4}; }
  static POINT OnPulseInput(POINT centre) { return {centre.x - kSize.cx / 2 - 6, centre.y + kSize.cy / 4}; }
  static POINT OnOutput(POINT centre) { return {centre.x + kSize.cx / 2 + 5, centre.y}; }
};

}  // namespace tolq::editor::testing
