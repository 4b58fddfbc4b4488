// Combo boxes and list boxes on the stand-in view host: insert modes, sorting, the holding
// list, selections made with the keyboard and the mouse, and their stored blocks.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Catalogue.h"
#include "ComboBox.h"
#include "ControlFixture.h"
#include "testing/framework/GuardedBuffer.h"
#include "ListBox.h"
#include "StateRecords.h"
#include "framework/WindowMap.h"

namespace {
using tolq::ui::testing::ControlFixture;
using tolq::ui::testing::IntRecord;
using tolq::ui::testing::Record;
using tolq::ui::testing::SavedState;
using tolq::ui::testing::TextRecord;
using tolq::ui::testing::VersionRecord;
using tolq::ui::testing::Seen;
using tolq::ui::testing::SeenItem;
using namespace tolq::ui;

constexpr int kInputInsert = 7, kInputDelete = 8, kInputDeleteAll = 9, kInputMode = 10;
// Numbers 11 and 12 differ between the two kinds: 11 counts the items of a combo box but asks a
// list box for its selected items. A test that serves both has to choose the input by class.
constexpr int kComboInputCount = 11, kComboInputSelect = 12;
constexpr int kListInputSelected = 11, kListInputCount = 12, kListInputSelect = 13;
constexpr int kNoDatum = 0;

// Drives a list through its inputs and reads the items back from the window that holds them, so
// that the checks see what the control really contains.
class ItemLists : public ControlFixture {
 protected:
  // A placed list whose control does not sort (Sort "0") unless asked.
  template <class C>
  C* PlaceList(const char* sort = "0") {
    C* list = Place<C>(kRunning);
    SetProperty(list, kPropSort, sort);
    // Whatever placing the list and setting its property put out is dropped, so a test counts only
    // the outputs of its own steps.
    seen_.clear();
    return list;
  }

  // The second classes take a record with a datum, the first classes one without, and WithData
  // decides which is sent. Indexes are 1-based. A null text goes out with length 0, because strlen
  // must not be called on it.
  void Insert(CItemList* list, const char* text, int index, int datum = kNoDatum) {
    if (list->WithData()) {
      ItemDataInput input{text ? static_cast<std::int32_t>(std::strlen(text)) : 0, text, index, datum};
      Input(list, kInputInsert, &input);
    } else {
      ItemInput input{text ? static_cast<std::int32_t>(std::strlen(text)) : 0, text, index};
      Input(list, kInputInsert, &input);
    }
  }
  // The address of the parameter is passed, so the value is valid only until this call returns.
  void IntegerInput(CItemList* list, int input, int value) { Input(list, input, &value); }
  // The 1 stands in the pointer argument itself as the pulse's value; it is no address and must
  // not be read through.
  void Pulse(CItemList* list, int input) { Input(list, input, reinterpret_cast<void*>(1)); }
  // Leaves the insert mode at kInsertEnd, so a test that needs another mode has to set it after
  // this call. The data count up from 101 in the order of the texts: in kFive, "c" gets 103. The
  // recorded outputs are cleared at the end.
  void Fill(CItemList* list, const std::vector<std::string>& texts) {
    IntegerInput(list, kInputMode, kInsertEnd);
    int datum = 100;
    for (const std::string& text : texts)
      Insert(list, text.c_str(), 1, ++datum);
    seen_.clear();
  }

