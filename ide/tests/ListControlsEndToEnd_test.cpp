// Combo boxes, list boxes, scroll bars, sliders, list views and tree views placed in a
// diagram of the program's windows, filled over wires or on their property sheets and run:
// the user's keys and clicks on the real controls reach the wired recorders as the
// components' outputs, values sent to their inputs change the controls, and what the sheets
// filled in is there again after the diagram was saved and opened anew.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>
#include <prsht.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <ostream>
#include <utility>
#include <string>
#include <tuple>
#include <vector>

#include "components/ui/UiRes.h"
#include "testing/framework/MessageBoxCapture.h"
#include "testing/framework/SheetDriver.h"
#include "testing/framework/ThreadWindows.h"
#include "testing/framework/ListViewTexts.h"
#include "testing/framework/TreeTexts.h"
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

// ---------------------------------------------------------------------------------------
// The insert modes of combo boxes and list boxes, chosen over a wire
// ---------------------------------------------------------------------------------------

constexpr int kItemDeleteAll = 9, kItemInsertMode = 10;
constexpr int kComboRead = 4, kListRead = 7;
constexpr std::int32_t kPropSort = 320;
enum InsertMode : std::int32_t { kModeAtIndex = 0, kModeFront = 1, kModeEnd = 2, kModeReplace = 3, kModeRead = 4 };
constexpr std::int32_t kBeyondTheItems = 100;
constexpr std::int32_t kInsertedDatum = 99;

// The messages that read a combo box's or a list box's items.
struct ItemMessages {
  UINT count, textLength, text, datum;
};
constexpr ItemMessages kComboItems{CB_GETCOUNT, CB_GETLBTEXTLEN, CB_GETLBTEXT, CB_GETITEMDATA};
constexpr ItemMessages kListItems{LB_GETCOUNT, LB_GETTEXTLEN, LB_GETTEXT, LB_GETITEMDATA};

// The control's items as {text, position, datum}, in order.
std::vector<SeenItem> ItemsOf(HWND control, const ItemMessages& messages) {
  std::vector<SeenItem> items;
  const int count = static_cast<int>(SendMessageA(control, messages.count, 0, 0));
  for (int i = 0; i < count; ++i)
    items.push_back({ControlItemText(control, messages.textLength, messages.text, i), i + 1,
                     static_cast<int>(SendMessageA(control, messages.datum, static_cast<WPARAM>(i), 0))});
  return items;
}
std::vector<std::string> TextsOf(HWND control, const ItemMessages& messages) {
  std::vector<std::string> texts;
  for (const SeenItem& item : ItemsOf(control, messages))
    texts.push_back(item.text);
  return texts;
}

