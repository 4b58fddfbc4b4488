// Printing where the printer misbehaves, with a recording printer in place of the system's
// calls: a set-up that names no orientation (the page keeps its own and prints) and a job
// the spooler refuses (no page is sent, the device context is given back).
#include <gtest/gtest.h>

#include <windows.h>
#include <commdlg.h>

#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "testing/framework/MessageBoxCapture.h"
#include "PrintPage.h"
#include "PrinterCalls.h"
#include "ReportFixture.h"

namespace {

using namespace tolq::rept;
using namespace tolq::rept::testing;

constexpr char kDriver[] = "Testtreiber";
constexpr char kDevice[] = "Testdrucker";
constexpr char kPort[] = "LPT9:";

enum class Call { kPrintDlg, kCreateDC, kDeleteDC, kStartDoc, kStartPage, kEndPage, kEndDoc };

// Answers the default-printer query with a set-up of its own making, hands out memory
// device contexts and records every call.
class RecordingPrinter final : public PrinterCalls {
 public:
  BOOL ShowPrintDialog(PRINTDLGA* dialog) override {
    calls.push_back(Call::kPrintDlg);
    if (!(dialog->Flags & PD_RETURNDEFAULT))
      return FALSE;
    dialog->hDevMode = MakeDevMode();
    dialog->hDevNames = MakeDevNames();
    return TRUE;
  }
  HDC CreateDeviceContext(const char*, const char* device, const char*, const DEVMODEA* mode) override {
    calls.push_back(Call::kCreateDC);
    createdFor = device ? device : "";
    if (mode) {
      givenFields = mode->dmFields;
      givenOrientation = mode->dmOrientation;
    }
    created = CreateCompatibleDC(nullptr);
    return created;
  }
  BOOL DeleteDC(HDC dc) override {
    calls.push_back(Call::kDeleteDC);
    deleted.push_back(dc);
    return ::DeleteDC(dc);
  }
  int StartDocument(HDC, const DOCINFOA*) override {
    calls.push_back(Call::kStartDoc);
    return startDocResult;
  }
  int StartPage(HDC) override { return Record(Call::kStartPage); }
  int EndPage(HDC) override { return Record(Call::kEndPage); }
  int EndDocument(HDC) override { return Record(Call::kEndDoc); }

  DWORD fields = DM_ORIENTATION | DM_PAPERSIZE;
  short orientation = DMORIENT_PORTRAIT;
  int startDocResult = 1;

  std::vector<Call> calls;
  std::string createdFor;
  DWORD givenFields = 0;
  short givenOrientation = 0;
  HDC created = nullptr;
  std::vector<HDC> deleted;

 private:
  int Record(Call call) {
    calls.push_back(call);
    return 1;
  }
  HGLOBAL MakeDevMode() const {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DEVMODEA));
    auto* mode = static_cast<DEVMODEA*>(GlobalLock(block));
    std::strcpy(reinterpret_cast<char*>(mode->dmDeviceName), kDevice);
    mode->dmSize = sizeof *mode;
    mode->dmFields = fields;
    mode->dmOrientation = orientation;
    mode->dmPaperSize = DMPAPER_A4;
    GlobalUnlock(block);
    return block;
  }
  static HGLOBAL MakeDevNames() {
    const std::size_t size = sizeof(DEVNAMES) + sizeof kDriver + sizeof kDevice + sizeof kPort;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    auto* names = static_cast<DEVNAMES*>(GlobalLock(block));
    char* base = reinterpret_cast<char*>(names);
    WORD at = sizeof(DEVNAMES);
    for (auto [offset, text, length] : {std::tuple{&names->wDriverOffset, kDriver, sizeof kDriver},
                                        std::tuple{&names->wDeviceOffset, kDevice, sizeof kDevice},
                                        std::tuple{&names->wOutputOffset, kPort, sizeof kPort}}) {
      *offset = at;
      std::memcpy(base + at, text, length);
      at = static_cast<WORD>(at + length);
    }
    GlobalUnlock(block);
    return block;
  }
};

class ReportPrinterFailures : public ReportFixture {
 protected:
  void SetUp() override {
    ReportFixture::SetUp();
    ReplacePrinter(&printer_);
  }
  void TearDown() override {
    ReportFixture::TearDown();  // the pages give their printer back through the recorder
    ReplacePrinter(nullptr);
  }
  RecordingPrinter printer_;
};

// The printer's orientation becomes the page's only when its set-up names one; the job is
// printed with the set-up as the printer gave it either way.
TEST_F(ReportPrinterFailures, APrinterSetUpWithoutOrientationLeavesThePageAsItIs) {
  const struct {
    const char* name;
    DWORD fields;
    LONG width, height;  // of the page sent with GUI message 63
  } cases[] = {
      {"landscape, no orientation field", DM_PAPERSIZE, 840, 1188},
      {"landscape, orientation field", DM_PAPERSIZE | DM_ORIENTATION, 1188, 840},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    printer_.calls.clear();
    printer_.fields = c.fields;
    printer_.orientation = DMORIENT_LANDSCAPE;
    CDruckseite* page = Place<CDruckseite>();
    const std::size_t before = printRecords_.size();
    Pulse(page, kInputPrint);

    ASSERT_EQ(printRecords_.size(), before + 1) << "one GUI message 63 a print";
    EXPECT_EQ(printRecords_.back().rect.right, c.width);
    EXPECT_EQ(printRecords_.back().rect.bottom, c.height);
    EXPECT_EQ(page->Settings().orientation, c.width < c.height ? kPortrait : kLandscape);
    EXPECT_EQ(printer_.createdFor, kDevice);
    EXPECT_EQ(printer_.givenFields, c.fields) << "the printer's set-up is passed on as it is";
    EXPECT_EQ(printer_.givenOrientation, DMORIENT_LANDSCAPE);
    EXPECT_EQ(printer_.calls, (std::vector<Call>{Call::kPrintDlg, Call::kCreateDC, Call::kStartDoc, Call::kStartPage,
                                                 Call::kEndPage, Call::kEndDoc, Call::kDeleteDC}));
  }
}

// A job the spooler refuses sends no page, shows no box and gives the device context back;
// the printer's set-up stays for the next print.
TEST_F(ReportPrinterFailures, AJobThatDoesNotStartSendsNoPageAndGivesTheDeviceContextBack) {
  for (int refused : {SP_ERROR, 0}) {
    SCOPED_TRACE(refused);
    printer_.calls.clear();
    printer_.deleted.clear();
    printer_.startDocResult = refused;
    CDruckseite* page = Place<CDruckseite>();
    tolq::testing::MessageBoxCapture boxes;
    Pulse(page, kInputPrint);

    EXPECT_TRUE(printRecords_.empty()) << "a page was sent";
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_EQ(printer_.calls,
              (std::vector<Call>{Call::kPrintDlg, Call::kCreateDC, Call::kStartDoc, Call::kDeleteDC}));
    EXPECT_EQ(printer_.deleted, std::vector<HDC>{printer_.created});
    EXPECT_TRUE(page->HasChosenPrinter());
  }
}

}  // namespace
