// The rules of the report library that are pure: the page placeholders, the paper sizes, the
// margins as typed, the String data of the wire and the catalogue.
#include <gtest/gtest.h>

#include <string>

#include "LabelField.h"
#include "PaperFormats.h"
#include "PrintPage.h"
#include "ReptLibrary.h"

namespace {

using namespace tolq::rept;

// Checks the report library's free functions, most of them with tables of inputs and expected
// results that need neither a window nor the fixture. SCOPED_TRACE names the failing row. Page
// sizes and margins share one unit, a quarter of a millimetre: 20 typed as a margin is stored as
// 80, and a page 840 wide measures 210 mm.
TEST(PagePlaceholders, AreReplacedOnlyWhenWhole) {
  const struct {
    const char* text;
    const char* drawn;
  } cases[] = {
      {"Seite [PAGE] von [PAGES]", "Seite 0 von 1"},
      {"[PAGE][PAGES]", "01"},
      {"[PAGE", "[PAGE"},
      {"[X]", "[X]"},
      {"a[[PAGE]", "a[0"},
      {"[PAGES", "[PAGES"},
      {"", ""},
      {"[page]", "[page]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ExpandPagePlaceholders(c.text, 0, 1), c.drawn);
  }
  EXPECT_EQ(ExpandPagePlaceholders("[PAGE]/[PAGES]", 12, -3), "12/-3");
  // Placeholders whose numbers are longer than they are: the text grows past its own length.
  std::string placeholders;
  for (int i = 0; i < 50; ++i)
    placeholders += "[PAGE]";
  // 50 placeholders of 6 characters make 300, their numbers of 10 digits make 500.
  EXPECT_EQ(ExpandPagePlaceholders(placeholders, 1234567890, 1), [] {
    std::string digits;
    for (int i = 0; i < 50; ++i)
      digits += "1234567890";
    return digits;
  }());
}

TEST(PaperSizes, FollowFormatAndOrientation) {
  const struct {
    int paper;
    int orientation;
    LONG width, height;
  } cases[] = {
      {9, kPortrait, 840, 1188},  {9, kLandscape, 1188, 840}, {1, kPortrait, 863, 1117},
      {25, kPortrait, 2235, 3454}, {8, kLandscape, 1680, 1188}, {41, kPortrait, 863, 1320},
      {9, 0, 840, 1188},  // any orientation but landscape is portrait
      {35, kPortrait, 704, 500},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.paper << "/" << c.orientation);
    // The ASSERT guards the dereferences below it.
    const auto size = PaperSize(c.paper, c.orientation);
    ASSERT_TRUE(size.has_value());
    EXPECT_EQ(size->cx, c.width);
    EXPECT_EQ(size->cy, c.height);
  }
  // The numbers directly outside the range 1 to 41 are included, 0 and 42.
  for (int outside : {0, 42, -1, 256})
    EXPECT_FALSE(PaperSize(outside, kPortrait).has_value()) << outside;
  // Walks the whole range, so a gap or an entry out of place in the format table would show.
  for (int number = kFirstPaper; number <= kLastPaper; ++number)
    EXPECT_EQ(FindPaperFormat(number)->number, number);
}

TEST(Margins, TypedTextsAreUnsignedMillimetres) {
  // Reading stops at the first character that is no digit, so "15.9" is 15 and is stored as 60.
  // Numbers too large are capped at 536870911, since four times that, 2147483644, still fits a
  // signed 32-bit value.
  const struct {
    const char* text;
    std::int32_t stored;
  } cases[] = {
      {"20", 80},  {"0", 0},          {"-5", 0},   {"abc", 0},
      {"", 0},     {"99999999", 399999996}, {"15.9", 60}, {" 7", 28},
      {"99999999999999", 536870911 * 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(MarginFromText(c.text), c.stored);
  }
}

TEST(Margins, LeavingNoRoomDrawNoFrame) {
  const RECT page{0, 0, 840, 1188};
  PrintSettings settings = DefaultPrintSettings();
  RECT margin{};
  ASSERT_TRUE(MarginRect(page, settings, &margin));
  // The default margins are 60 on each side: 840 - 60 = 780 and 1188 - 60 = 1128.
  const RECT expected{60, 60, 780, 1128};
  EXPECT_TRUE(EqualRect(&margin, &expected));
  // 500 + 340 is exactly the page width of 840, so a remaining width of zero already counts as no
  // room.
  settings.marginLeft = 500;
  settings.marginRight = 340;
  EXPECT_FALSE(MarginRect(page, settings, &margin)) << "no width left";
  settings = DefaultPrintSettings();
  // Added in 32 bits the two margins would wrap to -2 and seem to leave plenty of room.
  settings.marginTop = 0x7FFFFFFF;
  settings.marginBottom = 0x7FFFFFFF;
  EXPECT_FALSE(MarginRect(page, settings, &margin)) << "no overflow turns it round";
}

TEST(WireStrings, AreReadUpToLengthAndTerminator) {
  // The usable length is the smaller of the stated length and the distance to the terminator; a
  // null text or a negative length gives 0.
  const struct {
    StringDatum datum;
    int usable;
  } cases[] = {
      {{3, "abc"}, 3}, {{10, "abc"}, 3}, {{2, "abc"}, 2}, {{0, "abc"}, 0}, {{5, nullptr}, 0}, {{-1, "abc"}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.datum.length);
    EXPECT_EQ(UsableLength(c.datum), c.usable);
  }
}

TEST(Catalogue, CreatesTheFourTypesAndRefusesTheRest) {
  const struct {
    int type;
    HRESULT result;
  } cases[] = {
      {kTypeLabel, S_OK}, {kTypeTextField, S_OK}, {kTypePrintPage, S_OK}, {kTypeFrame, S_OK},
      {kTypeList, E_FAIL}, {kTypeList2, E_FAIL}, {7, E_FAIL}, {0, E_FAIL}, {-1, E_FAIL},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    // Starts as null so that a refused type can be seen to leave it null; deleting null does
    // nothing, so the loop needs no separate path.
    CElemObjectUnknown* element = nullptr;
    EXPECT_EQ(CreateReportElement(c.type, &element), c.result);
    EXPECT_EQ(element != nullptr, c.result == S_OK);
    delete element;
  }
  EXPECT_EQ(kReportClassCount, 6);
}

}  // namespace
