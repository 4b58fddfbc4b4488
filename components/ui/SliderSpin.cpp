/*
 * Two components wrap the Windows trackbar and up-down controls, keeping their settings as stored
 * properties that ApplyProperty carries to the live window. ApplyProperty reads limits, position
 * and kind back from the store rather than from its argument, so a value has to be stored before
 * it is applied. The slider's control knows only track numbers starting at 1; SliderScale converts
 * between those and property values, and a vertical slider flips the track on the way in and out.
 * User scrolling comes back through OnGUIMessage, which asks the control for its position, sends
 * the outputs and stores the result. The slider also keeps the last reported track and two busy
 * flags, which hold back repeated outputs and nested calls.
 */
#include "SliderSpin.h"

#include <cmath>
#include <cstdlib>
#include <iterator>
#include <string>

#include "framework/Module.h"
#include "engine/include/TolqMessages.h"
#include "UiLibrary.h"
#include "UiRes.h"

namespace tolq::ui {
namespace {

constexpr RECT kSliderRect{0, 0, 100, 50};
constexpr RECT kSpinRect{0, 0, 30, 20};
constexpr DWORD kSliderStyle = TBS_AUTOTICKS | TBS_BOTH;
constexpr DWORD kSpinStyle = UDS_ARROWKEYS;
// Pins the complete window styles, so a change to either style constant stops the build instead of
// silently altering the controls.
static_assert((WS_CHILD | WS_VISIBLE | kSliderStyle) == 0x50000009 && (WS_CHILD | WS_VISIBLE | kSpinStyle) == 0x50000020);
// Counts characters, a minus sign included, so a user can type from -999999 to 9999999 into the
// slider page's edits.
constexpr int kPageNumberLimit = 7;
constexpr int kRunning = 2;

// Defaults are text whatever the property type. Limits 1 and 10 with step 1 give the slider ten
// tracks, one for each value.
const PropertyDefault kSliderProperties[] = {
    {"Enabled", kTypeBool, "1", kSettable, kPropEnabled},
    {"Visible", kTypeBool, "1", kSettable, kPropVisible},
    {"Group", kTypeBool, "0", kSettable, kPropGroup},
    {"TabStop", kTypeBool, "1", kSettable, kPropTabStop},
    {"TickMarks", kTypeBool, "0", kFixed, kPropTickMarks},
    {"Autoticks", kTypeBool, "0", kFixed, kPropAutoticks},
    {"EnableSelection", kTypeBool, "0", kFixed, kPropEnableSelection},
    {"Border", kTypeBool, "0", kFixed, kPropBorder},
    {"ClientEdge", kTypeBool, "1", kSettable, kPropClientEdge},
    {"StaticEdge", kTypeBool, "0", kSettable, kPropStaticEdge},
    {"ModalFrame", kTypeBool, "0", kSettable, kPropModalFrame},
    {"Transparent", kTypeBool, "0", kFixed, kPropTransparent},
    {"MinValue", kTypeInteger, "1", kSettable, kPropMinimum},
    {"MaxValue", kTypeInteger, "10", kSettable, kPropMaximum},
    {"Typ", kTypeInteger, "0", kSettable, kPropKind},
    {"Pos", kTypeInteger, "1", kSettable, kPropPosition},
    {"Step", kTypeInteger, "1", kSettable, kPropStep},
};

// AutoBuddy is off and fixed because OnRunMode picks the buddy itself; ArrowKeys is on and fixed
// to match kSpinStyle.
const PropertyDefault kSpinProperties[] = {
    {"Enabled", kTypeBool, "1", kSettable, kPropEnabled},
    {"Visible", kTypeBool, "1", kSettable, kPropVisible},
    {"Group", kTypeBool, "0", kSettable, kPropGroup},
    {"TabStop", kTypeBool, "1", kSettable, kPropTabStop},
    {"AutoBuddy", kTypeBool, "0", kFixed, kPropAutoBuddy},
    {"SetBuddyInteger", kTypeBool, "0", kFixed, kPropSetBuddyInteger},
    {"NoThousands", kTypeBool, "0", kFixed, kPropNoThousands},
    {"Wrap", kTypeBool, "0", kSettable, kPropWrap},
    {"ArrowKeys", kTypeBool, "1", kFixed, kPropArrowKeys},
    {"ClientEdge", kTypeBool, "1", kSettable, kPropClientEdge},
    {"StaticEdge", kTypeBool, "0", kSettable, kPropStaticEdge},
    {"ModalFrame", kTypeBool, "0", kSettable, kPropModalFrame},
    {"Transparent", kTypeBool, "0", kFixed, kPropTransparent},
    {"AcceptFiles", kTypeBool, "0", kFixed, kPropAcceptFiles},
    {"NoParentNotify", kTypeBool, "0", kFixed, kPropNoParentNotify},
    {"Minpos", kTypeInteger, "0", kSettable, kPropMinimum},
    {"Maxpos", kTypeInteger, "10", kSettable, kPropMaximum},
    {"Pos", kTypeInteger, "0", kSettable, kPropPosition},
};

// Only bits that can be switched on an existing window belong here. Orientation is left out
// because ApplyProperty makes a new window for it.
constexpr StyleBit kSliderStyles[] = {
    {kPropClientEdge, GWL_EXSTYLE, WS_EX_CLIENTEDGE}, {kPropStaticEdge, GWL_EXSTYLE, WS_EX_STATICEDGE},
    {kPropModalFrame, GWL_EXSTYLE, WS_EX_DLGMODALFRAME}, {kPropTabStop, GWL_STYLE, WS_TABSTOP},
    {kPropGroup, GWL_STYLE, WS_GROUP},
};
constexpr StyleBit kSpinStyles[] = {
    {kPropClientEdge, GWL_EXSTYLE, WS_EX_CLIENTEDGE}, {kPropStaticEdge, GWL_EXSTYLE, WS_EX_STATICEDGE},
    {kPropModalFrame, GWL_EXSTYLE, WS_EX_DLGMODALFRAME}, {kPropTabStop, GWL_STYLE, WS_TABSTOP},
    {kPropGroup, GWL_STYLE, WS_GROUP},                 {kPropWrap, GWL_STYLE, UDS_WRAP},
};

// Check boxes the page code names but dialog 139 or 141 does not hold.
constexpr int kAbsentSliderBorder = 1248, kAbsentSliderTransparent = 1251, kAbsentSliderAcceptFiles = 1252;
constexpr int kAbsentSpinTransparent = 1270, kAbsentSpinAcceptFiles = 1271, kAbsentSpinNoParentNotify = 1272;

constexpr PageCheck kSliderChecks[] = {
    {IDC_SL_ENABLED, kPropEnabled},       {IDC_SL_VISIBLE, kPropVisible},
    {IDC_SL_CLIENTEDGE, kPropClientEdge}, {IDC_SL_STATICEDGE, kPropStaticEdge},
    {IDC_SL_MODALFRAME, kPropModalFrame}, {IDC_SL_GROUP, kPropGroup},
    {IDC_SL_TABSTOP, kPropTabStop},       {IDC_SL_TICKMARKS, kPropTickMarks},
    {IDC_SL_AUTOTICKS, kPropAutoticks},   {IDC_SL_SELECTION, kPropEnableSelection},
    {kAbsentSliderBorder, kPropBorder},   {kAbsentSliderTransparent, kPropTransparent},
    {kAbsentSliderAcceptFiles, kPropAcceptFiles},
};
// The page's check boxes are split in two groups because ApplyPropertyPage writes the limits
// between them.
constexpr PageCheck kSpinFirstChecks[] = {
    {IDC_SP_ENABLED, kPropEnabled}, {IDC_SP_VISIBLE, kPropVisible}, {IDC_SP_GROUP, kPropGroup},
    {IDC_SP_TABSTOP, kPropTabStop}, {IDC_SP_WRAP, kPropWrap},
};
constexpr PageCheck kSpinEdgeChecks[] = {
    {IDC_SP_CLIENTEDGE, kPropClientEdge},      {IDC_SP_STATICEDGE, kPropStaticEdge},
    {IDC_SP_MODALFRAME, kPropModalFrame},      {kAbsentSpinTransparent, kPropTransparent},
    {kAbsentSpinAcceptFiles, kPropAcceptFiles}, {kAbsentSpinNoParentNotify, kPropNoParentNotify},
};

const OBJ_PROC kSliderInputs[] = {
    ToObjProc(&CSlider::IN_Minimum), ToObjProc(&CSlider::IN_Maximum), ToObjProc(&CSlider::IN_Position)};

// Set while the slider's range or orientation is applied; a nested range application
// returns at once. The components run on the user-interface thread only.
bool sliderBusy = false;

// The text is loaded once and kept in a static, so the returned pointer stays valid after the
// call, for as long as a property page may need it.
const char* PropertiesPageTitle() {
  static const std::string title = tolq::LoadText(IDS_PAGE_PROPERTIES);
  return title.c_str();
}

}  // namespace

// ---- Arithmetic -----------------------------------------------------------------------
int SliderScale::TrackCount() const {
  // Widened to 64 bits before subtracting, since limits far apart would overflow an int. The added
  // 1 counts both ends: 1 to 10 spans 10 values.
  const long long span = std::llabs(static_cast<long long>(minimum) - maximum) + 1;
  // Rounds up so that a partial last step still gets a track: span 10 with step 3 gives 3 + 1 = 4
  // tracks, standing for 1, 4, 7 and 10. Step() is the divisor here and must not be 0.
  const long long count = span / Step() + (span % Step() != 0 ? 1 : 0);
  return static_cast<int>(count);
}

// Tracks count from 1, so track 1 is the minimum itself; with minimum 1 and step 3, track 3 gives
// 1 + 3 * 2 = 7.
int SliderScale::ValueOf(int track) const { return minimum + Step() * (track - 1); }

// Rounds to the nearest track, with an exact half going down. For minimum 0 and step 4, value 10
// is 3.5 and gives track 3, while value 11 is 3.75 and gives track 4. That track may lie past the
// maximum, which SetPosition allows for.
int SliderScale::TrackOf(int value) const {
  const double exact = (static_cast<double>(value) - minimum) / Step() + 1;
  const double whole = std::floor(exact);
  return static_cast<int>(exact - whole > 0.5 ? std::ceil(exact) : whole);
}

SpinDirection SpinDirectionOf(int old, int position, int lower, int upper) {
  const bool inverted = lower > upper;
  // With limits 0 and 10, going from 5 to 4 is down; with the limits reversed, going from 4 to 5
  // is down. An unchanged position means the control was already at a limit, so it counts as down
  // at the lower one and as up otherwise.
  const bool down = (position < old && !inverted) || (position > old && inverted) || (position == old && old == lower);
  return down ? SpinDirection::kDown : SpinDirection::kUp;
}

// ---- CSlider --------------------------------------------------------------------------
CSlider::CSlider()
    : CRangeComponent(kSliderRect, IDS_TYPE_SLIDER, kSliderProperties, static_cast<int>(std::size(kSliderProperties))) {
  UESet(kSliderInputs, static_cast<int>(std::size(kSliderInputs)));
}

SliderScale CSlider::Scale() const {
  return {GetIntProperty(kPropMinimum), GetIntProperty(kPropMaximum), GetIntProperty(kPropStep)};
}

// Asks the window's style and not the Kind property, because while Kind is being applied the
// property is already new but the window still has the old orientation. Without a control the
// answer is false.
bool CSlider::IsVertical() const {
  HWND control = Control();
  return control && (static_cast<DWORD>(GetWindowLongA(control, GWL_STYLE)) & TBS_VERT) != 0;
}

void CSlider::OnCreateWindow() {
  CreateControl(TRACKBAR_CLASSA, kSliderClass, "", kSliderStyle | (GetIntProperty(kPropKind) != 0 ? TBS_VERT : 0), 0);
}

// Converts the stored position into what the control expects. The flip needs the control's range
// maximum, so the range must be up to date before this is called. Without a control the plain
// track is returned and no message is sent.
int CSlider::ControlPositionOfValue() const {
  const int track = Scale().TrackOf(GetIntProperty(kPropPosition));
  if (!IsVertical())
    return track;
  return FlippedTrack(static_cast<int>(SendMessageA(Control(), TBM_GETRANGEMAX, 0, 0)), track);
}

// The lower end is fixed at track 1; minimum, maximum and step show only in the number of tracks.
void CSlider::ApplyTrackRange() {
  HWND control = Control();
  SendMessageA(control, TBM_SETRANGEMIN, TRUE, 1);
  SendMessageA(control, TBM_SETRANGEMAX, TRUE, Scale().TrackCount());
}

// Replaces the window with one of the given style at the same place. The style comes from the old
// window, so visibility, enabling, tab stop and group carry over with it, and the edges come with
// the extended style.
void CSlider::Recreate(DWORD style) {
  HWND old = Control();
  HWND parent = GetParent(old);
  const DWORD exStyle = static_cast<DWORD>(GetWindowLongA(old, GWL_EXSTYLE));
  RECT rect;
  GetWindowRect(old, &rect);
  // GetWindowRect gives screen coordinates, but a child window is placed in its parent's client
  // coordinates. Everything needed from the old handle is read before the window is destroyed
  // below.
  MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&rect), 2);
  CUIComponent::DestroyObjectWindow();
  const char* name = RegisterSuperclass(TRACKBAR_CLASSA, kSliderClass);
  HWND window = CreateWindowExA(exStyle, name, "", style, rect.left, rect.top, rect.right - rect.left,
                                rect.bottom - rect.top, parent, nullptr, tolq::ModuleInstance(), nullptr);
  if (!window)
    return;
  SetControlStyle(window, InitialRect(), style);
  // The range goes before the position: a trackbar clamps its position to the current range, and
  // the vertical flip reads the range maximum.
  ApplyTrackRange();
  SendMessageA(window, TBM_SETPOS, TRUE, ControlPositionOfValue());
}

