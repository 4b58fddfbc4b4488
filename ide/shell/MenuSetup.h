// Fitting the main menu to what is installed.
#pragma once
#include <windows.h>

#include <string>

// Builder stubs in the program folder, one bit each.
enum StubBits : unsigned {
  kStubApplication = 1,
  kStubModule68k = 2,
  kStubModuleX86 = 4,
  kStubDlm68k = 8,
  kStubDlmX86 = 16,
  kStubActiveX = 32,
};

// The stubs present under "stub\\" of the folder (with its trailing backslash).
unsigned PresentStubs(const std::string& programFolder);
// Removes the builder commands whose stubs are missing, and popups left without a use.
void PruneBuilderMenus(HMENU menu, unsigned presentStubs);
