/*
 * Builds the pins, inner elements, wires and face of two kinds of container from a list of value
 * and text entries and a list of formats. One branches on an integer selector and has a group of
 * outputs per entry; the other has a group of inputs per entry and sends out that entry's
 * constant. Both share a property sheet that edits working copies, and applying it copies them to
 * the lists that Generate and PackData use. Generate loads the inner elements, makes the pins,
 * connects them, draws the face from the pin positions, hands over the data and commits. Pin
 * numbers are computed, not stored, so the order of adding pins and the formulas for connecting
 * them must agree.
 */
#include "Case.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <commctrl.h>
#include <prsht.h>

#include "base/MessageBox.h"
#include "framework/Module.h"
#include "base/NumberText.h"
#include "engine/include/TolqMessages.h"

namespace tolq::gen {

namespace {

using tolq::LoadText;

const OBJ_PROC kCaseInputs[] = {ToObjProc(&CGeneratorCase::OnSelector)};

constexpr char kCaseFile[] = "caseInternal.gec";
constexpr char kConstantFile[] = "constant.gec";
// Formats from this number on go through Import in BuildPins, and the returned number replaces the
// old one.
constexpr int kFirstUserFormat = 256;
constexpr int kCaseView = 1;
constexpr int kFaceFontHeight = -7;
constexpr COLORREF kConstantInk = RGB(0, 0, 255);

// Own pins of the case element and of the constant element.
enum : int { kCaseSelectorIn = 1, kCaseValueIn = 2, kCaseDefaultOut = CCaseInternal::kDefaultOutput };
enum : int { kConstantTriggerIn = 1, kConstantOut = 1 };

// The entry starts zeroed and at most size - 1 characters are copied, so the text always ends
// inside its field; a longer one is cut.
CaseEntry EntryOf(const CaseChoice& choice, int output) {
  CaseEntry entry{};
  const std::size_t n = std::min(choice.text.size(), sizeof entry.text - 1);
  std::memcpy(entry.text, choice.text.data(), n);
  entry.value = choice.value;
  entry.output = output;
  return entry;
}

std::string Numbered(int number, const std::string& name) {
  char text[300] = {};
  // The resource text serves as the format string, so any translation must take an int and then a
  // string, in that order.
  std::snprintf(text, sizeof text, LoadText(IDS_GEN_NUMBERED_PIN).c_str(), number, name.c_str());
  return text;
}

// An array record of `count` entries of T when the record holds them all; every entry's
// text is ended inside it. False (and `out` untouched) otherwise.
template <class T>
bool ReadArray(const Record& record, int count, std::vector<T>* out) {
  // The sign tests must come before the casts to an unsigned type. Dividing the length avoids an
  // overflowing product: 10 bytes hold two 4-byte items, so a count of 3 fails. Count 0 needs no
  // data, and surplus bytes are ignored.
  if (count < 0 || (count > 0 && !record.data) || record.length < 0 ||
      static_cast<std::size_t>(count) > static_cast<std::size_t>(record.length) / sizeof(T))
    return false;
  std::vector<T> items(static_cast<std::size_t>(count));
  if (count > 0)
    std::memcpy(items.data(), record.data, items.size() * sizeof(T));
  *out = std::move(items);
  return true;
}

// ReadArray copies raw bytes, which may lack an end; LineOf and the pin names read these texts as
// C strings.
void EndTexts(std::vector<CaseEntry>& entries) {
  for (CaseEntry& e : entries)
    e.text[sizeof e.text - 1] = '\0';
}

struct FaceLabel {
  int x, y;
  std::string text;
};

// The label of a group of pins: its top from the vertical fractions of the group's first
// and last pin.
int LabelTop(double first, double last, int height, int lift) {
  // Takes the middle of the two pins, raised by `lift`: fractions 0.25 and 0.75 of height 80 give
  // 20 and 60, middle 40, and with lift 5 a top of 35.
  const double y1 = first * height, y2 = last * height;
  return static_cast<int>(y1 + (y2 - y1) * 0.5) - lift;
}

constexpr int kEntryTextLimit = 255;
constexpr int kBranchValueDigits = 8;

}  // namespace

// The values are matched by position, so they must follow the member order of SheetIds; the last
// one is the text limit.
const CCaseListGenerator::SheetIds kCaseSheet = {
    IDD_GEN_CASE_CASES,   IDC_GEN_CASE_LIST,        IDC_GEN_CASE_VALUE,        IDC_GEN_CASE_TEXT,
    IDC_GEN_CASE_ADD,     IDC_GEN_CASE_DELETE,      IDD_GEN_CASE_FORMATS,      IDC_GEN_CASE_FORMAT_LIST,
    IDC_GEN_CASE_FORMAT,  IDC_GEN_CASE_FORMAT_ADD,  IDC_GEN_CASE_FORMAT_DELETE, IDC_GEN_CASE_CREATE,
    IDS_GEN_CASE_CAPTION, IDS_GEN_CASE_TITLE,       200};
const CCaseListGenerator::SheetIds kControlSheet = {
    IDD_GEN_CTRL_CONSTANTS, IDC_GEN_CTRL_LIST,        IDC_GEN_CTRL_VALUE,         IDC_GEN_CTRL_TEXT,
    IDC_GEN_CTRL_ADD,       IDC_GEN_CTRL_DELETE,      IDD_GEN_CTRL_FORMATS,       IDC_GEN_CTRL_FORMAT_LIST,
    IDC_GEN_CTRL_FORMAT,    IDC_GEN_CTRL_FORMAT_ADD,  IDC_GEN_CTRL_FORMAT_DELETE, IDC_GEN_CTRL_CREATE,
    IDS_GEN_CTRL_CAPTION,   IDS_GEN_CTRL_TITLE,       kEntryTextLimit};

// ---------------------------------------------------------------------------------------
// CCaseListGenerator: the sheet
// ---------------------------------------------------------------------------------------
bool CCaseListGenerator::SheetWanted() const {
  // A branch needs entries and formats; the constant generator is content with formats alone.
  return IsBranch() ? !entries_.empty() && !formats_.empty() : !formats_.empty();
}

void CCaseListGenerator::ShowProperties() {
  workEntries_.clear();
  workFormats_.clear();
  // The lists are taken over together or not at all: if either is empty, the sheet starts with
  // both empty.
  if (!entries_.empty() && !formats_.empty()) {
    workEntries_ = entries_;
    workFormats_ = formats_;
  }
  // A branch without entries opens with its entry fields disabled, until the first click on the
  // add button.
  editing_ = !IsBranch() || !workEntries_.empty();
  const SheetPage pages[] = {{ids_.entriesPage, nullptr}, {ids_.formatsPage, nullptr}};
  // Closing the sheet is not enough: a page must have been applied, which sets Confirmed and fills
  // the lists that Generate reads.
  if (ShowSheet(LoadText(ids_.caption).c_str(), pages, 2) && Confirmed() && SheetWanted())
    Generate();
}

std::string CCaseListGenerator::LineOf(const CaseEntry& entry) const {
  char line[300] = {};
  std::snprintf(line, sizeof line, IsBranch() ? "%d \t %s " : "%d \t %s", static_cast<int>(entry.value), entry.text);
  return line;
}

void CCaseListGenerator::FillEntryList(HWND page) {
  HWND list = GetDlgItem(page, ids_.entryList);
  SendMessageA(list, LB_RESETCONTENT, 0, 0);
  for (std::size_t i = 0; i < workEntries_.size(); ++i) {
    // Outputs are numbered again by position, so deleting the second of three cases moves the
    // third from output 3 to output 2.
    if (IsBranch())
      workEntries_[i].output = static_cast<int32_t>(i) + 1;
    SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(LineOf(workEntries_[i]).c_str()));
  }
}

