// Pictures of every kind a control may keep in a property: bitmaps of 256 colours (with a
// palette) and of 16 (without), icons with and without a colour bitmap, a metafile and an
// enhanced metafile. Each is an OLE picture that owns its handles; null when the system
// refuses one. For the test control and for the tests that save and read its properties.
#pragma once
#include <windows.h>
#include <ocidl.h>
#include <olectl.h>

#include <vector>

namespace tolq::testctl {

inline constexpr int kPictureSide = 16;

// A DIB section of the given depth whose colour table is a ramp (8 bits) or sixteen
// colours (4 bits); pixels in stripes.
inline HBITMAP ColourBitmap(int depth) {
  struct {
    BITMAPINFOHEADER header;
    RGBQUAD colours[256];
  } info = {};
  info.header.biSize = sizeof info.header;
  info.header.biWidth = kPictureSide;
  info.header.biHeight = kPictureSide;
  info.header.biPlanes = 1;
  info.header.biBitCount = static_cast<WORD>(depth);
  const int colours = depth <= 8 ? 1 << depth : 0;
  info.header.biClrUsed = static_cast<DWORD>(colours);
  for (int i = 0; i < colours; ++i) {
    const BYTE level = static_cast<BYTE>(colours == 256 ? i : i * 17);
    info.colours[i] = {level, static_cast<BYTE>(255 - level), level, 0};
  }
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap && bits) {
    const int rowBytes = ((kPictureSide * depth + 31) / 32) * 4;
    for (int i = 0; i < rowBytes * kPictureSide; ++i)
      static_cast<BYTE*>(bits)[i] = static_cast<BYTE>(i * 7);
  }
  return bitmap;
}

// The palette of the 8-bit ramp.
inline HPALETTE RampPalette() {
  struct {
    WORD version;
    WORD count;
    PALETTEENTRY entries[256];
  } palette = {0x300, 256, {}};
  for (int i = 0; i < 256; ++i)
    palette.entries[i] = {static_cast<BYTE>(i), static_cast<BYTE>(255 - i), static_cast<BYTE>(i), 0};
  return CreatePalette(reinterpret_cast<LOGPALETTE*>(&palette));
}

inline IUnknown* OwningPicture(PICTDESC desc) {
  desc.cbSizeofstruct = sizeof desc;
  IUnknown* picture = nullptr;
  if (FAILED(OleCreatePictureIndirect(&desc, IID_IUnknown, TRUE, reinterpret_cast<void**>(&picture))))
    return nullptr;
  return picture;
}

// A bitmap picture of 8 bits (with the ramp's palette) or 4 bits (without one).
inline IUnknown* BitmapPicture(int depth) {
  PICTDESC desc = {};
  desc.picType = PICTYPE_BITMAP;
  desc.bmp.hbitmap = ColourBitmap(depth);
  desc.bmp.hpal = depth == 8 ? RampPalette() : nullptr;
  return OwningPicture(desc);
}

// An icon with a colour bitmap, or a monochrome one (its mask of double height).
inline IUnknown* IconPicture(bool colour) {
  const std::vector<BYTE> zeros(kPictureSide * kPictureSide * 2 / 8, 0);
  HBITMAP mask = CreateBitmap(kPictureSide, colour ? kPictureSide : 2 * kPictureSide, 1, 1, zeros.data());
  HBITMAP image = colour ? ColourBitmap(24) : nullptr;
  ICONINFO info = {TRUE, 0, 0, mask, image};
  PICTDESC desc = {};
  desc.picType = PICTYPE_ICON;
  desc.icon.hicon = CreateIconIndirect(&info);
  DeleteObject(mask);
  if (image)
    DeleteObject(image);
  return OwningPicture(desc);
}

// A metafile picture of the given extent (HIMETRIC).
inline IUnknown* MetafilePicture(LONG width, LONG height) {
  HDC dc = CreateMetaFileW(nullptr);
  Rectangle(dc, 0, 0, 40, 20);
  PICTDESC desc = {};
  desc.picType = PICTYPE_METAFILE;
  desc.wmf.hmeta = CloseMetaFile(dc);
  desc.wmf.xExt = width;
  desc.wmf.yExt = height;
  return OwningPicture(desc);
}

inline IUnknown* EnhMetafilePicture() {
  HDC dc = CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr);
  Ellipse(dc, 0, 0, 40, 20);
  PICTDESC desc = {};
  desc.picType = PICTYPE_ENHMETAFILE;
  desc.emf.hemf = CloseEnhMetaFile(dc);
  return OwningPicture(desc);
}

}  // namespace tolq::testctl
