// The editing view's comments, dialogs, debug log and data sheet against a fake engine: the
// comment formats and their drawing, the raster dialog driven by a timer, the debug-log
// window reading the engine's log, the registry path and the vendor defaults of the data
// sheet, and the folders the file boxes remember.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "CommentGeometry.h"
#include "dialogs/DataSheet.h"
#include "dialogs/EditDebugLog.h"
#include "dialogs/EditDialogs.h"
#include "dialogs/EditSettings.h"
#include "EditingViewFixture.h"
#include "EditorRes.h"
#include "ElemObjectUIEdit.h"
#include "testing/framework/MessageBoxCapture.h"
#include "testing/framework/Registration.h"
#include "testing/framework/SheetDriver.h"
#include "testing/framework/sample/TolqTestLib.h"

using namespace tolq::editor;
using namespace tolq::editor::testing;
using tolq::testing::FakeCall;
using tolq::testing::FakeEngineInstance;
using tolq::testing::FakeSystemService;

namespace {

// A comment owned by the test.
struct OwnedComment {
  // record.text points into the buffer of text, so a copied or moved object would still point at
  // the source's buffer; keep the object where it was built. The braces on record zero every field
  // that is not set here, which leaves width at 0, meaning not measured yet.
  explicit OwnedComment(const char* words) : text(words) {
    record.text = text.data();
    record.font = DefaultCommentFont();
  }
  std::string text;
  CommentRecord record{};
};

// Hangs one comment into the diagram's boundary type, so the element under test finds it there.
// The tests then format it through element_ and read the results straight from comment_.record,
// which is the same object and not a copy.
class CommentFormats : public EditingView {
 protected:
  void SetUp() override {
    EditingView::SetUp();
    diagram_.boundaryType.comments = &comment_.record;
  }
  // The comment becomes the one under the context menu (the view's pick list at the point).
  void PointAtComment() {
    // The code of an entry is kCodeCommentFirst plus the position in the comment list, so the
    // plain constant picks the first and only comment here.
    std::vector<PickListEntry> entries{{0, kCodeCommentFirst}};
    PickList list{1, entries.data()};
    element_.HitTest(0, &list, nullptr);
    // An ASSERT leaves only this helper, not the calling test, which would run on and fail again
    // at its own checks.
    ASSERT_EQ(element_.ContextComment(), &comment_.record);
  }
  // More than a getter: MeasureComment fills in width and height when the record has none and
  // replaces a damaged font, so calling this can change the record.
  RECT Rect() { return MeasureComment(&comment_.record); }
  OwnedComment comment_{"Hallo Welt"};
};

// x is the left edge, the centre or the right edge of the text, depending on the flags. A change
// of alignment must therefore move x by the half or whole width to keep the rectangle in place.
// With width 41 the half is 20: left to centred gives 100 + 20 = 120, centred to right gives 80 +
// 41 = 121, right to left gives 100 - 41 = 59.
TEST_F(CommentFormats, AlignmentMovesTheAnchorAndKeepsTheText) {
  struct Case {
    const char* what;
    int flags;
    int command;
    int x;
    int flagsAfter;
  };
  const Case cases[] = {
      {"centred to left", COMMENTFLAG_CENTRED, IDC_ED_ALIGN_LEFT, 80, 0},
      {"centred to right", COMMENTFLAG_CENTRED, IDC_ED_ALIGN_RIGHT, 121, COMMENTFLAG_RIGHT},
      {"left to centred", 0, IDC_ED_ALIGN_CENTRE, 120, COMMENTFLAG_CENTRED},
      {"right to left", COMMENTFLAG_RIGHT, IDC_ED_ALIGN_LEFT, 59, 0},
      {"right to centred", COMMENTFLAG_RIGHT | COMMENTFLAG_CAPITALS, IDC_ED_ALIGN_CENTRE, 79,
       COMMENTFLAG_CENTRED | COMMENTFLAG_CAPITALS},
      {"left to left", 0, IDC_ED_ALIGN_LEFT, 100, 0},
  };
  // The cases share one record, so each sets position, size and flags anew; otherwise the moved x
  // of one case would be the start of the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    comment_.record.x = 100;
    comment_.record.y = 40;
    // A preset width keeps the expected x values independent of the fonts on the machine, and an
    // odd one shows that the half is rounded down.
    comment_.record.width = 41;   // measured already
    comment_.record.height = 13;
    comment_.record.flags = c.flags;
    const RECT before = Rect();
    PointAtComment();
    EXPECT_TRUE(element_.FormatComment(c.command));
    EXPECT_EQ(comment_.record.x, c.x);
    EXPECT_EQ(comment_.record.flags, c.flagsAfter);
    EXPECT_EQ(Show(Rect()), Show(before)) << "the text stays where it was";
    EXPECT_EQ(comment_.record.width, 41) << "not measured again";
  }
  // A centred comment of width 41 at 100 covers 80 to 121.
  comment_.record.flags = COMMENTFLAG_CENTRED;
  comment_.record.x = 100;
  EXPECT_EQ(Rect().left, 80);
  EXPECT_EQ(Rect().right, 121);
}

