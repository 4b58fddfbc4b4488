// Conversions between the three forms in which components hold pictures: BMP file images
// in memory (what the state stores), DIBs (a BITMAPINFOHEADER block with its colour table,
// plus the pixel bits) and device-dependent bitmaps (what is drawn); palettes, black-and-white
// masks and quarter turns of a DIB. Reading and writing BMP file images, and the rule by which
// they are checked, are in BmpImage.h.
//
// Every block handed out is allocated with malloc and belongs to the caller (free it with
// free). Images come from stored state and may be damaged: every reader takes the image's
// length and refuses an image that BmpImage.h's rule does not take.
#pragma once
#include <windows.h>

#include <cstddef>

#include "base/BmpImage.h"

namespace tolq {

// A logical palette of the first `count` (1 to 256) entries of the header's colour table.
HPALETTE CreateDibPalette(const BITMAPINFOHEADER* header, int count);

// A device-dependent bitmap made from a BMP file image of `length` bytes. Images of up to 16
// colours (and every depth above 8 bits) are realised through the halftone palette, larger
// colour tables through a palette of their own. With `palette` the palette is handed out
// (null when none was made), otherwise deleted. Null for an image SplitBmpImage refuses.
HBITMAP BmpImageToBitmap(HDC dc, const void* image, std::size_t length, int* width, int* height,
                         HPALETTE* palette);

// Writes a two-colour picture of the source's depth and size into destination: with
// `inverse` the source's black pixels become white and all others black, without it the
// source's white pixels become black and all others white (1-bit pictures are inverted
// either way; 8-bit pictures use the indices nearest to black and white in each header's
// palette). Returns 1, or 0 for a header this cannot read or compressed bits.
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
// Returns 1, or 0 (nothing changed, no bit read) when the header cannot be read, its bits are
// compressed (SplitBmpImage unfolds them) or memory runs out.
int RotateDib(void** bits, BITMAPINFOHEADER** header, int kind);

}  // namespace tolq
