// The sound page in a real property sheet with the real open-file box, driven through
// messages from a thread timer (no focus needed): a file chosen in the box, the check boxes
// changed, then the sheet cancelled or confirmed.
#include <windows.h>
#include <commctrl.h>
#include <prsht.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "MMFixture.h"
#include "MMRes.h"
#include "testing/framework/ModalTimer.h"
#include "testing/framework/SheetDriver.h"
#include "Sound.h"

namespace tolq::mm {
namespace {

using tolq::testing::FindThreadDialog;

// Runs the steps in order from a thread timer, each until it answers true; after
// `timeoutMs` every visible window of the thread is closed so that the test ends.
class ConditionDriver {
 public:
  using Step = std::function<bool()>;
  static constexpr UINT kTickMs = 50;
  static constexpr DWORD kGiveUpMs = 60000;
  ConditionDriver(std::vector<Step> steps, DWORD timeoutMs = kGiveUpMs)
      : steps_(std::move(steps)), timer_([this] { return Tick(); }, kTickMs, tolq::testing::ModalGroup::kAlone, timeoutMs) {}
  bool Finished() const { return at_ == steps_.size(); }
  size_t Reached() const { return at_; }

 private:
  bool Tick() {
    if (at_ < steps_.size() && steps_[at_]())
      ++at_;
    return !Finished();
  }
  std::vector<Step> steps_;
  size_t at_ = 0;
  tolq::testing::ModalTimer timer_;  // last: starts ticking
};

std::string Text(HWND page, int id) {
  char text[MAX_PATH + 16] = {};
  GetDlgItemTextA(page, id, text, sizeof text);
  return text;
}

constexpr int kFileNameCombo = 0x47C;  // the open-file box's name field (cmb13)

TEST(SoundPage, ChosenFileAndFlagsAreTakenOnOkAndRestoredOnCancel) {
  testing::TempFolder folder;
  const std::vector<BYTE> first = testing::Wave8(100), second = testing::Wave8(300, 8000, 5);
  const std::string firstPath = folder.Write("erster.wav", first), secondPath = folder.Write("zweiter.wav", second);
  for (bool confirm : {false, true}) {
    SCOPED_TRACE(confirm ? "OK" : "Abbrechen");
    CSound sound;
    sound.SetFileName(firstPath);
    sound.MutableSettings().embedded = true;
    sound.MutableSettings().bytes = first;
    HWND page = nullptr;
    std::string shownAfterChoice;
    ConditionDriver driver({
        [&] {
          const HWND sheet = tolq::testing::FindThreadSheet();
          if (!sheet)
            return false;
          page = reinterpret_cast<HWND>(SendMessageA(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
          EXPECT_EQ(Text(page, IDC_MM_NAME), "intern (" + firstPath + ")");
          EXPECT_FALSE(IsDlgButtonChecked(page, IDC_MM_REFERENCE));
          PostMessageA(page, WM_COMMAND, MAKEWPARAM(IDC_MM_CHOOSE, BN_CLICKED),
                       reinterpret_cast<LPARAM>(GetDlgItem(page, IDC_MM_CHOOSE)));
          return true;
        },
        [&] {
          const HWND box = FindThreadDialog("Sound w\xE4hlen");
          if (!box)
            return false;
          SetDlgItemTextA(box, kFileNameCombo, secondPath.c_str());
          PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(box, IDOK)));
          return true;
        },
        [&] {
          if (FindThreadDialog("Sound w\xE4hlen"))
            return false;
          shownAfterChoice = Text(page, IDC_MM_NAME);
          SendDlgItemMessageA(page, IDC_MM_LOOP, BM_CLICK, 0, 0);
          SendDlgItemMessageA(page, IDC_MM_ASYNC, BM_CLICK, 0, 0);
          PostMessageA(GetParent(page), PSM_PRESSBUTTON, confirm ? PSBTN_OK : PSBTN_CANCEL, 0);
          return true;
        },
    });
    sound.OpenProperties();
    ASSERT_TRUE(driver.Finished()) << "the steps ended at step " << driver.Reached();
    EXPECT_EQ(shownAfterChoice, "intern (" + secondPath + ")");
    const SoundSettings& s = sound.Settings();
    EXPECT_EQ(s.name, confirm ? secondPath : firstPath);
    EXPECT_EQ(s.loop, confirm);
    EXPECT_EQ(s.async, !confirm);
    EXPECT_TRUE(s.embedded);
    EXPECT_EQ(s.bytes, confirm ? second : first);
  }
}

}  // namespace
}  // namespace tolq::mm
