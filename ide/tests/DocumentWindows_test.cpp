// The view windows of a document: their commands and requests to the diagram, the start
// picture of the run view, control colours, scroll bars, view events and painting in
// logical units, extents, switching views, sub-diagram windows, dialog placement.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "framework/Bitmap.h"
#include "DocumentClient.h"
#include "DocumentsFixture.h"
#include "editor/EditorRes.h"
#include "framework/EngineServices.h"
#include "testing/framework/FakeEngine.h"
#include "testing/framework/FakeSettings.h"
#include "base/Handles.h"
#include "testing/framework/HostWindow.h"
#include "testing/framework/MessageBoxCapture.h"
#include "engine/include/TolqMessages.h"
#include "ide/core/AppState.h"
#include "ide/core/AttachDiagram.h"
#include "ide/core/DocumentRecord.h"
#include "ide/core/FrameBars.h"
#include "ide/core/IdeRes.h"
#include "ide/core/Progress.h"
#include "ide/core/WindowRegistryHost.h"
#include "ide/dialogs/InfoWindows.h"
#include "ide/core/MessageBoxes.h"
#include "ide/documents/ComponentReplace.h"
#include "ide/documents/Desktop.h"
#include "ide/documents/DocumentWindows.h"
#include "ide/documents/Documents.h"
#include "ide/core/MetafileExport.h"
#include "ide/documents/Restore.h"
#include "ide/core/ViewScrolling.h"
#include "ide/run/EnginePump.h"
#include "ide/run/TestRuns.h"
#include "ide/shell/AppEventDispatcher.h"
#include "ide/core/ServiceSettings.h"
#include "ide/shell/Startup.h"

using namespace tolq::testing;

