// The renderings of a view: what the diagram is told to draw and into what device context for
// a paint, a full paint and a metafile, the results of renderings that cannot run, the zoom's
// extents, the symbol window drawn again where a paint covered it, the date stamp bitmap, and
// command 157 printing every page and copy on the test prefix's file printer, the progress
// dialog's messages the only ones handled while a page prints, and nothing printed without a
// printer.
#include <gtest/gtest.h>

#include <windows.h>
#include <dlgs.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "testing/framework/DialogDriver.h"
#include "DocumentsFixture.h"
#include "testing/framework/FakeEngine.h"
#include "testing/framework/FilePrinter.h"
#include "base/Handles.h"
#include "testing/framework/HostWindow.h"
#include "testing/framework/MessageBoxCapture.h"
#include "testing/framework/ThreadWindows.h"
#include "engine/include/TolqMessages.h"
#include "testing/framework/WindowPicture.h"
#include "ide/core/AppState.h"
#include "ide/core/DocumentRecord.h"
#include "ide/core/IdeRes.h"
#include "ide/core/TimestampBitmap.h"
#include "ide/core/ViewMapping.h"
#include "ide/documents/Printing.h"
#include "ide/documents/RenderView.h"

using namespace tolq::testing;

namespace {

std::string TempPath(const char* name) {
  char folder[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, folder);
  return std::string(folder) + name;
}

// What the diagram saw while it painted.
struct SeenPaint {
  RECT clip{};            // the record's clip
  RECT paintClip{};       // GetPaintClipRect at that moment
  DWORD dcKind = 0;       // GetObjectType of the record's device context
  bool renderDc = false;  // the record's device context is GetRenderDC
  SIZE windowExtent{};
  SIZE viewportExtent{};
  int activeView = -1;
};

class RenderViewTest : public TestRunTest {
 protected:
  void SetUp() override {
    TestRunTest::SetUp();
    if (HasFatalFailure())
      return;
    record_ = FirstDocumentRecord();
    instance_.SetHandler(FakeEngineInstance::kSendGuiMessage, [this](const FakeCall& call) -> intptr_t {
      const GUIMESSAGE* message = call.Arg<GUIMESSAGE*>(0);
      if (message->Message != GUIMSG_PAINT)
        return 0;
      const auto* paint = static_cast<const PaintRecord*>(message->vpParam);
      SeenPaint seen;
      seen.clip = paint->clip;
      seen.paintClip = GetPaintClipRect();
      seen.dcKind = GetObjectType(paint->dc);
      seen.renderDc = paint->dc == GetRenderDC();
      GetWindowExtEx(paint->dc, &seen.windowExtent);
      GetViewportExtEx(paint->dc, &seen.viewportExtent);
      seen.activeView = record_->activeView;
      paints_.push_back(seen);
      return 0;
    });
  }
  DocumentRecord* record_ = nullptr;
  std::vector<SeenPaint> paints_;
};

TEST_F(RenderViewTest, EachModeTellsTheDiagramWhatToDrawIntoTheRenderingsDeviceContext) {
  ShowWindow(parent_.hwnd(), SW_SHOWNOACTIVATE);
  ShowWindow(windows_.views[kDiagramView], SW_SHOWNOACTIVATE);
  MoveWindow(windows_.views[kDiagramView], 0, 0, 300, 200, TRUE);
  HostWindow::PumpPending();
  record_->horizontal[kDiagramView].position = 30;
  record_->vertical[kDiagramView].position = 10;
  record_->activeView = kUserInterfaceView;
  const std::string emf = TempPath("tolq_render.emf");
  const RECT region{100, 50, 300, 150};
  const RECT invalid{5, 6, 45, 26};
  const RECT kWhole{-32768, -32768, 32767, 32767};

  const struct {
    RenderMode mode;
    RECT clip;  // what the diagram is to draw, logical units
    DWORD dcKind;
  } cases[] = {
      // The invalid part of the window in logical units (scrolled), two more on each side.
      {RenderMode::kPaint, RECT{30 + 5 - 2, 10 + 6 - 2, 30 + 45 + 2, 10 + 26 + 2}, OBJ_DC},
      {RenderMode::kFullPaint, kWhole, OBJ_DC},
      {RenderMode::kMetafile, region, OBJ_ENHMETADC},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    paints_.clear();
    ValidateRect(windows_.views[kDiagramView], nullptr);
    InvalidateRect(windows_.views[kDiagramView], &invalid, TRUE);
    ASSERT_EQ(RenderView(windows_.views[kDiagramView], c.mode, emf.c_str(), true, &region), kRenderDone);
    ASSERT_EQ(paints_.size(), 1u);
    const SeenPaint& seen = paints_[0];
    EXPECT_TRUE(EqualRect(&seen.clip, &c.clip)) << seen.clip.left << "," << seen.clip.top << " "
                                                << seen.clip.right << "," << seen.clip.bottom;
    EXPECT_TRUE(EqualRect(&seen.paintClip, &c.clip));
    EXPECT_EQ(seen.dcKind, c.dcKind);
    EXPECT_TRUE(seen.renderDc);
    EXPECT_EQ(seen.activeView, kDiagramView) << "the rendered view is the active one meanwhile";
    EXPECT_EQ(record_->activeView, kUserInterfaceView) << "and the active view comes back";
    EXPECT_EQ(GetRenderDC(), nullptr) << "no rendering after the call";
  }
  DeleteFileA(emf.c_str());
}

TEST_F(RenderViewTest, RenderingsThatCannotRunSayWhy) {
  const RECT region{0, 0, 10, 10};
  const std::string missingFolder = TempPath("tolq_no_such_folder\\x.emf");
  EXPECT_EQ(RenderView(parent_.hwnd(), RenderMode::kFullPaint), kRenderNoDiagram) << "no document";
  EXPECT_EQ(RenderView(windows_.views[kDiagramView], RenderMode::kMetafile, missingFolder.c_str(), true, &region),
            kRenderNotPrepared);
  const RECT empty{10, 10, 10, 40};
  EXPECT_EQ(RenderView(windows_.views[kDiagramView], RenderMode::kMetafile, TempPath("tolq_empty.emf").c_str(), true,
                       &empty),
            kRenderNotPrepared);
  EXPECT_TRUE(paints_.empty()) << "nothing was drawn";

  // A diagram without a root component has nothing to render.
  info_.root = nullptr;
  EXPECT_EQ(RenderView(windows_.views[kDiagramView], RenderMode::kFullPaint), kRenderNoDiagram);
  info_.root = &root_;
}

TEST_F(RenderViewTest, TheZoomSetsTheExtentsOnlyForItsThreeSteps) {
  const struct {
    double zoom;
    SIZE window;
    SIZE viewport;
  } cases[] = {
      {1.0, {1, 1}, {1, 1}},
      {2.0, {1, 1}, {2, 2}},
      {1.5, {2, 2}, {3, 3}},
      {1.25, {2, 2}, {3, 3}},  // the view window's own device context keeps the last ones
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.zoom);
    paints_.clear();
    record_->zoom[kDiagramView] = c.zoom;
    ASSERT_EQ(RenderView(windows_.views[kDiagramView], RenderMode::kFullPaint), kRenderDone);
    ASSERT_EQ(paints_.size(), 1u);
    EXPECT_EQ(paints_[0].windowExtent.cx, c.window.cx);
    EXPECT_EQ(paints_[0].windowExtent.cy, c.window.cy);
    EXPECT_EQ(paints_[0].viewportExtent.cx, c.viewport.cx);
    EXPECT_EQ(paints_[0].viewportExtent.cy, c.viewport.cy);
  }
  record_->zoom[kDiagramView] = 1.0;
}

