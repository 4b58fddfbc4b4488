// The COM class and the interfaces of the wrapper classes "Regler" and "ReglerEvents": the
// generator writes them into the wrappers' constructors, the test object answers them.
#pragma once
#include <windows.h>

namespace regler_ids {

inline constexpr CLSID kClass = {0x11223344, 0x5566, 0x7788, {0x99, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff, 0x01}};
inline constexpr IID kDispatch = {0xa1b2c3d4, 0x1111, 0x2222, {0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0x00}};
inline constexpr IID kEvents = {0xa1b2c3d5, 0x1111, 0x2222, {0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0x01}};

// Member ids of the dispatch interface, and of the events (numbered by their position).
enum Member : DISPID { kRechne = 1, kWert = 2, kListe = 3, kReset = 4, kSkaliere = 5, kAktiv = 6 };
enum Event : DISPID { kGeaendert = 1, kKlick = 2 };

}  // namespace regler_ids
