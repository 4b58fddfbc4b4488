// Reading the command line, the dispatcher's start parameters and the accelerator choice.
#include <gtest/gtest.h>

#include "testing/staged/StagedProgram.h"
#include "ide/core/IdeRes.h"
#include "ide/shell/AppEventDispatcher.h"
#include "ide/core/CommandLine.h"
#include "ide/shell/MessageTranslation.h"
#include "ide/shell/Startup.h"

namespace {

// Exercises start-up decisions one function at a time, without building a frame: splitting a
// command line into run mode and file, storing typed parameters in a dispatcher, choosing an
// accelerator table and loading a registration library. Input tables drive the larger groups, each
// row pairing arguments with the expected result. Two tests touch state that outlives them, the
// program's run mode and the process's current directory, and set it back for the tests that
// follow.
struct CommandLineCase {
  const char* line;
  int runMode;
  // Empty text stands for "no file"; unlike the line, this is not null in any row, because it is
  // compared as text.
  const char* fileName;
};

class CommandLineTest : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLineTest, GivesRunModeAndFile) {
  const CommandLineCase& c = GetParam();
  StartOptions options = ParseStartOptions(c.line);
  EXPECT_EQ(options.runMode, c.runMode);
  EXPECT_EQ(options.fileName, c.fileName);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, CommandLineTest,
    ::testing::Values(CommandLineCase{"/r  \"C:\\a b.wvr\"", 1, "C:\\a b.wvr"},
                      CommandLineCase{"/r \"abc", 1, "abc"},
                      CommandLineCase{"  /r x.wvr", 1, "x.wvr"},
                      CommandLineCase{"/r", 1, ""},
                      // "/r" inside a word or a path is no switch.
                      CommandLineCase{"foo/rbar", 0, ""},
                      CommandLineCase{"C:/reports/x.wvr", 0, ""},
                      CommandLineCase{"/rx.wvr", 0, ""},
                      CommandLineCase{"x.wvr", 0, ""},
                      CommandLineCase{"", 0, ""},
                      CommandLineCase{nullptr, 0, ""}));

TEST(CommandLineHelpers, SkipSpacesAndStripQuotes) {
  EXPECT_STREQ(SkipSpaces("  \tab"), "ab");
  EXPECT_STREQ(SkipSpaces("   "), "");
  // Null comes back as null, so this compares pointers rather than texts.
  EXPECT_EQ(SkipSpaces(nullptr), nullptr);
  EXPECT_EQ(StripQuotes("\"a b\""), "a b");
  EXPECT_EQ(StripQuotes("abc\""), "abc");
  // The single character is both first and last, yet it may be removed only once.
  EXPECT_EQ(StripQuotes("\""), "");
  EXPECT_EQ(StripQuotes(""), "");
}

