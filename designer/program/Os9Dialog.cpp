/*
 * Lets the user pick the OS-9 processors of the open document from a list box. EditOs9Processors
 * opens a modal dialog over an Os9DialogState on its stack; on WM_INITDIALOG the entries are
 * gathered from the settings and the installed compiler back ends, and those the document already
 * has are preselected. On acceptance the selected rows are mapped back to entries and stored in
 * the document, which is marked as changed only if its list really differs.
 */
#include "designer/program/Os9Dialog.h"

#include "designer/DesignerRes.h"
#include "designer/program/DesignerFrame.h"
#include "designer/program/DesignerMessages.h"
#include "designer/program/DialogFields.h"
#include "designer/program/GenerationCommands.h"
#include "designer/program/MainPanel.h"

namespace tolq::designer {
namespace {

struct Os9Family {
  const char* name;
  std::vector<std::string> processors;
};

// Built once and kept until the program ends, so Os9FamilyProcessors can return references into
// it.
const std::vector<Os9Family>& Os9Families() {
  static const std::vector<Os9Family> families = {
      {"68K",
       {"68000", "68010", "68020", "68030", "68040", "68060", "68070", "68301", "68302", "68306", "68307", "68322",
        "68328", "68330", "68331", "68332", "68334", "68340", "68341", "68349", "68360", "68EC030", "68EC040",
        "68f333", "68LC040", "CPU32", "CPU32+"}},
      {"x86", {"80386", "80486", "Pentium"}},
  };
  return families;
}

bool SameFamily(const std::string& a, const std::string& b) { return lstrcmpiA(a.c_str(), b.c_str()) == 0; }

// The dialog's offered entries; the list's item data is an index into them.
struct Os9DialogState {
  Os9Sources sources;
  // Must stay as it is while the dialog is open, because the list rows hold positions in it.
  std::vector<ProcessorEntry> offered;
};

void FillProcessorList(HWND dialog, Os9DialogState& state) {
  compile::CompilerDetection* detection = state.sources.detection;
  if (!detection || !detection->IsIDEInstalled(static_cast<std::int32_t>(compile::Compiler::kHawk))) {
    ShowMessageById(IDS_DSG_OS9_NO_HAWK_IDE, MB_OK);
    return;
  }
  state.offered = OfferedOs9Processors(
      state.sources.settings, [&](const std::string& family) { return detection->IsHawkBackendAvailable(family); });
  const CDllDesc* doc = Designer().document.get();
  HWND list = GetDlgItem(dialog, IDC_DSG_OS9_PROCESSORS);
  for (std::size_t i = 0; i < state.offered.size(); ++i) {
    const ProcessorEntry& entry = state.offered[i];
    const LRESULT item = SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.name.c_str()));
    if (item < 0)
      continue;
    // The row number is the one the list returned, which need not equal i if the list sorts. The
    // item data stays with its row when later rows are inserted before it.
    SendMessageA(list, LB_SETITEMDATA, item, static_cast<LPARAM>(i));
    if (doc && doc->processors.Find(entry.name, entry.key.c_str()) >= 0)
      SendMessageA(list, LB_SETSEL, TRUE, item);
  }
}

// The selected entries in list order.
CProcessorList ChosenProcessors(HWND dialog, const Os9DialogState& state) {
  CProcessorList chosen;
  HWND list = GetDlgItem(dialog, IDC_DSG_OS9_PROCESSORS);
  const LRESULT count = SendMessageA(list, LB_GETCOUNT, 0, 0);
  for (LRESULT item = 0; item < count; ++item) {
    // LB_GETSEL gives a positive value for a selected row, zero for an unselected one and a
    // negative one on failure.
    if (SendMessageA(list, LB_GETSEL, item, 0) <= 0)
      continue;
    const auto index = static_cast<std::size_t>(SendMessageA(list, LB_GETITEMDATA, item, 0));
    // A failed LB_GETITEMDATA returns -1, which becomes the largest size_t and is rejected here.
    if (index < state.offered.size())
      chosen.Add(state.offered[index].name, state.offered[index].key);
  }
  return chosen;
}

// The document's list itself leaves the changed state alone; a changed choice is marked here,
// so that closing asks to save it.
void TakeProcessors(CDllDesc& doc, const CProcessorList& chosen) {
  // Copied before the list is replaced, since the comparison needs the old contents.
  const CProcessorList before = doc.processors;
  doc.SetProcessorList(chosen);
  bool same = before.Count() == doc.processors.Count();
  // Compared position by position, so the same processors in another order count as a change. The
  // equal counts tested before keep both indices in range.
  for (int i = 0; same && i < before.Count(); ++i)
    same = *before.Item(i) == *doc.processors.Item(i);
  if (!same)
    doc.SetChanged();
}

}  // namespace

const std::vector<std::string>& Os9FamilyProcessors(const std::string& family) {
  // Static because a reference to it is returned for an unknown family.
  static const std::vector<std::string> none;
  for (const Os9Family& known : Os9Families())
    if (SameFamily(known.name, family))
      return known.processors;
  return none;
}

std::vector<ProcessorEntry> OfferedOs9Processors(SettingsPort* settings,
                                                 const std::function<bool(const std::string&)>& backendInstalled) {
  std::vector<ProcessorEntry> offered;
  std::vector<std::string> seen;
  for (const std::string& family : TextValueNames(settings, kOs9Section, kProcessorTextLimit)) {
    const std::vector<std::string>& processors = Os9FamilyProcessors(family);
    if (processors.empty())
      continue;
    bool repeated = false;
    for (const std::string& earlier : seen)
      repeated = repeated || SameFamily(earlier, family);
    // Only accepted families enter seen. If the settings name 68K, 68k and x86 and the back ends
    // are available, the second is skipped as a repeat and 27 + 3 = 30 entries result.
    if (repeated || !backendInstalled(family))
      continue;
    seen.push_back(family);
    // The key is the family as the settings spell it, not as the table does.
    for (const std::string& processor : processors)
      offered.push_back({processor, family});
  }
  return offered;
}

INT_PTR CALLBACK Os9DlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* state = DialogState<Os9DialogState>(dialog, message, lParam);
  // Messages such as WM_SETFONT arrive before WM_INITDIALOG brings the state in lParam.
  if (!state)
    return FALSE;
  if (message == WM_INITDIALOG) {
    CentreOverFrame(dialog);
    FillProcessorList(dialog, *state);
    return TRUE;
  }
  if (message != WM_COMMAND || HIWORD(wParam) != BN_CLICKED)
    return FALSE;
  const auto accept = [&] {
    if (CDllDesc* doc = Designer().document.get())
      TakeProcessors(*doc, ChosenProcessors(dialog, *state));
    return true;
  };
  return EndOnOkOrCancel(dialog, LOWORD(wParam), accept) ? TRUE : FALSE;
}

bool EditOs9Processors(HWND owner, const Os9Sources& sources) {
  if (!Designer().document)
    return false;
  // The state may live on the stack because DialogBoxParamA returns only after the dialog has
  // closed. The result is true for OK even if the choice stayed the same.
  Os9DialogState state{sources, {}};
  return DialogBoxParamA(Designer().instance, MAKEINTRESOURCEA(IDD_DSG_OS9), owner, Os9DlgProc,
                         reinterpret_cast<LPARAM>(&state)) == IDOK;
}

bool EditOs9Processors() {
  return EditOs9Processors(PanelDialogOwner(), {&Designer().settings, &ProgramCompilerDetection()});
}

}  // namespace tolq::designer
