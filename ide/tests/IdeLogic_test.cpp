// The arithmetic and tables of the development environment that need no engine: document
// list and look-ups, scroll bars, result codes, command lines, request packing, placement,
// the start picture's palette.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "base/Handles.h"
#include "ScopedAppState.h"
#include "engine/include/TolqMessages.h"
#include "ide/core/AppState.h"
#include "ide/core/AttachDiagram.h"
#include "ide/core/DocumentRecord.h"
#include "ide/core/HostRequestPacking.h"
#include "ide/core/IdeRes.h"
#include "ide/core/Progress.h"
#include "ide/core/StartPicture.h"
#include "ide/core/MessageBoxes.h"
#include "ide/documents/Documents.h"
#include "ide/documents/RecentFiles.h"
#include "ide/documents/Restore.h"
#include "ide/core/ViewScrolling.h"
#include "ide/core/CommandLine.h"
#include "ide/shell/MenuBitmaps.h"
#include "ide/shell/MenuSetup.h"

namespace {


// Turns a number into a window handle. No window is created for it; the document list tests use it
// purely as a key to compare.
HWND FakeWindow(intptr_t n) { return reinterpret_cast<HWND>(n); }

class DocumentListTest : public ::testing::Test {
 protected:
  // The list is shared by the whole process, so it is emptied after each test. The head is fetched
  // anew on each pass and unlinked before it is freed, since the list would otherwise point to
  // freed memory. A record that a test unlinks itself is not found here and must be freed by that
  // test.
  void TearDown() override {
    while (DocumentRecord* record = FirstDocumentRecord()) {
      UnlinkDocumentRecord(record);
      FreeDocumentRecord(record);
    }
    ResetDocumentList();
  }
  // Gives the record two neighbouring handles and no third window: Add(10, ...) has view 0 at 10
  // and view 1 at 11. The list owns the record from here on, and TearDown frees it.
  DocumentRecord* Add(intptr_t firstWindow, const char* name) {
    DocumentRecord* record =
        NewDocumentRecord(FakeWindow(firstWindow), FakeWindow(firstWindow + 1), nullptr, name);
    LinkDocumentRecord(record);
    return record;
  }
};

TEST_F(DocumentListTest, NewRecordStartsWithTheViewDefaults) {
  // This record is owned by the smart pointer and never linked, so TearDown does not free it a
  // second time.
  DocumentRecordPtr record(NewDocumentRecord(FakeWindow(1), FakeWindow(2), nullptr, "C:\\a.wvr"));
  ASSERT_TRUE(record);
  // Views 0 and 2 start with the same extent and page, so nothing is left to scroll. View 1 starts
  // with a size of 1 instead.
  for (int view : {0, 2}) {
    EXPECT_EQ(record->horizontal[view].extent, 519);
    EXPECT_EQ(record->vertical[view].extent, 399);
    EXPECT_EQ(record->horizontal[view].page, 519);
    EXPECT_EQ(record->vertical[view].page, 399);
  }
  EXPECT_EQ(record->horizontal[1].extent, 1);
  EXPECT_EQ(record->vertical[1].page, 1);
  for (int view = 0; view < kViewCount; ++view) {
    EXPECT_EQ(record->horizontal[view].step, 120);
    EXPECT_EQ(record->vertical[view].barShown, 1);
    EXPECT_EQ(record->zoom[view], 1.0);
  }
  EXPECT_EQ(record->displayMode, DISPLAYMODE_EDIT);
  EXPECT_STREQ(record->fileName, "C:\\a.wvr");
  EXPECT_FALSE(IsDocumentLinked(record.get()));

  // A name longer than the record holds is cut, never written past the field.
  std::string longName(400, 'x');
  SetDocumentFileName(record.get(), longName.c_str());
  // One character of the field is kept for the terminating zero, which is why kFileNameSize - 1
  // characters remain of the 400.
  EXPECT_EQ(std::string(record->fileName), longName.substr(0, kFileNameSize - 1));
}

TEST_F(DocumentListTest, LookupsFindRecordsByWindowAndName) {
  DocumentRecord* older = Add(10, "c:\\a.wvr");
  DocumentRecord* newer = Add(20, "C:\\b.wvr");
  // A newly linked record becomes the head of the list.
  EXPECT_EQ(FirstDocumentRecord(), newer);

  EXPECT_EQ(FindDocumentRecordSlow(FakeWindow(11)), older);
  EXPECT_EQ(FindDocumentRecord(FakeWindow(20)), newer);
  EXPECT_EQ(FindDocumentRecord(FakeWindow(99)), nullptr);
  EXPECT_EQ(FindDocumentRecord(nullptr), nullptr);
  // Handle 11 is the older record's second window, hence index 1. A window of another document and
  // a null record both give -1.
  EXPECT_EQ(FindViewIndex(older, FakeWindow(11)), 1);
  EXPECT_EQ(FindViewIndex(older, FakeWindow(21)), -1);
  EXPECT_EQ(FindViewIndex(nullptr, FakeWindow(11)), -1);
  // File names are compared without regard to case, so "c:\a.wvr" is found as "C:\A.WVR". The
  // answer is the document's view-0 window.
  EXPECT_EQ(FindDocumentByFileName("C:\\A.WVR"), FakeWindow(10));
  EXPECT_EQ(FindDocumentByFileName("C:\\c.wvr"), nullptr);
  // Any window of the document will do for this look-up; 21 is its second view.
  EXPECT_EQ(GetDocumentFileName(FakeWindow(21)), "C:\\b.wvr");
  EXPECT_EQ(GetDocumentFileName(FakeWindow(99)), "");
  EXPECT_FALSE(IsDocumentModified(FakeWindow(10)));  // no instance

  SelectedView selected{};
  // Positions are kept per view. Selecting window 11 must hand out those of view 1, not those of
  // view 0.
  older->horizontal[1].position = 40;
  older->vertical[1].position = 60;
  older->running = 1;
  ASSERT_TRUE(SelectDocumentView(FakeWindow(11), &selected));
  EXPECT_EQ(GetCurrentDocument(), older);
  EXPECT_EQ(older->activeView, 1);
  EXPECT_EQ(selected.horizontalPosition, 40);
  EXPECT_EQ(selected.verticalPosition, 60);
  EXPECT_EQ(selected.running, 1);
  EXPECT_FALSE(SelectDocumentView(FakeWindow(99), &selected));

  // The look-up goes by display mode, so the document is found although the older one is current.
  newer->displayMode = DISPLAYMODE_RUN;
  EXPECT_EQ(FindRunViewDocument(), newer);

  // Unlinking the current document clears it; unlinking twice changes nothing.
  UnlinkDocumentRecord(older);
  EXPECT_EQ(GetCurrentDocument(), nullptr);
  UnlinkDocumentRecord(older);
  EXPECT_EQ(FirstDocumentRecord(), newer);
  EXPECT_EQ(newer->next, nullptr);
  // The record left the list above, so TearDown cannot reach it and the test frees it here.
  FreeDocumentRecord(older);
}

// One run of the layout: the scroll state before, the client size as measured with the bars then
// shown, and the state expected after. The values of a ViewScroll stand in the order extent, page,
// step, position, bar shown.
struct ScrollLayoutCase {
  const char* name;
  double zoom;
  ViewScroll horizontal, vertical;
  int clientWidth, clientHeight;
  ViewScroll expectedHorizontal, expectedVertical;
  ScrollBarLayout expectedLayout;
};

TEST(ViewScrolling, BarsPagesAndPositionsFollowZoomAndSize) {
  const ScrollBarMetrics bars{17, 17};
  // In the first case both bars vanish and give back their 17 pixels: 520 + 17 = 537 and 400 + 17
  // = 417. In the second, 520 / 2 = 260 becomes 259, so that 519 - 259 is even. In the third, the
  // new horizontal bar takes 17 from the height; 383 becomes 384, so that 300 - 384 is even. In
  // the last, the positions drop to the new maxima, 1000 - 400 = 600 and 800 - 300 = 500.
  const ScrollLayoutCase cases[] = {
      {"new diagram fits", 1.0, {519, 519, 120, 0, 1}, {399, 399, 120, 0, 1}, 520, 400,
       {519, 537, 120, 0, 0}, {399, 417, 120, 0, 0}, {false, false, false}},
      {"zoomed in needs both bars", 2.0, {519, 519, 120, 100, 1}, {399, 399, 120, 51, 1}, 520, 400,
       {519, 259, 120, 100, 1}, {399, 199, 120, 50, 1}, {false, false, false}},
      {"wide diagram needs the horizontal bar", 1.0, {1000, 1, 120, 0, 0}, {300, 1, 120, 8, 0}, 500, 400,
       {1000, 500, 120, 0, 1}, {300, 384, 120, 0, 0}, {true, false, false}},
      {"shrunk content pulls positions back", 1.0, {1000, 1000, 120, 650, 1}, {800, 800, 120, 520, 1}, 400, 300,
       {1000, 400, 120, 600, 1}, {800, 300, 120, 500, 1}, {true, true, true}},
  };
  for (const ScrollLayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The layout function changes both states in place, so it gets copies and the table stays
    // intact.
    ViewScroll h = c.horizontal;
    ViewScroll v = c.vertical;
    const ScrollBarLayout layout = LayOutScrollBars(h, v, c.zoom, c.clientWidth, c.clientHeight, bars);
    for (auto [actual, expected] : {std::pair{h, c.expectedHorizontal}, std::pair{v, c.expectedVertical}}) {
      EXPECT_EQ(actual.page, expected.page);
      EXPECT_EQ(actual.position, expected.position);
      EXPECT_EQ(actual.barShown, expected.barShown);
      // The greatest position is extent minus page. Keeping that difference even lets the end of
      // the range be reached by an even position; the test also holds for a negative difference,
      // when the content fits.
      EXPECT_EQ((actual.extent - actual.page) % 2, 0);
    }
    EXPECT_EQ(layout.repaint, c.expectedLayout.repaint);
    EXPECT_EQ(layout.horizontalLowered, c.expectedLayout.horizontalLowered);
    EXPECT_EQ(layout.verticalLowered, c.expectedLayout.verticalLowered);
  }
}

TEST(ViewScrolling, ScrollCodesMoveWithinTheRangeAndKeepPositionsEven) {
  const ViewScroll scroll{1000, 400, 120, 100, 1};  // maximum 600
  // The maximum here is 1001 - 400 = 601, which has to be rounded down to 600 to stay even.
  const ViewScroll oddMaximum{1001, 400, 120, 100, 1};
  const struct {
    // From position 100, a line moves by 30, a quarter of the step of 120, and a page by the page
    // size: 100 + 400 = 500, while 100 - 400 stops at 0. A thumb at 251 is rounded to 250, one at
    // 5000 stops at the maximum of 600, and the end of scrolling leaves the position as it is.
    const ViewScroll* scroll;
    int code, thumb, expected;
  } cases[] = {
      {&scroll, kScrollLineDown, 0, 130},     {&scroll, kScrollLineUp, 0, 70},
      {&scroll, kScrollPageDown, 0, 500},     {&scroll, kScrollPageUp, 0, 0},
      {&scroll, kScrollToEnd, 0, 600},        {&scroll, kScrollToTop, 0, 0},
      {&scroll, kScrollThumbPosition, 251, 250}, {&scroll, kScrollThumbTrack, 420, 420},
      {&scroll, kScrollThumbTrack, 5000, 600}, {&scroll, kScrollEnded, 0, 100},
      {&oddMaximum, kScrollToEnd, 0, 600},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(NextScrollPosition(*c.scroll, c.code, c.thumb), c.expected);
  }
}

TEST(AttachCodes, EngineCodesMapToAttachResults) {
  // Code 19 counts as success here, just like 0. Codes without an entry of their own, such as 5
  // and 99, fall back to result 1.
  const std::pair<int, int> openCodes[] = {{0, 0}, {19, 0}, {2, 6},  {3, 8},  {15, 9},
                                           {16, 7}, {17, 17}, {-1, 3}, {-2, 4}, {5, 1}, {99, 1}};
  for (auto [engine, result] : openCodes)
    EXPECT_EQ(MapOpenCode(engine), result) << engine;
  // For a new diagram 19 is no success, and 16 and 17 have no results of their own: these three
  // become 1. The two mappings must therefore stay separate.
  const std::pair<int, int> newCodes[] = {{0, 0}, {2, 6}, {3, 8}, {15, 9}, {16, 1}, {17, 1}, {19, 1}};
  for (auto [engine, result] : newCodes)
    EXPECT_EQ(MapNewDiagramCode(engine), result) << engine;

  ViewTransform transform;
  // Filled with a non-zero pattern first, so that an element the function fails to write cannot
  // pass as 0.0 by chance.
  memset(&transform, 0x5A, sizeof transform);
  MakeIdentityTransform(transform);
  EXPECT_EQ(transform.type, TRANSFORM_IDENTITY);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      EXPECT_EQ(transform.m[r][c], r == c ? 1.0 : 0.0);
}

TEST(StartupNames, CommandLineFileAndAutoSaveNames) {
  // The program name is dropped, in quotes or not, along with the spaces after it. Quotes around
  // the file are removed, but several unquoted names come back as one string. A program path whose
  // closing quote is missing leaves no file name.
  const std::pair<const char*, const char*> lines[] = {
      {"\"C:\\p\\x.exe\" a.wvr b.wvr", "a.wvr b.wvr"},
      {"\"C:\\p q\\x.exe\"  \"C:\\my docs\\a.wvr\"", "C:\\my docs\\a.wvr"},
      {"x.exe a.wvr", "a.wvr"},
      {"x.exe", ""},
      {"\"C:\\p\\x.exe\"", ""},
      {"\"C:\\p\\x.exe", ""},
  };
  for (auto [line, file] : lines)
    EXPECT_EQ(CommandLineFileName(line), file) << line;
  // The name is cut at the question mark; without one, as in the last check of this test, it comes
  // back unchanged.
  EXPECT_EQ(AutoSaveDiagramPath("C:\\x\\d.wvr?1234"), "C:\\x\\d.wvr");
  // The extension is replaced from the last dot of the string on, or appended if there is no dot.
  // A dot in a directory counts as well, as the third pair shows.
  const std::pair<const char*, const char*> pictures[] = {
      {"C:\\d\\app.exe", "C:\\d\\app.lgo"}, {"C:\\d\\app", "C:\\d\\app.lgo"}, {"C:\\d.x\\app", "C:\\d.lgo"}};
  for (auto [file, picture] : pictures)
    EXPECT_EQ(StartPictureName(file), picture) << file;
  EXPECT_EQ(AutoSaveDiagramPath("C:\\x\\d.wvr"), "C:\\x\\d.wvr");
}

// The start picture is drawn through the palette of its colour table; a picture without one
// (more than 256 colours) through the halftone palette.
TEST(StartPicture, PaletteFromTheColourTableOrHalftone) {
  // RGBQUAD stores blue, green, red, so the first entry is pure red. The last has three different
  // values, which would show up a mix-up of channels that the pure colours might hide.
  constexpr RGBQUAD kColours[] = {{0, 0, 255, 0}, {0, 255, 0, 0}, {255, 0, 0, 0}, {9, 8, 7, 0}};
  constexpr int kSide = 4;
  constexpr WORD kTableBits = 8;
  constexpr WORD kTrueColourBits = 24;
  tolq::UniqueMemoryDc screenLike(CreateCompatibleDC(nullptr));
  tolq::UniqueGdiObject halftone(CreateHalftonePalette(screenLike.get()));
  ASSERT_TRUE(halftone);
  // Called without a buffer, GetPaletteEntries just returns the number of entries.
  const UINT halftoneEntries = GetPaletteEntries(static_cast<HPALETTE>(halftone.get()), 0, 0, nullptr);
  for (WORD bits : {kTableBits, kTrueColourBits}) {
    SCOPED_TRACE(bits);
    // A DIB's colour table has to follow its header directly in memory, and this structure
    // reserves room for it.
    struct {
      BITMAPINFOHEADER header;
      RGBQUAD colours[std::size(kColours)];
    } info{};
    info.header = {sizeof info.header, kSide, kSide, 1, bits, BI_RGB, 0, 0, 0, 0, 0};
    if (bits == kTableBits) {
      // With 0 here, an 8-bit bitmap would be taken to have a full table of 256 colours, more than
      // the structure holds.
      info.header.biClrUsed = std::size(kColours);
      std::copy(std::begin(kColours), std::end(kColours), info.colours);
    }
    void* pixels = nullptr;
    // Declared before the device context and the selection, the bitmap is destroyed after them.
    // GDI does not delete a bitmap that is still selected into a device context.
    tolq::UniqueBitmap bitmap(CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS,
                                               &pixels, nullptr, 0));
    ASSERT_TRUE(bitmap);
    tolq::UniqueMemoryDc dc(CreateCompatibleDC(nullptr));
    tolq::SelectedObject selected(dc.get(), bitmap.get());
    tolq::UniqueGdiObject palette(CreatePaletteFromDc(dc.get()));
    ASSERT_TRUE(palette);
    const auto handle = static_cast<HPALETTE>(palette.get());
    if (bits == kTableBits) {
      RGBQUAD table[256] = {};
      // The size is compared with what the device context reports, not with the constant 4,
      // because the table read back from the section is what the palette is built from.
      EXPECT_EQ(GetPaletteEntries(handle, 0, 0, nullptr), GetDIBColorTable(dc.get(), 0, std::size(table), table));
      PALETTEENTRY entries[std::size(kColours)] = {};
      ASSERT_EQ(GetPaletteEntries(handle, 0, std::size(kColours), entries), std::size(kColours));
      for (size_t i = 0; i < std::size(kColours); ++i) {
        EXPECT_EQ(entries[i].peRed, kColours[i].rgbRed) << i;
        EXPECT_EQ(entries[i].peGreen, kColours[i].rgbGreen) << i;
        EXPECT_EQ(entries[i].peBlue, kColours[i].rgbBlue) << i;
      }
    } else {
      // For the halftone palette the number of entries is compared, not the colours.
      EXPECT_EQ(GetPaletteEntries(handle, 0, 0, nullptr), halftoneEntries);
    }
  }
}

