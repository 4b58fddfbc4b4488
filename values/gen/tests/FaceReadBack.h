// A face bitmap read back pixel by pixel, as a view would draw it.
#pragma once
#include <windows.h>

#include <vector>

#include "base/Handles.h"

namespace tolq::gen::testing {

struct Face {
  int width = 0, height = 0;
  std::vector<COLORREF> pixels;
  COLORREF At(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

// The pixels of `bitmap` (selected into no DC), `width` by `height`.
inline Face ReadFace(HBITMAP bitmap, int width, int height) {
  Face face;
  if (!bitmap || width <= 0 || height <= 0)
    return face;
  face.width = width;
  face.height = height;
  tolq::UniqueMemoryDc dc(CreateCompatibleDC(nullptr));
  tolq::SelectedObject selected(dc.get(), bitmap);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      face.pixels.push_back(GetPixel(dc.get(), x, y));
  return face;
}

}  // namespace tolq::gen::testing
