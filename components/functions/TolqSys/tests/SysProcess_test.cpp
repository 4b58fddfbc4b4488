// The library catalogue, the command line and starting programs.
#include <gtest/gtest.h>

#include <memory>

#include "framework/LibraryServer.h"
#include "SysFixture.h"
#include "SysLibrary.h"

namespace tolq::sys::testing {
namespace {

// Checks how command lines are split and sent, how programs are started and how their end is
// reported, next to the library's type catalogue. A process test sets program, parameters and
// folder through text inputs, fires the start input and compares what arrived at the outputs.
// Tests of the built command swap the shared SysCalls().createProcess for RecordStart, which notes
// its arguments and starts nothing; the others run a real child copied into a temporary folder.
// The start is reported at once, but the end arrives deferred, so those tests must pump messages
// while ProcessWatchTable shows which starts are still watched.
constexpr int kInProgram = 3, kInParameters = 4, kInDirectory = 5, kInShowMode = 6, kInStart = 7;
constexpr DWORD kProcessWait = 20000;

// What the last start handed to CreateProcessA (through the replaceable call).
std::string seenApplication;
std::string seenLine;
DWORD seenFlags;
std::string seenDirectory;
// Returning FALSE sends the component down its failure route, so no process and no watch come into
// being. A start refused beforehand and a start recorded here therefore both end in the same
// failure output; only the noted texts tell them apart.
BOOL WINAPI RecordStart(LPCSTR application, LPSTR line, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES, BOOL, DWORD,
                        LPVOID, LPCSTR directory, LPSTARTUPINFOA startup, LPPROCESS_INFORMATION) {
  seenApplication = application ? application : "<null>";
  seenLine = line;
  seenFlags = startup->dwFlags;
  seenDirectory = directory ? directory : "<null>";
  return FALSE;
}

TEST(SysCatalogue, CreatesTheFifteenTypesAndRefusesOthers) {
  EXPECT_EQ(GetTolqObjectCount(), kSysClassCount);
  // Runs one number past both ends of the valid range, so that 0 and kSysClassCount + 1 are seen
  // to be refused.
  for (int type = 0; type <= kSysClassCount + 1; ++type) {
    CElemObjectUnknown* element = nullptr;
    const HRESULT result = CreateTolqObject(type, &element);
    // Takes ownership before the checks, so each created element is freed in its own round. For a
    // refused number the pointer is still null and nothing is deleted.
    std::unique_ptr<CElemObjectUnknown> owned(element);
    const bool known = type >= 1 && type <= kSysClassCount;
    EXPECT_EQ(result, known ? S_OK : E_FAIL) << type;
    EXPECT_EQ(element != nullptr, known) << type;
  }
  EXPECT_TRUE(IsEqualCLSID(CLSID_TOLQ, CLSID_TolqSys));
}

TEST(SysCatalogue, LibraryMainEmptiesTheWatchTableAndAnswersTrue) {
  // A made-up entry gives the attach call something to clear; on a table that is empty anyway the
  // check below would prove nothing.
  ProcessWatchTable().push_back({12345, nullptr});
  EXPECT_EQ(LibraryDllMain(nullptr, DLL_PROCESS_ATTACH, nullptr), TRUE);
  EXPECT_TRUE(ProcessWatchTable().empty());
  EXPECT_EQ(LibraryDllMain(nullptr, DLL_PROCESS_DETACH, nullptr), TRUE);
  EXPECT_EQ(LibraryDllMain(nullptr, DLL_PROCESS_ATTACH, nullptr), TRUE);
}

// Each blank outside quotes ends an argument, so two blanks in a row give an empty one between
// them and a trailing blank gives an empty last one. The quotes stay part of the argument, an
// unclosed quote runs to the end of the line, and an empty line still yields one empty argument.
TEST(SysCommandLine, SplitsAtBlanksOutsideQuotes) {
  struct Case {
    const char* line;
    std::vector<std::string> arguments;
  };
  const Case cases[] = {
      {"prog \"a b\" c", {"prog", "\"a b\"", "c"}},
      {"a  b", {"a", "", "b"}},
      {"prog", {"prog"}},
      {"", {""}},
      {"\"C:\\Mein Programm\\x.exe\" eins", {"\"C:\\Mein Programm\\x.exe\"", "eins"}},
      {"x \"offen bleibt", {"x", "\"offen bleibt"}},
      {"x ", {"x", ""}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SplitCommandLine(c.line), c.arguments) << c.line;
}

// The length is an upper bound and the zero ends the text earlier: 2 of "abc" gives "ab", while
// 1000 stops after three characters. Zero and negative lengths, a null text and a null record all
// give an empty string.
TEST(SysWireText, ReadsUpToTheSmallerOfLengthAndZero) {
  char text[] = "abc";
  struct Case {
    const char* text;
    int32_t length;
    std::string expected;
  };
  const Case cases[] = {
      {text, 3, "abc"}, {text, 2, "ab"}, {text, 1000, "abc"}, {text, 0, ""}, {text, -5, ""}, {nullptr, 3, ""},
  };
  for (const Case& c : cases) {
    WireString value{c.length, c.text};
    EXPECT_EQ(WireText(&value), c.expected) << c.length;
  }
  EXPECT_EQ(WireText(nullptr), "");
}

class SysProcess : public SysFixture {
 protected:
  void SetUp() override {
    SysFixture::SetUp();
    Expect(CCreateProcess::kStartedOutput, Kind::kImpuls);
    Expect(CCreateProcess::kEndedOutput, Kind::kImpuls);
    Expect(CCreateProcess::kFailedOutput, Kind::kImpuls);
    Expect(CCommandLine::kArgumentsOutput, Kind::kTexts);
  }
  // The call table outlives the test, so a recorder left in it would keep the later tests from
  // starting their real child. Restoring it here also covers a test that an ASSERT ended early.
  void TearDown() override {
    SysCalls().createProcess = &::CreateProcessA;
    SysFixture::TearDown();
  }
  // The program copied into "Mein Programm\" with a decoy "Mein.exe" beside that folder.
  std::string InstallChild() {
    const std::string folder = temp_ / "Mein Programm";
    CreateDirectoryA(folder.c_str(), nullptr);
    const std::string program = folder + "\\x.exe";
    EXPECT_TRUE(CopyFileA(TOLQ_SYS_CHILD, program.c_str(), FALSE)) << TOLQ_SYS_CHILD;
    EXPECT_TRUE(CopyFileA(TOLQ_SYS_CHILD, (temp_ / "Mein.exe").c_str(), FALSE));
    return program;
  }
  int Count(const std::vector<Sent>& sent, int output) {
    int n = 0;
    for (const Sent& s : sent)
      n += s.output == output;
    return n;
  }
  bool WaitForEnded(int count) {
    return PumpUntil([&] { return Count(seen_, CCreateProcess::kEndedOutput) >= count; }, kProcessWait);
  }
  // Appends to seen_ instead of replacing it, so the counts cover the whole test however many
  // rounds of pumping it takes.
  void Collect() {
    for (Sent& s : Take())
      seen_.push_back(std::move(s));
  }

  TempFolder temp_;
  std::vector<Sent> seen_;
};

TEST_F(SysProcess, ShowModeOutsideOneToThreeStoresNormal) {
  auto* process = Make<CCreateProcess>();
  // Only 1, 2 and 3 are kept. The 7 follows the 3 on the same component, so a bad mode is seen to
  // store 1 and not merely to leave the previous mode standing.
  const std::pair<int32_t, int16_t> cases[] = {{2, 2}, {0, 1}, {3, 3}, {7, 1}, {-1, 1}, {2147483647, 1}, {1, 1}};
  for (const auto& [mode, stored] : cases) {
    Number(process, kInShowMode, mode);
    EXPECT_EQ(process->Show(), stored) << mode;
  }
}

TEST_F(SysProcess, EmptyTextsLeaveTheSettings) {
  auto* process = Make<CCreateProcess>();
  Text(process, kInProgram, "prog.exe");
  // Two kinds of nothing: a text of length 0, and a length of 1 whose pointer is null. Neither may
  // overwrite the program set before.
  TextInput empty("", 0), nullText("x", 1);
  nullText.value.text = nullptr;
  Input(process, kInProgram, empty.data());
  Input(process, kInProgram, nullText.data());
  EXPECT_EQ(process->Program(), "prog.exe");
  TextInput longer("kurz", 40000);  // a length member beyond the text
  Input(process, kInParameters, longer.data());
  EXPECT_EQ(process->Parameters(), "kurz");
}

TEST_F(SysProcess, StartsAProgramByItsFullPathQuotedAndKeepsTheBlankBeforeParameters) {
  // A program of a system folder's name planted in the current directory is never started.
  const std::string child = InstallChild();
  char system[MAX_PATH] = {};
  GetSystemDirectoryA(system, MAX_PATH);
  // The expected path is built from the system folder, so both "cmd" and "cmd.exe" must resolve
  // there although the current directory holds a cmd.exe too.
  const std::string cmd = std::string(system) + "\\cmd.exe";
  ASSERT_TRUE(CopyFileA(TOLQ_SYS_CHILD, (temp_ / "gepflanzt.exe").c_str(), FALSE));
  ASSERT_TRUE(CopyFileA(TOLQ_SYS_CHILD, (temp_ / "cmd.exe").c_str(), FALSE));
  // The current directory belongs to the whole process: later tests would inherit it, and Windows
  // does not remove a folder that is still some process's current directory. It is put back at the
  // end.
  char previous[MAX_PATH] = {};
  GetCurrentDirectoryA(MAX_PATH, previous);
  ASSERT_TRUE(SetCurrentDirectoryA(temp_.Path().c_str()));
  struct Case {
    std::string program;
    const char* parameters;
    std::string application;  // empty: not started
    std::string line;
  };
  // The line is always the quoted full path and one blank, even when no parameters follow. A lone
  // opening quote, a bare name that exists only in the current directory and a name found nowhere
  // never reach the call.
  const Case cases[] = {
      {"cmd", "", cmd, "\"" + cmd + "\" "},
      {"cmd.exe", "a b", cmd, "\"" + cmd + "\" a b"},
      {child, "eins", child, "\"" + child + "\" eins"},
      {"\"" + child + "\"", "", child, "\"" + child + "\" "},
      {"\"" + child, "", "", ""},
      {"gepflanzt.exe", "", "", ""},
      {"prog", "", "", ""},
  };
  SysCalls().createProcess = &RecordStart;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    // Reset in each round, since a refused start would otherwise show the texts of the case before
    // it.
    seenApplication = seenLine = "<not started>";
    auto* process = Make<CCreateProcess>();
    Text(process, kInProgram, c.program);
    if (*c.parameters)
      Text(process, kInParameters, c.parameters);
    Input(process, kInStart);
    EXPECT_EQ(seenApplication, c.application.empty() ? "<not started>" : c.application);
    EXPECT_EQ(seenLine, c.application.empty() ? "<not started>" : c.line);
    // Flags and directory are not reset between rounds, so they mean something only when this
    // round reached the recorder. Without a folder setting the call gets a null directory, not an
    // empty string.
    if (!c.application.empty()) {
      EXPECT_EQ(seenDirectory, "<null>");
      EXPECT_EQ(seenFlags, static_cast<DWORD>(STARTF_USESHOWWINDOW | STARTF_USESTDHANDLES));
    }
    EXPECT_EQ(Numbers(Take()), (std::vector<std::pair<int, int32_t>>{{CCreateProcess::kFailedOutput, 1}}));
  }
  SetCurrentDirectoryA(previous);
}

TEST_F(SysProcess, RefusesRelativeFoldersAndWhatTheInterpreterWouldActOnInABatchFile) {
  // The current directory holds a program and a folder with one; the batch files lie beside them.
  const std::string folder = temp_.Path();
  ASSERT_TRUE(CopyFileA(TOLQ_SYS_CHILD, (temp_ / "gepflanzt.exe").c_str(), FALSE));
  ASSERT_TRUE(CreateDirectoryA((temp_ / "Unter").c_str(), nullptr));
  ASSERT_TRUE(CopyFileA(TOLQ_SYS_CHILD, (temp_ / "Unter\\gepflanzt.exe").c_str(), FALSE));
  WriteFileText(temp_ / "lauf.bat", "@echo %1\r\n");
  WriteFileText(temp_ / "LAUF2.CMD", "@echo %1\r\n");
  char previous[MAX_PATH] = {};
  GetCurrentDirectoryA(MAX_PATH, previous);
  ASSERT_TRUE(SetCurrentDirectoryA(folder.c_str()));
  // Splits a folder such as C:\Temp\x into "C:" and "\Temp\x". The first makes a drive-relative
  // program path, C:gepflanzt.exe, and the second one that lacks its drive; both depend on the
  // current directory.
  const std::string drive = folder.substr(0, 2), rootRelative = folder.substr(2);
  const std::string exe = temp_ / "gepflanzt.exe", bat = temp_ / "lauf.bat", cmd = temp_ / "LAUF2.CMD";
  struct Case {
    std::string program;
    std::string parameters;
    bool started;
  };
  // The refused relative paths all lead to an existing file from the current directory, so it is
  // their form that is refused. For batch files the characters & | < > ^ % ! and quotes, tabs and
  // line breaks in the arguments stop the start, while plain words and blanks pass. The .CMD case
  // shows that the extension counts in capitals too, and the last one that a trailing dot, which
  // Windows drops from file names, does not get round the check.
  const Case cases[] = {
      {exe, "a & b", true},  // a program reads its own arguments
      {drive + "gepflanzt.exe", "", false},
      {"Unter\\gepflanzt.exe", "", false},
      {".\\gepflanzt.exe", "", false},
      {"Unter/../gepflanzt.exe", "", false},
      {rootRelative + "\\gepflanzt.exe", "", false},
      {bat, "eins zwei", true},
      {"\"" + bat + "\"", "eins", true},
      {bat, "eins & calc", false},
      {bat, "%PATH%", false},
      {bat, "a | b", false},
      {bat, "< x", false},
      {bat, "> x", false},
      {bat, "a^b", false},
      {bat, "\"a\" b", false},
      {bat, "!x!", false},
      {bat, "eins\nzwei", false},
      {bat, "eins\rzwei", false},
      {bat, "eins\tzwei", false},
      {bat + " & calc", "", false},  // the program text's own arguments count as well
      {cmd, "eins", true},
      {cmd, "eins & calc", false},
      {bat + ".", "a & b", false},
  };
  SysCalls().createProcess = &RecordStart;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program + " / " + c.parameters);
    seenApplication = "<not started>";
    auto* process = Make<CCreateProcess>();
    Text(process, kInProgram, c.program);
    if (!c.parameters.empty())
      Text(process, kInParameters, c.parameters);
    Input(process, kInStart);
    EXPECT_EQ(seenApplication != "<not started>", c.started) << seenApplication;
    EXPECT_EQ(Numbers(Take()), (std::vector<std::pair<int, int32_t>>{{CCreateProcess::kFailedOutput, 1}}));
  }
  SetCurrentDirectoryA(previous);
}

