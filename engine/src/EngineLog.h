// The diagnostic log of one engine instance (GetLog): entries numbered consecutively, texts
// owned by the log; clearing keeps the numbering. The option bits select what is logged:
// hierarchy changes, messages to inputs, messages from outputs, errors. A new log records
// errors only.
#pragma once
#include <deque>
#include <string>
#include <vector>

#include "TolqEngine.h"

namespace tolq::engine {

// Severity of an error entry (its word a), as the debug log shows it.
inline constexpr int LOGSEVERITY_COMPONENT = 2;  // "Bausteinfehler"

class EngineLog {
 public:
  void Add(int kind, int a, int b, int c, const char* text1 = nullptr, const char* text2 = nullptr);
  void AddError(int severity, const char* text);  // only with LOGOPT_ERRORS
  void Clear();
  const LogRecord* Record();
  int options() const { return options_; }
  void set_options(int bits) { options_ = bits; }

 private:
  char* Keep(const char* text);

  int options_ = LOGOPT_ERRORS;
  int nextSequence_ = 1;
  std::vector<LogEntry> entries_;
  std::deque<std::string> texts_;
  LogRecord record_{};
};

}  // namespace tolq::engine
