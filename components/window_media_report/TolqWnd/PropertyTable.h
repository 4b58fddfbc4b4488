// The application window's properties: a table of named values kept as text, looked up by
// a numeric id, and the 32-byte entry layout in which the table is stored.
//
// Values are texts: integers and colours in decimal, booleans "1" or "0". Every window owns
// its own copy of the table (names and values on the heap); the static tables below are the
// defaults a new window starts from.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tolq::wnd {

// Value types (VARTYPE numbers).
enum PropertyType : std::int32_t { kTypeInteger = 3, kTypeText = 8, kTypeBoolean = 11, kTypeFont = 26 };

// Property ids.
enum PropertyId : int {
  kIdBackColor = 1,
  kIdForeColor = 3,
  kIdUseParentColor = 8,
  kIdFont = 10,
  kIdVisible = 20,
  kIdEnabled = 21,
  kIdClientEdge = 30,
  kIdStaticEdge = 31,
  kIdBorderStyle = 34,
  kIdScrolling = 85,
  kIdCaption = 90,
  kIdStyle = 150,
  kIdTitleBar = 151,
  kIdSystemMenu = 152,
  kIdMinBox = 153,
  kIdMaxBox = 154,
  kIdClipChildren = 155,
  kIdSystemModal = 156,
  kIdContextHelp = 157,
  kIdControlParent = 158,
  kIdRequestClose = 159,
  kIdOpenMaximized = 160,
  kIdCloseOnEsc = 161,
  kIdTransparent = 206,
  kIdRightAligned = 241,
};

// Values of `Style`, `BorderStyle` and `Scrolling`.
enum WindowStyleKind : int { kOverlapped = 0, kPopup = 1, kChildWindow = 2, kModalDialog = 3 };
enum BorderKind : int { kNoBorder = 0, kThinBorder = 1, kSizeableBorder = 2, kDialogFrame = 3 };
enum ScrollKind : int { kNoScrolling = 0, kHorizontal = 1, kVertical = 2, kBothScrollBars = 3 };

// One entry as stored (and as the static tables hold it). The pointers are not significant
// in a stored record.
struct PropertyDescriptor {
  std::int32_t nameLength;
  const char* name;
  std::int32_t valueType;
  std::int32_t valueLength;
  const char* value;
  std::int32_t one;    // 1 in every table
  std::int32_t id;
  std::int32_t extra;  // 0 in every table; carried through the stored record
};
static_assert(sizeof(PropertyDescriptor) == 32);
static_assert(offsetof(PropertyDescriptor, valueType) == 8 && offsetof(PropertyDescriptor, id) == 24 &&
              offsetof(PropertyDescriptor, extra) == 28);

// The 23 properties of every application window, and the 3 that types 2 to 4 append.
inline constexpr int kBaseCount = 23;
inline constexpr int kExtendedCount = 26;
extern const PropertyDescriptor kAppWindowProperties[kBaseCount];
extern const PropertyDescriptor kAppWindow2Properties[kExtendedCount - kBaseCount];

// Reads a decimal integer as atoi does (leading blanks, sign, digits), clamped to the int
// range instead of overflowing; 0 for a text that does not start with one.
int ParseInteger(const char* text);
// A boolean value text: "1" for "TRUE" in any case or a nonzero integer, else "0".
bool IsTrueText(const char* text);

struct PropertyEntry {
  std::int32_t valueType = kTypeText;
  std::int32_t one = 1;
  std::int32_t id = 0;
  std::int32_t extra = 0;
  std::string name;
  std::string value;
};

class PropertyTable {
 public:
  void Append(const PropertyDescriptor* table, int count);

  int Count() const { return static_cast<int>(entries_.size()); }
  PropertyEntry& Entry(int index) { return entries_[index]; }
  const PropertyEntry& Entry(int index) const { return entries_[index]; }

  // The first entry with the id, or -1.
  int FindIndex(int id) const;
  // atoi of the value, -1 when no entry has the id.
  int GetInt(int id) const;
  // A boolean property: its value is a nonzero integer (false when no entry has the id).
  bool IsOn(int id) const;
  const std::string* GetText(int id) const;
  // Stores `length` characters of `text` (booleans normalised to "1"/"0"); false when no
  // entry has the id.
  bool SetText(int id, const char* text, int length);
  bool SetText(int id, const std::string& text) { return SetText(id, text.c_str(), int(text.size())); }
  // GetSysColor(index) with the high byte 0xFF, as a (negative) decimal number.
  void SetSysColor(int id, int sysColorIndex);
  // The answer to a request by id: "TRUE"/"FALSE" for booleans, else the value; false when
  // no entry has the id.
  bool Answer(int id, std::string* text) const;

 private:
  std::vector<PropertyEntry> entries_;
};

}  // namespace tolq::wnd
