// The sample library's elements in a real engine diagram: the registered engine
// (TolqEngine.dll) and the registered sample library (TolqTestLib.dll), both reached through
// COM only, as a development environment reaches them.
//
// What travels is watched through the engine's own log (inputs and outputs in delivery
// order), so the test sees what the engine routed, not what the framework thinks it sent.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <utility>
#include <vector>

#include "testing/framework/MessageBoxCapture.h"
#include "testing/framework/TestDiagram.h"
#include "engine/include/TolqEngine.h"
#include "testing/framework/sample/TolqTestLib.h"

namespace {

using tolq::testing::MessageBoxCapture;

// One routed step as the engine logs it: {LOGKIND_INPUT or LOGKIND_OUTPUT, pin number}.
using Step = std::pair<int, int>;
constexpr Step In(int input) { return {LOGKIND_INPUT, input}; }
constexpr Step Out(int output) { return {LOGKIND_OUTPUT, output}; }

// Pins of the sample library's elements as the engine numbers them.
constexpr int kStandardInput = 1;  // standard messages (framework)
constexpr int kGuiOutput = 1;      // GUI messages of an element with views (framework)
constexpr int kPlainValueInput = 2;   // type 4: its own first input (after reset and standard)
constexpr int kPlainValueOutput = 1;  // type 4: its own first output (after standard)

class EngineDiagram : public tolq::testing::TestDiagram {
 public:
  EngineDiagram() : TestDiagram("endtoend.wvr") {}

  // A sample-library element of `type` in the top level; its element id.
  int Add(int type) { return TestDiagram::Add(CLSID_TolqTestLib, type); }

  void StartLog() {
    get()->SetLogOptions(LOGOPT_INPUTS | LOGOPT_OUTPUTS | LOGOPT_ERRORS);
    get()->ClearLog();
  }
  // The routed steps logged since StartLog; errors fail the test.
  std::vector<Step> Steps() const {
    std::vector<Step> steps;
    const LogRecord* log = get()->GetLog();
    if (!log)
      return steps;
    for (int i = 0; i < log->count; ++i) {
      const LogEntry& e = log->entries[i];
      if (e.kind == LOGKIND_ERROR) {
        ADD_FAILURE() << "engine error: " << (e.b ? reinterpret_cast<const char*>(e.b) : "?");
        continue;
      }
      if (e.kind == LOGKIND_INPUT || e.kind == LOGKIND_OUTPUT) {
        EXPECT_EQ(e.a, 0) << "every element lies in the top level";
        steps.emplace_back(e.kind, e.b);
      }
    }
    return steps;
  }
};

// --- One element's output at another's input ----------------------------------------------

struct Wire {
  int from;  // index into the case's elements
  int output;
  int to;
  int input;
};

struct ChainCase {
  const char* name;
  std::vector<Wire> wires;  // between the plain elements A (0), B (1) and C (2)
  std::vector<Step> expected;
};

// A value reaches A's own input from outside; everything after that is A, B and C sending
// to each other through the message engine.
TEST(EndToEnd, PlainElementsPassTheirSumsAlongTheWires) {
  const ChainCase cases[] = {
      {"A to B", {{0, kPlainValueOutput, 1, kPlainValueInput}},
       {In(2), Out(1), In(2)}},
      {"A to B to C",
       {{0, kPlainValueOutput, 1, kPlainValueInput}, {1, kPlainValueOutput, 2, kPlainValueInput}},
       {In(2), Out(1), In(2), Out(1), In(2)}},
      {"A to B and C, in wiring order",
       {{0, kPlainValueOutput, 1, kPlainValueInput}, {0, kPlainValueOutput, 2, kPlainValueInput}},
       {In(2), Out(1), In(2), In(2)}},
      {"nothing wired: A's sum goes nowhere", {}, {In(2)}},
      {"wired from A's standard output: the sum is not sent there",
       {{0, 0, 1, kPlainValueInput}},
       {In(2)}},
      {"B wired on from its standard output: B's sum stops at B",
       {{0, kPlainValueOutput, 1, kPlainValueInput}, {1, 0, 2, kPlainValueInput}},
       {In(2), Out(1), In(2)}},
      {"into an input B does not have: B runs nothing, C gets nothing",
       {{0, kPlainValueOutput, 1, 7}, {1, kPlainValueOutput, 2, kPlainValueInput}},
       {In(2), Out(1), In(7)}},
  };
  for (const ChainCase& c : cases) {
    SCOPED_TRACE(c.name);
    MessageBoxCapture boxes;
    EngineDiagram diagram;
    ASSERT_TRUE(diagram.ok());
    // An element with views first, where a level's editor would stand: the engine chains
    // the GUI pins of later elements to the first one, not among the plain elements.
    diagram.Add(TESTLIB_VIEW);
    const int ids[3] = {diagram.Add(TESTLIB_PLAIN), diagram.Add(TESTLIB_PLAIN),
                        diagram.Add(TESTLIB_PLAIN)};
    // A's own input 2 labelled as a GUI input, so that the test can hand it its number
    // through SendGuiToNode.
    diagram.LabelGuiPins(ids[0], true, false);
    for (const Wire& w : c.wires)
      ASSERT_EQ(diagram->Connect(ids[w.from], w.output, ids[w.to], w.input), ENGINE_OK);

    diagram.StartLog();
    // The engine hands a GUI message to input 2; the plain element takes its first word
    // as its number.
    GUIMESSAGE value{40, nullptr, 0, nullptr};
    diagram->SendGuiToNode(ids[0], &value);
    EXPECT_EQ(diagram.Steps(), c.expected);
    EXPECT_TRUE(boxes.Boxes().empty());
  }
}

// --- The window route --------------------------------------------------------------------

// A view window of the development environment as far as deferred outputs go: request 1027
// {standard message, instance path} is delivered into the diagram with the path, else to
// every element, unless the document is halted at a watch point (then the output is lost).
class ViewHost {
 public:
  struct Request {
    BSTMESSAGE message;
    DeferredOutput deferred{};
    GUIMESSAGE payload{};  // what the deferred output carries (16 bytes here)
    std::vector<int> path;
    std::vector<Step> routedInside;  // what the engine routed while the request was handled
  };

