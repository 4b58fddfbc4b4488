// Replacing a component type in every occurrence through the sub-diagrams.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>
#include <dlgs.h>
#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "framework/Bitmap.h"
#include "testing/framework/DialogDriver.h"
#include "DocumentClient.h"
#include "DocumentsFixture.h"
#include "editor/EditorRes.h"
#include "framework/EngineServices.h"
#include "testing/framework/FakeEngine.h"
#include "testing/framework/FakeSettings.h"
#include "testing/framework/FileBoxDriver.h"
#include "base/Handles.h"
#include "testing/framework/HeldShift.h"
#include "testing/framework/HostWindow.h"
#include "testing/framework/MenuChooser.h"
#include "testing/framework/MessageBoxCapture.h"
#include "testing/framework/TempFolder.h"
#include "engine/include/TolqMessages.h"
#include "ide/core/AppState.h"
#include "ide/core/AttachDiagram.h"
#include "ide/core/DocumentRecord.h"
#include "ide/core/FrameBars.h"
#include "ide/core/IdeRes.h"
#include "ide/core/Progress.h"
#include "ide/core/WindowRegistryHost.h"
#include "ide/dialogs/InfoWindows.h"
#include "ide/core/MessageBoxes.h"
#include "ide/dialogs/SmallDialogs.h"
#include "ide/documents/ComponentReplace.h"
#include "ide/documents/Desktop.h"
#include "ide/documents/DocumentWindows.h"
#include "ide/documents/Documents.h"
#include "ide/documents/InPlaceDiagrams.h"
#include "ide/core/MetafileExport.h"
#include "ide/documents/Restore.h"
#include "ide/core/ViewScrolling.h"
#include "ide/run/EnginePump.h"
#include "ide/run/StructureTree.h"
#include "ide/run/TestRuns.h"
#include "ide/run/TreeFind.h"
#include "ide/shell/AppEventDispatcher.h"
#include "ide/shell/MenuSetup.h"
#include "ide/core/ServiceSettings.h"
#include "ide/shell/Startup.h"

using namespace tolq::testing;

namespace {

// A component tree as the engine hands it out: component records of nodes, and the
// elementary table with each entry's library and number there.
class FakeComponentTree {
 public:
  struct Type {
    int library;  // first word of the library CLSID
    int number;
  };
  // A node in record `record`: kind, identity, element id and type flags.
  void AddNode(int record, int kind, int identity, int elementId, int flags = 0) {
    auto& node = *nodes_.emplace_back(std::make_unique<ComponentNode>());
    auto& descriptor = *descriptors_.emplace_back(std::make_unique<TypeDescriptor>());
    descriptor.flags = flags;
    node = ComponentNode{};
    node.kind = kind;
    node.identity = identity;
    node.elementId = elementId;
    node.descriptor = &descriptor;
    ComponentRecord& list = records_[record];
    ComponentNode** end = &list.firstNode;
    while (*end)
      end = &(*end)->next;
    *end = &node;
    if (!list.boundary)
      list.boundary = &boundaries_[record];
  }
  void SetRecordFlags(int record, int flags) {
    auto& descriptor = *descriptors_.emplace_back(std::make_unique<TypeDescriptor>());
    descriptor.flags = flags;
    records_[record].boundary = &boundaries_[record];
    boundaries_[record].descriptor = &descriptor;
  }
  void AddElementary(int identity, Type type) { elementaries_[identity] = type; }
  // The type id (its first word) of a sub-diagram record; records without one have none.
  void SetRecordType(int record, int type) { recordTypes_[record] = type; }
  // Names the component of the node with the element id in the record.
  void Name(int record, int elementId, const char* name) {
    auto& names = *names_.emplace_back(std::make_unique<NameRecord>());
    names = NameRecord{};
    names.name = const_cast<char*>(name);
    for (ComponentNode* node = records_[record].firstNode; node; node = node->next)
      if (node->elementId == elementId)
        node->descriptor->names = &names;
  }

  void Install(FakeEngineInstance& instance) {
    instance.SetHandler(FakeEngineInstance::kGetComponent, [this](const FakeCall& call) -> intptr_t {
      auto found = records_.find(call.Arg<int>(0));
      return found == records_.end() ? 0 : reinterpret_cast<intptr_t>(&found->second);
    });
    instance.SetHandler(FakeEngineInstance::kGetComponentClsid, [this](const FakeCall& call) -> intptr_t {
      DWORD* out = call.Arg<DWORD*>(0);
      memset(out, 0, sizeof(GUID));
      if (call.Arg<int>(2) == KIND_DIAGRAM) {
        if (auto found = recordTypes_.find(call.Arg<int>(1)); found != recordTypes_.end())
          out[0] = found->second;
        return 0;
      }
      if (auto found = elementaries_.find(call.Arg<int>(1)); found != elementaries_.end())
        out[0] = found->second.library;
      return 0;
    });
    instance.SetHandler(FakeEngineInstance::kGetComponentNumber, [this](const FakeCall& call) -> intptr_t {
      auto found = elementaries_.find(call.Arg<int>(0));
      return found == elementaries_.end() ? 0 : found->second.number;
    });
    instance.SetHandler(FakeEngineInstance::kGetTableSizes, [this](const FakeCall& call) -> intptr_t {
      *call.Arg<int*>(0) = elementaries_.empty() ? 1 : elementaries_.rbegin()->first + 1;
      *call.Arg<int*>(1) = records_.empty() ? 1 : records_.rbegin()->first + 1;
      return 0;
    });
  }

 private:
  std::map<int, ComponentRecord> records_;
  std::map<int, ComponentNode> boundaries_;
  std::map<int, Type> elementaries_;
  std::map<int, int> recordTypes_;
  std::vector<std::unique_ptr<ComponentNode>> nodes_;
  std::vector<std::unique_ptr<TypeDescriptor>> descriptors_;
  std::vector<std::unique_ptr<NameRecord>> names_;
};

// The refusal of a write-back: the root has a type elsewhere that may exist only once.
const char* const kUniqueEverywhere =
    "Die Änderungen können nicht gespeichert werden, da die Haupt-Wevra \neinen auch in der veränderten "
    "Unter-Wevra existierenden Modan-Typen \nenthält, der nur einmal über alle Hierarchiestufen einer Wevra "
    "\nexistieren darf.";

// Target diagram: the top record holds sub-diagram 2 (element 5), sub-diagram 3 (element 6),
// elementary 2 (type 7/1) and the single-element sub-diagram 4 (element 8, holding an element
// of library 9); record 2 holds sub-diagram 3 again (element 9); record 3 holds elementary 1
// (type 7/2).
class ReplaceTest : public TestRunTest {
 protected:
  void SetUp() override {
    TestRunTest::SetUp();
    target_.AddNode(1, KIND_ELEMENTARY, 0, 1);
    target_.AddNode(1, KIND_DIAGRAM, 2, 5);
    target_.AddNode(1, KIND_DIAGRAM, 3, 6);
    target_.AddNode(1, KIND_ELEMENTARY, 2, 7);
    target_.AddNode(1, KIND_DIAGRAM, 4, 8, TYPEFLAG_SINGLEELEMENT);
    target_.AddNode(2, KIND_ELEMENTARY, 0, 1);
    target_.AddNode(2, KIND_DIAGRAM, 3, 9);
    target_.AddNode(3, KIND_ELEMENTARY, 0, 1);
    target_.AddNode(3, KIND_ELEMENTARY, 1, 2);
    target_.AddNode(4, KIND_ELEMENTARY, 0, 1);
    target_.AddNode(4, KIND_ELEMENTARY, 3, 2);
    target_.AddElementary(1, {7, 2});
    target_.AddElementary(2, {7, 1});
    target_.AddElementary(3, {9, 4});
    target_.Install(instance_);
    service_.SetOutInstance(FakeSystemService::kOpenDiagram, &contents_);
    instance_.SetHandler(FakeEngineInstance::kSendGuiMessage, [this](const FakeCall& call) -> intptr_t {
      const GUIMESSAGE* message = call.Arg<GUIMESSAGE*>(0);
      guiMessages_.push_back(message->Message);
      if (message->Message == GUIMSG_REPLACE) {
        const auto* record = static_cast<const Gui41Record*>(message->vpParam);
        replacedBy_ = record->sourceInstanceId;
        paths_.clear();
        for (int i = 0; i < record->count; ++i)
          paths_.emplace_back(record->paths[i], record->paths[i] + record->pathLengths[i]);
        const_cast<Gui41Record*>(record)->leftObject = leftObject_;
      }
      return 0;
    });
  }
  // Contents of the file: one record whose second node is an element of the given type.
  void Contents(int recordFlags, FakeComponentTree::Type type, int elementFlags = 0) {
    contentsTree_.SetRecordFlags(1, recordFlags);
    contentsTree_.AddNode(1, KIND_ELEMENTARY, 0, 1);
    contentsTree_.AddNode(1, KIND_ELEMENTARY, 1, 2, elementFlags);
    contentsTree_.AddElementary(1, type);
    contentsTree_.Install(contents_);
  }

