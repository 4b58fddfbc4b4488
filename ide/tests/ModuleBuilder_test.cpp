// The OS-9 module and DLM builders against stubs of arbitrary bytes and the module tool's
// stand-in (which logs its command lines beside itself), with a recording engine instance:
// the tool's options in their order with quoted paths, the header size, the failures that
// leave no target, and the DLM's wrapper sources against golden files.
#include <windows.h>

#include <algorithm>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "testing/framework/FakeEngine.h"
#include "testing/framework/FileContents.h"
#include "PinnedDiagram.h"
#include "PinsDiagram.h"
#include "testing/staged/SampleDiagram.h"
#include "ide/builders/ApplicationBuilder.h"
#include "ide/builders/DlmSources.h"
#include "ide/builders/ModuleBuilder.h"

namespace {

using tolq::testing::FakeCall;
using tolq::testing::FakeEngineInstance;
using tolq::testing::FileExists;
using tolq::testing::PinsDiagram;
using tolq::testing::ReadBytes;
using tolq::testing::ReadText;
using tolq::testing::WindowsPath;
using tolq::testing::WriteBytes;

// Large enough for the marker at offset 40 and the icon run at 80, with the last byte still
// holding the fill that the tests look for at the stub's end.
constexpr size_t kModuleStubSize = 600;
constexpr size_t kDataSize = 400;  // the engine's write makes the file 1000 bytes long
// Differs from the stub fills 0x11 to 0x14 and from the zeros at the end of a module, so the
// borders between the three parts can be checked byte by byte.
constexpr unsigned char kDataByte = 0x5A;
// A hanging tool is ended after this; a program start under the emulator takes a second or two.
constexpr DWORD kHangTimeout = 5000;

// Line ends are dropped, and a final one adds no empty line. Empty text gives an empty vector, so
// a log without runs counts as zero.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  return lines;
}

// An OS-9 stub: arbitrary bytes with the marker once and one blank icon run.
std::vector<unsigned char> MakeStub(unsigned char fill) {
  // The fill tells the four stubs apart in a built module; the marker and the icon run are then
  // written over part of it.
  std::vector<unsigned char> stub(kModuleStubSize, fill);
  std::memcpy(stub.data() + 40, kUnpatchedStubMarker, kStubMarkerSize);
  std::memset(stub.data() + 80, 0xFF, kIconPixelRunSize / 32);
  return stub;
}

// These three functions take the place of the properties dialog through
// ModuleBuildSettings::editProperties. This one accepts the start values unchanged.
INT_PTR AcceptProperties(HWND, ModuleProperties*) { return IDOK; }
INT_PTR CancelProperties(HWND, ModuleProperties*) { return IDCANCEL; }
// The fields are permissions, user, group, stack size, revision, edition and the flag for an
// editable stack. The values differ from one another, so two that were swapped on the way to the
// tool would show in its options.
INT_PTR ChangeProperties(HWND, ModuleProperties* properties) {
  *properties = ModuleProperties{0x1 | 0x20 | 0x400, 34, 12, 100, 0xAB, 300, 1};
  return IDOK;
}

// Sets an environment variable for one scope, to be inherited by the tool the builder starts. The
// destructor removes the variable and does not bring back an earlier value. The name is kept as a
// pointer, so it must outlive the object; the tests pass literals.
class ScopedEnvironment {
 public:
  // A null value removes the variable, which lets a test create the object unconditionally and
  // switch the effect off.
  ScopedEnvironment(const char* name, const char* value) : name_(name) { SetEnvironmentVariableA(name, value); }
  ~ScopedEnvironment() { SetEnvironmentVariableA(name_, nullptr); }

 private:
  const char* name_;
};

