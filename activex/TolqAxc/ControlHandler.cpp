/*
 * Carries calls from the diagram to the hosted control and events from the control to the diagram.
 * An incoming call record is dispatched by its mode, and answers leave through Send as new
 * records. Nothing happens before the binding message has supplied container and description:
 * until then records and events are dropped. Records travel as plain pointers to locals of the
 * sender, so InFlight lists them while they are being sent and a receiver checks that list before
 * reading one. HandleEvent keeps the current event in members, which lets a record coming back
 * during the send write into that event's arguments.
 */
#include "ControlHandler.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "AxcLibrary.h"
#include "AxcRes.h"
#include "ControlDescription.h"
#include "framework/EngineServices.h"
#include "values/Formats.h"
#include "framework/InFlight.h"
#include "engine/include/TolqMessages.h"
#include "VariantMarshal.h"

namespace tolq::axc {

namespace {

const OBJ_PROC kHandlerInputs[] = {ToObjProc(&CControlHandler::OnCallRecord)};

// Created on first use, so the list exists before the first handler enters itself.
std::vector<const CControlHandler*>& LiveHandlers() {
  static std::vector<const CControlHandler*> live;
  return live;
}

// The arguments of one call: zeroed VARIANTs, cleared when the call is over.
class Arguments {
 public:
  // Both arrays have the same size, so every argument has a slot for a by-reference value.
  // targets_ takes its size from args_, which must therefore stay declared first.
  explicit Arguments(int count) : args_(static_cast<std::size_t>(count)), targets_(args_.size()) {
    for (VARIANT& v : args_)
      VariantInit(&v);
    for (VARIANT& v : targets_)
      VariantInit(&v);
  }
  ~Arguments() {
    for (VARIANT& v : args_)
      VariantClear(&v);
    for (VARIANT& v : targets_)
      VariantClear(&v);
  }
  Arguments(const Arguments&) = delete;
  Arguments& operator=(const Arguments&) = delete;
  int count() const { return static_cast<int>(args_.size()); }
  VARIANT* args() { return args_.empty() ? nullptr : args_.data(); }
  VARIANT* targets() { return targets_.empty() ? nullptr : targets_.data(); }

