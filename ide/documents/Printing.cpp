/*
 * Prints a document's active view as a grid of pages on a printer chosen through the print dialog.
 * BeginPrintJob opens the printer and fixes the scale, PrintDiagramPages plans the tiles and sends
 * them through a PageSink, and EndPrintJob finishes or aborts the document; they must run in that
 * order. They share the job, the abort flag and the progress dialog as file-level state, so one
 * print runs at a time. An early stop is passed on by clearing `job.dc`, while `jobPrinter` keeps
 * the context for cleaning up. Scale, layout and tile plan are computed by functions that touch
 * neither printer nor window.
 */
#include "ide/documents/Printing.h"

#include <commctrl.h>
#include <commdlg.h>

#include <algorithm>
#include <climits>
#include <cstdio>

#include "base/Handles.h"
#include "framework/Module.h"
#include "engine/include/TolqMessages.h"
#include "ide/core/AppState.h"
#include "ide/core/DocumentRecord.h"
#include "ide/core/IdeRes.h"
#include "ide/core/ViewMapping.h"
#include "ide/dialogs/SmallDialogs.h"
#include "ide/documents/RenderView.h"
#include "ide/core/ServiceSettings.h"

namespace {

constexpr int kMaxExtent = 100000;  // window extent and viewport factor at most
// How long the finished progress dialog stays (milliseconds); a timer, never a wait.
UINT printDoneDelay = 2000;

// Set through SetPrintAbort and also handed by address to the progress dialog; PrintAbortProc and
// the page loop read it.
volatile LONG printAbort = 0;
// Null outside PrintDiagramPages, even while a finished dialog is still on the screen.
HWND progressDialog = nullptr;
PrintJob job;
HDC jobPrinter = nullptr;  // the job's device context until the job ends
// When empty, StartDoc gets a null output name and the job goes to the printer's own port.
std::string printOutputFile;
// What the last job did: pages printed, and whether it stopped early.
int lastPrinted = 0;
bool lastAborted = false;

}  // namespace

void SetPrintDoneDelay(UINT milliseconds) { printDoneDelay = milliseconds; }

void SetPrintOutputFile(const char* file) { printOutputFile = file ? file : ""; }

void SetPrintAbort(bool abort) { InterlockedExchange(&printAbort, abort ? 1 : 0); }

const PrintJob& GetPrintJob() { return job; }

// GDI calls this while the job runs; returning FALSE cancels the job.
BOOL CALLBACK PrintAbortProc(HDC, int error) {
  if (error != 0)
    SetPrintAbort(true);
  // Only the progress dialog (and its button) is served here: other windows' messages wait
  // for the program's own loop, which the print holds up.
  MSG message{};
  // The flag is tested again before each message, so pressing cancel ends the loop at once.
  while (progressDialog && !printAbort && PeekMessageA(&message, progressDialog, 0, 0, PM_REMOVE)) {
    // Keyboard handling of the dialog happens inside IsDialogMessage; a message it has taken must
    // not be dispatched a second time.
    if (!IsDialogMessageA(progressDialog, &message)) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
  }
  return printAbort ? FALSE : TRUE;
}

namespace {

int ReadBounded(const char* name, int fallback, int low, int high) {
  return std::clamp(ReadSectionNumber(kPageSetupSection, name, fallback), low, high);
}

// Converts printer pixels to logical units along one axis. With a window extent of 889 and a
// viewport extent of 6000, 6000 pixels give 889 units.
int Scaled(int device, const PrintMapping& mapping, bool horizontal) {
  const int window = horizontal ? mapping.windowExtent.cx : mapping.windowExtent.cy;
  const int viewport = horizontal ? mapping.viewportExtent.cx : mapping.viewportExtent.cy;
  if (viewport <= 0)
    return device;
  const int scaled = MulDiv(device, window, viewport);
  // MulDiv returns -1 on overflow; the unscaled value is used then.
  return scaled == -1 && device != 0 ? device : scaled;
}

// Runs from the program's message loop after the print has returned. A timer repeats until it is
// killed, hence the KillTimer first.
void CALLBACK CloseFinishedProgress(HWND dialog, UINT, UINT_PTR timer, DWORD) {
  KillTimer(dialog, timer);
  DestroyWindow(dialog);
}

// The loaded text is the format string, so its placeholders must be integers, two at most. Results
// longer than 127 characters are cut.
std::string Formatted(UINT id, int first, int second = 0) {
  char text[128];
  std::snprintf(text, sizeof text, tolq::LoadText(id).c_str(), first, second);
  return text;
}

// The pages of a print on the printer, with the progress dialog's texts.
class PrinterSink : public PageSink {
 public:
  PrinterSink(HDC dc, DocumentRecord* record, const PrinterPage& page, const PrintMapping& mapping,
              const PrintLayout& layout, const PageSetupValues& setup)
      : dc_(dc), record_(record), page_(page), mapping_(mapping), layout_(layout), setup_(setup) {}

