/*
 * Keeps the window's properties as texts in one flat list and turns them into numbers, flags or
 * answers when asked. Append copies rows of the static tables into the list. After that, reads and
 * writes by id go through FindIndex, a linear search in which the first match wins. SetText brings
 * booleans to "1" or "0", while the getters parse the stored text again on each call, so no parsed
 * number is kept that could go stale.
 */
#include "PropertyTable.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>

namespace tolq::wnd {

// The lengths come from sizeof less the terminator, which works only for string literals: "Font"
// gives 4. A char pointer here would give the size of the pointer instead.
#define TOLQ_PROPERTY(name, type, value, id) \
  {sizeof(name) - 1, name, type, sizeof(value) - 1, value, 1, id, 0}

// The values are texts throughout. The Font default is the four letters NULL, not a null pointer.
const PropertyDescriptor kAppWindowProperties[kBaseCount] = {
    TOLQ_PROPERTY("Caption", kTypeText, "Anwendungs-Fenster", kIdCaption),
    TOLQ_PROPERTY("Visible", kTypeBoolean, "1", kIdVisible),
    TOLQ_PROPERTY("Enabled", kTypeBoolean, "1", kIdEnabled),
    TOLQ_PROPERTY("BackColor", kTypeInteger, "-1", kIdBackColor),
    TOLQ_PROPERTY("ForeColor", kTypeInteger, "0", kIdForeColor),
    TOLQ_PROPERTY("Font", kTypeFont, "NULL", kIdFont),
    TOLQ_PROPERTY("Style", kTypeInteger, "0", kIdStyle),
    TOLQ_PROPERTY("BorderStyle", kTypeInteger, "0", kIdBorderStyle),
    TOLQ_PROPERTY("Scrolling", kTypeInteger, "0", kIdScrolling),
    TOLQ_PROPERTY("TitleBar", kTypeBoolean, "1", kIdTitleBar),
    TOLQ_PROPERTY("SystemMenu", kTypeBoolean, "1", kIdSystemMenu),
    TOLQ_PROPERTY("MinBox", kTypeBoolean, "1", kIdMinBox),
    TOLQ_PROPERTY("MaxBox", kTypeBoolean, "1", kIdMaxBox),
    TOLQ_PROPERTY("ClipChildren", kTypeBoolean, "1", kIdClipChildren),
    TOLQ_PROPERTY("SystemModal", kTypeBoolean, "0", kIdSystemModal),
    TOLQ_PROPERTY("ClientEdge", kTypeBoolean, "1", kIdClientEdge),
    TOLQ_PROPERTY("StaticEdge", kTypeBoolean, "0", kIdStaticEdge),
    TOLQ_PROPERTY("Transparent", kTypeBoolean, "0", kIdTransparent),
    TOLQ_PROPERTY("RightAligned", kTypeBoolean, "0", kIdRightAligned),
    TOLQ_PROPERTY("ContextHelp", kTypeBoolean, "0", kIdContextHelp),
    TOLQ_PROPERTY("ControlParent", kTypeBoolean, "1", kIdControlParent),
    TOLQ_PROPERTY("RequestClose", kTypeBoolean, "0", kIdRequestClose),
    TOLQ_PROPERTY("OpenMaximized", kTypeBoolean, "0", kIdOpenMaximized),
};

// The second RequestClose is stored like every entry but never found by id: a lookup of
// its id stops at the first one.
const PropertyDescriptor kAppWindow2Properties[kExtendedCount - kBaseCount] = {
    TOLQ_PROPERTY("RequestClose", kTypeBoolean, "1", kIdRequestClose),
    TOLQ_PROPERTY("UseParentColor", kTypeBoolean, "0", kIdUseParentColor),
    TOLQ_PROPERTY("CloseOnESC", kTypeBoolean, "0", kIdCloseOnEsc),
};

#undef TOLQ_PROPERTY

int ParseInteger(const char* text) {
  if (!text)
    return 0;
  // Skips the blank and the characters from tab to carriage return, the set that isspace accepts
  // in the C locale.
  while (*text == ' ' || (*text >= '\t' && *text <= '\r'))
    ++text;
  bool negative = false;
  if (*text == '+' || *text == '-')
    negative = *text++ == '-';
  long long value = 0;
  for (; *text >= '0' && *text <= '9'; ++text) {
    value = value * 10 + (*text - '0');
    // The clamp stops at 2147483648, one above INT_MAX, so that "-2147483648" still comes out as
    // INT_MIN. A positive number loses the extra one further down. Clamping after each digit also
    // keeps the next multiplication by 10 well within long long.
    if (value > static_cast<long long>(INT_MAX) + 1)
      value = static_cast<long long>(INT_MAX) + 1;
  }
  if (negative)
    value = -value;
  if (value > INT_MAX)
    value = INT_MAX;
  return static_cast<int>(value);
}

bool IsTrueText(const char* text) {
  // A null text is false: the first test guards the comparison and ParseInteger gives 0 for null.
  // "true" and "-1" count as true, "yes" and "0" do not.
  return (text && lstrcmpiA(text, "TRUE") == 0) || ParseInteger(text) != 0;
}

void PropertyTable::Append(const PropertyDescriptor* table, int count) {
  for (int i = 0; i < count; ++i) {
    const PropertyDescriptor& d = table[i];
    // The values follow the member order of PropertyEntry, so reordering that struct would mix up
    // the integers here without a compile error.
    entries_.push_back({d.valueType, d.one, d.id, d.extra, std::string(d.name, d.nameLength),
                        std::string(d.value, d.valueLength)});
  }
}

int PropertyTable::FindIndex(int id) const {
  for (int i = 0; i < Count(); ++i)
    if (entries_[i].id == id)
      return i;
  return -1;
}

int PropertyTable::GetInt(int id) const {
  const int index = FindIndex(id);
  // A result of -1 is ambiguous: it stands for a missing entry as well as for a stored "-1", the
  // default of BackColor.
  return index < 0 ? -1 : ParseInteger(entries_[index].value.c_str());
}

bool PropertyTable::IsOn(int id) const {
  const int index = FindIndex(id);
  return index >= 0 && ParseInteger(entries_[index].value.c_str()) != 0;
}

const std::string* PropertyTable::GetText(int id) const {
  const int index = FindIndex(id);
  // The pointer leads into the vector's own entry. A later Append may move the entries and leave
  // it dangling, and SetText changes the text behind it.
  return index < 0 ? nullptr : &entries_[index].value;
}

bool PropertyTable::SetText(int id, const char* text, int length) {
  const int index = FindIndex(id);
  if (index < 0)
    return false;
  PropertyEntry& entry = entries_[index];
  if (entry.valueType == kTypeBoolean) {
    // The text need not be terminated within `length`: judge only those characters.
    const std::string bounded = text && length > 0 ? std::string(text, strnlen(text, length)) : std::string();
    entry.value = IsTrueText(bounded.c_str()) ? "1" : "0";
    return true;
  }
  // Null text or a length of zero or less stores an empty value, and a terminator inside the given
  // length ends the value early.
  entry.value = text && length > 0 ? std::string(text, strnlen(text, length)) : std::string();
  return true;
}

void PropertyTable::SetSysColor(int id, int sysColorIndex) {
  // GetSysColor leaves the high byte zero. Setting it makes the 32-bit long negative: black, 0,
  // becomes 0xFF000000 and is stored as "-16777216".
  const long value = static_cast<long>(GetSysColor(sysColorIndex) | 0xFF000000u);
  char text[16];
  std::snprintf(text, sizeof text, "%ld", value);
  SetText(id, text, static_cast<int>(std::char_traits<char>::length(text)));
}

bool PropertyTable::Answer(int id, std::string* text) const {
  const int index = FindIndex(id);
  // An unknown id leaves the caller's text untouched, so the result must be checked before the
  // text is used.
  if (index < 0)
    return false;
  const PropertyEntry& entry = entries_[index];
  if (entry.valueType == kTypeBoolean)
    *text = ParseInteger(entry.value.c_str()) != 0 ? "TRUE" : "FALSE";
  else
    *text = entry.value;
  return true;
}

}  // namespace tolq::wnd
