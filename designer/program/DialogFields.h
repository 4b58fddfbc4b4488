// Reading the designer's dialog fields: texts are taken up to 255 characters.
#pragma once
#include <windows.h>

#include <string>

#include "DllDesc.h"

namespace tolq::designer {

inline constexpr int kDialogFieldChars = static_cast<int>(kNameField) - 1;

inline std::string DialogText(HWND dialog, int control) {
  char text[kNameField] = {};
  GetDlgItemTextA(dialog, control, text, sizeof text);
  return text;
}

inline bool DialogChecked(HWND dialog, int control) { return IsDlgButtonChecked(dialog, control) == BST_CHECKED; }

// The edit fields take no more than the dialogs read.
inline void LimitDialogFields(HWND dialog, std::initializer_list<int> controls) {
  for (int control : controls)
    SendDlgItemMessageA(dialog, control, EM_LIMITTEXT, kDialogFieldChars, 0);
}

// The record a dialog was opened with (DialogBoxParam's parameter), kept in the dialog's user
// slot from WM_INITDIALOG on; null before.
template <class State>
State* DialogState(HWND dialog, UINT message, LPARAM lParam) {
  if (message == WM_INITDIALOG)
    SetWindowLongPtrA(dialog, DWLP_USER, lParam);
  return reinterpret_cast<State*>(GetWindowLongPtrA(dialog, DWLP_USER));
}

// OK ends the dialog with IDOK once `accept` agrees (it shows why it does not), Cancel ends it
// with 0; false for any other control.
template <class Accept>
bool EndOnOkOrCancel(HWND dialog, int control, Accept accept) {
  if (control == IDOK) {
    if (accept())
      EndDialog(dialog, IDOK);
    return true;
  }
  if (control == IDCANCEL) {
    EndDialog(dialog, 0);
    return true;
  }
  return false;
}

}  // namespace tolq::designer
