// The replacement waiting to happen in an editing view: a replace request (GUI message 41 from
// a host or a component), the "replace component" command or a copy dropped over a component
// names what is to be replaced and the instance the new component comes from; the
// replacement itself runs when the engine's send is done.
#pragma once
#include <windows.h>

#include <array>
#include <cstdint>
#include <vector>

#include "base/Handles.h"
#include "engine/include/TolqEngine.h"

namespace tolq::editor {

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

class PendingReplacement {
 public:
  PendingReplacement() = default;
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

 private:
  void LookUpSource();

  ReplacementRequest request_;
  tolq::ComPtr<EngineInstance> source_;
  std::vector<int> occurrence_;
};

}  // namespace tolq::editor
