// The class symbol in the designer's frame with the real engine and the real editor: selecting
// a user class in the main panel opens its symbol diagram from the installed templates, with a
// root pin and a view connector per function wired together; a standard base class closes it.
// The view component and the boundary of its own diagram hand their tables to each other.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "base/BmpImage.h"
#include "ComponentFiles.h"
#include "DesignerFrameFixture.h"
#include "base/Handles.h"
#include "framework/EngineServices.h"
#include "framework/Module.h"
#include "testing/framework/MessageBoxCapture.h"
#include "testing/framework/SheetDriver.h"
#include "testing/framework/TempFolder.h"
#include "engine/include/TolqEngine.h"
#include "UserClasses.h"
#include "designer/DesignerRes.h"
#include "designer/program/ClassSymbol.h"
#include "designer/program/ClassSymbolCommands.h"
#include "designer/program/ComponentFileBuilder.h"
#include "designer/program/DialogFields.h"
#include "designer/program/GenerationCommands.h"
#include "designer/program/MainPanel.h"
#include "designer/program/SymbolLayout.h"
#include "designer/program/SymbolPins.h"
#include "designer/program/SymbolReadBack.h"
#include "SymbolNodes.h"
#include "editor/ComponentNodes.h"
#include "testing/framework/DialogDriver.h"

namespace {

using namespace tolq::designer;
using tolq::testing::DialogDriver;
using tolq::testing::MessageBoxCapture;
using tolq::testing::SheetDriver;
using tolq::testing::TempFolder;

using tolq::designer::testing::kInteger;
using tolq::designer::testing::kNone;

std::string PinName(char** names, int index) { return names && names[index] ? names[index] : ""; }
// A small symbol picture of the given colour, as a BMP file image.
std::vector<std::uint8_t> SymbolPicture(std::uint8_t colour) {
  constexpr int kSide = 4;
  BITMAPINFOHEADER header{};
  header.biSize = sizeof header;
  header.biWidth = kSide;
  header.biHeight = kSide;
  header.biPlanes = 1;
  header.biBitCount = 24;
  header.biCompression = BI_RGB;
  const std::vector<std::uint8_t> bits(static_cast<std::size_t>(tolq::DibRowSize(24, kSide)) * kSide, colour);
  const std::vector<BYTE> image = tolq::BuildBmpImage(&header, sizeof header, bits.data(), bits.size());
  return std::vector<std::uint8_t>(image.begin(), image.end());
}
std::string BlockText(const std::vector<std::uint8_t>& block) {
  return block.empty() ? "" : std::string(reinterpret_cast<const char*>(block.data()));
}

class ClassSymbolTest : public DesignerFrameFixture {
 protected:
  void SetUp() override {
    DesignerFrameFixture::SetUp();
    ASSERT_NE(frame_, nullptr);
    classTree_ = GetDlgItem(GetMainPanel(), IDC_DSG_CLASS_TREE);
    ASSERT_NE(classTree_, nullptr);
    SendMessageA(frame_, WM_COMMAND, MAKEWPARAM(IDC_DSG_NEW, 0), 0);
    ASSERT_NE(Designer().document, nullptr);
  }
  void TearDown() override {
    CloseClassSymbol();
    DesignerFrameFixture::TearDown();
  }

  CDllDesc& Doc() { return *Designer().document; }
  // A user class on `base`; its functions are added with AddFunction.
  CElemDesc* NewClass(std::int32_t base, const char* name) {
    return tolq::designer::testing::NewUserClass(Doc(), base, name);
  }
  CFuncRef* AddFunction(CElemDesc* cls, std::int32_t kind, const char* name, std::int32_t in, std::int32_t out,
                        const char* inName = "", const char* outName = "") {
    return tolq::designer::testing::AddIoFunction(Doc(), cls, kind, name, in, out, inName, outName);
  }
  void SelectClass(const CElemDesc* cls) {
    HTREEITEM row = FindTreeRow(classTree_, cls);
    ASSERT_NE(row, nullptr) << cls->className;
    SendMessageA(classTree_, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(row));
  }

  // The window of the symbol of a class with one input, shown by selecting the class; null
  // when it did not come.
  HWND ShowClassWithAnInput() {
    CElemDesc* cls = NewClass(kClassElemObjectUI, "Zaehler");
    AddFunction(cls, kIoInput, "IN_Wert", kInteger, kNone, "Wert");
    FillClassTree();
    SelectClass(cls);
    return SymbolDocument() ? SymbolDocument()->views[kDiagramView] : nullptr;
  }

