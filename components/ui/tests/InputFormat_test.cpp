/*
 * Checks the input-format functions against tables of settings, input texts and expected results.
 * The functions take the settings and the field's text as arguments and return their result, so no
 * window is needed. Where several keys are played in a row, the test carries the returned state
 * into the next call itself. Other tests chain functions, using the shown text of one as the input
 * of the next, because a value has to survive display, focus and sending.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "InputFormat.h"

namespace {
using namespace tolq::ui;

// The current year is fixed at 2026, so that dates completed from a day and month give the same
// text whenever the tests run. The mask is not set here; mask tests fill it in afterwards.
FormatSettings Settings(int category, int format, int decimals = 0, bool grouping = false) {
  FormatSettings settings;
  settings.category = category;
  settings.format = format;
  settings.decimals = decimals;
  settings.grouping = grouping;
  settings.currentYear = 2026;
  return settings;
}

TEST(InputFormat, NormalisedTexts) {
  struct Case {
    FormatSettings settings;
    const char* text;
    const char* shown;
  };
  // A percentage is made from the fraction after it is brought to two decimals: "0,127" counts as
  // 0,13 and shows as "13,00%", not "12,70%". A date without a year is checked against 2026, so
  // "29.2." fails because that February has 28 days. A two-digit year gets 20 in front only in the
  // long format: "010197" becomes 2097, while formats 1 and 2 keep "97".
  const Case cases[] = {
      {Settings(kCategoryNumber, 0, 2, true), "1234567,891", "1.234.567,89"},
      {Settings(kCategoryNumber, 0, 0, true), "-1234", "-1.234"},
      {Settings(kCategoryNumber, 0, 0, true), "-123", "-123"},
      {Settings(kCategoryNumber, 0, 2, false), "12,5", "12,50"},
      {Settings(kCategoryNumber, kNumberPercent, 2), "0,5", "50,00%"},
      {Settings(kCategoryNumber, kNumberPercent, 2), "0,127", "13,00%"},
      {Settings(kCategoryNumber, kNumberPercent, 2), "50,00%", "50,00%"},  // applied twice: unchanged
      {Settings(kCategoryDate, 3), "010197", "01.01.2097"},
      {Settings(kCategoryDate, 3), "1.1.", "01.01.2026"},
      {Settings(kCategoryDate, 3), "31.4.2026", "##.##.####"},
      {Settings(kCategoryDate, 3), "29.2.2028", "29.02.2028"},
      {Settings(kCategoryDate, 3), "29.2.2027", "##.##.####"},
      {Settings(kCategoryDate, 3), "0105", "01.05.2026"},
      {Settings(kCategoryDate, 1), "3.4.97", "3.4.97"},
      {Settings(kCategoryDate, 2), "3.4.97", "03.04.97"},
      {Settings(kCategoryDate, 0), "29.2.", "##.##."},
      {Settings(kCategoryDate, 0), "3.12", "3.12."},
      {Settings(kCategoryDate, 0), "3.4.5.6", "##.##."},
      {Settings(kCategoryDate, 0), "123", "##.##."},
      {Settings(kCategoryTime, 0), "1230", "12:30"},
      {Settings(kCategoryTime, 0), "24:00", "24:00"},
      {Settings(kCategoryTime, 0), "24:59", "24:59"},
      {Settings(kCategoryTime, 0), "25:00", "##:##"},
      {Settings(kCategoryTime, 0), ":30", "##:##"},
      {Settings(kCategoryTime, 0), "12:30:45:10", "00:00"},
      {Settings(kCategoryTime, 1), "12:30:456", "##:##:##"},
      {Settings(kCategoryTime, 1), "123045", "12:30:45"},
      {Settings(kCategoryTime, 1), "1230456", "##:##:##"},
      {Settings(kCategoryText, 0), "frei", "frei"},
      {Settings(kCategoryNumber, 0, 2), "", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(NormaliseText(c.settings, c.text), c.shown) << c.text;
}

TEST(InputFormat, FocusRoundTripsAndSentTexts) {
  const FormatSettings grouped = Settings(kCategoryNumber, 0, 2, true);
  // The third decimal is lost here, at display: "1234567,891" shows as "1.234.567,89", and what is
  // stripped or sent afterwards is made from that shown text.
  const std::string shown = NormaliseText(grouped, "1234567,891");
  EXPECT_EQ(StripNumberText(grouped, shown), "1234567.89");
  EXPECT_EQ(SendableText(grouped, shown), "1234567.89");
  const FormatSettings percent = Settings(kCategoryNumber, kNumberPercent, 2);
  // The focus text keeps the comma, unlike the sent text with its dot. Normalising "0,50" again
  // restores "50,00%", so entering and leaving the field does not change the value.
  EXPECT_EQ(PercentToNumber(percent, "50,00%"), "0,50");
  EXPECT_EQ(NormaliseText(percent, "0,50"), "50,00%");
  EXPECT_EQ(SendableText(percent, "50,00%"), "0.50");
  EXPECT_EQ(SendableText(percent, "0,50"), "0.50");  // a focused field shows the fraction already
  EXPECT_EQ(SendableText(Settings(kCategoryNumber, 0), "12,7"), "12.7");
  FormatSettings mask = Settings(kCategoryMask, 0);
  mask.mask = "99.99.9999";
  // The mask's dots are dropped, and so is the blank of the unfilled place: "01", "0" and "2026"
  // join to seven characters.
  EXPECT_EQ(SendableText(mask, "01.0 .2026"), "0102026");
}

TEST(InputFormat, ValidDatesAndTimes) {
  struct Date {
    int day, month, year;
    bool valid;
  };
  // 1900 divides by 100 but not by 400 and has no 29 February, while 2000 has one. Year 0 is
  // refused although it divides by 400.
  const Date dates[] = {{29, 2, 2028, true}, {29, 2, 1900, false}, {29, 2, 2000, true}, {29, 2, 0, false},
                        {31, 4, 2026, false}, {0, 1, 2026, false},  {1, 13, 2026, false}, {1, 1, -1, false}};
  for (const Date& d : dates)
    EXPECT_EQ(IsValidDate(d.day, d.month, d.year), d.valid) << d.day << "." << d.month << "." << d.year;
  EXPECT_TRUE(IsValidTime(24, 0, 0));
  EXPECT_FALSE(IsValidTime(25, 0, 0));
  EXPECT_FALSE(IsValidTime(12, 60, 0));
  EXPECT_FALSE(IsValidTime(12, 0, 99));
}

TEST(InputFormat, TypedCharactersByCategory) {
  struct Case {
    FormatSettings settings;
    const char* text;
    int start;
    char typed;
    bool passes;
  };
  // Backspace arrives as a character too, so it has to pass even in formats that refuse letters;
  // otherwise nothing could be deleted. For dates the caret decides: '3' at the front of "1."
  // makes "31.", which still has two digits.
  const Case cases[] = {
      {Settings(kCategoryNumber, 0), "12", 2, '3', true},
      {Settings(kCategoryNumber, 0), "12", 2, '-', false},
      {Settings(kCategoryNumber, 0), "", 0, '-', true},
      {Settings(kCategoryNumber, 0), "12", 2, ',', true},
      {Settings(kCategoryNumber, 0), "1,2", 3, ',', false},
      {Settings(kCategoryNumber, 0), "12", 2, 'a', false},
      {Settings(kCategoryNumber, 0), "12", 2, kBackspace, true},
      {Settings(kCategoryDate, 3), "1.2.", 4, '.', false},      // a third "."
      {Settings(kCategoryDate, 3), "12.", 0, '3', false},       // the first part would get three digits
      {Settings(kCategoryDate, 3), "1.", 0, '3', true},
      {Settings(kCategoryDate, 3), "12", 2, '.', true},
      {Settings(kCategoryDate, 3), "", 0, '.', false},
      {Settings(kCategoryDate, 0), "1234", 4, '5', false},      // four digits without separators at most
      {Settings(kCategoryTime, 0), "12:", 3, ':', false},       // ":" in a short time with one separator
      {Settings(kCategoryTime, 1), "12:3", 4, ':', true},
      {Settings(kCategoryTime, 0), "12:30", 5, '1', false},
      {Settings(kCategoryText, 7), "1", 1, 'a', false},
      {Settings(kCategoryText, 7), "1", 1, 0x16, false},        // Ctrl+V
      {Settings(kCategoryText, 7), "1", 1, kBackspace, true},
      {Settings(kCategoryText, 8), "1", 1, '.', true},
      {Settings(kCategoryText, 5), "A", 1, 'b', false},
      {Settings(kCategoryText, 6), "a", 1, 'b', true},
      {Settings(kCategoryText, 9), "a", 1, 'b', false},
  };
  for (const Case& c : cases) {
    // Start and end are equal, so each case types at a caret without a selection.
    const EditState state{c.text, c.start, c.start};
    EXPECT_EQ(OnChar(c.settings, state, c.typed).pass, c.passes)
        << "category " << c.settings.category << " text '" << c.text << "' typed " << int(c.typed);
  }
}

TEST(InputFormat, MaskCharacters) {
  FormatSettings settings = Settings(kCategoryMask, 0);
  settings.mask = "9#NAaZ$x";
  struct Case {
    char typed;
    int position;
    bool accepted;
  };
  // The position picks the character of the mask. Position 7 holds the literal 'x', which refuses
  // even an 'x', and position 8 lies behind the eight-character mask.
  const Case cases[] = {{'5', 0, true},  {'a', 0, false}, {'+', 1, true},  {'.', 1, false}, {' ', 2, true},
                        {',', 2, false}, {'B', 3, true},  {'b', 3, false}, {'b', 4, true},  {'B', 4, false},
                        {'q', 5, true},  {'1', 5, false}, {'%', 6, true},  {'x', 7, false}, {'1', 8, false}};
  for (const Case& c : cases)
    EXPECT_EQ(MaskAccepts(settings, "", c.typed, c.position), c.accepted) << c.typed << " at " << c.position;
}

TEST(InputFormat, NumberMaskSignAndComma) {
  FormatSettings settings = Settings(kCategoryMask, 0);
  settings.mask = "0000";
  struct Case {
    const char* text;
    char typed;
    int position;
    bool accepted;
  };
  // A sign fits only at the first place, where it may overwrite another sign. A comma needs places
  // on both sides, so 0 and 3 are refused. A second comma is refused at 2, but typing over the
  // existing one at 1 is allowed.
  const Case cases[] = {
      {"    ", '-', 0, true},  {"    ", '-', 1, false}, {"-   ", '+', 0, true},  {"    ", ',', 1, true},
      {"    ", ',', 0, false}, {"    ", ',', 3, false}, {"1,  ", ',', 2, false}, {"1,  ", ',', 1, true},
      {"-   ", ',', 1, false},  // the sign's place does not count as a digit before the comma
  };
  for (const Case& c : cases)
    EXPECT_EQ(MaskAccepts(settings, c.text, c.typed, c.position), c.accepted)
        << "'" << c.text << "' " << c.typed << " at " << c.position;
}

TEST(InputFormat, MaskLayoutAndTypingScript) {
  FormatSettings settings = Settings(kCategoryMask, 0);
  settings.mask = "99.99.9999";
  EditState field{ApplyFormat(settings, ""), 2, 2};
  EXPECT_EQ(field.text, "  .  .    ");
  // Key '1' with the caret on the first dot: the caret moves to the next placeholder.
  KeyOutcome down = OnKeyDown(settings, field, '1');
  EXPECT_TRUE(down.pass);
  EXPECT_EQ(down.state.start, 3);
  field = down.state;
  // Windows delivers the key-down before its character, and the test keeps that order. The
  // one-character selection makes the edit control replace the blank instead of inserting, which
  // keeps the text at the mask's length.
  KeyOutcome typed = OnChar(settings, field, '1');
  ASSERT_TRUE(typed.pass);
  EXPECT_EQ(typed.state.start, 3);
  EXPECT_EQ(typed.state.end, 4);  // the character under the caret is replaced
  field.text = "  .1 .    ";
  field.start = field.end = 4;
  // Backspace at 4 blanks the place at 3 and moves the caret there. The key must not pass, since
  // the returned state already holds the result and a real deletion would shift the dots.
  KeyOutcome back = OnKeyDown(settings, field, VK_BACK);
  EXPECT_FALSE(back.pass);
  EXPECT_EQ(back.state.text, "  .  .    ");
  EXPECT_EQ(back.state.start, 3);
  // Delete at a placeholder puts the fill character there.
  field.text = "12.1 .    ";
  field.start = field.end = 0;
  KeyOutcome erase = OnKeyDown(settings, field, VK_DELETE);
  EXPECT_EQ(erase.state.text, " 2.1 .    ");
  EXPECT_FALSE(OnChar(settings, field, 'x').pass);
  // Only the 1 remains: 'x' fits no digit place, and the 3 behind it is not moved up to fill the
  // gap.
  EXPECT_EQ(ApplyFormat(settings, "1x3"), "1 .  .    ");
}

TEST(InputFormat, DigitOverASelectedDateKeepsTheSeparators) {
  const FormatSettings settings = Settings(kCategoryDate, 3);
  struct Case {
    EditState state;
    int key;
    bool pass;
    const char* text;
  };
  // Positions 1 to 4 cover "2.0". Its two digits go and the dot stays, which leaves "1" + "." +
  // "3.2026"; the typed 5 is not part of this text.
  const Case cases[] = {
      {{"12.03.2026", 1, 4}, '5', false, "1.3.2026"},
      {{"12.03.2026", 1, 4}, VK_NUMPAD5, false, "1.3.2026"},  // the numeric pad as well
      {{"12.03.2026", 0, 10}, '5', true, "12.03.2026"},       // all selected: the key replaces it
      {{"12.03.2026", 3, 3}, '5', true, "12.03.2026"},        // no selection
  };
  for (const Case& c : cases) {
    const KeyOutcome outcome = OnKeyDown(settings, c.state, c.key);
    EXPECT_EQ(outcome.pass, c.pass);
    // The outcome's text counts only when it is marked as changed; otherwise the field keeps the
    // text it had.
    EXPECT_EQ(outcome.changed ? outcome.state.text : c.state.text, c.text);
  }
}

}  // namespace