  FakeComponentTree target_;
  FakeComponentTree contentsTree_;
  FakeEngineInstance contents_{31};
  std::vector<int> guiMessages_;
  std::vector<std::vector<int>> paths_;
  int replacedBy_ = 0;
  void* leftObject_ = nullptr;  // what the engine leaves in the replace record
};

TEST_F(ReplaceTest, OccurrencesAreFoundThroughTheSubDiagrams) {
  const std::vector<Occurrence> found = CollectOccurrences(&instance_, 1, 3);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].numbers, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(found[0].elementIds, (std::vector<int>{0, 5, 9}));
  EXPECT_EQ(found[1].numbers, (std::vector<int>{1, 3}));
  EXPECT_EQ(found[1].elementIds, (std::vector<int>{0, 6}));
  EXPECT_TRUE(ContainsComponent(&instance_, 1, 2));   // through record 3
  EXPECT_FALSE(ContainsComponent(&instance_, 2, 2));  // elementary 2 sits in the top record
  EXPECT_TRUE(CollectOccurrences(&instance_, 1, 77).empty());

  // Components placed each with a record of their own are the same component by their type.
  struct Case {
    const char* what;
    std::map<int, int> recordTypes;
    std::vector<std::vector<int>> elementIds;
  };
  const Case cases[] = {
      {"no types: by number", {}, {{0, 5, 9}, {0, 6}}},
      {"record 4 of the same type", {{3, 0x33}, {4, 0x33}}, {{0, 5, 9}, {0, 6}, {0, 8}}},
      {"record 4 of another type", {{3, 0x33}, {4, 0x44}}, {{0, 5, 9}, {0, 6}}},
      {"only the other record typed", {{4, 0x33}}, {{0, 5, 9}, {0, 6}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (int record : {2, 3, 4})
      target_.SetRecordType(record, c.recordTypes.count(record) ? c.recordTypes.at(record) : 0);
    std::vector<std::vector<int>> ids;
    for (const Occurrence& occurrence : CollectOccurrences(&instance_, 1, 3))
      ids.push_back(occurrence.elementIds);
    EXPECT_EQ(ids, c.elementIds);
  }
  for (int record : {2, 3, 4})
    target_.SetRecordType(record, 0);
}

TEST_F(ReplaceTest, ReplacementGoesToEveryOccurrenceUnlessTheRulesForbidIt) {
  struct Case {
    const char* what;
    int number;  // the component type replaced
    int recordFlags;
    FakeComponentTree::Type type;
    int elementFlags;
    bool done;
  };
  const Case cases[] = {
      {"plain contents", 3, 0, {5, 5}, 0, true},
      {"unique type, two occurrences", 3, 0, {5, 5}, TYPEFLAG_ONEINHIERARCHY, false},
      {"unique type met inside the replaced component", 2, 0, {7, 2}, TYPEFLAG_ONEINHIERARCHY, true},
      {"unique type met elsewhere", 2, 0, {7, 1}, TYPEFLAG_ONEINHIERARCHY, false},
      {"one per level of the library beside another of it", 2,
       TYPEFLAG_SINGLEELEMENT | TYPEFLAG_ONEPERLEVELLIB, {9, 1}, 0, false},
      {"one per level beside another number of the library", 2,
       TYPEFLAG_SINGLEELEMENT | TYPEFLAG_ONEPERLEVEL, {9, 1}, 0, true},
      {"one per level beside the same type", 2, TYPEFLAG_SINGLEELEMENT | TYPEFLAG_ONEPERLEVEL, {9, 4}, 0, false},
  };
  const char file[] = "C:\\d\\ersatz.wvr";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    contentsTree_ = FakeComponentTree();
    Contents(c.recordFlags, c.type, c.elementFlags);
    guiMessages_.clear();
    const int releases = contents_.ReleaseCount();
    MessageBoxCapture boxes(IDOK);
    SendMessageA(windows_.views[0], HM_OPENSUB, c.number, reinterpret_cast<LPARAM>(file));
    EXPECT_STREQ(service_.LastCall(FakeSystemService::kOpenDiagram)->Arg<const char*>(0), file);
    EXPECT_EQ(contents_.ReleaseCount(), releases + 1);  // the opened contents are given back
    if (!c.done) {
      EXPECT_TRUE(guiMessages_.empty());
      ASSERT_EQ(boxes.Boxes().size(), 1u);
      EXPECT_EQ(boxes.Boxes()[0].text,
                "Das Ersetzen kann nicht durchgeführt werden, da die\nWevra dann zueinander inkompatible Modans "
                "enthalten\nwürde.");
      continue;
    }
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_EQ(guiMessages_, (std::vector<int>{GUIMSG_REPLACE, GUIMSG_REPLACEDONE}));
    EXPECT_EQ(replacedBy_, 31);
    if (c.number == 3)
      EXPECT_EQ(paths_, (std::vector<std::vector<int>>{{5, 9}, {6}}));
    else
      EXPECT_EQ(paths_, (std::vector<std::vector<int>>{{5}}));
  }
  // A file the engine cannot open replaces nothing; nor does a halted document.
  service_.SetOutInstance(FakeSystemService::kOpenDiagram, nullptr);
  guiMessages_.clear();
  SendMessageA(windows_.views[0], HM_OPENSUB, 3, reinterpret_cast<LPARAM>(file));
  EXPECT_TRUE(guiMessages_.empty());
  service_.SetOutInstance(FakeSystemService::kOpenDiagram, &contents_);
  FirstDocumentRecord()->halted = 1;
  const int opens = service_.CallCount(FakeSystemService::kOpenDiagram);
  SendMessageA(windows_.views[0], HM_OPENSUB, 3, reinterpret_cast<LPARAM>(file));
  EXPECT_EQ(service_.CallCount(FakeSystemService::kOpenDiagram), opens);
  FirstDocumentRecord()->halted = 0;
}

// A sub-diagram opened in place of the document's diagram, reached by `path` from the root,
// whose contents are the file's (instance 31).
struct InPlaceSub {
  std::vector<int32_t> path;
  DocumentRecord record{};
  InPlaceSub(DocumentRecord* root, EngineInstance* contents, std::vector<int32_t> ids) : path(std::move(ids)) {
    record.instance = contents;
    record.root = root;
    record.subPath = path.data();
    record.subPathLength = static_cast<int32_t>(path.size());
  }
};

TEST_F(ReplaceTest, SubPathsResolveThroughTheRootsComponents) {
  Contents(0, {5, 5});
  struct Case {
    std::vector<int32_t> path;
    int number;
  };
  for (const Case& c : {Case{{6}, 3}, Case{{5, 9}, 3}, Case{{5}, 2}, Case{{8}, 4}, Case{{5, 77}, 0},
                        Case{{7}, 0}, Case{{}, 0}, Case{std::vector<int32_t>(kMaxSubPathLength + 1, 5), 0}}) {
    SCOPED_TRACE(c.path.size());
    InPlaceSub sub(FirstDocumentRecord(), &contents_, c.path);
    EXPECT_EQ(ResolveSubPath(&sub.record), c.number);
  }
  InPlaceSub orphan(nullptr, &contents_, {6});
  EXPECT_EQ(ResolveSubPath(&orphan.record), 0);
  EXPECT_EQ(WriteBackSubDiagram(&orphan.record), 1) << "nothing to write without a root";
}

TEST_F(ReplaceTest, WriteBackGoesToTheOpenedOccurrenceOrToAllOfThemUnlessTheRulesForbidIt) {
  struct Case {
    const char* what;
    std::vector<int32_t> path;
    FakeComponentTree::Type type;
    int elementFlags;
    bool all;
    const char* refusal;  // the German message, or null when written
    std::vector<std::vector<int>> paths;
  };
  const char* const kUniqueInAll =
      "Die Änderungen können nicht in alle gleichen Unter-Wevras \ngespeichert werden, da die veränderte "
      "Unter-Wevra einen Modan-Typen \nenthält, der nur einmal über alle Hierarchiestufen einer Wevra \nexistieren "
      "darf.";
  const Case cases[] = {
      {"the opened one", {5, 9}, {5, 5}, 0, false, nullptr, {{5, 9}}},
      {"every occurrence", {5, 9}, {5, 5}, 0, true, nullptr, {{5, 9}, {6}}},
      {"unique type into the opened one", {6}, {5, 5}, TYPEFLAG_ONEINHIERARCHY, false, nullptr, {{6}}},
      {"unique type into both occurrences", {6}, {5, 5}, TYPEFLAG_ONEINHIERARCHY, true, kUniqueInAll, {}},
      {"unique type the root has elsewhere", {5}, {7, 1}, TYPEFLAG_ONEINHIERARCHY, false, kUniqueEverywhere, {}},
      {"unique type the root has only inside", {5}, {7, 2}, TYPEFLAG_ONEINHIERARCHY, true, nullptr, {{5}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    contentsTree_ = FakeComponentTree();
    Contents(0, c.type, c.elementFlags);
    guiMessages_.clear();
    paths_.clear();
    MessageBoxCapture boxes(IDOK);
    InPlaceSub sub(FirstDocumentRecord(), &contents_, c.path);
    const int done = c.all ? WriteBackAllOccurrences(&sub.record) : WriteBackSubDiagram(&sub.record);
    if (c.refusal) {
      EXPECT_EQ(done, 0);
      EXPECT_TRUE(guiMessages_.empty());
      ASSERT_EQ(boxes.Boxes().size(), 1u);
      EXPECT_EQ(boxes.Boxes()[0].text, c.refusal);
      EXPECT_EQ(sub.record.root, FirstDocumentRecord()) << "a refusal keeps the link";
      continue;
    }
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_EQ(guiMessages_, (std::vector<int>{GUIMSG_REPLACE, GUIMSG_REPLACEDONE}));
    EXPECT_EQ(replacedBy_, 31);
    EXPECT_EQ(paths_, c.paths);
    EXPECT_EQ(sub.record.root == nullptr, c.all) << "written into all, the sub-diagram stands alone";
  }

  // A path that no longer resolves writes nothing.
  guiMessages_.clear();
  InPlaceSub gone(FirstDocumentRecord(), &contents_, {5, 77});
  EXPECT_EQ(WriteBackSubDiagram(&gone.record), 0);
  EXPECT_EQ(WriteBackAllOccurrences(&gone.record), 0);
  EXPECT_TRUE(guiMessages_.empty());

  // An object the engine leaves in the record is released once; none is released otherwise.
  FakeEngineInstance left{77};
  left.AddRef();
  leftObject_ = static_cast<EngineInstance*>(&left);
  const int before = left.ReleaseCount();
  InPlaceSub sub(FirstDocumentRecord(), &contents_, {6});
  EXPECT_EQ(WriteBackSubDiagram(&sub.record), 1);
  EXPECT_EQ(left.ReleaseCount(), before + 1);
  leftObject_ = nullptr;
}

// Where a window stands inside the MDI client.
RECT PlaceOf(HWND window) {
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  GetWindowPlacement(window, &placement);
  return placement.rcNormalPosition;
}

bool operator==(const RECT& a, const RECT& b) { return EqualRect(&a, &b) != FALSE; }

// The window's own visibility (the test's host window stays hidden).
bool Shown(HWND window) { return IsWindow(window) && (GetWindowLongA(window, GWL_STYLE) & WS_VISIBLE); }

// Sub-diagrams opened in place of the document: the fake engine hands out the contents
// (instance 31) for the component opened.
class InPlaceTest : public ReplaceTest {
 protected:
  void SetUp() override {
    ReplaceTest::SetUp();
    instance_.SetOutInstance(FakeEngineInstance::kOpenSubInstance, &contents_);
    document_ = FirstDocumentRecord();
    ShowDocumentWindow(document_->views[kDiagramView], SW_SHOW);
    MoveWindow(document_->views[kDiagramView], 30, 20, 300, 200, TRUE);
  }
  // Answers the write-back question with the button, ticking "all" first when asked to.
  static DialogDriver Answer(int button, bool all) {
    return DialogDriver([=](HWND dialog, int) {
      if (all)
        CheckDlgButton(dialog, IDC_WRITE_BACK_ALL, BST_CHECKED);
      DialogDriver::Press(dialog, button);
      return true;
    });
  }
  bool IsOpen(DocumentRecord* record) const { return IsDocumentLinked(record); }
  // The dialogs that came while a sub-diagram was closed on the way to its main document.
  struct DialogsSeen {
    bool writeBackAsked = false;
    int others = 0;  // any other dialog (a file box), cancelled
  };
  // Answers the write-back question "this place" and cancels any other dialog.
  static DialogDriver WriteBackHere(DialogsSeen& seen) {
    return DialogDriver([&seen](HWND dialog, int) {
      if (GetDlgItem(dialog, IDC_WRITE_BACK_ALL)) {
        seen.writeBackAsked = true;
        DialogDriver::Press(dialog, IDYES);
      } else {
        ++seen.others;
        DialogDriver::Press(dialog, IDCANCEL);
      }
      return true;
    });
  }
  // The path of the sub-diagram open in the document's place; empty when none is.
  std::vector<int> OpenSubPath() const {
    const DocumentRecord* sub = document_->child;
    return sub ? std::vector<int>(sub->subPath, sub->subPath + sub->subPathLength) : std::vector<int>{};
  }

  // The structure tree window showing the document; null when the window cannot be made.
  HWND ShowTree() {
    HWND window = CreateStructureTree(parent_.hwnd(), App().instance);
    if (window)
      SendMessageA(window, HM_DOCACTIVATED, 0, reinterpret_cast<LPARAM>(document_));
    return window;
  }
  // Shows the main document's structure tree; its window lands in treeFrame_ (a fatal failure
  // when the window or its tree control is missing).
  void ShowDocumentTree() {
    treeFrame_ = ShowTree();
    ASSERT_NE(treeFrame_, nullptr);
    ASSERT_NE(document_->treeWindow, nullptr);
  }
  // The same with its find dialog open.
  HWND ShowTreeWithFindDialog() {
    HWND window = ShowTree();
    if (window)
      SendMessageA(window, WM_COMMAND, IDC_TREE_FIND, 0);
    return window;
  }
  // Selects the document tree's item that the path reaches, as a click on it does.
  void SelectInTree(const std::vector<int>& path) {
    HTREEITEM item = FindTreeItem(document_->treeWindow, path);
    ASSERT_NE(item, nullptr);
    SendMessageA(document_->treeWindow, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
  }

  DocumentRecord* document_ = nullptr;
  HWND treeFrame_ = nullptr;
};

HTREEITEM SelectedItem(HWND tree) {
  return reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
}

// The sub-centre numbers of the item's children.
std::vector<int> ChildNumbers(HWND tree, HTREEITEM item) {
  std::vector<int> numbers;
  for (auto child = reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CHILD,
                                                             reinterpret_cast<LPARAM>(item)));
       child; child = reinterpret_cast<HTREEITEM>(
                  SendMessageA(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(child)))) {
    TVITEMA read{};
    read.mask = TVIF_PARAM | TVIF_HANDLE;
    read.hItem = child;
    SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&read));
    numbers.push_back(static_cast<int>(read.lParam));
  }
  return numbers;
}

