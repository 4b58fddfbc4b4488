/*
 * Adds, moves and deletes the pins on a diagram's boundary, which are stored in tableA for inputs
 * and tableB for outputs. Both ways of adding share AppendBoundaryPin for the table entry, then
 * set the position and tell the engine instance and the host. Deleting is the widest change: it
 * drops the pin's connections, closes the gap in the table and shifts what is kept by pin index
 * along with it, such as names and watches. Throughout, a pin's index equals its slot in the
 * table.
 */
#include "view/DiagramPinEditing.h"

#include <cstdint>
#include <vector>

#include "ConnectionModel.h"
#include "FrameGeometry.h"
#include "PickGeometry.h"
#include "Routing.h"
#include "framework/EngineServices.h"

namespace tolq::editor {
namespace {

constexpr int kPinTableGrowth = 10;
constexpr int kShownDiagram = 1;   // the identity word of the diagram the editor shows

// Gives null for a node without a descriptor, which the callers treat as having no pins to work
// on.
PinTable* TableOf(ComponentNode* node, bool output) {
  if (!node || !node->descriptor)
    return nullptr;
  return output ? &node->descriptor->tableB : &node->descriptor->tableA;
}

char** NamesOf(ComponentNode* node, bool output) {
  NameRecord* names = node && node->descriptor ? node->descriptor->names : nullptr;
  if (!names)
    return nullptr;
  return output ? names->tableBNames : names->tableANames;
}

}  // namespace

// The returned pointer leads into the table's array, so it should be used up before the table can
// grow again. The pin starts on the left side without a position, which the caller fills in.
PinRecord* DiagramPinEditing::AppendBoundaryPin(ComponentNode* node, bool output, int format, bool* grown) {
  SystemService* system = tolq::GetSystemService();
  PinTable* table = TableOf(node, output);
  *grown = false;
  if (!system || !table)
    return nullptr;
  if (table->count >= table->capacity) {
    const int before = table->capacity;
    if (output)
      system->GrowTableB(node, table->count + kPinTableGrowth);
    else
      system->GrowTableA(node, table->count + kPinTableGrowth);
    // Growth is judged by the capacity alone: a full table of 10 asks for 20, and if the capacity
    // has not changed or still leaves no room, no pin is added.
    if (table->capacity == before || table->count >= table->capacity)
      return nullptr;
    *grown = true;
  }
  if (!table->pins)
    return nullptr;
  // With 3 pins the new one takes slot 3 with index 3, and the count becomes 4.
  const int n = table->count++;
  PinRecord& pin = table->pins[n];
  pin = PinRecord{};
  pin.index = n;
  pin.flag = 1;
  pin.format = format;
  pin.side = static_cast<int>(PinSide::Left);
  return &pin;
}

bool DiagramPinEditing::AddBoundaryPin(bool output, ComponentNode* node, int format, const POINT* point,
                                       FrameMargin margin, bool noNotify) {
  if (!tolq::GetSystemService() || !node || !host_.PinsInstance())
    return false;
  const bool shown = node->identity == kShownDiagram;
  // Checked before anything is appended, so a refused margin leaves the table as it was. The
  // comparison relies on the order of the FrameMargin values, with Right as the lowest and Bottom
  // as the highest accepted.
  if (shown && format > 0 &&
      (static_cast<int>(margin) < static_cast<int>(FrameMargin::Right) ||
       static_cast<int>(margin) > static_cast<int>(FrameMargin::Bottom)))
    return false;
  bool grown = false;
  PinRecord* pin = AppendBoundaryPin(node, output, format, &grown);
  if (!pin)
    return false;
  // A pin with a format below 1 gets no place on the frame: it is not marked present and keeps the
  // default side.
  if (format >= 1) {
    pin->present = 1;
    const POINT at = point ? *point : POINT{};
    const MarginPlacement place =
        PlacementInMargin(margin, at, node->rect.right, node->rect.bottom);
    pin->side = static_cast<int>(place.side);
    pin->x = place.x;
    pin->y = place.y;
  }
  if (!noNotify) {
    if (output)
      host_.PinsInstance()->OutputPinAdded(format);
    else
      host_.PinsInstance()->InputPinAdded(format);
  }
  // The shown diagram is reported after every added pin, another one only when its table had to
  // grow.
  if (shown)
    host_.DiagramPinsChanged();
  else if (grown)
    host_.PinsInstance()->PinTablesChanged(node->identity);
  return true;
}

// Works on the root diagram only and takes the position as ready fractions, from which the side is
// derived. Unlike AddBoundaryPin, it always notifies the engine instance.
bool DiagramPinEditing::AddBoundaryPinAt(bool output, int format, const PinFractions& fractions) {
  const ComponentRecord* root = host_.PinsRoot();
  if (!root || !root->boundary || !host_.PinsInstance())
    return false;
  bool grown = false;
  PinRecord* pin = AppendBoundaryPin(root->boundary, output, format, &grown);
  if (!pin)
    return false;
  if (format > 0) {
    pin->present = 1;
    pin->x = fractions.x;
    pin->y = fractions.y;
    pin->side = static_cast<int>(SideFromFractions(fractions.x, fractions.y));
  }
  if (output)
    host_.PinsInstance()->OutputPinAdded(format);
  else
    host_.PinsInstance()->InputPinAdded(format);
  host_.DiagramPinsChanged();
  return true;
}

// The result tells whether the point lies in a frame margin, not whether a pin moved. An unknown
// direction or pin index still gives true, with sideUnchanged left unwritten.
bool DiagramPinEditing::MoveBoundaryPin(int pinIndex, int direction, POINT point, int* sideUnchanged) {
  const ComponentRecord* root = host_.PinsRoot();
  if (!root || !root->boundary)
    return false;
  const ComponentNode& boundary = *root->boundary;
  const FrameMargin margin = HitFrameMargin(point, boundary.rect.right, boundary.rect.bottom);
  if (margin == FrameMargin::None) {
    if (sideUnchanged)
      *sideUnchanged = 1;
    return false;
  }
  if (direction != 1 && direction != -1)
    return true;
  // Direction -1 picks the outputs and 1 the inputs, matching how the router sees boundary pins
  // from inside the diagram.
  PinTable* table = TableOf(root->boundary, direction == -1);
  if (!table || !table->pins || pinIndex < 0 || pinIndex >= table->count)
    return true;
  PinRecord& pin = table->pins[pinIndex];
  const MarginPlacement place = PlacementInMargin(margin, point, boundary.rect.right, boundary.rect.bottom);
  // Compared before the side is overwritten below; afterwards the two would always be equal.
  if (sideUnchanged)
    *sideUnchanged = pin.side == static_cast<int>(place.side);
  pin.side = static_cast<int>(place.side);
  pin.x = place.x;
  pin.y = place.y;
  return true;
}

void DiagramPinEditing::DeleteBoundaryPin(bool output, int b) {
  const ComponentRecord* root = host_.PinsRoot();
  EngineInstance* instance = host_.PinsInstance();
  SystemService* system = tolq::GetSystemService();
  ComponentNode* boundary = root ? root->boundary : nullptr;
  PinTable* table = TableOf(boundary, output);
  if (!instance || !system || !table || !table->pins || b < 0 || b >= table->count)
    return;
  const int firstCode = output ? kCodeOutputFirst : kCodeInputFirst;
  // The deleted pin's watch must go first, because the loop below moves the next pin's watch onto
  // this key.
  host_.ForgetDiagramPinWatch(firstCode + b);
  if (output)
    instance->OutputPinRemoved(b);
  else
    instance->InputPinRemoved(b);

  // The pin's connections go: those of its list, or those that end at it.
  std::vector<ConnectionNode*> doomed;
  // The walk only gathers the connections. They are removed afterwards, with their bounds read
  // before each one is freed.
  ForEachConnection(root, [&](ConnectionNode* c, int) {
    const bool atPin = output ? (c->source == boundary && c->sourcePin == b)
                              : (c->target && c->target->elementId == 0 && c->targetPin == b);
    if (atPin)
      doomed.push_back(c);
    return true;
  });
  for (ConnectionNode* c : doomed) {
    const RECT bounds = RouteBounds(c);
    host_.InvalidateRoute(bounds);
    RemoveConnection(root, c, true);
  }

  WatchMap& watches = host_.PinWatches();
  char** names = NamesOf(boundary, output);
  // The name pointers are rotated, not overwritten, so no buffer is lost or held by two slots.
  // Deleting slot 1 of A, B, C, D gives A, C, D, B.
  char* keptName = names ? names[b] : nullptr;
  // The lists are shifted only when their array covers every pin of the table, which keeps the
  // loop inside it.
  const bool hasLists = output && boundary->outputLists && boundary->outputListCount >= table->count;
  // Runs upwards so that each target slot is already vacated. With 4 pins and b = 1, pin 2 moves
  // to 1 and then pin 3 to 2; going down would overwrite entries not yet moved.
  for (int k = b + 1; k < table->count; ++k) {
    table->pins[k - 1] = table->pins[k];
    table->pins[k - 1].index -= 1;
    if (hasLists)
      boundary->outputLists[k - 1] = boundary->outputLists[k];
    if (names)
      names[k - 1] = names[k];
    const int64_t movedKey = WatchMap::Key(0, firstCode + k);
    if (auto it = watches.Entries().find(movedKey); it != watches.Entries().end()) {
      // The id is read before Remove, which ends the life of the entry the iterator points to.
      const int watchId = it->second;
      watches.Remove(movedKey);
      watches.Set(WatchMap::Key(0, firstCode + k - 1), watchId);
    }
    if (table->pins[k - 1].format > 0) {
      ForEachConnection(root, [&](ConnectionNode* c, int) {
        if (output && c->source == boundary && c->sourcePin == k)
          c->sourcePin = k - 1;
        if (!output && c->target && c->target->elementId == 0 && c->targetPin == k)
          c->targetPin = k - 1;
        return true;
      });
    }
  }
  // The count drops first, so last is the slot just freed: 4 pins become 3 and slot 3 is reset.
  // Its index is set again to keep it equal to the slot number.
  const int last = --table->count;
  table->pins[last] = PinRecord{};
  table->pins[last].index = last;
  // This pointer may already have been copied one slot down, so clearing it keeps two slots from
  // naming the same list.
  if (hasLists)
    boundary->outputLists[last] = nullptr;
  if (names)
    names[last] = keptName;
  // Only the freed slot's name is set, after the rotation, so the names of the remaining pins are
  // not touched.
  NameRecord* nameRecord = boundary->descriptor->names;
  if (output)
    system->SetTableBPinName(nameRecord, last, "");
  else
    system->SetTableAPinName(nameRecord, last, "");
}

}  // namespace tolq::editor
