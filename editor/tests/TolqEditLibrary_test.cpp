// TolqEdit as the engine meets it: registered in the prefix by regsvr32, created by its
// CLSID and driven through ITolqDll.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <cstring>
#include <tuple>
#include <string>
#include <vector>

#include "ComponentNodes.h"
#include "ConnectionModel.h"
#include "EditorLibrary.h"
#include "ElemObjectUIEdit.h"
#include "framework/ElemObjectUI.h"
#include "framework/EngineServices.h"
#include "testing/editor/EngineEditorFixture.h"
#include "engine/include/TolqMessages.h"
#include "base/Handles.h"
#include "testing/framework/HeldShift.h"
#include "testing/framework/Registration.h"
#include "engine/include/TolqEngine.h"
#include "testing/framework/sample/TolqTestLib.h"
#include "framework/ViewTransform.h"

namespace {

std::string ClsidKey() { return tolq::testing::ClassKey(CLSID_TolqEdit); }
using tolq::testing::HeldShift;
using tolq::testing::ReadClassesRootText;

TEST(TolqEditLibrary, RegisteredAsInProcServer) {
  const std::string server = ReadClassesRootText(ClsidKey() + "\\InprocServer32", nullptr);
  EXPECT_NE(server.find("TolqEdit.dll"), std::string::npos) << server;
  EXPECT_EQ(ReadClassesRootText(ClsidKey() + "\\InprocServer32", "ThreadingModel"), "Apartment");
}

TEST(TolqEditLibrary, ElementsByClsidAndType) {
  struct Case {
    int type;
    HRESULT created;
    bool editorRecord;   // the state opens with "EdVers. 01.0001"
    bool empty;          // nothing saved
  };
  const Case cases[] = {{-1, S_OK, true, false}, {1, S_OK, true, false},    {2, S_OK, false, true},
                        {0, E_FAIL, false, true}, {3, E_FAIL, false, true}, {-2, E_FAIL, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    tolq::ComPtr<ITolqDll> library;
    ASSERT_EQ(CoCreateInstance(CLSID_TolqEdit, nullptr, CLSCTX_INPROC_SERVER, IID_ITolqDll, library.put_void()),
              S_OK);
    EXPECT_EQ(library->CreateElement(c.type), c.created);
    void* buffer = nullptr;
    int length = -1;
    library->SaveElement(&buffer, &length);
    EXPECT_EQ(length == 0, c.empty);
    EXPECT_EQ(length >= 24 && std::memcmp(static_cast<BYTE*>(buffer) + 8, "EdVers. 01.0001", 16) == 0,
              c.editorRecord);
    CoTaskMemFree(buffer);
  }
}

}  // namespace

namespace {

// A new diagram of the registered engine whose editor element is TolqEdit's type 1, and
// elements added to it.
class EngineDiagram : public tolq::editor::testing::NewEngineDiagram {
 protected:
  int Add(const CLSID& library, int type) {
    int id = -1, identity = -1;
    EXPECT_EQ(CreateElementOf(*instance_.get(), library, type, &id, &identity), ENGINE_OK);
    return id;
  }
  // The attach sequence of a host for a view window of w by h: the window, the instance id,
  // the host itself. The window goes with the fixture.
  HWND AttachHostWindow(int w, int h) {
    host_.reset(CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, w, h, nullptr, nullptr, GetModuleHandleA(nullptr),
                                nullptr));
    HWND window = host_.get();
    GUIMESSAGE hostWindow{GUIMSG_HOSTWINDOW, nullptr, 0, &window};
    instance_->SendGuiMessage(&hostWindow);
    int instanceId = instance_->GetId();
    BSTMESSAGE idMessage{STDMSG_INSTANCEID, nullptr, 0, &instanceId};
    instance_->SendToRoot(&idMessage);
    HWND frame = window;
    GUIMESSAGE attach{GUIMSG_ATTACHHOST, &frame, instanceId, nullptr};
    instance_->SendGuiMessage(&attach);
    return window;
  }
  // GUI 3 for the whole of view 0 into the device context.
  void PaintInto(HDC dc, const RECT& all) {
    DrawRecord paint{all, dc};
    GUIMESSAGE paintMessage{GUIMSG_PAINT, nullptr, 0, &paint};
    instance_->SendGuiMessage(&paintMessage);
  }

