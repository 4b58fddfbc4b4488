// The registration library against the prefix's registry and scratch folders: a copy of it
// with component libraries under its "system\" folder, a run-time version below the installed
// one naming a folder with libraries, and a library in the system directory. The fixture
// libraries log their registration exports; registering writes their path as the server of
// their class id, as a component library does.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "BuiltProgram.h"
#include "Handles.h"

namespace tolq::testing {
namespace {

// The fixture libraries: class ids ...0001 (versions 1 and 2), ...0002 (only the unregister
// export), ...0003 (the system directory's).
constexpr const char* kVersion1 = REG_FIXTURE_V1_FILE;
constexpr const char* kVersion2 = REG_FIXTURE_V2_FILE;
constexpr const char* kUnregisterOnly = REG_FIXTURE_UNREGISTER_ONLY_FILE;
constexpr const char* kSystemFixture = REG_FIXTURE_SYSTEM_FILE;
constexpr const char* kProbe = REG_FIXTURE_PROBE_FILE;  // logs each load of it
constexpr const char* kClassKeys[] = {
    "CLSID\\{7D1C6A40-52B3-4E1F-9A7C-3B1E0D5F0001}",
    "CLSID\\{7D1C6A40-52B3-4E1F-9A7C-3B1E0D5F0002}",
    "CLSID\\{7D1C6A40-52B3-4E1F-9A7C-3B1E0D5F0003}",
};
constexpr const char* kScratchVersion = "Version 0.5";  // below the installed one: never chosen
constexpr const char* kBadVersion = "Version 0.4";      // its folder value is not a text
constexpr const char* kEmptyVersion = "Version 0.3";    // its folder value is empty
constexpr const char* kRelativeVersion = "Version 0.2";  // its folder value is relative
constexpr const char* kSystemFixtureName = "tolqregfix.dll";
constexpr LONGLONG kHour = 36000000000LL;  // in file-time units

std::string ServerKey(int classIndex) { return std::string(kClassKeys[classIndex]) + "\\InprocServer32"; }

class RegistrationLibrary : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = ScratchFolder("tolq-reg-");
    for (const char* folder : {"\\tool", "\\tool\\system", "\\tool\\system\\Lib", "\\tool\\system\\.hidden",
                               "\\modan", "\\modan\\sub", "\\other"})
      CreateDirectoryA((root_ + folder).c_str(), nullptr);
    ASSERT_TRUE(CopyFileA(BuildTreePath(TOLQ_REG_FILE).c_str(), (root_ + "\\tool\\TolqReg.dll").c_str(), FALSE));
    log_ = root_ + "\\calls.log";
    SetEnvironmentVariableA("TOLQ_REG_LOG", log_.c_str());
    char system[MAX_PATH] = {};
    GetSystemDirectoryA(system, MAX_PATH);
    systemFixture_ = std::string(system) + "\\" + kSystemFixtureName;
    RemoveKeys();
    ASSERT_TRUE(AddRuntimeVersion(kScratchVersion, root_ + "\\modan"));
    GetSystemTimeAsFileTime(&now_);
  }
  void TearDown() override {
    RemoveKeys();
    SetEnvironmentVariableA("TOLQ_REG_LOG", nullptr);
    DeleteFileA(systemFixture_.c_str());
    for (const std::string& file : placed_)
      DeleteFileA(file.c_str());
    DeleteFileA((root_ + "\\tool\\TolqReg.dll").c_str());
    DeleteFileA(log_.c_str());
    for (const char* folder : {"\\tool\\system\\Lib", "\\tool\\system\\.hidden", "\\tool\\system", "\\tool",
                               "\\modan\\sub", "\\modan", "\\other", ""})
      RemoveDirectoryA((root_ + folder).c_str());
  }

  void RemoveKeys() {
    for (const char* key : kClassKeys)
      RegDeleteTreeA(HKEY_CLASSES_ROOT, key);
    for (const char* version : {kScratchVersion, kBadVersion, kEmptyVersion, kRelativeVersion})
      RegDeleteTreeA(HKEY_LOCAL_MACHINE, (std::string(kRuntimeKeyName) + "\\" + version).c_str());
  }

