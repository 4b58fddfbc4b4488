// Element objects: the component instances that the outside engine drives.
//
// Class chain: CElemObjectUnknown <- CElemObjectBase <- CElemObject <- CElemObjectUI
// (views, ElemObjectUI.h) <- CElemObjectUIWindow (control windows, ElemObjectUIWindow.h).
//
// Inputs. Each class registers one static table of handlers (OBJ_PROC) with UESet while it
// is constructed; the inputs are numbered across the tables in registration order:
//   0 IN_Reset, 1 IN_StandardMessage (CElemObject), 2 IN_GUIMessage (CElemObjectUI),
//   then the component's own inputs (from 2 for a plain element, from 3 with views).
// Outputs. Output 0 carries standard messages, output 1 GUI messages of elements with
// views, then the component's own outputs; each is sent as (number, data, byte size).
//
// Delivery. The engine hands every message to the element with its context, and an output
// sent while a delivery is handled goes back to the engine with that context. Elements the
// engine created take both ways directly (TolqDirect.h: the engine calls the handlers, the
// element calls the engine's route entry); their context is the engine's innermost delivery
// while it names the element, and the element keeps no copy of it. A delivery through
// ITolqDll (MessageToElObj) and a context pushed by the element itself go on the element's
// own context stack and route through the message engine. The handlers of a class chain form
// one flat table (input -> handler), built once per chain. An output raised outside a
// delivery (timer, window procedure) of an element with views takes the window route:
// HM_DEFERREDOUTPUT to the host window of view 1, which has the engine deliver it back as
// standard message 9 inside a context.
//
// Elements are used on the thread that created them only; nothing here is locked.
#pragma once
#include <windows.h>

#include <cstdint>
#include <vector>

#include "StateBuffer.h"
#include "engine/include/TolqDirect.h"
#include "engine/include/TolqEngine.h"

class CElemObjectBase;

// Handler of one input: a member function of the registering class taking the message's
// data pointer. Register derived members with ToObjProc(&Class::Handler).
typedef void (CElemObjectBase::*OBJ_PROC)(void* data);
template <class C>
constexpr OBJ_PROC ToObjProc(void (C::*handler)(void*)) {
  return static_cast<OBJ_PROC>(handler);
}

class CElemObjectUnknown {
 public:
  virtual ~CElemObjectUnknown() = default;
  // One delivery: 0, 1 when no input has that number, E_FAIL when the context was not
  // taken back.
  virtual int MessageToElObj(SCPU* context, int elementId, int input, void* data) = 0;
  // Reads a state buffer owned by the caller: 0 or E_FAIL.
  virtual int LoadState(const void* buffer, int length) = 0;
  // Hands out a new state buffer; the receiver frees it with CoTaskMemFree.
  virtual int SaveState(void** buffer, int* length) = 0;
};

class CElemObjectBase : public CElemObjectUnknown {
 public:
  CElemObjectBase();
  ~CElemObjectBase() override;
  CElemObjectBase(const CElemObjectBase&) = delete;
  CElemObjectBase& operator=(const CElemObjectBase&) = delete;

  int MessageToElObj(SCPU* context, int elementId, int input, void* data) final;
  int LoadState(const void* buffer, int length) override;
  int SaveState(void** buffer, int* length) override;

  // Each class writes or reads its own records, then calls its base class's operation.
  virtual HRESULT UnpackData() { return 0; }
  virtual HRESULT PackData() { return 0; }
  // Runs after the outermost output of a delivery has returned from the message engine.
  // Classes that do not override it are not called.
  virtual void OnSendDone() {
    sendDoneWanted_ = false;
    UpdateDirectSend();
  }

  // Appends a handler table; returns the global number of its first input.
  int UESet(const OBJ_PROC* table, int count);
  // Sends one output: 0 sent (or handed to the window route), 2 the message engine cannot
  // be created, E_FAIL neither a context nor a window route.
  inline int MessageFromElObj(int output, void* data, int size);

  // Makes `context` the current one, the former kept below it (the engine's own context of a
  // direct delivery, popped, is simply handed back).
  void PushContext(SCPU* context);
  // The current context, the one below it becoming current; null (nothing removed) on a
  // foreign thread or without a context.
  SCPU* PopContext();

  // State buffer: records and section markers.
  void WriteData(const void* data, int length);
  void BeginSection(int id);
  void GetDataPtr(const void** data, int* length, bool advance = true);
  // The same record as bytes with an unsigned length, as generated component classes read it.
  void GetDataPtr(unsigned char** data, std::uint32_t* length, bool advance = true) {
    const void* record;
    int size;
    GetDataPtr(&record, &size, advance);
    *data = static_cast<unsigned char*>(const_cast<void*>(record));
    *length = static_cast<std::uint32_t>(size);
  }
  int SeekSection(int id, int mode);
  // Moves to the section's first record: searched from the read position, else from the
  // head (a reader that comes before may have stopped anywhere).
  void SeekOwnSection(int id);
  static void* MemAlloc(size_t size) { return CoTaskMemAlloc(size); }
  static void MemFree(void* p) { CoTaskMemFree(p); }
  static void* MemRealloc(void* p, size_t size) { return CoTaskMemRealloc(p, size); }

  // The element as other objects see it (DeferredOutput, pSender of GUI messages 28, 30).
  void* Self() { return static_cast<CElemObjectUnknown*>(this); }

  // The instance path (zero-terminated ids, outermost first, the element's own id last),
  // or null before the first delivery to input 1.
  const int* GetInstancePath() const { return path_.empty() ? nullptr : path_.data(); }

