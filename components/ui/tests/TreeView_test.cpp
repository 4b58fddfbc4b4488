// The tree view on the stand-in view host: items added, set, selected, read and deleted by
// their handles against the real tree control, whole trees in and out as path arrays, the
// user's selection, the stored block and its older versions, damaged blocks, and the page
// logic on a page made from the dialog.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Catalogue.h"
#include "ControlFixture.h"
#include "testing/framework/GuardedBuffer.h"
#include "framework/Module.h"
#include "StateRecords.h"
#include "testing/framework/TreeTexts.h"
#include "TreeView.h"
#include "UiRes.h"

namespace {
using tolq::ui::testing::ControlFixture;
using tolq::ui::testing::SavedState;
using tolq::ui::testing::VersionRecord;
using namespace tolq::ui;

constexpr int kInputAdd = 7, kInputDelete = 8, kInputDeleteAll = 9, kInputSelect = 10, kInputGet = 11, kInputSet = 12,
              kInputSetItems = 13, kInputGetItems = 14;
// Adding 2^32 to -65533 gives this number, so both spellings hold the same 32 bits.
constexpr char kSortedMode[] = "4294901763";  // TVI_SORT as an unsigned decimal

// One node as it travels in an array. The parent is a path of positions counted from 1 and joined
// by dots: "" is the top level and "1.2" the second child of the first item.
struct PathItem {
  std::string parent;
  std::string text;
  int parameter;
  bool operator==(const PathItem& other) const {
    return parent == other.parent && text == other.text && parameter == other.parameter;
  }
};

// What output 4 says about one item. A handle that is not in the tree is answered with zero, an
// empty text and zero.
struct ItemAnswer {
  int item;
  std::string text;
  int parameter;
  bool operator==(const ItemAnswer& other) const {
    return item == other.item && text == other.text && parameter == other.parameter;
  }
};

class TreeViews : public ControlFixture {
 protected:
  // The tree view's outputs are recorded here: output 4 is {item, String, parameter}, which
  // the stand-in host's own recording would read as a list item.
  struct TreeOutput {
    int output;
    // The payload cut into 32-bit words; it stays empty when the output carried just a pulse or
    // nothing.
    std::vector<std::int32_t> words;
    std::string text;  // of output 4
  };
  void SetUp() override {
    ControlFixture::SetUp();
    engine_.OnRouteOutput([this](SCPU*, int, int output, void* data, int size) {
      TreeOutput seen{output, {}, {}};
      // Null and the pulse value 1 are not addresses, so neither may be read through.
      if (data && data != reinterpret_cast<void*>(1))
        for (int at = 0; at + 4 <= size; at += 4) {
          // Copying the bytes avoids any demand on the alignment of the payload. A remainder
          // shorter than four bytes is left out.
          std::int32_t word = 0;
          std::memcpy(&word, static_cast<const BYTE*>(data) + at, 4);
          seen.words.push_back(word);
        }
      // Sixteen bytes are four words: handle, text length, text pointer and parameter. The text is
      // copied while the output is being delivered, so later checks do not depend on the sender's
      // memory.
      if (output == CTreeView::kOutputItem && size == 16 && data) {
        const auto* record = static_cast<const TreeItemRecord*>(data);
        // The marker keeps a null pointer distinguishable from an empty text, which would
        // otherwise look the same in a check.
        seen.text = record->text ? std::string(record->text, static_cast<std::size_t>(record->length)) : "<null>";
      }
      treeOutputs_.push_back(seen);
      // The extra hook runs last and gets the raw payload, for tests that must follow pointers the
      // word list cannot resolve.
      if (onOutput_)
        onOutput_(output, data, size);
    });
  }
  std::vector<TreeOutput> treeOutputs_;

  CTreeView* PlaceTree() {
    CTreeView* tree = Place<CTreeView>(kRunning);
    // A fixed size gives the items a visible area, which the click test needs to aim at one.
    SetWindowPos(tree->GetObjectWindow(SHELL_VIEW), nullptr, 0, 0, 200, 200, SWP_NOZORDER | SWP_NOMOVE);
    treeOutputs_.clear();
    return tree;
  }

