// The run time's window classes, its hidden frame and the window procedures that turn
// window messages into calls of its dispatcher.
#include <windows.h>
#include <commctrl.h>
#include <windowsx.h>

#include "RuntimeHost.h"
#include "engine/include/TolqMessages.h"
#include "ide/core/AttachDiagram.h"
#include "ide/core/HostRequestPacking.h"
#include "ide/core/StartPicture.h"
#include "ide/core/ViewWindowMessages.h"

namespace tolq::rt {

namespace {

// The class table and CreateRuntimeFrame both take the name from here, so the class registered and
// the class created cannot drift apart.
constexpr const char* kFrameClass = "DRAVOLIN";
constexpr UINT kMdiClientId = 1;
constexpr UINT kFirstMdiChildId = 1000;
// Notification codes arrive as unsigned values, where -520 reads 4294966776. The frame procedure
// therefore casts the code to int before it compares.
constexpr int kToolTipTextCode = -520;  // TTN_GETDISPINFOA

struct RuntimeClass {
  const char* name;
  UINT style;
  WNDPROC procedure;
  HBRUSH background;
};

// Windows accepts a system colour index plus one in place of a brush handle. The added one keeps
// index 0 from reading as "no brush"; COLOR_WINDOW, 5, becomes 6.
HBRUSH SystemColourBrush(int colour) { return reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(colour + 1)); }

// With CS_OWNDC each view keeps one device context for its whole life, so what is selected into it
// stays between uses.
constexpr UINT kViewStyle = CS_DBLCLKS | CS_OWNDC | CS_BYTEALIGNWINDOW;

// Frame first: unregistering runs in the same order.
const RuntimeClass* Classes() {
  static const RuntimeClass classes[] = {
      {kFrameClass, 0, RuntimeFrameWndProc, SystemColourBrush(COLOR_BTNFACE)},
      {"INITWINDOW", 0, RuntimeSplashWndProc, SystemColourBrush(COLOR_APPWORKSPACE)},
      {"RUNTIMEINITWINDOW", 0, RuntimeInitWndProc, SystemColourBrush(COLOR_APPWORKSPACE)},
      {"SorvaMdiChild", CS_HREDRAW | CS_VREDRAW | kViewStyle, RuntimeMdiChildWndProc,
       static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH))},
      {"SorvaMdiChildPrint", kViewStyle, RuntimeMdiChildWndProc, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH))},
      {"SorvaMdiChildShell", kViewStyle, RuntimeMdiChildWndProc, SystemColourBrush(COLOR_WINDOW)},
      {"SorvaMdiChild-Runtime", kViewStyle, RuntimeMdiChildWndProc, SystemColourBrush(COLOR_WINDOW)},
  };
  return classes;
}
// Must equal the number of rows in Classes(): a larger value makes both loops read past the table,
// a smaller one leaves the last classes unregistered.
constexpr int kClassCount = 7;

LRESULT DefaultFrame(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // A handler may have destroyed the window while it worked on the message, so the handle is
  // tested before the default procedure gets it.
  if (!IsWindow(window))
    return 0;
  return DefFrameProcA(window, Runtime().mdiClient, message, wParam, lParam);
}

// DefMDIChildProcA expects an MDI client as the parent, so it serves only while no run mode is
// set. The mode is read afresh for each message, and the same window can change its default
// procedure during its life.
LRESULT ViewDefault(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!IsWindow(window))
    return 0;
  if (RuntimeDispatcher().RunMode() != kRunModeNone)
    return DefWindowProcA(window, message, wParam, lParam);
  return DefMDIChildProcA(window, message, wParam, lParam);
}

}  // namespace

bool RegisterRuntimeClasses() {
  RuntimeState& state = Runtime();
  const RuntimeClass* classes = Classes();
  for (int i = 0; i < kClassCount; ++i) {
    WNDCLASSA windowClass{};
    windowClass.style = classes[i].style;
    windowClass.lpfnWndProc = classes[i].procedure;
    windowClass.hInstance = state.hostInstance;
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.hbrBackground = classes[i].background;
    windowClass.lpszClassName = classes[i].name;
    if (!RegisterClassA(&windowClass))
      return false;
    // Set inside the loop, so that after a failure at a later class UnregisterRuntimeClasses still
    // removes the ones already registered.
    state.classesRegistered = true;
  }
  return true;
}

// Windows of these classes must be gone first, because Windows refuses to unregister a class still
// in use. A refusal does not stop the loop; it only turns the result false. After a partial
// registration the result is false too, since the missing names cannot be unregistered.
bool UnregisterRuntimeClasses() {
  RuntimeState& state = Runtime();
  if (!state.classesRegistered)
    return true;
  bool all = true;
  const RuntimeClass* classes = Classes();
  for (int i = 0; i < kClassCount; ++i)
    all = UnregisterClassA(classes[i].name, state.hostInstance) && all;
  state.classesRegistered = false;
  return all;
}

