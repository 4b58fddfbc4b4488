/*
 * Keeps a component's settings as a table of text properties and mirrors them into a child window.
 * Inputs, property pages and the restoring of a backup lead to SetPropertyById, which stores the
 * text and then hands it, converted by type, to the virtual ApplyProperty. SetProperties has to
 * fill the table first, because ids it does not hold are ignored. CreateControl makes the window
 * and replays the table into it, so values set while there was no control still reach it. PackData
 * and UnpackData handle the same records in the same order, and reading changes the table and font
 * description without touching the window.
 */
#include "UIComponent.h"

#include <commctrl.h>
#include <commdlg.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "framework/ColorPage.h"
#include "framework/Module.h"
#include "engine/include/TolqMessages.h"
#include "UiLibrary.h"
#include "UiRes.h"

namespace tolq::ui {

// Cuts the length at the first zero byte within it: the bytes "ab\0cd" with length 5 give 2. A
// null text or a negative length gives -1, which SetPropertyById takes as "leave the property
// alone"; 0 is a valid empty text.
int UsableLength(const char* text, int length) {
  if (!text || length < 0)
    return -1;
  const void* end = std::memchr(text, 0, static_cast<std::size_t>(length));
  return end ? static_cast<int>(static_cast<const char*>(end) - text) : length;
}

// Numeric and bool variants count as on when non-zero. Other types, VT_EMPTY and VT_BSTR among
// them, count as off.
bool VariantIsOn(const VARIANT& value) {
  switch (value.vt) {
    case VT_BOOL: return value.boolVal != 0;
    case VT_I4: return value.lVal != 0;
    case VT_UI4: return value.ulVal != 0;
    default: return false;
  }
}

// Accepts "TRUE" in either case or a text whose leading number is not zero: "1" and "-1" are true,
// "0", "yes" and a null pointer are false.
bool TextIsTrue(const char* text) {
  return text && (lstrcmpiA(text, "TRUE") == 0 || std::atoi(text) != 0);
}

// A top byte of 0xFF marks a value that came from a system colour; see SetSystemColorDefault. The
// -1 that GetIntProperty returns for a missing property passes this test too.
bool IsSystemColorValue(int value) { return (static_cast<std::uint32_t>(value) & 0xFF000000u) == 0xFF000000u; }

// Drops the marker byte, so that 0xFFF0F0F0 becomes the plain colour 0x00F0F0F0 that GDI takes.
COLORREF ColorOfValue(int value) { return static_cast<COLORREF>(value) & 0x00FFFFFFu; }

// The table of the component whose sheet is open, taken before it opened (one modal sheet
// at a time).
class PropertyBackup {
 public:
  static std::vector<Property>& Table() {
    static std::vector<Property> table;
    return table;
  }
  // The font description, the real value of the font property.
  static LOGFONTA& Font() {
    static LOGFONTA font{};
    return font;
  }
};

namespace {

// The order here is the order of the inputs, and the constructor passes the number of entries as a
// literal 4: change both together.
const OBJ_PROC kComponentInputs[] = {
    ToObjProc(&CUIComponent::IN_SetProperty), ToObjProc(&CUIComponent::IN_GetProperty),
    ToObjProc(&CUIComponent::IN_Enabled), ToObjProc(&CUIComponent::IN_Visible)};

std::string PageText(UINT id) { return tolq::LoadText(id); }

}  // namespace

// Splits a string resource at its bars and keeps empty parts: "a||b" gives three texts. The loop
// also runs with `from` equal to the size, so "a|" gives "a" and an empty text, and an empty
// resource gives one empty text.
std::vector<std::string> ListTexts(UINT id) {
  std::vector<std::string> texts;
  const std::string all = tolq::LoadText(id);
  std::size_t from = 0;
  while (from <= all.size()) {
    const std::size_t bar = all.find('|', from);
    texts.push_back(all.substr(from, bar == std::string::npos ? std::string::npos : bar - from));
    if (bar == std::string::npos)
      break;
    from = bar + 1;
  }
  return texts;
}

bool CUIComponent::IsOwnNotification(const GUIMESSAGE* msg, int code) const {
  if (msg->Message != GUIMSG_COMMAND || !msg->vpParam)
    return false;
  // The view number comes from the message, so it is checked before it is used to look up a
  // window. Requiring a non-null control keeps a view without a window from matching a
  // notification without one.
  const auto* notification = static_cast<const ControlNotification*>(msg->vpParam);
  return ValidView(notification->view) && notification->control &&
         notification->control == GetObjectWindow(notification->view) && notification->code == code;
}

void CUIComponent::PropertyToPageComboList(HWND page, int control, int id, UINT listText) const {
  const std::vector<std::string> texts = ListTexts(listText);
  // The pointers refer into `texts`, which must neither change nor go away until the combo has
  // been filled.
  std::vector<const char*> pointers;
  for (const std::string& text : texts)
    pointers.push_back(text.c_str());
  PropertyToPageCombo(page, control, id, static_cast<int>(pointers.size()), pointers.data());
}

CUIComponent::CUIComponent() { UESet(kComponentInputs, 4); }

CUIComponent::~CUIComponent() {
  // The stock font is shared by the system and not owned here; a font made by ApplyFontDescription
  // is.
  if (font_ != GetStockObject(DEFAULT_GUI_FONT))
    DeleteObject(font_);
  if (toolTip_ && IsWindow(toolTip_))
    DestroyWindow(toolTip_);
}

// ---- Inputs ---------------------------------------------------------------------------
void CUIComponent::IN_SetProperty(void* data) {
  if (!data)
    return;
  const auto* input = static_cast<const PropertyInput*>(data);
  SetPropertyById(input->id, input->value.length, input->value.text);
}

void CUIComponent::IN_GetProperty(void* data) {
  if (data)
    GetPropertyById(*static_cast<const int*>(data));
}

void CUIComponent::IN_Enabled(void* data) {
  if (data)
    SetEnabled(*static_cast<const int*>(data));
}

void CUIComponent::IN_Visible(void* data) {
  if (data)
    SetVisible(*static_cast<const int*>(data));
}

// ---- Table ----------------------------------------------------------------------------
void CUIComponent::SetProperties(const PropertyDefault* table, int count) {
  // Replaces the whole table. The order of the defaults matters later: ApplyAllProperties applies
  // them in it, and RestorePropertyBackup matches entries by position.
  properties_.clear();
  properties_.reserve(count);
  for (int i = 0; i < count; ++i)
    properties_.push_back({table[i].name, table[i].type, table[i].value, table[i].flags, table[i].id, 0});
}

// Returns the first entry with the id, so a second entry with the same id would not be reached; -1
// when there is none.
int CUIComponent::FindProperty(int id) const {
  for (std::size_t i = 0; i < properties_.size(); ++i)
    if (properties_[i].id == id)
      return static_cast<int>(i);
  return -1;
}

// A missing property gives -1, which a caller cannot tell from a stored "-1". Text that does not
// start with a number gives 0.
int CUIComponent::GetIntProperty(int id) const {
  const int index = FindProperty(id);
  return index < 0 ? -1 : std::atoi(properties_[index].value.c_str());
}

bool CUIComponent::GetBoolProperty(int id) const {
  const int index = FindProperty(id);
  return index >= 0 && TextIsTrue(properties_[index].value.c_str());
}

// The pointer leads into the table entry and holds until that property's text changes or the table
// is replaced; null for an unknown id.
const char* CUIComponent::GetPropertyText(int id) const {
  const int index = FindProperty(id);
  return index < 0 ? nullptr : properties_[index].value.c_str();
}

// The caller owns the result and has to pass it to VariantClear, because a text property allocates
// a BSTR. Types without a case here give VT_EMPTY, so ApplyProperty must then look at the table
// instead of the variant.
VARIANT CUIComponent::MakeVariant(int type, const char* text) {
  VARIANT value;
  VariantInit(&value);
  switch (type) {
    case kTypeInteger:
      value.vt = VT_I4;
      value.lVal = std::atoi(text);
      break;
    case kTypeText: {
      // With -1 as input length the count includes the terminator: "abc" gives 4. A failed
      // conversion gives 0, and the buffer then still holds one zero character, which makes an
      // empty BSTR.
      const int wide = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
      std::wstring buffer(static_cast<std::size_t>(std::max(wide, 1)), L'\0');
      MultiByteToWideChar(CP_ACP, 0, text, -1, buffer.data(), wide);
      value.vt = VT_BSTR;
      value.bstrVal = SysAllocString(buffer.c_str());
      break;
    }
    case kTypeBool:
      value.vt = VT_BOOL;
      // True is stored as 1, so test the field against zero, as VariantIsOn does, and not against
      // VARIANT_TRUE, which is -1.
      value.boolVal = TextIsTrue(text) ? 1 : 0;
      break;
    case kTypeUnsigned:
      value.vt = VT_UI4;
      value.ulVal = static_cast<ULONG>(std::atol(text));
      break;
    default:
      break;
  }
  return value;
}

// The one route by which a property is both stored and applied. Unknown ids, entries without
// kSettable and unusable texts are ignored silently, which is why callers need no check of their
// own.
void CUIComponent::SetPropertyById(int id, int length, const char* text) {
  const int index = FindProperty(id);
  if (index < 0 || !(properties_[index].flags & kSettable))
    return;
  const int usable = UsableLength(text, length);
  if (usable < 0)
    return;
  // The table is updated before ApplyProperty runs, so an override can read the new value, or
  // other properties, back from the table.
  properties_[index].value.assign(text, static_cast<std::size_t>(usable));
  VARIANT value = MakeVariant(properties_[index].type, properties_[index].value.c_str());
  ApplyProperty(id, value);
  VariantClear(&value);
}

void CUIComponent::GetPropertyById(int id) {
  const int index = FindProperty(id);
  if (index < 0)
    return;
  const Property& entry = properties_[index];
  // Bools are answered in one form whatever was stored: "1", "-1" and "true" go out as "TRUE".
  // Other types go out as their stored text, and an unknown id sends nothing.
  if (entry.type == kTypeBool) {
    const char* answer = TextIsTrue(entry.value.c_str()) ? "TRUE" : "FALSE";
    SendPropertyText(static_cast<int>(std::strlen(answer)), answer);
  } else {
    SendPropertyText(static_cast<int>(entry.value.size()), entry.value.c_str());
  }
}

// Goes through the property table instead of straight to the window, so that the state survives
// while no control exists and is applied again when one is made.
void CUIComponent::SetEnabled(int value) {
  const std::string text = std::to_string(value);
  SetPropertyById(kPropEnabled, static_cast<int>(text.size()), text.c_str());
}

void CUIComponent::SetVisible(int value) {
  const std::string text = std::to_string(value);
  SetPropertyById(kPropVisible, static_cast<int>(text.size()), text.c_str());
}

void CUIComponent::ApplyAllProperties() {
  // Applying one property may change another's text (colours): take each as it is then.
  for (std::size_t i = 0; i < properties_.size(); ++i) {
    // A copy, because SetPropertyById writes to the very entry this text comes from, and
    // ApplyProperty may change it again while the text is still in use. Entries without kSettable
    // are skipped there.
    const std::string value = properties_[i].value;
    SetPropertyById(properties_[i].id, static_cast<int>(value.size()), value.c_str());
  }
}

// ---- Outputs --------------------------------------------------------------------------
void CUIComponent::SendPropertyText(int length, const char* text) { SendString(kOutputProperty, text, length); }

// The data argument is the number 1 itself cast to a pointer, not the address of a value as in
// SendInteger: it must not be dereferenced.
void CUIComponent::SendPulse(int output) { MessageFromElObj(output, reinterpret_cast<void*>(1), 4); }

void CUIComponent::SendInteger(int output, int value) { MessageFromElObj(output, &value, sizeof value); }

void CUIComponent::SendString(int output, const char* text, int length) {
  // The datum lives on the stack and points at the caller's text, so both last only for the
  // duration of the call.
  StringDatum datum{length, text};
  MessageFromElObj(output, &datum, sizeof datum);
}

// ---- Colours --------------------------------------------------------------------------
void CUIComponent::SetSystemColorDefault(int id, int sysColor) {
  const int index = FindProperty(id);
  if (index < 0)
    return;
  // The marked colour is written as a signed decimal so that atoi can read it back: black becomes
  // 0xFF000000, stored as "-16777216", and white becomes "-1". This changes only the table;
  // ApplyProperty is not called.
  const auto value = static_cast<std::int32_t>(GetSysColor(sysColor) | 0xFF000000u);
  properties_[index].value = std::to_string(value);
}

// Carries a colour table entry into a property. A fixed colour takes the normal route through
// SetPropertyById; a system colour is looked up afresh, so the property follows the current system
// scheme.
void CUIComponent::ColorToProperty(int id, int colorIndex) {
  const tolq::ColorEntry* entry = colors_.GetEntry(colorIndex);
  if (!entry)
    return;
  if (entry->SysColorLetter < tolq::CColorTable::kFirstSystem) {
    const std::string text = std::to_string(static_cast<std::int32_t>(entry->Color));
    SetPropertyById(id, static_cast<int>(text.size()), text.c_str());
  } else {
    SetSystemColorDefault(id, tolq::SysColorFromLetter(entry->SysColorLetter));
    // The text was already written by SetSystemColorDefault, so the variant is empty. An
    // ApplyProperty override has to take a colour from the property, not from the variant. This
    // path also does not check kSettable.
    VARIANT empty;
    VariantInit(&empty);
    ApplyProperty(id, empty);
  }
}

void CUIComponent::PropertyToColor(int id, int colorIndex) {
  const int value = GetIntProperty(id);
  tolq::ColorEntry* entry = colors_.GetEntry(colorIndex);
  if (!entry)
    return;
  // A marked value holds only the looked-up colour, not which system colour it was; the letter in
  // the entry knows that. So here the property is refreshed from the entry and the letter is kept.
  // An unmarked value such as "255" (red) overwrites the entry's colour.
  if (IsSystemColorValue(value))
    ColorToProperty(id, colorIndex);
  else
    colors_.SetEntryColor(colorIndex, static_cast<COLORREF>(value));
}

// Both arrays need `count` elements; the position in them becomes the colour index that
// ColorToProperty and PropertyToColor take.
void CUIComponent::InitColors(int count, const char* const* names, const int* sysColors) {
  colors_.InitEntries(count, names);
  for (int i = 0; i < count; ++i) {
    tolq::ColorEntry* entry = colors_.GetEntry(i);
    entry->Color = GetSysColor(sysColors[i]);
    entry->SysColorLetter = tolq::LetterFromSysColor(sysColors[i]);
  }
}

// Call this after SetProperties, since the defaults are written only into entries that exist. It
// fixes the colour indexes as 0 for text and 1 for background, on which TextAndBackFromColors and
// ColorsFromTextAndBack rely.
void CUIComponent::InitTextAndBackColors(int backSysColor) {
  SetSystemColorDefault(kPropBackColor, backSysColor);
  SetSystemColorDefault(kPropTextColor, COLOR_WINDOWTEXT);
  const std::string text = tolq::LoadText(IDS_COLOR_TEXT), back = tolq::LoadText(IDS_COLOR_BACK);
  const char* names[] = {text.c_str(), back.c_str()};
  const int sysColors[] = {COLOR_WINDOWTEXT, backSysColor};
  InitColors(2, names, sysColors);
}

void CUIComponent::TextAndBackFromColors() {
  ColorToProperty(kPropBackColor, 1);
  ColorToProperty(kPropTextColor, 0);
}

void CUIComponent::ColorsFromTextAndBack() {
  PropertyToColor(kPropBackColor, 1);
  PropertyToColor(kPropTextColor, 0);
}

void CUIComponent::SetBackgroundColor(int value) {
  brush_.reset(CreateSolidBrush(ColorOfValue(value)));
}

// ---- Control window -------------------------------------------------------------------
HWND CUIComponent::CreateControl(const char* base, const char* superclass, const char* text, DWORD style,
                                 DWORD exStyle, HWND parent) {
  // Returns null when the window cannot be made, before the pick area or the object window has
  // been touched.
  const char* name = RegisterSuperclass(base, superclass);
  // Created with no size: SetControlStyle hands over the real rectangle and sends
  // GUIMSG_VIEWCHANGED for it.
  HWND window = CreateWindowExA(exStyle, name, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0,
                                parent ? parent : GetHwnd(SHELL_VIEW), nullptr, tolq::ModuleInstance(), nullptr);
  if (!window)
    return nullptr;
  SendMessageA(window, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), TRUE);
  SetPickRect(SHELL_VIEW, 1, FM_OUTLINE, &initialRect_);
  SetMarkRect(SHELL_VIEW, &initialRect_);
  SetControlStyle(window, initialRect_, WS_CHILD | WS_VISIBLE | style);
  // Comes last because property code works on the component's registered window, which
  // SetControlStyle sets; SetStyleBits, for one, does nothing without a control.
  ApplyAllProperties();
  return window;
}

