// Bars, menus and hot keys in the running application window of a diagram of the program's
// windows, and a calendar: the parts and texts sent over the wires show in the real status bar
// and are answered; chosen menu items, clicked tool-bar buttons and pressed keys leave on the
// components' outputs; an image list wired to the tool bar gives its buttons their pictures; a
// day clicked on the running calendar is sent as its selection; the components' sheets apply
// and cancel.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>
#include <dlgs.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "components/ui/UiRes.h"
#include "testing/framework/DialogDriver.h"
#include "testing/framework/MessageBoxCapture.h"
#include "WiredComponents.h"

namespace {

using namespace tolq::testing;

// Pins of the status bar, counted as its element file counts them.
constexpr int kStatusSetParts = 7, kStatusSetPartText = 8, kStatusAskPartText = 9, kStatusPartText = 3;
constexpr char kStatusBarClass[] = "SORVAStatusbar";
constexpr char kApplicationWindowClass[] = "SORWindowClass";

// Data of the status bar's inputs.
struct IntArray {
  std::int32_t dimensions;
  const std::int32_t* sizes;
  const std::int32_t* elements;
};
struct PartText {
  std::int32_t part;
  PinString text;
};

// The shown application window of this thread; null when none is shown.
HWND ShownApplicationWindow() {
  struct Search {
    static BOOL CALLBACK Match(HWND top, LPARAM out) {
      char name[64] = {};
      GetClassNameA(top, name, sizeof name);
      if (lstrcmpA(name, kApplicationWindowClass) != 0 || !IsWindowVisible(top))
        return TRUE;
      *reinterpret_cast<HWND*>(out) = top;
      return FALSE;
    }
  };
  HWND found = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), Search::Match, reinterpret_cast<LPARAM>(&found));
  return found;
}

std::string PartTextOf(HWND bar, int index) { return ControlItemText(bar, SB_GETTEXTLENGTHA, SB_GETTEXTA, index); }

// The parts' widths sent to the status bar's parts input (fed by `source`).
void SendPartWidths(EngineInstance* instance, int source, const std::vector<std::int32_t>& widths) {
  const std::int32_t partCount = static_cast<std::int32_t>(widths.size());
  const IntArray parts{1, &partCount, widths.data()};
  tolq::testlib::SendNow(instance, source, &parts, sizeof parts);
  HostWindow::PumpPending();
}
// The text of the part (counted from 1) sent to the status bar's part-text input.
void SendPartText(EngineInstance* instance, int source, std::int32_t part, const char* text) {
  const PartText sent{part, {static_cast<std::int32_t>(std::strlen(text)), text}};
  tolq::testlib::SendNow(instance, source, &sent, sizeof sent);
  HostWindow::PumpPending();
}

class ApplicationBars : public WiredComponents {};

TEST_F(ApplicationBars, StatusBarInTheRunningApplicationWindowShowsAndAnswersItsParts) {
  MessageBoxCapture boxes;
  DocumentRecord* record = NewMaximisedDocument();
  ASSERT_NE(record, nullptr);
  EngineInstance* instance = record->instance;
  const int window = Place(record, "AppWindow2.gec", POINT{80, 60});
  const int status = Place(record, "StatusBar.gec", POINT{300, 140});
  ASSERT_GT(window, 0);
  ASSERT_GT(status, 0);
  Heard partText;
  Sink(instance, status, kStatusPartText, &partText, true);
  const int setParts = Source(instance, status, kStatusSetParts);
  const int setPartText = Source(instance, status, kStatusSetPartText);
  const int askPartText = Source(instance, status, kStatusAskPartText);

  ASSERT_TRUE(Run(record));
  HWND application = ShownApplicationWindow();
  ASSERT_NE(application, nullptr);
  const std::vector<HWND> statusBars = ControlsOf(application, kStatusBarClass);
  ASSERT_EQ(statusBars.size(), 1u) << "the status bar stands in the application window";

  // Three parts; the second one's text set and asked for; parts the bar does not have change
  // nothing and answer "".
  SendPartWidths(instance, setParts, {100, 50, 80});
  int edges[4] = {};
  ASSERT_EQ(SendMessageA(statusBars[0], SB_GETPARTS, 4, reinterpret_cast<LPARAM>(edges)), 3);
  EXPECT_EQ((std::vector<int>{edges[0], edges[1], edges[2]}), (std::vector<int>{100, 150, 230}));
  struct Case {
    std::int32_t part;
    const char* text;
    std::vector<std::string> shown;  // the three parts afterwards
    const char* answer;              // of the part asked for
  };
  const Case cases[] = {
      {2, "x", {"", "x", ""}, "x"},
      {0, "null", {"", "x", ""}, ""},
      {4, "vier", {"", "x", ""}, ""},
      {3, "Ende", {"", "x", "Ende"}, "Ende"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.part);
    SendPartText(instance, setPartText, c.part, c.text);
    EXPECT_EQ((std::vector<std::string>{PartTextOf(statusBars[0], 0), PartTextOf(statusBars[0], 1),
                                         PartTextOf(statusBars[0], 2)}),
              c.shown);
    partText.bytes.clear();
    SendNow(instance, askPartText, &c.part, sizeof c.part);
    EXPECT_EQ(Text(partText), c.answer);
  }
  Stop();
  EXPECT_TRUE(boxes.Boxes().empty()) << boxes.Boxes()[0].text;
}

