// A user's journey with the staged program, from an empty diagram to a running application,
// driven from outside as a user drives it: the mouse and the keyboard through the system's
// input queue, and only what a user sees read back (window texts, control states, pixels of
// the screen, the files written). Each step prints its (emulated) time; a picture of the
// screen after the main steps is saved beside the test program for a person to look at.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>
#include <tlhelp32.h>
#include <dlgs.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <cstdio>
#include <iterator>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "testing/staged/BuiltProgram.h"
#include "framework/EngineServices.h"
#include "testing/framework/FileBoxDriver.h"
#include "testing/staged/PaletteSteps.h"
#include "testing/staged/StagedProgram.h"
#include "testing/framework/ShownWindows.h"
#include "testing/staged/StandardRegisters.h"
#include "engine/include/TolqEngine.h"
#include "testing/framework/UserInput.h"
#include "testing/framework/WindowPicture.h"
#include "ide/core/AppState.h"
#include "ide/core/FrameBars.h"
#include "ide/core/IdeRes.h"
#include "ide/core/ServiceSettings.h"
#include "ide/shell/Startup.h"

namespace {

using namespace tolq::testing;

constexpr DWORD kStartWait = 120000;  // emulated starts are slow
constexpr DWORD kStepWait = 60000;
constexpr int kMarkMargin = 4;       // how far a selection frame's handles reach out
constexpr POINT kOutOfTheWay{0, 0};  // where the mouse pointer hides nothing that is checked

// The registers and the names of the components the journey takes from them.
constexpr const char* kTextRegister = "Textfunktionen";
constexpr const char* kControlsRegister = "Bedienelemente";
constexpr const char* kWindowRegister = "Fenster";
constexpr const char* kTextOperationName = "Funktionen zum Verarbeiten von Text";
constexpr const char* kTextboxName = "Eingabefeld";
constexpr const char* kButtonName = "Schaltfläche";
constexpr const char* kTextDisplayName = "Textanzeige";

// The application window of the program; where the journey places one and the greeting in
// the first diagram; a place where that diagram is empty.
constexpr const char* kWindowName = "Fenster 2";
constexpr POINT kWindowPlace{80, 60};
constexpr POINT kGreetingPlace{80, 150};
constexpr POINT kEmptyPlace{300, 20};

// The application window's page and switch that set it to open on the whole screen.
constexpr const char* kMorePropertiesPage = "Weitere Eigenschaften";
constexpr const char* kFullScreenBox = "als Vollbild öffnen";

constexpr const char* kConstantText = "Hallo ";
// The text operations as their sheets named them.
constexpr const char* kConstantName = "Konstanter Text \"Hallo \"";
constexpr const char* kJoinName = "Texte aneinander hängen";

// The components of the greeting in the order they are placed, and the pins wired.
enum GreetingComponent : size_t { kTextbox, kButton, kTextDisplay, kConstant, kJoin };
constexpr const char* kClickedPin = "Geklickt";
constexpr const char* kSendTextPin = "Text senden";
constexpr const char* kTextPin = "Text";
constexpr const char* kConstantPulsePin = "Text ausgeben";  // the pulse; a text input has the name too
constexpr const char* kConstantTextPin = "Konstanter Text";
constexpr const char* kFirstTextPin = "1. Text";
constexpr const char* kSecondTextPin = "2. Text";
constexpr const char* kJoinedTextPin = "Zusammengesetzter Text";
// A pin's tooltip: its name, then its format's name in brackets.
constexpr const char* kClickedPinTooltip = "Geklickt (Impuls)";

// The run: the application window and the classes of the greeting's controls in it; what
// the user types and what the display then shows.
constexpr const char* kEditClass = "SORVAEdit";
constexpr const char* kButtonClass = "SORVAButton";
constexpr const char* kTextDisplayClass = "SORVATextAnzeige";
constexpr const char* kToolbarClass = "ToolbarWindow32";
constexpr const char* kTooltipClass = "tooltips_class32";
constexpr const char* kTypedName = "Welt";
constexpr const char* kGreeting = "Hallo Welt";
constexpr const char* kAddOutputCaption = "Ausgang hinzufügen";
constexpr DWORD kExitAfterClose = 1;  // a built program's exit code once its window is closed

// The step's time, printed when the step ends (for a person; no test asserts a time).
class StepClock {
 public:
  explicit StepClock(const char* name) : name_(name), start_(GetTickCount()) {}
  ~StepClock() { std::printf("journey step %-34s %8.1f s\n", name_, (GetTickCount() - start_) / 1000.0); }

 private:
  const char* name_;
  DWORD start_;
};

// A picture of the whole screen beside the test program.
void SaveScreen(const char* name) {
  char module[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, module, MAX_PATH);
  std::string path(module);
  path.erase(path.find_last_of("\\/") + 1);
  WindowPicture::OfDisplay().WriteBmp(path + name);
}

// Characters into a field of a common file box, posted as the keyboard's characters: the
// test display's keyboard layout need not have the path's characters where the program's
// code page puts them.
void TypeIntoField(HWND field, const std::string& text) {
  if (HWND edit = FindChild(field, "Edit"))  // the edit field of a combo box
    field = edit;
  PostMessageA(field, EM_SETSEL, 0, -1);  // the proposed name is replaced
  for (char c : text)
    PostMessageA(field, WM_CHAR, static_cast<unsigned char>(c), 1);
  SendMessageTimeoutA(field, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 30000, nullptr);  // all taken
}

// The most common colour of an area of the screen: the background of a mostly empty one.
uint32_t MostCommonColour(const WindowPicture& screen, const RECT& area) {
  std::map<uint32_t, int> colours;
  for (long y = area.top; y < area.bottom; ++y)
    for (long x = area.left; x < area.right; ++x)
      ++colours[screen.At(x, y)];
  uint32_t background = 0;
  int most = -1;
  for (const auto& [colour, count] : colours)
    if (count > most) {
      background = colour;
      most = count;
    }
  return background;
}

// The pixels of `place` on the screen, within `seen` and outside every rectangle of
// `covered`, that differ from the background of `seen`: what a moved thing left behind.
int TracePixels(const WindowPicture& screen, const RECT& place, const RECT& seen, const std::vector<RECT>& covered) {
  const uint32_t background = MostCommonColour(screen, seen);
  RECT checked{};
  if (!IntersectRect(&checked, &place, &seen))
    return 0;
  int traces = 0;
  for (long y = checked.top; y < checked.bottom; ++y)
    for (long x = checked.left; x < checked.right; ++x) {
      const POINT at{x, y};
      if (std::none_of(covered.begin(), covered.end(), [&](const RECT& r) { return PtInRect(&r, at) != 0; }))
        traces += screen.At(x, y) != background;
    }
  return traces;
}

// Where a text is drawn in an area: pixels that differ from the area's background.
class InkMask {
 public:
  // The pixels of `area` of the screen that differ from the area's most common colour.
  static InkMask OfScreen(const WindowPicture& screen, const RECT& area) {
    const uint32_t background = MostCommonColour(screen, area);
    InkMask mask(area.right - area.left, area.bottom - area.top);
    for (int y = 0; y < mask.height_; ++y)
      for (int x = 0; x < mask.width_; ++x)
        mask.Set(x, y, screen.At(area.left + x, area.top + y) != background);
    return mask;
  }

