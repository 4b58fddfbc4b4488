// The in-place edit of a list cell: an EDIT control laid over the cell, which holds the
// mouse capture while it is open and ends on a click outside it, on its loss of focus, or
// when its owner ends it. Its owner takes the text when it ends.
//
// One edit exists at a time in a library: the edit in progress and the edit control's own
// window procedure are held once, here. The owner's page passes the edit's EN_KILLFOCUS to
// EndPopupEdit; CellEditProc ends it on a click outside.
#pragma once
#include <windows.h>

#include <string>

namespace tolq {

class PopupEditOwner {
 public:
  // The edit over item `index`, column `column` of `parent` ended with `text`; called before
  // the edit is destroyed.
  virtual void OnPopupEditEnd(HWND parent, int index, int column, const std::string& text) = 0;

 protected:
  ~PopupEditOwner() = default;
};

// Ends any edit in progress, then opens one over `cell` (in `parent`'s client coordinates)
// with the text fully selected, focused and holding the capture. The edit's control id is
// `controlId`. Null when the edit cannot be made.
HWND BeginPopupEdit(PopupEditOwner* owner, HWND parent, const RECT& cell, const char* text, int controlId,
                    int index, int column);
// Ends the owner's edit in progress: the text goes to the owner, the capture is released and
// the edit destroyed. Nothing when the owner has none (a second end finds nothing to do).
void EndPopupEdit(PopupEditOwner* owner);
// Forgets the owner's edit without ending it (the owner goes away).
void ForgetPopupEdit(PopupEditOwner* owner);
// The edit in progress, or null.
HWND PopupEditWindow();

// The procedure installed on the edit: a mouse button pressed or released outside the edit's
// window ends the edit; inside, the edit's own procedure handles it and the capture is set
// again, as it is on WM_COMMAND; everything else goes to the edit's own procedure.
LRESULT CALLBACK CellEditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace tolq