void CSlider::SetPropertyById(int id, int length, const char* text) {
  // Limits that would cross are refused, whichever input brings them.
  if ((id == kPropMinimum || id == kPropMaximum) && text && length > 0) {
    const int usable = UsableLength(text, length);
    const int value = std::atoi(std::string(text, static_cast<std::size_t>(usable > 0 ? usable : 0)).c_str());
    // Each limit is checked against the stored value of the other, and equal limits are refused
    // too. Moving from 1..10 to 20..30 therefore needs the maximum first, as 20 is refused while
    // the maximum is still 10.
    if (id == kPropMinimum ? value >= GetIntProperty(kPropMaximum) : GetIntProperty(kPropMinimum) >= value)
      return;
  }
  CUIComponent::SetPropertyById(id, length, text);
}

void CSlider::ApplyProperty(int id, const VARIANT& value) {
  HWND control = Control();
  if (!control)
    return;
  const bool on = VariantIsOn(value);
  if (ApplyStyleBit(kSliderStyles, id, on) || ApplyShowAndEnable(control, id, on))
    return;
  // Step has no case here, so a new step changes the number of tracks only when the upper range is
  // next sent.
  switch (id) {
    case kPropMinimum:
    case kPropMaximum:
      if (sliderBusy)
        return;
      sliderBusy = true;
      if (id == kPropMinimum)
        SendMessageA(control, TBM_SETRANGEMIN, TRUE, 1);
      else
        SendMessageA(control, TBM_SETRANGEMAX, TRUE, Scale().TrackCount());
      sliderBusy = false;
      break;
    case kPropPosition:
      SendMessageA(control, TBM_SETPOS, TRUE, ControlPositionOfValue());
      break;
    case kPropKind: {
      const DWORD style = static_cast<DWORD>(GetWindowLongA(control, GWL_STYLE));
      const DWORD wanted = GetIntProperty(kPropKind) != 0 ? (style | TBS_VERT) : (style & ~static_cast<DWORD>(TBS_VERT));
      // The window is made again only when the orientation really differs, and not from within
      // another range or orientation change.
      if (wanted != style && !sliderBusy) {
        sliderBusy = true;
        Recreate(wanted);
        sliderBusy = false;
      }
      break;
    }
    default:
      break;
  }
}

