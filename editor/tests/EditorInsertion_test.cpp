// Components entering a real engine diagram through the editor: placed from a component
// file by the host's "place component" command and a click, and dropped from the copy
// buffer that a drag to another window fills.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ElemObjectUIEdit.h"
#include "testing/editor/EngineEditorFixture.h"
#include "testing/framework/MessageBoxCapture.h"
#include "PickGeometry.h"

namespace {

constexpr int kEditorId = tolq::editor::kEditorElementId;

// The first pin of `table` with the GUI-message format, or -1.
int FirstGuiPin(const PinTable& table) {
  for (int i = 0; i < table.count; ++i)
    if (table.pins[i].flag && table.pins[i].format == FORMAT_GUIMESSAGE)
      return i;
  return -1;
}

class Insertion : public tolq::editor::testing::EngineEditor {
 protected:
  std::vector<Placement> Placements() const override { return {{"EditorTestAdder.gec", {100, 100}, {60, 40}}}; }
  std::string AdderFile() const { return tolq::testing::StagedPath("gen/EditorTestAdder.gec"); }
  // The ids that are in `now` but not in `before`.
  static std::vector<int> Added(const std::vector<int>& before, const std::vector<int>& now) {
    std::vector<int> added;
    for (int id : now)
      if (std::find(before.begin(), before.end(), id) == before.end())
        added.push_back(id);
    return added;
  }
  ComponentNode* Node(int id) const {
    for (ComponentNode* n = root_->firstNode; n; n = n->next)
      if (n->elementId == id)
        return n;
    return nullptr;
  }
};

TEST_F(Insertion, APlacedComponentFileIsWiredIntoTheDiagram) {
  const std::vector<int> before = ComponentIds();
  std::string path = AdderFile();
  Request(EDMSG_VIEWCOMMAND, 0, EDVIEW_PLACECOMPONENT, path.data());
  Click(POINT{250, 200});   // the press before any move into the view places nothing
  EXPECT_EQ(ComponentIds(), before);
  Mouse(GUIMOUSE_MOVE, POINT{240, 190});
  Mouse(GUIMOUSE_MOVE, POINT{250, 200});
  Click(POINT{250, 200});
  const std::vector<int> added = Added(before, ComponentIds());
  ASSERT_EQ(added.size(), 1u);
  ComponentNode* node = Node(added[0]);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->x, 250);
  EXPECT_EQ(node->y, 200);
  EXPECT_GE(Received(HM_CHANGED, tolq::editor::kChangedComponentInserted), 1);
  // The GUI chain: the editor's first GUI output feeds the new component's first GUI input.
  const int editorOut = FirstGuiPin(Node(kEditorId)->descriptor->tableB);
  const int nodeIn = FirstGuiPin(node->descriptor->tableA);
  ASSERT_GE(editorOut, 0);
  ASSERT_GE(nodeIn, 0);
  int info = 0;
  EXPECT_EQ(instance_->GetConnectionInfo(kEditorId, editorOut, node->elementId, nodeIn, &info), ENGINE_OK);
  // The placement ended: a further click places nothing.
  Click(POINT{300, 220});
  EXPECT_EQ(ComponentIds().size(), before.size() + 1);
}

