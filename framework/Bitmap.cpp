#include "Bitmap.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "Handles.h"

namespace tolq {
namespace {

static_assert(sizeof(BITMAPFILEHEADER) == 14, "BMP file header is 14 bytes");
static_assert(sizeof(BITMAPINFOHEADER) == 40, "DIB header is 40 bytes");
static_assert(sizeof(RGBQUAD) == 4);

constexpr std::size_t kFileHeaderSize = sizeof(BITMAPFILEHEADER);
constexpr std::size_t kInfoHeaderSize = sizeof(BITMAPINFOHEADER);
constexpr std::size_t kBitfieldMasksSize = 3 * sizeof(DWORD);
constexpr WORD kBmpSignature = 0x4D42;  // "BM"
// Largest pixel block accepted; keeps every size computation inside 32 bits.
constexpr std::uint64_t kMaxImageBytes = 0x7FFFFFFF;

struct FreeDeleter {
  void operator()(void* p) const { std::free(p); }
};
template <class T>
using MallocPtr = std::unique_ptr<T, FreeDeleter>;

using UniquePalette = UniqueHandle<handle_traits::TypedGdi<HPALETTE>>;

int EffectiveDepth(const BITMAPINFOHEADER& h) { return h.biBitCount * h.biPlanes; }

// Bytes of the pixel block of a bottom-up DIB, or -1 when the header's size is not sound.
std::int64_t PixelBlockSize(const BITMAPINFOHEADER& h) {
  if (h.biWidth <= 0 || h.biHeight <= 0)
    return -1;
  int depth = DibStorageDepth(EffectiveDepth(h));
  std::uint64_t row = (static_cast<std::uint64_t>(depth) * h.biWidth + 31) / 32 * 4;
  std::uint64_t size = row * static_cast<std::uint64_t>(h.biHeight);
  return size > kMaxImageBytes ? -1 : static_cast<std::int64_t>(size);
}

const RGBQUAD* ColorTable(const BITMAPINFOHEADER* h) {
  return reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const BYTE*>(h) + h->biSize);
}

// Selects a palette in the background and realises it; selects the previous one back and
// realises that on destruction.
class RealizedPalette {
 public:
  RealizedPalette(HDC dc, HPALETTE palette) : dc_(dc), previous_(SelectPalette(dc, palette, TRUE)) {
    RealizePalette(dc_);
  }
  ~RealizedPalette() {
    if (previous_) {
      SelectPalette(dc_, previous_, TRUE);
      RealizePalette(dc_);
    }
  }
  RealizedPalette(const RealizedPalette&) = delete;
  RealizedPalette& operator=(const RealizedPalette&) = delete;

