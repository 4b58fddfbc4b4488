/*
 * Drives a Windows list box as a component in two variants, the second with a 32-bit datum per
 * item. Item inputs go mostly to CItemList; this code adds the selected-items array, the window,
 * the property page and the stored state. A changed creation style passes from ApplyProperty to
 * RecreateControl, and AfterRecreation then restores what the new control lacks. The second class
 * reuses the first by replacing hooks such as SelectedItems and KeepsSavedItems. A stored block
 * starts with a version text, which decides in UnpackData how items and colours are read.
 */
#include "ListBox.h"

#include <iterator>
#include <string>
#include <vector>

#include "framework/Module.h"
#include "engine/include/TolqMessages.h"
#include "UiRes.h"

namespace tolq::ui {
namespace {

constexpr char kListboxVersion[] = "Version 01.0004";
constexpr char kListbox2Version[] = "Version 01.0003";
// The order matters: UnpackData compares the number it gets for a stored version with 3 and 4, the
// one-based places of the last two texts here. "Version 01.0002" therefore counts as 2, and a new
// version belongs at the end.
constexpr const char* kListVersions[] = {"Version 01.0001", "Version 01.0002", kListbox2Version, kListboxVersion};
constexpr int kVersionWithItems = 3;
constexpr int kListboxColorVersion = 4;
constexpr int kNoColorVersion = 0;
constexpr RECT kListRect{0, 0, 100, 120};
constexpr DWORD kListStyle = WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOTIFY;
constexpr DWORD kListExStyle = WS_EX_WINDOWEDGE | WS_EX_CLIENTEDGE;
static_assert(kListStyle == 0x50200001 && kListExStyle == 0x300);

// Control ids of the page that dialog 136 does not hold; the transfers skip them.
constexpr int kAbsentNotify = 1225, kAbsentBorder = 1233, kAbsentNoRedraw = 1234, kAbsentWantsKeys = 1235,
              kAbsentDisableNoScroll = 1236, kAbsentTransparent = 1242, kAbsentRightAligned = 1245,
              kAbsentColumns = 1228, kAbsentTabIndex = 1230;

const PropertyDefault kListProperties[] = {
    {"BackColor", kTypeInteger, "-1", kSettable, kPropBackColor},
    {"Enabled", kTypeBool, "1", kSettable, kPropEnabled},
    {"Font", kTypeFont, "NULL", kSettable, kPropFont},
    {"Visible", kTypeBool, "1", kSettable, kPropVisible},
    {"Sort", kTypeBool, "1", kSettable, kPropSort},
    {"Notify", kTypeBool, "1", kFixed, kPropNotify},
    {"Horizontal Scroll", kTypeBool, "0", kSettable, kPropHorizontalScroll},
    {"Vertical Scroll", kTypeBool, "1", kSettable, kPropVerticalScroll},
    {"Columns", kTypeInteger, "0", kFixed, kPropColumns},
    {"TabIndex", kTypeInteger, "0", kFixed, kPropTabIndex},
    {"TabStop", kTypeBool, "1", kSettable, kPropTabStop},
    {"Group", kTypeBool, "0", kSettable, kPropGroup},
    {"Border", kTypeBool, "0", kFixed, kPropBorder},
    {"NoRedraw", kTypeBool, "0", kFixed, kPropNoRedraw},
    {"WantsKeyInput", kTypeBool, "0", kFixed, kPropWantsKeyInput},
    {"DisableNoScroll", kTypeBool, "0", kFixed, kPropDisableNoScroll},
    {"NoIntegralHeight", kTypeBool, "1", kSettable, kPropNoIntegralHeight},
    {"NoData", kTypeBool, "0", kFixed, kPropNoData},
    {"ClientEdge", kTypeBool, "1", kSettable, kPropClientEdge},
    {"StaticEdge", kTypeBool, "0", kSettable, kPropStaticEdge},
    {"ModalFrame", kTypeBool, "0", kSettable, kPropModalFrame},
    {"MultiSelect", kTypeInteger, "0", kSettable, kPropMultiSelect},
    {"Transparent", kTypeBool, "0", kFixed, kPropTransparent},
    {"AcceptFiles", kTypeBool, "0", kFixed, kPropAcceptFiles},
    {"LeftScrollbar", kTypeBool, "0", kSettable, kPropListLeftScrollbar},
    {"RightAlignedText", kTypeBool, "0", kFixed, kPropRightAligned},
    {"NoParentNotify", kTypeBool, "0", kFixed, kPropNoParentNotify},
    {"TextColor", kTypeUnsigned, "0", kSettable, kPropTextColor},
    {"SaveContent", kTypeBool, "0", kSettable, kPropSaveContent},
    {"InsertMode", kTypeInteger, "0", kSettable, kPropInsertMode},
    {"AutoFocusAfterInsert", kTypeBool, "0", kSettable, kPropAutoFocusAfterInsert},
};
static_assert(std::size(kListProperties) == 31);

// Properties that stand for one window style bit which is switched on the existing control. Sort
// and MultiSelect are not here, because a list box takes those styles only at creation;
// ApplyProperty makes the control again for them.
constexpr StyleBit kListStyles[] = {
    {kPropClientEdge, GWL_EXSTYLE, WS_EX_CLIENTEDGE},       {kPropStaticEdge, GWL_EXSTYLE, WS_EX_STATICEDGE},
    {kPropModalFrame, GWL_EXSTYLE, WS_EX_DLGMODALFRAME},    {kPropListLeftScrollbar, GWL_EXSTYLE, WS_EX_LEFTSCROLLBAR},
    {kPropHorizontalScroll, GWL_STYLE, WS_HSCROLL},         {kPropVerticalScroll, GWL_STYLE, WS_VSCROLL},
    {kPropTabStop, GWL_STYLE, WS_TABSTOP},                  {kPropGroup, GWL_STYLE, WS_GROUP},
    {kPropNoIntegralHeight, GWL_STYLE, LBS_NOINTEGRALHEIGHT},
};

constexpr PageCheck kListChecks[] = {
    {IDC_LB_ENABLED, kPropEnabled},         {IDC_LB_VISIBLE, kPropVisible},
    {IDC_LB_CLIENTEDGE, kPropClientEdge},   {IDC_LB_STATICEDGE, kPropStaticEdge},
    {IDC_LB_MODALFRAME, kPropModalFrame},   {IDC_LB_HSCROLL, kPropHorizontalScroll},
    {IDC_LB_VSCROLL, kPropVerticalScroll},  {IDC_LB_TABSTOP, kPropTabStop},
    {IDC_LB_GROUP, kPropGroup},             {IDC_LB_SORT, kPropSort},
    {IDC_LB_AUTOFOCUS, kPropAutoFocusAfterInsert}, {IDC_LB_LEFTSCROLLBAR, kPropListLeftScrollbar},
    {IDC_LB_SAVECONTENT, kPropSaveContent}, {IDC_LB_MULTISELECT, kPropMultiSelect},
    {kAbsentNotify, kPropNotify},           {kAbsentBorder, kPropBorder},
    {kAbsentNoRedraw, kPropNoRedraw},       {kAbsentWantsKeys, kPropWantsKeyInput},
    {kAbsentDisableNoScroll, kPropDisableNoScroll}, {kAbsentTransparent, kPropTransparent},
    {kAbsentRightAligned, kPropRightAligned},
};

// The position gives the input number: the first entry is input 7, so SendSelectedItems in fifth
// place is input 11. An entry inserted anywhere but at the end would renumber the inputs behind
// it.
const OBJ_PROC kListInputs[] = {
    ToObjProc(&CItemList::IN_InsertItem),     ToObjProc(&CItemList::IN_DeleteItem),
    ToObjProc(&CItemList::IN_DeleteAllItems), ToObjProc(&CItemList::IN_SetInsertMode),
    ToObjProc(&CListbox::IN_SendSelectedItems), ToObjProc(&CItemList::IN_SendItemCount),
    ToObjProc(&CItemList::IN_SelectItem),
};

constexpr ItemListOutputs kListOutputs{CListbox::kOutputSelection, CListbox::kOutputRead, CListbox::kOutputCount};

// The array value of output 5 with elements of type E.
template <class E>
void SendItemArray(CElemObjectBase& sender, int output, std::vector<E>& elements) {
  std::int32_t count = static_cast<std::int32_t>(elements.size());
  // One dimension of size count, followed by the elements. Both pointers refer to memory of this
  // call and its caller, so the array is valid only until MessageFromElObj returns.
  struct {
    std::int32_t dimensions;
    std::int32_t* sizes;
    void* elements;
  } array{1, &count, elements.data()};
  // One integer and two pointers make 12 bytes only where a pointer has 4 bytes; a 64-bit build
  // stops here.
  static_assert(sizeof array == 12);
  sender.MessageFromElObj(output, &array, sizeof array);
}

}  // namespace

// ---- CListbox -------------------------------------------------------------------------
CListbox::CListbox() : CListbox(false, kListboxVersion, kListboxColorVersion) {
  UESet(kListInputs, static_cast<int>(std::size(kListInputs)));
}

CListbox::CListbox(bool withData, const char* version, int colorVersion)
    : CItemList(kListMessages, withData, kListOutputs), version_(version), colorVersion_(colorVersion) {
  SetInitialRect(kListRect);
  SetTypeCaption(tolq::LoadText(IDS_TYPE_LISTBOX).c_str());
  SetProperties(kListProperties, static_cast<int>(std::size(kListProperties)));
  InitTextAndBackColors(COLOR_WINDOW);
}

void CListbox::IN_SendSelectedItems(void*) { SendSelectedItems(); }

void CListbox::OnCreateWindow() {
  const DWORD style = kListStyle | (GetIntProperty(kPropMultiSelect) != 0 ? LBS_EXTENDEDSEL : 0) |
                      (GetBoolProperty(kPropSort) ? LBS_SORT : 0);
  HWND control = CreateControl("LISTBOX", kListBoxClass, "", style, kListExStyle);
  if (!control)
    return;
  // CListbox drops its saved list once the control has the items, so a control created later does
  // not get them again. CListbox2 keeps the list, because its KeepsSavedItems returns true, and
  // adds the items at each creation.
  if (GetBoolProperty(kPropSaveContent) && !SavedItems().empty()) {
    AddSavedItems(control, true);
    if (!KeepsSavedItems())
      ForgetSavedItems();
  }
  if (GetBoolProperty(kPropVisible))
    ShowWindow(control, SW_SHOW);
}

void CListbox::OnGUIMessage(GUIMESSAGE* msg) {
  if (HandleMenu(msg, IDM_LISTBOX, IDC_LIST_PROPERTIES, IDC_LIST_CLEAR))
    return;
  const bool doubleClick = IsOwnNotification(msg, LBN_DBLCLK);
  if (doubleClick || IsOwnNotification(msg, LBN_SELCHANGE)) {
    HWND control = Control();
    // LB_ERR means that there is no current item, and then nothing is sent. In extended selection
    // LB_GETCURSEL gives the item with the focus, so one item goes out however many are selected.
    const LRESULT selected = SendMessageA(control, LB_GETCURSEL, 0, 0);
    if (selected != LB_ERR)
      SendItem(doubleClick ? kOutputDoubleClick : kOutputSelection, control, static_cast<int>(selected));
  }
  CUIComponent::OnGUIMessage(msg);
}

// LB_SETSEL works only on a list with multiple selection and scrolls the item into view. Clearing
// the selection right after keeps that position but leaves the item unselected, even if it was
// selected before. r must be a real index, since -1 would address the whole list.
void CListbox::FocusItem(HWND list, LRESULT r) {
  if (GetIntProperty(kPropMultiSelect) == 0) {
    CItemList::FocusItem(list, r);
    return;
  }
  SendMessageA(list, LB_SETSEL, TRUE, r);
  SendMessageA(list, LB_SETSEL, FALSE, r);
}

// LB_GETSELCOUNT answers LB_ERR for a single-selection list, so without extended selection the
// result is empty and SendSelectedItems sends nothing.
std::vector<int> CListbox::SelectedItems() const {
  HWND control = Control();
  const LRESULT count = control ? SendMessageA(control, LB_GETSELCOUNT, 0, 0) : LB_ERR;
  if (count <= 0)
    return {};
  std::vector<int> indexes(static_cast<std::size_t>(count));
  const LRESULT got = SendMessageA(control, LB_GETSELITEMS, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(indexes.data()));
  indexes.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  return indexes;
}

void CListbox::SendSelectedItems() {
  HWND control = Control();
  const std::vector<int> selected = SelectedItems();
  // An empty selection sends no output at all, not an empty array. This also covers a missing
  // control, for which SelectedItems returns an empty vector, so control is valid below.
  if (selected.empty())
    return;
  // The texts are read completely before the first element is built: the elements hold c_str()
  // pointers into this vector, which must neither grow nor go away until the array is sent.
  std::vector<std::string> texts(selected.size());
  for (std::size_t i = 0; i < selected.size(); ++i)
    ReadListItem(control, kListMessages, selected[i], &texts[i]);
  if (WithData()) {
    std::vector<ItemDataInput> elements;
    // Indexes leave one-based: with items 0 and 2 selected the elements carry 1 and 3. The datum
    // is still fetched with the zero-based index.
    for (std::size_t i = 0; i < selected.size(); ++i)
      elements.push_back({static_cast<std::int32_t>(texts[i].size()), texts[i].c_str(), selected[i] + 1,
                          static_cast<std::int32_t>(SendMessageA(control, LB_GETITEMDATA, static_cast<WPARAM>(selected[i]), 0))});
    SendItemArray(*this, kOutputSelected, elements);
  } else {
    std::vector<ItemInput> elements;
    for (std::size_t i = 0; i < selected.size(); ++i)
      elements.push_back({static_cast<std::int32_t>(texts[i].size()), texts[i].c_str(), selected[i] + 1});
    SendItemArray(*this, kOutputSelected, elements);
  }
}

void CListbox::ApplyProperty(int id, const VARIANT& value) {
  const bool on = VariantIsOn(value);
  if (ApplyStyleBit(kListStyles, id, on)) {
    if (id == kPropHorizontalScroll)
      AfterRecreation();
    return;
  }
  HWND control = Control();
  if (id != kPropSort && id != kPropMultiSelect) {
    CItemList::ApplyProperty(id, value);
    return;
  }
  if (!control)
    return;
  // Both are creation styles of a list box: a change makes the control again.
  const DWORD bit = id == kPropSort ? LBS_SORT : LBS_EXTENDEDSEL;
  const bool wanted = id == kPropSort ? on : GetIntProperty(kPropMultiSelect) != 0;
  // MultiSelect switched on turns a style of 0x50200001 into 0x50200801. If the bit already has
  // the wanted value, the control is kept, and with it the selection.
  const DWORD style = static_cast<DWORD>(GetWindowLongA(control, GWL_STYLE));
  const DWORD newStyle = wanted ? (style | bit) : (style & ~bit);
  // A new selection style: the first list adds its items again (a sorting control sorts
  // them), the second keeps each item at its place.
  const bool sortAgain = id == kPropSort ? on : (!WithData() && (newStyle & LBS_SORT) != 0);
  if (newStyle != style && RecreateControl("LISTBOX", kListBoxClass, newStyle, sortAgain))
    AfterRecreation();
}

// ---- Pages ----------------------------------------------------------------------------
void CListbox::AddPropertyPages(PROPSHEETPAGE** pages, int* count) { AddPropertiesPages(pages, count, IDD_LISTBOX); }

void CListbox::InitPropertyPage(HWND page) {
  PropertyToPageComboList(page, IDC_LB_MODE, kPropInsertMode, IDS_INSERT_MODES);
  PropertiesToPageChecks(page, kListChecks);
  PropertyToPageText(page, kAbsentColumns, kPropColumns);
  PropertyToPageText(page, kAbsentTabIndex, kPropTabIndex);
}

int CListbox::OnPropertyPageMessage(HWND page, UINT msg, WPARAM wParam, LPARAM) {
  return OnFontButton(page, msg, wParam, IDC_LB_FONT);
}

int CListbox::ApplyPropertyPage(HWND page) {
  SetChanged();
  PageChecksToProperties(page, kListChecks);
  PageTextToProperty(page, kAbsentColumns, kPropColumns);
  PageTextToProperty(page, kAbsentTabIndex, kPropTabIndex);
  PageComboToProperty(page, IDC_LB_MODE, kPropInsertMode);
  TextAndBackFromColors();
  return 1;
}

// ---- State ----------------------------------------------------------------------------
HRESULT CListbox::PackData() {
  WriteVersion(version_);
  return CItemList::PackData();
}

HRESULT CListbox::UnpackData() {
  const int version = ReadVersionNumber(kListVersions, WithData() ? kVersionWithItems : kListboxColorVersion);
  // A result of 0 reads no item records. For versions 1 and 2 the second argument is false, from 3
  // on it is true. The items are stored ahead of the component's own records, so they must be read
  // before CUIComponent takes its turn.
  if (version > 0)
    ReadItemRecords(true, version >= kVersionWithItems);
  const HRESULT result = CUIComponent::UnpackData();
  // The test against 0 is needed for CListbox2, whose colorVersion_ is 0: without it version 0
  // would match and take the colours from a table that was not read. For CListbox only version 4
  // uses the stored table; the others fill the table from the properties.
  if (version != 0 && version == colorVersion_)
    TextAndBackFromColors();
  else
    ColorsFromTextAndBack();
  return result;
}

// ---- CListbox2 ------------------------------------------------------------------------
CListbox2::CListbox2() : CListbox(true, kListbox2Version, kNoColorVersion) {
  UESet(kListInputs, static_cast<int>(std::size(kListInputs)));
}

LRESULT CListbox2::InsertAtEnd(HWND list, const char* text) {
  return InsertAtIndex(list, static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0)), text);
}

