#include "GeneratedFiles.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>

namespace tolq::designer::generate {

namespace {
constexpr std::size_t kLinePiece = 1023;
}

bool FileExists(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::string JoinPath(const std::string& folder, const std::string& name) {
  return folder + "\\" + name;
}

int WriteTextFile(GenerationRun& run, const std::string& path, const std::string& text) {
  std::FILE* file = std::fopen(path.c_str(), "wt");
  if (!file) {
    run.AddFailedFileName(path);
    return kCannotWrite;
  }
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  const bool closed = std::fclose(file) == 0;
  return written && closed ? kOk : kShortWrite;
}

bool ReadTextFile(const std::string& path, std::string& text) {
  // Read as bytes and CR LF turned into "\n" here: the run-time's text mode would also end
  // the file at a byte 26.
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file)
    return false;
  std::string bytes;
  char buffer[4096];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
    bytes.append(buffer, got);
  std::fclose(file);
  text.clear();
  text.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
      continue;
    text += bytes[i];
  }
  return true;
}

std::vector<std::string> LinePieces(const std::string& text) {
  std::vector<std::string> pieces;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    end = end == std::string::npos ? text.size() : end + 1;
    const std::size_t length = std::min(end - at, kLinePiece);
    pieces.push_back(text.substr(at, length));
    at += length;
  }
  return pieces;
}

}  // namespace tolq::designer::generate
