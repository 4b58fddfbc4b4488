// The component palette: a dialog docked at the left of the frame with a tab control whose
// pages ("registers") each show a diagram file; the user drags components from them into
// the diagrams. The registers and the palette's width are kept per computer.
#pragma once
#include <windows.h>

#include <cstddef>
#include <string>
#include <vector>

inline constexpr int kMaxRegisters = 32;
inline constexpr size_t kMaxRegisterPath = 255;
// WM_SIZE type of the frame's splitter drag: the low word of lParam is the new width.
inline constexpr int kSplitterSizeType = 5;
// Restrictions of a register's diagram: nothing may be selected, moved, opened or edited,
// so that a press and drag takes the component out of the palette.
inline constexpr int kRegisterRestrictions = 0x6015005;
// A component file chosen as a register shows the one component it makes, placed with its
// centre here on the page.
inline constexpr POINT kComponentFilePlace{56, 48};

// Creates the palette (modeless, a child of the frame) and shows it; null when it fails.
HWND CreatePaletteWindow(HWND frame, HINSTANCE instance);
INT_PTR CALLBACK PaletteDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// A register's tab title: the file's name without folder and extension.
std::string RegisterTitle(const std::string& path);

// The registers' paths in tab order, the tab control and a register's page window.
std::vector<std::string> PaletteRegisterPaths();
HWND PaletteTabs();
HWND PalettePage(int index);

// Chooses a command of the context menu prepared for the register that was clicked;
// returns it, or 0. Replaceable so that no test waits on a menu; null restores the popup.
using PaletteMenuTracker = UINT (*)(HMENU menu, POINT screen, HWND owner);
void SetPaletteMenuTracker(PaletteMenuTracker tracker);
