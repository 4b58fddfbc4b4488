/*
 * Shows one line of text, centred in a child window that paints itself. The window procedure looks
 * up the component behind the window handle and passes painting and the left mouse button on to
 * it. New text, colours and fonts are stored as properties, and ApplyProperty then marks the
 * window for repainting, so painting reads the current values. A move made while the diagram runs
 * is kept in movedRect_ and put back on later draws until edit mode returns. PackData and
 * UnpackData have to walk the same records in the same order.
 */
#include "TextDisplay.h"

#include <commdlg.h>

#include <algorithm>

#include "base/Handles.h"
#include "framework/Module.h"
#include "UiLibrary.h"
#include "UiRes.h"
#include "framework/WindowMap.h"

namespace tolq::ui {
namespace {

// Marks a block that carries a colour table. UnpackData takes any other version record to mean
// that no table follows.
constexpr char kTextVersion[] = "Version 01.0001";
constexpr char kText2Version[] = "Version 01.0000";
constexpr int kRunning = 2, kEditing = 1;

const PropertyDefault kTextProperties[] = {
    {"Visible", kTypeBool, "1", kSettable, kPropVisible},
    {"ClientEdge", kTypeBool, "1", kSettable, kPropClientEdge},
    {"StaticEdge", kTypeBool, "0", kSettable, kPropStaticEdge},
    {"Modalframe", kTypeBool, "0", kSettable, kPropModalFrame},
    {"Transparent", kTypeBool, "0", kSettable, kPropTransparent},
    {"Enabled", kTypeBool, "1", kSettable, kPropEnabled},
    {"Text", kTypeText, "Text", kSettable, kPropText},
    {"MultiLine", kTypeBool, "1", kSettable, kPropMultiLine},
    {"TextColor", kTypeUnsigned, "0", kSettable, kPropTextColor},
    {"BackColor", kTypeInteger, "-1", kSettable, kPropBackColor},
    {"Font", kTypeFont, "NULL", kSettable, kPropFont},
};

// InitPropertyPage and ApplyPropertyPage both work from this table, so a check box added here is
// loaded and stored alike.
constexpr PageCheck kTextChecks[] = {
    {IDC_TD_ENABLED, kPropEnabled},       {IDC_TD_VISIBLE, kPropVisible},       {IDC_TD_CLIENTEDGE, kPropClientEdge},
    {IDC_TD_STATICEDGE, kPropStaticEdge}, {IDC_TD_MODALFRAME, kPropModalFrame}, {IDC_TD_TRANSPARENT, kPropTransparent},
    {IDC_TD_MULTILINE, kPropMultiLine},
};

// The order sets the input numbers: text is input 7 and move is input 8. CText2 registers its own
// table after this one and so gets input 9.
const OBJ_PROC kTextInputs[] = {ToObjProc(&CText::IN_Text), ToObjProc(&CText::IN_Move)};
const OBJ_PROC kText2Inputs[] = {ToObjProc(&CText2::IN_Repaint)};


}  // namespace

// A window that does not map to a CText gives null here, and its messages, WM_PAINT included, then
// go to DefWindowProcA.
LRESULT CALLBACK TextDisplayWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* display = dynamic_cast<CText*>(HwndMapLookup(window));
  switch (message) {
    case WM_PAINT:
      if (display) {
        display->PaintDisplay(window);
        return 0;
      }
      break;
    // Swallowed because the display paints with the component's Font() and not with one set on the
    // window. A font change repaints through ApplyProperty.
    case WM_SETFONT:
      return 0;
    // The press is reported first and then still gets the default handling.
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
      if (display)
        display->OnDisplayButton(message);
      break;
    default:
      break;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

// ---- CText ----------------------------------------------------------------------------
CText::CText() {
  UESet(kTextInputs, 2);
  SetVersion(kComponentVersion);
  SetProperties(kTextProperties, static_cast<int>(std::size(kTextProperties)));
  SetTypeCaption(tolq::LoadText(IDS_TYPE_TEXTDISPLAY).c_str());
  InitTextAndBackColors(COLOR_WINDOW);
}

void CText::IN_Text(void* data) {
  if (const auto* datum = static_cast<const StringDatum*>(data))
    SetText(datum->length, datum->text);
}

void CText::IN_Move(void* data) {
  if (const auto* record = static_cast<const MoveRecord*>(data))
    MoveTo(record->x, record->y, record->width, record->height);
}

// Stores the text without touching the window. The kPropText case of ApplyProperty asks for the
// repaint.
void CText::SetText(int length, const char* text) { SetPropertyById(kPropText, length, text); }

void CText::MoveTo(int x, int y, int width, int height) {
  // Negative sizes make an empty window, never a turned one.
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (HWND control = Control())
    MoveWindow(control, x, y, width, height, TRUE);
  // A move in another mode shifts the window but is not remembered. The rectangle is stored after
  // the clamping, and even without a window: MoveTo(10, 20, -5, 30) keeps {10, 20, 0, 30}.
  if (GetRunMode() == kRunning) {
    moved_ = true;
    movedRect_ = {x, y, width, height};
  }
}

void CText::MoveToRemembered() {
  if (HWND control = Control())
    MoveWindow(control, movedRect_.x, movedRect_.y, movedRect_.width, movedRect_.height, TRUE);
}

// For a moved display in run mode the remembered rectangle takes the place of the base drawing, so
// a redraw leaves the display where input 8 put it.
void CText::OnDraw(int view, HDC hdc, RECT* drawRect) {
  if (GetRunMode() == kRunning && moved_)
    MoveToRemembered();
  else
    CUIComponent::OnDraw(view, hdc, drawRect);
}

// The base class goes first so that the remembered rectangle is the last placement applied.
// Entering edit mode forgets the move, which gives the display back to the normal layout.
int CText::OnRunMode(int runMode) {
  const int answer = CUIComponent::OnRunMode(runMode);
  if (runMode == kEditing)
    moved_ = false;
  else if (moved_)
    MoveToRemembered();
  return answer;
}

void CText::OnCreateWindow() {
  const char* name = RegisterSuperclass(kTextDisplayWindowClass, kTextDisplayClass);
  // WS_VISIBLE is left out and the size is zero, so nothing shows before the rectangle, styles and
  // properties are in place.
  const DWORD style = WS_CHILD | WS_CLIPSIBLINGS | WS_TABSTOP;
  HWND window = CreateWindowExA(WS_EX_CLIENTEDGE, name, "", style, 0, 0, 0, 0, GetHwnd(SHELL_VIEW), nullptr,
                                tolq::ModuleInstance(), nullptr);
  if (!window)
    return;
  SetWindowLongA(window, GWL_ID, GetPickSegmentId(SHELL_VIEW));
  SetPickRect(SHELL_VIEW, 1, FM_OUTLINE, &InitialRect());
  SetMarkRect(SHELL_VIEW, &InitialRect());
  SetControlStyle(window, InitialRect(), style);
  ApplyAllProperties();
  if (GetBoolProperty(kPropVisible))
    ShowWindow(window, SW_SHOW);
}

void CText::ApplyProperty(int id, const VARIANT& value) {
  HWND control = Control();
  const bool on = VariantIsOn(value);
  switch (id) {
    case kPropVisible:
      if (control)
        ShowWindow(control, on ? SW_SHOW : SW_HIDE);
      break;
    case kPropClientEdge: SetStyleBits(GWL_EXSTYLE, WS_EX_CLIENTEDGE, on); break;
    case kPropStaticEdge: SetStyleBits(GWL_EXSTYLE, WS_EX_STATICEDGE, on); break;
    case kPropModalFrame: SetStyleBits(GWL_EXSTYLE, WS_EX_DLGMODALFRAME, on); break;
    case kPropTransparent: SetStyleBits(GWL_EXSTYLE, WS_EX_TRANSPARENT, on); break;
    case kPropEnabled:
      if (control)
        EnableWindow(control, on);
      break;
    // The colour is read back from the property and not taken from the argument, so the property
    // has to hold the new value before this is called.
    case kPropBackColor:
      SetBackgroundColor(GetIntProperty(kPropBackColor));
      if (control)
        InvalidateRect(control, nullptr, TRUE);
      break;
    // Nothing is pushed into the window here, as PaintDisplay reads both values again on the next
    // WM_PAINT.
    case kPropText:
    case kPropTextColor:
      if (control)
        InvalidateRect(control, nullptr, TRUE);
      break;
    case kPropFont:
      ApplyFontDescription();
      if (control)
        InvalidateRect(control, nullptr, TRUE);
      break;
    default:
      break;
  }
}

HBRUSH CText::GetBackgroundBrush(HDC dc) { return ControlColors(dc, true); }

// The paint DC is made before the test for empty text, so a paint request is also answered when
// there is nothing to draw.
void CText::PaintDisplay(HWND window) {
  tolq::PaintDc paint(window);
  const char* text = GetPropertyText(kPropText);
  if (!paint || !text || !*text)
    return;
  RECT client;
  GetClientRect(window, &client);
  // Called for the colours it sets in the DC; the brush it returns is not needed here.
  GetBackgroundBrush(paint.get());
  const int mode = SetBkMode(paint.get(), TRANSPARENT);
  {
    // The inner block ends the font selection before the background mode is put back and the DC is
    // given up.
    tolq::SelectedObject font(paint.get(), Font());
    // DT_VCENTER takes effect only together with DT_SINGLELINE, so a line break in the text does
    // not start a second line. The length -1 means the text ends at its zero.
    DrawTextA(paint.get(), text, -1, &client, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
  }
  SetBkMode(paint.get(), mode);
}

// Any message other than WM_LBUTTONDOWN counts as a release, which holds because the window
// procedure passes on just the two button messages.
void CText::OnDisplayButton(UINT message) {
  SetPostMode();
  SendPulse(message == WM_LBUTTONDOWN ? kOutputPressed : kOutputReleased);
}

HRESULT CText::PackData() {
  WriteVersion(kTextVersion);
  WriteColorTable();
  return CUIComponent::PackData();
}

// The version is looked at before SkipRecord consumes it, whatever it says. The colour conversion
// waits until the base block is read: with a table the properties follow the table, without one
// the table is filled from the properties.
HRESULT CText::UnpackData() {
  const bool withColors = NextRecordIs(kTextVersion);
  SkipRecord();
  if (withColors)
    ReadColorTable();
  const HRESULT result = CUIComponent::UnpackData();
  if (withColors)
    TextAndBackFromColors();
  else
    ColorsFromTextAndBack();
  return result;
}

void CText::AddPropertyPages(PROPSHEETPAGE** pages, int* count) {
  AddPropertiesPages(pages, count, IDD_TEXTDISPLAY);
}

void CText::InitPropertyPage(HWND page) {
  PropertyToPageText(page, IDC_TD_TEXT, kPropText);
  PropertiesToPageChecks(page, kTextChecks);
}

int CText::OnPropertyPageMessage(HWND page, UINT msg, WPARAM wParam, LPARAM) {
  return OnFontButton(page, msg, wParam, IDC_TD_FONT);
}

int CText::ApplyPropertyPage(HWND page) { return ApplyTextPage(page, IDC_TD_TEXT, kPropText, kTextChecks); }

// ---- CText2 ---------------------------------------------------------------------------
CText2::CText2() { UESet(kText2Inputs, 1); }

void CText2::IN_Repaint(void*) { Repaint(); }

void CText2::Repaint() {
  if (HWND control = Control()) {
    // FALSE keeps the background from being erased, and UpdateWindow sends WM_PAINT at once
    // instead of leaving it to the message queue.
    InvalidateRect(control, nullptr, FALSE);
    UpdateWindow(control);
  }
}

// The own version goes in front of the CText records because UnpackData tests for it before
// handing over to CText.
HRESULT CText2::PackData() {
  WriteVersion(kText2Version);
  return CText::PackData();
}

HRESULT CText2::UnpackData() {
  // A first record that is not this class's version is the display's own version record.
  ReadVersion(kText2Version);
  return CText::UnpackData();
}

}  // namespace tolq::ui
