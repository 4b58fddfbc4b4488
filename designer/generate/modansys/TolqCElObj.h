// The framework classes that generated component classes derive from (the ActiveX base
// among them), the library's entry points (CreateTolqObject, GetTolqObjectCount,
// LibraryDllMain, CLSID_TOLQ) and the message names generated code uses.
#pragma once
#include "Tolq.h"

#include "activex/ocxbase/ElemObjectUIOcx.h"
#include "framework/ElemObject.h"
#include "framework/ElemObjectUI.h"
#include "framework/ElemObjectUIWindow.h"
#include "framework/LibraryServer.h"
#include "framework/Module.h"

// The library's module, as generated code names it (menus, strings, property pages): read
// when used, since the module is known only once the library is loaded.
struct TolqModuleInstance {
  operator HINSTANCE() const { return tolq::ModuleInstance(); }
};
inline constexpr TolqModuleInstance hInst{};

// The internal format of a message with a handle: the 16-byte message record.
typedef BSTMESSAGE HANDLEMESSAGE;
static_assert(sizeof(HANDLEMESSAGE) == 16 && sizeof(MEMBLOCK) == 8, "the value layouts");

// The pulse datum: sent as the data pointer 1 with the byte size 4 (sizeof(IMPULS)); a pulse
// carries no value.
inline void* const IMPULS = reinterpret_cast<void*>(1);
static_assert(sizeof(IMPULS) == 4, "the pulse's byte size");

// The mouse code of a move in a MOUSEMESSAGE.
inline constexpr int MMSG_MOUSEMOVE = GUIMOUSE_MOVE;

// Generated code names GUI message 12 (the graphics host attached: create the control of an
// ActiveX class) GUIMSG_INIT; the libraries of this system give that name to message 21
// (the context-menu set-up, GUIMSG_MARKSINGLEOBJ to generated code). Defined after every
// framework header, so that only the generated and the developer's code see it.
#define GUIMSG_INIT GUIMSG_ATTACHHOST
