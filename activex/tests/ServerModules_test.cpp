// The servers' modules as a whole, in a process and a prefix of its own: the information server's
// module count (DllCanUnloadNow answers S_FALSE exactly while an object or a server lock is
// held; nothing else in the process has used it), and its registration and removal (the
// class ids are the ones every other program uses: a copy under a scratch name registers
// itself over the staged server and unregisters again). The container server's the same way.
#include <gtest/gtest.h>

#include <string>

#include "base/Handles.h"
#include "OcxInterfaces.h"
#include "testing/framework/Registration.h"

namespace {

using tolq::ComPtr;
using tolq::testing::ClassKey;
using tolq::testing::ReadClassesRootText;

constexpr char kMissing[] = "<missing>";

TEST(OcxInfoModuleLock, HeldWhileAnObjectOrALockLives) {
  const HMODULE module = LoadLibraryA(tolq::testing::StagedPath("system/TolqAxc/TolqOcxInfo.dll").c_str());
  ASSERT_NE(module, nullptr);
  using CanUnloadNow = HRESULT(STDAPICALLTYPE*)();
  const auto canUnload = reinterpret_cast<CanUnloadNow>(reinterpret_cast<void*>(GetProcAddress(module, "DllCanUnloadNow")));
  ASSERT_NE(canUnload, nullptr);
  EXPECT_EQ(canUnload(), S_OK) << "nothing made yet";
  // The module's own entry, not COM's registry: the registration test below removes the
  // class keys of this prefix.
  using GetClassObject = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);
  const auto getClassObject =
      reinterpret_cast<GetClassObject>(reinterpret_cast<void*>(GetProcAddress(module, "DllGetClassObject")));
  ASSERT_NE(getClassObject, nullptr);

  ComPtr<IClassFactory> factory;
  ASSERT_EQ(getClassObject(CLSID_OcxControlInfo, IID_IClassFactory, factory.put_void()), S_OK);
  EXPECT_EQ(canUnload(), S_FALSE) << "the factory is held";
  ComPtr<IOcxControlInfo2> info;
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_IOcxControlInfo2, info.put_void()), S_OK);
  ASSERT_EQ(factory->LockServer(TRUE), S_OK);
  factory.reset();
  EXPECT_EQ(canUnload(), S_FALSE) << "an object and a lock are held";
  info.reset();
  EXPECT_EQ(canUnload(), S_FALSE) << "the lock is held";
  ComPtr<IClassFactory> again;
  ASSERT_EQ(getClassObject(CLSID_OcxControlInfo2, IID_IClassFactory, again.put_void()), S_OK);
  again->LockServer(FALSE);
  again.reset();
  EXPECT_EQ(canUnload(), S_OK) << "nothing held";
  FreeLibrary(module);
}

TEST(OcxInfoRegistration, ACopyRegistersItselfAndLeavesNothingBehind) {
  char folder[MAX_PATH] = {};
  ASSERT_NE(GetTempPathA(MAX_PATH, folder), 0u);
  const std::string copy = std::string(folder) + "OcxInfoScratch.dll";
  ASSERT_TRUE(CopyFileA(tolq::testing::StagedPath("system/TolqAxc/TolqOcxInfo.dll").c_str(), copy.c_str(), FALSE));
  const HMODULE module = LoadLibraryA(copy.c_str());
  ASSERT_NE(module, nullptr);
  using Entry = HRESULT(STDAPICALLTYPE*)();
  const auto registerServer = reinterpret_cast<Entry>(reinterpret_cast<void*>(GetProcAddress(module, "DllRegisterServer")));
  const auto unregisterServer = reinterpret_cast<Entry>(reinterpret_cast<void*>(GetProcAddress(module, "DllUnregisterServer")));
  ASSERT_TRUE(registerServer && unregisterServer);

  ASSERT_EQ(registerServer(), S_OK);
  for (const CLSID* clsid : {&CLSID_OcxControlInfo, &CLSID_OcxControlInfo2}) {
    const std::string key = ClassKey(*clsid);
    EXPECT_EQ(ReadClassesRootText(key, nullptr), "OCX ControlInfo Dll");
    EXPECT_STRCASEEQ(ReadClassesRootText(key + "\\InprocServer32", nullptr).c_str(), copy.c_str());
    EXPECT_EQ(ReadClassesRootText(key + "\\InprocServer32", "ThreadingModel"), kMissing);
  }
  ASSERT_EQ(unregisterServer(), S_OK);
  for (const CLSID* clsid : {&CLSID_OcxControlInfo, &CLSID_OcxControlInfo2})
    EXPECT_EQ(ReadClassesRootText(ClassKey(*clsid), nullptr), kMissing);
  EXPECT_EQ(unregisterServer(), E_UNEXPECTED) << "nothing left to remove";
  FreeLibrary(module);
  DeleteFileA(copy.c_str());
}

