/*
 * Supplies what the generators share: the version record, the property sheet, pin changes on the
 * container and the format combo boxes. ShowSheet makes its object the current generator, and
 * PageProc routes the pages' messages to that object's virtual methods, which report back through
 * the file-wide flags. A generation starts with BeginOnContainer, which remembers the container,
 * and finishes with Commit on the same container.
 */
#include "Generator.h"

#include <commctrl.h>
#include <prsht.h>

#include <vector>

#include "FormatCreate.h"
#include "framework/Module.h"
#include "engine/include/TolqMessages.h"

namespace tolq::gen {

namespace {

// The generator whose sheet is open and the confirmation of its pages (one sheet at a
// time: the sheet is modal).
CGenerator* currentGenerator = nullptr;
// Outlives the sheet, so a generator can still query it after ShowSheet has returned.
bool confirmed = false;
// Whether a page of the open sheet was applied: the sheet then counts as saved, also when
// it is cancelled after its Apply button.
bool applied = false;

// All pages share one procedure; this window property tells it which dialog a page was made from.
constexpr char kPageDialogProperty[] = "TolqGenPage";

int PageDialog(HWND page) {
  return static_cast<int>(reinterpret_cast<INT_PTR>(GetPropA(page, kPageDialogProperty)));
}

// Windows calls this before the page gets WM_INITDIALOG, so the generator is known when PageProc
// needs it. Returning 1 permits the page to be created.
UINT CALLBACK PageCallback(HWND, UINT message, PROPSHEETPAGEA* page) {
  if (message == PSPCB_CREATE && page)
    currentGenerator = reinterpret_cast<CGenerator*>(page->lParam);
  return 1;
}

INT_PTR CALLBACK PageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    const auto* sheetPage = reinterpret_cast<const PROPSHEETPAGEA*>(lParam);
    // ShowSheet stored the dialog number with MAKEINTRESOURCEA, so the template pointer is really
    // a small integer and can be cast back.
    const int dialog = sheetPage ? static_cast<int>(reinterpret_cast<INT_PTR>(sheetPage->pszTemplate)) : 0;
    SetPropA(page, kPageDialogProperty, reinterpret_cast<HANDLE>(static_cast<INT_PTR>(dialog)));
    if (currentGenerator)
      currentGenerator->OnPageInit(page, dialog);
    return TRUE;
  }
  if (message == WM_DESTROY) {
    // Window properties must be removed before their window is gone.
    RemovePropA(page, kPageDialogProperty);
    return FALSE;
  }
  CGenerator* generator = currentGenerator;
  if (!generator)
    return FALSE;
  const int dialog = PageDialog(page);
  switch (message) {
    case WM_COMMAND:
      generator->OnPageCommand(page, dialog, LOWORD(wParam), HIWORD(wParam));
      return TRUE;
    // Sent by CFormatCreate::NotifyWindows, with the id of the new format in lParam.
    case WM_USER:
      generator->OnNewFormat(page, dialog, static_cast<int>(lParam));
      return TRUE;
    case WM_NOTIFY: {
      auto* notice = reinterpret_cast<NMHDR*>(lParam);
      if (!notice)
        return FALSE;
      // A page that answers the apply notification itself may refuse it.
      bool handled = false;
      const LRESULT answer = generator->OnPageNotify(page, dialog, notice, &handled);
      if (handled) {
        // A page that refuses the apply does not count as saved.
        if (notice->code == static_cast<UINT>(PSN_APPLY) && answer == PSNRET_NOERROR)
          applied = true;
        // The return value of a dialog procedure only says whether the message was handled; the
        // sheet reads the actual answer from DWLP_MSGRESULT.
        SetWindowLongPtrA(page, DWLP_MSGRESULT, answer);
        return TRUE;
      }
      if (notice->code == static_cast<UINT>(PSN_APPLY)) {
        generator->OnPageApply(page, dialog);
        applied = true;
        SetWindowLongPtrA(page, DWLP_MSGRESULT, PSNRET_NOERROR);
        return TRUE;
      }
      return FALSE;
    }
    default:
      return FALSE;
  }
}

}  // namespace

// Fewer than 16 bytes are rejected before anything is read. The text is compared in a local copy,
// so `version` changes only on a match.
bool ReadVersionRecord(const void* data, int length, const char* expected, char (&version)[16]) {
  if (!data || length < static_cast<int>(sizeof version))
    return false;
  char text[16];
  std::memcpy(text, data, sizeof text);
  if (std::strncmp(text, expected, sizeof text) != 0)
    return false;
  std::memcpy(version, text, sizeof text);
  return true;
}