TEST(StartupNames, UntitledNamesAndDriveRoots) {
  // The prefix is recognised in either case, but only at the start of the string: a name with a
  // directory in front is a saved file. "nonam" is shorter than the prefix and must be refused
  // too.
  EXPECT_TRUE(IsUntitledName("noname01.wvr"));
  EXPECT_TRUE(IsUntitledName("NONAME12.wvr"));
  EXPECT_FALSE(IsUntitledName("C:\\noname01.wvr"));
  EXPECT_FALSE(IsUntitledName("nonam"));
  // A drive letter keeps its case and gains a backslash even when the path has none. For a network
  // path the root is server and share, and a relative name has no root.
  const std::pair<const char*, const char*> roots[] = {{"C:\\d\\a.wvr", "C:\\"},
                                                       {"d:x.wvr", "d:\\"},
                                                       {"\\\\server\\share\\d\\a.wvr", "\\\\server\\share\\"},
                                                       {"\\\\server\\share", "\\\\server\\share\\"},
                                                       {"a.wvr", ""}};
  for (auto [path, root] : roots)
    EXPECT_EQ(DriveRoot(path), root) << path;

  // 4 sectors of 512 bytes per cluster, 10 clusters free: 40 sectors.
  const std::pair<long long, bool> sizes[] = {{0, true}, {37 * 512 + 511, true}, {38 * 512, false}, {40 * 512, false}};
  for (auto [bytes, enough] : sizes)
    EXPECT_EQ(EnoughFreeSpace(bytes, 4, 512, 10), enough) << bytes;
  // A sector size of 0 is answered with false, even for an empty file, instead of being divided
  // by.
  EXPECT_FALSE(EnoughFreeSpace(0, 4, 0, 10));
}