// Both servers tell the registration library their first class id, so that a user's
// machine registers them when they are newer than the registered ones.
TEST(ServerInfo, EachServerAnswersItsFirstClassIdAndItsClassCount) {
  const struct {
    const char* path;
    const CLSID* first;
    int classes;
  } servers[] = {{"system/TolqAxc/TolqOcxInfo.dll", &CLSID_OcxControlInfo, 2},
                 {"system/TolqAxc/TolqOxc.dll", &CLSID_OcxContainer, 3}};
  using GetInfo = int(STDAPICALLTYPE*)(GUID*);
  for (const auto& server : servers) {
    SCOPED_TRACE(server.path);
    const HMODULE module = LoadLibraryA(tolq::testing::StagedPath(server.path).c_str());
    ASSERT_NE(module, nullptr);
    const auto getInfo = reinterpret_cast<GetInfo>(reinterpret_cast<void*>(GetProcAddress(module, "DllGetInfo")));
    ASSERT_NE(getInfo, nullptr);
    GUID clsid{};
    EXPECT_EQ(getInfo(&clsid), server.classes);
    EXPECT_TRUE(IsEqualCLSID(clsid, *server.first));
    EXPECT_EQ(getInfo(nullptr), server.classes);
    FreeLibrary(module);
  }
}

TEST(OcxContainerRegistration, ACopyRegistersItselfAndLeavesNothingBehind) {
  char folder[MAX_PATH] = {};
  ASSERT_NE(GetTempPathA(MAX_PATH, folder), 0u);
  const std::string copy = std::string(folder) + "OcxContainerScratch.dll";
  ASSERT_TRUE(CopyFileA(tolq::testing::StagedPath("system/TolqAxc/TolqOxc.dll").c_str(), copy.c_str(), FALSE));
  const HMODULE module = LoadLibraryA(copy.c_str());
  ASSERT_NE(module, nullptr);
  using Entry = HRESULT(STDAPICALLTYPE*)();
  const auto registerServer = reinterpret_cast<Entry>(reinterpret_cast<void*>(GetProcAddress(module, "DllRegisterServer")));
  const auto unregisterServer = reinterpret_cast<Entry>(reinterpret_cast<void*>(GetProcAddress(module, "DllUnregisterServer")));
  const auto canUnload = reinterpret_cast<Entry>(reinterpret_cast<void*>(GetProcAddress(module, "DllCanUnloadNow")));
  ASSERT_TRUE(registerServer && unregisterServer && canUnload);
  const struct {
    const CLSID* clsid;
    const char* name;
  } classes[] = {{&CLSID_OcxContainer, "OCX Container-Dll"},
                 {&CLSID_OcxContainer2, "OCX Container-Dll 2"},
                 {&CLSID_OcxContainer3, "OCX Container-Dll 3"}};
  ASSERT_EQ(registerServer(), S_OK);
  for (const auto& c : classes) {
    const std::string key = ClassKey(*c.clsid);
    EXPECT_EQ(ReadClassesRootText(key, nullptr), c.name);
    EXPECT_STRCASEEQ(ReadClassesRootText(key + "\\InprocServer32", nullptr).c_str(), copy.c_str());
    EXPECT_EQ(ReadClassesRootText(key + "\\InprocServer32", "ThreadingModel"), kMissing);
  }
  {
    // Held containers keep the module.
    ComPtr<IOcxContainer3> container;
    ASSERT_EQ(CoCreateInstance(CLSID_OcxContainer3, nullptr, CLSCTX_INPROC_SERVER, IID_IOcxContainer3,
                               container.put_void()),
              S_OK);
    EXPECT_EQ(canUnload(), S_FALSE);
  }
  EXPECT_EQ(canUnload(), S_OK);
  ASSERT_EQ(unregisterServer(), S_OK);
  for (const auto& c : classes)
    EXPECT_EQ(ReadClassesRootText(ClassKey(*c.clsid), nullptr), kMissing);
  FreeLibrary(module);
  DeleteFileA(copy.c_str());
}

}  // namespace
