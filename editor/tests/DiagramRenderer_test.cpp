// Drawing the frame, pins, connections, junction dots, symbols and metafiles into a memory DC.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ComponentNodes.h"
#include "ConnectionModel.h"
#include "DiagramPins.h"
#include "DiagramRenderer.h"
#include "EditingViewFixture.h"
#include "EditorRes.h"
#include "EditorTestSupport.h"
#include "ElemObjectUIEdit.h"
#include "testing/framework/FakeEngine.h"
#include "testing/framework/HostWindow.h"
#include "testing/framework/MessageBoxCapture.h"
#include "engine/include/TolqMessages.h"

using namespace tolq::editor;
using namespace tolq::editor::testing;

// ---------------------------------------------------------------------------------------
// Rendering
// ---------------------------------------------------------------------------------------
namespace {

// A 400 x 300 memory bitmap, white.
class Canvas {
 public:
  // The bitmap is made from the screen DC because a new memory DC holds a monochrome bitmap, and
  // one compatible with it would lose the colours the probes look for. The fill is needed since a
  // new bitmap has no defined content.
  Canvas() {
    HDC screen = GetDC(nullptr);
    dc_ = tolq::UniqueMemoryDc(CreateCompatibleDC(screen));
    bitmap_ = tolq::UniqueBitmap(CreateCompatibleBitmap(screen, 400, 300));
    ReleaseDC(nullptr, screen);
    selected_ = std::make_unique<tolq::SelectedObject>(dc_.get(), bitmap_.get());
    const RECT all{0, 0, 400, 300};
    FillRect(dc_.get(), &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  }
  // Drops the selection while the DC and the bitmap still exist; GDI does not delete a bitmap that
  // is selected into a DC.
  ~Canvas() { selected_.reset(); }
  HDC dc() const { return dc_.get(); }
  // GetPixel returns CLR_INVALID outside the bitmap, which the mask turns into white. Probes must
  // stay within 400 x 300 for a white result to mean anything. Coordinates are logical, so a
  // shifted window origin shifts the probes too.
  COLORREF At(int x, int y) const { return GetPixel(dc_.get(), x, y) & 0xFFFFFF; }
  // Visits every pixel, so a result of 400 * 300 for white proves that a drawing left no trace
  // anywhere.
  int Count(COLORREF color) const {
    int n = 0;
    for (int y = 0; y < 300; ++y)
      for (int x = 0; x < 400; ++x)
        n += At(x, y) == color;
    return n;
  }

 private:
  tolq::UniqueMemoryDc dc_;
  tolq::UniqueBitmap bitmap_;
  // Declared last, so it is destroyed before the bitmap and the DC even without the explicit
  // reset.
  std::unique_ptr<tolq::SelectedObject> selected_;
};

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kGreen = RGB(0, 128, 0);

}  // namespace

TEST(Rendering, DiagramWithThreeComponentsTwoConnectionsAndAJunction) {
  Diagram d;
  // Two connections of component 0's output 0 that share their first three points and part
  // at point 2: the dot sits there.
  ConnectionNode* a = d.Link(&d.Node(0), 0, &d.Node(1), 0, {{100, 100}, {150, 100}, {150, 150}, {200, 150}});
  ConnectionNode* b = d.Link(&d.Node(0), 0, &d.Node(2), 0, {{100, 100}, {150, 100}, {150, 150}, {150, 200}});
  // Format 1 makes both lines blue, while the pin below uses format 2 and comes out green. A probe
  // can therefore tell a connection from a pin by colour.
  a->format = b->format = 1;
  // Bit n stands for point n of the connection, so 1 << 2 marks (150, 150). Point 1 at (150, 100)
  // is shared as well, but its bit is clear and no dot may appear there.
  b->junctionBits = 1 << 2;
  PinRecord boundaryInputs[1]{};
  boundaryInputs[0] = {0, 1, 1, PINSIDE_RIGHT, 1.0, 0.5, 2, 0};
  d.boundaryType.tableA = {1, 1, boundaryInputs};

  tolq::testing::FakeEngineInstance instance;
  FormatStyle blue{0, kBlue, 0}, green{0, kGreen, 0};
  // The handler hands out addresses of local styles, so these must live until the last drawing
  // call is done.
  instance.SetHandler(FakeEngineInstance::kGetFormatBrush, [&](const FakeCall& call) {
    *call.Arg<int*>(1) = 1;
    return reinterpret_cast<intptr_t>(call.Arg<int>(0) == 1 ? &blue : &green);
  });
  Canvas canvas;
  DiagramRenderer renderer(canvas.dc(), &instance, PINSTYLE_LINE);
  renderer.DrawFrameBand(d.boundary, RECT{0, 0, 400, 300});
  renderer.DrawDiagramPins(d.boundary, WatchMap{}, -1);
  renderer.DrawConnectionsInRect(&d.root, RECT{0, 0, 400, 300}, nullptr);

  // Each probe reads a single pixel. Those on a line are chosen where only one connection runs,
  // past the point where the two part; the white ones sit close to drawn parts to catch strokes
  // that are too wide.
  const struct {
    const char* what;
    int x, y;
    COLORREF color;
  } probes[] = {
      {"left bar of the frame band", 20, 150, RGB(255, 255, 0)},
      {"right bar", 379, 100, RGB(255, 255, 0)},
      {"top bar", 200, 20, RGB(255, 255, 0)},
      {"bottom bar", 200, 279, RGB(255, 255, 0)},
      {"inside the frame", 200, 100, kWhite},
      {"outside the band", 10, 150, kWhite},
      {"first connection, horizontal run", 175, 150, kBlue},
      {"second connection, vertical run", 150, 190, kBlue},
      {"next to a line", 175, 152, kWhite},
      {"junction dot beside the corner", 149, 151, kBlue},
      {"no dot at the shared corner before it", 148, 102, kWhite},
      {"diagram pin stem on the right margin", 384, 150, kGreen},
  };
  for (const auto& p : probes)
    EXPECT_EQ(canvas.At(p.x, p.y), p.color) << p.what;
}

TEST(Rendering, NothingIsDrawnWithPinStyleZeroOrANegativeFormat) {
  Diagram d(PINSTYLE_INVISIBLE);
  d.Link(&d.Node(0), 0, &d.Node(1), 0, {{100, 100}, {150, 100}});
  PinRecord pins[1]{};
  pins[0] = {0, 1, 1, PINSIDE_LEFT, 0.0, 0.5, 2, 0};
  d.boundaryType.tableA = {1, 1, pins};
  tolq::testing::FakeEngineInstance instance;
  Canvas canvas;
  // The fake has no brush handler here, as neither half of the test should get as far as painting.
  DiagramRenderer hidden(canvas.dc(), &instance, PINSTYLE_INVISIBLE);
  hidden.DrawFrameBand(d.boundary, RECT{0, 0, 400, 300});
  hidden.DrawDiagramPins(d.boundary, WatchMap{}, -1);
  hidden.DrawConnectionsInRect(&d.root, RECT{0, 0, 400, 300}, nullptr);
  EXPECT_EQ(canvas.Count(kWhite), 400 * 300);

  // The same canvas and the same pin record are used again, now with a visible pin style, so the
  // negative format alone must keep the pin from being drawn.
  pins[0].format = -3;
  DiagramRenderer shown(canvas.dc(), &instance, PINSTYLE_ARROW);
  shown.DrawDiagramPins(d.boundary, WatchMap{}, -1);
  EXPECT_EQ(canvas.Count(kWhite), 400 * 300);
}

TEST(Rendering, MarkedConnectionGetsTheVioletHalo) {
  Diagram d;
  ConnectionNode* c = d.Link(&d.Node(0), 0, &d.Node(1), 0, {{100, 100}, {200, 100}});
  tolq::testing::FakeEngineInstance instance;
  FormatStyle blue{0, kBlue, 0};
  instance.SetHandler(FakeEngineInstance::kGetFormatBrush, [&](const FakeCall& call) {
    *call.Arg<int*>(1) = 1;
    return reinterpret_cast<intptr_t>(&blue);
  });
  Canvas canvas;
  DiagramRenderer renderer(canvas.dc(), &instance, PINSTYLE_LINE);
  // The second argument asks for the mark. The line must end up on top of it: at (150, 100) both
  // coordinates are even, so the checker would show violet there if the halo were painted last.
  renderer.DrawConnection(*c, true, nullptr);
  EXPECT_EQ(canvas.At(150, 100), kBlue);
  // The checker of the halo: violet where x and y are both even or both odd, else white.
  EXPECT_EQ(canvas.At(150, 102), kMarkColor);
  EXPECT_EQ(canvas.At(151, 102), kWhite);
  // Both coordinates are even, so this pixel would be violet if the halo reached it. With the line
  // at 100 the halo covers the rows 98 to 102.
  EXPECT_EQ(canvas.At(150, 104), kWhite);   // beyond the halo (min - 2 to max + 3)
}

// ---------------------------------------------------------------------------------------
// Symbols, printers and metafiles
// ---------------------------------------------------------------------------------------
TEST(Rendering, SymbolPinsPointAtTheSymbolOrAwayFromIt) {
  tolq::testing::FakeEngineInstance instance;
  FormatStyle blue{0, kBlue, 0};
  instance.SetHandler(FakeEngineInstance::kGetFormatBrush, [&](const FakeCall& call) {
    *call.Arg<int*>(1) = 1;
    return reinterpret_cast<intptr_t>(&blue);
  });
  Canvas canvas;
  // The arrow is 12 units long and its head takes 8 of them. An input at the right edge 100 has
  // its tip at 101, the head's base at 109 and the end of the stem at 113; an output starts at
  // 101, has the base at 105 and the tip at 113.
  DiagramRenderer renderer(canvas.dc(), &instance, PINSTYLE_ARROW);
  renderer.DrawSymbolPin({100, 100}, PinSide::Right, true, false, 1, false);
  renderer.DrawSymbolPin({100, 200}, PinSide::Right, false, false, 1, false);
  renderer.DrawSymbolPin({200, 100}, PinSide::Top, true, false, 1, false);
  renderer.DrawSymbolPin({300, 100}, PinSide::Bottom, false, false, 1, false);
  // The pixels 3 units beside the axis tell the two directions apart. The head is that wide only
  // at its base, so for an output (105, 203) is blue, while at 109 the head has already narrowed
  // and (109, 203) stays white.
  const struct {
    const char* what;
    int x, y;
    COLORREF color;
  } probes[] = {
      {"input at the right edge: tip one unit off the edge", 101, 100, kBlue},
      {"input: the edge itself stays clear", 100, 100, kWhite},
      {"input: end of the stem", 113, 100, kBlue},
      {"input: head's base near the tip", 109, 103, kBlue},
      {"output at the right edge: starts one unit outside", 101, 200, kBlue},
      {"output: edge clear", 100, 200, kWhite},
      {"output: head's base near the symbol", 105, 203, kBlue},
      {"output: no head at the far end", 109, 203, kWhite},
      {"input on top: tip above the edge", 200, 99, kBlue},
      {"input on top: edge clear", 200, 100, kWhite},
      {"input on top: head's base", 203, 91, kBlue},
      {"output at the bottom: starts below the edge", 300, 101, kBlue},
      {"output at the bottom: head's base", 303, 105, kBlue},
  };
  for (const auto& p : probes)
    EXPECT_EQ(canvas.At(p.x, p.y), p.color) << p.what;
}

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0), kPureGreen = RGB(0, 255, 0), kYellow = RGB(255, 255, 0);

}  // namespace

