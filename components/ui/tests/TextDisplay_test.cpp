/*
 * Drives the text display components through inputs, properties and mouse messages, and checks
 * what comes out: the window's place, the outputs sent, the pixels painted and the stored block.
 * Tests on the fixture place a display in a host window in run mode 1 (editing) or 2 (running),
 * which decides whether a move lasts. The block test works on bare objects without a window, where
 * colours have to be copied between property and colour entry by explicit calls.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <array>
#include <string>

#include "Catalogue.h"
#include "TextDisplay.h"
#include "UiFixture.h"

namespace {
using tolq::ui::testing::SavedState;
using tolq::ui::testing::UiFixture;
using namespace tolq::ui;

class TextDisplays : public UiFixture {
 protected:
  // Converts from screen to host client coordinates, the ones a move record uses, so both can be
  // compared directly.
  RECT PlacedRect(HWND window) const {
    RECT rect;
    GetWindowRect(window, &rect);
    MapWindowPoints(HWND_DESKTOP, host(), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
  }
  void Move(CUIComponent* display, MoveRecord record) { Input(display, kFirstOwnInput + 1, &record); }
  // RDW_UPDATENOW makes the window erase and paint before the call returns, so the pixel read
  // shows the current properties.
  COLORREF Pixel(HWND window, int x, int y) {
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    tolq::WindowDc dc(window);
    return GetPixel(dc.get(), x, y);
  }
};

TEST_F(TextDisplays, MovedDisplayStaysOnlyWhileRunning) {
  struct Case {
    const char* name;
    int runMode;
    bool stays;
  };
  const Case cases[] = {{"editing", 1, false}, {"running", 2, true}};
  // A move record holds position and size, a RECT holds edges: 10, 10, 50, 20 gives right 10 + 50
  // = 60 and bottom 10 + 20 = 30.
  const RECT moved{10, 10, 60, 30};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* display = Place<CText>(c.runMode);
    HWND window = display->GetObjectWindow(SHELL_VIEW);
    const RECT placed = PlacedRect(window);
    Move(display, {10, 10, 50, 20});
    EXPECT_TRUE(EqualRect(&moved, std::array<RECT, 1>{PlacedRect(window)}.data()));
    // The move takes effect at once in both modes; drawing is what puts the window back to its
    // placed rectangle while editing.
    display->OnDraw(SHELL_VIEW, nullptr, nullptr);
    display->OnDraw(SHELL_VIEW, nullptr, nullptr);
    const RECT after = PlacedRect(window);
    EXPECT_EQ(EqualRect(&after, &moved) != 0, c.stays);
    if (!c.stays) {
      EXPECT_TRUE(EqualRect(&after, &placed));
    }
    EXPECT_EQ(display->Moved(), c.stays);
  }
  // Running, moved, then back to editing: the move is forgotten.
  auto* display = Place<CText>(2);
  Move(display, {10, 10, 50, 20});
  // The switch to editing clears the moved state by itself, without a draw in between.
  SetRunMode(display, 1);
  EXPECT_FALSE(display->Moved());
}

TEST_F(TextDisplays, NegativeSizesMakeAnEmptyWindow) {
  auto* display = Place<CText>(2);
  // Negative width and height count as 0. The rectangle stays in screen coordinates here because
  // sizes alone are compared.
  Move(display, {5, 5, -40, -10});
  RECT rect;
  GetWindowRect(display->GetObjectWindow(SHELL_VIEW), &rect);
  EXPECT_EQ(rect.right - rect.left, 0);
  EXPECT_EQ(rect.bottom - rect.top, 0);
}

TEST_F(TextDisplays, MouseButtonsSendDeferredPulses) {
  auto* display = Place<CText>(2);
  HWND window = display->GetObjectWindow(SHELL_VIEW);
  SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
  SendMessageA(window, WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
  std::vector<int> order;
  for (const auto& sent : outputs_)
    if (sent.output >= 3) {
      order.push_back(sent.output);
      EXPECT_TRUE(sent.deferred);
    }
  EXPECT_EQ(order, (std::vector<int>{3, 4}));
}

TEST_F(TextDisplays, PaintsBackgroundAndCentredText) {
  auto* display = Place<CText>(2);
  HWND window = display->GetObjectWindow(SHELL_VIEW);
  // Colours are decimal COLORREF values with red in the low byte: 255 is pure red and 65280
  // (0xFF00) pure green.
  SetProperty(display, kPropBackColor, "255");
  SetProperty(display, kPropText, "");
  RECT client;
  GetClientRect(window, &client);
  ASSERT_GT(client.right, 20);
  EXPECT_EQ(Pixel(window, client.right / 2, client.bottom / 2), RGB(255, 0, 0));
  SetProperty(display, kPropTextColor, "65280");
  // The line break must not start a second line: two centred lines would reach more than 10 pixels
  // from the middle row and be counted as outside.
  SetProperty(display, kPropText, "XXXX\nXXXX");
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  tolq::WindowDc dc(window);
  int greenInMiddle = 0, greenOutside = 0;
  const int middle = client.bottom / 2;
  for (int y = 0; y < client.bottom; ++y)
    for (int x = 0; x < client.right; ++x) {
      // Exact comparison skips blended edge pixels, so full green alone counts as text.
      if (GetPixel(dc.get(), x, y) != RGB(0, 255, 0))
        continue;
      if (y == middle)
        ++greenInMiddle;
      if (y < middle - 10 || y > middle + 10)
        ++greenOutside;
    }
  EXPECT_GT(greenInMiddle, 0);
  EXPECT_EQ(greenOutside, 0);
}

TEST_F(TextDisplays, TextInputSetsTheProperty) {
  auto* display = Place<CText2>(2);
  const char text[] = "Neu und mehr";
  // The length of 3 decides, not the terminator, so "Neu" is taken from the longer text.
  StringDatum datum{3, text};
  Input(display, kFirstOwnInput, &datum);
  EXPECT_STREQ(display->GetPropertyText(kPropText), "Neu");
  // The value 1 is no readable address, so this input must not use it as a pointer.
  Input(display, kFirstOwnInput + 2, reinterpret_cast<void*>(1));  // repaint: no crash, no output
  EXPECT_TRUE(OutputsOf(3).empty());
}


TEST(TextDisplayBlocks, RoundTripAndOlderDisplayBlocks) {
  CText2 writer;
  writer.SetPropertyById(kPropText, 5, "Hallo");
  writer.Colors().SetEntryColor(1, RGB(0, 0, 255));
  // Copies colour entry 1 into the property, so the block carries blue, which reads back as RGB(0,
  // 0, 255) = 16711680.
  writer.ColorToProperty(kPropBackColor, 1);
  const std::vector<BYTE> block = SavedState(writer);
  CText2 reader;
  ASSERT_EQ(reader.LoadState(block.data(), static_cast<int>(block.size())), 0);
  EXPECT_STREQ(reader.GetPropertyText(kPropText), "Hallo");
  EXPECT_EQ(reader.GetIntProperty(kPropBackColor), static_cast<int>(RGB(0, 0, 255)));
  EXPECT_EQ(SavedState(reader), block);
  // A first display's block read by the second display: the same texts and colours.
  CText older;
  older.SetPropertyById(kPropText, 3, "Alt");
  older.SetPropertyById(kPropBackColor, 5, "65280");
  // The opposite direction: the property's 65280 goes into colour entry 1 and has to be there
  // before the block is saved.
  older.PropertyToColor(kPropBackColor, 1);
  const std::vector<BYTE> olderBlock = SavedState(older);
  CText2 fromOlder;
  ASSERT_EQ(fromOlder.LoadState(olderBlock.data(), static_cast<int>(olderBlock.size())), 0);
  EXPECT_STREQ(fromOlder.GetPropertyText(kPropText), "Alt");
  EXPECT_EQ(fromOlder.GetIntProperty(kPropBackColor), 65280);
}

}  // namespace
