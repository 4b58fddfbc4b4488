// The staged library as a program loads it: its own program, so that nothing else has
// loaded the library before.
#include <gtest/gtest.h>

#include <string>

#include "Catalogue.h"
#include "base/Handles.h"
#include "testing/framework/Registration.h"
#include "UiLibrary.h"

namespace {
using namespace tolq::ui;

TEST(LibraryModule, ReportsItsClassesAndUnregistersItsWindowClassesWhenFreed) {
  const std::string path = tolq::testing::StagedPath("system/TolqUiEx/TolqUiEx.dll");
  HMODULE module = LoadLibraryA(path.c_str());
  ASSERT_NE(module, nullptr) << path << " " << GetLastError();
  using GetInfo = int(__stdcall*)(GUID*);
  // The cast goes through void* because a direct cast from FARPROC to a function type with other
  // parameters draws a warning from some compilers.
  auto getInfo = reinterpret_cast<GetInfo>(reinterpret_cast<void*>(GetProcAddress(module, "DllGetInfo")));
  ASSERT_NE(getInfo, nullptr);
  GUID clsid{};
  EXPECT_EQ(getInfo(&clsid), kClassCount);
  EXPECT_TRUE(IsEqualGUID(clsid, kLibraryClsid));
  const char* const ownClasses[] = {kStartScreenWindowClass, kPictureBoxWindowClass, kTextDisplayWindowClass,
                                    kHotKeyWindowClass};
  for (const char* name : ownClasses) {
    WNDCLASSEXA info{};
    info.cbSize = sizeof info;
    EXPECT_TRUE(GetClassInfoExA(module, name, &info)) << name;
  }
  // Windows does not unregister the classes of a DLL when the DLL goes, so the library has to do
  // it while it is being unloaded. The next assertion has to hold first: with a reference left the
  // DLL would still be mapped, and the loop below would find the classes for that reason. From
  // here on module is no more than the value under which the classes were registered.
  FreeLibrary(module);
  ASSERT_EQ(GetModuleHandleA("TolqUiEx.dll"), nullptr);
  for (const char* name : ownClasses) {
    WNDCLASSEXA info{};
    info.cbSize = sizeof info;
    EXPECT_FALSE(GetClassInfoExA(module, name, &info)) << name;
  }
}

TEST(LibraryModule, IsRegisteredAsAnInProcessServer) {
  const std::string key = tolq::testing::ClassKey(kLibraryClsid);
  EXPECT_EQ(tolq::testing::ReadClassesRootText(key, nullptr), "Tolq-Object-Dll");
  const std::string server = tolq::testing::ReadClassesRootText(key + "\\InprocServer32", nullptr);
  // The path depends on where the library was registered, so just the file name is looked for.
  EXPECT_NE(server.find("TolqUiEx.dll"), std::string::npos) << server;
  EXPECT_EQ(tolq::testing::ReadClassesRootText(key + "\\InprocServer32", "ThreadingModel"), "Apartment");
}

}  // namespace
