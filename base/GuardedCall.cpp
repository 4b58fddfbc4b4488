#include "GuardedCall.h"

#include <windows.h>
#include <intrin.h>

namespace tolq {
namespace {

struct GuardFrame {
  struct Registration {
    Registration* next;
    void* handler;
  } registration;  // first: the frame address the system hands the handler
  void* resume[5];
};

constexpr DWORD kUnwinding = 0x6;  // EXCEPTION_UNWINDING | EXCEPTION_EXIT_UNWIND

EXCEPTION_DISPOSITION __cdecl GuardHandler(EXCEPTION_RECORD* record, void* frame, CONTEXT*, void*) {
  if ((record->ExceptionFlags & kUnwinding) || record->ExceptionCode != EXCEPTION_ACCESS_VIOLATION)
    return ExceptionContinueSearch;
  auto* guard = static_cast<GuardFrame*>(frame);
  __writefsdword(0, reinterpret_cast<DWORD>(guard->registration.next));
  __builtin_longjmp(guard->resume, 1);
}

}  // namespace

__attribute__((noinline)) bool CallGuardingAccessViolations(void (*call)(void* context), void* context) {
  // On the stack: the system accepts handler frames only there.
  GuardFrame g;
  g.registration.next = reinterpret_cast<GuardFrame::Registration*>(__readfsdword(0));
  g.registration.handler = reinterpret_cast<void*>(&GuardHandler);
  if (__builtin_setjmp(g.resume))
    return false;
  __writefsdword(0, reinterpret_cast<DWORD>(&g.registration));
  call(context);
  __writefsdword(0, reinterpret_cast<DWORD>(g.registration.next));
  return true;
}

}  // namespace tolq
