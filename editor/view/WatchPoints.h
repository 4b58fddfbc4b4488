// The watch points of an editing view: a watch point on a pin is a watch component (the
// element file "gen\Debuginfo.gec") placed far outside every view and fed from the watched
// pin; the map from pins to their watch components is part of the element's saved state.
// The breakpoint is shown at the pin of the watch point that stopped the run.
#pragma once
#include <windows.h>

#include <string>

#include "EditorState.h"
#include "engine/include/TolqEngine.h"

namespace tolq::editor {

// The element the watch component of a watch point hangs at, far outside every view.
inline constexpr POINT kWatchComponentPlace{-314159265, -271821182};
inline constexpr int kWatchInputPin = 4;
inline constexpr int kStandardWatchConfig = 21;
inline constexpr int kStandardWatchActive = 22;
inline constexpr int kGuiWatchRemoved = 73;
// GUI message 71: every watch point of a component went.
inline constexpr int kGuiWatchesRemoved = 71;
// GUI message 74 tells a component where a breakpoint is shown (pin code; -1: nowhere).
inline constexpr int kGuiBreakpointShown = 74;
inline constexpr int kNoBreakpoint = -1;

// A pin that a watch point is set on (owner element id 0: a pin of the diagram).
struct WatchedPin {
  int elementId = 0;
  int code = 0;
  ComponentNode* owner = nullptr;
  int format = 0;
};

// What the watch points need from the editing view they serve.
class WatchPointsHost {
 public:
  virtual EngineInstance* WatchInstance() = 0;
  virtual ComponentRecord* WatchRoot() = 0;
  // The map of pins to watch components (kept with the element's saved state).
  virtual WatchMap& WatchEntries() = 0;
  virtual ComponentNode* WatchedComponent(int elementId) = 0;
  // A watch component entered the diagram: the host hears of it and the diagram takes the
  // component's generic formats and binds its generic pins.
  virtual void WatchComponentPlaced(ComponentNode* watch) = 0;
  // A watch point was added (the diagram changed).
  virtual void WatchPointAdded() = 0;
  // The watch component of a watch point that goes leaves the diagram: its node is unlinked
  // from the node list and freed, and the engine lets go of its element.
  virtual void RemoveWatchComponent(ComponentNode* watch) = 0;
  // The marker beside a pin (a component's or, `componentPin` false, the diagram's) is drawn again.
  virtual void InvalidatePinMarker(bool componentPin, int pinCode, ComponentNode* node) = 0;

 protected:
  ~WatchPointsHost() = default;
};

class WatchPoints {
 public:
  explicit WatchPoints(WatchPointsHost& host) : host_(host) {}
  WatchPoints(const WatchPoints&) = delete;
  WatchPoints& operator=(const WatchPoints&) = delete;

  // Adds a watch point to a pin, or removes it when it has one and `remove` is set; the pin's
  // marker is redrawn either way. The watch component is configured with `format` and `name`
  // and its input takes the pin's format.
  void Add(int elementId, int pinCode, int format, void* name, bool remove, ComponentNode* owner);
  // Switches a watch point's breakpoint, adding the watch point first when the pin has none.
  void SetActive(int elementId, int pinCode, bool active, int format, void* name, ComponentNode* owner);
  // Every watch point on the pins of `node` goes; the component hears of each and of the end.
  void RemoveOf(ComponentNode* node);
  // Every watch point of the diagram goes, the pins' markers are drawn again.
  void RemoveAll();
  // The watch point of a pin, or those of a component, go without a word to the component
  // (it is being deleted).
  void ForgetPin(int elementId, int pinCode);
  void ForgetComponent(int elementId);
  // Every watch component goes and the map is emptied.
  void Clear();
  // The text a watch point shows for a pin: its name (or "not documented") and its format.
  std::string PinName(const ComponentNode* owner, int code) const;

  // The breakpoint moves to the pin of the watch component `watchElementId`.
  void ShowBreakpointAt(int watchElementId);
  // The pin showing the breakpoint: its code and element id (-1 each when none), and its code
  // when it is one of the diagram's own pins.
  int BreakpointPinCode() const { return breakpointPinCode_; }
  int BreakpointElementId() const { return breakpointElementId_; }
  int BoundaryBreakpointCode() const { return boundaryBreakpointCode_; }
  // The breakpoint flag a watch component answered with, asked when a pin's menu opens.
  bool BreakFlag() const { return breakFlag_; }
  void SetBreakFlag(bool flag) { breakFlag_ = flag; }

 private:
  // Places the watch component of a new watch point; null when it cannot be placed.
  ComponentNode* PlaceComponent();
  // Feeds the watch component's input from the watched pin's sources.
  void Feed(int elementId, int pinCode, int watchId);
  void RemoveComponent(int watchId);

  WatchPointsHost& host_;
  int breakpointPinCode_ = kNoBreakpoint;
  int breakpointElementId_ = kNoBreakpoint;
  int boundaryBreakpointCode_ = kNoBreakpoint;
  bool breakFlag_ = false;
};

}  // namespace tolq::editor