// Needs the classes registered beforehand. The frame has no WS_VISIBLE, so creating it shows
// nothing. If the MDI client fails, the result is false but state.frame keeps the new frame.
bool CreateRuntimeFrame() {
  RuntimeState& state = Runtime();
  HWND frame = CreateWindowExA(0, kFrameClass, "", WS_OVERLAPPEDWINDOW | WS_MAXIMIZE | WS_CLIPCHILDREN, CW_USEDEFAULT,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, state.hostInstance,
                               nullptr);
  if (!frame)
    return false;
  state.frame = frame;
  RECT client{};
  GetClientRect(frame, &client);
  CLIENTCREATESTRUCT clientCreate{nullptr, kFirstMdiChildId};
  state.mdiClient = CreateWindowExA(WS_EX_CLIENTEDGE, "MDICLIENT", nullptr,
                                    WS_CHILD | WS_CLIPCHILDREN | WS_VSCROLL | WS_HSCROLL | MDIS_ALLCHILDSTYLES, 0, 0,
                                    client.right, client.bottom, frame,
                                    reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kMdiClientId)),
                                    state.hostInstance, &clientCreate);
  if (!state.mdiClient)
    return false;
  // Sent rather than posted: start-up has been handled completely before the restore begins, and
  // both are done before the caller sees true.
  SendMessageA(frame, HM_STARTUP, 0, 0);
  SendMessageA(frame, HM_RESTORE, 0, 0);
  return true;
}

LRESULT CALLBACK RuntimeFrameWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  CRuntimeDispatcher& dispatcher = RuntimeDispatcher();
  switch (message) {
    case WM_SIZE:
      // DefFrameProcA would fit the MDI client to the new size, but this return bypasses it, so
      // the layout rests with OnSize.
      return dispatcher.OnSize(static_cast<int>(wParam), LOWORD(lParam), HIWORD(lParam), window, kSourceFrame);
    case WM_ACTIVATEAPP:
      // A zero wParam means that the application is losing activation; the active diagram is then
      // told to cancel first.
      if (!wParam)
        if (HWND document = ActiveDiagramWindow())
          SendMessageA(document, WM_COMMAND, kCommandCancel, 0);
      return DefaultFrame(window, message, wParam, lParam);
    case WM_NOTIFY: {
      auto* header = reinterpret_cast<NMHDR*>(lParam);
      if (!header)
        return DefaultFrame(window, message, wParam, lParam);
      LRESULT result;
      if (static_cast<int>(header->code) == kToolTipTextCode) {
        // Static because the tooltip control reads the text after this procedure has returned.
        // Each request overwrites the text of the one before, and the extra byte leaves room for a
        // terminator beyond the size handed on.
        static char toolTipText[kToolTipTextSize + 1];
        auto* request = reinterpret_cast<NMTTDISPINFOA*>(lParam);
        toolTipText[0] = '\0';
        request->lpszText = toolTipText;
        ToolTipTextRecord textRecord{kToolTipTextSize, toolTipText};
        // The record travels in the NMHDR parameter without being one. kToolTipTextRequest tells
        // the receiver to cast it back, so the code and the record type must change together.
        result = dispatcher.OnNotify(header->hwndFrom, static_cast<int>(header->idFrom), kToolTipTextRequest,
                                     reinterpret_cast<NMHDR*>(&textRecord), window, kSourceFrame);
      } else {
        result = dispatcher.OnNotify(header->hwndFrom, static_cast<int>(header->idFrom), header->code, header,
                                     window, kSourceFrame);
      }
      // Only this value asks for default handling; any other result is dropped and the sender gets
      // 0.
      if (result == kDefaultProcessing)
        return DefWindowProcA(window, message, wParam, lParam);
      return 0;
    }
    case WM_INITMENU:
      dispatcher.OnInitMenu(0, reinterpret_cast<HMENU>(wParam), window, kSourceFrame);
      return DefaultFrame(window, message, wParam, lParam);
    case WM_RBUTTONDOWN:
      SendMessageA(window, WM_COMMAND, kCommandCancel, 0);
      return DefaultFrame(window, message, wParam, lParam);
    default:
      return DispatchFrameWindowMessage(dispatcher, window, message, wParam, lParam, DefaultFrame);
  }
}

// Cases that break still pass through the dispatcher afterwards, while those that return keep the
// message from it.
LRESULT CALLBACK RuntimeMdiChildWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CLOSE:
      if (Runtime().mode != kStubModeEmbedded) {
        // The application ends through its frame; the view itself stays.
        if (HWND frame = Runtime().frame.load())
          PostMessageA(frame, WM_CLOSE, 0, 0);
        return 0;
      }
      if (DocumentRecord* record = FindDocumentRecord(window))
        record->activeView = kDiagramView;
      break;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC: {
      HWND control = reinterpret_cast<HWND>(lParam);
      // The control is asked for its own colours, and its answer goes back as the brush. The
      // comparison with the window itself keeps a message naming this window from being reflected
      // to it.
      if (control && control != window)
        return SendMessageA(control, message + kReflectedMessageOffset, wParam, lParam);
      return ViewDefault(window, message, wParam, lParam);
    }
    case HM_SETTOOLWINDOW:
      Runtime().dialogWindow = reinterpret_cast<HWND>(wParam);
      break;
    case HM_ISHALTED:
      return 0;  // a run of the run time never stands at a watch point
    default:
      break;
  }
  return DispatchViewWindowMessage(RuntimeDispatcher(), window, message, wParam, lParam, ViewDefault);
}

// The dispatcher only hears of creation and destruction here: its results are ignored, so OnCreate
// cannot stop the window from being created through a return value.
LRESULT CALLBACK RuntimeSplashWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      RuntimeDispatcher().OnCreate(reinterpret_cast<const CREATESTRUCTA*>(lParam), window, kSourcePopup);
      break;
    case WM_DESTROY:
      RuntimeDispatcher().OnDestroy(window, kSourcePopup);
      break;
    default:
      break;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace tolq::rt