// Bold acts as a toggle, so the second command returns to FW_NORMAL. The capitals command sets
// only a flag; the letters are converted when measuring and drawing, never in the stored text.
TEST_F(CommentFormats, StylesAndSizesChangeTheFontAndMeasureAgain) {
  PointAtComment();
  // This first measure also fills record.width, which the bold width is compared with below.
  const int normalWidth = Rect().right - Rect().left;
  // Guards the comparison: a measure that failed and returned an almost empty rectangle would make
  // any bold width look larger.
  ASSERT_GT(normalWidth, 2);
  EXPECT_TRUE(element_.FormatComment(IDC_ED_BOLD));
  EXPECT_EQ(comment_.record.font.lfWeight, FW_BOLD);
  EXPECT_GT(comment_.record.width, normalWidth) << "measured again in bold";
  EXPECT_TRUE(element_.FormatComment(IDC_ED_BOLD));
  EXPECT_EQ(comment_.record.font.lfWeight, FW_NORMAL);
  EXPECT_TRUE(element_.FormatComment(IDC_ED_ITALIC));
  EXPECT_TRUE(comment_.record.font.lfItalic);
  EXPECT_TRUE(element_.FormatComment(IDC_ED_CAPITALS));
  EXPECT_EQ(comment_.record.flags & COMMENTFLAG_CAPITALS, COMMENTFLAG_CAPITALS);
  EXPECT_EQ(comment_.text, "Hallo Welt") << "the stored text keeps its case";
  struct Case {
    int command, height;
  };
  // The heights are points turned into pixels at 96 dpi and rounded: 16 * 96 / 72 = 21.3 gives 21,
  // and 20 * 96 / 72 = 26.7 gives 27. The negative sign tells GDI that the value is the character
  // height without the internal leading.
  for (const Case& c : {Case{IDC_ED_SIZE_6, -8}, Case{IDC_ED_SIZE_12, -16}, Case{IDC_ED_SIZE_16, -21},
                        Case{IDC_ED_SIZE_20, -27}}) {
    SCOPED_TRACE(c.command);
    EXPECT_TRUE(element_.FormatComment(c.command));
    EXPECT_EQ(comment_.record.font.lfHeight, c.height);
    EXPECT_GT(comment_.record.height, 0);
  }
}

TEST_F(CommentFormats, WithoutACommentUnderTheMenuNothingChanges) {
  const CommentRecord before = comment_.record;
  // The list holds one comment, so position 5 hits none and the element is left without a context
  // comment.
  std::vector<PickListEntry> entries{{0, kCodeCommentFirst + 5}};   // past the list
  PickList list{1, entries.data()};
  element_.HitTest(0, &list, nullptr);
  for (int command : {IDC_ED_ALIGN_CENTRE, IDC_ED_BOLD, IDC_ED_SIZE_16})
    EXPECT_FALSE(element_.FormatComment(command));
  EXPECT_EQ(element_.SetCommentFontSize(12), 0);
  // Comparing the bytes covers the whole record, font included, so a change to a field nobody
  // thought of listing is noticed too.
  EXPECT_EQ(std::memcmp(&before, &comment_.record, sizeof before), 0);
}

