/*
 * Wraps a Windows edit control and keeps its text in step with the Text property, shaped by a
 * number, date, time, text or mask format. Text from an input is stored in the property,
 * formatted, and passed to the control by ApplyProperty. Typed keys go through OnControlKey, and
 * the control's EN_CHANGE leads to OnTextChanged, which copies the text back to the property with
 * writingBack_ set so that it does not return to the control. Styles that an edit control takes
 * only at creation are changed by building a new control from the properties. CTextbox2 adds
 * number inputs and outputs on top.
 */
#include "Textbox.h"

#include <commctrl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "framework/Module.h"
#include "base/NumberText.h"
#include "engine/include/TolqMessages.h"
#include "UiLibrary.h"
#include "UiRes.h"

namespace tolq::ui {
namespace {

// With this version the stored colour table decides the colours. The two versions below also carry
// a table, but there the colour properties decide; any other version has no table.
constexpr char kTextboxVersion[] = "Version 01.0003";
constexpr char kTextboxColorVersions[][16] = {"Version 01.0001", "Version 01.0002"};
constexpr char kTextbox2Version[] = "Version 01.0000";
constexpr RECT kTextboxRect{0, 0, 90, 23};
// Shared by the clamp in Settings() and the range of the spin control on the format page, so the
// page cannot offer more than the formatter is given.
constexpr int kMaxDecimals = 100;
constexpr char kPlaceholderFont[] = "0000000000";

const PropertyDefault kTextboxProperties[] = {
    {"BackColor", kTypeInteger, "-1", kSettable, kPropBackColor},
    {"Enabled", kTypeBool, "1", kSettable, kPropEnabled},
    {"Font", kTypeFont, "NULL", kSettable, kPropFont},
    {"Visible", kTypeBool, "1", kSettable, kPropVisible},
    {"Text", kTypeText, "", kSettable, kPropText},
    {"MultiLine", kTypeBool, "0", kSettable, kPropMultiLine},
    {"Scrolling", kTypeInteger, "0", kSettable, kPropScrolling},
    {"AutoScroll", kTypeInteger, "0", kSettable, kPropAutoScroll},
    {"Format", kTypeInteger, "0", kSettable, kPropFormat},
    {"Conversion", kTypeInteger, "0", kSettable, kPropConversion},
    {"NoHideSelection", kTypeBool, "0", kFixed, kPropNoHideSelection},
    {"OEMConvert", kTypeBool, "0", kFixed, kPropOemConvert},
    {"WantReturn", kTypeBool, "0", kSettable, kPropWantReturn},
    {"Border", kTypeBool, "0", kSettable, kPropBorder},
    {"Readonly", kTypeBool, "0", kSettable, kPropReadonly},
    {"Group", kTypeBool, "0", kSettable, kPropGroup},
    {"TabStop", kTypeBool, "1", kSettable, kPropTabStop},
    {"ClientEdge", kTypeBool, "1", kSettable, kPropClientEdge},
    {"StaticEdge", kTypeBool, "0", kSettable, kPropStaticEdge},
    {"ModalFrame", kTypeBool, "0", kSettable, kPropModalFrame},
    {"Transparent", kTypeBool, "0", kFixed, kPropTransparent},
    {"AcceptFiles", kTypeBool, "0", kFixed, kPropAcceptFiles},
    {"LeftScrollbar", kTypeBool, "0", kSettable, kPropLeftScrollbar},
    {"RightAlignedText", kTypeBool, "0", kSettable, kPropRightAligned},
    {"NoParentNotify", kTypeBool, "0", kFixed, kPropNoParentNotify},
    {"TextColor", kTypeUnsigned, "0", kSettable, kPropTextColor},
    {"TextOutByChange", kTypeBool, "0", kSettable, kPropTextOutByChange},
    {"LimitText", kTypeInteger, "0", kSettable, kPropLimitText},
    {"Mask", kTypeText, "99999", kSettable, kPropMask},
    {"FillChar", kTypeText, " ", kSettable, kPropFillChar},
    {"FormatCategory", kTypeInteger, "3", kSettable, kPropFormatCategory},
    {"EditFormat", kTypeInteger, "0", kSettable, kPropEditFormat},
    {"DecimalCount", kTypeInteger, "0", kSettable, kPropDecimalCount},
    {"1000'er Delimiter", kTypeBool, "0", kSettable, kPropGrouping},
    {"SaveText", kTypeBool, "1", kSettable, kPropSaveText},
};

constexpr PageCheck kTextboxChecks[] = {
    {IDC_TB_ENABLED, kPropEnabled},         {IDC_TB_VISIBLE, kPropVisible},       {IDC_TB_GROUP, kPropGroup},
    {IDC_TB_TABSTOP, kPropTabStop},         {IDC_TB_MULTILINE, kPropMultiLine},   {IDC_TB_READONLY, kPropReadonly},
    {IDC_TB_CLIENTEDGE, kPropClientEdge},   {IDC_TB_STATICEDGE, kPropStaticEdge}, {IDC_TB_MODALFRAME, kPropModalFrame},
    {IDC_TB_RIGHTALIGNED, kPropRightAligned}, {IDC_TB_TEXTOUT, kPropTextOutByChange}, {IDC_TB_SAVETEXT, kPropSaveText},
};
// Ties a combo box to the property it edits and to the string resource that holds its choices.
struct PageCombo {
  int control;
  int id;
  UINT texts;
};
// Used for both filling and storing the page, so the two directions stay matched.
constexpr PageCombo kTextboxCombos[] = {
    {IDC_TB_SCROLLING, kPropScrolling, IDS_TB_SCROLLING},
    {IDC_TB_AUTOSCROLL, kPropAutoScroll, IDS_TB_AUTOSCROLL},
    {IDC_TB_FORMAT, kPropFormat, IDS_TB_FORMATS},
    {IDC_TB_CONVERSION, kPropConversion, IDS_TB_CONVERSION},
};

const OBJ_PROC kTextboxInputs[] = {ToObjProc(&CTextbox::IN_Text), ToObjProc(&CTextbox::IN_Send)};
const OBJ_PROC kTextbox2Inputs[] = {ToObjProc(&CTextbox2::IN_Integer), ToObjProc(&CTextbox2::IN_Float)};


// A value of another type counts as 0, which the callers treat like a stored 0.
int IntOf(const VARIANT& value) { return value.vt == VT_I4 ? value.lVal : 0; }

// Bit 1 stands for horizontal and bit 2 for vertical scrolling, so 3 gives both. Values outside 1
// to 3 give no scrolling style.
DWORD AutoScrollStyle(int value) {
  switch (value) {
    case 1: return ES_AUTOHSCROLL;
    case 2: return ES_AUTOVSCROLL;
    case 3: return ES_AUTOHSCROLL | ES_AUTOVSCROLL;
    default: return 0;
  }
}

// Each entry keeps its index in the original list as item data. A sorting list may insert the text
// elsewhere, so the index is attached at the position the insert message returned.
void FillList(HWND list, UINT message, UINT setData, const std::vector<std::string>& texts) {
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const LRESULT at = SendMessageA(list, message, 0, reinterpret_cast<LPARAM>(texts[i].c_str()));
    SendMessageA(list, setData, at, static_cast<LPARAM>(i));
  }
}

}  // namespace

