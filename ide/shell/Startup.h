// Start-up, message loop and end of the development environment.
#pragma once
#include <windows.h>

#include "ide/core/RegistrationLibrary.h"
#include "ide/core/WindowClasses.h"

// The stub marker of an unpatched program: no application data appended.
inline constexpr const char* kStubMarker = "ZZZSORVAZZZSORVA00000000";

// Start-up, message loop, end; always 0.
int RunApplication(HINSTANCE instance, HINSTANCE previous, const char* commandLine, int showCommand);
// The start-up sequence; false means the program must end at once.
bool InitApplication(HINSTANCE instance, HINSTANCE previous, const char* commandLine, int showCommand);
bool RegisterWindowClasses();
bool CreateMainWindow(int showCommand);
void ExitApplication(int exitCode);
