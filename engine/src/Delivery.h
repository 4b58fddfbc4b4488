// Message delivery: the stack of delivery contexts, the loop guard, and the walk of the
// fan-out tables (MessageEngine::RouteOutput and every host-started delivery end here).
//
// Deliveries are synchronous and nest strictly, so the context of the delivery at nesting
// depth d is slot d of one process-wide array: pushing and popping moves a pointer to the
// innermost slot, and a context stays valid while every delivery nested inside it runs.
//
// The short path, compiled into the message engine's two entries (MessageEngine::RouteOutput
// and the direct path's route entry, TolqDirect.h): the receiving element of the innermost
// delivery routes (the context names it, so no search), the fan-out table is current, and
// the instance has nothing that asks for the full path (closed, dying, a log option that
// records deliveries). Each hop goes to the element's direct handler when it has one, else
// through ITolqDll. Everything else goes the full way, out of line.
#pragma once
#include <climits>
#include <memory>
#include <vector>

#include "Instance.h"
#include "Model.h"
#include "TolqDirect.h"
#include "TolqEngine.h"

namespace tolq::engine {

// The engine's context of one delivery; the SCPU part is what the element sees. A slot
// keeps its level part (level, instance, level number and chain) while later deliveries at
// the same depth stay on that level; ForgetLevel clears it when the diagram dies.
struct DeliveryContext {
  SCPU scpu;
  std::uintptr_t receiver;  // the direct path's word of the delivery (DirectDelivery)
  Instance* instance;
  Diagram* level;
  Element* target;  // the receiving element: the source of what it routes
  // The level whose part the slot holds while its instance takes the short path; cleared
  // when the instance leaves it (closed, dying, logging) or the level dies.
  const Diagram* cached;
};
static_assert(offsetof(DeliveryContext, scpu) == 0);
// A direct element reads the innermost slot as its DirectDelivery head.
static_assert(offsetof(DeliveryContext, scpu) == offsetof(DirectDelivery, scpu));
static_assert(offsetof(DeliveryContext, receiver) == offsetof(DirectDelivery, receiver));

class Dispatcher {
 public:
  // Nesting depth that is never exceeded, whatever the thresholds say (protects the stack).
  static constexpr int kDepthLimit = 1024;
  static constexpr int kDefaultMaxDepth = 256;
  static constexpr int kDefaultMaxDeliveries = 1000000;
  static constexpr int kStoppedBudget = INT_MIN / 2;  // the delivery budget of a stopped call
  static constexpr int kNoElement = INT_MIN;          // the element id of slot 0
  // The element id of a direct delivery: the element knows its own (it was told when it was
  // connected) and writes it into the context it takes (PopContext). Until then no
  // MessageEngine::RouteOutput takes the context as the innermost one's without a search.
  static constexpr int kDirectElement = INT_MIN + 1;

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

  static Dispatcher& Get() { return instance_; }

  bool InCall() const { return calls_ > 0; }
  int depth() const { return static_cast<int>(top_ - contexts_); }
  // The context of the running delivery at nesting depth 1..depth().
  const DeliveryContext* ContextAt(int d) const { return d >= 1 && d <= depth() ? &contexts_[d] : nullptr; }

  // One delivery to input `input` of an elementary element; false when it was dropped.
  bool Deliver(Instance& instance, Diagram& level, Element& target, int input, void* data, int size);
  // Routes output `output` of `source`, an element of `level`.
  [[gnu::always_inline]] inline void Route(Instance& instance, Diagram& level, Element& source, int output, void* data, int size);
  // MessageEngine::RouteOutput: `ctx` must be a context of a delivery that is running. The
  // usual case, the receiving element of the innermost delivery routing, takes no search.
  [[gnu::always_inline]] inline HRESULT RouteOutput(SCPU* ctx, int elementId, int output, void* data, int size);
  // The same for the direct path: the element checked that the innermost delivery is its own
  // and not routing.
  [[gnu::always_inline]] inline void RouteDirect(int output, void* data, int size);
  // Where a direct element reads the innermost delivery.
  DirectDelivery* const* CurrentDelivery() { return reinterpret_cast<DirectDelivery* const*>(&top_); }

  // Keeps something alive until the outermost call has returned.
  void Retire(std::unique_ptr<FanOutSet> set) { retiredTables_.push_back(std::move(set)); }
  void Retire(std::unique_ptr<Element> element) { retiredElements_.push_back(std::move(element)); }
  void RetireInstance(Instance* instance) { dyingInstances_.push_back(instance); }
  void RunDeferredWork();
  // `level` is going away: no idle slot may keep it.
  void ForgetLevel(const Diagram* level);
  // `instance` takes the full path from now on: no slot may send its deliveries the short way.
  void ForgetShortPath(const Instance* instance);

  // A wiring or the path of an instance changed: no fan-out table is current for the short
  // path until it has been looked at again.
  void NewRouteStamp() {
    if (++routeStamp_ == 0)
      routeStamp_ = 1;  // 0 is the stamp of no table
  }

