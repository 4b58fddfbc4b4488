// Drives, environment variables, the environment taken at load, and help files.
#include <gtest/gtest.h>

#include "framework/LibraryServer.h"
#include "SysFixture.h"
#include "SysLibrary.h"

namespace tolq::sys::testing {
namespace {

using Outputs = std::vector<std::pair<int, int32_t>>;
// Linked by the test set-up: Q: to a folder the tests own, R: to a folder that does not exist.
constexpr char kOwnDrive[] = "q:\\";
constexpr char kDriveWithoutMedium[] = "r:\\";

// These numbers are the component's own pin number plus 2: free space is input 4 here and
// Source(drive, 2) in the engine test.
constexpr int kInDrive = 3, kInFree = 4, kInType = 5, kInLabel = 6, kInSetLabel = 7;
constexpr int kDriveResult = CDriveAttributes::kResultOutput;

// Three spellings of a drive are completed to a root: the letter alone, with a colon, and with
// colon and backslash. The letter's case is kept. Anything else gives an empty string, including
// "c\", where the colon is left out.
TEST(SysDriveRoot, AcceptsALetterWithColonAndBackslashOnly) {
  const std::pair<const char*, const char*> cases[] = {
      {"c", "c:\\"}, {"c:", "c:\\"}, {"c:\\", "c:\\"}, {"Q:\\", "Q:\\"}, {"c:x", ""},
      {"ab", ""},    {"c:\\x", ""},  {"", ""},         {"c\\", ""},
  };
  for (const auto& [text, root] : cases)
    EXPECT_EQ(DriveRoot(text), root) << text;
}

class SysDrives : public SysFixture {
 protected:
  void SetUp() override {
    SysFixture::SetUp();
    Expect(CDriveAttributes::kTypeOutput, Kind::kText);
    Expect(CDriveAttributes::kLabelOutput, Kind::kText);
  }
  // Makes a new component per call and sets its drive through the input, so the text passes the
  // same checks as in a diagram. A test can therefore hold two drives side by side, as the label
  // test does.
  CDriveAttributes* On(const std::string& drive) {
    auto* attributes = Make<CDriveAttributes>();
    Text(attributes, kInDrive, drive);
    return attributes;
  }
};

TEST_F(SysDrives, DriveInputsThatAreNoDriveClearTheRoot) {
  auto* drive = On("c:");
  EXPECT_EQ(drive->Root(), "c:\\");
  // Four ways to be no drive: a length of 3 claimed for "c", four real characters, length 0, and,
  // after the next statement, a null pointer.
  TextInput longer("c", 3), four("c:\\x"), zero("c", 0), nullText("c", 1);
  // Only the pointer is cleared. The length stays 1, so a check of the length alone would let this
  // input through.
  nullText.value.text = nullptr;
  for (TextInput* input : {&longer, &four, &zero, &nullText}) {
    // A valid drive goes in before every bad one. Without it the root would still be empty from
    // the round before and the check would prove nothing.
    Text(drive, kInDrive, "c");
    Input(drive, kInDrive, input->data());
    EXPECT_EQ(drive->Root(), "") << input->text;
  }
  // Setting the drive sends nothing, whether it is accepted or refused. A refusal shows only in
  // the answers to later requests.
  EXPECT_TRUE(Take().empty());
  // With no root, free space answers with a single 0 on the result. The label request sends an
  // empty text first and then its 0, which makes three entries in all.
  Input(drive, kInFree);
  Input(drive, kInLabel);
  EXPECT_EQ(Numbers(Take()), (Outputs{{kDriveResult, 0}, {CDriveAttributes::kLabelOutput, 0}, {kDriveResult, 0}}));
}

TEST_F(SysDrives, FreeSpaceTypeAndLabelOfTheOwnDrive) {
  auto* drive = On(kOwnDrive);
  Input(drive, kInFree);
  std::vector<Sent> sent = Take();
  // A request that succeeds sends two things in a fixed order: the value first, then 1 on the
  // result.
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].output, CDriveAttributes::kFreeOutput);
  EXPECT_GT(sent[0].number, 0);
  EXPECT_EQ(sent[1].number, 1);
  Input(drive, kInType);
  sent = Take();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].text, "Lokales Laufwerk");
  // Seven letters, a blank and eight letters make 16, so the terminator is not counted.
  EXPECT_EQ(sent[0].length, 16);
  EXPECT_EQ(sent[1].number, 1);
  // The label as the system reports it (a folder linked as a drive may have none).
  char label[256] = {};
  // The expected label comes from the system itself, so the test holds whatever the drive is
  // called. If the call fails, the component must send an empty text and 0.
  const bool labelled = GetVolumeInformationA(kOwnDrive, label, sizeof label, nullptr, nullptr, nullptr, nullptr, 0);
  Input(drive, kInLabel);
  sent = Take();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].output, CDriveAttributes::kLabelOutput);
  EXPECT_EQ(sent[0].text, labelled ? label : "");
  EXPECT_EQ(sent[0].length, static_cast<int32_t>(sent[0].text.size()));
  EXPECT_EQ(sent[1].number, labelled ? 1 : 0);
  // The capital letter without a colon is completed to "C:\" on the way in.
  auto* system = On("C");
  Input(system, kInLabel);
  sent = Take();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[1].number, 1) << "the system drive has a (possibly empty) label";
  // Setting the label: what the component sends (the system may not keep it).
  Text(drive, kInSetLabel, "Etikett");
  sent = Take();
  ASSERT_EQ(sent.size(), 2u);
  // Both outcomes pass, but they must agree: a non-zero result comes with the new label, a 0 with
  // an empty text.
  EXPECT_EQ(sent[0].text, sent[1].number ? "Etikett" : "");
  // An empty label is answered with 0 on the result alone, without the text that goes ahead of the
  // result for "Etikett".
  TextInput empty("", 0);
  Input(drive, kInSetLabel, empty.data());
  EXPECT_EQ(Numbers(Take()), (Outputs{{kDriveResult, 0}}));
}

