// The OS-9 processors dialog (276): the processors of the OS-9 families installed on this
// machine, offered as the document's OS-9 targets. Nothing reaches the document before OK.
#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "CompilerDetection.h"
#include "DllDesc.h"
#include "SettingsPort.h"

namespace tolq::designer {

// The settings section whose value names are the installed processor families (text values).
inline constexpr const char* kOs9Section = "OS\\OS9";

// The processors of a family ("68K", "x86", compared case-insensitively); none for another.
const std::vector<std::string>& Os9FamilyProcessors(const std::string& family);

// The processors offered: for each family named in the settings, in their order, whose back
// end `backendInstalled` finds, the family's processors, each with the family as the settings
// name it. A family named twice is offered once.
std::vector<ProcessorEntry> OfferedOs9Processors(SettingsPort* settings,
                                                 const std::function<bool(const std::string&)>& backendInstalled);

// What the dialog reads: the settings and the machine's tool chains.
struct Os9Sources {
  SettingsPort* settings = nullptr;
  compile::CompilerDetection* detection = nullptr;
};

// Command 228 with the program's settings and compiler detection; does nothing without a
// document. True when the dialog ended with OK.
bool EditOs9Processors();
bool EditOs9Processors(HWND owner, const Os9Sources& sources);

INT_PTR CALLBACK Os9DlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace tolq::designer