bool ReadVersionRecord(CElemObjectBase& element, const char* expected, char (&version)[16]) {
  const void* data = nullptr;
  int length = 0;
  element.GetDataPtr(&data, &length);
  return ReadVersionRecord(data, length, expected, version);
}

CGenerator::CGenerator() {
  UESet(nullptr, 0);  // the generator base adds no inputs
  // Copies the terminating zero as well; the constant must fit into the 16 bytes of version_.
  std::memcpy(version_, kGenVersion, sizeof kGenVersion);
}

CGenerator::~CGenerator() {
  // Without this, a generator destroyed while its sheet is open would leave PageProc calling a
  // dead object; with null it ignores the messages.
  if (currentGenerator == this)
    currentGenerator = nullptr;
}

HRESULT CGenerator::PackData() {
  WriteData(version_, sizeof version_);
  return CElemObjectUI::PackData();
}

HRESULT CGenerator::UnpackData() {
  ReadVersionRecord(*this, kGenVersion, version_);
  return CElemObjectUI::UnpackData();
}

void CGenerator::OnStandardMessage(BSTMESSAGE* msg) {
  // The diagram id is taken over before the base class handles the message, so code reached from
  // there already sees it.
  if (msg && msg->Message == STDMSG_INSTANCEID)
    SetDiagramId(FirstWord(msg->vpParam));
  CElemObjectUI::OnStandardMessage(msg);
}

void CGenerator::OnGUIMessage(GUIMESSAGE* msg) {
  if (msg && (msg->Message == GUIMSG_ATTACHHOST || msg->Message == GUIMSG_NODERECORD))
    SetDiagramId(msg->intParam);
  CElemObjectUI::OnGUIMessage(msg);
}

int CGenerator::BoundaryInputFormat(int pin) {
  // Stays the result when the query stores nothing.
  int format = 0;
  GetInputPinFormat(InstanceId(), OwnDiagram(), pin, &format);
  return format;
}

int CGenerator::BoundaryOutputFormat(int pin) {
  int format = 0;
  GetOutputPinFormat(InstanceId(), OwnDiagram(), pin, &format);
  return format;
}

CGenerator* CGenerator::Current() { return currentGenerator; }
bool CGenerator::Confirmed() { return confirmed; }
void CGenerator::SetConfirmed(bool value) { confirmed = value; }

INT_PTR CGenerator::ShowSheet(const char* caption, const SheetPage* pages, int count) {
  std::vector<PROPSHEETPAGEA> sheetPages(count);
  for (int i = 0; i < count; ++i) {
    PROPSHEETPAGEA& p = sheetPages[i];
    p.dwSize = sizeof p;
    // Windows calls pfnCallback only with PSP_USECALLBACK set. Without a title the page shows the
    // caption of its dialog template.
    p.dwFlags = PSP_USECALLBACK | (pages[i].title ? PSP_USETITLE : 0);
    p.hInstance = tolq::ModuleInstance();
    p.pszTemplate = MAKEINTRESOURCEA(pages[i].dialog);
    p.pfnDlgProc = &PageProc;
    p.pszTitle = pages[i].title;
    p.lParam = reinterpret_cast<LPARAM>(this);
    p.pfnCallback = &PageCallback;
  }
  PROPSHEETHEADERA header{};
  header.dwSize = sizeof header;
  header.dwFlags = PSH_PROPSHEETPAGE;  // with its Apply button, which a changed page enables
  header.hwndParent = GetHwnd(0);
  header.hInstance = tolq::ModuleInstance();
  header.pszCaption = caption;
  header.nPages = static_cast<UINT>(count);
  header.ppsp = sheetPages.data();
  confirmed = false;
  applied = false;
  // Kept so that a sheet opened while another is being handled gives the pages of the outer one
  // their generator back.
  CGenerator* outer = currentGenerator;
  currentGenerator = this;
  const INT_PTR result = PropertySheetA(&header);
  currentGenerator = outer;
  // Changes saved with Apply before a Cancel: the sheet's answer is that of a confirmed one.
  return result == 0 && applied ? 1 : result;
}

void CGenerator::UpdateHostWindow() {
  if (HWND host = GetHwnd(0))
    UpdateWindow(host);
}

// A negative `view` means the view named in the message itself.
void CGenerator::OfferMenu(const GUIMESSAGE* msg, int menu, int view) {
  if (msg && msg->Message == GUIMSG_INIT && IsOwnSegment(*msg))
    CElemObjectUI::OfferMenu(view < 0 ? msg->intParam : view, menu);
}

