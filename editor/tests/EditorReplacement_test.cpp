// Replacing components of a real engine diagram: one component through its menu command and
// the file box, and every occurrence of a type as the development environment asks for it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "testing/framework/FileBoxDriver.h"
#include "ConnectionModel.h"
#include "EditorRes.h"
#include "framework/EngineServices.h"
#include "ElemObjectUIEdit.h"
#include "testing/editor/EngineEditorFixture.h"
#include "testing/framework/MessageBoxCapture.h"
#include "testing/framework/recording/RecordersInDiagram.h"
#include "testing/editor/TwoAdders.h"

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

// At run time the kept wires carry values through the new component: a number sent into the
// first source comes out of it one greater, goes through the triple's first input (one
// greater again) and reaches the sink, whose sum a recorder hears.
TEST_F(Replacement, AValueSentAtRunTimeFlowsThroughTheNewComponent) {
  using tolq::testlib::Heard;
  tolq::testlib::RegisterRecordingLibrary();
  WirePair();
  const int source = tolq::testlib::SourceInto(instance_.get(), Source()->elementId, Input(Source(), "Wert"));
  Heard atSink;
  tolq::testlib::SinkFrom(instance_.get(), Sink()->elementId, Output(Sink(), "Summe"), &atSink);
  const int sent = 40;
  tolq::testlib::SendNow(instance_.get(), source, &sent, sizeof sent);
  ASSERT_EQ(atSink.integers, std::vector<int>{43}) << "through the pair before the replacement";

  const std::vector<int> before = ComponentIds();
  Click(kPair);
  const std::string triple = Staged("EditorTestTriple.gec");
  tolq::testing::FileBoxDriver files(triple.c_str());
  Command(IDC_ED_REPLACE);
  const std::vector<int> added = NewIds(before);
  ASSERT_EQ(added.size(), 1u);
  ComponentNode* made = NodeOf(added[0]);
  ASSERT_NE(made, nullptr);
  Heard atTriple;
  tolq::testlib::SinkFrom(instance_.get(), made->elementId, Output(made, "Summe"), &atTriple);

  atSink.integers.clear();
  tolq::testlib::SendNow(instance_.get(), source, &sent, sizeof sent);
  EXPECT_EQ(atTriple.integers, std::vector<int>{42}) << "the triple's sum";
  EXPECT_EQ(atSink.integers, std::vector<int>{43}) << "through the triple into the sink";
}