// A font that cannot be used is replaced as a whole, not mended field by field, and the old width
// goes with it because it belonged to the old font.
TEST_F(CommentFormats, DamagedFontsTakeTheDefaultAndAreMeasuredAgain) {
  struct Case {
    const char* what;
    void (*damage)(LOGFONTA&);
  };
  const Case cases[] = {
      {"empty face name", [](LOGFONTA& f) { f.lfFaceName[0] = '\0'; }},
      {"face name without end", [](LOGFONTA& f) { std::memset(f.lfFaceName, 'Q', sizeof f.lfFaceName); }},
      {"height 0", [](LOGFONTA& f) { f.lfHeight = 0; }},
      {"height beyond 32767", [](LOGFONTA& f) { f.lfHeight = 100000; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    comment_.record.font = DefaultCommentFont();
    // Bold is intact in every case; that it comes back as FW_NORMAL shows that the complete
    // default font was taken and not just the damaged field.
    comment_.record.font.lfWeight = FW_BOLD;
    c.damage(comment_.record.font);
    comment_.record.width = 999;   // an old measure
    comment_.record.flags = 0x7FF0;   // unknown bits only
    // Called for its effect on the record; the rectangle itself is not needed.
    Rect();
    EXPECT_STREQ(comment_.record.font.lfFaceName, "Arial");
    EXPECT_EQ(comment_.record.font.lfHeight, -11);
    EXPECT_EQ(comment_.record.font.lfWeight, FW_NORMAL);
    EXPECT_LT(comment_.record.width, 999);
  }
}

// Counts the dark pixels of `dc` inside and outside `r`.
std::pair<int, int> DarkPixels(HDC dc, RECT r, SIZE area) {
  // Only pure black counts, so grey pixels from font smoothing are ignored. PtInRect leaves out
  // the right and bottom edges, which means a black pixel at x == r.right is counted as outside.
  int inside = 0, outside = 0;
  for (int y = 0; y < area.cy; ++y)
    for (int x = 0; x < area.cx; ++x)
      if (GetPixel(dc, x, y) == RGB(0, 0, 0))
        (PtInRect(&r, POINT{x, y}) ? inside : outside) += 1;
  return {inside, outside};
}

TEST_F(CommentFormats, AreDrawnWhereTheirRectangleSaysInCapitalsWithoutTouchingTheLocale) {
  // The bytes are Windows-1252, where each of these capitals lies 0x20 below its small letter: E4
  // becomes C4. A conversion that knows only ASCII would leave them small and fail the comparison
  // with the capitals below.
  static char umlauts[] = "\xE4\xF6\xFC";   // "äöü"
  comment_.record.text = umlauts;
  comment_.record.x = 100;
  comment_.record.y = 40;
  comment_.record.flags = COMMENTFLAG_CENTRED | COMMENTFLAG_CAPITALS;
  comment_.record.font.lfHeight = -21;
  comment_.record.font.lfWeight = FW_BOLD;
  // Width 0 makes the next call measure with the new font and flags instead of trusting an older
  // size.
  comment_.record.width = 0;
  const RECT r = Rect();
  // Measured from the capitals.
  OwnedComment capitals("\xC4\xD6\xDC");
  // The second comment holds capitals already and lacks COMMENTFLAG_CAPITALS. Equal rectangles
  // therefore prove that the first was measured from its converted text, not from the small
  // letters it stores.
  capitals.record.font = comment_.record.font;
  capitals.record.flags = COMMENTFLAG_CENTRED;
  capitals.record.x = 100;
  capitals.record.y = 40;
  EXPECT_EQ(Show(MeasureComment(&capitals.record)), Show(r));

  const SIZE area{240, 120};
  tolq::UniqueMemoryDc memory(CreateCompatibleDC(nullptr));
  BITMAPINFO info{};
  // The negative height makes the bitmap top-down, so its first row in memory is the top row of
  // the picture.
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), area.cx, -area.cy, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  tolq::UniqueBitmap bitmap(CreateDIBSection(memory.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  // Declared after the DC and the bitmap, hence destroyed before both; GDI does not delete a
  // bitmap that is still selected into a DC.
  tolq::SelectedObject selected(memory.get(), bitmap.get());
  RECT all{0, 0, area.cx, area.cy};
  // The memory of a new DIB section is zero, which reads as black; without the white fill every
  // pixel would count as dark.
  FillRect(memory.get(), &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  element_.DrawCommentsInto(memory.get(), nullptr);
  const auto [inside, outside] = DarkPixels(memory.get(), r, area);
  // A loose lower bound, since the exact number of black pixels depends on how the machine renders
  // the font. The check outside the rectangle can be exact.
  EXPECT_GT(inside, 20) << Show(r);
  EXPECT_EQ(outside, 0) << Show(r);
  EXPECT_STREQ(comment_.record.text, "\xE4\xF6\xFC") << "the stored text keeps its case";
  char number[16] = {};
  // Converting umlauts could tempt code into switching the C locale. A German one would print
  // "0,5" here, and every later number formatted in the process would change with it.
  std::snprintf(number, sizeof number, "%g", 0.5);
  EXPECT_STREQ(number, "0.5");

  // A clip rectangle away from the comment draws nothing.
  FillRect(memory.get(), &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  const RECT elsewhere{200, 100, 230, 110};
  element_.DrawCommentsInto(memory.get(), &elsewhere);
  EXPECT_EQ(DarkPixels(memory.get(), r, area).first, 0);
}

// ---------------------------------------------------------------------------------------
// Raster dialog
// ---------------------------------------------------------------------------------------
class RasterDialogView : public EditingView {
 protected:
  // The open dialog "Rastereinstellung" of this thread.
  static HWND Dialog() { return FindWindowA(nullptr, "Rastereinstellung"); }
  // CheckDlgButton changes the box but sends no notification, so the click is sent by hand to let
  // the dialog react, for example by enabling the edit field. The value is set last, after that
  // reaction.
  static void Set(HWND dialog, int box, bool on, int edit, const char* value) {
    CheckDlgButton(dialog, box, on ? BST_CHECKED : BST_UNCHECKED);
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(box, BN_CLICKED), 0);
    SetDlgItemTextA(dialog, edit, value);
  }
  // Posted, not sent: the driver's step can return before the dialog handles the button and
  // perhaps closes.
  static void Press(HWND dialog, int id) { PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
  int NamedValues() const { return system_.CallCount(FakeSystemService::kSetNamedValue); }
};

TEST_F(RasterDialogView, CheckedFourAndUncheckedZeroSetAndStoreTheRasters) {
  // A negative raster is switched off but keeps its size: -5 appears as 5 with the box unchecked
  // and the field disabled, while 8 appears checked.
  element_.Rasters().SetStored(Raster{-5, -5}, Raster{8, 8});
  std::string key;
  std::vector<int32_t> stored;
  system_.SetHandler(FakeSystemService::kSetNamedValue, [&](const FakeCall& call) {
    key = call.Arg<const char*>(0);
    const auto* data = call.Arg<const int32_t*>(1);
    // Argument 2 is the size in bytes, so two 32-bit values arrive as 8 and 8 / 4 = 2 elements are
    // copied. Every call overwrites key and stored, so the checks at the end see the last write,
    // that of the symbol raster.
    stored.assign(data, data + call.Arg<int>(2) / 4);
    return 0;
  });
  bool initialShown = false, symbolDisabled = false;
  // RasterDialog returns only when the dialog closes, so the steps have to be in place before the
  // call. They note what they see in local variables, which are checked afterwards. The last
  // function cancels a dialog that is still open, so that a failed step does not leave the test
  // hanging.
  tolq::testing::SheetDriver driver({
      [&] {
        HWND dialog = Dialog();
        ASSERT_NE(dialog, nullptr);
        initialShown = GetDlgItemInt(dialog, IDC_ED_RASTER_SYMBOL_VALUE, nullptr, TRUE) == 5 &&
                       IsDlgButtonChecked(dialog, IDC_ED_RASTER_SYMBOL_ON) == BST_UNCHECKED &&
                       GetDlgItemInt(dialog, IDC_ED_RASTER_CONNECTION_VALUE, nullptr, TRUE) == 8 &&
                       IsDlgButtonChecked(dialog, IDC_ED_RASTER_CONNECTION_ON) == BST_CHECKED;
        symbolDisabled = !IsWindowEnabled(GetDlgItem(dialog, IDC_ED_RASTER_SYMBOL_VALUE));
        Set(dialog, IDC_ED_RASTER_SYMBOL_ON, true, IDC_ED_RASTER_SYMBOL_VALUE, "4");
        Set(dialog, IDC_ED_RASTER_CONNECTION_ON, false, IDC_ED_RASTER_CONNECTION_VALUE, "0");
        Press(dialog, IDOK);
      },
  }, [] { if (HWND dialog = Dialog()) Press(dialog, IDCANCEL); });
  // With true the rasters are also kept as values of the window; the test below passes false and
  // expects no such write.
  EXPECT_TRUE(element_.RasterDialog(0, true));
  EXPECT_TRUE(initialShown);
  EXPECT_TRUE(symbolDisabled);
  EXPECT_EQ(element_.Rasters().StoredSymbol().x, 4);
  EXPECT_EQ(element_.Rasters().StoredSymbol().y, 4);
  // Unchecked with 0 is stored as -1, since 0 could not carry the sign that marks a raster as off.
  // The effective raster is then 1.
  EXPECT_EQ(element_.Rasters().StoredConnection().x, -1);
  EXPECT_EQ(element_.Rasters().EffectiveConnection().x, 1);
  EXPECT_EQ(key, ViewValueKey(kSymbolRasterValue, host_.hwnd()));
  EXPECT_EQ(stored, (std::vector<int32_t>{4, 4}));
}

TEST_F(RasterDialogView, AValueOutOfRangeKeepsTheDialogOpenAndTheViewOperationStoresNothing) {
  element_.Rasters().SetStored(Raster{10, 10}, Raster{5, 5});
  tolq::testing::MessageBoxCapture boxes;
  boxes.Script({IDOK});
  bool stillOpen = false;
  // Entering the value, pressing OK, looking and cancelling are separate steps because the button
  // is only posted: the look at the dialog must come after OK and its message box have been
  // handled.
  tolq::testing::SheetDriver driver({
      [&] { Set(Dialog(), IDC_ED_RASTER_SYMBOL_ON, true, IDC_ED_RASTER_SYMBOL_VALUE, "60"); },
      [&] { Press(Dialog(), IDOK); },
      [&] { stillOpen = Dialog() != nullptr; },
      [&] { Press(Dialog(), IDCANCEL); },
  }, [] { if (HWND dialog = Dialog()) Press(dialog, IDCANCEL); });
  EXPECT_FALSE(element_.RasterDialog(0, false));
  EXPECT_TRUE(stillOpen);
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].text, "Der Rasterwert muß zwischen 1 und 50 liegen.");
  EXPECT_EQ(boxes.Boxes()[0].caption, "Tolq Information");
  EXPECT_EQ(element_.Rasters().StoredSymbol().x, 10) << "cancelled: unchanged";

  // The view operation's dialog sets the rasters but keeps nothing per window.
  tolq::testing::SheetDriver second({[&] {
    Set(Dialog(), IDC_ED_RASTER_SYMBOL_ON, true, IDC_ED_RASTER_SYMBOL_VALUE, "7");
    Press(Dialog(), IDOK);
  }}, [] { if (HWND dialog = Dialog()) Press(dialog, IDCANCEL); });
  EXPECT_TRUE(element_.RasterDialog(0, false));
  EXPECT_EQ(element_.Rasters().StoredSymbol().x, 7);
  // Covers both dialogs of this test: the cancelled one and the one closed with OK.
  EXPECT_EQ(NamedValues(), 0);
}

// ---------------------------------------------------------------------------------------
// View values and remembered folders
// ---------------------------------------------------------------------------------------
TEST_F(RasterDialogView, ViewValuesShorterThanAskedAreNotTaken) {
  // The fake engine hands out this vector and reports its size in bytes. The caller asks for 8: an
  // empty value and {3} with 4 bytes are refused, {3, 6} with 8 is taken.
  std::vector<int32_t> value;
  system_.SetHandler(FakeSystemService::kGetNamedValue, [&](const FakeCall& call) {
    *call.Arg<int*>(1) = static_cast<int>(value.size() * 4);
    return reinterpret_cast<intptr_t>(value.empty() ? nullptr : value.data());
  });
  int32_t read[2] = {-1, -1};
  EXPECT_FALSE(element_.ReadViewValue(kSymbolRasterValue, read, sizeof read));
  value = {3};
  EXPECT_FALSE(element_.ReadViewValue(kSymbolRasterValue, read, sizeof read));
  value = {3, 6};
  EXPECT_TRUE(element_.ReadViewValue(kSymbolRasterValue, read, sizeof read));
  EXPECT_EQ(read[1], 6);
}

// The file box a test answers: what it was handed and what it chose.
OPENFILENAMEA g_seenBox{};
// Copies of the strings, because the pointers in g_seenBox may not outlive the call that passed
// them.
std::string g_seenFilter, g_seenFolder, g_seenTitle;
// Null stands for a user who cancels the box. Any other value needs a backslash, as AnswerFileBox
// looks for the last one.
const char* g_choice = nullptr;
BOOL AnswerFileBox(OPENFILENAMEA* box, bool) {
  g_seenBox = *box;
  // The filter contains NULs, so a plain assign would stop at the first. The 21 characters are 12
  // for the description, 1 NUL, 5 for the pattern and the 3 NULs after it.
  g_seenFilter.assign(box->lpstrFilter, 21);
  g_seenFolder = box->lpstrInitialDir ? box->lpstrInitialDir : "";
  g_seenTitle = box->lpstrTitle ? box->lpstrTitle : "";
  if (!g_choice)
    return FALSE;
  lstrcpynA(box->lpstrFile, g_choice, box->nMaxFile);
  // The offset of the file name is the position after the last backslash: in C:\data\sym\a.wvr
  // that backslash is at 11, giving 12. AskReplacementFile is expected to return this same number.
  box->nFileOffset = static_cast<WORD>(std::strrchr(g_choice, '\\') - g_choice + 1);
  return TRUE;
}

TEST_F(RasterDialogView, TheReplacementBoxRemembersItsFolder) {
  struct Setting {
    std::string text;
    int type = kSettingText;
  };
  Setting stored;
  std::string written;
  system_.SetHandler(FakeSystemService::kReadSetting, [&](const FakeCall& call) {
    if (stored.text.empty())
      return 0;
    *call.Arg<int*>(2) = stored.type;
    int* size = call.Arg<int*>(4);
    // Copies no more than the caller's buffer holds but then reports the full size, so the caller
    // can tell that a value did not fit.
    const int n = std::min<int>(*size, static_cast<int>(stored.text.size()));
    std::memcpy(call.Arg<char*>(3), stored.text.data(), n);
    *size = static_cast<int>(stored.text.size());
    return 1;
  });
  system_.SetHandler(FakeSystemService::kWriteSetting, [&](const FakeCall& call) {
    EXPECT_STREQ(call.Arg<const char*>(1), kReplaceDirSetting);
    EXPECT_EQ(call.Arg<int>(2), kSettingText);
    // The length is taken from the call and not from the text, so the check below also sees the
    // terminator that is stored with the folder.
    written.assign(call.Arg<const char*>(3), call.Arg<int>(4));
    return 1;
  });
  // The runner is global, so the previous one must be put back at the end or later tests would get
  // this fake box.
  const FileDialogRunner previous = SetFileDialogRunner(&AnswerFileBox);
  // The terminator is part of the stored size, which is why it is appended explicitly. The setting
  // ends in a backslash, while the box is given the folder without it.
  stored.text = std::string("C:\\x\\") + '\0';
  g_choice = "C:\\data\\sym\\a.wvr";
  std::string path;
  EXPECT_EQ(element_.AskReplacementFile(&path), 12);
  EXPECT_EQ(path, "C:\\data\\sym\\a.wvr");
  EXPECT_EQ(written, std::string("C:\\data\\sym\\") + '\0');
  EXPECT_EQ(g_seenFolder, "C:\\x");
  EXPECT_EQ(g_seenFilter, std::string("Wevras *.wvr\0*.wvr\0\0", 20) + '\0');
  EXPECT_EQ(g_seenTitle, "Modan ersetzen");
  EXPECT_EQ(g_seenBox.Flags, DWORD{0x81804 | OFN_NOCHANGEDIR});
  EXPECT_EQ(g_seenBox.lStructSize, DWORD{OPENFILENAME_SIZE_VERSION_400A});

  // A stored folder without a terminator in its size, or too long, is not used; a cancel
  // keeps the setting.
  struct Case {
    const char* what;
    std::string text;
  };
  const Case cases[] = {{"unterminated", std::string(MAX_PATH, 'a')}, {"too long", std::string(400, 'b') + '\0'}};
  g_choice = nullptr;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    stored.text = c.text;
    // Emptied in each round, so an empty string afterwards means that the cancelled box wrote
    // nothing.
    written.clear();
    EXPECT_EQ(element_.AskReplacementFile(&path), 0);
    EXPECT_EQ(g_seenFolder, "");
    EXPECT_EQ(path, "") << "a cancelled box empties the path";
    EXPECT_EQ(written, "");
  }
  SetFileDialogRunner(previous);
}

// ---------------------------------------------------------------------------------------
// Debug log
// ---------------------------------------------------------------------------------------
class DebugLogView : public EditingView {
 protected:
  void SetUp() override {
    EditingView::SetUp();
    system_.RegisterInstance(kInstanceId, &instance_);
    // The record is filled anew at each request, because entries_ may move its storage when it
    // grows and an older pointer would then dangle.
    instance_.SetHandler(FakeEngineInstance::kGetLog, [this](const FakeCall&) {
      record_.count = static_cast<int>(entries_.size());
      record_.entries = entries_.data();
      return reinterpret_cast<intptr_t>(&record_);
    });
    instance_.SetHandler(FakeEngineInstance::kGetFormatList, [](const FakeCall& call) {
      // Static, since the caller receives a pointer to the list and reads it after this handler
      // has returned. Format 3 is the one the log entries carry.
      static FormatListEntry8 formats[] = {{3, "Integer"}};
      *call.Arg<int*>(0) = 1;
      *call.Arg<FormatListEntry8**>(1) = formats;
      return 0;
    });
    // These two options are what the window's boxes show on opening: inputs and errors checked,
    // outputs not.
    instance_.SetResult(FakeEngineInstance::kGetLogOptions, LOGOPT_INPUTS | LOGOPT_ERRORS);
  }
  void TearDown() override {
    // The window goes first, while the instance it reads from is still registered and the view's
    // host window still exists.
    if (window_)
      DestroyWindow(window_);
    system_.UnregisterInstance(kInstanceId);
    EditingView::TearDown();
  }
  // Entries take the numbers from 40 on, and the list shows each number plus one: the first three
  // appear as 41 to 43. The counter is not reset when the log is cleared, so numbering carries on.
  void Log(int n) {
    for (int i = 0; i < n; ++i)
      entries_.push_back(LogEntry{LOGKIND_INPUT, 1, 2, 3, name_, nullptr, sequence_++});
  }
  std::vector<std::string> Column(int column) const {
    return ListViewColumn(GetDlgItem(window_, IDC_ED_LOG_LIST), column);
  }
  // Sends the timer message directly instead of waiting for the timer; the list is up to date when
  // the call returns.
  void Poll() { SendMessageA(window_, WM_TIMER, kDebugLogTimer, 0); }

  static constexpr int kInstanceId = 77;
  char name_[9] = "Addierer";
  std::vector<LogEntry> entries_;
  LogRecord record_{};
  int sequence_ = 40;
  HWND window_ = nullptr;
};

TEST_F(DebugLogView, AppendsOnlyNewEntriesNumberedFromTheLastAndClearsWithTheEngine) {
  Log(3);
  window_ = OpenDebugLog(host_.hwnd(), kInstanceId);
  ASSERT_NE(window_, nullptr);
  EXPECT_EQ(Column(0), (std::vector<std::string>{"41", "42", "43"}));
  EXPECT_EQ(IsDlgButtonChecked(window_, IDC_ED_LOG_INPUTS), BST_CHECKED);
  EXPECT_EQ(IsDlgButtonChecked(window_, IDC_ED_LOG_OUTPUTS), BST_UNCHECKED);
  EXPECT_EQ(IsDlgButtonChecked(window_, IDC_ED_LOG_ERRORS), BST_CHECKED);
  EXPECT_EQ(Column(1)[0], "Nachricht an Eingang");
  EXPECT_EQ(Column(2)[0], "Subzentrum: 1; Modan: Addierer; Eingang: 2; Funktion: ???; Format: Integer");

  Poll();
  EXPECT_EQ(Column(0).size(), 3u) << "nothing new: nothing appended";
  Log(10);
  Poll();
  const std::vector<std::string> numbers = Column(0);
  // 3 old rows plus 10 new ones. A window that appended the whole log again would have 16.
  ASSERT_EQ(numbers.size(), 13u);
  EXPECT_EQ(numbers[3], "44");
  EXPECT_EQ(numbers[12], "53");

  // A box sets the options with the dialog's bit.
  CheckDlgButton(window_, IDC_ED_LOG_OUTPUTS, BST_CHECKED);
  SendMessageA(window_, WM_COMMAND, MAKEWPARAM(IDC_ED_LOG_OUTPUTS, BN_CLICKED), 0);
  ASSERT_EQ(instance_.CallCount(FakeEngineInstance::kSetLogOptions), 1);

  // "Löschen" empties the engine's log and the list; new entries start the list again.
  SendMessageA(window_, WM_COMMAND, MAKEWPARAM(IDC_ED_LOG_CLEAR, BN_CLICKED), 0);
  EXPECT_EQ(instance_.CallCount(FakeEngineInstance::kClearLog), 1);
  EXPECT_TRUE(Column(0).empty());
  // The fake only counts the clear call and keeps its entries, so the test empties them itself as
  // the engine would.
  entries_.clear();
  Log(2);
  Poll();
  EXPECT_EQ(Column(0), (std::vector<std::string>{"54", "55"}));

  // The diagram gone: the list stays as it is.
  system_.UnregisterInstance(kInstanceId);
  // The new entries are there, but the id no longer leads to an instance, so the poll must neither
  // append them nor empty the list.
  Log(4);
  Poll();
  EXPECT_EQ(Column(0).size(), 2u);
}

// ---------------------------------------------------------------------------------------
// Data sheet: the registry path and the vendor defaults
// ---------------------------------------------------------------------------------------
TEST(DataSheetRegistry, TheLibraryFileOfAClass) {
  // Registered: the file of the registration.
  const std::string registered =
      tolq::testing::ReadClassesRootText(tolq::testing::ClassKey(CLSID_TolqTestLib) + "\\InprocServer32", nullptr);
  // The test library has to be registered on the machine; without this stop the comparison would
  // only set one failure text against another.
  ASSERT_NE(registered, "<missing>");
  EXPECT_EQ(LibraryFileOf(CLSID_TolqTestLib), registered);
  // Not registered at all.
  const GUID unknown{0x1d2c3b4a, 0x1111, 0x2222, {1, 2, 3, 4, 5, 6, 7, 8}};
  // Two different answers: "keine" when the class has no key at all, "nicht gefunden" when the key
  // exists but names no library file.
  EXPECT_EQ(LibraryFileOf(unknown), "keine");
  // Registered without a library file.
  const GUID bare{0x1d2c3b4b, 0x1111, 0x2222, {1, 2, 3, 4, 5, 6, 7, 8}};
  const std::string key = tolq::testing::ClassKey(bare);
  HKEY made = nullptr;
  // Needs the right to write to the classes in the registry. The handle is closed at once, as only
  // the presence of the key matters.
  ASSERT_EQ(RegCreateKeyA(HKEY_CLASSES_ROOT, key.c_str(), &made), ERROR_SUCCESS);
  RegCloseKey(made);
  EXPECT_EQ(LibraryFileOf(bare), "nicht gefunden");
  // The key was made without subkeys, so RegDeleteKeyA can remove it; a leftover would make the
  // class look registered in later runs.
  RegDeleteKeyA(HKEY_CLASSES_ROOT, key.c_str());
}

TEST_F(EditingView, VendorDefaultsGoToTheEngineAndByNameToTheSettings) {
  VendorTexts vendor;
  // In the order of the vendor fields, where the zip code comes before the street. The settings
  // are written by name with the street first, so the expected list below is not simply the head
  // of this one.
  const char* values[VENDOR_FIELD_COUNT] = {"Firma", "Ort", "12345", "Weg 1", "Land", "0123", "0456",
                                            "a@b", "www", "1.1.2000", "10:00", "2.2.2002", "11:00", "Notiz"};
  for (int i = 0; i < VENDOR_FIELD_COUNT; ++i)
    vendor.texts[i] = values[i];
  std::vector<std::pair<std::string, std::string>> written;
  system_.SetHandler(FakeSystemService::kWriteSetting, [&](const FakeCall& call) {
    EXPECT_STREQ(call.Arg<const char*>(0), "Vendor");
    // Every text is written with the fixed field size, not with its own length.
    EXPECT_EQ(call.Arg<int>(4), kVendorTextSize);
    written.emplace_back(call.Arg<const char*>(1), call.Arg<const char*>(3));
    return 1;
  });
  std::vector<std::string> engineTexts;
  instance_.SetHandler(FakeEngineInstance::kSetVendorData, [&](const FakeCall& call) {
    const auto* texts = call.Arg<const char* const*>(0);
    // Copied during the call, so the check does not depend on how long the caller's array lives.
    engineTexts.assign(texts, texts + VENDOR_FIELD_COUNT);
    return 0;
  });
  // The engine gets all 14 texts in either case; only with true are the first nine, from company
  // to internet address, also kept as settings. The dates, times and the note never become
  // defaults.
  StoreVendorDefaults(&instance_, vendor, false);
  EXPECT_EQ(engineTexts, std::vector<std::string>(values, values + VENDOR_FIELD_COUNT));
  EXPECT_TRUE(written.empty());
  StoreVendorDefaults(&instance_, vendor, true);
  const std::vector<std::pair<std::string, std::string>> expected{
      {"Name", "Firma"}, {"City", "Ort"}, {"Street", "Weg 1"}, {"Zip", "12345"}, {"Country", "Land"},
      {"Phone", "0123"}, {"Fax", "0456"}, {"Email", "a@b"},    {"Internet", "www"}};
  EXPECT_EQ(written, expected);
}

}  // namespace

namespace {

// ---------------------------------------------------------------------------------------
// The font-size dialog, the tooltip dialog and the debug window's title
// ---------------------------------------------------------------------------------------
HWND DialogTitled(const char* title) { return FindWindowA(nullptr, title); }
// Does nothing when no such dialog is open, so it serves both as a step and as the driver's
// closing function.
void PressIn(const char* title, int id) {
  if (HWND dialog = DialogTitled(title))
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
}

TEST_F(CommentFormats, TheSizeDialogRefusesSizesOutOfRangeAndSetsTheChosenOne) {
  PointAtComment();
  tolq::testing::MessageBoxCapture boxes;
  boxes.Script({IDOK});
  std::string shown;
  // The first step enters 2, below the limit of 3, and the dialog must survive its OK for the
  // second step to find it. The size shown at first comes from the default height: 11 * 72 / 96 =
  // 8.25, shown as 8.
  tolq::testing::SheetDriver driver({
      [&] {
        char text[16] = {};
        GetDlgItemTextA(DialogTitled("Schriftgröße"), IDC_ED_FONT_SIZE_VALUE, text, sizeof text);
        shown = text;
        SetDlgItemTextA(DialogTitled("Schriftgröße"), IDC_ED_FONT_SIZE_VALUE, "2");
        PressIn("Schriftgröße", IDOK);
      },
      [&] {
        SetDlgItemTextA(DialogTitled("Schriftgröße"), IDC_ED_FONT_SIZE_VALUE, "16");
        PressIn("Schriftgröße", IDOK);
      },
  }, [] { PressIn("Schriftgröße", IDCANCEL); });
  EXPECT_TRUE(element_.FormatComment(IDC_ED_FONT_SIZE));
  EXPECT_EQ(shown, "8") << "the current size of an 11-pixel font";
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].text, "Die Fontgröße muß zwischen 3 und 300 liegen.");
  EXPECT_EQ(comment_.record.font.lfHeight, -21);

  // Cancelled: nothing changes.
  tolq::testing::SheetDriver cancel({[] { PressIn("Schriftgröße", IDCANCEL); }},
                                    [] { PressIn("Schriftgröße", IDCANCEL); });
  // The comment is still the one under the menu, so false here comes from the cancel and not from
  // a missing comment.
  EXPECT_FALSE(element_.FormatComment(IDC_ED_FONT_SIZE));
  EXPECT_EQ(comment_.record.font.lfHeight, -21);
}

