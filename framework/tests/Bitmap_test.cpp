/*
 * Small pictures are built in memory, encoded as BMP file images and sent through the bitmap
 * functions, and the DIBs that come back are decoded by a pixel reader of the test's own. Picture
 * is the common form: Sample or a literal gives one, Image encodes it, Split cuts the image into
 * header and bits, and FromBits turns those into a Picture again for comparison. Rows run bottom
 * first throughout, as in a DIB, so nothing is flipped on the way. Buffers from the bitmap
 * functions are held by owners that call free, and RotateDib may exchange the bits, so tests
 * release them before the call and take them back afterwards. Later tests feed in damaged images
 * and run-length streams.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "Bitmap.h"
#include "base/Handles.h"
#include "testing/framework/GuardedBuffer.h"

namespace {

using namespace tolq;

using Bytes = std::vector<BYTE>;

// The split-off blocks are released with std::free, and a unique_ptr to void has no usable default
// deleter, so both owners in SplitDib need this one.
struct FreeDeleter {
  void operator()(void* p) const { std::free(p); }
};

// A DIB as split from an image, freed at the end of the test.
struct SplitDib {
  std::unique_ptr<void, FreeDeleter> bits;
  std::unique_ptr<BITMAPINFOHEADER, FreeDeleter> header;
};

// A picture described pixel by pixel: raw values (palette indices, or 0xRRGGBB for 24 and
// 32 bits, 5-5-5 for 16 bits), bottom row first.
struct Picture {
  int depth;
  int width;
  int height;
  std::vector<COLORREF> table;
  // Row by row without padding: pixel (x, y) is at y * width + x, with y counted from the bottom.
  // Padding appears only when PixelBits packs the rows.
  std::vector<std::uint32_t> pixels;

  std::uint32_t At(int x, int y) const { return pixels[y * width + x]; }
  COLORREF ColorAt(int x, int y) const {
    // A raw value has red in its high bits while a COLORREF has it in the low byte, so the
    // channels are taken apart and put together again by RGB. At 16 bits each 5-bit channel is
    // shifted up by 3, so 31 becomes 248 and the brightest value 0x7FFF gives RGB(248, 248, 248),
    // not pure white.
    std::uint32_t v = At(x, y);
    if (depth <= 8)
      return table[v];
    if (depth == 16)
      return RGB(((v >> 10) & 31) << 3, ((v >> 5) & 31) << 3, (v & 31) << 3);
    return RGB((v >> 16) & 255, (v >> 8) & 255, v & 255);
  }
};

// DIB rows are padded to whole 32-bit units. Nine pixels at 1 bit give (9 + 31) / 32 * 4 = 4
// bytes; five pixels at 24 bits give (120 + 31) / 32 * 4 = 16 bytes for 15 bytes of colour.
int RowSize(int depth, int width) { return (depth * width + 31) / 32 * 4; }

// The leftmost pixel sits in the highest bits of its byte: at 1 bit, x = 9 goes to byte 1, bit 6.
// Depths 1 and 4 are ORed in, so the row must be zero beforehand and each pixel written once; at 4
// bits the value must stay below 16. Deeper pixels are stored low byte first, so 0x102030 becomes
// 30 20 10.
void PutPixel(BYTE* row, int x, int depth, std::uint32_t v) {
  switch (depth) {
    case 1: row[x / 8] |= (v & 1) << (7 - x % 8); break;
    case 4: row[x / 2] |= x % 2 ? v : v << 4; break;
    default:
      for (int b = 0; b < depth / 8; ++b)
        row[x * depth / 8 + b] = (v >> (8 * b)) & 255;
  }
}

std::uint32_t GetPixel(const BYTE* row, int x, int depth) {
  switch (depth) {
    case 1: return (row[x / 8] >> (7 - x % 8)) & 1;
    case 4: return x % 2 ? row[x / 2] & 15 : row[x / 2] >> 4;
    default: {
      std::uint32_t v = 0;
      for (int b = 0; b < depth / 8; ++b)
        v |= row[x * depth / 8 + b] << (8 * b);
      // The fourth byte of a 32-bit pixel carries no colour here. Masking it off keeps whatever
      // GDI leaves there from failing a comparison.
      return depth == 32 ? v & 0xFFFFFF : v;
    }
  }
}

Bytes PixelBits(const Picture& p) {
  // The vector starts zeroed, which PutPixel relies on and which also makes the row padding zero.
  Bytes bits(RowSize(p.depth, p.width) * p.height);
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x)
      PutPixel(&bits[y * RowSize(p.depth, p.width)], x, p.depth, p.At(x, y));
  return bits;
}

// Reads the colour table straight behind the header, so h must be the start of a block that holds
// both, not a copied header, whenever the depth is 8 or less. The bits are taken as plain
// uncompressed rows, bottom row first, whatever biCompression says.
Picture FromBits(const BITMAPINFOHEADER& h, const void* bits) {
  Picture p{h.biBitCount, h.biWidth, h.biHeight, {}, {}};
  const auto* table = reinterpret_cast<const RGBQUAD*>(&h + 1);
  if (p.depth <= 8) {
    // A biClrUsed of 0 stands for the full table of the depth, 256 entries at 8 bits.
    int count = h.biClrUsed ? h.biClrUsed : 1 << p.depth;
    for (int i = 0; i < count; ++i)
      p.table.push_back(RGB(table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue));
  }
  const auto* b = static_cast<const BYTE*>(bits);
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x)
      p.pixels.push_back(GetPixel(b + y * RowSize(p.depth, p.width), x, p.depth));
  return p;
}

// A BMP file image of the picture (colour table as long as the picture's table); with masks
// a BI_BITFIELDS image.
Bytes Image(const Picture& p, const std::vector<DWORD>& masks = {}) {
  Bytes bits = PixelBits(p);
  BITMAPINFOHEADER info{};
  info.biSize = sizeof info;
  info.biWidth = p.width;
  info.biHeight = p.height;
  info.biPlanes = 1;
  info.biBitCount = static_cast<WORD>(p.depth);
  info.biCompression = masks.empty() ? BI_RGB : BI_BITFIELDS;
  info.biClrUsed = static_cast<DWORD>(p.table.size());
  info.biSizeImage = static_cast<DWORD>(bits.size());
  BITMAPFILEHEADER file{};
  file.bfType = 0x4D42;
  // File header, info header, table or masks, then bits. An 8-bit picture of 5 x 3 with 20 colours
  // has its bits at 14 + 40 + 80 = 134 and ends at 134 + 3 * 8 = 158.
  file.bfOffBits = sizeof file + sizeof info + 4 * p.table.size() + 4 * masks.size();
  file.bfSize = file.bfOffBits + bits.size();
  Bytes image(file.bfSize);
  std::memcpy(&image[0], &file, sizeof file);
  std::memcpy(&image[sizeof file], &info, sizeof info);
  for (std::size_t i = 0; i < p.table.size(); ++i) {
    // RGBQUAD starts with blue whereas a COLORREF has red lowest, so the channels are passed in
    // reverse order.
    RGBQUAD q{GetBValue(p.table[i]), GetGValue(p.table[i]), GetRValue(p.table[i]), 0};
    std::memcpy(&image[sizeof file + sizeof info + 4 * i], &q, 4);
  }
  // The masks go to the same offset as the colour table, so a picture with masks must have an
  // empty table; otherwise they would overwrite its first entries.
  if (!masks.empty())
    std::memcpy(&image[sizeof file + sizeof info], masks.data(), 4 * masks.size());
  std::memcpy(&image[file.bfOffBits], bits.data(), bits.size());
  return image;
}

SplitDib Split(const Bytes& image) {
  void* bits;
  BITMAPINFOHEADER* header;
  // EXPECT rather than ASSERT, because ASSERT returns without a value and this function has to
  // return one.
  EXPECT_EQ(SplitBmpImage(image.data(), image.size(), &bits, &header), 1);
  return {std::unique_ptr<void, FreeDeleter>(bits), std::unique_ptr<BITMAPINFOHEADER, FreeDeleter>(header)};
}

// Distinct pixels: index (x + y * width) % colours, or a colour made from the position.
Picture Sample(int depth, int width, int height) {
  Picture p{depth, width, height, {}, {}};
  if (depth <= 8) {
    // At 8 bits the table has 20 entries instead of 256, so the tests also cover a biClrUsed
    // shorter than the full table.
    int colors = depth == 1 ? 2 : depth == 4 ? 16 : 20;
    for (int i = 0; i < colors; ++i)
      p.table.push_back(depth == 1 ? (i ? RGB(255, 255, 255) : 0) : RGB(i * 12, 255 - i * 12, (i * 40) % 256));
    for (int i = 0; i < width * height; ++i)
      p.pixels.push_back(i % colors);
  } else {
    // 1057 is 1024 + 32 + 1, one step in each 5-bit channel, so pixel 3 is (3, 3, 3); the mask
    // keeps the value to 15 bits. For 24 and 32 bits, i + 1 keeps the first pixel from being
    // black, and the product is cut to the three colour bytes.
    for (int i = 0; i < width * height; ++i)
      p.pixels.push_back(depth == 16 ? (i * 1057) & 0x7FFF : 0x102030u * (i + 1) & 0xFFFFFF);
  }
  return p;
}

// Resolves each pixel to its colour, so two pictures of different depth, or with their tables in a
// different order, compare equal when they look the same.
std::vector<COLORREF> Colors(const Picture& p) {
  std::vector<COLORREF> colors;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x)
      colors.push_back(p.ColorAt(x, y));
  return colors;
}

// The depth that counts is bits times planes: 4 bits in 2 planes act as 8 bits and give 256. The
// used count matters only at 8 bits, where 20 gives 20 and 300 is refused with -1; at 4 bits a
// count of 5 still gives 16. Depths without a table answer with negative codes, -3 for 16 bits and
// -2 for 24 and 32.
TEST(Bitmap, DibNumColorsFollowsTheEffectiveDepth) {
  struct Case {
    WORD bits, planes;
    DWORD used;
    int expected;
  } cases[] = {
      {1, 1, 0, 2},    {4, 1, 5, 16},   {8, 1, 0, 256}, {8, 1, 20, 20}, {8, 1, 256, 256},
      {8, 1, 300, -1}, {16, 1, 0, -3},  {24, 1, 0, -2}, {32, 1, 7, -2}, {4, 2, 0, 256},
      {2, 1, 0, -1},   {0, 1, 0, -1},
  };
  for (const Case& c : cases) {
    BITMAPINFOHEADER h{};
    h.biBitCount = c.bits;
    h.biPlanes = c.planes;
    h.biClrUsed = c.used;
    EXPECT_EQ(DibNumColors(&h), c.expected) << c.bits << " bits x " << c.planes << ", used " << c.used;
  }
}

TEST(Bitmap, SplitCopiesHeaderTableAndBits) {
  // Five 8-bit pixels leave three bytes of padding in each row, so the bits match only if they
  // were copied with their padding. Comparing the tables also shows that 20 colours stay 20.
  Picture p = Sample(8, 5, 3);
  SplitDib dib = Split(Image(p));
  EXPECT_EQ(dib.header->biSize, 40u);
  EXPECT_EQ(dib.header->biWidth, 5);
  EXPECT_EQ(dib.header->biHeight, 3);
  Picture back = FromBits(*dib.header, dib.bits.get());
  EXPECT_EQ(back.table, p.table);
  EXPECT_EQ(back.pixels, p.pixels);
}

// Image -> DIB -> bitmap -> image keeps every pixel's colour at each depth.
TEST(Bitmap, RoundTripKeepsEveryPixel) {
  WindowDc screen(nullptr);
  for (int depth : {1, 4, 8, 24, 32}) {
    SCOPED_TRACE(depth);
    // At a width of 7 no depth in the list but 32 fills its rows exactly: 1 bit leaves part of a
    // byte, 4 bits half a byte, and 24 bits needs 24 bytes for 21.
    Picture p = Sample(depth, 7, 5);
    Bytes image = Image(p);
    int width = 0, height = 0;
    UniqueBitmap bitmap(BmpImageToBitmap(screen.get(), image.data(), image.size(), &width, &height, nullptr));
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(width, 7);
    EXPECT_EQ(height, 5);

    // BitmapToBmpImage is called twice: without a buffer it returns the size needed, then it fills
    // a buffer of that size and must return the same number.
    int size = BitmapToBmpImage(bitmap.get(), nullptr);
    ASSERT_GT(size, 0);
    Bytes back(size);
    ASSERT_EQ(BitmapToBmpImage(bitmap.get(), back.data()), size);
    BITMAPFILEHEADER file;
    BITMAPINFOHEADER info;
    // The headers are copied out rather than pointed at, since the info header starts at byte 14,
    // which is not aligned for its 32-bit fields.
    std::memcpy(&file, &back[0], 14);
    std::memcpy(&info, &back[14], 40);
    EXPECT_EQ(file.bfType, 0x4D42);
    EXPECT_EQ(file.bfSize, static_cast<DWORD>(size));
    // The parts must add up to the whole, so biSizeImage has to hold the real byte count, although
    // the format lets it be 0 for uncompressed bits.
    EXPECT_EQ(size, static_cast<int>(14 + 40 + 4 * info.biClrUsed + info.biSizeImage));
    EXPECT_EQ(file.bfOffBits, 14 + 40 + 4 * info.biClrUsed);

    SplitDib dib = Split(back);
    // Colours are compared, not raw values, because the bitmap went through a screen device
    // context and may come back with another depth or table.
    EXPECT_EQ(Colors(FromBits(*dib.header, dib.bits.get())), Colors(p));
  }
}

// A 1-bit bitmap read back as a DIB: header sizes from the bitmap, bits from GetDIBits.
TEST(Bitmap, MonochromeBitmapToDib) {
  // CreateBitmap takes rows padded to 16 bits, hence the zero byte after each; in the DIB the same
  // rows take 4 bytes. 0xA0 begins with the bits 101, 0x40 with 010.
  const BYTE rows[4] = {0xA0, 0, 0x40, 0};  // 3 pixels wide: 101 over 010 (top row first)
  UniqueBitmap bitmap(CreateBitmap(3, 2, 1, 1, rows));
  void* rawBits;
  BITMAPINFOHEADER* rawHeader;
  ASSERT_EQ(BitmapToDib(bitmap.get(), &rawBits, &rawHeader), 1);
  // Ownership is taken before the first check, so the blocks are freed on each way out and the raw
  // pointers can be reused for the null call below.
  SplitDib dib{std::unique_ptr<void, FreeDeleter>(rawBits), std::unique_ptr<BITMAPINFOHEADER, FreeDeleter>(rawHeader)};
  EXPECT_EQ(dib.header->biBitCount, 1);
  EXPECT_EQ(dib.header->biSizeImage, 8u);  // two rows of 4 bytes
  Picture p = FromBits(*dib.header, dib.bits.get());
  // The DIB begins with the bottom row, so 010 (black, white, black) comes before 101.
  EXPECT_EQ(Colors(p), (std::vector<COLORREF>{0, 0xFFFFFF, 0, 0xFFFFFF, 0, 0xFFFFFF}));

  // With no bitmap the call returns 0 and still writes both outputs; they held the earlier blocks,
  // so finding null shows they were cleared.
  EXPECT_EQ(BitmapToDib(nullptr, &rawBits, &rawHeader), 0);
  EXPECT_EQ(rawBits, nullptr);
  EXPECT_EQ(rawHeader, nullptr);
}

// Asking for a palette along with the bitmap yields one as large as the halftone palette for a
// 4-bit image, but one with the image's own 20 colours, in table order, for the 8-bit image. The
// palette is a handle separate from the bitmap, so each gets its own owner.
TEST(Bitmap, SixteenColoursUseTheHalftonePaletteMoreUseTheirOwn) {
  WindowDc screen(nullptr);
  UniqueHandle<handle_traits::TypedGdi<HPALETTE>> halftone(CreateHalftonePalette(screen.get()));
  // With no buffer and a count of 0, GetPaletteEntries just returns the number of entries.
  const UINT halftoneSize = GetPaletteEntries(halftone.get(), 0, 0, nullptr);

  struct Case {
    int depth;
    UINT entries;
  } cases[] = {{4, halftoneSize}, {8, 20}};
  for (const Case& c : cases) {
    Picture p = Sample(c.depth, 4, 4);
    Bytes image = Image(p);
    int width, height;
    HPALETTE raw = nullptr;
    UniqueBitmap bitmap(BmpImageToBitmap(screen.get(), image.data(), image.size(), &width, &height, &raw));
    UniqueHandle<handle_traits::TypedGdi<HPALETTE>> palette(raw);
    ASSERT_TRUE(bitmap && palette) << c.depth;
    ASSERT_EQ(GetPaletteEntries(palette.get(), 0, 0, nullptr), c.entries) << c.depth;
    if (c.depth == 8) {
      std::vector<PALETTEENTRY> entries(c.entries);
      GetPaletteEntries(palette.get(), 0, c.entries, entries.data());
      for (UINT i = 0; i < c.entries; ++i)
        EXPECT_EQ(RGB(entries[i].peRed, entries[i].peGreen, entries[i].peBlue), p.table[i]) << i;
    }
  }
}

// The three masks of a BI_BITFIELDS image travel with its header, so GDI finds them.
TEST(Bitmap, BitfieldImageKeepsItsMasks) {
  Picture p = Sample(32, 4, 3);
  // These masks describe the layout that 32-bit pixels have without masks, red in bits 16 to 23,
  // so GetPixel and ColorAt read the picture without knowing about them.
  const std::vector<DWORD> masks = {0xFF0000, 0x00FF00, 0x0000FF};
  Bytes image = Image(p, masks);
  SplitDib dib = Split(image);
  EXPECT_EQ(dib.header->biCompression, static_cast<DWORD>(BI_BITFIELDS));
  // The three masks take 12 bytes and must lie directly behind the header in the same block, the
  // place where GDI looks for them.
  EXPECT_EQ(0, std::memcmp(dib.header.get() + 1, masks.data(), 12));

  WindowDc screen(nullptr);
  int width, height;
  UniqueBitmap bitmap(BmpImageToBitmap(screen.get(), image.data(), image.size(), &width, &height, nullptr));
  ASSERT_TRUE(bitmap);
  Bytes back(BitmapToBmpImage(bitmap.get(), nullptr));
  BitmapToBmpImage(bitmap.get(), back.data());
  SplitDib readBack = Split(back);
  EXPECT_EQ(Colors(FromBits(*readBack.header, readBack.bits.get())), Colors(p));
}

TEST(Bitmap, DamagedImagesAreRefused) {
  // The undamaged image has 20 colours and rows of 8 bytes: its bits start at 134, take 32 bytes,
  // and the file ends at 166. Each case below breaks one of these facts, and the length passed
  // along is the real size except in the first two.
  const Bytes good = Image(Sample(8, 6, 4));
  // The image is taken by value, so a patch changes a copy and the good image stays intact for the
  // next case. Offsets count from the start of the file: 2 file size, 10 bit offset, 14 header
  // size, 18 width, 22 height, 26 planes, 30 compression, 34 image size, 46 colours used.
  auto patch32 = [](Bytes image, std::size_t offset, std::uint32_t value) {
    std::memcpy(&image[offset], &value, 4);
    return image;
  };
  auto patch16 = [](Bytes image, std::size_t offset, std::uint16_t value) {
    std::memcpy(&image[offset], &value, 2);
    return image;
  };
  // Some cases sit right at a limit: 53 bytes is one short of the two headers, and 5 rows of 8
  // bytes need 40 where 32 exist. The huge width times 8 bits is 2^33, which no longer fits 32
  // bits, so a row size worked out in 32 bits would look small.
  struct Case {
    const char* what;
    Bytes image;
    std::size_t length;
  } cases[] = {
      {"one byte short", good, good.size() - 1},
      {"shorter than the headers", good, 53},
      {"no BM signature", patch16(good, 0, 0x4D41), good.size()},
      {"file size beyond the bytes", patch32(good, 2, good.size() + 1), good.size()},
      {"bit offset beyond the file size", patch32(good, 10, good.size() + 4), good.size()},
      {"bit offset inside the header", patch32(good, 10, 20), good.size()},
      {"header size beyond the image", patch32(good, 14, 100000), good.size()},
      {"header size too small", patch32(good, 14, 12), good.size()},
      {"more rows than bits", patch32(good, 22, 5), good.size()},
      {"huge width", patch32(good, 18, 0x40000000), good.size()},
      {"zero width", patch32(good, 18, 0), good.size()},
      {"300 colours", patch32(good, 46, 300), good.size()},
      {"unknown compression", patch32(good, 30, 7), good.size()},
      {"depth 8 x 8 planes", patch16(good, 26, 8), good.size()},
      {"run-length data beyond the bits", patch32(patch32(good, 30, BI_RLE8), 34, 1000), good.size()},
      {"bit fields at 8 bits", patch32(good, 30, BI_BITFIELDS), good.size()},
  };
  WindowDc screen(nullptr);
  for (const Case& c : cases) {
    // Both pointers start out non-null, each holding its own address, so null after the call
    // proves that a refusal clears them. Width starts at -1 and must be left alone.
    void* bits = &bits;
    BITMAPINFOHEADER* header = reinterpret_cast<BITMAPINFOHEADER*>(&header);
    EXPECT_EQ(SplitBmpImage(c.image.data(), c.length, &bits, &header), 0) << c.what;
    EXPECT_EQ(bits, nullptr) << c.what;
    EXPECT_EQ(header, nullptr) << c.what;
    int width = -1, height = -1;
    HPALETTE palette = nullptr;
    EXPECT_EQ(BmpImageToBitmap(screen.get(), c.image.data(), c.length, &width, &height, &palette), nullptr) << c.what;
    EXPECT_EQ(palette, nullptr) << c.what;
    EXPECT_EQ(width, -1) << c.what;
  }
  void* bits;
  BITMAPINFOHEADER* header;
  EXPECT_EQ(SplitBmpImage(nullptr, 100, &bits, &header), 0);
}

// The source pixel that lands at (x', y') of the turned picture.
std::pair<int, int> SourceOf(int kind, int x, int y, int w, int h) {
  switch (kind) {
    case 1: return {w - 1 - y, x};
    case 2: return {w - 1 - x, h - 1 - y};
    default: return {y, h - 1 - x};
  }
}

TEST(Bitmap, RotateMovesEveryPixelAtEveryDepth) {
  for (int depth : {1, 4, 8, 16, 24, 32}) {
    for (int kind : {1, 2, 3}) {
      SCOPED_TRACE(::testing::Message() << depth << " bits, kind " << kind);
      Picture p = Sample(depth, 11, 6);
      SplitDib dib = Split(Image(p));
      // The bits leave their owner because RotateDib can change the pointer it is given; the owner
      // then takes whatever pointer comes back. The header stays owned by dib and is updated in
      // place.
      void* bits = dib.bits.release();
      BITMAPINFOHEADER* header = dib.header.get();
      ASSERT_EQ(RotateDib(&bits, &header, kind), 1);
      dib.bits.reset(bits);
      Picture turned = FromBits(*header, bits);
      ASSERT_EQ(turned.width, kind == 2 ? 11 : 6);
      ASSERT_EQ(turned.height, kind == 2 ? 6 : 11);
      // The size has to be worked out anew from the turned rows. At 24 bits, 11 x 6 takes 36 * 6 =
      // 216 bytes, but 6 x 11 takes 20 * 11 = 220.
      EXPECT_EQ(header->biSizeImage, static_cast<DWORD>(RowSize(depth, turned.width) * turned.height));
      for (int y = 0; y < turned.height; ++y)
        for (int x = 0; x < turned.width; ++x) {
          auto [sx, sy] = SourceOf(kind, x, y, 11, 6);
          ASSERT_EQ(turned.At(x, y), p.At(sx, sy)) << x << "," << y;
        }
    }
  }
}

TEST(Bitmap, QuarterTurnOfThreeByTwo) {
  // Seen upright this is 4 5 6 over 1 2 3. Turned clockwise it becomes 1 4 over 2 5 over 3 6,
  // which is listed from the bottom row in the expectation.
  Picture p{24, 3, 2, {}, {0x000001, 0x000002, 0x000003,    // bottom row
                           0x000004, 0x000005, 0x000006}};  // top row
  SplitDib dib = Split(Image(p));
  void* bits = dib.bits.release();
  BITMAPINFOHEADER* header = dib.header.get();
  ASSERT_EQ(RotateDib(&bits, &header, 1), 1);
  dib.bits.reset(bits);
  Picture turned = FromBits(*header, bits);
  EXPECT_EQ(turned.width, 2);
  EXPECT_EQ(turned.height, 3);
  // Bottom row: the right column read from the bottom up; the left edge is now on top.
  EXPECT_EQ(turned.pixels, (std::vector<std::uint32_t>{3, 6, 2, 5, 1, 4}));
}

TEST(Bitmap, FullTurnsGiveBackTheSourceAndOtherKindsChangeNothing) {
  Picture p = Sample(24, 5, 3);
  SplitDib dib = Split(Image(p));
  void* bits = dib.bits.release();
  BITMAPINFOHEADER* header = dib.header.get();
  // Each call works on the result of the one before, so an error in the new width, row size or
  // header would add up instead of cancelling out.
  for (int i = 0; i < 4; ++i)
    ASSERT_EQ(RotateDib(&bits, &header, 1), 1);
  EXPECT_EQ(FromBits(*header, bits).pixels, p.pixels);
  for (int i = 0; i < 2; ++i)
    ASSERT_EQ(RotateDib(&bits, &header, 2), 1);
  EXPECT_EQ(FromBits(*header, bits).pixels, p.pixels);
  // Kinds outside 1 to 3 count as success but must hand back the same bits buffer.
  for (int kind : {0, 4, -1}) {
    void* before = bits;
    EXPECT_EQ(RotateDib(&bits, &header, kind), 1);
    EXPECT_EQ(bits, before);
  }
  EXPECT_EQ(header->biWidth, 5);
  dib.bits.reset(bits);
}

// Each picture has two equal rows of black, white and another colour, and the mask comes back in
// the same depth and row layout as the source, so FromBits can read it with the source's header.
// The 8-bit table puts black at index 1 and white at 2, so treating index 0 as black would fail
// there.
TEST(Bitmap, MaskMarksBlackOrNonWhitePixels) {
  struct Case {
    int depth;
    std::vector<COLORREF> table;
    std::vector<std::uint32_t> pixels;  // black, white, other
  } cases[] = {
      {4, {}, {0, 15, 7}},
      {8, {RGB(200, 0, 0), RGB(0, 0, 0), RGB(255, 255, 255)}, {1, 2, 0}},
      {16, {}, {0, 0x7FFF, 0x1234}},
      {24, {}, {0, 0xFFFFFF, 0x102030}},
      {32, {}, {0, 0xFFFFFF, 0x102030}},
  };
  for (const Case& c : cases) {
    Picture p{c.depth, 3, 2, c.table, {}};
    if (c.depth == 4)
      for (int i = 0; i < 16; ++i)
        p.table.push_back(i == 0 ? RGB(0, 0, 0) : i == 15 ? RGB(255, 255, 255) : RGB(9, 9, 9));
    for (int row = 0; row < 2; ++row)
      p.pixels.insert(p.pixels.end(), c.pixels.begin(), c.pixels.end());
    for (int inverse : {1, 0}) {
      SCOPED_TRACE(::testing::Message() << c.depth << " bits, inverse " << inverse);
      SplitDib dib = Split(Image(p));
      // Filled with a pattern instead of zeros, because an unwritten pixel would otherwise pass
      // for black at most depths.
      Bytes mask(RowSize(c.depth, 3) * 2, 0xAB);
      ASSERT_EQ(CreateDibMask(dib.bits.get(), mask.data(), dib.header.get(), inverse), 1);
      // With inverse only black stays marked (white); without it everything but white.
      const COLORREF black = p.ColorAt(0, 0), white = p.ColorAt(1, 0);
      // Black and white are taken from the picture itself, as white at 16 bits reads back as
      // RGB(248, 248, 248).
      std::vector<COLORREF> expected;
      for (int row = 0; row < 2; ++row)
        expected.insert(expected.end(), {white, black, inverse ? black : white});
      EXPECT_EQ(Colors(FromBits(*dib.header, mask.data())), expected);
    }
  }
}

// At 1 bit the mask is the complement of the source and the inverse flag makes no difference. Nine
// pixels use one bit of the second byte; the rest of the 4-byte row is padding, and it must be
// inverted too. The cast is needed since ~ works on int: ~0 is -1, not 255.
TEST(Bitmap, MaskOfMonochromeInvertsEveryByte) {
  Picture p{1, 9, 2, {0, RGB(255, 255, 255)}, {1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 0, 0, 1, 1, 1, 0, 0, 0}};
  SplitDib dib = Split(Image(p));
  Bytes mask(8);
  for (int inverse : {0, 1}) {
    ASSERT_EQ(CreateDibMask(dib.bits.get(), mask.data(), dib.header.get(), inverse), 1);
    const auto* source = static_cast<const BYTE*>(dib.bits.get());
    for (int i = 0; i < 8; ++i)
      EXPECT_EQ(mask[i], static_cast<BYTE>(~source[i])) << i;
  }
}

// Run-length pictures: a header of `width` x `height` at 8 bits (BI_RLE8, 16 colours) or
// 4 bits (BI_RLE4), followed by its table and the stream.
struct RunLengthHeader {
  // Header and table lie in one block, so sizeof covers both, 40 + 64 = 104 bytes, which
  // RunLengthImage passes on as the header part.
  BITMAPINFOHEADER info;
  RGBQUAD table[16];
};

RunLengthHeader RunLengthInfo(DWORD compression, int width, int height, std::size_t streamBytes) {
  RunLengthHeader h{};
  h.info.biSize = sizeof h.info;
  h.info.biWidth = width;
  h.info.biHeight = height;
  h.info.biPlanes = 1;
  h.info.biBitCount = compression == BI_RLE8 ? 8 : 4;
  h.info.biCompression = compression;
  h.info.biClrUsed = 16;
  // For run-length bits this is the length of the stream, not of the rows it unfolds to.
  h.info.biSizeImage = static_cast<DWORD>(streamBytes);
  for (int i = 0; i < 16; ++i)
    h.table[i] = RGBQUAD{static_cast<BYTE>(16 * i), 0, 0, 0};
  return h;
}

Bytes RunLengthImage(DWORD compression, int width, int height, const Bytes& stream) {
  const RunLengthHeader h = RunLengthInfo(compression, width, height, stream.size());
  return BuildBmpImage(&h.info, sizeof h, stream.data(), stream.size());
}

// A run-length symbol drawn turned: the one reader unfolds the stream (reading nothing behind
// it, however it is cut or lies), and the turn reads rows that exist.
TEST(Bitmap, RunLengthSymbolsUnfoldAndTurn) {
  // A zero byte starts an escape: 0 ends the line, 1 ends the bitmap, 2 is followed by a step
  // right and a step up, and a larger number announces that many literal pixels, padded to an even
  // number of bytes. Any other first byte repeats the next byte's pixels.
  constexpr BYTE kEscape = 0, kEndOfLine = 0, kEndOfBitmap = 1, kDelta = 2;
  // Pixels past the row's end are dropped, not wrapped: 200 sixes fill four places, and the next
  // row starts at the line end. The delta case steps to (1, 1), so two fours land in columns 1 and
  // 2 of the upper row. A literal run longer than the stream is dropped whole, and whatever no
  // code reaches stays 0.
  struct Case {
    const char* what;
    DWORD compression;
    Bytes stream;
    std::vector<std::uint32_t> pixels;  // 4 x 2, bottom row first
  } cases[] = {
      {"runs and line ends", BI_RLE8, {3, 7, kEscape, kEndOfLine, 2, 9, kEscape, kEndOfBitmap},
       {7, 7, 7, 0, 9, 9, 0, 0}},
      {"padded absolute run", BI_RLE8, {kEscape, 3, 1, 2, 3, 0, kEscape, kEndOfLine, 1, 5, kEscape, kEndOfBitmap},
       {1, 2, 3, 0, 5, 0, 0, 0}},
      {"delta", BI_RLE8, {kEscape, kDelta, 1, 1, 2, 4, kEscape, kEndOfBitmap}, {0, 0, 0, 0, 0, 4, 4, 0}},
      {"run past the row's end", BI_RLE8, {200, 6, 0, 0, 3, 1}, {6, 6, 6, 6, 1, 1, 1, 0}},
      {"delta past the last row", BI_RLE8, {1, 3, kEscape, kDelta, 0, 200, 5, 5}, {3, 0, 0, 0, 0, 0, 0, 0}},
      {"absolute run longer than the stream", BI_RLE8, {1, 8, kEscape, 200, 1, 2}, {8, 0, 0, 0, 0, 0, 0, 0}},
      {"no end code", BI_RLE8, {2, 3}, {3, 3, 0, 0, 0, 0, 0, 0}},
      {"delta cut short", BI_RLE8, {1, 1, kEscape, kDelta, 1}, {1, 0, 0, 0, 0, 0, 0, 0}},
      {"endless line ends", BI_RLE8, Bytes(2000, 0), {0, 0, 0, 0, 0, 0, 0, 0}},
      {"alternating nibbles", BI_RLE4, {3, 0x12, kEscape, kEndOfLine, 4, 0x34}, {1, 2, 1, 0, 3, 4, 3, 4}},
      {"absolute nibbles, odd and padded", BI_RLE4, {kEscape, 5, 0x12, 0x34, 0x50, 0, 2, 0x99},
       {1, 2, 3, 4, 0, 0, 0, 0}},
      {"absolute nibbles longer than the stream", BI_RLE4, {kEscape, 255, 0x12}, {0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Bytes image = RunLengthImage(c.compression, 4, 2, c.stream);
    GuardedBuffer guarded(image);
    SplitDib dib;
    void* rawBits = nullptr;
    BITMAPINFOHEADER* rawHeader = nullptr;
    ASSERT_EQ(SplitBmpImage(guarded.data(), image.size(), &rawBits, &rawHeader), 1);
    dib.bits.reset(rawBits);
    dib.header.reset(rawHeader);
    // Splitting already unfolds the stream, so the header has to describe plain rows. Four pixels
    // take 4 bytes at 8 bits, and 2 bytes padded to 4 at 4 bits, so both depths give 8.
    EXPECT_EQ(dib.header->biCompression, static_cast<DWORD>(BI_RGB));
    EXPECT_EQ(dib.header->biSizeImage, static_cast<DWORD>(2 * RowSize(c.compression == BI_RLE8 ? 8 : 4, 4)));
    EXPECT_EQ(FromBits(*dib.header, dib.bits.get()).pixels, c.pixels);

    void* bits = dib.bits.release();
    BITMAPINFOHEADER* header = dib.header.get();
    ASSERT_EQ(RotateDib(&bits, &header, 1), 1);
    dib.bits.reset(bits);
    const Picture turned = FromBits(*header, bits);
    ASSERT_EQ(turned.width, 2);
    ASSERT_EQ(turned.height, 4);
    for (int y = 0; y < turned.height; ++y)
      for (int x = 0; x < turned.width; ++x) {
        auto [sx, sy] = SourceOf(1, x, y, 4, 2);
        EXPECT_EQ(turned.At(x, y), c.pixels[sy * 4 + sx]) << x << "," << y;
      }
  }

  // A few bytes of stream may describe any size: what they unfold to is bounded.
  const Bytes huge = RunLengthImage(BI_RLE8, 8192, 4096, {kEscape, kEndOfBitmap});
  EXPECT_FALSE(IsBmpImage(huge.data(), huge.size()));
  const Bytes largest = RunLengthImage(BI_RLE8, 4096, 4096, {kEscape, kEndOfBitmap});
  EXPECT_TRUE(IsBmpImage(largest.data(), largest.size()));
}

// Compressed bits handed straight to the pixel readers are not read as rows: the stream is
// far shorter than the rows its header describes.
TEST(Bitmap, PixelReadersRefuseCompressedBits) {
  for (DWORD compression : {static_cast<DWORD>(BI_RLE8), static_cast<DWORD>(BI_RLE4)}) {
    SCOPED_TRACE(compression == BI_RLE8 ? "8 bits" : "4 bits");
    const Bytes stream{4, 1, 0, 1};
    RunLengthHeader h = RunLengthInfo(compression, 64, 64, stream.size());
    GuardedBuffer guarded(stream);
    void* bits = guarded.data();
    BITMAPINFOHEADER* header = &h.info;
    EXPECT_EQ(RotateDib(&bits, &header, 1), 0);
    EXPECT_EQ(bits, guarded.data());
    EXPECT_EQ(h.info.biWidth, 64);
    Bytes mask(64 * 64);
    EXPECT_EQ(CreateDibMask(guarded.data(), mask.data(), &h.info, 0), 0);
  }
}

}  // namespace