// ---------------------------------------------------------------------------------------
// A menu bar on the running application window
// ---------------------------------------------------------------------------------------

constexpr int kMenuChosen = 2;
constexpr int kMenuCommandBase = 40000;

HWND PageOf(HWND sheet) { return reinterpret_cast<HWND>(SendMessageA(sheet, PSM_GETCURRENTPAGEHWND, 0, 0)); }
void ClickOn(HWND page, int control) { SendMessageA(GetDlgItem(page, control), BM_CLICK, 0, 0); }

// The command ids of the menu's items, depth first (a submenu's in braces).
std::string MenuCommands(HMENU menu) {
  std::string listed;
  const int count = GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    if (HMENU sub = GetSubMenu(menu, i))
      listed += "{" + MenuCommands(sub) + "}";
    else
      listed += std::to_string(GetMenuItemID(menu, i)) + " ";
  }
  return listed;
}

// ---------------------------------------------------------------------------------------
// A tool bar whose buttons show the pictures of an image list
// ---------------------------------------------------------------------------------------

constexpr char kToolbarClass[] = "ToolbarWindow32";
constexpr int kToolbarImageList = 8, kToolbarClicked = 3;
constexpr int kImageListSend = 3, kImageListOut = 2;

// The colour the tool bar paints at the centre of its button.
COLORREF ButtonCentre(HWND bar, int index) {
  RECT button{};
  SendMessageA(bar, TB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&button));
  return PaintedAt(bar, POINT{(button.left + button.right) / 2, (button.top + button.bottom) / 2});
}

// ---------------------------------------------------------------------------------------
// A hot key pressed on the keyboard
// ---------------------------------------------------------------------------------------

constexpr int kHotKeyPressed = 2, kHotKeyReleased = 3;
constexpr WORD kChosenKey = 'K';

void Key(WORD key, bool up) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = key;
  input.ki.wScan = static_cast<WORD>(MapVirtualKeyA(key, MAPVK_VK_TO_VSC));
  input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  SendInput(1, &input, sizeof input);
  // The key reaches the thread's queue asynchronously.
  for (int wait = 0; wait < 20; ++wait) {
    Sleep(50);
    HostWindow::PumpPending();
  }
}