TEST_F(EditingView, TheSymbolTooltipIsEditedInItsDialog) {
  char name[] = "alt";
  // Lives on the stack while the diagram points to it, which holds for the length of this test
  // only.
  NameRecord names{name, nullptr, nullptr, nullptr};
  diagram_.boundaryType.names = &names;
  std::string set;
  system_.SetHandler(FakeSystemService::kSetSymbolName, [&](const FakeCall& call) {
    set = call.Arg<const char*>(1);
    return 0;
  });
  std::string shown;
  tolq::testing::SheetDriver driver({[&] {
    HWND dialog = DialogTitled("Symboltooltip ändern");
    char text[32] = {};
    GetDlgItemTextA(dialog, IDC_ED_TOOLTIP_TEXT, text, sizeof text);
    shown = text;
    SetDlgItemTextA(dialog, IDC_ED_TOOLTIP_TEXT, "Zähler");
    PressIn("Symboltooltip ändern", IDOK);
  }}, [] { PressIn("Symboltooltip ändern", IDCANCEL); });
  EXPECT_TRUE(element_.EditSymbolTooltip());
  EXPECT_EQ(shown, "alt");
  EXPECT_EQ(set, "Zähler");
  tolq::testing::SheetDriver cancel({[] { PressIn("Symboltooltip ändern", IDCANCEL); }},
                                    [] { PressIn("Symboltooltip ändern", IDCANCEL); });
  // Emptied so that the last check proves the cancelled dialog did not call the engine again.
  set.clear();
  EXPECT_FALSE(element_.EditSymbolTooltip());
  EXPECT_EQ(set, "");
}

