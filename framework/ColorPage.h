// The shared colour page ("Farben", dialog 156) on which a component's CColorTable is edited:
// 48 basic and 16 custom colour buttons, the table's entries, the system colours, and the
// defined colour in red, green and blue fields.
//
// A component adds the page to its sheet with MakeColorPage; the page callback makes the
// page's table the process-wide current one when the page is created (one colour page is
// open at a time). The page edits the table in place; Cancel restores the table as it was
// when the page opened (or last applied). While the table has no current entry the page
// does nothing.
#pragma once
#include <windows.h>
#include <commctrl.h>
#include <prsht.h>

#include "ColorTable.h"

namespace tolq {

// The page's controls in this order: the 64 colour buttons (48 basic, 16 custom), the red,
// green and blue fields, their up-down controls, the selected-colour button, the button
// "Definierte Farbe hinzufügen", the defined-colour button, the system-colour list and the
// entry list.
inline constexpr int kColorPageControls = 75;

// Where a page template puts those controls: a library may lay the page out in its own
// resource with its own ids (the framework's own layout: dialog 156, ids 30001-30097).
struct ColorPageLayout {
  int dialogId;
  int controlIds[kColorPageControls];
};
const ColorPageLayout& FrameworkColorPageLayout();
// A layout whose ids follow one another from `firstId` in the order above.
ColorPageLayout SequentialColorPageLayout(int dialogId, int firstId);

INT_PTR CALLBACK ColorPageDlgProc(HWND page, UINT msg, WPARAM wParam, LPARAM lParam);
UINT CALLBACK ColorPageCallback(HWND window, UINT msg, LPPROPSHEETPAGEA page);

// Fills a page record for the colour page of `table`, titled `title`, from the layout's
// dialog. The layout must outlive every sheet that shows the page.
void MakeColorPage(PROPSHEETPAGE* page, CColorTable* table, const char* title,
                   const ColorPageLayout& layout = FrameworkColorPageLayout());

// The table the colour page works on (null before a colour page was created).
CColorTable* CurrentColorTable();

}  // namespace tolq