  tolq::UniqueWindow host_;
};

ComponentNode* NodeOf(const ComponentRecord* root, int elementId) {
  for (ComponentNode* n = root ? root->firstNode : nullptr; n; n = n->next)
    if (n->elementId == elementId)
      return n;
  return nullptr;
}

// What a connection of a diagram is, by ids: {source, output, target, input, points...}.
std::vector<int> Describe(const ConnectionNode& c) {
  std::vector<int> words{c.source ? c.source->elementId : -1, c.sourcePin, c.target ? c.target->elementId : -1,
                         c.targetPin, c.junctionBits};
  for (int i = 0; i < c.pointCount; ++i)
    words.insert(words.end(), {c.points[i].x, c.points[i].y});
  return words;
}

TEST_F(EngineDiagram, AttachedEditorPaintsTheFrameBand) {
  const ComponentRecord* root = instance_->GetComponent(1);
  ASSERT_NE(root, nullptr);
  ASSERT_NE(root->boundary, nullptr);
  ASSERT_NE(root->boundary->descriptor, nullptr);
  // The extent and pin style a host would have given the new diagram.
  root->boundary->descriptor->pinStyle = PINSTYLE_LINE;
  root->boundary->rect = RECT{0, 0, 400, 300};
  const int w = 400, h = 300;

  AttachHostWindow(w, h);

  // Paint into a memory context through the engine.
  HDC screen = GetDC(nullptr);
  tolq::UniqueMemoryDc dc(CreateCompatibleDC(screen));
  tolq::UniqueBitmap bitmap(CreateCompatibleBitmap(screen, w, h));
  ReleaseDC(nullptr, screen);
  tolq::SelectedObject selected(dc.get(), bitmap.get());
  const RECT all{0, 0, w, h};
  FillRect(dc.get(), &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  PaintInto(dc.get(), all);

  EXPECT_EQ(GetPixel(dc.get(), 20, h / 2) & 0xFFFFFF, RGB(255, 255, 0)) << "left bar";
  EXPECT_EQ(GetPixel(dc.get(), w / 2, 20) & 0xFFFFFF, RGB(255, 255, 0)) << "top bar";
  EXPECT_EQ(GetPixel(dc.get(), w / 2, h / 2) & 0xFFFFFF, RGB(255, 255, 255)) << "inside";
}

TEST_F(EngineDiagram, ConnectionsOfTheConnectionModelReachTheEngineAndItsFile) {
  // Three plain elements of the sample library: own output 1, own input 2.
  const int a = Add(CLSID_TolqTestLib, TESTLIB_PLAIN);
  const int b = Add(CLSID_TolqTestLib, TESTLIB_PLAIN);
  const int c = Add(CLSID_TolqTestLib, TESTLIB_PLAIN);
  ComponentRecord* root = instance_->GetComponent(1);
  ASSERT_NE(root, nullptr);
  ComponentNode* source = NodeOf(root, a);
  ASSERT_NE(source, nullptr);
  ASSERT_NE(NodeOf(root, b), nullptr);
  ASSERT_NE(NodeOf(root, c), nullptr);
  // The pins an element file would lay for the plain element's own output 1 and input 2.
  for (int id : {a, b, c}) {
    TypeDescriptor* type = NodeOf(root, id)->descriptor;
    for (auto [table, pin, side] : {std::tuple{&type->tableB, 1, PINSIDE_RIGHT}, std::tuple{&type->tableA, 2, PINSIDE_LEFT}}) {
      ASSERT_GT(table->capacity, pin);
      table->pins[pin] = PinRecord{pin, 1, 0, side, side == PINSIDE_RIGHT ? 1.0 : 0.0, 0.5, FORMAT_GUIMESSAGE, 0};
      table->count = std::max(table->count, pin + 1);
    }
  }
  ASSERT_GT(source->outputListCount, 1);

  // Two connections of output 1 that part at point 2, made as the editor makes them: the
  // connection node in the model, the wire in the engine.
  const POINT toB[] = {{100, 100}, {150, 100}, {150, 200}, {200, 200}};
  const POINT toC[] = {{100, 100}, {150, 100}, {150, 150}, {250, 150}};
  using tolq::editor::CreateConnection;
  ConnectionNode* first = CreateConnection(root, source, 1, NodeOf(root, b), 2, toB, 4);
  ASSERT_NE(first, nullptr);
  ASSERT_EQ(instance_->Connect(a, 1, b, 2), ENGINE_OK);
  tolq::editor::UpdateJunctionsOfNew(root, first);
  ConnectionNode* second = CreateConnection(root, source, 1, NodeOf(root, c), 2, toC, 4);
  ASSERT_NE(second, nullptr);
  ASSERT_EQ(instance_->Connect(a, 1, c, 2), ENGINE_OK);
  tolq::editor::UpdateJunctionsOfNew(root, second);

  EXPECT_EQ(source->outputLists[1], second) << "the newest heads the output's list";
  EXPECT_EQ(second->next, first);
  int value = -1;
  EXPECT_EQ(instance_->GetConnectionInfo(a, 1, b, 2, &value), ENGINE_OK);
  EXPECT_EQ(instance_->GetConnectionInfo(a, 1, c, 2, &value), ENGINE_OK);
  std::vector<std::vector<int>> made;
  tolq::editor::ForEachConnection(root, [&](ConnectionNode* node, int) {
    made.push_back(Describe(*node));
    return true;
  });
  ASSERT_EQ(made.size(), 2u);
  EXPECT_NE(first->junctionBits | second->junctionBits, 0) << "the parting is marked";

  // Saved and loaded again: the same connections, points and junctions, and the wires.
  char directory[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, directory);
  const std::string path = std::string(directory) + "tolq_editor_connections.wvr";
  ASSERT_EQ(instance_->Save(path.c_str()), 0);
  EngineInstance* reloaded = nullptr;
  ASSERT_EQ(service_->LoadDiagram(path.c_str(), &reloaded), ENGINE_OK);
  tolq::ComPtr<EngineInstance> loaded = tolq::ComPtr<EngineInstance>::Adopt(reloaded);
  std::vector<std::vector<int>> read;
  tolq::editor::ForEachConnection(loaded->GetComponent(1), [&](ConnectionNode* node, int) {
    read.push_back(Describe(*node));
    return true;
  });
  EXPECT_EQ(read, made);
  EXPECT_EQ(loaded->GetConnectionInfo(a, 1, b, 2, &value), ENGINE_OK);
  EXPECT_EQ(loaded->GetConnectionInfo(a, 1, c, 2, &value), ENGINE_OK);

  // Removed through the model again: the list is empty and the node goes back to the engine.
  tolq::editor::RemoveConnection(root, second, true);
  tolq::editor::RemoveConnection(root, first, true);
  EXPECT_EQ(source->outputLists[1], nullptr);
  DeleteFileA(path.c_str());
}

// The connections are drawn into the device context of the paint, as the components are: a
// memory bitmap and an enhanced metafile (which has no window to draw through) get them.
TEST_F(EngineDiagram, ConnectionsArePaintedIntoThePaintsOwnContext) {
  ComponentRecord* root = instance_->GetComponent(1);
  ASSERT_NE(root, nullptr);
  ASSERT_NE(root->boundary, nullptr);
  root->boundary->descriptor->pinStyle = PINSTYLE_LINE;
  constexpr int w = 300, h = 250;
  root->boundary->rect = RECT{0, 0, w, h};
  AttachHostWindow(w, h);
  const int a = Add(CLSID_TolqTestLib, TESTLIB_PLAIN);
  const int b = Add(CLSID_TolqTestLib, TESTLIB_PLAIN);
  for (int id : {a, b}) {
    TypeDescriptor* type = NodeOf(root, id)->descriptor;
    for (auto [table, pin, side] : {std::tuple{&type->tableB, 1, PINSIDE_RIGHT}, std::tuple{&type->tableA, 2, PINSIDE_LEFT}}) {
      ASSERT_GT(table->capacity, pin);
      table->pins[pin] = PinRecord{pin, 1, 0, side, side == PINSIDE_RIGHT ? 1.0 : 0.0, 0.5, FORMAT_INTEGER, 0};
      table->count = std::max(table->count, pin + 1);
    }
  }
  // A vertical run at x 150 from y 100 to 200, away from the components.
  const POINT route[] = {{100, 100}, {150, 100}, {150, 200}, {200, 200}};
  ASSERT_NE(tolq::editor::CreateConnection(root, NodeOf(root, a), 1, NodeOf(root, b), 2, route, 4), nullptr);
  ASSERT_EQ(instance_->Connect(a, 1, b, 2), ENGINE_OK);

  const RECT all{0, 0, w, h};
  HDC screen = GetDC(nullptr);
  // Whether the picture in the memory context shows the line at the middle of its run.
  auto lineAtRun = [&](auto draw) {
    tolq::UniqueMemoryDc dc(CreateCompatibleDC(screen));
    tolq::UniqueBitmap bitmap(CreateCompatibleBitmap(screen, w, h));
    tolq::SelectedObject selected(dc.get(), bitmap.get());
    FillRect(dc.get(), &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    draw(dc.get());
    for (int x = 148; x <= 152; ++x)
      if ((GetPixel(dc.get(), x, 150) & 0xFFFFFF) != RGB(255, 255, 255))
        return true;
    return false;
  };
  EXPECT_TRUE(lineAtRun([&](HDC dc) { PaintInto(dc, all); })) << "a memory bitmap";

  // The metafile's frame in 0.01 mm for the screen's resolution: played back 1:1.
  const RECT frame{0, 0, MulDiv(w, GetDeviceCaps(screen, HORZSIZE) * 100, GetDeviceCaps(screen, HORZRES)),
                   MulDiv(h, GetDeviceCaps(screen, VERTSIZE) * 100, GetDeviceCaps(screen, VERTRES))};
  HDC recording = CreateEnhMetaFileA(screen, nullptr, &frame, nullptr);
  ASSERT_NE(recording, nullptr);
  PaintInto(recording, all);
  tolq::UniqueHandle<tolq::handle_traits::Simple<HENHMETAFILE, DeleteEnhMetaFile>> metafile(
      CloseEnhMetaFile(recording));
  ASSERT_TRUE(metafile);
  EXPECT_TRUE(lineAtRun([&](HDC dc) { PlayEnhMetaFile(dc, metafile.get(), &all); })) << "an enhanced metafile";
  ReleaseDC(nullptr, screen);
}

// A view window of a host: it keeps the element ids of the last HM_MARKED, whose array
// lives only while the message is handled.
class MarkedIdsWindow {
 public:
  MarkedIdsWindow(int w, int h)
      : window_(CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, w, h, nullptr, nullptr, GetModuleHandleA(nullptr),
                                nullptr)) {
    previous_ = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(window_.get(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Proc)));
  }
  HWND hwnd() const { return window_.get(); }
  int Count(const char* property) const {
    return static_cast<int>(reinterpret_cast<intptr_t>(GetPropA(window_.get(), property)));
  }
  static std::vector<int>& Ids() {
    static std::vector<int> ids;
    return ids;
  }

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == HM_MARKED) {
      const int* ids = reinterpret_cast<const int*>(wParam);
      Ids().assign(ids, ids + (ids ? lParam : 0));
    }
    return CallWindowProcA(previous_, hwnd, message, wParam, lParam);
  }
  tolq::UniqueWindow window_;
  static inline WNDPROC previous_ = nullptr;
};

