// The staged ModanDesigner.exe driven from outside by the messages of a user's choices: the
// frame's title, the file boxes and message boxes it shows.
#pragma once
#include <windows.h>

#include <string>

#include "designer/DesignerRes.h"
#include "designer/program/DesignerDiagrams.h"
#include "testing/framework/FileBoxDriver.h"
#include "testing/framework/UserInput.h"
#include "testing/framework/WindowPicture.h"
#include "testing/staged/PaletteSteps.h"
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

// The file typed into the program's file box as a user types it (the name field's text taken
// back first), OK chosen by the Enter key.
inline void TypeFileName(HWND box, const std::string& path) {
  HWND field = FileBoxNameField(box);
  Click(CentreOnScreen(field));
  PressKey(VK_END);
  for (std::size_t left = WindowTextOf(field).size(); left > 0; --left)
    PressKey(VK_BACK);
  TypeText(path);
  PressKey(VK_RETURN);
}

// The class tree of the frame's main panel, or null.
inline HWND DesignerClassTree(HWND frame) {
  HWND panel = FindWindowExA(frame, nullptr, kDialogClass, nullptr);
  return panel ? GetDlgItem(panel, IDC_DSG_CLASS_TREE) : nullptr;
}

// A point on the screen on the right of the row's text, where a user clicks it.
inline POINT OnTreeRow(HWND tree, HTREEITEM row) {
  constexpr int kInFromTheEnd = 8;
  const RECT rect = RemoteTreeItemRow(tree, row);
  POINT at{rect.right - kInFromTheEnd, (rect.top + rect.bottom) / 2};
  ClientToScreen(tree, &at);
  return at;
}

// The first class row under the top row holding `base`, the base row expanded; null when none.
inline HTREEITEM FirstClassUnder(HWND tree, const std::string& base) {
  const HTREEITEM top = RemoteTopItemHolding(tree, base);
  if (!top)
    return nullptr;
  SendMessageA(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(top));
  return RemoteTreeItem(tree, TVGN_CHILD, top);
}

// The class's component view, once it draws the class's list: a point on the list's first line
// (the inherited lines are drawn magenta); the view is null when no list was drawn.
struct ClassListShown {
  HWND view = nullptr;
  POINT onLine{};
};
inline ClassListShown WaitForClassList(const StagedProgram& program, HWND frame) {
  constexpr uint32_t kInherited = PictureColour(RGB(255, 0, 255));
  constexpr int kIntoTheLine = 4;
  HWND client = FindWindowExA(frame, nullptr, "MDIClient", nullptr);
  HWND view = program.WaitFor(
      [&] {
        HWND window = client ? FindWindowExA(client, nullptr, tolq::designer::kDiagramWindowClass, nullptr) : nullptr;
        return window && IsWindowVisible(window) ? window : nullptr;
      },
      kDesignerStepWait);
  if (!view)
    return {};
  RECT shown{};
  GetClientRect(view, &shown);
  MapWindowPoints(view, HWND_DESKTOP, reinterpret_cast<POINT*>(&shown), 2);
  RECT lines{};
  program.WaitFor(
      [&] {
        lines = WindowPicture::OfDisplay().Part(shown).BoundsOf(kInherited);
        return lines.right > lines.left ? view : nullptr;
      },
      kDesignerStepWait);
  if (lines.right <= lines.left)
    return {};
  return {view, POINT{shown.left + (lines.left + lines.right) / 2, shown.top + lines.top + kIntoTheLine}};
}

// The commands of the list's context menu by the number of Up keys that reach them from the
// menu's end ("Ein-/Ausgangsraster ..." is the last one, a separator above it).
enum class ClassListCommand { kAddInput = 5, kAddOutput = 4 };

// The list's menu opened by `open`, the command taken by the arrow keys and Enter: the dialog
// with the caption it shows, or null (the menu closed again).
template <class Open>
HWND ClassListCommandDialog(const StagedProgram& program, Open open, ClassListCommand command, const char* caption) {
  open();
  if (!program.WaitFor([&] { return FindProcessWindow(program.Id(), kMenuClass); }, kDesignerStepWait))
    return nullptr;
  for (int up = 0; up < static_cast<int>(command); ++up)
    PressKey(VK_UP);
  PressKey(VK_RETURN);
  HWND dialog = program.WaitFor([&] { return FindShownDialog(program.Id(), caption); }, kDesignerStepWait);
  if (!dialog) {
    PressKey(VK_ESCAPE);
    program.WaitFor([&] { return FindProcessWindow(program.Id(), kMenuClass) ? nullptr : GetDesktopWindow(); },
                    kDesignerStepWait);
  }
  return dialog;
}

}  // namespace tolq::testing
