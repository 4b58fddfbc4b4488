// A diagram built into a stand-alone program and run as its own process: the stub finds the
// run-time library through the run-time key of the test prefix, the run time loads the
// application appended to the program and runs it. The diagram holds an application window
// with a push button in it; the button's clicks, counted by a test-library element, set the
// window's title by property id. Once shown, the window asks the diagram before it closes
// (property 159), and the diagram closes it on the first request (input 3 with 1).
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ApplicationBuilder.h"
#include "BuiltProgram.h"
#include "Catalogue.h"
#include "DocumentRecord.h"
#include "EngineServices.h"
#include "Registration.h"
#include "SampleDiagram.h"
#include "StagedProgram.h"
#include "TolqEngine.h"
#include "TolqTestLib.h"
#include "TolqWnd.h"

namespace tolq::testing {
namespace {

constexpr POINT kWindowElementPlace{160, 120};
constexpr POINT kButtonElementPlace{260, 120};
constexpr POINT kCounterElementPlaces[] = {{360, 120}, {360, 200}, {360, 280}};
// The editor hands the GUI messages of the hosts (the view windows among them) on its GUI
// output to the GUI input of each element with views wired to it, and takes theirs on its
// element input.
constexpr int kEditorGuiOutput = 1;
constexpr int kEditorElementInput = 3;
constexpr int kElementGuiInput = 2;
constexpr int kElementGuiOutput = 1;
// Pins of the application window (type 2) and of the push button.
constexpr int kWindowOpen = 3;
constexpr int kWindowSetProperty = 4;
constexpr int kWindowCloseRequested = 2;
constexpr int kWindowShown = 3;
constexpr int kButtonClicked = 3;
constexpr const char* kApplicationWindowClass = "SORWindowClass";
constexpr const char* kButtonClass = "SORVAButton";
constexpr const char* kApplicationWindowProperty = "SORVA_RuntimeMode_Wnd";
constexpr const char* kRuntimeFrameClass = "DRAVOLIN";
constexpr WPARAM kCommandSwitchToRunView = 1002;
constexpr const char* kFileMissingText = "Die gewählte Datei existiert nicht.";
constexpr const char* kLoadFailedText = "Die Applikation wird wegen eines Fehlers beim Laden beendet.";
constexpr const char* kNoApplicationText = "Es liegt keine gültige Tolq-Applikation vor! \nDas Programm wird beendet!";
constexpr DWORD kExitAfterRun = 1;

std::vector<unsigned char> ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

void WriteFileBytes(const std::string& path, const std::vector<unsigned char>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::string ScratchFolder() {
  char temp[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, temp);
  std::string folder = std::string(temp) + "tolq-built-" + std::to_string(GetCurrentProcessId());
  CreateDirectoryA(folder.c_str(), nullptr);
  return folder;
}

// Makes pin `pin` of the table a GUI-message pin, as an element file lays the GUI pins of an
// element with views (the engine hands its own GUI messages to such pins only).
bool LabelGuiPin(PinTable& table, int pin) {
  if (table.capacity <= pin || table.count < pin)
    return false;
  table.pins[pin] = PinRecord{pin, 1, 0, PINSIDE_LEFT, 0.0, 0.5, FORMAT_GUIMESSAGE, 0};
  if (table.count <= pin)
    table.count = pin + 1;
  return true;
}

// An element of the library's type placed at `place` in the diagram and brought to the top
// level (level 1), as the editor inserts one; 0 when it failed. The level is stored with the
// element: the application window takes its kind (top-level window or nested dialog) from
// it. An element with views gets its GUI pins. Its controls stand where the element's view-1
// place says, counted from the enclosing window's outer corner (here the corner itself).
enum class Views { kNone, kOwn };
int PlaceElement(EngineInstance& instance, const GUID& library, int type, POINT place, Views views = Views::kNone) {
  int id = 0;
  int identity = 0;
  if (CreateElementOf(instance, library, type, &id, &identity) != ENGINE_OK)
    return 0;
  BSTMESSAGE levelUp{STDMSG_LEVELUP, nullptr, 0, nullptr};
  instance.SendToNode(id, &levelUp);
  ComponentNode* node = FindNode(instance, id);
  if (!node)
    return 0;
  node->x = place.x;
  node->y = place.y;
  tolq::editor::UpdateNodeRect(node);
  if (views == Views::kOwn && (!LabelGuiPin(node->descriptor->tableA, kElementGuiInput) ||
                                !LabelGuiPin(node->descriptor->tableB, kElementGuiOutput)))
    return 0;
  return id;
}

// A new diagram with its editor element, an application window and a push button, both
// wired to the editor's GUI pins, and three pulse counters: the button's clicks into the
// window's caption, the window's first show into its close question, its close requests
// into its open input (the first request, 1, closes it). Held by a document record as the
// program holds it.
DocumentRecordPtr NewClickDiagram() {
  SystemService* service = tolq::GetSystemService();
  EngineInstance* instance = nullptr;
  if (!service || service->NewDiagram("clicks.wvr", &instance) != ENGINE_OK || !instance)
    return nullptr;
  DocumentRecordPtr record(NewDocumentRecord(nullptr, nullptr, nullptr, "clicks.wvr"));
  record->instance = instance;
  int editorId = 0;
  int second = 0;
  if (CreateElementOf(*instance, kSampleEditorClsid, 1, &editorId, &second) != ENGINE_OK)
    return nullptr;
  int32_t setup[4] = {editorId, second, 1, 1};
  BSTMESSAGE editorSetup{STDMSG_ELEMENTDATA, nullptr, 0, setup};
  instance->SendToElement(editorId, &editorSetup);
  InfoRecord* info = instance->GetInfo();
  if (!info || !info->root)
    return nullptr;
  info->root->rect = kSampleExtent;
  service->LoadSymbol(info->root);
  GUIMESSAGE attach{GUIMSG_ATTACHHOST, nullptr, instance->GetId(), nullptr};
  instance->SendGuiMessage(&attach);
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

// Clicks the control with the mouse, as a user does, in the middle of its part that its
// parent's client area shows.
void ClickWith(HWND control) {
  RECT area{};
  GetWindowRect(control, &area);
  RECT client{};
  HWND parent = GetParent(control);
  GetClientRect(parent, &client);
  MapWindowPoints(parent, HWND_DESKTOP, reinterpret_cast<POINT*>(&client), 2);
  IntersectRect(&area, &area, &client);
  SetForegroundWindow(GetAncestor(control, GA_ROOT));
  SetCursorPos((area.left + area.right) / 2, (area.top + area.bottom) / 2);
  INPUT presses[2] = {};
  presses[0].type = presses[1].type = INPUT_MOUSE;
  presses[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  presses[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
  SendInput(2, presses, sizeof(INPUT));
}

// Whether the window is visible on the screen: the run time opens the application window
// out of sight and shows it once the run has started.
bool ShownOnScreen(HWND window) {
  RECT area{};
  GetWindowRect(window, &area);
  return IsWindowVisible(window) && area.left < GetSystemMetrics(SM_CXSCREEN) &&
         area.top < GetSystemMetrics(SM_CYSCREEN) && area.right > 0 && area.bottom > 0;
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

bool WaitForTitle(const BuiltProgram& program, HWND window, const std::string& title) {
  return program.WaitFor([&] { return WindowTextOf(window) == title ? window : nullptr; }, kProgramTimeout) != nullptr;
}

class ApplicationEndToEnd : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new std::string(ScratchFolder());
    built_ = new std::string(*folder_ + "\\clicks.exe");
    stubSize_ = static_cast<long>(ReadFileBytes(StagedPath("stub/apstub.stu")).size());
    DocumentRecordPtr record = NewClickDiagram();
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

TEST_F(ApplicationEndToEnd, ClicksOnTheButtonInTheApplicationWindowReachTheDiagramAndClosingEndsTheProgram) {
  ASSERT_EQ(buildResult_, 1);
  BuiltProgram program(*built_);
  HWND window = StartAndWaitForWindow(program);
  ASSERT_NE(window, nullptr) << "no application window; exit code " << program.WaitForExit(0);
  HWND button = program.WaitFor([&] { return FindWindowExA(window, nullptr, kButtonClass, nullptr); });
  ASSERT_NE(button, nullptr) << "the push button is not in the application window";
  ASSERT_TRUE(program.WaitFor([&] { return ShownOnScreen(window) && IsWindowVisible(button) ? button : nullptr; }));
  EXPECT_EQ(WindowTextOf(window), "Anwendungs-Fenster");
  ClickWith(button);
  EXPECT_TRUE(WaitForTitle(program, window, "1")) << WindowTextOf(window);
  ClickWith(button);
  EXPECT_TRUE(WaitForTitle(program, window, "2")) << WindowTextOf(window);
  PressEnter();
  EXPECT_TRUE(WaitForTitle(program, window, "3")) << "Enter did not click the default button";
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
  ShowWindow(window, SW_MINIMIZE);
  ASSERT_TRUE(program.WaitFor([&] { return IsIconic(window) ? window : nullptr; }));
  PostMessageA(frame, WM_COMMAND, kCommandSwitchToRunView, 0);
  EXPECT_TRUE(program.WaitFor([&] { return IsIconic(window) ? nullptr : window; }))
      << "the application window stayed minimised";
  PostMessageA(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(program.WaitForExit(), kExitAfterRun);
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

TEST_F(ApplicationEndToEnd, AnUnpatchedStubReportsThatNoApplicationIsThere) {
  const std::string path = *folder_ + "\\unpatched.exe";
  ASSERT_TRUE(CopyFileA(StagedPath("stub/apstub.stu").c_str(), path.c_str(), FALSE));
  BuiltProgram program(path);
  ASSERT_TRUE(program.Start());
  HWND box = program.WaitForBox();
  ASSERT_NE(box, nullptr) << "no box; exit code " << program.WaitForExit(0);
  const SeenBox seen = ReadAndAnswerBox(box);
  EXPECT_EQ(seen.caption, "Systemfehler");
  EXPECT_EQ(seen.text.substr(0, std::string(kNoApplicationText).size()), kNoApplicationText) << seen.text;
  EXPECT_EQ(program.WaitForExit(), kExitAfterRun);
  EXPECT_EQ(FindProcessWindow(program.Id(), kDialogClass), nullptr);
  program.End();
  DeleteFileA(path.c_str());
}

// Takes the run-time key away for its lifetime and puts the installed version's folder back
// afterwards, also when the test fails.
class RuntimeKeyRemoved {
 public:
  RuntimeKeyRemoved() {
    char folder[MAX_PATH] = {};
    DWORD size = sizeof folder;
    if (RegGetValueA(HKEY_LOCAL_MACHINE, kInstalledVersionKey, "ModanDir", RRF_RT_REG_SZ, nullptr, folder, &size) ==
        ERROR_SUCCESS)
      folder_ = folder;
    removed_ = RegDeleteTreeA(HKEY_LOCAL_MACHINE, kRuntimeKeyName) == ERROR_SUCCESS;
  }
  ~RuntimeKeyRemoved() {
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, kRuntimeKeyName);
    AddVersion("Version 1.0", folder_);
  }
  // A version subkey with its folder, as an installation writes it.
  static bool AddVersion(const std::string& name, const std::string& folder) {
    HKEY key = nullptr;
    const std::string path = std::string(kRuntimeKeyName) + "\\" + name;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
      return false;
    const bool written = RegSetValueExA(key, "ModanDir", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
                                        static_cast<DWORD>(folder.size() + 1)) == ERROR_SUCCESS;
    RegCloseKey(key);
    return written;
  }
  RuntimeKeyRemoved(const RuntimeKeyRemoved&) = delete;
  RuntimeKeyRemoved& operator=(const RuntimeKeyRemoved&) = delete;
  bool Removed() const { return removed_ && !folder_.empty(); }

 private:
  static constexpr const char* kRuntimeKeyName = "SOFTWARE\\Brantwick\\Tolq RTL";
  static constexpr const char* kInstalledVersionKey = "SOFTWARE\\Brantwick\\Tolq RTL\\Version 1.0";
  std::string folder_;
  bool removed_ = false;
};

TEST_F(ApplicationEndToEnd, WithoutTheRuntimeKeyTheProgramEndsSilently) {
  ASSERT_EQ(buildResult_, 1);
  // A box would keep the program from ending: the exit within the time shows there was none.
  DWORD exitCode = 0;
  {
    RuntimeKeyRemoved noKey;
    ASSERT_TRUE(noKey.Removed());
    BuiltProgram program(*built_);
    ASSERT_TRUE(program.Start());
    exitCode = program.WaitForExit();
  }
  EXPECT_EQ(exitCode, kExitAfterRun);
}

// The Windows path of a file of the build tree.
std::string BuildTreePath(const char* file) {
  std::string path = std::string("Z:") + file;
  for (char& c : path)
    if (c == '/')
      c = '\\';
  return path;
}

std::string ReadText(const std::string& path) {
  const std::vector<unsigned char> bytes = ReadFileBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

// The stub under the run-time key's versions, with a logging stand-in for the run-time
// library in three folders: "A" and "B" named by versions, "C" beside the program.
TEST_F(ApplicationEndToEnd, TheStubTakesTheRunTimeOfTheHighestVersion) {
  const std::string root = *folder_ + "\\stub";
  const std::string a = root + "\\A", b = root + "\\B", c = root + "\\C";
  for (const std::string& folder : {root, a, b, c}) {
    CreateDirectoryA(folder.c_str(), nullptr);
    if (folder != root)
      ASSERT_TRUE(CopyFileA(BuildTreePath(FAKE_RUNTIME_FILE).c_str(), (folder + "\\tolqrt.dll").c_str(), FALSE));
  }
  const std::string program = c + "\\program.exe";
  ASSERT_TRUE(CopyFileA(StagedPath("stub/apstub.stu").c_str(), program.c_str(), FALSE));
  const std::string log = root + "\\calls.log";
  SetEnvironmentVariableA("TOLQ_FAKE_RT_LOG", log.c_str());
  struct Version {
    const char* name;
    const std::string* folder;
  };
  struct Case {
    const char* name;
    std::vector<Version> versions;
    bool key;
    const char* accept;
    std::string calls;
    DWORD exitCode;
  };
  const Case cases[] = {
      {"the higher number wins", {{"Version 1.0", &a}, {"Version 2.0", &b}}, true, "1",
       "2 " + b + "\n1 " + b + "\n3 " + b + "\n", kExitAfterRun},
      {"the same number: the first enumerated", {{"Version 1.5", &a}, {"Version 1.50", &b}}, true, "1",
       "2 " + a + "\n1 " + a + "\n3 " + a + "\n", kExitAfterRun},
      {"a long name ends the scan", {{"Version 1.0", &a}, {"Version 2.0 of the year", &b}, {"Version 2.5", &b}},
       true, "1", "2 " + a + "\n1 " + a + "\n3 " + a + "\n", kExitAfterRun},
      {"only 0.0: by name beside the program", {{"Version 0.0", &a}}, true, "1",
       "2 " + c + "\n1 " + c + "\n3 " + c + "\n", kExitAfterRun},
      {"an empty key: by name", {}, true, "1", "2 " + c + "\n1 " + c + "\n3 " + c + "\n", kExitAfterRun},
      {"no key: nothing", {}, false, "1", "", kExitAfterRun},
      {"refused: leave is still called", {{"Version 1.0", &a}}, true, "0", "2 " + a + "\n3 " + a + "\n", 0},
  };
  RuntimeKeyRemoved keep;
  ASSERT_TRUE(keep.Removed());
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Brantwick\\Tolq RTL");
    if (k.key) {
      HKEY key = nullptr;
      ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Brantwick\\Tolq RTL", 0, nullptr, 0, KEY_WRITE,
                                nullptr, &key, nullptr),
                ERROR_SUCCESS);
      RegCloseKey(key);
    }
    for (const Version& v : k.versions)
      ASSERT_TRUE(RuntimeKeyRemoved::AddVersion(v.name, *v.folder));
    DeleteFileA(log.c_str());
    SetEnvironmentVariableA("TOLQ_FAKE_RT_ACCEPT", k.accept);
    BuiltProgram started(program);
    ASSERT_TRUE(started.Start());
    if (k.exitCode == 0) {
      HWND box = started.WaitForBox();
      ASSERT_NE(box, nullptr);
      EXPECT_EQ(ReadAndAnswerBox(box).caption, "Fehler");
    }
    EXPECT_EQ(started.WaitForExit(), k.exitCode);
    EXPECT_EQ(ReadText(log), k.calls);
  }
  SetEnvironmentVariableA("TOLQ_FAKE_RT_LOG", nullptr);
  SetEnvironmentVariableA("TOLQ_FAKE_RT_ACCEPT", nullptr);
  for (const std::string& folder : {a, b, c})
    DeleteFileA((folder + "\\tolqrt.dll").c_str());
  DeleteFileA(program.c_str());
  DeleteFileA(log.c_str());
  for (const std::string& folder : {a, b, c, root})
    RemoveDirectoryA(folder.c_str());
}

}  // namespace
}  // namespace tolq::testing
