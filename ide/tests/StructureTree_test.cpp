// The structure tree: item texts by the options, the find dialog's matching, and the tree
// of a real diagram (registered engine and editor) shown for its document, following the
// options without reopening, with its width kept per computer.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <cstring>
#include <string>
#include <vector>

#include "testing/framework/DialogDriver.h"
#include "framework/EngineServices.h"
#include "testing/framework/HeldShift.h"
#include "testing/framework/MessageBoxCapture.h"
#include "PlacedComponent.h"
#include "ProgramFrame.h"
#include "testing/staged/SampleDiagram.h"
#include "ScopedAppState.h"
#include "engine/include/TolqMessages.h"
#include "ide/core/AppState.h"
#include "ide/core/DocumentRecord.h"
#include "ide/documents/Documents.h"
#include "ide/run/StructureTree.h"
#include "ide/shell/CommandState.h"
#include "ide/shell/Palette.h"
#include "ide/core/ServiceSettings.h"

namespace {

using tolq::testing::TempPath;

// Checks the structure tree on two levels: the text functions are called directly, and a tree
// window is driven by messages and read back. The windowed tests write a sample diagram to a
// temporary file, open it, create the tree and send HM_DOCACTIVATED with the document's record,
// after which record->treeWindow is the control they examine. Options reach it through the
// settings followed by a refresh, the editor's reports through HM_ messages. Expected items are
// compared as copied snapshots, so a state before a message can be held against the state after
// it.
TEST(StructureTreeText, ItemTextsFollowTheOptions) {
  struct Case {
    const char* name;
    TreeItemKind kind;
    bool type;
    bool subCentre;
    const char* expected;
  };
  // With type 12 and sub-centre 3, both options give "[T12 - S3]", one alone drops the separator,
  // and none drops the brackets too. An empty or null name falls back by kind: "editor" for an
  // invisible item, "noname" for the others here. A named invisible item keeps its name.
  for (const Case& c : {Case{"Pumpe", kTreeSubDiagram, true, true, "Pumpe [T12 - S3]"},
                        Case{"Pumpe", kTreeSubDiagram, false, true, "Pumpe [S3]"},
                        Case{"Pumpe", kTreeSubDiagram, true, false, "Pumpe [T12]"},
                        Case{"Pumpe", kTreeSubDiagram, false, false, "Pumpe"},
                        Case{"", kTreeElementary, true, false, "noname [T12]"},
                        Case{nullptr, kTreeSubDiagram, false, false, "noname"},
                        Case{nullptr, kTreeInvisible, false, true, "editor [S3]"},
                        Case{"Zähler", kTreeInvisible, false, false, "Zähler"}}) {
    SCOPED_TRACE(c.expected);
    TreeOptions options;
    options.showType = c.type;
    options.showSubCentre = c.subCentre;
    EXPECT_EQ(TreeItemText(c.name, c.kind, 12, 3, options), c.expected);
  }
}

TEST(StructureTreeText, SearchMatchesByTheFourModes) {
  const std::vector<std::string> items = {"Pumpe", "Hauptpumpe"};
  struct Case {
    bool matchCase;
    bool wholeName;
    std::vector<std::string> found;
  };
  // The pattern is lower-case "pumpe". "Hauptpumpe" contains it exactly as written, "Pumpe"
  // matches only when case is ignored, so matching case finds the longer name alone. Asking for
  // the whole name as well leaves nothing.
  for (const Case& c : {Case{false, false, {"Pumpe", "Hauptpumpe"}}, Case{false, true, {"Pumpe"}},
                        Case{true, false, {"Hauptpumpe"}}, Case{true, true, {}}}) {
    SCOPED_TRACE(::testing::Message() << "case " << c.matchCase << " whole " << c.wholeName);
    std::vector<std::string> found;
    for (const std::string& item : items)
      if (TreeTextMatches(item, "pumpe", c.matchCase, c.wholeName))
        found.push_back(item);
    EXPECT_EQ(found, c.found);
  }
  // The names run from the outermost inwards, each in its own angle brackets; an empty path gives
  // an empty text, not "<>".
  EXPECT_EQ(TreeLocationText({"Anlage", "Kreis 1"}), "<Anlage><Kreis 1>");
  EXPECT_EQ(TreeLocationText({}), "");
}

// A copy of one tree item and what hangs below it. It holds no handles, so it stays readable after
// the tree has changed.
struct Item {
  std::string text;
  int subCentre;
  int image;
  std::vector<Item> children;
};

// Reads an item and then calls itself for the children, so one call on the root copies the whole
// tree in display order. Collapsed items are included, since the walk follows the tree's links and
// not what is in sight.
Item ReadItem(HWND tree, HTREEITEM handle) {
  char text[256] = {};
  TVITEMA item{};
  item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_IMAGE | TVIF_HANDLE;
  item.hItem = handle;
  item.pszText = text;
  // The size counts characters including the terminator; with char text that equals sizeof. Longer
  // item texts would be cut to 255 characters.
  item.cchTextMax = sizeof text;
  SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
  // The sub-centre number is what the tree stores as the item's lParam; the tests use it to
  // address items in later messages.
  Item read{text, static_cast<int>(item.lParam), item.iImage, {}};
  // TVGN_CHILD gives the first child, TVGN_NEXT the following sibling; a null handle ends the
  // loop, at once for an item without children.
  for (auto child = reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CHILD,
                                                             reinterpret_cast<LPARAM>(handle)));
       child; child = reinterpret_cast<HTREEITEM>(
                  SendMessageA(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(child))))
    read.children.push_back(ReadItem(tree, child));
  return read;
}