TEST_F(DebugLogView, TheCommandOpensOneWindowTitledAfterTheView) {
  // The view's own command is given no id, unlike OpenDebugLog above, and this test serves it
  // under 5. TearDown drops only kInstanceId, so the test takes 5 back itself.
  system_.RegisterInstance(5, &instance_);
  SetWindowTextA(host_.hwnd(), "Wevra1");
  // Kept in window_ so that TearDown destroys it.
  window_ = element_.ShowDebugWindow();
  ASSERT_NE(window_, nullptr);
  char title[128] = {};
  GetWindowTextA(window_, title, sizeof title);
  EXPECT_STREQ(title, "Debug-Info: Wevra1");
  EXPECT_TRUE(IsWindowVisible(window_));
  SetWindowTextA(host_.hwnd(), "Wevra2");
  // The same handle must come back, yet its title follows the view's new name: the second command
  // refreshes the open window.
  EXPECT_EQ(element_.ShowDebugWindow(), window_) << "a second command keeps the window";
  GetWindowTextA(window_, title, sizeof title);
  EXPECT_STREQ(title, "Debug-Info: Wevra2");
  system_.UnregisterInstance(5);
}

// ---------------------------------------------------------------------------------------
// The data sheet itself
// ---------------------------------------------------------------------------------------
HWND SheetWindow() { return FindWindowA(nullptr, "Modan-Daten"); }