  HWND classTree_ = nullptr;
};

// When the user has dragged the frame's size, the class's symbol is built again for the new
// size, once; an end of a drag that did not begin with a diagram shown builds nothing.
TEST_F(ClassSymbolTest, TheSymbolIsBuiltAgainWhenASizeDragOfTheFrameEnds) {
  HWND first = ShowClassWithAnInput();
  ASSERT_NE(first, nullptr);

  SendMessageA(frame_, WM_EXITSIZEMOVE, 0, 0);
  ASSERT_NE(SymbolDocument(), nullptr);
  EXPECT_EQ(SymbolDocument()->views[kDiagramView], first) << "no drag began: nothing is built";

  SendMessageA(frame_, WM_ENTERSIZEMOVE, 0, 0);
  EXPECT_EQ(SymbolDocument()->views[kDiagramView], first) << "nothing is built while the drag goes on";
  SendMessageA(frame_, WM_EXITSIZEMOVE, 0, 0);
  ASSERT_NE(SymbolDocument(), nullptr);
  HWND second = SymbolDocument()->views[kDiagramView];
  EXPECT_NE(second, first) << "the symbol was not built again";
  EXPECT_FALSE(IsWindow(first));
  EXPECT_TRUE(IsZoomed(second));

  SendMessageA(frame_, WM_EXITSIZEMOVE, 0, 0);
  EXPECT_EQ(SymbolDocument()->views[kDiagramView], second) << "one drag builds it once";
}

// A size change of the frame that is not part of a drag builds the class's symbol again for
// the new size; one while the frame is an icon does not.
TEST_F(ClassSymbolTest, TheSymbolIsBuiltAgainWhenTheFrameChangesItsSize) {
  HWND first = ShowClassWithAnInput();
  ASSERT_NE(first, nullptr);

  SendMessageA(frame_, WM_SIZE, SIZE_MINIMIZED, 0);
  ASSERT_NE(SymbolDocument(), nullptr);
  EXPECT_EQ(SymbolDocument()->views[kDiagramView], first) << "an icon builds nothing";

  RECT client{};
  GetClientRect(frame_, &client);
  SendMessageA(frame_, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
  ASSERT_NE(SymbolDocument(), nullptr);
  HWND second = SymbolDocument()->views[kDiagramView];
  EXPECT_NE(second, first) << "the symbol was not built again";
  EXPECT_TRUE(IsZoomed(second)) << "it fills the MDI client";

  SendMessageA(frame_, WM_ENTERSIZEMOVE, 0, 0);
  SendMessageA(frame_, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
  EXPECT_EQ(SymbolDocument()->views[kDiagramView], second) << "nothing is built while a drag goes on";
  SendMessageA(frame_, WM_EXITSIZEMOVE, 0, 0);
}

TEST_F(ClassSymbolTest, SelectingAUserClassShowsItsPinsWiredToTheViewAndABaseClassClosesIt) {
  CElemDesc* cls = NewClass(kClassElemObjectUI, "Zaehler");
  CFuncRef* wert = AddFunction(cls, kIoInput, "IN_Wert", kInteger, kNone, "Wert");
  CFuncRef* summe = AddFunction(cls, kIoOutput, "OUT_Summe", kNone, kInteger, "", "Summe");
  FillClassTree();
  SelectClass(cls);

  DocumentRecord* record = SymbolDocument();
  ASSERT_NE(record, nullptr) << "no symbol diagram after selecting the class";
  HWND window = record->views[kDiagramView];
  EXPECT_EQ(GetParent(window), Designer().mdiClient);
  EXPECT_TRUE(IsZoomed(window)) << "the symbol fills the MDI client";
  ComponentNode* root = GetComponentNode(record, kSymbolRootNode);
  ComponentNode* view = GetComponentNode(record, kSymbolViewNode);
  ASSERT_TRUE(root && view && root->descriptor && view->descriptor && root->descriptor->names);
  EXPECT_EQ(view->kind, KIND_DIAGRAM) << "the view template is placed as a component";

  struct Side {
    const char* what;
    CFuncRef::ConnectorPair& pair;
    const PinTable& rootPins;
    char** rootNames;
    const PinTable& viewPins;
    bool input;
    const char* name;
  };
  Side sides[] = {{"input Wert", wert->inputConnector, root->descriptor->tableB, root->descriptor->names->tableBNames,
                   view->descriptor->tableA, true, "Wert"},
                  {"output Summe", summe->outputConnector, root->descriptor->tableA,
                   root->descriptor->names->tableANames, view->descriptor->tableB, false, "Summe"}};
  for (Side& side : sides) {
    SCOPED_TRACE(side.what);
    const int pin = RootPin(side.pair);
    const int connector = ViewConnector(side.pair);
    ASSERT_GE(pin, 0);
    ASSERT_LT(pin, side.rootPins.count);
    ASSERT_GE(connector, 0);
    ASSERT_LT(connector, side.viewPins.count);
    EXPECT_EQ(side.rootPins.pins[pin].format, kInteger);
    EXPECT_EQ(PinName(side.rootNames, pin), side.name);
    EXPECT_EQ(side.viewPins.pins[connector].format, kInteger);
    int info = 0;
    const int wired = side.input
                          ? record->instance->GetConnectionInfo(0, pin, view->elementId, connector, &info)
                          : record->instance->GetConnectionInfo(view->elementId, connector, 0, pin, &info);
    EXPECT_EQ(wired, ENGINE_OK) << "pin and connector are not wired";
  }
  // Never placed before: the default sides were stored in the references.
  EXPECT_EQ(wert->inputPin.side, kSideInput);
  EXPECT_EQ(summe->outputPin.side, kSideOutput);
  // A side of format "None" has neither a pin nor a connector.
  EXPECT_EQ(RootPin(wert->outputConnector), -1);
  EXPECT_EQ(ViewConnector(wert->outputConnector), -1);
  EXPECT_EQ(RootPin(summe->inputConnector), -1);

  SelectClass(Doc().FindClass(kClassElemObjectUI));
  EXPECT_EQ(SymbolDocument(), nullptr) << "a standard base class shows no symbol";
  EXPECT_FALSE(IsWindow(window));
}

// A type made through the format list of a function dialog is a format of the open symbol's
// engine while the dialog is still open, before the symbol is bound again.
TEST_F(ClassSymbolTest, ATypeMadeInAFunctionDialogIsAFormatOfTheSymbolAtOnce) {
  ASSERT_NE(ShowClassWithAnInput(), nullptr);
  EngineInstance* engine = SymbolDocument()->instance;
  // The dialog that takes input now: a nested dialog disables the one under it.
  auto activeDialog = [] {
    for (HWND dialog : tolq::testing::VisibleThreadDialogs())
      if (IsWindowEnabled(dialog))
        return dialog;
    return HWND{};
  };
  bool picked = false;
  std::string formatName = "(dialog not back)";
  DialogDriver driver([&](HWND, int) {
    HWND dialog = activeDialog();
    if (!dialog)
      return false;
    if (GetDlgItem(dialog, IDC_DSG_FUNCTION_FORMAT)) {
      if (!picked) {
        picked = true;
        const LRESULT entry =
            SendDlgItemMessageA(dialog, IDC_DSG_FUNCTION_FORMAT, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                reinterpret_cast<LPARAM>(tolq::LoadText(IDS_DSG_NEW_FORMAT_ENTRY).c_str()));
        SendDlgItemMessageA(dialog, IDC_DSG_FUNCTION_FORMAT, CB_SETCURSEL, static_cast<WPARAM>(entry), 0);
        PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_DSG_FUNCTION_FORMAT, CBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDC_DSG_FUNCTION_FORMAT)));
        return false;
      }
      const CTypDesc* made = Doc().FindTypeByName("Farbe");
      const char* name = made ? engine->GetFormatName(made->storedId) : nullptr;
      formatName = name ? name : "";
      DialogDriver::Press(dialog, IDCANCEL);
      return true;
    }
    if (GetDlgItem(dialog, IDC_DSG_TYPE_STRUCT)) {
      DialogDriver::Type(dialog, IDC_DSG_TYPE_NAME, "Farbe");
      CheckRadioButton(dialog, IDC_DSG_TYPE_STRUCT, IDC_DSG_TYPE_UNION, IDC_DSG_TYPE_ENUM);
      DialogDriver::Press(dialog, IDC_DSG_TYPE_ENUM);
      DialogDriver::Press(dialog, IDOK);
      return false;
    }
    DialogDriver::Type(dialog, IDC_DSG_ENUM_NAME, "rot");
    DialogDriver::Press(dialog, IDC_DSG_ENUM_TAKE);
    DialogDriver::Press(dialog, IDOK);
    return false;
  });
  SendMessageA(GetMainPanel(), WM_COMMAND, MAKEWPARAM(kCmdAddInput, 0), 0);
  ASSERT_TRUE(driver.Found());
  ASSERT_TRUE(picked) << "the function dialog did not show";
  ASSERT_NE(Doc().FindTypeByName("Farbe"), nullptr) << "no type was made";
  EXPECT_EQ(formatName, "Farbe");
}

