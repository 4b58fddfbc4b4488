// What the work directory's headers give generated code, checked by the compiler: WIN32 in a
// strict language mode, the value types' sizes, the message numbers generated code handles,
// and the data-type header of the golden files.
#include "TolqSystem.h"
#include "UDefTypes.h"

#include <type_traits>

#ifndef WIN32
#error "Tolq.h defines WIN32"
#endif
static_assert(sizeof(double_t) == 8, "the 8-byte double of the value formats");
static_assert(std::is_same<int32_t, int>::value && std::is_same<uint32_t, unsigned int>::value,
              "the integers of <stdint.h>");
static_assert(sizeof(STRING) == 8 && sizeof(INT1) == 12 && sizeof(FLOATx) == 12 && sizeof(STRING3) == 12,
              "the value layouts");
static_assert(sizeof(S2) == 16 && sizeof(A) == 12, "the golden data types");
// Message 12 attaches the graphics host (an ActiveX class creates its control), 21 asks for
// the context menu, 30 carries the chosen command; the mouse code of a move.
static_assert(GUIMSG_INIT == 12 && GUIMSG_MARKSINGLEOBJ == 21 && GUIMSG_MENUSELECT == 30 && MMSG_MOUSEMOVE == 10,
              "the message numbers of the engine");