  // The text as a text display paints it into an area of the size: one line, centred, in the
  // default font of the controls.
  static InkMask OfText(const std::string& text, SIZE size) {
    const DrawnText drawn = DrawnText::Of(text, GetStockObject(DEFAULT_GUI_FONT), size,
                                          DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    InkMask mask(size.cx, size.cy);
    for (int y = 0; y < drawn.size.cy; ++y)
      for (int x = 0; x < drawn.size.cx; ++x)
        mask.Set(x, y, drawn.Ink(x, y));
    return mask;
  }

  int Count() const { return static_cast<int>(std::count(set_.begin(), set_.end(), true)); }

  // The pixels in which two masks differ once their inks' corners are laid on each other.
  int Differences(const InkMask& other) const {
    const RECT mine = Box();
    const RECT theirs = other.Box();
    const int width = std::max(mine.right - mine.left, theirs.right - theirs.left);
    const int height = std::max(mine.bottom - mine.top, theirs.bottom - theirs.top);
    int differences = 0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        differences += At(mine.left + x, mine.top + y) != other.At(theirs.left + x, theirs.top + y);
    return differences;
  }

 private:
  InkMask(int width, int height)
      : width_(std::max(width, 0)), height_(std::max(height, 0)), set_(static_cast<size_t>(width_) * height_) {}
  void Set(int x, int y, bool ink) { set_[static_cast<size_t>(y) * width_ + x] = ink; }
  bool At(int x, int y) const {
    return x >= 0 && y >= 0 && x < width_ && y < height_ && set_[static_cast<size_t>(y) * width_ + x];
  }
  // The smallest rectangle holding all the ink (empty without ink).
  RECT Box() const {
    RECT box{width_, height_, 0, 0};
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x)
        if (At(x, y))
          box = RECT{std::min<long>(box.left, x), std::min<long>(box.top, y), std::max<long>(box.right, x + 1),
                     std::max<long>(box.bottom, y + 1)};
    return box.right > box.left ? box : RECT{};
  }

  int width_;
  int height_;
  std::vector<bool> set_;
};

// The display's client area on the screen shows the text as the display paints it (a few
// pixels of rounding aside); only the part inside the window that holds the display is seen.
::testing::AssertionResult ShowsText(HWND display, const std::string& text) {
  RECT client{};
  GetClientRect(display, &client);
  RECT seen = ScreenRect(display, client);
  if (HWND holder = GetParent(display)) {
    RECT holderClient{};
    GetClientRect(holder, &holderClient);
    const RECT inHolder = ScreenRect(holder, holderClient);
    IntersectRect(&seen, &seen, &inHolder);
  }
  const InkMask shown = InkMask::OfScreen(WindowPicture::OfDisplay(), seen);
  const InkMask expected = InkMask::OfText(text, SIZE{client.right, client.bottom});
  const int differences = shown.Differences(expected);
  if (expected.Count() > 0 && differences <= expected.Count() / 10)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the display's " << shown.Count() << " ink pixels differ in "
                                       << differences << " from the " << expected.Count() << " of \"" << text
                                       << "\"";
}

// The point of the pin drawn nearest above or below `at` (a screen point beside a symbol,
// where only pins are drawn on the white diagram), so that a click meets the pin as the user
// sees it; `at` when none is drawn there.
POINT OnDrawnPin(const WindowPicture& screen, POINT at) {
  constexpr int kReach = 8;
  constexpr uint32_t kBackground = 0xFFFFFF;
  for (int away = 0; away <= kReach; ++away)
    for (int y : {at.y + away, at.y - away})
      if (screen.At(at.x, y) != kBackground)
        return POINT{at.x, y};
  return at;
}

std::vector<std::string> ComponentNames(const std::string& path) {
  std::vector<std::string> names;
  for (const PlacedComponent& component : ReadPlacedDiagram(path).components)
    names.push_back(component.name);
  return names;
}

// When the file was last written (zero when there is no such file).
FILETIME LastWritten(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data);
  return data.ftLastWriteTime;
}

// The tool bar of a frame with the button of a command, and the button's place in it.
struct ToolbarButtonSearch {
  int command;
  HWND bar;
  int index;
};

BOOL CALLBACK MatchToolbarButton(HWND window, LPARAM data) {
  auto* search = reinterpret_cast<ToolbarButtonSearch*>(data);
  char name[64] = {};
  GetClassNameA(window, name, sizeof name);
  DWORD_PTR index = static_cast<DWORD_PTR>(-1);
  if (std::string(name) != kToolbarClass || !IsWindowVisible(window) ||
      !SendMessageTimeoutA(window, TB_COMMANDTOINDEX, search->command, 0, SMTO_ABORTIFHUNG, 30000, &index) ||
      static_cast<int>(index) < 0)
    return TRUE;
  search->bar = window;
  search->index = static_cast<int>(index);
  return FALSE;
}

// Whether the tool-bar button of the command is enabled; false when no tool bar shows it.
bool ToolbarButtonEnabled(HWND frame, int command) {
  ToolbarButtonSearch search{command, nullptr, -1};
  EnumChildWindows(frame, MatchToolbarButton, reinterpret_cast<LPARAM>(&search));
  DWORD_PTR enabled = 0;
  return search.bar && SendMessageTimeoutA(search.bar, TB_ISBUTTONENABLED, command, 0, SMTO_ABORTIFHUNG, 30000,
                                           &enabled) &&
         enabled != 0;
}

// The run view as the tool bar shows it: its own button greyed, the user-interface view's
// button offered to go back.
bool ToolbarShowsRunView(HWND frame) {
  return !ToolbarButtonEnabled(frame, IDC_VIEW_RUN) && ToolbarButtonEnabled(frame, IDC_VIEW_USER_INTERFACE);
}

// A click on a control of a program's window where the control shows on the screen. A window
// of another program in front of that point (the development environment's frame, while a
// started program settles) would take the click, and a click on its tool bar's "open" button
// opens its file box: the program's window is brought to the front first, as a user does from
// the task bar, and the covering window is said.
template <class Program>
void ClickShown(const Program& program, HWND control) {
  const POINT centre = CentreOnScreen(control);
  const auto shown = [&] {
    HWND there = WindowFromPoint(centre);
    return there == control || IsChild(control, there) ? control : nullptr;
  };
  if (!shown()) {
    HWND there = WindowFromPoint(centre);
    std::printf("another window lies over the control: %s; the program's window is brought to the front\n",
                there ? DescribeWindow(GetAncestor(there, GA_ROOT)).c_str() : "none");
    HWND window = GetAncestor(control, GA_ROOT);
    SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetForegroundWindow(window);
    EXPECT_NE(program.WaitFor(shown, kStepWait), nullptr)
        << "the control still lies under " << DescribeWindow(GetAncestor(WindowFromPoint(centre), GA_ROOT));
  }
  Click(centre);
}

// The greeting used in a program's shown application window: the name typed into its edit
// field, its button clicked, its display read; the display once it shows the greeting, else
// null.
template <class Program>
HWND Greet(const Program& program, HWND window) {
  HWND edit = FindChild(window, kEditClass);
  HWND button = FindChild(window, kButtonClass);
  HWND display = FindChild(window, kTextDisplayClass);
  EXPECT_TRUE(edit && button && display) << "controls in the application window:" << ChildClasses(window);
  if (!edit || !button || !display)
    return nullptr;
  // What the field still shows (a diagram saved after a run keeps its text) is taken back
  // from its end first. Keys that did not reach the field (the click did not give it the
  // focus) leave its text: the user clicks into it once more.
  constexpr int kClearings = 2;
  for (int clearing = 0; clearing < kClearings; ++clearing) {
    ClickShown(program, edit);
    PressKey(VK_END);
    for (size_t left = WindowTextOf(edit).size(); left > 0; --left)
      PressKey(VK_BACK);
    if (program.WaitFor([&] { return WindowTextOf(edit).empty() ? edit : nullptr; }, kStepWait / 4))
      break;
    std::printf("the edit field still shows \"%s\" after its text was taken back%s\n", WindowTextOf(edit).c_str(),
                clearing + 1 < kClearings ? "; clicked into it again" : "");
  }
  TypeText(kTypedName);
  if (!program.WaitFor([&] { return WindowTextOf(edit) == kTypedName ? edit : nullptr; }, kStepWait)) {
    ADD_FAILURE() << "typed into the edit field, it shows \"" << WindowTextOf(edit) << "\"";
    return nullptr;
  }
  ClickShown(program, button);
  return program.WaitFor([&] { return ShowsText(display, kGreeting) ? display : nullptr; }, kStepWait);
}

