/*
 * Checks how the system service and the message engine are created on first use, kept and
 * released, with fakes registered under their class ids. A test registers a fake, asks for the
 * object, then compares the returned pointer, the number of creations and the fake's reference
 * count. The two differ after a failed creation: the system service stays null until it is
 * released, while the message engine is tried again on the next call.
 */
#include <gtest/gtest.h>

#include <memory>

#include "EngineServices.h"
#include "testing/framework/FakeEngine.h"

namespace {

using tolq::GetMessageEngine;
using tolq::GetSystemService;
using tolq::ReleaseMessageEngine;
using tolq::ReleaseSystemService;
using tolq::testing::FakeComObject;
using tolq::testing::FakeMessageEngine;
using tolq::testing::FakeSystemService;
using tolq::testing::ScopedClassRegistration;

class EngineServices : public ::testing::Test {
 protected:
  // The holders are process-wide: every test leaves them empty, before the fakes go.
  void TearDown() override {
    // Tests that have already released a holder can still end here, because releasing an empty one
    // changes nothing.
    ReleaseSystemService();
    ReleaseMessageEngine();
  }

  FakeSystemService service_;
  FakeMessageEngine engine_;
  // Registered in place of a service, it makes the creation fail: it offers no engine
  // interface.
  FakeComObject<IUnknown> refusing_{"Refusing", IID_IUnknown};
};

TEST_F(EngineServices, SystemServiceIsCreatedOnceAndReleasedOnce) {
  ScopedClassRegistration registration(CLSID_SystemService, &service_);
  ASSERT_TRUE(registration.Registered());

  EXPECT_EQ(GetSystemService(), &service_);
  EXPECT_EQ(GetSystemService(), &service_);
  EXPECT_EQ(registration.CreateCount(), 1);
  // Two gets leave one reference, the holder's own: callers receive a borrowed pointer and must
  // not release it.
  EXPECT_EQ(service_.RefCount(), 1);

  ReleaseSystemService();
  EXPECT_EQ(service_.RefCount(), 0);
  ReleaseSystemService();
  EXPECT_EQ(service_.RefCount(), 0);
}

TEST_F(EngineServices, FailedSystemServiceIsNotTriedAgain) {
  {
    ScopedClassRegistration failing(CLSID_SystemService, &refusing_);
    ASSERT_TRUE(failing.Registered());
    EXPECT_EQ(GetSystemService(), nullptr);
    EXPECT_EQ(failing.CreateCount(), 1);
  }
  ScopedClassRegistration working(CLSID_SystemService, &service_);
  // The earlier failure is remembered, so the working class is not even asked: null comes back
  // with 0 creations.
  EXPECT_EQ(GetSystemService(), nullptr);
  EXPECT_EQ(working.CreateCount(), 0);

  // Released (as at detach), the holder is gone and the next use starts afresh.
  ReleaseSystemService();
  EXPECT_EQ(GetSystemService(), &service_);
  EXPECT_EQ(working.CreateCount(), 1);
}

TEST_F(EngineServices, MessageEngineIsTriedAgainAfterAFailure) {
  auto failing = std::make_unique<ScopedClassRegistration>(CLSID_MessageEngine, &refusing_);
  ASSERT_TRUE(failing->Registered());
  EXPECT_EQ(GetMessageEngine(), nullptr);
  EXPECT_EQ(GetMessageEngine(), nullptr);
  // Two gets made two attempts, so no failure was kept.
  EXPECT_EQ(failing->CreateCount(), 2);
  // Ends this registration before the same class id is registered again below.
  failing.reset();

  ScopedClassRegistration working(CLSID_MessageEngine, &engine_);
  EXPECT_EQ(GetMessageEngine(), &engine_);
  EXPECT_EQ(GetMessageEngine(), &engine_);
  EXPECT_EQ(working.CreateCount(), 1);
  EXPECT_EQ(engine_.RefCount(), 1);

  ReleaseMessageEngine();
  EXPECT_EQ(engine_.RefCount(), 0);
  ReleaseMessageEngine();
  EXPECT_EQ(engine_.RefCount(), 0);
}

TEST_F(EngineServices, HoldersAreIndependent) {
  ScopedClassRegistration serviceRegistration(CLSID_SystemService, &service_);
  ScopedClassRegistration engineRegistration(CLSID_MessageEngine, &engine_);
  EXPECT_EQ(GetSystemService(), &service_);
  EXPECT_EQ(GetMessageEngine(), &engine_);

  ReleaseMessageEngine();
  EXPECT_EQ(engine_.RefCount(), 0);
  EXPECT_EQ(service_.RefCount(), 1);
  EXPECT_EQ(GetSystemService(), &service_);
  // Still 1 after the second get: releasing the engine did not make the service be created anew.
  EXPECT_EQ(serviceRegistration.CreateCount(), 1);
}

}  // namespace
