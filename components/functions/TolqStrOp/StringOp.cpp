/*
 * Runs a selected text operation on arriving data and, while a diagram is edited, rebuilds the
 * component around it to fit that operation. CStringOp holds the function index, the settings per
 * function and the operation object made from the index; InOperation hands a datum to that object
 * along with the settings table. ConfirmFunction changes the index and calls Generate, which lays
 * out pins, inner elements and connections and gives the elements their data. CStringOpInternal
 * sits between the component's pins and CStringOp: one mode packs a datum with a tag, the other
 * lets through only data with its own tag.
 */
#include "StringOp.h"

#include <cstdio>
#include <cstring>
#include <deque>
#include <new>

#include "framework/Module.h"
#include "StrOpRes.h"
#include "engine/include/TolqMessages.h"

namespace tolq::strop {

namespace {

const OBJ_PROC kStringOpInputs[] = {ToObjProc(&CStringOp::InOperation)};
const OBJ_PROC kInternalInputs[] = {ToObjProc(&CStringOpInternal::InPass)};

// The element's next state record (null at the end of its own records).
struct Record {
  const void* data = nullptr;
  int length = 0;
};
// Each call moves on by one record, so the reads in UnpackData must follow the order of the writes
// in PackData.
Record NextRecord(CElemObjectBase& element) {
  Record r;
  element.GetDataPtr(&r.data, &r.length);
  return r;
}

// The length is tested before the compare, so a short record is not read past its end. Bytes after
// the version are allowed, which lets CStringOpInternal check its whole block with this.
bool HoldsVersion(const Record& r) {
  return r.data && r.length >= kVersionSize && std::memcmp(r.data, kStrOpVersion, kVersionSize) == 0;
}

// The text of a pin name, with its number filled in where it has one.
std::string PinName(const PlannedPin& pin) {
  std::string name = tolq::LoadText(pin.nameId);
  if (pin.ordinal <= 0)
    return name;
  char text[64];
  // The loaded name serves as the format, so a name with an ordinal needs one integer conversion:
  // "Text %d" with ordinal 2 gives "Text 2". The result is cut at 63 characters.
  std::snprintf(text, sizeof text, name.c_str(), pin.ordinal);
  return text;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// CStringOp
// ---------------------------------------------------------------------------------------
CStringOp::CStringOp() {
  UESet(kStringOpInputs, 1);
  std::memcpy(version_, kStrOpVersion, sizeof kStrOpVersion);
  for (int function = 0; function < kFunctionCount; ++function) {
    settings_[function] = NewSettingsFor(function);
    // The table lends out plain pointers to the objects in settings_. They stay valid because
    // later changes are copied into these objects and never replace them.
    table_[function] = settings_[function].get();
  }
}

CStringOp::~CStringOp() = default;

CStoreSettings* CStringOp::Settings(int function) const {
  return function >= 0 && function < kFunctionCount ? table_[function] : nullptr;
}

void CStringOp::RebuildFunction() {
  // The old operation is destroyed before the new one is made, so the two never exist side by side
  // on this element.
  operation_.reset();
  operation_ = NewOperation(function_, this);
}

void CStringOp::InOperation(void* data) {
  if (!operation_)
    return;
  try {
    operation_->Execute(data, table_.data());
  } catch (const std::bad_alloc&) {
    // A text that could not be copied: nothing is sent for this message.
  }
}

void CStringOp::SendResult(const void* value) {
  MessageFromElObj(kOperationOutput, const_cast<void*>(value), 4);
}

HRESULT CStringOp::PackData() {
  WriteData(version_, kVersionSize);
  WriteData(&function_, sizeof function_);
  // Only the current function's settings are saved; those of the other functions are not part of
  // the state.
  if (CStoreSettings* settings = Settings(function_)) {
    std::unique_ptr<char[]> record;
    int length = 0;
    if (settings->Serialize(&record, &length))
      WriteData(record.get(), length);
  }
  return CElemObjectUI::PackData();
}

HRESULT CStringOp::UnpackData() {
  // Without the right version nothing of this class is read, and function, settings and operation
  // stay as they were. With it, a missing or short index record counts as kFunctionNone.
  if (HoldsVersion(NextRecord(*this))) {
    const Record index = NextRecord(*this);
    int32_t function = kFunctionNone;
    if (index.data && index.length >= static_cast<int>(sizeof function))
      std::memcpy(&function, index.data, sizeof function);
    function_ = ValidFunctionIndex(function);
    if (CStoreSettings* settings = Settings(function_)) {
      const Record record = NextRecord(*this);
      if (record.data)
        settings->Deserialize(record.data, record.length);
    }
    RebuildFunction();
  }
  return CElemObjectUI::UnpackData();
}

void CStringOp::TakeElementData(const void* record) {
  if (!record)
    return;
  StringOpElementData data{};
  std::memcpy(&data, record, sizeof data);
  const int32_t function = ValidFunctionIndex(data.function);
  if (function != data.function)
    data.settings = nullptr;  // a damaged record: none of it is trusted
  // The sender's settings are copied object by object into the own ones and its pointers are not
  // kept. An element that gets its own table back skips this, as it would copy each object onto
  // itself.
  if (data.settings && data.settings != table_.data())
    for (int i = 0; i < kFunctionCount; ++i)
      if (settings_[i] && data.settings[i])
        settings_[i]->CopyFrom(*data.settings[i]);
  // With the same function and an operation in place only the settings change, and the running
  // operation is kept.
  const bool rebuild = function != function_ || !operation_;
  function_ = function;
  if (rebuild)
    RebuildFunction();
}

void CStringOp::OnStandardMessage(BSTMESSAGE* msg) {
  if (msg && msg->Message == STDMSG_INSTANCEID && msg->vpParam) {
    int32_t id = 0;
    std::memcpy(&id, msg->vpParam, sizeof id);
    SetDiagramId(id);
  } else if (msg && msg->Message == STDMSG_ELEMENTDATA) {
    TakeElementData(msg->vpParam);
  }
  CElemObjectUI::OnStandardMessage(msg);
}

void CStringOp::OnGUIMessage(GUIMESSAGE* msg) {
  if (!msg)
    return;
  switch (msg->Message) {
    case GUIMSG_ATTACHHOST:
    case GUIMSG_NODERECORD:
      SetDiagramId(msg->intParam);
      break;
    case GUIMSG_INIT:
      if (IsOwnSegment(*msg))
        OfferMenu(msg->intParam, IDM_STROP);
      break;
    case GUIMSG_MENUSELECT:
      if (msg->vpParam) {
        int32_t command = 0;
        std::memcpy(&command, msg->vpParam, sizeof command);
        if (command == ID_STROP_PROPERTIES)
          ShowProperties(GetHwnd(0));
      }
      break;
    default:
      break;
  }
  CElemObjectUI::OnGUIMessage(msg);
}

int CStringOp::ConfirmFunction(int function) {
  function_ = ValidFunctionIndex(function);
  // The backups of all functions are dropped, not just that of the chosen one.
  for (auto& settings : settings_)
    if (settings)
      settings->DropBackup();
  if (HWND view = GetHwnd(0))
    UpdateWindow(view);
  const int generated = Generate();
  if (generated == 1)
    RebuildFunction();
  return generated;
}

int CStringOp::Generate() {
  // Without a container there is nothing to build in: 0 is returned before any pin is touched, and
  // ConfirmFunction then keeps the present operation.
  const int container = GetContainerId();
  if (container == -1)
    return 0;
  CStoreSettings* settings = Settings(function_);
  const GenerationPlan plan = PlanGeneration(function_, settings);

  BeginGeneration(CGenInt::GetDiagramId(), container);
  int count = 0;
  CountOutputPins(&count);
  // Going down from the highest number, a deletion cannot shift the number of a pin that is still
  // to be deleted.
  for (int pin = count; pin >= 1; --pin)
    DeleteOutputPin(pin);
  CountInputPins(&count);
  for (int pin = count; pin >= 1; --pin)
    DeleteInputPin(pin);

  const std::string name = tolq::LoadText(plan.captionId);
  SetCaption(plan.constantCaption && settings ? ConstantCaption(name, settings->GetValue(key::kText)).c_str()
                                              : name.c_str());
  SetPinLayout(plan.sideCounts[0], plan.sideCounts[1], plan.sideCounts[2], plan.sideCounts[3]);
  int pin = 0;
  for (const PlannedPin& input : plan.inputs)
    AddInputPin(input.format, input.side, &pin, PinName(input).c_str());
  for (const PlannedPin& output : plan.outputs)
    AddOutputPin(output.format, output.side, &pin, PinName(output).c_str());

  // The element data records are read during the commit: they stay here until it is done.
  const int handle = GetGenerationHandle();
  const int self = GetElementId();
  for (const InternalElementData& internal : plan.internals) {
    int element = 0, second = 0;
    LoadElement(kInternalElementFile, &element, &second);
    // The tag is also the number of the component's pin, and element 0 in a connection is the
    // component itself. In tag mode with tag 2, input pin 2 leads to the inner element and from
    // there to CStringOp; in the other mode the path runs from CStringOp through the inner element
    // to output pin 2.
    if (internal.mode == kModeTag) {
      Connect(0, internal.tag, element, 1);
      Connect(element, 1, kStringOpElementId, 1);
    } else {
      Connect(kStringOpElementId, 1, element, 1);
      Connect(element, 1, 0, internal.tag);
    }
    SetElementData(handle, element, &internal);
  }
  if (plan.plainInput)
    Connect(0, 1, kStringOpElementId, 1);
  if (plan.resultToOutput)
    Connect(kStringOpElementId, 1, 0, 1);
  // Hands over the own table: this element recognises the pointer in TakeElementData and copies
  // nothing, while another instance would copy the settings from it.
  const StringOpElementData own{function_, table_.data()};
  SetElementData(handle, self, &own);
  SetFace(plan.faceWidth, plan.faceHeight);
  CommitGeneration(container);
  return 1;
}

void CStringOp::SetFace(int width, int height) {
  HDC view = GetViewDC(0);
  HDC reference = view;
  HDC screen = nullptr;
  // Without a view the screen's device context serves as the reference. It is released separately,
  // and only when it was fetched here.
  if (!reference)
    reference = screen = GetDC(nullptr);
  tolq::UniqueBitmap face(DrawStringOpFace(reference, width, height));
  if (screen)
    ReleaseDC(nullptr, screen);
  ReleaseViewDC(0);
  if (face)
    SetFaceBitmap(face.get());
}

// ---------------------------------------------------------------------------------------
// CStringOpInternal
// ---------------------------------------------------------------------------------------
CStringOpInternal::CStringOpInternal() {
  UESet(kInternalInputs, 1);
  std::memcpy(block_.version, kStrOpVersion, sizeof kStrOpVersion);
}

CStringOpInternal::~CStringOpInternal() = default;

HRESULT CStringOpInternal::PackData() {
  WriteData(&block_, sizeof block_);
  return CElemObject::PackData();
}

HRESULT CStringOpInternal::UnpackData() {
  const Record r = NextRecord(*this);
  // The whole block must be there; a shorter record or another version leaves the block as it was.
  if (HoldsVersion(r) && r.length >= static_cast<int>(sizeof block_))
    std::memcpy(&block_, r.data, sizeof block_);
  return CElemObject::UnpackData();
}

void CStringOpInternal::OnStandardMessage(BSTMESSAGE* msg) {
  if (msg && msg->Message == STDMSG_ELEMENTDATA && msg->vpParam)
    std::memcpy(&block_.data, msg->vpParam, sizeof block_.data);
  CElemObject::OnStandardMessage(msg);
}

void CStringOpInternal::InPass(void* data) {
  if (block_.data.mode == kModeTag) {
    // The record lies on the stack and holds only the pointer to the datum, so it is valid just
    // while the message is being delivered. A null datum is tagged and sent too, whereas the other
    // mode ignores null.
    TaggedValue tagged{block_.data.tag, data};
    MessageFromElObj(kPassOutput, &tagged, 4);
  } else if (block_.data.mode == kModeUntag && data) {
    TaggedValue tagged{};
    std::memcpy(&tagged, data, sizeof tagged);
    // CStringOp's one output feeds all the inner elements of this mode, so each picks out its own:
    // an element with tag 2 drops a result tagged 1.
    if (tagged.tag == block_.data.tag)
      MessageFromElObj(kPassOutput, const_cast<void*>(tagged.value), 4);
  }
}

}  // namespace tolq::strop