// Adds the tree window, a diagram file and an emptied settings key to the program frame. A test
// may destroy tree_ itself, but must then set it to null, because TearDown destroys whatever is
// still there.
class StructureTreeTest : public tolq::testing::ProgramFrameTest {
 protected:
  void SetUp() override {
    ProgramFrameTest::SetUp();
    InitServiceSettings(ModuleBaseName(App().instance), App().instance);
    // Stored options and widths would change what the tree shows, so the tests start without them.
    // The settings are initialised first, with the module's name, before their root is asked for.
    RegDeleteTreeA(HKEY_CURRENT_USER, SettingsRoot().c_str());
    // IsWindowVisible is true only if the parents are visible too, so the checks on the tree's
    // visibility need the frame shown. It is shown without taking the activation.
    ShowWindow(frame_.get(), SW_SHOWNOACTIVATE);
    // A failed assertion here skips the test body, but TearDown still runs and cleans up.
    ASSERT_TRUE(tolq::testing::WriteSampleDiagramFile(path_));
  }
  void TearDown() override {
    // The tree is a window within the frame and goes first, while the frame still exists. The
    // settings key is deleted after that, because closing the tree leaves its width there.
    if (tree_)
      DestroyWindow(tree_);
    ProgramFrameTest::TearDown();
    RegDeleteTreeA(HKEY_CURRENT_USER, SettingsRoot().c_str());
    DeleteFileA(path_.c_str());
  }
  int Width() const { return WindowWidth(tree_); }
  // Writes the options and then refreshes the open trees, in that order, so that the refresh finds
  // the new values. This is how the tests change a tree without reopening the document.
  static void SetOptions(bool elementary, bool type, bool subCentre, bool invisible) {
    WriteSectionNumber("", "TreeShowElem", elementary);
    WriteSectionNumber("", "TreeShowType", type);
    WriteSectionNumber("", "TreeShowSzNr", subCentre);
    WriteSectionNumber("", "TreeShowInvObj", invisible);
    // Follows the same flag as TreeShowInvObj, so a test switches both together and cannot tell
    // their effects apart.
    WriteSectionNumber("", "InternalUse", invisible);
    RefreshStructureTrees();
  }