void CSlider::OnGUIMessage(GUIMESSAGE* msg) {
  if (const ScrollNotification* scroll = OwnScroll(msg)) {
    HWND control = scroll->scrollBar;
    const bool reported = scroll->code == kScrollBottom || scroll->code == kScrollEnd ||
                          scroll->code == kScrollThumbPosition || scroll->code == kScrollThumbTrack;
    if (reported) {
      const int track = static_cast<int>(SendMessageA(control, TBM_GETPOS, 0, 0));
      // Several scroll codes can arrive for one movement, so a track is reported only when it
      // differs from the last one reported.
      if (track != lastTrack_) {
        lastTrack_ = track;
        // Undoes the vertical flip that ControlPositionOfValue applied, before the track is turned
        // back into a value.
        const int k = IsVertical() ? FlippedTrack(static_cast<int>(SendMessageA(control, TBM_GETRANGEMAX, 0, 0)), track) : track;
        const int sent = Scale().ValueOf(k);
        SendInteger(kOutputValue, sent);
        SetIntProperty(kPropPosition, sent);
      }
    }
  }
  CUIComponent::OnGUIMessage(msg);
}

void CSlider::IN_Minimum(void* data) {
  if (data)
    SetMinimum(*static_cast<const int*>(data));
}
void CSlider::IN_Maximum(void* data) {
  if (data)
    SetMaximum(*static_cast<const int*>(data));
}
void CSlider::IN_Position(void* data) {
  if (data)
    SetPosition(*static_cast<const int*>(data));
}

