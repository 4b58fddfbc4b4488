// The registration library against the prefix's registry and scratch folders: a copy of it
// with component libraries under its "system\" folder, a run-time version below the installed
// one naming a folder with libraries, and a library in the system directory. The fixture
// libraries log their registration exports; registering writes their path as the server of
// their class id, as a component library does. The probe libraries also log each load, which
// shows what a pass loads when it keeps records of the libraries it has asked.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "testing/staged/BuiltProgram.h"
#include "base/Handles.h"
#include "RegistrationRecord.h"

namespace tolq::testing {
namespace {

// The fixture libraries: class ids ...0001 (versions 1 and 2), ...0002 (only the unregister
// export), ...0003 (the system directory's), ...0004 (the probes, versions 1 and 2), ...0005
// (a probe without DllGetInfo).
constexpr const char* kVersion1 = REG_FIXTURE_V1_FILE;
constexpr const char* kVersion2 = REG_FIXTURE_V2_FILE;
constexpr const char* kUnregisterOnly = REG_FIXTURE_UNREGISTER_ONLY_FILE;
constexpr const char* kSystemFixture = REG_FIXTURE_SYSTEM_FILE;
constexpr const char* kProbe = REG_FIXTURE_PROBE_FILE;  // these log each load of them
constexpr const char* kProbeV2 = REG_FIXTURE_PROBE_V2_FILE;
constexpr const char* kNoInfoProbe = REG_FIXTURE_NO_INFO_PROBE_FILE;
constexpr const char* kClassKeys[] = {
    "CLSID\\{7D1C6A40-52B3-4E1F-9A7C-3B1E0D5F0001}",
    "CLSID\\{7D1C6A40-52B3-4E1F-9A7C-3B1E0D5F0002}",
    "CLSID\\{7D1C6A40-52B3-4E1F-9A7C-3B1E0D5F0003}",
    "CLSID\\{7D1C6A40-52B3-4E1F-9A7C-3B1E0D5F0004}",
    "CLSID\\{7D1C6A40-52B3-4E1F-9A7C-3B1E0D5F0005}",
};
constexpr int kProbeClass = 3;  // index of the probes' class key
constexpr const char* kScratchVersion = "Version 0.5";  // below the installed one: never chosen
constexpr const char* kBadVersion = "Version 0.4";      // its folder value is not a text
constexpr const char* kEmptyVersion = "Version 0.3";    // its folder value is empty
constexpr const char* kRelativeVersion = "Version 0.2";  // its folder value is relative
constexpr const char* kSystemFixtureName = "tolqregfix.dll";
constexpr LONGLONG kHour = 36000000000LL;  // in file-time units

std::string ServerKey(int classIndex) { return std::string(kClassKeys[classIndex]) + "\\InprocServer32"; }
std::string RecordsKey() { return std::string(kRuntimeKeyName) + "\\" + kRegistrationCacheKey; }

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
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, RecordsKey().c_str());
    for (const char* version : {kScratchVersion, kBadVersion, kEmptyVersion, kRelativeVersion})
      RegDeleteTreeA(HKEY_LOCAL_MACHINE, (std::string(kRuntimeKeyName) + "\\" + version).c_str());
  }

  // Copies a fixture library to the scratch place, written `hoursLater` after the test's start.
  std::string Place(const char* fixture, const std::string& relative, int hoursLater = 0) {
    const std::string path = relative.find(':') == std::string::npos ? root_ + "\\" + relative : relative;
    if (!CopyFileA(BuildTreePath(fixture).c_str(), path.c_str(), FALSE))
      return {};
    SetWritten(path, hoursLater);
    placed_.push_back(path);
    return path;
  }

  // Sets the file's last-write time to `hoursLater` after the test's start.
  void SetWritten(const std::string& path, int hoursLater) {
    ULARGE_INTEGER time{};
    time.LowPart = now_.dwLowDateTime;
    time.HighPart = now_.dwHighDateTime;
    time.QuadPart += static_cast<ULONGLONG>(hoursLater * kHour);
    const FILETIME written{time.LowPart, time.HighPart};
    tolq::UniqueFile file(CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                                      nullptr));
    EXPECT_TRUE(file && SetFileTime(file.get(), nullptr, nullptr, &written)) << path;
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

  // The record's bytes as stored for the library, and their type; empty when there is none.
  static std::string StoredRecord(const std::string& path, DWORD* type = nullptr) {
    std::string bytes(4096, '\0');
    DWORD size = static_cast<DWORD>(bytes.size());
    if (RegGetValueA(HKEY_LOCAL_MACHINE, RecordsKey().c_str(), path.c_str(), RRF_RT_ANY, type, bytes.data(), &size) !=
        ERROR_SUCCESS)
      return {};
    bytes.resize(size);
    return bytes;
  }

  static void StoreRecord(const std::string& path, DWORD type, const std::string& bytes) {
    ASSERT_EQ(RegSetKeyValueA(HKEY_LOCAL_MACHINE, RecordsKey().c_str(), path.c_str(), type, bytes.data(),
                              static_cast<DWORD>(bytes.size())),
              ERROR_SUCCESS);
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

std::vector<std::string> SortedCalls(std::vector<std::string> lines) {
  std::sort(lines.begin(), lines.end());
  return lines;
}

// Two copies of the probe (the one written later is registered) and a probe without
// DllGetInfo. The first pass asks each of them; after it, a pass loads only what is new or
// changed, and what it registers is what asking every library would register.
TEST_F(RegistrationLibrary, APassLoadsOnlyLibrariesThatAreNewOrChanged) {
  enum class Change {
    kNothing,
    kRegisteredTouched,
    kOtherCopyReplacedByHigherVersion,
    kRegisteredRemoved,
    kClassRegistrationRemoved,
    kHigherVersionRegisteredElsewhere,
    kNoInfoTouched,
  };
  enum class Library { kNone, kRegistered, kOtherCopy, kNoInfo, kElsewhere };
  struct Case {
    const char* name;
    Change change;
    Library loaded;  // the library the pass loads once to ask it
    bool registers;  // ... and then once more to register it
    Library registeredAfter;
  };
  const Case cases[] = {
      {"nothing changed", Change::kNothing, Library::kNone, false, Library::kRegistered},
      {"the registered library touched", Change::kRegisteredTouched, Library::kRegistered, false,
       Library::kRegistered},
      {"the other copy replaced by a higher version of the same time",
       Change::kOtherCopyReplacedByHigherVersion, Library::kOtherCopy, true, Library::kOtherCopy},
      {"the registered library removed", Change::kRegisteredRemoved, Library::kOtherCopy, true, Library::kOtherCopy},
      {"the class registration removed", Change::kClassRegistrationRemoved, Library::kRegistered, true,
       Library::kRegistered},
      {"a higher version registered from elsewhere", Change::kHigherVersionRegisteredElsewhere, Library::kNone, false,
       Library::kElsewhere},
      {"the library without DllGetInfo touched", Change::kNoInfoTouched, Library::kNoInfo, false,
       Library::kRegistered},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RemoveKeys();
    ASSERT_TRUE(AddRuntimeVersion(kScratchVersion, root_ + "\\modan"));
    const std::string registered = Place(kProbe, "tool\\system\\Lib\\probe.dll", 1);
    const std::string otherCopy = Place(kProbe, "modan\\sub\\probe.dll", 0);
    const std::string noInfo = Place(kNoInfoProbe, "modan\\noinfo.dll", 0);
    const std::string elsewhere = root_ + "\\other\\probe.dll";
    auto pathOf = [&](Library library) {
      switch (library) {
        case Library::kRegistered:
          return registered;
        case Library::kOtherCopy:
          return otherCopy;
        case Library::kNoInfo:
          return noInfo;
        case Library::kElsewhere:
          return elsewhere;
        case Library::kNone:
          break;
      }
      return std::string();
    };
    std::vector<std::string> first{"load " + registered, "load " + registered, "load " + otherCopy, "load " + noInfo};
    for (const std::string& call : Registration(registered))
      first.push_back(call);
    ASSERT_EQ(Run({"RegisterNewCOMDlls"}), SortedCalls(first));
    ASSERT_EQ(Registered(kProbeClass), registered);
    EXPECT_EQ(Run({"RegisterNewCOMDlls"}), std::vector<std::string>{}) << "a pass with nothing new";

    switch (c.change) {
      case Change::kNothing:
        break;
      case Change::kRegisteredTouched:
        SetWritten(registered, 2);
        break;
      case Change::kOtherCopyReplacedByHigherVersion:
        Place(kProbeV2, "modan\\sub\\probe.dll", 0);
        break;
      case Change::kRegisteredRemoved:
        ASSERT_TRUE(DeleteFileA(registered.c_str()));
        break;
      case Change::kClassRegistrationRemoved:
        RegDeleteTreeA(HKEY_CLASSES_ROOT, kClassKeys[kProbeClass]);
        break;
      case Change::kHigherVersionRegisteredElsewhere:
        Place(kProbeV2, elsewhere);
        RegisterAs(kProbeClass, elsewhere);
        break;
      case Change::kNoInfoTouched:
        SetWritten(noInfo, 2);
        break;
    }
    std::vector<std::string> expected;
    if (c.loaded != Library::kNone)
      expected.push_back("load " + pathOf(c.loaded));
    if (c.registers) {
      expected.push_back("load " + pathOf(c.loaded));
      for (const std::string& call : Registration(pathOf(c.loaded)))
        expected.push_back(call);
    }
    EXPECT_EQ(Run({"RegisterNewCOMDlls"}), SortedCalls(expected));
    EXPECT_EQ(Registered(kProbeClass), pathOf(c.registeredAfter));
    EXPECT_EQ(Run({"RegisterNewCOMDlls"}), std::vector<std::string>{}) << "the pass after it";
    if (c.change == Change::kRegisteredRemoved) {
      EXPECT_EQ(StoredRecord(registered), "") << "the record of a library no longer found is dropped";
    }
  }
}

// A record that is not exactly what the registration library writes, or that describes another
// file, is never trusted: the library is asked again and its record written anew.
TEST_F(RegistrationLibrary, ARecordThatIsDamagedOrOfAnotherFileCountsAsUnknown) {
  enum class Damage {
    kTextType,
    kEmpty,
    kShort,
    kOneByteLonger,
    kFarLonger,
    kSizeWord,
    kUnknownKind,
    kNoGetInfoWithClassId,
    kNoWriteTime,
    kOtherFileSize,
  };
  enum class Where { kStoredBytes, kRecordFields };
  struct Case {
    const char* name;
    Damage damage;
    Where where;
  };
  const Case cases[] = {
      {"stored as a text", Damage::kTextType, Where::kStoredBytes},
      {"empty", Damage::kEmpty, Where::kStoredBytes},
      {"a byte short", Damage::kShort, Where::kStoredBytes},
      {"a byte longer", Damage::kOneByteLonger, Where::kStoredBytes},
      {"far longer than a record", Damage::kFarLonger, Where::kStoredBytes},
      {"a wrong size word", Damage::kSizeWord, Where::kRecordFields},
      {"an unknown kind", Damage::kUnknownKind, Where::kRecordFields},
      {"no DllGetInfo, yet a class id", Damage::kNoGetInfoWithClassId, Where::kRecordFields},
      {"no write time", Damage::kNoWriteTime, Where::kRecordFields},
      {"another file size", Damage::kOtherFileSize, Where::kRecordFields},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RemoveKeys();
    const std::string probe = Place(kProbe, "tool\\system\\Lib\\probe.dll");
    Run({"RegisterNewCOMDlls"});
    DWORD type = REG_NONE;
    std::string bytes = StoredRecord(probe, &type);
    ASSERT_EQ(type, static_cast<DWORD>(REG_BINARY));
    ASSERT_EQ(bytes.size(), sizeof(RegistrationRecord));
    RegistrationRecord record{};
    memcpy(&record, bytes.data(), sizeof record);
    ASSERT_TRUE(IsSoundRegistrationRecord(type, sizeof record, record));
    switch (c.damage) {
      case Damage::kTextType:
        type = REG_SZ;
        break;
      case Damage::kEmpty:
        bytes.clear();
        break;
      case Damage::kShort:
        bytes.pop_back();
        break;
      case Damage::kOneByteLonger:
        bytes.push_back('\0');
        break;
      case Damage::kFarLonger:
        bytes.resize(4000, '\x5A');
        break;
      case Damage::kSizeWord:
        record.size = 0xFFFFFFFFu;
        break;
      case Damage::kUnknownKind:
        record.kind = static_cast<RegistrationKind>(7);
        break;
      case Damage::kNoGetInfoWithClassId:
        record.kind = kRegistrationNoGetInfo;
        break;
      case Damage::kNoWriteTime:
        record.stamp.writtenLow = record.stamp.writtenHigh = 0;
        break;
      case Damage::kOtherFileSize:
        record.stamp.fileSize += 1;
        break;
    }
    if (c.where == Where::kRecordFields)
      bytes.assign(reinterpret_cast<const char*>(&record), sizeof record);
    StoreRecord(probe, type, bytes);
    EXPECT_EQ(Run({"RegisterNewCOMDlls"}), std::vector<std::string>{"load " + probe});
    EXPECT_EQ(StoredRecord(probe).size(), sizeof(RegistrationRecord));
    EXPECT_EQ(Run({"RegisterNewCOMDlls"}), std::vector<std::string>{}) << "the record written anew";
    EXPECT_EQ(Registered(kProbeClass), probe);
  }
}

// The records live below the run-time key, which decides how a built program finds its run
// time: without that key a pass asks every library and leaves the key missing.
TEST_F(RegistrationLibrary, WithoutTheRunTimeKeyNothingIsKeptAndTheKeyIsNotCreated) {
  const std::string probe = Place(kProbe, "tool\\system\\Lib\\probe.dll");
  ASSERT_EQ(RegDeleteTreeA(HKEY_LOCAL_MACHINE, kRuntimeKeyName), ERROR_SUCCESS);
  const std::vector<std::string> first = Run({"RegisterNewCOMDlls"});
  const std::vector<std::string> second = Run({"RegisterNewCOMDlls"});
  HKEY opened = nullptr;
  const LONG runtimeKey = RegOpenKeyExA(HKEY_LOCAL_MACHINE, kRuntimeKeyName, 0, KEY_READ, &opened);
  tolq::UniqueRegKey key(opened);
  ASSERT_TRUE(RestoreInstalledRuntimeKey());
  EXPECT_EQ(runtimeKey, ERROR_FILE_NOT_FOUND);
  std::vector<std::string> expected{"load " + probe, "load " + probe};
  for (const std::string& call : Registration(probe))
    expected.push_back(call);
  EXPECT_EQ(first, SortedCalls(expected));
  EXPECT_EQ(second, std::vector<std::string>{"load " + probe});
}

}  // namespace
}  // namespace tolq::testing
