// Pictures of the components: the outside image-filter library (TIFF and JPEG), the picture
// file boxes, stretching a bitmap and cutting a rectangle out of one. Windows bitmap files
// are read by the framework (BmpImageToBitmap).
#pragma once
#include <windows.h>

#include <string>
#include <vector>

namespace tolq::ui {

// Entry points of the image-filter library "tmqfiltp" (C calling convention). Each hands
// out a BMP file image in locked global memory (the pointer and its size), or null.
using GetTiffAsDibProc = HGLOBAL(__cdecl*)(const char* path, void** image, int* size);
using GetJpegAsDibProc = HGLOBAL(__cdecl*)(const char* path, void** image, int* size);
using GetMemoryJpegAsDibProc = HGLOBAL(__cdecl*)(const void* jpeg, int jpegSize, void** image, int* size,
                                                 int width, int height);

inline constexpr char kImageFilterName[] = "tmqfiltp";

// Loads the filter library, from the component library's folder first, then from the system
// search path (never the current directory); nothing when neither has it.
void LoadImageFilter();
void UnloadImageFilter();
bool ImageFilterLoaded();
// The filter library is held for one call only. Null when it or its entry point is missing.
HGLOBAL ReadTiffAsDib(const char* path, void** image, int* size);
HGLOBAL ReadMemoryJpegAsDib(const void* jpeg, int jpegSize, void** image, int* size, int width, int height);
// The image of a filter result copied out, and the memory given back; empty for a null
// handle, a null image or a size of 0 or less.
std::vector<BYTE> TakeFilterImage(HGLOBAL memory, const void* image, int size);

// The file boxes: true with the chosen path in `path` (its content is the starting name).
bool ChoosePictureFile(char* path, int size);
bool ChooseBitmapFile(char* path, int size);

// A new bitmap of the source's format at the new size, the source's oldWidth x oldHeight
// area stretched into it; null when a device context or the bitmap cannot be made.
HBITMAP StretchBitmap(HDC dc, HBITMAP source, int newWidth, int newHeight, int oldWidth, int oldHeight);

// The part record of CopyBitmapRect: a bitmap, three words, then the rectangle.
struct BitmapPart {
  HBITMAP bitmap;
  int reserved[3];
  RECT rect;
};
static_assert(sizeof(BitmapPart) == 32);
// A new bitmap compatible with `dc` holding the part's rectangle of the bitmap.
HBITMAP CopyBitmapRect(HDC dc, const BitmapPart& part);

// The whole content of a file; false when it cannot be read.
bool ReadWholeFile(const char* path, std::vector<BYTE>* content);

}  // namespace tolq::ui
