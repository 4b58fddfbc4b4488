// IUnknown of ComObject: identity, the listed interfaces, counting and the module count.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "ComObject.h"
#include "Handles.h"

namespace {

class Speaker : public IUnknown {
 public:
  virtual int STDMETHODCALLTYPE Speak() = 0;
};
// {0B3F54C1-6A3E-4F62-9C0B-5E8D2A61C7F4}
constexpr IID IID_Speaker = {0x0B3F54C1, 0x6A3E, 0x4F62, {0x9C, 0x0B, 0x5E, 0x8D, 0x2A, 0x61, 0xC7, 0xF4}};

class Counter : public IUnknown {
 public:
  virtual int STDMETHODCALLTYPE Count() = 0;
};
// {7D2E0A93-1C54-4B8E-A3F6-0E9B4C2D8A15}
constexpr IID IID_Counter = {0x7D2E0A93, 0x1C54, 0x4B8E, {0xA3, 0xF6, 0x0E, 0x9B, 0x4C, 0x2D, 0x8A, 0x15}};

}  // namespace

TOLQ_INTERFACE_ID(Speaker, IID_Speaker);
TOLQ_INTERFACE_ID(Counter, IID_Counter);

namespace {

// A plain int is enough: in the thread test the object's own pointer keeps a reference until the
// threads are joined, so it is created and destroyed on the test's thread.
int liveObjects = 0;

class Both final : public tolq::ComObject<Speaker, Counter> {
 public:
  Both() { ++liveObjects; }
  ~Both() override { --liveObjects; }
  // The two methods return different numbers, so a call through the wrong interface pointer shows.
  int STDMETHODCALLTYPE Speak() override { return 1; }
  int STDMETHODCALLTYPE Count() override { return 2; }
};

TEST(ComObject, AnswersEveryListedInterfaceWithOneIdentity) {
  // Compared as a difference, so the test does not depend on the count being zero at the start.
  const LONG before = tolq::ModuleLockCount();
  {
    // Adopt takes over the reference the new object starts with and adds none.
    auto object = tolq::ComPtr<Speaker>::Adopt(new Both);
    EXPECT_EQ(tolq::ModuleLockCount(), before + 1);
    tolq::ComPtr<Counter> counter;
    ASSERT_EQ(object->QueryInterface(IID_Counter, counter.put_void()), S_OK);
    EXPECT_EQ(counter->Count(), 2);
    // The Speaker and Counter pointers may differ in address, but COM requires the same IUnknown
    // pointer from both. Clients compare that pointer to tell whether two interfaces belong to one
    // object.
    tolq::ComPtr<IUnknown> fromSpeaker, fromCounter;
    ASSERT_EQ(object->QueryInterface(IID_IUnknown, fromSpeaker.put_void()), S_OK);
    ASSERT_EQ(counter->QueryInterface(IID_IUnknown, fromCounter.put_void()), S_OK);
    EXPECT_EQ(fromSpeaker.get(), fromCounter.get());
    tolq::ComPtr<Speaker> back;
    ASSERT_EQ(fromCounter->QueryInterface(IID_Speaker, back.put_void()), S_OK);
    EXPECT_EQ(back.get(), object.get());

    // Starts non-null to show that a failed query clears it.
    void* none = reinterpret_cast<void*>(1);
    EXPECT_EQ(object->QueryInterface(IID_IClassFactory, &none), E_NOINTERFACE);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(object->QueryInterface(IID_Speaker, nullptr), E_POINTER);
  }
  EXPECT_EQ(liveObjects, 0);
  EXPECT_EQ(tolq::ModuleLockCount(), before);
}

TEST(ComObject, CountsReferencesFromManyThreads) {
  auto object = tolq::ComPtr<Speaker>::Adopt(new Both);
  constexpr int kThreads = 4;
  constexpr int kRounds = 2000;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < kRounds; ++i) {
        object->AddRef();
        object->Release();
      }
    });
  for (std::thread& thread : threads)
    thread.join();
  // The 4 x 2000 pairs must cancel out and leave the one reference held here, so AddRef gives 2. A
  // lost update in either direction would shift that number.
  EXPECT_EQ(object->AddRef(), 2u);
  EXPECT_EQ(object->Release(), 1u);
  object.reset();
  EXPECT_EQ(liveObjects, 0);
}

}  // namespace
