// Fixtures of the editing view's tests: a diagram in memory, the fake system service that
// makes connection nodes, the editing view on a hidden host window, and the view with stand-in
// components and a graphics host for selecting with the mouse.
#pragma once
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ComponentNodes.h"
#include "ConnectionModel.h"
#include "EditorTestSupport.h"
#include "ElemObjectUIEdit.h"
#include "testing/framework/FakeEngine.h"
#include "testing/framework/HostWindow.h"
#include "engine/include/TolqMessages.h"

namespace tolq::editor::testing {

using tolq::testing::FakeCall;
using tolq::testing::FakeEngineInstance;
using tolq::testing::FakeSystemService;
using tolq::testing::FakeWindowRegistry;

// A diagram in memory: a boundary node and three components with one output each
// (component 2 with two), connections held in the output lists.
class Diagram {
 public:
  explicit Diagram(int pinStyle = PINSTYLE_LINE) {
    boundaryType.pinStyle = pinStyle;
    boundary.descriptor = &boundaryType;
    boundary.rect = RECT{0, 0, 400, 300};
    ComponentNode* previous = nullptr;
    for (int i = 0; i < 3; ++i) {
      Component& c = components[i];
      c.outputs[0].format = 10 + i;
      c.outputs[1].format = 20 + i;
      c.type.tableB = {2, 2, c.outputs};
      c.type.tableA = {2, 2, c.inputs};
      c.node.elementId = 2 + i;
      c.node.kind = KIND_ELEMENTARY;
      c.node.descriptor = &c.type;
      c.node.outputListCount = 2;
      c.node.outputLists = c.lists;
      if (previous)
        previous->next = &c.node;
      previous = &c.node;
    }
    boundary.outputListCount = 1;
    boundary.outputLists = boundaryLists;
    root = ComponentRecord{&components[0].node, &boundary};
  }
  ComponentNode& Node(int i) { return components[i].node; }

  // A connection owned by the test, linked at the end of the source's list.
  ConnectionNode* Link(ComponentNode* source, int sourcePin, ComponentNode* target, int targetPin,
                       std::vector<POINT> points) {
    auto owned = std::make_unique<Owned>();
    owned->points = std::move(points);
    ConnectionNode& c = owned->node;
    c.pointCount = static_cast<int>(owned->points.size());
    c.points = owned->points.data();
    c.source = source;
    c.target = target;
    c.sourcePin = sourcePin;
    c.targetPin = targetPin;
    ConnectionNode** link = &source->outputLists[sourcePin];
    while (*link)
      link = &(*link)->next;
    *link = &c;
    connections.push_back(std::move(owned));
    return &c;
  }