// Two components from an element file on a new diagram attached to a host's view window:
// inserted as the editor inserts them (the engine copies the file's diagram, the editor
// makes the node and wires the generic pins), the host's attach sequence, then each
// component moved to its place as after an insertion.
class PlacedComponents : public EngineDiagram {
 protected:
  static constexpr int kWidth = 400, kHeight = 300;
  struct Placed {
    POINT centre;
    ComponentNode* node;
  };

  void SetUp() override {
    EngineDiagram::SetUp();
    root_ = instance_->GetComponent(1);
    ASSERT_NE(root_, nullptr);
    ASSERT_NE(root_->boundary, nullptr);
    root_->boundary->descriptor->pinStyle = PINSTYLE_LINE;
    root_->boundary->rect = RECT{0, 0, kWidth, kHeight};
    const std::string file = tolq::testing::StagedPath("gen/EditorTestView.gec");
    for (Placed& p : placed_) {
      tolq::editor::InsertDescription d{};
      int identity = 0;
      const int loaded = instance_->LoadElementFile(file.c_str(), d.words, &identity);
      ASSERT_TRUE(loaded == ENGINE_OK || loaded == 19) << file << " " << loaded;
      d.words[tolq::editor::kDescriptionIdentity] = identity;
      d.words[tolq::editor::kDescriptionKind] = KIND_DIAGRAM;
      p.node = tolq::editor::CreateComponentNode(instance_.get(), root_, p.centre, d, true);
      ASSERT_NE(p.node, nullptr);
      tolq::editor::BindGenericPins(instance_.get(), *root_, *p.node);
      BSTMESSAGE levelUp{STDMSG_LEVELUP, nullptr, 0, nullptr};
      instance_->SendToNode(p.node->elementId, &levelUp);
      int size[2] = {60, 40};
      GUIMESSAGE sized{GUIMSG_SIZE, nullptr, 0, size};
      instance_->SendGuiToNode(p.node->elementId, &sized);
    }

    void* factory = nullptr;
    ASSERT_EQ(CoGetClassObject(CLSID_WindowRegistry, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory, &factory),
              S_OK);
    auto registryFactory = tolq::ComPtr<IClassFactory>::Adopt(static_cast<IClassFactory*>(factory));
    void* created = nullptr;
    ASSERT_EQ(registryFactory->CreateInstance(nullptr, IID_WindowRegistry, &created), S_OK);
    registry_ = tolq::ComPtr<WindowRegistry>::Adopt(static_cast<WindowRegistry*>(created));
    registry_->Init(0);
    HWND window = view_.hwnd();
    registry_->AddWindow(window);
    GUIMESSAGE hostWindow{GUIMSG_HOSTWINDOW, nullptr, 0, &window};
    instance_->SendGuiMessage(&hostWindow);
    instanceId_ = instance_->GetId();
    BSTMESSAGE idMessage{STDMSG_INSTANCEID, nullptr, 0, &instanceId_};
    instance_->SendToRoot(&idMessage);
    tolq::SetIdentityTransform(&identity_);
    instance_->SetTransform(&identity_);
    frame_ = window;
    GUIMESSAGE attach{GUIMSG_ATTACHHOST, &frame_, instanceId_, registry_.get()};
    instance_->SendGuiMessage(&attach);
    GUIMESSAGE display{GUIMSG_DISPLAYON, nullptr, 1, &zero_};
    instance_->SendGuiMessage(&display);
    BSTMESSAGE editMode{STDMSG_DISPLAYMODE, nullptr, 1, window};
    instance_->SendToRoot(&editMode);
    for (const Placed& p : placed_) {
      ViewTransform to{};
      tolq::SetTranslateTransform(&to, p.centre.x, p.centre.y);
      instance_->SetElementTransform(p.node->elementId, 0, &to);
    }
  }
  void TearDown() override {
    if (registry_)
      registry_->RemoveWindow(view_.hwnd());
    tolq::ReleaseSystemService();   // the node helpers took the real one in this process
  }

