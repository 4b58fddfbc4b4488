// The designer's symbol templates made by the registered engine when they are missing
// (SystemService::CreateDiagramFile): the view template holds one element of the component
// view, any other name an empty diagram with its editor; the files are read back by the
// engine as a program reads its templates.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "testing/framework/TempFolder.h"
#include "testing/framework/TestDiagram.h"
#include "components/window_media_report/TolqDsgCom/TolqDsgCom.h"
#include "engine/include/TolqEngine.h"
#include "editor/EditorLibrary.h"

namespace {

using tolq::testing::TempFolder;
using tolq::testing::TestDiagram;

constexpr int kEditorType = tolq::editor::EDITOR_TYPE_VIEW;

GUID ClassOf(EngineInstance& instance, const ComponentNode& node) {
  GUID clsid{};
  // The engine takes the class id as a DWORD pointer; a GUID is 16 bytes, so the cast hands it
  // room for four DWORDs.
  instance.GetComponentClsid(reinterpret_cast<DWORD*>(&clsid), node.identity, node.kind);
  return clsid;
}

// Checks that the node is an element of the library's type.
void ExpectElement(EngineInstance& instance, const ComponentNode* node, const GUID& library, int type,
                   const char* what) {
  // Leaves the helper before a null node is read below; gtest's ASSERT macros need a function
  // returning void, which this is.
  ASSERT_NE(node, nullptr) << what;
  EXPECT_EQ(node->kind, KIND_ELEMENTARY) << what;
  EXPECT_TRUE(IsEqualGUID(ClassOf(instance, *node), library)) << what;
  EXPECT_EQ(instance.GetComponentNumber(node->identity), type) << what;
}

TEST(SymbolTemplates, AMissingTemplateIsMadeByItsName) {
  // The upper-case name shows that case does not matter, and "modandesigner2.wvr" that the whole
  // name must match, not just its beginning.
  struct Case {
    const char* name;
    bool view;  // the view template: the component view as the second node
  } const cases[] = {
      {"modandesigner.wvr", true},
      {"MODANDESIGNER.WVR", true},
      {"noname.wvr", false},
      {"modandesigner2.wvr", false},
  };
  TempFolder folder("tpl");
  TestDiagram service;
  ASSERT_TRUE(service.ok());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = folder / c.name;
    // Windows file names ignore case, so the second case names the file that the first one made.
    // CreateDiagramFile leaves an existing file alone, so without this delete the second case
    // would only read back the first one's result.
    DeleteFileA(path.c_str());
    ASSERT_EQ(service.service()->CreateDiagramFile(path.c_str()), ENGINE_OK);
    // A second diagram loaded from the path, so the checks below see what was written to disk and
    // not the state of the service that made it.
    TestDiagram made(TestDiagram::FromFile{}, path.c_str());
    ASSERT_TRUE(made.ok());
    const InfoRecord* info = made->GetInfo();
    ASSERT_NE(info, nullptr);
    ExpectElement(*made.get(), info->firstNode, CLSID_TolqEdit, kEditorType, "the editor first");
    if (!c.view) {
      EXPECT_EQ(info->firstNode->next, nullptr) << "an empty diagram holds its editor alone";
      continue;
    }
    const ComponentNode* view = info->firstNode->next;
    ExpectElement(*made.get(), view, CLSID_TolqDsgCom, TOLQDSGCOM_VIEW, "the component view second");
    ASSERT_NE(info->root, nullptr);
    ASSERT_NE(info->root->symbol, nullptr);
    EXPECT_GT(info->root->symbol->imageSize, 0) << "the template keeps the view's described symbol";
    // The view ends the list: a view template holds exactly two nodes, the editor and the view.
    EXPECT_EQ(view->next, nullptr);
  }
}

TEST(SymbolTemplates, AFileThatExistsIsLeftAsItIs) {
  TempFolder folder("tpl");
  TestDiagram service;
  ASSERT_TRUE(service.ok());
  // Four bytes that are no diagram, so any rewriting would show in the text read back; the
  // existing file still counts as success.
  const std::string path = folder.Write("modandesigner.wvr", {'k', 'e', 'p', 't'});
  EXPECT_EQ(service.service()->CreateDiagramFile(path.c_str()), ENGINE_OK);
  EXPECT_EQ(folder.Read("modandesigner.wvr"), "kept");
}

TEST(SymbolTemplates, ABadPathMakesNoFile) {
  TempFolder folder("tpl");
  TestDiagram service;
  ASSERT_TRUE(service.ok());
  struct Case {
    const char* what;
    const char* path;
    int result;
  };
  // Both paths stay in named strings because the cases keep only their c_str() pointers, which
  // must be valid until the loop ends.
  const std::string noFolder = folder / "fehlt\\modandesigner.wvr";
  const std::string noFolderEmpty = folder / "fehlt\\noname.wvr";
  const Case cases[] = {
      {"no path", nullptr, ENGINE_E_INTERNAL},
      {"an empty path", "", ENGINE_E_INTERNAL},
      {"a missing folder (view)", noFolder.c_str(), ENGINE_E_FILE},
      {"a missing folder (empty)", noFolderEmpty.c_str(), ENGINE_E_FILE},
  };
  // A null or empty path gives ENGINE_E_INTERNAL, a missing folder ENGINE_E_FILE, whether the name
  // asks for the view template or the empty diagram.
  for (const Case& c : cases) {
    EXPECT_EQ(service.service()->CreateDiagramFile(c.path), c.result) << c.what;
    // Only a real path can be looked up; invalid attributes then mean that neither the file nor
    // its folder was made.
    if (c.path && *c.path) {
      EXPECT_EQ(GetFileAttributesA(c.path), INVALID_FILE_ATTRIBUTES) << c.what;
    }
  }
}

}  // namespace
