// Input formats of the edit fields: which characters may be typed, how keys edit the text,
// and the display form a text is rewritten into. Pure logic on a text, its selection and the
// field's format settings; the edit field (Textbox.h) feeds it the control's keys.
//
// Categories (FormatCategory) and their formats (EditFormat):
//   0 number: 0 general, 1 percent          1 date: 0 "3.4.", 1 "3.4.97", 2 "03.04.97", 3 "03.04.1997"
//   2 time: 0 hh:mm, 1 hh:mm:ss             3 text: character sets 0-8
//   4 user-defined: a mask ("99.99.9999") and a fill character
// Mask placeholders: 9 digit; # letter, digit, space, ',', '-', '+'; N letter, digit, space;
// A upper-case letter or space; a lower-case letter or space; Z letter or space; $ anything;
// 0 digit, sign or decimal comma under the number rules; every other character is a literal.
// Numbers are shown with ',' as decimal point and '.' grouping; a percent field shows its
// value times 100 with "%" and is read back as the fraction.
#pragma once
#include <string>

namespace tolq::ui {

enum FormatCategory : int {
  kCategoryNumber = 0,
  kCategoryDate = 1,
  kCategoryTime = 2,
  kCategoryText = 3,
  kCategoryMask = 4,
};
inline constexpr int kNumberPercent = 1;
inline constexpr int kTimeWithSeconds = 1;
inline constexpr int kDateFullYear = 3;
inline constexpr char kDateSeparator = '.';
inline constexpr char kTimeSeparator = ':';
inline constexpr char kBackspace = 8;

struct FormatSettings {
  int category = kCategoryText;
  int format = 0;
  int decimals = 0;
  bool grouping = false;
  std::string mask = "99999";
  char fill = ' ';
  int currentYear = 2000;
};

// A text with its selection [start, end).
struct EditState {
  std::string text;
  int start = 0;
  int end = 0;
};

// What a key does: passed on to the control or swallowed; with `changed` the text and the
// selection of `state` are to be set first.
struct KeyOutcome {
  bool pass = true;
  bool changed = false;
  bool selectionChanged = false;
  EditState state;
};

bool IsValidDate(int day, int month, int year);
bool IsValidTime(int hours, int minutes, int seconds);

bool MaskAccepts(const FormatSettings& settings, const std::string& text, char character, int position);
bool FormatAccepts(const FormatSettings& settings, const EditState& state, char character);

// The display form of categories 0 to 2; other categories and empty texts unchanged.
std::string NormaliseText(const FormatSettings& settings, const std::string& text);
// Category 0: grouping dots removed (with grouping on), then the first ',' becomes '.'.
std::string StripNumberText(const FormatSettings& settings, const std::string& text);
// Category 0 percent: the shown percentage as the fraction, with ',' ("50,00%" -> "0,50").
std::string PercentToNumber(const FormatSettings& settings, const std::string& text);
// After a text was set or the settings changed: category 4 lays the text over the mask,
// 0 to 2 normalise, 3 drops the characters the filter refuses.
std::string ApplyFormat(const FormatSettings& settings, const std::string& text);
// The text an edit field sends: category 4 only the typed characters, category 0 the number
// with '.' as decimal point (a percent as its fraction).
std::string SendableText(const FormatSettings& settings, const std::string& text);
// The caret moved over literals from `position` in the direction (-1 or +1); -1 when it
// does not move.
int SkipMaskLiterals(const FormatSettings& settings, int position, int direction);

KeyOutcome OnChar(const FormatSettings& settings, const EditState& state, char character);
KeyOutcome OnKeyDown(const FormatSettings& settings, const EditState& state, int virtualKey);
KeyOutcome OnKeyUp(const FormatSettings& settings, const EditState& state, int virtualKey, bool shift);

}  // namespace tolq::ui
