// Wrappers for the controls of a dialog or property page.
//
// A wrapper is made for a (dialog, control id) pair, finds the control window once and
// forwards its calls to it as window messages. When the dialog has no such control every
// call does nothing and answers a neutral value (-1 for selections and searches, 0 for
// counts and data). Texts read from a control land in a buffer owned by the wrapper and stay
// valid until the next read through the same wrapper or its destruction.
#pragma once
#include <windows.h>

#include <vector>

namespace tolq {

class CVControl {
 public:
  CVControl(HWND dialog, int id);
  virtual ~CVControl() = default;
  CVControl(const CVControl&) = delete;
  CVControl& operator=(const CVControl&) = delete;

  // The control window (null when the dialog has none with this id).
  HWND GetHwnd() const { return control_; }
  int GetId() const { return id_; }
  HWND GetDialog() const { return dialog_; }

  // Gives the control the focus; returns the window that had it (null without a control).
  HWND SetFocus();
  void Enable(bool enable);
  // Shows or hides the control; the WS_VISIBLE bit of its style follows.
  void Show(bool show);

 protected:
  // Sends to the control; 0 without one.
  LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
  // The wrapper's text buffer as handed out: null while it is empty.
  const char* Text() const { return text_.empty() ? nullptr : text_.data(); }

  std::vector<char> text_;

 private:
  int id_;
  HWND control_;
  HWND dialog_;
};

class CVEdit : public CVControl {
 public:
  using CVControl::CVControl;

  virtual void LimitText(int length);
  virtual int SetSel(int start, int end);

  void SetText(const char* text);
  int GetTextLength() const;
  // The control's text, or null when it is empty.
  const char* GetText();
};

class CVListbox : public CVControl {
 public:
  using CVControl::CVControl;

  virtual int AddString(const char* text);
  virtual int SetItemData(int index, LPARAM value);
  virtual int GetItemData(int index);
  // Index of the first item whose data (through GetItemData) equals value; -1 for none.
  virtual int FindItemData(int value);

  int InsertString(int index, const char* text);
  int DeleteString(int index);
  int GetCount() const;
  int GetCurSel() const;
  int SetCurSel(int index);
  void ResetContent();
};

class CVComboBox : public CVControl {
 public:
  using CVControl::CVControl;

  virtual int AddString(const char* text);
  virtual int SetItemData(int index, LPARAM value);
  virtual int GetItemData(int index);
  // Index of the first item whose data (through GetItemData) equals value; -1 for none.
  virtual int FindItemData(int value);

  int GetCount() const;
  // The text of an item (the buffer unchanged for an index without item).
  const char* GetText(int index);
  int GetCurSel() const;
  void SetCurSel(int index);
  void ResetContent();
};

class CVButton : public CVControl {
 public:
  using CVControl::CVControl;

  virtual int SetCheck(int state);
  int GetState() const;
};

// The check-box wrapper of the property pages: a button wrapper by another name.
class CVCheckbox : public CVButton {
 public:
  using CVButton::CVButton;
};

}  // namespace tolq
