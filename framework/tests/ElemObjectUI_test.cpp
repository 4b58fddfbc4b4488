/*
 * Drives an element with views through its message entry point and checks placement, marking,
 * selection, view device contexts, invalidation and pick segments. Standard messages go in at
 * input 1 and GUI messages at input 2; what the element raises on output 1 comes back through the
 * fake engine's route callback and collects in sent_. Tests clear sent_ after their setup, because
 * setup steps send messages too. The element's level decides much of the behaviour, so tests raise
 * it first. The pick segment tests hand the element a fake registry that logs each call and can
 * fail a chosen one.
 */
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "ElemObjectUI.h"
#include "testing/framework/ElementTestSupport.h"
#include "LibraryState.h"
#include "testing/framework/MessageBoxCapture.h"
#include "ViewTransform.h"

namespace {

using tolq::testing::CallbackWindow;
using tolq::testing::FakeWindowRegistry;
using tolq::testing::MessageBoxCapture;
using tolq::testing::WithMessageEngine;

// Gives tests direct access to per-view state and turns two of the element's hooks into
// replaceable functions, so that a case can place a view or watch a message without a class of its
// own.
class ViewElement : public CElemObjectUI {
 public:
  ViewPlacement& Placement(int view) { return View(view).placement; }
  void SetSegment(int view, int id) { View(view).segmentId = id; }
  void OnDraw(int view, HDC hdc, RECT* rect) override {
    if (onDraw)
      onDraw(view, hdc);
  }
  // The number is recorded before onGui runs, so hooked keeps arrival order even when the callback
  // causes further deliveries.
  void OnGUIMessage(GUIMESSAGE* msg) override {
    hooked.push_back(msg->Message);
    if (onGui)
      onGui(msg);
  }
  std::function<void(int, HDC)> onDraw;
  std::function<void(GUIMESSAGE*)> onGui;
  std::vector<int> hooked;
};

// Delivers to an element with views and collects what it sends on output 1.
class Views : public WithMessageEngine {
 protected:
  // The size is tested before the cast, so another payload on output 1 is left out. The message is
  // copied, but its vpParam still points at the sender's data, which must live as long as a test
  // reads through it.
  void SetUp() override {
    engine_.OnRouteOutput([this](SCPU*, int, int output, void* data, int size) {
      if (output == 1 && size == int(sizeof(GUIMESSAGE)))
        sent_.push_back(*static_cast<GUIMESSAGE*>(data));
    });
  }
  // The last two parameters are swapped against the field order of GUIMESSAGE: vpParam comes
  // before pSender. The message is a local copy, so a test that wants to see changes made to it
  // has to call MessageToElObj itself.
  void Gui(int message, int view = 0, void* vpParam = nullptr, void* pSender = nullptr) {
    GUIMESSAGE msg{message, pSender, view, vpParam};
    element_->MessageToElObj(context_, 6, 2, &msg);
  }
  void Standard(int message, int intParam = 0, void* vpParam = nullptr) {
    BSTMESSAGE msg{message, nullptr, intParam, vpParam};
    element_->MessageToElObj(context_, 6, 1, &msg);
  }
  // Relative, not absolute: it adds `level` steps to the present level. SetLevel(1) on an element
  // at level 1 gives level 2, and SetLevel(0) sends nothing.
  void SetLevel(int level) {
    for (int i = 0; i < level; ++i)
      Standard(STDMSG_LEVELUP);
  }
  // Runs `action` inside a delivery to the element, as component code does.
  void Inside(std::function<void()> action) {
    // The number is compared because the action may itself cause GUI messages that reach this
    // hook; without the test the action would run again for them.
    element_->onGui = [&](GUIMESSAGE* msg) {
      if (msg->Message == kRunAction)
        action();
    };
    Gui(kRunAction);
    // The lambda refers to the parameter `action`, which ends with this call, so the hook must be
    // cleared here. A hook that a test had set before is lost.
    element_->onGui = nullptr;
  }
  // Has to differ from the message numbers that the element or an action may use, else Inside
  // would run its action at the wrong time.
  static constexpr int kRunAction = 9999;

