// The pick areas the editing view registers for its own segment in view 0, as pure
// geometry: frame margins and extent handles, diagram-pin bands and connection segments.
#pragma once
#include <windows.h>

#include <vector>

#include "engine/include/TolqEngine.h"

namespace tolq::editor {

struct PickArea {
  int id;
  RECT rect;   // normalised, edges included
};

// The four margins (ids 0 to 3) and, when resizing is allowed, the handles 6, 7 and 8 (twice).
std::vector<PickArea> FramePickAreas(int width, int height, bool resizable);
// A band per present pin: the output table's (3072 + i) first, then the input table's.
std::vector<PickArea> BoundaryPinPickAreas(const ComponentNode& boundary);
// One area per segment of every connection, with the connection's id. Segments running
// left or up are normalised, so that the graphics host gets a proper rectangle.
std::vector<PickArea> ConnectionPickAreas(const ComponentRecord* root);

}  // namespace tolq::editor
