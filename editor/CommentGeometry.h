// Placement of a text comment: its anchor point, alignment and measured text size give the
// rectangle it covers; a comment without a font takes the default one.
#pragma once
#include <windows.h>

#include "engine/include/TolqEngine.h"

namespace tolq::editor {

// Arial, 11 units high, normal weight, default character set.
LOGFONTA DefaultCommentFont();
// Whether a comment's stored font can be used: a face name terminated within its field and
// a height of 1 to 32767 units either way (else the default font is taken).
bool CommentFontUsable(const LOGFONTA& font);
// The rectangle of the measured text (width and height) at the comment's anchor: centred
// on x, ending at x when right-aligned, else starting at x; y is the top.
RECT CommentRect(const CommentRecord& comment);
// The comment's rectangle, its text measured on the screen first when its measure was
// cleared (width 0); a comment without a usable font gets the default one. Empty for null.
RECT MeasureComment(CommentRecord* comment);
// The margin around a comment's rectangle that its selection frame covers.
inline constexpr int kCommentFrameMargin = 4;
// The DrawText flags of measuring a comment (edit-control rules, word breaks, tabs).
inline constexpr UINT kCommentMeasureFlags =
    DT_EDITCONTROL | DT_NOPREFIX | DT_CALCRECT | DT_NOCLIP | DT_EXPANDTABS | DT_WORDBREAK;

}  // namespace tolq::editor
