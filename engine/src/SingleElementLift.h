// A component file that stands for one element (type flag 0x08), written in the shape of an
// element file: the component whose own diagram holds only its editor and the element gives
// way to that element itself, elementary, as the second node of the file's level.
//
//   level before:  editor, component N { editor, element X }, wires on N's pins
//   level after:   editor, element X with N's pins (formats, placements, names), N's name
//                  and function names, and its own class, symbol and type flags; N's wires
//                  end at the same pins of X, and X's generic pins are wired as the engine
//                  wires a placed element's. X keeps no state: the element a user places
//                  from the file starts as a new element of its class, as from any element
//                  file (X is only written, never run: no library is made for it).
//
// The maker of such a file leaves on N the pins its element has: the framework pins of the
// element's class, then its own ones. N's drawn connections go with N: the file's level is
// not shown to a user, who places the file as one element.
#pragma once
#include "Instance.h"

namespace tolq::engine {

// ENGINE_OK when `level` was lifted or has nothing to lift (no single-element flag, not
// exactly the editor and one component, or a component whose diagram is not its editor and
// one elementary element); an engine error code when memory ran out, the level left as it was.
int LiftSingleElement(Instance& instance, Diagram& level);

}  // namespace tolq::engine
