// The label field (a fixed text with page-number placeholders) and the text field (a label
// whose text the diagram replaces at run time through input 3).
//
// Stored records before the framework's sections: ["Version 01.0000" of the text field]
// "Version 01.0000", the LOGFONT (60 bytes), the alignment (32-bit), the text length with
// its terminator (32-bit), the text with its terminator. Page number and page count are not
// stored: they keep what the construction gave them.
#pragma once
#include <windows.h>

#include <string>
#include <string_view>

#include "ReptLibrary.h"

namespace tolq::rept {

// The text as drawn: "[PAGE]" replaced by the page number, "[PAGES]" by the page count,
// every other character (an unmatched "[" too) copied.
std::string ExpandPagePlaceholders(std::string_view text, int page, int pages);

// Alignments as stored (the numbers of TA_LEFT, TA_RIGHT and TA_CENTER).
enum Alignment : std::int32_t { kAlignLeft = 0, kAlignRight = 2, kAlignCentre = 6 };
// The DrawText flag of an alignment: right, centred, and left for every other number.
UINT AlignmentFlag(std::int32_t alignment);

class CBezeichnungsfeld : public CReportComponent {
 public:
  CBezeichnungsfeld();

  HRESULT UnpackData() override;
  HRESULT PackData() override;
  void OnDraw(int view, HDC hdc, RECT* drawRect) override;

  const std::string& Text() const { return text_; }
  const LOGFONTA& Font() const { return font_; }
  std::int32_t Alignment() const { return alignment_; }

 protected:
  CBezeichnungsfeld(int captionId);
  void SetTextFrom(const char* text, int length);

  void CopyProperties() override;
  void FreeCopiedProperties() override;
  void InsertPropertySheets(PROPSHEETPAGE** sheets, int* cPages) override;

 public:
  void OnInitDialog(HWND hwnd) override;
  int ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;
  int OnApplyDialog(HWND hwnd) override;
  void RestoreProperties() override;

 private:
  void ChooseReportFont(HWND page);

  LOGFONTA font_;
  std::string text_ = "Tolq";
  std::int32_t pageNumber_ = 0;  // set here only
  std::int32_t pageCount_ = 1;   // set here only
  std::int32_t alignment_ = kAlignLeft;
  struct SheetCopy {
    std::string text;
    LOGFONTA font;
    std::int32_t alignment;
  } copy_{};
};

class CTextfeld : public CBezeichnungsfeld {
 public:
  CTextfeld();

  HRESULT UnpackData() override;
  HRESULT PackData() override;

  // Input 3: the text becomes the String's text (at most its length, up to its terminator);
  // views 1 and 2 are invalidated.
  virtual void SetText(const StringDatum& datum);
  void IN_Text(void* data);
};

}  // namespace tolq::rept
