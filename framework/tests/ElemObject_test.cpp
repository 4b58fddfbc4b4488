/*
 * Checks how an element numbers its inputs, keeps the context of a delivery and finds a way out
 * for its outputs. MessageToElObj pushes the context, runs the input and takes the context back;
 * MessageFromElObj sends through the engine with the topmost context. Without one, a plain element
 * reports an error, while an element with views hands the output to its host window, which
 * delivers it back as a standard message. The first standard message also fixes the instance path,
 * which the diagram notice and the window route use, so several tests send one before they look at
 * paths.
 */
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "ElemObject.h"
#include "ElemObjectUI.h"
#include "testing/framework/ElementTestSupport.h"
#include "testing/framework/MessageBoxCapture.h"

namespace {

using tolq::testing::CallbackWindow;
using tolq::testing::FakeEngineInstance;
using tolq::testing::FakeSystemService;
using tolq::testing::MessageBoxCapture;
using tolq::testing::ScopedClassRegistration;
using tolq::testing::WithMessageEngine;

// Slot under which the fake engine logs a routed output; the tests count and read their sends
// through it.
constexpr int kRouteOutput = 3;

// A component with three inputs of its own that records what runs. `Base` is CElemObject
// or CElemObjectUI.
template <class Base>
class Recorder : public Base {
 public:
  // UESet adds the table behind the inputs the base class already has and returns the number of
  // its first entry. `this->` is needed because the base depends on the template parameter.
  Recorder() { firstInput = this->UESet(kTable, 3); }

  void InA(void* data) { Run(0, data); }
  void InB(void* data) { Run(1, data); }
  void InC(void* data) { Run(2, data); }
  void OnStandardMessage(BSTMESSAGE* msg) override { standard.push_back(msg->Message); }
  // Counts before it sends, so a hook started again by its own output would show as a second
  // count.
  void OnSendDone() override {
    ++sendDone;
    if (sendInHook)
      this->MessageFromElObj(3, nullptr, 0);
  }
  void OnBlock() override { ++blocks; }
  void OnUnblock() override { ++unblocks; }
  // reference_ is not reachable from outside; the diagram notice is sent only when it is not 0.
  void SetReference(int value) { this->reference_ = value; }

  std::function<void(int, void*)> onInput;
  std::vector<int> ran;
  std::vector<int> standard;
  int firstInput = -1;
  int sendDone = 0;
  int blocks = 0;
  int unblocks = 0;
  bool sendInHook = false;

