/*
 * Implements check box, radio button and group frame components on top of the Windows BUTTON
 * class. Tables drive them: property defaults, the style bits that boolean properties switch, and
 * the boxes of the property pages. The value inputs do not touch the control directly; they store
 * a text in the Value property, and ApplyProperty carries property values to the window. Clicks
 * come the other way through OnGUIMessage and leave as outputs. Stored data begins with the
 * version record of the most derived class and goes on with that of its base, so reading and
 * writing must keep the same order.
 */
#include "Checks.h"

#include <string>

#include "framework/Module.h"
#include "engine/include/TolqMessages.h"
#include "UiLibrary.h"
#include "UiRes.h"

namespace tolq::ui {
namespace {

// This text also tells the reader that a colour table follows in the current layout. A change to
// the stored records needs a new text here and a branch in UnpackData for data that carries this
// one.
constexpr char kCheckBoxVersion[] = "Version 01.0002";
constexpr char kCheckBoxOlderVersion[] = "Version 01.0001";
constexpr char kCheckbox2Version[] = "Version 01.0000";
constexpr char kRadioButtonVersion[] = "Version 01.0000";
constexpr char kGroupVersion[] = "Version 01.0000";
constexpr RECT kCheckBoxRect{0, 0, 90, 30};
constexpr RECT kRadioButtonRect{0, 0, 80, 30};
constexpr RECT kGroupRect{0, 0, 100, 120};
constexpr DWORD kButtonTypeMask = BS_TYPEMASK;
// BS_CENTER is the bits of BS_LEFT and BS_RIGHT together (0x100 + 0x200 = 0x300), so the field has
// to be cleared as a whole: adding right to a remaining left would give centred text.
constexpr DWORD kAlignmentMask = BS_LEFT | BS_RIGHT | BS_CENTER;
// Upper limit for the check box and CCheckbox2; the radio button stops at kChecked.
constexpr int kLargestCheckState = kIndeterminate;

// Defaults are given as texts whatever the property's type, which is also the form in which the
// inputs and click handlers store Value.
const PropertyDefault kCheckBoxProperties[] = {
    {"BackColor", kTypeInteger, "-1", kSettable, kPropBackColor},
    {"Caption", kTypeText, "Default", kSettable, kPropCaption},
    {"Enabled", kTypeBool, "1", kSettable, kPropEnabled},
    {"Font", kTypeFont, "NULL", kSettable, kPropFont},
    {"Visible", kTypeBool, "1", kSettable, kPropVisible},
    {"MultiLine", kTypeBool, "0", kSettable, kPropMultiLine},
    {"TabStop", kTypeBool, "1", kSettable, kPropTabStop},
    {"TriState", kTypeBool, "0", kSettable, kPropTriState},
    {"LeftText", kTypeBool, "0", kSettable, kPropLeftText},
    {"PushLike", kTypeBool, "0", kSettable, kPropPushLike},
    {"Notify", kTypeBool, "0", kFixed, kPropNotify},
    {"Flat", kTypeBool, "0", kFixed, kPropFlat},
    {"ClientEdge", kTypeBool, "0", kSettable, kPropClientEdge},
    {"StaticEdge", kTypeBool, "0", kSettable, kPropStaticEdge},
    {"ModalFrame", kTypeBool, "0", kSettable, kPropModalFrame},
    {"Transparent", kTypeBool, "0", kFixed, kPropTransparent},
    {"NoParentNotify", kTypeBool, "0", kFixed, kPropNoParentNotify},
    {"Value", kTypeInteger, "0", kSettable, kPropValue},
    {"TextColor", kTypeUnsigned, "0", kSettable, kPropTextColor},
    {"Group", kTypeBool, "0", kSettable, kPropGroup},
};

// Unlike the check box and the group, the radio button has no BackColor property, and its
// ApplyProperty has no case for one.
const PropertyDefault kRadioButtonProperties[] = {
    {"Caption", kTypeText, "Default", kSettable, kPropCaption},
    {"Enabled", kTypeBool, "1", kSettable, kPropEnabled},
    {"Visible", kTypeBool, "1", kSettable, kPropVisible},
    {"Group", kTypeBool, "0", kSettable, kPropGroup},
    {"TabStop", kTypeBool, "1", kSettable, kPropTabStop},
    {"LeftText", kTypeBool, "0", kSettable, kPropLeftText},
    {"PushLike", kTypeBool, "0", kSettable, kPropPushLike},
    {"MultiLine", kTypeBool, "0", kSettable, kPropMultiLine},
    {"Flat", kTypeBool, "0", kFixed, kPropFlat},
    {"ClientEdge", kTypeBool, "0", kSettable, kPropClientEdge},
    {"StaticEdge", kTypeBool, "0", kSettable, kPropStaticEdge},
    {"ModalFrame", kTypeBool, "0", kSettable, kPropModalFrame},
    {"Transparent", kTypeBool, "0", kFixed, kPropTransparent},
    {"AcceptFiles", kTypeBool, "0", kFixed, kPropAcceptFiles},
    {"TextColor", kTypeUnsigned, "0", kSettable, kPropTextColor},
    {"Value", kTypeInteger, "0", kSettable, kPropValue},
    {"Font", kTypeFont, "NULL", kSettable, kPropFont},
};

// Unlike the two buttons, a group is by default no tab stop and is transparent; the latter agrees
// with the WS_EX_TRANSPARENT that OnCreateWindow passes.
const PropertyDefault kGroupProperties[] = {
    {"BackColor", kTypeInteger, "-1", kSettable, kPropBackColor},
    {"Caption", kTypeText, "Default", kSettable, kPropCaption},
    {"Enabled", kTypeBool, "1", kSettable, kPropEnabled},
    {"Font", kTypeFont, "NULL", kSettable, kPropFont},
    {"Visible", kTypeBool, "1", kSettable, kPropVisible},
    {"Group", kTypeBool, "0", kSettable, kPropGroup},
    {"TabStop", kTypeBool, "0", kSettable, kPropTabStop},
    {"Alignment", kTypeInteger, "0", kSettable, kPropAlignment},
    {"Flat", kTypeBool, "0", kFixed, kPropFlat},
    {"ClientEdge", kTypeBool, "0", kSettable, kPropClientEdge},
    {"StaticEdge", kTypeBool, "0", kSettable, kPropStaticEdge},
    {"ModalFrame", kTypeBool, "0", kSettable, kPropModalFrame},
    {"Transparent", kTypeBool, "1", kFixed, kPropTransparent},
    {"AcceptFiles", kTypeBool, "0", kFixed, kPropAcceptFiles},
    {"RightToLeftReading", kTypeBool, "0", kFixed, kPropRightToLeftReading},
    {"NoParentNotify", kTypeBool, "0", kFixed, kPropNoParentNotify},
};

// The style bits each class's boolean properties switch.
constexpr StyleBit kCheckBoxStyles[] = {
    {kPropClientEdge, GWL_EXSTYLE, WS_EX_CLIENTEDGE}, {kPropStaticEdge, GWL_EXSTYLE, WS_EX_STATICEDGE},
    {kPropModalFrame, GWL_EXSTYLE, WS_EX_DLGMODALFRAME}, {kPropPushLike, GWL_STYLE, BS_PUSHLIKE},
    {kPropFlat, GWL_STYLE, BS_FLAT},                   {kPropTabStop, GWL_STYLE, WS_TABSTOP},
    {kPropGroup, GWL_STYLE, WS_GROUP},                 {kPropMultiLine, GWL_STYLE, BS_MULTILINE},
    {kPropTransparent, GWL_EXSTYLE, WS_EX_TRANSPARENT}, {kPropLeftText, GWL_STYLE, BS_LEFTTEXT},
    {kPropNotify, GWL_STYLE, BS_NOTIFY},               {kPropNoParentNotify, GWL_EXSTYLE, WS_EX_NOPARENTNOTIFY},
};
// Same bits as for the check box, except that AcceptFiles stands here in place of Notify and
// NoParentNotify.
constexpr StyleBit kRadioButtonStyles[] = {
    {kPropClientEdge, GWL_EXSTYLE, WS_EX_CLIENTEDGE}, {kPropStaticEdge, GWL_EXSTYLE, WS_EX_STATICEDGE},
    {kPropModalFrame, GWL_EXSTYLE, WS_EX_DLGMODALFRAME}, {kPropPushLike, GWL_STYLE, BS_PUSHLIKE},
    {kPropFlat, GWL_STYLE, BS_FLAT},                   {kPropTabStop, GWL_STYLE, WS_TABSTOP},
    {kPropGroup, GWL_STYLE, WS_GROUP},                 {kPropMultiLine, GWL_STYLE, BS_MULTILINE},
    {kPropTransparent, GWL_EXSTYLE, WS_EX_TRANSPARENT}, {kPropLeftText, GWL_STYLE, BS_LEFTTEXT},
    {kPropAcceptFiles, GWL_EXSTYLE, WS_EX_ACCEPTFILES},
};
// Alignment is missing on purpose of form: it is a choice among three values in a two-bit field,
// not one bit to switch, so ApplyProperty handles it by itself.
constexpr StyleBit kGroupStyles[] = {
    {kPropClientEdge, GWL_EXSTYLE, WS_EX_CLIENTEDGE}, {kPropStaticEdge, GWL_EXSTYLE, WS_EX_STATICEDGE},
    {kPropModalFrame, GWL_EXSTYLE, WS_EX_DLGMODALFRAME}, {kPropFlat, GWL_STYLE, BS_FLAT},
    {kPropTabStop, GWL_STYLE, WS_TABSTOP},             {kPropGroup, GWL_STYLE, WS_GROUP},
    {kPropTransparent, GWL_EXSTYLE, WS_EX_TRANSPARENT}, {kPropRightToLeftReading, GWL_EXSTYLE, WS_EX_RTLREADING},
    {kPropNoParentNotify, GWL_EXSTYLE, WS_EX_NOPARENTNOTIFY}, {kPropAcceptFiles, GWL_EXSTYLE, WS_EX_ACCEPTFILES},
};

// The pages' check boxes and the properties they stand for.
constexpr PageCheck kCheckBoxChecks[] = {
    {IDC_CB_ENABLED, kPropEnabled},       {IDC_CB_VISIBLE, kPropVisible},       {IDC_CB_CLIENTEDGE, kPropClientEdge},
    {IDC_CB_STATICEDGE, kPropStaticEdge}, {IDC_CB_MODALFRAME, kPropModalFrame}, {IDC_CB_TABSTOP, kPropTabStop},
    {IDC_CB_GROUP, kPropGroup},           {IDC_CB_PUSHLIKE, kPropPushLike},     {IDC_CB_TRISTATE, kPropTriState},
    {IDC_CB_LEFTTEXT, kPropLeftText},     {IDC_CB_MULTILINE, kPropMultiLine},
};
// One table serves both directions, filling the page and reading it back, so a row added here
// takes effect in InitPropertyPage and ApplyPropertyPage alike.
constexpr PageCheck kRadioButtonChecks[] = {
    {IDC_RB_ENABLED, kPropEnabled},       {IDC_RB_VISIBLE, kPropVisible},       {IDC_RB_CLIENTEDGE, kPropClientEdge},
    {IDC_RB_STATICEDGE, kPropStaticEdge}, {IDC_RB_MODALFRAME, kPropModalFrame}, {IDC_RB_TABSTOP, kPropTabStop},
    {IDC_RB_GROUP, kPropGroup},           {IDC_RB_MULTILINE, kPropMultiLine},   {IDC_RB_PUSHLIKE, kPropPushLike},
    {IDC_RB_LEFTTEXT, kPropLeftText},
};
constexpr PageCheck kGroupChecks[] = {
    {IDC_GB_ENABLED, kPropEnabled},       {IDC_GB_VISIBLE, kPropVisible},       {IDC_GB_CLIENTEDGE, kPropClientEdge},
    {IDC_GB_STATICEDGE, kPropStaticEdge}, {IDC_GB_MODALFRAME, kPropModalFrame}, {IDC_GB_GROUP, kPropGroup},
    {IDC_GB_TABSTOP, kPropTabStop},
};

// The constructor passes the number of entries to UESet as a plain 1, so an input added here needs
// that count raised as well.
const OBJ_PROC kCheckBoxInputs[] = {ToObjProc(&CCheckBox::IN_Value)};
const OBJ_PROC kRadioButtonInputs[] = {ToObjProc(&CRadioButton::IN_Value)};

// Visibility, enabling and the caption, which every class of this file applies alike;
// false when the id is not one of them.
bool ApplyWindowProperty(HWND control, int id, bool on, const char* caption) {
  switch (id) {
    case kPropVisible:
      // Without a window there is nothing to show, but the id still counts as handled, so the
      // caller does not go on to its style table. The two cases below work the same way.
      if (control)
        ShowWindow(control, on ? SW_SHOW : SW_HIDE);
      return true;
    case kPropEnabled:
      if (control)
        EnableWindow(control, on);
      return true;
    case kPropCaption:
      if (control && caption)
        SendMessageA(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(caption));
      return true;
    default:
      return false;
  }
}

// Sets the check state of the control when it is one of 0 .. `largest`.
void SetControlCheck(HWND control, int value, int largest) {
  // A value outside the range leaves the present mark as it is. BM_SETCHECK raises no BN_CLICKED,
  // so a value set through the property does not come back as a click of the user.
  if (control && value >= 0 && value <= largest)
    SendMessageA(control, BM_SETCHECK, static_cast<WPARAM>(value), 0);
}

}  // namespace

// ---- CCheckBox ------------------------------------------------------------------------
CCheckBox::CCheckBox() {
  UESet(kCheckBoxInputs, 1);
  SetInitialRect(kCheckBoxRect);
  SetTypeCaption(tolq::LoadText(IDS_TYPE_CHECKBOX).c_str());
  SetProperties(kCheckBoxProperties, static_cast<int>(std::size(kCheckBoxProperties)));
  InitTextAndBackColors(COLOR_BTNFACE);
}

// The order version, colour table, base block is the one UnpackData expects; a record added here
// must be read at the same place there.
HRESULT CCheckBox::PackData() {
  WriteVersion(kCheckBoxVersion);
  WriteColorTable();
  return CButton::PackData();
}

HRESULT CCheckBox::UnpackData() {
  // The test only looks at the next record, which is why SkipRecord has to take it afterwards. If
  // neither version text matches, nothing is consumed and the base class starts reading at that
  // same record.
  const bool withColors = NextRecordIs(kCheckBoxVersion);
  if (withColors) {
    SkipRecord();
    ReadColorTable();
  } else if (NextRecordIs(kCheckBoxOlderVersion)) {
    SkipRecord();
    SkipRecord();  // the older table is not taken
  }
  const HRESULT result = CButton::UnpackData();
  // Runs after the base block has been read. With the current version the stored table decides the
  // text and background colours; otherwise the table is filled from those two properties.
  if (withColors)
    TextAndBackFromColors();
  else
    ColorsFromTextAndBack();
  return result;
}

// The control starts with two states; the TriState case of ApplyProperty changes the button type
// of the existing window.
void CCheckBox::OnCreateWindow() { CreateControl("BUTTON", kButtonClass, "Command", BS_AUTOCHECKBOX, 0); }

// The input's data is a pointer to an int; a null pointer is ignored and leaves the value
// unchanged.
void CCheckBox::IN_Value(void* data) {
  if (data)
    SetCheckValue(*static_cast<const int*>(data));
}

// Numbers outside kUnchecked to kLargestCheckState are dropped without a change. A valid one is
// stored as text, 1 as "1", and the kPropValue case of ApplyProperty sets the mark.
void CCheckBox::SetCheckValue(int value) {
  if (value < kUnchecked || value > kLargestCheckState)
    return;
  const std::string text = std::to_string(value);
  SetPropertyById(kPropValue, static_cast<int>(text.size()), text.c_str());
}

// Both results are automatic types, so Windows itself advances the mark on a click and the click
// handlers only have to read it.
DWORD CCheckBox::CheckBoxType(const char* triState) {
  return TextIsTrue(triState) ? BS_AUTO3STATE : BS_AUTOCHECKBOX;
}

// BM_GETSTATE returns the mark together with further state bits. A checked box that has the focus
// gives 1 + 8 = 9, and removing BST_FOCUS leaves 1. Without a window the result is 0.
int CCheckBox::ClickedState() const {
  HWND control = Control();
  return control ? static_cast<int>(SendMessageA(control, BM_GETSTATE, 0, 0) & ~BST_FOCUS) : 0;
}

// Sends the state but does not store it in the Value property; CCheckbox2 does both.
void CCheckBox::OnClicked() { SendInteger(kOutputState, ClickedState()); }

// The message goes on to the base class in either case, also after a click has been handled here.
void CCheckBox::OnGUIMessage(GUIMESSAGE* msg) {
  if (IsOwnNotification(msg, BN_CLICKED))
    OnClicked();
  CButton::OnGUIMessage(msg);
}

void CCheckBox::ApplyProperty(int id, const VARIANT& value) {
  HWND control = Control();
  const bool on = VariantIsOn(value);
  // The order matters through the short circuit: the style table is searched only when the id is
  // not visibility, enabling or caption. What neither of them handles reaches the switch.
  if (ApplyWindowProperty(control, id, on, GetPropertyText(kPropCaption)) || ApplyStyleBit(kCheckBoxStyles, id, on))
    return;
  switch (id) {
    case kPropBackColor:
      // The new colour is handed over before the repaint is requested, and this happens without a
      // window too, so a control created later can use it.
      SetBackgroundColor(GetIntProperty(kPropBackColor));
      if (control)
        InvalidateRect(control, nullptr, TRUE);
      break;
    case kPropTextColor:
      if (control)
        InvalidateRect(control, nullptr, TRUE);
      break;
    case kPropFont:
      ApplyFontDescription();
      break;
    case kPropTriState:
      if (control) {
        // The old button type must be cleared first, since the types are numbers and not separate
        // bits: BS_AUTOCHECKBOX (3) combined with BS_AUTO3STATE (6) would give 7, which is
        // BS_GROUPBOX.
        const DWORD style = static_cast<DWORD>(GetWindowLongA(control, GWL_STYLE)) & ~kButtonTypeMask;
        SetWindowLongA(control, GWL_STYLE, static_cast<LONG>(style | CheckBoxType(GetPropertyText(kPropTriState))));
        RefreshFrame(control);
      }
      break;
    case kPropValue:
      SetControlCheck(control, GetIntProperty(kPropValue), kLargestCheckState);
      break;
    default:
      break;
  }
}

HBRUSH CCheckBox::GetBackgroundBrush(HDC dc) {
  // Lets the caption be drawn without filling a box of its own behind the letters, so that the
  // returned brush shows through.
  SetBkMode(dc, TRANSPARENT);
  return ControlColors(dc, true);
}

void CCheckBox::AddPropertyPages(PROPSHEETPAGE** pages, int* count) {
  AddPropertiesPages(pages, count, IDD_CHECKBOX);
}

// Fills the page from the properties; ApplyPropertyPage is the counterpart and must cover the same
// fields.
void CCheckBox::InitPropertyPage(HWND page) {
  PropertyToPageText(page, IDC_CB_CAPTION, kPropCaption);
  PropertiesToPageChecks(page, kCheckBoxChecks);
  PropertyToPageComboList(page, IDC_CB_VALUE, kPropValue, IDS_CHECK_VALUES);
}

int CCheckBox::OnPropertyPageMessage(HWND page, UINT msg, WPARAM wParam, LPARAM) {
  return OnFontButton(page, msg, wParam, IDC_CB_FONT);
}

int CCheckBox::ApplyPropertyPage(HWND page) {
  SetChanged();
  PageTextToProperty(page, IDC_CB_CAPTION, kPropCaption);
  PageChecksToProperties(page, kCheckBoxChecks);
  PageComboToProperty(page, IDC_CB_VALUE, kPropValue);
  // Brings the text and background colours in line with the colour table, as UnpackData does for
  // data of the current version. The radio button and the group have no such step.
  TextAndBackFromColors();
  return 1;
}

// ---- CCheckbox2 -----------------------------------------------------------------------
CCheckbox2::CCheckbox2() = default;

// Puts its own version record in front of the complete check box data, so the reader has to take
// that record off before CCheckBox looks for its version.
HRESULT CCheckbox2::PackData() {
  WriteVersion(kCheckbox2Version);
  return CCheckBox::PackData();
}

HRESULT CCheckbox2::UnpackData() {
  ReadVersion(kCheckbox2Version);
  return CCheckBox::UnpackData();
}

// Unlike the plain check box, this one also keeps the user's choice in the Value property. Without
// a window nothing is stored or sent.
void CCheckbox2::OnClicked() {
  HWND control = Control();
  if (!control)
    return;
  // BM_GETCHECK gives the bare mark, which is what Value may hold; the number for the outputs
  // comes from ClickedState.
  const int check = static_cast<int>(SendMessageA(control, BM_GETCHECK, 0, 0));
  const std::string text = std::to_string(check);
  // Stored before either output is sent, so Value already matches the click at that time.
  SetPropertyById(kPropValue, static_cast<int>(text.size()), text.c_str());
  const int state = ClickedState();
  // The third state does not count as a decision: a click to checked or unchecked sends
  // kOutputDecided and then kOutputState, a click to indeterminate sends kOutputState alone.
  if (check != kIndeterminate)
    SendInteger(kOutputDecided, state);
  SendInteger(kOutputState, state);
}

// ---- CRadioButton ---------------------------------------------------------------------
CRadioButton::CRadioButton() {
  UESet(kRadioButtonInputs, 1);
  SetInitialRect(kRadioButtonRect);
  SetTypeCaption(tolq::LoadText(IDS_TYPE_RADIOBUTTON).c_str());
  SetProperties(kRadioButtonProperties, static_cast<int>(std::size(kRadioButtonProperties)));
}

// The version record comes first and the base block after it, in the order UnpackData reads them.
HRESULT CRadioButton::PackData() {
  WriteVersion(kRadioButtonVersion);
  return CButton::PackData();
}

HRESULT CRadioButton::UnpackData() {
  ReadVersion(kRadioButtonVersion);
  return CButton::UnpackData();
}

// With the automatic type Windows marks the clicked button and clears the others of its group; the
// Group property, as WS_GROUP, sets where such a group begins.
void CRadioButton::OnCreateWindow() { CreateControl("BUTTON", kButtonClass, "Command", BS_AUTORADIOBUTTON, 0); }

void CRadioButton::IN_Value(void* data) {
  if (data)
    SetCheckValue(*static_cast<const int*>(data));
}

// A radio button has no third state, so 2 is dropped here, whereas the check box accepts values up
// to kIndeterminate.
void CRadioButton::SetCheckValue(int value) {
  if (value != kUnchecked && value != kChecked)
    return;
  const std::string text = std::to_string(value);
  SetPropertyById(kPropValue, static_cast<int>(text.size()), text.c_str());
}

void CRadioButton::OnGUIMessage(GUIMESSAGE* msg) {
  if (IsOwnNotification(msg, BN_CLICKED)) {
    // The mark is read from the control, which has already changed it by the time BN_CLICKED
    // arrives, and is stored before the pulse goes out. The pulse itself carries no value.
    const std::string text = std::to_string(static_cast<int>(SendMessageA(Control(), BM_GETCHECK, 0, 0)));
    SetPropertyById(kPropValue, static_cast<int>(text.size()), text.c_str());
    SendPulse(kOutputClicked);
  }
  CButton::OnGUIMessage(msg);
}

void CRadioButton::ApplyProperty(int id, const VARIANT& value) {
  HWND control = Control();
  const bool on = VariantIsOn(value);
  if (ApplyWindowProperty(control, id, on, GetPropertyText(kPropCaption)) || ApplyStyleBit(kRadioButtonStyles, id, on))
    return;
  // Only the font and the value need work of their own here; an id that no branch knows is
  // ignored.
  if (id == kPropFont)
    ApplyFontDescription();
  else if (id == kPropValue)
    SetControlCheck(control, GetIntProperty(kPropValue), kChecked);
}

void CRadioButton::AddPropertyPages(PROPSHEETPAGE** pages, int* count) {
  AddPropertiesPages(pages, count, IDD_RADIOBUTTON);
}

void CRadioButton::InitPropertyPage(HWND page) {
  PropertyToPageText(page, IDC_RB_CAPTION, kPropCaption);
  PropertiesToPageChecks(page, kRadioButtonChecks);
}

int CRadioButton::OnPropertyPageMessage(HWND page, UINT msg, WPARAM wParam, LPARAM) {
  return OnFontButton(page, msg, wParam, IDC_RB_FONT);
}

// Reads back exactly what InitPropertyPage has filled in, the caption and the check boxes. Value
// is not on this page and keeps its setting.
int CRadioButton::ApplyPropertyPage(HWND page) {
  SetChanged();
  PageTextToProperty(page, IDC_RB_CAPTION, kPropCaption);
  PageChecksToProperties(page, kRadioButtonChecks);
  return 1;
}

// ---- CGroup ---------------------------------------------------------------------------
CGroup::CGroup() {
  // A group has no inputs of its own in this class, hence the null table with count 0.
  UESet(nullptr, 0);
  SetInitialRect(kGroupRect);
  SetTypeCaption(tolq::LoadText(IDS_TYPE_GROUP).c_str());
  SetProperties(kGroupProperties, static_cast<int>(std::size(kGroupProperties)));
  // Must follow SetProperties, which brings in the table with the BackColor entry this default is
  // for.
  SetSystemColorDefault(kPropBackColor, COLOR_BTNFACE);
}

HRESULT CGroup::PackData() {
  WriteVersion(kGroupVersion);
  return CUIComponent::PackData();
}

HRESULT CGroup::UnpackData() {
  ReadVersion(kGroupVersion);
  return CUIComponent::UnpackData();
}

void CGroup::OnCreateWindow() {
  // The pick area is set only once the window has been made; a failed creation leaves it alone.
  if (CreateControl("BUTTON", kButtonClass, "Command", BS_GROUPBOX, WS_EX_TRANSPARENT))
    SetEdgePickArea();
}

void CGroup::OnGUIMessage(GUIMESSAGE* msg) {
  // Sets the pick area anew when the view changes to the shell view, and only while there is a
  // graphics host. The message is passed to the base class afterwards in every case.
  if (msg->Message == GUIMSG_VIEWCHANGED && msg->intParam == SHELL_VIEW && GetGraphicsHost())
    SetEdgePickArea();
  CUIComponent::OnGUIMessage(msg);
}

// 0 and any unknown number mean left, so a stored value out of range still gives a valid style.
DWORD CGroup::AlignmentBits(int alignment) {
  switch (alignment) {
    case 1: return BS_RIGHT;
    case 2: return BS_CENTER;
    default: return BS_LEFT;
  }
}

void CGroup::ApplyProperty(int id, const VARIANT& value) {
  HWND control = Control();
  const bool on = VariantIsOn(value);
  if (ApplyWindowProperty(control, id, on, GetPropertyText(kPropCaption)) || ApplyStyleBit(kGroupStyles, id, on))
    return;
  switch (id) {
    case kPropBackColor:
      // A system-colour value is first replaced by the button-face default. The property is read
      // again afterwards, so the background is set from what it holds then and the two steps must
      // stay in this order.
      if (IsSystemColorValue(GetIntProperty(kPropBackColor)))
        SetSystemColorDefault(kPropBackColor, COLOR_BTNFACE);
      SetBackgroundColor(GetIntProperty(kPropBackColor));
      if (control)
        InvalidateRect(control, nullptr, TRUE);
      break;
    case kPropFont:
      ApplyFontDescription();
      break;
    case kPropAlignment:
      if (control) {
        // Clears both alignment bits before the new ones go in; without that, changing from left
        // (0x100) to right (0x200) would leave 0x300, which is centred.
        const DWORD style = static_cast<DWORD>(GetWindowLongA(control, GWL_STYLE)) & ~kAlignmentMask;
        SetWindowLongA(control, GWL_STYLE, static_cast<LONG>(style | AlignmentBits(GetIntProperty(kPropAlignment))));
        RefreshFrame(control);
      }
      break;
    default:
      break;
  }
}

HBRUSH CGroup::GetBackgroundBrush(HDC dc) {
  SetBkMode(dc, TRANSPARENT);
  return ControlColors(dc, false);
}

void CGroup::AddPropertyPages(PROPSHEETPAGE** pages, int* count) { AddPropertiesPages(pages, count, IDD_GROUP); }

// The alignment list is filled here and read back by ApplyPropertyPage through the same control
// id, so both must name the same property.
void CGroup::InitPropertyPage(HWND page) {
  PropertyToPageText(page, IDC_GB_CAPTION, kPropCaption);
  PropertyToPageComboList(page, IDC_GB_ALIGNMENT, kPropAlignment, IDS_GROUP_ALIGNMENTS);
  PropertiesToPageChecks(page, kGroupChecks);
}

int CGroup::OnPropertyPageMessage(HWND page, UINT msg, WPARAM wParam, LPARAM) {
  return OnFontButton(page, msg, wParam, IDC_GB_FONT);
}

// Marks the element as changed on each apply, without comparing the page's entries with the
// present properties.
int CGroup::ApplyPropertyPage(HWND page) {
  SetChanged();
  PageTextToProperty(page, IDC_GB_CAPTION, kPropCaption);
  PageComboToProperty(page, IDC_GB_ALIGNMENT, kPropAlignment);
  PageChecksToProperties(page, kGroupChecks);
  return 1;
}

}  // namespace tolq::ui