void CCaseListGenerator::FillFormatList(HWND page) {
  HWND list = GetDlgItem(page, ids_.formatList);
  SendMessageA(list, LB_RESETCONTENT, 0, 0);
  int count = 0;
  FormatListEntry* known = nullptr;
  ListFormats(InstanceId(), &count, &known);
  for (const int32_t format : workFormats_) {
    // An unknown or nameless format still gets a row. DeleteFormat uses the row number as an index
    // into workFormats_, so no row may be left out.
    const char* name = " ";
    for (int i = 0; known && i < count; ++i)
      if (known[i].id == format && known[i].name[0] != '\0')
        name = known[i].name;
    const LRESULT item = SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
    SendMessageA(list, LB_SETITEMDATA, item, format);
  }
}

void CCaseListGenerator::EnableEntries(HWND page, bool enable) {
  for (const int control : {ids_.valueEdit, ids_.textEdit, ids_.entryList, ids_.deleteEntry})
    EnableWindow(GetDlgItem(page, control), enable);
}

void CCaseListGenerator::OnPageInit(HWND page, int dialog) {
  NewFormatCreator(page);
  if (dialog == ids_.entriesPage) {
    SendDlgItemMessageA(page, ids_.valueEdit, EM_LIMITTEXT, 6, 0);
    SendDlgItemMessageA(page, ids_.textEdit, EM_LIMITTEXT, ids_.textLimit, 0);
    FillEntryList(page);
    if (!editing_) {
      // Setting the text of an edit field sends EN_CHANGE; showing_ makes EditEntry ignore changes
      // that the user did not type.
      showing_ = true;
      SetDlgItemTextA(page, ids_.valueEdit, "1");
      SetDlgItemTextA(page, ids_.textEdit, LoadText(IDS_GEN_CASE_FIRST_TEXT).c_str());
      showing_ = false;
      EnableEntries(page, false);
    }
  } else if (dialog == ids_.formatsPage) {
    FillFormats(GetDlgItem(page, ids_.formatCombo), -1, true, [](int) { return true; });
    FillFormatList(page);
  }
}

