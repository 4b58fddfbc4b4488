/*
 * Runs the system's file and colour dialogs for two elements and sends the result on as text.
 * Inputs and the property page change one fixed-size settings record, which is also what gets
 * stored. Showing the file dialog first turns that record into a request with its own buffers, so
 * the dialog never writes into the settings. The colour chooser works differently: its dialog gets
 * the stored custom-colour array itself. A cancelled dialog sends nothing.
 */
#include "FileDialogs.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>

#include "framework/Module.h"
#include "framework/StateBuffer.h"
#include "engine/include/TolqMessages.h"
#include "UIComponent.h"
#include "UiRes.h"

namespace tolq::ui {
namespace {

constexpr char kVersion[] = "Version 01.0000";
constexpr std::int32_t kDefaultFlags = OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;

// The edits of the file-dialog page and the fields they show.
struct PageEdit {
  int control;
  std::size_t offset;
  std::size_t size;
};
// Drives both filling the page and reading it back. The offsets are applied to the record by
// FieldOf, so each entry must name a char array inside LoadSaveSettings.
const PageEdit kPageEdits[] = {
    {IDC_LS_TITLE, offsetof(LoadSaveSettings, title), sizeof LoadSaveSettings::title},
    {IDC_LS_FILENAME, offsetof(LoadSaveSettings, fileName), sizeof LoadSaveSettings::fileName},
    {IDC_LS_INITDIR, offsetof(LoadSaveSettings, initialDirectory), sizeof LoadSaveSettings::initialDirectory},
    {IDC_LS_FILTER, offsetof(LoadSaveSettings, filter), sizeof LoadSaveSettings::filter},
    {IDC_LS_DEFEXT, offsetof(LoadSaveSettings, defaultExtension), sizeof LoadSaveSettings::defaultExtension},
};

char* FieldOf(LoadSaveSettings* settings, const PageEdit& edit) {
  return reinterpret_cast<char*>(settings) + edit.offset;
}

// The check boxes of the page and their flags; `openGroup` ones are enabled in open mode,
// `saveGroup` ones in save mode, the others always.
enum class FlagGroup { kOpen, kSave, kAlways };
struct PageFlag {
  int control;
  std::int32_t flag;
  FlagGroup group;
};
// A flag without a row here cannot be changed on the page, but it keeps its value, because clicks
// alter single bits.
const PageFlag kPageFlags[] = {
    {IDC_LS_FILEMUSTEXIST, OFN_FILEMUSTEXIST, FlagGroup::kOpen},
    {IDC_LS_PATHMUSTEXIST, OFN_PATHMUSTEXIST, FlagGroup::kOpen},
    {IDC_LS_CREATEPROMPT, OFN_CREATEPROMPT, FlagGroup::kSave},
    {IDC_LS_OVERWRITEPROMPT, OFN_OVERWRITEPROMPT, FlagGroup::kSave},
    {IDC_LS_HIDEREADONLY, OFN_HIDEREADONLY, FlagGroup::kAlways},
    {IDC_LS_NONETWORKBUTTON, OFN_NONETWORKBUTTON, FlagGroup::kAlways},
    {IDC_LS_NOCHANGEDIR, OFN_NOCHANGEDIR, FlagGroup::kAlways},
    {IDC_LS_SHOWHELP, OFN_SHOWHELP, FlagGroup::kAlways},
};

// Tells "\" and "C:\" from longer paths. Cutting the backslash off "C:\" would leave "C:", which
// means the current directory of that drive.
bool IsRoot(const char* path) {
  const std::size_t length = std::strlen(path);
  return length == 1 || (length == 3 && path[1] == ':');
}

const StringDatum* AsString(void* data) { return static_cast<const StringDatum*>(data); }

// The position decides the input number, so reordering the table would rewire existing
// connections.
const OBJ_PROC kLoadSaveInputs[] = {
    ToObjProc(&CLoadSave::IN_Title),           ToObjProc(&CLoadSave::IN_InitialDirectory),
    ToObjProc(&CLoadSave::IN_FileName),        ToObjProc(&CLoadSave::IN_Filter),
    ToObjProc(&CLoadSave::IN_DefaultExtension), ToObjProc(&CLoadSave::IN_Show),
    ToObjProc(&CLoadSave::IN_Flags),           ToObjProc(&CLoadSave::IN_OpenMode),
};
const OBJ_PROC kColorChooserInputs[] = {ToObjProc(&CColorChooser::IN_Show), ToObjProc(&CColorChooser::IN_Color)};

// The datum lives on the stack and points to the caller's text, so both are valid only until this
// call returns. The length leaves out the terminator.
void SendText(CElemObjectBase* element, int output, const char* text) {
  StringDatum datum{static_cast<std::int32_t>(std::strlen(text)), text};
  element->MessageFromElObj(output, &datum, sizeof datum);
}

}  // namespace

// ---- CLoadSave ------------------------------------------------------------------------
LoadSaveSettings DefaultLoadSaveSettings() {
  // Zeroing the record first leaves the fields not set below as empty texts.
  LoadSaveSettings settings{};
  std::memcpy(settings.version, kVersion, sizeof kVersion);
  settings.openMode = 1;
  settings.flags = kDefaultFlags;
  const std::string title = tolq::LoadText(IDS_LS_DEFAULT_TITLE);
  const std::string filter = tolq::LoadText(IDS_LS_DEFAULT_FILTER);
  CopyToField(settings.title, static_cast<int>(title.size()), title.c_str());
  CopyToField(settings.filter, static_cast<int>(filter.size()), filter.c_str());
  CopyToField(settings.defaultExtension, 3, "dat");
  return settings;
}

// The dialog record points into the request and, for title and extension, into the settings. Both
// must therefore stay in place until the dialog has closed.
void BuildFileDialogRequest(const LoadSaveSettings& settings, HWND owner, FileDialogRequest* request) {
  // Field by field: the request is not copied, since the dialog record points into it.
  request->dialog = OPENFILENAMEA{};
  std::memset(request->file, 0, sizeof request->file);
  std::memset(request->initialDirectory, 0, sizeof request->initialDirectory);
  std::memset(request->filter, 0, sizeof request->filter);
  // GetFileTitleA returns 0 on success and reduces "C:\Data\a.dat" to its last part. On failure
  // the name is emptied, so the dialog does not start with a partial one.
  if (settings.fileName[0] && GetFileTitleA(settings.fileName, request->file, sizeof request->file) != 0)
    request->file[0] = 0;
  request->file[sizeof request->file - 1] = 0;

  // Copies as many bytes as the target has, so the settings field must be at least as large.
  std::memcpy(request->initialDirectory, settings.initialDirectory, sizeof request->initialDirectory);
  request->initialDirectory[sizeof request->initialDirectory - 1] = 0;
  const std::size_t directoryLength = std::strlen(request->initialDirectory);
  // "C:\Data\" becomes "C:\Data", while a root keeps its backslash.
  if (directoryLength > 0 && request->initialDirectory[directoryLength - 1] == '\\' &&
      !IsRoot(request->initialDirectory))
    request->initialDirectory[directoryLength - 1] = 0;

  // The field's text, its terminator and the list's closing zero (the rest is zero).
  const std::size_t filterLength = strnlen(settings.filter, sizeof settings.filter - 1);
  // The dialog wants pairs of zero-terminated strings with an empty one at the end: "Data|*.dat"
  // becomes "Data", zero, "*.dat", zero, zero. The closing zeros come from the memset above, since
  // only the text itself is copied.
  std::memcpy(request->filter, settings.filter, filterLength);
  std::replace(request->filter, request->filter + filterLength, '|', '\0');

  OPENFILENAMEA& dialog = request->dialog;
  dialog.lStructSize = kOpenFileNameSize;
  dialog.hwndOwner = owner;
  dialog.lpstrFilter = request->filter;
  dialog.lpstrFile = request->file;
  dialog.nMaxFile = sizeof request->file;
  // A null directory or title lets the dialog use its own default.
  dialog.lpstrInitialDir = request->initialDirectory[0] ? request->initialDirectory : nullptr;
  dialog.lpstrTitle = settings.title[0] ? settings.title : nullptr;
  dialog.Flags = static_cast<DWORD>(settings.flags);
  dialog.lpstrDefExt = settings.defaultExtension;
}

CLoadSave::CLoadSave() : settings_(DefaultLoadSaveSettings()), backup_(settings_) {
  UESet(kLoadSaveInputs, sizeof kLoadSaveInputs / sizeof kLoadSaveInputs[0]);
}

// Like the other text inputs, this ignores a message without data. A null text or negative length
// is turned away by CopyToField, so the old value stays.
void CLoadSave::IN_Title(void* data) {
  if (const StringDatum* text = AsString(data))
    SetDialogTitle(text->length, text->text);
}
void CLoadSave::IN_InitialDirectory(void* data) {
  if (const StringDatum* text = AsString(data))
    SetInitialDirectory(text->length, text->text);
}
void CLoadSave::IN_FileName(void* data) {
  if (const StringDatum* text = AsString(data))
    SetFileName(text->length, text->text);
}
void CLoadSave::IN_Filter(void* data) {
  if (const StringDatum* text = AsString(data))
    SetFilter(text->length, text->text);
}
void CLoadSave::IN_DefaultExtension(void* data) {
  if (const StringDatum* text = AsString(data))
    SetDefaultExtension(text->length, text->text);
}
void CLoadSave::IN_Show(void*) { ShowFileDialog(); }
void CLoadSave::IN_Flags(void* data) {
  if (data)
    SetDialogFlags(*static_cast<const int*>(data));
}
void CLoadSave::IN_OpenMode(void* data) {
  if (data)
    SetOpenMode(*static_cast<const int*>(data));
}

void CLoadSave::SetDialogTitle(int length, const char* text) { CopyToField(settings_.title, length, text); }
void CLoadSave::SetInitialDirectory(int length, const char* text) {
  CopyToField(settings_.initialDirectory, length, text);
}
void CLoadSave::SetFileName(int length, const char* text) { CopyToField(settings_.fileName, length, text); }
void CLoadSave::SetFilter(int length, const char* text) { CopyToField(settings_.filter, length, text); }
void CLoadSave::SetDefaultExtension(int length, const char* text) {
  CopyToField(settings_.defaultExtension, length, text);
}
// Replaces the whole flag word, including flags that have no check box on the page.
void CLoadSave::SetDialogFlags(int flags) { settings_.flags = flags; }
// Any value other than 0 means open mode, and the stored value is kept to 0 or 1.
void CLoadSave::SetOpenMode(int mode) { settings_.openMode = mode ? 1 : 0; }

// Blocks until the user closes the dialog. The owner is the calling thread's active window; if
// there is none, the dialog opens without an owner.
void CLoadSave::ShowFileDialog() {
  auto request = std::make_unique<FileDialogRequest>();
  BuildFileDialogRequest(settings_, GetActiveWindow(), request.get());
  const BOOL confirmed =
      settings_.openMode ? GetOpenFileNameA(&request->dialog) : GetSaveFileNameA(&request->dialog);
  if (!confirmed)
    return;
  request->file[sizeof request->file - 1] = 0;
  SendText(this, kOutputPath, request->file);
}

HRESULT CLoadSave::PackData() {
  // The record is written as it lies in memory, so a change to its layout also changes the stored
  // format and needs a new version text.
  WriteData(&settings_, sizeof settings_);
  return CElemObjectUI::PackData();
}

HRESULT CLoadSave::UnpackData() {
  const void* data = nullptr;
  int length = 0;
  GetDataPtr(&data, &length);
  tolq::RecordReader record(data, length);
  // Both the exact size and the version must match before the raw copy; otherwise the current
  // settings stay. The base is called either way.
  if (length == static_cast<int>(sizeof(LoadSaveSettings)) && record.HasVersion(kVersion)) {
    std::memcpy(&settings_, data, sizeof settings_);
    // Stored bytes need not contain a terminator, and the texts are later read as C strings.
    TerminateField(settings_.version);
    TerminateField(settings_.title);
    TerminateField(settings_.fileName);
    TerminateField(settings_.initialDirectory);
    TerminateField(settings_.filter);
    TerminateField(settings_.defaultExtension);
  }
  return CElemObjectUI::UnpackData();
}

void CLoadSave::OnGUIMessage(GUIMESSAGE* msg) {
  if (msg->Message == GUIMSG_INIT)
    menu_.OnInit(this, msg);
  else if (ElementMenu::IsPropertiesCommand(msg))
    ShowSheet(GetActiveWindow());
  CElemObjectUI::OnGUIMessage(msg);
}

int CLoadSave::ShowSheet(HWND parent) {
  const std::string caption = tolq::LoadText(IDS_PAGE_PROPERTIES);
  // Takes away the button that applies at once while this sheet is open; the previous options
  // return when the function ends.
  SheetOptionsScope noApply(tolq::CPropertySheets::kNoApplyButton);
  const int result = ShowPropertyPage(parent, caption.c_str());
  if (result > 0)
    SetChanged();
  else
    settings_ = backup_;
  return result;
}

void CLoadSave::InsertPropertySheets(PROPSHEETPAGE** sheets, int* cPages) {
  // Kept in a member because the page record stores only the pointer, which must last as long as
  // the sheet.
  pageTitle_ = tolq::LoadText(IDS_PAGE_STANDARD);
  AppendSheetPage(sheets, cPages, IDD_LOADSAVE, pageTitle_.c_str(), reinterpret_cast<LPARAM>(this));
}

// Called when the page opens and again after a click on either radio button, so the enabled boxes
// follow the mode.
void CLoadSave::ShowModeOnPage(HWND page) const {
  const bool open = settings_.openMode != 0;
  CheckRadioButton(page, IDC_LS_LOAD, IDC_LS_SAVE, open ? IDC_LS_LOAD : IDC_LS_SAVE);
  // In save mode `open` is false: an open-group box compares true with false and is disabled, a
  // save-group box compares false with false and is enabled. Disabling leaves the check mark and
  // its flag as they are.
  for (const PageFlag& flag : kPageFlags)
    if (flag.group != FlagGroup::kAlways)
      EnableWindow(GetDlgItem(page, flag.control), (flag.group == FlagGroup::kOpen) == open);
}

void CLoadSave::OnInitDialog(HWND page) {
  for (const PageEdit& edit : kPageEdits) {
    // One character less than the field leaves room for the terminator, so the user cannot type
    // more than can be stored.
    SendDlgItemMessageA(page, edit.control, EM_LIMITTEXT, edit.size - 1, 0);
    SetDlgItemTextA(page, edit.control, FieldOf(&settings_, edit));
  }
  ShowModeOnPage(page);
  for (const PageFlag& flag : kPageFlags)
    CheckDlgButton(page, flag.control, (settings_.flags & flag.flag) ? BST_CHECKED : BST_UNCHECKED);
}

// Clicks change the settings at once, whereas the edits are read only in OnApplyDialog.
int CLoadSave::ProcessWindowMessage(HWND page, UINT msg, WPARAM wParam, LPARAM) {
  if (msg != WM_COMMAND || HIWORD(wParam) != BN_CLICKED)
    return 0;
  const int control = LOWORD(wParam);
  if (control == IDC_LS_LOAD || control == IDC_LS_SAVE) {
    settings_.openMode = control == IDC_LS_LOAD ? 1 : 0;
    ShowModeOnPage(page);
    return 0;
  }
  // Setting or clearing one bit leaves the others alone: with the default flags 0x804, checking
  // the overwrite prompt (0x2) gives 0x806.
  for (const PageFlag& flag : kPageFlags)
    if (flag.control == control) {
      if (IsDlgButtonChecked(page, control) & BST_CHECKED)
        settings_.flags |= flag.flag;
      else
        settings_.flags &= ~flag.flag;
    }
  return 0;
}

int CLoadSave::OnApplyDialog(HWND page) {
  for (const PageEdit& edit : kPageEdits)
    ControlTextToField(page, edit.control, FieldOf(&settings_, edit), edit.size);
  return 1;
}

// ---- CColorChooser --------------------------------------------------------------------
void TakeCustomColor(ColorChooserSettings* settings, COLORREF color) {
  // Puts a colour into the 16 custom slots. One that is already there changes nothing, otherwise
  // the first free slot takes it. In a full table slot 0 is overwritten, so further new colours
  // replace each other there.
  COLORREF* begin = settings->customColors;
  COLORREF* end = begin + 16;
  if (std::find(begin, end, color) != end)
    return;
  COLORREF* free = std::find(begin, end, kFreeCustomColor);
  *(free != end ? free : begin) = color;
}

CColorChooser::CColorChooser() : settings_{} {
  std::memcpy(settings_.version, kVersion, sizeof kVersion);
  // Marks the slots as free, which is what TakeCustomColor looks for.
  std::fill(std::begin(settings_.customColors), std::end(settings_.customColors), kFreeCustomColor);
  UESet(kColorChooserInputs, 2);
}

void CColorChooser::IN_Show(void*) { ShowColorDialog(); }

void CColorChooser::IN_Color(void* data) {
  if (const StringDatum* text = AsString(data))
    SetColor(text->length, text->text);
}

// The text is a decimal COLORREF with red in the lowest byte, so "255" is pure red. Text that does
// not start with a number counts as 0, black.
void CColorChooser::SetColor(int length, const char* text) {
  const int usable = UsableLength(text, length);
  if (usable < 0)
    return;
  // The copy adds the terminator that atoi needs, as the incoming text may end at its length
  // without one.
  current_.assign(text, static_cast<std::size_t>(usable));
  hasCurrent_ = true;
  TakeCustomColor(&settings_, static_cast<COLORREF>(std::atoi(current_.c_str())));
}

void CColorChooser::ShowColorDialog() {
  CHOOSECOLORA dialog{};
  // The size of 36 bytes holds for 32-bit builds only; a 64-bit build stops here.
  static_assert(sizeof dialog == 36);
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = GetActiveWindow();
  // CC_RGBINIT makes the dialog start with this colour: the last one set or chosen, or the
  // free-slot value when there has been none.
  dialog.rgbResult = hasCurrent_ ? static_cast<COLORREF>(std::atoi(current_.c_str())) : kFreeCustomColor;
  // The dialog changes this array in place, so custom colours the user defines there go into the
  // record that PackData stores.
  dialog.lpCustColors = settings_.customColors;
  dialog.Flags = CC_ANYCOLOR | CC_RGBINIT;
  if (!ChooseColorA(&dialog))
    return;
  // Written in the same decimal form that SetColor reads, so the output can be fed back into the
  // colour input.
  current_ = std::to_string(static_cast<long>(dialog.rgbResult));
  hasCurrent_ = true;
  SendText(this, kOutputColor, current_.c_str());
}

HRESULT CColorChooser::PackData() {
  WriteData(&settings_, sizeof settings_);
  return CElemObjectUI::PackData();
}

HRESULT CColorChooser::UnpackData() {
  const void* data = nullptr;
  int length = 0;
  GetDataPtr(&data, &length);
  tolq::RecordReader record(data, length);
  // A record of another size or version is ignored, which leaves the current custom colours in
  // place.
  if (length == static_cast<int>(sizeof(ColorChooserSettings)) && record.HasVersion(kVersion)) {
    std::memcpy(&settings_, data, sizeof settings_);
    TerminateField(settings_.version);
  }
  return CElemObjectUI::UnpackData();
}

}  // namespace tolq::ui
