// The graphics host of the view windows: one WindowRegistry per process.
#pragma once
#include "engine/include/TolqEngine.h"

// The registry, created through its class factory and initialised on the first call; null
// when it cannot be created (the next call tries again).
WindowRegistry* CreateWindowRegistry();
// The registry when it exists, else null.
WindowRegistry* GetWindowRegistry();
void ReleaseWindowRegistry();
