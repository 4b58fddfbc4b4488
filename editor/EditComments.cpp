// Text comments of the diagram view: drawn in list order from their font and flags, and
// formatted by the commands of the comment menu (alignment with the anchor moved so that
// the text stays where it is, bold, italic, capitals, sizes, the font dialog).
#include <windows.h>
#include <commdlg.h>

#include <string>

#include "CommentGeometry.h"
#include "ConnectionModel.h"
#include "dialogs/EditDialogs.h"
#include "EditorRes.h"
#include "ElemObjectUIEdit.h"
#include "base/Handles.h"
#include "framework/Module.h"

using namespace tolq::editor;

namespace {

// Paints the comments of a diagram and applies the formatting commands to one of them. Painting
// walks the descriptor's linked list, so later comments land on top of earlier ones, and
// MeasureComment gives the rectangle used for clipping, painting and invalidating alike.
// Formatting works on the comment that ContextComment finds from the current hit. The old area is
// invalidated before a change and the new one after it, since either may reach further. Width and
// height in the record are zeroed and measured anew whenever the text's extent may change.
constexpr UINT kCommentDrawFlags = DT_EDITCONTROL | DT_NOPREFIX | DT_NOCLIP | DT_EXPANDTABS;
constexpr int kBoldWeight = FW_BOLD, kNormalWeight = FW_NORMAL;

// Right wins if both bits are set; FormatComment leaves at most one of them.
UINT AlignmentFlag(int flags) {
  if (flags & COMMENTFLAG_RIGHT)
    return DT_RIGHT;
  if (flags & COMMENTFLAG_CENTRED)
    return DT_CENTER;
  return DT_LEFT;
}

// The text as it is drawn: capitals from an upper-cased copy (umlauts too), the stored text
// stays as it is.
std::string ShownText(const CommentRecord& c) {
  std::string text = c.text ? c.text : "";
  if (c.flags & COMMENTFLAG_CAPITALS)
    CharUpperBuffA(text.data(), static_cast<DWORD>(text.size()));
  return text;
}

}  // namespace

void CElemObjectUIEdit::DrawComments(const RECT* clip) {
  HDC dc = GetViewDC(0);
  if (dc)
    DrawCommentsInto(dc, clip);
  ReleaseViewDC(0);
}

// A null `clip` draws every comment but the skipped one. Background mode and text colour are put
// back at the end, as the context belongs to the caller.
void CElemObjectUIEdit::DrawCommentsInto(HDC dc, const RECT* clip) {
  const ComponentRecord* root = RootRecord();
  const TypeDescriptor* type = root && root->boundary ? root->boundary->descriptor : nullptr;
  if (!dc || !type)
    return;
  // With an opaque background each text would wipe out what lies beneath it.
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  const COLORREF oldColour = SetTextColor(dc, RGB(0, 0, 0));
  const CommentRecord* skipped = commentEditing_.Covered();
  for (CommentRecord* c = type->comments; c; c = c->next) {
    if (c == skipped)
      continue;
    const RECT r = MeasureComment(c);
    RECT common{};
    // IntersectRect also fails for rectangles that only touch, so such a comment is not drawn.
    if (clip && !IntersectRect(&common, clip, &r))
      continue;
    // The order of these two declarations matters: `selected` is destroyed first, so the selection
    // ends before the font is deleted.
    tolq::UniqueFont font(CreateFontIndirectA(&c->font));
    tolq::SelectedObject selected(dc, font.get());
    RECT box{r.left + 1, r.top, r.right - 1, r.bottom};
    const UINT flags = kCommentDrawFlags | AlignmentFlag(c->flags);
    const std::string text = ShownText(*c);
    RECT measured = box;
    // DT_CALCRECT draws nothing and only fits `measured` to the text, to get its height.
    DrawTextA(dc, text.c_str(), -1, &measured, flags | DT_CALCRECT);
    // Centres the text vertically. With the box ending at 40 and the text at 30 it moves down (10
    // + 1) / 2 = 5; a text ending at 45 moves up 2.
    OffsetRect(&measured, 0, (box.bottom - measured.bottom + 1) / 2);
    // The measuring may have changed the sides, but centred and right-aligned text needs the full
    // width of the box.
    measured.left = box.left;
    measured.right = box.right;
    DrawTextA(dc, text.c_str(), -1, &measured, flags);
  }
  SetTextColor(dc, oldColour);
  SetBkMode(dc, oldMode);
}

BOOL CElemObjectUIEdit::InvalidateComment(CommentRecord* comment) {
  HWND window = GetHwnd(0);
  if (!comment || !window)
    return FALSE;
  RECT r = MeasureComment(comment);
  InflateRect(&r, kCommentFrameMargin, kCommentFrameMargin);
  // The measured rectangle is in diagram coordinates; subtracting the scroll positions gives
  // window coordinates. With a horizontal scroll of 100, an edge at 250 becomes 150.
  OffsetRect(&r, -GetScrollPos(window, SB_HORZ), -GetScrollPos(window, SB_VERT));
  return InvalidateViewRect(window, &r, TRUE);
}

