// A component's info text shown from the diagram editor's menu with the registered engine and
// editor: components placed from diagram files that carry a name and an info text, the
// editor's "In&fo anzeigen ..." on each, an information window per component with its whole
// text, and the rich-edit library loaded as long as one of them is open. A program of its
// own, so that nothing loaded the rich-edit library before.
#include <gtest/gtest.h>
#include <windows.h>
#include <richedit.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "editor/EditorRes.h"
#include "framework/EngineServices.h"
#include "testing/framework/HostWindow.h"
#include "testing/framework/MenuChooser.h"
#include "testing/framework/MessageBoxCapture.h"
#include "PlacedComponent.h"
#include "ProgramFrame.h"
#include "testing/framework/Registration.h"
#include "testing/staged/SampleDiagram.h"
#include "testing/framework/ShownWindows.h"
#include "testing/framework/ThreadWindows.h"
#include "ScopedAppState.h"
#include "ide/core/DocumentRecord.h"
#include "ide/dialogs/InfoWindows.h"
#include "ide/documents/Documents.h"

namespace {

using tolq::testing::HostWindow;
using tolq::testing::MenuChooser;
using tolq::testing::MessageBoxCapture;
using tolq::testing::TempPath;
using tolq::testing::VisibleThreadDialogs;
using tolq::testing::WindowTextOf;

constexpr const char* kRichEditModule = "riched20.dll";
constexpr const char* kInfoTitle = "Modan Info - ";

// The components: a counter with a long info text, a valve with a short one, a plain part
// without any; where each is placed.
constexpr const char* kCounterName = "Zähler";
constexpr const char* kValveName = "Ventil";
constexpr const char* kPlainName = "Leer";
constexpr POINT kCounterPlace{100, 100};
constexpr POINT kValvePlace{300, 100};
constexpr POINT kPlainPlace{200, 260};
constexpr size_t kLongText = 100 * 1024;

DWORD CALLBACK AppendStreamed(DWORD_PTR cookie, LPBYTE buffer, LONG count, LONG* done) {
  reinterpret_cast<std::string*>(cookie)->append(reinterpret_cast<char*>(buffer), count);
  *done = count;
  return 0;
}

// What the rich edit shows, as plain text.
std::string ShownText(HWND text) {
  std::string out;
  EDITSTREAM stream{reinterpret_cast<DWORD_PTR>(&out), 0, AppendStreamed};
  SendMessageA(text, EM_STREAMOUT, SF_TEXT, reinterpret_cast<LPARAM>(&stream));
  return out;
}

// The visible information windows of this thread.
std::set<HWND> InfoWindows() {
  std::set<HWND> found;
  for (HWND window : VisibleThreadDialogs())
    if (WindowTextOf(window).rfind(kInfoTitle, 0) == 0)
      found.insert(window);
  return found;
}

// A rich text of about 100 KB, many times what the control asks for at once: numbered lines
// and a last word.
std::string LongRichText() {
  std::string text = "{\\rtf1\\ansi Z\\'e4hlt die Impulse am Eingang.\\par\n";
  for (int line = 0; text.size() < kLongText; ++line)
    text += "Zeile " + std::to_string(line) + " der Beschreibung\\par\n";
  return text + "Ende der Beschreibung}";
}

class InfoWindowEndToEnd : public tolq::testing::ProgramFrameTest {
 protected:
  void TearDown() override {
    CloseAllInfoWindows();
    ProgramFrameTest::TearDown();
    for (const std::string& path : files_)
      DeleteFileA(path.c_str());
  }

  // A diagram file whose component is named `name` and carries the info text (none when
  // empty); false when a step fails.
  bool WriteComponentFile(const std::string& path, const char* name, const std::string& info) {
    if (NewDocument() != 0)
      return false;
    files_.push_back(path);
    DocumentRecord* made = FirstDocumentRecord();
    const InfoRecord* record = made->instance->GetInfo();
    ComponentNode* own = record ? record->root : nullptr;
    const bool named = own && own->descriptor && own->descriptor->names;
    if (named)
      tolq::GetSystemService()->SetSymbolName(own->descriptor->names, name);
    if (!info.empty())
      made->instance->SetInfoText(info.c_str());
    const bool saved = named && made->instance->Save(path.c_str()) == 0;
    return tolq::testing::CloseDocumentWindows(client_, made) && saved;
  }

  // The editor's "In&fo anzeigen ..." chosen from its menu on the component at `at`: the
  // information windows that opened.
  std::set<HWND> ShowInfoFromMenu(DocumentRecord* record, POINT at) {
    HWND view = record->views[kDiagramView];
    const std::set<HWND> before = InfoWindows();
    // The editor picks what lies under the cursor.
    POINT screen = at;
    ClientToScreen(view, &screen);
    SetCursorPos(screen.x, screen.y);
    HostWindow::PumpPending();
    {
      MenuChooser chooser(IDC_ED_SHOW_INFO, view);
      const LPARAM point = MAKELPARAM(at.x, at.y);
      SendMessageA(view, WM_MOUSEMOVE, 0, point);
      SendMessageA(view, WM_RBUTTONDOWN, MK_RBUTTON, point);
      SendMessageA(view, WM_RBUTTONUP, 0, point);
      EXPECT_TRUE(chooser.Seen()) << "no menu on the component at " << at.x << "," << at.y;
      EXPECT_TRUE(chooser.Chosen()) << "the menu lacked an enabled \"In&fo anzeigen ...\"";
    }
    HostWindow::PumpPending();
    std::set<HWND> opened;
    for (HWND window : InfoWindows())
      if (!before.count(window))
        opened.insert(window);
    return opened;
  }