TEST_F(SysProcess, AProgramThatCannotStartSendsOnlyTheFailure) {
  auto* process = Make<CCreateProcess>();
  Input(process, kInStart);  // no program
  Text(process, kInProgram, temp_ / "gibt es nicht.exe");
  Input(process, kInStart);
  // From here on the program exists, so the third failure comes from the missing folder alone.
  Text(process, kInProgram, InstallChild());
  Text(process, kInDirectory, temp_ / "kein Ordner");
  Input(process, kInStart);
  const std::vector<std::pair<int, int32_t>> failures(3, {CCreateProcess::kFailedOutput, 1});
  EXPECT_EQ(Numbers(Take()), failures);
  EXPECT_TRUE(ProcessWatchTable().empty());
}

TEST_F(SysProcess, StartsTheGivenProgramAndReportsItsEndThroughTheWindowRoute) {
  const std::string program = InstallChild();
  auto* process = Make<CCreateProcess>();
  Text(process, kInProgram, program);
  Text(process, kInParameters, "eins \"zwei drei\" wait=200");
  Text(process, kInDirectory, temp_.Path());
  Input(process, kInStart);
  // No pumping is needed before this: the start is reported within the input call itself.
  Collect();
  ASSERT_EQ(seen_.size(), 1u);
  EXPECT_EQ(seen_[0].output, CCreateProcess::kStartedOutput);
  EXPECT_FALSE(seen_[0].deferred);
  EXPECT_EQ(ProcessWatchTable().size(), 1u);

  // The condition has to collect by itself, because Count looks only at seen_ and would otherwise
  // never see the message that pumping brought in.
  ASSERT_TRUE(PumpUntil([&] { Collect(); return Count(seen_, CCreateProcess::kEndedOutput) == 1; }, kProcessWait));
  EXPECT_TRUE(seen_.back().deferred);
  EXPECT_TRUE(ProcessWatchTable().empty());
  const std::string marker = ReadFileText(temp_ / "Mein Programm\\marker.txt");
  // The marker's first line is the command line as the child received it, with the inner quotes
  // intact; the second is the folder it ran in.
  EXPECT_EQ(marker, "\"" + program + "\" eins \"zwei drei\" wait=200\n" + temp_.Path() + "\n");
  EXPECT_FALSE(Exists(temp_ / "marker.txt")) << "the decoy ran";
}

