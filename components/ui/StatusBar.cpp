/*
 * Wraps the common-controls status bar, which shows either one simple text or a row of parts with
 * width and text. parts_ holds the parts and ShowParts sends them all to the control; the inputs,
 * the stored records and the second property page change parts_. current_ is the 1-based part
 * shown on that page, 0 when there are none, and has to be brought back into range whenever the
 * number of parts changes. Page edits go straight into parts_, so the backup methods copy it
 * beside the properties.
 */
#include "StatusBar.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "framework/Module.h"
#include "framework/StateBuffer.h"
#include "UiLibrary.h"
#include "UiRes.h"

namespace tolq::ui {
namespace {

constexpr char kVersion[] = "Version 01.0000";
constexpr int kNewPartWidth = 100;
// EM_LIMITTEXT gets this value and the read buffer is one larger, for the terminating null.
constexpr int kPageTextLimit = 254;
// Nine digits give at most 999999999, which still fits an int when std::atoi reads the field.
constexpr int kWidthFieldSize = 10;  // 9 characters
// The status bar's part index of the simple text.
constexpr int kSimplePart = 255;

const PropertyDefault kStatusProperties[] = {
    {"Enabled", kTypeBool, "1", kSettable, kPropEnabled},
    {"Visible", kTypeBool, "1", kSettable, kPropVisible},
    {"Transparent", kTypeBool, "0", kSettable, kPropTransparent},
    {"ClientEdge", kTypeBool, "1", kSettable, kPropClientEdge},
    {"StaticEdge", kTypeBool, "0", kSettable, kPropStaticEdge},
    {"ModalFrame", kTypeBool, "0", kSettable, kPropModalFrame},
    {"Simple", kTypeBool, "1", kSettable, kPropSimple},
    {"SimpleText", kTypeText, "SimpleText", kSettable, kPropSimpleText},
};

// ApplyProperty tries this table first; an id found here does not reach its switch.
constexpr StyleBit kExStyles[] = {
    {kPropClientEdge, GWL_EXSTYLE, WS_EX_CLIENTEDGE},
    {kPropStaticEdge, GWL_EXSTYLE, WS_EX_STATICEDGE},
    {kPropModalFrame, GWL_EXSTYLE, WS_EX_DLGMODALFRAME},
    {kPropTransparent, GWL_EXSTYLE, WS_EX_TRANSPARENT},
};

constexpr PageCheck kStatusChecks[] = {
    {IDC_STB_VISIBLE, kPropVisible},       {IDC_STB_ENABLED, kPropEnabled},
    {IDC_SB_TRANSPARENT, kPropTransparent}, {IDC_SB_CLIENTEDGE, kPropClientEdge},
    {IDC_SB_STATICEDGE, kPropStaticEdge}, {IDC_SB_MODALFRAME, kPropModalFrame},
};

const OBJ_PROC kStatusInputs[] = {ToObjProc(&CStatusleiste::IN_SetParts), ToObjProc(&CStatusleiste::IN_SetPartText),
                                  ToObjProc(&CStatusleiste::IN_GetPartText)};

// Cuts the text to at most limit characters. A negative usable length gives an empty string.
std::string Bounded(const char* text, int length, int limit) {
  const int usable = UsableLength(text, length);
  return usable < 0 ? std::string() : std::string(text, static_cast<std::size_t>(std::min(usable, limit)));
}

}  // namespace

// SB_SETPARTS wants right edges, not widths, so the widths are summed: 100, 50, 80 become 100,
// 150, 230.
std::vector<int> PartRightEdges(const std::vector<StatusPart>& parts) {
  std::vector<int> edges;
  int edge = 0;
  for (const StatusPart& part : parts)
    edges.push_back(edge += part.width);
  return edges;
}

CStatusleiste::CStatusleiste() {
  UESet(kStatusInputs, static_cast<int>(std::size(kStatusInputs)));
  SetTypeCaption(tolq::LoadText(IDS_TYPE_STATUSBAR).c_str());
  SetProperties(kStatusProperties, static_cast<int>(std::size(kStatusProperties)));
}

void CStatusleiste::IN_SetParts(void* data) {
  if (const auto* input = static_cast<const IntArrayInput*>(data))
    SetParts(input->dimensions, input->sizes, input->elements);
}

void CStatusleiste::IN_SetPartText(void* data) {
  if (const auto* input = static_cast<const PartTextInput*>(data))
    SetPartText(input->part, input->length, input->text);
}

void CStatusleiste::IN_GetPartText(void* data) {
  if (data)
    GetPartText(*static_cast<const int*>(data));
}

void CStatusleiste::OnCreateWindow() {
  // The client edge given here agrees with the property's default of 1.
  CreateControl(STATUSCLASSNAMEA, kStatusbarClass, "", WS_CHILD | WS_VISIBLE, WS_EX_CLIENTEDGE);
}

// Without a window nothing happens. The edges must be sent before the texts, because they create
// the parts that the texts go into.
void CStatusleiste::ShowParts() {
  HWND control = Control();
  if (!control)
    return;
  const std::vector<int> edges = PartRightEdges(parts_);
  SendMessageA(control, SB_SETPARTS, edges.size(), reinterpret_cast<LPARAM>(edges.data()));
  for (std::size_t i = 0; i < parts_.size(); ++i)
    SendMessageA(control, SB_SETTEXTA, i, reinterpret_cast<LPARAM>(parts_[i].text.c_str()));
}

void CStatusleiste::ApplyProperty(int id, const VARIANT& value) {
  HWND control = Control();
  const bool on = VariantIsOn(value);
  if (ApplyStyleBit(kExStyles, id, on))
    return;
  switch (id) {
    case kPropVisible:
      if (control)
        ShowWindow(control, on ? SW_SHOW : SW_HIDE);
      break;
    case kPropEnabled:
      if (control)
        EnableWindow(control, on);
      break;
    case kPropSimpleText:
      // The simple text has its own part index, so it can be set whichever view is showing.
      if (control)
        SendMessageA(control, SB_SETTEXTA, kSimplePart, reinterpret_cast<LPARAM>(GetPropertyText(kPropSimpleText)));
      break;
    case kPropSimple:
      // The parts are filled before the mode is switched, so the multi-part view appears complete.
      // The property runs opposite to the message: on sends FALSE and shows the parts, off sends
      // TRUE and shows the simple text.
      ShowParts();
      if (control)
        SendMessageA(control, SB_SIMPLE, on ? FALSE : TRUE, 0);
      break;
    default:
      break;
  }
}

// Only the size of the first dimension counts. A count below 1 or above kMaxStatusParts is ignored
// and the old parts stay; otherwise they are replaced, and their texts are dropped.
void CStatusleiste::SetParts(int dimensions, const std::int32_t* sizes, const std::int32_t* elements) {
  if (dimensions < 1 || !sizes || !elements)
    return;
  const int count = sizes[0];
  if (count < 1 || count > kMaxStatusParts)
    return;
  parts_.assign(static_cast<std::size_t>(count), StatusPart{"", 0});
  for (int i = 0; i < count; ++i)
    parts_[i].width = static_cast<std::int16_t>(elements[i]);
  // With 3 new parts, a current part of 5 becomes 3 and 0 becomes 1.
  current_ = std::clamp(current_, 1, count);
  ShowParts();
  for (int part = 1; part <= count; ++part)
    SetPartText(part, 0, "");
}

void CStatusleiste::SetPartText(int part, int length, const char* text) {
  HWND control = Control();
  // While the bar is in simple mode the text becomes the simple text, whatever the part number,
  // and parts_ is left alone.
  if (control && SendMessageA(control, SB_ISSIMPLE, 0, 0)) {
    SetPropertyById(kPropSimpleText, length, text);
    return;
  }
  if (part < 1 || part > static_cast<int>(parts_.size()) || UsableLength(text, length) < 0)
    return;
  // Part numbers are 1-based, while the vector and the control's messages count from 0. The text
  // is kept in parts_ even without a window, for a later ShowParts.
  StatusPart& target = parts_[part - 1];
  target.text = Bounded(text, length, kStatusTextSize - 1);
  if (control)
    SendMessageA(control, SB_SETTEXTA, part - 1, reinterpret_cast<LPARAM>(target.text.c_str()));
}

// Reads the text from the control, not from parts_. Without a window an empty text is still sent.
void CStatusleiste::GetPartText(int part) {
  if (part < 1 || part > kStatusTextSize)
    return;
  std::string text;
  if (HWND control = Control()) {
    const int length = LOWORD(SendMessageA(control, SB_GETTEXTLENGTHA, part - 1, 0));
    // One character more than the reported length leaves room for the terminating null, which the
    // resize then removes.
    text.assign(static_cast<std::size_t>(length) + 1, '\0');
    SendMessageA(control, SB_GETTEXTA, part - 1, reinterpret_cast<LPARAM>(text.data()));
    text.resize(std::strlen(text.c_str()));
  }
  SendString(kOutputPartText, text.c_str(), static_cast<int>(text.size()));
}

// The count comes first, then a width and a text record for each part, as UnpackData expects. The
// text is written with its terminating null.
HRESULT CStatusleiste::PackData() {
  WriteVersion(kVersion);
  const std::int16_t count = static_cast<std::int16_t>(parts_.size());
  WriteData(&count, sizeof count);
  for (const StatusPart& part : parts_) {
    WriteData(&part.width, sizeof part.width);
    WriteData(part.text.c_str(), static_cast<int>(part.text.size() + 1));
  }
  return CUIComponent::PackData();
}

HRESULT CStatusleiste::UnpackData() {
  if (ReadVersion(kVersion)) {
    const void* data = nullptr;
    int length = 0;
    GetDataPtr(&data, &length);
    std::int16_t count = 0;
    tolq::RecordReader(data, length).Read(&count);
    std::vector<StatusPart> parts;
    // The count is capped at kMaxStatusParts, and a negative one reads nothing. If a width record
    // is missing, the loop ends and the parts read so far are kept.
    for (int i = 0; i < std::min<int>(count, kMaxStatusParts); ++i) {
      StatusPart part{"", 0};
      GetDataPtr(&data, &length);
      if (!data)
        break;
      tolq::RecordReader(data, length).Read(&part.width);
      GetDataPtr(&data, &length);
      if (data)
        part.text = Bounded(static_cast<const char*>(data), length, kStatusTextSize - 1);
      parts.push_back(std::move(part));
    }
    parts_ = std::move(parts);
    // The first part becomes current, or 0 when there are none.
    current_ = parts_.empty() ? 0 : 1;
  }
  const HRESULT result = CUIComponent::UnpackData();
  // Runs for an unknown version too, where parts_ is unchanged.
  ShowParts();
  return result;
}

// ---- Property pages -------------------------------------------------------------------
void CStatusleiste::AddPropertyPages(PROPSHEETPAGE** pages, int* count) {
  // The titles are members because the pages are given pointers to their text.
  standardTitle_ = tolq::LoadText(IDS_PAGE_STANDARD);
  specialTitle_ = tolq::LoadText(IDS_PAGE_SPECIAL);
  AddPage(pages, count, IDD_STATUSBAR, standardTitle_.c_str());
  AddPage(pages, count, IDD_STATUSBAR_PARTS, specialTitle_.c_str());
}

void CStatusleiste::SetUpDown(HWND page) const {
  HWND upDown = GetDlgItem(page, IDC_SB_UPDOWN);
  const int count = static_cast<int>(parts_.size());
  // The range is 1 to the number of parts, or 0 to 0 when there are none, which matches the values
  // current_ takes.
  SendMessageA(upDown, UDM_SETRANGE32, count ? 1 : 0, count);
  SendMessageA(upDown, UDM_SETPOS32, 0, current_);
}

void CStatusleiste::ShowCurrentPart(HWND page) {
  // Both pages share the handlers, so a control that exists on only one of them tells which page
  // this is.
  if (!GetDlgItem(page, IDC_SB_PARTTEXT))
    return;  // the other page
  // SetDlgItemTextA raises EN_CHANGE just as typing does. The flag keeps the handler from writing
  // these values back into the part.
  showing_ = true;
  const bool any = !parts_.empty();
  EnableWindow(GetDlgItem(page, IDC_SB_PARTTEXT), any);
  EnableWindow(GetDlgItem(page, IDC_SB_PARTWIDTH), any);
  EnableWindow(GetDlgItem(page, IDC_SB_DELETE), any);
  if (!any) {
    // Also corrects the up-down handler, which sets current_ to at least 1 even when there are no
    // parts.
    current_ = 0;
    SetDlgItemTextA(page, IDC_SB_PARTNUMBER, "0");
    SetDlgItemTextA(page, IDC_SB_PARTTEXT, "");
    SetDlgItemTextA(page, IDC_SB_PARTWIDTH, "");
  } else {
    current_ = std::clamp(current_, 1, static_cast<int>(parts_.size()));
    const StatusPart& part = parts_[current_ - 1];
    SetDlgItemTextA(page, IDC_SB_PARTNUMBER, std::to_string(current_).c_str());
    SetDlgItemTextA(page, IDC_SB_PARTWIDTH, std::to_string(part.width).c_str());
    SetDlgItemTextA(page, IDC_SB_PARTTEXT, part.text.c_str());
  }
  showing_ = false;
}

void CStatusleiste::InitPropertyPage(HWND page) {
  if (GetDlgItem(page, IDC_SB_STYLE)) {
    PropertyToPageComboList(page, IDC_SB_STYLE, kPropSimple, IDS_SB_STYLES);
    PropertyToPageText(page, IDC_SB_SIMPLETEXT, kPropSimpleText);
    PropertiesToPageChecks(page, kStatusChecks);
    return;
  }
  SendDlgItemMessageA(page, IDC_SB_PARTTEXT, EM_LIMITTEXT, kPageTextLimit, 0);
  SendDlgItemMessageA(page, IDC_SB_PARTWIDTH, EM_LIMITTEXT, kWidthFieldSize - 1, 0);
  ShowCurrentPart(page);
  SetUpDown(page);
}

int CStatusleiste::OnPropertyPageMessage(HWND page, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NOTIFY) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header->idFrom == IDC_SB_UPDOWN && header->code == UDN_DELTAPOS) {
      const auto* change = reinterpret_cast<const NMUPDOWN*>(lParam);
      // The notification arrives before the position changes, so the new value is position plus
      // delta. With 3 parts, 2 + 1 shows part 3, and a further step stays at 3.
      current_ = std::clamp(change->iPos + change->iDelta, 1, std::max(1, static_cast<int>(parts_.size())));
      ShowCurrentPart(page);
    }
    return 0;
  }
  if (msg != WM_COMMAND)
    return 0;
  const int control = LOWORD(wParam);
  const int code = HIWORD(wParam);
  switch (control) {
    case IDC_SB_PARTTEXT:
      // Typing goes into the current part at once. The range check covers an empty list, where
      // current_ is 0.
      if (code == EN_CHANGE && !showing_ && current_ >= 1 && current_ <= static_cast<int>(parts_.size())) {
        char text[kPageTextLimit + 1] = {};
        GetDlgItemTextA(page, IDC_SB_PARTTEXT, text, sizeof text);
        parts_[current_ - 1].text = text;
      }
      break;
    case IDC_SB_PARTWIDTH:
      if (code == EN_CHANGE && !showing_ && current_ >= 1 && current_ <= static_cast<int>(parts_.size())) {
        char text[kWidthFieldSize] = {};
        GetDlgItemTextA(page, IDC_SB_PARTWIDTH, text, sizeof text);
        parts_[current_ - 1].width = static_cast<std::int16_t>(std::atoi(text));
      }
      break;
    case IDC_SB_INSERT:
      if (code == BN_CLICKED && parts_.size() < static_cast<std::size_t>(kMaxStatusParts)) {
        // As current_ is 1-based, it is also the index just behind the current part. With part 2
        // of 3 current, the new part goes in at index 2 and becomes part 3; with an empty list it
        // becomes part 1.
        parts_.insert(parts_.begin() + current_, StatusPart{"", kNewPartWidth});
        ++current_;
        ShowCurrentPart(page);
        SetUpDown(page);
      }
      break;
    case IDC_SB_DELETE:
      if (code == BN_CLICKED && current_ >= 1 && current_ <= static_cast<int>(parts_.size())) {
        parts_.erase(parts_.begin() + (current_ - 1));
        // Deleting part 3 of 3 makes part 2 current; deleting part 2 of 3 keeps 2, now the former
        // third part. Deleting the sole part gives 0.
        current_ = std::min(current_, static_cast<int>(parts_.size()));
        ShowCurrentPart(page);
        // The number of parts has changed, so the up-down control needs its new range.
        SetUpDown(page);
      }
      break;
    default:
      break;
  }
  return 0;
}

int CStatusleiste::ApplyPropertyPage(HWND page) {
  if (GetDlgItem(page, IDC_SB_STYLE)) {
    PageComboToProperty(page, IDC_SB_STYLE, kPropSimple);
    PageTextToProperty(page, IDC_SB_SIMPLETEXT, kPropSimpleText);
    PageChecksToProperties(page, kStatusChecks);
  } else {
    // The parts are edited live: show them as they are now.
    ShowParts();
  }
  return TRUE;
}

// Parts and current part lie outside the property table and are edited live, so they are copied
// here before the base class saves the properties.
void CStatusleiste::SavePropertyBackup() {
  backupParts_ = parts_;
  backupCurrent_ = current_;
  CUIComponent::SavePropertyBackup();
}

// Parts and current part go back together, so current_ fits the restored list.
void CStatusleiste::RestorePropertyBackup() {
  parts_ = backupParts_;
  current_ = backupCurrent_;
  backupParts_.clear();
  CUIComponent::RestorePropertyBackup();
}

void CStatusleiste::ReleasePropertyBackup() {
  backupParts_.clear();
  CUIComponent::ReleasePropertyBackup();
}

}  // namespace tolq::ui
