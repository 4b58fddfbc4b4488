// Process-wide state of the library that links the framework.
#pragma once

namespace tolq {

// Run-time mode: the library was attached on a thread that owns a window of the class
// "SorvaMdiChild-Runtime" (a diagram or application run directly in its run view). Views
// 0 and 2 of elements created in this mode share one identity transform.
bool IsRuntimeMode();
// Decides the flag for the calling thread (at process attach).
void DetectRuntimeMode();

}  // namespace tolq