  // The view painted through the engine into a white memory context.
  struct Painted {
    tolq::UniqueMemoryDc dc;
    tolq::UniqueBitmap bitmap;
    HGDIOBJ previous;
    ~Painted() { SelectObject(dc.get(), previous); }
    COLORREF At(int x, int y) const { return GetPixel(dc.get(), x, y) & 0xFFFFFF; }
  };
  std::unique_ptr<Painted> Paint() {
    HDC screen = GetDC(nullptr);
    auto painted = std::make_unique<Painted>();
    painted->dc.reset(CreateCompatibleDC(screen));
    painted->bitmap.reset(CreateCompatibleBitmap(screen, kWidth, kHeight));
    ReleaseDC(nullptr, screen);
    painted->previous = SelectObject(painted->dc.get(), painted->bitmap.get());
    const RECT all{0, 0, kWidth, kHeight};
    FillRect(painted->dc.get(), &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    DrawRecord paint{all, painted->dc.get()};
    GUIMESSAGE paintMessage{GUIMSG_PAINT, nullptr, 0, &paint};
    instance_->SendGuiMessage(&paintMessage);
    return painted;
  }

  ComponentRecord* root_ = nullptr;
  Placed placed_[2] = {{{100, 100}, nullptr}, {{250, 100}, nullptr}};
  MarkedIdsWindow view_{kWidth, kHeight};
  tolq::ComPtr<WindowRegistry> registry_;
  int instanceId_ = 0;
  ViewTransform identity_{};
  HWND frame_ = nullptr;
  int zero_ = 0;
};

TEST_F(PlacedComponents, ClicksPublishTheMarkedCounts) {
  EXPECT_EQ(Paint()->At(20, kHeight / 2), RGB(255, 255, 0)) << "frame band";

  // The host's mouse: a cursor query before every event.
  auto mouse = [&](int event, POINT p) {
    GUIMESSAGE query{GUIMSG_CURSORQUERY, &p, 0, nullptr};
    instance_->SendGuiMessage(&query);
    MOUSEMESSAGE record{event, &p, 0, nullptr};
    GUIMESSAGE gui{GUIMSG_MOUSE, nullptr, 0, &record};
    instance_->SendGuiMessage(&gui);
  };
  const int first = placed_[0].node->elementId, second = placed_[1].node->elementId;
  // A view element is picked along its outline: the clicks meet its left edge.
  const POINT onFirst{70, 100}, onSecond{220, 100};
  struct Step {
    const char* what;
    bool shift;
    POINT from, to;   // a click when both are equal, else a drag
    std::vector<int> marked;
  };
  const Step steps[] = {
      {"click on a component", false, onFirst, onFirst, {first}},
      {"click on empty space", false, {200, 220}, {200, 220}, {}},
      {"rubber band over both", false, {40, 40}, {360, 260}, {first, second}},
      {"shift-click takes one away", true, onSecond, onSecond, {first}},
      {"click on the other", false, onSecond, onSecond, {second}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    std::optional<HeldShift> shift;
    if (step.shift)
      shift.emplace();
    mouse(GUIMOUSE_LEFTDOWN, step.from);
    if (step.from.x != step.to.x || step.from.y != step.to.y)
      mouse(GUIMOUSE_MOVE, step.to);
    mouse(GUIMOUSE_LEFTUP, step.to);
    shift.reset();
    EXPECT_EQ(MarkedIdsWindow::Ids(), step.marked);
    EXPECT_EQ(view_.Count(tolq::editor::kMarkedComponentsProperty), int(step.marked.size()));
    for (const char* property : {tolq::editor::kMarkedPinsProperty, tolq::editor::kMarkedConnectionsProperty,
                                 tolq::editor::kMarkedCommentsProperty})
      EXPECT_EQ(view_.Count(property), 0) << property;
  }

  // The host's view changes (scrolling, zoom) leave every component where it is picked.
  GUIMESSAGE changed{GUIMSG_VIEWCHANGED, nullptr, 0, nullptr};
  instance_->SendGuiMessage(&changed);
  for (const auto& [where, id] : {std::pair{onFirst, first}, std::pair{onSecond, second}}) {
    mouse(GUIMOUSE_LEFTDOWN, where);
    mouse(GUIMOUSE_LEFTUP, where);
    EXPECT_EQ(MarkedIdsWindow::Ids(), std::vector<int>{id}) << "after the view changed";
  }

  // A dragged component is picked at its new place, also after the view changed again.
  const POINT movedSecond{onSecond.x, onSecond.y + 100};
  mouse(GUIMOUSE_LEFTDOWN, onSecond);
  mouse(GUIMOUSE_MOVE, movedSecond);
  mouse(GUIMOUSE_LEFTUP, movedSecond);
  instance_->SendGuiMessage(&changed);
  mouse(GUIMOUSE_LEFTDOWN, onFirst);
  mouse(GUIMOUSE_LEFTUP, onFirst);
  ASSERT_EQ(MarkedIdsWindow::Ids(), std::vector<int>{first});
  mouse(GUIMOUSE_LEFTDOWN, movedSecond);
  mouse(GUIMOUSE_LEFTUP, movedSecond);
  EXPECT_EQ(MarkedIdsWindow::Ids(), std::vector<int>{second}) << "at the new place";
  mouse(GUIMOUSE_LEFTDOWN, onSecond);
  mouse(GUIMOUSE_LEFTUP, onSecond);
  EXPECT_EQ(MarkedIdsWindow::Ids(), std::vector<int>{}) << "at the old place";
}

// A BMP file of one colour (24 bits; rows of a width that is a multiple of 4) in the
// temporary folder.
std::string SolidBmpFile(const char* name, SIZE size, COLORREF color) {
  BITMAPINFOHEADER info{sizeof(BITMAPINFOHEADER), size.cx, size.cy, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  std::vector<BYTE> pixels;
  for (int i = 0; i < size.cx * size.cy; ++i)
    pixels.insert(pixels.end(), {GetBValue(color), GetGValue(color), GetRValue(color)});
  BITMAPFILEHEADER header{};
  header.bfType = 0x4D42;
  header.bfOffBits = sizeof header + sizeof info;
  header.bfSize = header.bfOffBits + static_cast<DWORD>(pixels.size());
  char directory[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, directory);
  const std::string path = std::string(directory) + name;
  tolq::UniqueFile file(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
  DWORD written = 0;
  WriteFile(file.get(), &header, sizeof header, &written, nullptr);
  WriteFile(file.get(), &info, sizeof info, &written, nullptr);
  WriteFile(file.get(), pixels.data(), static_cast<DWORD>(pixels.size()), &written, nullptr);
  return path;
}

TEST_F(PlacedComponents, SubDiagramEditorsDrawTheirSymbolsWithTheDrawMode) {
  // A symbol of the components' size: it is copied into their rectangle unscaled.
  const std::string symbol = SolidBmpFile("tolq_editor_symbol.bmp", SIZE{60, 40}, RGB(0, 255, 0));
  for (const Placed& p : placed_)
    ASSERT_EQ(service_->ImportSymbol(symbol.c_str(), p.node), 0);
  DeleteFileA(symbol.c_str());
  // Each symbol fills its component's rectangle about the centre; the draw mode of
  // the first one frames it 4 units outside, the second one keeps no frame.
  struct Case {
    COLORREF drawMode;
    COLORREF frame;
  };
  const COLORREF blue = RGB(0, 0, 255), white = RGB(255, 255, 255), green = RGB(0, 255, 0);
  for (const Case& c : {Case{blue, blue}, Case{RGB(255, 0, 0), RGB(255, 0, 0)}, Case{0, white}}) {
    SCOPED_TRACE(c.drawMode);
    BSTMESSAGE drawMode{STDMSG_DRAWMODE, nullptr, static_cast<int>(c.drawMode), nullptr};
    instance_->SendToNode(placed_[0].node->elementId, &drawMode);
    const auto painted = Paint();
    EXPECT_EQ(painted->At(100, 100), green) << "first symbol";
    EXPECT_EQ(painted->At(250, 100), green) << "second symbol";
    EXPECT_EQ(painted->At(66, 100), c.frame) << "left of the first symbol";
    EXPECT_EQ(painted->At(100, 76), c.frame) << "above the first symbol";
    EXPECT_EQ(painted->At(216, 100), white) << "left of the second symbol";
    EXPECT_EQ(painted->At(100, 150), white) << "below, beyond the frame";
  }
}

}  // namespace
