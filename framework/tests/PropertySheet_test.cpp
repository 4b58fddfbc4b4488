/*
 * Shows real property sheets through CPropertySheets::ShowPropertyPage and checks which callbacks
 * a component receives. Component appends pages built from PageTemplate and logs the calls in its
 * Calls struct, which the tests read once the sheet has closed. While the sheet is open, the steps
 * handed to SheetDriver press buttons and switch pages. They share captured handles, so the step
 * that fills driver.sheet has to come before those that use it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <ostream>
#include <vector>

#include "PropertySheet.h"
#include "testing/framework/SheetDriver.h"

namespace {

using tolq::CPropertySheets;
using tolq::testing::FindThreadSheet;
using tolq::testing::SheetDriver;

constexpr int kEditId = 1001;
using tolq::testing::kSheetApplyButton;

// An in-memory page template: a child dialog with one edit field.
std::vector<WORD> PageTemplate() {
  std::vector<WORD> t(sizeof(DLGTEMPLATE) / 2);
  // dlg points into the vector's storage. The header has to be filled in completely before the
  // first insert, which may reallocate and leave the pointer dangling.
  auto* dlg = reinterpret_cast<DLGTEMPLATE*>(t.data());
  dlg->style = WS_CHILD | WS_DISABLED | WS_CAPTION;
  dlg->cdit = 1;
  dlg->cx = 150;
  dlg->cy = 80;
  // Nine header words and these three make 12, an even count, so with this header no padding word
  // is added. Without DS_SETFONT in the style, no font fields follow the title.
  t.insert(t.end(), {0, 0, 0});  // no menu, default class, no title
  if (t.size() % 2)
    t.push_back(0);  // items start on a DWORD boundary
  DLGITEMTEMPLATE item{};
  item.style = WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL;
  item.x = 10, item.y = 10, item.cx = 100, item.cy = 12;
  item.id = kEditId;
  const WORD* words = reinterpret_cast<const WORD*>(&item);
  t.insert(t.end(), words, words + sizeof item / 2);
  t.insert(t.end(), {0xFFFF, 0x0081, 0, 0});  // class EDIT, no text, no creation data
  return t;
}

struct Calls {
  int copy = 0, freeCopy = 0, restore = 0, apply = 0;
  std::vector<HWND> initialised;
  std::vector<UINT> messages;          // what ProcessWindowMessage saw
  std::vector<UINT> notifications;     // WM_NOTIFY codes it saw
};

// A component with a number of pages built from PageTemplate.
class Component : public CPropertySheets {
 public:
  explicit Component(int pages, DLGPROC ownProc = nullptr) : pages_(pages), ownProc_(ownProc) {}
  Calls calls;
  int acceptApply = 1;
  int refuseLeaving = 0;  // how many times leaving a page is refused

 protected:
  void CopyProperties() override { ++calls.copy; }
  void FreeCopiedProperties() override { ++calls.freeCopy; }
  // Appends pages_ records behind those the base class leaves. *cPages is the index of the first
  // new record, so it is raised last: with 0 records from the base and pages_ at 2, records 0 and
  // 1 are filled and the count becomes 2. The array grows by realloc, so it has to be null or come
  // from the malloc family.
  void InsertPropertySheets(PROPSHEETPAGE** sheets, int* cPages) override {
    CPropertySheets::InsertPropertySheets(sheets, cPages);
    *sheets = static_cast<PROPSHEETPAGE*>(std::realloc(*sheets, sizeof(PROPSHEETPAGE) * (*cPages + pages_)));
    for (int i = 0; i < pages_; ++i) {
      PROPSHEETPAGE& p = (*sheets)[*cPages + i];
      std::memset(&p, 0, sizeof p);
      p.dwSize = 48;  // the records components have always filled in
      p.dwFlags = PSP_DLGINDIRECT | PSP_USETITLE;
      p.pResource = reinterpret_cast<const DLGTEMPLATE*>(template_.data());
      p.pszTitle = i == 0 ? "Eins" : "Zwei";
      p.pfnDlgProc = i == 0 ? ownProc_ : nullptr;
      p.lParam = reinterpret_cast<LPARAM>(this);
    }
    *cPages += pages_;
  }

 public:
  void OnInitDialog(HWND page) override { calls.initialised.push_back(page); }
  // Logs before deciding, so a refused notification is counted too. refuseLeaving counts down:
  // with 1, the first attempt to leave is refused and the second goes through.
  int ProcessWindowMessage(HWND page, UINT msg, WPARAM wParam, LPARAM lParam) override {
    calls.messages.push_back(msg);
    if (msg == WM_NOTIFY) {
      UINT code = reinterpret_cast<NMHDR*>(lParam)->code;
      calls.notifications.push_back(code);
      if (code == static_cast<UINT>(PSN_KILLACTIVE) && refuseLeaving > 0) {
        --refuseLeaving;
        return RefuseToLeavePage(page);
      }
    }
    return 0;
  }
  int OnApplyDialog(HWND) override {
    ++calls.apply;
    return acceptApply;
  }
  void RestoreProperties() override { ++calls.restore; }

 private:
  int pages_;
  DLGPROC ownProc_;
  std::vector<WORD> template_ = PageTemplate();
};

HWND CurrentPage(HWND sheet) { return reinterpret_cast<HWND>(SendMessageA(sheet, PSM_GETCURRENTPAGEHWND, 0, 0)); }

// Sends the page the EN_CHANGE that an edit sends its parent, without altering the text. This is a
// single WM_COMMAND.
void TypeInto(HWND page) {
  HWND edit = GetDlgItem(page, kEditId);
  SendMessageA(page, WM_COMMAND, MAKEWPARAM(kEditId, EN_CHANGE), reinterpret_cast<LPARAM>(edit));
}

// Sheet options are static and would carry over into the next test, so the destructor clears them,
// also after a failed ASSERT.
class SheetHost : public ::testing::Test {
 protected:
  ~SheetHost() override { CPropertySheets::SetSheetOptions(0); }
};

TEST_F(SheetHost, RefusedApplyKeepsThePageAndCancelRestoresOnce) {
  Component c(2);
  c.acceptApply = 0;
  HWND page = nullptr;
  // Both start as the opposite of what is expected, so a step that does not run makes the test
  // fail.
  bool applyEnabledBefore = true, applyEnabledAfter = false;
  LONG_PTR applyResult = -1;
  SheetDriver driver({
      [&] {
        page = c.calls.initialised.at(0);
        driver.sheet = GetParent(page);
        applyEnabledBefore = IsWindowEnabled(GetDlgItem(driver.sheet, kSheetApplyButton));
        TypeInto(page);
        applyEnabledAfter = IsWindowEnabled(GetDlgItem(driver.sheet, kSheetApplyButton));
      },
      [&] { SendMessageA(driver.sheet, PSM_PRESSBUTTON, PSBTN_OK, 0); },
      [&] { applyResult = GetWindowLongPtrA(page, DWLP_MSGRESULT); },
      [&] { SendMessageA(driver.sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0); },
  });
  EXPECT_LE(c.ShowPropertyPage(nullptr, "Eigenschaften"), 0);
  EXPECT_FALSE(applyEnabledBefore);
  EXPECT_TRUE(applyEnabledAfter);
  EXPECT_GE(c.calls.apply, 1);
  EXPECT_EQ(applyResult, PSNRET_INVALID_NOCHANGEPAGE);
  EXPECT_EQ(c.calls.restore, 1);
  EXPECT_EQ(c.calls.copy, 1);
  EXPECT_EQ(c.calls.freeCopy, 1);
  EXPECT_EQ(CPropertySheets::OpenProvider(), nullptr);
  // Without the forwarding option the activation notifications stay with the framework;
  // other notifications (here the reset after Cancel) reach the component.
  EXPECT_EQ(c.calls.notifications, std::vector<UINT>{static_cast<UINT>(PSN_RESET)});
  // The WM_COMMAND comes from TypeInto and the WM_NOTIFY from the reset, so neither the activation
  // of the page nor the refused apply was passed on.
  EXPECT_EQ(c.calls.messages, (std::vector<UINT>{WM_COMMAND, WM_NOTIFY}));
}

TEST_F(SheetHost, ForwardingOptionLetsAPageRefuseToBeLeft) {
  CPropertySheets::SetSheetOptions(CPropertySheets::kForwardAllPageMessages | CPropertySheets::kNoApplyButton);
  Component c(2);
  // The first PSM_SETCURSEL is refused and the second succeeds. Each result is read in the step
  // after the request.
  c.refuseLeaving = 1;
  HWND first = nullptr, afterRefusal = nullptr, afterSecondTry = nullptr;
  SheetDriver driver({
      [&] {
        first = c.calls.initialised.at(0);
        driver.sheet = GetParent(first);
        SendMessageA(first, WM_USER + 7, 1, 2);
        SendMessageA(driver.sheet, PSM_SETCURSEL, 1, 0);
      },
      [&] {
        afterRefusal = CurrentPage(driver.sheet);
        SendMessageA(driver.sheet, PSM_SETCURSEL, 1, 0);
      },
      [&] {
        afterSecondTry = CurrentPage(driver.sheet);
        SendMessageA(driver.sheet, PSM_PRESSBUTTON, PSBTN_OK, 0);
      },
  });
  c.ShowPropertyPage(nullptr, "Kreuzverteiler");
  EXPECT_EQ(afterRefusal, first);
  ASSERT_EQ(c.calls.initialised.size(), 2u);
  EXPECT_EQ(afterSecondTry, c.calls.initialised[1]);
  EXPECT_EQ(GetDlgItem(driver.sheet, kSheetApplyButton), nullptr);
  EXPECT_EQ(c.calls.apply, 2);  // both pages were created, both accept
  EXPECT_EQ(c.calls.restore, 0);
  const std::vector<UINT>& n = c.calls.notifications;
  auto count = [&](int code) { return std::count(n.begin(), n.end(), static_cast<UINT>(code)); };
  // One activation for each page shown, and one refused and one accepted attempt to leave the
  // first page. PSN_APPLY is missing even with forwarding on, because applying goes through
  // OnApplyDialog.
  EXPECT_GE(count(PSN_SETACTIVE), 2);
  EXPECT_GE(count(PSN_KILLACTIVE), 2);
  EXPECT_EQ(count(PSN_APPLY), 0);
  EXPECT_NE(std::find(c.calls.messages.begin(), c.calls.messages.end(), WM_USER + 7u), c.calls.messages.end());
}

TEST_F(SheetHost, NoPagesStillCopiesAndFrees) {
  Component c(0);
  EXPECT_EQ(c.ShowPropertyPage(nullptr, "Leer"), 0);
  EXPECT_EQ(c.calls.copy, 1);
  EXPECT_EQ(c.calls.freeCopy, 1);
}

// Returns TRUE for WM_INITDIALOG, which lets the dialog manager set the focus, and FALSE
// otherwise, which leaves the message to default handling.
INT_PTR CALLBACK OwnPageProc(HWND, UINT msg, WPARAM, LPARAM) {
  static int initialised;
  if (msg == WM_INITDIALOG)
    SetPropA(GetActiveWindow(), "own", reinterpret_cast<HANDLE>(++initialised));
  return msg == WM_INITDIALOG;
}

TEST_F(SheetHost, PageWithItsOwnProcedureKeepsIt) {
  Component c(2, OwnPageProc);
  HWND second = nullptr;
  SheetDriver driver({
      [&] {
        // The first page runs its own procedure: the component never saw it initialised.
        EXPECT_TRUE(c.calls.initialised.empty());
        // There is no initialised page whose parent could be taken here, so the sheet is looked up
        // through the thread.
        driver.sheet = FindThreadSheet();
        SendMessageA(driver.sheet, PSM_SETCURSEL, 1, 0);
      },
      [&] {
        second = CurrentPage(driver.sheet);
        SendMessageA(driver.sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
      },
  });
  c.ShowPropertyPage(nullptr, "Eigene");
  ASSERT_EQ(c.calls.initialised.size(), 1u);
  EXPECT_EQ(c.calls.initialised[0], second);
}

}  // namespace