void CUIComponent::SetControlStyle(HWND window, const RECT& rect, DWORD style) {
  // Registered before the steps below, which reach the window through Control().
  SetObjectWindow(window, &rect, SHELL_VIEW);
  GUIMESSAGE place{GUIMSG_VIEWCHANGED, nullptr, SHELL_VIEW, nullptr};
  OnGUIMessage(&place);
  // Replaces the whole style, so `style` has to include WS_CHILD and WS_VISIBLE, as CreateControl
  // passes them. Windows keeps using the old frame until RefreshFrame sends SWP_FRAMECHANGED.
  SetWindowLongA(window, GWL_STYLE, static_cast<LONG>(style));
  RefreshFrame(window);
  ApplyFont();
  SubclassControl();
}

void CUIComponent::SubclassControl() { baseProc_ = AdoptClassProcedure(Control()); }

// Without a control nothing is lost: font_ keeps the font, and SetControlStyle calls this again
// for the next window.
void CUIComponent::ApplyFont() {
  if (HWND control = Control())
    SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_), TRUE);
}

void CUIComponent::RefreshFrame(HWND window) {
  if (!window)
    return;
  UINT flags = SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED | SWP_NOOWNERZORDER;
  // A WS_VISIBLE bit written with SetWindowLong does not show a window by itself, so the position
  // call is told to show it when the control's style has the bit.
  HWND control = Control();
  if (control && (GetWindowLongA(control, GWL_STYLE) & WS_VISIBLE))
    flags |= SWP_SHOWWINDOW;
  SetWindowPos(window, nullptr, 0, 0, 0, 0, flags);
  InvalidateView(SHELL_VIEW, nullptr, 1);
}

