/*
 * Runs the dialog control wrappers against real Windows controls. A wrapper is built from a dialog
 * handle and a control id, and its calls act on the window found under that id. The fixture makes
 * a new host window with four controls for each test, so no items or styles carry over. The tests
 * fix what callers may rely on: neutral answers when the control does not exist, and searches that
 * return the first match.
 */
#include <gtest/gtest.h>

#include <string>

#include "DialogControl.h"
#include "base/Handles.h"
#include "testing/framework/HostWindow.h"

namespace {

using namespace tolq;

// No control is created under kMissing, so a lookup with it finds nothing.
enum { kEdit = 101, kList = 102, kCombo = 103, kCheck = 104, kMissing = 199 };

// A stand-in dialog: a hidden window with one control of each kind.
class DialogControls : public ::testing::Test {
 protected:
  DialogControls() {
    Add("EDIT", kEdit, ES_AUTOHSCROLL);
    Add("LISTBOX", kList, 0);
    Add("COMBOBOX", kCombo, CBS_DROPDOWNLIST);
    Add("BUTTON", kCheck, BS_AUTOCHECKBOX);
  }
  HWND dialog() const { return host_.hwnd(); }

 private:
  void Add(const char* cls, int id, DWORD style) {
    // For a child window the menu argument carries the control id, which is how a dialog lookup by
    // id finds it.
    CreateWindowExA(0, cls, "", WS_CHILD | WS_VISIBLE | style, 0, 0, 100, 100, host_.hwnd(),
                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
  }
  tolq::testing::HostWindow host_;
};

TEST_F(DialogControls, MissingControlAnswersNeutrally) {
  CVEdit edit(dialog(), kMissing);
  CVListbox list(dialog(), kMissing);
  CVComboBox combo(dialog(), kMissing);
  EXPECT_EQ(edit.GetHwnd(), nullptr);
  EXPECT_EQ(edit.GetText(), nullptr);
  EXPECT_EQ(edit.GetTextLength(), 0);
  EXPECT_EQ(edit.SetSel(0, 1), 0);
  EXPECT_EQ(edit.SetFocus(), nullptr);
  EXPECT_EQ(list.AddString("a"), 0);
  EXPECT_EQ(list.GetCount(), 0);
  // Selections and searches answer -1, because 0 would be a valid index. Counts and item data
  // answer 0.
  EXPECT_EQ(list.GetCurSel(), -1);
  EXPECT_EQ(list.FindItemData(0), -1);
  EXPECT_EQ(list.DeleteString(0), -1);
  EXPECT_EQ(list.GetItemData(0), 0);
  EXPECT_EQ(combo.AddString("a"), 0);
  EXPECT_EQ(combo.GetCount(), 0);
  EXPECT_EQ(combo.GetCurSel(), -1);
  EXPECT_EQ(combo.FindItemData(0), -1);
  EXPECT_EQ(combo.GetText(0), nullptr);
  // These calls return nothing to check. The test is that they come back without a window behind
  // them.
  edit.Show(false);
  edit.Enable(false);
  list.ResetContent();
}

TEST_F(DialogControls, EditTextIsNullWhenEmpty) {
  CVEdit edit(dialog(), kEdit);
  // Null means empty as well as missing, so callers must test the pointer before they use the
  // text.
  EXPECT_EQ(edit.GetText(), nullptr);
  edit.SetText("abc");
  EXPECT_EQ(edit.GetTextLength(), 3);
  ASSERT_NE(edit.GetText(), nullptr);
  EXPECT_STREQ(edit.GetText(), "abc");
  edit.SetText("");
  EXPECT_EQ(edit.GetText(), nullptr);
  edit.LimitText(2);
  edit.SetText("xyz");  // WM_SETTEXT is not limited; typing is
  EXPECT_STREQ(edit.GetText(), "xyz");
}

TEST_F(DialogControls, FindItemDataGivesTheFirstMatch) {
  CVListbox list(dialog(), kList);
  CVComboBox combo(dialog(), kCombo);
  // The value 7 sits at 2 and 5, so a search that ran backwards or kept the last match would give
  // 5.
  const int data[] = {10, 20, 7, 30, 40, 7};
  for (int i = 0; i < 6; ++i) {
    std::string text = "item " + std::to_string(i);
    // Neither list has a sort style, so AddString appends and index i is the item just added.
    list.AddString(text.c_str());
    list.SetItemData(i, data[i]);
    combo.AddString(text.c_str());
    combo.SetItemData(i, data[i]);
  }
  EXPECT_EQ(list.GetCount(), 6);
  EXPECT_EQ(list.FindItemData(7), 2);
  EXPECT_EQ(list.FindItemData(99), -1);
  EXPECT_EQ(combo.FindItemData(7), 2);
  EXPECT_STREQ(combo.GetText(3), "item 3");
  EXPECT_STREQ(combo.GetText(17), "item 3");  // no such item: the buffer stays

  EXPECT_EQ(list.InsertString(0, "first"), 0);
  // The insertion at the front moved the first 7 from index 2 to 3.
  EXPECT_EQ(list.FindItemData(7), 3);
  // Deleting returns the number of items left, here 7 - 1, not a success flag.
  EXPECT_EQ(list.DeleteString(0), 6);
  list.SetCurSel(4);
  EXPECT_EQ(list.GetCurSel(), 4);
  combo.SetCurSel(1);
  EXPECT_EQ(combo.GetCurSel(), 1);
  list.ResetContent();
  combo.ResetContent();
  EXPECT_EQ(list.GetCount(), 0);
  EXPECT_EQ(combo.GetCount(), 0);
}

// A derived list wrapper's own item data is what FindItemData searches.
TEST_F(DialogControls, FindItemDataUsesTheVirtualGetItemData) {
  struct Doubled : CVListbox {
    using CVListbox::CVListbox;
    int GetItemData(int index) override { return 2 * CVListbox::GetItemData(index); }
  } list(dialog(), kList);
  list.AddString("a");
  list.AddString("b");
  list.SetItemData(0, 3);
  list.SetItemData(1, 4);
  // The stored 3 and 4 read as 6 and 8 through the override. So 8 is found at index 1, and the raw
  // 4 is not found.
  EXPECT_EQ(list.FindItemData(8), 1);
  EXPECT_EQ(list.FindItemData(4), -1);
}

TEST_F(DialogControls, ShowClearsAndSetsTheVisibleStyle) {
  CVCheckbox check(dialog(), kCheck);
  check.Show(false);
  // Reads the style bit itself. IsWindowVisible also looks at the parents and would stay false
  // under a hidden host.
  EXPECT_EQ(GetWindowLongA(check.GetHwnd(), GWL_STYLE) & WS_VISIBLE, 0);
  check.Show(true);
  EXPECT_NE(GetWindowLongA(check.GetHwnd(), GWL_STYLE) & WS_VISIBLE, 0);
  check.Enable(false);
  EXPECT_FALSE(IsWindowEnabled(check.GetHwnd()));
}

TEST_F(DialogControls, ButtonCheckState) {
  CVCheckbox check(dialog(), kCheck);
  check.SetCheck(BST_CHECKED);
  // The state can hold further bits such as focus or pushed, so just the check bit is compared.
  EXPECT_EQ(check.GetState() & BST_CHECKED, BST_CHECKED);
  check.SetCheck(BST_UNCHECKED);
  EXPECT_EQ(check.GetState() & BST_CHECKED, 0);
  CVButton missing(dialog(), kMissing);
  EXPECT_EQ(missing.GetState(), 0);
}

}  // namespace