 private:
  HDC dc_;
  HPALETTE previous_;
};

struct Dib {
  MallocPtr<BITMAPINFOHEADER> header;
  MallocPtr<void> bits;
};

// Header and bits of a bitmap; both null on failure. The sizes that CreateDibHeader
// computed are kept, so that they describe the blocks.
Dib ReadDib(HBITMAP bitmap) {
  MallocPtr<BITMAPINFOHEADER> header(CreateDibHeader(bitmap));
  if (!header)
    return {};
  const DWORD imageSize = header->biSizeImage;
  const DWORD colorsUsed = header->biClrUsed;
  MallocPtr<void> bits(std::calloc(1, imageSize));
  WindowDc screen(nullptr);
  if (!bits || !screen ||
      !GetDIBits(screen.get(), bitmap, 0, header->biHeight, bits.get(),
                 reinterpret_cast<BITMAPINFO*>(header.get()), DIB_RGB_COLORS))
    return {};
  header->biSizeImage = imageSize;
  if (header->biBitCount >= 16)
    header->biClrUsed = 0;
  else if (header->biClrUsed == 0 || header->biClrUsed > colorsUsed)
    header->biClrUsed = colorsUsed;
  return {std::move(header), std::move(bits)};
}

std::uint32_t ReadPixel(const BYTE* row, int x, int depth) {
  switch (depth) {
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case 4: return (x & 1) ? row[x >> 1] & 0x0F : row[x >> 1] >> 4;
    case 8: return row[x];
    case 16: return row[2 * x] | row[2 * x + 1] << 8;
    case 24: return row[3 * x] | row[3 * x + 1] << 8 | row[3 * x + 2] << 16;
    default: {
      std::uint32_t v;
      std::memcpy(&v, row + 4 * x, 4);
      return v;
    }
  }
}

// Writes into a zeroed row.
void WritePixel(BYTE* row, int x, int depth, std::uint32_t v) {
  switch (depth) {
    case 1: row[x >> 3] |= static_cast<BYTE>((v & 1) << (7 - (x & 7))); break;
    case 4: row[x >> 1] |= static_cast<BYTE>((x & 1) ? (v & 0x0F) : (v & 0x0F) << 4); break;
    case 8: row[x] = static_cast<BYTE>(v); break;
    case 16: row[2 * x] = v & 0xFF, row[2 * x + 1] = (v >> 8) & 0xFF; break;
    case 24:
      row[3 * x] = v & 0xFF, row[3 * x + 1] = (v >> 8) & 0xFF, row[3 * x + 2] = (v >> 16) & 0xFF;
      break;
    default: std::memcpy(row + 4 * x, &v, 4); break;
  }
}

// Index of the header's palette entry nearest to a colour, or -1 without a palette.
int NearestIndex(const BITMAPINFOHEADER* header, COLORREF color) {
  UniquePalette palette(CreateDibPalette(header, DibNumColors(header)));
  if (!palette)
    return -1;
  UINT index = GetNearestPaletteIndex(palette.get(), color);
  return index == CLR_INVALID ? -1 : static_cast<int>(index);
}

}  // namespace

int DibNumColors(const BITMAPINFOHEADER* header) {
  switch (EffectiveDepth(*header)) {
    case 1: return 2;
    case 4: return 16;
    case 8:
      if (header->biClrUsed == 0)
        return 256;
      return header->biClrUsed > 256 ? -1 : static_cast<int>(header->biClrUsed);
    case 16: return -3;
    case 24:
    case 32: return -2;
    default: return -1;
  }
}

int DibStorageDepth(int effectiveDepth) {
  if (effectiveDepth <= 1)
    return 1;
  for (int depth : {4, 8, 16, 24})
    if (effectiveDepth <= depth)
      return depth;
  return 32;
}

int DibRowSize(int storageDepth, int width) { return (storageDepth * width + 31) / 32 * 4; }

