/*
 * Checks and reshapes what is typed into a formatted input field, by category: number, date, time,
 * filtered text or mask. The key handlers touch no window; they take the text and selection as an
 * EditState and return a KeyOutcome with the changes. In a mask, OnKeyDown clears positions and
 * steps off literals, OnChar replaces one position, and OnKeyUp steps off the next literal, all of
 * them relying on MaskAccepts. ApplyFormat produces the display form through the Normalise
 * functions, and SendableText turns it back into plain text with a decimal point. The settings are
 * only read and no state is kept between calls.
 */
#include "InputFormat.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/NumberText.h"

namespace tolq::ui {
namespace {

// These symbols must stay in step with the switch in MaskAccepts. A symbol listed only here would
// refuse every character, so ApplyFormat would put the fill there each time.
constexpr char kPlaceholders[] = "#$09ANZa";
constexpr int kVirtualKeyDelete = VK_DELETE;
// This and kInvalidSeconds lie outside the ranges of IsValidTime, so assigning one makes the whole
// time invalid.
constexpr int kInvalidHours = 30;
constexpr int kInvalidSeconds = 99;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// IsCharAlphaA follows the Windows language setting, so letters beyond A to Z, such as umlauts,
// can count too.
bool IsAlpha(char c) { return IsCharAlphaA(c) != 0; }
bool IsAlphaNumeric(char c) { return IsCharAlphaNumericA(c) != 0; }
// strchr also finds the terminating zero, so a zero character has to be ruled out first.
bool IsPlaceholder(char c) { return c && std::strchr(kPlaceholders, c) != nullptr; }

// The value of the leading digits of text[from, from + count) (0 when none).
int Number(const std::string& text, std::size_t from, std::size_t count = std::string::npos) {
  // substr throws when the start lies beyond the end, so a missing part is answered with 0 here.
  if (from >= text.size())
    return 0;
  const std::string part = text.substr(from, count);
  int value = 0;
  for (char c : part) {
    // Checking before the multiplication keeps the value within int: it is at most 100000000 here,
    // which gives at most 1000000009. Further digits are ignored.
    if (!IsDigit(c) || value > 100000000)
      break;
    value = value * 10 + (c - '0');
  }
  return value;
}

// Positions are -1 until found. The count covers every separator, but only the first two positions
// are kept.
struct Separators {
  int count = 0;
  int first = -1;
  int second = -1;
};

Separators CountSeparators(const std::string& text, char separator) {
  Separators found;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != separator)
      continue;
    if (found.count == 0)
      found.first = static_cast<int>(i);
    else if (found.count == 1)
      found.second = static_cast<int>(i);
    ++found.count;
  }
  return found;
}

void ReplaceLast(std::string& text, char from, char to) {
  const std::size_t at = text.rfind(from);
  if (at != std::string::npos)
    text[at] = to;
}

void ReplaceFirst(std::string& text, char from, char to) {
  const std::size_t at = text.find(from);
  if (at != std::string::npos)
    text[at] = to;
}

// The value starts at 0, which is the result whenever ParseNumber stores nothing.
double ReadNumber(const std::string& text) {
  double value = 0;
  tolq::ParseNumber(text, &value);
  return value;
}

// Turns a fixed-point text into German notation: "-1234567.50" with 2 decimals becomes
// "-1.234.567,50". The sign is set aside so that it does not count as a digit.
std::string GroupDigits(const std::string& fixed, int decimals) {
  // The parts are read as positions in `fixed`, never copied through an assignment from a
  // literal (the compiler's copy checks lose track of the sizes there).
  const bool negative = !fixed.empty() && fixed[0] == '-';
  const std::size_t begin = negative ? 1 : 0;
  // Without a point, find returns npos and the minimum makes the whole text the integer part.
  const std::size_t point = std::min(fixed.find('.', begin), fixed.size());
  std::string result;
  if (negative)
    result.push_back('-');
  for (std::size_t i = begin; i < point; ++i) {
    // A group starts where the remaining integer digits are a multiple of three; the first digit
    // is excluded so that "123" does not become ".123".
    if (i > begin && (point - i) % 3 == 0)
      result.push_back('.');
    result.push_back(fixed[i]);
  }
  if (decimals > 0) {
    result.push_back(',');
    if (point < fixed.size())
      result.append(fixed, point + 1, std::string::npos);
  }
  return result;
}