void CCaseListGenerator::OnNewFormat(HWND page, int dialog, int format) {
  if (dialog == ids_.formatsPage)
    FillFormats(GetDlgItem(page, ids_.formatCombo), format, true, [](int) { return true; });
}

void CCaseListGenerator::ShowEntry(HWND page, int index) {
  showing_ = true;
  // An index outside the list, such as LB_ERR or the -1 left after the last deletion, empties both
  // fields. LB_SETCURSEL sends no LBN_SELCHANGE, so this does not call itself again.
  if (index >= 0 && index < static_cast<int>(workEntries_.size())) {
    SendDlgItemMessageA(page, ids_.entryList, LB_SETCURSEL, index, 0);
    SetDlgItemTextA(page, ids_.valueEdit, tolq::FormatInteger(workEntries_[index].value).c_str());
    SetDlgItemTextA(page, ids_.textEdit, workEntries_[index].text);
  } else {
    SetDlgItemTextA(page, ids_.valueEdit, "");
    SetDlgItemTextA(page, ids_.textEdit, "");
  }
  showing_ = false;
}

void CCaseListGenerator::AddEntry(HWND page) {
  // The first click on an empty branch sheet only enables the fields with their prepared value and
  // text; the next click adds the entry.
  if (!editing_) {
    editing_ = true;
    EnableEntries(page, true);
    return;
  }
  if (IsBranch() && workEntries_.size() >= static_cast<std::size_t>(CGeneratorCase::kMaxCases)) {
    tolq::ShowMessageBox(page, LoadText(IDS_GEN_CASE_TOO_MANY).c_str(), LoadText(IDS_GEN_CASE_INFO).c_str(),
                         MB_OK | MB_ICONINFORMATION);
    return;
  }
  char typed[kEntryTextLimit + 1] = {};
  GetDlgItemTextA(page, ids_.valueEdit, typed, sizeof typed);
  // Text that is no number, or an empty field, gives 0.
  const int value = std::atoi(typed);
  const bool selected = SendDlgItemMessageA(page, ids_.entryList, LB_GETCURSEL, 0, 0) != LB_ERR;
  CaseChoice choice{value, {}};
  // With a row selected the fields show that row's value, so the new entry continues from the last
  // one instead: after 7 comes 8. The constant generator does the same for 0, while a branch keeps
  // a 0 entered with no row selected.
  if (selected || (!IsBranch() && value == 0))
    choice.value = workEntries_.empty() ? 0 : workEntries_.back().value + 1;
  // With a row selected the text field holds that row's text, so it is left alone and the new
  // entry gets an automatic text below.
  if (!selected) {
    GetDlgItemTextA(page, ids_.textEdit, typed, sizeof typed);
    choice.text = typed;
  }
  if (choice.text.empty()) {
    char text[64] = {};
    std::snprintf(text, sizeof text, LoadText(IDS_GEN_CASE_AUTO_TEXT).c_str(), static_cast<int>(choice.value));
    choice.text = text;
  }
  // The output is worked out before the entry is added: with two cases present, the new one gets
  // output 3. Constants have no output of their own and store 0.
  workEntries_.push_back(EntryOf(choice, IsBranch() ? static_cast<int>(workEntries_.size()) + 1 : 0));
  SendDlgItemMessageA(page, ids_.entryList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(LineOf(workEntries_.back()).c_str()));
  // Selects the new row, so a further click takes the path that continues from the last value.
  ShowEntry(page, static_cast<int>(workEntries_.size()) - 1);
  // Puts the cursor in the value field with its content marked, so typing at once replaces the new
  // constant's value.
  if (!IsBranch()) {
    HWND edit = GetDlgItem(page, ids_.valueEdit);
    SetFocus(edit);
    SendMessageA(edit, EM_SETSEL, 0, -1);
  }
}

