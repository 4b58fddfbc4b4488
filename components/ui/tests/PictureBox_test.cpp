// The picture components: the painter on memory bitmaps (aspect ratio, transparent colours,
// tile row), pictures loaded from BMP, JPEG and TIFF files and shown in the window, the
// mouse outputs, moving the window while running, and the stored state.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "base/BmpImage.h"
#include "Catalogue.h"
#include "base/Handles.h"
#include "PictureBox.h"
#include "PictureFiles.h"
#include "testing/framework/Registration.h"
#include "DialogComponentFixture.h"
#include "UiRes.h"

namespace {
using tolq::ui::testing::EncodedPicture;
using tolq::ui::testing::SavedState;
using tolq::ui::testing::SentOutput;
using tolq::ui::testing::TempFile;
using tolq::ui::testing::DialogComponentFixture;
using namespace tolq::ui;

constexpr COLORREF kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255), kGreen = RGB(0, 255, 0),
                   kWhite = RGB(255, 255, 255), kBlack = RGB(0, 0, 0);

// For colours that went through JPEG or scaling and need not match exactly. The transparency test
// compares exact values instead.
bool Near(COLORREF color, COLORREF expected) { return tolq::ui::testing::NearColor(color, expected); }

// A memory device context with a 32-bit bitmap of the size.
class Canvas {
 public:
  // The device context of the screen is only a model for the memory one. It is declared before
  // dc_, since members are initialised in the order of their declaration.
  Canvas(int width, int height) : dc_(CreateCompatibleDC(screen_.get())) {
    // The positive height stores the rows bottom up, which does not matter here: GetPixel counts
    // from the top left whatever the storage. A 32-bit BI_RGB bitmap has no colour table, so the
    // header alone can stand in for a BITMAPINFO.
    BITMAPINFOHEADER header{sizeof header, width, height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    bitmap_.reset(CreateDIBSection(dc_.get(), reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS, &bits,
                                   nullptr, 0));
    old_ = SelectObject(dc_.get(), bitmap_.get());
  }
  // GDI does not delete a bitmap that is still selected, so the old one goes back in before the
  // members are destroyed.
  ~Canvas() { SelectObject(dc_.get(), old_); }
  HDC dc() const { return dc_.get(); }
  COLORREF At(int x, int y) const { return GetPixel(dc_.get(), x, y); }
  void Fill(COLORREF color) {
    tolq::UniqueBrush brush(CreateSolidBrush(color));
    // Larger than the canvases used here; GDI clips it to the bitmap.
    RECT all{0, 0, 4000, 4000};
    FillRect(dc_.get(), &all, brush.get());
  }

 private:
  tolq::WindowDc screen_{nullptr};
  tolq::UniqueMemoryDc dc_;
  tolq::UniqueBitmap bitmap_;
  HGDIOBJ old_ = nullptr;
};

// A bitmap whose pixels come row by row from `colors` (width x height).
tolq::UniqueBitmap BitmapOf(int width, int height, const std::vector<COLORREF>& colors) {
  // Needed for its colour format alone. A new memory device context holds a monochrome bitmap, and
  // a bitmap made compatible with that would lose the colours.
  Canvas canvas(1, 1);
  tolq::UniqueBitmap bitmap(CreateCompatibleBitmap(canvas.dc(), width, height));
  tolq::UniqueMemoryDc dc(CreateCompatibleDC(canvas.dc()));
  // Undone when the function returns, before dc is destroyed. The bitmap must be free by then,
  // because it can be selected into only one device context at a time and the painter needs it
  // next.
  tolq::SelectedObject in(dc.get(), bitmap.get());
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      SetPixel(dc.get(), x, y, colors[static_cast<std::size_t>(y * width + x)]);
  return bitmap;
}

tolq::UniqueBitmap Solid(int width, int height, COLORREF color) {
  return BitmapOf(width, height, std::vector<COLORREF>(static_cast<std::size_t>(width * height), color));
}

bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST(PictureGeometry, ProportionalPlaceAndTiles) {
  struct Case {
    RECT client;
    int width, height;
    RECT expected;
  };
  // The smaller of the two scales counts and the rest is split evenly. 200 x 100 in 100 x 100 is
  // halved to 100 x 50, which leaves 25 above and below. Small pictures grow too: 10 x 10 in 100 x
  // 50 becomes 50 x 50 with 25 on each side. A size of zero gives an empty rectangle, so nothing
  // is divided by it.
  const Case proportional[] = {
      {{0, 0, 100, 100}, 200, 100, {0, 25, 100, 75}},
      {{0, 0, 100, 100}, 100, 200, {25, 0, 75, 100}},
      {{0, 0, 100, 50}, 10, 10, {25, 0, 75, 50}},
      {{0, 0, 100, 100}, 0, 100, {0, 0, 0, 0}},     // a picture without width
      {{0, 0, 100, 100}, 100, 0, {0, 0, 0, 0}},
      {{0, 0, 0, 0}, 100, 100, {0, 0, 0, 0}},       // a window without client
  };
  for (const Case& c : proportional)
    EXPECT_TRUE(SameRect(ProportionalRect(c.client, c.width, c.height), c.expected))
        << c.width << "x" << c.height << " in " << c.client.right << "x" << c.client.bottom;

  struct Tile {
    int index, count;
    int left, right;
  };
  const RECT row{0, 0, 100, 10};
  // The edges are index * width / count in whole numbers, so neighbours share an edge and no gap
  // opens. For three tiles in 100 they are 0, 33, 66 and 100, and the last tile is one wider. A
  // count of 0 gives the whole row.
  const Tile tiles[] = {{0, 4, 0, 25}, {3, 4, 75, 100}, {1, 3, 33, 66}, {2, 3, 66, 100}, {0, 0, 0, 100}};
  for (const Tile& t : tiles) {
    const RECT tile = TileRect(row, t.index, t.count);
    EXPECT_EQ(tile.left, t.left) << t.index << "/" << t.count;
    EXPECT_EQ(tile.right, t.right) << t.index << "/" << t.count;
  }
  // The upper limit matches the mask, which has one bit for each of 32 tiles.
  EXPECT_EQ(ClampTileCount(40), 32);
  EXPECT_EQ(ClampTileCount(0), 1);
  EXPECT_EQ(ClampTileCount(-3), 1);
  EXPECT_EQ(ClampTileCount(7), 7);
}

TEST(PicturePainter, ProportionalPictureOverTheBackground) {
  tolq::UniqueBitmap red = Solid(200, 100, kRed);
  tolq::UniqueBrush green(CreateSolidBrush(kGreen));
  Canvas canvas(100, 100);
  // The picture takes the rows 25 to 74. The probes at 25 and 74 are its first and last row, those
  // at 10 and 90 lie in the strips that the brush has to fill.
  PaintPicture(canvas.dc(), {0, 0, 100, 100}, {red.get(), 200, 100}, true, kTransparentNone, green.get());
  EXPECT_TRUE(Near(canvas.At(50, 10), kGreen));
  EXPECT_TRUE(Near(canvas.At(50, 25), kRed));
  EXPECT_TRUE(Near(canvas.At(50, 74), kRed));
  EXPECT_TRUE(Near(canvas.At(50, 90), kGreen));

  // Stretched: the whole client; no picture or a picture without size: the background.
  PaintPicture(canvas.dc(), {0, 0, 100, 100}, {red.get(), 200, 100}, false, kTransparentNone, green.get());
  EXPECT_TRUE(Near(canvas.At(50, 10), kRed));
  // Both start from the red canvas left by the stretched picture, so green proves that the
  // background was really painted. The second has a valid bitmap but the width 0: the size given
  // in the structure decides, not the bitmap.
  for (const PictureToDraw& none : {PictureToDraw{nullptr, 10, 10}, PictureToDraw{red.get(), 0, 100}}) {
    PaintPicture(canvas.dc(), {0, 0, 100, 100}, none, false, kTransparentNone, green.get());
    EXPECT_TRUE(Near(canvas.At(50, 50), kGreen));
  }
}

TEST(PicturePainter, TransparentColourLeavesWhatWasUnder) {
  // 2 x 2: white, black / red, blue.
  tolq::UniqueBitmap picture = BitmapOf(2, 2, {kWhite, kBlack, kRed, kBlue});
  struct Case {
    int transparent;
    bool proportional;
    COLORREF expected[4];
  };
  // The pixel of the transparent colour keeps the green that was there before. The picture has the
  // size of the client, so each pixel maps to one pixel and exact comparison is possible, even
  // with proportional drawing.
  const Case cases[] = {
      {kTransparentNone, false, {kWhite, kBlack, kRed, kBlue}},
      {kTransparentWhite, false, {kGreen, kBlack, kRed, kBlue}},
      {kTransparentBlack, false, {kWhite, kGreen, kRed, kBlue}},
      {kTransparentWhite, true, {kGreen, kBlack, kRed, kBlue}},
      {kTransparentBlack, true, {kWhite, kGreen, kRed, kBlue}},
  };
  // A colour that appears neither in the picture nor on the canvas. If the painter filled the
  // background in a transparent mode, yellow would show up in place of green.
  tolq::UniqueBrush yellow(CreateSolidBrush(RGB(255, 255, 0)));
  for (const Case& c : cases) {
    Canvas canvas(2, 2);
    canvas.Fill(kGreen);  // what the window showed
    PaintPicture(canvas.dc(), {0, 0, 2, 2}, {picture.get(), 2, 2}, c.proportional, c.transparent, yellow.get());
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(canvas.At(i % 2, i / 2), c.expected[i])
          << "transparent " << c.transparent << " proportional " << c.proportional << " pixel " << i;
  }
}

TEST(PicturePainter, TileRowFollowsTheMask) {
  tolq::UniqueBitmap a = Solid(4, 4, kRed), b = Solid(4, 4, kBlue);
  tolq::UniqueBrush green(CreateSolidBrush(kGreen));
  struct Case {
    const char* name;
    bool withB;
    int count;
    std::uint32_t mask;
    std::vector<COLORREF> tiles;  // the colour in the middle of each of 4 probe places
  };
  // Bit i of the mask chooses picture B for tile i, a clear bit picture A. Mask 5 is binary 101,
  // so tiles 0 and 2 are blue and 1 and 3 red. If B is missing, its tiles show the background and
  // not A. With the count 0 a single tile fills the row and bit 0 alone decides.
  const Case cases[] = {
      {"mask 5", true, 4, 5, {kBlue, kRed, kBlue, kRed}},
      {"mask 0", true, 4, 0, {kRed, kRed, kRed, kRed}},
      {"no picture B", false, 4, 5, {kGreen, kRed, kGreen, kRed}},
      {"count 40 is 32", true, 40, 0xFFFFFFFFu, {kBlue, kBlue, kBlue, kBlue}},
      {"count 0 is one tile", true, 0, 1, {kBlue, kBlue, kBlue, kBlue}},
  };
  for (const Case& c : cases) {
    Canvas canvas(80, 10);
    PaintTileRow(canvas.dc(), {0, 0, 80, 10}, {a.get(), 4, 4}, {c.withB ? b.get() : nullptr, 4, 4}, c.count, c.mask,
                 green.get());
    // The probes are at x = 10, 30, 50 and 70, the middles of four tiles of 20 pixels. They stay
    // in place for other counts, where they only sample the row.
    for (int tile = 0; tile < 4; ++tile)
      EXPECT_TRUE(Near(canvas.At(tile * 20 + 10, 5), c.tiles[static_cast<std::size_t>(tile)]))
          << c.name << " tile " << tile;
  }
}

TEST(PictureCatalogue, NumbersMakeTheirClasses) {
  const struct {
    int type;
    // A reference, because type_info objects cannot be copied.
    const std::type_info& made;
  } cases[] = {{25, typeid(CBitmap)},
               {40, typeid(CBitmap2)},
               {41, typeid(CBitmap3)},
               {43, typeid(CBitmap4)},
               {44, typeid(CBitmapReihe)}};
  for (const auto& c : cases) {
    CElemObjectUnknown* made = nullptr;
    ASSERT_EQ(CreateUiObject(c.type, &made), S_OK) << c.type;
    // The catalogue hands over a plain pointer that the caller has to delete.
    std::unique_ptr<CElemObjectUnknown> element(made);
    EXPECT_TRUE(typeid(*element) == c.made) << c.type;
    // The classes share one caption, so it cannot tell them apart; the dynamic type checked above
    // can.
    EXPECT_STREQ(dynamic_cast<CUIComponent&>(*element).TypeCaption(), "Bitmapreihe");
  }
}

// ---- Components on the stand-in view host --------------------------------------------
class PictureBoxes : public DialogComponentFixture {
 protected:
  // COM has to be ready on this thread before pictures are encoded or read through it. TearDown
  // goes the other way round: the files, the host with its components, the filter, and COM last,
  // so nothing that may hold a COM object outlives it.
  void SetUp() override {
    DialogComponentFixture::SetUp();
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    filter_ = std::make_unique<tolq::ui::testing::FilterOnSearchPath>();
  }
  void TearDown() override {
    for (const std::string& file : files_)
      DeleteFileA(file.c_str());
    DialogComponentFixture::TearDown();
    filter_.reset();
    CoUninitialize();
  }
  // The process id in front keeps test programs that run at the same time from sharing a file. It
  // stands before the name so that the extension is kept. The path is remembered for TearDown.
  std::string File(const char* name, const std::vector<BYTE>& content) {
    const std::string unique = std::to_string(GetCurrentProcessId()) + "_" + name;
    files_.push_back(TempFile(unique.c_str(), content));
    return files_.back();
  }
  void Load(CUIComponent* picture, int input, const std::string& path) {
    StringDatum datum{static_cast<std::int32_t>(path.size()), path.c_str()};
    Input(picture, input, &datum);
  }
  // The window's client as the picture paints it, read at (x, y).
  static COLORREF Shown(CBitmap* picture, int x, int y) {
    HWND window = picture->GetObjectWindow(SHELL_VIEW);
    RECT client{};
    GetClientRect(window, &client);
    Canvas canvas(client.right, client.bottom);
    picture->PaintClient(canvas.dc(), window);
    return canvas.At(x, y);
  }
  // Clearing the extended style takes away edges that would make the client smaller than the size
  // asked for. Windows works out the frame again only with SWP_FRAMECHANGED.
  static void Size(CBitmap* picture, int width, int height) {
    HWND window = picture->GetObjectWindow(SHELL_VIEW);
    SetWindowLongA(window, GWL_EXSTYLE, 0);
    SetWindowPos(window, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_FRAMECHANGED);
  }
  // The encoded test picture is 16 x 8, red on the left half and blue on the right.
  static std::vector<BYTE> BmpFile() { return EncodedPicture(GUID_ContainerFormatBmp); }

