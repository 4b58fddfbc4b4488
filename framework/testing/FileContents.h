// A file's bytes read and written whole, for tests that check what a program wrote, and the
// Windows form of a path of the build tree.
#pragma once
#include <windows.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace tolq::testing {

// The file's bytes; empty when it cannot be read.
inline std::vector<unsigned char> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

// The file's bytes as a text; empty when it cannot be read.
inline std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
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
