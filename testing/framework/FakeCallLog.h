// The call log shared by the recording fakes of the engine objects (FakeEngine.h).
//
// Every call a fake receives is logged as {object, slot number, arguments as int32 words}
// and answered with a scripted result: a handler set for the slot, else a result value set
// for the slot, else 0 (S_OK, null). Several fakes may write into one log (ShareLog) so that
// a test can check the order of calls across objects.
//
// Slots are named: each fake method comes with a constant k<Method> (FakeEngineInstance::
// kConnectWithInfo) that is read from the interface's own declaration through SlotOf, so
// that a test names the method it means and a reordered interface cannot leave a test or a
// fake with a stale number.
#pragma once
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

namespace tolq::testing {

// The vtable position of a virtual member function, read from its pointer to member: GCC
// (the Itanium C++ ABI, as MinGW uses it on x86) represents a pointer to a virtual member
// function as {1 + byte offset of its vtable entry, this adjustment}. -1 for anything else
// (a non-virtual function, or one outside the primary vtable).
template <class Method>
int VtableSlotOf(Method method) {
  static_assert(std::is_member_function_pointer_v<Method>);
  static_assert(sizeof(Method) == 2 * sizeof(intptr_t), "Itanium-style member function pointer");
  intptr_t words[2];
  std::memcpy(words, &method, sizeof words);
  if ((words[0] & 1) == 0 || words[1] != 0)
    return -1;
  return static_cast<int>((words[0] - 1) / static_cast<intptr_t>(sizeof(void*)));
}

// VtableSlotOf for the slot constants of the fakes: a method that has no slot ends the
// test program at its start instead of giving every such fake method the same number.
template <class Method>
int SlotOf(Method method) {
  const int slot = VtableSlotOf(method);
  if (slot < 0) {
    std::fputs("SlotOf: not a virtual function of a single-inheritance interface\n", stderr);
    std::abort();
  }
  return slot;
}

struct FakeCall {
  const void* object;          // the fake that received the call
  const char* objectKind;      // "SystemService", "EngineInstance", ...
  int slot;                    // vtable position
  std::vector<int32_t> args;   // every argument as a 32-bit word (pointers by address)

  template <class T>
  T Arg(size_t i) const {
    if constexpr (std::is_pointer_v<T>)
      return reinterpret_cast<T>(static_cast<intptr_t>(args.at(i)));
    else
      return static_cast<T>(args.at(i));
  }
};

class FakeCallLog {
 public:
  void Add(FakeCall call) { calls_.push_back(std::move(call)); }
  const std::vector<FakeCall>& Calls() const { return calls_; }
  void Clear() { calls_.clear(); }
  // Number of logged calls of the slot (of any object when object is null).
  int Count(int slot, const void* object = nullptr) const;
  // The last logged call of the slot, or null.
  const FakeCall* Last(int slot, const void* object = nullptr) const;
  // The last logged call of any slot, or null.
  const FakeCall* Last() const { return calls_.empty() ? nullptr : &calls_.back(); }
  // "Kind.slot(a, b, ...)" per call, one per line: for failure messages.
  std::string Describe() const;

 private:
  std::vector<FakeCall> calls_;
};

template <class T>
int32_t ToWord(T value) {
  if constexpr (std::is_pointer_v<T> || std::is_member_pointer_v<T>)
    return static_cast<int32_t>(reinterpret_cast<intptr_t>(value));
  else
    return static_cast<int32_t>(value);
}

// Base of every fake: its log, scripted results and handlers.
class FakeObject {
 public:
  using Handler = std::function<intptr_t(const FakeCall&)>;

  explicit FakeObject(const char* kind) : kind_(kind) {}
  FakeObject(const FakeObject&) = delete;
  FakeObject& operator=(const FakeObject&) = delete;

  // The log this fake writes into (its own unless ShareLog was called).
  FakeCallLog& CallLog() { return *log_; }
  const std::vector<FakeCall>& Calls() const { return log_->Calls(); }
  void ClearCalls() { log_->Clear(); }
  int CallCount(int slot) const { return log_->Count(slot, this); }
  const FakeCall* LastCall(int slot) const { return log_->Last(slot, this); }
  void ShareLog(FakeCallLog& log) { log_ = &log; }

  // Result of every later call of the slot (a pointer result as its address).
  void SetResult(int slot, intptr_t value) { results_[slot] = value; }
  template <class T>
  void SetResultPtr(int slot, T* value) { results_[slot] = reinterpret_cast<intptr_t>(value); }
  void ClearResult(int slot) { results_.erase(slot); }
  // Runs on every later call of the slot, after logging; its return value is the result.
  // The handler may write through pointer arguments (FakeCall::Arg<T*>) and may re-enter.
  void SetHandler(int slot, Handler handler) { handlers_[slot] = std::move(handler); }
  void ClearHandler(int slot) { handlers_.erase(slot); }

  const char* Kind() const { return kind_; }

 protected:
  bool HasScript(int slot) const { return handlers_.count(slot) || results_.count(slot); }

  template <class R, class... A>
  R Invoke(int slot, A... args) {
    FakeCall call{this, kind_, slot, {ToWord(args)...}};
    log_->Add(call);
    intptr_t result = 0;
    if (auto h = handlers_.find(slot); h != handlers_.end()) {
      Handler handler = h->second;  // a copy: the handler may replace itself
      result = handler(call);
    } else if (auto r = results_.find(slot); r != results_.end()) {
      result = r->second;
    }
    if constexpr (std::is_void_v<R>)
      return;
    else if constexpr (std::is_pointer_v<R>)
      return reinterpret_cast<R>(result);
    else
      return static_cast<R>(result);
  }

 private:
  const char* kind_;
  FakeCallLog ownLog_;
  FakeCallLog* log_ = &ownLog_;
  std::map<int, intptr_t> results_;
  std::map<int, Handler> handlers_;
};

}  // namespace tolq::testing

// The slot constant k<name> of a method of the fake's interface (the class's `Interface`).
#define TOLQ_FAKE_SLOT(name) static inline const int k##name = ::tolq::testing::SlotOf(&Interface::name);
// One fake method per slot, with its slot constant: logs {slot, arguments} and returns the
// scripted result.
#define TOLQ_FAKE_THISCALL(R, name, params, ...) \
  TOLQ_FAKE_SLOT(name)                           \
  R __thiscall name params override { return Invoke<R>(k##name __VA_OPT__(, ) __VA_ARGS__); }
#define TOLQ_FAKE_STDCALL(R, name, params, ...) \
  TOLQ_FAKE_SLOT(name)                          \
  R STDMETHODCALLTYPE name params override { return Invoke<R>(k##name __VA_OPT__(, ) __VA_ARGS__); }
