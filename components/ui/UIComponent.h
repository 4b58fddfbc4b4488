// CUIComponent: the base of every component of the library that owns one control window in
// the user-interface view (view 1).
//
// A component keeps its settings as a property table: named, typed properties with numeric
// ids, held as texts ("1", "TRUE", "-16777201", "Default"), each marked settable or fixed.
// Inputs 3 to 6 of every class set a property by id from a text, ask one (answered on
// output 2), enable and show; the classes number their own inputs from 7 and outputs from 3.
// The property sheet (context menu "Eigenschaften") works on the table with a backup that
// Cancel puts back.
//
// Stored block (records {int32 length, bytes}, after the derived classes' records):
//   16-byte version "Version 01.0000"; 4-byte count n; n x 32-byte table image
//   (PropertyDescriptor, pointer words 0); per entry a name record (text + zero) and a value
//   record (text + zero; empty when the class does not save it; the 60-byte LOGFONT for the
//   font entry when a font was chosen); then the framework's sections.
// Reading matches stored entries to the class's own by id: a stored entry takes only its
// texts, never its type or id, so an old or damaged block cannot retype an entry.
#pragma once
#include <windows.h>
#include <oleauto.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "framework/ColorTable.h"
#include "framework/ElemObjectUIWindow.h"
#include "base/Handles.h"
#include "framework/PropertySheet.h"
#include "engine/include/TolqMessages.h"

namespace tolq::ui {

// Value types of properties (VARTYPE numbers).
enum PropertyType : std::int32_t {
  kTypeInteger = VT_I4,
  kTypeText = VT_BSTR,
  kTypeBool = VT_BOOL,
  kTypeUnsigned = VT_UI4,
  kTypeFont = 26,
};

// Property ids shared by the classes.
enum PropertyId : int {
  kPropBackColor = 1,
  kPropTextColor = 3,
  kPropFont = 10,
  kPropVisible = 20,
  kPropEnabled = 21,
  kPropClientEdge = 30,
  kPropStaticEdge = 31,
  kPropModalFrame = 32,
  kPropBorder = 33,
  kPropOwnerDraw = 43,
  kPropPushLike = 40,
  kPropFlat = 41,
  kPropSunken = 50,
  kPropCaption = 90,
  kPropText = 91,
  kPropTooltip = 92,
  kPropHotkey = 93,
  kPropTabStop = 200,
  kPropGroup = 201,
  kPropMultiLine = 202,
  kPropTransparent = 206,
  kPropDefault = 208,
  kPropNoPrefix = 216,
  kPropSimple = 217,
  kPropRightAligned = 241,
  kPropNotify = 250,
  kPropNoParentNotify = 251,
  kPropAcceptFiles = 260,
  kPropNoWrap = 301,
};

// Flag bit of a settable property.
inline constexpr std::int32_t kSettable = 1;
inline constexpr std::int32_t kFixed = 0;

// One row of a class's static property table.
struct PropertyDefault {
  const char* name;
  std::int32_t type;
  const char* value;
  std::int32_t flags;
  std::int32_t id;
};

// The 32-byte table entry as it is stored (the pointer words are written as 0).
struct PropertyDescriptor {
  std::int32_t nameLength;
  std::uint32_t namePointer;
  std::int32_t type;
  std::int32_t valueLength;
  std::uint32_t valuePointer;
  std::int32_t flags;
  std::int32_t id;
  std::int32_t reserved;
};
static_assert(sizeof(PropertyDescriptor) == 32 && offsetof(PropertyDescriptor, type) == 8 &&
              offsetof(PropertyDescriptor, id) == 24);

// A property of a component.
struct Property {
  std::string name;
  std::int32_t type;
  std::string value;
  std::int32_t flags;
  std::int32_t id;
  std::int32_t reserved;
};

// Data of input 3: {id, String}.
using PropertyInput = PropertyAssignment;

// A String datum.
struct StringDatum {
  std::int32_t length;
  const char* text;
};
static_assert(sizeof(StringDatum) == 8);

// A style bit of the control that a boolean property switches (GWL_STYLE or GWL_EXSTYLE).
struct StyleBit {
  int id;
  int index;
  DWORD bits;
};

// A check box of a property page and the boolean property it shows.
struct PageCheck {
  int control;
  int id;
};

// The on/off value of a boolean, integer or unsigned property value.
bool VariantIsOn(const VARIANT& value);

// The length of a String's text that may be read: the given length clamped to the text's
// own length; -1 for a null text or a negative length.
int UsableLength(const char* text, int length);

// The entries of a '|'-separated list text of the resources.
std::vector<std::string> ListTexts(UINT id);

// Property text rules: true for "TRUE" in any case or a nonzero integer.
bool TextIsTrue(const char* text);
// A colour text that names a system colour (high byte all set).
bool IsSystemColorValue(int value);
// The COLORREF of a colour value (a system colour by its low 24 bits).
COLORREF ColorOfValue(int value);

inline constexpr char kComponentVersion[] = "Version 01.0000";
// Context menu of every component and its one command.
inline constexpr int kPropertiesMenu = 130;
inline constexpr int kPropertiesCommand = 40001;
// GetBackgroundBrush: no brush of its own (the class brush is used).
inline const HBRUSH kNoBrush = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(-1));

