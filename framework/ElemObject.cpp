/*
 * Dispatches numbered inputs to an element's member functions, sends its outputs and stores its
 * state. Constructors append handler tables with UESet; an input then arrives through
 * MessageToElObj, which stacks the caller's context in own_, or straight through the plain
 * function table that ConnectDirect gives the engine. An output leaves by the window route, by the
 * engine's direct route or through the message engine with the context on top of own_.
 * UpdateDirectSend has to follow a change of the route or of the depth of own_. SaveState and
 * LoadState wrap the virtual PackData and UnpackData around state_.
 */
#include "ElemObject.h"

#include <cstring>
#include <exception>
#include <memory>
#include <mutex>

#include "ElemObjectUI.h"
#include "EngineServices.h"
#include "FrameworkRes.h"
#include "base/Handles.h"
#include "base/MessageBox.h"
#include "Module.h"

namespace {

constexpr char kElementVersion[] = "Version 01.0000";

// Counts the ids before the closing zero: {7, 3, 12, 0} gives 3. The path must not be null.
size_t PathLength(const int* path) {
  size_t n = 0;
  while (path[n] != 0)
    ++n;
  return n;
}

void ShowDispatchError(UINT textId) {
  tolq::ShowMessageBox(GetActiveWindow(), tolq::LoadText(textId).c_str(), "MessageToElObj", MB_OK);
}

// The engine's innermost delivery as an element sees it before it is connected: none of
// its own.
DirectDelivery noDelivery{};
// Gives engineInnermost_ a target before ConnectDirect, so *engineInnermost_ can be read without a
// null test.
DirectDelivery* const noInnermost = &noDelivery;

}  // namespace

// ---------------------------------------------------------------------------------------
// CElemObjectBase
// ---------------------------------------------------------------------------------------
// One flat handler table: the chain before the last UESet plus the table it appended.
// Chains are made once per class and live as long as the module.
struct CElemObjectBase::HandlerChain {
  // These three fields are the key by which UESet finds an existing chain.
  const HandlerChain* base;
  const OBJ_PROC* appended;
  int appendedCount;
  // Elements point into this array through handlers_, so it must not change once the chain is
  // made.
  std::vector<OBJ_PROC> entries;
  // The entries as plain functions for the direct path, by the vtable they were resolved
  // with (null for all when no entry is virtual).
  mutable std::vector<std::pair<const void*, std::vector<DirectHandler>>> direct;
};

namespace {

std::mutex chainLock;  // guards the chains and their direct tables

// A member function pointer as this compiler lays it out (the Itanium C++ ABI): the
// function's address, or 1 + the function's offset in the vtable; and the adjustment of
// `this`.
struct MemberFunctionWords {
  uintptr_t function;
  ptrdiff_t adjustment;
};
// DirectHandlers copies handler pointers bytewise into these words, which needs equal sizes.
static_assert(sizeof(OBJ_PROC) == sizeof(MemberFunctionWords));

// The low bit marks a vtable offset: with 8-byte pointers the third slot lies at offset 16 and is
// stored as 17.
bool IsVirtual(const MemberFunctionWords& words) { return words.function & 1; }

}  // namespace

// The creating thread becomes the owner; PopContext answers null on other threads, and SendSlowly
// uses neither a delivery nor a stacked context there.
CElemObjectBase::CElemObjectBase()
    : ownerThread_(GetCurrentThreadId()),
      engineInnermost_(const_cast<DirectDelivery* const*>(&noInnermost)),
      sendInnermost_(engineInnermost_) {}

CElemObjectBase::~CElemObjectBase() = default;

// Answers the index of the table's first handler. If 2 handlers are present and 3 are appended,
// the result is 2 and the new inputs are 2 to 4.
int CElemObjectBase::UESet(const OBJ_PROC* table, int count) {
  const int first = static_cast<int>(handlerCount_);
  // Held by pointer, so a chain keeps its address when the vector grows; elements store that
  // address.
  static std::vector<std::unique_ptr<HandlerChain>> chains;
  std::lock_guard<std::mutex> hold(chainLock);
  const HandlerChain* chain = nullptr;
  for (const auto& c : chains) {
    // Tables are compared by address, not content, so a class must pass the same lasting array for
    // each of its objects.
    if (c->base == handlerChain_ && c->appended == table && c->appendedCount == count) {
      chain = c.get();
      break;
    }
  }
  if (!chain) {
    auto made = std::make_unique<HandlerChain>(HandlerChain{handlerChain_, table, count, {}, {}});
    // The base entries come first, which keeps the input numbers of the base classes unchanged in
    // a derived class.
    if (handlerChain_)
      made->entries = handlerChain_->entries;
    made->entries.insert(made->entries.end(), table, table + count);
    chain = made.get();
    chains.push_back(std::move(made));
  }
  handlerChain_ = chain;
  handlers_ = chain->entries.data();
  handlerCount_ = static_cast<unsigned>(chain->entries.size());
  return first;
}

