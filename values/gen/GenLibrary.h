// TolqGen, the flow-control library: its identifier, its class catalogue by type number and
// the window class of the routing-matrix view.
#pragma once
#include <windows.h>

#include "framework/ElemObject.h"

// {F1C49716-B19F-40CA-A912-B419AECE138C}
inline constexpr CLSID CLSID_TolqGen = {0xF1C49716, 0xB19F, 0x40CA, {0xA9, 0x12, 0xB4, 0x19, 0xAE, 0xCE, 0x13, 0x8C}};

namespace tolq::gen {

enum GenType {
  GEN_TYPE_COLLECTOR = 2,
  GEN_TYPE_SPLITTER = 3,
  GEN_TYPE_SEQUENCER = 4,
  GEN_TYPE_ENQUEUER = 5,
  GEN_TYPE_DISTRIBUTOR = 6,
  GEN_TYPE_CASE = 7,
  GEN_TYPE_CASE_INTERNAL = 8,
  GEN_TYPE_DISTRIBUTOR_SIMPLE = 9,
  GEN_TYPE_CONV_TO_IMPULS = 10,
  GEN_TYPE_STATE_MEM = 11,
  GEN_TYPE_IF_ELSE = 12,
  GEN_TYPE_TEST = 14,
  GEN_TYPE_CASE_CONTROL = 16,
  GEN_TYPE_CONSTANT = 17,
  GEN_TYPE_FORMAT_SIZE = 20,
  GEN_TYPE_KREUZVERTEILER = 21,
  GEN_TYPE_MEMORY2 = 22,
  GEN_TYPE_COLLECTOR_INTERNAL = 23,
  GEN_TYPE_ELEM_COLL = 24,
  GEN_TYPE_SPLITTER_INTERNAL = 25,
  GEN_TYPE_ELEM_SPLIT = 26,
  GEN_TYPE_CONVERT = 28,
};

inline constexpr int GEN_CLASS_COUNT = 22;

// The element of a catalogue type: S_OK (the element may be null when memory ran out), or
// E_FAIL for a number the catalogue does not use (nothing is stored then).
HRESULT CreateGenElement(int type, CElemObjectUnknown** element);

// The routing-matrix view's window class. Registered when the library is attached; a failed
// registration is not reported there (the loader lock is held) but to the first view that
// needs the class.
inline constexpr char kMatrixWindowClass[] = "TMQ_MatrixDarstellung";
bool RegisterMatrixWindowClass(HINSTANCE instance);
void UnregisterMatrixWindowClass(HINSTANCE instance);
// False (after showing "Atom = NULL" once) when the class could not be registered.
bool MatrixWindowClassReady();

}  // namespace tolq::gen