// ---- CTextbox -------------------------------------------------------------------------
CTextbox::CTextbox() {
  UESet(kTextboxInputs, 2);
  SetInitialRect(kTextboxRect);
  SetTypeCaption(tolq::LoadText(IDS_TYPE_TEXTBOX).c_str());
  SetProperties(kTextboxProperties, static_cast<int>(std::size(kTextboxProperties)));
  InitTextAndBackColors(COLOR_WINDOW);
}

void CTextbox::IN_Text(void* data) {
  if (const auto* datum = static_cast<const StringDatum*>(data))
    SetText(datum->length, datum->text);
}

void CTextbox::IN_Send(void*) { SendText(); }

// Collects the format properties afresh on each call, so the format functions work from the
// current values and need no access to the component.
FormatSettings CTextbox::Settings() const {
  FormatSettings settings;
  settings.category = GetIntProperty(kPropFormatCategory);
  settings.format = GetIntProperty(kPropEditFormat);
  // A stored -3 becomes 0 and 250 becomes 100, whatever way the property was set.
  settings.decimals = std::clamp(GetIntProperty(kPropDecimalCount), 0, kMaxDecimals);
  settings.grouping = GetBoolProperty(kPropGrouping);
  settings.mask = GetPropertyText(kPropMask);
  // A missing or empty fill text falls back to a blank; of a longer text only the first character
  // counts.
  const char* fill = GetPropertyText(kPropFillChar);
  settings.fill = fill && *fill ? *fill : ' ';
  SYSTEMTIME now;
  GetLocalTime(&now);
  settings.currentYear = now.wYear;
  return settings;
}

// Without a control the property is the text. With one, the control is asked, as it may hold
// typing that has not yet reached the property.
std::string CTextbox::ControlText() const {
  HWND control = Control();
  if (!control)
    return GetPropertyText(kPropText);
  const int length = GetWindowTextLengthA(control);
  // One extra byte takes the closing zero. The resize then trims to what was really copied, since
  // the reported length may be larger than the text: for five characters the buffer has six bytes
  // and ends up with five.
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  text.resize(static_cast<std::size_t>(GetWindowTextA(control, text.data(), length + 1)));
  return text;
}