const DirectHandler* CElemObjectBase::DirectHandlers() const {
  // Slot 1 is replaced below, so at least two handlers must exist.
  if (!handlerChain_ || handlerCount_ < 2)
    return nullptr;
  const std::vector<OBJ_PROC>& entries = handlerChain_->entries;
  std::vector<MemberFunctionWords> words(entries.size());
  std::memcpy(words.data(), entries.data(), entries.size() * sizeof(OBJ_PROC));
  bool anyVirtual = false;
  for (const MemberFunctionWords& w : words) {
    // A plain call hands over the element's address as it is and cannot apply an adjustment.
    if (w.adjustment != 0)  // a handler of a class whose base is not at its start
      return nullptr;
    anyVirtual |= IsVirtual(w);
  }
  // Classes sharing a chain may override a virtual handler differently, so the resolved table is
  // kept per vtable. The vtable is read from the object's first word.
  const void* vtable = anyVirtual ? *reinterpret_cast<const void* const*>(this) : nullptr;
  std::lock_guard<std::mutex> hold(chainLock);
  for (const auto& [key, table] : handlerChain_->direct)
    if (key == vtable)
      return table.data();
  std::vector<DirectHandler> table(words.size());
  for (size_t i = 0; i < words.size(); ++i) {
    // Taking off the 1 restores the slot's byte offset: 17 reads the function at offset 16.
    const uintptr_t function =
        IsVirtual(words[i]) ? *reinterpret_cast<const uintptr_t*>(static_cast<const char*>(vtable) + words[i].function - 1)
                            : words[i].function;
    table[i] = reinterpret_cast<DirectHandler>(function);
  }
  table[1] = &HandleInput1;
  // Growth may move the stored tables, but a moved vector keeps its memory, so pointers given out
  // earlier stay valid.
  handlerChain_->direct.emplace_back(vtable, std::move(table));
  return handlerChain_->direct.back().second.data();
}

bool CElemObjectBase::ConnectDirect(const DirectEngineSide& engine, int elementId, DirectElementSide* out) {
  const DirectHandler* handlers = DirectHandlers();
  // Marks are combined with DirectMark() in the delivery's receiver, so its own value must leave
  // those bits clear. A refusal comes before any member is changed.
  if (!handlers || (DirectMark() & kDirectMarks) != 0)
    return false;
  directRoute_ = engine.route;
  engineInnermost_ = engine.current;
  elementId_ = elementId;
  UpdateDirectSend();
  *out = DirectElementSide{this, handlers, handlerCount_, &ContextLost};
  return true;
}

// Stands in slot 1 of the direct table to build the path before the first such input is handled.
// It calls through handlers_, since the direct slot would lead back here.
void CElemObjectBase::HandleInput1(void* element, void* data) {
  auto* const self = static_cast<CElemObjectBase*>(element);
  if (self->path_.empty())  // the engine's delivery names the element while its handler runs
    self->BuildInstancePath(&(*self->engineInnermost_)->scpu, self->elementId_);
  (self->*self->handlers_[1])(data);
}

// Answers 1 for an input without handler, 0 after a clean return and E_FAIL when the handler did
// not leave its context on the stack.
int CElemObjectBase::MessageToElObj(SCPU* context, int elementId, int input, void* data) {
  // The unsigned cast covers both ends: -1 becomes a huge number and fails the same test.
  if (static_cast<unsigned>(input) >= handlerCount_)
    return 1;
  if (input == 1 && path_.empty()) [[unlikely]]
    BuildInstancePath(context, elementId);
  const size_t below = own_.size();
  // The engine's innermost delivery is recorded with the context, so PushContext can tell which of
  // the two is newer.
  own_.push_back({context, *engineInnermost_});
  UpdateDirectSend();
  elementId_ = elementId;
  (this->*handlers_[input])(data);
  // A handler may pop its context but must push it back. With one entry below, two must remain,
  // the top one holding this context.
  const bool returned = own_.size() == below + 1 && own_.back().context == context;
  // Drops surplus entries only; those of outer deliveries stay, and a stack that is already
  // shorter is not refilled.
  if (own_.size() > below)
    own_.resize(below);
  UpdateDirectSend();
  return returned ? 0 : ReportContextNotReturned();
}

