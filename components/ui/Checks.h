// Button-style switches and the group frame, all on "SORVAButton":
//   CCheckBox    a check box with two or three states; every click sends the state (0, 1 or
//                2) on output 3, input 7 sets it. The stored "Value" follows input 7 only.
//   CCheckbox2   the same, keeping "Value" in step with every click; a click into a
//                checked or unchecked state also sends that state on output 4 (before 3).
//   CRadioButton an automatic radio button: a click stores "Value" and sends a pulse on
//                output 3; input 7 sets 0 or 1.
//   CGroup       a group box whose pick area in the user-interface view is only its border,
//                so that the components placed inside it stay selectable.
// The check box and the radio button keep CButton's picture records but never show them.
//
// Stored records before CButton's (or, for the frame, the component's): the version
// ("Version 01.0002" check box, "Version 01.0000" the others); the check box then its
// colour table; CCheckbox2 writes its own version before the check box's block. A check-box
// block "Version 01.0001" has a table record that is dropped (the table follows the colour
// properties); any other version leaves the rest to the bases.
#pragma once
#include <windows.h>

#include <string>

#include "Buttons.h"
#include "UIComponent.h"

namespace tolq::ui {

// Property ids of these classes.
enum SwitchPropertyId : int {
  kPropTriState = 205,
  kPropRightToLeftReading = 210,
  kPropLeftText = 240,
  kPropAlignment = 242,
  kPropValue = 500,
};

// Check states (BM_GETCHECK / BM_SETCHECK).
enum CheckState : int { kUnchecked = BST_UNCHECKED, kChecked = BST_CHECKED, kIndeterminate = BST_INDETERMINATE };

class CCheckBox : public CButton {
 public:
  CCheckBox();

  HRESULT UnpackData() override;
  HRESULT PackData() override;
  void OnDraw(int view, HDC hdc, RECT* drawRect) override { CElemObjectUIWindow::OnDraw(view, hdc, drawRect); }
  void OnCreateWindow() override;
  void OnGUIMessage(GUIMESSAGE* msg) override;
  void ApplyProperty(int id, const VARIANT& value) override;
  HBRUSH GetBackgroundBrush(HDC dc) override;

  // Input 7: 0, 1 or 2 becomes the check state; other values are ignored.
  virtual void SetCheckValue(int value);
  void IN_Value(void* data);

  // The button type for a TriState property text.
  static DWORD CheckBoxType(const char* triState);

  static constexpr int kOutputState = 3;

 protected:
  // A click on the control (BN_CLICKED of its own view-1 window).
  virtual void OnClicked();
  // The control's state without the focus bit.
  int ClickedState() const;

  void AddPropertyPages(PROPSHEETPAGE** pages, int* count) override;
  void InitPropertyPage(HWND page) override;
  int OnPropertyPageMessage(HWND page, UINT msg, WPARAM wParam, LPARAM lParam) override;
  int ApplyPropertyPage(HWND page) override;
};

class CCheckbox2 : public CCheckBox {
 public:
  CCheckbox2();

  HRESULT UnpackData() override;
  HRESULT PackData() override;

  static constexpr int kOutputDecided = 4;

 protected:
  void OnClicked() override;
};

class CRadioButton : public CButton {
 public:
  CRadioButton();

  HRESULT UnpackData() override;
  HRESULT PackData() override;
  void OnDraw(int view, HDC hdc, RECT* drawRect) override { CElemObjectUIWindow::OnDraw(view, hdc, drawRect); }
  void OnCreateWindow() override;
  void OnGUIMessage(GUIMESSAGE* msg) override;
  void ApplyProperty(int id, const VARIANT& value) override;

  // Input 7: 0 or 1 becomes the check state; other values are ignored.
  void SetCheckValue(int value);
  void IN_Value(void* data);

  static constexpr int kOutputClicked = 3;

 protected:
  void AddPropertyPages(PROPSHEETPAGE** pages, int* count) override;
  void InitPropertyPage(HWND page) override;
  int OnPropertyPageMessage(HWND page, UINT msg, WPARAM wParam, LPARAM lParam) override;
  int ApplyPropertyPage(HWND page) override;
};

class CGroup : public CUIComponent {
 public:
  CGroup();

  HRESULT UnpackData() override;
  HRESULT PackData() override;
  void OnCreateWindow() override;
  void OnGUIMessage(GUIMESSAGE* msg) override;
  void ApplyProperty(int id, const VARIANT& value) override;
  HBRUSH GetBackgroundBrush(HDC dc) override;

  // The BS_LEFT / BS_RIGHT / BS_CENTER bits of an Alignment value (0 left, 1 right,
  // 2 centred; anything else left).
  static DWORD AlignmentBits(int alignment);

 protected:
  void AddPropertyPages(PROPSHEETPAGE** pages, int* count) override;
  void InitPropertyPage(HWND page) override;
  int OnPropertyPageMessage(HWND page, UINT msg, WPARAM wParam, LPARAM lParam) override;
  int ApplyPropertyPage(HWND page) override;
};

}  // namespace tolq::ui