TEST(HostRequestPacking, MessagesArePackedAsTheirWindowsHandThem) {
  struct Case {
    HostWindowKind kind;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool packed;
    int32_t size = 0;
    // Tells how to check the request's data: as a number in its own right, or as the address of
    // one or two 32-bit words. kNothing is the default for rows that are not packed.
    enum { kNothing, kValue, kPointedWord, kPointedPair } data = kNothing;
    intptr_t value = 0;
    int32_t first = 0;
    int32_t second = 0;
  };
  // What is packed depends on the window kind as well as on the message. HM_SETCURSOR is refused
  // for the frame, but for a view it yields the two halves of lParam, 10 and 20. Rows with kValue
  // hand on one parameter unchanged; the other parameter is given a different value, so that
  // picking the wrong one fails.
  const Case cases[] = {
      {HostWindowKind::kFrame, HM_STARTUP, 5, 6, true, 0, Case::kValue, 0},
      {HostWindowKind::kFrame, HM_ENDINSTANCE, 77, 0, true, 4, Case::kPointedWord, 0, 77},
      {HostWindowKind::kFrame, HM_ENGINETICK, 3, 0, true, 4, Case::kPointedWord, 0, 3},
      {HostWindowKind::kFrame, HM_CLOSEDOCUMENT, 0x1234, 0, true, 4, Case::kValue, 0x1234},
      {HostWindowKind::kFrame, HM_SETCURSOR, 0, 0, false},
      {HostWindowKind::kView, HM_SETCURSOR, 0, MAKELPARAM(10, 20), true, 8, Case::kPointedPair, 0, 10, 20},
      {HostWindowKind::kView, HM_AFTERPAINT, 0x4000, 0, true, 16, Case::kValue, 0x4000},
      {HostWindowKind::kView, HM_DEFERREDOUTPUT, 11, 12, true, 8, Case::kPointedPair, 0, 11, 12},
      {HostWindowKind::kView, HM_OPENCOMPONENT, 1, 99, true, 4, Case::kValue, 99},
      {HostWindowKind::kView, HM_SHOWINFO, 1, 98, true, 4, Case::kValue, 98},
      {HostWindowKind::kView, HM_GUIFORWARD, 1, 97, true, 4, Case::kValue, 97},
      {HostWindowKind::kView, HM_SETEXTENT, 96, 1, true, 4, Case::kValue, 96},
      {HostWindowKind::kView, HM_SCROLLTO, 30, 40, true, 8, Case::kPointedPair, 0, 30, 40},
      {HostWindowKind::kView, HM_CLOSEDOCUMENT, 1, 1, false},
      {HostWindowKind::kView, HM_ISHALTED, 1, 1, false},
      {HostWindowKind::kPaletteTabs, HM_TOOLTIP, 7, 8, true, 8, Case::kPointedPair, 0, 7, 8},
      {HostWindowKind::kPaletteTabs, HM_DEFERREDOUTPUT, 7, 8, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // A fresh object for each row, so that nothing from the previous request can pass as the
    // result of this one.
    PackedHostRequest packed;
    ASSERT_EQ(packed.Pack(c.kind, c.message, c.wParam, c.lParam), c.packed);
    // A refused message leaves no request to look at.
    if (!c.packed)
      continue;
    const HostRequest* request = packed.Request();
    EXPECT_EQ(request->message, static_cast<int32_t>(c.message));
    EXPECT_EQ(request->size, c.size);
    // The address is followed just in the pointed cases below. In a kValue row data is a plain
    // number such as 99 and must not be read through.
    const auto* words = reinterpret_cast<const int32_t*>(request->data);
    switch (c.data) {
      case Case::kValue: EXPECT_EQ(request->data, c.value); break;
      case Case::kPointedWord: ASSERT_NE(words, nullptr); EXPECT_EQ(words[0], c.first); break;
      case Case::kPointedPair:
        ASSERT_NE(words, nullptr);
        EXPECT_EQ(words[0], c.first);
        EXPECT_EQ(words[1], c.second);
        break;
      case Case::kNothing: break;
    }
  }
}

TEST(HostRequestPacking, ScrollCodesMouseKeysAndSessionFlags) {
  // Windows' scroll codes and the program's own have different numbers, so they go through a
  // table. A code the table lacks, such as 42, passes unchanged.
  const std::pair<int, int> codes[] = {{SB_LINEUP, 3},        {SB_LINEDOWN, 2},     {SB_PAGEUP, 5},
                                       {SB_PAGEDOWN, 4},      {SB_THUMBPOSITION, 6}, {SB_THUMBTRACK, 7},
                                       {SB_TOP, 8},           {SB_BOTTOM, 0},       {SB_ENDSCROLL, 1},
                                       {42, 42}};
  for (auto [sb, code] : codes)
    EXPECT_EQ(MapScrollCode(sb), code) << sb;
  // Control counts 1 and Shift 2, and both together give 3. The mouse buttons in the same mask are
  // ignored.
  EXPECT_EQ(MouseKeys(MK_LBUTTON), 0);
  EXPECT_EQ(MouseKeys(MK_CONTROL | MK_LBUTTON), 1);
  EXPECT_EQ(MouseKeys(MK_SHIFT), 2);
  EXPECT_EQ(MouseKeys(MK_SHIFT | MK_CONTROL | MK_RBUTTON), 3);
  // A session that is not ending gives 1 and one that is gives 2. A log-off adds 4, hence 2 + 4 =
  // 6.
  EXPECT_EQ(SessionEndFlags(0, 0), 1);
  EXPECT_EQ(SessionEndFlags(1, 0), 2);
  EXPECT_EQ(SessionEndFlags(1, ENDSESSION_LOGOFF), 6);
}

TEST(Progress, EditorProgressKindsNameTheirTexts) {
  // The text ids do not rise with the kinds (9 gives 1905, 10 gives 1904), so they cannot be
  // computed by an offset. Kinds outside 1 to 12 give 0, which means no text.
  const std::pair<int, UINT> kinds[] = {{1, 1896}, {2, 1894}, {3, 1893}, {4, 1895},  {5, 1900}, {6, 1901},
                                        {7, 1902}, {8, 1903}, {9, 1905}, {10, 1904}, {11, 1906}, {12, 1908},
                                        {0, 0},    {13, 0},   {-1, 0}};
  for (auto [kind, text] : kinds)
    EXPECT_EQ(ProgressTextId(kind), text) << kind;
  // Another operation's end leaves the running one alone.
  ShowProgress(IDS_PROGRESS_OPEN);
  ProgressCallback(40);
  EndProgress(IDS_PROGRESS_SAVE);
  EXPECT_EQ(CurrentProgress().textId, static_cast<UINT>(IDS_PROGRESS_OPEN));
  EXPECT_EQ(CurrentProgress().percent, 40);
  // Ending the operation under its own id clears the display. It also leaves the shared progress
  // state idle for later tests.
  EndProgress(IDS_PROGRESS_OPEN);
  EXPECT_EQ(CurrentProgress().textId, 0u);
}

TEST(WindowPlacement, WindowsAreKeptOnTheScreen) {
  const SIZE screen{800, 600};
  // Windows are given as left, top, right, bottom, and the answer is the new upper left corner for
  // an unchanged size. The fourth window is 200 by 200 and moves to 800 - 200 = 600 and 600 - 200
  // = 400; the last is 1000 wide, so its corner lands at 800 - 1000 = -200.
  const struct {
    RECT window;
    POINT expected;
  } cases[] = {
      {{100, 100, 300, 300}, {100, 100}},
      {{-50, 10, 150, 110}, {0, 10}},
      {{10, -20, 110, 80}, {10, 0}},
      {{700, 500, 900, 700}, {600, 400}},
      {{-100, 0, 900, 100}, {-200, 0}},  // wider than the screen: right edge at the border
  };
  for (const auto& c : cases) {
    const POINT corner = KeepOnScreen(c.window, screen);
    EXPECT_EQ(corner.x, c.expected.x);
    EXPECT_EQ(corner.y, c.expected.y);
  }
}

// Reads the texts by position, so the result also shows the order. Separators have no text and
// appear as empty strings.
std::vector<std::string> ItemTexts(HMENU menu) {
  std::vector<std::string> texts;
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    char text[128] = {};
    GetMenuStringA(menu, i, text, sizeof text, MF_BYPOSITION);
    texts.push_back(text);
  }
  return texts;
}

