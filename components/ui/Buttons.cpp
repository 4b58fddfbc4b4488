/*
 * Puts a push button control on screen, draws an optional picture on it and reports clicks and
 * presses as pulses on numbered outputs. CButton keeps the picture bytes and the scaled bitmap on
 * show; the classes below it add properties, a hot key, a tool tip and a property page. Each class
 * stores its version text and then calls its base, and unpacking must walk the records in that
 * same order. A property change reaches the window through ApplyProperty, which ends by bringing
 * the hot key in line with the new state. A hot key press takes the same path as a mouse click,
 * through a WM_COMMAND to the parent.
 */
#include "Buttons.h"

#include <commctrl.h>

#include <algorithm>
#include <cstring>

#include "framework/Bitmap.h"
#include "base/BmpImage.h"
#include "framework/LibraryState.h"
#include "framework/Module.h"
#include "DialogSupport.h"
#include "Pictures.h"
#include "engine/include/TolqMessages.h"
#include "UiRes.h"

namespace tolq::ui {
namespace {

constexpr char kButtonVersion[] = "Version 01.0001";
constexpr char kCommandButtonVersion[] = "Version 01.0000";
// The same text as kCommandButtonVersion, so this record cannot be told from the next one by its
// content; CCommandButton2::UnpackData looks one record further for that reason.
constexpr char kCommandButton2Version[] = "Version 01.0000";
constexpr RECT kButtonRect{0, 0, 90, 30};
// Taken off the whole width and the whole height, not off each side: a client area of 90 x 30
// leaves 84 x 24 for the picture.
constexpr int kPictureBorder = 6;
constexpr int kToolTipLimit = 80;
constexpr int kHotKeyChoices = 15;  // keiner, F1-F12, ESC, RETURN
constexpr int kFunctionKeys = 12;
constexpr int kHotKeyEscape = 13;
constexpr int kHotKeyReturn = 14;
constexpr int kLargestVirtualKey = 255;

// Each id here has a case in ApplyProperty. A new id needs one too, even an empty one, because the
// default branch returns before the hot key is brought up to date.
const PropertyDefault kCommandButtonProperties[] = {
    {"BackColor", kTypeInteger, "-1", kSettable, kPropBackColor},
    {"Caption", kTypeText, "Default", kSettable, kPropCaption},
    {"Enabled", kTypeBool, "1", kSettable, kPropEnabled},
    {"Font", kTypeFont, "NULL", kSettable, kPropFont},
    {"Visible", kTypeBool, "1", kSettable, kPropVisible},
    {"Default", kTypeBool, "0", kSettable, kPropDefault},
    {"Group", kTypeBool, "0", kSettable, kPropGroup},
    {"TabStop", kTypeBool, "1", kSettable, kPropTabStop},
    {"OwnerDraw", kTypeBool, "0", kFixed, kPropOwnerDraw},
    {"MultiLine", kTypeBool, "0", kSettable, kPropMultiLine},
    {"Notify", kTypeBool, "0", kFixed, kPropNotify},
    {"Flat", kTypeBool, "0", kFixed, kPropFlat},
    {"ClientEdge", kTypeBool, "0", kSettable, kPropClientEdge},
    {"StaticEdge", kTypeBool, "0", kSettable, kPropStaticEdge},
    {"ModalFrame", kTypeBool, "0", kSettable, kPropModalFrame},
    {"Transparent", kTypeBool, "0", kFixed, kPropTransparent},
    {"AcceptFiles", kTypeBool, "0", kFixed, kPropAcceptFiles},
    {"NoParentNotify", kTypeBool, "0", kFixed, kPropNoParentNotify},
    {"Textcolor", kTypeUnsigned, "0", kSettable, kPropTextColor},
    {"Tooltip", kTypeText, "", kSettable, kPropTooltip},
    {"Hotkey", kTypeUnsigned, "0", kSettable, kPropHotkey},
};


// The property page's check boxes and the properties they stand for.
constexpr PageCheck kButtonChecks[] = {
    {IDC_BTN_ENABLED, kPropEnabled},       {IDC_BTN_VISIBLE, kPropVisible},   {IDC_BTN_CLIENTEDGE, kPropClientEdge},
    {IDC_BTN_GROUP, kPropGroup},           {IDC_BTN_MULTILINE, kPropMultiLine}, {IDC_BTN_STATICEDGE, kPropStaticEdge},
    {IDC_BTN_TABSTOP, kPropTabStop},       {IDC_BTN_MODALFRAME, kPropModalFrame}, {IDC_BTN_DEFAULT, kPropDefault},
};
// The page shows one of these two sets at a time; ShowCaptionMode swaps them.
constexpr int kCaptionControls[] = {IDC_BTN_CAPTIONLABEL, IDC_BTN_FONTLABEL, IDC_BTN_CAPTION, IDC_BTN_FONT};
constexpr int kPictureControls[] = {IDC_BTN_LOADPICTURE, IDC_BTN_PREVIEW, IDC_BTN_STRETCH};

// A bitmap of the picture fitted into a client area (less the border); null without one.
HBITMAP FittedBitmap(const std::vector<BYTE>& picture, bool stretch, const RECT& client) {
  if (picture.empty())
    return nullptr;
  tolq::WindowDc screen(nullptr);
  int width = 0, height = 0;
  // The unscaled bitmap is needed only as the source of the stretch and is freed on return.
  tolq::UniqueBitmap full(tolq::BmpImageToBitmap(screen.get(), picture.data(), picture.size(), &width, &height, nullptr));
  if (!full || width <= 0 || height <= 0)
    return nullptr;
  // A client area no larger than the border would give zero or a negative size; the lower limit of
  // 1 keeps FittedSize from dividing by zero.
  const SIZE target = CButton::FittedSize(width, height, std::max<int>(client.right - kPictureBorder, 1),
                                          std::max<int>(client.bottom - kPictureBorder, 1), stretch);
  // Ownership passes to the caller, which must delete the bitmap once no control shows it.
  return StretchBitmap(screen.get(), full.get(), target.cx, target.cy, width, height);
}

}  // namespace

// ---- CButton --------------------------------------------------------------------------
CButton::CButton() { SetVersion(kComponentVersion); }

// With stretch the picture fills the area and may be distorted. Without it both sides are divided
// by the larger of the two ratios, so the tighter side fits exactly and the proportions stay. 300
// x 100 on 100 x 50 gives ratios 3 and 2, so the result is 100 x 33, the fraction being cut off. A
// small picture grows: 50 x 20 on the same area has ratios 0.5 and 0.4 and becomes 100 x 40.
SIZE CButton::FittedSize(int width, int height, int clientWidth, int clientHeight, bool stretch) {
  if (stretch)
    return {clientWidth, clientHeight};
  const float ratio = std::max(static_cast<float>(width) / static_cast<float>(clientWidth),
                               static_cast<float>(height) / static_cast<float>(clientHeight));
  return {static_cast<LONG>(static_cast<float>(width) / ratio), static_cast<LONG>(static_cast<float>(height) / ratio)};
}

// Call this again whenever the picture, the stretch flag or the client size changes, as the bitmap
// is scaled for one particular size. With no picture it takes the bitmap off and the caption
// returns; without a control it does nothing.
void CButton::ApplyPicture() {
  HWND control = Control();
  if (!control)
    return;
  const DWORD style = static_cast<DWORD>(GetWindowLongA(control, GWL_STYLE));
  HBITMAP scaled = nullptr;
  if (!picture_.empty()) {
    // The style has to be on before BM_SETIMAGE is sent.
    SetWindowLongA(control, GWL_STYLE, static_cast<LONG>(style | BS_BITMAP));
    RECT client;
    GetClientRect(control, &client);
    scaled = FittedBitmap(picture_, stretch_ != 0, client);
  }
  // Released rather than reset: the control still shows this bitmap, so it may be deleted only
  // after BM_SETIMAGE has put another in its place.
  HBITMAP previous = shown_.release();
  auto replaced = reinterpret_cast<HBITMAP>(SendMessageA(control, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(scaled)));
  shown_.reset(scaled);
  // The bitmap style goes only once the image is off: a button without it refuses BM_SETIMAGE
  // and would keep showing the bitmap deleted below.
  if (picture_.empty())
    SetWindowLongA(control, GWL_STYLE, static_cast<LONG>(style & ~BS_BITMAP));
  // The control hands back the bitmap it was showing. This is normally the one just released,
  // which must then be deleted once, not twice; if the two handles differ, each is deleted on its
  // own.
  if (replaced && replaced != scaled)
    DeleteObject(replaced);
  if (previous && previous != replaced && previous != scaled)
    DeleteObject(previous);
}

// Writes the version, the stretch flag, the picture size and, only if that size is not zero, the
// picture itself. UnpackData relies on this order and on the missing record for an empty picture.
HRESULT CButton::PackData() {
  WriteVersion(kButtonVersion);
  WriteData(&stretch_, sizeof stretch_);
  const auto size = static_cast<std::int32_t>(picture_.size());
  WriteData(&size, sizeof size);
  if (size)
    WriteData(picture_.data(), size);
  return CUIComponent::PackData();
}

// Without the expected version record the stretch flag and the picture keep their values and
// reading goes on with the base class. A record of the wrong length leaves the stretch flag as it
// was.
HRESULT CButton::UnpackData() {
  if (ReadVersion(kButtonVersion)) {
    const void* data = nullptr;
    int length = 0;
    GetDataPtr(&data, &length);
    tolq::RecordReader stretch(data, length);
    std::int32_t value = 0;
    if (length == static_cast<int>(sizeof value) && stretch.Read(&value))
      stretch_ = value != 0;
    GetDataPtr(&data, &length);
    tolq::RecordReader sizeRecord(data, length);
    std::int32_t size = 0;
    // Cleared first, so that a size of zero or a rejected picture leaves the button with its
    // caption instead of an earlier picture.
    picture_.clear();
    if (length == static_cast<int>(sizeof size) && sizeRecord.Read(&size) && size != 0) {
      // Any size other than zero means one more record. It is fetched even if its content is then
      // dropped, so that the base class starts at its own first record.
      GetDataPtr(&data, &length);
      // A picture that is not the size it claims or not a readable bitmap is dropped.
      if (data && size > 0 && length == size && tolq::IsBmpImage(data, static_cast<std::size_t>(length)))
        picture_.assign(static_cast<const BYTE*>(data), static_cast<const BYTE*>(data) + length);
    }
  }
  return CUIComponent::UnpackData();
}

void CButton::SavePropertyBackup() {
  CUIComponent::SavePropertyBackup();
  pictureBackup_ = picture_;
  stretchBackup_ = stretch_;
}

// The picture is drawn last, once the base class has put its properties back, because it depends
// on the restored bytes and flag.
void CButton::RestorePropertyBackup() {
  picture_ = pictureBackup_;
  stretch_ = stretchBackup_;
  CUIComponent::RestorePropertyBackup();
  ApplyPicture();
}

void CButton::ReleasePropertyBackup() {
  CUIComponent::ReleasePropertyBackup();
  // Clearing alone would keep the memory of a possibly large picture reserved; shrink_to_fit asks
  // for it to be given back.
  pictureBackup_.clear();
  pictureBackup_.shrink_to_fit();
}

// ---- CCommandButton -------------------------------------------------------------------
CCommandButton::CCommandButton() {
  SetVersion(kComponentVersion);
  SetInitialRect(kButtonRect);
  SetTypeCaption(tolq::LoadText(IDS_TYPE_COMMANDBUTTON).c_str());
  SetProperties(kCommandButtonProperties, static_cast<int>(std::size(kCommandButtonProperties)));
  SetSystemColorDefault(kPropBackColor, COLOR_BTNFACE);
  SetSystemColorDefault(kPropTextColor, COLOR_BTNTEXT);
}

// Inside a destructor the virtual call reaches CCommandButton's own version, even for a
// CCommandButton2, whose part is already gone by then. The hot key entries hold a pointer to this
// object, so they have to go before it does.
CCommandButton::~CCommandButton() {
  UnregisterButtonHotKey();
  RemoveHotKeyTarget(this);
}

HRESULT CCommandButton::PackData() {
  WriteVersion(kCommandButtonVersion);
  return CButton::PackData();
}

HRESULT CCommandButton::UnpackData() {
  ReadVersion(kCommandButtonVersion);
  return CButton::UnpackData();
}

void CCommandButton::OnCreateWindow() {
  if (!CreateControl("BUTTON", kButtonClass, "Command", BS_PUSHBUTTON, 0))
    return;
  // The size the picture is first scaled for; OnGUIMessage compares against it to see whether
  // scaling is due again.
  GetClientRect(Control(), &lastClient_);
  ApplyPicture();
  if (GetRunMode() == 2 && !tolq::IsRuntimeMode())
    UpdateToolTip();
}

// Mode 2 turns the hot key on for a visible, enabled button; any other mode takes it away again.
// Outside a run-time process the tool tip window comes and goes with the mode as well.
int CCommandButton::OnRunMode(int runMode) {
  // A run-time process gets its tool tips when the buttons are placed into their windows.
  if (runMode == 2) {
    if (!tolq::IsRuntimeMode())
      UpdateToolTip();
    if (GetBoolProperty(kPropVisible) && GetBoolProperty(kPropEnabled))
      RegisterButtonHotKey();
  } else {
    UnregisterButtonHotKey();
    if (!tolq::IsRuntimeMode()) {
      // The stored handle can outlive its window, since an owned popup is destroyed together with
      // its owner; hence the IsWindow test.
      if (HWND tip = ToolTipWindow(); tip && IsWindow(tip))
        DestroyWindow(tip);
      SetToolTipWindow(nullptr);
    }
  }
  return CButton::OnRunMode(runMode);
}

// The key is given up before the window goes, as RegisterButtonHotKey accepts a key only while
// there is a control.
int CCommandButton::DestroyObjectWindow() {
  UnregisterButtonHotKey();
  return CButton::DestroyObjectWindow();
}

void CCommandButton::OnGUIMessage(GUIMESSAGE* msg) {
  // Worked out before the base class handles the message; the control is then checked again below,
  // because that handling may change it.
  const bool placing = msg->Message == GUIMSG_VIEWCHANGED && msg->intParam == SHELL_VIEW && Control();
  if (IsOwnNotification(msg, BN_CLICKED))
    OnClicked();
  if (msg->Message == GUIMSG_MENUSELECT && msg->vpParam && *static_cast<const int*>(msg->vpParam) == kPropertiesCommand) {
    // The page frees its preview's bitmap when it is destroyed: it needs every page message.
    SheetOptionsScope options(tolq::CPropertySheets::kForwardAllPageMessages);
    CButton::OnGUIMessage(msg);
  } else {
    CButton::OnGUIMessage(msg);
  }
  if (placing && Control()) {
    RECT client;
    GetClientRect(Control(), &client);
    // Scaling is repeated only if the client area really changed, so merely moving the button
    // costs nothing.
    if (!EqualRect(&client, &lastClient_)) {
      lastClient_ = client;
      ApplyPicture();
    }
  }
  if (msg->Message == GUIMSG_CONTAINER1 && tolq::IsRuntimeMode())
    UpdateToolTip();
}

// Most cases pass the value to the window, and without a control there is nothing to pass. The
// cases leave the switch by break, not return, so that the hot key update at the end runs: hiding
// or disabling a button must also take its key away.
void CCommandButton::ApplyProperty(int id, const VARIANT& value) {
  HWND control = Control();
  const bool on = VariantIsOn(value);
  switch (id) {
    case kPropBackColor:
      // A system colour value resets the text colour default along with the background, keeping
      // the two a matching pair.
      if (IsSystemColorValue(GetIntProperty(kPropBackColor))) {
        SetSystemColorDefault(kPropBackColor, COLOR_BTNFACE);
        SetSystemColorDefault(kPropTextColor, COLOR_BTNTEXT);
      }
      SetBackgroundColor(GetIntProperty(kPropBackColor));
      if (control)
        InvalidateRect(control, nullptr, TRUE);
      break;
    case kPropTextColor:
      if (IsSystemColorValue(GetIntProperty(kPropTextColor)))
        SetSystemColorDefault(kPropTextColor, COLOR_BTNTEXT);
      if (control)
        InvalidateRect(control, nullptr, TRUE);
      break;
    case kPropFont:
      ApplyFontDescription();
      break;
    case kPropVisible:
      if (control)
        ShowWindow(control, on ? SW_SHOW : SW_HIDE);
      break;
    case kPropEnabled:
      if (control)
        EnableWindow(control, on);
      break;
    case kPropClientEdge: SetStyleBits(GWL_EXSTYLE, WS_EX_CLIENTEDGE, on); break;
    case kPropStaticEdge: SetStyleBits(GWL_EXSTYLE, WS_EX_STATICEDGE, on); break;
    case kPropModalFrame: SetStyleBits(GWL_EXSTYLE, WS_EX_DLGMODALFRAME, on); break;
    case kPropFlat: SetStyleBits(GWL_STYLE, BS_FLAT, on); break;
    case kPropCaption:
      if (control && value.vt == VT_BSTR)
        SendMessageA(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(GetPropertyText(kPropCaption)));
      break;
    case kPropTabStop: SetStyleBits(GWL_STYLE, WS_TABSTOP, on); break;
    case kPropGroup: SetStyleBits(GWL_STYLE, WS_GROUP, on); break;
    case kPropMultiLine: SetStyleBits(GWL_STYLE, BS_MULTILINE, on); break;
    case kPropTransparent: SetStyleBits(GWL_EXSTYLE, WS_EX_TRANSPARENT, on); break;
    case kPropDefault:
      if (control) {
        // The button type is a number in the low four bits of the style, not a set of flags. The
        // old type has to be masked out before the new one is put in.
        const DWORD style = static_cast<DWORD>(GetWindowLongA(control, GWL_STYLE)) & ~0xFu;
        SetWindowLongA(control, GWL_STYLE, static_cast<LONG>(style | (on ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON)));
        RefreshFrame(control);
      }
      break;
    case kPropNotify: SetStyleBits(GWL_STYLE, BS_NOTIFY, on); break;
    case kPropNoParentNotify: SetStyleBits(GWL_EXSTYLE, WS_EX_NOPARENTNOTIFY, on); break;
    case kPropAcceptFiles: SetStyleBits(GWL_EXSTYLE, WS_EX_ACCEPTFILES, on); break;
    // Nothing to change in the window here. A new Hotkey value takes effect through UpdateHotKey
    // after the switch.
    case kPropOwnerDraw:
    case kPropTooltip:
    case kPropHotkey:
      break;
    default:
      return;
  }
  UpdateHotKey();
}

HBRUSH CCommandButton::GetBackgroundBrush(HDC dc) {
  SetBkMode(dc, TRANSPARENT);
  return ControlColors(dc, true);
}

// ---- Hot key --------------------------------------------------------------------------
int CCommandButton::HotKeyVirtualKey(int value) {
  if (value <= 0 || value > kLargestVirtualKey)
    return 0;
  // Value 5 gives VK_F1 + 5 - 1, which is VK_F5. The tests run from low to high, so a value above
  // 14 falls through to the end and is returned unchanged: 65 stays 65, the A key.
  if (value <= kFunctionKeys)
    return VK_F1 + value - 1;
  if (value == kHotKeyEscape)
    return VK_ESCAPE;
  if (value == kHotKeyReturn)
    return VK_RETURN;
  return value;
}

// May be called repeatedly: a key that is already registered is not added a second time. When the
// property changes from F1 to F2, registeredKey_ still holds VK_F1, which is removed before VK_F2
// is added. A change to 0 removes the old key and adds none.
void CCommandButton::RegisterButtonHotKey() {
  const int key = HotKeyVirtualKey(GetIntProperty(kPropHotkey));
  const bool wanted = GetRunMode() == 2 && Control() && GetBoolProperty(kPropVisible) &&
                      GetBoolProperty(kPropEnabled) && key != 0;
  // The class name turns off the virtual call on purpose of effect: the override in
  // CCommandButton2 would also mark a press as refused, and swapping one key for another is not a
  // refusal.
  if (registeredKey_ && registeredKey_ != key)
    CCommandButton::UnregisterButtonHotKey();
  if (!wanted || registeredKey_ == key)
    return;
  AddHotKeyAtom({0, key, this});
  registeredKey_ = key;
}

void CCommandButton::UnregisterButtonHotKey() {
  if (!registeredKey_)
    return;
  // Removal uses the key that was registered, not the property, which may already hold a new
  // value.
  RemoveHotKeyAtom({0, registeredKey_, this});
  registeredKey_ = 0;
}

// ApplyProperty has called EnableWindow by the time this runs, so IsWindowEnabled sees the new
// state. Both calls below can be repeated without harm to registeredKey_.
void CCommandButton::UpdateHotKey() {
  if (GetRunMode() == 2 && Control() && IsWindowEnabled(Control()) && GetBoolProperty(kPropVisible) &&
      GetBoolProperty(kPropEnabled))
    RegisterButtonHotKey();
  else
    UnregisterButtonHotKey();
}

void CCommandButton::OnHotKeysSwitched(bool on) {
  if (on)
    RegisterButtonHotKey();
  else
    UnregisterButtonHotKey();
}

void CCommandButton::HotKeyPressed() {
  // A wParam of 0 carries BN_CLICKED, which is 0, in its high word, so the parent sees an ordinary
  // click notification from this control.
  if (HWND control = Control())
    SendMessageA(GetParent(control), WM_COMMAND, 0, reinterpret_cast<LPARAM>(control));
}

// ---- Tool tip -------------------------------------------------------------------------
void CCommandButton::UpdateToolTip() {
  HWND control = Control();
  const char* text = GetPropertyText(kPropTooltip);
  // Without a control or a text no tool tip window is looked for or created.
  if (!control || !text || !*text)
    return;
  HWND owner = GetContainerWindow() ? GetContainerWindow() : control;
  HWND tip = ToolTipWindow();
  if (!tip || !IsWindow(tip))  // one the owner already has is shared
    tip = FindWindowExA(owner, nullptr, TOOLTIPS_CLASSA, nullptr);
  if (!tip) {
    tip = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, 0, 0, 0,
                          0, owner, nullptr, tolq::ModuleInstance(), nullptr);
    if (!tip)
      return;
    SetWindowPos(tip, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
  SetToolTipWindow(tip);
  TOOLINFOA tool{};
  // The V1 size leaves out the later fields of the structure and is accepted by older and newer
  // versions of the common controls alike.
  tool.cbSize = TTTOOLINFOA_V1_SIZE;
  tool.uFlags = TTF_IDISHWND;
  tool.hwnd = owner;
  tool.uId = reinterpret_cast<UINT_PTR>(control);
  // A tool is identified by hwnd and uId. Removing it before adding it lets this method run again,
  // with a new text or size, without entering the button twice.
  SendMessageA(tip, TTM_DELTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
  GetClientRect(control, &tool.rect);
  tool.hinst = GetModuleHandleA(nullptr);
  tool.lpszText = const_cast<char*>(text);
  SendMessageA(tip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
  SendMessageA(tip, TTM_ACTIVATE, TRUE, 0);
}

// ---- Property page --------------------------------------------------------------------
void CCommandButton::AddPropertyPages(PROPSHEETPAGE** pages, int* count) {
  // Kept in a member because AddPage receives a bare pointer to the text, which a local string
  // would take with it on return.
  pageTitle_ = tolq::LoadText(IDS_PAGE_PROPERTIES);
  AddPage(pages, count, IDD_COMMANDBUTTON, pageTitle_.c_str());
}

// Changes only what the page shows. The picture stays in the component until ApplyPropertyPage
// reads the radio buttons, so switching back and forth loses nothing.
void CCommandButton::ShowCaptionMode(HWND page, bool pictureMode) {
  CheckRadioButton(page, IDC_BTN_CAPTIONMODE, IDC_BTN_PICTUREMODE, pictureMode ? IDC_BTN_PICTUREMODE : IDC_BTN_CAPTIONMODE);
  for (int id : kCaptionControls)
    ShowWindow(GetDlgItem(page, id), pictureMode ? SW_HIDE : SW_SHOW);
  for (int id : kPictureControls)
    ShowWindow(GetDlgItem(page, id), pictureMode ? SW_SHOW : SW_HIDE);
}

void CCommandButton::DrawPreview(HWND page) {
  HWND preview = GetDlgItem(page, IDC_BTN_PREVIEW);
  if (!preview)
    return;
  RECT client;
  GetClientRect(preview, &client);
  // Read from the check box rather than from Stretch(), so the preview follows a choice that has
  // not been applied yet.
  const bool stretch = IsDlgButtonChecked(page, IDC_BTN_STRETCH) == BST_CHECKED;
  HBITMAP fitted = FittedBitmap(Picture(), stretch, client);
  // The preview control holds the only handle to its bitmap. Each exchange returns the former one
  // to be deleted here, and WM_DESTROY collects the last.
  auto old = reinterpret_cast<HBITMAP>(SendMessageA(preview, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(fitted)));
  if (old && old != fitted)
    DeleteObject(old);
}

void CCommandButton::InitPropertyPage(HWND page) {
  PropertyToPageText(page, IDC_BTN_CAPTION, kPropCaption);
  PropertyToPageText(page, IDC_BTN_TOOLTIP, kPropTooltip);
  SendDlgItemMessageA(page, IDC_BTN_TOOLTIP, EM_LIMITTEXT, kToolTipLimit, 0);
  PropertiesToPageChecks(page, kButtonChecks);
  CheckDlgButton(page, IDC_BTN_STRETCH, Stretch() ? BST_CHECKED : BST_UNCHECKED);
  // Static like the array below, which keeps a pointer into this string.
  static const std::string none = tolq::LoadText(IDS_HOTKEY_NONE);
  // The position in this list is the Hotkey value that HotKeyVirtualKey understands: F3 stands at
  // 3, ESC at 13, RETURN at 14. Reordering the list would change the meaning of stored values.
  static const char* const keys[kHotKeyChoices] = {none.c_str(), "F1", "F2", "F3", "F4", "F5", "F6", "F7",
                                                   "F8", "F9", "F10", "F11", "F12", "ESC", "RETURN"};
  PropertyToPageCombo(page, IDC_BTN_HOTKEY, kPropHotkey, kHotKeyChoices, keys);
  const bool pictureMode = !Picture().empty();
  ShowCaptionMode(page, pictureMode);
  if (pictureMode)
    DrawPreview(page);
}

int CCommandButton::OnPropertyPageMessage(HWND page, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_DESTROY) {
    // Setting a null image returns the last preview bitmap; the control does not delete it by
    // itself.
    auto old = reinterpret_cast<HBITMAP>(SendDlgItemMessageA(page, IDC_BTN_PREVIEW, BM_SETIMAGE, IMAGE_BITMAP, 0));
    if (old)
      DeleteObject(old);
    return 0;
  }
  if (msg != WM_COMMAND || HIWORD(wParam) != BN_CLICKED)
    return 0;
  switch (LOWORD(wParam)) {
    case IDC_BTN_CAPTIONMODE:
      ShowCaptionMode(page, false);
      break;
    case IDC_BTN_PICTUREMODE:
      ShowCaptionMode(page, true);
      // Picture mode without a picture goes straight to the file choice. The simulated click comes
      // back into this method as IDC_BTN_LOADPICTURE before the call returns.
      if (Picture().empty())
        SendDlgItemMessageA(page, IDC_BTN_LOADPICTURE, BM_CLICK, 0, 0);
      break;
    case IDC_BTN_FONT:
      ChooseControlFont(page, "0000000000");
      break;
    case IDC_BTN_LOADPICTURE: {
      char path[MAX_PATH] = {};
      std::vector<BYTE> content;
      if (ChooseBitmapFile(path, sizeof path) && ReadWholeFile(path, &content)) {
        // The component gets the picture at once, before the page is applied; the copy from
        // SavePropertyBackup is what can bring the earlier one back.
        SetPicture(std::move(content));
        DrawPreview(page);
      } else if (Picture().empty()) {
        // No file was taken and there is no earlier picture, so the page returns to caption mode.
        // With an earlier picture it stays in picture mode.
        SendDlgItemMessageA(page, IDC_BTN_CAPTIONMODE, BM_CLICK, 0, 0);
      }
      break;
    }
    case IDC_BTN_STRETCH:
    case IDC_BTN_PREVIEW:
      DrawPreview(page);
      break;
    default:
      break;
  }
  return 0;
}

int CCommandButton::ApplyPropertyPage(HWND page) {
  SetChanged();
  PageTextToProperty(page, IDC_BTN_CAPTION, kPropCaption);
  PageTextToProperty(page, IDC_BTN_TOOLTIP, kPropTooltip);
  PageChecksToProperties(page, kButtonChecks);
  SetStretch(IsDlgButtonChecked(page, IDC_BTN_STRETCH) == BST_CHECKED);
  // Whether a button shows a picture is decided solely by picture_ being empty or not, so choosing
  // caption mode has to drop the bytes.
  if (IsDlgButtonChecked(page, IDC_BTN_PICTUREMODE) != BST_CHECKED)
    SetPicture({});
  PageComboToProperty(page, IDC_BTN_HOTKEY, kPropHotkey);
  // Comes after the stretch flag and the picture are settled, as it draws from both.
  ApplyPicture();
  return 1;
}

// ---- CCommandButton2 ------------------------------------------------------------------
CCommandButton2::CCommandButton2() = default;

HRESULT CCommandButton2::PackData() {
  WriteVersion(kCommandButton2Version);
  return CCommandButton::PackData();
}

// If the record after the first version text is that same text again, the first was this class's
// own and the base reads the second. If "Version 01.0001" follows instead, the skipped record was
// CCommandButton's, and reading continues directly in CButton.
HRESULT CCommandButton2::UnpackData() {
  // Both versions are the same text: a block of a first push button has only one of them.
  if (NextRecordIs(kCommandButton2Version)) {
    SkipRecord();
    if (!NextRecordIs(kCommandButtonVersion))
      return CButton::UnpackData();
  }
  return CCommandButton::UnpackData();
}

// Returns true if the button lost its hot key permission during the press pulse, for example
// because the diagram disabled or hid it in response. Every message other than WM_LBUTTONUP counts
// as a press.
bool CCommandButton2::OnControlLeftButton(UINT message) {
  SetPostMode();
  if (message == WM_LBUTTONUP) {
    SendPulse(kOutputReleased);
    return false;
  }
  // Must be cleared before the pulse: UnregisterButtonHotKey may set it while SendPulse is still
  // running.
  pressRefused_ = false;
  SendPulse(kOutputPressed);
  return pressRefused_;
}

void CCommandButton2::UnregisterButtonHotKey() {
  // Set even if no key is registered, because the base version returns early in that case while a
  // press still has to be refused.
  if (GetRunMode() == 2)
    pressRefused_ = true;
  CCommandButton::UnregisterButtonHotKey();
}

}  // namespace tolq::ui
