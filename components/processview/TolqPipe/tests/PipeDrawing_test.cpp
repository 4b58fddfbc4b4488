// The pipe drawn into a memory DC with a DIB section, probed pixel by pixel: the gradient
// along a section, the animation's step, the plain fill with its frames, the markers, and a
// U-turn shorter than the pipe is wide.
#include "PipeDrawing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "base/Handles.h"

namespace tolq::pipe {
namespace {

constexpr SIZE kDrawingWindow{300, 150};
constexpr COLORREF kBackground = RGB(0, 0, 0);

// A 32-bit top-down picture in a memory DC, black to begin with.
class Picture {
 public:
  explicit Picture(SIZE size) : size_(size), dc_(CreateCompatibleDC(nullptr)) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = size.cx;
    info.bmiHeader.biHeight = -size.cy;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    bitmap_.reset(CreateDIBSection(dc_.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    bits_ = static_cast<std::uint32_t*>(bits);
    selected_ = SelectObject(dc_.get(), bitmap_.get());
    RECT all{0, 0, size.cx, size.cy};
    UniqueBrush brush(CreateSolidBrush(kBackground));
    FillRect(dc_.get(), &all, brush.get());
  }
  ~Picture() { SelectObject(dc_.get(), selected_); }
  HDC dc() const { return dc_.get(); }
  COLORREF At(int x, int y) const {
    GdiFlush();
    const std::uint32_t v = bits_[y * size_.cx + x];
    return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
  }

 private:
  SIZE size_;
  UniqueMemoryDc dc_;
  UniqueBitmap bitmap_;
  HGDIOBJ selected_ = nullptr;
  std::uint32_t* bits_ = nullptr;
};

std::vector<PipeSection> Layout(std::vector<PipePoint> points, const PipeLook& look) {
  NormalisePoints(points);
  return LayoutSections(points, kDrawingWindow, PipeWidths{look.pipeWidth, look.outerFrame});
}

PipeLook GradientLook() {
  PipeLook look;
  look.gradient = true;
  look.innerFrame = 0;
  look.outerFrame = 5;
  look.table = BuildGradient(RGB(255, 255, 255));
  return look;
}

COLORREF Grey(int v) { return RGB(v, v, v); }

// The first section of the default pipe runs right from x = 30 on y = 30: one line per pixel,
// entry i of the table at x = 30 + i, the table repeating after 32 pixels.
TEST(PipeDrawing, WhiteGradientRunsDarkBrightDarkAlongTheSection) {
  const PipeLook look = GradientLook();
  Picture picture(kDrawingWindow);
  FlowPhase phase;
  DrawPipe(picture.dc(), Layout(DefaultPoints(), look), look, PipeMarkers{}, phase);
  const struct {
    int x;
    int value;
  } probes[] = {{33, 175}, {38, 255}, {45, 255}, {53, 255}, {61, 127}, {62, 127}, {63, 143}, {70, 255}};
  for (const auto& p : probes) {
    EXPECT_EQ(picture.At(p.x, 30), Grey(p.value)) << "x = " << p.x;
    EXPECT_EQ(picture.At(p.x, 12), Grey(p.value)) << "across the band, x = " << p.x;
  }
  EXPECT_EQ(picture.At(90, 2), kBackground) << "outside the band";
  EXPECT_EQ(phase.value, 0) << "no animation, no step";
}

TEST(PipeDrawing, AnimatedFramesDifferByOneStepOfTheTable) {
  PipeLook look = GradientLook();
  look.animation = true;
  const std::vector<PipeSection> sections = Layout(DefaultPoints(), look);
  FlowPhase phase{5};
  Picture first(kDrawingWindow);
  DrawPipe(first.dc(), sections, look, PipeMarkers{}, phase);
  EXPECT_EQ(phase.value, 4) << "forward flow steps the phase down";
  Picture second(kDrawingWindow);
  DrawPipe(second.dc(), sections, look, PipeMarkers{}, phase);
  // x = 33 is the fourth line of the band.
  EXPECT_EQ(first.At(33, 30), look.table[5 + 3]);
  EXPECT_EQ(second.At(33, 30), look.table[4 + 3]);
  EXPECT_NE(first.At(33, 30), second.At(33, 30));

  look.forward = false;
  FlowPhase backward{31};
  Picture third(kDrawingWindow);
  DrawPipe(third.dc(), sections, look, PipeMarkers{}, backward);
  EXPECT_EQ(backward.value, 0) << "backward flow steps up, 0 after 31";
  FlowPhase wraps{0};
  wraps.Advance(true);
  EXPECT_EQ(wraps.value, 31);
}

TEST(PipeDrawing, PlainFillWithOuterAndInnerFrames) {
  PipeLook look;
  look.fill = RGB(0, 0, 255);
  look.outer = RGB(255, 0, 0);
  look.inner = RGB(0, 255, 0);
  look.innerFrame = 2;
  look.outerFrame = 5;
  Picture picture(kDrawingWindow);
  FlowPhase phase;
  DrawPipe(picture.dc(), Layout(DefaultPoints(), look), look, PipeMarkers{}, phase);
  EXPECT_EQ(picture.At(90, 30), look.fill) << "inside the band";
  EXPECT_EQ(picture.At(90, 5), look.outer) << "the upper wall";
  EXPECT_EQ(picture.At(90, 55), look.outer) << "the lower wall";
  EXPECT_EQ(picture.At(30, 30), look.outer) << "the pipe's closed start";
  EXPECT_EQ(picture.At(150, 75), look.fill) << "inside the second section";
  EXPECT_EQ(picture.At(150, 120), look.inner) << "the joint across the second bend";
  EXPECT_EQ(picture.At(160, 120), look.fill) << "beside the joint";
  EXPECT_EQ(picture.At(125, 100), look.outer) << "the second section's right-hand wall";
  EXPECT_EQ(picture.At(160, 40), look.fill) << "the first bend, outside its joint";
  EXPECT_EQ(picture.At(100, 100), kBackground) << "inside the turn, beyond the walls";
}

TEST(PipeDrawing, InnerFramesMarkTheJointsBetweenSections) {
  PipeLook look;
  look.fill = RGB(0, 0, 255);
  look.inner = RGB(0, 255, 0);
  look.innerFrame = 2;
  look.outerFrame = 0;
  // Two sections in a row: the joint at x = 150 lies inside one straight band.
  Picture picture(kDrawingWindow);
  FlowPhase phase;
  DrawPipe(picture.dc(), Layout({{0, 50}, {50, 50}, {100, 50}}, look), look, PipeMarkers{}, phase);
  EXPECT_EQ(picture.At(150, 75), look.inner);
  EXPECT_EQ(picture.At(100, 75), look.fill);
}

TEST(PipeDrawing, MarkersInvertOnlyWhenShown) {
  PipeLook look;
  look.innerFrame = 0;
  look.outerFrame = 0;
  const std::vector<PipeSection> sections = Layout(DefaultPoints(), look);
  FlowPhase phase;
  Picture plain(kDrawingWindow);
  DrawPipe(plain.dc(), sections, look, PipeMarkers{false, 0}, phase);
  Picture marked(kDrawingWindow);
  DrawPipe(marked.dc(), sections, look, PipeMarkers{true, 0}, phase);
  // Without frames the area is inset by 25: the first section runs from (25, 25) to
  // (150, 25). The selected first section's arrowhead: base at its midpoint (87, 25), tip 12
  // further.
  EXPECT_EQ(plain.At(90, 25), RGB(255, 255, 255));
  EXPECT_EQ(marked.At(90, 25), RGB(0, 0, 0)) << "the white fill inverted under the arrow";
  // The bar from the start towards the number, on the centre line.
  EXPECT_EQ(marked.At(40, 25), RGB(0, 0, 0));
  EXPECT_EQ(marked.At(40, 35), RGB(255, 255, 255)) << "away from the centre line";
  // The unselected third section's arrow: base at (212, 125), tip 8 further.
  EXPECT_EQ(marked.At(214, 125), RGB(0, 0, 0));
  EXPECT_EQ(plain.At(214, 125), RGB(255, 255, 255));
}

// Right, down by less than the pipe is wide, back left: the inner wall of the short section
// ends before it starts. The walk ends and the band is drawn.
TEST(PipeDrawing, UTurnShorterThanThePipePaintsAndReturns) {
  PipeLook look = GradientLook();
  look.animation = true;
  const std::vector<PipeSection> sections = Layout({{0, 0}, {100, 0}, {100, 20}, {0, 20}}, look);
  ASSERT_EQ(sections.size(), 3u);
  ASSERT_LT(sections[1].end.y - sections[1].start.y, look.pipeWidth);
  Picture picture(kDrawingWindow);
  FlowPhase phase;
  DrawPipe(picture.dc(), sections, look, PipeMarkers{}, phase);
  EXPECT_NE(picture.At(200, 30), kBackground);
  EXPECT_NE(picture.At(200, 60), kBackground);
  Picture marked(kDrawingWindow);
  DrawPipe(marked.dc(), sections, look, PipeMarkers{true, 1}, phase);
  EXPECT_NE(marked.At(200, 60), kBackground) << "with the markers too";
}

}  // namespace
}  // namespace tolq::pipe
