// Printing on the test prefix's PostScript printers: one job of one page per pulse, the
// placeholders and the texts on paper, a quarter millimetre a unit, the printer chosen in the
// set-up dialog, forgotten again, and no printer at all.
//
// Each job this program waited for is copied into the build tree's job folder, named after
// the test and the case; the check that follows this program reads them with ghostscript.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>
#include <commdlg.h>
#include <dlgs.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "testing/framework/FilePrinter.h"
#include "Frame.h"
#include "LabelField.h"
#include "testing/framework/MessageBoxCapture.h"
#include "PrintPage.h"
#include "ReportFixture.h"
#include "testing/framework/SheetDriver.h"
#include "framework/ViewTransform.h"

namespace {

using namespace tolq::rept;
using namespace tolq::rept::testing;
using tolq::testing::kFilePrinterName;
using tolq::testing::kPathPrinterName;
using tolq::testing::kPathPrinterPort;
using tolq::testing::MessageBoxCapture;
using tolq::testing::SheetDriver;

constexpr DWORD kJobTimeoutMs = 60000;
constexpr char kFilePortFile[] = "FILE:";

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

int Count(const std::string& text, const std::string& what) {
  int count = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
    ++count;
  return count;
}

// Waits until the file holds a whole PostScript job (its trailer written).
bool WaitForJob(const std::string& path) {
  const DWORD start = GetTickCount();
  while (GetTickCount() - start < kJobTimeoutMs) {
    if (ReadFile(path).find("%%EOF") != std::string::npos)
      return true;
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
      DispatchMessageA(&msg);
    Sleep(50);
  }
  return false;
}

// The build tree's job folder as Wine sees it.
std::string JobFolder() {
  std::string path = std::string("Z:") + TOLQ_REPT_JOB_FOLDER;
  for (char& c : path)
    if (c == '/')
      c = '\\';
  CreateDirectoryA(path.c_str(), nullptr);
  return path;
}

// The visible dialog box of this thread (the printer set-up dialog), or null.
HWND ThreadDialog() {
  return tolq::testing::FindThreadDialogWhere([](HWND) { return true; });
}

class ReportPrinting : public ReportFixture {
 protected:
  void SetUp() override {
    ReportFixture::SetUp();
    ASSERT_TRUE(tolq::testing::InstallTestPrinters(kPathPrinterName)) << "no PostScript printers in the prefix";
    DeleteFileA(kPathPrinterPort);
  }
  void TearDown() override {
    tolq::testing::InstallTestPrinters(kPathPrinterName);
    ReportFixture::TearDown();
  }

  // A component placed with its view-1 corner at (x, y).
  template <class C>
  C* PlaceAt(int x, int y) {
    C* component = Place<C>();
    auto& moved = transforms_.emplace_back(std::make_unique<ViewTransform>());
    tolq::SetTranslateTransform(moved.get(), x, y);
    SetViewTransform(component, moved.get());
    return component;
  }
  // Prints with input 5 and waits for the job at the path printer's port; its text.
  std::string PrintAndWait(CDruckseite* page, const char* name) {
    DeleteFileA(kPathPrinterPort);
    const std::size_t before = printRecords_.size();
    Pulse(page, kInputPrint);
    EXPECT_EQ(printRecords_.size(), before + 1) << "one GUI message 63 a print";
    EXPECT_TRUE(WaitForJob(kPathPrinterPort)) << "no whole job at " << kPathPrinterPort;
    const std::string job = ReadFile(kPathPrinterPort);
    const std::string copy = JobFolder() + "\\" + name + ".ps";
    EXPECT_TRUE(CopyFileA(kPathPrinterPort, copy.c_str(), FALSE)) << copy;
    return job;
  }
  void SetLabelText(CBezeichnungsfeld* label, const char* text) {
    Sheet(label, [&](HWND page) {
      HWND combo = GetDlgItem(page, IDC_REPT_TEXT);
      SetWindowTextA(combo, text);
      SendMessageA(page, WM_COMMAND, MAKEWPARAM(IDC_REPT_TEXT, CBN_KILLFOCUS), reinterpret_cast<LPARAM>(combo));
    });
  }