TEST(Rendering, SymbolImageTurnedFramedAndFarOut) {
  const std::vector<BYTE> image = FourColourBmp();
  Canvas canvas;
  // No engine instance is passed: drawing an image takes its colours from the bitmap and the frame
  // argument, not from a format.
  DiagramRenderer renderer(canvas.dc(), nullptr, PINSTYLE_LINE);
  ASSERT_TRUE(renderer.DrawSymbolImage(image.data(), int(image.size()), RECT{50, 60, 51, 61}, 0, 0));
  // One turn is a quarter clockwise: the blue bottom left corner moves to the top left, and red
  // moves from there to the top right. The rectangle includes its right and bottom edges, so 150
  // to 151 is two pixels wide.
  ASSERT_TRUE(renderer.DrawSymbolImage(image.data(), int(image.size()), RECT{150, 60, 151, 61}, 1, 0));
  const COLORREF violet = RGB(255, 0, 255);
  // A colour other than 0 adds a frame, 4 units outside the symbol: 250 - 4 = 246. The space
  // between them is left as it was.
  ASSERT_TRUE(renderer.DrawSymbolImage(image.data(), int(image.size()), RECT{250, 60, 251, 61}, 0, violet));
  // Coordinates beyond 32767 are drawn from the device origin and land where they belong.
  SetWindowOrgEx(canvas.dc(), 32700, 0, nullptr);
  // With the origin at 32700, logical 32750 lands on device column 50, which is where the last
  // probe looks.
  ASSERT_TRUE(renderer.DrawSymbolImage(image.data(), int(image.size()), RECT{32750, 200, 32751, 201}, 0, 0));
  POINT origin{};
  GetWindowOrgEx(canvas.dc(), &origin);
  EXPECT_EQ(origin.x, 32700) << "the origin is given back";
  // The probes below read in logical coordinates, so the origin has to be back at 0 first;
  // otherwise they would all fall outside the bitmap.
  SetWindowOrgEx(canvas.dc(), 0, 0, nullptr);

  const struct {
    const char* what;
    int x, y;
    COLORREF color;
  } probes[] = {
      {"upright: top left", 50, 60, kRed},      {"upright: top right", 51, 60, kPureGreen},
      {"upright: bottom left", 50, 61, kBlue},  {"upright: bottom right", 51, 61, kYellow},
      {"turned: top left", 150, 60, kBlue},     {"turned: top right", 151, 60, kRed},
      {"turned: bottom right", 151, 61, kPureGreen}, {"turned: bottom left", 150, 61, kYellow},
      {"framed: the frame 4 units out", 246, 61, violet},
      {"framed: between frame and symbol", 248, 61, kWhite},
      {"framed: symbol inside", 250, 60, kRed},
      {"far out: at its place", 50, 200, kRed},
  };
  for (const auto& p : probes)
    EXPECT_EQ(canvas.At(p.x, p.y), p.color) << p.what;

  // A damaged image draws nothing.
  std::vector<BYTE> damaged = image;
  damaged.resize(60);
  // A second canvas keeps the earlier symbols out of the count. Violet is passed in both failing
  // calls, so a frame painted before the image is checked would show as well.
  Canvas untouched;
  DiagramRenderer other(untouched.dc(), nullptr, PINSTYLE_LINE);
  EXPECT_FALSE(other.DrawSymbolImage(damaged.data(), int(damaged.size()), RECT{10, 10, 11, 11}, 0, violet));
  EXPECT_FALSE(other.DrawSymbolImage(nullptr, 0, RECT{10, 10, 11, 11}, 0, violet));
  EXPECT_EQ(untouched.Count(kWhite), 400 * 300);
}