TEST_F(InPlaceTest, SubDiagramTakesTheParentsPlaceAndGivesItBack) {
  Contents(0, {5, 5});
  MessageBoxCapture boxes;
  HWND parentView = document_->views[kDiagramView];
  const RECT before = PlaceOf(parentView);
  const bool userInterfaceShown = Shown(document_->views[kUserInterfaceView]);
  DocumentRecord* sub = OpenSubDiagramInPlace(document_, {5, 9}, false);
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(sub->root, document_);
  EXPECT_EQ(document_->child, sub);
  ASSERT_EQ(sub->subPathLength, 2);
  EXPECT_EQ((std::vector<int>(sub->subPath, sub->subPath + 2)), (std::vector<int>{5, 9})) << "the whole path";
  // The engine stands on the level that holds the component while it is opened.
  EXPECT_EQ(instance_.CallCount(FakeEngineInstance::kEnterElement), 1);
  EXPECT_EQ(instance_.LastCall(FakeEngineInstance::kEnterElement)->Arg<int>(0), 5);
  EXPECT_EQ(instance_.CallCount(FakeEngineInstance::kLeaveElement), 1);
  EXPECT_EQ(instance_.LastCall(FakeEngineInstance::kOpenSubInstance)->Arg<int>(0), 9);
  EXPECT_FALSE(Shown(parentView));
  EXPECT_TRUE(Shown(sub->views[kDiagramView]));
  EXPECT_TRUE(PlaceOf(sub->views[kDiagramView]) == before);
  EXPECT_EQ(Shown(sub->views[kUserInterfaceView]), userInterfaceShown) << "shown or hidden like the parent's";
  EXPECT_FALSE(Shown(document_->views[kUserInterfaceView]));

  // Moved meanwhile: the parent comes back where the sub-diagram stood.
  MoveWindow(sub->views[kDiagramView], 50, 40, 320, 210, TRUE);
  const RECT moved = PlaceOf(sub->views[kDiagramView]);
  HWND subView = sub->views[kDiagramView];
  EXPECT_EQ(CloseSubDiagramChain(sub), 1);
  EXPECT_FALSE(IsWindow(subView));
  EXPECT_FALSE(IsOpen(sub));
  EXPECT_EQ(document_->child, nullptr);
  EXPECT_TRUE(Shown(parentView));
  EXPECT_TRUE(PlaceOf(parentView) == moved);
  EXPECT_TRUE(boxes.Boxes().empty()) << "unchanged: nothing asked";
  EXPECT_TRUE(guiMessages_.empty()) << "nothing written";

  // A path the engine cannot walk opens nothing.
  instance_.SetResult(FakeEngineInstance::kEnterElement, ENGINE_E_INTERNAL);
  EXPECT_EQ(OpenSubDiagramInPlace(document_, {5, 9}, false), nullptr);
  EXPECT_EQ(document_->child, nullptr);
  EXPECT_TRUE(Shown(parentView));
  instance_.SetResult(FakeEngineInstance::kEnterElement, 0);
}

