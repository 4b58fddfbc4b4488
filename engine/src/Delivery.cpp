/*
 * Carries data from an element's output along the wires to the inputs it reaches. BuildFanOut
 * flattens nested diagrams into one hop list per output, so routing walks a list instead of
 * searching wires; a list is rebuilt when its version differs from the instance's wiring version.
 * Each delivery uses the context slot just above top_, and Run charges it to a budget shared by
 * the whole outermost call. When that call ends, the budget is restored, and retired tables,
 * elements and dying instances are released.
 */
#include "Delivery.h"

#include <algorithm>

#include "EngineRes.h"
#include "EngineState.h"
#include "EngineTexts.h"
#include "Instance.h"

namespace tolq::engine {

namespace {

// Flattening stops at this nesting of boundary crossings (a wire loop through
// pass-through components would otherwise never end).
constexpr int kMaxCrossings = 64;

// Stands for a handler the element does not have: the framework drops such a delivery.
void __attribute__((thiscall)) IgnoreInput(void*, void*) {}

// The handler of `input` when the element takes the direct path, else null.
DirectHandler DirectHandlerOf(const Element& element, int input) {
  // Null means the element has no direct path at all. With one, a negative input turns into a huge
  // unsigned number and gets IgnoreInput, like an input past the table.
  const DirectElementSide& direct = element.direct;
  if (!direct.handlers)
    return nullptr;
  return static_cast<unsigned>(input) < direct.handlerCount ? direct.handlers[input] : &IgnoreInput;
}

// Appends the hops reached from one pin. Id 0 stands for the diagram's own boundary: as a source
// it is the diagram's inputs, as a destination its outputs. A wire from A into component C thus
// continues inside C from id 0, and a wire to id 0 in there continues in the parent from C's id,
// with the same pin number.
void Collect(const Diagram& level, int srcId, int srcPin, std::vector<Hop>& out, int crossings) {
  if (crossings > kMaxCrossings)
    return;
  std::vector<const Wire*> wires;
  for (const std::uint32_t position : level.wires.From(srcId))
    if (const Wire& w = level.wires[position]; w.srcPin == srcPin)
      wires.push_back(&w);
  // Delivery follows the wires' order value; the stable sort keeps wires of equal order in the
  // sequence From gave them.
  std::stable_sort(wires.begin(), wires.end(), [](const Wire* a, const Wire* b) { return a->order < b->order; });
  for (const Wire* w : wires) {
    if (w->dstId == 0) {
      if (level.owner)  // on at the parent level, from the component's output
        Collect(*level.parent, level.owner->id, w->dstPin, out, crossings + 1);
      else  // leaves the top level
        out.push_back(Hop{&TopLevelExit(), const_cast<Diagram*>(&level), w->dstPin, nullptr});
      continue;
    }
    Element* target = level.Find(w->dstId);
    if (!target)
      continue;
    if (target->kind == KIND_ELEMENTARY)
      out.push_back(Hop{target, const_cast<Diagram*>(&level), w->dstPin, DirectHandlerOf(*target, w->dstPin)});
    else if (target->inner)  // into the component, from its diagram input
      Collect(*target->inner, 0, w->dstPin, out, crossings + 1);
  }
}

// The element id of the component whose diagram `level` is; 0 at the top.
int SubCentre(const Diagram& level) { return level.owner ? level.owner->id : 0; }

int FormatOf(const PinTable& table, int pin) {
  return pin >= 0 && pin < table.count ? table.pins[pin].format : FORMAT_NONE;
}

}  // namespace

// Logged: from and to nesting depth, and the component and input where it arrives.
void LogCrossing(Instance& instance, const Diagram& from, const Hop& hop) {
  const Diagram& to = *hop.level;
  const NameRecord* target = hop.target->records->names();
  const PinTable& inputs = hop.target->records->descriptor()->tableA;
  instance.log().Add(LOGKIND_HIERARCHY, from.depth, to.depth, SubCentre(to), to.boundaryRecords.names()->name,
                     target->tableANames && hop.input < inputs.capacity ? target->tableANames[hop.input] : nullptr);
}

// Covers outputs 0 up to the highest wired one, each list closed by an empty hop. With two hops on
// output 0, none on 1 and one on 2, the lists start at 0, 3 and 4, and the table has six entries.
std::unique_ptr<FanOutSet> BuildFanOut(const Diagram& level, const Element& source, unsigned version) {
  auto set = std::make_unique<FanOutSet>();
  set->version = version;
  const int id = source.id;
  int outputs = 0;
  for (const std::uint32_t position : level.wires.From(id))
    outputs = std::max(outputs, level.wires[position].srcPin + 1);
  // Offsets first, because hops may move in memory while it grows; pointers are taken once it is
  // complete.
  std::vector<size_t> starts(outputs);
  for (int output = 0; output < outputs; ++output) {
    starts[output] = set->hops.size();
    Collect(level, id, output, set->hops, 0);
    set->hops.push_back(Hop{});
  }
  set->outputs = outputs;
  set->firsts.resize(outputs);
  for (int output = 0; output < outputs; ++output)
    set->firsts[output] = set->hops.data() + starts[output];
  return set;
}

constinit Dispatcher Dispatcher::instance_;

// Values of zero or less select the defaults. May be called during a delivery, so what is already
// spent still counts: with 400 of 1000 left, a new limit of 5000 leaves 4400.
void Dispatcher::SetThresholds(int maxDepth, int maxDeliveries) {
  maxDepth_ = maxDepth > 0 ? std::min(maxDepth, kDepthLimit) : kDefaultMaxDepth;
  const int delivered = maxDeliveries_ - deliveriesLeft_;
  maxDeliveries_ = maxDeliveries > 0 ? maxDeliveries : kDefaultMaxDeliveries;
  if (!stopped_)  // a stopped call keeps its spent budget
    deliveriesLeft_ = maxDeliveries_ - delivered;
  hardCap_ = std::min(2 * maxDepth_, kDepthLimit);
  depthGuard_ = &contexts_[maxDepth_];
  for (DeliveryContext* c = depthGuard_ + 1; c <= highWater_; ++c)
    c->cached = nullptr;  // deeper slots go the full way, which checks the depth
}

// Active slots are included, so the next delivery through any of them has to enter the level again
// and look at slowPath() anew.
void Dispatcher::ForgetShortPath(const Instance* instance) {
  for (DeliveryContext* c = contexts_ + 1; c <= highWater_; ++c)
    if (c->instance == instance)
      c->cached = nullptr;
}

// Only slots above top_ are cleared, since those up to top_ belong to deliveries still running. A
// new diagram could get the old one's address and would then match a stale cached pointer.
void Dispatcher::ForgetLevel(const Diagram* level) {
  for (DeliveryContext* c = top_ + 1; c <= highWater_; ++c) {
    if (c->level == level) {
      c->cached = nullptr;
      c->level = nullptr;
      c->instance = nullptr;
      c->scpu.instance = nullptr;
      c->scpu.first = c->scpu.last = nullptr;
    }
  }
}

// Prepares the slot for this level. cached is set only where the short path is allowed, and
// highWater_ has to cover each slot used, because the Forget methods and SetThresholds stop there.
void Dispatcher::EnterLevel(DeliveryContext& c, Instance& instance, Diagram& level) {
  c.instance = &instance;
  c.level = &level;
  c.scpu.instance = &instance;
  c.scpu.level = level.number;
  c.scpu.first = level.chain.data();
  c.scpu.last = level.chain.data() + level.chain.size();
  c.cached = instance.slowPath() || &c > depthGuard_ ? nullptr : &level;
  highWater_ = std::max(highWater_, &c);
}

// Short path: if the next slot was last entered for this same level, its fields still hold and
// EnterLevel is skipped. Repeated deliveries into one diagram at one depth therefore cost little
// more than Run.
bool Dispatcher::Deliver(Instance& instance, Diagram& level, Element& target, int input, void* data, int size) {
  if (!target.deliveryTarget || top_[1].cached != &level)
    return DeliverEntering(instance, level, target, input, data, size);
  return Run(instance, level, target, input, data, size, false);
}

bool Dispatcher::Run(Instance& instance, Diagram& level, Element& target, int input, void* data, int size,
                     bool logInput) {
  DeliveryContext* c = top_ + 1;
  // A stopped call has spent its budget: stopped_ is looked at only when the budget is out.
  if (--deliveriesLeft_ < 0 || c > depthGuard_) {
    if (stopped_ || !PassLoopGuard(instance, static_cast<int>(c - contexts_)) || stopped_)
      return false;
  }
  if (logInput && (instance.log().options() & LOGOPT_INPUTS))
    LogInput(instance, level, target, input);
  Hand(c, target, DirectHandlerOf(target, input), input, data, size);
  return true;
}

// Applies the guard as Run does, for the depth of the next delivery, but counts and delivers
// nothing.
bool Dispatcher::PassBudget(Instance& instance) {
  return !stopped_ && PassLoopGuard(instance, depth() + 1) && !stopped_;
}

bool Dispatcher::DeliverEntering(Instance& instance, Diagram& level, Element& target, int input, void* data,
                                 int size) {
  if (!target.deliveryTarget)
    return false;
  // The full way adds the stopped and accepting() tests and input logging.
  if (instance.slowPath())
    return DeliverFully(instance, level, target, input, data, size);
  EnterLevel(top_[1], instance, level);
  return Run(instance, level, target, input, data, size, false);
}

// Accepts only the start of an active slot. The address is checked as a number before anything is
// read through it, so a foreign pointer is never dereferenced; this relies on scpu being the first
// member of DeliveryContext.
DeliveryContext* Dispatcher::FindContext(SCPU* ctx) {
  const auto p = reinterpret_cast<uintptr_t>(ctx);
  const auto first = reinterpret_cast<uintptr_t>(&contexts_[1]);
  const auto last = reinterpret_cast<uintptr_t>(top_);
  if (top_ == contexts_ || p < first || p > last || (p - first) % sizeof(DeliveryContext) != 0)
    return nullptr;
  auto* c = reinterpret_cast<DeliveryContext*>(ctx);
  return c->scpu.magic == SCPU_MAGIC ? c : nullptr;
}

// Tells whether a delivery past the depth or budget limit may still go ahead. With a maxDepth_ of
// 100 and a hard cap of 200, depth 101 asks the host; if it agrees, depths up to 200 pass without
// another question and 201 is refused.
bool Dispatcher::PassLoopGuard(Instance& instance, int depth) {
  if (depth > hardCap_) {
    // The refusal repeats for each delivery that is too deep, but is logged once per outermost
    // call.
    if (!hardCapLogged_) {
      instance.log().AddError(LOGSEVERITY_COMPONENT, EngineText(IDS_ENGINE_LOOP_DEPTH).c_str());
      hardCapLogged_ = true;
    }
    return false;
  }
  // No question for an instance that isn't running, or after the first one: a spent budget is
  // simply refilled.
  if (!instance.running() || asked_) {
    if (deliveriesLeft_ < 0)
      deliveriesLeft_ = maxDeliveries_;
    return true;
  }
  asked_ = true;  // once per outermost call; the callback may deliver (std 4) re-entrantly
  const LoopWarningProc ask = Process().loopWarning;
  // Without a callback, or when it answers 0, the call is stopped.
  if (ask && ask() != 0) {
    deliveriesLeft_ = maxDeliveries_;
    return true;
  }
  stopped_ = true;
  // Has to be negative, because Run looks at stopped_ only once the budget or depth is exceeded.
  deliveriesLeft_ = kStoppedBudget;
  instance.log().AddError(LOGSEVERITY_COMPONENT, EngineText(IDS_ENGINE_LOOP).c_str());
  return false;
}

void Dispatcher::LogInput(Instance& instance, const Diagram& level, const Element& target, int input) {
  const NameRecord* names = target.records->names();
  const PinTable& inputs = target.records->descriptor()->tableA;
  instance.log().Add(LOGKIND_INPUT, SubCentre(level), input, FormatOf(inputs, input), names->name,
                     names->functionNames && input < inputs.capacity ? names->functionNames[input] : nullptr);
}

bool Dispatcher::DeliverFully(Instance& instance, Diagram& level, Element& target, int input, void* data, int size) {
  if (stopped_ || !instance.accepting())
    return false;
  EnterLevel(top_[1], instance, level);
  return Run(instance, level, target, input, data, size, true);
}

void Dispatcher::LogOutput(Instance& instance, const Diagram& level, const Element& source, int output) {
  instance.log().Add(LOGKIND_OUTPUT, SubCentre(level), output,
                     source.records ? FormatOf(source.records->descriptor()->tableB, output) : FORMAT_NONE,
                     source.records ? source.records->names()->name : nullptr);
}

FanOutSet& Dispatcher::RebuildFanOut(Instance& instance, const Diagram& level, Element& source) {
  std::unique_ptr<FanOutSet>& slot = source.fanOutTable;
  auto fresh = BuildFanOut(level, source, instance.wiringVersion());
  if (slot)
    Retire(std::move(slot));  // a delivery further out may still walk it
  slot = std::move(fresh);
  // The raw pointer must follow the owned table, since RouteLogged reads it.
  source.fanOut = slot.get();
  return *slot;
}

void Dispatcher::RouteOtherwise(Instance& instance, Diagram& level, Element& source, int output, void* data,
                                int size) {
  if (instance.slowPath())
    return RouteLogged(instance, level, source, output, data, size);
  // A change elsewhere (another element's wiring, another instance) leaves the table as it is.
  FanOutSet* set = source.fanOutTable.get();
  if (!set || set->version != instance.wiringVersion())
    set = &RebuildFanOut(instance, level, source);
  // Stamped only after the version test, so an outdated table doesn't get the current stamp.
  set->stamp = routeStamp_;
  if (static_cast<unsigned>(output) < set->outputs)
    Walk(&instance, set->firsts[output], data, size);
}

void Dispatcher::RouteOtherwiseInnermost(DeliveryContext* c, int output, void* data, int size) {
  RouteOtherwise(*c->instance, *c->level, *c->target, output, data, size);
}

void Dispatcher::RouteLogged(Instance& instance, Diagram& level, Element& source, int output, void* data, int size) {
  const FanOutSet* set = source.fanOut;
  if (set->version != instance.wiringVersion())
    set = &RebuildFanOut(instance, level, source);
  // Tested before logging: with wires on outputs 0 and 2, output 1 is logged though it leads
  // nowhere, while output 3 leaves no trace.
  if (static_cast<unsigned>(output) >= set->outputs)
    return;
  const int options = instance.log().options();
  if (options & LOGOPT_OUTPUTS)
    LogOutput(instance, level, source, output);
  // A handler may change the wiring during this walk; RebuildFanOut then retires the table instead
  // of freeing it, so the hops stay readable.
  for (const Hop* hop = set->firsts[output]; hop->target; ++hop) {
    if (hop->target != &TopLevelExit()) {
      if ((options & LOGOPT_HIERARCHY) && hop->level != &level)
        LogCrossing(instance, level, *hop);
      Deliver(instance, *hop->level, *hop->target, hop->input, data, size);
    } else {
      instance.LeaveTopLevel(hop->input, data, size);
    }
  }
}

// For a context that need not be the innermost: the level comes from ctx, the source from its id
// in that level. An inactive context or unknown id gives E_INVALIDARG and routes nothing.
HRESULT Dispatcher::RouteFromOuterContext(SCPU* ctx, int elementId, int output, void* data, int size) {
  DeliveryContext* c = FindContext(ctx);
  if (!c)
    return E_INVALIDARG;
  Element* source = c->level->Find(elementId);
  if (!source)
    return E_INVALIDARG;
  Call call(*this);
  Route(*c->instance, *c->level, *source, output, data, size);
  return S_OK;
}

void Dispatcher::RunDeferredWork() {
  // Releasing an element may call back into the engine: take the lists first.
  while (!retiredTables_.empty() || !retiredElements_.empty() || !dyingInstances_.empty()) {
    auto tables = std::move(retiredTables_);
    auto elements = std::move(retiredElements_);
    auto instances = std::move(dyingInstances_);
    // A moved-from vector has no guaranteed content, so it is emptied explicitly before releases
    // can add to it.
    retiredTables_.clear();
    retiredElements_.clear();
    dyingInstances_.clear();
    elements.clear();
    for (Instance* instance : instances)
      instance->Destroy();
  }
}

void Dispatcher::EndOutermostCall() {
  // The limits are reset before the deferred releases, so engine calls made by those start with a
  // full budget and no stop in force.
  deliveriesLeft_ = maxDeliveries_;
  asked_ = false;
  stopped_ = false;
  hardCapLogged_ = false;
  ++calls_;  // deferred releases may call the engine: keep them inside one call
  RunDeferredWork();
  --calls_;
}

}  // namespace tolq::engine