// Whether a process runs from the executable file of the name.
bool ProcessRunsFrom(const std::string& executable) {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE)
    return false;
  PROCESSENTRY32 entry{};
  entry.dwSize = sizeof entry;
  bool found = false;
  for (BOOL more = Process32First(snapshot, &entry); more && !found; more = Process32Next(snapshot, &entry))
    found = lstrcmpiA(entry.szExeFile, executable.c_str()) == 0;
  CloseHandle(snapshot);
  return found;
}

// A fresh folder for the files of the journey.
std::string JourneyFolder() {
  char temp[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, temp);
  const std::string folder = std::string(temp) + "tolq_journey\\";
  CreateDirectoryA(folder.c_str(), nullptr);
  for (const char* name : {"GrussFenster.wvr", "Gruss.wvr", "Gruss.exe"})
    DeleteFileA((folder + name).c_str());
  return folder;
}

class JourneyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A user's first start on a machine as installed: no settings of the user's own, the
    // standard registers listed by the registration.
    RegDeleteTreeA(HKEY_CURRENT_USER, SettingsRoot().c_str());
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, SettingsRoot().c_str());
    ASSERT_TRUE(InstallStandardRegisters(ReadStandardRegisterList()));
  }
  void TearDown() override {
    if (HasFailure())
      SaveScreen("journey_failure.bmp");
    program_.End();
    RegDeleteTreeA(HKEY_CURRENT_USER, SettingsRoot().c_str());
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, SettingsRoot().c_str());
  }

  // Starts the program and sends the start-up picture away with a key; the frame.
  HWND StartProgram() {
    if (!program_.Start(""))
      return nullptr;
    HWND frame = program_.WaitFor([&] { return FindProcessWindow(program_.Id(), kFrameClass); }, kStartWait);
    if (program_.WaitFor([&] { return FindProcessWindow(program_.Id(), kStartupPopupClass); }, 5000))
      PressKey(VK_SPACE);
    program_.WaitFor([&] { return FindProcessWindow(program_.Id(), kStartupPopupClass) ? nullptr : frame; },
                     kStepWait);
    return frame;
  }

  HWND Client(HWND frame) const { return GetDlgItem(frame, kMdiClientId); }
  static int ViewCount(HWND client) {
    int count = 0;
    for (HWND child = client ? GetWindow(client, GW_CHILD) : nullptr; child; child = GetWindow(child, GW_HWNDNEXT))
      ++count;
    return count;
  }
  // An option of the program's menus ("SaveDesktop", "ToolTips") as the program wrote it, or -1.
  static int OptionSetting(const char* name) {
    DWORD value = 0;
    DWORD size = sizeof value;
    if (RegGetValueA(HKEY_CURRENT_USER, SettingsRoot().c_str(), name, RRF_RT_REG_DWORD, nullptr, &value, &size) !=
        ERROR_SUCCESS)
      return -1;
    return static_cast<int>(value);
  }

  HWND WaitForView(HWND frame, const std::string& title) {
    return program_.WaitFor([&] { return FindViewTitled(Client(frame), title); }, kStepWait);
  }

  HWND WaitForWindow(const char* className) {
    return program_.WaitFor([&] { return FindProcessWindow(program_.Id(), className); }, kStepWait);
  }

  // "Ansicht" > "Modan-Tooltips" chosen by its keys until the option is `on`; false when it
  // did not come.
  bool SwitchTooltips(HWND frame, bool on) {
    const int wanted = on ? 1 : 0;
    return ChooseFromMenu(
               frame, [] { PressKey('A', VK_MENU); }, 'T',
               [&] { return OptionSetting("ToolTips") == wanted ? frame : nullptr; }) != nullptr;
  }

  // The text of the program's tooltip shown on the screen once it is `expected`, the pointer
  // moved to rest at `at` (a screen point); else the text it showed last ("" when none showed).
  std::string TooltipAt(POINT at, const std::string& expected) {
    constexpr int kApproach = 3;  // the pointer comes from beside the point, as a hand's does
    MoveMouse(POINT{at.x - kApproach, at.y - kApproach});
    MoveMouse(at);
    std::string shown;
    program_.WaitFor(
        [&] {
          HWND tip = FindProcessWindow(program_.Id(), kTooltipClass, ShownOnScreen);
          shown = tip ? WindowTextOf(tip) : "";
          return shown == expected ? tip : nullptr;
        },
        kStepWait);
    return shown;
  }

  // A common file box of the program once it answers with its texts.
  HWND WaitForFileBox() {
    return program_.WaitFor(
        [&] {
          HWND box = FindProcessWindow(program_.Id(), kDialogClass);
          return box && FileBoxNameField(box) && !WindowTextOf(GetDlgItem(box, IDCANCEL)).empty() ? box : nullptr;
        },
        kStepWait);
  }

  // Opens a menu and chooses the item by its key (see the free function).
  template <class Open, class Done>
  HWND ChooseFromMenu(HWND frame, Open open, WORD key, Done done) {
    return tolq::testing::ChooseFromMenu(program_, frame, open, key, done);
  }
  // An item of the frame's "Datei" menu, chosen by its key.
  template <class Done>
  HWND ChooseFromFileMenu(HWND frame, WORD key, Done done) {
    return ChooseFromMenu(frame, [] { PressKey('D', VK_MENU); }, key, done);
  }

  // A placed component's property sheet, opened from its context menu by "Eigenschaften", the
  // first item of the component's own submenu; the sheet once it shows its pages, or null.
  HWND OpenPropertySheet(HWND diagram, POINT at) {
    return ChooseComponentCommand(program_, diagram, at, [&] {
      HWND box = FindProcessWindow(program_.Id(), kDialogClass);
      return box && FindChild(box, kTabClass) ? box : nullptr;
    });
  }

  // A text operation's property sheet; the function chosen by the key of its initial in the
  // list (which has the focus), and the sheet's second page, which the choice adds, shown; the
  // sheet, or null.
  HWND ChooseTextFunction(HWND diagram, POINT at, WORD initial, const std::string& function) {
    HWND sheet = OpenPropertySheet(diagram, at);
    if (!sheet || !program_.WaitFor([&] { return FindChild(sheet, "ComboBox"); }, kStepWait))
      return nullptr;
    HWND pages = FindChild(sheet, kTabClass);
    Sleep(kInputPause);
    PressKey(initial);
    if (!pages || !program_.WaitFor([&] { return TabCount(pages) == 2 ? pages : nullptr; }, kStepWait))
      return nullptr;
    EXPECT_EQ(TabText(pages, 1), function);
    Click(CentreOnScreen(pages, TabRect(pages, 1)));
    return sheet;
  }

  // The sheet confirmed with its "OK" button; true once it has closed.
  bool ConfirmSheet(HWND sheet) { return CloseSheetWith(program_, sheet, IDOK); }

  // A wire drawn from the pin at `from` to the pin at `to` (view-0 points of the diagram's
  // window): a click on each, the mouse moved between them.
  void DrawWire(HWND diagram, POINT from, POINT to) {
    // A tooltip still on the screen (fading out under load after the tips were switched off)
    // would cover the pin and take the click.
    program_.WaitFor([&] { return FindProcessWindow(program_.Id(), kTooltipClass, ShownOnScreen) ? nullptr : diagram; },
                     kStepWait);
    ClientToScreen(diagram, &from);
    ClientToScreen(diagram, &to);
    const WindowPicture screen = WindowPicture::OfDisplay();
    from = OnDrawnPin(screen, from);
    to = OnDrawnPin(screen, to);
    Click(from);
    MoveMouse(POINT{(from.x + to.x) / 2, (from.y + to.y) / 2});
    MoveMouse(to);
    Click(to);
    PressKey(VK_ESCAPE);  // a wire left unfinished (a missed pin) would hold the cursor in the view
    SendMessageTimeoutA(diagram, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, kStepWait, nullptr);
  }

  // The diagram window active in the frame's client area.
  // "Optionen" of the structure window, its box "Elementare ..." checked and confirmed by
  // clicks; the frame once the box is gone (null when a step did not come). The structure
  // window is kept in structure_.
  HWND ShowElementaryComponentsInTree(HWND frame) {
    HWND options = FindChildShowing(frame, "Optionen");
    if (!options)
      return nullptr;
    structure_ = GetParent(options);
    Click(CentreOnScreen(options));
    HWND box = program_.WaitFor(
        [&] {
          HWND dialog = FindProcessWindow(program_.Id(), kDialogClass);
          return dialog && GetDlgItem(dialog, IDC_TREE_SHOW_ELEMENTARY) ? dialog : nullptr;
        },
        kStepWait);
    if (!box)
      return nullptr;
    HWND elementary = GetDlgItem(box, IDC_TREE_SHOW_ELEMENTARY);
    if (SendMessageA(elementary, BM_GETCHECK, 0, 0) != BST_CHECKED)
      Click(CentreOnScreen(elementary));
    if (!program_.WaitFor([&] { return SendMessageA(elementary, BM_GETCHECK, 0, 0) == BST_CHECKED ? box : nullptr; },
                          kStepWait))
      return nullptr;
    Click(CentreOnScreen(GetDlgItem(box, IDOK)));
    return program_.WaitFor([&] { return IsWindow(box) ? nullptr : frame; }, kStepWait);
  }

  HWND ActiveView(HWND frame) const { return ActiveDocumentWindow(frame, kStepWait); }

  // A click on the button of the command in the frame's tool bars; false when no tool bar
  // shows it.
  bool ClickToolbarButton(HWND frame, int command) {
    ToolbarButtonSearch search{command, nullptr, -1};
    EnumChildWindows(frame, MatchToolbarButton, reinterpret_cast<LPARAM>(&search));
    if (!search.bar)
      return false;
    RemoteMemory remote(ProcessOf(search.bar), sizeof(RECT));
    RECT button{};
    DWORD_PTR ok = 0;
    SendMessageTimeoutA(search.bar, TB_GETITEMRECT, search.index, reinterpret_cast<LPARAM>(remote.Address()),
                        SMTO_ABORTIFHUNG, 30000, &ok);
    if (!ok || !remote.Read(&button, sizeof button) || IsRectEmpty(&button))
      return false;
    Click(CentreOnScreen(search.bar, button));
    return true;
  }

  // The greeting's controls arranged in the user-interface view of the active diagram, shown by
  // the tool bar button "Bedienoberfläche", so that all lie in the application window: each
  // dragged by its middle to its place in the window (the text display lay beyond the window's
  // right edge where it was dropped). The window once every control lies inside it, or null.
  HWND ArrangeControlsInWindow(HWND frame) {
    constexpr DWORD kHold = 1500;  // the view takes a press it is passed later than the press
    constexpr int kSteps = 8;
    struct Place {
      const char* className;
      POINT corner;  // in the window
    };
    const Place places[] = {{kEditClass, {8, 34}}, {kButtonClass, {8, 104}}, {kTextDisplayClass, {94, 34}}};
    HWND diagram = ActiveView(frame);
    if (!ClickToolbarButton(frame, IDC_VIEW_USER_INTERFACE))
      return nullptr;
    HWND view = program_.WaitFor(
        [&] {
          HWND active = ActiveView(frame);
          return active != diagram && FindChild(active, kApplicationWindowClass) ? active : nullptr;
        },
        kStepWait);
    if (!view)
      return nullptr;
    HWND window = FindChild(view, kApplicationWindowClass);
    RECT area{};
    GetWindowRect(window, &area);
    std::vector<HWND> controls;
    std::vector<RECT> leftPlaces;  // on the screen
    const auto inWindow = [&](HWND control) {
      RECT shown{};
      RECT covered{};
      GetWindowRect(control, &shown);
      return IntersectRect(&covered, &area, &shown) && EqualRect(&covered, &shown);
    };
    // Near its place: within the raster the drop snaps to.
    constexpr int kNearPlace = 12;
    const auto atPlace = [&](HWND control, const Place& place) {
      RECT shown{};
      GetWindowRect(control, &shown);
      return inWindow(control) && std::abs(shown.left - (area.left + place.corner.x)) <= kNearPlace &&
             std::abs(shown.top - (area.top + place.corner.y)) <= kNearPlace;
    };
    for (const Place& place : places) {
      HWND control = FindChild(view, place.className);
      EXPECT_NE(control, nullptr) << place.className << ChildClasses(view);
      if (!control)
        return nullptr;
      controls.push_back(control);
      RECT shown{};
      GetWindowRect(control, &shown);
      leftPlaces.push_back(shown);
      // A drag the loaded program took only in part leaves the control short of its place
      // (or where it was): the user, who sees that, drags it from there once more.
      constexpr int kDrags = 3;
      for (int drag = 0; drag < kDrags; ++drag) {
        GetWindowRect(control, &shown);
        const POINT from{(shown.left + shown.right) / 2, (shown.top + shown.bottom) / 2};
        const POINT to{area.left + place.corner.x + (shown.right - shown.left) / 2,
                       area.top + place.corner.y + (shown.bottom - shown.top) / 2};
        MoveMouse(from);
        PressButton(MouseButton::kLeft);
        Sleep(kHold);
        for (int step = 1; step <= kSteps; ++step)
          MoveMouse(POINT{from.x + (to.x - from.x) * step / kSteps, from.y + (to.y - from.y) * step / kSteps});
        Sleep(kHold);
        ReleaseButton(MouseButton::kLeft);
        Sleep(kHold);
        SendMessageTimeoutA(view, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, kStepWait, nullptr);
        if (program_.WaitFor([&] { return atPlace(control, place) ? control : nullptr; }, kStepWait / 6))
          break;
        GetWindowRect(control, &shown);
        std::printf("%s at %ld,%ld after the drag, not at %ld,%ld%s\n", place.className, shown.left, shown.top,
                    area.left + place.corner.x, area.top + place.corner.y, drag + 1 < kDrags ? "; dragged again" : "");
      }
    }
    HWND arranged = program_.WaitFor(
        [&] { return std::all_of(controls.begin(), controls.end(), inWindow) ? window : nullptr; }, kStepWait);
    if (!arranged)
      return nullptr;
    // Where the controls were dragged from, outside the window, the view's background shows
    // again at once: no image of a control and no selection frame stays there.
    RECT client{};
    GetClientRect(view, &client);
    const RECT seen = ScreenRect(view, client);
    std::vector<RECT> covered{area};
    for (HWND control : controls) {
      RECT shown{};
      GetWindowRect(control, &shown);
      covered.push_back(shown);
    }
    for (RECT& r : covered)
      InflateRect(&r, kMarkMargin, kMarkMargin);  // the selection frame around the moved control
    MoveMouse(kOutOfTheWay);  // the pointer is part of the screen's picture
    int traces = -1;
    EXPECT_NE(program_.WaitFor(
                  [&] {
                    const WindowPicture screen = WindowPicture::OfDisplay();
                    traces = 0;
                    for (const RECT& left : leftPlaces)
                      traces += TracePixels(screen, left, seen, covered);
                    return traces == 0 ? window : nullptr;
                  },
                  kStepWait),
              nullptr)
        << traces << " pixels of the places the controls left differ from the view's background";
    return arranged;
  }

  // A test run in the run view, which its tool bar button "Laufzeitansicht" shows and starts:
  // the application window opens on the screen with the greeting's controls in it and greets
  // (the screen's picture then saved under the name); then the run is stopped with F10 and the
  // diagram shown again through the user-interface view, which takes the window back.
  void RunGreeting(HWND frame, const char* picture) {
    ASSERT_TRUE(ClickToolbarButton(frame, IDC_VIEW_RUN));
    HWND window = WaitForSettledApplicationWindow(program_, kStartWait);
    ASSERT_NE(window, nullptr) << ShownWindows(program_.Id());
    EXPECT_NE(program_.WaitFor([&] { return ToolbarShowsRunView(frame) ? frame : nullptr; }, kStepWait), nullptr)
        << "the tool bar does not show the run view";
    HWND display = Greet(program_, window);
    SaveScreen(picture);
    ASSERT_NE(display, nullptr) << ShowsText(FindChild(window, kTextDisplayClass), kGreeting).message();
    PressKey(VK_F10);
    // The run stopped, the field keeps its keys: Ctrl+A opens nothing of the frame (its short
    // cut adds an output to the diagram).
    HWND edit = FindChild(window, kEditClass);
    ASSERT_NE(edit, nullptr) << ChildClasses(window);
    Click(CentreOnScreen(edit));
    PressKey('A', VK_CONTROL);
    SendMessageTimeoutA(frame, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, kStepWait, nullptr);
    EXPECT_EQ(FindProcessWindow(program_.Id(), kDialogClass), nullptr) << ShownWindows(program_.Id());
    // Stopped, the diagram takes nothing from its controls: another name typed and the button
    // clicked leave the greeting as it was.
    TypeText("X");
    EXPECT_NE(program_.WaitFor(
                  [&] {
                    const std::string text = WindowTextOf(edit);
                    return !text.empty() && text.back() == 'X' ? edit : nullptr;
                  },
                  kStepWait),
              nullptr)
        << "typed into the stopped run's field, it shows \"" << WindowTextOf(edit) << "\"";
    ClickShown(program_, FindChild(window, kButtonClass));
    SendMessageTimeoutA(frame, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, kStepWait, nullptr);
    EXPECT_TRUE(ShowsText(display, kGreeting));
    ASSERT_TRUE(ClickToolbarButton(frame, IDC_VIEW_USER_INTERFACE));
    EXPECT_NE(program_.WaitFor(
                  [&] {
                    return FindProcessWindow(program_.Id(), kApplicationWindowClass, ShownOnScreen) ? nullptr : frame;
                  },
                  kStepWait),
              nullptr)
        << ShownWindows(program_.Id());
    ASSERT_TRUE(ClickToolbarButton(frame, IDC_VIEW_DIAGRAM));
  }

  // A stand-in window once the program has ended (null while it runs); a question whether to
  // save a changed diagram is answered "Nein" with a click.
  HWND Ended() const {
    constexpr DWORD kPoll = 100;
    const DWORD start = GetTickCount();
    while (program_.Running() && GetTickCount() - start < kStepWait) {
      HWND box = FindProcessWindow(program_.Id(), kDialogClass);
      if (HWND no = box ? GetDlgItem(box, IDNO) : nullptr; no && IsWindowVisible(no)) {
        Click(CentreOnScreen(no));
        program_.WaitFor([&] { return IsWindow(box) ? nullptr : GetDesktopWindow(); }, kStepWait);
      }
      Sleep(kPoll);
    }
    return program_.Running() ? nullptr : GetDesktopWindow();
  }

  // A box of the development environment's that is open while another program is used, for
  // the output of a failure.
  void SayIdeBox(const char* when) const {
    HWND box = FindProcessWindow(program_.Id(), kDialogClass);
    std::printf("IDE %s: box %s\n", when, box ? DescribeWindow(box).c_str() : "none");
  }

  // The frame brought to the front by a click on its status bar (the display has no window
  // manager to draw, and take clicks on, the title bar of a top-level window); the frame once
  // it is the foreground window, or null.
  HWND BringToFront(HWND frame) {
    HWND status = FindWindowExA(frame, nullptr, STATUSCLASSNAMEA, nullptr);
    if (!status)
      return nullptr;
    // A click that came while the program still settled after the other program had gone may
    // activate nothing; the user clicks again.
    constexpr int kClicks = 3;
    for (int click = 0; click < kClicks; ++click) {
      // A box of the program that the journey did not open would keep the frame disabled: it
      // is said, kept as a picture and cancelled, as a user would.
      if (HWND box = FindProcessWindow(program_.Id(), kDialogClass); box && IsWindowVisible(box)) {
        std::printf("a box the journey did not open: %s\n", DescribeWindow(box).c_str());
        SaveScreen("journey_box.bmp");
        PostMessageA(box, WM_COMMAND, IDCANCEL, 0);
        program_.WaitFor([&] { return IsWindow(box) ? nullptr : frame; }, kStepWait / kClicks);
      }
      Click(CentreOnScreen(status));
      if (program_.WaitFor([&] { return GetForegroundWindow() == frame ? frame : nullptr; }, kStepWait / kClicks))
        return frame;
    }
    return nullptr;
  }

  // A point of the window's title bar, where a click activates it.
  static POINT CaptionOf(HWND window) {
    RECT area{};
    GetWindowRect(window, &area);
    return POINT{(area.left + area.right) / 2, area.top + GetSystemMetrics(SM_CYCAPTION) / 2};
  }

  StagedProgram program_;
  const std::string folder_ = JourneyFolder();
  HWND structure_ = nullptr;  // the structure window, once the journey used it
  const std::string subDiagram_ = folder_ + "GrussFenster.wvr";
  const std::string savedDiagram_ = folder_ + "Gruss.wvr";
  const std::string builtProgram_ = folder_ + "Gruss.exe";
};

