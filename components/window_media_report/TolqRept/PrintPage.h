// The print page: one sheet of paper in the user-interface view. It shows the paper's
// outline (black) and its margins (gray), keeps format, orientation and the printer choice,
// and prints on a pulse by sending GUI message 63 with the printer's device context to the
// elements of its level, each of which draws itself for view 1 onto the paper. One pulse,
// one job of one page.
//
// Pins: input 3 forgets the chosen printer, input 4 shows the printer set-up dialog (then
// prints when so set), input 5 prints; output 2 pulses when a printer was chosen.
//
// Stored: the 44-byte settings block, before the framework's sections. The printer choice
// lives in memory only.
#pragma once
#include <windows.h>

#include <cstdint>

#include "base/Handles.h"
#include "PaperFormats.h"
#include "PrinterCalls.h"
#include "ReptLibrary.h"
#include "framework/StateBuffer.h"

namespace tolq::rept {

inline constexpr char kPrintSettingsVersion[] = "Version 01.0001";
inline constexpr std::int32_t kDefaultMargin = 60;  // quarter millimetres

// The settings block as stored.
struct PrintSettings {
  char version[tolq::kVersionTextSize];
  std::int32_t orientation;        // Orientation
  std::int32_t paper;              // DMPAPER number, 1 to 41
  std::int32_t marginLeft;         // quarter millimetres
  std::int32_t marginTop;
  std::int32_t marginRight;
  std::int32_t marginBottom;
  std::int32_t printAfterChoice;   // 1: print once a printer was chosen
};
static_assert(sizeof(PrintSettings) == 44);
static_assert(offsetof(PrintSettings, orientation) == 16 && offsetof(PrintSettings, printAfterChoice) == 40);

PrintSettings DefaultPrintSettings();

// The margin frame inside a page rectangle, in 64-bit arithmetic; empty (nothing to draw)
// when the margins leave no room.
bool MarginRect(const RECT& page, const PrintSettings& settings, RECT* margin);

// Reads a margin the user typed in millimetres as the sheet takes it: an unsigned whole
// number; a text that does not start with one, or a negative one, reads as 0, and a number
// too large for quarter millimetres as the largest that fits.
std::int32_t MarginFromText(const char* text);

namespace detail {
struct GlobalMemory {
  using Handle = HGLOBAL;
  static Handle Invalid() { return nullptr; }
  static void Close(Handle h) { GlobalFree(h); }
};
}  // namespace detail
using UniqueGlobal = tolq::UniqueHandle<detail::GlobalMemory>;

// The print record of GUI message 63 is a DrawRecord {page rectangle, printer DC}.

class CDruckseite : public CReportComponent {
 public:
  CDruckseite();

  HRESULT UnpackData() override;
  HRESULT PackData() override;
  void OnDraw(int view, HDC hdc, RECT* drawRect) override;

  virtual void ForgetPrinter();
  virtual void ChoosePrinterAndPrint();
  virtual void PrintPage();

  void IN_ForgetPrinter(void*) { ForgetPrinter(); }
  void IN_ChoosePrinterAndPrint(void*) { ChoosePrinterAndPrint(); }
  void IN_PrintPage(void*) { PrintPage(); }

  const PrintSettings& Settings() const { return settings_; }
  bool HasChosenPrinter() const { return static_cast<bool>(devNames_); }

  static constexpr int kOutputPrinterChosen = 2;

 protected:
  void CopyProperties() override { copy_ = settings_; }
  void InsertPropertySheets(PROPSHEETPAGE** sheets, int* cPages) override;

 public:
  void OnInitDialog(HWND hwnd) override;
  int OnApplyDialog(HWND hwnd) override;
  void RestoreProperties() override { settings_ = copy_; }

 private:
  // The printer's device context: the chosen printer, else the default one (whose set-up
  // is then kept); null without a printer.
  UniquePrinterDc GetPrinterDC();
  void UpdatePageSize();

  PrintSettings settings_;
  PrintSettings copy_;
  UniqueGlobal devMode_;
  UniqueGlobal devNames_;
};

}  // namespace tolq::rept
