// The image-filter library as the components reach it: TIFF and JPEG pictures written by the
// system's encoders into a temporary folder, read back through the staged filter library.
#include <gtest/gtest.h>

#include <objbase.h>
#include <wincodec.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/Bitmap.h"
#include "base/BmpImage.h"
#include "base/Handles.h"
#include "PictureFiles.h"
#include "Pictures.h"
#include "testing/framework/Registration.h"

namespace {
using namespace tolq::ui;
using tolq::ui::testing::EncodedPicture;
using tolq::ui::testing::TempFile;

// The colour of a pixel of a BMP file image; CLR_INVALID when it is no bitmap.
COLORREF PixelOf(const std::vector<BYTE>& image, int x, int y, SIZE* size) {
  tolq::WindowDc screen(nullptr);
  int width = 0, height = 0;
  tolq::UniqueBitmap bitmap(tolq::BmpImageToBitmap(screen.get(), image.data(), image.size(), &width, &height, nullptr));
  // On this path the size is not written, which is why callers start with a zeroed SIZE.
  if (!bitmap)
    return CLR_INVALID;
  *size = {width, height};
  tolq::UniqueMemoryDc dc(CreateCompatibleDC(screen.get()));
  // GetPixel reads through a device context, so the bitmap is selected into one for the reading.
  // It has to be selected out again afterwards, since GDI does not delete a bitmap that is still
  // selected.
  HGDIOBJ old = SelectObject(dc.get(), bitmap.get());
  const COLORREF color = GetPixel(dc.get(), x, y);
  SelectObject(dc.get(), old);
  return color;
}

// Compares with a tolerance, because JPEG is lossy and pure red need not come back as exactly 255,
// 0, 0.
bool Near(COLORREF color, COLORREF expected) { return tolq::ui::testing::NearColor(color, expected); }

// The staged filter library's folder on the search path for the test's length.
class ImageFilter : public ::testing::Test {
 protected:
  void SetUp() override {
    // The system's picture encoders are COM objects, so COM has to be up before a test calls
    // EncodedPicture.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    filter_ = std::make_unique<tolq::ui::testing::FilterOnSearchPath>();
    // Kept so that a test can take the filter's folder off the search path again while the fixture
    // lives.
    oldPath_ = filter_->OldPath();
  }
  void TearDown() override {
    // Reset by hand to undo SetUp in reverse order; left to the destructor, the object would
    // outlive CoUninitialize.
    filter_.reset();
    CoUninitialize();
  }
  std::unique_ptr<tolq::ui::testing::FilterOnSearchPath> filter_;
  std::string oldPath_;
};

TEST_F(ImageFilter, TiffAndJpegFilesAndJpegBytesBecomeBitmaps) {
  const std::vector<BYTE> tiff = EncodedPicture(GUID_ContainerFormatTiff);
  const std::vector<BYTE> jpeg = EncodedPicture(GUID_ContainerFormatJpeg);
  ASSERT_FALSE(tiff.empty());
  ASSERT_FALSE(jpeg.empty());
  struct Case {
    const char* name;
    std::vector<BYTE> content;
    bool fromMemory;
    // Zero for both keeps the picture's own 16 by 8, while 8 and 4 have it scaled to that size.
    int width, height;  // asked of the memory read
    SIZE expected;
  };
  const Case cases[] = {
      {"tiff file", tiff, false, 0, 0, {16, 8}},
      {"jpeg bytes", jpeg, true, 0, 0, {16, 8}},
      {"jpeg bytes scaled", jpeg, true, 8, 4, {8, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    void* image = nullptr;
    int size = 0;
    // Both readers answer in the same way: the memory handle is the result, and the image's
    // address and size come back through the two pointers. TakeFilterImage needs all three.
    HGLOBAL memory = c.fromMemory
                         ? ReadMemoryJpegAsDib(c.content.data(), static_cast<int>(c.content.size()), &image, &size,
                                               c.width, c.height)
                         : ReadTiffAsDib(TempFile("tolq_filter.tif", c.content).c_str(), &image, &size);
    EXPECT_FALSE(ImageFilterLoaded());  // held for the one call only
    ASSERT_NE(memory, nullptr);
    // The library is already unloaded at this point, so the image must lie in memory that outlives
    // it.
    const std::vector<BYTE> bmp = TakeFilterImage(memory, image, size);
    ASSERT_TRUE(tolq::IsBmpImage(bmp.data(), bmp.size()));
    SIZE shown{};
    // The two samples lie one pixel inside opposite corners, red at the top left and blue at the
    // bottom right: (1, 1) and (14, 6) for 16 by 8, (1, 1) and (6, 2) for 8 by 4. A scaled picture
    // must therefore show the whole original and not a cut-out of it.
    EXPECT_TRUE(Near(PixelOf(bmp, 1, 1, &shown), RGB(255, 0, 0)));
    EXPECT_TRUE(Near(PixelOf(bmp, c.expected.cx - 2, c.expected.cy - 2, &shown), RGB(0, 0, 255)));
    EXPECT_EQ(shown.cx, c.expected.cx);
    EXPECT_EQ(shown.cy, c.expected.cy);
  }
}

TEST_F(ImageFilter, FilesAndBytesItCannotReadGiveNothing) {
  const std::vector<BYTE> jpeg = EncodedPicture(GUID_ContainerFormatJpeg);
  const std::vector<BYTE> text = {'k', 'e', 'i', 'n', ' ', 'B', 'i', 'l', 'd'};
  // Starts with the two letters of a bitmap, but all other header fields are zero.
  std::vector<BYTE> bmp(64, 0);
  bmp[0] = 'B';
  bmp[1] = 'M';
  struct Case {
    const char* name;
    const char* file;  // null: no file at all
    std::vector<BYTE> content;
  };
  const Case cases[] = {
      {"missing file", nullptr, {}},
      {"empty file", "tolq_empty.tif", {}},
      {"text file", "tolq_text.tif", text},
      {"jpeg read as tiff", "tolq_jpeg.tif", jpeg},
      {"damaged bitmap", "tolq_bitmap.tif", bmp},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Values that no reader would produce. Finding them unchanged afterwards shows that a failed
    // read leaves both outputs alone, so callers must not take them as cleared.
    void* image = reinterpret_cast<void*>(0x1234);
    int size = -7;
    const std::string path = c.file ? TempFile(c.file, c.content) : std::string("Z:\\no\\such\\picture.tif");
    EXPECT_EQ(ReadTiffAsDib(path.c_str(), &image, &size), nullptr);
    EXPECT_EQ(image, reinterpret_cast<void*>(0x1234));
    EXPECT_EQ(size, -7);
  }
  struct MemoryCase {
    const char* name;
    std::vector<BYTE> bytes;
    int count;
  };
  // The negative count comes with a complete JPEG, so it has to be refused for the count alone.
  // The last case is the reverse: a true count of 20 for bytes that start properly and then end.
  const MemoryCase memoryCases[] = {
      {"no bytes", {}, 0},
      {"negative count", jpeg, -1},
      {"text", text, static_cast<int>(text.size())},
      {"jpeg cut to its head", jpeg, 20},
  };
  for (const MemoryCase& c : memoryCases) {
    SCOPED_TRACE(c.name);
    void* image = nullptr;
    int size = 0;
    // An empty vector may give any pointer from data(), so null is passed explicitly for the case
    // without bytes.
    HGLOBAL memory = ReadMemoryJpegAsDib(c.bytes.empty() ? nullptr : c.bytes.data(), c.count, &image, &size, 0, 0);
    EXPECT_EQ(memory, nullptr);
    // Passes on the null handle of a failed read, which the function has to put up with; its
    // result is not looked at.
    TakeFilterImage(memory, image, size);
  }
}

TEST_F(ImageFilter, WithoutTheLibraryNothingIsRead) {
  // Puts back the path from before SetUp. EncodedPicture still works, as it uses the system's
  // encoders and not the filter library.
  SetEnvironmentVariableA("PATH", oldPath_.c_str());
  const std::vector<BYTE> jpeg = EncodedPicture(GUID_ContainerFormatJpeg);
  void* image = nullptr;
  int size = 0;
  EXPECT_EQ(ReadMemoryJpegAsDib(jpeg.data(), static_cast<int>(jpeg.size()), &image, &size, 0, 0), nullptr);
  EXPECT_FALSE(ImageFilterLoaded());
}

TEST_F(ImageFilter, CopyBesideTheComponentsIsTakenFirst) {
  // Off the search path, but in the folder of the module holding the components (here the
  // test program): the pictures load from there.
  SetEnvironmentVariableA("PATH", oldPath_.c_str());
  char program[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, program, MAX_PATH);
  std::string beside(program);
  // Cuts the program's path behind its last backslash, so the file name can be appended directly.
  beside.resize(beside.find_last_of('\\') + 1);
  beside += "tmqfiltp.dll";
  // FALSE allows overwriting, so a copy left by an interrupted run does not make this one fail.
  ASSERT_TRUE(CopyFileA(tolq::testing::StagedPath("system/TolqUiEx/tmqfiltp.dll").c_str(), beside.c_str(), FALSE));
  const std::vector<BYTE> jpeg = EncodedPicture(GUID_ContainerFormatJpeg);
  void* image = nullptr;
  int size = 0;
  HGLOBAL memory = ReadMemoryJpegAsDib(jpeg.data(), static_cast<int>(jpeg.size()), &image, &size, 4, 2);
  EXPECT_FALSE(ImageFilterLoaded());
  const std::vector<BYTE> bmp = TakeFilterImage(memory, image, size);
  // Windows refuses to delete a library that is still loaded, so success also shows that it was
  // released. The deletion stands before the next ASSERT, which could leave the test early: a copy
  // left behind would be found by WithoutTheLibraryNothingIsRead.
  EXPECT_TRUE(DeleteFileA(beside.c_str()));  // given back after the call
  ASSERT_TRUE(tolq::IsBmpImage(bmp.data(), bmp.size()));
  SIZE shown{};
  PixelOf(bmp, 0, 0, &shown);
  EXPECT_EQ(shown.cx, 4);
  EXPECT_EQ(shown.cy, 2);
}

TEST_F(ImageFilter, JpegFileEntryPoint) {
  // Looked up by the components but called by none of them: reached directly.
  tolq::UniqueModule library(LoadLibraryA(tolq::testing::StagedPath("system/TolqUiEx/tmqfiltp.dll").c_str()));
  ASSERT_TRUE(library);
  // The step through void* avoids compiler warnings about casting between unlike function types.
  const auto jpegFile = reinterpret_cast<GetJpegAsDibProc>(reinterpret_cast<void*>(GetProcAddress(library.get(), "GetJpegAsDIB")));
  ASSERT_NE(jpegFile, nullptr);
  const std::string path = TempFile("tolq_filter.jpg", EncodedPicture(GUID_ContainerFormatJpeg));
  void* image = nullptr;
  int size = 0;
  HGLOBAL memory = jpegFile(path.c_str(), &image, &size);
  ASSERT_NE(memory, nullptr);
  const std::vector<BYTE> bmp = TakeFilterImage(memory, image, size);
  SIZE shown{};
  EXPECT_TRUE(Near(PixelOf(bmp, 1, 1, &shown), RGB(255, 0, 0)));
  EXPECT_EQ(shown.cx, 16);
  // A TIFF under a .jpg name gives null: the content decides, not the extension.
  EXPECT_EQ(jpegFile(TempFile("tolq_filter_tiff.jpg", EncodedPicture(GUID_ContainerFormatTiff)).c_str(), &image, &size),
            nullptr);
}

}  // namespace