TEST_F(SysProcess, AnEmptyWorkingDirectoryStartsInTheCallersDirectory) {
  const std::string program = InstallChild();
  char current[MAX_PATH] = {};
  GetCurrentDirectoryA(MAX_PATH, current);
  auto* process = Make<CCreateProcess>();
  Text(process, kInProgram, program);
  Input(process, kInStart);
  ASSERT_TRUE(PumpUntil([&] { Collect(); return Count(seen_, CCreateProcess::kEndedOutput) == 1; }, kProcessWait));
  const std::string marker = ReadFileText(temp_ / "Mein Programm\\marker.txt");
  // The line breaks on both sides make the folder match as a whole line, not as the beginning of a
  // longer path.
  EXPECT_NE(marker.find(std::string("\n") + current + "\n"), std::string::npos) << marker;
}

TEST_F(SysProcess, StartingTwiceReportsTwoStartsAndTwoEnds) {
  const std::string program = InstallChild();
  auto* process = Make<CCreateProcess>();
  Text(process, kInProgram, program);
  Text(process, kInParameters, "wait=300");
  Input(process, kInStart);
  Input(process, kInStart);
  Collect();
  EXPECT_EQ(Count(seen_, CCreateProcess::kStartedOutput), 2);
  // The second start does not replace the first: each has its own entry in the table, and each
  // reports its own end.
  EXPECT_EQ(ProcessWatchTable().size(), 2u);
  ASSERT_TRUE(PumpUntil([&] { Collect(); return Count(seen_, CCreateProcess::kEndedOutput) == 2; }, kProcessWait));
  EXPECT_TRUE(ProcessWatchTable().empty());
  EXPECT_FALSE(process->ProcessRunning());
}