  std::unique_ptr<tolq::ui::testing::FilterOnSearchPath> filter_;
  std::vector<std::string> files_;
};

TEST_F(PictureBoxes, LoadedFilesAreShownWhileRunning) {
  const struct {
    const char* name;
    std::vector<BYTE> content;
    bool shown;  // red on the left, blue on the right; else the background
  } cases[] = {
      {"picture.bmp", BmpFile(), true},
      {"picture.jpg", EncodedPicture(GUID_ContainerFormatJpeg), true},
      {"picture.tif", EncodedPicture(GUID_ContainerFormatTiff), true},
      {"TIFF.TIF", EncodedPicture(GUID_ContainerFormatTiff), true},
      {"not-a-picture.bmp", std::vector<BYTE>(100, 'x'), false},
      {"not-a-picture.jpg", std::vector<BYTE>(100, 'x'), false},
      {"empty.bmp", {}, false},
  };
  for (const auto& c : cases) {
    auto* picture = Place<CBitmap2>(2);
    // Twice the size of the picture, so the colours meet at x = 16. The probes at 4 and 28 stay
    // clear of that seam, where scaling or JPEG may mix them.
    Size(picture, 32, 16);
    const std::string path = File(c.name, c.content);
    Load(picture, CBitmap2::kInputLoadPicture, path);
    // A TIFF picture is kept as the BMP image it was read into; the rest as the file's
    // bytes, even when they cannot be shown.
    const std::vector<BYTE>& stored = picture->PictureA().data;
    if (c.shown && (std::strstr(c.name, ".tif") || std::strstr(c.name, ".TIF")))
      EXPECT_TRUE(tolq::IsBmpImage(stored.data(), stored.size())) << c.name;
    else
      EXPECT_EQ(stored.size(), c.content.size()) << c.name;
    if (c.shown) {
      EXPECT_TRUE(Near(Shown(picture, 4, 8), kRed)) << c.name;
      EXPECT_TRUE(Near(Shown(picture, 28, 8), kBlue)) << c.name;
    } else {
      EXPECT_FALSE(Near(Shown(picture, 4, 8), kRed)) << c.name;
      EXPECT_FALSE(Near(Shown(picture, 28, 8), kBlue)) << c.name;
    }
  }
}

TEST_F(PictureBoxes, MissingFileOrTextLeavesThePictureEmpty) {
  auto* picture = Place<CBitmap2>(2);
  Load(picture, CBitmap2::kInputLoadPicture, File("first.bmp", BmpFile()));
  // Without a picture to begin with, the empty one after the failed load would prove nothing.
  ASSERT_FALSE(picture->PictureA().data.empty());
  Load(picture, CBitmap2::kInputLoadPicture, "C:\\no\\such\\folder\\missing.bmp");
  EXPECT_TRUE(picture->PictureA().data.empty());

  // Loaded again so that the null text has a picture to clear. Here a null text empties the
  // picture, while the text inputs of the message box keep their value.
  Load(picture, CBitmap2::kInputLoadPicture, File("again.bmp", BmpFile()));
  StringDatum nullText{12, nullptr};
  Input(picture, CBitmap2::kInputLoadPicture, &nullText);
  EXPECT_TRUE(picture->PictureA().data.empty());
  // A length word beyond the text reads no further than the text.
  const std::string path = File("long.bmp", BmpFile());
  StringDatum longer{static_cast<std::int32_t>(path.size() + 50), path.c_str()};
  Input(picture, CBitmap2::kInputLoadPicture, &longer);
  EXPECT_FALSE(picture->PictureA().data.empty());
}

TEST_F(PictureBoxes, PictureSizeTakesThePicturesExtent) {
  auto* picture = Place<CBitmap2>(1);
  // The default rectangle. It changes to the 16 x 8 of the loaded file only through the property
  // set below.
  EXPECT_TRUE(SameRect(picture->PictureRect(), {0, 0, 40, 40}));
  Load(picture, CBitmap2::kInputLoadPicture, File("size.bmp", BmpFile()));
  SetProperty(picture, kPropPictureSize, "1");
  EXPECT_TRUE(SameRect(picture->PictureRect(), {0, 0, 16, 8}));
  // This flag follows the picture-size property: it is set together with it and goes away when the
  // property is "0".
  EXPECT_TRUE(picture->GetObjectFlags() & 16);
  SetProperty(picture, kPropPictureSize, "0");
  EXPECT_FALSE(picture->GetObjectFlags() & 16);

  // Applied again and again, the picture procedure stays one layer over the kept one.
  HWND window = picture->GetObjectWindow(SHELL_VIEW);
  // Taken after the property was already applied, so any further change of the window procedure
  // would show as another value.
  const LONG_PTR procedure = GetWindowLongPtrA(window, GWLP_WNDPROC);
  SetProperty(picture, kPropPictureSize, "1");
  SetProperty(picture, kPropPictureSize, "1");
  EXPECT_EQ(GetWindowLongPtrA(window, GWLP_WNDPROC), procedure);
  // The kept procedure is the one the picture procedure passes messages on to. If applying twice
  // stored the picture procedure as its own predecessor, the first message passed on would call
  // itself without end.
  EXPECT_NE(reinterpret_cast<LONG_PTR>(GetPropA(window, kPictureProcProperty)), procedure);
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);  // paints without recursion
}