TEST_F(ListControls, EachInsertModePutsTheArrivingTextWhereTheModeSays) {
  MessageBoxCapture boxes;
  DocumentRecord* record = NewMaximisedDocument();
  ASSERT_NE(record, nullptr);
  EngineInstance* instance = record->instance;
  struct Wired {
    const char* file;
    const char* className;
    ItemMessages messages;
    int readOutput;
    int component = 0, insert = 0, mode = 0, clear = 0, property = 0;
    std::vector<SeenItem> read;
  };
  Wired wired[] = {{"ComboBox2.gec", "SORVACombobox", kComboItems, kComboRead, 0, 0, 0, 0, 0, {}},
                   {"Listbox2.gec", "SORVAListbox", kListItems, kListRead, 0, 0, 0, 0, 0, {}}};
  LONG y = 80;
  for (Wired& w : wired) {
    w.component = Place(record, w.file, POINT{120, y});
    ASSERT_GT(w.component, 0) << w.file;
    y += 140;
    ItemSink(instance, w.component, w.readOutput, &w.read, false);
    w.insert = Source(instance, w.component, kItemInsert);
    w.mode = Source(instance, w.component, kItemInsertMode);
    w.clear = Source(instance, w.component, kItemDeleteAll);
    w.property = Source(instance, w.component, kSetProperty);
  }
  ASSERT_TRUE(Run(record));
  const PropertyRecord unsorted{kPropSort, Pin("0")};
  for (Wired& w : wired)
    SendNow(instance, w.property, &unsorted, sizeof unsorted);

  // On the five items a..e with the data 1..5, "x" with its datum arrives at the index.
  struct Case {
    InsertMode mode;
    std::int32_t index;
    const char* after;  // the items' texts afterwards, one letter each
    bool read;          // the mode-4 answer {b, 2, 2}
  };
  const Case cases[] = {
      {kModeAtIndex, 3, "abxcde", false}, {kModeFront, 3, "xabcde", false}, {kModeEnd, 3, "abcdex", false},
      {kModeReplace, 2, "axcde", false},  {kModeRead, 2, "abcde", true},    {kModeRead, 9, "abcde", false},
  };
  for (const Case& c : cases) {
    for (Wired& w : wired) {
      SCOPED_TRACE(std::string(w.file) + " mode " + std::to_string(c.mode) + " index " + std::to_string(c.index));
      const std::vector<HWND> controls = ControlsOf(record->views[kUserInterfaceView], w.className);
      ASSERT_EQ(controls.size(), 1u);
      SendNow(instance, w.clear, reinterpret_cast<void*>(1), 4);
      const std::int32_t atIndex = kModeAtIndex;
      SendNow(instance, w.mode, &atIndex, sizeof atIndex);
      for (char letter = 'a'; letter <= 'e'; ++letter) {
        const char text[] = {letter, '\0'};
        const Item item{1, text, kBeyondTheItems, letter - 'a' + 1};
        SendNow(instance, w.insert, &item, sizeof item);
      }
      ASSERT_EQ(TextsOf(controls[0], w.messages), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
      w.read.clear();
      const std::int32_t mode = c.mode;
      SendNow(instance, w.mode, &mode, sizeof mode);
      const Item x{1, "x", c.index, kInsertedDatum};
      SendNow(instance, w.insert, &x, sizeof x);

      std::vector<SeenItem> expected;
      for (const char* letter = c.after; *letter; ++letter)
        expected.push_back({std::string(1, *letter), static_cast<int>(letter - c.after) + 1,
                            *letter == 'x' ? kInsertedDatum : *letter - 'a' + 1});
      EXPECT_EQ(ItemsOf(controls[0], w.messages), expected);
      const std::vector<SeenItem> answer = c.read ? std::vector<SeenItem>{{"b", 2, 2}} : std::vector<SeenItem>{};
      EXPECT_EQ(w.read, answer);
    }
  }
  Stop();
  EXPECT_TRUE(boxes.Boxes().empty()) << boxes.Boxes()[0].text;
}

// ---------------------------------------------------------------------------------------
// Property sheets opened by a double click on the symbol, worked on as a user works
// ---------------------------------------------------------------------------------------

// A user's work in an open sheet, stage by stage on the driver's timer. A stage that finds
// its window not there yet answers false and runs again on the next tick; a stage may open a
// modal loop of its own (a menu, a dialog), and the next stages then run inside it. When no
// stage gets on for a long time, the menu and the active window are cancelled and the sheet
// with them, so that the test fails instead of hanging.
class SheetWork {
 public:
  using Stage = std::function<bool()>;
  explicit SheetWork(std::vector<Stage> stages) : stages_(std::move(stages)) {}

  bool Done() const { return next_ >= stages_.size(); }
  std::size_t Reached() const { return next_; }

 private:
  static constexpr DWORD kGiveUpMs = 60000;

  void Tick() {
    if (GetTickCount() - since_ > kGiveUpMs && (!Done() || FindThreadSheet())) {
      EndMenu();
      char name[16] = {};
      HWND active = GetActiveWindow();
      if (active && GetClassNameA(active, name, sizeof name) && lstrcmpA(name, kThreadDialogClass) == 0)
        PostMessageA(active, WM_COMMAND, IDCANCEL, 0);
      if (HWND sheet = FindThreadSheet())
        PostMessageA(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
      since_ = GetTickCount();
      return;
    }
    if (Done())
      return;
    const std::size_t current = next_++;
    if (stages_[current]())
      since_ = GetTickCount();
    else if (next_ == current + 1)
      next_ = current;
  }

  std::vector<Stage> stages_;
  std::size_t next_ = 0;
  DWORD since_ = GetTickCount();
  SheetDriver driver_{{}, [this] { Tick(); }};
};

constexpr int kAdvancedPage = 2;  // the rows of a list view, the nodes of a tree view

HWND CurrentPage(HWND sheet) { return sheet ? PropSheet_GetCurrentPageHwnd(sheet) : nullptr; }
// A control of the open sheet's current page; null while there is none.
HWND OnCurrentPage(int id) { return GetDlgItem(CurrentPage(FindThreadSheet()), id); }
void PressCheck(HWND page, int id) { SendDlgItemMessageA(page, id, BM_CLICK, 0, 0); }

std::string WindowText(HWND window) {
  std::string text(static_cast<std::size_t>(GetWindowTextLengthA(window)) + 1, '\0');
  text.resize(static_cast<std::size_t>(GetWindowTextA(window, text.data(), static_cast<int>(text.size()))));
  return text;
}
void Type(HWND window, const char* text) {
  for (const char* c = text; *c; ++c)
    SendMessageA(window, WM_CHAR, static_cast<WPARAM>(static_cast<BYTE>(*c)), 1);
}

// A shown window of the thread holding the control; null while there is none.
HWND WindowHolding(int control) {
  struct Search {
    int control;
    HWND found;
    static BOOL CALLBACK Match(HWND window, LPARAM data) {
      auto* search = reinterpret_cast<Search*>(data);
      if (!IsWindowVisible(window) || !GetDlgItem(window, search->control))
        return TRUE;
      search->found = window;
      return FALSE;
    }
  } search{control, nullptr};
  EnumThreadWindows(GetCurrentThreadId(), Search::Match, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// The pointer put on a point of the control, as a user's hand puts it before a click.
void PointAt(HWND control, POINT at) {
  ClientToScreen(control, &at);
  SetCursorPos(at.x, at.y);
}
// A right click on a control that follows the mouse after the press: the release waits in
// the queue. A popup menu that the click opens runs its own loop inside this call.
void RightClickInControl(HWND control, POINT at) {
  PointAt(control, at);
  const LPARAM where = MAKELPARAM(at.x, at.y);
  PostMessageA(control, WM_RBUTTONUP, 0, where);
  SendMessageA(control, WM_RBUTTONDOWN, MK_RBUTTON, where);
}
// A point of the control's client area below its items, near the bottom.
POINT BelowTheItems(HWND control) {
  RECT client{};
  GetClientRect(control, &client);
  return POINT{client.right / 2, client.bottom - 6};
}
// The first entry of the popup menu that is open: chosen by keys, once the menu shows.
bool ChooseFirstMenuEntry() {
  if (VisibleThreadWindows(kThreadMenuClass).empty())
    return false;
  HWND target = GetFocus();
  PostMessageA(target, WM_KEYDOWN, VK_DOWN, 0);
  PostMessageA(target, WM_KEYDOWN, VK_RETURN, 0);
  return true;
}

// A double click on cell (item, sub-item) of a report list, the pointer there: press,
// release, double click, and the last release to the window that holds the mouse by then.
void DoubleClickCell(HWND list, int item, int subItem) {
  RECT cell{};
  cell.top = subItem;
  cell.left = LVIR_LABEL;
  SendMessageA(list, LVM_GETSUBITEMRECT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&cell));
  POINT at{(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2};
  PointAt(list, at);
  const LPARAM where = MAKELPARAM(at.x, at.y);
  PostMessageA(list, WM_LBUTTONUP, 0, where);
  SendMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON, where);
  SendMessageA(list, WM_LBUTTONDBLCLK, MK_LBUTTON, where);
  HWND holder = GetCapture() ? GetCapture() : list;
  MapWindowPoints(list, holder, &at, 1);
  SendMessageA(holder, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
}

int RowCount(HWND list) { return static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0)); }

// The texts of the tree's top items, in order.
std::vector<std::string> TopItems(HWND tree) {
  std::vector<std::string> texts;
  using tolq::testing::RelatedTreeItem;
  for (HTREEITEM item = RelatedTreeItem(tree, TVGN_ROOT); item; item = RelatedTreeItem(tree, TVGN_NEXT, item))
    texts.push_back(tolq::testing::TreeItemText(tree, item));
  return texts;
}

constexpr int kListViewGetItem = 11, kListViewItem = 3;
// {row, column}: what the list view's GetItem takes.
struct CellAddress {
  std::int32_t row, column;
};
constexpr char kListViewClass[] = "SORVAListview";
constexpr char kTreeViewClass[] = "SORVATreeView";

// The list view's row page: a double click on a cell opens an editor over it with the cell's
// text; what is typed there and confirmed with Enter (which closes the sheet with OK) is the
// cell's new text in the control and on the output; Escape cancels the sheet and the cell
// keeps its text. The rows made on the sheet are there again after saving and opening.
TEST_F(ListControls, CellsTypedOnTheListViewsRowPageAreShownSentAndKept) {
  MessageBoxCapture boxes;
  DocumentRecord* record = NewMaximisedDocument();
  ASSERT_NE(record, nullptr);
  EngineInstance* instance = record->instance;
  const int listView = Place(record, "Listenanzeige2.gec", POINT{200, 120});
  ASSERT_GT(listView, 0);
  std::vector<std::string> cellsSent;
  {
    int id = 0;
    RecordingElement* sink = tolq::testlib::AddRecorderTo(instance, &id);
    ASSERT_NE(sink, nullptr);
    sink->hook = [&cellsSent](RecordingElement&, SCPU*, int input, void* data, int size) {
      struct TextAndImage {
        PinString text;
        std::int32_t image;
      };
      if (input == tolq::testlib::kValueInput && data && size == sizeof(TextAndImage))
        cellsSent.push_back(TextOf(static_cast<const TextAndImage*>(data)->text));
    };
    ASSERT_EQ(instance->Connect(listView, kListViewItem, id, tolq::testlib::kValueInput), ENGINE_OK);
  }
  const int getItem = Source(instance, listView, kListViewGetItem);
  const std::vector<HWND> shown = ControlsOf(record->views[kUserInterfaceView], kListViewClass);
  ASSERT_EQ(shown.size(), 1u);

  // A first column and the content kept on the standard page; on the row page a row from
  // the list's menu, its cell double-clicked and typed over, and Enter.
  std::string editorText;
  {
    SheetWork work({
        [] {
          HWND sheet = FindThreadSheet();
          HWND page = CurrentPage(sheet);
          if (!GetDlgItem(page, IDC_LV_INSERT_FIRST))
            return false;
          PressCheck(page, IDC_LV_INSERT_FIRST);
          PressCheck(page, IDC_LV_SAVECONTENT);
          PropSheet_SetCurSel(sheet, nullptr, kAdvancedPage);
          return true;
        },
        [] {
          HWND rows = OnCurrentPage(IDC_LV_ROWS);
          if (!rows)
            return false;
          RightClickInControl(rows, BelowTheItems(rows));
          return true;
        },
        ChooseFirstMenuEntry,
        [] {
          HWND rows = OnCurrentPage(IDC_LV_ROWS);
          if (!rows || RowCount(rows) != 1)
            return false;
          DoubleClickCell(rows, 0, 0);
          return true;
        },
        [&editorText] {
          HWND editor = GetFocus();
          if (!editor || GetParent(editor) != CurrentPage(FindThreadSheet()))
            return false;
          editorText = WindowText(editor);
          Type(editor, "Zelle");
          PostMessageA(editor, WM_KEYDOWN, VK_RETURN, 0);
          return true;
        },
    });
    ASSERT_TRUE(DoubleClickSymbol(record, listView));
    EXPECT_TRUE(work.Done()) << "stuck at stage " << work.Reached();
  }
  EXPECT_FALSE(FindThreadSheet()) << "Enter closes the sheet";
  EXPECT_EQ(editorText, "neuer Eintrag") << "the editor shows the cell's text";
  ASSERT_EQ(RowCount(shown[0]), 1);
  EXPECT_EQ(tolq::testing::ListViewCellText(shown[0], 0, 0), "Zelle");

  // Typed over again, and Escape.
  std::string typed;
  {
    SheetWork work({
        [] {
          HWND sheet = FindThreadSheet();
          if (!sheet)
            return false;
          PropSheet_SetCurSel(sheet, nullptr, kAdvancedPage);
          return true;
        },
        [] {
          HWND rows = OnCurrentPage(IDC_LV_ROWS);
          if (!rows || RowCount(rows) != 1)
            return false;
          DoubleClickCell(rows, 0, 0);
          return true;
        },
        [&typed] {
          HWND editor = GetFocus();
          if (!editor || GetParent(editor) != CurrentPage(FindThreadSheet()))
            return false;
          Type(editor, "Falsch");
          typed = WindowText(editor);
          PostMessageA(editor, WM_KEYDOWN, VK_ESCAPE, 0);
          return true;
        },
    });
    ASSERT_TRUE(DoubleClickSymbol(record, listView));
    EXPECT_TRUE(work.Done()) << "stuck at stage " << work.Reached();
  }
  EXPECT_FALSE(FindThreadSheet()) << "Escape closes the sheet";
  EXPECT_EQ(typed, "Falsch");
  EXPECT_EQ(tolq::testing::ListViewCellText(shown[0], 0, 0), "Zelle");

  ASSERT_TRUE(Run(record));
  const CellAddress first{1, 1};
  SendNow(instance, getItem, &first, sizeof first);
  EXPECT_EQ(cellsSent, std::vector<std::string>{"Zelle"});
  Stop();

  DocumentRecord* reopened = SaveCloseReopen(record, tolq::testing::TempPath("tolq_listview_rows.wvr"));
  ASSERT_NE(reopened, nullptr);
  const std::vector<HWND> again = ControlsOf(reopened->views[kUserInterfaceView], kListViewClass);
  ASSERT_EQ(again.size(), 1u);
  ASSERT_EQ(RowCount(again[0]), 1);
  EXPECT_EQ(tolq::testing::ListViewCellText(again[0], 0, 0), "Zelle");
  EXPECT_TRUE(boxes.Boxes().empty()) << boxes.Boxes()[0].text;
  DeleteFileA(tolq::testing::TempPath("tolq_listview_rows.wvr").c_str());
}

// The stages that add a top node on the tree view's node page: a right click below the
// items, the menu's first entry, the node dialog filled in and confirmed.
std::vector<SheetWork::Stage> AddTopNode(const char* text, const char* parameter) {
  return {
      [] {
        HWND sheet = FindThreadSheet();
        if (!sheet)
          return false;
        PropSheet_SetCurSel(sheet, nullptr, kAdvancedPage);
        return true;
      },
      [] {
        HWND nodes = OnCurrentPage(IDC_TV_NODES);
        if (!nodes)
          return false;
        RightClickInControl(nodes, BelowTheItems(nodes));
        return true;
      },
      ChooseFirstMenuEntry,
      [text, parameter] {
        HWND dialog = WindowHolding(IDC_TV_NODE_TEXT);
        if (!dialog)
          return false;
        SetDlgItemTextA(dialog, IDC_TV_NODE_TEXT, text);
        SetDlgItemTextA(dialog, IDC_TV_NODE_PARAMETER, parameter);
        SendDlgItemMessageA(dialog, IDOK, BM_CLICK, 0, 0);
        return true;
      },
  };
}
std::vector<SheetWork::Stage> operator+(std::vector<SheetWork::Stage> first, std::vector<SheetWork::Stage> then) {
  first.insert(first.end(), then.begin(), then.end());
  return first;
}
// A stage that presses a sheet button once the node page shows `nodes` top nodes.
SheetWork::Stage PressWithNodes(std::size_t nodes, int button) {
  return [nodes, button] {
    HWND tree = OnCurrentPage(IDC_TV_NODES);
    if (!tree || TopItems(tree).size() != nodes)
      return false;
    PostMessageA(FindThreadSheet(), PSM_PRESSBUTTON, button, 0);
    return true;
  };
}

// The tree view's node page: a node added and confirmed with OK shows in the control; on the
// running diagram's sheet one added and applied shows and is sent at once, and Cancel takes
// it away again; the saved diagram opened again shows the kept node.
TEST_F(ListControls, NodesOfTheTreeViewsSheetApplyCancelAndStay) {
  MessageBoxCapture boxes;
  DocumentRecord* record = NewMaximisedDocument();
  ASSERT_NE(record, nullptr);
  EngineInstance* instance = record->instance;
  const int tree = Place(record, "TreeView.gec", POINT{200, 120});
  ASSERT_GT(tree, 0);
  std::vector<Triple> sent;
  {
    int id = 0;
    RecordingElement* sink = tolq::testlib::AddRecorderTo(instance, &id);
    ASSERT_NE(sink, nullptr);
    sink->hook = [&sent](RecordingElement&, SCPU*, int input, void* data, int size) {
      if (input != tolq::testlib::kValueInput || !data || size != sizeof(TreeEntryArray))
        return;
      const auto* array = static_cast<const TreeEntryArray*>(data);
      for (int i = 0; array->dimensions == 1 && array->sizes && i < *array->sizes; ++i)
        sent.emplace_back(TextOf(array->elements[i].parent), TextOf(array->elements[i].text), array->elements[i].parameter);
    };
    ASSERT_EQ(instance->Connect(tree, kTreeItems, id, tolq::testlib::kValueInput), ENGINE_OK);
  }
  const int getItems = Source(instance, tree, kTreeGetItems);
  const std::vector<HWND> shown = ControlsOf(record->views[kUserInterfaceView], kTreeViewClass);
  ASSERT_EQ(shown.size(), 1u);

  {
    SheetWork work(AddTopNode("Anfang", "1") + std::vector<SheetWork::Stage>{PressWithNodes(1, PSBTN_OK)});
    ASSERT_TRUE(DoubleClickSymbol(record, tree));
    EXPECT_TRUE(work.Done()) << "stuck at stage " << work.Reached();
  }
  EXPECT_EQ(TopItems(shown[0]), std::vector<std::string>{"Anfang"}) << "OK shows the node";

  // The running diagram's sheet, opened from its symbol: Apply shows the new node in the
  // running control at once and the tree sends it; Cancel takes it away again.
  ASSERT_TRUE(Run(record));
  const std::vector<HWND> running = ControlsOf(record->views[kUserInterfaceView], kTreeViewClass);
  ASSERT_EQ(running.size(), 1u);
  SendMessageA(client_, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(record->views[kDiagramView]), 0);
  HostWindow::PumpPending();
  std::vector<std::string> applied;
  std::vector<Triple> sentApplied;
  {
    SheetWork work(AddTopNode("Neu", "2") + std::vector<SheetWork::Stage>{
                                                PressWithNodes(2, PSBTN_APPLYNOW),
                                                [&] {
                                                  applied = TopItems(running[0]);
                                                  SendNow(instance, getItems, reinterpret_cast<void*>(1), 4);
                                                  sentApplied = sent;
                                                  sent.clear();
                                                  PostMessageA(FindThreadSheet(), PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
                                                  return true;
                                                },
                                            });
    ASSERT_TRUE(DoubleClickSymbol(record, tree));
    EXPECT_TRUE(work.Done()) << "stuck at stage " << work.Reached();
  }
  ASSERT_EQ(record->running, 1);
  EXPECT_EQ(applied, (std::vector<std::string>{"Anfang", "Neu"})) << "Apply shows the new node at once";
  EXPECT_EQ(sentApplied, (std::vector<Triple>{{"", "Anfang", 1}, {"", "Neu", 2}}));
  EXPECT_EQ(TopItems(running[0]), std::vector<std::string>{"Anfang"}) << "Cancel takes it away again";
  SendNow(instance, getItems, reinterpret_cast<void*>(1), 4);
  EXPECT_EQ(sent, (std::vector<Triple>{{"", "Anfang", 1}}));
  Stop();

  const std::string path = tolq::testing::TempPath("tolq_treeview_nodes.wvr");
  DocumentRecord* reopened = SaveCloseReopen(record, path);
  ASSERT_NE(reopened, nullptr);
  const std::vector<HWND> again = ControlsOf(reopened->views[kUserInterfaceView], kTreeViewClass);
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(TopItems(again[0]), std::vector<std::string>{"Anfang"});
  EXPECT_TRUE(boxes.Boxes().empty()) << boxes.Boxes()[0].text;
  DeleteFileA(path.c_str());
}

// Items typed line by line on the sheets of a combo box and a list box (a blank line left
// out, sorting switched off) fill the controls in their order, and the saved diagram opened
// again shows the same items.
TEST_F(ListControls, ItemsTypedOnTheSheetsAreThereAgainAfterSavingAndOpening) {
  MessageBoxCapture boxes;
  DocumentRecord* record = NewMaximisedDocument();
  ASSERT_NE(record, nullptr);
  struct Typed {
    const char* file;
    const char* className;
    ItemMessages messages;
    int sortCheck, itemsEdit;
  };
  const Typed classes[] = {{"ComboBox2.gec", "SORVACombobox", kComboItems, IDC_CO_SORT, IDC_CO_ITEMS},
                           {"Listbox2.gec", "SORVAListbox", kListItems, IDC_LB_SORT, IDC_LB_ITEMS}};
  const std::vector<std::string> expected{"Kirsche", "Apfel", "Birne"};
  LONG y = 80;
  for (const Typed& c : classes) {
    SCOPED_TRACE(c.file);
    const int component = Place(record, c.file, POINT{200, y});
    ASSERT_GT(component, 0);
    y += 140;
    {
      SheetWork work({
          [&c] {
            HWND sheet = FindThreadSheet();
            HWND page = CurrentPage(sheet);
            HWND items = GetDlgItem(page, c.itemsEdit);
            if (!items)
              return false;
            if (IsDlgButtonChecked(page, c.sortCheck) == BST_CHECKED)
              PressCheck(page, c.sortCheck);
            Type(items, "Kirsche\rApfel\r\rBirne\r");
            PostMessageA(sheet, PSM_PRESSBUTTON, PSBTN_OK, 0);
            return true;
          },
      });
      ASSERT_TRUE(DoubleClickSymbol(record, component));
      EXPECT_TRUE(work.Done()) << "no sheet";
    }
    const std::vector<HWND> controls = ControlsOf(record->views[kUserInterfaceView], c.className);
    ASSERT_EQ(controls.size(), 1u);
    EXPECT_EQ(TextsOf(controls[0], c.messages), expected);
  }

  const std::string path = tolq::testing::TempPath("tolq_typed_items.wvr");
  DocumentRecord* reopened = SaveCloseReopen(record, path);
  ASSERT_NE(reopened, nullptr);
  for (const Typed& c : classes) {
    SCOPED_TRACE(c.file);
    const std::vector<HWND> controls = ControlsOf(reopened->views[kUserInterfaceView], c.className);
    ASSERT_EQ(controls.size(), 1u);
    EXPECT_EQ(TextsOf(controls[0], c.messages), expected);
  }
  EXPECT_TRUE(boxes.Boxes().empty()) << boxes.Boxes()[0].text;
  DeleteFileA(path.c_str());
}

}  // namespace
