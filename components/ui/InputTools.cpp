/*
 * Connects the inputs of two faceless components to their actions and keeps their version record.
 * Each constructor hands its handler table to UESet, and each handler forwards to a virtual
 * method, so a derived class can replace the action without touching the inputs. Packing writes
 * the version before the base class section and unpacking passes over it first; the two orders
 * must stay equal.
 */
#include "InputTools.h"

#include "framework/StateBuffer.h"

namespace tolq::ui {
namespace {

constexpr char kVersion[] = "Version 01.0000";

// The order fixes the input numbers: IN_Wait is input 2 and IN_Arrow input 3.
const OBJ_PROC kCursorInputs[] = {ToObjProc(&CCursor::IN_Wait), ToObjProc(&CCursor::IN_Arrow)};
const OBJ_PROC kRemoveInputs[] = {ToObjProc(&CRemoveInput::IN_Remove)};

void WriteVersionRecord(CElemObjectBase* element) {
  const tolq::VersionText version(kVersion);
  element->WriteData(version.text, sizeof version.text);
}

void SkipVersionRecord(CElemObjectBase* element) {
  // GetDataPtr is called to move past the record; the version text is not compared.
  const void* data = nullptr;
  int length = 0;
  element->GetDataPtr(&data, &length);
}

}  // namespace

void RemoveWaitingInput() {
  struct Range {
    UINT first, last;
  };
  constexpr Range kRanges[] = {{WM_KEYDOWN, 0x108}, {WM_MOUSEMOVE, WM_MBUTTONDBLCLK}, {WM_HOTKEY, WM_HOTKEY}};
  MSG msg;
  for (const Range& range : kRanges)
    while (PeekMessageA(&msg, nullptr, range.first, range.last, PM_REMOVE)) {
    }
}

CCursor::CCursor() { UESet(kCursorInputs, 2); }
void CCursor::IN_Wait(void*) { SetWaitCursor(); }
void CCursor::IN_Arrow(void*) { SetArrowCursor(); }
void CCursor::SetWaitCursor() { SetCursor(LoadCursorA(nullptr, IDC_WAIT)); }
void CCursor::SetArrowCursor() { SetCursor(LoadCursorA(nullptr, IDC_ARROW)); }

HRESULT CCursor::PackData() {
  WriteVersionRecord(this);
  return CElemObject::PackData();
}
HRESULT CCursor::UnpackData() {
  SkipVersionRecord(this);
  return CElemObject::UnpackData();
}

CRemoveInput::CRemoveInput() { UESet(kRemoveInputs, 1); }
void CRemoveInput::IN_Remove(void*) { RemoveInput(); }
void CRemoveInput::RemoveInput() { RemoveWaitingInput(); }

HRESULT CRemoveInput::PackData() {
  WriteVersionRecord(this);
  return CElemObject::PackData();
}
HRESULT CRemoveInput::UnpackData() {
  SkipVersionRecord(this);
  return CElemObject::UnpackData();
}

}  // namespace tolq::ui
