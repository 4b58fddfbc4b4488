// GUI messages and component reports of the editing view: where each goes at each level,
// what the view keeps of them, and the tooltip of the cursor query.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "EditingViewFixture.h"
#include "EditorTestSupport.h"
#include "ElemObjectUIEdit.h"
#include "ElemObjectUIEditRun.h"
#include "testing/framework/FakeEngine.h"
#include "base/Handles.h"
#include "engine/include/TolqMessages.h"

using namespace tolq::editor;
using namespace tolq::editor::testing;
using tolq::testing::FakeEngineInstance;

namespace {

constexpr int kInputGui = 2;
constexpr int kInputComponents = 3;
constexpr int kDown = 1, kUp = 2;

struct Sent {
  int output;
  int message;
  bool operator==(const Sent&) const = default;
};

void PrintTo(const Sent& s, std::ostream* os) { *os << "{out " << s.output << ", " << s.message << "}"; }

// A fresh editing view at a level, with what it sends on outputs 1 and 2 recorded.
class EditorAtLevel : public WithEngine {
 protected:
  void SetUp() override {
    engine_.OnRouteOutput([this](SCPU*, int, int output, void* data, int size) {
      if (size == int(sizeof(GUIMESSAGE)))
        sent_.push_back({output, static_cast<GUIMESSAGE*>(data)->Message});
    });
  }
  void MakeAt(int level) {
    element_ = std::make_unique<CElemObjectUIEdit>();
    for (int i = 0; i < level; ++i) {
      BSTMESSAGE up{STDMSG_LEVELUP, nullptr, 0, nullptr};
      element_->MessageToElObj(context_, 6, 1, &up);
    }
    sent_.clear();
  }
  std::vector<Sent> Deliver(int input, int message, int intParam, void* data) {
    sent_.clear();
    GUIMESSAGE msg{message, nullptr, intParam, data};
    element_->MessageToElObj(context_, 6, input, &msg);
    return sent_;
  }

