// A bitmap of a given size selected into a memory DC compatible with a reference DC: a
// picture is drawn there in full and then copied to its window with one BitBlt, so that the
// window never shows it half drawn.
#pragma once
#include <windows.h>

#include <optional>

#include "Handles.h"

namespace tolq {

class MemoryCanvas {
 public:
  MemoryCanvas(HDC reference, int width, int height)
      : width_(width), height_(height), dc_(CreateCompatibleDC(reference)),
        bitmap_(CreateCompatibleBitmap(reference, width > 0 ? width : 1, height > 0 ? height : 1)) {
    if (dc_ && bitmap_)
      selected_.emplace(dc_.get(), bitmap_.get());
  }
  MemoryCanvas(const MemoryCanvas&) = delete;
  MemoryCanvas& operator=(const MemoryCanvas&) = delete;

  explicit operator bool() const { return selected_.has_value(); }
  HDC dc() const { return dc_.get(); }
  int width() const { return width_; }
  int height() const { return height_; }
  // Copies the whole picture to (x, y) of the target.
  BOOL CopyTo(HDC target, int x = 0, int y = 0) const {
    return BitBlt(target, x, y, width_, height_, dc_.get(), 0, 0, SRCCOPY);
  }

 private:
  int width_;
  int height_;
  UniqueMemoryDc dc_;
  UniqueBitmap bitmap_;
  std::optional<SelectedObject> selected_;   // given back before the bitmap and DC go
};

}  // namespace tolq