  // The diagram file with a placed component, opened, and the tree window showing it.
  DocumentRecord* OpenWithTree() {
    // The component goes into the file before it is opened, so the tree meets it as part of the
    // loaded diagram and not through an editor's report. A failure on the way gives null, which
    // the callers assert on.
    if (!tolq::testing::PlaceComponentInFile(client_, path_, "EditorTestAdder.gec", POINT{80, 260}) ||
        OpenDocument(path_.c_str(), OpenPlacement{}) != 0)
      return nullptr;
    DocumentRecord* record = FirstDocumentRecord();
    tree_ = CreateStructureTree(frame_.get(), App().instance);
    // Activation connects the tree with the document: the record travels in lParam, and a zero
    // there means that no document is active.
    if (tree_)
      SendMessageA(tree_, HM_DOCACTIVATED, 0, reinterpret_cast<LPARAM>(record));
    return tree_ ? record : nullptr;
  }

  tolq::testing::ScopedAppState appState_;
  // Null while there is no tree to destroy.
  HWND tree_ = nullptr;
  const std::string path_ = TempPath("tolq_tree_anlage.wvr");
};

TEST_F(StructureTreeTest, DocumentTreeFollowsTheOptions) {
  tolq::testing::MessageBoxCapture boxes;
  DocumentRecord* record = OpenWithTree();
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(App().structureWindow, tree_);
  ASSERT_NE(record->treeWindow, nullptr);
  EXPECT_TRUE(IsWindowVisible(record->treeWindow));

  // What the diagram holds, by kind.
  int elementary = 0;
  int invisible = 0;
  // Counts straight from the engine's list, independently of the tree. The comparisons add 0 or 1
  // for each node.
  for (const ComponentNode* node = record->instance->GetInfo()->firstNode; node; node = node->next) {
    elementary += TreeKindOf(*node) == kTreeElementary;
    invisible += TreeKindOf(*node) == kTreeInvisible;
  }
  ASSERT_EQ(elementary, 1) << "the placed component";
  // These counts are the basis of the cases below: 1 elementary and 3 invisible components make
  // the 4 children of "everything". If the sample diagram changes, the failure shows here first.
  ASSERT_EQ(invisible, 3) << "the editor and the two plain elements";

  struct Case {
    const char* name;
    bool elementary, type, subCentre, invisible;
    size_t children;
  };
  // The child counts are 0, then 1 elementary, then 1 + 3 = 4, then 0 again. The last case shows
  // that switching options off also takes items away.
  for (const Case& c : {Case{"nothing extra", false, false, false, false, 0},
                        Case{"elementary components", true, false, true, false, 1},
                        Case{"everything", true, true, true, true, 4}, Case{"back again", false, false, false, false, 0}}) {
    SCOPED_TRACE(c.name);
    SetOptions(c.elementary, c.type, c.subCentre, c.invisible);
    HWND tree = record->treeWindow;
    // Fetched again after the options change, so the test does not depend on an item handle
    // outliving the refresh.
    const auto root = reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
    ASSERT_NE(root, nullptr);
    const Item read = ReadItem(tree, root);
    EXPECT_EQ(read.subCentre, 0);
    ASSERT_EQ(read.children.size(), c.children);
    // Starts at 1, so a tree with no child or one child has nothing to compare. The strict
    // comparison also rules out two items with the same number.
    for (size_t i = 1; i < read.children.size(); ++i)
      EXPECT_LT(read.children[i - 1].subCentre, read.children[i].subCentre) << "sorted by sub-centre number";
    for (const Item& child : read.children) {
      EXPECT_EQ(child.text.find(kDebugInfoName), std::string::npos);
      if (c.subCentre) {
        // The closing bracket ends the number; without it, S1 would also be found in "S12]".
        EXPECT_NE(child.text.find("S" + std::to_string(child.subCentre) + "]"), std::string::npos) << child.text;
      }
    }
  }

  // The placed component renamed to the debugger's own name: no item, whatever the options.
  for (const ComponentNode* node = record->instance->GetInfo()->firstNode; node; node = node->next)
    if (TreeKindOf(*node) == kTreeElementary)
      tolq::GetSystemService()->SetSymbolName(node->descriptor->names, kDebugInfoName);
  // All options on, so a missing item can only be due to its name. The refresh in here makes the
  // tree read the new name: 4 components less the renamed one leave 3.
  SetOptions(true, true, true, true);
  {
    const auto root =
        reinterpret_cast<HTREEITEM>(SendMessageA(record->treeWindow, TVM_GETNEXTITEM, TVGN_ROOT, 0));
    const Item read = ReadItem(record->treeWindow, root);
    EXPECT_EQ(read.children.size(), 3u) << "the editor and the two plain elements";
    for (const Item& child : read.children)
      EXPECT_EQ(child.text.find(kDebugInfoName), std::string::npos) << child.text;
  }

  // The last window gone: no tree is current.
  SendMessageA(tree_, HM_DOCACTIVATED, 0, 0);
  EXPECT_FALSE(IsWindowVisible(record->treeWindow));
  EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(StructureTreeTest, WidthIsKeptPerComputerAndHeldToAThird) {
  const std::string section = ComputerSettingsSection();
  struct Case {
    int stored;  // -1: none
    int width;
  };
  // For a frame 1200 wide the widths are 240 (a fifth, nothing stored), 180 (as stored) and 400
  // (5000 held to a third). The case without a stored width must come first, since each pass
  // leaves one behind.
  for (const Case& c : {Case{-1, FrameWidth() / 5}, Case{180, 180}, Case{5000, FrameWidth() / 3}}) {
    SCOPED_TRACE(c.stored);
    if (c.stored >= 0)
      WriteSectionNumber(section.c_str(), "TreeSize", c.stored);
    tree_ = CreateStructureTree(frame_.get(), App().instance);
    ASSERT_NE(tree_, nullptr);
    EXPECT_EQ(Width(), c.width);
    RECT client{};
    GetWindowRect(client_, &client);
    RECT own{};
    GetWindowRect(tree_, &own);
    // Both rectangles are in screen coordinates, so the edges compare directly: the tree stands to
    // the right of the client with a gap of 3 pixels.
    EXPECT_EQ(client.right, own.left - 3) << "the MDI client ends beside the tree";
    DestroyWindow(tree_);
    // Keeps TearDown from destroying the same window again.
    tree_ = nullptr;
    EXPECT_EQ(App().structureWindow, nullptr);
    // What is kept is the width really used: after the case with 5000 a third of the frame is
    // stored. The default -1 would show that nothing was written.
    EXPECT_EQ(ReadSectionNumber(section.c_str(), "TreeSize", -1), c.width);
  }
}

// What the editor reports reaches the document's tree: a component placed in the diagram
// appears, the marked ones get the marked image, one is selected on request.
TEST_F(StructureTreeTest, TreeFollowsTheEditorsReports) {
  tolq::testing::MessageBoxCapture boxes;
  // Opened without a placed component, so the tree starts with no children and the one that
  // appears later must come from the editor's report.
  ASSERT_EQ(OpenDocument(path_.c_str(), OpenPlacement{}), 0);
  DocumentRecord* record = FirstDocumentRecord();
  tree_ = CreateStructureTree(frame_.get(), App().instance);
  ASSERT_NE(tree_, nullptr);
  SendMessageA(tree_, HM_DOCACTIVATED, 0, reinterpret_cast<LPARAM>(record));
  SetOptions(true, false, true, false);
  HWND tree = record->treeWindow;
  auto rootItem = [&] { return reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0)); };
  ASSERT_TRUE(ReadItem(tree, rootItem()).children.empty());

  // No option is written and no refresh is called between this and the next reading, so the new
  // item comes from the placing alone.
  tolq::testing::PlaceComponent(record, "EditorTestAdder.gec", POINT{80, 260});
  const Item afterPlacing = ReadItem(tree, rootItem());
  ASSERT_EQ(afterPlacing.children.size(), 1u) << "the placed component appears without reopening";
  const Item placed = afterPlacing.children[0];
  // The image index is the item's kind plus an offset for the marked variant, so unmarking returns
  // it to the plain kind.
  EXPECT_EQ(placed.image, kTreeElementary + kTreeMarkedImage) << "the editor marks what it placed";

  // The editor's marking: {element ids, count}.
  struct Case {
    std::vector<int32_t> ids;
    int image;
  };
  // The list replaces the earlier marking: the component's own id keeps it marked, an empty list
  // clears it, and an id one higher, which is not in the tree, leaves it unmarked.
  for (const Case& c : {Case{{placed.subCentre}, kTreeElementary + kTreeMarkedImage}, Case{{}, kTreeElementary},
                        Case{{placed.subCentre + 1}, kTreeElementary}}) {
    SCOPED_TRACE(c.ids.size());
    // The first value is the address of the ids, the second their count. SendMessage returns after
    // the tree has handled the message, so the local array and the case's vector live long enough.
    const int32_t pair[2] = {static_cast<int32_t>(reinterpret_cast<intptr_t>(c.ids.data())),
                             static_cast<int32_t>(c.ids.size())};
    SendMessageA(tree, HM_MARKED, reinterpret_cast<WPARAM>(pair), reinterpret_cast<LPARAM>(record));
    EXPECT_EQ(ReadItem(tree, rootItem()).children[0].image, c.image);
  }
  SendMessageA(tree, HM_MARKED, 0, reinterpret_cast<LPARAM>(record));  // no pair: nothing happens

  // A single-element component opens only while invisible objects are shown; otherwise the
  // selection stays where it was.
  auto selectedItem = [&] { return reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CARET, 0)); };
  SendMessageA(tree, HM_TREESELECT, placed.subCentre, reinterpret_cast<LPARAM>(record));
  EXPECT_EQ(selectedItem(), rootItem()) << "not opened";
  EXPECT_EQ(record->child, nullptr);
  // Differs from the earlier options only in the invisible objects, so the same request now
  // succeeding is due to that.
  SetOptions(true, false, true, true);
  SendMessageA(tree, HM_TREESELECT, placed.subCentre, reinterpret_cast<LPARAM>(record));
  const auto selected = selectedItem();
  EXPECT_EQ(ReadItem(tree, selected).subCentre, placed.subCentre);
  ASSERT_NE(record->child, nullptr) << "opened in the document's place";
  // The opened component has a record of its own, linked both ways: child leads to it and root
  // leads back to the document.
  EXPECT_EQ(record->child->root, record);
  {
    // Asked whether to write back (the engine reports the sub-diagram changed by its
    // attach): nothing is written.
    tolq::testing::DialogDriver question([](HWND dialog, int) {
      tolq::testing::DialogDriver::Press(dialog, IDNO);
      return true;
    });
    // Selecting the root leaves the sub-diagram, which closes its record.
    SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(rootItem()));
  }
  EXPECT_EQ(record->child, nullptr) << "closed again from the root";
  EXPECT_TRUE(boxes.Boxes().empty());
}