// A changed sub-diagram asks on closing whether its changes go back into the main diagram:
// into the opened place, into every place, or nowhere; a write the rules forbid keeps it open.
TEST_F(InPlaceTest, ClosingAChangedSubDiagramAsksWhetherToWriteBack) {
  struct Case {
    const char* what;
    std::vector<int> path;
    FakeComponentTree::Type type;
    int elementFlags;
    int button;
    bool all;
    bool closed;
    std::vector<std::vector<int>> written;
    bool writtenBack, writtenIntoAll;  // the answers remembered for the closing pass
    const char* box;
  };
  const Case cases[] = {
      {"no", {5, 9}, {5, 5}, 0, IDNO, false, true, {}, false, false, nullptr},
      {"escape", {5, 9}, {5, 5}, 0, IDCANCEL, false, true, {}, false, false, nullptr},
      {"yes", {5, 9}, {5, 5}, 0, IDYES, false, true, {{5, 9}}, true, false, nullptr},
      {"yes, into all", {5, 9}, {5, 5}, 0, IDYES, true, true, {{5, 9}, {6}}, false, true, nullptr},
      {"yes, but a unique type the root has elsewhere", {5}, {7, 1}, TYPEFLAG_ONEINHIERARCHY, IDYES, false, false,
       {}, false, false, kUniqueEverywhere},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    contentsTree_ = FakeComponentTree();
    Contents(0, c.type, c.elementFlags);
    contents_.SetResult(FakeEngineInstance::kIsModified, 1);
    DocumentRecord* sub = OpenSubDiagramInPlace(document_, c.path, false);
    ASSERT_NE(sub, nullptr);
    guiMessages_.clear();
    paths_.clear();
    MessageBoxCapture boxes(IDOK);
    int closed = 0;
    {
      DialogDriver driver = Answer(c.button, c.all);
      closed = CloseSubDiagramChain(sub);
      EXPECT_TRUE(driver.Found()) << "the question was asked";
    }
    EXPECT_EQ(closed, c.closed ? 1 : 0);
    EXPECT_EQ(paths_, c.written);
    EXPECT_EQ(TakeWriteBackAnswer(), c.writtenBack);
    EXPECT_EQ(TakeWriteAllAnswer(), c.writtenIntoAll);
    EXPECT_FALSE(TakeWriteBackAnswer() || TakeWriteAllAnswer()) << "taking an answer clears it";
    EXPECT_EQ(boxes.Boxes().size(), c.box ? 1u : 0u);
    if (c.box && !boxes.Boxes().empty()) {
      EXPECT_EQ(boxes.Boxes()[0].text, c.box);
    }
    EXPECT_EQ(IsOpen(sub), !c.closed);
    EXPECT_EQ(Shown(document_->views[kDiagramView]), c.closed);
    if (!c.closed) {
      EXPECT_EQ(document_->child, sub) << "the chain stays";
      EXPECT_TRUE(Shown(sub->views[kDiagramView]));
      contents_.SetResult(FakeEngineInstance::kIsModified, 0);
      ASSERT_EQ(CloseSubDiagramChain(sub), 1);
    }
    EXPECT_EQ(document_->child, nullptr);
  }
  contents_.SetResult(FakeEngineInstance::kIsModified, 0);
}

// The user closes the window of the sub-diagram: the chain closes, then the main diagram.
TEST_F(InPlaceTest, ClosingTheSubDiagramsWindowClosesTheDocument) {
  Contents(0, {5, 5});
  MessageBoxCapture boxes;
  DocumentRecord* sub = OpenSubDiagramInPlace(document_, {6}, false);
  ASSERT_NE(sub, nullptr);
  SendMessageA(sub->views[kDiagramView], WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsOpen(sub));
  EXPECT_FALSE(IsOpen(document_));
  EXPECT_EQ(MdiChildCount(), 0);
  EXPECT_TRUE(boxes.Boxes().empty());
}

