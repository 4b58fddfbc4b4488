/*
 * Keeps a progress bar and a scroll bar control in step with their component properties. Inputs
 * and property pages mostly write properties as text, and ApplyProperty then reads the property
 * back and sends the matching message to the control. CRangeComponent holds what both share: the
 * version block stored ahead of the base's data, the test for a component's own scroll messages,
 * and the number helpers. The scroll bar also works in the other direction, moving its thumb on
 * scroll messages and sending the new position to an output. Its page and position are kept by the
 * control alone, so they need a window.
 */
#include "RangeControls.h"

#include <cstdlib>
#include <iterator>
#include <string>

#include "framework/Module.h"
#include "framework/StateBuffer.h"
#include "engine/include/TolqMessages.h"
#include "UiLibrary.h"
#include "UiRes.h"

namespace tolq::ui {
namespace {

constexpr RECT kProgressRect{0, 0, 90, 30};
constexpr RECT kScrollRect{0, 0, 200, 20};
// The page reads at most this many characters of each number.
constexpr int kPageNumberChars = 9;
// Limit for typing into the number fields. EM_LIMITTEXT does not shorten text the program puts
// there, so a longer stored number still shows, and PageNumber reads more characters than this.
constexpr int kPageNumberLimit = 7;

const PropertyDefault kProgressProperties[] = {
    {"Enabled", kTypeBool, "1", kSettable, kPropEnabled},
    {"Font", kTypeFont, "NULL", kSettable, kPropFont},
    {"Visible", kTypeBool, "1", kSettable, kPropVisible},
    {"Group", kTypeBool, "0", kSettable, kPropGroup},
    {"Tabstop", kTypeBool, "0", kSettable, kPropTabStop},
    {"Border", kTypeBool, "0", kFixed, kPropBorder},
    {"ClientEdge", kTypeBool, "1", kSettable, kPropClientEdge},
    {"StaticEdge", kTypeBool, "0", kSettable, kPropStaticEdge},
    {"Modalframe", kTypeBool, "0", kSettable, kPropModalFrame},
    {"Transparent", kTypeBool, "0", kSettable, kPropTransparent},
    {"Mininmal", kTypeInteger, "0", kSettable, kPropMinimum},
    {"Maximal", kTypeInteger, "10", kSettable, kPropMaximum},
    {"Step", kTypeInteger, "1", kSettable, kPropStep},
    {"Value", kTypeInteger, "0", kSettable, kPropRangeValue},
};

const PropertyDefault kScrollProperties[] = {
    {"Enabled", kTypeBool, "1", kSettable, kPropEnabled},
    {"Visible", kTypeBool, "1", kSettable, kPropVisible},
    {"Group", kTypeBool, "0", kSettable, kPropGroup},
    {"Tabstop", kTypeBool, "0", kSettable, kPropTabStop},
    {"Align", kTypeInteger, "0", kFixed, kPropAlign},
    {"Kind", kTypeInteger, "0", kSettable, kPropKind},
    {"Minpos", kTypeInteger, "0", kSettable, kPropMinimum},
    {"Maxpos", kTypeInteger, "100", kSettable, kPropMaximum},
    {"Step", kTypeInteger, "4", kFixed, kPropStep},
};

// Properties that are nothing but a window style bit, with the style word each belongs to. Visible
// and Enabled are left out because ApplyShowAndEnable handles them with window calls.
constexpr StyleBit kProgressStyles[] = {
    {kPropClientEdge, GWL_EXSTYLE, WS_EX_CLIENTEDGE},    {kPropStaticEdge, GWL_EXSTYLE, WS_EX_STATICEDGE},
    {kPropModalFrame, GWL_EXSTYLE, WS_EX_DLGMODALFRAME}, {kPropTransparent, GWL_EXSTYLE, WS_EX_TRANSPARENT},
    {kPropTabStop, GWL_STYLE, WS_TABSTOP},               {kPropGroup, GWL_STYLE, WS_GROUP},
};
constexpr StyleBit kScrollStyles[] = {
    {kPropTabStop, GWL_STYLE, WS_TABSTOP},
    {kPropGroup, GWL_STYLE, WS_GROUP},
};

// The same table fills the page and reads it back, so a check box added here works in both
// directions.
constexpr PageCheck kProgressChecks[] = {
    {IDC_PB_VISIBLE, kPropVisible},         {IDC_PB_ENABLED, kPropEnabled},       {IDC_PB_GROUP, kPropGroup},
    {IDC_PB_TABSTOP, kPropTabStop},         {IDC_PB_CLIENTEDGE, kPropClientEdge}, {IDC_PB_STATICEDGE, kPropStaticEdge},
    {IDC_PB_MODALFRAME, kPropModalFrame},   {IDC_PB_TRANSPARENT, kPropTransparent},
};
constexpr PageCheck kScrollChecks[] = {
    {IDC_SB_ENABLED, kPropEnabled}, {IDC_SB_VISIBLE, kPropVisible},
    {IDC_SB_GROUP, kPropGroup},     {IDC_SB_TABSTOP, kPropTabStop},
};

const OBJ_PROC kProgressInputs[] = {
    ToObjProc(&CProgressbar::IN_StepIt), ToObjProc(&CProgressbar::IN_Value),
    ToObjProc(&CProgressbar::IN_Minimum), ToObjProc(&CProgressbar::IN_Maximum),
};
const OBJ_PROC kScrollInputs[] = {
    ToObjProc(&CScrollbar::IN_SetScrollState), ToObjProc(&CScrollbar::IN_SendScrollState),
};

// The text is loaded on the first call and kept in a static, so the returned pointer stays valid
// after the function returns.
const char* StandardPageTitle() {
  static const std::string title = tolq::LoadText(IDS_PAGE_STANDARD);
  return title.c_str();
}

}  // namespace

void WriteVersionOnlyBlock(CElemObjectBase& element) {
  const tolq::VersionText text(kVersionOnly);
  element.WriteData(text.text, sizeof text.text);
}

// The record is fetched and dropped: the version is not compared. The call must still stand where
// WriteVersionOnlyBlock stood when packing, or the base would be handed this record in place of
// its own.
void ReadVersionOnlyBlock(CElemObjectBase& element) {
  const void* data = nullptr;
  int length = 0;
  element.GetDataPtr(&data, &length);
}

// Works out the new position without touching the control. Line moves go by 1 and stop at the
// limits: with a range of 0 to 100, line down at 100 stays at 100. Page moves that would pass a
// limit land on it. The thumb position is returned as it came, without a range check, and an
// unknown code keeps the old position.
int ScrolledPosition(int code, int position, int minimum, int maximum, int thumb) {
  switch (code) {
    case kScrollLineDown: return position < maximum ? position + 1 : position;
    case kScrollLineUp: return position > minimum ? position - 1 : position;
    case kScrollPageDown: return position + kScrollPage > maximum ? maximum : position + kScrollPage;
    case kScrollPageUp: return position - kScrollPage < minimum ? minimum : position - kScrollPage;
    case kScrollThumbPosition:
    case kScrollThumbTrack: return thumb;
    default: return position;
  }
}

// ---- CRangeComponent ------------------------------------------------------------------
CRangeComponent::CRangeComponent(const RECT& rect, UINT caption, const PropertyDefault* table, int count) {
  // Starts without inputs; the derived constructors run after this one and set their own tables.
  UESet(nullptr, 0);
  SetInitialRect(rect);
  SetTypeCaption(tolq::LoadText(caption).c_str());
  SetProperties(table, count);
}

// The version block goes first and the base's data after it; UnpackData must read in the same
// order.
HRESULT CRangeComponent::PackData() {
  WriteVersionOnlyBlock(*this);
  return CUIComponent::PackData();
}

HRESULT CRangeComponent::UnpackData() {
  ReadVersionOnlyBlock(*this);
  return CUIComponent::UnpackData();
}

// Null unless the message is a forwarded one with data, for a valid view, and comes from this
// component's own control. The result points into the message's data, so it must not be kept
// beyond the handling of that message.
const ScrollNotification* CRangeComponent::OwnScroll(const GUIMESSAGE* msg) const {
  if (msg->Message != GUIMSG_FORWARD || !msg->vpParam || !ValidView(msg->intParam))
    return nullptr;
  const auto* scroll = static_cast<const ScrollNotification*>(msg->vpParam);
  HWND control = GetObjectWindow(msg->intParam);
  return control && scroll->scrollBar == control ? scroll : nullptr;
}

// True means the property is dealt with and the caller can stop; false leaves it to the caller's
// switch.
bool CRangeComponent::ApplyShowAndEnable(HWND control, int id, bool on) {
  if (id == kPropVisible)
    ShowWindow(control, on ? SW_SHOW : SW_HIDE);
  else if (id == kPropEnabled)
    EnableWindow(control, on);
  else
    return false;
  return true;
}

void CRangeComponent::SetIntProperty(int id, int value) {
  const std::string text = std::to_string(value);
  SetPropertyById(id, static_cast<int>(text.size()), text.c_str());
}

// Empty or non-numeric text gives 0. At most 9 characters are read, so the largest value is
// 999999999 and the conversion cannot overflow an int.
int CRangeComponent::PageNumber(HWND page, int control) {
  char text[kPageNumberChars + 1] = {};
  GetDlgItemTextA(page, control, text, sizeof text);
  return std::atoi(text);
}

// The step must fit into the range at least once: 0 to 10 accepts a step of 10 and refuses 11.
// Equal limits are refused. The difference is taken in 64 bits because two int limits far apart,
// such as -2000000000 and 2000000000, would overflow an int.
bool ProgressRangeAccepted(int minimum, int maximum, int step) {
  const long long span = static_cast<long long>(maximum) - minimum;
  return minimum < maximum && step > 0 && (span < 0 ? -span : span) >= step;
}

// ---- CProgressbar ---------------------------------------------------------------------
CProgressbar::CProgressbar()
    : CRangeComponent(kProgressRect, IDS_TYPE_PROGRESSBAR, kProgressProperties,
                      static_cast<int>(std::size(kProgressProperties))) {
  UESet(kProgressInputs, static_cast<int>(std::size(kProgressInputs)));
}

void CProgressbar::OnCreateWindow() { CreateControl(PROGRESS_CLASSA, kProgressbarClass, "", 0, 0); }

// Tries the style bits first, then show and enable, then the messages of the control. The numeric
// cases read the stored property rather than `value`. Without a control nothing is sent.
void CProgressbar::ApplyProperty(int id, const VARIANT& value) {
  HWND control = Control();
  const bool on = VariantIsOn(value);
  if (control && ApplyStyleBit(kProgressStyles, id, on))
    return;
  if (!control || ApplyShowAndEnable(control, id, on))
    return;
  switch (id) {
    case kPropRangeValue:
      SendMessageA(control, PBM_SETPOS, static_cast<WPARAM>(GetIntProperty(kPropRangeValue)), 0);
      break;
    // One message sets both limits, so a change of either sends the pair. Minimum 0 and maximum 10
    // are packed as 0x000A0000, the minimum in the low word.
    case kPropMinimum:
    case kPropMaximum:
      // The range message carries two 16-bit limits.
      SendMessageA(control, PBM_SETRANGE, 0,
                   MAKELPARAM(static_cast<WORD>(GetIntProperty(kPropMinimum)), static_cast<WORD>(GetIntProperty(kPropMaximum))));
      break;
    case kPropStep:
      SendMessageA(control, PBM_SETSTEP, static_cast<WPARAM>(GetIntProperty(kPropStep)), 0);
      break;
    default:
      break;
  }
}

void CProgressbar::IN_StepIt(void*) { StepIt(); }
// Null data is ignored here and in the two inputs below; otherwise it must point to an int.
void CProgressbar::IN_Value(void* data) {
  if (data)
    SetValue(*static_cast<const int*>(data));
}
void CProgressbar::IN_Minimum(void* data) {
  if (data)
    SetMinimum(*static_cast<const int*>(data));
}
void CProgressbar::IN_Maximum(void* data) {
  if (data)
    SetMaximum(*static_cast<const int*>(data));
}

// The control does the stepping, including what happens at the end of the range, and the position
// it reports is stored as the property. Without reading it back, the property would still hold the
// value from before the step.
void CProgressbar::StepIt() {
  HWND control = Control();
  if (!control)
    return;
  SendMessageA(control, PBM_STEPIT, 0, 0);
  SetIntProperty(kPropRangeValue, static_cast<int>(SendMessageA(control, PBM_GETPOS, 0, 0)));
}

// These setters only store the property; the control gets the value through ApplyProperty.
void CProgressbar::SetValue(int value) { SetIntProperty(kPropRangeValue, value); }
void CProgressbar::SetMinimum(int value) { SetIntProperty(kPropMinimum, value); }
void CProgressbar::SetMaximum(int value) { SetIntProperty(kPropMaximum, value); }

void CProgressbar::AddPropertyPages(PROPSHEETPAGE** pages, int* count) {
  AddPage(pages, count, IDD_PROGRESSBAR, StandardPageTitle());
}

void CProgressbar::InitPropertyPage(HWND page) {
  for (auto [control, id] : {std::pair{IDC_PB_MINIMUM, kPropMinimum}, std::pair{IDC_PB_MAXIMUM, kPropMaximum},
                             std::pair{IDC_PB_STEP, kPropStep}}) {
    PropertyToPageText(page, control, id);
    SendDlgItemMessageA(page, control, EM_LIMITTEXT, kPageNumberLimit, 0);
  }
  PropertiesToPageChecks(page, kProgressChecks);
}

// The three numbers are checked before anything is stored, so a refused page (result 0) leaves
// every property as it was. Result 1 means the page was taken.
int CProgressbar::ApplyPropertyPage(HWND page) {
  if (!ProgressRangeAccepted(PageNumber(page, IDC_PB_MINIMUM), PageNumber(page, IDC_PB_MAXIMUM),
                             PageNumber(page, IDC_PB_STEP)))
    return 0;
  SetChanged();
  PageTextToProperty(page, IDC_PB_MINIMUM, kPropMinimum);
  PageTextToProperty(page, IDC_PB_MAXIMUM, kPropMaximum);
  PageTextToProperty(page, IDC_PB_STEP, kPropStep);
  PageChecksToProperties(page, kProgressChecks);
  return 1;
}

// ---- CScrollbar -----------------------------------------------------------------------
CScrollbar::CScrollbar()
    : CRangeComponent(kScrollRect, IDS_TYPE_SCROLLBAR, kScrollProperties, static_cast<int>(std::size(kScrollProperties))) {
  UESet(kScrollInputs, static_cast<int>(std::size(kScrollInputs)));
}

// A Kind of 0 adds no style bit, which is a horizontal bar.
void CScrollbar::OnCreateWindow() {
  CreateControl("SCROLLBAR", kScrollbarClass, "", GetIntProperty(kPropKind) != 0 ? SBS_VERT : 0, 0);
}

// The message replaces both limits at once, so both are always sent. Unlike the progress bar's
// message it carries them as full ints.
void CScrollbar::ApplyRange() {
  if (HWND control = Control())
    SendMessageA(control, SBM_SETRANGE, static_cast<WPARAM>(GetIntProperty(kPropMinimum)), GetIntProperty(kPropMaximum));
}

// Replaces the control by a new one with the other orientation. It needs an existing control,
// since the parent is taken from it, and that must happen before the old window is destroyed. The
// window is created with no size and gets its rectangle and the remaining style bits, such as tab
// stop and group, from SetControlStyle.
void CScrollbar::Recreate(DWORD style) {
  HWND old = Control();
  HWND parent = GetParent(old);
  CUIComponent::DestroyObjectWindow();
  const char* name = RegisterSuperclass("SCROLLBAR", kScrollbarClass);
  HWND window = CreateWindowExA(0, name, "", WS_CHILD | WS_VISIBLE | (style & SBS_VERT), 0, 0, 0, 0, parent, nullptr,
                                tolq::ModuleInstance(), nullptr);
  if (!window)
    return;
  SetControlStyle(window, InitialRect(), style);
  // A new bar is visible, enabled and has an empty range: the properties say otherwise.
  const int reapplied[] = {kPropVisible, kPropEnabled, kPropMinimum};
  // Storing each property again with its own text sends it to the new control. The minimum is
  // enough for the range, because ApplyRange sends both limits. The text is copied first, so that
  // the setter is not given a pointer into the value it is replacing.
  for (int id : reapplied) {
    const char* text = GetPropertyText(id);
    const std::string copy = text ? text : "";
    SetPropertyById(id, static_cast<int>(copy.size()), copy.c_str());
  }
}

void CScrollbar::ApplyProperty(int id, const VARIANT& value) {
  HWND control = Control();
  const bool on = VariantIsOn(value);
  if (!control)
    return;
  if (ApplyStyleBit(kScrollStyles, id, on) || ApplyShowAndEnable(control, id, on))
    return;
  switch (id) {
    case kPropKind: {
      const DWORD style = static_cast<DWORD>(GetWindowLongA(control, GWL_STYLE));
      // Only a real change of the SBS_VERT bit rebuilds the control. A style of 0x50000001 with
      // Kind 0 gives 0x50000000, which differs; setting the same Kind again changes nothing and
      // keeps the window. After Recreate the handle in `control` is no longer valid.
      const DWORD wanted = GetIntProperty(kPropKind) != 0 ? (style | SBS_VERT) : (style & ~static_cast<DWORD>(SBS_VERT));
      if (wanted != style)
        Recreate(wanted);
      break;
    }
    case kPropMinimum:
    case kPropMaximum:
      ApplyRange();
      break;
    default:
      break;
  }
}

// A scroll bar control does not move its thumb by itself: it reports the user's action and waits
// to be given a position. So the position and range are read, the new position is worked out and
// set, and the result goes to the output when `vertical` is 0 or 1. The base gets every message,
// the component's own scroll messages included.
void CScrollbar::OnGUIMessage(GUIMESSAGE* msg) {
  if (const ScrollNotification* scroll = OwnScroll(msg)) {
    HWND control = scroll->scrollBar;
    const int position = static_cast<int>(SendMessageA(control, SBM_GETPOS, 0, 0));
    INT minimum = 0, maximum = 0;
    SendMessageA(control, SBM_GETRANGE, reinterpret_cast<WPARAM>(&minimum), reinterpret_cast<LPARAM>(&maximum));
    const int moved = ScrolledPosition(scroll->code, position, minimum, maximum, scroll->position);
    // With a range of 0 to 100 and a page of 10 the control stops at 100 - (10 - 1) = 91, so a
    // computed 95 is held and sent as 91.
    SendMessageA(control, SBM_SETPOS, static_cast<WPARAM>(moved), TRUE);
    // The control keeps the position within its range and page: it sends what it holds.
    if (scroll->vertical == 0 || scroll->vertical == 1)
      SendInteger(kOutputPosition, static_cast<int>(SendMessageA(control, SBM_GETPOS, 0, 0)));
  }
  CUIComponent::OnGUIMessage(msg);
}

void CScrollbar::IN_SetScrollState(void* data) {
  if (data)
    SetScrollState(*static_cast<const ScrollState*>(data));
}

void CScrollbar::IN_SendScrollState(void*) { SendScrollState(); }

void CScrollbar::SetScrollState(const ScrollState& state) {
  // The range first, the whole state last, so that no intermediate range moves the position.
  SetIntProperty(kPropMinimum, state.minimum);
  // The limits are kept as properties even without a window. Page and position exist only in the
  // control and are dropped when there is none.
  SetIntProperty(kPropMaximum, state.maximum);
  HWND control = Control();
  if (!control)
    return;
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  info.nMin = state.minimum;
  info.nMax = state.maximum;
  info.nPage = static_cast<UINT>(state.page);
  info.nPos = state.position;
  SendMessageA(control, SBM_SETSCROLLINFO, TRUE, reinterpret_cast<LPARAM>(&info));
}

// Sends nothing when there is no control or it does not answer the query.
void CScrollbar::SendScrollState() {
  HWND control = Control();
  if (!control)
    return;
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_ALL;
  if (!SendMessageA(control, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(&info)))
    return;
  // The order is minimum, maximum, position, page, while SCROLLINFO has the page before the
  // position. The cast is needed because braces do not allow the unsigned page to narrow into a
  // signed field.
  ScrollState state{info.nMin, info.nMax, info.nPos, static_cast<std::int32_t>(info.nPage)};
  MessageFromElObj(kOutputState, &state, sizeof state);
}

void CScrollbar::AddPropertyPages(PROPSHEETPAGE** pages, int* count) {
  AddPage(pages, count, IDD_SCROLLBAR, StandardPageTitle());
}

void CScrollbar::InitPropertyPage(HWND page) {
  PropertiesToPageChecks(page, kScrollChecks);
  PropertyToPageComboList(page, IDC_SB_ALIGN, kPropAlign, IDS_SCROLL_ALIGNS);
  PropertyToPageComboList(page, IDC_SB_KIND, kPropKind, IDS_SCROLL_KINDS);
  PropertyToPageText(page, IDC_SB_MINIMUM, kPropMinimum);
  PropertyToPageText(page, IDC_SB_MAXIMUM, kPropMaximum);
  PropertyToPageText(page, IDC_SB_STEP, kPropStep);
}

// Takes the page without checking the numbers and always returns 1. Kind is stored before the
// limits, so if it causes a new control to be made, that control is the one that receives the new
// range.
int CScrollbar::ApplyPropertyPage(HWND page) {
  SetChanged();
  PageChecksToProperties(page, kScrollChecks);
  PageComboToProperty(page, IDC_SB_ALIGN, kPropAlign);
  PageComboToProperty(page, IDC_SB_KIND, kPropKind);
  PageTextToProperty(page, IDC_SB_MINIMUM, kPropMinimum);
  PageTextToProperty(page, IDC_SB_MAXIMUM, kPropMaximum);
  PageTextToProperty(page, IDC_SB_STEP, kPropStep);
  return 1;
}

}  // namespace tolq::ui