// `index` is GWL_STYLE or GWL_EXSTYLE; bits outside `bits` are kept. With no control the request
// is dropped, and the property has to bring it back through ApplyAllProperties.
void CUIComponent::SetStyleBits(int index, DWORD bits, bool on) {
  HWND control = Control();
  if (!control)
    return;
  DWORD style = static_cast<DWORD>(GetWindowLongA(control, index));
  style = on ? (style | bits) : (style & ~bits);
  SetWindowLongA(control, index, static_cast<LONG>(style));
  RefreshFrame(control);
}

int CUIComponent::DestroyObjectWindow() {
  // The procedure belongs to the window that is going away; SubclassControl fetches it again for
  // the next one.
  baseProc_ = nullptr;
  return CElemObjectUIWindow::DestroyObjectWindow();
}

void CUIComponent::ApplyFontDescription() {
  // A height of 0 stands for "no font chosen". In that case, and when the font cannot be created,
  // the current font stays in use.
  if (logFont_.lfHeight == 0)
    return;
  HFONT created = CreateFontIndirectA(&logFont_);
  if (!created)
    return;
  if (font_ != GetStockObject(DEFAULT_GUI_FONT))
    DeleteObject(font_);
  font_ = created;
  ApplyFont();
}

bool CUIComponent::ChooseControlFont(HWND owner, const char* placeholder) {
  LOGFONTA chosen = logFont_;
  // With no font chosen yet, the dialog starts from the control's present font, or from font_ when
  // there is no control or it reports none.
  if (chosen.lfHeight == 0) {
    HFONT current = Control() ? reinterpret_cast<HFONT>(SendMessageA(Control(), WM_GETFONT, 0, 0)) : nullptr;
    GetObjectA(current ? current : font_, sizeof chosen, &chosen);
  }
  CHOOSEFONTA dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = owner;
  dialog.lpLogFont = &chosen;
  dialog.Flags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT;
  if (!ChooseFontA(&dialog))
    return false;
  // The description has to be in place before the property is set, because the property text is
  // only a placeholder and the font itself is in logFont_. Cancelling the dialog returns earlier
  // and changes neither.
  logFont_ = chosen;
  SetPropertyById(kPropFont, static_cast<int>(std::strlen(placeholder)), placeholder);
  return true;
}

