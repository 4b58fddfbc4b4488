// Pieces shared by the library's components that are not control windows (message boxes,
// file dialog, colour chooser, ...): their context menu, their property-sheet pages and the
// bounded copy of texts into fixed fields.
#pragma once
#include <windows.h>
#include <commctrl.h>
#include <prsht.h>

#include <cstddef>
#include <string>

#include "framework/ElemObjectUI.h"
#include "base/Handles.h"
#include "framework/PropertySheet.h"

namespace tolq::ui {

// The context menu (resource 130, command 40001 "Eigenschaften") of an element with views.
class ElementMenu {
 public:
  // GUI message 21 for the element's own segment in that view sets the menu for that view.
  void OnInit(CElemObjectUI* element, const GUIMESSAGE* msg);
  // Whether the GUI message is the menu's "Eigenschaften" command (GUI message 30).
  static bool IsPropertiesCommand(const GUIMESSAGE* msg);
};

// Appends one page (dialog of this library, title, the provider as page parameter) to the
// pages of a sheet; the title must live as long as the sheet.
void AppendSheetPage(PROPSHEETPAGE** pages, int* count, int dialog, const char* title, LPARAM provider);

// Copies at most size - 1 characters of a String datum {length, text} into a fixed field and
// terminates it; the text is read up to its terminator or its length, whichever comes first.
// A null text or a negative length leaves the field as it was (false).
bool CopyToField(char* field, std::size_t size, int length, const char* text);
template <std::size_t N>
bool CopyToField(char (&field)[N], int length, const char* text) {
  return CopyToField(field, N, length, text);
}
// Terminates a field read from a file at its last character.
template <std::size_t N>
void TerminateField(char (&field)[N]) {
  field[N - 1] = 0;
}
// The text of a dialog control, at most size - 1 characters, into a field.
void ControlTextToField(HWND dialog, int control, char* field, std::size_t size);

// The library's sheet options with more options added for the lifetime of the scope (e.g. a
// sheet without the button that applies at once), put back as they were afterwards.
class SheetOptionsScope {
 public:
  explicit SheetOptionsScope(unsigned added) : previous_(tolq::CPropertySheets::GetSheetOptions()) {
    tolq::CPropertySheets::SetSheetOptions(previous_ | added);
  }
  ~SheetOptionsScope() { tolq::CPropertySheets::SetSheetOptions(previous_); }
  SheetOptionsScope(const SheetOptionsScope&) = delete;
  SheetOptionsScope& operator=(const SheetOptionsScope&) = delete;

 private:
  unsigned previous_;
};

}  // namespace tolq::ui
