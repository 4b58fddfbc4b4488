// The ActiveX controls installed on this machine, as the user chooses one in "OCX-Controls".
//
// A class K = "CLSID\{...}" below HKEY_CLASSES_ROOT is a control when K\Control, the name
// (K's default value), K\InprocServer32, the ProgID (K\ProgID's default value), the type
// library id (K\TypeLib's default value) and the key "TypeLib\<id>" all exist and the
// subkey name is a class id.
#pragma once
#include <windows.h>

#include <vector>

namespace tolq::axc {

struct InstalledControl {  // 528 bytes, the item data of the chooser's list
  char name[256];
  char progId[256];
  CLSID clsid;
};
static_assert(sizeof(InstalledControl) == 528);

// In the order of the registry's enumeration.
std::vector<InstalledControl> ListInstalledControls();

// Whether "OCX-Controls" would offer the class: a class id read from a diagram is created,
// and handed the properties saved with it, only then.
bool IsInstalledControl(REFCLSID clsid);

// Adds every installed control to the list box: its name as text, a new InstalledControl
// (delete) as item data. 0 when HKEY_CLASSES_ROOT\CLSID cannot be opened.
int EnumInstalledControls(HWND list);

// Dialog 102 "OCX-Controls": true when the user confirmed a control, written to *chosen.
bool ChooseControl(HWND owner, InstalledControl* chosen);

// Centres the window over the reference window (the screen when there is none or it is
// minimised) and moves it back inside the screen.
void CenterOverWindow(HWND window, HWND reference);

}  // namespace tolq::axc
