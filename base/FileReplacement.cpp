/*
 * The constructor makes the temporary file and settles the state; Commit and the destructor act
 * only on kReady, so a moved file is not deleted afterwards.
 */
#include "FileReplacement.h"

#include <windows.h>

#include <utility>

namespace tolq {

namespace {
constexpr char kTemporaryPrefix[] = "tq";
}  // namespace

bool IsReadOnlyFile(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY) &&
         (attributes & FILE_ATTRIBUTE_READONLY);
}

FileReplacement::FileReplacement(std::string target) : target_(std::move(target)) {
  if (IsReadOnlyFile(target_)) {
    state_ = State::kReadOnlyTarget;
    return;
  }
  char full[MAX_PATH] = {};
  char* name = nullptr;
  const DWORD length = GetFullPathNameA(target_.c_str(), MAX_PATH, full, &name);
  // A buffer that is too small yields the size needed, a target ending in a backslash a null name;
  // both leave kNoTemporaryFile.
  if (length == 0 || length >= MAX_PATH || !name)
    return;
  const std::string folder(full, static_cast<size_t>(name - full));
  // GetTempFileNameA creates the file, exclusively, under a name not in use.
  char temporary[MAX_PATH] = {};
  // With MAX_PATH at 260, folders of up to 245 characters pass, which leaves room for the
  // generated name.
  if (folder.size() >= MAX_PATH - 14 || !GetTempFileNameA(folder.c_str(), kTemporaryPrefix, 0, temporary))
    return;
  temporary_ = temporary;
  state_ = State::kReady;
}

FileReplacement::~FileReplacement() {
  if (state_ == State::kReady)
    DeleteFileA(temporary_.c_str());
}

bool FileReplacement::Commit() {
  if (state_ != State::kReady)
    return false;
  // On failure the state stays kReady, so the destructor still removes the temporary file.
  if (!MoveFileExA(temporary_.c_str(), target_.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return false;
  state_ = State::kCommitted;
  return true;
}

}  // namespace tolq
