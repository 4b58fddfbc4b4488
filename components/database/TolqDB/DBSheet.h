// The database pages as the property sheet of a display component: "Datenbankverbindung",
// "Tabelle / Kommando", "Feldauswahl" and, for the table display, "Ausgabe".
//
// A component derives from it (in place of CPropertySheets), hands it its settings and its
// connection, and opens the sheet with ShowDatabaseSheet. The pages change the settings
// directly; OK and Apply keep them, Cancel (also after Apply) restores the settings of the
// moment the sheet opened. The connection is given the settings' own values (page 102's user
// name and password, the directory, never the run-time values a running program was given)
// whenever a page needs the database, on Apply and once more when the sheet has closed, so
// that after Cancel it holds the restored ones. Overrides call this class's version.
#pragma once
#include <windows.h>

#include <array>
#include <string>

#include "DBConnection.h"
#include "DBPages.h"
#include "Properties.h"
#include "framework/PropertySheet.h"

namespace tolq::db {

class CDatabaseSheet : public tolq::CPropertySheets {
 public:
  CDatabaseSheet(CProperties& properties, DBConnection& connection, bool withOutputPage)
      : properties_(properties), connection_(connection), withOutputPage_(withOutputPage) {}

  // Shows the sheet, owned by `parent`; true when the values of an OK or Apply stand.
  bool ShowDatabaseSheet(HWND parent, const char* caption);

  void OnInitDialog(HWND page) override;
  int ProcessWindowMessage(HWND page, UINT msg, WPARAM wParam, LPARAM lParam) override;
  int OnApplyDialog(HWND page) override;
  void RestoreProperties() override;

 protected:
  void CopyProperties() override;
  void InsertPropertySheets(PROPSHEETPAGE** sheets, int* cPages) override;

 private:
  void Activated(HWND page, DatabasePage kind);
  void Left(HWND page, DatabasePage kind);

  CProperties& properties_;
  DBConnection& connection_;
  bool withOutputPage_;
  bool confirmed_ = false;
  // While page 104 is filled its list's changes are not the user's.
  bool fillingFields_ = false;
  std::array<std::string, 4> titles_;
};

}  // namespace tolq::db
