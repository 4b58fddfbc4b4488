// A diagram built into a stand-alone program and run as its own process: the stub finds the
// run-time library through the run-time key of the test prefix, the run time loads the
// application appended to the program and runs it. The diagram holds the sample library's
// application window with its click output wired to its own title input.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "ApplicationBuilder.h"
#include "BuiltProgram.h"
#include "ClickDiagram.h"
#include "DocumentRecord.h"
#include "EngineServices.h"
#include "Registration.h"
#include "SampleDiagram.h"
#include "StagedProgram.h"
#include "TolqEngine.h"
#include "TolqTestLib.h"

namespace tolq::testing {
namespace {

constexpr const char* kFileMissingText = "Die gewählte Datei existiert nicht.";
constexpr const char* kLoadFailedText = "Die Applikation wird wegen eines Fehlers beim Laden beendet.";
constexpr DWORD kExitAfterRun = 1;

class ApplicationEndToEnd : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(RestoreInstalledRuntimeKey());
    folder_ = new std::string(ScratchFolder("tolq-built-"));
    built_ = new std::string(*folder_ + "\\clicks.exe");
    stubSize_ = static_cast<long>(ReadFileBytes(StagedPath("stub/apstub.stu")).size());
    DocumentRecordPtr record = NewClickDiagram();
    ASSERT_TRUE(record);
    ComponentNode* root = RootNodeOf(record->instance);
    ASSERT_TRUE(root && root->descriptor);
    flagsBefore_ = root->descriptor->flags;
    buildResult_ = BuildApplicationFromStub(StagedPath("stub/apstub.stu"), built_->c_str(), record.get());
    flagsAfter_ = root->descriptor->flags;
  }
  static void TearDownTestSuite() {
    DeleteFileA(built_->c_str());
    RemoveDirectoryA(folder_->c_str());
    delete built_;
    delete folder_;
  }

  // A copy of the built program changed by `change`, in the scratch folder.
  static std::string ChangedCopy(const char* name, void (*change)(std::vector<unsigned char>&, long stubSize)) {
    std::vector<unsigned char> bytes = ReadFileBytes(*built_);
    change(bytes, stubSize_);
    const std::string path = *folder_ + "\\" + name;
    WriteFileBytes(path, bytes);
    return path;
  }

  static inline std::string* folder_ = nullptr;
  static inline std::string* built_ = nullptr;
  static inline long stubSize_ = 0;
  static inline int buildResult_ = 0;
  static inline int flagsBefore_ = 0;
  static inline int flagsAfter_ = 0;
};

TEST_F(ApplicationEndToEnd, TheBuiltFileCarriesItsOffsetAndTheApplicationBehindTheStub) {
  ASSERT_EQ(buildResult_, 1);
  EXPECT_EQ(flagsAfter_, flagsBefore_);
  const std::vector<unsigned char> bytes = ReadFileBytes(*built_);
  ASSERT_GT(bytes.size(), static_cast<size_t>(stubSize_));
  char expected[32];
  std::snprintf(expected, sizeof expected, "YYYSORVAYYYSORVA%08ld", stubSize_);
  const std::string text(bytes.begin(), bytes.begin() + stubSize_);
  const size_t at = text.find(expected);
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(text.find("YYYSORVAYYYSORVA", at + 1), std::string::npos);
  EXPECT_EQ(text.find(kUnpatchedStubMarker), std::string::npos);
  // The engine's data begins right at the stub's end: its header's magic stands there.
  EXPECT_EQ(std::string(bytes.begin() + stubSize_, bytes.begin() + stubSize_ + 4), "TOLQ");
}