// The element a component of a diagram stands for: the node itself when elementary, else the
// second node of its own diagram (the first is that diagram's editor).
const ComponentNode* ClassElementOf(EngineInstance& instance, const ComponentNode* component) {
  if (!component || component->kind == KIND_ELEMENTARY)
    return component;
  const ComponentRecord* inner = instance.GetComponent(component->identity);
  return inner && inner->firstNode ? inner->firstNode->next : nullptr;
}

GUID ClsidOf(EngineInstance& instance, const ComponentNode& element) {
  GUID clsid{};
  instance.GetComponentClsid(reinterpret_cast<DWORD*>(&clsid), element.identity, element.kind);
  return clsid;
}

using EngineHold = tolq::ComPtr<EngineInstance>;

// The class "Zaehler" with the input "Wert" and the output "Summe" (Integer), its component
// file written by the program's writer into a folder of its own.
class ComponentFileTest : public ClassSymbolTest {
 protected:
  void SetUp() override {
    ClassSymbolTest::SetUp();
    if (HasFatalFailure())
      return;
    system_ = tolq::GetSystemService();
    ASSERT_NE(system_, nullptr);
    ASSERT_FALSE(folder_.Path().empty());
    Doc().SetFolder(CDllDesc::Folder::kComponent, folder_.Path());
    ASSERT_EQ(Doc().GetFolder(CDllDesc::Folder::kComponent), folder_.Path());
    cls_ = WriteCounter(kClassElemObjectUI, "Zaehler");
    ASSERT_NE(cls_, nullptr);
    path_ = compile::ComponentFilePath(Doc(), *cls_);
  }

  CElemDesc* WriteCounter(std::int32_t base, const char* name) {
    return tolq::designer::testing::WriteCounterComponentFile(Doc(), base, name);
  }

  // The file opened as the document's own diagram, under its application key.
  EngineHold OpenWritten() { return OpenWritten(path_); }
  EngineHold OpenWritten(const std::string& path) {
    EngineHold opened;
    system_->SetApplicationKey(Doc().applicationKey.c_str());
    const int rc = system_->OpenDiagram(path.c_str(), opened.put());
    system_->SetApplicationKey(kDesignerApplicationKey);
    // The generated library is not registered here: its element is a placeholder.
    EXPECT_TRUE(EngineSucceeded(rc, true)) << "code " << rc << ", " << path;
    return opened;
  }

