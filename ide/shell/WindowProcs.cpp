/*
 * Receives the window messages of the frame, the document windows, the palette tabs and the start
 * popup and unpacks their parameters into calls of one shared dispatcher. Each call carries a
 * source constant telling the dispatcher which kind of window spoke. What a procedure does not
 * handle itself goes to a shared dispatch function, together with the default procedure fitting
 * that window. Handlers may destroy the window they are called for, so the default helpers test
 * the handle first. State such as the MDI client, the direct-run flag and the tool window is read
 * from and written to App().
 */
#include "ide/shell/WindowProcs.h"

#include <string>

#include "ide/core/AppState.h"
#include "ide/shell/AppEventDispatcher.h"
#include <windowsx.h>

#include "base/Handles.h"
#include "engine/include/TolqMessages.h"
#include "ide/core/AttachDiagram.h"
#include "ide/core/DocumentRecord.h"
#include "ide/core/FrameBars.h"
#include "ide/core/HostRequestPacking.h"
#include "ide/core/IdeRes.h"
#include "ide/core/StartPicture.h"
#include "ide/core/StartupPopup.h"
#include "ide/core/ViewWindowMessages.h"
#include "ide/documents/DocumentWindows.h"
#include "ide/documents/InPlaceDiagrams.h"
#include "ide/shell/FrameSplitters.h"
#include "ide/shell/Startup.h"

namespace {

// The handle is tested because a dispatcher call made before this may have destroyed the window;
// the answer is then 0.
LRESULT DefaultFrame(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!IsWindow(window))
    return 0;
  return DefFrameProcA(window, App().mdiClient, message, wParam, lParam);
}

LRESULT ViewDefault(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!IsWindow(window))
    return 0;
  // DefMDIChildProcA counts on an MDI client as the parent. In a direct run the view gets the
  // plain window procedure instead, and the choice is made anew for each message.
  if (App().directRun)
    return DefWindowProcA(window, message, wParam, lParam);
  return DefMDIChildProcA(window, message, wParam, lParam);
}

// A child control colours itself when it answers message + 1024; one that does not know the
// protocol answers 0, and the default colours are used.
LRESULT ReflectControlColour(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND control = reinterpret_cast<HWND>(lParam);
  // A window named as its own control is not asked, or it would be sent its own reflected message.
  if (control && control != window) {
    // For an edit control, WM_CTLCOLOREDIT is 307, so the control is asked with 307 + 1024 = 1331.
    // A nonzero answer is the brush and goes back to Windows unchanged.
    if (LRESULT brush = SendMessageA(control, message + kReflectedMessageOffset, wParam, lParam))
      return brush;
  }
  return ViewDefault(window, message, wParam, lParam);
}

}  // namespace

LRESULT CALLBACK FrameWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  CAppEventDispatcher& dispatcher = GetDispatcher();
  switch (message) {
    case WM_SIZE: {
      // Values above SIZE_MAXHIDE (4) are no size type Windows defines and count as restored.
      const int type = wParam <= SIZE_MAXHIDE ? static_cast<int>(wParam) : SIZE_RESTORED;
      // DefFrameProcA fits the MDI client to the whole client area. Calling it after the
      // dispatcher has laid out the bars would undo that layout, so it runs just when the
      // dispatcher asks for default processing.
      if (dispatcher.OnSize(type, LOWORD(lParam), HIWORD(lParam), window, kSourceFrame) != kDefaultProcessing)
        return 0;  // the status bar and the MDI client are laid out
      return DefaultFrame(window, message, wParam, lParam);  // it fits the MDI client into the frame
    }
    case WM_ACTIVATEAPP:
      // wParam is 0 when the program loses activation; a drag or an action begun in the document
      // must not outlive that.
      if (!wParam) {
        CancelFrameSplitter();  // the pointer is not kept from the program taking over
        if (HWND document = GetActiveDocumentWindow())
          SendMessageA(document, WM_COMMAND, IDC_CANCEL_ACTION, 0);
      }
      return DefaultFrame(window, message, wParam, lParam);
    case WM_RBUTTONDOWN:
      SendMessageA(window, WM_COMMAND, IDC_CANCEL_ACTION, 0);
      return DefaultFrame(window, message, wParam, lParam);
    case WM_SETCURSOR:
      // wParam names the window under the pointer, which may be a child. The splitter cursor is
      // set over the frame's own client area alone, and answering 1 keeps the default from
      // replacing it.
      if (reinterpret_cast<HWND>(wParam) == window && LOWORD(lParam) == HTCLIENT && SetFrameSplitterCursor(window))
        return 1;
      return DefaultFrame(window, message, wParam, lParam);
    case WM_NOTIFY: {
      auto* header = reinterpret_cast<NMHDR*>(lParam);
      if (!header)
        return DefaultFrame(window, message, wParam, lParam);
      // Notifications the dispatcher declines go to DefWindowProcA, not to DefaultFrame as
      // elsewhere in this procedure.
      if (dispatcher.OnNotify(header->hwndFrom, static_cast<int>(header->idFrom), header->code, header, window,
                              kSourceFrame) == kDefaultProcessing)
        return DefWindowProcA(window, message, wParam, lParam);
      return 0;
    }
    case WM_INITMENU:
    case WM_INITMENUPOPUP:
      // Runs before the default so that item states are settled by the time the menu appears.
      dispatcher.OnInitMenu(message == WM_INITMENUPOPUP ? 1 : 0, reinterpret_cast<HMENU>(wParam), window,
                            kSourceFrame);
      return DefaultFrame(window, message, wParam, lParam);
    case WM_MENUSELECT: {
      // The command's own string names it; popups, the system menu and a closed menu say "ready".
      const UINT item = LOWORD(wParam);
      const UINT flags = HIWORD(wParam);
      // For a popup the low word is a position, not a command: position 3 would otherwise load
      // string 3. A closing menu sends flags 0xFFFF, which contain MF_POPUP, and so shows the
      // ready text too.
      ShowStatusText((flags & (MF_POPUP | MF_SYSMENU)) || item == 0 ? IDS_READY : item);
      return 0;
    }
    default:
      return DispatchFrameWindowMessage(dispatcher, window, message, wParam, lParam, DefaultFrame);
  }
}

