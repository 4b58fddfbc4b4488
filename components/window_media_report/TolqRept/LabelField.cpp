/*
 * Draws a text with page-number placeholders, and in the derived field a text that arrives through
 * an input. The placeholders stay in the stored text and are replaced on each drawing. The
 * property page writes font, text and alignment straight into the members while it is open; the
 * copy taken by CopyProperties is what RestoreProperties goes back to. In the stored state the
 * derived class puts its version record before the label's, and the base component's records come
 * last.
 */
#include "LabelField.h"

#include <commdlg.h>

#include <algorithm>
#include <cstring>
#include <iterator>

#include "base/Handles.h"
#include "framework/Module.h"
#include "ReptRes.h"
#include "framework/StateBuffer.h"

namespace tolq::rept {
namespace {

constexpr char kLabelVersion[] = "Version 01.0000";
constexpr char kTextFieldVersion[] = "Version 01.0000";
constexpr int kLabelFontHeight = -11;
constexpr RECT kLabelRect{0, 0, 100, 20};
constexpr std::string_view kPagePlaceholder = "[PAGE]";
constexpr std::string_view kPagesPlaceholder = "[PAGES]";

const OBJ_PROC kTextFieldInputs[] = {ToObjProc(&CTextfeld::IN_Text)};

struct AlignmentButton {
  int control;
  std::int32_t alignment;
};
// Ties each radio button to its stored number, for use in both directions: showing the current
// alignment and taking a click.
constexpr AlignmentButton kAlignmentButtons[] = {
    {IDC_REPT_LEFT, kAlignLeft}, {IDC_REPT_RIGHT, kAlignRight}, {IDC_REPT_CENTRE, kAlignCentre}};

}  // namespace

// One pass from left to right, so inserted numbers are not searched again. The closing bracket
// keeps the two placeholders apart, so the order of the tests does not matter. With page 0 of 1,
// "[PAGE]/[PAGES]" becomes "0/1".
std::string ExpandPagePlaceholders(std::string_view text, int page, int pages) {
  const std::string pageText = std::to_string(page);
  const std::string pagesText = std::to_string(pages);
  std::string out;
  // Only saves allocations; the string still grows if many placeholders make it longer.
  out.reserve(text.size() + 33);
  for (std::size_t i = 0; i < text.size();) {
    const std::string_view rest = text.substr(i);
    if (rest.starts_with(kPagePlaceholder)) {
      out += pageText;
      i += kPagePlaceholder.size();
    } else if (rest.starts_with(kPagesPlaceholder)) {
      out += pagesText;
      i += kPagesPlaceholder.size();
    } else {
      out += text[i++];
    }
  }
  return out;
}

// The stored numbers cannot be passed on as they are: centred is stored as 6, while DrawText uses
// flags of its own.
UINT AlignmentFlag(std::int32_t alignment) {
  switch (alignment) {
    case kAlignRight: return DT_RIGHT;
    case kAlignCentre: return DT_CENTER;
    default: return DT_LEFT;
  }
}

// ---- CBezeichnungsfeld ----------------------------------------------------------------
CBezeichnungsfeld::CBezeichnungsfeld() : CBezeichnungsfeld(IDS_REPT_CAPTION_LABEL) {}

CBezeichnungsfeld::CBezeichnungsfeld(int captionId)
    : CReportComponent(kLabelRect, PickShape::kWholeRect, kReportObjectFlags, captionId, true),
      font_(DefaultReportFont(kLabelFontHeight)) {}

// Copies length bytes, so the source may go away afterwards and needs no terminator. A null text
// or a length of 0 or less empties the field.
void CBezeichnungsfeld::SetTextFrom(const char* text, int length) {
  if (text && length > 0)
    text_.assign(text, static_cast<std::size_t>(length));
  else
    text_.clear();
}

void CBezeichnungsfeld::OnDraw(int view, HDC hdc, RECT* drawRect) {
  if (!IsReportView(view) || !hdc)
    return;
  RECT area = MappedRect(view);
  RECT met{};
  if (drawRect && !IntersectRect(&met, &area, drawRect))
    return;
  const std::string shown = ExpandPagePlaceholders(text_, pageNumber_, pageCount_);
  const ReportFont font(font_);
  // Declared after the font and therefore destroyed before it, so the selection ends while the
  // font still exists.
  tolq::SelectedObject selected(hdc, font.get());
  DrawTextA(hdc, shown.c_str(), static_cast<int>(shown.size()), &area,
            DT_EXPANDTABS | DT_WORDBREAK | AlignmentFlag(alignment_));
}

HRESULT CBezeichnungsfeld::PackData() {
  const tolq::VersionText version(kLabelVersion);
  WriteData(&version, sizeof version);
  WriteData(&font_, sizeof font_);
  WriteData(&alignment_, sizeof alignment_);
  // Counts the terminator, so "Tolq" is stored with length 5 and an empty text with length 1.
  const std::int32_t length = static_cast<std::int32_t>(text_.size() + 1);
  WriteData(&length, sizeof length);
  WriteData(text_.c_str(), length);
  return CReportComponent::PackData();
}

HRESULT CBezeichnungsfeld::UnpackData() {
  const void* data = nullptr;
  int length = 0;
  GetDataPtr(&data, &length);
  if (tolq::RecordReader(data, length).HasVersion(kLabelVersion)) {
    GetDataPtr(&data, &length);
    // Read into a local copy, so a record that cannot be read leaves the present font as it is.
    LOGFONTA font = font_;
    if (tolq::RecordReader(data, length).Read(&font)) {
      // The stored face name may fill its array without a terminator, so the last character is
      // forced to zero.
      font.lfFaceName[LF_FACESIZE - 1] = 0;
      font_ = font;
    }
    GetDataPtr(&data, &length);
    tolq::RecordReader(data, length).Read(&alignment_);
    // -1 marks a length that was not read; the text then stays as it is. The text record is
    // fetched all the same, so that the base class starts at its own records.
    std::int32_t stored = -1;
    GetDataPtr(&data, &length);
    tolq::RecordReader(data, length).Read(&stored);
    GetDataPtr(&data, &length);
    if (data && stored >= 0) {
      // The shorter of the stored length and the record wins; the text ends at its terminator.
      const int usable = std::min(stored, length);
      const char* text = static_cast<const char*>(data);
      const void* end = std::memchr(text, 0, static_cast<std::size_t>(usable));
      // For "Tolq" stored with length 5, the terminator is found at index 4 and four characters
      // are taken. Without a terminator the whole usable part becomes the text.
      SetTextFrom(text, end ? static_cast<int>(static_cast<const char*>(end) - text) : usable);
    }
  }
  return CReportComponent::UnpackData();
}

void CBezeichnungsfeld::CopyProperties() { copy_ = {text_, font_, alignment_}; }

void CBezeichnungsfeld::FreeCopiedProperties() { copy_.text.clear(); copy_.text.shrink_to_fit(); }

// Needs the copy to be still there: after FreeCopiedProperties the text would come back empty.
void CBezeichnungsfeld::RestoreProperties() {
  text_ = copy_.text;
  font_ = copy_.font;
  alignment_ = copy_.alignment;
}

void CBezeichnungsfeld::InsertPropertySheets(PROPSHEETPAGE** sheets, int* cPages) {
  AppendPage(sheets, cPages, IDD_REPT_LABEL, IDS_REPT_PAGE_LABEL);
}

void CBezeichnungsfeld::OnInitDialog(HWND hwnd) {
  HWND combo = GetDlgItem(hwnd, IDC_REPT_TEXT);
  const std::string item = tolq::LoadText(IDS_REPT_PAGE_NUMBER_ITEM);
  SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
  // Comes after the list item has been added and fills the edit part of the combo box with the
  // current text.
  SetWindowTextA(combo, text_.c_str());
  int checked = IDC_REPT_CENTRE;
  for (const AlignmentButton& button : kAlignmentButtons)
    if (button.alignment == alignment_)
      checked = button.control;
  // Clears every button from the first to the last id before checking one, so the ids of the three
  // buttons must follow one another.
  CheckRadioButton(hwnd, IDC_REPT_LEFT, IDC_REPT_CENTRE, checked);
}

// Takes each change into the members at once, so nothing is left to collect when the page is
// applied.
int CBezeichnungsfeld::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM) {
  if (msg != WM_COMMAND)
    return 0;
  const int control = LOWORD(wParam);
  if (control == IDC_REPT_FONT && HIWORD(wParam) == BN_CLICKED) {
    ChooseReportFont(hwnd);
    return 0;
  }
  if (control == IDC_REPT_TEXT && HIWORD(wParam) == CBN_KILLFOCUS) {
    HWND combo = GetDlgItem(hwnd, IDC_REPT_TEXT);
    // One character more than the reported length leaves room for the terminator. The text is then
    // cut to the number of characters really copied.
    std::string text(static_cast<std::size_t>(GetWindowTextLengthA(combo)) + 1, '\0');
    text.resize(static_cast<std::size_t>(GetWindowTextA(combo, text.data(), static_cast<int>(text.size()))));
    text_ = std::move(text);
    return 0;
  }
  for (const AlignmentButton& button : kAlignmentButtons)
    if (control == button.control && HIWORD(wParam) == BN_CLICKED)
      alignment_ = button.alignment;
  return 0;
}

