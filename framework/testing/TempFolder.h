// A folder of its own below the temporary folder, removed with everything in it.
#pragma once
#include <windows.h>

#include <fstream>
#include <sstream>
#include <string>

class TempFolder {
 public:
  TempFolder() {
    char base[MAX_PATH];
    GetTempPathA(sizeof base, base);
    // CreateDirectoryA fails when the name is taken, so the number goes up until this object has
    // made a folder of its own.
    for (unsigned n = GetTickCount();; ++n) {
      // GetTempPathA ends its result with a backslash, so none is added here.
      path_ = std::string(base) + "designer " + std::to_string(n);
      if (CreateDirectoryA(path_.c_str(), nullptr))
        break;
    }
  }
  ~TempFolder() { Remove(path_); }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& Path() const { return path_; }
  std::string Path(const std::string& name) const { return path_ + "\\" + name; }
  std::string Read(const std::string& name) const {
    std::ifstream in(Path(name), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

 private:
  static void Remove(const std::string& folder) {
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (find != INVALID_HANDLE_VALUE) {
      do {
        const std::string name = found.cFileName;
        // Following "." would recurse without end, and ".." would delete the parent's contents.
        if (name == "." || name == "..")
          continue;
        const std::string path = folder + "\\" + name;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
          Remove(path);
        else
          DeleteFileA(path.c_str());
      } while (FindNextFileA(find, &found));
      // The search handle is closed before the folder is removed, because an open one can keep the
      // folder in place. RemoveDirectoryA also needs it empty.
      FindClose(find);
    }
    RemoveDirectoryA(folder.c_str());
  }

  std::string path_;
};
