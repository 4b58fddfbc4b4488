// Documents against the recording engine: the attach messages in their order, new
// diagrams, failed opens with their German messages, the host requests a view window hands
// to the dispatcher, and closing a document once.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "AppEventDispatcher.h"
#include "AppState.h"
#include "AttachDiagram.h"
#include "ComponentReplace.h"
#include "Bitmap.h"
#include "Handles.h"
#include "DocumentRecord.h"
#include "DocumentWindows.h"
#include "Desktop.h"
#include "DocumentClient.h"
#include "Documents.h"
#include "FrameBars.h"
#include "InfoWindows.h"
#include "Restore.h"
#include "EnginePump.h"
#include "FakeSettings.h"
#include "ServiceSettings.h"
#include "TestRuns.h"
#include "FakeEngine.h"
#include "HostWindow.h"
#include "MessageBoxCapture.h"
#include "MessageBoxes.h"
#include "MetafileExport.h"
#include "Startup.h"
#include "TolqMessages.h"
#include "EngineServices.h"
#include "Progress.h"
#include "ViewScrolling.h"
#include "WindowRegistryHost.h"
#include "IdeRes.h"

namespace {

using tolq::testing::FakeCall;
using tolq::testing::FakeCallLog;
using tolq::testing::FakeEngineInstance;
using tolq::testing::FakeSettings;
using tolq::testing::FakeSystemService;
using tolq::testing::FakeWindowRegistry;
using tolq::testing::HostWindow;
using tolq::testing::MessageBoxCapture;
using tolq::testing::ScopedClassRegistration;

constexpr int kInstanceId = 7;

// A message as the engine saw it during the call (its record lives on the caller's stack).
struct SeenMessage {
  int slot;
  int message;
  void* sender;
  int intParam;
  void* data;
  HWND pointedWindow;  // *data for GUI 1
  int32_t pointedWord;  // *data for std 11 and GUI 31
};

class DocumentsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static const bool registered = [] {
      App().instance = GetModuleHandleA(nullptr);
      return RegisterWindowClasses();
    }();
    ASSERT_TRUE(registered);
  }

  DocumentsTest() {
    service_.ShareLog(log_);
    registry_.ShareLog(log_);
    instance_.ShareLog(log_);
    root_.rect = RECT{0, 0, 800, 600};
    root_.elementId = 0;
    info_.root = &root_;
    info_.firstNode = &editorNode_;
    editorNode_.elementId = 1;
    instance_.SetResultPtr(2, &info_);
    service_.SetOutInstance(56, &instance_);
    service_.SetOutInstance(61, &instance_);
    instance_.SetHandler(20, [](const FakeCall& call) -> intptr_t {
      *call.Arg<int*>(5) = 3;
      *call.Arg<int*>(6) = 44;
      return 0;
    });
    for (int slot : {69, 72})
      instance_.SetHandler(slot, [this](const FakeCall& call) -> intptr_t {
        Remember(call.slot, call.Arg<BSTMESSAGE*>(0));
        return 0;
      });
  }

  void SetUp() override {
    ASSERT_TRUE(serviceRegistration_.Registered());
    ASSERT_TRUE(registryRegistration_.Registered());
    client_ = tolq::testing::OpenDocumentClient(parent_.hwnd());
    ASSERT_NE(client_, nullptr);
    log_.Clear();
    seen_.clear();
  }

  void TearDown() override {
    tolq::testing::CloseDocumentClient(client_);  // with every view window in it
  }

  void Remember(int slot, BSTMESSAGE* m) {
    SeenMessage seen{slot, m->Message, m->pSender, m->intParam, m->vpParam, nullptr, 0};
    if (slot == 72 && m->Message == GUIMSG_HOSTWINDOW)
      seen.pointedWindow = *static_cast<HWND*>(m->vpParam);
    if ((slot == 69 && m->Message == STDMSG_INSTANCEID) || (slot == 72 && m->Message == GUIMSG_DISPLAYON))
      seen.pointedWord = *static_cast<int32_t*>(m->vpParam);
    seen_.push_back(seen);
  }

  // The calls that change something, in order: "Kind.slot" plus the message number of
  // standard and GUI messages.
  std::vector<std::string> Sequence() const {
    std::vector<std::string> sequence;
    size_t message = 0;
    for (const FakeCall& call : log_.Calls()) {
      if (call.slot <= 4 && call.objectKind == std::string("EngineInstance"))
        continue;  // reference counting and queries
      std::string entry = std::string(call.objectKind) + "." + std::to_string(call.slot);
      if (call.objectKind == std::string("EngineInstance") && (call.slot == 69 || call.slot == 72))
        entry += ":" + std::to_string(seen_.at(message++).message);
      sequence.push_back(entry);
    }
    return sequence;
  }

  int MdiChildCount() const {
    int count = 0;
    for (HWND child = GetWindow(client_, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
      ++count;
    return count;
  }

  FakeCallLog log_;
  FakeSystemService service_;
  FakeWindowRegistry registry_;
  FakeEngineInstance instance_{kInstanceId};
  ScopedClassRegistration serviceRegistration_{CLSID_SystemService, &service_};
  ScopedClassRegistration registryRegistration_{CLSID_WindowRegistry, &registry_};
  ComponentNode root_{};
  ComponentNode editorNode_{};
  InfoRecord info_{};
  HostWindow parent_;
  HWND client_ = nullptr;
  std::vector<SeenMessage> seen_;
};

TEST_F(DocumentsTest, AttachDiagramSendsTheAttachMessagesInOrder) {
  const DocumentWindows windows = CreateDocumentWindows(nullptr);
  ASSERT_NE(windows.views[0], nullptr);
  ASSERT_NE(windows.views[1], nullptr);
  EXPECT_EQ(windows.views[2], nullptr);

  ASSERT_EQ(AttachDiagram("C:\\d\\a.wvr", windows.views[0], windows.views[1], nullptr), 0) << log_.Describe();

  const std::vector<std::string> expected = {
      "SystemService.36", "SystemService.56", "WindowRegistry.3", "WindowRegistry.3", "EngineInstance.72:1",
      "EngineInstance.72:1", "EngineInstance.72:1", "EngineInstance.69:11", "EngineInstance.49",
      "EngineInstance.72:12", "EngineInstance.49", "EngineInstance.72:31", "EngineInstance.69:10"};
  EXPECT_EQ(Sequence(), expected) << log_.Describe();
  EXPECT_EQ(service_.LastCall(36)->args.at(1), 0);
  EXPECT_EQ(service_.LastCall(36)->args.at(2), 82);
  // Only existing windows are registered; view 2 is still told, with a null handle.
  std::vector<HWND> registered;
  for (const FakeCall& call : log_.Calls())
    if (call.objectKind == std::string("WindowRegistry") && call.slot == 3)
      registered.push_back(call.Arg<HWND>(0));
  EXPECT_EQ(registered, (std::vector<HWND>{windows.views[0], windows.views[1]}));
  ASSERT_EQ(seen_.size(), 7u);
  EXPECT_EQ(seen_[0].pointedWindow, windows.views[0]);
  EXPECT_EQ(seen_[1].pointedWindow, windows.views[1]);
  EXPECT_EQ(seen_[2].intParam, 2);
  EXPECT_EQ(seen_[2].pointedWindow, nullptr);
  EXPECT_EQ(seen_[3].pointedWord, kInstanceId);
  EXPECT_EQ(seen_[4].sender, &App().frame);
  EXPECT_EQ(seen_[4].intParam, kInstanceId);
  EXPECT_EQ(seen_[4].data, GetWindowRegistry());
  EXPECT_EQ(seen_[5].intParam, 1);
  EXPECT_EQ(seen_[5].pointedWord, 0);
  EXPECT_EQ(seen_[6].intParam, DISPLAYMODE_EDIT);
  EXPECT_EQ(seen_[6].data, windows.views[0]);

  DocumentRecord* record = FirstDocumentRecord();
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->instance, &instance_);
  EXPECT_EQ(record->horizontal[0].extent, 800);
  EXPECT_EQ(record->vertical[2].extent, 600);
  EXPECT_EQ(record->horizontal[1].extent, 1);
  EXPECT_EQ(instance_.RefBalance(), 1);
  EXPECT_EQ(CurrentProgress().textId, 0u);

  DestroyDocumentWindows(windows);
  CloseDocument(record);
  EXPECT_EQ(instance_.RefBalance(), 0);
  EXPECT_EQ(FirstDocumentRecord(), nullptr);
}

TEST_F(DocumentsTest, NewDiagramCreatesTheEditorAndAttachesWithoutUserInterfaceSetUp) {
  const DocumentWindows windows = CreateDocumentWindows(nullptr);
  ASSERT_EQ(NewDiagram("noname.wvr", windows.views[0], windows.views[1], nullptr), 0) << log_.Describe();

  const std::vector<std::string> expected = {
      "SystemService.61", "EngineInstance.20", "EngineInstance.67", "WindowRegistry.3", "WindowRegistry.3",
      "EngineInstance.72:1", "EngineInstance.72:1", "EngineInstance.72:1", "EngineInstance.69:11",
      "EngineInstance.72:12", "EngineInstance.69:10", "EngineInstance.49"};
  EXPECT_EQ(Sequence(), expected) << log_.Describe();
  const FakeCall* create = instance_.LastCall(20);
  ASSERT_NE(create, nullptr);
  EXPECT_EQ(static_cast<DWORD>(create->args.at(0)), 0x8FE72518u);
  EXPECT_EQ(create->args.at(4), 1);
  EXPECT_EQ(instance_.LastCall(67)->args.at(0), 3);
  EXPECT_EQ(FirstDocumentRecord()->views[2], nullptr);
  EXPECT_STREQ(FirstDocumentRecord()->fileName, "noname.wvr");
}

TEST_F(DocumentsTest, NewDiagramFailuresLeaveNoDocument) {
  const std::pair<int, int> codes[] = {{2, 6}, {3, 8}, {15, 9}, {4, 1}};
  for (auto [engine, result] : codes) {
    service_.SetResult(61, engine);
    EXPECT_EQ(NewDiagram("noname.wvr", parent_.hwnd(), nullptr, nullptr), result) << engine;
    EXPECT_EQ(FirstDocumentRecord(), nullptr);
    EXPECT_EQ(instance_.RefBalance(), 0);
  }
}

