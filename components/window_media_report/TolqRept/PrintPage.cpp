/*
 * Draws a sheet's outline and margins on screen and prints one page by having the elements of its
 * level draw into a printer context. The settings decide paper and orientation, and UpdatePageSize
 * turns these into the logical rectangle that drawing, picking and printing share. GetPrinterDC
 * builds the context from two global memory blocks that the printer dialog fills, and may change
 * the orientation on the way. So it has to run before the page rectangle is read for a job. The
 * property sheet and the stored record both end in the same settings, followed by a new page size.
 */
#include "PrintPage.h"

#include <commdlg.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <limits>
#include <string>

#include "base/MessageBox.h"
#include "framework/Module.h"
#include "base/NumberText.h"
#include "ReptRes.h"
#include "engine/include/TolqMessages.h"

namespace tolq::rept {
namespace {

// These sizes hold for 32-bit pointers and handles; a 64-bit build stops here.
static_assert(sizeof(PRINTDLGA) == 66);
static_assert(sizeof(DOCINFOA) == 20);

constexpr char kDocumentName[] = "Document";
// Window extent against ten inches of device pixels: 1016 units are 254 mm.
constexpr int kTenInchesInUnits = 1016;
constexpr int kInchesPerExtent = 10;
constexpr int kQuartersPerMillimetre = 4;

// Position is the sole link between a handler and its pin, since UESet gets just the array and its
// length. The rows stand for inputs 3, 4 and 5 in that order.
const OBJ_PROC kPrintPageInputs[] = {
    ToObjProc(&CDruckseite::IN_ForgetPrinter),
    ToObjProc(&CDruckseite::IN_ChoosePrinterAndPrint),
    ToObjProc(&CDruckseite::IN_PrintPage),
};

// Pairs a sheet control with its settings member, so that OnInitDialog and OnApplyDialog walk the
// same list and a margin can't be shown from one field and saved to another.
struct MarginEdit {
  int control;
  std::int32_t PrintSettings::*margin;
};
constexpr MarginEdit kMarginEdits[] = {
    {IDC_REPT_MARGIN_LEFT, &PrintSettings::marginLeft},
    {IDC_REPT_MARGIN_TOP, &PrintSettings::marginTop},
    {IDC_REPT_MARGIN_RIGHT, &PrintSettings::marginRight},
    {IDC_REPT_MARGIN_BOTTOM, &PrintSettings::marginBottom},
};

// A locked global block for the time of a scope.
template <class T>
class Locked {
 public:
  // A null block, or a lock that fails, leaves p_ null; callers test get() before use.
  explicit Locked(HGLOBAL block) : block_(block), p_(block ? static_cast<T*>(GlobalLock(block)) : nullptr) {}
  ~Locked() {
    if (p_)
      GlobalUnlock(block_);
  }
  // A copy would unlock the same block a second time.
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;
  T* get() const { return p_; }

