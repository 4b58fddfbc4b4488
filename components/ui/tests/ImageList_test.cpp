// The image list component: pictures inserted from files, their order, the page's scroll
// steps, the stored strip and the sheet that replaces the list.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/BmpImage.h"
#include "DialogComponentFixture.h"
#include "ImageList.h"
#include "UiRes.h"

namespace {
using tolq::ui::testing::DialogComponentFixture;
using tolq::ui::testing::SavedState;
using namespace tolq::ui;

// Pure colours come through drawing unchanged, so the tests can compare them exactly.
constexpr COLORREF kRed = RGB(255, 0, 0), kGreen = RGB(0, 255, 0), kBlue = RGB(0, 0, 255);

TEST(ImageScrolling, StepsOfTheScrollBar) {
  struct Case {
    const char* name;
    // The first shown picture counts from 0, the position from 1 within the four places on the
    // page.
    ImageScroll from;
    int count;
    int code;
    ImageScroll to;
  };
  // With 6 pictures and 4 places the first shown can reach 6 - 4 = 2. Scrolling right raises it up
  // to there and only then moves the position on to 4; scrolling left lowers it to 0 first and
  // then the position to 1. With 2 pictures there is nothing to shift, and the position ends at 2.
  const Case cases[] = {
      {"right moves the first shown", {0, 1}, 6, SB_LINERIGHT, {1, 1}},
      {"right up to count - 4", {2, 1}, 6, SB_LINERIGHT, {2, 2}},
      {"then the position", {2, 3}, 6, SB_LINERIGHT, {2, 4}},
      {"position stops at 4", {2, 4}, 6, SB_LINERIGHT, {2, 4}},
      {"left moves the first shown back", {2, 4}, 6, SB_LINELEFT, {1, 4}},
      {"then the position", {0, 4}, 6, SB_LINELEFT, {0, 3}},
      {"position stops at 1", {0, 1}, 6, SB_LINELEFT, {0, 1}},
      {"other codes", {1, 2}, 6, SB_PAGERIGHT, {1, 2}},
      {"never past the last picture", {0, 2}, 2, SB_LINERIGHT, {0, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ImageScroll to = ScrollImages(c.from, c.count, c.code);
    EXPECT_EQ(to.firstShown, c.to.firstShown);
    EXPECT_EQ(to.position, c.to.position);
  }
}

class ImageLists : public DialogComponentFixture {
 protected:
  void SetUp() override {
    DialogComponentFixture::SetUp();
    char base[MAX_PATH] = {};
    GetTempPathA(sizeof base, base);
    // The process id keeps test programs running at the same time out of each other's folder.
    // GetTempPathA ends its result with a backslash, so none is added.
    folder_ = std::string(base) + "tolq_images_" + std::to_string(GetCurrentProcessId());
    CreateDirectoryA(folder_.c_str(), nullptr);
  }
  void TearDown() override {
    // The files go first, because RemoveDirectoryA only removes an empty folder.
    for (const std::string& file : files_)
      DeleteFileA(file.c_str());
    RemoveDirectoryA(folder_.c_str());
    DialogComponentFixture::TearDown();
  }

  // A 24-bit BMP file of one colour.
  std::string Picture(int width, int height, COLORREF color) {
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = width;
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = 24;
    // BMP rows are padded to a multiple of four bytes: a width of 10 needs 30 bytes and takes 32,
    // a width of 8 needs 24 and stays at 24.
    const int row = (width * 3 + 3) & ~3;
    std::vector<BYTE> bits(static_cast<std::size_t>(row) * height);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        BYTE* pixel = &bits[static_cast<std::size_t>(y) * row + x * 3];
        // A 24-bit BMP stores blue first, then green and red, the reverse of the order in RGB().
        pixel[0] = GetBValue(color);
        pixel[1] = GetGValue(color);
        pixel[2] = GetRValue(color);
      }
    const std::vector<BYTE> image = tolq::BuildBmpImage(&header, sizeof header, bits.data(), bits.size());
    return File(image);
  }
  std::string File(const std::vector<BYTE>& content) {
    // Numbered by the files written so far. As each path is added to the list below, no name comes
    // up twice in a test, and TearDown knows what to delete.
    const std::string path = folder_ + "\\p" + std::to_string(files_.size()) + ".bmp";
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
    // Opened without sharing, so the file must be closed before the component can read it.
    CloseHandle(file);
    files_.push_back(path);
    return path;
  }
  // The colour in the middle of each picture, drawn into a memory DC.
  static std::vector<COLORREF> Colors(HIMAGELIST list) {
    std::vector<COLORREF> colors;
    int width = 0, height = 0;
    ImageList_GetIconSize(list, &width, &height);
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    // Made to match the screen and not the memory DC: a new memory DC holds a monochrome bitmap,
    // and a target compatible with it would lose the colours.
    HBITMAP target = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ old = SelectObject(memory, target);
    for (int i = 0; i < ImageList_GetImageCount(list); ++i) {
      ImageList_Draw(list, i, memory, 0, 0, ILD_NORMAL);
      colors.push_back(GetPixel(memory, width / 2, height / 2));
    }
    // The target has to be out of the DC before it can be deleted.
    SelectObject(memory, old);
    DeleteObject(target);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return colors;
  }
  static std::string Size(HIMAGELIST list) {
    int width = 0, height = 0;
    ImageList_GetIconSize(list, &width, &height);
    return std::to_string(width) + "x" + std::to_string(height);
  }

  std::string folder_;
  std::vector<std::string> files_;
};

TEST_F(ImageLists, PicturesTakeTheListSize) {
  auto* images = Make<CAbbildungsliste>();
  ASSERT_TRUE(images->InsertPictureFile(Picture(32, 32, kRed).c_str()));
  EXPECT_EQ(Size(images->List()), "32x32");
  // The first picture has fixed the list's size at 32 by 32, so this smaller one must be brought
  // to that size instead of changing it.
  ASSERT_TRUE(images->InsertPictureFile(Picture(16, 16, kGreen).c_str()));
  EXPECT_EQ(ImageList_GetImageCount(images->List()), 2);
  EXPECT_EQ(Size(images->List()), "32x32");
  EXPECT_TRUE(IsIssuedImageList(images->List()));

  auto* fixed = Make<CAbbildungsliste>();
  // Set before the first insertion, so the given 20 by 20 wins over the 32 by 32 of the file.
  fixed->SetSizeMode(kSizeUserDefined, 20, 20);
  ASSERT_TRUE(fixed->InsertPictureFile(Picture(32, 32, kBlue).c_str()));
  EXPECT_EQ(Size(fixed->List()), "20x20");
  EXPECT_EQ(Colors(fixed->List()), std::vector<COLORREF>{kBlue});

  // Files that are no BMP image insert nothing.
  auto* refused = Make<CAbbildungsliste>();
  EXPECT_FALSE(refused->InsertPictureFile(File({'J', 'F', 'I', 'F', 0, 0}).c_str()));
  EXPECT_FALSE(refused->InsertPictureFile(File({}).c_str()));
  EXPECT_FALSE(refused->InsertPictureFile((folder_ + "\\fehlt.bmp").c_str()));
  std::vector<BYTE> truncated;
  {
    HANDLE file = CreateFileA(Picture(8, 8, kRed).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                              nullptr);
    // An 8 by 8 picture takes 54 bytes of headers and 8 * 24 = 192 of pixels. The first 100 bytes
    // therefore hold complete headers but only 46 bytes of pixels, and a check of the headers
    // alone would let the file through.
    truncated.resize(100);
    DWORD read = 0;
    ReadFile(file, truncated.data(), 100, &read, nullptr);
    CloseHandle(file);
  }
  EXPECT_FALSE(refused->InsertPictureFile(File(truncated).c_str()));
  // After four refusals there must still be no list at all, not an empty one.
  EXPECT_EQ(refused->List(), nullptr);
  EXPECT_EQ(refused->Count(), 0);
}

TEST_F(ImageLists, InsertAfterTheSelectedAndDeleteTheSelected) {
  auto* images = Make<CAbbildungsliste>();
  for (COLORREF color : {kRed, kGreen, kBlue})
    ASSERT_TRUE(images->InsertPictureFile(Picture(8, 8, color).c_str()));
  EXPECT_EQ(Colors(images->List()), (std::vector<COLORREF>{kRed, kGreen, kBlue}));
  // An inserted picture becomes the selected one, so the next goes in behind it. That gives red,
  // green, blue in this order, with the selection on the third.
  EXPECT_EQ(images->Scroll().position, 3);
  // Removes blue, the selected third picture; the selection moves back to green at position 2.
  images->DeleteSelectedPicture();
  EXPECT_EQ(Colors(images->List()), (std::vector<COLORREF>{kRed, kGreen}));
  EXPECT_EQ(images->Scroll().position, 2);

  images->DeleteSelectedPicture();
  // Deleting the last picture gives up the list itself, so List() is null again and the two inputs
  // send 0 as handle and 0 as count.
  images->DeleteSelectedPicture();
  EXPECT_EQ(images->List(), nullptr);
  Pulse(images, CAbbildungsliste::kInputSendList);
  Pulse(images, CAbbildungsliste::kInputSendCount);
  EXPECT_EQ(Sent(), "2=0 3=0");
}

TEST_F(ImageLists, StoredStripRoundTripAndDamagedBlocks) {
  auto* images = Make<CAbbildungsliste>();
  for (COLORREF color : {kRed, kGreen, kBlue})
    ASSERT_TRUE(images->InsertPictureFile(Picture(24, 24, color).c_str()));
  const std::vector<BYTE> saved = SavedState(*images);
  auto* loaded = Make<CAbbildungsliste>();
  ASSERT_EQ(loaded->LoadState(saved.data(), static_cast<int>(saved.size())), 0);
  EXPECT_EQ(loaded->Count(), 3);
  EXPECT_EQ(Size(loaded->List()), "24x24");
  EXPECT_EQ(Colors(loaded->List()), (std::vector<COLORREF>{kRed, kGreen, kBlue}));
  // Storing the loaded list again must give the same bytes, so loading may not alter the strip or
  // the rectangles.
  EXPECT_EQ(SavedState(*loaded), saved);

  // Builds a stored block by hand, in the order the loader expects: four 0xFF bytes, the version
  // text, count, mode, width, height and position, then the strip and one rectangle for each
  // picture. A field moved or resized here no longer fits the format.
  auto block = [&](const std::vector<BYTE>& strip, std::vector<RECT> rects) {
    std::vector<BYTE> bytes(4, 0xFF);
    // Sixteen bytes are the fifteen characters of the text and its closing zero.
    AppendRecord(&bytes, "Version 01.0000", 16);
    // Five rectangles are announced as ten, so the loader has to stop at the end of the data and
    // not at the count.
    const std::int16_t count = static_cast<std::int16_t>(rects.size() + 5);  // claims more than follow
    const std::int32_t mode = 1;
    // Position 9 lies beyond the pictures of all the cases; after loading it must be no higher
    // than the number of pictures kept.
    const std::int16_t size = 24, position = 9;
    AppendRecord(&bytes, &count, 2);
    AppendRecord(&bytes, &mode, 4);
    AppendRecord(&bytes, &size, 2);
    AppendRecord(&bytes, &size, 2);
    AppendRecord(&bytes, &position, 2);
    AppendRecord(&bytes, strip.data(), static_cast<int>(strip.size()));
    for (const RECT& rect : rects)
      AppendRecord(&bytes, &rect, sizeof rect);
    return bytes;
  };
  std::vector<BYTE> strip;
  {
    // At 48 by 24 the strip has room for exactly two pictures of 24 by 24.
    HANDLE file = CreateFileA(Picture(48, 24, kGreen).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              0, nullptr);
    strip.resize(GetFileSize(file, nullptr));
    DWORD read = 0;
    ReadFile(file, strip.data(), static_cast<DWORD>(strip.size()), &read, nullptr);
    CloseHandle(file);
  }
  struct Case {
    const char* name;
    std::vector<BYTE> bytes;
    int count;
  };
  // Of the five rectangles only the first two lie within the width of 48: the third ends at 64,
  // the fourth starts at -5 and the last is empty. The strip cut to 70 bytes keeps its 54 bytes of
  // headers and just 16 of pixels, so no picture comes of it.
  const Case cases[] = {
      {"rectangles inside and outside the strip",
       block(strip, {{0, 0, 24, 24}, {24, 0, 48, 24}, {40, 0, 64, 24}, {-5, 0, 19, 24}, {0, 0, 0, 0}}), 2},
      {"strip that is no picture", block({'x', 'y', 'z'}, {{0, 0, 24, 24}}), 0},
      {"strip cut short", block(std::vector<BYTE>(strip.begin(), strip.begin() + 70), {{0, 0, 24, 24}}), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* read = Make<CAbbildungsliste>();
    read->LoadState(c.bytes.data(), static_cast<int>(c.bytes.size()));
    EXPECT_EQ(read->Count(), c.count);
    // The component's own count and that of the real list must agree; where nothing was read there
    // may be no list to ask.
    EXPECT_EQ(read->List() ? ImageList_GetImageCount(read->List()) : 0, c.count);
    EXPECT_LE(read->Scroll().position, c.count);
  }
}

TEST_F(ImageLists, SheetSendsTheNewListOnOkAndKeepsTheOldOnCancel) {
  auto* images = Make<CAbbildungsliste>();
  for (COLORREF color : {kRed, kGreen})
    ASSERT_TRUE(images->InsertPictureFile(Picture(8, 8, color).c_str()));
  // Kept to tell whether the sheet replaced the list: Cancel must leave this very handle in place,
  // OK must not.
  HIMAGELIST before = images->List();
  {
    DialogDriver driver([&](HWND sheet, int) {
      HWND page = CurrentPage(sheet);
      // The size choice is locked while the list holds pictures. The tests below that click it
      // start from an empty list.
      EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, IDC_IL_USERSIZE)));
      Click(page, IDC_IL_DELETE);
      // The page counts one picture less while the component still has both after Cancel, so the
      // page works on a list of its own.
      EXPECT_EQ(Text(GetDlgItem(page, IDC_IL_COUNT)), "1");
      PressSheetButton(sheet, PSBTN_CANCEL);
      return true;
    });
    PropertiesCommand(images);
    EXPECT_TRUE(driver.Found());
  }
  EXPECT_EQ(images->List(), before);
  EXPECT_EQ(images->Count(), 2);
  EXPECT_EQ(Colors(images->List()), (std::vector<COLORREF>{kRed, kGreen}));
  EXPECT_EQ(Sent(), "");