// Yields the display form. As a percentage with 2 decimals, "0,5" is read as 0.5, fixed to "0.50",
// multiplied to "50.00" and shown as "50,00%".
std::string NormaliseNumber(const FormatSettings& settings, std::string text) {
  const bool percent = settings.format == kNumberPercent;
  // A percent text already in its display form is read back as its fraction first, so that
  // normalising it again leaves it unchanged.
  if (percent && text.find('%') != std::string::npos)
    text = PercentToNumber(settings, StripNumberText(settings, text));
  ReplaceLast(text, ',', '.');
  const int decimals = std::clamp(settings.decimals, 0, 100);
  std::string shown = tolq::FormatFixed(ReadNumber(text), decimals);
  // The fraction was already cut to the decimals above, so the percentage carries no more
  // precision than the fraction itself.
  if (percent)
    shown = tolq::FormatFixed(ReadNumber(shown) * 100.0, decimals);
  // GroupDigits writes the decimal comma itself; only the ungrouped text still needs its point
  // exchanged.
  if (settings.grouping)
    shown = GroupDigits(shown, decimals);
  else
    ReplaceLast(shown, '.', ',');
  if (percent)
    shown += "%";
  return shown;
}

// Reads day and month by position without dots ("2412") and by the dots otherwise ("24.12" or
// "24.12.2024"). Parts that cannot be read keep their starting values, 0 for day and month and -1
// for the year, and so fail the check before the output.
std::string NormaliseDate(const FormatSettings& settings, const std::string& text) {
  const Separators dots = CountSeparators(text, kDateSeparator);
  const int length = static_cast<int>(text.size());
  const int format = settings.format;
  const char* invalid = format == 0 ? "##.##." : "##.##.####";
  int day = 0, month = 0, year = -1;
  if (dots.count >= 3)
    return invalid;
  if (dots.count == 0) {
    if (length < 4)
      return invalid;
    day = Number(text, 0, 2);
    month = Number(text, 2, 2);
  } else {
    // A day part that is empty or longer than two characters leaves the day at 0, which
    // IsValidDate refuses.
    if (dots.first == 1 || dots.first == 2)
      day = Number(text, 0, static_cast<std::size_t>(dots.first));
    if (dots.count == 2) {
      const int between = dots.second - dots.first - 1;
      if (between == 1 || between == 2)
        month = Number(text, static_cast<std::size_t>(dots.first + 1), static_cast<std::size_t>(between));
    } else {
      const int after = length - dots.first - 1;
      if (after == 1 || after == 2)
        month = Number(text, static_cast<std::size_t>(dots.first + 1));
    }
  }
  if (format == 0) {
    // This format shows no year. Year 0 passes IsValidDate but is no leap year there, so February
    // ends at the 28th.
    year = 0;
  } else {
    // Without dots the year starts at the fifth character: "2412" takes the current year,
    // "24122024" reads 2024, and more than eight characters leave -1.
    if (dots.count == 0) {
      if (length == 4)
        year = settings.currentYear;
      else if (length >= 5 && length <= 8)
        year = Number(text, 4);
    } else if (dots.count == 2) {
      const int after = length - dots.second - 1;
      // A closing dot with nothing behind it, as in "24.12.", means the current year; more than
      // four characters leave the year at -1.
      if (after == 0)
        year = settings.currentYear;
      else if (after <= 4)
        year = Number(text, static_cast<std::size_t>(dots.second + 1));
    } else {
      year = settings.currentYear;
    }
    if (format == kDateFullYear && year >= 0) {
      if ((dots.count == 0 && length == 5) || (dots.count == 2 && length == 7))
        year = settings.currentYear / 10 * 10 + (text.back() - '0');
      else if ((dots.count == 0 && length == 6) || (dots.count == 2 && length == 8))
        year = settings.currentYear / 100 * 100 + Number(text, static_cast<std::size_t>(length - 2));
    }
  }
  // The year is tested for -1 first, and the placeholder text is returned instead of a partly read
  // date.
  if (year < 0 || !IsValidDate(day, month, year))
    return invalid;
  char shown[40];
  switch (format) {
    case 3: std::snprintf(shown, sizeof shown, "%.2d.%.2d.%04d", day, month, year); break;
    case 2: std::snprintf(shown, sizeof shown, "%.2d.%.2d.%d", day, month, year); break;
    case 1: std::snprintf(shown, sizeof shown, "%d.%d.%d", day, month, year); break;
    default: std::snprintf(shown, sizeof shown, "%d.%d.", day, month); break;
  }
  return shown;
}

