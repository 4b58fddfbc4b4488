// Components entering a real engine diagram through the editor: placed from a component
// file by the host's "place component" command and a click, and dropped from the copy
// buffer that a drag to another window fills.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ElemObjectUIEdit.h"
#include "EngineEditorFixture.h"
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

}  // namespace