void CElemObjectBase::ContextLost(void* element) { static_cast<CElemObjectBase*>(element)->ReportContextNotReturned(); }

// Lists the ids from the outermost level inwards, ending in zero: levels 7 and 3 with element 12
// give {7, 3, 12, 0}. Without a context or levels it is {12, 0}.
void CElemObjectBase::BuildInstancePath(const SCPU* context, int elementId) {
  path_.clear();
  if (context && context->first && context->last > context->first) {
    for (const ScpuLevelRecord* r = context->first; r != context->last; ++r)
      path_.push_back(r->elementId);
  }
  path_.push_back(elementId);
  path_.push_back(0);
}

int CElemObjectBase::ReportContextNotReturned() {
  ShowDispatchError(IDS_FW_CONTEXT_NOT_RETURNED);
  return E_FAIL;
}

void CElemObjectBase::PushContext(SCPU* context) {
  DirectDelivery* const innermost = *engineInnermost_;
  // The engine's delivery is restored only if it was taken from this element and no entry was
  // stacked over it; otherwise that entry is newer and the context goes on own_.
  if (context == &innermost->scpu && innermost->receiver == (DirectMark() | kDirectTaken) &&
      (own_.empty() || own_.back().over != innermost)) {
    innermost->receiver = DirectMark();  // the engine's context, taken back
    return;
  }
  own_.push_back({context, innermost});
  UpdateDirectSend();
}

SCPU* CElemObjectBase::PopContext() {
  if (!OnOwnerThread())
    return nullptr;
  if (DirectDelivery* const delivery = EngineContext()) {
    delivery->receiver |= kDirectTaken;  // until it is pushed back; the engine checks
    delivery->scpu.elementId = elementId_;  // the engine leaves it to the element
    return &delivery->scpu;
  }
  // A null context on top is one lent out by RouteWithOwnContext, which must not be handed out a
  // second time.
  if (own_.empty() || !own_.back().context)
    return nullptr;
  SCPU* const top = own_.back().context;
  own_.pop_back();
  UpdateDirectSend();
  return top;
}

// Holds for one output: SendThroughWindowRoute clears the route again.
void CElemObjectBase::SetWindowRoute(HWND target) {
  windowRoute_ = true;
  windowRouteTarget_ = target;
  UpdateDirectSend();
}

// Answers 0 once the output is routed, 2 without a message engine and E_FAIL when no context is at
// hand and post mode cannot be set. After a successful SetPostMode the routes are tried again from
// the top.
int CElemObjectBase::SendSlowly(int output, void* data, int size) {
  for (;;) {
    if (windowRoute_)
      return SendThroughWindowRoute(output, data, size);
    const bool onOwner = OnOwnerThread();
    // The direct route takes only the engine's delivery that names the element; the message
    // engine any context.
    const bool direct = onOwner && EngineContext();
    MessageEngine* const engine = direct ? nullptr : tolq::GetMessageEngine();
    if (!direct && !engine)
      return 2;
    if (direct) {
      ++nesting_;
      directRoute_(output, data, size);  // marks the delivery: not the element's while it routes
      --nesting_;
      AfterSend();
      return 0;
    }
    if (onOwner && !own_.empty() && own_.back().context) {
      RouteWithOwnContext(*engine, output, data, size);
      AfterSend();
      return 0;
    }
    // No delivery of this element is being handled on this thread.
    auto* ui = dynamic_cast<CElemObjectUI*>(this);
    if (!ui || !ui->SetPostMode()) {
      ShowDispatchError(IDS_FW_CONTEXT_INVALID);
      return E_FAIL;
    }
  }
}

void CElemObjectBase::RouteWithOwnContext(MessageEngine& engine, int output, void* data, int size) {
  // Borrowed while it routes: a send meanwhile is not inside this delivery. Nested
  // deliveries may grow the stack, so the entry is found again by its place.
  const size_t at = own_.size() - 1;
  SCPU* const context = own_[at].context;
  // While this is null, PopContext answers null and SendSlowly does not use the entry.
  own_[at].context = nullptr;
  ++nesting_;
  engine.RouteOutput(context, elementId_, output, data, size);
  --nesting_;
  if (at < own_.size())
    own_[at].context = context;
}

