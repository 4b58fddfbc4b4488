// TolqWatch: the library of the hidden watch component that the diagram editor places on a
// watched pin ("gen\Debuginfo.gec"). Its one class reports the values on its input to the
// development environment's debug window.
#pragma once
#include <windows.h>

// {CFB03A0B-0BB6-4850-A37F-0256892A9539}
inline constexpr CLSID CLSID_TolqWatch = {0xCFB03A0B, 0x0BB6, 0x4850,
                                          {0xA3, 0x7F, 0x02, 0x56, 0x89, 0x2A, 0x95, 0x39}};

inline constexpr int TOLQWATCH_WATCHPOINT = 1;  // the watch point (an element with views)
inline constexpr int TOLQWATCH_VALUE_INPUT = 3; // its own input: the watched values
