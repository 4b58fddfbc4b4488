// The process-visualisation library: the text forms of its properties, the fill-level and
// seven-segment pictures drawn into memory device contexts and metafiles, the properties by
// id through the components' inputs in a real engine, their windows in a host window, and
// their state records.
#include <gtest/gtest.h>

#include <windows.h>
#include <dlgs.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <functional>
#include <optional>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "FStand.h"
#include "FStandDraw.h"
#include "testing/framework/FakeWindowRegistry.h"
#include "framework/FrameworkRes.h"
#include "testing/framework/GuardedBuffer.h"
#include "base/Handles.h"
#include "engine/src/Instance.h"
#include "testing/framework/HostWindow.h"
#include "Led.h"
#include "testing/framework/MenuChooser.h"
#include "framework/PopupEdit.h"
#include "Torte.h"
#include "TorteDraw.h"
#include "Zeiger.h"
#include "ZeigerDraw.h"
#include "LedDraw.h"
#include "framework/LibraryServer.h"
#include "testing/framework/MessageBoxCapture.h"
#include "testing/framework/PointerHeld.h"
#include "base/NumberText.h"
#include "PageFields.h"
#include "PropertyText.h"
#include "TolqPViewRes.h"
#include "testing/framework/recording/LibraryInEngine.h"
#include "testing/framework/recording/RecorderWiring.h"
#include "testing/framework/recording/RecordingLibrary.h"
#include "testing/framework/SheetDriver.h"
#include "testing/framework/SavedState.h"
#include "framework/SubclassRegistry.h"
#include "TolqPView.h"
#include "framework/WindowMap.h"

namespace tolq::pview {
namespace {

using tolq::engine::Instance;
using tolq::testlib::RecordingElement;

// Every ordered comparison and every equality test with this value is false, its own included.
// Results that should be NaN are therefore checked with std::isnan or through their text;
// EXPECT_EQ on the number itself would fail even for a correct result.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// ---- Text forms -------------------------------------------------------------------------
TEST(PropertyText, FlagsAreExactlyTrueOrFalse) {
  // The match is exact: no change of case and no trimming, so "true" and "TRUE " both read as
  // kOther, and so do the empty text and a null pointer. The property tests below rely on this
  // when they send "true" or "yes" and expect the old flag to stay.
  const struct {
    const char* text;
    FlagText flag;
  } cases[] = {{"TRUE", FlagText::kTrue}, {"FALSE", FlagText::kFalse}, {"true", FlagText::kOther},
               {"TRUE ", FlagText::kOther}, {"1", FlagText::kOther},   {"", FlagText::kOther},
               {nullptr, FlagText::kOther}};
  for (const auto& c : cases)
    EXPECT_EQ(ReadFlag(c.text), c.flag) << (c.text ? c.text : "(null)");
}

TEST(PropertyText, ColoursClampTheirThreePartsAndIgnoreTheRest) {
  // The length bounds what is read, whatever follows in the text: "10,20,30" with length 5 ends
  // after "10,20" and leaves blue at 0, and a length of -4 reads nothing. Each part is limited to
  // 0..255 by itself, so "300,-5" gives 255, 0 and, with no third part, 0. A part without digits
  // counts as 0, and a fourth part is ignored.
  const struct {
    const char* text;
    int length;
    COLORREF color;
  } cases[] = {
      {"300,-5", 6, RGB(255, 0, 0)},       {"10,20,30,40", 11, RGB(10, 20, 30)}, {"10,20,30", 11, RGB(10, 20, 30)},
      {"10,20,30", 5, RGB(10, 20, 0)},     {" 7, +8,x9", 9, RGB(7, 8, 0)},      {"", 0, RGB(0, 0, 0)},
      {"1,2,3", -4, RGB(0, 0, 0)},         {"99999999999999,1", 16, RGB(255, 1, 0)},
      {"-,,-", 4, RGB(0, 0, 0)},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ReadColor(c.text, c.length), c.color) << c.text << " / " << c.length;
  EXPECT_EQ(ColorAnswer(RGB(10, 20, 30)), "10,20,30");
}

TEST(PropertyText, NumbersAreReadInSinglePrecision) {
  // Values pass through a float, so "0.1" comes back as 0.1f widened to double and 1e300, beyond
  // the float range, becomes infinity. Reading stops at the first character that no longer fits.
  // The words "nan" and "inf" read as 0, while the runtime's own forms such as "1.#INF" are
  // understood, because those are what an answer contains.
  const struct {
    const char* text;
    double value;
  } cases[] = {{"0.1", static_cast<double>(0.1f)},
               {"-2.5e3xyz", -2500.0},
               {"abc", 0.0},
               {"", 0.0},
               {"nan", 0.0},
               {"inf", 0.0},
               {"1e300", kInf},
               {"-1e300", -kInf},
               {"1.#INF", kInf}};
  for (const auto& c : cases)
    EXPECT_EQ(ReadSingle(c.text), c.value) << c.text;
  EXPECT_TRUE(std::isnan(ReadSingle("1.#QNAN")));
  // The widened 0.1f is about 0.100000001490116. The answer is rounded to few enough digits to
  // hide that, so a user who sets 0.1 reads 0.1 back.
  EXPECT_EQ(NumberAnswer(ReadSingle("0.1")), "0.1");
  // The exponent has three digits. The display test and the engine tests expect the same form, so
  // a change of the number formatting shows in several places at once.
  EXPECT_EQ(NumberAnswer(1e20), "1e+020");
  // An answer read back gives the same value.
  for (double value : {kInf, -kInf, 0.25, -1.0})
    EXPECT_EQ(ReadSingle(NumberAnswer(value).c_str()), value) << value;
}

TEST(PropertyText, IntegersTakeBlanksSignAndDigits) {
  // Digits after leading blanks and one sign are read up to the first other character: "  -42x"
  // gives -42, and "x1" gives 0 because it starts with something else. Numbers beyond the int
  // range end at INT_MAX or INT_MIN instead of wrapping round.
  const struct {
    const char* text;
    int value;
  } cases[] = {{"  -42x", -42}, {"+7", 7}, {"x1", 0}, {"", 0}, {nullptr, 0}, {"99999999999999999999", INT_MAX},
               {"-99999999999999999999", INT_MIN}};
  for (const auto& c : cases)
    EXPECT_EQ(ReadInteger(c.text), c.value) << (c.text ? c.text : "(null)");
}

// ---- Drawing helpers ----------------------------------------------------------------------
// A 32-bit DIB section selected into a memory DC, read pixel by pixel.
class Canvas {
 public:
  // The members up to bits_ are initialised before the body runs, so bits_ is already null when
  // CreateDIBSection stores the pixel address in it. The bitmap and its selection are made in the
  // body because they need the device context and the filled header.
  Canvas(int width, int height) : width_(width), height_(height), dc_(CreateCompatibleDC(nullptr)) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // A negative height makes the section top-down, so row 0 is the top row. At() relies on it:
    // with the usual positive height the rows would be stored from the bottom and each probe would
    // read the mirrored line.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    // With 32 bits a row has no padding, so one row is exactly width_ pixels and the index y *
    // width_ + x holds for odd widths too.
    info.bmiHeader.biBitCount = 32;
    bitmap_.reset(CreateDIBSection(dc_.get(), &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits_), nullptr, 0));
    selected_.emplace(dc_.get(), bitmap_.get());
  }
  HDC dc() const { return dc_.get(); }
  COLORREF At(int x, int y) const {
    // GDI may still hold drawing calls in its batch. Reading the section's memory directly needs
    // this flush first, or a probe could see the picture before the last calls.
    GdiFlush();
    // There is no bounds check, so a probe has to lie inside the canvas: 0 <= x < width_ and 0 <=
    // y < height_.
    const std::uint32_t pixel = bits_[y * width_ + x];
    // The section stores a pixel as 0x00RRGGBB while a COLORREF is 0x00BBGGRR, so red and blue
    // change places here. A red pixel 0x00FF0000 becomes RGB(255, 0, 0), which is 0x000000FF.
    return RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
  }

 private:
  int width_, height_;
  tolq::UniqueMemoryDc dc_;
  tolq::UniqueBitmap bitmap_;
  // Declared after the bitmap and the device context on purpose: members are destroyed in reverse
  // order, so the selection ends first, then the bitmap goes, then the context. GDI does not
  // delete a bitmap that is still selected. It is optional because it can be made only in the
  // constructor's body.
  std::optional<tolq::SelectedObject> selected_;
  std::uint32_t* bits_ = nullptr;
};

// A text of a picture where it was drawn (its reference point) and in which colour.
struct PlacedText {
  std::string text;
  POINT at;
  COLORREF color;
};

// The records of a picture drawn into an enhanced metafile.
struct MetafileRecords {
  std::vector<std::string> texts;
  std::vector<PlacedText> placed;  // the same texts in the same order
  // Follows the colour records while the file is enumerated, so a text gets the colour set by the
  // last such record before it. It starts black, the text colour a new device context has.
  COLORREF textColor = RGB(0, 0, 0);
  // A polyline of n points counts as n - 1 segments, so that one polyline of 5 points and four
  // LineTo calls both add 4. The limits on the number of ticks are checked against this sum.
  int lines = 0;      // LineTo and polyline segments
  int ellipses = 0;
  int arcs = 0;
  int polygons = 0;   // polygon regions
  int pies = 0;
  // Counts whole texts that match exactly: looking for "1" does not find "10". A text that the
  // drawing splits into several output calls is held as several entries and would not be found as
  // one.
  int Count(const std::string& text) const {
    int n = 0;
    for (const std::string& t : texts)
      n += t == text;
    return n;
  }
};

// Called once per record in drawing order, with the MetafileRecords to fill in the last parameter.
// That order matters: colour records have to be seen before the texts they apply to, and the tests
// compare the texts in the order they were drawn.
int CALLBACK CollectRecord(HDC, HANDLETABLE*, const ENHMETARECORD* record, int, LPARAM data) {
  auto* out = reinterpret_cast<MetafileRecords*>(data);
  switch (record->iType) {
    case EMR_EXTTEXTOUTA: {
      const auto* text = reinterpret_cast<const EMREXTTEXTOUTA*>(record);
      // The offset counts bytes from the start of the whole record, not from the emrtext member,
      // so it is added to the record's own address. The wide case below does the same before it
      // casts to wchar_t.
      const char* chars = reinterpret_cast<const char*>(record) + text->emrtext.offString;
      // The length comes from the record, since the characters stored there need not end with a
      // zero.
      out->texts.emplace_back(chars, text->emrtext.nChars);
      const POINTL at = text->emrtext.ptlReference;
      out->placed.push_back({out->texts.back(), POINT{at.x, at.y}, out->textColor});
      break;
    }
    case EMR_EXTTEXTOUTW: {
      const auto* text = reinterpret_cast<const EMREXTTEXTOUTW*>(record);
      const auto* chars =
          reinterpret_cast<const wchar_t*>(reinterpret_cast<const char*>(record) + text->emrtext.offString);
      // Each wide character is cut to its low byte. That keeps digits, ASCII words and Latin-1
      // letters, which is enough for the texts compared here; an expected text with characters
      // above 0xFF could not be told apart this way.
      std::string narrow;
      for (DWORD i = 0; i < text->emrtext.nChars; ++i)
        narrow.push_back(static_cast<char>(chars[i]));
      out->texts.push_back(narrow);
      const POINTL at = text->emrtext.ptlReference;
      out->placed.push_back({narrow, POINT{at.x, at.y}, out->textColor});
      break;
    }
    case EMR_SETTEXTCOLOR: out->textColor = reinterpret_cast<const EMRSETTEXTCOLOR*>(record)->crColor; break;
    case EMR_LINETO: ++out->lines; break;
    case EMR_POLYLINE16: out->lines += static_cast<int>(reinterpret_cast<const EMRPOLYLINE16*>(record)->cpts) - 1; break;
    case EMR_POLYLINE: out->lines += static_cast<int>(reinterpret_cast<const EMRPOLYLINE*>(record)->cptl) - 1; break;
    case EMR_ELLIPSE: ++out->ellipses; break;
    case EMR_ARC: ++out->arcs; break;
    case EMR_PIE: ++out->pies; break;
    default: break;
  }
  // A value other than zero lets the enumeration go on. Returning 0 would stop it after the first
  // record and leave the counts short.
  return 1;
}

// The records of what draw(dc) draws into an enhanced metafile.
template <class Draw>
MetafileRecords RecordDrawing(Draw draw) {
  // Without a file name the metafile lives in memory, and without a reference context the current
  // display serves as the reference device. Nothing is written to disk.
  HDC dc = CreateEnhMetaFileA(nullptr, nullptr, nullptr, nullptr);
  draw(dc);
  // Closing ends the recording and turns the device context into a file handle; dc must not be
  // used after this. The enumeration needs that handle, so the records can be read only once draw
  // has finished.
  HENHMETAFILE file = CloseEnhMetaFile(dc);
  MetafileRecords records;
  // No device context is needed here because the callback only inspects the records and plays none
  // of them.
  EnumEnhMetaFile(nullptr, file, &CollectRecord, &records, nullptr);
  DeleteEnhMetaFile(file);
  return records;
}

COLORREF FsColor(int entry) { return kFStandDefaultColors[entry]; }

// The base for tests that compare single pixels or count texts. Without shading each band has one
// plain colour that can be compared with its colour entry, and without labels no text lies over a
// probe or appears among the records.
FStandProps FlatProps() {
  FStandProps p = DefaultFStandProps();
  p.shading = 0;
  p.labels = 0;
  return p;
}

// ---- Fill-level geometry ------------------------------------------------------------------
TEST(FStandGeometry, TickLengthFollowsTheWidth) {
  // The pairs sit on the borders of the steps, where each upper border still belongs to the lower
  // step: 50 gives 2 but 51 gives 4, and 400 gives 12 but 401 gives 20. DrawFStand returns the
  // tick length it used, so the loop also proves that drawing and calculation agree.
  const struct {
    int width, tick;
  } cases[] = {{50, 2}, {51, 4}, {100, 4}, {200, 8}, {400, 12}, {401, 20}};
  for (const auto& c : cases) {
    EXPECT_EQ(AutoTickLength(c.width), c.tick) << c.width;
    FStandProps p = FlatProps();
    Canvas canvas(c.width, 100);
    EXPECT_EQ(DrawFStand(canvas.dc(), c.width, 100, p, kFStandDefaultColors), c.tick) << c.width;
  }
}

TEST(FStandGeometry, DefaultsIn120By100) {
  const FStandProps p = FlatProps();
  // Worked through for 120 x 100 with margins 4 and 10: the column runs from y 10 to 90, so 80
  // pixels stand for the range -1..1. The value 0 lies half way at 50, the lower band's top -0.5
  // at 70 and the upper band's bottom 0.5 at 30. The scale line stands at 116 - 1, and the column
  // ends 8 + 2 + 4 pixels before 116, at 102.
  const ColumnGeometry g = ComputeColumnGeometry(p, 120, 100, nullptr);
  EXPECT_EQ(g.tick, 8);
  EXPECT_EQ(g.left, 4);
  EXPECT_EQ(g.top, 10);
  EXPECT_EQ(g.bottom, 90);
  EXPECT_EQ(g.scaleX, 116 - 1);
  EXPECT_EQ(g.right, 116 - (8 + 2 + 4) - 0);
  EXPECT_EQ(g.yValue, 50);
  EXPECT_EQ(g.yLower, 70);
  EXPECT_EQ(g.yUpper, 30);
  EXPECT_TRUE(g.lowerRange && g.lowerLine && g.upperRange && g.upperLine);
}

TEST(FStandGeometry, BoundsOutsideTheRangeHideItsBandAndLine) {
  FStandProps p = FlatProps();
  // Both bounds leave the scale of -1..1, one below and one above. The band and its line disappear
  // together, although the flags that ask for them are still set in the properties.
  p.lowerTop = -2;
  p.upperBottom = 1.5;
  const ColumnGeometry g = ComputeColumnGeometry(p, 120, 100, nullptr);
  EXPECT_FALSE(g.lowerRange || g.lowerLine || g.upperRange || g.upperLine);
}

TEST(FStandGeometry, CylinderEllipses) {
  FStandProps p = FlatProps();
  p.columnType = static_cast<std::int32_t>(ColumnType::kCylinder);
  ColumnGeometry g = ComputeColumnGeometry(p, 120, 100, nullptr);
  // The ellipse's height is the depth in percent of the column's 80 pixels: 35 % gives 28, half of
  // it 14, so the centres lie 14 inside the ends at 24 and 76. With a depth of 100 the ellipse is
  // 80 high and both centres meet at 50.
  EXPECT_EQ(g.e, 28);
  EXPECT_EQ(g.h, 14);
  EXPECT_EQ(g.yTopCentre, 24);
  EXPECT_EQ(g.yBottomCentre, 76);
  p.depth = 100;
  g = ComputeColumnGeometry(p, 120, 100, nullptr);
  EXPECT_EQ(g.e, 80);
  EXPECT_EQ(g.yTopCentre, 10 + 40);
  EXPECT_EQ(g.yBottomCentre, 90 - 40);
}

TEST(FStandGeometry, ScaleTicksStayBounded) {
  // A thousandth of the range when the interval would give more than 1000 ticks.
  EXPECT_DOUBLE_EQ(ScaleStep(0, 1e6, 1), 1000);
  EXPECT_EQ(ScaleStep(0, 1, 0.25), 0.25);
  // An interval of 0 or below cannot advance along the scale, so it is replaced by a thousandth of
  // the range just as one that is too fine.
  EXPECT_DOUBLE_EQ(ScaleStep(0, 1, -1), 0.001);
  // The count has some room because the ticks come from repeated addition, where rounding may gain
  // or lose one at the end.
  EXPECT_NEAR(static_cast<double>(ScaleTicks(0, 1e6, 1, 10, 90).size()), 999, 2);
  // Inputs on which a plain loop of additions might not end. Near 1e17 neighbouring doubles are 16
  // apart, so adding 1 leaves the value unchanged. With NaN no comparison turns true, and 1e300
  // divided by 1e-300 overflows to infinity. The bound of 1002 has to hold without relying on the
  // loop reaching the highest value.
  const struct {
    double min, max, interval;
  } hostile[] = {{1e17, 1e17 + 1000, 1}, {kNaN, 1, 0.25}, {0, kInf, 0.25}, {-kInf, kInf, 1}, {0, 1, kNaN},
                 {1, 0, 0.25},          {0, 1e300, 1e-300}};
  for (const auto& c : hostile)
    EXPECT_LE(ScaleTicks(c.min, c.max, c.interval, 10, 90).size(), 1002u) << c.min << ".." << c.max;
}

TEST(FStandGeometry, PixelsSaturate) {
  // Converting a double that does not fit to int is undefined in C++, so the helper has to settle
  // these cases before the cast: NaN becomes 0 and huge values end at a large coordinate of the
  // same sign. Values in range are cut towards zero, so -2.7 gives -2 and not -3.
  EXPECT_EQ(SaturatedPixel(kNaN), 0);
  EXPECT_GT(SaturatedPixel(1e300), 1 << 26);
  EXPECT_LT(SaturatedPixel(-kInf), -(1 << 26));
  EXPECT_EQ(SaturatedPixel(-2.7), -2);
}

TEST(FStandShading, HlsOfTheNamedColours) {
  // The three numbers are hue, lightness and saturation, each on a scale up to 360. Grey 192 has a
  // lightness of 192 / 255 * 360, cut to 271, and no saturation; its hue has no meaning and is
  // fixed at 240. Pure red has lightness 180 and full saturation.
  EXPECT_EQ(RgbToHls(RGB(192, 192, 192)), (Hls{240, 271, 0}));
  EXPECT_EQ(RgbToHls(RGB(255, 0, 0)), (Hls{0, 180, 360}));
  // The whole numbers of the HLS form are coarser than the colour, so going there and back may
  // move a part by up to 2. The comparison has to allow this even for an unchanged colour.
  for (COLORREF color : kFStandDefaultColors) {
    const COLORREF back = HlsToRgb(RgbToHls(color));
    EXPECT_NEAR(GetRValue(back), GetRValue(color), 2) << std::hex << color;
    EXPECT_NEAR(GetGValue(back), GetGValue(color), 2) << std::hex << color;
    EXPECT_NEAR(GetBValue(back), GetBValue(color), 2) << std::hex << color;
  }
}

TEST(FStandShading, StripesCoverTheBandBrightestAtTwoThirds) {
  // The band from x 4 to 100 is 96 pixels wide. The first stripe is the brightest: an intensity of
  // 50 adds 50 % of 360 = 180 to the lightness, limited to 360, and the stripe ends at 4 + 2 * 96
  // / 3 = 68.
  const std::vector<ShadeStripe> stripes = ShadeStripes(RGB(64, 128, 128), 50, 4, 100);
  ASSERT_FALSE(stripes.empty());
  int covered = 0;
  for (const ShadeStripe& s : stripes)
    covered += s.right - s.left;
  EXPECT_EQ(covered, 96);
  const Hls base = RgbToHls(RGB(64, 128, 128));
  EXPECT_EQ(stripes.front().color, HlsToRgb({base.hue, std::min(base.lightness + 180, 360), base.saturation}));
  EXPECT_EQ(stripes.front().right, 4 + 2 * 96 / 3);
  // A band of no or negative width gives no stripes, so a very narrow window leaves nothing to
  // fill.
  EXPECT_TRUE(ShadeStripes(RGB(1, 2, 3), 50, 10, 10).empty());
  EXPECT_TRUE(ShadeStripes(RGB(1, 2, 3), 50, 10, 5).empty());
}

