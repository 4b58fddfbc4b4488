// A picture of a window's client area as the window shows it, for screenshots in tests: read
// back from the window's own device context, saved as a BMP file, and searched for colours.
#pragma once
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace tolq::testing {

class WindowPicture {
 public:
  explicit WindowPicture(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    width_ = client.right;
    height_ = client.bottom;
    pixels_.assign(static_cast<size_t>(width_) * height_, 0);
    BITMAPINFO info{};
    info.bmiHeader = Header();
    void* bits = nullptr;
    HDC source = GetDC(window);
    HBITMAP bitmap = CreateDIBSection(source, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC memory = CreateCompatibleDC(source);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width_, height_, source, 0, 0, SRCCOPY);
    GdiFlush();
    if (bits)
      std::memcpy(pixels_.data(), bits, pixels_.size() * sizeof(uint32_t));
    SelectObject(memory, previous);
    DeleteDC(memory);
    DeleteObject(bitmap);
    ReleaseDC(window, source);
  }

  int Width() const { return width_; }
  int Height() const { return height_; }

  bool WriteBmp(const std::string& path) const {
    const BITMAPINFOHEADER header = Header();
    const DWORD imageSize = static_cast<DWORD>(pixels_.size() * sizeof(uint32_t));
    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;  // "BM"
    file.bfOffBits = sizeof file + sizeof header;
    file.bfSize = file.bfOffBits + imageSize;
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(&file), sizeof file);
    out.write(reinterpret_cast<const char*>(&header), sizeof header);
    out.write(reinterpret_cast<const char*>(pixels_.data()), imageSize);
    return out.good();
  }

  // Pixels of the colour (0xRRGGBB) in the rectangle, clipped to the picture.
  int Count(uint32_t colour, const RECT& within) const {
    int count = 0;
    for (long y = std::max(0L, within.top); y < std::min<long>(height_, within.bottom); ++y)
      for (long x = std::max(0L, within.left); x < std::min<long>(width_, within.right); ++x)
        count += (pixels_[static_cast<size_t>(y) * width_ + x] & 0xFFFFFF) == colour;
    return count;
  }

 private:
  BITMAPINFOHEADER Header() const {
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = width_;
    header.biHeight = -height_;  // top-down
    header.biPlanes = 1;
    header.biBitCount = 32;
    header.biCompression = BI_RGB;
    return header;
  }

  int width_ = 0;
  int height_ = 0;
  std::vector<uint32_t> pixels_;  // 0x00RRGGBB
};

}  // namespace tolq::testing
