// The path conversions of Wine, which runs the programs here on a Unix machine: the Unix path
// of a Windows path and the other way round, through Wine's own functions in kernel32. Outside
// Wine they are missing: `Known` is false and every conversion answers an empty text.
#pragma once
#include <windows.h>

#include <string>

namespace tolq {

class WinePaths {
 public:
  WinePaths() {
    HMODULE kernel = GetModuleHandleA("kernel32.dll");
    toUnix_ = reinterpret_cast<UnixFileName>(reinterpret_cast<void*>(GetProcAddress(kernel, "wine_get_unix_file_name")));
    toDos_ = reinterpret_cast<DosFileName>(reinterpret_cast<void*>(GetProcAddress(kernel, "wine_get_dos_file_name")));
  }
  bool Known() const { return toUnix_ && toDos_; }
  // "" when the path has none.
  std::string Unix(const std::wstring& path) const {
    char* unix = toUnix_ ? toUnix_(path.c_str()) : nullptr;
    if (!unix)
      return {};
    std::string text(unix);
    HeapFree(GetProcessHeap(), 0, unix);
    return text;
  }
  // "" when the path has none.
  std::wstring Dos(const std::string& path) const {
    WCHAR* dos = toDos_ ? toDos_(path.c_str()) : nullptr;
    if (!dos)
      return {};
    std::wstring text(dos);
    HeapFree(GetProcessHeap(), 0, dos);
    return text;
  }

 private:
  using UnixFileName = char*(CDECL*)(LPCWSTR);
  using DosFileName = WCHAR*(CDECL*)(const char*);
  UnixFileName toUnix_ = nullptr;
  DosFileName toDos_ = nullptr;
};

}  // namespace tolq