class ModuleBuilder : public ::testing::Test {
 protected:
  // FailuresLeaveAnExistingTargetAsItWas calls this again for its cases, so it has to work on
  // folders and files that already exist. Failing to create an existing folder is ignored, and the
  // copy and the stubs are written anew.
  void SetUp() override {
    // The process id in the folder's name keeps test processes that run at the same time apart.
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    // Blanks in both folders: the tool's command lines must quote its path and the target.
    folder_ = std::string(temp) + "tolq module " + std::to_string(GetCurrentProcessId()) + "\\";
    stubs_ = folder_ + "stub dir\\";
    CreateDirectoryA(folder_.c_str(), nullptr);
    CreateDirectoryA(stubs_.c_str(), nullptr);
    ASSERT_TRUE(CopyFileA(WindowsPath(TOLQ_FIXMOD_STANDIN).c_str(), (stubs_ + "fixmod.exe").c_str(), FALSE));
    const char* stubFiles[] = {"mod68k.stu", "modx86.stu", "dlm68k.stu", "dlmx86.stu"};
    // The fill goes up by one in the order of the list: 0x11 for mod68k.stu up to 0x14 for
    // dlmx86.stu. The stubFill column of the build type cases depends on this order.
    unsigned char fill = 0x11;
    for (const char* file : stubFiles)
      WriteBytes(stubs_ + file, MakeStub(fill++));
    target_ = folder_ + "abc.mod";
    settings_.stubFolder = stubs_;
    settings_.editProperties = AcceptProperties;
    // The handler appends, so the stub must already be in the file when the engine is asked to
    // write. It reads writeResult_ at the time of the call, so a test may set it after SetUp. The
    // data is written even when a failure is returned, which leaves a half-made file for the
    // builder to remove.
    instance_.SetHandler(FakeEngineInstance::kWriteToFile, [&](const FakeCall& call) -> intptr_t {
      std::ofstream out(call.Arg<const char*>(0), std::ios::binary | std::ios::app);
      const std::string data(kDataSize, static_cast<char>(kDataByte));
      out.write(data.data(), static_cast<std::streamsize>(data.size()));
      return writeResult_;
    });
    document_.instance = &instance_;
  }
  void TearDown() override {
    const char* files[] = {"abc.mod", "abc.mod.h", "abc.mod.cpp", "stub dir\\fixmod.log", "stub dir\\fixmod.exe",
                           "stub dir\\mod68k.stu", "stub dir\\modx86.stu", "stub dir\\dlm68k.stu",
                           "stub dir\\dlmx86.stu"};
    for (const char* file : files) {
      // DeleteFile refuses a read-only file, and one test leaves the target with that attribute.
      SetFileAttributesA((folder_ + file).c_str(), FILE_ATTRIBUTE_NORMAL);
      DeleteFileA((folder_ + file).c_str());
    }
    // A folder can be removed only when it is empty, so the stub folder goes before the one that
    // holds it. A new file made by a test must be added to the list above, or both steps may fail.
    RemoveDirectoryA(stubs_.c_str());
    RemoveDirectoryA(folder_.c_str());
  }

  // The tool's command lines, with the file it worked on shown as kMadeFile when it was one
  // file beside the target other than the target itself.
  std::vector<std::string> ToolLog() const {
    // The builder picks the name of the file it works on, so the tests cannot know it beforehand.
    // Replacing it by a fixed text makes the lines comparable with ExpectedLine.
    std::vector<std::string> lines = Lines(ReadText(stubs_ + "fixmod.log"));
    std::string made;
    for (std::string& line : lines) {
      // The file is the last quoted argument, so the last blank followed by a quote marks its
      // start, even when the path has blanks of its own.
      const size_t path = line.rfind(" \"");
      if (path == std::string::npos || line.back() != '"')
        continue;
      // Skips the blank and the opening quote and drops the closing one. In a line of six
      // characters such as a "bc" the blank is at 1, so two characters are taken from 3: bc.
      const std::string file = line.substr(path + 2, line.size() - path - 3);
      // Searching backwards from position 0 is a test for the prefix. No further backslash after
      // it means the file lies directly in the folder, not in the stub folder.
      const bool beside = file.rfind(folder_, 0) == 0 && file.find('\\', folder_.size()) == std::string::npos;
      // A line that names the target itself, or a second file, keeps its path and so does not
      // match ExpectedLine. That is how the tests notice a tool run on the wrong file.
      if (!beside || file == target_ || (!made.empty() && file != made))
        continue;
      made = file;
      line = line.substr(0, path + 2) + kMadeFile + "\"";
    }
    return lines;
  }
  // The tool is called by its path without the extension, in quotes because of the blanks in the
  // folder names.
  std::string ExpectedLine(const std::string& option) const {
    return "\"" + stubs_ + "fixmod\" " + option + " \"" + kMadeFile + "\"";
  }
  // The files in the test's folder, its stub folder left out.
  std::vector<std::string> FolderFiles() const {
    std::vector<std::string> files;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder_ + "*").c_str(), &found);
    // A search that cannot start gives an empty list, and there is no handle to close.
    if (search == INVALID_HANDLE_VALUE)
      return files;
    do {
      if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        files.push_back(found.cFileName);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    // The order in which a search finds files depends on the file system, so the names are sorted
    // before they are compared.
    std::sort(files.begin(), files.end());
    return files;
  }

  // Windows allows no angle brackets in file names, so this text cannot be mistaken for a real
  // path.
  static constexpr const char* kMadeFile = "<made file>";

  std::string folder_;
  std::string stubs_;
  std::string target_;
  ModuleBuildSettings settings_;
  // What the engine's write returns; the handler reads it at each call.
  intptr_t writeResult_ = ENGINE_OK;
  FakeEngineInstance instance_;
  DocumentRecord document_{};
};

