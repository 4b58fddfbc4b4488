// Conversions between the three forms in which components hold pictures: BMP file images
// in memory (what the state stores), DIBs (a BITMAPINFOHEADER block with its colour table,
// plus the pixel bits) and device-dependent bitmaps (what is drawn); palettes, black-and-white
// masks and quarter turns of a DIB.
//
// Every block handed out is allocated with malloc and belongs to the caller (free it with
// free). DIB rows are bottom-up and padded to 4 bytes; the row size follows the storage
// depth: 1, 4, 8, 16, 24 or 32 bits, the smallest of these that holds the effective depth
// (bits per pixel x planes).
//
// Images come from stored state and may be damaged: every reader takes the image's length
// and refuses an image whose header sizes disagree with the bytes present.
#pragma once
#include <windows.h>

#include <cstddef>

namespace tolq {

// Colour-table length of a DIB: depth 1 -> 2, 4 -> 16, 8 -> biClrUsed (256 when 0, -1 when
// above 256), 16 -> -3, 24 and 32 -> -2 (no table), any other depth -1.
int DibNumColors(const BITMAPINFOHEADER* header);

// Storage depth of an effective depth, and the size of one padded row of a DIB.
int DibStorageDepth(int effectiveDepth);
int DibRowSize(int storageDepth, int width);

// Copies the DIB header (a 40-byte BITMAPINFOHEADER followed by its colour table, or by its
// three masks for BI_BITFIELDS) and the pixel bits out of a BMP file image of `length`
// bytes. Returns 1 with both blocks, or 0 with both null for an image that is not a sound
// BMP image (wrong signature, sizes beyond the bytes present, too few bits for the header's
// rows, more than 256 colours, an unknown compression).
int SplitBmpImage(const void* image, std::size_t length, void** bits, BITMAPINFOHEADER** header);

// A DIB header (with room for the colour table, which is left zero) fitting the bitmap;
// null when the bitmap cannot be read.
BITMAPINFOHEADER* CreateDibHeader(HBITMAP bitmap);

// Header and bits of a bitmap, read through the screen DC. Returns 1, or 0 with both null.
int BitmapToDib(HBITMAP bitmap, void** bits, BITMAPINFOHEADER** header);

// A logical palette of the first `count` (1 to 256) entries of the header's colour table.
HPALETTE CreateDibPalette(const BITMAPINFOHEADER* header, int count);

// A device-dependent bitmap made from a BMP file image of `length` bytes. Images of up to 16
// colours (and every depth above 8 bits) are realised through the halftone palette, larger
// colour tables through a palette of their own. With `palette` the palette is handed out
// (null when none was made), otherwise deleted. Null for an image SplitBmpImage refuses.
HBITMAP BmpImageToBitmap(HDC dc, const void* image, std::size_t length, int* width, int* height,
                         HPALETTE* palette);

// Size of the bitmap as a BMP file image (header, colour table, bits); with a buffer of at
// least that size it also writes the image. 0 when the bitmap cannot be read.
int BitmapToBmpImage(HBITMAP bitmap, void* buffer);

// Writes a two-colour picture of the source's depth and size into destination: with
// `inverse` the source's black pixels become white and all others black, without it the
// source's white pixels become black and all others white (1-bit pictures are inverted
// either way; 8-bit pictures use the indices nearest to black and white in each header's
// palette). Returns 1, or 0 for a header this cannot read.
int CreateDibMask(const void* sourceBits, void* destinationBits, const BITMAPINFOHEADER* sourceHeader,
                  const BITMAPINFOHEADER* destinationHeader, int inverse);
// The same with one header for both pictures.
inline int CreateDibMask(const void* sourceBits, void* destinationBits, const BITMAPINFOHEADER* header,
                         int inverse) {
  return CreateDibMask(sourceBits, destinationBits, header, header, inverse);
}

// Turns a DIB in place: kind 1 a quarter turn clockwise (the left edge becomes the top
// edge), 2 a half turn, 3 a quarter turn counter-clockwise. *bits is replaced by a new block
// and the header gets the new width, height and image size. Any other kind changes nothing.
// Returns 1, or 0 (nothing changed) when the header cannot be read or memory runs out.
int RotateDib(void** bits, BITMAPINFOHEADER** header, int kind);

}  // namespace tolq
