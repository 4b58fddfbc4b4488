/*
 * Draws a component's face into a new off-screen bitmap: first the filled, outlined field, then
 * four bevel strokes, then the caption on top. Each step paints over the one before, so their
 * order shapes the result. The pens, brushes and fonts live in scopes that deselect them before
 * they are deleted.
 */
#include "RecordFace.h"

#include <cstring>
#include <optional>
#include <utility>

namespace tolq::db {

namespace {

constexpr int kFontHeight = -9;
constexpr char kFontName[] = "Small Fonts";
constexpr int kTextMargin = 3;

void Polyline3(HDC dc, COLORREF colour, POINT a, POINT b, POINT c) {
  tolq::UniquePen pen(CreatePen(PS_SOLID, 1, colour));
  tolq::SelectedObject usePen(dc, pen.get());
  const POINT points[] = {a, b, c};
  Polyline(dc, points, 3);
}

}  // namespace

tolq::UniqueBitmap DrawRecordFace(HDC reference, int height, const char* text) {
  const int w = kRecordFaceWidth;
  const int h = height;
  if (h <= 0)
    return {};
  // The screen DC is borrowed only when the caller passes none, and given back as soon as the
  // bitmap and memory DC exist, since neither needs it afterwards.
  HDC screen = reference ? nullptr : GetDC(nullptr);
  // Made from the reference DC, because a fresh memory DC holds a monochrome bitmap and would
  // yield another one.
  tolq::UniqueBitmap bitmap(CreateCompatibleBitmap(reference ? reference : screen, w, h));
  tolq::UniqueMemoryDc memory(CreateCompatibleDC(reference ? reference : screen));
  if (screen)
    ReleaseDC(nullptr, screen);
  if (!bitmap || !memory)
    return {};
  HDC dc = memory.get();
  // Deselected before the bitmap is handed out.
  std::optional<tolq::SelectedObject> drawing(std::in_place, dc, bitmap.get());
  {
    tolq::UniquePen pen(CreatePen(PS_SOLID, 1, kRecordFaceOutline));
    tolq::UniqueBrush brush(CreateSolidBrush(kRecordFaceFill));
    tolq::SelectedObject usePen(dc, pen.get());
    tolq::SelectedObject useBrush(dc, brush.get());
    Rectangle(dc, 0, 0, w, h);
  }
  Polyline3(dc, kRecordFaceOutline, {w - 2, 2}, {w - 2, h - 2}, {2, h - 2});
  Polyline3(dc, kRecordFaceInk, {w - 1, 0}, {w - 1, h - 1}, {0, h - 1});
  Polyline3(dc, kRecordFaceHighlight, {1, h - 2}, {1, 1}, {w - 1, 1});
  Polyline3(dc, kRecordFaceLight, {2, h - 2}, {2, 2}, {w - 2, 2});
  if (text) {
    tolq::UniqueFont font(CreateFontA(kFontHeight, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0,
                                      kFontName));
    tolq::SelectedObject useFont(dc, font.get());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, kRecordFaceInk);
    RECT area{kTextMargin, kTextMargin, w - kTextMargin, h - kTextMargin};
    // Centred horizontally only; the text starts at the top margin. DT_NOPREFIX keeps an ampersand
    // visible.
    DrawTextA(dc, text, static_cast<int>(std::strlen(text)), &area, DT_CENTER | DT_NOPREFIX);
  }
  drawing.reset();
  return bitmap;
}

}  // namespace tolq::db
