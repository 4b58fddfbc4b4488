// The class dialog (144) and the class commands of the main panel: derive a class from the
// selected one, edit, copy and delete it.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include <cstdint>
#include <string>

#include "DllDesc.h"

namespace tolq::designer {

// The texts and options the class dialog shows and returns.
struct ClassDialogFields {
  std::string caption;
  std::string baseName;
  std::string fileName;       // the component file name the user types
  std::string className;      // "C" + the file name
  std::string componentName;  // the tooltip
  std::uint32_t flags = 0;
  bool editing = false;       // false: deriving (the tooltip follows the file name)
};

// The flag bits the dialog sets or clears.
inline constexpr std::uint32_t kClassDialogFlags =
    kClassPropertySheets | kClassAbstract | kClassOnePerLevel | kClassOnePerDiagram;

// The first rule the names break, as its message id; 0 when they are valid. `edited` (null
// when deriving) is skipped in the uniqueness tests by its number.
UINT ValidateClassNames(const CDllDesc& doc, const std::string& fileName, const std::string& className,
                        const CElemDesc* edited);

// Runs dialog 144 over the fields; true on OK (the fields then hold what was typed).
bool RunClassDialog(HWND owner, ClassDialogFields& fields);
INT_PTR CALLBACK ClassDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The pin raster dialog's result: (s << 16) + 1 with s the step, negative with the raster off
// (a step outside 1 to 50 is stored as 1 then); 0 with `message` set when the raster is on
// with a step outside 1 to 50.
std::uint32_t RasterResult(bool on, int step, UINT* message);
// Command 5539: dialog 264 over the current class's raster; the result, 0 when cancelled.
std::uint32_t EditRaster();
INT_PTR CALLBACK RasterDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Commands 3025 to 3028 on the panel's selected class.
void DeriveClass();
void EditClass();
void CopyClass();
void DeleteClass();
// The class of the row and every class below it, children first; false at the first class
// or row that cannot be deleted.
bool DeleteClassRows(HTREEITEM row);

}  // namespace tolq::designer
