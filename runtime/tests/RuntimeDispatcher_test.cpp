// The run time's dispatcher as its window procedures drive it: a hidden frame with its MDI
// client, the application's two view windows and a recording engine instance behind them.
// Mouse, command, notification and scroll messages become the diagram's GUI messages; host
// requests reach the instance or are accepted without action; deactivation cancels; closing
// ends the program in its own mode; and the open command attaches in its fixed order.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "base/BmpImage.h"
#include "testing/framework/CallSequence.h"
#include "framework/EngineServices.h"
#include "testing/framework/FakeClassRegistration.h"
#include "testing/framework/FakeEngine.h"
#include "base/Handles.h"
#include "testing/framework/MessageBoxCapture.h"
#include "testing/framework/MessageBoxWatch.h"
#include "testing/framework/PointerHeld.h"
#include "RuntimeHost.h"
#include "engine/include/TolqMessages.h"
#include "ide/core/AttachDiagram.h"
#include "ide/core/DocumentRecord.h"
#include "ide/core/ViewMapping.h"
#include "ide/core/WindowRegistryHost.h"

// Sends real window messages to the run time's windows and compares what reaches a set of fakes.
// The fixture registers the fake service and registry, builds the classes and the frame, and
// OpenViews links a document record whose instance is a fake. Handlers copy each message into
// seen_ while the fakes write one shared log, so a test clears both, sends a message and compares
// Sequence() or GuiMessages(). A derived fixture instead lets the open command create the document
// from a scripted load. The last test runs RuntimeRun without a fixture, because it checks that no
// class or frame exists yet.
extern "C" int WINAPI RuntimeRun(HINSTANCE instance, HINSTANCE previous, char* commandLine, int showCommand);

namespace tolq::testing {
namespace {

using namespace tolq::rt;

using calls::Gui;
using calls::Instance;
using calls::Registry;
using calls::Service;
using calls::ToRoot;

// Identity of the fake instance; the case of an unknown instance uses the next number, 8.
constexpr int kInstanceId = 7;
// An arbitrary start argument that has to come back unchanged as the first integer the load call
// receives.
constexpr int32_t kDataOffset = 53248;
// Left and right edge of the clip by which the open test recognises a paint of the whole view.
constexpr int kFullClipLow = -32768;
constexpr int kFullClipHigh = 32767;

// A message as the instance saw it during the call, with the records it points to copied
// (they live on the caller's stack).
struct SeenMessage {
  // Tells through which engine call the message came, since standard and GUI messages share one
  // list and their numbers are told apart only by this.
  int slot;
  int message;
  // Kept for comparing addresses only; what it points to may be gone once the call has returned.
  void* sender;
  int intParam;
  void* data;
  // A shallow copy: its own point member still refers to the caller's memory, so read the
  // coordinates from the point field below.
  MouseRecord mouse;
  // Filled for mouse messages and cursor queries; for other messages it stays zero.
  POINT point;
  ControlNotification command;
  ScrollNotification scroll;
  RECT clip;
};

// Common ground of the window tests. SetUp leaves a frame and a registry but no document; a test
// that needs one calls OpenViews first, and TearDown copes with whatever windows and records the
// test left behind.
class RuntimeWindows : public ::testing::Test {
 protected:
  RuntimeWindows() {
    // All three fakes write to the same log, which is what lets a test check the order of calls
    // across different objects.
    service_.ShareLog(log_);
    registry_.ShareLog(log_);
    instance_.ShareLog(log_);
    root_.rect = RECT{0, 0, 400, 300};
    info_.root = &root_;
    info_.firstNode = &root_;
    // The instance answers its information request with a tree of a single node, which is both the
    // root and the first node.
    instance_.SetResultPtr(FakeEngineInstance::kGetInfo, &info_);
    // Both message calls get the same handler; it copies the message while the caller's records
    // still exist and reports 0 back.
    for (int slot : {FakeEngineInstance::kSendToRoot, FakeEngineInstance::kSendGuiMessage})
      instance_.SetHandler(slot, [this](const FakeCall& call) -> intptr_t {
        Remember(call.slot, call.Arg<BSTMESSAGE*>(0));
        return 0;
      });
  }

  void SetUp() override {
    ASSERT_TRUE(serviceRegistration_.Registered());
    ASSERT_TRUE(registryRegistration_.Registered());
    // State, document list and cached service pointers may survive from an earlier test in the
    // same process, so they are reset before the classes, the frame and the registry are made.
    ResetRuntimeState();
    ResetDocumentList();
    tolq::ReleaseSystemService();  // the next use finds the fake
    ReleaseWindowRegistry();
    RuntimeState& state = Runtime();
    state.hostInstance = GetModuleHandleA(nullptr);
    // The classes come before the frame, since a window can only be created from a registered
    // class.
    ASSERT_TRUE(RegisterRuntimeClasses());
    ASSERT_TRUE(CreateRuntimeFrame());
    ASSERT_NE(CreateWindowRegistry(), nullptr);
    RuntimeDispatcher().SetRunMode(kRunModeApplication);
    frame_ = state.frame.load();
    // The calls made by the set-up itself are dropped, so a test sees only what its own messages
    // cause.
    log_.Clear();
    seen_.clear();
  }

  void TearDown() override {
    RuntimeState& state = Runtime();
    state.mode = kStubModeEmbedded;  // the frame's end posts no quit into the test's queue
    // A test may already have closed a view, and OpenViews may never have run, so each handle is
    // checked for null and for a living window.
    for (HWND view : {views_.view0, views_.view1, foreign_})
      if (view && IsWindow(view))
        DestroyWindow(view);
    // Each record is unlinked before it is freed, which moves the head of the list on and lets the
    // loop end. The instance pointer is cleared first because OpenViews stored it without taking a
    // reference and the fake belongs to the fixture.
    while (DocumentRecord* record = FirstDocumentRecord()) {
      UnlinkDocumentRecord(record);
      record->instance = nullptr;
      FreeDocumentRecord(record);
    }
    if (frame_ && IsWindow(frame_))
      DestroyWindow(frame_);
    // A quit message left in the thread's queue would be found by the next test.
    DrainQuit();
    // Windows refuses to unregister a class while a window of it exists, so this follows the
    // destruction of the views and the frame.
    UnregisterRuntimeClasses();
    ReleaseWindowRegistry();
    tolq::ReleaseSystemService();
    ResetDocumentList();
    ResetRuntimeState();
  }

  // The application's views with the instance behind them, as a finished open leaves them:
  // the run view active, the windows hidden.
  void OpenViews() {
    views_ = CreateDocumentWindows("Test");
    // A failed ASSERT leaves only this helper, not the calling test, which would then go on with
    // missing windows.
    ASSERT_TRUE(views_.view0 && views_.view1);
    for (HWND view : {views_.view0, views_.view1})
      ShowWindow(view, SW_HIDE);
    record_ = NewDocumentRecord(views_.view0, views_.view1, nullptr, "app.exe");
    ASSERT_NE(record_, nullptr);
    // The bare pointer is stored without AddRef; the fixture outlives the record.
    record_->instance = &instance_;
    record_->activeView = kUserInterfaceView;
    record_->displayMode = DISPLAYMODE_RUN;
    LinkDocumentRecord(record_);
    // Deactivation of the program looks here for the view in which to cancel.
    Runtime().runView = views_.view1;
    // A view window of the same class that shows no document.
    foreign_ = CreateWindowExA(0, "SorvaMdiChild-Runtime", "", WS_POPUP, 0, 0, 10, 10, Runtime().mdiClient, nullptr,
                               Runtime().hostInstance, nullptr);
    ASSERT_NE(foreign_, nullptr);
    // Creating and hiding the windows can itself cause calls, which must not count for the test.
    log_.Clear();
    seen_.clear();
  }

