// Printing a diagram view: the page setup values, the mapping of the view onto the printer's
// pages, the cut of the view into page tiles (column by column, with copies collated or not)
// and the page loop, which hands every page to a page sink: the printer in the program, a
// recording sink in the tests.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "ide/core/DocumentRecord.h"

// The values of the settings section "PageSetup" (missing or damaged values: defaults).
struct PageSetupValues {
  bool fit = false;
  int left = 0;    // margins in millimetres
  int right = 0;
  int top = 0;
  int bottom = 0;
  bool file = false;    // a line with the file name above each page (5 mm)
  bool number = false;  // a page number line below each page (5 mm)
  int orient = DMORIENT_LANDSCAPE;
  int windowExtent = 889;
  int viewportExtent = 10;
};
inline constexpr const char* kPageSetupSection = "PageSetup";
// Margins above this many millimetres are taken for damaged (the page setup dialog's bound).
inline constexpr int kMaxMarginMillimetres = 1000;
// The height of the file name and page number lines.
inline constexpr int kPrintBandMillimetres = 5;

PageSetupValues ReadPageSetupValues();

// Millimetres to device pixels, mm × dpi × 10 / 254 without overflow; 0 for negative input.
int MillimetresToPixels(int millimetres, int dpi);

// What the page loop needs of the printer (device pixels).
struct PrinterPage {
  int physicalWidth = 0;
  int physicalHeight = 0;
  int offsetX = 0;  // physical offset of the printable area
  int offsetY = 0;
  int dpiX = 0;
  int dpiY = 0;
};
// The printer's page of a device context (GetDeviceCaps).
PrinterPage ReadPrinterPage(HDC printer);

// The view's logical units on the printer: window and viewport extents (both axes alike).
struct PrintMapping {
  SIZE windowExtent{};
  SIZE viewportExtent{};
};
// Without "fit": window extent wndExt, viewport extent vpExt × dpi; with "fit" the view of
// `viewWidth` × `viewHeight` logical units fills the printable area of the margins.
PrintMapping MapPrintPage(const PrinterPage& page, const PageSetupValues& setup, int viewWidth, int viewHeight);

// The cut of the pages: margins in device pixels (the file name line adds 5 mm on top, the
// number line 5 mm at the bottom), page size in logical units, the band of a text line in
// device pixels. Margins that leave no page give one page without margins.
struct PrintLayout {
  int leftMargin = 0;
  int rightMargin = 0;
  int topMargin = 0;
  int bottomMargin = 0;
  int pageWidth = 1;   // logical
  int pageHeight = 1;  // logical
  int band = 0;        // device pixels
};
PrintLayout LayOutPrintPages(const PrinterPage& page, const PageSetupValues& setup, const PrintMapping& mapping);

// The pages of a job as the print dialog gave them.
struct PrintJobPages {
  bool allPages = true;
  int first = 1;
  int last = 1;
  int copies = 1;
  bool collate = false;
};
// One page to print: its number (from 1, column by column), its copy (from 1) and the
// logical top-left corner of its tile.
struct PrintTile {
  int page = 0;
  int copy = 0;
  int x = 0;
  int y = 0;
};
// The pages in printing order; empty for a view or page of no size.
std::vector<PrintTile> PlanPrintTiles(int viewWidth, int viewHeight, int pageWidth, int pageHeight,
                                      const PrintJobPages& job);

// Where the pages go.
class PageSink {
 public:
  virtual ~PageSink() = default;
  // Prints one page; false when the job failed (printer gone, spooler error).
  virtual bool PrintPage(const PrintTile& tile) = 0;
  // After every page: pages printed so far of `total`.
  virtual void Progress(int printed, int total) = 0;
  // Tested before every page: true when the user stopped the job.
  virtual bool Aborted() = 0;
};

// Hands the tiles to the sink in order until the end, an abort or a failed page; the pages
// printed. `aborted` tells whether the job stopped early.
int RunPrintLoop(const std::vector<PrintTile>& tiles, PageSink& sink, bool* aborted);

// How long the progress dialog stays after the last page (milliseconds; 0 in tests). The
// program waits on a timer, the user interface goes on.
void SetPrintDoneDelay(UINT milliseconds);

// The print job of a rendering: the printer's device context (null once the job is to be
// aborted), the pages the print dialog gave, and the mapping of the view onto the printer.
struct PrintJob {
  HDC dc = nullptr;
  PrintJobPages pages;
  PrintMapping mapping;
};
const PrintJob& GetPrintJob();

// Shows the print dialog (or takes the default printer with `showDialog` false), starts the
// document and maps the view of `record` onto the printer. False when there is nothing to
// print on (cancelled, no printer, the printer refused the document).
bool BeginPrintJob(const DocumentRecord* record, bool showDialog = true);
// The pages of the active view of `record` on the job's printer, with the progress dialog.
void PrintDiagramPages(DocumentRecord* record);
// Ends the document, or aborts it when the job lost its device context; deletes the context.
void EndPrintJob();
// The abort procedure of every print: dispatches the progress dialog's messages; 0 to stop.
BOOL CALLBACK PrintAbortProc(HDC printer, int error);
void SetPrintAbort(bool abort);

// Command 157: prints the diagram view of the window's document on the printer the print
// dialog gives. False when nothing was printed.
bool PrintView(HWND window);
// The file the next print job writes instead of the printer's port (tests; null: the port).
void SetPrintOutputFile(const char* file);
