// The frame's status bar and the tooltip control shared by the view windows.
#pragma once
#include <windows.h>

#include <string>

// Status-bar panes.
inline constexpr int kStatusPaneMessage = 0;
inline constexpr int kStatusPanePoint = 1;
inline constexpr int kStatusPaneRect = 2;
inline constexpr int kStatusPaneMarked = 3;

// The status bar at the bottom of the frame, with four panes ending at a third, half, two
// thirds and the full width.
HWND CreateStatusBar(HWND frame);
// Spreads the panes over the status bar's new width and fits the bar to the frame.
void SizeStatusBar(HWND statusBar, int frameWidth);
// Sets the pane's text when it differs from the one shown; returns whether it changed.
bool SetStatusPaneText(int pane, const std::string& text);
// The string into pane 0, then an update of the status bar.
void ShowStatusText(UINT id);
// The text of a pane (empty without a status bar).
std::string StatusPaneText(int pane);
// The rectangle of a pane in the status bar's client area (empty without a status bar).
RECT StatusPaneRect(int pane);

// The tooltip control of the frame, active as the option "ToolTips" says.
HWND CreateTooltipWindow(HWND frame, bool active);
// Registers a view window with the tooltip control (the tool is the window itself).
void AddTooltipTool(HWND window);
// Takes the text for the tooltip; it stays empty while the option "ToolTips" is off.
void SetTooltipText(const char* text);
// Tells the tooltip control the text for the window when it differs from the one shown last.
void ShowTooltipIfChanged(HWND window);
// The text shown last by the tooltip control.
const std::string& ShownTooltipText();