  std::unique_ptr<CElemObjectUIEdit> element_;
  std::vector<Sent> sent_;
};

TEST_F(EditorAtLevel, RoutesByLevel) {
  // `messageLevel` is the 16-bit level the record at vpParam starts with.
  struct Case {
    int input;
    int level;
    int message;
    int messageLevel;
    int intParam;
    std::vector<Sent> expected;
    bool withRecord = true;   // else vpParam is null
  };
  const Case cases[] = {
      // Tab order: the top two levels pass it on; deeper only with a shown panel.
      {kInputGui, 0, GUIMSG_ZORDER, 0, 1, {{kDown, GUIMSG_ZORDER}}},
      {kInputGui, 1, GUIMSG_ZORDER, 0, 1, {{kDown, GUIMSG_ZORDER}}},
      {kInputGui, 2, GUIMSG_ZORDER, 0, 1, {}},
      {kInputGui, 1, GUIMSG_BADGES, 0, 1, {{kDown, GUIMSG_BADGES}}},
      {kInputGui, 2, GUIMSG_BADGES, 0, 1, {}},
      {kInputGui, 0, GUIMSG_TABORDEREND, 0, 1, {{kDown, GUIMSG_TABORDEREND}}},
      {kInputGui, 2, GUIMSG_TABORDEREND, 0, 1, {}},
      // Restoring the z-order: down to one level below the message's.
      {kInputGui, 2, GUIMSG_ZRESTORE, 1, 1, {{kDown, GUIMSG_ZRESTORE}}},
      {kInputGui, 2, GUIMSG_ZRESTORE, 0, 1, {}},
      // View-1 drawing of a level: that level and the one above it.
      {kInputGui, 1, GUIMSG_DRAWVIEW1, 0, 2, {{kDown, GUIMSG_DRAWVIEW1}}},
      {kInputGui, 2, GUIMSG_DRAWVIEW1, 0, 2, {{kDown, GUIMSG_DRAWVIEW1}}},
      {kInputGui, 0, GUIMSG_DRAWVIEW1, 0, 2, {}},
      {kInputGui, 2, GUIMSG_FORWARDLEVEL2, 0, 0, {{kDown, GUIMSG_FORWARDLEVEL2}}},
      {kInputGui, 1, GUIMSG_FORWARDLEVEL2, 0, 0, {}},
      {kInputGui, 1, GUIMSG_DISPLAYON, 0, 0, {{kDown, GUIMSG_DISPLAYON}}},
      {kInputGui, 2, GUIMSG_DISPLAYOFF, 0, 0, {}},
      {kInputGui, 1, GUIMSG_CONTAINER1CLEAR, 0, 0, {{kDown, GUIMSG_PANEL1CLEAR}}},
      {kInputGui, 1, GUIMSG_CONTAINER2, 1, 0, {{kDown, GUIMSG_CONTAINER2}}},
      {kInputGui, 2, GUIMSG_CONTAINER2CLEAR, 0, 0, {}},
      // Deleting components: passed on by the top two levels.
      {kInputGui, 1, GUIMSG_DELETING, 0, 0, {{kDown, GUIMSG_DELETING}}, false},
      {kInputGui, 2, GUIMSG_DELETING, 0, 0, {}, false},
      // Resizing by a handle needs the element selected in the enclosing diagram.
      {kInputGui, 1, GUIMSG_RESIZE, 0, 0, {}, false},
      // The view records of a component: kept at the top, not the element's own elsewhere.
      {kInputGui, 0, GUIMSG_VIEWRECORDS1, 0, 0, {}, false},
      {kInputGui, 1, GUIMSG_VIEWRECORDS1, 0, 0, {}, false},
      {kInputGui, 0, GUIMSG_BREAKLOCATION, 0, 9, {}, false},
      // Reports of the components.
      {kInputComponents, 0, GUIMSG_VIEWRECORDS2, 0, 0, {}, false},
      {kInputComponents, 1, GUIMSG_VIEWRECORDS2, 0, 0, {{kUp, GUIMSG_VIEWRECORDS2}}, false},
      {kInputComponents, 0, GUIMSG_REPLACE, 0, 0, {}, false},
      {kInputComponents, 2, GUIMSG_REPLACE, 0, 0, {{kUp, GUIMSG_REPLACE}}, false},
      {kInputComponents, 0, GUIMSG_ADOPTWINDOW, 0, 0, {}, false},
      {kInputComponents, 1, GUIMSG_ADOPTWINDOW, 0, 0, {{kUp, GUIMSG_ADOPTWINDOW}}, false},   // no container
      {kInputComponents, 1, GUIMSG_OBJECTFLAGS, 0, 0, {}},
      {kInputComponents, 0, GUIMSG_RESETSCALE, 0, 0, {}, false},
      {kInputComponents, 2, GUIMSG_WATCHNOTICE76, 0, 0, {{kDown, GUIMSG_WATCHNOTICE75}}},
      {kInputComponents, 1, GUIMSG_PANEL2, 1, 0, {{kUp, GUIMSG_PANEL2}, {kDown, GUIMSG_BASETRANSFORM},
                                                  {kDown, GUIMSG_VIEWCHANGED}}},
      {kInputComponents, 1, GUIMSG_PANEL2, 2, 0, {{kDown, GUIMSG_BASETRANSFORM}, {kDown, GUIMSG_CONTAINER2}}},
      {kInputComponents, 1, GUIMSG_PANEL2, 3, 0, {}},
      {kInputComponents, 1, GUIMSG_CONTAINER2, 2, 0, {{kDown, GUIMSG_BASETRANSFORM}, {kDown, GUIMSG_CONTAINER2}}},
      {kInputComponents, 0, GUIMSG_DRAWVIEW1, 0, 0, {{kUp, GUIMSG_DRAWVIEW1}}},
      // The sub-level opens from view 1's identity: the element's own base transform first.
      {kInputComponents, 1, GUIMSG_DISPLAYON, 0, 0,
       {{kDown, GUIMSG_BASETRANSFORM}, {kDown, GUIMSG_VIEWCHANGED}, {kDown, GUIMSG_DISPLAYON}}},
      // Panel rectangles stay at every level (in that level's own view 1).
      {kInputComponents, 1, GUIMSG_PANELRECT, 0, 7, {}, false},
      {kInputComponents, 2, GUIMSG_PANELRECT, 0, 7, {}, false},
      // Pin-point answers are kept at the top and reported from below.
      {kInputComponents, 0, GUIMSG_PINPOINT, 0, 0, {}},
      {kInputComponents, 1, GUIMSG_PINPOINT, 0, 0, {{kUp, GUIMSG_PINPOINT}}},
      {kInputComponents, 2, GUIMSG_PINPOINT, 0, 0, {{kUp, GUIMSG_PINPOINT}}},
      {kInputComponents, 0, 500, 0, 0, {{kUp, 500}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "input " << c.input << " level " << c.level << " message " << c.message
                                      << " at level " << c.messageLevel);
    MakeAt(c.level);
    // The record: a level word followed by a window, or the object flags.
    ContainerRecord record{c.messageLevel, nullptr};
    EXPECT_EQ(Deliver(c.input, c.message, c.intParam, c.withRecord ? &record : nullptr), c.expected);
  }
}

// A panel in a sub-diagram inside a sub-diagram: its rectangles are kept by that level, whose
// own view-1 window is told the extent of their union; nothing goes up to another level's list.
TEST_F(EditorAtLevel, APanelTwoLevelsDownIsKeptByItsOwnLevel) {
  MakeAt(2);
  tolq::UniqueWindow view1(CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr,
                                           GetModuleHandleA(nullptr), nullptr));
  ASSERT_TRUE(view1);
  HWND window = view1.get();
  Deliver(kInputGui, GUIMSG_HOSTWINDOW, 1, &window);
  struct Case {
    int pickId;
    RECT rect;
    bool posted;
    int right, bottom;  // of the union
  };
  const Case cases[] = {
      {7, {10, 20, 110, 80}, true, 110, 80},
      {8, {50, 60, 90, 140}, true, 110, 140},
      {7, {10, 20, 110, 80}, false, 0, 0},  // unchanged
      {7, {10, 20, 210, 80}, true, 210, 140},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "pick id " << c.pickId << " right " << c.rect.right);
    RECT rect = c.rect;
    EXPECT_EQ(Deliver(kInputComponents, GUIMSG_PANELRECT, c.pickId, &rect), std::vector<Sent>{});
    MSG posted{};
    const bool found = PeekMessageA(&posted, window, HM_SETEXTENT, HM_SETEXTENT, PM_REMOVE) != FALSE;
    ASSERT_EQ(found, c.posted);
    if (!found)
      continue;
    int32_t extent[2] = {};
    std::memcpy(extent, reinterpret_cast<const void*>(posted.wParam), sizeof extent);
    EXPECT_EQ(extent[0], c.right);
    EXPECT_EQ(extent[1], c.bottom);
  }
}

