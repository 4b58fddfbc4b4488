// The registration pass after a generation run: its order, a component file that is not
// written, and the registry and library calls of the running system.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GeneratorFixtures.h"
#include "LibraryRegistration.h"
#include "RegistryKeyAside.h"

namespace {

using namespace generator_fixtures;
using namespace tolq::designer::compile;

// Records the pass's calls in one list.
class PassLog : public ComponentFileWriter, public RegisteredLibraries {
 public:
  int WriteComponentFile(CDllDesc&, CElemDesc& cls, UpdateMode) override {
    calls.push_back("write " + cls.componentFileName);
    return cls.componentFileName == failing ? -3 : 0;
  }
  std::string PathOf(const GUID&) override { return registered; }
  bool CallExport(const std::string& path, const char* name) override {
    calls.push_back(std::string(name) + " " + path);
    return loads;
  }

  std::string registered = "C:\\Demo\\Demo.dll";
  bool loads = true;
  std::string failing;
  std::vector<std::string> calls;
};

TEST(LibraryRegistration, UnregisterWriteEveryComponentFileRegisterAgain) {
  DemoLibrary lib;
  lib.AddClass(kClassElemObject, "CErste");
  lib.AddClass(kClassElemObject, "CZweite");
  struct Case {
    const char* what;
    std::string registered;
    bool loads;
    std::string failing;
    int code;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {"registered",
       "C:\\Demo\\Demo.dll",
       true,
       "",
       0,
       {"DllUnregisterServer C:\\Demo\\Demo.dll", "write Erste", "write Zweite", "DllRegisterServer C:\\Demo\\Demo.dll"}},
      {"a component file not written",
       "C:\\Demo\\Demo.dll",
       true,
       "Erste",
       kComponentFileNotWritten,
       {"DllUnregisterServer C:\\Demo\\Demo.dll", "write Erste"}},
      {"not registered", "", true, "", 0, {"write Erste", "write Zweite"}},
      {"registered but not loadable",
       "C:\\Demo\\Demo.dll",
       false,
       "",
       0,
       {"DllUnregisterServer C:\\Demo\\Demo.dll", "write Erste", "write Zweite"}},
  };
  for (const Case& c : cases) {
    PassLog log;
    log.registered = c.registered;
    log.loads = c.loads;
    log.failing = c.failing;
    EXPECT_EQ(RegisterGeneratedDll(lib.Doc(), UpdateMode::kFull, log, log, nullptr), c.code) << c.what;
    EXPECT_EQ(log.calls, c.calls) << c.what;
  }
}

TEST(LibraryRegistration, TheRunningSystemsRegistryAndLibraries) {
  const GUID clsid = {0x0badc0de, 0x0001, 0x0002, {0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0a}};
  const std::string key = "CLSID\\{0BADC0DE-0001-0002-0304-05060708090A}";
  tolq::testing::RegistryKeyAside aside(HKEY_CLASSES_ROOT, key);
  RegisteredLibraries& libraries = SystemRegisteredLibraries();
  EXPECT_EQ(libraries.PathOf(clsid), "");
  HKEY created = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, (key + "\\InprocServer32").c_str(), 0, nullptr, 0, KEY_WRITE, nullptr,
                            &created, nullptr),
            ERROR_SUCCESS);
  const char path[] = "C:\\Demo\\Demo.dll";
  RegSetValueExA(created, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(path), sizeof path);
  RegCloseKey(created);
  EXPECT_EQ(libraries.PathOf(clsid), path) << "the leading zeros of the GUID kept";
  EXPECT_FALSE(libraries.CallExport(path, "DllRegisterServer")) << "a library that does not load";
  EXPECT_TRUE(libraries.CallExport("kernel32.dll", "DllRegisterServer")) << "a library without the export";
}

}  // namespace