  // Copies a message and, for the kinds the tests look into, the record behind it. Records are
  // only read for GUI messages with a known number and a non-null pointer; elsewhere the pointer
  // may be a plain number, such as the 1234 of the pick list case.
  void Remember(int slot, BSTMESSAGE* m) {
    // The five record copies start as zero, so a message without a known record compares as empty.
    SeenMessage seen{slot, m->Message, m->pSender, m->intParam, m->vpParam, {}, {}, {}, {}, {}};
    if (slot == FakeEngineInstance::kSendGuiMessage) {
      if (m->Message == GUIMSG_MOUSE && m->vpParam) {
        seen.mouse = *static_cast<MouseRecord*>(m->vpParam);
        // The point is reached through the record's pointer and must be fetched now, during the
        // call.
        seen.point = *seen.mouse.point;
      } else if (m->Message == GUIMSG_CURSORQUERY && m->pSender) {
        // The cursor query carries its point in the sender field, as two 32-bit integers, x before
        // y.
        const auto* pair = static_cast<const int32_t*>(m->pSender);
        seen.point = POINT{pair[0], pair[1]};
      } else if (m->Message == GUIMSG_COMMAND && m->vpParam) {
        seen.command = *static_cast<ControlNotification*>(m->vpParam);
      } else if (m->Message == GUIMSG_FORWARD && m->vpParam) {
        seen.scroll = *static_cast<ScrollNotification*>(m->vpParam);
      } else if (m->Message == GUIMSG_PAINT && m->vpParam) {
        seen.clip = static_cast<PaintRecord*>(m->vpParam)->clip;
      }
    }
    seen_.push_back(seen);
  }

  // The calls that change something, in order: "Kind.slot" plus the message number of
  // standard and GUI messages; paints are left out (they follow the display's own timing).
  std::vector<std::string> Sequence() const {
    // Reference counting and plain queries say nothing about the behaviour under test and would
    // make the expected lists depend on how often the run time asks.
    std::set<int> ignored = {FakeEngineInstance::kAddRef, FakeEngineInstance::kRelease, FakeEngineInstance::kGetInfo,
                             FakeEngineInstance::kGetId};
    if (ignoreCancels_)
      ignored.insert(FakeEngineInstance::kViewCommand);
    return calls::Sequence(log_, seen_, ignored, {GUIMSG_PAINT});
  }

  // Covers only messages sent to the root. A message delivered along a path uses a different call
  // and does not appear here.
  std::vector<int> StandardMessages() const {
    std::vector<int> messages;
    for (const SeenMessage& m : seen_)
      if (m.slot == FakeEngineInstance::kSendToRoot)
        messages.push_back(m.message);
    return messages;
  }
  // Returns copies, so the result stays valid after the test has cleared seen_ for its next step.
  std::vector<SeenMessage> GuiMessages(int message) const {
    std::vector<SeenMessage> found;
    for (const SeenMessage& m : seen_)
      if (m.slot == FakeEngineInstance::kSendGuiMessage && m.message == message)
        found.push_back(m);
    return found;
  }

  // Handles the queued messages; true when a WM_QUIT was among them.
  static bool PumpUntilQuit() {
    // Bounds the wait: 50 rounds with a sleep of at least a millisecond each, so a test that
    // expects no quit goes through all of them before it gets false.
    constexpr int kRounds = 50;
    for (int round = 0; round < kRounds; ++round) {
      MSG message;
      while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        // The quit message is consumed but not dispatched, and the pump stops at once.
        if (message.message == WM_QUIT)
          return true;
        DispatchMessageA(&message);
      }
      Sleep(1);
    }
    return false;
  }
  // Removes only quit messages and leaves others in the queue. The result tells whether one was
  // waiting, so the same call serves for cleaning up before a step and for checking after it.
  static bool DrainQuit() {
    MSG message;
    bool quit = false;
    while (PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE))
      quit = true;
    return quit;
  }

  // Declared before the fakes that write to it, since members are destroyed in reverse order and
  // the log has to outlive them.
  FakeCallLog log_;
  FakeSystemService service_;
  FakeWindowRegistry registry_;
  FakeEngineInstance instance_{kInstanceId};
  // Declared after the fakes, so the registrations end before the objects they hand out are
  // destroyed.
  ScopedClassRegistration serviceRegistration_{CLSID_SystemService, &service_};
  ScopedClassRegistration registryRegistration_{CLSID_WindowRegistry, &registry_};
  ComponentNode root_{};
  InfoRecord info_{};
  std::vector<SeenMessage> seen_;
  HWND frame_ = nullptr;
  RuntimeViews views_;
  // A window of the view class without a record in the document list; messages to it must not
  // reach the instance.
  HWND foreign_ = nullptr;
  // Set by OpenViews only. TearDown walks the list instead of using this pointer, so a record that
  // a test has already closed is not freed a second time.
  DocumentRecord* record_ = nullptr;
  // Showing and hiding the views may deactivate the program, which cancels in the run view.
  bool ignoreCancels_ = false;
};

// Lets the case tables name a window by its role; TargetWindow turns the role into the handle when
// the message is sent.
enum class Target { kRunView, kDiagramView, kForeignView, kFrame };

HWND TargetWindow(Target target, const RuntimeViews& views, HWND foreign, HWND frame) {
  switch (target) {
    case Target::kRunView: return views.view1;
    case Target::kDiagramView: return views.view0;
    case Target::kForeignView: return foreign;
    case Target::kFrame: return frame;
  }
  // Reached only with a value outside the enumeration; it also gives every path a return value.
  return nullptr;
}

// The view command's record, read while the call runs.
struct SeenViewCommand {
  int count = 0;
  // A copy of the record, since the handler's argument need not outlive the call.
  ViewCommand last{};
};
// The handler keeps a reference to seen, so a test can reset the count between cases by assigning
// an empty record without installing the handler again.
void RecordViewCommands(FakeEngineInstance& instance, SeenViewCommand& seen) {
  instance.SetHandler(FakeEngineInstance::kViewCommand, [&seen](const FakeCall& call) -> intptr_t {
    ++seen.count;
    seen.last = *call.Arg<const ViewCommand*>(0);
    return 0;
  });
}