  SystemService* system_ = nullptr;
  TempFolder folder_{"modan"};
  CElemDesc* cls_ = nullptr;
  std::string path_;
};

// The writer shows the class's symbol, saves its copy and closes the symbol again; the engine
// opens the file with the class's pins on the root after the generic ones and the class
// element made the library's class.
TEST_F(ComponentFileTest, TheProgramsWriterSavesAFileTheEngineOpens) {
  EXPECT_EQ(SymbolDocument(), nullptr) << "the symbol is closed again";
  EXPECT_EQ(cls_->flags & kClassComponentFile, 0u) << "the class's mark is cleared";
  EngineHold file = OpenWritten();
  ASSERT_TRUE(file);
  const InfoRecord* info = file->GetInfo();
  ASSERT_TRUE(info && info->root && info->root->descriptor && info->root->descriptor->names);
  const TypeDescriptor& root = *info->root->descriptor;
  EXPECT_EQ(root.flags, static_cast<int>(ComponentFileFlags(Doc().dllData.options, cls_->flags)));
  ASSERT_EQ(root.tableB.count, kGenericInputs + 1);
  ASSERT_EQ(root.tableA.count, kGenericOutputs + 1);
  EXPECT_EQ(PinName(root.names->tableBNames, kGenericInputs), "Wert");
  EXPECT_EQ(PinName(root.names->tableANames, kGenericOutputs), "Summe");
  EXPECT_EQ(root.tableB.pins[kGenericInputs].format, kInteger);
  EXPECT_EQ(root.tableA.pins[kGenericOutputs].format, kInteger);

  ASSERT_NE(info->firstNode, nullptr);
  const ComponentNode* element = ClassElementOf(*file.get(), info->firstNode->next);
  ASSERT_NE(element, nullptr) << "no class element";
  EXPECT_EQ(element->kind, KIND_ELEMENTARY);
  EXPECT_TRUE(IsEqualGUID(ClsidOf(*file.get(), *element), Doc().projectGuid)) << "the element is not the library's";
  EXPECT_EQ(file->GetComponentNumber(element->identity), cls_->id);
}

// An element file's shape: the class element is the file's second node itself, so that the
// file placed into a diagram shows the class through the editor's single-element reading (the
// second node of the placed component's diagram).
TEST_F(ComponentFileTest, ThePlacedFileShowsTheClassThroughTheEditorsReading) {
  EngineHold file = OpenWritten();
  ASSERT_TRUE(file);
  const InfoRecord* info = file->GetInfo();
  ASSERT_TRUE(info && info->firstNode && info->firstNode->next);
  EXPECT_EQ(info->firstNode->next->kind, KIND_ELEMENTARY) << "the second node is not the class element";

  EngineHold host;
  ASSERT_EQ(system_->NewDiagram("host.wvr", host.put()), ENGINE_OK);
  tolq::editor::InsertDescription description{};
  int identity = 0;
  const int rc = host->LoadElementFile(path_.c_str(), description.words, &identity);
  ASSERT_TRUE(EngineSucceeded(rc, true)) << rc;
  const ComponentRecord* inner = host->GetComponent(identity);
  const ComponentNode* read = inner && inner->firstNode ? inner->firstNode->next : nullptr;
  ASSERT_NE(read, nullptr);
  GUID readClass{};
  host->GetComponentClsid(reinterpret_cast<DWORD*>(&readClass), read->identity, KIND_ELEMENTARY);
  EXPECT_EQ(read->kind, KIND_ELEMENTARY);
  EXPECT_TRUE(IsEqualGUID(readClass, Doc().projectGuid)) << "the reading misses the library's class";
  EXPECT_EQ(host->GetComponentNumber(read->identity), cls_->id);
}

// The pins of an element file's level: the root's generic ones, the editor's GUI pins its
// elements chain to, and a framework element's pins before its class's own ones.
constexpr int kRootReset = 0, kRootStandardIn = 1, kRootStandardOut = 0;
constexpr int kEditorGuiOut = 1, kEditorGuiIn = 3;
constexpr int kElementReset = 0, kElementStandardIn = 1, kElementGuiIn = 2;
constexpr int kElementStandardOut = 0, kElementGuiOut = 1;

