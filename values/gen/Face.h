// The face bitmaps of the generated components: light grey with a white highlight on the
// left and top edges and a dark grey shadow on the right and bottom edges, texts in "Small
// Fonts" on a transparent background, wires in the colour of their format.
//
//   FaceCanvas face(reference, 16, 17);
//   face.Bevel();
//   face.Line(wire, {{0, 8}, {2, 8}});
//   HBITMAP bitmap = face.Bitmap();   // owned by the canvas
#pragma once
#include <windows.h>

#include <initializer_list>
#include <optional>

#include "base/Handles.h"

namespace tolq::gen {

inline constexpr COLORREF kFaceBackground = RGB(192, 192, 192);
inline constexpr COLORREF kFaceHighlight = RGB(255, 255, 255);
inline constexpr COLORREF kFaceShadow = RGB(128, 128, 128);
inline constexpr COLORREF kFaceInk = RGB(0, 0, 0);
inline constexpr char kFaceFont[] = "Small Fonts";

class FaceCanvas {
 public:
  // A bitmap compatible with `reference` (the screen when null).
  FaceCanvas(HDC reference, int width, int height);
  FaceCanvas(const FaceCanvas&) = delete;
  FaceCanvas& operator=(const FaceCanvas&) = delete;
  ~FaceCanvas();

  bool Ready() const { return selected_.has_value(); }
  int Width() const { return width_; }
  int Height() const { return height_; }
  HDC Dc() const { return dc_.get(); }
  // The drawn bitmap, deselected from the canvas (null when the canvas could not be made).
  HBITMAP Bitmap();

  // A rectangle drawn with pen and brush of one colour (right and bottom edges excluded).
  void Fill(const RECT& rect, COLORREF colour);
  // A polyline, its end point excluded.
  void Line(COLORREF colour, std::initializer_list<POINT> points);
  // A closed polygon filled with `fill` and outlined with `outline`.
  void Polygon(COLORREF fill, COLORREF outline, std::initializer_list<POINT> points);
  // A text in "Small Fonts" of the given height (negative: character height).
  void Text(int x, int y, const char* text, int fontHeight, COLORREF colour = kFaceInk);
  // Background and the bevelled frame: the light grey rectangles (0,0)-(W,H) and
  // (2,2)-(W-2,H-2), white (1,H-2)-(1,1)-(W-1,1), dark grey (2,H-2)-(W-2,H-2)-(W-2,0).
  void Bevel();
  // The small black plus sign: a vertical stroke from (x, top) to (x, top + 3) and a
  // horizontal one between (left, top + 1) and (right, top + 1), both end points excluded.
  void Plus(int x, int top, int fromX, int toX);

 private:
  int width_;
  int height_;
  tolq::UniqueMemoryDc dc_;
  tolq::UniqueBitmap bitmap_;
  std::optional<tolq::SelectedObject> selected_;
};

}  // namespace tolq::gen
