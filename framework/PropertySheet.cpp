/*
 * Shows a component's pages as one modal sheet and routes their messages back to that component.
 * ShowPropertyPage collects the pages, has the settings copied and stays in PropertySheetA until
 * the sheet closes. Meanwhile PropertyPageDlgProc finds the component through openProvider, as a
 * dialog procedure is passed no object. OpenSheet saves and restores openProvider and sheetWindow,
 * which lets sheets nest.
 */
#include "PropertySheet.h"

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <utility>

#include "base/Handles.h"

namespace tolq {
namespace {

// The sheet header up to its watermark and header-bitmap fields.
constexpr DWORD kSheetHeaderSize = 52;
// Holds with 4-byte pointers, where the 13 fields up to hbmHeader make 52 bytes; with 8-byte
// pointers the build stops here.
static_assert(offsetof(PROPSHEETHEADERA, hbmHeader) + sizeof(HBITMAP) == kSheetHeaderSize);

unsigned sheetOptions = 0;
CPropertySheets* openProvider = nullptr;
HWND sheetWindow = nullptr;

// Makes a provider the open one for its sheet's lifetime; the previous one returns after.
class OpenSheet {
 public:
  // The sheet window starts as null, so that a new page's changes are not reported to the outer
  // sheet before the first activation.
  explicit OpenSheet(CPropertySheets* provider)
      : previousProvider_(std::exchange(openProvider, provider)),
        previousSheet_(std::exchange(sheetWindow, nullptr)) {}
  ~OpenSheet() {
    openProvider = previousProvider_;
    sheetWindow = previousSheet_;
  }
  OpenSheet(const OpenSheet&) = delete;
  OpenSheet& operator=(const OpenSheet&) = delete;

 private:
  CPropertySheets* previousProvider_;
  HWND previousSheet_;
};

void SetPageResult(HWND page, LONG_PTR result) { SetWindowLongPtrA(page, DWLP_MSGRESULT, result); }

// Only the code is compared, not the kind of control: CBN_SELCHANGE and LBN_SELCHANGE are both 1,
// so a list box selection counts too.
bool MarksPageChanged(WORD notification) {
  return notification == EN_CHANGE || notification == CBN_SELCHANGE || notification == BN_CLICKED;
}

}  // namespace

void CPropertySheets::SetSheetOptions(unsigned options) { sheetOptions = options; }

unsigned CPropertySheets::GetSheetOptions() { return sheetOptions; }

CPropertySheets* CPropertySheets::OpenProvider() { return openProvider; }

HWND CPropertySheets::SheetWindow() { return sheetWindow; }

int CPropertySheets::ShowPropertyPage(HWND parent, const char* caption) {
  PROPSHEETPAGE* rawPages = nullptr;
  int count = 0;
  InsertPropertySheets(&rawPages, &count);
  tolq::UniqueMalloc<PROPSHEETPAGE> pages(rawPages);

  // Must stand before PropertySheetA, which creates the first page: without an open provider
  // PropertyPageDlgProc ignores WM_INITDIALOG and the controls stay unfilled.
  OpenSheet open(this);
  CopyProperties();
  int result = 0;
  if (pages && count > 0) {
    for (int i = 0; i < count; ++i) {
      PROPSHEETPAGE& page = pages.get()[i];
      // The sheet steps through the records by their size: every record of the array must
      // give the array's stride, whatever record version the component filled in.
      page.dwSize = sizeof(PROPSHEETPAGE);
      if (!page.pfnDlgProc)
        page.pfnDlgProc = PropertyPageDlgProc;
    }
    PROPSHEETHEADERA header{};
    header.dwSize = kSheetHeaderSize;
    header.dwFlags = PSH_PROPSHEETPAGE | ((sheetOptions & kNoApplyButton) ? PSH_NOAPPLYNOW : 0);
    header.hwndParent = parent;
    header.pszCaption = caption;
    header.nPages = static_cast<UINT>(count);
    header.nStartPage = 0;
    header.ppsp = pages.get();
    result = static_cast<int>(PropertySheetA(&header));
  }
  FreeCopiedProperties();
  return result;
}

int CPropertySheets::RefuseToLeavePage(HWND page) {
  SetPageResult(page, TRUE);
  return TRUE;
}

INT_PTR CALLBACK CPropertySheets::PropertyPageDlgProc(HWND page, UINT msg, WPARAM wParam, LPARAM lParam) {
  CPropertySheets* provider = openProvider;
  if (!provider)
    return FALSE;
  const bool forwardAll = (sheetOptions & kForwardAllPageMessages) != 0;
  switch (msg) {
    case WM_INITDIALOG:
      provider->OnInitDialog(page);
      return TRUE;
    case WM_COMMAND: {
      int result = provider->ProcessWindowMessage(page, msg, wParam, lParam);
      // The component has handled the change by now; PSM_CHANGED then enables the Apply button.
      // Before the first activation there is no sheet window, so filling the first page's controls
      // in OnInitDialog does not mark it as changed.
      if (MarksPageChanged(HIWORD(wParam)) && sheetWindow)
        SendMessageA(sheetWindow, PSM_CHANGED, reinterpret_cast<WPARAM>(page), 0);
      return result;
    }
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      switch (header->code) {
        case PSN_SETACTIVE:
        case PSN_KILLACTIVE:
          sheetWindow = header->hwndFrom;
          // Cleared before the message is forwarded: 0 agrees to the page change, and a refusal
          // set by the component afterwards stands. Clearing it later would wipe out the refusal.
          SetPageResult(page, 0);
          // The answer is the page's message result, which a page that refuses has set
          // (RefuseToLeavePage); returning TRUE makes the sheet read it.
          if (forwardAll)
            provider->ProcessWindowMessage(page, msg, wParam, lParam);
          return TRUE;
        case PSN_APPLY:
          SetPageResult(page, provider->OnApplyDialog(page) ? PSNRET_NOERROR : PSNRET_INVALID_NOCHANGEPAGE);
          return TRUE;
        case PSN_QUERYCANCEL:
          provider->RestoreProperties();
          // FALSE lets the cancel go ahead, with the settings already restored.
          return FALSE;
        default:
          return provider->ProcessWindowMessage(page, msg, wParam, lParam);
      }
    }
    default:
      return forwardAll ? provider->ProcessWindowMessage(page, msg, wParam, lParam) : FALSE;
  }
}

}  // namespace tolq