  bool PrintPage(const PrintTile& tile) override {
    if (progressDialog)
      SetDlgItemTextA(progressDialog, IDC_PRINT_PAGE, Formatted(IDS_PRINT_PAGE_OF, tile.page, tile.copy).c_str());
    if (StartPage(dc_) <= 0)
      return false;
    const int view = ActiveViewOf(*record_);
    // The scroll position follows the tile, in step with the window origin below;
    // PrintDiagramPages puts the old one back after the last page.
    record_->horizontal[view].position = tile.x;
    record_->vertical[view].position = tile.y;
    // Printer coordinates start at the corner of the printable area, not of the sheet. A margin of
    // 100 pixels with an unprintable edge of 60 therefore begins at 40; a smaller margin gives a
    // negative origin.
    const int originX = layout_.leftMargin - page_.offsetX;
    const int originY = layout_.topMargin - page_.offsetY;
    // The mode comes first, because the extents have no effect under a fixed mapping mode.
    SetMapMode(dc_, MM_ANISOTROPIC);
    SetWindowExtEx(dc_, mapping_.windowExtent.cx, mapping_.windowExtent.cy, nullptr);
    SetWindowOrgEx(dc_, tile.x, tile.y, nullptr);
    SetViewportExtEx(dc_, mapping_.viewportExtent.cx, mapping_.viewportExtent.cy, nullptr);
    SetViewportOrgEx(dc_, originX, originY, nullptr);
    // Clip regions are in device units whatever the mapping, so the rectangle is built from pixel
    // margins.
    tolq::UniqueRegion clip(CreateRectRgn(originX, originY, page_.physicalWidth - layout_.rightMargin - page_.offsetX,
                                          page_.physicalHeight - layout_.bottomMargin - page_.offsetY));
    SelectClipRgn(dc_, clip.get());
    PaintRecord paint{GetPaintClipRect(), dc_};
    GUIMESSAGE message{GUIMSG_PAINT, nullptr, view, &paint};
    if (record_->instance)
      record_->instance->SendGuiMessage(&message);
    // The file name and page number lie outside the clipped area, in the margins, and would be cut
    // off without this.
    SelectClipRgn(dc_, nullptr);
    if (setup_.file || setup_.number) {
      // The mapping still applies, so the band is needed in logical units. At 600 dpi it is 118
      // pixels; with extents 889 and 6000 that makes 17 units and a font height of 10.
      const int band = Scaled(layout_.band, mapping_, false);
      tolq::UniqueFont font(CreateFontA(-std::max(1, band * 6 / 10), 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET,
                                        OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH,
                                        "Arial"));
      // Declared after the font and so destroyed before it: a font must not be deleted while
      // selected into a context.
      tolq::SelectedObject selected(dc_, font.get());
      SetBkMode(dc_, TRANSPARENT);
      if (setup_.file) {
        // The strip directly above the tile; LayOutPrintPages has widened the top margin for it.
        RECT line{tile.x, tile.y - band, tile.x + layout_.pageWidth, tile.y};
        DrawTextA(dc_, record_->fileName, -1, &line, DT_SINGLELINE | DT_NOPREFIX | DT_LEFT | DT_BOTTOM);
      }
      if (setup_.number) {
        RECT line{tile.x, tile.y + layout_.pageHeight, tile.x + layout_.pageWidth, tile.y + layout_.pageHeight + band};
        const std::string number = Formatted(IDS_PRINT_PAGE_NUMBER, tile.page);
        DrawTextA(dc_, number.c_str(), -1, &line, DT_SINGLELINE | DT_NOPREFIX | DT_RIGHT | DT_BOTTOM);
      }
    }
    return EndPage(dc_) > 0;
  }

