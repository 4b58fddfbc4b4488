// The development environment's implementation of CEventDispatcher: one static object,
// reached through GetDispatcher.
#pragma once
#include <string>

#include "ide/core/EventDispatcher.h"
#include "ide/core/ViewMapping.h"

class CAppEventDispatcher final : public CEventDispatcher {
 public:
  // Initial content of the file-name buffer before a file parameter arrives.
  static constexpr const char* kEmptyFileName = "Tolq RTSYS V1.0";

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

  int RunMode() const;  // the program's run mode (AppState::runMode)
  const std::string& FileName() const { return fileName_; }
  const std::string& StubMarker() const { return stubMarker_; }
  int StartArgument() const { return startArgument_; }

 private:
  void SetUpFrame(HWND frame);
  LRESULT LayOutFrame(int type, int width, int height);
  void HandleStartupRequest(HWND frame);
  LRESULT HandleDocumentRequest(HWND window, const HostRequest* request);
  void EndInstance(int instanceId);
  void RunRequest(int type, HWND window);
  void UpdateSymbolWindow(HWND requester);
  LRESULT OpenChosenDocument();
  LRESULT OpenRecentFile(UINT command);
  LRESULT CloseFrame();
  LRESULT OpenForDirectRun();
  LRESULT OnTestCommand(int id, HWND control);
  // The frame's commands that edit, insert, set options, arrange windows and show help.
  LRESULT OnFrameCommand(int id, HWND control, HWND window);
  // A command from one of a document's view windows (its editor's context menus, its
  // controls, Esc): handed to the diagram; false when `window` is no view window.
  bool OnViewWindowCommand(int id, HWND control, int code, HWND window);
  void StartTest();
  void ShowRunView();
  void StepTest();
  void EndStep();
  void StopTest();
  void HandleViewTimer(UINT_PTR id, HWND window);
  LRESULT CloseDiagramWindow(int kind, HWND window);
  void AfterDiagramWindowClosed();

  int startArgument_ = 0;
  std::string fileName_ = kEmptyFileName;
  std::string stubMarker_;
  UINT_PTR runTimerId_ = 0;   // the frame's 1 ms timer while diagrams run
  UINT_PTR stepTimerId_ = 0;  // the pending single step's timer
  HWND stepWindow_ = nullptr;  // the view window of the pending single step
  int wheelSum_ = 0;           // wheel turns below a full notch
  bool sizing_ = false;        // a view's size change is being handled
};

CAppEventDispatcher& GetDispatcher();
