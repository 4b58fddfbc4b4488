// The switch to the component designer: a running designer is brought to the front, else the
// newest installed one is started from the command line its registry key names.
#pragma once
#include <windows.h>

#include <string>

inline constexpr char kDesignerKey[] = "Software\\Brantwick\\Modan Designer";
inline constexpr char kDesignerTitle[] = "Modan Designer";

enum class DesignerLaunch { kActivated, kStarted, kNotInstalled, kStartFailed };

// The top-level designer frame (the shared frame class) whose title begins with the designer's name; null when none.
HWND FindRunningDesigner();
// The version a subkey's name ends in: the number after its last blank; 0 when there is none.
double DesignerVersionOf(const char* subkeyName);
// The "Executable" of the newest version under the designer's key (HKLM, else HKCU); empty
// when it is not installed.
std::string DesignerCommandLine();
// Activates or starts the designer; error box 62 when it is not installed, 59 when it
// cannot be started.
DesignerLaunch StartComponentDesigner();
