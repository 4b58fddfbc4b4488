// The diagnostic log of one engine instance (GetLog): entries numbered consecutively, texts
// owned by the log; clearing keeps the numbering.
#pragma once
#include <deque>
#include <string>
#include <vector>

#include "TolqEngine.h"

namespace tolq::engine {

class EngineLog {
 public:
  void Add(int kind, int a, int b, int c, const char* text1 = nullptr, const char* text2 = nullptr);
  void AddError(int severity, const char* text);
  void Clear();
  const LogRecord* Record();
  int options() const { return options_; }
  void set_options(int bits) { options_ = bits; }

 private:
  char* Keep(const char* text);

  int options_ = 0;
  int nextSequence_ = 1;
  std::vector<LogEntry> entries_;
  std::deque<std::string> texts_;
  LogRecord record_{};
};

}  // namespace tolq::engine