  // Thresholds of the loop guard (0 = default).
  void SetThresholds(int maxDepth, int maxDeliveries);
  int hardDepthCap() const { return hardCap_; }

 private:
  constexpr Dispatcher() : contexts_{} {
    for (int d = 0; d <= kDepthLimit + 1; ++d) {
      contexts_[d].scpu.magic = d > 0 ? SCPU_MAGIC : 0;
      contexts_[d].scpu.depth = d;
      contexts_[d].scpu.elementId = d > 0 ? 0 : kNoElement;
    }
  }
  static Dispatcher instance_;

  DeliveryContext* FindContext(SCPU* ctx);
  bool PassLoopGuard(Instance& instance, int depth);
  void EndOutermostCall();
  FanOutSet& RebuildFanOut(Instance& instance, const Diagram& level, Element& source);
  void EnterLevel(DeliveryContext& c, Instance& instance, Diagram& level);
  // Deliver when the next slot does not hold `level` for the short path.
  bool DeliverEntering(Instance& instance, Diagram& level, Element& target, int input, void* data, int size);
  void LogInput(Instance& instance, const Diagram& level, const Element& target, int input);
  // Deliver for an instance on the full path: closed, dying or logging.
  bool DeliverFully(Instance& instance, Diagram& level, Element& target, int input, void* data, int size);
  // The delivery itself, once the target takes it, with every check.
  bool Run(Instance& instance, Diagram& level, Element& target, int input, void* data, int size, bool logInput);
  // The loop guard's look once the budget is spent: false drops the delivery.
  bool PassBudget(Instance& instance);
  // One hop of a fan-out of `instance`; null: of the innermost delivery's, which routes (read
  // only off the short path, so that the walk keeps nothing for it across the hops). `c` is
  // the slot after the routing delivery's.
  [[gnu::always_inline]] inline void DeliverHop(Instance* instance, DeliveryContext* c, const Hop& hop, void* data,
                                                int size);
  // Hands the delivery to the target in slot `c`, the one after the innermost, which is the
  // innermost while it runs:
  // to `handler` on the direct path, else through ITolqDll.
  [[gnu::always_inline]] inline void Hand(DeliveryContext* c, Element& target, DirectHandler handler, int input,
                                          void* data, int size);
  // The slot after the innermost becomes the innermost: a step in one instruction that
  // changes top_ in memory, so that a walk needs no register for the slot of its hops (the
  // compiler would keep it on the stack).
  [[gnu::always_inline]] void EnterNextSlot() {
    asm("addl %1, %0" : "+m"(top_) : "i"(sizeof(DeliveryContext)));
  }
  // The two halves of Hand; the input is read only by the one that passes it on.
  [[gnu::always_inline]] inline void HandDirect(DeliveryContext* c, Element& target, DirectHandler handler,
                                                void* data);
  [[gnu::always_inline]] inline void HandThroughCom(DeliveryContext* c, Element& target, int input, void* data,
                                                    int size);
  // The hops from `first` up to the one with no target.
  [[gnu::always_inline]] inline void Walk(Instance* instance, const Hop* first, void* data, int size);
  // Route when the source's table is missing or old, or the instance takes the full path.
  void RouteOtherwise(Instance& instance, Diagram& level, Element& source, int output, void* data, int size);
  // Route for the receiving element of the innermost delivery, slot `c`.
  [[gnu::always_inline]] inline void RouteInnermost(DeliveryContext* c, int output, void* data, int size);
  void RouteOtherwiseInnermost(DeliveryContext* c, int output, void* data, int size);
  void LogOutput(Instance& instance, const Diagram& level, const Element& source, int output);
  // Route with the log options of the instance (and the checks of a closed one).
  void RouteLogged(Instance& instance, Diagram& level, Element& source, int output, void* data, int size);
  HRESULT RouteFromOuterContext(SCPU* ctx, int elementId, int output, void* data, int size);

