// The staged program's command "Applikation erstellen" > "Win32-Applikation ..." driven from
// outside: the save box it shows, the target written into the box's name field, the report.
#pragma once
#include <windows.h>
#include <dlgs.h>

#include <string>

#include "BuiltProgram.h"
#include "testing/framework/FileBoxDriver.h"
#include "testing/staged/StagedProgram.h"
#include "ide/core/IdeRes.h"
#include "ide/core/WindowClasses.h"

namespace tolq::testing {

// The staged program started with the diagram file open in its window (the start-up window
// sent away); its frame, or null when either did not come in time.
inline HWND StartWithDiagramOpen(StagedProgram& ide, const std::string& diagram, DWORD startWait, DWORD stepWait) {
  if (!ide.Start("\"" + diagram + "\""))
    return nullptr;
  HWND frame = ide.WaitFor([&] { return FindProcessWindow(ide.Id(), kFrameClass); }, startWait);
  if (!frame || !ide.WaitFor([&] { return FindViewTitled(GetDlgItem(frame, kMdiClientId), diagram); }, stepWait))
    return nullptr;
  if (HWND popup = FindProcessWindow(ide.Id(), kStartupPopupClass))
    PostMessageA(popup, WM_KEYDOWN, VK_SPACE, 0);
  return frame;
}

inline constexpr const char* kBuildDoneText = "Die Applikation wurde erfolgreich erstellt.";

inline bool IsMessageBox(HWND box) { return GetDlgItem(box, kMessageBoxTextId) && !IsFileBox(box); }


inline void PressButton(HWND box, int button) {
  PostMessageA(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(box, button)));
}

// The menu item's command, then the save box it shows once the box answers with its texts;
// null when none came in time.
inline HWND OpenBuildBox(const StagedProgram& ide, HWND frame, DWORD milliseconds) {
  PostMessageA(frame, WM_COMMAND, MAKEWPARAM(IDC_BUILD_WIN32, 0), 0);
  return ide.WaitFor(
      [&] {
        HWND box = FindProcessWindow(ide.Id(), kDialogClass, IsFileBox);
        return box && !WindowTextOf(GetDlgItem(box, IDCANCEL)).empty() && !WindowTextOf(FileBoxNameField(box)).empty()
                   ? box
                   : nullptr;
      },
      milliseconds);
}

// Chooses `target` in the open save box and answers the box that reports the build; what
// that box said (empty when no box came in time).
inline SeenBox ChooseBuildTarget(const StagedProgram& ide, HWND box, const std::string& target,
                                 DWORD milliseconds) {
  SendMessageTimeoutA(FileBoxNameField(box), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(target.c_str()),
                      SMTO_ABORTIFHUNG, 30000, nullptr);
  PressButton(box, IDOK);
  // The save box no longer looks like a file box while it is being taken down, so the report
  // is recognised as a message box other than the one just answered.
  HWND report = ide.WaitFor(
      [&] {
        HWND found = nullptr;
        for (HWND other = nullptr; (other = FindWindowExA(nullptr, other, kDialogClass, nullptr)) != nullptr;)
          if (other != box && IsWindowVisible(other) && IsMessageBox(other) && ProcessOf(other) == ide.Id())
            found = other;
        return found;
      },
      milliseconds);
  return report ? ReadAndAnswerBox(report) : SeenBox{};
}

// "Win32-Applikation ..." chosen from the menu and `target` given in its save box: what the
// box reporting the build said, or, when the save box did not come within `boxWait`, a text
// that says so with the program's windows.
inline SeenBox BuildThroughMenu(const StagedProgram& ide, HWND frame, const std::string& target, DWORD boxWait,
                                DWORD buildWait) {
  HWND box = OpenBuildBox(ide, frame, boxWait);
  if (!box)
    return SeenBox{"", "no save box for the build:" + ShownWindows(ide.Id())};
  return ChooseBuildTarget(ide, box, target, buildWait);
}

}  // namespace tolq::testing