void CTextbox::SetTextProperty(const std::string& text) {
  SetPropertyById(kPropText, static_cast<int>(text.size()), text.c_str());
}

void CTextbox::SetText(int length, const char* text) {
  // A negative result rejects the input and leaves the old text as it was.
  const int usable = UsableLength(text, length);
  if (usable < 0)
    return;
  // The raw text has to be stored first because ApplyFormat() reads it from the property.
  SetPropertyById(kPropText, usable, text);
  ApplyFormat();
}

void CTextbox::ApplyFormat() {
  const std::string text = GetPropertyText(kPropText);
  // The qualified name is needed, as the member function of the same name hides the free one.
  const std::string formatted = tolq::ui::ApplyFormat(Settings(), text);
  // Text already in its final form is not stored a second time, which saves another round through
  // ApplyProperty.
  if (formatted != text)
    SetTextProperty(formatted);
}

void CTextbox::SendText() { SendTextOutputs(SendableText(Settings(), ControlText())); }

void CTextbox::SendTextOutputs(const std::string& text) {
  SendString(kOutputText, text.c_str(), static_cast<int>(text.size()));
}

void CTextbox::OnTextChanged() {
  // The pulse goes out on each change and before the text, even when TextOutByChange is off.
  SendPulse(kOutputChanged);
  const std::string text = ControlText();
  if (text != GetPropertyText(kPropText)) {
    // While the flag is set, the kPropText case of ApplyProperty leaves the control alone, so the
    // user's typing and caret are not disturbed by their own change.
    writingBack_ = true;
    SetTextProperty(text);
    writingBack_ = false;
  }
  if (!GetBoolProperty(kPropTextOutByChange))
    return;
  const FormatSettings settings = Settings();
  std::string sent = text;
  // Numbers leave with '.' as the decimal point: without grouping, "12,5" is sent as "12.5".
  // Grouping has to be stripped first, so that the last comma left is the decimal one. The control
  // and the property keep their own form.
  if (settings.category == kCategoryNumber) {
    if (settings.grouping)
      sent = StripNumberText(settings, sent);
    const std::size_t comma = sent.rfind(',');
    if (comma != std::string::npos)
      sent[comma] = '.';
  }
  SendTextOutputs(sent);
}

void CTextbox::OnGUIMessage(GUIMESSAGE* msg) {
  if (msg->Message == GUIMSG_COMMAND && msg->vpParam) {
    const auto* notification = static_cast<const ControlNotification*>(msg->vpParam);
    // The notification counts only if it comes from this component's own window in that view. The
    // base class gets the message in either case.
    if (ValidView(notification->view) && notification->control &&
        notification->control == GetObjectWindow(notification->view) && notification->code == EN_CHANGE)
      OnTextChanged();
  }
  CUIComponent::OnGUIMessage(msg);
}

// Holds just the styles that must be present when the control is created. The others are added
// later by ApplyProperty, and the kPropMultiLine case relies on that when it rebuilds from this
// style alone.
DWORD CTextbox::CreationStyle() const {
  DWORD style = WS_CHILD;
  if (GetBoolProperty(kPropMultiLine))
    style |= ES_MULTILINE;
  return style | AutoScrollStyle(GetIntProperty(kPropAutoScroll));
}

DWORD CTextbox::CreationExStyle() const {
  return WS_EX_CLIENTEDGE | (GetBoolProperty(kPropRightAligned) ? WS_EX_RIGHT : 0);
}

void CTextbox::OnCreateWindow() {
  HWND container = GetContainerWindow();
  // A container that is missing or already destroyed is replaced by the shell view's window as
  // parent.
  HWND parent = container && IsWindow(container) ? container : GetHwnd(SHELL_VIEW);
  const char* name = RegisterSuperclass("EDIT", kEditClass);
  const DWORD style = CreationStyle() | WS_VISIBLE;
  HWND window = CreateWindowExA(CreationExStyle(), name, "", style, 0, 0, 0, 0, parent, nullptr,
                                tolq::ModuleInstance(), nullptr);
  if (!window)
    return;
  SetWindowLongA(window, GWL_ID, GetPickSegmentId(SHELL_VIEW));
  SetPickRect(SHELL_VIEW, 1, FM_OUTLINE, &InitialRect());
  SetMarkRect(SHELL_VIEW, &InitialRect());
  SetControlStyle(window, InitialRect(), style);
  // Zero lifts the edit control's built-in limit to the largest it allows. ApplyAllProperties then
  // sets the LimitText property.
  SendMessageA(window, EM_LIMITTEXT, 0, 0);
  ApplyAllProperties();
  if (GetBoolProperty(kPropVisible))
    ShowWindow(window, SW_SHOW);
}

