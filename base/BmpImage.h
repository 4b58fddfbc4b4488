// BMP file images in memory: the one rule by which the system checks them, reading one into
// a DIB, and writing a bitmap or a DIB as one.
//
// A DIB here is a BITMAPINFOHEADER block with its colour table (or its three masks for
// BI_BITFIELDS), plus the pixel bits. Rows are bottom-up and padded to 4 bytes; the row size
// follows the storage depth: 1, 4, 8, 16, 24 or 32 bits, the smallest of these that holds the
// effective depth (bits per pixel x planes). Every block handed out through a pointer is
// allocated with malloc and belongs to the caller (free it with free).
//
// The checking rule. An image of `length` bytes is sound when
//   - it starts with "BM", a 14-byte file header and a header of at least 40 bytes that lies
//     inside the bytes;
//   - the bit offset lies behind the header and no further than the file size, and the file
//     size no further than the bytes present: the bits are the bytes from the offset to the
//     file size;
//   - width and height are not 0 (a negative height marks top-down rows, uncompressed only),
//     the effective depth is 1, 4, 8, 16, 24 or 32 and an 8-bit picture names at most 256
//     colours;
//   - uncompressed (and BI_BITFIELDS at 16 or 32 bits, masks present) bits hold every row;
//     run-length bits (BI_RLE8 at 8, BI_RLE4 at 4 bits) have a size within the bits and
//     unfold to at most 16 MiB of rows;
//   - the pixel block stays below 2 GiB.
// A colour table shorter than the depth asks for is taken as far as it is present; the rest
// reads as black.
#pragma once
#include <windows.h>

#include <cstddef>
#include <vector>

namespace tolq {

// Colour-table length of a DIB: depth 1 -> 2, 4 -> 16, 8 -> biClrUsed (256 when 0, -1 when
// above 256), 16 -> -3, 24 and 32 -> -2 (no table), any other depth -1.
int DibNumColors(const BITMAPINFOHEADER* header);

// Effective depth of a DIB (bits per pixel x planes).
inline int DibEffectiveDepth(const BITMAPINFOHEADER& header) { return header.biBitCount * header.biPlanes; }
// Storage depth of an effective depth, and the size of one padded row of a DIB.
int DibStorageDepth(int effectiveDepth);
int DibRowSize(int storageDepth, int width);
// Bytes of the pixel block of a bottom-up DIB, or -1 when its size is not sound (width or
// height not positive, 2 GiB or more).
long long DibPixelBytes(const BITMAPINFOHEADER& header);

// True when the image is sound by the rule above.
bool IsBmpImage(const void* image, std::size_t length);

// Copies the DIB header (a 40-byte BITMAPINFOHEADER followed by its colour table or masks)
// and the pixel bits (bottom-up, also for a top-down image) out of a BMP file image of
// `length` bytes. The bits always hold every row, uncompressed: run-length bits are unfolded
// (the header then says BI_RGB), so that every reader of the DIB may read rows. Returns 1 with both blocks, or 0 with both null for an image that is not
// sound.
int SplitBmpImage(const void* image, std::size_t length, void** bits, BITMAPINFOHEADER** header);

// A BMP file image: the file header, then `dib` (the header with its colour table or masks,
// `dibBytes` long) and the `bitsBytes` pixel bits.
std::vector<BYTE> BuildBmpImage(const BITMAPINFOHEADER* dib, std::size_t dibBytes, const void* bits,
                                std::size_t bitsBytes);

// A DIB header (with room for the colour table, which is left zero) fitting the bitmap;
// null when the bitmap cannot be read.
BITMAPINFOHEADER* CreateDibHeader(HBITMAP bitmap);

// Header and bits of a bitmap, read through the screen DC. Returns 1, or 0 with both null.
int BitmapToDib(HBITMAP bitmap, void** bits, BITMAPINFOHEADER** header);

// Size of the bitmap as a BMP file image of its own depth (header, colour table, bits); with
// a buffer of at least that size it also writes the image. 0 when the bitmap cannot be read.
int BitmapToBmpImage(HBITMAP bitmap, void* buffer);

// The bitmap as a BMP file image of the given depth (0: its own); empty when it cannot be
// read.
std::vector<BYTE> BmpImageOfBitmap(HBITMAP bitmap, int depth);

}  // namespace tolq
