// The start-screen component: the popup's place, the mouse capture it takes and gives back,
// one popup per component, and the stored picture.
#include <windows.h>

#include <gtest/gtest.h>

#include <commctrl.h>

#include <string>
#include <vector>

#include "base/BmpImage.h"
#include "DialogComponentFixture.h"
#include "StartScreen.h"

namespace {
using tolq::ui::testing::DialogComponentFixture;
using tolq::ui::testing::SavedState;
using namespace tolq::ui;

TEST(StartScreenPlace, CentredOnTheScreen) {
  const RECT place = StartScreenRect(1024, 768, 400, 300);
  EXPECT_EQ(place.left, 312);
  EXPECT_EQ(place.top, 234);
  EXPECT_EQ(place.right - place.left, 400);
  EXPECT_EQ(place.bottom - place.top, 300);
}

class StartScreens : public DialogComponentFixture {
 protected:
  void TearDown() override {
    DeleteFileA(path_.c_str());
    DialogComponentFixture::TearDown();
  }
  // A BMP file of the size (each call replaces the file).
  const char* PictureFile(int width, int height) {
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = width;
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = 24;
    std::vector<BYTE> bits(static_cast<std::size_t>((width * 3 + 3) & ~3) * height, 0x40);
    const std::vector<BYTE> image = tolq::BuildBmpImage(&header, sizeof header, bits.data(), bits.size());
    char base[MAX_PATH] = {};
    GetTempPathA(sizeof base, base);
    path_ = std::string(base) + "tolq_start_" + std::to_string(GetCurrentProcessId()) + ".bmp";
    HANDLE file = CreateFileA(path_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(file, image.data(), static_cast<DWORD>(image.size()), &written, nullptr);
    CloseHandle(file);
    return path_.c_str();
  }
  std::string path_;
};

TEST_F(StartScreens, PopupHoldsTheCaptureUntilAClick) {
  auto* start = Make<CStartScreen>(2);
  Text(start, CStartScreen::kInputLoad, PictureFile(40, 30));
  SetCapture(host());
  Pulse(start, CStartScreen::kInputShow);
  HWND popup = start->Popup();
  ASSERT_TRUE(IsWindow(popup));
  RECT rect{};
  GetWindowRect(popup, &rect);
  const RECT expected = StartScreenRect(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), 40, 30);
  EXPECT_EQ(rect.left, expected.left);
  EXPECT_EQ(rect.top, expected.top);
  EXPECT_EQ(rect.right - rect.left, 40);
  EXPECT_EQ(GetCapture(), popup);

  Pulse(start, CStartScreen::kInputShow);  // the same popup again
  EXPECT_EQ(start->Popup(), popup);
  SendMessageA(popup, WM_KEYDOWN, 'A', 0);  // a plain key does not end it
  EXPECT_TRUE(IsWindow(popup));
  SendMessageA(popup, WM_LBUTTONDOWN, 0, 0);
  EXPECT_FALSE(IsWindow(popup));
  EXPECT_EQ(GetCapture(), host());
  ReleaseCapture();

  // Without a capture before, closing releases it; deleting the component closes its popup.
  Pulse(start, CStartScreen::kInputShow);
  popup = start->Popup();
  SendMessageA(popup, WM_SYSKEYDOWN, VK_F4, 0);
  EXPECT_EQ(GetCapture(), nullptr);
  Pulse(start, CStartScreen::kInputShow);
  popup = start->Popup();
  elements_.clear();
  EXPECT_FALSE(IsWindow(popup));
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(StartScreens, UnreadablePicturesOpenNoPopupAndStoredPictureRoundTrips) {
  auto* start = Make<CStartScreen>(2);
  StringDatum missing{5, "fehlt"};
  Deliver(start, CStartScreen::kInputLoad, &missing);
  StringDatum nullText{3, nullptr};
  Deliver(start, CStartScreen::kInputLoad, &nullText);
  EXPECT_TRUE(start->Data().empty());

  // Made without a host: no placeholder picture either.
  CStartScreen bare;
  bare.Show();
  EXPECT_EQ(bare.Popup(), nullptr);

  EXPECT_TRUE(start->LoadBitmapFile(PictureFile(12, 8)));
  const std::vector<BYTE> saved = SavedState(*start);
  auto* loaded = Make<CStartScreen>();
  ASSERT_EQ(loaded->LoadState(saved.data(), static_cast<int>(saved.size())), 0);
  EXPECT_EQ(loaded->Width(), 12);
  EXPECT_EQ(loaded->Height(), 8);
  EXPECT_EQ(SavedState(*loaded), saved);
}

// The picture chosen while the sheet is open shows at once; Cancel gives the picture back
// that the component had before the sheet opened, OK keeps the new one and reports the change.
TEST_F(StartScreens, SheetCancelGivesThePictureBackAndOkKeepsTheNewOne) {
  struct Case {
    const char* name;
    int button;
    int width, height;  // of the picture afterwards
    int changes;
  };
  const Case cases[] = {{"Cancel", PSBTN_CANCEL, 40, 30, 0}, {"OK", PSBTN_OK, 12, 8, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* start = Make<CStartScreen>(2);
    ASSERT_TRUE(start->LoadBitmapFile(PictureFile(40, 30)));
    const std::vector<BYTE> before = start->Data();
    changedReports_ = 0;
    int shownWidth = 0;
    {
      DialogDriver driver([&](HWND sheet, int) {
        // What the page's load button does once the file is chosen.
        EXPECT_TRUE(start->LoadBitmapFile(PictureFile(12, 8)));
        shownWidth = start->Width();
        PressSheetButton(sheet, c.button);
        return true;
      });
      PropertiesCommand(start);
      EXPECT_TRUE(driver.Found());
    }
    EXPECT_EQ(shownWidth, 12);
    EXPECT_EQ(start->Width(), c.width);
    EXPECT_EQ(start->Height(), c.height);
    EXPECT_EQ(start->Data() == before, c.button == PSBTN_CANCEL);
    EXPECT_EQ(changedReports_, c.changes);
    // The popup shows the picture kept.
    Pulse(start, CStartScreen::kInputShow);
    ASSERT_NE(start->Popup(), nullptr);
    RECT shown{};
    GetWindowRect(start->Popup(), &shown);
    EXPECT_EQ(shown.right - shown.left, c.width);
    SendMessageA(start->Popup(), WM_LBUTTONDOWN, MK_LBUTTON, 0);  // closes it, giving the capture back
  }
}

}  // namespace
