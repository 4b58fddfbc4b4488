// The process-visualisation components on a user's path through the staged program: a diagram
// placed from the staged element files (an application window holding a fill-level indicator,
// a pointer gauge, a seven-segment display, a pie chart, a number field and a button that
// sends the field's number to the first three) is opened in the staged program, started as its
// own process; in its test run a number typed into the field and sent moves the column and the
// pointer and lights the digits, while the pie shows its default entry; the application built
// from the diagram with the program's build command shows and changes them the same way. What
// the display shows of the components is compared with the library's own drawing of the
// expected value at the window's size. The diagram, changed by a symbol moved with the mouse,
// saved, closed and opened again, shows the same pictures.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "testing/staged/BuildCommand.h"
#include "testing/staged/BuiltProgram.h"
#include "DocumentSteps.h"
#include "components/processview/TolqPView/FStandDraw.h"
#include "components/processview/TolqPView/LedBlock.h"
#include "components/processview/TolqPView/LedDraw.h"
#include "testing/staged/PaletteSteps.h"
#include "testing/staged/StandardRegisters.h"
#include "components/processview/TolqPView/TorteDraw.h"
#include "testing/framework/UserInput.h"
#include "editor/ViewMarks.h"
#include "framework/ViewTransform.h"
#include "testing/framework/WindowPicture.h"
#include "WiredComponents.h"
#include "components/processview/TolqPView/ZeigerDraw.h"

