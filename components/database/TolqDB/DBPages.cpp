/*
 * Carries settings between a CProperties object, the controls of property pages 102 to 105 and a
 * DBConnection. The Fill functions show the properties on a page, the Read functions take them
 * back, and HandlePageCommand stores single clicks and selections at once. The Give functions copy
 * the properties into a connection; pages 103 and 104 then query the connection they are handed,
 * so what they list depends on the settings it was given before. The database queries run inside
 * ShowingDatabaseErrors.
 */
#include "DBPages.h"

#include <commctrl.h>

#include <cstring>
#include <new>
#include <optional>
#include <utility>
#include <vector>

#include "CmdEditor.h"
#include "DataSourceChooser.h"
#include "framework/DialogControl.h"
#include "base/Handles.h"
#include "framework/Module.h"
#include "base/NumberText.h"
#include "PageBoundary.h"
#include "TolqDBRes.h"

namespace tolq::db {

namespace {

// The longest user name or password page 102 takes.
constexpr int kMaxUserText = 255;

// Null and the empty text both count as not set.
bool IsSet(const char* text) { return text && *text; }
const char* OrEmpty(const char* text) { return text ? text : ""; }
bool IsKnownType(int32_t type) { return type == kAccessFile || type == kOdbcSource; }

void Enable(HWND page, int id, bool enable) { EnableWindow(GetDlgItem(page, id), enable ? TRUE : FALSE); }

// The text of an edit, up to `limit` characters; null when it is empty.
std::optional<std::string> EditText(HWND page, int id, int limit) {
  // One place more than the limit for the closing null: 255 characters need 256. GetDlgItemTextA
  // cuts longer text to fit and still terminates it.
  std::vector<char> text(static_cast<size_t>(limit) + 1, '\0');
  GetDlgItemTextA(page, id, text.data(), limit + 1);
  if (!text[0])
    return std::nullopt;
  return std::string(text.data());
}

// Sets an edit's text only when it differs: the edit then raises no change of the sheet.
void ShowText(HWND page, int id, const char* text) {
  HWND edit = GetDlgItem(page, id);
  const int length = GetWindowTextLengthA(edit);
  // An empty edit still gets a buffer of one character, so the comparison below has a terminated
  // text.
  std::vector<char> current(static_cast<size_t>(length > 0 ? length : 0) + 1, '\0');
  GetWindowTextA(edit, current.data(), static_cast<int>(current.size()));
  if (std::strcmp(current.data(), OrEmpty(text)) != 0)
    SetWindowTextA(edit, OrEmpty(text));
  // The password of page 102 also passes through this buffer, so it is wiped before its memory is
  // released.
  SecureZeroMemory(current.data(), current.size());
}

// Meant for scope exit, where an exception leaving during unwinding would end the program. The
// three kinds caught here are dropped; because of noexcept, another kind would still terminate.
void DisconnectQuietly(DBConnection& connection) noexcept {
  try {
    connection.Disconnect();
  } catch (const DataError&) {
  } catch (eDBError) {
  } catch (const std::bad_alloc&) {
  }
}

// How the "Länge" column of a type is made.
enum class LengthKind {
  kFixed,         // the fixed text (none: empty)
  kSize,          // the defined size
  kSizeOrUnknown, // the defined size, "unbestimmt" when it is -1 or 0
  kTextOrMemo,    // the defined size; "Memo" with "unbestimmt" when it is -1 or 0
  kPrecision,     // precision and scale as "p.s"
};

// One ADO type with the resource id of its type name and the rule for its length column.
struct TypeRow {
  int32_t adoType;
  UINT typeText;
  LengthKind kind;
  UINT lengthText;  // kFixed only; 0 for an empty column
};

// DescribeFieldType searches from the top and takes the first match. Each type stands here once,
// so the order of the rows is free; a type without a row is shown as IDS_DB_FIELD_OTHER.
constexpr TypeRow kTypeRows[] = {
    {adSmallInt, IDS_DB_FIELD_INTEGER, LengthKind::kFixed, IDS_DB_LENGTH_2},
    {adInteger, IDS_DB_FIELD_INTEGER, LengthKind::kFixed, IDS_DB_LENGTH_4},
    {adSingle, IDS_DB_FIELD_FLOAT, LengthKind::kFixed, IDS_DB_LENGTH_SINGLE},
    {adDouble, IDS_DB_FIELD_FLOAT, LengthKind::kFixed, IDS_DB_LENGTH_DOUBLE},
    {adCurrency, IDS_DB_FIELD_CURRENCY, LengthKind::kFixed, 0},
    {adDate, IDS_DB_FIELD_DATE, LengthKind::kFixed, 0},
    // A date column without time, as every date column of an ODBC source arrives.
    {adDBDate, IDS_DB_FIELD_DATE, LengthKind::kFixed, 0},
    {adDBTimeStamp, IDS_DB_FIELD_DATE, LengthKind::kFixed, 0},
    {adBoolean, IDS_DB_FIELD_BOOL, LengthKind::kFixed, 0},
    {adTinyInt, IDS_DB_FIELD_INTEGER, LengthKind::kFixed, IDS_DB_LENGTH_1},
    {adUnsignedTinyInt, IDS_DB_FIELD_UNSIGNED, LengthKind::kFixed, IDS_DB_LENGTH_1},
    {adUnsignedSmallInt, IDS_DB_FIELD_UNSIGNED, LengthKind::kFixed, IDS_DB_LENGTH_2},
    {adUnsignedInt, IDS_DB_FIELD_UNSIGNED, LengthKind::kFixed, IDS_DB_LENGTH_4},
    {adBigInt, IDS_DB_FIELD_INTEGER, LengthKind::kFixed, IDS_DB_LENGTH_8},
    {adUnsignedBigInt, IDS_DB_FIELD_UNSIGNED, LengthKind::kFixed, IDS_DB_LENGTH_8},
    {adBinary, IDS_DB_FIELD_BINARY, LengthKind::kSizeOrUnknown, 0},
    {adChar, IDS_DB_FIELD_STRING, LengthKind::kSize, 0},
    {adWChar, IDS_DB_FIELD_STRING, LengthKind::kTextOrMemo, 0},
    {adVarChar, IDS_DB_FIELD_STRING, LengthKind::kTextOrMemo, 0},
    {adVarWChar, IDS_DB_FIELD_STRING, LengthKind::kTextOrMemo, 0},
    {adNumeric, IDS_DB_FIELD_FLOAT, LengthKind::kPrecision, 0},
};

// Id 0 stands for an empty column and loads nothing.
std::string TextOf(UINT id) { return id ? tolq::LoadText(id) : std::string(); }

// Returns the row the control really used, or -1 on failure. The field number goes into lParam,
// from which ReadFieldPage takes it back. The const_cast only satisfies the struct's type, as
// inserting reads the text without changing it.
int AddListItem(HWND list, int index, const std::string& name, int32_t field) {
  LVITEMA item{};
  item.mask = LVIF_TEXT | LVIF_PARAM;
  item.iItem = index;
  item.pszText = const_cast<char*>(name.c_str());
  item.lParam = field;
  return static_cast<int>(SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)));
}