TEST_F(RuntimeWindows, MouseMessagesReachTheDiagramInLogicalUnitsOfTheActiveView) {
  OpenViews();
  // Marks the cases in which no mouse message may arrive.
  constexpr int kNoCall = -1;
  struct Case {
    const char* name;
    Target target;
    UINT message;
    WPARAM keys;
    double zoom;
    POINT client;
    // The diagram's mouse code expected for the window message, or kNoCall.
    int code;
    // Expected point: the client coordinate divided by the zoom, cut to an integer, plus the
    // scroll position. With zoom 2 and position (100, 40), client (11, 7) gives 5.5 and 3.5, cut
    // to 5 and 3, hence (105, 43). With zoom 1.5, client (10, 5) gives 6 and 3, hence (106, 43).
    POINT logical;
    // Modifier bits as the diagram sees them: 1 for Ctrl, 2 for Shift, 3 for both. The button bits
    // in the window message's key word do not show up here.
    int keysSeen;
  };
  const Case cases[] = {
      {"left down", Target::kRunView, WM_LBUTTONDOWN, MK_LBUTTON, 1.0, {10, 5}, GUIMOUSE_LEFTDOWN, {110, 45}, 0},
      {"left up with Ctrl", Target::kRunView, WM_LBUTTONUP, MK_CONTROL, 1.0, {10, 5}, GUIMOUSE_LEFTUP, {110, 45}, 1},
      {"right down with Shift", Target::kRunView, WM_RBUTTONDOWN, MK_RBUTTON | MK_SHIFT, 1.0, {0, 0},
       GUIMOUSE_RIGHTDOWN, {100, 40}, 2},
      {"move with Ctrl and Shift", Target::kRunView, WM_MOUSEMOVE, MK_CONTROL | MK_SHIFT, 1.0, {3, 4}, GUIMOUSE_MOVE,
       {103, 44}, 3},
      {"zoom 2 halves and truncates", Target::kRunView, WM_LBUTTONDOWN, MK_LBUTTON, 2.0, {11, 7}, GUIMOUSE_LEFTDOWN,
       {105, 43}, 0},
      {"zoom 1.5", Target::kRunView, WM_LBUTTONDOWN, MK_LBUTTON, 1.5, {10, 5}, GUIMOUSE_LEFTDOWN, {106, 43}, 0},
      {"double click", Target::kRunView, WM_LBUTTONDBLCLK, MK_LBUTTON, 1.0, {10, 5}, GUIMOUSE_DOUBLE, {110, 45}, 0},
      {"double click with Shift", Target::kRunView, WM_LBUTTONDBLCLK, MK_LBUTTON | MK_SHIFT, 1.0, {10, 5}, kNoCall,
       {}, 0},
      {"double click with Ctrl", Target::kRunView, WM_LBUTTONDBLCLK, MK_LBUTTON | MK_CONTROL, 1.0, {10, 5}, kNoCall,
       {}, 0},
      // The active view counts, whichever of the document's windows had the mouse.
      {"on view 0", Target::kDiagramView, WM_LBUTTONDOWN, MK_LBUTTON, 1.0, {10, 5}, GUIMOUSE_LEFTDOWN, {110, 45}, 0},
      {"a view without document", Target::kForeignView, WM_LBUTTONDOWN, MK_LBUTTON, 1.0, {10, 5}, kNoCall, {}, 0},
      {"the frame", Target::kFrame, WM_LBUTTONDOWN, MK_LBUTTON, 1.0, {10, 5}, kNoCall, {}, 0},
  };
  // Only the active view gets a scroll position. The case sent to view 0 still expects (110, 45),
  // which shows that the offset comes from the active view and not from the window that was hit.
  record_->horizontal[kUserInterfaceView].position = 100;
  record_->vertical[kUserInterfaceView].position = 40;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    seen_.clear();
    record_->zoom[kUserInterfaceView] = c.zoom;
    const LRESULT result = SendMessageA(TargetWindow(c.target, views_, foreign_, frame_), c.message, c.keys,
                                        MAKELPARAM(c.client.x, c.client.y));
    // Messages that are passed on and messages that are ignored both answer 0.
    EXPECT_EQ(result, 0);
    const std::vector<SeenMessage> mice = GuiMessages(GUIMSG_MOUSE);
    if (c.code == kNoCall) {
      EXPECT_TRUE(mice.empty());
      continue;
    }
    ASSERT_EQ(mice.size(), 1u);
    const SeenMessage& mouse = mice[0];
    EXPECT_EQ(mouse.intParam, kUserInterfaceView);
    // The sender field carries the same address as the record's point, so the diagram can read the
    // position either way.
    EXPECT_EQ(mouse.sender, mouse.mouse.point);
    EXPECT_EQ(mouse.mouse.code, c.code);
    EXPECT_EQ(mouse.mouse.view, kUserInterfaceView);
    EXPECT_EQ(mouse.mouse.keys, c.keysSeen);
    EXPECT_EQ(mouse.point.x, c.logical.x);
    EXPECT_EQ(mouse.point.y, c.logical.y);
  }
}

