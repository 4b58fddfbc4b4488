// What happens around a diagram window's life: a diagram made from a template tells its root
// component the size of its symbol; activating a view tells the debug window; closing the
// last window clears the symbol and structure windows and greys the document commands; a
// window that stays open after the question is restored and the cursor is free again; and the
// start-up popup shows its picture with the version drawn in.
#include "CommandFixture.h"

#include <cstring>
#include <string>

#include "testing/framework/MessageBoxCapture.h"
#include "testing/framework/WindowPicture.h"
#include "ide/dialogs/InfoWindows.h"
#include "ide/core/SymbolWindow.h"
#include "ide/shell/Splash.h"

namespace {

using tolq::testing::CommandFixture;
using tolq::testing::FakeCall;
using tolq::testing::FakeEngineInstance;
using tolq::testing::HostWindow;
using tolq::testing::MessageBoxCapture;
using tolq::testing::WindowPicture;

constexpr int kModifiedSlot = 10;

class WindowLifecycleTest : public CommandFixture {
 protected:
  void TearDown() override {
    App().symbolWindow = nullptr;
    App().structureWindow = nullptr;
    App().debugWindow = nullptr;
    CommandFixture::TearDown();
  }

  static bool Received(const HostWindow& window, UINT message, WPARAM wParam, LPARAM lParam) {
    for (const auto& received : window.Received())
      if (received.message == message && received.wParam == wParam && received.lParam == lParam)
        return true;
    return false;
  }
};

TEST_F(WindowLifecycleTest, DiagramFromATemplateTellsItsRootTheSymbolsSize) {
  struct Case {
    const char* what;
    bool hasSymbol;
    int width, height;  // of the symbol
    int sizeMessages;   // GUI size messages to the root
  };
  const Case cases[] = {
      {"odd symbol: the halves differ", true, 31, 20, 1},
      {"no symbol: the root keeps its size", false, 0, 0, 0},
      {"empty symbol: the root keeps its size", true, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SymbolRecord symbol{};
    symbol.width = c.width;
    symbol.height = c.height;
    root_.symbol = c.hasSymbol ? &symbol : nullptr;
    root_.rect = RECT{0, 0, 800, 600};  // the diagram's extent, not the symbol's
    int32_t sent[2] = {-1, -1};
    int sizeMessages = 0;
    instance_.SetHandler(tolq::testing::kGuiToNodeSlot, [&](const FakeCall& call) -> intptr_t {
      const auto* gui = call.Arg<GUIMESSAGE*>(1);
      if (gui->Message == GUIMSG_SIZE) {
        ++sizeMessages;
        memcpy(sent, gui->vpParam, sizeof sent);
      }
      return 0;
    });
    const DocumentWindows windows = CreateDocumentWindows(nullptr);
    ASSERT_EQ(AttachDiagramWithRetry("C:\\vorlagen\\leer.wvr", windows.views[kDiagramView],
                                     windows.views[kUserInterfaceView], nullptr, "noname01.wvr",
                                     AttachingProgram::kEnvironment),
              kAttachOk);
    EXPECT_EQ(sizeMessages, c.sizeMessages);
    if (c.sizeMessages) {
      EXPECT_EQ(sent[0], c.width);
      EXPECT_EQ(sent[1], c.height);
    }
    root_.symbol = nullptr;
  }
}

TEST_F(WindowLifecycleTest, ActivatingAViewTellsTheDebugWindowTheCurrentDocument) {
  HostWindow debug;
  App().debugWindow = debug.hwnd();
  HWND view0 = OpenDocument();
  debug.ClearReceived();
  SetCurrentDocument(nullptr);
  ASSERT_TRUE(SelectDocumentView(view0, nullptr));
  EXPECT_TRUE(Received(debug, HM_DOCACTIVATED, 0, reinterpret_cast<LPARAM>(record_)));
}

TEST_F(WindowLifecycleTest, ClosingTheLastWindowClearsTheToolWindowsAndGreysTheDocumentCommands) {
  HostWindow symbolWindow;
  HostWindow structureWindow;
  App().symbolWindow = symbolWindow.hwnd();
  App().structureWindow = structureWindow.hwnd();
  HWND view0 = OpenDocument();
  EXPECT_TRUE(MenuEnabled(IDC_FILE_SAVE));  // the activation enabled them
  EXPECT_TRUE(PopupEnabled(1));
  symbolWindow.ClearReceived();
  structureWindow.ClearReceived();

  SendMessageA(view0, WM_CLOSE, 0, 0);

  ASSERT_FALSE(IsWindow(view0));
  EXPECT_EQ(FirstDocumentRecord(), nullptr);
  EXPECT_TRUE(Received(symbolWindow, kSymbolWindowShow, 0, 0));
  EXPECT_TRUE(Received(structureWindow, HM_DOCACTIVATED, 0, 0));
  EXPECT_FALSE(MenuEnabled(IDC_FILE_SAVE));
  for (UINT popup : {1u, 2u, 4u, 6u})
    EXPECT_FALSE(PopupEnabled(popup)) << popup;
}

TEST_F(WindowLifecycleTest, AWindowThatStaysOpenIsRestoredAndTheCursorFreed) {
  HWND view0 = OpenDocument();
  instance_.SetResult(kModifiedSlot, 1);
  ShowWindow(view0, SW_MINIMIZE);
  ASSERT_TRUE(IsIconic(view0));
  RECT free{};
  ClipCursor(nullptr);
  GetClipCursor(&free);
  RECT small{10, 10, 60, 60};
  ClipCursor(&small);
  RECT clipped{};
  GetClipCursor(&clipped);
  const bool clipTakesEffect = EqualRect(&clipped, &small) != 0;

  MessageBoxCapture boxes;
  boxes.Script({IDCANCEL});  // "Diese Wevra wurde verändert. Speichern?" - Abbrechen
  SendMessageA(view0, WM_CLOSE, 0, 0);

  ASSERT_TRUE(IsWindow(view0));
  EXPECT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_FALSE(IsIconic(view0));
  RECT after{};
  GetClipCursor(&after);
  if (clipTakesEffect) {
    EXPECT_TRUE(EqualRect(&after, &free));
  }
  ClipCursor(nullptr);
  instance_.SetResult(kModifiedSlot, 0);
}

TEST_F(WindowLifecycleTest, ADiagramWindowDestroyedWithNoDocumentLeftEmptiesTheSymbolWindow) {
  HostWindow symbolWindow;
  App().symbolWindow = symbolWindow.hwnd();
  ASSERT_EQ(FirstDocumentRecord(), nullptr);
  const DocumentWindows windows = CreateDocumentWindows(nullptr);  // no diagram attached
  symbolWindow.ClearReceived();
  DestroyDocumentWindows(windows);
  EXPECT_TRUE(Received(symbolWindow, kSymbolWindowShow, 0, 0));
}

TEST_F(WindowLifecycleTest, DiagramWindowsCarryTheProgramIcon) {
  const DocumentWindows windows = CreateDocumentWindows(nullptr);
  for (int view = 0; view < kViewCount; ++view)
    if (windows.views[view]) {
      EXPECT_NE(GetClassLongPtrA(windows.views[view], GCLP_HICON), 0) << view;
    }
  DestroyDocumentWindows(windows);
}

TEST_F(WindowLifecycleTest, AFrameKeptOpenByADiagramStillClosesTheInformationWindows) {
  HWND view0 = OpenDocument();
  instance_.SetResult(kModifiedSlot, 1);
  ASSERT_NE(ShowInfoWindow("Pumpe", "a"), nullptr);
  MessageBoxCapture boxes;
  boxes.Script({IDCANCEL});  // "Diese Wevra wurde verändert. Speichern?" - Abbrechen
  EXPECT_EQ(GetDispatcher().OnClose(0, 0, App().frame, kSourceFrame), 0);
  EXPECT_TRUE(IsWindow(view0));
  EXPECT_EQ(OpenInfoWindowCount(), 0);
  CloseAllInfoWindows();
  instance_.SetResult(kModifiedSlot, 0);
}

// The document goes while its window's close waits for the save, and the save fails: the
// window stays, and with no document left the symbol window goes as after a close.
TEST_F(WindowLifecycleTest, AWindowThatStaysWithNoDocumentLeftTakesTheSymbolWindowAway) {
  HWND symbolWindow = CreateWindowExA(0, "Static", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                      GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(symbolWindow, nullptr);
  App().symbolWindow = symbolWindow;
  HWND view0 = OpenDocument();
  instance_.SetResult(FakeEngineInstance::kIsModified, 1);
  constexpr intptr_t kSaveFailed = 1;  // the engine's save answers 0 when it wrote the file
  instance_.SetHandler(FakeEngineInstance::kSave, [&](const FakeCall&) -> intptr_t {
    UnlinkDocumentRecord(record_);
    return kSaveFailed;
  });

  MessageBoxCapture boxes;
  boxes.Script({IDYES});  // "Diese Wevra wurde verändert. Speichern?" - Ja; the save fails
  SendMessageA(view0, WM_CLOSE, 0, 0);

  EXPECT_TRUE(IsWindow(view0));
  EXPECT_FALSE(IsWindow(symbolWindow));
  EXPECT_EQ(App().symbolWindow, nullptr);
  if (IsWindow(symbolWindow))
    DestroyWindow(symbolWindow);
  LinkDocumentRecord(record_);  // handed back for the fixture's end
  instance_.SetResult(FakeEngineInstance::kIsModified, 0);
}

TEST_F(WindowLifecycleTest, StartupPopupShowsTheBitmapOfTheScreenDepthWithTheVersion) {
  EXPECT_EQ(SplashPictureFor(kIdeSplashPictures, 4), static_cast<UINT>(IDB_SPLASH_16));
  EXPECT_EQ(SplashPictureFor(kIdeSplashPictures, 8), static_cast<UINT>(IDB_SPLASH_256));
  EXPECT_EQ(SplashPictureFor(kIdeSplashPictures, 32), static_cast<UINT>(IDB_SPLASH_256));

  tolq::UniqueWindow popup(CreateWindowExA(0, kStartupPopupClass, nullptr, WS_POPUP | WS_VISIBLE, 0, 0, 10, 10,
                                           nullptr, nullptr, App().instance, nullptr));
  ASSERT_TRUE(popup);
  RECT client{};
  GetClientRect(popup.get(), &client);
  EXPECT_EQ(client.right, 523);
  EXPECT_EQ(client.bottom, 410);
  RedrawWindow(popup.get(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  const WindowPicture picture(popup.get());
  // The picture's dark blue top rows, and the version in black in its lower part.
  constexpr uint32_t kTopRowBlue = 0x000060;
  EXPECT_GT(picture.Count(kTopRowBlue, RECT{0, 0, 523, 4}), 1000);
  EXPECT_GT(picture.Count(0x000000, RECT{0, 226, 523, 410}), 20);
}

}  // namespace
