// The process-wide holders of the outside engine's system service and message engine.
//
// Both objects are created in process on first use and kept until the library is detached
// from the process. They are used on the user-interface thread only; nothing here is locked.
#pragma once
#include "engine/include/TolqEngine.h"

namespace tolq {

// The system service (borrowed, not counted for the caller), or null when it cannot be
// created. A failed creation is not tried again: callers skip their work for the rest of
// the process.
SystemService* GetSystemService();
// Releases the held service, when there is one, and forgets the holder.
void ReleaseSystemService();

// The message engine (borrowed), or null when it cannot be created; the next call after a
// failure tries again.
MessageEngine* GetMessageEngine();
// Releases the held message engine, when there is one.
void ReleaseMessageEngine();

namespace detail {
extern MessageEngine* heldMessageEngine;
}
// The message engine GetMessageEngine holds, without creating one: null before the first
// creation and after the release.
inline MessageEngine* HeldMessageEngine() { return detail::heldMessageEngine; }

}  // namespace tolq
