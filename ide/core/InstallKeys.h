// The install keys of the two programs: below "Software\Brantwick\<program>" each installed
// version is a subkey whose name ends in a blank and its version number ("Version 1.0"); its
// text value "Executable" is the command line that starts that version. The development
// environment reads the designer's key to start it, the designer the environment's to switch
// back.
#pragma once
#include <windows.h>

#include <string>

inline constexpr char kDesignerInstallKey[] = "Software\\Brantwick\\Modan Designer";
inline constexpr char kIdeInstallKey[] = "Software\\Brantwick\\Tolqide";

// The version a subkey's name ends in: the number after its last blank, read as a decimal
// number; 0 when there is none.
double InstallVersionOf(const char* subkeyName);
// The "Executable" of the newest version under the key (HKEY_LOCAL_MACHINE, else
// HKEY_CURRENT_USER): the greatest version wins, a tie keeps the first, 0 or less is never
// chosen; only a plain text of at most 255 bytes counts. Empty when there is none.
std::string InstalledCommandLine(const char* key);

// The first top-level frame (the shared frame class) in z-order whose title begins with
// `title` (read up to its length and compared exactly); null when none.
HWND FindRunningProgram(const char* title);

enum class ProgramSwitch { kActivated, kStarted, kNotInstalled, kStartFailed };

// The switch between the two programs: a running one (FindRunningProgram) is restored and
// brought to the front; else the newest installed version is started from its install key
// without waiting for it. Error box `notInstalledText` when there is no usable command line,
// `startFailedText` when it cannot be started (a value that neither quotes its program nor
// names an existing one is refused, never cut at a blank).
ProgramSwitch SwitchToProgram(const char* installKey, const char* title, UINT notInstalledText,
                              UINT startFailedText);
