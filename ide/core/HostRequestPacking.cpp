/*
 * Translates window messages into what the event dispatcher expects. For private messages, a table
 * chosen by window kind says how large the data is and how it is made from wParam and lParam; a
 * message without an entry is reported as not forwarded, leaving it to the caller. The remaining
 * functions turn mouse keys, scroll codes, scroll positions and session-end parameters into plain
 * numbers, and carry out the two-step close of a view.
 */
#include "ide/core/HostRequestPacking.h"

#include "engine/include/TolqMessages.h"

namespace {

// How a request's data word is made from the message's parameters.
enum class DataKind { kNone, kWParam, kLParam, kPointerToWParam, kPair, kPointPair };

// One table row; size is copied into the request unchecked, so it has to fit the data kind, as
// with 8 for the two 32-bit words of a pair.
struct PackingRule {
  UINT message;
  int32_t size;
  DataKind data;
};

constexpr PackingRule kFrameRules[] = {
    {HM_STARTUP, 0, DataKind::kNone},
    {HM_RESTORE, 0, DataKind::kNone},
    {HM_SYMBOLWINDOW, 0, DataKind::kNone},
    {HM_ENDINSTANCE, 4, DataKind::kPointerToWParam},
    {HM_ENGINETICK, 4, DataKind::kPointerToWParam},
    {HM_CLOSEDOCUMENT, 4, DataKind::kWParam},
};

// A message is forwarded from a view only if it has a row here. With kWParam or kLParam the
// parameter itself becomes the data word, whatever size says.
constexpr PackingRule kViewRules[] = {
    {HM_REFRESHTOOL, 0, DataKind::kNone},       {HM_DEFERREDOUTPUT, 8, DataKind::kPair},
    {HM_SETTOOLWINDOW, 4, DataKind::kWParam},   {HM_OPENCOMPONENT, 4, DataKind::kLParam},
    {HM_CHANGED, 8, DataKind::kPair},           {HM_DROPREQUEST, 8, DataKind::kPair},
    {HM_SETEXTENT, 4, DataKind::kWParam},       {HM_TOOLTIP, 8, DataKind::kPair},
    {HM_SETCURSOR, 8, DataKind::kPointPair},    {HM_AFTERPAINT, 16, DataKind::kWParam},
    {HM_GROWEXTENT, 4, DataKind::kWParam},      {HM_SHOWRECT, 4, DataKind::kWParam},
    {HM_EXPORTVIEW, 4, DataKind::kWParam},      {HM_MARKED, 8, DataKind::kPair},
    {HM_SHOWINFO, 4, DataKind::kLParam},        {HM_TREESELECT, 4, DataKind::kWParam},
    {HM_PROGRESSBEGIN, 4, DataKind::kWParam},   {HM_PROGRESSRANGE, 8, DataKind::kPair},
    {HM_PROGRESSPOS, 4, DataKind::kWParam},     {HM_PROGRESSEND, 4, DataKind::kWParam},
    {HM_OPENSUB, 8, DataKind::kPair},           {HM_SELECTSUB, 8, DataKind::kPair},
    {HM_PROGRESS, 4, DataKind::kWParam},        {HM_GUIFORWARD, 4, DataKind::kLParam},
    {HM_SCROLLTO, 8, DataKind::kPair},
};

constexpr PackingRule kPaletteTabRules[] = {
    {HM_TOOLTIP, 8, DataKind::kPair},
    {HM_AFTERPAINT, 16, DataKind::kWParam},
};

// The array length is deduced, so rows can be added without keeping a count; the first match wins.
template <size_t N>
const PackingRule* FindRule(const PackingRule (&rules)[N], UINT message) {
  for (const PackingRule& rule : rules)
    if (rule.message == message)
      return &rule;
  return nullptr;
}

const PackingRule* RuleFor(HostWindowKind kind, UINT message) {
  switch (kind) {
    case HostWindowKind::kFrame: return FindRule(kFrameRules, message);
    case HostWindowKind::kView: return FindRule(kViewRules, message);
    case HostWindowKind::kPaletteTabs: return FindRule(kPaletteTabRules, message);
  }
  return nullptr;
}

}  // namespace

