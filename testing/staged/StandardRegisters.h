// The palette's standard registers as the staged program directory ships them: the list
// that the registration step reads (standard-registers.lst: the settings root, then one
// staged diagram per line, relative to the program folder), and the settings it writes from it, for tests that begin from a
// machine as the registration left it after other tests cleared the settings.
#pragma once
#include <windows.h>

#include <fstream>
#include <string>
#include <vector>

#include "base/Handles.h"
#include "StagedProgram.h"

namespace tolq::testing {

struct StandardRegisterList {
  std::string root;                // the settings root the registration wrote below
  std::vector<std::string> files;  // the registers in their order, as the program sees them
};

// A path of the list as the program sees it: relative to the staged program folder (an
// absolute one of the build machine on drive Z:).
inline std::string ProgramPath(std::string path) {
  for (char& c : path)
    if (c == '/')
      c = '\\';
  return path.rfind('\\', 0) == 0 ? "Z:" + path : StageFolder() + "\\" + path;
}

inline StandardRegisterList ReadStandardRegisterList() {
  StandardRegisterList list;
  std::ifstream in(StageFolder() + "\\standard-registers.lst");
  std::getline(in, list.root);
  for (std::string line; std::getline(in, line);)
    if (!line.empty())
      list.files.push_back(ProgramPath(line));
  return list;
}

// Writes what the registration step writes: the count "Register" under the machine's key
// "<root>\Desktop", the paths "Register<n>" in the user's settings section "Desktop".
inline bool InstallStandardRegisters(const StandardRegisterList& list) {
  const std::string section = list.root + "\\Desktop";
  UniqueRegKey machine, user;
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, section.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, machine.put(),
                      nullptr) != ERROR_SUCCESS ||
      RegCreateKeyExA(HKEY_CURRENT_USER, section.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, user.put(), nullptr) !=
          ERROR_SUCCESS)
    return false;
  const DWORD count = static_cast<DWORD>(list.files.size());
  bool written = RegSetValueExA(machine.get(), "Register", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&count),
                                sizeof count) == ERROR_SUCCESS;
  for (size_t i = 0; i < list.files.size(); ++i) {
    const std::string name = "Register" + std::to_string(i + 1);
    const std::string& path = list.files[i];
    written = RegSetValueExA(user.get(), name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                             static_cast<DWORD>(path.size() + 1)) == ERROR_SUCCESS &&
              written;
  }
  return written;
}

}  // namespace tolq::testing