// When any condition fails, sendInnermost_ points to the empty delivery. A wanted OnSendDone rules
// the shortcut out because AfterSend is called from SendSlowly.
void CElemObjectBase::UpdateDirectSend() {
  const bool direct = directRoute_ && !windowRoute_ && !sendDoneWanted_ && own_.empty();
  sendInnermost_ = direct ? engineInnermost_ : const_cast<DirectDelivery* const*>(&noInnermost);
}

// Runs the hook after the outermost send: an output sent while another routes comes back with
// nesting_ at 1 and is passed over. inHook_ keeps outputs sent by OnSendDone from starting it
// again.
void CElemObjectBase::AfterSend() {
  if (sendDoneWanted_ && !inHook_ && nesting_ == 0) {
    inHook_ = true;
    OnSendDone();
    inHook_ = false;
  }
}

int CElemObjectBase::SendThroughWindowRoute(int output, void* data, int size) {
  // Cleared before sending, because the output comes back as STDMSG_DEFERREDOUTPUT and is sent
  // anew by MessageFromElObj, which must not take this route again.
  windowRoute_ = false;
  UpdateDirectSend();
  // Both structures live on the stack; that works because SendMessageA returns only after the
  // message is handled.
  DeferredOutput deferred{Self(), output, data, size};
  BSTMESSAGE message{STDMSG_DEFERREDOUTPUT, nullptr, 0, &deferred};
  SendMessageA(windowRouteTarget_, HM_DEFERREDOUTPUT, reinterpret_cast<WPARAM>(&message),
               reinterpret_cast<LPARAM>(GetInstancePath()));
  return 0;
}

// ---------------------------------------------------------------------------------------
// State buffer
// ---------------------------------------------------------------------------------------
int CElemObjectBase::SaveState(void** buffer, int* length) {
  *buffer = nullptr;
  *length = 0;
  // The flag stays set from the first failed write and makes later writes do nothing, so PackData
  // need not test each one.
  stateFailed_ = !state_.BeginWriting();
  HRESULT packed = stateFailed_ ? E_OUTOFMEMORY : PackData();
  if (stateFailed_ || FAILED(packed)) {
    void* dropped = nullptr;
    int ignored = 0;
    // A partly written buffer is still taken out and freed; the caller keeps the null and 0 set
    // above.
    state_.TakeWritten(&dropped, &ignored);
    CoTaskMemFree(dropped);
    return stateFailed_ ? E_OUTOFMEMORY : packed;
  }
  // The buffer now belongs to the caller and comes from the COM task allocator.
  state_.TakeWritten(buffer, length);
  return 0;
}

int CElemObjectBase::LoadState(const void* buffer, int length) {
  state_.BeginReading(buffer, length);
  HRESULT result;
  // Exceptions are turned into a failure code so that EndReading runs in every case.
  try {
    result = UnpackData();
  } catch (...) {
    result = E_FAIL;
  }
  state_.EndReading();
  return FAILED(result) ? E_FAIL : 0;
}

void CElemObjectBase::WriteData(const void* data, int length) {
  if (!stateFailed_ && !state_.Append(data, length))
    stateFailed_ = true;
}

void CElemObjectBase::BeginSection(int id) {
  if (!stateFailed_ && !state_.AppendMarker(id))
    stateFailed_ = true;
}

void CElemObjectBase::GetDataPtr(const void** data, int* length, bool advance) {
  state_.NextRecord(data, length, advance);
}

int CElemObjectBase::SeekSection(int id, int mode) { return state_.SeekSection(id, mode); }

// Searching onwards first suits sections read in stored order; the second search finds one that
// lies before the reading position. Its result is not passed on, so callers must check the data
// they get.
void CElemObjectBase::SeekOwnSection(int id) {
  if (SeekSection(id, tolq::SEEK_FROM_CURRENT) != tolq::SEEK_FOUND)
    SeekSection(id, tolq::SEEK_FROM_START);
}

