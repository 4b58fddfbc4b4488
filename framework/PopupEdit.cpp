/*
 * Runs one in-place edit at a time, described by the single record `edit`. BeginPopupEdit creates
 * the control, fills the record and installs CellEditProc; EndPopupEdit empties the record, hands
 * the text to the owner and destroys the control. CellEditProc sees clicks outside the control
 * only because the control holds the mouse capture, so the capture has to be kept up for as long
 * as the edit is open.
 */
#include "PopupEdit.h"

#include <algorithm>

#include "Module.h"

namespace tolq {

namespace {

struct PopupEdit {
  PopupEditOwner* owner = nullptr;
  HWND parent = nullptr;
  HWND editor = nullptr;
  WNDPROC editProc = nullptr;  // the edit control's own procedure
  int index = -1;
  int column = 0;
};
PopupEdit edit;

std::string WindowText(HWND window) {
  const int length = GetWindowTextLengthA(window);
  // One character more than the text, for the null that GetWindowTextA writes: "abc" needs 4, and
  // the resize below cuts back to 3.
  std::string text(static_cast<std::size_t>(std::max(length, 0)) + 1, '\0');
  const int read = GetWindowTextA(window, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(std::max(read, 0)));
  return text;
}

}  // namespace

HWND BeginPopupEdit(PopupEditOwner* owner, HWND parent, const RECT& cell, const char* text, int controlId,
                    int index, int column) {
  if (edit.owner)
    EndPopupEdit(edit.owner);
  HWND editor = CreateWindowExA(0, "EDIT", text ? text : "", WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL,
                                cell.left, cell.top, cell.right - cell.left, cell.bottom - cell.top, parent,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(controlId)), ModuleInstance(), nullptr);
  if (!editor)
    return nullptr;
  SetWindowPos(editor, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  SendMessageA(editor, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), TRUE);
  SendMessageA(editor, EM_SETSEL, 0, -1);
  edit = PopupEdit{owner, parent, editor, nullptr, index, column};
  edit.editProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(editor, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CellEditProc)));
  // Focus and capture come after editProc is stored: the messages they cause pass through
  // CellEditProc, which would otherwise give them to DefWindowProcA.
  SetFocus(editor);
  SetCapture(editor);
  return editor;
}

void EndPopupEdit(PopupEditOwner* owner) {
  if (!owner || edit.owner != owner || !edit.editor)
    return;
  const PopupEdit ended = edit;
  edit = PopupEdit{};  // a second end (the edit's own loss of focus) finds nothing to do
  // The edit control's own procedure again, which holds the text.
  SetWindowLongPtrA(ended.editor, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ended.editProc));
  ended.owner->OnPopupEditEnd(ended.parent, ended.index, ended.column, WindowText(ended.editor));
  // The owner may have opened another edit in its callback; the capture is then that edit's and
  // must stay.
  if (GetCapture() == ended.editor)
    ReleaseCapture();
  DestroyWindow(ended.editor);
}

void ForgetPopupEdit(PopupEditOwner* owner) {
  if (owner && edit.owner == owner)
    edit = PopupEdit{};
}

HWND PopupEditWindow() { return edit.editor; }

LRESULT CALLBACK CellEditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Once the record no longer names this window, its messages fall back to DefWindowProcA.
  const WNDPROC base = edit.editor == window && edit.editProc ? edit.editProc : DefWindowProcA;
  switch (message) {
    case WM_COMMAND:
      SetCapture(window);
      break;
    case WM_LBUTTONDOWN: case WM_LBUTTONUP: case WM_RBUTTONDOWN: case WM_RBUTTONUP:
    case WM_MBUTTONDOWN: case WM_MBUTTONUP: {
      // Under capture the position can be negative, left of or above the edit: x = -5 arrives as
      // 65535 - 4 = 65531, and the cast to short restores the sign.
      POINT point{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      ClientToScreen(window, &point);
      RECT frame{};
      GetWindowRect(window, &frame);
      if (PtInRect(&frame, point)) {
        const LRESULT result = CallWindowProcA(base, window, message, wParam, lParam);
        // The edit's own mouse handling may release the capture.
        SetCapture(window);
        return result;
      }
      if (edit.editor == window)
        EndPopupEdit(edit.owner);
      return 1;
    }
    default:
      break;
  }
  return CallWindowProcA(base, window, message, wParam, lParam);
}

}  // namespace tolq