// Own inputs and outputs of every class.
inline constexpr int kInputSetProperty = 3, kInputGetProperty = 4, kInputEnabled = 5, kInputVisible = 6;
inline constexpr int kFirstOwnInput = 7;
inline constexpr int kOutputProperty = 2;
inline constexpr int kFirstOwnOutput = 3;

class CUIComponent : public CElemObjectUIWindow, public tolq::CPropertySheets {
 public:
  CUIComponent();
  ~CUIComponent() override;

  HRESULT UnpackData() override;
  HRESULT PackData() override;
  void OnGUIMessage(GUIMESSAGE* msg) override;
  int DestroyObjectWindow() override;

  // Input adapters (inputs 3 to 6).
  void IN_SetProperty(void* data);
  void IN_GetProperty(void* data);
  void IN_Enabled(void* data);
  void IN_Visible(void* data);

  // ---- Property access (inputs 3 to 6) --------------------------------------------------
  // Stores the text (at most `length` characters, never past its end) and applies it when
  // the entry is settable; unknown ids and fixed entries are ignored.
  virtual void SetPropertyById(int id, int length, const char* text);
  // Answers the property on output 2: a boolean as "TRUE" or "FALSE", else its text.
  virtual void GetPropertyById(int id);
  virtual void SetEnabled(int value);
  virtual void SetVisible(int value);
  // Applies a property to the control; the value is freed after the call.
  virtual void ApplyProperty(int id, const VARIANT& value) = 0;
  // Whether the property's text is stored with the component.
  virtual bool IsPropertySaved(int id) const { return true; }

  // ---- Library window procedure hooks ---------------------------------------------------
  // Sets the colours of `dc` for the control and answers its brush (kNoBrush: the class's).
  virtual HBRUSH GetBackgroundBrush(HDC dc) { return kNoBrush; }
  // Whether the library's window procedure erases the control's background.
  virtual bool ErasesBackground() const { return true; }
  // Whether the drop-down list of the control is painted in the component's colours.
  virtual bool ColorsDropDownList() const { return false; }
  // WM_KEYDOWN, WM_KEYUP, WM_CHAR of the control: 0 swallows the message.
  virtual int OnControlKey(UINT message, WPARAM wParam, LPARAM lParam) { return 1; }
  // WM_SETFOCUS, WM_KILLFOCUS of the control.
  virtual void OnControlFocus(UINT message, WPARAM wParam) {}
  // WM_LBUTTONDOWN / WM_LBUTTONUP inside the control's client area: true keeps it from
  // the control.
  virtual bool OnControlLeftButton(UINT message) { return false; }
  // The value of a push button's "Default" property; -1 for every other control.
  virtual int DefaultButtonState() const { return -1; }
  // The application window turns hot keys on or off.
  virtual void OnHotKeysSwitched(bool on) {}
  // The text of a WM_SETTEXT the control is about to handle (an edit field's write-back).
  virtual void OnControlSetText() {}

  // ---- Table ----------------------------------------------------------------------------
  int FindProperty(int id) const;
  int GetIntProperty(int id) const;
  bool GetBoolProperty(int id) const;
  const char* GetPropertyText(int id) const;  // null for an unknown id
  const std::vector<Property>& Properties() const { return properties_; }
  void ApplyAllProperties();
  int ShowPropertySheet();

