// The stub started without an application behind it and under changed run-time keys: it
// looks for the run-time library of the highest installed version, hands over and leaves;
// without a run time it ends silently, and an unpatched stub makes the run time report that
// there is no application.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "testing/staged/BuiltProgram.h"
#include "testing/framework/FileContents.h"
#include "RegistrationRecord.h"
#include "testing/framework/Registration.h"
#include "testing/staged/PlantedLibrary.h"
#include "testing/staged/StagedProgram.h"

namespace tolq::testing {
namespace {

constexpr const char* kNoApplicationText = "Es liegt keine gültige Tolq-Applikation vor! \nDas Programm wird beendet!";

class StubStart : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(RestoreInstalledRuntimeKey());
    folder_ = ScratchFolder("tolq-stub-");
  }
  void TearDown() override {
    for (const std::string& copy : copies_)
      DeleteFileA(copy.c_str());
    RemoveDirectoryA(folder_.c_str());
  }

  // A copy of the staged stub as a program of the scratch folder; empty when it failed.
  std::string StubCopy(const char* name) {
    const std::string path = folder_ + "\\" + name;
    if (!CopyFileA(StagedPath("stub/apstub.stu").c_str(), path.c_str(), FALSE))
      return {};
    copies_.push_back(path);
    return path;
  }

  std::string folder_;
  std::vector<std::string> copies_;
};

TEST_F(StubStart, AnUnpatchedStubReportsThatNoApplicationIsThere) {
  const std::string path = StubCopy("unpatched.exe");
  ASSERT_FALSE(path.empty());
  BuiltProgram program(path);
  ASSERT_TRUE(program.Start());
  HWND box = program.WaitForBox();
  ASSERT_NE(box, nullptr) << "no box; exit code " << program.WaitForExit(0);
  const SeenBox seen = ReadAndAnswerBox(box);
  EXPECT_EQ(seen.caption, "Systemfehler");
  EXPECT_EQ(seen.text.substr(0, std::string(kNoApplicationText).size()), kNoApplicationText) << seen.text;
  EXPECT_EQ(program.WaitForExit(), kExitAfterRun);
  EXPECT_EQ(FindProcessWindow(program.Id(), kDialogClass), nullptr);
  program.End();
  DeleteFileA(path.c_str());
}

// Started in a folder that holds a library (the folder of a file the program was opened with),
// the built program's start code never loads it by its name (here while the run time's box
// waits for an answer).
TEST_F(StubStart, ALibraryInTheCurrentDirectoryIsNeverLoadedByItsName) {
  const std::string path = StubCopy("gepflanzt.exe");
  ASSERT_FALSE(path.empty());
  PlantedLibrary planted;
  ASSERT_TRUE(planted.Planted());
  ASSERT_EQ(planted.LoadedByThisProcess(), std::optional<bool>(true)) << "a search of the current directory finds it";
  ASSERT_TRUE(planted.StartIn(path, "", kProgramTimeout));
  EXPECT_EQ(PlantedLibrary::LoadedBy(planted.Process().hProcess), std::optional<bool>(false));
}

// Takes the run-time key away for its lifetime and puts the installed one back afterwards,
// also when the test fails.
class RuntimeKeyRemoved {
 public:
  RuntimeKeyRemoved() : removed_(RegDeleteTreeA(HKEY_LOCAL_MACHINE, kRuntimeKeyName) == ERROR_SUCCESS) {}
  ~RuntimeKeyRemoved() { RestoreInstalledRuntimeKey(); }
  RuntimeKeyRemoved(const RuntimeKeyRemoved&) = delete;
  RuntimeKeyRemoved& operator=(const RuntimeKeyRemoved&) = delete;
  bool Removed() const { return removed_; }

 private:
  bool removed_;
};

TEST_F(StubStart, WithoutTheRuntimeKeyTheProgramEndsSilently) {
  // A box would keep the program from ending: the exit within the time shows there was none.
  // The stub looks for the run time before it reads anything else: a plain copy serves.
  DWORD exitCode = 0;
  {
    RuntimeKeyRemoved noKey;
    ASSERT_TRUE(noKey.Removed());
    BuiltProgram program(StubCopy("nokey.exe"));
    ASSERT_TRUE(program.Start());
    exitCode = program.WaitForExit();
  }
  EXPECT_EQ(exitCode, kExitAfterRun);
}

