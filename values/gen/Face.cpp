/*
 * Draws small pictures into a memory bitmap with GDI. The constructor creates the bitmap and its
 * device context and selects one into the other; the drawing calls then paint on it, and Bitmap
 * takes it out of the context for use elsewhere, so it belongs after the last drawing call.
 */
#include "Face.h"

namespace tolq::gen {

FaceCanvas::FaceCanvas(HDC reference, int width, int height) : width_(width), height_(height) {
  if (width <= 0 || height <= 0)
    return;
  // The screen's context is fetched, and later released, only when the caller gave none. The
  // bitmap is made from that base, since a new memory context is monochrome.
  HDC screen = reference ? nullptr : GetDC(nullptr);
  HDC base = reference ? reference : screen;
  bitmap_.reset(CreateCompatibleBitmap(base, width, height));
  dc_.reset(CreateCompatibleDC(base));
  if (screen)
    ReleaseDC(nullptr, screen);
  if (bitmap_ && dc_)
    selected_.emplace(dc_.get(), bitmap_.get());
}

FaceCanvas::~FaceCanvas() = default;

HBITMAP FaceCanvas::Bitmap() {
  // A bitmap still selected cannot be selected into another context. The canvas keeps ownership of
  // the handle.
  selected_.reset();
  return bitmap_.get();
}

void FaceCanvas::Fill(const RECT& rect, COLORREF colour) {
  if (!Ready())
    return;
  // The pen has the fill colour because Rectangle also draws a border; right and bottom are
  // excluded.
  tolq::UniquePen pen(CreatePen(PS_SOLID, 1, colour));
  tolq::UniqueBrush brush(CreateSolidBrush(colour));
  tolq::SelectedObject usePen(dc_.get(), pen.get());
  tolq::SelectedObject useBrush(dc_.get(), brush.get());
  Rectangle(dc_.get(), rect.left, rect.top, rect.right, rect.bottom);
}

void FaceCanvas::Line(COLORREF colour, std::initializer_list<POINT> points) {
  if (!Ready())
    return;
  tolq::UniquePen pen(CreatePen(PS_SOLID, 1, colour));
  tolq::SelectedObject usePen(dc_.get(), pen.get());
  // Polyline leaves out the last point.
  Polyline(dc_.get(), points.begin(), static_cast<int>(points.size()));
}

void FaceCanvas::Polygon(COLORREF fill, COLORREF outline, std::initializer_list<POINT> points) {
  if (!Ready())
    return;
  tolq::UniquePen pen(CreatePen(PS_SOLID, 1, outline));
  tolq::UniqueBrush brush(CreateSolidBrush(fill));
  tolq::SelectedObject usePen(dc_.get(), pen.get());
  tolq::SelectedObject useBrush(dc_.get(), brush.get());
  ::Polygon(dc_.get(), points.begin(), static_cast<int>(points.size()));
}

void FaceCanvas::Text(int x, int y, const char* text, int fontHeight, COLORREF colour) {
  if (!Ready() || !text)
    return;
  tolq::UniqueFont font(CreateFontA(fontHeight, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, kFaceFont));
  tolq::SelectedObject useFont(dc_.get(), font.get());
  SetBkMode(dc_.get(), TRANSPARENT);
  SetBkColor(dc_.get(), kFaceBackground);
  SetTextColor(dc_.get(), colour);
  TextOutA(dc_.get(), x, y, text, lstrlenA(text));
}

void FaceCanvas::Bevel() {
  const int w = width_, h = height_;
  Fill({0, 0, w, h}, kFaceBackground);
  Fill({2, 2, w - 2, h - 2}, kFaceBackground);
  Line(kFaceHighlight, {{1, h - 2}, {1, 1}, {w - 1, 1}});
  Line(kFaceShadow, {{2, h - 2}, {w - 2, h - 2}, {w - 2, 0}});
}

void FaceCanvas::Plus(int x, int top, int fromX, int toX) {
  // The end point is not drawn, so this covers three pixels and the bar crosses the middle one.
  Line(kFaceInk, {{x, top}, {x, top + 3}});
  Line(kFaceInk, {{fromX, top + 1}, {toX, top + 1}});
}

}  // namespace tolq::gen