  const LOGFONTA& FontDescription() const { return logFont_; }
  LOGFONTA& MutableFontDescription() { return logFont_; }
  bool HasChosenFont() const { return logFont_.lfHeight != 0 || logFont_.lfFaceName[0] != '\0'; }
  HFONT Font() const { return font_; }
  HBRUSH BackgroundBrush() const { return brush_.get(); }
  tolq::CColorTable& Colors() { return colors_; }
  HWND ToolTipWindow() const { return toolTip_; }
  WNDPROC BaseWindowProc() const { return baseProc_; }
  const char* TypeCaption() const { return typeCaption_.c_str(); }
  void RelayToolTipEvent(const MSG& message) const;

  // The width in the component's units of a strip of `pixels` device pixels, for an extent
  // of `units` shown as `mapped` pixels; at least 1 (the pixels themselves when unmapped).
  static int EdgeStripUnits(int units, int mapped, int pixels);

  // ---- Colours --------------------------------------------------------------------------
  void SetSystemColorDefault(int id, int sysColor);
  void ColorToProperty(int id, int colorIndex);
  void PropertyToColor(int id, int colorIndex);

  // ---- Page transfer (page window, control id, property id) ----------------------------
  void PageCheckToProperty(HWND page, int control, int id);
  void PageTextToProperty(HWND page, int control, int id);
  void PageComboToProperty(HWND page, int control, int id);
  void PageListToProperty(HWND page, int control, int id);
  void PropertyToPageCheck(HWND page, int control, int id) const;
  void PropertyToPageText(HWND page, int control, int id) const;
  void PropertyToPageCombo(HWND page, int control, int id, int count, const char* const* texts) const;
  // The combo box filled from a '|'-separated list text, the property's entry selected.
  void PropertyToPageComboList(HWND page, int control, int id, UINT listText) const;
  template <std::size_t N>
  void PropertiesToPageChecks(HWND page, const PageCheck (&checks)[N]) const {
    for (const PageCheck& check : checks)
      PropertyToPageCheck(page, check.control, check.id);
  }
  template <std::size_t N>
  void PageChecksToProperties(HWND page, const PageCheck (&checks)[N]) {
    for (const PageCheck& check : checks)
      PageCheckToProperty(page, check.control, check.id);
  }

  // ---- Property sheet (CPropertySheets) -------------------------------------------------
  void OnInitDialog(HWND page) override { InitPropertyPage(page); }
  int ProcessWindowMessage(HWND page, UINT msg, WPARAM wParam, LPARAM lParam) override {
    return OnPropertyPageMessage(page, msg, wParam, lParam);
  }
  int OnApplyDialog(HWND page) override { return ApplyPropertyPage(page); }
  void RestoreProperties() override { RestorePropertyBackup(); }

 protected:
  void CopyProperties() override { SavePropertyBackup(); }
  void FreeCopiedProperties() override { ReleasePropertyBackup(); }
  void InsertPropertySheets(PROPSHEETPAGE** pages, int* count) override { AddPropertyPages(pages, count); }

  virtual void AddPropertyPages(PROPSHEETPAGE** pages, int* count) = 0;
  virtual void InitPropertyPage(HWND page) = 0;
  virtual int OnPropertyPageMessage(HWND page, UINT msg, WPARAM wParam, LPARAM lParam) = 0;
  virtual int ApplyPropertyPage(HWND page) = 0;
  virtual void SavePropertyBackup();
  virtual void RestorePropertyBackup();
  virtual void ReleasePropertyBackup();

  // Appends one of the component's own pages (dialog `dialog`, title `title`) and, with a
  // colour table of entries, the shared colour page.
  void AddPage(PROPSHEETPAGE** pages, int* count, int dialog, const char* title);
  void AddColorPage(PROPSHEETPAGE** pages, int* count);
  // The component's "Eigenschaften" page (dialog `dialog`), then the colour page.
  void AddPropertiesPages(PROPSHEETPAGE** pages, int* count, int dialog);
  // A click on the page's font button opens the font dialog; always 0.
  int OnFontButton(HWND page, UINT msg, WPARAM wParam, int fontButton);
  // The back colour (and the text colour when `withText`) on `dc`; the component's brush.
  HBRUSH ControlColors(HDC dc, bool withText);