// LVM_SETITEMTEXTA takes the row from wParam and uses just the column and text of the struct, so
// no mask is set.
void SetListText(HWND list, int index, int column, const std::string& text) {
  LVITEMA item{};
  item.iSubItem = column;
  item.pszText = const_cast<char*>(text.c_str());
  SendMessageA(list, LVM_SETITEMTEXTA, index, reinterpret_cast<LPARAM>(&item));
}

void SelectListItem(HWND list, int index) {
  LVITEMA item{};
  // The mask limits the change to the selection bit; focus and other states of the row stay.
  item.stateMask = LVIS_SELECTED;
  item.state = LVIS_SELECTED;
  SendMessageA(list, LVM_SETITEMSTATE, index, reinterpret_cast<LPARAM>(&item));
}

// An empty selection stands for all fields: {} marks every row, {2, 5} only the fields numbered 2
// and 5.
bool Selects(const std::vector<int32_t>& selection, int32_t field) {
  if (selection.empty())
    return true;
  for (int32_t number : selection)
    if (number == field)
      return true;
  return false;
}

// Any mode other than kCommandMode is shown as table mode. Only the control belonging to the
// chosen mode can be used: the table list or the command button.
void ShowSourceMode(HWND page, int32_t mode) {
  const bool command = mode == kCommandMode;
  CheckRadioButton(page, IDC_DB_OPEN_TABLE, IDC_DB_RUN_COMMAND, command ? IDC_DB_RUN_COMMAND : IDC_DB_OPEN_TABLE);
  Enable(page, IDC_DB_TABLES, !command);
  Enable(page, IDC_DB_EDIT_COMMAND, command);
}

}  // namespace