void CBezeichnungsfeld::ChooseReportFont(HWND page) {
  LOGFONTA chosen = font_;
  // A height of 0 names no definite size, so the dialog starts from the system's GUI font instead.
  if (chosen.lfHeight == 0)
    GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof chosen, &chosen);
  CHOOSEFONTA choose{};
  choose.lStructSize = sizeof choose;
  choose.hwndOwner = page;
  choose.lpLogFont = &chosen;
  choose.Flags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT;
  // Cancelling the dialog returns zero and leaves the font unchanged.
  if (ChooseFontA(&choose))
    font_ = chosen;
}

int CBezeichnungsfeld::OnApplyDialog(HWND) {
  // The members already hold the new values; only a redraw is needed.
  InvalidateOwnArea(SHELL_VIEW);
  return 1;
}

// ---- CTextfeld ------------------------------------------------------------------------
CTextfeld::CTextfeld() : CBezeichnungsfeld(IDS_REPT_CAPTION_TEXTFIELD) {
  UESet(kTextFieldInputs, static_cast<int>(std::size(kTextFieldInputs)));
}

void CTextfeld::IN_Text(void* data) {
  if (data)
    SetText(*static_cast<const StringDatum*>(data));
}

void CTextfeld::SetText(const StringDatum& datum) {
  // UsableLength bounds the text, so the datum is not relied on to be terminated.
  SetTextFrom(datum.text, UsableLength(datum));
  InvalidateOwnArea(SHELL_VIEW);
  InvalidateOwnArea(2);
}

HRESULT CTextfeld::PackData() {
  // Written ahead of the label's own version record; UnpackData takes the two in the same order.
  const tolq::VersionText version(kTextFieldVersion);
  WriteData(&version, sizeof version);
  return CBezeichnungsfeld::PackData();
}

HRESULT CTextfeld::UnpackData() {
  // The text field's own version record is taken without a look.
  const void* data = nullptr;
  int length = 0;
  // The record has to be consumed here. Both version texts are equal, so the label would otherwise
  // accept this one as its own and then read its real version record as the font.
  GetDataPtr(&data, &length);
  return CBezeichnungsfeld::UnpackData();
}

}  // namespace tolq::rept
