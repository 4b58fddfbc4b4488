// Components of the user-interface library placed from their element files into a diagram
// opened in the program's windows, as the user places them: each shows its control in the
// user-interface view, and while the diagram runs the controls' clicks reach the
// components as GUI messages through the view window and leave on their outputs. The
// application window there takes the size its handle is dragged to with the mouse.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "EngineDeliveries.h"
#include "testing/framework/MessageBoxCapture.h"
#include "testing/framework/MessagePump.h"
#include "testing/framework/UserInput.h"
#include "testing/framework/WindowPicture.h"
#include "ide/shell/MessageTranslation.h"
#include "WiredComponents.h"

namespace {

using namespace tolq::testing;

TEST_F(UiComponentsEndToEnd, PlacedButtonAndCheckBoxSendTheirClicksWhileRunning) {
  MessageBoxCapture boxes;
  ASSERT_EQ(NewDocument(), 0);
  DocumentRecord* record = FirstDocumentRecord();
  ASSERT_NE(record, nullptr);
  ShowWindow(frame_.get(), SW_SHOWNOACTIVATE);
  SendMessageA(client_, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(record->views[kDiagramView]), 0);
  HostWindow::PumpPending();
  tolq::testing::PlaceComponent(record, "CommandButton.gec", POINT{120, 110});
  HostWindow::PumpPending();
  const std::vector<HWND> afterButton = ControlsOf(record->views[kUserInterfaceView], kButtonClass);
  ASSERT_EQ(afterButton.size(), 1u) << "the button shows its control in the user-interface view";
  tolq::testing::PlaceComponent(record, "Checkbox2.gec", POINT{260, 200});
  HostWindow::PumpPending();
  const std::vector<HWND> controls = ControlsOf(record->views[kUserInterfaceView], kButtonClass);
  ASSERT_EQ(controls.size(), 2u);
  const HWND button = afterButton[0];
  const HWND box = controls[0] == button ? controls[1] : controls[0];
  EXPECT_EQ(GetWindowLongA(button, GWL_STYLE) & BS_TYPEMASK, BS_PUSHBUTTON);
  EXPECT_EQ(GetWindowLongA(box, GWL_STYLE) & BS_TYPEMASK, BS_AUTOCHECKBOX);

  SendMessageA(client_, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(record->views[kDiagramView]), 0);
  EngineInstance* instance = record->instance;
  instance->SetLogOptions(LOGOPT_OUTPUTS);
  // The run view: the user-interface view runs its components and the diagram starts.
  Command(IDC_VIEW_RUN);
  HostWindow::PumpPending();
  ASSERT_EQ(record->running, 1);
  ASSERT_EQ(record->displayMode, DISPLAYMODE_RUN);
  ASSERT_TRUE(IsWindow(button) && IsWindow(box));
  EXPECT_EQ(Click(instance, button), std::vector<int>{3}) << "one pulse on the button's output 3";
  // The second check box: the decided state on output 4 before output 3, both clicks.
  EXPECT_EQ(Click(instance, box), (std::vector<int>{4, 3}));
  EXPECT_EQ(SendMessageA(box, BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(Click(instance, box), (std::vector<int>{4, 3}));
  Command(IDC_TEST_STOP);
  Command(IDC_VIEW_DIAGRAM);
  EXPECT_TRUE(boxes.Boxes().empty()) << boxes.Boxes()[0].text;
}

TEST_F(WiredComponents, TypedNumbersTextsAndPropertiesTravelOverTheWires) {
  MessageBoxCapture boxes;
  ASSERT_EQ(NewDocument(), 0);
  DocumentRecord* record = FirstDocumentRecord();
  ASSERT_NE(record, nullptr);
  EngineInstance* instance = record->instance;
  ShowWindow(frame_.get(), SW_SHOWNOACTIVATE);
  SendMessageA(client_, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(record->views[kDiagramView]), 0);
  HostWindow::PumpPending();
  const int field = Place(record, "Textbox2.gec", POINT{120, 100});
  const int label = Place(record, "StaticText.gec", POINT{280, 100});
  const int button = Place(record, "CommandButton.gec", POINT{120, 220});
  const int box = Place(record, "Checkbox2.gec", POINT{280, 220});
  ASSERT_GT(box, 0);
  ASSERT_GT(field, 0);
  ASSERT_GT(label, 0);
  ASSERT_GT(button, 0);
  Heard text, integer, number, property;
  Sink(instance, field, 4, &text, true);
  Sink(instance, field, 5, &integer, false);
  Sink(instance, field, 6, &number, false);
  Sink(instance, button, 2, &property, true);
  const int send = Source(instance, field, 8);
  const int fieldProperty = Source(instance, field, 3);
  const int caption = Source(instance, label, 7);
  const int setProperty = Source(instance, button, 3);
  const int askProperty = Source(instance, button, 4);
  Heard state, decided;
  Sink(instance, box, 3, &state, false);
  Sink(instance, box, 4, &decided, false);
  const int boxProperty = Source(instance, box, 3);

  SendMessageA(client_, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(record->views[kDiagramView]), 0);
  Command(IDC_VIEW_RUN);
  HostWindow::PumpPending();
  ASSERT_EQ(record->running, 1);
  const std::vector<HWND> edits = ControlsOf(record->views[kUserInterfaceView], "SORVAEdit");
  const std::vector<HWND> statics = ControlsOf(record->views[kUserInterfaceView], "SORVAStatic");
  const std::vector<HWND> buttons = ControlsOf(record->views[kUserInterfaceView], kButtonClass);
  ASSERT_EQ(edits.size(), 1u);
  ASSERT_EQ(statics.size(), 1u);
  ASSERT_EQ(buttons.size(), 2u);
  const HWND boxControl = (GetWindowLongA(buttons[0], GWL_STYLE) & BS_TYPEMASK) == BS_PUSHBUTTON ? buttons[1] : buttons[0];
  const HWND buttonControl = boxControl == buttons[0] ? buttons[1] : buttons[0];

  // A number typed with a German comma into a field of the number category (format
  // category 0, property 276), sent on the pulse of input 8.
  struct PropertyRecord {
    int32_t id;
    PinString text;
  };
  const PropertyRecord numberCategory{276, {1, "0"}};
  SendNow(instance, fieldProperty, &numberCategory, sizeof numberCategory);
  for (char typed : {'1', '2', ',', '7'})
    SendMessageA(edits[0], WM_CHAR, static_cast<WPARAM>(static_cast<BYTE>(typed)), 1);
  HostWindow::PumpPending();
  SendNow(instance, send, reinterpret_cast<void*>(1), 4);
  EXPECT_EQ(Text(text), "12.7");
  EXPECT_EQ(Value<int>(integer), 12);
  EXPECT_EQ(number.size, 8);
  EXPECT_DOUBLE_EQ(Value<double>(number), 12.7);

  // A String into the static text's input 7 becomes its window text.
  const PinString neu{3, "Neu"};
  SendNow(instance, caption, &neu, sizeof neu);
  char shown[32] = {};
  GetWindowTextA(statics[0], shown, sizeof shown);
  EXPECT_STREQ(shown, "Neu");

  // Input 3 {90, "Los"} changes the button's caption; input 4 {90} answers it on output 2.
  const PropertyRecord setCaption{90, {3, "Los"}};
  SendNow(instance, setProperty, &setCaption, sizeof setCaption);
  GetWindowTextA(buttonControl, shown, sizeof shown);
  EXPECT_STREQ(shown, "Los");
  const int32_t captionId = 90;
  SendNow(instance, askProperty, &captionId, sizeof captionId);
  EXPECT_EQ(Text(property), "Los");

  // A three-state second check box clicked three times: 4 = 1 and 3 = 1, then 3 = 2, then
  // 4 = 0 and 3 = 0.
  const PropertyRecord triState{205, {1, "1"}};
  SendNow(instance, boxProperty, &triState, sizeof triState);
  for (int click = 0; click < 3; ++click) {
    SendMessageA(boxControl, BM_CLICK, 0, 0);
    HostWindow::PumpPending();
  }
  EXPECT_EQ(state.integers, (std::vector<int>{1, 2, 0}));
  EXPECT_EQ(decided.integers, (std::vector<int>{1, 0}));

  Command(IDC_TEST_STOP);
  Command(IDC_VIEW_DIAGRAM);

  // Saved and opened again: the controls come back with the texts and styles they had.
  const std::string path = tolq::testing::TempPath("tolq_ui_components.wvr");
  DocumentRecord* reopened = SaveCloseReopen(record, path);
  ASSERT_NE(reopened, nullptr);
  std::vector<std::string> texts;
  for (const char* className : {"SORVAStatic", kButtonClass})
    for (HWND control : ControlsOf(reopened->views[kUserInterfaceView], className)) {
      GetWindowTextA(control, shown, sizeof shown);
      texts.push_back(shown);
      if ((GetWindowLongA(control, GWL_STYLE) & BS_TYPEMASK) == BS_AUTO3STATE)
        texts.push_back("three states");
    }
  std::sort(texts.begin(), texts.end());
  EXPECT_EQ(texts, (std::vector<std::string>{"Default", "Los", "Neu", "three states"}));
  EXPECT_TRUE(boxes.Boxes().empty()) << boxes.Boxes()[0].text;
  DeleteFileA(path.c_str());
}

// ---------------------------------------------------------------------------------------
// A picture in the application window
// ---------------------------------------------------------------------------------------

TEST_F(WiredComponents, PictureInTheApplicationWindowShowsItsFileAndReportsClicks) {
  MessageBoxCapture boxes;
  const std::string red = SolidBmpFile("tolq_e2e_red.bmp", 0, 0, 255);
  ASSERT_EQ(NewDocument(), 0);
  DocumentRecord* record = FirstDocumentRecord();
  ASSERT_NE(record, nullptr);
  EngineInstance* instance = record->instance;
  ShowWindow(frame_.get(), SW_SHOWNOACTIVATE);
  SendMessageA(client_, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(record->views[kDiagramView]), 0);
  HostWindow::PumpPending();
  const int window = Place(record, "AppWindow2.gec", POINT{60, 40});
  const int picture = Place(record, "Bitmap2.gec", POINT{120, 110});
  ASSERT_GT(window, 0);
  ASSERT_GT(picture, 0);
  const int load = Source(instance, picture, 7);

  SendMessageA(client_, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(record->views[kDiagramView]), 0);
  instance->SetLogOptions(LOGOPT_OUTPUTS);
  Command(IDC_VIEW_RUN);
  HostWindow::PumpPending();
  ASSERT_EQ(record->running, 1);
  const std::vector<HWND> pictures = ThreadControlsOf("SORVAPictureBox");
  ASSERT_EQ(pictures.size(), 1u);
  const HWND control = pictures[0];
  char rootClass[64] = {};
  GetClassNameA(GetAncestor(control, GA_ROOT), rootClass, sizeof rootClass);
  EXPECT_STREQ(rootClass, "SORWindowClass") << "the picture stands in the application window";

  const PinString path{static_cast<int32_t>(red.size()), red.c_str()};
  SendNow(instance, load, &path, sizeof path);
  EXPECT_EQ(PaintedCentre(control), RGB(255, 0, 0));

  instance->ClearLog();
  SendMessageA(control, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
  SendMessageA(control, WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
  HostWindow::PumpPending();
  EXPECT_EQ(SentOutputs(instance), (std::vector<int>{3, 4})) << "pressed, then released";

  Command(IDC_TEST_STOP);
  Command(IDC_VIEW_DIAGRAM);
  EXPECT_TRUE(boxes.Boxes().empty()) << boxes.Boxes()[0].text;
  DeleteFileA(red.c_str());
}

// ---------------------------------------------------------------------------------------
// The test run's keys
// ---------------------------------------------------------------------------------------

// The thread's messages as the program's loop takes them (its keys first) until `done` holds;
// false when it still does not after the wait.
template <class Condition>
bool PumpAsTheProgram(Condition done, DWORD timeoutMs = kPumpTimeoutMs) {
  return tolq::testing::PumpUntilTaking(done, [](MSG* message) { return TranslateAppMessage(message) != 0; },
                                        timeoutMs);
}

// F10, F8, Strg+F2 and F9 pressed on the keyboard reach the run of the diagram whichever of
// its windows has the keyboard: the frame, the diagram view, the running application window
// and the edit field in it. F10 stops the run, F8 steps the stopped diagram (its elements get
// the step's standard messages), Strg+F2 resets it (every element its reset pulse), F9 starts
// it again. A stopped run takes nothing from its controls: after F10 a key typed into the
// field and a click on the button reach no output, after F9 they do again.
TEST_F(WiredComponents, TestRunKeysReachTheRunFromEveryWindow) {
  constexpr int kFieldChanged = 3;   // the field's output at each change of its text
  constexpr int kButtonClicked = 3;  // the button's output at a click
  MessageBoxCapture boxes;
  LoadAcceleratorTables();
  DocumentRecord* record = NewMaximisedDocument();
  ASSERT_NE(record, nullptr);
  EngineInstance* instance = record->instance;
  ASSERT_GT(Place(record, "AppWindow2.gec", POINT{60, 40}), 0);
  const int fieldComponent = Place(record, "Textbox2.gec", POINT{120, 110});
  const int buttonComponent = Place(record, "CommandButton.gec", POINT{120, 160});
  ASSERT_GT(fieldComponent, 0);
  ASSERT_GT(buttonComponent, 0);
  Heard changed, clicked;
  Sink(instance, fieldComponent, kFieldChanged, &changed, false);
  Sink(instance, buttonComponent, kButtonClicked, &clicked, false);
  ASSERT_TRUE(Run(record));
  const std::vector<HWND> fields = ThreadControlsOf("SORVAEdit");
  ASSERT_EQ(fields.size(), 1u);
  HWND field = fields[0];
  HWND window = GetAncestor(field, GA_ROOT);
  char rootClass[64] = {};
  GetClassNameA(window, rootClass, sizeof rootClass);
  ASSERT_STREQ(rootClass, "SORWindowClass") << "the field stands in the application window";
  std::vector<HWND> buttons;
  for (HWND button : ThreadControlsOf(kButtonClass))
    if (GetAncestor(button, GA_ROOT) == window)
      buttons.push_back(button);
  ASSERT_EQ(buttons.size(), 1u) << "the button stands in the application window";
  HWND button = buttons[0];
  instance->SetLogOptions(LOGOPT_INPUTS);

  struct Keyboard {
    const char* what;
    HWND top;    // brought to the front
    HWND focus;  // given the keyboard (the frame hands it on to its active document window)
  };
  HWND view = record->views[kDiagramView];
  const Keyboard places[] = {{"frame", frame_.get(), frame_.get()},
                          {"diagram view", frame_.get(), view},
                          {"application window", window, window},
                          {"field", window, field}};
  for (const Keyboard& place : places) {
    SCOPED_TRACE(place.what);
    if (place.focus == view)
      SendMessageA(client_, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(view), 0);
    SetForegroundWindow(place.top);
    SetFocus(place.focus);
    const auto hasKeyboard = [&] { return GetFocus() == place.focus || IsChild(place.focus, GetFocus()); };
    ASSERT_TRUE(PumpAsTheProgram(hasKeyboard)) << "the keyboard is elsewhere";

    PressKey(VK_F10);
    EXPECT_TRUE(PumpAsTheProgram([&] { return record->running == 0; })) << "F10 did not stop the run";
    instance->ClearLog();
    PressKey(VK_F8);
    EXPECT_TRUE(PumpAsTheProgram([&] { return CountDeliveries(instance).standard > 0; })) << "F8 did not step";
    EXPECT_EQ(record->running, 0);
    instance->ClearLog();
    PressKey(VK_F2, VK_CONTROL);
    EXPECT_TRUE(PumpAsTheProgram([&] { return CountDeliveries(instance).resets > 0; })) << "Strg+F2 did not reset";
    PressKey(VK_F9);
    EXPECT_TRUE(PumpAsTheProgram([&] { return record->running == 1; })) << "F9 did not start the run";
    EXPECT_TRUE(hasKeyboard()) << "the keys took the keyboard away";
  }

  // A key typed into the field and a click on the button, each once the field and the button
  // have taken it; the field's and the button's outputs counted.
  struct Heards {
    int changes, clicks;
  };
  const auto typeAndClick = [&]() -> Heards {
    SetForegroundWindow(window);
    SetFocus(field);
    const std::string typed = WindowTextOf(field) + "7";
    PressKey('7');
    EXPECT_TRUE(PumpAsTheProgram([&] { return WindowTextOf(field) == typed; })) << "the field did not take the key";
    tolq::testing::Click(CentreOnScreen(button));
    const auto clickTaken = [&] {
      return GetFocus() == button && !(SendMessageA(button, BM_GETSTATE, 0, 0) & BST_PUSHED);
    };
    EXPECT_TRUE(PumpAsTheProgram(clickTaken)) << "the button did not take the click";
    return {changed.pulses, clicked.pulses};
  };
  const Heards running = typeAndClick();
  EXPECT_GT(running.changes, 0) << "the running field's change did not arrive";
  EXPECT_EQ(running.clicks, 1) << "the running button's click did not arrive";
  PressKey(VK_F10);
  ASSERT_TRUE(PumpAsTheProgram([&] { return record->running == 0; })) << "F10 did not stop the run";
  const Heards stopped = typeAndClick();
  EXPECT_EQ(stopped.changes, running.changes) << "the stopped run took the field's change";
  EXPECT_EQ(stopped.clicks, running.clicks) << "the stopped run took the button's click";
  PressKey(VK_F9);
  ASSERT_TRUE(PumpAsTheProgram([&] { return record->running == 1; })) << "F9 did not start the run";
  const Heards again = typeAndClick();
  EXPECT_GT(again.changes, stopped.changes) << "the started run did not take the field's change";
  EXPECT_EQ(again.clicks, stopped.clicks + 1) << "the started run did not take the button's click";
  Stop();
  EXPECT_TRUE(boxes.Boxes().empty()) << boxes.Boxes()[0].text;
}

// ---------------------------------------------------------------------------------------
// The application window in the user-interface view, under the user's mouse
// ---------------------------------------------------------------------------------------

// One input of the user's hand through the system's input queue, then the thread's messages
// for a while: the view reads the cursor and the buttons as this input left them.
void Hand(INPUT input) {
  constexpr DWORD kTakeInMs = 100;
  SendInput(1, &input, sizeof input);
  const DWORD start = GetTickCount();
  PumpUntil([&] { return GetTickCount() - start > kTakeInMs; });
}

void ClickWithTheMouse(POINT at) {
  SetCursorPos(at.x, at.y);
  Hand(MoveInput(at));
  Hand(MoveInput(at, MOUSEEVENTF_LEFTDOWN));
  Hand(MoveInput(at, MOUSEEVENTF_LEFTUP));
}

// Pressed at `from`, moved in steps to `to` and released there.
void DragWithTheMouse(POINT from, POINT to) {
  constexpr int kSteps = 6;
  SetCursorPos(from.x, from.y);
  Hand(MoveInput(from));
  Hand(MoveInput(from, MOUSEEVENTF_LEFTDOWN));
  for (int step = 1; step <= kSteps; ++step)
    Hand(MoveInput(POINT{from.x + (to.x - from.x) * step / kSteps, from.y + (to.y - from.y) * step / kSteps}));
  Hand(MoveInput(to, MOUSEEVENTF_LEFTUP));
  HostWindow::PumpPending();
}

RECT ScreenRectOf(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  return r;
}

// How a control's place looks in the view: the pixels of the grey box that stands for a
// control outside the application window, and the dark ones (a button's caption), inside
// the control's frame.
struct ControlLook {
  int pixels = 0;
  int grey = 0;
  int dark = 0;
};

ControlLook LookOf(HWND view, const RECT& onScreen) {
  constexpr int kFrame = 3;
  constexpr uint32_t kGreyBox = 0x808080;
  constexpr uint32_t kDarkRed = 100;
  RECT inside = onScreen;
  MapWindowPoints(HWND_DESKTOP, view, reinterpret_cast<POINT*>(&inside), 2);
  InflateRect(&inside, -kFrame, -kFrame);
  const WindowPicture picture(view);
  ControlLook look;
  for (int y = inside.top; y < inside.bottom; ++y)
    for (int x = inside.left; x < inside.right; ++x) {
      const uint32_t pixel = picture.At(x, y);
      ++look.pixels;
      look.grey += pixel == kGreyBox;
      look.dark += (pixel >> 16) < kDarkRed;
    }
  return look;
}

// The window is selected with a click and its bottom-right handle dragged beyond a button
// that lay outside it: the window takes the size, and the button, now inside, is drawn as a
// button. The handles go with the corner.
TEST_F(WiredComponents, ApplicationWindowTakesTheSizeItsHandleIsDraggedTo) {
  constexpr int kSymbolRaster = 10;  // a drag's offset snaps to it
  constexpr int kIntoTheHandle = 3;  // the handles lie inside the corners
  MessageBoxCapture boxes;
  DocumentRecord* record = NewMaximisedDocument();
  ASSERT_NE(record, nullptr);
  ASSERT_GT(Place(record, "AppWindow2.gec", POINT{60, 40}), 0);
  ASSERT_GT(Place(record, "CommandButton.gec", POINT{300, 160}), 0);
  Command(IDC_VIEW_USER_INTERFACE);
  const HWND view = record->views[kUserInterfaceView];
  SendMessageA(client_, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(view), 0);
  HostWindow::PumpPending();
  const std::vector<HWND> windows = ControlsOf(view, "SORWindowClass");
  const std::vector<HWND> buttons = ControlsOf(view, kButtonClass);
  ASSERT_EQ(windows.size(), 1u) << ChildClasses(view);
  ASSERT_EQ(buttons.size(), 1u) << ChildClasses(view);
  const HWND window = windows[0];
  const RECT before = ScreenRectOf(window);
  const RECT button = ScreenRectOf(buttons[0]);
  ASSERT_GT(button.left, before.right) << "the button lies to the right of the window";
  ControlLook look = LookOf(view, button);
  // (Its selection's handles cover a little of it.)
  EXPECT_GT(look.grey, look.pixels * 3 / 4) << "outside the window the button shows as a grey box";

  ClickWithTheMouse(POINT{(before.left + before.right) / 2, (before.top + before.bottom) / 2});
  const POINT corner{before.right - kIntoTheHandle, before.bottom - kIntoTheHandle};
  const POINT beyond{button.right + 20, button.bottom + 20};
  DragWithTheMouse(corner, beyond);
  const RECT grown = ScreenRectOf(window);
  EXPECT_EQ(grown.left, before.left);
  EXPECT_EQ(grown.top, before.top);
  EXPECT_NEAR(grown.right, before.right + beyond.x - corner.x, kSymbolRaster);
  EXPECT_NEAR(grown.bottom, before.bottom + beyond.y - corner.y, kSymbolRaster);
  ASSERT_GT(grown.right, button.right);
  ASSERT_GT(grown.bottom, button.bottom);
  EXPECT_TRUE(PumpUntil([&] {
    look = LookOf(view, button);
    return look.grey == 0 && look.dark > 0;
  })) << look.grey << " grey and " << look.dark << " dark of " << look.pixels
      << " pixels: the button in the window is not drawn as itself";

  // Where the corner was, the window's inside: a drag from there leaves the size.
  DragWithTheMouse(corner, POINT{corner.x + 40, corner.y + 30});
  const RECT dragged = ScreenRectOf(window);
  EXPECT_EQ(dragged.right - dragged.left, grown.right - grown.left);
  EXPECT_EQ(dragged.bottom - dragged.top, grown.bottom - grown.top);
  // The handle at the new corner makes it narrower and higher.
  const POINT newCorner{dragged.right - kIntoTheHandle, dragged.bottom - kIntoTheHandle};
  DragWithTheMouse(newCorner, POINT{newCorner.x - 60, newCorner.y + 40});
  const RECT again = ScreenRectOf(window);
  EXPECT_NEAR(again.right - again.left, dragged.right - dragged.left - 60, kSymbolRaster);
  EXPECT_NEAR(again.bottom - again.top, dragged.bottom - dragged.top + 40, kSymbolRaster);
  EXPECT_TRUE(boxes.Boxes().empty()) << boxes.Boxes()[0].text;
}

}  // namespace