// Reads hours and minutes by position without colons ("0930") and by the colons otherwise. Missing
// minutes or seconds count as 0, so both "9" and "9:" become "09:00", or "09:00:00" with seconds.
std::string NormaliseTime(const FormatSettings& settings, const std::string& text) {
  const Separators colons = CountSeparators(text, kTimeSeparator);
  const int length = static_cast<int>(text.size());
  const bool withSeconds = settings.format == kTimeWithSeconds;
  int hours = 0, minutes = 0, seconds = 0;
  if (colons.count < 3) {
    if (colons.count == 0) {
      hours = Number(text, 0, 2);
      minutes = Number(text, 2, 2);
    } else {
      hours = colons.first == 1 || colons.first == 2 ? Number(text, 0, static_cast<std::size_t>(colons.first))
                                                     : kInvalidHours;
      // Minutes end at the second colon or, without one, at the end of the text.
      const int end = colons.count == 2 ? colons.second : length;
      const int count = end - colons.first - 1;
      if (count == 1 || count == 2)
        minutes = Number(text, static_cast<std::size_t>(colons.first + 1), static_cast<std::size_t>(count));
    }
    if (withSeconds) {
      if (colons.count == 2) {
        const int after = length - colons.second - 1;
        seconds = after > 2 ? kInvalidSeconds : Number(text, static_cast<std::size_t>(colons.second + 1));
      } else if (colons.count == 0) {
        // Without colons the seconds start at the fifth character, so "093015" gives 15; a seventh
        // character makes the time invalid.
        if (length == 5 || length == 6)
          seconds = Number(text, 4);
        else if (length > 6)
          seconds = kInvalidSeconds;
      }
    }
  }
  char shown[40];
  if (!IsValidTime(hours, minutes, seconds))
    return withSeconds ? "##:##:##" : "##:##";
  if (withSeconds)
    std::snprintf(shown, sizeof shown, "%.2d:%.2d:%.2d", hours, minutes, seconds);
  else
    std::snprintf(shown, sizeof shown, "%.2d:%.2d", hours, minutes);
  return shown;
}

// The number rules of the mask placeholder '0'.
bool NumberPlaceholderAccepts(const FormatSettings& settings, const std::string& text, char character,
                              int position) {
  const std::string& mask = settings.mask;
  if (IsDigit(character))
    return true;
  if (character != '-' && character != '+' && character != ',')
    return false;
  // MaskAccepts calls this only for a position whose mask symbol is '0', so the search always
  // succeeds.
  const int firstZero = static_cast<int>(mask.find('0'));
  // The text may be shorter than the mask; positions beyond it read as a zero character that
  // matches nothing.
  auto textAt = [&](int i) { return i >= 0 && i < static_cast<int>(text.size()) ? text[i] : '\0'; };
  const bool signAtFirst = textAt(firstZero) == '-' || textAt(firstZero) == '+';
  if (character == '-' || character == '+') {
    if (position != firstZero)
      return false;
    return !signAtFirst || textAt(position) == '-' || textAt(position) == '+';
  }
  // Only one comma may stand on the '0' positions, but one at the typed position does not count
  // because it is being replaced.
  for (int i = 0; i < static_cast<int>(mask.size()); ++i)
    if (mask[i] == '0' && textAt(i) == ',' && i != position)
      return false;
  // A comma needs a '0' position on both sides, and a first one occupied by a sign does not count.
  // With mask "000" a comma is accepted at position 1 after "1" but refused there after "-".
  bool zeroBefore = false, zeroAfter = false;
  for (int i = 0; i < static_cast<int>(mask.size()); ++i) {
    if (mask[i] != '0' || (i == firstZero && signAtFirst))
      continue;
    if (i < position)
      zeroBefore = true;
    if (i > position)
      zeroAfter = true;
  }
  return zeroBefore && zeroAfter;
}

