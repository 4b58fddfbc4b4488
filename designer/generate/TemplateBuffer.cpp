/*
 * Holds a template as one string of bytes that is loaded, edited and written out. Both loaders
 * discard the previous content first, so edits must follow the load, and a failed load leaves the
 * buffer empty. Line ends stay in the buffer as they were loaded; LoadTemplateText alone drops the
 * CR, and only in the caller's copy.
 */
#include "TemplateBuffer.h"

#include <cstdio>

namespace tolq::designer::generate {

int CMemFile::LoadFromResource(HMODULE module, LPCSTR name, LPCSTR type) {
  Clear();
  HRSRC found = FindResourceExA(module, type, name, MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN));
  // Without a German resource, the usual language search of Windows picks the one to load.
  if (!found)
    found = FindResourceA(module, name, type);
  if (!found)
    return -2;
  HGLOBAL loaded = LoadResource(module, found);
  if (!loaded)
    return -4;
  const void* bytes = LockResource(loaded);
  if (!bytes)
    return -5;
  // The length comes from the resource's size, as the bytes need not end with a zero.
  text_.assign(static_cast<const char*>(bytes), SizeofResource(module, found));
  return 0;
}

int CMemFile::LoadFromFile(const std::string& path) {
  Clear();
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file)
    return -6;
  char buffer[4096];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
    text_.append(buffer, got);
  std::fclose(file);
  return 0;
}

int CMemFile::Append(const char* text) {
  if (text)
    text_ += text;
  return 0;
}

int CMemFile::InsertAtLine(const std::string& text, int line) {
  std::size_t at = 0;
  for (int n = 1; n < line; ++n) {
    const std::size_t lf = text_.find('\n', at);
    if (lf == std::string::npos) {
      at = std::string::npos;
      break;
    }
    at = lf + 1;
  }
  // A text that ends with its last LF has no line behind it.
  if (line < 1 || at == std::string::npos || at >= text_.size())
    text_ += text;
  else
    text_.insert(at, text);
  return 0;
}

TextPosition CMemFile::Find(const std::string& text) const {
  const std::size_t at = text.empty() ? std::string::npos : text_.find(text);
  if (at == std::string::npos)
    return {};
  TextPosition position{1, 1};
  std::size_t lineStart = 0;
  for (std::size_t i = 0; i < at; ++i) {
    if (text_[i] == '\n') {
      ++position.line;
      lineStart = i + 1;
    }
  }
  position.column = static_cast<int>(at - lineStart) + 1;
  return position;
}

int CMemFile::ReplaceAll(const std::string& placeholder, const std::string& text) {
  if (text_.empty() || placeholder.empty())
    return 0;
  // Built apart from text_, so the offsets of the scan stay valid whatever the replacement's
  // length.
  std::string result;
  std::size_t at = 0;
  for (std::size_t found; (found = text_.find(placeholder, at)) != std::string::npos; at = found + placeholder.size()) {
    result.append(text_, at, found - at);
    result += text;
  }
  result.append(text_, at, std::string::npos);
  text_ = std::move(result);
  return 0;
}

int CMemFile::WriteToFile(const std::string& path) const {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_ARCHIVE, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return -3;
  DWORD written = 0;
  WriteFile(file, text_.data(), static_cast<DWORD>(text_.size()), &written, nullptr);
  CloseHandle(file);
  return 0;
}

int LoadTemplateText(HMODULE module, TextTemplate which, std::string& text) {
  text.clear();
  CMemFile buffer;
  if (int result = buffer.LoadTemplate(module, which))
    return result;
  const std::string& bytes = buffer.Text();
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // A CR without an LF behind it is kept, also as the last byte.
    if (!(bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n'))
      text += bytes[i];
  }
  return 0;
}

}  // namespace tolq::designer::generate
