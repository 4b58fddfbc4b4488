// TolqDsgCom: the component view of the component designer. Its one class lists the I/O
// functions of the class being designed inside the designer's symbol diagram.
#pragma once
#include <windows.h>

// {CDD9A890-A77F-4125-B044-51FE1BCFF23E}
inline constexpr CLSID CLSID_TolqDsgCom = {0xCDD9A890, 0xA77F, 0x4125, {0xB0, 0x44, 0x51, 0xFE, 0x1B, 0xCF, 0xF2, 0x3E}};

// Type numbers.
inline constexpr int TOLQDSGCOM_VIEW = 1;
inline constexpr int TOLQDSGCOM_TYPE_COUNT = 1;
