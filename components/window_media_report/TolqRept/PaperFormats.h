// The paper formats a print page offers: the Windows paper numbers 1 to 41 with their list
// texts and sizes in quarter millimetres (millimetres times 4, inches times 101.6, cut off).
#pragma once
#include <windows.h>

#include <cstdint>
#include <optional>

namespace tolq::rept {

inline constexpr int kFirstPaper = 1;
inline constexpr int kLastPaper = 41;
inline constexpr int kPaperA4 = 9;

enum Orientation : std::int32_t { kPortrait = 1, kLandscape = 2 };

struct PaperFormat {
  int number;        // DMPAPER_*
  const char* text;  // as the sheet's list shows it
  int width;         // quarter millimetres, portrait
  int height;
};

// The format of a paper number, or null outside 1 to 41.
const PaperFormat* FindPaperFormat(int number);
const PaperFormat* PaperFormats();  // all 41, by number

// The page size {width, height} for a paper number and orientation (landscape swaps; any
// orientation but 2 is portrait); nothing for a number outside 1 to 41.
std::optional<SIZE> PaperSize(int number, int orientation);

}  // namespace tolq::rept
