// The logic behind the editor's replacement, dialogs, choosers, debug log and data sheet,
// without their windows: pin ranks, dialog placement, raster and font-size answers, log
// lines, data-sheet check boxes, file-box filters and folders, comment fonts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "CommentGeometry.h"
#include "dialogs/DataSheet.h"
#include "dialogs/EditDebugLog.h"
#include "dialogs/EditDialogs.h"
#include "dialogs/EditSettings.h"
#include "EditorRes.h"
#include "PinMatching.h"
#include "testing/framework/FileBoxDriver.h"

using namespace tolq::editor;

namespace {

// Builds a pin that is present in every case, so an unused pin differs from a used one in flag
// alone. The index stays 0 here; Table() fills it in once the pin's place in the list is known.
PinRecord Pin(int side, double x, double y, int format, bool used = true) {
  PinRecord pin{};
  pin.flag = used ? 1 : 0;
  pin.present = 1;
  pin.side = side;
  pin.x = x;
  pin.y = y;
  pin.format = format;
  return pin;
}

// Numbers the pins by their place in the vector and wraps them without copying. The table points
// into the vector's own storage, so the vector must outlive the table and must not grow while the
// table is in use.
PinTable Table(std::vector<PinRecord>& pins) {
  for (size_t i = 0; i < pins.size(); ++i)
    pins[i].index = static_cast<int>(i);
  return PinTable{static_cast<int>(pins.size()), static_cast<int>(pins.size()), pins.data()};
}

// ---------------------------------------------------------------------------------------
// Pin matching of a replacement
// ---------------------------------------------------------------------------------------
TEST(ReplacedPins, ConnectionsFollowThePinOfTheSameRankSideAndFormat) {
  // The old component: two left inputs of format 3 listed lower one first, and one of format 5.
  std::vector<PinRecord> oldPins{Pin(PINSIDE_LEFT, 0, 0.75, 3), Pin(PINSIDE_LEFT, 0, 0.25, 3),
                                 Pin(PINSIDE_LEFT, 0, 0.5, 5)};
  // The new one: three left inputs of format 3, an unused one of format 3 in front, a right
  // one of format 3.
  std::vector<PinRecord> newPins{Pin(PINSIDE_LEFT, 0, 0.1, 3, false), Pin(PINSIDE_LEFT, 0, 0.8, 3),
                                 Pin(PINSIDE_LEFT, 0, 0.2, 3), Pin(PINSIDE_RIGHT, 1, 0.5, 3),
                                 Pin(PINSIDE_LEFT, 0, 0.5, 3)};
  // Both tables are ranked by height among used pins of one side and format. Old left pins of
  // format 3 rank as index 1 (y 0.25), then 0 (y 0.75); the new ones as 2 (0.2), 4 (0.5), 1 (0.8).
  // New pin 0 is unused and new pin 3 sits on the right, so neither takes a rank.
  const PinTable from = Table(oldPins), to = Table(newPins);
  struct Case {
    const char* what;
    int oldIndex, format;
    // An empty value means that the connection finds no pin on the new component and is dropped.
    std::optional<int> expected;
  };
  // Rank decides, not distance: old pin 0 at y 0.75 is second from the top and so goes to new pin
  // 4 at 0.5, although new pin 1 at 0.8 lies nearer. Old index 9 lies past the three old pins and
  // must yield no match.
  const Case cases[] = {
      {"upper pin: the first by position", 1, 3, 2},
      {"lower pin: the second by position", 0, 3, 4},
      {"format the new side lacks: dropped", 2, 5, std::nullopt},
      {"connection format other than the pin's: no rank", 0, 7, std::nullopt},
      {"no such pin", 9, 3, std::nullopt},
  };
  for (const Case& c : cases) {
    // The rows share one expectation, so the trace is what tells which row failed.
    SCOPED_TRACE(c.what);
    EXPECT_EQ(MatchReplacedPin(from, c.oldIndex, c.format, to), c.expected);
  }
}

// With equal positions the comparison by place cannot separate the pins, so a ranking that
// reordered equal pins would swap connections. Ranks 0 and 1 find their partners in the larger
// table; rank 2 has none in a table of two.
TEST(ReplacedPins, PinsAtOnePlaceKeepTheirTableOrderAndExtraRanksAreDropped) {
  // Pins made from element files all sit at the same place: the table order ranks them.
  std::vector<PinRecord> two{Pin(PINSIDE_LEFT, 0, 0.5, 3), Pin(PINSIDE_LEFT, 0, 0.5, 3)};
  std::vector<PinRecord> three{Pin(PINSIDE_LEFT, 0, 0.5, 3), Pin(PINSIDE_LEFT, 0, 0.5, 3),
                               Pin(PINSIDE_LEFT, 0, 0.5, 3)};
  const PinTable small = Table(two), large = Table(three);
  EXPECT_EQ(MatchReplacedPin(small, 0, 3, large), 0);
  EXPECT_EQ(MatchReplacedPin(small, 1, 3, large), 1);
  EXPECT_EQ(MatchReplacedPin(large, 2, 3, small), std::nullopt) << "a third connection has no place";
}

// ---------------------------------------------------------------------------------------
// Dialog placement, rasters, font sizes
// ---------------------------------------------------------------------------------------
TEST(DialogPlacement, BesideTheCursorWhereTheScreenHasRoom) {
  struct Case {
    const char* what;
    SIZE size;
    POINT cursor;
    POINT expected;
  };
  const SIZE screen{1024, 768};
  // The expected points keep a gap of 50 between cursor and window on both axes, each axis decided
  // by itself. In the second row 900 + 50 + 400 passes the width of 1024, so x becomes 900 - 50 -
  // 400 = 450; likewise y becomes 700 - 50 - 300 = 350. In the third row only x flips, and y stays
  // at 30 + 50 = 80.
  const Case cases[] = {
      {"room below and right", {200, 100}, {100, 100}, {150, 150}},
      {"no room: above and left", {400, 300}, {900, 700}, {450, 350}},
      {"no room above: below, still left", {200, 100}, {900, 30}, {650, 80}},
      {"no room left: right, still above", {200, 100}, {100, 700}, {150, 550}},
      {"large window in the right half: left of the cursor", {600, 100}, {900, 100}, {250, 150}},
      {"large window kept on the screen", {700, 500}, {100, 700}, {150, 150}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const POINT at = PlaceNearPoint(c.size, c.cursor, screen);
    EXPECT_EQ(at.x, c.expected.x);
    EXPECT_EQ(at.y, c.expected.y);
  }
}

TEST(RasterDialog, FieldsFromThePackedValueAndTheAnswerOfOk) {
  // The low word holds the symbol raster and the high word the connection raster. A negative word
  // means switched off while its size is remembered, so -5 reads back as off with 5 in the field.
  const RasterFields fields = RasterFieldsOf(MAKELONG(static_cast<WORD>(-5), 8));
  EXPECT_FALSE(fields.symbolOn);
  EXPECT_EQ(fields.symbol, 5);
  EXPECT_TRUE(fields.connectionOn);
  EXPECT_EQ(fields.connection, 8);

  struct Case {
    const char* what;
    bool symbolOn;
    const char* symbol;
    bool connectionOn;
    const char* connection;
    LONG packed;
    // Control id of the field that was refused, or 0 when the answer is accepted.
    int badField;
  };
  // A field that is switched off is stored negated, and 0 has no negative, so an unchecked 0 is
  // packed as -1. Checked values must lie in 1 to 50, both ends included. 65540 is 65536 + 4 and
  // would pass as 4 if it were cut to 16 bits before the range check.
  const Case cases[] = {
      {"unchanged fields", false, "5", true, "8", MAKELONG(static_cast<WORD>(-5), 8), 0},
      {"symbol on at 4, connection off at 0", true, "4", false, "0", MAKELONG(4, static_cast<WORD>(-1)), 0},
      {"checked value above 50", true, "60", true, "5", 0, IDC_ED_RASTER_SYMBOL_VALUE},
      {"checked connection value 0", true, "5", true, "0", 0, IDC_ED_RASTER_CONNECTION_VALUE},
      {"not a number", true, "4x", true, "5", 0, IDC_ED_RASTER_SYMBOL_VALUE},
      {"a value that only fits in 16 bits by wrapping", true, "65540", true, "5", 0, IDC_ED_RASTER_SYMBOL_VALUE},
      {"bounds", true, "1", true, "50", MAKELONG(1, 50), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const RasterAnswer answer = RasterAnswerOf(c.symbolOn, c.symbol, c.connectionOn, c.connection);
    EXPECT_EQ(answer.badField, c.badField);
    // A refused answer has no packed value worth comparing; the 0 in those rows is a filler.
    if (!c.badField) {
      EXPECT_EQ(answer.packed, c.packed);
    }
  }
}

TEST(FontSizeDialog, OnlyWholeNumbersFromThreeToThreeHundred) {
  struct Case {
    const char* text;
    std::optional<int> size;
  };
  // A trailing blank is tolerated, but a fraction is refused as a whole rather than cut to 12. The
  // pairs 2 and 3, 300 and 301 pin down both ends of the range.
  const Case cases[] = {{"3", 3},         {"300", 300},          {"12 ", 12},          {"2", std::nullopt},
                        {"301", std::nullopt}, {"", std::nullopt}, {"zwölf", std::nullopt}, {"12.5", std::nullopt},
                        {"-12", std::nullopt}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(FontSizeOf(c.text), c.size);
  }
}

TEST(FontSizes, PointsAndPixelsAtTheScreensResolution) {
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  // The numbers below hold at this resolution alone, so any other display stops the test here
  // instead of failing each conversion.
  ASSERT_EQ(dpi, 96) << "the test display has 96 dots per inch";
  // 12 points are 12 * 96 / 72 = 16 pixels, negative because a negative font height in Windows
  // measures the character and not the cell. Backwards, 11 pixels are 11 * 72 / 96 = 8.25 points,
  // given as 8.
  EXPECT_EQ(PointsToPixels(12), -16);
  EXPECT_EQ(PixelsToPoints(-16), 12);
  EXPECT_EQ(PixelsToPoints(-11), 8);
}

// ---------------------------------------------------------------------------------------
// Debug log lines
// ---------------------------------------------------------------------------------------
TEST(DebugLogLines, EachKindWithItsTextsAndQuestionMarksForWhatIsMissing) {
  char component[] = "Addierer", input[] = "Wert", error[] = "Division durch Null";
  // Format 3 has a name, format 5 is listed without one, and 99, used further down, is not listed
  // at all; the last two must both read as question marks.
  const FormatListEntry8 formats[] = {{3, "Integer"}, {5, nullptr}};
  // An error entry carries the address of its text in an integer member, so the text must stay
  // alive until the entry has been described.
  auto pointer = [](char* text) { return static_cast<int>(reinterpret_cast<intptr_t>(text)); };
  struct Case {
    const char* what;
    LogEntry entry;
    const char* event;
    const char* information;
  };
  // The numbers of an entry change meaning with its kind. For an error the first is the severity
  // and the second the text's address; for a hierarchy change they are the levels left and
  // entered, followed by the Subzentrum; for a message they are the Subzentrum, the pin and the
  // format. An unknown kind or severity gives two empty texts, not question marks.
  const Case cases[] = {
      {"error", {LOGKIND_ERROR, 2, pointer(error), 0, nullptr, nullptr, 0}, "Bausteinfehler", "Division durch Null"},
      {"warning without a text", {LOGKIND_ERROR, 3, 0, 0, nullptr, nullptr, 0}, "Warnung", ""},
      {"hierarchy change", {LOGKIND_HIERARCHY, 1, 2, 7, component, input, 0}, "Hierarchiewechsel",
       "von 1 nach 2; Subzentrum: 7; Modan: Addierer; Eingang: Wert"},
      {"message to an input", {LOGKIND_INPUT, 4, 2, 3, component, input, 0}, "Nachricht an Eingang",
       "Subzentrum: 4; Modan: Addierer; Eingang: 2; Funktion: Wert; Format: Integer"},
      {"input without texts and unknown format", {LOGKIND_INPUT, 4, 2, 99, nullptr, nullptr, 0},
       "Nachricht an Eingang", "Subzentrum: 4; Modan: ???; Eingang: 2; Funktion: ???; Format: ???"},
      {"format without a name", {LOGKIND_OUTPUT, 1, 0, 5, component, nullptr, 0}, "Nachricht von Ausgang",
       "Subzentrum: 1; Modan: Addierer; Ausgang: 0; Format: ???"},
      {"unknown kind", {9, 1, 2, 3, component, input, 0}, "", ""},
      {"unknown severity", {LOGKIND_ERROR, 7, 0, 0, nullptr, nullptr, 0}, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const LogLine line = DescribeLogEntry(c.entry, formats, 2);
    EXPECT_EQ(line.event, c.event);
    EXPECT_EQ(line.information, c.information);
  }
  // A long information text is cut.
  std::string longText(5000, 'x');
  // No format list is needed for an error entry, so null with a count of 0 is passed.
  const LogEntry longEntry{LOGKIND_ERROR, 4, pointer(longText.data()), 0, nullptr, nullptr, 0};
  EXPECT_EQ(DescribeLogEntry(longEntry, nullptr, 0).information.size(), kLogInformationMax);
}

// ---------------------------------------------------------------------------------------
// Data sheet
// ---------------------------------------------------------------------------------------
TEST(DataSheet, CheckBoxesOfTheTypeFlags) {
  struct Case {
    int flags;
    bool noOpening, onePerLevel, oneFromLibrary, oneInHierarchy;
  };
  // Each flag that limits how often a type may occur also ticks the box against opening, besides
  // its own box. TYPEFLAG_SINGLEELEMENT has no box of its own and looks the same as
  // TYPEFLAG_NOOPEN.
  const Case cases[] = {{0, false, false, false, false},
                        {TYPEFLAG_NOOPEN, true, false, false, false},
                        {TYPEFLAG_ONEPERLEVEL, true, true, false, false},
                        {TYPEFLAG_ONEPERLEVELLIB, true, false, true, false},
                        {TYPEFLAG_ONEINHIERARCHY, true, false, false, true},
                        {TYPEFLAG_SINGLEELEMENT, true, false, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    const DataSheetFlags flags = DataSheetFlagsOf(c.flags);
    EXPECT_EQ(flags.noOpening, c.noOpening);
    EXPECT_EQ(flags.onePerLevel, c.onePerLevel);
    EXPECT_EQ(flags.oneFromLibrary, c.oneFromLibrary);
    EXPECT_EQ(flags.oneInHierarchy, c.oneInHierarchy);
  }
}

TEST(DataSheet, VendorTextsAreCutToTheirFields) {
  std::string longName(400, 'n'), longDate(80, '1');
  // The texts not set below stay null, which Fill() has to turn into empty strings, as the check
  // of the city shows.
  VendorRecord record{};
  record.texts[VENDOR_COMPANY] = longName.data();
  record.texts[VENDOR_CREATIONDATE] = longDate.data();
  VendorTexts texts;
  texts.Fill(&record);
  EXPECT_EQ(texts.texts[VENDOR_COMPANY].size(), 255u);
  EXPECT_EQ(texts.texts[VENDOR_CREATIONDATE].size(), 29u);
  EXPECT_EQ(texts.texts[VENDOR_CITY], "");
  // Filling from no record must also clear what the previous call left, or the sheet would show
  // the company of another component.
  texts.Fill(nullptr);
  EXPECT_EQ(texts.texts[VENDOR_COMPANY], "");
}

// ---------------------------------------------------------------------------------------
// File boxes and settings
// ---------------------------------------------------------------------------------------
TEST(FileBoxes, FilterFolderAndChosenFolder) {
  const std::string filter = FileFilter("Bitmap", "*.bmp");
  // The length is given because the text contains null characters, at which a plain literal would
  // end. It counts 12 for the shown name, 1 null, 5 for the pattern and 2 closing nulls, together
  // 20.
  EXPECT_EQ(filter, std::string("Bitmap *.bmp\0*.bmp\0\0", 20));
  EXPECT_EQ(DialogFolder("C:\\x\\"), "C:\\x");
  EXPECT_EQ(DialogFolder("C:\\x"), "C:\\x");
  EXPECT_EQ(DialogFolder(""), "");
  const std::string chosen = "C:\\data\\sym\\a.bmp";
  // The offset is where the file name begins: "C:\data\sym\" has 12 characters, so the folder is
  // the part before it, backslash included. An offset of 0 means that there is no folder part.
  EXPECT_EQ(FolderOfChoice(chosen, 12), "C:\\data\\sym\\");
  EXPECT_EQ(FolderOfChoice(chosen, 0), "");
  EXPECT_EQ(FolderOfChoice(chosen, 99), "") << "an offset past the path is no folder";
  // The window handle is appended in decimal, so the same setting gets a separate key for each
  // window.
  EXPECT_EQ(ViewValueKey("SorvsteinRaster", reinterpret_cast<HWND>(1234)), "SorvsteinRaster1234");
}

// The save box starts with the title of the path it is given, in that path's folder; a path
// without a folder, or none, starts in the default folder. A name typed there lands in it.
TEST(FileBoxes, TheSaveBoxStartsWithTheGivenPathsTitleAndFolder) {
  char temp[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, temp);
  // GetTempPathA returns a path that ends in a backslash, so the names can be appended directly.
  // The folders keep a closing backslash too, which the comparisons of path and offset below rely
  // on.
  const std::string given = std::string(temp) + "tolq_save_given\\";
  const std::string fallback = std::string(temp) + "tolq_save_default\\";
  for (const std::string& folder : {given, fallback})
    CreateDirectoryA(folder.c_str(), nullptr);
  struct Case {
    const char* what;
    std::string path;
    const char* proposedTitle;  // without its extension, which the system may hide
    std::string folder;         // where the typed name lands
  };
  const Case cases[] = {
      {"path with a folder", given + "alt.wvr", "alt", given},
      {"bare file name", "alt.wvr", "alt", fallback},
      {"no path", "", "", fallback},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The dialog replaces this string with the chosen path, so it works on a copy and the row
    // stays unchanged.
    std::string path = c.path;
    int offset = 0;
    std::string proposed;
    {
      // The driver has to exist before the box opens, because SaveFileDialog() does not return
      // until the box is answered. The braces end its life before the next row starts another one.
      tolq::testing::FileBoxDriver files("neu.wvr");
      offset = SaveFileDialog("Wevras", "*.wvr", fallback, "wvr", &path, 0);
      ASSERT_TRUE(files.Answered());
      EXPECT_EQ(files.OtherBoxes(), 0);
      proposed = files.Seen().proposedName;
    }
    // Comparing up to the first dot gives the same title whether or not the system shows
    // extensions; without a dot the whole name is taken.
    EXPECT_EQ(proposed.substr(0, proposed.find('.')), c.proposedTitle) << proposed;
    EXPECT_EQ(path, c.folder + "neu.wvr");
    // The returned offset points at the file name, which is the same as the length of the folder
    // with its backslash.
    EXPECT_EQ(offset, static_cast<int>(c.folder.size()));
  }
  // A directory must be empty to be removed this way, and it is, since the save box only returns a
  // name and creates no file.
  for (const std::string& folder : {given, fallback})
    RemoveDirectoryA(folder.c_str());
}

// ---------------------------------------------------------------------------------------
// Comment fonts
// ---------------------------------------------------------------------------------------
TEST(CommentFonts, StoredFontsThatCannotBeUsed) {
  struct Case {
    const char* what;
    LOGFONTA font;
    bool usable;
  };
  // Each font below is a copy of the default with one member changed, so a refusal can come from
  // that member alone.
  LOGFONTA good = DefaultCommentFont();
  LOGFONTA noName = good;
  noName.lfFaceName[0] = '\0';
  LOGFONTA unterminated = good;
  // Fills the whole array, leaving no terminating null; reading the name as a string would run
  // past its end.
  std::memset(unterminated.lfFaceName, 'A', sizeof unterminated.lfFaceName);
  LOGFONTA zeroHeight = good;
  zeroHeight.lfHeight = 0;
  LOGFONTA huge = good;
  huge.lfHeight = -40000;
  LOGFONTA tall = good;
  tall.lfHeight = 32767;
  // The limit applies to the size of the height regardless of sign: -40000 is refused, while
  // 32767, the largest signed 16-bit value, is still accepted.
  const Case cases[] = {{"default", good, true},          {"no face name", noName, false},
                        {"unterminated face", unterminated, false}, {"height 0", zeroHeight, false},
                        {"beyond 32767", huge, false},   {"32767", tall, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(CommentFontUsable(c.font), c.usable);
  }
}

}  // namespace
