// The start-up picture: a bitmap of the program with its version drawn in.
#include "ide/shell/Splash.h"

#include <string>

#include "Handles.h"
#include "ide/core/AppState.h"
#include "ide/core/IdeRes.h"

namespace {

// Bits per pixel from which the 256-colour picture is used.
constexpr int kFullColourDepth = 8;
constexpr RECT kVersionArea{0, 226, 523, 410};
// Negative, so it sets the character height and not the cell height.
constexpr int kVersionFontHeight = -16;

}  // namespace

UINT SplashBitmapId(int bitsPerPixel) { return bitsPerPixel >= kFullColourDepth ? IDB_SPLASH_256 : IDB_SPLASH_16; }

HBITMAP DrawSplashBitmap(HINSTANCE instance) {
  int depth = 0;
  {
    tolq::WindowDc screen(nullptr);
    // Colour depth is bits times planes: 1 bit on 4 planes gives 4 and the 16-colour picture, 32
    // bits on 1 plane the 256-colour one.
    depth = GetDeviceCaps(screen.get(), BITSPIXEL) * GetDeviceCaps(screen.get(), PLANES);
  }
  const UINT id = SplashBitmapId(depth);
  // LR_CREATEDIBSECTION keeps the picture's own colour format instead of converting it to the
  // display's.
  tolq::UniqueBitmap bitmap(static_cast<HBITMAP>(LoadImageA(instance, MAKEINTRESOURCEA(id), IMAGE_BITMAP, 0, 0,
                                                            id == IDB_SPLASH_256 ? LR_CREATEDIBSECTION : 0)));
  if (!bitmap)
    return nullptr;
  tolq::WindowDc screen(nullptr);
  tolq::UniqueMemoryDc memory(CreateCompatibleDC(screen.get()));
  // Without a memory DC the picture is still returned, lacking the version text.
  if (!memory)
    return bitmap.release();
  tolq::SelectedObject picture(memory.get(), bitmap.get());
  tolq::UniqueFont font(CreateFontA(kVersionFontHeight, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, ANSI_CHARSET,
                                    OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                    DEFAULT_PITCH | FF_SWISS, "ARIAL"));
  tolq::SelectedObject selectedFont(memory.get(), font.get());
  SetBkMode(memory.get(), TRANSPARENT);
  SetTextColor(memory.get(), RGB(0, 0, 0));
  const std::string text = LoadVersionText() + "   ";
  // A copy, because DrawTextA takes a rectangle it may change.
  RECT area = kVersionArea;
  DrawTextA(memory.get(), text.c_str(), -1, &area, DT_RIGHT | DT_WORDBREAK);
  // Ownership passes to the caller, who must delete the bitmap.
  return bitmap.release();
}