// The steps of the bars' tests: the components made ready in the diagram before it runs,
// the user's clicks and keys while it runs.
class BarsInApplicationWindow : public WiredComponents {
 protected:
  // New items with the texts and ids given, typed into the menu editor that a double click
  // on the component's symbol opens, confirmed with OK; whether the editor opened.
  bool EditMenu(DocumentRecord* record, int menu, const std::vector<std::pair<const char*, int>>& items) {
    DialogDriver driver([&](HWND sheet, int) {
      HWND page = PageOf(sheet);
      for (const auto& [text, id] : items) {
        ClickOn(page, IDC_MENU_NEW);
        SetDlgItemTextA(page, IDC_MENU_TEXT, text);
        SetDlgItemTextA(page, IDC_MENU_ID, std::to_string(id).c_str());
      }
      PostMessageA(sheet, PSM_PRESSBUTTON, PSBTN_OK, 0);
      return true;
    });
    return DoubleClickSymbol(record, menu) && driver.Found();
  }
  // Buttons added on the tool bar's button page, opened by a double click on its symbol.
  bool AddButtons(DocumentRecord* record, int bar, int count) {
    DialogDriver driver([&](HWND sheet, int) {
      for (int i = 0; i < count; ++i)
        ClickOn(PageOf(sheet), IDC_TB_BTN_ADD);
      PostMessageA(sheet, PSM_PRESSBUTTON, PSBTN_OK, 0);
      return true;
    });
    return DoubleClickSymbol(record, bar) && driver.Found();
  }
  // Pictures inserted on the image list's page, each chosen in the file box its insert
  // button opens; the sheet confirmed with OK.
  bool AddPictures(DocumentRecord* record, int images, const std::vector<std::string>& files) {
    std::size_t next = 0;
    bool waiting = false, answered = false;  // for the file box of the last insert
    HWND sheet = nullptr;
    DialogDriver driver([&](HWND found, int) {
      if (!sheet)
        sheet = found;
      for (HWND box : tolq::testing::VisibleThreadDialogs())
        if (box != sheet) {
          if (!answered) {
            HWND name = GetDlgItem(box, cmb13) && IsWindowVisible(GetDlgItem(box, cmb13)) ? GetDlgItem(box, cmb13)
                                                                                          : GetDlgItem(box, edt1);
            SetWindowTextA(name, files[next - 1].c_str());
            PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(box, IDOK)));
            answered = true;
          }
          return false;
        }
      if (waiting && !answered)
        return false;  // the file box has not opened yet
      waiting = false;
      if (next < files.size()) {
        ++next;
        waiting = true;
        answered = false;
        PostMessageA(GetDlgItem(PageOf(sheet), IDC_IL_INSERT), BM_CLICK, 0, 0);
        return false;
      }
      PostMessageA(sheet, PSM_PRESSBUTTON, PSBTN_OK, 0);
      return true;
    });
    return DoubleClickSymbol(record, images) && driver.Found();
  }
  // The key typed into the key dialog a double click on the hot key's symbol opens,
  // confirmed with OK; whether the dialog opened.
  static bool ChooseHotKey(DocumentRecord* record, int hotKey, WORD key) {
    DialogDriver driver([key](HWND dialog, int) {
      SendDlgItemMessageA(dialog, IDC_HK_FIELD, WM_KEYDOWN, key, 0);
      PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_HK_OK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDC_HK_OK)));
      return true;
    });
    return DoubleClickSymbol(record, hotKey) && driver.Found();
  }
  // The user's click on the tool bar's button, where the bar shows it.
  static void ClickButton(HWND bar, int index) {
    RECT button{};
    SendMessageA(bar, TB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&button));
    const LPARAM at = MAKELPARAM((button.left + button.right) / 2, (button.top + button.bottom) / 2);
    SendMessageA(bar, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageA(bar, WM_LBUTTONUP, 0, at);
    HostWindow::PumpPending();
  }
  // The key pressed and released on the keyboard with the application window in front: the
  // hot key sends its press and its release; nothing once the window has switched its hot
  // keys off.
  static void PressAndReleaseHotKey(EngineInstance* instance, HWND application, WORD key) {
    SetForegroundWindow(application);
    HostWindow::PumpPending();
    ASSERT_EQ(GetForegroundWindow(), application);
    instance->SetLogOptions(LOGOPT_OUTPUTS);
    instance->ClearLog();
    Key(key, false);
    EXPECT_EQ(SentOutputs(instance), std::vector<int>{kHotKeyPressed});
    instance->ClearLog();
    Key(key, true);
    EXPECT_EQ(SentOutputs(instance), std::vector<int>{kHotKeyReleased});

    SendMessageA(application, AWM_HOTKEYS, 0, 0);
    instance->ClearLog();
    Key(key, false);
    Key(key, true);
    EXPECT_EQ(SentOutputs(instance), std::vector<int>{}) << "switched off by the window";
  }
};

