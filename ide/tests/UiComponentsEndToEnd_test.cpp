// Components of the user-interface library placed from their element files into a diagram
// opened in the program's windows, as the user places them: each shows its control in the
// user-interface view, and while the diagram runs the controls' clicks reach the
// components as GUI messages through the view window and leave on their outputs.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "AppEventDispatcher.h"
#include "AppState.h"
#include "BmpImage.h"
#include "DocumentClient.h"
#include "DocumentRecord.h"
#include "Documents.h"
#include "EngineServices.h"
#include "HostWindow.h"
#include "MessageBoxCapture.h"
#include "PlacedComponent.h"
#include "RecordersInDiagram.h"
#include "ProgramFrame.h"
#include "SampleDiagram.h"
#include "ScopedAppState.h"
#include "IdeRes.h"

namespace {

using tolq::testing::HostWindow;
using tolq::testing::MessageBoxCapture;

constexpr char kButtonClass[] = "SORVAButton";

struct ChildSearch {
  const char* className;
  std::vector<HWND> found;
};

BOOL CALLBACK CollectChild(HWND child, LPARAM data) {
  auto* search = reinterpret_cast<ChildSearch*>(data);
  char name[64] = {};
  GetClassNameA(child, name, sizeof name);
  if (lstrcmpiA(name, search->className) == 0)
    search->found.push_back(child);
  return TRUE;
}

// The controls of the class below the window, in creation order.
std::vector<HWND> ControlsOf(HWND window, const char* className) {
  ChildSearch search{className, {}};
  EnumChildWindows(window, CollectChild, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

constexpr int kFirstComponentOutput = 2;  // outputs 0 and 1 carry the standard and GUI messages

// The component outputs the diagram's elements sent since the log was cleared, in order.
std::vector<int> SentOutputs(EngineInstance* instance) {
  std::vector<int> outputs;
  const LogRecord* log = instance->GetLog();
  for (int i = 0; log && i < log->count; ++i)
    if (log->entries[i].kind == LOGKIND_OUTPUT && log->entries[i].b >= kFirstComponentOutput)
      outputs.push_back(log->entries[i].b);
  return outputs;
}

class UiComponentsEndToEnd : public tolq::testing::ProgramFrameTest {
 protected:
  static void Command(int id) { GetDispatcher().OnCommand(0, id, nullptr, 0, nullptr, kSourceFrame); }
  // What a click on the control sends, the diagram running.
  static std::vector<int> Click(EngineInstance* instance, HWND control) {
    instance->ClearLog();
    SendMessageA(control, BM_CLICK, 0, 0);
    HostWindow::PumpPending();
    return SentOutputs(instance);
  }

  tolq::testing::ScopedAppState appState_;
};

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

// ---------------------------------------------------------------------------------------
// Wired to recording elements: values into and out of the components
// ---------------------------------------------------------------------------------------

// A component placed from an element file has the editor's generic pins first: its own
// inputs start at 4 for the element's input 3, its own outputs at 2 as the element's.
int DiagramInput(int elementInput) { return elementInput + 1; }
using tolq::testlib::Heard;

class WiredComponents : public UiComponentsEndToEnd {
 protected:
  static void SetUpTestSuite() {
    UiComponentsEndToEnd::SetUpTestSuite();
    tolq::testlib::RegisterRecordingLibrary();
  }

  // The id of the component placed from the file at `at`.
  int Place(DocumentRecord* record, const char* file, POINT at) {
    std::set<int> before;
    const InfoRecord* info = record->instance->GetInfo();
    for (const ComponentNode* node = info->firstNode; node; node = node->next)
      before.insert(node->elementId);
    tolq::testing::PlaceComponent(record, file, at);
    HostWindow::PumpPending();
    for (const ComponentNode* node = record->instance->GetInfo()->firstNode; node; node = node->next)
      if (!before.count(node->elementId))
        return node->elementId;
    ADD_FAILURE() << file << " not placed";
    return -1;
  }
  // A recorder hearing the component's output; what arrives is kept in `heard`.
  static void Sink(EngineInstance* instance, int component, int output, Heard* heard, bool text) {
    tolq::testlib::SinkFrom(instance, component, output, heard, text);
  }
  // A recorder that sends into the component's input for the element's input when told.
  static int Source(EngineInstance* instance, int component, int elementInput) {
    return tolq::testlib::SourceInto(instance, component, DiagramInput(elementInput));
  }
  static void SendNow(EngineInstance* instance, int source, const void* data, int size) {
    tolq::testlib::SendNow(instance, source, data, size);
    HostWindow::PumpPending();
  }
  static std::string Text(const Heard& heard) { return std::string(heard.bytes.begin(), heard.bytes.end()); }
  template <class T>
  static T Value(const Heard& heard) {
    T value{};
    if (heard.bytes.size() == sizeof value)
      std::memcpy(&value, heard.bytes.data(), sizeof value);
    return value;
  }
};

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
  DeleteFileA(path.c_str());
  ASSERT_EQ(instance->Save(path.c_str()), ENGINE_OK);
  for (HWND view : {record->views[kUserInterfaceView], record->views[kDiagramView]})
    SendMessageA(client_, WM_MDIDESTROY, reinterpret_cast<WPARAM>(view), 0);
  CloseDocumentIfHidden(record->views[kDiagramView]);
  HostWindow::PumpPending();
  ASSERT_EQ(OpenDocument(path.c_str(), OpenPlacement{}), 0);
  DocumentRecord* reopened = FirstDocumentRecord();
  ASSERT_NE(reopened, nullptr);
  HostWindow::PumpPending();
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

struct ThreadSearch {
  const char* className;
  std::vector<HWND> found;
};
BOOL CALLBACK CollectInTopLevel(HWND window, LPARAM data) {
  auto* search = reinterpret_cast<ThreadSearch*>(data);
  for (HWND control : ControlsOf(window, search->className))
    search->found.push_back(control);
  return TRUE;
}
// The controls of the class anywhere in the thread's windows.
std::vector<HWND> ThreadControlsOf(const char* className) {
  ThreadSearch search{className, {}};
  EnumThreadWindows(GetCurrentThreadId(), CollectInTopLevel, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// A 40 x 30 BMP file in one colour.
std::string SolidBmpFile(const char* name, BYTE blue, BYTE green, BYTE red) {
  BITMAPINFOHEADER header{sizeof header, 40, 30, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  std::vector<BYTE> bits(static_cast<std::size_t>(120 * 30));
  for (std::size_t i = 0; i + 2 < bits.size(); i += 3) {
    bits[i] = blue;
    bits[i + 1] = green;
    bits[i + 2] = red;
  }
  const std::vector<BYTE> image = tolq::BuildBmpImage(&header, sizeof header, bits.data(), bits.size());
  const std::string path = tolq::testing::TempPath(name);
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written = 0;
  WriteFile(file, image.data(), static_cast<DWORD>(image.size()), &written, nullptr);
  CloseHandle(file);
  return path;
}

// The colour the control paints at its client's centre, drawn into a memory bitmap.
COLORREF PaintedCentre(HWND control) {
  RECT client{};
  GetClientRect(control, &client);
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, client.right, client.bottom);
  HGDIOBJ old = SelectObject(memory, bitmap);
  SendMessageA(control, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(memory), PRF_CLIENT);
  const COLORREF colour = GetPixel(memory, client.right / 2, client.bottom / 2);
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return colour;
}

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

}  // namespace
