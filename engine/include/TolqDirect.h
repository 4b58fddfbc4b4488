// The direct path between the engine and the elements of the component framework.
//
// Both sides are this project's own code, built by one compiler. When the engine creates an
// element it asks the library object for ITolqDirect; a framework library answers with the
// element's handler table, and from then on the engine calls the element's input handlers
// itself and the element routes its outputs through a plain function of the engine, with
// no vtable, no COM thunk, and neither a context nor an element id passed: the engine's
// innermost delivery is the context, kept there only. Every other library (and
// every caller that is not the engine) keeps ITolqDll and MessageEngine, which stay as they
// are; the loop guard, logging, the window route and the context checks are the same on both
// paths.
#pragma once
#include <cstddef>
#include <cstdint>

#include "TolqEngine.h"

// The first three arguments in EAX, EDX and ECX, the rest on the stack (removed by the caller).
#define TOLQ_DIRECT_CALL __attribute__((regparm(3)))
// The engine's route entry: the first two arguments in EAX and EDX, the rest on the stack,
// removed by the callee. A handler, which takes its data on the stack the same way, can so
// end in a jump to the route: its stack argument becomes the route's, and the route returns
// straight to the engine.
#define TOLQ_DIRECT_ROUTE_CALL __attribute__((regparm(2), stdcall))

// The head of the engine's record of one running delivery, as a direct element reads it. The
// engine keeps the current context in one place, its innermost delivery; an element tells
// from `receiver` whether that delivery is its own and may route with it.
struct DirectDelivery {
  SCPU scpu;
  // DirectElementSide::element while that element's handler runs with this delivery; plus
  // kDirectRouting while the element routes with it, plus kDirectTaken while the element has
  // taken the context off its stack (PopContext). 0 for a delivery that went through ITolqDll.
  std::uintptr_t receiver;
};
static_assert(offsetof(DirectDelivery, receiver) == 40);
static_assert(sizeof(DirectDelivery) == 44);
inline constexpr std::uintptr_t kDirectRouting = 1;
inline constexpr std::uintptr_t kDirectTaken = 2;
// An element pointer leaves these bits free (the engine refuses one that does not).
inline constexpr std::uintptr_t kDirectMarks = kDirectRouting | kDirectTaken;

// The engine's side: MessageEngine::RouteOutput for the receiver of the engine's innermost
// delivery. An element calls it only while that delivery's receiver is the element itself.
using DirectRouteProc = void(TOLQ_DIRECT_ROUTE_CALL*)(int output, void* data, int size);
// The element's side: the handler of one input, called like a member function of `element`.
using DirectHandler = void(__attribute__((thiscall))*)(void* element, void* data);
// Told when a handler returned without handing its context back (the element popped it).
using DirectContextLostProc = void(TOLQ_DIRECT_CALL*)(void* element);

// Changes whenever the records below or the meaning of the calls change: a library built
// against another version stays on the COM path (both sides check it).
inline constexpr int kDirectPathVersion = 2;

struct DirectEngineSide {
  int version;  // kDirectPathVersion; first in every version
  DirectRouteProc route;
  DirectDelivery* const* current;  // the engine's innermost delivery (never null)
};

// One delivery to input `input` (< handlerCount; others are dropped) of the element, in
// the engine's next delivery record `d`:
//   d->receiver = element; innermost = d;
//   handlers[input](element, data);
//   if (d->receiver & kDirectTaken) contextLost(element);
//   innermost = the delivery it was before;
// and the element's route, for the innermost delivery `d`:
//   d->receiver |= kDirectRouting; walk the fan-out; d->receiver &= ~kDirectRouting;
// The element id and the input are not passed: the element was told its id when it was
// connected, and the innermost delivery names it.
struct DirectElementSide {
  void* element;                  // lives as long as the library object
  const DirectHandler* handlers;  // input -> handler
  unsigned handlerCount;
  DirectContextLostProc contextLost;
};

inline constexpr GUID IID_ITolqDirect = {0xE34FBA4F, 0x10F0, 0x4D0E, {0x9C, 0x25, 0x8F, 0xB6, 0x3D, 0x14, 0x70, 0xA7}};  // {E34FBA4F-10F0-4D0E-9C25-8FB63D1470A7}

// Answered by the library object (the ITolqDll of one element) next to ITolqDll.
class ITolqDirect : public IUnknown {
 public:
  // After CreateElement, for the engine's element `elementId`: S_OK and `out` filled when the
  // element takes the direct path (it then routes through `engine->route`); E_NOINTERFACE
  // when it does not (another version, no framework element), `out` untouched. Once
  // connected, the library object creates no other element.
  virtual HRESULT STDMETHODCALLTYPE ConnectDirect(const DirectEngineSide* engine, int elementId,
                                                  DirectElementSide* out) = 0;
};

__CRT_UUID_DECL(ITolqDirect, 0xE34FBA4F, 0x10F0, 0x4D0E, 0x9C, 0x25, 0x8F, 0xB6, 0x3D, 0x14, 0x70, 0xA7)