// Counts the erasures of the symbol window.
int symbolErasures = 0;
LRESULT CALLBACK SymbolProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_ERASEBKGND)
    ++symbolErasures;
  return DefWindowProcA(window, message, wParam, lParam);
}

TEST_F(RenderViewTest, TheSymbolWindowIsDrawnAgainWhereThePaintCoveredIt) {
  WNDCLASSA symbolClass{};
  symbolClass.lpfnWndProc = SymbolProc;
  symbolClass.hInstance = GetModuleHandleA(nullptr);
  symbolClass.lpszClassName = "TolqRenderSymbol";
  RegisterClassA(&symbolClass);
  HWND view = windows_.views[kDiagramView];
  ShowWindow(parent_.hwnd(), SW_SHOWNOACTIVATE);
  ShowWindow(view, SW_SHOWNOACTIVATE);
  MoveWindow(view, 0, 0, 300, 200, TRUE);
  HostWindow::PumpPending();
  // A small window at (200, 20) of the view's client area, standing apart from it.
  POINT corner{200, 20};
  ClientToScreen(view, &corner);
  tolq::UniqueWindow symbol(CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, "TolqRenderSymbol", "", WS_POPUP,
                                            corner.x, corner.y, 40, 30, nullptr, nullptr, GetModuleHandleA(nullptr),
                                            nullptr));
  ShowWindow(symbol.get(), SW_SHOWNOACTIVATE);
  HostWindow::PumpPending();
  App().symbolWindow = symbol.get();

  const struct {
    const char* what;
    RECT invalid;  // of the view's client area
    int view;
    bool drawnAgain;
  } cases[] = {
      {"paint under the symbol window", RECT{190, 10, 230, 40}, kDiagramView, true},
      {"paint elsewhere", RECT{0, 100, 50, 150}, kDiagramView, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    symbolErasures = 0;
    ValidateRect(view, nullptr);
    InvalidateRect(view, &c.invalid, TRUE);
    ASSERT_EQ(RenderView(view, RenderMode::kPaint), kRenderDone);
    EXPECT_EQ(symbolErasures > 0, c.drawnAgain);
  }
  // The user interface view lies under no symbol window.
  symbolErasures = 0;
  HWND userInterface = windows_.views[kUserInterfaceView];
  ShowWindow(userInterface, SW_SHOWNOACTIVATE);
  MoveWindow(userInterface, 0, 0, 300, 200, TRUE);
  ValidateRect(userInterface, nullptr);
  ASSERT_EQ(RenderView(userInterface, RenderMode::kFullPaint), kRenderDone);
  EXPECT_EQ(symbolErasures, 0);
  App().symbolWindow = nullptr;
}

