// The commands that act on the current class through its symbol: its tooltip (the component
// name), its symbol and info text taken back from the symbol diagram after the editor changed
// them, and the info text deleted.
#pragma once
#include <windows.h>

#include "ide/core/DocumentRecord.h"

namespace tolq::designer {

// Command 229: dialog 279 edits the current class's component name.
void EditTooltip();
INT_PTR CALLBACK TooltipDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// The symbol bytes, or the info text, of the symbol diagram's root become the current class's.
void TakeSymbolFromView(DocumentRecord* symbol);
void TakeInfoFromView(DocumentRecord* symbol);
// Command 231: the current class's info text goes after the question 1741.
void DeleteInfoText();
// Commands 164, 2003 and 2002: the symbol diagram's editor imports or edits the symbol, or
// edits the info text; then the result is taken into the current class.
void OnSymbolEditCommand(int command);

}  // namespace tolq::designer
