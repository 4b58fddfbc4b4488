// What lies under the mouse: pick-list ordering, the hit result, the selection records the
// view keeps, raster snapping and the pick areas of selection handles. Pure functions over
// plain records, so that the editing view and its tests share them.
#pragma once
#include <windows.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "EditSides.h"
#include "engine/include/TolqEngine.h"

namespace tolq::editor {

// Codes of the editor's own pick segment.
inline constexpr int kCodeBackground = 5;
inline constexpr int kCodeExtentRight = 6, kCodeExtentBottom = 7, kCodeExtentCorner = 8;
inline constexpr int kCodeCommentFirst = 1024, kCodeCommentLast = 2047;
inline constexpr int kCodeInputFirst = 2048, kCodeInputLast = 3071;
inline constexpr int kCodeOutputFirst = 3072, kCodeOutputLast = 4095;
inline constexpr int kCodeConnectionFirst = 4096, kCodeConnectionLast = 32767;

constexpr int PickIdOf(const PickListEntry& e) { return static_cast<int16_t>(e.idWord & 0xFFFF); }

// One selected component in one view (36 bytes), kept sorted by pick id, then view.
struct SelectionRecord {
  int32_t view;
  int16_t pickId;
  int16_t reserved;
  RECT rect;
  ComponentNode* node;
  int32_t flags;
  int32_t noCycling;   // nonzero: skipped when clicking through stacked components
};
static_assert(sizeof(SelectionRecord) == 36 && offsetof(SelectionRecord, rect) == 8 &&
              offsetof(SelectionRecord, node) == 24 && offsetof(SelectionRecord, noCycling) == 32);

inline constexpr int kSelectionSpecialView1 = 0x01, kSelectionNotMovedView1 = 0x02, kSelectionNoRotation = 0x04,
                     kSelectionNoQuarterTurns = 0x08, kSelectionNotResizable = 0x10;

// A group of entries of a sorted pick list: [start, start + size).
struct PickGroup {
  int start = -1;
  int size = 0;
};

struct PickGroups {
  int otherCount = 0;   // entries with codes below 1024: those of other elements' segments
  PickGroup comments, inputs, outputs, connections;
};

// Sorts by code, partitions into the groups above and sorts the other entries and each
// group by id word.
PickGroups SortPickList(PickList& list);
// The entries as the components receive them: in id-word order as a whole (stable).
std::vector<PickListEntry> InIdOrder(std::vector<PickListEntry> entries);
// Index of the first entry of a list sorted by code whose code lies in [low, high]; -1 none.
int FindCodeGroup(const PickList& list, int low, int high);
// Index of the record of (pick id, view) in records sorted by pick id, then view; -1 none.
int FindSelectionRecord(const SelectionRecord* records, int count, int pickId, int view);
// The order of the selection records.
bool SelectionRecordLess(const SelectionRecord& a, const SelectionRecord& b);

// Pins are compared by their two position fractions: 0 equal, 1 both greater or equal,
// -1 otherwise. This is no strict weak order (crossing positions give -1 both ways), so it
// must not be given to std::sort; SortPinsByPosition orders stably with it.
int ComparePinPositions(const PinRecord& a, const PinRecord& b);
void SortPinsByPosition(std::vector<PinRecord>& pins);

// What the hit test sees of the view.
struct HitContext {
  int view = 0;
  int ownPickId = 0;
  const SelectionRecord* selection = nullptr;
  int selectionCount = 0;
  const std::vector<int>* selectedComments = nullptr;
  int previousCyclePickId = 0;
};

struct HitResult {
  int ownCode = kCodeBackground;
  int otherCount = 0;
  bool anyComponent = false;
  int cyclePickId = 0;
  HandleCode handle = HandleCode::None;
  int handlePickId = 0;
  int pinCode = 0;
  int pinOwnerPickId = 0;
  int commentCode = 0;
  bool commentSelected = false;
  int connectionCode = 0;
  PickGroups groups;
};

// Sorts `list` and chooses one hit from it: the handle or body of a selected component,
// else a pin, else a connection; the view's own frame code, the comment under the point and
// the next pick id for clicking through stacked components come along.
HitResult HitTestPicks(const HitContext& context, PickList& list);

// Raster snapping; each leaves the point as it is while Shift is held. Divisions truncate.
POINT SnapToSymbolRaster(POINT p, POINT raster, bool shift);
POINT SnapToConnectionRaster(POINT p, POINT raster, bool shift);
POINT SnapAlongSide(POINT p, int ownCode, POINT raster, bool shift);
POINT SnapOffset(POINT offset, POINT raster, POINT correction, bool shift);
// The least logical cursor point while a selection moves: the grab offset (the anchor minus
// the selection's top-left corner), so that the selection cannot leave the diagram to the
// left or top; the raster correction is taken off only while snapping (Shift up).
POINT LeastMoveCursor(POINT grab, POINT correction, bool shift);

// Whether a press at `anchor` has become a drag at `p`: half the double-click rectangle.
bool BeyondDragThreshold(POINT anchor, POINT p, SIZE doubleClick);
// The raster correction of a rectangle's top-left corner: what moves it onto the symbol
// raster, at most half a raster step either way.
POINT RasterCorrection(const RECT& r, POINT raster);

// Marked codes deleted one after the other in list order: each deletion renumbers the later,
// greater codes of its own range (the first range of `ranges` that holds it) one down. The
// codes as they are deleted.
struct CodeRange {
  int low;
  int high;
};
std::vector<int> CodesAsDeleted(std::vector<int> codes, const std::vector<CodeRange>& ranges);

// The pick areas of the eight handles around a selected rectangle, in registration order.
struct HandleArea {
  HandleCode code;
  RECT rect;
};
std::array<HandleArea, 8> SelectionHandleAreas(const RECT& r);

}  // namespace tolq::editor