namespace {

using namespace tolq::testing;
namespace pview = tolq::pview;

constexpr DWORD kStartWait = 120000;  // emulated starts are slow
constexpr DWORD kStepWait = 60000;

constexpr const char* kEditClass = "SORVAEdit";

constexpr const char* kRegister = "Prozessvisualisierung";
const std::vector<std::string> kRegisterComponents{"Füllstandsanzeiger", "Zeigerinstrument", "Torte",
                                                   "LED - Anzeige"};

constexpr const char* kColumnClass = "SORVALFStand";
constexpr const char* kDigitsClass = "SORVAL_LED";
constexpr const char* kGaugeClass = "SORVALZeiger";
constexpr const char* kPieClass = "SORVALTorte";

// The application window's size and the corners of its controls in it, below its caption.
constexpr SIZE kWindowSize{600, 340};
constexpr POINT kColumnCorner{16, 50};
constexpr POINT kDigitsCorner{200, 50};
constexpr POINT kPieCorner{200, 92};
constexpr POINT kGaugeCorner{360, 50};
constexpr POINT kFieldCorner{16, 200};
constexpr POINT kButtonCorner{200, 200};

// Where the fill level's symbol lies in the diagram, where a user moves it (the free space
// between it and the display's) and an empty place of the diagram.
constexpr POINT kColumnSymbol{60, 140};
constexpr POINT kColumnMovedTo{150, 140};
constexpr POINT kEmptyPlace{400, 350};

// Pins of the components, counted as their element files count them.
constexpr int kTextboxSendText = 8;  // input
constexpr int kTextboxNumber = 6;    // output
constexpr int kButtonClicked = 3;    // output
constexpr int kColumnValue = 5;      // input
constexpr int kDigitsNumber = 4;     // input
constexpr int kGaugeValue = 5;       // input

// What is typed into the number field, the value it sends and the text the display shows.
struct Reading {
  const char* typed;
  double value;
  const char* shown;
};
constexpr Reading kReadings[] = {
    {"0,5", 0.5, "0.5"},    // three quarters of the default range -1..1
    {"-0,5", -0.5, "-0.5"}, // a quarter
};

// An area of a window's client area of another process as the display shows it.
WindowPicture OnDisplayArea(HWND window, const RECT& area) {
  return WindowPicture::OfDisplay().Part(ScreenRect(window, area));
}

// The client area of a window of another process as the display shows it.
WindowPicture OnDisplay(HWND window) {
  RECT client{};
  GetClientRect(window, &client);
  return OnDisplayArea(window, client);
}

// The pointer put where no picture of the program's windows takes it in: the display's corner
// beside the window.
void PointerAwayFrom(HWND window) {
  RECT area{};
  GetWindowRect(window, &area);
  SetCursorPos(area.left > 0 ? 0 : GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);
}

// The fill-level indicator with its defaults at the value, drawn at the size.
WindowPicture ExpectedColumn(int width, int height, double value) {
  pview::FStandProps props = pview::DefaultFStandProps();
  props.value = value;
  return WindowPicture::OfDrawing(width, height, [&](HDC dc) {
    pview::DrawFStand(dc, width, height, props, pview::kFStandDefaultColors);
  });
}

// The seven-segment display with its defaults showing the number, drawn at the size; `text`
// is what it forms from the number.
WindowPicture ExpectedDigits(int width, int height, double value, std::string* text) {
  const pview::LedSettings s = pview::DefaultLedSettings();
  *text = pview::LedText(pview::LedKind::kFloat, 0, value, static_cast<pview::FloatFormat>(s.floatFormat), s.decimals,
                         nullptr);
  const pview::LedColors colors{pview::kLedDefaultColors[pview::kLedBackground], pview::kLedDefaultColors[pview::kLedLit],
                                pview::kLedDefaultColors[pview::kLedUnlit]};
  return WindowPicture::OfDrawing(width, height, [&](HDC dc) {
    pview::DrawLed(dc, width, height, *text, s.positions, s.minDistance, s.rightAligned != 0, colors);
  });
}

// The pointer gauge with its defaults at the value (its scale runs from 0 to 20: the first
// reading moves the pointer, the second lies below the scale), drawn at the size.
WindowPicture ExpectedGauge(int width, int height, double value) {
  pview::ZeigerProps props = pview::DefaultZeigerProps();
  props.value = value;
  pview::FitCache caches[pview::kShapeCount];
  const std::string text = pview::kZeigerDefaultText;
  return WindowPicture::OfDrawing(width, height, [&](HDC dc) {
    pview::DrawZeiger(dc, width, height, &props, &text, pview::kZeigerDefaultColors, caches);
  });
}

// The pie chart with its defaults and its one default entry, drawn at the size.
WindowPicture ExpectedPie(int width, int height) {
  return WindowPicture::OfDrawing(width, height, [&](HDC dc) {
    pview::DrawTorte(dc, width, height, pview::DefaultTorteSettings(), pview::DefaultTorteItems(),
                     pview::kTorteDefaultColors);
  });
}

// A picture beside the test program, for a person to look at when a comparison failed.
void SaveBesideProgram(const WindowPicture& picture, const std::string& name) {
  char module[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, module, MAX_PATH);
  std::string path(module);
  path.erase(path.find_last_of("\\/") + 1);
  picture.WriteBmp(path + name);
}

// The readings typed one after the other into the number field of the program's shown
// application window and sent with its button; after each, the fill level and the display
// must show on the screen what the library draws for the value. `where` names the program
// in messages and picture files.
template <class Program>
void ShowReadings(const Program& program, HWND window, const char* where) {
  HWND edit = FindChild(window, kEditClass);
  HWND button = FindChild(window, kButtonClass);
  HWND column = FindChild(window, kColumnClass);
  HWND digits = FindChild(window, kDigitsClass);
  HWND gauge = FindChild(window, kGaugeClass);
  HWND pie = FindChild(window, kPieClass);
  ASSERT_TRUE(edit && button && column && digits && gauge && pie)
      << where << ": controls in the application window:" << ChildClasses(window);
  RECT columnClient{}, digitsClient{}, gaugeClient{}, pieClient{};
  const struct {
    HWND window;
    RECT* client;
  } shown[] = {{column, &columnClient}, {digits, &digitsClient}, {gauge, &gaugeClient}, {pie, &pieClient}};
  for (const auto& control : shown) {
    GetClientRect(control.window, control.client);
    ASSERT_TRUE(control.client->right > 0 && control.client->bottom > 0) << where << ": " << ClassOf(control.window);
  }
  for (const auto& one : shown)
    for (const auto& other : shown) {
      RECT a = ScreenRect(one.window, *one.client), b = ScreenRect(other.window, *other.client), overlap{};
      ASSERT_TRUE(&one == &other || !IntersectRect(&overlap, &a, &b))
          << where << ": " << ClassOf(one.window) << " and " << ClassOf(other.window) << " overlap";
    }

  // The pointer rests beside the window (it would be in the pictures of the display).
  PointerAwayFrom(window);

  // The pie, fed nothing, shows its default entry throughout.
  const WindowPicture pieExpected = ExpectedPie(pieClient.right, pieClient.bottom);
  WindowPicture pieSeen;
  EXPECT_TRUE(program.WaitFor(
      [&] {
        pieSeen = OnDisplay(pie);
        return pieSeen.Differences(pieExpected) == 0 ? pie : nullptr;
      },
      kStepWait))
      << where << ": pixels of the pie that differ from its default drawing: " << pieSeen.Differences(pieExpected)
      << " of " << pieClient.right * pieClient.bottom;

  WindowPicture before = OnDisplay(column);
  WindowPicture gaugeBefore = OnDisplay(gauge);
  for (const Reading& reading : kReadings) {
    SCOPED_TRACE(std::string(where) + ", typed " + reading.typed);
    const WindowPicture columnExpected = ExpectedColumn(columnClient.right, columnClient.bottom, reading.value);
    const WindowPicture gaugeExpected = ExpectedGauge(gaugeClient.right, gaugeClient.bottom, reading.value);
    std::string text;
    const WindowPicture digitsExpected = ExpectedDigits(digitsClient.right, digitsClient.bottom, reading.value, &text);
    EXPECT_EQ(text, reading.shown);
    EXPECT_GT(columnExpected.Differences(before), 0) << "the value does not change the column's drawing";
    EXPECT_GT(gaugeExpected.Differences(gaugeBefore), 0) << "the value does not change the gauge's drawing";

    // Typed as the keyboard's characters (the test display's layout may lack some), sent by
    // the button.
    PostMessageA(edit, EM_SETSEL, 0, -1);
    for (const char* c = reading.typed; *c; ++c)
      PostMessageA(edit, WM_CHAR, static_cast<BYTE>(*c), 1);
    ASSERT_TRUE(program.WaitFor([&] { return WindowTextOf(edit) == reading.typed ? edit : nullptr; }, kStepWait))
        << "the field shows \"" << WindowTextOf(edit) << "\"";
    PostMessageA(button, BM_CLICK, 0, 0);

    WindowPicture columnSeen, digitsSeen, gaugeSeen;
    const bool shown = program.WaitFor(
        [&] {
          columnSeen = OnDisplay(column);
          digitsSeen = OnDisplay(digits);
          gaugeSeen = OnDisplay(gauge);
          return columnSeen.Differences(columnExpected) == 0 && digitsSeen.Differences(digitsExpected) == 0 &&
                         gaugeSeen.Differences(gaugeExpected) == 0
                     ? column
                     : nullptr;
        },
        kStepWait);
    EXPECT_TRUE(shown) << "pixels that differ from the drawing of " << reading.value << ": column "
                       << columnSeen.Differences(columnExpected) << " of " << columnClient.right * columnClient.bottom
                       << ", display " << digitsSeen.Differences(digitsExpected) << " of "
                       << digitsClient.right * digitsClient.bottom << ", gauge " << gaugeSeen.Differences(gaugeExpected)
                       << " of " << gaugeClient.right * gaugeClient.bottom
                       << "; in the application window:" << ChildClasses(window);
    if (!shown) {
      const std::string name = std::string("pview_") + where + "_" + reading.shown;
      SaveBesideProgram(columnSeen, name + "_column_seen.bmp");
      SaveBesideProgram(columnExpected, name + "_column_drawn.bmp");
      SaveBesideProgram(digitsSeen, name + "_digits_seen.bmp");
      SaveBesideProgram(digitsExpected, name + "_digits_drawn.bmp");
      SaveBesideProgram(gaugeSeen, name + "_gauge_seen.bmp");
      SaveBesideProgram(gaugeExpected, name + "_gauge_drawn.bmp");
    }
    before = columnSeen;
    gaugeBefore = gaugeSeen;
  }
}

// What the display shows of the open diagram: its document window's client area (the
// diagram view), and the fill level's and the display's own windows in the user-interface
// view. Each is taken once it has stayed the same for a moment (the program, slow under
// emulation, has painted all it was given), with the pointer away from them.
struct DiagramPictures {
  WindowPicture document, column, digits;
};

template <class Program>
WindowPicture Settled(const Program& program, HWND frame, std::function<WindowPicture()> take) {
  constexpr DWORD kUnchangedFor = 1500;
  WindowPicture last;
  DWORD since = GetTickCount();
  const bool settled = program.WaitFor(
                           [&]() -> HWND {
                             WindowPicture seen = take();
                             if (seen.Width() == 0 || last.Width() == 0 || last.Differences(seen) != 0) {
                               last = seen;
                               since = GetTickCount();
                               return nullptr;
                             }
                             return GetTickCount() - since >= kUnchangedFor ? frame : nullptr;
                           },
                           kStepWait) != nullptr;
  return settled ? last : WindowPicture();
}

// The pictures of the diagram open at `path`: the diagram view first, then the user-interface
// view, which stays shown; empty pictures for what did not show.
template <class Program>
DiagramPictures PicturesOf(const Program& program, HWND frame, const std::string& path) {
  DiagramPictures pictures;
  HWND document = DocumentWindow(frame, path);
  if (!document)
    return pictures;
  PointerAwayFrom(frame);
  PostMessageA(frame, WM_COMMAND, MAKEWPARAM(IDC_VIEW_DIAGRAM, 0), 0);
  pictures.document = Settled(program, frame, [&] {
    RECT client{};
    GetClientRect(document, &client);
    return OnDisplayArea(document, client);
  });
  // The user-interface view is a window of the frame's client of its own.
  PostMessageA(frame, WM_COMMAND, MAKEWPARAM(IDC_VIEW_USER_INTERFACE, 0), 0);
  HWND views = GetDlgItem(frame, kMdiClientId);
  HWND column = program.WaitFor([&] { return FindChild(views, kColumnClass); }, kStepWait);
  HWND digits = program.WaitFor([&] { return FindChild(views, kDigitsClass); }, kStepWait);
  if (column)
    pictures.column = Settled(program, frame, [&] { return OnDisplay(column); });
  if (digits)
    pictures.digits = Settled(program, frame, [&] { return OnDisplay(digits); });
  return pictures;
}

// The pictures of the reopened diagram compared with those before; the ones that differ are
// kept beside the test program.
void ExpectSamePictures(const DiagramPictures& before, const DiagramPictures& after) {
  const struct {
    const char* name;
    const WindowPicture& before;
    const WindowPicture& after;
  } pairs[] = {{"document", before.document, after.document},
               {"column", before.column, after.column},
               {"digits", before.digits, after.digits}};
  for (const auto& pair : pairs) {
    ASSERT_GT(pair.before.Width(), 0) << "no settled picture of the " << pair.name << " before saving";
    const int differences = pair.after.Differences(pair.before);
    EXPECT_EQ(differences, 0) << "the reopened diagram's " << pair.name << " differs";
    if (differences != 0) {
      SaveBesideProgram(pair.before, std::string("pview_") + pair.name + "_saved.bmp");
      SaveBesideProgram(pair.after, std::string("pview_") + pair.name + "_reopened.bmp");
    }
  }
}

class ProcessViewEndToEnd : public WiredComponents {
 protected:
  void SetUp() override {
    WiredComponents::SetUp();
    // A machine as installed: no settings of the user's own, the standard registers listed.
    const StandardRegisterList registers = ReadStandardRegisterList();
    ASSERT_FALSE(registers.root.empty()) << "no standard register list in " << StageFolder();
    RegDeleteTreeA(HKEY_CURRENT_USER, registers.root.c_str());
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, registers.root.c_str());
    ASSERT_TRUE(InstallStandardRegisters(registers));
    ASSERT_TRUE(RestoreInstalledRuntimeKey());
    folder_ = ScratchFolder("tolq-pview-");
    diagram_ = folder_ + "\\Fuellstand.wvr";
  }
  void TearDown() override {
    ide_.End();
    for (const char* name : {"Fuellstand.wvr", "Fuellstand.exe"})
      DeleteFileA((folder_ + "\\" + name).c_str());
    RemoveDirectoryA(folder_.c_str());
    WiredComponents::TearDown();
  }

