/*
 * Formats printf-style text into strings and builds the date and comment head that a run's writers
 * share. Appendf and Format both pass their arguments to AppendV, and the comment head is put
 * together from Format results and the stored date.
 */
#include "GenerationRun.h"

#include <cstdio>
#include <vector>

namespace tolq::designer::generate {

namespace {

// Measures first, then writes; the measuring pass uses up its va_list, hence the copy. An empty
// result or a format error leaves the text unchanged.
void AppendV(std::string& out, const char* format, std::va_list args) {
  std::va_list copy;
  va_copy(copy, args);
  const int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (length <= 0)
    return;
  const std::size_t at = out.size();
  // One extra byte holds vsnprintf's terminator; "abc" grows the text by 4, then shrinks it by 1.
  out.resize(at + static_cast<std::size_t>(length) + 1);
  std::vsnprintf(out.data() + at, static_cast<std::size_t>(length) + 1, format, args);
  out.resize(at + static_cast<std::size_t>(length));
}

}  // namespace

std::string FormatGenerationDate(const SYSTEMTIME& utc) {
  return Format("%d.%d.%d", utc.wDay, utc.wMonth, utc.wYear);
}

void Appendf(std::string& out, const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  AppendV(out, format, args);
  va_end(args);
}

std::string Format(const char* format, ...) {
  std::string out;
  std::va_list args;
  va_start(args, format);
  AppendV(out, format, args);
  va_end(args);
  return out;
}

GenerationRun::GenerationRun(CDllDesc& doc, std::string workDir, DesignerLog* log)
    : doc_(doc), workDir_(std::move(workDir)), log_(log) {
  SYSTEMTIME now{};
  GetSystemTime(&now);
  SetDate(now);
}

std::string GenerationRun::CommentHeadFirstLine() const {
  return Format("// %s %.16s generated File\n", programName_.c_str(), doc_.versionText);
}

std::string GenerationRun::CommentHead() const {
  return CommentHeadFirstLine() + Format("// generated at %s\n\n", date_.c_str());
}

void GenerationRun::Log(const char* format, ...) {
  if (!log_)
    return;
  std::va_list args;
  va_start(args, format);
  log_->MessageV(format, args);
  va_end(args);
}

}  // namespace tolq::designer::generate