// Decides from the text before the key takes effect, comparing the caret with the separators to
// see whether the digit group being typed in still has room.
bool DateOrTimeAccepts(const FormatSettings& settings, const EditState& state, char character) {
  const bool date = settings.category == kCategoryDate;
  const char separator = date ? kDateSeparator : kTimeSeparator;
  if (!IsDigit(character) && character != separator)
    return false;
  const std::string& text = state.text;
  const int caret = state.start;
  const int length = static_cast<int>(text.size());
  Separators found;
  const bool wholeSelected = state.start == 0 && state.end >= length && state.end > state.start;
  if (!text.empty() && !wholeSelected)
    found = CountSeparators(text, separator);
  const int k = found.count, p1 = found.first, p2 = found.second;
  // The maximum is the digit count of a text typed without separators: 4 for day and month or
  // hours and minutes, 8 with a four-digit year, 6 with seconds.
  int maximum = 4;
  if (date)
    maximum = settings.format == 0 ? 4 : 8;
  else
    maximum = settings.format == 0 ? 4 : 6;
  const bool shortForm = settings.format == 0;
  if (character == separator) {
    if (caret == 0 || text.empty())
      return false;
    // The first separator must come while the text has at most two characters, as day or hours
    // have no more digits.
    if (k == 0)
      return length <= 2;
    if (k == 2)
      return false;
    if (k >= 3)
      return true;
    // The short time has a single colon, whereas the short date also ends with a dot and may take
    // a second one.
    if (!date && shortForm)
      return false;
    return !((caret < p1 && p1 == caret + 1) || caret == p1 + 1 || caret > p1 + 3);
  }
  if (k == 0)
    return length != maximum;
  if (k >= 3)
    return true;
  // From here on a group accepts a digit while it holds at most one. The distance to the separator
  // includes the separator itself, hence p1 < 2 for the first group but differences up to 2 for
  // later ones.
  if (caret <= p1)
    return p1 < 2;
  if (k == 1)
    return length - p1 <= 2;
  if (caret <= p2)
    return p2 - p1 <= 2;
  if (shortForm)
    return false;
  // A difference of 4 means three year digits are present and a fourth still fits; seconds stop at
  // two.
  return date ? length - p2 <= 4 : length - p2 <= 2;
}

// Letters are compared as plain A to Z and a to z, so umlauts pass only in format 0. An unlisted
// format refuses everything, which makes ApplyFormat return an empty text.
bool TextFilterAccepts(int format, char c) {
  const bool digit = IsDigit(c), upper = c >= 'A' && c <= 'Z', lower = c >= 'a' && c <= 'z', space = c == ' ';
  switch (format) {
    case 0: return true;
    case 1: return space || digit || upper || lower;
    case 2: return space || digit || upper;
    case 3: return space || digit || lower;
    case 4: return space || upper || lower;
    case 5: return space || upper;
    case 6: return space || lower;
    case 7: return digit;
    case 8: return digit || c == '.';
    default: return false;
  }
}

// The number pad has virtual key codes of its own, while those of the upper row equal the digit
// characters.
bool IsDigitKey(int key) { return (key >= '0' && key <= '9') || (key >= VK_NUMPAD0 && key <= VK_NUMPAD9); }

// Start and end are set together, so any selection collapses to a caret.
void SetCaret(KeyOutcome& outcome, int position) {
  outcome.state.start = outcome.state.end = position;
  outcome.selectionChanged = true;
}

}  // namespace

// The month is checked before it indexes the day table. Years divisible by 100 are leap years only
// when divisible by 400 (2000 is, 1900 is not), and year 0 never is.
bool IsValidDate(int day, int month, int year) {
  if (day <= 0 || month <= 0 || month > 12 || year < 0)
    return false;
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = year != 0 && ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0);
  const int days = month == 2 && leap ? 29 : kDays[month - 1];
  return day <= days;
}

// Hour 24 is accepted as well as hour 0.
bool IsValidTime(int hours, int minutes, int seconds) {
  return hours >= 0 && hours <= 24 && minutes >= 0 && minutes <= 59 && seconds >= 0 && seconds <= 59;
}