bool CGenerator::IsCommand(const GUIMESSAGE* msg, int command) {
  return msg && msg->Message == GUIMSG_MENUSELECT && FirstWord(msg->vpParam) == command;
}

bool CGenerator::BeginOnContainer() {
  // Remembered for Commit. An answer of -1 means there is no container; callers must then stop
  // without touching pins.
  container_ = GetContainerId();
  if (container_ == -1)
    return false;
  BeginGeneration(InstanceId(), container_);
  return true;
}

void CGenerator::DeleteInputsAbove(int keep) {
  int count = 0;
  CountInputPins(&count);
  // Running from the top down keeps the numbers still to be visited valid after each deletion.
  // With five pins and `keep` 2 it deletes 5, 4 and 3; with `keep` at or above the count it
  // deletes nothing.
  for (int pin = count; pin > keep; --pin)
    DeleteInputPin(pin);
}

void CGenerator::DeleteOutputsAbove(int keep) {
  int count = 0;
  CountOutputPins(&count);
  for (int pin = count; pin > keep; --pin)
    DeleteOutputPin(pin);
}

int CGenerator::Import(int format) {
  // Preset with the given id, so this is returned unchanged if the import stores no other.
  int imported = format;
  ImportFormat(InstanceId(), format, GetGenerationHandle(), &imported);
  return imported;
}

void CGenerator::Commit() { CommitGeneration(container_); }

// Bool wires are drawn in the shadow grey, whatever colour the format's appearance record holds.
COLORREF CGenerator::WireColour(int format) { return format == FORMAT_BOOL ? kFaceShadow : FormatColour(format); }

COLORREF CGenerator::FormatColour(int format) {
  const int* record = nullptr;
  int width = 0;
  // A format without an appearance record is drawn in black.
  if (GetFormatAppearance(GetGenerationHandle(), format, &record, &width) != 1 || !record)
    return kFaceInk;
  return static_cast<COLORREF>(record[1]);
}

HDC CGenerator::FaceReference() { return GetViewDC(0); }
void CGenerator::ReleaseFaceReference() { ReleaseViewDC(0); }

void CGenerator::HandOverFaceBitmap(FaceCanvas& canvas) {
  // A canvas that could not be made yields null, and the present face is then kept.
  if (HBITMAP bitmap = canvas.Bitmap())
    SetFaceBitmap(bitmap);
}

void CGenerator::NewFormatCreator(HWND page) {
  // Replaces any earlier creator and with it the earlier window list, so only this page hears of
  // new formats.
  formatCreator_ = std::make_unique<CFormatCreate>(tolq::ModuleInstance(), InstanceId());
  formatCreator_->RegisterWindow(page);
}

void CGenerator::OpenFormatCreator(HWND page) {
  if (formatCreator_)
    formatCreator_->Open(page);
}

void CGenerator::FillCombo(HWND combo, int current, bool firstWhenNone, bool (*accept)(const void*, int),
                           const void* context) {
  SendMessageA(combo, CB_RESETCONTENT, 0, 0);
  int count = 0;
  FormatListEntry* entries = nullptr;
  ListFormats(InstanceId(), &count, &entries);
  int selected = -1;
  for (int i = 0; entries && i < count; ++i) {
    if (!accept(context, entries[i].id))
      continue;
    const LRESULT item = SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entries[i].name));
    // A negative answer means the entry was not added; attaching the id would then address no
    // valid row.
    if (item < 0)
      continue;
    SendMessageA(combo, CB_SETITEMDATA, item, entries[i].id);
    if (selected < 0 && entries[i].id == current)
      selected = static_cast<int>(item);
  }
  if (selected < 0 && firstWhenNone && SendMessageA(combo, CB_GETCOUNT, 0, 0) > 0)
    selected = 0;
  // With -1 the box shows no selection, and SelectedFormat answers -1 as well.
  SendMessageA(combo, CB_SETCURSEL, selected, 0);
}

// Returns the id stored by FillCombo. Here -1 means nothing is selected, unlike the 0 of the
// creation dialog's SelectedType.
int CGenerator::SelectedFormat(HWND combo) {
  const LRESULT item = SendMessageA(combo, CB_GETCURSEL, 0, 0);
  if (item == CB_ERR)
    return -1;
  return static_cast<int>(SendMessageA(combo, CB_GETITEMDATA, item, 0));
}

}  // namespace tolq::gen
