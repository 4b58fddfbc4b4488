#include "ide/builders/ModuleBuilder.h"

#include <cstdio>

#include "base/FileReplacement.h"
#include "base/Handles.h"
#include "ide/builders/ApplicationBuilder.h"
#include "ide/builders/DlmSources.h"
#include "ide/core/IdeRes.h"
#include "ide/run/EnginePump.h"

namespace {

constexpr const char* kModuleTool = "fixmod";
constexpr int32_t kStartPermissions = 0x555;
constexpr int32_t kStartGroup = 1;
constexpr int32_t kStackBase = 4096;
constexpr size_t kHeaderSizeOffset = 4;

struct StubOfType {
  int buildType;
  const char* file;
};
constexpr StubOfType kModuleStubs[] = {
    {kBuildModule68k, "mod68k.stu"},
    {kBuildModuleX86, "modx86.stu"},
    {kBuildDlm68k, "dlm68k.stu"},
    {kBuildDlmX86, "dlmx86.stu"},
};

bool Is68k(int buildType) { return buildType == kBuildModule68k || buildType == kBuildDlm68k; }

// The tool sets the header whatever it answers: only a run that never started or had to be
// ended counts against the build, never the tool's own exit code.
bool ToolRan(ToolRun run) { return run == ToolRun::kDone || run == ToolRun::kFailed; }

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

std::string Printed(const char* format, int value) {
  char text[32];
  snprintf(text, sizeof text, format, value);
  return text;
}

// Patches the file size + 4 in at offset 4 and appends four zero bytes; a target that cannot
// be opened is left as it is.
void WriteHeaderSize(const char* target, int buildType) {
  tolq::UniqueFile file(CreateFileA(target, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  if (!file)
    return;
  const DWORD size = GetFileSize(file.get(), nullptr);
  if (size == INVALID_FILE_SIZE)
    return;
  uint32_t header = size + 4;
  if (Is68k(buildType))
    SwapToBigEndian(&header, 1);
  DWORD written = 0;
  if (SetFilePointer(file.get(), kHeaderSizeOffset, nullptr, FILE_BEGIN) != kHeaderSizeOffset ||
      !WriteFile(file.get(), &header, sizeof header, &written, nullptr))
    return;
  const uint32_t zero = 0;
  if (SetFilePointer(file.get(), 0, nullptr, FILE_END) != INVALID_SET_FILE_POINTER)
    WriteFile(file.get(), &zero, sizeof zero, &written, nullptr);
}

}  // namespace

bool IsModuleBuild(int buildType) { return buildType >= kBuildModule68k && buildType <= kBuildDlmX86; }

bool IsDlmBuild(int buildType) { return buildType == kBuildDlm68k || buildType == kBuildDlmX86; }

ModuleProperties StartModuleProperties(int buildType) {
  ModuleProperties properties{};
  properties.permissions = kStartPermissions;
  properties.userId = 0;
  properties.group = kStartGroup;
  properties.stackSize = 0;
  properties.revision = 1;
  properties.edition = 1;
  properties.stackEditable = IsDlmBuild(buildType) ? 0 : 1;
  return properties;
}

std::string ModuleToolLine(const std::string& tool, const std::string& option, const std::string& target) {
  return Quoted(tool) + " " + option + " " + Quoted(target);
}

std::string ModuleNameOption(const std::string& target) {
  const size_t slash = target.find_last_of("\\/");
  const std::string file = slash == std::string::npos ? target : target.substr(slash + 1);
  // A name with a blank stays one argument of the tool.
  return "-un=" + (file.find_first_of(" \t") == std::string::npos ? file : Quoted(file));
}

std::string StackOption(int buildType, const ModuleProperties& properties) {
  if (IsDlmBuild(buildType))
    return "-us=4";
  // The dialog keeps the additional stack at most 2147479551, so the sum fits.
  return Printed("-us=%d", properties.stackSize + kStackBase);
}

void SwapToBigEndian(uint32_t* words, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const uint32_t word = words[i];
    unsigned char* bytes = reinterpret_cast<unsigned char*>(&words[i]);
    bytes[0] = static_cast<unsigned char>(word >> 24);
    bytes[1] = static_cast<unsigned char>(word >> 16);
    bytes[2] = static_cast<unsigned char>(word >> 8);
    bytes[3] = static_cast<unsigned char>(word);
  }
}

int BuildModule(const char* target, const DocumentRecord* document, int buildType,
                const ModuleBuildSettings& settings) {
  const StubOfType* stub = nullptr;
  for (const StubOfType& entry : kModuleStubs)
    if (entry.buildType == buildType)
      stub = &entry;
  if (!target || !*target || !stub)
    return 0;
  ModuleProperties properties = StartModuleProperties(buildType);
  if (settings.editProperties && settings.editProperties(GetActiveWindow(), &properties) != IDOK)
    return kBuildCancelled;

  const std::string stubPath = settings.stubFolder + stub->file;
  // Made beside the target and moved over it after the last step: a failed build leaves an
  // existing module as it was; a read-only one is refused, never made writable. The module's
  // name is the target's, whatever the file being made is called.
  tolq::FileReplacement file(target);
  if (!file.Ready())
    return 0;
  const char* made = file.Path().c_str();
  if (!CopyFileA(stubPath.c_str(), made, FALSE))
    return 0;
  MakeWritable(made);

  const std::string tool = settings.stubFolder + kModuleTool;
  const std::string headerOptions[] = {
      ModuleNameOption(target),
      Printed("-ue=%d", properties.edition),
      Printed("-up=%x", properties.permissions),
      Printed("-uo=%d", properties.group) + Printed(".%d", properties.userId),
      Printed("-ua=80%02x", properties.revision),
  };
  // Engine ticks would run diagram cycles inside the waits for the tool: the pump holds still.
  for (const std::string& option : headerOptions)
    if (!ToolRan(RunAndWait(ModuleToolLine(tool, option, made), settings.toolTimeout, &Pump())))
      return 0;
  if (WriteApplicationData(made, document, IDS_PROGRESS_BUILD) != ENGINE_OK)
    return 0;
  WriteHeaderSize(made, buildType);
  if (!ToolRan(RunAndWait(ModuleToolLine(tool, StackOption(buildType, properties), made), settings.toolTimeout,
                          &Pump())))
    return 0;
  if (!file.Commit())
    return 0;
  if (IsDlmBuild(buildType))
    GenerateDlmSources(document, target);
  return 1;
}