TEST_F(EditorAtLevel, ASubDiagramShowingAPanelTakesThePanelsObjectFlags) {
  struct Case {
    int message;
    int messageLevel;
    int flags;
  };
  // Whether the panel is its own or one level deeper, the level-1 editor takes the flags.
  for (const Case c : {Case{GUIMSG_PANEL1, 1, kPanel1Flags}, Case{GUIMSG_PANEL1, 2, kPanel1Flags},
                       Case{GUIMSG_PANEL2, 1, kPanel2Flags}, Case{GUIMSG_PANEL2, 2, kPanel2Flags}}) {
    SCOPED_TRACE(::testing::Message() << c.message << " at level " << c.messageLevel);
    MakeAt(1);
    ContainerRecord record{c.messageLevel, nullptr};
    Deliver(kInputComponents, c.message, 0, &record);
    EXPECT_EQ(element_->GetObjectFlags(), c.flags);
    EXPECT_TRUE(element_->Container(c.message == GUIMSG_PANEL1 ? 0 : 1).active);
  }
}

TEST_F(EditorAtLevel, KeepsTheViewRecordsOfTheComponentUnderTheMenu) {
  ViewTransform transforms[3]{};
  ViewPlacement records[3]{};
  for (int v = 0; v < 3; ++v) {
    transforms[v].m[0][3] = 10.0 * (v + 1);
    records[v].object = &transforms[v];
  }
  for (int input : {kInputGui, kInputComponents}) {
    SCOPED_TRACE(input);
    MakeAt(0);
    Deliver(input, input == kInputGui ? GUIMSG_VIEWRECORDS1 : GUIMSG_VIEWRECORDS2, 0, records);
    for (int v = 0; v < 3; ++v)
      EXPECT_EQ(element_->StoredObjectTransform(v).m[0][3], 10.0 * (v + 1)) << "view " << v;
    transforms[0].m[0][3] = -1.0;
    EXPECT_EQ(element_->StoredObjectTransform(0).m[0][3], 10.0) << "a copy is kept";
    transforms[0].m[0][3] = 10.0;
  }
}