  // The diagram a user places from the registers: the window holding the fill level, the
  // display, the number field and its button; the field's number wired to the fill level's
  // value and the display's number, the button's click to the field's "send". Saved at
  // `diagram_`; false when a step failed.
  bool SaveDiagram() {
    if (NewDocument() != 0)
      return false;
    DocumentRecord* record = FirstDocumentRecord();
    if (!record)
      return false;
    const int window = Place(record, "AppWindow2.gec", POINT{60, 40});
    const int column = Place(record, "TolqPView_Fuellstand.gec", kColumnSymbol);
    const int digits = Place(record, "TolqPView_LED.gec", POINT{240, 140});
    const int gauge = Place(record, "TolqPView_Zeiger.gec", POINT{420, 140});
    const int pie = Place(record, "TolqPView_Torte.gec", POINT{420, 240});
    const int field = Place(record, "Textbox2.gec", POINT{60, 240});
    const int button = Place(record, "CommandButton.gec", POINT{240, 240});
    if (window <= 0 || column <= 0 || digits <= 0 || gauge <= 0 || pie <= 0 || field <= 0 || button <= 0)
      return false;
    EngineInstance* instance = record->instance;
    if (!ArrangeUserInterface(record, window, {{column, kColumnClass, kColumnCorner},
                                               {digits, kDigitsClass, kDigitsCorner},
                                               {gauge, kGaugeClass, kGaugeCorner},
                                               {pie, kPieClass, kPieCorner},
                                               {field, kEditClass, kFieldCorner},
                                               {button, kButtonClass, kButtonCorner}}))
      return false;
    struct Wire {
      int from, output, to, input;
    };
    const Wire wires[] = {
        {field, kTextboxNumber, column, DiagramInput(kColumnValue)},
        {field, kTextboxNumber, digits, DiagramInput(kDigitsNumber)},
        {field, kTextboxNumber, gauge, DiagramInput(kGaugeValue)},
        {button, kButtonClicked, field, DiagramInput(kTextboxSendText)},
    };
    for (const Wire& w : wires)
      if (instance->Connect(w.from, w.output, w.to, w.input) != ENGINE_OK) {
        ADD_FAILURE() << "wire " << w.from << "." << w.output << " -> " << w.to << "." << w.input;
        return false;
      }
    return instance->Save(diagram_.c_str()) == ENGINE_OK;
  }