// A minimum at or above the maximum is ignored without any output.
void CSlider::SetMinimum(int value) {
  if (value >= GetIntProperty(kPropMaximum))
    return;
  SetIntProperty(kPropMinimum, value);
  // ApplyProperty answers a new minimum by resending lower track 1 only, but the number of tracks
  // has changed as well, so the upper end is sent here.
  if (HWND control = Control())
    SendMessageA(control, TBM_SETRANGEMAX, TRUE, Scale().TrackCount());
}

void CSlider::SetMaximum(int value) {
  if (GetIntProperty(kPropMinimum) >= value)
    return;
  SetIntProperty(kPropMaximum, value);
}

// Stores the value exactly as given but sends it snapped to a step. Values outside the limits are
// ignored and send nothing.
void CSlider::SetPosition(int value) {
  const SliderScale scale = Scale();
  if (value < scale.minimum || value > scale.maximum)
    return;
  SetIntProperty(kPropPosition, value);
  // If the output below leads back into this input, the nested call stores its value and stops
  // here, which breaks the loop.
  if (sending_)
    return;
  const int track = scale.TrackOf(value);
  int sent = scale.ValueOf(track);
  // Rounding can pass the maximum: with 0 to 11 and step 4, value 11 gives track 4 and so 12, and
  // the track before it sends 8 instead.
  if (sent > scale.maximum)
    sent = scale.ValueOf(track - 1);
  sending_ = true;
  SendInteger(kOutputValue, sent);
  // Remembering the control's present track keeps a later notification for that same track from
  // sending the value again.
  if (HWND control = Control())
    lastTrack_ = static_cast<int>(SendMessageA(control, TBM_GETPOS, 0, 0));
  sending_ = false;
}

