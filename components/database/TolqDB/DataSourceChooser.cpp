/*
 * Lets the user pick a data source: an .mdb file through the system's open-file box, or an ODBC
 * source from a list dialog. Choose clears the old result, runs the chooser of the type and keeps
 * what it set only on success, so a cancel, another type or a shortage of memory ends with name,
 * directory and flag all cleared. For ODBC the entries go from OdbcDataSources into a
 * SourceDialog, which the dialog procedure reads and into which it writes the picked text.
 * SourceName then takes off the mark that the listing had added.
 */
#include "DataSourceChooser.h"

#include <commdlg.h>
#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <new>

#include "AnsiText.h"
#include "base/CurrentDirectory.h"
#include "DataPorts.h"
#include "framework/Module.h"
#include "TolqDBRes.h"

namespace tolq::db {

namespace {

// The size of the file box's name buffer, in characters.
constexpr DWORD kFileNameLength = 512;

// OdbcDataSources appends these marks and SourceName removes them by exact comparison, so both
// must use the same constants, leading space included.
constexpr std::string_view kSystemMark = " [System]";
constexpr std::string_view kUserMark = " [User]";

// The ODBC environment of one listing.
class OdbcEnvironment {
 public:
  // A failed allocation leaves the null handle, which OdbcDataSources tests. The version must be
  // set before the first listing call, since the driver manager refuses other calls on an
  // environment without it.
  OdbcEnvironment() {
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env_)))
      env_ = SQL_NULL_HENV;
    else
      SQLSetEnvAttr(env_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  }
  ~OdbcEnvironment() {
    if (env_ != SQL_NULL_HENV)
      SQLFreeHandle(SQL_HANDLE_ENV, env_);
  }
  // A copy would free the same handle twice.
  OdbcEnvironment(const OdbcEnvironment&) = delete;
  OdbcEnvironment& operator=(const OdbcEnvironment&) = delete;
  SQLHENV get() const { return env_; }

 private:
  SQLHENV env_ = SQL_NULL_HENV;
};

// The state of dialog 106 while it is open.
struct SourceDialog {
  std::vector<std::string> entries;
  std::string chosen;
  bool ok = false;
};

// Takes the selected entry and ends the dialog; nothing when none is selected.
void TakeSelection(HWND dialog, SourceDialog& state) {
  HWND list = GetDlgItem(dialog, IDC_DB_SOURCE_LIST);
  const int selected = static_cast<int>(SendMessageA(list, LB_GETCURSEL, 0, 0));
  const LRESULT length = selected < 0 ? LB_ERR : SendMessageA(list, LB_GETTEXTLEN, selected, 0);
  if (length != LB_ERR) {
    // LB_GETTEXTLEN does not count the terminating zero, but LB_GETTEXT writes it: a text of 15
    // characters needs 16.
    std::vector<char> text(static_cast<size_t>(length) + 1, '\0');
    SendMessageA(list, LB_GETTEXT, selected, reinterpret_cast<LPARAM>(text.data()));
    state.chosen = text.data();
    state.ok = true;
  }
  // The dialog closes even without a selection. ChooseOdbcSource therefore goes by state.ok and
  // not by the dialog's result.
  EndDialog(dialog, IDOK);
}

INT_PTR CALLBACK SourceDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
  // The system calls this procedure, and no exception may pass through its code; a shortage of
  // memory ends the dialog like a cancel.
  try {
    switch (msg) {
      case WM_INITDIALOG: {
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        auto* state = reinterpret_cast<SourceDialog*>(lParam);
        for (const std::string& entry : state->entries)
          SendDlgItemMessageA(dialog, IDC_DB_SOURCE_LIST, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.c_str()));
        return TRUE;
      }
      case WM_COMMAND: {
        auto* state = reinterpret_cast<SourceDialog*>(GetWindowLongPtrA(dialog, DWLP_USER));
        // Messages can arrive before WM_INITDIALOG has stored the state.
        if (!state)
          return FALSE;
        const int id = LOWORD(wParam);
        if (id == IDOK || (id == IDC_DB_SOURCE_LIST && HIWORD(wParam) == LBN_DBLCLK)) {
          TakeSelection(dialog, *state);
          return TRUE;
        }
        if (id == IDCANCEL) {
          EndDialog(dialog, IDCANCEL);
          return TRUE;
        }
        return FALSE;
      }
      default:
        return FALSE;
    }
  } catch (const std::bad_alloc&) {
    EndDialog(dialog, IDCANCEL);
    return TRUE;
  }
}

}  // namespace

