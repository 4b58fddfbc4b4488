// A component's named colours, each bound to one of 48 basic colours, 16 custom colours or
// a Windows system colour, and the image in which the table is stored with the component.
//
// An entry's source code says what it is bound to: 0 nothing (a colour set by value),
// 1-48 basic colour (code - 1), 49-64 custom colour (code - 49), 65-89 the system colour at
// position code - 64 of the system colour list (SysColorFromCode). Components read and write entry colours and source codes
// directly; the colour page (ColorPage.h) edits the whole table.
//
// Stored image (little-endian; B = 192 with the basic colours, else 0):
//   [B basic colours] 64 custom colours, 4 next custom slot, 12 defined red/green/blue,
//   4 entry count, 4 current entry, 10 version text, then 58 bytes per entry
//   {colour, source code, 50-byte name}.
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tolq {

struct ColorEntry {
  COLORREF Color;
  std::int32_t SysColorLetter;  // source code, see above
  char Name[50];                // the name, a zero, blanks up to the end
};
static_assert(sizeof(ColorEntry) == 60);

class CColorTable {
 public:
  static constexpr int kBasicColors = 48;
  static constexpr int kCustomColors = 16;
  static constexpr int kMaxNameLength = 49;
  // Source codes.
  static constexpr int kByValue = 0;
  static constexpr int kFirstBasic = 1;
  static constexpr int kFirstCustom = 49;
  static constexpr int kFirstSystem = 65;
  static constexpr int kLastSystem = 89;

  CColorTable();

  // Makes count entries named after names (longer names are cut to 49 characters), each
  // white with source code 48; the defined colour becomes white and entry 0 the current
  // one. 0 for a count of 0 or less.
  int InitEntries(int count, const char* const* names);
  // 0 for a name of more than 49 characters or an index without entry (nothing changes).
  int SetEntryName(int index, const char* name);
  // Sets the number of entries (new ones are white, source 48, unnamed); 0 for a count of 0
  // or less.
  int SetEntryCount(int count);

  // Size of the stored image: 98 (290 with the basic colours) + 58 per entry, or 0 when the
  // table has no entries or no current entry. With a buffer it also writes the image.
  int Pack(int withBasicColors, void* buffer) const;
  // Reads an image of `length` bytes written by Pack with the same flag. Returns 0, reading
  // nothing, when the table has no entries or no current entry, and 0 with the table
  // unchanged for an image that is too short or holds more entries than the table, a current
  // entry, next slot, defined colour or an entry's source code out of range. The table keeps its own entry count; an
  // image with fewer entries leaves the later ones as they are.
  int Unpack(int withBasicColors, const void* image, std::size_t length);

  int GetEntryCount() const { return static_cast<int>(entries_.size()); }
  // Sets an entry's colour by value: the entry keeps exactly that colour and is bound to no
  // basic, custom or system colour (source code kByValue). A colour value is never a system
  // colour index: black would otherwise read as the scroll bar's colour. 0 for an index
  // without entry.
  int SetEntryColor(int index, COLORREF color);
  // The entry (null for an index without one).
  ColorEntry* GetEntry(int index);
  const ColorEntry* GetEntry(int index) const;
  int GetCurrentEntry() const { return current_; }
  void SetCurrentEntry(int index) { current_ = index; }
  ColorEntry* GetCurrent() { return GetEntry(current_); }

  COLORREF GetBasicColor(int i) const { return basic_[i]; }
  COLORREF GetCustomColor(int i) const { return custom_[i]; }
  void SetCustomColor(int i, COLORREF color) { custom_[i] = color; }
  // The colour of a basic or custom source code (1-64); black for other codes.
  COLORREF GetSlotColor(int code) const;
  int GetNextCustomSlot() const { return nextCustom_; }
  void SetNextCustomSlot(int slot) { nextCustom_ = slot; }
  // The defined colour (the page's red, green and blue fields).
  COLORREF GetDefinedColor() const { return RGB(red_, green_, blue_); }
  void SetDefinedColor(COLORREF color);
  int GetDefinedComponent(int i) const { return i == 0 ? red_ : i == 1 ? green_ : blue_; }
  void SetDefinedComponent(int i, int value);

 private:
  COLORREF basic_[kBasicColors];
  COLORREF custom_[kCustomColors];
  std::int32_t nextCustom_ = 0;
  std::int32_t red_ = 255, green_ = 255, blue_ = 255;
  std::vector<ColorEntry> entries_;
  std::int32_t current_ = -1;
  char version_[10];
};

// Windows system colour index of a source code 65-89 (COLOR_SCROLLBAR for other codes), and
// the source code of a system colour index (0 when the list has none for it; the button
// face answers 86, the button highlight 85).
int SysColorFromCode(int code);
int CodeFromSysColor(int index);
// The same under the names some libraries use; the codes are the letters 'A' to 'Y'.
inline int SysColorFromLetter(int letter) { return SysColorFromCode(letter); }
inline int LetterFromSysColor(int index) { return CodeFromSysColor(index); }

// The system colour list as the colour page shows it: 26 positions, 0 meaning none.
constexpr int kSystemColorPositions = 26;
// The Windows system colour index of a position 1-25 (-1 for position 0).
int SysColorOfPosition(int position);

}  // namespace tolq
