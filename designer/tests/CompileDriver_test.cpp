// The compile driver: the batch lines of the four tool chains byte for byte, texts the
// command processor would interpret kept out of the batch, the scan of the compiler's output,
// and whole compiles through the stand-in compiler.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CompileDriver.h"
#include "DesignerServices.h"
#include "testing/framework/EnvironmentAside.h"
#include "base/Handles.h"
#include "GeneratedFiles.h"
#include "ToolChainFixtures.h"

namespace {

using namespace generator_fixtures;
using namespace toolchain_fixtures;
using namespace tolq::designer::compile;
using tolq::testing::EnvironmentAside;

// Fills in by hand what detection would find, so the batch tests depend on no installed compiler.
// Several paths hold blanks on purpose, to make missing quotes show up in the batch.
BatchSetting SettingOf(Compiler compiler) {
  BatchSetting setting;
  setting.compiler = static_cast<std::int32_t>(compiler);
  setting.workDir = "C:\\Program Files\\Tolq\\ModanSys";
  // A reference into setting: what the cases assign is part of the returned value.
  DetectionResults& found = setting.detection;
  switch (compiler) {
    case Compiler::kBorland50:
      found.compilerDir = "C:\\BC5\\BIN\\";
      found.includeDirs = "C:\\BC5\\INCLUDE;C:\\BC5\\INCLUDE\\WIN";
      break;
    case Compiler::kHawk:
      found.compilerDir = "C:\\MWOS";
      found.hawkTarget = "OS9K";
      found.hawkChip = "P5";
      break;
    case Compiler::kMinGW:
      found.compilerDir = "C:\\Program Files\\Tolq\\";
      found.hostCompiler = "Z:\\usr\\bin\\i686-w64-mingw32-g++";
      break;
    default:
      found.compilerDir = "C:\\Program Files\\DevStudio\\VC\\bin\\";
      found.pathDirs = "C:\\Program Files\\DevStudio\\SharedIDE\\bin";
      found.includeDirs = "C:\\Program Files\\DevStudio\\VC\\include;C:\\Program Files\\DevStudio\\VC\\mfc\\include";
      found.productDirFound = true;
      break;
  }
  return setting;
}

// In order: the project's include folder, the source, the object and the file that takes the
// compiler's output.
BatchFiles DemoFiles() {
  return {"C:\\Projekte\\Demo\\include", "C:\\Temp\\A1B2.cpp", "C:\\Projekte\\Demo\\obj\\PreZaehler.obj",
          "C:\\Projekte\\Demo\\TolqError.txt"};
}

// Returns the batch text for comparison. It expects instead of asserting, because a function with
// a result cannot use ASSERT; after a failure the caller compares whatever text was left.
std::string BatchText(const BatchSetting& setting, const BatchFiles& files = DemoFiles()) {
  std::string text;
  EXPECT_EQ(WriteCompileBatch(setting, files, text), 0);
  return text;
}

// WriteCompileBatch ends its lines with a bare line feed, so Crlf converts the text before it is
// compared with the golden file.
TEST(CompileDriver, TheBatchOfEachToolChainEqualsItsGoldenFile) {
  const struct {
    Compiler compiler;
    const char* golden;
  } cases[] = {{Compiler::kDevStudio60, "batch\\msvc.bat"},
               {Compiler::kBorland50, "batch\\borland.bat"},
               {Compiler::kHawk, "batch\\hawk.bat"},
               {Compiler::kMinGW, "batch\\mingw.bat"}};
  for (const auto& c : cases)
    ExpectGolden(c.golden, Crlf(BatchText(SettingOf(c.compiler))));

  std::string text;
  // A default setting names no tool chain, and neither does the number 10 below; both must be
  // refused with a code instead of falling back to the Microsoft line.
  EXPECT_EQ(WriteCompileBatch(BatchSetting{}, DemoFiles(), text), kUnknownCompiler);
  BatchSetting ten = SettingOf(Compiler::kDevStudio60);
  ten.compiler = 10;
  EXPECT_EQ(WriteCompileBatch(ten, DemoFiles(), text), kUnknownCompiler);
}

// Changes one property at a time on the same setting: first no product folder and no include
// folders, then the quoted command path, then an include list with awkward entries.
TEST(CompileDriver, MicrosoftLineVariants) {
  BatchSetting setting = SettingOf(Compiler::kDevStudio42);
  setting.detection.productDirFound = false;
  setting.detection.includeDirs.clear();
  const std::string line = BatchText(setting);
  EXPECT_EQ(line.find("path="), std::string::npos) << "no product folder, no command path";
  EXPECT_NE(line.find("/I\"C:\\Projekte\\Demo\\include\" /I\"\" /MT"), std::string::npos)
      << "an empty include list gives one pair of quotes: " << line;

  setting.detection.productDirFound = true;
  setting.quotedCommandPath = true;
  // Position 0 means the batch starts with these two lines. The folder and %PATH% stand in
  // separate quotes joined by a semicolon.
  EXPECT_EQ(BatchText(setting).find("@echo off\npath=\"C:\\Program Files\\DevStudio\\SharedIDE\\bin\";\"%PATH%\"\n"), 0u);

  // The list splits at ";" into three values, "C:\a\", an empty one and "C:\b", and each gets its
  // own /I. Without the doubling, the closing backslash of the first would escape the quote after
  // it.
  setting.detection.includeDirs = "C:\\a\\;;C:\\b";
  EXPECT_NE(BatchText(setting).find(" /I\"C:\\a\\\\\" /I\"\" /I\"C:\\b\" "), std::string::npos)
      << "a closing backslash is doubled so that the quote still closes the value";
}

// The Borland line has a single -I whose folders are joined by semicolons. Without developer
// headers it ends with the work directory; with the pair set, the two header folders take that
// place.
TEST(CompileDriver, BorlandTakesTheDevelopersHeadersOnlyWithBothSet) {
  BatchSetting setting = SettingOf(Compiler::kBorland50);
  EXPECT_NE(BatchText(setting).find(" -I\"C:\\BC5\\INCLUDE;C:\\BC5\\INCLUDE\\WIN\";\"C:\\Projekte\\Demo\\include\";"
                                    "\"C:\\Program Files\\Tolq\\ModanSys\" -c"),
            std::string::npos);
  // The two folders are held as one optional pair, so a setting with just one of them cannot be
  // expressed.
  setting.developerHeaders = std::make_pair(std::string("D:\\vaz"), std::string("D:\\sys"));
  EXPECT_NE(BatchText(setting).find(";\"C:\\Projekte\\Demo\\include\";\"D:\\vaz\";\"D:\\sys\" -c"), std::string::npos);
}

TEST(CompileDriver, TextsTheCommandProcessorWouldInterpretNeverReachTheBatch) {
  // A line end, carriage return or form feed would end the compile line and start a command of
  // its own; "!" is expanded where delayed expansion is on.
  const std::string hostile[] = {"a%PATH%b", "x & y", "p|q", "l<m", "g>h", "c^d", "say\"hi",
                                 "x\nmkdir y", "x\rmkdir y", "x\fy", "a!PATH!b", std::string("n\0ul", 4)};
  // Puts each text in turn into one field while the others stay ordinary, so the returned text
  // shows which field was refused. The sample with a NUL carries an explicit length, as the
  // literal would otherwise end at the NUL.
  for (const std::string& text : hostile) {
    for (Compiler compiler : {Compiler::kDevStudio60, Compiler::kBorland50, Compiler::kHawk, Compiler::kMinGW}) {
      SCOPED_TRACE(text + " " + std::to_string(static_cast<int>(compiler)));
      BatchSetting setting = SettingOf(compiler);
      BatchFiles files = DemoFiles();
      files.includeFolder = std::string("C:\\") + text;
      // The whole field is returned, not just the offending character, so that a message can name
      // it.
      EXPECT_EQ(FirstUnsafeBatchText(setting, files), files.includeFolder);
      files = DemoFiles();
      files.source = "C:\\Temp\\" + text + ".cpp";
      EXPECT_EQ(FirstUnsafeBatchText(setting, files), files.source);
      // This check takes the work directory and the files but no detection results, so it can run
      // before a compiler is looked for.
      EXPECT_EQ(FirstUnsafeFileText(setting.workDir, files), files.source) << "refused before detection";
      files = DemoFiles();
      setting.workDir = text;
      EXPECT_EQ(FirstUnsafeBatchText(setting, files), setting.workDir);
      // Starts from a fresh setting, since the work directory still holds the text from the check
      // before and would be refused as well.
      setting = SettingOf(compiler);
      setting.detection.compilerDir = "C:\\" + text + "\\";
      EXPECT_EQ(FirstUnsafeBatchText(setting, files), setting.detection.compilerDir);
    }
    // SettingOf fills hostCompiler for MinGW alone, so this field is tested outside the loop over
    // the tool chains.
    BatchSetting mingw = SettingOf(Compiler::kMinGW);
    mingw.detection.hostCompiler = "Z:\\" + text;
    EXPECT_EQ(FirstUnsafeBatchText(mingw, DemoFiles()), mingw.detection.hostCompiler) << text;
  }
  // The OS-9 options stand unquoted: letters, digits and "_" only. A blank or a comma would
  // add options of its own to the line.
  const struct {
    const char* chip;
    bool taken;
  } chips[] = {{"P5", true}, {"68020", true}, {"CPU_32", true}, {"Pentium Pro", false}, {"P5 -mw=C:\\x", false},
               {"P5,ld", false}, {"", false}, {"P5\n", false}};
  for (const auto& c : chips) {
    BatchSetting setting = SettingOf(Compiler::kHawk);
    setting.detection.hawkChip = c.chip;
    // The result holds a value when a text is refused, hence the negation: "P5" must give none,
    // while "P5,ld" and the empty chip must give one.
    EXPECT_EQ(FirstUnsafeBatchText(setting, DemoFiles()).has_value(), !c.taken) << c.chip;
  }
  BatchSetting setting = SettingOf(Compiler::kDevStudio60);
  setting.detection.includeDirs = "%INCLUDE%";
  EXPECT_TRUE(FirstUnsafeBatchText(setting, DemoFiles())) << "an unexpanded include list";
  // The counterpart: the chip holds "&", but the Microsoft line does not contain it, so it must
  // not stop the compile.
  setting = SettingOf(Compiler::kDevStudio60);
  setting.detection.hawkChip = "x&y";
  EXPECT_FALSE(FirstUnsafeBatchText(setting, DemoFiles())) << "a text the chosen line does not use";
  // The unchanged settings pass for all four tool chains, blanks, colons and plus signs included,
  // so the refusals above come from the inserted texts.
  for (Compiler compiler : {Compiler::kDevStudio60, Compiler::kBorland50, Compiler::kHawk, Compiler::kMinGW})
    EXPECT_FALSE(FirstUnsafeBatchText(SettingOf(compiler), DemoFiles()));
}

// Writes each sample to a file and scans it. The samples cover wording (a warning or an "error(s)"
// summary is no error) and reading: long lines, NUL bytes, a missing line end and large files.
TEST(CompileDriver, ScanFindsErrorLinesInAnyOutput) {
  tolq::testing::TempFolder folder("scan");
  const std::string longLine(300, 'x');
  // The length of 4 is given because the literal contains NUL characters and would otherwise be
  // cut after "a".
  const std::string nul("a\0b\0", 4);
  struct Case {
    const char* what;
    std::string bytes;
    int code;
  };
  // In the split case 65533 filler characters come first, so "_uc" lies before the 64 KB offset
  // and "c_err" after it; a scan that looked at each piece alone would miss the mark.
  const std::vector<Case> cases = {
      {"microsoft error", "f.cpp(12) : error C2065: 'x' : undeclared identifier\n", kCompileError},
      {"borland error", "Error E2451 f.cpp 12: Undefined symbol 'x'\n", kCompileError},
      {"borland warning", "Warning W8004 f.cpp 12: 'x' is assigned a value that is never used\n", 0},
      {"summary", "f.obj - 2 error(s), 0 warning(s)\n", 0},
      {"xcc abort", "xcc: abort/error in phase 2\n", kCompileError},
      {"ucc", "_ucc_err: 1\n", kCompileError},
      {"lower-case error", "error: nothing\n", 0},
      {"empty", "", 0},
      {"mark after 254 characters", longLine + " error C1\n", kCompileError},
      {"mark after NUL bytes", nul + "f.cpp(1) : error C1\n" + nul, kCompileError},
      {"NUL bytes only", std::string(1000, '\0'), 0},
      {"no line end", "Error", 0},
      {"mark split by the reading pieces", std::string(64 * 1024 - 3, 'x') + "_ucc_err", kCompileError},
      {"10 MB without a mark", std::string(10 * 1024 * 1024, 'y'), 0},
      {"10 MB with a mark at the end", std::string(10 * 1024 * 1024, 'y') + "\nabort/error", kCompileError},
  };
  for (const Case& c : cases) {
    // The sample is written as raw bytes, so NULs and line ends reach the file unchanged.
    const std::string path = folder.Write("out.txt", std::vector<BYTE>(c.bytes.begin(), c.bytes.end()));
    EXPECT_EQ(ScanCompilerOutput(path), c.code) << c.what;
  }
  // A file that cannot be read gives a code of its own and must not pass for output without
  // errors.
  EXPECT_EQ(ScanCompilerOutput(folder.Path("missing.txt")), -4);

  // MinGW's messages mark an error after a colon; the other tool chains' scan does not take
  // these marks.
  const std::vector<Case> gcc = {
      {"gcc error", "C:\\Temp\\A1B2.cpp:1:18: error: 'x' was not declared in this scope\n", kCompileError},
      {"gcc fatal error", "cc1plus: fatal error: Quelle.cpp: No such file or directory\n", kCompileError},
      {"gcc warning", "A1B2.cpp:3:7: warning: unused variable 'y' [-Wunused-variable]\n", 0},
      {"mark split by the reading pieces", std::string(64 * 1024 - 5, 'x') + ": fatal error: ", kCompileError},
  };
  // Each sample is scanned twice: with MinGW as the tool chain it gives the listed code, with
  // Developer Studio 0. The split case puts ": fat" before the 64 KB offset and "al error: " after
  // it.
  for (const Case& c : gcc) {
    const std::string path = folder.Write("out.txt", std::vector<BYTE>(c.bytes.begin(), c.bytes.end()));
    EXPECT_EQ(ScanCompilerOutput(path, static_cast<std::int32_t>(Compiler::kMinGW)), c.code) << c.what;
    EXPECT_EQ(ScanCompilerOutput(path, static_cast<std::int32_t>(Compiler::kDevStudio60)), 0) << c.what;
  }
}

// A library whose compiler is Developer Studio 6.0, found as the stand-in compiler; the
// stand-in captures what it compiles into a folder of the test's own.
class StandinCompile : public ::testing::Test {
 protected:
  // The detection is built on the machine and the driver on the detection; the constructor then
  // prepares the work directory, a one-line source and the chosen compiler that each test starts
  // from.
  StandinCompile() : detection_(machine_), driver_(detection_) {
    InstallDevStudio60(machine_, StandinVcFolder());
    // The batch is written into this directory, so it has to exist; a later test removes it to
    // provoke the failure.
    CreateDirectoryA(lib_.Run().WorkDir().c_str(), nullptr);
    source_ = lib_.Path("Quelle.cpp");
    WriteBytes(source_, "int quelle;\n");
    detection_.SetCompiler(static_cast<std::int32_t>(Compiler::kDevStudio60));
  }

