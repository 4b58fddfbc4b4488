/*
 * Turns calls on dialog controls into Win32 messages. The constructor looks the window up once,
 * and most calls then pass through Send, which answers 0 when there is no window. Calls whose
 * answer may be an index or a remaining count test the handle themselves and answer -1, because 0
 * would read as a valid result. Text reads fill the one buffer text_, so a new read replaces what
 * an earlier pointer showed.
 */
#include "DialogControl.h"

namespace tolq {

CVControl::CVControl(HWND dialog, int id) : id_(id), control_(GetDlgItem(dialog, id)), dialog_(dialog) {}

// The leading :: reaches the Win32 function; without it the name would find this member.
HWND CVControl::SetFocus() { return control_ ? ::SetFocus(control_) : nullptr; }

void CVControl::Enable(bool enable) {
  if (control_)
    EnableWindow(control_, enable);
}

void CVControl::Show(bool show) {
  if (!control_)
    return;
  ShowWindow(control_, show ? SW_SHOW : SW_HIDE);
  // The style is read after ShowWindow, so its other bits are written back as they stand and just
  // WS_VISIBLE is forced.
  LONG style = GetWindowLongA(control_, GWL_STYLE);
  SetWindowLongA(control_, GWL_STYLE, show ? style | WS_VISIBLE : style & ~WS_VISIBLE);
}

LRESULT CVControl::Send(UINT message, WPARAM wParam, LPARAM lParam) const {
  return control_ ? SendMessageA(control_, message, wParam, lParam) : 0;
}

void CVEdit::LimitText(int length) { Send(EM_LIMITTEXT, length); }

int CVEdit::SetSel(int start, int end) { return static_cast<int>(Send(EM_SETSEL, start, end)); }

void CVEdit::SetText(const char* text) { Send(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)); }

int CVEdit::GetTextLength() const { return static_cast<int>(Send(WM_GETTEXTLENGTH)); }

const char* CVEdit::GetText() {
  if (!GetHwnd())
    return Text();
  int length = GetTextLength();
  // Cleared before the length test, so an empty control also leaves Text() answering null.
  text_.clear();
  if (length <= 0)
    return nullptr;
  // WM_GETTEXT counts the closing zero in its size: "abc" has length 3 and needs a buffer of 4.
  text_.resize(length + 1);
  Send(WM_GETTEXT, text_.size(), reinterpret_cast<LPARAM>(text_.data()));
  return text_.data();
}

int CVListbox::AddString(const char* text) {
  return text ? static_cast<int>(Send(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text))) : 0;
}

int CVListbox::SetItemData(int index, LPARAM value) { return static_cast<int>(Send(LB_SETITEMDATA, index, value)); }

int CVListbox::GetItemData(int index) { return static_cast<int>(Send(LB_GETITEMDATA, index)); }

// Without a control GetCount answers 0, the loop does not run and the result is -1.
int CVListbox::FindItemData(int value) {
  for (int i = 0, count = GetCount(); i < count; ++i)
    if (GetItemData(i) == value)
      return i;
  return -1;
}

int CVListbox::InsertString(int index, const char* text) {
  return static_cast<int>(Send(LB_INSERTSTRING, index, reinterpret_cast<LPARAM>(text)));
}

int CVListbox::DeleteString(int index) {
  // LB_DELETESTRING answers the number of items left, so 0 is a success: the last item went.
  return GetHwnd() ? static_cast<int>(Send(LB_DELETESTRING, index)) : -1;
}

int CVListbox::GetCount() const { return static_cast<int>(Send(LB_GETCOUNT)); }

int CVListbox::GetCurSel() const { return GetHwnd() ? static_cast<int>(Send(LB_GETCURSEL)) : -1; }

int CVListbox::SetCurSel(int index) { return static_cast<int>(Send(LB_SETCURSEL, index)); }

void CVListbox::ResetContent() { Send(LB_RESETCONTENT); }

int CVComboBox::AddString(const char* text) {
  return text ? static_cast<int>(Send(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text))) : 0;
}

int CVComboBox::SetItemData(int index, LPARAM value) { return static_cast<int>(Send(CB_SETITEMDATA, index, value)); }

int CVComboBox::GetItemData(int index) { return static_cast<int>(Send(CB_GETITEMDATA, index)); }

int CVComboBox::FindItemData(int value) {
  for (int i = 0, count = GetCount(); i < count; ++i)
    if (GetItemData(i) == value)
      return i;
  return -1;
}

int CVComboBox::GetCount() const { return static_cast<int>(Send(CB_GETCOUNT)); }

const char* CVComboBox::GetText(int index) {
  if (!GetHwnd())
    return Text();
  LRESULT length = Send(CB_GETLBTEXTLEN, index);
  if (length == CB_ERR)
    return Text();
  // Zero-filled beyond the text: an item of 5 characters gets 7 bytes, so the result is terminated
  // in any case.
  text_.assign(length + 2, '\0');
  Send(CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(text_.data()));
  return text_.data();
}

int CVComboBox::GetCurSel() const { return GetHwnd() ? static_cast<int>(Send(CB_GETCURSEL)) : -1; }

void CVComboBox::SetCurSel(int index) { Send(CB_SETCURSEL, index); }

void CVComboBox::ResetContent() { Send(CB_RESETCONTENT); }

int CVButton::SetCheck(int state) { return static_cast<int>(SendMessageA(GetHwnd(), BM_SETCHECK, state, 0)); }

int CVButton::GetState() const { return static_cast<int>(SendMessageA(GetHwnd(), BM_GETSTATE, 0, 0)); }

}  // namespace tolq