TEST_F(ModuleBuilder, EachTypeRunsTheToolWithTheStartValuesAndPatchesTheHeaderSize) {
  struct Case {
    int buildType;
    unsigned char stubFill;
    const char* stackOption;
    unsigned char headerSize[4];
    bool sources;
  };
  // The size in the header covers the whole file: 600 bytes of stub, 400 of data and 4 at the end
  // make 1004, or 0x3EC. The 68k types store it with the most significant byte first, the x86
  // types with the least significant first.
  const Case cases[] = {
      {kBuildModule68k, 0x11, "-us=4096", {0x00, 0x00, 0x03, 0xEC}, false},
      {kBuildModuleX86, 0x12, "-us=4096", {0xEC, 0x03, 0x00, 0x00}, false},
      {kBuildDlm68k, 0x13, "-us=4", {0x00, 0x00, 0x03, 0xEC}, true},
      {kBuildDlmX86, 0x14, "-us=4", {0xEC, 0x03, 0x00, 0x00}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.buildType);
    // The log grows over several builds, and the sources are looked for after each one, so what
    // the previous case left is removed first.
    DeleteFileA((stubs_ + "fixmod.log").c_str());
    DeleteFileA((target_ + ".h").c_str());
    DeleteFileA((target_ + ".cpp").c_str());
    // The tool's runs logged tell a failed run (fewer than five) from a failed write (five).
    ASSERT_EQ(BuildModule(target_.c_str(), &document_, c.buildType, settings_), 1) << ReadText(stubs_ + "fixmod.log");
    // The start values in the tool's notation: permissions 0x555 in hexadecimal, owner as
    // group.user, and revision 1 with 0x8000 added, also in hexadecimal. A stack size of 0 becomes
    // 4096 for a module and 4 for a DLM.
    const std::vector<std::string> expected = {
        ExpectedLine("-un=abc.mod"), ExpectedLine("-ue=1"),   ExpectedLine("-up=555"),
        ExpectedLine("-uo=1.0"),     ExpectedLine("-ua=8001"), ExpectedLine(c.stackOption),
    };
    EXPECT_EQ(ToolLog(), expected);
    // The target consists of the stub, the engine's data and four zero bytes, in this order. The
    // size replaces bytes 4 to 7 of the stub; its first and last bytes keep the fill.
    const std::vector<unsigned char> built = ReadBytes(target_);
    ASSERT_EQ(built.size(), kModuleStubSize + kDataSize + 4);
    EXPECT_EQ(std::vector<unsigned char>(built.begin() + 4, built.begin() + 8),
              std::vector<unsigned char>(c.headerSize, c.headerSize + 4));
    EXPECT_EQ(built[0], c.stubFill);
    EXPECT_EQ(built[kModuleStubSize - 1], c.stubFill);
    EXPECT_EQ(std::vector<unsigned char>(built.begin() + kModuleStubSize, built.end() - 4),
              std::vector<unsigned char>(kDataSize, kDataByte));
    EXPECT_EQ(std::vector<unsigned char>(built.end() - 4, built.end()), std::vector<unsigned char>(4, 0));
    EXPECT_EQ(FileExists(target_ + ".h"), c.sources);
    EXPECT_EQ(FileExists(target_ + ".cpp"), c.sources);
  }
}

// A diagram of the registered engine, written by the engine itself behind the stub.
TEST_F(ModuleBuilder, ARealDiagramIsWrittenBehindTheStubWithItsSizeInTheHeader) {
  tolq::ReleaseSystemService();  // no service cached from a test that registered a fake one
  SystemService* service = tolq::GetSystemService();
  ASSERT_NE(service, nullptr);
  EngineInstance* instance = nullptr;
  ASSERT_EQ(service->NewDiagram("abc.wvr", &instance), ENGINE_OK);
  ASSERT_NE(instance, nullptr);
  tolq::testing::SampleElements elements;
  EXPECT_TRUE(tolq::testing::AddSampleElements(*instance, &elements));
  DocumentRecord record{};
  record.instance = instance;
  // The result is checked only after the instance and the service are released, because a failing
  // ASSERT would return before those calls.
  const int built = BuildModule(target_.c_str(), &record, kBuildModule68k, settings_);
  instance->Release();
  tolq::ReleaseSystemService();
  ASSERT_EQ(built, 1) << ReadText(stubs_ + "fixmod.log");
  EXPECT_EQ(ToolLog().size(), 6u);
  const std::vector<unsigned char> image = ReadBytes(target_);
  ASSERT_GT(image.size(), kModuleStubSize + 4);
  // Widening each byte before the shift keeps a value of 0x80 or more in the top byte from running
  // into the sign bit of an int.
  const uint32_t header = (uint32_t{image[4]} << 24) | (uint32_t{image[5]} << 16) | (uint32_t{image[6]} << 8) | image[7];
  EXPECT_EQ(header, image.size());
  EXPECT_EQ(image[0], 0x11);
  EXPECT_EQ(image[kModuleStubSize - 1], 0x11);
  EXPECT_EQ(std::vector<unsigned char>(image.end() - 4, image.end()), std::vector<unsigned char>(4, 0));
  // The application data the engine wrote is the diagram, not a copy of the stub.
  EXPECT_NE(std::count(image.begin() + kModuleStubSize, image.end() - 4, 0x11),
            static_cast<std::ptrdiff_t>(image.size() - kModuleStubSize - 4));
}

