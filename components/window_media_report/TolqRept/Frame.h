// The frame field: a rectangle (0, 0, 200, 200) drawn as four bands of its line width (1 to
// 6 units, default 2) in its colour (default black). Picked on its border only.
//
// Stored records before the framework's sections: "Version 01.0000", the width (32-bit), the
// colour (COLORREF). A stored width outside 1 to 6 reads as the default.
#pragma once
#include <windows.h>

#include <cstdint>

#include "ReptLibrary.h"

namespace tolq::rept {

inline constexpr int kMinFrameWidth = 1;
inline constexpr int kMaxFrameWidth = 6;
inline constexpr int kDefaultFrameWidth = 2;

class CRahmen : public CReportComponent {
 public:
  CRahmen();

  HRESULT UnpackData() override;
  HRESULT PackData() override;
  void OnDraw(int view, HDC hdc, RECT* drawRect) override;

  int Width() const { return width_; }
  COLORREF Color() const { return color_; }

 protected:
  void CopyProperties() override { copiedWidth_ = width_; }
  void InsertPropertySheets(PROPSHEETPAGE** sheets, int* cPages) override;

 public:
  void OnInitDialog(HWND hwnd) override;
  int OnApplyDialog(HWND hwnd) override;
  void RestoreProperties() override { width_ = copiedWidth_; }

 private:
  std::int32_t width_ = kDefaultFrameWidth;
  COLORREF color_ = RGB(0, 0, 0);
  std::int32_t copiedWidth_ = kDefaultFrameWidth;
};

}  // namespace tolq::rept