void CUIComponent::RelayToolTipEvent(const MSG& message) const {
  if (toolTip_ && IsWindow(toolTip_))
    SendMessageA(toolTip_, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&message));
}

// ---- Pick area along the edges ------------------------------------------------------
int CUIComponent::EdgeStripUnits(int units, int mapped, int pixels) {
  // Converts a width in pixels to view units: 3000 units shown on 100 pixels make a 6-pixel strip
  // 180 units wide. The result is at least 1, so 10 units on 100 pixels give 1 instead of 0. With
  // no mapped extent the pixel number itself is returned.
  if (mapped <= 0)
    return pixels;
  return std::max(std::abs(units) * pixels / mapped, 1);
}

void CUIComponent::SetEdgePickArea() {
  constexpr int kEdgePixels = 6;
  const RECT& rect = initialRect_;
  // The pick area is rebuilt as four strips along the edges, leaving the middle uncovered. Strip
  // widths depend on the current mapping, so they stay about 6 pixels wide only if this is called
  // again after the scale changes.
  RecreatePickSegment(SHELL_VIEW);
  UpdateSegmentTransform(SHELL_VIEW);
  const POINT corners[2] = {{rect.left, rect.top}, {rect.right, rect.bottom}};
  POINT mapped[2] = {};
  MapViewPoints(SHELL_VIEW, 2, corners, mapped);
  const int stripWidth = EdgeStripUnits(rect.right - rect.left, std::abs(mapped[1].x - mapped[0].x), kEdgePixels);
  const int stripHeight = EdgeStripUnits(rect.bottom - rect.top, std::abs(mapped[1].y - mapped[0].y), kEdgePixels);
  const RECT strips[4] = {
      {rect.left, rect.top, rect.left + stripWidth, rect.bottom},     // left
      {rect.left, rect.top, rect.right, rect.top + stripHeight},      // top
      {rect.right - stripWidth, rect.top, rect.right, rect.bottom},   // right
      {rect.left, rect.bottom - stripHeight, rect.right, rect.bottom},  // bottom
  };
  for (const RECT& strip : strips)
    SetPickRect(SHELL_VIEW, 1, FM_OUTLINE, &strip);
}

