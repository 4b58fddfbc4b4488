// A small diagram for the end-to-end tests, made with the registered engine and the diagram
// editor's own node and connection code: two plain test-library elements side by side, the
// first one's output wired to the second one's input and drawn as a connection; or two
// components placed from their element file as the editor inserts them, which clicks select;
// and any library's element placed as the editor inserts one.
#pragma once
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "editor/ComponentNodes.h"
#include "testing/framework/FileContents.h"
#include "editor/ConnectionModel.h"
#include "framework/EngineServices.h"
#include "testing/framework/Registration.h"
#include "engine/include/TolqEngine.h"
#include "engine/include/TolqMessages.h"
#include "testing/framework/sample/TolqTestLib.h"
#include "framework/ViewTransform.h"

namespace tolq::testing {

inline constexpr GUID kSampleEditorClsid = {0x8FE72518, 0x654E, 0x4AFA, {0x9D, 0xCA, 0xB0, 0x56, 0xFC, 0x87, 0x54, 0xCB}};
inline constexpr int kSampleOutput = 1;  // table-B pin of the plain element
inline constexpr int kSampleInput = 2;   // table-A pin of the plain element
inline constexpr RECT kSampleExtent{0, 0, 480, 320};
inline constexpr POINT kSamplePlaces[] = {{120, 110}, {320, 190}};

struct SampleElements {
  int first = 0;
  int second = 0;
};

inline ComponentNode* FindNode(EngineInstance& instance, int elementId) {
  const InfoRecord* info = instance.GetInfo();
  for (ComponentNode* node = info ? info->firstNode : nullptr; node; node = node->next)
    if (node->elementId == elementId)
      return node;
  return nullptr;
}

// What the sample's two elements are: wired plain elements (no face of their own), or
// components with views only, inserted from their element file as a user inserts them: each
// a diagram of its own around the test library's view element, with a face sized and placed
// in the diagram's view that a click picks (no pins). The views take their place and size
// from the element's placement, not from its node: a node's place alone leaves no face.
enum class SampleComponents { kWiredPlain, kViewsOnly };

inline constexpr const char* kSampleViewFile = "gen/EditorTestView.gec";
inline constexpr SIZE kSampleFaceSize{60, 40};

// A component from a component file, made as the diagram editor inserts one: its node at
// `centre`, its element brought to the component's level, its face sized, and its
// diagram-view placement at `centre` (kept in the file with the component).
inline ComponentNode* PlaceComponentFile(EngineInstance& instance, const std::string& path, POINT centre) {
  ComponentRecord* root = instance.GetComponent(1);
  if (!root)
    return nullptr;
  tolq::editor::InsertDescription description{};
  int identity = 0;
  const int loaded = instance.LoadElementFile(path.c_str(), description.words, &identity);
  if (loaded != ENGINE_OK && loaded != ENGINE_W_REPLACED)
    return nullptr;
  description.words[tolq::editor::kDescriptionIdentity] = identity;
  description.words[tolq::editor::kDescriptionKind] = KIND_DIAGRAM;
  ComponentNode* node = tolq::editor::CreateComponentNode(&instance, root, centre, description, true);
  if (!node)
    return nullptr;
  tolq::editor::BindGenericPins(&instance, *root, *node);
  BSTMESSAGE levelUp{STDMSG_LEVELUP, nullptr, 0, nullptr};
  instance.SendToNode(node->elementId, &levelUp);
  int size[2] = {kSampleFaceSize.cx, kSampleFaceSize.cy};
  GUIMESSAGE sized{GUIMSG_SIZE, nullptr, 0, size};
  instance.SendGuiToNode(node->elementId, &sized);
  ViewTransform placed{};
  tolq::SetTranslateTransform(&placed, centre.x, centre.y);
  instance.SetElementTransform(node->elementId, 0, &placed);
  return node;
}

// The same from a staged element file.
inline ComponentNode* PlaceSampleComponent(EngineInstance& instance, const char* stagedFile, POINT centre) {
  return PlaceComponentFile(instance, StagedPath(stagedFile), centre);
}

// A new diagram named `name` with its editor element set up and attached, as the program
// makes one; `editorId` is the editor's element id. Null on failure; the caller releases it.
inline EngineInstance* NewDiagramWithEditor(const char* name, int* editorId) {
  SystemService* service = tolq::GetSystemService();
  EngineInstance* instance = nullptr;
  if (!service || service->NewDiagram(name, &instance) != ENGINE_OK || !instance)
    return nullptr;
  int second = 0;
  InfoRecord* info = nullptr;
  if (CreateElementOf(*instance, kSampleEditorClsid, 1, editorId, &second) == ENGINE_OK) {
    int32_t setup[4] = {*editorId, second, 1, 1};
    BSTMESSAGE editorSetup{STDMSG_ELEMENTDATA, nullptr, 0, setup};
    instance->SendToElement(*editorId, &editorSetup);
    info = instance->GetInfo();
  }
  if (!info || !info->root) {
    instance->Release();
    return nullptr;
  }
  info->root->rect = kSampleExtent;
  service->LoadSymbol(info->root);
  GUIMESSAGE attach{GUIMSG_ATTACHHOST, nullptr, instance->GetId(), nullptr};
  instance->SendGuiMessage(&attach);
  return instance;
}

// The editor hands the GUI messages of the hosts (the view windows among them) on its GUI
// output to the GUI input of each element with views wired to it.
inline constexpr int kEditorGuiOutput = 1;
inline constexpr int kElementGuiInput = 2;
inline constexpr int kElementGuiOutput = 1;

// Makes pin `pin` of the table a GUI-message pin, as an element file lays the GUI pins of an
// element with views (the engine hands its own GUI messages to such pins only).
inline bool LabelGuiPin(PinTable& table, int pin) {
  if (table.capacity <= pin || table.count < pin)
    return false;
  table.pins[pin] = PinRecord{pin, 1, 0, PINSIDE_LEFT, 0.0, 0.5, FORMAT_GUIMESSAGE, 0};
  if (table.count <= pin)
    table.count = pin + 1;
  return true;
}

// An element of the library's type placed at `place` in the diagram and brought to the top
// level (level 1), as the editor inserts one; 0 when it failed. The level is stored with the
// element: the application window takes its kind (top-level window or nested dialog) from
// it. An element with views gets its GUI pins. Its controls stand where the element's view-1
// place says, counted from the enclosing window's outer corner (here the corner itself).
enum class Views { kNone, kOwn };
inline int PlaceElement(EngineInstance& instance, const GUID& library, int type, POINT place, Views views = Views::kNone) {
  int id = 0;
  int identity = 0;
  if (CreateElementOf(instance, library, type, &id, &identity) != ENGINE_OK)
    return 0;
  BSTMESSAGE levelUp{STDMSG_LEVELUP, nullptr, 0, nullptr};
  instance.SendToNode(id, &levelUp);
  ComponentNode* node = FindNode(instance, id);
  if (!node)
    return 0;
  node->x = place.x;
  node->y = place.y;
  tolq::editor::UpdateNodeRect(node);
  if (views == Views::kOwn && (!LabelGuiPin(node->descriptor->tableA, kElementGuiInput) ||
                                !LabelGuiPin(node->descriptor->tableB, kElementGuiOutput)))
    return 0;
  return id;
}

inline constexpr int kSampleUserInterfaceView = 1;

// The component `component` moved by `shift` from where it stands in the user-interface view
// (view 1), as a user drags it there.
inline void MoveInUserInterface(EngineInstance& instance, int component, POINT shift) {
  ViewTransform moved{};
  tolq::SetTranslateTransform(&moved, shift.x, shift.y);
  instance.SetElementTransform(component, kSampleUserInterfaceView, &moved);
}

// The user-interface view (view 1) as a user arranges it: the application window `window`,
// placed there as `placed`, enlarged by its frame to `arranged`, and the component
// `component` moved by `shift` from where it stands.
inline void ArrangeInWindow(EngineInstance& instance, int window, const RECT& placed, const RECT& arranged,
                            int component, POINT shift) {
  float from[6] = {float(placed.left), float(placed.top), 0.0f, float(placed.right), float(placed.bottom), 1.0f};
  float to[6] = {float(arranged.left), float(arranged.top), 0.0f, float(arranged.right), float(arranged.bottom), 1.0f};
  ViewTransform enlarged{};
  tolq::SetBoxTransform(&enlarged, from, to);
  instance.SetElementTransform(window, kSampleUserInterfaceView, &enlarged);
  MoveInUserInterface(instance, component, shift);
}

// Adds and places the two elements and connects plain ones; false when any step fails.
inline bool AddSampleElements(EngineInstance& instance, SampleElements* out,
                              SampleComponents components = SampleComponents::kWiredPlain) {
  if (components == SampleComponents::kViewsOnly) {
    int ids[2] = {};
    for (int i = 0; i < 2; ++i) {
      const ComponentNode* node = PlaceSampleComponent(instance, kSampleViewFile, kSamplePlaces[i]);
      if (!node)
        return false;
      ids[i] = node->elementId;
    }
    *out = SampleElements{ids[0], ids[1]};
    return true;
  }
  int ids[2] = {};
  for (int i = 0; i < 2; ++i) {
    int identity = 0;
    if (CreateElementOf(instance, CLSID_TolqTestLib, TESTLIB_PLAIN, &ids[i], &identity) != ENGINE_OK)
      return false;
    ComponentNode* node = FindNode(instance, ids[i]);
    if (!node)
      return false;
    node->x = kSamplePlaces[i].x;
    node->y = kSamplePlaces[i].y;
    tolq::editor::UpdateNodeRect(node);
  }
  ComponentNode* source = FindNode(instance, ids[0]);
  ComponentNode* target = FindNode(instance, ids[1]);
  const InfoRecord* info = instance.GetInfo();
  const ComponentRecord root{info->firstNode, info->root};
  const int middle = (source->rect.right + target->rect.left) / 2;
  const POINT route[] = {{source->rect.right, source->y},
                         {middle, source->y},
                         {middle, target->y},
                         {target->rect.left, target->y}};
  if (!tolq::editor::CreateConnection(&root, source, kSampleOutput, target, kSampleInput, route, 4))
    return false;
  if (instance.Connect(ids[0], kSampleOutput, ids[1], kSampleInput) != ENGINE_OK)
    return false;
  *out = SampleElements{ids[0], ids[1]};
  return true;
}

// A new diagram with its editor element and the sample elements, saved to `path`.
inline bool WriteSampleDiagramFile(const std::string& path,
                                   SampleComponents components = SampleComponents::kWiredPlain) {
  SystemService* service = tolq::GetSystemService();
  EngineInstance* instance = nullptr;
  if (!service || service->NewDiagram(path.c_str(), &instance) != ENGINE_OK || !instance)
    return false;
  int editorId = 0;
  int second = 0;
  bool written = CreateElementOf(*instance, kSampleEditorClsid, 1, &editorId, &second) == ENGINE_OK;
  int32_t setup[4] = {editorId, second, 1, 1};
  BSTMESSAGE editorSetup{STDMSG_ELEMENTDATA, nullptr, 0, setup};
  instance->SendToElement(editorId, &editorSetup);
  // A size of its own, and pins drawn as lines: the style a user picks to see the
  // diagram's frame and pins.
  if (const InfoRecord* info = instance->GetInfo(); info && info->root && info->root->descriptor) {
    info->root->rect = kSampleExtent;
    info->root->descriptor->pinStyle = PINSTYLE_LINE;
  }
  // Attached once, as the program attaches every diagram it shows: the editor takes its
  // place from the diagram's symbol, so that a diagram opened from this file is unchanged.
  GUIMESSAGE attach{GUIMSG_ATTACHHOST, nullptr, instance->GetId(), nullptr};
  instance->SendGuiMessage(&attach);
  SampleElements elements;
  written = written && AddSampleElements(*instance, &elements, components) && instance->Save(path.c_str()) == ENGINE_OK;
  instance->Release();
  return written;
}

// Everything the diagram's top level holds that a save must keep, one line per node,
// connection and wire: element ids, library and type, places, routes and delivery order.
inline std::string DescribeDiagram(EngineInstance& instance) {
  std::string text;
  char line[256];
  const InfoRecord* info = instance.GetInfo();
  for (const ComponentNode* node = info ? info->firstNode : nullptr; node; node = node->next) {
    DWORD clsid[4] = {};
    instance.GetComponentClsid(clsid, node->identity, node->kind);
    std::snprintf(line, sizeof line, "node %d kind %d class %08lx-%08lx type %d at %d,%d rect %ld,%ld,%ld,%ld turn %d\n",
                  node->elementId, node->kind, clsid[0], clsid[3], instance.GetComponentNumber(node->identity),
                  node->x, node->y, node->rect.left, node->rect.top, node->rect.right, node->rect.bottom,
                  node->rotation);
    text += line;
    for (int pin = 0; node->outputLists && pin < node->outputListCount; ++pin)
      for (const ConnectionNode* c = node->outputLists[pin]; c; c = c->next) {
        const int target = c->target ? c->target->elementId : -1;
        int order = -1;
        instance.GetConnectionInfo(node->elementId, c->sourcePin, target, c->targetPin, &order);
        std::snprintf(line, sizeof line, "  wire %d.%d -> %d.%d format %d order %d route", node->elementId,
                      c->sourcePin, target, c->targetPin, c->format, order);
        text += line;
        for (int i = 0; i < c->pointCount; ++i)
          text += " " + std::to_string(c->points[i].x) + "," + std::to_string(c->points[i].y);
        text += "\n";
      }
  }
  return text;
}

// The bytes of a file; empty when it cannot be read (shared with a program that saves it).
inline std::vector<char> FileBytes(const std::string& path) {
  const std::string text = ReadText(path);
  return std::vector<char>(text.begin(), text.end());
}

inline std::string TempPath(const char* name) {
  char folder[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, folder);
  return std::string(folder) + name;
}

}  // namespace tolq::testing