TEST_F(ApplicationEndToEnd, ClicksOnTheApplicationWindowReachItsTitleAndClosingEndsTheProgram) {
  ASSERT_EQ(buildResult_, 1);
  BuiltProgram program(*built_);
  ASSERT_TRUE(program.Start());
  HWND window = program.WaitForWindow(TESTLIB_APPWINDOW_CLASS);
  ASSERT_NE(window, nullptr) << "no application window; exit code " << program.WaitForExit(0);
  HWND button = GetDlgItem(window, TESTLIB_APPWINDOW_BUTTON);
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(WindowTextOf(window), "0");
  ClickWith(button);
  EXPECT_TRUE(WaitForTitle(program, window, "1")) << WindowTextOf(window);
  ClickWith(button);
  EXPECT_TRUE(WaitForTitle(program, window, "2")) << WindowTextOf(window);
  PostMessageA(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(program.WaitForExit(), kExitAfterRun);
}

TEST_F(ApplicationEndToEnd, DamagedApplicationDataShowsTheLoadErrorAndEnds) {
  ASSERT_EQ(buildResult_, 1);
  struct Case {
    const char* name;
    void (*change)(std::vector<unsigned char>&, long stubSize);
  };
  const Case cases[] = {
      {"nodata.exe", [](std::vector<unsigned char>& b, long stub) { b.resize(stub); }},
      {"header.exe", [](std::vector<unsigned char>& b, long stub) { b.resize(stub + 10); }},
      {"half.exe", [](std::vector<unsigned char>& b, long stub) { b.resize(stub + (b.size() - stub) / 2); }},
      {"lastbyte.exe", [](std::vector<unsigned char>& b, long) { b.pop_back(); }},
      {"bodybyte.exe", [](std::vector<unsigned char>& b, long stub) { b[stub + 40] ^= 0x5A; }},
      {"markerdigits.exe",
       [](std::vector<unsigned char>& b, long stub) {
         const std::string text(b.begin(), b.begin() + stub);
         const size_t at = text.find("YYYSORVAYYYSORVA");
         if (at != std::string::npos)
           b[at + 16] = '9';  // an offset far beyond the file
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = ChangedCopy(c.name, c.change);
    BuiltProgram program(path);
    ASSERT_TRUE(program.Start());
    HWND box = program.WaitForBox();
    ASSERT_NE(box, nullptr) << "no box; exit code " << program.WaitForExit(0);
    const SeenBox seen = ReadAndAnswerBox(box);
    EXPECT_EQ(seen.caption, "Fehler");
    EXPECT_TRUE(seen.text == kLoadFailedText || seen.text == kFileMissingText) << seen.text;
    EXPECT_EQ(program.WaitForExit(), kExitAfterRun);
    program.End();
    DeleteFileA(path.c_str());
  }
}

// A host that embeds the run time (mode 1) with the application data appended to its own file:
// the start returns at once, the first document runs on request, and only the last of two
// leaves stops the run time, which then unloads itself.
TEST_F(ApplicationEndToEnd, AnEmbeddingHostStartsTheRunTimeAndTheLastLeaveStopsIt) {
  // The engine appends the application to a copy of the host, as the builder does to a stub.
  const std::string path = *folder_ + "\\host.exe";
  ASSERT_TRUE(CopyFileA(BuildTreePath(EMBEDDED_HOST_FILE).c_str(), path.c_str(), FALSE));
  const size_t offset = ReadFileBytes(path).size();
  {
    DocumentRecordPtr record = NewClickDiagram();
    ASSERT_TRUE(record);
    ASSERT_EQ(WriteApplicationData(path.c_str(), record.get(), 0), ENGINE_OK);
  }
  const std::string log = *folder_ + "\\host.log";
  DeleteFileA(log.c_str());
  SetEnvironmentVariableA("TOLQ_HOST_LOG", log.c_str());
  BuiltProgram program(path, std::to_string(offset) + " " + StageFolder() + "\\tolqrt.dll");
  ASSERT_TRUE(program.Start());
  EXPECT_EQ(program.WaitForExit(), 0u);
  SetEnvironmentVariableA("TOLQ_HOST_LOG", nullptr);
  const std::vector<unsigned char> logged = ReadFileBytes(log);
  EXPECT_EQ(std::string(logged.begin(), logged.end()),
            "check 1 1\n"
            "run 0\n"
            "first document yes\n"
            "application window yes\n"
            "one left: loaded yes, window yes\n"
            "both left: loaded no, window no\n");
  program.End();
  DeleteFileA(log.c_str());
  DeleteFileA(path.c_str());
}

}  // namespace
}  // namespace tolq::testing
