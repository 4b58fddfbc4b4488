// The element classes of the editor library: creation by type, the base element's pin
// points and its answer to the pin-point query, and the raw-data element.
#include <gtest/gtest.h>

#include <memory>

#include "EditorLibrary.h"
#include "EditorTestSupport.h"
#include "ElemObjectEditData.h"
#include "ElemObjectUIEdit.h"
#include "base/Handles.h"
#include "engine/include/TolqMessages.h"

using namespace tolq::editor;
using namespace tolq::editor::testing;
using tolq::testing::FakeEngineInstance;

namespace {

// The editor record makes the editing classes' state longer than the run view's.
bool WritesEditorRecord(CElemObjectUnknown& element) {
  // SaveState hands back a buffer that the caller frees with CoTaskMemFree, so this helper
  // releases it on every call. The name is looked for behind the first 8 bytes and takes 16, its
  // 15 characters plus the terminating zero. A shorter save fails the length test first, so
  // neither a null buffer nor bytes past the end are compared.
  void* buffer = nullptr;
  int length = 0;
  element.SaveState(&buffer, &length);
  const bool has = length >= 24 && std::memcmp(static_cast<BYTE*>(buffer) + 8, "EdVers. 01.0001", 16) == 0;
  CoTaskMemFree(buffer);
  return has;
}

TEST(EditorLibrary, CreatesElementsByType) {
  struct Case {
    int type;
    bool runtime;
    HRESULT result;
    bool editorRecord;
  };
  // Types -1, 1 and 2 can be created; 0, 3 and -2 fail. The runtime flag removes the editor record
  // from type 1 but not from type -1, and type 2 has none even without the flag.
  const Case cases[] = {{-1, false, S_OK, true}, {1, false, S_OK, true}, {1, true, S_OK, false},
                        {-1, true, S_OK, true},  {2, false, S_OK, false}, {0, false, E_FAIL, false},
                        {3, false, E_FAIL, false}, {-2, false, E_FAIL, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "type " << c.type << " runtime " << c.runtime);
    // Starting from null lets a failing call that leaves the pointer alone still satisfy the null
    // check below.
    CElemObjectUnknown* raw = nullptr;
    EXPECT_EQ(CreateEditorElement(c.type, c.runtime, &raw), c.result);
    // Ownership is taken before the fatal assertion, so an unexpected element is still deleted
    // when the test stops there.
    std::unique_ptr<CElemObjectUnknown> element(raw);
    ASSERT_EQ(element != nullptr, c.result == S_OK);
    if (element) {
      EXPECT_EQ(WritesEditorRecord(*element), c.editorRecord);
    }
  }
}

// The answer has to follow the window's lifetime: false with only the class registered, true while
// a window of it exists on this thread, and false again once it is destroyed.
TEST(EditorLibrary, RuntimeWindowIsFoundWithoutRegardToCase) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "sorvamdichild-runtime";
  ASSERT_NE(RegisterClassA(&wc), 0);
  EXPECT_FALSE(ThreadOwnsRuntimeWindow());
  {
    // The inner block destroys the window at its closing brace. That must come before
    // UnregisterClassA, which fails while a window of the class still exists.
    tolq::UniqueWindow window(CreateWindowExA(0, wc.lpszClassName, "", WS_OVERLAPPED, 0, 0, 10, 10, nullptr,
                                              nullptr, wc.hInstance, nullptr));
    ASSERT_TRUE(window.get());
    EXPECT_TRUE(ThreadOwnsRuntimeWindow());
  }
  EXPECT_FALSE(ThreadOwnsRuntimeWindow());
  UnregisterClassA(wc.lpszClassName, wc.hInstance);
}

// A base element whose diagram identity, view rectangle and instance a test sets.
class TestBase : public CElemObjectUIEditBase {
 public:
  using CElemObjectUIEditRun::HoldInstance;
  // The diagram record names the element's own node by its two identity words.
  void SetDiagramIdentity(DiagramIdentity identity) {
    diagramNode_.elementId = identity.elementId;
    diagramNode_.identity = identity.identity;
    SetDiagramRecord(&diagramNode_);
  }
  // Writes the placement of view 0 directly, so GetPinPoint has a known size to scale the pin
  // fractions by.
  void SetViewRect(const RECT& rect) { View(0).placement.rect = rect; }

 private:
  // SetDiagramRecord receives this node's address, so it is a member rather than a local of
  // SetDiagramIdentity.
  ComponentNode diagramNode_{};
};

// A node of identity {5, 9} with one input (fractions 0.1, 0.8, side 1) and one output.
struct NodeFixture {
  PinRecord inputs[1] = {{0, 1, 1, 1, 0.1, 0.8, 1, 0}};
  PinRecord outputs[1] = {{0, 1, 1, 2, 1.0, 1.0, 1, 0}};
  TypeDescriptor descriptor{};
  ComponentNode node{};
  // The descriptor points at the arrays of this same object, and the node at its descriptor. A
  // copied fixture would still refer to the source object, so tests use it in place. Inputs belong
  // in tableA, outputs in tableB.
  NodeFixture() {
    descriptor.tableA = {1, 1, inputs};
    descriptor.tableB = {1, 1, outputs};
    node.elementId = 5;
    node.identity = 9;
    node.descriptor = &descriptor;
  }
};

