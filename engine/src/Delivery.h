// Message delivery: the stack of delivery contexts, the loop guard, and the walk of the
// fan-out tables (MessageEngine::RouteOutput and every host-started delivery end here).
//
// Deliveries are synchronous and nest strictly, so the context of the delivery at nesting
// depth d is slot d of one process-wide array: pushing and popping is an index change, and
// a context stays valid while every delivery nested inside it runs.
#pragma once
#include <memory>
#include <vector>

#include "Model.h"
#include "TolqEngine.h"

namespace tolq::engine {

class Instance;

// The engine's context of one delivery; the SCPU part is what the element sees.
struct DeliveryContext {
  SCPU scpu;
  Instance* instance;
  Diagram* level;
};
static_assert(offsetof(DeliveryContext, scpu) == 0);

class Dispatcher {
 public:
  // Nesting depth that is never exceeded, whatever the thresholds say (protects the stack).
  static constexpr int kDepthLimit = 1024;

  // Marks one engine call from outside; the outermost one ends the loop-guard window and
  // runs the deferred work (element releases, retired fan-out tables, dying instances).
  class Call {
   public:
    explicit Call(Dispatcher& d) : d_(d) { ++d_.calls_; }
    ~Call() {
      if (--d_.calls_ == 0)
        d_.EndOutermostCall();
    }
    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;

   private:
    Dispatcher& d_;
  };

  static Dispatcher& Get();

  bool InCall() const { return calls_ > 0; }
  int depth() const { return depth_; }
  // The context of the running delivery at nesting depth 1..depth().
  const DeliveryContext* ContextAt(int d) const { return d >= 1 && d <= depth_ ? &contexts_[d] : nullptr; }

  // One delivery to input `input` of an elementary element; false when it was dropped.
  bool Deliver(Instance& instance, Diagram& level, Element& target, int input, void* data, int size);
  // Routes output `output` of `source`, an element of `level`.
  void Route(Instance& instance, Diagram& level, Element& source, int output, void* data, int size);
  // MessageEngine::RouteOutput: `ctx` must be a context of a delivery that is running.
  HRESULT RouteOutput(SCPU* ctx, int elementId, int output, void* data, int size);

  // Keeps something alive until the outermost call has returned.
  void Retire(std::unique_ptr<FanOutSet> set) { retiredTables_.push_back(std::move(set)); }
  void Retire(std::unique_ptr<Element> element) { retiredElements_.push_back(std::move(element)); }
  void RetireInstance(Instance* instance) { dyingInstances_.push_back(instance); }
  void RunDeferredWork();

  // Thresholds of the loop guard (0 = default).
  void SetThresholds(int maxDepth, int maxDeliveries);
  int hardDepthCap() const { return hardCap_; }

 private:
  Dispatcher();
  DeliveryContext* FindContext(SCPU* ctx);
  bool PassLoopGuard(Instance& instance, int depth);
  void EndOutermostCall();
  const FanOutSet& FanOutOf(Instance& instance, const Diagram& level, Element& source);

  int depth_ = 0;
  int calls_ = 0;
  int maxDepth_ = 256;
  int maxDeliveries_ = 1000000;
  int hardCap_ = 512;
  int deliveries_ = 0;       // in the current outermost call
  bool asked_ = false;       // the loop callback was asked in this outermost call
  bool stopped_ = false;     // the callback said stop: drop the rest of this outermost call
  bool hardCapLogged_ = false;
  std::vector<std::unique_ptr<FanOutSet>> retiredTables_;
  std::vector<std::unique_ptr<Element>> retiredElements_;
  std::vector<Instance*> dyingInstances_;
  DeliveryContext contexts_[kDepthLimit + 2];
};

// Resolves the fan-out of every output of `source` across component boundaries, in wire
// order.
std::unique_ptr<FanOutSet> BuildFanOut(const Diagram& level, const Element& source, unsigned version);

}  // namespace tolq::engine