  struct Component {
    PinRecord outputs[2]{};
    PinRecord inputs[2]{};
    TypeDescriptor type{};
    ConnectionNode* lists[2]{};
    ComponentNode node{};
  };
  struct Owned {
    std::vector<POINT> points;
    ConnectionNode node{};
  };
  TypeDescriptor boundaryType{};
  ComponentNode boundary{};
  ConnectionNode* boundaryLists[1]{};
  Component components[3];
  ComponentRecord root{};
  std::vector<std::unique_ptr<Owned>> connections;
};

// A left-aligned comment with `text` anchored at `at`, its font and size not yet set.
inline CommentRecord CommentAt(char* text, POINT at) {
  CommentRecord c{};
  c.x = at.x;
  c.y = at.y;
  c.text = text;
  return c;
}

// A rectangle as "left,top,right,bottom", for comparing in failure messages.
inline std::string Show(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

class WithSystem : public WithEngine {
 protected:
  void SetUp() override {
    // A real system service that an earlier test of this process took is let go, so that
    // the code under test finds the fake.
    ReleaseSystemService();
    system_.SetHandler(FakeSystemService::kNewConnectionNode, [this](const FakeCall& call) {
      const int n = call.Arg<int>(0);
      auto owned = std::make_unique<Diagram::Owned>();
      owned->points.resize(n);
      owned->node.pointCount = n;
      owned->node.points = owned->points.data();
      ConnectionNode* node = &owned->node;
      made_.push_back(std::move(owned));
      return reinterpret_cast<intptr_t>(node);
    });
  }
  tolq::testing::FakeSystemService system_;
  tolq::testing::ScopedClassRegistration systemRegistration_{CLSID_SystemService, &system_};
  std::vector<std::unique_ptr<Diagram::Owned>> made_;
};

class TestEdit : public CElemObjectUIEdit {
 public:
  using CElemObjectUIEditRun::HoldInstance;
};

class EditingView : public WithSystem {
 protected:
  void SetUp() override {
    WithSystem::SetUp();
    instance_.SetResultPtr(FakeEngineInstance::kGetComponent, &diagram_.root);
    element_.HoldInstance(&instance_);
    HWND window = host_.hwnd();
    GUIMESSAGE attach{GUIMSG_HOSTWINDOW, nullptr, 0, &window};
    element_.MessageToElObj(context_, 6, 2, &attach);
    host_.ClearReceived();
  }
  int Property(const char* name) const {
    return static_cast<int>(reinterpret_cast<intptr_t>(GetPropA(host_.hwnd(), name)));
  }
  std::vector<int> Slots() const { return tolq::editor::testing::CalledSlots(instance_); }
  // One mouse event at `p` in `view` as the host hands it to `element`.
  void SendMouse(CElemObjectUIEdit& element, int event, POINT p, int view = 0) {
    MOUSEMESSAGE mouse{event, &p, view, nullptr};
    GUIMESSAGE gui{GUIMSG_MOUSE, nullptr, view, &mouse};
    element.MessageToElObj(context_, 6, 2, &gui);
  }

  // The engine answers for an inserted watch component with `record`, and the system service
  // makes `made` for it: the editor fills that node and links it into the diagram.
  void ServeWatchComponent(ComponentNode* made, const ComponentNode* record) {
    made->descriptor = &madeType_;
    system_.SetHandler(FakeSystemService::kNewComponentNode,
                       [made](const FakeCall&) { return reinterpret_cast<intptr_t>(made); });
    instance_.SetHandler(FakeEngineInstance::kGetComponentAt,
                         [record](const FakeCall&) { return reinterpret_cast<intptr_t>(record); });
  }

  Diagram diagram_;
  tolq::testing::FakeEngineInstance instance_{5};
  tolq::testing::HostWindow host_;
  TestEdit element_;
  TypeDescriptor madeType_{};
};

// ---------------------------------------------------------------------------------------
// Selecting with the mouse
// ---------------------------------------------------------------------------------------
inline bool g_shiftHeld = false, g_ctrlHeld = false;
inline bool TestKeys(int key) { return (key == VK_SHIFT && g_shiftHeld) || (key == VK_CONTROL && g_ctrlHeld); }

// HM_MARKED carries an id array that lives only while the message is handled: the view
// window keeps a copy of the last one.
inline std::vector<int> g_markedIds;
// HM_SHOWRECT likewise: the last rectangle for the status bar, none for an empty selection.
inline std::optional<RECT> g_shownRect;
inline WNDPROC g_hostProc = nullptr;
inline LRESULT CALLBACK KeepMarkedIds(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == HM_MARKED) {
    const int* ids = reinterpret_cast<const int*>(wParam);
    g_markedIds.assign(ids, ids + (ids ? lParam : 0));
  }
  if (message == HM_SHOWRECT) {
    const RECT* shown = reinterpret_cast<const RECT*>(wParam);
    g_shownRect = shown ? std::optional<RECT>(*shown) : std::nullopt;
  }
  return CallWindowProcA(g_hostProc, hwnd, message, wParam, lParam);
}

// Components as the editing view meets them: each is marked by a pick list holding its
// segment, takes its selection from GUI 15, 16, 19 and 21 and reports it on input 3.
struct StandInComponent {
  int16_t segment;
  RECT rect;
  ComponentNode* node;
  bool marked = false;
  bool selected = false;
};

// The graphics host outlives the editing view, which deletes its pick segments on it.
struct WithGraphicsHost {
  tolq::testing::FakeWindowRegistry registry_;
};

class SelectingView : public WithGraphicsHost, public EditingView {
 protected:
  void SetUp() override {
    EditingView::SetUp();
    g_shiftHeld = g_ctrlHeld = false;
    g_markedIds.clear();
    g_shownRect.reset();
    element_.SetKeyReader(&TestKeys);
    g_hostProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(host_.hwnd(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&KeepMarkedIds)));
    components_ = {{11, RECT{40, 40, 100, 100}, &diagram_.Node(0)}, {12, RECT{140, 40, 200, 100}, &diagram_.Node(1)}};
    registry_.SetHandler(FakeWindowRegistry::kCreateSegment, [](const FakeCall& call) {
      *call.Arg<int*>(0) = 1;   // the editor's own segment
      return 0;
    });
    registry_.SetHandler(FakeWindowRegistry::kSetPickAperture, [this](const FakeCall& call) {
      const float* half = call.Arg<const float*>(0);
      aperture_ = SIZE{static_cast<LONG>(half[0]), static_cast<LONG>(half[1])};
      return 0;
    });
    registry_.SetHandler(FakeWindowRegistry::kPick, [this](const FakeCall& call) { return Pick(call); });
    engine_.OnRouteOutput([this](SCPU* context, int, int output, void* data, int size) {
      if (output == 1 && size == int(sizeof(GUIMESSAGE)))
        Answer(context, *static_cast<GUIMESSAGE*>(data));
    });
    system_.RegisterInstance(5, &instance_);
    GUIMESSAGE attach{GUIMSG_ATTACHHOST, nullptr, 5, static_cast<WindowRegistry*>(&registry_)};
    element_.MessageToElObj(context_, 6, 2, &attach);
  }
  void TearDown() override {
    SetWindowLongPtrA(host_.hwnd(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_hostProc));
    EditingView::TearDown();
  }

