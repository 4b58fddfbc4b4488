// The designer's implementation of CEventDispatcher: one object, reached through
// GetDesignerDispatcher, to which the frame and the diagram windows hand their messages. It
// carries out the command table, the host requests and the run controls of the diagrams.
#pragma once
#include <windows.h>

#include <string>

#include "ide/core/EventDispatcher.h"
#include "ApplicationKey.h"

namespace tolq::designer {

// Frame timer 1 lets the running diagrams process their cycles; timer 2 of a diagram window
// ends a single step.
inline constexpr UINT_PTR kRunTimer = 1;
inline constexpr UINT kRunTimerPeriod = 1;
inline constexpr UINT_PTR kStepTimer = 2;
inline constexpr UINT kStepDuration = 500;
// The default of the setting "ColorIntensity" handed to the engine at start.
inline constexpr int kDefaultColorIntensity = 10;

class CDesignerDispatcher final : public CEventDispatcher {
 public:
  int Init(HINSTANCE instance, HINSTANCE previous, const char* commandLine, int showCommand) override;
  void Exit() override;
  LRESULT OnMouse(int kind, int keys, int x, int y, HWND window, int source) override;
  LRESULT OnInitMenu(int popup, HMENU menu, HWND window, int source) override;
  LRESULT OnReserved(int a, int b, int c, int d, int e) override;
  LRESULT OnCommand(int zero, int id, HWND control, int code, HWND window, int source) override;
  LRESULT OnPaint(WPARAM wParam, HWND window, int source) override;
  LRESULT OnMdiActivate(int zero, HWND deactivated, HWND activated, int source) override;
  LRESULT OnClose(int kind, int flags, HWND window, int source) override;
  LRESULT OnCreate(const CREATESTRUCTA* create, HWND window, int source) override;
  LRESULT OnScroll(int horizontal, int code, int position, HWND control, HWND window, int source) override;
  LRESULT OnMouseWheel(int horizontal, int position, int delta, HWND window, int source) override;
  LRESULT OnTimer(UINT_PTR id, HWND window, int source) override;
  LRESULT OnDestroy(HWND window, int source) override;
  LRESULT OnSize(int type, int width, int height, HWND window, int source) override;
  LRESULT OnNcHitTest(LRESULT hit, int x, int y, HWND window, int source) override;
  LRESULT OnSetCursor(int hit, int mouseMessage, HWND under, HWND window, int source) override;
  LRESULT OnHostRequest(HWND window, const HostRequest* request) override;
  LRESULT OnNotify(HWND sender, int controlId, int code, NMHDR* data, HWND window, int source) override;
  int SetParameter(const DispatcherParameter* parameter) override;

  bool Running() const { return running_; }
  int RunMode() const { return runMode_; }
  const std::string& StartText() const { return startText_; }
  const std::string& StubMarker() const { return stubMarker_; }
  // The run timer's id while diagrams run, else 0; the window being stepped, or null.
  UINT_PTR RunTimer() const { return runTimer_; }
  HWND StepWindow() const { return stepWindow_; }

 private:
  void SetUpFrame(HWND frame);
  void HandleStartup(HWND frame);
  void HandleRestore();
  void UpdateSymbolWindow();
  LRESULT OnFrameCommand(int id, HWND window);
  LRESULT OnDiagramCommand(int id, HWND control, int code, HWND window);
  LRESULT OpenRecentFile(UINT command);
  void StartRun();
  void StepRun();
  void StopRun();
  void EndStep();
  void ShowRunState(bool running);
  LRESULT CloseDiagramWindow(int kind, HWND window);

  bool running_ = false;
  int runMode_ = 0;
  std::string commandLine_;  // the line after the program name
  std::string startText_;    // what follows "/r"
  std::string stubMarker_;
  int startArgument_ = 0;
  UINT_PTR runTimer_ = 0;
  bool stepPending_ = false;
  HWND stepWindow_ = nullptr;
  bool closeGoesAhead_ = true;  // the last view close was not cancelled
  int wheelSum_ = 0;            // wheel turns below a full notch
  bool sizing_ = false;         // a view's size change is being handled
};

CDesignerDispatcher& GetDesignerDispatcher();

}  // namespace tolq::designer
