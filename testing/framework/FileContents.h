// A file's bytes read and written whole, for tests that check what a program wrote, and the
// Windows form of a path of the build tree.
#pragma once
#include <windows.h>

#include <fstream>
#include <string>
#include <vector>

namespace tolq::testing {

// The file's bytes as a text; empty when it cannot be read. The file is opened sharing
// everything: a test that watches a file a program saves must never make the program's save
// fail (a save replaces the file, which a reader without delete sharing forbids).
inline std::string ReadText(const std::string& path) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return {};
  std::string text;
  char buffer[4096];
  for (DWORD read = 0; ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0;)
    text.append(buffer, read);
  CloseHandle(file);
  return text;
}

// The file's bytes; empty when it cannot be read (shared as ReadText).
inline std::vector<unsigned char> ReadBytes(const std::string& path) {
  const std::string text = ReadText(path);
  return std::vector<unsigned char>(text.begin(), text.end());
}

// Replaces the file with exactly these bytes.
inline void WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline bool FileExists(const std::string& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// A path of the build tree (a Unix path, as the build gives it to a test) as the program
// sees it: on drive Z:, with backslashes.
inline std::string WindowsPath(std::string path) {
  for (char& c : path)
    if (c == '/')
      c = '\\';
  return "Z:" + path;
}

}  // namespace tolq::testing