// A version subkey whose folder value has the registry type `type`: REG_SZ as installed,
// REG_BINARY with the folder's bytes and no terminator, REG_DWORD with the number 1.
bool AddRuntimeVersionOfType(const std::string& name, const std::string& folder, DWORD type) {
  if (type == REG_SZ)
    return AddRuntimeVersion(name, folder);
  HKEY key = nullptr;
  const std::string path = std::string(kRuntimeKeyName) + "\\" + name;
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) !=
      ERROR_SUCCESS)
    return false;
  const DWORD number = 1;
  const bool binary = type == REG_BINARY;
  const LONG written =
      RegSetValueExA(key, "ModanDir", 0, type,
                     binary ? reinterpret_cast<const BYTE*>(folder.data()) : reinterpret_cast<const BYTE*>(&number),
                     binary ? static_cast<DWORD>(folder.size()) : static_cast<DWORD>(sizeof number));
  RegCloseKey(key);
  return written == ERROR_SUCCESS;
}

// The stub under the run-time key's versions, with a logging stand-in for the run-time
// library in three folders: "A" and "B" named by versions, "C" beside the program.
// Longer than any folder value the stub reads.
constexpr size_t kLongFolderName = 600;

TEST_F(StubStart, TheStubTakesTheRunTimeOfTheHighestVersion) {
  const std::string root = folder_ + "\\stub";
  const std::string a = root + "\\A", b = root + "\\B", c = root + "\\C";
  for (const std::string& folder : {root, a, b, c}) {
    CreateDirectoryA(folder.c_str(), nullptr);
    if (folder != root) {
      ASSERT_TRUE(CopyFileA(BuildTreePath(FAKE_RUNTIME_FILE).c_str(), (folder + "\\tolqrt.dll").c_str(), FALSE));
    }
  }
  const std::string program = c + "\\program.exe";
  const std::string tooLong = a + "\\" + std::string(kLongFolderName, 'x');
  ASSERT_TRUE(CopyFileA(StagedPath("stub/apstub.stu").c_str(), program.c_str(), FALSE));
  const std::string log = root + "\\calls.log";
  SetEnvironmentVariableA("TOLQ_FAKE_RT_LOG", log.c_str());
  // The folder value as the registry holds it: a text, the text's bytes without terminator,
  // or a number (whose bytes the stub reads as a text all the same).
  struct Version {
    const char* name;
    const std::string* folder;
    DWORD type = REG_SZ;
  };
  struct Case {
    const char* name;
    std::vector<Version> versions;
    bool key;
    const char* accept;
    std::string calls;
    DWORD exitCode;
  };
  const Case cases[] = {
      {"the higher number wins", {{"Version 1.0", &a}, {"Version 2.0", &b}}, true, "1",
       "2 " + b + "\n1 " + b + "\n3 " + b + "\n", kExitAfterRun},
      {"the same number: the first enumerated", {{"Version 1.5", &a}, {"Version 1.50", &b}}, true, "1",
       "2 " + a + "\n1 " + a + "\n3 " + a + "\n", kExitAfterRun},
      {"a long name ends the scan", {{"Version 1.0", &a}, {"Version 2.0 of the year", &b}, {"Version 2.5", &b}},
       true, "1", "2 " + a + "\n1 " + a + "\n3 " + a + "\n", kExitAfterRun},
      // The registration library keeps its records in a subkey of the run-time key, made before
      // the versions on a new machine; the scan passes it by.
      {"the registration records' key before the versions",
       {{kRegistrationCacheKey, &a}, {"Version 1.0", &a}, {"Version 2.0", &b}}, true, "1",
       "2 " + b + "\n1 " + b + "\n3 " + b + "\n", kExitAfterRun},
      {"only 0.0: by name beside the program", {{"Version 0.0", &a}}, true, "1",
       "2 " + c + "\n1 " + c + "\n3 " + c + "\n", kExitAfterRun},
      {"an empty key: by name", {}, true, "1", "2 " + c + "\n1 " + c + "\n3 " + c + "\n", kExitAfterRun},
      {"no number and a negative one: by name", {{"Version x.y", &a}, {"Version -2.0", &b}}, true, "1",
       "2 " + c + "\n1 " + c + "\n3 " + c + "\n", kExitAfterRun},
      {"a folder longer than the stub reads: by name", {{"Version 3.0", &tooLong}}, true, "1",
       "2 " + c + "\n1 " + c + "\n3 " + c + "\n", kExitAfterRun},
      {"a folder as bytes without terminator", {{"Version 1.0", &a, REG_BINARY}}, true, "1",
       "2 " + a + "\n1 " + a + "\n3 " + a + "\n", kExitAfterRun},
      {"a number: no such folder, and no load by name", {{"Version 1.0", &a, REG_DWORD}}, true, "1", "",
       kExitAfterRun},
      {"no key: nothing", {}, false, "1", "", kExitAfterRun},
      {"refused: leave is still called", {{"Version 1.0", &a}}, true, "0", "2 " + a + "\n3 " + a + "\n", 0},
  };
  RuntimeKeyRemoved keep;
  ASSERT_TRUE(keep.Removed());
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, kRuntimeKeyName);
    if (k.key) {
      HKEY key = nullptr;
      ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, kRuntimeKeyName, 0, nullptr, 0, KEY_WRITE,
                                nullptr, &key, nullptr),
                ERROR_SUCCESS);
      RegCloseKey(key);
    }
    for (const Version& v : k.versions)
      ASSERT_TRUE(AddRuntimeVersionOfType(v.name, *v.folder, v.type));
    DeleteFileA(log.c_str());
    SetEnvironmentVariableA("TOLQ_FAKE_RT_ACCEPT", k.accept);
    BuiltProgram started(program);
    ASSERT_TRUE(started.Start());
    if (k.exitCode == 0) {
      HWND box = started.WaitForBox();
      ASSERT_NE(box, nullptr);
      EXPECT_EQ(ReadAndAnswerBox(box).caption, "Fehler");
    }
    EXPECT_EQ(started.WaitForExit(), k.exitCode);
    EXPECT_EQ(ReadText(log), k.calls);
  }
  SetEnvironmentVariableA("TOLQ_FAKE_RT_LOG", nullptr);
  SetEnvironmentVariableA("TOLQ_FAKE_RT_ACCEPT", nullptr);
  for (const std::string& folder : {a, b, c})
    DeleteFileA((folder + "\\tolqrt.dll").c_str());
  DeleteFileA(program.c_str());
  DeleteFileA(log.c_str());
  for (const std::string& folder : {a, b, c, root})
    RemoveDirectoryA(folder.c_str());
}

