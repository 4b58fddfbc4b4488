// The staged program started on a copy of its empty diagram, on a machine as installed: no
// settings of the user's own, the standard registers listed. The fixture of the program-level
// tests that drive the palette.
#pragma once
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "testing/staged/BuiltProgram.h"
#include "StagedProgram.h"
#include "StandardRegisters.h"

namespace tolq::testing {

class EmptyDiagramInStagedProgram : public ::testing::Test {
 protected:
  static constexpr DWORD kStartWait = 120000;  // emulated starts are slow
  static constexpr DWORD kStepWait = 60000;

  // The diagram is `diagramName` in a scratch folder named from `folderPrefix`.
  EmptyDiagramInStagedProgram(const char* folderPrefix, const char* diagramName)
      : folder_(ScratchFolder(folderPrefix)), diagram_(folder_ + "\\" + diagramName) {}

  void SetUp() override {
    ASSERT_FALSE(registers_.root.empty()) << "no standard register list in " << StageFolder();
    RegDeleteTreeA(HKEY_CURRENT_USER, registers_.root.c_str());
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, registers_.root.c_str());
    ASSERT_TRUE(InstallStandardRegisters(registers_));
    ASSERT_TRUE(RestoreInstalledRuntimeKey());
    const std::string empty = StageFolder() + "\\Tolqide\\noname.wvr";
    ASSERT_TRUE(CopyFileA(empty.c_str(), diagram_.c_str(), FALSE)) << empty;
  }
  void TearDown() override {
    ide_.End();
    RegDeleteTreeA(HKEY_CURRENT_USER, registers_.root.c_str());
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, registers_.root.c_str());
    DeleteFileA(diagram_.c_str());
    RemoveDirectoryA(folder_.c_str());
  }

  const StandardRegisterList registers_ = ReadStandardRegisterList();  // its root: the program's settings
  const std::string folder_;
  const std::string diagram_;
  StagedProgram ide_;
};

}  // namespace tolq::testing
