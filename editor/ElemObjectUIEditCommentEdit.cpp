// Editing a comment's text in place: a child edit control of the view-0 window lies over the
// comment and grows with its text. A line feed (Ctrl+Enter) takes the text over; losing the
// focus ends the editing without it.
#include <string>
#include <vector>

#include "CommentGeometry.h"
#include "ElemObjectUIEdit.h"
#include "Handles.h"
#include "Module.h"
#include "TolqMessages.h"

using namespace tolq::editor;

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

// The view is found through the window's user data. Once CloseCommentEdit has zeroed that, key and
// focus messages pass straight to the control's own procedure.
LRESULT CALLBACK CommentEditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* view = reinterpret_cast<CElemObjectUIEdit*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  switch (message) {
    // Claims every key, so that dialog-style keyboard handling leaves Enter, Tab and the arrows to
    // the control.
    case WM_GETDLGCODE:
      return DLGC_WANTALLKEYS;
    case WM_CHAR:
      if (wParam == kLineFeed && view) {
        const int length = GetWindowTextLengthA(window);
        std::vector<char> text(static_cast<size_t>(length) + 1, '\0');
        GetWindowTextA(window, text.data(), length + 1);
        view->SetCommentText(text.data());   // the control is gone afterwards
        return 0;
      }
      break;
    case WM_KILLFOCUS:
      if (view) {
        // Destroys this window, so the message must not be passed on to the control's own
        // procedure afterwards.
        view->CloseCommentEdit();
        return 0;
      }
      break;
    case WM_DESTROY:
      // An edit control does not own the font it was given by WM_SETFONT, so the one created in
      // OpenCommentEdit is deleted here, whichever way the window ends.
      if (auto font = reinterpret_cast<HFONT>(SendMessageA(window, WM_GETFONT, 0, 0)))
        DeleteObject(font);
      break;
    default:
      break;
  }
  return g_editProcedure ? CallWindowProcA(g_editProcedure, window, message, wParam, lParam)
                         : DefWindowProcA(window, message, wParam, lParam);
}

SIZE MeasureText(HDC dc, const char* text) {
  RECT r{0, 0, 32767, 32767};
  DrawTextA(dc, text, -1, &r, kCommentMeasureFlags);
  return SIZE{r.right - r.left, r.bottom - r.top};
}

}  // namespace

// Starts editing an existing comment, or a new one at contextPoint_ when comment is null. A
// running edit is closed first, even if there is no host window; this has to come before
// editedComment_ is set, because closing clears it.
void CElemObjectUIEdit::OpenCommentEdit(CommentRecord* comment) {
  HWND host = GetHwnd(0);
  CloseCommentEdit();
  if (!host)
    return;
  editedComment_ = comment;
  commentTemplate_ = CommentRecord{};
  if (comment) {
    GetCommentRect(comment);   // gives a comment without a font the default one
    commentTemplate_.font = comment->font;
    commentTemplate_.flags = comment->flags;
  } else {
    commentTemplate_.font = DefaultCommentFont();
  }
  commentTemplate_.x = contextPoint_.x;
  commentTemplate_.y = contextPoint_.y;
  DWORD style = kCommentEditStyle;
  // Centring wins if both alignment flags are set.
  if (commentTemplate_.flags & COMMENTFLAG_CENTRED)
    style |= ES_CENTER;
  else if (commentTemplate_.flags & COMMENTFLAG_RIGHT)
    style |= ES_RIGHT;
  HWND edit = CreateWindowExA(0, "EDIT", "", style, kHiddenPlace, kHiddenPlace, kFirstSize, kFirstSize, host,
                              nullptr, tolq::ModuleInstance(), nullptr);
  if (!edit) {
    editedComment_ = nullptr;
    return;
  }
  commentEditWindow_.reset(edit);
  SetWindowLongPtrA(edit, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  const auto previous =
      reinterpret_cast<WNDPROC>(SetWindowLongPtrA(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CommentEditProc)));
  // Storing CommentEditProc as its own predecessor would make it call itself without end.
  if (previous != &CommentEditProc)
    g_editProcedure = previous;
  LOGFONTA zoomed = commentTemplate_.font;
  const int divisor = ZoomDivisor() > 0 ? ZoomDivisor() : 1;
  // Multiplies before dividing to keep the fraction: height -12 at zoom 3/2 gives -36 / 2 = -18,
  // whereas 3 / 2 taken first would be 1 and leave -12.
  zoomed.lfHeight = zoomed.lfHeight * ZoomMultiplier() / divisor;
  SendMessageA(edit, WM_SETFONT, reinterpret_cast<WPARAM>(CreateFontIndirectA(&zoomed)), FALSE);
  if (comment && comment->text) {
    SetWindowTextA(edit, comment->text);
    // Selects the whole text, so typing replaces it.
    SendMessageA(edit, EM_SETSEL, 0, -1);
  }
  SizeCommentEdit();
  SetFocus(edit);
  trackingState_ = kTrackCommentEdit;
  trackingView_ = 0;
}