void CCaseListGenerator::DeleteEntry(HWND page) {
  const LRESULT selected = SendDlgItemMessageA(page, ids_.entryList, LB_GETCURSEL, 0, 0);
  if (selected == LB_ERR || selected >= static_cast<LRESULT>(workEntries_.size()))
    return;
  workEntries_.erase(workEntries_.begin() + selected);
  FillEntryList(page);
  // Keeps the selection at the same row, or at the new last one: removing row 2 of rows 0 to 2
  // selects row 1. Removing the only entry gives -1, which empties the fields.
  ShowEntry(page, std::min(static_cast<int>(selected), static_cast<int>(workEntries_.size()) - 1));
}

void CCaseListGenerator::EditEntry(HWND page, int control) {
  const LRESULT selected = SendDlgItemMessageA(page, ids_.entryList, LB_GETCURSEL, 0, 0);
  // Changes count only when they come from the user and a row is selected; otherwise the typed
  // text waits for AddEntry.
  if (showing_ || !editing_ || selected == LB_ERR || selected >= static_cast<LRESULT>(workEntries_.size()))
    return;
  CaseEntry& entry = workEntries_[selected];
  char text[kEntryTextLimit + 1] = {};
  GetDlgItemTextA(page, control, text, sizeof text);
  if (control == ids_.valueEdit) {
    // EM_LIMITTEXT limits typing only, so a value set by the program can be longer. It is cut to 8
    // characters and written back, with showing_ set so that this write does not enter EditEntry
    // again.
    if (IsBranch() && std::strlen(text) > static_cast<std::size_t>(kBranchValueDigits)) {
      text[kBranchValueDigits] = '\0';
      showing_ = true;
      SetDlgItemTextA(page, control, text);
      showing_ = false;
    }
    entry.value = std::atoi(text);
  } else {
    // Copies the whole buffer with its terminator and zero filling, so the entry's text field must
    // have at least kEntryTextLimit + 1 bytes.
    std::memcpy(entry.text, text, sizeof text);
  }
  HWND list = GetDlgItem(page, ids_.entryList);
  // A list box cannot change a row's text, so the row is deleted and inserted again at the same
  // index. That loses the selection, which the next EditEntry needs, so it is set again.
  SendMessageA(list, LB_DELETESTRING, selected, 0);
  SendMessageA(list, LB_INSERTSTRING, selected, reinterpret_cast<LPARAM>(LineOf(entry).c_str()));
  SendMessageA(list, LB_SETCURSEL, selected, 0);
}

void CCaseListGenerator::AddFormat(HWND page) {
  HWND combo = GetDlgItem(page, ids_.formatCombo);
  const int format = SelectedFormat(combo);
  // SelectedFormat gives -1 when there is nothing to add. A format may be added repeatedly; each
  // occurrence gets its own pins.
  if (format != -1) {
    workFormats_.push_back(format);
    FillFormatList(page);
  }
  SetFocus(combo);
}

void CCaseListGenerator::DeleteFormat(HWND page) {
  HWND list = GetDlgItem(page, ids_.formatList);
  const LRESULT selected = SendMessageA(list, LB_GETCURSEL, 0, 0);
  if (selected == LB_ERR || selected >= static_cast<LRESULT>(workFormats_.size()))
    return;
  workFormats_.erase(workFormats_.begin() + selected);
  FillFormatList(page);
  // Refilling the list dropped the selection; setting it to the same row lets the user delete
  // several formats in succession.
  if (!IsBranch()) {
    SendMessageA(list, LB_SETCURSEL, selected, 0);
    SetFocus(list);
  }
}

void CCaseListGenerator::OnPageCommand(HWND page, int, int control, int code) {
  if (code == BN_CLICKED) {
    if (control == ids_.addEntry)
      AddEntry(page);
    else if (control == ids_.deleteEntry)
      DeleteEntry(page);
    else if (control == ids_.addFormat)
      AddFormat(page);
    else if (control == ids_.deleteFormat)
      DeleteFormat(page);
    else if (control == ids_.createFormat)
      OpenFormatCreator(page);
    else
      return;
    // Tells the sheet that the page has changed, which enables its Apply button. Clicks on other
    // controls returned above.
    SendMessageA(GetParent(page), PSM_CHANGED, reinterpret_cast<WPARAM>(page), 0);
  } else if (code == LBN_SELCHANGE && control == ids_.entryList) {
    // With no row selected this passes LB_ERR, which makes ShowEntry empty the fields.
    ShowEntry(page, static_cast<int>(SendDlgItemMessageA(page, control, LB_GETCURSEL, 0, 0)));
  } else if (code == EN_CHANGE && (control == ids_.valueEdit || control == ids_.textEdit)) {
    EditEntry(page, control);
  }
}

