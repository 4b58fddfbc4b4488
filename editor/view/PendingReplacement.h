// The replacement of components in an editing view: a replace request (GUI message 41 from a
// host or a component), the "replace component" command or a copy dropped over a component
// names what is to be replaced and the instance the new component comes from; the
// replacement runs when the engine's send is done, or at once for the command and the drop.
// One component is replaced by the component of a file or the copy buffer, or every
// occurrence of a type in the diagram's hierarchy; the new component takes the old one's
// place, and each connection follows the pin of the same rank on the same side with the same
// format (a connection without such a pin is dropped).
#pragma once
#include <windows.h>

#include <array>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "ConnectionModel.h"
#include "PinMatching.h"
#include "base/Handles.h"
#include "engine/include/TolqEngine.h"

namespace tolq::editor {

class ConnectionRerouting;

// What a replace request asked for: whether one waits, its state, a copy of the target's
// 64-byte record (word 0 its element id) or the id paths of every occurrence from the diagram
// down, and the instance id of the copy the new component comes from.
struct ReplacementRequest {
  bool active = false;
  int state = 0;
  bool hasTarget = false;
  std::array<int32_t, 16> target{};
  int instanceId = 0;
  std::vector<std::vector<int>> paths;
};

// What the replacement needs from the editing view it serves.
class ReplacementHost {
 public:
  virtual EngineInstance* ReplacingInstance() = 0;
  // The shown diagram's record and its components by element id.
  virtual ComponentRecord* ReplacingRoot() = 0;
  virtual ComponentNode* ShownComponent(int elementId) = 0;
  // Sends a private host message to the view-0 window (the progress display, the changes).
  virtual LRESULT NotifyHost(UINT message, WPARAM wParam, LPARAM lParam) = 0;
  // A running diagram returns to edit mode before it changes.
  virtual void LeaveRunMode() = 0;
  // The selection records: whether any stand; a component's forgotten (their marks drawn
  // again, the selection published); every mark of the diagram view cleared.
  virtual bool AnySelected() = 0;
  virtual void ForgetSelectionOf(const ComponentNode* node) = 0;
  virtual void UnmarkDiagram() = 0;
  // A new component entered `record`: the diagram takes the generic formats it brings and its
  // generic pins are wired.
  virtual void AdoptGenericPins(ComponentRecord* record, ComponentNode* node) = 0;
  // A new component of the shown diagram is set up as a placed one is (from the copy buffer
  // or from a file) at `place`; `identified` is called once it knows the instance it lives in.
  virtual void SetUpShownComponent(ComponentNode* node, bool fromCopy, POINT place,
                                   const std::function<void()>& identified) = 0;
  // A new component that took the place of an occurrence `depth` levels down (1: in the
  // shown diagram) is set up for its level at `place`, the engine's cursor in that level;
  // `identified` as above.
  virtual void SetUpOccurrence(ComponentNode* node, int depth, POINT place,
                               const std::function<void()>& identified) = 0;
  // The area of a route is drawn again in the diagram and its overview.
  virtual void InvalidateRoute(const RECT& bounds) = 0;
  // The diagram changed under its picks: they are registered again and view 0 drawn again.
  virtual void ReplacementShown() = 0;

 protected:
  ~ReplacementHost() = default;
};

class PendingReplacement {
 public:
  // Connections are routed afresh by `rerouting`, which must outlive the replacement.
  PendingReplacement(ReplacementHost& host, ConnectionRerouting& rerouting) : host_(host), rerouting_(rerouting) {}
  PendingReplacement(const PendingReplacement&) = delete;
  PendingReplacement& operator=(const PendingReplacement&) = delete;

  const ReplacementRequest& Request() const { return request_; }
  bool Waiting() const { return request_.active; }
  // The instance the new component is taken from (null: the copy buffer).
  EngineInstance* Source() const { return source_.get(); }

  // Keeps its own copy of a replace request (damaged occurrence paths are left out) and looks
  // up the instance it names.
  void Store(const Gui41Record& record);
  // The one component `elementId` is to be replaced at once: by the component of `source`, or
  // (without one) by the copy buffer's with the source kept as it is.
  void Arm(int elementId, tolq::ComPtr<EngineInstance> source);
  void Arm(int elementId);
  // Takes the waiting request's turn: true once for each stored request.
  bool TakeTurn();
  // The occurrence paths of a type-wide replacement, handed over once.
  std::vector<std::vector<int>> TakePaths();
  // The replacement ended: a component's request (state 1) closes the instance it came from;
  // everything is forgotten.
  void End();
  // The request, or the request and the source, forgotten without closing anything.
  void ForgetRequest() { request_ = ReplacementRequest{}; }
  void Forget();

  // While every occurrence of a type is being replaced: the id path of the occurrence being
  // replaced (empty otherwise). Pin points of components elsewhere are then asked along it.
  const std::vector<int>& ReplacedOccurrence() const { return occurrence_; }
  void SetReplacedOccurrence(std::vector<int> path) { occurrence_ = std::move(path); }

  // Replaces the request's target, or without one every occurrence it names; with
  // `keepInstance` the source instance is not prepared again. True when replaced.
  bool Replace(bool keepInstance);
  // The engine's send is done: a waiting request is replaced, then the request ends.
  void SendDone();

 private:
  void LookUpSource();
  bool ReplaceOne(bool keepInstance);
  bool ReplaceEverywhere(bool keepInstance);
  // Puts the new component described by `description` in `record` at the place of `old`
  // and tells the host of the change; null when no node was made.
  ComponentNode* PutInPlace(ComponentRecord* record, const ComponentNode* old, const int* description);
  // The new component `made` of the shown diagram is wired to its generic pins and set up.
  void SetUpReplacing(ComponentRecord* record, ComponentNode* made, bool keep);
  // The collected connections of a replaced component follow the new one's pins (those
  // without a pin are dropped); all collected nodes are given back.
  void RewireReplaced(ComponentRecord* record, ComponentNode* made, const std::vector<RankedConnection>& ranked,
                      std::vector<CollectedConnection>& collected);
  // The collected connections go back into their lists unchanged.
  void RestoreConnections(ComponentRecord* record, std::vector<CollectedConnection>& collected);
  // The host's progress display.
  void ProgressRange(int from, int to);
  void ProgressPos(int percent);

  ReplacementHost& host_;
  ConnectionRerouting& rerouting_;
  ReplacementRequest request_;
  tolq::ComPtr<EngineInstance> source_;
  std::vector<int> occurrence_;
};

}  // namespace tolq::editor
