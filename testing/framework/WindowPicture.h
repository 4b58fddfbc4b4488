// A picture of a window's client area as the window shows it, for screenshots in tests: read
// back from the window's own device context, saved as a BMP file, and searched for colours;
// the dark pixels of a bitmap.
#pragma once
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/Handles.h"

namespace tolq::testing {

// A colour as the pictures hold their pixels (0xRRGGBB).
constexpr uint32_t PictureColour(COLORREF colour) {
  return static_cast<uint32_t>(GetRValue(colour)) << 16 | GetGValue(colour) << 8 | GetBValue(colour);
}

class WindowPicture {
 public:
  WindowPicture() = default;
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

  // The whole display as the X server shows it, with the windows of every process: read from
  // the server's frame buffer file (its XWD image in the folder that TOLQ_WINE_DIR names, see
  // cmake/wine-env.sh). An empty picture when there is none.
  static WindowPicture OfDisplay() {
    WindowPicture picture;
    const char* folder = std::getenv("TOLQ_WINE_DIR");
    if (!folder)
      return picture;
    std::ifstream in(std::string("Z:") + folder + "/Xvfb_screen0", std::ios::binary);
    std::vector<unsigned char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The header: 25 big-endian 32-bit fields, then the window name; then the colour map.
    constexpr size_t kFields = 25;
    enum Field { kHeaderSize, kWidth = 4, kHeight = 5, kByteOrder = 7, kBitsPerPixel = 11, kBytesPerLine = 12,
                 kColours = 19 };
    constexpr size_t kColourEntrySize = 12;
    if (file.size() < kFields * 4)
      return picture;
    auto field = [&](int index) {
      const unsigned char* at = &file[static_cast<size_t>(index) * 4];
      return static_cast<uint32_t>(at[0]) << 24 | at[1] << 16 | at[2] << 8 | at[3];
    };
    const uint64_t width = field(kWidth), height = field(kHeight), line = field(kBytesPerLine);
    const uint64_t start = static_cast<uint64_t>(field(kHeaderSize)) + uint64_t{field(kColours)} * kColourEntrySize;
    if (field(kBitsPerPixel) != 32 || width == 0 || width > 16384 || height > 16384 || line < width * 4 ||
        start + line * height > file.size())
      return picture;
    const bool mostSignificantFirst = field(kByteOrder) != 0;
    picture.width_ = static_cast<int>(width);
    picture.height_ = static_cast<int>(height);
    picture.pixels_.resize(width * height);
    for (uint64_t y = 0; y < height; ++y)
      for (uint64_t x = 0; x < width; ++x) {
        const unsigned char* at = &file[start + y * line + x * 4];
        picture.pixels_[y * width + x] = mostSignificantFirst ? (at[1] << 16 | at[2] << 8 | at[3])
                                                              : (at[2] << 16 | at[1] << 8 | at[0]);
      }
    return picture;
  }

