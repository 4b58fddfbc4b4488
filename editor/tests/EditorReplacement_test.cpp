// Replacing components of a real engine diagram: one component through its menu command and
// the file box, and every occurrence of a type as the development environment asks for it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../../ide/tests/FileBoxDriver.h"
#include "ConnectionModel.h"
#include "EditorRes.h"
#include "EngineServices.h"
#include "ElemObjectUIEdit.h"
#include "EngineEditorFixture.h"
#include "MessageBoxCapture.h"
#include "TwoAdders.h"

using namespace tolq::editor;
using namespace tolq::editor::testing;

namespace {

// Two sources feed both inputs of a pair; its sum feeds a sink's value, its pulse the sink's
// pulse. A second pair stands apart.
class Replacement : public EngineEditor {
 protected:
  static constexpr POINT kSource{60, 60}, kSecondSource{60, 200}, kPair{200, 120}, kSink{340, 120},
                         kOtherPair{200, 250};
  std::vector<Placement> Placements() const override {
    return {{"EditorTestAdder.gec", kSource, {40, 30}},
            {"EditorTestAdder.gec", kSecondSource, {40, 30}},
            {"EditorTestPair.gec", kPair, {40, 30}},
            {"EditorTestAdder.gec", kSink, {40, 30}},
            {"EditorTestPair.gec", kOtherPair, {40, 30}}};
  }
  void TearDown() override {
    EngineEditor::TearDown();
    tolq::ReleaseSystemService();   // the wiring helpers took the real one in this process
  }
  ComponentNode* Source() const { return placed_[0]; }
  ComponentNode* SecondSource() const { return placed_[1]; }
  ComponentNode* Pair() const { return placed_[2]; }
  ComponentNode* Sink() const { return placed_[3]; }
  ComponentNode* OtherPair() const { return placed_[4]; }

  static int Input(const ComponentNode* node, const char* name) { return PinCode(node, name) - kCodeInputFirst; }
  static int Output(const ComponentNode* node, const char* name) { return PinCode(node, name) - kCodeOutputFirst; }