  void Progress(int printed, int total) override {
    if (!progressDialog || total <= 0)
      return;
    // Multiplied in 64 bits so large page counts cannot overflow. 3 of 7 pages give 42.
    const int percent = static_cast<int>(static_cast<int64_t>(printed) * 100 / total);
    SetDlgItemTextA(progressDialog, IDC_PRINT_PERCENT, Formatted(IDS_PRINT_PERCENT, percent).c_str());
    SendDlgItemMessageA(progressDialog, IDC_PRINT_BAR, PBM_SETPOS, percent, 0);
  }

  bool Aborted() override { return printAbort != 0; }

 private:
  HDC dc_;
  DocumentRecord* record_;
  PrinterPage page_;
  PrintMapping mapping_;
  PrintLayout layout_;
  PageSetupValues setup_;
};

// The print dialog: the printer's device context and the pages wanted, or null.
HDC ChoosePrinter(const PageSetupValues& setup, bool showDialog, PrintJobPages* job) {
  PRINTDLGA dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = GetActiveWindow();
  // Fitting leaves a single page, so the page range is switched off. PD_RETURNDEFAULT fetches the
  // default printer without showing a dialog.
  dialog.Flags = PD_NOSELECTION | (setup.fit ? PD_NOPAGENUMS : 0) | (showDialog ? 0 : PD_RETURNDEFAULT);
  dialog.nFromPage = dialog.nToPage = dialog.nMinPage = 1;
  dialog.nMaxPage = setup.fit ? 1 : 1000;
  dialog.nCopies = 1;
  if (!PrintDlgA(&dialog))
    return nullptr;
  HDC dc = nullptr;
  auto* mode = dialog.hDevMode ? static_cast<DEVMODEA*>(GlobalLock(dialog.hDevMode)) : nullptr;
  auto* names = dialog.hDevNames ? static_cast<DEVNAMES*>(GlobalLock(dialog.hDevNames)) : nullptr;
  // Without device names no context can be created; the function still goes on to free the handles
  // and returns null.
  if (names) {
    if (mode) {
      // The orientation is set just where the printer's settings carry that field.
      if (mode->dmFields & DM_ORIENTATION)
        mode->dmOrientation = static_cast<short>(setup.orient);
      mode->dmTTOption = DMTT_BITMAP;
      mode->dmFields |= DM_TTOPTION;
    }
    // The offsets in DEVNAMES count from the start of the structure itself.
    const char* base = reinterpret_cast<const char*>(names);
    OSVERSIONINFOA version{};
    version.dwOSVersionInfoSize = sizeof version;
    GetVersionExA(&version);
    const char* driver = version.dwPlatformId == VER_PLATFORM_WIN32_NT ? base + names->wDriverOffset : nullptr;
    dc = CreateDCA(driver, base + names->wDeviceOffset, nullptr, mode);
  }
  if (mode)
    GlobalUnlock(dialog.hDevMode);
  if (names)
    GlobalUnlock(dialog.hDevNames);
  // PrintDlg leaves both memory blocks to the caller. They are freed after CreateDC has used them
  // and the locks are gone.
  GlobalFree(dialog.hDevMode);
  GlobalFree(dialog.hDevNames);
  // The range fields count only if the user chose a page range, so the flag decides.
  job->allPages = !(dialog.Flags & PD_PAGENUMS);
  job->first = dialog.nFromPage;
  job->last = dialog.nToPage;
  job->copies = std::max<int>(1, dialog.nCopies);
  job->collate = (dialog.Flags & PD_COLLATE) != 0;
  return dc;
}

}  // namespace