// ---- GUI messages ---------------------------------------------------------------------
void CUIComponent::OnGUIMessage(GUIMESSAGE* msg) {
  // The cases here add to the base class handling and do not replace it: each message is passed on
  // below, handled or not.
  switch (msg->Message) {
    case GUIMSG_ATTACHHOST:
      SetObjectFlags(4, 1);
      break;
    case GUIMSG_INIT:
      if (IsOwnSegment(*msg))
        OfferMenu(msg->intParam, IDM_COMPONENT_MENU);
      break;
    case GUIMSG_MENUSELECT:
      if (msg->vpParam && *static_cast<const int*>(msg->vpParam) == kPropertiesCommand)
        ShowPropertySheet();
      break;
    default:
      break;
  }
  CElemObjectUIWindow::OnGUIMessage(msg);
}

// ---- Property sheet -------------------------------------------------------------------
int CUIComponent::ShowPropertySheet() {
  const int result = ShowPropertyPage(GetActiveWindow(), typeCaption_.c_str());
  // A sheet that could not be shown (-1) changed nothing.
  if (result > 0)
    SetChanged();
  return result;
}

void CUIComponent::AddPage(PROPSHEETPAGE** pages, int* count, int dialog, const char* title) {
  // Growing may move the array, so pointers to earlier pages are invalid afterwards. When it
  // fails, the old array and count stay as they were and the page is left out. Starting from a
  // null array works, as realloc then allocates.
  auto* grown = static_cast<PROPSHEETPAGE*>(std::realloc(*pages, sizeof(PROPSHEETPAGE) * (*count + 1)));
  if (!grown)
    return;
  *pages = grown;
  PROPSHEETPAGE& page = grown[*count];
  page = PROPSHEETPAGE{};
  page.dwSize = sizeof page;
  page.dwFlags = PSP_USETITLE;
  page.hInstance = tolq::ModuleInstance();
  page.pszTemplate = MAKEINTRESOURCEA(dialog);
  // Only the pointer is stored, so the title has to outlive the building of the sheet.
  page.pszTitle = title;
  page.lParam = reinterpret_cast<LPARAM>(this);
  ++*count;
}