TEST_F(DocumentsTest, FailedOpenShowsItsGermanMessageAndLeavesNothing) {
  const struct {
    int engineCode;
    const char* text;
  } cases[] = {
      {ENGINE_E_FILE,
       "Dateifehler:\n\nDie Daten in der Modan-Datei sind fehlerhaft und können nicht gelesen werden."},
      {ENGINE_E_FORMAT, "Beim Laden ist ein nicht behebbarer Fehler aufgetreten.\n\nDer Vorgang wird abgebrochen."},
      {ENGINE_E_KEY, "Diese Datei läßt sich nicht öffnen, sie kann aber in eine Wevra eingefügt werden."},
      {ENGINE_E_OUTOFMEMORY,
       "Beim Laden ist ein nicht behebbarer Fehler aufgetreten.\n\nDer Vorgang wird abgebrochen."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.engineCode);
    MessageBoxCapture boxes;
    service_.SetResult(56, c.engineCode);
    EXPECT_NE(OpenDocument("C:\\d\\broken.wvr", OpenPlacement{}), 0);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, c.text);
    EXPECT_EQ(boxes.Boxes()[0].caption, "Fehler");
    EXPECT_EQ(FirstDocumentRecord(), nullptr);
    EXPECT_EQ(MdiChildCount(), 0);
    EXPECT_EQ(instance_.RefBalance(), 0);  // the instance handed out with the failure is released
    EXPECT_EQ(registry_.CallCount(3), 0);
  }
}

TEST_F(DocumentsTest, TemplateThatFailsTwiceLeavesNoDocument) {
  service_.SetResult(56, ENGINE_E_FORMAT);
  EXPECT_EQ(AttachDiagramWithRetry("C:\\t\\noname.wvr", parent_.hwnd(), nullptr, nullptr, "noname00.wvr"), 8);
  EXPECT_EQ(service_.CallCount(56), 2);
  ASSERT_EQ(service_.CallCount(16), 1);
  EXPECT_STREQ(service_.LastCall(16)->Arg<const char*>(0), "C:\\t\\noname.wvr");
  EXPECT_EQ(FirstDocumentRecord(), nullptr);
}

TEST_F(DocumentsTest, TemplateAttachRenamesAndSizesTheSymbol) {
  root_.rect = RECT{10, 20, 110, 70};
  ASSERT_EQ(AttachDiagramWithRetry("C:\\t\\noname.wvr", parent_.hwnd(), nullptr, nullptr, "noname03.wvr"), 0);
  EXPECT_STREQ(FirstDocumentRecord()->fileName, "noname03.wvr");
  EXPECT_EQ(service_.CallCount(13), 1);  // the symbol was not loaded
  EXPECT_EQ(instance_.CallCount(73), 1);
}