// Cases that break, and unknown messages, end in DispatchViewWindowMessage with ViewDefault; cases
// that return are finished here.
LRESULT CALLBACK MdiChildWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CLOSE:
      if (App().directRun) {
        // In a direct run, closing the view closes the program. The message is posted, so the
        // frame starts closing after this procedure has returned.
        if (App().frame)
          PostMessageA(App().frame, WM_CLOSE, 0, 0);
        return 0;
      }
      if (CloseInPlaceWindow(window, lParam))
        return 0;
      break;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
      return ReflectControlColour(window, message, wParam, lParam);
    case WM_MOUSEWHEEL:
      return ForwardMouseWheel(GetDispatcher(), window, wParam, lParam, kSourceFrame);
    case HM_ISHALTED: {
      const DocumentRecord* record = FindDocumentRecord(window);
      // A window without a record answers 0, the same as a document that is not halted.
      return record && record->halted ? 1 : 0;
    }
    // The handle is noted and the message still travels on to the shared dispatch below.
    case HM_SETTOOLWINDOW:
      App().toolWindow = reinterpret_cast<HWND>(wParam);
      break;
    default:
      break;
  }
  return DispatchViewWindowMessage(GetDispatcher(), window, message, wParam, lParam, ViewDefault);
}

// Most cases inform the dispatcher and then still run DefWindowProcA. Mouse messages end here, as
// does a cursor message the dispatcher answers with nonzero.
LRESULT CALLBACK TabCtrlWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  CAppEventDispatcher& dispatcher = GetDispatcher();
  switch (message) {
    case WM_CREATE:
      dispatcher.OnCreate(reinterpret_cast<const CREATESTRUCTA*>(lParam), window, kSourceDiagram);
      break;
    case WM_SIZE:
      dispatcher.OnSize(0, LOWORD(lParam), HIWORD(lParam), window, kSourceDiagram);
      break;
    case WM_PAINT:
      dispatcher.OnPaint(wParam, window, kSourceDiagram);
      break;
    case WM_SETCURSOR:
      if (LRESULT result = dispatcher.OnSetCursor(LOWORD(lParam), HIWORD(lParam), reinterpret_cast<HWND>(wParam),
                                                  window, kSourceDiagram))
        return result;
      break;
    case WM_HSCROLL:
    case WM_VSCROLL:
      dispatcher.OnScroll(message == WM_HSCROLL ? 1 : 0, MapScrollCode(LOWORD(wParam)), HIWORD(wParam),
                          reinterpret_cast<HWND>(lParam), window, kSourceDiagram);
      break;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
      // The GET_X and GET_Y macros keep the sign. With the mouse captured, a pointer 5 pixels left
      // of the window arrives as -5, where LOWORD would give 65531.
      dispatcher.OnMouse(MouseKindOf(message), MouseKeys(wParam), GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), window,
                         kSourceDiagram);
      return 0;
    default:
      ForwardHostRequest(GetDispatcher(), HostWindowKind::kPaletteTabs, window, message, wParam, lParam);
      break;
  }
  // The dispatcher or the host may have destroyed the window during the call above.
  if (!IsWindow(window))
    return 0;
  return DefWindowProcA(window, message, wParam, lParam);
}

namespace {
// Without its picture the popup shows the program's name and version.
std::string StartupPopupText() { return LoadProgramKey() + "\n\n" + LoadVersionText(); }
}  // namespace

LRESULT CALLBACK StartupPopupWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // The text function is handed over uncalled, so building the text is left to the dispatch
  // function.
  return DispatchStartupPopupMessage(GetDispatcher(), window, message, wParam, lParam, StartupPopupText);
}