// The editor's reports change the tree item by item: a placed component is added beside the
// items that are there (they keep their state), a removed one goes alone, and a refresh
// gives the selected item the diagram's current name.
TEST_F(StructureTreeTest, ReportsChangeTheTreeItemByItem) {
  tolq::testing::MessageBoxCapture boxes;
  DocumentRecord* record = OpenWithTree();
  ASSERT_NE(record, nullptr);
  SetOptions(true, false, true, false);
  HWND tree = record->treeWindow;
  auto rootItem = [&] { return reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0)); };
  auto firstChild = [&] {
    return reinterpret_cast<HTREEITEM>(
        SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(rootItem())));
  };
  // The answer is masked once more, so that other state bits it may hold do not count as bold.
  auto isBold = [&](HTREEITEM item) {
    return (SendMessageA(tree, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(item), TVIS_BOLD) & TVIS_BOLD) != 0;
  };
  ASSERT_EQ(ReadItem(tree, rootItem()).children.size(), 1u);
  const int first = ReadItem(tree, firstChild()).subCentre;
  // A state only the item itself carries: an item made again would not have it.
  TVITEMA bold{};
  bold.mask = TVIF_STATE | TVIF_HANDLE;
  bold.hItem = firstChild();
  // The state mask limits the change to the bold bit and leaves the item's other states alone.
  bold.state = bold.stateMask = TVIS_BOLD;
  SendMessageA(tree, TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&bold));

  tolq::testing::PlaceComponent(record, "EditorTestAdder.gec", POINT{260, 120});
  const Item afterPlacing = ReadItem(tree, rootItem());
  ASSERT_EQ(afterPlacing.children.size(), 2u) << "the placed component is added";
  // The new component has the higher number and is sorted behind the first, so firstChild() still
  // means the item made bold.
  EXPECT_EQ(afterPlacing.children[0].subCentre, first);
  EXPECT_LT(afterPlacing.children[0].subCentre, afterPlacing.children[1].subCentre);
  EXPECT_TRUE(isBold(firstChild())) << "the item that was there stays";

  // The item is named by its sub-centre number, not by a handle. The check that follows expects
  // the first item to remain with its number and its bold state.
  SendMessageA(tree, HM_TREEDELETE, afterPlacing.children[1].subCentre, reinterpret_cast<LPARAM>(record));
  ASSERT_EQ(ReadItem(tree, rootItem()).children.size(), 1u);
  EXPECT_EQ(ReadItem(tree, firstChild()).subCentre, first);
  EXPECT_TRUE(isBold(firstChild()));

  const InfoRecord* info = record->instance->GetInfo();
  ASSERT_TRUE(info && info->root && info->root->descriptor);
  tolq::GetSystemService()->SetSymbolName(info->root->descriptor->names, "Anlage");
  SendMessageA(tree, HM_TREEREFRESH, 0, reinterpret_cast<LPARAM>(record));
  // The type option is off and the root's number is 0, hence "[S0]".
  EXPECT_EQ(ReadItem(tree, rootItem()).text, "Anlage [S0]");
  EXPECT_TRUE(isBold(firstChild()));
  EXPECT_TRUE(boxes.Boxes().empty());
}