TEST_F(SysProcess, DeletingTheComponentEndsItsWatches) {
  const std::string program = InstallChild();
  auto* kept = Make<CCreateProcess>();
  Text(kept, kInProgram, program);
  Text(kept, kInParameters, "wait=300");
  {
    // A local object instead of one from Make, so that its destructor runs at the closing brace,
    // while both watches are still in the table.
    CCreateProcess deleted;
    Attach(&deleted);
    Text(&deleted, kInProgram, program);
    // The / binds tighter than the +, so the folder and file name are joined first and then
    // appended to the text.
    Text(&deleted, kInParameters, "wait=100 marker=" + temp_ / "zweiter.txt");
    Input(&deleted, kInStart);
    Input(kept, kInStart);
    EXPECT_EQ(ProcessWatchTable().size(), 2u);
  }
  ASSERT_EQ(ProcessWatchTable().size(), 1u);
  EXPECT_EQ(ProcessWatchTable()[0].owner, kept);
  ASSERT_TRUE(PumpUntil([&] { Collect(); return Count(seen_, CCreateProcess::kEndedOutput) == 1; }, kProcessWait));
  // Leaves a watch of the deleted component time to report; the number of ends must stay at one.
  Sleep(300);
  Collect();
  EXPECT_EQ(Count(seen_, CCreateProcess::kEndedOutput), 1);
}

TEST_F(SysProcess, CommandLineSendsTheArgumentsWithLengthsCountingTheZero) {
  auto* line = Make<CCommandLine>();
  Input(line, 2);
  const std::vector<Sent> sent = Take();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].output, CCommandLine::kArgumentsOutput);
  EXPECT_EQ(sent[0].number, 1);  // one dimension
  // The expected list comes from the same splitter, so this test is about how the arguments are
  // sent and not about where they are split.
  const std::vector<std::string> expected = SplitCommandLine(GetCommandLineA());
  EXPECT_EQ(sent[0].texts, expected);
  ASSERT_EQ(sent[0].lengths.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i)
    EXPECT_EQ(sent[0].lengths[i], static_cast<int32_t>(expected[i].size()) + 1);
}

}  // namespace
}  // namespace tolq::sys::testing