TEST_F(EditingView, TheDiagramsSheetHandsItsVendorDataOnAndKeepsItAsDefault) {
  diagram_.boundaryType.flags = TYPEFLAG_ONEPERLEVEL;
  int writes = 0;
  // The comma counts the call and then returns 1, the same answer the other fakes give for a
  // setting that was written.
  system_.SetHandler(FakeSystemService::kWriteSetting, [&](const FakeCall&) { return ++writes, 1; });
  std::string company;
  instance_.SetHandler(FakeEngineInstance::kSetVendorData, [&](const FakeCall& call) {
    company = call.Arg<const char* const*>(0)[VENDOR_COMPANY];
    return 0;
  });
  bool oneChecked = false, openingChecked = false;
  std::string memory;
  tolq::testing::SheetDriver driver({
      [&] {
        HWND sheet = SheetWindow();
        ASSERT_NE(sheet, nullptr);
        // The controls belong to the page, a child dialog of the sheet, so the sheet's own handle
        // would not find them.
        HWND page = reinterpret_cast<HWND>(SendMessageA(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
        oneChecked = IsDlgButtonChecked(page, IDC_ED_DATA_ONE_PER_LEVEL) == BST_CHECKED;
        openingChecked = IsDlgButtonChecked(page, IDC_ED_DATA_NO_OPENING) == BST_CHECKED;
        char text[64] = {};
        GetDlgItemTextA(page, IDC_ED_DATA_MEMORY, text, sizeof text);
        memory = text;
        // Turns to the vendor page. Its handle is fetched in the next step, because a property
        // sheet creates a page only when it is first shown.
        SendMessageA(sheet, PSM_SETCURSEL, 1, 0);
      },
      [&] {
        HWND page = reinterpret_cast<HWND>(SendMessageA(SheetWindow(), PSM_GETCURRENTPAGEHWND, 0, 0));
        SetDlgItemTextA(page, IDC_ED_VENDOR_NAME, "Tolq GmbH");
        CheckDlgButton(page, IDC_ED_VENDOR_DEFAULT, BST_CHECKED);
        // Posted, so this step is finished before the sheet hands its data on and closes.
        PostMessageA(SheetWindow(), PSM_PRESSBUTTON, PSBTN_OK, 0);
      },
  }, [] { if (HWND sheet = SheetWindow()) PostMessageA(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0); });
  EXPECT_EQ(ShowDataSheet(element_.Instance(), &diagram_.boundary), 1);
  EXPECT_TRUE(oneChecked);
  EXPECT_TRUE(openingChecked);
  EXPECT_EQ(memory, "0 Bytes");
  EXPECT_EQ(company, "Tolq GmbH");
  // One write for each of the nine vendor texts kept as defaults; the data of the first page adds
  // none.
  EXPECT_EQ(writes, 9);
}

}  // namespace