// Controls in the views report their commands, notifications and forwarded scrolls to the
// diagram; menu commands of the view are only the cancel or a component's own (above 30000).
TEST_F(RuntimeWindows, ControlCommandsNotificationsAndScrollsBecomeGuiMessages) {
  OpenViews();
  tolq::UniqueWindow control(CreateWindowExA(0, "BUTTON", "", WS_CHILD, 0, 0, 10, 10, views_.view1, nullptr,
                                             nullptr, nullptr));
  // A child of the control, not of the view; it plays the scroll bar whose messages a control
  // forwards with the two scroll child messages.
  tolq::UniqueWindow inner(CreateWindowExA(0, "STATIC", "", WS_CHILD, 0, 0, 5, 5, control.get(), nullptr, nullptr,
                                           nullptr));
  tolq::UniqueWindow diagramControl(CreateWindowExA(0, "BUTTON", "", WS_CHILD, 0, 0, 10, 10, views_.view0,
                                                    nullptr, nullptr, nullptr));
  ASSERT_TRUE(control && inner && diagramControl);
  SeenViewCommand viewCommands;
  RecordViewCommands(instance_, viewCommands);
  // The one outcome a case expects. The loop counts all three kinds each time, so an unexpected
  // extra message fails as well.
  enum class Seen { kNothing, kCommand, kCancel, kScroll };
  struct Case {
    const char* name;
    Target target;
    UINT message;
    // For commands the low word is the id and the high word the notification code; for scrolls the
    // low word is the scroll code and the high word the position.
    WPARAM wParam;
    // Null means a menu command or the view's own scroll bar; otherwise it is the control that
    // reports.
    HWND sender;
    Seen seen;
    // Scroll codes arrive renumbered: SB_LINEDOWN, which is 1 in Windows, is expected as 2, and
    // SB_PAGEUP, which is 2, as 5.
    int code;
    int view;
    int id;
    int vertical;
    int position;
  };
  // The boundary is checked from both sides: kHighestMenuCommand itself produces nothing, while
  // 30001 is passed on as a command. Scrolls count only in their forwarded form; a plain
  // WM_VSCROLL stays silent whether it names a control or not.
  const Case cases[] = {
      {"a control's click", Target::kRunView, WM_COMMAND, MAKEWPARAM(12, BN_CLICKED), control.get(), Seen::kCommand,
       BN_CLICKED, kUserInterfaceView, 12, 0, 0},
      {"a control in view 0", Target::kDiagramView, WM_COMMAND, MAKEWPARAM(7, BN_SETFOCUS), diagramControl.get(),
       Seen::kCommand, BN_SETFOCUS, kDiagramView, 7, 0, 0},
      {"a component's menu command", Target::kRunView, WM_COMMAND, MAKEWPARAM(30001, 0), nullptr, Seen::kCommand, 0,
       kUserInterfaceView, 30001, 0, 0},
      {"the cancel command", Target::kRunView, WM_COMMAND, MAKEWPARAM(kCommandCancel, 0), nullptr, Seen::kCancel, 0,
       kUserInterfaceView, 0, 0, 0},
      {"another menu command", Target::kRunView, WM_COMMAND, MAKEWPARAM(500, 0), nullptr, Seen::kNothing, 0, 0, 0, 0,
       0},
      {"the highest menu command", Target::kRunView, WM_COMMAND, MAKEWPARAM(kHighestMenuCommand, 0), nullptr,
       Seen::kNothing, 0, 0, 0, 0, 0},
      {"a click in a view without document", Target::kForeignView, WM_COMMAND, MAKEWPARAM(12, BN_CLICKED),
       control.get(), Seen::kNothing, 0, 0, 0, 0, 0},
      {"a forwarded vertical scroll", Target::kRunView, HM_VSCROLLCHILD, MAKEWPARAM(SB_LINEDOWN, 33), inner.get(),
       Seen::kScroll, 2, kUserInterfaceView, 0, 1, 33},
      {"a forwarded horizontal scroll", Target::kRunView, HM_HSCROLLCHILD, MAKEWPARAM(SB_PAGEUP, 9), inner.get(),
       Seen::kScroll, 5, kUserInterfaceView, 0, 0, 9},
      {"a direct child's own scroll", Target::kRunView, WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 33), control.get(),
       Seen::kNothing, 0, 0, 0, 0, 0},
      {"the view's own scroll bar", Target::kRunView, WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 33), nullptr,
       Seen::kNothing, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log_.Clear();
    seen_.clear();
    viewCommands = {};
    SendMessageA(TargetWindow(c.target, views_, foreign_, frame_), c.message, c.wParam,
                 reinterpret_cast<LPARAM>(c.sender));
    const std::vector<SeenMessage> commands = GuiMessages(GUIMSG_COMMAND);
    const std::vector<SeenMessage> scrolls = GuiMessages(GUIMSG_FORWARD);
    const int cancels = viewCommands.count;
    EXPECT_EQ(commands.size(), c.seen == Seen::kCommand ? 1u : 0u);
    EXPECT_EQ(scrolls.size(), c.seen == Seen::kScroll ? 1u : 0u);
    EXPECT_EQ(cancels, c.seen == Seen::kCancel ? 1 : 0);
    // The size is tested again because a failed EXPECT does not stop the test, and indexing an
    // empty vector would be undefined.
    if (c.seen == Seen::kCommand && commands.size() == 1) {
      const ControlNotification& command = commands[0].command;
      EXPECT_EQ(commands[0].intParam, c.view);
      EXPECT_EQ(command.code, c.code);
      EXPECT_EQ(command.control, c.sender);
      EXPECT_EQ(command.view, c.view);
      EXPECT_EQ(command.controlId, c.id);
      // Null marks a plain command; a notification uses the same GUI message but brings its
      // header.
      EXPECT_EQ(command.header, nullptr);
    }
    if (c.seen == Seen::kScroll && scrolls.size() == 1) {
      EXPECT_EQ(scrolls[0].intParam, kUserInterfaceView);
      EXPECT_EQ(scrolls[0].scroll.code, c.code);
      EXPECT_EQ(scrolls[0].scroll.scrollBar, c.sender);
      EXPECT_EQ(scrolls[0].scroll.vertical, c.vertical);
      EXPECT_EQ(scrolls[0].scroll.position, c.position);
    }
    if (c.seen == Seen::kCancel && viewCommands.count == 1) {
      EXPECT_EQ(viewCommands.last.message, EDMSG_VIEWCOMMAND);
      EXPECT_EQ(viewCommands.last.view, c.view);
      EXPECT_EQ(viewCommands.last.param, EDVIEW_CANCEL);
    }
  }

  // A notification carries its header and the sender's id.
  seen_.clear();
  // NM_CLICK is a negative number kept in an unsigned field, hence the cast here and the cast back
  // to a signed 32-bit value in the comparison below.
  NMHDR header{control.get(), 12, static_cast<UINT>(NM_CLICK)};
  SendMessageA(views_.view1, WM_NOTIFY, 12, reinterpret_cast<LPARAM>(&header));
  const std::vector<SeenMessage> notes = GuiMessages(GUIMSG_COMMAND);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].command.code, static_cast<int32_t>(NM_CLICK));
  EXPECT_EQ(notes[0].command.control, control.get());
  EXPECT_EQ(notes[0].command.view, kUserInterfaceView);
  EXPECT_EQ(notes[0].command.controlId, 12);
  EXPECT_EQ(notes[0].command.header, &header);
}