  static std::vector<std::string> Items(const CItemList* list) {
    std::vector<std::string> texts;
    for (const ListItem& item : ReadListItems(list->ItemWindow(), list->Messages()))
      texts.push_back(item.text);
    return texts;
  }
  static std::vector<LRESULT> Data(const CItemList* list) {
    std::vector<LRESULT> data;
    for (const ListItem& item : ReadListItems(list->ItemWindow(), list->Messages()))
      data.push_back(item.datum);
    return data;
  }
};

const std::vector<std::string> kFive = {"a", "b", "c", "d", "e"};

// ---------------------------------------------------------------------------------------
// Insert modes
// ---------------------------------------------------------------------------------------
TEST_F(ItemLists, InsertModesOnAnUnsortedListOfFive) {
  // The list boxes must stay behind the combo boxes: the choice of the output number below
  // compares with kList.
  enum Class { kCombo, kCombo2, kList, kList2 };
  struct Case {
    const char* name;
    Class type;
    int mode;
    const char* text;
    int index;
    std::vector<std::string> items;
    // A size of 8 belongs to a text alone, 16 to an item with its text, index and datum.
    std::vector<Seen> reads;  // outputs of the mode-4 read
  };
  const std::vector<std::string> unchanged = kFive;
  // An index past the end appends, but index 0 separates the classes: the first combo box puts the
  // item at the end, the second refuses it, as it refuses negative ones. They also differ in mode
  // 4, where the first combo box needs a text to trigger the read while the second classes answer
  // to an empty one.
  const Case cases[] = {
      {"combo 0 at 3", kCombo, kInsertAtIndex, "x", 3, {"a", "b", "x", "c", "d", "e"}, {}},
      {"combo2 0 at 3", kCombo2, kInsertAtIndex, "x", 3, {"a", "b", "x", "c", "d", "e"}, {}},
      {"list 0 at 3", kList, kInsertAtIndex, "x", 3, {"a", "b", "x", "c", "d", "e"}, {}},
      {"combo 0 at 9 appends", kCombo, kInsertAtIndex, "x", 9, {"a", "b", "c", "d", "e", "x"}, {}},
      {"list2 0 at 9 appends", kList2, kInsertAtIndex, "x", 9, {"a", "b", "c", "d", "e", "x"}, {}},
      {"combo 0 at 0 goes to the end", kCombo, kInsertAtIndex, "x", 0, {"a", "b", "c", "d", "e", "x"}, {}},
      {"combo2 0 at 0 is refused", kCombo2, kInsertAtIndex, "x", 0, unchanged, {}},
      {"combo2 0 at -4 is refused", kCombo2, kInsertAtIndex, "x", -4, unchanged, {}},
      {"combo 1 front", kCombo, kInsertFront, "x", 4, {"x", "a", "b", "c", "d", "e"}, {}},
      {"list2 1 front", kList2, kInsertFront, "x", 4, {"x", "a", "b", "c", "d", "e"}, {}},
      {"combo 2 end", kCombo, kInsertEnd, "x", 1, {"a", "b", "c", "d", "e", "x"}, {}},
      {"list2 2 end", kList2, kInsertEnd, "x", 1, {"a", "b", "c", "d", "e", "x"}, {}},
      {"combo 3 replaces", kCombo, kInsertReplace, "x", 2, {"a", "x", "c", "d", "e"}, {}},
      {"list 3 replaces", kList, kInsertReplace, "x", 2, {"a", "x", "c", "d", "e"}, {}},
      {"combo empty text", kCombo, kInsertAtIndex, "", 2, unchanged, {}},
      {"combo2 null text", kCombo2, kInsertAtIndex, nullptr, 2, unchanged, {}},
      {"combo 4 reads", kCombo, kInsertRead, "x", 1, unchanged, {{CComboBox::kOutputRead, 8, "a", 0, {}, 0, {}}}},
      {"combo2 4 reads with index and datum", kCombo2, kInsertRead, "x", 2, unchanged,
       {{CComboBox::kOutputRead, 16, "", 0, {{"b", 2, 102}}, 0, {}}}},
      {"combo2 4 reads without a text", kCombo2, kInsertRead, "", 1, unchanged,
       {{CComboBox::kOutputRead, 16, "", 0, {{"a", 1, 101}}, 0, {}}}},
      {"list 4 reads on output 7", kList, kInsertRead, "x", 5, unchanged, {{CListbox::kOutputRead, 8, "e", 0, {}, 0, {}}}},
      {"list2 4 reads on output 7", kList2, kInsertRead, "x", 1, unchanged,
       {{CListbox::kOutputRead, 16, "", 0, {{"a", 1, 101}}, 0, {}}}},
      {"combo 4 beyond the list sends nothing", kCombo, kInsertRead, "x", 9, unchanged, {}},
      {"combo2 4 beyond the list sends nothing", kCombo2, kInsertRead, "x", 9, unchanged, {}},
      {"list 4 at 0 sends nothing", kList, kInsertRead, "x", 0, unchanged, {}},
      {"combo 4 needs a text", kCombo, kInsertRead, "", 1, unchanged, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CItemList* list = nullptr;
    switch (c.type) {
      case kCombo: list = PlaceList<CComboBox>(); break;
      case kCombo2: list = PlaceList<CComboBox2>(); break;
      case kList: list = PlaceList<CListbox>(); break;
      case kList2: list = PlaceList<CListbox2>(); break;
    }
    Fill(list, kFive);
    IntegerInput(list, kInputMode, c.mode);
    // The datum 55 differs from the 101 to 105 given by Fill, so a read that returned the datum of
    // the input instead of the stored one would be noticed.
    Insert(list, c.text, c.index, 55);
    EXPECT_EQ(Items(list), c.items);
    // A case that expects no read has no output number of its own. It is taken from the class, 7
    // for list boxes and 4 for combo boxes, so that an unexpected output is still caught.
    const std::vector<Seen> reads = SeenOn(c.reads.empty() ? (c.type >= kList ? 7 : 4) : c.reads[0].output);
    ASSERT_EQ(reads.size(), c.reads.size());
    for (std::size_t i = 0; i < reads.size(); ++i) {
      EXPECT_EQ(reads[i].size, c.reads[i].size);
      EXPECT_EQ(reads[i].text, c.reads[i].text);
      EXPECT_EQ(reads[i].items, c.reads[i].items);
    }
  }
}

TEST_F(ItemLists, InsertedItemsCarryTheirDatum) {
  CItemList* lists[] = {PlaceList<CComboBox2>(), PlaceList<CListbox2>()};
  for (CItemList* list : lists) {
    Fill(list, {"a", "b"});
    IntegerInput(list, kInputMode, kInsertAtIndex);
    Insert(list, "x", 2, 77);
    // At this point the list is "a", "x", "b" with 101, 77 and 102. Replacing the first item has
    // to exchange its datum along with its text, which gives 88, 77, 102.
    IntegerInput(list, kInputMode, kInsertReplace);
    Insert(list, "y", 1, 88);
    EXPECT_EQ(Items(list), (std::vector<std::string>{"y", "x", "b"}));
    EXPECT_EQ(Data(list), (std::vector<LRESULT>{88, 77, 102}));
  }
}

TEST_F(ItemLists, SortedControlsSortWhateverTheIndex) {
  struct Case {
    const char* name;
    bool combo;
    bool second;
    int mode;
    std::vector<std::pair<const char*, int>> inserts;
    std::vector<std::string> items;
  };
  // In the first combo box, "c" at index 1 goes before "b" although the control sorts, because the
  // index is valid; with index 9 the insertion fails and adding finds the sorted place. The second
  // classes give the index no say: "c" at 3 still lands between "b" and "d". Mode 2 differs
  // likewise, as only the second list box sorts there.
  const Case cases[] = {
      // The first classes fall back to adding only when the index fails.
      {"combo adds at the sorted place", true, false, kInsertAtIndex, {{"b", 9}, {"a", 9}}, {"a", "b"}},
      {"combo inserts at a valid index", true, false, kInsertAtIndex, {{"b", 9}, {"c", 1}}, {"c", "b"}},
      {"combo2 always sorts", true, true, kInsertAtIndex, {{"d", 1}, {"b", 1}, {"c", 3}}, {"b", "c", "d"}},
      {"list2 always sorts", false, true, kInsertAtIndex, {{"d", 1}, {"b", 1}, {"c", 3}}, {"b", "c", "d"}},
      {"list end stays at the end", false, false, kInsertEnd, {{"b", 1}, {"a", 1}}, {"b", "a"}},
      {"list2 end takes the sorted place", false, true, kInsertEnd, {{"b", 1}, {"a", 1}}, {"a", "b"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The two branches of ?: have different pointer types, so one is cast to the base class and
    // the other converts to it.
    CItemList* list = c.combo ? (c.second ? static_cast<CItemList*>(PlaceList<CComboBox2>("1")) : PlaceList<CComboBox>("1"))
                              : (c.second ? static_cast<CItemList*>(PlaceList<CListbox2>("1")) : PlaceList<CListbox>("1"));
    IntegerInput(list, kInputMode, c.mode);
    for (auto [text, index] : c.inserts)
      Insert(list, text, index, 1);
    EXPECT_EQ(Items(list), c.items);
  }
}

TEST_F(ItemLists, ChangingSortMakesTheControlAgainWithItsItems) {
  struct Case {
    const char* name;
    CItemList* list;
    const char* sort;
    std::vector<std::string> items;
    std::vector<LRESULT> data;
  };
  // All three lists are placed and filled before the table is built, since the cases hold pointers
  // to them.
  CItemList* combo2 = PlaceList<CComboBox2>();
  CItemList* list2 = PlaceList<CListbox2>();
  CItemList* list = PlaceList<CListbox>();
  // "c", "a", "b" get 101, 102, 103. Sorted by text the data must read 102, 103, 101, which shows
  // that each datum moved with its item.
  for (CItemList* each : {combo2, list2, list})
    Fill(each, {"c", "a", "b"});
  // A hidden list must stay hidden when its window is made again.
  SetProperty(list, kPropVisible, "0");
  const Case cases[] = {
      {"combo2 sorts", combo2, "1", {"a", "b", "c"}, {102, 103, 101}},
      {"list2 sorts", list2, "1", {"a", "b", "c"}, {102, 103, 101}},
      {"hidden list sorts", list, "1", {"a", "b", "c"}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The handle and the visibility have to be read before the property changes, because the
    // change destroys this window.
    HWND before = c.list->GetObjectWindow(SHELL_VIEW);
    const bool visible = IsWindowVisible(before) != FALSE;
    SetProperty(c.list, kPropSort, c.sort);
    HWND after = c.list->GetObjectWindow(SHELL_VIEW);
    EXPECT_NE(after, before);
    EXPECT_FALSE(IsWindow(before));
    // The window map has to know the new handle as well, since the component is looked up by its
    // window.
    EXPECT_EQ(HwndMapLookup(after), c.list);
    EXPECT_EQ(IsWindowVisible(after) != FALSE, visible);
    EXPECT_EQ(Items(c.list), c.items);
    if (c.list->WithData()) {
      EXPECT_EQ(Data(c.list), c.data);
    }
    // Adding now sorts too.
    IntegerInput(c.list, kInputMode, kInsertAtIndex);
    Insert(c.list, "0", 9);
    EXPECT_EQ(Items(c.list).front(), "0");
  }
}

TEST_F(ItemLists, DeleteCountSelectAndMode) {
  CItemList* lists[] = {PlaceList<CComboBox>(), PlaceList<CComboBox2>(), PlaceList<CListbox>(), PlaceList<CListbox2>()};
  for (CItemList* list : lists) {
    SCOPED_TRACE(list->TypeCaption());
    // The cast has to succeed for the second combo box too, as both combo boxes share these input
    // and output numbers.
    const bool combo = dynamic_cast<CComboBox*>(list) != nullptr;
    const int countInput = combo ? kComboInputCount : kListInputCount;
    const int countOutput = combo ? CComboBox::kOutputCount : CListbox::kOutputCount;
    const int selectInput = combo ? kComboInputSelect : kListInputSelect;
    HWND control = list->GetObjectWindow(SHELL_VIEW);
    // This count is sent before Fill, which clears the recorded outputs, so it is not among the
    // two counts checked at the end.
    Pulse(list, countInput);
    Fill(list, kFive);
    // The input is 1-based and the control 0-based: item 4 is index 3.
    IntegerInput(list, selectInput, 4);
    EXPECT_EQ(SendMessageA(control, list->Messages().getSelection, 0, 0), 3);
    IntegerInput(list, kInputDelete, 2);
    EXPECT_EQ(Items(list), (std::vector<std::string>{"a", "c", "d", "e"}));
    // After a deletion the selection stands on the first item; it does not follow "d", which was
    // selected before.
    EXPECT_EQ(SendMessageA(control, list->Messages().getSelection, 0, 0), 0);
    // Positions 9 and 0 lie outside the four remaining items, and neither may remove anything.
    IntegerInput(list, kInputDelete, 9);
    IntegerInput(list, kInputDelete, 0);
    EXPECT_EQ(Items(list).size(), 4u);
    Pulse(list, countInput);
    // Modes run from 0 to 4. A value outside is ignored, and the mode stays at the 2 that Fill had
    // set.
    for (int mode : {5, -1})
      IntegerInput(list, kInputMode, mode);
    EXPECT_STREQ(list->GetPropertyText(kPropInsertMode), "2");
    IntegerInput(list, kInputMode, kInsertRead);
    EXPECT_STREQ(list->GetPropertyText(kPropInsertMode), "4");
    Pulse(list, kInputDeleteAll);
    EXPECT_TRUE(Items(list).empty());
    // Clearing a list that is already empty must do no harm, and the count after it is 0.
    Pulse(list, kInputDeleteAll);
    Pulse(list, countInput);
    const std::vector<Seen> counts = SeenOn(countOutput);
    ASSERT_EQ(counts.size(), 2u);
    EXPECT_EQ(counts[0].value, 4);
    EXPECT_EQ(counts[1].value, 0);
    // Selecting by code reports nothing.
    EXPECT_TRUE(SeenOn(3).empty());
  }
}

TEST_F(ItemLists, AutoFocusLeavesNothingSelected) {
  struct Case {
    const char* name;
    bool combo;
    const char* multiSelect;
  };
  const Case cases[] = {{"combo", true, "0"}, {"list", false, "0"}, {"extended list", false, "1"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CItemList* list = c.combo ? static_cast<CItemList*>(PlaceList<CComboBox2>()) : PlaceList<CListbox2>();
    if (!c.combo)
      SetProperty(list, kPropMultiSelect, c.multiSelect);
    // Set before Fill, so the five items of the preparation are inserted under this property as
    // well as the "x".
    SetProperty(list, kPropAutoFocusAfterInsert, "1");
    Fill(list, kFive);
    IntegerInput(list, kInputMode, kInsertAtIndex);
    Insert(list, "x", 2, 9);
    HWND control = list->GetObjectWindow(SHELL_VIEW);
    EXPECT_EQ(Items(list)[1], "x");
    EXPECT_EQ(Data(list)[1], 9);
    // In an extended list LB_GETCURSEL gives the item with the focus rectangle even when nothing
    // is selected, so there the number of selected items is asked for instead.
    if (c.combo || std::strcmp(c.multiSelect, "0") == 0)
      EXPECT_EQ(SendMessageA(control, list->Messages().getSelection, 0, 0), -1);
    else
      EXPECT_EQ(SendMessageA(control, LB_GETSELCOUNT, 0, 0), 0);
  }
}

// ---------------------------------------------------------------------------------------
// The user's selections
// ---------------------------------------------------------------------------------------
TEST_F(ItemLists, ArrowKeyInAClosedComboSendsTheNewItem) {
  struct Case {
    const char* name;
    bool second;
    std::vector<SeenItem> expected;
    int size;
  };
  // Both combo boxes send text and index; the second adds the datum, which makes the record 16
  // bytes long instead of 12.
  const Case cases[] = {
      {"combo", false, {{"b", 2, 0}}, 12},
      {"combo2", true, {{"b", 2, 102}}, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CItemList* list = c.second ? static_cast<CItemList*>(PlaceList<CComboBox2>()) : PlaceList<CComboBox>();
    Fill(list, kFive);
    // Starting on the first item makes the arrow key arrive at the second. Selecting by input
    // reports nothing, so the single output expected below comes from the key.
    IntegerInput(list, kComboInputSelect, 1);
    HWND control = list->GetObjectWindow(SHELL_VIEW);
    // A closed combo box moves its selection on the arrow key and tells its parent, just as when a
    // user presses it.
    SendMessageA(control, WM_KEYDOWN, VK_DOWN, 0);
    const std::vector<Seen> sent = SeenOn(CComboBox::kOutputSelection);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].size, c.size);
    EXPECT_EQ(sent[0].items, c.expected);
  }
}

TEST_F(ItemLists, LongSelectedItemIsSentWhole) {
  auto* combo = PlaceList<CComboBox2>();
  // 600 characters would be cut by a fixed buffer of 256 or 512, so the comparison shows that the
  // text is sent at its full length.
  const std::string longText(600, 'L');
  Fill(combo, {"a", longText});
  IntegerInput(combo, kComboInputSelect, 1);
  SendMessageA(combo->GetObjectWindow(SHELL_VIEW), WM_KEYDOWN, VK_DOWN, 0);
  const std::vector<Seen> sent = SeenOn(CComboBox::kOutputSelection);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].items[0].text, longText);
}

class ListClicks : public ItemLists {
 protected:
  // The item is 0-based here, unlike in the inputs. The click lands three pixels from the left
  // edge at half the item's height. A failed assertion leaves only this helper, not the test that
  // called it.
  void Click(HWND control, int item, WPARAM keys = 0) {
    RECT shown{};
    GetClientRect(control, &shown);
    // The height of 120 gives the clicked items room inside the client area; in a control that is
    // too small the point would fall outside it.
    if (shown.bottom < 100)  // the stand-in host does not size its controls
      SetWindowPos(control, nullptr, 0, 0, 100, 120, SWP_NOZORDER | SWP_NOMOVE);
    RECT rect{};
    ASSERT_NE(SendMessageA(control, LB_GETITEMRECT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&rect)), LB_ERR);
    const LPARAM at = MAKELPARAM(rect.left + 3, (rect.top + rect.bottom) / 2);
    // Down and up go as a pair: a list box follows the mouse from the press until the release.
    SendMessageA(control, WM_LBUTTONDOWN, MK_LBUTTON | keys, at);
    SendMessageA(control, WM_LBUTTONUP, keys, at);
  }
  // Plays only the second half of a double-click. Windows sends down, up, double-click, up, and
  // the first pair has to come from Click, which also gives the control the size this method
  // relies on.
  void DoubleClick(HWND control, int item) {
    RECT rect{};
    SendMessageA(control, LB_GETITEMRECT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&rect));
    const LPARAM at = MAKELPARAM(rect.left + 3, (rect.top + rect.bottom) / 2);
    SendMessageA(control, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    SendMessageA(control, WM_LBUTTONUP, 0, at);
  }
};

TEST_F(ListClicks, ClickAndControlClickGiveTheSelectedItemsArray) {
  struct Case {
    const char* name;
    bool second;
    int stride;
  };
  const Case cases[] = {{"list", false, 12}, {"list2", true, 16}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CItemList* list = c.second ? static_cast<CItemList*>(PlaceList<CListbox2>()) : PlaceList<CListbox>();
    // Tells the fixture how far apart the elements of the array output lie, 12 bytes without a
    // datum and 16 with one. It has to be set before the output is sent.
    arrayStrides_[CListbox::kOutputSelected] = c.stride;
    SetProperty(list, kPropMultiSelect, "1");
    Fill(list, kFive);
    // The handle is fetched after the selection style is set, because that change makes a new
    // window and an earlier handle would be dead.
    HWND control = list->GetObjectWindow(SHELL_VIEW);
    Click(control, 1);
    // With Ctrl held the item joins the selection instead of replacing it, so items 1 and 4 are
    // both selected.
    Click(control, 4, MK_CONTROL);
    ASSERT_FALSE(SeenOn(CListbox::kOutputSelection).empty());
    EXPECT_EQ(SeenOn(CListbox::kOutputSelection).front().items[0].text, "b");
    // The clicks have sent their own selection outputs; from here on only the answer to the pulse
    // is recorded.
    seen_.clear();
    Pulse(list, kListInputSelected);
    const std::vector<Seen> sent = SeenOn(CListbox::kOutputSelected);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].dimensions, 1);
    const int datum2 = c.second ? 102 : 0, datum5 = c.second ? 105 : 0;
    // The 0-based items 1 and 4 are sent with the 1-based indexes 2 and 5, and in the second class
    // with the data 102 and 105.
    EXPECT_EQ(sent[0].items, (std::vector<SeenItem>{{"b", 2, datum2}, {"e", 5, datum5}}));
  }
}