// A DLM of a diagram of the registered engine with named pins: the tool's runs, the header
// size of the real image, and the wrappers of the pins.
TEST_F(ModuleBuilder, ADlmOfARealDiagramWithPinsGetsTheWrappersOfItsPins) {
  // One name starts with a digit and contains a blank, and both directions mix impulse pins with
  // pins that carry data, so the wrappers need both forms.
  const std::vector<tolq::testing::PinnedPin> inputs = {{"Start", FORMAT_IMPULS}, {"2 Wert", FORMAT_INTEGER}};
  const std::vector<tolq::testing::PinnedPin> outputs = {{"Ergebnis", FORMAT_FLOAT}, {"Fertig", FORMAT_IMPULS}};
  tolq::ReleaseSystemService();
  tolq::ComPtr<EngineInstance> diagram = tolq::testing::MakePinnedDiagram("abc.wvr", inputs, outputs);
  ASSERT_TRUE(diagram);
  DocumentRecord record{};
  record.instance = diagram.get();
  const int built = BuildModule(target_.c_str(), &record, kBuildDlmX86, settings_);
  // The record only borrows the pointer, so it is cleared before the diagram is given up.
  record.instance = nullptr;
  diagram.reset();
  tolq::ReleaseSystemService();
  ASSERT_EQ(built, 1);
  const std::vector<std::string> log = ToolLog();
  ASSERT_EQ(log.size(), 6u);
  EXPECT_EQ(log.front(), ExpectedLine("-un=abc.mod"));
  EXPECT_EQ(log.back(), ExpectedLine("-us=4"));
  const std::vector<unsigned char> image = ReadBytes(target_);
  ASSERT_GT(image.size(), kModuleStubSize + 4);
  const uint32_t header = image[4] | (uint32_t{image[5]} << 8) | (uint32_t{image[6]} << 16) | (uint32_t{image[7]} << 24);
  EXPECT_EQ(header, image.size());
  EXPECT_EQ(std::vector<unsigned char>(image.end() - 4, image.end()), std::vector<unsigned char>(4, 0));

  // The wrappers call the diagram's pins by the engine's numbers, behind its generic pins
  // (inputs 0-3, outputs 0-1), which get none.
  const std::string wrapperHeader = ReadText(target_ + ".h"), source = ReadText(target_ + ".cpp");
  // The wrapper's name ends in the pin's number, and its form follows the format: an impulse pin
  // has no parameter and its input passes 0, the others take a typed pointer. So input 4, Start,
  // becomes MsgToStart_04(), and the float output 2, Ergebnis, becomes MsgFromErgebnis_02(float_t*
  // pData).
  const struct {
    const std::string* text;
    const char* part;
  } parts[] = {
      {&wrapperHeader, "\tvoid MsgToStart_04();\r\n\tvoid MsgTo_2_Wert_05(int32_t* pData);\r\n"
                "\tvoid MsgFromErgebnis_02(float_t* pData);\r\n\tvoid MsgFromFertig_03();\r\n};"},
      {&source, "\t\tcase 2:\r\n\t\t\tMsgFromErgebnis_02((float_t*)pData);\r\n\t\t\tbreak;\r\n"
                "\t\tcase 3:\r\n\t\t\tMsgFromFertig_03();\r\n\t\t\tbreak;\r\n\t}"},
      {&source, "void CDLMabc_mod::MsgToStart_04()\r\n{\r\n\tMessageToSorvstein(4, 0);\r\n}"},
      {&source, "void CDLMabc_mod::MsgTo_2_Wert_05(int32_t* pData)\r\n{\r\n\tMessageToSorvstein(5, (void*) pData);"},
  };
  for (const auto& part : parts)
    EXPECT_NE(part.text->find(part.part), std::string::npos) << part.part << "\n in\n" << *part.text;
  // Pin number 0 is a generic pin in both directions, so a wrapper ending in _00 would mean that
  // generic pins were not skipped.
  EXPECT_EQ(wrapperHeader.find("_00"), std::string::npos);
  EXPECT_EQ(source.find("_00"), std::string::npos);
}

