/*
 * Creates, fills and stores the two combo-box controls. While a control exists it is the store of
 * the items: OnCreateWindow makes it, settles its style and only then fills it. The editable box
 * is filled from a loaded item list. The drop-down list moves its items between the control and
 * the holding list, and DestroyObjectWindow is the way back. A change of sorting goes through a
 * new control, and the version text read first by UnpackData decides which item records follow.
 */
#include "ComboBox.h"

#include <cmath>
#include <iterator>

#include "framework/Module.h"
#include "engine/include/TolqMessages.h"
#include "UiLibrary.h"
#include "UiRes.h"

namespace tolq::ui {
namespace {

constexpr char kComboBoxVersion[] = "Version 01.0002";
constexpr char kComboBox2Version[] = "Version 01.0003";
// The position in this table plus one is the number UnpackData works with: "Version 01.0002" gives
// 2 and "Version 01.0003" gives 3. A new version belongs at the end, otherwise the two numbers
// below no longer fit.
constexpr const char* kComboVersions[] = {"Version 01.0001", kComboBoxVersion, kComboBox2Version};
constexpr int kVersionWithItems = 2;
constexpr int kVersionWithColors = 3;
// The height given to a drop-down combo box covers its opened list as well, hence 120;
// PlaceClosedPickArea works out the closed part.
constexpr RECT kComboRect{0, 0, 100, 120};
constexpr DWORD kComboStyle = WS_CHILD | WS_VISIBLE | CBS_DROPDOWN | CBS_HASSTRINGS | CBS_NOINTEGRALHEIGHT;
constexpr DWORD kCombo2Style =
    WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWNLIST | CBS_HASSTRINGS | CBS_NOINTEGRALHEIGHT;
constexpr DWORD kCombo2SettledStyle =
    WS_CHILD | WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST | CBS_HASSTRINGS | CBS_NOINTEGRALHEIGHT;
// Without WS_VISIBLE the list stays hidden. CBS_HASSTRINGS can be absent, because a combo box that
// is not owner-drawn keeps its strings anyway.
constexpr DWORD kHoldingListStyle = WS_CHILD | CBS_DROPDOWNLIST | CBS_NOINTEGRALHEIGHT;
static_assert(kComboStyle == 0x50000602 && kCombo2Style == 0x50210603 && kCombo2SettledStyle == 0x50010603 &&
              kHoldingListStyle == 0x40000403);

const PropertyDefault kComboProperties[] = {
    {"BackColor", kTypeInteger, "-1", kSettable, kPropBackColor},
    {"Enabled", kTypeBool, "1", kSettable, kPropEnabled},
    {"Font", kTypeFont, "NULL", kSettable, kPropFont},
    {"Visible", kTypeBool, "1", kSettable, kPropVisible},
    {"Sort", kTypeBool, "1", kSettable, kPropSort},
    {"TabStop", kTypeBool, "1", kSettable, kPropTabStop},
    {"Group", kTypeBool, "0", kSettable, kPropGroup},
    {"DisableNoScroll", kTypeBool, "0", kFixed, kPropDisableNoScroll},
    {"NoIntegralHeight", kTypeBool, "1", kFixed, kPropNoIntegralHeight},
    {"AutoHScroll", kTypeBool, "0", kSettable, kPropAutoHScroll},
    {"ClientEdge", kTypeBool, "1", kFixed, kPropClientEdge},
    {"StaticEdge", kTypeBool, "0", kSettable, kPropStaticEdge},
    {"ModalFrame", kTypeBool, "0", kFixed, kPropModalFrame},
    {"Transparent", kTypeBool, "0", kFixed, kPropTransparent},
    {"AcceptFiles", kTypeBool, "0", kFixed, kPropAcceptFiles},
    {"LeftScrollbar", kTypeBool, "0", kFixed, kPropListLeftScrollbar},
    {"RightAlignedText", kTypeBool, "0", kFixed, kPropRightAligned},
    {"NoParentNotify", kTypeBool, "0", kFixed, kPropNoParentNotify},
    {"TextColor", kTypeUnsigned, "0", kSettable, kPropTextColor},
    {"SaveContent", kTypeBool, "0", kSettable, kPropSaveContent},
    {"InsertMode", kTypeInteger, "0", kSettable, kPropInsertMode},
    {"AutoFocusAfterInsert", kTypeBool, "0", kSettable, kPropAutoFocusAfterInsert},
};

// The bits that are switched directly on a living window. Sort has no row, since ApplyProperty has
// to make a new control for it.
constexpr StyleBit kComboStyles[] = {
    {kPropStaticEdge, GWL_EXSTYLE, WS_EX_STATICEDGE},
    {kPropAutoHScroll, GWL_STYLE, CBS_AUTOHSCROLL},
    {kPropTabStop, GWL_STYLE, WS_TABSTOP},
    {kPropGroup, GWL_STYLE, WS_GROUP},
};

// One table serves both directions: InitPropertyPage fills the boxes from it and ApplyPropertyPage
// reads them back.
constexpr PageCheck kComboChecks[] = {
    {IDC_CO_ENABLED, kPropEnabled},         {IDC_CO_VISIBLE, kPropVisible},
    {IDC_CO_SORT, kPropSort},               {IDC_CO_TABSTOP, kPropTabStop},
    {IDC_CO_STATICEDGE, kPropStaticEdge},   {IDC_CO_AUTOHSCROLL, kPropAutoHScroll},
    {IDC_CO_SAVECONTENT, kPropSaveContent}, {IDC_CO_AUTOFOCUS, kPropAutoFocusAfterInsert},
    {IDC_CO_CLIENTEDGE, kPropClientEdge},   {IDC_CO_MODALFRAME, kPropModalFrame},
    {IDC_CO_LEFTSCROLLBAR, kPropListLeftScrollbar}, {IDC_CO_RIGHTALIGNED, kPropRightAligned},
    {IDC_CO_DISABLENOSCROLL, kPropDisableNoScroll}, {IDC_CO_TRANSPARENT, kPropTransparent},
};

// The position decides the input number, from 7 for the first to 12 for the last, so a new input
// goes at the end.
const OBJ_PROC kComboInputs[] = {
    ToObjProc(&CItemList::IN_InsertItem),    ToObjProc(&CItemList::IN_DeleteItem),
    ToObjProc(&CItemList::IN_DeleteAllItems), ToObjProc(&CItemList::IN_SetInsertMode),
    ToObjProc(&CItemList::IN_SendItemCount), ToObjProc(&CItemList::IN_SelectItem),
};

constexpr ItemListOutputs kComboOutputs{CComboBox::kOutputSelection, CComboBox::kOutputRead, CComboBox::kOutputCount};

}  // namespace

// ---- CComboBox ------------------------------------------------------------------------
CComboBox::CComboBox() : CComboBox(false, kComboBoxVersion) { UESet(kComboInputs, static_cast<int>(std::size(kComboInputs))); }

// Shared by both classes. It does not register the inputs, so each public constructor calls UESet
// itself. The version is kept as a pointer and must outlive the object, as the constants above do.
CComboBox::CComboBox(bool withData, const char* version)
    : CItemList(kComboMessages, withData, kComboOutputs), version_(version) {
  SetInitialRect(kComboRect);
  SetTypeCaption(tolq::LoadText(IDS_TYPE_COMBOBOX).c_str());
  SetProperties(kComboProperties, static_cast<int>(std::size(kComboProperties)));
  InitTextAndBackColors(COLOR_WINDOW);
}

// With Sort on, 0x50000602 becomes 0x50000702.
DWORD CComboBox::CreationStyle() const { return kComboStyle | (GetBoolProperty(kPropSort) ? CBS_SORT : 0); }

// Hands a loaded item list over once: after ForgetSavedItems the control alone holds the items.
void CComboBox::FillNewControl(HWND control) {
  if (!GetBoolProperty(kPropSaveContent) || SavedItems().empty())
    return;
  AddSavedItems(control, false);
  ForgetSavedItems();
}

void CComboBox::OnCreateWindow() {
  HWND control = CreateControl("COMBOBOX", kComboBoxClass, "", CreationStyle(), WS_EX_CLIENTEDGE);
  if (!control)
    return;
  // This replaces the whole style word, so a bit that is to stay must be part of SettledStyle(),
  // as the sort bit is.
  if (const DWORD settled = SettledStyle())
    SetWindowLongA(control, GWL_STYLE, static_cast<LONG>(settled));
  FillNewControl(control);
}

// Example: bottom 120, mapped height 240 and client bottom 21 give 120 / 240 * 21 = 10.5, cut to
// 10. A mapped height of 0 cannot be divided by, so the unscaled bottom is taken, or 1 if that is
// not positive. fabs covers a mapping that turns the y axis round.
int CComboBox::ClosedPickHeight(int rectBottom, int mappedHeight, int clientBottom) {
  if (mappedHeight == 0)
    return rectBottom > 0 ? rectBottom : 1;
  const double scaled = std::fabs(static_cast<double>(rectBottom) / mappedHeight * clientBottom);
  const int height = static_cast<int>(scaled);
  return height < 1 ? 1 : height;
}

// The rectangle includes the opened list, but a click below the closed box should not pick the
// component. The closed height is therefore taken from the control's client area, converted back
// to the rectangle's units and used for the pick area.
void CComboBox::PlaceClosedPickArea() {
  HWND control = Control();
  if (!control)
    return;
  RecreatePickSegment(SHELL_VIEW);
  UpdateSegmentTransform(SHELL_VIEW);
  RECT client;
  GetClientRect(control, &client);
  const RECT& rect = InitialRect();
  const POINT corners[2] = {{rect.left, rect.top}, {rect.right, rect.bottom}};
  POINT mapped[2] = {};
  MapViewPoints(SHELL_VIEW, 2, corners, mapped);
  const int height = ClosedPickHeight(rect.bottom, mapped[1].y - mapped[0].y, client.bottom);
  RECT pick = rect;
  // The pick area must not reach below the component's own rectangle, so the smaller bottom wins.
  pick.bottom = rect.top + height < rect.bottom ? rect.top + height : rect.bottom;
  SetPickRect(SHELL_VIEW, 1, FM_OUTLINE, &pick);
}

void CComboBox::OnGUIMessage(GUIMESSAGE* msg) {
  if (HandleMenu(msg, IDM_COMBOBOX, IDC_COMBO_PROPERTIES, IDC_COMBO_CLEAR))
    return;
  // Windows sends CBN_SELCHANGE for the user's picks and not for CB_SETCURSEL, which is why a
  // selection set by a message does not come out here.
  if (IsOwnNotification(msg, CBN_SELCHANGE)) {
    HWND control = Control();
    const LRESULT selected = SendMessageA(control, CB_GETCURSEL, 0, 0);
    if (selected != CB_ERR)
      SendItem(kOutputSelection, control, static_cast<int>(selected));
  }
  CUIComponent::OnGUIMessage(msg);
  // Runs after the base has dealt with the view change, because the pick area is computed from the
  // mapping of the view.
  if (msg->Message == GUIMSG_VIEWCHANGED && msg->intParam == SHELL_VIEW && GetGraphicsHost())
    PlaceClosedPickArea();
}

void CComboBox::ApplyProperty(int id, const VARIANT& value) {
  const bool on = VariantIsOn(value);
  if (ApplyStyleBit(kComboStyles, id, on))
    return;
  if (id != kPropSort) {
    CItemList::ApplyProperty(id, value);
    return;
  }
  // The control sorts only when created so: a change makes it again with its items.
  HWND control = Control();
  // Without a control nothing is left to do: CreationStyle() reads the property when the next one
  // is made.
  if (!control)
    return;
  const DWORD style = static_cast<DWORD>(GetWindowLongA(control, GWL_STYLE));
  const DWORD wanted = on ? (style | CBS_SORT) : (style & ~static_cast<DWORD>(CBS_SORT));
  // Reached only when the bit really changes, so setting the same value again does not rebuild the
  // control.
  if (wanted != style)
    RecreateControl("COMBOBOX", kComboBoxClass, wanted, on);
}

// ---- Pages ----------------------------------------------------------------------------
void CComboBox::AddPropertyPages(PROPSHEETPAGE** pages, int* count) { AddPropertiesPages(pages, count, IDD_COMBOBOX); }

void CComboBox::InitPropertyPage(HWND page) {
  PropertyToPageComboList(page, IDC_CO_MODE, kPropInsertMode, IDS_INSERT_MODES);
  PropertiesToPageChecks(page, kComboChecks);
}

int CComboBox::OnPropertyPageMessage(HWND page, UINT msg, WPARAM wParam, LPARAM) {
  return OnFontButton(page, msg, wParam, IDC_CO_FONT);
}

int CComboBox::ApplyPropertyPage(HWND page) {
  SetChanged();
  PageChecksToProperties(page, kComboChecks);
  PageComboToProperty(page, IDC_CO_MODE, kPropInsertMode);
  TextAndBackFromColors();
  return 1;
}

// ---- State ----------------------------------------------------------------------------
HRESULT CComboBox::PackData() {
  // The version goes first because UnpackData needs it to know which item records follow.
  WriteVersion(version_);
  return CItemList::PackData();
}

HRESULT CComboBox::UnpackData() {
  const int version = ReadVersionNumber(kComboVersions, static_cast<int>(std::size(kComboVersions)));
  // Version 1 has neither items nor a colour table, 2 has items, and 3 has both. An unknown
  // version skips this step and goes straight to the component's records.
  if (version > 0)
    ReadItemRecords(version == kVersionWithColors, version >= kVersionWithItems);
  const HRESULT result = CUIComponent::UnpackData();
  // A stored colour table rules over the property texts; without one the table is built from the
  // properties. Both directions need the component's data, so this comes after the base call.
  if (version == kVersionWithColors)
    TextAndBackFromColors();
  else
    ColorsFromTextAndBack();
  return result;
}

// ---- CComboBox2 -----------------------------------------------------------------------
CComboBox2::CComboBox2() : CComboBox(true, kComboBox2Version) {
  UESet(kComboInputs, static_cast<int>(std::size(kComboInputs)));
}

// The list is a child of the host window and goes with it, so the handle may no longer name a
// window.
CComboBox2::~CComboBox2() {
  if (holding_ && IsWindow(holding_))
    DestroyWindow(holding_);
}

DWORD CComboBox2::CreationStyle() const { return kCombo2Style | (GetBoolProperty(kPropSort) ? CBS_SORT : 0); }

// Differs from the creation style by WS_VSCROLL alone: 0x50210603 settles to 0x50010603, each with
// the sort bit if Sort is on.
DWORD CComboBox2::SettledStyle() const {
  return kCombo2SettledStyle | (GetBoolProperty(kPropSort) ? CBS_SORT : 0);
}

// Const because ItemWindow() needs it, hence the mutable handle. Without a host window no list can
// be made and holding_ stays null, so callers have to test it.
void CComboBox2::EnsureHoldingList() const {
  HWND host = GetHwnd(SHELL_VIEW);
  if (holding_ && IsWindow(holding_)) {
    // A list that outlived a change of host moves to the new one, otherwise it would be destroyed
    // together with the old window.
    if (host && GetParent(holding_) != host)
      SetParent(holding_, host);
    return;
  }
  holding_ = nullptr;
  if (!host)
    return;
  const DWORD style = kHoldingListStyle | (GetBoolProperty(kPropSort) ? CBS_SORT : 0);
  holding_ = CreateWindowExA(0, "COMBOBOX", "", style, 0, 0, 0, 0, host, nullptr, tolq::ModuleInstance(), nullptr);
}

// The control comes first, since it holds the current items while it exists. The result is null
// when there is neither a control nor a host window.
HWND CComboBox2::ItemWindow() const {
  if (HWND control = Control())
    return control;
  EnsureHoldingList();
  return holding_;
}

void CComboBox2::OnGUIMessage(GUIMESSAGE* msg) {
  if (msg->Message == GUIMSG_ATTACHHOST)
    EnsureHoldingList();
  CComboBox::OnGUIMessage(msg);
}

// With SaveContent off the items move over from the holding list. With it on they come from the
// saved items, which stay in place here, unlike in the base class.
void CComboBox2::FillNewControl(HWND control) {
  if (!GetBoolProperty(kPropSaveContent)) {
    EnsureHoldingList();
    if (!holding_)
      return;
    for (const ListItem& item : ReadListItems(holding_, kComboMessages)) {
      // A sorted box puts the string where it belongs, so the datum must go to the returned index
      // and not to a running count. A negative result means the string was not added.
      const LRESULT at = SendMessageA(control, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.text.c_str()));
      if (at >= 0)
        SendMessageA(control, CB_SETITEMDATA, static_cast<WPARAM>(at), item.datum);
    }
    // The selection travels as an index and so relies on both lists having the same order. With
    // nothing selected CB_GETCURSEL gives -1, and CB_SETCURSEL with -1 clears the selection.
    SendMessageA(control, CB_SETCURSEL, static_cast<WPARAM>(SendMessageA(holding_, CB_GETCURSEL, 0, 0)), 0);
    SendMessageA(holding_, CB_RESETCONTENT, 0, 0);
  } else if (!SavedItems().empty()) {
    AddSavedItems(control, false);
    SendMessageA(control, CB_SETCURSEL, static_cast<WPARAM>(remembered_), 0);
  }
}