TEST_F(PictureBoxes, MouseButtonOutputsWhileRunning) {
  struct Case {
    const char* name;
    int runMode;
    bool clickable;
    const char* expected;
  };
  // Button down gives output 3 and button up output 4, but only from CBitmap2 and only in run mode
  // 2. The plain picture box stays silent even while running.
  const Case cases[] = {
      {"picture box 2 running", 2, true, "3 4"},
      {"picture box 2 editing", 1, true, ""},
      {"picture box running", 2, false, ""},
  };
  for (const Case& c : cases) {
    CBitmap* picture = c.clickable ? static_cast<CBitmap*>(Place<CBitmap2>(c.runMode)) : Place<CBitmap>(c.runMode);
    HWND window = picture->GetObjectWindow(SHELL_VIEW);
    SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
    SendMessageA(window, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
    // Lets the waiting messages through before the outputs are read.
    Pump();
    std::string seen;
    // Lists only the outputs from 3 upwards. An output that was sent at once and not deferred gets
    // a "!", so the expected "3 4" also demands that both were deferred.
    for (const SentOutput& sent : outputs_)
      if (sent.output >= 3)
        seen += (seen.empty() ? "" : " ") + std::to_string(sent.output) + (sent.deferred ? "" : "!");
    EXPECT_EQ(seen, c.expected) << c.name;
  }
}

TEST_F(PictureBoxes, PlacedWindowIsKeptWhileRunning) {
  auto* picture = Place<CBitmap3>(2);
  HWND window = picture->GetObjectWindow(SHELL_VIEW);
  // Left, top, width and height: 30 + 50 and 20 + 40 give the rectangle {30, 20, 80, 60} expected
  // below.
  WindowPlaceInput place{30, 20, 50, 40};
  Input(picture, CBitmap3::kInputPlaceWindow, &place);
  RECT frame{};
  GetWindowRect(window, &frame);
  // GetWindowRect answers in screen coordinates and the place is relative to the parent. A RECT is
  // converted as two points.
  MapWindowPoints(nullptr, GetParent(window), reinterpret_cast<POINT*>(&frame), 2);
  EXPECT_TRUE(SameRect(frame, {30, 20, 80, 60}));
  EXPECT_TRUE(picture->HasRememberedPlace());
  // A rectangle unlike the placed one. If the redraw followed it, the left edge would be 0 and not
  // 30.
  RECT draw{0, 0, 400, 300};
  picture->OnDraw(SHELL_VIEW, nullptr, &draw);  // a redraw keeps the place
  GetWindowRect(window, &frame);
  MapWindowPoints(nullptr, GetParent(window), reinterpret_cast<POINT*>(&frame), 2);
  EXPECT_EQ(frame.left, 30);
  // Leaving run mode forgets the place, so the window belongs to the drawn rectangle again.
  SetRunMode(picture, 1);
  EXPECT_FALSE(picture->HasRememberedPlace());

  // While editing the window moves but nothing is remembered.
  Input(picture, CBitmap3::kInputPlaceWindow, &place);
  EXPECT_FALSE(picture->HasRememberedPlace());
}

TEST_F(PictureBoxes, TileRowInputs) {
  auto* row = Place<CBitmapReihe>(2);
  // The tile row starts with saving the content and following the picture's size both switched
  // off.
  EXPECT_STREQ(row->GetPropertyText(kPropSavePicture), "0");
  EXPECT_STREQ(row->GetPropertyText(kPropPictureSize), "0");
  EXPECT_EQ(row->TileCount(), 1);
  EXPECT_EQ(row->TileMask(), 1u);
  const struct {
    int count, expected;
  } counts[] = {{4, 4}, {40, 32}, {0, 1}, {-7, 1}, {32, 32}};
  for (const auto& c : counts) {
    int value = c.count;
    Input(row, CBitmapReihe::kInputTileCount, &value);
    EXPECT_EQ(row->TileCount(), c.expected) << c.count;
  }
  // Mask 2 is binary 10: tile 0 has a clear bit and shows picture A, tile 1 has a set bit and
  // shows B.
  int count = 2, mask = 2;
  Input(row, CBitmapReihe::kInputTileCount, &count);
  Input(row, CBitmapReihe::kInputTileMask, &mask);
  Load(row, CBitmap2::kInputLoadPicture, File("a.bmp", BmpFile()));
  Load(row, CBitmapReihe::kInputLoadSecond, File("b.jpg", EncodedPicture(GUID_ContainerFormatJpeg)));
  EXPECT_EQ(row->PictureB().kind, kPictureJpegFile);
  // Two tiles of 32 pixels. The probes 36 and 60 are 4 and 28 within the second tile, the same
  // places as in the first.
  Size(row, 64, 16);
  // Tile 0 shows picture A, tile 1 picture B (each red then blue).
  EXPECT_TRUE(Near(Shown(row, 4, 8), kRed));
  EXPECT_TRUE(Near(Shown(row, 28, 8), kBlue));
  EXPECT_TRUE(Near(Shown(row, 36, 8), kRed));
  EXPECT_TRUE(Near(Shown(row, 60, 8), kBlue));
}

TEST_F(PictureBoxes, PageAppliesAndCancelRestores) {
  auto* picture = Place<CBitmap2>(1);
  const std::string first = File("page-first.bmp", BmpFile());
  const std::string second = File("page-second.jpg", EncodedPicture(GUID_ContainerFormatJpeg));
  Load(picture, CBitmap2::kInputLoadPicture, first);
  // A copy, since the second sheet replaces the picture's own bytes before Cancel brings them
  // back.
  const std::vector<BYTE> firstData = picture->PictureA().data;
  {
    DialogDriver driver([&](HWND sheet, int) {
      HWND page = CurrentPage(sheet);
      EXPECT_EQ(IsDlgButtonChecked(page, IDC_PIC_VISIBLE), BST_CHECKED);
      EXPECT_EQ(IsDlgButtonChecked(page, IDC_PIC_PICTURESIZE), BST_CHECKED);
      EXPECT_EQ(IsDlgButtonChecked(page, IDC_PIC_PROPORTIONAL), BST_UNCHECKED);
      EXPECT_TRUE(IsWindowVisible(GetDlgItem(page, IDC_PIC_LOAD)));
      HWND colors = GetDlgItem(page, IDC_PIC_TRANSPARENTCOLOR);
      EXPECT_EQ(SendMessageA(colors, CB_GETCOUNT, 0, 0), 3);
      EXPECT_NE(SendDlgItemMessageA(page, IDC_PIC_PREVIEW, BM_GETIMAGE, IMAGE_BITMAP, 0), 0);  // the preview
      // The index in the list equals the value of the property. CB_SETCURSEL sends no
      // CBN_SELCHANGE, so the page has to read the selection from the box itself.
      SendMessageA(colors, CB_SETCURSEL, kTransparentBlack, 0);
      Click(page, IDC_PIC_PROPORTIONAL);
      // Saving the content is on until this click turns it off, hence the "0" after OK.
      Click(page, IDC_PIC_SAVECONTENT);
      PressSheetButton(sheet, PSBTN_OK);
      return true;
    });
    PropertiesCommand(picture);
    EXPECT_TRUE(driver.Found());
  }
  EXPECT_EQ(picture->GetIntProperty(kPropDrawTransparent), kTransparentBlack);
  EXPECT_TRUE(picture->Proportional());
  EXPECT_STREQ(picture->GetPropertyText(kPropSavePicture), "0");

  {
    // A picture loaded on the page and changed settings go again with Cancel.
    DialogDriver driver([&](HWND sheet, int) {
      HWND page = CurrentPage(sheet);
      // Loads straight into the component while the sheet is open. Both the bytes and the kind
      // change from BMP to JPEG, and Cancel must bring back the two together, or the old bytes
      // would be read as the wrong format.
      EXPECT_TRUE(picture->LoadPictureFile(second.c_str(), false));
      Click(page, IDC_PIC_PROPORTIONAL);
      Click(page, IDC_PIC_VISIBLE);
      PressSheetButton(sheet, PSBTN_CANCEL);
      return true;
    });
    PropertiesCommand(picture);
    EXPECT_TRUE(driver.Found());
  }
  EXPECT_EQ(picture->PictureA().data, firstData);
  EXPECT_EQ(picture->PictureA().kind, kPictureBmpImage);
  EXPECT_TRUE(picture->Proportional());
  EXPECT_TRUE(picture->GetBoolProperty(kPropVisible));
}

TEST_F(PictureBoxes, TileRowPageHidesThePictureControls) {
  auto* row = Place<CBitmapReihe>(1);
  int count = 3;
  Input(row, CBitmapReihe::kInputTileCount, &count);
  DialogDriver driver([&](HWND sheet, int) {
    HWND page = CurrentPage(sheet);
    // The page is shared with the picture boxes. For a tile row these controls are hidden, while
    // the one for visibility remains.
    for (int hidden : {IDC_PIC_LOAD, IDC_PIC_PREVIEW, IDC_PIC_PICTURESIZE, IDC_PIC_PROPORTIONAL, IDC_PIC_SAVECONTENT,
                       IDC_PIC_TRANSPARENTCOLOR})
      EXPECT_FALSE(IsWindowVisible(GetDlgItem(page, hidden))) << hidden;
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(page, IDC_PIC_VISIBLE)));
    int changed = 7;
    // The change comes through an input and not through the page, so Cancel has to restore the
    // component's whole record and not just the fields shown.
    Input(row, CBitmapReihe::kInputTileCount, &changed);
    PressSheetButton(sheet, PSBTN_CANCEL);
    return true;
  });
  PropertiesCommand(row);
  EXPECT_TRUE(driver.Found());
  EXPECT_EQ(row->TileCount(), 3);  // the row's record comes back with Cancel
}