 private:
  // Recorded before the callback, so inputs run by nested deliveries appear after the one that
  // caused them.
  void Run(int own, void* data) {
    ran.push_back(own);
    if (onInput)
      onInput(own, data);
  }
  static const OBJ_PROC kTable[3];
};
// The position in the table is the offset from firstInput: with firstInput 3, InB is input 4. A
// new entry needs the array size and the count given to UESet changed as well.
template <class Base>
const OBJ_PROC Recorder<Base>::kTable[3] = {ToObjProc(&Recorder::InA), ToObjProc(&Recorder::InB),
                                            ToObjProc(&Recorder::InC)};

using PlainElement = Recorder<CElemObject>;
using RecordingViewElement = Recorder<CElemObjectUI>;

class ElementDispatch : public WithMessageEngine {};

TEST_F(ElementDispatch, OwnInputsFollowTheFrameworkInputs) {
  struct Case {
    const char* name;
    std::unique_ptr<CElemObjectBase> (*make)();
    int firstOwnInput;
  };
  // A plain element has inputs 0 for reset and 1 for standard messages in front of its own; one
  // with views also has 2 for GUI messages, so its own start at 3.
  const Case cases[] = {
      {"plain", [] { return std::unique_ptr<CElemObjectBase>(new PlainElement); }, 2},
      {"with views", [] { return std::unique_ptr<CElemObjectBase>(new RecordingViewElement); }, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto element = c.make();
    SCPU* context = engine_.MakeContext({});
    std::vector<int>* ran;
    int first;
    // The two Recorder types share no base that has ran and firstInput, so each is looked up by
    // its real type.
    if (auto* plain = dynamic_cast<PlainElement*>(element.get())) {
      ran = &plain->ran;
      first = plain->firstInput;
    } else {
      auto* view = dynamic_cast<RecordingViewElement*>(element.get());
      ran = &view->ran;
      first = view->firstInput;
    }
    EXPECT_EQ(first, c.firstOwnInput);
    for (int own = 0; own < 3; ++own)
      EXPECT_EQ(element->MessageToElObj(context, 5, c.firstOwnInput + own, nullptr), 0);
    EXPECT_EQ(*ran, (std::vector<int>{0, 1, 2}));
    // The first number past the table, 5 for the plain element and 6 with views, returns 1 and
    // runs nothing; 7 lies beyond both.
    EXPECT_EQ(element->MessageToElObj(context, 5, c.firstOwnInput + 3, nullptr), 1);
    EXPECT_EQ(element->MessageToElObj(context, 5, 7, nullptr), 1);
    EXPECT_EQ(ran->size(), 3u);
  }
}

TEST_F(ElementDispatch, OutputInsideADeliveryGoesToTheEngineWithItsContext) {
  PlainElement element;
  SCPU* context = engine_.MakeContext({7});
  int value = 42;
  // Input 2 is InA, so this runs while the delivery's context is on the stack.
  element.onInput = [&](int, void*) { EXPECT_EQ(element.MessageFromElObj(2, &value, 4), 0); };
  ASSERT_EQ(element.MessageToElObj(context, 12, 2, nullptr), 0);

  ASSERT_EQ(engine_.CallCount(kRouteOutput), 1);
  const auto* call = engine_.LastCall(kRouteOutput);
  // The engine gets the context and the element id 12 of the running delivery; the data pointer
  // and size are handed on as given.
  EXPECT_EQ(call->Arg<SCPU*>(0), context);
  EXPECT_EQ(call->Arg<int>(1), 12);
  EXPECT_EQ(call->Arg<int>(2), 2);
  EXPECT_EQ(call->Arg<int*>(3), &value);
  EXPECT_EQ(call->Arg<int>(4), 4);
  EXPECT_EQ(element.sendDone, 1);
}

TEST_F(ElementDispatch, SendDoneRunsOnceWhenTheOutermostSendReturns) {
  PlainElement element;
  SCPU* context = engine_.MakeContext({});
  SCPU* nested = engine_.MakeContext({});
  element.sendInHook = true;  // an output raised by the hook must not run it again
  // Output 2 is wired back to the element's own input 3, which sends output 3.
  engine_.OnRouteOutput([&](SCPU*, int, int output, void*, int) {
    if (output == 2) {
      // The outer send is still under way here, so the hook must not have run yet.
      EXPECT_EQ(element.sendDone, 0);
      element.MessageToElObj(nested, 12, 3, nullptr);
    }
  });
  // InA sends output 2 and the other inputs output 3. Input 2 thus leads to output 2, the callback
  // to input 3, and that to output 3 within the nested context; only when output 2 returns does
  // the hook send its own output 3.
  element.onInput = [&](int own, void*) { element.MessageFromElObj(own == 0 ? 2 : 3, nullptr, 0); };
  ASSERT_EQ(element.MessageToElObj(context, 12, 2, nullptr), 0);

  EXPECT_EQ(element.sendDone, 1);
  EXPECT_EQ(engine_.CallCount(kRouteOutput), 3);  // output 2, nested output 3, the hook's
  EXPECT_EQ(engine_.CallLog().Calls()[1].Arg<SCPU*>(0), nested);
  // The nested context was taken off when its delivery ended, so the hook's output goes out with
  // the outer one again.
  EXPECT_EQ(engine_.LastCall(kRouteOutput)->Arg<SCPU*>(0), context);
}

TEST_F(ElementDispatch, PlainElementWithoutContextReportsAndFails) {
  MessageBoxCapture boxes;
  PlainElement element;
  // No delivery is running and this element has no host window to turn to, so the output is lost
  // with a message box and the engine is not called.
  EXPECT_EQ(element.MessageFromElObj(2, nullptr, 0), E_FAIL);
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].text, "Fehler: ungültiger SCPU-Pointer");
  EXPECT_EQ(boxes.Boxes()[0].caption, "MessageToElObj");
  EXPECT_EQ(boxes.Boxes()[0].flags, UINT(MB_OK));
  EXPECT_EQ(engine_.CallCount(kRouteOutput), 0);
}