bool CCaseListGenerator::Acceptable(HWND page, int dialog) {
  // Each page demands only its own list to be filled, but the test for equal values below runs on
  // both pages.
  if (dialog == ids_.entriesPage ? workEntries_.empty() : workFormats_.empty())
    return false;
  bool unique = true;
  for (std::size_t i = 0; i < workEntries_.size(); ++i)
    for (std::size_t k = 0; k < workEntries_.size(); ++k) {
      // A branch reports the later entry of an equal pair, the constant generator the earlier one.
      // The break limits this to one message per entry: the values 5, 5, 5 give two messages in
      // either case.
      const bool other = IsBranch() ? k < i : k > i;
      if (other && workEntries_[k].value == workEntries_[i].value) {
        tolq::ShowMessageBox(page, LoadText(IDS_GEN_CASE_NOT_UNIQUE).c_str(), LoadText(ids_.title).c_str(), MB_OK);
        unique = false;
        break;
      }
    }
  return unique;
}

LRESULT CCaseListGenerator::OnPageNotify(HWND page, int dialog, NMHDR* notice, bool* handled) {
  if (notice->code != static_cast<UINT>(PSN_APPLY))
    return 0;
  *handled = true;
  if (!Acceptable(page, dialog)) {
    // Takes back any earlier confirmation, so ShowProperties does not generate, and the sheet
    // stays open.
    SetConfirmed(false);
    return PSNRET_INVALID_NOCHANGEPAGE;
  }
  // Both lists are copied whichever page is applied, so they always come from the same state of
  // the sheet.
  entries_ = workEntries_;
  formats_ = workFormats_;
  SetConfirmed(true);
  return PSNRET_NOERROR;
}

// ---------------------------------------------------------------------------------------
// CGeneratorCase
// ---------------------------------------------------------------------------------------
CGeneratorCase::CGeneratorCase() : CCaseListGenerator(kCaseSheet) {
  UESet(kCaseInputs, 1);
  InitVersion(version_, kGenVersion);
}

bool CGeneratorCase::Set(const std::vector<CaseChoice>& cases, const std::vector<int>& formats) {
  // Tested before anything is cleared, so too many cases leave the present lists as they were.
  if (cases.size() > static_cast<std::size_t>(kMaxCases))
    return false;
  entries_.clear();
  for (std::size_t i = 0; i < cases.size(); ++i)
    entries_.push_back(EntryOf(cases[i], static_cast<int>(i) + 1));
  formats_.assign(formats.begin(), formats.end());
  return true;
}

HRESULT CGeneratorCase::PackData() {
  const int32_t caseCount = static_cast<int32_t>(entries_.size());
  const int32_t formatCount = static_cast<int32_t>(formats_.size());
  // UnpackData relies on this order: version, reserved word, case count, format count, then the
  // formats and the cases as one record each, and the base class's data last.
  WriteVersionAndWords(*this, version_, &reserved_, &caseCount, &formatCount);
  WriteData(formats_.data(), 4 * formatCount);
  WriteData(entries_.data(), static_cast<int>(sizeof(CaseEntry)) * caseCount);
  return CGenerator::PackData();
}

// The counts are taken only with the array records that hold them; a case count above the
// limit, or records shorter than the counts, leave the lists empty.
HRESULT CGeneratorCase::UnpackData() {
  // The zeroes stand when the stored words are missing, and then both lists are read as empty.
  int32_t caseCount = 0, formatCount = 0;
  ReadVersionAndWords(*this, version_, kGenVersion, &reserved_, &caseCount, &formatCount);
  // Both records are fetched before either is tested, so the base class continues at the same
  // place even if they are refused.
  const Record formats = NextRecord(*this);
  const Record cases = NextRecord(*this);
  std::vector<int32_t> readFormats;
  std::vector<CaseEntry> readCases;
  // The lists are read into locals and moved over together, so formats and cases never come from
  // different data.
  if (caseCount <= kMaxCases && ReadArray(formats, formatCount, &readFormats) &&
      ReadArray(cases, caseCount, &readCases)) {
    EndTexts(readCases);
    formats_ = std::move(readFormats);
    entries_ = std::move(readCases);
  }
  return CGenerator::UnpackData();
}