TEST_F(SysDrives, ADriveWithoutAMediumSendsZeroOnTheResultOnly) {
  auto* drive = On(kDriveWithoutMedium);
  Input(drive, kInFree);
  EXPECT_EQ(Numbers(Take()), (Outputs{{kDriveResult, 0}}));
  // Unlike free space, the label request sends its text output even on failure: an empty text of
  // length 0, then the 0.
  Input(drive, kInLabel);
  const std::vector<Sent> sent = Take();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].length, 0);
  EXPECT_EQ(sent[1].number, 0);
}

// The drive's answer to the free-space question, as the system would give it.
class SysDriveSpace : public SysDrives {
 protected:
  // The replaced function pointer lives in a table outside this fixture, so it has to be put back
  // or later tests would get the made-up answer. Doing it here also covers a test that stops at a
  // failed assertion.
  void TearDown() override {
    SysCalls().getDiskFreeSpace = &::GetDiskFreeSpaceA;
    SysDrives::TearDown();
  }
  // Stands in for GetDiskFreeSpaceA and so must keep its exact signature and calling convention.
  // The root is ignored. The total is one cluster more than the free ones, so it is above 0 even
  // for a full drive.
  static BOOL WINAPI Answer(LPCSTR, LPDWORD sectorsPerCluster, LPDWORD bytesPerSector, LPDWORD freeClusters,
                            LPDWORD clusters) {
    *sectorsPerCluster = answer_.sectorsPerCluster;
    *bytesPerSector = answer_.bytesPerSector;
    *freeClusters = answer_.freeClusters;
    *clusters = answer_.freeClusters + 1;
    return TRUE;
  }
  struct DiskAnswer {
    DWORD sectorsPerCluster, bytesPerSector, freeClusters;
  };
  // Static because Answer is called through a plain function pointer and has no fixture object to
  // read from.
  static inline DiskAnswer answer_{};
};

