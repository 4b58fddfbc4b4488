/*
 * Turns BMP images into GDI bitmaps with a matching palette, and builds masks from and rotates
 * device-independent bitmaps in memory. The mask and rotation code first checks that the bits are
 * plain rows, then works on raw pixel values at the storage depth, so palette indices are moved or
 * compared without being turned into colours. Palettes built from a header's colour table serve
 * both to realise colours while a bitmap is made and to find the index nearest to black or white.
 */
#include "Bitmap.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "base/Handles.h"

namespace tolq {
namespace {

// Largest pixel block made; keeps every size computation inside 32 bits.
constexpr std::uint64_t kMaxImageBytes = 0x7FFFFFFF;

using UniquePalette = UniqueHandle<handle_traits::TypedGdi<HPALETTE>>;

// Whether the bits of a DIB with this header are rows of its size that can be read pixel by
// pixel: run-length bits (or any other compression) are not, and neither is a size out of
// range.
bool HoldsRows(const BITMAPINFOHEADER& header) {
  const bool rows = header.biCompression == BI_RGB ||
                    (header.biCompression == BI_BITFIELDS && (header.biBitCount == 16 || header.biBitCount == 32));
  // A negative byte count marks a size out of range; callers rely on this check before they
  // compute row offsets.
  return rows && DibPixelBytes(header) >= 0;
}

// The table is found through biSize rather than the size of the struct, so longer header versions
// work too.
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
    // A null previous palette means the selection failed, so there is nothing to put back.
    if (previous_) {
      SelectPalette(dc_, previous_, TRUE);
      RealizePalette(dc_);
    }
  }
  // A copy would restore the previous palette a second time.
  RealizedPalette(const RealizedPalette&) = delete;
  RealizedPalette& operator=(const RealizedPalette&) = delete;

 private:
  HDC dc_;
  HPALETTE previous_;
};

std::uint32_t ReadPixel(const BYTE* row, int x, int depth) {
  switch (depth) {
    // The leftmost pixel sits in the highest bit: x = 10 reads byte 1 shifted right by 5.
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1;
    // Even x takes the high nibble, odd x the low one: x = 5 is the low half of byte 2.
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
    // Pixels sharing a byte are merged with OR, so a bit left over from earlier contents would
    // survive; hence the need for a zeroed row.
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
  // The temporary palette keeps the order of the colour table, so an index into it is also a valid
  // pixel value for this header.
  UniquePalette palette(CreateDibPalette(header, DibNumColors(header)));
  if (!palette)
    return -1;
  UINT index = GetNearestPaletteIndex(palette.get(), color);
  return index == CLR_INVALID ? -1 : static_cast<int>(index);
}

}  // namespace