  // Copies a fixture library to the scratch place, written `hoursLater` after the test's start.
  std::string Place(const char* fixture, const std::string& relative, int hoursLater = 0) {
    const std::string path = relative.find(':') == std::string::npos ? root_ + "\\" + relative : relative;
    if (!CopyFileA(BuildTreePath(fixture).c_str(), path.c_str(), FALSE))
      return {};
    ULARGE_INTEGER time{};
    time.LowPart = now_.dwLowDateTime;
    time.HighPart = now_.dwHighDateTime;
    time.QuadPart += static_cast<ULONGLONG>(hoursLater * kHour);
    const FILETIME written{time.LowPart, time.HighPart};
    tolq::UniqueFile file(CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                                      nullptr));
    SetFileTime(file.get(), nullptr, nullptr, &written);
    placed_.push_back(path);
    return path;
  }

  static void RegisterAs(int classIndex, const std::string& path) {
    RegSetKeyValueA(HKEY_CLASSES_ROOT, ServerKey(classIndex).c_str(), nullptr, REG_SZ, path.c_str(),
                    static_cast<DWORD>(path.size() + 1));
  }

  static std::string Registered(int classIndex) {
    char path[MAX_PATH] = {};
    DWORD size = sizeof path;
    if (RegGetValueA(HKEY_CLASSES_ROOT, ServerKey(classIndex).c_str(), nullptr, RRF_RT_REG_SZ, nullptr, path, &size) !=
        ERROR_SUCCESS)
      return {};
    return path;
  }

  // Calls the exports in order within one load of the library's copy; the calls the fixture
  // libraries logged, sorted (the folders are searched in no fixed order).
  std::vector<std::string> Run(std::initializer_list<const char*> exports) {
    DeleteFileA(log_.c_str());
    {
      tolq::UniqueModule library(LoadLibraryA((root_ + "\\tool\\TolqReg.dll").c_str()));
      EXPECT_TRUE(library);
      if (!library)
        return {};
      for (const char* name : exports) {
        auto call = reinterpret_cast<BOOL(WINAPI*)()>(reinterpret_cast<void*>(GetProcAddress(library.get(), name)));
        EXPECT_NE(call, nullptr) << name;
        if (call)
          call();
      }
    }
    std::vector<std::string> lines;
    std::ifstream in(log_);
    for (std::string line; std::getline(in, line);)
      lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    return lines;
  }

  static std::vector<std::string> Registration(const std::string& path) {
    return {"register " + path, "unregister " + path};
  }

  std::string root_;
  std::string log_;
  std::string systemFixture_;
  FILETIME now_{};
  std::vector<std::string> placed_;
};

TEST_F(RegistrationLibrary, ANewerLibraryReplacesTheRegisteredOneAndNothingElseDoes) {
  enum class Before { kNothing, kTheFoundFile, kOtherFile, kMissingFile };
  struct Case {
    const char* name;
    Before registered;
    const char* registeredFixture;
    int registeredHours;
    const char* foundFixture;
    int foundHours;
    bool registers;
  };
  const Case cases[] = {
      {"the same file", Before::kTheFoundFile, kVersion1, 0, kVersion1, 0, false},
      {"same version, found file written later", Before::kOtherFile, kVersion1, 0, kVersion1, 1, true},
      {"same version, found file written earlier", Before::kOtherFile, kVersion1, 1, kVersion1, 0, false},
      {"same version, same time", Before::kOtherFile, kVersion1, 0, kVersion1, 0, false},
      {"registered version higher", Before::kOtherFile, kVersion2, 0, kVersion1, 1, false},
      {"found version higher, written earlier", Before::kOtherFile, kVersion1, 1, kVersion2, 0, true},
      {"nothing registered", Before::kNothing, nullptr, 0, kVersion1, 0, true},
      {"the registered file is gone", Before::kMissingFile, nullptr, 0, kVersion1, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RemoveKeys();
    const std::string found = Place(c.foundFixture, "tool\\system\\Lib\\found.dll", c.foundHours);
    std::string registered;
    switch (c.registered) {
      case Before::kNothing:
        break;
      case Before::kTheFoundFile:
        registered = found;
        break;
      case Before::kOtherFile:
        registered = Place(c.registeredFixture, "other\\registered.dll", c.registeredHours);
        break;
      case Before::kMissingFile:
        registered = root_ + "\\other\\gone.dll";
        break;
    }
    if (!registered.empty())
      RegisterAs(0, registered);
    const std::vector<std::string> calls = Run({"RegisterNewCOMDlls"});
    EXPECT_EQ(calls, c.registers ? Registration(found) : std::vector<std::string>{});
    EXPECT_EQ(Registered(0), c.registers ? found : registered);
  }
}

TEST_F(RegistrationLibrary, EveryLibraryOfThePlacesIsRegisteredAndBadOnesAreSkipped) {
  const std::string own = Place(kVersion1, "tool\\system\\Lib\\own.dll");
  Place(kVersion1, "tool\\system\\.hidden\\hidden.dll");
  Place(kUnregisterOnly, "tool\\system\\Lib\\unregister.dll");
  const std::string runtimeFolder = Place(kVersion2, "modan\\top.dll");
  const std::string runtimeSubfolder = Place(kVersion1, "modan\\sub\\below.dll");
  // A file that is no library, and a run-time version whose folder value is not a text.
  std::ofstream(root_ + "\\tool\\system\\Lib\\broken.dll") << "no library";
  placed_.push_back(root_ + "\\tool\\system\\Lib\\broken.dll");
  const DWORD notAText = 1;
  ASSERT_EQ(RegSetKeyValueA(HKEY_LOCAL_MACHINE, (std::string(kRuntimeKeyName) + "\\" + kBadVersion).c_str(),
                            "ModanDir", REG_DWORD, &notAText, sizeof notAText),
            ERROR_SUCCESS);

  std::vector<std::string> expected;
  for (const std::string& path : {own, runtimeFolder, runtimeSubfolder})
    for (const std::string& call : Registration(path))
      expected.push_back(call);
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Run({"RegisterCOMDlls"}), expected);

  // Asked for new libraries first, the same load keeps comparing: the registered file (the
  // last one registered) is not registered again, nor are the others, which are not newer.
  RegisterAs(0, runtimeFolder);
  EXPECT_EQ(Run({"RegisterNewCOMDlls", "RegisterCOMDlls"}), std::vector<std::string>{});
}