  // Adds one item and returns its handle, taken from the output that answers the input, or 0 if no
  // single word came back. Earlier recorded outputs are lost, so a test must read them before
  // adding more.
  int Add(CTreeView* tree, int parent, const char* text, int parameter) {
    TreeItemRecord record{parent, text ? static_cast<std::int32_t>(std::strlen(text)) : 0, text, parameter};
    treeOutputs_.clear();
    Input(tree, kInputAdd, &record);
    return treeOutputs_.empty() || treeOutputs_.back().words.size() != 1 ? 0 : treeOutputs_.back().words[0];
  }
  void Integer(CTreeView* tree, int input, int value) { Input(tree, input, &value); }

  // Sends a whole tree as one array. The records only point into the strings of the list passed
  // in, so that list has to stay unchanged until the input has returned.
  void SetPaths(CTreeView* tree, const std::vector<PathItem>& items) {
    std::vector<TreePathRecord> records;
    for (const PathItem& item : items)
      records.push_back({static_cast<std::int32_t>(item.parent.size()), item.parent.c_str(),
                         static_cast<std::int32_t>(item.text.size()), item.text.c_str(), item.parameter});
    std::int32_t count = static_cast<std::int32_t>(records.size());
    // One dimension, whose size is reached through a pointer; the count must therefore be a
    // variable that lives through the call.
    ArrayValue array{1, &count, records.data()};
    Input(tree, kInputSetItems, &array);
  }

  // Output 5 of a GetItems pulse; nullopt-like flag when nothing came.
  std::vector<PathItem> GetPaths(CTreeView* tree, bool* sent = nullptr) {
    received_.clear();
    bool came = false;
    // The hook refers to local variables of this method, and the strings are copied inside it
    // while the array is being delivered.
    onOutput_ = [&](int output, void* data, int size) {
      // An array value is three words long: dimensions, pointer to the sizes, pointer to the
      // elements.
      if (output != CTreeView::kOutputItems || size != 12 || !data)
        return;
      came = true;
      const auto* array = static_cast<const ArrayValue*>(data);
      EXPECT_EQ(array->dimensions, 1);
      const auto* records = static_cast<const TreePathRecord*>(array->elements);
      // A missing size pointer counts as no elements, while the array itself still counts as sent.
      for (int i = 0; array->sizes && i < *array->sizes; ++i)
        received_.push_back({std::string(records[i].parentPath, static_cast<std::size_t>(records[i].parentLength)),
                             std::string(records[i].text, static_cast<std::size_t>(records[i].textLength)),
                             records[i].parameter});
    };
    Input(tree, kInputGetItems, reinterpret_cast<void*>(1));
    // The hook has to go before the method ends; a later output would otherwise write through
    // references to variables that no longer exist.
    onOutput_ = nullptr;
    if (sent)
      *sent = came;
    return received_;
  }

  // Picks the item outputs out of everything recorded, in order of arrival. Word 0 is the handle
  // and word 3 the parameter; the two between describe the text, which is already copied.
  std::vector<ItemAnswer> Answers() const {
    std::vector<ItemAnswer> answers;
    for (const TreeOutput& seen : treeOutputs_)
      if (seen.output == CTreeView::kOutputItem && seen.words.size() == 4)
        answers.push_back({seen.words[0], seen.text, seen.words[3]});
    return answers;
  }

  // The texts of the control's top-level items and their children, in control order.
  static std::vector<std::string> Shown(HWND tree, HTREEITEM parent = nullptr) {
    std::vector<std::string> texts;
    using tolq::testing::RelatedTreeItem;
    // The top level is asked for as the root and deeper levels as a child of their parent. Each
    // level puts its own text in front, so a grandchild reads "A/A1/A11".
    for (HTREEITEM item = RelatedTreeItem(tree, parent ? TVGN_CHILD : TVGN_ROOT, parent); item;
         item = RelatedTreeItem(tree, TVGN_NEXT, item)) {
      const std::string text = tolq::testing::TreeItemText(tree, item);
      texts.push_back(text);
      for (const std::string& child : Shown(tree, item))
        texts.push_back(text + "/" + child);
    }
    return texts;
  }

