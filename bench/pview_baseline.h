// The plain GDI picture the process-visualisation benchmark measures its components against:
// a window that paints by filling a memory bitmap and copying it with one BitBlt.
#pragma once
#include <windows.h>

namespace tolq::bench {

// The baseline's window class; registered once.
const char* PlainPaintClass();
// Paints done by windows of that class so far.
int PlainPaintCount();

}  // namespace tolq::bench