TEST(EditorBase, PinPointByRotation) {
  struct Case {
    int rotation;
    int direction;
    POINT point;
    PinSide side;
  };
  // In the 100 x 50 view the input lies at (10, 40) unrotated. A quarter turn gives (100 - 40, 10)
  // = (60, 10), a half turn (100 - 10, 50 - 40) = (90, 10), and three quarters (40, 50 - 10) =
  // (40, 40). The side turns along with it. The output is held at (99, 49) before turning, hence
  // (1, 1) after a half turn.
  const Case cases[] = {{0, -1, {10, 40}, PinSide::Bottom},   {1, -1, {60, 10}, PinSide::Left},
                        {2, -1, {90, 10}, PinSide::Top}, {3, -1, {40, 40}, PinSide::Right},
                        {0, 1, {99, 49}, PinSide::Left},  // fractions of 1 stay inside
                        {2, 1, {1, 1}, PinSide::Right}};
  NodeFixture f;
  TestBase element;
  element.SetDiagramIdentity({5, 9});
  element.SetViewRect({0, 0, 100, 50});
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "rotation " << c.rotation << " direction " << c.direction);
    f.node.rotation = c.rotation;
    // A point that no case expects, so a call that writes nothing is noticed.
    POINT point{-7, -7};
    PinSide side = PinSide::Top;
    element.GetPinPoint(nullptr, &f.node, 0, c.direction, &point, &side);
    EXPECT_EQ(point.x, c.point.x);
    EXPECT_EQ(point.y, c.point.y);
    EXPECT_EQ(side, c.side);
  }
}

TEST(EditorBase, PinPointOfAForeignNodeOrPinIsNotComputed) {
  NodeFixture f;
  TestBase element;
  // Only the second identity word differs from the node's {5, 9}, which is enough to make the node
  // foreign. The outputs are then reset to (0, 0) and Right instead of being left alone.
  element.SetDiagramIdentity({5, 8});
  element.SetViewRect({0, 0, 100, 50});
  POINT point{-7, -7};
  PinSide side = PinSide::Top;
  element.GetPinPoint(nullptr, &f.node, 0, -1, &point, &side);
  EXPECT_EQ(point.x, 0);
  EXPECT_EQ(point.y, 0);
  EXPECT_EQ(side, PinSide::Right);

  element.SetDiagramIdentity({5, 9});
  // The node has the single input 0, so -1 and 1 lie just outside on either side. For the
  // element's own node a bad pin leaves the point untouched, unlike the foreign node above.
  for (int pin : {-1, 1}) {
    point = {-7, -7};
    element.GetPinPoint(nullptr, &f.node, pin, -1, &point, &side);
    EXPECT_EQ(point.x, -7) << pin;
  }
  // Direction 0 selects neither pin table. The point still holds the -7 set in the last pass of
  // the loop, so an unchanged value shows that nothing was written.
  element.GetPinPoint(nullptr, &f.node, 0, 0, &point, &side);
  EXPECT_EQ(point.x, -7);
}

class EditorBaseMessages : public WithEngine {};

TEST_F(EditorBaseMessages, PinPointQueryIsAnsweredUpwards) {
  NodeFixture f;
  tolq::testing::FakeEngineInstance instance;
  ComponentRecord record{};
  instance.SetResultPtr(FakeEngineInstance::kGetComponent, &record);
  std::vector<std::pair<int, GUIMESSAGE>> sent;
  POINT answered{};
  // The message carries only the address of the point, so the point is copied while the call is
  // still running. The assertion in here leaves just the lambda, which is why the number of
  // messages is checked again afterwards.
  engine_.OnRouteOutput([&](SCPU*, int, int output, void* data, int size) {
    ASSERT_EQ(size, int(sizeof(GUIMESSAGE)));
    sent.emplace_back(output, *static_cast<GUIMESSAGE*>(data));
    answered = *static_cast<POINT*>(sent.back().second.vpParam);
  });
  {
    // The element lives in its own block so that it has let go of the held instance before the
    // reference balance is checked at the end.
    TestBase element;
    element.SetDiagramIdentity({5, 9});
    element.SetViewRect({0, 0, 100, 50});
    element.HoldInstance(&instance);
    f.node.rotation = 1;
    // The query names the direction before the pin, the reverse of GetPinPoint: input 0 at
    // rotation 1, which gives the same (60, 10) and Left as the direct call.
    PinPointQuery query{&f.node, -1, 0};
    BSTMESSAGE msg{STDMSG_PINPOINT, nullptr, 0, &query};
    element.MessageToElObj(context_, 6, 1, &msg);

    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].first, kEditorOutputUp);
    EXPECT_EQ(sent[0].second.Message, GUIMSG_PINPOINT);
    EXPECT_EQ(sent[0].second.intParam, static_cast<int>(PinSide::Left));
    EXPECT_EQ(answered.x, 60);
    EXPECT_EQ(answered.y, 10);
    EXPECT_EQ(instance.LastCall(FakeEngineInstance::kGetComponent)->Arg<int>(0),
              9);  // the record of the node's identity
  }
  EXPECT_EQ(instance.RefBalance(), 0);
}