  // Construction of the classes.
  void SetProperties(const PropertyDefault* table, int count);
  void SetVersion(const char* version) { version_ = version; }
  void SetInitialRect(const RECT& rect) { initialRect_ = rect; }
  const RECT& InitialRect() const { return initialRect_; }
  void SetTypeCaption(const char* caption) { typeCaption_ = caption; }
  void InitColors(int count, const char* const* names, const int* sysColors);
  // The two colours of the text components: entry 0 "Textfarbe" (property 3, the window
  // text colour) and entry 1 "Hintergrundfarbe" (property 1, the given system colour).
  void InitTextAndBackColors(int backSysColor);
  // Those two properties from the colour table (after the colour page or a stored table),
  // or the table from the properties (a stored block without table).
  void TextAndBackFromColors();
  void ColorsFromTextAndBack();
  // The apply of a page of one text field and check boxes, with the text and back colours
  // from the colour page.
  template <std::size_t N>
  int ApplyTextPage(HWND page, int textControl, int textId, const PageCheck (&checks)[N]) {
    SetChanged();
    PageTextToProperty(page, textControl, textId);
    PageChecksToProperties(page, checks);
    TextAndBackFromColors();
    return TRUE;
  }

  // The creation recipe: the control at 0,0 size 0 in view 1, adopted, styled, every
  // property applied. Null when the window could not be created.
  HWND CreateControl(const char* base, const char* superclass, const char* text, DWORD style,
                     DWORD exStyle, HWND parent = nullptr);
  void SetControlStyle(HWND window, const RECT& rect, DWORD style);
  void SubclassControl();
  void ApplyFont();
  void RefreshFrame(HWND window);
  // Sets or clears style bits of the view-1 control (GWL_STYLE or GWL_EXSTYLE) and
  // refreshes its frame.
  void SetStyleBits(int index, DWORD bits, bool on);
  HWND Control() const { return GetObjectWindow(SHELL_VIEW); }
  // Sets or clears the style bit of the table row for `id`; false when no row names it.
  template <std::size_t N>
  bool ApplyStyleBit(const StyleBit (&table)[N], int id, bool on) {
    for (const StyleBit& row : table)
      if (row.id == id) {
        SetStyleBits(row.index, row.bits, on);
        return true;
      }
    return false;
  }
  // GUI message 13 with notification `code` from the component's own control in its view.
  bool IsOwnNotification(const GUIMESSAGE* msg, int code) const;
  // The pick area of view 1 reduced to four strips along the initial rectangle's edges,
  // each six device pixels wide at the view's present scale.
  void SetEdgePickArea();

  void SendPropertyText(int length, const char* text);
  // Output senders.
  void SendPulse(int output);
  void SendInteger(int output, int value);
  void SendString(int output, const char* text, int length);

  // Replaces the background brush by a solid one of the colour (the old one deleted).
  void SetBackgroundColor(int value);
  // Makes a font from the font description (nonzero height) and puts it on the control.
  void ApplyFontDescription();
  // The system font dialog, from the font description or the control's font; on OK the
  // description takes the choice and property 10 is set with `placeholder`.
  bool ChooseControlFont(HWND owner, const char* placeholder);
  void SetToolTipWindow(HWND window) { toolTip_ = window; }

  // Reading helpers for the classes' own records.
  bool ReadVersion(const char* version);   // consumes the record when it matches
  bool NextRecordIs(const char* version);  // looks without consuming
  void SkipRecord();
  bool ReadColorTable();  // the next record as the colour table image

  void WriteVersion(const char* version);
  void WriteColorTable();

 private:
  static VARIANT MakeVariant(int type, const char* text);

  std::string version_ = kComponentVersion;
  RECT initialRect_{0, 0, 100, 120};
  std::string typeCaption_;
  std::string propertiesTitle_;
  std::vector<Property> properties_;
  tolq::UniqueBrush brush_;
  LOGFONTA logFont_{};
  HFONT font_ = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  tolq::CColorTable colors_;
  WNDPROC baseProc_ = nullptr;
  HWND toolTip_ = nullptr;

  friend class PropertyBackup;
};

}  // namespace tolq::ui
