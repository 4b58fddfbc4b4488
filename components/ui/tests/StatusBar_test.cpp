// The status bar component on the stand-in view host: parts and their texts through the
// inputs, simple mode, the stored parts and the parts page.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DialogComponentFixture.h"
#include "StatusBar.h"
#include "UiRes.h"

namespace {
using tolq::ui::testing::DialogComponentFixture;
using tolq::ui::testing::SavedState;
using namespace tolq::ui;

// The helpers drive the bar through its inputs and read the result back from the native control
// with SB_ messages, so a test can compare the window with what Parts() stores. Part numbers sent
// through the inputs count from 1, while Shown and Parts() count from 0: part 2 is Shown(bar, 1).
class StatusBars : public DialogComponentFixture {
 protected:
  // Clears the recorded outputs after the set-up, so a later check of Sent() sees nothing from
  // placing the bar or setting its widths.
  CStatusleiste* MultiPart(std::vector<std::int32_t> widths) {
    auto* bar = Place<CStatusleiste>(2);
    Widths(bar, widths);
    outputs_.clear();
    return bar;
  }
  // A count of -1 takes the number of widths given; a count from 0 up is passed as it stands, so a
  // test can send 0.
  void Widths(CStatusleiste* bar, std::vector<std::int32_t> widths, std::int32_t count = -1) {
    const std::int32_t size = count >= 0 ? count : static_cast<std::int32_t>(widths.size());
    IntArrayInput input{1, &size, widths.data()};
    Input(bar, CStatusleiste::kInputSetParts, &input);
  }
  // An explicit length goes out unchanged even when it exceeds the text, which lets a test claim
  // 500 characters for a text of four.
  void PartText(CStatusleiste* bar, int part, const char* text, int length = -1) {
    PartTextInput input{part, length >= 0 ? length : static_cast<int>(std::strlen(text)), text};
    Input(bar, CStatusleiste::kInputSetPartText, &input);
  }
  // SB_GETPARTS returns the number of parts and fills in right edges, not widths, so widths of
  // 100, 50 and 80 read back as 100, 150 and 230.
  static std::vector<int> Edges(CStatusleiste* bar) {
    int edges[300] = {};
    const int count = static_cast<int>(SendMessageA(bar->GetObjectWindow(SHELL_VIEW), SB_GETPARTS, 300,
                                                    reinterpret_cast<LPARAM>(edges)));
    return std::vector<int>(edges, edges + count);
  }
  // SB_GETTEXTA takes no buffer size, so the buffer must have room for the longest text read; a
  // part keeps at most 255 characters.
  static std::string Shown(CStatusleiste* bar, int index) {
    char text[1024] = {};
    SendMessageA(bar->GetObjectWindow(SHELL_VIEW), SB_GETTEXTA, index, reinterpret_cast<LPARAM>(text));
    return text;
  }
};

TEST_F(StatusBars, PartsFromTheWidthArray) {
  auto* bar = MultiPart({100, 50, 80});
  EXPECT_EQ(Edges(bar), (std::vector<int>{100, 150, 230}));
  PartText(bar, 2, "x");
  // Sending the same widths again still rebuilds the parts, which drops the "x" just set.
  Widths(bar, {100, 50, 80});
  EXPECT_EQ(Shown(bar, 1), "");  // new parts start empty

  // Counts outside 1 to 255 and missing arrays change nothing.
  Widths(bar, {}, 0);
  // One more than the largest count accepted, so the three parts from before must stand.
  Widths(bar, std::vector<std::int32_t>(256, 5));
  // One dimension is announced, but the size and element pointers are both null.
  IntArrayInput noElements{1, nullptr, nullptr};
  Input(bar, CStatusleiste::kInputSetParts, &noElements);
  IntArrayInput noDimensions{0, nullptr, nullptr};
  Input(bar, CStatusleiste::kInputSetParts, &noDimensions);
  EXPECT_EQ(Edges(bar), (std::vector<int>{100, 150, 230}));
  EXPECT_EQ(bar->Parts().size(), 3u);
}

TEST_F(StatusBars, PartTextsAndTheirAnswers) {
  auto* bar = MultiPart({100, 50, 80});
  const std::string longText(300, 'y');
  struct Case {
    const char* name;
    int part;
    std::string text;
    int length;        // -1: the text's own
    int askedPart;
    const char* shown; // the answer on output 3, null: nothing sent
  };
  // The cases share one bar, so a text set by one is still there for the next. "part 0 ignored"
  // expects part 1 to be empty and therefore has to run before "cut to 255" fills it.
  const Case cases[] = {
      {"second part", 2, "x", -1, 2, "x"},
      {"part 0 ignored", 0, "nein", -1, 1, ""},
      {"part beyond the parts", 4, "nein", -1, 4, ""},
      {"length word beyond the text", 3, "kurz", 500, 3, "kurz"},
      {"cut to 255", 1, longText, -1, 1, nullptr},
      {"asked part 0", 1, "a", -1, 0, nullptr},
      {"asked part 257", 1, "a", -1, 257, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    outputs_.clear();
    PartText(bar, c.part, c.text.c_str(), c.length);
    Integer(bar, CStatusleiste::kInputGetPartText, c.askedPart);
    // Parts 1 to 256 get an answer even where the bar has no such part: part 4 of three answers
    // with an empty text, while 0 and 257 send nothing.
    if (c.askedPart < 1 || c.askedPart > 256) {
      EXPECT_EQ(Sent(), "");
    } else if (c.shown) {
      EXPECT_EQ(Sent(), std::string("3=") + c.shown);
    } else {
      // A null expected text with an asked part in range leads here: 300 characters went in and
      // 255 come back.
      EXPECT_EQ(Sent(), "3=" + std::string(255, 'y'));
    }
  }
}

TEST_F(StatusBars, SimpleModeTakesEveryPartTextAndAnswersLongTexts) {
  auto* bar = MultiPart({100, 50});
  PartText(bar, 1, "eins");
  // "0" turns simple mode on and "1" turns it off, as the SB_ISSIMPLE checks show.
  SetProperty(bar, kPropSimple, "0");
  EXPECT_TRUE(SendMessageA(bar->GetObjectWindow(SHELL_VIEW), SB_ISSIMPLE, 0, 0));
  // The bar has two parts, yet a text for part 7 is taken: in simple mode it becomes the simple
  // text, and the stored part texts stay as they were.
  PartText(bar, 7, "einfach");
  EXPECT_STREQ(bar->GetPropertyText(kPropSimpleText), "einfach");
  EXPECT_EQ(bar->Parts()[0].text, "eins");

  // A simple text far longer than any fixed buffer is answered whole.
  const std::string huge(5000, 's');
  SetProperty(bar, kPropSimpleText, huge.c_str());
  outputs_.clear();
  Integer(bar, CStatusleiste::kInputGetPartText, 1);
  EXPECT_EQ(Sent(), "3=" + huge);

  SetProperty(bar, kPropSimple, "1");
  EXPECT_FALSE(SendMessageA(bar->GetObjectWindow(SHELL_VIEW), SB_ISSIMPLE, 0, 0));
  EXPECT_EQ(Shown(bar, 0), "eins");
  EXPECT_EQ(Edges(bar), (std::vector<int>{100, 150}));
}

TEST_F(StatusBars, StoredPartsRoundTripAndDamagedBlocks) {
  // The negative width must keep its sign through saving and loading.
  auto* bar = MultiPart({100, -20, 80});
  PartText(bar, 1, "links");
  PartText(bar, 3, std::string(255, 'r').c_str());
  const std::vector<BYTE> saved = SavedState(*bar);
  auto* loaded = Place<CStatusleiste>(2);
  ASSERT_EQ(loaded->LoadState(saved.data(), static_cast<int>(saved.size())), 0);
  ASSERT_EQ(loaded->Parts().size(), 3u);
  EXPECT_EQ(loaded->Parts()[1].width, -20);
  EXPECT_EQ(Shown(loaded, 0), "links");
  EXPECT_EQ(SavedState(*loaded), saved);

  std::vector<BYTE> damaged(4, 0xFF);
  AppendRecord(&damaged, "Version 01.0000", 16);
  const std::int16_t count = 200;  // far more parts than follow
  AppendRecord(&damaged, &count, 2);
  const std::int16_t width = 70;
  AppendRecord(&damaged, &width, 2);
  // No terminator ends this text, so the loader has to go by a length; it keeps 255 of the 400
  // characters.
  const std::string unterminated(400, 'u');
  AppendRecord(&damaged, unterminated.data(), static_cast<int>(unterminated.size()));
  auto* read = Place<CStatusleiste>(2);
  read->LoadState(damaged.data(), static_cast<int>(damaged.size()));
  // Of the 200 parts announced, the one whose width and text are present is kept.
  ASSERT_EQ(read->Parts().size(), 1u);
  EXPECT_EQ(read->Parts()[0].width, 70);
  EXPECT_EQ(read->Parts()[0].text, std::string(255, 'u'));
}

TEST_F(StatusBars, PartsPageInsertsDeletesAndCancelRestores) {
  auto* bar = Place<CStatusleiste>(1);
  {
    DialogDriver driver([&](HWND sheet, int step) {
      // The first step turns to the second page (index 1) and returns false, so that the controls
      // are used in a later step, when that page is current.
      if (step == 0) {
        SendMessageA(sheet, PSM_SETCURSEL, 1, 0);
        return false;
      }
      HWND page = CurrentPage(sheet);
      EXPECT_EQ(Text(GetDlgItem(page, IDC_SB_PARTNUMBER)), "0");
      EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, IDC_SB_PARTTEXT)));
      Click(page, IDC_SB_INSERT);
      EXPECT_EQ(Text(GetDlgItem(page, IDC_SB_PARTNUMBER)), "1");
      EXPECT_EQ(Text(GetDlgItem(page, IDC_SB_PARTWIDTH)), "100");
      SetDlgItemTextA(page, IDC_SB_PARTTEXT, "Teil");
      Click(page, IDC_SB_INSERT);
      Click(page, IDC_SB_DELETE);
      // Two inserts and two deletes leave no part, so the number returns to 0 and the delete
      // button is disabled.
      Click(page, IDC_SB_DELETE);
      EXPECT_EQ(Text(GetDlgItem(page, IDC_SB_PARTNUMBER)), "0");
      EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, IDC_SB_DELETE)));
      Click(page, IDC_SB_INSERT);
      SetDlgItemTextA(page, IDC_SB_PARTWIDTH, "60");
      PressSheetButton(sheet, PSBTN_OK);
      return true;
    });
    PropertiesCommand(bar);
    EXPECT_TRUE(driver.Found());
  }
  ASSERT_EQ(bar->Parts().size(), 1u);
  EXPECT_EQ(bar->Parts()[0].width, 60);
  EXPECT_EQ(Edges(bar), std::vector<int>{60});

  {
    DialogDriver driver([&](HWND sheet, int step) {
      if (step == 0) {
        SendMessageA(sheet, PSM_SETCURSEL, 1, 0);
        return false;
      }
      HWND page = CurrentPage(sheet);
      Click(page, IDC_SB_INSERT);
      Click(page, IDC_SB_INSERT);
      // Cancel must drop both inserted parts and leave the single part of width 60 that OK kept
      // before.
      PressSheetButton(sheet, PSBTN_CANCEL);
      return true;
    });
    PropertiesCommand(bar);
  }
  ASSERT_EQ(bar->Parts().size(), 1u);
  EXPECT_EQ(Edges(bar), std::vector<int>{60});
}

}  // namespace