// Tells the pages apart by a control found on each. The first marker present decides, so a control
// id listed here must not be used on another of these pages.
DatabasePage DatabasePageOf(HWND page) {
  constexpr struct {
    int control;
    DatabasePage page;
  } kMarkers[] = {{IDC_DB_TYPE, kPageConnection},
                  {IDC_DB_TABLES, kPageTable},
                  {IDC_DB_FIELD_LIST, kPageFields},
                  {IDC_DB_AS_STREAM, kPageOutput}};
  for (const auto& marker : kMarkers)
    if (GetDlgItem(page, marker.control))
      return marker.page;
  return kPageNone;
}

namespace {
// The runtime value wins unless it is null or empty: "" at runtime and "C:\Daten" at design time
// give "C:\Daten".
const char* Preferred(const char* runtime, const char* design) { return IsSet(runtime) ? runtime : design; }
}  // namespace

// Leaves the user name and password of the connection as they are; GiveSettings adds them.
void GiveSource(const CProperties& properties, DBConnection& connection) {
  connection.SetDatabaseType(properties.DatabaseType());
  connection.SetDataSource(properties.DataSource());
  connection.SetDirectory(Preferred(properties.RuntimeDirectory(), properties.Directory()));
  connection.SetSourceMode(properties.SourceMode());
  connection.SetTableName(properties.TableName());
  connection.SetCommandText(properties.CommandText());
}

// Takes the design values alone. Unlike GiveSettings, it ignores the runtime directory, user name
// and password, so the pages work with what they show.
void GivePageSettings(const CProperties& properties, DBConnection& connection) {
  connection.SetDatabaseType(properties.DatabaseType());
  connection.SetDataSource(properties.DataSource());
  connection.SetDirectory(properties.Directory());
  connection.SetSourceMode(properties.SourceMode());
  connection.SetTableName(properties.TableName());
  connection.SetCommandText(properties.CommandText());
  connection.SetUserName(properties.UserName());
  connection.SetPassword(properties.Password());
}

// The source with its runtime directory first, then the login, where a runtime value again goes
// before the design value.
void GiveSettings(const CProperties& properties, DBConnection& connection) {
  GiveSource(properties, connection);
  connection.SetUserName(Preferred(properties.RuntimeUserName(), properties.UserName()));
  connection.SetPassword(Preferred(properties.RuntimePassword(), properties.Password()));
}

// ---- page 102 ----------------------------------------------------------------------------
void FillConnectionPage(HWND page, const CProperties& properties) {
  ShowingDatabaseErrors([&] {
    CVComboBox types(page, IDC_DB_TYPE);
    types.ResetContent();
    // Each entry carries its type number as item data. HandlePageCommand reads the type from
    // there, so the position in the box has no meaning.
    for (const auto& [type, text] : {std::pair{kAccessFile, IDS_DB_TYPE_ACCESS}, std::pair{kOdbcSource, IDS_DB_TYPE_ODBC}})
      types.SetItemData(types.AddString(tolq::LoadText(text).c_str()), type);
    // The type is selected by its number, not by its text or position.
    types.SetCurSel(types.FindItemData(properties.DatabaseType()));
    ShowText(page, IDC_DB_SOURCE, properties.DataSource());
    ShowText(page, IDC_DB_DIRECTORY, properties.Directory());
    // Without a known type there is nothing to choose a source for, so the button stays grey.
    Enable(page, IDC_DB_CHOOSE, IsKnownType(properties.DatabaseType()));
    ShowText(page, IDC_DB_USER, properties.UserName());
    ShowText(page, IDC_DB_PASSWORD, properties.Password());
  });
}

// An emptied field sets its property to null, not to an empty text. Text beyond kMaxUserText
// characters is cut.
void ReadConnectionPage(HWND page, CProperties& properties) {
  ShowingDatabaseErrors([&] {
    const std::optional<std::string> user = EditText(page, IDC_DB_USER, kMaxUserText);
    properties.SetUserName(user ? user->c_str() : nullptr);
    std::optional<std::string> password = EditText(page, IDC_DB_PASSWORD, kMaxUserText);
    properties.SetPassword(password ? password->c_str() : nullptr);
    // The local copy is wiped once the property has been set; SecureZeroMemory is used because a
    // compiler may drop a plain clearing of memory that is not read again.
    if (password)
      SecureZeroMemory(password->data(), password->size());
  });
}