  intptr_t Pick(const FakeCall& call) {
    const float* at = call.Arg<const float*>(0);
    const RECT box{static_cast<LONG>(at[0]) - aperture_.cx, static_cast<LONG>(at[1]) - aperture_.cy,
                   static_cast<LONG>(at[0]) + aperture_.cx + 1, static_cast<LONG>(at[1]) + aperture_.cy + 1};
    hits_.clear();
    for (const StandInComponent& c : components_) {
      RECT common{};
      if (IntersectRect(&common, &c.rect, &box))
        hits_.push_back(PickListEntry{c.segment, 1});
    }
    for (const PinArea& pin : pins_) {
      RECT common{};
      if (IntersectRect(&common, &pin.rect, &box))
        hits_.push_back(PickListEntry{pin.segment, pin.code});
    }
    *call.Arg<int*>(2) = static_cast<int>(hits_.size());
    *call.Arg<PickList*>(3) = PickList{static_cast<int>(hits_.size()), hits_.data()};
    return 0;
  }

  void Report(SCPU* context, StandInComponent& c, bool selected, int view) {
    c.selected = selected;
    SelectionRecord records[3]{};
    for (int v = 0; v < 3; ++v)
      records[v] = SelectionRecord{v, c.segment, 0, selected ? c.rect : RECT{}, selected ? c.node : nullptr, 0, 0};
    if (selected && reportsEveryView_) {
      for (SelectionRecord& record : records) {
        GUIMESSAGE report{GUIMSG_SELECT, nullptr, record.view, &record};
        element_.MessageToElObj(context, 6, 3, &report);
      }
      return;
    }
    GUIMESSAGE report{selected ? GUIMSG_SELECT : GUIMSG_UNSELECT, nullptr, view, selected ? &records[view] : records};
    element_.MessageToElObj(context, 6, 3, &report);
  }

  void Answer(SCPU* context, const GUIMESSAGE& msg) {
    forwarded_.push_back(msg.Message);
    for (StandInComponent& c : components_) {
      switch (msg.Message) {
        case GUIMSG_PICKLIST: {
          const auto* list = static_cast<const PickList*>(msg.vpParam);
          c.marked = false;
          for (int i = 0; list && i < list->count; ++i)
            c.marked |= PickIdOf(list->entries[i]) == c.segment;
          if (reportsHover_ && c.marked) {  // as a placed component reports itself
            GUIMESSAGE hover{GUIMSG_MARKED, nullptr, c.segment, c.node};
            element_.MessageToElObj(context, 6, 3, &hover);
          }
          break;
        }
        case GUIMSG_SELECT:
        case GUIMSG_SELECTONLY:
          if (c.marked && !c.selected)
            Report(context, c, true, msg.intParam);
          break;
        case GUIMSG_UNSELECT:
          if (c.selected && msg.vpParam != c.node)
            Report(context, c, false, msg.intParam);
          break;
        case GUIMSG_TOGGLEEDITOR:
          if (c.marked)
            Report(context, c, !c.selected, msg.intParam);
          break;
        case GUIMSG_INIT:
          if (!c.selected && *static_cast<const uint16_t*>(msg.vpParam) == uint16_t(c.segment))
            Report(context, c, true, msg.intParam);
          break;
        case GUIMSG_OWNERNODE:
          if (msg.intParam == c.segment) {
            GUIMESSAGE owner{GUIMSG_OWNERNODE, nullptr, 0, c.node};
            element_.MessageToElObj(context, 6, 3, &owner);
          }
          break;
        default:
          break;
      }
    }
  }

  // The host's messages of one gesture: the cursor query before each mouse event.
  void Mouse(int event, POINT p, int view = 0) {
    GUIMESSAGE query{GUIMSG_CURSORQUERY, &p, view, nullptr};
    element_.MessageToElObj(context_, 6, 2, &query);
    SendMouse(element_, event, p, view);
  }
  void Click(POINT p) {
    Mouse(GUIMOUSE_LEFTDOWN, p);
    Mouse(GUIMOUSE_LEFTUP, p);
  }
  void Drag(POINT from, POINT to) {
    Mouse(GUIMOUSE_LEFTDOWN, from);
    Mouse(GUIMOUSE_MOVE, POINT{(from.x + to.x) / 2, (from.y + to.y) / 2});
    Mouse(GUIMOUSE_MOVE, to);
    Mouse(GUIMOUSE_LEFTUP, to);
  }
  std::vector<int> SelectedIds() const {
    std::vector<int> ids;
    for (const SelectionRecord& r : element_.Selection())
      if (r.view == 0)
        ids.push_back(r.node->elementId);
    return ids;
  }

  // Pick areas of pins: the diagram's own (segment 1) or a component's.
  struct PinArea {
    int16_t segment;
    int code;
    RECT rect;
  };
  std::vector<StandInComponent> components_;
  std::vector<PinArea> pins_;
  std::vector<PickListEntry> hits_;
  SIZE aperture_{};
  std::vector<int> forwarded_;
  bool reportsHover_ = false;  // the stand-ins tell the editor when a pick list marks them
  // Selected in any view, the stand-ins report their records of all three views, as a placed
  // component with a face in each does.
  bool reportsEveryView_ = false;
};

}  // namespace tolq::editor::testing