TEST_F(EditorAtLevel, KeepsItsOwnCopyOfAPendingReplacement) {
  MakeAt(0);
  ComponentNode target{};
  target.elementId = 7;
  target.identity = 3;
  Gui41Record record{0, &target, 12, nullptr, nullptr, nullptr, 0};
  Deliver(kInputGui, GUIMSG_REPLACE, 0, &record);
  target.elementId = 99;   // the sender's record is gone after the message
  ASSERT_TRUE(element_->Replacement().Request().hasTarget);
  EXPECT_EQ(element_->Replacement().Request().target[0], 7);   // element id
  EXPECT_EQ(element_->Replacement().Request().target[1], 3);   // identity
  EXPECT_EQ(element_->Replacement().Request().instanceId, 12);

  // Without a target: the id path of every occurrence, each as deep as its depth.
  int first[] = {2, 5}, second[] = {4, 6, 8};
  int* paths[] = {first, second};
  int depths[] = {2, 3};
  Gui41Record everywhere{-1, nullptr, 13, nullptr, paths, depths, 2};
  Deliver(kInputComponents, GUIMSG_REPLACE, 0, &everywhere);
  first[0] = 0, second[2] = 0;
  EXPECT_FALSE(element_->Replacement().Request().hasTarget);
  EXPECT_EQ(element_->Replacement().Request().state, -1);
  EXPECT_EQ(element_->Replacement().Request().paths, (std::vector<std::vector<int>>{{2, 5}, {4, 6, 8}}));
}

TEST_F(EditorAtLevel, IgnoresDamagedPendingReplacements) {
  int path[] = {2, 5};
  int* paths[] = {path, nullptr};
  int depths[] = {2, 2};
  int badDepths[] = {-3, 1 << 20};
  struct Case {
    const char* what;
    Gui41Record record;
    std::vector<std::vector<int>> kept;
  };
  const Case cases[] = {
      {"no occurrences", {0, nullptr, 1, nullptr, paths, depths, 0}, {}},
      {"a negative count", {0, nullptr, 1, nullptr, paths, depths, -4}, {}},
      {"no paths", {0, nullptr, 1, nullptr, nullptr, depths, 2}, {}},
      {"no depths", {0, nullptr, 1, nullptr, paths, nullptr, 2}, {}},
      {"a huge count", {0, nullptr, 1, nullptr, paths, depths, 1 << 30}, {}},
      {"a missing path", {0, nullptr, 1, nullptr, paths, depths, 2}, {{2, 5}}},
      {"negative and huge depths", {0, nullptr, 1, nullptr, paths, badDepths, 2}, {}},
  };
  MakeAt(0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Gui41Record record = c.record;
    Deliver(kInputGui, GUIMSG_REPLACE, 0, &record);
    EXPECT_EQ(element_->Replacement().Request().paths, c.kept);
  }
  // No record at all changes nothing.
  Deliver(kInputComponents, GUIMSG_REPLACE, 0, nullptr);
  Deliver(kInputGui, GUIMSG_REPLACE, 0, nullptr);
}

TEST_F(EditorAtLevel, ResetsTheScaleOfAView) {
  MakeAt(1);
  ViewTransform* object = element_->GetPlacement(1)->object;
  ASSERT_NE(object, nullptr);
  object->m[0][0] = 3.0, object->m[1][1] = 0.5, object->m[0][3] = 40.0, object->m[0][1] = 0.25;
  Deliver(kInputComponents, GUIMSG_RESETSCALE, 1, nullptr);
  EXPECT_EQ(object->m[0][0], 1.0);
  EXPECT_EQ(object->m[1][1], 1.0);
  EXPECT_EQ(object->m[2][2], 1.0);
  EXPECT_EQ(object->m[3][3], 1.0);
  EXPECT_EQ(object->m[0][3], 40.0) << "the place stays";
  EXPECT_EQ(object->m[0][1], 0.25);
  Deliver(kInputComponents, GUIMSG_RESETSCALE, 7, nullptr);   // no such view
}

// ---------------------------------------------------------------------------------------
// The tooltip of the cursor query
// ---------------------------------------------------------------------------------------

