/*
 * Runs the in-place editing of a diagram comment from creating the edit control to handing its
 * text to the engine. Open drops any editing in progress, fills the template record, then creates
 * and subclasses the control. From then on the window procedure finds its CommentEditing object
 * through GWLP_USERDATA and turns a line feed into Commit and a focus loss into Close. Commit
 * passes the text on and finishes through Close, so the edited comment, the tracking state and the
 * window handle are cleared in one place.
 */
#include "view/CommentEditing.h"

#include <vector>

#include "CommentGeometry.h"
#include "framework/Module.h"
#include "view/Tracking.h"

namespace tolq::editor {
namespace {

constexpr DWORD kCommentEditStyle =
    WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_WANTRETURN;
static_assert(kCommentEditStyle == 0x500010C4);
// The control is made out of sight and placed by its first size notice.
constexpr int kHiddenPlace = -2000, kFirstSize = 20;
constexpr UINT kLineFeed = 10;

// The edit control's own window procedure, kept when it is subclassed (one comment is edited
// at a time).
WNDPROC g_editProcedure = nullptr;

// The object pointer is null before Open stores it and after Close clears it. Characters and focus
// losses arriving then go to the control's own procedure like any other message.
LRESULT CALLBACK CommentEditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* editing = reinterpret_cast<CommentEditing*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  switch (message) {
    case WM_GETDLGCODE:
      return DLGC_WANTALLKEYS;
    case WM_CHAR:
      // Plain Enter arrives as 13 and falls through, so with ES_WANTRETURN it makes a new line.
      // The text is copied into a buffer first because Commit destroys the control it came from.
      if (wParam == kLineFeed && editing) {
        const int length = GetWindowTextLengthA(window);
        std::vector<char> text(static_cast<size_t>(length) + 1, '\0');
        GetWindowTextA(window, text.data(), length + 1);
        editing->Commit(text.data());   // the control is gone afterwards
        return 0;
      }
      break;
    case WM_KILLFOCUS:
      if (editing) {
        // Close destroys this window, so the message must not be passed on to the edit procedure
        // afterwards.
        editing->Close();
        return 0;
      }
      break;
    case WM_DESTROY:
      // An edit control does not own a font given to it with WM_SETFONT, so the one created in
      // Open is freed here with the control.
      if (auto font = reinterpret_cast<HFONT>(SendMessageA(window, WM_GETFONT, 0, 0)))
        DeleteObject(font);
      break;
    default:
      break;
  }
  return g_editProcedure ? CallWindowProcA(g_editProcedure, window, message, wParam, lParam)
                         : DefWindowProcA(window, message, wParam, lParam);
}

// The size is whatever DrawTextA leaves in the rectangle, so the measure flags must make it write
// the extent back.
SIZE MeasureText(HDC dc, const char* text) {
  RECT r{0, 0, 32767, 32767};
  DrawTextA(dc, text, -1, &r, kCommentMeasureFlags);
  return SIZE{r.right - r.left, r.bottom - r.top};
}

}  // namespace

void CommentEditing::Open(CommentRecord* comment, POINT at) {
  HWND host = host_.DiagramWindow();
  // Must run before edited_ is set, since Close clears it. It also runs when there is no host
  // window, so an old editing ends in either case.
  Close();
  if (!host)
    return;
  edited_ = comment;
  template_ = CommentRecord{};
  if (comment) {
    MeasureComment(comment);   // gives a comment without a font the default one
    template_.font = comment->font;
    template_.flags = comment->flags;
  } else {
    template_.font = DefaultCommentFont();
  }
  template_.x = at.x;
  template_.y = at.y;
  DWORD style = kCommentEditStyle;
  // Centred wins when a comment carries both alignment flags.
  if (template_.flags & COMMENTFLAG_CENTRED)
    style |= ES_CENTER;
  else if (template_.flags & COMMENTFLAG_RIGHT)
    style |= ES_RIGHT;
  HWND edit = CreateWindowExA(0, "EDIT", "", style, kHiddenPlace, kHiddenPlace, kFirstSize, kFirstSize, host,
                              nullptr, tolq::ModuleInstance(), nullptr);
  if (!edit) {
    edited_ = nullptr;
    return;
  }
  window_.reset(edit);
  // The object is stored before the procedure is swapped, so CommentEditProc finds it from its
  // first message on.
  SetWindowLongPtrA(edit, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  const auto previous =
      reinterpret_cast<WNDPROC>(SetWindowLongPtrA(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CommentEditProc)));
  // Saving CommentEditProc as its own predecessor would make it call itself without end.
  if (previous != &CommentEditProc)
    g_editProcedure = previous;
  const POINT zoom = host_.CommentZoom();
  // Only this copy is scaled; template_ keeps the unzoomed font for the engine. A height of -12 at
  // zoom 3:2 becomes -12 * 3 / 2 = -18. A divisor of zero or less counts as 1.
  LOGFONTA zoomed = template_.font;
  const int divisor = zoom.y > 0 ? zoom.y : 1;
  zoomed.lfHeight = zoomed.lfHeight * zoom.x / divisor;
  SendMessageA(edit, WM_SETFONT, reinterpret_cast<WPARAM>(CreateFontIndirectA(&zoomed)), FALSE);
  if (comment && comment->text) {
    SetWindowTextA(edit, comment->text);
    SendMessageA(edit, EM_SETSEL, 0, -1);
  }
  // Comes after the font and text are set, because Resize reads both back from the control.
  Resize();
  SetFocus(edit);
  tracking_.SetState(TrackState::CommentEdit, 0);
}