// ---- page 103 ----------------------------------------------------------------------------
void FillTablePage(HWND page, const CProperties& properties, DBConnection& connection) {
  // Without a data source all the controls handled here are disabled, and the radio buttons keep
  // their state.
  const bool hasSource = IsSet(properties.DataSource());
  Enable(page, IDC_DB_OPEN_TABLE, hasSource);
  CVListbox tables(page, IDC_DB_TABLES);
  tables.ResetContent();
  ShowingDatabaseErrors([&] {
    TextList list;
    connection.ListTables(&list);
    for (int32_t i = 0; i < list.Count(); ++i)
      if (const char* name = list.GetItem(i))
        tables.AddString(name);
  });
  // The sorted list box finds texts regardless of case; the table name is matched exactly.
  if (const char* table = properties.TableName()) {
    char text[1024];
    for (int i = 0, count = tables.GetCount(); i < count; ++i) {
      // LB_GETTEXT writes without knowing the buffer's size, so the length is asked first. It does
      // not count the closing null: 1023 characters still fit, and an entry of 1024 is passed
      // over.
      const LRESULT length = SendMessageA(tables.GetHwnd(), LB_GETTEXTLEN, i, 0);
      if (length < 0 || length >= static_cast<LRESULT>(sizeof text))
        continue;
      SendMessageA(tables.GetHwnd(), LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
      if (std::strcmp(text, table) == 0) {
        tables.SetCurSel(i);
        break;
      }
    }
  }
  Enable(page, IDC_DB_TABLES, hasSource);
  Enable(page, IDC_DB_RUN_COMMAND, hasSource);
  Enable(page, IDC_DB_EDIT_COMMAND, hasSource);
  // Has to follow the three calls above: they enable both the list and the command button, and
  // this switches off the one the mode does not use.
  if (hasSource)
    ShowSourceMode(page, properties.SourceMode());
}

// ---- page 104 ----------------------------------------------------------------------------
void InitFieldPage(HWND page) {
  // For one call per page, since each call inserts the three columns again.
  ShowingDatabaseErrors([&] {
    HWND list = GetDlgItem(page, IDC_DB_FIELD_LIST);
    RECT client{};
    GetClientRect(list, &client);
    // The name takes half the width, type and length a quarter each: 400 pixels give 200, 100 and
    // 100.
    const struct {
      UINT title;
      int width;
    } columns[] = {{IDS_DB_COLUMN_NAME, client.right / 2},
                   {IDS_DB_COLUMN_TYPE, client.right / 4},
                   {IDS_DB_COLUMN_LENGTH, client.right / 4}};
    for (int i = 0; i < 3; ++i) {
      // A changeable local string, because the column struct wants a non-const pointer; it lives
      // until the message has been handled.
      std::string title = tolq::LoadText(columns[i].title);
      LVCOLUMNA column{};
      column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
      column.pszText = title.data();
      column.cx = columns[i].width;
      column.iSubItem = i;
      SendMessageA(list, LVM_INSERTCOLUMNA, i, reinterpret_cast<LPARAM>(&column));
    }
  });
}

void FillFieldPage(HWND page, const CProperties& properties, DBConnection& connection) {
  HWND list = GetDlgItem(page, IDC_DB_FIELD_LIST);
  // Cleared before the checks, so that no rows of an earlier table remain when the page returns
  // early.
  SendMessageA(list, LVM_DELETEALLITEMS, 0, 0);
  // Fields can be picked only for a named table; in command mode the list stays empty and grey.
  if (properties.SourceMode() == kCommandMode || !IsSet(properties.TableName())) {
    EnableWindow(list, FALSE);
    return;
  }
  EnableWindow(list, TRUE);
  ShowingDatabaseErrors([&] {
    if (!connection.ReturnsRecords())
      return;
    // Set up before Connect, so that each way out from here on disconnects: a failed connection, a
    // missing table, an exception or the normal end.
    const tolq::ScopeExit disconnect([&] { DisconnectQuietly(connection); });
    if (!connection.Connect())
      return;
    DBTableInterface* table = connection.OpenTable();
    FieldDescriptorList fields;
    if (!table || !table->GetFieldDescriptors(&fields))
      return;
    const std::vector<int32_t>& selection = properties.FieldSelection();
    for (int32_t i = 0; i < fields.Count(); ++i) {
      const FieldDescriptor* field = fields.GetItem(i);
      // The texts and the selection below go to the row returned here, not to i, since rows can
      // move apart from i once an insertion has failed.
      const int index = AddListItem(list, i, OrEmpty(field->name), field->number);
      // A field that could not be inserted is left out, and the others are still listed.
      if (index < 0)
        continue;
      const FieldTypeTexts texts =
          DescribeFieldType(field->type, field->definedSize, field->precision, field->scale);
      SetListText(list, index, 1, texts.type);
      SetListText(list, index, 2, texts.length);
      if (Selects(selection, field->number))
        SelectListItem(list, index);
    }
  });
}

// Collects field numbers from the selected rows and replaces the whole selection. With nothing
// selected it passes an empty list, which Selects reads as all fields.
void ReadFieldPage(HWND page, CProperties& properties) {
  ShowingDatabaseErrors([&] {
    HWND list = GetDlgItem(page, IDC_DB_FIELD_LIST);
    std::vector<int32_t> selected;
    // The search starts before the first row with -1; each hit is the starting point of the next
    // search, and a result of -1 ends the loop.
    for (int index = -1;
         (index = static_cast<int>(SendMessageA(list, LVM_GETNEXTITEM, index, LVNI_SELECTED))) >= 0;) {
      LVITEMA item{};
      // Only the stored field number is wanted; it need not equal the row index.
      item.mask = LVIF_PARAM;
      item.iItem = index;
      if (SendMessageA(list, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item)))
        selected.push_back(static_cast<int32_t>(item.lParam));
    }
    properties.SetFieldSelection(selected);
  });
}