PageSetupValues ReadPageSetupValues() {
  PageSetupValues setup;
  setup.fit = ReadSectionNumber(kPageSetupSection, "fit", 0) != 0;
  setup.left = ReadBounded("left", 0, 0, kMaxMarginMillimetres);
  setup.right = ReadBounded("right", 0, 0, kMaxMarginMillimetres);
  setup.top = ReadBounded("top", 0, 0, kMaxMarginMillimetres);
  setup.bottom = ReadBounded("bottom", 0, 0, kMaxMarginMillimetres);
  setup.file = ReadSectionNumber(kPageSetupSection, "file", 0) != 0;
  setup.number = ReadSectionNumber(kPageSetupSection, "number", 0) != 0;
  const int orient = ReadSectionNumber(kPageSetupSection, "orient", DMORIENT_LANDSCAPE);
  // Any stored value other than portrait counts as landscape.
  setup.orient = orient == DMORIENT_PORTRAIT ? DMORIENT_PORTRAIT : DMORIENT_LANDSCAPE;
  // The defaults put 889 logical units on 10 inches (the viewport factor is multiplied by the dpi
  // later), which is 3.5 units per millimetre.
  setup.windowExtent = ReadBounded("wndExt", 889, 1, kMaxExtent);
  setup.viewportExtent = ReadBounded("vpExt", 10, 1, kMaxExtent);
  return setup;
}

// Multiplying by 10 and dividing by 254 is a division by 25.4 in whole numbers: 10 mm at 600 dpi
// give 60000 / 254 = 236. Fractions are dropped and too large results are held at INT_MAX.
int MillimetresToPixels(int millimetres, int dpi) {
  if (millimetres <= 0 || dpi <= 0)
    return 0;
  const int64_t pixels = static_cast<int64_t>(millimetres) * dpi * 10 / 254;
  return static_cast<int>(std::min<int64_t>(pixels, INT_MAX));
}

// The physical size covers the whole sheet, including the edge the printer cannot reach, whose
// width is in the offsets. BeginPrintJob rejects a device that reports no size or resolution.
PrinterPage ReadPrinterPage(HDC printer) {
  PrinterPage page;
  page.physicalWidth = GetDeviceCaps(printer, PHYSICALWIDTH);
  page.physicalHeight = GetDeviceCaps(printer, PHYSICALHEIGHT);
  page.offsetX = GetDeviceCaps(printer, PHYSICALOFFSETX);
  page.offsetY = GetDeviceCaps(printer, PHYSICALOFFSETY);
  page.dpiX = GetDeviceCaps(printer, LOGPIXELSX);
  page.dpiY = GetDeviceCaps(printer, LOGPIXELSY);
  return page;
}

// Without fitting, the scale comes from the settings alone and the view may spread over many
// pages. With fitting, the scale is derived from the view's size and the space between the
// margins.
PrintMapping MapPrintPage(const PrinterPage& page, const PageSetupValues& setup, int viewWidth, int viewHeight) {
  PrintMapping mapping;
  const int dpiX = std::max(1, page.dpiX);
  const int dpiY = std::max(1, page.dpiY);
  if (!setup.fit) {
    mapping.windowExtent = SIZE{setup.windowExtent, setup.windowExtent};
    mapping.viewportExtent = SIZE{MulDiv(setup.viewportExtent, dpiX, 1), MulDiv(setup.viewportExtent, dpiY, 1)};
    return mapping;
  }
  int width = page.physicalWidth - MillimetresToPixels(setup.left, dpiX) - MillimetresToPixels(setup.right, dpiX);
  int height = page.physicalHeight - MillimetresToPixels(setup.top, dpiY) - MillimetresToPixels(setup.bottom, dpiY);
  // A band of 5 mm in pixels, reckoned in tenths of a millimetre: 50 * 600 / 254 = 118.
  const int band = 50 * dpiY / 254;
  height -= (setup.file ? band : 0) + (setup.number ? band : 0);
  if (width <= 0 || height <= 0) {
    width = std::max(1, page.physicalWidth);
    height = std::max(1, page.physicalHeight);
  }
  // The tighter direction decides. At 600 dpi a view of 2000 by 1000 on 4800 by 6600 pixels needs
  // 2500 or 909; 2500 is taken, and 2000 units then cover 2000 * 6000 / 2500 = 4800 pixels. The 1
  // keeps the extent positive for an empty view or an overflow.
  const int extent = std::max({MulDiv(viewWidth, dpiX * 10, width), MulDiv(viewHeight, dpiY * 10, height), 1});
  mapping.windowExtent = SIZE{extent, extent};
  mapping.viewportExtent = SIZE{10 * dpiX, 10 * dpiY};
  return mapping;
}