// The caller owns the returned palette. The header must be followed by at least count table
// entries, which is not checked here.
HPALETTE CreateDibPalette(const BITMAPINFOHEADER* header, int count) {
  if (!header || count <= 0 || count > 256)
    return nullptr;
  // LOGPALETTE already contains one entry, so only count - 1 more are added.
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
  UniqueMalloc<void> bits(rawBits);
  UniqueMalloc<BITMAPINFOHEADER> header(rawHeader);

  const int colors = DibNumColors(header.get());
  // Images with fewer than 17 colours, including those without a table, use the halftone palette.
  // Failing to get that one is tolerated, but an image with a larger table is refused without its
  // own palette.
  UniquePalette ownPalette(colors < 17 ? CreateHalftonePalette(dc) : CreateDibPalette(header.get(), colors));
  if (!ownPalette && colors >= 17)
    return nullptr;
  UniqueBitmap bitmap;
  {
    // The inner scope puts the previous palette back before ownPalette is handed out or deleted; a
    // palette should not be deleted while a device context has it selected.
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
  // Ownership passes to the caller if it asked for the palette; otherwise it is deleted on return.
  // It can be null even on success, when no halftone palette could be made.
  if (palette)
    *palette = ownPalette.release();
  return bitmap.release();
}

// Returns 1 on success and 0 on failure. Without inverse, white becomes black and all else white;
// with it, black becomes white and all else black. The destination is laid out with the source's
// dimensions and depth, so its buffer must be as large; its header is consulted only for 8-bit
// images.
int CreateDibMask(const void* sourceBits, void* destinationBits, const BITMAPINFOHEADER* sourceHeader,
                  const BITMAPINFOHEADER* destinationHeader, int inverse) {
  const BITMAPINFOHEADER& h = *sourceHeader;
  if (!HoldsRows(h))
    return 0;
  const std::int64_t size = DibPixelBytes(h);
  const int depth = DibStorageDepth(DibEffectiveDepth(h));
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
      // Indices 0 and 15 are taken as black and white without consulting the table. Without
      // inverse, byte 0xF3 becomes 0x0F; with inverse, 0x03 becomes 0xF0.
      auto nibble = [inverse](int n) { return inverse ? (n == 0 ? 15 : 0) : (n == 15 ? 0 : 15); };
      for (std::int64_t i = 0; i < size; ++i)
        dst[i] = static_cast<BYTE>(nibble(src[i] >> 4) << 4 | nibble(src[i] & 0x0F));
      break;
    }
    case 8: {
      // The key is looked up in the source table but the results in the destination table, since
      // the two may order their colours differently.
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
      // In 16-bit pixels white is 0x7FFF, five bits for each colour.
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

// Kind 1 turns the image a quarter clockwise, 2 a half turn and 3 a quarter anticlockwise, with
// rows stored bottom up. Any other kind succeeds and changes nothing. The bits must come from
// malloc, as they are freed and replaced on success; on failure bits and header stay as they were.
int RotateDib(void** bits, BITMAPINFOHEADER** header, int kind) {
  if (kind < 1 || kind > 3)
    return 1;
  BITMAPINFOHEADER& h = **header;
  if (!HoldsRows(h))
    return 0;
  const int depth = DibStorageDepth(DibEffectiveDepth(h));
  const int w = h.biWidth, ht = h.biHeight;
  const int newWidth = kind == 2 ? w : ht;
  const int newHeight = kind == 2 ? ht : w;
  const int rowSize = DibRowSize(depth, w);
  const int newRowSize = DibRowSize(depth, newWidth);
  // The size is computed afresh because row padding changes with the width: at 1 bit, 33 x 1 takes
  // 8 bytes, but 1 x 33 takes 132.
  const std::uint64_t newSize = static_cast<std::uint64_t>(newRowSize) * newHeight;
  if (newSize > kMaxImageBytes)
    return 0;
  // Zeroed memory is required by WritePixel. At least one byte is requested because calloc may
  // return null for zero bytes, which would look like a failure.
  auto* out = static_cast<BYTE*>(std::calloc(1, std::max<std::uint64_t>(newSize, 1)));
  if (!out)
    return 0;
  const auto* in = static_cast<const BYTE*>(*bits);
  for (int y = 0; y < newHeight; ++y) {
    for (int x = 0; x < newWidth; ++x) {
      int sx, sy;
      switch (kind) {
        // Each target pixel looks up its source. For a 3 x 2 image, target (0, 0) reads source (2,
        // 0) and target (1, 2) reads source (0, 1).
        case 1: sx = w - 1 - y, sy = x; break;
        case 2: sx = w - 1 - x, sy = ht - 1 - y; break;
        default: sx = y, sy = ht - 1 - x; break;
      }
      WritePixel(out + y * newRowSize, x, depth, ReadPixel(in + sy * rowSize, sx, depth));
    }
  }
  // The header changes only now, when nothing can fail any more, so it always matches the bits it
  // describes.
  h.biWidth = newWidth;
  h.biHeight = newHeight;
  h.biSizeImage = static_cast<DWORD>(newSize);
  std::free(*bits);
  *bits = out;
  return 1;
}

}  // namespace tolq
