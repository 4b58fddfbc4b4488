// The calls of the printing side of Windows that the print page makes, in one place: tests
// put a recording printer in its stead to reach the failures that a real printer does not
// show (a set-up without an orientation, a job the spooler refuses).
#pragma once
#include <windows.h>
#include <commdlg.h>

#include "base/Handles.h"

namespace tolq::rept {

// The names differ from the system functions, several of which are macros for their A forms.
class PrinterCalls {
 public:
  virtual ~PrinterCalls() = default;
  virtual BOOL ShowPrintDialog(PRINTDLGA* dialog) = 0;
  virtual HDC CreateDeviceContext(const char* driver, const char* device, const char* output, const DEVMODEA* mode) = 0;
  virtual BOOL DeleteDC(HDC dc) = 0;
  virtual int StartDocument(HDC dc, const DOCINFOA* document) = 0;
  virtual int StartPage(HDC dc) = 0;
  virtual int EndPage(HDC dc) = 0;
  virtual int EndDocument(HDC dc) = 0;
};

// The calls in use: the system's unless a test replaced them.
PrinterCalls& Printer();
// Puts `calls` in place of the system's (null: the system's again); returns the former
// replacement, or null when the system's were in use.
PrinterCalls* ReplacePrinter(PrinterCalls* calls);

namespace detail {
struct PrinterDc {
  using Handle = HDC;
  static Handle Invalid() { return nullptr; }
  static void Close(Handle dc) { Printer().DeleteDC(dc); }
};
}  // namespace detail
// A printer's device context, deleted through the calls in use.
using UniquePrinterDc = tolq::UniqueHandle<detail::PrinterDc>;

}  // namespace tolq::rept
