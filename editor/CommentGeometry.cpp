/*
 * Works out the rectangle of a text comment from its anchor, flags and text size. The size is
 * cached in the record, with width 0 meaning that it must be measured; MeasureComment fills it in
 * and then leaves the placement to CommentRect.
 */
#include "CommentGeometry.h"

#include <cstring>
#include <string>

#include "base/Handles.h"

namespace tolq::editor {

LOGFONTA DefaultCommentFont() {
  LOGFONTA font{};
  font.lfHeight = -11;
  font.lfWeight = FW_NORMAL;
  font.lfCharSet = DEFAULT_CHARSET;
  std::strcpy(font.lfFaceName, "Arial");
  return font;
}

bool CommentFontUsable(const LOGFONTA& font) {
  constexpr LONG kMaxHeight = 32767;
  // The terminator is looked for first, within the field's size, so the name can be read as a
  // string afterwards.
  return std::memchr(font.lfFaceName, '\0', sizeof font.lfFaceName) != nullptr && font.lfFaceName[0] != '\0' &&
         font.lfHeight != 0 && font.lfHeight >= -kMaxHeight && font.lfHeight <= kMaxHeight;
}

RECT CommentRect(const CommentRecord& c) {
  const int w = c.width, h = c.height;
  if (c.flags & COMMENTFLAG_CENTRED) {
    // With x = 100 and w = 51 the rectangle runs from 75 to 126; the odd unit falls to the right.
    const int left = c.x - w / 2;
    return RECT{left, c.y, left + w, c.y + h};
  }
  if (c.flags & COMMENTFLAG_RIGHT)
    return RECT{c.x - w, c.y, c.x, c.y + h};
  return RECT{c.x, c.y, c.x + w, c.y + h};
}

RECT MeasureComment(CommentRecord* comment) {
  if (!comment)
    return RECT{};
  if (!CommentFontUsable(comment->font)) {
    // The cached size belonged to the replaced font, so it is cleared to force a new measurement
    // below.
    comment->width = 0;
    comment->font = DefaultCommentFont();
  }
  if (comment->width == 0) {
    tolq::WindowDc screen(nullptr);
    tolq::UniqueFont font(CreateFontIndirectA(&comment->font));
    tolq::SelectedObject selected(screen.get(), font.get());
    std::string text = comment->text ? comment->text : "";
    if (comment->flags & COMMENTFLAG_CAPITALS)
      CharUpperBuffA(text.data(), static_cast<DWORD>(text.size()));   // umlauts as well
    RECT measured{0, 0, 32767, 32767};
    DrawTextA(screen.get(), text.c_str(), -1, &measured, kCommentMeasureFlags);
    comment->height = measured.bottom;
    // The extra 2 units also keep an empty text's width off 0, which would mean unmeasured.
    comment->width = measured.right + 2;
  }
  return CommentRect(*comment);
}

}  // namespace tolq::editor