// Closing every window with the desktop recorded: the sub-diagram's window stands for its
// main diagram, which is recorded once, under its own name, where the sub-diagram stood.
TEST_F(InPlaceTest, ClosingAllRecordsTheMainDiagramInItsSubDiagramsPlace) {
  Contents(0, {5, 5});
  FakeSettings settings(service_);
  settings.SetText("", "SaveDesktop", "");
  ShowWindow(parent_.hwnd(), SW_SHOWNA);
  MessageBoxCapture boxes;
  const std::string mainName = document_->fileName;
  DocumentRecord* sub = OpenSubDiagramInPlace(document_, {5, 9}, false);
  ASSERT_NE(sub, nullptr);
  ASSERT_STRNE(sub->fileName, mainName.c_str());
  MoveWindow(sub->views[kDiagramView], 50, 40, 320, 210, TRUE);
  ASSERT_TRUE(CloseAllDocumentWindows(true));
  EXPECT_EQ(FirstDocumentRecord(), nullptr);
  EXPECT_EQ(MdiChildCount(), 0);
  const int recorded = settings.Number("Desktop", "WindowNumber");
  ASSERT_GE(recorded, 1);
  int diagramViews = 0;
  for (int number = 1; number <= recorded; ++number) {
    const std::string section = "Desktop\\Window" + std::to_string(number);
    EXPECT_EQ(settings.Text(section.c_str(), "Name").rfind(mainName, 0), 0u) << settings.Text(section.c_str(), "Name");
    diagramViews += settings.Number(section.c_str(), "View") == kDiagramView;
  }
  EXPECT_EQ(diagramViews, 1);
  EXPECT_TRUE(boxes.Boxes().empty());
  ShowWindow(parent_.hwnd(), SW_HIDE);
}

// Selecting an item of the structure tree opens its sub-diagram in the document's place and
// closes what was open there; the item shows the open sub-diagram's state, and the root's
// again when its changes are dropped; a close the rules refuse keeps the selection.
TEST_F(InPlaceTest, SelectingATreeItemOpensItsSubDiagramInPlace) {
  Contents(0, {5, 5});
  contentsTree_.AddNode(1, KIND_DIAGRAM, 2, 11);  // what the opened sub-diagram holds
  ASSERT_NO_FATAL_FAILURE(ShowDocumentTree());
  HWND window = treeFrame_, tree = document_->treeWindow;
  auto select = [&](const std::vector<int>& path) { SelectInTree(path); };
  auto openPath = [&]() -> std::vector<int> {
    const DocumentRecord* sub = document_->child;
    return sub ? std::vector<int>(sub->subPath, sub->subPath + sub->subPathLength) : std::vector<int>{};
  };

  struct Step {
    std::vector<int> select;
    std::vector<int> open;  // the path of the sub-diagram in the document's place
  };
  for (const Step& step : {Step{{5, 9}, {5, 9}}, Step{{6}, {6}}, Step{{}, {}}, Step{{5}, {5}}}) {
    SCOPED_TRACE(::testing::Message() << "select " << step.select.size() << " levels down");
    MessageBoxCapture boxes;
    select(step.select);
    EXPECT_EQ(openPath(), step.open);
    EXPECT_EQ(GetTreeItemPath(tree, SelectedItem(tree)), step.select);
    EXPECT_EQ(Shown(document_->views[kDiagramView]), step.open.empty());
    EXPECT_TRUE(boxes.Boxes().empty());
  }
  // The editor of the open sub-diagram reports a change: its item shows what it holds now.
  ASSERT_NE(document_->child, nullptr);
  EXPECT_EQ(ChildNumbers(tree, FindTreeItem(tree, {5})), (std::vector<int>{9}));
  SendMessageA(tree, HM_TREEREFRESH, 0, reinterpret_cast<LPARAM>(document_->child));
  EXPECT_EQ(ChildNumbers(tree, FindTreeItem(tree, {5})), (std::vector<int>{11}));
  EXPECT_EQ(GetTreeItemPath(tree, SelectedItem(tree)), (std::vector<int>{5})) << "the selection stays";
  // Its changes dropped: the item shows the main diagram's component again.
  contents_.SetResult(FakeEngineInstance::kIsModified, 1);
  {
    DialogDriver driver = Answer(IDNO, false);
    select({});
  }
  EXPECT_EQ(document_->child, nullptr);
  EXPECT_EQ(ChildNumbers(tree, FindTreeItem(tree, {5})), (std::vector<int>{9}));
  EXPECT_TRUE(paths_.empty());

  // A write the rules refuse keeps the sub-diagram open and its item selected.
  contentsTree_ = FakeComponentTree();
  Contents(0, {7, 1}, TYPEFLAG_ONEINHIERARCHY);
  contents_.SetResult(FakeEngineInstance::kIsModified, 0);
  select({5});
  contents_.SetResult(FakeEngineInstance::kIsModified, 1);
  {
    MessageBoxCapture boxes(IDOK);
    DialogDriver driver = Answer(IDYES, false);
    select({6});
    EXPECT_EQ(boxes.Boxes().size(), 1u);
  }
  EXPECT_EQ(openPath(), (std::vector<int>{5}));
  EXPECT_EQ(GetTreeItemPath(tree, SelectedItem(tree)), (std::vector<int>{5}));
  contents_.SetResult(FakeEngineInstance::kIsModified, 0);
  select({});
  EXPECT_EQ(document_->child, nullptr);
  DestroyWindow(window);
}

// Save and Save As of a sub-diagram opened in place go through its main document: the
// sub-diagram is written back (as the user answers), the main document is saved under its own
// name, and the sub-diagram opens again with its tree item selected. No file dialog comes for
// Save, and the sub-diagram is never written as a file of its own.
TEST_F(InPlaceTest, SavingAnInPlaceSubDiagramSavesItsMainDocument) {
  Contents(0, {5, 5});
  ASSERT_NO_FATAL_FAILURE(ShowDocumentTree());
  HWND window = treeFrame_, tree = document_->treeWindow;
  const std::vector<int> subPath{5};
  SelectInTree(subPath);
  ASSERT_NE(document_->child, nullptr);
  ASSERT_EQ(GetActiveDocumentWindow(), document_->child->views[kDiagramView]);
  contents_.SetResult(FakeEngineInstance::kIsModified, 1);
  instance_.SetResult(FakeEngineInstance::kIsModified, 1);
  // The sub-diagram's own saves: only the throw-away copies of opening it in place, never
  // a diagram file.
  std::vector<std::string> subSaves;
  contents_.SetHandler(FakeEngineInstance::kSave, [&](const FakeCall& call) -> intptr_t {
    subSaves.emplace_back(call.Arg<const char*>(0));
    return 0;
  });
  std::vector<std::string> mainSaves;
  instance_.SetHandler(FakeEngineInstance::kSave, [&](const FakeCall& call) -> intptr_t {
    mainSaves.emplace_back(call.Arg<const char*>(0));
    return 0;
  });
  MessageBoxCapture boxes;
  // The write-back question is answered "this place"; any other dialog (a file dialog) is
  // cancelled and noted.
  int otherDialogs = 0;
  bool writeBackAsked = false;
  {
    DialogDriver driver([&](HWND dialog, int) {
      if (GetDlgItem(dialog, IDC_WRITE_BACK_ALL)) {
        writeBackAsked = true;
        DialogDriver::Press(dialog, IDYES);
      } else {
        ++otherDialogs;
        DialogDriver::Press(dialog, IDCANCEL);
      }
      return true;
    });
    EXPECT_EQ(Command(IDC_FILE_SAVE), 1);
  }
  EXPECT_TRUE(writeBackAsked);
  EXPECT_EQ(otherDialogs, 0);
  for (const std::string& saved : subSaves)
    EXPECT_EQ(saved.find(".wvr"), std::string::npos) << saved;
  EXPECT_EQ(mainSaves, (std::vector<std::string>{"C:\\d\\a.wvr"}));
  ASSERT_NE(document_->child, nullptr) << "the sub-diagram is open again";
  EXPECT_EQ(std::vector<int>(document_->child->subPath, document_->child->subPath + document_->child->subPathLength),
            subPath);
  EXPECT_EQ(GetTreeItemPath(tree, SelectedItem(tree)), subPath);
  EXPECT_TRUE(boxes.Boxes().empty());

  // Save As: the name chosen is the main document's new name (an unchanged sub-diagram
  // closes without a question).
  contents_.SetResult(FakeEngineInstance::kIsModified, 0);
  ASSERT_EQ(GetActiveDocumentWindow(), document_->child->views[kDiagramView]);
  const tolq::testing::TempFolder folder;
  const std::string renamed = folder.Path("renamed.wvr");
  {
    tolq::testing::FileBoxDriver box(renamed.c_str());
    EXPECT_EQ(Command(IDC_FILE_SAVE_AS), 1);
    EXPECT_TRUE(box.Answered());
  }
  EXPECT_EQ(mainSaves, (std::vector<std::string>{"C:\\d\\a.wvr", renamed}));
  EXPECT_EQ(document_->fileName, renamed);
  for (const std::string& saved : subSaves)
    EXPECT_EQ(saved.find(".wvr"), std::string::npos) << saved;
  ASSERT_NE(document_->child, nullptr) << "the sub-diagram is open again";
  EXPECT_EQ(GetTreeItemPath(tree, SelectedItem(tree)), subPath);
  EXPECT_TRUE(boxes.Boxes().empty());

  SelectInTree({});
  EXPECT_EQ(document_->child, nullptr);
  DestroyWindow(window);
}