class MenuInApplicationWindow : public BarsInApplicationWindow {};

// Each chosen item sends its id, the first command after the start as every later one; a
// command that is not one of the menu's items sends nothing.
TEST_F(MenuInApplicationWindow, ChosenItemsSendTheirIdsFromTheFirstCommandOn) {
  MessageBoxCapture boxes;
  DocumentRecord* record = NewMaximisedDocument();
  ASSERT_NE(record, nullptr);
  EngineInstance* instance = record->instance;
  const int window = Place(record, "AppWindow2.gec", POINT{80, 60});
  const int menu = Place(record, "Menu.gec", POINT{300, 140});
  ASSERT_GT(window, 0);
  ASSERT_GT(menu, 0);
  ASSERT_TRUE(EditMenu(record, menu, {{"Sieben", 7}, {"Acht", 8}})) << "the double click opened no menu editor";
  Heard chosen;
  Sink(instance, menu, kMenuChosen, &chosen, false);

  for (int start = 0; start < 2; ++start) {
    SCOPED_TRACE(start == 0 ? "first start" : "started again");
    // The menu component chosen in the diagram hands its own menu over to the editor first.
    ASSERT_TRUE(ClickSymbol(record, menu));
    ASSERT_TRUE(Run(record));
    HWND application = ShownApplicationWindow();
    ASSERT_NE(application, nullptr);
    ASSERT_EQ(MenuCommands(GetMenu(application)), "40007 40008 ");
    chosen.integers.clear();
    constexpr int kUnknownItem = kMenuCommandBase + 9, kForeignCommand = 7;
    for (int command : {kMenuCommandBase + 7, kMenuCommandBase + 8, kMenuCommandBase + 7, kUnknownItem, kForeignCommand}) {
      // What the menu sends when the user chooses an item.
      PostMessageA(application, WM_COMMAND, MAKEWPARAM(command, 0), 0);
      HostWindow::PumpPending();
    }
    EXPECT_EQ(chosen.integers, (std::vector<int>{7, 8, 7}));
    Stop();
  }
  EXPECT_TRUE(boxes.Boxes().empty()) << boxes.Boxes()[0].text;
}

class ToolbarInApplicationWindow : public BarsInApplicationWindow {};

// The image list's output 2 wired to the tool bar's input 8: the buttons show its pictures;
// a click on the second button sends its id on output 3.
TEST_F(ToolbarInApplicationWindow, ButtonsShowTheImageListsPicturesAndClicksSendTheirIds) {
  MessageBoxCapture boxes;
  const std::string red = SolidBmpFile("tolq_e2e_tool_red.bmp", 0, 0, 255);
  const std::string blue = SolidBmpFile("tolq_e2e_tool_blue.bmp", 255, 0, 0);
  DocumentRecord* record = NewMaximisedDocument();
  ASSERT_NE(record, nullptr);
  EngineInstance* instance = record->instance;
  const int window = Place(record, "AppWindow2.gec", POINT{80, 60});
  const int bar = Place(record, "ToolBar.gec", POINT{300, 140});
  const int images = Place(record, "ImageList.gec", POINT{300, 260});
  ASSERT_GT(window, 0);
  ASSERT_GT(bar, 0);
  ASSERT_GT(images, 0);
  ASSERT_TRUE(AddButtons(record, bar, 2)) << "the double click opened no button page";
  ASSERT_TRUE(AddPictures(record, images, {red, blue})) << "the double click opened no image list page";
  ASSERT_EQ(instance->Connect(images, kImageListOut, bar, DiagramInput(kToolbarImageList)), ENGINE_OK);
  const int sendList = Source(instance, images, kImageListSend);
  Heard clicked;
  Sink(instance, bar, kToolbarClicked, &clicked, false);

  ASSERT_TRUE(Run(record));
  HWND application = ShownApplicationWindow();
  ASSERT_NE(application, nullptr);
  const std::vector<HWND> bars = ControlsOf(application, kToolbarClass);
  ASSERT_EQ(bars.size(), 1u) << "the tool bar stands in the application window";
  ASSERT_EQ(SendMessageA(bars[0], TB_BUTTONCOUNT, 0, 0), 2);
  EXPECT_EQ(SendMessageA(bars[0], TB_GETIMAGELIST, 0, 0), 0);
  EXPECT_NE(ButtonCentre(bars[0], 0), RGB(255, 0, 0)) << "no picture without a list";

  SendNow(instance, sendList, reinterpret_cast<void*>(1), 4);
  EXPECT_NE(SendMessageA(bars[0], TB_GETIMAGELIST, 0, 0), 0) << "the list arrived over the wire";
  // New buttons show the list's first picture.
  EXPECT_EQ(ButtonCentre(bars[0], 0), RGB(255, 0, 0));
  EXPECT_EQ(ButtonCentre(bars[0], 1), RGB(255, 0, 0));

  ClickButton(bars[0], 1);
  EXPECT_EQ(clicked.integers, std::vector<int>{1});
  Stop();
  EXPECT_TRUE(boxes.Boxes().empty()) << boxes.Boxes()[0].text;
  DeleteFileA(red.c_str());
  DeleteFileA(blue.c_str());
}