namespace {

// The polygons and solid brushes a drawing left in an enhanced metafile.
struct MetafileRecords {
  std::vector<std::vector<POINT>> polygons;
  std::vector<LOGBRUSH32> brushes;
};

// EnumEnhMetaFile calls this once per record and passes the MetafileRecords pointer through as
// data. The record type decides which structure the pointer may be cast to; other records are
// skipped.
int CALLBACK CollectRecord(HDC, HANDLETABLE*, const ENHMETARECORD* record, int, LPARAM data) {
  auto* out = reinterpret_cast<MetafileRecords*>(data);
  // GDI can store a polygon with 16-bit or 32-bit points, depending on the coordinates. Both forms
  // are turned into POINT so that the test does not depend on which one was written.
  if (record->iType == EMR_POLYGON16) {
    const auto* p = reinterpret_cast<const EMRPOLYGON16*>(record);
    std::vector<POINT> points;
    for (DWORD i = 0; i < p->cpts; ++i)
      points.push_back({p->apts[i].x, p->apts[i].y});
    out->polygons.push_back(points);
  } else if (record->iType == EMR_POLYGON) {
    const auto* p = reinterpret_cast<const EMRPOLYGON*>(record);
    std::vector<POINT> points;
    for (DWORD i = 0; i < p->cptl; ++i)
      points.push_back({p->aptl[i].x, p->aptl[i].y});
    out->polygons.push_back(points);
  } else if (record->iType == EMR_CREATEBRUSHINDIRECT) {
    // The brush description is copied, since the record is only valid during the callback.
    out->brushes.push_back(reinterpret_cast<const EMRCREATEBRUSHINDIRECT*>(record)->lb);
  }
  // A nonzero result continues the enumeration; 0 would end it after the first record.
  return 1;
}

}  // namespace

