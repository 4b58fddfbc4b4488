/*
 * Decides what lies under the mouse and where a dragged thing comes to rest. HitTestPicks has
 * SortPickList order the caller's list in place and split it into groups, then chooses among
 * handle, pin and connection; the groups are indexes into that list, so they hold only while its
 * order stays. Selection lookups need records in the order of SelectionRecordLess. The snapping
 * functions work on plain values and skip the raster while shift is held.
 */
#include "PickGeometry.h"

#include <algorithm>
#include <cstdlib>

namespace tolq::editor {

namespace {

bool ByCode(const PickListEntry& a, const PickListEntry& b) { return a.code < b.code; }
bool ByIdWord(const PickListEntry& a, const PickListEntry& b) { return a.idWord < b.idWord; }

int TruncDiv(int v, int d) { return d ? v / d : v; }

}  // namespace

// Needs the list sorted by code, as it searches by bisection. Returns the index of the first entry
// within the range, or -1 if the range has none.
int FindCodeGroup(const PickList& list, int low, int high) {
  if (!list.entries || list.count <= 0)
    return -1;
  if (list.count == 1)
    return list.entries[0].code >= low && list.entries[0].code <= high ? 0 : -1;
  const PickListEntry* end = list.entries + list.count;
  const PickListEntry* begin = list.entries;
  const PickListEntry* first =
      std::lower_bound(begin, end, low, [](const PickListEntry& e, int value) { return e.code < value; });
  if (first == end || first->code > high)
    return -1;
  return static_cast<int>(first - list.entries);
}

PickGroups SortPickList(PickList& list) {
  PickGroups groups;
  if (!list.entries || list.count <= 0)
    return groups;
  PickListEntry* entries = list.entries;
  // Group starts and sizes must be found in this order, because the sorting by id further down
  // breaks up the code order inside each group.
  std::stable_sort(entries, entries + list.count, ByCode);
  PickGroup* ordered[4] = {&groups.comments, &groups.inputs, &groups.outputs, &groups.connections};
  // The ranges match `ordered` entry by entry and must ascend, since the end of a group is looked
  // for only among the groups after it.
  const int ranges[4][2] = {{kCodeCommentFirst, kCodeCommentLast},
                            {kCodeInputFirst, kCodeInputLast},
                            {kCodeOutputFirst, kCodeOutputLast},
                            {kCodeConnectionFirst, kCodeConnectionLast}};
  for (int g = 0; g < 4; ++g)
    ordered[g]->start = FindCodeGroup(list, ranges[g][0], ranges[g][1]);
  int firstGroup = list.count;
  for (const PickGroup* g : ordered)
    if (g->start >= 0)
      firstGroup = std::min(firstGroup, g->start);
  // Entries before the first group are the components' picks; without any group that is the whole
  // list. Two of them followed by two inputs and a connection give otherCount 2, inputs at 2 with
  // size 2, and connections at 4 with size 1.
  groups.otherCount = firstGroup;
  for (int g = 0; g < 4; ++g) {
    if (ordered[g]->start < 0)
      continue;
    int next = list.count;
    for (int h = g + 1; h < 4; ++h)
      if (ordered[h]->start >= 0) {
        next = ordered[h]->start;
        break;
      }
    // Codes above the connection range end the last group.
    int stop = ordered[g]->start;
    while (stop < next && entries[stop].code <= ranges[g][1])
      ++stop;
    ordered[g]->size = stop - ordered[g]->start;
  }
  // Being stable, this keeps entries with equal id words in code order.
  std::stable_sort(entries, entries + groups.otherCount, ByIdWord);
  for (const PickGroup* g : ordered)
    if (g->start >= 0)
      std::stable_sort(entries + g->start, entries + g->start + g->size, ByIdWord);
  return groups;
}

std::vector<PickListEntry> InIdOrder(std::vector<PickListEntry> entries) {
  std::stable_sort(entries.begin(), entries.end(), ByIdWord);
  return entries;
}

// Adjusts codes for being deleted one after another, where each deletion moves the higher codes of
// its range down by one. In a range 100 to 199, {102, 105, 101} becomes {102, 104, 101}: removing
// 102 turns 105 into 104 and leaves 101 alone.
std::vector<int> CodesAsDeleted(std::vector<int> codes, const std::vector<CodeRange>& ranges) {
  for (size_t i = 0; i < codes.size(); ++i) {
    // Read afresh in each pass, because earlier deletions may already have lowered it.
    const int code = codes[i];
    const auto range = std::find_if(ranges.begin(), ranges.end(),
                                    [code](const CodeRange& r) { return code >= r.low && code <= r.high; });
    if (range == ranges.end())
      continue;
    for (size_t j = i + 1; j < codes.size(); ++j)
      if (codes[j] > code && codes[j] >= range->low && codes[j] <= range->high)
        --codes[j];
  }
  return codes;
}

bool SelectionRecordLess(const SelectionRecord& a, const SelectionRecord& b) {
  return a.pickId != b.pickId ? a.pickId < b.pickId : a.view < b.view;
}

int FindSelectionRecord(const SelectionRecord* records, int count, int pickId, int view) {
  if (!records || count <= 0)
    return -1;
  const SelectionRecord* end = records + count;
  const SelectionRecord* it = std::lower_bound(
      records, end, pickId, [](const SelectionRecord& r, int id) { return r.pickId < id; });
  // Records with the same pick id stand side by side, one per view, so the run is searched for the
  // wanted view.
  for (; it != end && it->pickId == pickId; ++it)
    if (it->view == view)
      return static_cast<int>(it - records);
  return -1;
}

int ComparePinPositions(const PinRecord& a, const PinRecord& b) {
  if (a.x == b.x && a.y == b.y)
    return 0;
  // Crossing positions give -1 both ways: (1,5) against (5,1) and the reverse. That is no strict
  // order, so this must not be handed to std::sort.
  return a.x >= b.x && a.y >= b.y ? 1 : -1;
}

void SortPinsByPosition(std::vector<PinRecord>& pins) {
  // Insertion sort: a record moves in front of those that compare greater than it; equal
  // and crossing positions keep their order, so the result is deterministic.
  for (size_t i = 1; i < pins.size(); ++i) {
    const PinRecord moving = pins[i];
    size_t j = i;
    while (j > 0 && ComparePinPositions(pins[j - 1], moving) == 1)
      --j;
    if (j == i)
      continue;
    // Shifts the greater records up one slot, over the place of the moving one, which is why it
    // was copied first.
    std::move_backward(pins.begin() + j, pins.begin() + i, pins.begin() + i + 1);
    pins[j] = moving;
  }
}

HitResult HitTestPicks(const HitContext& context, PickList& list) {
  HitResult hit;
  hit.groups = SortPickList(list);
  const PickListEntry* entries = list.entries;
  int othersStart = 0;
  const int othersEnd = hit.groups.otherCount;

  if (context.view == 0) {
    // The element's own entries are skipped so that they do not count as components. The loop ends
    // at the first other id, so it finds them only at the front of the list.
    while (othersStart < othersEnd && PickIdOf(entries[othersStart]) == context.ownPickId) {
      if (entries[othersStart].code < kCodeCommentFirst)
        hit.ownCode = entries[othersStart].code;
      ++othersStart;
    }
  }
  hit.otherCount = othersEnd - othersStart;

  if (hit.groups.comments.start >= 0) {
    hit.commentCode = entries[hit.groups.comments.start].code;
    if (context.selectedComments) {
      const auto& selected = *context.selectedComments;
      hit.commentSelected = std::find(selected.begin(), selected.end(), hit.commentCode) != selected.end();
    }
  }
  hit.anyComponent = hit.otherCount > 0;

  // Click cycling: the next pick id after the previous one, wrapping round.
  auto excluded = [&context](int pickId) {
    const int index = FindSelectionRecord(context.selection, context.selectionCount, pickId, context.view);
    return index >= 0 && context.selection[index].noCycling != 0;
  };
  const int previous = context.previousCyclePickId;
  // The search begins at the previous id's first entry, or at the first component if that id is no
  // longer under the mouse.
  int from = othersStart;
  bool previousListed = false;
  for (int i = othersStart; i < othersEnd; ++i)
    if (PickIdOf(entries[i]) == previous) {
      from = i;
      previousListed = true;
      break;
    }
  // Stands if the loop finds no other candidate: a single component under the mouse stays the
  // choice.
  hit.cyclePickId = previousListed ? previous : 0;
  const int span = othersEnd - othersStart;
  for (int step = 0; step < span; ++step) {
    // Wraps round: with ids 4, 4, 7, 9 a previous 7 leads to 9, and a previous 9 leads to 4.
    const int i = othersStart + (from - othersStart + step) % span;
    const int id = PickIdOf(entries[i]);
    if (id != previous && !excluded(id)) {
      hit.cyclePickId = id;
      break;
    }
  }

  // Handles of selected components; the bottom-right handle wins over everything.
  int kind = 0;
  // Code 1 is the weakest and counts only while nothing else was found. Other codes replace one
  // another, so the last one wins, except that 7 ends the search at once.
  for (int i = othersStart; i < othersEnd && kind != 7; ++i) {
    const int id = PickIdOf(entries[i]);
    if (FindSelectionRecord(context.selection, context.selectionCount, id, context.view) < 0)
      continue;
    const int code = entries[i].code;
    if (code == 1) {
      if (kind == 0) {
        kind = 1;
        hit.handlePickId = id;
      }
    } else if (kind != 7) {
      kind = code;
      hit.handlePickId = id;
    }
  }
  // Codes outside 0 to 9 are no handle, so the pin and connection tests below still apply.
  if (kind > 9 || kind < 0)
    kind = 0;
  hit.handle = static_cast<HandleCode>(kind);

  if (kind == 0) {
    // Inputs take precedence over outputs where both lie under the mouse.
    const PickGroup& pins = hit.groups.inputs.start >= 0 ? hit.groups.inputs : hit.groups.outputs;
    if (pins.start >= 0) {
      hit.pinCode = entries[pins.start].code;
      hit.pinOwnerPickId = PickIdOf(entries[pins.start]);
    }
  }
  // A connection is the last resort: connections run up to pins, and the pin should win there.
  if (kind == 0 && hit.pinCode == 0 && hit.groups.connections.start >= 0)
    hit.connectionCode = entries[hit.groups.connections.start].code;
  return hit;
}

POINT SnapToSymbolRaster(POINT p, POINT raster, bool shift) {
  if (shift)
    return p;
  // Cuts towards zero instead of rounding: with a raster of 10, 17 becomes 10 and -17 becomes -10.
  return POINT{raster.x * TruncDiv(p.x, raster.x), raster.y * TruncDiv(p.y, raster.y)};
}

POINT SnapToConnectionRaster(POINT p, POINT raster, bool shift) {
  if (shift || raster.x == 0 || raster.y == 0)
    return p;
  // Adding a half before the cut rounds coordinates from 0 up to the nearest line: with a raster
  // of 10, 14 becomes 10 and 17 becomes 20.
  return POINT{raster.x * static_cast<int>(static_cast<double>(p.x) / raster.x + 0.5),
               raster.y * static_cast<int>(static_cast<double>(p.y) / raster.y + 0.5)};
}

POINT SnapAlongSide(POINT p, int ownCode, POINT raster, bool shift) {
  if (shift)
    return p;
  // Only the coordinate along the side is snapped: x for codes 1 and 3, y for 0 and 2. With any
  // other code the point stays as it is.
  if ((ownCode == 1 || ownCode == 3) && raster.x)
    p.x = raster.x * ((p.x + raster.x / 2) / raster.x);
  else if ((ownCode == 0 || ownCode == 2) && raster.y)
    p.y = raster.y * ((p.y + raster.y / 2) / raster.y);
  return p;
}

POINT SnapOffset(POINT offset, POINT raster, POINT correction, bool shift) {
  if (shift)
    return offset;
  // The correction from RasterCorrection brings an object that was off the raster onto it: a left
  // edge at 23 has correction -3, so an offset of 14 becomes 10 - 3 = 7 and the edge lands on 30.
  return POINT{raster.x * TruncDiv(offset.x, raster.x) + correction.x,
               raster.y * TruncDiv(offset.y, raster.y) + correction.y};
}

POINT LeastMoveCursor(POINT grab, POINT correction, bool shift) {
  return shift ? grab : POINT{grab.x - correction.x, grab.y - correction.y};
}

bool BeyondDragThreshold(POINT anchor, POINT p, SIZE doubleClick) {
  // Half the double-click size on either axis is enough: with a width of 4, a move by 2 starts the
  // drag.
  return std::abs(p.x - anchor.x) >= doubleClick.cx / 2 || std::abs(p.y - anchor.y) >= doubleClick.cy / 2;
}

POINT RasterCorrection(const RECT& r, POINT raster) {
  auto correct = [](int v, int step) {
    if (step == 0)
      return 0;
    int c = step * static_cast<int>(static_cast<double>(v) / step) - v;
    // Beyond half a step the next line is nearer: with a step of 10, 27 first gives -7 and then 3,
    // while 25 keeps -5 and goes back to 20.
    if (std::abs(c) > step / 2)
      c = c <= 0 ? c + step : c - step;
    return c;
  };
  return POINT{correct(r.left, raster.x), correct(r.top, raster.y)};
}

std::array<HandleArea, 8> SelectionHandleAreas(const RECT& rc) {
  // Areas reach 5 units in from the left and top but 7 from the right and bottom. The middle ones
  // are 6 units along the edge: from 0 to 100 they cover 46 to 52.
  const int l = rc.left, t = rc.top, r = rc.right, b = rc.bottom;
  return {{{HandleCode::TopRight, {r - 7, t, r, t + 5}},
           {HandleCode::BottomLeft, {l, b - 7, l + 5, b}},
           {HandleCode::TopEdge, {(l + r - 7) / 2, t, (l + r + 5) / 2, t + 5}},
           {HandleCode::LeftEdge, {l, (t + b - 7) / 2, l + 5, (t + b + 5) / 2}},
           {HandleCode::TopLeft, {l, t, l + 5, t + 5}},
           {HandleCode::RightEdge, {r - 7, (t + b - 7) / 2, r, (t + b + 5) / 2}},
           {HandleCode::BottomEdge, {(l + r - 7) / 2, b - 7, (l + r + 5) / 2, b}},
           {HandleCode::BottomRight, {r - 7, b - 7, r, b}}}};
}

}  // namespace tolq::editor
