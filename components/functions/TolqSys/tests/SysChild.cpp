// The program the process tests start: it writes its command line and working directory into
// "marker.txt" beside itself (or the file its first argument names with "marker="), waits the
// milliseconds an argument "wait=<n>" gives, and ends.
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
  char self[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, self, MAX_PATH);
  std::string marker(self);
  marker = marker.substr(0, marker.find_last_of('\\') + 1) + "marker.txt";
  DWORD wait = 0;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "wait=", 5) == 0)
      wait = static_cast<DWORD>(std::atoi(argv[i] + 5));
    else if (std::strncmp(argv[i], "marker=", 7) == 0)
      marker = argv[i] + 7;
  }
  char directory[MAX_PATH] = {};
  GetCurrentDirectoryA(MAX_PATH, directory);
  const std::string text = std::string(GetCommandLineA()) + "\n" + directory + "\n";
  HANDLE file = CreateFileA(marker.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
  }
  Sleep(wait);
  return 0;
}