void CGeneratorCase::OnGUIMessage(GUIMESSAGE* msg) {
  CGenerator::OnGUIMessage(msg);
  OfferMenu(msg, kMenu, kCaseView);
  if (IsCommand(msg, ID_GEN_PROPERTIES))
    ShowProperties();
}

int CGeneratorCase::Generate() {
  if (!BeginOnContainer())
    return 0;
  // One inner element per format, each handling all cases for that format; -1 is the value before
  // loading, and IsLoaded is asked before each use.
  caseElements_.assign(formats_.size(), -1);
  for (int& element : caseElements_) {
    int second = 0;
    LoadElement(kCaseFile, &element, &second);
  }
  // The order is fixed: connecting needs the pins by number, and drawing asks for their positions.
  BuildPins();
  ConnectPins();
  DrawFace();
  table_.count = static_cast<int32_t>(entries_.size());
  table_.unused[0] = static_cast<int32_t>(formats_.size());
  table_.unused[1] = 0;
  // Points into entries_, which may have moved since the last call, so the table is filled anew
  // each time. All loaded case elements are given the same table.
  table_.entries = entries_.data();
  for (const int element : caseElements_)
    if (IsLoaded(element))
      SetElementData(GetGenerationHandle(), element, &table_);
  Commit();
  return 1;
}

void CGeneratorCase::BuildPins() {
  const int caseCount = static_cast<int>(entries_.size());
  const int formatCount = static_cast<int>(formats_.size());
  DeleteInputsAbove(1);  // the selector stays with its wiring
  DeleteOutputsAbove(0);
  // Counts the output pins and the gaps between their groups: 3 cases and 2 formats give 4 groups
  // of 2 pins and 3 gaps, so 3 + 4 * 2 = 11.
  const int places = caseCount + (caseCount + 1) * formatCount;
  SetPinLayout(places, 0, places, 1);
  const std::string input = LoadText(IDS_GEN_CASE_INPUT);
  int pin = 0;
  for (int j = 0; j < formatCount; ++j) {
    // Done before the outputs are added, so input and outputs of a format carry the same imported
    // number.
    if (formats_[j] >= kFirstUserFormat)
      formats_[j] = Import(formats_[j]);
    AddInputPin(formats_[j], PINSIDE_LEFT, &pin, Numbered(j + 1, input).c_str());
  }
  const std::string fallback = LoadText(IDS_GEN_CASE_DEFAULT);
  // The extra round, g == caseCount, makes the default group. Outputs run group by group, so
  // format j of group g is pin g * formatCount + j + 1: with 2 formats, the second format of the
  // second group is pin 4.
  for (int g = 0; g <= caseCount; ++g) {
    const char* name = g < caseCount ? entries_[g].text : fallback.c_str();
    for (int j = 0; j < formatCount; ++j)
      AddOutputPin(formats_[j], PINSIDE_RIGHT, &pin, name);
    AddPinGap(PINSIDE_RIGHT);
  }
  // Added last, so its number follows all groups: with 3 cases and 2 formats it is 4 * 2 + 1 = 9,
  // the number ConnectPins computes.
  AddOutputPin(FORMAT_INTEGER, PINSIDE_BOTTOM, &pin, LoadText(IDS_GEN_CASE_SELECTOR).c_str());
}

// A format whose case element did not load keeps its pins without wires; the selector still
// reaches the "Fall" output.
void CGeneratorCase::ConnectPins() {
  const int caseCount = static_cast<int>(entries_.size());
  const int formatCount = static_cast<int>(formats_.size());
  const auto each = [&](auto body) {
    for (int j = 0; j < formatCount; ++j)
      if (IsLoaded(caseElements_[j]))
        body(j, caseElements_[j]);
  };
  // Element 0 stands for the container itself. Its input 1 is the selector, so the value of format
  // j arrives at pin j + 2.
  each([&](int j, int element) { Connect(0, j + 2, element, kCaseValueIn); });
  each([&](int j, int element) {
    // The inner element's output g + 1 matches the output number stored in entry g, so the entries
    // must be numbered from 1 without gaps.
    for (int g = 0; g < caseCount; ++g)
      Connect(element, g + 1, 0, g * formatCount + j + 1);
  });
  each([&](int j, int element) { Connect(element, kCaseDefaultOut, 0, caseCount * formatCount + j + 1); });
  each([&](int, int element) { Connect(0, 1, element, kCaseSelectorIn); });
  Connect(0, 1, 0, (caseCount + 1) * formatCount + 1);
}

