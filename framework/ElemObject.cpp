#include "ElemObject.h"

#include <cstring>
#include <exception>
#include <memory>
#include <mutex>

#include "ElemObjectUI.h"
#include "EngineServices.h"
#include "FrameworkRes.h"
#include "Handles.h"
#include "MessageBox.h"
#include "Module.h"

namespace {

constexpr char kElementVersion[] = "Version 01.0000";

size_t PathLength(const int* path) {
  size_t n = 0;
  while (path[n] != 0)
    ++n;
  return n;
}

void ShowDispatchError(UINT textId) {
  tolq::ShowMessageBox(GetActiveWindow(), tolq::LoadText(textId).c_str(), "MessageToElObj", MB_OK);
}

}  // namespace

// ---------------------------------------------------------------------------------------
// CElemObjectBase
// ---------------------------------------------------------------------------------------
// One flat handler table: the chain before the last UESet plus the table it appended.
// Chains are made once per class and live as long as the module.
struct CElemObjectBase::HandlerChain {
  const HandlerChain* base;
  const OBJ_PROC* appended;
  int appendedCount;
  std::vector<OBJ_PROC> entries;
};

CElemObjectBase::CElemObjectBase() : ownerThread_(GetCurrentThreadId()) {}

CElemObjectBase::~CElemObjectBase() = default;

int CElemObjectBase::UESet(const OBJ_PROC* table, int count) {
  const int first = static_cast<int>(handlerCount_);
  static std::mutex lock;
  static std::vector<std::unique_ptr<HandlerChain>> chains;
  std::lock_guard<std::mutex> hold(lock);
  const HandlerChain* chain = nullptr;
  for (const auto& c : chains) {
    if (c->base == handlerChain_ && c->appended == table && c->appendedCount == count) {
      chain = c.get();
      break;
    }
  }
  if (!chain) {
    auto made = std::make_unique<HandlerChain>(HandlerChain{handlerChain_, table, count, {}});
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

void CElemObjectBase::BuildInstancePath(const SCPU* context, int elementId) {
  path_.clear();
  if (context && context->first && context->last > context->first) {
    for (const ScpuLevelRecord* r = context->first; r != context->last; ++r)
      path_.push_back(r->elementId);
  }
  path_.push_back(elementId);
  path_.push_back(0);
}

// The thread id from the thread's information block (its client id at 0x24), without a call.
bool CElemObjectBase::OnOwnerThread() const {
  DWORD thread;
  asm("movl %%fs:0x24, %0" : "=r"(thread));
  return thread == ownerThread_;
}

int CElemObjectBase::ReportContextNotReturned() {
  ShowDispatchError(IDS_FW_CONTEXT_NOT_RETURNED);
  return E_FAIL;
}

void CElemObjectBase::PushContext(SCPU* context) {
  pushed_.push_back(context_);
  context_ = context;
}

SCPU* CElemObjectBase::PopContext() {
  if (!OnOwnerThread() || !context_)
    return nullptr;
  SCPU* top = context_;
  if (pushed_.empty()) {
    context_ = nullptr;
  } else {
    context_ = pushed_.back();
    pushed_.pop_back();
  }
  return top;
}

void CElemObjectBase::SetWindowRoute(HWND target) {
  windowRoute_ = true;
  windowRouteTarget_ = target;
}

int CElemObjectBase::MessageFromElObj(int output, void* data, int size) {
  SCPU* const context = context_;
  MessageEngine* const engine = tolq::HeldMessageEngine();
  if (!context || !engine || windowRoute_ || !OnOwnerThread()) [[unlikely]]
    return SendSlowly(output, data, size);
  context_ = nullptr;  // a send while it routes is not inside this delivery
  if (!sendDoneWanted_) [[likely]] {
    engine->RouteOutput(context, elementId_, output, data, size);
    context_ = context;
    return 0;
  }
  ++nesting_;
  engine->RouteOutput(context, elementId_, output, data, size);
  --nesting_;
  context_ = context;
  if (!inHook_ && nesting_ == 0) {
    inHook_ = true;
    OnSendDone();
    inHook_ = false;
  }
  return 0;
}

int CElemObjectBase::SendSlowly(int output, void* data, int size) {
  for (;;) {
    if (windowRoute_)
      return SendThroughWindowRoute(output, data, size);
    MessageEngine* engine = tolq::GetMessageEngine();
    if (!engine)
      return 2;
    if (SCPU* context = PopContext()) {
      PushContext(context);
      return MessageFromElObj(output, data, size);
    }
    // No delivery of this element is being handled on this thread.
    auto* ui = dynamic_cast<CElemObjectUI*>(this);
    if (!ui || !ui->SetPostMode()) {
      ShowDispatchError(IDS_FW_CONTEXT_INVALID);
      return E_FAIL;
    }
  }
}

int CElemObjectBase::SendThroughWindowRoute(int output, void* data, int size) {
  windowRoute_ = false;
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
  stateFailed_ = !state_.BeginWriting();
  HRESULT packed = stateFailed_ ? E_OUTOFMEMORY : PackData();
  if (stateFailed_ || FAILED(packed)) {
    void* dropped = nullptr;
    int ignored = 0;
    state_.TakeWritten(&dropped, &ignored);
    CoTaskMemFree(dropped);
    return stateFailed_ ? E_OUTOFMEMORY : packed;
  }
  state_.TakeWritten(buffer, length);
  return 0;
}

int CElemObjectBase::LoadState(const void* buffer, int length) {
  state_.BeginReading(buffer, length);
  HRESULT result;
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

void CElemObjectBase::SeekOwnSection(int id) {
  if (SeekSection(id, tolq::SEEK_FROM_CURRENT) != tolq::SEEK_FOUND)
    SeekSection(id, tolq::SEEK_FROM_START);
}

// ---------------------------------------------------------------------------------------
// CElemObject
// ---------------------------------------------------------------------------------------
namespace {
const OBJ_PROC kElementInputs[] = {ToObjProc(&CElemObject::IN_Reset),
                                   ToObjProc(&CElemObject::IN_StandardMessage)};
}  // namespace

CElemObject::CElemObject() { UESet(kElementInputs, 2); }

void CElemObject::IN_Reset(void*) { OnReset(); }

void CElemObject::IN_StandardMessage(void* data) {
  auto* msg = static_cast<BSTMESSAGE*>(data);
  if (!msg)
    return;
  switch (msg->Message) {
    case STDMSG_LEVELUP:
      ++level_;
      return;
    case STDMSG_LEVELDOWN:
      --level_;
      return;
    case STDMSG_DEFERREDOUTPUT: {
      auto* deferred = static_cast<DeferredOutput*>(msg->vpParam);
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
  editorPath[editorPath.size() - 2] = ENGINE_INSTANCE_PATH_EDITOR;
  BSTMESSAGE notice{STDMSG_DRAWMODE, nullptr, reference_, nullptr};
  instance->DeliverMessage(editorPath.data(), &notice);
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
  if (record.HasVersion(kElementVersion) && record.Skip(tolq::kVersionTextSize))
    record.Read(&level_);
  return 0;
}