// "C:\Data\x.mdb" gives "C:\Data" and "x.mdb". "x.mdb" and "\x.mdb" give false and leave both
// outputs untouched.
bool DataSourceChooser::SplitPath(std::string_view path, std::string* folder, std::string* name) {
  const size_t slash = path.rfind('\\');
  if (slash == std::string_view::npos || slash == 0)
    return false;
  *folder = std::string(path.substr(0, slash));
  *name = std::string(path.substr(slash + 1));
  return true;
}

// "Kunden [System]" has 15 characters, the mark 9, which leaves "Kunden". At most one mark is
// removed, and a text without one comes back whole.
std::string DataSourceChooser::SourceName(std::string_view entry) {
  for (std::string_view mark : {kSystemMark, kUserMark})
    if (entry.size() >= mark.size() && entry.substr(entry.size() - mark.size()) == mark)
      return std::string(entry.substr(0, entry.size() - mark.size()));
  return std::string(entry);
}

std::vector<std::string> DataSourceChooser::OdbcDataSources() {
  std::vector<std::string> entries;
  OdbcEnvironment env;
  if (env.get() == SQL_NULL_HENV)
    return entries;
  const struct {
    SQLUSMALLINT first;
    std::string_view mark;
  } kinds[] = {{SQL_FETCH_FIRST_SYSTEM, kSystemMark}, {SQL_FETCH_FIRST_USER, kUserMark}};
  // The first fetch of a kind also fixes what SQL_FETCH_NEXT goes on with, so each kind needs its
  // own loop. A loop ends at the first result that is no success, be it the end of the list or an
  // error.
  for (const auto& kind : kinds) {
    SQLWCHAR name[256], description[256];
    SQLSMALLINT nameLength = 0, descriptionLength = 0;
    for (SQLUSMALLINT direction = kind.first;
         SQL_SUCCEEDED(SQLDataSourcesW(env.get(), direction, name, 256, &nameLength, description, 256,
                                       &descriptionLength));
         direction = SQL_FETCH_NEXT) {
      std::string entry = WideToAnsi(reinterpret_cast<const wchar_t*>(name));
      entry.append(kind.mark);
      entries.push_back(std::move(entry));
    }
  }
  return entries;
}

void DataSourceChooser::Clear() {
  name_.reset();
  directory_.reset();
  chosen_ = false;
}

bool DataSourceChooser::Choose(int32_t databaseType) {
  Clear();
  try {
    if (databaseType == kAccessFile)
      chosen_ = ChooseAccessFile();
    else if (databaseType == kOdbcSource)
      chosen_ = ChooseOdbcSource();
  } catch (const std::bad_alloc&) {
    chosen_ = false;
  }
  if (!chosen_)
    Clear();
  return chosen_;
}

bool DataSourceChooser::ChooseAccessFile() {
  const std::string title = tolq::LoadText(IDS_DB_CHOOSE_TITLE);
  // "<description>\0*.mdb\0\0"
  std::string filter = tolq::LoadText(IDS_DB_ACCESS_FILTER);
  // The zeros are appended by count because a literal would end at its first zero. The last two
  // close the pattern and the whole list.
  filter.append(1, '\0').append("*.mdb").append(2, '\0');
  std::vector<char> file(kFileNameLength, '\0');
  OPENFILENAMEA box{};
  box.lStructSize = sizeof box;
  box.hwndOwner = GetActiveWindow();
  box.lpstrFilter = filter.c_str();
  box.lpstrFile = file.data();
  box.nMaxFile = kFileNameLength;
  box.lpstrTitle = title.c_str();
  box.lpstrDefExt = "mdb";
  // The box keeps the current directory: relative paths of the program stay as they were.
  box.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
  const tolq::CurrentDirectoryKept kept;  // not every version of the system keeps it for the box
  if (!GetOpenFileNameA(&box))
    return false;
  std::string folder, name;
  if (!SplitPath(file.data(), &folder, &name))
    return false;
  directory_ = std::move(folder);
  name_ = std::move(name);
  return true;
}

bool DataSourceChooser::ChooseOdbcSource() {
  SourceDialog state;
  state.entries = OdbcDataSources();
  // The call returns only when the dialog has ended, so the state can live on the stack. If the
  // dialog cannot be made, ok is still false and nothing counts as chosen.
  DialogBoxParamA(tolq::ModuleInstance(), MAKEINTRESOURCEA(IDD_DB_ODBC_SOURCES), GetActiveWindow(),
                  SourceDialogProc, reinterpret_cast<LPARAM>(&state));
  if (!state.ok)
    return false;
  name_ = SourceName(state.chosen);
  return true;
}

}  // namespace tolq::db
