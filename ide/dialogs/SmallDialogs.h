// The small modal dialogs of the development environment: each edits one group of settings
// or asks one question, and answers its result to the command that opened it.
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "ide/core/HelperPrograms.h"

// Adds a diagram input (IDD_ADD_INPUT) or output (IDD_ADD_OUTPUT): the formats of the current
// document to choose from. IDOK with the chosen format id in `formatId`, or 0.
INT_PTR ShowFormatChoice(HWND owner, UINT dialog, int32_t* formatId);
// "Info über Tolqide" with the version and the build number; IDOK, or 0 for Escape.
INT_PTR ShowAboutDialog(HWND owner);
// Automatic saving ("AutoSave", "AutoSaveTime"); IDOK or 0.
INT_PTR ShowAutoSaveDialog(HWND owner);
// Brightness of the format colours ("ColorIntensity", 0 to 10); IDOK or 0.
INT_PTR ShowColorIntensityDialog(HWND owner);
// The page of printing (section "PageSetup"); IDOK or 0.
INT_PTR ShowPageSetupDialog(HWND owner);
// Results of the write-back question about a changed sub-diagram.
enum WriteBackAnswer : int {
  kWriteBackAll = 1,      // "Ja" with "alle gleichen Unter-Wevra-Typen ebenfalls ersetzen"
  kWriteBackThis = 2,     // "Ja"
  kWriteBackEscape = 3,
  kWriteBackNo = 4,
};
int ShowWriteBackDialog(HWND owner);
// The options of the structure tree; TRUE when at least one changed.
INT_PTR ShowTreeOptionsDialog(HWND owner);

// The properties of an OS-9 module, filled by the module builder and edited by its dialog.
struct ModuleProperties {
  int32_t permissions;    // kPermission* bits
  int32_t userId;         // 0 to 255
  int32_t group;          // 0 to 255
  int32_t stackSize;      // additional stack, 0 to kMaxStackSize
  int32_t revision;       // 0 to 255
  int32_t edition;        // 0 to 65535
  int32_t stackEditable;  // 0: the stack size is not offered
};
static_assert(sizeof(ModuleProperties) == 28);
static_assert(offsetof(ModuleProperties, stackSize) == 12);
static_assert(offsetof(ModuleProperties, stackEditable) == 24);
inline constexpr int32_t kMaxByteValue = 255;
inline constexpr int32_t kMaxEdition = 65535;
inline constexpr int32_t kMaxStackSize = 2147479551;
// IDOK with the record updated, or 0.
INT_PTR ShowModulePropertiesDialog(HWND owner, ModuleProperties* properties);

// The modeless progress of printing; "Abbruch" sets the flag and destroys the dialog.
HWND CreatePrintProgressDialog(HWND owner, volatile LONG* cancelled);

// The build number of a program file changed on the date: (years since 1900) * 365 + the
// 0-based day of the year - 35404.
int BuildNumber(int year, int dayOfYear);
// The 0-based day of the year of a date.
int DayOfYear(const SYSTEMTIME& date);
// The number in decimal with at least three digits.
std::string FormatBuildNumber(int number);
// A decimal number from 0 to `limit` typed into a field; false for anything else.
bool ParseBoundedNumber(const std::string& text, int32_t limit, int32_t* value);