// Replaces the edit control with one of the given styles at the same place. The parent and
// rectangle have to be read before the old window is destroyed. Text comes from the property, so
// typing must have been copied there already.
void CTextbox::RecreateControl(DWORD style, DWORD exStyle) {
  HWND old = Control();
  if (!old)
    return;
  HWND parent = GetParent(old);
  RECT rect;
  GetWindowRect(old, &rect);
  // GetWindowRect answers in screen coordinates, but a child is placed in those of its parent.
  // With the parent's client area starting at (200, 100), a control at (210, 120)-(300, 143)
  // becomes (10, 20)-(100, 43), so 90 by 23 at (10, 20). The 2 makes the rectangle count as two
  // points.
  MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&rect), 2);
  DestroyObjectWindow();
  const char* name = RegisterSuperclass("EDIT", kEditClass);
  HWND window = CreateWindowExA(exStyle, name, GetPropertyText(kPropText), style, rect.left, rect.top,
                                rect.right - rect.left, rect.bottom - rect.top, parent, nullptr,
                                tolq::ModuleInstance(), nullptr);
  if (!window)
    return;
  SetWindowLongA(window, GWL_ID, GetPickSegmentId(SHELL_VIEW));
  SetControlStyle(window, InitialRect(), style);
  SendMessageA(window, EM_LIMITTEXT, 0, 0);
  // Everything the old control held (visibility, read-only, password character, length
  // limit) is made again from the properties.
  ApplyAllProperties();
}

