// The library COM server in process: this test program supplies the library contract.
#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <vector>

#include "ElemObject.h"
#include "testing/framework/ElementTestSupport.h"
#include "base/Handles.h"
#include "LibraryServer.h"
#include "testing/framework/MessageBoxCapture.h"

// {0F7E3B61-55A2-4C3D-8B0E-2D6A9C4F1E07}
extern const CLSID CLSID_TOLQ = {0x0F7E3B61, 0x55A2, 0x4C3D, {0x8B, 0x0E, 0x2D, 0x6A, 0x9C, 0x4F, 0x1E, 0x07}};

namespace {
constexpr int kPlain = 4;
constexpr int kNothing = 7;    // the library succeeds without an element
constexpr int kRefused = 8;    // the library answers with its own failure
constexpr int kSending = 9;    // sends its input's value + 1
constexpr int kValueInput = 2;
constexpr int kValueOutput = 1;
int deletedElements = 0;

class CountedElement : public CElemObject {
 public:
  ~CountedElement() override { ++deletedElements; }
};

class SendingElement : public CElemObject {
 public:
  // Runs in every delivery to the value input before the element sends.
  static inline std::function<void(CElemObjectBase&)> beforeSend;

  SendingElement() { UESet(kInputs, 1); }
  void IN_Value(void* data) {
    value_ = *static_cast<int*>(data) + 1;
    if (beforeSend)
      beforeSend(*this);
    sent = MessageFromElObj(kValueOutput, &value_, sizeof value_);
  }
  static inline int sent = 0;  // the result of the latest send

 private:
  static const OBJ_PROC kInputs[1];
  int value_ = 0;
};
const OBJ_PROC SendingElement::kInputs[1] = {ToObjProc(&SendingElement::IN_Value)};
}  // namespace

HRESULT CreateTolqObject(int type, CElemObjectUnknown** element) {
  switch (type) {
    case kPlain:
      *element = new CountedElement;
      return NO_ERROR;
    case kNothing:
      return NO_ERROR;
    case kRefused:
      return E_OUTOFMEMORY;
    case kSending:
      *element = new SendingElement;
      return NO_ERROR;
    default:
      return E_FAIL;
  }
}
int GetTolqObjectCount() { return 2; }
BOOL LibraryDllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }

