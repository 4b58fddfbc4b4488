// The pins of the shown diagram as its editing view changes them: added in a frame margin or
// at a place given as fractions of the frame, moved along the frame, deleted with their
// connections and watch points (the later pins move up one place).
#pragma once
#include <windows.h>

#include "EditSides.h"
#include "EditorState.h"
#include "engine/include/TolqEngine.h"

namespace tolq::editor {

// The position of a diagram pin as fractions of the frame.
struct PinFractions {
  double x;
  double y;
};

// What the pin editing needs from the editing view it serves.
class DiagramPinEditingHost {
 public:
  virtual ComponentRecord* PinsRoot() = 0;
  virtual EngineInstance* PinsInstance() = 0;
  // The map of pins to watch components; a deleted pin's watch point is forgotten.
  virtual WatchMap& PinWatches() = 0;
  virtual void ForgetDiagramPinWatch(int pinCode) = 0;
  // The shown diagram's pins are drawn again.
  virtual void DiagramPinsChanged() = 0;
  // The area of a route is drawn again (a deleted pin's connection went).
  virtual void InvalidateRoute(const RECT& bounds) = 0;

 protected:
  ~DiagramPinEditingHost() = default;
};

class DiagramPinEditing {
 public:
  explicit DiagramPinEditing(DiagramPinEditingHost& host) : host_(host) {}
  DiagramPinEditing(const DiagramPinEditing&) = delete;
  DiagramPinEditing& operator=(const DiagramPinEditing&) = delete;

  // `output` selects the boundary node's output table (the diagram's inputs, codes 3072 + i),
  // else its input table (the diagram's outputs, 2048 + i). A pin with a format goes into the
  // frame margin `margin` at `point`; the shown diagram takes none outside the margins.
  bool AddBoundaryPin(bool output, ComponentNode* node, int format, const POINT* point, FrameMargin margin,
                      bool noNotify);
  // A pin of `format` in the shown diagram at a place given as fractions of the frame.
  bool AddBoundaryPinAt(bool output, int format, const PinFractions& fractions);
  // direction -1 output table, 1 input table; false when the point lies in no margin.
  bool MoveBoundaryPin(int pinIndex, int direction, POINT point, int* sideUnchanged);
  void DeleteBoundaryPin(bool output, int pinIndex);

 private:
  // Appends a pin record to a table of the boundary node, growing it by 10 when full.
  PinRecord* AppendBoundaryPin(ComponentNode* node, bool output, int format, bool* grown);

  DiagramPinEditingHost& host_;
};

}  // namespace tolq::editor
