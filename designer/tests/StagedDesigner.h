// The staged ModanDesigner.exe driven from outside by the messages of a user's choices: the
// frame's title, the file boxes and message boxes it shows.
#pragma once
#include <windows.h>

#include <string>

#include "testing/framework/FileBoxDriver.h"
#include "testing/staged/StagedProgram.h"

namespace tolq::testing {

inline constexpr DWORD kDesignerStartWait = 90000;  // emulated starts are slow
inline constexpr DWORD kDesignerStepWait = 60000;   // one step of a user, emulated and loaded
// Where the program keeps its settings (recent files, options) for the current user.
inline constexpr const char* kDesignerSettingsRoot = "Software\\Brantwick\\Modan Designer\\Version 1.0 Preview Release";

// The text of a message box: its static text control (id 0xFFFF).
inline std::string MessageBoxText(HWND box) { return WindowTextOf(GetDlgItem(box, 0xFFFF)); }

// Waits until the frame's title is `title`; false when it does not become that.
inline bool WaitForTitle(const StagedProgram& program, HWND frame, const std::string& title,
                         DWORD milliseconds = kDesignerStepWait) {
  return program.WaitFor([&] { return WindowTextOf(frame) == title ? frame : nullptr; }, milliseconds) != nullptr;
}

// The program's file box once it answers with its texts, or null.
inline HWND WaitForFileBox(const StagedProgram& program) {
  return program.WaitFor(
      [&] {
        HWND box = FindProcessWindow(program.Id(), kDialogClass, IsFileBox);
        return box && !WindowTextOf(GetDlgItem(box, IDCANCEL)).empty() ? box : nullptr;
      },
      kDesignerStepWait);
}

// A menu command of the frame, then the file box it shows.
inline HWND CommandFileBox(const StagedProgram& program, HWND frame, UINT command) {
  PostMessageA(frame, WM_COMMAND, MAKEWPARAM(command, 0), 0);
  return WaitForFileBox(program);
}

// The program's message box, or null. A box is taken once it shows its text: found between
// its creation and its dialog initialisation it has no text control yet, and a loaded
// machine finds it there.
inline HWND WaitForMessageBox(const StagedProgram& program, DWORD milliseconds = kDesignerStepWait) {
  return program.WaitFor(
      [&] {
        HWND box = FindProcessWindow(program.Id(), kDialogClass, IsOtherBox);
        return box && IsWindowVisible(box) && !MessageBoxText(box).empty() ? box : nullptr;
      },
      milliseconds);
}

// Waits until the box is gone.
inline bool WaitGone(const StagedProgram& program, HWND box) {
  return program.WaitFor([&] { return IsWindow(box) ? nullptr : GetDesktopWindow(); }, kDesignerStepWait) != nullptr;
}

}  // namespace tolq::testing