TEST_F(ElementDispatch, ContextNotTakenBackReportsAndFails) {
  MessageBoxCapture boxes;
  PlainElement element;
  // Takes away the context that the delivery pushed. When the delivery wants it back it finds
  // something else, and returns E_FAIL although the input has run.
  element.onInput = [&](int, void*) { element.PopContext(); };
  EXPECT_EQ(element.MessageToElObj(engine_.MakeContext({}), 3, 2, nullptr), E_FAIL);
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].text, "Fehler: SCPU-Pointer");
  EXPECT_EQ(boxes.Boxes()[0].caption, "MessageToElObj");
}

TEST_F(ElementDispatch, ContextStackBelongsToTheOwnerThread) {
  PlainElement element;
  SCPU* context = engine_.MakeContext({});
  element.PushContext(context);
  // Preset to the context, so that null afterwards proves the other thread's call returned null.
  // That call must leave the stack alone, as the owner still gets its context back below.
  SCPU* popped = context;
  std::thread foreign([&] { popped = element.PopContext(); });
  foreign.join();
  EXPECT_EQ(popped, nullptr);
  EXPECT_EQ(element.PopContext(), context);
  EXPECT_EQ(element.PopContext(), nullptr);
}

// Uses no fixture, because WithMessageEngine would provide a working engine. The failure must not
// be remembered: the same element sends successfully once an engine can be created.
TEST(ElementWithoutEngine, EngineNotCreatableGivesTwoAndIsTriedAgain) {
  PlainElement element;
  SCPU context{};
  {
    // Registered in place of the message engine, it makes the creation fail: it offers no
    // engine interface.
    tolq::testing::FakeComObject<IUnknown> refusing{"Refusing", IID_IUnknown};
    ScopedClassRegistration failing(CLSID_MessageEngine, &refusing);
    element.PushContext(&context);
    // 2 stands for the missing engine, distinct from the E_FAIL of a missing context.
    EXPECT_EQ(element.MessageFromElObj(2, nullptr, 0), 2);
    EXPECT_EQ(element.PopContext(), &context);  // the context was not touched
  }

  tolq::testing::FakeMessageEngine engine;
  {
    ScopedClassRegistration registration(CLSID_MessageEngine, &engine);
    element.PushContext(&context);
    EXPECT_EQ(element.MessageFromElObj(2, nullptr, 0), 0);
    EXPECT_EQ(engine.CallCount(kRouteOutput), 1);
    // The library holds on to the engine it created, so it must let go before the local fake is
    // destroyed.
    tolq::ReleaseMessageEngine();
  }
}

// ---------------------------------------------------------------------------------------
// Instance path
// ---------------------------------------------------------------------------------------
TEST_F(ElementDispatch, InstancePathIsBuiltByTheFirstStandardMessage) {
  struct Case {
    std::initializer_list<int> enclosing;
    int elementId;
    int expectedElement;
    int expectedContainer;
  };
  // The enclosing ids run from the outside in and the container is the last of them: {3, 7} gives
  // 7, and an empty list gives -1.
  const Case cases[] = {{{7}, 12, 12, 7}, {{}, 12, 12, -1}, {{3, 7}, 12, 12, 7}};
  for (const Case& c : cases) {
    PlainElement element;
    EXPECT_EQ(element.GetElementId(), -1);
    EXPECT_EQ(element.GetContainerId(), -1);
    SCPU* context = engine_.MakeContext(c.enclosing);
    element.MessageToElObj(context, c.elementId, 0, nullptr);  // reset: no path yet
    EXPECT_EQ(element.GetInstancePath(), nullptr);
    // Message 0 will do, since building the path depends on the input and not on which standard
    // message arrives.
    BSTMESSAGE other{0, nullptr, 0, nullptr};
    element.MessageToElObj(context, c.elementId, 1, &other);
    EXPECT_EQ(element.GetElementId(), c.expectedElement);
    EXPECT_EQ(element.GetContainerId(), c.expectedContainer);
    // Built once: a later delivery with another context keeps it.
    element.MessageToElObj(engine_.MakeContext({99, 98}), 50, 1, &other);
    EXPECT_EQ(element.GetElementId(), c.expectedElement);
  }
}