// The written file is an element file of the class: the class element itself is the second
// and last node, elementary, with the library's class and the class id; each own pin of the
// root reaches the element's own pin after the framework pins of the class's base, and the
// element's generic pins are wired to the root and the editor as for any placed element.
TEST_F(ComponentFileTest, TheWrittenFileIsAnElementFileOfTheClass) {
  struct Case {
    const char* name;
    std::int32_t base;
    int frameworkInputs, frameworkOutputs;
    bool views;
  };
  const Case cases[] = {{"MitAnsicht", kClassElemObjectUI, 3, 2, true}, {"Schlicht", kClassElemObject, 2, 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CElemDesc* cls = WriteCounter(c.base, c.name);
    ASSERT_NE(cls, nullptr);
    EngineHold file = OpenWritten(compile::ComponentFilePath(Doc(), *cls));
    ASSERT_TRUE(file);
    const InfoRecord* info = file->GetInfo();
    ASSERT_TRUE(info && info->firstNode && info->root && info->root->descriptor);
    const ComponentNode* element = info->firstNode->next;
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->next, nullptr) << "the file holds the editor and the class element only";
    ASSERT_EQ(element->kind, KIND_ELEMENTARY);
    EXPECT_TRUE(IsEqualGUID(ClsidOf(*file.get(), *element), Doc().projectGuid));
    EXPECT_EQ(file->GetComponentNumber(element->identity), cls->id);
    EXPECT_EQ(info->root->descriptor->flags & TYPEFLAG_SINGLEELEMENT, TYPEFLAG_SINGLEELEMENT);

    ASSERT_NE(element->descriptor, nullptr);
    const PinTable& inputs = element->descriptor->tableA;
    const PinTable& outputs = element->descriptor->tableB;
    ASSERT_EQ(inputs.count, c.frameworkInputs + 1);
    ASSERT_EQ(outputs.count, c.frameworkOutputs + 1);
    EXPECT_EQ(inputs.pins[c.frameworkInputs].format, kInteger);
    EXPECT_EQ(outputs.pins[c.frameworkOutputs].format, kInteger);
    for (int i = 0; i < c.frameworkInputs; ++i)
      EXPECT_LT(inputs.pins[i].format, 0) << "framework input " << i;
    const NameRecord* names = element->descriptor->names;
    ASSERT_TRUE(names && names->functionNames);
    EXPECT_STREQ(names->functionNames[c.frameworkInputs], "IN_Wert") << "the input's function names its pin";

    const int id = element->elementId;
    struct Wire {
      const char* what;
      int source, output, target, input;
    };
    std::vector<Wire> wires = {
        {"Wert", 0, kGenericInputs, id, c.frameworkInputs},
        {"Summe", id, c.frameworkOutputs, 0, kGenericOutputs},
        {"reset", 0, kRootReset, id, kElementReset},
        {"standard in", 0, kRootStandardIn, id, kElementStandardIn},
        {"standard out", id, kElementStandardOut, 0, kRootStandardOut},
    };
    if (c.views) {
      wires.push_back({"GUI from the editor", kEditorNode, kEditorGuiOut, id, kElementGuiIn});
      wires.push_back({"GUI to the editor", id, kElementGuiOut, kEditorNode, kEditorGuiIn});
    }
    for (const Wire& w : wires) {
      int order = 0;
      EXPECT_EQ(file->GetConnectionInfo(w.source, w.output, w.target, w.input, &order), ENGINE_OK)
          << "no wire: " << w.what;
    }
  }
}

TEST_F(ClassSymbolTest, TenFunctionsGiveAListOf160PixelsAndGrowTheSymbolTo240) {
    // The three inherited functions of CElemObject and seven own ones.
  CElemDesc* cls = NewClass(kClassElemObject, "Zehn");
  for (int n = 0; cls->GetFuncRefCount() < 10; ++n)
    AddFunction(cls, kIoInput, ("IN_" + std::to_string(n)).c_str(), kInteger, kNone, "E");
  ASSERT_EQ(cls->GetFuncRefCount(), 10);
  // A small MDI client: the symbol diagram starts lower than the list needs.
  MoveWindow(frame_, 0, 0, 640, 260, TRUE);
  FillClassTree();
  SelectClass(cls);
  DocumentRecord* record = SymbolDocument();
  ASSERT_NE(record, nullptr);
  ComponentNode* root = GetComponentNode(record, kSymbolRootNode);
  ComponentNode* view = GetComponentNode(record, kSymbolViewNode);
  ASSERT_TRUE(root && view && view->symbol);
  EXPECT_EQ(view->symbol->height, 160);
  EXPECT_GE(root->rect.bottom - root->rect.top, 240);
}

TEST_F(ClassSymbolTest, TheViewAndItsDiagramBoundaryShareTheirTablesMirrored) {
  CElemDesc* cls = NewClass(kClassElemObjectUI, "Spiegel");
  AddFunction(cls, kIoInput, "IN_Wert", kInteger, kNone, "Wert");
  AddFunction(cls, kIoOutput, "OUT_Summe", kNone, kInteger, "", "Summe");
  FillClassTree();
  SelectClass(cls);
  DocumentRecord* record = SymbolDocument();
  ASSERT_NE(record, nullptr);
  ComponentNode* view = GetComponentNode(record, kSymbolViewNode);
  ASSERT_TRUE(view && view->descriptor);
  ComponentNode* boundary = record->instance->GetComponentAt(view->identity, KIND_DIAGRAM);
  ASSERT_NE(boundary, nullptr) << "the view component's identity names its diagram";
  TypeDescriptor& outside = *view->descriptor;
  const PinTable outputs = outside.tableA;
  const PinTable inputs = outside.tableB;

  ASSERT_TRUE(MirrorViewTables(record, kSymbolViewNode));
  const TypeDescriptor& inside = *boundary->descriptor;
  EXPECT_EQ(outside.tableA.capacity, outputs.capacity + 1);
  EXPECT_EQ(outside.tableB.capacity, inputs.capacity + 1);
  EXPECT_EQ(outside.tableA.count, outputs.count);
  EXPECT_EQ(outside.tableB.count, inputs.count);
  EXPECT_EQ(inside.tableA.pins, outside.tableB.pins);
  EXPECT_EQ(inside.tableB.pins, outside.tableA.pins);
  EXPECT_EQ(inside.tableA.count, outside.tableB.count);
  EXPECT_EQ(inside.tableB.count, outside.tableA.count);
  ASSERT_GT(outside.tableA.count, 0);
  EXPECT_EQ(outside.tableA.pins[outside.tableA.count - 1].format, kInteger) << "the entries were kept";

  // Records that cannot be mirrored change nothing.
  const PinTable before = outside.tableA;
  struct Case {
    const char* what;
    DocumentRecord* record;
    int node;
  };
  const Case refused[] = {{"no record", nullptr, kSymbolViewNode},
                          {"the editor, an elementary node", record, kEditorNode},
                          {"a node past the list", record, kSymbolViewNode + 40}};
  for (const Case& c : refused) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(MirrorViewTables(c.record, c.node));
  }
  outside.tableA.count = outside.tableA.capacity + 5;
  EXPECT_FALSE(MirrorViewTables(record, kSymbolViewNode)) << "a count above the capacity";
  outside.tableA.count = before.count;
  EXPECT_EQ(outside.tableA.capacity, before.capacity);
  EXPECT_EQ(outside.tableA.pins, before.pins);
}