namespace {

tolq::ComPtr<ITolqDll> NewLibraryObject() {
  tolq::ComPtr<IClassFactory> factory;
  EXPECT_EQ(DllGetClassObject(CLSID_TOLQ, IID_IClassFactory, factory.put_void()), S_OK);
  tolq::ComPtr<ITolqDll> object;
  EXPECT_EQ(factory->CreateInstance(nullptr, IID_ITolqDll, object.put_void()), S_OK);
  return object;
}

TEST(LibraryServer, CreateElementResults) {
  struct Case {
    int type;
    HRESULT expected;
  };
  const Case cases[] = {{kPlain, S_OK}, {kNothing, 1}, {kRefused, E_OUTOFMEMORY}, {99, E_FAIL}, {-1, E_FAIL}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    auto object = NewLibraryObject();
    EXPECT_EQ(object->CreateElement(c.type), c.expected);
  }
}

TEST(LibraryServer, LibraryObjectDrivesItsElement) {
  const int deletedBefore = deletedElements;
  {
    auto object = NewLibraryObject();
    ASSERT_EQ(object->CreateElement(kPlain), S_OK);
    void* buffer = reinterpret_cast<void*>(1);
    int length = -1;
    EXPECT_EQ(object->SaveElement(&buffer, &length), S_OK);
    EXPECT_EQ(length, 34);
    EXPECT_EQ(object->LoadElement(buffer, 3), S_OK);  // the element's failure is not passed on
    CoTaskMemFree(buffer);
    SCPU context{};
    BSTMESSAGE nothing{0, nullptr, 0, nullptr};
    EXPECT_EQ(object->DeliverMessage(&context, 2, 1, &nothing, 16), S_OK);
    EXPECT_EQ(object->DeliverMessage(&context, 2, 2, nullptr, 0), 1);
  }
  EXPECT_EQ(deletedElements, deletedBefore + 1);

  // Without an element nothing is reached.
  auto empty = NewLibraryObject();
  void* buffer = reinterpret_cast<void*>(1);
  int length = -1;
  EXPECT_EQ(empty->SaveElement(&buffer, &length), S_OK);
  EXPECT_EQ(buffer, nullptr);
  EXPECT_EQ(length, 0);
  EXPECT_EQ(empty->DeliverMessage(nullptr, 2, 1, nullptr, 0), E_FAIL);
}

TEST(LibraryServer, ClassObjectAndFactory) {
  const CLSID foreign = {0x1, 0x2, 0x3, {4, 5, 6, 7, 8, 9, 10, 11}};
  void* untouched = reinterpret_cast<void*>(0x1234);
  EXPECT_EQ(DllGetClassObject(foreign, IID_IClassFactory, &untouched), CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(untouched, reinterpret_cast<void*>(0x1234));
  void* none = reinterpret_cast<void*>(0x1234);
  EXPECT_EQ(DllGetClassObject(CLSID_TOLQ, IID_ITolqDll, &none), E_INVALIDARG);
  EXPECT_EQ(none, nullptr);

  tolq::ComPtr<IClassFactory> factory;
  ASSERT_EQ(DllGetClassObject(CLSID_TOLQ, IID_IClassFactory, factory.put_void()), S_OK);
  IUnknown* outer = factory.get();
  void* object = reinterpret_cast<void*>(0x1234);
  EXPECT_EQ(factory->CreateInstance(outer, IID_ITolqDll, &object), CLASS_E_NOAGGREGATION);
  EXPECT_EQ(factory->CreateInstance(nullptr, IID_IClassFactory, &object), E_NOINTERFACE);
  EXPECT_EQ(object, nullptr);
  tolq::ComPtr<IUnknown> unknown;
  EXPECT_EQ(factory->CreateInstance(nullptr, IID_IUnknown, unknown.put_void()), S_OK);
  tolq::ComPtr<ITolqDll> asLibrary;
  EXPECT_EQ(unknown->QueryInterface(IID_ITolqDll, asLibrary.put_void()), S_OK);
}

TEST(LibraryServer, UnloadingFollowsTheLockCount) {
  EXPECT_EQ(DllCanUnloadNow(), S_OK);
  {
    auto object = NewLibraryObject();
    EXPECT_EQ(DllCanUnloadNow(), S_FALSE);
  }
  EXPECT_EQ(DllCanUnloadNow(), S_OK);
  tolq::ComPtr<IClassFactory> factory;
  ASSERT_EQ(DllGetClassObject(CLSID_TOLQ, IID_IClassFactory, factory.put_void()), S_OK);
  EXPECT_EQ(factory->LockServer(TRUE), S_OK);
  factory.reset();
  EXPECT_EQ(DllCanUnloadNow(), S_FALSE);
  EXPECT_EQ(GetLibraryLockCount(), 1);
  {
    tolq::ComPtr<IClassFactory> again;
    ASSERT_EQ(DllGetClassObject(CLSID_TOLQ, IID_IClassFactory, again.put_void()), S_OK);
    again->LockServer(FALSE);
  }
  EXPECT_EQ(DllCanUnloadNow(), S_OK);
}

// DllCanUnloadNow may be asked on any thread while objects come and go on others: no count
// may be lost.
TEST(LibraryServer, LockCountHoldsAcrossThreads) {
  tolq::ComPtr<IClassFactory> factory;
  ASSERT_EQ(DllGetClassObject(CLSID_TOLQ, IID_IClassFactory, factory.put_void()), S_OK);
  constexpr int kThreads = 4;
  constexpr int kRounds = 500;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < kRounds; ++i) {
        tolq::ComPtr<ITolqDll> object;
        factory->CreateInstance(nullptr, IID_ITolqDll, object.put_void());
        factory->LockServer(TRUE);
        factory->LockServer(FALSE);
      }
    });
  for (std::thread& thread : threads)
    thread.join();
  EXPECT_EQ(GetLibraryLockCount(), 1) << "only the factory is left";
  factory.reset();
  EXPECT_EQ(DllCanUnloadNow(), S_OK);
}

