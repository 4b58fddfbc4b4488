#include "BmpImage.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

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
// Largest pixel block that run-length bits may unfold to: a few bytes of them can describe
// any size (an end-of-bitmap code leaves the rest empty), so the rows they fill are bounded
// by this instead of by the bytes present.
constexpr std::uint64_t kMaxRunLengthImageBytes = 16u << 20;

// Where the parts of a sound image lie, and its header as a DIB carries it.
struct BmpLayout {
  BITMAPINFOHEADER info;      // 40 bytes, one plane, effective depth, positive height
  bool topDown;
  std::size_t tableBytes;     // colour table or masks behind the header in the DIB block
  std::size_t tableOffset;    // where they start in the image
  std::size_t tablePresent;   // how much of them the image holds
  std::size_t pixelBytes;     // the rows
  std::size_t bitsOffset;
  std::size_t bitsLength;
};

bool ReadLayout(const void* image, std::size_t length, BmpLayout* layout) {
  if (!image || length < kFileHeaderSize + kInfoHeaderSize)
    return false;
  const auto* bytes = static_cast<const BYTE*>(image);
  BITMAPFILEHEADER file;
  BITMAPINFOHEADER info;
  std::memcpy(&file, bytes, kFileHeaderSize);
  std::memcpy(&info, bytes + kFileHeaderSize, kInfoHeaderSize);
  if (file.bfType != kBmpSignature || info.biSize < kInfoHeaderSize || info.biSize > length - kFileHeaderSize)
    return false;
  const std::size_t headerEnd = kFileHeaderSize + info.biSize;
  // The bits are the bytes from the bit offset to the end of the file, all of them present.
  if (file.bfOffBits < headerEnd || file.bfOffBits > file.bfSize || file.bfSize > length)
    return false;
  const std::size_t bitsLength = file.bfSize - file.bfOffBits;

  const int depth = DibEffectiveDepth(info);
  if (depth > 32)
    return false;
  const std::int64_t height = info.biHeight;
  const bool topDown = height < 0;
  if (topDown && info.biCompression != BI_RGB && info.biCompression != BI_BITFIELDS)
    return false;
  if (topDown && -height > std::int64_t{0x7FFFFFFF})
    return false;
  info.biHeight = static_cast<LONG>(topDown ? -height : height);
  info.biSize = kInfoHeaderSize;
  info.biBitCount = static_cast<WORD>(depth);
  info.biPlanes = 1;
  const int colors = DibNumColors(&info);
  const long long pixelBytes = DibPixelBytes(info);
  if (colors == -1 || pixelBytes < 0)
    return false;

  std::size_t tableBytes = 0;
  std::size_t tableOffset = headerEnd;
  switch (info.biCompression) {
    case BI_RGB:
      if (static_cast<std::uint64_t>(pixelBytes) > bitsLength)
        return false;
      break;
    case BI_RLE8:
    case BI_RLE4:
      if (depth != (info.biCompression == BI_RLE8 ? 8 : 4) || info.biSizeImage == 0 ||
          info.biSizeImage > bitsLength || static_cast<std::uint64_t>(pixelBytes) > kMaxRunLengthImageBytes)
        return false;
      break;
    case BI_BITFIELDS:
      // The three masks follow the 40-byte header (inside a larger header they take the same
      // place).
      if ((depth != 16 && depth != 32) || kFileHeaderSize + kInfoHeaderSize + kBitfieldMasksSize > file.bfOffBits ||
          static_cast<std::uint64_t>(pixelBytes) > bitsLength)
        return false;
      tableBytes = kBitfieldMasksSize;
      tableOffset = kFileHeaderSize + kInfoHeaderSize;
      break;
    default:
      return false;
  }
  if (colors > 0) {
    tableBytes = colors * sizeof(RGBQUAD);
    tableOffset = headerEnd;
    // 1- and 4-bit pictures always carry their full table; a count beyond it is not sound.
    if (info.biClrUsed > static_cast<DWORD>(colors))
      info.biClrUsed = 0;
  } else {
    info.biClrUsed = 0;  // a table beside true-colour bits is not copied
  }
  *layout = BmpLayout{info,
                      topDown,
                      tableBytes,
                      tableOffset,
                      std::min<std::size_t>(tableBytes, file.bfOffBits - tableOffset),
                      static_cast<std::size_t>(pixelBytes),
                      file.bfOffBits,
                      bitsLength};
  return true;
}

