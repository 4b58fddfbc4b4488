/*
 * Implements the behaviour the components have in common, working on fields that stay in the
 * derived class's own block and are reached through the pointers Shared returns. Setting a
 * property changes the field, and RefreshAfterSet then carries the fields to the window, the pick
 * segment and the view; visibility alone is applied at once. Without a child window those window
 * steps do nothing, and CreateChildWindow uses the stored fields when it makes one. The record
 * readers hand checked copies to the caller and leave the component's colour table alone.
 */
#include "PViewBase.h"

#include <cstdlib>

#include "framework/ColorPage.h"
#include "framework/Module.h"
#include "PropertyText.h"
#include "TolqPViewRes.h"

namespace tolq::pview {

// The version text must open the block and is compared with its closing zero, 16 bytes in all. The
// length is tested first, so a shorter record is refused before its bytes are compared.
bool IsCurrentBlock(const void* data, int length, int blockSize) {
  return data && length == blockSize && std::memcmp(data, kBlockVersion, sizeof kBlockVersion) == 0;
}

CPViewComponent::CPViewComponent(const RECT& logical, int captionId) : logical_(logical), captionId_(captionId) {}

std::vector<COLORREF> CPViewComponent::ColorValues() const {
  std::vector<COLORREF> values;
  for (int i = 0; i < colors_.GetEntryCount(); ++i)
    values.push_back(colors_.GetEntry(i)->Color);
  return values;
}

// The entries must exist before their values can be set; both arrays need at least count elements.
void CPViewComponent::InitColors(int count, const char* const* names, const COLORREF* values) {
  colors_.InitEntries(count, names);
  for (int i = 0; i < count; ++i)
    colors_.SetEntryColor(i, values[i]);
}

// ---- Properties by id -----------------------------------------------------------------
bool CPViewComponent::SetSharedProperty(int id, int length, const char* text) {
  const SharedFields fields = Shared();
  const FlagText flag = ReadFlag(text);
  // A text other than TRUE or FALSE leaves the bit as it is, yet the id still counts as handled,
  // so the result tells only whether the id is a shared one.
  auto setBit = [&](std::int32_t bit) {
    if (flag == FlagText::kTrue)
      *fields.exStyle |= bit;
    else if (flag == FlagText::kFalse)
      *fields.exStyle &= ~bit;
  };
  switch (id) {
    case kPropBackground:
      SetColorFromText(0, length, text);
      return true;
    case kPropVisible:
      if (flag == FlagText::kOther)
        return true;
      *fields.visible = flag == FlagText::kTrue ? 1 : 0;
      // Edges and pick mode wait for RefreshAfterSet, whereas the visible flag is not part of that
      // refresh and has to reach the window here.
      ShowByVisibleFlag();
      return true;
    case kPropClientEdge: setBit(kClientEdge); return true;
    case kPropStaticEdge: setBit(kStaticEdge); return true;
    case kPropModalFrame: setBit(kModalFrame); return true;
    case kPropFramePick:
      if (flag != FlagText::kOther)
        *fields.framePick = flag == FlagText::kTrue ? 1 : 0;
      return true;
    default:
      return false;
  }
}

// The edge answers are read from the style bits themselves, with no separate flags to keep in
// step: an exStyle of 0x20001 answers TRUE for the static edge and the modal frame and FALSE for
// the client edge.
bool CPViewComponent::SharedAnswer(int id, std::string* answer) {
  const SharedFields fields = Shared();
  switch (id) {
    case kPropBackground: *answer = ColorText(0); return true;
    case kPropVisible: *answer = FlagAnswer(*fields.visible != 0); return true;
    case kPropClientEdge: *answer = FlagAnswer((*fields.exStyle & kClientEdge) != 0); return true;
    case kPropStaticEdge: *answer = FlagAnswer((*fields.exStyle & kStaticEdge) != 0); return true;
    case kPropModalFrame: *answer = FlagAnswer((*fields.exStyle & kModalFrame) != 0); return true;
    case kPropFramePick: *answer = FlagAnswer(*fields.framePick != 0); return true;
    default: return false;
  }
}

// A null text keeps the colour, but a text that is there with length 0 sets black, because
// ReadColor answers that for it.
void CPViewComponent::SetColorFromText(int entry, int length, const char* text) {
  if (text)
    colors_.SetEntryColor(entry, ReadColor(text, length));
}

std::string CPViewComponent::ColorText(int entry) const {
  const tolq::ColorEntry* color = colors_.GetEntry(entry);
  return color ? ColorAnswer(color->Color) : std::string();
}

void CPViewComponent::SendAnswer(const std::string& text) {
  // The receiver may keep nothing beyond the call: the buffer lives until it returns.
  std::string buffer = text;
  // The length sent does not count the closing zero.
  PinString answer{static_cast<std::int32_t>(buffer.size()), buffer.c_str()};
  MessageFromElObj(kAnswerOutput, &answer, sizeof answer);
}

// ---- Window ---------------------------------------------------------------------------
void CPViewComponent::RefreshAfterSet(bool frameChange) {
  if (!Window())
    return;
  // The style goes in before MakeFrameChangeVisible, since Windows recalculates the frame from the
  // style stored at that moment.
  ApplyExtendedStyle();
  RecreatePickSegment(SHELL_VIEW);
  UpdateSegmentTransform(SHELL_VIEW);
  ApplyPickArea();
  // The control id names the pick segment, so it is written again after the segment was recreated.
  SetWindowLongA(Window(), GWL_ID, GetPickSegmentId(SHELL_VIEW));
  if (frameChange)
    MakeFrameChangeVisible();
  Repaint();
}

void CPViewComponent::SetValueField(double* field, double value) {
  // Comparing bytes lets a repeated NaN count as equal, where == would report a change and repaint
  // on every input. In turn, 0.0 and -0.0 count as different.
  if (std::memcmp(field, &value, sizeof value) == 0)
    return;
  *field = value;
  SetChanged();
  Repaint();
}

// No background erase is requested, because PaintingWindowProc copies a full canvas over the
// client area and an erase before it would flicker.
void CPViewComponent::Repaint() {
  InvalidateView(SHELL_VIEW, nullptr, 0);
  if (HWND window = Window())
    InvalidateRect(window, nullptr, FALSE);
}

void CPViewComponent::ApplyExtendedStyle() {
  if (HWND window = Window())
    SetWindowLongA(window, GWL_EXSTYLE, *Shared().exStyle);
}

// Either the whole rectangle is pickable or only four strips along its edges. For a rectangle from
// (0, 0) to (100, 60) the strips cover x 0 to 5 and 95 to 100, and y 0 to 5 and 55 to 60; they
// overlap in the corners, and the inside stays free.
void CPViewComponent::ApplyPickArea() {
  const RECT& r = logical_;
  if (!*Shared().framePick) {
    SetPickRect(SHELL_VIEW, 1, FM_OUTLINE, &r);
    return;
  }
  const RECT strips[] = {{r.left, r.top, r.left + kPickStrip, r.bottom},
                         {r.left, r.top, r.right, r.top + kPickStrip},
                         {r.right - kPickStrip, r.top, r.right, r.bottom},
                         {r.left, r.bottom - kPickStrip, r.right, r.bottom}};
  for (const RECT& strip : strips)
    SetPickRect(SHELL_VIEW, 1, FM_OUTLINE, &strip);
}

void CPViewComponent::ShowByVisibleFlag() {
  if (HWND window = Window())
    ShowWindow(window, *Shared().visible ? SW_SHOW : SW_HIDE);
}

void CPViewComponent::MakeFrameChangeVisible() {
  // The new edge takes effect in place: no move, no size, no z-order change, no activation.
  if (HWND window = Window())
    SetWindowPos(window, nullptr, 0, 0, 0, 0,
                 SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
}

HWND CPViewComponent::CreateChildWindow(const char* windowClass, HWND parent) {
  const RECT& r = logical_;
  HWND window = CreateWindowExA(*Shared().exStyle, windowClass, "", WS_CHILD | WS_CLIPSIBLINGS | WS_TABSTOP, r.left,
                                r.top, r.right, r.bottom, parent ? parent : GetHwnd(SHELL_VIEW), nullptr,
                                tolq::ModuleInstance(), nullptr);
  if (!window)
    return nullptr;
  // The pick area makes the view-1 pick segment; the window's control id names it.
  ApplyPickArea();
  SetWindowLongA(window, GWL_ID, GetPickSegmentId(SHELL_VIEW));
  SetMarkRect(SHELL_VIEW, &logical_);
  SetObjectWindow(window, &logical_, SHELL_VIEW);
  // The window was created without WS_VISIBLE, so it stays hidden until the stored flag decides
  // here.
  ShowWindow(GetObjectWindow(SHELL_VIEW), *Shared().visible ? SW_SHOW : SW_HIDE);
  return window;
}

// ---- Context menu and property sheet --------------------------------------------------
void CPViewComponent::OnGUIMessage(GUIMESSAGE* msg) {
  if (!msg)
    return;
  if (msg->Message == GUIMSG_INIT && IsOwnSegment(*msg)) {
    OfferMenu(msg->intParam, IDM_PVIEW_MENU);
  } else if (msg->Message == GUIMSG_MENUSELECT && msg->vpParam) {
    std::int32_t command = 0;
    // Copying the bytes makes no demand on the alignment of the message's data.
    std::memcpy(&command, msg->vpParam, sizeof command);
    if (command == IDC_PVIEW_PROPERTIES)
      ShowSheet();
  }
  // The base class receives every message that is not null, including those handled above.
  CElemObjectUIWindow::OnGUIMessage(msg);
}

int CPViewComponent::ShowSheet() {
  // The caption is kept in a member, so the pointer handed over stays valid while the sheet is
  // open.
  caption_ = tolq::LoadText(captionId_);
  return ShowPropertyPage(GetHwnd(0), caption_.c_str());
}

void CPViewComponent::AddPage(PROPSHEETPAGE** pages, int* count, int dialog, int titleId) {
  // *pages must be null or come from the malloc family. When realloc fails the old array remains
  // valid, and returning early keeps *pages and *count in agreement.
  auto* grown = static_cast<PROPSHEETPAGE*>(std::realloc(*pages, sizeof(PROPSHEETPAGE) * (*count + 1)));
  if (!grown)
    return;
  *pages = grown;
  // The page keeps only a pointer to its title. Adding at the end of a deque does not move the
  // strings already there, so the pointers of earlier pages stay good.
  titles_.push_back(tolq::LoadText(titleId));
  PROPSHEETPAGE& page = grown[*count];
  // The memory realloc adds is uninitialised, so the page is zeroed before its fields are set.
  page = PROPSHEETPAGE{};
  page.dwSize = sizeof page;
  page.dwFlags = PSP_USETITLE;
  page.hInstance = tolq::ModuleInstance();
  page.pszTemplate = MAKEINTRESOURCEA(dialog);
  page.pszTitle = titles_.back().c_str();
  page.lParam = reinterpret_cast<LPARAM>(this);
  ++*count;
}

void CPViewComponent::AddColorPage(PROPSHEETPAGE** pages, int* count, int titleId) {
  // Grows the array as AddPage does; *count goes up only after the page has been filled.
  auto* grown = static_cast<PROPSHEETPAGE*>(std::realloc(*pages, sizeof(PROPSHEETPAGE) * (*count + 1)));
  if (!grown)
    return;
  *pages = grown;
  titles_.push_back(tolq::LoadText(titleId));
  tolq::MakeColorPage(&grown[*count], &colors_, titles_.back().c_str());
  ++*count;
}

// ---- State ----------------------------------------------------------------------------
void CPViewComponent::WriteColorRecord() {
  // The first call without a buffer yields the size and the second fills the image. A size of zero
  // or less writes no record.
  const int size = colors_.Pack(0, nullptr);
  if (size <= 0)
    return;
  std::vector<unsigned char> image(static_cast<std::size_t>(size));
  colors_.Pack(0, image.data());
  WriteData(image.data(), size);
}

// *checked is overwritten with the current table even when the check fails, so a caller may use it
// only after true.
bool CPViewComponent::CheckColorRecord(const void* data, int length, tolq::CColorTable* checked) const {
  *checked = colors_;
  return data && length > 0 && checked->Unpack(0, data, static_cast<std::size_t>(length)) != 0;
}

// With two entries in the table and a count of three, the third colour comes from defaults[2].
void CPViewComponent::ColorsOrDefaults(COLORREF* colors, const COLORREF* defaults, int count) const {
  const std::vector<COLORREF> values = ColorValues();
  for (int i = 0; i < count; ++i)
    colors[i] = i < static_cast<int>(values.size()) ? values[i] : defaults[i];
}

void CPViewComponent::WriteTextAndColorRecords(const std::optional<std::string>& text) {
  // The closing zero is stored too, since the reader insists on it. An empty text still writes a
  // record of one byte; only a missing text writes none, so hasText must match this on reading or
  // the colour record would be taken for the text.
  if (text)
    WriteData(text->c_str(), static_cast<int>(text->size() + 1));
  WriteColorRecord();
}

// The outputs count only when true is returned: *text may already be filled when the colour record
// turns out damaged.
bool CPViewComponent::ReadTextAndColorRecords(bool hasText, std::optional<std::string>* text,
                                              std::optional<tolq::CColorTable>* colors) {
  if (hasText) {
    const void* data = nullptr;
    int length = 0;
    GetDataPtr(&data, &length);
    // The zero must lie within the record, because the string is built up to the first zero and
    // would otherwise read past the end.
    if (!data || length <= 0 || !std::memchr(data, 0, static_cast<std::size_t>(length)))
      return false;
    *text = std::string(static_cast<const char*>(data));
  }
  const void* image = nullptr;
  int imageLength = 0;
  GetDataPtr(&image, &imageLength);
  // A missing colour record is accepted and leaves *colors empty.
  if (image) {
    tolq::CColorTable checked;
    if (!CheckColorRecord(image, imageLength, &checked))
      return false;
    *colors = checked;
  }
  return true;
}

}  // namespace tolq::pview