void CSlider::AddPropertyPages(PROPSHEETPAGE** pages, int* count) {
  AddPage(pages, count, IDD_SLIDER, PropertiesPageTitle());
}

void CSlider::InitPropertyPage(HWND page) {
  PropertiesToPageChecks(page, kSliderChecks);
  const int edits[][2] = {{IDC_SL_MINIMUM, kPropMinimum}, {IDC_SL_MAXIMUM, kPropMaximum}, {IDC_SL_STEP, kPropStep}};
  for (const auto& edit : edits) {
    PropertyToPageText(page, edit[0], edit[1]);
    SendDlgItemMessageA(page, edit[0], EM_LIMITTEXT, kPageNumberLimit, 0);
  }
  PropertyToPageComboList(page, IDC_SL_KIND, kPropKind, IDS_SCROLL_KINDS);
}

// Returns 0, before any property is changed, when the minimum is empty or the range and step are
// not accepted. A page without the minimum edit has nothing to apply and returns 1.
int CSlider::ApplyPropertyPage(HWND page) {
  HWND minimum = GetDlgItem(page, IDC_SL_MINIMUM);
  if (!minimum)
    return 1;
  if (GetWindowTextLengthA(minimum) == 0)
    return 0;
  if (!ProgressRangeAccepted(PageNumber(page, IDC_SL_MINIMUM), PageNumber(page, IDC_SL_MAXIMUM),
                             PageNumber(page, IDC_SL_STEP)))
    return 0;
  SetChanged();
  PageChecksToProperties(page, kSliderChecks);
  // The range again after the step, so that the track count takes the new step.
  const int order[][2] = {{IDC_SL_MINIMUM, kPropMinimum}, {IDC_SL_MAXIMUM, kPropMaximum}, {IDC_SL_STEP, kPropStep},
                          {IDC_SL_MINIMUM, kPropMinimum}, {IDC_SL_MAXIMUM, kPropMaximum}};
  // The second pass also helps limits that the crossing check refuses at first: going from 1..10
  // to 20..30, minimum 20 fails against 10, maximum 30 is taken, and then 20 passes.
  for (const auto& edit : order)
    PageTextToProperty(page, edit[0], edit[1]);
  PageComboToProperty(page, IDC_SL_KIND, kPropKind);
  return 1;
}

// ---- CSpinButton ----------------------------------------------------------------------
CSpinButton::CSpinButton()
    : CRangeComponent(kSpinRect, IDS_TYPE_SPINBUTTON, kSpinProperties, static_cast<int>(std::size(kSpinProperties))) {
  UESet(nullptr, 0);
}