TEST_F(RenderViewTest, ADiagramGetsTheDateStampBitmapWithDateAndTime) {
  BITMAP seen{};
  int dark = 0;
  instance_.SetHandler(FakeEngineInstance::kSetSymbolBitmap, [&](const FakeCall& call) -> intptr_t {
    HBITMAP bitmap = call.Arg<HBITMAP>(0);
    GetObjectA(bitmap, sizeof seen, &seen);
    // The texts: dark pixels on the light face inside the grey frame.
    dark = DarkPixels(bitmap);
    return 0;
  });
  EXPECT_EQ(DrawTimestampBitmap(record_), 0);
  ASSERT_EQ(instance_.CallCount(FakeEngineInstance::kSetSymbolBitmap), 1);
  EXPECT_EQ(seen.bmWidth, kTimestampSize.cx);
  EXPECT_EQ(seen.bmHeight, kTimestampSize.cy);
  EXPECT_GT(dark, 20) << "date and time are drawn";
}

// Command 157 on a view that needs two columns and two rows of the printer's pages: the
// print dialog's printer (the test prefix's PostScript printer, writing into a file) gets
// four pages, each copy once more.
TEST_F(RenderViewTest, Command157PrintsEveryPageAndCopyOnThePrinter) {
  ASSERT_TRUE(InstallFilePrinter()) << "no PostScript printer in the prefix";
  SetPrintDoneDelay(0);
  HDC probe = CreateDCA(nullptr, kFilePrinterName, nullptr, nullptr);
  ASSERT_NE(probe, nullptr);
  const PrinterPage page = ReadPrinterPage(probe);
  DeleteDC(probe);
  const PageSetupValues setup = ReadPageSetupValues();
  const PrintLayout layout = LayOutPrintPages(page, setup, MapPrintPage(page, setup, 1, 1));
  // Two columns and two rows whichever way the page is turned.
  const int side = std::max(layout.pageWidth, layout.pageHeight) + 1;
  ASSERT_LE(side, 2 * std::min(layout.pageWidth, layout.pageHeight));
  record_->horizontal[kDiagramView].extent = side;
  record_->vertical[kDiagramView].extent = side;
  record_->horizontal[kDiagramView].position = 12;

  const struct {
    int copies;
    const char* pages;
  } cases[] = {{1, "%%Pages: 4"}, {2, "%%Pages: 8"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.copies);
    const std::string output = TempPath(c.copies == 1 ? "tolq_print1.ps" : "tolq_print2.ps");
    DeleteFileA(output.c_str());
    SetPrintOutputFile(output.c_str());
    paints_.clear();
    int copiesShown = 0;
    {
      DialogDriver driver([&](HWND dialog, int) {
        SetDlgItemInt(dialog, edt3, c.copies, FALSE);
        copiesShown = static_cast<int>(GetDlgItemInt(dialog, edt3, nullptr, FALSE));
        DialogDriver::Press(dialog, IDOK);
        return true;
      });
      Command(IDC_PRINT);
      EXPECT_TRUE(driver.Found()) << "the print dialog";
    }
    SetPrintOutputFile(nullptr);
    std::ifstream in(output, std::ios::binary);
    ASSERT_TRUE(in) << output;
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(copiesShown, c.copies);
    const size_t trailer = text.str().rfind("%%Pages:");
    EXPECT_NE(text.str().find(c.pages), std::string::npos)
        << (trailer == std::string::npos ? std::string("no page count") : text.str().substr(trailer, 40));
    EXPECT_EQ(paints_.size(), 4u * c.copies) << "the diagram drew every page";
    for (const SeenPaint& seen : paints_) {
      const RECT whole{-32768, -32768, 32767, 32767};
      EXPECT_TRUE(EqualRect(&seen.paintClip, &whole));
      EXPECT_EQ(seen.dcKind, static_cast<DWORD>(OBJ_DC));
    }
    EXPECT_EQ(record_->horizontal[kDiagramView].position, 12) << "the view is where it was";
    DeleteFileA(output.c_str());
  }
}

