// The arithmetic of printing: the mapping of a view onto the printer's pages, the margins and
// text lines, the order of the page tiles and copies, and the page loop on a recording sink.
#include <gtest/gtest.h>

#include <windows.h>

#include <utility>
#include <vector>

#include "ide/documents/Printing.h"

namespace {

// An A4 page at 300 dpi as a PostScript driver reports it.
constexpr PrinterPage kA4{2479, 3508, 75, 75, 300, 300};
// A printer of 254 dpi: one millimetre is ten pixels.
constexpr PrinterPage kTenPerMillimetre{2000, 3000, 0, 0, 254, 254};
// With equal extents one view unit is one pixel, so the layout tests can expect page sizes
// directly in printer pixels.
constexpr PrintMapping kOneToOne{SIZE{1, 1}, SIZE{1, 1}};

// Records the pages it is given; fails or aborts on request.
class RecordingSink : public PageSink {
 public:
  // The check comes before the recording, so `failAt` is the number of pages accepted before the
  // failure: with 2, two pages are kept and the third is refused.
  bool PrintPage(const PrintTile& tile) override {
    if (static_cast<int>(pages.size()) == failAt)
      return false;
    pages.push_back(tile);
    return true;
  }
  void Progress(int printed, int total) override { progress.push_back({printed, total}); }
  // Compares with the number of pages recorded so far; the default of -1 never matches a count, so
  // neither stop happens unless a test asks for it.
  bool Aborted() override { return static_cast<int>(pages.size()) == abortAt; }