class CursorTooltip : public SelectingView {
 protected:
  void SetUp() override {
    SelectingView::SetUp();
    pins_ = {{12, 3072, RECT{230, 60, 236, 66}},     // output 0 of the second component
             {12, 3073, RECT{230, 80, 236, 86}},     // its output 1
             {1, 2048, RECT{0, 140, 6, 160}}};       // the diagram's first output
    outputNames_[0] = const_cast<char*>("Summe");
    outputNames_[1] = const_cast<char*>("");
    componentNames_.tableBNames = outputNames_;
    diagram_.components[1].type.names = &componentNames_;
    diagram_.components[1].outputs[0].format = 11;
    diagram_.components[1].outputs[1].format = 21;
    diagramNames_[0] = const_cast<char*>("Ergebnis");
    boundaryNames_.tableANames = diagramNames_;
    diagram_.boundaryType.names = &boundaryNames_;
    diagram_.boundaryType.tableA = {1, 1, boundaryPins_};
    boundaryPins_[0].format = 30;
    instance_.SetHandler(FakeEngineInstance::kGetFormatDescription, [this](const FakeCall& call) {
      switch (call.Arg<int>(0)) {
        case 11: return reinterpret_cast<intptr_t>(&number_);
        case 21: return reinterpret_cast<intptr_t>(&twoNames_);
        default: return intptr_t{0};
      }
    });
  }
  // The text of the HM_TOOLTIP the query sends, or "(none)".
  std::string QueryAt(POINT p) {
    host_.ClearReceived();
    GUIMESSAGE query{GUIMSG_CURSORQUERY, &p, 0, nullptr};
    element_.MessageToElObj(context_, 6, 2, &query);
    for (const auto& received : host_.Received())
      if (received.message == HM_TOOLTIP)
        return reinterpret_cast<const char*>(received.wParam);
    return "(none)";
  }

  char* outputNames_[2]{};
  char* diagramNames_[1]{};
  NameRecord componentNames_{}, boundaryNames_{};
  PinRecord boundaryPins_[1]{};
  FormatDescA number_{"Zahl\0", 0, 0, 0, nullptr};
  FormatDescA twoNames_{"Zahl\0Text\0", 0, 0, 0, nullptr};
};

TEST_F(CursorTooltip, NamesWhatLiesUnderTheCursor) {
  componentNames_.name = const_cast<char*>("Addierer");
  struct Case {
    const char* what;
    bool reported;  // the components report themselves under the cursor, as placed ones do
    POINT at;
    const char* text;
  };
  const Case cases[] = {
      {"a named pin and its format", false, {232, 62}, "Summe (Zahl)"},
      {"a pin without a name, its format with two names", false, {232, 82}, "nicht dokumentiert (Zahl, Text)"},
      {"a pin of the diagram, its format without names", false, {2, 150}, "Ergebnis"},
      {"a component's body", false, {170, 70}, ""},
      {"empty space", false, {300, 250}, ""},
      // A pin's pick belongs to its component, which reports itself over the pin too: the pin
      // names itself before the component does.
      {"a named pin of a reporting component", true, {232, 62}, "Summe (Zahl)"},
      {"an unnamed pin of a reporting component", true, {232, 82}, "nicht dokumentiert (Zahl, Text)"},
      {"a reporting component's body", true, {170, 70}, "Addierer"},
      {"empty space among reporting components", true, {300, 250}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    reportsHover_ = c.reported;
    EXPECT_EQ(QueryAt(c.at), c.text);
  }
}

TEST_F(CursorTooltip, StaysWhileAConnectionIsDrawnAndIsEmptiedByOtherDrags) {
  EXPECT_EQ(QueryAt(POINT{232, 62}), "Summe (Zahl)");
  Mouse(GUIMOUSE_LEFTDOWN, POINT{232, 62});   // a press on the pin starts a connection
  ASSERT_TRUE(element_.Tracker().Is(TrackState::DrawingConnection));
  EXPECT_EQ(QueryAt(POINT{232, 62}), "(none)");
  element_.CancelTracking(0);
  Mouse(GUIMOUSE_LEFTDOWN, POINT{300, 250});   // a rubber band from empty space
  Mouse(GUIMOUSE_MOVE, POINT{320, 270});
  ASSERT_TRUE(element_.Tracker().Is(TrackState::RubberBand));
  EXPECT_EQ(QueryAt(POINT{232, 62}), "");
  Mouse(GUIMOUSE_LEFTUP, POINT{320, 270});
  EXPECT_TRUE(element_.Tracker().Is(TrackState::Idle));
}

}  // namespace