CommentRecord* CElemObjectUIEdit::ContextComment() const {
  return hit_.commentCode ? FindCommentById(RootRecord(), hit_.commentCode) : nullptr;
}

// Does the complete sequence itself, from invalidating to rebuilding the picks, which is why
// FormatComment returns straight after calling it. The result is 0 without a comment at the hit.
int CElemObjectUIEdit::SetCommentFontSize(int pointSize) {
  CommentRecord* c = ContextComment();
  if (!c)
    return 0;
  InvalidateComment(c);
  c->font.lfHeight = PointsToPixels(pointSize);
  c->width = c->height = 0;
  MeasureComment(c);
  InvalidateComment(c);
  SetChanged();
  RebuildPicks();
  return 1;
}

bool CElemObjectUIEdit::FormatComment(int commandId) {
  CommentRecord* c = ContextComment();
  if (!c)
    return false;
  InvalidateComment(c);
  // The anchor x is the text's left edge, middle or right edge, depending on the flags. Alignment
  // therefore shifts x by parts of this width.
  const int w = c->width;
  auto remeasure = [&] {
    c->width = c->height = 0;
    MeasureComment(c);
  };
  switch (commandId) {
    case IDC_ED_ALIGN_LEFT:
      // With w = 101, a centred anchor at 200 goes to 200 - 50 = 150, and a right anchor at 251
      // also goes to 150.
      if (c->flags & COMMENTFLAG_CENTRED)
        c->x -= w / 2;
      else if (c->flags & COMMENTFLAG_RIGHT)
        c->x -= w;
      c->flags &= ~(COMMENTFLAG_CENTRED | COMMENTFLAG_RIGHT);
      break;
    case IDC_ED_ALIGN_RIGHT:
      // Uses w - w / 2 so that odd widths lose no unit: 200 + 51 = 251, the same as 150 + 101 from
      // the left.
      if (c->flags & COMMENTFLAG_CENTRED)
        c->x += w - w / 2;
      else if (!(c->flags & COMMENTFLAG_RIGHT))
        c->x += w;
      c->flags = (c->flags & ~COMMENTFLAG_CENTRED) | COMMENTFLAG_RIGHT;
      break;
    case IDC_ED_ALIGN_CENTRE:
      // The exact reverse, 251 + 50 - 101 = 200. A comment already centred meets neither condition
      // and stays put.
      if (c->flags & COMMENTFLAG_RIGHT)
        c->x += w / 2 - w;
      else if (!(c->flags & COMMENTFLAG_CENTRED))
        c->x += w / 2;
      c->flags = (c->flags & ~COMMENTFLAG_RIGHT) | COMMENTFLAG_CENTRED;
      break;
    case IDC_ED_BOLD:
      // Any weight other than FW_NORMAL counts as bold here and goes back to normal.
      c->font.lfWeight = c->font.lfWeight == kNormalWeight ? kBoldWeight : kNormalWeight;
      remeasure();
      break;
    case IDC_ED_ITALIC:
      c->font.lfItalic = !c->font.lfItalic;
      remeasure();
      break;
    case IDC_ED_CAPITALS:
      c->flags ^= COMMENTFLAG_CAPITALS;
      remeasure();
      break;
    case IDC_ED_SIZE_6: return SetCommentFontSize(6) != 0;
    case IDC_ED_SIZE_8: return SetCommentFontSize(8) != 0;
    case IDC_ED_SIZE_12: return SetCommentFontSize(12) != 0;
    case IDC_ED_SIZE_16: return SetCommentFontSize(16) != 0;
    case IDC_ED_SIZE_20: return SetCommentFontSize(20) != 0;
    case IDC_ED_FONT_SIZE: {
      const int chosen = AskFontSize(GetActiveWindow(), PixelsToPoints(c->font.lfHeight));
      return chosen != 0 && SetCommentFontSize(chosen) != 0;
    }
    case IDC_ED_FONT: {
      // The dialog edits a copy, so the comment's font is replaced only when the choice is
      // confirmed.
      LOGFONTA font = c->font;
      if (font.lfHeight == 0) {
        // The complete description of the font the system makes from it.
        tolq::UniqueFont made(CreateFontIndirectA(&c->font));
        GetObjectA(made.get(), sizeof font, &font);
      }
      CHOOSEFONTA choose{};
      choose.lStructSize = sizeof choose;
      choose.hwndOwner = GetActiveWindow();
      choose.lpLogFont = &font;
      choose.Flags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT;
      if (RunFontDialog(&choose))
        c->font = font;
      remeasure();
      break;
    }
    // An unknown id leaves before the diagram is marked as changed.
    default:
      return false;
  }
  InvalidateComment(c);
  SetChanged();
  // Alignment leaves the text's rectangle in place, so the picks still fit; the other commands may
  // resize it.
  const bool alignment =
      commandId == IDC_ED_ALIGN_LEFT || commandId == IDC_ED_ALIGN_RIGHT || commandId == IDC_ED_ALIGN_CENTRE;
  if (!alignment)
    RebuildPicks();
  return true;
}
