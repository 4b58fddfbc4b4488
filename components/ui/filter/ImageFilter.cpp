// The image-filter library: TIFF and JPEG pictures decoded by the system's imaging
// component into a Windows bitmap file image (24 bits, bottom-up) in locked movable global
// memory. The caller copies the image, then unlocks and frees the memory.
//
//   GetTiffAsDIB(path, &image, &size)         a TIFF file
//   GetJpegAsDIB(path, &image, &size)         a JPEG file
//   GetMemoryJpegAsDIB(bytes, count, &image, &size, width, height)
//                                             JPEG bytes, scaled to width x height when
//                                             both are positive
// Each answers null (and leaves the out values alone) for a missing or unreadable file, a
// file of another format, or a picture too large for one image.
#include <windows.h>
#include <objbase.h>
#include <wincodec.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "base/BmpImage.h"
#include "base/Handles.h"

namespace {

constexpr UINT kBitsPerPixel = 24;
// The largest picture handed out: 16384 x 16384 at 3 bytes a pixel stays well below 2 GiB.
constexpr UINT kLargestSide = 16384;

// COM for the length of one call on this thread (kept when the caller had it already).
class ComScope {
 public:
  ComScope() : result_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
  ~ComScope() {
    if (SUCCEEDED(result_))
      CoUninitialize();
  }
  bool usable() const { return SUCCEEDED(result_) || result_ == RPC_E_CHANGED_MODE; }

 private:
  HRESULT result_;
};

std::wstring Wide(const char* text) {
  const int length = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
  if (length <= 0)
    return {};
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text, -1, wide.data(), length);
  wide.resize(static_cast<std::size_t>(length - 1));
  return wide;
}

// The first frame of the decoder when its container is `format`, converted (and scaled
// when both sizes are positive) to 24-bit BGR pixels; the BMP file image of it.
std::vector<BYTE> DecodeToBmp(IWICImagingFactory* factory, IWICBitmapDecoder* decoder, const GUID& format,
                              int width, int height) {
  GUID container{};
  if (FAILED(decoder->GetContainerFormat(&container)) || !IsEqualGUID(container, format))
    return {};
  tolq::ComPtr<IWICBitmapFrameDecode> frame;
  if (FAILED(decoder->GetFrame(0, frame.put())))
    return {};
  tolq::ComPtr<IWICBitmapSource> source;
  frame->QueryInterface(IID_IWICBitmapSource, reinterpret_cast<void**>(source.put()));
  if (!source)
    return {};
  if (width > 0 && height > 0) {
    if (static_cast<UINT>(width) > kLargestSide || static_cast<UINT>(height) > kLargestSide)
      return {};
    tolq::ComPtr<IWICBitmapScaler> scaler;
    if (FAILED(factory->CreateBitmapScaler(scaler.put())) ||
        FAILED(scaler->Initialize(source.get(), static_cast<UINT>(width), static_cast<UINT>(height),
                                  WICBitmapInterpolationModeFant)))
      return {};
    source.reset();
    scaler->QueryInterface(IID_IWICBitmapSource, reinterpret_cast<void**>(source.put()));
  }
  tolq::ComPtr<IWICFormatConverter> converter;
  if (FAILED(factory->CreateFormatConverter(converter.put())) ||
      FAILED(converter->Initialize(source.get(), GUID_WICPixelFormat24bppBGR, WICBitmapDitherTypeNone, nullptr,
                                   0.0, WICBitmapPaletteTypeCustom)))
    return {};
  UINT pictureWidth = 0, pictureHeight = 0;
  if (FAILED(converter->GetSize(&pictureWidth, &pictureHeight)) || pictureWidth == 0 || pictureHeight == 0 ||
      pictureWidth > kLargestSide || pictureHeight > kLargestSide)
    return {};
  const UINT stride = (pictureWidth * kBitsPerPixel / 8 + 3) & ~3u;
  std::vector<BYTE> topDown(static_cast<std::size_t>(stride) * pictureHeight);
  if (FAILED(converter->CopyPixels(nullptr, stride, static_cast<UINT>(topDown.size()), topDown.data())))
    return {};
  std::vector<BYTE> bottomUp(topDown.size());
  for (UINT row = 0; row < pictureHeight; ++row)
    std::memcpy(&bottomUp[static_cast<std::size_t>(row) * stride],
                &topDown[static_cast<std::size_t>(pictureHeight - 1 - row) * stride], stride);
  BITMAPINFOHEADER header{};
  header.biSize = sizeof header;
  header.biWidth = static_cast<LONG>(pictureWidth);
  header.biHeight = static_cast<LONG>(pictureHeight);
  header.biPlanes = 1;
  header.biBitCount = kBitsPerPixel;
  header.biCompression = BI_RGB;
  header.biSizeImage = static_cast<DWORD>(bottomUp.size());
  return tolq::BuildBmpImage(&header, sizeof header, bottomUp.data(), bottomUp.size());
}