 private:
  std::vector<VARIANT> args_;
  std::vector<VARIANT> targets_;  // the values by-reference arguments point at
};

// Clears the value on every way out, including the early returns of the methods below.
struct ClearedVariant {
  VARIANT value;
  ClearedVariant() { VariantInit(&value); }
  ~ClearedVariant() { VariantClear(&value); }
  ClearedVariant(const ClearedVariant&) = delete;
  ClearedVariant& operator=(const ClearedVariant&) = delete;
};

bool HasInputs(const ax::OcxMemberEntry& member) { return ax::InputBlockSize(member) > 0; }

}  // namespace

CControlHandler::CControlHandler() {
  UESet(kHandlerInputs, 1);
  // A handler that could not be listed still exists, but IsLive answers false for it, so a
  // component that asks first leaves it alone.
  try {
    LiveHandlers().push_back(this);
  } catch (const std::bad_alloc&) {
  }
}

CControlHandler::~CControlHandler() {
  std::vector<const CControlHandler*>& live = LiveHandlers();
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

bool CControlHandler::IsLive(const CControlHandler* handler) {
  // Only addresses are compared and the handler is not touched, so the pointer may belong to one
  // already destroyed.
  const std::vector<const CControlHandler*>& live = LiveHandlers();
  return handler && std::find(live.begin(), live.end(), handler) != live.end();
}

HRESULT CControlHandler::PackData() {
  WriteData(kAxcVersion, sizeof kAxcVersion);
  return CElemObjectUI::PackData();
}

HRESULT CControlHandler::UnpackData() {
  // The version record holds nothing else: whatever it holds, the handler stays as it is.
  const void* record = nullptr;
  int length = 0;
  GetDataPtr(&record, &length);
  return CElemObjectUI::UnpackData();
}

void CControlHandler::OnStandardMessage(BSTMESSAGE* msg) {
  // The reference to the engine instance is given up before the base class handles the close.
  if (msg && msg->Message == STDMSG_CLOSE)
    instance_.reset();
  CElemObjectUI::OnStandardMessage(msg);
}

void CControlHandler::OnGUIMessage(GUIMESSAGE* msg) {
  // The binding belongs to the sender and is valid only during the send; a pointer not in flight
  // is not read.
  if (msg && msg->Message == GUIMSG_ACTIVEXBIND && InFlight::Contains(msg->vpParam)) {
    const auto* binding = static_cast<const HandlerBinding*>(msg->vpParam);
    container_ = binding->container;
    description_ = binding->description;
    // Dropped first, so a new binding does not keep the previous diagram's instance when no system
    // service is available.
    instance_.reset();
    if (SystemService* system = GetSystemService()) {
      EngineInstance* instance = nullptr;
      system->GetObjectById(binding->instanceId, &instance);
      instance_ = ComPtr<EngineInstance>::Adopt(instance);
    }
    // Comes last, so the component gets a handler that already has its container, description and
    // instance.
    if (binding->component)
      binding->component->SetControlHandler(this);
  }
  CElemObjectUI::OnGUIMessage(msg);
}

void CControlHandler::Send(int32_t memberId, int32_t invokeKind, int32_t mode, const char* name, void* data) {
  CallRecord record{};
  record.memberId = memberId;
  record.invokeKind = invokeKind;
  record.mode = mode;
  // The record starts zeroed and at most kMemberNameSize - 1 bytes are copied, so the name is
  // always terminated.
  if (name)
    std::memcpy(record.name, name, strnlen(name, kMemberNameSize - 1));
  record.data = data;
  // The record is a local: receivers have to finish with it before the send returns.
  InFlight sending(&record);
  MessageFromElObj(kCallOutput, &record, sizeof(void*));
}

void CControlHandler::OnCallRecord(void* data) {
  if (!IsBound() || !InFlight::Contains(data))
    return;
  const auto& record = *static_cast<const CallRecord*>(data);
  switch (record.mode) {
    case kModeCall: Call(record); return;
    case kModeReadProperty: ReadProperty(record); return;
    case kModeWriteProperty: WriteProperty(record); return;
    case kModeEventReturn: ReturnEventValues(record); return;
    default: return;
  }
}

void CControlHandler::Call(const CallRecord& record) {
  // The description supplies the parameter layout, while the control itself is addressed by the
  // name in the record.
  const OcxMemberEntry* member = description_->FindMethod(record.memberId, record.invokeKind);
  if (!member)
    return;
  // A value that is not there calls nothing.
  if (!record.data && HasInputs(*member))
    return;
  try {
    Arguments arguments(member->params ? std::max(member->paramCount, 0) : 0);
    ax::ArgumentsFromData(*member, record.data, ax::InputBlockSize(*member), arguments.args(), arguments.targets());
    ClearedVariant result;
    switch (record.invokeKind) {
      case ax::kInvokeMethod: {
        // A failed call sends no result, and neither does a method whose member has no output.
        if (FAILED(container_->InvokeMethodByName(record.name, arguments.count(), arguments.args(), &result.value)) ||
            !(member->flags & ax::kMemberHasOutput))
          return;
        ax::DataBlock block;
        // The arguments go in beside the result, as by-reference parameters may have been changed
        // by the call.
        ax::ResultToData(*member, result.value, arguments.args(), block);
        Send(member->memberId, member->invokeKind, kModeResult, member->name, block.bytes);
        // Freed only after Send has returned, because receivers read the block during the send.
        ax::FreeResultBlock(*member, block.bytes);
        return;
      }
      case ax::kInvokePut:
        container_->PutPropertyByName(record.name, arguments.count(), arguments.args(), &result.value);
        return;
      case ax::kInvokeGet: {
        if (FAILED(container_->GetPropertyByName(record.name, arguments.count(), arguments.args(), &result.value)))
          return;
        ax::DataBlock block;
        ax::ValueToData(result.value, block, member->resultCode);
        Send(member->memberId, member->invokeKind, kModeResult, member->name, block.bytes);
        ax::FreeResultBlock(*member, block.bytes);
        return;
      }
      default: return;
    }
  } catch (const std::bad_alloc&) {
  }
}

void CControlHandler::ReadProperty(const CallRecord& record) {
  ClearedVariant value;
  if (FAILED(container_->GetPropertyByName(record.name, 0, nullptr, &value.value))) {
    ShowAxcMessage(IDS_AXC_WRONG_PROPERTY);
    return;
  }
  char text[kValueTextSize] = {};
  ax::VariantToText(value.value, text, sizeof text);
  // Points at the local text and counts it without the terminator: "12.5" has length 4. Receivers
  // must use it during the send.
  StringValue string{static_cast<int32_t>(std::strlen(text)), text};
  // The answer names no member; mappers recognise it by its mode.
  Send(kNoMemberId, 0, kModePropertyValue, "", &string);
}

void CControlHandler::WriteProperty(const CallRecord& record) {
  const OcxPropertyEntry* property = description_->FindProperty(record.name);
  if (!property)
    return;
  const char* text = static_cast<const char*>(record.data);
  ClearedVariant value, result;
  // The text is converted to the property's described type first; if that fails, the control is
  // not called. Null data counts as an empty text.
  if (!ax::TextToVariant(property->vt, property->modifier, text ? text : "", &value.value))
    return;
  container_->PutPropertyByName(record.name, 1, &value.value, &result.value);
}

void CControlHandler::ReturnEventValues(const CallRecord& record) {
  // Values are accepted only while an event is being delivered and only for that event; a record
  // that comes later finds no parameters and is ignored.
  if (!eventParams_ || record.memberId != eventId_ || !record.data)
    return;
  const OcxMemberEntry* event = description_->FindEvent(record.memberId, record.invokeKind);
  if (!event || event->paramCount <= 0 || !event->params)
    return;
  // Writes straight into the argument array of the control that fired the event, which reads it
  // after HandleEvent returns.
  ax::WriteBackByRef(*event, record.data, ax::OutputBlockSize(*event), eventParams_->rgvarg, eventParams_->cArgs);
}

void CControlHandler::HandleEvent(DISPID id, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) {
  if (!IsBound())
    return;
  // Events nest: an event fired while the diagram reacts to another keeps the outer one.
  DISPPARAMS* const outerParams = eventParams_;
  const DISPID outerId = eventId_;
  eventParams_ = params;
  eventId_ = id;
  if (const OcxMemberEntry* event = description_->FindEvent(id, ax::kInvokeMethod)) {
    ax::DataBlock block;
    const VARIANT* args = params ? params->rgvarg : nullptr;
    // Without an argument array the count is taken as 0, so pointer and count agree.
    const UINT count = params && params->rgvarg ? params->cArgs : 0;
    if (ax::EventParamsToData(*event, args, count, block)) {
      SetPostMode();
      Send(id, event->invokeKind, kModeEvent, event->name, block.bytes);
    }
    // Runs whether or not the conversion succeeded, and after the send, since the record pointed
    // at this block.
    ax::FreeEventBlock(*event, block.bytes);
  }
  // If event 7 fires during event 3, returned values match 7 until here and 3 again afterwards.
  // After the outermost event the pointer is null once more.
  eventParams_ = outerParams;
  eventId_ = outerId;
}

}  // namespace tolq::axc