  // An engine wire and its drawn connection.
  void Wire(ComponentNode* source, const char* output, ComponentNode* target, const char* input) {
    const int out = Output(source, output), in = Input(target, input);
    ASSERT_GE(out, 0) << output;
    ASSERT_GE(in, 0) << input;
    ASSERT_EQ(instance_->Connect(source->elementId, out, target->elementId, in), ENGINE_OK);
    const POINT points[2] = {{source->x + 25, source->y}, {target->x - 25, target->y}};
    ASSERT_NE(CreateConnection(root_, source, out, target, in, points, 2), nullptr);
  }
  void WirePair() {
    Wire(Source(), "Summe", Pair(), "A");
    Wire(SecondSource(), "Summe", Pair(), "B");
    Wire(Pair(), "Summe", Sink(), "Wert");
    Wire(Pair(), "Puls", Sink(), "Puls");
  }
  void Command(int id) {
    CommandRecord record{0, nullptr, 0, id};
    GUIMESSAGE gui{GUIMSG_COMMAND, nullptr, 0, &record};
    instance_->SendGuiMessage(&gui);
  }
  ComponentNode* NodeOf(int id) const {
    for (ComponentNode* n = root_->firstNode; n; n = n->next)
      if (n->elementId == id)
        return n;
    return nullptr;
  }
  // The component ids that were not there before.
  std::vector<int> NewIds(const std::vector<int>& before) const {
    std::vector<int> added;
    for (int id : ComponentIds())
      if (std::find(before.begin(), before.end(), id) == before.end())
        added.push_back(id);
    return added;
  }
  bool EngineWire(int source, int output, int target, int input) const {
    int info = 0;
    return instance_->GetConnectionInfo(source, output, target, input, &info) == ENGINE_OK;
  }
  static std::string Staged(const char* file) { return tolq::testing::StagedPath((std::string("gen/") + file).c_str()); }
};

TEST_F(Replacement, TheMenuCommandReplacesAComponentAndItsWiresFollowThePins) {
  WirePair();
  const int pairId = Pair()->elementId;
  const std::vector<int> before = ComponentIds();
  Click(kPair);
  ASSERT_EQ(Received(HM_MARKED) > 0, true);
  const std::string triple = Staged("EditorTestTriple.gec");
  tolq::testing::FileBoxDriver files(triple.c_str());
  Command(IDC_ED_REPLACE);
  ASSERT_TRUE(files.Answered());
  EXPECT_EQ(files.Seen().title, "Modan ersetzen");

  const std::vector<int> added = NewIds(before);
  ASSERT_EQ(added.size(), 1u);
  EXPECT_EQ(NodeOf(pairId), nullptr) << "the old component left the diagram";
  ComponentNode* made = NodeOf(added[0]);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->x, kPair.x);
  EXPECT_EQ(made->y, kPair.y);
  ASSERT_NE(PinCode(made, "C"), 0) << "the new component is the triple";
  const int a = Input(made, "A"), b = Input(made, "B"), sum = Output(made, "Summe");
  // The drawn connections: both inputs in position order, the sum; the pulse is dropped.
  std::vector<std::vector<int>> expected{
      {Source()->elementId, Output(Source(), "Summe"), made->elementId, a},
      {SecondSource()->elementId, Output(SecondSource(), "Summe"), made->elementId, b},
      {made->elementId, sum, Sink()->elementId, Input(Sink(), "Wert")}};
  std::vector<std::vector<int>> drawn = Connections(root_);
  std::sort(drawn.begin(), drawn.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(drawn, expected);
  // The engine's wires are the same.
  EXPECT_TRUE(EngineWire(Source()->elementId, Output(Source(), "Summe"), made->elementId, a));
  EXPECT_TRUE(EngineWire(SecondSource()->elementId, Output(SecondSource(), "Summe"), made->elementId, b));
  EXPECT_TRUE(EngineWire(made->elementId, sum, Sink()->elementId, Input(Sink(), "Wert")));
  EXPECT_FALSE(EngineWire(made->elementId, sum, Sink()->elementId, Input(Sink(), "Puls")));
  EXPECT_GE(Received(HM_PROGRESSBEGIN, 8), 1);
  EXPECT_GE(Received(HM_PROGRESSEND, 8), 1);
}

TEST_F(Replacement, AFileThatCannotBeLoadedOrCancellingChangesNothing) {
  WirePair();
  const std::vector<int> ids = ComponentIds();
  std::vector<std::vector<int>> wires = Connections(root_);
  Click(kPair);
  struct Case {
    const char* what;
    std::string file;   // empty: the box is cancelled
  };
  const Case cases[] = {{"cancelled", ""}, {"missing file", "C:\\nowhere\\missing.wvr"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tolq::testing::MessageBoxCapture boxes;
    tolq::testing::FileBoxDriver files(c.file.empty() ? nullptr : c.file.c_str());
    Command(IDC_ED_REPLACE);
    EXPECT_EQ(ComponentIds(), ids);
    EXPECT_EQ(Connections(root_), wires);
  }
}

TEST_F(Replacement, TheTypeIsReplacedInEveryOccurrenceWithEqualShares) {
  WirePair();
  EngineInstance* loaded = nullptr;
  const std::string triple = Staged("EditorTestTriple.gec");
  ASSERT_EQ(service_->LoadDiagram(triple.c_str(), &loaded), ENGINE_OK);
  auto contents = tolq::ComPtr<EngineInstance>::Adopt(loaded);
  const std::vector<int> before = ComponentIds();
  int first[] = {Pair()->elementId}, second[] = {OtherPair()->elementId};
  int* paths[] = {first, second};
  int lengths[] = {1, 1};
  Gui41Record replace{-1, nullptr, contents->GetId(), nullptr, paths, lengths, 2};
  host_.ClearReceived();
  GUIMESSAGE pending{GUIMSG_REPLACE, nullptr, 0, &replace};
  instance_->SendGuiMessage(&pending);
  EXPECT_EQ(NewIds(before).size(), 0u) << "the replacement waits for the end of the request";
  GUIMESSAGE done{GUIMSG_REPLACEDONE, nullptr, 0, nullptr};
  instance_->SendGuiMessage(&done);

  const std::vector<int> added = NewIds(before);
  ASSERT_EQ(added.size(), 2u);
  for (int id : added)
    EXPECT_NE(PinCode(NodeOf(id), "C"), 0);
  // Each occurrence has 48 % of the progress, from 2 and from 50.
  std::vector<std::pair<WPARAM, LPARAM>> ranges;
  for (const auto& m : host_.Received())
    if (m.message == HM_PROGRESSRANGE)
      ranges.emplace_back(m.wParam, m.lParam);
  EXPECT_NE(std::find(ranges.begin(), ranges.end(), std::pair<WPARAM, LPARAM>{2, 50}), ranges.end());
  EXPECT_NE(std::find(ranges.begin(), ranges.end(), std::pair<WPARAM, LPARAM>{50, 98}), ranges.end());
  EXPECT_TRUE(EngineWire(Source()->elementId, Output(Source(), "Summe"), added[0], Input(NodeOf(added[0]), "A")));

  // Saved and opened again, the diagram holds the triple in both places.
  TemporaryFile saved("tolq_editor_replaced.wvr");
  ASSERT_EQ(instance_->Save(saved.c_str()), 0);
  EngineInstance* reopened = nullptr;
  ASSERT_EQ(service_->LoadDiagram(saved.c_str(), &reopened), ENGINE_OK);
  auto again = tolq::ComPtr<EngineInstance>::Adopt(reopened);
  int triples = 0, pairs = 0;
  for (ComponentNode* n = again->GetComponent(1)->firstNode; n; n = n->next) {
    triples += PinCode(n, "C") != 0 && PinCode(n, "Summe") != 0 ? 1 : 0;
    pairs += PinCode(n, "Puls") != 0 && PinCode(n, "B") != 0 ? 1 : 0;
  }
  EXPECT_EQ(triples, 2);
  EXPECT_EQ(pairs, 0);
}

}  // namespace
