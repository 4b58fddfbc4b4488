// A text template in memory: loaded from a "TEXT" resource or a file, its placeholders
// replaced, lines inserted at line numbers and appended, and written to a file.
//
// Lines end with LF (a CR before it belongs to the line end); lines and columns count from 1.
#pragma once
#include <windows.h>

#include <string>

namespace tolq::designer::generate {

// The template resources of the designer (type "TEXT", language 1031).
enum class TextTemplate : int {
  kDspFile = 266,
  kDswFile = 267,
  kHawkComponentFile = 272,
  kHawkProjectFile = 273,
  kPropertySheetsSource = 277,
  kPropertySheetsHeader = 278,
  kVcprojFile = 291,
};

struct TextPosition {
  int line = -1;
  int column = -1;
};

class CMemFile {
 public:
  CMemFile() = default;
  virtual ~CMemFile() = default;
  CMemFile(const CMemFile&) = delete;
  CMemFile& operator=(const CMemFile&) = delete;

  // 0, -2 not found, -4 not loaded, -5 not locked.
  virtual int LoadFromResource(HMODULE module, LPCSTR name, LPCSTR type);
  int LoadTemplate(HMODULE module, TextTemplate which) {
    return LoadFromResource(module, MAKEINTRESOURCEA(static_cast<int>(which)), "TEXT");
  }
  // 0 or -6 when the file cannot be read.
  virtual int LoadFromFile(const std::string& path);

  unsigned GetLength() const { return static_cast<unsigned>(text_.size()); }
  const std::string& Text() const { return text_; }

  // A null text changes nothing.
  int Append(const char* text);
  int AppendLineEnd() { return Append("\r\n"); }
  // In front of the line's first character; appended when the text has fewer lines.
  int InsertAtLine(const std::string& text, int line);
  // The first occurrence, or (-1, -1).
  TextPosition Find(const std::string& text) const;
  // Every occurrence; the scan goes on behind each replacement, which is never scanned again.
  int ReplaceAll(const std::string& placeholder, const std::string& text);
  // Creates or truncates the file and writes the bytes: 0 or -3.
  int WriteToFile(const std::string& path) const;
  void Clear() { text_.clear(); }

 private:
  std::string text_;
};

// The template's bytes with CR LF turned into "\n", as a text-mode reader gets them; empty
// when it cannot be loaded (the result then -2 or -4).
int LoadTemplateText(HMODULE module, TextTemplate which, std::string& text);

}  // namespace tolq::designer::generate