// ---- Fill-level pictures ------------------------------------------------------------------
struct ColumnProbe {
  int y;
  int entry;
};
struct FStandCase {
  const char* name;
  double min, max, value;
  std::vector<ColumnProbe> probes;  // at x = 50 (inside the column, left of the scale)
  const char* hint;                 // the hint's text, or null
};

TEST(FStandPicture, FlatColumnByValue) {
  // The probes follow from the 80 pixels between y 10 and 90. At value 0 the surface lies at y 50:
  // 20 and 40 above it are empty, 60 lies between the surface and the lower bound at 70, and 80 is
  // in the lower band. At value 1 the column is full, so 15 and 25, above the upper bound at 30,
  // take the upper band's colour.
  const FStandCase cases[] = {
      {"v = min", -1, 1, -1, {{20, kFsEmpty}, {60, kFsEmpty}, {85, kFsEmpty}}, nullptr},
      {"v at 50 %", -1, 1, 0, {{20, kFsEmpty}, {40, kFsEmpty}, {60, kFsFilled}, {80, kFsLower}}, nullptr},
      {"v = max", -1, 1, 1, {{15, kFsUpper}, {25, kFsUpper}, {50, kFsFilled}, {80, kFsLower}}, nullptr},
      {"v = max + 1", -1, 1, 2, {}, "OUT OF RANGE"},
      {"v = min - 1", -1, 1, -2, {}, "OUT OF RANGE"},
  };
  for (const FStandCase& c : cases) {
    SCOPED_TRACE(c.name);
    FStandProps p = FlatProps();
    p.minValue = c.min;
    p.maxValue = c.max;
    p.value = c.value;
    // Each row is drawn twice with the same properties: into pixels for the colours and into a
    // metafile for the hint. Pixels cannot say which text was written, and metafile records cannot
    // say which colour finally lies on top.
    Canvas canvas(120, 100);
    DrawFStand(canvas.dc(), 120, 100, p, kFStandDefaultColors);
    for (const ColumnProbe& probe : c.probes)
      EXPECT_EQ(canvas.At(50, probe.y), FsColor(probe.entry)) << "y " << probe.y;
    const MetafileRecords records = RecordDrawing([&](HDC dc) { DrawFStand(dc, 120, 100, p, kFStandDefaultColors); });
    EXPECT_EQ(records.Count("OUT OF RANGE"), c.hint ? 1 : 0);
  }
}

TEST(FStandPicture, HintFigures) {
  FStandProps p = FlatProps();
  // The cross: red at the top of its upright bar, which the bar alone does not reach.
  p.value = 2;
  Canvas cross(120, 100);
  DrawFStand(cross.dc(), 120, 100, p, kFStandDefaultColors);
  EXPECT_EQ(cross.At(60, 20), RGB(255, 0, 0));
  // The bar: no red there.
  p.value = -2;
  Canvas bar(120, 100);
  DrawFStand(bar.dc(), 120, 100, p, kFStandDefaultColors);
  EXPECT_NE(bar.At(60, 20), RGB(255, 0, 0));
  EXPECT_EQ(bar.At(20, 50), RGB(255, 0, 0));
  // min = max: the red dot.
  p.value = 0;
  // Makes the scale empty while the value 0 lies below it. The figure for an empty scale is looked
  // for at the bottom of the window, at y 90.
  p.minValue = p.maxValue = 1;
  Canvas rings(120, 100);
  DrawFStand(rings.dc(), 120, 100, p, kFStandDefaultColors);
  EXPECT_EQ(rings.At(60, 90), RGB(255, 0, 0));
  // The hint off: none of them.
  p.hint = 0;
  Canvas off(120, 100);
  DrawFStand(off.dc(), 120, 100, p, kFStandDefaultColors);
  EXPECT_NE(off.At(60, 90), RGB(255, 0, 0));
}

TEST(FStandPicture, HostileValuesPaintAndReturn) {
  const struct {
    const char* name;
    double min, max, value;
  } cases[] = {{"v NaN", -1, 1, kNaN},      {"min NaN", kNaN, 1, 0},   {"max infinite", -1, kInf, 0},
               {"v 1e300", -1, 1, 1e300},   {"all infinite", -kInf, kInf, kInf}, {"min > max", 5, -5, 0},
               {"1e17 range", 1e17, 1e17 + 1000, 1e17}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Both column types have to get through every row. The column type matters because the
    // cylinder derives further points, its ellipse centres, from the same values.
    for (int type : {0, 1}) {
      FStandProps p = DefaultFStandProps();
      p.columnType = type;
      p.minValue = c.min;
      p.maxValue = c.max;
      p.value = c.value;
      p.scaleInterval = 1;
      const MetafileRecords records =
          RecordDrawing([&](HDC dc) { DrawFStand(dc, 120, 100, p, kFStandDefaultColors); });
      // A generous bound on the line segments. It fails when a scale loop runs on, which a picture
      // alone would not reveal, since all the surplus ticks may fall on the same pixels.
      EXPECT_LE(records.lines, 4000);
    }
  }
  // A NaN value: none of the drawing's comparisons hold, so no hint either.
  FStandProps p = FlatProps();
  p.value = kNaN;
  const MetafileRecords records = RecordDrawing([&](HDC dc) { DrawFStand(dc, 120, 100, p, kFStandDefaultColors); });
  EXPECT_EQ(records.Count("OUT OF RANGE"), 0);
}

TEST(FStandPicture, MillionRangeDrawsAThousandTicks) {
  // An interval of 1 over a million would be a million ticks; the step becomes 1e6 / 1000 = 1000,
  // which gives about a thousand lines. The band bounds are set to the ends of the scale, and the
  // upper limit of 1100 leaves room for the other lines of the picture.
  FStandProps p = FlatProps();
  p.minValue = 0;
  p.maxValue = 1e6;
  p.value = 0;
  p.lowerTop = 0;
  p.upperBottom = 1e6;
  p.scaleInterval = 1;
  const MetafileRecords records = RecordDrawing([&](HDC dc) { DrawFStand(dc, 120, 100, p, kFStandDefaultColors); });
  EXPECT_GE(records.lines, 990);
  EXPECT_LE(records.lines, 1100);
}

TEST(FStandPicture, CylinderByMode) {
  // The surface ellipse (at yV) is in the band colour only at v = max in mode 0; mode 2 has
  // no lid.
  for (int mode : {0, 1, 2}) {
    SCOPED_TRACE(mode);
    FStandProps p = FlatProps();
    p.columnType = 1;
    p.emptyMode = mode;
    p.value = 0;
    Canvas half(120, 100);
    DrawFStand(half.dc(), 120, 100, p, kFStandDefaultColors);
    // The probe places come from the same geometry the drawing uses, so the test follows the
    // layout instead of fixed coordinates. Here the centres lie at y 24 and 76, the surface at 50
    // and the lower bound at 70, with ellipses reaching 14 above and below their centres.
    const ColumnGeometry g = ComputeColumnGeometry(p, 120, 100, nullptr);
    const int cx = (g.left + g.right) / 2;
    // The lower band shows below the ellipse at its top bound (which the middle band fills).
    EXPECT_EQ(half.At(cx, g.yBottomCentre + 8), FsColor(kFsLower));
    EXPECT_EQ(half.At(cx, g.yLower + 3), FsColor(kFsFilled));
    if (mode == 2)
      EXPECT_EQ(half.At(cx, g.yTopCentre), FsColor(kFsBackground));
    else
      EXPECT_EQ(half.At(cx, g.yTopCentre), FsColor(kFsEmpty));
    // Just below the surface centre line: the surface ellipse.
    EXPECT_EQ(half.At(cx, g.yValue + 2), mode == 0 ? FsColor(kFsEmpty) : FsColor(kFsFilled));
    // At the highest value the surface ellipse coincides with the top one, so in all three modes
    // the upper band's colour has to show there, also in mode 2, where the half-full column shows
    // the background.
    p.value = 1;
    Canvas full(120, 100);
    DrawFStand(full.dc(), 120, 100, p, kFStandDefaultColors);
    EXPECT_EQ(full.At(cx, g.yTopCentre), FsColor(kFsUpper));
  }
}

TEST(FStandPicture, ShadedBandsFollowTheStripes) {
  FStandProps p = FlatProps();
  p.shading = 1;
  p.value = 0;
  Canvas canvas(120, 100);
  DrawFStand(canvas.dc(), 120, 100, p, kFStandDefaultColors);
  const ColumnGeometry g = ComputeColumnGeometry(p, 120, 100, nullptr);
  // Asks for the stripes of the filled band over the column's full width and compares each with
  // the pixel at its middle. The row y 60 lies in that band, between the surface at 50 and the
  // lower bound at 70.
  for (const ShadeStripe& stripe : ShadeStripes(FsColor(kFsFilled), p.intensity, g.left, g.right)) {
    // Stripes of one or two pixels are left out, because their middle lies directly at a border to
    // the next colour.
    if (stripe.right - stripe.left < 3)
      continue;
    const int x = (stripe.left + stripe.right) / 2;
    EXPECT_EQ(canvas.At(x, 60), stripe.color) << "x " << x;
  }
}

