/*
 * Implements the fakes' behaviour beyond plain logging: out parameters, reference counts, contexts
 * and searches of the call log. A method that hands out an instance fills the out parameter first
 * and then passes the call to Invoke, which records it and supplies the result. The instance comes
 * from maps the test filled beforehand and leaves with one added reference. The SCPU contexts
 * point into vectors owned by their fake, so they are set up only after their records are
 * complete.
 */
#include "FakeEngine.h"

#include <sstream>

namespace tolq::testing {

// ---------------------------------------------------------------------------------------
// FakeCallLog
// ---------------------------------------------------------------------------------------
int FakeCallLog::Count(int slot, const void* object) const {
  // A null object matches calls on every object; otherwise slot and object must both match, since
  // different classes can use the same slot number.
  int n = 0;
  for (const FakeCall& c : calls_)
    if (c.slot == slot && (!object || c.object == object))
      ++n;
  return n;
}

const FakeCall* FakeCallLog::Last(int slot, const void* object) const {
  // Searches from the newest call backwards, so the first match is the latest one. The result
  // points into the log itself.
  for (auto it = calls_.rbegin(); it != calls_.rend(); ++it)
    if (it->slot == slot && (!object || it->object == object))
      return &*it;
  return nullptr;
}

std::string FakeCallLog::Describe() const {
  std::ostringstream out;
  for (const FakeCall& c : calls_) {
    // One line per call: slot 12 of an "EngineInstance" with the words 5 and 16 gives
    // EngineInstance.12(0x5, 0x10). Going back to std::dec keeps the next slot number decimal, and
    // the cast shows -1 as 0xffffffff.
    out << c.objectKind << '.' << c.slot << '(';
    for (size_t i = 0; i < c.args.size(); ++i)
      out << (i ? ", " : "") << "0x" << std::hex << static_cast<uint32_t>(c.args[i]) << std::dec;
    out << ")\n";
  }
  return out.str();
}

// ---------------------------------------------------------------------------------------
// FakeSystemService
// ---------------------------------------------------------------------------------------
void FakeSystemService::WriteOutInstance(int slot, EngineInstance** out) {
  if (!out)
    return;
  // A slot without an entry and a slot set to null both write null, so the caller's variable is
  // never left unset.
  auto it = outInstances_.find(slot);
  EngineInstance* instance = it == outInstances_.end() ? nullptr : it->second;
  if (instance)
    instance->AddRef();
  *out = instance;
}

int __thiscall FakeSystemService::OpenDiagram(const char* path, EngineInstance** out) {
  // Written whatever the scripted result is: a scripted failure code still comes with the instance
  // and its added reference.
  WriteOutInstance(kOpenDiagram, out);
  return Invoke<int>(kOpenDiagram, path, out);
}

int __thiscall FakeSystemService::LoadApplication(const char* exePath, const int* startArgs,
                                                  EngineInstance** out) {
  WriteOutInstance(kLoadApplication, out);
  return Invoke<int>(kLoadApplication, exePath, startArgs, out);
}

int __thiscall FakeSystemService::LoadDiagram(const char* path, EngineInstance** out) {
  WriteOutInstance(kLoadDiagram, out);
  return Invoke<int>(kLoadDiagram, path, out);
}

void __thiscall FakeSystemService::GetObjectById(int instanceId, EngineInstance** out) {
  if (out) {
    // Looked up by instance id, unlike the methods that use outInstances_ by slot. An unknown id
    // writes null.
    auto it = instances_.find(instanceId);
    EngineInstance* instance = it == instances_.end() ? nullptr : it->second;
    if (instance)
      instance->AddRef();
    *out = instance;
  }
  Invoke<void>(kGetObjectById, instanceId, out);
}

int __thiscall FakeSystemService::NewDiagram(const char* path, EngineInstance** out) {
  WriteOutInstance(kNewDiagram, out);
  return Invoke<int>(kNewDiagram, path, out);
}

// ---------------------------------------------------------------------------------------
// FakeEngineInstance
// ---------------------------------------------------------------------------------------
void FakeEngineInstance::WriteOutInstance(int slot, EngineInstance** out) {
  if (!out)
    return;
  auto it = outInstances_.find(slot);
  EngineInstance* instance = it == outInstances_.end() ? nullptr : it->second;
  if (instance)
    instance->AddRef();
  *out = instance;
}

ULONG __thiscall FakeEngineInstance::AddRef() {
  ++addRefs_;
  Invoke<void>(kAddRef);
  // The 1 stands for a creator's reference: the first AddRef on a new fake returns 2, and the
  // Release after it returns 1. RefBalance leaves that 1 out and goes from 1 back to 0.
  return ULONG(1 + addRefs_ - releases_);
}

ULONG __thiscall FakeEngineInstance::Release() {
  ++releases_;
  Invoke<void>(kRelease);
  return ULONG(1 + addRefs_ - releases_);
}

int __thiscall FakeEngineInstance::GetId() {
  // A script takes precedence over id_. Without one, Invoke only records the call, because its
  // default answer of 0 would hide the id. Either way the call goes through Invoke once.
  if (HasScript(kGetId))
    return Invoke<int>(kGetId);
  Invoke<void>(kGetId);
  return id_;
}

int __thiscall FakeEngineInstance::OpenSubInstance(int elementId, const char* name,
                                                   EngineInstance** out) {
  WriteOutInstance(kOpenSubInstance, out);
  return Invoke<int>(kOpenSubInstance, elementId, name, out);
}

int __thiscall FakeEngineInstance::CopyComponents(const int* ids, int k, const char* name,
                                                  EngineInstance** outCopy, int* outCopiedIds) {
  // Only outCopy is filled here; outCopiedIds is just passed on with the call.
  WriteOutInstance(kCopyComponents, outCopy);
  return Invoke<int>(kCopyComponents, ids, k, name, outCopy, outCopiedIds);
}

int __thiscall FakeEngineInstance::CreateComponentFile(const char* path, EngineInstance** out) {
  WriteOutInstance(kCreateComponentFile, out);
  return Invoke<int>(kCreateComponentFile, path, out);
}

// ---------------------------------------------------------------------------------------
// FakeScpuContext, FakeMessageEngine
// ---------------------------------------------------------------------------------------
FakeScpuContext::FakeScpuContext(std::initializer_list<int> enclosingElementIds, int elementId) {
  int level = 0;
  for (int id : enclosingElementIds) {
    // Levels count from 1, outermost first: the ids {7, 9} become the records {1, 1, nullptr, 7}
    // and {2, 2, nullptr, 9}.
    ++level;
    records_.push_back(ScpuLevelRecord{level, level, nullptr, id});
  }
  context_.elementId = elementId;
  // Must follow the last push_back, which may move the vector's storage and leave the context's
  // pointers dangling.
  Point();
}

FakeScpuContext::FakeScpuContext(std::vector<ScpuLevelRecord> records, int elementId)
    : records_(std::move(records)) {
  context_.elementId = elementId;
  Point();
}

void FakeScpuContext::Point() {
  context_.magic = SCPU_MAGIC;
  // One deeper than the enclosing levels: two records give level 3, and none gives level 1 with
  // first equal to last. last points one past the final record.
  context_.level = static_cast<int>(records_.size()) + 1;
  context_.depth = 1;
  context_.first = records_.data();
  context_.last = records_.data() + records_.size();
}

FakeMessageEngine::FakeMessageEngine() : FakeComObject("MessageEngine", IID_MessageEngine) {}

SCPU* FakeMessageEngine::MakeContext(std::initializer_list<int> enclosingElementIds, int elementId) {
  // Held by pointer, so the SCPU address handed out stays the same while more contexts are added.
  contexts_.push_back(std::make_unique<FakeScpuContext>(enclosingElementIds, elementId));
  return contexts_.back()->get();
}

SCPU* FakeMessageEngine::MakeContext(std::vector<ScpuLevelRecord> records, int elementId) {
  contexts_.push_back(std::make_unique<FakeScpuContext>(std::move(records), elementId));
  return contexts_.back()->get();
}

HRESULT STDMETHODCALLTYPE FakeMessageEngine::RouteOutput(SCPU* ctx, int elementId, int output,
                                                         void* data, int size) {
  ++depth_;
  // The result is fixed before the callback runs, so nested calls made by the callback are logged
  // after this one and cannot change what it returns.
  HRESULT result = Invoke<HRESULT>(kRouteOutput, ctx, elementId, output, data, size);
  if (onRoute_) {
    RouteCallback callback = onRoute_;  // a copy: the callback may replace itself
    callback(ctx, elementId, output, data, size);
  }
  --depth_;
  return result;
}

// ---------------------------------------------------------------------------------------
// FakeWindowRegistry
// ---------------------------------------------------------------------------------------
FakeWindowRegistry::FakeWindowRegistry() : FakeComObject("WindowRegistry", IID_WindowRegistry) {}

int STDMETHODCALLTYPE FakeWindowRegistry::GetLastError() {
  // Invoked even when lastError_ will win, so that the call is recorded. A nonzero lastError_
  // overrides the scripted value; 0 lets it through.
  int scripted = Invoke<int>(kGetLastError);
  return lastError_ ? lastError_ : scripted;
}

}  // namespace tolq::testing
