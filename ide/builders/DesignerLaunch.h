// The switch to the component designer: a running designer is brought to the front, else the
// newest installed one is started from the command line its registry key names.
#pragma once
#include <windows.h>

#include <string>

#include "ide/core/InstallKeys.h"

inline constexpr const char* kDesignerKey = kDesignerInstallKey;
inline constexpr char kDesignerTitle[] = "Modan Designer";

using DesignerLaunch = ProgramSwitch;

// The top-level designer frame (the shared frame class) whose title begins with the designer's name; null when none.
HWND FindRunningDesigner();
// The version a subkey's name ends in (the install keys' rule, InstallVersionOf).
double DesignerVersionOf(const char* subkeyName);
// The "Executable" of the newest version under the designer's install key; empty when it is
// not installed.
std::string DesignerCommandLine();
// Activates or starts the designer; error box 62 when it is not installed, 59 when it
// cannot be started.
DesignerLaunch StartComponentDesigner();
