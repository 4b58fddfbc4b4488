// The display state of one watch as one flat block: the watch point of the running diagram
// asks the debug window for it when the diagram is saved, keeps it without looking into it,
// and hands it back after the diagram is reopened to have its watch rebuilt as it was.
//
// Layout (little-endian; nodes are the items of the watch's sub-tree in pre-order, node 0
// the watch's top item):
//   WatchStateHeader                 56 bytes
//   int32 × n     direct children of each node
//   int32 × n     kind of each node (WatchKind, −2 a description that also keeps a string)
//   int32 × nI    integer values          (kinds 1, 3, 19, 20)
//   int32 × nS    string lengths          (kinds 4, −2)
//   int32 × nT    description lengths     (kinds 0, −2)
//   double × nF   Float values            (kind 2)
//   double × nP   pulse counts            (kind 5)
//   int32 × n     the tree control's state word of each node
//   LN bytes      names, each zero-terminated
//   LS bytes      string bytes without terminators
//   LT bytes      description bytes without terminators
#pragma once
#include <cstddef>
#include <cstdint>

struct WatchStateHeader {
  int32_t nodes;          // n
  int32_t integers;       // nI
  int32_t strings;        // nS
  int32_t floats;         // nF
  int32_t texts;          // nT
  int32_t pulses;         // nP
  int32_t integerMode;    // 0, 1, 2
  int32_t stringMode;     // 1 text, 0 bytes
  int32_t firstVisible;   // ordinal of the tree's first visible item, −1 when not a node
  int32_t nameBytes;      // LN, terminators included
  int32_t stringBytes;    // LS
  int32_t textBytes;      // LT
  double splitRatio;
};
static_assert(sizeof(WatchStateHeader) == 56);
static_assert(offsetof(WatchStateHeader, firstVisible) == 32);
static_assert(offsetof(WatchStateHeader, splitRatio) == 48);

// Levels a block's tree may have, the top item being the first: above the deepest tree a
// watch builds (16 nested formats, each an array of up to 32 dimensions), and far below a
// depth at which deleting the items would exhaust the stack. A deeper block was not made by
// a watch and is refused.
inline constexpr int kMaxWatchLevels = 1000;

// The size a header describes (64-bit: counts from a damaged block cannot overflow it);
// −1 when a count is negative.
int64_t WatchStateSize(const WatchStateHeader& header);
