/*
 * Passes the print page's printing calls to Windows through a replaceable object. One pointer,
 * shared by the whole process, names the implementation in use and starts at the system's.
 */
#include "PrinterCalls.h"

namespace tolq::rept {
namespace {

class SystemPrinter final : public PrinterCalls {
 public:
  BOOL ShowPrintDialog(PRINTDLGA* dialog) override { return ::PrintDlgA(dialog); }
  HDC CreateDeviceContext(const char* driver, const char* device, const char* output, const DEVMODEA* mode) override {
    return ::CreateDCA(driver, device, output, mode);
  }
  // The leading :: matters: a plain DeleteDC here would call this method again without end.
  BOOL DeleteDC(HDC dc) override { return ::DeleteDC(dc); }
  int StartDocument(HDC dc, const DOCINFOA* document) override { return ::StartDocA(dc, document); }
  int StartPage(HDC dc) override { return ::StartPage(dc); }
  int EndPage(HDC dc) override { return ::EndPage(dc); }
  int EndDocument(HDC dc) override { return ::EndDoc(dc); }
};

SystemPrinter systemPrinter;
PrinterCalls* current = &systemPrinter;

}  // namespace

PrinterCalls& Printer() { return *current; }

PrinterCalls* ReplacePrinter(PrinterCalls* calls) {
  PrinterCalls* former = current;
  // Ownership stays with the caller. A UniquePrinterDc is closed through whichever printer is
  // current at that moment, so swap while none is open.
  current = calls ? calls : &systemPrinter;
  return former == &systemPrinter ? nullptr : former;
}

}  // namespace tolq::rept