// Reads the four entries by command id, which works from the main menu because Windows searches
// the submenus too. The loop needs the four ids to be consecutive. A greyed entry gets " (grau)"
// appended, so that text and state are compared in one string.
std::vector<std::string> RecentEntries(HMENU menu) {
  std::vector<std::string> entries;
  for (UINT id = IDC_FILE_RECENT1; id <= IDC_FILE_RECENT4; ++id) {
    char text[300] = {};
    GetMenuStringA(menu, id, text, sizeof text, MF_BYCOMMAND);
    entries.push_back(std::string(text) + ((GetMenuState(menu, id, MF_BYCOMMAND) & MF_GRAYED) ? " (grau)" : ""));
  }
  return entries;
}

TEST(MenuSetup, RecentFilesMoveToTheTopAndDropOut) {
  // The menu is the sole argument that the list functions share here, so a freshly loaded one
  // starts the test.
  tolq::UniqueMenu menu(LoadMenuA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDM_MAINMENU)));
  ASSERT_TRUE(menu);
  HMENU m = menu.get();
  // Added oldest first, the files end up in reverse order, with the latest as entry 1.
  for (const char* path : {"C:\\a.wvr", "C:\\b.wvr", "C:\\c.wvr", "C:\\d.wvr"})
    AddRecentFile(m, path);
  EXPECT_EQ(RecentEntries(m), (std::vector<std::string>{"&1 C:\\d.wvr", "&2 C:\\c.wvr", "&3 C:\\b.wvr",
                                                        "&4 C:\\a.wvr"}));
  AddRecentFile(m, "C:\\e.wvr");  // a fifth file drops the fourth entry
  EXPECT_EQ(RecentEntries(m), (std::vector<std::string>{"&1 C:\\e.wvr", "&2 C:\\d.wvr", "&3 C:\\c.wvr",
                                                        "&4 C:\\b.wvr"}));
  AddRecentFile(m, "C:\\E.WVR");  // already first, in another case: unchanged but for the name
  // Taken from third place to the top: e, d, c, b becomes c, e, d, b, and nothing drops out.
  AddRecentFile(m, "C:\\c.wvr");
  EXPECT_EQ(RecentEntries(m), (std::vector<std::string>{"&1 C:\\c.wvr", "&2 C:\\E.WVR", "&3 C:\\d.wvr",
                                                        "&4 C:\\b.wvr"}));
  // Found in spite of the different case. The later entries move up and are renumbered, and the
  // fourth becomes empty and grey.
  RemoveRecentFile(m, "c:\\e.wvr");
  EXPECT_EQ(RecentEntries(m),
            (std::vector<std::string>{"&1 C:\\c.wvr", "&2 C:\\d.wvr", "&3 C:\\b.wvr", "&4  (grau)"}));
  RemoveRecentFile(m, "C:\\x.wvr");  // not in the list
  // The path comes back without the "&2 " in front of it. An empty entry and a command outside the
  // recent files both give an empty string.
  EXPECT_EQ(RecentFilePath(m, IDC_FILE_RECENT2), "C:\\d.wvr");
  EXPECT_EQ(RecentFilePath(m, IDC_FILE_RECENT4), "");
  EXPECT_EQ(RecentFilePath(m, IDC_FILE_NEW), "");
}