// The amount sent is in whole kilobytes, rounded down, and a rounded 0 counts as failure. One
// sector gives 1 * 512 * 1 = 512 bytes, so 0 KB and only the result 0. Two sectors give 1024
// bytes, so 1 KB and the result 1. Three clusters give 8 * 512 * 3 = 12288 bytes, so 12 KB.
TEST_F(SysDriveSpace, LessThanOneKilobyteFreeIsAnsweredOnTheResultAlone) {
  constexpr DWORD kSector = 512;
  const struct {
    const char* what;
    DiskAnswer answer;
    Outputs outputs;
  } cases[] = {
      {"a full drive", {8, kSector, 0}, {{kDriveResult, 0}}},
      {"one sector free", {1, kSector, 1}, {{kDriveResult, 0}}},
      {"two sectors free", {1, kSector, 2}, {{CDriveAttributes::kFreeOutput, 1}, {kDriveResult, 1}}},
      {"three clusters of 4 KB", {8, kSector, 3}, {{CDriveAttributes::kFreeOutput, 12}, {kDriveResult, 1}}},
  };
  SysCalls().getDiskFreeSpace = &Answer;
  auto* drive = On(kOwnDrive);
  for (const auto& c : cases) {
    answer_ = c.answer;
    Input(drive, kInFree);
    EXPECT_EQ(Numbers(Take()), c.outputs) << c.what;
  }
}

TEST_F(SysDrives, LogicalDrivesListTheRootsWithC) {
  Expect(2, Kind::kTexts);
  auto* logical = Make<CDriveLogical>();
  Input(logical, 3);
  const std::vector<Sent> sent = Take();
  ASSERT_EQ(sent.size(), 1u);
  const std::vector<std::string>& roots = sent[0].texts;
  EXPECT_NE(std::find(roots.begin(), roots.end(), "C:\\"), roots.end());
  // The roots the system reports, in its order.
  char expected[1024] = {};
  // The buffer is filled with roots that each end in a null character, closed by one more. At most
  // 26 drives of 4 bytes fit easily into 1024.
  const DWORD length = GetLogicalDriveStringsA(sizeof expected, expected);
  std::vector<std::string> system;
  // Each step skips one root and its terminator, 4 bytes for "C:\". The loop ends at the reported
  // length or at the empty string that closes the list.
  for (const char* root = expected; root < expected + length && *root; root += std::strlen(root) + 1)
    system.emplace_back(root);
  EXPECT_EQ(roots, system);
  for (std::size_t i = 0; i < roots.size(); ++i) {
    EXPECT_EQ(sent[0].lengths[i], 3);
    EXPECT_EQ(roots[i].size(), 3u);
  }
}

// ---- Environment ----
constexpr int kInVariable = 3, kInReadVariable = 4, kInDeleteVariable = 5, kInSetVariable = 6;
constexpr int kValue = CEnvironmentVariable::kValueOutput, kEnvResult = CEnvironmentVariable::kResultOutput;

class SysEnvironment : public SysFixture {
 protected:
  void SetUp() override {
    SysFixture::SetUp();
    Expect(kValue, Kind::kText);
    // The process id keeps the name apart from a variable that already exists.
    name_ = "TOLQ_SYS_TEST_" + std::to_string(GetCurrentProcessId());
  }
  // A null value deletes the variable, so nothing is left in the process's environment for later
  // tests, even after a failed assertion.
  void TearDown() override {
    SetEnvironmentVariableA(name_.c_str(), nullptr);
    SysFixture::TearDown();
  }
  std::string name_;
};

TEST_F(SysEnvironment, SetReadDeleteRead) {
  auto* variable = Make<CEnvironmentVariable>();
  Text(variable, kInVariable, name_);
  Input(variable, kInReadVariable);
  EXPECT_EQ(Numbers(Take()), (Outputs{{kEnvResult, 0}}));
  // Setting answers like reading: the value, then 1. The set and the read that follows give four
  // entries, with the texts at 0 and 2 and the results at 1 and 3.
  Text(variable, kInSetVariable, "Wert mit \xE4");
  Input(variable, kInReadVariable);
  std::vector<Sent> sent = Take();
  ASSERT_EQ(sent.size(), 4u);
  EXPECT_EQ(sent[0].text, "Wert mit \xE4");
  EXPECT_EQ(sent[0].length, 10);
  EXPECT_EQ(sent[2].text, "Wert mit \xE4");
  EXPECT_EQ(sent[2].length, 10);
  EXPECT_EQ(sent[1].number, 1);
  EXPECT_EQ(sent[3].number, 1);
  Input(variable, kInDeleteVariable);
  Input(variable, kInReadVariable);
  // Deleting succeeds with 1. The read after it finds nothing and sends 0 without a value, just as
  // before the variable was set.
  EXPECT_EQ(Numbers(Take()), (Outputs{{kEnvResult, 1}, {kEnvResult, 0}}));
}

