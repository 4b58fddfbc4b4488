// Element and component files made at build time from a short text description per element.
//
//   # the hidden watch component of the debug display
//   name     __Debug__Info__
//   tooltip  Schaltfläche   the name a user sees (the symbol's tooltip, the structure tree);
//                           the name when there is none. The name alone makes the type's
//                           identity, so that a new tooltip keeps stored diagrams valid.
//   library  {B0D5A2E4-6C1F-4E39-A8B7-2F4C9D1E7A53}
//   type     1
//   class    views          plain | views (elements with views or control windows)
//   kind     element        element (the default) | component
//   flags    0x00           further type flags of the component
//   input    3 Wert         one own input: format id, then the name (the rest of the line)
//   output   3 Ergebnis     one own output
//   inner-input  3 Wert     one own input the component does not show (its generator
//   inner-output 3 Wert     wires it); own pins number in the order of all four keys
//   outer-input  4 Feld     a pin of the component wired to nothing inside (its generator
//   outer-output 4 Feld     wires it from elements it adds); after the pins of the element
//   input-order  1 3 2      the order of the component's pins (default: the own order):
//   output-order 2 1        the own numbers of the shown inputs or outputs, each once;
//                           pin k of the component is wired to the k-th one named
//   symbol   48 24 Knopf    the symbol a diagram shows: width, height, then the caption
//                           (drawn by the writing tool, at least 8 pixels high per pin of
//                           the fuller side; without it the component has none)
//
// Lines are "key value"; empty lines and lines starting with '#' are skipped; the text is
// UTF-8 and names are stored in Windows-1252.
//
// The file holds the diagram editor and the element, as placed by the editor: the diagram's
// pins are the editor's generic ones (inputs 0 reset, 1 standard, 2 GUI, 3 set-up; outputs
// 0 standard, 1 GUI), then one per own pin of the element (inputs from 4, outputs from 2),
// each wired inside to the matching own pin of the element. An element file (kind bits 2)
// is marked as standing for one element (type flag 0x08); a component file has kind bits 1.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "GenericPins.h"

namespace tolq::engine {

struct DescribedPin {
  int format = FORMAT_NONE;
  std::string name;  // Windows-1252
  bool shown = true;  // also a pin of the component, wired to the element's
};

struct DescribedSymbol {
  int width = 0;  // 0: no symbol
  int height = 0;
  std::string caption;        // Windows-1252
  std::vector<std::uint8_t> image;  // the BMP file image, drawn by the writer
};

struct ElementDescription {
  std::string name;     // Windows-1252
  std::string tooltip;  // Windows-1252; empty: the name
  GUID library{};
  int type = 0;
  ElementClass elementClass = ElementClass::kPlain;
  bool componentFile = false;
  int flags = 0;
  std::vector<DescribedPin> inputs;
  std::vector<DescribedPin> outputs;
  // Own pin numbers (from 1) in the order of the component's pins; empty: the own order.
  std::vector<int> inputOrder;
  std::vector<int> outputOrder;
  // The component's pins after those wired to the element, wired to nothing.
  std::vector<DescribedPin> outerInputs;
  std::vector<DescribedPin> outerOutputs;
  DescribedSymbol symbol;
};

// Largest symbol a description may ask for, in pixels per side.
inline constexpr int kMaxDescribedSymbolSide = 256;

// 0, or the 1-based number of the first line that is wrong (its reason in *error). A
// description without a name, library or type is wrong at its last line + 1.
int ParseElementDescription(std::string_view text, ElementDescription* out, std::string* error);

// The file image for `d` (0), or an engine error code.
int MakeElementFileImage(const ElementDescription& d, std::vector<std::uint8_t>* image);

}  // namespace tolq::engine