// The engine's side of the direct path, as TolqDirect.h describes it: its deliveries, the
// innermost last (slot 0 none), and what its route was handed.
struct DirectSend {
  SCPU* context;
  int output;
  int value;
  bool operator==(const DirectSend&) const = default;
};
constexpr int kSlots = 4;
constexpr int kNoSlot = 0;      // no delivery
constexpr int kFirstSlot = 1;   // the delivery of a test
constexpr int kNestedSlot = 2;  // one nested inside it
DirectDelivery engineSlots[kSlots];
DirectDelivery* engineInnermost = &engineSlots[kNoSlot];
std::vector<DirectSend> directSends;
std::function<void()> whileRouting;  // runs inside the route, marked as the engine marks it

void TOLQ_DIRECT_ROUTE_CALL RecordDirectSend(int output, void* data, int) {
  DirectDelivery* const routing = engineInnermost;
  EXPECT_EQ(routing->receiver & kDirectMarks, 0u) << "sent while it routes or without its context";
  directSends.push_back({&routing->scpu, output, *static_cast<int*>(data)});
  routing->receiver |= kDirectRouting;
  if (whileRouting)
    whileRouting();
  routing->receiver &= ~kDirectRouting;
}

// One direct delivery; false when the element did not hand its context back.
bool DeliverDirectly(const DirectElementSide& side, int input, void* data) {
  DirectDelivery* const outer = engineInnermost;
  DirectDelivery* const d = outer + 1;
  d->receiver = reinterpret_cast<std::uintptr_t>(side.element);
  engineInnermost = d;
  side.handlers[input](side.element, data);
  const bool returned = (d->receiver & kDirectTaken) == 0;
  engineInnermost = outer;
  return returned;
}

const DirectEngineSide kEngineSide{kDirectPathVersion, &RecordDirectSend, &engineInnermost};
constexpr int kElementId = 5;

// The engine of the former version handed this record (its context went with every route).
struct FormerEngineSide {
  int version;
  void(TOLQ_DIRECT_CALL* route)(SCPU* ctx, int output, void* data, int size);
};
constexpr int kFormerDirectPathVersion = 1;

TEST(LibraryServer, DirectPathIsConnectedOnlyForAFrameworkElementOfTheSameVersion) {
  struct Case {
    const char* name;
    int type;
    int version;
    bool innermostGiven;
    HRESULT expected;
  };
  const Case cases[] = {{"a framework element", kSending, kDirectPathVersion, true, S_OK},
                        {"another version", kSending, kDirectPathVersion + 1, true, E_NOINTERFACE},
                        {"the former version", kSending, kFormerDirectPathVersion, false, E_NOINTERFACE},
                        {"no innermost delivery", kSending, kDirectPathVersion, false, E_NOINTERFACE},
                        {"no element", kNothing, kDirectPathVersion, true, E_NOINTERFACE}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto object = NewLibraryObject();
    object->CreateElement(c.type);
    tolq::ComPtr<ITolqDirect> direct;
    ASSERT_EQ(object->QueryInterface(IID_ITolqDirect, direct.put_void()), S_OK);
    const DirectEngineSide engine{c.version, &RecordDirectSend, c.innermostGiven ? &engineInnermost : nullptr};
    DirectElementSide side{};
    EXPECT_EQ(direct->ConnectDirect(&engine, kElementId, &side), c.expected);
    EXPECT_EQ(side.handlers != nullptr, c.expected == S_OK);
    // Once connected the engine holds the element: no other is made.
    EXPECT_EQ(object->CreateElement(kPlain), c.expected == S_OK ? E_UNEXPECTED : S_OK);
  }
}

