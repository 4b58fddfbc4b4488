/*
 * Keeps a set of named colour entries, the basic and custom colour slots and the defined colour,
 * and converts all of it to and from a flat byte image. An entry holds its colour together with a
 * code for its source: by value, a slot, or a Windows system colour. The entries must exist before
 * Pack or Unpack does anything, since an image is read into an existing table and never enlarges
 * it. The functions at the end map between these codes, list positions and Windows colour indices.
 */
#include "ColorTable.h"

#include <cstddef>
#include <cstring>

namespace tolq {
namespace {

// Stored records, packed as they lie in the image.
#pragma pack(push, 1)
struct StoredTableHead {
  // The head's offsets add up as 16 * 4 = 64 for the custom colours, three further groups of 4, 12
  // and 4 bytes up to the current entry at 84, and the version at 88.
  std::uint32_t custom[CColorTable::kCustomColors];
  std::int32_t nextCustom;
  std::int32_t red, green, blue;
  std::int32_t count;
  std::int32_t current;
  char version[10];
};
// 4 + 4 + 50 = 58 bytes. Without the packing the compiler would pad this to 60 and stored images
// would no longer match.
struct StoredEntry {
  std::uint32_t color;
  std::int32_t source;
  char name[50];
};
#pragma pack(pop)
static_assert(sizeof(StoredTableHead) == 98);
static_assert(offsetof(StoredTableHead, nextCustom) == 64);
static_assert(offsetof(StoredTableHead, red) == 68);
static_assert(offsetof(StoredTableHead, count) == 80);
static_assert(offsetof(StoredTableHead, current) == 84);
static_assert(offsetof(StoredTableHead, version) == 88);
static_assert(sizeof(StoredEntry) == 58);
static_assert(offsetof(StoredEntry, name) == 8);

constexpr std::size_t kBasicBytes = CColorTable::kBasicColors * sizeof(std::uint32_t);
static_assert(kBasicBytes == 192);
// Nine characters and the terminator fill the ten bytes exactly.
constexpr char kVersion[10] = "V 01.0000";
constexpr int kWhiteBasicCode = 48;

// The basic colours, row by row as the page lays out their buttons.
constexpr COLORREF kBasicPalette[CColorTable::kBasicColors] = {
    RGB(255, 128, 128), RGB(255, 255, 128), RGB(128, 255, 128), RGB(0, 255, 128),
    RGB(128, 255, 255), RGB(0, 128, 255),   RGB(255, 128, 192), RGB(255, 128, 255),
    RGB(255, 0, 0),     RGB(255, 255, 0),   RGB(128, 255, 0),   RGB(0, 255, 64),
    RGB(0, 255, 255),   RGB(0, 128, 192),   RGB(128, 128, 192), RGB(255, 0, 255),
    RGB(128, 64, 64),   RGB(255, 128, 64),  RGB(0, 255, 0),     RGB(0, 128, 128),
    RGB(0, 64, 128),    RGB(128, 128, 255), RGB(128, 0, 64),    RGB(255, 0, 128),
    RGB(128, 0, 0),     RGB(255, 128, 0),   RGB(0, 128, 0),     RGB(0, 128, 64),
    RGB(0, 0, 255),     RGB(0, 0, 160),     RGB(128, 0, 128),   RGB(128, 0, 255),
    RGB(64, 0, 0),      RGB(128, 64, 0),    RGB(0, 64, 0),      RGB(0, 64, 64),
    RGB(0, 0, 128),     RGB(0, 0, 64),      RGB(64, 0, 92),     RGB(64, 0, 128),
    RGB(0, 0, 0),       RGB(128, 128, 0),   RGB(128, 128, 64),  RGB(128, 128, 128),
    RGB(64, 128, 128),  RGB(192, 192, 192), RGB(64, 0, 64),     RGB(255, 255, 255),
};

// Windows system colour of each position of the list (position 0: none).
constexpr int kSystemColors[kSystemColorPositions] = {
    -1,
    COLOR_ACTIVECAPTION, COLOR_CAPTIONTEXT, COLOR_ACTIVEBORDER, COLOR_BACKGROUND,
    COLOR_WINDOW, COLOR_WINDOWTEXT, COLOR_APPWORKSPACE, COLOR_INACTIVECAPTION,
    COLOR_INACTIVECAPTIONTEXT, COLOR_INACTIVEBORDER, COLOR_HIGHLIGHT, COLOR_HIGHLIGHTTEXT,
    COLOR_MENU, COLOR_MENUTEXT, COLOR_INFOBK, COLOR_INFOTEXT,
    COLOR_BTNFACE, COLOR_3DLIGHT, COLOR_BTNSHADOW, COLOR_3DDKSHADOW,
    COLOR_BTNHIGHLIGHT, COLOR_BTNFACE, COLOR_BTNTEXT, COLOR_BTNHIGHLIGHT,
    COLOR_SCROLLBAR,
};
// Positions that repeat a colour of another position; the code of that colour names the
// other one.
constexpr int kRepeatedPositions[] = {17, 24};

// Fills all 50 bytes, because Pack stores the whole array: "Rand" becomes four letters, a
// terminator and 45 blanks. Null gives an empty name, and longer text is cut at kMaxNameLength.
void WriteName(char (&out)[50], const char* name) {
  std::memset(out, ' ', sizeof out);
  std::size_t length = name ? strnlen(name, CColorTable::kMaxNameLength) : 0;
  if (length)
    std::memcpy(out, name, length);
  out[length] = '\0';
}

ColorEntry WhiteEntry() {
  ColorEntry e;
  e.Color = RGB(255, 255, 255);
  e.SysColorLetter = kWhiteBasicCode;
  WriteName(e.Name, "");
  return e;
}

bool IsComponent(std::int32_t v) { return v >= 0 && v <= 255; }

}  // namespace

CColorTable::CColorTable() {
  std::memcpy(basic_, kBasicPalette, sizeof basic_);
  for (COLORREF& c : custom_)
    c = RGB(255, 255, 255);
  std::memcpy(version_, kVersion, sizeof version_);
}

// Replaces all entries, so pointers from GetEntry become invalid. `names` may be null; otherwise
// it must hold `count` pointers, of which single ones may be null.
int CColorTable::InitEntries(int count, const char* const* names) {
  if (count <= 0)
    return 0;
  entries_.assign(count, WhiteEntry());
  for (int i = 0; i < count; ++i)
    WriteName(entries_[i].Name, names ? names[i] : nullptr);
  SetDefinedColor(RGB(255, 255, 255));
  current_ = 0;
  return 1;
}

int CColorTable::SetEntryName(int index, const char* name) {
  ColorEntry* entry = GetEntry(index);
  // A name that is too long is refused here, while InitEntries cuts it.
  if (!entry || !name || std::strlen(name) > kMaxNameLength)
    return 0;
  WriteName(entry->Name, name);
  return 1;
}

int CColorTable::SetEntryCount(int count) {
  if (count <= 0)
    return 0;
  // Keeps the existing entries up to `count` and appends white ones without a name. Growing may
  // move the entries, so pointers from GetEntry must be fetched again.
  entries_.resize(count, WhiteEntry());
  // If entry 5 was current and 3 entries remain, entry 2 becomes current. A table without a
  // current entry does not get one here; InitEntries sets it.
  if (current_ >= count)
    current_ = count - 1;
  return 1;
}

ColorEntry* CColorTable::GetEntry(int index) {
  return index >= 0 && index < GetEntryCount() ? &entries_[index] : nullptr;
}

const ColorEntry* CColorTable::GetEntry(int index) const {
  return index >= 0 && index < GetEntryCount() ? &entries_[index] : nullptr;
}

// Codes that are not slots, such as system colours, give black, so callers that need to tell them
// apart test the code first.
COLORREF CColorTable::GetSlotColor(int code) const {
  if (code >= kFirstBasic && code < kFirstCustom)
    return basic_[code - kFirstBasic];
  if (code >= kFirstCustom && code < kFirstSystem)
    return custom_[code - kFirstCustom];
  return RGB(0, 0, 0);
}

void CColorTable::SetDefinedColor(COLORREF color) {
  red_ = GetRValue(color);
  green_ = GetGValue(color);
  blue_ = GetBValue(color);
}

// An index other than 0 or 1 means blue. The value is stored unchecked, but Unpack refuses an
// image with a component outside 0 to 255, so callers must stay within that range.
void CColorTable::SetDefinedComponent(int i, int value) {
  (i == 0 ? red_ : i == 1 ? green_ : blue_) = value;
}

// With a null buffer it only returns the size, so a caller can ask first, allocate and call again.
// Three entries with the basic colours need 192 + 98 + 3 * 58 = 464 bytes, without them 272. A
// result of 0 means there is nothing to store.
int CColorTable::Pack(int withBasicColors, void* buffer) const {
  if (entries_.empty() || current_ < 0)
    return 0;
  const std::size_t basicBytes = withBasicColors ? kBasicBytes : 0;
  const std::size_t size = basicBytes + sizeof(StoredTableHead) + entries_.size() * sizeof(StoredEntry);
  if (buffer) {
    auto* out = static_cast<unsigned char*>(buffer);
    std::memcpy(out, basic_, basicBytes);
    StoredTableHead head;
    std::memcpy(head.custom, custom_, sizeof head.custom);
    head.nextCustom = nextCustom_;
    head.red = red_, head.green = green_, head.blue = blue_;
    head.count = GetEntryCount();
    head.current = current_;
    std::memcpy(head.version, version_, sizeof head.version);
    // Built in a local record and copied, so the buffer needs no particular alignment.
    std::memcpy(out + basicBytes, &head, sizeof head);
    out += basicBytes + sizeof head;
    for (const ColorEntry& e : entries_) {
      StoredEntry stored{e.Color, e.SysColorLetter, {}};
      std::memcpy(stored.name, e.Name, sizeof stored.name);
      std::memcpy(out, &stored, sizeof stored);
      out += sizeof stored;
    }
  }
  return static_cast<int>(size);
}

// Checks the whole image before changing anything, so a refused image leaves the table as it was.
// The image does not record whether it contains the basic colours; `withBasicColors` must be the
// same as in the Pack call.
int CColorTable::Unpack(int withBasicColors, const void* image, std::size_t length) {
  if (entries_.empty() || current_ < 0 || !image)
    return 0;
  const std::size_t basicBytes = withBasicColors ? kBasicBytes : 0;
  if (length < basicBytes + sizeof(StoredTableHead))
    return 0;
  const auto* in = static_cast<const unsigned char*>(image);
  StoredTableHead head;
  std::memcpy(&head, in + basicBytes, sizeof head);
  // The count is tested first, so the length calculation after it never sees a negative or huge
  // number. An image may hold fewer entries than the table, which is why the current entry is
  // measured against the table's count, not the image's.
  if (head.count < 0 || head.count > GetEntryCount() ||
      length < basicBytes + sizeof head + head.count * sizeof(StoredEntry) || head.current < 0 ||
      head.current >= GetEntryCount() || head.nextCustom < 0 || head.nextCustom >= kCustomColors ||
      !IsComponent(head.red) || !IsComponent(head.green) || !IsComponent(head.blue))
    return 0;

  // Every entry's source code is one this table defines: components read them directly.
  const unsigned char* stored = in + basicBytes + sizeof head;
  for (int i = 0; i < head.count; ++i) {
    StoredEntry e;
    std::memcpy(&e, stored + i * sizeof(StoredEntry), sizeof e);
    if (e.source < kByValue || e.source > kLastSystem)
      return 0;
  }

  // Copies nothing when the image has no basic colours; the table then keeps its own.
  std::memcpy(basic_, in, basicBytes);
  std::memcpy(custom_, head.custom, sizeof custom_);
  nextCustom_ = head.nextCustom;
  red_ = head.red, green_ = head.green, blue_ = head.blue;
  current_ = head.current;
  // The version is not compared, only kept, and the next Pack writes it out again.
  std::memcpy(version_, head.version, sizeof version_);
  // Entries beyond the image's count keep their colours and names.
  for (int i = 0; i < head.count; ++i, stored += sizeof(StoredEntry)) {
    StoredEntry e;
    std::memcpy(&e, stored, sizeof e);
    entries_[i].Color = e.color;
    entries_[i].SysColorLetter = e.source;
    std::memcpy(entries_[i].Name, e.name, sizeof e.name);
    // A stored name without a terminator gets one, because names are read as C strings, for
    // example by the entry list of the colour page.
    if (!std::memchr(entries_[i].Name, '\0', sizeof entries_[i].Name))
      entries_[i].Name[kMaxNameLength] = '\0';
  }
  return 1;
}

int CColorTable::SetEntryColor(int index, COLORREF color) {
  ColorEntry* entry = GetEntry(index);
  if (!entry)
    return 0;
  entry->Color = color;
  // Drops any link to a slot or system colour, so Refresh will not replace the colour with the
  // present Windows one.
  entry->SysColorLetter = kByValue;
  return 1;
}

int SysColorOfPosition(int position) {
  return position >= 0 && position < kSystemColorPositions ? kSystemColors[position] : -1;
}

int SysColorFromCode(int code) {
  // Codes outside the range yield a real colour index, not an error, so callers must test the code
  // beforehand.
  if (code < CColorTable::kFirstSystem || code > CColorTable::kLastSystem)
    return COLOR_SCROLLBAR;
  // The + 1 skips position 0, "none": the first system code gives COLOR_ACTIVECAPTION.
  return kSystemColors[code - CColorTable::kFirstSystem + 1];
}

int CodeFromSysColor(int index) {
  // Starts at 1 so that -1 does not match the "none" position. COLOR_BTNFACE stands at 17 and 22;
  // 17 is skipped, so the result is kFirstSystem + 21. A colour that is not in the list gives 0.
  for (int position = 1; position < kSystemColorPositions; ++position) {
    bool repeated = false;
    for (int r : kRepeatedPositions)
      repeated |= position == r;
    if (!repeated && kSystemColors[position] == index)
      return CColorTable::kFirstSystem - 1 + position;
  }
  return 0;
}

}  // namespace tolq
