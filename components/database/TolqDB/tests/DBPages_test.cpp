// The database settings pages on a real comctl32 sheet of their own (CDatabaseSheet, as the
// display components show it), against the test's real data sources, driven by messages from
// a thread timer: the ODBC chooser, the file box, the command editor, the table and field
// lists read from the databases, Apply and Cancel, and the failures of the database.
#include <windows.h>
#include <commctrl.h>
#include <commdlg.h>
#include <dlgs.h>
#include <prsht.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "DBPages.h"
#include "DBSheet.h"
#include "DataSourceChooser.h"
#include "CmdEditor.h"
#include "DbFixture.h"
#include "testing/framework/MessageBoxCapture.h"
#include "PageDriving.h"
#include "testing/framework/SheetDriver.h"
#include "testing/framework/TempFolder.h"
#include "TolqDBRes.h"

namespace tolq::db {
namespace {

using tolq::testing::FindThreadDialog;

using tolq::testing::MessageBoxCapture;
using tolq::testing::SheetDriver;
using namespace tolq::db::testing;

// ---- texts of the pages ------------------------------------------------------------------
TEST(DBPageTexts, FieldTypesAndLengthsByTheTypeTable) {
  // The four numbers are what the database reports for a column; the two texts are what the field
  // list shows for it.
  struct Case {
    int32_t type, size, precision, scale;
    const char* typeText;
    const char* lengthText;
  };
  // The length text depends on the type: bytes for whole numbers, the size itself for text and
  // binary values, and precision and scale for adNumeric, where 10 and 2 give "10.2" and the size
  // 19 is not shown. A size of 0 or -1 means no fixed length, which turns the wide text types into
  // "Memo". The umlauts are code page 1252 bytes; a hex escape swallows following hex digits, so
  // the next letter must not be one of a to f.
  const Case cases[] = {
      {adSmallInt, 2, 5, 0, "Integer", "2 Bytes"},
      {adInteger, 4, 10, 0, "Integer", "4 Bytes"},
      {adSingle, 4, 7, 0, "Flie\xDFkommazahl", "einfach"},
      {adDouble, 8, 15, 0, "Flie\xDFkommazahl", "doppelt"},
      {adCurrency, 8, 19, 4, "W\xE4hrung", ""},
      {adDate, 8, 0, 0, "Datum", ""},
      {adDBTimeStamp, 16, 0, 0, "Datum", ""},
      {adBoolean, 2, 0, 0, "Bool", ""},
      {adTinyInt, 1, 3, 0, "Integer", "1 Byte"},
      {adUnsignedTinyInt, 1, 3, 0, "Integer (vorzeichenlos)", "1 Byte"},
      {adUnsignedSmallInt, 2, 5, 0, "Integer (vorzeichenlos)", "2 Bytes"},
      {adUnsignedInt, 4, 10, 0, "Integer (vorzeichenlos)", "4 Bytes"},
      {adBigInt, 8, 19, 0, "Integer", "8 Bytes"},
      {adUnsignedBigInt, 8, 20, 0, "Integer (vorzeichenlos)", "8 Bytes"},
      {adBinary, 16, 0, 0, "Bin\xE4rwert", "16"},
      {adBinary, -1, 0, 0, "Bin\xE4rwert", "unbestimmt"},
      {adBinary, 0, 0, 0, "Bin\xE4rwert", "unbestimmt"},
      {adChar, 10, 0, 0, "Zeichenkette", "10"},
      {adWChar, 0, 0, 0, "Memo", "unbestimmt"},
      {adWChar, 12, 0, 0, "Zeichenkette", "12"},
      {adVarChar, 40, 0, 0, "Zeichenkette", "40"},
      {adVarWChar, -1, 0, 0, "Memo", "unbestimmt"},
      {adNumeric, 19, 10, 2, "Flie\xDFkommazahl", "10.2"},
      {adLongVarWChar, 1 << 30, 0, 0, "Anderer Typ", ""},
      {adDBDate, 6, 0, 0, "Datum", ""},
      {999, 4, 0, 0, "Anderer Typ", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + " size " + std::to_string(c.size));
    const FieldTypeTexts texts = DescribeFieldType(c.type, c.size, c.precision, c.scale);
    EXPECT_EQ(texts.type, c.typeText);
    EXPECT_EQ(texts.length, c.lengthText);
  }
}

TEST(DBPageTexts, ChosenPathsAndSourceEntriesAreCutToTheirNames) {
  struct PathCase {
    const char* path;
    bool split;
    const char* folder;
    const char* name;
  };
  // The cut is at the last backslash, which goes to neither part, so a file in the root gives
  // "C:". Without a backslash, or with one at the very start, there is no folder to split off: the
  // call returns false and both strings stay empty.
  for (const PathCase& c : {PathCase{"C:\\Daten\\kunden.mdb", true, "C:\\Daten", "kunden.mdb"},
                            PathCase{"C:\\kunden.mdb", true, "C:", "kunden.mdb"},
                            PathCase{"kunden.mdb", false, "", ""}, PathCase{"\\kunden.mdb", false, "", ""}}) {
    SCOPED_TRACE(c.path);
    std::string folder, name;
    EXPECT_EQ(DataSourceChooser::SplitPath(c.path, &folder, &name), c.split);
    EXPECT_EQ(folder, c.folder);
    EXPECT_EQ(name, c.name);
  }
  EXPECT_EQ(DataSourceChooser::SourceName("MyDsn [System]"), "MyDsn");
  // The blank inside the name stays: just the bracketed kind and the blank before it are cut off.
  // A name without brackets comes back unchanged.
  EXPECT_EQ(DataSourceChooser::SourceName("Meine Quelle [User]"), "Meine Quelle");
  EXPECT_EQ(DataSourceChooser::SourceName("Ohne"), "Ohne");
  EXPECT_EQ(CCmdEditor::FontHeight(96), 0) << "the height the font mapper chooses";
  // A negative height asks for a character height, while 0 leaves the choice to the font mapper.
  // Both values fit 10 * resolution / 1440 in whole numbers: 960 / 1440 is 0 and 14400 / 1440 is
  // 10.
  EXPECT_EQ(CCmdEditor::FontHeight(1440), -10);
}

// ---- the sheet -----------------------------------------------------------------------------
// A display component's settings, connection and sheet, as the components hold them.
struct Settings {
  CProperties properties;
  CConnectionPool pool;
  // Declared after the pool because it is built on it; the reverse order of destruction then ends
  // the connection first.
  DBConnection connection{pool};
};
// The order of the bases matters. Settings is built first, so the properties and the connection
// exist when they are handed to CDatabaseSheet, and they outlive it. The using lines open the
// privately inherited members to the tests.
class SheetUnderTest : private Settings, public CDatabaseSheet {
 public:
  // The output page is left out unless asked for; the test of Cancel needs it.
  explicit SheetUnderTest(bool withOutputPage = false) : CDatabaseSheet(properties, connection, withOutputPage) {}
  using Settings::connection;
  using Settings::pool;
  using Settings::properties;
};


// Reserves one more character than the length for the closing zero. A control that does not exist
// gives an empty string, so a wrong id shows up as an unexpected empty text and not as an error of
// its own.
std::string TextOf(HWND window) {
  const int length = GetWindowTextLengthA(window);
  std::vector<char> text(static_cast<size_t>(length) + 1, '\0');
  GetWindowTextA(window, text.data(), length + 1);
  return text.data();
}
std::string ItemText(HWND dialog, int id) { return TextOf(GetDlgItem(dialog, id)); }
// Sent, so the page has handled the click on return. Not for a button that opens a modal dialog:
// the call would not return until that dialog closed, and the step that should close it could not
// follow.
void Click(HWND dialog, int id) { SendDlgItemMessageA(dialog, id, BM_CLICK, 0, 0); }
// Clicks a button that opens a modal dialog: its loop runs the next steps.
void ClickLater(HWND dialog, int id) { PostMessageA(GetDlgItem(dialog, id), BM_CLICK, 0, 0); }
// Posts the command a button click would send to its dialog, so the step ends before the dialog
// closes.
void Press(HWND dialog, int id) {
  PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}
std::vector<std::string> ListEntries(HWND dialog, int id) {
  std::vector<std::string> entries;
  HWND list = GetDlgItem(dialog, id);
  // The count is read once, so the list must not change during the loop. Text lengths come without
  // the closing zero, hence the one added below.
  for (int i = 0, count = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0)); i < count; ++i) {
    std::vector<char> text(static_cast<size_t>(SendMessageA(list, LB_GETTEXTLEN, i, 0)) + 1, '\0');
    SendMessageA(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text.data()));
    entries.push_back(text.data());
  }
  return entries;
}
bool Contains(const std::vector<std::string>& entries, const std::string& entry) {
  return std::find(entries.begin(), entries.end(), entry) != entries.end();
}

