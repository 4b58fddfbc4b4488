// What the program's message loops do with a message before dispatching it: a put-off
// document close, the accelerator table that fits the active window, the MDI system keys
// and the dialog keys of the tool windows.
#pragma once
#include <windows.h>

#include <string_view>

// Loads the program's accelerator tables into the program state.
void LoadAcceleratorTables();
// True when the message was consumed (accelerator or dialog key).
bool TranslateAppMessage(MSG* message);

// The accelerator table (resource id) for a message: `activeClass` is the class of the
// thread's active window, `messageClass` that of the message's window, `currentDisplayMode`
// that of the current document (0 when there is none); `toComponentControl` whether the
// message's window is a control of a component in a view or an application window.
int ChooseAcceleratorTable(std::string_view activeClass, std::string_view messageClass, int currentDisplayMode,
                           bool toComponentControl);