// "Save as" of a selected component writes its own diagram to the chosen file: opened from
// there it is a diagram with the component's pins; the diagram it came from keeps it.
TEST_F(Replacement, TheSelectedComponentIsSavedAsADiagramOfItsOwn) {
  WirePair();
  const std::vector<int> ids = ComponentIds();
  Click(kPair);
  TemporaryFile target("tolq_editor_saved_pair.wvr");
  DeleteFileA(target.c_str());
  tolq::testing::FileBoxDriver files(target.c_str());
  Command(IDC_ED_SAVE_AS);
  ASSERT_TRUE(files.Answered());
  EXPECT_EQ(files.Seen().title, "Speichern unter");
  EngineInstance* opened = nullptr;
  ASSERT_EQ(service_->LoadDiagram(target.c_str(), &opened), ENGINE_OK);
  auto saved = tolq::ComPtr<EngineInstance>::Adopt(opened);
  const ComponentNode* boundary = saved->GetComponent(1)->boundary;
  ASSERT_NE(boundary, nullptr);
  for (const char* pin : {"A", "B", "Summe", "Puls"})
    EXPECT_NE(PinCode(boundary, pin), 0) << pin;
  EXPECT_EQ(ComponentIds(), ids);
  EXPECT_EQ(NodeOf(Pair()->elementId), Pair());

  // Cancelled, nothing is written.
  DeleteFileA(target.c_str());
  tolq::testing::FileBoxDriver cancelled(nullptr);
  Command(IDC_ED_SAVE_AS);
  EXPECT_TRUE(cancelled.Answered());
  EXPECT_EQ(GetFileAttributesA(target.c_str()), INVALID_FILE_ATTRIBUTES);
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

namespace {

// The replacement fixture with a holder: a component of its own diagram file in which a
// pair's sum feeds an adder.
class NestedReplacement : public Replacement {
 protected:
  static constexpr POINT kHolder{60, 250};
  void SetUp() override {
    Replacement::SetUp();
    if (HasFatalFailure())
      return;
    MakeHolderFile();
    if (HasFatalFailure())
      return;
    holder_ = PlaceComponentFromPath(instance_.get(), root_, holderFile_.c_str(), kHolder, SIZE{40, 30});
    ASSERT_NE(holder_, nullptr);
    ASSERT_EQ(holder_->kind, KIND_DIAGRAM);
  }

  // The holder's diagram: a pair and an adder, the pair's sum wired to the adder's value.
  void MakeHolderFile() {
    EngineInstance* created = nullptr;
    ASSERT_EQ(service_->NewDiagram("holder.wvr", &created), ENGINE_OK);
    auto holder = tolq::ComPtr<EngineInstance>::Adopt(created);
    int id = -1, identity = -1;
    ASSERT_EQ(CreateElementOf(*holder.get(), CLSID_TolqEdit, 1, &id, &identity), ENGINE_OK);
    ComponentRecord* root = holder->GetComponent(1);
    ASSERT_NE(root, nullptr);
    ComponentNode* pair = PlaceComponentFromFile(holder.get(), root, "EditorTestPair.gec", {100, 100}, {40, 30});
    ComponentNode* adder = PlaceComponentFromFile(holder.get(), root, "EditorTestAdder.gec", {250, 100}, {40, 30});
    ASSERT_NE(pair, nullptr);
    ASSERT_NE(adder, nullptr);
    const int out = Output(pair, "Summe"), in = Input(adder, "Wert");
    ASSERT_EQ(holder->Connect(pair->elementId, out, adder->elementId, in), ENGINE_OK);
    const POINT points[2] = {{125, 100}, {225, 100}};
    ASSERT_NE(CreateConnection(root, pair, out, adder, in, points, 2), nullptr);
    ASSERT_EQ(holder->Save(holderFile_.c_str()), 0);
  }
  // The level of the holder's diagram in `instance`.
  static ComponentRecord* HolderLevel(EngineInstance* instance, const ComponentNode* holder) {
    return instance->GetComponent(holder->identity);
  }
  // The first component of `record` that has a pin named `first` and one named `second`.
  static ComponentNode* WithPins(const ComponentRecord* record, const char* first, const char* second) {
    for (ComponentNode* n = record ? record->firstNode : nullptr; n; n = n->next)
      if (n->kind == KIND_DIAGRAM && PinCode(n, first) != 0 && PinCode(n, second) != 0)
        return n;
    return nullptr;
  }
  // The replacement of every occurrence in `paths` by the triple's file, as the development
  // environment asks for it.
  void ReplaceOccurrences(std::vector<std::vector<int>> paths) {
    EngineInstance* loaded = nullptr;
    const std::string triple = Staged("EditorTestTriple.gec");
    ASSERT_EQ(service_->LoadDiagram(triple.c_str(), &loaded), ENGINE_OK);
    auto contents = tolq::ComPtr<EngineInstance>::Adopt(loaded);
    std::vector<int*> starts;
    std::vector<int> lengths;
    for (std::vector<int>& path : paths) {
      starts.push_back(path.data());
      lengths.push_back(static_cast<int>(path.size()));
    }
    Gui41Record replace{-1, nullptr, contents->GetId(), nullptr, starts.data(), lengths.data(),
                        static_cast<int>(paths.size())};
    GUIMESSAGE pending{GUIMSG_REPLACE, nullptr, 0, &replace};
    instance_->SendGuiMessage(&pending);
    GUIMESSAGE done{GUIMSG_REPLACEDONE, nullptr, 0, nullptr};
    instance_->SendGuiMessage(&done);
  }

  TemporaryFile holderFile_{"tolq_editor_holder.wvr"};
  ComponentNode* holder_ = nullptr;
};

// A pair in the main diagram and one inside the holder are both replaced; inside the holder
// the triple keeps the wire to the adder, the saved diagram holds the triple in both places,
// and at run time the triple carries values inside the holder.
TEST_F(NestedReplacement, AnOccurrenceInsideASubDiagramIsReplacedAndKeepsItsWire) {
  WirePair();
  ComponentRecord* level = HolderLevel(instance_.get(), holder_);
  ASSERT_NE(level, nullptr);
  ComponentNode* innerPair = WithPins(level, "B", "Puls");
  ComponentNode* innerAdder = WithPins(level, "Wert", "Puls");
  ASSERT_NE(innerPair, nullptr);
  ASSERT_NE(innerAdder, nullptr);
  const int holderId = holder_->elementId, innerPairId = innerPair->elementId, adderId = innerAdder->elementId;
  const int adderValue = Input(innerAdder, "Wert"), adderSum = Output(innerAdder, "Summe");
  ASSERT_EQ(Connections(level).size(), 1u) << "the holder's own wire came with it";
  const POINT innerPlace{innerPair->x, innerPair->y};

  host_.ClearReceived();
  ReplaceOccurrences({{Pair()->elementId}, {holderId, innerPairId}});

  EXPECT_EQ(WithPins(root_, "B", "Puls"), OtherPair()) << "only the named occurrences go";
  // One share of 48 % for each, the one inside the holder as well.
  std::vector<std::pair<WPARAM, LPARAM>> ranges;
  for (const auto& m : host_.Received())
    if (m.message == HM_PROGRESSRANGE)
      ranges.emplace_back(m.wParam, m.lParam);
  EXPECT_NE(std::find(ranges.begin(), ranges.end(), std::pair<WPARAM, LPARAM>{2, 50}), ranges.end());
  EXPECT_NE(std::find(ranges.begin(), ranges.end(), std::pair<WPARAM, LPARAM>{50, 98}), ranges.end());
  ComponentNode* innerTriple = WithPins(level, "C", "Summe");
  ASSERT_NE(innerTriple, nullptr);
  EXPECT_EQ(WithPins(level, "B", "Puls"), nullptr);
  EXPECT_EQ(innerTriple->x, innerPlace.x);
  EXPECT_EQ(innerTriple->y, innerPlace.y);
  const int tripleSum = Output(innerTriple, "Summe");
  const std::vector<std::vector<int>> innerWires{{innerTriple->elementId, tripleSum, adderId, adderValue}};
  EXPECT_EQ(Connections(level), innerWires);

  // Saved and opened again: triples at both places, no pair left where they stood.
  TemporaryFile saved("tolq_editor_nested.wvr");
  ASSERT_EQ(instance_->Save(saved.c_str()), 0);
  EngineInstance* reopened = nullptr;
  ASSERT_EQ(service_->LoadDiagram(saved.c_str(), &reopened), ENGINE_OK);
  auto again = tolq::ComPtr<EngineInstance>::Adopt(reopened);
  const ComponentNode* holderAgain = nullptr;
  for (ComponentNode* n = again->GetComponent(1)->firstNode; n; n = n->next)
    if (n->elementId == holderId)
      holderAgain = n;
  ASSERT_NE(holderAgain, nullptr);
  const ComponentRecord* levelAgain = HolderLevel(again.get(), holderAgain);
  ASSERT_NE(levelAgain, nullptr);
  EXPECT_NE(WithPins(levelAgain, "C", "Summe"), nullptr);
  EXPECT_EQ(WithPins(levelAgain, "B", "Puls"), nullptr);
  EXPECT_EQ(Connections(levelAgain).size(), 1u);

  ASSERT_EQ(instance_->EnterElement(holderId), ENGINE_OK);
  EXPECT_TRUE(EngineWire(innerTriple->elementId, tripleSum, adderId, adderValue));

  // Inside the holder a number sent into the triple's first input leaves it one greater and
  // the adder one greater again.
  tolq::testlib::RegisterRecordingLibrary();
  const int source =
      tolq::testlib::SourceInto(instance_.get(), innerTriple->elementId, Input(innerTriple, "A"));
  tolq::testlib::Heard heard;
  tolq::testlib::SinkFrom(instance_.get(), adderId, adderSum, &heard);
  const int sent = 7;
  tolq::testlib::SendNow(instance_.get(), source, &sent, sizeof sent);
  EXPECT_EQ(heard.integers, std::vector<int>{9});
  instance_->LeaveElement();
}

// An occurrence whose content is already the file's keeps its node, at the top and inside
// the holder; the engine says so for each of them, and a changed occurrence beside them is
// replaced.
TEST_F(NestedReplacement, OccurrencesWithTheFilesContentKeepTheirNodes) {
  WirePair();
  ComponentRecord* level = HolderLevel(instance_.get(), holder_);
  ASSERT_NE(level, nullptr);
  const int holderId = holder_->elementId;
  ReplaceOccurrences({{Pair()->elementId}, {holderId, WithPins(level, "B", "Puls")->elementId}});
  ComponentNode* topTriple = WithPins(root_, "C", "Summe");
  ComponentNode* innerTriple = WithPins(level, "C", "Summe");
  ASSERT_NE(topTriple, nullptr);
  ASSERT_NE(innerTriple, nullptr);
  const int topId = topTriple->elementId, innerId = innerTriple->elementId, otherId = OtherPair()->elementId;

  // The engine's answer for each occurrence, the triple's file prepared as the source.
  EngineInstance* loaded = nullptr;
  ASSERT_EQ(service_->LoadDiagram(Staged("EditorTestTriple.gec").c_str(), &loaded), ENGINE_OK);
  auto contents = tolq::ComPtr<EngineInstance>::Adopt(loaded);
  struct Case {
    const char* what;
    std::vector<int> path;
  };
  const Case kept[] = {{"top level", {topId}}, {"inside the holder", {holderId, innerId}}};
  for (const Case& c : kept) {
    SCOPED_TRACE(c.what);
    contents->PrepareSource();
    int description[16] = {c.path.back()};
    int count = -1, first[16] = {}, second[16] = {};
    EXPECT_EQ(instance_->PrepareNestedReplacement(description, c.path.data(), static_cast<int>(c.path.size()),
                                                  &count, first, second),
              ENGINE_S_UNCHANGED);
    EXPECT_EQ(description[0], c.path.back());
  }

  // Through the editor: both triples stay as they are with their wires, the pair goes.
  std::vector<std::vector<int>> topWires = Connections(root_);
  std::sort(topWires.begin(), topWires.end());
  const std::vector<std::vector<int>> innerWires = Connections(level);
  ReplaceOccurrences({{topId}, {holderId, innerId}, {otherId}});
  EXPECT_EQ(NodeOf(topId), topTriple);
  EXPECT_EQ(WithPins(level, "C", "Summe"), innerTriple);
  EXPECT_EQ(innerTriple->elementId, innerId);
  EXPECT_EQ(NodeOf(otherId), nullptr) << "the pair is replaced";
  std::vector<std::vector<int>> wires = Connections(root_);
  std::sort(wires.begin(), wires.end());
  EXPECT_EQ(wires, topWires) << "the pair beside had none";
  EXPECT_EQ(Connections(level), innerWires);
  int triples = 0;
  for (ComponentNode* n = root_->firstNode; n; n = n->next)
    triples += n->kind == KIND_DIAGRAM && PinCode(n, "C") != 0 ? 1 : 0;
  EXPECT_EQ(triples, 2);
}

}  // namespace