// The labels of the scale: the lowest and highest value at the column's ends, the interior
// values at every label interval (thinned to every n-th when they would crowd), the limit
// values at their lines in the limits' colours; each left out where it would meet another or
// leave the column. Their places are compared with each other only (the font's metrics differ
// between systems): labels with the same integer part start at the same x, a longer integer
// part starts further left (the decimal points stand under each other).
TEST(FStandPicture, LabelsByTable) {
  enum class Limits { kShown, kHidden };
  const struct {
    const char* name;
    double lowerTop, upperBottom;
    int labelInterval;
    Limits limits;
    // The expected lists follow from 80 pixels for the range of 2. By default a label stands at
    // every fourth tick, 4 * 0.25 = 1, so the only interior one is 0. An upper limit of 0.9 lies
    // at y 14, only 4 pixels below the top, and displaces the label 1; a lower limit of -0.9 at y
    // 86 displaces -1 in the same way.
    std::vector<std::string> labels;  // in the order drawn: lowest, highest, interior, limits
  } cases[] = {
      {"defaults", -0.5, 0.5, 4, Limits::kShown, {"-1", "1", "0", "-0.5", "0.5"}},
      // Every tick (0.25) would crowd 80 pixels: every second one is labelled; the tick
      // above the bottom is too close to it.
      {"thinned", -0.5, 0.5, 1, Limits::kHidden, {"-1", "1", "-0.5", "0", "0.5"}},
      // The lower limit right below the upper one: only the upper limit's label, and no
      // interior label between them.
      {"limits close together", 0, 0.1, 4, Limits::kShown, {"-1", "1", "0.1"}},
      // A limit near the top takes the highest value's place, one near the bottom the lowest's.
      {"upper limit near the top", -0.5, 0.9, 4, Limits::kShown, {"-1", "0", "-0.5", "0.9"}},
      {"lower limit near the bottom", -0.9, 0.5, 4, Limits::kShown, {"1", "0", "-0.9", "0.5"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FStandProps p = FlatProps();
    p.labels = 1;
    p.lowerTop = c.lowerTop;
    p.upperBottom = c.upperBottom;
    p.labelInterval = c.labelInterval;
    // Hiding the limit lines also removes their labels. In the thinned row this lets -0.5 and 0.5
    // appear as ordinary interior labels.
    p.lowerLine = p.upperLine = c.limits == Limits::kShown;
    const MetafileRecords records = RecordDrawing([&](HDC dc) { DrawFStand(dc, 120, 100, p, kFStandDefaultColors); });
    EXPECT_EQ(records.texts, c.labels);
    // The checks below identify labels by their texts, so they would report misleading places and
    // colours once the list itself is wrong.
    if (records.texts != c.labels)
      continue;
    const std::string lower = FormatNumber(c.lowerTop), upper = FormatNumber(c.upperBottom);
    for (const PlacedText& label : records.placed) {
      SCOPED_TRACE(label.text);
      // A limit's label is recognised by its text alone. A new row with limits shown must
      // therefore not have a limit equal to another visible label; with the limits hidden the same
      // text is an ordinary label and takes the label colour.
      const bool isLower = c.limits == Limits::kShown && label.text == lower;
      const bool isUpper = c.limits == Limits::kShown && label.text == upper;
      EXPECT_EQ(label.color, FsColor(isLower ? kFsLowerLimit : isUpper ? kFsUpperLimit : kFsLabels));
      EXPECT_TRUE(label.at.x > 0 && label.at.x < 120 && label.at.y >= 0 && label.at.y < 100)
          << label.at.x << "," << label.at.y;
      for (const PlacedText& other : records.placed) {
        // The integer part includes the sign: "-0.5" gives "-0" with two characters and "0.5"
        // gives "0" with one. In a text without a point find returns npos, and substr then yields
        // the whole text, so "-1" counts as two characters as well.
        const std::string integer = label.text.substr(0, label.text.find('.'));
        const std::string otherInteger = other.text.substr(0, other.text.find('.'));
        if (integer.size() == otherInteger.size()) {
          EXPECT_EQ(label.at.x, other.at.x) << other.text;
        } else if (integer.size() > otherInteger.size()) {
          EXPECT_LT(label.at.x, other.at.x) << other.text;
        }
      }
    }
  }
  // Labels off: no text at all.
  FStandProps off = FlatProps();
  off.labels = 0;
  EXPECT_TRUE(RecordDrawing([&](HDC dc) { DrawFStand(dc, 120, 100, off, kFStandDefaultColors); }).texts.empty());
}

// ---- Seven-segment pictures ---------------------------------------------------------------
TEST(LedLayoutTest, CellDigitWidthAndHeight) {
  // Eight positions in 120 pixels give cells of 13, of which the distance of 5 leaves 8 for the
  // digit itself. The digit is 16 high and centred: 7 pixels above it, from 7 to 23, and 7 below
  // in a height of 30.
  const LedLayout layout = ComputeLedLayout(120, 30, 8, 5);
  EXPECT_TRUE(layout.drawable);
  EXPECT_EQ(layout.cell, 13);
  EXPECT_EQ(layout.width, 8);
  EXPECT_EQ(layout.bottom - layout.top, 16);
  EXPECT_EQ(layout.top, 7);
  // No positions, a negative number, too many to leave a digit any width and a distance larger
  // than the cells all end in the same answer: the layout is marked as not drawable. The picture
  // test further down expects the bare background for such counts.
  EXPECT_FALSE(ComputeLedLayout(120, 30, 0, 5).drawable);
  EXPECT_FALSE(ComputeLedLayout(120, 30, -3, 5).drawable);
  EXPECT_FALSE(ComputeLedLayout(120, 30, 2000000000, 5).drawable);
  EXPECT_FALSE(ComputeLedLayout(120, 30, 8, 100).drawable);
}

TEST(LedWalk, PlacesCharactersPointsAndColons) {
  const LedLayout layout = ComputeLedLayout(120, 30, 8, 5);
  // This is 5 + 104 - 8 = 101. Left alignment starts its boxes at 5, 18, 31 up to 96, while right
  // alignment counts down from 101 to 10, so the same character stands at another x in the two
  // alignments.
  const long long last = 5 + 8 * 13 - 8;  // x of the rightmost box
  using K = LedMarkKind;
  const struct {
    const char* name;
    std::string text;
    bool right;
    // The marks are compared in the order of the walk, which runs backwards from the last
    // character when the text is right-aligned. Points and colons use up no position: in "3.14"
    // from the left the point and the 1 share x 18. A text of nine digits loses its last digit on
    // the left side's walk, and from the right it is the first characters that fall away.
    std::vector<LedMark> marks;
  } cases[] = {
      {"12345 right", "12345", true,
       {{last, '5', K::kGlyph}, {last - 13, '4', K::kGlyph}, {last - 26, '3', K::kGlyph}, {last - 39, '2', K::kGlyph},
        {last - 52, '1', K::kGlyph}}},
      {"3.14 left", "3.14", false, {{5, '3', K::kGlyph}, {18, '.', K::kPoint}, {18, '1', K::kGlyph}, {31, '4', K::kGlyph}}},
      {"12:30 left", "12:30", false,
       {{5, '1', K::kGlyph}, {18, '2', K::kGlyph}, {31, ':', K::kColon}, {31, '3', K::kGlyph}, {44, '0', K::kGlyph}}},
      {"3.14 right", "3.14", true,
       {{last, '4', K::kGlyph}, {last - 13, '1', K::kGlyph}, {last - 13, '.', K::kPoint}, {last - 26, '3', K::kGlyph}}},
      {"left cut after 8", "123456789", false,
       {{5, '1', K::kGlyph}, {18, '2', K::kGlyph}, {31, '3', K::kGlyph}, {44, '4', K::kGlyph}, {57, '5', K::kGlyph},
        {70, '6', K::kGlyph}, {83, '7', K::kGlyph}, {96, '8', K::kGlyph}}},
      {"right keeps the point before the first shown digit", "9.12345678", true,
       {{last, '8', K::kGlyph}, {last - 13, '7', K::kGlyph}, {last - 26, '6', K::kGlyph}, {last - 39, '5', K::kGlyph},
        {last - 52, '4', K::kGlyph}, {last - 65, '3', K::kGlyph}, {last - 78, '2', K::kGlyph}, {last - 91, '1', K::kGlyph},
        {last - 91, '.', K::kPoint}}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(WalkLedText(c.text, layout, 8, 5, c.right), c.marks) << c.name;
}

TEST(LedPatterns, DigitsAndTheSmallO) {
  // 0x7F has all seven segment bits set, which the picture tests use: an 8 lights every segment,
  // so any of them can be probed.
  EXPECT_EQ(LedDigitPattern('8'), 0x7Fu);
  EXPECT_EQ(LedDigitPattern('1'), kSegB | kSegC);
  // Characters that have no pattern of their own are shown as a small o made of the segments c, d,
  // e and g, rather than being left blank.
  const unsigned smallO = kSegC | kSegD | kSegE | kSegG;
  for (char ch : {'A', 'B', ' ', '#', 'x'})
    EXPECT_EQ(LedDigitPattern(ch), smallO) << ch;
}

TEST(LedTexts, NumbersInTheRuntimesForms) {
  EXPECT_EQ(LedText(LedKind::kFloat, 0, 1e20, FloatFormat::kVariable, 2, nullptr), "1e+020");
  EXPECT_EQ(LedText(LedKind::kFloat, 0, 0.5, FloatFormat::kVariable, 2, nullptr), "0.5");
  EXPECT_EQ(LedText(LedKind::kFloat, 0, 3.14159, FloatFormat::kFixed, 2, nullptr), "3.14");
  // 1e300 written with ten decimals has more than 300 characters and is cut to kMaxLedText. The
  // same limit holds for a given text of 100000 characters, so the walk over the text has bounded
  // work in both cases.
  EXPECT_EQ(LedText(LedKind::kFloat, 0, 1e300, FloatFormat::kFixed, 10, nullptr).size(), kMaxLedText);
  EXPECT_EQ(LedText(LedKind::kFloat, 0, kNaN, FloatFormat::kVariable, 2, nullptr), FormatNumber(kNaN));
  EXPECT_EQ(LedText(LedKind::kInteger, -42, 0, FloatFormat::kVariable, 2, nullptr), "-42");
  const std::string longText(100000, '7');
  EXPECT_EQ(LedText(LedKind::kText, 0, 0, FloatFormat::kVariable, 2, &longText).size(), kMaxLedText);
}

// The centre of segment `bit` in the box at x.
POINT SegmentCentre(const LedLayout& layout, long long x, unsigned bit) {
  // The box ends are exclusive, which is why the points on the right and at the bottom go one
  // pixel further inwards than half a stroke. The upright segments are probed half way between the
  // middle and an end, away from the horizontal strokes.
  const int left = static_cast<int>(x), right = static_cast<int>(x + layout.width);
  const int top = static_cast<int>(layout.top), bottom = static_cast<int>(layout.bottom), mid = (top + bottom) / 2;
  const int t = LedStroke(top, bottom);
  const int cx = (left + right) / 2;
  switch (bit) {
    case kSegA: return {cx, top + t / 2};
    case kSegD: return {cx, bottom - t / 2 - 1};
    case kSegG: return {cx, mid};
    case kSegF: return {left + t / 2, (top + mid) / 2};
    case kSegE: return {left + t / 2, (mid + bottom) / 2};
    case kSegB: return {right - t / 2 - 1, (top + mid) / 2};
    default: return {right - t / 2 - 1, (mid + bottom) / 2};  // c
  }
}

const LedColors kLedColors{kLedDefaultColors[kLedBackground], kLedDefaultColors[kLedLit], kLedDefaultColors[kLedUnlit]};

TEST(LedPicture, RightAlignedIntegerLightsItsSegments) {
  Canvas canvas(120, 30);
  DrawLed(canvas.dc(), 120, 30, "12345", 8, 5, true, kLedColors);
  const LedLayout layout = ComputeLedLayout(120, 30, 8, 5);
  // The walk supplies the positions of the digits and DrawLed the pixels. The text holds digits
  // alone, so each mark stands for a complete box of seven segments that are either lit or unlit.
  for (const LedMark& mark : WalkLedText("12345", layout, 8, 5, true)) {
    const unsigned pattern = LedDigitPattern(mark.ch);
    // Shifts through the seven segment bits 1 to 0x40 and stops at 0x80, so lit and unlit segments
    // are both checked.
    for (unsigned bit = 1; bit < 0x80; bit <<= 1) {
      const POINT at = SegmentCentre(layout, mark.x, bit);
      EXPECT_EQ(canvas.At(at.x, at.y), pattern & bit ? kLedColors.lit : kLedColors.unlit)
          << mark.ch << " segment " << bit;
    }
  }
  // The three left positions: background alone, no unlit segments.
  for (long long x : {5LL, 18LL, 31LL})
    EXPECT_EQ(canvas.At(static_cast<int>(x) + 4, 15), kLedColors.background) << x;
}

TEST(LedPicture, HostileCountsDrawTheBackgroundAlone) {
  // Samples the middle row at every seventh pixel. A layout that cannot be drawn still has to
  // clear the window, otherwise the old picture would remain.
  for (long long positions : {0LL, -1LL, 2000000000LL}) {
    Canvas canvas(120, 30);
    DrawLed(canvas.dc(), 120, 30, "88888888", positions, 5, true, kLedColors);
    for (int x = 0; x < 120; x += 7)
      EXPECT_EQ(canvas.At(x, 15), kLedColors.background) << positions << " at " << x;
  }
  // A signed exponent and a long fixed number paint and return.
  Canvas canvas(120, 30);
  DrawLed(canvas.dc(), 120, 30, "1e+020", 8, 5, true, kLedColors);
  DrawLed(canvas.dc(), 120, 30, LedText(LedKind::kFloat, 0, 1e300, FloatFormat::kFixed, 10, nullptr), 8, 5, false,
          kLedColors);
}

}  // namespace
}  // namespace tolq::pview

namespace tolq::pview {
namespace {

// ---- The library's catalogue --------------------------------------------------------------
TEST(PViewCatalogue, CreatesItsComponentsByType) {
  EXPECT_EQ(GetTolqObjectCount(), 4);
  // The valid types run from 1 to 4, as the count says; the three values tried lie just below,
  // just above and far outside. On failure the output pointer has to stay null, so a caller can
  // test it as well as the result.
  for (int type : {0, 5, -1}) {
    CElemObjectUnknown* element = nullptr;
    EXPECT_EQ(CreateTolqObject(type, &element), E_FAIL) << type;
    EXPECT_EQ(element, nullptr);
  }
  CElemObjectUnknown* fstand = nullptr;
  ASSERT_EQ(CreateTolqObject(kPViewFStand, &fstand), S_OK);
  EXPECT_NE(dynamic_cast<CFStand*>(fstand), nullptr);
  // The created element belongs to the caller. The dynamic_cast before it checks that the number
  // leads to the right class, not merely to some element.
  delete fstand;
  CElemObjectUnknown* zeiger = nullptr;
  ASSERT_EQ(CreateTolqObject(kPViewZeiger, &zeiger), S_OK);
  EXPECT_NE(dynamic_cast<CZeiger*>(zeiger), nullptr);
  delete zeiger;
  CElemObjectUnknown* torte = nullptr;
  ASSERT_EQ(CreateTolqObject(kPViewTorte, &torte), S_OK);
  EXPECT_NE(dynamic_cast<CTorte*>(torte), nullptr);
  delete torte;
  CElemObjectUnknown* led = nullptr;
  ASSERT_EQ(CreateTolqObject(kPViewLed, &led), S_OK);
  EXPECT_NE(dynamic_cast<CLED*>(led), nullptr);
  delete led;
}

// ---- Properties by id in a real engine ----------------------------------------------------
// A property step: set (id, text) or, with a null expectation, get id and expect no answer.
struct Step {
  // kSetNull sends a null text pointer together with a positive length, which kSet cannot express
  // because it sends the characters of its own string.
  enum Kind { kSet, kSetNull, kGet } kind;
  int id;
  std::string text;  // set: the text; get: the expected answer ("" with noAnswer)
  // Separates an empty answer from none at all. A gauge whose text was set to "" answers with an
  // empty text, while an unknown id stays silent, and both would otherwise look the same in a
  // step.
  bool noAnswer = false;
};
Step Set(int id, std::string text) { return {Step::kSet, id, std::move(text)}; }
Step SetNull(int id) { return {Step::kSetNull, id, {}}; }
Step Get(int id, std::string answer) { return {Step::kGet, id, std::move(answer)}; }
Step Silent(int id) { return {Step::kGet, id, {}, true}; }

struct ComponentPins {
  const char* file;
  int ownInputs;
  // Differs between the components: the fill level takes sets on its own input 4 and gets on 5,
  // the display the other way round. Feeding a get into the set input would send four bytes where
  // a whole PropertyAssignment is expected.
  int setInput, getInput;  // own input numbers (1-based)
};
constexpr ComponentPins kFStandPins{"TolqPView_Fuellstand.gec", 5, 4, 5};
constexpr ComponentPins kLedPins{"TolqPView_LED.gec", 5, 5, 4};

class PViewEngine : public tolq::testlib::LibraryInEngine {
 protected:
  // The own output on which the components answer a property request.
  static constexpr int kAnswerOwnOutput = 1;

  PViewEngine() : LibraryInEngine(CLSID_TolqPView, "pview.wvr") {}

  // The component of the element file with a source on every own input and a recorder of
  // its answers.
  // False when the element file did not place a component of the library.
  bool Place(const ComponentPins& pins) {
    // Kept for SetProperty and GetProperty, which look up their inputs here. The sources of an
    // earlier component are dropped before the new ones are wired, so a failed placement leaves no
    // old source to feed by mistake.
    pins_ = pins;
    component_ = PlaceFile(pins.file);
    sources_.clear();
    if (!component_ || !ElementOf(component_))
      return false;
    // Collects the answers as they arrive on the output. Anything that is not exactly one
    // PinString in size is ignored. The lambda returns nothing, which the ASSERT in it needs,
    // because a fatal assertion returns from the function it stands in.
    const auto hear = [this](int, const void* data, int size) {
      if (!data || size != static_cast<int>(sizeof(PinString)))
        return;
      PinString answer;
      // Copied out because the data arrives as an untyped pointer, with nothing said about its
      // alignment.
      std::memcpy(&answer, data, sizeof answer);
      ASSERT_NE(answer.text, nullptr);
      // The text has to carry its zero directly after the stated length, so a receiver may use it
      // as a C string or by length. The characters are then copied, so that they do not depend on
      // the component's own memory later.
      EXPECT_EQ(answer.text[answer.length], '\0');
      answers_.emplace_back(answer.text, static_cast<std::size_t>(answer.length));
    };
    sources_ = Wire(component_, pins.ownInputs, kAnswerOwnOutput, hear).sources;
    return true;
  }
  void Feed(int ownInput, void* data, int size) {
    // Own inputs count from 1 and the sources from 0. With at() a wrong input number throws and
    // does not reach past the vector.
    Put(sources_.at(static_cast<std::size_t>(ownInput - 1)), data, size);
  }
  void SetProperty(int id, const char* text, int length) {
    PropertyAssignment record{id, {length, text}};
    Feed(pins_.setInput, &record, sizeof record);
  }
  std::vector<std::string> GetProperty(int id) {
    // Emptied before each request, so the result holds only the answers to this one. Run compares
    // it with a list of exactly one text, which also catches a component that answers twice.
    answers_.clear();
    std::int32_t value = id;
    Feed(pins_.getInput, &value, sizeof value);
    return answers_;
  }
  void Run(const std::vector<Step>& steps) {
    for (const Step& step : steps) {
      switch (step.kind) {
        case Step::kSet: SetProperty(step.id, step.text.c_str(), static_cast<int>(step.text.size())); break;
        // The length of 12 promises characters that are not there. The component has to look at
        // the pointer and leave the property as it is, instead of trusting the length.
        case Step::kSetNull: SetProperty(step.id, nullptr, 12); break;
        case Step::kGet: {
          const std::vector<std::string> seen = GetProperty(step.id);
          if (step.noAnswer)
            EXPECT_TRUE(seen.empty()) << "id " << step.id << " answered " << (seen.empty() ? "" : seen[0]);
          else
            EXPECT_EQ(seen, std::vector<std::string>{step.text}) << "id " << step.id;
          break;
        }
      }
    }
  }
  template <class C>
  C* Object() {
    return LibraryInEngine::Object<C>(component_);
  }

  ComponentPins pins_{};
  int component_ = 0;
  std::vector<int> sources_;
  std::vector<std::string> answers_;
};

TEST_F(PViewEngine, LibraryCreatesItsElements) {
  ITolqDll* library = nullptr;
  // Goes through COM as a host would, so the library has to be registered and export its class
  // factory. The interface is counted, hence the Release once the element has been created.
  ASSERT_EQ(CoCreateInstance(CLSID_TolqPView, nullptr, CLSCTX_INPROC_SERVER, IID_ITolqDll,
                             reinterpret_cast<void**>(&library)),
            S_OK);
  EXPECT_EQ(library->CreateElement(kPViewFStand), S_OK);
  library->Release();
}

struct ProtocolCase {
  const char* name;
  std::vector<Step> steps;
};

TEST_F(PViewEngine, FillLevelPropertiesById) {
  // Ten thousand nines read as a float are far above its range and become infinity, so the answer
  // is "1.#INF". The length also makes sure that no short fixed buffer is assumed for a number's
  // text.
  const std::string longNumber(10000, '9');
  // Two kinds of refusal are kept apart here. Numbers with limits are moved to the nearest one:
  // property 515 turns 50 into 20 and 0 into 1. Choices from a fixed set ignore a wrong value and
  // keep the old one: property 45 set to 3 still answers 0. Some numbers, such as 646 with -7,
  // have no limit at all.
  const ProtocolCase cases[] = {
      {"defaults",
       {Get(501, "-1"), Get(502, "1"), Get(500, "0"), Get(506, "-0.5"), Get(507, "0.5"), Get(504, "0.25"),
        Get(515, "35"), Get(646, "4"), Get(671, "50"), Get(534, "1"), Get(1, "192,192,192"), Get(548, "255,0,0"),
        Get(542, "0,0,0"), Get(20, "TRUE"), Get(30, "TRUE"), Get(31, "FALSE"), Get(32, "FALSE"), Get(610, "FALSE"),
        Get(45, "0"), Get(48, "0"), Get(683, "10"), Get(693, "TRUE"), Get(516, "4"), Get(517, "10")}},
      {"clamps",
       {Set(515, "50"), Get(515, "20"), Set(515, "0"), Get(515, "1"), Set(521, "0"), Get(521, "1"), Set(522, "99"),
        Get(522, "10"), Set(523, "-4"), Get(523, "0"), Set(671, "0"), Get(671, "1"), Set(671, "1000"),
        Get(671, "100"), Set(516, "-3"), Get(516, "0"), Set(683, "-1"), Get(683, "0"), Set(646, "-7"),
        Get(646, "-7")}},
      {"ignored values",
       {Set(45, "3"), Get(45, "0"), Set(45, "-1"), Get(45, "0"), Set(45, "2"), Get(45, "2"), Set(48, "2"),
        Get(48, "0"), Set(48, "1"), Get(48, "1"), Set(534, "5"), Get(534, "1"), Set(20, "true"), Get(20, "TRUE"),
        Set(584, "yes"), Get(584, "TRUE")}},
      {"flags and bits",
       {Set(20, "FALSE"), Get(20, "FALSE"), Set(30, "FALSE"), Get(30, "FALSE"), Get(31, "FALSE"), Get(32, "FALSE"),
        Set(31, "TRUE"), Get(31, "TRUE"), Set(610, "TRUE"), Get(610, "TRUE"), Set(585, "FALSE"), Get(585, "FALSE")}},
      {"colours",
       {Set(1, "300,-5"), Get(1, "255,0,0"), Set(1, "10,20,30,40"), Get(1, "10,20,30"), Set(541, "1,2,3"),
        Get(541, "1,2,3"), Set(552, ""), Get(552, "0,0,0")}},
      {"numbers in single precision",
       {Set(500, "0.1"), Get(500, "0.1"), Set(501, "abc"), Get(501, "0"), Set(502, longNumber), Get(502, "1.#INF"),
        Set(506, "-2.5e-1x"), Get(506, "-0.25"), Set(502, "1.#INF"), Get(502, "1.#INF")}},
      {"null texts and unknown ids",
       {SetNull(501), Get(501, "-1"), SetNull(1), Get(1, "192,192,192"), SetNull(20), Get(20, "TRUE"),
        Set(9999, "5"), Silent(9999), Silent(21), Silent(0), Silent(-1)}},
  };
  for (const ProtocolCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case starts with a new component, so the values set by one row cannot serve as the
    // defaults of the next. Within a row the steps build on each other.
    ASSERT_TRUE(Place(kFStandPins));
    Run(c.steps);
  }
}

TEST_F(PViewEngine, DisplayPropertiesById) {
  // The answer to a property may depend on others. Property 491 answers "0.1" at first; after 640
  // is set to 1 and 645 to 3 it answers "0.100", because the float is given in the form in which
  // it is displayed. Unlike the decimals, which end at 0 and 10, the number of positions in 278
  // takes even -4.
  const ProtocolCase cases[] = {
      {"defaults",
       {Get(278, "8"), Get(645, "2"), Get(640, "0"), Get(517, "5"), Get(241, "TRUE"), Get(490, "0"),
        Get(491, "0"), Get(492, "0"), Get(1, "128,128,64"), Get(541, "0,0,0"), Get(542, "128,128,0"),
        Get(20, "TRUE"), Get(30, "TRUE"), Get(610, "FALSE")}},
      {"clamps and refusals",
       {Set(640, "2"), Get(640, "0"), Set(645, "15"), Get(645, "10"), Set(645, "-2"), Get(645, "0"),
        Set(517, "-3"), Get(517, "0"), Set(278, "-4"), Get(278, "-4"), Set(241, "false"), Get(241, "TRUE")}},
      {"values",
       {Set(491, "0.1"), Get(491, "0.1"), Set(640, "1"), Set(645, "3"), Get(491, "0.100"), Set(490, "-17x"),
        Get(490, "-17"), Set(492, "AB"), Get(492, "AB"), Set(542, "300,-5"), Get(542, "255,0,0")}},
      {"null texts and unknown ids", {SetNull(492), Get(492, "0"), Set(9999, "1"), Silent(9999), Silent(21)}},
  };
  for (const ProtocolCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(Place(kLedPins));
    Run(c.steps);
  }
}

TEST_F(PViewEngine, ValueInputsReachTheComponents) {
  ASSERT_TRUE(Place(kFStandPins));
  double value = 0.75;
  Feed(3, &value, sizeof value);
  Run({Get(500, "0.75")});
  // A NaN from the input is stored as it comes; the drawing has to cope with it. It is checked
  // with isnan because comparing it with itself would fail.
  value = std::numeric_limits<double>::quiet_NaN();
  Feed(1, &value, sizeof value);
  EXPECT_TRUE(std::isnan(Object<CFStand>()->Props().minValue));

  ASSERT_TRUE(Place(kLedPins));
  // The display shows the kind of value that changed last: first the integer, then the float, then
  // the text. Each line checks the text shown straight after the feed.
  std::int32_t integer = 12345;
  Feed(1, &integer, sizeof integer);
  EXPECT_EQ(Object<CLED>()->DisplayText(), "12345");
  double number = 1e20;
  Feed(2, &number, sizeof number);
  EXPECT_EQ(Object<CLED>()->DisplayText(), "1e+020");
  const std::string longText(100000, 'x');
  PinString text{static_cast<std::int32_t>(longText.size()), longText.c_str()};
  Feed(3, &text, sizeof text);
  EXPECT_EQ(Object<CLED>()->DisplayText().size(), kMaxLedText);
  // The same text again does not switch back from another kind.
  Feed(1, &integer, sizeof integer);
  // The text equals the one already stored, so this feed counts as no change. The integer fed just
  // before it therefore stays in the display.
  Feed(3, &text, sizeof text);
  EXPECT_EQ(Object<CLED>()->DisplayText(), "12345");
}

}  // namespace
}  // namespace tolq::pview

namespace tolq::pview {
namespace {

// ---- Components in a host window ----------------------------------------------------------
// A stand-in view-1 host: a visible top-level window that counts the change reports of its
// components (HM_CHANGED).
class PViewHost : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // A static local runs its initialiser once per process. The function itself runs again for
    // each suite built on this fixture, and registering the same window class a second time would
    // fail.
    static const bool registered = [] {
      RegisterWindowClasses(GetModuleHandleA(nullptr));
      WNDCLASSA wc{};
      wc.lpfnWndProc = &PViewHost::HostProc;
      wc.hInstance = GetModuleHandleA(nullptr);
      wc.lpszClassName = "TolqPViewTestHost";
      wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
      return RegisterClassA(&wc) != 0;
    }();
    ASSERT_TRUE(registered);
  }
  void SetUp() override {
    CreateHwndMap();
    // Stands in for the window system that gives out pick segments. Each creation gets a new
    // number, starting with 0x41, so a test can see that a window's control id follows the segment
    // after it was made anew.
    registry_.SetHandler(tolq::testing::FakeWindowRegistry::kCreateSegment, [this](const tolq::testing::FakeCall& call) {
      *call.Arg<int*>(0) = ++lastSegment_;
      return 0;
    });
    // One host for the whole suite: showing and destroying a top-level window is slow under
    // the emulator.
    if (!host_) {
      // The host is created when the first test of a suite needs it and is destroyed in
      // TearDownTestSuite. It is shown without being activated, so the tests do not take the
      // focus, and the children's areas are clipped from its own painting.
      host_.reset(CreateWindowExA(0, "TolqPViewTestHost", "Ansicht", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0,
                                  400, 300, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr));
      ShowWindow(host_.get(), SW_SHOWNOACTIVATE);
    }
    ASSERT_TRUE(host_);
    // The counter is static and shared by all tests, so it has to start at 0 here.
    changes_ = 0;
  }
  void TearDown() override {
    // The components go first, while the subclass registry and the window map set up for them
    // still exist; those two are freed afterwards. Pointers returned by Place are invalid from
    // here on.
    components_.clear();
    FreeSubclassRegistry();
    FreeHwndMap();
  }
  static void TearDownTestSuite() { host_.reset(); }

  // A component of class C placed in view 1 of the host, its window created.
  template <class C>
  C* Place() {
    auto owned = std::make_unique<C>();
    // The fixture keeps the ownership and hands out a plain pointer, which stays valid until
    // TearDown.
    C* component = owned.get();
    components_.push_back(std::move(owned));
    HWND host = host_.get();
    // The messages have to come in the order a host sends them: the window to live in, the step up
    // to the running level, the display mode with its parent window and finally the window
    // registry. After the last one the component has its window, and the tests may use Window().
    Gui(*component, GUIMSG_HOSTWINDOW, SHELL_VIEW, &host);
    Standard(*component, STDMSG_LEVELUP);
    Standard(*component, STDMSG_DISPLAYMODE, 2, host);
    Gui(*component, GUIMSG_ATTACHHOST, 0, registry_.Get());
    return component;
  }
  void Gui(CPViewComponent& component, int message, int view = 0, void* vpParam = nullptr) {
    GUIMESSAGE msg{message, nullptr, view, vpParam};
    // Inputs 1 and 2 carry the standard and the interface messages, so a component's own inputs
    // start at 3. That is why own input 3 in the engine tests is the input with number 5 here.
    component.MessageToElObj(nullptr, kElementId, 2, &msg);
  }
  void Standard(CPViewComponent& component, int message, int intParam = 0, void* vpParam = nullptr) {
    BSTMESSAGE msg{message, nullptr, intParam, vpParam};
    component.MessageToElObj(nullptr, kElementId, 1, &msg);
  }
  void Input(CPViewComponent& component, int input, void* data) {
    component.MessageToElObj(nullptr, kElementId, input, data);
  }
  void SetProperty(CPViewComponent& component, int input, int id, const char* text) {
    PropertyAssignment record{id, {static_cast<std::int32_t>(std::strlen(text)), text}};
    Input(component, input, &record);
  }
  // The window's rectangle in its parent's client coordinates.
  static RECT PlaceInParent(HWND window) {
    RECT rect{};
    GetWindowRect(window, &rect);
    // Both points of the rectangle are mapped from screen coordinates, which a null source window
    // stands for, to the parent's client area. The result stays comparable when the host itself
    // stands elsewhere on the screen.
    MapWindowPoints(nullptr, GetParent(window), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
  }

  static constexpr int kElementId = 7;
  static inline int changes_ = 0;
  tolq::testing::FakeWindowRegistry registry_;
  static inline tolq::UniqueWindow host_;
  std::vector<std::unique_ptr<CPViewComponent>> components_;
  int lastSegment_ = 0x40;

 private:
  static LRESULT CALLBACK HostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Change reports are counted and not passed on. The counter is static because a window
    // procedure has no object to work on.
    if (message == HM_CHANGED) {
      ++changes_;
      return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
  }
};

TEST_F(PViewHost, ChildWindowsOfTheirClassesWithTheSegmentId) {
  CFStand* fstand = Place<CFStand>();
  CLED* led = Place<CLED>();
  for (auto [component, windowClass] : {std::pair<CPViewComponent*, const char*>{fstand, kFStandClass},
                                        std::pair<CPViewComponent*, const char*>{led, kLedClass}}) {
    HWND window = component->Window();
    ASSERT_NE(window, nullptr) << windowClass;
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    EXPECT_STREQ(name, windowClass);
    EXPECT_EQ(GetParent(window), host_.get());
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_EQ(GetWindowLongA(window, GWL_ID), component->GetPickSegmentId(SHELL_VIEW));
    // Of the three edge styles only the client edge may be set on a new window; the mask leaves
    // the other extended styles out of the comparison.
    EXPECT_EQ(GetWindowLongA(window, GWL_EXSTYLE) & (kClientEdge | kStaticEdge | kModalFrame), kClientEdge);
  }
  // A set makes the pick segment anew; the control id follows it.
  SetProperty(*fstand, kFsInSetProperty, kPropClientEdge, "FALSE");
  EXPECT_EQ(GetWindowLongA(fstand->Window(), GWL_ID), fstand->GetPickSegmentId(SHELL_VIEW));
}

TEST_F(PViewHost, VisibleFlagShowsAndHidesTheWindow) {
  CFStand* fstand = Place<CFStand>();
  // The lower-case word is not a valid flag, so the window has to stay as it was. Only the exact
  // "FALSE" in the next step hides it.
  SetProperty(*fstand, kFsInSetProperty, kPropVisible, "true");
  EXPECT_TRUE(IsWindowVisible(fstand->Window()));
  SetProperty(*fstand, kFsInSetProperty, kPropVisible, "FALSE");
  EXPECT_FALSE(IsWindowVisible(fstand->Window()));
  SetProperty(*fstand, kFsInSetProperty, kPropVisible, "TRUE");
  EXPECT_TRUE(IsWindowVisible(fstand->Window()));
  CLED* led = Place<CLED>();
  SetProperty(*led, kLedInSetProperty, kPropVisible, "FALSE");
  EXPECT_FALSE(IsWindowVisible(led->Window()));
}

TEST_F(PViewHost, EdgeSetsChangeTheFrameInPlace) {
  CFStand* fstand = Place<CFStand>();
  HWND window = fstand->Window();
  const RECT before = PlaceInParent(window);
  RECT client{};
  GetClientRect(window, &client);
  const int withEdge = client.right;
  // An even number of sets alternates between off and on and ends with "TRUE" at i = 99, so the
  // edge is back afterwards. A hundred rounds make even a drift of one pixel per set visible in
  // the comparison of the outer rectangle.
  for (int i = 0; i < 100; ++i)
    SetProperty(*fstand, kFsInSetProperty, kPropClientEdge, i % 2 ? "TRUE" : "FALSE");
  const RECT after = PlaceInParent(window);
  EXPECT_EQ(after.left, before.left);
  EXPECT_EQ(after.top, before.top);
  EXPECT_EQ(after.right - after.left, before.right - before.left);
  EXPECT_EQ(after.bottom - after.top, before.bottom - before.top);
  GetClientRect(window, &client);
  EXPECT_EQ(client.right, withEdge) << "the last set put the edge back";
  SetProperty(*fstand, kFsInSetProperty, kPropClientEdge, "FALSE");
  GetClientRect(window, &client);
  // The outer rectangle is kept while the frame goes, so the space of the edge passes to the
  // client area.
  EXPECT_GT(client.right, withEdge) << "without the edge the client area grows";
}

TEST_F(PViewHost, GetsReportAChangeAsSetsDo) {
  CFStand* fstand = Place<CFStand>();
  changes_ = 0;
  // A request without a change of any value is reported too, and so is one with an id the
  // component does not know. The count therefore rises by one with each of the three messages.
  std::int32_t id = kFsPropValue;
  Input(*fstand, kFsInGetProperty, &id);
  EXPECT_EQ(changes_, 1);
  SetProperty(*fstand, kFsInSetProperty, kFsPropValue, "0.5");
  EXPECT_EQ(changes_, 2);
  id = 9999;
  Input(*fstand, kFsInGetProperty, &id);
  EXPECT_EQ(changes_, 3);
}

TEST_F(PViewHost, ValueChangesRepaintTheWindowWhileRunning) {
  CFStand* fstand = Place<CFStand>();
  CLED* led = Place<CLED>();
  // Clears whatever painting was still pending from the creation, so that an update region found
  // later can come only from the inputs.
  for (HWND window : {fstand->Window(), led->Window()})
    ValidateRect(window, nullptr);
  double value = 0.5;
  Input(*fstand, kFsInValue, &value);
  std::int32_t integer = 42;
  Input(*led, kLedInInteger, &integer);
  for (HWND window : {fstand->Window(), led->Window()})
    EXPECT_TRUE(GetUpdateRect(window, nullptr, FALSE)) << "no repaint pending";
}

TEST_F(PViewHost, FrameOnlyPickSetsFourStrips) {
  CFStand* fstand = Place<CFStand>();
  // The calls recorded while the component was placed are dropped first. A frame alone is made of
  // four strips, one polyline each, while the full area needs a single one.
  registry_.ClearCalls();
  SetProperty(*fstand, kFsInSetProperty, kPropFramePick, "TRUE");
  EXPECT_EQ(registry_.CallCount(tolq::testing::FakeWindowRegistry::kPolyline), 4);
  registry_.ClearCalls();
  SetProperty(*fstand, kFsInSetProperty, kPropFramePick, "FALSE");
  EXPECT_EQ(registry_.CallCount(tolq::testing::FakeWindowRegistry::kPolyline), 1);
}

TEST_F(PViewHost, WindowsPaintTheirPictures) {
  CFStand* fstand = Place<CFStand>();
  fstand->MutableProps().shading = 0;
  double value = 1;  // full: the upper band at the top of the column
  Input(*fstand, kFsInValue, &value);
  HWND window = fstand->Window();
  RECT client{};
  // The client area is smaller than the window by the edge, and both the picture and the canvas
  // have to use the client's size.
  GetClientRect(window, &client);
  Canvas canvas(client.right, client.bottom);
  // Asks the window procedure itself to paint into the canvas, so the test covers the way from the
  // message to the drawing and not the drawing function alone. It works even when the window is
  // covered on the screen.
  SendMessageA(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas.dc()), PRF_CLIENT);
  EXPECT_EQ(canvas.At(20, 15), kFStandDefaultColors[kFsUpper]);
  const int paints = fstand->PaintCount();
  InvalidateRect(window, nullptr, FALSE);
  // UpdateWindow sends WM_PAINT before it returns, so the paint count can be read on the next line
  // without running a message loop.
  UpdateWindow(window);
  EXPECT_EQ(fstand->PaintCount(), paints + 1);

  CLED* led = Place<CLED>();
  std::int32_t integer = 8;
  Input(*led, kLedInInteger, &integer);
  HWND display = led->Window();
  GetClientRect(display, &client);
  Canvas digits(client.right, client.bottom);
  SendMessageA(display, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(digits.dc()), PRF_CLIENT);
  const LedLayout layout = ComputeLedLayout(client.right, client.bottom, 8, 5);
  // The left end of the rightmost box, as in the walk's test: the distance, plus eight cells, less
  // the digit's width. The single 8 stands there, and its middle segment is lit.
  const long long x = 5 + 8 * layout.cell - layout.width;
  const POINT middle = SegmentCentre(layout, x, kSegG);
  EXPECT_EQ(digits.At(middle.x, middle.y), kLedDefaultColors[kLedLit]);
}

// ---- State --------------------------------------------------------------------------------
template <class C>
std::vector<BYTE> Saved(C& component) {
  return tolq::testing::SavedState(component);
}

template <class C>
int LoadInto(C& component, const std::vector<BYTE>& bytes) {
  GuardedBuffer guarded(bytes);
  return component.LoadState(guarded.data(), static_cast<int>(bytes.size()));
}

TEST(PViewState, SavedLoadedAndSavedAgainIsByteIdentical) {
  // The second row changes each setting away from its default, so a member that is not saved or
  // not loaded shows up as a difference. New properties should be added to it, or the comparison
  // would pass for them with the default alone.
  const struct {
    const char* name;
    std::function<void(CFStand&)> change;
  } fills[] = {
      {"defaults", [](CFStand&) {}},
      {"every property changed",
       [](CFStand& c) {
         FStandProps& p = c.MutableProps();
         p.minValue = 5;
         p.maxValue = 50;
         p.value = 7;
         p.filledLine = 3;
         p.emptyLine = 4;
         p.emptyMode = 2;
         p.marginX = 9;
         p.marginY = 11;
         p.depth = 77;
         p.exStyle = kStaticEdge | kModalFrame;
         p.labels = 0;
         p.framePick = 1;
         p.visible = 0;
         p.columnType = 1;
         p.lowerRange = 0;
         p.upperRange = 0;
         p.lowerTop = 6;
         p.upperBottom = 40;
         p.upperLine = 0;
         p.lowerLine = 0;
         p.scale = 0;
         p.scaleLine = 7;
         std::strcpy(p.labelFont.lfFaceName, "Arial");
         p.scaleInterval = 2.5;
         p.labelInterval = 3;
         p.autoTick = 0;
         p.tickLength = 13;
         p.scaleSide = 0;
         p.hint = 0;
         p.shading = 0;
         p.intensity = 99;
         c.Colors().SetEntryColor(kFsScale, RGB(1, 2, 3));
       }},
  };
  for (const auto& c : fills) {
    SCOPED_TRACE(c.name);
    CFStand first;
    c.change(first);
    const std::vector<BYTE> saved = Saved(first);
    // The state holds two records of its own, the property block as it lies in memory and the
    // image of the colours. Their sizes are part of the stored form, so a changed struct has to
    // show here before old states stop loading.
    ASSERT_EQ(tolq::testing::StateImage::Of(saved, 2).own.at(0).size(), sizeof(FStandProps));
    EXPECT_EQ(tolq::testing::StateImage::Of(saved, 2).own.at(1).size(), 852u);
    CFStand second;
    ASSERT_EQ(LoadInto(second, saved), 0);
    EXPECT_EQ(Saved(second), saved);
  }
  const struct {
    const char* name;
    std::function<void(CLED&)> change;
  } displays[] = {
      {"defaults", [](CLED&) {}},
      {"every property and a text",
       [](CLED& c) {
         LedSettings& s = c.MutableSettings();
         s.intValue = -5;
         s.floatValue = 2.5;
         s.positions = 11;
         s.decimals = 4;
         s.floatFormat = 1;
         s.exStyle = 0;
         s.framePick = 1;
         s.visible = 0;
         s.rightAligned = 0;
         s.minDistance = 2;
         c.SetTextValue("12:30");
         c.Colors().SetEntryColor(kLedLit, RGB(9, 8, 7));
       }},
      {"without a text", [](CLED& c) { c.SetTextValue(nullptr); }},
  };
  for (const auto& c : displays) {
    SCOPED_TRACE(c.name);
    CLED first;
    c.change(first);
    const std::vector<BYTE> saved = Saved(first);
    CLED second;
    ASSERT_EQ(LoadInto(second, saved), 0);
    EXPECT_EQ(Saved(second), saved);
    // A missing text and an empty one are different states, and comparing the optional values
    // keeps them apart.
    EXPECT_EQ(second.Text(), first.Text());
  }
}

TEST(PViewState, ForeignVersionKeepsTheDefaults) {
  CFStand changed;
  changed.MutableProps().depth = 50;
  changed.Colors().SetEntryColor(kFsLabels, RGB(5, 6, 7));
  tolq::testing::StateImage image = tolq::testing::StateImage::Of(Saved(changed), 2);
  // The block begins with its version text: 15 characters and the closing zero make the 16 bytes
  // copied. A block with another version is skipped, not refused: loading still returns 0, the
  // properties keep their defaults, and the records after it are read.
  std::memcpy(image.own[0].data(), "Version 02.0000", 16);
  CFStand loaded;
  ASSERT_EQ(LoadInto(loaded, image.Bytes()), 0);
  EXPECT_EQ(loaded.Props().depth, 35);
  EXPECT_EQ(loaded.Colors().GetEntry(kFsLabels)->Color, RGB(5, 6, 7)) << "the colours are still read";

  CLED display;
  display.MutableSettings().positions = 3;
  tolq::testing::StateImage led = tolq::testing::StateImage::Of(Saved(display), 3);
  // A block of another size counts as foreign in the same way. The display keeps its default of 8
  // positions although the saved one had 3.
  led.own[0].resize(100);
  CLED fresh;
  ASSERT_EQ(LoadInto(fresh, led.Bytes()), 0);
  EXPECT_EQ(fresh.Settings().positions, 8);
}

TEST(PViewState, HostileStatesAreRefusedAndChangeNothing) {
  using Image = tolq::testing::StateImage;
  // Each row spoils one thing in an otherwise valid image, so a refusal can be traced to that
  // field. Writing a single byte such as 101 is enough, because the lowest byte of an integer
  // comes first and the other three are 0 in the saved defaults; four bytes of 0xFF make -1.
  const struct {
    const char* name;
    std::function<void(Image&)> damage;
  } fills[] = {
      {"intensity 0", [](Image& i) { std::memset(&i.own[0][offsetof(FStandProps, intensity)], 0, 4); }},
      {"intensity 101", [](Image& i) { i.own[0][offsetof(FStandProps, intensity)] = 101; }},
      {"depth 0", [](Image& i) { std::memset(&i.own[0][offsetof(FStandProps, depth)], 0, 4); }},
      {"depth 101", [](Image& i) { i.own[0][offsetof(FStandProps, depth)] = 101; }},
      {"a 11", [](Image& i) { i.own[0][offsetof(FStandProps, filledLine)] = 11; }},
      {"b negative", [](Image& i) { std::memset(&i.own[0][offsetof(FStandProps, emptyLine)], 0xFF, 4); }},
      {"scale line 11", [](Image& i) { i.own[0][offsetof(FStandProps, scaleLine)] = 11; }},
      {"face name unterminated",
       [](Image& i) { std::memset(&i.own[0][offsetof(FStandProps, labelFont) + offsetof(LOGFONTA, lfFaceName)], 'A', 32); }},
      {"colour image short", [](Image& i) { i.own[1].resize(50); }},
      {"colour image with a source code out of range", [](Image& i) { i.own[1][98 + 4] = 200; }},
  };
  for (const auto& c : fills) {
    SCOPED_TRACE(c.name);
    CFStand original;
    Image image = Image::Of(Saved(original), 2);
    c.damage(image);
    CFStand target;
    // Gives the target a value that differs from the defaults. A load that failed half way, or
    // fell back to the defaults, would then change the saved bytes compared below.
    target.MutableProps().value = 0.5;
    const std::vector<BYTE> before = Saved(target);
    EXPECT_EQ(LoadInto(target, image.Bytes()), E_FAIL);
    EXPECT_EQ(Saved(target), before);
  }
  // The number of own records says how much of the image is kept as single records. With 1 the
  // rest is cut off altogether, so the state ends after the block although a text record should
  // follow.
  const struct {
    const char* name;
    int records;
    std::function<void(Image&)> damage;
  } displays[] = {
      {"decimals 11", 3, [](Image& i) { i.own[0][offsetof(LedSettings, decimals)] = 11; }},
      {"decimals negative", 3, [](Image& i) { std::memset(&i.own[0][offsetof(LedSettings, decimals)], 0xFF, 4); }},
      {"text without its zero", 3, [](Image& i) { i.own[1].back() = 'x'; }},
      {"text record missing", 1, [](Image&) {}},
      {"colour image short", 3, [](Image& i) { i.own[2].resize(20); }},
  };
  for (const auto& c : displays) {
    SCOPED_TRACE(c.name);
    CLED original;
    Image image = Image::Of(Saved(original), static_cast<std::size_t>(c.records));
    if (c.records == 1)
      image.sections.clear();
    c.damage(image);
    CLED target;
    target.SetIntValue(77);
    const std::vector<BYTE> before = Saved(target);
    EXPECT_EQ(LoadInto(target, image.Bytes()), E_FAIL);
    EXPECT_EQ(Saved(target), before);
  }
}

}  // namespace
}  // namespace tolq::pview