 private:
  HGLOBAL block_;
  T* p_;
};

// Text of a DEVNAMES at one of its offsets, or null when the offset lies outside the block.
const char* DevNamesText(const DEVNAMES* names, SIZE_T blockSize, WORD offset) {
  // Offsets count from the start of the structure, in bytes for the ANSI form used here.
  return offset < blockSize ? reinterpret_cast<const char*>(names) + offset : nullptr;
}

}  // namespace

PrintSettings DefaultPrintSettings() {
  PrintSettings s{};
  const tolq::VersionText version(kPrintSettingsVersion);
  // Copies the full 16-byte field, not just the characters up to the terminator.
  std::memcpy(s.version, version.text, sizeof s.version);
  s.orientation = kPortrait;
  s.paper = kPaperA4;
  s.marginLeft = s.marginTop = s.marginRight = s.marginBottom = kDefaultMargin;
  s.printAfterChoice = 1;
  return s;
}

// Default margins of 60 on A4 portrait, 840 x 1188, give {60, 60, 780, 1128}. When this returns
// false, *margin is left untouched.
bool MarginRect(const RECT& page, const PrintSettings& settings, RECT* margin) {
  // Widened first because a margin may be close to the 32-bit limit, where adding the page edge
  // could overflow.
  const long long left = static_cast<long long>(page.left) + settings.marginLeft;
  const long long top = static_cast<long long>(page.top) + settings.marginTop;
  const long long right = static_cast<long long>(page.right) - settings.marginRight;
  const long long bottom = static_cast<long long>(page.bottom) - settings.marginBottom;
  if (left >= right || top >= bottom)
    return false;
  *margin = {static_cast<LONG>(left), static_cast<LONG>(top), static_cast<LONG>(right), static_cast<LONG>(bottom)};
  return true;
}

std::int32_t MarginFromText(const char* text) {
  double value = 0;
  // Written as !(value > 0) so that a NaN is turned away along with zero and negative numbers.
  if (!text || tolq::ParseNumber(text, &value) == 0 || !(value > 0))
    return 0;
  // Integer division gives 536870911, the largest whole millimetre count whose fourfold,
  // 2147483644, still fits in 32 bits.
  constexpr double kLargest = std::numeric_limits<std::int32_t>::max() / kQuartersPerMillimetre;
  if (value >= kLargest)
    return static_cast<std::int32_t>(kLargest) * kQuartersPerMillimetre;
  // The cast comes before the multiplication, so fractions of a millimetre are dropped: 12.7
  // becomes 12 and is stored as 48, not 50.
  return static_cast<std::int32_t>(value) * kQuartersPerMillimetre;
}

CDruckseite::CDruckseite()
    : CReportComponent(RECT{}, PickShape::kWholeRect, kPrintPageObjectFlags, IDS_REPT_CAPTION_PRINTPAGE, false),
      settings_(DefaultPrintSettings()), copy_(settings_) {
  UESet(kPrintPageInputs, static_cast<int>(std::size(kPrintPageInputs)));
  // The base class was given an empty rectangle; this replaces it with the default A4 page.
  UpdatePageSize();
}

void CDruckseite::UpdatePageSize() {
  // An unknown paper number leaves the former rectangle in place, so the page never collapses to
  // nothing.
  if (const auto size = PaperSize(settings_.paper, settings_.orientation))
    SetLogicalRect(RECT{0, 0, size->cx, size->cy});
}

void CDruckseite::OnDraw(int view, HDC hdc, RECT* drawRect) {
  // On a raster printer nothing is drawn: outline and margins are screen aids and must not appear
  // on the paper when PrintPage sends its draw message round the level.
  if (!IsReportView(view) || !hdc || GetDeviceCaps(hdc, TECHNOLOGY) == DT_RASPRINTER)
    return;
  const RECT page = MappedRect(view);
  RECT met{};
  // A null drawRect means the whole view is wanted.
  if (!drawRect || IntersectRect(&met, &page, drawRect))
    FrameRect(hdc, &page, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  RECT margin{};
  if (!MarginRect(LogicalRect(), settings_, &margin))
    return;
  // The base class is named because the one-argument MappedRect of CReportComponent hides this
  // overload.
  margin = CElemObjectUI::MappedRect(view, margin);
  if (!drawRect || IntersectRect(&met, &margin, drawRect))
    FrameRect(hdc, &margin, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
}

UniquePrinterDc CDruckseite::GetPrinterDC() {
  if (!devNames_) {
    PRINTDLGA dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = GetActiveWindow();
    // Returns the default printer's blocks without showing a dialog; Windows requires both handles
    // to be null on entry, which the zeroed structure provides.
    dialog.Flags = PD_RETURNDEFAULT;
    if (Printer().ShowPrintDialog(&dialog)) {
      devMode_.reset(dialog.hDevMode);
      devNames_.reset(dialog.hDevNames);
    }
  }
  if (!devNames_)
    return UniquePrinterDc();
  const Locked<DEVMODEA> mode(devMode_.get());
  // dmOrientation counts only when its bit is set in dmFields. If so, the printer's set-up
  // overrides the orientation chosen on the sheet.
  if (mode.get() && (mode.get()->dmFields & DM_ORIENTATION)) {
    settings_.orientation = mode.get()->dmOrientation == DMORIENT_LANDSCAPE ? kLandscape : kPortrait;
    UpdatePageSize();
  }
  // The three texts point into this block, so the lock has to last until the device context has
  // been created.
  const Locked<DEVNAMES> names(devNames_.get());
  if (!names.get())
    return UniquePrinterDc();
  const SIZE_T size = GlobalSize(devNames_.get());
  const char* driver = DevNamesText(names.get(), size, names.get()->wDriverOffset);
  const char* device = DevNamesText(names.get(), size, names.get()->wDeviceOffset);
  const char* output = DevNamesText(names.get(), size, names.get()->wOutputOffset);
  if (!device)
    return UniquePrinterDc();
  return UniquePrinterDc(Printer().CreateDeviceContext(driver, device, output, mode.get()));
}

void CDruckseite::PrintPage() {
  UniquePrinterDc printer = GetPrinterDC();
  if (!printer) {
    tolq::ShowMessageBox(GetActiveWindow(), tolq::LoadText(IDS_REPT_NO_PRINTER).c_str(),
                         tolq::LoadText(IDS_REPT_CAPTION_PRINTPAGE).c_str(), MB_ICONERROR);
    return;
  }
  HDC dc = printer.get();
  // Pixels per inch, separately for each axis, as printers may differ between the two.
  const int pixelsX = GetDeviceCaps(dc, LOGPIXELSX);
  const int pixelsY = GetDeviceCaps(dc, LOGPIXELSY);
  const int offsetX = GetDeviceCaps(dc, PHYSICALOFFSETX);
  const int offsetY = GetDeviceCaps(dc, PHYSICALOFFSETY);
  DOCINFOA document{};
  document.cbSize = sizeof document;
  document.lpszDocName = kDocumentName;
  if (Printer().StartDocument(dc, &document) <= 0)
    return;
  if (Printer().StartPage(dc) > 0) {
    // The extents below take effect only in a mode that lets them be set, so this comes first.
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowExtEx(dc, kTenInchesInUnits, kTenInchesInUnits, nullptr);
    SetWindowOrgEx(dc, 0, 0, nullptr);
    // At 600 pixels an inch, 1016 units cover 6000 pixels, so an A4 width of 840 units takes about
    // 4960. Using ten inches keeps both extents whole numbers.
    SetViewportExtEx(dc, kInchesPerExtent * pixelsX, kInchesPerExtent * pixelsY, nullptr);
    // Device pixel 0 is the corner of the printable area, not of the sheet. Shifting back by the
    // unprintable border puts logical 0,0 on the paper's corner.
    SetViewportOrgEx(dc, -offsetX, -offsetY, nullptr);
    // The record lives on the stack, so its address is good only while the message is being sent.
    DrawRecord record{LogicalRect(), dc};
    GUIMESSAGE draw{GUIMSG_DRAWVIEW1, nullptr, GetLevel(), &record};
    SendGUIMessage(&draw);
    Printer().EndPage(dc);
  }
  // Runs even if StartPage failed, since a started document has to be closed.
  Printer().EndDocument(dc);
}

void CDruckseite::ChoosePrinterAndPrint() {
  PRINTDLGA dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = GetActiveWindow();
  dialog.Flags = PD_PRINTSETUP;
  // The dialog may replace the blocks it is given: they are its until it returns.
  dialog.hDevMode = devMode_.release();
  dialog.hDevNames = devNames_.release();
  const BOOL chosen = Printer().ShowPrintDialog(&dialog);
  // Taken back on cancel too; otherwise the blocks released above would leak and the former choice
  // would be lost.
  devMode_.reset(dialog.hDevMode);
  devNames_.reset(dialog.hDevNames);
  if (!chosen)
    return;
  // Sent before printing, so the pulse goes out even when printAfterChoice is off or the job
  // fails.
  MessageFromElObj(kOutputPrinterChosen, ImpulsData(), IMPULS_SIZE);
  if (settings_.printAfterChoice)
    PrintPage();
}

void CDruckseite::ForgetPrinter() {
  // The next print falls back to the default printer. Orientation taken over from the forgotten
  // one stays in the settings.
  devMode_.reset();
  devNames_.reset();
}

HRESULT CDruckseite::PackData() {
  // Written ahead of the base class's data; UnpackData reads in the same order.
  WriteData(&settings_, sizeof settings_);
  return CReportComponent::PackData();
}

HRESULT CDruckseite::UnpackData() {
  const void* data = nullptr;
  int length = 0;
  GetDataPtr(&data, &length);
  tolq::RecordReader record(data, length);
  // Read into a local first, so a foreign version or short record leaves the present settings
  // whole.
  PrintSettings stored{};
  if (record.HasVersion(kPrintSettingsVersion) && record.Read(&stored)) {
    settings_ = stored;
    if (settings_.orientation != kLandscape)
      settings_.orientation = kPortrait;
  }
  UpdatePageSize();
  return CReportComponent::UnpackData();
}

void CDruckseite::InsertPropertySheets(PROPSHEETPAGE** sheets, int* cPages) {
  AppendPage(sheets, cPages, IDD_REPT_PRINTPAGE, IDS_REPT_PAGE_PRINTPAGE);
}

void CDruckseite::OnInitDialog(HWND hwnd) {
  // Shown in whole millimetres: 60 appears as 15.
  for (const MarginEdit& edit : kMarginEdits)
    SetDlgItemTextA(hwnd, edit.control,
                    std::to_string(static_cast<std::uint32_t>(settings_.*edit.margin) / kQuartersPerMillimetre).c_str());
  CheckDlgButton(hwnd, IDC_REPT_PRINT_AFTER_CHOICE, settings_.printAfterChoice ? BST_CHECKED : BST_UNCHECKED);
  CheckRadioButton(hwnd, IDC_REPT_PORTRAIT, IDC_REPT_LANDSCAPE,
                   settings_.orientation == kPortrait ? IDC_REPT_PORTRAIT : IDC_REPT_LANDSCAPE);
  HWND list = GetDlgItem(hwnd, IDC_REPT_PAPER);
  for (int number = kFirstPaper; number <= kLastPaper; ++number) {
    const PaperFormat* format = FindPaperFormat(number);
    const LRESULT at = SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(format->text));
    // The paper number travels with the entry, so reading the choice back doesn't depend on list
    // positions.
    if (at >= 0)
      SendMessageA(list, CB_SETITEMDATA, static_cast<WPARAM>(at), number);
  }
  if (const PaperFormat* current = FindPaperFormat(settings_.paper)) {
    const LRESULT at = SendMessageA(list, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                    reinterpret_cast<LPARAM>(current->text));
    SendMessageA(list, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
  }
}

int CDruckseite::OnApplyDialog(HWND hwnd) {
  const PrintSettings before = settings_;
  for (const MarginEdit& edit : kMarginEdits) {
    char text[64] = {};
    GetDlgItemTextA(hwnd, edit.control, text, sizeof text);
    settings_.*edit.margin = MarginFromText(text);
  }
  settings_.printAfterChoice = IsDlgButtonChecked(hwnd, IDC_REPT_PRINT_AFTER_CHOICE) == BST_CHECKED ? 1 : 0;
  settings_.orientation = IsDlgButtonChecked(hwnd, IDC_REPT_PORTRAIT) == BST_CHECKED ? kPortrait : kLandscape;
  const LRESULT selected = SendDlgItemMessageA(hwnd, IDC_REPT_PAPER, CB_GETCURSEL, 0, 0);
  // With no entry selected the answer is negative and the former paper stays.
  if (selected >= 0)
    settings_.paper = static_cast<std::int32_t>(SendDlgItemMessageA(hwnd, IDC_REPT_PAPER, CB_GETITEMDATA, selected, 0));
  if (settings_.paper != before.paper || settings_.orientation != before.orientation) {
    // Marks the old outline for repainting while the rectangle still has its old size; the call
    // after this block covers the new one.
    InvalidateOwnArea(SHELL_VIEW);
    UpdatePageSize();
    RecreatePickSegment(SHELL_VIEW);
    SetPickAndMark();
  }
  InvalidateOwnArea(SHELL_VIEW);
  SetChanged();
  return 1;
}

}  // namespace tolq::rept
