// The database settings pages of the display components: "Datenbankverbindung" (dialog 102),
// "Tabelle / Kommando" (103), "Feldauswahl" (104) and "Ausgabe" (105, table display only).
//
// The routines fill a page's controls from a component's CProperties and read them back; the
// pages change the settings directly, the sheet's Cancel restores them from the backup. The
// routines that reach the database take the component's connection, which the caller has
// given the settings before (GivePageSettings). None of them throws: a failure of the database
// is shown in the database error box, a shortage of memory leaves the value as it was.
//
// CDatabaseSheet (DBSheet.h) calls them in the order a component's sheet needs; a component
// with pages of its own calls them itself.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

#include "DBConnection.h"
#include "Properties.h"

namespace tolq::db {

enum DatabasePage {
  kPageNone = 0,
  kPageConnection = 102,
  kPageTable = 103,
  kPageFields = 104,
  kPageOutput = 105,
};

// Which of the pages a dialog window is (by the control only that page has).
DatabasePage DatabasePageOf(HWND page);

// Hands the settings to the connection as a component connects: type, data source, the
// run-time directory if set (else the directory), the run-time user and password likewise,
// source mode, table name and command text.
void GiveSettings(const CProperties& properties, DBConnection& connection);
// The same without the user name and password, which stay those the connection has.
void GiveSource(const CProperties& properties, DBConnection& connection);
// The settings' own values as the pages edit them: the directory, user name and password of
// page 102, never the run-time values a running program was given.
void GivePageSettings(const CProperties& properties, DBConnection& connection);

// Page 102: the type list, data source and directory, the chooser button (only with a type),
// user name and password.
void FillConnectionPage(HWND page, const CProperties& properties);
// Page 102 left: user name and password (up to 255 characters each).
void ReadConnectionPage(HWND page, CProperties& properties);
// Page 103: the tables of the connection, the one of the table name selected, the controls
// enabled by the source mode (all disabled without a data source).
void FillTablePage(HWND page, const CProperties& properties, DBConnection& connection);
// Page 104 made: the three columns of the field list.
void InitFieldPage(HWND page);
// Page 104: one item per field of the table with its type and length texts, selected when
// there is no field selection or it holds the field; disabled in command mode or without a
// table name.
void FillFieldPage(HWND page, const CProperties& properties, DBConnection& connection);
// Page 104 left: the numbers of the selected items as the field selection (none: all).
void ReadFieldPage(HWND page, CProperties& properties);
// Page 105: the radio button of the output kind.
void FillOutputPage(HWND page, const CProperties& properties);
// A WM_COMMAND of any of the pages; true when it was one of theirs.
bool HandlePageCommand(HWND page, WPARAM wParam, CProperties& properties);

// The texts of page 104's "Datentyp" and "Länge" columns for a field.
struct FieldTypeTexts {
  std::string type;
  std::string length;
};
FieldTypeTexts DescribeFieldType(int32_t adoType, int32_t definedSize, int32_t precision, int32_t scale);

}  // namespace tolq::db
