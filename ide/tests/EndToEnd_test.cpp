// The development environment's documents with the registered engine and diagram editor:
// a new diagram with its editor element, saved and opened again in its windows, the German
// messages for a missing and a damaged file, test runs seen in the elements' deliveries,
// a diagram that stays equal through save, close and reopen, and what the next start
// restores from the settings store: recent files, the desktop and auto-save copies.
#include <gtest/gtest.h>
#include <windows.h>
#include <tlhelp32.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "engine/tests/DiagramImageBuilder.h"
#include "testing/framework/CommittedMemory.h"
#include "testing/framework/DialogDriver.h"
#include "DocumentClient.h"
#include "EngineDeliveries.h"
#include "framework/EngineServices.h"
#include "engine/src/FileContainer.h"
#include "base/Handles.h"
#include "testing/framework/HostWindow.h"
#include "testing/framework/MessagePump.h"
#include "testing/framework/MessageBoxCapture.h"
#include "ProgramFrame.h"
#include "testing/staged/SampleDiagram.h"
#include "testing/framework/ShownWindows.h"
#include "ScopedAppState.h"
#include "engine/include/TolqMessages.h"
#include "testing/framework/sample/TolqTestLib.h"
#include "testing/framework/WindowPicture.h"
#include "ide/core/AppState.h"
#include "ide/core/DocumentRecord.h"
#include "ide/core/IdeRes.h"
#include "ide/core/TimestampBitmap.h"
#include "ide/core/WindowRegistryHost.h"
#include "ide/documents/Desktop.h"
#include "ide/documents/Documents.h"
#include "ide/documents/InPlaceDiagrams.h"
#include "ide/core/MetafileExport.h"
#include "ide/documents/RecentFiles.h"
#include "ide/documents/RenderView.h"
#include "ide/documents/Restore.h"
#include "ide/shell/AppEventDispatcher.h"
#include "ide/core/ServiceSettings.h"
#include "ide/shell/Startup.h"

namespace {

using tolq::testing::CountDeliveries;
using tolq::testing::DarkPixels;
using tolq::testing::DescribeDiagram;
using tolq::testing::DialogDriver;
using tolq::testing::FileBytes;
using tolq::testing::HostWindow;
using tolq::testing::MessageBoxCapture;
using tolq::testing::PumpUntil;
using tolq::testing::TempPath;
using tolq::testing::WindowTextOf;

// Shown as far as the window itself goes (the test's frame is mostly hidden).
bool IsShown(HWND window) { return (GetWindowLongA(window, GWL_STYLE) & WS_VISIBLE) != 0; }

class EndToEndTest : public tolq::testing::ProgramFrameTest {
 protected:
  // Closes the document the way its last window going away does (the record is freed then).
  void CloseDocumentOf(const DocumentRecord* record) {
    const HWND view0 = record->views[kDiagramView];
    const HWND view1 = record->views[kUserInterfaceView];
    for (HWND view : {view1, view0})
      SendMessageA(client_, WM_MDIDESTROY, reinterpret_cast<WPARAM>(view), 0);
    EXPECT_EQ(CloseDocumentIfHidden(view0), 0);  // gone with view 0 already
  }