  // A control of the user-interface view and where its corner goes in the application window.
  struct Arranged {
    int component;
    const char* className;
    POINT corner;  // from the window's corner
  };

  // The user-interface view as a user leaves it: the application window enlarged by its
  // frame to kWindowSize and each control moved into it (a component is placed there where
  // its symbol lies in the diagram, which is beside the window's default size). Each step is
  // checked on the view's windows; false when one did not come.
  static bool ArrangeUserInterface(DocumentRecord* record, int window, std::initializer_list<Arranged> controls) {
    EngineInstance* instance = record->instance;
    HWND view = record->views[kUserInterfaceView];
    const std::vector<HWND> windows = ControlsOf(view, kApplicationWindowClass);
    if (windows.size() != 1) {
      ADD_FAILURE() << windows.size() << " application windows in the user-interface view";
      return false;
    }
    RECT before{};
    GetWindowRect(windows[0], &before);
    MapWindowPoints(HWND_DESKTOP, view, reinterpret_cast<POINT*>(&before), 2);
    const RECT after{before.left, before.top, before.left + kWindowSize.cx, before.top + kWindowSize.cy};
    float from[6] = {float(before.left), float(before.top), 0.0f, float(before.right), float(before.bottom), 1.0f};
    float to[6] = {float(after.left), float(after.top), 0.0f, float(after.right), float(after.bottom), 1.0f};
    ViewTransform frame{};
    tolq::SetBoxTransform(&frame, from, to);
    instance->SetElementTransform(window, kUserInterfaceView, &frame);
    HostWindow::PumpPending();
    RECT area{};
    GetWindowRect(windows[0], &area);
    if (area.right - area.left < kWindowSize.cx - 2 || area.bottom - area.top < kWindowSize.cy - 2) {
      ADD_FAILURE() << "the application window is " << area.right - area.left << "x" << area.bottom - area.top
                    << " after its frame was dragged";
      return false;
    }
    for (const Arranged& control : controls) {
      const std::vector<HWND> found = ControlsOf(view, control.className);
      if (found.size() != 1) {
        ADD_FAILURE() << found.size() << " windows of " << control.className << " in the user-interface view";
        return false;
      }
      RECT shown{};
      GetWindowRect(found[0], &shown);
      ViewTransform shift{};
      tolq::SetTranslateTransform(&shift, area.left + control.corner.x - shown.left,
                                  area.top + control.corner.y - shown.top);
      instance->SetElementTransform(control.component, kUserInterfaceView, &shift);
      HostWindow::PumpPending();
      GetWindowRect(found[0], &shown);
      RECT inside{};
      if (!IntersectRect(&inside, &area, &shown) || !EqualRect(&inside, &shown)) {
        ADD_FAILURE() << control.className << " at " << shown.left << "," << shown.top << " is not inside the window at "
                      << area.left << "," << area.top;
        return false;
      }
    }
    return true;
  }

