// The run-time library's host of one built application: its process state, its dispatcher
// (the run-time implementation of CEventDispatcher), its window procedures and the
// operations that open, run, paint and close the application's document.
#pragma once
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <string>

#include "StubInfo.h"
#include "ide/core/DocumentRecord.h"
#include "ide/core/EventDispatcher.h"

// Its own namespace: the development environment has document operations of the same names.
namespace tolq::rt {

// Run modes of the dispatcher.
enum RuntimeRunMode : int32_t {
  kRunModeNone = 0,
  kRunModeApplication = 2,
};

// Commands of the run time's frame.
enum RuntimeCommand : int {
  kCommandStop = 1000,
  kCommandRunRequestOther = 1001,
  kCommandSwitchToRunView = 1002,
  kCommandStart = 1003,
  kCommandCancel = 1004,
  kCommandClose = 1005,
  kCommandOpen = 1006,
};
// Commands of a view window above this id come from component menus.
inline constexpr int kHighestMenuCommand = 30000;
// The run timer of the frame.
inline constexpr UINT_PTR kRunTimerId = 1;
inline constexpr UINT kRunTimerMilliseconds = 1;
// The command the loop warning sends the top-level window first.
inline constexpr int kLoopWarningCommand = 1403;
// Frame notification code of a tool-tip text request, handed to OnNotify.
inline constexpr int kToolTipTextRequest = 8;
inline constexpr int kToolTipTextSize = 100;
// The data of that request: the buffer the tool tip shows.
struct ToolTipTextRecord {
  int32_t size;
  char* text;
};
static_assert(sizeof(ToolTipTextRecord) == 8);

// The load codes of the run time's attach (AttachResult) and what they mean to the user.
enum class LoadReaction { kRun, kFileMissing, kLoadFailed, kInsertOnly };
LoadReaction ReactionToLoadCode(int code);

struct RuntimeState {
  HMODULE module = nullptr;          // the run-time library itself
  HINSTANCE hostInstance = nullptr;  // the built program's
  int32_t dataOffset = 0;
  char marker[kStubMarkerLength + 1] = "ZZZSORVAZZZSORVA00000000";
  int32_t mode = kStubModeApplication;
  int32_t users = 0;
  std::string title = "Tolq RTSYS V1.0";
  int32_t startArgument = 0;  // the data offset handed over as parameter 3
  std::atomic<int32_t> pumpFlag{0};
  std::atomic<bool> pumpPaused{false};  // while the application loads
  std::atomic<HWND> frame{nullptr};
  HANDLE pumpThread = nullptr;
  HANDLE cyclesWanted = nullptr;  // manual-reset event the pump rests on while it is clear
  // Embedded: a message-only window of a system class on the user-interface thread. A message
  // sent to it is handled only when that thread asks for its messages again, in its caller's
  // loop: the pump waits for that before it unloads the library the thread was still leaving.
  std::atomic<HWND> callerReturned{nullptr};
  UINT_PTR runTimer = 0;
  HWND mdiClient = nullptr;
  HWND toolWindow = nullptr;
  HWND dialogWindow = nullptr;
  HWND runView = nullptr;
  bool classesRegistered = false;
  bool hostFlag = false;
  bool sizing = false;
  bool afterPaintUnderWay = false;
};
RuntimeState& Runtime();
// Back to the state of a freshly loaded library (tests).
void ResetRuntimeState();

class CRuntimeDispatcher final : public CEventDispatcher {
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

  int RunMode() const { return runMode_; }
  void SetRunMode(int mode) { runMode_ = mode; }

 private:
  LRESULT OnViewCommand(int id, HWND control, int code, HWND window);
  void EndInstance(int32_t instanceId);
  void Startup();

  int runMode_ = kRunModeNone;
};
CRuntimeDispatcher& RuntimeDispatcher();
// Ends the run time: the dispatcher's Exit.
void StopRuntime();

// The active diagram window: the run view while a run mode is set.
HWND ActiveDiagramWindow();

// The judgement of a hand-off record of the stub: 1 accepted, 0 refused.
int CheckStubInfo(const StubInfoRecord* record);

// Error boxes with texts of the library's string table.
void ShowErrorBox(UINT id);
int ShowSystemErrorBox(UINT id, bool withHint);
int AskErrorYesNo(UINT id);

// Window classes and frame.
bool RegisterRuntimeClasses();
bool UnregisterRuntimeClasses();
bool CreateRuntimeFrame();
LRESULT CALLBACK RuntimeFrameWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK RuntimeMdiChildWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK RuntimeSplashWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The application's document.
struct RuntimeViews {
  HWND view0 = nullptr;
  HWND view1 = nullptr;
};
RuntimeViews CreateDocumentWindows(const char* title);
// Command 1006: 1 when loading ended the application.
LRESULT OpenRuntimeApplication();
void SwitchToRunView();
void StartRuntimeRun(HWND window);
// One cycle of the running diagrams; false when none wants another, and the pump then rests
// until the next start.
bool RuntimeProcessRunning();
int RepaintWindow(HWND window, bool full);
void ShowAndActivate(HWND window, int showCommand);
void FitWindowToDiagram(HWND window, HWND mdiClient);
int CloseDocumentIfHidden(HWND window);
int CloseDocument(DocumentRecord* record);
void ReleaseCopyBuffer();
// The pump thread: starts it once; Stop clears the flag and waits, handling the sends it
// makes meanwhile.
bool StartPumpThread();
void StopPumpThread(bool wait);

}  // namespace tolq::rt
