// Combo boxes, list boxes, scroll bars and sliders placed in a diagram of the program's
// windows, filled over wires and run: the user's keys and clicks on the real controls reach
// the wired recorders as the components' outputs, and values sent to their inputs change the
// controls.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <cstdint>
#include <cstring>
#include <ostream>
#include <utility>
#include <string>
#include <tuple>
#include <vector>

#include "MessageBoxCapture.h"
#include "WiredComponents.h"

namespace {

using namespace tolq::testing;
using tolq::testlib::RecordingElement;

// Pins of the components, counted as their element files count them.
constexpr int kSetProperty = 3;
constexpr int kItemInsert = 7;
constexpr int kComboSelection = 3;
constexpr int kListSendSelected = 11, kListSelected = 5;
constexpr int kScrollSetState = 7, kScrollPosition = 3;
constexpr int kSliderSetPosition = 9, kSliderValue = 3;
constexpr std::int32_t kPropMultiSelect = 330;

// {text, position, datum}: what InsertItem takes and a selection sends.
struct Item {
  std::int32_t length;
  const char* text;
  std::int32_t position;
  std::int32_t datum;
};
struct SeenItem {
  std::string text;
  int position;
  int datum;
  bool operator==(const SeenItem&) const = default;
};
std::ostream& operator<<(std::ostream& out, const SeenItem& item) {
  return out << "{" << item.text << ", " << item.position << ", " << item.datum << "}";
}
struct ItemArray {
  std::int32_t dimensions;
  const std::int32_t* sizes;
  const Item* elements;
};
struct PropertyRecord {
  std::int32_t id;
  PinString text;
};
struct ScrollState {
  std::int32_t minimum, maximum, position, page;
};

// A recorder of the component's output that keeps every item, or every item of an array.
void ItemSink(EngineInstance* instance, int component, int output, std::vector<SeenItem>* seen, bool array) {
  int id = 0;
  RecordingElement* sink = tolq::testlib::AddRecorderTo(instance, &id);
  ASSERT_NE(sink, nullptr);
  sink->hook = [seen, array](RecordingElement&, SCPU*, int input, void* data, int size) {
    if (input != tolq::testlib::kValueInput || !data)
      return;
    const Item* items = static_cast<const Item*>(data);
    int count = 1;
    if (array) {
      const auto* values = static_cast<const ItemArray*>(data);
      if (size != sizeof(ItemArray) || values->dimensions != 1 || !values->sizes)
        return;
      items = values->elements;
      count = *values->sizes;
    } else if (size != sizeof(Item)) {
      return;
    }
    for (int i = 0; i < count; ++i)
      seen->push_back({std::string(items[i].text, items[i].length), items[i].position, items[i].datum});
  };
  ASSERT_EQ(instance->Connect(component, output, id, tolq::testlib::kValueInput), ENGINE_OK);
}

LPARAM CentreOf(const RECT& rect) { return MAKELPARAM((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2); }

class ListControls : public WiredComponents {};

TEST_F(ListControls, KeysAndClicksOnTheControlsReachTheWiredComponents) {
  MessageBoxCapture boxes;
  DocumentRecord* record = NewMaximisedDocument();
  ASSERT_NE(record, nullptr);
  EngineInstance* instance = record->instance;
  const int combo = Place(record, "ComboBox2.gec", POINT{120, 80});
  const int list = Place(record, "Listbox2.gec", POINT{120, 220});
  const int scroll = Place(record, "Scrollbar.gec", POINT{320, 80});
  const int slider = Place(record, "Slider.gec", POINT{320, 220});
  for (int placed : {combo, list, scroll, slider})
    ASSERT_GT(placed, 0);
  std::vector<SeenItem> comboChosen, listSelected;
  ItemSink(instance, combo, kComboSelection, &comboChosen, false);
  ItemSink(instance, list, kListSelected, &listSelected, true);
  Heard scrolled, slid;
  Sink(instance, scroll, kScrollPosition, &scrolled, false);
  Sink(instance, slider, kSliderValue, &slid, false);
  const int comboInsert = Source(instance, combo, kItemInsert);
  const int listInsert = Source(instance, list, kItemInsert);
  const int listProperty = Source(instance, list, kSetProperty);
  const int listSend = Source(instance, list, kListSendSelected);
  const int scrollState = Source(instance, scroll, kScrollSetState);
  const int sliderPosition = Source(instance, slider, kSliderSetPosition);

  ASSERT_TRUE(Run(record));
  HWND view = record->views[kUserInterfaceView];
  const std::vector<HWND> combos = ControlsOf(view, "SORVACombobox");
  const std::vector<HWND> scrollBars = ControlsOf(view, "SORVAScrollbar");
  const std::vector<HWND> sliders = ControlsOf(view, "SORVASlider");
  ASSERT_EQ(combos.size(), 1u);
  ASSERT_EQ(scrollBars.size(), 1u);
  ASSERT_EQ(sliders.size(), 1u);

  // Items appended in insert mode 0 (a position beyond the items), each with its datum.
  const char* const texts[] = {"eins", "zwei", "drei", "vier", "fünf", "sechs"};
  for (int i = 0; i < 6; ++i) {
    const Item item{static_cast<std::int32_t>(std::strlen(texts[i])), texts[i], 100, 10 * (i + 1)};
    SendNow(instance, comboInsert, &item, sizeof item);
    SendNow(instance, listInsert, &item, sizeof item);
  }
  ASSERT_EQ(SendMessageA(combos[0], CB_GETCOUNT, 0, 0), 6);

  // The closed drop-down list: a key down chooses the next item.
  SendMessageA(combos[0], CB_SETCURSEL, 1, 0);  // no notice: not the user's choice
  EXPECT_TRUE(comboChosen.empty());
  SendMessageA(combos[0], WM_KEYDOWN, VK_DOWN, 0);
  HostWindow::PumpPending();
  ASSERT_EQ(comboChosen.size(), 1u);
  const int chosen = static_cast<int>(SendMessageA(combos[0], CB_GETCURSEL, 0, 0));
  EXPECT_EQ(chosen, 2);
  EXPECT_EQ(comboChosen[0], (SeenItem{ControlItemText(combos[0], CB_GETLBTEXTLEN, CB_GETLBTEXT, chosen), chosen + 1,
                                      static_cast<int>(SendMessageA(combos[0], CB_GETITEMDATA, chosen, 0))}));

  // A list box made multi-selecting over its property input: a click on item 2 and a click
  // with Ctrl on item 5, then the selection asked for.
  const PropertyRecord multi{kPropMultiSelect, {1, "1"}};
  SendNow(instance, listProperty, &multi, sizeof multi);
  const std::vector<HWND> lists = ControlsOf(view, "SORVAListbox");
  ASSERT_EQ(lists.size(), 1u);
  ASSERT_EQ(SendMessageA(lists[0], LB_GETCOUNT, 0, 0), 6) << "the items survive the new control";
  for (const auto& [index, keys] : {std::pair{1, MK_LBUTTON}, std::pair{4, MK_LBUTTON | MK_CONTROL}}) {
    RECT rect{};
    ASSERT_NE(SendMessageA(lists[0], LB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&rect)), LB_ERR);
    SendMessageA(lists[0], WM_LBUTTONDOWN, keys, CentreOf(rect));
    SendMessageA(lists[0], WM_LBUTTONUP, keys & MK_CONTROL, CentreOf(rect));
    HostWindow::PumpPending();
  }
  SendNow(instance, listSend, reinterpret_cast<void*>(1), 4);
  const std::vector<SeenItem> expected{{ControlItemText(lists[0], LB_GETTEXTLEN, LB_GETTEXT, 1), 2,
                                        static_cast<int>(SendMessageA(lists[0], LB_GETITEMDATA, 1, 0))},
                                       {ControlItemText(lists[0], LB_GETTEXTLEN, LB_GETTEXT, 4), 5,
                                        static_cast<int>(SendMessageA(lists[0], LB_GETITEMDATA, 4, 0))}};
  EXPECT_EQ(listSelected, expected);

  // The scroll bar's state over its input, read back; a click on its lower arrow moves it one
  // step, and the release sends the same position once more.
  const ScrollState state{0, 50, 10, 5};
  SendNow(instance, scrollState, &state, sizeof state);
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_ALL;
  ASSERT_TRUE(GetScrollInfo(scrollBars[0], SB_CTL, &info));
  EXPECT_EQ(info.nMin, 0);
  EXPECT_EQ(info.nMax, 50);
  EXPECT_EQ(info.nPos, 10);
  EXPECT_EQ(info.nPage, 5u);
  scrolled.integers.clear();
  RECT bar{};
  GetClientRect(scrollBars[0], &bar);
  const bool vertical = (GetWindowLongA(scrollBars[0], GWL_STYLE) & SBS_VERT) != 0;
  const LPARAM lowerArrow = vertical ? MAKELPARAM(bar.right / 2, bar.bottom - 3) : MAKELPARAM(bar.right - 3, bar.bottom / 2);
  // The bar follows the mouse in a loop of its own until the button comes up: the release
  // waits in the queue.
  PostMessageA(scrollBars[0], WM_LBUTTONUP, 0, lowerArrow);
  SendMessageA(scrollBars[0], WM_LBUTTONDOWN, MK_LBUTTON, lowerArrow);
  HostWindow::PumpPending();
  EXPECT_EQ(GetScrollPos(scrollBars[0], SB_CTL), 11);
  EXPECT_EQ(scrolled.integers, (std::vector<int>{11, 11})) << "the step, then the end of scrolling";

  // The slider: a position sent shows; the right arrow key sends the next step's value.
  const std::int32_t position = 4;
  SendNow(instance, sliderPosition, &position, sizeof position);
  const LRESULT thumb = SendMessageA(sliders[0], TBM_GETPOS, 0, 0);
  EXPECT_EQ(thumb, position) << "a horizontal slider of steps of one: the thumb stands at the value";
  slid.integers.clear();
  SendMessageA(sliders[0], WM_KEYDOWN, VK_RIGHT, 0);
  SendMessageA(sliders[0], WM_KEYUP, VK_RIGHT, 0);
  HostWindow::PumpPending();
  ASSERT_FALSE(slid.integers.empty());
  EXPECT_EQ(SendMessageA(sliders[0], TBM_GETPOS, 0, 0), thumb + 1);
  EXPECT_EQ(slid.integers.front(), position + 1) << "a step of one by default";

  Stop();
  EXPECT_TRUE(boxes.Boxes().empty()) << boxes.Boxes()[0].text;
}

// ---------------------------------------------------------------------------------------
// A list view and a tree view: rows and items sent over wires, clicked while running
// ---------------------------------------------------------------------------------------

constexpr int kListViewInsert = 9, kListViewSelectedRow = 4;
constexpr int kTreeSetItems = 13, kTreeGetItems = 14, kTreeItem = 4, kTreeItems = 5;
constexpr std::int32_t kPropListViewView = 51;
constexpr char kListViewListStyle[] = "3";  // rows side by side, each as wide as its text

// {row, column, String, image}: what the list view's InsertItem takes.
struct ListViewCell {
  std::int32_t row, column;
  PinString text;
  std::int32_t image;
};
// {parent path, text, parameter}: an element of the tree's item arrays.
struct TreeEntry {
  PinString parent;
  PinString text;
  std::int32_t parameter;
};
struct TreeEntryArray {
  std::int32_t dimensions;
  const std::int32_t* sizes;
  const TreeEntry* elements;
};
// {item, text, parameter}: what the tree sends for an item.
struct TreeItemSent {
  std::int32_t item;
  PinString text;
  std::int32_t parameter;
};
using Triple = std::tuple<std::string, std::string, int>;

PinString Pin(const char* text) { return PinString{static_cast<std::int32_t>(std::strlen(text)), text}; }
std::string TextOf(const PinString& text) { return text.text ? std::string(text.text, text.length) : std::string(); }

// A click on a control that follows the mouse in a loop of its own after the press (to tell
// a click from a drag): the release waits in the queue.
void ClickInControl(HWND control, LPARAM at) {
  PostMessageA(control, WM_LBUTTONUP, 0, at);
  SendMessageA(control, WM_LBUTTONDOWN, MK_LBUTTON, at);
  HostWindow::PumpPending();
}

TEST_F(ListControls, RowsAndTreeItemsSentOverWiresAreClickedWhileRunning) {
  MessageBoxCapture boxes;
  DocumentRecord* record = NewMaximisedDocument();
  ASSERT_NE(record, nullptr);
  EngineInstance* instance = record->instance;
  const int listView = Place(record, "Listenanzeige2.gec", POINT{120, 80});
  const int tree = Place(record, "TreeView.gec", POINT{320, 80});
  ASSERT_GT(listView, 0);
  ASSERT_GT(tree, 0);
  Heard rows;
  Sink(instance, listView, kListViewSelectedRow, &rows, false);
  std::vector<Triple> treeItems;
  std::vector<std::pair<HTREEITEM, Triple>> treeChosen;
  for (const int output : {kTreeItem, kTreeItems}) {
    int id = 0;
    RecordingElement* sink = tolq::testlib::AddRecorderTo(instance, &id);
    ASSERT_NE(sink, nullptr);
    sink->hook = [&, output](RecordingElement&, SCPU*, int input, void* data, int size) {
      if (input != tolq::testlib::kValueInput || !data)
        return;
      if (output == kTreeItem && size == sizeof(TreeItemSent)) {
        const auto* item = static_cast<const TreeItemSent*>(data);
        treeChosen.push_back({reinterpret_cast<HTREEITEM>(static_cast<INT_PTR>(item->item)),
                              {"", TextOf(item->text), item->parameter}});
      } else if (output == kTreeItems && size == sizeof(TreeEntryArray)) {
        const auto* array = static_cast<const TreeEntryArray*>(data);
        for (int i = 0; array->dimensions == 1 && array->sizes && i < *array->sizes; ++i)
          treeItems.emplace_back(TextOf(array->elements[i].parent), TextOf(array->elements[i].text),
                                 array->elements[i].parameter);
      }
    };
    ASSERT_EQ(instance->Connect(tree, output, id, tolq::testlib::kValueInput), ENGINE_OK);
  }
  const int listInsert = Source(instance, listView, kListViewInsert);
  const int listProperty = Source(instance, listView, kSetProperty);
  const int treeSet = Source(instance, tree, kTreeSetItems);
  const int treeGet = Source(instance, tree, kTreeGetItems);

  ASSERT_TRUE(Run(record));
  HWND view = record->views[kUserInterfaceView];
  const std::vector<HWND> listViews = ControlsOf(view, "SORVAListview");
  const std::vector<HWND> trees = ControlsOf(view, "SORVATreeView");
  ASSERT_EQ(listViews.size(), 1u);
  ASSERT_EQ(trees.size(), 1u);

  // Three rows shown as a list; a click on the second one sends its row.
  const PropertyRecord asList{kPropListViewView, Pin(kListViewListStyle)};
  SendNow(instance, listProperty, &asList, sizeof asList);
  const char* const texts[] = {"Anton", "Berta", "Cäsar"};
  for (int row = 1; row <= 3; ++row) {
    const ListViewCell cell{row, 1, Pin(texts[row - 1]), 0};
    SendNow(instance, listInsert, &cell, sizeof cell);
  }
  ASSERT_EQ(SendMessageA(listViews[0], LVM_GETITEMCOUNT, 0, 0), 3);
  RECT rowRect{};
  rowRect.left = LVIR_LABEL;
  ASSERT_TRUE(SendMessageA(listViews[0], LVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&rowRect)));
  rows.integers.clear();
  ClickInControl(listViews[0], CentreOf(rowRect));
  EXPECT_EQ(SendMessageA(listViews[0], LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 1);
  ASSERT_FALSE(rows.integers.empty()) << "no row sent for the click";
  EXPECT_EQ(rows.integers.back(), 2);

  // The tree from an array; an item whose parent does not exist is left out; the items read
  // back in the tree's order; a click on the second top item sends it.
  const TreeEntry entries[] = {{Pin(""), Pin("A"), 1}, {Pin(""), Pin("B"), 2}, {Pin("1"), Pin("A1"), 3},
                               {Pin("9"), Pin("X"), 4}};
  const std::int32_t count = static_cast<std::int32_t>(std::size(entries));
  const TreeEntryArray array{1, &count, entries};
  SendNow(instance, treeSet, &array, sizeof array);
  SendNow(instance, treeGet, reinterpret_cast<void*>(1), 4);
  EXPECT_EQ(treeItems, (std::vector<Triple>{{"", "A", 1}, {"1", "A1", 3}, {"", "B", 2}}));
  HWND treeControl = trees[0];
  const auto first = reinterpret_cast<HTREEITEM>(SendMessageA(treeControl, TVM_GETNEXTITEM, TVGN_ROOT, 0));
  const auto second = reinterpret_cast<HTREEITEM>(SendMessageA(treeControl, TVM_GETNEXTITEM, TVGN_NEXT,
                                                               reinterpret_cast<LPARAM>(first)));
  ASSERT_NE(second, nullptr);
  RECT itemRect{};
  std::memcpy(&itemRect, &second, sizeof second);  // the item goes in where its rectangle comes out
  ASSERT_TRUE(SendMessageA(treeControl, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&itemRect)));
  treeChosen.clear();
  ClickInControl(treeControl, CentreOf(itemRect));
  ASSERT_EQ(treeChosen.size(), 1u) << "one report for one click";
  EXPECT_EQ(treeChosen[0].first, second);
  EXPECT_EQ(treeChosen[0].second, (Triple{"", "B", 2}));

  Stop();
  EXPECT_TRUE(boxes.Boxes().empty()) << boxes.Boxes()[0].text;
}

}  // namespace
