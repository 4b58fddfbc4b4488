// A file made under a temporary name beside its target and moved over the target only when it
// is complete: a failed or abandoned making leaves an existing target as it was.
//
//   tolq::FileReplacement file(target);
//   if (!file.Ready()) ...                 // a read-only target, or no temporary file
//   write everything to file.Path() ...
//   if (!file.Commit()) ...                // the target is replaced in one step
//
// The temporary file is created exclusively, with an unpredictable name, in the target's own
// folder (so that the move stays on one volume); it is removed when the object goes without
// a commit. A read-only target is never made writable: it is refused.
#pragma once
#include <string>

namespace tolq {

class FileReplacement {
 public:
  enum class State { kReady, kReadOnlyTarget, kNoTemporaryFile, kCommitted };

  explicit FileReplacement(std::string target);
  ~FileReplacement();
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  bool Ready() const { return state_ == State::kReady; }
  State Status() const { return state_; }
  // The temporary file to write (empty unless ready).
  const std::string& Path() const { return temporary_; }
  const std::string& Target() const { return target_; }
  // Moves the temporary file over the target; false (the target unchanged) when it fails.
  bool Commit();

 private:
  std::string target_;
  std::string temporary_;
  State state_ = State::kNoTemporaryFile;
};

// Whether the path names an existing file with the read-only attribute.
bool IsReadOnlyFile(const std::string& path);

}  // namespace tolq