  tolq::testing::ScopedAppState appState_;
};

TEST_F(EndToEndTest, NewDiagramIsSavedAndOpenedAgainInItsWindows) {
  MessageBoxCapture boxes;
  ASSERT_EQ(NewDocument(), 0);
  DocumentRecord* created = FirstDocumentRecord();
  ASSERT_NE(created, nullptr);
  ASSERT_NE(created->instance, nullptr);
  InfoRecord* info = created->instance->GetInfo();
  ASSERT_NE(info, nullptr);
  ASSERT_NE(info->firstNode, nullptr);
  EXPECT_EQ(info->firstNode->elementId, ENGINE_INSTANCE_PATH_EDITOR);  // the editor element
  EXPECT_TRUE(IsShown(created->views[0]));
  EXPECT_FALSE(IsShown(created->views[1]));
  EXPECT_EQ(WindowTextOf(created->views[1]), std::string(created->fileName) + " - Bedienoberfläche");

  const std::string path = TempPath("tolq_ide_endtoend.wvr");
  DeleteFileA(path.c_str());
  ASSERT_EQ(created->instance->Save(path.c_str()), 0);
  CloseDocumentOf(created);
  EXPECT_EQ(FirstDocumentRecord(), nullptr);

  ASSERT_EQ(OpenDocument(path.c_str(), OpenPlacement{}), 0);
  DocumentRecord* opened = FirstDocumentRecord();
  ASSERT_NE(opened, nullptr);
  EXPECT_STREQ(opened->fileName, path.c_str());
  EXPECT_EQ(WindowTextOf(opened->views[0]), path);
  EXPECT_TRUE(IsShown(opened->views[0]));
  // Opening the same file again shows the open document instead of a second one.
  ASSERT_EQ(OpenDocument(path.c_str(), OpenPlacement{}), 0);
  EXPECT_EQ(FirstDocumentRecord(), opened);
  EXPECT_EQ(opened->next, nullptr);
  EXPECT_TRUE(boxes.Boxes().empty());
  DeleteFileA(path.c_str());
}

// A stored diagram opened in its window and drawn there by its editor element: the window
// is titled with the file name, and its picture (kept as ide_diagram_window.bmp next to the
// test program) shows the diagram's frame band and the connection on white.
TEST_F(EndToEndTest, StoredDiagramIsDrawnInItsWindow) {
  MessageBoxCapture boxes;
  const std::string path = TempPath("tolq_ide_drawn.wvr");
  ASSERT_TRUE(tolq::testing::WriteSampleDiagramFile(path));
  ShowWindow(frame_.get(), SW_SHOWNOACTIVATE);
  ASSERT_EQ(OpenDocument(path.c_str(), OpenPlacement{}), 0);
  DocumentRecord* record = FirstDocumentRecord();
  ASSERT_NE(record, nullptr);
  HWND view = record->views[kDiagramView];
  EXPECT_EQ(WindowTextOf(view), path);
  RedrawWindow(view, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  HostWindow::PumpPending();

  const tolq::testing::WindowPicture picture(view);
  EXPECT_TRUE(picture.WriteBmp("ide_diagram_window.bmp"));
  constexpr uint32_t kWhite = 0xFFFFFF;
  constexpr uint32_t kFrameBand = 0xFFFF00;
  ASSERT_GT(picture.Width(), 300);
  ASSERT_GT(picture.Height(), 200);
  EXPECT_GT(picture.Count(kWhite, RECT{40, 40, 300, 200}), 40 * 40);
  for (const RECT& band : {RECT{17, 40, 24, 200}, RECT{40, 17, 300, 24}}) {
    SCOPED_TRACE(band.left);
    EXPECT_GT(picture.Count(kFrameBand, band), 100);
  }
  // The connection between the two elements: its vertical middle piece runs halfway
  // between them, from the source's row down to the target's.
  const int middle = (tolq::testing::kSamplePlaces[0].x + tolq::testing::kSamplePlaces[1].x) / 2;
  const RECT piece{middle - 8, tolq::testing::kSamplePlaces[0].y + 10, middle + 8,
                   tolq::testing::kSamplePlaces[1].y - 10};
  EXPECT_GE(picture.Count(0x000000, piece), piece.bottom - piece.top) << "connection";
  EXPECT_TRUE(boxes.Boxes().empty());
  DeleteFileA(path.c_str());
}

// The drawing records of an enhanced metafile by kind, without the frame records of every
// metafile (header, end of file, mapping and clip set-up).
int CALLBACK CountDrawingRecord(HDC, HANDLETABLE*, const ENHMETARECORD* record, int, LPARAM data) {
  auto* kinds = reinterpret_cast<std::map<DWORD, int>*>(data);
  switch (record->iType) {
    case EMR_HEADER: case EMR_EOF: case EMR_SETMAPMODE: case EMR_SETWINDOWEXTEX:
    case EMR_SETVIEWPORTEXTEX: case EMR_SETWINDOWORGEX: case EMR_SETVIEWPORTORGEX:
    case EMR_INTERSECTCLIPRECT: case EMR_SAVEDC: case EMR_RESTOREDC: case EMR_SELECTOBJECT:
    case EMR_DELETEOBJECT: case EMR_CREATEPEN: case EMR_CREATEBRUSHINDIRECT: case EMR_SETBKMODE:
    case EMR_SETTEXTCOLOR: case EMR_SETBKCOLOR: case EMR_SETROP2: case EMR_EXTCREATEFONTINDIRECTW:
    case EMR_SETTEXTALIGN: case EMR_SELECTCLIPPATH: case EMR_EXTSELECTCLIPRGN: case EMR_SETPOLYFILLMODE:
    case EMR_SETSTRETCHBLTMODE: case EMR_MODIFYWORLDTRANSFORM: case EMR_SETWORLDTRANSFORM:
    case EMR_SETICMMODE: case EMR_SETMITERLIMIT: case EMR_SETBRUSHORGEX: case EMR_EXTCREATEPEN:
      break;
    default:
      ++(*kinds)[record->iType];
  }
  return 1;
}

std::map<DWORD, int> DrawingRecords(HENHMETAFILE metafile) {
  std::map<DWORD, int> kinds;
  EnumEnhMetaFile(nullptr, metafile, CountDrawingRecord, &kinds, nullptr);
  return kinds;
}

int RecordCount(const std::map<DWORD, int>& kinds) {
  int count = 0;
  for (const auto& [kind, n] : kinds)
    count += n;
  return count;
}

// A region of a stored diagram exported through its view: the enhanced metafile holds what
// the editor drew of the components there and is as large as the region; the placeable
// Windows metafile's header checks; the view is where it was.
TEST_F(EndToEndTest, ARegionOfTheDiagramIsExportedWithItsDrawing) {
  MessageBoxCapture boxes;
  const std::string path = TempPath("tolq_ide_export.wvr");
  ASSERT_TRUE(tolq::testing::WriteSampleDiagramFile(path));
  ASSERT_EQ(OpenDocument(path.c_str(), OpenPlacement{}), 0);
  DocumentRecord* record = FirstDocumentRecord();
  ASSERT_NE(record, nullptr);
  HWND view = record->views[kDiagramView];
  // Shown and drawn on the screen first, as a user sees the diagram before exporting it.
  ShowWindow(frame_.get(), SW_SHOWNOACTIVATE);
  RedrawWindow(view, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  HostWindow::PumpPending();
  record->horizontal[kDiagramView].position = 7;
  record->vertical[kDiagramView].position = 3;
  const std::string emf = TempPath("tolq_ide_export.emf");
  const std::string wmf = TempPath("tolq_ide_export.wmf");
  using UniqueEnhMetaFile = tolq::UniqueHandle<tolq::handle_traits::Simple<HENHMETAFILE, DeleteEnhMetaFile>>;

  // The two components and the connection between them, and a corner of the diagram with
  // nothing in it.
  const RECT components{60, 60, 400, 260};
  const RECT emptyCorner{400, 10, 470, 60};
  std::map<DWORD, int> drawn[2];
  int index = 0;
  for (const RECT& region : {components, emptyCorner}) {
    SCOPED_TRACE(region.left);
    DeleteFileA(emf.c_str());
    ASSERT_EQ(RenderView(view, RenderMode::kMetafile, emf.c_str(), true, &region), kRenderDone);
    UniqueEnhMetaFile metafile(GetEnhMetaFileA(emf.c_str()));
    ASSERT_TRUE(metafile);
    ENHMETAHEADER header{};
    GetEnhMetaFileHeader(metafile.get(), sizeof header, &header);
    // Bounds are inclusive device pixels: the region's white ground covers all of it.
    EXPECT_EQ(header.rclBounds.left, 0);
    EXPECT_EQ(header.rclBounds.top, 0);
    EXPECT_EQ(header.rclBounds.right + 1, region.right - region.left);
    EXPECT_EQ(header.rclBounds.bottom + 1, region.bottom - region.top);
    drawn[index++] = DrawingRecords(metafile.get());
    EXPECT_EQ(record->horizontal[kDiagramView].position, 7);
    EXPECT_EQ(record->vertical[kDiagramView].position, 3);
  }
  // The diagram drew into the metafile over the region's white ground: where its components
  // are, and in a corner with its frame.
  for (const std::map<DWORD, int>& kinds : drawn)
    EXPECT_GT(RecordCount(kinds), 1) << "the diagram's drawing";

  // The same region as a placeable Windows metafile.
  DeleteFileA(wmf.c_str());
  ASSERT_EQ(RenderView(view, RenderMode::kMetafile, wmf.c_str(), false, &components), kRenderDone);
  const std::vector<char> bytes = FileBytes(wmf);
  ASSERT_GT(bytes.size(), sizeof(PlaceableMetafileHeader) + 18);
  PlaceableMetafileHeader header{};
  std::memcpy(&header, bytes.data(), sizeof header);
  EXPECT_EQ(header.key, kPlaceableKey);
  tolq::WindowDc screen(nullptr);
  EXPECT_EQ(header.unitsPerInch, GetDeviceCaps(screen.get(), LOGPIXELSY));
  uint16_t words[11];
  std::memcpy(words, bytes.data(), sizeof words);
  uint16_t sum = 0;
  for (uint16_t word : words)
    sum ^= word;
  EXPECT_EQ(sum, 0);
  EXPECT_EQ(header.right - header.left + 1, components.right - components.left);
  EXPECT_EQ(header.bottom - header.top + 1, components.bottom - components.top);
  EXPECT_EQ(record->horizontal[kDiagramView].position, 7);
  EXPECT_EQ(record->vertical[kDiagramView].position, 3);
  EXPECT_TRUE(boxes.Boxes().empty());
  DeleteFileA(emf.c_str());
  DeleteFileA(wmf.c_str());
  DeleteFileA(path.c_str());
}

TEST_F(EndToEndTest, MissingAndDamagedFilesGiveTheirGermanMessage) {
  const std::string damaged = TempPath("tolq_ide_damaged.wvr");
  {
    FILE* file = fopen(damaged.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    fputs("kein Diagramm, nur Text", file);
    fclose(file);
  }
  for (const std::string& path : {TempPath("tolq_ide_missing\\nothing.wvr"), damaged}) {
    SCOPED_TRACE(path);
    MessageBoxCapture boxes;
    EXPECT_NE(OpenDocument(path.c_str(), OpenPlacement{}), 0);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].caption, "Fehler");
    const std::string& text = boxes.Boxes()[0].text;
    EXPECT_TRUE(text.rfind("Dateifehler:", 0) == 0 || text.rfind("Beim Laden ist", 0) == 0) << text;
    EXPECT_EQ(FirstDocumentRecord(), nullptr);
    EXPECT_EQ(GetWindow(client_, GW_CHILD), nullptr);
  }
  DeleteFileA(damaged.c_str());
}

TEST_F(EndToEndTest, TestRunCommandsReachTheDiagramsElements) {
  MessageBoxCapture boxes;
  ASSERT_EQ(NewDocument(), 0);
  DocumentRecord* record = FirstDocumentRecord();
  ASSERT_NE(record, nullptr);
  EngineInstance* instance = record->instance;
  tolq::testing::SampleElements elements;
  ASSERT_TRUE(tolq::testing::AddSampleElements(*instance, &elements));
  SendMessageA(client_, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(record->views[0]), 0);
  ASSERT_EQ(GetActiveDocumentWindow(), record->views[0]);
  instance->SetLogOptions(LOGOPT_INPUTS);
  instance->ClearLog();
  auto command = [](int id) { GetDispatcher().OnCommand(0, id, nullptr, 0, nullptr, kSourceFrame); };

  // Start: the preparation and the start reach every element; a second start only prepares.
  command(IDC_TEST_START);
  const int perMessage = CountDeliveries(instance).standard / 2;
  EXPECT_GE(perMessage, 3);  // the editor and both sample elements
  EXPECT_EQ(CountDeliveries(instance).standard, 2 * perMessage);
  EXPECT_EQ(record->running, 1);
  command(IDC_TEST_START);
  EXPECT_EQ(CountDeliveries(instance).standard, 3 * perMessage);
  HostRequest tick{static_cast<int32_t>(HM_ENGINETICK), 4, 0};
  GetDispatcher().OnHostRequest(nullptr, &tick);  // one processing cycle, nothing delivered
  // Stop once, then a stopped diagram is not told again.
  command(IDC_TEST_STOP);
  command(IDC_TEST_STOP);
  EXPECT_EQ(CountDeliveries(instance).standard, 4 * perMessage);
  EXPECT_EQ(record->running, 0);

  // F8 three times within the step time: one preparation and one step; the step ends once,
  // by the view's timer half a second after the last key.
  for (int key = 0; key < 3; ++key)
    command(IDC_TEST_STEP);
  const DWORD lastKey = GetTickCount();
  EXPECT_EQ(CountDeliveries(instance).standard, 6 * perMessage);
  ASSERT_TRUE(PumpUntil([&] { return CountDeliveries(instance).standard > 6 * perMessage; }, 5000));
  EXPECT_GE(GetTickCount() - lastKey, 450u);
  EXPECT_EQ(CountDeliveries(instance).standard, 7 * perMessage);
  PumpUntil([] { return false; }, 700);  // the step's timer is gone
  EXPECT_EQ(CountDeliveries(instance).standard, 7 * perMessage);

  // Reset pulses every element once and sends no standard message.
  command(IDC_TEST_RESET);
  EXPECT_EQ(CountDeliveries(instance).resets, perMessage);
  EXPECT_EQ(CountDeliveries(instance).standard, 7 * perMessage);
  EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(EndToEndTest, DiagramStaysEqualThroughSaveCloseReopenAndSaveAs) {
  MessageBoxCapture boxes;
  const std::string first = TempPath("tolq_ide_equal.wvr");
  const std::string renamed = TempPath("tolq_ide_equal_renamed.wvr");
  for (const std::string& path : {first, renamed})
    DeleteFileA(path.c_str());
  ASSERT_EQ(NewDocument(), 0);
  DocumentRecord* created = FirstDocumentRecord();
  tolq::testing::SampleElements elements;
  ASSERT_TRUE(tolq::testing::AddSampleElements(*created->instance, &elements));
  const std::string original = DescribeDiagram(*created->instance);
  ASSERT_NE(original.find("route"), std::string::npos) << original;
  // The editor's rasters as the user sets them (symbol 20, connection 4): a change of the
  // diagram that only the editor's own state holds.
  const std::string defaults = TempPath("tolq_ide_equal_defaults.wvr");
  ASSERT_EQ(created->instance->SaveCopy(defaults.c_str()), 0);
  struct ViewCommand raster{EDMSG_RASTER, kDiagramView, (4 << 16) | 20, nullptr};
  created->instance->ViewCommand(&raster);
  EXPECT_EQ(created->instance->IsModified(), 1);
  ASSERT_EQ(SaveDocumentTo(created->views[kDiagramView], first.c_str()), 0);
  EXPECT_EQ(created->instance->IsModified(), 0);
  CloseDocumentOf(created);
  ASSERT_EQ(FirstDocumentRecord(), nullptr);
  const std::vector<char> firstBytes = FileBytes(first);
  ASSERT_FALSE(firstBytes.empty());
  EXPECT_FALSE(FileBytes(defaults) == firstBytes) << "the rasters are part of the file";
  DeleteFileA(defaults.c_str());

  // Reopened and saved under a new name: both files hold the same diagram, the first one
  // untouched, and the document goes by its new name.
  ASSERT_EQ(OpenDocument(first.c_str(), OpenPlacement{}), 0);
  DocumentRecord* reopened = FirstDocumentRecord();
  ASSERT_NE(reopened, nullptr);
  EXPECT_EQ(DescribeDiagram(*reopened->instance), original);
  EXPECT_EQ(reopened->instance->IsModified(), 0);
  // Written again as it was read, the diagram gives the same bytes: every element's state
  // (the editor's rasters and watch points among them) came back as it was saved.
  const std::string copy = TempPath("tolq_ide_equal_copy.wvr");
  ASSERT_EQ(reopened->instance->SaveCopy(copy.c_str()), 0);
  EXPECT_TRUE(FileBytes(copy) == firstBytes);
  DeleteFileA(copy.c_str());
  ASSERT_EQ(SaveDocumentTo(reopened->views[kDiagramView], renamed.c_str()), 0);
  EXPECT_STREQ(reopened->fileName, renamed.c_str());
  EXPECT_EQ(FindDocumentByFileName(renamed.c_str()), reopened->views[kDiagramView]);
  EXPECT_EQ(FindDocumentByFileName(first.c_str()), nullptr);
  CloseDocumentOf(reopened);
  EXPECT_EQ(FileBytes(first), firstBytes);
  for (const std::string& path : {first, renamed}) {
    SCOPED_TRACE(path);
    ASSERT_EQ(OpenDocument(path.c_str(), OpenPlacement{}), 0);
    DocumentRecord* record = FirstDocumentRecord();
    EXPECT_EQ(DescribeDiagram(*record->instance), original);
    CloseDocumentOf(record);
  }
  EXPECT_TRUE(boxes.Boxes().empty());
  for (const std::string& path : {first, renamed})
    DeleteFileA(path.c_str());
}

// The components of the diagram's top level, left to right, each with the number of nodes
// its own diagram holds (a written-back component has a new element id but keeps its place).
struct PlacedComponents {
  std::vector<int> ids;
  std::vector<int> innerNodes;
};

PlacedComponents ComponentsOf(EngineInstance& instance) {
  std::map<int, std::pair<int, int>> byPlace;  // x -> {element id, inner nodes}
  const InfoRecord* info = instance.GetInfo();
  for (const ComponentNode* node = info ? info->firstNode : nullptr; node; node = node->next) {
    if (node->kind != KIND_DIAGRAM)
      continue;
    int inner = 0;
    if (const ComponentRecord* record = instance.GetComponent(node->identity))
      for (const ComponentNode* n = record->firstNode; n; n = n->next)
        ++inner;
    byPlace[node->x] = {node->elementId, inner};
  }
  PlacedComponents placed;
  for (const auto& [x, component] : byPlace) {
    placed.ids.push_back(component.first);
    placed.innerNodes.push_back(component.second);
  }
  return placed;
}

// The sample diagram with two components placed from the same element file, written to the
// path and opened; null when a step fails.
DocumentRecord* OpenTwoPlacedComponents(const std::string& path) {
  if (!tolq::testing::WriteSampleDiagramFile(path, tolq::testing::SampleComponents::kViewsOnly) ||
      OpenDocument(path.c_str(), OpenPlacement{}) != 0)
    return nullptr;
  DocumentRecord* root = FirstDocumentRecord();
  return root && ComponentsOf(*root->instance).ids.size() == 2 ? root : nullptr;
}

// Answers the write-back question with the button, for the opened place only or for every
// place of the same component.
DialogDriver AnswerWriteBack(int button, bool everyPlace = false) {
  return DialogDriver([=](HWND dialog, int) {
    CheckDlgButton(dialog, IDC_WRITE_BACK_ALL, everyPlace ? BST_CHECKED : BST_UNCHECKED);
    DialogDriver::Press(dialog, button);
    return true;
  });
}

// A component's diagram opened in place of the main diagram with the registered engine: it
// counts as unchanged until edited (closing it untouched asks nothing); an edit is written
// back into the opened place or dropped; the main diagram saved and opened again holds what
// was written.
TEST_F(EndToEndTest, SubDiagramOpenedInPlaceIsWrittenBackIntoTheMainDiagram) {
  const std::string path = TempPath("tolq_ide_in_place.wvr");
  DocumentRecord* root = OpenTwoPlacedComponents(path);
  ASSERT_NE(root, nullptr);
  const PlacedComponents original = ComponentsOf(*root->instance);
  const int inner = original.innerNodes[0];
  ASSERT_EQ(original.innerNodes, (std::vector<int>{inner, inner}));
  auto openInPlace = [&](int index) {
    DocumentRecord* sub = OpenSubDiagramInPlace(root, {ComponentsOf(*root->instance).ids.at(index)}, false);
    EXPECT_NE(sub, nullptr);
    if (sub) {
      EXPECT_EQ(sub->instance->IsModified(), 0) << "nothing changed yet";
    }
    return sub;
  };
  auto addElement = [](DocumentRecord* sub) {
    int id = 0;
    int identity = 0;
    EXPECT_EQ(CreateElementOf(*sub->instance, CLSID_TolqTestLib, TESTLIB_PLAIN, &id, &identity), ENGINE_OK);
    EXPECT_EQ(sub->instance->IsModified(), 1);
  };
  // Closes the chain as one closing pass does, answering the question when one comes.
  auto close = [&](DocumentRecord* sub, int button, bool* asked) {
    int closed = 0;
    {
      DialogDriver driver = AnswerWriteBack(button);
      closed = CloseSubDiagramChain(sub);
      *asked = driver.Found();
    }
    TakeWriteBackAnswer();
    TakeWriteAllAnswer();
    return closed;
  };
  bool asked = false;

  {
    SCOPED_TRACE("untouched");
    MessageBoxCapture boxes;
    DocumentRecord* sub = openInPlace(0);
    ASSERT_NE(sub, nullptr);
    EXPECT_FALSE(IsShown(root->views[kDiagramView]));
    EXPECT_EQ(close(sub, IDYES, &asked), 1);
    EXPECT_FALSE(asked) << "closed without a question";
    EXPECT_EQ(root->child, nullptr);
    EXPECT_EQ(ComponentsOf(*root->instance).innerNodes, original.innerNodes);
    EXPECT_EQ(root->instance->IsModified(), 0);
    EXPECT_TRUE(boxes.Boxes().empty());
  }
  // Each opened place takes its own edit; a dropped edit changes nothing.
  struct Step {
    const char* what;
    int component;
    int button;
    std::vector<int> innerNodes;  // after the close
  };
  const Step steps[] = {
      {"into the first place", 0, IDYES, {inner + 1, inner}},
      {"dropped", 1, IDNO, {inner + 1, inner}},
      {"into the second place", 1, IDYES, {inner + 1, inner + 1}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    MessageBoxCapture boxes;
    DocumentRecord* sub = openInPlace(step.component);
    ASSERT_NE(sub, nullptr);
    addElement(sub);
    EXPECT_EQ(close(sub, step.button, &asked), 1);
    EXPECT_TRUE(asked);
    EXPECT_EQ(root->child, nullptr);
    EXPECT_EQ(ComponentsOf(*root->instance).innerNodes, step.innerNodes);
    EXPECT_TRUE(boxes.Boxes().empty());
  }
  EXPECT_TRUE(IsShown(root->views[kDiagramView]));
  EXPECT_EQ(root->instance->IsModified(), 1);
  ASSERT_EQ(SaveDocumentTo(root->views[kDiagramView], path.c_str()), 0);
  CloseDocumentOf(root);
  ASSERT_EQ(OpenDocument(path.c_str(), OpenPlacement{}), 0);
  DocumentRecord* reopened = FirstDocumentRecord();
  ASSERT_NE(reopened, nullptr);
  EXPECT_EQ(ComponentsOf(*reopened->instance).innerNodes, (std::vector<int>{inner + 1, inner + 1}));
  CloseDocumentOf(reopened);
  DeleteFileA(path.c_str());
}

// The same component placed twice from its file is one type although each place has a
// diagram of its own: an edit of one place written back into every place changes both, and
// the main diagram saved and opened again holds it; a type that may exist only once is not
// written into two places (the sub-diagram stays open).
TEST_F(EndToEndTest, EditWrittenBackIntoEveryPlaceOfTheSameComponent) {
  const std::string path = TempPath("tolq_ide_every_place.wvr");
  DocumentRecord* root = OpenTwoPlacedComponents(path);
  ASSERT_NE(root, nullptr);
  const PlacedComponents original = ComponentsOf(*root->instance);
  const int inner = original.innerNodes[0];
  auto openFirst = [&] {
    DocumentRecord* sub = OpenSubDiagramInPlace(root, {ComponentsOf(*root->instance).ids.at(0)}, false);
    EXPECT_NE(sub, nullptr);
    if (sub) {
      int id = 0;
      int identity = 0;
      EXPECT_EQ(CreateElementOf(*sub->instance, CLSID_TolqTestLib, TESTLIB_PLAIN, &id, &identity), ENGINE_OK);
    }
    return sub;
  };
  auto closeIntoAll = [&](DocumentRecord* sub) {
    int closed = 0;
    {
      DialogDriver driver = AnswerWriteBack(IDYES, true);
      closed = CloseSubDiagramChain(sub);
      EXPECT_TRUE(driver.Found());
    }
    TakeWriteBackAnswer();
    TakeWriteAllAnswer();
    return closed;
  };

  {
    SCOPED_TRACE("into every place");
    MessageBoxCapture boxes;
    DocumentRecord* sub = openFirst();
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(closeIntoAll(sub), 1);
    EXPECT_EQ(root->child, nullptr);
    EXPECT_EQ(ComponentsOf(*root->instance).innerNodes, (std::vector<int>{inner + 1, inner + 1}));
    EXPECT_TRUE(boxes.Boxes().empty());
  }
  ASSERT_EQ(SaveDocumentTo(root->views[kDiagramView], path.c_str()), 0);
  CloseDocumentOf(root);
  ASSERT_EQ(OpenDocument(path.c_str(), OpenPlacement{}), 0);
  root = FirstDocumentRecord();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(ComponentsOf(*root->instance).innerNodes, (std::vector<int>{inner + 1, inner + 1}));

  {
    SCOPED_TRACE("a type that may exist only once");
    for (int id : ComponentsOf(*root->instance).ids) {
      const ComponentNode* node = tolq::testing::FindNode(*root->instance, id);
      ASSERT_NE(node, nullptr);
      const ComponentRecord* record = root->instance->GetComponent(node->identity);
      ASSERT_TRUE(record && record->boundary && record->boundary->descriptor);
      record->boundary->descriptor->flags |= TYPEFLAG_ONEINHIERARCHY;
    }
    MessageBoxCapture boxes;
    DocumentRecord* sub = openFirst();
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(closeIntoAll(sub), 0) << "refused: the sub-diagram stays";
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_NE(boxes.Boxes()[0].text.find("nicht in alle gleichen Unter-Wevras"), std::string::npos)
        << boxes.Boxes()[0].text;
    EXPECT_EQ(root->child, sub);
    EXPECT_EQ(ComponentsOf(*root->instance).innerNodes, (std::vector<int>{inner + 1, inner + 1}));
    DialogDriver drop = AnswerWriteBack(IDNO);
    EXPECT_EQ(CloseSubDiagramChain(sub), 1);
    TakeWriteBackAnswer();
    TakeWriteAllAnswer();
  }
  CloseDocumentOf(root);
  DeleteFileA(path.c_str());
}

// What the process holds: its commit charge (its own committed memory, not an emulator's
// around it), its drawing and window objects as the system counts them (where it does: Wine
// answers 0), and its windows, counted one by one.
struct ProcessUse {
  double committedBytes = 0;
  DWORD gdiObjects = 0;
  DWORD userObjects = 0;
  int windows = 0;
  int threads = 0;  // told apart from a leak: a thread the platform starts late keeps its stack
};

BOOL CALLBACK CountWindow(HWND window, LPARAM count) {
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  if (process == GetCurrentProcessId()) {
    ++*reinterpret_cast<int*>(count);
    EnumChildWindows(window, CountWindow, count);
  }
  return TRUE;
}

int WindowsOfThisProcess() {
  int count = 0;
  EnumWindows(CountWindow, reinterpret_cast<LPARAM>(&count));
  for (HWND window = FindWindowExA(HWND_MESSAGE, nullptr, nullptr, nullptr); window;
       window = FindWindowExA(HWND_MESSAGE, window, nullptr, nullptr))
    CountWindow(window, reinterpret_cast<LPARAM>(&count));
  return count;
}

int ThreadsOfThisProcess() {
  // A snapshot fails with the same value as a file that cannot be opened.
  const tolq::UniqueFile snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
  if (!snapshot)
    return -1;
  THREADENTRY32 entry{};
  entry.dwSize = sizeof entry;
  int count = 0;
  for (BOOL more = Thread32First(snapshot.get(), &entry); more; more = Thread32Next(snapshot.get(), &entry))
    count += entry.th32OwnerProcessID == GetCurrentProcessId();
  return count;
}

ProcessUse CurrentUse() {
  return ProcessUse{tolq::testing::CommittedBytes(), GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS),
                    GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS), WindowsOfThisProcess(),
                    ThreadsOfThisProcess()};
}

// A diagram of many components of one element each, opened in its windows and closed again
// four times: the process holds after the fourth round what it held after the first. (Each
// level's type id is hashed from its name; a hash provider acquired for each level kept about
// 260 KB of it after its release.)
TEST_F(EndToEndTest, ClosedDiagramOfManyLevelsGivesItsMemoryBack) {
  constexpr int kLevels = 100;
  const std::string path = TempPath("tolq_ide_levels.wvr");
  {
    tolq::engine::ChunkWriter out(0, "");
    tolq::engine::testing::BeginLevel(out, 1, kLevels + 2);
    tolq::engine::testing::WriteElement(out, kLevels + 1, kLevels + 1, tolq::testing::kSampleEditorClsid, 1);
    tolq::engine::testing::WriteOneElementLevels(out, kLevels, CLSID_TolqTestLib, TESTLIB_PLAIN);
    ASSERT_EQ(tolq::engine::SaveFileSafely(path.c_str(), out.Finish()), ENGINE_OK);
  }
  MessageBoxCapture boxes;
  ProcessUse first;
  for (int round = 1; round <= 4; ++round) {
    ASSERT_EQ(OpenDocument(path.c_str(), OpenPlacement{}), 0) << "round " << round;
    const DocumentRecord* record = FirstDocumentRecord();
    ASSERT_NE(record, nullptr);
    CloseDocumentOf(record);
    ASSERT_EQ(FirstDocumentRecord(), nullptr);
    const ProcessUse now = CurrentUse();
    std::printf("round %d: committed %.0f KB, %lu drawing and %lu window objects, %d windows, %d threads\n", round,
                now.committedBytes / 1024, now.gdiObjects, now.userObjects, now.windows, now.threads);
    if (round == 1)
      first = now;
  }
  const ProcessUse last = CurrentUse();
  ASSERT_GT(first.committedBytes, 0.0);
  EXPECT_LT(last.committedBytes - first.committedBytes, 512.0 * 1024)
      << "committed after the first round " << first.committedBytes << " bytes, after the fourth "
      << last.committedBytes << "; threads " << first.threads << " and " << last.threads;
  EXPECT_EQ(last.gdiObjects, first.gdiObjects);
  EXPECT_EQ(last.userObjects, first.userObjects);
  EXPECT_EQ(last.windows, first.windows);
  EXPECT_TRUE(boxes.Boxes().empty());
  DeleteFileA(path.c_str());
}

// The program's settings as the start-up hands them to the real system service, emptied
// before and after each test; `NextStart` gives the service back and sets it up again, as
// a new process would.
class NextStartTest : public EndToEndTest {
 protected:
  void SetUp() override {
    EndToEndTest::SetUp();
    InitServiceSettings(ModuleBaseName(App().instance), App().instance);
    RegDeleteTreeA(HKEY_CURRENT_USER, SettingsRoot().c_str());
    ASSERT_TRUE(tolq::testing::WriteSampleDiagramFile(path_)) << path_;
    bytes_ = FileBytes(path_);
  }
  void TearDown() override {
    EndToEndTest::TearDown();
    RegDeleteTreeA(HKEY_CURRENT_USER, SettingsRoot().c_str());
    DeleteFileA(path_.c_str());
  }
  static void NextStart() {
    tolq::ReleaseSystemService();
    InitServiceSettings(ModuleBaseName(App().instance), App().instance);
  }

  const std::string path_ = TempPath("tolq_ide_next_start.wvr");
  std::vector<char> bytes_;
};

// A new diagram made from the template carries the user's vendor defaults; untouched it closes
// without a question, changed it asks whether to save.
TEST_F(NextStartTest, UntouchedNewDiagramClosesWithoutAQuestion) {
  // The template where a new diagram is made from: an empty diagram saved there.
  char folder[MAX_PATH] = {};
  tolq::GetSystemService()->GetProgramDirectory(folder, MAX_PATH);
  const std::string templateFolder = std::string(folder) + LoadProgramKey();
  const std::string templatePath = templateFolder + "\\noname.wvr";
  const bool hadTemplate = GetFileAttributesA(templatePath.c_str()) != INVALID_FILE_ATTRIBUTES;
  if (!hadTemplate) {
    CreateDirectoryA(templateFolder.c_str(), nullptr);
    ASSERT_EQ(NewDocument(), 0);
    ASSERT_EQ(FirstDocumentRecord()->instance->Save(templatePath.c_str()), 0);
    CloseDocumentOf(FirstDocumentRecord());
  }
  WriteSectionText("Vendor", "Name", "Brantwick GmbH");
  struct Case {
    const char* what;
    bool change;
    size_t questions;
  };
  for (const Case& c : {Case{"untouched", false, 0}, Case{"changed", true, 1}}) {
    SCOPED_TRACE(c.what);
    MessageBoxCapture boxes(IDNO);
    ASSERT_EQ(NewDocument(), 0);
    DocumentRecord* created = FirstDocumentRecord();
    ASSERT_NE(created, nullptr);
    const VendorRecord* vendor = created->instance->GetInfo()->root->descriptor->vendor;
    ASSERT_NE(vendor, nullptr) << "made from the template and stamped";
    EXPECT_STREQ(vendor->texts[VENDOR_COMPANY], "Brantwick GmbH");
    // Its symbol is the date stamp: date and time in dark lines.
    const SymbolRecord* symbol = created->instance->GetInfo()->root->symbol;
    ASSERT_NE(symbol, nullptr);
    EXPECT_EQ(symbol->width, kTimestampSize.cx);
    EXPECT_EQ(symbol->height, kTimestampSize.cy);
    ASSERT_NE(symbol->bitmap, nullptr);
    EXPECT_GT(DarkPixels(symbol->bitmap), 20) << "date and time are drawn";
    EXPECT_EQ(created->instance->IsModified(), 0);
    char title[MAX_PATH] = {};
    GetWindowTextA(created->views[kDiagramView], title, sizeof title);
    EXPECT_EQ(std::strchr(title, '*'), nullptr) << title;
    if (c.change) {
      created->instance->BeginModification();
      created->instance->EndModification();
    }
    SendMessageA(created->views[kDiagramView], WM_CLOSE, 0, 0);
    EXPECT_EQ(FirstDocumentRecord(), nullptr) << "closed";
    ASSERT_EQ(boxes.Boxes().size(), c.questions);
    if (c.questions) {
      EXPECT_NE(boxes.Boxes()[0].text.find("Diese Wevra wurde verändert."), std::string::npos);
    }
  }
  if (!hadTemplate) {
    DeleteFileA(templatePath.c_str());
    RemoveDirectoryA(templateFolder.c_str());
  }
}

TEST_F(NextStartTest, RecentFilesAndDesktopComeBack) {
  MessageBoxCapture boxes;
  const std::string other = TempPath("tolq_ide_other.wvr");
  UniqueMenu menu(LoadMenuA(App().instance, MAKEINTRESOURCEA(IDM_MAINMENU)));
  ASSERT_TRUE(menu);
  AddRecentFile(menu.get(), other);
  AddRecentFile(menu.get(), path_);
  SaveRecentFiles(menu.get());

  // The desktop: the diagram's window where the user left it, recorded when all close.
  ShowWindow(frame_.get(), SW_SHOWNOACTIVATE);  // only windows the user sees are recorded
  const RECT placed{40, 30, 540, 390};
  ASSERT_EQ(OpenDocument(path_.c_str(), OpenPlacement{&placed, SW_SHOWNORMAL}), 0);
  HWND view0 = FirstDocumentRecord()->views[kDiagramView];
  RECT before{};
  GetWindowRect(view0, &before);
  ASSERT_TRUE(CloseAllDocumentWindows(true));
  EXPECT_EQ(FirstDocumentRecord(), nullptr);

  NextStart();
  UniqueMenu restoredMenu(LoadMenuA(App().instance, MAKEINTRESOURCEA(IDM_MAINMENU)));
  LoadRecentFiles(restoredMenu.get());
  EXPECT_EQ(RecentFilePath(restoredMenu.get(), IDC_FILE_RECENT1), path_);
  EXPECT_EQ(RecentFilePath(restoredMenu.get(), IDC_FILE_RECENT2), other);
  EXPECT_EQ(RecentFilePath(restoredMenu.get(), IDC_FILE_RECENT3), "");

  EXPECT_EQ(RestoreDocuments("Tolqide.exe"), 1);
  DocumentRecord* restored = FirstDocumentRecord();
  ASSERT_NE(restored, nullptr);
  EXPECT_STREQ(restored->fileName, path_.c_str());
  EXPECT_TRUE(IsShown(restored->views[kDiagramView]));
  RECT after{};
  GetWindowRect(restored->views[kDiagramView], &after);
  EXPECT_TRUE(EqualRect(&before, &after)) << after.left << "," << after.top << " " << after.right << ","
                                          << after.bottom;
  EXPECT_TRUE(boxes.Boxes().empty());
}

// An auto-save copy that outlived its session (the program ended without closing the
// document) is offered at the next start; either answer leaves the diagram's file as it was.
TEST_F(NextStartTest, AutoSaveCopyIsOfferedAfterACrash) {
  struct Case {
    const char* name;
    int answer;
    int opened;
  };
  for (const Case& c : {Case{"declined", IDNO, 0}, Case{"accepted", IDYES, 1}}) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(OpenDocument(path_.c_str(), OpenPlacement{}), 0);
    DocumentRecord* record = FirstDocumentRecord();
    tolq::testing::SampleElements added;
    ASSERT_TRUE(tolq::testing::AddSampleElements(*record->instance, &added));  // a change not saved
    const std::string changed = DescribeDiagram(*record->instance);
    HWND view0 = record->views[kDiagramView];
    // The window's auto-save timer runs (stopped here); its tick is the end of the interval.
    EXPECT_TRUE(KillTimer(view0, reinterpret_cast<UINT_PTR>(view0)));
    SendMessageA(view0, WM_TIMER, reinterpret_cast<WPARAM>(view0), 0);
    const std::vector<std::string> names = SettingNames("AutoSaveFiles");
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(AutoSaveDiagramPath(names[0]), path_);
    const std::string copy = ReadSectionText("AutoSaveFiles", names[0].c_str());
    ASSERT_FALSE(FileBytes(copy).empty()) << copy;
    EXPECT_EQ(record->instance->IsModified(), 1);  // the copy is no save

    // The crash: the record and its windows go without the document being closed.
    UnlinkDocumentRecord(record);
    for (HWND view : record->views)
      if (view)
        SendMessageA(client_, WM_MDIDESTROY, reinterpret_cast<WPARAM>(view), 0);
    FreeDocumentRecord(record);

    NextStart();
    MessageBoxCapture boxes(c.answer);
    EXPECT_EQ(RestoreDocuments("Tolqide.exe"), c.opened);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].caption, "Tolq Sicherheitskopie");
    EXPECT_EQ(boxes.Boxes()[0].text, "Zur Datei\n\n\"" + path_ +
                                         "\"\n\n wurde eine Sicherheitskopie gefunden. Soll diese "
                                         "Sicherheitskopie geladen werden?");
    EXPECT_EQ(GetFileAttributesA(copy.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(SettingNames("AutoSaveFiles").empty());
    EXPECT_EQ(FileBytes(path_), bytes_);
    if (DocumentRecord* recovered = FirstDocumentRecord()) {
      EXPECT_STREQ(recovered->fileName, path_.c_str());
      EXPECT_EQ(DescribeDiagram(*recovered->instance), changed);
      EXPECT_EQ(recovered->instance->IsModified(), 1);  // the recovered changes are still to be saved
      CloseDocumentOf(recovered);
    }
    EXPECT_EQ(FirstDocumentRecord(), nullptr);
  }
}

}  // namespace