int SplitBmpImage(const void* image, std::size_t length, void** bits, BITMAPINFOHEADER** header) {
  *bits = nullptr;
  *header = nullptr;
  if (!image || length < kFileHeaderSize + kInfoHeaderSize)
    return 0;
  const auto* bytes = static_cast<const BYTE*>(image);
  BITMAPFILEHEADER file;
  BITMAPINFOHEADER info;
  std::memcpy(&file, bytes, kFileHeaderSize);
  std::memcpy(&info, bytes + kFileHeaderSize, kInfoHeaderSize);
  if (file.bfType != kBmpSignature || info.biSize < kInfoHeaderSize ||
      info.biSize > length - kFileHeaderSize)
    return 0;
  const std::size_t headerEnd = kFileHeaderSize + info.biSize;
  // The bits are the bytes from the bit offset to the end of the file, all of them present.
  if (file.bfOffBits < headerEnd || file.bfOffBits > file.bfSize || file.bfSize > length)
    return 0;
  const std::size_t bitsLength = file.bfSize - file.bfOffBits;

  const int depth = EffectiveDepth(info);
  if (depth > 32)
    return 0;
  info.biSize = kInfoHeaderSize;
  info.biBitCount = static_cast<WORD>(depth);
  info.biPlanes = 1;
  const int colors = DibNumColors(&info);
  const std::int64_t pixelBytes = PixelBlockSize(info);
  if (colors == -1 || pixelBytes < 0)
    return 0;

  std::size_t extra = 0;  // what follows the header in the DIB block
  switch (info.biCompression) {
    case BI_RGB:
      if (static_cast<std::uint64_t>(pixelBytes) > bitsLength)
        return 0;
      break;
    case BI_RLE8:
    case BI_RLE4:
      if (depth != (info.biCompression == BI_RLE8 ? 8 : 4) || info.biSizeImage == 0 ||
          info.biSizeImage > bitsLength)
        return 0;
      break;
    case BI_BITFIELDS:
      // The three masks follow the 40-byte header (inside a larger header they take the same
      // place).
      if ((depth != 16 && depth != 32) || kFileHeaderSize + kInfoHeaderSize + kBitfieldMasksSize > file.bfOffBits ||
          static_cast<std::uint64_t>(pixelBytes) > bitsLength)
        return 0;
      extra = kBitfieldMasksSize;
      break;
    default:
      return 0;
  }
  if (colors > 0) {
    extra = colors * sizeof(RGBQUAD);
    // 1- and 4-bit pictures always carry their full table; a count beyond it is not sound.
    if (info.biClrUsed > static_cast<DWORD>(colors))
      info.biClrUsed = 0;
  } else {
    info.biClrUsed = 0;  // a table beside true-colour bits is not copied
  }

  MallocPtr<BITMAPINFOHEADER> dibHeader(static_cast<BITMAPINFOHEADER*>(std::calloc(1, kInfoHeaderSize + extra)));
  MallocPtr<void> dibBits(std::malloc(std::max<std::size_t>(bitsLength, 1)));
  if (!dibHeader || !dibBits)
    return 0;
  *dibHeader = info;
  auto* behind = reinterpret_cast<BYTE*>(dibHeader.get()) + kInfoHeaderSize;
  if (colors > 0) {
    // The table lies between the header and the bits; a shorter table leaves the rest zero.
    std::size_t present = std::min<std::size_t>(extra, file.bfOffBits - headerEnd);
    std::memcpy(behind, bytes + headerEnd, present);
  } else if (extra) {
    std::memcpy(behind, bytes + kFileHeaderSize + kInfoHeaderSize, extra);
  }
  std::memcpy(dibBits.get(), bytes + file.bfOffBits, bitsLength);
  *header = dibHeader.release();
  *bits = dibBits.release();
  return 1;
}

BITMAPINFOHEADER* CreateDibHeader(HBITMAP bitmap) {
  BITMAP bm;
  if (!bitmap || GetObjectA(bitmap, sizeof bm, &bm) != sizeof bm || bm.bmWidth <= 0 || bm.bmHeight <= 0)
    return nullptr;
  const int depth = bm.bmBitsPixel * bm.bmPlanes;
  const int storage = DibStorageDepth(depth);
  const std::size_t colors = storage <= 8 ? std::size_t{1} << storage : 0;
  const std::uint64_t imageSize =
      static_cast<std::uint64_t>(DibRowSize(storage, bm.bmWidth)) * static_cast<std::uint64_t>(bm.bmHeight);
  if (imageSize > kMaxImageBytes)
    return nullptr;
  auto* header = static_cast<BITMAPINFOHEADER*>(std::calloc(1, kInfoHeaderSize + colors * sizeof(RGBQUAD)));
  if (!header)
    return nullptr;
  header->biSize = kInfoHeaderSize;
  header->biWidth = bm.bmWidth;
  header->biHeight = bm.bmHeight;
  header->biPlanes = 1;
  header->biBitCount = static_cast<WORD>(depth);
  header->biCompression = BI_RGB;
  header->biClrUsed = static_cast<DWORD>(colors);
  header->biSizeImage = static_cast<DWORD>(imageSize);
  return header;
}

int BitmapToDib(HBITMAP bitmap, void** bits, BITMAPINFOHEADER** header) {
  Dib dib = ReadDib(bitmap);
  *header = dib.header.release();
  *bits = dib.bits.release();
  return *header ? 1 : 0;
}

