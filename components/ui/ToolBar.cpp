/*
 * Keeps a list of button records with their tooltip texts and mirrors it into a system toolbar
 * control. The list is the master copy: loading, the property pages, a new image list and a
 * restored backup all change the members first and then call RebuildButtons, which empties the
 * control and fills it again. Inputs set or ask for the state of one button, while clicks and
 * tooltip requests come back through OnGUIMessage. Outside this class a button is known by its
 * plain id; in the record and in the control it carries that id plus kToolbarCommandBase. The
 * chosen button of the pages, current_, counts from 1, and 0 means that there is none.
 */
#include "ToolBar.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "ImageList.h"
#include "framework/Module.h"
#include "Pictures.h"
#include "framework/StateBuffer.h"
#include "engine/include/TolqMessages.h"
#include "UiRes.h"

namespace tolq::ui {
namespace {

constexpr char kVersion[] = "Version 01.0000";
constexpr int kNumberFieldSize = 10;  // 9 characters

// The defaults are texts. Once applied by OnCreateWindow they give a visible bar at the upper edge
// with its tooltips switched off.
const PropertyDefault kToolbarProperties[] = {
    {"Visible", kTypeBool, "1", kSettable, kPropVisible},
    {"Tooltips", kTypeBool, "0", kSettable, kPropTooltips},
    {"Align", kTypeInteger, "0", kSettable, kPropBarAlign},
    {"ItemCount", kTypeInteger, "0", kSettable, kPropItemCount},
};

const OBJ_PROC kToolbarInputs[] = {ToObjProc(&CSymbolleiste::IN_SetState), ToObjProc(&CSymbolleiste::IN_SetImageList),
                                   ToObjProc(&CSymbolleiste::IN_GetState)};

// Ties one check box to one state bit. ShowCurrentButton and OnPropertyPageMessage both go through
// this table, so the two directions of the translation stay in step.
struct StateCheck {
  int control;
  BYTE state;
  bool inverse;  // checked means the bit is clear
};
constexpr StateCheck kStateChecks[] = {
    {IDC_TB_BTN_VISIBLE, TBSTATE_HIDDEN, true},
    {IDC_TB_BTN_ENABLED, TBSTATE_ENABLED, false},
    {IDC_TB_BTN_CHECKED, TBSTATE_CHECKED, false},
};
// Controls of one button that a separator does not use.
constexpr int kButtonFields[] = {IDC_TB_BTN_ID,      IDC_TB_BTN_COMMAND, IDC_TB_BTN_IMAGE, IDC_TB_BTN_VISIBLE,
                                 IDC_TB_BTN_ENABLED, IDC_TB_BTN_CHECKED, IDC_TB_BTN_TOOLTIP};

// Nine characters at most are read, so the largest input, 999999999, still fits an int. Text that
// does not start with a number gives 0.
int ReadNumber(HWND page, int control) {
  char text[kNumberFieldSize] = {};
  GetDlgItemTextA(page, control, text, sizeof text);
  return std::atoi(text);
}

std::string ReadText(HWND page, int control) {
  const int length = GetWindowTextLengthA(GetDlgItem(page, control));
  // One character more than the length, for the terminator that GetDlgItemTextA writes. The
  // reported length may exceed the real text, hence the cut at the first zero afterwards.
  std::string text(static_cast<std::size_t>(std::max(length, 0)) + 1, '\0');
  GetDlgItemTextA(page, control, text.data(), static_cast<int>(text.size()));
  text.resize(std::strlen(text.c_str()));
  return text;
}

// Every command of a menu and its submenus, depth first: {text, id}.
void CollectMenuCommands(HMENU menu, HWND combo, int depth) {
  // A failed call gives -1, so the loop does not run. The depth limit ends the descent after 16
  // levels.
  const int count = GetMenuItemCount(menu);
  for (int i = 0; i < count && depth < 16; ++i) {
    if (HMENU sub = GetSubMenu(menu, i)) {
      CollectMenuCommands(sub, combo, depth + 1);
      continue;
    }
    if (GetMenuState(menu, i, MF_BYPOSITION) & MF_SEPARATOR)
      continue;
    char text[128] = {};
    GetMenuStringA(menu, i, text, sizeof text, MF_BYPOSITION);
    // A sorted combo box may place the text elsewhere than at the end, so the id is attached to
    // the index the box returns and not to i.
    const LRESULT entry = SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    // The plain id is stored, without the command base, because ShowCurrentButton and the
    // selection handler compare and use it in that form.
    SendMessageA(combo, CB_SETITEMDATA, entry, static_cast<LPARAM>(GetMenuItemID(menu, i) - kToolbarCommandBase));
  }
}

}  // namespace

// Replaces just the three bits a caller can control and keeps the others, such as TBSTATE_WRAP.
// Example: current 0x25 (wrap, enabled, checked) with visible and enabled asked for gives 0x24.
// Visibility is stored the other way round, as a hidden bit that is set when kButtonVisible is
// missing.
BYTE ToolbarState(BYTE current, int bits) {
  BYTE state = current & ~(TBSTATE_HIDDEN | TBSTATE_ENABLED | TBSTATE_CHECKED);
  if (!(bits & kButtonVisible))
    state |= TBSTATE_HIDDEN;
  if (bits & kButtonEnabled)
    state |= TBSTATE_ENABLED;
  if (bits & kButtonChecked)
    state |= TBSTATE_CHECKED;
  return state;
}

// The reverse of ToolbarState for the same three bits; other bits of the control's state are
// dropped.
int ButtonStateBits(BYTE state) {
  return ((state & TBSTATE_HIDDEN) ? 0 : kButtonVisible) | ((state & TBSTATE_ENABLED) ? kButtonEnabled : 0) |
         ((state & TBSTATE_CHECKED) ? kButtonChecked : 0);
}

// Returns the index actually used, counted from 0, after forcing the position into the list: with
// 3 buttons, 9 becomes 3 and the new one goes to the end.
int InsertToolbarButton(ToolbarButtons* buttons, int position) {
  position = std::clamp(position, 0, static_cast<int>(buttons->size()));
  int highest = -1;
  for (const ToolbarButton& button : *buttons)
    highest = std::max(highest, button.record.command - kToolbarCommandBase);
  ToolbarButton button{};
  // The new id is one above the highest in use: ids 0, 1 and 5 give 6, and an empty list gives 0
  // because the search starts at -1. At the upper limit the highest id is used again, since adding
  // one more would overflow the int.
  button.record.command = (highest < INT_MAX - kToolbarCommandBase ? highest + 1 : highest) + kToolbarCommandBase;
  button.record.state = TBSTATE_ENABLED;
  button.record.style = TBSTYLE_BUTTON;
  buttons->insert(buttons->begin() + position, button);
  return position;
}

CSymbolleiste::CSymbolleiste() {
  UESet(kToolbarInputs, static_cast<int>(std::size(kToolbarInputs)));
  SetTypeCaption(tolq::LoadText(IDS_TYPE_TOOLBAR).c_str());
  SetProperties(kToolbarProperties, static_cast<int>(std::size(kToolbarProperties)));
}

CSymbolleiste::~CSymbolleiste() {
  // Takes the image list away from the control, which does not own it; the list was handed in from
  // outside through IN_SetImageList.
  if (HWND control = Control())
    SendMessageA(control, TB_SETIMAGELIST, 0, 0);
}

void CSymbolleiste::IN_SetState(void* data) {
  if (const auto* input = static_cast<const ButtonStateInput*>(data))
    SetButtonState(input->id, input->state);
}

void CSymbolleiste::IN_SetImageList(void* data) {
  if (!data)
    return;
  const auto list = reinterpret_cast<HIMAGELIST>(static_cast<INT_PTR>(*static_cast<const int*>(data)));
  // Only lists the library's image list components issued: any other number is no list.
  if (IsIssuedImageList(list))
    SetImageList(list);
}

void CSymbolleiste::IN_GetState(void* data) {
  if (data)
    GetButtonState(*static_cast<const int*>(data));
}

void CSymbolleiste::SetButtons(ToolbarButtons buttons) {
  buttons_ = std::move(buttons);
  // Choose the first button, or none when the list is empty; Current relies on this range.
  current_ = buttons_.empty() ? 0 : 1;
  RebuildButtons();
}

void CSymbolleiste::OnCreateWindow() {
  // The bar is created without buttons or bitmap; RebuildButtons adds the buttons below.
  // TBSTYLE_TOOLTIPS is set whatever the property says, so that a tooltip window exists for
  // ApplyProperty to switch on and off.
  HWND control = CreateToolbarEx(GetHwnd(SHELL_VIEW), WS_CHILD | WS_VISIBLE | WS_BORDER | TBSTYLE_TOOLTIPS | CCS_TOP,
                                 0, 0, nullptr, 0, nullptr, 0, width_, height_, width_, height_, sizeof(TBBUTTON));
  if (!control)
    return;
  RECT client{};
  GetClientRect(control, &client);
  // The control has to be registered before the two calls at the end, as ApplyProperty and
  // RebuildButtons return at once when Control() gives none.
  SetObjectWindow(control, &client, SHELL_VIEW);
  if (HWND tips = reinterpret_cast<HWND>(SendMessageA(control, TB_GETTOOLTIPS, 0, 0)))
    SetWindowPos(tips, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  ApplyAllProperties();
  RebuildButtons();
}

int CSymbolleiste::DestroyObjectWindow() {
  // Detach the image list while the window still exists, before the base class takes the window
  // down.
  if (HWND control = Control())
    SendMessageA(control, TB_SETIMAGELIST, 0, 0);
  return CUIComponent::DestroyObjectWindow();
}

// Brings the control in line with buttons_, width_ and height_. Without a control it does nothing,
// so it may be called after any change of the members; OnCreateWindow makes up for it later.
void CSymbolleiste::RebuildButtons() {
  HWND control = Control();
  if (!control)
    return;
  // Deletes the button at index 0 until the control reports failure, which means that none is
  // left.
  while (SendMessageA(control, TB_DELETEBUTTON, 0, 0)) {
  }
  SendMessageA(control, TB_SETBUTTONSIZE, 0, MAKELPARAM(width_, height_));
  SendMessageA(control, TB_SETBITMAPSIZE, 0, MAKELPARAM(width_, height_));
  SendMessageA(control, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
  for (const ToolbarButton& button : buttons_) {
    TBBUTTON record{};
    // The bytes are copied as they are, so the stored record must have the layout of TBBUTTON. A
    // change to either its fields or their order breaks both the control and saved diagrams.
    std::memcpy(&record, &button.record, sizeof record);
    SendMessageA(control, TB_ADDBUTTONSA, 1, reinterpret_cast<LPARAM>(&record));
  }
  RefreshFrame(control);
}

void CSymbolleiste::ApplyProperty(int id, const VARIANT& value) {
  HWND control = Control();
  if (!control || FindProperty(id) < 0)
    return;
  const bool on = VariantIsOn(value);
  switch (id) {
    case kPropVisible:
      ShowWindow(control, on ? SW_SHOW : SW_HIDE);
      break;
    case kPropBarAlign: {
      // CCS_BOTTOM is 3 and contains the bit of CCS_TOP, which is 1. Both are cleared first;
      // otherwise a change from bottom to top would leave 3 and the bar would stay at the bottom.
      DWORD style = static_cast<DWORD>(GetWindowLongA(control, GWL_STYLE)) & ~(CCS_TOP | CCS_BOTTOM);
      style |= on ? CCS_BOTTOM : CCS_TOP;
      SetWindowLongA(control, GWL_STYLE, static_cast<LONG>(style));
      RefreshFrame(control);
      break;
    }
    case kPropTooltips:
      if (HWND tips = reinterpret_cast<HWND>(SendMessageA(control, TB_GETTOOLTIPS, 0, 0)))
        SendMessageA(tips, TTM_ACTIVATE, on, 0);
      break;
    default:
      break;
  }
}

void CSymbolleiste::SetButtonState(int id, int state) {
  // Added in 64 bits, so that an id near the limits of int is recognised as out of range instead
  // of overflowing.
  const long long command = static_cast<long long>(id) + kToolbarCommandBase;
  if (command > INT_MAX || command < INT_MIN)
    return;
  auto found = std::find_if(buttons_.begin(), buttons_.end(),
                            [command](const ToolbarButton& button) { return button.record.command == command; });
  if (found == buttons_.end())
    return;
  HWND control = Control();
  BYTE current = found->record.state;
  // The control's own state is preferred to the record's because it may hold bits that changed
  // since the last rebuild. A negative answer means the control has no such button, and the
  // record's state is used.
  if (control) {
    const LRESULT shown = SendMessageA(control, TB_GETSTATE, static_cast<WPARAM>(command), 0);
    if (shown >= 0)
      current = static_cast<BYTE>(shown);
  }
  const BYTE next = ToolbarState(current, state);
  if (control)
    SendMessageA(control, TB_SETSTATE, static_cast<WPARAM>(command), MAKELPARAM(next, 0));
  // Stored in the record as well, so that the next rebuild and PackData carry the new state on.
  found->record.state = next;
}

void CSymbolleiste::SetImageList(HIMAGELIST list) {
  imageList_ = list;
  const int count = ImageList_GetImageCount(list);
  IMAGEINFO info{};
  // The button size follows the last picture of the list: a rectangle from 48 to 64 gives a width
  // of 16. An empty list leaves the former size.
  if (count > 0 && ImageList_GetImageInfo(list, count - 1, &info)) {
    width_ = info.rcImage.right - info.rcImage.left;
    height_ = info.rcImage.bottom - info.rcImage.top;
  }
  // The list goes to the control before the rebuild, so the buttons are added when their pictures
  // are already there.
  if (HWND control = Control())
    SendMessageA(control, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(list));
  RebuildButtons();
}

// Asks the control, not the record, so there is no answer on the output without a window, for an
// unknown id or for one out of range.
void CSymbolleiste::GetButtonState(int id) {
  const long long command = static_cast<long long>(id) + kToolbarCommandBase;
  HWND control = Control();
  if (!control || command > INT_MAX || command < INT_MIN)
    return;
  const LRESULT state = SendMessageA(control, TB_GETSTATE, static_cast<WPARAM>(command), 0);
  if (state == -1)
    return;
  SendInteger(kOutputState, ButtonStateBits(static_cast<BYTE>(state)));
}

void CSymbolleiste::OnDraw(int view, HDC hdc, RECT* drawRect) {
  if (view == SHELL_VIEW && Control())
    InvalidateRect(Control(), nullptr, FALSE);
  CUIComponent::OnDraw(view, hdc, drawRect);
}

int CSymbolleiste::OnRunMode(int runMode) {
  if (HWND control = Control())
    InvalidateRect(control, nullptr, TRUE);
  RunModeHook();
  return CUIComponent::OnRunMode(runMode);
}

void CSymbolleiste::OnGUIMessage(GUIMESSAGE* msg) {
  if (msg->Message == GUIMSG_VIEWCHANGED && msg->intParam == SHELL_VIEW && Control())
    InvalidateRect(Control(), nullptr, FALSE);
  if (msg->Message == GUIMSG_COMMAND && msg->vpParam) {
    const auto* record = static_cast<const ControlNotification*>(msg->vpParam);
    // The tooltip codes are negative numbers held in an unsigned type; the cast makes them
    // comparable with the signed code of the record.
    if (record->code == static_cast<std::int32_t>(TTN_NEEDTEXTA)) {
      if (auto* tip = reinterpret_cast<TOOLTIPTEXTA*>(record->header)) {
        const auto found = std::find_if(buttons_.begin(), buttons_.end(), [tip](const ToolbarButton& button) {
          return static_cast<UINT_PTR>(static_cast<UINT>(button.record.command)) == tip->hdr.idFrom;
        });
        // The tooltip receives a pointer into the button's own string and no copy. That string has
        // to stay unchanged while the control reads it; an unknown button gets no text.
        tip->lpszText = found != buttons_.end() ? const_cast<char*>(found->tooltip.c_str()) : nullptr;
      }
    } else if (record->code == 0 && ValidView(record->view) && GetObjectWindow(record->view) &&
               record->control == GetObjectWindow(SHELL_VIEW)) {
      // Code 0 is a click. The base is taken off again, so a command of base + 3 sends 3.
      SendInteger(kOutputClicked, record->controlId - kToolbarCommandBase);
    }
  }
  CUIComponent::OnGUIMessage(msg);
}

// The order written here is the order UnpackData reads: version, four 16-bit words (button count,
// chosen button, width, height), then for each button its record, the tooltip length and the
// tooltip, and last the base class data.
HRESULT CSymbolleiste::PackData() {
  WriteVersion(kVersion);
  for (int value : {static_cast<int>(buttons_.size()), current_, width_, height_}) {
    const std::uint16_t word = static_cast<std::uint16_t>(value);
    WriteData(&word, sizeof word);
  }
  for (const ToolbarButton& button : buttons_) {
    WriteData(&button.record, sizeof button.record);
    // The length counts the terminator, so "Open" is stored as 5 and an empty tooltip as 1.
    const std::uint16_t length = static_cast<std::uint16_t>(std::min<std::size_t>(button.tooltip.size() + 1, 0xFFFF));
    WriteData(&length, sizeof length);
    WriteData(button.tooltip.c_str(), length);
  }
  return CUIComponent::PackData();
}

HRESULT CSymbolleiste::UnpackData() {
  if (ReadVersion(kVersion)) {
    const void* data = nullptr;
    int length = 0;
    // Starts from no buttons, none chosen and a size of 16 by 16.
    std::uint16_t words[4] = {0, 0, 16, 16};
    for (std::uint16_t& word : words) {
      GetDataPtr(&data, &length);
      tolq::RecordReader(data, length).Read(&word);
    }
    ToolbarButtons buttons;
    for (int i = 0; i < words[0]; ++i) {
      ToolbarButton button{};
      GetDataPtr(&data, &length);
      if (!tolq::RecordReader(data, length).Read(&button.record))
        break;  // fewer records than the count, or one too short
      // Values stored here by an earlier run have no meaning now, and RebuildButtons would pass
      // them on to the control.
      button.record.data = 0;
      button.record.text = 0;
      GetDataPtr(&data, &length);  // the tool tip's stored length: the record's own counts
      GetDataPtr(&data, &length);
      if (data && length > 0)
        button.tooltip.assign(static_cast<const char*>(data),
                              static_cast<std::size_t>(UsableLength(static_cast<const char*>(data), length)));
      buttons.push_back(std::move(button));
    }
    buttons_ = std::move(buttons);
    // The range comes from the buttons really read, not from the stored count: with 3 buttons a
    // stored 7 becomes 3 and a stored 0 becomes 1.
    current_ = buttons_.empty() ? 0 : std::clamp<int>(words[1], 1, static_cast<int>(buttons_.size()));
    // Sizes of 0 or above 32767 fall back to 16, as RebuildButtons packs width and height into 16
    // bits each.
    width_ = words[2] > 0 && words[2] <= SHRT_MAX ? words[2] : 16;
    height_ = words[3] > 0 && words[3] <= SHRT_MAX ? words[3] : 16;
  }
  const HRESULT result = CUIComponent::UnpackData();
  RebuildButtons();
  return result;
}

// ---- Property pages -------------------------------------------------------------------
void CSymbolleiste::AddPropertyPages(PROPSHEETPAGE** pages, int* count) {
  // The titles are members because AddPage is handed bare pointers to their characters, which have
  // to outlast this call.
  buttonsTitle_ = tolq::LoadText(IDS_TB_PAGE_BUTTONS);
  generalTitle_ = tolq::LoadText(IDS_TB_PAGE_GENERAL);
  AddPage(pages, count, IDD_TOOLBAR_BUTTONS, buttonsTitle_.c_str());
  AddPage(pages, count, IDD_TOOLBAR_GENERAL, generalTitle_.c_str());
}

// Gives null when no button is chosen. The pointer leads into the vector, so it must not be used
// after a button was inserted or erased.
ToolbarButton* CSymbolleiste::Current() {
  return current_ >= 1 && current_ <= static_cast<int>(buttons_.size()) ? &buttons_[current_ - 1] : nullptr;
}

void CSymbolleiste::SetIndexRange(HWND page) const {
  HWND upDown = GetDlgItem(page, IDC_TB_BTN_INDEX);
  const int count = static_cast<int>(buttons_.size());
  // The range is set before the position, since the up-down control forces a position into the
  // range it has. An empty list gives 0 to 0.
  SendMessageA(upDown, UDM_SETRANGE32, count ? 1 : 0, count);
  SendMessageA(upDown, UDM_SETPOS32, 0, current_);
}

// Serves both pages, which share the size fields. It overwrites the tooltip field, so callers that
// move to another button save the typed text first.
void CSymbolleiste::ShowCurrentButton(HWND page) {
  SetDlgItemInt(page, IDC_TB_WIDTH, static_cast<UINT>(width_), FALSE);
  SetDlgItemInt(page, IDC_TB_HEIGHT, static_cast<UINT>(height_), FALSE);
  const bool any = !buttons_.empty();
  // The size can be edited just while there are no buttons.
  EnableWindow(GetDlgItem(page, IDC_TB_WIDTH), !any);
  EnableWindow(GetDlgItem(page, IDC_TB_HEIGHT), !any);
  if (!GetDlgItem(page, IDC_TB_BTN_NUMBER))
    return;  // the page "Allgemein"
  ToolbarButton* button = Current();
  for (int control : {IDC_TB_BTN_INDEX, IDC_TB_STYLE_BUTTON, IDC_TB_STYLE_CHECK, IDC_TB_STYLE_SEPARATOR,
                      IDC_TB_BTN_DELETE})
    EnableWindow(GetDlgItem(page, control), button != nullptr);
  if (!button) {
    SetDlgItemTextA(page, IDC_TB_BTN_NUMBER, "");
    SetDlgItemTextA(page, IDC_TB_BTN_ID, "");
    SetDlgItemTextA(page, IDC_TB_BTN_TOOLTIP, "");
    for (int control : kButtonFields)
      EnableWindow(GetDlgItem(page, control), FALSE);
    for (const StateCheck& check : kStateChecks)
      CheckDlgButton(page, check.control, BST_UNCHECKED);
    ShowPreview(page, nullptr);
    return;
  }
  const bool separator = (button->record.style & TBSTYLE_SEP) != 0;
  SetDlgItemInt(page, IDC_TB_BTN_NUMBER, static_cast<UINT>(current_), FALSE);
  SetDlgItemInt(page, IDC_TB_BTN_ID, static_cast<UINT>(button->record.command - kToolbarCommandBase), TRUE);
  SetDlgItemTextA(page, IDC_TB_BTN_TOOLTIP, button->tooltip.c_str());
  HWND combo = GetDlgItem(page, IDC_TB_BTN_COMMAND);
  // Clears the selection first, so that an id that matches no menu command shows an empty choice.
  SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  const int entries = static_cast<int>(SendMessageA(combo, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < entries; ++i)
    if (static_cast<int>(SendMessageA(combo, CB_GETITEMDATA, i, 0)) == button->record.command - kToolbarCommandBase)
      SendMessageA(combo, CB_SETCURSEL, i, 0);
  // CheckRadioButton works on a range of ids, so the three style controls need consecutive ids
  // with the separator last.
  CheckRadioButton(page, IDC_TB_STYLE_BUTTON, IDC_TB_STYLE_SEPARATOR,
                   separator ? IDC_TB_STYLE_SEPARATOR
                             : ((button->record.style & TBSTYLE_CHECK) ? IDC_TB_STYLE_CHECK : IDC_TB_STYLE_BUTTON));
  for (const StateCheck& check : kStateChecks) {
    const bool set = (button->record.state & check.state) != 0;
    // For an inverse row the box is checked when the bit is clear: a set TBSTATE_HIDDEN leaves
    // "visible" unchecked.
    CheckDlgButton(page, check.control, set != check.inverse ? BST_CHECKED : BST_UNCHECKED);
  }
  for (int control : kButtonFields)
    EnableWindow(GetDlgItem(page, control), !separator && (control != IDC_TB_BTN_COMMAND || entries > 0));
  const int images = imageList_ ? ImageList_GetImageCount(imageList_) : 0;
  HWND imageUpDown = GetDlgItem(page, IDC_TB_BTN_IMAGE);
  // Pictures are shown counted from 1 but stored from 0, so image 0 appears as 1. Without pictures
  // both range and position are 0.
  SendMessageA(imageUpDown, UDM_SETRANGE32, images ? 1 : 0, images);
  SendMessageA(imageUpDown, UDM_SETPOS32, 0, images ? button->record.image + 1 : 0);
  ShowPreview(page, button);
}

// The button's picture stretched over the preview; the preview's own image for a separator,
// without an image list or for a picture the list does not have.
void CSymbolleiste::ShowPreview(HWND page, const ToolbarButton* button) {
  HWND preview = GetDlgItem(page, IDC_TB_BTN_PREVIEW);
  if (!preview)
    return;
  tolq::UniqueBitmap shown;
  if (button && !(button->record.style & TBSTYLE_SEP) && imageList_) {
    tolq::UniqueBitmap picture(CopyImageListPicture(imageList_, button->record.image));
    int width = 0, height = 0;
    ImageList_GetIconSize(imageList_, &width, &height);
    RECT client{};
    GetClientRect(preview, &client);
    if (picture && width > 0 && height > 0) {
      tolq::WindowDc screen(nullptr);
      shown.reset(StretchBitmap(screen.get(), picture.get(), client.right, client.bottom, width, height));
    }
  }
  SendMessageA(preview, BM_SETIMAGE, IMAGE_BITMAP,
               reinterpret_cast<LPARAM>(shown ? shown.get() : previewOwnImage_));
  previewImage_ = std::move(shown);  // the former picture goes once the button let it go
}

void CSymbolleiste::InitPropertyPage(HWND page) {
  if (GetDlgItem(page, IDC_TB_ALIGN_TOP)) {
    PropertyToPageCheck(page, IDC_TB_VISIBLE, kPropVisible);
    PropertyToPageCheck(page, IDC_TB_TOOLTIPS, kPropTooltips);
    CheckRadioButton(page, IDC_TB_ALIGN_TOP, IDC_TB_ALIGN_BOTTOM,
                     GetIntProperty(kPropBarAlign) ? IDC_TB_ALIGN_BOTTOM : IDC_TB_ALIGN_TOP);
    ShowCurrentButton(page);
    return;
  }
  // Has to be fetched before ShowCurrentButton runs, because ShowPreview replaces the image in the
  // control and falls back to this one.
  previewOwnImage_ = reinterpret_cast<HBITMAP>(
      SendDlgItemMessageA(page, IDC_TB_BTN_PREVIEW, BM_GETIMAGE, IMAGE_BITMAP, 0));
  HWND combo = GetDlgItem(page, IDC_TB_BTN_COMMAND);
  if (HWND container = GetContainerWindow(); container && IsMenu(GetMenu(container)))
    CollectMenuCommands(GetMenu(container), combo, 0);
  ShowCurrentButton(page);
  SetIndexRange(page);
}

// Most edits go straight into the live members while the page is open; the control itself follows
// in ApplyPropertyPage, and undoing them rests on the copy made by SavePropertyBackup.
int CSymbolleiste::OnPropertyPageMessage(HWND page, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NOTIFY) {
    const auto* change = reinterpret_cast<const NMUPDOWN*>(lParam);
    if (change->hdr.code != UDN_DELTAPOS)
      return 0;
    const int count = static_cast<int>(buttons_.size());
    if (change->hdr.idFrom == IDC_TB_BTN_INDEX && count > 0) {
      // Keep the typed tooltip for the button being left, before the field is filled from the next
      // one.
      if (ToolbarButton* button = Current())
        button->tooltip = ReadText(page, IDC_TB_BTN_TOOLTIP);
      // The notification carries the old position and the step, so their sum is the new one: 3 + 1
      // with 3 buttons stays 3.
      current_ = std::clamp(change->iPos + change->iDelta, 1, count);
      ShowCurrentButton(page);
    } else if (change->hdr.idFrom == IDC_TB_BTN_IMAGE && imageList_ && Current()) {
      const int images = ImageList_GetImageCount(imageList_);
      if (images > 0)
        Current()->record.image = std::clamp(change->iPos + change->iDelta, 1, images) - 1;
      ShowCurrentButton(page);
    }
    return 0;
  }
  if (msg != WM_COMMAND)
    return 0;
  const int control = LOWORD(wParam);
  const int code = HIWORD(wParam);
  ToolbarButton* button = Current();
  switch (control) {
    case IDC_TB_BTN_ADD:
    case IDC_TB_BTN_FIRST:
      if (code == BN_CLICKED) {
        if (button)
          button->tooltip = ReadText(page, IDC_TB_BTN_TOOLTIP);
        // The 1-based number of the chosen button is also the 0-based position behind it: with
        // button 2 chosen the new one goes to index 2 and becomes number 3. The insertion may move
        // the list, so button is not used after it.
        current_ = InsertToolbarButton(&buttons_, control == IDC_TB_BTN_FIRST ? 0 : current_) + 1;
        SetIndexRange(page);
        ShowCurrentButton(page);
      }
      break;
    case IDC_TB_BTN_DELETE:
      if (code == BN_CLICKED && button) {
        buttons_.erase(buttons_.begin() + (current_ - 1));
        // The following button takes the place of the deleted one; after deleting the last of 3
        // the choice goes back to 2, and after the sole button to 0.
        current_ = std::min(current_, static_cast<int>(buttons_.size()));
        SetIndexRange(page);
        ShowCurrentButton(page);
      }
      break;
    case IDC_TB_STYLE_BUTTON:
    case IDC_TB_STYLE_CHECK:
    case IDC_TB_STYLE_SEPARATOR:
      if (code == BN_CLICKED && button) {
        button->record.style = control == IDC_TB_STYLE_SEPARATOR ? TBSTYLE_SEP
                               : control == IDC_TB_STYLE_CHECK   ? TBSTYLE_CHECK
                                                                 : TBSTYLE_BUTTON;
        // A separator shows no tooltip, and its text field is disabled, so the old text is dropped
        // here.
        if (control == IDC_TB_STYLE_SEPARATOR)
          button->tooltip.clear();
        ShowCurrentButton(page);
      }
      break;
    case IDC_TB_BTN_COMMAND:
      if (code == CBN_SELCHANGE && button) {
        HWND combo = GetDlgItem(page, IDC_TB_BTN_COMMAND);
        const LRESULT selected = SendMessageA(combo, CB_GETCURSEL, 0, 0);
        if (selected >= 0) {
          const int id = static_cast<int>(SendMessageA(combo, CB_GETITEMDATA, selected, 0));
          button->record.command = id + kToolbarCommandBase;
          SetDlgItemInt(page, IDC_TB_BTN_ID, static_cast<UINT>(id), TRUE);
        }
      }
      break;
    case IDC_TB_BTN_ID:
      if (code == EN_KILLFOCUS && button) {
        const long long command = static_cast<long long>(ReadNumber(page, control)) + kToolbarCommandBase;
        // An id that would overflow is ignored, and the call below puts the former one back into
        // the field.
        if (command <= INT_MAX)
          button->record.command = static_cast<int>(command);
        ShowCurrentButton(page);
      }
      break;
    case IDC_TB_BTN_TOOLTIP:
      if (code == EN_KILLFOCUS && button)
        button->tooltip = ReadText(page, control);
      break;
    case IDC_TB_WIDTH:
    case IDC_TB_HEIGHT:
      if (code == EN_KILLFOCUS && buttons_.empty()) {
        const int value = ReadNumber(page, control);
        if (value > 0 && value <= SHRT_MAX)
          (control == IDC_TB_WIDTH ? width_ : height_) = value;
      }
      break;
    default:
      for (const StateCheck& check : kStateChecks)
        if (check.control == control && code == BN_CLICKED && button) {
          const bool checked = (IsDlgButtonChecked(page, control) & BST_CHECKED) != 0;
          // The mirror of the test in ShowCurrentButton: checking "visible" clears TBSTATE_HIDDEN,
          // checking "enabled" sets TBSTATE_ENABLED.
          if (checked != check.inverse)
            button->record.state |= check.state;
          else
            button->record.state &= static_cast<BYTE>(~check.state);
        }
      break;
  }
  return 0;
}

// The general page is recognised by its alignment control. On the button page the records are
// already up to date except for the tooltip, whose field may not have lost the focus yet.
int CSymbolleiste::ApplyPropertyPage(HWND page) {
  if (GetDlgItem(page, IDC_TB_ALIGN_TOP)) {
    PageCheckToProperty(page, IDC_TB_TOOLTIPS, kPropTooltips);
    PageCheckToProperty(page, IDC_TB_VISIBLE, kPropVisible);
    const char* align = (IsDlgButtonChecked(page, IDC_TB_ALIGN_BOTTOM) & BST_CHECKED) ? "1" : "0";
    SetPropertyById(kPropBarAlign, 1, align);
    for (int control : {IDC_TB_WIDTH, IDC_TB_HEIGHT}) {
      const int value = ReadNumber(page, control);
      if (buttons_.empty() && value > 0 && value <= SHRT_MAX)
        (control == IDC_TB_WIDTH ? width_ : height_) = value;
    }
  } else if (ToolbarButton* button = Current()) {
    button->tooltip = ReadText(page, IDC_TB_BTN_TOOLTIP);
  }
  RebuildButtons();
  return TRUE;
}

// The pages change buttons, size and choice directly, so all four members are copied before the
// base class saves the properties.
void CSymbolleiste::SavePropertyBackup() {
  backupButtons_ = buttons_;
  backupWidth_ = width_;
  backupHeight_ = height_;
  backupCurrent_ = current_;
  CUIComponent::SavePropertyBackup();
}

void CSymbolleiste::RestorePropertyBackup() {
  buttons_ = backupButtons_;
  width_ = backupWidth_;
  height_ = backupHeight_;
  current_ = backupCurrent_;
  backupButtons_.clear();
  // The control shows the restored buttons and size again before the base class restores its
  // properties.
  RebuildButtons();
  CUIComponent::RestorePropertyBackup();
}

void CSymbolleiste::ReleasePropertyBackup() {
  backupButtons_.clear();
  CUIComponent::ReleasePropertyBackup();
}

}  // namespace tolq::ui