  std::vector<std::unique_ptr<ViewTransform>> transforms_;
};

TEST_F(ReportPrinting, EachPulsePrintsOnePageWithTheFieldsOnIt) {
  CDruckseite* page = Place<CDruckseite>();
  auto* label = PlaceAt<CBezeichnungsfeld>(100, 100);
  SetLabelText(label, "Seite [PAGE] von [PAGES]");
  auto* field = PlaceAt<CTextfeld>(100, 200);
  PlaceAt<CRahmen>(80, 80);
  const struct {
    const char* name;
    const char* text;
  } cases[] = {{"report_1", "Bericht 1"}, {"report_2", "Gr\xF6\xDF" "e \xE4\xF6\xFC"}, {"report_3", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StringDatum text{static_cast<std::int32_t>(std::strlen(c.text)), c.text};
    Input(field, kInputOwnFirst, &text);
    const std::string job = PrintAndWait(page, (std::string("EachPulse.") + c.name).c_str());
    EXPECT_EQ(Count(job, "%%Page:"), 1);
    EXPECT_NE(job.find("%%Pages: 1"), std::string::npos);
    const DrawRecord& record = printRecords_.back();
    EXPECT_EQ(record.rect.left, 0);
    EXPECT_EQ(record.rect.right, 840);
    EXPECT_EQ(record.rect.bottom, 1188);
  }
  HDC probe = CreateDCA(nullptr, kPathPrinterName, nullptr, nullptr);
  ASSERT_NE(probe, nullptr);
  EXPECT_EQ(printViewport_.cx, 10 * GetDeviceCaps(probe, LOGPIXELSX));
  EXPECT_EQ(printViewport_.cy, 10 * GetDeviceCaps(probe, LOGPIXELSY));
  DeleteDC(probe);
}

TEST_F(ReportPrinting, AFrameAtAHundredUnitsPrintsTwentyFiveMillimetresIn) {
  CDruckseite* page = Place<CDruckseite>();
  PlaceAt<CRahmen>(100, 100);
  const std::string job = PrintAndWait(page, "Frame.at_100");
  EXPECT_EQ(Count(job, "%%Page:"), 1);
}

TEST_F(ReportPrinting, WithoutAPrinterABoxSaysSoAndNothingIsPrinted) {
  CDruckseite* page = Place<CDruckseite>();
  ASSERT_TRUE(tolq::testing::RemoveTestPrinters());
  if (tolq::testing::InstalledPrinters() != 0)
    GTEST_SKIP() << "the prefix has printers of its own";
  MessageBoxCapture boxes;
  Pulse(page, kInputPrint);
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].text, "Drucker nicht verf\xFC" "gbar!");
  EXPECT_EQ(boxes.Boxes()[0].caption, "Druckseite");
  EXPECT_EQ(boxes.Boxes()[0].flags & MB_ICONMASK, static_cast<UINT>(MB_ICONERROR));
  EXPECT_TRUE(printRecords_.empty());
  EXPECT_EQ(GetFileAttributesA(kPathPrinterPort), INVALID_FILE_ATTRIBUTES);
}

// The set-up dialog answered by messages once it shows: the printer chosen in its list, then
// OK or Cancel. Any dialog after that is cancelled.
class SetupDialog {
 public:
  SetupDialog(const char* printer, bool ok)
      : driver_({}, [this, printer, ok] {
          HWND dialog = ThreadDialog();
          if (!dialog)
            return;
          if (answered_) {
            PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
            return;
          }
          answered_ = true;
          // The set-up dialog's printer list; the print dialog's has another id.
          const int id = GetDlgItem(dialog, cmb1) ? cmb1 : cmb4;
          HWND list = GetDlgItem(dialog, id);
          chosen_ = list && SendMessageA(list, CB_SELECTSTRING, static_cast<WPARAM>(-1),
                                         reinterpret_cast<LPARAM>(printer)) != CB_ERR;
          SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
          PostMessageA(dialog, WM_COMMAND, ok ? IDOK : IDCANCEL, 0);
        }) {}
  bool Seen() const { return answered_; }
  bool Chosen() const { return chosen_; }

 private:
  bool answered_ = false;
  bool chosen_ = false;
  SheetDriver driver_;
};

TEST_F(ReportPrinting, AChosenPrinterIsUsedUntilItIsForgotten) {
  ASSERT_TRUE(tolq::testing::InstallTestPrinters(kFilePrinterName));
  DeleteFileA(kFilePortFile);
  CDruckseite* page = Place<CDruckseite>();
  Sheet(page, [](HWND sheetPage) { CheckDlgButton(sheetPage, IDC_REPT_PRINT_AFTER_CHOICE, BST_UNCHECKED); });
  ASSERT_EQ(page->Settings().printAfterChoice, 0);

  // Cancelled: no pulse, nothing printed.
  {
    SetupDialog dialog(kPathPrinterName, false);
    sent_.clear();
    Pulse(page, kInputChoose);
    EXPECT_TRUE(dialog.Seen()) << "the set-up dialog did not show";
  }
  EXPECT_TRUE(SentOn(CDruckseite::kOutputPrinterChosen).empty());
  EXPECT_TRUE(printRecords_.empty());

  // Chosen: one pulse, still nothing printed.
  {
    SetupDialog dialog(kPathPrinterName, true);
    sent_.clear();
    Pulse(page, kInputChoose);
    EXPECT_TRUE(dialog.Seen()) << "the set-up dialog did not show";
    EXPECT_TRUE(dialog.Chosen()) << "the printer is not in the dialog's list";
  }
  EXPECT_EQ(SentOn(CDruckseite::kOutputPrinterChosen).size(), 1u);
  EXPECT_TRUE(printRecords_.empty());
  EXPECT_TRUE(page->HasChosenPrinter());

  // Printed on the chosen printer's port.
  const std::string job = PrintAndWait(page, "Chosen.path_printer");
  EXPECT_EQ(Count(job, "%%Page:"), 1);

  // Forgotten: the next job goes to the default printer, not to the chosen one's port.
  Pulse(page, kInputForget);
  EXPECT_FALSE(page->HasChosenPrinter());
  DeleteFileA(kPathPrinterPort);
  {
    SheetDriver anyDialog({}, [] {
      if (HWND dialog = ThreadDialog())
        PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    Pulse(page, kInputPrint);
  }
  EXPECT_TRUE(page->HasChosenPrinter()) << "the default printer is kept";
  EXPECT_EQ(GetFileAttributesA(kPathPrinterPort), INVALID_FILE_ATTRIBUTES);
  // The default printer's port "FILE:" with no output named: a file of that name in the
  // current folder.
  EXPECT_TRUE(WaitForJob(kFilePortFile)) << "no whole job at the default printer's port";
  EXPECT_TRUE(DeleteFileA(kFilePortFile));
}

}  // namespace
