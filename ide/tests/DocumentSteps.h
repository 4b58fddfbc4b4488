// A diagram's document window in the staged program driven from outside: the diagram saved,
// every document closed and the file opened again from the file menu's list of recent files,
// as a user does to see that nothing was lost.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "testing/staged/SampleDiagram.h"
#include "testing/framework/ShownWindows.h"
#include "testing/staged/StagedProgram.h"
#include "ide/core/IdeRes.h"

namespace tolq::testing {

// The document window of the diagram file, or null.
inline HWND DocumentWindow(HWND frame, const std::string& path) {
  return FindViewTitled(GetDlgItem(frame, kMdiClientId), path);
}

// The active diagram, changed by the user, saved with "Speichern" (waited for until the file
// holds other bytes), all documents closed with "Alle schließen" and the file opened again as
// the first of the recent files; the document window of the reopened diagram, or null with
// the step that failed in `failure`.
template <class Program>
HWND SaveCloseAndReopen(const Program& program, HWND frame, const std::string& path, DWORD milliseconds,
                        std::string* failure) {
  const std::vector<char> before = FileBytes(path);
  if (!SaveUntil(program, frame, [&] { return FileBytes(path) != before; }, milliseconds)) {
    *failure = "the changed diagram was not saved";
    return nullptr;
  }
  PostMessageA(frame, WM_COMMAND, MAKEWPARAM(IDC_WINDOW_CLOSE_ALL, 0), 0);
  if (!program.WaitFor([&] { return DocumentWindow(frame, path) ? nullptr : frame; }, milliseconds)) {
    *failure = "the diagram's window stays after all were closed:" + ShownWindows(program.Id());
    return nullptr;
  }
  PostMessageA(frame, WM_COMMAND, MAKEWPARAM(IDC_FILE_RECENT1, 0), 0);
  HWND reopened = program.WaitFor([&] { return DocumentWindow(frame, path); }, milliseconds);
  if (!reopened)
    *failure = "the first recent file did not open the diagram; open: " +
               ViewTitles(GetDlgItem(frame, kMdiClientId)) + ShownWindows(program.Id());
  return reopened;
}

}  // namespace tolq::testing
