// The registration library's records of the libraries it has asked for their class id (see
// RegistrationRecord.h): a library whose file still has the recorded version, write time and
// size is not loaded again to ask. The records are a cache: one that is missing or unsound
// only costs a load.
#pragma once
#include <windows.h>

#include <optional>
#include <set>
#include <string>

#include "base/Handles.h"
#include "RegistrationRecord.h"

namespace tolq::registration {

class RegistrationCache {
 public:
  // The records below the run-time key when that key exists (it is never created here: its
  // presence decides how a built program finds its run time); without it nothing is known
  // and nothing is kept.
  static RegistrationCache Open();

  // The library's record when it is sound and the file still has the stamp; remembers that the
  // library was found in this pass.
  std::optional<RegistrationRecord> Known(const std::string& path, const RegistrationStamp& stamp);
  // Keeps what the library's load told, for a file with a write time.
  void Remember(const std::string& path, const RegistrationStamp& stamp, RegistrationKind kind, const GUID& classId);
  // Removes the records of the libraries this pass did not find.
  void ForgetUnseen();

 private:
  struct NoCaseLess {
    bool operator()(const std::string& a, const std::string& b) const { return lstrcmpiA(a.c_str(), b.c_str()) < 0; }
  };

  tolq::UniqueRegKey key_;
  bool writable_ = false;
  std::set<std::string, NoCaseLess> seen_;
};

}  // namespace tolq::registration
