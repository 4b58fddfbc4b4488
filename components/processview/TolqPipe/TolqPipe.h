// TolqPipe: the pipe library. Its one component class is the pipe graphic (Roehre.h).
#pragma once
#include <windows.h>

// {1E367353-352A-4982-B442-C515A6687661}
inline constexpr CLSID CLSID_TolqPipe = {0x1E367353, 0x352A, 0x4982, {0xB4, 0x42, 0xC5, 0x15, 0xA6, 0x68, 0x76, 0x61}};

// Type numbers.
inline constexpr int TOLQPIPE_ROEHRE = 1;
inline constexpr int TOLQPIPE_TYPE_COUNT = 1;