TEST_F(ListClicks, DoubleClickSendsTheSelectionThenTheItem) {
  auto* list = PlaceList<CListbox2>();
  Fill(list, kFive);
  HWND control = list->GetObjectWindow(SHELL_VIEW);
  Click(control, 2);
  DoubleClick(control, 2);
  ASSERT_FALSE(seen_.empty());
  // Only the first and the last output are compared: the selection must come before the
  // double-click, whatever else is sent between them.
  EXPECT_EQ(seen_.front().output, CListbox::kOutputSelection);
  EXPECT_EQ(seen_.back().output, CListbox::kOutputDoubleClick);
  EXPECT_EQ(seen_.back().items, (std::vector<SeenItem>{{"c", 3, 103}}));
}

TEST_F(ItemLists, SelectedItemsByClassAndSelectionStyle) {
  struct Case {
    const char* name;
    bool second;
    const char* multiSelect;
    std::vector<int> selected;  // 0-based
    std::vector<SeenItem> sent; // empty: nothing sent
  };
  // With single selection the first list box sends nothing even when an item is selected, while
  // the second sends an array of one element. Without a selection neither sends an empty array;
  // the output stays silent.
  const Case cases[] = {
      {"list single", false, "0", {2}, {}},
      {"list2 single", true, "0", {2}, {{"c", 3, 103}}},
      {"list2 single without selection", true, "0", {}, {}},
      {"list extended", false, "1", {1, 4}, {{"b", 2, 0}, {"e", 5, 0}}},
      {"list2 extended", true, "1", {1, 4}, {{"b", 2, 102}, {"e", 5, 105}}},
      {"list extended without selection", false, "1", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CItemList* list = c.second ? static_cast<CItemList*>(PlaceList<CListbox2>()) : PlaceList<CListbox>();
    arrayStrides_[CListbox::kOutputSelected] = c.second ? 16 : 12;
    SetProperty(list, kPropMultiSelect, c.multiSelect);
    Fill(list, kFive);
    HWND control = list->GetObjectWindow(SHELL_VIEW);
    // LB_SETCURSEL works only with single selection and LB_SETSEL only with multiple selection.
    // The latter takes the flag first and the item second, the other way round from what one might
    // expect.
    for (int item : c.selected)
      if (std::strcmp(c.multiSelect, "0") == 0)
        SendMessageA(control, LB_SETCURSEL, static_cast<WPARAM>(item), 0);
      else
        SendMessageA(control, LB_SETSEL, TRUE, item);
    Pulse(list, kListInputSelected);
    const std::vector<Seen> sent = SeenOn(CListbox::kOutputSelected);
    if (c.sent.empty()) {
      EXPECT_TRUE(sent.empty());
      continue;
    }
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].dimensions, 1);
    EXPECT_EQ(sent[0].items, c.sent);
  }
}

