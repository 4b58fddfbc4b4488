// The run view element: the editor element of a diagram that runs directly, and the base
// of the editing classes. It holds the diagram's engine instance and routes messages
// between the diagram's components and the enclosing diagram's editor by level.
//
// Inputs: 3 component messages (OnEditInput0), 4 set-up records (OnEditInput1).
// Outputs: 0 standard, 1 GUI messages down to the components, 2 GUI message records up to
// input 3 of the enclosing diagram's editor.
#pragma once
#include <cstddef>
#include <cstdint>

#include "framework/ElemObjectUI.h"
#include "base/Handles.h"
#include "engine/include/TolqEngine.h"

namespace tolq::editor {

// The element id of the editor element on every level of a diagram.
inline constexpr int kEditorElementId = 1;
inline constexpr int kEditorOutputUp = 2;

// The identity of the diagram's own node, compared word by word with component nodes.
struct DiagramIdentity {
  int elementId;
  int identity;
};

// The set-up message on input 4: introduces a sub-diagram's editor to its instance.
struct SetupRecord {
  int message;                   // kSetupMessage
  int instanceId;
  int level;                     // the level of the editor addressed
  ComponentNode* diagramRecord;  // the node whose sub-diagram this level shows
};
static_assert(sizeof(SetupRecord) == 16 && offsetof(SetupRecord, diagramRecord) == 12);
inline constexpr int kSetupMessage = 1;

// A container window announced by the components, with its 32-bit level word (the
// record that GUI message 33 hands on).
struct ContainerRecord {
  int32_t level;
  HWND window;
};
static_assert(sizeof(ContainerRecord) == 8 && offsetof(ContainerRecord, window) == 4);

struct ContainerEntry {
  ContainerRecord record{};
  bool active = false;
};
// Object flags of a level-1 editor whose diagram shows in panel 1 or panel 2 of the
// enclosing one.
inline constexpr int kPanel1Flags = 4;
inline constexpr int kPanel2Flags = 768;

}  // namespace tolq::editor

class CElemObjectUIEditRun : public CElemObjectUI {
 public:
  CElemObjectUIEditRun();
  ~CElemObjectUIEditRun() override;

  HRESULT UnpackData() override;
  void OnStandardMessage(BSTMESSAGE* msg) override;
  void OnGUIMessage(GUIMESSAGE* msg) override;

  // Slots added by the run view, in this order.
  // The set-up message (input 4).
  virtual void OnEditInput1(void* data);
  // Component messages (input 3), routed by level.
  virtual void OnEditInput0(void* data);
  // Ends a tracking operation of the view; the run view tracks nothing.
  virtual void CancelTracking(int view) {}

  void IN_EditInput0(void* data) { OnEditInput0(data); }
  void IN_EditInput1(void* data) { OnEditInput1(data); }

  EngineInstance* Instance() const { return instance_.get(); }
  const tolq::editor::ContainerEntry& Container(int index) const { return containers_[index]; }

 protected:
  // Holds `instance` (one added reference) in place of the previous one.
  void HoldInstance(EngineInstance* instance);
  // The diagram record: the node whose two identity words name the shown diagram.
  void SetDiagramRecord(ComponentNode* record) { diagramRecord_ = record; }
  ComponentNode* DiagramRecord() const { return diagramRecord_; }
  tolq::editor::DiagramIdentity Diagram() const {
    return diagramRecord_ ? tolq::editor::DiagramIdentity{diagramRecord_->elementId, diagramRecord_->identity}
                          : tolq::editor::DiagramIdentity{};
  }
  ComponentRecord* RootRecord() const { return root_; }
  void ActivateContainer(int index) { containers_[index].active = true; }
  // Introduces the editors of the sub-diagrams below the record's diagram to the instance.
  void RunSetup(const tolq::editor::SetupRecord& setup);
  // Output 2: up to the editor of the enclosing diagram.
  void SendUp(const GUIMESSAGE& msg);
  // GUI message 40 up: the three view records side by side (views 0, 1, 2), as the
  // enclosing editor reads them.
  void ReportViewRecords();
  // Output 1: down to the components, optionally renumbered.
  void SendDown(const GUIMESSAGE& msg, int renumbered = 0);
  // Resets a view-1 object scale that has run away (above 1e8 in x or y) to 1.0.
  void GuardViewScale();
  // The instance of an attach record (GUI 12) held; at level 0 the sub-diagrams' editors are
  // introduced to it. False when no instance could be held.
  bool AttachInstance(const GUIMESSAGE* msg);

 private:
  static const OBJ_PROC kInputs[2];

  // Messages 33, 34, 58 and 59 from the components: up at the own level, down one level
  // deeper, else dropped.
  void RouteComponentContainerMessage(GUIMESSAGE* msg);
  // GUI 46 {46, 0, j, level} for every child window of `window`.
  void SendChildRestores(HWND window, void* levelPointer);
  void StoreContainer(int index, const GUIMESSAGE* msg);
  // Holds the instance of `instanceId` from the system service; false without one.
  bool HoldInstanceById(int instanceId);
  // The user-interface view's transform, composed afresh from its base and object parts.
  ViewTransform* ComposeView1Transform();
  void SendTransformAndChange(int view, ViewTransform* transform);
  // Container messages 55 and 60 from the components.
  void AnnouncePanel(int index, GUIMESSAGE* msg);
  void AttachHost(GUIMESSAGE* msg);

  tolq::ComPtr<EngineInstance> instance_;
  ComponentRecord* root_ = nullptr;
  ComponentNode* diagramRecord_ = nullptr;
  tolq::editor::ContainerEntry containers_[2];
  short sentLevel_ = 0;   // the level that GUI 46 points to
};