TEST(MenuSetup, BuilderMenusFollowTheInstalledStubs) {
  const struct {
    const char* name;
    // A set of bits, one for each stub; 63 has the lowest six set.
    unsigned stubs;
    // The empty strings are separators. When one builder popup goes, the items behind it move up
    // by one; when both go, one of the separators around them goes as well, so that two never
    // meet.
    std::vector<std::string> fileItems;  // positions 5 to 8 of "&Datei"
    std::vector<UINT> gone;
  } cases[] = {
      {"all stubs", 63, {"", "Applikation &erstellen", "&Komponente erstellen", ""}, {}},
      {"only the ActiveX stub", kStubActiveX, {"", "&Komponente erstellen", "", "Druckseite &einrichten ..."},
       {IDC_BUILD_WIN32, IDC_BUILD_OS9, IDC_BUILD_DLM}},
      {"only the application stub", kStubApplication,
       {"", "Applikation &erstellen", "", "Druckseite &einrichten ..."},
       {IDC_BUILD_OS9, IDC_BUILD_ACTIVEX, IDC_BUILD_DLM}},
      {"no stub", 0, {"", "Druckseite &einrichten ...", "&Drucken ...", ""},
       {IDC_BUILD_WIN32, IDC_BUILD_OS9, IDC_BUILD_ACTIVEX, IDC_BUILD_DLM}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Pruning deletes items for good, so each case needs a menu of its own.
    tolq::UniqueMenu menu(LoadMenuA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDM_MAINMENU)));
    ASSERT_TRUE(menu);
    PruneBuilderMenus(menu.get(), c.stubs);
    const std::vector<std::string> items = ItemTexts(GetSubMenu(menu.get(), 0));
    // The range taken below ends at position 9; with fewer items it would run past the end of the
    // vector.
    ASSERT_GE(items.size(), 9u);
    EXPECT_EQ(std::vector<std::string>(items.begin() + 5, items.begin() + 9), c.fileItems);
    // GetMenuState returns -1 for a command that no longer exists anywhere in the menu, which
    // tells a deleted item from one that is merely greyed.
    for (UINT id : c.gone)
      EXPECT_EQ(GetMenuState(menu.get(), id, MF_BYCOMMAND), static_cast<UINT>(-1)) << id;
    if (c.stubs == kStubActiveX) {
      // With the application popup gone, the component popup has moved from position 7 to 6. One
      // command is left in it.
      HMENU components = GetSubMenu(GetSubMenu(menu.get(), 0), 6);
      ASSERT_EQ(GetMenuItemCount(components), 1);
      EXPECT_EQ(GetMenuItemID(components, 0), static_cast<UINT>(IDC_BUILD_ACTIVEX));
    }
  }
}

}  // namespace