// While a page prints, the abort procedure handles the progress dialog's messages only: a
// message for another window waits for the program's own loop, and "Abbruch" on the dialog
// stops the print.
TEST_F(RenderViewTest, WhilePrintingOnlyTheProgressDialogsMessagesAreHandled) {
  ASSERT_TRUE(InstallFilePrinter()) << "no PostScript printer in the prefix";
  SetPrintDoneDelay(0);
  constexpr UINT kProbe = WM_APP + 7;
  tolq::UniqueWindow other(
      CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr));
  ASSERT_TRUE(other);
  const std::string output = TempPath("tolq_print_abort.ps");
  DeleteFileA(output.c_str());
  SetPrintOutputFile(output.c_str());

  int pages = 0;
  bool progressShown = false;
  BOOL goesOn = FALSE;
  bool probeWaits = false;
  BOOL goesOnAfterCancel = TRUE;
  instance_.SetHandler(FakeEngineInstance::kSendGuiMessage, [&](const FakeCall& call) -> intptr_t {
    if (call.Arg<GUIMESSAGE*>(0)->Message != GUIMSG_PAINT || pages++ > 0)
      return 0;
    HWND progress = FindThreadDialog("Druckfortschritt");
    progressShown = progress != nullptr;
    PostMessageA(other.get(), kProbe, 0, 0);
    goesOn = PrintAbortProc(nullptr, 0);
    MSG waiting{};
    probeWaits = PeekMessageA(&waiting, other.get(), kProbe, kProbe, PM_NOREMOVE) != FALSE;
    if (progress)
      PostMessageA(progress, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                   reinterpret_cast<LPARAM>(GetDlgItem(progress, IDCANCEL)));
    goesOnAfterCancel = PrintAbortProc(nullptr, 0);
    return 0;
  });
  {
    DialogDriver driver([&](HWND dialog, int) {
      DialogDriver::Press(dialog, IDOK);
      return true;
    });
    Command(IDC_PRINT);
    EXPECT_TRUE(driver.Found()) << "the print dialog";
  }
  SetPrintOutputFile(nullptr);
  EXPECT_EQ(pages, 1) << "the print stopped after the first page";
  EXPECT_TRUE(progressShown);
  EXPECT_TRUE(goesOn);
  EXPECT_TRUE(probeWaits) << "another window's message was handled during the print";
  EXPECT_FALSE(goesOnAfterCancel) << "Abbruch did not stop the print";
  MSG probe{};
  EXPECT_TRUE(PeekMessageA(&probe, other.get(), kProbe, kProbe, PM_REMOVE));
  DeleteFileA(output.c_str());
}