// For example, adVarWChar with size 50 gives the string type and "50", with size 0 the memo type
// and the text for an undefined length; adNumeric with precision 10 and scale 2 gives "10.2". A
// type not in the table gives the text for other types and an empty length.
FieldTypeTexts DescribeFieldType(int32_t adoType, int32_t definedSize, int32_t precision, int32_t scale) {
  const bool sizeUnknown = definedSize == -1 || definedSize == 0;
  for (const TypeRow& row : kTypeRows) {
    if (row.adoType != adoType)
      continue;
    switch (row.kind) {
      case LengthKind::kFixed: return {TextOf(row.typeText), TextOf(row.lengthText)};
      case LengthKind::kSize: return {TextOf(row.typeText), tolq::FormatInteger(definedSize)};
      case LengthKind::kSizeOrUnknown:
        return {TextOf(row.typeText),
                sizeUnknown ? TextOf(IDS_DB_LENGTH_UNDEFINED) : tolq::FormatInteger(definedSize)};
      case LengthKind::kTextOrMemo:
        if (sizeUnknown)
          return {TextOf(IDS_DB_FIELD_MEMO), TextOf(IDS_DB_LENGTH_UNDEFINED)};
        return {TextOf(row.typeText), tolq::FormatInteger(definedSize)};
      case LengthKind::kPrecision:
        return {TextOf(row.typeText), tolq::FormatInteger(precision) + "." + tolq::FormatInteger(scale)};
    }
  }
  return {TextOf(IDS_DB_FIELD_OTHER), std::string()};
}

// ---- page 105 ----------------------------------------------------------------------------
void FillOutputPage(HWND page, const CProperties& properties) {
  // The position in this array is the output kind, 0 to 2. Another value leaves all three buttons
  // unchecked.
  constexpr int kRadios[] = {IDC_DB_AS_STREAM, IDC_DB_AS_FIELD, IDC_DB_AS_TABLE};
  const int32_t kind = properties.OutputKind();
  for (int i = 0; i < 3; ++i)
    CheckDlgButton(page, kRadios[i], kind == i ? BST_CHECKED : BST_UNCHECKED);
}