  tolq::testing::ScopedAppState appState_;
  std::vector<std::string> files_;
};

TEST_F(InfoWindowEndToEnd, InfoTextsOpenFromTheEditorsMenuEachInAWindowOfItsOwn) {
  MessageBoxCapture boxes;
  const std::string counterText = LongRichText();
  const std::string valveText = "{\\rtf1\\ansi Sperrt den Durchfluss {\\b sofort}.}";
  ASSERT_TRUE(WriteComponentFile(TempPath("Zähler.wvr"), kCounterName, counterText));
  ASSERT_TRUE(WriteComponentFile(TempPath("Ventil.wvr"), kValveName, valveText));
  ASSERT_TRUE(WriteComponentFile(TempPath("Leer.wvr"), kPlainName, ""));

  ASSERT_EQ(NewDocument(), 0);
  DocumentRecord* record = FirstDocumentRecord();
  ShowWindow(frame_.get(), SW_SHOWNOACTIVATE);
  SendMessageA(client_, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(record->views[kDiagramView]), 0);
  HostWindow::PumpPending();
  tolq::testing::PlaceComponentFromFile(record, files_[0], kCounterPlace);
  tolq::testing::PlaceComponentFromFile(record, files_[1], kValvePlace);
  tolq::testing::PlaceComponentFromFile(record, files_[2], kPlainPlace);
  HostWindow::PumpPending();
  ASSERT_EQ(GetModuleHandleA(kRichEditModule), nullptr) << "loaded before any information window";

  // The counter's text arrives whole, across many pieces.
  const std::set<HWND> counter = ShowInfoFromMenu(record, kCounterPlace);
  ASSERT_EQ(counter.size(), 1u);
  HWND counterWindow = *counter.begin();
  EXPECT_EQ(WindowTextOf(counterWindow), std::string(kInfoTitle) + kCounterName);
  const std::string shown = ShownText(InfoWindowText(counterWindow));
  EXPECT_EQ(shown.rfind("Zählt die Impulse am Eingang.", 0), 0u) << shown.substr(0, 80);
  const std::string lastLine = "Zeile " + std::to_string(
                                   std::count(counterText.begin(), counterText.end(), '\n') - 2) + " der Beschreibung";
  EXPECT_NE(shown.find(lastLine), std::string::npos) << lastLine;
  EXPECT_NE(shown.find("Ende der Beschreibung"), std::string::npos);
  EXPECT_NE(GetModuleHandleA(kRichEditModule), nullptr);

  // The valve's opens beside it.
  const std::set<HWND> valve = ShowInfoFromMenu(record, kValvePlace);
  ASSERT_EQ(valve.size(), 1u);
  HWND valveWindow = *valve.begin();
  EXPECT_NE(valveWindow, counterWindow);
  EXPECT_EQ(WindowTextOf(valveWindow), std::string(kInfoTitle) + kValveName);
  EXPECT_EQ(ShownText(InfoWindowText(valveWindow)).rfind("Sperrt den Durchfluss sofort.", 0), 0u);

  // A component without an info text opens none.
  EXPECT_TRUE(ShowInfoFromMenu(record, kPlainPlace).empty());

  // "Schließen" on the counter's window: the valve's window and the library stay.
  SendMessageA(counterWindow, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(counterWindow, IDOK)));
  EXPECT_FALSE(IsWindow(counterWindow));
  EXPECT_EQ(InfoWindows(), std::set<HWND>{valveWindow});
  EXPECT_NE(GetModuleHandleA(kRichEditModule), nullptr) << "the valve's window still needs it";
  EXPECT_EQ(ShownText(InfoWindowText(valveWindow)).rfind("Sperrt den Durchfluss sofort.", 0), 0u);

  // The close box on the last one unloads it.
  SendMessageA(valveWindow, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_FALSE(IsWindow(valveWindow));
  EXPECT_TRUE(InfoWindows().empty());
  EXPECT_EQ(GetModuleHandleA(kRichEditModule), nullptr);

  // The program's frame going away closes what is still open.
  const std::set<HWND> reopened = ShowInfoFromMenu(record, kValvePlace);
  ASSERT_EQ(reopened.size(), 1u);
  frame_.reset();
  EXPECT_FALSE(IsWindow(*reopened.begin()));
  EXPECT_EQ(GetModuleHandleA(kRichEditModule), nullptr);
  EXPECT_TRUE(boxes.Boxes().empty()) << boxes.Boxes()[0].text;
}

}  // namespace