TEST_F(ModuleBuilder, TheEditedPropertiesReachTheTool) {
  settings_.editProperties = ChangeProperties;
  ASSERT_EQ(BuildModule(target_.c_str(), &document_, kBuildModuleX86, settings_), 1);
  // ChangeProperties traced to the options: 0x1 | 0x20 | 0x400 is 0x421, group 12 and user 34 give
  // 12.34, revision 0xAB with 0x8000 gives 80ab, and a stack of 100 is added to the 4096 of a
  // module, giving 4196.
  const std::vector<std::string> expected = {
      ExpectedLine("-un=abc.mod"), ExpectedLine("-ue=300"),   ExpectedLine("-up=421"),
      ExpectedLine("-uo=12.34"),   ExpectedLine("-ua=80ab"),  ExpectedLine("-us=4196"),
  };
  EXPECT_EQ(ToolLog(), expected);
}

TEST_F(ModuleBuilder, StartValuesOfferTheStackToModulesOnly) {
  const ModuleProperties module = StartModuleProperties(kBuildModule68k);
  EXPECT_EQ(module.permissions, 0x555);
  EXPECT_EQ(module.userId, 0);
  EXPECT_EQ(module.group, 1);
  EXPECT_EQ(module.stackSize, 0);
  EXPECT_EQ(module.revision, 1);
  EXPECT_EQ(module.edition, 1);
  EXPECT_EQ(module.stackEditable, 1);
  EXPECT_EQ(StartModuleProperties(kBuildModuleX86).stackEditable, 1);
  EXPECT_EQ(StartModuleProperties(kBuildDlm68k).stackEditable, 0);
  EXPECT_EQ(StartModuleProperties(kBuildDlmX86).stackEditable, 0);
  // The entered stack is added to 4096, so the largest permitted entry has to end exactly at
  // 2147483647, the largest signed 32-bit number, and not overflow.
  ModuleProperties largest = module;
  largest.stackSize = kMaxStackSize;
  EXPECT_EQ(StackOption(kBuildModule68k, largest), "-us=2147483647");
}

TEST_F(ModuleBuilder, CancellingThePropertiesLeavesAnExistingTargetAlone) {
  WriteBytes(target_, {1, 2, 3});
  settings_.editProperties = CancelProperties;
  EXPECT_EQ(BuildModule(target_.c_str(), &document_, kBuildModule68k, settings_), kBuildCancelled);
  // The properties are asked for before anything is made: the target keeps its three bytes, the
  // tool has logged no run, and the engine has not been told to write.
  EXPECT_EQ(ReadBytes(target_), (std::vector<unsigned char>{1, 2, 3}));
  EXPECT_FALSE(FileExists(stubs_ + "fixmod.log"));
  EXPECT_EQ(instance_.LastCall(FakeEngineInstance::kWriteToFile), nullptr);
}

// A build is made beside the target and moved over it only when every step succeeded.
TEST_F(ModuleBuilder, FailuresLeaveAnExistingTargetAsItWas) {
  enum class Fault { kNoStub, kNoTool, kToolHangs, kWriteFails, kReadOnlyTarget };
  struct Case {
    Fault fault;
    size_t toolRuns;  // lines in the tool's log
  };
  // The counts show how far a build gets. A missing stub or tool and a read-only target end it
  // before the first run, and a hanging tool ends it with that run. The engine's write comes after
  // five runs, so a failing write prevents the sixth, which sets the stack. The read-only case
  // stays last, because the next one could not write its old target over such a file.
  const Case cases[] = {
      {Fault::kNoStub, 0},      {Fault::kNoTool, 0},         {Fault::kToolHangs, 1},
      {Fault::kWriteFails, 5},  {Fault::kReadOnlyTarget, 0},
  };
  const std::vector<unsigned char> old = {1, 2, 3};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.fault));
    // Puts back the stub or the tool that the previous case deleted.
    SetUp();
    WriteBytes(target_, old);
    if (c.fault == Fault::kReadOnlyTarget)
      SetFileAttributesA(target_.c_str(), FILE_ATTRIBUTE_READONLY);
    // Without this the runs of earlier cases would be counted again.
    DeleteFileA((stubs_ + "fixmod.log").c_str());
    if (c.fault == Fault::kNoStub)
      DeleteFileA((stubs_ + "dlmx86.stu").c_str());
    if (c.fault == Fault::kNoTool)
      DeleteFileA((stubs_ + "fixmod.exe").c_str());
    writeResult_ = c.fault == Fault::kWriteFails ? ENGINE_E_INTERNAL : ENGINE_OK;
    // The object lives for one pass of the loop, so the variable is gone before the next case. In
    // the other cases null keeps it unset.
    ScopedEnvironment hang("TOLQ_FIXMOD_HANG", c.fault == Fault::kToolHangs ? "1" : nullptr);
    // Only the hanging tool gets the short limit; elsewhere a slow program start must not be taken
    // for a hang.
    settings_.toolTimeout = c.fault == Fault::kToolHangs ? kHangTimeout : kModuleToolTimeout;
    // A failure gives 0, unlike the kBuildCancelled of a cancelled dialog and the 1 of a finished
    // build.
    EXPECT_EQ(BuildModule(target_.c_str(), &document_, kBuildDlmX86, settings_), 0);
    EXPECT_EQ(ReadBytes(target_), old);
    EXPECT_EQ(GetFileAttributesA(target_.c_str()) & FILE_ATTRIBUTE_READONLY,
              c.fault == Fault::kReadOnlyTarget ? DWORD{FILE_ATTRIBUTE_READONLY} : 0u);
    // Nothing beside it: no wrapper sources, no half-made file.
    EXPECT_EQ(FolderFiles(), std::vector<std::string>{"abc.mod"});
    EXPECT_EQ(ToolLog().size(), c.toolRuns);
  }
}