// Tells whether a character may stand at a mask position. Literals and positions outside the mask
// refuse every character; the key handlers depend on that to leave literals untouched.
bool MaskAccepts(const FormatSettings& settings, const std::string& text, char character, int position) {
  if (position < 0 || position >= static_cast<int>(settings.mask.size()))
    return false;
  const char c = character;
  switch (settings.mask[position]) {
    case '9': return IsDigit(c);
    case '#': return IsAlphaNumeric(c) || c == ' ' || c == ',' || c == '-' || c == '+';
    case 'N': return IsAlphaNumeric(c) || c == ' ';
    case 'A': return (IsAlpha(c) && IsCharUpperA(c)) || c == ' ';
    case 'a': return (IsAlpha(c) && IsCharLowerA(c)) || c == ' ';
    case 'Z': return IsAlpha(c) || c == ' ';
    case '$': return true;
    case '0': return NumberPlaceholderAccepts(settings, text, c, position);
    default: return false;
  }
}

// Filters single keys for the categories without a mask. A number takes a minus only at the very
// start and a comma only while the text has none; grouping points cannot be typed, since
// NormaliseNumber adds them.
bool FormatAccepts(const FormatSettings& settings, const EditState& state, char character) {
  switch (settings.category) {
    case kCategoryNumber:
      if (IsDigit(character))
        return true;
      if (character == '-')
        return state.start == 0;
      if (character == ',')
        return state.text.find(',') == std::string::npos;
      return false;
    case kCategoryDate:
    case kCategoryTime:
      return DateOrTimeAccepts(settings, state, character);
    case kCategoryText:
      return TextFilterAccepts(settings.format, character);
    default:
      return false;
  }
}

// An empty text stays empty, so a cleared field does not turn into a zero or a placeholder date.
std::string NormaliseText(const FormatSettings& settings, const std::string& text) {
  if (text.empty())
    return text;
  switch (settings.category) {
    case kCategoryNumber: return NormaliseNumber(settings, text);
    case kCategoryDate: return NormaliseDate(settings, text);
    case kCategoryTime: return NormaliseTime(settings, text);
    default: return text;
  }
}

// Turns "1.234,50" into "1234.50". Points are removed only with grouping on, and before the comma
// becomes a point, or the decimal point would be lost too. A percent sign stays in the text.
std::string StripNumberText(const FormatSettings& settings, const std::string& text) {
  if (settings.category != kCategoryNumber)
    return text;
  std::string stripped = text;
  if (settings.grouping)
    stripped.erase(std::remove(stripped.begin(), stripped.end(), '.'), stripped.end());
  ReplaceFirst(stripped, ',', '.');
  return stripped;
}

// Turns "50,00" into "0,50" with 2 decimals: comma to point, times 0.01, fixed to the decimals and
// back to a comma. Other formats return the text unchanged.
std::string PercentToNumber(const FormatSettings& settings, const std::string& text) {
  if (settings.category != kCategoryNumber || settings.format != kNumberPercent)
    return text;
  std::string number = text;
  ReplaceFirst(number, ',', '.');
  std::string fraction = tolq::FormatFixed(ReadNumber(number) * 0.01, std::clamp(settings.decimals, 0, 100));
  ReplaceFirst(fraction, '.', ',');
  return fraction;
}

std::string ApplyFormat(const FormatSettings& settings, const std::string& text) {
  switch (settings.category) {
    case kCategoryMask: {
      // The result always has the length of the mask. The text is read at the same indexes,
      // literals included, so with mask "99.99" and fill '_' the text "12.3" becomes "12.3_".
      std::string laid;
      for (int i = 0; i < static_cast<int>(settings.mask.size()); ++i) {
        const char m = settings.mask[i];
        if (!IsPlaceholder(m)) {
          laid.push_back(m);
          continue;
        }
        const bool reaches = i < static_cast<int>(text.size());
        laid.push_back(reaches && MaskAccepts(settings, text, text[i], i) ? text[i] : settings.fill);
      }
      return laid;
    }
    case kCategoryText: {
      std::string kept;
      for (char c : text)
        if (TextFilterAccepts(settings.format, c))
          kept.push_back(c);
      return kept;
    }
    default:
      return NormaliseText(settings, text);
  }
}