void CUIComponent::AddPropertiesPages(PROPSHEETPAGE** pages, int* count, int dialog) {
  // Held in a member because the page keeps just a pointer to the title.
  propertiesTitle_ = PageText(IDS_PAGE_PROPERTIES);
  AddPage(pages, count, dialog, propertiesTitle_.c_str());
  AddColorPage(pages, count);
}

// Returns 0 even when the click was handled. The chosen font ends up in logFont_; the text passed
// along is a placeholder.
int CUIComponent::OnFontButton(HWND page, UINT msg, WPARAM wParam, int fontButton) {
  if (msg == WM_COMMAND && LOWORD(wParam) == fontButton && HIWORD(wParam) == BN_CLICKED)
    ChooseControlFont(page, "0000000000");
  return 0;
}

HBRUSH CUIComponent::ControlColors(HDC dc, bool withText) {
  // Stored colours may carry the system marker, which SetBkColor must not see. A component without
  // the property gets -1, which turns into white (0x00FFFFFF).
  SetBkColor(dc, ColorOfValue(GetIntProperty(kPropBackColor)));
  if (withText)
    SetTextColor(dc, ColorOfValue(GetIntProperty(kPropTextColor)));
  return BackgroundBrush() ? BackgroundBrush() : kNoBrush;
}

void CUIComponent::AddColorPage(PROPSHEETPAGE** pages, int* count) {
  // A component that never set up colours gets no colour page.
  if (colors_.GetEntryCount() <= 0)
    return;
  auto* grown = static_cast<PROPSHEETPAGE*>(std::realloc(*pages, sizeof(PROPSHEETPAGE) * (*count + 1)));
  if (!grown)
    return;
  *pages = grown;
  static const std::string title = PageText(IDS_PAGE_COLORS);
  // The page receives the component's own colour table, not a copy.
  tolq::MakeColorPage(&grown[*count], &colors_, title.c_str());
  ++*count;
}

// The table and the font description belong together: the font property's text does not describe
// the font, so restoring one without the other would mix two states.
void CUIComponent::SavePropertyBackup() {
  PropertyBackup::Table() = properties_;
  PropertyBackup::Font() = logFont_;
}

void CUIComponent::RestorePropertyBackup() {
  const std::vector<Property>& backup = PropertyBackup::Table();
  // The font first, so that the font property applied below makes the control's font of it;
  // without a chosen font the control goes back to the default font.
  logFont_ = PropertyBackup::Font();
  // The control is given the default font before the chosen one is deleted, so it does not hold a
  // deleted font in between.
  if (!HasChosenFont() && font_ != GetStockObject(DEFAULT_GUI_FONT)) {
    const HFONT chosen = font_;
    font_ = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    ApplyFont();
    DeleteObject(chosen);
  }
  // Entries are matched by position, so the table must keep its order while the sheet is open. The
  // whole entry is copied back first; SetPropertyById then applies those that are settable.
  for (std::size_t i = 0; i < backup.size() && i < properties_.size(); ++i) {
    properties_[i] = backup[i];
    const std::string value = backup[i].value;
    SetPropertyById(backup[i].id, static_cast<int>(value.size()), value.c_str());
  }
}

// Call this after any restore: it empties the saved table and zeroes the saved font, so a later
// restore would bring back no properties and would drop the chosen font.
void CUIComponent::ReleasePropertyBackup() {
  PropertyBackup::Table().clear();
  PropertyBackup::Table().shrink_to_fit();
  PropertyBackup::Font() = LOGFONTA{};
}

// ---- Page transfer --------------------------------------------------------------------
void CUIComponent::PageCheckToProperty(HWND page, int control, int id) {
  HWND item = GetDlgItem(page, control);
  if (!item || FindProperty(id) < 0)
    return;
  // A third, indeterminate check state is stored as "0".
  const char* text = SendMessageA(item, BM_GETCHECK, 0, 0) == BST_CHECKED ? "1" : "0";
  SetPropertyById(id, 1, text);
}

void CUIComponent::PageTextToProperty(HWND page, int control, int id) {
  HWND item = GetDlgItem(page, control);
  if (!item || FindProperty(id) < 0)
    return;
  // The reported length may exceed what is then copied, so the returned count `read` decides the
  // property's length. The extra character makes room for the terminator.
  const int length = GetWindowTextLengthA(item);
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  const int read = GetWindowTextA(item, text.data(), length + 1);
  SetPropertyById(id, read, text.c_str());
}