// Margins and band come out in printer pixels, but the page size in logical units, as
// PlanPrintTiles compares it with the view's extent.
PrintLayout LayOutPrintPages(const PrinterPage& page, const PageSetupValues& setup, const PrintMapping& mapping) {
  PrintLayout layout;
  const int band = kPrintBandMillimetres;
  layout.leftMargin = MillimetresToPixels(setup.left, page.dpiX);
  layout.rightMargin = MillimetresToPixels(setup.right, page.dpiX);
  layout.topMargin = MillimetresToPixels(setup.top + (setup.file ? band : 0), page.dpiY);
  layout.bottomMargin = MillimetresToPixels(setup.bottom + (setup.number ? band : 0), page.dpiY);
  layout.band = page.dpiY > 0 ? page.dpiY * 50 / 254 : 0;
  int width = page.physicalWidth - layout.rightMargin - layout.leftMargin;
  int height = page.physicalHeight - layout.bottomMargin - layout.topMargin;
  if (width <= 0 || height <= 0) {
    // Margins that leave nothing: the whole sheet is one page.
    layout.leftMargin = layout.rightMargin = layout.topMargin = layout.bottomMargin = 0;
    width = page.physicalWidth;
    height = page.physicalHeight;
  }
  // At least 1, because a page size of 0 would make PlanPrintTiles return no tiles.
  layout.pageWidth = std::max(1, Scaled(width, mapping, true));
  layout.pageHeight = std::max(1, Scaled(height, mapping, false));
  return layout;
}

// Pages run down a column first, then to the next column on the right. A view of 250 by 150 on
// pages of 100 by 100 gives six pages, page 2 at x 0, y 100. Collated copies repeat the whole
// sequence (1 to 6, 1 to 6), others each page (1, 1, 2, 2).
std::vector<PrintTile> PlanPrintTiles(int viewWidth, int viewHeight, int pageWidth, int pageHeight,
                                      const PrintJobPages& job) {
  std::vector<PrintTile> tiles;
  if (viewWidth <= 0 || viewHeight <= 0 || pageWidth <= 0 || pageHeight <= 0)
    return tiles;
  const int copies = std::clamp(job.copies, 1, 999);
  const int passes = job.collate ? copies : 1;
  const int repeats = job.collate ? 1 : copies;
  for (int pass = 1; pass <= passes; ++pass) {
    int page = 0;
    // 64-bit counters, so the step past the last column or row cannot overflow when the view is
    // close to INT_MAX.
    for (int64_t x = 0; x < viewWidth; x += pageWidth) {
      for (int64_t y = 0; y < viewHeight; y += pageHeight) {
        // Counted before the range is applied, so a page keeps its number when just a part is
        // printed.
        ++page;
        if (!job.allPages && (page < job.first || page > job.last))
          continue;
        for (int repeat = 1; repeat <= repeats; ++repeat)
          tiles.push_back(PrintTile{page, job.collate ? pass : repeat, static_cast<int>(x), static_cast<int>(y)});
      }
    }
  }
  return tiles;
}

int RunPrintLoop(const std::vector<PrintTile>& tiles, PageSink& sink, bool* aborted) {
  int printed = 0;
  bool stopped = false;
  for (const PrintTile& tile : tiles) {
    // The abort is asked for before each page, and a page that fails is not counted. An empty plan
    // returns 0 without being reported as aborted.
    if (sink.Aborted() || !sink.PrintPage(tile)) {
      stopped = true;
      break;
    }
    ++printed;
    sink.Progress(printed, static_cast<int>(tiles.size()));
  }
  if (aborted)
    *aborted = stopped;
  return printed;
}