// Undoes the display form for output: a mask text "12.3_" is sent as "123", a grouped "1.234,50"
// as "1234.50" and "50,00%" as "0.50". Dates, times and filtered texts go out as they are.
std::string SendableText(const FormatSettings& settings, const std::string& text) {
  std::string sent;
  if (settings.category == kCategoryMask) {
    for (int i = 0; i < static_cast<int>(text.size()); ++i)
      if (i < static_cast<int>(settings.mask.size()) && IsPlaceholder(settings.mask[i]) && text[i] != settings.fill &&
          MaskAccepts(settings, text, text[i], i))
        sent.push_back(text[i]);
    return sent;
  }
  if (settings.category != kCategoryNumber)
    return text;
  sent = text;
  // Only the display form ("50,00%") is turned back; a focused field shows the fraction.
  if (settings.format == kNumberPercent && sent.find('%') != std::string::npos)
    sent = PercentToNumber(settings, StripNumberText(settings, sent));
  else if (settings.grouping)
    sent = StripNumberText(settings, sent);
  ReplaceLast(sent, ',', '.');
  return sent;
}

// Gives the next position past a run of literals, or -1 when the caret is not on a literal or the
// run reaches the start of the mask. In "99.99" position 2 leads to 3 going right and to 1 going
// left. Going right past closing literals gives the mask's length, not -1.
int SkipMaskLiterals(const FormatSettings& settings, int position, int direction) {
  const int size = static_cast<int>(settings.mask.size());
  if (position < 0 || position >= size)
    return -1;
  int literals = 0;
  for (int i = position; i >= 0 && i < size && !IsPlaceholder(settings.mask[i]); i += direction)
    ++literals;
  if (literals == 0)
    return -1;
  const int moved = position + direction * literals;
  return moved < 0 ? -1 : moved;
}

KeyOutcome OnChar(const FormatSettings& settings, const EditState& state, char character) {
  KeyOutcome outcome;
  outcome.state = state;
  if (settings.category != kCategoryMask) {
    // Backspace arrives as a character too and would fail the filters, so it is let through
    // explicitly.
    outcome.pass = FormatAccepts(settings, state, character) || character == kBackspace;
    return outcome;
  }
  const int position = state.start;
  outcome.pass = MaskAccepts(settings, state.text, character, position);
  if (outcome.pass) {
    // The typed character replaces the one under the caret.
    outcome.state.start = position;
    outcome.state.end = position + 1;
    outcome.selectionChanged = true;
  }
  return outcome;
}

