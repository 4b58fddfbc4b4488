/*
 * Implements a text label and an edge-and-background frame, both on the system's static control. A
 * property table gives each class its defaults, and ApplyProperty turns a single property into
 * window style bits, text, colour or a repaint. Back colour (and the label's text colour) exist
 * twice, as properties and as entries of a colour table stored in its own record, so UnpackData
 * brings the two into line once the component block has been read. The property pages work through
 * tables that pair a check box with a property id.
 */
#include "Statics.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "framework/Module.h"
#include "UiLibrary.h"
#include "UiRes.h"

namespace tolq::ui {
namespace {

constexpr char kStaticTextVersion[] = "Version 01.0002";
// Records of this version are read exactly like the current one; PackData writes only the current
// version.
constexpr char kStaticTextOlderVersion[] = "Version 01.0001";
constexpr char kStaticFrameVersion[] = "Version 01.0001";
constexpr RECT kStaticTextRect{0, 0, 90, 30};
constexpr DWORD kFrameType = 0x0A;  // SS_GRAYFRAME | SS_BLACKRECT: drawn only by edges and background
constexpr int kFrameBackEntry = 0;

// A kSettable entry needs a case in CStaticText::ApplyProperty or in ApplySharedStyle, or setting
// it would change nothing on the control. The kFixed entries here have no case.
const PropertyDefault kStaticTextProperties[] = {
    {"BackColor", kTypeInteger, "-1", kSettable, kPropBackColor},
    {"Caption", kTypeText, "Default", kSettable, kPropCaption},
    {"Enabled", kTypeBool, "1", kSettable, kPropEnabled},
    {"Font", kTypeFont, "NULL", kSettable, kPropFont},
    {"Visible", kTypeBool, "1", kSettable, kPropVisible},
    {"Group", kTypeBool, "0", kSettable, kPropGroup},
    {"TabStop", kTypeBool, "0", kSettable, kPropTabStop},
    {"NoPrefix", kTypeBool, "0", kSettable, kPropNoPrefix},
    {"NoWrap", kTypeBool, "0", kSettable, kPropNoWrap},
    {"Simple", kTypeBool, "0", kFixed, kPropSimple},
    {"Sunken", kTypeBool, "0", kFixed, kPropSunken},
    {"Border", kTypeBool, "0", kSettable, kPropBorder},
    {"ClientEdge", kTypeBool, "0", kSettable, kPropClientEdge},
    {"StaticEdge", kTypeBool, "0", kSettable, kPropStaticEdge},
    {"ModalFrame", kTypeBool, "0", kSettable, kPropModalFrame},
    {"Transparent", kTypeBool, "0", kFixed, kPropTransparent},
    {"AcceptFiles", kTypeBool, "0", kFixed, kPropAcceptFiles},
    {"RightAlignedText", kTypeBool, "0", kSettable, kPropRightAligned},
    {"TextColor", kTypeUnsigned, "0", kSettable, kPropTextColor},
};

// Lists the same names and ids in the same order as the label's table; only defaults and
// settability differ. Caption, font, text colour and the text layout flags are kFixed, and
// CStaticFrame::ApplyProperty has no cases for them.
const PropertyDefault kStaticFrameProperties[] = {
    {"BackColor", kTypeInteger, "-1", kSettable, kPropBackColor},
    {"Caption", kTypeText, "", kFixed, kPropCaption},
    {"Enabled", kTypeBool, "1", kSettable, kPropEnabled},
    {"Font", kTypeFont, "NULL", kFixed, kPropFont},
    {"Visible", kTypeBool, "1", kSettable, kPropVisible},
    {"Group", kTypeBool, "0", kSettable, kPropGroup},
    {"TabStop", kTypeBool, "0", kSettable, kPropTabStop},
    {"NoPrefix", kTypeBool, "0", kFixed, kPropNoPrefix},
    {"NoWrap", kTypeBool, "0", kFixed, kPropNoWrap},
    {"Simple", kTypeBool, "0", kFixed, kPropSimple},
    {"Sunken", kTypeBool, "0", kFixed, kPropSunken},
    {"Border", kTypeBool, "0", kFixed, kPropBorder},
    {"ClientEdge", kTypeBool, "1", kSettable, kPropClientEdge},
    {"StaticEdge", kTypeBool, "1", kSettable, kPropStaticEdge},
    {"ModalFrame", kTypeBool, "1", kSettable, kPropModalFrame},
    {"Transparent", kTypeBool, "1", kSettable, kPropTransparent},
    {"AcceptFiles", kTypeBool, "0", kFixed, kPropAcceptFiles},
    {"RightAlignedText", kTypeBool, "0", kFixed, kPropRightAligned},
    {"TextColor", kTypeUnsigned, "0", kFixed, kPropTextColor},
};

// Read in both directions: from properties to check boxes when the page opens, and back when it is
// applied. Border is settable but has no entry here.
constexpr PageCheck kTextChecks[] = {
    {IDC_ST_ENABLED, kPropEnabled},       {IDC_ST_VISIBLE, kPropVisible},       {IDC_ST_CLIENTEDGE, kPropClientEdge},
    {IDC_ST_STATICEDGE, kPropStaticEdge}, {IDC_ST_MODALFRAME, kPropModalFrame}, {IDC_ST_GROUP, kPropGroup},
    {IDC_ST_TABSTOP, kPropTabStop},       {IDC_ST_NOPREFIX, kPropNoPrefix},     {IDC_ST_NOWRAP, kPropNoWrap},
    {IDC_ST_RIGHTALIGNED, kPropRightAligned},
};
// Enabled has no entry here although the property is settable for the frame.
constexpr PageCheck kFrameChecks[] = {
    {IDC_ST_VISIBLE, kPropVisible},       {IDC_ST_CLIENTEDGE, kPropClientEdge}, {IDC_ST_STATICEDGE, kPropStaticEdge},
    {IDC_ST_MODALFRAME, kPropModalFrame}, {IDC_ST_GROUP, kPropGroup},           {IDC_ST_TABSTOP, kPropTabStop},
    {IDC_ST_TRANSPARENT, kPropTransparent},
};


// Style bits shared by both classes; false when the id is not one of them.
bool ApplySharedStyle(HWND control, int id, bool on) {
  switch (id) {
    case kPropVisible:
      // Without a window there is nothing to switch, but the id still counts as handled, so the
      // caller does not go on to its own switch.
      if (control)
        ShowWindow(control, on ? SW_SHOW : SW_HIDE);
      return true;
    case kPropEnabled:
      if (control)
        EnableWindow(control, on);
      return true;
    default:
      return false;
  }
}

}  // namespace

// ---- CStaticText ----------------------------------------------------------------------
namespace {
const OBJ_PROC kStaticTextInputs[] = {ToObjProc(&CStaticText::IN_Caption)};
}

CStaticText::CStaticText() {
  // The count must match the input array.
  UESet(kStaticTextInputs, 1);
  SetInitialRect(kStaticTextRect);
  SetTypeCaption(tolq::LoadText(IDS_TYPE_STATICTEXT).c_str());
  SetProperties(kStaticTextProperties, static_cast<int>(std::size(kStaticTextProperties)));
  InitTextAndBackColors(COLOR_BTNFACE);
}

// A null datum leaves the caption alone.
void CStaticText::IN_Caption(void* data) {
  if (const auto* datum = static_cast<const StringDatum*>(data))
    SetCaption(datum->length, datum->text);
}

// Goes through the property, so the stored caption and the control's text stay together. A usable
// length of 0 empties the caption; a negative one changes nothing.
void CStaticText::SetCaption(int length, const char* text) {
  const int usable = UsableLength(text, length);
  if (usable >= 0)
    SetPropertyById(kPropCaption, usable, text);
}

// Version, colour table, then the component block: UnpackData depends on this order.
HRESULT CStaticText::PackData() {
  WriteVersion(kStaticTextVersion);
  WriteColorTable();
  return CUIComponent::PackData();
}

HRESULT CStaticText::UnpackData() {
  // NextRecordIs only looks at the record; SkipRecord moves past it. With an unknown version
  // nothing is consumed, so the component block is read from the same record.
  const bool withColors = NextRecordIs(kStaticTextVersion) || NextRecordIs(kStaticTextOlderVersion);
  if (withColors) {
    SkipRecord();
    ReadColorTable();
  }
  const HRESULT result = CUIComponent::UnpackData();
  // Done after the component block so that the properties are in place. A stored colour table wins
  // over the properties; without one, the table is filled from them.
  if (withColors)
    TextAndBackFromColors();
  else
    ColorsFromTextAndBack();
  return result;
}

void CStaticText::OnCreateWindow() { CreateControl("STATIC", kStaticClass, "Static", SS_LEFT, 0); }

// Right alignment is tested first: with both flags on the result is SS_RIGHT, and no-wrap has no
// effect.
DWORD CStaticText::StaticType(bool rightAligned, bool noWrap) {
  if (rightAligned)
    return SS_RIGHT;
  return noWrap ? SS_LEFTNOWORDWRAP : SS_LEFT;
}

void CStaticText::ApplyStaticType() {
  HWND control = Control();
  if (!control)
    return;
  // The type is one number in the low style bits, so the old value must be cleared before the new
  // one is set. Merely or-ing SS_RIGHT (0x02) onto SS_LEFTNOWORDWRAP (0x0C) would give 0x0E, which
  // is SS_BITMAP.
  const DWORD style = static_cast<DWORD>(GetWindowLongA(control, GWL_STYLE)) & ~kStaticTypeMask;
  const DWORD type = StaticType(GetBoolProperty(kPropRightAligned), GetBoolProperty(kPropNoWrap));
  SetWindowLongA(control, GWL_STYLE, static_cast<LONG>(style | type));
  // SetWindowLongA only stores the style, so the frame is refreshed for the change to show.
  RefreshFrame(control);
}

void CStaticText::ApplyProperty(int id, const VARIANT& value) {
  HWND control = Control();
  const bool on = VariantIsOn(value);
  if (ApplySharedStyle(control, id, on))
    return;
  switch (id) {
    case kPropBackColor:
      SetBackgroundColor(GetIntProperty(kPropBackColor));
      if (control)
        InvalidateRect(control, nullptr, TRUE);
      break;
    // The colour is not pushed to the control; the repaint makes it ask for its colours again.
    case kPropTextColor:
      if (control)
        InvalidateRect(control, nullptr, TRUE);
      break;
    case kPropFont:
      ApplyFontDescription();
      break;
    case kPropClientEdge: SetStyleBits(GWL_EXSTYLE, WS_EX_CLIENTEDGE, on); break;
    case kPropStaticEdge: SetStyleBits(GWL_EXSTYLE, WS_EX_STATICEDGE, on); break;
    case kPropModalFrame: SetStyleBits(GWL_EXSTYLE, WS_EX_DLGMODALFRAME, on); break;
    case kPropBorder: SetStyleBits(GWL_STYLE, WS_BORDER, on); break;
    case kPropCaption:
      if (control)
        SendMessageA(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(GetPropertyText(kPropCaption)));
      break;
    case kPropTabStop: SetStyleBits(GWL_STYLE, WS_TABSTOP, on); break;
    case kPropGroup: SetStyleBits(GWL_STYLE, WS_GROUP, on); break;
    case kPropNoPrefix: SetStyleBits(GWL_STYLE, SS_NOPREFIX, on); break;
    // Both properties share the one type field, so neither can be set as a bit of its own;
    // ApplyStaticType works the type out from the two together.
    case kPropRightAligned:
    case kPropNoWrap:
      ApplyStaticType();
      break;
    default:
      break;
  }
}

HBRUSH CStaticText::GetBackgroundBrush(HDC dc) {
  // Text is drawn without a background box of its own, so the returned brush shows between the
  // letters.
  SetBkMode(dc, TRANSPARENT);
  return ControlColors(dc, true);
}

void CStaticText::AddPropertyPages(PROPSHEETPAGE** pages, int* count) {
  AddPropertiesPages(pages, count, IDD_STATICTEXT);
}

void CStaticText::InitPropertyPage(HWND page) {
  PropertyToPageText(page, IDC_ST_CAPTION, kPropCaption);
  PropertiesToPageChecks(page, kTextChecks);
}

int CStaticText::OnPropertyPageMessage(HWND page, UINT msg, WPARAM wParam, LPARAM) {
  return OnFontButton(page, msg, wParam, IDC_ST_FONT);
}

int CStaticText::ApplyPropertyPage(HWND page) {
  return ApplyTextPage(page, IDC_ST_CAPTION, kPropCaption, kTextChecks);
}

// ---- CStaticFrame ---------------------------------------------------------------------
CStaticFrame::CStaticFrame() {
  // The frame adds no inputs of its own.
  UESet(nullptr, 0);
  SetTypeCaption(tolq::LoadText(IDS_TYPE_STATICFRAME).c_str());
  SetProperties(kStaticFrameProperties, static_cast<int>(std::size(kStaticFrameProperties)));
  SetSystemColorDefault(kPropBackColor, COLOR_BTNFACE);
  const std::string back = tolq::LoadText(IDS_COLOR_BACK);
  // The pointer refers to the text in back, which must therefore live until InitColors returns.
  const char* names[] = {back.c_str()};
  const int sysColors[] = {COLOR_BTNFACE};
  InitColors(1, names, sysColors);
}

HRESULT CStaticFrame::PackData() {
  WriteVersion(kStaticFrameVersion);
  WriteColorTable();
  return CUIComponent::PackData();
}

HRESULT CStaticFrame::UnpackData() {
  // Two records are passed in either case, version and colour table, so the component block begins
  // at the same place whether or not the version is known.
  const bool known = NextRecordIs(kStaticFrameVersion);
  SkipRecord();
  if (known)
    ReadColorTable();
  else
    SkipRecord();
  const HRESULT result = CUIComponent::UnpackData();
  // With a known version the stored table sets the back colour property; otherwise the property
  // sets the table entry.
  if (known)
    ColorToProperty(kPropBackColor, kFrameBackEntry);
  else
    PropertyToColor(kPropBackColor, kFrameBackEntry);
  return result;
}

void CStaticFrame::OnCreateWindow() {
  // The pick area is set only once the control exists; a failed creation ends here.
  if (!CreateControl("STATIC", kStaticClass, "", WS_CLIPSIBLINGS | WS_CLIPCHILDREN | kFrameType, 0))
    return;
  SetEdgePickArea();
}

void CStaticFrame::OnGUIMessage(GUIMESSAGE* msg) {
  // The pick area is set again when the view changes to SHELL_VIEW, provided there is a graphics
  // host. The message goes on to the base class in any case.
  if (msg->Message == GUIMSG_VIEWCHANGED && msg->intParam == SHELL_VIEW && GetGraphicsHost())
    SetEdgePickArea();
  CUIComponent::OnGUIMessage(msg);
}

void CStaticFrame::ApplyProperty(int id, const VARIANT& value) {
  HWND control = Control();
  const bool on = VariantIsOn(value);
  if (ApplySharedStyle(control, id, on))
    return;
  switch (id) {
    case kPropBackColor:
      SetBackgroundColor(GetIntProperty(kPropBackColor));
      if (control)
        InvalidateRect(control, nullptr, TRUE);
      break;
    case kPropClientEdge: SetStyleBits(GWL_EXSTYLE, WS_EX_CLIENTEDGE, on); break;
    case kPropStaticEdge: SetStyleBits(GWL_EXSTYLE, WS_EX_STATICEDGE, on); break;
    case kPropModalFrame: SetStyleBits(GWL_EXSTYLE, WS_EX_DLGMODALFRAME, on); break;
    case kPropTabStop: SetStyleBits(GWL_STYLE, WS_TABSTOP, on); break;
    case kPropGroup: SetStyleBits(GWL_STYLE, WS_GROUP, on); break;
    case kPropTransparent:
      // Both the extended style and the static type depend on this property. On selects
      // kFrameType, off selects type 0 (SS_LEFT). As with the label, the type field is cleared
      // before the new value goes in.
      if (control) {
        SetStyleBits(GWL_EXSTYLE, WS_EX_TRANSPARENT, on);
        const DWORD style = static_cast<DWORD>(GetWindowLongA(control, GWL_STYLE)) & ~kStaticTypeMask;
        SetWindowLongA(control, GWL_STYLE, static_cast<LONG>(style | (on ? kFrameType : 0)));
        RefreshFrame(control);
      }
      break;
    default:
      break;
  }
}

HBRUSH CStaticFrame::GetBackgroundBrush(HDC dc) {
  SetBkMode(dc, TRANSPARENT);
  return ControlColors(dc, false);
}

void CStaticFrame::AddPropertyPages(PROPSHEETPAGE** pages, int* count) {
  AddPropertiesPages(pages, count, IDD_STATICFRAME);
}

void CStaticFrame::InitPropertyPage(HWND page) {
  PropertiesToPageChecks(page, kFrameChecks);
}

// The back colour is chosen in the colour table rather than through a check box, so entry 0 is
// copied into the property as well.
int CStaticFrame::ApplyPropertyPage(HWND page) {
  SetChanged();
  PageChecksToProperties(page, kFrameChecks);
  ColorToProperty(kPropBackColor, kFrameBackEntry);
  return TRUE;
}

}  // namespace tolq::ui