TEST_F(JourneyTest, FromAnEmptyDiagramToARunningApplication) {
  HWND frame = nullptr;
  HWND tabs = nullptr;
  {
    StepClock clock("1 start, new diagram, registers");
    frame = StartProgram();
    ASSERT_NE(frame, nullptr);
    // "Datei" > "Neu" from the keyboard; the template chooser proposes the default template.
    HWND chooser = ChooseFromFileMenu(frame, 'N', [&] { return WaitForFileBox(); });
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(WindowTextOf(FileBoxNameField(chooser)), "noname.wvr");
    PressKey(VK_RETURN);
    ASSERT_NE(WaitForView(frame, "noname01.wvr"), nullptr) << ViewTitles(Client(frame));
    // "Ausgang hinzufügen" (Strg+A in the new diagram) goes again at Esc, as at its "Abbruch".
    PressKey('A', VK_CONTROL);
    HWND addOutput =
        program_.WaitFor([&] { return FindShownDialog(program_.Id(), kAddOutputCaption); }, kStepWait);
    ASSERT_NE(addOutput, nullptr) << ShownWindows(program_.Id());
    PressKey(VK_ESCAPE);
    EXPECT_NE(program_.WaitFor([&] { return IsWindowVisible(addOutput) ? nullptr : frame; }, kStepWait), nullptr)
        << "Esc left \"" << kAddOutputCaption << "\" open";

    // The palette's context menu on its only (empty) tab: "&Standardregister laden" gives a
    // tab for every register the program directory lists.
    tabs = FindChild(frame, kTabClass);
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(TabCount(tabs), 1);
    const POINT tab = CentreOnScreen(tabs, TabRect(tabs, 0));
    const int registerCount = static_cast<int>(ReadStandardRegisterList().files.size());
    ASSERT_NE(ChooseFromMenu(
                  frame, [&] { Click(tab, MouseButton::kRight); }, 'S',
                  [&] { return TabCount(tabs) == registerCount ? tabs : nullptr; }),
              nullptr)
        << TabCount(tabs) << " tabs";
    for (const char* title : {kTextRegister, kControlsRegister, kWindowRegister})
      EXPECT_GE(FindTab(tabs, title), 0) << title;
    // The tabs in the strip's width are seen on the display (the others scroll in): each shows
    // the face colour of the controls somewhere (a part of the frame that is never drawn shows
    // only the bare display).
    const WindowPicture screen = WindowPicture::OfDisplay();
    RECT strip{};
    GetClientRect(tabs, &strip);
    if (HWND arrows = FindWindowExA(tabs, nullptr, "msctls_updown32", nullptr); arrows && IsWindowVisible(arrows)) {
      RECT covered{};
      GetWindowRect(arrows, &covered);
      MapWindowPoints(nullptr, tabs, reinterpret_cast<POINT*>(&covered), 2);
      strip.right = covered.left;   // the arrows scroll the rest of the tabs in
    }
    int shown = 0;
    for (int index = 0; index < registerCount; ++index) {
      const RECT tab = TabRect(tabs, index);
      if (IsRectEmpty(&tab) || tab.right > strip.right)
        continue;   // scrolled out of the strip
      ++shown;
      EXPECT_GT(screen.Count(PictureColour(GetSysColor(COLOR_BTNFACE)), ScreenRect(tabs, tab)), 0) << TabText(tabs, index);
    }
    EXPECT_GE(shown, 1) << "tabs within the strip";
    SaveScreen("journey_1_registers.bmp");
  }
  {
    StepClock clock("2 build the program");
    // A second new diagram; from the registers an edit field, a push button, a text display,
    // two text operations and the application window the controls show in, each dragged onto
    // it.
    ASSERT_NE(ChooseFromFileMenu(frame, 'N', [&] { return WaitForFileBox(); }), nullptr);
    PressKey(VK_RETURN);
    HWND diagram = WaitForView(frame, "noname02.wvr");
    ASSERT_NE(diagram, nullptr) << ViewTitles(Client(frame));
    struct Placing {
      const char* tab;
      const char* component;  // its name in the register
      POINT at;               // in the diagram's window
    };
    constexpr size_t kWindowPlacing = 5;
    const Placing placings[] = {
        {kControlsRegister, kTextboxName, {80, 60}},      {kControlsRegister, kButtonName, {80, 140}},
        {kControlsRegister, kTextDisplayName, {380, 100}}, {kTextRegister, kTextOperationName, {200, 40}},
        {kTextRegister, kTextOperationName, {230, 120}},   {kWindowRegister, kWindowName, {380, 200}},
    };
    for (const Placing& placing : placings)
      ASSERT_TRUE(DragFromRegister(program_, tabs, placing.tab, placing.component, diagram, placing.at, kStepWait));

    // The first text operation gives the constant text "Hallo ", the second joins two texts
    // without a separator (as its page proposes).
    HWND constant = ChooseTextFunction(diagram, placings[3].at, 'K', "Konstanter Text");
    ASSERT_NE(constant, nullptr);
    HWND constantText = program_.WaitFor([&] { return FindChild(constant, "Edit"); }, kStepWait);
    ASSERT_NE(constantText, nullptr);
    TypeIntoField(constantText, kConstantText);
    EXPECT_NE(program_.WaitFor([&] { return WindowTextOf(constantText) == kConstantText ? constantText : nullptr; },
                               kStepWait),
              nullptr)
        << WindowTextOf(constantText);
    ASSERT_TRUE(ConfirmSheet(constant));
    HWND join = ChooseTextFunction(diagram, placings[4].at, 'T', kJoinName);
    ASSERT_NE(join, nullptr);
    ASSERT_TRUE(ConfirmSheet(join));
    // The application window set to open on the whole screen: "als Vollbild öffnen" on the
    // sheet's page "Weitere Eigenschaften".
    HWND windowSheet = OpenPropertySheet(diagram, placings[kWindowPlacing].at);
    ASSERT_NE(windowSheet, nullptr) << ShownWindows(program_.Id());
    {
      HWND pages = FindChild(windowSheet, kTabClass);
      const int more = FindTab(pages, kMorePropertiesPage);
      ASSERT_GE(more, 0) << kMorePropertiesPage;
      Click(CentreOnScreen(pages, TabRect(pages, more)));
      HWND fullScreen = program_.WaitFor([&] { return FindChildShowing(windowSheet, kFullScreenBox); }, kStepWait);
      ASSERT_NE(fullScreen, nullptr) << kFullScreenBox;
      Click(CentreOnScreen(fullScreen));
      EXPECT_NE(program_.WaitFor(
                    [&] {
                      DWORD_PTR state = BST_UNCHECKED;
                      SendMessageTimeoutA(fullScreen, BM_GETCHECK, 0, 0, SMTO_ABORTIFHUNG, kStepWait, &state);
                      return state == BST_CHECKED ? fullScreen : nullptr;
                    },
                    kStepWait),
                nullptr);
      ASSERT_TRUE(ConfirmSheet(windowSheet));
    }
    // The diagram's view made active again by a click on its title bar.
    Click(CaptionOf(diagram));
    ASSERT_NE(program_.WaitFor([&] { return ActiveView(frame) == diagram ? diagram : nullptr; }, kStepWait),
              nullptr);
    // The application window's component moved down by the mouse: where it stood, the view's
    // background shows again at once, without "Aktualisieren".
    {
      constexpr DWORD kHold = 1500;  // the view takes a press it is passed later than the press
      constexpr int kSteps = 8;
      constexpr int kMoveDown = 80;
      constexpr int kTraceBox = 10;  // half the side of a square within the symbol
      POINT from = placings[kWindowPlacing].at;  // where the component was dropped, its middle
      ClientToScreen(diagram, &from);
      MoveMouse(from);
      PressButton(MouseButton::kLeft);
      Sleep(kHold);
      for (int step = 1; step <= kSteps; ++step)
        MoveMouse(POINT{from.x, from.y + kMoveDown * step / kSteps});
      Sleep(kHold);
      ReleaseButton(MouseButton::kLeft);
      SendMessageTimeoutA(diagram, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, kStepWait, nullptr);
      MoveMouse(kOutOfTheWay);  // the pointer is part of the screen's picture
      RECT client{};
      GetClientRect(diagram, &client);
      const RECT seen = ScreenRect(diagram, client);
      const RECT left{from.x - kTraceBox, from.y - kTraceBox, from.x + kTraceBox, from.y + kTraceBox};
      int traces = -1;
      EXPECT_NE(program_.WaitFor(
                    [&] {
                      traces = TracePixels(WindowPicture::OfDisplay(), left, seen, {});
                      return traces == 0 ? diagram : nullptr;
                    },
                    kStepWait),
                nullptr)
          << traces << " pixels of the place the component left differ from the view's background; the status bar "
          << "shows the moved component at " << RemoteStatusText(FindWindowExA(frame, nullptr, STATUSCLASSNAMEA, nullptr),
                                                                 kStatusPaneRect);
      if (traces != 0)
        SaveScreen("journey_moved.bmp");
    }
    SaveScreen("journey_2_functions.bmp");

    // Saved as "GrussFenster.wvr" through "Datei" > "Speichern unter".
    HWND saveBox = ChooseFromFileMenu(frame, 'U', [&] { return WaitForFileBox(); });
    ASSERT_NE(saveBox, nullptr);
    TypeIntoField(FileBoxNameField(saveBox), subDiagram_);
    PressKey(VK_RETURN);
    ASSERT_NE(WaitForView(frame, subDiagram_), nullptr) << ViewTitles(Client(frame));
    EXPECT_EQ(ComponentNames(subDiagram_),
              (std::vector<std::string>{kTextboxName, kButtonName, kTextDisplayName, kConstantName, kJoinName,
                                        kWindowName}));

    // The wires, each drawn by a click on the output's pin and one on the input's, with the
    // places of the pins as the saved file gives them; then saved again.
    const PlacedDiagram placed = ReadPlacedDiagram(subDiagram_);
    ASSERT_EQ(placed.components.size(), std::size(placings));
    // Before, the user points at the push button and at its pin "Geklickt" to learn what they
    // are, while "Ansicht" > "Modan-Tooltips" has switched the tooltips on: the tooltip names
    // the component as its symbol does, then the pin. (Switched off again, the tips cover no
    // pin that the wiring looks for.)
    ASSERT_TRUE(SwitchTooltips(frame, true));
    {
      const PlacedPin* clicked = placed.components[kButton].Pin(kClickedPin, false);
      ASSERT_NE(clicked, nullptr) << PinPlaces(placed);
      MoveMouse(kOutOfTheWay);  // the pointer is part of the screen's picture
      POINT pin = clicked->at;
      ClientToScreen(diagram, &pin);
      pin = OnDrawnPin(WindowPicture::OfDisplay(), pin);
      POINT button = placed.components[kButton].centre;
      ClientToScreen(diagram, &button);
      EXPECT_EQ(TooltipAt(button, kButtonName), kButtonName);
      EXPECT_EQ(TooltipAt(pin, kClickedPinTooltip), kClickedPinTooltip);
      MoveMouse(kOutOfTheWay);
    }
    ASSERT_TRUE(SwitchTooltips(frame, false));
    const PlacedWire wires[] = {
        {kButton, kClickedPin, kTextbox, kSendTextPin},
        {kButton, kClickedPin, kConstant, kConstantPulsePin},
        {kConstant, kConstantTextPin, kJoin, kFirstTextPin},
        {kTextbox, kTextPin, kJoin, kSecondTextPin},
        {kJoin, kJoinedTextPin, kTextDisplay, kTextPin},
    };
    // The wires drawn and the diagram saved; a wire the saved diagram lacks is drawn once more,
    // as a user who sees it missing does (under load a click on a pin can come to nothing),
    // and said in the output.
    const auto drawAndSave = [&](const std::vector<PlacedWire>& drawn) {
      for (const PlacedWire& wire : drawn) {
        const PlacedPin* output = placed.components[wire.source].Pin(wire.output, false);
        const PlacedPin* input =
            placed.components[wire.target].Pin(wire.input, true, wire.input == kConstantPulsePin ? FORMAT_IMPULS : 0);
        ASSERT_TRUE(output && input) << wire;
        DrawWire(diagram, output->at, input->at);
      }
      const FILETIME before = LastWritten(subDiagram_);
      ASSERT_NE(ChooseFromFileMenu(frame, 'S',
                                   [&] {
                                     const FILETIME now = LastWritten(subDiagram_);
                                     return CompareFileTime(&before, &now) ? frame : nullptr;
                                   }),
                nullptr);
    };
    drawAndSave(std::vector<PlacedWire>(std::begin(wires), std::end(wires)));
    if (HasFatalFailure())
      return;
    std::vector<PlacedWire> missing;
    const std::vector<PlacedWire> saved = ReadPlacedDiagram(subDiagram_).wires;
    for (const PlacedWire& wire : wires)
      if (std::find(saved.begin(), saved.end(), wire) == saved.end())
        missing.push_back(wire);
    if (!missing.empty() && saved.size() + missing.size() == std::size(wires)) {
      for (const PlacedWire& wire : missing)
        std::printf("wire drawn again: %s\n", ::testing::PrintToString(wire).c_str());
      drawAndSave(missing);
      if (HasFatalFailure())
        return;
    }
    EXPECT_THAT(ReadPlacedDiagram(subDiagram_).wires, ::testing::UnorderedElementsAreArray(wires))
        << PinPlaces(placed);

    // In the first diagram an application window, and the greeting inserted as a component
    // beside it (its sub-diagram below the window): "Einfügen" > "Modan ..." by the menu's
    // keys right after the drop (the view it went into has the focus), the saved file chosen,
    // placed by a click. The views side by side first, so that a click reaches the first
    // diagram.
    ASSERT_NE(ChooseFromMenu(
                  frame, [] { PressKey('F', VK_MENU); }, 'N', [&] { return frame; }),
              nullptr);
    HWND main = WaitForView(frame, "noname01.wvr");
    ASSERT_NE(main, nullptr);
    SendMessageTimeoutA(frame, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, kStepWait, nullptr);
    Click(CentreOnScreen(main, RECT{kEmptyPlace.x, kEmptyPlace.y, kEmptyPlace.x, kEmptyPlace.y}));
    ASSERT_NE(program_.WaitFor([&] { return ActiveView(frame) == main ? main : nullptr; }, kStepWait), nullptr);
    ASSERT_TRUE(DragFromRegister(program_, tabs, kWindowRegister, kWindowName, main, kWindowPlace, kStepWait));
    SendMessageTimeoutA(frame, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, kStepWait, nullptr);
    HWND focus = nullptr;
    ASSERT_NE(program_.WaitFor(
                  [&] {
                    focus = FocusOf(frame);
                    return GetForegroundWindow() == frame && focus == main ? main : nullptr;
                  },
                  kStepWait),
              nullptr)
        << "focus in " << focus << " [" << ClassOf(focus) << " \"" << WindowTextOf(focus) << "\"] of ["
        << ClassOf(GetParent(focus)) << "], view " << main;
    HWND insertBox = ChooseFromMenu(
        frame, [] { PressKey('E', VK_MENU); }, 'M', [&] { return WaitForFileBox(); });
    ASSERT_NE(insertBox, nullptr) << ShownWindows(program_.Id());
    TypeIntoField(FileBoxNameField(insertBox), subDiagram_);
    PressKey(VK_RETURN);
    ASSERT_NE(program_.WaitFor([&] { return FindProcessWindow(program_.Id(), kDialogClass) ? nullptr : main; },
                               kStepWait),
              nullptr);
    SendMessageTimeoutA(frame, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, kStepWait, nullptr);
    POINT greeting = kGreetingPlace;
    ClientToScreen(main, &greeting);
    MoveMouse(POINT{greeting.x - 20, greeting.y - 20});
    Click(greeting);
    SendMessageTimeoutA(main, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, kStepWait, nullptr);
    SaveScreen("journey_2_program.bmp");

    // The program is the greeting's diagram: its controls lie on the level of its window, where
    // they show. A click on its view's title bar makes it the active one.
    HWND program = FindViewTitled(Client(frame), subDiagram_);
    ASSERT_NE(program, nullptr) << ViewTitles(Client(frame));
    Click(CaptionOf(program));
    ASSERT_NE(program_.WaitFor([&] { return ActiveView(frame) == program ? program : nullptr; }, kStepWait),
              nullptr);
    // The text display was dropped beyond the window's right edge: the controls are arranged
    // in the window.
    ASSERT_NE(ArrangeControlsInWindow(frame), nullptr) << ChildClasses(ActiveView(frame));
    SaveScreen("journey_2_interface.bmp");
  }
  {
    StepClock clock("3 test run");
    RunGreeting(frame, "journey_3_run.bmp");
    if (HasFatalFailure())
      return;
  }
  {
    StepClock clock("4 save as, close, open again");
    // Saved as "Gruss.wvr" through "Datei" > "Speichern unter", closed with Ctrl+F4, opened
    // again from the first recent file of "Datei": the same run greets the same.
    HWND saveBox = ChooseFromFileMenu(frame, 'U', [&] { return WaitForFileBox(); });
    ASSERT_NE(saveBox, nullptr);
    TypeIntoField(FileBoxNameField(saveBox), savedDiagram_);
    PressKey(VK_RETURN);
    HWND view = WaitForView(frame, savedDiagram_);
    ASSERT_NE(view, nullptr) << ViewTitles(Client(frame));
    SendMessageTimeoutA(frame, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, kStepWait, nullptr);
    // The structure tree lists every component of the saved diagram under its name, the
    // elementary ones (the controls, the window) once "Optionen" shows them, and the root the
    // saved name.
    ASSERT_NE(ShowElementaryComponentsInTree(frame), nullptr) << ShownWindows(program_.Id());
    const std::vector<std::string> listed = {"Gruss",        kTextboxName,  kButtonName, kTextDisplayName,
                                             kConstantName, kJoinName,     kWindowName};
    std::vector<std::string> shown;
    EXPECT_NE(program_.WaitFor(
                  [&] {
                    shown = RemoteTreeTexts(ShownTreeIn(structure_));
                    return shown == listed ? frame : nullptr;
                  },
                  kStepWait),
              nullptr)
        << ::testing::PrintToString(shown);
    SaveScreen("journey_4_tree.bmp");
    PressKey(VK_F4, VK_CONTROL);
    ASSERT_NE(program_.WaitFor([&] { return FindViewTitled(Client(frame), savedDiagram_) ? nullptr : frame; },
                               kStepWait),
              nullptr)
        << ViewTitles(Client(frame));
    ASSERT_NE(ChooseFromFileMenu(frame, '1', [&] { return FindViewTitled(Client(frame), savedDiagram_); }), nullptr)
        << ViewTitles(Client(frame));
    RunGreeting(frame, "journey_4_reopened.bmp");
    if (HasFatalFailure())
      return;
  }
  {
    StepClock clock("5 build and start the program");
    // "Datei" > "Applikation erstellen" > "Win32-Applikation ...": the program's name typed
    // into the target's box, the builder's report answered.
    HWND targetBox = ChooseFromMenu(
        frame,
        [&] {
          PressKey('D', VK_MENU);
          if (WaitForWindow(kMenuClass)) {
            Sleep(kInputPause);
            PressKey('E');
            program_.WaitFor([&] { return FindOtherMenu(program_.Id(), FindProcessWindow(program_.Id(), kMenuClass)); },
                             kStepWait);
          }
        },
        'W', [&] { return WaitForFileBox(); });
    ASSERT_NE(targetBox, nullptr) << ShownWindows(program_.Id());
    TypeIntoField(FileBoxNameField(targetBox), builtProgram_);
    PressKey(VK_RETURN);
    HWND report = program_.WaitFor(
        [&] {
          HWND box = FindProcessWindow(program_.Id(), kDialogClass);
          return box && GetDlgItem(box, kMessageBoxTextId) ? box : nullptr;
        },
        kStartWait);
    ASSERT_NE(report, nullptr) << ShownWindows(program_.Id());
    const SeenBox seen = ReadAndAnswerBox(report);
    std::printf("builder's report: %s: %s\n", seen.caption.c_str(), seen.text.c_str());
    ASSERT_NE(GetFileAttributesA(builtProgram_.c_str()), INVALID_FILE_ATTRIBUTES) << seen.text;

    // The program started on its own: its application window shows the greeting's controls
    // and greets; closed with Alt+F4 it ends with exit code 1 and leaves no process behind.
    ASSERT_TRUE(RestoreInstalledRuntimeKey());
    BuiltProgram built(builtProgram_);
    ASSERT_TRUE(built.Start());
    HWND window = WaitForSettledApplicationWindow(built, kStartWait);
    ASSERT_NE(window, nullptr) << ShownWindows(built.Id());
    SayIdeBox("before the greeting in the built program");
    HWND display = Greet(built, window);
    SayIdeBox("after the greeting in the built program");
    SaveScreen("journey_5_built.bmp");
    ASSERT_NE(display, nullptr) << ShowsText(FindChild(window, kTextDisplayClass), kGreeting).message();
    // Left alone, the program waits for its messages instead of spinning.
    constexpr DWORD kIdleSpan = 10000;
    constexpr double kMostIdleShare = 0.02;
    const double idle = built.CpuShareOver(kIdleSpan);
    EXPECT_GE(idle, 0.0) << "the program's times could not be read";
    EXPECT_LT(idle, kMostIdleShare) << "share of a core the idle program used";
    PressKey(VK_F4, VK_MENU);
    EXPECT_EQ(built.WaitForExit(kStepWait), kExitAfterClose);
    EXPECT_FALSE(ProcessRunsFrom("Gruss.exe"));
  }
  {
    StepClock clock("6 second start");
    // "Optionen" > "Desktop beim Beenden speichern" switched on, the program ended through
    // "Datei" > "Beenden" (the first diagram, never saved, given up) and started again: the
    // saved program is open again where it was left; closed, it is the first recent file of
    // "Datei", which opens it. The built program has gone: the frame is brought to the front
    // by a click, as a user does, before the keys.
    if (!BringToFront(frame))
      SaveScreen("journey_front.bmp");
    ASSERT_EQ(GetForegroundWindow(), frame)
        << "in front: " << DescribeWindow(GetForegroundWindow()) << ", the frame " << DescribeWindow(frame)
        << ", shown:" << ShownWindows(program_.Id());
    ASSERT_NE(ChooseFromMenu(
                  frame, [] { PressKey('O', VK_MENU); }, 'D',
                  [&] { return OptionSetting("SaveDesktop") == 1 ? frame : nullptr; }),
              nullptr);
    ASSERT_NE(ChooseFromFileMenu(frame, 'B', [&] { return Ended(); }), nullptr) << ShownWindows(program_.Id());
    frame = StartProgram();
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(WaitForView(frame, savedDiagram_), nullptr) << "desktop as it was left: " << ViewTitles(Client(frame));
    for (int open = ViewCount(Client(frame)); open > 0 && FindViewTitled(Client(frame), savedDiagram_); --open) {
      SendMessageTimeoutA(frame, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, kStepWait, nullptr);
      PressKey(VK_F4, VK_CONTROL);
      program_.WaitFor([&] { return ViewCount(Client(frame)) < open ? frame : nullptr; }, kStepWait);
    }
    ASSERT_EQ(FindViewTitled(Client(frame), savedDiagram_), nullptr) << ViewTitles(Client(frame));
    ASSERT_NE(ChooseFromFileMenu(frame, '1', [&] { return FindViewTitled(Client(frame), savedDiagram_); }), nullptr)
        << ViewTitles(Client(frame));
  }
}

}  // namespace
