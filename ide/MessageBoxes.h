// Message boxes of the development environment: texts from the string table, owned by the
// active window.
#pragma once
#include <windows.h>

// A system error: the string, an empty line and, with `withHint`, the hint to quit without
// saving; caption "Systemfehler". Returns the box's result.
int ShowSystemErrorById(UINT id, bool withHint);