// The record the stub hands to ordinal 2, as bytes: size 72, the offset read from the marker's
// digits, the marker itself, the version text, zero padding and mode 0.
TEST_F(StubStart, TheStubHandsOverItsRecordWithTheOffsetOfItsMarker) {
  const std::string runtime = folder_ + "\\rt";
  CreateDirectoryA(runtime.c_str(), nullptr);
  ASSERT_TRUE(CopyFileA(BuildTreePath(FAKE_RUNTIME_FILE).c_str(), (runtime + "\\tolqrt.dll").c_str(), FALSE));
  const std::string dump = folder_ + "\\record.bin";
  SetEnvironmentVariableA("TOLQ_FAKE_RT_RECORD", dump.c_str());
  struct Case {
    const char* marker;  // null: the stub as shipped
    int32_t offset;
  };
  const Case cases[] = {
      {"YYYSORVAYYYSORVA00053248", 53248},
      {nullptr, 0},
      {"YYYSORVAYYYSORVA0012x456", 12},  // the number ends at the first other character
  };
  {
    RuntimeKeyRemoved keep;
    ASSERT_TRUE(AddRuntimeVersion(kInstalledRuntimeVersion, runtime));
    for (const Case& c : cases) {
      SCOPED_TRACE(c.marker ? c.marker : "unpatched");
      const std::string program = StubCopy("record.exe");
      std::vector<unsigned char> bytes = ReadFileBytes(program);
      const std::string image(bytes.begin(), bytes.end());
      const size_t at = image.find("ZZZSORVAZZZSORVA00000000");
      ASSERT_NE(at, std::string::npos);
      if (c.marker)
        std::memcpy(bytes.data() + at, c.marker, std::strlen(c.marker));
      WriteFileBytes(program, bytes);
      DeleteFileA(dump.c_str());
      BuiltProgram started(program);
      ASSERT_TRUE(started.Start());
      EXPECT_EQ(started.WaitForExit(), kExitAfterRun);
      const std::vector<unsigned char> record = ReadFileBytes(dump);
      ASSERT_EQ(record.size(), 72u);
      auto word = [&](size_t offset) {
        int32_t value = 0;
        std::memcpy(&value, record.data() + offset, sizeof value);
        return value;
      };
      auto text = [&](size_t offset, size_t size) {
        return std::string(reinterpret_cast<const char*>(record.data() + offset), size);
      };
      EXPECT_EQ(word(0), 72);
      EXPECT_EQ(word(4), c.offset);
      EXPECT_EQ(text(8, 25), std::string(c.marker ? c.marker : "ZZZSORVAZZZSORVA00000000") + '\0');
      EXPECT_EQ(text(33, 32), std::string("Version 1.0") + std::string(21, '\0'));
      EXPECT_EQ(text(65, 3), std::string(3, '\0'));
      EXPECT_EQ(word(68), 0);
    }
  }
  SetEnvironmentVariableA("TOLQ_FAKE_RT_RECORD", nullptr);
  DeleteFileA(dump.c_str());
  DeleteFileA((runtime + "\\tolqrt.dll").c_str());
  RemoveDirectoryA(runtime.c_str());
}

}  // namespace
}  // namespace tolq::testing
