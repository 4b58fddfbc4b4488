// The builder of OS-9 modules and dynamic link modules (DLMs), for 68k and x86 targets: a
// copy of the target's stub whose module header the outside module tool "fixmod" sets, with
// the engine's application data appended and the header size patched in. For a DLM it also
// writes the C++ wrapper sources beside the target. Builders show no messages.
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "ide/core/DocumentRecord.h"
#include "ide/core/RunAndWait.h"
#include "ide/dialogs/SmallDialogs.h"

// How long one run of the module tool may take before it is ended and the build fails.
inline constexpr DWORD kModuleToolTimeout = kRunAndWaitTimeout;
// The wait between two looks at the module tool and the message queue.
inline constexpr DWORD kModuleToolPoll = kRunAndWaitPoll;

// Edits the properties over the owner: IDOK when accepted.
using ModulePropertiesEditor = INT_PTR (*)(HWND owner, ModuleProperties* properties);

struct ModuleBuildSettings {
  std::string stubFolder;  // the stubs and the module tool, ending in a backslash
  ModulePropertiesEditor editProperties = ShowModulePropertiesDialog;
  DWORD toolTimeout = kModuleToolTimeout;
};

// Build types 2 to 5.
bool IsModuleBuild(int buildType);
bool IsDlmBuild(int buildType);
// The properties a build starts from.
ModuleProperties StartModuleProperties(int buildType);
// The module tool's command lines: the five header options in their order, and the last one.
std::string ModuleToolLine(const std::string& tool, const std::string& option, const std::string& target);
std::string ModuleNameOption(const std::string& target);
std::string StackOption(int buildType, const ModuleProperties& properties);

// Rewrites each word in place with its most significant byte first.
void SwapToBigEndian(uint32_t* words, size_t count);

// 1 built, 0 failed (an existing target left as it was, a read-only one refused),
// kBuildCancelled when the properties were cancelled (the target untouched).
int BuildModule(const char* target, const DocumentRecord* document, int buildType,
                const ModuleBuildSettings& settings);
