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

INT_PTR CALLBACK ColorPageDlgProc(HWND page, UINT msg, WPARAM wParam, LPARAM lParam);
UINT CALLBACK ColorPageCallback(HWND window, UINT msg, LPPROPSHEETPAGEA page);

// Fills a page record for the colour page of `table`, titled `title`.
void MakeColorPage(PROPSHEETPAGE* page, CColorTable* table, const char* title);

// The table the colour page works on (null before a colour page was created).
CColorTable* CurrentColorTable();

}  // namespace tolq
