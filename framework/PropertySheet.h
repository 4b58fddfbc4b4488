// The property-sheet host: the second base class of every component with settings.
//
// A component contributes its pages (InsertPropertySheets), fills and reads their controls
// (OnInitDialog, ProcessWindowMessage), checks them on OK or Apply (OnApplyDialog) and
// restores its settings on Cancel (RestoreProperties); ShowPropertyPage shows all pages as
// one modal sheet. Pages without a dialog procedure of their own get PropertyPageDlgProc,
// which works on the component whose sheet is open.
//
// A page refuses to be left by calling RefuseToLeavePage from ProcessWindowMessage when it
// sees PSN_KILLACTIVE (which reaches it with the option kForwardAllPageMessages).
#pragma once
#include <windows.h>
#include <commctrl.h>
#include <prsht.h>

namespace tolq {

class CPropertySheets {
 public:
  // Options a library chooses for all of its sheets (SetSheetOptions).
  enum SheetOption : unsigned {
    // Every page message except WM_INITDIALOG, PSN_APPLY and PSN_QUERYCANCEL also reaches
    // ProcessWindowMessage, the activation notifications PSN_SETACTIVE and PSN_KILLACTIVE
    // included, and its result is the page's answer.
    kForwardAllPageMessages = 1,
    // The sheet has no Apply button.
    kNoApplyButton = 2,
  };
  static void SetSheetOptions(unsigned options);
  static unsigned GetSheetOptions();

  virtual ~CPropertySheets() = default;

 protected:
  // Before the sheet is shown: a component copies its settings here for Cancel.
  virtual void CopyProperties() {}
  // After the sheet has closed.
  virtual void FreeCopiedProperties() {}
  // Appends the component's pages to *sheets (grown with realloc; ShowPropertyPage frees it)
  // and raises *cPages; an override calls its base class's version first.
  virtual void InsertPropertySheets(PROPSHEETPAGE** sheets, int* cPages) {}

 public:
  virtual void OnInitDialog(HWND hwnd) {}
  virtual int ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) { return 0; }
  // Nonzero accepts the page; 0 keeps the sheet open on it.
  virtual int OnApplyDialog(HWND hwnd) { return 1; }
  // The user cancelled the sheet.
  virtual void RestoreProperties() {}

  // Shows the pages as one modal sheet with the caption; returns PropertySheetA's result (0
  // without pages, which shows nothing). A sheet opened from within an open one serves its
  // own component and hands the outer one back when it closes.
  int ShowPropertyPage(HWND parent, const char* caption);

  // Keeps the user on the page that is being left: call it from ProcessWindowMessage for
  // PSN_KILLACTIVE and return its result.
  static int RefuseToLeavePage(HWND page);

  // The dialog procedure of pages without one of their own.
  static INT_PTR CALLBACK PropertyPageDlgProc(HWND page, UINT msg, WPARAM wParam, LPARAM lParam);

  // The component whose sheet is open (null when none), and the sheet window as its pages
  // last saw it on activation (null before).
  static CPropertySheets* OpenProvider();
  static HWND SheetWindow();
};

}  // namespace tolq
