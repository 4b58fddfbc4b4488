// The fixture of the end-to-end tests of the user-interface library in the program's
// document windows: a diagram placed from element files, run in the run view, its components
// wired to recording elements that feed their inputs and keep what leaves their outputs.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <initializer_list>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/BmpImage.h"
#include "DocumentClient.h"
#include "framework/EngineServices.h"
#include "base/Handles.h"
#include "testing/framework/HostWindow.h"
#include "PlacedComponent.h"
#include "ProgramFrame.h"
#include "testing/framework/recording/RecordersInDiagram.h"
#include "testing/staged/SampleDiagram.h"
#include "ScopedAppState.h"
#include "testing/framework/ShownWindows.h"
#include "ide/core/AppState.h"
#include "ide/core/DocumentRecord.h"
#include "ide/core/IdeRes.h"
#include "ide/documents/Documents.h"
#include "ide/shell/AppEventDispatcher.h"

namespace tolq::testing {

inline constexpr char kButtonClass[] = "SORVAButton";

// The text of item `index` of a control asked with its length first (a list's, a combo box's,
// a status bar's: the low word of the answer); "" when the control has no such item.
inline std::string ControlItemText(HWND control, UINT lengthMessage, UINT textMessage, int index) {
  const LRESULT answer = SendMessageA(control, lengthMessage, static_cast<WPARAM>(index), 0);
  if (answer < 0)
    return {};
  const size_t length = LOWORD(answer);
  std::string text(length + 1, '\0');
  SendMessageA(control, textMessage, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
  text.resize(length);
  return text;
}

inline constexpr int kFirstComponentOutput = 2;  // outputs 0 and 1 carry the standard and GUI messages

// The component outputs the diagram's elements sent since the log was cleared, in order.
inline std::vector<int> SentOutputs(EngineInstance* instance) {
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

// ---------------------------------------------------------------------------------------
// Wired to recording elements: values into and out of the components
// ---------------------------------------------------------------------------------------

// A component placed from an element file has the editor's generic pins first: its own
// inputs start at 4 for the element's input 3, its own outputs at 2 as the element's.
inline int DiagramInput(int elementInput) { return elementInput + 1; }
using tolq::testlib::Heard;

class WiredComponents : public UiComponentsEndToEnd {
 protected:
  static void SetUpTestSuite() {
    UiComponentsEndToEnd::SetUpTestSuite();
    tolq::testlib::RegisterRecordingLibrary();
  }

  // The id of the component placed from the element file (staged name below gen/) at `at`.
  int Place(DocumentRecord* record, const char* file, POINT at) {
    return PlaceFromFile(record, StagedElementFile(file), at);
  }
  // The same from a component file given with its full path (an element file or a diagram file).
  int PlaceFromFile(DocumentRecord* record, const std::string& file, POINT at) {
    std::set<int> before;
    const InfoRecord* info = record->instance->GetInfo();
    for (const ComponentNode* node = info->firstNode; node; node = node->next)
      before.insert(node->elementId);
    tolq::testing::PlaceComponentFromFile(record, file, at);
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
  // A user's double click on the centre of the component's symbol in the diagram view, as
  // the system delivers it: press, release, double click, release, each after the view's
  // cursor query (the view asks where the pointer stands, so the pointer is put there first).
  // The component's first own command runs; a property sheet it opens blocks until a
  // SheetDriver closes it. False when the symbol is not found or not on the screen.
  static bool DoubleClickSymbol(DocumentRecord* record, int component) {
    return GestureOnSymbol(record, component,
                           {{WM_LBUTTONDOWN, MK_LBUTTON}, {WM_LBUTTONUP, 0}, {WM_LBUTTONDBLCLK, MK_LBUTTON}, {WM_LBUTTONUP, 0}});
  }
  // A single click on the symbol: the component is selected (and hands over its menu).
  static bool ClickSymbol(DocumentRecord* record, int component) {
    return GestureOnSymbol(record, component, {{WM_LBUTTONDOWN, MK_LBUTTON}, {WM_LBUTTONUP, 0}});
  }
  static bool GestureOnSymbol(DocumentRecord* record, int component,
                              std::initializer_list<std::pair<UINT, WPARAM>> gesture) {
    HWND view = record->views[kDiagramView];
    const ComponentNode* node = record->instance->GetInfo()->firstNode;
    while (node && node->elementId != component)
      node = node->next;
    if (!node || !view)
      return false;
    const double zoom = record->zoom[kDiagramView] > 0 ? record->zoom[kDiagramView] : 1.0;
    const POINT at{static_cast<LONG>((node->x - record->horizontal[kDiagramView].position) * zoom),
                   static_cast<LONG>((node->y - record->vertical[kDiagramView].position) * zoom)};
    return GestureAt(record, at, gesture);
  }
  // The gesture at a point of the diagram view's client area, the pointer put there first (the
  // view asks the editor with the pointer's place before each button event). False when the
  // point is not on the screen.
  static bool GestureAt(DocumentRecord* record, POINT at, std::initializer_list<std::pair<UINT, WPARAM>> gesture) {
    HWND view = record->views[kDiagramView];
    POINT screen = at;
    ClientToScreen(view, &screen);
    SetCursorPos(screen.x, screen.y);
    HostWindow::PumpPending();  // the move the new position makes
    POINT cursor{};
    GetCursorPos(&cursor);
    if (cursor.x != screen.x || cursor.y != screen.y || WindowFromPoint(screen) != view)
      return false;
    const LPARAM where = MAKELPARAM(at.x, at.y);
    for (const auto& [message, keys] : gesture) {
      SendMessageA(view, WM_SETCURSOR, reinterpret_cast<WPARAM>(view), MAKELPARAM(HTCLIENT, message));
      SendMessageA(view, message, keys, where);
      HostWindow::PumpPending();
    }
    return true;
  }
  // A new document with its diagram view maximised on the shown frame; null when none opened.
  DocumentRecord* NewMaximisedDocument() {
    if (NewDocument() != 0)
      return nullptr;
    DocumentRecord* record = FirstDocumentRecord();
    if (!record)
      return nullptr;
    ShowWindow(frame_.get(), SW_SHOWNOACTIVATE);
    SendMessageA(client_, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(record->views[kDiagramView]), 0);
    HostWindow::PumpPending();
    return record;
  }
  // Starts the diagram in the run view; whether it runs.
  bool Run(DocumentRecord* record) {
    SendMessageA(client_, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(record->views[kDiagramView]), 0);
    Command(IDC_VIEW_RUN);
    HostWindow::PumpPending();
    return record->running == 1;
  }
  static void Stop() {
    Command(IDC_TEST_STOP);
    Command(IDC_VIEW_DIAGRAM);
  }
  // The document saved at `path`, its windows closed and the file opened again: the
  // reopened document, or null when one of the steps failed.
  DocumentRecord* SaveCloseReopen(DocumentRecord* record, const std::string& path) {
    DeleteFileA(path.c_str());
    if (record->instance->Save(path.c_str()) != ENGINE_OK)
      return nullptr;
    HWND diagram = record->views[kDiagramView];
    for (HWND view : {record->views[kUserInterfaceView], diagram})
      SendMessageA(client_, WM_MDIDESTROY, reinterpret_cast<WPARAM>(view), 0);
    CloseDocumentIfHidden(diagram);
    HostWindow::PumpPending();
    if (OpenDocument(path.c_str(), OpenPlacement{}) != 0)
      return nullptr;
    HostWindow::PumpPending();
    return FirstDocumentRecord();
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

struct ThreadSearch {
  const char* className;
  std::vector<HWND> found;
};
inline BOOL CALLBACK CollectInTopLevel(HWND window, LPARAM data) {
  auto* search = reinterpret_cast<ThreadSearch*>(data);
  for (HWND control : ControlsOf(window, search->className))
    search->found.push_back(control);
  return TRUE;
}
// The controls of the class anywhere in the thread's windows.
inline std::vector<HWND> ThreadControlsOf(const char* className) {
  ThreadSearch search{className, {}};
  EnumThreadWindows(GetCurrentThreadId(), CollectInTopLevel, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// A 40 x 30 BMP file in one colour.
inline std::string SolidBmpFile(const char* name, BYTE blue, BYTE green, BYTE red) {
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

// The colour the control paints at the point of its client area, drawn into a memory bitmap.
inline COLORREF PaintedAt(HWND control, POINT at) {
  RECT client{};
  GetClientRect(control, &client);
  const tolq::WindowDc screen(nullptr);
  const tolq::UniqueMemoryDc memory(CreateCompatibleDC(screen.get()));
  const tolq::UniqueBitmap bitmap(CreateCompatibleBitmap(screen.get(), client.right, client.bottom));
  const tolq::SelectedObject selected(memory.get(), bitmap.get());
  SendMessageA(control, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(memory.get()), PRF_CLIENT);
  return GetPixel(memory.get(), at.x, at.y);
}

// The colour the control paints at its client's centre.
inline COLORREF PaintedCentre(HWND control) {
  RECT client{};
  GetClientRect(control, &client);
  return PaintedAt(control, POINT{client.right / 2, client.bottom / 2});
}

}  // namespace tolq::testing