// Unfolds BI_RLE8 or BI_RLE4 bits into bottom-up rows of `rows` (zeroed, the pixel block of
// the header). Every read stays inside the `length` bytes and every write inside the rows:
// pixels beyond a row's end are dropped, a code that would move beyond the last row or a
// stream that ends early ends the picture, the rest stays 0.
void DecodeRunLength(const BYTE* bits, std::size_t length, const BITMAPINFOHEADER& info, BYTE* rows) {
  const bool fourBit = info.biCompression == BI_RLE4;
  const std::size_t rowSize = DibRowSize(fourBit ? 4 : 8, info.biWidth);
  const LONG width = info.biWidth, height = info.biHeight;
  LONG column = 0, line = 0;
  auto put = [&](BYTE index) {
    if (column >= width || line >= height)
      return;
    BYTE* row = rows + line * rowSize;
    if (!fourBit)
      row[column] = index;
    else if (column % 2 == 0)
      row[column / 2] = static_cast<BYTE>((row[column / 2] & 0x0F) | (index << 4));
    else
      row[column / 2] = static_cast<BYTE>((row[column / 2] & 0xF0) | (index & 0x0F));
    ++column;
  };
  // A pixel of a pair: both alternate nibbles at 4 bits, the byte itself at 8.
  auto pixelOf = [fourBit](BYTE value, int position) -> BYTE {
    return fourBit ? static_cast<BYTE>(position % 2 == 0 ? value >> 4 : value & 0x0F) : value;
  };
  constexpr BYTE kEscape = 0, kEndOfLine = 0, kEndOfBitmap = 1, kDelta = 2;
  std::size_t at = 0;
  while (line < height && length - at >= 2) {
    const BYTE count = bits[at], value = bits[at + 1];
    at += 2;
    if (count != kEscape) {
      for (int i = 0; i < count; ++i)
        put(pixelOf(value, i));
      continue;
    }
    if (value == kEndOfLine) {
      column = 0, ++line;
    } else if (value == kEndOfBitmap) {
      return;
    } else if (value == kDelta) {
      if (length - at < 2)
        return;
      column = std::min<LONG>(column + bits[at], width);
      line += bits[at + 1];
      at += 2;
    } else {
      // An absolute run of `value` pixels, its bytes padded to a 16-bit boundary.
      const std::size_t runBytes = fourBit ? (value + 1u) / 2 : value;
      if (length - at < runBytes)
        return;
      for (int i = 0; i < value; ++i)
        put(pixelOf(bits[at + (fourBit ? i / 2 : i)], i));
      at += runBytes + (runBytes & 1);
      at = std::min(at, length);
    }
  }
}

// Header and bits of a bitmap at the depth (0: its own); both null on failure. The sizes
// that CreateDibHeader computed are kept, so that they describe the blocks.
struct Dib {
  UniqueMalloc<BITMAPINFOHEADER> header;
  UniqueMalloc<void> bits;
};