class DirectPath : public tolq::testing::WithMessageEngine {
 protected:
  void SetUp() override {
    ASSERT_EQ(object_->CreateElement(kSending), S_OK);
    tolq::ComPtr<ITolqDirect> direct;
    ASSERT_EQ(object_->QueryInterface(IID_ITolqDirect, direct.put_void()), S_OK);
    ASSERT_EQ(direct->ConnectDirect(&kEngineSide, kElementId, &side_), S_OK);
    ASSERT_GT(side_.handlerCount, static_cast<unsigned>(kValueInput));
    directSends.clear();
  }
  void TearDown() override {
    SendingElement::beforeSend = nullptr;
    whileRouting = nullptr;
    WithMessageEngine::TearDown();
  }
  bool Deliver(int value) { return DeliverDirectly(side_, kValueInput, &value); }
  SCPU* SlotContext(int depth) { return &engineSlots[depth].scpu; }

  tolq::ComPtr<ITolqDll> object_ = NewLibraryObject();
  DirectElementSide side_{};
};

TEST_F(DirectPath, DirectDeliveriesRouteDirectlyAndDeliveriesThroughComDoNot) {
  EXPECT_TRUE(Deliver(1));  // the first send looks everything up
  EXPECT_TRUE(Deliver(10));  // the short way
  EXPECT_EQ(directSends, (std::vector<DirectSend>{{SlotContext(kFirstSlot), kValueOutput, 2},
                                                  {SlotContext(kFirstSlot), kValueOutput, 11}}));
  // A delivery through ITolqDll sends back through the message engine, not directly.
  SCPU* context = engine_.MakeContext({});
  int value = 20;
  object_->DeliverMessage(context, kElementId, kValueInput, &value, sizeof value);
  EXPECT_EQ(directSends.size(), 2u);
  ASSERT_EQ(engine_.CallCount(tolq::testing::FakeMessageEngine::kRouteOutput), 1);
  EXPECT_EQ(engine_.LastCall(tolq::testing::FakeMessageEngine::kRouteOutput)->Arg<SCPU*>(0), context);
  // And the direct path takes over again afterwards.
  EXPECT_TRUE(Deliver(30));
  ASSERT_EQ(directSends.size(), 3u);
  EXPECT_EQ(directSends.back(), (DirectSend{SlotContext(kFirstSlot), kValueOutput, 31}));
  EXPECT_EQ(engineSlots[kFirstSlot].receiver & kDirectMarks, 0u);
}