TEST(DispatcherParameters, AcceptsTypesOneToFiveOnly) {
  CAppEventDispatcher dispatcher;
  EXPECT_EQ(dispatcher.FileName(), "Tolq RTSYS V1.0");
  int runMode = 1;
  int startArgument = 7;
  // The rows run in order on one dispatcher, so later rows must not undo earlier ones: a run mode
  // with a null value is accepted with 1 but leaves the stored mode at 1. Types 0 and 6 lie just
  // outside the range and return 0.
  const struct {
    DispatcherParameter parameter;
    int result;
  } cases[] = {
      {{kParamRunMode, &runMode}, 1},   {{kParamFileName, "C:\\a b.wvr"}, 1},
      {{kParamStartArg, &startArgument}, 1}, {{kParamStubMarker, "ZZZSORVAZZZSORVA00000000tail"}, 1},
      {{kParamIgnored, nullptr}, 1},    {{kParamRunMode, nullptr}, 1},
      {{6, &runMode}, 0},               {{0, &runMode}, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(dispatcher.SetParameter(&c.parameter), c.result) << "type " << c.parameter.type;
  EXPECT_EQ(dispatcher.SetParameter(nullptr), 1);
  EXPECT_EQ(dispatcher.RunMode(), 1);
  EXPECT_EQ(dispatcher.FileName(), "C:\\a b.wvr");
  EXPECT_EQ(dispatcher.StartArgument(), 7);
  // The marker passed in has 28 characters; the first 24 are kept and "tail" is dropped.
  EXPECT_EQ(dispatcher.StubMarker(), "ZZZSORVAZZZSORVA00000000");
  // The run mode is the program's, not this dispatcher's: editing again for the tests after.
  int editing = 0;
  DispatcherParameter back{kParamRunMode, &editing};
  dispatcher.SetParameter(&back);
}

TEST(DispatcherParameters, FileNameIsCutToItsBuffer) {
  CAppEventDispatcher dispatcher;
  std::string longName(400, 'x');
  DispatcherParameter file{kParamFileName, longName.c_str()};
  EXPECT_EQ(dispatcher.SetParameter(&file), 1);
  // 259 characters and the terminator make 260. The cut is silent, since the call still returns 1.
  EXPECT_EQ(dispatcher.FileName().size(), 259u);
}

// The edit class matches in any letter case but only as a whole name, so "Editor" gets the general
// table. For SORWindowClass, display mode 2 outranks an edit field, and the component flag gives
// the run table even in modes 0 and 1.
TEST(AcceleratorChoice, PicksTableByWindowClasses) {
  const struct {
    const char* activeClass;
    const char* messageClass;
    int displayMode;
    int table;
    bool toComponentControl = false;
  } cases[] = {
      {"DRAVOLIN", "MDIClient", 0, IDA_GENERAL},
      {"DRAVOLIN", "Edit", 0, IDA_EDITFIELD},
      {"SorvaMdiChild", "EDIT", 1, IDA_EDITFIELD},
      {"SorvaMdiChild", "edit", 2, IDA_EDITFIELD},
      {"SORWindowClass", "Button", 2, IDA_RUNVIEW},
      {"SORWindowClass", "Edit", 2, IDA_RUNVIEW},
      {"SORWindowClass", "Button", 1, IDA_GENERAL},
      {"SorvaMdiChild", "Editor", 0, IDA_GENERAL},
      // A component's control keeps its keys, in the user-interface view and in an
      // application window whose run has stopped alike.
      {"SorvaMdiChild", "SORVAEdit", 1, IDA_RUNVIEW, true},
      {"SORWindowClass", "SORVAEdit", 1, IDA_RUNVIEW, true},
      {"DRAVOLIN", "SORVAButton", 0, IDA_RUNVIEW, true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ChooseAcceleratorTable(c.activeClass, c.messageClass, c.displayMode, c.toComponentControl), c.table)
        << c.activeClass << " / " << c.messageClass << " / " << c.displayMode << " / " << c.toComponentControl;
}

TEST(RegistrationLibrary, IsSkippedWhenLibraryOrExportIsMissing) {
  EXPECT_FALSE(RegisterNewComponentLibraries("NoSuchRegistrationLibrary.dll"));
  EXPECT_FALSE(RegisterNewComponentLibraries("kernel32.dll"));
}

TEST(RegistrationLibrary, IsLoadedFromTheProgramsFolderOnly) {
  // A copy in the current directory (a folder a file box opened) is not loaded by its name.
  char temp[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, temp);
  const std::string folder = std::string(temp) + "tolq-regload-" + std::to_string(GetCurrentProcessId());
  // The copy gets a name of its own, so a load of the staged original cannot be mistaken for a
  // load of this one.
  const std::string planted = folder + "\\TolqRegKopie.dll";
  CreateDirectoryA(folder.c_str(), nullptr);
  ASSERT_TRUE(CopyFileA((tolq::testing::StageFolder() + "\\" + kRegistrationLibrary).c_str(), planted.c_str(), FALSE))
      << "the staged registration library";
  char previous[MAX_PATH] = {};
  GetCurrentDirectoryA(MAX_PATH, previous);
  ASSERT_TRUE(SetCurrentDirectoryA(folder.c_str()));
  // The result is kept and checked last, so the clean-up runs whatever it is.
  const bool called = RegisterNewComponentLibraries("TolqRegKopie.dll");
  // Windows does not remove a directory that is a process's current one, and it must be empty,
  // hence leave, delete the file, then remove the folder.
  SetCurrentDirectoryA(previous);
  DeleteFileA(planted.c_str());
  RemoveDirectoryA(folder.c_str());
  EXPECT_FALSE(called) << "the current directory's copy was loaded";
}

}  // namespace