void CGeneratorCase::DrawFace() {
  const int caseCount = static_cast<int>(entries_.size());
  const int formatCount = static_cast<int>(formats_.size());
  // Ten units for each output pin, the selector's included: 3 cases and 2 formats give 9 pins and
  // a height of 90.
  const int height = ((caseCount + 1) * formatCount + 1) * 10;
  std::vector<FaceLabel> labels;
  for (int g = 0; g <= caseCount; ++g) {
    PinPosition first{}, last{};
    // The first and last pin of group g, by the numbering of BuildPins; the label is centred
    // between them.
    GetOutputPinPosition(g * formatCount + 1, &first);
    GetOutputPinPosition((g + 1) * formatCount, &last);
    const int top = LabelTop(first.y, last.y, height, 5);
    if (g < caseCount) {
      const std::string text = tolq::FormatInteger(entries_[g].value);
      // Each character moves the start 2 units to the left to keep the number centred: "7" starts
      // at 17, "123" at 13.
      labels.push_back({19 - 2 * static_cast<int>(text.size()), top, text});
    } else {
      const std::string text = LoadText(IDS_GEN_CASE_DEFAULT);
      labels.push_back({11 - static_cast<int>(text.size()) / 2, top, text});
    }
  }
  HandOverFace(kFaceWidth, height, [&](FaceCanvas& face) {
    face.Bevel();
    face.Plus(33, 3, 32, 35);
    for (const FaceLabel& label : labels)
      face.Text(label.x, label.y, label.text.c_str(), kFaceFontHeight);
  });
}

// ---------------------------------------------------------------------------------------
// CGeneratorCaseControl
// ---------------------------------------------------------------------------------------
CGeneratorCaseControl::CGeneratorCaseControl() : CCaseListGenerator(kControlSheet) {
  UESet(nullptr, 0);
  InitVersion(version_, kGenVersion);
}

// The constants have no limit on their number here, unlike the cases, and their output is always
// 0.
void CGeneratorCaseControl::Set(const std::vector<CaseChoice>& constants, const std::vector<int>& formats) {
  entries_.clear();
  for (const CaseChoice& c : constants)
    entries_.push_back(EntryOf(c, 0));
  formats_.assign(formats.begin(), formats.end());
}

HRESULT CGeneratorCaseControl::PackData() {
  const int32_t formatCount = static_cast<int32_t>(formats_.size());
  const int32_t constantCount = static_cast<int32_t>(entries_.size());
  // The format count comes before the constant count, and then each item is a record of its own;
  // UnpackData reads them in just this order.
  WriteVersionAndWords(*this, version_, &formatCount, &constantCount);
  for (const int32_t& format : formats_)
    WriteData(&format, 4);
  for (const CaseEntry& constant : entries_)
    WriteData(&constant, sizeof constant);
  return CGenerator::PackData();
}

// One record per format and per constant: the lists grow only with records that are
// present and whole, and are taken only when they reach the counts.
HRESULT CGeneratorCaseControl::UnpackData() {
  ReadVersionRecord(*this, kGenVersion, version_);
  const Record formatCount = NextRecord(*this);
  // Without a format count nothing more is read here and the lists stay as they are; a missing
  // constant count is taken as 0.
  if (formatCount.HasWord()) {
    const Record constantCount = NextRecord(*this);
    const int32_t formatsWanted = formatCount.Word();
    const int32_t constantsWanted = constantCount.HasWord() ? constantCount.Word() : 0;
    std::vector<int32_t> formats;
    std::vector<CaseEntry> constants;
    // The first missing or short record ends both loops, and then neither list is replaced.
    bool whole = formatsWanted >= 0 && constantsWanted >= 0;
    for (int32_t i = 0; whole && i < formatsWanted; ++i) {
      const Record r = NextRecord(*this);
      std::vector<int32_t> one;
      whole = ReadArray(r, 1, &one);
      if (whole)
        formats.push_back(one[0]);
    }
    for (int32_t i = 0; whole && i < constantsWanted; ++i) {
      const Record r = NextRecord(*this);
      std::vector<CaseEntry> one;
      whole = ReadArray(r, 1, &one);
      if (whole)
        constants.push_back(one[0]);
    }
    if (whole) {
      EndTexts(constants);
      formats_ = std::move(formats);
      entries_ = std::move(constants);
    }
  }
  return CGenerator::UnpackData();
}

void CGeneratorCaseControl::OnGUIMessage(GUIMESSAGE* msg) {
  CGenerator::OnGUIMessage(msg);
  OfferMenu(msg, kMenu);
  if (IsCommand(msg, ID_GEN_PROPERTIES))
    ShowProperties();
}