 protected:
  // Switches the next output to the window route towards `target`.
  void SetWindowRoute(HWND target);
  bool StateStartsWithHead() const { return state_.StartsWithHead(); }
  // The element id of the latest delivery.
  int DeliveredElementId() const { return elementId_; }

 private:
  friend class CTolqDll;  // connects the direct path
  struct HandlerChain;
  // A context on the element's own stack, and the engine's innermost delivery when it was
  // pushed: within that delivery the pushed context is the current one.
  struct OwnContext {
    SCPU* context;  // null while an output routes with it
    const DirectDelivery* over;
  };
  // Hands the element to the engine's direct path: false (nothing changed) when its handlers
  // cannot be called directly.
  bool ConnectDirect(const DirectEngineSide& engine, int elementId, DirectElementSide* out);
  // What the engine's deliveries name the element by.
  std::uintptr_t DirectMark() const { return reinterpret_cast<std::uintptr_t>(this); }
  // The engine's innermost delivery while it is the element's current context, else null.
  DirectDelivery* EngineContext() const {
    DirectDelivery* const innermost = *engineInnermost_;
    if (innermost->receiver != DirectMark() || (!own_.empty() && own_.back().over == innermost))
      return nullptr;
    return innermost;
  }
  // The class chain's handlers as plain functions for this element, or null.
  const DirectHandler* DirectHandlers() const;
  // Entry 1 of a direct handler table: builds the instance path first, as MessageToElObj does.
  static void __attribute__((thiscall)) HandleInput1(void* element, void* data);
  static void TOLQ_DIRECT_CALL ContextLost(void* element);
  // Sets sendInnermost_ after anything it depends on changed.
  void UpdateDirectSend();
  void BuildInstancePath(const SCPU* context, int elementId);
  int SendThroughWindowRoute(int output, void* data, int size);
  // Every send that the direct path does not take at once.
  int SendSlowly(int output, void* data, int size);
  // Routes with the top of the element's own stack, through the message engine.
  void RouteWithOwnContext(MessageEngine& engine, int output, void* data, int size);
  // After an output has been routed: OnSendDone once the outermost one has returned.
  void AfterSend();
  int ReportContextNotReturned();
  // The thread id from the thread's information block (its client id at 0x24), without a call.
  bool OnOwnerThread() const {
    DWORD thread;
    asm("movl %%fs:0x24, %0" : "=r"(thread));
    return thread == ownerThread_;
  }

  const HandlerChain* handlerChain_ = nullptr;  // shared by every element of the class
  const OBJ_PROC* handlers_ = nullptr;          // its flat table
  unsigned handlerCount_ = 0;
  tolq::StateBuffer state_;
  bool stateFailed_ = false;       // a write ran out of memory
  DWORD ownerThread_;
  std::vector<int> path_;          // empty: not built yet
  DirectRouteProc directRoute_ = nullptr;  // the engine's direct route, once connected
  // The engine's innermost delivery, once connected; before, a delivery naming no element.
  DirectDelivery* const* engineInnermost_;
  // engineInnermost_ while a send from a delivery that names the element may take the direct
  // route without more checks: connected, no window route, no OnSendDone, nothing on the own
  // stack (a delivery through ITolqDll, or a pushed context: its outputs go through the
  // message engine). Otherwise the delivery naming no element, so that a send tests one word.
  DirectDelivery* const* sendInnermost_;
  std::vector<OwnContext> own_;  // the element's own context stack, innermost last
  int elementId_ = 0;
  bool windowRoute_ = false;
  bool inHook_ = false;
  HWND windowRouteTarget_ = nullptr;
  int nesting_ = 0;
  bool sendDoneWanted_ = true;  // cleared by the first call of the empty OnSendDone
};

// The direct path inline at every send; everything else out of line. The engine's innermost
// delivery names the element only while its handler runs with it on the owner thread (the
// thread is checked on the other paths).
int CElemObjectBase::MessageFromElObj(int output, void* data, int size) {
  if ((*sendInnermost_)->receiver == DirectMark()) [[likely]] {
    directRoute_(output, data, size);
    return 0;
  }
  return SendSlowly(output, data, size);
}

class CElemObject : public CElemObjectBase {
 public:
  CElemObject();

  HRESULT UnpackData() override;
  HRESULT PackData() override;

  virtual void OnReset() {}
  virtual void OnStandardMessage(BSTMESSAGE* msg) {}
  virtual void OnBlock() {}
  virtual void OnUnblock() {}

  // Output 0.
  int SendStandardMessage(void* data, int size) { return MessageFromElObj(0, data, size); }
  // Tells the host (standard message 10) that the stored data changed (HM_CHANGED).
  LRESULT SetChanged();

  int GetRunMode() const { return runMode_; }
  short GetLevel() const { return level_; }
  int IsBlocked() const { return blocked_; }
  // The host window given by standard message 10 (target of SetChanged).
  HWND GetDisplayHostWindow() const { return hostWindow_; }
  // The last id of the instance path, -1 without one.
  int GetElementId() const;
  // The id before the last, -1 when the path holds fewer than two ids.
  int GetContainerId() const;

  void IN_Reset(void* data);
  void IN_StandardMessage(void* data);

 protected:
  // Set by a component class that wants the diagram notice of standard message 11.
  int reference_ = 0;

 private:
  void NotifyDiagram(const int* instanceId);

  short level_ = 0;
  int runMode_ = 1;
  HWND hostWindow_ = nullptr;
  int blocked_ = 0;
};

// The element's record in its state section.
struct ElementStateRecord {
  char version[tolq::kVersionTextSize];
  short level;
};
static_assert(sizeof(ElementStateRecord) == 18);
static_assert(offsetof(ElementStateRecord, level) == 16);
