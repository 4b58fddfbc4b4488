// Picture files for the tests: a small two-coloured picture encoded by the system's encoders
// (TIFF, JPEG, BMP) and files in the temporary folder.
#pragma once
#include <windows.h>
#include <objbase.h>
#include <wincodec.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/BmpImage.h"
#include "base/Handles.h"
#include "testing/framework/Registration.h"

namespace tolq::ui::testing {

// A whole 4 x 4 grey bitmap file, as a push button stores its picture.
inline std::vector<BYTE> SmallBitmapFile() {
  constexpr LONG kSide = 4;
  constexpr WORD kBitsPerPixel = 24;
  constexpr BYTE kGrey = 0x80;
  std::vector<BYTE> pixels(kSide * kSide * (kBitsPerPixel / 8), kGrey);
  BITMAPINFOHEADER header{sizeof header, kSide, kSide, 1, kBitsPerPixel, BI_RGB, 0, 0, 0, 0, 0};
  header.biSizeImage = static_cast<DWORD>(pixels.size());
  return tolq::BuildBmpImage(&header, sizeof header, pixels.data(), pixels.size());
}

inline constexpr UINT kEncodedWidth = 16, kEncodedHeight = 8;

// A 16 x 8 picture, red on the left half and blue on the right, encoded as `format`.
inline std::vector<BYTE> EncodedPicture(const GUID& format) {
  std::vector<BYTE> pixels(kEncodedWidth * kEncodedHeight * 3);
  for (UINT y = 0; y < kEncodedHeight; ++y)
    for (UINT x = 0; x < kEncodedWidth; ++x) {
      BYTE* pixel = &pixels[(y * kEncodedWidth + x) * 3];  // blue, green, red
      pixel[0] = x < kEncodedWidth / 2 ? 0 : 255;
      pixel[2] = x < kEncodedWidth / 2 ? 255 : 0;
    }
  tolq::ComPtr<IWICImagingFactory> factory;
  CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                   factory.put_void());
  tolq::ComPtr<IStream> stream;
  CreateStreamOnHGlobal(nullptr, TRUE, stream.put());
  tolq::ComPtr<IWICBitmapEncoder> encoder;
  tolq::ComPtr<IWICBitmapFrameEncode> frame;
  WICPixelFormatGUID pixelFormat = GUID_WICPixelFormat24bppBGR;
  if (!factory || !stream || FAILED(factory->CreateEncoder(format, nullptr, encoder.put())) ||
      FAILED(encoder->Initialize(stream.get(), WICBitmapEncoderNoCache)) ||
      FAILED(encoder->CreateNewFrame(frame.put(), nullptr)) || FAILED(frame->Initialize(nullptr)) ||
      FAILED(frame->SetSize(kEncodedWidth, kEncodedHeight)) || FAILED(frame->SetPixelFormat(&pixelFormat)) ||
      !IsEqualGUID(pixelFormat, GUID_WICPixelFormat24bppBGR) ||
      FAILED(frame->WritePixels(kEncodedHeight, kEncodedWidth * 3, static_cast<UINT>(pixels.size()), pixels.data())) ||
      FAILED(frame->Commit()) || FAILED(encoder->Commit()))
    return {};
  HGLOBAL memory = nullptr;
  GetHGlobalFromStream(stream.get(), &memory);
  STATSTG stat{};
  stream->Stat(&stat, STATFLAG_NONAME);
  const auto* bytes = static_cast<const BYTE*>(GlobalLock(memory));
  std::vector<BYTE> encoded(bytes, bytes + stat.cbSize.LowPart);
  GlobalUnlock(memory);
  return encoded;
}

inline std::string TempFile(const char* name, const std::vector<BYTE>& content) {
  char folder[MAX_PATH];
  GetTempPathA(MAX_PATH, folder);
  const std::string path = std::string(folder) + name;
  tolq::UniqueFile file(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
  DWORD written = 0;
  if (!content.empty())
    WriteFile(file.get(), content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
  return path;
}


// Whether two colours are alike (decoders and stretching shift colours a little).
inline bool NearColor(COLORREF color, COLORREF expected) {
  const int tolerance = 48;
  return std::abs(GetRValue(color) - GetRValue(expected)) < tolerance &&
         std::abs(GetGValue(color) - GetGValue(expected)) < tolerance &&
         std::abs(GetBValue(color) - GetBValue(expected)) < tolerance;
}

// The staged filter library's folder on the search path while the object lives.
class FilterOnSearchPath {
 public:
  FilterOnSearchPath() {
    std::vector<char> old(32767);
    const DWORD length = GetEnvironmentVariableA("PATH", old.data(), static_cast<DWORD>(old.size()));
    oldPath_.assign(old.data(), length);
    std::string folder = tolq::testing::StagedPath("system/TolqUiEx/tmqfiltp.dll");
    folder.resize(folder.find_last_of('\\'));
    SetEnvironmentVariableA("PATH", (folder + ";" + oldPath_).c_str());
  }
  ~FilterOnSearchPath() { SetEnvironmentVariableA("PATH", oldPath_.c_str()); }
  FilterOnSearchPath(const FilterOnSearchPath&) = delete;
  FilterOnSearchPath& operator=(const FilterOnSearchPath&) = delete;
  const std::string& OldPath() const { return oldPath_; }

 private:
  std::string oldPath_;
};

}  // namespace tolq::ui::testing