// A build command given while a changed sub-diagram is open in place builds its main
// document: the sub-diagram is written back first (as the user answers) and opens again
// afterwards. Without the builders' stubs in the program folder each build ends with its
// German notice.
TEST_F(InPlaceTest, BuildingFromAnInPlaceSubDiagramBuildsItsWrittenBackMainDocument) {
  Contents(0, {5, 5});
  ASSERT_NO_FATAL_FAILURE(ShowDocumentTree());
  HWND window = treeFrame_, tree = document_->treeWindow;
  const std::vector<int> subPath{5};
  const char* const kNoApplicationBuilder =
      "Auf Ihrem System ist der Applikation-Builder nicht korrekt installiert.";
  struct Case {
    int command;
    const char* notice;
  };
  const Case cases[] = {
      {IDC_BUILD_WIN32, kNoApplicationBuilder},
      {IDC_BUILD_OS9, kNoApplicationBuilder},
      {IDC_BUILD_DLM, "Auf Ihrem System ist kein Dynamic Link Module-Builder installiert."},
      {IDC_BUILD_ACTIVEX, "Auf Ihrem System ist kein ActiveX-Builder installiert."},
  };
  ASSERT_EQ(PresentStubs(ModuleFolder(App().instance)), 0u) << "a builder's stub lies beside the test program";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    SelectInTree(subPath);
    ASSERT_NE(document_->child, nullptr);
    ASSERT_EQ(GetActiveDocumentWindow(), document_->child->views[kDiagramView]);
    contents_.SetResult(FakeEngineInstance::kIsModified, 1);
    paths_.clear();
    MessageBoxCapture boxes;
    DialogsSeen seen;
    {
      DialogDriver driver = WriteBackHere(seen);
      Command(c.command);
    }
    contents_.SetResult(FakeEngineInstance::kIsModified, 0);
    EXPECT_TRUE(seen.writeBackAsked);
    EXPECT_EQ(seen.others, 0);
    EXPECT_EQ(paths_, (std::vector<std::vector<int>>{subPath})) << "written into the main diagram";
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, c.notice);
    EXPECT_EQ(OpenSubPath(), subPath) << "the sub-diagram is open again";
    EXPECT_EQ(GetTreeItemPath(tree, SelectedItem(tree)), subPath);
  }
  SelectInTree({});
  EXPECT_EQ(document_->child, nullptr);
  DestroyWindow(window);
}

// The editor of a changed sub-diagram open in place replaces a component type: the
// sub-diagram is written back first, the type the sub-diagram names is looked up in the main
// diagram and replaced in every occurrence there, and the sub-diagram opens again.
TEST_F(InPlaceTest, ReplacingATypeFromAnInPlaceSubDiagramReplacesItInTheWrittenBackMainDiagram) {
  Contents(0, {5, 5});
  constexpr int kSubNumber = 4;      // the component type's number in the sub-diagram
  constexpr DWORD kTypeId = 0x33;    // its identity
  constexpr int kMainNumber = 3;     // its number in the main diagram
  contentsTree_.SetRecordType(kSubNumber, kTypeId);
  DWORD lookedUp = 0;
  instance_.SetHandler(FakeEngineInstance::kFindComponent, [&](const FakeCall& call) -> intptr_t {
    lookedUp = reinterpret_cast<const DWORD*>(call.Arg<const GUID*>(0))[0];
    return kMainNumber;
  });
  ASSERT_NO_FATAL_FAILURE(ShowDocumentTree());
  HWND window = treeFrame_, tree = document_->treeWindow;
  const std::vector<int> subPath{5};
  SelectInTree(subPath);
  ASSERT_NE(document_->child, nullptr);
  HWND subView = document_->child->views[kDiagramView];
  contents_.SetResult(FakeEngineInstance::kIsModified, 1);
  guiMessages_.clear();
  MessageBoxCapture boxes(IDOK);
  DialogsSeen seen;
  {
    DialogDriver driver = WriteBackHere(seen);
    SendMessageA(subView, HM_SELECTSUB, kSubNumber, reinterpret_cast<LPARAM>("C:\\d\\ersatz.wvr"));
  }
  contents_.SetResult(FakeEngineInstance::kIsModified, 0);
  EXPECT_TRUE(seen.writeBackAsked);
  EXPECT_EQ(seen.others, 0);
  EXPECT_TRUE(boxes.Boxes().empty());
  EXPECT_EQ(lookedUp, kTypeId);
  std::vector<int> replacements;
  for (int message : guiMessages_)
    if (message == GUIMSG_REPLACE || message == GUIMSG_REPLACEDONE)
      replacements.push_back(message);
  EXPECT_EQ(replacements, (std::vector<int>{GUIMSG_REPLACE, GUIMSG_REPLACEDONE, GUIMSG_REPLACE, GUIMSG_REPLACEDONE}))
      << "written back, then replaced";
  EXPECT_EQ(paths_, (std::vector<std::vector<int>>{{5, 9}, {6}})) << "every occurrence of the main diagram";
  EXPECT_EQ(replacedBy_, 31) << "by the file's contents";
  EXPECT_EQ(OpenSubPath(), subPath) << "the sub-diagram is open again";
  EXPECT_EQ(GetTreeItemPath(tree, SelectedItem(tree)), subPath);
  SelectInTree({});
  contentsTree_.SetRecordType(kSubNumber, 0);
  DestroyWindow(window);
}