// Handles what must happen before a character arrives. In dates and times it removes a partial
// selection without losing its separators; in a mask it overwrites with the fill character instead
// of deleting, so that the text keeps its length and stays aligned with the mask.
KeyOutcome OnKeyDown(const FormatSettings& settings, const EditState& state, int key) {
  KeyOutcome outcome;
  outcome.state = state;
  std::string text = state.text;
  const int length = static_cast<int>(text.size());
  const int s = std::clamp(state.start, 0, length), e = std::clamp(state.end, 0, length);
  if (settings.category == kCategoryDate || settings.category == kCategoryTime) {
    const bool applies = IsDigitKey(key) || (settings.category == kCategoryDate && key == kVirtualKeyDelete);
    if (!applies || s >= e)
      return outcome;
    // A fully selected text has no separators worth keeping, so this code leaves it unchanged.
    if (s == 0 && e >= length)
      return outcome;
    const char separator = settings.category == kCategoryDate ? kDateSeparator : kTimeSeparator;
    const int kept = static_cast<int>(std::count(text.begin() + s, text.begin() + e, separator));
    std::string edited = text.substr(0, static_cast<std::size_t>(s));
    // Separators are put back only when text follows the selection. Selecting "03." in
    // "12.03.2024" gives "12..2024" with the caret at 3; a selection up to the end is simply cut
    // off. The typed digit is not inserted here.
    if (e < length) {
      if (kept == 1 || kept == 2)
        edited.append(static_cast<std::size_t>(kept), separator);
      edited += text.substr(static_cast<std::size_t>(e));
    }
    outcome.state.text = edited;
    outcome.changed = true;
    outcome.pass = false;
    SetCaret(outcome, s);
    return outcome;
  }
  if (settings.category != kCategoryMask)
    return outcome;
  const char fill = settings.fill;
  // Literals are never admitted, nor are fill characters their placeholder refuses. The text is
  // captured by reference, so the rules for '0' see positions already cleared in the same step.
  auto admitted = [&](int i) { return i < length && MaskAccepts(settings, text, text[i], i); };
  if (key == VK_BACK) {
    outcome.pass = false;
    if (e <= s) {
      // Searches left for the first character that can be cleared, skipping literals. In "12.__"
      // with mask "99.99" and the caret at 3, the '2' is cleared and the caret moves to 1.
      for (int i = s - 1; s <= length && i >= 0; --i) {
        if (admitted(i)) {
          text[i] = fill;
          outcome.state.text = text;
          outcome.changed = true;
          SetCaret(outcome, i);
          break;
        }
      }
    } else {
      // The caret goes to the lowest position cleared; if nothing in the selection could be
      // cleared, text and selection stay as they were.
      int lowest = -1;
      for (int i = s; i < e; ++i)
        if (admitted(i)) {
          text[i] = fill;
          if (lowest < 0)
            lowest = i;
        }
      if (lowest >= 0) {
        outcome.state.text = text;
        outcome.changed = true;
        SetCaret(outcome, lowest);
      }
    }
    return outcome;
  }
  if (key == kVirtualKeyDelete) {
    outcome.pass = false;
    if (s >= length)
      return outcome;
    // Delete clears at or after the caret and leaves the caret at the start of the selection;
    // unlike Backspace, it does not search for a character to clear.
    if (e <= s) {
      if (admitted(s))
        text[s] = fill;
    } else {
      for (int i = s; i < e; ++i)
        if (admitted(i))
          text[i] = fill;
    }
    outcome.state.text = text;
    outcome.changed = true;
    SetCaret(outcome, s);
    return outcome;
  }
  const bool typing = (key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z') || (key >= 0x2B && key <= 0x2D) ||
                      (key >= VK_OEM_PLUS && key <= VK_OEM_MINUS);
  if (!typing)
    return outcome;
  // A caret on a literal moves to the next placeholder; the key then types there.
  if (const int skipped = SkipMaskLiterals(settings, s, 1); skipped >= 0) {
    SetCaret(outcome, skipped);
    return outcome;
  }
  const int start = s;
  // Only a selection inside the text is handled from here on; a bare caret is left to OnChar.
  if (state.end <= start || state.end > length)
    return outcome;
  const char typed = static_cast<char>(key);
  // The key code of a letter equals its capital, so a placeholder for small letters refuses it and
  // gets the fill. The caret stays on this position, so an OnChar that follows types over it.
  text[start] = MaskAccepts(settings, text, typed, start) ? typed : fill;
  for (int i = e - 1; i > start; --i)
    if (admitted(i))
      text[i] = fill;
  outcome.state.text = text;
  outcome.changed = true;
  outcome.pass = false;
  SetCaret(outcome, start);
  return outcome;
}

// Moves the caret off a literal once the key is released. With mask "99.99", a caret that reached
// position 2 after the second digit goes on to 3, while the left arrow takes it to 1.
KeyOutcome OnKeyUp(const FormatSettings& settings, const EditState& state, int key, bool shift) {
  KeyOutcome outcome;
  outcome.state = state;
  if (settings.category != kCategoryMask || shift || key == VK_SHIFT || key == VK_TAB)
    return outcome;
  const int position = state.start;
  std::string text = state.text;
  if (MaskAccepts(settings, text, static_cast<char>(key), position)) {
    // The code of the Delete key equals the character '.', which only the placeholder '$' accepts,
    // so this branch is reached only there.
    if (key == kVirtualKeyDelete && position < static_cast<int>(text.size())) {
      text[position] = settings.fill;
      outcome.state.text = text;
      outcome.changed = true;
      outcome.pass = false;
    }
    return outcome;
  }
  const int moved = SkipMaskLiterals(settings, position, key == VK_LEFT ? -1 : 1);
  // Without literals to skip, or with none but literals up to the start, the caret stays where it
  // is and any selection collapses.
  SetCaret(outcome, moved >= 0 ? moved : position);
  outcome.pass = false;
  return outcome;
}

}  // namespace tolq::ui