  // A picture of width x height drawn by `draw(dc)` into a memory bitmap.
  template <class Draw>
  static WindowPicture OfDrawing(int width, int height, Draw draw) {
    WindowPicture picture;
    picture.width_ = width;
    picture.height_ = height;
    picture.pixels_.assign(static_cast<size_t>(width) * height, 0);
    BITMAPINFO info{};
    info.bmiHeader = picture.Header();
    void* bits = nullptr;
    const tolq::UniqueBitmap bitmap(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    const tolq::UniqueMemoryDc memory(CreateCompatibleDC(nullptr));
    if (!bitmap || !bits || !memory)
      return picture;
    {
      const tolq::SelectedObject selected(memory.get(), bitmap.get());
      draw(memory.get());
      GdiFlush();
    }
    std::memcpy(picture.pixels_.data(), bits, picture.pixels_.size() * sizeof(uint32_t));
    for (uint32_t& pixel : picture.pixels_)
      pixel &= 0xFFFFFF;
    return picture;
  }
  // The part of the picture inside the rectangle (a part of the display: a window's client
  // area on the screen), clipped to the picture.
  WindowPicture Part(const RECT& area) const {
    WindowPicture part;
    const long left = std::max(0L, area.left), top = std::max(0L, area.top);
    const long right = std::min<long>(width_, area.right), bottom = std::min<long>(height_, area.bottom);
    if (right <= left || bottom <= top)
      return part;
    part.width_ = right - left;
    part.height_ = bottom - top;
    for (long y = top; y < bottom; ++y)
      for (long x = left; x < right; ++x)
        part.pixels_.push_back(At(x, y));
    return part;
  }
  // The number of pixels in which the two pictures differ; every pixel of the larger one when
  // their sizes differ.
  int Differences(const WindowPicture& other) const {
    if (width_ != other.width_ || height_ != other.height_)
      return std::max(width_ * height_, other.width_ * other.height_) + 1;
    int count = 0;
    for (size_t i = 0; i < pixels_.size(); ++i)
      count += (pixels_[i] & 0xFFFFFF) != (other.pixels_[i] & 0xFFFFFF);
    return count;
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

  // The colour (0xRRGGBB) of a pixel; 0 outside the picture.
  uint32_t At(int x, int y) const {
    return x >= 0 && y >= 0 && x < width_ && y < height_ ? pixels_[static_cast<size_t>(y) * width_ + x] & 0xFFFFFF
                                                         : 0;
  }

  // Pixels of the colour (0xRRGGBB) in the rectangle, clipped to the picture.
  int Count(uint32_t colour, const RECT& within) const {
    int count = 0;
    for (long y = std::max(0L, within.top); y < std::min<long>(height_, within.bottom); ++y)
      for (long x = std::max(0L, within.left); x < std::min<long>(width_, within.right); ++x)
        count += (pixels_[static_cast<size_t>(y) * width_ + x] & 0xFFFFFF) == colour;
    return count;
  }

  // The smallest rectangle holding every pixel of the colour (0xRRGGBB); empty when none.
  RECT BoundsOf(uint32_t colour) const {
    RECT bounds{width_, height_, 0, 0};
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x)
        if ((pixels_[static_cast<size_t>(y) * width_ + x] & 0xFFFFFF) == colour)
          bounds = RECT{std::min<LONG>(bounds.left, x), std::min<LONG>(bounds.top, y),
                        std::max<LONG>(bounds.right, x + 1), std::max<LONG>(bounds.bottom, y + 1)};
    return bounds.right > bounds.left ? bounds : RECT{};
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

// The pixels of a bitmap whose red part is below the middle: text drawn in black on a light
// face shows as some of them.
inline int DarkPixels(HBITMAP bitmap) {
  constexpr int kDarkRed = 100;
  BITMAP size{};
  if (!GetObjectA(bitmap, sizeof size, &size))
    return 0;
  tolq::UniqueMemoryDc memory(CreateCompatibleDC(nullptr));
  tolq::SelectedObject selected(memory.get(), bitmap);
  int dark = 0;
  for (int y = 0; y < size.bmHeight; ++y)
    for (int x = 0; x < size.bmWidth; ++x)
      dark += GetRValue(GetPixel(memory.get(), x, y)) < kDarkRed ? 1 : 0;
  return dark;
}

// A text drawn as a control draws it: black on white, in `font`, into an area of `size` (the
// text's own extent when `size` is empty) with the DrawText `format`.
struct DrawnText {
  SIZE size{};
  std::vector<bool> ink;  // row by row: the pixels not left white

  bool Ink(int x, int y) const { return ink[static_cast<size_t>(y) * size.cx + x]; }

  static DrawnText Of(const std::string& text, HGDIOBJ font, SIZE size, UINT format) {
    DrawnText drawn;
    tolq::UniqueMemoryDc memory(CreateCompatibleDC(nullptr));
    if (!memory)
      return drawn;
    tolq::SelectedObject selectedFont(memory.get(), font);
    if (size.cx <= 0 || size.cy <= 0)
      GetTextExtentPoint32A(memory.get(), text.c_str(), static_cast<int>(text.size()), &size);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = size.cx;
    info.bmiHeader.biHeight = -size.cy;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    tolq::UniqueBitmap bitmap(CreateDIBSection(memory.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!bitmap || !bits)
      return drawn;
    tolq::SelectedObject selectedBitmap(memory.get(), bitmap.get());
    RECT area{0, 0, size.cx, size.cy};
    FillRect(memory.get(), &area, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SetBkMode(memory.get(), TRANSPARENT);
    SetTextColor(memory.get(), RGB(0, 0, 0));
    DrawTextA(memory.get(), text.c_str(), -1, &area, format);
    GdiFlush();
    const auto* pixels = static_cast<const uint32_t*>(bits);
    drawn.size = size;
    drawn.ink.resize(static_cast<size_t>(size.cx) * size.cy);
    for (size_t i = 0; i < drawn.ink.size(); ++i)
      drawn.ink[i] = (pixels[i] & 0xFFFFFF) != 0xFFFFFF;
    return drawn;
  }
};

}  // namespace tolq::testing