bool PackedHostRequest::Pack(HostWindowKind kind, UINT message, WPARAM wParam, LPARAM lParam) {
  const PackingRule* rule = RuleFor(kind, message);
  if (!rule)
    return false;
  // Data starts at 0, which is what a kNone request keeps.
  request_ = HostRequest{static_cast<int32_t>(message), rule->size, 0};
  switch (rule->data) {
    case DataKind::kNone:
      break;
    case DataKind::kWParam:
      request_.data = static_cast<intptr_t>(wParam);
      break;
    case DataKind::kLParam:
      request_.data = static_cast<intptr_t>(lParam);
      break;
    case DataKind::kPointerToWParam:
      // The request now points into this object, so it is valid only while the object lives and
      // until the next Pack.
      words_[0] = static_cast<int32_t>(wParam);
      request_.data = reinterpret_cast<intptr_t>(&words_[0]);
      break;
    case DataKind::kPair:
      words_[0] = static_cast<int32_t>(wParam);
      words_[1] = static_cast<int32_t>(lParam);
      request_.data = reinterpret_cast<intptr_t>(words_);
      break;
    case DataKind::kPointPair:
      // Both coordinates come packed in lParam: 0x00140032 gives 50 and 20. wParam is not passed
      // on.
      words_[0] = LOWORD(lParam);
      words_[1] = HIWORD(lParam);
      request_.data = reinterpret_cast<intptr_t>(words_);
      break;
  }
  return true;
}

int MouseKeys(WPARAM mouseKeys) {
  // Ctrl and Shift together give 3; button bits in wParam are ignored.
  return ((mouseKeys & MK_CONTROL) ? 1 : 0) | ((mouseKeys & MK_SHIFT) ? 2 : 0);
}

// The horizontal codes share these values (SB_LINELEFT equals SB_LINEUP), so one table serves both
// directions.
int MapScrollCode(int scrollBarCode) {
  switch (scrollBarCode) {
    case SB_LINEUP: return 3;
    case SB_LINEDOWN: return 2;
    case SB_PAGEUP: return 5;
    case SB_PAGEDOWN: return 4;
    case SB_THUMBPOSITION: return 6;
    case SB_THUMBTRACK: return 7;
    case SB_TOP: return 8;
    case SB_BOTTOM: return 0;
    case SB_ENDSCROLL: return 1;
    default: return scrollBarCode;
  }
}

// For example, a nonzero wParam at log-off gives 1 + 1 + 4 = 6.
int SessionEndFlags(WPARAM wParam, LPARAM lParam) {
  int flags = 1;
  if (wParam)
    flags += 1;
  if (lParam & ENDSESSION_LOGOFF)
    flags += 4;
  return flags;
}

bool ForwardHostRequest(CEventDispatcher& dispatcher, HostWindowKind kind, HWND window, UINT message,
                        WPARAM wParam, LPARAM lParam) {
  PackedHostRequest packed;
  if (!packed.Pack(kind, message, wParam, lParam))
    return false;
  // The packed data lives on this stack frame, so the pointer handed over is good only during this
  // call.
  dispatcher.OnHostRequest(window, packed.Request());
  return true;
}

int MouseKindOf(UINT message) {
  switch (message) {
    case WM_LBUTTONDOWN: return kMouseLeftDown;
    case WM_LBUTTONUP: return kMouseLeftUp;
    case WM_RBUTTONDOWN: return kMouseRightDown;
    default: return kMouseMove;
  }
}

int ScrollPositionOf(HWND window, WPARAM wParam, LPARAM lParam, bool horizontal) {
  HWND control = reinterpret_cast<HWND>(lParam);
  // lParam names the scroll bar control; it is null for the window's own bars, where `horizontal`
  // picks the bar.
  HWND owner = control ? control : window;
  const int bar = control ? SB_CTL : (horizontal ? SB_HORZ : SB_VERT);
  if (LOWORD(wParam) == SB_THUMBTRACK) {
    // wParam has room for only 16 bits of the position, while SCROLLINFO delivers 32; the high
    // word is used only if the query fails.
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_TRACKPOS;
    return GetScrollInfo(owner, bar, &info) ? info.nTrackPos : HIWORD(wParam);
  }
  const int position = GetScrollPos(owner, bar);
  return position != 0 ? position : HIWORD(wParam);
}

LRESULT CloseViewWindow(CEventDispatcher& dispatcher, HWND window, int kind, int flags, WindowDefaultProc defaultProc,
                        UINT message, WPARAM wParam, LPARAM lParam) {
  const LRESULT result = dispatcher.OnClose(kind, flags, window, kSourceDiagram);
  if (result != kCloseThenAskAgain)
    return result;
  // The default handling must run before the second question. Its result is returned only if that
  // second answer is nonzero; otherwise the result is 0.
  const LRESULT byDefault = defaultProc(window, message, wParam, lParam);
  return dispatcher.OnClose(kCloseAgain, flags, window, kSourceDiagram) ? byDefault : 0;
}