// The tool's answer is not looked at: a tool that ran and ended with an error code still
// gets all its runs, and the build succeeds.
TEST_F(ModuleBuilder, TheToolsExitCodeDoesNotFailTheBuild) {
  constexpr size_t kToolRunsOfABuild = 6;
  ScopedEnvironment exitCode("TOLQ_FIXMOD_EXIT", "3");
  EXPECT_EQ(BuildModule(target_.c_str(), &document_, kBuildDlmX86, settings_), 1);
  // The full size shows that the steps after the tool's runs were carried out too, not just the
  // runs themselves.
  EXPECT_EQ(ReadBytes(target_).size(), kModuleStubSize + kDataSize + 4);
  EXPECT_EQ(ToolLog().size(), kToolRunsOfABuild);
}

TEST_F(ModuleBuilder, ABuildReplacesAnExistingTargetAndLeavesNothingElse) {
  WriteBytes(target_, {1, 2, 3});
  ASSERT_EQ(BuildModule(target_.c_str(), &document_, kBuildModuleX86, settings_), 1);
  EXPECT_EQ(ReadBytes(target_).size(), kModuleStubSize + kDataSize + 4);
  // The file made beside the target has been moved over it, so no second name remains, and an x86
  // module gets no wrapper sources.
  EXPECT_EQ(FolderFiles(), std::vector<std::string>{"abc.mod"});
}

TEST(ModuleTool, SwapToBigEndianPutsTheMostSignificantByteFirst) {
  // The count is in words, not bytes. On a little-endian machine 0x12345678 lies in memory as 78
  // 56 34 12 and must become 12 34 56 78; zero stays as it is.
  uint32_t words[] = {0x000003EC, 0x12345678, 0};
  SwapToBigEndian(words, 3);
  const unsigned char expected[] = {0, 0, 3, 0xEC, 0x12, 0x34, 0x56, 0x78, 0, 0, 0, 0};
  EXPECT_EQ(std::memcmp(words, expected, sizeof expected), 0);
}

TEST(ModuleTool, TheModuleNameIsTheTargetsFileNameWithItsExtension) {
  // The name is what follows the last backslash, so the dot in a folder such as a.b is not taken
  // for an extension. It is put in quotes only when it contains a blank.
  EXPECT_EQ(ModuleNameOption("C:\\a b\\abc.mod"), "-un=abc.mod");
  EXPECT_EQ(ModuleNameOption("C:\\a.b\\abc"), "-un=abc");
  EXPECT_EQ(ModuleNameOption("C:\\a\\mein modul.mod"), "-un=\"mein modul.mod\"");
  // The tool and the file are quoted while the option goes in unchanged, so an option that needs
  // quotes has to bring its own.
  EXPECT_EQ(ModuleToolLine("C:\\x y\\fixmod", "-ue=1", "C:\\t u\\abc"), "\"C:\\x y\\fixmod\" -ue=1 \"C:\\t u\\abc\"");
}

// ---------------------------------------------------------------------------------------
// The DLM's wrapper sources