void CommentEditing::Resize() {
  HWND edit = window_.get();
  HWND host = host_.DiagramWindow();
  if (!edit || !host)
    return;
  const int length = GetWindowTextLengthA(edit);
  std::vector<char> text(static_cast<size_t>(length) + 3, '\0');
  GetWindowTextA(edit, text.data(), length + 1);
  // An empty text is measured as one letter, so the control keeps a line's height and room for the
  // caret.
  const char* measured = text[0] ? text.data() : "I";
  // MeasureComment can write to the record it is given, so it gets a copy. For an edited comment
  // the position comes from the stored record, while the size below comes from the text now in the
  // control.
  CommentRecord place = edited_ ? *edited_ : CommentRecord{};
  if (!edited_) {
    place.x = template_.x;
    place.y = template_.y;
    place.font = template_.font;
    place.text = const_cast<char*>(measured);
  }
  const RECT r = MeasureComment(&place);
  SIZE textSize{}, letter{};
  {
    tolq::WindowDc screen(nullptr);
    // The control's font is already zoomed, so the sizes measured with it are not multiplied by
    // the zoom again, unlike the position.
    tolq::SelectedObject font(screen.get(), reinterpret_cast<HGDIOBJ>(SendMessageA(edit, WM_GETFONT, 0, 0)));
    textSize = MeasureText(screen.get(), measured);
    letter = MeasureText(screen.get(), "W");
  }
  const POINT zoomRatio = host_.CommentZoom();
  const double zoom = zoomRatio.y > 0 ? static_cast<double>(zoomRatio.x) / zoomRatio.y : 1.0;
  // Scroll offset first, then zoom, then a small shift outwards. With r.left 100, scroll position
  // 20 and zoom 3:2, x is 80 * 1.5 - 4 = 116.
  const int x = static_cast<int>((r.left - GetScrollPos(host, SB_HORZ)) * zoom) - 4;
  const int y = static_cast<int>((r.top - GetScrollPos(host, SB_VERT)) * zoom) - 2;
  MoveWindow(edit, x, y, textSize.cx + letter.cx + 2, textSize.cy + letter.cy + 2, TRUE);
}

void CommentEditing::Close() {
  // The handle is given up before the window is destroyed, so a nested or repeated call finds
  // nothing left to destroy.
  HWND edit = window_.release();
  edited_ = nullptr;
  if (tracking_.Is(TrackState::CommentEdit))
    tracking_.Reset();
  if (!edit)
    return;
  SetWindowLongPtrA(edit, GWLP_USERDATA, 0);   // its focus loss while it goes ends nothing more
  DestroyWindow(edit);
}

// Without an engine instance nothing happens and the control stays open. The text must be the
// caller's own copy, since the control is destroyed before this returns.
void CommentEditing::Commit(const char* text) {
  EngineInstance* instance = host_.CommentInstance();
  if (!instance)
    return;
  CommentRecord* comment = edited_;
  if (comment) {
    const RECT rect{comment->x, comment->y, comment->x + comment->width, comment->y + comment->height};
    instance->SetComment(comment, text, &template_, &rect, comment->flags);
    if (!text || !*text)
      comment = nullptr;   // an empty text removed it
  } else {
    instance->SetComment(nullptr, text, &template_, nullptr, 0);
    const ComponentRecord* root = host_.CommentRoot();
    if (root && root->boundary && root->boundary->descriptor)
      for (CommentRecord* c = root->boundary->descriptor->comments; c; c = c->next)
        comment = c;   // the new comment is the last of the list
  }
  const bool measureAgain = comment && text && *text;
  if (measureAgain)
    comment->width = 0;   // measured again when drawn
  host_.CommentsChanged(measureAgain);
  // Close comes before the redraw so that Covered no longer names the comment and the view draws
  // it again.
  if (window_) {
    Close();
    if (HWND host = host_.DiagramWindow())
      RedrawWindow(host, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  }
}

}  // namespace tolq::editor