TEST_F(SysEnvironment, LongValuesAndNames) {
  auto* variable = Make<CEnvironmentVariable>();
  Text(variable, kInVariable, name_);
  // 20000 characters, so the value must come back whole and with its full length although the
  // first buffer cannot hold it.
  const std::string value(40000 / 2, 'w');  // longer than the 1024 of the first reading
  Text(variable, kInSetVariable, value);
  Input(variable, kInReadVariable);
  std::vector<Sent> sent = Take();
  ASSERT_EQ(sent.size(), 4u);
  EXPECT_EQ(sent[2].text, value);
  EXPECT_EQ(sent[2].length, static_cast<int32_t>(value.size()));
  Text(variable, kInSetVariable, std::string(40000, 'x'));  // beyond the platform's limit
  EXPECT_EQ(Numbers(Take()), (Outputs{{kEnvResult, 0}}));

  TextInput longName(std::string(300, 'N')), zero("A", 0);
  // A name that is too long or has length 0 is answered with 0 and the earlier name stays. This
  // differs from the drive input, where a bad text clears the root.
  Input(variable, kInVariable, longName.data());
  Input(variable, kInVariable, zero.data());
  EXPECT_EQ(Numbers(Take()), (Outputs{{kEnvResult, 0}, {kEnvResult, 0}}));
  EXPECT_EQ(variable->Name(), name_);
  TextInput noValue("", 0);
  Input(variable, kInSetVariable, noValue.data());
  EXPECT_EQ(Numbers(Take()), (Outputs{{kEnvResult, 0}}));
}

TEST_F(SysEnvironment, EnumerationListsTheEnvironmentTakenAtLoad) {
  // Mirrors one array element as it is sent: the name directly followed by the value. The order
  // and types must match, or the callback reads the wrong memory.
  struct Record {
    WireString name, value;
  };
  // Static so that the callback, which captures nothing, can reach it. It outlives the test for
  // the same reason, hence the clear before use.
  static std::vector<std::pair<std::string, std::string>> listed;
  // The value holds an equals sign itself, so the test passes only if an entry is split at its
  // first one.
  SetEnvironmentVariableA("A", "b=c");
  SetEnvironmentVariableA("TOLQ_LEER", "");
  LibraryDllMain(nullptr, DLL_PROCESS_ATTACH, nullptr);  // as when the library is loaded
  // Set after the environment was taken, so this variable must be missing from the list although
  // it exists when the list is asked for.
  SetEnvironmentVariableA(name_.c_str(), "danach");
  listed.clear();
  engine_.OnRouteOutput([](SCPU*, int, int output, void* data, int) {
    if (output != 2 || !data)
      return;
    struct {
      int32_t dimensions;
      const int32_t* count;
      const Record* records;
    } array{};
    // What arrives is a small header: the number of dimensions, a pointer to the count and a
    // pointer to the records.
    std::memcpy(&array, data, sizeof array);
    for (int32_t i = 0; i < *array.count; ++i) {
      const Record& r = array.records[i];
      listed.emplace_back(std::string(r.name.text, r.name.length), std::string(r.value.text, r.value.length));
    }
  });
  auto* enumeration = Make<CEnumEnvironment>();
  Input(enumeration, 3);
  // The list has already been copied, so the variables can go before the checks, and a failed
  // check leaves none behind.
  SetEnvironmentVariableA("A", nullptr);
  SetEnvironmentVariableA("TOLQ_LEER", nullptr);
  auto find = [](const std::string& name) {
    for (const auto& entry : listed)
      if (entry.first == name)
        return entry.second;
    return std::string("<fehlt>");
  };
  EXPECT_EQ(find("A"), "b=c");
  EXPECT_EQ(find(name_), "<fehlt>");
  const std::string empty = find("TOLQ_LEER");
  EXPECT_TRUE(empty == " " || empty == "<fehlt>") << empty;  // an empty value is sent as one blank
  // Windows also keeps entries such as "=C:=C:\folder", whose name before the first equals sign is
  // empty. None may appear in the list with such a name.
  for (const auto& entry : listed)
    EXPECT_FALSE(entry.first.empty());
}

}  // namespace
}  // namespace tolq::sys::testing
