// The sample library TolqTestLib as the engine meets it: registered in the prefix by
// regsvr32, created by CLSID and driven through ITolqDll.
#include <gtest/gtest.h>

#include <string>

#include "testing/framework/FakeEngine.h"
#include "base/Handles.h"
#include "testing/framework/sample/TolqTestLib.h"
#include "testing/framework/Registration.h"

namespace {

using tolq::testing::ClassKey;
using tolq::testing::ReadClassesRootText;
using tolq::testing::StagedPath;

std::string StagedLibraryPath() { return StagedPath("system/TolqTest/TolqTestLib.dll"); }
std::string ClsidKey() { return ClassKey(CLSID_TolqTestLib); }

TEST(TestLibrary, RegisteredWithItsKeys) {
  const std::string key = ClsidKey();
  EXPECT_EQ(ReadClassesRootText(key, nullptr), "Tolq-Object-Dll");
  const std::string server = ReadClassesRootText(key + "\\InprocServer32", nullptr);
  EXPECT_NE(server.find("TolqTestLib.dll"), std::string::npos) << server;
  EXPECT_EQ(ReadClassesRootText(key + "\\InprocServer32", "ThreadingModel"), "Apartment");
}

TEST(TestLibrary, ElementsByClsidAndType) {
  struct Case {
    int type;
    HRESULT created;
    int stateBytes;
  };
  const Case cases[] = {{TESTLIB_PLAIN, S_OK, 34}, {TESTLIB_VIEW, S_OK, 266}, {TESTLIB_WINDOW, S_OK, 298},
                        {54, S_OK, 34},           {6, E_FAIL, 0},           {55, E_FAIL, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    tolq::ComPtr<ITolqDll> library;
    // A new library object for each case, so an element of an earlier case cannot answer for a
    // refused type.
    ASSERT_EQ(CoCreateInstance(CLSID_TolqTestLib, nullptr, CLSCTX_INPROC_SERVER, IID_ITolqDll,
                               library.put_void()),
              S_OK);
    EXPECT_EQ(library->CreateElement(c.type), c.created);
    void* buffer = nullptr;
    int length = -1;
    // Succeeds even after a refused CreateElement: length then goes from -1 to 0, and
    // CoTaskMemFree accepts a null buffer.
    EXPECT_EQ(library->SaveElement(&buffer, &length), S_OK);
    EXPECT_EQ(length, c.stateBytes);
    CoTaskMemFree(buffer);
  }
}

TEST(TestLibrary, PlainElementAnswersThroughTheMessageEngine) {
  // Declared in this order so that destruction runs backwards: the library object is released
  // first, then the class registration ends, and the engine it points to goes last.
  tolq::testing::FakeMessageEngine engine;
  tolq::testing::ScopedClassRegistration registration(CLSID_MessageEngine, &engine);
  int sent = 0;
  // Catches the element's answer, which arrives through this callback and not as the return value
  // of DeliverMessage.
  engine.OnRouteOutput([&](SCPU*, int, int output, void* data, int size) {
    EXPECT_EQ(output, 1);
    EXPECT_EQ(size, 4);
    sent = *static_cast<int*>(data);
  });
  tolq::ComPtr<ITolqDll> library;
  ASSERT_EQ(CoCreateInstance(CLSID_TolqTestLib, nullptr, CLSCTX_INPROC_SERVER, IID_ITolqDll,
                             library.put_void()),
            S_OK);
  ASSERT_EQ(library->CreateElement(TESTLIB_PLAIN), S_OK);
  int value = 41;
  // With 2 as its third argument the call makes the element send 41 + 1 = 42 to output 1; with 3
  // it returns 1 instead of S_OK.
  EXPECT_EQ(library->DeliverMessage(engine.MakeContext({}), 5, 2, &value, 4), S_OK);
  EXPECT_EQ(sent, 42);
  EXPECT_EQ(library->DeliverMessage(engine.MakeContext({}), 5, 3, &value, 4), 1);
}

TEST(TestLibrary, ExportsOfTheLoadedLibrary) {
  tolq::UniqueModule module(LoadLibraryA(StagedLibraryPath().c_str()));
  ASSERT_TRUE(module) << StagedLibraryPath();
  using GetInfo = int(__stdcall*)(GUID*);
  using Plain = HRESULT(__stdcall*)();
  auto getInfo = reinterpret_cast<GetInfo>(reinterpret_cast<void*>(GetProcAddress(module.get(), "DllGetInfo")));
  auto registerServer = reinterpret_cast<Plain>(reinterpret_cast<void*>(GetProcAddress(module.get(), "DllRegisterServer")));
  auto unregisterServer = reinterpret_cast<Plain>(reinterpret_cast<void*>(GetProcAddress(module.get(), "DllUnregisterServer")));
  // Checked before the first call, since a missing export leaves a null pointer.
  ASSERT_TRUE(getInfo && registerServer && unregisterServer);
  GUID clsid{};
  EXPECT_EQ(getInfo(&clsid), 44);
  EXPECT_TRUE(IsEqualGUID(clsid, CLSID_TolqTestLib));

  // This removes the keys that RegisteredWithItsKeys and the CoCreateInstance calls depend on, so
  // the test has to register again before it ends. From here on it uses EXPECT, which does not
  // leave the function early.
  EXPECT_EQ(unregisterServer(), S_OK);
  EXPECT_EQ(ReadClassesRootText(ClsidKey(), nullptr), "<missing>");
  // The keys are already gone, which the second call reports as an error.
  EXPECT_EQ(unregisterServer(), E_UNEXPECTED);
  EXPECT_EQ(registerServer(), S_OK);
  EXPECT_EQ(ReadClassesRootText(ClsidKey(), nullptr), "Tolq-Object-Dll");
}

}  // namespace