// A type replaced in the document: every occurrence's item in the structure tree shows what
// the new type holds, not only the selected item.
TEST_F(InPlaceTest, ReplacingATypeRefreshesEveryOccurrenceInTheTree) {
  Contents(0, {5, 5});
  HWND window = CreateStructureTree(parent_.hwnd(), App().instance);
  ASSERT_NE(window, nullptr);
  SendMessageA(window, HM_DOCACTIVATED, 0, reinterpret_cast<LPARAM>(document_));
  HWND tree = document_->treeWindow;
  ASSERT_NE(tree, nullptr);
  // Type 3 lies at {5, 9} and at {6}; both expanded, the root selected.
  const std::vector<std::vector<int>> occurrences = {{5, 9}, {6}};
  for (const std::vector<int>& path : {std::vector<int>{5}, occurrences[0], occurrences[1]}) {
    HTREEITEM item = FindTreeItem(tree, path);
    ASSERT_NE(item, nullptr) << path.size();
    SendMessageA(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(item));
  }
  SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(FindTreeItem(tree, {})));
  std::vector<int> replaced = ChildNumbers(tree, FindTreeItem(tree, occurrences[0]));
  ASSERT_EQ(ChildNumbers(tree, FindTreeItem(tree, occurrences[1])), replaced);

  // The engine's type 3 holds a sub-diagram more once the new type is in.
  target_.AddNode(3, KIND_DIAGRAM, 4, 12);
  replaced.push_back(12);
  MessageBoxCapture boxes;
  SendMessageA(windows_.views[0], HM_OPENSUB, 3, reinterpret_cast<LPARAM>("C:\\d\\ersatz.wvr"));
  ASSERT_EQ(paths_, occurrences);
  for (const std::vector<int>& path : occurrences) {
    SCOPED_TRACE(path.size());
    EXPECT_EQ(ChildNumbers(tree, FindTreeItem(tree, path)), replaced);
  }
  EXPECT_EQ(GetTreeItemPath(tree, SelectedItem(tree)), std::vector<int>{}) << "the selection stays";
  EXPECT_TRUE(boxes.Boxes().empty());
  DestroyWindow(window);
}

// The find dialog over the tree: the four match modes, the hits with their places, and a hit
// opening its component or its parent component in the document's place.
TEST_F(InPlaceTest, FindDialogListsTheMatchingComponentsAndOpensThem) {
  Contents(0, {5, 5});
  target_.Name(1, 5, "Hauptpumpe");
  target_.Name(1, 6, "Pumpe");
  target_.Name(2, 9, "Pumpe");
  HWND window = ShowTreeWithFindDialog();
  ASSERT_NE(window, nullptr);
  HWND find = TreeFindDialog();
  ASSERT_NE(find, nullptr);
  SendMessageA(window, WM_COMMAND, IDC_TREE_FIND, 0);
  EXPECT_EQ(TreeFindDialog(), find) << "one find dialog";
  HWND list = GetDlgItem(find, IDC_TREE_FIND_HITS);
  ASSERT_NE(list, nullptr);
  auto rows = [&] {
    std::vector<std::vector<std::string>> read;
    const int count = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
    for (int row = 0; row < count; ++row) {
      std::vector<std::string> cells;
      for (int column = 0; column < 3; ++column) {
        char text[256] = {};
        LVITEMA item{};
        item.iSubItem = column;
        item.pszText = text;
        item.cchTextMax = sizeof text;
        SendMessageA(list, LVM_GETITEMTEXTA, row, reinterpret_cast<LPARAM>(&item));
        cells.push_back(text);
      }
      read.push_back(cells);
    }
    return read;
  };
  using Rows = std::vector<std::vector<std::string>>;
  struct Case {
    bool matchCase;
    bool wholeName;
    Rows hits;
  };
  const Case cases[] = {
      {false, false,
       {{"1", "Hauptpumpe", "<noname>"}, {"2", "Pumpe", "<noname><Hauptpumpe>"}, {"3", "Pumpe", "<noname>"}}},
      {false, true, {{"1", "Pumpe", "<noname><Hauptpumpe>"}, {"2", "Pumpe", "<noname>"}}},
      {true, false, {{"1", "Hauptpumpe", "<noname>"}}},
      {true, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "case " << c.matchCase << " whole " << c.wholeName);
    MessageBoxCapture boxes(IDOK);
    SetDlgItemTextA(find, edt1, "pumpe");
    CheckDlgButton(find, chx1, c.wholeName ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(find, chx2, c.matchCase ? BST_CHECKED : BST_UNCHECKED);
    DialogDriver::Press(find, IDOK);
    EXPECT_EQ(rows(), c.hits);
    if (c.hits.empty()) {
      ASSERT_EQ(boxes.Boxes().size(), 1u);
      EXPECT_EQ(boxes.Boxes()[0].text,
                "Es wurden keine Modans gefunden, die den angegebenen Kriterien entsprechen.");
    } else {
      EXPECT_TRUE(boxes.Boxes().empty());
    }
  }

  // The hits of the first search; the second one (Pumpe inside Hauptpumpe) is opened, then
  // its parent component.
  CheckDlgButton(find, chx1, BST_UNCHECKED);
  CheckDlgButton(find, chx2, BST_UNCHECKED);
  DialogDriver::Press(find, IDOK);
  LVITEMA chosen{};
  chosen.stateMask = chosen.state = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageA(list, LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&chosen));
  struct Step {
    int command;
    std::vector<int> open;
  };
  for (const Step& step : {Step{IDC_TREE_OPEN_ITEM, {5, 9}}, Step{IDC_TREE_OPEN_PARENT, {5}}}) {
    SCOPED_TRACE(step.command);
    SendMessageA(find, WM_COMMAND, step.command, 0);
    ASSERT_NE(document_->child, nullptr);
    EXPECT_EQ((std::vector<int>(document_->child->subPath, document_->child->subPath + document_->child->subPathLength)),
              step.open);
  }
  SendMessageA(document_->treeWindow, TVM_SELECTITEM, TVGN_CARET,
               reinterpret_cast<LPARAM>(FindTreeItem(document_->treeWindow, {})));
  EXPECT_EQ(document_->child, nullptr);
  DialogDriver::Press(find, IDCANCEL);
  EXPECT_EQ(TreeFindDialog(), nullptr);
  EXPECT_FALSE(IsWindow(find));
  DestroyWindow(window);
}

// The find dialog worked by keys as the program's message loop hands them to it: Enter in the
// search field searches, Enter in the result list opens the selected hit (the first one
// when none is selected) instead of searching again, Escape closes the dialog.
TEST_F(InPlaceTest, FindDialogIsWorkedByKeys) {
  Contents(0, {5, 5});
  target_.Name(1, 5, "Hauptpumpe");
  target_.Name(2, 9, "Pumpe");
  HWND window = ShowTreeWithFindDialog();
  ASSERT_NE(window, nullptr);
  HWND find = TreeFindDialog();
  ASSERT_NE(find, nullptr);
  HWND list = GetDlgItem(find, IDC_TREE_FIND_HITS);
  HWND field = GetDlgItem(find, edt1);
  ASSERT_TRUE(list && field);
  auto press = [&](HWND focus, WPARAM key) {
    SetFocus(focus);
    MSG down{focus, WM_KEYDOWN, key, 1, 0, {}};
    EXPECT_TRUE(IsDialogMessageA(find, &down)) << key;
    MSG up{focus, WM_KEYUP, key, static_cast<LPARAM>(0xC0000001), 0, {}};
    if (IsWindow(find))
      IsDialogMessageA(find, &up);
  };
  auto openPath = [&]() -> std::vector<int> {
    const DocumentRecord* sub = document_->child;
    return sub ? std::vector<int>(sub->subPath, sub->subPath + sub->subPathLength) : std::vector<int>{};
  };
  auto selectRow = [&](int row) {
    LVITEMA none{};
    none.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageA(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&none));
    if (row < 0)
      return;
    LVITEMA chosen{};
    chosen.stateMask = chosen.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageA(list, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&chosen));
  };

  MessageBoxCapture boxes(IDOK);
  SetWindowTextA(field, "pumpe");
  press(field, VK_RETURN);
  ASSERT_EQ(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0), 2) << "Hauptpumpe, and Pumpe inside it";
  struct Case {
    int selected;  // -1: none
    std::vector<int> open;
  };
  for (const Case& c : {Case{1, {5, 9}}, Case{-1, {5}}}) {
    SCOPED_TRACE(c.selected);
    selectRow(c.selected);
    press(list, VK_RETURN);
    EXPECT_EQ(openPath(), c.open);
    EXPECT_EQ(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0), 2) << "no new search";
  }
  EXPECT_TRUE(boxes.Boxes().empty());
  SendMessageA(document_->treeWindow, TVM_SELECTITEM, TVGN_CARET,
               reinterpret_cast<LPARAM>(FindTreeItem(document_->treeWindow, {})));
  EXPECT_EQ(document_->child, nullptr);
  press(list, VK_ESCAPE);
  EXPECT_EQ(TreeFindDialog(), nullptr);
  EXPECT_FALSE(IsWindow(find));
  DestroyWindow(window);
}

