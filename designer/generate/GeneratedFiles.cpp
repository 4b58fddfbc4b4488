/*
 * Path checks and file access for the generator. FoldersOutside brings folders into full form with
 * FullPath before PathLiesIn compares them, because the comparison works on plain text prefixes.
 * The two writers share WriteInMode and differ only in the fopen mode; a file that cannot be
 * opened is noted in the run's failed-file list, while a short write is reported by its code
 * alone.
 */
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

std::string FullPath(const std::string& folder) {
  const DWORD needed = GetFullPathNameA(folder.c_str(), 0, nullptr, nullptr);
  std::string full = folder;
  if (needed > 0) {
    std::vector<char> buffer(needed + 1, '\0');
    // The first call returned the size with the terminator, this one returns the length without
    // it. A result that no longer fits is dropped, and the folder then stays as it was given.
    const DWORD length = GetFullPathNameA(folder.c_str(), needed + 1, buffer.data(), nullptr);
    if (length > 0 && length <= needed)
      full.assign(buffer.data(), length);
  }
  // Stops at three characters so that "C:\" keeps its backslash; "C:" alone would mean the current
  // directory of that drive.
  while (full.size() > 3 && (full.back() == '\\' || full.back() == '/'))
    full.pop_back();
  return full;
}

namespace {

bool IsNetworkPath(const std::string& full) {
  return full.size() >= 2 && (full[0] == '\\' || full[0] == '/') && (full[1] == '\\' || full[1] == '/');
}

}  // namespace

bool PathLiesIn(const std::string& full, const std::string& folder) {
  if (folder.empty() || full.size() < folder.size() ||
      CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, full.c_str(), static_cast<int>(folder.size()), folder.c_str(),
                     static_cast<int>(folder.size())) != CSTR_EQUAL)
    return false;
  // The prefix must end at a folder boundary. "C:\work2" starts with "C:\work", but its character
  // at index 7 is "2", so it lies outside. A folder such as "C:\" brings its own backslash.
  return full.size() == folder.size() || folder.back() == '\\' || full[folder.size()] == '\\';
}

std::vector<std::string> FoldersOutside(const CDllDesc& doc, const std::string& documentFolder) {
  const std::string home = documentFolder.empty() ? std::string() : FullPath(documentFolder);
  std::vector<std::string> outside;
  for (int which = 0; which < CDllDesc::kFolders; ++which) {
    const std::string folder = doc.GetFolder(static_cast<CDllDesc::Folder>(which));
    if (folder.empty())
      continue;
    const std::string full = FullPath(folder);
    const bool foreign = IsNetworkPath(full) || (!home.empty() && !PathLiesIn(full, home));
    // Duplicates are found by the folder's text as the document gives it, so two spellings of one
    // folder are both listed.
    if (foreign && std::find(outside.begin(), outside.end(), folder) == outside.end())
      outside.push_back(folder);
  }
  return outside;
}

namespace {

int WriteInMode(GenerationRun& run, const std::string& path, const std::string& text, const char* mode) {
  std::FILE* file = std::fopen(path.c_str(), mode);
  if (!file) {
    run.AddFailedFileName(path);
    return kCannotWrite;
  }
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  // Closed even after a short write, and its result counts, because buffered bytes may reach the
  // disk only here.
  const bool closed = std::fclose(file) == 0;
  return written && closed ? kOk : kShortWrite;
}

}  // namespace

int WriteTextFile(GenerationRun& run, const std::string& path, const std::string& text) {
  return WriteInMode(run, path, text, "wt");
}

int WriteWholeFile(GenerationRun& run, const std::string& path, const std::string& bytes) {
  return WriteInMode(run, path, bytes, "wb");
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
  // The caller's text is replaced only now, so it is unchanged when the file cannot be opened.
  text.clear();
  text.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // Drops a CR only directly before a LF: "a\r\r\nb" becomes "a\r\nb", and a lone CR stays.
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
    // A line of 1500 characters and its "\n" gives pieces of 1023 and 478. Joined, the pieces give
    // back the text; an empty text gives none.
    const std::size_t length = std::min(end - at, kLinePiece);
    pieces.push_back(text.substr(at, length));
    at += length;
  }
  return pieces;
}

}  // namespace tolq::designer::generate
