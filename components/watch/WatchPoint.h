// The watch point: one element per watched pin, fed on its own input with every value that
// passes the pin. While the diagram runs it shows in the debug window of the development
// environment (the child "#32770" window titled "Debug-Info" of the frame):
//
//   configured (std 21) and running (std 3)  HM_WATCHADD; the debug window answers the index.
//                                            A tree state kept from the last save is restored
//                                            (HM_WATCHRESTORE).
//   a value on its input                     HM_WATCHVALUE with the breakpoint as halt request.
//                                            The development environment may halt there in a
//                                            nested message loop; deliveries that come in
//                                            meanwhile are reported without halt requests.
//   breakpoint switched (std 22)             HM_WATCHSTOPMARK
//   GUI 77                                   {77, 0, breakpoint on, 0} back on the GUI output
//   state saved                              the debug window's tree block (HM_WATCHSAVE, then
//                                            HM_WATCHFREE) goes into the state
//   closed (std 15) or destroyed             HM_WATCHREMOVE
//
// Without a debug window (run time, component designer) nothing is sent.
#pragma once
#include <string>
#include <vector>

#include "framework/ElemObjectUI.h"

class CWatchPoint : public CElemObjectUI {
 public:
  CWatchPoint();
  ~CWatchPoint() override;

  void OnStandardMessage(BSTMESSAGE* msg) override;
  void OnGUIMessage(GUIMESSAGE* msg) override;
  HRESULT PackData() override;
  HRESULT UnpackData() override;

  void IN_Value(void* data);

 private:
  HWND DebugWindow() const;
  void Show();
  void Remove();
  void SendStopMark();
  bool Shown() const { return index_ >= 0 && shownIn_; }

  static const OBJ_PROC kInputs[1];

  int format_ = 0;
  std::string name_;
  bool configured_ = false;
  bool breakpoint_ = false;
  bool running_ = false;
  int instanceId_ = 0;
  int index_ = -1;         // the debug window's index while shown
  HWND shownIn_ = nullptr; // the debug window that shows it
  int reporting_ = 0;      // HM_WATCHVALUE sends under way (nested halts)
  std::vector<BYTE> tree_; // the debug window's tree block, kept for the next showing
};