// The element keeps no copy of the engine's context: what it pops, pushes and sends in a
// direct delivery is decided by the engine's innermost delivery and the element's own stack.
TEST_F(DirectPath, ContextsInADirectDelivery) {
  struct Case {
    const char* name;
    std::function<void(CElemObjectBase&)> beforeSend;
    std::function<void(CElemObjectBase&)> whileRouting;  // of the element's own send
    bool returned;
    int directSends;
    int engineRoutes;  // through the message engine
    int sent;          // the send's result
    int boxes;         // "ungültiger SCPU-Pointer" or "SCPU-Pointer"
  };
  SCPU* pushed = engine_.MakeContext({});
  const Case cases[] = {
      {"nothing else", nullptr, nullptr, true, 1, 0, 0, 0},
      {"popped: the send finds no context, and the engine is told it was not handed back",
       [](CElemObjectBase& e) { EXPECT_EQ(e.PopContext(), &engineSlots[kFirstSlot].scpu); }, nullptr, false, 0, 0, E_FAIL, 1},
      {"popped and pushed back: as if untouched",
       [](CElemObjectBase& e) { e.PushContext(e.PopContext()); }, nullptr, true, 1, 0, 0, 0},
      {"popped: the context names the element (the engine leaves the id to it)",
       [](CElemObjectBase& e) {
         SCPU* const popped = e.PopContext();
         EXPECT_EQ(popped->elementId, kElementId);
         e.PushContext(popped);
       },
       nullptr, true, 1, 0, 0, 0},
      {"popped twice: nothing below the engine's context",
       [](CElemObjectBase& e) {
         e.PopContext();
         EXPECT_EQ(e.PopContext(), nullptr);
         e.PushContext(&engineSlots[kFirstSlot].scpu);
       },
       nullptr, true, 1, 0, 0, 0},
      {"a context pushed in the delivery: the send takes it, through the message engine",
       [pushed](CElemObjectBase& e) { e.PushContext(pushed); }, nullptr, true, 0, 1, 0, 0},
      {"a send of the element while its output routes finds no context",
       nullptr, [](CElemObjectBase& e) { EXPECT_EQ(e.MessageFromElObj(kValueOutput, nullptr, 0), E_FAIL); }, true,
       1, 0, 0, 1},
      {"a pop while its output routes takes nothing",
       nullptr, [](CElemObjectBase& e) { EXPECT_EQ(e.PopContext(), nullptr); }, true, 1, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tolq::testing::MessageBoxCapture boxes;
    directSends.clear();
    engine_.ClearCalls();
    CElemObjectBase* element = nullptr;
    SendingElement::beforeSend = [&](CElemObjectBase& e) {
      element = &e;
      if (c.beforeSend)
        c.beforeSend(e);
    };
    whileRouting = [&] {
      if (c.whileRouting)
        c.whileRouting(*element);
    };
    EXPECT_EQ(Deliver(1), c.returned);
    if (!c.returned)
      side_.contextLost(side_.element);  // as the engine does
    EXPECT_EQ(static_cast<int>(directSends.size()), c.directSends);
    EXPECT_EQ(engine_.CallCount(tolq::testing::FakeMessageEngine::kRouteOutput), c.engineRoutes);
    if (c.engineRoutes) {
      EXPECT_EQ(engine_.LastCall(tolq::testing::FakeMessageEngine::kRouteOutput)->Arg<SCPU*>(0), pushed);
    }
    EXPECT_EQ(SendingElement::sent, c.sent);
    EXPECT_EQ(static_cast<int>(boxes.Boxes().size()), c.boxes + (c.returned ? 0 : 1));
    // Whatever the delivery left on the element's own stack is its own business; the next
    // case starts from a clean one.
    while (element && element->PopContext() == pushed) {
    }
    engineSlots[kFirstSlot].receiver = 0;
  }
}

// A direct delivery to the element nested inside its own, and an outer delivery that names
// another element: the element routes only with the innermost delivery that names it.
TEST_F(DirectPath, OnlyTheInnermostDeliveryNamingTheElementIsItsContext) {
  int depth = 0;
  SendingElement::beforeSend = [&](CElemObjectBase&) {
    if (++depth == 1) {
      EXPECT_TRUE(Deliver(100));  // nested
    }
  };
  EXPECT_TRUE(Deliver(1));
  // Both send the element's one value field, which the nested delivery set.
  EXPECT_EQ(directSends, (std::vector<DirectSend>{{SlotContext(kNestedSlot), kValueOutput, 101},
                                                  {SlotContext(kFirstSlot), kValueOutput, 101}}));

  // The first slot names another element: a nested delivery to ours routes with its own slot.
  directSends.clear();
  SendingElement::beforeSend = nullptr;
  engineSlots[kFirstSlot].receiver = reinterpret_cast<std::uintptr_t>(&engineSlots);  // anything else
  engineInnermost = &engineSlots[kFirstSlot];
  EXPECT_TRUE(Deliver(5));
  engineInnermost = &engineSlots[kNoSlot];
  EXPECT_EQ(directSends, (std::vector<DirectSend>{{SlotContext(kNestedSlot), kValueOutput, 6}}));
}

TEST(LibraryServer, InfoGivesTheClsidAndTheClassCount) {
  GUID clsid{};
  EXPECT_EQ(DllGetInfo(&clsid), 2);
  EXPECT_TRUE(IsEqualGUID(clsid, CLSID_TOLQ));
}

}  // namespace