// The rows of page 104's list view: name, type text, length text, selected.
struct FieldRow {
  std::string name, type, length;
  bool selected;
  // The selection takes part in the comparison, so a row with the right texts but the wrong mark
  // fails.
  bool operator==(const FieldRow& o) const {
    return name == o.name && type == o.type && length == o.length && selected == o.selected;
  }
};
// Found by gtest when a comparison of rows fails, so the message shows readable rows and not raw
// bytes.
std::ostream& operator<<(std::ostream& out, const FieldRow& r) {
  return out << r.name << "|" << r.type << "|" << r.length << "|" << (r.selected ? "ausgew\xE4hlt" : "-");
}
std::vector<FieldRow> FieldRows(HWND page) {
  HWND list = GetDlgItem(page, IDC_DB_FIELD_LIST);
  std::vector<FieldRow> rows;
  for (int i = 0, count = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0)); i < count; ++i) {
    std::string texts[3];
    for (int column = 0; column < 3; ++column) {
      // The list view fills at most this buffer; a longer text would arrive cut to 255 characters.
      char text[256] = {};
      LVITEMA item{};
      item.iSubItem = column;
      item.pszText = text;
      item.cchTextMax = sizeof text;
      SendMessageA(list, LVM_GETITEMTEXTA, i, reinterpret_cast<LPARAM>(&item));
      texts[column] = text;
    }
    // The mask limits the answer to the selected bit; focus and other states do not count.
    const bool selected = SendMessageA(list, LVM_GETITEMSTATE, i, LVIS_SELECTED) & LVIS_SELECTED;
    rows.push_back({texts[0], texts[1], texts[2], selected});
  }
  return rows;
}
std::vector<std::string> ColumnTitles(HWND page) {
  std::vector<std::string> titles;
  HWND list = GetDlgItem(page, IDC_DB_FIELD_LIST);
  // Three columns are expected. A missing one leaves its buffer empty and gives an empty title.
  for (int i = 0; i < 3; ++i) {
    char text[64] = {};
    LVCOLUMNA column{};
    column.mask = LVCF_TEXT;
    column.pszText = text;
    column.cchTextMax = sizeof text;
    SendMessageA(list, LVM_GETCOLUMNA, i, reinterpret_cast<LPARAM>(&column));
    titles.push_back(text);
  }
  return titles;
}