// Fits the control to its current text. The position comes from the comment's rectangle, the size
// from the text measured in the control's own font.
void CElemObjectUIEdit::SizeCommentEdit() {
  HWND edit = commentEditWindow_.get();
  HWND host = GetHwnd(0);
  if (!edit || !host)
    return;
  const int length = GetWindowTextLengthA(edit);
  std::vector<char> text(static_cast<size_t>(length) + 3, '\0');
  GetWindowTextA(edit, text.data(), length + 1);
  // Empty text would measure as nothing, so a narrow letter stands in and the control keeps room
  // for the caret.
  const char* measured = text[0] ? text.data() : "I";
  // Works on a copy, so the stored comment keeps its fields. For a new comment the copy borrows
  // the local text buffer, which must outlive the GetCommentRect call.
  CommentRecord place = editedComment_ ? *editedComment_ : CommentRecord{};
  if (!editedComment_) {
    place.x = commentTemplate_.x;
    place.y = commentTemplate_.y;
    place.font = commentTemplate_.font;
    place.text = const_cast<char*>(measured);
  }
  const RECT r = GetCommentRect(&place);
  SIZE textSize{}, letter{};
  {
    tolq::WindowDc screen(nullptr);
    tolq::SelectedObject font(screen.get(), reinterpret_cast<HGDIOBJ>(SendMessageA(edit, WM_GETFONT, 0, 0)));
    textSize = MeasureText(screen.get(), measured);
    // One wide letter's width and height are added below as spare room, so the next character or
    // line fits before the control is resized.
    letter = MeasureText(screen.get(), "W");
  }
  // The cast matters: a zoom of 1/2 would be 0 in integer division.
  const double zoom = ZoomDivisor() > 0 ? static_cast<double>(ZoomMultiplier()) / ZoomDivisor() : 1.0;
  // The scroll offset is subtracted before zooming: left 100, scroll 20 and zoom 1.5 give 120 - 4
  // = 116. The text size is not multiplied, since the font is already zoomed.
  const int x = static_cast<int>((r.left - GetScrollPos(host, SB_HORZ)) * zoom) - 4;
  const int y = static_cast<int>((r.top - GetScrollPos(host, SB_VERT)) * zoom) - 2;
  MoveWindow(edit, x, y, textSize.cx + letter.cx + 2, textSize.cy + letter.cy + 2, TRUE);
}

// Ends the editing without taking the text over. The handle is released and the state cleared
// before the window is destroyed, so a nested or repeated call finds no window and returns.
// Tracking of another kind is left running.
void CElemObjectUIEdit::CloseCommentEdit() {
  HWND edit = commentEditWindow_.release();
  editedComment_ = nullptr;
  if (trackingState_ == kTrackCommentEdit)
    trackingState_ = kTrackIdle;
  if (!edit)
    return;
  SetWindowLongPtrA(edit, GWLP_USERDATA, 0);   // its focus loss while it goes ends nothing more
  DestroyWindow(edit);
}
