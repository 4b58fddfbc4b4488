// Two small components without a face: CCursor (type 47) switches the mouse cursor to the
// hourglass (input 2) or back to the arrow (input 3); CRemoveInput (type 48) throws away the
// keyboard and mouse input waiting in the thread's queue (input 2). The cursor holds until
// the next WM_SETCURSOR of the window under the mouse sets its own.
//
// Stored record of both: "Version 01.0000", before the element's section.
#pragma once
#include <windows.h>

#include "framework/ElemObject.h"

namespace tolq::ui {

class CCursor : public CElemObject {
 public:
  CCursor();
  HRESULT UnpackData() override;
  HRESULT PackData() override;
  virtual void SetWaitCursor();
  virtual void SetArrowCursor();
  void IN_Wait(void* data);
  void IN_Arrow(void* data);
  static constexpr int kInputWait = 2, kInputArrow = 3;
};

class CRemoveInput : public CElemObject {
 public:
  CRemoveInput();
  HRESULT UnpackData() override;
  HRESULT PackData() override;
  virtual void RemoveInput();
  void IN_Remove(void* data);
  static constexpr int kInputRemove = 2;
};

// Removes the thread's waiting keyboard messages (0x100 to 0x108), mouse messages (0x200 to
// 0x209) and WM_HOTKEY of every window.
void RemoveWaitingInput();

}  // namespace tolq::ui