  DeliveryContext* top_ = &contexts_[0];   // the innermost running delivery; slot 0: none
  DeliveryContext* depthGuard_ = &contexts_[kDefaultMaxDepth];  // the slot of the depth threshold
  DeliveryContext* highWater_ = &contexts_[0];  // the deepest slot ever used
  // What a fan-out table found current for the short path carries; one for every instance, so
  // that a route reads it without its instance.
  unsigned routeStamp_ = 1;
  int calls_ = 0;
  int maxDepth_ = kDefaultMaxDepth;
  int maxDeliveries_ = kDefaultMaxDeliveries;
  int hardCap_ = 2 * kDefaultMaxDepth;
  int deliveriesLeft_ = kDefaultMaxDeliveries;  // before the loop guard: max - deliveries of the outermost call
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

// Logs a flow that left the level of its source for another one, across component
// boundaries.
void LogCrossing(Instance& instance, const Diagram& from, const Hop& hop);

// ---- The hot path, compiled into the message engine's entries ---------------------------

// A mark set or cleared in one instruction that changes the word in memory (the compiler
// otherwise loads, changes and stores it, three on every route).
[[gnu::always_inline]] inline void SetMarks(std::uintptr_t& word, std::uintptr_t marks) {
  asm("orl %1, %0" : "+m"(word) : "ri"(marks));
}
[[gnu::always_inline]] inline void ClearMarks(std::uintptr_t& word, std::uintptr_t marks) {
  asm("andl %1, %0" : "+m"(word) : "ri"(~marks));
}

void Dispatcher::DeliverHop(Instance* routing, DeliveryContext* c, const Hop& hop, void* data, int size) {
  // Between hops the routing delivery is the innermost again, and its slot keeps its instance.
  const auto instance = [&]() -> Instance& { return routing ? *routing : *top_->instance; };
  Element& target = *hop.target;
  // A slot holds its level only up to the depth threshold, so the depth needs no check here.
  if (!target.deliveryTarget || c->cached != hop.level) [[unlikely]] {
    if (&target == &TopLevelExit())
      instance().LeaveTopLevel(hop.input, data, size);
    else
      DeliverEntering(instance(), *hop.level, target, hop.input, data, size);
    return;
  }
  if (--deliveriesLeft_ < 0 && !PassBudget(instance())) [[unlikely]]
    return;
  if (const DirectHandler handler = hop.handler) [[likely]]
    HandDirect(c, target, handler, data);
  else
    HandThroughCom(c, target, hop.input, data, size);
}

void Dispatcher::Hand(DeliveryContext* c, Element& target, DirectHandler handler, int input, void* data, int size) {
  if (handler)
    HandDirect(c, target, handler, data);
  else
    HandThroughCom(c, target, input, data, size);
}

void Dispatcher::HandDirect(DeliveryContext* c, Element& target, DirectHandler handler, void* data) {
  void* const element = target.direct.element;  // read before the slot is written
  c->scpu.elementId = kDirectElement;  // a constant: no load of the target's id
  c->target = &target;
  c->receiver = reinterpret_cast<std::uintptr_t>(element);
  EnterNextSlot();  // c
  handler(element, data);
  if (c->receiver & kDirectTaken) [[unlikely]]
    target.direct.contextLost(target.direct.element);
  top_ = c - 1;
}

void Dispatcher::HandThroughCom(DeliveryContext* c, Element& target, int input, void* data, int size) {
  c->scpu.elementId = target.id;
  c->receiver = 0;  // no direct element may take this delivery for its own
  c->target = &target;
  EnterNextSlot();  // c
  target.deliveryTarget->DeliverMessage(&c->scpu, target.id, input, data, size);
  --top_;  // nested deliveries leave top_ as they found it: `c` again
}

void Dispatcher::Walk(Instance* instance, const Hop* first, void* data, int size) {
  // Every hop leaves the routing delivery the innermost again: the next slot stays the same.
  DeliveryContext* const next = top_ + 1;
  for (const Hop* hop = first; hop->target; ++hop)
    DeliverHop(instance, next, *hop, data, size);
}

void Dispatcher::Route(Instance& instance, Diagram& level, Element& source, int output, void* data, int size) {
  // A table carries the stamp only while it is current and its instance takes the short path.
  const FanOutSet* set = source.fanOut;
  if (set->stamp != routeStamp_) [[unlikely]]
    return RouteOtherwise(instance, level, source, output, data, size);
  if (static_cast<unsigned>(output) < set->outputs)
    Walk(&instance, set->firsts[output], data, size);
}

void Dispatcher::RouteInnermost(DeliveryContext* c, int output, void* data, int size) {
  const FanOutSet* set = c->target->fanOut;
  if (set->stamp != routeStamp_) [[unlikely]]
    return RouteOtherwiseInnermost(c, output, data, size);
  if (static_cast<unsigned>(output) < set->outputs)
    Walk(nullptr, set->firsts[output], data, size);
}

HRESULT Dispatcher::RouteOutput(SCPU* ctx, int elementId, int output, void* data, int size) {
  // Slot 0 never runs a delivery: its element id matches no element.
  if (ctx != &top_->scpu || ctx->elementId != elementId) [[unlikely]]
    return RouteFromOuterContext(ctx, elementId, output, data, size);
  // A delivery is running, so the call that started it is still open: no Call here.
  RouteInnermost(top_, output, data, size);
  return S_OK;
}

void Dispatcher::RouteDirect(int output, void* data, int size) {
  // While it routes, the delivery is no longer the element's to route with (nested sends of
  // the element find no context, as on the COM path).
  DeliveryContext* const c = top_;
  SetMarks(c->receiver, kDirectRouting);
  RouteInnermost(c, output, data, size);
  ClearMarks(c->receiver, kDirectRouting);  // the innermost again once the walk is done
}

}  // namespace tolq::engine
