// TolqEdit as the engine meets it: registered in the prefix by regsvr32, created by its
// CLSID and driven through ITolqDll.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <cstring>
#include <tuple>
#include <string>
#include <vector>

#include "ComponentNodes.h"
#include "ConnectionModel.h"
#include "EditorLibrary.h"
#include "ElemObjectUIEdit.h"
#include "ElemObjectUI.h"
#include "TolqMessages.h"
#include "Handles.h"
#include "Registration.h"
#include "TolqEngine.h"
#include "TolqTestLib.h"
#include "ViewTransform.h"

namespace {

std::string ClsidKey() { return tolq::testing::ClassKey(CLSID_TolqEdit); }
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

// A new diagram of the registered engine whose editor element is TolqEdit's type 1.
class EngineDiagram : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(CoCreateInstance(CLSID_SystemService, nullptr, CLSCTX_INPROC_SERVER, IID_SystemService,
                               service_.put_void()),
              S_OK);
    service_->SetLoopThresholds(0, 0);
    EngineInstance* created = nullptr;
    ASSERT_EQ(service_->NewDiagram("editor.wvr", &created), ENGINE_OK);
    instance_ = tolq::ComPtr<EngineInstance>::Adopt(created);
    int id = -1, identity = -1;
    ASSERT_EQ(CreateElementOf(*instance_.get(), CLSID_TolqEdit, 1, &id, &identity), ENGINE_OK);
  }
  int Add(const CLSID& library, int type) {
    int id = -1, identity = -1;
    EXPECT_EQ(CreateElementOf(*instance_.get(), library, type, &id, &identity), ENGINE_OK);
    return id;
  }
  tolq::ComPtr<SystemService> service_;
  tolq::ComPtr<EngineInstance> instance_;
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

  // The attach sequence of a host: view windows, the instance id, the host itself.
  tolq::UniqueWindow view(CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, w, h, nullptr, nullptr,
                                          GetModuleHandleA(nullptr), nullptr));
  HWND window = view.get();
  GUIMESSAGE hostWindow{GUIMSG_HOSTWINDOW, nullptr, 0, &window};
  instance_->SendGuiMessage(&hostWindow);
  int instanceId = instance_->GetId();
  BSTMESSAGE idMessage{STDMSG_INSTANCEID, nullptr, 0, &instanceId};
  instance_->SendToRoot(&idMessage);
  HWND frame = window;
  GUIMESSAGE attach{GUIMSG_ATTACHHOST, &frame, instanceId, nullptr};
  instance_->SendGuiMessage(&attach);

  // Paint into a memory context through the engine.
  HDC screen = GetDC(nullptr);
  tolq::UniqueMemoryDc dc(CreateCompatibleDC(screen));
  tolq::UniqueBitmap bitmap(CreateCompatibleBitmap(screen, w, h));
  ReleaseDC(nullptr, screen);
  tolq::SelectedObject selected(dc.get(), bitmap.get());
  const RECT all{0, 0, w, h};
  FillRect(dc.get(), &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  DrawRecord paint{all, dc.get()};
  GUIMESSAGE paintMessage{GUIMSG_PAINT, nullptr, 0, &paint};
  instance_->SendGuiMessage(&paintMessage);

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

// Shift held for the element, which reads the asynchronous key state.
class HeldShift {
 public:
  HeldShift() { Press(0); }
  ~HeldShift() { Press(KEYEVENTF_KEYUP); }

 private:
  static void Press(DWORD flags) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = VK_SHIFT;
    input.ki.dwFlags = flags;
    SendInput(1, &input, sizeof input);
  }
};

