/*
 * Puts a watch on a pin by placing an extra component in the diagram's engine instance and wiring
 * the pin's values into it. The host's watch map ties the two together: its key packs the watched
 * element's id and pin code, its value is the watch component's element id. Adding places,
 * introduces, configures, records and then feeds the component; the removals take the component
 * away and drop its entry, and differ in whom they tell. Element id 0 stands for the diagram's own
 * boundary, whose breakpoint mark is kept here instead of being sent to a node.
 */
#include "view/WatchPoints.h"

#include <cstdint>
#include <vector>

#include "ComponentNodes.h"
#include "ConnectionModel.h"
#include "EditorRes.h"
#include "PickGeometry.h"
#include "engine/include/TolqMessages.h"
#include "framework/EngineServices.h"
#include "framework/Module.h"

namespace tolq::editor {
namespace {

constexpr const char kWatchElementFile[] = "\\gen\\Debuginfo.gec";
constexpr int kProgramDirectorySize = 260;
// LoadElementFile's answer when the file was loaded before: the component is there all the same.
constexpr int kLoadedBefore = 19;

// The element id sits in the upper 32 bits of the key and the pin code in the lower:
// 0x0000000500000003 is element 5, code 3.
int ElementOf(int64_t key) { return static_cast<int32_t>(key >> 32); }
// The mask drops the element half; the cast through 32 bits lets a negative code come out negative
// again.
int CodeOf(int64_t key) { return static_cast<int32_t>(key & 0xFFFFFFFF); }

}  // namespace

ComponentNode* WatchPoints::PlaceComponent() {
  SystemService* system = tolq::GetSystemService();
  EngineInstance* instance = host_.WatchInstance();
  if (!system || !instance)
    return nullptr;
  char directory[kProgramDirectorySize] = {};
  system->GetProgramDirectory(directory, kProgramDirectorySize);
  std::string path(directory);
  // The file constant begins with a backslash, so one at the end of the directory is taken off
  // first: "C:\Prog\" and "C:\Prog" both give "C:\Prog\gen\Debuginfo.gec".
  if (!path.empty() && path.back() == '\\')
    path.pop_back();
  path += kWatchElementFile;
  InsertDescription description{};
  int identity = 0;
  const int result = instance->LoadElementFile(path.c_str(), description.words, &identity);
  if (result != 0 && result != kLoadedBefore)
    return nullptr;
  // The engine holds the component now; the diagram gets its node, far outside every view.
  description.words[kDescriptionIdentity] = identity;
  // Set after the load, so that they stand over whatever LoadElementFile wrote into the words.
  description.words[kDescriptionKind] = KIND_DIAGRAM;
  description.words[kDescriptionRotation] = 0;
  ComponentNode* node = CreateComponentNode(instance, host_.WatchRoot(), kWatchComponentPlace, description, true);
  if (!node) {
    instance->RemoveElement(description.ElementId());   // the engine does not keep what the diagram cannot show
    return nullptr;
  }
  // As any component placed from its file, its elements learn that they sit one level below
  // this editor: its own editor passes the watch point's answers up to here.
  BSTMESSAGE levelUp{STDMSG_LEVELUP, nullptr, 0, nullptr};
  instance->SendToNode(node->elementId, &levelUp);
  return node;
}

void WatchPoints::Feed(int elementId, int pinCode, int watchId) {
  EngineInstance* instance = host_.WatchInstance();
  // A code from kCodeOutputFirst up is an output, which needs a single connection with order 0;
  // anything lower is taken as an input. Either way the first code of the range is subtracted to
  // get the pin's index.
  if (pinCode >= kCodeOutputFirst) {
    instance->ConnectWithInfo(elementId, pinCode - kCodeOutputFirst, watchId, kWatchInputPin, 0);
    return;
  }
  // Every wire into the input feeds the watch component too, at the wire's place in the delivery
  // order, also one without a drawn connection: the watch shows every value arriving at the input.
  for (const WiredSource& source : WiredSourcesInto(*instance, host_.WatchRoot(), elementId, pinCode - kCodeInputFirst))
    instance->ConnectWithInfo(source.elementId, source.output, watchId, kWatchInputPin, source.order);
}

// Takes away the component only. The map entry stays, so each caller has to drop it as well, or
// the key would go on naming an element that is gone.
void WatchPoints::RemoveComponent(int watchId) {
  if (ComponentNode* watch = host_.WatchedComponent(watchId)) {
    host_.RemoveWatchComponent(watch);
    return;
  }
  // No node shows it (the diagram was read without one): the engine still lets go of it.
  if (EngineInstance* instance = host_.WatchInstance())
    instance->RemoveElement(watchId);
}

// With `remove` set this works as a toggle: a pin already watched loses its watch. Without it an
// existing watch is left as it is, and only the marker is painted again. When no component can be
// placed, the map stays unchanged.
void WatchPoints::Add(int elementId, int pinCode, int format, void* name, bool remove, ComponentNode* owner) {
  EngineInstance* instance = host_.WatchInstance();
  if (!instance)
    return;
  WatchMap& watches = host_.WatchEntries();
  const int64_t key = WatchMap::Key(elementId, pinCode);
  if (auto it = watches.Entries().find(key); it != watches.Entries().end()) {
    if (remove) {
      RemoveComponent(it->second);
      watches.Remove(key);
      GUIMESSAGE removed{kGuiWatchRemoved, nullptr, pinCode, nullptr};
      instance->SendGuiToNode(elementId, &removed);
    }
  } else if (ComponentNode* watch = PlaceComponent()) {
    host_.WatchComponentPlaced(watch);
    // The watch component reports to the debug window under the diagram's instance id, which
    // the hosts told the diagram's elements before this one was placed.
    int instanceId = instance->GetId();
    BSTMESSAGE introduce{STDMSG_INSTANCEID, nullptr, 0, &instanceId};
    instance->SendToNode(watch->elementId, &introduce);
    BSTMESSAGE configure{kStandardWatchConfig, nullptr, format, name};
    instance->SendToNode(watch->elementId, &configure);
    watches.Set(key, watch->elementId);
    host_.WatchPointAdded();
    const TypeDescriptor* type = watch->descriptor;
    // The format goes into the descriptor the node points to, not into the node itself, so
    // whatever else reads that descriptor sees it too.
    if (type && type->tableA.pins && kWatchInputPin < type->tableA.count)
      type->tableA.pins[kWatchInputPin].format = format;
    // Connected last, when the component already has its instance id and format and the map knows
    // it.
    Feed(elementId, pinCode, watch->elementId);
  }
  // The first argument is true for a pin of a component and false for one of the boundary (element
  // 0) or without an owner.
  host_.InvalidatePinMarker(owner != nullptr && elementId != 0, pinCode, owner);
}

void WatchPoints::SetActive(int elementId, int pinCode, bool active, int format, void* name,
                            ComponentNode* owner) {
  const WatchMap& watches = host_.WatchEntries();
  const int64_t key = WatchMap::Key(elementId, pinCode);
  if (!watches.Entries().count(key))
    Add(elementId, pinCode, format, name, true, owner);
  // Looked up again because Add may just have made the entry, or failed to and left none.
  auto it = watches.Entries().find(key);
  EngineInstance* instance = host_.WatchInstance();
  if (it == watches.Entries().end() || !instance)
    return;
  BSTMESSAGE switchOver{kStandardWatchActive, nullptr, static_cast<BYTE>(active), nullptr};
  instance->SendToNode(it->second, &switchOver);
}

void WatchPoints::RemoveOf(ComponentNode* node) {
  EngineInstance* instance = host_.WatchInstance();
  if (!node || !instance)
    return;
  WatchMap& watches = host_.WatchEntries();
  // The keys are gathered first, as removing entries while walking the map would invalidate the
  // iteration.
  std::vector<int64_t> keys;
  for (const auto& [key, watchId] : watches.Entries())
    if (ElementOf(key) == node->elementId)
      keys.push_back(key);
  for (const int64_t key : keys) {
    const int code = CodeOf(key);
    RemoveComponent(watches.Entries().at(key));
    watches.Remove(key);
    GUIMESSAGE removed{kGuiWatchRemoved, nullptr, code, nullptr};
    instance->SendGuiToNode(node->elementId, &removed);
    host_.InvalidatePinMarker(true, code, node);
  }
  // Sent even when the node had no watch at all.
  GUIMESSAGE allRemoved{kGuiWatchesRemoved, nullptr, 0, nullptr};
  instance->SendGuiToNode(node->elementId, &allRemoved);
}

void WatchPoints::RemoveAll() {
  EngineInstance* instance = host_.WatchInstance();
  const ComponentRecord* root = host_.WatchRoot();
  WatchMap& watches = host_.WatchEntries();
  // A copy, since the loop removes entries from the map itself. An entry whose element has no node
  // any more still loses its component and its place in the map; only the message and the repaint
  // are left out.
  const auto entries = watches.Entries();
  for (const auto& [key, watchId] : entries) {
    const int elementId = ElementOf(key);
    const int code = CodeOf(key);
    RemoveComponent(watchId);
    watches.Remove(key);
    if (elementId == 0) {
      boundaryBreakpointCode_ = kNoBreakpoint;
      host_.InvalidatePinMarker(false, code, root ? root->boundary : nullptr);
    } else if (ComponentNode* node = host_.WatchedComponent(elementId)) {
      host_.InvalidatePinMarker(true, code, node);
      GUIMESSAGE removed{kGuiWatchRemoved, nullptr, code, nullptr};
      if (instance)
        instance->SendGuiToNode(elementId, &removed);
    }
  }
}

// Unlike Add and RemoveOf, this sends the element no message and repaints no marker.
void WatchPoints::ForgetPin(int elementId, int pinCode) {
  WatchMap& watches = host_.WatchEntries();
  const int64_t key = WatchMap::Key(elementId, pinCode);
  if (auto it = watches.Entries().find(key); it != watches.Entries().end()) {
    RemoveComponent(it->second);
    watches.Remove(key);
  }
}

void WatchPoints::ForgetComponent(int elementId) {
  WatchMap& watches = host_.WatchEntries();
  std::vector<int64_t> keys;
  for (const auto& [key, watchId] : watches.Entries())
    if (ElementOf(key) == elementId)
      keys.push_back(key);
  // ForgetPin erases from the map, hence the separate list of keys.
  for (const int64_t key : keys)
    ForgetPin(elementId, CodeOf(key));
}

void WatchPoints::Clear() {
  WatchMap& watches = host_.WatchEntries();
  const auto entries = watches.Entries();
  for (const auto& [key, watchId] : entries)
    RemoveComponent(watchId);
  watches.Clear();
}

// A pin called Level whose format is named Int gives "Level (Int)". A missing or empty name is
// replaced by the loaded text, and without a pin record, an instance or a format name the brackets
// are left out.
std::string WatchPoints::PinName(const ComponentNode* owner, int code) const {
  const char* own = PinNameOf(owner, code);
  std::string name = own && *own ? own : tolq::LoadText(IDS_ED_NOT_DOCUMENTED);
  const PinRecord* pin = PinOf(owner, code);
  EngineInstance* instance = host_.WatchInstance();
  if (pin && instance)
    if (const char* formatName = instance->GetFormatName(pin->format))
      name += std::string(" (") + formatName + ")";
  return name;
}

// Works in two steps: the mark shown before is hidden, then the pin watched by `watchElementId` is
// marked. An id that no entry holds therefore just clears the old mark.
void WatchPoints::ShowBreakpointAt(int watchElementId) {
  const ComponentRecord* root = host_.WatchRoot();
  EngineInstance* instance = host_.WatchInstance();
  if (!root || !instance)
    return;
  ComponentNode* boundary = root->boundary;
  // Also falls to the boundary branch when the element marked last has no node any more.
  if (ComponentNode* node = breakpointElementId_ > 0 ? host_.WatchedComponent(breakpointElementId_) : nullptr) {
    GUIMESSAGE hidden{kGuiBreakpointShown, nullptr, kNoBreakpoint, nullptr};
    instance->SendGuiToNode(node->elementId, &hidden);
    host_.InvalidatePinMarker(true, breakpointPinCode_, node);
  } else {
    const int previous = boundaryBreakpointCode_;
    boundaryBreakpointCode_ = kNoBreakpoint;
    if (previous >= kCodeInputFirst)
      host_.InvalidatePinMarker(false, previous, boundary);
  }
  for (const auto& [key, watchId] : host_.WatchEntries().Entries()) {
    if (watchId != watchElementId)
      continue;
    const int elementId = ElementOf(key);
    const int code = CodeOf(key);
    if (elementId > 0) {
      ComponentNode* node = host_.WatchedComponent(elementId);
      if (!node)
        continue;
      breakpointPinCode_ = code, breakpointElementId_ = elementId;
      GUIMESSAGE shown{kGuiBreakpointShown, nullptr, code, nullptr};
      instance->SendGuiToNode(elementId, &shown);
      host_.InvalidatePinMarker(true, code, node);
    } else {
      // The boundary gets no message; its mark is held in boundaryBreakpointCode_, which the next
      // call or RemoveAll resets.
      breakpointPinCode_ = code, breakpointElementId_ = elementId;
      boundaryBreakpointCode_ = code;
      host_.InvalidatePinMarker(false, code, boundary);
    }
  }
}

}  // namespace tolq::editor
