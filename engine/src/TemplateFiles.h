// Files the engine writes from scratch: an element file from its text description (with the
// symbol it asks for drawn), and an empty diagram as the development environment makes a new
// one. The build-time tool and `SystemService::CreateDiagramFile` write them the same way.
#pragma once
#include <string_view>

#include "ElementFile.h"

namespace tolq::engine {

// Least distance of a symbol's pins, in pixels: a described symbol is at least this high per
// pin of its fuller side (plus one).
inline constexpr int kPinPitch = 8;
// The diagram editor of the editor library.
inline constexpr int kEditorElementType = 1;

// Gives the description's symbol room for its pins and draws it (face and caption) as a BMP
// image; false when it cannot be drawn. A description without a symbol keeps none.
bool DrawDescribedSymbol(ElementDescription* description);

// Writes the element file of a parsed description to `path` (drawing its symbol first):
// ENGINE_OK or an engine error code.
int WriteElementFile(ElementDescription description, const char* path);

// Writes an empty diagram holding only the diagram editor, set up for the top level, with the
// engine's own writer: ENGINE_OK or an engine error code. The editor's class must be reachable
// (registered) in the calling process.
int WriteEmptyDiagram(const char* path);

}  // namespace tolq::engine
