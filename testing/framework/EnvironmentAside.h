// An environment variable of the test process set (or removed) for a test's time and given
// back its value, or its absence, when the object goes. Programs the test starts inherit it.
#pragma once
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace tolq::testing {

class EnvironmentAside {
 public:
  // `value` nullopt: the variable is removed for the test's time.
  EnvironmentAside(std::string name, const std::optional<std::string>& value) : name_(std::move(name)) {
    const DWORD length = GetEnvironmentVariableA(name_.c_str(), nullptr, 0);
    if (length > 0) {
      std::vector<char> old(length, '\0');
      const DWORD read = GetEnvironmentVariableA(name_.c_str(), old.data(), length);
      if (read < length)
        old_ = std::string(old.data(), read);
    }
    SetEnvironmentVariableA(name_.c_str(), value ? value->c_str() : nullptr);
  }
  ~EnvironmentAside() { SetEnvironmentVariableA(name_.c_str(), old_ ? old_->c_str() : nullptr); }
  EnvironmentAside(const EnvironmentAside&) = delete;
  EnvironmentAside& operator=(const EnvironmentAside&) = delete;

  const std::optional<std::string>& Old() const { return old_; }

 private:
  std::string name_;
  std::optional<std::string> old_;
};

}  // namespace tolq::testing