// ---------------------------------------------------------------------------------------
// Standard messages
// ---------------------------------------------------------------------------------------
TEST_F(ElementDispatch, StandardMessagesAndWhatReachesTheComponent) {
  PlainElement element;
  CallbackWindow host;
  SCPU* context = engine_.MakeContext({});
  auto deliver = [&](int message, int intParam = 0, void* vpParam = nullptr) {
    BSTMESSAGE m{message, nullptr, intParam, vpParam};
    return element.MessageToElObj(context, 4, 1, &m);
  };
  // Two up and one down give level 1. Level messages are handled by the framework and do not show
  // up in `standard`.
  deliver(STDMSG_LEVELUP);
  deliver(STDMSG_LEVELUP);
  deliver(STDMSG_LEVELDOWN);
  EXPECT_EQ(element.GetLevel(), 1);
  EXPECT_TRUE(element.standard.empty());

  EXPECT_EQ(element.GetRunMode(), 1);
  deliver(STDMSG_DISPLAYMODE, 2, host.hwnd());
  EXPECT_EQ(element.GetRunMode(), 2);
  EXPECT_EQ(element.GetDisplayHostWindow(), host.hwnd());
  int instanceId = 5;
  deliver(STDMSG_INSTANCEID, 0, &instanceId);  // reference 0: no notice, still reported
  deliver(STDMSG_BLOCK);
  EXPECT_EQ(element.IsBlocked(), 1);
  deliver(STDMSG_UNBLOCK);
  EXPECT_EQ(element.IsBlocked(), 0);
  deliver(STDMSG_START);
  // Display mode (10), instance id (11) and start (3) are reported in the order sent. Block and
  // unblock are missing here because they have hooks of their own.
  EXPECT_EQ(element.standard, (std::vector<int>{10, 11, 3}));
  EXPECT_EQ(element.blocks, 1);
  EXPECT_EQ(element.unblocks, 1);

  EXPECT_EQ(host.Count(HM_CHANGED), 0);
  // The notice goes to the window that came with the display mode message, so that message has to
  // be delivered first.
  element.SetChanged();
  EXPECT_EQ(host.Count(HM_CHANGED), 1);

  int reset = 0;
  element.onInput = nullptr;
  EXPECT_EQ(element.MessageToElObj(context, 4, 0, &reset), 0);
}

TEST_F(ElementDispatch, DiagramNoticeGoesToTheEditorOfTheLevel) {
  FakeSystemService service;
  FakeEngineInstance instance(31);
  service.RegisterInstance(31, &instance);
  ScopedClassRegistration registration(CLSID_SystemService, &service);
  std::vector<int> path;
  BSTMESSAGE notice{};
  // The path is a list of ids that ends with 0. Path and message are copied during the call, since
  // both belong to the caller.
  instance.SetHandler(FakeEngineInstance::kDeliverMessage, [&](const tolq::testing::FakeCall& call) {
    for (const int* p = call.Arg<const int*>(0); *p; ++p)
      path.push_back(*p);
    notice = *call.Arg<BSTMESSAGE*>(1);
    return 0;
  });

  PlainElement element;
  // With reference 0 no notice would be sent; the value comes back as the notice's intParam.
  element.SetReference(77);
  SCPU* context = engine_.MakeContext({7});
  BSTMESSAGE up{STDMSG_LEVELUP, nullptr, 0, nullptr};
  // Raises the element to level 1 and, as the first standard message, also builds the instance
  // path that the notice needs.
  element.MessageToElObj(context, 12, 1, &up);
  int instanceId = 31;
  BSTMESSAGE registered{STDMSG_INSTANCEID, nullptr, 0, &instanceId};
  element.MessageToElObj(context, 12, 1, &registered);

  // 7 is the container from the context, followed by 1 for the editor in that level; the element's
  // own id 12 does not appear.
  EXPECT_EQ(path, (std::vector<int>{7, 1}));
  EXPECT_EQ(notice.Message, STDMSG_DRAWMODE);
  EXPECT_EQ(notice.intParam, 77);
  // Every reference taken on the instance to deliver the notice has been given back.
  EXPECT_EQ(instance.RefBalance(), 0);
  // Makes the library drop the service before the local fake goes out of scope.
  tolq::ReleaseSystemService();
}

