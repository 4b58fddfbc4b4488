// The direct path between the engine and the elements of the component framework.
//
// Both sides are this project's own code, built by one compiler. When the engine creates an
// element it asks the library object for ITolqDirect; a framework library answers with the
// element's handler table, and from then on the engine calls the element's input handlers
// itself and the element routes its outputs through a plain function of the engine, with
// no vtable, no COM thunk and no element id beside the context. Every other library (and
// every caller that is not the engine) keeps ITolqDll and MessageEngine, which stay as they
// are; the loop guard, logging, the window route and the context checks are the same on both
// paths.
#pragma once
#include "TolqEngine.h"

// The first three arguments in EAX, EDX and ECX, the rest on the stack (removed by the caller).
#define TOLQ_DIRECT_CALL __attribute__((regparm(3)))

// The engine's side: MessageEngine::RouteOutput for the element that `ctx`'s delivery went
// to. The element calls it only with a context the engine handed to its own delivery.
using DirectRouteProc = void(TOLQ_DIRECT_CALL*)(SCPU* ctx, int output, void* data, int size);
// The element's side: the handler of one input, called like a member function of `element`.
using DirectHandler = void(__attribute__((thiscall))*)(void* element, void* data);
// Told when a handler returned without handing its context back (the element popped it).
using DirectContextLostProc = void(TOLQ_DIRECT_CALL*)(void* element);

// Changes whenever the records below or the meaning of the calls change: a library built
// against another version stays on the COM path.
inline constexpr int kDirectPathVersion = 1;

struct DirectEngineSide {
  int version;  // kDirectPathVersion
  DirectRouteProc route;
};

// One delivery to input `input` (< handlerCount; others are dropped) of the element:
//   SCPU* outer = *context; *context = ctx;
//   handlers[input](element, data);
//   if (*context != ctx) contextLost(element);
//   *context = outer;
// The element id and the input are not passed: the element was told its id when it was
// connected, and the context names it.
struct DirectElementSide {
  void* element;                  // lives as long as the library object
  const DirectHandler* handlers;  // input -> handler
  unsigned handlerCount;
  SCPU** context;                 // the element's current context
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