// Saves the items before the base destroys the control that holds them. Without a control the
// holding list is left alone, since it is then the only store.
int CComboBox2::DestroyObjectWindow() {
  if (HWND control = Control()) {
    EnsureHoldingList();
    if (holding_) {
      // The list may still have entries, as a fill from the saved items does not empty it; they
      // would otherwise appear twice.
      SendMessageA(holding_, CB_RESETCONTENT, 0, 0);
      for (const ListItem& item : ReadListItems(control, kComboMessages)) {
        const LRESULT at = SendMessageA(holding_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.text.c_str()));
        if (at >= 0)
          SendMessageA(holding_, CB_SETITEMDATA, static_cast<WPARAM>(at), item.datum);
      }
      SendMessageA(holding_, CB_SETCURSEL, static_cast<WPARAM>(SendMessageA(control, CB_GETCURSEL, 0, 0)), 0);
    }
  }
  return CComboBox::DestroyObjectWindow();
}

void CComboBox2::ApplyProperty(int id, const VARIANT& value) {
  if (id == kPropSort && holding_ && IsWindow(holding_)) {
    const DWORD style = static_cast<DWORD>(GetWindowLongA(holding_, GWL_STYLE));
    SetWindowLongA(holding_, GWL_STYLE,
                   static_cast<LONG>(VariantIsOn(value) ? (style | CBS_SORT) : (style & ~static_cast<DWORD>(CBS_SORT))));
  }
  CComboBox::ApplyProperty(id, value);
}

void CComboBox2::SelectItem(int index) {
  CComboBox::SelectItem(index);
  // The index counts from 1 and CB_SETCURSEL from 0: item 1 is remembered as 0, and 0 becomes -1,
  // no selection. FillNewControl uses the value when it adds saved items.
  remembered_ = index - 1;
}

void CComboBox2::InitPropertyPage(HWND page) {
  CComboBox::InitPropertyPage(page);
  ItemsToPageEdit(page, IDC_CO_ITEMS);
}

int CComboBox2::OnPropertyPageMessage(HWND page, UINT msg, WPARAM wParam, LPARAM lParam) {
  MarkItemsEdited(page, msg, wParam, IDC_CO_ITEMS, IDC_CO_SAVECONTENT);
  return CComboBox::OnPropertyPageMessage(page, msg, wParam, lParam);
}

int CComboBox2::ApplyPropertyPage(HWND page) {
  // The base goes first, so the check boxes, SaveContent among them, are already stored when the
  // item lines are taken.
  CComboBox::ApplyPropertyPage(page);
  PageEditToItems(page, IDC_CO_ITEMS, IDC_CO_SAVECONTENT);
  return 1;
}

}  // namespace tolq::ui