bool BeginPrintJob(const DocumentRecord* record, bool showDialog) {
  // A job still open is ended first, while `job.dc` can still tell whether to finish or abort it;
  // the reset below wipes that.
  EndPrintJob();
  job = PrintJob{};
  lastPrinted = 0;
  lastAborted = false;
  if (!record)
    return false;
  const PageSetupValues setup = ReadPageSetupValues();
  HDC dc = ChoosePrinter(setup, showDialog, &job.pages);
  if (!dc)
    return false;
  const PrinterPage page = ReadPrinterPage(dc);
  DOCINFOA document{sizeof document, record->fileName, printOutputFile.empty() ? nullptr : printOutputFile.c_str(),
                    nullptr, 0};
  // The page values are tested before StartDoc, so on an unusable device no document is begun and
  // deleting the context is enough.
  if (page.physicalWidth <= 0 || page.physicalHeight <= 0 || page.dpiX <= 0 || page.dpiY <= 0 ||
      StartDocA(dc, &document) <= 0) {
    DeleteDC(dc);
    return false;
  }
  const int view = ActiveViewOf(*record);
  // Two copies on purpose: `job.dc` may be cleared to mark an abort, while `jobPrinter` stays for
  // EndPrintJob to delete.
  job.dc = jobPrinter = dc;
  job.mapping = MapPrintPage(page, setup, record->horizontal[view].extent, record->vertical[view].extent);
  return true;
}

void PrintDiagramPages(DocumentRecord* record) {
  if (!job.dc || !record)
    return;
  const int view = ActiveViewOf(*record);
  SetPrintAbort(false);
  SetAbortProc(job.dc, PrintAbortProc);
  progressDialog = CreatePrintProgressDialog(GetActiveWindow(), &printAbort);
  // The dialog got the flag's address, so the flag is cleared again to start at 0 whatever
  // happened during creation.
  SetPrintAbort(false);
  if (progressDialog)
    SendDlgItemMessageA(progressDialog, IDC_PRINT_BAR, PBM_SETRANGE, 0, MAKELPARAM(0, 100));

  const PageSetupValues setup = ReadPageSetupValues();
  const int viewWidth = record->horizontal[view].extent;
  const int viewHeight = record->vertical[view].extent;
  // Kept because PrintPage moves the record's scroll position for each tile.
  const int scrollX = record->horizontal[view].position;
  const int scrollY = record->vertical[view].position;
  const PrinterPage page = ReadPrinterPage(job.dc);
  const PrintLayout layout = LayOutPrintPages(page, setup, job.mapping);
  const std::vector<PrintTile> tiles = PlanPrintTiles(viewWidth, viewHeight, layout.pageWidth, layout.pageHeight, job.pages);
  PrinterSink sink(job.dc, record, page, job.mapping, layout, setup);
  lastPrinted = RunPrintLoop(tiles, sink, &lastAborted);
  if (lastAborted)
    job.dc = nullptr;  // the end of the job aborts the document

  // The dialog may have been destroyed during the print, since its messages were served meanwhile.
  if (progressDialog && IsWindow(progressDialog)) {
    EnableWindow(GetDlgItem(progressDialog, IDCANCEL), FALSE);
    // After an abort, or with a delay of 0, the dialog goes at once; otherwise the timer closes it
    // later.
    if (lastAborted || printDoneDelay == 0)
      DestroyWindow(progressDialog);
    else
      SetTimer(progressDialog, 1, printDoneDelay, CloseFinishedProgress);
  }
  // Forgotten here even if the dialog is still shown, so PrintAbortProc stops serving it and the
  // timer callback alone looks after it.
  progressDialog = nullptr;
  record->horizontal[view].position = scrollX;
  record->vertical[view].position = scrollY;
}

// Can be called repeatedly: with no printer held it does nothing. BeginPrintJob relies on that.
void EndPrintJob() {
  if (!jobPrinter)
    return;
  if (job.dc)
    EndDoc(jobPrinter);
  else
    AbortDoc(jobPrinter);
  DeleteDC(jobPrinter);
  jobPrinter = nullptr;
  job.dc = nullptr;
}

bool PrintView(HWND window) {
  // Printing always renders the diagram view.
  const DocumentRecord* record = FindDocumentRecord(window);
  HWND diagram = record && record->views[kDiagramView] ? record->views[kDiagramView] : window;
  // A finished rendering is not enough: a view without extent yields no tiles and no abort, so at
  // least one printed page is required too.
  return RenderView(diagram, RenderMode::kPrint) == kRenderDone && lastPrinted > 0 && !lastAborted;
}
