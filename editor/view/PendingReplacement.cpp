#include "view/PendingReplacement.h"

#include <algorithm>
#include <utility>

#include "engine/include/TolqMessages.h"
#include "framework/EngineServices.h"

namespace tolq::editor {
namespace {

// The deepest id path of an occurrence that is followed.
constexpr int kMaxOccurrenceDepth = 64;
// More occurrences than this in one request are taken for a damaged record.
constexpr int kMaxOccurrences = 65536;
// The state of a request that a component sent: its instance is closed afterwards.
constexpr int kStateFromComponent = 1;
// wParam of the close request to the instance a component's replacement came from.
constexpr int kCloseFromReplacement = 4;

}  // namespace

void PendingReplacement::Store(const Gui41Record& record) {
  ReplacementRequest pending;
  pending.active = true;
  pending.state = record.state;
  pending.instanceId = record.sourceInstanceId;
  if (record.target) {
    pending.hasTarget = true;
    std::copy_n(reinterpret_cast<const int32_t*>(record.target), pending.target.size(), pending.target.begin());
  } else if (record.paths && record.pathLengths && record.count > 0 && record.count <= kMaxOccurrences) {
    for (int i = 0; i < record.count; ++i) {
      const int depth = record.pathLengths[i];
      if (!record.paths[i] || depth <= 0 || depth > kMaxOccurrenceDepth)
        continue;   // an occurrence that cannot be followed is left out
      pending.paths.emplace_back(record.paths[i], record.paths[i] + depth);
    }
  }
  request_ = std::move(pending);
  LookUpSource();
}

void PendingReplacement::LookUpSource() {
  SystemService* system = tolq::GetSystemService();
  if (!system)
    return;
  EngineInstance* found = nullptr;
  if (request_.instanceId > 0)
    system->GetObjectById(request_.instanceId, &found);
  const auto lookup = tolq::ComPtr<EngineInstance>::Adopt(found);
  if (found != source_.get())
    source_ = lookup;   // holds its own reference; the lookup's goes with `lookup`
}

void PendingReplacement::Arm(int elementId, tolq::ComPtr<EngineInstance> source) {
  Arm(elementId);
  request_.instanceId = source ? source->GetId() : 0;
  source_ = std::move(source);
}

void PendingReplacement::Arm(int elementId) {
  request_ = ReplacementRequest{};
  request_.hasTarget = true;
  request_.target[0] = elementId;
}

bool PendingReplacement::TakeTurn() {
  if (!request_.active)
    return false;
  request_.active = false;
  return true;
}

std::vector<std::vector<int>> PendingReplacement::TakePaths() {
  std::vector<std::vector<int>> paths = std::move(request_.paths);
  request_.paths.clear();
  return paths;
}

void PendingReplacement::End() {
  if (source_) {
    if (request_.state == kStateFromComponent) {
      BSTMESSAGE close{STDMSG_CLOSE, nullptr, kCloseFromReplacement, nullptr};
      source_->SendToRoot(&close);
    }
    source_.reset();
  }
  request_ = ReplacementRequest{};
}

void PendingReplacement::Forget() {
  source_.reset();
  request_ = ReplacementRequest{};
}

}  // namespace tolq::editor