TEST_F(DocumentsTest, CommandsOfViewWindowsGoToTheDiagram) {
  const DocumentWindows windows = CreateDocumentWindows(nullptr);
  ASSERT_EQ(AttachDiagram("C:\\d\\a.wvr", windows.views[0], windows.views[1], nullptr), 0);
  DocumentRecord* record = FirstDocumentRecord();
  record->activeView = 1;
  struct Sent {
    int message = 0, view = -1;
    int32_t words[5] = {};
  } gui;
  struct ViewCommand viewCommand{};
  instance_.SetHandler(72, [&](const FakeCall& call) -> intptr_t {
    const auto* m = call.Arg<GUIMESSAGE*>(0);
    gui.message = m->Message, gui.view = m->intParam;
    memcpy(gui.words, m->vpParam, sizeof gui.words);
    return 0;
  });
  instance_.SetHandler(66, [&](const FakeCall& call) -> intptr_t {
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
      {"an editor menu command", 0, 30077, nullptr, true, false},
      {"a control's command in the user-interface view", 1, 500, control, true, false},
      {"an id of the program without a control", 0, 500, nullptr, false, false},
      {"Esc", 0, IDC_CANCEL_ACTION, nullptr, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gui = Sent{};
    viewCommand = {};
    SendMessageA(windows.views[c.view], WM_COMMAND, MAKEWPARAM(c.id, 7), reinterpret_cast<LPARAM>(c.control));
    EXPECT_EQ(gui.message == GUIMSG_COMMAND, c.toEditor);
    if (c.toEditor) {
      EXPECT_EQ(gui.view, c.view);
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

TEST_F(DocumentsTest, ViewWindowsHandTheirRequestsToTheDiagram) {
  const DocumentWindows windows = CreateDocumentWindows(nullptr);
  ASSERT_EQ(AttachDiagram("C:\\d\\a.wvr", windows.views[0], windows.views[1], nullptr), 0);
  HWND view0 = windows.views[0];
  HWND view1 = windows.views[1];
  DocumentRecord* record = FirstDocumentRecord();
  instance_.ClearCalls();
  seen_.clear();

  // Cursor query: GUI 23 with the point as a pair of words.
  int32_t point[2] = {};
  instance_.SetHandler(72, [&](const FakeCall& call) -> intptr_t {
    Remember(72, call.Arg<GUIMESSAGE*>(0));
    if (seen_.back().message == GUIMSG_CURSORQUERY)
      memcpy(point, seen_.back().sender, sizeof point);
    return 0;
  });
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
  ASSERT_EQ(instance_.CallCount(71), 1);
  EXPECT_EQ(instance_.LastCall(71)->Arg<const int*>(0), path);
  EXPECT_EQ(instance_.LastCall(71)->Arg<BSTMESSAGE*>(1), &output);
  SendMessageA(view1, HM_DEFERREDOUTPUT, reinterpret_cast<WPARAM>(&output), 0);
  EXPECT_EQ(instance_.CallCount(69), 1);
  SendMessageA(view1, HM_DEFERREDOUTPUT, 0, 0);  // no message: ignored
  record->halted = 1;
  SendMessageA(view1, HM_DEFERREDOUTPUT, reinterpret_cast<WPARAM>(&output), 0);
  EXPECT_EQ(instance_.CallCount(69), 1);
  EXPECT_EQ(SendMessageA(view0, HM_ISHALTED, 0, 0), 1);
  record->halted = 0;
  EXPECT_EQ(SendMessageA(view0, HM_ISHALTED, 0, 0), 0);

  // Changed data, drop request, paint and forwarded GUI messages.
  SendMessageA(view0, HM_CHANGED, 4, 0);
  EXPECT_EQ(instance_.CallCount(11), 1);
  instance_.SetHandler(66, [&](const FakeCall& call) -> intptr_t {
    const ViewCommand* command = call.Arg<const ViewCommand*>(0);
    EXPECT_EQ(command->message, EDMSG_DROP);
    EXPECT_EQ(command->view, 1);
    EXPECT_EQ(command->param, 30);
    EXPECT_EQ(command->data, reinterpret_cast<void*>(40));
    return 0;
  });
  SendMessageA(view1, HM_DROPREQUEST, 30, 40);
  EXPECT_EQ(instance_.CallCount(66), 1);
  RECT painted{1, 2, 3, 4};
  seen_.clear();
  SendMessageA(view0, HM_AFTERPAINT, reinterpret_cast<WPARAM>(&painted), 0);
  SendMessageA(view1, HM_GUIFORWARD, 0, 1234);
  ASSERT_EQ(seen_.size(), 2u);
  EXPECT_EQ(seen_[0].message, GUIMSG_AFTERPAINT);
  EXPECT_EQ(seen_[0].intParam, 0);
  EXPECT_EQ(seen_[0].data, &painted);
  EXPECT_EQ(seen_[1].message, 14);
  EXPECT_EQ(seen_[1].data, reinterpret_cast<void*>(1234));

  // Edit mode through the view window.
  record->displayMode = DISPLAYMODE_RUN;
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
  GetDispatcher().OnHostRequest(parent_.hwnd(), &changed);
  EXPECT_EQ(instance_.CallCount(11), 0);
}

// A small BMP file image.
std::vector<BYTE> PictureImage() {
  tolq::WindowDc screen(nullptr);
  tolq::UniqueBitmap bitmap(CreateCompatibleBitmap(screen.get(), 8, 6));
  std::vector<BYTE> image(tolq::BitmapToBmpImage(bitmap.get(), nullptr));
  tolq::BitmapToBmpImage(bitmap.get(), image.data());
  return image;
}

TEST_F(DocumentsTest, RunViewAttachesShowTheStartPictureWhileLoading) {
  char folder[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, folder);
  const std::string diagram = std::string(folder) + "tolq_logo_test.wvr";
  const std::string picture = std::string(folder) + "tolq_logo_test.lgo";
  {
    const std::vector<BYTE> image = PictureImage();
    ASSERT_FALSE(image.empty());
    tolq::UniqueFile file(CreateFileA(picture.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    ASSERT_TRUE(file);
    DWORD written = 0;
    WriteFile(file.get(), image.data(), static_cast<DWORD>(image.size()), &written, nullptr);
  }
  HWND shownWhileLoading = nullptr;
  service_.SetHandler(56, [&](const FakeCall&) -> intptr_t {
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
  const std::vector<std::string> expected = {
      "SystemService.56", "WindowRegistry.3", "WindowRegistry.3", "EngineInstance.72:1", "EngineInstance.72:1",
      "EngineInstance.69:11", "EngineInstance.69:10", "EngineInstance.72:12", "EngineInstance.49",
      "EngineInstance.72:31", "EngineInstance.69:10"};
  EXPECT_EQ(Sequence(), expected) << log_.Describe();
  EXPECT_EQ(seen_[3].intParam, DISPLAYMODE_RUN);
  EXPECT_EQ(seen_.back().intParam, DISPLAYMODE_EDIT);
  RECT hidden;
  GetWindowRect(view1.get(), &hidden);
  EXPECT_EQ(hidden.right - hidden.left, 1);
  EXPECT_EQ(hidden.left, GetSystemMetrics(SM_CXFULLSCREEN) + 1);

  // The application view also sets up its root element; a failed load leaves nothing.
  CloseDocument(FirstDocumentRecord());
  log_.Clear();
  seen_.clear();
  service_.SetOutInstance(57, &instance_);
  ASSERT_EQ(AttachApplicationView("C:\\p\\app.exe", view0.get(), view1.get(), 4096), 0);
  const std::vector<std::string> application = {
      "SystemService.57", "WindowRegistry.3", "WindowRegistry.3", "EngineInstance.69:1", "EngineInstance.72:1",
      "EngineInstance.72:1", "EngineInstance.69:11", "EngineInstance.69:10", "EngineInstance.67",
      "EngineInstance.72:12", "EngineInstance.49", "EngineInstance.72:31", "EngineInstance.69:10"};
  EXPECT_EQ(Sequence(), application) << log_.Describe();
  CloseDocument(FirstDocumentRecord());
  service_.SetResult(57, ENGINE_W_REPLACED);
  EXPECT_EQ(AttachApplicationView("C:\\p\\app.exe", view0.get(), view1.get(), 4096), 1);
  EXPECT_EQ(FirstDocumentRecord(), nullptr);
  EXPECT_EQ(instance_.RefBalance(), 0);
  DeleteFileA(picture.c_str());
}

// A control that colours itself when asked with the reflected message, or does not know it.
LRESULT CALLBACK ColouringControl(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CTLCOLORSTATIC + kReflectedMessageOffset)
    return GetWindowLongPtrA(window, GWLP_USERDATA);
  return DefWindowProcA(window, message, wParam, lParam);
}

TEST_F(DocumentsTest, ControlColoursAreReflectedWithTheDefaultAsFallback) {
  WNDCLASSA control{};
  control.lpfnWndProc = ColouringControl;
  control.hInstance = App().instance;
  control.lpszClassName = "TolqTestColouringControl";
  RegisterClassA(&control);
  const DocumentWindows windows = CreateDocumentWindows(nullptr);
  HWND view1 = windows.views[1];
  tolq::UniqueWindow child(CreateWindowExA(0, control.lpszClassName, nullptr, WS_CHILD, 0, 0, 10, 10, view1,
                                            nullptr, App().instance, nullptr));
  ASSERT_TRUE(child);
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
  child.reset();
  DestroyDocumentWindows(windows);
}

TEST_F(DocumentsTest, EndRequestAsksToSaveUnderANewName) {
  const DocumentWindows windows = CreateDocumentWindows(nullptr);
  ASSERT_EQ(AttachDiagram("C:\\d\\a.wvr", windows.views[0], windows.views[1], nullptr), 0);
  MessageBoxCapture boxes(IDNO);
  int32_t id = kInstanceId;
  HostRequest end{static_cast<int32_t>(HM_ENDINSTANCE), 4, reinterpret_cast<intptr_t>(&id)};
  GetDispatcher().OnHostRequest(App().frame, &end);
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].text,
            "C:\\d\\a.wvr\n\nWollen Sie jetzt Ihre Wevra unter neuem\nNamen speichern und schließen?");
  EXPECT_EQ(boxes.Boxes()[0].caption, "Warnung");
  EXPECT_TRUE(IsWindow(windows.views[0]));

  // Another instance's request, and one without data, ask nothing.
  id = kInstanceId + 1;
  GetDispatcher().OnHostRequest(App().frame, &end);
  end.data = 0;
  GetDispatcher().OnHostRequest(App().frame, &end);
  EXPECT_EQ(boxes.Boxes().size(), 1u);
}

TEST_F(DocumentsTest, DocumentHeldByAHaltedRunClosesOnceWhicheverWayTheRequestArrives) {
  const DocumentWindows windows = CreateDocumentWindows(nullptr);
  ASSERT_EQ(AttachDiagram("C:\\d\\a.wvr", windows.views[0], windows.views[1], nullptr), 0);
  DocumentRecord* record = FirstDocumentRecord();
  record->halted = 1;
  ShowWindow(windows.views[0], SW_HIDE);
  ShowWindow(windows.views[1], SW_HIDE);

  EXPECT_EQ(CloseDocumentIfHidden(windows.views[0]), 0);
  EXPECT_EQ(FirstDocumentRecord(), nullptr);  // unlinked, not yet freed
  EXPECT_EQ(record->closePending, 1);
  EXPECT_EQ(instance_.RefBalance(), 1);

  // The frame's request and the thread message name the same record: it closes once.
  HostRequest close{static_cast<int32_t>(HM_CLOSEDOCUMENT), 4, reinterpret_cast<intptr_t>(record)};
  GetDispatcher().OnHostRequest(App().frame, &close);
  EXPECT_EQ(instance_.RefBalance(), 0);
  MSG message;
  ASSERT_TRUE(PeekMessageA(&message, nullptr, HM_CLOSEDOCUMENT, HM_CLOSEDOCUMENT, PM_REMOVE));
  EXPECT_EQ(message.hwnd, nullptr);
  EXPECT_TRUE(TranslateAppMessage(&message));
  EXPECT_EQ(instance_.RefBalance(), 0);
  EXPECT_EQ(instance_.ReleaseCount(), instance_.AddRefCount());

  // A pointer that names no waiting record is ignored.
  int32_t notARecord = 0;
  ClosePendingDocument(reinterpret_cast<DocumentRecord*>(&notARecord));
  DestroyDocumentWindows(windows);
}

TEST_F(DocumentsTest, ScrollBarsFollowTheViewSizeAndFindChildByTitle) {
  const DocumentWindows windows = CreateDocumentWindows(nullptr);
  ASSERT_EQ(AttachDiagram("C:\\d\\a.wvr", windows.views[0], windows.views[1], nullptr), 0);
  DocumentRecord* record = FirstDocumentRecord();
  record->zoom[0] = 1.0;
  const POINT positions = UpdateViewScrollBars(record, 0, 200, 100);
  EXPECT_EQ(positions.x, 0);
  EXPECT_EQ(record->horizontal[0].barShown, 1);
  EXPECT_EQ(record->vertical[0].barShown, 1);
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_ALL;
  ASSERT_TRUE(GetScrollInfo(windows.views[0], SB_HORZ, &info));
  EXPECT_EQ(info.nMax, 799);
  EXPECT_EQ(static_cast<int>(info.nPage), record->horizontal[0].page);

  TitleDocumentWindows(windows, "C:\\d\\a.wvr");
  EXPECT_EQ(FindChildByTitle(client_, "C:\\d\\a.wvr - Bedienoberfläche"), windows.views[1]);
  EXPECT_EQ(FindChildByTitle(client_, "C:\\d\\a.wvr"), windows.views[0]);
  EXPECT_EQ(FindChildByTitle(client_, "C:\\d\\A.wvr"), nullptr);
  DestroyDocumentWindows(windows);
}

// The diagram shown in an MDI child that is the active document window.
class TestRunTest : public DocumentsTest {
 protected:
  void SetUp() override {
    DocumentsTest::SetUp();
    windows_ = CreateDocumentWindows(nullptr);
    ASSERT_EQ(AttachDiagram("C:\\d\\a.wvr", windows_.views[0], windows_.views[1], nullptr), 0);
    SendMessageA(client_, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(windows_.views[0]), 0);
    ASSERT_EQ(GetActiveDocumentWindow(), windows_.views[0]);
    ASSERT_EQ(GetCurrentDocument(), FirstDocumentRecord());
    log_.Clear();
    seen_.clear();
  }
  std::vector<int> StandardMessages() const {
    std::vector<int> messages;
    for (const SeenMessage& m : seen_)
      if (m.slot == 69)
        messages.push_back(m.message);
    return messages;
  }
  LRESULT Command(int id) { return GetDispatcher().OnCommand(0, id, nullptr, 0, App().frame, kSourceFrame); }

  DocumentWindows windows_;
};

TEST_F(TestRunTest, StartAndStopAreSentOnlyWhenTheyChangeTheRunningState) {
  Command(IDC_TEST_START);
  Command(IDC_TEST_START);
  EXPECT_EQ(StandardMessages(), (std::vector<int>{6, 3, 6}));
  EXPECT_EQ(FirstDocumentRecord()->running, 1);
  Command(IDC_TEST_STOP);
  Command(IDC_TEST_STOP);
  EXPECT_EQ(StandardMessages(), (std::vector<int>{6, 3, 6, 4}));
  EXPECT_EQ(FirstDocumentRecord()->running, 0);
  // With nothing running the frame's timer stops itself.
  EXPECT_FALSE(ProcessRunningDiagrams());
  EXPECT_EQ(instance_.CallCount(63), 0);
}

TEST_F(TestRunTest, RunningDiagramsGetOneCycleEachPerTickNewestFirst) {
  FakeEngineInstance second(kInstanceId + 1);
  second.ShareLog(log_);
  DocumentRecord* older = FirstDocumentRecord();
  DocumentRecordPtr newerOwned(NewDocumentRecord(parent_.hwnd(), nullptr, nullptr, "b.wvr"));
  DocumentRecord* newer = newerOwned.get();
  second.AddRef();
  newer->instance = &second;
  LinkDocumentRecord(newerOwned.release());
  older->running = 1;
  newer->running = 1;
  log_.Clear();

  HostRequest tick{static_cast<int32_t>(HM_ENGINETICK), 4, 0};
  GetDispatcher().OnHostRequest(App().frame, &tick);
  std::vector<std::pair<int, int>> cycles;
  for (const FakeCall& call : log_.Calls())
    if (call.slot == 63 || call.slot == 11)
      cycles.emplace_back(call.object == static_cast<tolq::testing::FakeObject*>(&second) ? 2 : 1, call.slot);
  EXPECT_EQ(cycles, (std::vector<std::pair<int, int>>{{2, 63}, {2, 11}, {1, 63}, {1, 11}}));

  UnlinkDocumentRecord(newer);
  FreeDocumentRecord(newer);
  EXPECT_EQ(second.RefBalance(), 0);
}

TEST_F(TestRunTest, SingleStepsEndHalfASecondAfterTheLastKey) {
  Command(IDC_TEST_STEP);
  EXPECT_EQ(StandardMessages(), (std::vector<int>{6, 7}));
  EXPECT_EQ(instance_.CallCount(63), 1);
  // Another F8 in time goes on with the same step.
  Command(IDC_TEST_STEP);
  EXPECT_EQ(StandardMessages(), (std::vector<int>{6, 7}));
  EXPECT_EQ(instance_.CallCount(63), 2);
  Command(IDC_TEST_END_STEP);
  EXPECT_EQ(StandardMessages(), (std::vector<int>{6, 7, 8}));
  Command(IDC_TEST_END_STEP);  // no step pending any more
  EXPECT_EQ(StandardMessages(), (std::vector<int>{6, 7, 8}));

  Command(IDC_TEST_RESET);
  EXPECT_EQ(instance_.CallCount(64), 1);
  EXPECT_EQ(instance_.LastCall(11) > instance_.LastCall(64), true);
}

TEST_F(TestRunTest, SavingKeepsTheDocumentAndItsBackupBookkeeping) {
  MessageBoxCapture boxes;
  HWND view0 = windows_.views[0];
  // Unchanged: nothing is written.
  instance_.SetResult(10, 0);
  EXPECT_EQ(SaveDocumentIfModified(view0), 11);
  EXPECT_EQ(instance_.CallCount(6), 0);

  // Changed: saved under its name; a failed save is told and nothing else changes.
  instance_.SetResult(10, 1);
  EXPECT_EQ(SaveDocumentIfModified(view0), 0);
  ASSERT_EQ(instance_.CallCount(6), 1);
  EXPECT_STREQ(instance_.LastCall(6)->Arg<const char*>(0), "C:\\d\\a.wvr");
  EXPECT_TRUE(boxes.Boxes().empty());
  instance_.SetResult(6, 1);
  EXPECT_EQ(SaveDocumentTo(view0, "C:\\d\\b.wvr"), 11);
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].text, "Die Wevra konnte nicht gespeichert werden.\n\nIhre Änderungen sind noch nicht gesichert.");
  EXPECT_STREQ(FirstDocumentRecord()->fileName, "C:\\d\\a.wvr");
  instance_.SetResult(6, 0);
  EXPECT_EQ(SaveDocumentTo(view0, "C:\\d\\b.wvr"), 0);
  EXPECT_STREQ(FirstDocumentRecord()->fileName, "C:\\d\\b.wvr");
}

// A target that cannot take the diagram: the German message is shown, the previous file keeps
// its contents, the document keeps its name and nothing crashes.
TEST_F(TestRunTest, SavingToATargetThatCannotTakeItLosesNothing) {
  char folder[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, folder);
  const std::string readOnly = std::string(folder) + "readonly.wvr";
  struct Case {
    const char* name;
    std::string target;
    const char* message;
  };
  const Case cases[] = {
      {"read-only file", readOnly,
       "Die Wevra konnte nicht gespeichert werden.\n\nIhre Änderungen sind noch nicht gesichert."},
      // The process file system reports no free space at all.
      {"full drive", "\\\\?\\unix/proc\\full.wvr",
       "Es kann nicht gespeichert werden, da der Platz auf dem Datenträger nicht ausreicht."},
  };
  instance_.SetResult(10, 1);
  HWND view0 = windows_.views[0];
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetFileAttributesA(readOnly.c_str(), FILE_ATTRIBUTE_NORMAL);
    {
      tolq::UniqueFile old(CreateFileA(readOnly.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                       FILE_ATTRIBUTE_NORMAL, nullptr));
      ASSERT_TRUE(old);
      DWORD written = 0;
      ASSERT_TRUE(WriteFile(old.get(), "old", 3, &written, nullptr));
    }
    ASSERT_TRUE(SetFileAttributesA(readOnly.c_str(), FILE_ATTRIBUTE_READONLY));
    instance_.SetResult(32, 100);
    const int writesBefore = instance_.CallCount(6);
    MessageBoxCapture boxes;
    EXPECT_EQ(SaveDocumentTo(view0, c.target.c_str()), 11);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, c.message);
    EXPECT_EQ(instance_.CallCount(6), writesBefore);  // the engine is never asked to write
    EXPECT_STREQ(FirstDocumentRecord()->fileName, "C:\\d\\a.wvr");
    char contents[8] = {};
    DWORD read = 0;
    tolq::UniqueFile old(CreateFileA(readOnly.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(old);
    ASSERT_TRUE(ReadFile(old.get(), contents, sizeof contents - 1, &read, nullptr));
    EXPECT_STREQ(contents, "old");
  }
  SetFileAttributesA(readOnly.c_str(), FILE_ATTRIBUTE_NORMAL);
  DeleteFileA(readOnly.c_str());
}

TEST_F(TestRunTest, AutoSaveWritesACopyUnderTheRecordedName) {
  std::map<std::string, std::string> written;
  service_.SetHandler(26, [&](const FakeCall& call) -> intptr_t {
    written[std::string(call.Arg<const char*>(0)) + "|" + call.Arg<const char*>(1)] = call.Arg<const char*>(3);
    return TRUE;
  });
  HWND view0 = windows_.views[0];
  ASSERT_EQ(AutoSaveDocument(view0), 0);
  char name[300];
  snprintf(name, sizeof name, "AutoSaveFiles|C:\\d\\a.wvr?%d", static_cast<int>(reinterpret_cast<intptr_t>(view0)));
  ASSERT_EQ(written.count(name), 1u);
  const std::string copy = written[name];
  EXPECT_NE(copy.find("tqa"), std::string::npos);
  ASSERT_EQ(instance_.CallCount(7), 1);
  EXPECT_EQ(instance_.LastCall(7)->Arg<const char*>(0), std::string(copy));
  EXPECT_EQ(GetFileAttributesA(copy.c_str()), INVALID_FILE_ATTRIBUTES);  // only the name is kept
}

TEST_F(TestRunTest, LoopWarningStopsTheRunAndAsksInGerman) {
  Command(IDC_TEST_START);
  MessageBoxCapture boxes(IDNO);
  EXPECT_EQ(AskContinueLoop(), 0);
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].text,
            "Ihre Wevra enthält wahrscheinliche eine Schleife.\nWollen Sie den Nachrichtenfluß trotzdem fortsetzen?");
  EXPECT_EQ(boxes.Boxes()[0].caption, "Fehler");
  boxes.Script({IDYES});
  EXPECT_EQ(AskContinueLoop(), 1);
}

TEST_F(TestRunTest, ViewEventsReachTheDiagramInLogicalUnits) {
  HWND view0 = windows_.views[0];
  DocumentRecord* record = FirstDocumentRecord();
  std::vector<std::pair<int, std::vector<int32_t>>> gui;  // message and the words it pointed to
  instance_.SetHandler(72, [&](const FakeCall& call) -> intptr_t {
    const GUIMESSAGE* m = call.Arg<GUIMESSAGE*>(0);
    std::vector<int32_t> words{m->intParam};
    if (m->Message == GUIMSG_MOUSE) {
      const auto* mouse = static_cast<const int32_t*>(m->vpParam);
      const auto* point = static_cast<const POINT*>(m->pSender);
      words.insert(words.end(), {mouse[0], mouse[2], mouse[3], point->x, point->y});
    } else if (m->Message == GUIMSG_FORWARD || m->Message == GUIMSG_COMMAND) {
      const auto* data = static_cast<const int32_t*>(m->vpParam);
      words.insert(words.end(), {data[0], data[2], data[3]});
    }
    gui.emplace_back(m->Message, words);
    return 0;
  });

  // Mouse: zoom and scroll positions turn window points into logical ones.
  record->zoom[0] = 2.0;
  record->horizontal[0].position = 100;
  record->vertical[0].position = 50;
  SendMessageA(view0, WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, MAKELPARAM(10, 21));
  SendMessageA(view0, WM_MOUSEMOVE, 0, MAKELPARAM(4, 4));
  SendMessageA(view0, WM_LBUTTONDBLCLK, MK_LBUTTON | MK_CONTROL, MAKELPARAM(4, 4));  // ignored
  SendMessageA(view0, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(4, 4));
  record->halted = 1;
  SendMessageA(view0, WM_LBUTTONUP, 0, MAKELPARAM(4, 4));  // not while halted
  record->halted = 0;
  const std::vector<std::pair<int, std::vector<int32_t>>> mouse = {
      {GUIMSG_MOUSE, {0, 1, 0, 2, 105, 60}},
      {GUIMSG_MOUSE, {0, 10, 0, 0, 102, 52}},
      {GUIMSG_MOUSE, {0, 3, 0, 0, 102, 52}}};
  EXPECT_EQ(gui, mouse);

  // A component's scroll bar is told to its component; control notifications likewise.
  gui.clear();
  HostWindow componentBar;
  SendMessageA(view0, HM_VSCROLLCHILD, MAKEWPARAM(SB_LINEDOWN, 0), reinterpret_cast<LPARAM>(componentBar.hwnd()));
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
  GetDispatcher().OnMouseWheel(0, 0, 60, view0, 0);
  EXPECT_EQ(record->vertical[0].position, 300);
  GetDispatcher().OnMouseWheel(0, 0, 60, view0, 0);
  EXPECT_EQ(record->vertical[0].position, 270);
  GetDispatcher().OnMouseWheel(0, 0, -120, view0, 0);
  EXPECT_EQ(record->vertical[0].position, 300);
  SendMessageA(view0, WM_VSCROLL, SB_PAGEDOWN, 0);
  EXPECT_EQ(record->vertical[0].position, 600);
}

TEST_F(TestRunTest, PaintingAsksTheDiagramToDrawTheInvalidPart) {
  HWND view0 = windows_.views[0];
  ShowWindow(parent_.hwnd(), SW_SHOWNA);
  ShowDocumentWindow(view0, SW_SHOW);
  DocumentRecord* record = FirstDocumentRecord();
  record->horizontal[0].position = 40;
  std::vector<int> messages;
  RECT clip{};
  HDC dc = nullptr;
  instance_.SetHandler(72, [&](const FakeCall& call) -> intptr_t {
    const GUIMESSAGE* m = call.Arg<GUIMESSAGE*>(0);
    messages.push_back(m->Message);
    if (m->Message == GUIMSG_PAINT) {
      clip = static_cast<const RECT*>(m->vpParam)[0];
      dc = *reinterpret_cast<const HDC*>(static_cast<const BYTE*>(m->vpParam) + sizeof(RECT));
    }
    return 0;
  });
  UpdateWindow(view0);
  messages.clear();
  RECT dirty{10, 10, 20, 30};
  InvalidateRect(view0, &dirty, FALSE);
  UpdateWindow(view0);
  EXPECT_EQ(messages, (std::vector<int>{GUIMSG_PAINT, GUIMSG_AFTERPAINT}));
  EXPECT_NE(dc, nullptr);
  // The clip is in logical units, two units larger on each side.
  EXPECT_LE(clip.left, 40 + 10 - 2);
  EXPECT_GE(clip.right, 40 + 20 + 2);
  ShowWindow(parent_.hwnd(), SW_HIDE);
}

TEST_F(DocumentsTest, DesktopIsRecordedOnCloseAndRestoredAtTheNextStart) {
  FakeSettings settings(service_);
  settings.SetText("", "SaveDesktop", "");
  char folder[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, folder);
  const std::string file = std::string(folder) + "tolq_desktop_test.wvr";
  { tolq::UniqueFile create(CreateFileA(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr)); }

  RECT placed{10, 20, 310, 220};
  ASSERT_EQ(OpenDocument(file.c_str(), OpenPlacement{&placed, SW_SHOWNORMAL}), 0);
  ShowWindow(parent_.hwnd(), SW_SHOWNA);
  ASSERT_TRUE(CloseAllDocumentWindows(true));
  EXPECT_EQ(FirstDocumentRecord(), nullptr);
  EXPECT_EQ(GetWindow(client_, GW_CHILD), nullptr);
  EXPECT_EQ(settings.Number("Desktop", "WindowNumber"), 1);
  EXPECT_EQ(settings.Text("Desktop\\Window1", "Name"), file);
  EXPECT_EQ(settings.Number("Desktop\\Window1", "View"), 0);
  EXPECT_EQ(settings.Number("Desktop\\Window1", "Iconic"), 0);

  // The next start: no backup, no file on the command line: the desktop comes back.
  EXPECT_EQ(RestoreDocuments("tolqide.exe"), 1);
  DocumentRecord* restored = FirstDocumentRecord();
  ASSERT_NE(restored, nullptr);
  EXPECT_STREQ(restored->fileName, file.c_str());
  RECT now;
  GetWindowRect(restored->views[0], &now);
  MapWindowPoints(nullptr, client_, reinterpret_cast<POINT*>(&now), 2);
  EXPECT_EQ(now.left, placed.left);
  EXPECT_EQ(now.top, placed.top);
  ShowWindow(parent_.hwnd(), SW_HIDE);
  DeleteFileA(file.c_str());
}

TEST_F(DocumentsTest, AutoSaveCopiesAreOfferedAtStartAndAllEntriesGo) {
  FakeSettings settings(service_);
  char folder[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, folder);
  const std::string copy = std::string(folder) + "tqa_test.tmp";
  const std::string twin = copy + "!";
  for (const std::string& path : {copy, twin})
    tolq::UniqueFile(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
  settings.SetText("AutoSaveFiles", "C:\\x\\d.wvr?1234", copy);
  settings.SetText("AutoSaveFiles", "C:\\x\\gone.wvr?99", std::string(folder) + "tqa_missing.tmp");

  MessageBoxCapture boxes(IDNO);
  EXPECT_EQ(RestoreDocuments("tolqide.exe"), 0);
  ASSERT_EQ(boxes.Boxes().size(), 1u);  // only the copy that exists is offered
  EXPECT_EQ(boxes.Boxes()[0].caption, "Tolq Sicherheitskopie");
  EXPECT_EQ(boxes.Boxes()[0].text,
            "Zur Datei\n\n\"C:\\x\\d.wvr\"\n\n wurde eine Sicherheitskopie gefunden. Soll diese "
            "Sicherheitskopie geladen werden?");
  EXPECT_EQ(GetFileAttributesA(copy.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetFileAttributesA(twin.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(settings.Count("AutoSaveFiles"), 0u);
  EXPECT_EQ(FirstDocumentRecord(), nullptr);

  // Yes opens the copy under the diagram's own name.
  tolq::UniqueFile(CreateFileA(copy.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
  settings.SetText("AutoSaveFiles", "C:\\x\\d.wvr?1234", copy);
  boxes.Script({IDYES});
  EXPECT_EQ(RestoreDocuments("tolqide.exe"), 1);
  ASSERT_NE(FirstDocumentRecord(), nullptr);
  EXPECT_STREQ(FirstDocumentRecord()->fileName, "C:\\x\\d.wvr");
  EXPECT_EQ(GetFileAttributesA(copy.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(TestRunTest, TheEditorsSizeBecomesTheViewExtents) {
  DocumentRecord* record = FirstDocumentRecord();
  // View 1: the size plus the margin.
  ViewSize size{500, 300};
  SendMessageA(windows_.views[1], HM_SETEXTENT, reinterpret_cast<WPARAM>(&size), 0);
  EXPECT_EQ(record->horizontal[1].extent, 521);
  EXPECT_EQ(record->vertical[1].extent, 321);
  // View 0 also sets the diagram's and the print view's extents.
  size = ViewSize{1000, 700};
  SendMessageA(windows_.views[0], HM_SETEXTENT, reinterpret_cast<WPARAM>(&size), 0);
  EXPECT_EQ(record->horizontal[0].extent, 1021);
  EXPECT_EQ(record->vertical[2].extent, 721);
  EXPECT_EQ(root_.rect.right, 1021);
  // Growing never shrinks.
  size = ViewSize{100, 900};
  SendMessageA(windows_.views[0], HM_GROWEXTENT, reinterpret_cast<WPARAM>(&size), 0);
  EXPECT_EQ(record->horizontal[0].extent, 1021);
  EXPECT_EQ(record->vertical[0].extent, 921);
  SendMessageA(windows_.views[0], HM_GROWEXTENT, 0, 0);  // no size: ignored
}

TEST_F(DocumentsTest, AnEmptyDiagramExtentKeepsTheDefaultWindowSize) {
  root_.rect = RECT{0, 0, 0, 0};
  const DocumentWindows windows = CreateDocumentWindows(nullptr);
  ASSERT_EQ(AttachDiagram("C:\\d\\a.wvr", windows.views[0], windows.views[1], nullptr), 0);
  EXPECT_EQ(FirstDocumentRecord()->horizontal[0].extent, 519);
  FitWindowToExtent(windows.views[0]);
  RECT client;
  GetClientRect(windows.views[0], &client);
  EXPECT_GE(client.right, 400);
}

TEST_F(TestRunTest, ViewCommandsSwitchBetweenTheDocumentsViews) {
  DocumentRecord* record = FirstDocumentRecord();
  HWND view1 = windows_.views[1];
  ShowWindow(view1, SW_HIDE);
  record->displayMode = DISPLAYMODE_RUN;
  // -1: back to edit mode only.
  GetDispatcher().OnCommand(0, IDC_VIEW_USER_INTERFACE, reinterpret_cast<HWND>(-1), 0, App().frame, kSourceFrame);
  EXPECT_EQ(record->displayMode, DISPLAYMODE_EDIT);
  EXPECT_EQ(StandardMessages(), (std::vector<int>{STDMSG_DISPLAYMODE}));
  EXPECT_FALSE(GetWindowLongA(view1, GWL_STYLE) & WS_VISIBLE);
  Command(IDC_VIEW_USER_INTERFACE);
  EXPECT_TRUE(GetWindowLongA(view1, GWL_STYLE) & WS_VISIBLE);
  EXPECT_EQ(GetActiveDocumentWindow(), view1);
  EXPECT_EQ(record->activeView, kUserInterfaceView);
  Command(IDC_VIEW_DIAGRAM);
  EXPECT_EQ(record->activeView, kDiagramView);
  EXPECT_EQ(StandardMessages().size(), 1u);  // edit mode was not sent again
}

TEST_F(TestRunTest, RunViewRunsTheUserInterfaceAndStartsTheDiagram) {
  DocumentRecord* record = FirstDocumentRecord();
  // Another document already shows the run view: declining keeps everything as it is.
  DocumentRecordPtr otherOwned(NewDocumentRecord(parent_.hwnd(), nullptr, nullptr, "C:\\d\\other.wvr"));
  DocumentRecord* other = otherOwned.get();
  other->displayMode = DISPLAYMODE_RUN;
  LinkDocumentRecord(otherOwned.release());
  {
    MessageBoxCapture boxes(IDNO);
    Command(IDC_VIEW_RUN);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text,
              "C:\\d\\other.wvr\n\nDiese Wevra befindet sich bereits in der Laufzeitansicht. Diese wird beendet, "
              "wenn eine andere Wevra in die Laufzeitansicht geschaltet wird.\n\nWollen Sie fortfahren?");
    EXPECT_EQ(record->displayMode, DISPLAYMODE_EDIT);
    EXPECT_TRUE(StandardMessages().empty());
  }
  UnlinkDocumentRecord(other);
  FreeDocumentRecord(other);

  Command(IDC_VIEW_RUN);
  EXPECT_EQ(record->displayMode, DISPLAYMODE_RUN);
  EXPECT_EQ(StandardMessages(), (std::vector<int>{STDMSG_DISPLAYMODE, STDMSG_PREPARESTEP, STDMSG_START}));
  EXPECT_EQ(seen_.front().intParam, DISPLAYMODE_RUN);
  EXPECT_TRUE(IsIconic(windows_.views[1]));
  EXPECT_EQ(record->running, 1);
  // Back to the user-interface view: edit mode again.
  Command(IDC_VIEW_USER_INTERFACE);
  EXPECT_EQ(record->displayMode, DISPLAYMODE_EDIT);
  Command(IDC_TEST_STOP);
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
  EXPECT_EQ(placed.right, screenWidth);
}

TEST_F(TestRunTest, ComponentsOpenTheirSubDiagramInWindowsOfTheirOwn) {
  FakeEngineInstance sub(kInstanceId + 5);
  sub.ShareLog(log_);
  sub.SetResultPtr(2, &info_);
  instance_.SetOutInstance(12, &sub);
  DocumentRecord* parent = FirstDocumentRecord();
  int elementId = 6;
  SendMessageA(windows_.views[0], HM_OPENCOMPONENT, 0, reinterpret_cast<LPARAM>(&elementId));
  DocumentRecord* opened = FirstDocumentRecord();
  ASSERT_NE(opened, parent);
  EXPECT_EQ(opened->instance, &sub);
  EXPECT_EQ(instance_.LastCall(12)->args.at(0), 6);
  EXPECT_EQ(instance_.CallCount(89), 0);  // kept apart from the parent
  EXPECT_EQ(parent->child, nullptr);
  char title[300] = {};
  GetWindowTextA(opened->views[1], title, sizeof title);
  EXPECT_EQ(std::string(title), std::string(opened->fileName) + " - Bedienoberfläche");
  EXPECT_EQ(std::string(opened->fileName).rfind("noname", 0), 0u);

  // A component that may only be inserted: the German message, no windows left.
  const int children = [&] {
    int n = 0;
    for (HWND child = GetWindow(client_, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
      ++n;
    return n;
  }();
  instance_.SetResult(12, ENGINE_E_KEY);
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

TEST_F(DocumentsTest, CopyBufferInstanceIsGivenBackTwice) {
  FakeEngineInstance copy(12);
  service_.RegisterInstance(12, &copy);
  service_.SetResult(20, 2);
  service_.SetResult(21, 12);
  tolq::GetSystemService();
  ReleaseCopyBuffer(true);
  EXPECT_EQ(copy.ReleaseCount(), 2);
  EXPECT_EQ(copy.AddRefCount(), 1);
  EXPECT_EQ(service_.RefCount(), 0);

  service_.SetResult(21, -1);
  tolq::GetSystemService();
  ReleaseCopyBuffer(true);
  EXPECT_EQ(copy.ReleaseCount(), 2);
  EXPECT_EQ(service_.CallCount(60), 1);
}

TEST(EnginePumpTest, TicksReachTheFrameOnlyWhileDiagramsRunAndStopDoesNotBlock) {
  HostWindow frame;
  EnginePump pump;
  pump.SetFrame(frame.hwnd());
  ASSERT_TRUE(pump.Start());
  Sleep(50);
  HostWindow::PumpPending();
  EXPECT_TRUE(frame.Received().empty());
  pump.Wake();
  for (int i = 0; i < 200 && frame.Received().empty(); ++i) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_SENDMESSAGE);
    HostWindow::PumpPending();  // handles the sends that arrived
  }
  ASSERT_FALSE(frame.Received().empty());
  EXPECT_EQ(frame.Received()[0].message, HM_ENGINETICK);
  // The thread is now sending to a window of this thread: ending it must not wait forever.
  pump.Stop();
  EXPECT_FALSE(pump.Running());
}

}  // namespace

// The editor's requests that end in the frame's status bar, the tooltip, the structure tree
// and information windows.
class EditorRequestTest : public TestRunTest {
 protected:
  void SetUp() override {
    TestRunTest::SetUp();
    App().statusBar = CreateStatusBar(parent_.hwnd());
    App().tooltip = CreateTooltipWindow(parent_.hwnd(), true);
    ASSERT_NE(App().statusBar, nullptr);
    ASSERT_NE(App().tooltip, nullptr);
    AddTooltipTool(windows_.views[0]);
  }
  void TearDown() override {
    FirstDocumentRecord()->treeWindow = nullptr;  // the tree belongs to the test
    FirstDocumentRecord()->root = nullptr;
    CloseAllInfoWindows();
    DestroyWindow(App().statusBar);
    DestroyWindow(App().tooltip);
    App().statusBar = App().tooltip = nullptr;
    App().toolTipsOn = false;
    SetTooltipText(nullptr);
    ShowTooltipIfChanged(windows_.views[0]);
    TestRunTest::TearDown();
  }
  std::string ToolText() const {
    char text[256] = {};
    TTTOOLINFOA tool{};
    tool.cbSize = TTTOOLINFOA_V2_SIZE;
    tool.hwnd = windows_.views[0];
    tool.uId = reinterpret_cast<UINT_PTR>(windows_.views[0]);
    tool.lpszText = text;
    SendMessageA(App().tooltip, TTM_GETTEXTA, sizeof text, reinterpret_cast<LPARAM>(&tool));
    return text;
  }
};

TEST_F(EditorRequestTest, SelectionRectangleIsShownForTheActiveWindowOnly) {
  RECT rect{10, 20, 110, 70};
  SendMessageA(windows_.views[0], HM_SHOWRECT, reinterpret_cast<WPARAM>(&rect), 0);
  EXPECT_EQ(StatusPaneText(kStatusPaneRect), "(10/20), (100 x 50)");
  // Unchanged text: the pane is left alone.
  EXPECT_FALSE(SetStatusPaneText(kStatusPaneRect, "(10/20), (100 x 50)"));
  RECT other{0, 0, 5, 5};
  SendMessageA(windows_.views[1], HM_SHOWRECT, reinterpret_cast<WPARAM>(&other), 0);  // not active
  EXPECT_EQ(StatusPaneText(kStatusPaneRect), "(10/20), (100 x 50)");
  SendMessageA(windows_.views[0], HM_SHOWRECT, 0, 0);
  EXPECT_EQ(StatusPaneText(kStatusPaneRect), "");
  // A mouse move shows the logical point in pane 1.
  SendMessageA(windows_.views[0], WM_MOUSEMOVE, 0, MAKELPARAM(7, 9));
  EXPECT_EQ(StatusPaneText(kStatusPanePoint), "(7/9)");
}

TEST_F(EditorRequestTest, TooltipTextFollowsTheOptionAndIsToldOnlyWhenItChanges) {
  struct Case {
    bool optionOn;
    const char* text;
    LPARAM tell;
    const char* shown;
  };
  const Case cases[] = {
      {true, "Eingang 1", 1, "Eingang 1"},
      {true, "Eingang 2", 0, "Eingang 1"},  // taken but not told
      {true, "Eingang 2", 1, "Eingang 2"},
      {false, "Eingang 3", 1, ""},          // option off: emptied
      {true, nullptr, 1, ""},
  };
  for (const Case& c : cases) {
    App().toolTipsOn = c.optionOn;
    SendMessageA(windows_.views[0], HM_TOOLTIP, reinterpret_cast<WPARAM>(c.text), c.tell);
    EXPECT_EQ(ShownTooltipText(), c.shown) << (c.text ? c.text : "(none)");
    EXPECT_EQ(ToolText(), c.shown) << (c.text ? c.text : "(none)");
  }
  // With the option off a mouse move empties a text taken before.
  App().toolTipsOn = true;
  SendMessageA(windows_.views[0], HM_TOOLTIP, reinterpret_cast<WPARAM>("Ausgang"), 1);
  App().toolTipsOn = false;
  SendMessageA(windows_.views[0], WM_MOUSEMOVE, 0, MAKELPARAM(3, 3));
  EXPECT_EQ(ShownTooltipText(), "");
}

TEST_F(EditorRequestTest, ChangesMarksAndSelectionsReachTheStructureTree) {
  DocumentRecord* record = FirstDocumentRecord();
  HostWindow tree;
  struct Case {
    int kind;
    UINT expected;  // 0: the tree hears nothing
  };
  const Case cases[] = {{3, 0}, {4, 1054}, {5, 1053}, {6, 1052}, {7, 1057}, {8, 1057}, {9, 0}};
  SendMessageA(windows_.views[0], HM_CHANGED, 4, 77);  // no tree yet: only the refresh
  EXPECT_EQ(instance_.CallCount(11), 1);
  record->treeWindow = tree.hwnd();
  for (const Case& c : cases) {
    tree.ClearReceived();
    SendMessageA(windows_.views[0], HM_CHANGED, c.kind, 77);
    if (!c.expected) {
      EXPECT_TRUE(tree.Received().empty()) << c.kind;
      continue;
    }
    ASSERT_EQ(tree.Received().size(), 1u) << c.kind;
    EXPECT_EQ(tree.Received()[0].message, c.expected);
    EXPECT_EQ(tree.Received()[0].wParam, 77u);
    EXPECT_EQ(tree.Received()[0].lParam, reinterpret_cast<LPARAM>(record));
  }
  // A sub-diagram without a tree of its own tells its root document's tree.
  DocumentRecord rootRecord{};
  rootRecord.treeWindow = tree.hwnd();
  record->treeWindow = nullptr;
  record->root = &rootRecord;
  tree.ClearReceived();
  int32_t ids[] = {2, 5};
  const int32_t marked[2] = {static_cast<int32_t>(reinterpret_cast<intptr_t>(ids)), 2};
  HostRequest markedRequest{static_cast<int32_t>(HM_MARKED), 8, reinterpret_cast<intptr_t>(marked)};
  GetDispatcher().OnHostRequest(windows_.views[0], &markedRequest);
  SendMessageA(windows_.views[0], HM_TREESELECT, 5, 0);
  ASSERT_EQ(tree.Received().size(), 2u);
  EXPECT_EQ(tree.Received()[0].message, HM_MARKED);
  EXPECT_EQ(tree.Received()[0].wParam, reinterpret_cast<WPARAM>(marked));  // the pair itself
  EXPECT_EQ(tree.Received()[0].lParam, reinterpret_cast<LPARAM>(record));
  EXPECT_EQ(tree.Received()[1].message, HM_TREESELECT);
  EXPECT_EQ(tree.Received()[1].wParam, 5u);
}

TEST_F(EditorRequestTest, InfoTextOpensAnInformationWindowAndIsGivenBack) {
  char typeName[] = "Zähler";
  NameRecord names{typeName, nullptr, nullptr, nullptr};
  TypeDescriptor descriptor{};
  descriptor.names = &names;
  ComponentNode node{};
  node.descriptor = &descriptor;
  char infoText[] = "Zählt die Impulse am Eingang.";
  char* answer = nullptr;
  service_.SetHandler(10, [&](const FakeCall& call) -> intptr_t {
    *call.Arg<char**>(1) = answer;
    return 0;
  });
  SendMessageA(windows_.views[0], HM_SHOWINFO, 0, reinterpret_cast<LPARAM>(&node));  // no text
  EXPECT_EQ(service_.CallCount(10), 1);
  EXPECT_EQ(service_.CallCount(48), 0);
  EXPECT_EQ(FindWindowA("TolqInfoWindow", nullptr), nullptr);

  answer = infoText;
  EXPECT_EQ(SendMessageA(windows_.views[0], HM_SHOWINFO, 0, reinterpret_cast<LPARAM>(&node)), 1);
  ASSERT_EQ(service_.CallCount(48), 1);
  EXPECT_EQ(service_.LastCall(48)->Arg<char*>(0), infoText);
  HWND info = FindWindowA("TolqInfoWindow", "Modan Info - Zähler");
  ASSERT_NE(info, nullptr);
  char shown[64] = {};
  GetWindowTextA(GetWindow(info, GW_CHILD), shown, sizeof shown);
  EXPECT_STREQ(shown, infoText);
  CloseAllInfoWindows();
  EXPECT_FALSE(IsWindow(info));
}

TEST_F(EditorRequestTest, RunRequestsSwitchToTheRunViewOrStopAndGoBack) {
  DocumentRecord* record = FirstDocumentRecord();
  int32_t type = 2;
  HostRequest run{static_cast<int32_t>(HM_RUNREQUEST), 4, reinterpret_cast<intptr_t>(&type)};
  GetDispatcher().OnHostRequest(windows_.views[1], &run);
  EXPECT_EQ(App().runWindow, windows_.views[1]);
  EXPECT_EQ(record->displayMode, DISPLAYMODE_RUN);
  EXPECT_EQ(record->running, 1);
  type = 1;
  GetDispatcher().OnHostRequest(windows_.views[0], &run);
  EXPECT_EQ(App().runWindow, windows_.views[0]);
  EXPECT_EQ(record->running, 0);
  EXPECT_EQ(record->displayMode, DISPLAYMODE_EDIT);
  App().runWindow = nullptr;
}

// A component tree as the engine hands it out: component records of nodes, and the
// elementary table with each entry's library and number there.
class FakeComponentTree {
 public:
  struct Type {
    int library;  // first word of the library CLSID
    int number;
  };
  // A node in record `record`: kind, identity, element id and type flags.
  void AddNode(int record, int kind, int identity, int elementId, int flags = 0) {
    auto& node = *nodes_.emplace_back(std::make_unique<ComponentNode>());
    auto& descriptor = *descriptors_.emplace_back(std::make_unique<TypeDescriptor>());
    descriptor.flags = flags;
    node = ComponentNode{};
    node.kind = kind;
    node.identity = identity;
    node.elementId = elementId;
    node.descriptor = &descriptor;
    ComponentRecord& list = records_[record];
    ComponentNode** end = &list.firstNode;
    while (*end)
      end = &(*end)->next;
    *end = &node;
    if (!list.boundary)
      list.boundary = &boundaries_[record];
  }
  void SetRecordFlags(int record, int flags) {
    auto& descriptor = *descriptors_.emplace_back(std::make_unique<TypeDescriptor>());
    descriptor.flags = flags;
    records_[record].boundary = &boundaries_[record];
    boundaries_[record].descriptor = &descriptor;
  }
  void AddElementary(int identity, Type type) { elementaries_[identity] = type; }

  void Install(FakeEngineInstance& instance) {
    instance.SetHandler(3, [this](const FakeCall& call) -> intptr_t {
      auto found = records_.find(call.Arg<int>(0));
      return found == records_.end() ? 0 : reinterpret_cast<intptr_t>(&found->second);
    });
    instance.SetHandler(79, [this](const FakeCall& call) -> intptr_t {
      DWORD* out = call.Arg<DWORD*>(0);
      memset(out, 0, sizeof(GUID));
      if (auto found = elementaries_.find(call.Arg<int>(1)); found != elementaries_.end())
        out[0] = found->second.library;
      return 0;
    });
    instance.SetHandler(80, [this](const FakeCall& call) -> intptr_t {
      auto found = elementaries_.find(call.Arg<int>(0));
      return found == elementaries_.end() ? 0 : found->second.number;
    });
    instance.SetHandler(82, [this](const FakeCall& call) -> intptr_t {
      *call.Arg<int*>(0) = elementaries_.empty() ? 1 : elementaries_.rbegin()->first + 1;
      *call.Arg<int*>(1) = records_.empty() ? 1 : records_.rbegin()->first + 1;
      return 0;
    });
  }

 private:
  std::map<int, ComponentRecord> records_;
  std::map<int, ComponentNode> boundaries_;
  std::map<int, Type> elementaries_;
  std::vector<std::unique_ptr<ComponentNode>> nodes_;
  std::vector<std::unique_ptr<TypeDescriptor>> descriptors_;
};

// Target diagram: the top record holds sub-diagram 2 (element 5), sub-diagram 3 (element 6),
// elementary 2 (type 7/1) and the single-element sub-diagram 4 (element 8, holding an element
// of library 9); record 2 holds sub-diagram 3 again (element 9); record 3 holds elementary 1
// (type 7/2).
class ReplaceTest : public TestRunTest {
 protected:
  void SetUp() override {
    TestRunTest::SetUp();
    target_.AddNode(1, KIND_ELEMENTARY, 0, 1);
    target_.AddNode(1, KIND_DIAGRAM, 2, 5);
    target_.AddNode(1, KIND_DIAGRAM, 3, 6);
    target_.AddNode(1, KIND_ELEMENTARY, 2, 7);
    target_.AddNode(1, KIND_DIAGRAM, 4, 8, TYPEFLAG_SINGLEELEMENT);
    target_.AddNode(2, KIND_ELEMENTARY, 0, 1);
    target_.AddNode(2, KIND_DIAGRAM, 3, 9);
    target_.AddNode(3, KIND_ELEMENTARY, 0, 1);
    target_.AddNode(3, KIND_ELEMENTARY, 1, 2);
    target_.AddNode(4, KIND_ELEMENTARY, 0, 1);
    target_.AddNode(4, KIND_ELEMENTARY, 3, 2);
    target_.AddElementary(1, {7, 2});
    target_.AddElementary(2, {7, 1});
    target_.AddElementary(3, {9, 4});
    target_.Install(instance_);
    service_.SetOutInstance(56, &contents_);
    instance_.SetHandler(72, [this](const FakeCall& call) -> intptr_t {
      const GUIMESSAGE* message = call.Arg<GUIMESSAGE*>(0);
      guiMessages_.push_back(message->Message);
      if (message->Message == GUIMSG_REPLACE) {
        const auto* record = static_cast<const Gui41Record*>(message->vpParam);
        replacedBy_ = record->sourceInstanceId;
        paths_.clear();
        for (int i = 0; i < record->count; ++i)
          paths_.emplace_back(record->paths[i], record->paths[i] + record->pathLengths[i]);
      }
      return 0;
    });
  }
  // Contents of the file: one record whose second node is an element of the given type.
  void Contents(int recordFlags, FakeComponentTree::Type type, int elementFlags = 0) {
    contentsTree_.SetRecordFlags(1, recordFlags);
    contentsTree_.AddNode(1, KIND_ELEMENTARY, 0, 1);
    contentsTree_.AddNode(1, KIND_ELEMENTARY, 1, 2, elementFlags);
    contentsTree_.AddElementary(1, type);
    contentsTree_.Install(contents_);
  }

  FakeComponentTree target_;
  FakeComponentTree contentsTree_;
  FakeEngineInstance contents_{31};
  std::vector<int> guiMessages_;
  std::vector<std::vector<int>> paths_;
  int replacedBy_ = 0;
};

TEST_F(ReplaceTest, OccurrencesAreFoundThroughTheSubDiagrams) {
  const std::vector<Occurrence> found = CollectOccurrences(&instance_, 1, 3);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].numbers, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(found[0].elementIds, (std::vector<int>{0, 5, 9}));
  EXPECT_EQ(found[1].numbers, (std::vector<int>{1, 3}));
  EXPECT_EQ(found[1].elementIds, (std::vector<int>{0, 6}));
  EXPECT_TRUE(ContainsComponent(&instance_, 1, 2));   // through record 3
  EXPECT_FALSE(ContainsComponent(&instance_, 2, 2));  // elementary 2 sits in the top record
  EXPECT_TRUE(CollectOccurrences(&instance_, 1, 77).empty());
}

TEST_F(ReplaceTest, ReplacementGoesToEveryOccurrenceUnlessTheRulesForbidIt) {
  struct Case {
    const char* what;
    int number;  // the component type replaced
    int recordFlags;
    FakeComponentTree::Type type;
    int elementFlags;
    bool done;
  };
  const Case cases[] = {
      {"plain contents", 3, 0, {5, 5}, 0, true},
      {"unique type, two occurrences", 3, 0, {5, 5}, TYPEFLAG_ONEINHIERARCHY, false},
      {"unique type met inside the replaced component", 2, 0, {7, 2}, TYPEFLAG_ONEINHIERARCHY, true},
      {"unique type met elsewhere", 2, 0, {7, 1}, TYPEFLAG_ONEINHIERARCHY, false},
      {"one per level of the library beside another of it", 2,
       TYPEFLAG_SINGLEELEMENT | TYPEFLAG_ONEPERLEVELLIB, {9, 1}, 0, false},
      {"one per level beside another number of the library", 2,
       TYPEFLAG_SINGLEELEMENT | TYPEFLAG_ONEPERLEVEL, {9, 1}, 0, true},
      {"one per level beside the same type", 2, TYPEFLAG_SINGLEELEMENT | TYPEFLAG_ONEPERLEVEL, {9, 4}, 0, false},
  };
  const char file[] = "C:\\d\\ersatz.wvr";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    contentsTree_ = FakeComponentTree();
    Contents(c.recordFlags, c.type, c.elementFlags);
    guiMessages_.clear();
    const int releases = contents_.ReleaseCount();
    MessageBoxCapture boxes(IDOK);
    SendMessageA(windows_.views[0], HM_OPENSUB, c.number, reinterpret_cast<LPARAM>(file));
    EXPECT_STREQ(service_.LastCall(56)->Arg<const char*>(0), file);
    EXPECT_EQ(contents_.ReleaseCount(), releases + 1);  // the opened contents are given back
    if (!c.done) {
      EXPECT_TRUE(guiMessages_.empty());
      ASSERT_EQ(boxes.Boxes().size(), 1u);
      EXPECT_EQ(boxes.Boxes()[0].text,
                "Das Ersetzen kann nicht durchgeführt werden, da die\nWevra dann zueinander inkompatible Modans "
                "enthalten\nwürde.");
      continue;
    }
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_EQ(guiMessages_, (std::vector<int>{GUIMSG_REPLACE, GUIMSG_REPLACEDONE}));
    EXPECT_EQ(replacedBy_, 31);
    if (c.number == 3)
      EXPECT_EQ(paths_, (std::vector<std::vector<int>>{{5, 9}, {6}}));
    else
      EXPECT_EQ(paths_, (std::vector<std::vector<int>>{{5}}));
  }
  // A file the engine cannot open replaces nothing; nor does a halted document.
  service_.SetOutInstance(56, nullptr);
  guiMessages_.clear();
  SendMessageA(windows_.views[0], HM_OPENSUB, 3, reinterpret_cast<LPARAM>(file));
  EXPECT_TRUE(guiMessages_.empty());
  service_.SetOutInstance(56, &contents_);
  FirstDocumentRecord()->halted = 1;
  const int opens = service_.CallCount(56);
  SendMessageA(windows_.views[0], HM_OPENSUB, 3, reinterpret_cast<LPARAM>(file));
  EXPECT_EQ(service_.CallCount(56), opens);
  FirstDocumentRecord()->halted = 0;
}

TEST_F(TestRunTest, SavingStampsOnlyTheTimeOfTheLastChange) {
  std::vector<std::string> texts;
  std::vector<int> setFields;
  instance_.SetHandler(77, [&](const FakeCall& call) -> intptr_t {
    const char* const* record = call.Arg<const char* const*>(0);
    texts.clear();
    setFields.clear();
    for (int field = 0; field < VENDOR_FIELD_COUNT; ++field)
      if (record[field]) {
        setFields.push_back(field);
        texts.emplace_back(record[field]);
      }
    return 0;
  });
  char folder[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, folder);
  const std::string path = std::string(folder) + "stamp.wvr";
  ASSERT_TRUE(SaveDiagram(FirstDocumentRecord(), path.c_str()));
  EXPECT_EQ(setFields, (std::vector<int>{VENDOR_CHANGEDATE, VENDOR_CHANGETIME}));
  ASSERT_EQ(texts.size(), 2u);
  auto shapeOf = [](const std::string& text) {
    std::string shape;
    for (char c : text)
      shape.push_back(isdigit(static_cast<unsigned char>(c)) ? '9' : c);
    return shape;
  };
  EXPECT_EQ(shapeOf(texts[0]), "99.99.9999");
  EXPECT_EQ(shapeOf(texts[1]), "99:99:99");
  // The stamp goes into the diagram before it is written.
  std::vector<int> order;
  for (const FakeCall& call : log_.Calls())
    if (call.slot == 77 || call.slot == 6)
      order.push_back(call.slot);
  EXPECT_EQ(order, (std::vector<int>{77, 6}));
}

TEST(UntitledNames, NewDiagramsTakeTheTemplatesExtension) {
  const struct {
    const char* templatePath;
    const char* extension;
  } cases[] = {
      {"C:\\Tolq\\Tolqide\\noname.wvr", ".wvr"},
      {"C:\\Vorlagen\\regler.vrl", ".vrl"},
      {"C:\\Vor.lagen\\ohne", ".wvr"},  // a dot in a folder is no extension
  };
  for (const auto& c : cases) {
    const std::string name = UntitledNameFor(c.templatePath);
    StepBackUntitledName();
    EXPECT_EQ(name.substr(0, 6), "noname") << c.templatePath;
    EXPECT_EQ(name.substr(8), c.extension) << c.templatePath;
  }
}

TEST_F(TestRunTest, DirectRunFindsItsDocumentThroughTheRunWindow) {
  DocumentRecord* record = FirstDocumentRecord();
  int runMode = 1;
  DispatcherParameter directRun{kParamRunMode, &runMode};
  GetDispatcher().SetParameter(&directRun);
  EXPECT_EQ(GetActiveDocumentWindow(), nullptr);  // no run window yet
  App().runWindow = windows_.views[1];
  EXPECT_EQ(GetActiveDocumentWindow(), windows_.views[1]);
  Command(IDC_VIEW_RUN);
  EXPECT_EQ(record->displayMode, DISPLAYMODE_RUN);
  EXPECT_EQ(record->running, 1);
  EXPECT_FALSE(IsIconic(windows_.views[1]));  // no MDI child to minimise in a direct run
  Command(IDC_TEST_STOP);
  runMode = 0;
  GetDispatcher().SetParameter(&directRun);
  App().runWindow = nullptr;
  EXPECT_EQ(GetActiveDocumentWindow(), windows_.views[0]);
}

TEST_F(TestRunTest, ViewsAreExportedAsEnhancedOrPlaceableMetafiles) {
  RECT drawnClip{};
  instance_.SetHandler(72, [&](const FakeCall& call) -> intptr_t {
    const GUIMESSAGE* message = call.Arg<GUIMESSAGE*>(0);
    if (message->Message != GUIMSG_PAINT)
      return 0;
    struct Paint {
      RECT clip;
      HDC dc;
    };
    const auto* paint = static_cast<const Paint*>(message->vpParam);
    drawnClip = paint->clip;
    Rectangle(paint->dc, paint->clip.left + 10, paint->clip.top + 10, paint->clip.left + 60, paint->clip.top + 40);
    return 0;
  });
  char folder[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, folder);
  const std::string emf = std::string(folder) + "export.emf";
  const std::string wmf = std::string(folder) + "export.wmf";
  DeleteFileA(emf.c_str());
  DeleteFileA(wmf.c_str());

  // The whole view into an enhanced metafile.
  ASSERT_TRUE(ExportView(windows_.views[1], emf.c_str(), true, nullptr));
  const DocumentRecord* record = FirstDocumentRecord();
  EXPECT_EQ(drawnClip.right, record->horizontal[record->activeView].extent);
  EXPECT_EQ(drawnClip.bottom, record->vertical[record->activeView].extent);
  tolq::UniqueHandle<tolq::handle_traits::Simple<HENHMETAFILE, DeleteEnhMetaFile>> loaded(GetEnhMetaFileA(emf.c_str()));
  ASSERT_TRUE(loaded);
  ENHMETAHEADER header{};
  GetEnhMetaFileHeader(loaded.get(), sizeof header, &header);
  EXPECT_GT(header.nRecords, 3u);

  // A region into a placeable Windows metafile: the header's words cancel out.
  RECT region{100, 50, 300, 150};
  ASSERT_TRUE(ExportView(windows_.views[0], wmf.c_str(), false, &region));
  EXPECT_TRUE(EqualRect(&drawnClip, &region));
  std::FILE* in = std::fopen(wmf.c_str(), "rb");
  ASSERT_NE(in, nullptr);
  uint16_t words[11] = {};
  const size_t read = std::fread(words, sizeof words[0], 11, in);
  std::fseek(in, 0, SEEK_END);
  const long size = std::ftell(in);
  std::fclose(in);
  ASSERT_EQ(read, 11u);
  EXPECT_EQ(words[0] | (words[1] << 16), static_cast<int>(kPlaceableKey));
  uint16_t sum = 0;
  for (uint16_t word : words)
    sum ^= word;
  EXPECT_EQ(sum, 0);
  EXPECT_GT(size, 22 + 18);  // header, then a metafile with records
  DeleteFileA(emf.c_str());
  DeleteFileA(wmf.c_str());

  // A window of no document exports nothing.
  EXPECT_FALSE(ExportView(parent_.hwnd(), emf.c_str(), true, nullptr));
}

TEST(PlaceableHeader, ChecksumCancelsTheWordsBeforeIt) {
  const RECTL bounds{-3, 4, 500, 700};
  const PlaceableMetafileHeader header = MakePlaceableHeader(bounds, 96);
  EXPECT_EQ(header.left, -3);
  EXPECT_EQ(header.bottom, 700);
  EXPECT_EQ(header.unitsPerInch, 96);
  uint16_t words[11];
  memcpy(words, &header, sizeof words);
  uint16_t sum = 0;
  for (uint16_t word : words)
    sum ^= word;
  EXPECT_EQ(sum, 0);
}

TEST_F(TestRunTest, SymbolWindowFollowsTheOptionAndDrawsTheRootSymbol) {
  HWND view0 = windows_.views[0];
  int drawn = 0;
  HWND drawnInto = nullptr;
  instance_.SetHandler(72, [&](const FakeCall& call) -> intptr_t {
    const GUIMESSAGE* message = call.Arg<GUIMESSAGE*>(0);
    if (message->Message == GUIMSG_DRAWSYMBOL) {
      ++drawn;
      drawnInto = static_cast<HWND>(message->vpParam);
    }
    return 0;
  });
  HostRequest symbolRequest{static_cast<int32_t>(HM_SYMBOLWINDOW), 0, 0};
  App().iconViewOn = false;
  GetDispatcher().OnHostRequest(App().frame, &symbolRequest);
  EXPECT_EQ(App().symbolWindow, nullptr);

  App().iconViewOn = true;
  GetDispatcher().OnHostRequest(App().frame, &symbolRequest);
  HWND symbol = App().symbolWindow;
  ASSERT_NE(symbol, nullptr);
  EXPECT_EQ(GetParent(symbol), view0);
  EXPECT_TRUE(IsWindowVisible(symbol) || !IsWindowVisible(view0));
  // Top-right corner of the diagram window: right edge one pixel past the client area.
  RECT client{};
  RECT placed{};
  GetClientRect(view0, &client);
  GetWindowRect(symbol, &placed);
  MapWindowPoints(nullptr, view0, reinterpret_cast<POINT*>(&placed), 2);
  EXPECT_EQ(placed.right, client.right + 1);
  EXPECT_EQ(placed.top, -2);
  SendMessageA(symbol, WM_PAINT, 0, 0);  // the view may be hidden here
  EXPECT_GE(drawn, 1);
  EXPECT_EQ(drawnInto, symbol);
  GetDispatcher().OnHostRequest(App().frame, &symbolRequest);  // already there: no second one
  EXPECT_EQ(App().symbolWindow, symbol);

  App().iconViewOn = false;
  GetDispatcher().OnHostRequest(App().frame, &symbolRequest);
  EXPECT_FALSE(IsWindow(symbol));
  EXPECT_EQ(App().symbolWindow, nullptr);
}