TEST(DlmSources, MakeIdentifierReplacesWhatIsNoIdentifierCharacter) {
  struct Case {
    const char* name;
    const char* identifier;
  };
  // Each byte that cannot stand in an identifier becomes one underscore, so the two bytes above
  // 0x7F in the second name give two. A leading digit is kept and gets an underscore in front: 9
  // becomes _9. Empty and null names give NoName. The literal is split after \xDF because the
  // following e would otherwise be read as another hex digit.
  const Case cases[] = {
      {"2 Wert", "_2_Wert"}, {"Gr\xF6\xDF" "e", "Gr__e"}, {"", "NoName"}, {nullptr, "NoName"},
      {"a-b.c", "a_b_c"},    {"Start", "Start"},            {"9", "_9"},     {"_x", "_x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.identifier);
    EXPECT_EQ(MakeIdentifier(c.name), c.identifier);
  }
}

// Ids of the user formats in the tests below. Some tables there write 300 and 301 out instead, so
// these values must not change alone.
constexpr int kOuter = 300;
constexpr int kInner = 301;
constexpr int kList = 302;
constexpr int kChoice = 303;
constexpr int kCount = 304;
// Used as the flags of a format whose members are not followed when user formats are collected.
constexpr int kFlagsAlias = 0x1001;

// Brings together a struct holding a struct, an array, a union and an alias, next to pins of
// built-in formats and one without a format. kOuter holds kCount, which refers back to kOuter;
// that loop ends because an alias is not followed. The golden files depend on the names, numbers
// and order used here, so a change needs new golden files.
PinsDiagram GoldenDiagram() {
  return PinsDiagram({{"Start", FORMAT_IMPULS}, {"2 Wert", kOuter}, {"frei", FORMAT_NONE}, {"Liste", kList}},
                    {{"Ergebnis", FORMAT_FLOAT}, {"Fertig", FORMAT_IMPULS}, {"Wahl", kChoice}},
                    {{kOuter, {"Au\xDF" "en", FORMATFLAG_STRUCT, {kInner, FORMAT_STRING, kCount}}},
                     {kInner, {"Innen", FORMATFLAG_STRUCT, {FORMAT_INTEGER, FORMAT_BOOL}}},
                     {kList, {"Liste", FORMATFLAG_ARRAY, {FORMAT_INTEGER, FORMAT_INTEGER, kInner}}},
                     {kChoice, {"Wahl", FORMATFLAG_UNION, {FORMAT_FLOAT, kOuter}}},
                     {kCount, {"Zahl", kFlagsAlias, {kOuter}}}});
}

TEST(DlmSources, TheGeneratedFilesEqualTheGoldenOnes) {
  PinsDiagram diagram = GoldenDiagram();
  char temp[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, temp);
  const std::string target = std::string(temp) + "abc";
  DocumentRecord document{};
  document.instance = diagram.instance();
  // Here 0 means success, whereas BuildModule returns 1 for it.
  EXPECT_EQ(GenerateDlmSources(&document, target.c_str()), 0);
  const std::string golden = WindowsPath(TOLQ_IDE_TEST_DATA) + "\\dlm\\";
  EXPECT_EQ(ReadText(target + ".h"), ReadText(golden + "abc.h"));
  EXPECT_EQ(ReadText(target + ".cpp"), ReadText(golden + "abc.cpp"));
  DeleteFileA((target + ".h").c_str());
  DeleteFileA((target + ".cpp").c_str());
}

TEST(DlmSources, WithoutOutputsAndUserFormatsTheirSectionsAreLeftOut) {
  // The one output has no format and therefore needs no wrapper, so the sources must look as if
  // there were no outputs.
  PinsDiagram diagram({{"Start", FORMAT_IMPULS}}, {{"leer", FORMAT_NONE}}, {});
  const DlmSourceTexts texts = MakeDlmSources(diagram.instance(), "abc");
  EXPECT_EQ(texts.header.find("Nonstandard datatypes"), std::string::npos);
  EXPECT_NE(texts.header.find("class CDLMabc : public CDLModule {\r\n"), std::string::npos);
  EXPECT_NE(texts.header.find("#ifndef _abc_HEADER_INCLUDED_\r\n"), std::string::npos);
  EXPECT_NE(texts.header.find("\tvoid MsgToStart_00();\r\n"), std::string::npos);
  // With no output to hand on, the receiving function is still defined, but its body is empty and
  // has no switch.
  EXPECT_NE(texts.source.find("void CDLMabc::MessageFromSorvstein(int32_t anr, void* pData)\r\n{\r\n}\r\n\r\n"),
            std::string::npos);
  EXPECT_NE(texts.source.find("void CDLMabc::MsgToStart_00()\r\n{\r\n\tMessageToSorvstein(0, 0);\r\n}\r\n"),
            std::string::npos);
  EXPECT_EQ(texts.source.find("switch"), std::string::npos);
  EXPECT_EQ(texts.source.find("outputs"), std::string::npos);
}

TEST(DlmSources, ANameThatIsNoIdentifierNamesTheFilesButNotTheClass) {
  PinsDiagram diagram({}, {}, {});
  // File names, the include and the text given to the base class keep the name as it is, while the
  // class uses its identifier: my dlm.x gives CDLMmy_dlm_x.
  const DlmSourceTexts texts = MakeDlmSources(diagram.instance(), "my dlm.x");
  EXPECT_NE(texts.header.find("// my dlm.x.h\r\n"), std::string::npos);
  EXPECT_NE(texts.header.find("class CDLMmy_dlm_x : public CDLModule"), std::string::npos);
  EXPECT_NE(texts.source.find("#include \"my dlm.x.h\"\r\n"), std::string::npos);
  EXPECT_NE(texts.source.find("CDLMmy_dlm_x::CDLMmy_dlm_x() : CDLModule(\"my dlm.x\")"), std::string::npos);
  EXPECT_EQ(texts.source.find("inputs"), std::string::npos);
}

TEST(DlmSources, UserFormatsFollowTheFormatsTheyHoldAndRecursionEnds) {
  struct Case {
    const char* what;
    std::map<int, PinsDiagram::UserFormat> formats;
    std::vector<int> collected;  // from kOuter, then kOuter again and a built-in id
    std::vector<int> expected;
  };
  // A format is listed after the formats it holds, since a C++ type must be declared before it can
  // be a member. In the first case 300 leads to 301 and that to 302, so the list is 302, 301, 300.
  // Collecting 300 again or a built-in format adds nothing. In the recursive case 301 leads back
  // to 300, which is already being worked on, so 301 is listed first and then 300. An unknown id
  // leaves the list empty.
  const Case cases[] = {
      {"nested three levels",
       {{300, {"A", FORMATFLAG_STRUCT, {301, FORMAT_INTEGER}}},
        {301, {"B", FORMATFLAG_STRUCT, {302}}},
        {302, {"C", FORMATFLAG_STRUCT, {FORMAT_BOOL}}}},
       {300, 300, FORMAT_STRING},
       {302, 301, 300}},
      {"shared member once", {{300, {"A", FORMATFLAG_STRUCT, {301, 301}}}, {301, {"B", FORMATFLAG_STRUCT, {}}}},
       {300, 301},
       {301, 300}},
      {"recursive", {{300, {"A", FORMATFLAG_STRUCT, {301}}}, {301, {"B", FORMATFLAG_STRUCT, {300}}}},
       {300},
       {301, 300}},
      {"holding itself", {{300, {"A", FORMATFLAG_UNION, {300, 300}}}}, {300}, {300}},
      {"alias members not followed", {{300, {"A", kFlagsAlias, {301}}}, {301, {"B", FORMATFLAG_STRUCT, {}}}},
       {300},
       {300}},
      {"unknown format", {}, {300}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PinsDiagram diagram({}, {}, c.formats);
    // One list serves all the calls of a case, so a format reached twice, directly or through
    // another, is listed once.
    UserFormatList list(diagram.instance());
    for (int id : c.collected)
      list.Collect(id);
    EXPECT_EQ(list.Formats(), c.expected);
  }
}

TEST(DlmSources, TypeNamesOfTheBuiltInAndUserFormats) {
  PinsDiagram diagram({}, {}, {{300, {"Gr\xF6\xDF" "e", FORMATFLAG_STRUCT, {}}}});
  struct Case {
    int format;
    const char* name;
  };
  // Built-in formats without a type name of their own come out as void*, and so does a negative
  // number. A user format gives its name turned into an identifier, and 301, which this diagram
  // does not define, gives NoName like an empty name.
  const Case cases[] = {{FORMAT_BOOL, "bool_t"},     {FORMAT_FLOAT, "float_t"}, {FORMAT_INTEGER, "int32_t"},
                        {FORMAT_STRING, "STRING"},   {FORMAT_IMPULS, "void*"},  {FORMAT_FLOATX, "FLOATx"},
                        {FORMAT_INT1, "INT1"},       {FORMAT_INTX, "INTx"},     {FORMAT_STRINGX, "STRINGx"},
                        {FORMAT_MEMBLOCK, "MEMBLOCK"}, {FORMAT_VOIDPTR, "void*"}, {FORMAT_UINT32, "void*"},
                        {FORMAT_NONE, "void*"},      {-3, "void*"},             {300, "Gr__e"},
                        {301, "NoName"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    EXPECT_EQ(DlmTypeName(diagram.instance(), c.format), c.name);
  }
}

}  // namespace
