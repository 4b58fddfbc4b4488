// Keeps the process's current directory across a call that may move it: the common file boxes
// go to the folder the user opens, and the box's own option to go back afterwards is not kept by
// every version of the system. Relative paths the program uses after the box mean what they
// meant before it.
#pragma once
#include <windows.h>

#include <string>

namespace tolq {

class CurrentDirectoryKept {
 public:
  CurrentDirectoryKept() {
    const DWORD size = GetCurrentDirectoryW(0, nullptr);
    if (size == 0)
      return;
    folder_.resize(size);
    const DWORD length = GetCurrentDirectoryW(size, folder_.data());
    folder_.resize(length > 0 && length < size ? length : 0);
  }
  ~CurrentDirectoryKept() {
    if (!folder_.empty())
      SetCurrentDirectoryW(folder_.c_str());
  }
  CurrentDirectoryKept(const CurrentDirectoryKept&) = delete;
  CurrentDirectoryKept& operator=(const CurrentDirectoryKept&) = delete;

 private:
  std::wstring folder_;
};

}  // namespace tolq