  {
    DialogDriver driver([&](HWND sheet, int) {
      HWND page = CurrentPage(sheet);
      // Selects red, the first picture, so the deletion that follows leaves green.
      Click(page, IDC_IL_PREVIEW1);
      Click(page, IDC_IL_DELETE);
      EXPECT_EQ(GetFocus(), GetDlgItem(page, IDC_IL_PREVIEW1));  // the selected picture has the focus
      PressSheetButton(sheet, PSBTN_OK);
      return true;
    });
    PropertiesCommand(images);
  }
  ASSERT_NE(images->List(), before);
  // The old handle is withdrawn once the new list takes its place. A receiver therefore has to
  // change over to the handle sent on output 2.
  EXPECT_FALSE(IsIssuedImageList(before));
  EXPECT_TRUE(IsIssuedImageList(images->List()));
  EXPECT_EQ(Colors(images->List()), std::vector<COLORREF>{kGreen});
  EXPECT_EQ(Sent(), "2=" + std::to_string(reinterpret_cast<INT_PTR>(images->List())));
  // One report for both rounds: OK counts as a change, Cancel does not.
  EXPECT_EQ(changedReports_, 1);
}

TEST_F(ImageLists, ATypedSizeCountsOnceItsFieldIsLeft) {
  auto* images = Make<CAbbildungsliste>();
  {
    DialogDriver driver([&](HWND sheet, int) {
      HWND page = CurrentPage(sheet);
      Click(page, IDC_IL_USERSIZE);
      const int fields[] = {IDC_IL_WIDTH, IDC_IL_HEIGHT};
      for (const int field : fields) {
        SetDlgItemTextA(page, field, "20");
        // Setting the text does not move the focus, so the notice that the field was left is sent
        // by hand. The page takes over the typed number on this notice.
        SendMessageA(page, WM_COMMAND, MAKEWPARAM(field, EN_KILLFOCUS), reinterpret_cast<LPARAM>(GetDlgItem(page, field)));
      }
      // The picture inserted next on the page takes the typed size.
      EXPECT_TRUE(images->InsertPictureFile(Picture(32, 32, kBlue).c_str()));
      EXPECT_EQ(Size(images->List()), "20x20");
      PressSheetButton(sheet, PSBTN_OK);
      return true;
    });
    PropertiesCommand(images);
    EXPECT_TRUE(driver.Found());
  }
  EXPECT_EQ(images->Width(), 20);
  EXPECT_EQ(images->Height(), 20);
}

