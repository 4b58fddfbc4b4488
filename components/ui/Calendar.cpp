/*
 * Wraps the Windows month calendar control and exchanges its dates with the diagram as text in
 * day.month.year order. Inputs ask for today's date or the selection, or set a selection; a
 * selection made by the user is sent on its own through OnGUIMessage and EvaluateSelection.
 * Colours are held twice, as properties and as a colour table, and unpacking and the property page
 * bring the two back into line. Most properties act on the living control, but a change of
 * multiple selection has to build a new one.
 */
#include "Calendar.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "base/MessageBox.h"
#include "framework/Module.h"
#include "UiLibrary.h"
#include "UiRes.h"

namespace tolq::ui {
namespace {

constexpr char kVersion[] = "Version 01.0001";
// Recreate creates its window directly under this name, so it has to stay the one that
// OnCreateWindow hands to CreateControl.
constexpr char kCalendarClass[] = "SORVAMONTHCAL";
constexpr RECT kCalendarRect{0, 0, 230, 200};
constexpr COLORREF kWhite = 0xFFFFFF;

// The notice code of the last selection of any calendar of the library (0: none yet).
int lastSelectionCode = 0;

const PropertyDefault kCalendarProperties[] = {
    {"BackColor", kTypeInteger, "-1", kSettable, kPropBackColor},
    {"Enabled", kTypeBool, "1", kSettable, kPropEnabled},
    {"Font", kTypeFont, "NULL", kSettable, kPropFont},
    {"Visible", kTypeBool, "1", kSettable, kPropVisible},
    {"TabStop", kTypeBool, "1", kSettable, kPropTabStop},
    {"Group", kTypeBool, "0", kSettable, kPropGroup},
    {"TextColor", kTypeUnsigned, "0", kSettable, kPropTextColor},
    {"Multiselect", kTypeUnsigned, "0", kSettable, kPropMultiselect},
    {"Background Calender", kTypeUnsigned, "0", kSettable, kPropCalendarBack},
    {"WeekNumbers", kTypeBool, "0", kSettable, kPropWeekNumbers},
    {"MaxSelCount", kTypeUnsigned, "1", kSettable, kPropMaxSelCount},
    {"FirstDayOfWeek", kTypeUnsigned, "0", kSettable, kPropFirstDayOfWeek},
    {"NoToday", kTypeBool, "0", kSettable, kPropNoToday},
    {"NoTodayCircle", kTypeBool, "0", kFixed, kPropNoTodayCircle},
    {"SendImmediate", kTypeBool, "0", kSettable, kPropSendImmediate},
    {"BackColor Title", kTypeUnsigned, "0", kSettable, kPropTitleBack},
    {"TextColor Title", kTypeUnsigned, "0", kSettable, kPropTitleText},
    {"Trailing Text", kTypeUnsigned, "0", kSettable, kPropTrailingText},
};

// Colour properties and the calendar part each colours.
struct ColorPart {
  int id;
  int part;
};
// Both ApplyProperty and Recreate go through this table, so a colour added here reaches an
// existing control as well as a rebuilt one.
constexpr ColorPart kColorParts[] = {
    {kPropBackColor, MCSC_BACKGROUND}, {kPropTextColor, MCSC_TEXT},          {kPropCalendarBack, MCSC_MONTHBK},
    {kPropTitleBack, MCSC_TITLEBK},    {kPropTitleText, MCSC_TITLETEXT},     {kPropTrailingText, MCSC_TRAILINGTEXT},
};
// Colour-table entry -> property.
constexpr int kColorEntries[] = {kPropTextColor, kPropBackColor, kPropCalendarBack,
                                 kPropTitleBack, kPropTitleText, kPropTrailingText};

// Styles that can be switched on a living control. MCS_MULTISELECT is not among them, because the
// control takes it only at creation.
constexpr StyleBit kStyles[] = {
    {kPropTabStop, GWL_STYLE, WS_TABSTOP},
    {kPropGroup, GWL_STYLE, WS_GROUP},
    {kPropWeekNumbers, GWL_STYLE, MCS_WEEKNUMBERS},
    {kPropNoToday, GWL_STYLE, MCS_NOTODAY},
};

constexpr PageCheck kCalendarChecks[] = {
    {IDC_CAL_ENABLED, kPropEnabled},         {IDC_CAL_VISIBLE, kPropVisible},
    {IDC_CAL_GROUP, kPropGroup},             {IDC_CAL_TABSTOP, kPropTabStop},
    {IDC_CAL_WEEKNUMBERS, kPropWeekNumbers}, {IDC_CAL_MULTISELECT, kPropMultiselect},
    {IDC_CAL_NOTODAY, kPropNoToday},         {IDC_CAL_SENDIMMEDIATE, kPropSendImmediate},
};

const OBJ_PROC kCalendarInputs[] = {ToObjProc(&CCalender::IN_SendToday), ToObjProc(&CCalender::IN_SendSelection),
                                    ToObjProc(&CCalender::IN_SetSelection)};

}  // namespace

// 5 March 2024 becomes "05.03.2024". The year is padded with blanks, not zeros, so 900 gives
// "05.03. 900". Even three five-digit numbers, the largest a WORD can hold, fit the buffer.
std::string FormatCalendarDate(const SYSTEMTIME& date) {
  char text[32];
  std::snprintf(text, sizeof text, "%02d.%02d.%4d", date.wDay, date.wMonth, date.wYear);
  return text;
}

// Reads up to three numbers separated by dots; fields that are missing or not numeric become 0.
// "5.3.99" gives day 5, month 3 and year 99, which is then raised to 1999. An empty text ends as
// day 0, month 0, year 1900.
SYSTEMTIME ParseCalendarDate(const char* text, int length) {
  SYSTEMTIME date{};
  const int usable = UsableLength(text, length);
  const std::string copy = usable > 0 ? std::string(text, static_cast<std::size_t>(usable)) : std::string();
  WORD* fields[] = {&date.wDay, &date.wMonth, &date.wYear};
  std::size_t start = 0;
  for (WORD* field : fields) {
    // After the last field, start lies one past the end of the text, where substr would throw. A
    // start exactly at the end, as after "5.", is allowed and yields an empty field, read as 0.
    if (start > copy.size())
      break;
    const std::size_t dot = copy.find('.', start);
    *field = static_cast<WORD>(std::atoi(copy.substr(start, dot == std::string::npos ? std::string::npos : dot - start).c_str()));
    start = dot == std::string::npos ? copy.size() + 1 : dot + 1;
  }
  // Two-digit years always belong to the 1900s: 24 becomes 1924, not 2024.
  if (date.wYear < 100)
    date.wYear = static_cast<WORD>(date.wYear + 1900);
  return date;
}

CCalender::CCalender() {
  UESet(kCalendarInputs, static_cast<int>(std::size(kCalendarInputs)));
  SetInitialRect(kCalendarRect);
  SetProperties(kCalendarProperties, static_cast<int>(std::size(kCalendarProperties)));
  SetTypeCaption(tolq::LoadText(IDS_TYPE_CALENDAR).c_str());
  SetSystemColorDefault(kPropBackColor, COLOR_BTNFACE);
  SetSystemColorDefault(kPropTextColor, COLOR_BTNTEXT);
  SetSystemColorDefault(kPropTitleBack, COLOR_BTNFACE);
  SetSystemColorDefault(kPropTitleText, COLOR_WINDOWTEXT);
  SetSystemColorDefault(kPropTrailingText, COLOR_WINDOWTEXT);
  SetSystemColorDefault(kPropCalendarBack, COLOR_WINDOW);
  // The decimal text of 0xFFFFFF, the same white as kWhite, with its length of 8 characters. Entry
  // 2 of the colour table gets this colour below, so property and table start out equal.
  SetPropertyById(kPropCalendarBack, 8, "16777215");
  std::string names[6];
  const char* pointers[6];
  for (int i = 0; i < 6; ++i) {
    names[i] = tolq::LoadText(IDS_CAL_COLOR_FIRST + i);
    pointers[i] = names[i].c_str();
  }
  // Listed in the order of kColorEntries, as are the names loaded above: an entry number means the
  // same colour here, in UnpackData and in ApplyPropertyPage.
  const int sysColors[] = {COLOR_WINDOWTEXT, COLOR_BTNFACE, COLOR_WINDOW, COLOR_BTNFACE, COLOR_WINDOWTEXT, COLOR_WINDOWTEXT};
  InitColors(6, pointers, sysColors);
  Colors().SetEntryColor(2, kWhite);
}

void CCalender::IN_SendToday(void*) { SendToday(); }
void CCalender::IN_SendSelection(void*) { SendSelection(); }
// The datum carries two texts with their lengths, the first day and the last; input without data
// is ignored.
void CCalender::IN_SetSelection(void* data) {
  if (const auto* range = static_cast<const DateRangeDatum*>(data))
    SetSelection(range->firstLength, range->first, range->lastLength, range->last);
}

// The selection style is decided here from the property, since it cannot be added to the finished
// control.
void CCalender::OnCreateWindow() {
  const DWORD style = GetIntProperty(kPropMultiselect) ? MCS_MULTISELECT : 0;
  // The message appears only if creation failed and the shell view has a window.
  if (!CreateControl(MONTHCAL_CLASSA, kCalendarClass, "", style, 0) && GetHwnd(SHELL_VIEW)) {
    const std::string text = tolq::LoadText(IDS_CAL_TOO_OLD), caption = tolq::LoadText(IDS_CAL_INFORMATION);
    tolq::ShowMessageBox(GetActiveWindow(), text.c_str(), caption.c_str(), MB_ICONINFORMATION);
  }
}

// Tries the colour table first, then the style table, and only then the single cases. An id that
// is not a property of this component is turned away at the start.
void CCalender::ApplyProperty(int id, const VARIANT& value) {
  HWND control = Control();
  if (FindProperty(id) < 0)
    return;
  const bool on = VariantIsOn(value);
  for (const ColorPart& part : kColorParts)
    if (part.id == id) {
      // Kept in the component even without a control, because GetBackgroundBrush needs the
      // background too and not just the calendar.
      if (id == kPropBackColor)
        SetBackgroundColor(GetIntProperty(kPropBackColor));
      if (control)
        SendMessageA(control, MCM_SETCOLOR, part.part, static_cast<LPARAM>(ColorOfValue(GetIntProperty(id))));
      return;
    }
  if (ApplyStyleBit(kStyles, id, on))
    return;
  switch (id) {
    case kPropEnabled:
      if (control)
        EnableWindow(control, on);
      break;
    case kPropVisible:
      if (control)
        ShowWindow(control, on ? SW_SHOW : SW_HIDE);
      break;
    case kPropFont:
      if (HasChosenFont())
        ApplyFontDescription();
      break;
    case kPropMultiselect:
      // Does nothing if the control already has the wanted style, so applying an unchanged
      // property does not rebuild the window.
      Recreate(GetIntProperty(kPropMultiselect) != 0);
      break;
    case kPropMaxSelCount:
      if (control)
        SendMessageA(control, MCM_SETMAXSELCOUNT, LOWORD(GetIntProperty(kPropMaxSelCount)), 0);
      break;
    case kPropFirstDayOfWeek:
      if (control)
        SendMessageA(control, MCM_SETFIRSTDAYOFWEEK, 0, LOWORD(GetIntProperty(kPropFirstDayOfWeek)));
      break;
    default:
      break;
  }
}

// Replaces the control by one with or without multiple selection at the same place. If the new
// window cannot be created, the method returns with the old one already gone.
void CCalender::Recreate(bool multiselect) {
  HWND control = Control();
  if (!control)
    return;
  // Taking over the complete style also carries the visible, enabled, tab stop, week number and
  // today settings to the new window, so these need no step of their own below.
  const DWORD style = static_cast<DWORD>(GetWindowLongA(control, GWL_STYLE));
  const DWORD wanted = multiselect ? (style | MCS_MULTISELECT) : (style & ~MCS_MULTISELECT);
  if (wanted == style)
    return;
  HWND parent = GetParent(control);
  const DWORD exStyle = static_cast<DWORD>(GetWindowLongA(control, GWL_EXSTYLE));
  RECT rect{};
  GetWindowRect(control, &rect);
  // GetWindowRect answers in screen coordinates, whereas a child window is created in those of its
  // parent's client area.
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
  // From here on the old handle is invalid; parent, styles and position had to be read before this
  // call.
  DestroyObjectWindow();
  HWND created = CreateWindowExA(exStyle, kCalendarClass, "", wanted, rect.left, rect.top, rect.right - rect.left,
                                 rect.bottom - rect.top, parent, nullptr, tolq::ModuleInstance(), nullptr);
  if (!created)
    return;
  SendMessageA(created, WM_SETFONT, reinterpret_cast<WPARAM>(Font()), TRUE);
  SetControlStyle(created, InitialRect(), wanted);
  // The new control starts with the class's colours and counts: apply the component's.
  for (const ColorPart& part : kColorParts)
    SendMessageA(created, MCM_SETCOLOR, part.part, static_cast<LPARAM>(ColorOfValue(GetIntProperty(part.id))));
  SendMessageA(created, MCM_SETMAXSELCOUNT, LOWORD(GetIntProperty(kPropMaxSelCount)), 0);
  SendMessageA(created, MCM_SETFIRSTDAYOFWEEK, 0, LOWORD(GetIntProperty(kPropFirstDayOfWeek)));
}

void CCalender::SendRange(const SYSTEMTIME& first, const SYSTEMTIME& last) {
  const std::string firstText = FormatCalendarDate(first), lastText = FormatCalendarDate(last);
  // The lengths leave out the terminating zero. The datum only points into the two strings above,
  // so they must live until MessageFromElObj has returned.
  DateRangeDatum datum{static_cast<std::int32_t>(firstText.size()), firstText.c_str(),
                       static_cast<std::int32_t>(lastText.size()), lastText.c_str()};
  MessageFromElObj(kOutputSelection, &datum, sizeof datum);
}

// Asks the control for its idea of today rather than the system clock; without a control nothing
// is sent.
void CCalender::SendToday() {
  HWND control = Control();
  SYSTEMTIME today{};
  if (!control || !SendMessageA(control, MCM_GETTODAY, 0, reinterpret_cast<LPARAM>(&today)))
    return;
  const std::string text = FormatCalendarDate(today);
  SendString(kOutputToday, text.c_str(), static_cast<int>(text.size()));
}

void CCalender::SendSelection() {
  HWND control = Control();
  SYSTEMTIME range[2] = {};
  if (control && SendMessageA(control, MCM_GETSELRANGE, 0, reinterpret_cast<LPARAM>(range)))
    SendRange(range[0], range[1]);
}

// Both ends are required: if either text or length is missing, the present selection stays. The
// lengths are needed because ParseCalendarDate gets them together with the raw pointers.
void CCalender::SetSelection(int firstLength, const char* first, int lastLength, const char* last) {
  if (!firstLength || !lastLength || !first || !last)
    return;
  SYSTEMTIME range[2] = {ParseCalendarDate(first, firstLength), ParseCalendarDate(last, lastLength)};
  if (HWND control = Control())
    SendMessageA(control, MCM_SETSELRANGE, 0, reinterpret_cast<LPARAM>(range));
}

void CCalender::EvaluateSelection() {
  HWND control = Control();
  SYSTEMTIME range[2] = {};
  bool found = SendMessageA(control, MCM_GETSELRANGE, 0, reinterpret_cast<LPARAM>(range)) != 0;
  // A control without multiple selection refuses the range query. Its single day is then sent as
  // both ends, for example "05.03.2024" twice, so the receiver always gets a range.
  if (!found && SendMessageA(control, MCM_GETCURSEL, 0, reinterpret_cast<LPARAM>(&range[0]))) {
    range[1] = range[0];
    found = true;
  }
  if (found)
    SendRange(range[0], range[1]);
}

void CCalender::OnGUIMessage(GUIMESSAGE* msg) {
  const bool change = IsOwnNotification(msg, MCN_SELCHANGE);
  const bool select = IsOwnNotification(msg, MCN_SELECT);
  if (change || select) {
    // Picking a new day raises MCN_SELCHANGE and then MCN_SELECT; the second is skipped, so the
    // date goes out once. Clicking the day already selected raises MCN_SELECT alone, and as the
    // last code is then no longer MCN_SELCHANGE, the date is sent again.
    const bool evaluate = change || lastSelectionCode != static_cast<int>(MCN_SELCHANGE);
    lastSelectionCode = change ? static_cast<int>(MCN_SELCHANGE) : static_cast<int>(MCN_SELECT);
    if (evaluate)
      EvaluateSelection();
  }
  CUIComponent::OnGUIMessage(msg);
}

HBRUSH CCalender::GetBackgroundBrush(HDC dc) {
  SetBkMode(dc, TRANSPARENT);
  SetBkColor(dc, ColorOfValue(GetIntProperty(kPropBackColor)));
  SetTextColor(dc, ColorOfValue(GetIntProperty(kPropTextColor)));
  return BackgroundBrush();
}

HRESULT CCalender::PackData() {
  WriteVersion(kVersion);
  WriteColorTable();
  return CUIComponent::PackData();
}

// Data with the current version holds a colour table, and its colours are copied into the
// properties. For any other version, or if the table cannot be read, the properties win and fill
// the table instead.
HRESULT CCalender::UnpackData() {
  const bool withColors = NextRecordIs(kVersion);
  // The version record is passed over whatever its text, as the comparison above did not consume
  // it.
  SkipRecord();
  const bool tableRead = ReadColorTable();
  // Has to run before the loop: it reads the stored properties, which would otherwise overwrite
  // colours copied from the table or reach the table too late.
  const HRESULT result = CUIComponent::UnpackData();
  for (int entry = 0; entry < static_cast<int>(std::size(kColorEntries)); ++entry) {
    if (withColors && tableRead)
      ColorToProperty(kColorEntries[entry], entry);
    else
      PropertyToColor(kColorEntries[entry], entry);
  }
  return result;
}

// ---- Property pages -------------------------------------------------------------------
void CCalender::AddPropertyPages(PROPSHEETPAGE** pages, int* count) {
  AddPropertiesPages(pages, count, IDD_CALENDAR);
}

void CCalender::InitPropertyPage(HWND page) {
  // The sheet has more than one kind of page, and this call can come for one without these
  // controls; the multiple selection box identifies the right page.
  if (!GetDlgItem(page, IDC_CAL_MULTISELECT))
    return;
  PropertiesToPageChecks(page, kCalendarChecks);
  PropertyToPageText(page, IDC_CAL_MAXSEL, kPropMaxSelCount);
  PropertyToPageComboList(page, IDC_CAL_FIRSTDAY, kPropFirstDayOfWeek, IDS_CAL_WEEKDAYS);
  // The largest selection count matters only with multiple selection, so its field follows that
  // setting, here from the property and later from the check box.
  EnableWindow(GetDlgItem(page, IDC_CAL_MAXSEL), GetIntProperty(kPropMultiselect) != 0);
}

// Follows the check box as it is clicked, before anything is applied; the font button is left to
// OnFontButton.
int CCalender::OnPropertyPageMessage(HWND page, UINT msg, WPARAM wParam, LPARAM) {
  if (msg == WM_COMMAND && LOWORD(wParam) == IDC_CAL_MULTISELECT && HIWORD(wParam) == BN_CLICKED)
    EnableWindow(GetDlgItem(page, IDC_CAL_MAXSEL), (IsDlgButtonChecked(page, IDC_CAL_MULTISELECT) & BST_CHECKED) != 0);
  return OnFontButton(page, msg, wParam, IDC_CAL_FONT);
}

int CCalender::ApplyPropertyPage(HWND page) {
  if (GetDlgItem(page, IDC_CAL_MULTISELECT)) {
    PageChecksToProperties(page, kCalendarChecks);
    PageTextToProperty(page, IDC_CAL_MAXSEL, kPropMaxSelCount);
    PageComboToProperty(page, IDC_CAL_FIRSTDAY, kPropFirstDayOfWeek);
  }
  // Outside the page test, so the table's colours reach the properties whichever page is being
  // applied.
  for (int entry = 0; entry < static_cast<int>(std::size(kColorEntries)); ++entry)
    ColorToProperty(kColorEntries[entry], entry);
  SetChanged();
  return TRUE;
}

}  // namespace tolq::ui