BOOL CALLBACK CollectStaticText(HWND child, LPARAM texts) {
  char name[16] = {};
  GetClassNameA(child, name, sizeof name);
  char text[256] = {};
  if (lstrcmpiA(name, "Static") == 0 && GetWindowTextA(child, text, sizeof text) > 0)
    reinterpret_cast<std::vector<std::string>*>(texts)->push_back(text);
  return TRUE;
}

// Without any printer, printing ends before anything is drawn: the rendering reports that the
// printer could not be prepared, command 157 prints nothing and shows no message of the
// program's own (only what the print dialog itself says, which is closed here).
TEST_F(RenderViewTest, WithoutAPrinterNothingIsPrinted) {
  SetPrintDoneDelay(0);
  ASSERT_TRUE(RemoveTestPrinters());
  if (InstalledPrinters() != 0) {
    InstallFilePrinter();
    GTEST_SKIP() << "the prefix has printers of its own";
  }
  MessageBoxCapture boxes;
  const std::string output = TempPath("tolq_no_printer.ps");
  DeleteFileA(output.c_str());
  SetPrintOutputFile(output.c_str());
  std::vector<std::string> shown;
  struct Attempt {
    const char* what;
    std::function<int()> print;
    int result;
  };
  const Attempt attempts[] = {
      {"rendering", [&] { return RenderView(record_->views[kDiagramView], RenderMode::kPrint); }, kRenderNotPrepared},
      {"command 157", [&] { Command(IDC_PRINT); return kRenderNotPrepared; }, kRenderNotPrepared},
  };
  for (const Attempt& attempt : attempts) {
    SCOPED_TRACE(attempt.what);
    paints_.clear();
    {
      // Whatever the print dialog shows is answered; the texts are kept for the log.
      DialogDriver driver([&](HWND dialog, int) {
        EnumChildWindows(dialog, CollectStaticText, reinterpret_cast<LPARAM>(&shown));
        DialogDriver::Press(dialog, IDOK);
        DialogDriver::Press(dialog, IDCANCEL);
        return false;
      });
      EXPECT_EQ(attempt.print(), attempt.result);
    }
    EXPECT_TRUE(paints_.empty()) << "nothing was drawn";
    EXPECT_EQ(GetFileAttributesA(output.c_str()), INVALID_FILE_ATTRIBUTES) << "nothing was printed";
  }
  SetPrintOutputFile(nullptr);
  EXPECT_TRUE(boxes.Boxes().empty()) << boxes.Boxes().size();
  for (const std::string& text : shown)
    std::printf("[ print dialog ] %s\n", text.c_str());
  EXPECT_TRUE(InstallFilePrinter()) << "the printer is back for the other tests";
}

}  // namespace