  std::string folder_;
  std::string diagram_;
  StagedProgram ide_;
};

TEST_F(ProcessViewEndToEnd, ValuesSentInTheTestRunAndInTheBuiltProgramMoveTheColumnAndLightTheDigits) {
  ASSERT_TRUE(SaveDiagram());
  const DWORD start = GetTickCount();
  HWND frame = StartWithDiagramOpen(ide_, diagram_, kStartWait, kStepWait);
  ASSERT_NE(frame, nullptr) << "the staged program did not show the diagram; "
                            << (ide_.Running() ? "it still runs" : "it has ended")
                            << (FindProcessWindow(ide_.Id(), kDialogClass) ? ", showing a box" : "");

  // The palette's register of the process-visualisation components shows all four.
  ASSERT_TRUE(ShowsStandardRegister(ide_, frame, kRegister, kRegisterComponents, kStepWait));

  std::printf("register shown after %.1f s\n", (GetTickCount() - start) / 1000.0);

  // The fill level's symbol moved aside with the mouse and let go (a click on the empty
  // diagram); the diagram saved, closed and opened again shows the same pictures.
  HWND document = DocumentWindow(frame, diagram_);
  ASSERT_NE(document, nullptr);
  POINT symbol = kColumnSymbol, moved = kColumnMovedTo, empty = kEmptyPlace;
  for (POINT* point : {&symbol, &moved, &empty})
    ClientToScreen(document, point);
  tolq::testing::Drag(symbol, moved);
  tolq::testing::Click(empty);
  // The loaded program takes the input late: the pictures wait until the click has let the
  // symbol go (no selection mark shows in the diagram any more). Marks still there after a
  // while are said with their place, and the user clicks beside once more.
  constexpr uint32_t kMarkPixel = tolq::testing::PictureColour(tolq::editor::kSelectionMarkColor);
  RECT marks{};
  const auto unmarked = [&] {
    RECT client{};
    GetClientRect(document, &client);
    const WindowPicture shown = OnDisplayArea(document, client);
    marks = shown.BoundsOf(kMarkPixel);
    return shown.Width() > 0 && IsRectEmpty(&marks) ? document : nullptr;
  };
  if (!ide_.WaitFor(unmarked, kStepWait / 2)) {
    std::printf("selection marks at %ld,%ld-%ld,%ld after the click beside the moved symbol; clicked again\n",
                marks.left, marks.top, marks.right, marks.bottom);
    RECT client{};
    GetClientRect(document, &client);
    SaveBesideProgram(OnDisplayArea(document, client), "processview_marks.bmp");
    tolq::testing::Click(empty);
  }
  ASSERT_NE(ide_.WaitFor(unmarked, kStepWait / 2), nullptr)
      << "the moved symbol stays selected after the click beside it: marks at " << marks.left << "," << marks.top
      << "-" << marks.right << "," << marks.bottom;
  const DiagramPictures saved = PicturesOf(ide_, frame, diagram_);
  std::string failure;
  ASSERT_NE(SaveCloseAndReopen(ide_, frame, diagram_, kStepWait, &failure), nullptr) << failure;
  ExpectSamePictures(saved, PicturesOf(ide_, frame, diagram_));
  std::printf("reopened after %.1f s\n", (GetTickCount() - start) / 1000.0);

  // The test run.
  PostMessageA(frame, WM_COMMAND, MAKEWPARAM(IDC_VIEW_RUN, 0), 0);
  HWND window = WaitForSettledApplicationWindow(ide_, kStartWait);
  ASSERT_NE(window, nullptr) << "the test run shows no application window";
  ShowReadings(ide_, window, "testrun");
  // Stopped, and the user-interface view shown, which takes the window back from the screen.
  PostMessageA(frame, WM_COMMAND, MAKEWPARAM(IDC_TEST_STOP, 0), 0);
  PostMessageA(frame, WM_COMMAND, MAKEWPARAM(IDC_VIEW_USER_INTERFACE, 0), 0);
  EXPECT_TRUE(ide_.WaitFor(
      [&] { return FindProcessWindow(ide_.Id(), kApplicationWindowClass, ShownOnScreen) ? nullptr : frame; },
      kStepWait))
      << "the application window stays on the screen after the run:" << ShownWindows(ide_.Id());
  PostMessageA(frame, WM_COMMAND, MAKEWPARAM(IDC_VIEW_DIAGRAM, 0), 0);
  std::printf("test run done after %.1f s\n", (GetTickCount() - start) / 1000.0);

  // The build.
  const std::string target = folder_ + "\\Fuellstand";
  const SeenBox seen = BuildThroughMenu(ide_, frame, target, kStepWait, kStartWait);
  ASSERT_EQ(seen.text.rfind(kBuildDoneText, 0), 0u) << seen.text;
  EXPECT_TRUE(ide_.Close(frame));
  std::printf("build done after %.1f s\n", (GetTickCount() - start) / 1000.0);

  // The built program.
  BuiltProgram built(target + ".exe");
  ASSERT_TRUE(built.Start());
  HWND builtWindow = WaitForSettledApplicationWindow(built, kStartWait);
  ASSERT_NE(builtWindow, nullptr) << "the built program shows no application window; exit code "
                                  << built.WaitForExit(0);
  ShowReadings(built, builtWindow, "built");
  PostMessageA(builtWindow, WM_CLOSE, 0, 0);
  EXPECT_NE(built.WaitForExit(), static_cast<DWORD>(STILL_ACTIVE)) << "the built program does not end";
}

}  // namespace
