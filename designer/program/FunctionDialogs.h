// The function dialogs of the current class: input and output functions (169), client and
// server functions with an input and an output part (170), and the function commands of the
// component view: new, edit and delete.
#pragma once
#include <windows.h>

#include "DllDesc.h"

namespace tolq::designer {

// Commands 5036 (kind kIoInput) and 5037 (kIoOutput): the new function, or null.
CIODesc* NewIOFunction(std::int32_t kind);
// Commands 5038 (kind kIoServer) and 5039 (kIoClient): the new function, or null.
CIODesc* NewClientServerFunction(std::int32_t kind);
// The dialog of the function's kind over it; false when one of its formats is missing.
bool EditFunctionRecord(CIODesc& function);
// Command 5044: the current function reference's function in its dialog.
void EditFunction();
// Command 5054: the current reference's function, when it is the current class's own, goes
// without a question.
bool DeleteFunction();
// Command 5040: the interface browser of the current class's ActiveX control; a confirmed
// choice marks the class's sources and the document changed. True when it was confirmed.
bool BrowseOcxInterface();

INT_PTR CALLBACK IOFunctionDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK ClientServerDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace tolq::designer
