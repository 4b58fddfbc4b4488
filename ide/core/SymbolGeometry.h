// The rectangle a component's symbol takes around the component's centre.
#pragma once
#include <windows.h>

#include "engine/include/TolqEngine.h"

// A symbol of w by h pixels: {-(w / 2), -(h / 2), w - w / 2, h - h / 2}, w wide and h high.
inline RECT SymbolRectInclusive(const SymbolRecord& symbol) {
  return RECT{-(symbol.width / 2), -(symbol.height / 2), symbol.width - symbol.width / 2,
              symbol.height - symbol.height / 2};
}
