/*
 * Walks the subkeys of HKEY_CLASSES_ROOT\CLSID, tests them against the registry entries a control
 * needs and hands those that pass to a visitor. One visitor collects them in a vector, another
 * fills a list box with heap copies. The chooser dialog uses the second: it keeps the selected
 * index in a ChooserState on the caller's stack, copies the confirmed item out before the dialog
 * ends and frees the heap copies on WM_DESTROY.
 */
#include "InstalledControls.h"

#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "AxcRes.h"
#include "base/Handles.h"
#include "framework/Module.h"
#include "base/RegistryValue.h"
#include "base/WindowPlacement.h"

namespace tolq::axc {

namespace {

// Equals the size of InstalledControl's name and progId arrays, which ReadDefault fills without
// being told their length, so the three must change together.
constexpr DWORD kValueSize = 256;
constexpr char kClassesKey[] = "CLSID\\";

bool KeyExists(const std::string& path) {
  UniqueRegKey key;
  return RegOpenKeyExA(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, key.put()) == ERROR_SUCCESS;
}

bool ReadDefault(const std::string& path, char* buffer) {
  return ReadClassesRootText(path.c_str(), "", buffer, kValueSize);
}

// The control registered under the subkey, or false when the class is none.
bool DescribeInstalled(const char* subkey, InstalledControl* out) {
  // The tests stop at the first failure, so *out may be partly filled when the answer is false.
  const std::string key = kClassesKey + std::string(subkey);
  char library[kValueSize];
  if (!KeyExists(key + "\\Control") || !ReadDefault(key, out->name) || !KeyExists(key + "\\InprocServer32") ||
      !ReadDefault(key + "\\ProgID", out->progId) || !ReadDefault(key + "\\TypeLib", library) ||
      !KeyExists(std::string("TypeLib\\") + library))
    return false;
  // A braced class id has 38 characters and fits; a subkey name too long for the buffer makes the
  // conversion return 0, and the class is passed over.
  wchar_t wide[64] = {};
  if (!MultiByteToWideChar(CP_ACP, 0, subkey, -1, wide, 64))
    return false;
  return CLSIDFromString(wide, &out->clsid) == NOERROR;
}

template <class Visit>
int VisitInstalledControls(Visit&& visit) {
  UniqueRegKey classes;
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, "CLSID", 0, KEY_READ, classes.put()) != ERROR_SUCCESS)
    return 0;
  for (DWORD index = 0;; ++index) {
    char subkey[MAX_PATH];
    // RegEnumKeyExA overwrites length with that of the name found, so it must be the full size
    // again for the next index.
    DWORD length = sizeof subkey;
    const LONG result = RegEnumKeyExA(classes.get(), index, subkey, &length, nullptr, nullptr, nullptr, nullptr);
    if (result == ERROR_NO_MORE_ITEMS)
      break;
    if (result != ERROR_SUCCESS)
      continue;
    InstalledControl control{};
    if (DescribeInstalled(subkey, &control))
      visit(control);
  }
  return 1;
}

struct ChooserState {
  InstalledControl* chosen;
  int index = LB_ERR;
};

void FreeItems(HWND list) {
  const LRESULT count = SendMessageA(list, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    delete reinterpret_cast<InstalledControl*>(SendMessageA(list, LB_GETITEMDATA, i, 0));
    // Zero marks the item as freed: Confirm refuses it, and a second pass would delete null, which
    // does nothing.
    SendMessageA(list, LB_SETITEMDATA, i, 0);
  }
}

// Must run while the dialog still exists, since WM_DESTROY deletes the item copied here.
bool Confirm(HWND dialog, ChooserState& state) {
  HWND list = GetDlgItem(dialog, IDC_AXC_CONTROL_LIST);
  const LRESULT data = state.index == LB_ERR ? LB_ERR : SendMessageA(list, LB_GETITEMDATA, state.index, 0);
  if (data == LB_ERR || data == 0)
    return false;
  *state.chosen = *reinterpret_cast<const InstalledControl*>(data);
  return true;
}

INT_PTR CALLBACK ChooserProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* state = reinterpret_cast<ChooserState*>(GetWindowLongPtrA(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG: {
      SetWindowLongPtrA(dialog, DWLP_USER, lParam);
      state = reinterpret_cast<ChooserState*>(lParam);
      CenterOverWindow(dialog, nullptr);
      HWND list = GetDlgItem(dialog, IDC_AXC_CONTROL_LIST);
      EnumInstalledControls(list);
      // An empty list answers LB_ERR; the index then stays LB_ERR and OK ends the dialog with 0,
      // as Cancel does.
      if (SendMessageA(list, LB_SETCURSEL, 0, 0) != LB_ERR)
        state->index = 0;
      return TRUE;
    }
    case WM_COMMAND: {
      if (!state)
        break;
      const int id = LOWORD(wParam);
      const int code = HIWORD(wParam);
      if (id == IDC_AXC_CONTROL_LIST && (code == LBN_SELCHANGE || code == LBN_DBLCLK)) {
        state->index = static_cast<int>(SendMessageA(GetDlgItem(dialog, id), LB_GETCURSEL, 0, 0));
        if (code == LBN_DBLCLK && Confirm(dialog, *state))
          EndDialog(dialog, 1);
        return TRUE;
      }
      if (id == IDOK) {
        EndDialog(dialog, Confirm(dialog, *state) ? 1 : 0);
        return TRUE;
      }
      if (id == IDCANCEL) {
        EndDialog(dialog, 0);
        return TRUE;
      }
      break;
    }
    case WM_DESTROY:
      FreeItems(GetDlgItem(dialog, IDC_AXC_CONTROL_LIST));
      break;
  }
  return FALSE;
}

}  // namespace

std::vector<InstalledControl> ListInstalledControls() {
  std::vector<InstalledControl> controls;
  VisitInstalledControls([&](const InstalledControl& c) { controls.push_back(c); });
  return controls;
}

bool IsInstalledControl(REFCLSID clsid) {
  const std::string key = ClassKeyOf(clsid);  // the braced class id after kClassesKey
  InstalledControl control{};
  // sizeof kClassesKey is 7 with its terminator, so adding 6 skips the prefix and leaves the
  // braced id.
  return DescribeInstalled(key.c_str() + sizeof kClassesKey - 1, &control) && IsEqualCLSID(control.clsid, clsid);
}

int EnumInstalledControls(HWND list) {
  return VisitInstalledControls([list](const InstalledControl& c) {
    auto* item = new (std::nothrow) InstalledControl(c);
    if (!item)
      return;
    // A sorted list box may put the text anywhere, so the item data goes to the position
    // LB_ADDSTRING returns.
    const LRESULT at = SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item->name));
    if (at == LB_ERR || at == LB_ERRSPACE)
      delete item;
    else
      SendMessageA(list, LB_SETITEMDATA, at, reinterpret_cast<LPARAM>(item));
  });
}

bool ChooseControl(HWND owner, InstalledControl* chosen) {
  if (!chosen)
    return false;
  ChooserState state{chosen};
  // The call blocks until EndDialog, so state can live on the stack. Cancel gives 0 and a dialog
  // that cannot be opened 0 or -1, all of which answer false.
  return DialogBoxParamA(ModuleInstance(), MAKEINTRESOURCEA(IDD_AXC_CONTROLS), owner, ChooserProc,
                         reinterpret_cast<LPARAM>(&state)) == 1;
}

void CenterOverWindow(HWND window, HWND reference) { tolq::CenterWindowOver(window, reference); }

}  // namespace tolq::axc
