// Program-wide state of the development environment, owned by the user-interface thread.
#pragma once
#include <windows.h>

#include <string>

#include "base/Handles.h"

using tolq::UniqueMenu;

struct AppState {
  HINSTANCE instance = nullptr;
  bool directRun = false;   // "/r" was given: frame hidden, no popup, no registration
  // The dispatcher's run-mode parameter: 0 editing; 1 a direct run of the command line's
  // file; 2 a direct run of the program's own application data.
  int runMode = 0;
  HWND frame = nullptr;
  HWND mdiClient = nullptr;
  UniqueMenu mainMenu;      // owned here until the frame takes it
  HMENU frameMenu = nullptr;  // the main menu once attached to the frame
  HACCEL generalAccelerators = nullptr;
  HACCEL runViewAccelerators = nullptr;
  HACCEL editFieldAccelerators = nullptr;
  HWND toolWindow = nullptr;  // the current tool window, given dialog-key handling
  HWND symbolWindow = nullptr;  // the tool window that shows the active diagram's symbol
  HWND statusBar = nullptr;
  HWND tooltip = nullptr;       // one tooltip control for every view window
  bool toolTipsOn = false;      // the option "ToolTips"
  bool iconViewOn = false;      // the option "IconView": the symbol window is shown
  HWND runWindow = nullptr;     // the window of the run-time library's last run request
  HWND rebar = nullptr;         // the tool bars' rebar (common controls 4.71 and later)
  HWND toolbar = nullptr;       // the single classic tool bar of older common controls
  HWND paletteWindow = nullptr;    // the component palette at the left, in edit mode
  HWND structureWindow = nullptr;  // the structure tree beside the diagrams, once there is one
  HWND debugWindow = nullptr;      // the debug window with the watch tree, once there is one
};

AppState& App();

// The program key (string 701) and the version text (string 700).
std::string LoadProgramKey();
// The flags word the program passes with its key list: files carrying the program's key open.
inline constexpr int kProgramKeyFlags = 5;
std::string LoadVersionText();