// ---------------------------------------------------------------------------------------
// CElemObject
// ---------------------------------------------------------------------------------------
namespace {
// The order fixes the input numbers: 0 resets and 1 takes standard messages, the input that also
// triggers building the path.
const OBJ_PROC kElementInputs[] = {ToObjProc(&CElemObject::IN_Reset),
                                   ToObjProc(&CElemObject::IN_StandardMessage)};
}  // namespace

CElemObject::CElemObject() { UESet(kElementInputs, 2); }

void CElemObject::IN_Reset(void*) { OnReset(); }

void CElemObject::IN_StandardMessage(void* data) {
  auto* msg = static_cast<BSTMESSAGE*>(data);
  if (!msg)
    return;
  // Cases that return are finished here; those that break, and unknown messages, go on to
  // OnStandardMessage.
  switch (msg->Message) {
    case STDMSG_LEVELUP:
      ++level_;
      return;
    case STDMSG_LEVELDOWN:
      --level_;
      return;
    case STDMSG_DEFERREDOUTPUT: {
      auto* deferred = static_cast<DeferredOutput*>(msg->vpParam);
      // Only the element that deferred the output sends it, now from inside a delivery of its own.
      if (deferred && deferred->element == Self())
        MessageFromElObj(deferred->output, deferred->data, deferred->size);
      return;
    }
    case STDMSG_DISPLAYMODE:
      runMode_ = msg->intParam;
      hostWindow_ = static_cast<HWND>(msg->vpParam);
      break;
    case STDMSG_INSTANCEID:
      if (level_ == 1 && reference_ != 0)
        NotifyDiagram(static_cast<const int*>(msg->vpParam));
      break;
    case STDMSG_BLOCK:
      // Set before the hook, so OnBlock already sees the new state.
      blocked_ = 1;
      OnBlock();
      return;
    case STDMSG_UNBLOCK:
      blocked_ = 0;
      OnUnblock();
      return;
    default:
      break;
  }
  OnStandardMessage(msg);
}

// The diagram notice: the element at the top level tells the editor of its level (element
// id 1) its reference through standard message 18 (the engine's meaning).
void CElemObject::NotifyDiagram(const int* instanceId) {
  const int* path = GetInstancePath();
  SystemService* service = tolq::GetSystemService();
  if (!instanceId || !path || !service)
    return;
  EngineInstance* instance = nullptr;
  service->GetObjectById(*instanceId, &instance);
  if (!instance)
    return;
  std::vector<int> editorPath(path, path + PathLength(path) + 1);
  // The last id sits before the closing zero: {7, 12, 0} has size 3, so index 1 is replaced and
  // the levels above stay.
  editorPath[editorPath.size() - 2] = ENGINE_INSTANCE_PATH_EDITOR;
  BSTMESSAGE notice{STDMSG_DRAWMODE, nullptr, reference_, nullptr};
  instance->DeliverMessage(editorPath.data(), &notice);
  // Gives back the reference obtained from GetObjectById; the returns above happen while none is
  // held.
  instance->Release();
}

LRESULT CElemObject::SetChanged() { return SendMessageA(hostWindow_, HM_CHANGED, 0, 0); }

int CElemObject::GetElementId() const {
  const int* path = GetInstancePath();
  if (!path || path[0] == 0)
    return -1;
  size_t n = PathLength(path);
  return path[n - 1];
}

// The container is the id before the element's own: {7, 3, 12, 0} gives 3, while {12, 0} has none
// and gives -1.
int CElemObject::GetContainerId() const {
  const int* path = GetInstancePath();
  if (!path)
    return -1;
  size_t n = PathLength(path);
  return n < 2 ? -1 : path[n - 2];
}

HRESULT CElemObject::PackData() {
  if (StateStartsWithHead())
    BeginSection(tolq::kSectionElement);
  // Zero-filled, so bytes that are not set below are stored as zeros.
  ElementStateRecord record{};
  std::memcpy(record.version, kElementVersion, sizeof kElementVersion);
  record.level = level_;
  WriteData(&record, sizeof record);
  return 0;
}

HRESULT CElemObject::UnpackData() {
  SeekOwnSection(tolq::kSectionElement);
  const void* data = nullptr;
  int length = 0;
  GetDataPtr(&data, &length);
  if (!data)
    return E_FAIL;
  tolq::RecordReader record(data, length);
  // A record with another version text leaves level_ as it is and still counts as success; only a
  // missing record fails.
  if (record.HasVersion(kElementVersion) && record.Skip(tolq::kVersionTextSize))
    record.Read(&level_);
  return 0;
}