// ---- Stored state ---------------------------------------------------------------------
template <class C>
void ExpectRoundTrip(C* original, const char* name) {
  // Compares the bytes of two saves, so a field that is written but not read back shows up even if
  // no getter exists for it.
  const std::vector<BYTE> saved = SavedState(*original);
  // Stands alone without host or window: loading and saving must not need either.
  C loaded;
  ASSERT_EQ(loaded.LoadState(saved.data(), static_cast<int>(saved.size())), 0) << name;
  EXPECT_EQ(SavedState(loaded), saved) << name;
  // With saving switched off, the original keeps its picture and the loaded object must have none.
  EXPECT_EQ(loaded.PictureA().data, original->GetBoolProperty(kPropSavePicture) ? original->PictureA().data
                                                                                  : std::vector<BYTE>())
      << name;
}

TEST_F(PictureBoxes, EveryClassRoundTripsWithAndWithoutContent) {
  const std::string bmp = File("stored.bmp", BmpFile());
  const std::string jpeg = File("stored.jpg", EncodedPicture(GUID_ContainerFormatJpeg));
  for (const char* save : {"1", "0"}) {
    auto* one = Place<CBitmap>(1);
    // Loaded by a direct call, while the other classes get their picture through the input.
    one->LoadPictureFile(bmp.c_str(), false);
    one->SetProportional(true);
    SetProperty(one, kPropSavePicture, save);
    SetProperty(one, kPropDrawTransparent, "2");
    ExpectRoundTrip(one, "CBitmap");
    auto* two = Place<CBitmap2>(1);
    Load(two, CBitmap2::kInputLoadPicture, jpeg);
    SetProperty(two, kPropSavePicture, save);
    ExpectRoundTrip(two, "CBitmap2");
    // Gets no picture at all, so the round trip is also made with empty content and saving
    // switched on.
    auto* three = Place<CBitmap3>(1);
    SetProperty(three, kPropSavePicture, save);
    ExpectRoundTrip(three, "CBitmap3");
    auto* four = Place<CBitmap4>(1);
    Load(four, CBitmap2::kInputLoadPicture, bmp);
    SetProperty(four, kPropSavePicture, save);
    ExpectRoundTrip(four, "CBitmap4");
    auto* row = Place<CBitmapReihe>(1);
    int count = 5, mask = 9;
    Input(row, CBitmapReihe::kInputTileCount, &count);
    Input(row, CBitmapReihe::kInputTileMask, &mask);
    Load(row, CBitmap2::kInputLoadPicture, bmp);
    Load(row, CBitmapReihe::kInputLoadSecond, jpeg);
    SetProperty(row, kPropSavePicture, save);
    ExpectRoundTrip(row, "CBitmapReihe");
    // Loaded a second time because ExpectRoundTrip looks only at picture A. Count, mask and
    // picture B belong to the tile row alone.
    const std::vector<BYTE> saved = SavedState(*row);
    CBitmapReihe loaded;
    ASSERT_EQ(loaded.LoadState(saved.data(), static_cast<int>(saved.size())), 0);
    EXPECT_EQ(loaded.TileCount(), 5);
    EXPECT_EQ(loaded.TileMask(), 9u);
    EXPECT_EQ(loaded.PictureB().data.empty(), std::string(save) == "0");
    // The kind of picture B is stored even when its content is not, so this holds in both rounds.
    EXPECT_EQ(loaded.PictureB().kind, kPictureJpegFile);
  }
}

