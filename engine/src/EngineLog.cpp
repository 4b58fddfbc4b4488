/*
 * Collects log entries and copies of their texts. The texts lie in a deque because appending there
 * does not move existing strings, so the pointers in the entries hold until Clear.
 */
#include "EngineLog.h"

namespace tolq::engine {

char* EngineLog::Keep(const char* text) {
  if (!text)
    return nullptr;
  texts_.emplace_back(text);
  return texts_.back().data();
}

void EngineLog::Add(int kind, int a, int b, int c, const char* text1, const char* text2) {
  entries_.push_back(LogEntry{kind, a, b, c, Keep(text1), Keep(text2), nextSequence_++});
}

void EngineLog::AddError(int severity, const char* text) {
  if (!(options_ & LOGOPT_ERRORS))
    return;
  Add(LOGKIND_ERROR, severity, reinterpret_cast<int>(Keep(text)), 0);
}

void EngineLog::Clear() {
  entries_.clear();
  texts_.clear();
}

// The result points into the entry vector, so fetch it again after an Add or Clear.
const LogRecord* EngineLog::Record() {
  record_.count = static_cast<int>(entries_.size());
  record_.entries = entries_.empty() ? nullptr : entries_.data();
  return &record_;
}

}  // namespace tolq::engine