// The run time's folder value is read as the stub reads it: any type, the text ending at its
// terminator or at the stored size.
TEST_F(RegistrationLibrary, TheRunTimeFolderIsFoundWhateverTypeItIsStoredAs) {
  struct Case {
    const char* name;
    DWORD type;
    bool terminated;
  };
  const Case cases[] = {
      {"text", REG_SZ, true},
      {"binary with its terminator", REG_BINARY, true},
      {"binary without a terminator", REG_BINARY, false},
  };
  const std::string library = Place(kVersion1, "modan\\top.dll");
  const std::string folder = root_ + "\\modan";
  const std::string versionKey = std::string(kRuntimeKeyName) + "\\" + kScratchVersion;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(RegSetKeyValueA(HKEY_LOCAL_MACHINE, versionKey.c_str(), "ModanDir", c.type, folder.c_str(),
                              static_cast<DWORD>(folder.size() + (c.terminated ? 1 : 0))),
              ERROR_SUCCESS);
    EXPECT_EQ(Run({"RegisterCOMDlls"}), Registration(library));
  }
}

// A server path stored as an expandable text counts as registered once expanded: the same file
// is not registered again at every start.
TEST_F(RegistrationLibrary, AnExpandableServerPathIsReadExpanded) {
  const std::string found = Place(kVersion1, "tool\\system\\Lib\\found.dll");
  SetEnvironmentVariableA("TOLQ_REG_ROOT", root_.c_str());
  const std::string stored = "%TOLQ_REG_ROOT%\\tool\\system\\Lib\\found.dll";
  ASSERT_EQ(RegSetKeyValueA(HKEY_CLASSES_ROOT, ServerKey(0).c_str(), nullptr, REG_EXPAND_SZ, stored.c_str(),
                            static_cast<DWORD>(stored.size() + 1)),
            ERROR_SUCCESS);
  EXPECT_EQ(Run({"RegisterNewCOMDlls"}), std::vector<std::string>{});
  SetEnvironmentVariableA("TOLQ_REG_ROOT", nullptr);
}

TEST_F(RegistrationLibrary, LibrariesOfTheSystemDirectoryAreRegisteredAgainEveryTime) {
  ASSERT_FALSE(Place(kSystemFixture, systemFixture_).empty());
  RegisterAs(2, systemFixture_);
  const std::string registerCall = "register " + systemFixture_;
  const std::string unregisterCall = "unregister " + systemFixture_;
  const std::vector<std::string> twice{registerCall, registerCall, unregisterCall, unregisterCall};
  EXPECT_EQ(Run({"RegisterNewCOMDlls", "RegisterNewCOMDlls"}), twice);
  EXPECT_EQ(Registered(2), systemFixture_);
}

TEST_F(RegistrationLibrary, EmptyAndRelativeFolderValuesAreNeverScanned) {
  // The current directory holds the folder the relative value names, and the root of its
  // drive a folder with a probe: an empty value would scan every folder of that root.
  char previous[MAX_PATH] = {};
  GetCurrentDirectoryA(MAX_PATH, previous);
  ASSERT_TRUE(SetCurrentDirectoryA(root_.c_str()));
  const std::string rootFolder = root_.substr(0, 3) + "tolq-reg-root-" + std::to_string(GetCurrentProcessId());
  CreateDirectoryA(rootFolder.c_str(), nullptr);
  CreateDirectoryA((root_ + "\\relativ").c_str(), nullptr);
  CreateDirectoryA((root_ + "\\relativ\\sub").c_str(), nullptr);
  ASSERT_FALSE(Place(kProbe, rootFolder + "\\probe.dll").empty());
  ASSERT_FALSE(Place(kProbe, "relativ\\probe.dll").empty());
  ASSERT_FALSE(Place(kProbe, "relativ\\sub\\probe.dll").empty());
  ASSERT_TRUE(AddRuntimeVersion(kEmptyVersion, ""));
  ASSERT_TRUE(AddRuntimeVersion(kRelativeVersion, "relativ"));

  const std::vector<std::string> calls = Run({"RegisterNewCOMDlls", "RegisterCOMDlls"});
  SetCurrentDirectoryA(previous);
  for (const std::string& file : placed_)
    DeleteFileA(file.c_str());
  placed_.clear();
  RemoveDirectoryA(rootFolder.c_str());
  RemoveDirectoryA((root_ + "\\relativ\\sub").c_str());
  RemoveDirectoryA((root_ + "\\relativ").c_str());
  for (const std::string& call : calls)
    EXPECT_EQ(call.find("probe.dll"), std::string::npos) << call;
}

}  // namespace
}  // namespace tolq::testing
