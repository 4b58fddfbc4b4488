#include "CommentGeometry.h"

#include <cstring>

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
  return std::memchr(font.lfFaceName, '\0', sizeof font.lfFaceName) != nullptr && font.lfFaceName[0] != '\0' &&
         font.lfHeight != 0 && font.lfHeight >= -kMaxHeight && font.lfHeight <= kMaxHeight;
}

RECT CommentRect(const CommentRecord& c) {
  const int w = c.width, h = c.height;
  if (c.flags & COMMENTFLAG_CENTRED) {
    const int left = c.x - w / 2;
    return RECT{left, c.y, left + w, c.y + h};
  }
  if (c.flags & COMMENTFLAG_RIGHT)
    return RECT{c.x - w, c.y, c.x, c.y + h};
  return RECT{c.x, c.y, c.x + w, c.y + h};
}

}  // namespace tolq::editor