// The image in locked movable global memory: the handle, with the pointer and size out.
HGLOBAL HandOut(const std::vector<BYTE>& image, void** pointer, int* size) {
  if (image.empty() || !pointer || !size)
    return nullptr;
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, image.size());
  if (!memory)
    return nullptr;
  void* locked = GlobalLock(memory);
  if (!locked) {
    GlobalFree(memory);
    return nullptr;
  }
  std::memcpy(locked, image.data(), image.size());
  *pointer = locked;
  *size = static_cast<int>(image.size());
  return memory;
}

tolq::ComPtr<IWICImagingFactory> Factory() {
  tolq::ComPtr<IWICImagingFactory> factory;
  CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                   reinterpret_cast<void**>(factory.put()));
  return factory;
}

HGLOBAL FileAsDib(const char* path, const GUID& format, void** image, int* size) {
  if (!path || !*path || !image || !size)
    return nullptr;
  ComScope com;
  if (!com.usable())
    return nullptr;
  tolq::ComPtr<IWICImagingFactory> factory = Factory();
  const std::wstring wide = Wide(path);
  tolq::ComPtr<IWICBitmapDecoder> decoder;
  if (!factory || wide.empty() ||
      FAILED(factory->CreateDecoderFromFilename(wide.c_str(), nullptr, GENERIC_READ, WICDecodeMetadataCacheOnDemand,
                                                decoder.put())))
    return nullptr;
  return HandOut(DecodeToBmp(factory.get(), decoder.get(), format, 0, 0), image, size);
}

}  // namespace

extern "C" {

HGLOBAL __cdecl GetTiffAsDIB(const char* path, void** image, int* size) {
  return FileAsDib(path, GUID_ContainerFormatTiff, image, size);
}

HGLOBAL __cdecl GetJpegAsDIB(const char* path, void** image, int* size) {
  return FileAsDib(path, GUID_ContainerFormatJpeg, image, size);
}

HGLOBAL __cdecl GetMemoryJpegAsDIB(const void* jpeg, int jpegSize, void** image, int* size,
                                                         int width, int height) {
  if (!jpeg || jpegSize <= 0 || !image || !size)
    return nullptr;
  ComScope com;
  if (!com.usable())
    return nullptr;
  tolq::ComPtr<IWICImagingFactory> factory = Factory();
  tolq::ComPtr<IWICStream> stream;
  tolq::ComPtr<IWICBitmapDecoder> decoder;
  if (!factory || FAILED(factory->CreateStream(stream.put())) ||
      FAILED(stream->InitializeFromMemory(static_cast<BYTE*>(const_cast<void*>(jpeg)), static_cast<DWORD>(jpegSize))) ||
      FAILED(factory->CreateDecoderFromStream(stream.get(), nullptr, WICDecodeMetadataCacheOnDemand, decoder.put())))
    return nullptr;
  return HandOut(DecodeToBmp(factory.get(), decoder.get(), GUID_ContainerFormatJpeg, width, height), image, size);
}

}  // extern "C"
