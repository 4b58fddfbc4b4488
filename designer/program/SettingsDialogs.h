// The library settings dialogs: the vendor data (163) and the library data with the target
// compiler and the project options (167). Nothing reaches the document before OK.
#pragma once
#include <windows.h>

#include <cstdint>

#include "DllDesc.h"

namespace tolq::designer {

// Command 131; true when the dialog ended with OK.
bool EditVendorData();
// Command 130; true when the dialog ended with OK.
bool EditLibraryData();

// The compiler radio of a compiler number; 0 for a number without one (the dialog then
// checks none and OK keeps the number), and the number of a radio (0 for none).
int CompilerRadio(std::int32_t compiler);
std::int32_t CompilerOfRadio(int radio);

INT_PTR CALLBACK VendorDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK LibraryDataDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace tolq::designer