namespace tolq::pview {
namespace {

// ---- Property sheets ----------------------------------------------------------------------
using tolq::testing::FindThreadSheet;
using tolq::testing::SheetDriver;

class PViewSheet : public PViewHost {
 protected:
  // Opens the component's sheet and runs the steps inside it; the sheet is cancelled when
  // the steps leave it open.
  void RunSheet(CPViewComponent& component, std::deque<SheetDriver::Step> steps) {
    sheet_ = nullptr;
    // Put before the caller's steps, so the sheet is known when the first of them runs. The sheet
    // does not exist before ShowSheet is called, and that call returns only after the sheet has
    // closed.
    steps.push_front([this] { sheet_ = FindThreadSheet(); });
    // The driver has to exist before ShowSheet, since it is what runs the steps while that call is
    // waiting. Its last argument cancels a sheet that is still open after the steps, so a failed
    // step does not leave the test hanging.
    SheetDriver driver(std::move(steps), [this] {
      if (sheet_ && IsWindow(sheet_))
        PostMessageA(sheet_, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
    });
    component.ShowSheet();
    EXPECT_NE(sheet_, nullptr) << "the sheet did not show";
  }
  // The page is asked for each time because it changes with ShowPage. Tests switch the page in one
  // step and mostly use it in the next, and they fetch the handle again after a switch.
  HWND Page() const { return reinterpret_cast<HWND>(SendMessageA(sheet_, PSM_GETCURRENTPAGEHWND, 0, 0)); }
  // Changing the page lets the current page check and store its contents as a click on the tab
  // does, so a page with invalid input may refuse to be left.
  void ShowPage(int index) const { SendMessageA(sheet_, PSM_SETCURSEL, index, 0); }
  void Type(int control, const char* text) const { SetDlgItemTextA(Page(), control, text); }
  std::string Text(int control) const {
    char text[64] = "";
    GetDlgItemTextA(Page(), control, text, sizeof text);
    return text;
  }
  void Press(int button) const { SendMessageA(sheet_, PSM_PRESSBUTTON, button, 0); }
  // Used after pressing OK to see whether the page refused: a refused page leaves the sheet on the
  // screen.
  bool Open() const { return sheet_ && IsWindow(sheet_) && IsWindowVisible(sheet_); }

  HWND sheet_ = nullptr;
  tolq::testing::MessageBoxCapture boxes_;
};

TEST_F(PViewSheet, GeneralPageRefusesBadBoundsAndStaysOpen) {
  CFStand* fstand = Place<CFStand>();
  // These start with the values that would fail the test, so a step that did not run cannot pass
  // unnoticed.
  bool openAfterFirst = false, openAfterSecond = false;
  RunSheet(*fstand, {[&] {
                       Type(IDC_FS_MIN, "5");
                       Type(IDC_FS_MAX, "5");
                       Press(PSBTN_OK);
                     },
                     [&] {
                       openAfterFirst = Open();
                       // The first try failed because 5 is not below 5. This one has valid ends of
                       // 0 and 10, but the lower band's top at 3 lies above the upper band's
                       // bottom at 2, so the second message is about the order of all four
                       // numbers.
                       Type(IDC_FS_MIN, "0");
                       Type(IDC_FS_LOWER_TOP, "3");
                       Type(IDC_FS_UPPER_BOTTOM, "2");
                       Type(IDC_FS_MAX, "10");
                       Press(PSBTN_OK);
                     },
                     [&] {
                       openAfterSecond = Open();
                       Press(PSBTN_CANCEL);
                     }});
  EXPECT_TRUE(openAfterFirst);
  EXPECT_TRUE(openAfterSecond);
  ASSERT_EQ(boxes_.Boxes().size(), 2u);
  // The literal is split after the umlaut because a hex escape takes in all hex digits that
  // follow. Written in one piece, the c of the next syllable would become part of the number.
  EXPECT_EQ(boxes_.Boxes()[0].text, "niedrigster Wert >= h\xF6" "chster Wert");
  EXPECT_EQ(boxes_.Boxes()[0].caption, "Fehler");
  EXPECT_EQ(boxes_.Boxes()[0].flags & MB_ICONMASK, static_cast<UINT>(MB_ICONERROR));
  // Searching backwards from position 0 finds the text only at the very start, so this compares
  // the beginning and leaves the rest of the message open.
  EXPECT_EQ(boxes_.Boxes()[1].text.rfind("Die Bedingung:\nniedrigster Wert <= obere Grenze von Unten", 0), 0u);
  EXPECT_EQ(fstand->Props().minValue, -1) << "Cancel restored the values";
}

TEST_F(PViewSheet, TextWithoutNumberRepeatsTheNumberReadBefore) {
  CFStand* fstand = Place<CFStand>();
  RunSheet(*fstand, {[&] {
    // The fields are read in the order lowest, highest, value. The empty one leaves its property
    // alone; "abc" is not empty but holds no number, so the value repeats the 7 read just before
    // it.
    Type(IDC_FS_MIN, "");
    Type(IDC_FS_MAX, "7");
    Type(IDC_FS_VALUE, "abc");
    Press(PSBTN_OK);
  }});
  EXPECT_EQ(fstand->Props().value, 7);
  EXPECT_EQ(fstand->Props().maxValue, 7);
  EXPECT_EQ(fstand->Props().minValue, -1) << "an empty field leaves its value";
  EXPECT_TRUE(boxes_.Boxes().empty());
}

TEST_F(PViewSheet, NegativeScaleIntervalStoresZero) {
  CFStand* fstand = Place<CFStand>();
  std::string shown;
  RunSheet(*fstand, {[&] { ShowPage(2); },
                     [&] {
                       Type(IDC_FS_SCALE_INTERVAL, "-1");
                       Press(PSBTN_APPLYNOW);
                       // Read while the sheet is still open, as the field is gone after OK. Apply
                       // has already written the corrected 0 back into it.
                       shown = Text(IDC_FS_SCALE_INTERVAL);
                       Press(PSBTN_OK);
                     }});
  EXPECT_EQ(fstand->Props().scaleInterval, 0);
  EXPECT_EQ(shown, "0");
}

TEST_F(PViewSheet, CancelAfterApplyRestoresTheOpeningState) {
  CFStand* fstand = Place<CFStand>();
  RunSheet(*fstand, {[&] {
                       Type(IDC_FS_VALUE, "0.25");
                       Press(PSBTN_APPLYNOW);
                     },
                     [&] { ShowPage(1); },
                     [&] {
                       // Setting the selection by message sends no notification to the page, so
                       // the new type takes effect with Apply, which reads the list.
                       SendDlgItemMessageA(Page(), IDC_FS_TYPE, CB_SETCURSEL, 1, 0);
                       Press(PSBTN_APPLYNOW);
                     },
                     [&] {
                       // The applied values are checked inside the sheet, since Cancel takes them
                       // back and afterwards only the old ones can be seen.
                       EXPECT_EQ(fstand->Props().value, 0.25);
                       EXPECT_EQ(fstand->Props().columnType, 1);
                       Press(PSBTN_CANCEL);
                     }});
  EXPECT_EQ(fstand->Props().value, 0);
  EXPECT_EQ(fstand->Props().columnType, 0);

  CLED* led = Place<CLED>();
  RunSheet(*led, {[&] {
                    Type(IDC_LED_INT, "4711");
                    // Setting a field's text from outside does not move the focus, so the loss of
                    // focus is reported by hand. On this page that is the moment when the number
                    // is taken over, without Apply.
                    SendMessageA(Page(), WM_COMMAND, MAKEWPARAM(IDC_LED_INT, EN_KILLFOCUS),
                                 reinterpret_cast<LPARAM>(GetDlgItem(Page(), IDC_LED_INT)));
                    EXPECT_EQ(led->DisplayText(), "4711") << "the field acts at once";
                    Press(PSBTN_CANCEL);
                  }});
  EXPECT_EQ(led->Settings().intValue, 0);
  EXPECT_EQ(led->DisplayText(), "0");
}

// Hidden and given another edge by Apply, then cancelled: every component's window is shown
// again with the edge it had, as its restored flags say.
TEST_F(PViewSheet, CancelAfterApplyPutsTheWindowBackAsItsFlagsSay) {
  const struct {
    const char* name;
    // The component is created only when its row is run. The rows use the fixture's Place, which
    // needs the host and the maps of the running test.
    std::function<CPViewComponent*()> place;
  } components[] = {
      {"fill level", [this] { return Place<CFStand>(); }},
      {"gauge", [this] { return Place<CZeiger>(); }},
      {"pie", [this] { return Place<CTorte>(); }},
      {"display", [this] { return Place<CLED>(); }},
  };
  const LONG kEdges = kClientEdge | kStaticEdge | kModalFrame;
  for (const auto& c : components) {
    SCOPED_TRACE(c.name);
    CPViewComponent* component = c.place();
    HWND window = component->Window();
    ASSERT_NE(window, nullptr);
    bool hiddenByApply = false;
    LONG edgesAfterApply = 0;
    RunSheet(*component, {[&] {
                            CheckDlgButton(Page(), IDC_VISIBLE, BST_UNCHECKED);
                            CheckDlgButton(Page(), IDC_CLIENT_EDGE, BST_UNCHECKED);
                            CheckDlgButton(Page(), IDC_STATIC_EDGE, BST_CHECKED);
                            Press(PSBTN_APPLYNOW);
                          },
                          [&] {
                            // Reads the window's own style bit. IsWindowVisible would also look at
                            // the parents and could answer for the host's state instead of the
                            // flag that is tested.
                            hiddenByApply = !(GetWindowLongA(window, GWL_STYLE) & WS_VISIBLE);
                            edgesAfterApply = GetWindowLongA(window, GWL_EXSTYLE) & kEdges;
                            Press(PSBTN_CANCEL);
                          }});
    EXPECT_TRUE(hiddenByApply);
    EXPECT_EQ(edgesAfterApply, kStaticEdge);
    EXPECT_TRUE(GetWindowLongA(window, GWL_STYLE) & WS_VISIBLE) << "the restored flag shows the window";
    EXPECT_EQ(GetWindowLongA(window, GWL_EXSTYLE) & kEdges, kClientEdge) << "the restored edge";
  }
}

TEST_F(PViewSheet, DisplayRefusesMoreDecimalsThanPositions) {
  CLED* led = Place<CLED>();
  bool open = false;
  RunSheet(*led, {[&] {
                    // The comparison of decimals and positions matters for the fixed format, so
                    // that is chosen first. Then 3 decimals in 2 positions are refused with a
                    // warning, and the sheet has to stay open for a correction.
                    CheckRadioButton(Page(), IDC_LED_VARIABLE, IDC_LED_FIXED, IDC_LED_FIXED);
                    Type(IDC_LED_POSITIONS, "2");
                    Type(IDC_LED_DECIMALS, "3");
                    Press(PSBTN_OK);
                  },
                  [&] {
                    open = Open();
                    Press(PSBTN_CANCEL);
                  }});
  EXPECT_TRUE(open);
  ASSERT_EQ(boxes_.Boxes().size(), 1u);
  EXPECT_EQ(boxes_.Boxes()[0].text, "Nachkommastellen > Anzahl Stellen");
  EXPECT_EQ(boxes_.Boxes()[0].caption, "Hinweis");
  EXPECT_EQ(boxes_.Boxes()[0].flags & MB_ICONMASK, static_cast<UINT>(MB_ICONWARNING));
}

// The font chooser of the page: a window of the thread other than the sheet with the face
// name list.
HWND FindFontChooser() {
  struct Search {
    static BOOL CALLBACK Match(HWND window, LPARAM out) {
      // The chooser is recognised by the list of face names and an OK button. The property sheet
      // is ruled out by its answer to PSM_GETCURRENTPAGEHWND, which another dialog leaves at 0.
      // Returning FALSE ends the search with the first match.
      if (IsWindowVisible(window) && GetDlgItem(window, cmb1) && GetDlgItem(window, IDOK) &&
          !SendMessageA(window, PSM_GETCURRENTPAGEHWND, 0, 0)) {
        *reinterpret_cast<HWND*>(out) = window;
        return FALSE;
      }
      return TRUE;
    }
  };
  HWND found = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), Search::Match, reinterpret_cast<LPARAM>(&found));
  return found;
}

TEST_F(PViewSheet, FontChooserChangesTheLabelFont) {
  CFStand* fstand = Place<CFStand>();
  std::string chosen;
  HWND chooser = nullptr;
  bool confirmed = false;
  // Picks another face in the chooser once it shows and confirms it.
  auto choose = [&] {
    // Runs in many steps but acts in one: as long as no chooser has been found it returns and
    // tries again, and once the handle is set it returns at once.
    if (chooser || !(chooser = FindFontChooser()))
      return;
    HWND names = GetDlgItem(chooser, cmb1);
    const LRESULT count = SendMessageA(names, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count && chosen.empty(); ++i) {
      char name[LF_FACESIZE + 8] = {};
      SendMessageA(names, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(name));
      // Skips the face already in use, because choosing it again would prove nothing, and the
      // names with @, which stand for the vertical variants of fonts.
      if (std::strcmp(name, fstand->Props().labelFont.lfFaceName) != 0 && name[0] != '@') {
        chosen = name;
        SendMessageA(names, CB_SETCURSEL, i, 0);
        // The list does not report a selection made by message, so the dialog has to be told in
        // order to take the new face over.
        SendMessageA(chooser, WM_COMMAND, MAKEWPARAM(cmb1, CBN_SELCHANGE), reinterpret_cast<LPARAM>(names));
      }
    }
    SetDlgItemTextA(chooser, cmb3, "10");
    // Posted, so that the dialog closes from its own message loop after this step has returned.
    PostMessageA(chooser, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(chooser, IDOK)));
  };
  // Confirms the sheet once the chooser has closed.
  auto finish = [&] {
    // Waits until a chooser has been seen and is gone again, and then presses OK once. Without the
    // flag the remaining steps would press the button of a sheet that is already closing.
    if (!chooser || confirmed || FindFontChooser())
      return;
    confirmed = true;
    Press(PSBTN_OK);
  };
  std::deque<SheetDriver::Step> steps = {
      [&] { ShowPage(2); },
      [&] {
        // The page opens the chooser inside its handler and does not return until that closes. A
        // sent message would hold this step for the whole time, and the later steps that serve the
        // chooser could not run.
        PostMessageA(Page(), WM_COMMAND, MAKEWPARAM(IDC_FS_FONT, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(Page(), IDC_FS_FONT)));
      }};
  // Up to about ten seconds for the chooser to show and to close.
  for (int i = 0; i < 300; ++i)
    steps.push_back([&] {
      choose();
      finish();
    });
  // Whatever is still open is closed, so that the test ends.
  steps.push_back([&] {
    if (HWND open = FindFontChooser())
      PostMessageA(open, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(open, IDCANCEL)));
  });
  RunSheet(*fstand, std::move(steps));
  ASSERT_NE(chooser, nullptr) << "no font chooser";
  ASSERT_FALSE(chosen.empty()) << "the chooser offered no other font";
  EXPECT_TRUE(confirmed) << "the chooser did not close";
  EXPECT_EQ(std::string(fstand->Props().labelFont.lfFaceName), chosen);
}

