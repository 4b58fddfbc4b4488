// A component on the hosting base in the shape the component designer generates for a class
// on base -5: it hosts the test control by its class id, calls its members from its inputs
// and turns its Changed event into an output. A fixture of the tests, not a deliverable;
// it compiles against the base's header alone and links the base's library only.
#pragma once
#include "ElemObjectUIOcx.h"

class CTolqTestCtlComponent : public CElemObjectUIOcx {
 public:
  // Inputs after those of the views (reset 0, standard 1, GUI 2).
  enum Input { IN_FOO = 3, IN_CAPTION = 4, IN_FIRE = 5 };
  // Outputs after those of the views (standard 0, GUI 1).
  enum Output { OUT_FOO = 2, OUT_CHANGED = 3 };

  // Hosts the control of the class id given (the test control by default).
  explicit CTolqTestCtlComponent(const CLSID& control = kTestCtl);

  int InstallEventHandlers() override;
  void OnGUIMessage(GUIMESSAGE* msg) override;

  // Foo(value, "ab"); its result leaves on OUT_FOO.
  void IN_Foo(void* data);
  // Puts the text as the control's Caption.
  void IN_Caption(void* data);
  void IN_Fire(void* data);

  static HRESULT STDMETHODCALLTYPE TOLQ_evt_Changed(OcxContext self, DISPPARAMS* params, VARIANT* result,
                                                    EXCEPINFO* exception, UINT* argError);

 private:
  // TolqTest.TestCtl
  static constexpr CLSID kTestCtl = {0xE0E18174, 0x8AA6, 0x464A, {0x8B, 0x2C, 0x6A, 0xAE, 0x66, 0x53, 0xE3, 0xA4}};
  static const OBJ_PROC kInputs[3];
  const CLSID control_;
};
