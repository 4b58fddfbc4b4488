// The control handler inside an ActiveX container (type 6): turns the call records of the ID
// mappers into method calls and property reads and writes on the hosted control, and the
// control's events into call records for the mappers.
//
// Bound by GUI message 40000 (HandlerBinding), which the container component sends each time
// it creates its control; the binding is not saved. The handler then registers itself with
// the component as the receiver of the control's events (HandleEvent).
//
// Pins: inputs 0-2 as the framework, 3 call record; outputs 0 and 1 as the framework, 2 call
// record (pins 4 and 2 of its element file).
#pragma once
#include <windows.h>
#include <oaidl.h>

#include "CallRecords.h"
#include "framework/ElemObjectUI.h"
#include "base/Handles.h"
#include "OcxInterfaces.h"

namespace tolq::axc {

class CControlHandler;
class OcxControlDescription;

// The container component as the handler sees it.
class ControlHandlerHost {
 public:
  virtual void SetControlHandler(CControlHandler* handler) = 0;

 protected:
  ~ControlHandlerHost() = default;
};

// The record GUI message 40000 points to; it is in flight while the component sends it.
struct HandlerBinding {
  IOcxContainer3* container;           // not counted: the component owns it
  OcxControlDescription* description;  // owned by the component
  ControlHandlerHost* component;
  int32_t instanceId;                  // the engine instance of the component's diagram
};
static_assert(sizeof(HandlerBinding) == 16);

class CControlHandler : public CElemObjectUI {
 public:
  static constexpr int kCallOutput = 2;
  // Texts of property values: at most this many bytes with the terminator.
  static constexpr int kValueTextSize = 200;

  CControlHandler();
  ~CControlHandler() override;

  HRESULT UnpackData() override;
  HRESULT PackData() override;
  void OnStandardMessage(BSTMESSAGE* msg) override;
  void OnGUIMessage(GUIMESSAGE* msg) override;
  virtual void OnCallRecord(void* data);

  // An event of the control, from the container component: its parameters leave on output 2
  // as a mode-5 record through the window route. Values written back by mode-6 records while
  // the diagram reacts reach the control before this returns.
  void HandleEvent(DISPID id, DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception, UINT* argError);

  // Whether the handler is alive: a component keeps the pointer it was handed and asks
  // before it calls.
  static bool IsLive(const CControlHandler* handler);

  bool IsBound() const { return container_ && description_; }
  EngineInstance* BoundInstance() const { return instance_.get(); }

 private:
  void Call(const CallRecord& record);
  void ReadProperty(const CallRecord& record);
  void WriteProperty(const CallRecord& record);
  void ReturnEventValues(const CallRecord& record);
  void Send(int32_t memberId, int32_t invokeKind, int32_t mode, const char* name, void* data);

  IOcxContainer3* container_ = nullptr;
  OcxControlDescription* description_ = nullptr;
  ComPtr<EngineInstance> instance_;
  // The event being delivered (null parameters outside an event).
  DISPPARAMS* eventParams_ = nullptr;
  DISPID eventId_ = 0;
};

}  // namespace tolq::axc