  ViewHost() {
    static const ATOM atom = [] {
      WNDCLASSA wc{};
      wc.lpfnWndProc = &ViewHost::Proc;
      wc.hInstance = GetModuleHandleA(nullptr);
      wc.lpszClassName = "TolqEndToEndView";
      return RegisterClassA(&wc);
    }();
    window_ = CreateWindowExA(0, MAKEINTATOM(atom), "view", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200,
                              nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    SetWindowLongPtrA(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
  ~ViewHost() { DestroyWindow(window_); }
  ViewHost(const ViewHost&) = delete;
  ViewHost& operator=(const ViewHost&) = delete;

  HWND hwnd() const { return window_; }
  void Serve(EngineDiagram* diagram) { diagram_ = diagram; }
  void Halt(bool halted) { halted_ = halted; }
  const std::vector<Request>& Requests() const { return requests_; }

 private:
  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<ViewHost*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (self && message == HM_DEFERREDOUTPUT) {
      self->OnDeferredOutput(reinterpret_cast<BSTMESSAGE*>(wParam), reinterpret_cast<const int*>(lParam));
      return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
  }

  void OnDeferredOutput(BSTMESSAGE* message, const int* path) {
    Request r{};
    if (message) {
      r.message = *message;
      if (message->Message == STDMSG_DEFERREDOUTPUT && message->vpParam) {
        r.deferred = *static_cast<const DeferredOutput*>(message->vpParam);
        if (r.deferred.data && r.deferred.size == sizeof(GUIMESSAGE))
          r.payload = *static_cast<const GUIMESSAGE*>(r.deferred.data);
      }
    }
    for (const int* p = path; p && *p; ++p)
      r.path.push_back(*p);
    if (diagram_ && !halted_ && message) {
      (*diagram_)->ClearLog();
      if (path)
        (*diagram_)->DeliverMessage(path, message);
      else
        (*diagram_)->SendToRoot(message);
      r.routedInside = diagram_->Steps();
    }
    requests_.push_back(std::move(r));
  }

  HWND window_ = nullptr;
  EngineDiagram* diagram_ = nullptr;
  bool halted_ = false;
  std::vector<Request> requests_;
};

// Attaches the diagram's view windows in the development environment's order: GUI message 1
// per view with its window, standard message 11 with the instance id, GUI message 12 (the
// element takes its graphics host and creates its control), standard message 10 with the
// display mode and the view-0 window. Standard message 1 first puts every element at level 1,
// the level of an element in the top diagram.
void Attach(EngineDiagram& diagram, int element, HWND views[3], int displayMode) {
  BSTMESSAGE levelUp{STDMSG_LEVELUP, nullptr, 0, nullptr};
  diagram->SendToRoot(&levelUp);
  for (int view = 0; view < 3; ++view) {
    GUIMESSAGE host{GUIMSG_HOSTWINDOW, nullptr, view, &views[view]};
    diagram->SendGuiToNode(element, &host);
  }
  int instanceId = diagram->GetId();
  BSTMESSAGE notice{STDMSG_INSTANCEID, nullptr, 0, &instanceId};
  diagram->SendToRoot(&notice);
  GUIMESSAGE attach{GUIMSG_ATTACHHOST, nullptr, instanceId, nullptr};
  diagram->SendGuiToNode(element, &attach);
  BSTMESSAGE mode{STDMSG_DISPLAYMODE, nullptr, displayMode, views[0]};
  diagram->SendToRoot(&mode);
}

struct WindowRouteCase {
  const char* name;
  int displayMode;
  bool halted;                // the document stands at a watch point
  std::vector<Step> routed;   // what the host's delivery routes
};

// The control of a type-9 element gets a window message outside any delivery: a GUI message
// sent straight to the control window (HM_GUIMESSAGE), here the z-order query. The element
// answers on its GUI output with no delivery to send it in. It must come to the view-1 window as
// request 1027, and reach the wired element only through the host's delivery.
TEST(EndToEnd, AnOutputRaisedByTheControlWindowReachesItsTargetThroughTheViewHost) {
  const WindowRouteCase cases[] = {
      {"edit mode", DISPLAYMODE_EDIT, false,
       {In(kStandardInput), Out(kGuiOutput), In(kPlainValueInput)}},
      {"run mode", DISPLAYMODE_RUN, false,
       {In(kStandardInput), Out(kGuiOutput), In(kPlainValueInput)}},
      {"halted at a watch point: the output is lost", DISPLAYMODE_RUN, true, {}},
  };
  for (const WindowRouteCase& c : cases) {
    SCOPED_TRACE(c.name);
    MessageBoxCapture boxes;
    ViewHost diagramView, userView, printView;
    {
      EngineDiagram diagram;
      ASSERT_TRUE(diagram.ok());
      const int element = diagram.Add(TESTLIB_WINDOW);
      diagram.LabelGuiPins(element, true, true);
      const int target = diagram.Add(TESTLIB_PLAIN);
      ASSERT_EQ(diagram->Connect(element, kGuiOutput, target, kPlainValueInput), ENGINE_OK);
      HWND views[3] = {diagramView.hwnd(), userView.hwnd(), printView.hwnd()};
      Attach(diagram, element, views, c.displayMode);

      HWND button = FindWindowExA(userView.hwnd(), nullptr, "BUTTON", nullptr);
      ASSERT_NE(button, nullptr) << "the element made no control in view 1";

      for (ViewHost* v : {&diagramView, &userView, &printView})
        v->Serve(&diagram);
      userView.Halt(c.halted);
      diagram.StartLog();
      GUIMESSAGE query{GUIMSG_ZORDER, nullptr, 1, nullptr};
      SendMessageA(button, HM_GUIMESSAGE, 0, reinterpret_cast<LPARAM>(&query));

      EXPECT_TRUE(diagramView.Requests().empty());
      EXPECT_TRUE(printView.Requests().empty());
      ASSERT_EQ(userView.Requests().size(), 1u);
      const ViewHost::Request& r = userView.Requests()[0];
      EXPECT_EQ(r.message.Message, STDMSG_DEFERREDOUTPUT);
      EXPECT_EQ(r.message.pSender, nullptr);
      EXPECT_EQ(r.message.intParam, 0);
      EXPECT_NE(r.deferred.element, nullptr);
      EXPECT_EQ(r.deferred.output, kGuiOutput);
      EXPECT_EQ(r.deferred.size, static_cast<int>(sizeof(GUIMESSAGE)));
      EXPECT_EQ(r.payload.Message, GUIMSG_ZORDER);  // the control's answer: no container, 0
      EXPECT_EQ(r.payload.intParam, 0);
      EXPECT_EQ(r.path, (std::vector<int>{element}));
      EXPECT_EQ(r.routedInside, c.routed);
      // Nothing was routed besides the host's delivery (the host cleared the log before it).
      EXPECT_EQ(diagram.Steps(), c.routed);

      // The route is taken once per output: a second message gives a second request.
      userView.Halt(false);
      SendMessageA(button, HM_GUIMESSAGE, 0, reinterpret_cast<LPARAM>(&query));
      ASSERT_EQ(userView.Requests().size(), 2u);
      EXPECT_EQ(userView.Requests()[1].routedInside,
                (std::vector<Step>{In(kStandardInput), Out(kGuiOutput), In(kPlainValueInput)}));

      for (ViewHost* v : {&diagramView, &userView, &printView})
        v->Serve(nullptr);
    }  // the diagram and its elements go before their view windows
    EXPECT_TRUE(boxes.Boxes().empty());
  }
}

// A standard message 9 that names another element is not that element's output: the engine
// delivers it, nothing is routed on.
TEST(EndToEnd, ADeferredOutputRecordOfAnotherElementIsNotSent) {
  MessageBoxCapture boxes;
  EngineDiagram diagram;
  ASSERT_TRUE(diagram.ok());
  diagram.Add(TESTLIB_VIEW);
  const int a = diagram.Add(TESTLIB_PLAIN);
  const int b = diagram.Add(TESTLIB_PLAIN);
  ASSERT_EQ(diagram->Connect(a, kPlainValueOutput, b, kPlainValueInput), ENGINE_OK);
  BSTMESSAGE levelUp{STDMSG_LEVELUP, nullptr, 0, nullptr};
  diagram->SendToRoot(&levelUp);
  int value = 5;
  int stranger = 0;
  DeferredOutput record{&stranger, kPlainValueOutput, &value, sizeof value};
  BSTMESSAGE deferred{STDMSG_DEFERREDOUTPUT, nullptr, 0, &record};
  const int path[] = {a, 0};
  diagram.StartLog();
  diagram->DeliverMessage(path, &deferred);
  EXPECT_EQ(diagram.Steps(), (std::vector<Step>{In(kStandardInput)}));
  EXPECT_TRUE(boxes.Boxes().empty());
}

}  // namespace
