/*
 * Draws a rectangular border on the report views, stores its width and colour, and offers the
 * width on a property page. The width passes through ValidWidth wherever it comes from a stored
 * state or from the dialog, so drawing can use it unchecked. PackData and UnpackData have to keep
 * the same order of records, with those of the base class last.
 */
#include "Frame.h"

#include <cstdio>

#include "base/Handles.h"
#include "framework/Module.h"
#include "ReptRes.h"
#include "framework/StateBuffer.h"

namespace tolq::rept {
namespace {

constexpr char kFrameVersion[] = "Version 01.0000";
constexpr RECT kFrameRect{0, 0, 200, 200};

bool ValidWidth(std::int32_t width) { return width >= kMinFrameWidth && width <= kMaxFrameWidth; }

}  // namespace

CRahmen::CRahmen()
    : CReportComponent(kFrameRect, PickShape::kBorderBands, kReportObjectFlags, IDS_REPT_CAPTION_FRAME, true) {}

void CRahmen::OnDraw(int view, HDC hdc, RECT* drawRect) {
  if (!IsReportView(view) || !hdc)
    return;
  const RECT r = MappedRect(view);
  // Only receives the result of the overlap test; the bands are clipped one by one below.
  RECT met{};
  if (drawRect && !IntersectRect(&met, &r, drawRect))
    return;
  const int w = width_;
  // Each band runs the full length of its side, so the corners are painted twice, which does not
  // show with a solid brush. In a field from 0 to 200 with width 2, the right band covers 198 to
  // 200.
  const RECT bands[] = {
      {r.left, r.top, r.left + w, r.bottom},
      {r.right - w, r.top, r.right, r.bottom},
      {r.left, r.top, r.right, r.top + w},
      {r.left, r.bottom - w, r.right, r.bottom},
  };
  const tolq::UniqueBrush brush(CreateSolidBrush(color_));
  for (const RECT& band : bands) {
    RECT part = band;
    // Without a drawRect the test stops early and part keeps the whole band.
    if (!drawRect || IntersectRect(&part, &band, drawRect))
      FillRect(hdc, &part, brush.get());
  }
}

HRESULT CRahmen::PackData() {
  const tolq::VersionText version(kFrameVersion);
  WriteData(&version, sizeof version);
  WriteData(&width_, sizeof width_);
  WriteData(&color_, sizeof color_);
  return CReportComponent::PackData();
}

HRESULT CRahmen::UnpackData() {
  const void* data = nullptr;
  int length = 0;
  GetDataPtr(&data, &length);
  if (tolq::RecordReader(data, length).HasVersion(kFrameVersion)) {
    GetDataPtr(&data, &length);
    // Starts at the default, which covers a record that is missing or cannot be read.
    std::int32_t width = kDefaultFrameWidth;
    tolq::RecordReader(data, length).Read(&width);
    width_ = ValidWidth(width) ? width : kDefaultFrameWidth;
    GetDataPtr(&data, &length);
    tolq::RecordReader(data, length).Read(&color_);
  }
  return CReportComponent::UnpackData();
}

void CRahmen::InsertPropertySheets(PROPSHEETPAGE** sheets, int* cPages) {
  AppendPage(sheets, cPages, IDD_REPT_FRAME, IDS_REPT_PAGE_FRAME);
}

void CRahmen::OnInitDialog(HWND hwnd) {
  HWND list = GetDlgItem(hwnd, IDC_REPT_WIDTH);
  // The loaded text is used as a printf format and has to take exactly one int.
  const std::string format = tolq::LoadText(IDS_REPT_FRAME_WIDTH_ITEM);
  for (int width = kMinFrameWidth; width <= kMaxFrameWidth; ++width) {
    char item[32];
    std::snprintf(item, sizeof item, format.c_str(), width);
    SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
  }
  // Item 0 stands for width 1, so the default width 2 is item 1.
  SendMessageA(list, CB_SETCURSEL, static_cast<WPARAM>(width_ - kMinFrameWidth), 0);
}

int CRahmen::OnApplyDialog(HWND hwnd) {
  const LRESULT selected = SendDlgItemMessageA(hwnd, IDC_REPT_WIDTH, CB_GETCURSEL, 0, 0);
  // With nothing selected the list answers CB_ERR, which is -1. That gives width 0, which is
  // refused, and the old width stays.
  if (ValidWidth(static_cast<std::int32_t>(selected) + kMinFrameWidth))
    width_ = static_cast<std::int32_t>(selected) + kMinFrameWidth;
  InvalidateOwnArea(SHELL_VIEW);
  return 1;
}

}  // namespace tolq::rept