TEST_F(PViewSheet, ColourEntryShownAndConfirmedKeepsItsValue) {
  CFStand* fstand = Place<CFStand>();
  RunSheet(*fstand, {[&] { ShowPage(3); },
                     [&] {
                       // Showing an entry and confirming the page must not write a colour into it.
                       // The outline is black and the background grey, so a page that stored the
                       // entry shown first under the new index would change one of the two.
                       SendDlgItemMessageA(Page(), IDC_COLOR_ENTRY, CB_SETCURSEL, kFsFilledOutline, 0);
                       SendMessageA(Page(), WM_COMMAND, MAKEWPARAM(IDC_COLOR_ENTRY, CBN_SELCHANGE),
                                    reinterpret_cast<LPARAM>(GetDlgItem(Page(), IDC_COLOR_ENTRY)));
                       Press(PSBTN_OK);
                     }});
  EXPECT_EQ(fstand->Colors().GetEntry(kFsFilledOutline)->Color, RGB(0, 0, 0));
  EXPECT_EQ(fstand->Colors().GetEntry(kFsBackground)->Color, RGB(192, 192, 192));
}

}  // namespace
}  // namespace tolq::pview

namespace tolq::pview {
namespace {

// ---- Pointer gauge: geometry ----------------------------------------------------------------
constexpr double kDegree = gauge::kPi / 180;

ZeigerProps GaugeWith(int shape) {
  ZeigerProps p = DefaultZeigerProps();
  p.shape = shape;
  return p;
}

// The defaults run from 0 to 20 in steps of 1, which makes 21 ticks with both ends. The ticks 0,
// 5, 10, 15 and 20 are long and labelled, the same for each shape, since the shape changes where a
// tick is drawn and not which ones exist.
TEST(ZeigerGeometry, NewGaugeHasTwentyOneTicksLongAndLabelledEveryFifth) {
  for (int shape = 0; shape < kShapeCount; ++shape) {
    SCOPED_TRACE(shape);
    const ZeigerProps p = GaugeWith(shape);
    const std::vector<GaugeTick> ticks = GaugeTicks(p, ComputeDial(p, 200, 200));
    ASSERT_EQ(ticks.size(), 21u);
    for (std::size_t k = 0; k < ticks.size(); ++k) {
      EXPECT_EQ(ticks[k].value, static_cast<double>(k));
      EXPECT_EQ(ticks[k].isLong, k % 5 == 0) << k;
      EXPECT_EQ(ticks[k].labelled, k % 5 == 0) << k;
    }
  }
}

TEST(ZeigerGeometry, AnglesOfTheShapes) {
  // In the half-round shapes an angle counts half, measured from where the visible half begins: 90
  // degrees for the lying dial, 270 hanging, 180 tilted right and 0 tilted left. A zero of 45 thus
  // lies at 90 + 22.5 = 112.5 in the lying one, and the sweep of 270 becomes 135. A zero of -45 is
  // taken as 315, half of which is 157.5.
  const struct {
    const char* name;
    int shape, zero, sweep;
    double a0, b;  // degrees
  } cases[] = {
      {"round", 0, 45, 270, 45, 270},
      {"round, sweep -270", 0, 45, -270, 45, -270},
      {"lying", 1, 45, 270, 112.5, 135},
      {"lying, zero 135 folds like 45", 1, 135, 270, 112.5, 135},
      {"lying, zero -45 folds to the far side", 1, -45, 270, 90 + 157.5, 135},
      {"hanging", 2, 45, 270, 292.5, 135},
      {"tilted right", 3, 45, 270, 202.5, 135},
      {"tilted left", 4, 45, 270, 22.5, 135},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ZeigerProps p = GaugeWith(c.shape);
    p.zero = c.zero;
    p.sweep = c.sweep;
    const DialGeometry d = ComputeDial(p, 200, 200);
    EXPECT_NEAR(d.a0, c.a0 * kDegree, 1e-9);
    EXPECT_NEAR(d.b, c.b * kDegree, 1e-9);
    // The default value is also the lowest one, so the pointer's angle has to equal the zero
    // angle, whatever the sweep.
    EXPECT_NEAR(d.alpha, d.a0, 1e-9) << "the lowest value stands at the zero position";
  }
}

TEST(ZeigerGeometry, DialBoxGapAndRadius) {
  // The round dial takes half the shorter side less the gap: 300 x 100 gives 50 - 3 = 47. A lying
  // dial stands on the lower edge, so its centre is at the height less the gap, and the gap is
  // kept at the top too: in 300 x 100 the centre lies at 97 and the radius is 94. The radius does
  // not go below 3; in a window of 30 the gap of 20 shrinks to 12 for that.
  const struct {
    const char* name;
    int shape, width, height, gap;
    int cx, cy, R, usedGap;
  } cases[] = {
      {"round, square", 0, 200, 200, 3, 100, 100, 97, 3},
      {"round, wide", 0, 300, 100, 3, 150, 50, 47, 3},
      {"round, smaller than 2 gap + 12", 0, 20, 16, 5, 10, 8, 3, 5},
      {"round, gap shrinks to half the shorter side - 3", 0, 30, 30, 20, 15, 15, 3, 12},
      {"lying", 1, 200, 120, 3, 100, 117, 97, 3},
      {"lying, flat window", 1, 300, 100, 3, 150, 97, 94, 3},
      {"hanging", 2, 200, 120, 3, 100, 3, 97, 3},
      {"tilted right", 3, 120, 200, 3, 3, 100, 97, 3},
      {"tilted left", 4, 120, 200, 3, 117, 100, 97, 3},
      {"tiny window keeps a radius of 3", 1, 4, 4, 3, 2, 1, 3, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ZeigerProps p = GaugeWith(c.shape);
    p.gap = c.gap;
    const DialGeometry d = ComputeDial(p, c.width, c.height);
    EXPECT_EQ(d.cx, c.cx);
    EXPECT_EQ(d.cy, c.cy);
    EXPECT_EQ(d.R, c.R);
    EXPECT_EQ(d.gap, c.usedGap);
  }
}

TEST(ZeigerGeometry, PointerPoints) {
  ZeigerProps p = GaugeWith(0);
  DialGeometry d = ComputeDial(p, 200, 200);
  // Down and to the left at 45 degrees, 0.88 of the radius long.
  PointerPoints pt = ComputePointer(p, d);
  // With angle 0 pointing down and growing to the left, 45 degrees subtracts from x and adds to y.
  // The distance is 0.88 * sin 45 * 97, about 60.4, cut to 60, so the tip stands at 40, 160.
  EXPECT_EQ(pt.tip.x, 100 - static_cast<int>(0.88 * std::sin(45 * kDegree) * 97));
  EXPECT_EQ(pt.tip.y, 100 + static_cast<int>(97 * (0.88 * std::cos(45 * kDegree))));
  EXPECT_TRUE(pt.pentagon);
  EXPECT_GT(pt.base.x, d.cx) << "the tail stub lies behind the hub";
  // Even a length of 0 leaves a pointer of 0.2 of the radius, so the direction stays visible. The
  // tip therefore does not fall on the centre.
  p.pointerLength = 0;
  pt = ComputePointer(p, d);
  EXPECT_EQ(pt.tip.x, 100 - static_cast<int>(0.2 * std::sin(45 * kDegree) * 97)) << "0.2 of the radius";
  // Without the stub the pointer starts exactly at the centre, and the plain form has no
  // shoulders, which the pentagon flag reports.
  p.tailStub = 0;
  p.pointerForm = 0;
  pt = ComputePointer(p, d);
  EXPECT_EQ(pt.base.x, d.cx);
  EXPECT_EQ(pt.base.y, d.cy);
  EXPECT_FALSE(pt.pentagon);
  // Shape 1: a value whose angle points below the horizontal is turned into the upper half.
  ZeigerProps lying = GaugeWith(1);
  lying.zero = 0;
  lying.sweep = 360;
  lying.value = -2;  // 18 degrees short of the left end: below the horizontal
  d = ComputeDial(lying, 200, 120);
  // Zero 0 lies at 90 degrees and the sweep of 360 counts as 180. The value -2 is a tenth of the
  // range before the start, 18 degrees, which gives 72, below the horizontal. Turning by 180
  // brings it to 252, in the upper half.
  EXPECT_NEAR(d.alpha, (90 - 18 + 180) * kDegree, 1e-9);
  EXPECT_LT(ComputePointer(lying, d).tip.y, d.cy);
}

TEST(ZeigerGeometry, TicksByInterval) {
  // A range of 20 divided by 1000 gives steps of 0.02 and 1001 ticks with both ends. On a full
  // circle the first and the last tick fall on the same place, so the lowest value gives up its
  // label. A lowest value of 3.5 starts at the next whole 4, which leaves the seven ticks from 4
  // to 10.
  const struct {
    const char* name;
    double min, max, interval;
    int sweep;
    std::size_t ticks;
    double step;  // between the first two ticks
    bool labelAtLowest;
  } cases[] = {
      {"interval 0 gives a thousandth", 0, 20, 0, 270, 1001, 0.02, true},
      {"negative interval as 0", 0, 20, -1, 270, 1001, 0.02, true},
      {"more than 1000 ticks", 0, 20, 0.001, 270, 1001, 0.02, true},
      {"full circle: no label at the lowest value", 0, 20, 1, 360, 21, 1, false},
      {"sweep -360 too", 0, 20, 1, -360, 21, 1, false},
      {"sweep 0", 0, 20, 1, 0, 21, 1, true},
      {"lowest 3.5: the first tick at 4", 3.5, 10, 1, 270, 7, 1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ZeigerProps p = GaugeWith(0);
    p.minValue = c.min, p.maxValue = c.max, p.interval = c.interval, p.sweep = c.sweep;
    const std::vector<GaugeTick> ticks = GaugeTicks(p, ComputeDial(p, 200, 200));
    // A thousand additions of 0.02 may end a rounding above 20.
    ASSERT_NEAR(static_cast<double>(ticks.size()), static_cast<double>(c.ticks), c.ticks > 100 ? 1 : 0);
    EXPECT_NEAR(ticks[1].value - ticks[0].value, c.step, 1e-9);
    EXPECT_EQ(ticks[0].labelled, c.labelAtLowest);
  }
  const struct {
    const char* name;
    double min, max, interval;
  } empty[] = {{"lowest = highest", 10, 10, 1},   {"lowest above highest", 20, 0, 1}, {"NaN lowest", kNaN, 20, 1},
               {"infinite highest", 0, kInf, 1},  {"-1e300 to 1e300", -1e300, 1e300, 1e299},
               {"NaN interval", 0, 20, kNaN}};
  for (const auto& c : empty) {
    SCOPED_TRACE(c.name);
    ZeigerProps p = GaugeWith(0);
    p.minValue = c.min, p.maxValue = c.max, p.interval = c.interval;
    // Only the bound is required here, not a certain number: what counts is that the loop ends for
    // every row, whatever the comparisons with NaN or infinity yield.
    EXPECT_LE(GaugeTicks(p, ComputeDial(p, 200, 200)).size(), static_cast<std::size_t>(gauge::kMaxTicks));
  }
  ZeigerProps distant = GaugeWith(0);
  distant.minValue = 1e17, distant.maxValue = 1e17 + 1e6;  // a step that no longer changes the value
  EXPECT_LE(GaugeTicks(distant, ComputeDial(distant, 200, 200)).size(), static_cast<std::size_t>(gauge::kMaxTicks));
}

TEST(ZeigerGeometry, HalfRoundTicksFoldIntoTheVisibleHalf) {
  ZeigerProps p = GaugeWith(1);
  p.zero = 0;
  p.sweep = 720;  // a0 = 90, b = 360 degrees: the second half folds back
  const DialGeometry d = ComputeDial(p, 200, 120);
  // The angles run from 90 to 450 degrees, but only 90 to 270 can be seen. Ticks beyond that are
  // turned back by half a circle, so all 21 remain and none lies outside the window's half.
  const std::vector<GaugeTick> ticks = GaugeTicks(p, d);
  ASSERT_EQ(ticks.size(), 21u);
  for (const GaugeTick& tick : ticks) {
    EXPECT_LE(tick.angle, gauge::kThreeHalfPi + 1e-9) << tick.value;
    EXPECT_GE(tick.angle, gauge::kHalfPi - 1e-9) << tick.value;
  }
}

TEST(ZeigerGeometry, RangesAndTheirCut) {
  // One unit is 270 / 20 = 13.5 degrees, so the range from 1 to 5 starts 13.5 after the zero at 45
  // and spans 54. Swapped bounds give the same arc, and equal ones an extent of 0, which draws
  // nothing.
  const struct {
    const char* name;
    double lo, hi;
    double start, extent;  // degrees
  } cases[] = {
      {"range 1", 1, 5, 45 + 13.5, 54},
      {"swapped bounds as the swapped range", 5, 1, 45 + 13.5, 54},
      {"equal bounds: nothing", 3, 3, 45 + 40.5, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ZeigerProps p = GaugeWith(0);
    p.rangeLow[0] = c.lo, p.rangeHigh[0] = c.hi;
    const RangeArc arc = ComputeRange(p, ComputeDial(p, 200, 200), 0);
    EXPECT_NEAR(arc.start, c.start * kDegree, 1e-9);
    EXPECT_NEAR(arc.extent, c.extent * kDegree, 1e-9);
  }
  ZeigerProps p = GaugeWith(0);
  p.maxValue = p.minValue;
  EXPECT_EQ(ComputeRange(p, ComputeDial(p, 200, 200), 0).extent, 0) << "an empty scale has no ranges";
  // A quarter from straight down to the left: the cut walks from Pe's quadrant to Ps's.
  p = GaugeWith(0);
  const DialGeometry d = ComputeDial(p, 200, 200);
  // From 10 to 80 degrees the arc stays in the lower left quarter, so one corner of the dial's box
  // is enough: 3, 197, which is the centre moved by the radius of 97 both ways. The corner is
  // needed because a plain triangle would cut off the curved part of the ring.
  const RangeCut cut = ComputeRangeCut(d, {10 * kDegree, 70 * kDegree}, 200, 200);
  EXPECT_TRUE(cut.intersect);
  EXPECT_FALSE(cut.whole);
  ASSERT_EQ(cut.polygon.size(), 4u) << "centre, Pe, its quadrant's corner, Ps";
  EXPECT_EQ(cut.polygon[0].x, 100);
  EXPECT_EQ(cut.polygon[2].x, 100 - 97);
  EXPECT_EQ(cut.polygon[2].y, 100 + 97);
  // From the bottom right to the top right over the left: every corner on the way.
  const RangeCut around = ComputeRangeCut(d, {-20 * kDegree, 220 * kDegree}, 200, 200);
  EXPECT_GE(around.polygon.size(), 5u);
  // The extent is in radians: 7 is more than a full turn of about 6.28, so nothing is cut away.
  EXPECT_TRUE(ComputeRangeCut(d, {0, 7}, 200, 200).whole);
}

// ---- Pointer gauge: label font fitting --------------------------------------------------------
// Text as wide as half the font height per character, up to a width where it stops growing.
class FakeMeasurer : public TextMeasurer {
 public:
  explicit FakeMeasurer(long cap = LONG_MAX) : cap_(cap) {}
  bool Measure(const LOGFONTA& font, const std::string& text, SIZE* size) override {
    ++calls;
    // Gives results that can be worked out by hand: two characters at height 40 are 40 wide. The
    // cap imitates a font whose width stops growing, on which a loop that waits for the width to
    // reach the band would not end.
    size->cx = std::min<long>(std::labs(font.lfHeight) * static_cast<long>(text.size()) / 2, cap_);
    size->cy = std::labs(font.lfHeight);
    return true;
  }
  int calls = 0;

 private:
  long cap_;
};

TEST(ZeigerFitting, SampleIsTheLongestValueText) {
  // The texts compared are those of 0, 20, 1 and 19; "20" and "19" are equally long, and the
  // earlier one wins. In the last line the highest less one interval, 99.75, is longer than either
  // end, which is why the neighbours are looked at too.
  EXPECT_EQ(FitSampleText(0, 20, 1), "20");
  EXPECT_EQ(FitSampleText(-0.5, 20, 1), "-0.5");
  EXPECT_EQ(FitSampleText(0, 100, 0.25), "99.75");
}

TEST(ZeigerFitting, RefitsOnlyWhenTheBandOrTheValuesMove) {
  LOGFONTA font = DefaultZeigerProps().labelFont;
  FitCache cache;
  FakeMeasurer measurer;
  ASSERT_TRUE(FitLabelFont(&font, 40.5, 0, 20, 1, 200, &cache, measurer));
  // The sample "20" is as wide as the font is high in this measurer, so a band of 40.5 allows 40.
  // The height stays negative, as stored, which in a LOGFONT means the height of the characters.
  EXPECT_EQ(font.lfHeight, -40) << "\"20\" grows until it fills the 40 pixels";
  const int calls = measurer.calls;
  // The band moved by 0.9 only. The cache keeps the size steady while a window is resized by tiny
  // amounts, and no measuring takes place.
  EXPECT_FALSE(FitLabelFont(&font, 41.4, 0, 20, 1, 200, &cache, measurer)) << "within a pixel";
  EXPECT_EQ(measurer.calls, calls);
  EXPECT_TRUE(FitLabelFont(&font, 30, 0, 20, 1, 200, &cache, measurer));
  EXPECT_EQ(font.lfHeight, -30) << "a narrower band shrinks the font";
  EXPECT_TRUE(FitLabelFont(&font, 30, 0, 200, 1, 200, &cache, measurer)) << "another highest value";
  // With 200 as the highest value the sample has three characters and is 1.5 times as wide as
  // high, so the band of 30 allows a height of 20.
  EXPECT_EQ(font.lfHeight, -20);
}

TEST(ZeigerFitting, LoopsEndWhateverTheFontDoes) {
  const struct {
    const char* name;
    LONG height;
    long cap;
    LONG fitted;
  } cases[] = {
      {"width stops growing", -16, 10, -150},
      {"hostile stored height", LONG_MIN, LONG_MAX, -40},
      {"hostile positive height kept within the client height", LONG_MAX, LONG_MAX, 150},
      {"a font too wide shrinks to -4 at most", -16, LONG_MAX, -4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LOGFONTA font = DefaultZeigerProps().labelFont;
    font.lfHeight = c.height;
    FitCache cache;
    FakeMeasurer measurer(c.cap);
    // The row that has to shrink gets a band of 1 pixel, which no size can meet; the others share
    // a band of 40.
    const double band = c.fitted == -4 ? 1 : 40;
    FitLabelFont(&font, band, 0, 20, 1, 150, &cache, measurer);
    EXPECT_EQ(font.lfHeight, c.fitted);
    EXPECT_LE(measurer.calls, 400);
  }
}

// ---- Pointer gauge: pictures ------------------------------------------------------------------
// Colours of the pictures: the hub apart from the background so that a probe tells them apart.
struct GaugeColors {
  COLORREF values[kZgColorCount];
  GaugeColors() {
    std::copy(std::begin(kZeigerDefaultColors), std::end(kZeigerDefaultColors), values);
    values[kZgHub] = RGB(10, 200, 30);
  }
};

// The point 0.6 of the way from the centre to the pointer's tip, moved half way to the
// pointer's edge: inside the pointer, beyond the hubs, off its centre line.
POINT PointerProbe(const ZeigerProps& p, int width, int height) {
  const DialGeometry d = ComputeDial(p, width, height);
  // Taken from the geometry that the drawing uses, so the probe moves with shape, value and
  // window. The half step to the side avoids the centre line, and 6 / 10 of the length stays clear
  // of the hubs unless the pointer is very short.
  const PointerPoints pt = ComputePointer(p, d);
  return {d.cx + (pt.tip.x - d.cx) * 6 / 10 + (pt.basePlus.x - pt.base.x) / 2,
          d.cy + (pt.tip.y - d.cy) * 6 / 10 + (pt.basePlus.y - pt.base.y) / 2};
}

struct GaugeCase {
  const char* name;
  std::function<void(ZeigerProps&)> change;
  bool probePointer;     // the pointer and the hub show (no hint over them)
  int outOfRange;        // "OUT OF RANGE" texts
  bool labels;           // the labels of the defaults
};

TEST(ZeigerPicture, EveryShapeByValue) {
  // The flags say what can be read from each picture. The hint hides the pointer, a pointer of
  // length 0 lies under the hubs, and the sweeps of 360 and 0 and odd intervals change which
  // labels appear, so those rows do not ask for the default ones. A NaN value meets no comparison
  // and gives no hint, while an infinite one lies beyond the scale and does.
  const GaugeCase cases[] = {
      {"defaults", [](ZeigerProps&) {}, true, 0, true},
      {"50 %", [](ZeigerProps& p) { p.value = 10; }, true, 0, true},
      {"100 %", [](ZeigerProps& p) { p.value = 20; }, true, 0, true},
      {"25: beyond the scale, the cross", [](ZeigerProps& p) { p.value = 25; }, false, 1, true},
      {"-1: the bar", [](ZeigerProps& p) { p.value = -1; }, false, 1, true},
      {"lowest = highest: rings and dot", [](ZeigerProps& p) { p.minValue = p.maxValue = 10; }, false, 0, false},
      {"NaN value", [](ZeigerProps& p) { p.value = kNaN; }, false, 0, true},
      {"infinite value", [](ZeigerProps& p) { p.value = kInf; }, false, 1, true},
      {"-infinite value", [](ZeigerProps& p) { p.value = -kInf; }, false, 1, true},
      {"NaN lowest", [](ZeigerProps& p) { p.minValue = kNaN; }, false, 0, false},
      {"infinite highest", [](ZeigerProps& p) { p.maxValue = kInf; }, false, 0, false},
      {"+-1e300", [](ZeigerProps& p) { p.minValue = -1e300, p.maxValue = 1e300; }, true, 0, false},
      {"interval 0", [](ZeigerProps& p) { p.interval = 0; }, true, 0, false},
      {"interval -1", [](ZeigerProps& p) { p.interval = -1; }, true, 0, false},
      {"sweep 360", [](ZeigerProps& p) { p.sweep = 360; }, true, 0, false},
      {"sweep 0", [](ZeigerProps& p) { p.sweep = 0; }, true, 0, false},
      {"sweep -270", [](ZeigerProps& p) { p.sweep = -270; }, true, 0, true},
      {"sweep 100000", [](ZeigerProps& p) { p.sweep = 100000; }, false, 0, false},
      {"sweep -100000", [](ZeigerProps& p) { p.sweep = -100000; }, false, 0, false},
      {"range swapped", [](ZeigerProps& p) { std::swap(p.rangeLow[1], p.rangeHigh[1]); }, true, 0, true},
      {"range empty", [](ZeigerProps& p) { p.rangeLow[1] = p.rangeHigh[1] = 9; }, true, 0, true},
      {"pointer length 0", [](ZeigerProps& p) { p.pointerLength = 0; }, false, 0, true},
      {"hostile sizes",
       [](ZeigerProps& p) {
         p.gap = INT_MIN, p.scaleOuter = INT_MAX, p.rangeInner = INT_MIN, p.labelOuter = INT_MAX;
         p.pointerWidth = INT_MAX, p.dialLine = INT_MAX, p.scaleLine = INT_MIN, p.longTicks = INT_MIN;
         p.labelCount = -1, p.textX = INT_MAX, p.textY = INT_MIN, p.autoText = 0;
       },
       false, 0, false},
  };
  const GaugeColors colors;
  for (int shape = 0; shape < kShapeCount; ++shape) {
    for (const GaugeCase& c : cases) {
      SCOPED_TRACE(std::string("shape ") + std::to_string(shape) + ": " + c.name);
      ZeigerProps p = GaugeWith(shape);
      c.change(p);
      const std::string text = "Text";
      FitCache caches[kShapeCount];
      // Drawing writes the fitted label height back into the properties, so it works on a copy and
      // p stays as the row defined it. The probe uses that copy after the painting.
      ZeigerProps drawn = p;
      if (c.probePointer) {
        Canvas canvas(200, 200);
        DrawZeiger(canvas.dc(), 200, 200, &drawn, &text, colors.values, caches);
        const POINT probe = PointerProbe(drawn, 200, 200);
        EXPECT_EQ(canvas.At(probe.x, probe.y), colors.values[kZgPointer]) << probe.x << "," << probe.y;
        // The hub 2 pixels from the centre towards the visible side.
        const DialGeometry d = ComputeDial(drawn, 200, 200);
        // In the half-round shapes the centre lies near a window edge, and half of the hub falls
        // outside the visible half. Each shape therefore looks two pixels towards the inside: up
        // for the lying dial, down for the hanging one, right and left for the tilted ones.
        const POINT inward[kShapeCount] = {{0, 0}, {0, -2}, {0, 2}, {2, 0}, {-2, 0}};
        EXPECT_EQ(canvas.At(d.cx + inward[shape].x, d.cy + inward[shape].y), colors.values[kZgHub]);
      }
      if (c.probePointer && !c.labels && c.outOfRange == 0)
        continue;  // painted above, with nothing more to read from the records
      drawn = p;
      // A new set of caches, like the new copy of the properties. With the records of the first
      // drawing the font would count as fitted, although the copy is back at its original height.
      FitCache recordCaches[kShapeCount];
      const MetafileRecords records =
          RecordDrawing([&](HDC dc) { DrawZeiger(dc, 200, 200, &drawn, &text, colors.values, recordCaches); });
      EXPECT_EQ(records.Count("OUT OF RANGE"), c.outOfRange);
      if (c.labels) {
        for (const char* label : {"0", "5", "10", "15", "20"})
          EXPECT_EQ(records.Count(label), 1) << label;
      }
    }
  }
}

TEST(ZeigerPicture, FullCircleAndEmptyScale) {
  const GaugeColors colors;
  const std::string text = "Text";
  FitCache caches[kShapeCount];
  ZeigerProps p = GaugeWith(0);
  p.sweep = 360;
  // Only shape 0 is drawn here, so one set of caches serves all three pictures; each new picture
  // starts from fresh properties, and the changed scale values make the font fit again.
  MetafileRecords records = RecordDrawing([&](HDC dc) { DrawZeiger(dc, 200, 200, &p, &text, colors.values, caches); });
  EXPECT_EQ(records.Count("0"), 0) << "no label at the lowest value of a full circle";
  EXPECT_EQ(records.Count("20"), 1);
  EXPECT_EQ(records.arcs, 2 + 2) << "the dial outline and the full scale arc, each in two halves";
  p = GaugeWith(0);
  p.minValue = p.maxValue = 10;
  records = RecordDrawing([&](HDC dc) { DrawZeiger(dc, 200, 200, &p, &text, colors.values, caches); });
  EXPECT_EQ(records.Count("10"), 0) << "no labels on an empty scale";
  EXPECT_EQ(records.Count("OUT OF RANGE"), 0);
  EXPECT_GE(records.arcs, 2 + 1 + 4) << "dial, scale arc and the outline of the two red pieces";
  // A text with two line feeds is drawn as three lines.
  p = GaugeWith(0);
  const std::string lines = "eins\nzwei\ndrei";
  records = RecordDrawing([&](HDC dc) { DrawZeiger(dc, 200, 200, &p, &lines, colors.values, caches); });
  for (const char* line : {"eins", "zwei", "drei"})
    EXPECT_EQ(records.Count(line), 1) << line;
}

// Windows smaller than twice the gap leave no room for a dial, and here it is enough that the
// drawing returns. The shape 5 has no record in the caches, so it has to be turned away before the
// shape is used as an index.
TEST(ZeigerPicture, WindowSmallerThanTheGapAndShapeOutsideTheTable) {
  const GaugeColors colors;
  const std::string text = "Text";
  for (int shape = 0; shape < kShapeCount; ++shape)
    for (auto [w, h] : {std::pair{1, 1}, std::pair{10, 7}, std::pair{3, 200}}) {
      ZeigerProps p = GaugeWith(shape);
      FitCache caches[kShapeCount];
      Canvas canvas(w, h);
      DrawZeiger(canvas.dc(), w, h, &p, &text, colors.values, caches);
    }
  ZeigerProps p = GaugeWith(5);
  FitCache caches[kShapeCount];
  const MetafileRecords records =
      RecordDrawing([&](HDC dc) { DrawZeiger(dc, 200, 200, &p, &text, colors.values, caches); });
  EXPECT_TRUE(records.texts.empty()) << "a shape outside 0..4 paints nothing";
}

TEST(ZeigerPicture, TwoGaugesWithEqualSettingsAreBothFitted) {
  // The two gauges have the same settings and window size. If they shared one cache, the second
  // would find its band and values unchanged, skip the fitting and keep the height of 16.
  CZeiger first, second;
  for (CZeiger* gauge : {&first, &second}) {
    Canvas canvas(200, 200);
    gauge->Draw(canvas.dc(), 200, 200);
  }
  EXPECT_NE(first.Props().labelFont.lfHeight, -16) << "the fitting changed the height";
  EXPECT_EQ(second.Props().labelFont.lfHeight, first.Props().labelFont.lfHeight);
  EXPECT_EQ(second.Props().textFont.lfHeight, first.Props().labelFont.lfHeight) << "the text follows the labels";
  // Widening the window by more than a pixel of band refits, and the height is saved.
  const LONG narrow = first.Props().labelFont.lfHeight;
  Canvas wide(400, 400);
  first.Draw(wide.dc(), 400, 400);
  // Character heights are negative, so a smaller number means a larger font: twice the window
  // gives a wider band and larger labels.
  EXPECT_LT(first.Props().labelFont.lfHeight, narrow);
  ZeigerProps saved{};
  const std::vector<BYTE> state = tolq::testing::SavedState(first);
  // Compares the height inside the saved block, read back as raw bytes, with the one in use. The
  // fitted height is part of the state and is not worked out again only for the screen.
  std::memcpy(&saved, tolq::testing::StateImage::Of(state, 1).own.at(0).data(), sizeof saved);
  EXPECT_EQ(saved.labelFont.lfHeight, first.Props().labelFont.lfHeight);
}

}  // namespace
}  // namespace tolq::pview

namespace tolq::pview {
namespace {

// ---- Pointer gauge: properties by id, window, state and pages ---------------------------------
constexpr ComponentPins kZeigerPins{"TolqPView_Zeiger.gec", 5, 4, 5};

TEST_F(PViewEngine, GaugePropertiesById) {
  // Property 620 is a command and has no answer. Its exact "TRUE" puts back the scale settings,
  // the shape and the colours, but keeps the value, the text and others such as 561 and 646. The
  // restored numbers are not those of a new gauge: 645 answers 2 afterwards where a new one
  // answers 5, and 504 answers 2 where a new one answers 1.
  const ProtocolCase cases[] = {
      {"defaults",
       {Get(572, "12"), Get(590, "Text"), Silent(620), Get(45, "0"), Get(48, "1"), Get(500, "0"), Get(501, "0"),
        Get(502, "20"), Get(504, "1"), Get(521, "3"), Get(522, "2"), Get(523, "1"), Get(524, "1"), Get(535, "85"),
        Get(536, "25"), Get(560, "45"), Get(570, "270"), Get(561, "1"), Get(563, "15"), Get(573, "19"),
        Get(645, "5"), Get(646, "5"), Get(518, "3"), Get(660, "80"), Get(661, "95"), Get(662, "85"), Get(663, "90"),
        Get(664, "60"), Get(665, "74"), Get(630, "0"), Get(631, "0"), Get(511, "TRUE"), Get(512, "TRUE"),
        Get(580, "TRUE"), Get(581, "TRUE"), Get(625, "TRUE"), Get(655, "TRUE"), Get(656, "TRUE"),
        Get(1, "192,192,192"), Get(541, "128,128,192"), Get(543, "255,128,0"), Get(552, "255,188,255"),
        Get(20, "TRUE"), Get(30, "TRUE"), Get(31, "FALSE"), Get(610, "FALSE")}},
      {"clamps",
       {Set(521, "0"), Get(521, "1"), Set(521, "25"), Get(521, "10"), Set(522, "-4"), Get(522, "1"), Set(535, "150"),
        Get(535, "100"), Set(536, "-1"), Get(536, "0"), Set(645, "-3"), Get(645, "0"), Set(646, "-3"),
        Get(646, "0"), Set(518, "-7"), Get(518, "-7"), Set(660, "101"), Get(660, "100"), Set(630, "-5"),
        Get(630, "0"), Set(560, "-100000"), Get(560, "-100000"), Set(570, "100000"), Get(570, "100000")}},
      {"ignored values",
       {Set(45, "7"), Get(45, "0"), Set(45, "-1"), Get(45, "0"), Set(45, "3"), Get(45, "3"), Set(48, "2"),
        Get(48, "1"), Set(48, "0"), Get(48, "0"), Set(511, "true"), Get(511, "TRUE"), Set(511, "FALSE"),
        Get(511, "FALSE")}},
      {"restoring the defaults",
       {Set(645, "9"), Set(504, "3"), Set(500, "7"), Set(561, "2"), Set(646, "4"), Set(590, "Hallo"),
        Set(543, "1,2,3"), Set(45, "2"), Set(620, "true"), Get(645, "9"), Get(45, "2"), Set(620, "TRUE"),
        Get(645, "2"), Get(504, "2"), Get(45, "0"), Get(543, "255,128,0"), Get(500, "7"), Get(561, "2"),
        Get(646, "4"), Get(590, "Hallo")}},
      {"texts",
       {Set(590, "eins\nzwei\ndrei"), Get(590, "eins\nzwei\ndrei"), SetNull(590), Get(590, "eins\nzwei\ndrei"),
        Set(590, ""), Get(590, "")}},
      {"numbers in single precision",
       {Set(501, "abc"), Get(501, "0"), Set(502, "1e300"), Get(502, "1.#INF"), Set(571, "-2.5"), Get(571, "-2.5"),
        Set(504, "0.1"), Get(504, "0.1"), Set(500, "1.#QNAN"), Get(500, "1.#QNAN")}},
      {"null texts and unknown ids",
       {SetNull(511), Get(511, "TRUE"), SetNull(620), Get(645, "5"), SetNull(45), Get(45, "0"), Set(9999, "5"),
        Silent(9999), Silent(21), Silent(553)}},
  };
  for (const ProtocolCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(Place(kZeigerPins));
    Run(c.steps);
  }
}

TEST_F(PViewEngine, GaugeValueInputs) {
  ASSERT_TRUE(Place(kZeigerPins));
  // One variable serves all three inputs, since each value is taken over during its Feed. The
  // order of the numbers is not checked on the way in.
  double value = 12.5;
  Feed(3, &value, sizeof value);
  value = -3;
  Feed(1, &value, sizeof value);
  value = 40;
  Feed(2, &value, sizeof value);
  Run({Get(500, "12.5"), Get(501, "-3"), Get(502, "40")});
}

TEST_F(PViewHost, GaugeWindowAndEqualInputs) {
  CZeiger* gauge = Place<CZeiger>();
  HWND window = gauge->Window();
  ASSERT_NE(window, nullptr);
  char name[64] = {};
  GetClassNameA(window, name, sizeof name);
  EXPECT_STREQ(name, kZeigerClass);
  EXPECT_EQ(GetWindowLongA(window, GWL_ID), gauge->GetPickSegmentId(SHELL_VIEW));
  EXPECT_EQ(gauge->LogicalRect().right, 200);
  EXPECT_EQ(gauge->LogicalRect().bottom, 200);
  // An equal value: no repaint and no change report; another one: both.
  UpdateWindow(window);
  changes_ = 0;
  // 0 is the value a new gauge already has. The gauge compares before it stores, which spares a
  // repaint and a change report when an input repeats its value.
  double value = 0;
  Input(*gauge, kZgInValue, &value);
  EXPECT_FALSE(GetUpdateRect(window, nullptr, FALSE));
  EXPECT_EQ(changes_, 0);
  value = 10;
  Input(*gauge, kZgInValue, &value);
  EXPECT_TRUE(GetUpdateRect(window, nullptr, FALSE));
  EXPECT_EQ(changes_, 1);
  // The window paints the pointer where the value puts it.
  RECT client{};
  GetClientRect(window, &client);
  Canvas canvas(client.right, client.bottom);
  SendMessageA(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas.dc()), PRF_CLIENT);
  const POINT probe = PointerProbe(gauge->Props(), client.right, client.bottom);
  EXPECT_EQ(canvas.At(probe.x, probe.y), kZeigerDefaultColors[kZgPointer]);
  // A shape outside the table is left to the default procedure.
  gauge->MutableProps().shape = 9;
  const int paints = gauge->PaintCount();
  InvalidateRect(window, nullptr, FALSE);
  UpdateWindow(window);
  EXPECT_EQ(gauge->PaintCount(), paints);
}

TEST(PViewState, GaugeSavedLoadedAndSavedAgainIsByteIdentical) {
  const struct {
    const char* name;
    std::function<void(CZeiger&)> change;
  } cases[] = {
      {"defaults", [](CZeiger&) {}},
      {"without a text", [](CZeiger& c) { c.SetText(nullptr); }},
      {"a text of three lines", [](CZeiger& c) { c.SetText("eins\nzwei\ndrei"); }},
      {"every property changed",
       [](CZeiger& c) {
         ZeigerProps& p = c.MutableProps();
         p.minValue = -5, p.maxValue = 50, p.value = 7;
         p.hubLine = 2, p.scaleLine = 3, p.pointerLine = 4, p.dialLine = 5;
         p.zero = -30, p.sweep = -200;
         // The bounds include a swapped pair, 2 and 1, and an equal pair, 9 and 9. The state has
         // to keep them as they are; sorting them is left to the drawing.
         p.rangeLow[0] = 2, p.rangeLow[1] = 9, p.rangeLow[2] = 30, p.rangeHigh[0] = 1, p.rangeHigh[1] = 9;
         p.rangeHigh[2] = 44;
         p.pointerLength = 50, p.pointerWidth = 70, p.pointerForm = 0, p.interval = 2.5;
         p.tailStub = 0, p.hub = 0, p.framePick = 1, p.longTicks = 3, p.exStyle = kStaticEdge, p.visible = 0;
         std::strcpy(p.labelFont.lfFaceName, "Courier");
         p.textFont.lfHeight = -30;
         p.scaleInner = 10, p.scaleOuter = 20, p.rangeInner = 30, p.rangeOuter = 40, p.labelInner = 50;
         p.labelOuter = 55, p.labelCount = 0, p.textX = 40, p.textY = 60, p.shape = 4, p.gap = 9;
         p.hint = 0, p.arc = 0, p.fitFont = 0, p.autoText = 0, p.textAsLabels = 0;
         c.SetText("anders");
         c.Colors().SetEntryColor(kZgRange2, RGB(1, 2, 3));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CZeiger first;
    c.change(first);
    const std::vector<BYTE> saved = Saved(first);
    ASSERT_EQ(tolq::testing::StateImage::Of(saved, 1).own.at(0).size(), sizeof(ZeigerProps));
    CZeiger second;
    ASSERT_EQ(LoadInto(second, saved), 0);
    EXPECT_EQ(Saved(second), saved);
    EXPECT_EQ(second.Text(), first.Text());
  }
  // Another version text is ignored: the defaults stay.
  CZeiger changed;
  changed.MutableProps().gap = 20;
  changed.SetText("anders");
  // The three own records are the block, the text and the colours. When the block's version is
  // unknown, the text belonging to it is not taken over either, so the gauge keeps its default
  // text.
  tolq::testing::StateImage image = tolq::testing::StateImage::Of(Saved(changed), 3);
  std::memcpy(image.own[0].data(), "Version 02.0000", 16);
  CZeiger fresh;
  ASSERT_EQ(LoadInto(fresh, image.Bytes()), 0);
  EXPECT_EQ(fresh.Props().gap, 3);
  EXPECT_EQ(fresh.Text(), std::optional<std::string>("Text"));
}

TEST(PViewState, GaugeHostileStatesAreRefusedAndChangeNothing) {
  using Image = tolq::testing::StateImage;
  constexpr std::size_t kFace = offsetof(LOGFONTA, lfFaceName);
  const struct {
    const char* name;
    int records;
    std::function<void(Image&)> damage;
  } cases[] = {
      {"text without its zero", 3, [](Image& i) { i.own[1].back() = 'x'; }},
      {"text record empty", 3, [](Image& i) { i.own[1].clear(); }},
      {"text record missing", 1, [](Image& i) { i.sections.clear(); }},
      {"label face unterminated",
       3, [&](Image& i) { std::memset(&i.own[0][offsetof(ZeigerProps, labelFont) + kFace], 'A', 32); }},
      {"text face unterminated",
       3, [&](Image& i) { std::memset(&i.own[0][offsetof(ZeigerProps, textFont) + kFace], 'A', 32); }},
      {"colour image short", 3, [](Image& i) { i.own[2].resize(20); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CZeiger original;
    // The record with index 0 is the block, 1 the text and 2 the colour image, which is what the
    // damage functions rely on. The row with one record keeps only the block and drops the rest.
    Image image = Image::Of(Saved(original), static_cast<std::size_t>(c.records));
    c.damage(image);
    CZeiger target;
    target.MutableProps().value = 0.5;
    target.SetText("bleibt");
    const std::vector<BYTE> before = Saved(target);
    EXPECT_EQ(LoadInto(target, image.Bytes()), E_FAIL);
    EXPECT_EQ(Saved(target), before);
  }
  // Values the drawing takes as they are stored.
  CZeiger odd;
  // Unlike the fill level, which refuses sizes outside their limits, the gauge loads such numbers
  // unchanged. The responsibility lies with the drawing, which limits them itself, so the odd
  // block is also drawn once.
  odd.MutableProps().shape = 77;
  odd.MutableProps().gap = INT_MIN;
  odd.MutableProps().labelCount = -5;
  CZeiger loaded;
  EXPECT_EQ(LoadInto(loaded, Saved(odd)), 0);
  EXPECT_EQ(loaded.Props().shape, 77);
  Canvas canvas(50, 50);
  loaded.Draw(canvas.dc(), 50, 50);
}

// Gauge pages in the order of the sheet.
enum GaugePage { kGaugeGeneral, kGaugeScale, kGaugeRanges, kGaugePointer, kGaugeFont, kGaugeOther, kGaugeColors };

TEST_F(PViewSheet, GaugePagesClampAndShowWhatTheyStore) {
  CZeiger* gauge = Place<CZeiger>();
  std::string scaleLine, gap, title;
  RunSheet(*gauge, {[&] {
                      char text[32] = {};
                      TCITEMA item{};
                      item.mask = TCIF_TEXT;
                      item.pszText = text;
                      item.cchTextMax = sizeof text;
                      // The title is read from the tab control, because the page's own window need
                      // not exist before it is shown for the first time.
                      SendMessageA(PropSheet_GetTabControl(sheet_), TCM_GETITEMA, kGaugeRanges,
                                   reinterpret_cast<LPARAM>(&item));
                      title = text;
                      ShowPage(kGaugeScale);
                    },
                    [&] {
                      Type(IDC_ZG_SCALE_LINE, "15");
                      Type(IDC_ZG_LONG_TICKS, "-3");
                      // No number has been read before this field that could be repeated, so the
                      // text gives 0. The other two fields are limited instead: 15 becomes 10, and
                      // -3 becomes 0.
                      Type(IDC_ZG_INTERVAL, "abc");
                      Press(PSBTN_APPLYNOW);
                      scaleLine = Text(IDC_ZG_SCALE_LINE);
                      ShowPage(kGaugeOther);
                    },
                    [&] {
                      CheckRadioButton(Page(), IDC_ZG_SHAPE_ROUND, IDC_ZG_SHAPE_LAST, IDC_ZG_SHAPE_ROUND + 3);
                      Type(IDC_ZG_GAP, "-8");
                      Type(IDC_ZG_DIAL_LINE, "0");
                      Press(PSBTN_APPLYNOW);
                      gap = Text(IDC_ZG_GAP);
                      Press(PSBTN_OK);
                    }});
  EXPECT_EQ(title, "Farbmark.");
  EXPECT_EQ(gauge->Props().scaleLine, 10);
  EXPECT_EQ(scaleLine, "10");
  EXPECT_EQ(gauge->Props().longTicks, 0);
  EXPECT_EQ(gauge->Props().interval, 0) << "a text without a number reads as the number read last (none: 0)";
  EXPECT_EQ(gauge->Props().shape, static_cast<int>(DialShape::kHalfRight));
  EXPECT_EQ(gauge->Props().gap, 0);
  EXPECT_EQ(gap, "0");
  EXPECT_EQ(gauge->Props().dialLine, 0) << "the page takes 0 where the property takes 1";
}

TEST_F(PViewSheet, GaugeCancelRestoresHubWidthAndTextAndTheFontPageEnablesByItsBoxes) {
  CZeiger* gauge = Place<CZeiger>();
  // Each flag starts as the opposite of what is expected of it, so the checks fail when the step
  // that should fill them has not run.
  bool innerBefore = false, innerAfter = true, xBefore = true, xAfter = false, fontBefore = true;
  RunSheet(*gauge, {[&] { ShowPage(kGaugePointer); },
                    [&] {
                      Type(IDC_ZG_HUB_LINE, "6");
                      Press(PSBTN_APPLYNOW);
                      ShowPage(kGaugeFont);
                    },
                    [&] {
                      HWND page = Page();
                      innerBefore = IsWindowEnabled(GetDlgItem(page, IDC_ZG_LABEL_INNER));
                      xBefore = IsWindowEnabled(GetDlgItem(page, IDC_ZG_TEXT_X));
                      fontBefore = IsWindowEnabled(GetDlgItem(page, IDC_ZG_TEXT_FONT));
                      for (int box : {IDC_ZG_FIT, IDC_ZG_AUTO_TEXT}) {
                        // Changing a check box from the program sends no click to the page. The
                        // command is sent afterwards, since the page reads the boxes in its
                        // handler to decide which fields are enabled.
                        SetChecked(page, box, !IsChecked(page, box));
                        SendMessageA(page, WM_COMMAND, MAKEWPARAM(box, BN_CLICKED),
                                     reinterpret_cast<LPARAM>(GetDlgItem(page, box)));
                      }
                      innerAfter = IsWindowEnabled(GetDlgItem(page, IDC_ZG_LABEL_INNER));
                      xAfter = IsWindowEnabled(GetDlgItem(page, IDC_ZG_TEXT_X));
                      Type(IDC_ZG_TEXT, "eins\r\nzwei");
                      Press(PSBTN_APPLYNOW);
                      // Both changes are in force here, one from the pointer page and one from the
                      // font page. Cancel then has to take back what several pages applied, not
                      // just the last one.
                      EXPECT_EQ(gauge->Props().hubLine, 6);
                      EXPECT_EQ(gauge->Text(), std::optional<std::string>("eins\r\nzwei"));
                      Press(PSBTN_CANCEL);
                    }});
  EXPECT_EQ(gauge->Props().hubLine, 1);
  EXPECT_EQ(gauge->Text(), std::optional<std::string>("Text"));
  EXPECT_EQ(gauge->Props().fitFont, 1);
  EXPECT_TRUE(innerBefore) << "the label radii follow the fitting";
  EXPECT_FALSE(innerAfter);
  EXPECT_FALSE(xBefore) << "the position is manual only";
  EXPECT_TRUE(xAfter);
  EXPECT_FALSE(fontBefore) << "the text font follows the labels";
}

TEST_F(PViewSheet, GaugeDefaultsButtonRestoresTheBlockAndKeepsShownPages) {
  CZeiger* gauge = Place<CZeiger>();
  gauge->MutableProps().interval = 5;
  gauge->MutableProps().gap = 11;
  gauge->Colors().SetEntryColor(kZgDial, RGB(1, 1, 1));
  // A page reads the properties when it is first shown and stores its fields on OK. The scale page
  // is opened before the button is pressed, so its field still holds 5 and writes it over the
  // restored 2. The page with the gap is not opened, so nothing overrides the restored 3.
  RunSheet(*gauge, {[&] { ShowPage(kGaugeScale); },  // shown before the button: keeps its 5
                    [&] { ShowPage(kGaugeGeneral); },
                    [&] {
                      SendMessageA(Page(), WM_COMMAND, MAKEWPARAM(IDC_ZG_DEFAULTS, BN_CLICKED),
                                   reinterpret_cast<LPARAM>(GetDlgItem(Page(), IDC_ZG_DEFAULTS)));
                      EXPECT_EQ(gauge->Props().interval, 2.0);
                      EXPECT_EQ(gauge->Props().gap, 3);
                      Press(PSBTN_OK);
                    }});
  EXPECT_EQ(gauge->Props().interval, 5) << "the page shown before stores what it shows";
  EXPECT_EQ(gauge->Props().gap, 3) << "a page never shown stores nothing";
  EXPECT_EQ(gauge->Colors().GetEntry(kZgDial)->Color, kZeigerDefaultColors[kZgDial]);
}

}  // namespace
}  // namespace tolq::pview

namespace tolq::pview {
namespace {

// ---- Pie chart ------------------------------------------------------------------------------
std::vector<TorteItem> Items(std::initializer_list<double> values) {
  // The items share one name and one second field, because the tests built on them look at the
  // values only. The colour of a slice follows from its place in the list, not from the item.
  std::vector<TorteItem> items;
  for (double value : values)
    items.push_back({value, 1, std::string("n")});
  return items;
}

TEST(TorteSlices, PercentagesAndAngles) {
  EXPECT_EQ(PercentText(1, 3), "33.3");
  EXPECT_EQ(PercentText(2, 3), "66.7");
  EXPECT_EQ(PercentText(3, 3), "100.0");
  EXPECT_EQ(PercentText(0, 3), "0.0");
  EXPECT_EQ(PercentText(5, 0), "-");
  EXPECT_EQ(PercentText(-1, 3), "0.0") << "a negative value counts as 0";
  // Only 1 and 2 count. A negative, NaN or infinite value would otherwise spoil the sum and with
  // it the share of every other slice.
  EXPECT_EQ(SliceSum(Items({1, -5, kNaN, kInf, 2})), 3);
  // 30 of 40 is three quarters of a turn, 270 degrees or 1.5 pi. The last end lies at a full turn,
  // so the slices close without a gap.
  const std::vector<double> ends = SliceEndAngles(Items({30, 10}));
  ASSERT_EQ(ends.size(), 2u);
  EXPECT_NEAR(ends[0], 1.5 * gauge::kPi, 1e-6);
  EXPECT_NEAR(ends[1], 2 * gauge::kPi, 1e-6);
}

// A point at `fraction` of the radii along angle t of the flat pie in a W x H window.
POINT PieProbe(int width, int height, double t, double fraction) {
  // Follows the pie's own layout: half the window less an indent of 4. At t = 0 the point lies to
  // the left of the centre, and growing angles lead over the top to the right. In 200 x 200 the
  // radii are 96, so a fraction of 0.5 lies 48 pixels out.
  const double cx = width / 2, cy = height / 2, rx = cx - 4, ry = cy - 4;
  return {static_cast<int>(cx - std::cos(t) * rx * fraction), static_cast<int>(cy - std::sin(t) * ry * fraction)};
}

TEST(TortePicture, SlicesByTable) {
  constexpr double kTurn = 2 * gauge::kPi;
  // A slice's colour is its place in the list, starting again after ten: the eleventh entry has
  // colour 1 like the first. With 30 and 10 the border lies at 0.75 of a turn, between the probes
  // 0.7 and 0.875. A slice that fills everything is drawn as an ellipse, so it counts no pie;
  // entries that count as 0 still take up their place, hence colour 3 in the row with NaN.
  const struct {
    const char* name;
    std::vector<TorteItem> items;
    std::vector<std::pair<double, int>> probes;  // angle, colour entry (at half the radii)
    int pies;
  } cases[] = {
      {"30 and 10", Items({30, 10}), {{0.1, 1}, {0.375 * kTurn, 1}, {0.7 * kTurn, 1}, {0.875 * kTurn, 2}}, 2},
      {"eleven entries", Items({1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}),
       {{0.5 / 11 * kTurn, 1}, {1.5 / 11 * kTurn, 2}, {9.5 / 11 * kTurn, 10}, {10.5 / 11 * kTurn, 1}}, 11},
      {"one entry: the whole ellipse", Items({5}), {{0.1, 1}, {3, 1}, {5, 1}}, 0},
      {"all zeros: the first slice whole", Items({0, 0}), {{0.1, 1}, {4, 1}}, 0},
      {"negative and NaN count as 0", Items({-5, kNaN, 10}), {{0.1, 3}, {4, 3}}, 0},
      {"a slice within 2 pixels is not drawn", Items({50, 0.01, 50}), {{0.25 * kTurn, 1}, {0.75 * kTurn, 3}}, 2},
      {"no entries: background alone", {}, {{0.1, 0}, {4, 0}}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TorteSettings s = DefaultTorteSettings();
    // Without labels no text can lie over the probes at half the radius.
    s.labelValues = s.labelNames = 0;
    Canvas canvas(200, 200);
    DrawTorte(canvas.dc(), 200, 200, s, c.items, kTorteDefaultColors);
    for (const auto& [angle, entry] : c.probes) {
      const POINT at = PieProbe(200, 200, angle, 0.5);
      EXPECT_EQ(canvas.At(at.x, at.y), kTorteDefaultColors[entry]) << "angle " << angle;
    }
    const MetafileRecords records = RecordDrawing([&](HDC dc) { DrawTorte(dc, 200, 200, s, c.items, kTorteDefaultColors); });
    EXPECT_EQ(records.pies, c.pies);
  }
}

TEST(TortePicture, RaisedPieAndLabels) {
  TorteSettings s = DefaultTorteSettings();
  s.type = static_cast<int>(TorteType::kRaised);
  s.labelValues = s.labelNames = 0;
  const std::vector<TorteItem> one = Items({100});
  Canvas canvas(120, 100);
  DrawTorte(canvas.dc(), 120, 100, s, one, kTorteDefaultColors);
  // Depth (100 - 8) x 25 % = 23; the face around y = 38 with a vertical radius of 34.
  EXPECT_EQ(canvas.At(60, 38), kTorteDefaultColors[kTtFirstSlice]);
  // The face ends at 38 + 34 = 72 and the rim reaches 23 further down, to 95. So 84 is still the
  // slice's colour, and 98 in the next line is background.
  EXPECT_EQ(canvas.At(60, 84), kTorteDefaultColors[kTtFirstSlice]) << "the rim below the face";
  EXPECT_EQ(canvas.At(60, 98), kTorteDefaultColors[kTtBackground]);
  MetafileRecords records = RecordDrawing([&](HDC dc) { DrawTorte(dc, 120, 100, s, one, kTorteDefaultColors); });
  EXPECT_EQ(records.arcs, 1) << "the lower outline";
  s.depth = 0;
  records = RecordDrawing([&](HDC dc) { DrawTorte(dc, 120, 100, s, one, kTorteDefaultColors); });
  EXPECT_EQ(records.arcs, 0) << "no left edge or lower outline at depth 0";
  // Percentages of 1 and 2.
  TorteSettings labelled = DefaultTorteSettings();
  labelled.percent = 1;
  labelled.labelNames = 0;
  records = RecordDrawing([&](HDC dc) { DrawTorte(dc, 200, 200, labelled, Items({1, 2}), kTorteDefaultColors); });
  EXPECT_EQ(records.Count("33.3"), 1);
  EXPECT_EQ(records.Count("66.7"), 1);
  labelled.type = 7;
  records = RecordDrawing([&](HDC dc) { DrawTorte(dc, 200, 200, labelled, Items({1, 2}), kTorteDefaultColors); });
  EXPECT_TRUE(records.texts.empty()) << "another type paints nothing";
}

// The pie takes sets on its own input 2 and gets on 1, and its entries arrive on 3.
constexpr ComponentPins kTortePins{"TolqPView_Torte.gec", 3, 2, 1};

TEST_F(PViewEngine, PiePropertiesByIdAndEntries) {
  const ProtocolCase cases[] = {
      {"defaults",
       {Get(48, "0"), Get(515, "25"), Get(516, "4"), Get(517, "4"), Get(521, "1"), Get(590, "TRUE"),
        Get(591, "TRUE"), Get(650, "0"), Get(1, "192,192,192"), Get(541, "255,0,0"), Get(550, "128,255,255"),
        Get(551, "255,255,255"), Get(552, "0,0,0"), Get(20, "TRUE"), Get(30, "TRUE"), Get(610, "FALSE")}},
      {"limits",
       {Set(48, "2"), Get(48, "0"), Set(48, "1"), Get(48, "1"), Set(515, "150"), Get(515, "100"), Set(521, "-1"),
        Get(521, "0"), Set(521, "11"), Get(521, "10"), Set(516, "-3"), Get(516, "0"), Set(517, "9"), Get(517, "9"),
        Set(650, "2"), Get(650, "0"), Set(650, "1"), Get(650, "1"), Set(590, "false"), Get(590, "TRUE"),
        Set(591, "FALSE"), Get(591, "FALSE"), Set(544, "1,2,3"), Get(544, "1,2,3")}},
      {"null texts and unknown ids", {SetNull(590), Get(590, "TRUE"), SetNull(48), Get(48, "0"), Silent(620),
                                      Silent(9999), Silent(21)}},
  };
  for (const ProtocolCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(Place(kTortePins));
    Run(c.steps);
  }
  // An array on input 5 replaces the entries; a bad first size changes nothing.
  ASSERT_TRUE(Place(kTortePins));
  const char name[] = "Eins";
  // An entry carries its name as a 32-bit address, so the conversion keeps the whole pointer only
  // in a 32-bit process. The number 99 beside it is not used: the checks below expect 5 there, the
  // length of "Eins" with its zero. Address 0 stands for no name.
  const TorteEntry elements[] = {{1.5, 99, static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(name))},
                                 {-2, 0, 0}};
  // The first row fills the list with two entries, and the following rows show that a bad array
  // leaves exactly these in place. The size 0 is valid and empties the list, so it has to come
  // last.
  const struct {
    const char* name;
    std::int32_t dimensions, size;
    std::size_t expected;
  } arrays[] = {{"two entries", 1, 2, 2}, {"dimension count 0", 0, 1, 2}, {"dimension count -1", -1, 1, 2},
                {"size -1", 1, -1, 2},    {"size 2^28", 1, 1 << 28, 2},  {"size 0", 1, 0, 0}};
  for (const auto& a : arrays) {
    SCOPED_TRACE(a.name);
    // There are two sizes in memory, although the first rows use only one dimension; the count in
    // the array says how many of them may be read.
    const std::int32_t sizes[] = {a.size, 1};
    TorteArray array{a.dimensions, sizes, elements};
    Feed(3, &array, sizeof array);
    ASSERT_EQ(Object<CTorte>()->Items().size(), a.expected);
  }
  const std::int32_t twoByOne[] = {2, 1};
  TorteArray again{2, twoByOne, elements};
  Feed(3, &again, sizeof again);
  const std::vector<TorteItem>& items = Object<CTorte>()->Items();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0], (TorteItem{1.5, 5, std::string("Eins")}));
  // The value -2 is stored as it came. It counts as 0 only when sums and slices are worked out.
  EXPECT_EQ(items[1], (TorteItem{-2, -1, std::nullopt}));
  EXPECT_EQ(Object<CTorte>()->Settings().dimensions, 2);
}

TEST(PViewState, PieSavedLoadedAndSavedAgainIsByteIdentical) {
  const struct {
    const char* name;
    std::function<void(CTorte&)> change;
  } cases[] = {
      {"defaults", [](CTorte&) {}},
      {"no entries", [](CTorte& c) { c.MutableItems().clear(); }},
      {"entries partly without names and every setting",
       [](CTorte& c) {
         // The names cover all three forms: a text, none at all and an empty one. The last two
         // have to stay different after loading, and the infinite value must survive although it
         // has no share in the pie.
         c.MutableItems() = {{1, 3, std::string("abc")}, {2, -1, std::nullopt}, {-3.5, 1, std::string("")},
                             {kInf, -1, std::nullopt}};
         TorteSettings& s = c.MutableSettings();
         s.dimensions = 2, s.framePick = 1, s.visible = 0, s.exStyle = kModalFrame, s.lineWidth = 7;
         s.indentHeight = 9, s.indentWidth = 11, s.percent = 1, s.labelValues = 0, s.labelNames = 0;
         s.type = 1, s.depth = 100;
         std::strcpy(s.font.lfFaceName, "Courier");
         c.Colors().SetEntryColor(kTtLabels, RGB(4, 5, 6));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CTorte first;
    c.change(first);
    const std::vector<BYTE> saved = Saved(first);
    CTorte second;
    ASSERT_EQ(LoadInto(second, saved), 0);
    EXPECT_EQ(Saved(second), saved);
    EXPECT_EQ(second.Items(), first.Items());
  }
}

TEST(PViewState, PieHostileStatesAreRefusedAndChangeNothing) {
  using Image = tolq::testing::StateImage;
  // Gives the damage functions access to the saved settings by name. The pointer leads into the
  // image itself, so a write changes what is loaded later.
  auto block = [](Image& i) { return reinterpret_cast<TorteSettings*>(i.own[0].data()); };
  auto setCount = [](Image& i, std::int32_t count) { std::memcpy(i.own[1].data(), &count, 4); };
  // The default chart with two named entries: block, count, entries, two names, colours.
  const struct {
    const char* name;
    // Some rows damage two things that belong together: a slot set to 0 says that its record does
    // not follow, so the record is removed as well. The image then reads without an offset, and
    // the refusal comes from the count and the entries contradicting each other.
    std::function<void(Image&)> damage;
  } cases[] = {
      {"count record of 5 bytes", [](Image& i) { i.own[1].push_back(0); }},
      {"count -1", [&](Image& i) { setCount(i, -1); }},
      {"count 100001", [&](Image& i) { setCount(i, 100001); }},
      {"count above the entries", [&](Image& i) { setCount(i, 3); }},
      {"entries one byte short", [](Image& i) { i.own[2].pop_back(); }},
      {"a count without entries", [&](Image& i) { block(i)->entriesSlot = 0; i.own.erase(i.own.begin() + 2); }},
      {"entries without a count", [&](Image& i) { block(i)->countSlot = 0; i.own.erase(i.own.begin() + 1); }},
      {"name without its zero", [](Image& i) { i.own[3].back() = 'x'; }},
      {"a name record missing", [](Image& i) { i.own.erase(i.own.begin() + 4); }},
      {"depth 101", [&](Image& i) { block(i)->depth = 101; }},
      {"line width 11", [&](Image& i) { block(i)->lineWidth = 11; }},
      {"line width -1", [&](Image& i) { block(i)->lineWidth = -1; }},
      {"colour image short", [](Image& i) { i.own[5].resize(20); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CTorte original;
    original.MutableItems() = {{1, 1, std::string("a")}, {2, 1, std::string("b")}};
    Image image = Image::Of(Saved(original), 6);
    // Checked before the damage, because the functions use record numbers up to 5 and would reach
    // past the vector if the saved form had another number of records.
    ASSERT_EQ(image.own.size(), 6u);
    c.damage(image);
    CTorte target;
    target.MutableItems() = {{7, -1, std::nullopt}};
    const std::vector<BYTE> before = Saved(target);
    EXPECT_EQ(LoadInto(target, image.Bytes()), E_FAIL);
    EXPECT_EQ(Saved(target), before);
  }
}

// A page of the pie (its list page unless named) made from its dialog in the host window, its
// messages handed to the component as the sheet hands them.
class PieListPage : public PViewHost {
 protected:
  HWND MakePage(CTorte* pie, int dialog = IDD_TORTE_GENERAL) {
    // Has to be set before the dialog is created: WM_INITDIALOG arrives while CreateDialogParam is
    // still running, and Proc uses this pointer there.
    pie_ = pie;
    page_.reset(CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(dialog), host_.get(),
                                   &PieListPage::Proc, 0));
    return page_.get();
  }
  void TearDown() override {
    // The page is destroyed before the component, since its messages are passed on to the
    // component, which the base class is about to delete.
    page_.reset();
    PViewHost::TearDown();
  }
  HWND List() const { return GetDlgItem(page_.get(), IDC_TT_LIST); }
  std::string CellText(int item, int column) const {
    // Names are limited to 255 characters, so 300 bytes hold the longest cell with its zero.
    char text[300] = {};
    LVITEMA cell{};
    cell.iSubItem = column;
    cell.pszText = text;
    cell.cchTextMax = sizeof text;
    SendMessageA(List(), LVM_GETITEMTEXTA, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&cell));
    return text;
  }
  // The cursor over a cell (below every item for -1), and the list's notification as a click
  // there sends it.
  void ClickAt(int item, int column, UINT code) const {
    RECT cell{};
    // For this message the rectangle is input as well as output: top carries the column and left
    // the part of the cell that is wanted. The call then overwrites both with the coordinates.
    cell.top = column;
    cell.left = LVIR_LABEL;
    SendMessageA(List(), LVM_GETSUBITEMRECT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&cell));
    POINT at{cell.left + 3, (cell.top + cell.bottom) / 2};
    if (item < 0)
      at = {5, 150};
    ClientToScreen(List(), &at);
    // Lives until the end of the function, so the pointer stays reserved from setting its position
    // until the page has handled the notification. Another test program moving it in between would
    // turn the click into one on another cell.
    const tolq::testing::PointerHeld pointer;
    ASSERT_TRUE(pointer.Held()) << "another test program held the pointer for longer than " << pointer.kLongestWaitMs << " ms";
    SetCursorPos(at.x, at.y);
    // The notification carries no item or column, only its sender and code. The page has to find
    // the cell under the cursor, which is why the real pointer is moved first.
    NMHDR header{List(), IDC_TT_LIST, code};
    SendMessageA(page_.get(), WM_NOTIFY, IDC_TT_LIST, reinterpret_cast<LPARAM>(&header));
  }
  // Chooses `command` from the menu a right click on the cell opens; whether it was chosen.
  bool Choose(int item, UINT command, bool* deleteEnabled = nullptr) const {
    // Made before the click, because the page's menu keeps the click's call waiting until a
    // command is chosen. The messages still pending are handled afterwards, so the chosen command
    // has taken effect when this returns.
    tolq::testing::MenuChooser chooser(command, page_.get());
    ClickAt(item, kTtColumnName, NM_RCLICK);
    tolq::testing::HostWindow::PumpPending();
    if (deleteEnabled)
      *deleteEnabled = chooser.Enabled(IDC_TT_DELETE);
    return chooser.Chosen();
  }
  static void TypeAndClickOutside(HWND editor, const std::string& text) {
    ASSERT_NE(editor, nullptr);
    SetWindowTextA(editor, text.c_str());
    // The position is given in the editor's own coordinates, so -50 lies outside it to the upper
    // left. The cast to WORD keeps the sign bits, which the receiver reads back as a signed
    // number.
    SendMessageA(editor, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(static_cast<WORD>(-50), static_cast<WORD>(-50)));
    EXPECT_FALSE(IsWindow(editor)) << "a click outside ends the edit";
  }

  // Static because the dialog procedure is a plain function; only one page can be open at a time.
  static inline CTorte* pie_ = nullptr;
  tolq::UniqueWindow page_;
  tolq::testing::MessageBoxCapture boxes_;

 private:
  static INT_PTR CALLBACK Proc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
      pie_->OnInitDialog(page);
      return TRUE;
    }
    // Passes on the two messages that the page's behaviour consists of and returns the component's
    // answer. Other messages are left to the dialog manager by the FALSE below.
    if (message == WM_COMMAND || message == WM_NOTIFY)
      return pie_->ProcessWindowMessage(page, message, wParam, lParam);
    return FALSE;
  }
};

TEST_F(PieListPage, AddsEditsAndDeletesEntries) {
  CTorte* pie = Place<CTorte>();
  HWND page = MakePage(pie);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(CellText(0, kTtColumnName), "Bez.");
  EXPECT_EQ(CellText(0, kTtColumnPercent), "100.0");
  // Added before the item under the click, or appended below the items.
  bool deleteEnabled = true;
  ASSERT_TRUE(Choose(-1, IDC_TT_ADD, &deleteEnabled));
  EXPECT_FALSE(deleteEnabled) << "nothing to delete without an item under the click";
  ASSERT_TRUE(Choose(0, IDC_TT_ADD, &deleteEnabled));
  EXPECT_TRUE(deleteEnabled);
  // The first command appended an entry below the default one, the second put one before it, so
  // the default entry now stands in the middle. Both new ones have the value 0 and do not change
  // the percentages.
  ASSERT_EQ(pie->Items().size(), 3u);
  EXPECT_EQ(pie->Items()[0], (TorteItem{0, 13, std::string("Neuer Eintrag")}));
  EXPECT_EQ(pie->Items()[1].name, std::optional<std::string>("Bez."));
  EXPECT_EQ(CellText(2, kTtColumnName), "Neuer Eintrag");
  // A value edited in place: the percentages follow.
  TypeAndClickOutside(pie->BeginEntryEdit(page, 0, kTtColumnValue), "100");
  EXPECT_EQ(pie->Items()[0].value, 100);
  EXPECT_EQ(CellText(0, kTtColumnValue), "100");
  EXPECT_EQ(CellText(0, kTtColumnPercent), "50.0");
  EXPECT_EQ(CellText(1, kTtColumnPercent), "50.0");
  EXPECT_EQ(CellText(2, kTtColumnPercent), "0.0");
  // A name of 300 characters keeps 255; a value without a number reads as 0.
  TypeAndClickOutside(pie->BeginEntryEdit(page, 1, kTtColumnName), std::string(300, 'x'));
  EXPECT_EQ(pie->Items()[1].name, std::optional<std::string>(std::string(255, 'x')));
  // Sent as a double click to cover the way from the notification to the editor; the other edits
  // call BeginEntryEdit directly.
  ClickAt(1, kTtColumnValue, NM_DBLCLK);
  HWND doubleClicked = tolq::PopupEditWindow();
  ASSERT_NE(doubleClicked, nullptr) << "a double click on a value opens the edit";
  TypeAndClickOutside(doubleClicked, "abc");
  EXPECT_EQ(pie->Items()[1].value, 0);
  EXPECT_EQ(CellText(0, kTtColumnPercent), "100.0");
  // The percentages are refused with a hint.
  EXPECT_EQ(pie->BeginEntryEdit(page, 0, kTtColumnPercent), nullptr);
  ASSERT_EQ(boxes_.Boxes().size(), 1u);
  EXPECT_EQ(boxes_.Boxes()[0].text, "Die Prozentzahlen k\xF6nnen nicht ver\xE4ndert werden");
  EXPECT_EQ(boxes_.Boxes()[0].caption, "HINWEIS");
  // Deleted by the item under the click.
  ASSERT_TRUE(Choose(1, IDC_TT_DELETE));
  ASSERT_EQ(pie->Items().size(), 2u);
  EXPECT_EQ(pie->Items()[1].name, std::optional<std::string>("Neuer Eintrag"));
  EXPECT_EQ(SendMessageA(List(), LVM_GETITEMCOUNT, 0, 0), 2);
}

// The pie's other page: what it shows of the settings, and what it stores, limited, with the
// corrected numbers written back into their fields.
TEST_F(PieListPage, OtherPageStoresItsFieldsWithinTheirLimits) {
  CTorte* pie = Place<CTorte>();
  HWND page = MakePage(pie, IDD_TORTE_OTHER);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(SendDlgItemMessageA(page, IDC_TT_TYPE, CB_GETCURSEL, 0, 0), 0) << "a new pie is flat";
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, IDC_TT_DEPTH))) << "a flat pie has no depth";
  EXPECT_EQ(ControlText(page, IDC_TT_LINE), "1");
  EXPECT_EQ(IsDlgButtonChecked(page, IDC_TT_NUMBERS), BST_CHECKED);

  // The type chosen in the list enables the depth at once.
  SendDlgItemMessageA(page, IDC_TT_TYPE, CB_SETCURSEL, 1, 0);
  SendMessageA(page, WM_COMMAND, MAKEWPARAM(IDC_TT_TYPE, CBN_SELCHANGE),
               reinterpret_cast<LPARAM>(GetDlgItem(page, IDC_TT_TYPE)));
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(page, IDC_TT_DEPTH)));

