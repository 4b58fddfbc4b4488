// The test process's current directory set to a folder for a test's time and given back when
// the object goes. Programs the test starts without a folder of their own inherit it.
#pragma once
#include <windows.h>

#include <string>

namespace tolq::testing {

class CurrentDirectoryAside {
 public:
  explicit CurrentDirectoryAside(const std::string& folder) {
    const DWORD length = GetCurrentDirectoryA(MAX_PATH, previous_);
    if (length == 0 || length >= MAX_PATH)
      previous_[0] = '\0';
    set_ = SetCurrentDirectoryA(folder.c_str()) != FALSE;
  }
  ~CurrentDirectoryAside() {
    if (previous_[0])
      SetCurrentDirectoryA(previous_);
  }
  CurrentDirectoryAside(const CurrentDirectoryAside&) = delete;
  CurrentDirectoryAside& operator=(const CurrentDirectoryAside&) = delete;

  // Whether the folder became the current directory.
  bool Set() const { return set_; }

 private:
  char previous_[MAX_PATH] = {};
  bool set_ = false;
};

}  // namespace tolq::testing