// The owner is the top-level window above the window active at the first call, through an
// owned popup's owner, and stays that window after another one becomes active.
TEST(MessageBoxOwner, TopLevelWindowAboveTheActiveOneIsFoundOnceAndKept) {
  // For windows of these styles, the parent argument of CreateWindowExA names the owner, so the
  // popup is owned by top and is not its child.
  auto window = [](DWORD style, HWND owner) {
    return tolq::UniqueWindow(CreateWindowExA(0, "STATIC", "", style, 0, 0, 50, 50, owner, nullptr,
                                              GetModuleHandleA(nullptr), nullptr));
  };
  tolq::UniqueWindow top = window(WS_OVERLAPPED | WS_VISIBLE, nullptr);
  tolq::UniqueWindow popup = window(WS_POPUP | WS_VISIBLE, top.get());
  tolq::UniqueWindow other = window(WS_OVERLAPPED | WS_VISIBLE, nullptr);
  ASSERT_TRUE(top && popup && other);
  // The popup must be active before the first request for the owner, as that request settles the
  // answer. The check after it guards this condition, since activation can fail.
  SetActiveWindow(popup.get());
  ASSERT_EQ(GetActiveWindow(), popup.get());
  EXPECT_EQ(GetMessageBoxOwner(), top.get());
  // A search made now would find the other window, so the unchanged answer shows that the first
  // result is kept.
  SetActiveWindow(other.get());
  ASSERT_EQ(GetActiveWindow(), other.get());
  EXPECT_EQ(GetMessageBoxOwner(), top.get());
}

