/*
 * Binds the shared program-switching helpers to the designer's install key, window title and two
 * error texts; the work itself happens in those helpers.
 */
#include "ide/builders/DesignerLaunch.h"

#include "ide/core/IdeRes.h"

HWND FindRunningDesigner() { return FindRunningProgram(kDesignerTitle); }

double DesignerVersionOf(const char* subkeyName) { return InstallVersionOf(subkeyName); }

std::string DesignerCommandLine() { return InstalledCommandLine(kDesignerKey); }

DesignerLaunch StartComponentDesigner() {
  return SwitchToProgram(kDesignerKey, kDesignerTitle, IDS_DESIGNER_NOT_INSTALLED, IDS_DESIGNER_START_FAILED);
}