  std::vector<PrintTile> pages;
  std::vector<std::pair<int, int>> progress;
  int failAt = -1;
  int abortAt = -1;
};

// Reduces the tiles to their positions in plan order, so that one comparison checks both places
// and sequence.
std::vector<std::pair<int, int>> Corners(const std::vector<PrintTile>& tiles) {
  std::vector<std::pair<int, int>> corners;
  for (const PrintTile& tile : tiles)
    corners.push_back({tile.x, tile.y});
  return corners;
}

// Page numbers in plan order; copies of a page repeat its number.
std::vector<int> Pages(const std::vector<PrintTile>& tiles) {
  std::vector<int> pages;
  for (const PrintTile& tile : tiles)
    pages.push_back(tile.page);
  return pages;
}

// A view of 1000 x 700 on pages of 600 x 500 needs two columns and two rows. The last column and
// row are only partly filled, and y advances before x.
TEST(Printing, TilesGoColumnByColumn) {
  const std::vector<PrintTile> tiles = PlanPrintTiles(1000, 700, 600, 500, PrintJobPages{});
  EXPECT_EQ(Corners(tiles), (std::vector<std::pair<int, int>>{{0, 0}, {0, 500}, {600, 0}, {600, 500}}));
  EXPECT_EQ(Pages(tiles), (std::vector<int>{1, 2, 3, 4}));
  // An empty view or a page without width gives no tiles at all.
  EXPECT_TRUE(PlanPrintTiles(0, 700, 600, 500, PrintJobPages{}).empty());
  EXPECT_TRUE(PlanPrintTiles(1000, 700, 0, 500, PrintJobPages{}).empty());
}

// Two copies of the four-page plan make eight tiles. Collated, the whole set is repeated;
// otherwise each page is followed by its second copy.
TEST(Printing, CopiesAreCollatedOrPrintedInARow) {
  const struct {
    bool collate;
    std::vector<int> pages;
    std::vector<int> copies;
  } cases[] = {
      {true, {1, 2, 3, 4, 1, 2, 3, 4}, {1, 1, 1, 1, 2, 2, 2, 2}},
      {false, {1, 1, 2, 2, 3, 3, 4, 4}, {1, 2, 1, 2, 1, 2, 1, 2}},
  };
  for (const auto& c : cases) {
    PrintJobPages job;
    job.copies = 2;
    job.collate = c.collate;
    const std::vector<PrintTile> tiles = PlanPrintTiles(1000, 700, 600, 500, job);
    EXPECT_EQ(Pages(tiles), c.pages) << c.collate;
    std::vector<int> copies;
    for (const PrintTile& tile : tiles)
      copies.push_back(tile.copy);
    EXPECT_EQ(copies, c.copies) << c.collate;
    // A new sink for each case, since its pages and progress accumulate.
    RecordingSink sink;
    // Starts as true, so the check below also proves that the loop clears it on a full run.
    bool aborted = true;
    EXPECT_EQ(RunPrintLoop(tiles, sink, &aborted), 8);
    EXPECT_FALSE(aborted);
    EXPECT_EQ(sink.progress.back(), std::make_pair(8, 8)) << "the progress counts copies times pages";
  }
  // Both ends of the range are included, and the pages keep their numbers from the full plan
  // instead of being counted again from 1.
  PrintJobPages range;
  range.allPages = false;
  range.first = 2;
  range.last = 3;
  EXPECT_EQ(Pages(PlanPrintTiles(1000, 700, 600, 500, range)), (std::vector<int>{2, 3}));
}

// A refused page and an abort request end the loop alike: the result is the number of pages
// printed, and the flag is set for both.
TEST(Printing, TheLoopStopsAtAnAbortOrAFailedPage) {
  const std::vector<PrintTile> tiles = PlanPrintTiles(1000, 700, 600, 500, PrintJobPages{});
  for (bool fail : {false, true}) {
    RecordingSink sink;
    (fail ? sink.failAt : sink.abortAt) = 2;
    // Starts as false, so it is the loop that must set it.
    bool aborted = false;
    EXPECT_EQ(RunPrintLoop(tiles, sink, &aborted), 2) << fail;
    EXPECT_TRUE(aborted) << fail;
    EXPECT_EQ(sink.pages.size(), 2u) << "no page is started after the stop";
  }
}

// At ten pixels per millimetre the expected values can be read off the settings: 5 mm are 50
// pixels, so the two text lines leave 2900 of 3000.
TEST(Printing, MarginsAndTextLinesShortenThePage) {
  PageSetupValues plain;
  const PrintLayout full = LayOutPrintPages(kTenPerMillimetre, plain, kOneToOne);
  EXPECT_EQ(full.pageWidth, 2000);
  EXPECT_EQ(full.pageHeight, 3000);
  PageSetupValues lines;
  lines.file = lines.number = true;
  const PrintLayout withLines = LayOutPrintPages(kTenPerMillimetre, lines, kOneToOne);
  EXPECT_EQ(withLines.pageHeight, 3000 - 2 * 50) << "5 mm each for the file name and the page number";
  EXPECT_EQ(withLines.topMargin, 50);
  EXPECT_EQ(withLines.band, 50);
  PageSetupValues margins;
  margins.left = 10;
  margins.right = 20;
  // Left and right margins add up: 10 mm + 20 mm are 300 pixels, leaving 1700.
  EXPECT_EQ(LayOutPrintPages(kTenPerMillimetre, margins, kOneToOne).pageWidth, 2000 - 300);
  PageSetupValues tooWide;
  // Together 300 mm, or 3000 pixels, on a sheet 2000 pixels wide.
  tooWide.left = tooWide.right = 150;
  const PrintLayout whole = LayOutPrintPages(kTenPerMillimetre, tooWide, kOneToOne);
  EXPECT_EQ(whole.pageWidth, 2000) << "margins wider than the sheet give one page without margins";
  EXPECT_EQ(whole.leftMargin, 0);
}

// The fraction is dropped: 5 mm at 300 dpi are 59.05 pixels and give 59. Zero and negative lengths
// give 0, and a product beyond the int range stops at its largest value.
TEST(Printing, MillimetresBecomePixelsWithoutOverflow) {
  const struct {
    int millimetres;
    int dpi;
    int pixels;
  } cases[] = {{5, 300, 59}, {18, 72, 51}, {0, 300, 0}, {-4, 300, 0}, {1000, 0x7FFFFFFF, 0x7FFFFFFF}};
  for (const auto& c : cases)
    EXPECT_EQ(MillimetresToPixels(c.millimetres, c.dpi), c.pixels) << c.millimetres << " mm at " << c.dpi;
}

TEST(Printing, TheViewIsScaledByTheExtentsOrFittedToThePage) {
  PageSetupValues plain;
  const PrintMapping fixed = MapPrintPage(kA4, plain, 1000, 700);
  EXPECT_EQ(fixed.windowExtent.cx, 889);
  EXPECT_EQ(fixed.viewportExtent.cy, 3000);
  PageSetupValues fit;
  fit.fit = true;
  // The view is exactly as wide as the sheet, and its height of 100 is far from the limit, so the
  // width decides and the scale is 1:1.
  const PrintMapping fitted = MapPrintPage(kA4, fit, 2479, 100);
  EXPECT_EQ(fitted.windowExtent.cx, 3000) << "the view's width fills the page's";
  EXPECT_EQ(fitted.viewportExtent.cx, 3000);
  fit.file = fit.number = true;
  const PrintMapping withLines = MapPrintPage(kA4, fit, 100, 3508 - 2 * (50 * 300 / 254));
  EXPECT_EQ(withLines.windowExtent.cy, 3000) << "the height loses 2 x (50 x dpiY / 254)";
  // The copy keeps fitting and both text lines switched on; even with the largest top and bottom
  // margins added, the window extent must stay positive.
  PageSetupValues pageless = fit;
  pageless.top = pageless.bottom = kMaxMarginMillimetres;
  EXPECT_GT(MapPrintPage(kA4, pageless, 1000, 700).windowExtent.cx, 0);
}

}  // namespace
