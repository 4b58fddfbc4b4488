/*
 * Reads TIFF and JPEG pictures through a filter library loaded on demand, shows the picture file
 * boxes, and makes stretched or cut copies of bitmaps. A read goes through the one `filter`
 * record: FilterCall loads the library, the entry point returns global memory, and the library is
 * unloaded again on return. The caller then passes that memory to TakeFilterImage, which copies
 * the image out and frees the block. The bitmap functions share no state and hand out a new bitmap
 * that the caller owns.
 */
#include "Pictures.h"

#include <commdlg.h>

#include <algorithm>
#include <cstring>

#include "base/CurrentDirectory.h"
#include "base/BmpImage.h"
#include "framework/Bitmap.h"
#include "base/Handles.h"
#include "framework/Module.h"
#include "UiRes.h"

namespace tolq::ui {
namespace {

// No count of users is kept: one UnloadImageFilter releases the library and clears the entry
// points, even after several loads. An entry point can be null while the module is loaded, so the
// readers test theirs before the call.
struct ImageFilter {
  HMODULE module = nullptr;
  GetTiffAsDibProc tiff = nullptr;
  GetJpegAsDibProc jpeg = nullptr;
  GetMemoryJpegAsDibProc memoryJpeg = nullptr;
} filter;

// Unloads the filter library when the scope ends (every read holds it for one call).
struct FilterCall {
  FilterCall() { LoadImageFilter(); }
  ~FilterCall() { UnloadImageFilter(); }
};

std::string ModuleFolder() {
  char path[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameA(tolq::ModuleInstance(), path, MAX_PATH);
  std::string folder(path, length);
  const std::size_t slash = folder.find_last_of('\\');
  return slash == std::string::npos ? std::string() : folder.substr(0, slash + 1);
}

// Filter text of a file box: pairs of description and pattern, each zero-terminated, and a
// closing zero.
std::string FilterText(const std::vector<std::pair<UINT, const char*>>& pairs) {
  std::string text;
  for (const auto& [description, pattern] : pairs) {
    text += tolq::LoadText(description);
    // The zeros are pushed one by one because appending a C string stops at its zero. One pair
    // ends up as "text\0*.bmp\0\0".
    text.push_back('\0');
    text += pattern;
    text.push_back('\0');
  }
  text.push_back('\0');
  return text;
}

// `path` is both input and output: its content is the name the box starts with, so it must be
// zero-terminated before the call. Cancelling gives false. The parameter `filter` hides the
// library record of the same name.
bool ChooseFile(char* path, int size, const std::string& filter) {
  if (!path || size <= 0)
    return false;
  OPENFILENAMEA box{};
  box.lStructSize = sizeof box;
  box.hwndOwner = GetActiveWindow();
  box.lpstrFilter = filter.c_str();
  box.lpstrFile = path;
  box.nMaxFile = static_cast<DWORD>(size);
  box.lpstrInitialDir = "";
  box.Flags = OFN_FILEMUSTEXIST | OFN_NOCHANGEDIR;
  box.lpstrDefExt = "bmp";
  // The box keeps the current directory: relative paths of the program stay as they were.
  const CurrentDirectoryKept kept;
  return GetOpenFileNameA(&box) != 0;
}

}  // namespace

void LoadImageFilter() {
  if (filter.module)
    return;
  // The flag makes Windows look for the library's own dependencies in that folder too, not in the
  // program's.
  const std::string own = ModuleFolder() + kImageFilterName + ".dll";
  HMODULE module = LoadLibraryExA(own.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (!module) {
    // The system search path without the current directory: a planted copy there is not taken.
    // The host's own setting comes back afterwards; when it had none (or the empty one, which
    // reads the same), the current directory stays out.
    char previous[MAX_PATH] = {};
    // A result of MAX_PATH or more means the setting did not fit and `previous` does not hold it;
    // the restore below then uses the empty setting.
    const DWORD length = GetDllDirectoryA(MAX_PATH, previous);
    SetDllDirectoryA("");
    module = LoadLibraryA((std::string(kImageFilterName) + ".dll").c_str());
    SetDllDirectoryA(length > 0 && length < MAX_PATH ? previous : "");
  }
  if (!module)
    return;
  filter.module = module;
  // The filter library exports C-convention functions; GetProcAddress's own type says nothing
  // about them, so the address goes through a plain pointer.
  const auto entry = [module](const char* name) { return reinterpret_cast<void*>(GetProcAddress(module, name)); };
  filter.tiff = reinterpret_cast<GetTiffAsDibProc>(entry("GetTiffAsDIB"));
  filter.jpeg = reinterpret_cast<GetJpegAsDibProc>(entry("GetJpegAsDIB"));
  filter.memoryJpeg = reinterpret_cast<GetMemoryJpegAsDibProc>(entry("GetMemoryJpegAsDIB"));
}

void UnloadImageFilter() {
  if (filter.module)
    FreeLibrary(filter.module);
  filter = ImageFilter{};
}

bool ImageFilterLoaded() { return filter.module != nullptr; }

HGLOBAL ReadTiffAsDib(const char* path, void** image, int* size) {
  FilterCall call;
  return filter.tiff ? filter.tiff(path, image, size) : nullptr;
}

HGLOBAL ReadMemoryJpegAsDib(const void* jpeg, int jpegSize, void** image, int* size, int width, int height) {
  FilterCall call;
  return filter.memoryJpeg ? filter.memoryJpeg(jpeg, jpegSize, image, size, width, height) : nullptr;
}

// The block is unlocked and freed on every path, also when the size is refused, so the caller must
// not touch the handle or the image afterwards. A size larger than the global block gives an empty
// result instead of a read past its end.
std::vector<BYTE> TakeFilterImage(HGLOBAL memory, const void* image, int size) {
  std::vector<BYTE> copy;
  if (memory && image && size > 0) {
    const SIZE_T held = GlobalSize(memory);
    if (held >= static_cast<SIZE_T>(size))
      copy.assign(static_cast<const BYTE*>(image), static_cast<const BYTE*>(image) + size);
  }
  if (memory) {
    GlobalUnlock(memory);
    GlobalFree(memory);
  }
  return copy;
}

bool ChoosePictureFile(char* path, int size) {
  return ChooseFile(path, size,
                    FilterText({{IDS_FILTER_BITMAPS, "*.bmp"}, {IDS_FILTER_TIFF, "*.tif"}, {IDS_FILTER_JPEG, "*.jpg"}}));
}

bool ChooseBitmapFile(char* path, int size) { return ChooseFile(path, size, FilterText({{IDS_FILTER_BITMAPS, "*.bmp"}})); }

HBITMAP StretchBitmap(HDC dc, HBITMAP source, int newWidth, int newHeight, int oldWidth, int oldHeight) {
  BITMAP format{};
  if (!source || !GetObjectA(source, sizeof format, &format))
    return nullptr;
  // Sizes are taken as 16-bit values: 40000 becomes -25536 and is refused with null.
  const int width = static_cast<short>(newWidth), height = static_cast<short>(newHeight);
  if (width <= 0 || height <= 0)
    return nullptr;
  // CreateBitmap expects rows padded to 16 bits: 3 pixels of 24 bits are 72 bits, (72 + 15) / 16 =
  // 5 words, so 10 bytes.
  const int stride = ((width * format.bmBitsPixel + 15) / 16) * 2;
  std::vector<BYTE> zero(static_cast<std::size_t>(stride) * height);
  tolq::UniqueBitmap result(CreateBitmap(width, height, format.bmPlanes, format.bmBitsPixel, zero.data()));
  tolq::UniqueMemoryDc from(CreateCompatibleDC(dc));
  tolq::UniqueMemoryDc to(CreateCompatibleDC(dc));
  if (!result || !from || !to)
    return nullptr;
  {
    // The inner block ends both selections before the result is handed out, as a bitmap can be
    // selected into only one device context at a time.
    tolq::SelectedObject sourceIn(from.get(), source);
    tolq::SelectedObject resultIn(to.get(), result.get());
    SetStretchBltMode(to.get(), COLORONCOLOR);
    if (dc)
      SetBrushOrgEx(dc, 0, 0, nullptr);
    StretchBlt(to.get(), 0, 0, width, height, from.get(), 0, 0, static_cast<short>(oldWidth),
               static_cast<short>(oldHeight), SRCCOPY);
  }
  return result.release();
}

HBITMAP CopyBitmapRect(HDC dc, const BitmapPart& part) {
  // The first call, without a buffer, only asks for the size; the second fills the image. Going
  // through a BMP image and back lets the blit read from a separate copy, not from part.bitmap
  // itself.
  const int size = tolq::BitmapToBmpImage(part.bitmap, nullptr);
  if (size <= 0)
    return nullptr;
  std::vector<BYTE> image(static_cast<std::size_t>(size));
  tolq::BitmapToBmpImage(part.bitmap, image.data());
  int width = 0, height = 0;
  tolq::UniqueBitmap copy(tolq::BmpImageToBitmap(dc, image.data(), image.size(), &width, &height, nullptr));
  // Right and bottom are exclusive: {10, 5, 30, 25} gives 20 x 20. An empty or reversed rectangle
  // gives null.
  const int partWidth = part.rect.right - part.rect.left, partHeight = part.rect.bottom - part.rect.top;
  if (!copy || partWidth <= 0 || partHeight <= 0)
    return nullptr;
  tolq::UniqueBitmap result(CreateCompatibleBitmap(dc, partWidth, partHeight));
  tolq::UniqueMemoryDc from(CreateCompatibleDC(dc));
  tolq::UniqueMemoryDc to(CreateCompatibleDC(dc));
  if (!result || !from || !to)
    return nullptr;
  {
    tolq::SelectedObject sourceIn(from.get(), copy.get());
    tolq::SelectedObject resultIn(to.get(), result.get());
    BitBlt(to.get(), 0, 0, partWidth, partHeight, from.get(), part.rect.left, part.rect.top, SRCCOPY);
  }
  return result.release();
}

bool ReadWholeFile(const char* path, std::vector<BYTE>* content) {
  tolq::UniqueFile file(CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  if (!file)
    return false;
  const DWORD size = GetFileSize(file.get(), nullptr);
  if (size == INVALID_FILE_SIZE)
    return false;
  content->resize(size);
  DWORD read = 0;
  // An empty file skips the read and counts as success with empty content. After a failed or short
  // read the vector has already been resized, so its content must not be used.
  if (size && (!ReadFile(file.get(), content->data(), size, &read, nullptr) || read != size))
    return false;
  return true;
}

}  // namespace tolq::ui