TEST_F(EngineDiagram, ClicksOnComponentsPublishTheMarkedCounts) {
  ComponentRecord* root = instance_->GetComponent(1);
  ASSERT_NE(root, nullptr);
  ASSERT_NE(root->boundary, nullptr);
  root->boundary->descriptor->pinStyle = PINSTYLE_LINE;
  root->boundary->rect = RECT{0, 0, 400, 300};

  // Two components from an element file, inserted as the editor inserts them: the engine
  // copies the file's diagram, the editor makes the node and wires the generic pins.
  const std::string file = tolq::testing::StagedPath("gen/EditorTestView.gec");
  struct Placed {
    POINT centre;
    ComponentNode* node;
  };
  Placed placed[] = {{{100, 100}, nullptr}, {{250, 100}, nullptr}};
  for (Placed& p : placed) {
    tolq::editor::InsertDescription d{};
    int identity = 0;
    const int loaded = instance_->LoadElementFile(file.c_str(), d.words, &identity);
    ASSERT_TRUE(loaded == ENGINE_OK || loaded == 19) << file << " " << loaded;
    d.words[tolq::editor::kDescriptionIdentity] = identity;
    d.words[tolq::editor::kDescriptionKind] = KIND_DIAGRAM;
    p.node = tolq::editor::CreateComponentNode(instance_.get(), root, p.centre, d, true);
    ASSERT_NE(p.node, nullptr);
    tolq::editor::BindGenericPins(instance_.get(), *root, *p.node);
    BSTMESSAGE levelUp{STDMSG_LEVELUP, nullptr, 0, nullptr};
    instance_->SendToNode(p.node->elementId, &levelUp);
    int size[2] = {60, 40};
    GUIMESSAGE sized{GUIMSG_SIZE, nullptr, 0, size};
    instance_->SendGuiToNode(p.node->elementId, &sized);
  }

  // The attach sequence of a host.
  const int w = 400, h = 300;
  MarkedIdsWindow view(w, h);
  HWND window = view.hwnd();
  void* factory = nullptr;
  ASSERT_EQ(CoGetClassObject(CLSID_WindowRegistry, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory, &factory), S_OK);
  auto registryFactory = tolq::ComPtr<IClassFactory>::Adopt(static_cast<IClassFactory*>(factory));
  void* created = nullptr;
  ASSERT_EQ(registryFactory->CreateInstance(nullptr, IID_WindowRegistry, &created), S_OK);
  auto registry = tolq::ComPtr<WindowRegistry>::Adopt(static_cast<WindowRegistry*>(created));
  registry->Init(0);
  registry->AddWindow(window);
  GUIMESSAGE hostWindow{GUIMSG_HOSTWINDOW, nullptr, 0, &window};
  instance_->SendGuiMessage(&hostWindow);
  int instanceId = instance_->GetId();
  BSTMESSAGE idMessage{STDMSG_INSTANCEID, nullptr, 0, &instanceId};
  instance_->SendToRoot(&idMessage);
  ViewTransform identity{};
  tolq::SetIdentityTransform(&identity);
  instance_->SetTransform(&identity);
  HWND frame = window;
  GUIMESSAGE attach{GUIMSG_ATTACHHOST, &frame, instanceId, registry.get()};
  instance_->SendGuiMessage(&attach);
  int zero = 0;
  GUIMESSAGE display{GUIMSG_DISPLAYON, nullptr, 1, &zero};
  instance_->SendGuiMessage(&display);
  BSTMESSAGE editMode{STDMSG_DISPLAYMODE, nullptr, 1, window};
  instance_->SendToRoot(&editMode);
  // Each component is moved to its place, as after an insertion.
  for (const Placed& p : placed) {
    ViewTransform to{};
    tolq::SetTranslateTransform(&to, p.centre.x, p.centre.y);
    instance_->SetElementTransform(p.node->elementId, 0, &to);
  }

  // It paints: the frame band through the engine into a memory context.
  HDC screen = GetDC(nullptr);
  tolq::UniqueMemoryDc dc(CreateCompatibleDC(screen));
  tolq::UniqueBitmap bitmap(CreateCompatibleBitmap(screen, w, h));
  ReleaseDC(nullptr, screen);
  tolq::SelectedObject selected(dc.get(), bitmap.get());
  const RECT all{0, 0, w, h};
  FillRect(dc.get(), &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  DrawRecord paint{all, dc.get()};
  GUIMESSAGE paintMessage{GUIMSG_PAINT, nullptr, 0, &paint};
  instance_->SendGuiMessage(&paintMessage);
  EXPECT_EQ(GetPixel(dc.get(), 20, h / 2) & 0xFFFFFF, RGB(255, 255, 0)) << "frame band";

  // The host's mouse: a cursor query before every event.
  auto mouse = [&](int event, POINT p) {
    GUIMESSAGE query{GUIMSG_CURSORQUERY, &p, 0, nullptr};
    instance_->SendGuiMessage(&query);
    MOUSEMESSAGE record{event, &p, 0, nullptr};
    GUIMESSAGE gui{GUIMSG_MOUSE, nullptr, 0, &record};
    instance_->SendGuiMessage(&gui);
  };
  const int first = placed[0].node->elementId, second = placed[1].node->elementId;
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
    EXPECT_EQ(view.Count(tolq::editor::kMarkedComponentsProperty), int(step.marked.size()));
    for (const char* property : {tolq::editor::kMarkedPinsProperty, tolq::editor::kMarkedConnectionsProperty,
                                 tolq::editor::kMarkedCommentsProperty})
      EXPECT_EQ(view.Count(property), 0) << property;
  }
  registry->RemoveWindow(window);
}

}  // namespace