  // Passes the fixture's project folder, include folder and source; the object path is what the
  // tests vary.
  int Compile(const std::string& object) {
    return driver_.CompileFile(lib_.Run(), lib_.Folder().Path(), lib_.Path("include"), source_, object);
  }
  std::string Batch() { return lib_.Run().WorkDir() + "\\" + kBatchName; }
  std::string Output() const { return lib_.Path(kCompilerOutputName); }

  // Members are constructed in this order and destroyed in reverse. Keep the machine before the
  // detection and the detection before the driver, as each is handed to the next.
  DemoLibrary lib_;
  FixedMachine machine_;
  CompilerDetection detection_;
  CompileDriver driver_;
  StandinCapture capture_;
  std::string source_;
};

TEST_F(StandinCompile, ACleanCompileLeavesTheObjectAndNothingElse) {
  // Neither "obj" nor "sub" exists beforehand, so the driver has to make both levels.
  const std::string object = lib_.Path("obj\\sub\\PreZaehler.obj");
  ASSERT_EQ(Compile(object), 0);
  EXPECT_TRUE(FileExists(object)) << "the object folder made, the object written";
  // The capture is filed under the object's name, PreZaehler, while its content is that of
  // Quelle.cpp; this proves that the right source and object reached the compiler.
  EXPECT_EQ(capture_.Read("PreZaehler.cpp"), "int quelle;\n");
  EXPECT_FALSE(FileExists(Batch())) << "the batch is deleted outside the internal mode";
  EXPECT_FALSE(FileExists(Output())) << "the output is deleted without an error line";
  EXPECT_TRUE(lib_.Run().FailedFileNames().empty());
}

// The designer holds nothing still while it waits for a compile: its timer messages (the
// frame's timer runs the diagrams) keep coming. The stand-in compiler does not end before the
// first tick has come, however fast it would be, and waits a minute for it at most.
struct TimerTicks {
  // Counts the timer messages that were dispatched to the test window.
  int count = 0;
  // Borrowed from the test, which owns the event and closes it.
  HANDLE first = nullptr;
};

// Finds its counter through the window's user data, which the test sets before it starts the
// timer. Setting the event again on later ticks changes nothing.
LRESULT CALLBACK CountTimerTicks(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_TIMER) {
    auto* ticks = reinterpret_cast<TimerTicks*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    ++ticks->count;
    SetEvent(ticks->first);
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

TEST_F(StandinCompile, TimerMessagesKeepComingWhileTheCompilerRuns) {
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = CountTimerTicks;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.lpszClassName = "TolqCompileTicks";
  RegisterClassA(&windowClass);
  // A message-only window: it is not shown, but it can own a timer.
  tolq::UniqueWindow window(CreateWindowA("TolqCompileTicks", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                          windowClass.hInstance, nullptr));
  ASSERT_TRUE(window);
  // The process id keeps test processes that run at the same time from sharing one named event.
  const std::string eventName = "TolqCompileTick" + std::to_string(GetCurrentProcessId());
  // Manual reset and initially unset: once the first tick has come the event stays set, even if
  // the compiler begins to wait later.
  tolq::UniqueKernelHandle firstTick(CreateEventA(nullptr, TRUE, FALSE, eventName.c_str()));
  ASSERT_TRUE(firstTick);
  EnvironmentAside waitForTick("TOLQ_CL_WAIT_EVENT", eventName);
  TimerTicks ticks;
  ticks.first = firstTick.get();
  // Must come before SetTimer, because the window procedure uses this pointer on the first tick
  // without a null check.
  SetWindowLongPtrA(window.get(), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&ticks));
  constexpr UINT_PTR kDiagramTimer = 1;
  SetTimer(window.get(), kDiagramTimer, USER_TIMER_MINIMUM, nullptr);
  const std::string object = lib_.Path("PreZaehler.obj");
  ASSERT_EQ(Compile(object), 0);
  // The counter is declared after the window and is destroyed before it, so the timer is stopped
  // while the counter still exists.
  KillTimer(window.get(), kDiagramTimer);
  EXPECT_TRUE(FileExists(object)) << "the stand-in compiler ran";
  EXPECT_GT(ticks.count, 0);
}

// Two separate ways to fail: first a recognised error line in the output, then an exit code
// without such a line. The internal mode is on so that the batch can be read afterwards.
TEST_F(StandinCompile, AnErrorLineOrExitCodeIsACompileErrorAndKeepsTheOutput) {
  lib_.settings.SetNumber("", "InternalUse", 1);
  const std::string script = lib_.Path("script.txt");
  WriteBytes(script, "Quelle.cpp\nQuelle.cpp(1) : error C2065: 'x' : undeclared identifier\n");
  {
    // Lives in a block of its own, so that the script no longer applies when the exit code is
    // tested.
    EnvironmentAside lines("TOLQ_CL_SCRIPT", script);
    EXPECT_EQ(Compile(lib_.Path("PreZaehler.obj")), kCompileError);
  }
  EXPECT_NE(ReadBytes(Output()).find("error C2065"), std::string::npos) << "the output stays for the developer";
  const std::string batch = ReadBytes(Batch());
  // On disk the lines end in CR LF, whereas the text from WriteCompileBatch has a bare line feed.
  EXPECT_EQ(batch.find("@echo off\r\npath="), 0u) << "the batch stays in the internal mode";
  // The compile line sends the output into the file that is scanned afterwards and kept for the
  // developer.
  EXPECT_NE(batch.find(" /c \"" + source_ + "\" /Fo\"" + lib_.Path("PreZaehler.obj") + "\" > \"" + Output() + "\"\r\n"),
            std::string::npos);

  // Removes the output of the first compile, so that the check at the end proves the second one
  // left its own.
  DeleteFileA(Output().c_str());
  EnvironmentAside failing("TOLQ_CL_EXIT", "2");
  EXPECT_EQ(Compile(lib_.Path("PreZaehler.obj")), kCompileError) << "an exit code without an error line";
  EXPECT_TRUE(FileExists(Output()));
}

// Runs the same compile twice, first with one of the two environment variables and then with both.
// The internal mode is set so that the batch stays and its include list can be read.
TEST_F(StandinCompile, BorlandInTheInternalModeNamesTheDevelopersHeadersOnlyWithBoth) {
  lib_.settings.SetNumber("", "InternalUse", 1);
  const char* key = "SOFTWARE\\Borland\\Borland C++\\5.0";
  const std::string root = WindowsPath(TOLQ_STANDIN_TOOLS) + "\\bc";
  machine_.Set(kMachine, key, "BCRoot Path", root);
  machine_.Set(kMachine, key, "Include Path", "C:\\BC5\\INCLUDE");
  machine_.AddFile(root + "\\BIN\\bcc32.exe");
  detection_.SetCompiler(static_cast<std::int32_t>(Compiler::kBorland50));
  EnvironmentAside first("DIDEVARAVOZ", "D:\\vaz");
  // Makes sure the second variable is absent, whatever the environment of the test run holds.
  EnvironmentAside second("SORVASYSHEADER", std::nullopt);
  EXPECT_EQ(Compile(lib_.Path("PreZaehler.obj")), 0);
  EXPECT_EQ(capture_.Read("PreZaehler.cpp"), "int quelle;\n") << "the Borland line's source and object";
  // With one variable missing, the include list still ends with the work directory.
  EXPECT_NE(ReadBytes(Batch()).find(";\"" + lib_.Run().WorkDir() + "\" -c"), std::string::npos) << ReadBytes(Batch());
  // Set while the object above is in scope; the first variable is still in place, so the pair is
  // now complete.
  SetEnvironmentVariableA("SORVASYSHEADER", "D:\\sys");
  EXPECT_EQ(Compile(lib_.Path("PreZaehler.obj")), 0);
  EXPECT_NE(ReadBytes(Batch()).find(";\"D:\\vaz\";\"D:\\sys\" -c"), std::string::npos) << ReadBytes(Batch());
}

// A line end in a given text would end the compile line and run the next line as a command of
// its own; the text is refused before anything is made, whether a folder of that name could be
// made or not.
TEST_F(StandinCompile, ALineEndInAGivenTextRunsNoCommandOfItsOwn) {
  // The marker folder's path holds no blank (the test's folders do), so the command would make it.
  char temp[MAX_PATH] = {};
  ASSERT_GT(GetTempPathA(sizeof temp, temp), 0u);
  // GetTempPathA returns a path with a closing backslash, so the name is appended directly. The
  // process id keeps parallel runs apart.
  const std::string marker = temp + std::string("TolqCompileMarker") + std::to_string(GetCurrentProcessId());
  ASSERT_EQ(marker.find(' '), std::string::npos) << marker;
  // The first line end closes the compile line, mkdir would leave a visible trace, and "rem" would
  // turn the rest of the original line into a remark, so that it could not disturb the command.
  const std::string injected = "\nmkdir " + marker + "\nrem ";
  const struct {
    const char* what;
    std::string includeFolder;
    std::string object;
  } cases[] = {
      {"include folder", lib_.Path("include") + injected, lib_.Path("obj\\PreZaehler.obj")},
      {"object folder", lib_.Path("include"), lib_.Path("obj" + injected + "\\PreZaehler.obj")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A refused text is reported with the same code as a missing compiler.
    EXPECT_EQ(driver_.CompileFile(lib_.Run(), lib_.Folder().Path(), c.includeFolder, source_, c.object),
              kCompilerNotFound);
    EXPECT_EQ(GetFileAttributesA(marker.c_str()), INVALID_FILE_ATTRIBUTES) << "the injected command ran";
    // Cleans up after a failed case, so that the next one is not blamed for its marker.
    RemoveDirectoryA(marker.c_str());
    // Holds for the first case too, whose object path is ordinary: the texts are checked before
    // the object's folder is made.
    EXPECT_EQ(GetFileAttributesA(lib_.Path("obj").c_str()), INVALID_FILE_ATTRIBUTES) << "nothing made";
    EXPECT_FALSE(FileExists(Batch()));
    EXPECT_TRUE(capture_.Files().empty()) << "the compiler never ran";
  }
}

// Goes through the obstacles in turn: an interpreted folder name, an object folder that cannot be
// made, no tool chain and no work directory. Each has its expected code, and the compiler must not
// run in any of them.
TEST_F(StandinCompile, WhatStopsACompileBeforeTheCompilerRuns) {
  const std::string object = lib_.Path("PreZaehler.obj");
  // A folder name the command processor would interpret: refused, nothing written or run.
  for (const char* name : {"a%PATH%b", "x & y"}) {
    SCOPED_TRACE(name);
    const std::string folder = lib_.Path(name);
    // The folder really exists, so the refusal is due to its name and not to a missing folder.
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    EXPECT_EQ(driver_.CompileFile(lib_.Run(), lib_.Folder().Path(), folder, source_, object), kCompilerNotFound);
    EXPECT_FALSE(FileExists(Batch()));
    EXPECT_TRUE(capture_.Files().empty()) << "the compiler never ran";
  }
  // The object's folder cannot be made (a file stands in its way).
  WriteBytes(lib_.Path("blocked"), "");
  EXPECT_EQ(Compile(lib_.Path("blocked\\PreZaehler.obj")), kFolderNotCreated);
  // No tool chain.
  detection_.SetCompiler(static_cast<std::int32_t>(Compiler::kVs2005));
  // The test's machine has neither this compiler nor MinGW to take its place.
  EXPECT_EQ(Compile(object), kCompilerNotFound);
  // Restored so that the missing work directory is the one thing left to stop the last compile.
  detection_.SetCompiler(static_cast<std::int32_t>(Compiler::kDevStudio60));
  // No work directory: the batch cannot be made and is listed.
  RemoveDirectoryA(lib_.Run().WorkDir().c_str());
  EXPECT_EQ(Compile(object), kCannotWrite);
  // The failed batch is listed by its full path, with a line feed after the name.
  EXPECT_EQ(lib_.Run().FailedFileNames(), Batch() + "\n");
  EXPECT_TRUE(capture_.Files().empty());
}

// A library whose Developer Studio 6.0 is not installed, on this machine with the MinGW cross
// compiler: MinGW stands in, run by the staged runner under Wine, with paths that hold blanks.
class MinGWCompile : public ::testing::Test {
 protected:
  // Builds a machine without Developer Studio but with the MinGW runner and, if the real machine
  // has one, the cross compiler. Choosing Developer Studio 6.0 then leaves it to detection to fall
  // back to MinGW.
  MinGWCompile() : detection_(machine_), driver_(detection_) {
    machine_.PutOnSearchPath(kMinGWRunner, WindowsPath(TOLQ_MINGW_RUNNER));
    std::string compiler;
    // Without a cross compiler on the real machine nothing is added here, and the assertion at the
    // start of the test reports it with a hint.
    if (SystemToolChainMachine().FindHostProgram(kMinGWCompiler, &compiler))
      machine_.AddHostProgram(kMinGWCompiler, compiler);
    CreateDirectoryA(lib_.Run().WorkDir().c_str(), nullptr);
    CreateDirectoryA(lib_.Path("include").c_str(), nullptr);
    // One header lies in the work directory and the other in the include folder, so a source that
    // includes both compiles only if both folders are searched.
    WriteBytes(lib_.Run().WorkDir() + "\\Arbeit.h", "inline int arbeit() { return 1; }\n");
    WriteBytes(lib_.Path("include\\Kopf.h"), "inline int kopf() { return 2; }\n");
    detection_.SetCompiler(static_cast<std::int32_t>(Compiler::kDevStudio60));
  }

  // Writes the source anew for each call, so one test can compile a good text and then a bad one.
  int Compile(const std::string& text, const std::string& object) {
    const std::string source = lib_.Path("Quelle.cpp");
    WriteBytes(source, text);
    return driver_.CompileFile(lib_.Run(), lib_.Folder().Path(), lib_.Path("include"), source, object);
  }
  std::string Output() const { return lib_.Path(kCompilerOutputName); }

  DemoLibrary lib_;
  FixedMachine machine_;
  CompilerDetection detection_;
  CompileDriver driver_;
};

TEST_F(MinGWCompile, TheCrossCompilerStandsInAndItsErrorsAreCompileErrors) {
  ASSERT_TRUE(detection_.IsIDEInstalled(static_cast<std::int32_t>(Compiler::kMinGW)))
      << kMinGWCompiler << " is not installed (scripts/setup.sh installs it)";
  const std::string object = lib_.Path("obj\\PreZaehler.obj");
  ASSERT_EQ(Compile("#include \"Arbeit.h\"\n#include \"Kopf.h\"\nint quelle() { return arbeit() + kopf(); }\n", object), 0)
      << ReadBytes(Output());
  // The chosen compiler is still Developer Studio 6.0; the results name the tool chain that was
  // really used.
  EXPECT_EQ(detection_.Results().toolChain, static_cast<std::int32_t>(Compiler::kMinGW));
  const std::string coff = ReadBytes(object);
  constexpr unsigned char kI386Machine[] = {0x4c, 0x01};
  // Checked before the comparison, so that an empty or missing object is reported as such.
  ASSERT_GE(coff.size(), sizeof kI386Machine) << "no object written";
  EXPECT_EQ(coff.substr(0, 2), std::string(reinterpret_cast<const char*>(kI386Machine), 2)) << "an i386 COFF object";
  EXPECT_FALSE(FileExists(Output())) << "the output is deleted without an error line";

  EXPECT_EQ(Compile("int quelle() { return fehlt; }\n", object), kCompileError);
  // The same path held the object of the first compile, so a failed compile must not leave the
  // older object behind, where it could pass for a new one.
  EXPECT_FALSE(FileExists(object));
  EXPECT_NE(ReadBytes(Output()).find(": error: 'fehlt' was not declared"), std::string::npos) << ReadBytes(Output());
}

// The log names the tool chain whose batch is written: BC, Hawk, else MSVC.
TEST_F(StandinCompile, TheLogNamesTheToolChainBeforeItsBatch) {
  const struct {
    Compiler compiler;
    const char* name;
  } names[] = {{Compiler::kBorland50, "BC"}, {Compiler::kHawk, "Hawk"}, {Compiler::kDevStudio60, "MSVC"},
               {Compiler::kVs2005, "MSVC"}, {Compiler::kMinGW, "MinGW"}};
  for (const auto& n : names)
    EXPECT_STREQ(BatchToolChainName(static_cast<std::int32_t>(n.compiler)), n.name);
  // The number 0 stands for no tool chain and gives a null pointer, not a default name.
  EXPECT_EQ(BatchToolChainName(0), nullptr);

  lib_.settings.SetNumber("", "Logging", 1);
  lib_.settings.SetText("", "LogFile", lib_.Path("Log.txt"));
  tolq::designer::DesignerLog log(&lib_.settings, lib_.Run().WorkDir());
  // A run of its own on the same document, because the log is handed over when a run is
  // constructed.
  tolq::designer::generate::GenerationRun run(lib_.Doc(), lib_.Run().WorkDir(), &log);
  ASSERT_EQ(driver_.CompileFile(run, lib_.Folder().Path(), lib_.Path("include"), source_, lib_.Path("Q.obj")), 0);
  const std::string text = lib_.Read("Log.txt");
  // The umlaut is one byte, as in the Windows code page. The escape ends after FC because "r" is
  // not a hexadecimal digit.
  EXPECT_NE(text.find("Compile-Batch-File f\xFCr MSVC generieren"), std::string::npos) << text;
}

}  // namespace