TEST_F(Insertion, AFileThatCannotBeLoadedPlacesNothing) {
  const std::vector<int> before = ComponentIds();
  struct Case {
    const char* what;
    std::string path;
  };
  tolq::editor::testing::TemporaryFile damaged("tolq_editor_damaged.gec");
  {
    tolq::UniqueFile file(CreateFileA(damaged.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    DWORD written = 0;
    WriteFile(file.get(), "TOLQ", 4, &written, nullptr);
  }
  const Case cases[] = {{"missing file", "C:\\nowhere\\missing.gec"},
                        {"damaged file", damaged.c_str()},
                        {"application without data", "C:\\windows\\system32\\notepad.exe"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string path = c.path;
    Request(EDMSG_VIEWCOMMAND, 0, EDVIEW_PLACECOMPONENT, path.data());
    Mouse(GUIMOUSE_MOVE, POINT{250, 200});
    Click(POINT{250, 200});
    EXPECT_EQ(ComponentIds(), before);
  }
}

TEST_F(Insertion, ADraggedComponentIsDroppedFromTheCopyBuffer) {
  const std::vector<int> before = ComponentIds();
  // The start of a drag to another window puts the component in the copy buffer alone.
  instance_->BeginTransfer(placed_[0]->elementId);
  EXPECT_EQ(service_->GetCopyCount(), 1);
  int kind = 0, index = 0;
  EXPECT_GT(service_->GetSingleCopy(&kind, &index), 0);
  EXPECT_EQ(kind, KIND_DIAGRAM);

  // The host hands the drop over empty space on: a copy is inserted there, no question asked.
  POINT screen{300, 220};
  ClientToScreen(host_.hwnd(), &screen);
  Request(EDMSG_DROP, 0, 1, &screen);
  const std::vector<int> added = Added(before, ComponentIds());
  ASSERT_EQ(added.size(), 1u);
  EXPECT_NE(added[0], placed_[0]->elementId);

  // A drop request whose word is not 1 is no drop.
  Request(EDMSG_DROP, 0, 0, &screen);
  EXPECT_EQ(ComponentIds().size(), before.size() + 1);
}

TEST_F(Insertion, ADropOnAComponentAsksWhetherToReplaceIt) {
  instance_->BeginTransfer(placed_[0]->elementId);
  const std::vector<int> before = ComponentIds();
  const int underId = placed_[0]->elementId;
  POINT screen{100, 100};
  ClientToScreen(host_.hwnd(), &screen);
  struct Case {
    int answer;
    size_t added;   // "Ja" replaces the component under the drop by the copy
  };
  for (const Case& c : {Case{IDYES, 0}, Case{IDNO, 1}}) {
    SCOPED_TRACE(c.answer);
    tolq::testing::MessageBoxCapture boxes;
    boxes.Script({c.answer});
    Request(EDMSG_DROP, 0, 1, &screen);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "Wollen Sie die markierte Modan ersetzen?");
    EXPECT_EQ(boxes.Boxes()[0].caption, "Tolq");
    EXPECT_EQ(boxes.Boxes()[0].flags & MB_YESNO, static_cast<UINT>(MB_YESNO));
    EXPECT_EQ(ComponentIds().size(), before.size() + c.added);
    if (c.answer == IDYES) {
      const std::vector<int> now = ComponentIds();
      EXPECT_EQ(std::find(now.begin(), now.end(), underId), now.end()) << "the one under the drop was replaced";
    }
  }
}

TEST_F(Insertion, HostRequestsWithBadRecordsChangeNothing) {
  instance_->SetCopyComponents(nullptr, 0);   // the copy buffer is the process's
  const std::vector<int> before = ComponentIds();
  const int pins = root_->boundary->descriptor->tableA.count;
  struct Case {
    const char* what;
    int message, view, param;
    void* data;
  };
  const Case cases[] = {
      {"place without a path", EDMSG_VIEWCOMMAND, 0, EDVIEW_PLACECOMPONENT, nullptr},
      {"view outside 0 to 2", EDMSG_VIEWCOMMAND, 7, EDVIEW_DELETE, nullptr},
      {"unknown operation", EDMSG_VIEWCOMMAND, 0, 99, nullptr},
      {"unknown message", 77, 0, 0, nullptr},
      {"drop into a view outside 0 to 2", EDMSG_DROP, 5, 1, nullptr},
      {"paste of an empty copy buffer", EDMSG_VIEWCOMMAND, 0, EDVIEW_PASTE, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Request(c.message, c.view, c.param, c.data);
    EXPECT_EQ(ComponentIds(), before);
    EXPECT_EQ(root_->boundary->descriptor->tableA.count, pins);
  }
}

// A view window of another diagram as the development environment makes it: its class marks
// it as a drop target, it is not halted, and it hands a drop request to its diagram.
class DropTargetWindow {
 public:
  explicit DropTargetWindow(EngineInstance* diagram) {
    static const ATOM atom = [] {
      WNDCLASSA wc{};
      wc.lpfnWndProc = &DropTargetWindow::Proc;
      wc.hInstance = GetModuleHandleA(nullptr);
      wc.lpszClassName = "SorvaMdiChild-DropTest";
      return RegisterClassA(&wc);
    }();
    window_.reset(CreateWindowExA(WS_EX_TOPMOST, MAKEINTATOM(atom), "", WS_POPUP | WS_VISIBLE, 500, 100, 300, 200,
                                  nullptr, nullptr, GetModuleHandleA(nullptr), nullptr));
    SetWindowLongPtrA(window_.get(), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(diagram));
  }
  HWND hwnd() const { return window_.get(); }

 private:
  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* diagram = reinterpret_cast<EngineInstance*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (message == HM_ISHALTED)
      return 0;
    if (message == HM_DROPREQUEST && diagram) {
      struct ViewCommand drop{EDMSG_DROP, 0, static_cast<int>(wParam), reinterpret_cast<void*>(lParam)};
      diagram->ViewCommand(&drop);
      return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
  }
  tolq::UniqueWindow window_;
};

TEST_F(Insertion, AComponentThatMayNotMoveIsDraggedOntoAnotherDiagram) {
  // The second diagram, shown in a window that takes drops.
  EngineInstance* made = nullptr;
  ASSERT_EQ(service_->NewDiagram("other.wvr", &made), ENGINE_OK);
  auto other = tolq::ComPtr<EngineInstance>::Adopt(made);
  int id = 0, identity = 0;
  ASSERT_EQ(CreateElementOf(*other.get(), CLSID_TolqEdit, 1, &id, &identity), ENGINE_OK);
  other->GetComponent(1)->boundary->rect = RECT{0, 0, 300, 200};
  DropTargetWindow target(other.get());
  UpdateWindow(target.hwnd());
  tolq::testing::HostWindow::PumpPending();
  tolq::editor::testing::HostAttachment otherAttachment;
  AttachTo(other.get(), target.hwnd(), &otherAttachment);
  auto countOf = [](EngineInstance* diagram) {
    int count = 0;
    for (ComponentNode* n = diagram->GetComponent(1)->firstNode; n; n = n->next)
      count += n->kind == KIND_DIAGRAM ? 1 : 0;
    return count;
  };
  const int otherBefore = countOf(other.get());
  const std::vector<int> before = ComponentIds();

  instance_->SetCopyComponents(nullptr, 0);
  // Moving is forbidden in this diagram, as in the palette's.
  int bits = tolq::editor::kRestrictMove;
  Request(EDMSG_RESTRICT, 0, tolq::editor::kRestrictMove, &bits);
  auto drag = [&](POINT screenEnd) {
    Mouse(GUIMOUSE_LEFTDOWN, POINT{100, 100});
    Mouse(GUIMOUSE_MOVE, POINT{120, 110});
    EXPECT_EQ(GetCapture(), host_.hwnd()) << "the drag holds the mouse";
    SetCursorPos(screenEnd.x, screenEnd.y);
    tolq::testing::HostWindow::PumpPending();
    Mouse(GUIMOUSE_MOVE, POINT{130, 110});
    Mouse(GUIMOUSE_LEFTUP, POINT{130, 110});
  };
  drag(POINT{650, 200});
  EXPECT_EQ(service_->GetCopyCount(), 1) << "the drag put the component in the copy buffer";
  POINT cursor{};
  GetCursorPos(&cursor);
  EXPECT_EQ(WindowFromPoint(cursor), target.hwnd()) << cursor.x << "," << cursor.y;
  EXPECT_EQ(countOf(other.get()), otherBefore + 1) << "dropped into the other diagram";
  EXPECT_EQ(ComponentIds(), before) << "the dragged one stays where it was";
  EXPECT_EQ(GetCapture(), nullptr);

  // Released where no window takes drops: nothing anywhere.
  drag(POINT{450, 500});
  EXPECT_EQ(countOf(other.get()), otherBefore + 1);
  EXPECT_EQ(ComponentIds(), before);
  EXPECT_EQ(GetCapture(), nullptr);
  registry_->RemoveWindow(target.hwnd());
}

}  // namespace