// A hand-made CBitmap block: the version, picture A {size, width, height, data} and what
// follows, then no component block.
std::vector<BYTE> OldBlock(const char* version, const std::vector<BYTE>& data, std::int32_t size, bool withRect,
                           bool withKind) {
  std::vector<BYTE> bytes;
  // Writes a four-byte length and then the content, the form in which the records are read.
  auto record = [&bytes](const void* content, int length) {
    bytes.insert(bytes.end(), reinterpret_cast<const BYTE*>(&length), reinterpret_cast<const BYTE*>(&length) + 4);
    if (length > 0)
      bytes.insert(bytes.end(), static_cast<const BYTE*>(content), static_cast<const BYTE*>(content) + length);
  };
  char text[16] = {};
  // Copies at most 15 characters into the zeroed array, so the last byte stays a terminator.
  std::strncpy(text, version, 15);
  record(text, 16);
  const std::int16_t width = 16, height = 8;
  // This is the size the block claims, while the data record below has the length of the real
  // data. Passing different values for them makes the damaged cases.
  record(&size, 4);
  record(&width, 2);
  record(&height, 2);
  if (size > 0)
    record(data.data(), static_cast<int>(data.size()));
  if (withRect) {
    const RECT rect{10, 20, 26, 28};
    record(&rect, 16);
  }
  if (withKind) {
    const std::int32_t kind = 7, proportional = 1;  // an unknown kind is read as a BMP image
    record(&kind, 4);
    record(&proportional, 4);
  }
  return bytes;
}