TEST_F(RuntimeWindows, HostRequestsReachTheInstanceOrAreAcceptedWithoutAction) {
  OpenViews();
  SeenViewCommand viewCommands;
  RecordViewCommands(instance_, viewCommands);
  BSTMESSAGE output{STDMSG_DEFERREDOUTPUT, nullptr, 0, nullptr};
  // Only the address matters here: the test expects the very same pointer at the instance.
  const int path[] = {2, 5, 0};
  struct Case {
    const char* name;
    Target target;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    // Expected calls in order, in the form Sequence() produces. An empty list means the request is
    // taken without any recorded call to the engine.
    std::vector<std::string> calls;
  };
  // The path decides the way of a deferred output: with a path it is delivered along it, without
  // one it goes to the root, and without a message nothing happens.
  const Case cases[] = {
      {"deferred output along a path", Target::kRunView, HM_DEFERREDOUTPUT, reinterpret_cast<WPARAM>(&output),
       reinterpret_cast<LPARAM>(path), {Instance(FakeEngineInstance::kDeliverMessage)}},
      {"deferred output without path", Target::kRunView, HM_DEFERREDOUTPUT, reinterpret_cast<WPARAM>(&output), 0,
       {ToRoot(STDMSG_DEFERREDOUTPUT)}},
      {"deferred output without message", Target::kRunView, HM_DEFERREDOUTPUT, 0, reinterpret_cast<LPARAM>(path),
       {}},
      {"deferred output to a view without document", Target::kForeignView, HM_DEFERREDOUTPUT,
       reinterpret_cast<WPARAM>(&output), 0, {}},
      {"changed", Target::kRunView, HM_CHANGED, 0, 0, {Instance(FakeEngineInstance::kRefresh)}},
      {"scroll to", Target::kRunView, HM_SCROLLTO, 30, 40, {Instance(FakeEngineInstance::kViewCommand)}},
      {"cursor query", Target::kRunView, HM_SETCURSOR, 0, MAKELPARAM(5, 6), {Gui(GUIMSG_CURSORQUERY)}},
      {"forwarded pick list", Target::kRunView, HM_GUIFORWARD, 0, 1234, {Gui(GUIMSG_PICKLIST)}},
      {"end of an unknown instance", Target::kFrame, HM_ENDINSTANCE, kInstanceId + 1, 0, {}},
      {"extent", Target::kRunView, HM_SETEXTENT, 0, 0, {}},
      {"tool tip", Target::kRunView, HM_TOOLTIP, 0, 0, {}},
      {"show rectangle", Target::kRunView, HM_SHOWRECT, 0, 0, {}},
      {"after paint", Target::kRunView, HM_AFTERPAINT, 0, 0, {}},
      {"open component", Target::kRunView, HM_OPENCOMPONENT, 0, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log_.Clear();
    seen_.clear();
    viewCommands = {};
    SendMessageA(TargetWindow(c.target, views_, foreign_, frame_), c.message, c.wParam, c.lParam);
    // ignoreCancels_ is false in this fixture, so view commands count here and the scroll request
    // can be checked by its call.
    EXPECT_EQ(Sequence(), c.calls) << log_.Describe();
  }

  // The words handed on.
  log_.Clear();
  // The table compares only which call was made; the requests with arguments are sent once more to
  // check the values themselves.
  SendMessageA(views_.view1, HM_DEFERREDOUTPUT, reinterpret_cast<WPARAM>(&output), reinterpret_cast<LPARAM>(path));
  const FakeCall* delivered = instance_.LastCall(FakeEngineInstance::kDeliverMessage);
  ASSERT_NE(delivered, nullptr);
  EXPECT_EQ(delivered->Arg<const int*>(0), path);
  EXPECT_EQ(delivered->Arg<BSTMESSAGE*>(1), &output);
  viewCommands = {};
  SendMessageA(views_.view1, HM_SCROLLTO, 30, 40);
  ASSERT_EQ(viewCommands.count, 1);
  // The scroll request travels as a view command with its own message number: the word 30 becomes
  // the parameter, and 40 is passed in the data pointer as a plain number.
  EXPECT_EQ(viewCommands.last.message, EDMSG_DROP);
  EXPECT_EQ(viewCommands.last.view, kUserInterfaceView);
  EXPECT_EQ(viewCommands.last.param, 30);
  EXPECT_EQ(viewCommands.last.data, reinterpret_cast<void*>(40));
  seen_.clear();
  // Scroll position and zoom of the record are untouched here, so the two words 5 and 6 of the
  // parameter are expected as the point (5, 6).
  SendMessageA(views_.view1, HM_SETCURSOR, 0, MAKELPARAM(5, 6));
  const std::vector<SeenMessage> cursor = GuiMessages(GUIMSG_CURSORQUERY);
  ASSERT_EQ(cursor.size(), 1u);
  EXPECT_EQ(cursor[0].intParam, kUserInterfaceView);
  EXPECT_EQ(cursor[0].point.x, 5);
  EXPECT_EQ(cursor[0].point.y, 6);
  seen_.clear();
  SendMessageA(views_.view1, HM_GUIFORWARD, 0, 1234);
  const std::vector<SeenMessage> forwarded = GuiMessages(GUIMSG_PICKLIST);
  ASSERT_EQ(forwarded.size(), 1u);
  EXPECT_EQ(forwarded[0].intParam, kUserInterfaceView);
  EXPECT_EQ(forwarded[0].data, reinterpret_cast<void*>(1234));
}

// The cursor over a view or a control in it: the diagram is asked at the cursor's logical
// point of that view; the run view of a running application leaves the cursor to the
// default; a disabled control still gets its mouse message.
TEST_F(RuntimeWindows, TheCursorIsAskedForAndADisabledControlGetsItsMouseMessage) {
  OpenViews();
  // Keeps other test programs from moving the pointer for the length of this test; the expected
  // points below hold only while the cursor stays where it was read.
  const PointerHeld pointer;
  ASSERT_TRUE(pointer.Held()) << "another test program held the pointer for longer than " << pointer.kLongestWaitMs << " ms";
  POINT cursor{};
  ASSERT_TRUE(GetCursorPos(&cursor));
  // Both views lie under the cursor, which stands at (10, 6) of their client areas.
  constexpr POINT kAtClient{10, 6};
  for (HWND view : {views_.view0, views_.view1, foreign_})
    SetWindowPos(view, nullptr, cursor.x - kAtClient.x, cursor.y - kAtClient.y, 80, 60, SWP_NOZORDER | SWP_NOACTIVATE);
  // The control starts at the parent's client origin and measures 40 by 40, so it covers the
  // cursor's point (10, 6).
  auto child = [](HWND parent, bool enabled) {
    tolq::UniqueWindow window(CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE | (enabled ? 0 : WS_DISABLED), 0,
                                              0, 40, 40, parent, nullptr, nullptr, nullptr));
    return window;
  };
  tolq::UniqueWindow enabled0 = child(views_.view0, true);
  tolq::UniqueWindow disabled0 = child(views_.view0, false);
  tolq::UniqueWindow enabled1 = child(views_.view1, true);
  tolq::UniqueWindow disabled1 = child(views_.view1, false);
  tolq::UniqueWindow nested = child(enabled0.get(), true);
  tolq::UniqueWindow foreignChild = child(foreign_, true);
  ASSERT_TRUE(enabled0 && disabled0 && enabled1 && disabled1 && nested && foreignChild);
  // View 0 is expected to be asked at (10 + 100, 6 + 40) = (110, 46). View 1 has zoom 2 and
  // position (7, 3), which gives (10 / 2 + 7, 6 / 2 + 3) = (12, 6).
  record_->horizontal[kDiagramView].position = 100;
  record_->vertical[kDiagramView].position = 40;
  record_->zoom[kUserInterfaceView] = 2.0;
  record_->horizontal[kUserInterfaceView].position = 7;
  record_->vertical[kUserInterfaceView].position = 3;
  constexpr int kNotAsked = -1;
  struct Case {
    const char* name;
    HWND target;
    // Window named in the message as the one under the cursor: the view itself, a direct control
    // or a deeper one.
    HWND under;
    WORD hit;
    int displayMode;
    // 1 tells Windows that the cursor has been dealt with; 0 leaves it to the default handling.
    LRESULT result;
    int viewAsked;  // kNotAsked: no GUI message
    POINT logical;
    // Whether the mouse message must turn up in the queue of the window under the cursor.
    bool posted;
  };
  // The hit code counts only for the view itself: HTBORDER over a nested control still asks the
  // diagram, over the view it does not. In run mode the run view asks the diagram but still
  // answers 0, and then a disabled control gets no posted message either; in edit mode it behaves
  // like view 0.
  const Case cases[] = {
      {"an enabled control in view 0", views_.view0, enabled0.get(), HTCLIENT, DISPLAYMODE_RUN, 1, kDiagramView,
       {110, 46}, false},
      {"a disabled control in view 0", views_.view0, disabled0.get(), HTCLIENT, DISPLAYMODE_RUN, 1, kDiagramView,
       {110, 46}, true},
      {"a control two levels down, any hit", views_.view0, nested.get(), HTBORDER, DISPLAYMODE_RUN, 1, kDiagramView,
       {110, 46}, false},
      {"view 0 itself", views_.view0, views_.view0, HTCLIENT, DISPLAYMODE_RUN, 1, kDiagramView, {110, 46}, false},
      {"view 0 outside its client area", views_.view0, views_.view0, HTBORDER, DISPLAYMODE_RUN, 0, kNotAsked, {},
       false},
      {"the running run view leaves it to the default", views_.view1, enabled1.get(), HTCLIENT, DISPLAYMODE_RUN, 0,
       kUserInterfaceView, {12, 6}, false},
      {"also for a disabled control", views_.view1, disabled1.get(), HTCLIENT, DISPLAYMODE_RUN, 0,
       kUserInterfaceView, {12, 6}, false},
      {"the run view in edit mode", views_.view1, enabled1.get(), HTCLIENT, DISPLAYMODE_EDIT, 1, kUserInterfaceView,
       {12, 6}, false},
      {"a disabled control of the run view in edit mode", views_.view1, disabled1.get(), HTCLIENT, DISPLAYMODE_EDIT,
       1, kUserInterfaceView, {12, 6}, true},
      {"a control of a view without document", foreign_, foreignChild.get(), HTCLIENT, DISPLAYMODE_RUN, 0, kNotAsked,
       {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    seen_.clear();
    record_->displayMode = c.displayMode;
    // The high word names the mouse message that led to the cursor request. Windows sends no mouse
    // input to a disabled window, so this is the message that has to be posted to it.
    EXPECT_EQ(SendMessageA(c.target, WM_SETCURSOR, reinterpret_cast<WPARAM>(c.under),
                           MAKELPARAM(c.hit, WM_LBUTTONDOWN)),
              c.result);
    const std::vector<SeenMessage> asked = GuiMessages(GUIMSG_CURSORQUERY);
    EXPECT_EQ(asked.size(), c.viewAsked == kNotAsked ? 0u : 1u);
    if (c.viewAsked != kNotAsked && asked.size() == 1) {
      EXPECT_EQ(asked[0].intParam, c.viewAsked);
      EXPECT_EQ(asked[0].point.x, c.logical.x);
      EXPECT_EQ(asked[0].point.y, c.logical.y);
      EXPECT_EQ(asked[0].data, nullptr);
    }
    MSG posted{};
    // Looks only at the queue entries of the window under the cursor and removes what it finds, so
    // that a posted message cannot count for the next case.
    const bool found = PeekMessageA(&posted, c.under, WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_REMOVE) != FALSE;
    EXPECT_EQ(found, c.posted);
    if (found && c.posted) {
      // The posted position must be relative to the control itself, not to the view.
      POINT at = cursor;
      ScreenToClient(c.under, &at);
      EXPECT_EQ(posted.lParam, MAKELPARAM(at.x, at.y));
    }
  }
}

TEST_F(RuntimeWindows, DeactivatingTheProgramCancelsInTheRunView) {
  OpenViews();
  SeenViewCommand viewCommands;
  RecordViewCommands(instance_, viewCommands);
  // Activation sends the same message with TRUE and must not cancel anything.
  SendMessageA(frame_, WM_ACTIVATEAPP, TRUE, 0);
  EXPECT_EQ(viewCommands.count, 0);
  SendMessageA(frame_, WM_ACTIVATEAPP, FALSE, 0);
  ASSERT_EQ(viewCommands.count, 1);
  EXPECT_EQ(viewCommands.last.message, EDMSG_VIEWCOMMAND);
  EXPECT_EQ(viewCommands.last.view, kUserInterfaceView);
  EXPECT_EQ(viewCommands.last.param, EDVIEW_CANCEL);
  EXPECT_EQ(viewCommands.last.data, nullptr);
  // Without a run view there is nothing to cancel.
  Runtime().runView = nullptr;
  SendMessageA(frame_, WM_ACTIVATEAPP, FALSE, 0);
  // Still the one call from before: the count did not grow.
  EXPECT_EQ(viewCommands.count, 1);
}

// The start command starts the diagram once and sets one run timer however often it comes.
TEST_F(RuntimeWindows, TheStartCommandTwiceStartsOnceWithOneTimer) {
  OpenViews();
  SendMessageA(frame_, WM_COMMAND, kCommandStart, 0);
  // Remembered so that the second start can be shown to keep this timer instead of setting
  // another.
  const UINT_PTR timer = Runtime().runTimer;
  EXPECT_NE(timer, 0u);
  SendMessageA(frame_, WM_COMMAND, kCommandStart, 0);
  EXPECT_EQ(Runtime().runTimer, timer);
  // The second command still prepares a step, but the start message goes out only once.
  EXPECT_EQ(StandardMessages(), (std::vector<int>{STDMSG_PREPARESTEP, STDMSG_START, STDMSG_PREPARESTEP}));
  EXPECT_EQ(record_->running, 1);
}

// Stand-alone, closing the run view ends the whole program through its frame.
TEST_F(RuntimeWindows, ClosingTheRunViewEndsTheStandAloneProgram) {
  OpenViews();
  Runtime().mode = kStubModeApplication;
  // A quit left from before would satisfy the check below without the program having ended.
  DrainQuit();
  // The answer comes back with both windows still standing; the end itself happens while the queue
  // is pumped afterwards.
  EXPECT_EQ(SendMessageA(views_.view1, WM_CLOSE, 0, 0), 0);
  EXPECT_TRUE(IsWindow(views_.view1)) << "the view closed itself instead of the program";
  EXPECT_TRUE(IsWindow(frame_));
  EXPECT_TRUE(PumpUntilQuit());
  EXPECT_FALSE(IsWindow(frame_));
  // Unlike the embedded case, no standard message, and so no close message, has reached the root.
  EXPECT_EQ(StandardMessages(), std::vector<int>{});
}

// Embedded, closing the run view closes only the document: it is told to close and leaves
// the list; the frame stays and the host's loop goes on.
TEST_F(RuntimeWindows, ClosingTheRunViewOfAnEmbeddedRunTimeClosesOnlyTheDocument) {
  OpenViews();
  Runtime().mode = kStubModeEmbedded;
  DrainQuit();
  // Here the view is gone as soon as the call returns, without any pumping.
  SendMessageA(views_.view1, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(views_.view1));
  EXPECT_EQ(FirstDocumentRecord(), nullptr);
  EXPECT_EQ(StandardMessages(), std::vector<int>{STDMSG_CLOSE});
  EXPECT_TRUE(IsWindow(frame_));
  // Runs through its full wait, since no quit is expected to cut it short.
  EXPECT_FALSE(PumpUntilQuit());
}

// Stopping the run time closes the hidden document (it is told to close), destroys the frame
// and takes back the window classes.
TEST_F(RuntimeWindows, StopRuntimeClosesTheHiddenDocumentTheFrameAndTheClasses) {
  OpenViews();
  Runtime().mode = kStubModeEmbedded;  // the frame's end posts no quit into the test's queue
  StopRuntime();
  EXPECT_EQ(FirstDocumentRecord(), nullptr);
  EXPECT_EQ(StandardMessages(), std::vector<int>{STDMSG_CLOSE});
  EXPECT_FALSE(IsWindow(frame_));
  // GetClassInfoExA needs the size field filled in, or it could fail for that reason alone and the
  // check would prove nothing.
  WNDCLASSEXA frameClass{};
  frameClass.cbSize = sizeof frameClass;
  EXPECT_FALSE(GetClassInfoExA(GetModuleHandleA(nullptr), "DRAVOLIN", &frameClass));
}

// ---------------------------------------------------------------------------------------
// The open command (1006): load and attach in a fixed order, then the switch to the run view
// ---------------------------------------------------------------------------------------
class RuntimeOpen : public RuntimeWindows {
 protected:
  void SetUp() override {
    RuntimeWindows::SetUp();
    // The open command hides windows, and a deactivation caused by that would put cancels into the
    // sequence at times the test cannot foresee.
    ignoreCancels_ = true;
    Runtime().startArgument = kDataOffset;
    service_.SetOutInstance(FakeSystemService::kLoadApplication, &instance_);
    // Runs in the middle of the load and notes what can be seen only then. The return code is read
    // at the time of the call, so a test can change loadCode_ between two opens.
    service_.SetHandler(FakeSystemService::kLoadApplication, [this](const FakeCall& call) -> intptr_t {
      loadedFrom_ = call.Arg<const char*>(0);
      offsetSeen_ = call.Arg<const int*>(1)[0];
      // After the load the flag is expected to be off again, so it has to be sampled here.
      pausedDuringLoad_ = Runtime().pumpPaused.load();
      return loadCode_;
    });
  }
  void TearDown() override {
    // The open command, not OpenViews, made these windows, so views_ does not know them. They are
    // taken from the record to let the base class destroy them.
    if (DocumentRecord* record = FirstDocumentRecord()) {
      views_.view0 = record->views[kDiagramView];
      views_.view1 = record->views[kUserInterfaceView];
    }
    RuntimeWindows::TearDown();
  }
  // Calls the dispatcher directly, so the tests see its own return value: 0 to go on, 1 when the
  // load has ended the program.
  LRESULT Open() { return RuntimeDispatcher().OnCommand(0, kCommandOpen, nullptr, 0, frame_, kSourceFrame); }

  std::string loadedFrom_;
  int offsetSeen_ = 0;
  bool pausedDuringLoad_ = false;
  int loadCode_ = ENGINE_OK;
};

TEST_F(RuntimeOpen, StandAloneTheApplicationIsAttachedInItsOrderAndThenStarted) {
  ASSERT_EQ(Open(), 0);
  // The list includes the load call itself, so its place among the attach steps is checked too.
  EXPECT_EQ(Sequence(), calls::ProgramAttach(Service(FakeSystemService::kLoadApplication))) << log_.Describe();
  char program[MAX_PATH] = {};
  // Stand-alone, the application is read from the running program's own file, starting at the
  // given offset.
  GetModuleFileNameA(nullptr, program, MAX_PATH);
  EXPECT_EQ(loadedFrom_, program);
  EXPECT_EQ(offsetSeen_, kDataOffset);
  EXPECT_TRUE(pausedDuringLoad_) << "the pump went on while the application loaded";
  EXPECT_FALSE(Runtime().pumpPaused.load());

  DocumentRecord* record = FirstDocumentRecord();
  ASSERT_NE(record, nullptr);
  HWND view1 = record->views[kUserInterfaceView];
  EXPECT_EQ(Runtime().runView, view1);
  // The run view is painted whole once; then the frame and both views are hidden, the run
  // view one pixel beyond the screen's work area.
  bool fullPaint = false;
  // Paints are left out of Sequence(), so the full one is looked for here; further paints with
  // smaller clips may occur beside it.
  for (const SeenMessage& paint : GuiMessages(GUIMSG_PAINT))
    fullPaint = fullPaint || (paint.intParam == kUserInterfaceView && paint.clip.left == kFullClipLow &&
                              paint.clip.right == kFullClipHigh);
  EXPECT_TRUE(fullPaint);
  for (HWND hidden : {frame_, record->views[kDiagramView], view1})
    EXPECT_FALSE(IsWindowVisible(hidden));
  RECT placed{};
  GetWindowRect(view1, &placed);
  EXPECT_EQ(placed.left, GetSystemMetrics(SM_CXFULLSCREEN) + 1);
  EXPECT_EQ(placed.top, GetSystemMetrics(SM_CYFULLSCREEN) + 1);
  EXPECT_EQ(placed.right - placed.left, 1);
  EXPECT_EQ(placed.bottom - placed.top, 1);

  // The switch to the run view: run mode, then prepare and start. The diagram's application
  // window shows the run, so the run view stays hidden.
  log_.Clear();
  seen_.clear();
  tolq::UniqueWindow applicationWindow(
      CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr));
  ASSERT_TRUE(applicationWindow);
  // The property holds the address of the local variable view1, not the window handle itself, so
  // it must be removed before that variable goes out of scope.
  SetPropA(applicationWindow.get(), "SORVA_RuntimeMode_Wnd", &view1);
  RuntimeDispatcher().OnCommand(0, kCommandSwitchToRunView, nullptr, 0, frame_, kSourceFrame);
  RemovePropA(applicationWindow.get(), "SORVA_RuntimeMode_Wnd");
  EXPECT_EQ(Sequence(), (std::vector<std::string>{ToRoot(STDMSG_DISPLAYMODE), ToRoot(STDMSG_PREPARESTEP),
                                                  ToRoot(STDMSG_START)}))
      << log_.Describe();
  ASSERT_FALSE(seen_.empty());
  // The first message is the change of display mode, as the sequence above has shown, and it
  // carries the new mode.
  EXPECT_EQ(seen_[0].intParam, DISPLAYMODE_RUN);
  EXPECT_EQ(record->displayMode, DISPLAYMODE_RUN);
  EXPECT_FALSE(IsWindowVisible(view1));
}

TEST_F(RuntimeOpen, EmbeddedTheApplicationSetsUpItsRootElementWithoutPausingThePump) {
  // The mode has to be set before the open command, which chooses between the two attach orders by
  // it.
  Runtime().mode = kStubModeEmbedded;
  ASSERT_EQ(Open(), 0);
  EXPECT_EQ(Sequence(), calls::ApplicationAttach()) << log_.Describe();
  EXPECT_EQ(offsetSeen_, kDataOffset);
  EXPECT_FALSE(pausedDuringLoad_);
}

// The start picture beside the program is shown while the application loads, owned by the
// run time's own frame (the run time has no development environment's frame to lend it).
TEST_F(RuntimeOpen, TheStartPictureIsOwnedByTheRunTimesFrameWhileTheApplicationLoads) {
  char program[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, program, MAX_PATH);
  const std::string picture = StartPictureName(program);
  BITMAPINFOHEADER header{sizeof header, 4, 2, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  const std::vector<unsigned char> bits(4 * 3 * 2, 0x80);  // rows of 12 bytes, no padding
  const std::vector<BYTE> image = tolq::BuildBmpImage(&header, sizeof header, bits.data(), bits.size());
  {
    // The inner block closes the file before the open command runs; with a share mode of 0 the
    // picture could not be opened a second time while this handle lives.
    tolq::UniqueFile file(CreateFileA(picture.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    ASSERT_TRUE(file);
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(file.get(), image.data(), static_cast<DWORD>(image.size()), &written, nullptr));
  }
  // Removes the picture even when a later ASSERT leaves the test early, so that other tests do not
  // find a start picture.
  tolq::ScopeExit removePicture([&] { DeleteFileA(picture.c_str()); });
  HWND shown = nullptr;
  HWND owner = nullptr;
  // Replaces the fixture's handler. The window is looked for during the load because it must be
  // gone again once the open command has returned.
  service_.SetHandler(FakeSystemService::kLoadApplication, [&](const FakeCall&) -> intptr_t {
    shown = FindWindowExA(nullptr, nullptr, "RUNTIMEINITWINDOW", nullptr);
    owner = shown ? GetWindow(shown, GW_OWNER) : nullptr;
    return ENGINE_OK;
  });
  ASSERT_EQ(Open(), 0);
  ASSERT_NE(shown, nullptr) << "no start picture while the application loaded";
  EXPECT_EQ(owner, frame_);
  EXPECT_FALSE(IsWindow(shown)) << "the start picture stayed after the load";
}

// What a failed load tells the user, and whether the program goes on.
TEST_F(RuntimeOpen, LoadCodesShowTheirTextAndEndTheProgramOrGoOn) {
  struct Case {
    int engineCode;
    const char* text;
    // Result and quit go together: 1 with a quit message, 0 when the program goes on, as for the
    // key error.
    LRESULT result;
    bool quits;
  };
  const Case cases[] = {
      {ENGINE_E_FILE, "Die gewählte Datei existiert nicht.", 1, true},
      {ENGINE_E_FORMAT, "Die Applikation wird wegen eines Fehlers beim Laden beendet.", 1, true},
      {ENGINE_E_LIBRARY, "Die Applikation wird wegen eines Fehlers beim Laden beendet.", 1, true},
      {ENGINE_E_KEY, "Diese Datei läßt sich nicht öffnen, sie kann aber in ein Sorvagramm eingefügt werden.", 0,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.engineCode);
    // Removes a quit left by an earlier case, so the check below belongs to this load code.
    DrainQuit();
    loadCode_ = c.engineCode;
    // Made anew for each case, so the count of one box refers to this open alone.
    MessageBoxCapture boxes;
    EXPECT_EQ(Open(), c.result);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].caption, "Fehler");
    EXPECT_EQ(boxes.Boxes()[0].text, c.text);
    EXPECT_EQ(DrainQuit(), c.quits);
    EXPECT_EQ(FirstDocumentRecord(), nullptr);
    // Whatever references the failed open took on the instance must have been given back.
    EXPECT_EQ(instance_.RefBalance(), 0);
    if (c.quits) {
      EXPECT_EQ(Runtime().runView, nullptr);
    }
  }
}

// ---------------------------------------------------------------------------------------
// Ordinal 1 for a program without application data (the stub as shipped, never patched).
// ---------------------------------------------------------------------------------------
// Only the window registry is made and the pump started before the box; no window class,
// no frame, no engine call; after it the program ends.
TEST(RuntimeStart, AProgramWithoutApplicationReportsItAfterStartingOnlyRegistryAndPump) {
  // No fixture here, since its set-up would register the classes and create the frame whose
  // absence is checked. The order of declaration matters: the registrations end first, then the
  // fakes, and the log last.
  FakeCallLog log;
  FakeSystemService service;
  FakeWindowRegistry registry;
  service.ShareLog(log);
  registry.ShareLog(log);
  ScopedClassRegistration serviceRegistration{CLSID_SystemService, &service};
  ScopedClassRegistration registryRegistration{CLSID_WindowRegistry, &registry};
  ASSERT_TRUE(serviceRegistration.Registered() && registryRegistration.Registered());
  ResetRuntimeState();
  ResetDocumentList();
  tolq::ReleaseSystemService();
  ReleaseWindowRegistry();
  // Precondition of the test: an offset of 0 stands for a program without application data.
  ASSERT_EQ(Runtime().dataOffset, 0);
  // The calls that do something (creation, reference counts and interface queries aside).
  auto work = [&log] {
    std::vector<std::string> calls;
    // Slots 0 to 2 are the three IUnknown methods that every COM object starts with.
    for (const FakeCall& call : log.Calls())
      if (call.slot > 2)
        calls.push_back(calls::Entry(call.objectKind, call.slot));
    return calls;
  };
  // The state at the moment the box appears; by the time RuntimeRun returns, the pump has stopped
  // and the log has grown.
  struct AtBox {
    std::vector<std::string> calls;
    bool pumping = false;
    bool frame = false;
    bool classes = false;
  } atBox;
  MessageBoxCapture boxes;
  // Declared after everything the watcher refers to, so it is switched off before those locals are
  // destroyed, also on an early exit.
  tolq::ScopeExit unwatch([] { WatchMessageBoxes({}); });
  WatchMessageBoxes([&] {
    WNDCLASSEXA frameClass{};
    frameClass.cbSize = sizeof frameClass;
    // The pump counts as running only when its thread exists and its flag is 1.
    atBox = {work(), Runtime().pumpThread != nullptr && Runtime().pumpFlag.load() == 1, Runtime().frame.load() != nullptr,
             GetClassInfoExA(GetModuleHandleA(nullptr), "DRAVOLIN", &frameClass) != FALSE};
  });
  // A writable array, because the entry point takes a non-const character pointer.
  char commandLine[] = "";
  EXPECT_EQ(RuntimeRun(GetModuleHandleA(nullptr), nullptr, commandLine, SW_SHOWNORMAL), 0);
  MSG quit{};
  // The check also removes the quit message, which would otherwise wait for the next test in this
  // thread.
  EXPECT_TRUE(PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "the program was not ended";
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].caption, "Systemfehler");
  EXPECT_EQ(boxes.Boxes()[0].text,
            "Es liegt keine gültige Tolq-Applikation vor! \nDas Programm wird beendet!\n\n");
  EXPECT_EQ(boxes.Boxes()[0].flags & MB_ICONMASK, static_cast<UINT>(MB_ICONERROR));
  EXPECT_EQ(atBox.calls, std::vector<std::string>{calls::Registry(FakeWindowRegistry::kInit)}) << log.Describe();
  EXPECT_TRUE(atBox.pumping) << "the pump was not running when the box came";
  EXPECT_FALSE(atBox.frame);
  EXPECT_FALSE(atBox.classes);
  // Afterwards the pump is stopped, and the exit only asked for a copy buffer to release.
  EXPECT_EQ(Runtime().pumpThread, nullptr);
  // Built on the calls seen at the box, so the comparison allows exactly one more working call up
  // to the end.
  std::vector<std::string> atEnd = atBox.calls;
  atEnd.push_back(calls::Service(FakeSystemService::kGetCopyCount));
  EXPECT_EQ(work(), atEnd) << log.Describe();
  EXPECT_EQ(FirstDocumentRecord(), nullptr);
  // With no fixture to tidy up, the cached pointers to the fakes are released by hand while the
  // fakes still exist.
  tolq::ReleaseSystemService();
  ReleaseWindowRegistry();
  ResetRuntimeState();
}

}  // namespace
}  // namespace tolq::testing