// UDM_SETRANGE takes the upper limit in the low word and the lower limit in the high word, 16 bits
// each, so a limit of 70000 arrives as 4464. The caller checks that the control exists.
void CSpinButton::ApplyRange() {
  SendMessageA(Control(), UDM_SETRANGE, 0,
               MAKELONG(static_cast<WORD>(GetIntProperty(kPropMaximum)), static_cast<WORD>(GetIntProperty(kPropMinimum))));
}

void CSpinButton::OnCreateWindow() { CreateControl(UPDOWN_CLASSA, kSpinButtonClass, "", kSpinStyle, 0); }

int CSpinButton::OnRunMode(int runMode) {
  // The buddy is the window just before this one in the z-order at the moment run mode begins, so
  // the order of the windows decides it. As kSpinStyle lacks UDS_SETBUDDYINT, the control does not
  // write its position into the buddy.
  if (HWND control = Control(); control && runMode == kRunning)
    SendMessageA(control, UDM_SETBUDDY, reinterpret_cast<WPARAM>(GetWindow(control, GW_HWNDPREV)), 0);
  return CUIComponent::OnRunMode(runMode);
}

void CSpinButton::ApplyProperty(int id, const VARIANT& value) {
  HWND control = Control();
  if (!control)
    return;
  const bool on = VariantIsOn(value);
  if (ApplyStyleBit(kSpinStyles, id, on) || ApplyShowAndEnable(control, id, on))
    return;
  switch (id) {
    case kPropMinimum:
    case kPropMaximum: {
      const LRESULT old = SendMessageA(control, UDM_GETPOS, 0, 0);
      ApplyRange();
      const LRESULT now = SendMessageA(control, UDM_GETPOS, 0, 0);
      // A new range may move the control's position, and the property then follows it. The high
      // word of UDM_GETPOS is an error flag, so only the low word is stored.
      if (now != old)
        SetIntProperty(kPropPosition, LOWORD(now));
      break;
    }
    case kPropPosition:
      SendMessageA(control, UDM_SETPOS, 0, MAKELONG(static_cast<WORD>(GetIntProperty(kPropPosition)), 0));
      break;
    default:
      break;
  }
}

void CSpinButton::OnGUIMessage(GUIMESSAGE* msg) {
  if (const ScrollNotification* scroll = OwnScroll(msg)) {
    HWND control = scroll->scrollBar;
    // An up-down control reports a step with the thumb position code and then ends the scroll;
    // reacting to the first alone gives one set of outputs per step.
    if (scroll->code == kScrollThumbPosition) {
      // Read before the property is overwritten below, since the direction comes from comparing
      // the old and new positions.
      const int old = GetIntProperty(kPropPosition);
      const int position = LOWORD(SendMessageA(control, UDM_GETPOS, 0, 0));
      SetIntProperty(kPropPosition, position);
      // The reply is packed like the request in ApplyRange, with the lower limit in the high word.
      // The direction pulse goes out before the position, and the property already holds the new
      // position by then.
      const LRESULT range = SendMessageA(control, UDM_GETRANGE, 0, 0);
      const bool down = SpinDirectionOf(old, position, HIWORD(range), LOWORD(range)) == SpinDirection::kDown;
      SendPulse(down ? kOutputDown : kOutputUp);
      SendInteger(kOutputPosition, position);
    }
  }
  CUIComponent::OnGUIMessage(msg);
}

void CSpinButton::AddPropertyPages(PROPSHEETPAGE** pages, int* count) {
  AddPage(pages, count, IDD_SPINBUTTON, PropertiesPageTitle());
}

void CSpinButton::InitPropertyPage(HWND page) {
  PropertiesToPageChecks(page, kSpinFirstChecks);
  PropertiesToPageChecks(page, kSpinEdgeChecks);
  PropertyToPageText(page, IDC_SP_MINIMUM, kPropMinimum);
  PropertyToPageText(page, IDC_SP_MAXIMUM, kPropMaximum);
}

// Unlike the slider's page, this one accepts limits in either order, and SpinDirectionOf handles a
// lower limit above the upper one.
int CSpinButton::ApplyPropertyPage(HWND page) {
  PageChecksToProperties(page, kSpinFirstChecks);
  PageTextToProperty(page, IDC_SP_MINIMUM, kPropMinimum);
  PageTextToProperty(page, IDC_SP_MAXIMUM, kPropMaximum);
  PageChecksToProperties(page, kSpinEdgeChecks);
  SetChanged();
  return 1;
}

}  // namespace tolq::ui