// Once the steps are used up: every dialog still open is closed, the sheet last.
void CloseEverything(SheetDriver& driver) {
  // Posted and not sent, so the driver's callback returns before any dialog starts to close. The
  // sheet is skipped here because the dialogs on top of it have to go first.
  for (HWND dialog : tolq::testing::VisibleThreadDialogs())
    if (dialog != driver.sheet)
      PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
  // The sheet is null if the first step did not find it, and no longer a window if a step has
  // closed it already.
  if (driver.sheet && IsWindow(driver.sheet))
    PostMessageA(driver.sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
}

// Opens the sheet and runs the steps on it; the first step finds the sheet. True when the
// values of OK or Apply stand.
bool RunSheet(SheetUnderTest& sheet, std::deque<SheetDriver::Step> steps) {
  // The first step has to store the sheet in the driver, but the driver is built from the steps.
  // The pointer bridges this: it is set below, before the sheet opens and its message loop lets a
  // step run.
  SheetDriver* running = nullptr;
  steps.push_front([&running] {
    running->sheet = tolq::testing::FindThreadSheet();
    ASSERT_NE(running->sheet, nullptr) << "the sheet did not open";
  });
  // The second argument ends a sheet that the steps left open; without it a step that failed early
  // would leave the call below waiting.
  SheetDriver driver(std::move(steps), [&running] { CloseEverything(*running); });
  running = &driver;
  // Returns once the sheet is closed. That is why steps may hold references to the caller's
  // locals, and why the driver has to live across this call.
  return sheet.ShowDatabaseSheet(nullptr, "Datenbank");
}

// The settings as the bytes that would be stored, so that one comparison covers all values in the
// record. The buffer is sized by GetRecordSize, which has to agree with what Write fills.
std::vector<BYTE> SettingsRecord(const CProperties& p) {
  std::vector<BYTE> bytes(static_cast<size_t>(p.GetRecordSize()));
  p.Write(bytes.data());
  return bytes;
}

// ---- pages 103 and 104 against each data source ------------------------------------------------
class DBPagesOnSource : public ::testing::TestWithParam<DataSource> {
 protected:
  // Runs before each test on the source, so a test finds the tables as PrepareTables leaves them
  // and not as an earlier test did.
  void SetUp() override { PrepareTables(GetParam()); }
};

TEST_P(DBPagesOnSource, TablesAndFieldsAreReadFromTheDatabase) {
  SheetUnderTest sheet;
  SetSource(sheet.properties, GetParam());
  std::vector<std::string> tables;
  std::string tableAfterChoice;
  std::vector<FieldRow> rows;
  std::vector<std::string> columns;
  HWND page = nullptr;
  const bool confirmed = RunSheet(
      sheet, {
                 [&] {
                   HWND s = tolq::testing::FindThreadSheet();
                   // Sent, so the page has been changed and its list filled before the next line
                   // asks for the current page.
                   SendMessageA(s, PSM_SETCURSEL, kTableIndex, 0);
                   page = CurrentPage(s);
                   tables = ListEntries(page, IDC_DB_TABLES);
                   EXPECT_EQ(IsDlgButtonChecked(page, IDC_DB_OPEN_TABLE), BST_CHECKED);
                   EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, IDC_DB_EDIT_COMMAND)));
                   SelectEntry(page, IDC_DB_TABLES, "artikel");
                   // Read while the sheet is still open: choosing a table reaches the properties
                   // at once, not first on OK. The field page depends on this, as it lists the
                   // columns of the chosen table.
                   tableAfterChoice = sheet.properties.TableName() ? sheet.properties.TableName() : "<null>";
                 },
                 [&] {
                   HWND s = tolq::testing::FindThreadSheet();
                   SendMessageA(s, PSM_SETCURSEL, kFieldsIndex, 0);
                   page = CurrentPage(s);
                   columns = ColumnTitles(page);
                   rows = FieldRows(page);
                   SelectFields(page, {kNr, kPreis});
                   // Posted, so the step is over before the sheet begins to close.
                   PostMessageA(s, PSM_PRESSBUTTON, PSBTN_OK, 0);
                 },
             });
  EXPECT_TRUE(confirmed);
  EXPECT_TRUE(Contains(tables, "artikel") && Contains(tables, "protokoll")) << ::testing::PrintToString(tables);
  EXPECT_TRUE(std::is_sorted(tables.begin(), tables.end())) << "the list box sorts";
  EXPECT_EQ(tableAfterChoice, "artikel");
  EXPECT_EQ(columns, (std::vector<std::string>{"Feldname", "Datentyp", "L\xE4nge"}));
  // Every data source must give the same seven rows, whatever its driver calls the types.
  const std::vector<FieldRow> expected = {
      {"nr", "Integer", "4 Bytes", true},           {"name", "Zeichenkette", "40", true},
      {"preis", "Flie\xDFkommazahl", "doppelt", true}, {"menge", "Integer", "2 Bytes", true},
      {"geliefert", "Datum", "", true},             {"aktiv", "Bool", "", true},
      {"notiz", "Anderer Typ", "", true}};
  EXPECT_EQ(rows, expected) << "no selection yet: every field selected";
  EXPECT_EQ(sheet.properties.FieldSelection(), (std::vector<int32_t>{kNr, kPreis}));
  EXPECT_EQ(sheet.properties.TableName(), std::string("artikel"));

  // The record written now, read into new settings, reaches the database with what it holds.
  const std::vector<BYTE> bytes = SettingsRecord(sheet.properties);
  // Written, read into fresh settings and written again, the bytes must be the same; a value lost
  // or changed while reading would show here.
  CProperties reread;
  reread.Read(bytes.data(), static_cast<int32_t>(bytes.size()));
  EXPECT_EQ(SettingsRecord(reread), bytes);
  // A pool and a connection of their own, so nothing the sheet still holds can help the reread
  // settings to connect.
  CConnectionPool pool;
  DBConnection connection(pool);
  GiveSettings(reread, connection);
  // Keeps a message box from stopping the run, should one appear.
  MessageBoxCapture boxes;
  bool opened = false;
  // Connect can throw a DataError and OpenTable an eDBError. Catching both here turns them into a
  // failure with a message and lets the Disconnect below still run.
  try {
    opened = connection.Connect() && connection.OpenTable() != nullptr;
  } catch (...) {
    ADD_FAILURE() << "the record's settings did not connect";
  }
  EXPECT_TRUE(opened);
  connection.Disconnect();
}