  // The segment id is set first, since the pick list is compared with it. The list has a single
  // entry, so marking also works for an element that accepts only a pick of its own.
  void Mark(int view, int segment) {
    element_->SetSegment(view, segment);
    PickListEntry pair{segment, 0};
    PickList list{1, &pair};
    Gui(GUIMSG_PICKLIST, view, &list);
  }

  SCPU* context_ = engine_.MakeContext({});
  // A fresh element for a new case.
  void Reset() { element_ = std::make_unique<ViewElement>(); }

  // Members of this class are destroyed before those of the base, so the element goes while
  // engine_ still exists.
  std::unique_ptr<ViewElement> element_ = std::make_unique<ViewElement>();
  std::vector<GUIMESSAGE> sent_;
};

// The new rectangle is laid around the centre stored in the placement, with the half size cut
// towards zero.
TEST_F(Views, SizeGivesTheRectangleAroundTheCentre) {
  struct Case {
    int width, height;
    RECT expected;
  };
  // Width 5 around 10: 5 / 2 = 2, so left is 8 and right 8 + 5 = 13. Width -5: -5 / 2 = -2, so
  // left is 12 and right 12 - 5 = 7; a negative size gives a mirrored rectangle and is not put in
  // order.
  const Case cases[] = {{5, 3, {8, 9, 13, 12}}, {4, 4, {8, 8, 12, 12}}, {-5, 3, {12, 9, 7, 12}}};
  SetLevel(1);
  for (const Case& c : cases) {
    // Set again for each case, so that no case rests on what the previous size message left in the
    // placement.
    element_->Placement(0).centreX = 10;
    element_->Placement(0).centreY = 10;
    int size[2] = {c.width, c.height};
    Gui(GUIMSG_SIZE, 0, size);
    EXPECT_TRUE(EqualRect(&element_->Placement(0).rect, &c.expected)) << c.width;
  }
  // GetObjectRect takes no view; 12 is the left edge of the last case in view 0, where the cases
  // before had 8.
  RECT object;
  element_->GetObjectRect(&object);
  EXPECT_EQ(object.left, 12);
}

TEST_F(Views, MarkingFromThePickList) {
  element_->SetSegment(0, 7);
  PickList empty{0, nullptr};
  Gui(GUIMSG_PICKLIST, 0, &empty);
  EXPECT_FALSE(element_->IsMarked(0));
  EXPECT_TRUE(sent_.empty());

  // The element's segment 7 stands in the middle, so a search that looked only at the first or
  // last entry would fail.
  PickListEntry pairs[] = {{3, 0}, {7, 0}, {9, 0}};
  PickList three{3, pairs};
  Gui(GUIMSG_PICKLIST, 0, &three);
  EXPECT_TRUE(element_->IsMarked(0));
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_EQ(sent_[0].Message, GUIMSG_MARKED);
  // For this message intParam carries the segment id 7, not the view, which is 0 here.
  EXPECT_EQ(sent_[0].intParam, 7);

  // In view 1 an element with flag 0x01 is marked only as the single marked one.
  element_->SetSegment(1, 7);
  element_->SetObjectFlags(OBJFLAG_SINGLEMARK, 1);
  sent_.clear();
  Gui(GUIMSG_PICKLIST, 1, &three);
  EXPECT_FALSE(element_->IsMarked(1));
  // The same entry {7, 0} as before, now alone in the list; only the count differs between the
  // refused and the accepted pick.
  PickList one{1, &pairs[1]};
  Gui(GUIMSG_PICKLIST, 1, &one);
  EXPECT_TRUE(element_->IsMarked(1));
}

TEST_F(Views, SelectionMessages) {
  struct Step {
    int message;
    bool marked;
    bool selectedBefore;
    int expectedSent;  // 0: nothing
    bool selectedAfter;
  };
  // 15 goes out when the selection is switched on, 16 when it is switched off, and nothing when it
  // stays as it was. Toggle and select do nothing on an unmarked, unselected element; select-only
  // needs no mark, and unselect works without one.
  const Step steps[] = {
      {GUIMSG_TOGGLE, false, false, 0, false},  {GUIMSG_TOGGLE, true, false, 15, true},
      {GUIMSG_TOGGLE, true, true, 16, false},   {GUIMSG_SELECT, false, false, 0, false},
      {GUIMSG_SELECT, true, false, 15, true},   {GUIMSG_SELECT, true, true, 0, true},
      {GUIMSG_UNSELECT, false, true, 16, false}, {GUIMSG_UNSELECT, true, false, 0, false},
      {GUIMSG_SELECTONLY, false, false, 15, true},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(::testing::Message() << s.message << " marked " << s.marked << " selected " << s.selectedBefore);
    // Marks and selection would otherwise carry over from one row to the next. The fresh element
    // is at level 0 again.
    Reset();
    if (s.marked)
      Mark(2, 5);
    if (s.selectedBefore) {
      // Selects first and then takes the mark away with an empty pick list, which leaves the
      // selection standing. That is how the row with an unmarked but selected element is reached.
      Mark(2, 5);
      Gui(GUIMSG_SELECTONLY, 2);
      if (!s.marked) {
        PickList none{0, nullptr};
        Gui(GUIMSG_PICKLIST, 2, &none);
      }
    }
    sent_.clear();
    Gui(s.message, 2);
    EXPECT_EQ(element_->IsSelected(2), s.selectedAfter);
    if (s.expectedSent == 0) {
      EXPECT_TRUE(sent_.empty());
    } else {
      ASSERT_EQ(sent_.size(), 1u);
      EXPECT_EQ(sent_[0].Message, s.expectedSent);
      // Here intParam is the view number, unlike in the marked message, where it is the segment
      // id.
      EXPECT_EQ(sent_[0].intParam, 2);
    }
  }
}

TEST_F(Views, MenuCommandsAreConsumedOrPassedOn) {
  int other = 0;
  // The element starts at level 0 and is raised at the end of each round, so `level` equals its
  // own level: at 0, 1 and 2 the command is passed on with its sender kept, at 3 it is not.
  for (int level = 0; level <= 3; ++level) {
    SCOPED_TRACE(level);
    sent_.clear();
    int command = 100;
    Gui(GUIMSG_MENUSELECT, 1, &command, &other);
    EXPECT_EQ(sent_.size(), level <= 2 ? 1u : 0u);
    if (!sent_.empty()) {
      EXPECT_EQ(sent_[0].pSender, &other);
    }
    Standard(STDMSG_LEVELUP);
  }
  element_->hooked.clear();
  sent_.clear();
  // A message that names the element itself as sender still reaches the hook, but its pSender is
  // set to null in the caller's struct. It is delivered directly because Gui would change only its
  // own copy. The element is at level 4 by now.
  GUIMESSAGE own{GUIMSG_MENUSELECT, element_->Self(), 1, nullptr};
  element_->MessageToElObj(context_, 6, 2, &own);
  EXPECT_EQ(element_->hooked, std::vector<int>{GUIMSG_MENUSELECT});
  EXPECT_EQ(own.pSender, nullptr);
  EXPECT_TRUE(sent_.empty());
}

TEST_F(Views, MessagesSentOnOutputOne) {
  HWND host = CreateWindowExA(0, "STATIC", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  struct Case {
    const char* name;
    std::function<void()> trigger;
    GUIMESSAGE expected;
  };
  RECT mark{1, 2, 3, 4};
  // The element keeps the pointer it gets with the diagram record, so the array is static and
  // outlives the fixture's element.
  static int diagram[2] = {0, 0};
  // Each trigger must raise its message first. The cases share one element, so the level raised
  // for 28 still holds for 38.
  const Case cases[] = {
      {"1 passed on", [&] { Gui(GUIMSG_HOSTWINDOW, 2, &host); }, {1, nullptr, 2, &host}},
      {"5 passed on", [&] { Gui(GUIMSG_RESETTRANSFORM, 1); }, {5, nullptr, 1, nullptr}},
      {"17 SetMarkRect", [&] { Inside([&] { element_->SetMarkRect(1, &mark); }); }, {17, nullptr, 1, &mark}},
      {"26 GetDiagramId", [&] { Inside([&] { element_->GetDiagramId(); }); }, {26, nullptr, 0, nullptr}},
      {"28 SetObjectMenu", [&] { SetLevel(1); Inside([&] { element_->SetObjectMenu(0, HMENU(0x55)); }); },
       {28, element_->Self(), 0, HMENU(0x55)}},
      {"38 SetObjectFlags", [&] { Inside([&] { element_->SetObjectFlags(0x20, 1); }); }, {38, nullptr, 0, nullptr}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sent_.clear();
    c.trigger();
    ASSERT_FALSE(sent_.empty());
    // A trigger may send more than one message; only the first is compared.
    const GUIMESSAGE& got = sent_.front();
    EXPECT_EQ(got.Message, c.expected.Message);
    EXPECT_EQ(got.pSender, c.expected.pSender);
    EXPECT_EQ(got.intParam, c.expected.intParam);
    // For 38 vpParam points at a value inside the element's call, whose address can't be known
    // beforehand, so the number behind it is compared instead.
    if (c.expected.Message != 38) {
      EXPECT_EQ(got.vpParam, c.expected.vpParam);
    }
    else
      EXPECT_EQ(*static_cast<int*>(got.vpParam), 0x20);
  }
  // The diagram record answers later requests without a message.
  Gui(GUIMSG_DIAGRAMRECORD, 0, diagram);
  // Changed after the record was delivered: getting 44 shows that the id is read from the second
  // int of the caller's array at each request, not copied at delivery.
  diagram[1] = 44;
  sent_.clear();
  Inside([&] { EXPECT_EQ(element_->GetDiagramId(), 44); });
  EXPECT_TRUE(sent_.empty());
  DestroyWindow(host);
}

TEST_F(Views, DrawBracketCountsTheViewDc) {
  CallbackWindow host;
  HWND hostHandle = host.hwnd();
  Gui(GUIMSG_HOSTWINDOW, 0, &hostHandle);
  tolq::WindowDc paintDc(host.hwnd());
  DrawRecord record{{0, 0, 10, 10}, paintDc.get()};
  struct Case {
    const char* name;
    int gets;
    int releases;
    const char* text;
  };
  // The count starts afresh with each paint. Were the one left by "forgotten" carried into
  // "twice", 1 + 1 - 2 would give 0 and no box would appear.
  const Case cases[] = {{"balanced", 1, 1, nullptr},
                        {"forgotten", 1, 0, "Fehler: ViewDC wurde nicht freigegeben"},
                        {"twice", 1, 2, "Fehler: ViewDC wurde zu oft freigegeben"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Made anew in each round, so the box of one case is not counted in the next.
    MessageBoxCapture boxes;
    HDC seen = nullptr;
    element_->onDraw = [&](int view, HDC) {
      for (int i = 0; i < c.gets; ++i)
        seen = element_->GetViewDC(view);
      for (int i = 0; i < c.releases; ++i)
        element_->ReleaseViewDC(view);
    };
    SetLevel(0);
    Gui(GUIMSG_PAINT, 0, &record);
    EXPECT_EQ(seen, paintDc.get());  // inside the bracket the handed-in context
    if (!c.text) {
      EXPECT_TRUE(boxes.Boxes().empty());
      continue;
    }
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, c.text);
    EXPECT_EQ(boxes.Boxes()[0].caption, "OnDraw");
  }
  // The lambda refers to locals of the loop, so it must not stay installed after it.
  element_->onDraw = nullptr;
}

TEST_F(Views, ViewDcBalanceOfAWholeMessage) {
  MessageBoxCapture boxes;
  // Takes a context and does not give it back, so the delivery ends with a count of 1 where it
  // began with 0; the box names both as "Ist" and "Soll".
  element_->onGui = [&](GUIMESSAGE* msg) {
    if (msg->Message == 99) {
      EXPECT_EQ(element_->GetViewDC(1), nullptr);  // no host window: null, still counted
    }
  };
  Gui(99, 1);
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].text, "Fehler: ViewDC-Freigabe:\nView 1,\nIst 1,\nSoll 0");
  EXPECT_EQ(boxes.Boxes()[0].caption, "IN_GUIMessage");

  element_->ReleaseViewDC(1);  // balances without a message
  EXPECT_EQ(boxes.Boxes().size(), 1u);
  // The release before brought the count to 0, so there is nothing left to give back and the error
  // box appears.
  element_->ReleaseViewDC(1);
  ASSERT_EQ(boxes.Boxes().size(), 2u);
  EXPECT_EQ(boxes.Boxes()[1].text, "Fehler: ungültiger ViewDC");
  EXPECT_EQ(boxes.Boxes()[1].caption, "ReleaseViewDC");
  element_->ReleaseViewDC(5);  // other views: nothing
  EXPECT_EQ(element_->GetViewDC(5), nullptr);
  EXPECT_EQ(boxes.Boxes().size(), 2u);
}

TEST_F(Views, ViewDcOfAHostWindowIsTakenOnceAndGivenBack) {
  CallbackWindow host;
  HWND hostHandle = host.hwnd();
  Gui(GUIMSG_HOSTWINDOW, 0, &hostHandle);
  // The zoom pair travels in pSender, the last argument, with vpParam null. The temporary array
  // lives until the end of this statement, which is enough for the delivery itself.
  Gui(GUIMSG_ZOOM, 0, nullptr, std::array<int, 2>{2, 3}.data());
  HDC first = element_->GetViewDC(0);
  ASSERT_NE(first, nullptr);
  // The second request returns the same handle and raises the count, hence the two releases at the
  // end.
  EXPECT_EQ(element_->GetViewDC(0), first);
  EXPECT_EQ(GetMapMode(first), MM_ANISOTROPIC);
  SIZE extent;
  GetViewportExtEx(first, &extent);
  EXPECT_EQ(extent.cx, 3);  // multiplier
  element_->ReleaseViewDC(0);
  element_->ReleaseViewDC(0);
}

TEST_F(Views, InvalidationBelowTheTopLevel) {
  CallbackWindow host;
  // Windows gathers an update region only for a visible window; SW_SHOWNOACTIVATE shows it without
  // taking the focus.
  ShowWindow(host.hwnd(), SW_SHOWNOACTIVATE);
  HWND hostHandle = host.hwnd();
  Gui(GUIMSG_HOSTWINDOW, 0, &hostHandle);
  element_->SetMarkRect(0, std::array<RECT, 1>{RECT{10, 10, 50, 40}}.data());
  SetLevel(2);
  struct Case {
    int flags;
    bool invalidated;
  };
  for (const Case& c : {Case{0, false}, Case{OBJFLAG_INVALIDATEDEEP, true}}) {
    SCOPED_TRACE(c.flags);
    // Empties the update region, so that what is found afterwards comes from this round's
    // InvalidateView alone.
    ValidateRect(host.hwnd(), nullptr);
    element_->SetObjectFlags(OBJFLAG_INVALIDATEDEEP, c.flags != 0);
    element_->InvalidateView(0, nullptr, 0);
    RECT update{};
    EXPECT_EQ(GetUpdateRect(host.hwnd(), &update, FALSE) != 0, c.invalidated);
    if (c.invalidated) {
      // Without a rectangle of its own the call uses the mark rectangle, widened by 3 on each
      // side: 10 - 3 = 7, 50 + 3 = 53, 40 + 3 = 43.
      EXPECT_TRUE(EqualRect(&update, std::array<RECT, 1>{RECT{7, 7, 53, 43}}.data()));
    }
  }
}

// ---------------------------------------------------------------------------------------
// Pick segments
// ---------------------------------------------------------------------------------------
class PickSegments : public Views {
 protected:
  void SetUp() override {
    Views::SetUp();
    registry_.SetHandler(FakeWindowRegistry::kCreateSegment, [](const tolq::testing::FakeCall& call) {
      *call.Arg<int*>(0) = 0x10023;  // kept as a 16-bit id
      return 0;
    });
  }
  // A test that made a run-time window leaves the library's run-time mode as it found it.
  void TearDown() override {
    tolq::DetectRuntimeMode();
    Views::TearDown();
  }
  FakeWindowRegistry registry_;
};

TEST_F(PickSegments, CreationOrderAndFailures) {
  int areaCount = 0;
  std::vector<float> areaPoints;
  // Three floats belong to each point, so a count of 2 means 6 values. They are copied at once, as
  // the pointer is the caller's.
  registry_.SetHandler(FakeWindowRegistry::kPolygon, [&](const tolq::testing::FakeCall& call) {
    areaCount = *call.Arg<const int*>(0);
    const float* p = call.Arg<const float*>(1);
    areaPoints.assign(p, p + 3 * areaCount);
    return 0;
  });
  const std::vector<int> order = {
      FakeWindowRegistry::kCreateSegment,
      FakeWindowRegistry::kBeginSegment,
      FakeWindowRegistry::kCloseSegment,
      FakeWindowRegistry::kSetSegmentMode,
      FakeWindowRegistry::kSetSegmentFlag,
      FakeWindowRegistry::kOpenSegment,
      FakeWindowRegistry::kSetPickId,
      FakeWindowRegistry::kPolygon,
      FakeWindowRegistry::kCloseSegment};
  // 0 lets every call succeed; n makes the nth call fail. Creation must then stop at once: with
  // failAt 4 the log holds create, begin, close and set mode, and the result is 0.
  for (size_t failAt = 0; failAt <= order.size(); ++failAt) {
    SCOPED_TRACE(failAt);
    ViewElement element;
    GUIMESSAGE attach{GUIMSG_ATTACHHOST, nullptr, 0, registry_.Get()};
    element.MessageToElObj(context_, 6, 2, &attach);  // level 0: nothing built
    registry_.ClearCalls();
    // Restarts the numbering after the attach message, so that call 1 is the creation of the
    // segment.
    registry_.ResetOperationCount();
    registry_.FailAtCall(int(failAt));
    EXPECT_EQ(element.CreatePickSegment(1), failAt == 0 ? 1 : 0);
    std::vector<int> slots;
    // Asking for the error text after a failure is not a step of the sequence and is left out.
    for (const auto& call : registry_.Calls())
      if (call.slot != FakeWindowRegistry::kGetLastError)
        slots.push_back(call.slot);
    std::vector<int> expected(order.begin(), order.begin() + (failAt == 0 ? order.size() : failAt));
    EXPECT_EQ(slots, expected);
    // Only a failed creation leaves the id 0. A later failure returns 0 as well but keeps the id,
    // which is 0x10023 cut to 16 bits: 0x23.
    EXPECT_EQ(element.GetPickSegmentId(1), failAt == 1 ? 0 : 0x23);
    if (failAt == 0) {
      EXPECT_EQ(areaCount, 2);
      EXPECT_EQ(areaPoints, (std::vector<float>{-32768, -32768, 0, -32768, -32768, 0}));
      EXPECT_EQ(registry_.LastCall(FakeWindowRegistry::kSetPickId)->Arg<int>(0), 32767);
      EXPECT_EQ(registry_.LastCall(FakeWindowRegistry::kSetSegmentFlag)->Arg<int>(1), 1);
    }
    // The element is destroyed at the end of the round, and its calls then must not meet the
    // planned failure.
    registry_.FailAtCall(0);
  }
}

TEST_F(PickSegments, AttachAtTheTopLevelBuildsPickAreaAndMarkRectangle) {
  SetLevel(1);
  // Unlike at level 0, attaching at level 1 builds the pick area at once, so the rectangle has to
  // be in place before the message.
  element_->Placement(0).rect = {0, 0, 20, 10};
  sent_.clear();
  Gui(GUIMSG_ATTACHHOST, 0, registry_.Get(), nullptr);
  EXPECT_EQ(registry_.CallCount(FakeWindowRegistry::kPolyline), 1);  // the outline of the view-0 rectangle
  ASSERT_EQ(sent_.size(), 2u);
  EXPECT_EQ(sent_[0].Message, GUIMSG_MARKRECT);
  EXPECT_EQ(sent_[1].Message, GUIMSG_INNERFACE);
  EXPECT_EQ(element_->GetPickSegmentId(0), 0x23);
  // The segment is deleted with the element.
  registry_.ClearCalls();
  Reset();
  EXPECT_EQ(registry_.CallCount(FakeWindowRegistry::kDeleteSegment), 1);
}

TEST_F(PickSegments, NothingWithoutGraphicsHostOrInRunTimeModeOutsideViewOne) {
  EXPECT_EQ(element_->CreatePickSegment(1), 0);
  EXPECT_EQ(element_->SetPickRect(1, 1, FM_FILLED, std::array<RECT, 1>{}.data()), 0);
  // Preset to a value other than 0, so the check below shows that the result is written even when
  // nothing can be picked.
  int result = 7;
  EXPECT_EQ(element_->PickPoint(1, std::array<POINT, 1>{}.data(), &result, 0), 0);
  EXPECT_EQ(result, 0);

  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "SorvaMdiChild-Runtime";
  RegisterClassA(&wc);
  tolq::UniqueWindow runView(CreateWindowExA(0, wc.lpszClassName, "", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10,
                                             nullptr, nullptr, wc.hInstance, nullptr));
  // The mode is found from the existing windows and then remembered, so it has to be detected
  // again after the window is made and again after it is gone.
  tolq::DetectRuntimeMode();
  ASSERT_TRUE(tolq::IsRuntimeMode());
  {
    ViewElement element;
    GUIMESSAGE attach{GUIMSG_ATTACHHOST, nullptr, 0, registry_.Get()};
    element.MessageToElObj(context_, 6, 2, &attach);
    EXPECT_EQ(element.CreatePickSegment(0), 0);
    EXPECT_EQ(element.RecreatePickSegment(2), 0);
    EXPECT_EQ(element.CreatePickSegment(1), 1);
    // Views 0 and 2 share one identity that loading and transforms never write.
    const ViewTransform* shared = element.GetPlacement(0)->object;
    EXPECT_EQ(shared, element.GetPlacement(2)->object);
    ViewTransform translate;
    tolq::SetIdentityTransform(&translate);
    translate.type = TRANSFORM_TRANSLATE;
    // A shift by 5 that would show in view 0's current transform if the base message were applied
    // to the shared identity.
    translate.m[0][3] = 5;
    GUIMESSAGE base{GUIMSG_BASETRANSFORM, nullptr, 0, &translate};
    element.MessageToElObj(context_, 6, 2, &base);
    EXPECT_EQ(element.GetPlacement(0)->current->type, TRANSFORM_IDENTITY);
  }
  runView.reset();
  tolq::DetectRuntimeMode();
  EXPECT_FALSE(tolq::IsRuntimeMode());
}

TEST_F(PickSegments, PickingAsksTheRegistry) {
  Gui(GUIMSG_ATTACHHOST, 0, registry_.Get(), nullptr);
  std::vector<float> aperture, centre;
  registry_.SetHandler(FakeWindowRegistry::kSetPickAperture, [&](const tolq::testing::FakeCall& call) {
    aperture.assign(call.Arg<const float*>(0), call.Arg<const float*>(0) + 3);
    return 0;
  });
  registry_.SetHandler(FakeWindowRegistry::kPick, [&](const tolq::testing::FakeCall& call) {
    centre.assign(call.Arg<const float*>(0), call.Arg<const float*>(0) + 3);
    *call.Arg<int*>(2) = 2;
    return 0;
  });
  int result = 0;
  // The corners are in reverse order. The aperture is half the size without sign, |0 - 10| / 2 = 5
  // and |0 - 20| / 2 = 10, and the centre is the mean, (10 + 0) / 2 = 5 and (20 + 0) / 2 = 10.
  RECT area{10, 20, 0, 0};
  EXPECT_EQ(element_->PickRect(0, &area, &result, 0), 1);
  EXPECT_EQ(result, 2);
  EXPECT_EQ(aperture, (std::vector<float>{5, 10, 0}));
  EXPECT_EQ(centre, (std::vector<float>{5, 10, 0}));
}

}  // namespace