// ---- raw-data element -------------------------------------------------------------------

Bytes SavedEditorState() {
  // Sets a raster and a watch first, so the saved bytes contain more than the defaults.
  CElemObjectUIEdit editor;
  editor.Rasters().SetStored({20, 25}, {-1, 4});
  editor.Watches().Set(WatchMap::Key(7, 3074), 12);
  return SavedState(editor);
}

TEST(EditorData, PassesItsStateThroughUnchanged) {
  const Bytes state = SavedEditorState();
  CElemObjectEditData data;
  ASSERT_EQ(data.LoadState(state.data(), static_cast<int>(state.size())), 0);
  EXPECT_EQ(SavedState(data), state);
}

TEST(EditorData, NeverLoadedSavesNothing) {
  CElemObjectEditData data;
  // Both outputs start with values that an empty save must overwrite, which tells a written null
  // and 0 from untouched variables.
  void* buffer = reinterpret_cast<void*>(1);
  int length = -1;
  EXPECT_EQ(data.SaveState(&buffer, &length), 0);
  EXPECT_EQ(buffer, nullptr);
  EXPECT_EQ(length, 0);
}

// Buffers shorter than the element's level record, or whose records lie about their
// length, keep no more than they hold and end in a fresh element section.
TEST(EditorData, ShortAndDamagedBuffersKeepWhatTheyHold) {
  Bytes fresh;
  {
    // Loading a single word of -1 and saving again gives the reference: that word, then a fresh
    // element section of 8 + 22 = 30 bytes. The comparisons below rely on this 30.
    CElemObjectEditData empty;
    Bytes head;
    PutWord(head, -1);
    empty.LoadState(head.data(), 4);
    fresh = SavedState(empty);
  }
  ASSERT_EQ(fresh.size(), 4u + 8u + 22u);
  const Bytes state = SavedEditorState();
  Bytes lying = state;
  // Close to the largest 32-bit value, so adding as little as 16 to it overflows. A bounds check
  // built on such a sum would wrongly pass.
  const int32_t huge = 0x7FFFFFF0;
  std::memcpy(lying.data() + 4, &huge, 4);
  struct Case {
    const char* name;
    Bytes input;
  };
  const Case cases[] = {{"ten bytes", Bytes(state.begin(), state.begin() + 10)},
                        {"one word", Bytes(state.begin(), state.begin() + 4)},
                        {"lying first length", lying}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CElemObjectEditData data;
    data.LoadState(c.input.data(), static_cast<int>(c.input.size()));
    const Bytes saved = SavedState(data);
    // Must be fatal, since stepping back 30 bytes from the end of a shorter buffer would leave it.
    ASSERT_GE(saved.size(), fresh.size());
    EXPECT_TRUE(std::equal(fresh.end() - 30, fresh.end(), saved.end() - 30));
  }
}

class EditorDataMessages : public WithEngine {
 protected:
  // The registration takes the address of the service, so the service is declared first and,
  // members being destroyed in reverse, outlives it.
  tolq::testing::FakeSystemService service_;
  tolq::testing::ScopedClassRegistration serviceRegistration_{CLSID_SystemService, &service_};
  tolq::testing::FakeEngineInstance instance_{42};
};

TEST_F(EditorDataMessages, InstanceIdAtLevelOneRedrawsTheLevelEditor) {
  service_.RegisterInstance(42, &instance_);
  std::vector<int> path;
  BSTMESSAGE delivered{};
  instance_.SetHandler(FakeEngineInstance::kDeliverMessage, [&](const tolq::testing::FakeCall& call) {
    // The id path ends with a zero, which is not stored.
    for (const int* id = call.Arg<const int*>(0); *id; ++id)
      path.push_back(*id);
    delivered = *call.Arg<BSTMESSAGE*>(1);
    return intptr_t{0};
  });
  CElemObjectEditData data;
  int id = 42;
  BSTMESSAGE instanceId{STDMSG_INSTANCEID, nullptr, 0, &id};
  data.MessageToElObj(context_, 6, 1, &instanceId);   // level 0: nothing
  EXPECT_EQ(instance_.CallCount(FakeEngineInstance::kDeliverMessage), 0);

  // The same instance-id message is sent again after one level-up, so only the level can account
  // for the single delivery that follows.
  BSTMESSAGE up{STDMSG_LEVELUP, nullptr, 0, nullptr};
  data.MessageToElObj(context_, 6, 1, &up);
  data.MessageToElObj(context_, 6, 1, &instanceId);
  ASSERT_EQ(instance_.CallCount(FakeEngineInstance::kDeliverMessage), 1);
  EXPECT_EQ(path, (std::vector<int>{3, 4, 1}));
  EXPECT_EQ(delivered.Message, STDMSG_DRAWMODE);
  EXPECT_EQ(delivered.intParam, 255);
  EXPECT_EQ(instance_.RefBalance(), 0);
}

}  // namespace