class HotKeyInApplicationWindow : public BarsInApplicationWindow {};

// The key chosen in the component's dialog, pressed and released on the keyboard while the
// application window is active: output 2 on the press, 3 on the release; nothing once the
// window has switched its hot keys off.
TEST_F(HotKeyInApplicationWindow, TheKeyPressedSendsPressAndRelease) {
  MessageBoxCapture boxes;
  DocumentRecord* record = NewMaximisedDocument();
  ASSERT_NE(record, nullptr);
  EngineInstance* instance = record->instance;
  const int window = Place(record, "AppWindow2.gec", POINT{80, 60});
  const int hotKey = Place(record, "HotKey2.gec", POINT{300, 140});
  ASSERT_GT(window, 0);
  ASSERT_GT(hotKey, 0);
  ASSERT_TRUE(ChooseHotKey(record, hotKey, kChosenKey)) << "the double click opened no key dialog";
  ASSERT_TRUE(Run(record));
  HWND application = ShownApplicationWindow();
  ASSERT_NE(application, nullptr);
  PressAndReleaseHotKey(instance, application, kChosenKey);
  Stop();
  EXPECT_TRUE(boxes.Boxes().empty()) << boxes.Boxes()[0].text;
}

// ---------------------------------------------------------------------------------------
// The bars, the menu and a hot key together in one running application window
// ---------------------------------------------------------------------------------------

class AllBarsInApplicationWindow : public BarsInApplicationWindow {};

