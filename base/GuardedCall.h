// A call into foreign code (a control of another maker) with a frame-based exception
// handler armed around it: an access violation raised inside the call ends the call and
// resumes behind it instead of ending the program.
//
// GCC has no __try: the registration record is linked into the thread's handler chain by
// hand (as __try1 of <excpt.h> does) and the handler leaves through __builtin_longjmp after
// unlinking it. The frames the exception skips run no destructors: what the call held at
// that moment is lost, so the caller treats the callee's objects as unusable afterwards.
// Any other exception goes on to the handlers further up.
#pragma once

#include <utility>

namespace tolq {

// Runs call(context); false when an access violation ended it.
bool CallGuardingAccessViolations(void (*call)(void* context), void* context);

template <class Call>
bool CallGuarded(Call&& call) {
  return CallGuardingAccessViolations([](void* context) { (*static_cast<Call*>(context))(); },
                                      const_cast<void*>(static_cast<const void*>(&call)));
}

}  // namespace tolq