// ---- commands ----------------------------------------------------------------------------
bool HandlePageCommand(HWND page, WPARAM wParam, CProperties& properties) {
  // The low word names the control, the high word its notification. The result is true when the
  // notification was one handled here, even if no property changed, and false for everything else.
  const int id = LOWORD(wParam);
  const int code = HIWORD(wParam);
  const bool clicked = code == BN_CLICKED;
  switch (id) {
    case IDC_DB_TYPE: {
      if (code != CBN_SELCHANGE)
        return false;
      CVComboBox types(page, IDC_DB_TYPE);
      const int selected = types.GetCurSel();
      // With nothing selected there is no item data to read, so the type becomes kNoDatabase.
      const int32_t type = selected < 0 ? kNoDatabase : types.GetItemData(selected);
      // Source and directory belong to the old type and are dropped with it. Picking the same type
      // again keeps them.
      if (type != properties.DatabaseType()) {
        properties.SetDataSource(nullptr);
        properties.SetDirectory(nullptr);
      }
      properties.SetDatabaseType(type);
      // What was typed into the user fields stays across the refill.
      ReadConnectionPage(page, properties);
      // Shows the cleared source and directory and sets the choose button for the new type.
      FillConnectionPage(page, properties);
      return true;
    }
    case IDC_DB_CHOOSE: {
      if (!clicked)
        return false;
      // The click counts as handled although no chooser opens.
      if (!IsKnownType(properties.DatabaseType()))
        return true;
      ShowingDatabaseErrors([&] {
        DataSourceChooser chooser;
        chooser.Choose(properties.DatabaseType());
        properties.SetDataSource(chooser.Name());
        properties.SetDirectory(chooser.Directory());
      });
      // Saved first here too, because the refill writes the stored user name and password over
      // what was typed.
      ReadConnectionPage(page, properties);
      FillConnectionPage(page, properties);
      return true;
    }
    case IDC_DB_OPEN_TABLE:
    case IDC_DB_RUN_COMMAND:
      if (!clicked)
        return false;
      // Acts on the button that is now checked, so a click that leaves its button unchecked
      // changes neither mode nor controls.
      if (IsDlgButtonChecked(page, id) == BST_CHECKED) {
        properties.SetSourceMode(id == IDC_DB_RUN_COMMAND ? kCommandMode : kTableMode);
        Enable(page, IDC_DB_TABLES, id == IDC_DB_OPEN_TABLE);
        Enable(page, IDC_DB_EDIT_COMMAND, id == IDC_DB_RUN_COMMAND);
      }
      return true;
    case IDC_DB_TABLES: {
      if (code != LBN_SELCHANGE)
        return false;
      ShowingDatabaseErrors([&] {
        HWND tables = GetDlgItem(page, IDC_DB_TABLES);
        const int selected = static_cast<int>(SendMessageA(tables, LB_GETCURSEL, 0, 0));
        // A missing selection is turned into LB_ERR, so the one check below covers it as well as a
        // failed length query.
        const LRESULT length = selected < 0 ? LB_ERR : SendMessageA(tables, LB_GETTEXTLEN, selected, 0);
        if (length == LB_ERR) {
          properties.SetTableName(nullptr);
          return;
        }
        // LB_GETTEXTLEN does not count the closing null, so one place is added.
        std::vector<char> text(static_cast<size_t>(length) + 1, '\0');
        SendMessageA(tables, LB_GETTEXT, selected, reinterpret_cast<LPARAM>(text.data()));
        properties.SetTableName(text.data());
      });
      return true;
    }
    case IDC_DB_EDIT_COMMAND:
      if (!clicked)
        return false;
      ShowingDatabaseErrors([&] {
        // The editor works on its own copy, and the property changes only after OK. An emptied
        // command arrives as null.
        CCmdEditor editor(properties.CommandText());
        if (editor.Edit())
          properties.SetCommandText(editor.Text());
      });
      return true;
    case IDC_DB_AS_STREAM:
    case IDC_DB_AS_FIELD:
    case IDC_DB_AS_TABLE:
      if (!clicked)
        return false;
      // The kind comes from the distance between the ids, so the three radio ids must follow each
      // other in the order stream, field, table. The table button lies two above the stream button
      // and gives kOutputStream + 2. FillOutputPage relies on the same order.
      if (IsDlgButtonChecked(page, id) == BST_CHECKED)
        properties.SetOutputKind(id - IDC_DB_AS_STREAM + kOutputStream);
      return true;
    default:
      return false;
  }
}

}  // namespace tolq::db