// One application window holds the menu bar, the status bar, the tool bar fed by an image
// list and a hot key: each answers in it as it does alone, and what one of them does reaches
// no other one (the tool bar's button commands are not the menu's items).
TEST_F(AllBarsInApplicationWindow, MenuStatusBarToolBarAndHotKeyAnswerInTheOneWindow) {
  MessageBoxCapture boxes;
  const std::string red = SolidBmpFile("tolq_e2e_all_red.bmp", 0, 0, 255);
  const std::string blue = SolidBmpFile("tolq_e2e_all_blue.bmp", 255, 0, 0);
  DocumentRecord* record = NewMaximisedDocument();
  ASSERT_NE(record, nullptr);
  EngineInstance* instance = record->instance;
  const int window = Place(record, "AppWindow2.gec", POINT{80, 60});
  const int menu = Place(record, "Menu.gec", POINT{300, 140});
  const int status = Place(record, "StatusBar.gec", POINT{300, 260});
  const int bar = Place(record, "ToolBar.gec", POINT{500, 140});
  const int images = Place(record, "ImageList.gec", POINT{500, 260});
  const int hotKey = Place(record, "HotKey2.gec", POINT{300, 380});
  for (int placed : {window, menu, status, bar, images, hotKey})
    ASSERT_GT(placed, 0);
  ASSERT_TRUE(EditMenu(record, menu, {{"Sieben", 7}, {"Acht", 8}})) << "the double click opened no menu editor";
  ASSERT_TRUE(AddButtons(record, bar, 2)) << "the double click opened no button page";
  ASSERT_TRUE(AddPictures(record, images, {red, blue})) << "the double click opened no image list page";
  ASSERT_TRUE(ChooseHotKey(record, hotKey, kChosenKey)) << "the double click opened no key dialog";
  ASSERT_EQ(instance->Connect(images, kImageListOut, bar, DiagramInput(kToolbarImageList)), ENGINE_OK);
  Heard chosen, clicked, partText;
  Sink(instance, menu, kMenuChosen, &chosen, false);
  Sink(instance, bar, kToolbarClicked, &clicked, false);
  Sink(instance, status, kStatusPartText, &partText, true);
  const int sendList = Source(instance, images, kImageListSend);
  const int setParts = Source(instance, status, kStatusSetParts);
  const int setPartText = Source(instance, status, kStatusSetPartText);
  const int askPartText = Source(instance, status, kStatusAskPartText);

  ASSERT_TRUE(ClickSymbol(record, menu));
  ASSERT_TRUE(Run(record));
  HWND application = ShownApplicationWindow();
  ASSERT_NE(application, nullptr);
  const std::vector<HWND> bars = ControlsOf(application, kToolbarClass);
  const std::vector<HWND> statusBars = ControlsOf(application, kStatusBarClass);
  ASSERT_EQ(bars.size(), 1u) << "the tool bar stands in the application window";
  ASSERT_EQ(statusBars.size(), 1u) << "the status bar stands in the application window";
  ASSERT_EQ(MenuCommands(GetMenu(application)), "40007 40008 ");

  // A chosen menu item; a command that is no item of the menu sends nothing.
  constexpr int kForeignCommand = 7;
  for (int command : {kMenuCommandBase + 7, kForeignCommand}) {
    PostMessageA(application, WM_COMMAND, MAKEWPARAM(command, 0), 0);
    HostWindow::PumpPending();
  }
  EXPECT_EQ(chosen.integers, std::vector<int>{7});

  // The image list over the wire: the buttons show its first picture; the second one clicked.
  ASSERT_EQ(SendMessageA(bars[0], TB_BUTTONCOUNT, 0, 0), 2);
  EXPECT_EQ(SendMessageA(bars[0], TB_GETIMAGELIST, 0, 0), 0);
  SendNow(instance, sendList, reinterpret_cast<void*>(1), 4);
  EXPECT_NE(SendMessageA(bars[0], TB_GETIMAGELIST, 0, 0), 0) << "the list arrived over the wire";
  EXPECT_EQ(ButtonCentre(bars[0], 1), RGB(255, 0, 0));
  ClickButton(bars[0], 1);
  EXPECT_EQ(clicked.integers, std::vector<int>{1});
  EXPECT_EQ(chosen.integers, std::vector<int>{7}) << "the button's command is no menu item";

  // The second part's text set over the wire, shown and answered.
  SendPartWidths(instance, setParts, {100, 50, 80});
  SendPartText(instance, setPartText, 2, "x");
  EXPECT_EQ(PartTextOf(statusBars[0], 1), "x");
  const std::int32_t asked = 2;
  SendNow(instance, askPartText, &asked, sizeof asked);
  EXPECT_EQ(Text(partText), "x");

  // The hot key pressed and released with the window in front.
  PressAndReleaseHotKey(instance, application, kChosenKey);
  EXPECT_EQ(chosen.integers, std::vector<int>{7}) << "the keys choose no menu item";
  EXPECT_EQ(clicked.integers, std::vector<int>{1}) << "the keys click no button";
  Stop();
  EXPECT_TRUE(boxes.Boxes().empty()) << boxes.Boxes()[0].text;
  DeleteFileA(red.c_str());
  DeleteFileA(blue.c_str());
}


// ---------------------------------------------------------------------------------------
// A calendar: a day clicked while running
// ---------------------------------------------------------------------------------------

constexpr char kCalendarClass[] = "SORVAMONTHCAL";
constexpr int kCalendarSelection = 4;

// The selection a calendar sends: its first and last day as texts.
struct DayRange {
  std::int32_t firstLength;
  const char* first;
  std::int32_t lastLength;
  const char* last;
};

