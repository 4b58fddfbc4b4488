// The input and output function dialog (169) and the function commands of the component view:
// new input or output function of the current class, edit and delete the current function.
#pragma once
#include <windows.h>

#include "DllDesc.h"

namespace tolq::designer {

// Commands 5036 (kind kIoInput) and 5037 (kIoOutput): the new function, or null.
CIODesc* NewIOFunction(std::int32_t kind);
// The dialog over an input or output function; false when its format is missing.
bool EditIOFunction(CIODesc& function);
// Command 5044: the current function reference's function in its dialog.
void EditFunction();
// Command 5054: the current reference's function, when it is the current class's own, goes
// without a question.
bool DeleteFunction();

INT_PTR CALLBACK IOFunctionDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace tolq::designer
