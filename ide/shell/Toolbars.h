// The frame's tool bars: a rebar with six bands (or one classic tool bar on old common
// controls), and the command state that menu items and buttons share.
#pragma once
#include <windows.h>

#include "ide/core/ToolbarBands.h"

// Strip pictures: 21 images of 16 by 16 pixels.
inline constexpr int kStripImageCount = 21;

// The rebar along the frame's top edge with its six tool bars; null when it cannot be made.
HWND CreateRebar(HWND frame, HINSTANCE instance);
// One classic tool bar with every button, for common controls older than 4.71.
HWND CreateClassicToolbar(HWND frame, HINSTANCE instance);
// Gives the rebar the frame's client width; its height stays.
void SizeRebar(HWND frame);
// The height the bars take at the frame's top (0 without any).
int ToolbarAreaHeight();

// TB_ENABLEBUTTON reaches the band whose tool bar has the command (0 when none has it);
// everything else goes to the single tool bar.
LRESULT SendToToolbars(UINT message, UINT command, LPARAM value);
// The menu item and the button of the command, enabled or greyed together.
void EnableCommand(UINT command, bool enabled);

// A diagram is open: the commands that need one are enabled (the edit buttons follow the
// selection and the run state). None is open: they are greyed.
void EnableDocumentCommands(HMENU menu, HWND frame);
void DisableDocumentCommands(HMENU menu, HWND frame);
