// The cursor over a view window of a diagram, the same in the development environment and the
// component designer.
#pragma once
#include <windows.h>

// WM_SETCURSOR of `window` with the cursor over `under` (the view itself or a control of a
// component inside it): the view's diagram is asked for its cursor at the logical point under
// the cursor (GUI message 23). Returns 1 when the cursor is set, 0 for the default handling: no
// view of a diagram under the cursor, the view's frame rather than its client area, or a run
// view while it runs (its controls set their own cursors). A disabled control's mouse message
// goes to `window` at the cursor's point, so that a click on it reaches the diagram.
LRESULT AnswerViewCursor(int hit, int mouseMessage, HWND under, HWND window);
