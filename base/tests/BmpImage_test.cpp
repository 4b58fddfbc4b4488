// The one rule by which BMP file images are checked, and the writers.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "BmpImage.h"
#include "Handles.h"

namespace {

using Bytes = std::vector<BYTE>;

// A 24-bit image of 3 x 2 pixels whose rows are numbered in their bytes (row 0 stored first).
Bytes Image24(bool topDown) {
  BITMAPINFOHEADER info{};
  info.biSize = sizeof info;
  info.biWidth = 3;
  // A negative height marks rows stored from the top down.
  info.biHeight = topDown ? -2 : 2;
  info.biPlanes = 1;
  info.biBitCount = 24;
  // Three pixels take 9 bytes, padded to 12 for a row, so the two rows take 24.
  Bytes bits(2 * tolq::DibRowSize(24, 3));
  // The first stored row is filled with 0x10 and the second with 0x20, so a single byte tells
  // which row it came from.
  for (std::size_t i = 0; i < bits.size(); ++i)
    bits[i] = static_cast<BYTE>(i < bits.size() / 2 ? 0x10 : 0x20);
  return tolq::BuildBmpImage(&info, sizeof info, bits.data(), bits.size());
}

// Works on its own copy, so one good image serves many cases. It overwrites four bytes, even where
// the header field at that offset has only two, and offset + 4 must lie within the image.
Bytes Patched(Bytes image, std::size_t offset, std::uint32_t value) {
  std::memcpy(&image[offset], &value, sizeof value);
  return image;
}

struct SplitDib {
  tolq::UniqueMalloc<BITMAPINFOHEADER> header;
  tolq::UniqueMalloc<BYTE> bits;
};

// The result of the call is dropped: a refused image shows as a null header, which the caller has
// to check.
SplitDib Split(const Bytes& image) {
  void* bits = nullptr;
  BITMAPINFOHEADER* header = nullptr;
  tolq::SplitBmpImage(image.data(), image.size(), &bits, &header);
  return {tolq::UniqueMalloc<BITMAPINFOHEADER>(header), tolq::UniqueMalloc<BYTE>(static_cast<BYTE*>(bits))};
}

TEST(BmpImage, WrittenImagesSplitBackBottomUp) {
  for (bool topDown : {false, true}) {
    SCOPED_TRACE(topDown ? "top-down" : "bottom-up");
    const Bytes image = Image24(topDown);
    ASSERT_EQ(image.size(), 14u + 40u + 24u);
    EXPECT_TRUE(tolq::IsBmpImage(image.data(), image.size()));
    const SplitDib dib = Split(image);
    ASSERT_TRUE(dib.header);
    EXPECT_EQ(dib.header->biWidth, 3);
    // The height comes back positive for both images, because the rows are turned as well.
    EXPECT_EQ(dib.header->biHeight, 2);
    // The bottom row first: of a top-down image, the last one stored.
    EXPECT_EQ(dib.bits.get()[0], topDown ? 0x20 : 0x10);
    // Byte 12 is the first byte of the second row.
    EXPECT_EQ(dib.bits.get()[12], topDown ? 0x10 : 0x20);
  }

  // Run-length bits cannot be top-down.
  const Bytes rle = Patched(Patched(Patched(Image24(true), 28, 8), 30, BI_RLE8), 34, 4);
  // The height is still -2 here. The patch at 28 also clears the lower half of the compression
  // field at 30, so the compression has to be patched after it.
  EXPECT_FALSE(tolq::IsBmpImage(rle.data(), rle.size()));
}

TEST(BmpImage, DamagedImagesAreRefusedByEveryReader) {
  const Bytes good = Image24(false);
  // The patch offsets count from the start of the file: 2 is the file size, 22 the height, and 26
  // the planes with the bit count in the upper half. A file size of 50 ends before the bits, which
  // start at 14 + 40 = 54.
  struct Case {
    const char* what;
    Bytes image;
    // Kept apart from the vector's size, so that a case can pass fewer bytes than it holds.
    std::size_t length;
  } cases[] = {
      {"one byte short", good, good.size() - 1},
      {"file size beyond the bytes", Patched(good, 2, static_cast<std::uint32_t>(good.size()) + 1), good.size()},
      {"file size before the bits", Patched(good, 2, 50), good.size()},
      {"zero height", Patched(good, 22, 0), good.size()},
      {"most negative height", Patched(good, 22, 0x80000000u), good.size()},
      {"two planes of 24 bits", Patched(good, 26, 2 | (24u << 16)), good.size()},
      {"no image", Bytes(), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(tolq::IsBmpImage(c.image.empty() ? nullptr : c.image.data(), c.length));
    // Both pointers start out non-null, so finding null afterwards proves that the refusal cleared
    // them.
    void* bits = &bits;
    BITMAPINFOHEADER* header = reinterpret_cast<BITMAPINFOHEADER*>(&header);
    EXPECT_EQ(tolq::SplitBmpImage(c.image.empty() ? nullptr : c.image.data(), c.length, &bits, &header), 0);
    EXPECT_EQ(bits, nullptr);
    EXPECT_EQ(header, nullptr);
  }
}

TEST(BmpImage, BitmapsAreWrittenAtTheirOwnOrAGivenDepth) {
  tolq::WindowDc screen(nullptr);
  tolq::UniqueBitmap bitmap(CreateCompatibleBitmap(screen.get(), 5, 3));
  ASSERT_TRUE(bitmap);
  const Bytes at24 = tolq::BmpImageOfBitmap(bitmap.get(), 24);
  // Five pixels take 15 bytes, padded to 16, so three rows add 48 bytes to the headers.
  ASSERT_EQ(at24.size(), 14u + 40u + 3u * tolq::DibRowSize(24, 5));
  EXPECT_TRUE(tolq::IsBmpImage(at24.data(), at24.size()));

  // Without a buffer the call only gives the size needed; the second call writes the image and
  // must give the same size.
  const int size = tolq::BitmapToBmpImage(bitmap.get(), nullptr);
  ASSERT_GT(size, 0);
  Bytes own(size);
  EXPECT_EQ(tolq::BitmapToBmpImage(bitmap.get(), own.data()), size);
  EXPECT_TRUE(tolq::IsBmpImage(own.data(), own.size()));
  EXPECT_EQ(tolq::BmpImageOfBitmap(nullptr, 24), Bytes());
  EXPECT_EQ(tolq::BitmapToBmpImage(nullptr, nullptr), 0);
}

}  // namespace
