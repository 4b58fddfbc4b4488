// The list field's columns page under a user's mouse: the column up-down clicked through the
// system's input queue, as the control itself reports its changes to the page.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <string>

#include "testing/framework/MessagePump.h"
#include "testing/framework/UserInput.h"
#include "ListField.h"
#include "ReportFixture.h"

namespace {

using namespace tolq::rept;
using namespace tolq::rept::testing;

// Time in which a second step of one click would have come.
constexpr DWORD kSettleMs = 300;

class ListFieldClicks : public ReportFixture {
 protected:
  bool ShowViews() const override { return false; }
};

std::string ControlText(HWND page, int id) {
  char text[256] = {};
  GetDlgItemTextA(page, id, text, sizeof text);
  return text;
}

TEST_F(ListFieldClicks, EachClickOnTheColumnUpDownMovesOneColumn) {
  CListenfeld* field = Place<CListenfeld>();
  Sheet(field, [&](HWND page) {
    HWND upDown = GetDlgItem(page, IDC_REPT_LIST_UPDOWN);
    RECT arrows{};
    GetWindowRect(upDown, &arrows);
    const LONG x = (arrows.left + arrows.right) / 2, quarter = (arrows.bottom - arrows.top) / 4;
    const POINT up{x, arrows.top + quarter}, down{x, arrows.bottom - 1 - quarter};
    ASSERT_EQ(WindowFromPoint(up), upDown) << "the up-down is covered";
    const auto index = [&] { return ControlText(page, IDC_REPT_LIST_INDEX); };
    struct Step {
      POINT arrow;
      int column;
    };
    for (const Step& step : {Step{up, 2}, Step{up, 3}, Step{down, 2}}) {
      SCOPED_TRACE(step.column);
      const std::string before = index();
      tolq::testing::Click(step.arrow);
      ASSERT_TRUE(tolq::testing::PumpUntil([&] { return index() != before; })) << "the click did not reach the up-down";
      tolq::testing::PumpUntil([] { return false; }, kSettleMs);
      EXPECT_EQ(index(), std::to_string(step.column));
      EXPECT_EQ(SendMessageA(upDown, UDM_GETPOS32, 0, 0), step.column);
      // The page edits the column it shows.
      EXPECT_EQ(ControlText(page, IDC_REPT_LIST_TITLE), "Titel " + std::to_string(step.column));
    }
  });
}

}  // namespace
