/*
 * Paints a bitmap through a palette of its own colours. DrawBitmapAt selects the bitmap into a
 * memory context, builds the palette from there and realizes it before copying the pixels. The
 * window procedure keeps its bitmap in GWLP_USERDATA and gives it up at the first paint or at
 * destruction, whichever comes first.
 */
#include "ide/core/StartPicture.h"

#include <vector>

#include "base/Handles.h"

HPALETTE CreatePaletteFromDc(HDC dc) {
  RGBQUAD colours[256];
  const UINT count = GetDIBColorTable(dc, 0, 256, colours);
  // Bitmaps without a colour table, such as 24-bit ones, give 0.
  if (count == 0)
    return CreateHalftonePalette(dc);
  std::vector<BYTE> storage(sizeof(LOGPALETTE) + count * sizeof(PALETTEENTRY));
  auto* palette = reinterpret_cast<LOGPALETTE*>(storage.data());
  palette->palVersion = 0x300;
  palette->palNumEntries = static_cast<WORD>(count);
  for (UINT i = 0; i < count; ++i)
    palette->palPalEntry[i] = PALETTEENTRY{colours[i].rgbRed, colours[i].rgbGreen, colours[i].rgbBlue, 0};
  return CreatePalette(palette);
}

void DrawBitmapAt(HDC dc, HBITMAP bitmap) {
  BITMAP info{};
  GetObjectA(bitmap, sizeof info, &info);
  tolq::UniqueMemoryDc memory(CreateCompatibleDC(dc));
  if (!memory)
    return;
  tolq::SelectedObject selected(memory.get(), bitmap);
  tolq::UniqueGdiObject palette(CreatePaletteFromDc(memory.get()));
  HPALETTE previous = nullptr;
  if (palette) {
    previous = SelectPalette(dc, static_cast<HPALETTE>(palette.get()), FALSE);
    RealizePalette(dc);
  }
  BitBlt(dc, 0, 0, info.bmWidth, info.bmHeight, memory.get(), 0, 0, SRCCOPY);
  // The old palette goes back before `palette` goes out of scope, as a palette should not be
  // deleted while selected.
  if (previous)
    SelectPalette(dc, previous, FALSE);
}

LRESULT CALLBACK RuntimeInitWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
      SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
      return 0;
    }
    case WM_PAINT: {
      tolq::PaintDc paint(window);
      // Swapping in 0 takes the bitmap from the window, so neither a second paint nor WM_DESTROY
      // finds it again.
      tolq::UniqueBitmap bitmap(reinterpret_cast<HBITMAP>(SetWindowLongPtrA(window, GWLP_USERDATA, 0)));
      if (bitmap)
        DrawBitmapAt(paint.get(), bitmap.get());
      return 0;
    }
    case WM_DESTROY:
      tolq::UniqueBitmap(reinterpret_cast<HBITMAP>(SetWindowLongPtrA(window, GWLP_USERDATA, 0)));
      return 0;
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}
