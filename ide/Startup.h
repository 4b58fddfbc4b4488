// Start-up, message loop and end of the development environment.
#pragma once
#include <windows.h>

#include <string_view>

// The stub marker of an unpatched program: no application data appended.
inline constexpr const char* kStubMarker = "ZZZSORVAZZZSORVA00000000";
inline constexpr const char* kFrameClass = "DRAVOLIN";
inline constexpr const char* kStartupPopupClass = "INITWINDOW";
inline constexpr const char* kRegistrationLibrary = "TolqReg.dll";

// Start-up, message loop, end; always 0.
int RunApplication(HINSTANCE instance, HINSTANCE previous, const char* commandLine, int showCommand);
// The start-up sequence; false means the program must end at once.
bool InitApplication(HINSTANCE instance, HINSTANCE previous, const char* commandLine, int showCommand);
bool RegisterWindowClasses();
bool CreateMainWindow(int showCommand);
// True when the message was consumed (accelerator or dialog key).
bool TranslateAppMessage(MSG* message);
void ExitApplication(int exitCode);

// Calls RegisterNewCOMDlls of the registration library (a file name, loaded from the
// program's own folder only) when the library and the export exist; returns whether it was
// called.
bool RegisterNewComponentLibraries(const char* libraryName);

// The accelerator table (resource id) for a message: `activeClass` is the class of the
// thread's active window, `messageClass` that of the message's window, `currentDisplayMode`
// that of the current document (0 when there is none).
int ChooseAcceleratorTable(std::string_view activeClass, std::string_view messageClass,
                           int currentDisplayMode);
