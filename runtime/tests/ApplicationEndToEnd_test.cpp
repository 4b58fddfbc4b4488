// A diagram built into a stand-alone program and run as its own process: the stub finds the
// run-time library through the run-time key of the test prefix, the run time loads the
// application appended to the program and runs it. The diagram holds an application window
// with a push button in it; the button's clicks, counted by a test-library element, set the
// window's title by property id. Once shown, the window asks the diagram before it closes
// (property 159), and the diagram closes it on the first request (input 3 with 1).
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/BmpImage.h"
#include "testing/staged/BuiltProgram.h"
#include "components/ui/Catalogue.h"
#include "testing/staged/ClickDiagram.h"
#include "framework/EngineServices.h"
#include "testing/framework/Registration.h"
#include "testing/staged/SampleDiagram.h"
#include "testing/framework/ShownWindows.h"
#include "testing/staged/StagedProgram.h"
#include "engine/include/TolqEngine.h"
#include "testing/framework/sample/TolqTestLib.h"
#include "components/window_media_report/TolqWnd/TolqWnd.h"
#include "ide/builders/ApplicationBuilder.h"
#include "ide/core/DocumentRecord.h"

namespace tolq::testing {
namespace {

constexpr POINT kButtonElementPlace{260, 120};
constexpr POINT kCounterElementPlaces[] = {{360, 120}, {360, 200}, {360, 280}};
// The elements with views send their GUI messages on their GUI output to the editor's
// element input.
constexpr int kEditorElementInput = 3;
// Pins of the application window (type 2) and of the push button.
constexpr int kWindowOpen = 3;
constexpr int kWindowSetProperty = 4;
constexpr int kWindowCloseRequested = 2;
constexpr int kWindowShown = 3;
constexpr int kButtonClicked = 3;
constexpr const char* kButtonClass = "SORVAButton";
constexpr const char* kApplicationWindowProperty = "SORVA_RuntimeMode_Wnd";
constexpr const char* kRuntimeFrameClass = "DRAVOLIN";
constexpr WPARAM kCommandSwitchToRunView = 1002;
constexpr const char* kFileMissingText = "Die gewählte Datei existiert nicht.";
constexpr const char* kLoadFailedText = "Die Applikation wird wegen eines Fehlers beim Laden beendet.";
constexpr const char* kStartPictureClass = "RUNTIMEINITWINDOW";
constexpr SIZE kStartPictureSize{48, 30};

// A new diagram with its editor element, an application window and a push button, both
// wired to the editor's GUI pins, and three pulse counters: the button's clicks into the
// window's caption, the window's first show into its close question, its close requests
// into its open input (the first request, 1, closes it). Held by a document record as the
// program holds it.
DocumentRecordPtr NewWindowAndButtonDiagram() {
  int editorId = 0;
  DocumentRecordPtr record = NewEditedDiagram(&editorId);
  if (!record)
    return nullptr;
  EngineInstance* instance = record->instance;
  const int window = PlaceElement(*instance, CLSID_TolqWnd, TOLQWND_WINDOW2, kWindowElementPlace, Views::kOwn);
  const int button = PlaceElement(*instance, tolq::ui::kLibraryClsid, tolq::ui::kNumberCommandButton,
                                  kButtonElementPlace, Views::kOwn);
  const int clicks = PlaceElement(*instance, CLSID_TolqTestLib, TESTLIB_PULSETEXT, kCounterElementPlaces[0]);
  const int shows = PlaceElement(*instance, CLSID_TolqTestLib, TESTLIB_PULSETEXT_159, kCounterElementPlaces[1]);
  const int requests = PlaceElement(*instance, CLSID_TolqTestLib, TESTLIB_PULSETEXT, kCounterElementPlaces[2]);
  if (!window || !button || !clicks || !shows || !requests)
    return nullptr;
  for (int element : {window, button})
    if (instance->Connect(editorId, kEditorGuiOutput, element, kElementGuiInput) != ENGINE_OK ||
        instance->Connect(element, kElementGuiOutput, editorId, kEditorElementInput) != ENGINE_OK)
      return nullptr;
  struct Wire {
    int from, output, to, input;
  };
  const Wire wires[] = {
      {button, kButtonClicked, clicks, TESTLIB_PULSETEXT_PULSES},
      {clicks, TESTLIB_PULSETEXT_OUTPUT, window, kWindowSetProperty},
      {window, kWindowShown, shows, TESTLIB_PULSETEXT_PULSES},
      {shows, TESTLIB_PULSETEXT_OUTPUT, window, kWindowSetProperty},
      {window, kWindowCloseRequested, requests, TESTLIB_PULSETEXT_PULSES},
      {requests, TESTLIB_PULSETEXT_COUNT, window, kWindowOpen},
  };
  for (const Wire& w : wires)
    if (instance->Connect(w.from, w.output, w.to, w.input) != ENGINE_OK)
      return nullptr;
  return record;
}

// A new diagram with its editor element and a push button, but no application window: the
// button stands in the diagram's own user-interface view.
DocumentRecordPtr NewButtonWithoutWindowDiagram() {
  int editorId = 0;
  DocumentRecordPtr record = NewEditedDiagram(&editorId);
  if (!record)
    return nullptr;
  EngineInstance* instance = record->instance;
  const int button = PlaceElement(*instance, tolq::ui::kLibraryClsid, tolq::ui::kNumberCommandButton,
                                  kButtonElementPlace, Views::kOwn);
  if (!button || instance->Connect(editorId, kEditorGuiOutput, button, kElementGuiInput) != ENGINE_OK ||
      instance->Connect(button, kElementGuiOutput, editorId, kEditorElementInput) != ENGINE_OK)
    return nullptr;
  return record;
}

// The window once it is shown on the screen and has kept its place for a few polls in a row:
// a click aimed while the run time still places it could land beside the button.
HWND SettledOnScreen(const BuiltProgram& program, HWND window) {
  return WaitForSettledWindow(program, [window] { return window; }, kProgramTimeout);
}

// Presses and releases Enter in the foreground window.
void PressEnter() {
  INPUT keys[2] = {};
  keys[0].type = keys[1].type = INPUT_KEYBOARD;
  keys[0].ki.wVk = keys[1].ki.wVk = VK_RETURN;
  keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
  SendInput(2, keys, sizeof(INPUT));
}

// The run time's frame window of the program (a program of run mode 0 keeps it hidden).
struct FrameSearch {
  DWORD processId;
  HWND found;
};
BOOL CALLBACK MatchRuntimeFrame(HWND window, LPARAM data) {
  auto* search = reinterpret_cast<FrameSearch*>(data);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  char name[64] = {};
  GetClassNameA(window, name, sizeof name);
  if (owner != search->processId || std::string(name) != kRuntimeFrameClass)
    return TRUE;
  search->found = window;
  return FALSE;
}
HWND RuntimeFrameOf(const BuiltProgram& program) {
  FrameSearch search{program.Id(), nullptr};
  EnumWindows(MatchRuntimeFrame, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Starts the built program and waits for its application window; null when none came.
HWND StartAndWaitForWindow(BuiltProgram& program) {
  return program.Start() ? program.WaitForWindow(kApplicationWindowClass) : nullptr;
}

class ApplicationEndToEnd : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(RestoreInstalledRuntimeKey());
    folder_ = new std::string(ScratchFolder("tolq-built-"));
    built_ = new std::string(*folder_ + "\\clicks.exe");
    stubSize_ = static_cast<long>(ReadFileBytes(StagedPath("stub/apstub.stu")).size());
    DocumentRecordPtr record = NewWindowAndButtonDiagram();
    ASSERT_TRUE(record);
    ComponentNode* root = RootNodeOf(record->instance);
    ASSERT_TRUE(root && root->descriptor);
    flagsBefore_ = root->descriptor->flags;
    buildResult_ = BuildApplicationFromStub(StagedPath("stub/apstub.stu"), built_->c_str(), record.get());
    flagsAfter_ = root->descriptor->flags;
  }
  static void TearDownTestSuite() {
    DeleteFileA(built_->c_str());
    RemoveDirectoryA(folder_->c_str());
    delete built_;
    delete folder_;
  }

  // A copy of the embedding host at `path` with the stand-in diagram appended by the engine,
  // as the builder appends it to a stub; `offset` is where the application data begins.
  static bool HostWithApplication(const std::string& path, size_t* offset) {
    if (!CopyFileA(BuildTreePath(EMBEDDED_HOST_FILE).c_str(), path.c_str(), FALSE))
      return false;
    *offset = ReadFileBytes(path).size();
    DocumentRecordPtr record = NewClickDiagram();
    return record && WriteApplicationData(path.c_str(), record.get(), 0) == ENGINE_OK;
  }

  // A copy of the built program changed by `change`, in the scratch folder.
  static std::string ChangedCopy(const char* name, void (*change)(std::vector<unsigned char>&, long stubSize)) {
    std::vector<unsigned char> bytes = ReadFileBytes(*built_);
    change(bytes, stubSize_);
    const std::string path = *folder_ + "\\" + name;
    WriteFileBytes(path, bytes);
    return path;
  }

  static inline std::string* folder_ = nullptr;
  static inline std::string* built_ = nullptr;
  static inline long stubSize_ = 0;
  static inline int buildResult_ = 0;
  static inline int flagsBefore_ = 0;
  static inline int flagsAfter_ = 0;
};

TEST_F(ApplicationEndToEnd, TheBuiltFileCarriesItsOffsetAndTheApplicationBehindTheStub) {
  ASSERT_EQ(buildResult_, 1);
  EXPECT_EQ(flagsAfter_, flagsBefore_);
  const std::vector<unsigned char> bytes = ReadFileBytes(*built_);
  ASSERT_GT(bytes.size(), static_cast<size_t>(stubSize_));
  char expected[32];
  std::snprintf(expected, sizeof expected, "YYYSORVAYYYSORVA%08ld", stubSize_);
  const std::string text(bytes.begin(), bytes.begin() + stubSize_);
  const size_t at = text.find(expected);
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(text.find("YYYSORVAYYYSORVA", at + 1), std::string::npos);
  EXPECT_EQ(text.find(kUnpatchedStubMarker), std::string::npos);
  // The engine's data begins right at the stub's end: its header's magic stands there.
  EXPECT_EQ(std::string(bytes.begin() + stubSize_, bytes.begin() + stubSize_ + 4), "TOLQ");
}

// Shown and left alone, the program waits for its messages: it uses next to no processor time
// (a program that polls or keeps its engine cycling uses half a core and more here).
TEST_F(ApplicationEndToEnd, AnIdleProgramRestsClicksOnTheButtonReachTheDiagramAndClosingEndsTheProgram) {
  constexpr DWORD kIdleSpan = 10000;
  constexpr double kMostIdleShare = 0.02;
  ASSERT_EQ(buildResult_, 1);
  BuiltProgram program(*built_);
  HWND window = StartAndWaitForWindow(program);
  ASSERT_NE(window, nullptr) << "no application window; exit code " << program.WaitForExit(0);
  HWND button = program.WaitFor([&] { return FindWindowExA(window, nullptr, kButtonClass, nullptr); });
  ASSERT_NE(button, nullptr) << "the push button is not in the application window";
  ASSERT_TRUE(program.WaitFor([&] { return IsWindowVisible(button) ? button : nullptr; }));
  ASSERT_TRUE(SettledOnScreen(program, window));
  EXPECT_EQ(WindowTextOf(window), "Anwendungs-Fenster");
  const double idle = program.CpuShareOver(kIdleSpan);
  EXPECT_GE(idle, 0.0) << "the program's times could not be read";
  EXPECT_LT(idle, kMostIdleShare) << "share of a core used while idle";
  // Each step waits for the one before: a click that went astray is reported at once instead
  // of every later step waiting out its time.
  ClickWith(button);
  ASSERT_TRUE(WaitForTitle(program, window, "1")) << WindowTextOf(window);
  ClickWith(button);
  ASSERT_TRUE(WaitForTitle(program, window, "2")) << WindowTextOf(window);
  PressEnter();
  ASSERT_TRUE(WaitForTitle(program, window, "3")) << "Enter did not click the default button";
  PostMessageA(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(program.WaitForExit(), kExitAfterRun);
}

// Command 1002 while the application runs restores and raises its window, found by the
// window property that points at the run view.
TEST_F(ApplicationEndToEnd, TheRunViewCommandRestoresTheMinimisedApplicationWindow) {
  ASSERT_EQ(buildResult_, 1);
  BuiltProgram program(*built_);
  HWND window = StartAndWaitForWindow(program);
  ASSERT_NE(window, nullptr) << "no application window; exit code " << program.WaitForExit(0);
  EXPECT_NE(GetPropA(window, kApplicationWindowProperty), nullptr);
  HWND frame = RuntimeFrameOf(program);
  ASSERT_NE(frame, nullptr);
  // Minimised only once the run has shown it: before that the command has nothing to restore.
  ASSERT_TRUE(SettledOnScreen(program, window));
  ShowWindow(window, SW_MINIMIZE);
  ASSERT_TRUE(program.WaitFor([&] { return IsIconic(window) ? window : nullptr; }));
  PostMessageA(frame, WM_COMMAND, kCommandSwitchToRunView, 0);
  EXPECT_TRUE(program.WaitFor([&] { return IsIconic(window) ? nullptr : window; }))
      << "the application window stayed minimised";
  PostMessageA(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(program.WaitForExit(), kExitAfterRun);
}

// A diagram with controls but without an application window would run unseen, with nothing
// to close: the program shows its run view as its window instead, titled with its name, with
// the button inside; closing that window ends the program.
TEST_F(ApplicationEndToEnd, WithoutAnApplicationWindowTheControlsShowInAWindowThatClosingEndsTheProgram) {
  constexpr const char* kRunViewClass = "SorvaMdiChild-Runtime";
  const std::string path = *folder_ + "\\knopf.exe";
  {
    DocumentRecordPtr record = NewButtonWithoutWindowDiagram();
    ASSERT_TRUE(record);
    ASSERT_EQ(BuildApplicationFromStub(StagedPath("stub/apstub.stu"), path.c_str(), record.get()), 1);
  }
  BuiltProgram program(path);
  ASSERT_TRUE(program.Start());
  HWND window = program.WaitFor([&] { return FindProcessWindow(program.Id(), kRunViewClass, ShownOnScreen); });
  ASSERT_NE(window, nullptr) << "no window shown; exit code " << program.WaitForExit(0);
  ASSERT_TRUE(SettledOnScreen(program, window));
  EXPECT_EQ(WindowTextOf(window), "knopf");
  EXPECT_NE(GetWindowLongA(window, GWL_STYLE) & WS_SYSMENU, 0) << "the window has no close box";
  HWND button = FindWindowExA(window, nullptr, kButtonClass, nullptr);
  ASSERT_NE(button, nullptr) << "the push button is not in the window";
  RECT client{};
  GetClientRect(window, &client);
  MapWindowPoints(window, HWND_DESKTOP, reinterpret_cast<POINT*>(&client), 2);
  RECT shown{};
  RECT inside{};
  GetWindowRect(button, &shown);
  EXPECT_TRUE(IsWindowVisible(button) && IntersectRect(&inside, &shown, &client) && EqualRect(&inside, &shown))
      << "the button lies outside the window's client area";
  PostMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0);  // the close box
  EXPECT_EQ(program.WaitForExit(), kExitAfterRun);
  program.End();
  DeleteFileA(path.c_str());
}

// A grey picture of the size as a BMP file image.
std::vector<unsigned char> StartPictureImage(SIZE size) {
  constexpr int kBytesPerPixel = 3;
  constexpr unsigned char kGrey = 0x80;
  BITMAPINFOHEADER header{};
  header.biSize = sizeof header;
  header.biWidth = size.cx;
  header.biHeight = size.cy;
  header.biPlanes = 1;
  header.biBitCount = 24;
  header.biCompression = BI_RGB;
  const size_t row = (static_cast<size_t>(size.cx) * kBytesPerPixel + 3) & ~static_cast<size_t>(3);
  const std::vector<unsigned char> bits(row * static_cast<size_t>(size.cy), kGrey);
  const std::vector<BYTE> image = tolq::BuildBmpImage(&header, sizeof header, bits.data(), bits.size());
  return std::vector<unsigned char>(image.begin(), image.end());
}

// A picture named like the program with ".lgo" is shown centred while the application loads
// and is gone once the application runs.
TEST_F(ApplicationEndToEnd, TheStartPictureBesideTheProgramShowsWhileTheApplicationLoads) {
  ASSERT_EQ(buildResult_, 1);
  const std::string path = *folder_ + "\\logo.exe";
  const std::string picture = *folder_ + "\\logo.lgo";
  ASSERT_TRUE(CopyFileA(built_->c_str(), path.c_str(), FALSE));
  WriteFileBytes(picture, StartPictureImage(kStartPictureSize));
  BuiltProgram program(path);
  ASSERT_TRUE(program.Start());
  // The picture lives only while the application loads: looked for without a pause.
  HWND shown = nullptr;
  HWND owner = nullptr;
  RECT placed{};
  const DWORD start = GetTickCount();
  while (program.Running() && GetTickCount() - start < kProgramTimeout) {
    if ((shown = FindProcessWindow(program.Id(), kStartPictureClass)) != nullptr) {
      GetWindowRect(shown, &placed);
      owner = GetWindow(shown, GW_OWNER);
      break;
    }
    if (FindProcessWindow(program.Id(), kApplicationWindowClass))
      break;
  }
  ASSERT_NE(shown, nullptr) << "no start picture before the application window";
  EXPECT_EQ(placed.right - placed.left, kStartPictureSize.cx);
  EXPECT_EQ(placed.bottom - placed.top, kStartPictureSize.cy);
  EXPECT_EQ(placed.left, (GetSystemMetrics(SM_CXFULLSCREEN) - kStartPictureSize.cx) / 2);
  EXPECT_EQ(placed.top, (GetSystemMetrics(SM_CYFULLSCREEN) - kStartPictureSize.cy) / 2);
  // Owned by the run time's hidden frame.
  EXPECT_EQ(owner, RuntimeFrameOf(program));
  HWND window = program.WaitForWindow(kApplicationWindowClass);
  ASSERT_NE(window, nullptr) << "no application window; exit code " << program.WaitForExit(0);
  // The application's window exists already during the load; once the run shows it on the
  // screen the load has ended.
  ASSERT_TRUE(SettledOnScreen(program, window));
  EXPECT_FALSE(IsWindow(shown)) << "the start picture stayed after the load";
  PostMessageA(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(program.WaitForExit(), kExitAfterRun);
  program.End();
  DeleteFileA(picture.c_str());
  DeleteFileA(path.c_str());
}

TEST_F(ApplicationEndToEnd, DamagedApplicationDataShowsTheLoadErrorAndEnds) {
  ASSERT_EQ(buildResult_, 1);
  struct Case {
    const char* name;
    void (*change)(std::vector<unsigned char>&, long stubSize);
  };
  const Case cases[] = {
      {"nodata.exe", [](std::vector<unsigned char>& b, long stub) { b.resize(stub); }},
      {"header.exe", [](std::vector<unsigned char>& b, long stub) { b.resize(stub + 10); }},
      {"half.exe", [](std::vector<unsigned char>& b, long stub) { b.resize(stub + (b.size() - stub) / 2); }},
      {"lastbyte.exe", [](std::vector<unsigned char>& b, long) { b.pop_back(); }},
      {"bodybyte.exe", [](std::vector<unsigned char>& b, long stub) { b[stub + 40] ^= 0x5A; }},
      {"markerdigits.exe",
       [](std::vector<unsigned char>& b, long stub) {
         const std::string text(b.begin(), b.begin() + stub);
         const size_t at = text.find("YYYSORVAYYYSORVA");
         if (at != std::string::npos)
           b[at + 16] = '9';  // an offset far beyond the file
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = ChangedCopy(c.name, c.change);
    BuiltProgram program(path);
    ASSERT_TRUE(program.Start());
    HWND box = program.WaitForBox();
    ASSERT_NE(box, nullptr) << "no box; exit code " << program.WaitForExit(0);
    const SeenBox seen = ReadAndAnswerBox(box);
    EXPECT_EQ(seen.caption, "Fehler");
    EXPECT_TRUE(seen.text == kLoadFailedText || seen.text == kFileMissingText) << seen.text;
    EXPECT_EQ(program.WaitForExit(), kExitAfterRun);
    program.End();
    DeleteFileA(path.c_str());
  }
}

// A host that embeds the run time (mode 1) with the application data appended to its own file:
// the start returns at once, the first document runs on request, and only the last of two
// leaves stops the run time, which then unloads itself.
TEST_F(ApplicationEndToEnd, AnEmbeddingHostStartsTheRunTimeAndTheLastLeaveStopsIt) {
  const std::string path = *folder_ + "\\host.exe";
  size_t offset = 0;
  ASSERT_TRUE(HostWithApplication(path, &offset));
  const std::string log = *folder_ + "\\host.log";
  DeleteFileA(log.c_str());
  SetEnvironmentVariableA("TOLQ_HOST_LOG", log.c_str());
  BuiltProgram program(path, std::to_string(offset) + " " + StageFolder() + "\\tolqrt.dll");
  ASSERT_TRUE(program.Start());
  EXPECT_EQ(program.WaitForExit(), 0u);
  SetEnvironmentVariableA("TOLQ_HOST_LOG", nullptr);
  const std::vector<unsigned char> logged = ReadFileBytes(log);
  EXPECT_EQ(std::string(logged.begin(), logged.end()),
            "check 1 1\n"
            "run 0\n"
            "first document yes\n"
            "application window yes\n"
            "one left: loaded yes, window yes\n"
            "last leave, before its messages: loaded yes\n"
            "both left: loaded no, window no\n");
  program.End();
  DeleteFileA(log.c_str());
  DeleteFileA(path.c_str());
}

// Embedded, a load that fails shows the run time's box as well; the start reports no
// document and the host goes on to its end.
TEST_F(ApplicationEndToEnd, AnEmbeddingHostWithDamagedApplicationDataShowsTheLoadError) {
  const std::string path = *folder_ + "\\damagedhost.exe";
  size_t offset = 0;
  ASSERT_TRUE(HostWithApplication(path, &offset));
  std::vector<unsigned char> bytes = ReadFileBytes(path);
  bytes.resize(offset + (bytes.size() - offset) / 2);
  WriteFileBytes(path, bytes);
  const std::string log = *folder_ + "\\damagedhost.log";
  DeleteFileA(log.c_str());
  SetEnvironmentVariableA("TOLQ_HOST_LOG", log.c_str());
  BuiltProgram program(path, std::to_string(offset) + " " + StageFolder() + "\\tolqrt.dll");
  ASSERT_TRUE(program.Start());
  SetEnvironmentVariableA("TOLQ_HOST_LOG", nullptr);
  HWND box = program.WaitForBox();
  ASSERT_NE(box, nullptr) << "no box; exit code " << program.WaitForExit(0);
  const SeenBox seen = ReadAndAnswerBox(box);
  EXPECT_EQ(seen.caption, "Fehler");
  EXPECT_EQ(seen.text, kLoadFailedText);
  EXPECT_NE(program.WaitForExit(), STILL_ACTIVE);
  const std::vector<unsigned char> logged = ReadFileBytes(log);
  EXPECT_EQ(std::string(logged.begin(), logged.end()),
            "check 1 1\n"
            "run 0\n"
            "first document no\n");
  program.End();
  DeleteFileA(log.c_str());
  DeleteFileA(path.c_str());
}

}  // namespace
}  // namespace tolq::testing
