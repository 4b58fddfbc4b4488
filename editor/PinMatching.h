// Where the connections of a replaced component go on its successor: a pin keeps its rank
// among the used pins of the same side and format, ordered by position.
#pragma once
#include <optional>

#include "engine/include/TolqEngine.h"

namespace tolq::editor {

// A pin counts as used when its flag word and its present flag are both set.
inline bool IsUsedPin(const PinRecord& pin) { return pin.flag != 0 && pin.present != 0; }

// The rank of pin `index` of `table` among the used pins with its side and `format`, in
// position order (pins at the same place keep their table order); none when the pin is not
// such a pin.
std::optional<int> PinRank(const PinTable& table, int index, int format);
// The index of the used pin of `table` with that side and format and that rank; none when
// there are fewer of them.
std::optional<int> PinOfRank(const PinTable& table, int side, int format, int rank);
// Both steps: the pin of `to` that takes over pin `index` of `from` for a connection of
// `format`; none when the connection must be dropped.
std::optional<int> MatchReplacedPin(const PinTable& from, int index, int format, const PinTable& to);

// The ends of a connection that sit on a component about to be replaced, with their side and
// rank, read while the component's pin tables are still there.
struct RankedEnd {
  bool moves = false;
  int side = 0;
  std::optional<int> rank;
};
struct RankedConnection {
  RankedEnd source, target;
};
RankedConnection RankConnectionEnds(const ConnectionNode& connection, const ComponentNode* old);
// The pin of the new component's table that takes over a ranked end; none: the connection goes.
std::optional<int> FollowRankedEnd(const RankedEnd& end, const PinTable& table, int format);

}  // namespace tolq::editor