TEST_F(ClassSymbolTest, TheTooltipDialogRenamesTheComponentOnlyWithOk) {
  CElemDesc* cls = NewClass(kClassElemObjectUI, "Zaehler");
  cls->componentName = "Zaehler";
  FillClassTree();
  SelectClass(cls);
  const struct {
    int button;
    const char* typed;
    const char* kept;
  } cases[] = {{IDCANCEL, "Verworfen", "Zaehler"}, {IDOK, "Zählt die Werte", "Zählt die Werte"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    cls->ClearFlags(kClassComponentFile);
    std::string shown;
    DialogDriver driver([&](HWND dialog, int) {
      char caption[64] = {};
      GetWindowTextA(dialog, caption, sizeof caption);
      EXPECT_STREQ(caption, "Tooltip bearbeiten");
      shown = DialogText(dialog, IDC_DSG_TOOLTIP_TEXT);
      DialogDriver::Type(dialog, IDC_DSG_TOOLTIP_TEXT, c.typed);
      DialogDriver::Press(dialog, c.button);
      return true;
    });
    SendMessageA(frame_, WM_COMMAND, MAKEWPARAM(IDC_DSG_SYMBOL_TOOLTIP, 0), 0);
    EXPECT_TRUE(driver.Found()) << "dialog 279 did not show";
    EXPECT_EQ(shown, "Zaehler") << "the dialog opens with the component name";
    EXPECT_EQ(cls->componentName, c.kept);
    EXPECT_EQ((cls->flags & kClassComponentFile) != 0, c.button == IDOK);
  }
}

TEST_F(ClassSymbolTest, SymbolAndInfoTextAreTakenFromTheSymbolAndTheInfoTextDeletedOnYes) {
  CElemDesc* cls = NewClass(kClassElemObjectUI, "Zaehler");
  const std::vector<std::uint8_t> stored = SymbolPicture(0x40);
  cls->symbol = stored;
  FillClassTree();
  SelectClass(cls);
  DocumentRecord* record = SymbolDocument();
  ASSERT_NE(record, nullptr);
  ComponentNode* root = GetComponentNode(record, kSymbolRootNode);
  ASSERT_TRUE(root && root->symbol);
  ASSERT_EQ(root->symbol->imageSize, static_cast<int>(stored.size())) << "the class's symbol is the root's";
  EXPECT_TRUE(std::equal(stored.begin(), stored.end(), root->symbol->image));
  const std::vector<std::uint8_t> edited = SymbolPicture(0xC0);
  record->instance->LoadSymbolState(edited.data(), static_cast<int>(edited.size()));

  record->instance->SetInfoText("Zählt, was ankommt");
  TakeInfoFromView(record);
  EXPECT_EQ(BlockText(cls->infoText), "Zählt, was ankommt");
  TakeSymbolFromView(record);
  EXPECT_EQ(cls->symbol, edited);

  MessageBoxCapture boxes;
  boxes.Script({IDNO, IDYES});
  SendMessageA(frame_, WM_COMMAND, MAKEWPARAM(IDC_DSG_DELETE_INFO, 0), 0);
  EXPECT_EQ(BlockText(cls->infoText), "Zählt, was ankommt") << "kept on No";
  SendMessageA(frame_, WM_COMMAND, MAKEWPARAM(IDC_DSG_DELETE_INFO, 0), 0);
  EXPECT_TRUE(cls->infoText.empty()) << "deleted on Yes";
  ASSERT_EQ(boxes.Boxes().size(), 2u);
  EXPECT_EQ(boxes.Boxes()[0].text, "Dadurch wird die vorhandene Modan-Beschreibung gelöscht. \nFortfahren?");
  // Without an info text nothing is asked.
  SendMessageA(frame_, WM_COMMAND, MAKEWPARAM(IDC_DSG_DELETE_INFO, 0), 0);
  EXPECT_EQ(boxes.Boxes().size(), 2u);
}

TEST_F(ClassSymbolTest, TheControlBrowserShowsForTheCurrentClassAndAnUndescribedControlChangesNothing) {
  CElemDesc* cls = NewClass(kClassElemObjectUIOcx, "Steuerung");
  FillClassTree();
  SelectClass(cls);
  HWND panel = GetMainPanel();
  // Without a control record the command shows nothing.
  cls->ClearFlags(kClassSources);
  SendMessageA(panel, WM_COMMAND, MAKEWPARAM(kCmdOcxBrowser, 0), 0);
  EXPECT_EQ(cls->flags & kClassSources, 0u);

  // A control that could not be described still shows its (empty) sheet, whose OK stores no
  // choice: the class is not marked either way.
  cls->ocxControl = std::make_unique<COcxTypeInfo>();
  for (const bool confirm : {false, true}) {
    SCOPED_TRACE(confirm ? "OK" : "Abbrechen");
    cls->ClearFlags(kClassSources);
    bool shown = false;
    SheetDriver driver({
        [&] {
          driver.sheet = tolq::testing::FindThreadSheet();
          shown = driver.sheet != nullptr;
        },
        [&] { PostMessageA(driver.sheet, PSM_PRESSBUTTON, confirm ? PSBTN_OK : PSBTN_CANCEL, 0); },
    });
    SendMessageA(panel, WM_COMMAND, MAKEWPARAM(kCmdOcxBrowser, 0), 0);
    EXPECT_TRUE(shown) << "no interface browser";
    EXPECT_EQ(cls->flags & kClassSources, 0u);
  }
}

// "Zaehler" with the input function "IN_Wert" and the output function "OUT_Summe", its symbol
// shown by selecting it.
class ZaehlerSymbolTest : public ClassSymbolTest {
 protected:
  void SetUp() override {
    ClassSymbolTest::SetUp();
    if (HasFatalFailure())
      return;
    cls_ = NewClass(kClassElemObjectUI, "Zaehler");
    wert_ = AddFunction(cls_, kIoInput, "IN_Wert", kInteger, kNone, "Wert");
    summe_ = AddFunction(cls_, kIoOutput, "OUT_Summe", kNone, kInteger, "", "Summe");
    FillClassTree();
    SelectClass(cls_);
    record_ = SymbolDocument();
    ASSERT_NE(record_, nullptr) << "no symbol diagram after selecting the class";
    root_ = GetComponentNode(record_, kSymbolRootNode);
    ASSERT_TRUE(root_ && root_->descriptor && root_->descriptor->names);
  }

  CElemDesc* cls_ = nullptr;
  CFuncRef* wert_ = nullptr;
  CFuncRef* summe_ = nullptr;
  DocumentRecord* record_ = nullptr;
  ComponentNode* root_ = nullptr;
};

// A pin of the symbol moved along the frame: the editor changes the root's pin record and tells
// the view window with its change notice 1 (as its own tests show for a drag), and the
// function reference takes the new side and placement.
TEST_F(ZaehlerSymbolTest, APinMovedOnTheSymbolGivesItsReferenceTheNewPlacement) {
  ComponentNode* root = root_;
  const struct {
    const char* what;
    PinTable& table;
    int pin;
    tolq::designer::PinPlacement& placement;
    tolq::designer::PinPlacement movedTo;
  } sides[] = {{"input Wert", root->descriptor->tableB, RootPin(wert_->inputConnector), wert_->inputPin,
                {PINSIDE_TOP, 0.25, 0.0}},
               {"output Summe", root->descriptor->tableA, RootPin(summe_->outputConnector), summe_->outputPin,
                {PINSIDE_BOTTOM, 0.75, 1.0}}};
  for (const auto& side : sides) {
    ASSERT_GE(side.pin, 0) << side.what;
    ASSERT_LT(side.pin, side.table.count) << side.what;
    PinRecord& pin = side.table.pins[side.pin];
    pin.side = side.movedTo.side;
    pin.x = side.movedTo.x;
    pin.y = side.movedTo.y;
  }
  Doc().state &= ~kDocChanged;
  cls_->ClearFlags(kClassComponentFile);

  SendMessageA(record_->views[kDiagramView], HM_CHANGED, kSymbolPinsMoved, 0);
  for (const auto& side : sides) {
    SCOPED_TRACE(side.what);
    EXPECT_EQ(side.placement.side, side.movedTo.side);
    EXPECT_DOUBLE_EQ(side.placement.x, side.movedTo.x);
    EXPECT_DOUBLE_EQ(side.placement.y, side.movedTo.y);
  }
  EXPECT_NE(cls_->flags & kClassComponentFile, 0u) << "the class's symbol is not marked changed";
  EXPECT_NE(Doc().state & kDocChanged, 0u) << "the document is not marked changed";
  // The next layout of the symbol keeps the placements the user gave.
  RefreshClassView();
  DocumentRecord* record = SymbolDocument();
  ASSERT_NE(record, nullptr);
  root = GetComponentNode(record, kSymbolRootNode);
  ASSERT_TRUE(root && root->descriptor);
  const PinRecord& shown = root->descriptor->tableB.pins[RootPin(wert_->inputConnector)];
  EXPECT_EQ(shown.side, PINSIDE_TOP) << "the symbol shown again lost the moved pin's side";
  EXPECT_DOUBLE_EQ(shown.x, 0.25);
}

// A pin renamed in the symbol (the editor's tooltip names the pin through the system service
// and sends its change notice 2) gives the reference its name; notice 3 (a wire edited) and a
// notice of another diagram take nothing.
TEST_F(ZaehlerSymbolTest, PinsRenamedOnTheSymbolGiveTheirReferencesTheNames) {
  SystemService* system = tolq::GetSystemService();
  ASSERT_NE(system, nullptr);
  system->SetTableBPinName(root_->descriptor->names, RootPin(wert_->inputConnector), "Eingang");
  system->SetTableAPinName(root_->descriptor->names, RootPin(summe_->outputConnector), "");
  // Another diagram's record, even one showing the same instance, is not the class symbol.
  DocumentRecord other = *record_;
  for (DocumentRecord* notTheSymbol : {&other, static_cast<DocumentRecord*>(nullptr)}) {
    OnSymbolChanged(notTheSymbol, kSymbolNamesChanged);
    EXPECT_EQ(wert_->inputName, "Wert");
  }
  HWND view0 = record_->views[kDiagramView];

  const struct {
    WPARAM notice;
    const char* inputName;
    const char* outputName;
  } cases[] = {{kSymbolConnectionEdited, "Wert", "Summe"},
               {kSymbolPinsMoved, "Wert", "Summe"},
               {kSymbolNamesChanged, "Eingang", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.notice);
    SendMessageA(view0, HM_CHANGED, c.notice, 0);
    EXPECT_EQ(wert_->inputName, c.inputName);
    EXPECT_EQ(summe_->outputName, c.outputName) << "a name cleared in the symbol";
  }
}

// Engine memory the read-back walks: a damaged table gives nothing and leaves every reference
// as it was; a reference whose pin lies past its table, or shows no face, keeps its own values.
TEST_F(ZaehlerSymbolTest, DamagedSymbolTablesLeaveTheReferencesAsTheyWere) {
  constexpr int kPin = 1;
  char newName[] = "Neu";
  const tolq::designer::PinPlacement kept{kSideInput, 0.0, 0.25};
  const tolq::designer::PinPlacement movedTo{PINSIDE_TOP, 0.75, 0.0};

  struct Case {
    const char* what;
    void (*damage)(tolq::testing::SymbolNode&);
    int taken;  // pin sides read back (of two)
  };
  const Case cases[] = {
      {"sound tables", [](tolq::testing::SymbolNode&) {}, 2},
      {"input count above the capacity",
       [](tolq::testing::SymbolNode& n) { n.descriptor.tableB.count = n.descriptor.tableB.capacity + 1; }, 0},
      {"output count above the capacity",
       [](tolq::testing::SymbolNode& n) { n.descriptor.tableA.count = n.descriptor.tableA.capacity + 1; }, 0},
      {"negative count", [](tolq::testing::SymbolNode& n) { n.descriptor.tableB.count = -1; }, 0},
      {"no input entries", [](tolq::testing::SymbolNode& n) { n.descriptor.tableB.pins = nullptr; }, 0},
      {"no output entries", [](tolq::testing::SymbolNode& n) { n.descriptor.tableA.pins = nullptr; }, 0},
      {"the input pin past the count", [](tolq::testing::SymbolNode& n) { n.descriptor.tableB.count = kPin; }, 1},
      {"the output pin without a face", [](tolq::testing::SymbolNode& n) { n.outputs[kPin].present = 0; }, 1},
      {"no descriptor", [](tolq::testing::SymbolNode& n) { n.node.descriptor = nullptr; }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tolq::testing::SymbolNode root(kSymbolRootNode);
    for (PinRecord* pin : {&root.inputs[kPin], &root.outputs[kPin]}) {
      pin->side = movedTo.side;
      pin->x = movedTo.x;
      pin->y = movedTo.y;
    }
    root.tableBNames[kPin] = newName;
    root.tableANames[kPin] = newName;
    c.damage(root);
    cls_->ResetConnectorIndices();  // only the two functions have pins in this memory
    wert_->inputConnector = {kPin, kPin};
    summe_->outputConnector = {kPin, kPin};
    wert_->inputPin = summe_->outputPin = kept;
    wert_->inputName = summe_->outputName = "Alt";
    cls_->ClearFlags(kClassComponentFile);

    EXPECT_EQ(TakeSymbolPlacements(Doc(), *cls_, &root.node), c.taken);
    EXPECT_EQ(TakeSymbolNames(Doc(), *cls_, &root.node), c.taken);
    int taken = 0;
    for (const auto& [placement, name] : {std::pair{&wert_->inputPin, &wert_->inputName},
                                          std::pair{&summe_->outputPin, &summe_->outputName}}) {
      const bool moved = placement->side == movedTo.side;
      EXPECT_EQ(*name, moved ? "Neu" : "Alt");
      if (moved) {
        EXPECT_DOUBLE_EQ(placement->x, movedTo.x);
        EXPECT_DOUBLE_EQ(placement->y, movedTo.y);
      } else {
        EXPECT_DOUBLE_EQ(placement->y, kept.y) << "a reference not read back changed";
      }
      taken += moved ? 1 : 0;
    }
    EXPECT_EQ(taken, c.taken);
    EXPECT_EQ((cls_->flags & kClassComponentFile) != 0, c.taken > 0) << "the class's symbol mark";
  }
  // Without name arrays the names stay, the placements are taken.
  tolq::testing::SymbolNode root(kSymbolRootNode);
  root.names.tableANames = root.names.tableBNames = nullptr;
  wert_->inputName = "Alt";
  EXPECT_EQ(TakeSymbolNames(Doc(), *cls_, &root.node), 0);
  root.descriptor.names = nullptr;
  EXPECT_EQ(TakeSymbolNames(Doc(), *cls_, &root.node), 0);
  EXPECT_EQ(TakeSymbolPlacements(Doc(), *cls_, &root.node), 2);
  EXPECT_EQ(wert_->inputName, "Alt");
  EXPECT_EQ(TakeSymbolPlacements(Doc(), *cls_, nullptr), 0);
}

}  // namespace