void CUIComponent::PageComboToProperty(HWND page, int control, int id) {
  HWND item = GetDlgItem(page, control);
  if (!item || FindProperty(id) < 0)
    return;
  const LRESULT selected = SendMessageA(item, CB_GETCURSEL, 0, 0);
  // Stores the item data, not the position in the list. With nothing selected both messages give
  // CB_ERR, and "-1" is stored.
  const std::string text = std::to_string(static_cast<int>(SendMessageA(item, CB_GETITEMDATA, selected, 0)));
  SetPropertyById(id, static_cast<int>(text.size()), text.c_str());
}

void CUIComponent::PageListToProperty(HWND page, int control, int id) {
  HWND item = GetDlgItem(page, control);
  if (!item || FindProperty(id) < 0)
    return;
  const LRESULT selected = SendMessageA(item, LB_GETCURSEL, 0, 0);
  // Without a selection -1 is stored; otherwise the 32-bit item data, as for combos.
  const int data = selected == LB_ERR ? -1 : static_cast<int>(SendMessageA(item, LB_GETITEMDATA, selected, 0));
  const std::string text = std::to_string(data);
  SetPropertyById(id, static_cast<int>(text.size()), text.c_str());
}

void CUIComponent::PropertyToPageCheck(HWND page, int control, int id) const {
  HWND item = GetDlgItem(page, control);
  if (item && FindProperty(id) >= 0)
    SendMessageA(item, BM_SETCHECK, GetBoolProperty(id) ? BST_CHECKED : BST_UNCHECKED, 0);
}

