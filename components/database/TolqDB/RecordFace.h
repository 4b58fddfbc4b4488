// The face of the record components: a light yellow field with a grey outline in a raised
// frame, and the component's short name centred in "Small Fonts".
#pragma once
#include <windows.h>

#include "base/Handles.h"

namespace tolq::db {

inline constexpr int kRecordFaceWidth = 40;
inline constexpr COLORREF kRecordFaceFill = RGB(255, 255, 128);
inline constexpr COLORREF kRecordFaceOutline = RGB(128, 128, 128);
inline constexpr COLORREF kRecordFaceHighlight = RGB(255, 255, 255);
inline constexpr COLORREF kRecordFaceLight = RGB(192, 192, 192);
inline constexpr COLORREF kRecordFaceInk = RGB(0, 0, 0);

// A bitmap of kRecordFaceWidth × `height` compatible with `reference` (the screen when
// null), `text` centred in (3, 3, width - 3, height - 3); null when it cannot be made.
tolq::UniqueBitmap DrawRecordFace(HDC reference, int height, const char* text);

}  // namespace tolq::db