HPALETTE CreateDibPalette(const BITMAPINFOHEADER* header, int count) {
  if (!header || count <= 0 || count > 256)
    return nullptr;
  std::vector<BYTE> record(sizeof(LOGPALETTE) + (count - 1) * sizeof(PALETTEENTRY));
  auto* palette = reinterpret_cast<LOGPALETTE*>(record.data());
  palette->palVersion = 0x300;
  palette->palNumEntries = static_cast<WORD>(count);
  const RGBQUAD* table = ColorTable(header);
  for (int i = 0; i < count; ++i)
    palette->palPalEntry[i] = {table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue, 0};
  return CreatePalette(palette);
}

HBITMAP BmpImageToBitmap(HDC dc, const void* image, std::size_t length, int* width, int* height,
                         HPALETTE* palette) {
  if (palette)
    *palette = nullptr;
  void* rawBits;
  BITMAPINFOHEADER* rawHeader;
  if (!SplitBmpImage(image, length, &rawBits, &rawHeader))
    return nullptr;
  MallocPtr<void> bits(rawBits);
  MallocPtr<BITMAPINFOHEADER> header(rawHeader);

  const int colors = DibNumColors(header.get());
  UniquePalette ownPalette(colors < 17 ? CreateHalftonePalette(dc) : CreateDibPalette(header.get(), colors));
  if (!ownPalette && colors >= 17)
    return nullptr;
  UniqueBitmap bitmap;
  {
    std::unique_ptr<RealizedPalette> realized;
    if (ownPalette)
      realized = std::make_unique<RealizedPalette>(dc, ownPalette.get());
    bitmap.reset(CreateDIBitmap(dc, header.get(), CBM_INIT, bits.get(),
                                reinterpret_cast<const BITMAPINFO*>(header.get()), DIB_RGB_COLORS));
  }
  if (!bitmap)
    return nullptr;
  *width = header->biWidth;
  *height = header->biHeight;
  if (palette)
    *palette = ownPalette.release();
  return bitmap.release();
}

int BitmapToBmpImage(HBITMAP bitmap, void* buffer) {
  Dib dib = ReadDib(bitmap);
  if (!dib.header)
    return 0;
  const BITMAPINFOHEADER& h = *dib.header;
  const std::size_t headerBytes = h.biSize + h.biClrUsed * sizeof(RGBQUAD);
  const std::size_t fileSize = kFileHeaderSize + headerBytes + h.biSizeImage;
  if (buffer) {
    BITMAPFILEHEADER file{};
    file.bfType = kBmpSignature;
    file.bfSize = static_cast<DWORD>(fileSize);
    file.bfOffBits = static_cast<DWORD>(kFileHeaderSize + headerBytes);
    auto* out = static_cast<BYTE*>(buffer);
    std::memcpy(out, &file, kFileHeaderSize);
    std::memcpy(out + kFileHeaderSize, dib.header.get(), headerBytes);
    std::memcpy(out + file.bfOffBits, dib.bits.get(), h.biSizeImage);
  }
  return static_cast<int>(fileSize);
}