void CUIComponent::PropertyToPageText(HWND page, int control, int id) const {
  HWND item = GetDlgItem(page, control);
  if (const char* text = GetPropertyText(id); item && text)
    SendMessageA(item, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
}

// Texts are added to what the combo already holds, so a second call for the same page would double
// them.
void CUIComponent::PropertyToPageCombo(HWND page, int control, int id, int count, const char* const* texts) const {
  HWND item = GetDlgItem(page, control);
  if (!item || FindProperty(id) < 0)
    return;
  for (int i = 0; i < count; ++i) {
    const LRESULT at = SendMessageA(item, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(texts[i]));
    // Uses the position the combo returned, and records the text's original number for
    // PageComboToProperty to read back.
    SendMessageA(item, CB_SETITEMDATA, at, i);
  }
  // Selects by position, which matches the stored number as long as the combo keeps the texts in
  // the order they were added. A value of -1 clears the selection.
  SendMessageA(item, CB_SETCURSEL, GetIntProperty(id), 0);
}

// ---- State ----------------------------------------------------------------------------
void CUIComponent::WriteVersion(const char* version) {
  const tolq::VersionText text(version);
  // Writes the full fixed-size buffer, not just the characters of the version.
  WriteData(text.text, sizeof text.text);
}

void CUIComponent::WriteColorTable() {
  // The first call, without a buffer, asks for the size and the second fills the image. An empty
  // table still writes a record, so that ReadColorTable finds one in its place.
  const int size = colors_.Pack(0, nullptr);
  std::vector<BYTE> image(static_cast<std::size_t>(size));
  if (size > 0)
    colors_.Pack(0, image.data());
  WriteData(image.data(), size);
}

bool CUIComponent::NextRecordIs(const char* version) {
  const void* data = nullptr;
  int length = 0;
  // The false argument leaves the record as the next one to read, so several versions can be tried
  // in turn.
  GetDataPtr(&data, &length, false);
  return tolq::RecordReader(data, length).HasVersion(version);
}

// Consumes the record only when it matches; after a mismatch the caller can still test for an
// older version.
bool CUIComponent::ReadVersion(const char* version) {
  if (!NextRecordIs(version))
    return false;
  SkipRecord();
  return true;
}

void CUIComponent::SkipRecord() {
  const void* data = nullptr;
  int length = 0;
  GetDataPtr(&data, &length);
}

// Consumes one record whatever it contains, so the records after it stay in step even when this
// returns false.
bool CUIComponent::ReadColorTable() {
  const void* data = nullptr;
  int length = 0;
  GetDataPtr(&data, &length);
  return data && length > 0 && colors_.Unpack(0, data, static_cast<std::size_t>(length)) != 0;
}

// Writes the version, the count, one block of descriptors, then a name record and a value record
// per property, and last the base class data. UnpackData relies on this order.
HRESULT CUIComponent::PackData() {
  WriteVersion(version_.c_str());
  const auto count = static_cast<std::int32_t>(properties_.size());
  if (count == 0) {
    // An empty count record stands for an empty table; UnpackData does not accept its length and
    // goes straight on to the base class data.
    WriteData(nullptr, 0);
    return CElemObjectUIWindow::PackData();
  }
  WriteData(&count, sizeof count);
  std::vector<PropertyDescriptor> image;
  image.reserve(properties_.size());
  const bool hasFont = HasChosenFont();
  for (const Property& entry : properties_) {
    // A font entry stored as its description reads back with an empty text: its image says so.
    // So does a text the class does not store.
    const bool fontRecord = hasFont && entry.type == kTypeFont && entry.id == kPropFont;
    const bool unsaved = entry.type != kTypeFont && !IsPropertySaved(entry.id);
    image.push_back({static_cast<std::int32_t>(entry.name.size()), 0, entry.type,
                     fontRecord || unsaved ? 0 : static_cast<std::int32_t>(entry.value.size()), 0, entry.flags,
                     entry.id, entry.reserved});
  }
  WriteData(image.data(), static_cast<int>(image.size() * sizeof(PropertyDescriptor)));
  // Two records are written per property even when there is no value to store, because the reader
  // takes them in pairs.
  for (const Property& entry : properties_) {
    // The record includes the terminator while the descriptor counts without it: a name of 5
    // characters has 5 in the descriptor and a record of 6 bytes.
    WriteData(entry.name.c_str(), static_cast<int>(entry.name.size()) + 1);
    if (entry.type == kTypeFont && entry.id == kPropFont)
      WriteData(&logFont_, hasFont ? static_cast<int>(sizeof logFont_) : 0);
    else if (IsPropertySaved(entry.id))
      WriteData(entry.value.c_str(), static_cast<int>(entry.value.size()) + 1);
    else
      WriteData(nullptr, 0);
  }
  return CElemObjectUIWindow::PackData();
}

namespace {

// The text of a name or value record: its bytes up to the first zero, or all of them.
std::string_view RecordText(const void* data, int length) {
  // Needs a non-null pointer and a length that is not negative, which the callers check. The
  // result points into the record, so it has to be copied before the record goes away.
  const auto* text = static_cast<const char*>(data);
  const void* end = std::memchr(text, 0, static_cast<std::size_t>(length));
  return {text, end ? static_cast<std::size_t>(static_cast<const char*>(end) - text) : static_cast<std::size_t>(length)};
}

}  // namespace

// Fills the table without calling ApplyProperty; the values reach a control when CreateControl
// applies them. Records that do not fit leave the current properties in place, and the base class
// data is read in either case.
HRESULT CUIComponent::UnpackData() {
  if (ReadVersion(version_.c_str())) {
    const void* data = nullptr;
    int length = 0;
    GetDataPtr(&data, &length);
    std::int32_t stored = 0;
    tolq::RecordReader countRecord(data, length);
    // The count must be exactly four bytes and positive.
    if (length == static_cast<int>(sizeof stored) && countRecord.Read(&stored) && stored > 0) {
      GetDataPtr(&data, &length);
      // Computed in 64 bits because the count comes from stored data: 134217728 times 32 is 2^32
      // and would wrap to 0 in 32 bits. The 32 has to equal sizeof(PropertyDescriptor), since the
      // copy below fills exactly that many.
      const bool imageFits = data && static_cast<std::int64_t>(length) == static_cast<std::int64_t>(stored) * 32;
      if (imageFits) {
        std::vector<PropertyDescriptor> image(static_cast<std::size_t>(stored));
        std::memcpy(image.data(), data, static_cast<std::size_t>(length));
        for (const PropertyDescriptor& described : image) {
          const void* name = nullptr;
          int nameLength = 0;
          // Both records are taken before the id is looked up, so that an entry this class does
          // not know still uses up its pair and the next one starts at its own name.
          GetDataPtr(&name, &nameLength);
          const void* value = nullptr;
          int valueLength = 0;
          GetDataPtr(&value, &valueLength);
          if (!name && !value)
            break;  // the records ended early
          const int index = FindProperty(described.id);
          if (index < 0)
            continue;  // an entry this class does not have
          // Of the descriptor only the id is used; type and flags stay as the class defined them.
          Property& entry = properties_[index];
          if (name && nameLength > 0) {
            const std::string_view text = RecordText(name, nameLength);
            if (!text.empty())
              entry.name.assign(text);
          }
          // An empty record means the value was not stored, so the present one stays. A stored
          // empty text is different: its terminator makes the record one byte long, and the
          // property becomes empty.
          if (!value || valueLength <= 0)
            continue;
          if (entry.type == kTypeFont && entry.id == kPropFont) {
            // A description of another size is ignored, and the font stays as it was.
            if (valueLength == static_cast<int>(sizeof logFont_)) {
              std::memcpy(&logFont_, value, sizeof logFont_);
              // The face name comes from stored data and may fill its array without a terminator.
              logFont_.lfFaceName[LF_FACESIZE - 1] = '\0';
              entry.value.clear();
            }
          } else {
            entry.value.assign(RecordText(value, valueLength));
          }
        }
      }
    }
  }
  return CElemObjectUIWindow::UnpackData();
}

}  // namespace tolq::ui
