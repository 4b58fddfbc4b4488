// Where a program started by a test writes what it plays: the test starts this program again
// with another capture name in the environment block it passes, and the child plays a wave
// file synchronously. Under Wine the child's Linux side (where ALSA reads the name) keeps the
// environment of the starting process: the capture is the next file of the starting
// process's own series, and nothing is written under the other name. A test that starts
// programs finds their captures there, one program at a time.
#include <windows.h>
#include <mmsystem.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <string>
#include <vector>

#include "MMFixture.h"
#include "SoundDevice.h"

namespace tolq::mm {
namespace {

constexpr char kWaveVariable[] = "TOLQ_MM_CHILD_WAVE";
constexpr DWORD kChildTimeoutMs = 120000;

// The environment block of this process with `name` set to `value`.
std::vector<char> EnvironmentWith(const std::string& name, const std::string& value,
                                  const std::string& name2, const std::string& value2) {
  std::vector<char> block;
  char* own = GetEnvironmentStringsA();
  for (const char* entry = own; *entry; entry += std::strlen(entry) + 1) {
    const std::string text(entry);
    if (text.rfind(name + "=", 0) == 0 || text.rfind(name2 + "=", 0) == 0)
      continue;
    block.insert(block.end(), text.begin(), text.end());
    block.push_back('\0');
  }
  FreeEnvironmentStringsA(own);
  for (const std::string& added : {name + "=" + value, name2 + "=" + value2}) {
    block.insert(block.end(), added.begin(), added.end());
    block.push_back('\0');
  }
  block.push_back('\0');
  return block;
}

// Run only as the child of the test below.
TEST(MMChild, DISABLED_PlaysTheWaveNamedInItsEnvironment) {
  const char* wave = std::getenv(kWaveVariable);
  ASSERT_NE(wave, nullptr);
  EXPECT_TRUE(PlayWithoutDefault(wave, SND_FILENAME));
}

TEST(MMChild, StartedProgramCapturesIntoTheSeriesOfTheStartingProcess) {
  const char* capture = std::getenv("TOLQ_SOUND_CAPTURE");
  ASSERT_NE(capture, nullptr);
  const std::string childCapture = std::string(capture) + "-kind";
  DeleteFileA(("Z:" + childCapture).c_str());
  testing::TempFolder folder;
  const std::vector<BYTE> wave = testing::Wave8(1500, 8000, 11);
  const std::string path = folder.Write("kind.wav", wave);

  char self[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, self, MAX_PATH);
  std::string command = std::string("\"") + self +
                        "\" --gtest_filter=MMChild.DISABLED_PlaysTheWaveNamedInItsEnvironment --gtest_also_run_disabled_tests";
  std::vector<char> environment = EnvironmentWith("TOLQ_SOUND_CAPTURE", childCapture, kWaveVariable, path);
  const int parentBefore = testing::CaptureSeries().Count();
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  ASSERT_TRUE(CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, environment.data(), nullptr,
                             &startup, &process));
  const DWORD waited = WaitForSingleObject(process.hProcess, kChildTimeoutMs);
  DWORD exitCode = 1;
  GetExitCodeProcess(process.hProcess, &exitCode);
  if (waited != WAIT_OBJECT_0)
    TerminateProcess(process.hProcess, 1);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  ASSERT_EQ(waited, WAIT_OBJECT_0) << "the child did not end";
  EXPECT_EQ(exitCode, 0u);
  EXPECT_EQ(GetFileAttributesA(("Z:" + childCapture).c_str()), INVALID_FILE_ATTRIBUTES);
  const testing::CaptureSeries series;
  ASSERT_EQ(series.Count(), parentBefore + 1) << "the child's play is not in this process's series";
  const std::vector<BYTE> captured = series.WaitFor(parentBefore, testing::DataOf(wave).size());
  const std::vector<BYTE> samples = testing::DataOf(wave);
  ASSERT_GE(captured.size(), samples.size());
  EXPECT_TRUE(std::equal(samples.begin(), samples.end(), captured.begin()));
}

}  // namespace
}  // namespace tolq::mm