// ---------------------------------------------------------------------------------------
// Window route
// ---------------------------------------------------------------------------------------
TEST_F(ElementDispatch, OutputOutsideADeliveryTakesTheWindowRoute) {
  RecordingViewElement element;
  CallbackWindow host;
  HWND hostHandle = host.hwnd();
  SCPU* context = engine_.MakeContext({});
  GUIMESSAGE attach{GUIMSG_HOSTWINDOW, nullptr, 1, &hostHandle};
  element.MessageToElObj(context, 9, 2, &attach);  // passed on through the engine
  // The host window message was itself routed on as an output and would be counted below.
  engine_.ClearCalls();

  int value = 5;
  int deliveries = 0;
  // The message arrives in wParam and the instance path in lParam. The record's data pointer is
  // the sender's own, so the host has to deliver while the sender is still waiting.
  host.OnMessage([&](UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
    EXPECT_EQ(message, HM_DEFERREDOUTPUT);
    auto* msg = reinterpret_cast<BSTMESSAGE*>(wParam);
    EXPECT_EQ(msg->Message, STDMSG_DEFERREDOUTPUT);
    auto* deferred = static_cast<DeferredOutput*>(msg->vpParam);
    EXPECT_EQ(deferred->element, element.Self());
    EXPECT_EQ(deferred->output, 4);
    EXPECT_EQ(deferred->data, &value);
    EXPECT_EQ(deferred->size, 4);
    EXPECT_EQ(lParam, 0);  // no path before the first standard message
    // The host has the engine deliver standard message 9 inside a context.
    ++deliveries;
    // Now a context is on the stack, so the element can send output 4 through the engine as it
    // would in any delivery.
    return element.MessageToElObj(context, 9, 1, msg);
  });
  EXPECT_EQ(element.MessageFromElObj(4, &value, 4), 0);
  // The window message is sent, not posted: the delivery has already happened when
  // MessageFromElObj returns.
  EXPECT_EQ(deliveries, 1);
  ASSERT_EQ(engine_.CallCount(kRouteOutput), 1);
  EXPECT_EQ(engine_.LastCall(kRouteOutput)->Arg<int>(2), 4);
  EXPECT_EQ(engine_.LastCall(kRouteOutput)->Arg<int*>(3), &value);
  EXPECT_TRUE(element.standard.empty());  // standard message 9 is the framework's

  // A record that names another element is ignored.
  DeferredOutput foreign{&value, 4, &value, 4};
  BSTMESSAGE other{STDMSG_DEFERREDOUTPUT, nullptr, 0, &foreign};
  element.MessageToElObj(context, 9, 1, &other);
  EXPECT_EQ(engine_.CallCount(kRouteOutput), 1);
}

TEST_F(ElementDispatch, WindowRouteCarriesTheInstancePath) {
  RecordingViewElement element;
  CallbackWindow host;
  HWND hostHandle = host.hwnd();
  SCPU* context = engine_.MakeContext({3});
  GUIMESSAGE attach{GUIMSG_HOSTWINDOW, nullptr, 1, &hostHandle};
  element.MessageToElObj(context, 8, 2, &attach);
  BSTMESSAGE nothing{0, nullptr, 0, nullptr};
  // Builds the path; without this standard message lParam would be 0, as in the test before.
  element.MessageToElObj(context, 8, 1, &nothing);

  std::vector<int> path;
  host.OnMessage([&](UINT, WPARAM, LPARAM lParam) -> LRESULT {
    // Tests for null as well as for the closing 0, because an element without a path sends no list
    // at all.
    for (const int* p = reinterpret_cast<const int*>(lParam); p && *p; ++p)
      path.push_back(*p);
    return 0;
  });
  // This host delivers nothing, yet the result is 0: it tells that the output was handed to the
  // window, not that it reached a target.
  EXPECT_EQ(element.MessageFromElObj(3, ImpulsData(), IMPULS_SIZE), 0);
  // The container 3 from the context, then the element's own id 8.
  EXPECT_EQ(path, (std::vector<int>{3, 8}));
}

}  // namespace
