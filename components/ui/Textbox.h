// Edit fields: CTextbox, a system edit control ("SORVAEdit") whose text the diagram sets
// (input 7) and asks for (input 8, answered on output 4), with a pulse on output 3 at every
// change; CTextbox2 also takes an Integer (input 9) or a Float (input 10) and answers the
// text as Integer (output 5) and Float (output 6). The field's format category filters the
// keys typed and rewrites the text into its display form (InputFormat.h).
//
// Stored records before the component block: ["Version 01.0000" of CTextbox2]
// "Version 01.0003" and the colour-table image (also carried by 01.0001 and 01.0002, whose
// colours come from the properties). The text is stored only while SaveText is set and the
// field is no password field.
//
// A field recreated at run time (MultiLine, RightAlignedText, AutoScroll) gets its whole
// property table applied again, so that it stays visible, read-only and limited as it was.
#pragma once
#include <windows.h>

#include <string>

#include "InputFormat.h"
#include "UIComponent.h"

namespace tolq::ui {

enum TextboxPropertyId : int {
  kPropScrolling = 85,
  kPropAutoScroll = 86,
  kPropLeftScrollbar = 80,
  kPropConversion = 218,
  kPropNoHideSelection = 219,
  kPropOemConvert = 220,
  kPropTextOutByChange = 221,
  kPropWantReturn = 231,
  kPropFormat = 270,
  kPropReadonly = 271,
  kPropLimitText = 272,
  kPropMask = 273,
  kPropFillChar = 275,
  kPropFormatCategory = 276,
  kPropEditFormat = 277,
  kPropDecimalCount = 278,
  kPropGrouping = 279,
  kPropSaveText = 310,
};
inline constexpr int kFormatPassword = 1;

class CTextbox : public CUIComponent {
 public:
  CTextbox();

  HRESULT UnpackData() override;
  HRESULT PackData() override;
  void OnCreateWindow() override;
  void OnGUIMessage(GUIMESSAGE* msg) override;
  void ApplyProperty(int id, const VARIANT& value) override;
  HBRUSH GetBackgroundBrush(HDC dc) override;
  bool IsPropertySaved(int id) const override;
  int OnControlKey(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnControlFocus(UINT message, WPARAM wParam) override;

  virtual void SetText(int length, const char* text);
  virtual void SendText();
  // The field's format settings as its properties give them.
  FormatSettings Settings() const;
  void ApplyFormat();

  void IN_Text(void* data);
  void IN_Send(void* data);

  static constexpr int kOutputChanged = 3;
  static constexpr int kOutputText = 4;

 protected:
  void AddPropertyPages(PROPSHEETPAGE** pages, int* count) override;
  void InitPropertyPage(HWND page) override;
  int OnPropertyPageMessage(HWND page, UINT msg, WPARAM wParam, LPARAM lParam) override;
  int ApplyPropertyPage(HWND page) override;
  void RestorePropertyBackup() override;

  // Sends a text of the field on output 4 (CTextbox2: also as Integer and Float).
  virtual void SendTextOutputs(const std::string& text);
  void SetTextProperty(const std::string& text);
  std::string ControlText() const;

 private:
  void OnTextChanged();
  void RecreateControl(DWORD style, DWORD exStyle);
  DWORD CreationStyle() const;
  DWORD CreationExStyle() const;
  void ApplyKeyOutcome(const KeyOutcome& outcome);
  void FillFormatList(HWND page, int category);
  void EnableFormatControls(HWND page, int category);
  void ShowMultiLineChoices(HWND page);

  bool writingBack_ = false;  // the text being stored came from the control
  std::string formatTitle_;
};

class CTextbox2 : public CTextbox {
 public:
  CTextbox2();
  HRESULT UnpackData() override;
  HRESULT PackData() override;

  virtual void SetInteger(int value);
  virtual void SetFloat(double value);
  void IN_Integer(void* data);
  void IN_Float(void* data);

  static constexpr int kOutputInteger = 5;
  static constexpr int kOutputFloat = 6;

 protected:
  void SendTextOutputs(const std::string& text) override;
};

}  // namespace tolq::ui