namespace {

// Drives the view windows of an attached diagram with window messages and host requests, then
// checks what reaches the recording engine instance, the document record or the windows
// themselves. Tests on the plain fixture create and attach their own windows; those on the test
// run fixture begin with the diagram attached, view 0 active and empty logs. The record is fetched
// after the attach, because the attach is what creates it. A handler that a test sets on the fake
// instance takes over from the recording one of the fixture, so it has to copy whatever a message
// points to while the call runs.
TEST_F(DocumentsTest, CommandsOfViewWindowsGoToTheDiagram) {
  const DocumentWindows windows = CreateDocumentWindows(nullptr);
  ASSERT_EQ(AttachDiagram("C:\\d\\a.wvr", windows.views[0], windows.views[1], nullptr), 0);
  DocumentRecord* record = FirstDocumentRecord();
  // The current view is set to 1 while some cases send to view 0, so the two can be told apart:
  // Esc arrives at view 0, yet its view command must carry 1.
  record->activeView = 1;
  struct Sent {
    int message = 0, view = -1;
    // The view starts at -1 so that a message which never came cannot pass for one from view 0.
    // The words are, in order, the notification code, the control, the view, the command id and 0.
    int32_t words[5] = {};
  } gui;
  struct ViewCommand viewCommand{};
  // The handler copies five words whatever the message is, so each GUI message sent while it is
  // set must point to at least 20 bytes.
  instance_.SetHandler(FakeEngineInstance::kSendGuiMessage, [&](const FakeCall& call) -> intptr_t {
    const auto* m = call.Arg<GUIMESSAGE*>(0);
    gui.message = m->Message, gui.view = m->intParam;
    memcpy(gui.words, m->vpParam, sizeof gui.words);
    return 0;
  });
  instance_.SetHandler(FakeEngineInstance::kViewCommand, [&](const FakeCall& call) -> intptr_t {
    viewCommand = *call.Arg<const struct ViewCommand*>(0);
    return 0;
  });
  HWND control = windows.views[1];  // any window stands for a control
  struct Case {
    const char* what;
    int view;
    int id;
    HWND control;
    bool toEditor;       // as GUI message 13
    bool cancels;        // as the view command that cancels the editor's action
  };
  const Case cases[] = {
      {"an editor menu command", 0, IDC_ED_WATCH, nullptr, true, false},
      {"a control's command in the user-interface view", 1, 500, control, true, false},
      {"an id of the program without a control", 0, 500, nullptr, false, false},
      {"Esc", 0, IDC_CANCEL_ACTION, nullptr, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both records are emptied for each case; otherwise a case that expects nothing to be sent
    // would see the message of the case before it.
    gui = Sent{};
    viewCommand = {};
    // The low word carries the id and the high word 7 as notification code. The second case
    // therefore has to arrive as 7, the control, 1, 500, 0.
    SendMessageA(windows.views[c.view], WM_COMMAND, MAKEWPARAM(c.id, 7), reinterpret_cast<LPARAM>(c.control));
    // Comparing two truth values tests both directions: a command that must stay away from the
    // editor fails here if it gets there.
    EXPECT_EQ(gui.message == GUIMSG_COMMAND, c.toEditor);
    if (c.toEditor) {
      EXPECT_EQ(gui.view, c.view);
      // The handle is cut to 32 bits, which loses nothing, since window handles have no more
      // significant bits even in a 64-bit process.
      const int32_t expected[5] = {7, static_cast<int32_t>(reinterpret_cast<intptr_t>(c.control)), c.view, c.id, 0};
      EXPECT_EQ(memcmp(gui.words, expected, sizeof expected), 0);
    }
    EXPECT_EQ(viewCommand.message == EDMSG_VIEWCOMMAND, c.cancels);
    if (c.cancels) {
      EXPECT_EQ(viewCommand.view, 1);   // the document's current view
      EXPECT_EQ(viewCommand.param, 4);
    }
  }
}

// Each step sends one kind of request to a view window and looks at the engine call it turns into.
// The steps share one document, and the call counts run on from step to step, so a new step has to
// allow for the calls before it.
TEST_F(DocumentsTest, ViewWindowsHandTheirRequestsToTheDiagram) {
  const DocumentWindows windows = CreateDocumentWindows(nullptr);
  ASSERT_EQ(AttachDiagram("C:\\d\\a.wvr", windows.views[0], windows.views[1], nullptr), 0);
  HWND view0 = windows.views[0];
  HWND view1 = windows.views[1];
  DocumentRecord* record = FirstDocumentRecord();
  // Attaching has already sent messages of its own. Both the counted calls and the seen messages
  // are emptied, so that the numbers below start at zero.
  instance_.ClearCalls();
  seen_.clear();

  // Cursor query: GUI 23 with the point as a pair of words.
  int32_t point[2] = {};
  // This replaces the fixture's recorder, so it calls Remember itself to keep the list of seen
  // messages filled. The point is copied here because it is reached through the sender pointer of
  // the message.
  instance_.SetHandler(FakeEngineInstance::kSendGuiMessage, [&](const FakeCall& call) -> intptr_t {
    Remember(FakeEngineInstance::kSendGuiMessage, call.Arg<GUIMESSAGE*>(0));
    if (seen_.back().message == GUIMSG_CURSORQUERY)
      memcpy(point, seen_.back().sender, sizeof point);
    return 0;
  });
  // The point is packed with x in the low word and y in the high word, and must come out as the
  // two separate words 5 and 9.
  SendMessageA(view0, HM_SETCURSOR, 0, MAKELPARAM(5, 9));
  ASSERT_EQ(seen_.size(), 1u);
  EXPECT_EQ(seen_[0].message, GUIMSG_CURSORQUERY);
  EXPECT_EQ(seen_[0].intParam, 1);
  EXPECT_EQ(point[0], 5);
  EXPECT_EQ(point[1], 9);

  // Deferred output: with a path delivered along it, without one to the root; nothing while
  // the test run is halted.
  BSTMESSAGE output{STDMSG_DEFERREDOUTPUT, nullptr, 0, nullptr};
  const int path[] = {1, 4, 0};
  SendMessageA(view1, HM_DEFERREDOUTPUT, reinterpret_cast<WPARAM>(&output), reinterpret_cast<LPARAM>(path));
  ASSERT_EQ(instance_.CallCount(FakeEngineInstance::kDeliverMessage), 1);
  // The addresses are compared, not the contents: the path and the message must be handed on as
  // the very pointers that came in.
  EXPECT_EQ(instance_.LastCall(FakeEngineInstance::kDeliverMessage)->Arg<const int*>(0), path);
  EXPECT_EQ(instance_.LastCall(FakeEngineInstance::kDeliverMessage)->Arg<BSTMESSAGE*>(1), &output);
  SendMessageA(view1, HM_DEFERREDOUTPUT, reinterpret_cast<WPARAM>(&output), 0);
  EXPECT_EQ(instance_.CallCount(FakeEngineInstance::kSendToRoot), 1);
  SendMessageA(view1, HM_DEFERREDOUTPUT, 0, 0);  // no message: ignored
  record->halted = 1;
  SendMessageA(view1, HM_DEFERREDOUTPUT, reinterpret_cast<WPARAM>(&output), 0);
  // Still one call to the root: neither the request without a message nor the one sent while
  // halted added to it.
  EXPECT_EQ(instance_.CallCount(FakeEngineInstance::kSendToRoot), 1);
  EXPECT_EQ(SendMessageA(view0, HM_ISHALTED, 0, 0), 1);
  record->halted = 0;
  EXPECT_EQ(SendMessageA(view0, HM_ISHALTED, 0, 0), 0);

  // Changed data, drop request, paint and forwarded GUI messages.
  SendMessageA(view0, HM_CHANGED, 4, 0);
  EXPECT_EQ(instance_.CallCount(FakeEngineInstance::kRefresh), 1);
  // The checks inside the handler run only if the command arrives. The call count after the
  // request covers the case that it does not.
  instance_.SetHandler(FakeEngineInstance::kViewCommand, [&](const FakeCall& call) -> intptr_t {
    const ViewCommand* command = call.Arg<const ViewCommand*>(0);
    EXPECT_EQ(command->message, EDMSG_DROP);
    EXPECT_EQ(command->view, 1);
    EXPECT_EQ(command->param, 30);
    EXPECT_EQ(command->data, reinterpret_cast<void*>(40));
    return 0;
  });
  // The view comes from the window that was asked, while 30 travels in wParam as the parameter and
  // 40 in lParam as the data pointer.
  SendMessageA(view1, HM_DROPREQUEST, 30, 40);
  EXPECT_EQ(instance_.CallCount(FakeEngineInstance::kViewCommand), 1);
  RECT painted{1, 2, 3, 4};
  seen_.clear();
  SendMessageA(view0, HM_AFTERPAINT, reinterpret_cast<WPARAM>(&painted), 0);
  SendMessageA(view1, HM_GUIFORWARD, 0, 1234);
  ASSERT_EQ(seen_.size(), 2u);
  EXPECT_EQ(seen_[0].message, GUIMSG_AFTERPAINT);
  EXPECT_EQ(seen_[0].intParam, 0);
  // The rectangle's address is passed through as it is, so the engine reads the caller's own
  // rectangle during the call.
  EXPECT_EQ(seen_[0].data, &painted);
  EXPECT_EQ(seen_[1].message, GUIMSG_PICKLIST);
  EXPECT_EQ(seen_[1].data, reinterpret_cast<void*>(1234));

  // Edit mode through the view window.
  record->displayMode = DISPLAYMODE_RUN;
  // The run mode was written straight into the record, so no message announced it. The request
  // then has a mode to leave, and exactly one message must result.
  seen_.clear();
  SendMessageA(view0, HM_EDITMODE, 0, 0);
  ASSERT_EQ(seen_.size(), 1u);
  EXPECT_EQ(seen_[0].message, STDMSG_DISPLAYMODE);
  EXPECT_EQ(seen_[0].intParam, DISPLAYMODE_EDIT);
  EXPECT_EQ(record->displayMode, DISPLAYMODE_EDIT);

  // A foreign window's requests do nothing.
  instance_.ClearCalls();
  SendMessageA(parent_.hwnd(), HM_CHANGED, 0, 0);
  HostRequest changed{static_cast<int32_t>(HM_CHANGED), 8, 0};
  // The same request given straight to the dispatcher, past the window procedure. The dispatcher
  // itself has to notice that the window belongs to no document.
  GetDispatcher().OnHostRequest(parent_.hwnd(), &changed);
  EXPECT_EQ(instance_.CallCount(FakeEngineInstance::kRefresh), 0);
}

// A small BMP file image.
std::vector<BYTE> PictureImage() {
  // The bitmap is made compatible with the screen's DC to get the screen's colour depth; a fresh
  // memory DC would yield a monochrome one.
  tolq::WindowDc screen(nullptr);
  tolq::UniqueBitmap bitmap(CreateCompatibleBitmap(screen.get(), 8, 6));
  // The function is called twice: with a null buffer it gives the size, which becomes the length
  // of the vector, and then it fills the vector. The round brackets matter, since braces would ask
  // for a list of elements.
  std::vector<BYTE> image(tolq::BitmapToBmpImage(bitmap.get(), nullptr));
  tolq::BitmapToBmpImage(bitmap.get(), image.data());
  return image;
}

// The picture lies beside the diagram under the same base name with the extension .lgo. The
// diagram file itself is not created, because the fake service answers the open. After the run
// view, the same two windows serve for an application view, once loaded and once refused.
TEST_F(DocumentsTest, RunViewAttachesShowTheStartPictureWhileLoading) {
  char folder[MAX_PATH] = {};
  // The temporary path ends in a backslash, so the file names can be appended directly.
  GetTempPathA(MAX_PATH, folder);
  const std::string diagram = std::string(folder) + "tolq_logo_test.wvr";
  const std::string picture = std::string(folder) + "tolq_logo_test.lgo";
  {
    const std::vector<BYTE> image = PictureImage();
    ASSERT_FALSE(image.empty());
    // The file is opened without sharing, so the enclosing block has to end and close it before
    // the attach can read the picture. CREATE_ALWAYS replaces a picture that is already there.
    tolq::UniqueFile file(CreateFileA(picture.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    ASSERT_TRUE(file);
    DWORD written = 0;
    WriteFile(file.get(), image.data(), static_cast<DWORD>(image.size()), &written, nullptr);
  }
  HWND shownWhileLoading = nullptr;
  // The start window is gone again when the attach returns, so it has to be looked up from inside
  // the engine's open call. The handle is kept to check afterwards that the window was destroyed.
  service_.SetHandler(FakeSystemService::kOpenDiagram, [&](const FakeCall&) -> intptr_t {
    shownWhileLoading = FindWindowA("RUNTIMEINITWINDOW", nullptr);
    return 0;
  });
  // Run views are popups, which may be made one pixel small.
  auto popup = [] {
    return tolq::UniqueWindow(
        CreateWindowExA(0, "STATIC", nullptr, WS_POPUP, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr));
  };
  tolq::UniqueWindow view0 = popup();
  tolq::UniqueWindow view1 = popup();
  ASSERT_EQ(AttachDiagramWithLogo(diagram.c_str(), view0.get(), view1.get(), 0), 0) << log_.Describe();
  EXPECT_NE(shownWhileLoading, nullptr);
  EXPECT_FALSE(IsWindow(shownWhileLoading));
  EXPECT_EQ(Sequence(), calls::ProgramAttach(Service(FakeSystemService::kOpenDiagram))) << log_.Describe();
  // Run mode is expected in the fourth message the engine saw and edit mode in the last one, so
  // the view ends up in edit mode after the load.
  EXPECT_EQ(seen_[3].intParam, DISPLAYMODE_RUN);
  EXPECT_EQ(seen_.back().intParam, DISPLAYMODE_EDIT);
  RECT hidden;
  GetWindowRect(view1.get(), &hidden);
  EXPECT_EQ(hidden.right - hidden.left, 1);
  // The second view is one pixel wide and starts just past the full-screen width: with a width of
  // 1920 its left edge is at 1921, out of sight but still an existing window.
  EXPECT_EQ(hidden.left, GetSystemMetrics(SM_CXFULLSCREEN) + 1);

  // The application view also sets up its root element; a failed load leaves nothing.
  CloseDocument(FirstDocumentRecord());
  // The sequence is built from the log and the seen messages together, so both are emptied at the
  // same time; clearing one alone would pair calls with the wrong messages.
  log_.Clear();
  seen_.clear();
  service_.SetOutInstance(FakeSystemService::kLoadApplication, &instance_);
  ASSERT_EQ(AttachApplicationView("C:\\p\\app.exe", view0.get(), view1.get(), 4096), 0);
  EXPECT_EQ(Sequence(), calls::ApplicationAttach()) << log_.Describe();
  CloseDocument(FirstDocumentRecord());
  service_.SetResult(FakeSystemService::kLoadApplication, ENGINE_W_REPLACED);
  // A replaced application counts as a failed load: the result is 1 and no record remains. The
  // instance set for this slot earlier is still in place, so the reference balance below would
  // show one that was kept.
  EXPECT_EQ(AttachApplicationView("C:\\p\\app.exe", view0.get(), view1.get(), 4096), 1);
  EXPECT_EQ(FirstDocumentRecord(), nullptr);
  EXPECT_EQ(instance_.RefBalance(), 0);
  DeleteFileA(picture.c_str());
}

// A control that colours itself when asked with the reflected message, or does not know it.
LRESULT CALLBACK ColouringControl(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // The offset keeps the reflected message apart from the plain one, which a control receives from
  // children of its own.
  if (message == WM_CTLCOLORSTATIC + kReflectedMessageOffset)
    return GetWindowLongPtrA(window, GWLP_USERDATA);
  return DefWindowProcA(window, message, wParam, lParam);
}

// One child plays both kinds of control. With a brush in its user data it answers the reflected
// message, and with 0 it behaves like a control that does not know it, so view 1 has to supply a
// brush itself.
TEST_F(DocumentsTest, ControlColoursAreReflectedWithTheDefaultAsFallback) {
  WNDCLASSA control{};
  control.lpfnWndProc = ColouringControl;
  // Class and window name the same module instance, since Windows looks up a window class by its
  // name together with the instance.
  control.hInstance = App().instance;
  control.lpszClassName = "TolqTestColouringControl";
  RegisterClassA(&control);
  const DocumentWindows windows = CreateDocumentWindows(nullptr);
  HWND view1 = windows.views[1];
  tolq::UniqueWindow child(CreateWindowExA(0, control.lpszClassName, nullptr, WS_CHILD, 0, 0, 10, 10, view1,
                                            nullptr, App().instance, nullptr));
  ASSERT_TRUE(child);
  // A stock brush needs no deleting, and its handle can be compared directly with the answer.
  HBRUSH own = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
  HDC dc = GetDC(child.get());

  SetWindowLongPtrA(child.get(), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(own));
  EXPECT_EQ(SendMessageA(view1, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                         reinterpret_cast<LPARAM>(child.get())),
            reinterpret_cast<LRESULT>(own));
  SetWindowLongPtrA(child.get(), GWLP_USERDATA, 0);
  EXPECT_NE(SendMessageA(view1, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                         reinterpret_cast<LPARAM>(child.get())),
            0);
  ReleaseDC(child.get(), dc);
  // The child goes first. Destroying view 1 would destroy its children too, and the owning wrapper
  // would then be left with a dead handle.
  child.reset();
  DestroyDocumentWindows(windows);
}

TEST_F(DocumentsTest, ScrollBarsFollowTheViewSizeAndFindChildByTitle) {
  const DocumentWindows windows = CreateDocumentWindows(nullptr);
  ASSERT_EQ(AttachDiagram("C:\\d\\a.wvr", windows.views[0], windows.views[1], nullptr), 0);
  DocumentRecord* record = FirstDocumentRecord();
  record->zoom[0] = 1.0;
  // The client area is given as 200 by 100 and the fixture's diagram is 800 by 600, so the view is
  // too small both ways and both bars have to appear.
  const POINT positions = UpdateViewScrollBars(record, 0, 200, 100);
  EXPECT_EQ(positions.x, 0);
  EXPECT_EQ(record->horizontal[0].barShown, 1);
  EXPECT_EQ(record->vertical[0].barShown, 1);
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_ALL;
  ASSERT_TRUE(GetScrollInfo(windows.views[0], SB_HORZ, &info));
  // The upper end of a scroll range is inclusive: at zoom 1.0 the 800 units of the diagram run
  // from 0 to 799.
  EXPECT_EQ(info.nMax, 799);
  EXPECT_EQ(static_cast<int>(info.nPage), record->horizontal[0].page);

  TitleDocumentWindows(windows, "C:\\d\\a.wvr");
  EXPECT_EQ(FindChildByTitle(client_, "C:\\d\\a.wvr - Bedienoberfläche"), windows.views[1]);
  // The diagram's title is also the beginning of the title of view 1, so the search has to compare
  // whole titles. The next check differs in the case of one letter and must find nothing.
  EXPECT_EQ(FindChildByTitle(client_, "C:\\d\\a.wvr"), windows.views[0]);
  EXPECT_EQ(FindChildByTitle(client_, "C:\\d\\A.wvr"), nullptr);
  DestroyDocumentWindows(windows);
}

// The handler flattens each message into a list of words, so that a whole series of events can be
// compared with one expected list. An event that should be ignored shows up as an extra entry.
TEST_F(TestRunTest, ViewEventsReachTheDiagramInLogicalUnits) {
  HWND view0 = windows_.views[0];
  DocumentRecord* record = FirstDocumentRecord();
  std::vector<std::pair<int, std::vector<int32_t>>> gui;  // message and the words it pointed to
  instance_.SetHandler(FakeEngineInstance::kSendGuiMessage, [&](const FakeCall& call) -> intptr_t {
    const GUIMESSAGE* m = call.Arg<GUIMESSAGE*>(0);
    std::vector<int32_t> words{m->intParam};
    if (m->Message == GUIMSG_MOUSE) {
      const auto* mouse = static_cast<const int32_t*>(m->vpParam);
      const auto* point = static_cast<const POINT*>(m->pSender);
      // The second word is left out of the comparison. The point comes through the sender pointer,
      // already converted to logical units.
      words.insert(words.end(), {mouse[0], mouse[2], mouse[3], point->x, point->y});
    } else if (m->Message == GUIMSG_FORWARD || m->Message == GUIMSG_COMMAND) {
      const auto* data = static_cast<const int32_t*>(m->vpParam);
      // Word 1 is skipped here as well; in a command it holds the control's handle.
      words.insert(words.end(), {data[0], data[2], data[3]});
    }
    gui.emplace_back(m->Message, words);
    return 0;
  });

  // Mouse: zoom and scroll positions turn window points into logical ones.
  record->zoom[0] = 2.0;
  // A logical coordinate is the window coordinate divided by the zoom, plus the scroll position.
  // For the first click x is 10 / 2 + 100 = 105, and y is 21 / 2 + 50 = 60, with the half dropped.
  record->horizontal[0].position = 100;
  record->vertical[0].position = 50;
  SendMessageA(view0, WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, MAKELPARAM(10, 21));
  SendMessageA(view0, WM_MOUSEMOVE, 0, MAKELPARAM(4, 4));
  SendMessageA(view0, WM_LBUTTONDBLCLK, MK_LBUTTON | MK_CONTROL, MAKELPARAM(4, 4));  // ignored
  SendMessageA(view0, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(4, 4));
  record->halted = 1;
  SendMessageA(view0, WM_LBUTTONUP, 0, MAKELPARAM(4, 4));  // not while halted
  record->halted = 0;
  // Five events are sent and three arrive. The button press, the move and the double click come as
  // 1, 10 and 3, and the word before the point is 2 with Shift held and 0 without.
  const std::vector<std::pair<int, std::vector<int32_t>>> mouse = {
      {GUIMSG_MOUSE, {0, 1, 0, 2, 105, 60}},
      {GUIMSG_MOUSE, {0, 10, 0, 0, 102, 52}},
      {GUIMSG_MOUSE, {0, 3, 0, 0, 102, 52}}};
  EXPECT_EQ(gui, mouse);

  // A component's scroll bar is told to its component; control notifications likewise.
  gui.clear();
  HostWindow componentBar;
  SendMessageA(view0, HM_VSCROLLCHILD, MAKEWPARAM(SB_LINEDOWN, 0), reinterpret_cast<LPARAM>(componentBar.hwnd()));
  // This is the value of NM_CLICK. The code field of the header is unsigned, so it is cast there,
  // and the command must carry it as -2 again.
  constexpr int kClick = -2;
  NMHDR header{componentBar.hwnd(), 77, static_cast<UINT>(kClick)};
  SendMessageA(view0, WM_NOTIFY, 77, reinterpret_cast<LPARAM>(&header));
  const std::vector<std::pair<int, std::vector<int32_t>>> forwarded = {
      {GUIMSG_FORWARD, {1, 2, 1, 0}},
      {GUIMSG_COMMAND, {0, kClick, 0, 77}}};
  EXPECT_EQ(gui, forwarded);

  // The wheel scrolls a line per full notch, up for a positive turn.
  record->zoom[0] = 1.0;
  record->vertical[0] = ViewScroll{1000, 400, 120, 300, 1};
  // Half a notch, 60 of the 120 that make a full one, moves nothing but is remembered. The second
  // half completes the notch and scrolls one line up, from 300 to 270; a full notch the other way
  // then leads back to 300.
  GetDispatcher().OnMouseWheel(0, 0, 60, view0, 0);
  EXPECT_EQ(record->vertical[0].position, 300);
  GetDispatcher().OnMouseWheel(0, 0, 60, view0, 0);
  EXPECT_EQ(record->vertical[0].position, 270);
  GetDispatcher().OnMouseWheel(0, 0, -120, view0, 0);
  EXPECT_EQ(record->vertical[0].position, 300);
  SendMessageA(view0, WM_VSCROLL, SB_PAGEDOWN, 0);
  EXPECT_EQ(record->vertical[0].position, 600);
}

// Windows sends no paint message to a window that is not visible, so the hidden parent and the
// view are both shown first. The parent is shown without being activated and is hidden again at
// the end.
TEST_F(TestRunTest, PaintingAsksTheDiagramToDrawTheInvalidPart) {
  HWND view0 = windows_.views[0];
  ShowWindow(parent_.hwnd(), SW_SHOWNA);
  ShowDocumentWindow(view0, SW_SHOW);
  DocumentRecord* record = FirstDocumentRecord();
  record->horizontal[0].position = 40;
  std::vector<int> messages;
  RECT clip{};
  HDC dc = nullptr;
  instance_.SetHandler(FakeEngineInstance::kSendGuiMessage, [&](const FakeCall& call) -> intptr_t {
    const GUIMESSAGE* m = call.Arg<GUIMESSAGE*>(0);
    messages.push_back(m->Message);
    if (m->Message == GUIMSG_PAINT) {
      clip = static_cast<const RECT*>(m->vpParam)[0];
      // The device context follows directly behind the clip rectangle in the data of the message,
      // so it is read at that offset.
      dc = *reinterpret_cast<const HDC*>(static_cast<const BYTE*>(m->vpParam) + sizeof(RECT));
    }
    return 0;
  });
  // Showing the windows left a paint pending. It is carried out and forgotten here, so that the
  // list afterwards holds the messages of the small dirty rectangle alone.
  UpdateWindow(view0);
  messages.clear();
  RECT dirty{10, 10, 20, 30};
  InvalidateRect(view0, &dirty, FALSE);
  // UpdateWindow sends the paint message straight to the window procedure, so the test needs no
  // message loop.
  UpdateWindow(view0);
  EXPECT_EQ(messages, (std::vector<int>{GUIMSG_PAINT, GUIMSG_AFTERPAINT}));
  EXPECT_NE(dc, nullptr);
  // The clip is in logical units, two units larger on each side.
  EXPECT_LE(clip.left, 40 + 10 - 2);
  // With the scroll position 40, the dirty part from 10 to 20 becomes 50 to 60, and the margin
  // makes it 48 to 62. The comparisons allow a larger clip but not a smaller one.
  EXPECT_GE(clip.right, 40 + 20 + 2);
  ShowWindow(parent_.hwnd(), SW_HIDE);
}

TEST_F(TestRunTest, TheEditorsSizeBecomesTheViewExtents) {
  DocumentRecord* record = FirstDocumentRecord();
  // View 1: the size plus the margin.
  ViewSize size{500, 300};
  SendMessageA(windows_.views[1], HM_SETEXTENT, reinterpret_cast<WPARAM>(&size), 0);
  // The margin is 21 units in both directions: 500 becomes 521 and 300 becomes 321.
  EXPECT_EQ(record->horizontal[1].extent, 521);
  EXPECT_EQ(record->vertical[1].extent, 321);
  // View 0 also sets the diagram's and the print view's extents.
  size = ViewSize{1000, 700};
  SendMessageA(windows_.views[0], HM_SETEXTENT, reinterpret_cast<WPARAM>(&size), 0);
  EXPECT_EQ(record->horizontal[0].extent, 1021);
  EXPECT_EQ(record->vertical[2].extent, 721);
  // The engine's info record points to the fixture's root element, so the new size can be read
  // from there.
  EXPECT_EQ(root_.rect.right, 1021);
  // Growing never shrinks.
  size = ViewSize{100, 900};
  SendMessageA(windows_.views[0], HM_GROWEXTENT, reinterpret_cast<WPARAM>(&size), 0);
  // Each direction is judged by itself: 100 + 21 = 121 is less than 1021 and changes nothing,
  // while 900 + 21 = 921 exceeds 721 and is taken.
  EXPECT_EQ(record->horizontal[0].extent, 1021);
  EXPECT_EQ(record->vertical[0].extent, 921);
  SendMessageA(windows_.views[0], HM_GROWEXTENT, 0, 0);  // no size: ignored
}

TEST_F(TestRunTest, ViewCommandsSwitchBetweenTheDocumentsViews) {
  DocumentRecord* record = FirstDocumentRecord();
  HWND view1 = windows_.views[1];
  // View 1 is hidden first, so that its becoming visible can be put down to the command.
  ShowWindow(view1, SW_HIDE);
  record->displayMode = DISPLAYMODE_RUN;
  // -1: back to edit mode only.
  GetDispatcher().OnCommand(0, IDC_VIEW_USER_INTERFACE, reinterpret_cast<HWND>(-1), 0, App().frame,
                            kSourceFrame);
  EXPECT_EQ(record->displayMode, DISPLAYMODE_EDIT);
  EXPECT_EQ(StandardMessages(), (std::vector<int>{STDMSG_DISPLAYMODE}));
  // The style bit is read instead of calling IsWindowVisible, which would also require the parents
  // to be visible, and the fixture's parent window is hidden.
  EXPECT_FALSE(GetWindowLongA(view1, GWL_STYLE) & WS_VISIBLE);
  Command(IDC_VIEW_USER_INTERFACE);
  EXPECT_TRUE(GetWindowLongA(view1, GWL_STYLE) & WS_VISIBLE);
  EXPECT_EQ(GetActiveDocumentWindow(), view1);
  EXPECT_EQ(record->activeView, kUserInterfaceView);
  Command(IDC_VIEW_DIAGRAM);
  EXPECT_EQ(record->activeView, kDiagramView);
  EXPECT_EQ(StandardMessages().size(), 1u);  // edit mode was not sent again
}

TEST_F(TestRunTest, ComponentsOpenTheirSubDiagramInWindowsOfTheirOwn) {
  // The sub-diagram gets id 12, different from the fixture's 7, and answers with the same info
  // record, so it opens with the same root element.
  FakeEngineInstance sub(kInstanceId + 5);
  sub.ShareLog(log_);
  sub.SetResultPtr(FakeEngineInstance::kGetInfo, &info_);
  instance_.SetOutInstance(FakeEngineInstance::kOpenSubInstance, &sub);
  DocumentRecord* parent = FirstDocumentRecord();
  int elementId = 6;
  SendMessageA(windows_.views[0], HM_OPENCOMPONENT, 0, reinterpret_cast<LPARAM>(&elementId));
  DocumentRecord* opened = FirstDocumentRecord();
  // The newly opened document stands at the front of the list of records, so the first record must
  // now be another one than the parent's.
  ASSERT_NE(opened, parent);
  EXPECT_EQ(opened->instance, &sub);
  EXPECT_EQ(instance_.LastCall(FakeEngineInstance::kOpenSubInstance)->args.at(0), 6);
  EXPECT_EQ(instance_.CallCount(FakeEngineInstance::kLinkSubInstance), 0);  // kept apart from the parent
  EXPECT_EQ(parent->child, nullptr);
  char title[300] = {};
  GetWindowTextA(opened->views[1], title, sizeof title);
  EXPECT_EQ(std::string(title), std::string(opened->fileName) + " - Bedienoberfläche");
  // A reverse search limited to position 0 tests whether the name begins with the text.
  EXPECT_EQ(std::string(opened->fileName).rfind("noname", 0), 0u);

  // A component that may only be inserted: the German message, no windows left.
  const int children = [&] {
    int n = 0;
    for (HWND child = GetWindow(client_, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
      ++n;
    return n;
  }();
  // The sub-instance stays set as the result while the call reports an error. The windows and the
  // record of the failed open have to disappear again, which the count taken just before makes
  // visible.
  instance_.SetResult(FakeEngineInstance::kOpenSubInstance, ENGINE_E_KEY);
  MessageBoxCapture boxes;
  SendMessageA(windows_.views[0], HM_OPENCOMPONENT, 0, reinterpret_cast<LPARAM>(&elementId));
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].text,
            "Diese Datei läßt sich nicht öffnen, sie kann aber in eine Wevra eingefügt werden.");
  EXPECT_EQ(FirstDocumentRecord(), opened);
  EXPECT_EQ(MdiChildCount(), children);
  SendMessageA(windows_.views[0], HM_OPENCOMPONENT, 0, 0);  // no component: nothing
  EXPECT_EQ(boxes.Boxes().size(), 1u);
  CloseDocument(opened);
  EXPECT_EQ(sub.RefBalance(), 0);
}

TEST(WindowPlacementTest, DialogsAreCentredOverTheirOwnerAndKeptOnTheScreen) {
  auto popup = [](int x, int y, int width, int height) {
    return tolq::UniqueWindow(
        CreateWindowExA(0, "STATIC", nullptr, WS_POPUP, x, y, width, height, nullptr, nullptr, nullptr, nullptr));
  };
  tolq::UniqueWindow owner = popup(100, 100, 400, 300);
  tolq::UniqueWindow dialog = popup(0, 0, 200, 100);
  CenterWindowOn(dialog.get(), owner.get());
  RECT placed;
  GetWindowRect(dialog.get(), &placed);
  // The owner spans 100 to 500 across and 100 to 400 down, so its centre is 300, 250. A dialog of
  // 200 by 100 then starts at 200, 200.
  EXPECT_EQ(placed.left, 200);
  EXPECT_EQ(placed.top, 200);

  PlaceWindowAt(dialog.get(), owner.get(), 30, 40);
  GetWindowRect(dialog.get(), &placed);
  EXPECT_EQ(placed.left, 130);
  EXPECT_EQ(placed.top, 140);

  const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
  tolq::UniqueWindow wide = popup(0, 0, screenWidth + 300, 100);
  CenterWindowOn(wide.get(), nullptr);
  GetWindowRect(wide.get(), &placed);
  // Centring alone would let the window stick out by 150 on both sides. It is moved until its
  // right edge meets the screen's, so its left edge ends up at -300.
  EXPECT_EQ(placed.right, screenWidth);
}

}  // namespace
