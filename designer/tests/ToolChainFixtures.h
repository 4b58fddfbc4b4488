// The machines that compiler detection reads in the tests: a fixed one in memory (registry
// values, accessible files, the search path, the profile files) and the stand-in tool chains
// built beside the tests (the stand-in compiler as "bin\cl.exe" below a product folder and as
// "DOS\BIN\xcc.exe" with "mwhawk.exe", "be68k.exe" and "be386.exe" below a Hawk folder).
#pragma once
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "CompilerDetection.h"
#include "testing/framework/EnvironmentAside.h"
#include "GeneratorFixtures.h"
#include "testing/framework/RegistryKeyAside.h"
#include "ide/core/RunAndWait.h"

namespace toolchain_fixtures {

using Root = tolq::designer::compile::ToolChainMachine::Root;
constexpr Root kMachine = Root::kLocalMachine;
constexpr Root kUser = Root::kCurrentUser;

class FixedMachine : public tolq::designer::compile::ToolChainMachine {
 public:
  void Set(Root root, const std::string& key, const std::string& value, const std::string& text) {
    values_[{root, key, value}] = text;
  }
  void Remove(Root root, const std::string& key, const std::string& value) { values_.erase({root, key, value}); }
  void AddFile(const std::string& path) { files_.insert(path); }
  void PutOnSearchPath(const std::string& file, const std::string& path) { searchPath_[file] = path; }
  // A program of the machine that Wine runs on, read as `path`.
  void AddHostProgram(const std::string& hostPath, const std::string& path) { hostPrograms_[hostPath] = path; }
  void SetAppData(const std::string& folder) { appData_ = folder; }
  void SetProfile(const std::string& file, const std::string& section, const std::string& key,
                  const std::string& text) {
    profiles_[{file, section, key}] = text;
  }

  bool ReadValue(Root root, const std::string& key, const std::string& value, std::size_t limit,
                 std::string* text) override {
    auto found = values_.find({root, key, value});
    if (found == values_.end() || found->second.size() + 1 > limit)
      return false;
    *text = found->second;
    return true;
  }
  bool IsAccessible(const std::string& path) override { return files_.count(path) != 0; }
  bool FindOnSearchPath(const std::string& file, std::string* path) override {
    auto found = searchPath_.find(file);
    if (found == searchPath_.end())
      return false;
    *path = found->second;
    return true;
  }
  bool FindHostProgram(const std::string& hostPath, std::string* path) override {
    auto found = hostPrograms_.find(hostPath);
    if (found == hostPrograms_.end())
      return false;
    *path = found->second;
    return true;
  }
  bool LocalAppDataFolder(std::string* folder) override {
    if (appData_.empty())
      return false;
    *folder = appData_;
    return true;
  }
  std::string ReadProfileText(const std::string& file, const std::string& section, const std::string& key,
                              std::size_t limit) override {
    auto found = profiles_.find({file, section, key});
    return found == profiles_.end() ? "" : found->second.substr(0, limit - 1);
  }

 private:
  std::map<std::tuple<Root, std::string, std::string>, std::string> values_;
  std::set<std::string> files_;
  std::map<std::string, std::string> searchPath_;
  std::map<std::string, std::string> hostPrograms_;
  std::string appData_;
  std::map<std::tuple<std::string, std::string, std::string>, std::string> profiles_;
};

// The stand-in tool chains' folders.
inline std::string StandinVcFolder() { return generator_fixtures::WindowsPath(TOLQ_STANDIN_TOOLS) + "\\vc"; }
inline std::string StandinHawkFolder() { return generator_fixtures::WindowsPath(TOLQ_STANDIN_TOOLS) + "\\hawk"; }

// Developer Studio 6.0 installed with its product folder `productDir` (its compiler
// productDir\bin\cl.exe accessible).
inline void InstallDevStudio60(FixedMachine& machine, const std::string& productDir,
                               const std::string& includeDirs = "C:\\VC98\\INCLUDE;C:\\VC98\\MFC\\INCLUDE") {
  const std::string root = "SOFTWARE\\Microsoft\\DevStudio\\6.0";
  machine.Set(kMachine, root + "\\Products\\Microsoft Visual C++", "ProductDir", productDir);
  machine.Set(kUser, root + "\\Directories", "Install Dirs", "C:\\Common\\MSDev98\\Bin");
  machine.Set(kUser, root + "\\Build System\\Components\\Platforms\\Win32 (x86)\\Directories", "Include Dirs",
              includeDirs);
  machine.AddFile(productDir + "\\bin\\cl.exe");
}

// The Hawk tool chain with its programs on the search path below `installDir`.
inline void InstallHawk(FixedMachine& machine, const std::string& installDir) {
  for (const char* program : {"xcc.exe", "mwhawk.exe", "be68k.exe", "be386.exe"})
    machine.PutOnSearchPath(program, installDir + "\\DOS\\BIN\\" + program);
}

// The stand-in compiler's settings for a test's time: what it compiles is captured into a
// folder of the test's own, no messages, exit code 0.
class StandinCapture {
 public:
  const tolq::testing::TempFolder& Folder() const { return folder_; }
  std::string Read(const std::string& name) const { return folder_.Read(name); }
  std::vector<std::string> Files() const { return folder_.Files(); }
  void Clear() const {
    for (const std::string& file : folder_.Files())
      DeleteFileA(folder_.Path(file).c_str());
  }

 private:
  tolq::testing::TempFolder folder_{"capture"};
  tolq::testing::EnvironmentAside capture_{"TOLQ_CL_CAPTURE", folder_.Path()};
  tolq::testing::EnvironmentAside script_{"TOLQ_CL_SCRIPT", std::nullopt};
  tolq::testing::EnvironmentAside exitCode_{"TOLQ_CL_EXIT", std::nullopt};
};

// A stand-in tool chain registered in the test prefix for a test's time, as its installation
// writes its keys: the build's registry script of the compiler number imported with
// "regedit /S", its top keys (below "SOFTWARE" of the machine and "Software" of the user, named
// by `top`) set aside before and written back afterwards.
class RegisteredToolChain {
 public:
  RegisteredToolChain(tolq::designer::compile::Compiler compiler, const std::string& top)
      : machineKeys_(HKEY_LOCAL_MACHINE, "SOFTWARE\\" + top), userKeys_(HKEY_CURRENT_USER, "Software\\" + top) {
    const std::string script = generator_fixtures::WindowsPath(TOLQ_STANDIN_TOOLS) + "\\keys-" +
                               std::to_string(static_cast<int>(compiler)) + ".reg";
    imported_ = RunAndWait("regedit /S \"" + script + "\"") == ToolRun::kDone;
  }
  bool Imported() const { return imported_; }

 private:
  tolq::testing::RegistryKeyAside machineKeys_;
  tolq::testing::RegistryKeyAside userKeys_;
  bool imported_ = false;
};

}  // namespace toolchain_fixtures
