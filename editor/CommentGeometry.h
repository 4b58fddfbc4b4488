// Placement of a text comment: its anchor point, alignment and measured text size give the
// rectangle it covers; a comment without a font takes the default one.
#pragma once
#include <windows.h>

#include "TolqEngine.h"

namespace tolq::editor {

// Arial, 11 units high, normal weight, default character set.
LOGFONTA DefaultCommentFont();
// The rectangle of the measured text (width and height) at the comment's anchor: centred
// on x, ending at x when right-aligned, else starting at x; y is the top.
RECT CommentRect(const CommentRecord& comment);
// The DrawText flags of measuring a comment (edit-control rules, word breaks, tabs).
inline constexpr UINT kCommentMeasureFlags =
    DT_EDITCONTROL | DT_NOPREFIX | DT_CALCRECT | DT_NOCLIP | DT_EXPANDTABS | DT_WORDBREAK;

}  // namespace tolq::editor
