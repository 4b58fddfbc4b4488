// A folder of its own below the temporary folder, removed with everything in it (read-only
// files and sub-folders too) when the object goes. Its name is the prefix, a blank (so that
// every path made in it needs quoting where a command line takes it) and a number; only
// letters, digits and that blank, so that programs that check file names accept it.
#pragma once
#include <windows.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace tolq::testing {

class TempFolder {
 public:
  explicit TempFolder(const std::string& prefix = "tolq") {
    char base[MAX_PATH] = {};
    GetTempPathA(sizeof base, base);
    const std::string stem = std::string(base) + prefix + " ";
    // A folder another process made first is passed over: the next number is tried.
    for (unsigned n = GetTickCount(), tries = 0; tries < 10000; ++n, ++tries) {
      if (CreateDirectoryA((stem + std::to_string(n)).c_str(), nullptr)) {
        path_ = stem + std::to_string(n);
        break;
      }
    }
  }
  ~TempFolder() {
    if (!path_.empty())
      Remove(path_);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // The folder, without a trailing backslash; empty when it could not be made.
  const std::string& Path() const { return path_; }
  // A file or folder in it.
  std::string Path(const std::string& name) const { return path_ + "\\" + name; }
  std::string operator/(const std::string& name) const { return Path(name); }

  std::string Read(const std::string& name) const {
    std::ifstream in(Path(name), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // Writes the bytes to the file `name` (replacing one that exists); its full path.
  std::string Write(const std::string& name, const std::vector<BYTE>& bytes) const {
    const std::string path = Path(name);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
  }
  // The names of the files in it (not its folders).
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found{};
    HANDLE search = FindFirstFileA((path_ + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
      return names;
    do {
      if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        names.emplace_back(found.cFileName);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return names;
  }

 private:
  static void Remove(const std::string& folder) {
    WIN32_FIND_DATAA found{};
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
      do {
        const std::string name = found.cFileName;
        if (name == "." || name == "..")
          continue;
        const std::string path = folder + "\\" + name;
        SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
          Remove(path);
        else
          DeleteFileA(path.c_str());
      } while (FindNextFileA(search, &found));
      FindClose(search);
    }
    RemoveDirectoryA(folder.c_str());
  }

  std::string path_;
};

}  // namespace tolq::testing
