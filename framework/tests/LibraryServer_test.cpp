// The library COM server in process: this test program supplies the library contract.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "ElemObject.h"
#include "Handles.h"
#include "LibraryServer.h"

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
  SendingElement() { UESet(kInputs, 1); }
  void IN_Value(void* data) {
    value_ = *static_cast<int*>(data) + 1;
    MessageFromElObj(kValueOutput, &value_, sizeof value_);
  }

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

// What the direct route was handed.
struct DirectSend {
  SCPU* context;
  int output;
  int value;
  bool operator==(const DirectSend&) const = default;
};
std::vector<DirectSend> directSends;
void TOLQ_DIRECT_CALL RecordDirectSend(SCPU* ctx, int output, void* data, int) {
  directSends.push_back({ctx, output, *static_cast<int*>(data)});
}

constexpr int kElementId = 5;

TEST(LibraryServer, DirectPathIsConnectedOnlyForAFrameworkElementOfTheSameVersion) {
  struct Case {
    const char* name;
    int type;
    int version;
    HRESULT expected;
  };
  const Case cases[] = {{"a framework element", kSending, kDirectPathVersion, S_OK},
                        {"another version", kSending, kDirectPathVersion + 1, E_NOINTERFACE},
                        {"no element", kNothing, kDirectPathVersion, E_NOINTERFACE}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto object = NewLibraryObject();
    object->CreateElement(c.type);
    tolq::ComPtr<ITolqDirect> direct;
    ASSERT_EQ(object->QueryInterface(IID_ITolqDirect, direct.put_void()), S_OK);
    const DirectEngineSide engine{c.version, &RecordDirectSend};
    DirectElementSide side{};
    EXPECT_EQ(direct->ConnectDirect(&engine, kElementId, &side), c.expected);
    EXPECT_EQ(side.handlers != nullptr, c.expected == S_OK);
    // Once connected the engine holds the element: no other is made.
    EXPECT_EQ(object->CreateElement(kPlain), c.expected == S_OK ? E_UNEXPECTED : S_OK);
  }
}

// The engine's side of one direct delivery (as TolqDirect.h describes it).
void DeliverDirectly(const DirectElementSide& side, SCPU* context, int input, void* data) {
  SCPU* const outer = *side.context;
  *side.context = context;
  side.handlers[input](side.element, data);
  EXPECT_EQ(*side.context, context);
  *side.context = outer;
}

TEST(LibraryServer, DirectDeliveriesRouteDirectlyAndDeliveriesThroughComDoNot) {
  auto object = NewLibraryObject();
  ASSERT_EQ(object->CreateElement(kSending), S_OK);
  tolq::ComPtr<ITolqDirect> direct;
  ASSERT_EQ(object->QueryInterface(IID_ITolqDirect, direct.put_void()), S_OK);
  const DirectEngineSide engine{kDirectPathVersion, &RecordDirectSend};
  DirectElementSide side{};
  ASSERT_EQ(direct->ConnectDirect(&engine, kElementId, &side), S_OK);
  ASSERT_GT(side.handlerCount, static_cast<unsigned>(kValueInput));
  directSends.clear();
  SCPU context{};
  context.elementId = kElementId;
  int value = 1;
  DeliverDirectly(side, &context, kValueInput, &value);  // the first send looks everything up
  value = 10;
  DeliverDirectly(side, &context, kValueInput, &value);  // the short way
  EXPECT_EQ(directSends, (std::vector<DirectSend>{{&context, kValueOutput, 2}, {&context, kValueOutput, 11}}));
  // A delivery through ITolqDll sends back through the message engine, not directly.
  value = 20;
  object->DeliverMessage(&context, kElementId, kValueInput, &value, sizeof value);
  EXPECT_EQ(directSends.size(), 2u);
  // And the direct path takes over again afterwards.
  value = 30;
  DeliverDirectly(side, &context, kValueInput, &value);
  ASSERT_EQ(directSends.size(), 3u);
  EXPECT_EQ(directSends.back(), (DirectSend{&context, kValueOutput, 31}));
  EXPECT_EQ(*side.context, nullptr);
}

TEST(LibraryServer, InfoGivesTheClsidAndTheClassCount) {
  GUID clsid{};
  EXPECT_EQ(DllGetInfo(&clsid), 2);
  EXPECT_TRUE(IsEqualGUID(clsid, CLSID_TOLQ));
}

}  // namespace