TEST_F(PictureBoxes, OlderAndDamagedBlocks) {
  const std::vector<BYTE> bmp = BmpFile();
  const std::int32_t size = static_cast<std::int32_t>(bmp.size());
  struct Case {
    const char* name;
    std::vector<BYTE> block;
    bool picture;         // picture A read
    RECT rect;            // the initial rectangle after reading
    bool proportional;
  };
  // Each version adds to the one before: 01.0000 has the picture only and keeps the default 40 x
  // 40, 01.0001 adds the rectangle, 01.0002 the kind and the proportional mark. If the claimed
  // size differs from the record, the picture is dropped but reading goes on, so the rectangle
  // still arrives. An unknown version changes nothing.
  const Case cases[] = {
      {"01.0000", OldBlock("Version 01.0000", bmp, size, false, false), true, {0, 0, 40, 40}, false},
      {"01.0001", OldBlock("Version 01.0001", bmp, size, true, false), true, {10, 20, 26, 28}, false},
      {"01.0002", OldBlock("Version 01.0002", bmp, size, true, true), true, {10, 20, 26, 28}, true},
      {"size beyond the record", OldBlock("Version 01.0001", bmp, size + 1000, true, false), false,
       {10, 20, 26, 28}, false},
      {"size below the record", OldBlock("Version 01.0001", bmp, 3, true, false), false, {10, 20, 26, 28}, false},
      {"unknown version", OldBlock("Version 09.0000", bmp, size, true, false), false, {0, 0, 40, 40}, false},
      {"version only", OldBlock("Version 01.0003", {}, 0, false, false), false, {0, 0, 40, 40}, false},
      {"nothing", {}, false, {0, 0, 40, 40}, false},
  };
  for (const Case& c : cases) {
    CBitmap picture;
    // An empty block is passed as a null pointer with the length 0, which must leave the defaults
    // in place.
    picture.LoadState(c.block.empty() ? nullptr : c.block.data(), static_cast<int>(c.block.size()));
    EXPECT_EQ(picture.PictureA().data.empty(), !c.picture) << c.name;
    if (c.picture) {
      EXPECT_EQ(picture.PictureA().data, bmp) << c.name;
      EXPECT_EQ(picture.PictureA().kind, kPictureBmpImage) << c.name;
    }
    EXPECT_TRUE(picture.PictureB().data.empty()) << c.name;
    EXPECT_TRUE(SameRect(picture.PictureRect(), c.rect)) << c.name;
    EXPECT_EQ(picture.Proportional(), c.proportional) << c.name;
    std::vector<BYTE> saved = SavedState(picture);  // and it stores again
    EXPECT_FALSE(saved.empty()) << c.name;
  }

  // The tile row's record of another length keeps mask and count.
  CBitmapReihe row;
  std::vector<BYTE> bytes;
  // If this record were taken, its 0xFF bytes would set all bits of the mask. Mask and count stay
  // at 1 because the length is not the expected one.
  const std::int32_t length = 20;
  bytes.insert(bytes.end(), reinterpret_cast<const BYTE*>(&length), reinterpret_cast<const BYTE*>(&length) + 4);
  bytes.insert(bytes.end(), 20, 0xFF);
  row.LoadState(bytes.data(), static_cast<int>(bytes.size()));
  EXPECT_EQ(row.TileCount(), 1);
  EXPECT_EQ(row.TileMask(), 1u);
}

}  // namespace