int CreateDibMask(const void* sourceBits, void* destinationBits, const BITMAPINFOHEADER* sourceHeader,
                  const BITMAPINFOHEADER* destinationHeader, int inverse) {
  const BITMAPINFOHEADER& h = *sourceHeader;
  const std::int64_t size = PixelBlockSize(h);
  if (size < 0)
    return 0;
  const int depth = DibStorageDepth(EffectiveDepth(h));
  const int rowSize = DibRowSize(depth, h.biWidth);
  const auto* src = static_cast<const BYTE*>(sourceBits);
  auto* dst = static_cast<BYTE*>(destinationBits);

  auto eachPixel = [&](auto map) {
    for (int y = 0; y < h.biHeight; ++y) {
      const BYTE* in = src + y * rowSize;
      BYTE* out = dst + y * rowSize;
      for (int x = 0; x < h.biWidth; ++x)
        map(in, out, x);
    }
  };

  switch (depth) {
    case 1:
      for (std::int64_t i = 0; i < size; ++i)
        dst[i] = static_cast<BYTE>(~src[i]);
      break;
    case 4: {
      auto nibble = [inverse](int n) { return inverse ? (n == 0 ? 15 : 0) : (n == 15 ? 0 : 15); };
      for (std::int64_t i = 0; i < size; ++i)
        dst[i] = static_cast<BYTE>(nibble(src[i] >> 4) << 4 | nibble(src[i] & 0x0F));
      break;
    }
    case 8: {
      const int sourceKey = NearestIndex(sourceHeader, inverse ? RGB(0, 0, 0) : RGB(255, 255, 255));
      const int black = NearestIndex(destinationHeader, RGB(0, 0, 0));
      const int white = NearestIndex(destinationHeader, RGB(255, 255, 255));
      if (sourceKey < 0 || black < 0 || white < 0)
        return 0;
      const BYTE match = static_cast<BYTE>(inverse ? white : black);
      const BYTE other = static_cast<BYTE>(inverse ? black : white);
      eachPixel([&](const BYTE* in, BYTE* out, int x) { out[x] = in[x] == sourceKey ? match : other; });
      break;
    }
    case 16:
    case 24:
    case 32: {
      const std::uint32_t white = depth == 16 ? 0x7FFF : 0xFFFFFF;
      const std::uint32_t key = inverse ? 0 : white;
      const std::uint32_t match = inverse ? white : 0;
      const std::uint32_t other = inverse ? 0 : white;
      eachPixel([&](const BYTE* in, BYTE* out, int x) {
        // The fourth byte of a 32-bit pixel is not part of its colour.
        std::uint32_t v = ReadPixel(in, x, depth) & (depth == 16 ? 0xFFFF : 0xFFFFFF);
        std::uint32_t m = v == key ? match : other;
        if (depth == 32)
          std::memcpy(out + 4 * x, &m, 4);
        else
          for (int b = 0; b < depth / 8; ++b)
            out[depth / 8 * x + b] = static_cast<BYTE>(m >> (8 * b));
      });
      break;
    }
  }
  return 1;
}

int RotateDib(void** bits, BITMAPINFOHEADER** header, int kind) {
  if (kind < 1 || kind > 3)
    return 1;
  BITMAPINFOHEADER& h = **header;
  if (PixelBlockSize(h) < 0)
    return 0;
  const int depth = DibStorageDepth(EffectiveDepth(h));
  const int w = h.biWidth, ht = h.biHeight;
  const int newWidth = kind == 2 ? w : ht;
  const int newHeight = kind == 2 ? ht : w;
  const int rowSize = DibRowSize(depth, w);
  const int newRowSize = DibRowSize(depth, newWidth);
  const std::uint64_t newSize = static_cast<std::uint64_t>(newRowSize) * newHeight;
  if (newSize > kMaxImageBytes)
    return 0;
  auto* out = static_cast<BYTE*>(std::calloc(1, std::max<std::uint64_t>(newSize, 1)));
  if (!out)
    return 0;
  const auto* in = static_cast<const BYTE*>(*bits);
  for (int y = 0; y < newHeight; ++y) {
    for (int x = 0; x < newWidth; ++x) {
      int sx, sy;
      switch (kind) {
        case 1: sx = w - 1 - y, sy = x; break;
        case 2: sx = w - 1 - x, sy = ht - 1 - y; break;
        default: sx = y, sy = ht - 1 - x; break;
      }
      WritePixel(out + y * newRowSize, x, depth, ReadPixel(in + sy * rowSize, sx, depth));
    }
  }
  h.biWidth = newWidth;
  h.biHeight = newHeight;
  h.biSizeImage = static_cast<DWORD>(newSize);
  std::free(*bits);
  *bits = out;
  return 1;
}

}  // namespace tolq