TEST_F(ImageLists, SizeFieldsAreCheckedWhenTheSheetIsApplied) {
  auto* images = Make<CAbbildungsliste>();
  {
    DialogDriver driver([&](HWND sheet, int step) {
      HWND page = CurrentPage(sheet);
      // The callback runs twice: returning false has the driver call it again with the next step,
      // returning true ends its work.
      if (step == 0) {
        Click(page, IDC_IL_USERSIZE);
        // A width of 1 is too small and makes OK fail, although the height of 30 is acceptable.
        SetDlgItemTextA(page, IDC_IL_WIDTH, "1");
        SetDlgItemTextA(page, IDC_IL_HEIGHT, "30");
        PressSheetButton(sheet, PSBTN_OK);  // refused: the sheet stays
        return false;
      }
      EXPECT_TRUE(IsWindow(sheet));
      // Only the width is corrected. The 30 typed in the first step must still stand in its field,
      // which gives 40 by 30 in the end.
      SetDlgItemTextA(page, IDC_IL_WIDTH, "40");
      PressSheetButton(sheet, PSBTN_OK);
      return true;
    });
    PropertiesCommand(images);
  }
  EXPECT_EQ(images->SizeMode(), kSizeUserDefined);
  EXPECT_EQ(images->Width(), 40);
  EXPECT_EQ(images->Height(), 30);
}

}  // namespace