std::vector<int> CListbox2::SelectedItems() const {
  HWND control = Control();
  if (!control)
    return {};
  // The control's real style decides here, not the property. In single selection LB_GETSELCOUNT
  // would fail, so LB_GETCURSEL supplies the one index.
  if (static_cast<DWORD>(GetWindowLongA(control, GWL_STYLE)) & LBS_EXTENDEDSEL)
    return CListbox::SelectedItems();
  const LRESULT selected = SendMessageA(control, LB_GETCURSEL, 0, 0);
  if (selected == LB_ERR)
    return {};
  return {static_cast<int>(selected)};
}

// A newly made list box has a scroll width of 0, so the 400 pixels must be set again; without them
// a horizontal scroll bar has nothing to scroll.
void CListbox2::AfterRecreation() {
  if (HWND control = Control())
    SendMessageA(control, LB_SETHORIZONTALEXTENT, kHorizontalExtent, 0);
}

void CListbox2::InitPropertyPage(HWND page) {
  CListbox::InitPropertyPage(page);
  ItemsToPageEdit(page, IDC_LB_ITEMS);
}

int CListbox2::OnPropertyPageMessage(HWND page, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Looks at the message without consuming it, so the base still gets it for the font button.
  MarkItemsEdited(page, msg, wParam, IDC_LB_ITEMS, IDC_LB_SAVECONTENT);
  return CListbox::OnPropertyPageMessage(page, msg, wParam, lParam);
}

int CListbox2::ApplyPropertyPage(HWND page) {
  CListbox::ApplyPropertyPage(page);
  PageEditToItems(page, IDC_LB_ITEMS, IDC_LB_SAVECONTENT);
  return 1;
}

}  // namespace tolq::ui
