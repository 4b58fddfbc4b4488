/*
 * Shows a Windows message box on a pulse, lets a property page edit its contents, and turns the
 * answer into signals for other elements. The settings are five strings indexed by property id;
 * inputs, property page and UnpackData write them, and MessageBoxStyle turns the numeric ones into
 * style bits when the box is shown. ShowMessageBox then sends a closed pulse followed by the
 * button code, which the helper element maps to one of its pulse outputs. PackData and UnpackData
 * must handle the same records in the same order.
 */
#include "MessageBoxes.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "base/MessageBox.h"
#include "framework/Module.h"
#include "framework/StateBuffer.h"
#include "engine/include/TolqMessages.h"
#include "UIComponent.h"
#include "UiRes.h"

namespace tolq::ui {
namespace {

constexpr char kVersion[] = "Version 01.0000";
constexpr std::int32_t kEntryFlags = 1;

struct EntryDefault {
  const char* name;
  std::int32_t type;
};
// By property id.
constexpr EntryDefault kEntries[kMessageBoxPropertyCount] = {
    {"Buttons", VT_I4}, {"Type", VT_I4}, {"Text", VT_BSTR}, {"Title", VT_BSTR}, {"InForeground", VT_BOOL},
};

// Numbers are kept as text too. 1 is MB_OKCANCEL and 64 is MB_ICONINFORMATION, so MessageBoxStyle
// gives 1 | 64 = 65 for an untouched element.
MessageBoxSettings DefaultSettings() {
  MessageBoxSettings settings;
  settings.values[kMsgButtons] = "1";
  settings.values[kMsgType] = "64";
  settings.values[kMsgText] = tolq::LoadText(IDS_MSGBOX_DEFAULT_TEXT);
  settings.values[kMsgTitle] = tolq::LoadText(IDS_MSGBOX_DEFAULT_TITLE);
  settings.values[kMsgInForeground] = "0";
  return settings;
}

// Radio buttons of the page and the values they stand for.
struct RadioValue {
  int control;
  int value;
};
constexpr RadioValue kButtonRadios[] = {
    {IDC_MB_OK, MB_OK},       {IDC_MB_OKCANCEL, MB_OKCANCEL},           {IDC_MB_YESNO, MB_YESNO},
    {IDC_MB_YESNOCANCEL, MB_YESNOCANCEL}, {IDC_MB_ABORTRETRYIGNORE, MB_ABORTRETRYIGNORE},
    {IDC_MB_RETRYCANCEL, MB_RETRYCANCEL},
};
constexpr RadioValue kTypeRadios[] = {
    {IDC_MB_INFORMATION, MB_ICONINFORMATION}, {IDC_MB_WARNING, MB_ICONWARNING},
    {IDC_MB_QUESTION, MB_ICONQUESTION},       {IDC_MB_ERROR, MB_ICONERROR},
};

template <std::size_t N>
int RadioOf(const RadioValue (&radios)[N], int value) {
  // A stored value without a radio button falls back to the first entry, so that one button of the
  // group is checked: 48 finds IDC_MB_WARNING, while 7 in the button group gives IDC_MB_OK.
  for (const RadioValue& radio : radios)
    if (radio.value == value)
      return radio.control;
  return radios[0].control;
}

std::string PageText(HWND page, int control) {
  const int length = GetWindowTextLengthA(GetDlgItem(page, control));
  // One byte more than the reported length, because GetDlgItemTextA counts the terminating zero in
  // its buffer size. The reported length may exceed the real one, hence the cut at the first zero
  // afterwards.
  std::string text(static_cast<std::size_t>(length > 0 ? length : 0) + 1, '\0');
  GetDlgItemTextA(page, control, text.data(), static_cast<int>(text.size()));
  text.resize(std::strlen(text.c_str()));
  return text;
}

const OBJ_PROC kMessageBoxInputs[] = {ToObjProc(&CMessageBox::IN_Show), ToObjProc(&CMessageBox::IN_Text),
                                      ToObjProc(&CMessageBox::IN_Title)};
const OBJ_PROC kMessageBox2Inputs[] = {ToObjProc(&CMessageBox2::IN_OpenSheet)};
const OBJ_PROC kMessageBoxHelpInputs[] = {ToObjProc(&CMessageBoxHelp::IN_Result)};

// The pulse value 1 travels in the pointer argument itself, with a length of 4, and is not the
// address of a variable.
void SendPulse(CElemObjectBase* element, int output) {
  element->MessageFromElObj(output, reinterpret_cast<void*>(1), 4);
}

}  // namespace

UINT MessageBoxStyle(const MessageBoxSettings& settings) {
  // Each number is masked to its own bits, so it can't spill into the other part: 65 stored as the
  // button set keeps 65 & 15 = 1. Text that isn't a number counts as 0.
  const UINT buttons = static_cast<UINT>(std::atoi(settings.values[kMsgButtons].c_str())) & MB_TYPEMASK;
  const UINT icon = static_cast<UINT>(std::atoi(settings.values[kMsgType].c_str())) & MB_ICONMASK;
  const bool foreground = std::atoi(settings.values[kMsgInForeground].c_str()) != 0;
  return buttons | icon | (foreground ? MB_SETFOREGROUND : 0);
}

// ---- CMessageBox ----------------------------------------------------------------------
CMessageBox::CMessageBox() : settings_(DefaultSettings()) { UESet(kMessageBoxInputs, 3); }

void CMessageBox::IN_Show(void*) { ShowMessageBox(); }

void CMessageBox::IN_Text(void* data) {
  if (const auto* text = static_cast<const StringDatum*>(data))
    SetMessageText(text->length, text->text);
}

void CMessageBox::IN_Title(void* data) {
  if (const auto* text = static_cast<const StringDatum*>(data))
    SetMessageTitle(text->length, text->text);
}

void CMessageBox::ShowMessageBox() {
  int answer = tolq::ShowMessageBox(GetActiveWindow(), settings_.values[kMsgText].c_str(),
                                    settings_.values[kMsgTitle].c_str(), MessageBoxStyle(settings_));
  // Both signals go out after the box has returned its answer, the pulse first. The second passes
  // the address of a local variable, which is valid until this method ends.
  SendPulse(this, kOutputClosed);
  MessageFromElObj(kOutputButton, &answer, sizeof answer);
}

void CMessageBox::SetMessageText(int length, const char* text) {
  // A negative result from UsableLength keeps the old text, while 0 empties it.
  const int usable = UsableLength(text, length);
  if (usable >= 0)
    settings_.values[kMsgText].assign(text, static_cast<std::size_t>(usable));
}

void CMessageBox::SetMessageTitle(int length, const char* text) {
  const int usable = UsableLength(text, length);
  if (usable >= 0)
    settings_.values[kMsgTitle].assign(text, static_cast<std::size_t>(usable));
}

HRESULT CMessageBox::PackData() {
  const tolq::VersionText version(kVersion);
  WriteData(version.text, sizeof version.text);
  MessageBoxEntryImage image[kMessageBoxTableEntries] = {};
  for (int id = 0; id < kMessageBoxPropertyCount; ++id) {
    // Sizes count the terminating zero, as do the records written below: "Type" has 5 and the
    // value "64" has 3. The two pointer words stay zero from the initialisation.
    image[id].nameSize = static_cast<std::int32_t>(std::strlen(kEntries[id].name) + 1);
    image[id].type = kEntries[id].type;
    image[id].valueSize = static_cast<std::int32_t>(settings_.values[id].size() + 1);
    image[id].flags = kEntryFlags;
    image[id].id = id;
  }
  WriteData(image, sizeof image);
  for (int id = 0; id < kMessageBoxPropertyCount; ++id) {
    WriteData(kEntries[id].name, static_cast<int>(std::strlen(kEntries[id].name) + 1));
    WriteData(settings_.values[id].c_str(), static_cast<int>(settings_.values[id].size() + 1));
  }
  return CElemObjectUI::PackData();
}

HRESULT CMessageBox::UnpackData() {
  const void* data = nullptr;
  int length = 0;
  GetDataPtr(&data, &length);  // the version text: read whatever it says
  GetDataPtr(&data, &length);
  MessageBoxEntryImage image[kMessageBoxPropertyCount] = {};
  // The closing zero entry isn't counted: 216 / 36 - 1 = 5. An image shorter than one entry gives
  // -1, which skips both the copy and the loop.
  const int stored = length > 0 ? length / static_cast<int>(sizeof(MessageBoxEntryImage)) - 1 : 0;
  const int entries = std::min(stored, kMessageBoxPropertyCount);
  if (entries > 0)
    std::memcpy(image, data, entries * sizeof(MessageBoxEntryImage));
  // Name and value records are fetched for the entries beyond the five kept as well, because the
  // base class goes on reading where this loop stops.
  for (int index = 0; index < std::max(stored, 0); ++index) {
    const void* name = nullptr;
    int nameLength = 0;
    GetDataPtr(&name, &nameLength);
    const void* value = nullptr;
    int valueLength = 0;
    GetDataPtr(&value, &valueLength);
    if (!name && !value)
      break;  // the records end before the count the image claims
    if (index >= entries)
      continue;
    // The id comes from stored data and indexes the settings array, hence the range check. An
    // entry out of range or with an empty value leaves the current setting as it is.
    const int id = image[index].id;
    if (id < 0 || id >= kMessageBoxPropertyCount || !value || valueLength <= 0)
      continue;
    const char* text = static_cast<const char*>(value);
    settings_.values[id].assign(text, static_cast<std::size_t>(UsableLength(text, valueLength)));
  }
  return CElemObjectUI::UnpackData();
}

void CMessageBox::OnGUIMessage(GUIMESSAGE* msg) {
  if (msg->Message == GUIMSG_INIT)
    menu_.OnInit(this, msg);
  else if (ElementMenu::IsPropertiesCommand(msg))
    ShowSheet(GetHwnd(0));
  CElemObjectUI::OnGUIMessage(msg);
}

int CMessageBox::ShowSheet(HWND parent) {
  const std::string caption = tolq::LoadText(IDS_SHEET_MESSAGEBOX);
  return ShowPropertyPage(parent, caption.c_str());
}

// OnApplyDialog writes straight into settings_, so undoing it needs this copy. RestoreProperties
// copies it back and leaves the clearing to FreeCopiedProperties.
void CMessageBox::CopyProperties() { backup_ = settings_; }

void CMessageBox::FreeCopiedProperties() { backup_ = MessageBoxSettings{}; }

void CMessageBox::RestoreProperties() { settings_ = backup_; }

void CMessageBox::InsertPropertySheets(PROPSHEETPAGE** sheets, int* cPages) {
  pageTitle_ = tolq::LoadText(IDS_PAGE_PROPERTIES);
  AppendSheetPage(sheets, cPages, IDD_MESSAGEBOX, pageTitle_.c_str(), reinterpret_cast<LPARAM>(this));
}

void CMessageBox::OnInitDialog(HWND page) {
  CheckDlgButton(page, IDC_MB_FOREGROUND,
                 std::atoi(settings_.values[kMsgInForeground].c_str()) ? BST_CHECKED : BST_UNCHECKED);
  SetDlgItemTextA(page, IDC_MB_TEXT, settings_.values[kMsgText].c_str());
  SetDlgItemTextA(page, IDC_MB_TITLE, settings_.values[kMsgTitle].c_str());
  CheckDlgButton(page, RadioOf(kButtonRadios, std::atoi(settings_.values[kMsgButtons].c_str())), BST_CHECKED);
  CheckDlgButton(page, RadioOf(kTypeRadios, std::atoi(settings_.values[kMsgType].c_str())), BST_CHECKED);
}

int CMessageBox::OnApplyDialog(HWND page) {
  settings_.values[kMsgText] = PageText(page, IDC_MB_TEXT);
  settings_.values[kMsgTitle] = PageText(page, IDC_MB_TITLE);
  settings_.values[kMsgInForeground] = (IsDlgButtonChecked(page, IDC_MB_FOREGROUND) & BST_CHECKED) ? "1" : "0";
  // A group without a checked button keeps its former value.
  for (const RadioValue& radio : kButtonRadios)
    if (IsDlgButtonChecked(page, radio.control) & BST_CHECKED)
      settings_.values[kMsgButtons] = std::to_string(radio.value);
  for (const RadioValue& radio : kTypeRadios)
    if (IsDlgButtonChecked(page, radio.control) & BST_CHECKED)
      settings_.values[kMsgType] = std::to_string(radio.value);
  SetChanged();
  return 1;
}

// ---- CMessageBox2 ---------------------------------------------------------------------
CMessageBox2::CMessageBox2() { UESet(kMessageBox2Inputs, 1); }

void CMessageBox2::IN_OpenSheet(void*) { OpenPropertySheet(); }

void CMessageBox2::OpenPropertySheet() { ShowSheet(GetHwnd(0)); }

HRESULT CMessageBox2::PackData() {
  const tolq::VersionText version(kVersion);
  // A version record of its own in front of the base class's records. UnpackData passes over
  // exactly one record before handing on, so the two must change together.
  WriteData(version.text, sizeof version.text);
  return CMessageBox::PackData();
}

HRESULT CMessageBox2::UnpackData() {
  const void* data = nullptr;
  int length = 0;
  GetDataPtr(&data, &length);
  return CMessageBox::UnpackData();
}

// ---- CMessageBoxHelp ------------------------------------------------------------------
int MessageBoxHelpOutput(int code) {
  // A code without a case, IDABORT among them, gives 0, which OnMessageBoxResult takes as nothing
  // to send. Example: IDYES is 6 and goes to output 2.
  switch (code) {
    case IDOK: return 1;
    case IDYES: return 2;
    case IDNO: return 3;
    case IDCANCEL: return 4;
    case IDIGNORE: return 5;
    case IDRETRY: return 6;
    default: return 0;
  }
}

CMessageBoxHelp::CMessageBoxHelp() { UESet(kMessageBoxHelpInputs, 1); }

void CMessageBoxHelp::IN_Result(void* data) {
  // Null is ignored; other data is read as one int, the form in which CMessageBox sends its button
  // code.
  if (data)
    OnMessageBoxResult(*static_cast<const int*>(data));
}

void CMessageBoxHelp::OnMessageBoxResult(int code) {
  if (const int output = MessageBoxHelpOutput(code))
    SendPulse(this, output);
}

HRESULT CMessageBoxHelp::PackData() {
  const tolq::VersionText version(kVersion);
  WriteData(version.text, sizeof version.text);
  return CElemObject::PackData();
}

HRESULT CMessageBoxHelp::UnpackData() {
  const void* data = nullptr;
  int length = 0;
  GetDataPtr(&data, &length);
  return CElemObject::UnpackData();
}

}  // namespace tolq::ui