// One run for each data source. The source's name becomes part of the test's name, so it may hold
// letters, digits and underscores but no blanks.
INSTANTIATE_TEST_SUITE_P(Sources, DBPagesOnSource, ::testing::ValuesIn(TestDataSources()),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- page 102: the type, the ODBC chooser and the user -----------------------------------------
TEST(DBPages, ConnectionPageChoosesTheSourceAndHidesThePassword) {
  const DataSource pg = TestSource("TolqTestPg");
  SheetUnderTest sheet;
  // Starts with an Access file, so the test can see source and directory kept for the same type
  // and emptied for another.
  sheet.properties.SetDatabaseType(kAccessFile);
  sheet.properties.SetDataSource("alt.mdb");
  sheet.properties.SetDirectory("C:\\Alt");
  std::vector<std::string> types, shownBefore, afterSameType, afterOdbc, afterCancel, sources, afterChoice;
  // Both start with the value the checks reject, so a step that never ran cannot pass as a
  // success.
  bool applyAtStart = true, chooserEnabledWithoutType = true;
  LRESULT passwordChar = 0;
  LONG passwordStyle = 0;
  std::string sourceCaption, passwordShown;
  std::vector<std::string> buttons;
  RunSheet(sheet, {
                      [&] {
                        HWND s = tolq::testing::FindThreadSheet();
                        HWND page = CurrentPage(s);
                        applyAtStart = IsWindowEnabled(GetDlgItem(s, kApplyButton));
                        for (int i = 0; i < 2; ++i) {
                          char text[32] = {};
                          SendDlgItemMessageA(page, IDC_DB_TYPE, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
                          types.push_back(text);
                        }
                        shownBefore = {ItemText(page, IDC_DB_SOURCE), ItemText(page, IDC_DB_DIRECTORY)};
                        ChooseType(page, "MS Access");
                        afterSameType = {ItemText(page, IDC_DB_SOURCE), ItemText(page, IDC_DB_DIRECTORY)};
                        // Setting the selection by message sends no notification to the page, so
                        // the change is reported by hand in the next line.
                        SendDlgItemMessageA(page, IDC_DB_TYPE, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
                        Notify(page, IDC_DB_TYPE, CBN_SELCHANGE);
                        chooserEnabledWithoutType = IsWindowEnabled(GetDlgItem(page, IDC_DB_CHOOSE));
                        ChooseType(page, "ODBC");
                        afterOdbc = {ItemText(page, IDC_DB_SOURCE), ItemText(page, IDC_DB_DIRECTORY)};
                        // The chooser is modal and opens after this step has ended; its own
                        // message loop then runs the next step.
                        ClickLater(page, IDC_DB_CHOOSE);
                      },
                      [&] {
                        // Cancelled: no choice.
                        HWND chooser = FindThreadDialog("Datenquelle ausw\xE4hlen");
                        ASSERT_NE(chooser, nullptr) << "dialog 106 did not open";
                        // An entry is marked before cancelling, to show that marking alone takes
                        // nothing over.
                        SelectEntry(chooser, IDC_DB_SOURCE_LIST, "TolqTestSqlite [System]");
                        Press(chooser, IDCANCEL);
                      },
                      [&] {
                        HWND page = CurrentPage(tolq::testing::FindThreadSheet());
                        afterCancel = {ItemText(page, IDC_DB_SOURCE), ItemText(page, IDC_DB_DIRECTORY)};
                        // Opened a second time, now to confirm, from the same empty fields the
                        // cancelled choice left behind.
                        ClickLater(page, IDC_DB_CHOOSE);
                      },
                      [&] {
                        HWND chooser = FindThreadDialog("Datenquelle ausw\xE4hlen");
                        ASSERT_NE(chooser, nullptr) << "dialog 106 did not open";
                        sources = ListEntries(chooser, IDC_DB_SOURCE_LIST);
                        buttons = {ItemText(chooser, IDOK), ItemText(chooser, IDCANCEL)};
                        // The list shows the kind of the source in brackets; the page and the
                        // properties get the name without it.
                        SelectEntry(chooser, IDC_DB_SOURCE_LIST, "TolqTestPg [System]");
                        Press(chooser, IDOK);
                      },
                      [&] {
                        HWND s = tolq::testing::FindThreadSheet();
                        HWND page = CurrentPage(s);
                        afterChoice = {ItemText(page, IDC_DB_SOURCE), ItemText(page, IDC_DB_DIRECTORY)};
                        SetDlgItemTextA(page, IDC_DB_USER, "tolq");
                        SetDlgItemTextA(page, IDC_DB_PASSWORD, pg.password.c_str());
                        passwordStyle = GetWindowLongA(GetDlgItem(page, IDC_DB_PASSWORD), GWL_STYLE);
                        passwordChar = SendDlgItemMessageA(page, IDC_DB_PASSWORD, EM_GETPASSWORDCHAR, 0, 0);
                        PostMessageA(s, PSM_PRESSBUTTON, PSBTN_OK, 0);
                      },
                  });
  EXPECT_FALSE(applyAtStart) << "filling the page changes nothing";
  EXPECT_EQ(types, (std::vector<std::string>{"MS Access", "ODBC"}));
  EXPECT_EQ(shownBefore, (std::vector<std::string>{"alt.mdb", "C:\\Alt"}));
  EXPECT_EQ(afterSameType, shownBefore) << "the same type keeps source and directory";
  EXPECT_FALSE(chooserEnabledWithoutType);
  EXPECT_EQ(afterOdbc, (std::vector<std::string>{"", ""})) << "another type empties them";
  EXPECT_TRUE(Contains(sources, "TolqTestPg [System]") && Contains(sources, "TolqTestSqlite [System]"))
      << ::testing::PrintToString(sources);
  EXPECT_EQ(afterCancel, (std::vector<std::string>{"", ""})) << "a cancelled chooser chooses nothing";
  EXPECT_EQ(buttons, (std::vector<std::string>{"OK", "Abbrechen"}));
  EXPECT_EQ(afterChoice, (std::vector<std::string>{"TolqTestPg", ""}));
  EXPECT_TRUE(passwordStyle & ES_PASSWORD);
  EXPECT_NE(passwordChar, 0) << "the password shows as masking characters";
  const CProperties& p = sheet.properties;
  EXPECT_EQ(p.DatabaseType(), kOdbcSource);
  EXPECT_STREQ(p.DataSource(), "TolqTestPg");
  // An empty directory field is held as null, not as an empty string.
  EXPECT_EQ(p.Directory(), nullptr);
  EXPECT_STREQ(p.UserName(), "tolq");
  // Compared inside EXPECT_TRUE, so a failure prints the expression and not the password. The
  // first half guards the comparison against null.
  EXPECT_TRUE(p.Password() && p.Password() == pg.password) << "the typed password is kept";
}

// ---- the file box of MS Access -----------------------------------------------------------------
TEST(DBPages, AccessFileBoxSplitsTheChosenPath) {
  tolq::testing::TempFolder folder;
  // The file has to exist before the box is confirmed with its path.
  const std::string file = folder.Path("kunden.mdb");
  { std::ofstream(file) << "mdb"; }
  {
    SheetUnderTest sheet;
    sheet.properties.SetDatabaseType(kAccessFile);
    sheet.properties.SetDataSource("alt.mdb");
    sheet.properties.SetDirectory("C:\\Alt");
    std::vector<std::string> filters;
    bool boxSeen = false;
    RunSheet(sheet, {
                        [&] { ClickLater(CurrentPage(tolq::testing::FindThreadSheet()), IDC_DB_CHOOSE); },
                        [&] {
                          // The file box bears the same title as the ODBC chooser, so the test
                          // also checks controls that belong to a file box.
                          HWND box = FindThreadDialog("Datenquelle ausw\xE4hlen");
                          ASSERT_NE(box, nullptr) << "the file box did not open";
                          boxSeen = true;
                          // cmb1 is the list of file types in the common file dialog.
                          HWND types = GetDlgItem(box, cmb1);
                          for (int i = 0, n = static_cast<int>(SendMessageA(types, CB_GETCOUNT, 0, 0)); i < n; ++i) {
                            char text[128] = {};
                            SendMessageA(types, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
                            filters.push_back(text);
                          }
                          // The name field is a combo box in some forms of the common dialog and a
                          // plain edit in others, so the combo is tried first and the edit taken
                          // if it is absent or hidden.
                          HWND name = GetDlgItem(box, cmb13);
                          if (!name || !IsWindowVisible(name))
                            name = GetDlgItem(box, edt1);
                          // The whole path is typed, so the folder the box starts in has no
                          // influence.
                          SetWindowTextA(name, file.c_str());
                          Press(box, IDOK);
                        },
                        [&] { PostMessageA(tolq::testing::FindThreadSheet(), PSM_PRESSBUTTON, PSBTN_OK, 0); },
                    });
    EXPECT_TRUE(boxSeen);
    ASSERT_FALSE(filters.empty());
    // Searching backwards from position 0 can match just at the start, so this asks whether the
    // first filter begins with the text and allows more after it.
    EXPECT_EQ(filters[0].rfind("MS Access Datenbanken (*.mdb)", 0), 0u) << filters[0];
    EXPECT_STREQ(sheet.properties.DataSource(), "kunden.mdb");
    EXPECT_EQ(sheet.properties.Directory(), folder.Path());
  }
}

// ---- the command editor ------------------------------------------------------------------------
TEST(DBPages, CommandEditorTakesTheTextOnOkAndKeepsItOnCancel) {
  PrepareTables(TestSource("TolqTestSqlite"));
  SheetUnderTest sheet;
  SetSource(sheet.properties, TestSource("TolqTestSqlite"));
  sheet.properties.SetCommandText("SELECT 1");
  std::string longCommand = "SELECT nr FROM artikel WHERE name = '";
  // The beginning has 37 characters and the closing quote takes one, so 99962 letters bring the
  // command to exactly 100000. A length kept in 16 bits would shrink that to 34464, which the
  // checks at the end would notice.
  longCommand.append(100000 - 1 - longCommand.size(), 'x').append("'");
  ASSERT_EQ(longCommand.size(), 100000u);
  // The first two fields are what a round does, the last three what it saw. The steps fill those
  // in while the sheet runs, and the checks read them afterwards.
  struct Edit {
    const char* typed;
    int button;
    std::string shown, face, after;
  };
  // The long command comes last: a text that long is slow to lay out in the edit.
  std::vector<Edit> edits = {{"SELECT nr FROM artikel", IDOK, "", "", ""},
                             {"verworfen", IDCANCEL, "", "", ""},
                             {"", IDOK, "", "", ""},
                             {longCommand.c_str(), IDOK, "", "", ""}};
  bool listEnabledInCommandMode = true, editEnabledInCommandMode = false;
  std::deque<SheetDriver::Step> steps = {[&] {
    HWND s = tolq::testing::FindThreadSheet();
    SendMessageA(s, PSM_SETCURSEL, kTableIndex, 0);
    HWND page = CurrentPage(s);
    Click(page, IDC_DB_RUN_COMMAND);
    listEnabledInCommandMode = IsWindowEnabled(GetDlgItem(page, IDC_DB_TABLES));
    editEnabledInCommandMode = IsWindowEnabled(GetDlgItem(page, IDC_DB_EDIT_COMMAND));
  }};
  // Each round adds three steps: open the editor, work in it, read the result once it is closed.
  // The steps keep references to the elements, so edits must not grow or move until RunSheet has
  // returned.
  for (Edit& edit : edits) {
    steps.push_back([&] { ClickLater(CurrentPage(tolq::testing::FindThreadSheet()), IDC_DB_EDIT_COMMAND); });
    steps.push_back([&] {
      HWND editor = FindThreadDialog("Kommando bearbeiten");
      ASSERT_NE(editor, nullptr) << "dialog 107 did not open";
      HWND text = GetDlgItem(editor, IDC_DB_COMMAND_TEXT);
      edit.shown = TextOf(text);
      LOGFONTA font{};
      // The face is read from the font the edit really uses, which tells more than asking whether
      // a font was set.
      GetObjectA(reinterpret_cast<HFONT>(SendMessageA(text, WM_GETFONT, 0, 0)), sizeof font, &font);
      edit.face = font.lfFaceName;
      SetWindowTextA(text, edit.typed);
      Press(editor, edit.button);
    });
    // A step of its own, because the command reaches the properties after the editor has handled
    // the button posted above.
    steps.push_back([&] {
      const char* command = sheet.properties.CommandText();
      edit.after = command ? command : "<null>";
    });
  }
  steps.push_back([&] { PostMessageA(tolq::testing::FindThreadSheet(), PSM_PRESSBUTTON, PSBTN_OK, 0); });
  RunSheet(sheet, std::move(steps));
  EXPECT_FALSE(listEnabledInCommandMode);
  EXPECT_TRUE(editEnabledInCommandMode);
  EXPECT_EQ(sheet.properties.SourceMode(), kCommandMode);
  EXPECT_EQ(edits[0].shown, "SELECT 1");
  EXPECT_EQ(edits[0].face, "Courier New");
  EXPECT_EQ(edits[0].after, "SELECT nr FROM artikel");
  // The second round opens with what the first one stored, so the editor reads the current command
  // each time it opens.
  EXPECT_EQ(edits[1].shown, "SELECT nr FROM artikel");
  EXPECT_EQ(edits[1].after, "SELECT nr FROM artikel") << "Abbrechen keeps the old command";
  EXPECT_EQ(edits[2].after, "<null>") << "an empty edit gives no command";
  // The round before left no command, and the editor shows null as an empty text.
  EXPECT_EQ(edits[3].shown, "");
  EXPECT_EQ(edits[3].after.size(), longCommand.size()) << "the whole command is kept";
  EXPECT_EQ(edits[3].after, longCommand);
}

// ---- Apply and Cancel ------------------------------------------------------------------------
TEST(DBPages, CancelRestoresEveryValueAlsoAfterApply) {
  const DataSource sqlite = TestSource("TolqTestSqlite");
  PrepareTables(sqlite);
  SheetUnderTest sheet(true);
  SetSource(sheet.properties, sqlite);
  // Table, field selection and output kind start with values other than those the steps choose, so
  // a value that is not restored shows in the comparison.
  sheet.properties.SetTableName("protokoll");
  sheet.properties.SetFieldSelection(std::vector<int32_t>{1});
  sheet.properties.SetOutputKind(kOutputField);
  sheet.properties.SetRuntimeUserName("laufzeit");
  // Taken before the sheet opens; this is the state Cancel must bring back, not the state of the
  // last Apply.
  const std::vector<BYTE> before = SettingsRecord(sheet.properties);
  bool applyEnabledAfterTyping = false;
  std::string tableAfterApply;
  int32_t outputAfterApply = -1;
  const bool confirmed = RunSheet(
      sheet, {
                 [&] {
                   HWND s = tolq::testing::FindThreadSheet();
                   SetDlgItemTextA(CurrentPage(s), IDC_DB_USER, "jemand");
                   // Typing in a field is enough to enable the button; the connection page test
                   // shows that merely filling the page is not.
                   applyEnabledAfterTyping = IsWindowEnabled(GetDlgItem(s, kApplyButton));
                   SendMessageA(s, PSM_SETCURSEL, kTableIndex, 0);
                   SelectEntry(CurrentPage(s), IDC_DB_TABLES, "artikel");
                   SendMessageA(s, PSM_SETCURSEL, kOutputIndex, 0);
                   Click(CurrentPage(s), IDC_DB_AS_STREAM);
                   // Sent, so the values are applied when the next two lines read them.
                   SendMessageA(s, PSM_PRESSBUTTON, PSBTN_APPLYNOW, 0);
                   tableAfterApply = sheet.properties.TableName() ? sheet.properties.TableName() : "<null>";
                   outputAfterApply = sheet.properties.OutputKind();
                 },
                 [&] {
                   // Changes made after Apply and not applied themselves. Cancel has to undo these
                   // as well as the applied ones, including the source that is emptied by choosing
                   // another type.
                   HWND s = tolq::testing::FindThreadSheet();
                   SendMessageA(s, PSM_SETCURSEL, kFieldsIndex, 0);
                   SelectFields(CurrentPage(s), {0, 2});
                   SendMessageA(s, PSM_SETCURSEL, kConnectionIndex, 0);
                   ChooseType(CurrentPage(s), "MS Access");
                   PostMessageA(s, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
                 },
             });
  EXPECT_TRUE(applyEnabledAfterTyping);
  EXPECT_EQ(tableAfterApply, "artikel");
  EXPECT_EQ(outputAfterApply, kOutputStream);
  // The Apply in between does not count once Cancel follows: the applied values no longer stand,
  // so the result is false.
  EXPECT_FALSE(confirmed) << "cancelled";
  EXPECT_EQ(SettingsRecord(sheet.properties), before) << "the values of the moment the sheet opened";
  EXPECT_STREQ(sheet.properties.UserName(), sqlite.user);
  // Restoring the properties alone would not do: the component connects with the settings its
  // connection holds.
  EXPECT_STREQ(sheet.connection.GetTableName(), "protokoll") << "the connection has the restored settings";
}

// ---- failures of the database -------------------------------------------------------------------
TEST(DBPages, ADatabaseThatCannotBeReachedShowsItsErrorAndEmptyLists) {
  const DataSource pg = TestSource("TolqTestPg");
  const DataSource sqlite = TestSource("TolqTestSqlite");
  PrepareTables(sqlite);
  struct Case {
    const char* name;
    const char* source;
    std::string password;
    // The component's connection is open on the SQLite source when the sheet opens (a
    // component that ran).
    bool heldOpen;
  };
  // The first three fail at different points: the server, the data source name and the login. The
  // fourth repeats the login failure while the component holds another, working source.
  const Case cases[] = {
      {"no server behind the data source", "TolqTestPgTot", pg.password, false},
      {"a data source that is gone", "TolqTestGibtsNicht", pg.password, false},
      {"a refused password", "TolqTestPg", "falsch-" + pg.password, false},
      {"a refused password while another source is open", "TolqTestPg", "falsch-" + pg.password, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SheetUnderTest sheet;
    if (c.heldOpen) {
      SetSource(sheet.properties, sqlite);
      // The connection has its own copy of the settings for the moment; the lines after this block
      // then point the properties, and not yet the connection, at the failing source.
      GiveSettings(sheet.properties, sheet.connection);
      ASSERT_TRUE(sheet.connection.Connect());
    }
    sheet.properties.SetDatabaseType(kOdbcSource);
    sheet.properties.SetDataSource(c.source);
    sheet.properties.SetUserName("tolq");
    sheet.properties.SetPassword(c.password.c_str());
    sheet.properties.SetTableName("artikel");
    MessageBoxCapture boxes;
    // 99 and -1 are results no case expects, so a step that did not run fails the checks.
    size_t tables = 99, fields = 99, boxesOnTablePage = 0;
    int32_t takenAfterTablePage = -1;
    RunSheet(sheet, {
                        [&] {
                          HWND s = tolq::testing::FindThreadSheet();
                          SendMessageA(s, PSM_SETCURSEL, kTableIndex, 0);
                          tables = ListEntries(CurrentPage(s), IDC_DB_TABLES).size();
                          // Counted before the field page is opened, so the two boxes expected in
                          // the end can be told apart: one from each page.
                          boxesOnTablePage = boxes.Boxes().size();
                          takenAfterTablePage = sheet.pool.EntriesInUse();
                          SendMessageA(s, PSM_SETCURSEL, kFieldsIndex, 0);
                          fields = FieldRows(CurrentPage(s)).size();
                          PostMessageA(s, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
                        },
                    });
    EXPECT_EQ(tables, 0u);
    EXPECT_EQ(fields, 0u);
    EXPECT_EQ(boxesOnTablePage, 1u);
    // The held SQLite connection survives the listing, which uses a connection of its own and
    // gives it back even when opening it fails.
    EXPECT_EQ(takenAfterTablePage, c.heldOpen ? 1 : 0) << "listing the tables leaves no connection taken";
    // In the held case the count falls from one to zero: by the end of the sheet the SQLite
    // connection has been given back too, and the failed one keeps no entry.
    EXPECT_EQ(sheet.pool.EntriesInUse(), 0) << "no connection is left taken";
    ASSERT_EQ(boxes.Boxes().size(), 2u) << "one box for each page";
    for (const auto& box : boxes.Boxes()) {
      EXPECT_EQ(box.caption, "Fehler");
      // The beginning is compared and the rest left open, because the text after it comes from the
      // driver and differs from case to case.
      EXPECT_EQ(box.text.rfind("Ein Fehler in der Datenbankschicht ist aufgetreten.\nFehlertext:\n", 0), 0u)
          << box.text;
      // The wrong passwords are the right one with a prefix, so this one search finds either of
      // them in a box.
      EXPECT_EQ(box.text.find(pg.password), std::string::npos) << "no box shows the password";
    }
  }
}

// A user name and password a running program gave the component do not reach the pages: they
// list what page 102's user name and password reach.
TEST(DBPages, ThePagesReachTheDatabaseWithThePagesUserAndPassword) {
  const DataSource pg = TestSource("TolqTestPg");
  PrepareTables(pg);
  SheetUnderTest sheet;
  SetSource(sheet.properties, pg);
  sheet.properties.SetTableName("artikel");
  sheet.properties.SetRuntimeUserName("laufzeit");
  // A password the server refuses: if the pages used the run's values, the lists would be empty
  // and a box would report the error.
  sheet.properties.SetRuntimePassword("falsch-in-der-laufzeit");
  MessageBoxCapture boxes;
  std::vector<std::string> tables;
  size_t fields = 0;
  RunSheet(sheet, {
                      [&] {
                        HWND s = tolq::testing::FindThreadSheet();
                        SendMessageA(s, PSM_SETCURSEL, kTableIndex, 0);
                        tables = ListEntries(CurrentPage(s), IDC_DB_TABLES);
                        SendMessageA(s, PSM_SETCURSEL, kFieldsIndex, 0);
                        fields = FieldRows(CurrentPage(s)).size();
                        PostMessageA(s, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
                      },
                  });
  EXPECT_TRUE(Contains(tables, "artikel")) << ::testing::PrintToString(tables);
  EXPECT_EQ(fields, 7u);
  // The streamed text is evaluated just when the check fails, and then there is a first box to
  // read.
  EXPECT_TRUE(boxes.Boxes().empty()) << boxes.Boxes()[0].text;
  EXPECT_STREQ(sheet.properties.RuntimeUserName(), "laufzeit") << "the run's values stay the run's";
  // After the sheet the connection still reaches the database as page 102 says.
  bool connected = false;
  try {
    // The sheet was cancelled with the run's values still in the properties, yet the connection
    // must have been left with the page's user and password.
    connected = sheet.connection.Connect();
  } catch (const DataError& error) {
    ADD_FAILURE() << GetErrorDescription(error);
  }
  EXPECT_TRUE(connected);
  sheet.connection.Disconnect();
}

TEST(DBPages, WithoutASourceOrInCommandModeTheListsStayEmptyAndDisabled) {
  struct Shown {
    bool openTable, tables, runCommand, editCommand, fields;
    size_t tableCount, fieldCount;
  };
  // Each call runs a sheet of its own on a copy of the given settings, so the two situations
  // cannot influence each other.
  const auto show = [](CProperties& p) {
    SheetUnderTest sheet;
    sheet.properties.CopyFrom(p);
    Shown shown{};
    RunSheet(sheet, {
                        [&] {
                          HWND s = tolq::testing::FindThreadSheet();
                          SendMessageA(s, PSM_SETCURSEL, kTableIndex, 0);
                          HWND page = CurrentPage(s);
                          // Everything is read while the sheet is open, since the controls are
                          // gone when RunSheet returns.
                          shown.openTable = IsWindowEnabled(GetDlgItem(page, IDC_DB_OPEN_TABLE));
                          shown.tables = IsWindowEnabled(GetDlgItem(page, IDC_DB_TABLES));
                          shown.runCommand = IsWindowEnabled(GetDlgItem(page, IDC_DB_RUN_COMMAND));
                          shown.editCommand = IsWindowEnabled(GetDlgItem(page, IDC_DB_EDIT_COMMAND));
                          shown.tableCount = ListEntries(page, IDC_DB_TABLES).size();
                          SendMessageA(s, PSM_SETCURSEL, kFieldsIndex, 0);
                          page = CurrentPage(s);
                          shown.fields = IsWindowEnabled(GetDlgItem(page, IDC_DB_FIELD_LIST));
                          shown.fieldCount = FieldRows(page).size();
                          PostMessageA(s, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
                        },
                    });
    return shown;
  };
  CProperties noSource;
  noSource.SetDatabaseType(kOdbcSource);
  noSource.SetTableName("artikel");
  const Shown without = show(noSource);
  // Without a source both choices are disabled too, not just the lists, even though a table name
  // is set.
  EXPECT_FALSE(without.openTable || without.tables || without.runCommand || without.editCommand);
  EXPECT_EQ(without.tableCount, 0u);

  const DataSource sqlite = TestSource("TolqTestSqlite");
  PrepareTables(sqlite);
  CProperties command;
  SetSource(command, sqlite);
  command.SetTableName("artikel");
  command.SetSourceMode(kCommandMode);
  command.SetCommandText("SELECT nr FROM artikel");
  const Shown inCommandMode = show(command);
  EXPECT_TRUE(inCommandMode.openTable && inCommandMode.runCommand && inCommandMode.editCommand);
  EXPECT_FALSE(inCommandMode.tables);
  // Command mode disables the table list but still fills it. The field list stays empty, although
  // a table name is set as well.
  EXPECT_GT(inCommandMode.tableCount, 0u);
  EXPECT_FALSE(inCommandMode.fields);
  EXPECT_EQ(inCommandMode.fieldCount, 0u);
}

TEST(DBPages, ATableOfThreeHundredColumnsIsListedWhole) {
  const DataSource sqlite = TestSource("TolqTestSqlite");
  {
    // The block ends this connection before the sheet opens its own on the same database.
    PlainOdbc db(sqlite);
    std::string columns;
    // Gives "s0 INTEGER, s1 INTEGER" and so on up to s299; the comma goes before each column
    // except the first.
    for (int i = 0; i < 300; ++i)
      columns += (i ? ", s" : "s") + std::to_string(i) + " INTEGER";
    // On a first run there is no such table and the statement fails, which may not end the test;
    // the CREATE after it has to succeed.
    db.TryRun("DROP TABLE breit");
    db.Run("CREATE TABLE breit (" + columns + ")");
  }
  SheetUnderTest sheet;
  SetSource(sheet.properties, sqlite);
  sheet.properties.SetTableName("breit");
  std::vector<FieldRow> rows;
  RunSheet(sheet, {
                      [&] {
                        HWND s = tolq::testing::FindThreadSheet();
                        // Goes straight to the field page: the table name from the settings is
                        // enough, and the table page need not have been shown.
                        SendMessageA(s, PSM_SETCURSEL, kFieldsIndex, 0);
                        rows = FieldRows(CurrentPage(s));
                        PostMessageA(s, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
                      },
                  });
  // Must stop the test on a mismatch, as row 299 is read below. 300 columns also go beyond what a
  // count or an index in one byte could hold.
  ASSERT_EQ(rows.size(), 300u);
  EXPECT_EQ(rows[0].name, "s0");
  EXPECT_EQ(rows[299].name, "s299");
  EXPECT_EQ(rows[299].type, "Integer");
}

}  // namespace
}  // namespace tolq::db