TEST(Rendering, ArrowheadsInAMetafileAreSolidLightenedPolygons) {
  tolq::testing::FakeEngineInstance instance;
  // Style 3 with pure red: one channel is already full and two are empty, so the lightening shows
  // in the numbers checked at the end.
  FormatStyle checkered{3, RGB(255, 0, 0), 0};
  instance.SetHandler(FakeEngineInstance::kGetFormatBrush, [&](const FakeCall& call) {
    *call.Arg<int*>(1) = 1;
    return reinterpret_cast<intptr_t>(&checkered);
  });
  // Without a file name the metafile is kept in memory, and without a reference DC it is based on
  // the display.
  HDC recording = CreateEnhMetaFileA(nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(recording, nullptr);
  {
    // The inner block ends the renderer's life before the recording DC is closed, so nothing it
    // does on destruction can touch a DC that is gone.
    DiagramRenderer renderer(recording, &instance, PINSTYLE_ARROW);
    renderer.DrawSymbolPin({100, 100}, PinSide::Right, false, false, 1, false);   // points towards +x
    renderer.DrawSymbolPin({200, 100}, PinSide::Top, false, false, 1, false);     // points towards -y
  }
  // Closing ends the recording DC and yields the metafile handle; only from here on can the
  // records be read.
  HENHMETAFILE metafile = CloseEnhMetaFile(recording);
  ASSERT_NE(metafile, nullptr);
  MetafileRecords records;
  // No DC is needed because the callback only reads records and plays none. The enumeration is
  // finished when the call returns, so the metafile can be deleted right after it.
  EnumEnhMetaFile(nullptr, metafile, CollectRecord, &records, nullptr);
  DeleteEnhMetaFile(metafile);

  const std::vector<std::vector<POINT>> expected = {
      // Anchor (101, 100): tip (113, 100) and its twin one unit wider, base (105, 97)-(105, 103).
      {{114, 100}, {105, 97}, {105, 104}, {114, 101}},
      // Anchor (200, 99) upwards: tip (200, 87), base corners pushed one unit down.
      {{200, 87}, {197, 96}, {204, 96}, {201, 87}},
  };
  // Stops the test on a wrong count, because the loop indexes records.polygons by the size of
  // expected. The order matters too: polygons are recorded in the order the pins were drawn.
  ASSERT_EQ(records.polygons.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    ASSERT_EQ(records.polygons[i].size(), 4u);
    for (size_t k = 0; k < 4; ++k) {
      EXPECT_EQ(records.polygons[i][k].x, expected[i][k].x) << "polygon " << i << " point " << k;
      EXPECT_EQ(records.polygons[i][k].y, expected[i][k].y) << "polygon " << i << " point " << k;
    }
  }
  // The checkered style became solid, each channel halfway to white.
  ASSERT_FALSE(records.brushes.empty());
  // Every brush created during the recording is checked, so a leftover checkered one would fail.
  // The check for an empty list matters, as the loop would otherwise pass without testing
  // anything.
  for (const LOGBRUSH32& brush : records.brushes) {
    EXPECT_EQ(brush.lbStyle, UINT(BS_SOLID));
    // Red stays (255 + 255) / 2 = 255; green and blue become (0 + 255) / 2 = 127, rounded down.
    EXPECT_EQ(brush.lbColor, RGB(255, 127, 127));
  }
}