// Every component of the diagram has its item with its current name, at once: a push button
// and an application window (elementary components, shown with that option) under the names
// a user knows, a name a component's settings gave it, and the root the name of the file the
// untitled diagram is saved under.
TEST_F(StructureTreeTest, EveryComponentHasItsCurrentNameAtOnce) {
  tolq::testing::MessageBoxCapture boxes;
  ASSERT_EQ(OpenDocument(path_.c_str(), OpenPlacement{}), 0);
  DocumentRecord* record = FirstDocumentRecord();
  tree_ = CreateStructureTree(frame_.get(), App().instance);
  ASSERT_NE(tree_, nullptr);
  SendMessageA(tree_, HM_DOCACTIVATED, 0, reinterpret_cast<LPARAM>(record));
  // With type and sub-centre off the item texts are the bare names and can be compared directly.
  SetOptions(true, false, false, false);
  HWND tree = record->treeWindow;
  HWND view = record->views[kDiagramView];
  auto rootItem = [&] { return reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0)); };
  auto childTexts = [&] {
    std::vector<std::string> texts;
    for (const Item& child : ReadItem(tree, rootItem()).children)
      texts.push_back(child.text);
    return texts;
  };

  tolq::testing::PlaceComponent(record, "CommandButton.gec", POINT{80, 60});
  tolq::testing::PlaceComponent(record, "AppWindow2.gec", POINT{260, 60});
  // The literal is split because a hex escape takes in the hex digits that follow: in "\xE4che"
  // the c would become part of the character's code.
  EXPECT_EQ(childTexts(), (std::vector<std::string>{"Schaltfl\xE4" "che", "Fenster 2"}));

  // The button's settings name it; the component tells its host that its data changed.
  NameRecord* buttonNames = nullptr;
  // Looks the button up by its present name instead of its place in the list. Descriptor, names
  // and name are tested in turn before the text is compared.
  for (const ComponentNode* node = record->instance->GetInfo()->firstNode; node; node = node->next)
    if (node->descriptor && node->descriptor->names && node->descriptor->names->name &&
        std::string(node->descriptor->names->name) == "Schaltfl\xE4" "che")
      buttonNames = node->descriptor->names;
  ASSERT_NE(buttonNames, nullptr);
  tolq::GetSystemService()->SetSymbolName(buttonNames, "Gru\xDF senden");
  // The new name is set before the diagram view is told of the change, and the tree is read
  // straight afterwards.
  SendMessageA(view, HM_CHANGED, 0, 0);
  EXPECT_EQ(childTexts(), (std::vector<std::string>{"Gru\xDF senden", "Fenster 2"}));

  // Untitled, as a diagram made from the template is, and saved under a name of its own.
  const InfoRecord* info = record->instance->GetInfo();
  ASSERT_TRUE(info && info->root && info->root->descriptor);
  tolq::GetSystemService()->SetSymbolName(info->root->descriptor->names, "noname");
  SendMessageA(tree, HM_TREEREFRESH, 0, reinterpret_cast<LPARAM>(record));
  ASSERT_EQ(ReadItem(tree, rootItem()).text, "noname");
  // A name given by the user (the symbol's tooltip) stays.
  struct Case {
    const char* file;
    const char* given;  // the name the user gives the diagram first, or null
    const char* root;
  };
  // The order matters. The first two saves show that a name taken from the file follows the next
  // save, "Gruss" becoming "Begruessung". The given name comes last, since it stays: saved as
  // "Anlage.wvr", the root is still "Hauptanlage".
  const Case cases[] = {
      {"Gruss.wvr", nullptr, "Gruss"},
      {"Begruessung.wvr", nullptr, "Begruessung"},
      {"Anlage.wvr", "Hauptanlage", "Hauptanlage"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    if (c.given)
      tolq::GetSystemService()->SetSymbolName(info->root->descriptor->names, c.given);
    const std::string saved = TempPath(c.file);
    ASSERT_EQ(SaveDocumentTo(view, saved.c_str()), 0);
    EXPECT_EQ(ReadItem(tree, rootItem()).text, c.root);
    // Saving renames the root alone; the components keep their names.
    EXPECT_EQ(childTexts(), (std::vector<std::string>{"Gru\xDF senden", "Fenster 2"}));
    DeleteFileA(saved.c_str());
  }
  // The streamed text is evaluated only when the check fails, and then there is a first box to
  // read.
  EXPECT_TRUE(boxes.Boxes().empty()) << boxes.Boxes()[0].text;
}

