/*
 * Implements the in-process COM element that tests place in a diagram to record, count, forward or
 * inject data, together with the class factory that creates it. The engine calls DeliverMessage,
 * which notes the element's id and then acts by the type set in CreateElement; output goes back
 * through Send to one message engine shared by the process. Plain recorders also append to the
 * shared delivery log before running their hook. None of the shared state here is locked.
 */
#include "RecordingLibrary.h"

#include <algorithm>
#include <cstring>

namespace tolq::testlib {

namespace {

// Borrowed when set through SetMessageEngine, owned when CreateEngine made it; g_engineOwned
// decides whether replacing it releases it.
MessageEngine* g_engine = nullptr;
bool g_engineOwned = false;

// Runs at the first Send without an engine. On failure g_engine stays null, so the next Send tries
// again.
[[gnu::noinline]] MessageEngine* CreateEngine() {
  void* engine = nullptr;
  if (SUCCEEDED(CoCreateInstance(CLSID_MessageEngine, nullptr, CLSCTX_INPROC_SERVER, IID_MessageEngine, &engine))) {
    g_engine = static_cast<MessageEngine*>(engine);
    g_engineOwned = true;
  }
  return g_engine;
}

MessageEngine* Engine() { return g_engine ? g_engine : CreateEngine(); }

// Data that carries a value: not a pulse, at least one Integer.
bool IsValue(const void* data, int size) { return data && !IsImpuls(data, size) && size >= 4; }

// The last record's own id is not read; elementId takes its place. Records 5, 9, 12 delivered to
// element 12 give {5, 9, 12}, and a missing context gives just {12}.
std::vector<int> PathOf(const SCPU* ctx, int elementId) {
  std::vector<int> path;
  if (ctx && ctx->first && ctx->last >= ctx->first)
    for (const ScpuLevelRecord* r = ctx->first; r != ctx->last; ++r)
      path.push_back(r->elementId);
  path.push_back(elementId);
  return path;
}

class Factory final : public IClassFactory {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out)
      return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IClassFactory)) {
      *out = static_cast<IClassFactory*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --refs_;
    if (left == 0)
      delete this;
    return left;
  }
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
    if (!out)
      return E_POINTER;
    *out = nullptr;
    if (outer)
      return CLASS_E_NOAGGREGATION;
    auto* element = new RecordingElement;
    const HRESULT hr = element->QueryInterface(iid, out);
    // Gives up the creator's reference, leaving the caller with the one QueryInterface added.
    element->Release();
    return hr;
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }

 private:
  ULONG refs_ = 1;
};

}  // namespace

std::vector<Delivery>& DeliveryLog() {
  static std::vector<Delivery> log;
  return log;
}

std::vector<RecordingElement*>& RecordingElement::Live() {
  static std::vector<RecordingElement*> live;
  return live;
}

// Takes no reference, so the caller keeps `engine` alive while it is set. Null makes the next Send
// create an engine.
void SetMessageEngine(MessageEngine* engine) {
  if (g_engine && g_engineOwned)
    g_engine->Release();
  g_engine = engine;
  g_engineOwned = false;
}

IClassFactory* NewRecordingFactory() { return new Factory; }

// Appending keeps Live() in creation order, which lets AddRecorderTo take the newest element from
// the back.
RecordingElement::RecordingElement() { Live().push_back(this); }

RecordingElement::~RecordingElement() { std::erase(Live(), this); }

HRESULT RecordingElement::QueryInterface(REFIID iid, void** out) {
  if (!out)
    return E_POINTER;
  if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_ITolqDll)) {
    *out = static_cast<ITolqDll*>(this);
    AddRef();
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

ULONG RecordingElement::Release() {
  const ULONG left = --refs_;
  if (left == 0)
    delete this;
  return left;
}

HRESULT RecordingElement::CreateElement(int type) {
  type_ = type;
  if (type == kFails)
    return E_FAIL;
  // S_FALSE still passes SUCCEEDED, unlike the E_FAIL above.
  return type == kNoElement ? S_FALSE : S_OK;
}

HRESULT RecordingElement::LoadElement(void* buf, int len) {
  if (buf && len > 0)
    state.assign(static_cast<BYTE*>(buf), static_cast<BYTE*>(buf) + len);
  else
    state.clear();
  return S_OK;
}

// The caller frees the buffer with CoTaskMemFree. An empty state still allocates one byte but
// reports length 0.
HRESULT RecordingElement::SaveElement(void** buf, int* len) {
  if (!buf || !len)
    return E_POINTER;
  *buf = CoTaskMemAlloc(state.empty() ? 1 : state.size());
  if (!*buf)
    return E_OUTOFMEMORY;
  if (!state.empty())
    std::memcpy(*buf, state.data(), state.size());
  *len = static_cast<int>(state.size());
  return S_OK;
}

HRESULT RecordingElement::Send(SCPU* ctx, int output, void* data, int size) {
  MessageEngine* engine = Engine();
  return engine ? engine->RouteOutput(ctx, elementId_, output, data, size) : E_FAIL;
}

HRESULT RecordingElement::DeliverMessage(SCPU* ctx, int elementId, int input, void* data, int size) {
  elementId_ = elementId;
  // The pass-through element is what chains of many elements are made of: it takes nothing
  // of the other types' way (their frame, their log record).
  if (type_ != kPassThrough)
    return DeliverToOthers(ctx, elementId, input, data, size);
  if (input == kValueInput && IsValue(data, size)) {
    int next = *static_cast<int*>(data) + 1;
    Send(ctx, kValueOutput, &next, sizeof next);
  }
  return S_OK;
}

// Kept out of line so that its locals don't enlarge the stack frame of DeliverMessage.
__attribute__((noinline)) HRESULT RecordingElement::DeliverToOthers(SCPU* ctx, int elementId, int input, void* data, int size) {
  const bool value = IsValue(data, size);
  switch (type_) {
    case kSink:
      if (input == kValueInput && value) {
        ++count_;
        lastValue_ = *static_cast<int*>(data);
      }
      return S_OK;
    case kCycleCounter:
      if (IsImpuls(data, size) && (input == kCycleInput || input == kResetInput)) {
        // Two cycle pulses, a reset and another cycle pulse send 1, 2, 0, 1.
        count_ = input == kCycleInput ? count_ + 1 : 0;
        int sent = count_;
        Send(ctx, kValueOutput, &sent, sizeof sent);
      }
      return S_OK;
    default:
      break;
  }
  ++count_;
  BSTMESSAGE message{};
  if (value && size == static_cast<int>(sizeof message))
    std::memcpy(&message, data, sizeof message);
  // Logged before the hook runs, so deliveries the hook causes come later in the log. The message
  // copy is shallow: its vpParam may dangle once the delivery returns.
  DeliveryLog().push_back(Delivery{elementId, input, value ? *static_cast<int*>(data) : 0, PathOf(ctx, elementId),
                                   ctx ? ctx->depth : 0, this, message});
  if (hook) {
    AddRef();  // the hook may remove this element
    // Running a copy keeps the captures alive even if the hook assigns a new hook to this element.
    Hook keep = hook;
    keep(*this, ctx, input, data, size);
    Release();
  }
  return S_OK;
}

}  // namespace tolq::testlib