// A point of the calendar's client area on the day of the shown month; false when none is.
bool PointOfDay(HWND calendar, WORD day, POINT* at, SYSTEMTIME* date) {
  RECT client{};
  GetClientRect(calendar, &client);
  constexpr int kStep = 3;
  for (int y = client.top; y < client.bottom; y += kStep)
    for (int x = client.left; x < client.right; x += kStep) {
      MCHITTESTINFO hit{};
      hit.cbSize = sizeof hit;
      hit.pt = POINT{x, y};
      if (SendMessageA(calendar, MCM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)) == MCHT_CALENDARDATE &&
          hit.st.wDay == day) {
        *at = hit.pt;
        *date = hit.st;
        return true;
      }
    }
  return false;
}

class CalendarInDiagram : public WiredComponents {};

TEST_F(CalendarInDiagram, AClickedDayIsSentAsTheSelection) {
  MessageBoxCapture boxes;
  DocumentRecord* record = NewMaximisedDocument();
  ASSERT_NE(record, nullptr);
  EngineInstance* instance = record->instance;
  const int calendar = Place(record, "Calendar.gec", POINT{300, 160});
  ASSERT_GT(calendar, 0);
  const std::vector<HWND> shown = ControlsOf(record->views[kUserInterfaceView], kCalendarClass);
  ASSERT_EQ(shown.size(), 1u);

  std::vector<std::pair<std::string, std::string>> ranges;
  int id = 0;
  tolq::testlib::RecordingElement* sink = tolq::testlib::AddRecorderTo(instance, &id);
  ASSERT_NE(sink, nullptr);
  sink->hook = [&ranges](tolq::testlib::RecordingElement&, SCPU*, int input, void* data, int size) {
    const auto* range = static_cast<const DayRange*>(data);
    if (input == tolq::testlib::kValueInput && range && size == sizeof(DayRange) && range->first && range->last)
      ranges.emplace_back(std::string(range->first, range->firstLength), std::string(range->last, range->lastLength));
  };
  ASSERT_EQ(instance->Connect(calendar, kCalendarSelection, id, tolq::testlib::kValueInput), ENGINE_OK);

  ASSERT_TRUE(Run(record));
  const std::vector<HWND> running = ControlsOf(record->views[kUserInterfaceView], kCalendarClass);
  ASSERT_EQ(running.size(), 1u);
  POINT at{};
  SYSTEMTIME day{};
  ASSERT_TRUE(PointOfDay(running[0], 15, &at, &day));
  SendMessageA(running[0], WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
  SendMessageA(running[0], WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
  HostWindow::PumpPending();
  char expected[16] = {};
  wsprintfA(expected, "%02d.%02d.%4d", day.wDay, day.wMonth, day.wYear);
  ASSERT_FALSE(ranges.empty()) << "no selection sent";
  EXPECT_EQ(ranges.size(), 1u) << "one selection for one click";
  EXPECT_EQ(ranges.back(), std::make_pair(std::string(expected), std::string(expected)));
  Stop();
  EXPECT_TRUE(boxes.Boxes().empty()) << boxes.Boxes()[0].text;
}

// ---------------------------------------------------------------------------------------
// A sheet opened by a double click on the component's symbol
// ---------------------------------------------------------------------------------------

class SheetsInDiagram : public WiredComponents {};

// The calendar's sheet opened by a double click on its symbol: Apply changes the calendar at
// once, Cancel afterwards puts it back as it was before the sheet opened.
TEST_F(SheetsInDiagram, ADoubleClickOnTheCalendarOpensItsSheetAndCancelUndoesAnApply) {
  MessageBoxCapture boxes;
  DocumentRecord* record = NewMaximisedDocument();
  ASSERT_NE(record, nullptr);
  const int calendar = Place(record, "Calendar.gec", POINT{300, 160});
  ASSERT_GT(calendar, 0);
  const std::vector<HWND> shown = ControlsOf(record->views[kUserInterfaceView], kCalendarClass);
  ASSERT_EQ(shown.size(), 1u);
  auto weekNumbers = [&shown] { return (GetWindowLongA(shown[0], GWL_STYLE) & MCS_WEEKNUMBERS) != 0; };
  ASSERT_FALSE(weekNumbers());

  bool appliedShown = false;
  {
    DialogDriver driver([&](HWND sheet, int step) {
      if (step == 0) {
        ClickOn(PageOf(sheet), IDC_CAL_WEEKNUMBERS);
        PostMessageA(sheet, PSM_PRESSBUTTON, PSBTN_APPLYNOW, 0);
        return false;
      }
      appliedShown = weekNumbers();
      PostMessageA(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
      return true;
    });
    ASSERT_TRUE(DoubleClickSymbol(record, calendar));
    EXPECT_TRUE(driver.Found()) << "the double click opened no sheet";
  }
  EXPECT_TRUE(appliedShown) << "Apply shows the week numbers";
  EXPECT_FALSE(weekNumbers()) << "Cancel takes them away again";
  EXPECT_TRUE(boxes.Boxes().empty()) << boxes.Boxes()[0].text;
}


// The sheets of the status bar, the picture, the tool bar and the menu, each opened by a
// double click on the component's symbol: Apply changes the component at once, Cancel
// afterwards puts it back as it was before the sheet opened.
struct SheetCase {
  const char* file;
  const char* controlClass;  // the control shown in the user-interface view
  const char* container;     // an application window placed first, or null
  int pageControl;           // the button clicked on the first page
  int (*probe)(HWND control);
  int before, applied;
};
int ClientEdgeOf(HWND control) { return (GetWindowLongA(control, GWL_EXSTYLE) & WS_EX_CLIENTEDGE) ? 1 : 0; }
int ButtonCountOf(HWND bar) { return static_cast<int>(SendMessageA(bar, TB_BUTTONCOUNT, 0, 0)); }
int MenuItemsOf(HWND window) { return GetMenuItemCount(GetMenu(window)); }

class SheetApplyAndCancel : public WiredComponents, public ::testing::WithParamInterface<SheetCase> {};

TEST_P(SheetApplyAndCancel, ApplyChangesTheComponentAndCancelPutsItBack) {
  const SheetCase& c = GetParam();
  MessageBoxCapture boxes;
  DocumentRecord* record = NewMaximisedDocument();
  ASSERT_NE(record, nullptr);
  if (c.container) {
    ASSERT_GT(Place(record, c.container, POINT{60, 40}), 0);
  }
  const int component = Place(record, c.file, POINT{300, 160});
  ASSERT_GT(component, 0);
  const std::vector<HWND> shown = ControlsOf(record->views[kUserInterfaceView], c.controlClass);
  ASSERT_EQ(shown.size(), 1u);
  ASSERT_EQ(c.probe(shown[0]), c.before);

  int applied = c.before - 1;
  {
    DialogDriver driver([&](HWND sheet, int step) {
      if (step == 0) {
        ClickOn(PageOf(sheet), c.pageControl);
        PostMessageA(sheet, PSM_PRESSBUTTON, PSBTN_APPLYNOW, 0);
        return false;
      }
      applied = c.probe(shown[0]);
      PostMessageA(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
      return true;
    });
    ASSERT_TRUE(DoubleClickSymbol(record, component));
    EXPECT_TRUE(driver.Found()) << "the double click opened no sheet";
  }
  EXPECT_EQ(applied, c.applied) << "Apply changes the component";
  EXPECT_EQ(c.probe(shown[0]), c.before) << "Cancel puts it back";
  EXPECT_TRUE(boxes.Boxes().empty()) << boxes.Boxes()[0].text;
}

INSTANTIATE_TEST_SUITE_P(
    Components, SheetApplyAndCancel,
    ::testing::Values(SheetCase{"StatusBar.gec", kStatusBarClass, nullptr, IDC_SB_CLIENTEDGE, ClientEdgeOf, 1, 0},
                      SheetCase{"Bitmap2.gec", "SORVAPictureBox", nullptr, IDC_PIC_CLIENTEDGE, ClientEdgeOf, 1, 0},
                      SheetCase{"ToolBar.gec", kToolbarClass, nullptr, IDC_TB_BTN_ADD, ButtonCountOf, 0, 1},
                      SheetCase{"Menu.gec", kApplicationWindowClass, "AppWindow2.gec", IDC_MENU_NEW, MenuItemsOf, -1, 1}),
    [](const ::testing::TestParamInfo<SheetCase>& info) {
      std::string name = info.param.file;
      return name.substr(0, name.find('.'));
    });

}  // namespace
