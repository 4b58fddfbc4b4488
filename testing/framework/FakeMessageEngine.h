// Recording fake of the outside MessageEngine (TolqEngine.h), and SCPU contexts for tests.
// Included by FakeEngine.h.
#pragma once
#include <windows.h>

#include <deque>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

#include "FakeComObject.h"
#include "engine/include/TolqEngine.h"

namespace tolq::testing {

// An SCPU context as the engine would hand it to a delivery: the fixed 40-byte part with
// the record range at +32/+36 over 16-byte level records, outermost first.
class FakeScpuContext {
 public:
  // One record per enclosing level; word +12 of each record is the given element id.
  explicit FakeScpuContext(std::initializer_list<int> enclosingElementIds, int elementId = 0);
  explicit FakeScpuContext(std::vector<ScpuLevelRecord> records, int elementId = 0);
  FakeScpuContext(const FakeScpuContext&) = delete;
  FakeScpuContext& operator=(const FakeScpuContext&) = delete;

  SCPU* get() { return &context_; }
  const std::vector<ScpuLevelRecord>& Records() const { return records_; }

 private:
  void Point();
  SCPU context_{};
  std::vector<ScpuLevelRecord> records_;
};

class FakeMessageEngine : public FakeComObject<MessageEngine> {
 public:
  using RouteCallback = std::function<void(SCPU* ctx, int elementId, int output, void* data, int size)>;

  FakeMessageEngine();

  // Runs inside every RouteOutput after it is logged (for example to deliver back into the
  // sending element and test re-entrancy). Nested RouteOutput calls are logged in order.
  void OnRouteOutput(RouteCallback callback) { onRoute_ = std::move(callback); }
  // Depth of RouteOutput calls in progress (1 inside the callback of an outermost call).
  int RouteDepth() const { return depth_; }
  // A context owned by this fake (valid while it lives) with the given enclosing element ids.
  SCPU* MakeContext(std::initializer_list<int> enclosingElementIds, int elementId = 0);
  SCPU* MakeContext(std::vector<ScpuLevelRecord> records, int elementId = 0);

  TOLQ_FAKE_SLOT(RouteOutput)
  HRESULT STDMETHODCALLTYPE RouteOutput(SCPU* ctx, int elementId, int output, void* data,
                                        int size) override;

 private:
  RouteCallback onRoute_;
  int depth_ = 0;
  std::deque<std::unique_ptr<FakeScpuContext>> contexts_;
};

}  // namespace tolq::testing
