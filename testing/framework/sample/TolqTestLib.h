// TolqTestLib: the library CLSID and the type numbers of its component classes.
#pragma once
#include <windows.h>

// {6A0C8E52-3B1D-4F7E-9C25-7D4E1B2A9F31}
inline constexpr CLSID CLSID_TolqTestLib = {0x6A0C8E52, 0x3B1D, 0x4F7E,
                                            {0x9C, 0x25, 0x7D, 0x4E, 0x1B, 0x2A, 0x9F, 0x31}};

// 44 classes numbered 4 to 54 with gaps; the others repeat the plain element.
inline constexpr int TESTLIB_PLAIN = 4;    // input 2: int n -> output 1: n + 1
inline constexpr int TESTLIB_VIEW = 5;     // views only
inline constexpr int TESTLIB_WINDOW = 9;   // a button in view 1; a click sends a pulse on output 2
// An application window in the run mode: a top-level window of class "SORWindowClass" with a
// push button. A click sends the number of clicks so far (int) on output 2 by the window
// route; an int on input 3 becomes the window's title in decimal; closing the window closes
// the diagram's view-1 window.
inline constexpr int TESTLIB_APPWINDOW = 12;
inline constexpr int TESTLIB_APPWINDOW_CLICKS = 2;  // output
inline constexpr int TESTLIB_APPWINDOW_TITLE = 3;   // input
inline constexpr int TESTLIB_APPWINDOW_BUTTON = 100;  // control id of the push button
inline constexpr const char* TESTLIB_APPWINDOW_CLASS = "SORWindowClass";
// Counts the pulses on input 2 and sends the count as a text with a property id on output 1:
// {int id, {int length, char* text}}, the record that sets a property by id; then the count
// as an int on output 2. Type 13 names property 90 (a caption), type 14 property 159.
inline constexpr int TESTLIB_PULSETEXT = 13;
inline constexpr int TESTLIB_PULSETEXT_159 = 14;
inline constexpr int TESTLIB_PULSETEXT_PULSES = 2;  // input
inline constexpr int TESTLIB_PULSETEXT_OUTPUT = 1;
inline constexpr int TESTLIB_PULSETEXT_COUNT = 2;   // output
inline constexpr int TESTLIB_CLASS_COUNT = 44;
