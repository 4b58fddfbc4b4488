// The navigator's window class and its buttons by number and from left to right, as the
// record components and whoever reads the navigator's window know them.
#pragma once
#include <array>

namespace tolq::db {

inline constexpr char kNavigatorClass[] = "TVNDBNavigator";

// The buttons by their number, as the record components understand it.
enum NavButton {
  kNavFirst = 1,
  kNavPrevious = 2,
  kNavNext = 3,
  kNavLast = 4,
  kNavDelete = 5,
  kNavNew = 6,
  kNavDiscard = 7,
  kNavSave = 8,
};
inline constexpr int kNavButtonCount = 8;
// The buttons from left to right.
inline constexpr std::array<int, kNavButtonCount> kNavOrder{kNavFirst, kNavPrevious, kNavNext, kNavLast,
                                                             kNavDiscard, kNavSave, kNavDelete, kNavNew};

}  // namespace tolq::db