TEST_F(ItemLists, MultiSelectMakesTheListAgain) {
  struct Case {
    const char* name;
    bool second;
    bool hidden;
  };
  const Case cases[] = {{"list", false, false}, {"list2", true, false}, {"hidden list2", true, true}};
  // The texts run backwards, so a list that sorted itself while being made again would show up as
  // a changed order.
  const std::vector<std::string> ten = {"j", "i", "h", "g", "f", "e", "d", "c", "b", "a"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CItemList* list = c.second ? static_cast<CItemList*>(PlaceList<CListbox2>()) : PlaceList<CListbox>();
    SetProperty(list, kPropHorizontalScroll, "1");
    if (c.hidden)
      SetProperty(list, kPropVisible, "0");
    Fill(list, ten);
    HWND before = list->GetObjectWindow(SHELL_VIEW);
    // Gives the old window a selection, so that the count of 0 in the new one shows that it is not
    // carried over.
    SendMessageA(before, LB_SETCURSEL, 3, 0);
    // Read while the old window still exists; it is the measure for the data in the new one.
    const std::vector<LRESULT> data = Data(list);
    SetProperty(list, kPropMultiSelect, "1");
    HWND after = list->GetObjectWindow(SHELL_VIEW);
    ASSERT_NE(after, before);
    EXPECT_EQ(HwndMapLookup(after), list);
    EXPECT_TRUE(static_cast<DWORD>(GetWindowLongA(after, GWL_STYLE)) & LBS_EXTENDEDSEL);
    EXPECT_EQ(Items(list), ten);
    EXPECT_EQ(Data(list), data);
    EXPECT_EQ(SendMessageA(after, LB_GETSELCOUNT, 0, 0), 0);
    EXPECT_EQ(IsWindowVisible(after) != FALSE, !c.hidden);
    // The scroll width belongs to the window and not to its style, so a new window starts without
    // it. Only for the second list box is it expected to be set again.
    if (c.second) {
      EXPECT_EQ(SendMessageA(after, LB_GETHORIZONTALEXTENT, 0, 0), kHorizontalExtent);
    }
    SetProperty(list, kPropMultiSelect, "1");
    EXPECT_EQ(list->GetObjectWindow(SHELL_VIEW), after);  // no change, no new window
  }
}