int CGeneratorCaseControl::Generate() {
  if (!BeginOnContainer())
    return 0;
  // One inner element per constant, not per format as in the case generator, so element k belongs
  // to entry k.
  constantElements_.assign(entries_.size(), -1);
  for (int& element : constantElements_) {
    int second = 0;
    LoadElement(kConstantFile, &element, &second);
  }
  BuildPins();
  ConnectPins();
  DrawFace();
  for (std::size_t k = 0; k < entries_.size(); ++k)
    if (IsLoaded(constantElements_[k]))
      SetElementData(GetGenerationHandle(), constantElements_[k], &entries_[k].value);
  Commit();
  return 1;
}

void CGeneratorCaseControl::BuildPins() {
  const int constantCount = static_cast<int>(entries_.size());
  const int formatCount = static_cast<int>(formats_.size());
  DeleteInputsAbove(0);
  DeleteOutputsAbove(0);
  // Input pins plus the gaps between the groups: 3 constants and 2 formats give 6 pins and 2 gaps,
  // so 3 * 3 - 1 = 8.
  const int places = (formatCount + 1) * constantCount - 1;
  SetPinLayout(places, 1, places, 0);
  int pin = 0;
  // Added first, so the constant is always output 1 and the output of format j is pin j + 2.
  AddOutputPin(FORMAT_INTEGER, PINSIDE_TOP, &pin, LoadText(IDS_GEN_CTRL_CONSTANT).c_str());
  const std::string output = LoadText(IDS_GEN_CTRL_OUTPUT);
  for (int j = 0; j < formatCount; ++j) {
    if (formats_[j] >= kFirstUserFormat)
      formats_[j] = Import(formats_[j]);
    AddOutputPin(formats_[j], PINSIDE_RIGHT, &pin, Numbered(j + 1, output).c_str());
  }
  // Inputs run constant by constant, so format j of constant k is pin k * formatCount + j + 1;
  // ConnectPins and DrawFace count on this.
  for (int k = 0; k < constantCount; ++k) {
    for (int j = 0; j < formatCount; ++j)
      AddInputPin(formats_[j], PINSIDE_LEFT, &pin, entries_[k].text);
    AddPinGap(PINSIDE_LEFT);
  }
}

// A constant whose element did not load is not sent; its inputs still pass their values on.
void CGeneratorCaseControl::ConnectPins() {
  const int constantCount = static_cast<int>(entries_.size());
  const int formatCount = static_cast<int>(formats_.size());
  // Any input of group k triggers constant k, whatever its format.
  for (int k = 0; k < constantCount; ++k)
    if (IsLoaded(constantElements_[k]))
      for (int j = 0; j < formatCount; ++j)
        Connect(0, k * formatCount + j + 1, constantElements_[k], kConstantTriggerIn);
  // All constant elements share output 1, so the value sent there tells which group received
  // something.
  for (int k = 0; k < constantCount; ++k)
    if (IsLoaded(constantElements_[k]))
      Connect(constantElements_[k], kConstantOut, 0, 1);
  // The inputs of one format join in one output: with 2 formats, input 1 and input 3, the first of
  // groups 0 and 1, both lead to output 2.
  for (int k = 0; k < constantCount; ++k)
    for (int j = 0; j < formatCount; ++j)
      Connect(0, k * formatCount + j + 1, 0, j + 2);
}

void CGeneratorCaseControl::DrawFace() {
  const int constantCount = static_cast<int>(entries_.size());
  const int formatCount = static_cast<int>(formats_.size());
  // Here the inputs decide the height, at ten units each with one place to spare: 3 constants and
  // 2 formats give 70.
  const int height = (constantCount * formatCount + 1) * 10;
  std::vector<FaceLabel> labels;
  for (int k = 0; k < constantCount; ++k) {
    PinPosition first{}, last{};
    GetInputPinPosition(k * formatCount + 1, &first);
    GetInputPinPosition((k + 1) * formatCount, &last);
    const std::string text = tolq::FormatInteger(entries_[k].value);
    // Centred across as in the case generator, but raised by 4 units instead of 5.
    labels.push_back({19 - 2 * static_cast<int>(text.size()), LabelTop(first.y, last.y, height, 4), text});
  }
  HandOverFace(kFaceWidth, height, [&](FaceCanvas& face) {
    face.Bevel();
    face.Plus(34, 3, 33, 36);
    for (const FaceLabel& label : labels)
      face.Text(label.x, label.y, label.text.c_str(), kFaceFontHeight, kConstantInk);
  });
}

}  // namespace tolq::gen