  struct Field {
    int control;
    const char* typed;
    const char* shownAfter;  // the field's text once the page was applied
    // A pointer to the member lets one loop compare the field's text and the stored number for
    // four different settings.
    std::int32_t TorteSettings::*stored;
  };
  const Field fields[] = {
      {IDC_TT_DEPTH, "150", "100", &TorteSettings::depth},
      {IDC_TT_LINE, "11", "10", &TorteSettings::lineWidth},
      {IDC_TT_INDENT_HEIGHT, "-3", "0", &TorteSettings::indentHeight},
      {IDC_TT_INDENT_WIDTH, "7", "7", &TorteSettings::indentWidth},
  };
  for (const Field& f : fields)
    SetDlgItemTextA(page, f.control, f.typed);
  CheckRadioButton(page, IDC_TT_NUMBERS, IDC_TT_PERCENT, IDC_TT_PERCENT);
  CheckDlgButton(page, IDC_TT_LABEL_VALUES, BST_UNCHECKED);
  CheckDlgButton(page, IDC_TT_LABEL_NAMES, BST_CHECKED);
  EXPECT_EQ(pie->OnApplyDialog(page), 1) << "the page is always accepted";

  // A reference, not a copy, so the checks after the second OnApplyDialog below see the newly
  // stored numbers.
  const TorteSettings& s = pie->Settings();
  EXPECT_EQ(s.type, static_cast<std::int32_t>(TorteType::kRaised));
  for (const Field& f : fields) {
    SCOPED_TRACE(f.typed);
    EXPECT_EQ(ControlText(page, f.control), f.shownAfter);
    // The text left in the field and the number in the settings have to agree, which is compared
    // by reading the expected text back as a number: "150" is shown as "100" and stored as 100.
    EXPECT_EQ(s.*f.stored, std::atoi(f.shownAfter));
  }
  EXPECT_EQ(s.percent, 1);
  EXPECT_EQ(s.labelValues, 0);
  EXPECT_EQ(s.labelNames, 1);
  // Negative numbers end at 0 too.
  SetDlgItemTextA(page, IDC_TT_DEPTH, "-5");
  SetDlgItemTextA(page, IDC_TT_LINE, "-1");
  pie->OnApplyDialog(page);
  EXPECT_EQ(s.depth, 0);
  EXPECT_EQ(s.lineWidth, 0);
  EXPECT_EQ(ControlText(page, IDC_TT_DEPTH), "0");
}

TEST_F(PViewHost, PieWindowShowsItsEntries) {
  CTorte* pie = Place<CTorte>();
  HWND window = pie->Window();
  ASSERT_NE(window, nullptr);
  char name[64] = {};
  GetClassNameA(window, name, sizeof name);
  EXPECT_STREQ(name, kTorteClass);
  EXPECT_EQ(GetWindowLongA(window, GWL_ID), pie->GetPickSegmentId(SHELL_VIEW));
  RECT client{};
  GetClientRect(window, &client);
  Canvas canvas(client.right, client.bottom);
  SendMessageA(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas.dc()), PRF_CLIENT);
  // A quarter of the width and half the height lies inside the ellipse on its left side, where the
  // first slice begins.
  EXPECT_EQ(canvas.At(client.right / 4, client.bottom / 2), kTorteDefaultColors[kTtFirstSlice])
      << "the default entry fills the ellipse";
  // An array on the input repaints the window with its slices.
  ValidateRect(window, nullptr);
  changes_ = 0;
  const TorteEntry entries[] = {{30, -1, 0}, {10, -1, 0}};
  const std::int32_t sizes[] = {2};
  TorteArray array{1, sizes, entries};
  Input(*pie, kTtInEntries, &array);
  EXPECT_TRUE(GetUpdateRect(window, nullptr, FALSE));
  EXPECT_EQ(changes_, 1);
  SendMessageA(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas.dc()), PRF_CLIENT);
  // The second entry takes the last quarter of the turn, from 0.75 to 1, so its middle lies at
  // 0.875. Before the input this place had the colour of the single first slice.
  const POINT second = PieProbe(client.right, client.bottom, 0.875 * 2 * gauge::kPi, 0.5);
  EXPECT_EQ(canvas.At(second.x, second.y), kTorteDefaultColors[kTtFirstSlice + 1]);
}

TEST_F(PViewSheet, PieCancelRestoresTheEntriesAndDeletingTheLastLeavesTheBackground) {
  CTorte* pie = Place<CTorte>();
  RunSheet(*pie, {[&] {
    // The entry is deleted at once, without Apply, yet Cancel has to bring it back, because the
    // sheet restores the list as it was when it opened.
    pie->DeleteEntry(Page(), 0);
    EXPECT_TRUE(pie->Items().empty());
    Press(PSBTN_CANCEL);
  }});
  ASSERT_EQ(pie->Items().size(), 1u);
  EXPECT_EQ(pie->Items()[0], (TorteItem{100.0, 4, std::string("Bez.")}));
  // Without a page the entry is removed from the list of entries alone, with no list control to
  // update. The pie then has no entry, and its middle shows the background.
  pie->DeleteEntry(nullptr, 0);
  Canvas canvas(120, 100);
  pie->Draw(canvas.dc(), 120, 100);
  EXPECT_EQ(canvas.At(60, 50), kTorteDefaultColors[kTtBackground]);
}

}  // namespace
}  // namespace tolq::pview