// A sorted list whose items were put at the front stands out of order: making it again for
// the selection style sorts the first list's items anew, while the second list keeps every
// item at its place with its datum.
TEST_F(ItemLists, MultiSelectOnASortedListKeepsOrSortsThePlaces) {
  struct Case {
    const char* name;
    bool second;
    std::vector<std::string> after;
  };
  const Case cases[] = {{"list", false, {"a", "b", "c"}}, {"list2", true, {"c", "b", "a"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CItemList* list = c.second ? static_cast<CItemList*>(PlaceList<CListbox2>("1")) : PlaceList<CListbox>("1");
    // Putting each item at the front does not sort, even in a sorting control: "a", "b", "c" end
    // up as "c", "b", "a".
    IntegerInput(list, kInputMode, kInsertFront);
    int datum = 100;
    for (const char* text : {"a", "b", "c"})
      Insert(list, text, 1, ++datum);
    // The test means something only if the list really stands out of order before the change,
    // hence the assertion.
    ASSERT_EQ(Items(list), (std::vector<std::string>{"c", "b", "a"}));
    const std::vector<LRESULT> data = Data(list);
    SetProperty(list, kPropMultiSelect, "1");
    EXPECT_EQ(Items(list), c.after);
    if (c.second) {
      EXPECT_EQ(Data(list), data);
    }
  }
}

// ---------------------------------------------------------------------------------------
// The holding list of the second combo box
// ---------------------------------------------------------------------------------------
class HoldingList : public ItemLists {
 protected:
  // The component with its view host but no control yet.
  template <class C>
  C* Unplaced(const std::vector<BYTE>& block = {}) {
    // The fixture's components_ takes ownership. The plain pointer stays valid after the move,
    // because the object itself does not change its address.
    auto owned = std::make_unique<C>();
    C* component = owned.get();
    components_.push_back(std::move(owned));
    if (!block.empty()) {  // a stored component is loaded before it meets its views
      EXPECT_EQ(component->LoadState(block.data(), static_cast<int>(block.size())), 0);
    }
    // The host window is made known before the host is attached. This is enough for the second
    // combo box to have its holding list, while the visible control still does not exist.
    HWND hostWindow = host();
    Gui(component, GUIMSG_HOSTWINDOW, SHELL_VIEW, &hostWindow);
    Gui(component, GUIMSG_ATTACHHOST, 0, registry_.Get());
    return component;
  }
  // Takes a component from Unplaced to the state with a control. The host is attached a second
  // time at the end, and the component has to put up with that.
  void Create(CUIComponent* component) {
    HWND hostWindow = host();
    Standard(component, STDMSG_LEVELUP);
    Standard(component, STDMSG_DISPLAYMODE, 1, hostWindow);
    Gui(component, GUIMSG_ATTACHHOST, 0, registry_.Get());
  }
};

TEST_F(HoldingList, ItemsGivenBeforeTheControlAppearInIt) {
  struct Case {
    const char* name;
    bool second;
    std::vector<std::string> items;  // after creation and after a destroy-and-create
    int selection;
  };
  // The first combo box has no place for items before its control exists, so they are lost
  // together with the selection. The second one keeps both in its holding list.
  const Case cases[] = {
      {"combo2 keeps them", true, {"a", "b", "c"}, 1},
      {"combo loses them", false, {}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CItemList* list = c.second ? static_cast<CItemList*>(Unplaced<CComboBox2>()) : Unplaced<CComboBox>();
    // Sorting is turned off before the first item arrives, so the order in the control is the
    // order of insertion.
    list->SetPropertyById(kPropSort, 1, "0");
    IntegerInput(list, kInputMode, kInsertEnd);
    Insert(list, "a", 1, 11);
    Insert(list, "b", 1, 12);
    Insert(list, "c", 1, 13);
    // Selects the 1-based item 2 while there is no control yet; in the control made later it must
    // appear as index 1.
    IntegerInput(list, kComboInputSelect, 2);
    Create(list);
    HWND control = list->GetObjectWindow(SHELL_VIEW);
    ASSERT_TRUE(control);
    EXPECT_EQ(Items(list), c.items);
    EXPECT_EQ(SendMessageA(control, CB_GETCURSEL, 0, 0), c.selection);
    if (c.second) {
      EXPECT_EQ(Data(list), (std::vector<LRESULT>{11, 12, 13}));
    }
    // Destroying the control must hand the second combo box's items, data and selection back to
    // the holding list; otherwise nothing would be there for the next control.
    list->DestroyObjectWindow();
    EXPECT_FALSE(list->GetObjectWindow(SHELL_VIEW));
    // Meanwhile the holding list takes new items.
    Insert(list, "d", 1, 14);
    // The new control takes over "a", "b", "c" together with the "d" added in between, and the
    // selection stays at index 1. The first combo box has nothing to take over and stays empty.
    list->OnCreateWindow();
    std::vector<std::string> expected = c.items;
    if (c.second)
      expected.push_back("d");
    EXPECT_EQ(Items(list), expected);
    EXPECT_EQ(SendMessageA(list->GetObjectWindow(SHELL_VIEW), CB_GETCURSEL, 0, 0), c.selection);
    if (auto* second = dynamic_cast<CComboBox2*>(list)) {
      EXPECT_EQ(Data(list), (std::vector<LRESULT>{11, 12, 13, 14}));
      // The holding list has to be empty after the handover, or its items would enter the next
      // control twice.
      EXPECT_EQ(SendMessageA(second->HoldingList(), CB_GETCOUNT, 0, 0), 0);
    }
  }
}

TEST_F(HoldingList, IsMadeOnceAndGoesWithTheComponent) {
  // Owned here and not by the fixture, so that the test can destroy the component itself and look
  // at the window afterwards.
  auto owned = std::make_unique<CComboBox2>();
  HWND hostWindow = host();
  Gui(owned.get(), GUIMSG_HOSTWINDOW, SHELL_VIEW, &hostWindow);
  Gui(owned.get(), GUIMSG_ATTACHHOST, 0, registry_.Get());
  HWND holding = owned->HoldingList();
  ASSERT_TRUE(IsWindow(holding));
  EXPECT_FALSE(IsWindowVisible(holding));
  // Attaching again must reuse the holding list. A second one would leave the first behind
  // together with the items in it.
  Gui(owned.get(), GUIMSG_ATTACHHOST, 0, registry_.Get());
  EXPECT_EQ(owned->HoldingList(), holding);
  owned.reset();
  EXPECT_FALSE(IsWindow(holding));
}

TEST_F(HoldingList, SavedItemsTakeTheRememberedSelection) {
  std::vector<BYTE> block;
  {
    auto* placed = PlaceList<CComboBox2>();
    SetProperty(placed, kPropSaveContent, "1");
    Fill(placed, {"x", "y", "z"});
    block = SavedState(*placed);
  }
  auto* list = Unplaced<CComboBox2>(block);
  // Neither the control nor its items exist in a window yet. The 3 is remembered and applied once
  // the saved items have been filled in, which gives index 2.
  IntegerInput(list, kComboInputSelect, 3);
  Create(list);
  EXPECT_EQ(Items(list), (std::vector<std::string>{"x", "y", "z"}));
  EXPECT_EQ(SendMessageA(list->GetObjectWindow(SHELL_VIEW), CB_GETCURSEL, 0, 0), 2);
}

// ---------------------------------------------------------------------------------------
// Menus
// ---------------------------------------------------------------------------------------
TEST_F(ItemLists, MenuCommandClearsTheItems) {
  struct Case {
    const char* name;
    bool combo;
    int command;
  };
  // Clearing has a different command number in each menu, 40014 for the combo box and 40012 for
  // the list box.
  const Case cases[] = {{"combo", true, 40014}, {"list", false, 40012}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CItemList* list = c.combo ? static_cast<CItemList*>(PlaceList<CComboBox2>()) : PlaceList<CListbox2>();
    Fill(list, kFive);
    int command = c.command;
    Gui(list, GUIMSG_MENUSELECT, SHELL_VIEW, &command, list->Self());
    EXPECT_TRUE(Items(list).empty());
  }
}

TEST(ItemLines, PageTextSplitsIntoItems) {
  struct Case {
    const char* text;
    std::vector<std::string> items;
  };
  // Empty lines make no items, so a text of line ends alone gives an empty list. A carriage return
  // ends the item, and what follows it up to the line feed is dropped: "a\rb\nc" gives "a" and
  // "c".
  const Case cases[] = {
      {"a\r\n\r\nb\r\n", {"a", "b"}},
      {"", {}},
      {"\r\n\n", {}},
      {"eins\nzwei", {"eins", "zwei"}},
      {"a\rb\nc", {"a", "c"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SplitItemLines(c.text), c.items) << c.text;
  // Each item gets its line end, the last one too. Splitting this text gives the same items back,
  // though an item with an empty text would not survive the way there and back.
  EXPECT_EQ(JoinItemLines({{"a", 0}, {"b", 0}}), "a\r\nb\r\n");
}

TEST(ComboPick, ClosedHeightFollowsTheMapping) {
  struct Case {
    int rectBottom, mapped, client, height;
  };
  // The expected heights follow client * rectBottom / mapped, cut to a whole number: 21 * 120 /
  // 240 is 10.5 and gives 10, and 21 * 120 / 60 gives 42. A negative mapped value counts without
  // its sign, and the height is at least 1. With a mapped value of 0, by which nothing can be
  // divided, the result is 120, the same as rectBottom.
  const Case cases[] = {{120, 120, 21, 21}, {120, 240, 21, 10}, {120, 60, 21, 42}, {120, 120, 0, 1}, {120, -120, 21, 21},
                        {120, 0, 21, 120}};
  for (const Case& c : cases)
    EXPECT_EQ(CComboBox::ClosedPickHeight(c.rectBottom, c.mapped, c.client), c.height)
        << c.rectBottom << " " << c.mapped << " " << c.client;
}

// ---------------------------------------------------------------------------------------
// Stored blocks
// ---------------------------------------------------------------------------------------
// The bytes of a record without its length.
std::vector<BYTE> Payload(const std::vector<BYTE>& record) { return std::vector<BYTE>(record.begin() + 4, record.end()); }

// The records of a block after its head: the first `count` ones, then the rest.
struct Split {
  // Holds the contents only, without the length in front, while Block takes records that still
  // have it.
  std::vector<std::vector<BYTE>> records;
  std::vector<BYTE> rest;
};
// Steps over the four bytes of the head, then reads records of a four-byte length and that many
// bytes. With a length of 3 at offset 4 the next record starts at 11. A block that ends early or
// holds an impossible length stops the walk, so there may be fewer records than asked for and
// callers have to check their number.
Split SplitBlock(const std::vector<BYTE>& block, int count) {
  Split split;
  std::size_t at = 4;
  for (int i = 0; i < count && at + 4 <= block.size(); ++i) {
    std::int32_t length = 0;
    std::memcpy(&length, &block[at], 4);
    // The sign is tested before the cast: a negative length would turn into a huge unsigned
    // number, and the sum could wrap round and pass the check.
    if (length < 0 || at + 4 + static_cast<std::size_t>(length) > block.size())
      break;
    split.records.emplace_back(block.begin() + static_cast<std::ptrdiff_t>(at + 4),
                               block.begin() + static_cast<std::ptrdiff_t>(at + 4 + static_cast<std::size_t>(length)));
    at += 4 + static_cast<std::size_t>(length);
  }
  split.rest.assign(block.begin() + static_cast<std::ptrdiff_t>(at), block.end());
  return split;
}

// Builds what SplitBlock takes apart: the head of four 0xFF bytes, the records with their lengths,
// and then the component block exactly as it was cut off.
std::vector<BYTE> Block(const std::vector<std::vector<BYTE>>& records, const std::vector<BYTE>& base) {
  std::vector<BYTE> block = {0xFF, 0xFF, 0xFF, 0xFF};
  for (const std::vector<BYTE>& record : records)
    block.insert(block.end(), record.begin(), record.end());
  block.insert(block.end(), base.begin(), base.end());
  return block;
}

int Load(CElemObjectUnknown& element, const std::vector<BYTE>& bytes) {
  return element.LoadState(bytes.data(), static_cast<int>(bytes.size()));
}

// The component block of a list (its own records removed), with InsertMode "3".
std::vector<BYTE> BaseBlock() {
  CComboBox2 writer;
  writer.SetPropertyById(kPropInsertMode, 1, "3");
  // A new combo box writes three records of its own: version, colour table and SaveContent. If it
  // saved items, their count and texts would follow, and the cut after three records would fall in
  // the wrong place. InsertMode "3" differs from the default "0", which lets a test see whether
  // this block was reached.
  return SplitBlock(SavedState(writer), 3).rest;
}

TEST(ItemListBlocks, RecordsOfTheSavedItems) {
  struct Case {
    const char* name;
    const char* saveContent;
    std::vector<std::string> items;
    std::vector<std::vector<BYTE>> records;  // after version and colour table
  };
  const Case cases[] = {
      {"not saved", "0", {"a"}, {IntRecord(0)}},
      {"saved empty", "1", {}, {IntRecord(1), IntRecord(0)}},
      {"saved three", "1", {"a", "", "cc"}, {IntRecord(1), IntRecord(3), TextRecord("a"), TextRecord(""), TextRecord("cc")}},
  };
  const std::vector<BYTE> base = VersionRecord(kComponentVersion);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The saved list comes in through a stored block.
    std::vector<std::vector<BYTE>> records = {VersionRecord("Version 01.0003"), Record(nullptr, 0), IntRecord(1),
                                              IntRecord(static_cast<int>(c.items.size()))};
    for (const std::string& item : c.items)
      records.push_back(TextRecord(item));
    CComboBox2 writer;
    ASSERT_EQ(Load(writer, Block(records, BaseBlock())), 0);
    // Set after loading, so that it overrides the 1 in the block. In the first case an item is
    // present and must still not be written.
    writer.SetPropertyById(kPropSaveContent, 1, c.saveContent);
    const std::vector<BYTE> saved = SavedState(writer);
    // Two records for version and colour table, the case's own ones, and one more for the start of
    // the component block. The case with three items has five of its own and so takes eight.
    const Split split = SplitBlock(saved, 2 + static_cast<int>(c.records.size()) + 1);
    ASSERT_EQ(split.records.size(), 3 + c.records.size());
    EXPECT_EQ(split.records[0], Payload(VersionRecord("Version 01.0003")));
    for (std::size_t i = 0; i < c.records.size(); ++i)
      EXPECT_EQ(split.records[2 + i], Payload(c.records[i])) << i;
    // The component's own block follows at once.
    EXPECT_EQ(std::memcmp(split.records.back().data(), kComponentVersion, sizeof kComponentVersion), 0);
    CComboBox2 reader;
    ASSERT_EQ(Load(reader, saved), 0);
    // Equal bytes after loading and saving show that nothing in the block was lost or moved.
    EXPECT_EQ(SavedState(reader), saved);
  }
}

TEST(ItemListBlocks, DamagedAndOlderBlocksLoadWithinTheirRecords) {
  const std::vector<BYTE> base = BaseBlock();
  const std::vector<BYTE> colours = Record(nullptr, 0);
  struct Case {
    const char* name;
    std::vector<std::vector<BYTE>> records;
    std::vector<std::string> saved;  // the first saved items
    bool baseRead;  // InsertMode "3" of the component block arrived (and nothing more was saved)
  };
  // The stored count is only an upper limit: reading ends where the records end, even for
  // 0x7FFFFFFF, and a negative count gives no items. A text without its terminator is limited by
  // the length of its record. Version 1 has neither SaveContent nor items, so the component block
  // follows the colour table directly.
  const Case cases[] = {
      {"count beyond the texts", {VersionRecord("Version 01.0003"), colours, IntRecord(1), IntRecord(1000), TextRecord("a"), TextRecord("b")},
       {"a", "b"}, false},
      {"largest count", {VersionRecord("Version 01.0003"), colours, IntRecord(1), IntRecord(0x7FFFFFFF), TextRecord("a")},
       {"a"}, false},
      {"text without terminator", {VersionRecord("Version 01.0003"), colours, IntRecord(1), IntRecord(1), TextRecord("abc", false)},
       {"abc"}, true},
      {"negative count", {VersionRecord("Version 01.0003"), colours, IntRecord(1), IntRecord(-5)}, {}, true},
      {"short SaveContent record", {VersionRecord("Version 01.0003"), colours, Record("\1", 1)}, {}, true},
      {"version 1 has no items", {VersionRecord("Version 01.0001"), colours}, {}, true},
      {"version 2", {VersionRecord("Version 01.0002"), colours, IntRecord(1), IntRecord(1), TextRecord("alt")}, {"alt"}, true},
      {"unknown version: the component block is still read", {VersionRecord("Version 01.0009")}, {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<BYTE> block = Block(c.records, base);
    // Loads each beginning of the block, from no bytes at all to the whole, into a new component.
    // A cut can fall inside a length, a text or the component block; whichever it is, the result
    // must be 0 or E_FAIL.
    for (std::size_t length = 0; length <= block.size(); ++length) {
      GuardedBuffer guarded(std::vector<BYTE>(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(length)));
      CComboBox2 reader;
      const int result = reader.LoadState(guarded.data(), static_cast<int>(length));
      EXPECT_TRUE(result == 0 || result == E_FAIL) << length;
    }
    CComboBox2 reader;
    ASSERT_EQ(Load(reader, block), 0);
    // A count beyond the texts takes the component block's records as texts: they are
    // read within their bounds, and the component keeps its defaults.
    const std::vector<std::string>& saved = reader.SavedItems();
    // Has to stop the test when it fails, because the next line copies that many items and would
    // run past the end of a shorter list.
    ASSERT_GE(saved.size(), c.saved.size());
    EXPECT_EQ(std::vector<std::string>(saved.begin(), saved.begin() + static_cast<std::ptrdiff_t>(c.saved.size())), c.saved);
    // Only when the component block was read as such is the number of items exact. In the other
    // cases its records have been added behind the expected texts.
    if (c.baseRead) {
      EXPECT_EQ(saved.size(), c.saved.size());
    }
    EXPECT_STREQ(reader.GetPropertyText(kPropInsertMode), c.baseRead ? "3" : "0");
  }
}

TEST(ItemListBlocks, ColoursComeFromTheTableOrTheProperties) {
  // The writer's BackColor disagrees with its colour table.
  struct Case {
    const char* name;
    int type;
    bool fromTable;
  };
  const Case cases[] = {
      {"combo takes its properties", kNumberComboBox, false},
      {"combo2 takes its table", kNumberComboBox2, true},
      {"list takes its table", kNumberListbox, true},
      {"list2 takes its properties", kNumberListbox2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CElemObjectUnknown* made = nullptr;
    // The same pointer is used for both objects. Each is handed to its unique_ptr before the next
    // one is made, so none is lost.
    ASSERT_EQ(CreateUiObject(c.type, &made), S_OK);
    std::unique_ptr<CElemObjectUnknown> writer(made);
    auto* component = dynamic_cast<CUIComponent*>(writer.get());
    // Changes the property alone and leaves the colour table with its system colour. The saved
    // block then holds both values, and the loaded colour tells which of the two the class goes
    // by.
    component->SetPropertyById(kPropBackColor, 3, "255");
    ASSERT_EQ(CreateUiObject(c.type, &made), S_OK);
    std::unique_ptr<CElemObjectUnknown> reader(made);
    ASSERT_EQ(Load(*reader, SavedState(*writer)), 0);
    auto* loaded = dynamic_cast<CUIComponent*>(reader.get());
    if (c.fromTable) {
      EXPECT_TRUE(IsSystemColorValue(loaded->GetIntProperty(kPropBackColor)));
    } else {
      EXPECT_EQ(loaded->GetIntProperty(kPropBackColor), 255);
      // A class that goes by its properties must also bring its table into line, so entry 1 has to
      // show the same 255.
      EXPECT_EQ(loaded->Colors().GetEntry(1)->Color, static_cast<COLORREF>(255));
    }
  }
}

TEST_F(ItemLists, SaveLoadSaveKeepsTheItems) {
  struct Case {
    const char* name;
    int type;
    const char* saveContent;
  };
  const Case cases[] = {
      {"combo saved", kNumberComboBox, "1"},   {"combo not saved", kNumberComboBox, "0"},
      {"combo2 saved", kNumberComboBox2, "1"}, {"combo2 not saved", kNumberComboBox2, "0"},
      {"list saved", kNumberListbox, "1"},     {"list not saved", kNumberListbox, "0"},
      {"list2 saved", kNumberListbox2, "1"},   {"list2 not saved", kNumberListbox2, "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CItemList* placed = nullptr;
    switch (c.type) {
      case kNumberComboBox: placed = PlaceList<CComboBox>(); break;
      case kNumberComboBox2: placed = PlaceList<CComboBox2>(); break;
      case kNumberListbox: placed = PlaceList<CListbox>(); break;
      default: placed = PlaceList<CListbox2>(); break;
    }
    SetProperty(placed, kPropSaveContent, c.saveContent);
    // A colour chosen on the colour page: the table and the property agree.
    placed->Colors().SetEntryColor(1, RGB(1, 2, 4));
    // Copies the table's colour into the property. If the two disagreed, loading would settle on
    // one of them and the second save would differ from the first.
    placed->ColorToProperty(kPropBackColor, 1);
    // The texts are not in alphabetical order, so sorting on the way through the block would be
    // noticed.
    Fill(placed, {"zwei", "eins", "drei"});
    const std::vector<BYTE> saved = SavedState(*placed);
    CElemObjectUnknown* made = nullptr;
    ASSERT_EQ(CreateUiObject(c.type, &made), S_OK);
    std::unique_ptr<CElemObjectUnknown> loaded(made);
    ASSERT_EQ(Load(*loaded, saved), 0);
    const std::vector<BYTE> again = SavedState(*loaded);
    // A difference in size does not end the test; the loop below still finds the first differing
    // byte, which shows where to look. It stops there, since one shifted record would make nearly
    // all later bytes differ.
    EXPECT_EQ(again.size(), saved.size());
    for (std::size_t i = 0; i < again.size() && i < saved.size(); ++i)
      if (again[i] != saved[i]) {
        ADD_FAILURE() << "first difference at " << i << " of " << saved.size();
        break;
      }
    auto* list = dynamic_cast<CItemList*>(loaded.get());
    const bool kept = std::strcmp(c.saveContent, "1") == 0;
    // The loaded component was never placed and has no control, so its items are read from the
    // saved list. Without SaveContent that list has to be empty, although the control that was
    // saved had three items.
    EXPECT_EQ(list->SavedItems(), kept ? (std::vector<std::string>{"zwei", "eins", "drei"}) : std::vector<std::string>{});
    EXPECT_STREQ(list->GetPropertyText(kPropSort), "0");
  }
}

}  // namespace
