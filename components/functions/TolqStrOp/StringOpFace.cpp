/*
 * Paints the component's face into a new bitmap that the caller then owns. DrawStringOpFace makes
 * the bitmap and a memory context, fills the field, draws the frame through Line and sets the text
 * last. The drawing has its own block so that the selections end before the bitmap is released.
 */
#include "base/Handles.h"
#include "StringOp.h"

namespace tolq::strop {

namespace {

constexpr COLORREF kFaceGreen = RGB(0, 255, 0);
constexpr COLORREF kFaceWhite = RGB(255, 255, 255);
constexpr COLORREF kFaceGrey = RGB(128, 128, 128);
constexpr COLORREF kFaceBlack = RGB(0, 0, 0);
constexpr int kFacePoints = 9;
constexpr int kBold = 700;

// Polyline leaves out the last point, which is why the dark edge in DrawStringOpFace runs on to y
// = -1 to fill row 0.
void Line(HDC dc, COLORREF colour, std::initializer_list<POINT> points) {
  tolq::UniquePen pen(CreatePen(PS_SOLID, 1, colour));
  tolq::SelectedObject selected(dc, pen.get());
  Polyline(dc, points.begin(), static_cast<int>(points.size()));
}

}  // namespace

HBITMAP DrawStringOpFace(HDC reference, int width, int height) {
  if (!reference || width <= 0 || height <= 0)
    return nullptr;
  // Made from the reference, because a new memory context holds a monochrome bitmap and would give
  // a monochrome face.
  tolq::UniqueBitmap face(CreateCompatibleBitmap(reference, width, height));
  tolq::UniqueMemoryDc dc(CreateCompatibleDC(reference));
  if (!face || !dc)
    return nullptr;
  {
    tolq::SelectedObject bitmap(dc.get(), face.get());
    {
      tolq::UniquePen white(CreatePen(PS_SOLID, 1, kFaceWhite));
      tolq::UniqueBrush green(CreateSolidBrush(kFaceGreen));
      tolq::SelectedObject pen(dc.get(), white.get());
      tolq::SelectedObject brush(dc.get(), green.get());
      Rectangle(dc.get(), 1, 1, width - 1, height - 1);
    }
    Line(dc.get(), kFaceGrey, {{2, height - 2}, {width - 2, height - 2}, {width - 2, 1}});
    Line(dc.get(), kFaceGrey, {{0, height - 1}, {0, 0}, {width - 1, 0}});
    // The dark edge along the bottom and the right, inside the bitmap.
    Line(dc.get(), kFaceBlack, {{1, height - 1}, {width - 1, height - 1}, {width - 1, -1}});

    // At 96 dots per inch, nine points give MulDiv(9, 96, 72) = 12; the minus sign asks for
    // character height, not cell height.
    tolq::UniqueFont font(CreateFontA(-MulDiv(kFacePoints, GetDeviceCaps(dc.get(), LOGPIXELSY), 72), 0, 0, 0, kBold,
                                      FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                                      DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, "Arial"));
    tolq::SelectedObject selectedFont(dc.get(), font.get());
    SetTextColor(dc.get(), kFaceBlack);
    SetBkColor(dc.get(), kFaceGreen);
    SetBkMode(dc.get(), OPAQUE);
    RECT text{2, 2, width - 2, height - 2};
    DrawTextA(dc.get(), "abc", 3, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
  return face.release();
}

}  // namespace tolq::strop