// Pictures of the main menu: item data names the picture; an enabled item shows it with the
// menu colour for white, a greyed one unchanged; released pictures leave the items bare.
TEST(MenuBitmaps, CommandsShowTheirPicturesInTheMenuColour) {
  tolq::testing::ScopedAppState appState;
  UniqueMenu menu(LoadMenuA(App().instance, MAKEINTRESOURCEA(IDM_MAINMENU)));
  ASSERT_TRUE(menu);
  // Deleting this popup moves those behind it one place forward. The submenu numbers in the table
  // below, such as 7 for the help menu, count the bar after this step.
  DeleteMenu(menu.get(), 4, MF_BYPOSITION);  // the test popup, as at start
  SetupMenuBitmaps(menu.get());
  HMENU file = GetSubMenu(menu.get(), 0);
  MENUINFO info{};
  info.cbSize = sizeof info;
  info.fMask = MIM_STYLE;
  ASSERT_TRUE(GetMenuInfo(file, &info));
  // This style lets check marks and pictures share one column instead of taking two.
  EXPECT_TRUE(info.dwStyle & MNS_CHECKORBMP);
  // Finds the item by command, not by position, and returns its data and bitmap. For an unknown
  // command the zeroed structure comes back, which then fails the comparisons.
  auto itemOf = [](HMENU popup, UINT command) {
    MENUITEMINFOA item{};
    item.cbSize = sizeof item;
    item.fMask = MIIM_DATA | MIIM_BITMAP;
    GetMenuItemInfoA(popup, command, FALSE, &item);
    return item;
  };
  const struct {
    int submenu;
    UINT command;
    ULONG_PTR picture;
  } table[] = {{0, IDC_FILE_NEW, 226}, {0, IDC_FILE_OPEN, 213}, {1, IDC_EDIT_CUT, 217},
               {3, IDC_VIEW_USER_INTERFACE, 236}, {7, IDC_HELP_INDEX, 234}};
  for (const auto& row : table)
    EXPECT_EQ(itemOf(GetSubMenu(menu.get(), row.submenu), row.command).dwItemData, row.picture) << row.command;

  // The states are set before the update, because the update chooses the picture by the state the
  // item has at that moment.
  EnableMenuItem(file, IDC_FILE_NEW, MF_BYCOMMAND | MF_ENABLED);
  EnableMenuItem(file, IDC_FILE_OPEN, MF_BYCOMMAND | MF_GRAYED);
  UpdateMenuBitmaps(file);
  // Reads the corner pixel, which shows whether white was replaced. The bitmap is selected just
  // for the duration of the call, as it can be in one device context at a time.
  auto cornerOf = [](HBITMAP bitmap) {
    tolq::UniqueMemoryDc dc(CreateCompatibleDC(nullptr));
    tolq::SelectedObject selected(dc.get(), bitmap);
    return GetPixel(dc.get(), 0, 0);  // white in every picture
  };
  const HBITMAP enabled = itemOf(file, IDC_FILE_NEW).hbmpItem;
  const HBITMAP greyed = itemOf(file, IDC_FILE_OPEN).hbmpItem;
  ASSERT_NE(enabled, nullptr);
  ASSERT_NE(greyed, nullptr);
  tolq::WindowDc screen(nullptr);
  // The screen may be unable to show the exact menu colour, so the pixel is compared with the
  // nearest colour it has.
  EXPECT_EQ(cornerOf(enabled), GetNearestColor(screen.get(), GetSysColor(COLOR_MENU)));
  EXPECT_EQ(cornerOf(greyed), RGB(255, 255, 255));
  UpdateMenuBitmaps(file);  // again: the old pictures make way for new ones
  // GetObjectType returns 0 for a handle that is no longer a GDI object, so the first picture was
  // deleted and not leaked.
  EXPECT_EQ(GetObjectType(enabled), 0u);
  // Destroying a menu does not delete the bitmaps of its items, so they are released while the
  // menu still exists.
  ReleaseMenuBitmaps(menu.get());
  EXPECT_EQ(itemOf(file, IDC_FILE_NEW).hbmpItem, nullptr);
}
