// The class id of the stand-in COM server: a registered server that is not a project's library,
// which the registration pass of the designer must not touch unasked.
#pragma once
#include <windows.h>

inline constexpr GUID kServerStandInClsid = {0x7e11a5d3, 0x4c2b, 0x4f0e, {0x9a, 0x61, 0x2d, 0x8b, 0x03, 0x5c, 0x71, 0xe4}};
inline constexpr const char* kServerStandInKey = "CLSID\\{7E11A5D3-4C2B-4F0E-9A61-2D8B035C71E4}";
// The log beside the library: one line per load and per registration call.
inline constexpr const char* kServerStandInLog = "Server.log";