// A right click on a component's item marks it in the diagram; with Shift it is taken from
// the marked ones again.
TEST_F(StructureTreeTest, RightClickMarksTheComponentInTheDiagram) {
  tolq::testing::MessageBoxCapture boxes;
  DocumentRecord* record = OpenWithTree();
  ASSERT_NE(record, nullptr);
  SetOptions(true, false, false, false);
  HWND tree = record->treeWindow;
  const auto root = reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
  const auto child =
      reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(root)));
  ASSERT_NE(child, nullptr);
  // NM_RCLICK tells which control was clicked but not which item, so the cursor is first put on
  // the item. The notification goes to tree_, the window around the control.
  auto rightClick = [&](HTREEITEM item, bool shift) {
    RECT rect{};
    std::memcpy(&rect, &item, sizeof item);  // TVM_GETITEMRECT takes the item in the rectangle
    // TRUE asks for the rectangle of the text alone, so its middle lies on the label and not in
    // the empty part of the row. It is in the control's client coordinates.
    SendMessageA(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&rect));
    POINT at{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    ClientToScreen(tree, &at);
    SetCursorPos(at.x, at.y);
    // Sets Shift for the time of the message, so it has to stand before the SendMessage and last
    // until the lambda ends.
    tolq::testing::ThreadKeyState held(VK_SHIFT, shift);
    NMHDR click{tree, 0, static_cast<UINT>(NM_RCLICK)};
    SendMessageA(tree_, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&click));
  };
  struct Case {
    const char* what;
    HTREEITEM item;
    bool shift;
    int marked;
  };
  // The cases build on each other: the click marks (1), Shift takes it away (0), Shift on an
  // unmarked one marks it (1), and a click on the root leaves that marking as it is (1).
  for (const Case& c : {Case{"the component", child, false, 1}, Case{"again with Shift", child, true, 0},
                        Case{"with Shift while not marked", child, true, 1}, Case{"the root", root, false, 1}}) {
    SCOPED_TRACE(c.what);
    rightClick(c.item, c.shift);
    // Counted in the diagram view, so the click has to reach the editor and not just change the
    // tree's image.
    EXPECT_EQ(ReadMarkedCounts(record->views[kDiagramView]).components, c.marked);
  }
  EXPECT_TRUE(boxes.Boxes().empty());
}

}  // namespace