void CTextbox::ApplyProperty(int id, const VARIANT& value) {
  HWND control = Control();
  const bool on = VariantIsOn(value);
  switch (id) {
    case kPropBackColor:
      SetBackgroundColor(GetIntProperty(kPropBackColor));
      if (control)
        InvalidateRect(control, nullptr, TRUE);
      break;
    case kPropTextColor:
      if (control)
        InvalidateRect(control, nullptr, TRUE);
      break;
    case kPropEnabled:
      if (control)
        EnableWindow(control, on);
      break;
    case kPropFont:
      ApplyFontDescription();
      break;
    case kPropVisible:
      if (control)
        ShowWindow(control, on ? SW_SHOW : SW_HIDE);
      break;
    case kPropText: {
      // Setting equal text would needlessly reset the caret and raise another change notification,
      // so it is skipped, as is text that has just come from the control.
      const std::string text = GetPropertyText(kPropText);
      if (!control || writingBack_ || ControlText() == text)
        break;
      DWORD start = 0, end = 0;
      // WM_SETTEXT puts the caret back to the start, so the selection is saved before it and
      // restored after it.
      SendMessageA(control, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
      SendMessageA(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
      SendMessageA(control, EM_SETSEL, start, end);
      SendMessageA(control, EM_SCROLLCARET, 0, 0);
      break;
    }
    case kPropMultiLine:
      // Rebuilding applies all properties again and so comes back to this case. The comparison
      // ends that loop, because the new control already has the wanted style; the right-aligned
      // and auto-scroll cases below work the same way.
      if (control && ((GetWindowLongA(control, GWL_STYLE) & ES_MULTILINE) != 0) != on)
        RecreateControl(CreationStyle(), static_cast<DWORD>(GetWindowLongA(control, GWL_EXSTYLE)));
      break;
    case kPropRightAligned:
      if (control && ((GetWindowLongA(control, GWL_EXSTYLE) & WS_EX_RIGHT) != 0) != on) {
        const DWORD exStyle = static_cast<DWORD>(GetWindowLongA(control, GWL_EXSTYLE));
        // WS_VISIBLE is taken out so that the Visible property, applied after the rebuild, decides
        // whether the new control shows.
        RecreateControl(static_cast<DWORD>(GetWindowLongA(control, GWL_STYLE)) & ~WS_VISIBLE,
                        on ? (exStyle | WS_EX_RIGHT) : (exStyle & ~WS_EX_RIGHT));
      }
      break;
    case kPropAutoScroll: {
      const int scroll = IntOf(value);
      if (!control || scroll < 0 || scroll > 3)
        break;
      const DWORD current = static_cast<DWORD>(GetWindowLongA(control, GWL_STYLE));
      // Both bits are cleared before the new ones are set. Going from 1 to 2 thus drops horizontal
      // scrolling instead of ending with both.
      const DWORD wanted = (current & ~(ES_AUTOHSCROLL | ES_AUTOVSCROLL)) | AutoScrollStyle(scroll);
      if (wanted != current)
        RecreateControl(wanted & ~WS_VISIBLE, static_cast<DWORD>(GetWindowLongA(control, GWL_EXSTYLE)));
      break;
    }
    case kPropScrolling: {
      const int scroll = IntOf(value);
      if (scroll < 0 || scroll > 3)
        break;
      // The value is a pair of bits: 1 shows the horizontal bar, 2 the vertical one, 3 both and 0
      // none. Unlike auto-scrolling, this changes the existing control.
      SetStyleBits(GWL_STYLE, WS_HSCROLL, (scroll & 1) != 0);
      SetStyleBits(GWL_STYLE, WS_VSCROLL, (scroll & 2) != 0);
      break;
    }
    case kPropFormat: {
      const int format = IntOf(value);
      // Password mode shows '*' for each character and format 0 takes the mask away. Other values
      // leave the password character as it is.
      if (control && (format == 0 || format == kFormatPassword)) {
        SendMessageA(control, EM_SETPASSWORDCHAR, format == kFormatPassword ? '*' : 0, 0);
        InvalidateRect(control, nullptr, TRUE);
      }
      break;
    }
    case kPropConversion: {
      const int conversion = IntOf(value);
      // At most one of the two styles is set, as 1 means upper and 2 means lower case; another
      // value clears both. The text is then set again so that the control applies the new style to
      // what it already holds.
      SetStyleBits(GWL_STYLE, ES_UPPERCASE, conversion == 1);
      SetStyleBits(GWL_STYLE, ES_LOWERCASE, conversion == 2);
      if (control) {
        const std::string text = ControlText();
        SendMessageA(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
      }
      break;
    }
    case kPropWantReturn: SetStyleBits(GWL_STYLE, ES_WANTRETURN, on); break;
    case kPropBorder: SetStyleBits(GWL_STYLE, WS_BORDER, on); break;
    case kPropReadonly:
      // An edit control changes this state by message; setting ES_READONLY in the window style
      // afterwards would have no effect.
      if (control)
        SendMessageA(control, EM_SETREADONLY, on, 0);
      break;
    case kPropGroup: SetStyleBits(GWL_STYLE, WS_GROUP, on); break;
    case kPropTabStop: SetStyleBits(GWL_STYLE, WS_TABSTOP, on); break;
    case kPropClientEdge: SetStyleBits(GWL_EXSTYLE, WS_EX_CLIENTEDGE, on); break;
    case kPropStaticEdge: SetStyleBits(GWL_EXSTYLE, WS_EX_STATICEDGE, on); break;
    case kPropModalFrame: SetStyleBits(GWL_EXSTYLE, WS_EX_DLGMODALFRAME, on); break;
    case kPropLeftScrollbar: SetStyleBits(GWL_EXSTYLE, WS_EX_LEFTSCROLLBAR, on); break;
    case kPropLimitText:
      // A negative limit becomes 0, which the edit control reads as its largest possible length
      // and not as "no text".
      if (control)
        SendMessageA(control, EM_LIMITTEXT, static_cast<WPARAM>(std::max(IntOf(value), 0)), 0);
      break;
    default:
      break;
  }
}

HBRUSH CTextbox::GetBackgroundBrush(HDC dc) {
  HWND control = Control();
  // In a single-line control the text is drawn without its own background box, so the brush shows
  // behind it.
  if (control && !(GetWindowLongA(control, GWL_STYLE) & ES_MULTILINE))
    SetBkMode(dc, TRANSPARENT);
  return ControlColors(dc, true);
}

// The text is left out when SaveText is off, and for a password field whatever SaveText says. The
// other properties are saved in any case.
bool CTextbox::IsPropertySaved(int id) const {
  return id != kPropText || (GetBoolProperty(kPropSaveText) && GetIntProperty(kPropFormat) != kFormatPassword);
}

// ---- Keys -----------------------------------------------------------------------------
void CTextbox::ApplyKeyOutcome(const KeyOutcome& outcome) {
  HWND control = Control();
  if (outcome.changed)
    SetTextProperty(outcome.state.text);
  // The selection has to come after the text: setting the text restores the old selection, which
  // would otherwise overwrite the new one.
  if ((outcome.changed || outcome.selectionChanged) && control)
    SendMessageA(control, EM_SETSEL, outcome.state.start, outcome.state.end);
}

// Lets the format rules decide on a key before the edit control sees it. Text and selection are
// taken from the control, handed to the rule for the message, and the result is written back. The
// answer 1 lets the control handle the key itself, 0 means it is used up; without a control, or
// for another message, it is 1.
int CTextbox::OnControlKey(UINT message, WPARAM wParam, LPARAM) {
  HWND control = Control();
  if (!control)
    return 1;
  EditState state;
  state.text = ControlText();
  DWORD start = 0, end = 0;
  SendMessageA(control, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  state.start = static_cast<int>(start);
  state.end = static_cast<int>(end);
  const FormatSettings settings = Settings();
  KeyOutcome outcome;
  switch (message) {
    case WM_CHAR: outcome = OnChar(settings, state, static_cast<char>(wParam)); break;
    case WM_KEYDOWN: outcome = OnKeyDown(settings, state, static_cast<int>(wParam)); break;
    case WM_KEYUP: outcome = OnKeyUp(settings, state, static_cast<int>(wParam), GetKeyState(VK_SHIFT) < 0); break;
    default: return 1;
  }
  ApplyKeyOutcome(outcome);
  return outcome.pass ? 1 : 0;
}

// Switches between the form for editing and the form for display. On gaining focus just numbers
// change, losing grouping and then the percent form; on losing focus text of any category is
// normalised.
void CTextbox::OnControlFocus(UINT message, WPARAM) {
  const FormatSettings settings = Settings();
  if (settings.category != kCategoryNumber && message == WM_SETFOCUS)
    return;
  std::string text = GetPropertyText(kPropText);
  if (message == WM_SETFOCUS) {
    if (settings.grouping)
      text = StripNumberText(settings, text);
    if (settings.format == kNumberPercent)
      text = PercentToNumber(settings, text);
  } else {
    // A focused number shows '.' as its decimal point; only a grouped display form (with
    // its ',' or several '.') is stripped again.
    const bool grouped = text.find(',') != std::string::npos || std::count(text.begin(), text.end(), '.') > 1;
    // With grouping on, "1.234.567" is stripped because of its two points. "1234.5" has one point
    // and no comma, so the point is taken as the decimal one and stays.
    if (settings.category == kCategoryNumber && settings.grouping && grouped)
      text = StripNumberText(settings, text);
    text = NormaliseText(settings, text);
  }
  SetTextProperty(text);
}

// ---- Pages ----------------------------------------------------------------------------
void CTextbox::AddPropertyPages(PROPSHEETPAGE** pages, int* count) {
  // Held in a member so that the pointer given to AddPage stays valid after this method returns.
  formatTitle_ = tolq::LoadText(IDS_PAGE_FORMAT);
  AddPropertiesPages(pages, count, IDD_TEXTBOX);
  AddPage(pages, count, IDD_TEXTBOX_FORMAT, formatTitle_.c_str());
}

// Formats belong to single-line boxes and scrolling to multi-line ones. The choices that do not
// apply are set to their first entry as well as disabled, because ApplyPropertyPage stores what
// the combo boxes show even when they are disabled.
void CTextbox::ShowMultiLineChoices(HWND page) {
  const bool multiLine = IsDlgButtonChecked(page, IDC_TB_MULTILINE) == BST_CHECKED;
  if (multiLine)
    SendDlgItemMessageA(page, IDC_TB_FORMAT, CB_SETCURSEL, 0, 0);
  else {
    SendDlgItemMessageA(page, IDC_TB_SCROLLING, CB_SETCURSEL, 0, 0);
    SendDlgItemMessageA(page, IDC_TB_AUTOSCROLL, CB_SETCURSEL, 0, 0);
  }
  EnableWindow(GetDlgItem(page, IDC_TB_FORMAT), !multiLine);
  EnableWindow(GetDlgItem(page, IDC_TB_SCROLLING), multiLine);
  EnableWindow(GetDlgItem(page, IDC_TB_AUTOSCROLL), multiLine);
}

void CTextbox::FillFormatList(HWND page, int category) {
  HWND list = GetDlgItem(page, IDC_TB_FORMATLIST);
  if (!list)
    return;
  SendMessageA(list, LB_RESETCONTENT, 0, 0);
  // Indexed by category, so the order has to match the category numbers. A category outside the
  // table, such as one without a format list, leaves the list box empty.
  static const UINT kFormatTexts[] = {IDS_TB_NUMBERFORMATS, IDS_TB_DATEFORMATS, IDS_TB_TIMEFORMATS, IDS_TB_TEXTFORMATS};
  if (category >= 0 && category < static_cast<int>(std::size(kFormatTexts)))
    FillList(list, LB_ADDSTRING, LB_SETITEMDATA, ListTexts(kFormatTexts[category]));
}

void CTextbox::EnableFormatControls(HWND page, int category) {
  const bool number = category == kCategoryNumber, mask = category == kCategoryMask;
  for (int id : {IDC_TB_DECIMALS, IDC_TB_DECIMALSPIN, IDC_TB_DECIMALSLABEL, IDC_TB_GROUPING})
    EnableWindow(GetDlgItem(page, id), number);
  EnableWindow(GetDlgItem(page, IDC_TB_FILL), mask);
  EnableWindow(GetDlgItem(page, IDC_TB_MASK), mask);
  EnableWindow(GetDlgItem(page, IDC_TB_MAXLENGTH), number || category == kCategoryText);
  // These categories do not use the length field, so a limit left from a number or text format is
  // lifted from the live control. This happens as soon as the page shows the category, before
  // anything is applied; the LimitText property keeps its value.
  if ((category == kCategoryDate || category == kCategoryTime || mask) && Control())
    SendMessageA(Control(), EM_LIMITTEXT, 0, 0);
}

void CTextbox::InitPropertyPage(HWND page) {
  // The method serves both property pages. The category list exists on the format page alone and
  // so tells which one is being set up.
  if (GetDlgItem(page, IDC_TB_CATEGORY)) {
    HWND categories = GetDlgItem(page, IDC_TB_CATEGORY);
    FillList(categories, LB_ADDSTRING, LB_SETITEMDATA, ListTexts(IDS_TB_CATEGORIES));
    const int category = GetIntProperty(kPropFormatCategory);
    SendMessageA(categories, LB_SETCURSEL, category, 0);
    // The list has to be filled for the category before the stored format can be selected in it.
    FillFormatList(page, category);
    SendDlgItemMessageA(page, IDC_TB_FORMATLIST, LB_SETCURSEL, GetIntProperty(kPropEditFormat), 0);
    PropertyToPageText(page, IDC_TB_MASK, kPropMask);
    PropertyToPageText(page, IDC_TB_MAXLENGTH, kPropLimitText);
    PropertyToPageText(page, IDC_TB_DECIMALS, kPropDecimalCount);
    PropertyToPageText(page, IDC_TB_FILL, kPropFillChar);
    SendDlgItemMessageA(page, IDC_TB_FILL, EM_LIMITTEXT, 1, 0);
    SendDlgItemMessageA(page, IDC_TB_DECIMALSPIN, UDM_SETRANGE32, 0, kMaxDecimals);
    SendDlgItemMessageA(page, IDC_TB_DECIMALSPIN, UDM_SETBUDDY, reinterpret_cast<WPARAM>(GetDlgItem(page, IDC_TB_DECIMALS)), 0);
    PropertyToPageCheck(page, IDC_TB_GROUPING, kPropGrouping);
    EnableFormatControls(page, category);
    return;
  }
  PropertyToPageText(page, IDC_TB_TEXT, kPropText);
  PropertiesToPageChecks(page, kTextboxChecks);
  for (const PageCombo& combo : kTextboxCombos) {
    const std::vector<std::string> texts = ListTexts(combo.texts);
    // These pointers refer into texts, which therefore must not change or go away before the combo
    // box is filled.
    std::vector<const char*> pointers;
    for (const std::string& text : texts)
      pointers.push_back(text.c_str());
    PropertyToPageCombo(page, combo.control, combo.id, static_cast<int>(pointers.size()), pointers.data());
  }
  // Comes last because it needs the check box state and overrides selections made in the combo
  // boxes above.
  ShowMultiLineChoices(page);
}

int CTextbox::OnPropertyPageMessage(HWND page, UINT msg, WPARAM wParam, LPARAM) {
  if (msg != WM_COMMAND)
    return 0;
  const int control = LOWORD(wParam);
  const int code = HIWORD(wParam);
  if (control == IDC_TB_FONT && code == BN_CLICKED)
    ChooseControlFont(page, kPlaceholderFont);
  else if (control == IDC_TB_MULTILINE && code == BN_CLICKED)
    ShowMultiLineChoices(page);
  else if (control == IDC_TB_CATEGORY && code == LBN_SELCHANGE) {
    const LRESULT selected = SendDlgItemMessageA(page, IDC_TB_CATEGORY, LB_GETCURSEL, 0, 0);
    // The category is taken from the item data written by FillList, not from the row.
    const int category = static_cast<int>(SendDlgItemMessageA(page, IDC_TB_CATEGORY, LB_GETITEMDATA, selected, 0));
    FillFormatList(page, category);
    EnableFormatControls(page, category);
  } else if (control == IDC_TB_FORMATLIST && code == LBN_SELCHANGE) {
    const LRESULT category = SendDlgItemMessageA(page, IDC_TB_CATEGORY, LB_GETCURSEL, 0, 0);
    if (category == kCategoryNumber) {
      const LRESULT format = SendDlgItemMessageA(page, IDC_TB_FORMATLIST, LB_GETCURSEL, 0, 0);
      // Choosing another number format presets the decimals, 2 for percent and 0 for the rest. The
      // user can still change them before applying.
      SetDlgItemTextA(page, IDC_TB_DECIMALS, format == kNumberPercent ? "2" : "0");
    }
  }
  return 0;
}

int CTextbox::ApplyPropertyPage(HWND page) {
  SetChanged();
  if (GetDlgItem(page, IDC_TB_CATEGORY)) {
    PageListToProperty(page, IDC_TB_CATEGORY, kPropFormatCategory);
    PageListToProperty(page, IDC_TB_FORMATLIST, kPropEditFormat);
    PageTextToProperty(page, IDC_TB_MASK, kPropMask);
    PageTextToProperty(page, IDC_TB_FILL, kPropFillChar);
    PageTextToProperty(page, IDC_TB_DECIMALS, kPropDecimalCount);
    PageCheckToProperty(page, IDC_TB_GROUPING, kPropGrouping);
    // Read after the page's choice was stored, so the steps below follow the new category. The
    // length is taken over just for the categories whose length field is enabled.
    const int category = GetIntProperty(kPropFormatCategory);
    if (category == kCategoryNumber || category == kCategoryText)
      PageTextToProperty(page, IDC_TB_MAXLENGTH, kPropLimitText);
    // A number is first brought back to its plain form, so that ApplyFormat() builds the new
    // display form from it and not from an already grouped text.
    if (category == kCategoryNumber)
      SetTextProperty(StripNumberText(Settings(), GetPropertyText(kPropText)));
    ApplyFormat();
  } else {
    PageTextToProperty(page, IDC_TB_TEXT, kPropText);
    PageChecksToProperties(page, kTextboxChecks);
    for (const PageCombo& combo : kTextboxCombos)
      PageComboToProperty(page, combo.control, combo.id);
    TextAndBackFromColors();
  }
  if (Control() && GetBoolProperty(kPropVisible))
    ShowWindow(Control(), SW_SHOW);
  return TRUE;
}

void CTextbox::RestorePropertyBackup() {
  CUIComponent::RestorePropertyBackup();
  if (Control() && GetBoolProperty(kPropVisible))
    ShowWindow(Control(), SW_SHOW);
}

// ---- State ----------------------------------------------------------------------------
HRESULT CTextbox::PackData() {
  // UnpackData expects this order: version, colour table, then the base class's block.
  WriteVersion(kTextboxVersion);
  WriteColorTable();
  return CUIComponent::PackData();
}

HRESULT CTextbox::UnpackData() {
  const bool current = NextRecordIs(kTextboxVersion);
  // All version tests come before SkipRecord, since they look at the record that it consumes.
  const bool withTable = current || NextRecordIs(kTextboxColorVersions[0]) || NextRecordIs(kTextboxColorVersions[1]);
  SkipRecord();
  if (withTable)
    ReadColorTable();
  const HRESULT result = CUIComponent::UnpackData();
  // For the two older versions the table is read just to get past it and is then rebuilt from the
  // properties. This has to follow the base block, which brings those properties.
  if (current)
    TextAndBackFromColors();
  else
    ColorsFromTextAndBack();
  return result;
}

// ---- CTextbox2 ------------------------------------------------------------------------
CTextbox2::CTextbox2() { UESet(kTextbox2Inputs, 2); }

// The input data is a pointer to the value itself; a null pointer is ignored and the text stays.
void CTextbox2::IN_Integer(void* data) {
  if (data)
    SetInteger(*static_cast<const int*>(data));
}

void CTextbox2::IN_Float(void* data) {
  if (data)
    SetFloat(*static_cast<const double*>(data));
}

void CTextbox2::SetInteger(int value) {
  const std::string text =
      value == std::numeric_limits<int>::max() ? std::string("Error") : tolq::FormatInteger(value);
  SetText(static_cast<int>(text.size()), text.c_str());
}

void CTextbox2::SetFloat(double value) {
  // NaN needs its own test because it compares unequal to everything, itself included. The other
  // error mark is the largest float, widened to double for an exact comparison.
  const bool error = std::isnan(value) || value == static_cast<double>(std::numeric_limits<float>::max());
  const std::string text = error ? std::string("Error") : tolq::FormatFixed(value, 6);
  SetText(static_cast<int>(text.size()), text.c_str());
}

void CTextbox2::SendTextOutputs(const std::string& text) {
  CTextbox::SendTextOutputs(text);
  // Whatever the category, the number is read with '.' as its decimal point.
  std::string number = text;
  // With "12,7" the text output carries "12,7", while the number becomes "12.7": the integer
  // output sends 12, since atoi stops at the point, and the float output 12.7. Text that does not
  // start with a number, such as "Error", gives the integer 0.
  const std::size_t comma = number.rfind(',');
  if (comma != std::string::npos)
    number[comma] = '.';
  SendInteger(kOutputInteger, std::atoi(number.c_str()));
  double value = 0;
  tolq::ParseNumber(number, &value);
  MessageFromElObj(kOutputFloat, &value, sizeof value);
}

HRESULT CTextbox2::PackData() {
  // Written ahead of the CTextbox records, matching UnpackData, which reads this version before it
  // hands over to the base class.
  WriteVersion(kTextbox2Version);
  return CTextbox::PackData();
}

HRESULT CTextbox2::UnpackData() {
  ReadVersion(kTextbox2Version);
  return CTextbox::UnpackData();
}

}  // namespace tolq::ui