BITMAPINFOHEADER* NewDibHeader(HBITMAP bitmap, int wantedDepth) {
  BITMAP bm;
  if (!bitmap || GetObjectA(bitmap, sizeof bm, &bm) != sizeof bm || bm.bmWidth <= 0 || bm.bmHeight <= 0)
    return nullptr;
  const int depth = wantedDepth ? wantedDepth : bm.bmBitsPixel * bm.bmPlanes;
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

Dib ReadDib(HBITMAP bitmap, int depth) {
  UniqueMalloc<BITMAPINFOHEADER> header(NewDibHeader(bitmap, depth));
  if (!header)
    return {};
  const DWORD imageSize = header->biSizeImage;
  const DWORD colorsUsed = header->biClrUsed;
  UniqueMalloc<void> bits(std::calloc(1, imageSize));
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

std::size_t DibBlockBytes(const BITMAPINFOHEADER& header) { return header.biSize + header.biClrUsed * sizeof(RGBQUAD); }

// Writes the image of a DIB into `out` (room for it checked by the caller); returns its size.
std::size_t WriteBmpImage(BYTE* out, const BITMAPINFOHEADER* dib, std::size_t dibBytes, const void* bits,
                          std::size_t bitsBytes) {
  const std::size_t size = kFileHeaderSize + dibBytes + bitsBytes;
  if (out) {
    BITMAPFILEHEADER file{};
    file.bfType = kBmpSignature;
    file.bfSize = static_cast<DWORD>(size);
    file.bfOffBits = static_cast<DWORD>(kFileHeaderSize + dibBytes);
    std::memcpy(out, &file, kFileHeaderSize);
    std::memcpy(out + kFileHeaderSize, dib, dibBytes);
    if (bitsBytes)
      std::memcpy(out + file.bfOffBits, bits, bitsBytes);
  }
  return size;
}

}  // namespace

int DibNumColors(const BITMAPINFOHEADER* header) {
  switch (DibEffectiveDepth(*header)) {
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

long long DibPixelBytes(const BITMAPINFOHEADER& header) {
  if (header.biWidth <= 0 || header.biHeight <= 0)
    return -1;
  const int depth = DibStorageDepth(DibEffectiveDepth(header));
  const std::uint64_t row = (static_cast<std::uint64_t>(depth) * header.biWidth + 31) / 32 * 4;
  const std::uint64_t size = row * static_cast<std::uint64_t>(header.biHeight);
  return size > kMaxImageBytes ? -1 : static_cast<long long>(size);
}

bool IsBmpImage(const void* image, std::size_t length) {
  BmpLayout layout;
  return ReadLayout(image, length, &layout);
}

int SplitBmpImage(const void* image, std::size_t length, void** bits, BITMAPINFOHEADER** header) {
  *bits = nullptr;
  *header = nullptr;
  BmpLayout layout;
  if (!ReadLayout(image, length, &layout))
    return 0;
  UniqueMalloc<BITMAPINFOHEADER> dibHeader(
      static_cast<BITMAPINFOHEADER*>(std::calloc(1, kInfoHeaderSize + layout.tableBytes)));
  const bool runLength = layout.info.biCompression == BI_RLE8 || layout.info.biCompression == BI_RLE4;
  UniqueMalloc<BYTE> dibBits(static_cast<BYTE*>(
      runLength ? std::calloc(1, layout.pixelBytes) : std::malloc(std::max<std::size_t>(layout.bitsLength, 1))));
  if (!dibHeader || !dibBits)
    return 0;
  const auto* bytes = static_cast<const BYTE*>(image);
  *dibHeader = layout.info;
  if (runLength) {
    DecodeRunLength(bytes + layout.bitsOffset, layout.info.biSizeImage, layout.info, dibBits.get());
    dibHeader->biCompression = BI_RGB;
    dibHeader->biSizeImage = static_cast<DWORD>(layout.pixelBytes);
  }
  // A shorter table leaves the rest zero.
  std::memcpy(reinterpret_cast<BYTE*>(dibHeader.get()) + kInfoHeaderSize, bytes + layout.tableOffset,
              layout.tablePresent);
  const BYTE* from = bytes + layout.bitsOffset;
  if (!runLength)
    std::memcpy(dibBits.get(), from, layout.bitsLength);
  if (layout.topDown) {
    const std::size_t rowSize = layout.pixelBytes / layout.info.biHeight;
    for (LONG row = 0; row < layout.info.biHeight; ++row)
      std::memcpy(dibBits.get() + row * rowSize, from + (layout.info.biHeight - 1 - row) * rowSize, rowSize);
  }
  *header = dibHeader.release();
  *bits = dibBits.release();
  return 1;
}

std::vector<BYTE> BuildBmpImage(const BITMAPINFOHEADER* dib, std::size_t dibBytes, const void* bits,
                                std::size_t bitsBytes) {
  std::vector<BYTE> image(WriteBmpImage(nullptr, dib, dibBytes, bits, bitsBytes));
  WriteBmpImage(image.data(), dib, dibBytes, bits, bitsBytes);
  return image;
}

BITMAPINFOHEADER* CreateDibHeader(HBITMAP bitmap) { return NewDibHeader(bitmap, 0); }

int BitmapToDib(HBITMAP bitmap, void** bits, BITMAPINFOHEADER** header) {
  Dib dib = ReadDib(bitmap, 0);
  *header = dib.header.release();
  *bits = dib.bits.release();
  return *header ? 1 : 0;
}

int BitmapToBmpImage(HBITMAP bitmap, void* buffer) {
  Dib dib = ReadDib(bitmap, 0);
  if (!dib.header)
    return 0;
  return static_cast<int>(WriteBmpImage(static_cast<BYTE*>(buffer), dib.header.get(), DibBlockBytes(*dib.header),
                                        dib.bits.get(), dib.header->biSizeImage));
}

std::vector<BYTE> BmpImageOfBitmap(HBITMAP bitmap, int depth) {
  Dib dib = ReadDib(bitmap, depth);
  if (!dib.header)
    return {};
  return BuildBmpImage(dib.header.get(), DibBlockBytes(*dib.header), dib.bits.get(), dib.header->biSizeImage);
}

}  // namespace tolq