  std::vector<PathItem> received_;
};

// ---------------------------------------------------------------------------------------
// Whole trees
// ---------------------------------------------------------------------------------------
// The control carries the element's pick segment as its id, so its notifications name the element.
TEST_F(TreeViews, TheControlCarriesThePickSegmentAsItsId) {
  auto* tree = PlaceTree();
  const HWND control = tree->GetObjectWindow(SHELL_VIEW);
  ASSERT_TRUE(control);
  // Without this check, the comparison below would also pass if both ids were 0.
  EXPECT_NE(tree->GetPickSegmentId(SHELL_VIEW), 0);
  EXPECT_EQ(GetWindowLongA(control, GWL_ID), tree->GetPickSegmentId(SHELL_VIEW));
}

TEST_F(TreeViews, SetItemsBuildsByParentPathsAndGetItemsReadsThemBack) {
  auto* tree = PlaceTree();
  // A1 goes under the first item although B was sent in between. The path "9" leads nowhere, so X
  // is dropped and does not move to the top level.
  SetPaths(tree, {{"", "A", 1}, {"", "B", 2}, {"1", "A1", 3}, {"9", "X", 4}});
  EXPECT_EQ(Shown(tree->GetObjectWindow(SHELL_VIEW)), (std::vector<std::string>{"A", "A/A1", "B"}));
  // Reading goes depth first, so A1 now stands before B; the order differs from the one sent,
  // while the paths still fit.
  EXPECT_EQ(GetPaths(tree), (std::vector<PathItem>{{"", "A", 1}, {"1", "A1", 3}, {"", "B", 2}}));
  ASSERT_EQ(tree->Root().ChildCount(), 2);
  EXPECT_EQ(tree->Root().Child(1)->Child(1)->text, "A1");

  // Deep paths have no length limit.
  std::vector<PathItem> chain = {{"", "n", 0}};
  std::string path = "1";
  // The last of the 40 nodes has a parent path of 39 ones and 38 dots, which makes the 77
  // characters checked below.
  for (int depth = 1; depth < 40; ++depth) {
    chain.push_back({path, "n", depth});
    path += ".1";
  }
  SetPaths(tree, chain);
  const std::vector<PathItem> back = GetPaths(tree);
  ASSERT_EQ(back.size(), chain.size());
  EXPECT_EQ(back.back().parent.size(), 77u);

  bool sent = false;
  Input(tree, kInputDeleteAll, reinterpret_cast<void*>(1));
  // An empty result alone could also mean that nothing was sent, so the flag is checked as well.
  EXPECT_EQ(GetPaths(tree, &sent), std::vector<PathItem>{});
  EXPECT_TRUE(sent);  // an array of size 0
}

TEST_F(TreeViews, BadArraysClearTheTreeAndAddNothing) {
  auto* tree = PlaceTree();
  std::int32_t three = 3, none = 0;
  // The second record announces a path of one character but has no pointer, and so lands at the
  // top level. The third announces five where the text "1" ends after one; it still finds the
  // first item as its parent.
  TreePathRecord nulls[] = {{0, nullptr, 0, nullptr, 5}, {1, nullptr, 1, nullptr, 6}, {5, "1", 2, "A1", 7}};
  struct Case {
    const char* name;
    ArrayValue array;
    std::vector<PathItem> after;
  };
  const Case cases[] = {
      {"no sizes", {1, nullptr, nulls}, {}},
      {"no elements", {1, &three, nullptr}, {}},
      {"no dimensions", {0, &three, nulls}, {}},
      {"size 0", {1, &none, nulls}, {}},
      {"null texts count as empty", {1, &three, nulls}, {{"", "", 5}, {"1", "A1", 7}, {"", "", 6}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A tree is put in first, so that an input which merely ignored the bad array would be
    // noticed.
    SetPaths(tree, {{"", "alt", 1}});
    ArrayValue array = c.array;
    Input(tree, kInputSetItems, &array);
    EXPECT_EQ(GetPaths(tree), c.after);
  }
  // A null value empties the tree too; the last case left three nodes in it.
  Input(tree, kInputSetItems, nullptr);
  EXPECT_EQ(GetPaths(tree), std::vector<PathItem>{});
}

TEST_F(TreeViews, SortedInsertModeShowsSortedWhileTheDataKeepsItsOrder) {
  auto* tree = PlaceTree();
  SetProperty(tree, kPropTreeInsertMode, kSortedMode);
  EXPECT_EQ(tree->InsertMode(), TVI_SORT);
  SetPaths(tree, {{"", "b", 1}, {"", "a", 2}});
  HWND control = tree->GetObjectWindow(SHELL_VIEW);
  EXPECT_EQ(Shown(control), (std::vector<std::string>{"a", "b"}));
  // Only the control sorts. In the data, b is still the first child, and stored paths depend on
  // those positions.
  EXPECT_EQ(tree->Root().Child(1)->text, "b");
  // Refilling follows the order of the data, so the sorted display is lost even though the mode is
  // still set.
  tree->RefillTree(control);
  EXPECT_EQ(Shown(control), (std::vector<std::string>{"b", "a"}));
  // The signed form of the same constant is the same mode.
  SetProperty(tree, kPropTreeInsertMode, "-65533");
  // The property takes the number with or without a sign and arrives at the same constant.
  EXPECT_EQ(tree->InsertMode(), TVI_SORT);
}

// ---------------------------------------------------------------------------------------
// Items by handle
// ---------------------------------------------------------------------------------------
TEST_F(TreeViews, ItemsByHandle) {
  auto* tree = PlaceTree();
  HWND control = tree->GetObjectWindow(SHELL_VIEW);
  // The returned number is the control's own item handle, so it can serve as the parent of the
  // next item and in messages to the control.
  const int a = Add(tree, 0, "A", 1);
  ASSERT_NE(a, 0);
  const int a1 = Add(tree, a, "A1", 2);
  Add(tree, a1, "A11", 3);
  const int b = Add(tree, 123456, "B", 4);  // an unknown parent: top level
  Add(tree, 0, nullptr, 5);
  EXPECT_EQ(Shown(control), (std::vector<std::string>{"A", "A/A1", "A/A1/A11", "B", ""}));

  treeOutputs_.clear();
  // Each question gets an answer: the unknown handle and 0 both yield the empty one, so whoever
  // asks is not left waiting.
  Integer(tree, kInputGet, a1);
  Integer(tree, kInputGet, 987654);
  Integer(tree, kInputGet, 0);
  EXPECT_EQ(Answers(), (std::vector<ItemAnswer>{{a1, "A1", 2}, {0, "", 0}, {0, "", 0}}));

  TreeItemRecord change{b, 3, "Neu", 40};
  Input(tree, kInputSet, &change);
  // A change for an unknown handle has no effect; the text "weg" must not turn up in the lists
  // below.
  TreeItemRecord unknown{55555, 3, "weg", 1};
  Input(tree, kInputSet, &unknown);
  treeOutputs_.clear();
  Integer(tree, kInputSelect, b);  // reported once, not again for the control's notification
  EXPECT_EQ(Answers(), (std::vector<ItemAnswer>{{b, "Neu", 40}}));
  // The control's own selection is asked as well, since the output alone would not show that the
  // item was really selected.
  EXPECT_EQ(SendMessageA(control, TVM_GETNEXTITEM, TVGN_CARET, 0), static_cast<LRESULT>(b));

  // An unknown handle removes nothing. The next line takes A with A1 and A11, leaving two items.
  Integer(tree, kInputDelete, 777);
  Integer(tree, kInputDelete, a);  // the whole subtree
  EXPECT_EQ(Shown(control), (std::vector<std::string>{"Neu", ""}));
  EXPECT_EQ(GetPaths(tree), (std::vector<PathItem>{{"", "Neu", 40}, {"", "", 5}}));
  // The data behind the control must shrink with it, because saving and reading paths work from
  // there.
  EXPECT_EQ(tree->Root().ChildCount(), 2);
}

TEST_F(TreeViews, AClickOnAnItemSendsItWithItsParameter) {
  auto* tree = PlaceTree();
  HWND control = tree->GetObjectWindow(SHELL_VIEW);
  Add(tree, 0, "eins", 11);
  // The second item is the target, so an answer that always named the first would be caught.
  const int second = Add(tree, 0, "zwei", 22);
  RECT rect{};
  // The item goes in the rectangle's first word.
  const HTREEITEM item = reinterpret_cast<HTREEITEM>(static_cast<INT_PTR>(second));
  std::memcpy(&rect, &item, sizeof item);
  // TRUE asks for the rectangle of the text alone, so its centre is sure to hit the label and not
  // the empty part of the row.
  ASSERT_TRUE(SendMessageA(control, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&rect)));
  treeOutputs_.clear();
  const LPARAM at = MAKELPARAM((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
  // The control watches for the release in its queue before it takes the press as a click.
  PostMessageA(control, WM_LBUTTONUP, 0, at);
  SendMessageA(control, WM_LBUTTONDOWN, MK_LBUTTON, at);
  Pump();
  EXPECT_EQ(Answers(), (std::vector<ItemAnswer>{{second, "zwei", 22}}));
}

TEST_F(TreeViews, EverythingIsSilentWithoutTheControl) {
  // This tree was never placed and has no window. The inputs are called directly, and adding must
  // leave the data empty too, since without a control there is no handle to keep.
  CTreeView tree;
  TreeItemRecord add{0, 1, "A", 1};
  tree.IN_AddItem(&add);
  tree.IN_GetItems(reinterpret_cast<void*>(1));
  int item = 1;
  tree.IN_GetItem(&item);
  EXPECT_EQ(tree.Root().ChildCount(), 0);
  EXPECT_TRUE(treeOutputs_.empty());
}

// ---------------------------------------------------------------------------------------
// Stored state
// ---------------------------------------------------------------------------------------
// A saved tree view's records: version, colours, content byte, [tree], then the rest.
struct SavedRecords {
  // Each record keeps its four length bytes in front, so the pieces can be joined again or altered
  // without working out lengths anew.
  std::vector<std::vector<BYTE>> records;
  std::vector<BYTE> rest;
};
SavedRecords SplitSaved(const std::vector<BYTE>& block, int count) {
  SavedRecords split;
  // The first four bytes of a block stand before the records and carry no length.
  std::size_t at = 4;
  for (int i = 0; i < count; ++i) {
    std::int32_t length = 0;
    std::memcpy(&length, &block[at], 4);
    split.records.emplace_back(block.begin() + static_cast<std::ptrdiff_t>(at),
                               block.begin() + static_cast<std::ptrdiff_t>(at + 4 + static_cast<std::size_t>(length)));
    at += 4 + static_cast<std::size_t>(length);
  }
  split.rest.assign(block.begin() + static_cast<std::ptrdiff_t>(at), block.end());
  return split;
}
// The reverse of the splitting above: four 0xFF bytes in front, then the records with their
// lengths, then the rest. Leaving out or swapping records gives blocks of other versions.
std::vector<BYTE> Block(const std::vector<std::vector<BYTE>>& records, const std::vector<BYTE>& rest) {
  std::vector<BYTE> block = {0xFF, 0xFF, 0xFF, 0xFF};
  for (const std::vector<BYTE>& record : records)
    block.insert(block.end(), record.begin(), record.end());
  block.insert(block.end(), rest.begin(), rest.end());
  return block;
}

TEST_F(TreeViews, SaveLoadSaveKeepsTheTreeWhenAskedTo) {
  for (const char* saveContent : {"1", "0"}) {
    SCOPED_TRACE(saveContent);
    auto* tree = PlaceTree();
    SetPaths(tree, {{"", "A", 1}, {"1", "A1", 3}, {"", "B", 2}});
    SetProperty(tree, kPropTreeSaveContent, saveContent);
    const std::vector<BYTE> saved = SavedState(*tree);
    CTreeView loaded;
    ASSERT_EQ(loaded.LoadState(saved.data(), static_cast<int>(saved.size())), 0);
    // Equal bytes after a second save cover the settings as well, also in the round that stores no
    // tree.
    EXPECT_EQ(SavedState(loaded), saved);
    EXPECT_EQ(loaded.Root().ChildCount(), std::string(saveContent) == "1" ? 2 : 0);
  }
}

TEST_F(TreeViews, OlderAndDamagedBlocks) {
  auto* tree = PlaceTree();
  SetPaths(tree, {{"", "A", 1}, {"1", "A1", 3}});
  SetProperty(tree, kPropBackColor, "255");
  // The count of four is right only because this tree saves its content; without it there would be
  // no tree record and the fourth piece would be something else.
  const SavedRecords saved = SplitSaved(SavedState(*tree), 4);  // version, colours, content, tree
  // The length is given explicitly, since a zero byte taken as a text would have length 0.
  const std::vector<BYTE> contentOn = tolq::ui::testing::Record("\1", 1), contentOff = tolq::ui::testing::Record("\0", 1);
  const std::vector<BYTE>& colours = saved.records[1];
  const std::vector<BYTE>& treeRecord = saved.records[3];
  std::vector<BYTE> wrongVersion = treeRecord;
  wrongVersion[4] = 'X';
  std::vector<BYTE> hugeCount = treeRecord;
  // The root's child count: after version (4+20), id (4+16), parameter (4+4), text (4+1).
  const std::size_t countAt = 4 + 24 + 20 + 8 + 5 + 4;
  // The offset comes to 65: the first 4 skips the tree record's own length and the last 4 that of
  // the count. All lengths stay correct, so only the count itself is wrong.
  const std::int32_t most = 0x7FFFFFFF;
  std::memcpy(&hugeCount[countAt], &most, 4);
  struct Case {
    const char* name;
    std::vector<std::vector<BYTE>> records;
    int result;
    int children;
    bool partly = false;  // a node being read when the records ran out may stay linked
  };
  // Versions 01.0003 and 01.0002 both have the content byte, and a tree follows only if it is 1.
  // Version 01.0001 goes straight from the colours to the rest. An unknown version loads without
  // an error but brings no nodes.
  const Case cases[] = {
      {"current", {VersionRecord("Version 01.0003"), colours, contentOn, treeRecord}, 0, 1},
      {"01.0002 with content", {VersionRecord("Version 01.0002"), colours, contentOn, treeRecord}, 0, 1},
      {"01.0002 without content", {VersionRecord("Version 01.0002"), colours, contentOff}, 0, 0},
      {"01.0001 has no tree", {VersionRecord("Version 01.0001"), colours}, 0, 0},
      {"unknown version", {VersionRecord("Version 01.0007")}, 0, 0},
      {"wrong tree version", {VersionRecord("Version 01.0003"), colours, contentOn, wrongVersion}, E_FAIL, 0},
      {"child count beyond the records", {VersionRecord("Version 01.0003"), colours, contentOn, hugeCount}, E_FAIL, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<BYTE> block = Block(c.records, saved.rest);
    CTreeView reader;
    EXPECT_EQ(reader.LoadState(block.data(), static_cast<int>(block.size())), c.result);
    if (c.partly) {
      // The first child is intact and must be there. Looking for the next one runs out of records,
      // and that unfinished node may or may not remain, so one or two are accepted.
      EXPECT_GE(reader.Root().ChildCount(), c.children);
      EXPECT_LE(reader.Root().ChildCount(), c.children + 1);
    } else {
      EXPECT_EQ(reader.Root().ChildCount(), c.children);
    }
    // Every cut within this class's records (and into the component block).
    const std::size_t ownEnd = std::min(block.size(), block.size() - saved.rest.size() + 8);
    for (std::size_t length = 0; length <= ownEnd; ++length) {
      // Each cut gets a buffer of exactly its length, so reading beyond it leaves the buffer and
      // does not quietly find the rest of the block.
      GuardedBuffer guarded(std::vector<BYTE>(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(length)));
      CTreeView cut;
      const int result = cut.LoadState(guarded.data(), static_cast<int>(length));
      // Which of the two results comes depends on where the cut falls; the rule is that loading
      // returns one of them at each length, 0 included.
      EXPECT_TRUE(result == 0 || result == E_FAIL) << length;
    }
  }
}

// ---------------------------------------------------------------------------------------
// Page logic
// ---------------------------------------------------------------------------------------
INT_PTR CALLBACK PlainPage(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

TEST_F(TreeViews, PageNodesAndTheSortedMode) {
  auto* tree = PlaceTree();
  // The page is created from the dialog template with a procedure that does nothing, so the tree's
  // page methods are called directly and no message handling interferes.
  tolq::UniqueWindow page(CreateDialogParamA(tolq::ModuleInstance(), MAKEINTRESOURCEA(IDD_TREEVIEW_NODES), host(), PlainPage, 0));
  HWND nodes = GetDlgItem(page.get(), IDC_TV_NODES);
  ASSERT_NE(nodes, nullptr);
  const HTREEITEM c = tree->AddPageNode(nodes, nullptr, "c", 1);
  const HTREEITEM a = tree->AddPageNode(nodes, nullptr, "a", 2);
  tree->AddPageNode(nodes, c, "z", 3);
  tree->AddPageNode(nodes, c, "B", 4);
  tree->AddPageNode(nodes, c, "y", 5);
  // The node keeps its handle and place; just its text and parameter change, so "b" still stands
  // last until the sorting below.
  EXPECT_TRUE(tree->EditPageNode(nodes, a, "b", 6));
  // The number is no handle of this page, so the edit is refused and the nodes stay as they are.
  EXPECT_FALSE(tree->EditPageNode(nodes, reinterpret_cast<HTREEITEM>(static_cast<INT_PTR>(4321)), "x", 0));
  EXPECT_EQ(Shown(nodes), (std::vector<std::string>{"c", "c/z", "c/B", "c/y", "b"}));
  // Choosing the sorted mode reorders what is already there, on each level: b moves before c, and
  // c's children are sorted among themselves.
  tree->ChoosePageInsertMode(nodes, TVI_SORT);
  EXPECT_EQ(tree->InsertMode(), TVI_SORT);
  EXPECT_EQ(Shown(nodes), (std::vector<std::string>{"b", "c", "c/B", "c/y", "c/z"}));
  const HTREEITEM first = reinterpret_cast<HTREEITEM>(SendMessageA(nodes, TVM_GETNEXTITEM, TVGN_ROOT, 0));
  const HTREEITEM second = reinterpret_cast<HTREEITEM>(SendMessageA(nodes, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(first)));
  // After sorting, the second top node is c. Its three children go with it, so one node is left.
  EXPECT_TRUE(tree->DeletePageNode(nodes, second));
  EXPECT_FALSE(tree->DeletePageNode(nodes, nullptr));
  EXPECT_EQ(Shown(nodes), (std::vector<std::string>{"b"}));
  EXPECT_EQ(tree->Root().ChildCount(), 1);
  // Parameter 6 was given by the edit, so the data, too, kept the renamed node and not the deleted
  // one.
  EXPECT_EQ(tree->Root().Child(1)->parameter, 6);
}

TEST_F(TreeViews, EachPageCentresItsSheetOnTheScreen) {
  auto* tree = PlaceTree();
  constexpr int kSheetWidth = 300, kSheetHeight = 200;
  const int pages[] = {IDD_TREEVIEW, IDD_TREEVIEW_NODES};
  for (const int dialog : pages) {
    SCOPED_TRACE(dialog);
    // A plain window plays the sheet. It starts at the corner of the screen, and having no border
    // it measures exactly 300 by 200.
    tolq::UniqueWindow sheet(CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, kSheetWidth, kSheetHeight, nullptr, nullptr,
                                             nullptr, nullptr));
    ASSERT_NE(sheet.get(), nullptr);
    tolq::UniqueWindow page(CreateDialogParamA(tolq::ModuleInstance(), MAKEINTRESOURCEA(dialog), sheet.get(), PlainPage, 0));
    ASSERT_NE(page.get(), nullptr);
    tree->OnInitDialog(page.get());
    RECT placed{};
    GetWindowRect(sheet.get(), &placed);
    // The parent has to move, not the page. On a screen of 1920 by 1080 it would end at 810 and
    // 440.
    EXPECT_EQ(placed.left, (GetSystemMetrics(SM_CXSCREEN) - kSheetWidth) / 2);
    EXPECT_EQ(placed.top, (GetSystemMetrics(SM_CYSCREEN) - kSheetHeight) / 2);
  }
}

TEST(TreeViewNodeDialog, ParameterTexts) {
  struct Case {
    const char* text;
    bool accepted;
    int parameter;
  };
  // An empty text counts as 0. 2147483648 is one more than an int holds, and the 19 nines exceed
  // even a signed 64-bit number, so the range check must not rely on a wider type alone.
  const Case cases[] = {
      {"", true, 0},          {"0", true, 0},          {"2147483647", true, 2147483647},
      {"2147483648", false, 0}, {"9999999999999999999", false, 0}, {"12a", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Starting from -1 shows that an accepted empty text really writes its 0.
    int parameter = -1;
    EXPECT_EQ(CTreeView::ParseNodeParameter(c.text, &parameter), c.accepted);
    if (c.accepted) {
      EXPECT_EQ(parameter, c.parameter);
    }
  }
}

}  // namespace
