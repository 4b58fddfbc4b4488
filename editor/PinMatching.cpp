/*
 * Turns a pin index into a rank and a rank back into an index, so that a pin of one table finds
 * its successor in another. Both directions go through Candidates and therefore filter and sort
 * alike. For a replacement in two stages, RankConnectionEnds saves the ranks from the old tables,
 * and FollowRankedEnd later needs just the saved end and the new table.
 */
#include "PinMatching.h"

#include <vector>

#include "PickGeometry.h"

namespace tolq::editor {
namespace {

// The used pins of one side and format, in position order.
std::vector<PinRecord> Candidates(const PinTable& table, int side, int format) {
  std::vector<PinRecord> pins;
  for (int i = 0; table.pins && i < table.count; ++i) {
    PinRecord pin = table.pins[i];
    if (IsUsedPin(pin) && pin.side == side && pin.format == format) {
      pin.index = i;   // the table position identifies the pin after sorting
      pins.push_back(pin);
    }
  }
  SortPinsByPosition(pins);
  return pins;
}

}  // namespace

std::optional<int> PinRank(const PinTable& table, int index, int format) {
  if (!table.pins || index < 0 || index >= table.count)
    return std::nullopt;
  // The side comes from the pin itself but the format from the caller, so a pin of another format
  // is missing from the list and gets no rank.
  const std::vector<PinRecord> pins = Candidates(table, table.pins[index].side, format);
  for (size_t rank = 0; rank < pins.size(); ++rank)
    if (pins[rank].index == index)
      return static_cast<int>(rank);
  return std::nullopt;
}

std::optional<int> PinOfRank(const PinTable& table, int side, int format, int rank) {
  const std::vector<PinRecord> pins = Candidates(table, side, format);
  if (rank < 0 || rank >= static_cast<int>(pins.size()))
    return std::nullopt;
  return pins[rank].index;
}

std::optional<int> MatchReplacedPin(const PinTable& from, int index, int format, const PinTable& to) {
  const std::optional<int> rank = PinRank(from, index, format);
  if (!rank)
    return std::nullopt;
  return PinOfRank(to, from.pins[index].side, format, *rank);
}

RankedConnection RankConnectionEnds(const ConnectionNode& c, const ComponentNode* old) {
  RankedConnection ranked;
  const TypeDescriptor* type = old ? old->descriptor : nullptr;
  auto rank = [&](RankedEnd* end, const PinTable* table, int index) {
    // Set even when no rank is found, which tells an end that loses its pin from one that sits
    // elsewhere.
    end->moves = true;
    if (table && table->pins && index >= 0 && index < table->count) {
      end->side = table->pins[index].side;
      end->rank = PinRank(*table, index, c.format);
    }
  };
  // A connection from the component to itself passes both tests, so both its ends are ranked.
  if (old && c.source == old)
    rank(&ranked.source, type ? &type->tableB : nullptr, c.sourcePin);
  if (old && c.target == old)
    rank(&ranked.target, type ? &type->tableA : nullptr, c.targetPin);
  return ranked;
}

std::optional<int> FollowRankedEnd(const RankedEnd& end, const PinTable& table, int format) {
  if (!end.rank)
    return std::nullopt;
  return PinOfRank(table, end.side, format, *end.rank);
}

}  // namespace tolq::editor
