// The designer's program state, its frame window and the library document it edits.
#pragma once
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "DllDesc.h"
#include "base/Handles.h"
#include "designer/DesignerRes.h"
#include "designer/program/ServiceSettingsPort.h"
#include "ide/core/InstallKeys.h"
#include "ide/core/RecentFiles.h"
#include "ide/core/StartupPopup.h"

namespace tolq::designer {

struct DesignerApp {
  HINSTANCE instance = nullptr;
  int runMode = 0;            // 1: "/r" was given (no frame shown, no registration)
  HWND frame = nullptr;       // class "DRAVOLIN"
  HWND mdiClient = nullptr;
  HWND statusBar = nullptr;
  HACCEL accelerators = nullptr;
  tolq::UniqueMenu menu;      // menu 143 from the start until the frame takes it
  HWND rebar = nullptr;
  std::vector<HWND> toolbars;  // the icon tool bars of the rebar's bands
  bool iconView = false;      // the option "IconView": the symbol window is shown
  bool panelStarted = false;  // the main panel's start succeeded
  // Finds the OS-9 tool chain of a processor entry for the check after a read; none: only the
  // settings are checked.
  Os9ToolChainLookup os9Lookup;
  ServiceSettingsPort settings;
  std::unique_ptr<CDllDesc> document;  // the open library document, or none
  std::string documentPath;            // its file; empty until it is opened or saved
};

DesignerApp& Designer();
// Centres a dialog over the frame (over its owner while there is no frame).
void CentreOverFrame(HWND dialog);

// Start-up, message loop, end; the program's exit code.
int RunDesigner(HINSTANCE instance, const char* commandLine, int showCommand);
// The start-up sequence up to the shown frame; false when the program must end.
bool InitDesignerApplication(HINSTANCE instance, const char* commandLine, int showCommand);
// The frame's window class "DRAVOLIN" with DesignerFrameWndProc.
bool RegisterDesignerFrameClass(HINSTANCE instance);
// The frame with its MDI client and status bar, at the work area's size, after the start
// request (the engine's settings, the main panel); null on failure.
HWND CreateDesignerMainWindow(HINSTANCE instance);
LRESULT CALLBACK DesignerFrameWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The start-up popup "INITWINDOW" (registered with the frame's class) and what the dispatcher
// does when one is made: the picture 215 (256 colours) or 216 with the version, centred.
LRESULT CALLBACK DesignerStartupPopupWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void ShowDesignerSplash(HWND popup);
inline constexpr SplashPictures kDesignerSplashPictures{IDB_DSG_SPLASH_256, IDB_DSG_SPLASH_16};
// Whether the loop's message was an accelerator or an MDI key and has been handled.
bool TranslateDesignerMessage(MSG& message);

// The document commands follow whether a document is open: without one 123 and 127 are greyed
// and disabled, 124, 125, 128, 130 and 131 greyed.
void UpdateDesignerMenus();
// "Modan Designer", with a document " - <folder>\<name>.mdd".
void UpdateDesignerTitle();
// The menu bar as the mode shows it: the "Debug-Menü" (fourth popup) only in the internal
// mode, the popup "Betriebssysteme" (sixth entry of the third popup) never.
void TrimDesignerMenu(HMENU menu, bool internalUse);
// The pictures beside the file, generator and help commands of menu 143.
void ApplyDesignerMenuBitmaps(HMENU menu);
// The recent-file items 114 to 117 of the frame's menu.
inline RecentFileItems DesignerRecentFiles(HMENU menu) { return {menu, IDC_DSG_RECENT1}; }
// The tool buttons of a command in every icon tool bar.
void EnableToolButton(UINT command, bool enabled);
// Dialog 201 with the program's build number.
void ShowAboutDialog(HWND owner);
// The current diagram over the whole frame: no caption, menu, bars or panel.
void ShowFullScreen();
// A new document of that name and default folder; message 534 and false when it cannot be made.
bool CreateLibraryDocument(const std::string& name, const std::string& defaultDir);
// Closes the open document without asking.
void DiscardLibraryDocument();
// Command 101: brings the running development environment (a frame titled "Tolqide ...") to
// the front, else starts the newest one its install key names; boxes 102 and 103.
ProgramSwitch SwitchToIde();

}  // namespace tolq::designer
