/*
 * Lets the user pick the text and icon editors in a modal dialog and keeps the choice as two text
 * settings. The fields are filled from the settings when the dialog opens, and the browse buttons
 * put a quoted path into them. Nothing is stored until OK, which writes the settings first and
 * then passes the programs to the system service, if there is one.
 */
#include "ide/core/HelperPrograms.h"

#include <vector>

#include "framework/EngineServices.h"
#include "ide/core/AppState.h"
#include "ide/core/FileBoxes.h"
#include "ide/core/IdeRes.h"
#include "ide/core/MessageBoxes.h"
#include "ide/core/ServiceSettings.h"

namespace {

// The longest program line a field takes, and the longest chosen path that is put in quotes.
constexpr int kHelperProgramCapacity = 127;
constexpr size_t kQuotedPathLimit = 255;
constexpr const char* kTextEditorSetting = "TextEditor";
constexpr const char* kIconEditorSetting = "IconEditor";

// The count passed includes the terminator, so at most 127 characters come back; an empty field
// gives "".
std::string FieldText(HWND dialog, int control) {
  std::vector<char> text(kHelperProgramCapacity + 1);
  GetDlgItemTextA(dialog, control, text.data(), kHelperProgramCapacity + 1);
  return text.data();
}

// The quotes keep a path with blanks together as one program name. A cancelled box or a path of
// 255 characters or more leaves the field as it was.
void ChooseProgramInto(HWND dialog, int control) {
  const std::string path = ChooseProgramFile();
  if (!path.empty() && path.size() < kQuotedPathLimit)
    SetDlgItemTextA(dialog, control, ("\"" + path + "\"").c_str());
}

void InitHelperPrograms(HWND dialog) {
  for (const auto& [control, setting] : {std::pair{IDC_HELPER_TEXT_EDITOR, kTextEditorSetting},
                                         std::pair{IDC_HELPER_ICON_EDITOR, kIconEditorSetting}}) {
    SendDlgItemMessageA(dialog, control, EM_LIMITTEXT, kHelperProgramCapacity, 0);
    // EM_LIMITTEXT restrains only what the user types, not text set by the program, so a longer
    // stored value is cut here.
    SetDlgItemTextA(dialog, control, ReadTextSetting(setting).substr(0, kHelperProgramCapacity).c_str());
  }
}

void TakeHelperPrograms(HWND dialog) {
  const std::string textEditor = FieldText(dialog, IDC_HELPER_TEXT_EDITOR);
  const std::string iconEditor = FieldText(dialog, IDC_HELPER_ICON_EDITOR);
  // Empty texts are stored too, unlike the calls to the service below.
  WriteTextSetting(kTextEditorSetting, textEditor);
  WriteTextSetting(kIconEditorSetting, iconEditor);
  // An emptied field keeps the editor in use; the next start chooses the default one.
  if (SystemService* service = tolq::GetSystemService()) {
    if (!iconEditor.empty())
      service->SetIconEditor(iconEditor.c_str());
    if (!textEditor.empty())
      service->SetTextEditor(textEditor.c_str());
  }
}

INT_PTR CALLBACK HelperProgramsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      CenterWindowOn(dialog, App().frame);
      InitHelperPrograms(dialog);
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK:
          TakeHelperPrograms(dialog);
          EndDialog(dialog, IDOK);
          return TRUE;
        case IDCANCEL:
          EndDialog(dialog, 0);
          return TRUE;
        case IDC_HELPER_BROWSE_TEXT:
          ChooseProgramInto(dialog, IDC_HELPER_TEXT_EDITOR);
          return TRUE;
        case IDC_HELPER_BROWSE_ICON:
          ChooseProgramInto(dialog, IDC_HELPER_ICON_EDITOR);
          return TRUE;
        // Other control notifications, such as edits in the fields, count as handled and need no
        // action.
        default:
          return TRUE;
      }
    default:
      return FALSE;
  }
}

}  // namespace

std::string ChooseProgramFile() {
  return ShowFileBox({FileBox::Open, "", FileFilter({{IDS_FILTER_PROGRAMS, "*.exe"}}), IDS_CHOOSE_PROGRAM_TITLE, "exe"})
      .path;
}

// Blocks until EndDialog, whose value is returned: IDOK or 0.
INT_PTR ShowHelperProgramsDialog(HWND owner) {
  return DialogBoxParamA(App().instance, MAKEINTRESOURCEA(IDD_HELPER_PROGRAMS), owner ? owner : App().frame,
                         HelperProgramsDlgProc, 0);
}
