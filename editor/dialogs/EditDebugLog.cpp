/*
 * Runs the modeless window that lists an engine instance's log and sets what gets logged.
 * OpenDebugLog passes the instance id to WM_INITDIALOG, where Refresh keeps it in the dialog's
 * user data for later messages. The timer and the refresh button call Refresh again, which appends
 * only entries numbered above the last row, with DescribeLogEntry supplying their texts. The
 * instance is looked up by id for each use, so the window holds no reference between messages and
 * can outlast its diagram.
 */
#include "dialogs/EditDebugLog.h"

#include <commctrl.h>

#include <cstdlib>
#include <iterator>
#include <string>

#include "dialogs/EditDialogs.h"
#include "EditorRes.h"
#include "framework/EngineServices.h"
#include "base/Handles.h"
#include "framework/Module.h"

namespace tolq::editor {
namespace {

constexpr const char* kMissing = "???";
constexpr int kNumberBufferSize = 2048;

const char* TextOr(const char* text) { return text ? text : kMissing; }

std::string FormatName(int id, const FormatListEntry8* formats, int count) {
  // A null list and an unknown id both end in the placeholder, so callers need no test of their
  // own.
  for (int i = 0; formats && i < count; ++i)
    if (formats[i].id == id)
      return TextOr(formats[i].name);
  return kMissing;
}

std::string SeverityText(int severity) {
  static const UINT kSeverities[] = {IDS_ED_LOG_FATAL_SYSTEM_ERROR, IDS_ED_LOG_FATAL_COMPONENT_ERROR,
                                     IDS_ED_LOG_COMPONENT_ERROR, IDS_ED_LOG_WARNING, IDS_ED_LOG_INFORMATION};
  // The severity is an index into the table above, so the order of the table is fixed by the
  // engine's numbering; a value outside it gives an empty text.
  return severity >= 0 && severity < static_cast<int>(std::size(kSeverities)) ? tolq::LoadText(kSeverities[severity])
                                                                              : std::string();
}

std::string LogText(UINT id) { return tolq::LoadText(id); }

// The instance of an id, held for as long as the object lives.
tolq::ComPtr<EngineInstance> InstanceOf(int instanceId) {
  SystemService* system = tolq::GetSystemService();
  EngineInstance* found = nullptr;
  // An id of 0 or less, a missing service or a failed lookup leaves the pointer null, so callers
  // have to test the result.
  if (system && instanceId > 0)
    system->GetObjectById(instanceId, &found);
  return tolq::ComPtr<EngineInstance>::Adopt(found);
}

void InsertColumn(HWND list, int index, const char* title, int width) {
  LVCOLUMNA column{};
  column.mask = LVCF_FMT | LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
  column.fmt = LVCFMT_LEFT;
  column.cx = width;
  // The cast is needed because the structure serves reading and writing alike; on insertion the
  // control only copies the text.
  column.pszText = const_cast<char*>(title);
  column.iSubItem = index;
  SendMessageA(list, LVM_INSERTCOLUMNA, index, reinterpret_cast<LPARAM>(&column));
}

void SetItem(HWND list, int item, int subItem, const std::string& text, bool insert) {
  LVITEMA entry{};
  entry.mask = LVIF_TEXT;
  entry.iItem = item;
  entry.iSubItem = subItem;
  entry.pszText = const_cast<char*>(text.c_str());
  // A row has to be inserted with subItem 0 before its other columns can be set.
  SendMessageA(list, insert ? LVM_INSERTITEMA : LVM_SETITEMTEXTA, item, reinterpret_cast<LPARAM>(&entry));
}

// The number of the list's last item, 0 without one.
unsigned LastNumber(HWND list, int count) {
  // The list itself remembers how far the log has been shown: an empty list gives 0, so after a
  // clear any entry counts as new again.
  if (count <= 0)
    return 0;
  char text[kNumberBufferSize] = {};
  LVITEMA entry{};
  entry.iSubItem = 0;
  entry.pszText = text;
  entry.cchTextMax = sizeof text;
  SendMessageA(list, LVM_GETITEMTEXTA, count - 1, reinterpret_cast<LPARAM>(&entry));
  return static_cast<unsigned>(std::strtoul(text, nullptr, 10));
}

void Refresh(HWND dialog, int instanceId, bool first) {
  const auto instance = InstanceOf(instanceId);
  if (!instance)
    return;   // the diagram is gone: the list stays as it is
  // Stored only once the lookup has succeeded. If it fails on opening, the user data stays 0 and
  // no timer starts, so the window remains empty.
  SetWindowLongPtrA(dialog, GWLP_USERDATA, instanceId);
  const int options = instance->GetLogOptions();
  static constexpr std::pair<int, int> kBoxes[] = {{IDC_ED_LOG_INPUTS, LOGOPT_INPUTS},
                                                   {IDC_ED_LOG_OUTPUTS, LOGOPT_OUTPUTS},
                                                   {IDC_ED_LOG_HIERARCHY, LOGOPT_HIERARCHY},
                                                   {IDC_ED_LOG_ERRORS, LOGOPT_ERRORS}};
  for (const auto& [box, bit] : kBoxes)
    if (options & bit)
      CheckDlgButton(dialog, box, BST_CHECKED);
  HWND list = GetDlgItem(dialog, IDC_ED_LOG_LIST);
  if (!list)
    return;
  // Timer and columns are set up only once; doing this on each poll would add three more columns
  // every time.
  if (first) {
    SetTimer(dialog, kDebugLogTimer, kDebugLogPollMs, nullptr);
    InsertColumn(list, 0, LogText(IDS_ED_LOG_COLUMN_NUMBER).c_str(), 30);
    InsertColumn(list, 1, LogText(IDS_ED_LOG_COLUMN_EVENT).c_str(), 120);
    InsertColumn(list, 2, LogText(IDS_ED_LOG_COLUMN_INFORMATION).c_str(), 600);
    PositionNearCursor(dialog);
  }
  const LogRecord* log = instance->GetLog();
  int formatCount = 0;
  FormatListEntry8* formats = nullptr;
  instance->GetFormatList(&formatCount, &formats);
  int n = first ? 0 : static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
  const unsigned last = LastNumber(list, n);
  if (!log || !log->entries || log->count <= 0)
    return;
  for (int i = 0; i < log->count; ++i) {
    const LogEntry& entry = log->entries[i];
    // Rows count from 1, which leaves 0 free to mean an empty list. With 3 as the last number,
    // sequences 0 to 2 are skipped and sequence 3 is added as number 4.
    const unsigned number = static_cast<unsigned>(entry.sequence) + 1;
    if (number <= last)
      continue;
    // Column 0 creates the row and holds the number that LastNumber reads at the next refresh, so
    // it must stay a plain decimal.
    SetItem(list, n, 0, std::to_string(number), true);
    const LogLine line = DescribeLogEntry(entry, formats, formatCount);
    SetItem(list, n, 1, line.event, false);
    SetItem(list, n, 2, line.information, false);
    ++n;
  }
}

INT_PTR CALLBACK DebugLogDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // Still 0 during WM_INITDIALOG, which is why that case takes the id from lParam.
  const int instanceId = static_cast<int>(GetWindowLongPtrA(dialog, GWLP_USERDATA));
  switch (message) {
    case WM_INITDIALOG:
      Refresh(dialog, static_cast<int>(lParam), true);
      return TRUE;
    case WM_TIMER:
      if (wParam == kDebugLogTimer)
        Refresh(dialog, instanceId, false);
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_ED_LOG_REFRESH:
          Refresh(dialog, instanceId, false);
          return TRUE;
        case IDC_ED_LOG_CLEAR: {
          if (!tolq::GetSystemService())
            return TRUE;
          if (const auto instance = InstanceOf(instanceId))
            instance->ClearLog();
          // The rows go even if the diagram no longer exists; otherwise they would still show
          // entries of the cleared log.
          SendDlgItemMessageA(dialog, IDC_ED_LOG_LIST, LVM_DELETEALLITEMS, 0, 0);
          return TRUE;
        }
        case IDC_ED_LOG_INPUTS:
        case IDC_ED_LOG_OUTPUTS:
        case IDC_ED_LOG_HIERARCHY:
        case IDC_ED_LOG_ERRORS: {
          // The mask is built anew from all four boxes, whichever was clicked, and LOGOPT_DIALOG
          // is always part of it. With only the errors box checked, the engine gets LOGOPT_DIALOG
          // | LOGOPT_ERRORS.
          int options = LOGOPT_DIALOG;
          auto on = [dialog](int box) { return IsDlgButtonChecked(dialog, box) == BST_CHECKED; };
          options |= on(IDC_ED_LOG_INPUTS) ? LOGOPT_INPUTS : 0;
          options |= on(IDC_ED_LOG_OUTPUTS) ? LOGOPT_OUTPUTS : 0;
          options |= on(IDC_ED_LOG_ERRORS) ? LOGOPT_ERRORS : 0;
          options |= on(IDC_ED_LOG_HIERARCHY) ? LOGOPT_HIERARCHY : 0;
          if (const auto instance = InstanceOf(instanceId))
            instance->SetLogOptions(options);
          return TRUE;
        }
        case IDC_ED_LOG_CLOSE:
          // The dialog is modeless, so it has to be destroyed; EndDialog is meant for modal ones.
          DestroyWindow(dialog);
          return TRUE;
        default:
          return FALSE;
      }
    case WM_CLOSE:
      DestroyWindow(dialog);
      return TRUE;
    case WM_DESTROY:
      // Both ways of closing pass through here, as does destruction along with the parent.
      KillTimer(dialog, kDebugLogTimer);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

LogLine DescribeLogEntry(const LogEntry& e, const FormatListEntry8* formats, int formatCount) {
  LogLine line;
  // Missing texts become the placeholder first, because building a std::string from a null pointer
  // is undefined.
  const std::string text1 = TextOr(e.text1), text2 = TextOr(e.text2);
  switch (e.kind) {
    case LOGKIND_ERROR:
      line.event = SeverityText(e.a);
      if (const char* text = reinterpret_cast<const char*>(static_cast<intptr_t>(e.b)))
        line.information = text;
      break;
    case LOGKIND_HIERARCHY:
      line.event = LogText(IDS_ED_LOG_HIERARCHY);
      line.information = LogText(IDS_ED_LOG_FROM) + std::to_string(e.a) + LogText(IDS_ED_LOG_TO) + std::to_string(e.b) +
                         LogText(IDS_ED_LOG_NEXT_SUBCENTRE) + std::to_string(e.c) + LogText(IDS_ED_LOG_COMPONENT) + text1 +
                         LogText(IDS_ED_LOG_INPUT) + text2;
      break;
    case LOGKIND_INPUT:
      line.event = LogText(IDS_ED_LOG_TO_INPUT);
      line.information = LogText(IDS_ED_LOG_SUBCENTRE) + std::to_string(e.a) + LogText(IDS_ED_LOG_COMPONENT) + text1 +
                         LogText(IDS_ED_LOG_INPUT) + std::to_string(e.b) + LogText(IDS_ED_LOG_FUNCTION) + text2 +
                         LogText(IDS_ED_LOG_FORMAT) + FormatName(e.c, formats, formatCount);
      break;
    case LOGKIND_OUTPUT:
      line.event = LogText(IDS_ED_LOG_FROM_OUTPUT);
      line.information = LogText(IDS_ED_LOG_SUBCENTRE) + std::to_string(e.a) + LogText(IDS_ED_LOG_COMPONENT) + text1 +
                         LogText(IDS_ED_LOG_OUTPUT) + std::to_string(e.b) + LogText(IDS_ED_LOG_FORMAT) +
                         FormatName(e.c, formats, formatCount);
      break;
    // An unknown kind leaves both texts empty, yet Refresh still adds its row, so the numbering
    // shows no gap.
    default:
      break;
  }
  if (line.information.size() > kLogInformationMax)
    line.information.resize(kLogInformationMax);
  return line;
}

HWND OpenDebugLog(HWND parent, int instanceId) {
  // The list view class must be registered before the dialog is created, or its template could not
  // create the list control.
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES};
  InitCommonControlsEx(&controls);
  // Returns at once with the window, or null on failure; the caller's message loop drives it from
  // then on.
  return CreateDialogParamA(tolq::ModuleInstance(), MAKEINTRESOURCEA(IDD_ED_DEBUG_LOG), parent, &DebugLogDlgProc,
                            instanceId);
}

}  // namespace tolq::editor
