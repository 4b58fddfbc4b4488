// The small bitmap with the date and time of its making that a diagram made from a template
// keeps (bitmap 166 of the program's resources with the texts drawn in).
#pragma once
#include <windows.h>

#include "ide/core/DocumentRecord.h"

inline constexpr SIZE kTimestampSize{34, 22};

// Draws the current date and time into a copy of the bitmap and hands it to the document's
// engine instance as the diagram's symbol, which the engine keeps a copy of. 0.
int DrawTimestampBitmap(const DocumentRecord* record);