// The hit menu asked for by keys in the result list, as the program's message loop hands the
// keys to the find dialog: the menu key or Shift+F10 opens it below the row keys work on (the
// first row, selected, when none is), with both commands enabled, and the command chosen
// from it opens that hit or its parent component.
TEST_F(InPlaceTest, FindDialogsHitMenuOpensByKeys) {
  Contents(0, {5, 5});
  target_.Name(1, 5, "Hauptpumpe");
  target_.Name(2, 9, "Pumpe");
  HWND window = ShowTreeWithFindDialog();
  ASSERT_NE(window, nullptr);
  HWND find = TreeFindDialog();
  ASSERT_NE(find, nullptr);
  HWND list = GetDlgItem(find, IDC_TREE_FIND_HITS);
  ASSERT_NE(list, nullptr);
  MessageBoxCapture boxes(IDOK);
  SetDlgItemTextA(find, edt1, "pumpe");
  DialogDriver::Press(find, IDOK);
  ASSERT_EQ(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0), 2) << "Hauptpumpe, and Pumpe inside it";

  auto selectRow = [&](int row) {
    LVITEMA none{};
    none.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageA(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&none));
    if (row < 0)
      return;
    LVITEMA chosen{};
    chosen.stateMask = chosen.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageA(list, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&chosen));
  };
  auto selectedRow = [&] {
    return static_cast<int>(SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
  };
  // Where a menu below the row opens: the left edge of its label, its bottom edge.
  auto belowRow = [&](int row) {
    RECT bounds{};
    bounds.left = LVIR_LABEL;
    SendMessageA(list, LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(&bounds));
    POINT at{bounds.left, bounds.bottom};
    ClientToScreen(list, &at);
    return at;
  };
  auto openPath = [&]() -> std::vector<int> {
    const DocumentRecord* sub = document_->child;
    return sub ? std::vector<int>(sub->subPath, sub->subPath + sub->subPathLength) : std::vector<int>{};
  };
  // The key as the message loop hands it over: to the dialog first, which passes it on to
  // the focused list.
  auto deliver = [&](UINT message, WPARAM key) {
    MSG msg{list, message, key, 1, 0, {}};
    if (!IsDialogMessageA(find, &msg)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  };

  enum class Key { kMenu, kShiftF10 };
  constexpr LPARAM kFromKeyboard = -1;  // a context menu asked for without a mouse position
  struct Case {
    const char* name;
    Key key;
    int selected;  // -1: none
    UINT command;
    int menuRow;   // the row the menu opens below, selected then
    std::vector<int> open;
  };
  const Case cases[] = {
      {"Shift+F10 with no row selected", Key::kShiftF10, -1, IDC_TREE_OPEN_ITEM, 0, {5}},
      {"menu key on Pumpe, open it", Key::kMenu, 1, IDC_TREE_OPEN_ITEM, 1, {5, 9}},
      {"menu key on Pumpe, open its parent", Key::kMenu, 1, IDC_TREE_OPEN_PARENT, 1, {5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SendMessageA(document_->treeWindow, TVM_SELECTITEM, TVGN_CARET,
                 reinterpret_cast<LPARAM>(FindTreeItem(document_->treeWindow, {})));
    ASSERT_EQ(document_->child, nullptr);
    selectRow(c.selected);
    SetFocus(list);
    {
      MenuChooser chooser(c.command, find);
      if (c.key == Key::kMenu) {
        // What the system makes of the menu key released over the list (the emulator's
        // window procedure does not make it itself).
        deliver(WM_KEYDOWN, VK_APPS);
        SendMessageA(list, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(list), kFromKeyboard);
      } else {
        ThreadKeyState shift(VK_SHIFT, true);
        deliver(WM_SYSKEYDOWN, VK_F10);
      }
      ASSERT_TRUE(chooser.Seen()) << "no menu opened";
      EXPECT_TRUE(chooser.Enabled(IDC_TREE_OPEN_ITEM));
      EXPECT_TRUE(chooser.Enabled(IDC_TREE_OPEN_PARENT));
      const POINT at = belowRow(c.menuRow);
      EXPECT_EQ(chooser.Place().left, at.x);
      EXPECT_EQ(chooser.Place().top, at.y);
      EXPECT_TRUE(chooser.Chosen());
    }
    EXPECT_EQ(selectedRow(), c.menuRow);
    HostWindow::PumpPending();  // the chosen command
    EXPECT_EQ(openPath(), c.open);
  }
  EXPECT_TRUE(boxes.Boxes().empty());
  SendMessageA(document_->treeWindow, TVM_SELECTITEM, TVGN_CARET,
               reinterpret_cast<LPARAM>(FindTreeItem(document_->treeWindow, {})));
  DialogDriver::Press(find, IDCANCEL);
  EXPECT_EQ(TreeFindDialog(), nullptr);
  DestroyWindow(window);
}

// Depth and item count of a tree control's items below `item`.
void Measure(HWND tree, HTREEITEM item, int depth, int* deepest, int* items) {
  *deepest = std::max(*deepest, depth);
  ++*items;
  for (auto child = reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CHILD,
                                                             reinterpret_cast<LPARAM>(item)));
       child; child = reinterpret_cast<HTREEITEM>(
                  SendMessageA(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(child))))
    Measure(tree, child, depth + 1, deepest, items);
}

// Component records that lie: a sub-diagram that contains its parent, one that contains
// itself, a node list that runs into itself and a chain deeper than any real diagram. The
// structure tree shows what it can and stops.
TEST_F(TestRunTest, StructureTreeStopsOnDamagedComponentRecords) {
  FakeComponentTree tree;
  tree.AddNode(1, KIND_DIAGRAM, 2, 5);
  tree.AddNode(2, KIND_DIAGRAM, 1, 6);   // back to the top
  tree.AddNode(2, KIND_DIAGRAM, 2, 7);   // into itself
  tree.AddNode(1, KIND_DIAGRAM, 4, 8);
  tree.AddNode(4, KIND_DIAGRAM, 3, 9);
  tree.AddNode(1, KIND_DIAGRAM, 10, 10);
  constexpr int kChain = 100;
  for (int level = 10; level < 10 + kChain; ++level)
    tree.AddNode(level, KIND_DIAGRAM, level + 1, 2);
  tree.Install(instance_);
  ComponentNode* looping = instance_.GetComponent(4)->firstNode;
  looping->next = looping;

  HWND window = CreateStructureTree(parent_.hwnd(), App().instance);
  ASSERT_NE(window, nullptr);
  DocumentRecord* record = FirstDocumentRecord();
  SendMessageA(window, HM_DOCACTIVATED, 0, reinterpret_cast<LPARAM>(record));
  ASSERT_NE(record->treeWindow, nullptr);
  int deepest = 0;
  int items = 0;
  Measure(record->treeWindow,
          reinterpret_cast<HTREEITEM>(SendMessageA(record->treeWindow, TVM_GETNEXTITEM, TVGN_ROOT, 0)), 0, &deepest,
          &items);
  EXPECT_EQ(deepest, kMaxTreeDepth) << "the chain is cut";
  // The root; the top record's nodes 5 and 8; record 2's two nodes (not followed further);
  // record 4's one node; the chain's items, one per level down to the cut.
  EXPECT_EQ(items, 1 + 2 + 2 + 1 + kMaxTreeDepth);
  looping->next = nullptr;
  DestroyWindow(window);
}

}  // namespace
