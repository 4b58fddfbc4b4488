// The information server's module count, in a process of its own: DllCanUnloadNow answers
// S_FALSE exactly while an object or a server lock is held.
#include <gtest/gtest.h>

#include "Handles.h"
#include "OcxInterfaces.h"
#include "Registration.h"

namespace {

using tolq::ComPtr;

TEST(OcxInfoModuleLock, HeldWhileAnObjectOrALockLives) {
  const HMODULE module = LoadLibraryA(tolq::testing::StagedPath("system/TolqAxc/TolqOcxInfo.dll").c_str());
  ASSERT_NE(module, nullptr);
  using CanUnloadNow = HRESULT(STDAPICALLTYPE*)();
  const auto canUnload = reinterpret_cast<CanUnloadNow>(reinterpret_cast<void*>(GetProcAddress(module, "DllCanUnloadNow")));
  ASSERT_NE(canUnload, nullptr);
  // Being loaded does not count as use: the LoadLibrary reference above leaves the module's own
  // count at zero.
  EXPECT_EQ(canUnload(), S_OK) << "nothing made yet";

  ComPtr<IClassFactory> factory;
  ASSERT_EQ(CoGetClassObject(CLSID_OcxControlInfo, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                             factory.put_void()),
            S_OK);
  EXPECT_EQ(canUnload(), S_FALSE) << "the factory is held";
  ComPtr<IOcxControlInfo2> info;
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_IOcxControlInfo2, info.put_void()), S_OK);
  // The lock is taken before the factory is dropped, and it outlasts that factory.
  ASSERT_EQ(factory->LockServer(TRUE), S_OK);
  factory.reset();
  EXPECT_EQ(canUnload(), S_FALSE) << "an object and a lock are held";
  info.reset();
  EXPECT_EQ(canUnload(), S_FALSE) << "the lock is held";
  // A new factory, from the other CLSID, gives back the lock taken through the first. This works
  // because the count belongs to the module, not to a factory. The new factory holds the module
  // too, so it has to be reset before the final check.
  ComPtr<IClassFactory> again;
  ASSERT_EQ(CoGetClassObject(CLSID_OcxControlInfo2, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                             again.put_void()),
            S_OK);
  again->LockServer(FALSE);
  again.reset();
  EXPECT_EQ(canUnload(), S_OK) << "nothing held";
  FreeLibrary(module);
}

}  // namespace
