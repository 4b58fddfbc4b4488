/*
 * Locates a compiler tool chain through a ToolChainMachine and collects its folders and options in
 * results_. DetectCompiler takes the number set by SetCompiler, lets ReadChosen pick the matching
 * reading and falls back to ReadMinGW when a tool chain is absent. The readings fill results_ step
 * by step, so the return code has to be checked before the results are used. The Hawk reading also
 * derives its options from processor_, which must be set first. SystemMachine answers the
 * questions from the real registry, search path and profile files.
 */
#include "CompilerDetection.h"

#include <windows.h>
#include <io.h>
#include <shlobj.h>

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <optional>
#include <vector>

#include "base/Handles.h"
#include "base/WinePaths.h"
#include "base/ProgramStart.h"

namespace tolq::designer::compile {

namespace {

// The local application data folder of the shell's folder ids.
constexpr int kLocalAppData = 28;
// Also given for a null buffer; it differs from -130 and -202, which GetHawkInstallDir passes on
// from ReadHawk.
constexpr int kHawkBufferTooSmall = -1;

bool EqualsIgnoringCase(const char* a, const char* b) { return lstrcmpiA(a, b) == 0; }

// A text field of the processor record: at most its bytes, also without a terminating zero.
std::string FieldText(const char (&field)[100]) { return std::string(field, strnlen(field, sizeof field)); }

// Has no data members, so one shared object can serve all detections, and each question is
// answered from the machine's state at that moment.
class SystemMachine : public ToolChainMachine {
 public:
  // Asks for the size, then reads. *text is assigned on the last step alone, so a false return
  // leaves the caller's string as it was.
  bool ReadValue(Root root, const std::string& key, const std::string& value, std::size_t limit,
                 std::string* text) override {
    HKEY opened = nullptr;
    if (RegOpenKeyExA(root == Root::kLocalMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER, key.c_str(), 0,
                      KEY_READ, &opened) != ERROR_SUCCESS)
      return false;
    UniqueRegKey keyHandle(opened);
    DWORD type = REG_NONE;
    DWORD size = 0;
    // With a null data pointer the call reports type and byte count only, so a number or binary
    // value is turned away before a buffer is made.
    if (RegQueryValueExA(keyHandle.get(), value.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ))
      return false;
    // The extra byte keeps the buffer non-empty for a value of size 0.
    std::vector<char> data(size + 1, '\0');
    // If the value has grown since the size was asked, this call fails and the value counts as
    // missing.
    if (RegQueryValueExA(keyHandle.get(), value.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data.data()),
                         &size) != ERROR_SUCCESS)
      return false;
    // Stored texts need not end with a zero: the text ends at the first one or at the data's end.
    std::string read(data.data(), strnlen(data.data(), std::min<std::size_t>(size, data.size())));
    if (type == REG_EXPAND_SZ) {
      std::vector<char> expanded(limit, '\0');
      const DWORD length = ExpandEnvironmentStringsA(read.c_str(), expanded.data(), static_cast<DWORD>(limit));
      // The returned length includes the zero: 0 means failure, more than limit means that the
      // expanded text did not fit.
      if (length == 0 || length > limit)
        return false;
      read.assign(expanded.data(), strnlen(expanded.data(), limit));
    }
    // The limit counts the zero: with 260 a text of 259 characters passes and one of 260 is
    // refused.
    if (read.size() + 1 > limit)
      return false;
    *text = std::move(read);
    return true;
  }

  // Mode 4 asks for read access; for a folder _access tests existence alone.
  bool IsAccessible(const std::string& path) override { return _access(path.c_str(), 4) == 0; }

  // The programs' one lookup: the program's folder, the system folders and the absolute
  // folders of PATH, never the current directory (where a description's folder could plant a
  // compiler).
  bool FindOnSearchPath(const std::string& file, std::string* path) override {
    const std::optional<ProgramStart> start = ProgramStartOf("\"" + file + "\"", "", SystemProgramLookup());
    // A path of 260 or more characters counts as not found, so callers can rely on it fitting
    // kDirBytes with its zero.
    if (!start || start->application.size() >= kDirBytes)
      return false;
    *path = start->application;
    return true;
  }

  bool FindHostProgram(const std::string& hostPath, std::string* path) override {
    const std::wstring dos = tolq::WinePaths().Dos(hostPath);
    if (dos.empty())
      return false;
    char narrow[kDirBytes] = {};
    // Length -1 converts the terminating zero too. A path too long for the buffer gives 0 and
    // counts as not found.
    const int length = WideCharToMultiByte(CP_ACP, 0, dos.c_str(), -1, narrow, sizeof narrow, nullptr, nullptr);
    if (length <= 0 || !IsAccessible(narrow))
      return false;
    *path = narrow;
    return true;
  }

  bool LocalAppDataFolder(std::string* folder) override {
    UniqueModule shfolder(LoadLibraryA("shfolder.dll"));
    if (!shfolder)
      return false;
    using GetFolderPath = HRESULT(WINAPI*)(HWND, int, HANDLE, DWORD, LPSTR);
    // Looking the function up at run time turns its absence into a false return. The pointer is
    // valid only while shfolder keeps the library loaded.
    auto getFolderPath =
        reinterpret_cast<GetFolderPath>(reinterpret_cast<void*>(GetProcAddress(shfolder.get(), "SHGetFolderPathA")));
    char path[MAX_PATH] = {};
    if (!getFolderPath || FAILED(getFolderPath(nullptr, kLocalAppData, nullptr, 0, path)))
      return false;
    folder->assign(path, strnlen(path, sizeof path));
    return true;
  }

  // An overlong text is cut, where ReadValue would refuse it: a limit of 5200 gives at most 5199
  // characters. The limit must be at least 1, and the file needs its full path, as Windows looks
  // for a bare name in its own folder.
  std::string ReadProfileText(const std::string& file, const std::string& section, const std::string& key,
                              std::size_t limit) override {
    std::vector<char> text(limit, '\0');
    const DWORD length = GetPrivateProfileStringA(section.c_str(), key.c_str(), "", text.data(),
                                                  static_cast<DWORD>(limit), file.c_str());
    return std::string(text.data(), std::min<std::size_t>(length, limit - 1));
  }
};

}  // namespace

// Built on the first call and kept until the program ends, so detections may hold the reference.
ToolChainMachine& SystemToolChainMachine() {
  static SystemMachine machine;
  return machine;
}

// The record starts zeroed and at most 99 characters are copied per field, so a terminating zero
// remains; longer names are cut.
HawkProcessor ProcessorRecord(const ProcessorEntry& entry) {
  HawkProcessor record{};
  entry.name.copy(record.chip, sizeof record.chip - 1);
  entry.key.copy(record.family, sizeof record.family - 1);
  return record;
}

// Each call leaves the detection set to Hawk and to that processor. ReadHawk runs directly, so
// Results().toolChain is not updated as DetectCompiler would do.
Os9ToolChainLookup MakeOs9ToolChainLookup(CompilerDetection& detection) {
  return [&detection](const ProcessorEntry& processor) {
    detection.SetCompiler(static_cast<std::int32_t>(Compiler::kHawk));
    detection.SetHawkProcessor(ProcessorRecord(processor));
    return detection.ReadHawk();
  };
}

// With vcDir "C:\VC\" the list "$(VCInstallDir)include;$(Other)lib;D:\inc" becomes
// "C:\VC\include;D:\inc". The folder must bring its own closing backslash, since none is added
// here.
std::string RewriteVsNetIncludeDirs(const std::string& list, const std::string& vcDir) {
  static constexpr char kVcMacro[] = "$(VCInstallDir)";
  std::string kept;
  bool first = true;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = list.find(';', start);
    const std::string entry = list.substr(start, end == std::string::npos ? std::string::npos : end - start);
    std::string written;
    bool keep = true;
    // Tested first because this macro also begins with "$(" and would otherwise be dropped with
    // the rest. The sizeof counts the zero, hence the minus one.
    if (entry.rfind(kVcMacro, 0) == 0)
      written = vcDir + entry.substr(sizeof kVcMacro - 1);
    else if (entry.size() < 3 || entry.rfind("$(", 0) != 0)
      written = entry;
    else
      keep = false;
    if (keep) {
      // A flag decides on the separator because empty entries are kept: ";a" must come out as
      // ";a", which a test for an empty result would turn into "a".
      if (!first)
        kept += ';';
      kept += written;
      first = false;
    }
    if (end == std::string::npos)
      break;
    start = end + 1;
  }
  // The folder can be longer than the macro it replaces, so the list may outgrow the limit it was
  // read with.
  if (kept.size() > kIncludeDirsBytes - 1)
    kept.resize(kIncludeDirsBytes - 1);
  return kept;
}

// Machine and log are kept by reference and pointer, so both must outlive the detection. Until
// SetCompiler is called the number is 0, which DetectCompiler answers with kCompilerNotFound.
CompilerDetection::CompilerDetection(ToolChainMachine& machine, DesignerLog* log) : machine_(machine), log_(log) {}

// The arguments are not checked against the format: texts must be passed as c_str().
void CompilerDetection::Log(const char* format, ...) {
  if (!log_)
    return;
  std::va_list args;
  va_start(args, format);
  log_->MessageV(format, args);
  va_end(args);
}

// The format receives the key, then the value name, so a caller's own missingFormat needs two %s
// in that order.
bool CompilerDetection::Read(Root root, const std::string& key, const std::string& value, std::size_t limit,
                             std::string* text, const char* missingFormat) {
  if (machine_.ReadValue(root, key, value, limit, text))
    return true;
  Log(missingFormat, key.c_str(), value.c_str());
  return false;
}

// A miss under the current user is not logged; a line appears only when the local machine lacks
// the value too.
bool CompilerDetection::ReadUserFirst(const std::string& key, const std::string& value, std::size_t limit,
                                      std::string* text) {
  return machine_.ReadValue(Root::kCurrentUser, key, value, limit, text) ||
         Read(Root::kLocalMachine, key, value, limit, text);
}

// The program name is appended directly, so compilerDir must already end with a backslash. Failure
// gives kCompilerNotFound, so a registered tool chain whose program is gone can still be replaced
// by MinGW.
int CompilerDetection::CompilerProgramAccessible(const char* program) {
  const std::string path = results_.compilerDir + program;
  if (results_.compilerDir.size() + 1 > kDirBytes || !machine_.IsAccessible(path)) {
    Log("Kein Zugriff auf %s", path.c_str());
    return kCompilerNotFound;
  }
  return 0;
}

int CompilerDetection::DetectCompiler() {
  // The Borland, Hawk and MinGW readings do not set this flag; without the reset it would keep an
  // earlier detection's answer.
  results_.productDirFound = false;
  results_.toolChain = compiler_;
  const int code = ReadChosen();
  // Numbers 1 to 8 without 4. MinGW itself, 9, is outside the range and so is not tried twice.
  const bool standsIn = compiler_ >= kFirstCompiler && compiler_ <= kLastCompiler &&
                        compiler_ != static_cast<std::int32_t>(Compiler::kHawk);
  // Codes such as -132 and -133 go back unchanged: the product is there, but its settings are
  // incomplete. MinGW is read last because its success overwrites the folders, and if it fails too
  // the first code is returned.
  if (code != kCompilerNotFound || !standsIn || ReadMinGW() != 0)
    return code;
  Log("MinGW steht f\xFCr den Compiler %d", compiler_);
  results_.toolChain = static_cast<std::int32_t>(Compiler::kMinGW);
  return 0;
}

int CompilerDetection::ReadChosen() {
  // Any number may be cast, as the enum has a fixed underlying type; one without a case drops to
  // the log line below the switch.
  switch (static_cast<Compiler>(compiler_)) {
    case Compiler::kDevStudio42:
      // The 4.2 choice accepts an installed 5.0 first. If that reading fails its code is dropped
      // and the 4.2 reading decides.
      return ReadMsvc50() == 0 ? 0 : ReadMsvc42();
    case Compiler::kBorland50:
      return ReadBorland();
    case Compiler::kDevStudio50:
      return ReadMsvc50();
    case Compiler::kHawk:
      return ReadHawk();
    case Compiler::kDevStudio60:
      return ReadMsvc60();
    case Compiler::kVsNet2002:
      return ReadVsNet("7.0");
    case Compiler::kVsNet2003:
      return ReadVsNet("7.1");
    case Compiler::kVs2005:
      return ReadVsNet("8.0");
    case Compiler::kMinGW:
      return ReadMinGW();
  }
  Log("Unbekannte Compilernummer %d", compiler_);
  return kCompilerNotFound;
}

int CompilerDetection::ReadMsvc42() {
  Log("Start Read_MSVC_42_CompilerDataFromRegistry");
  if (!Read(Root::kLocalMachine, "SOFTWARE\\Microsoft\\Developer\\Directories", "Install Dirs", kDirBytes,
            &results_.compilerDir))
    return kCompilerNotFound;
  if (!ReadUserFirst("SOFTWARE\\Microsoft\\Developer\\Build System\\Components\\Platforms\\Win32 (x86)\\Directories",
                     "Include Dirs", kIncludeDirsBytes, &results_.includeDirs))
    return kIncludeDirsNotFound;
  if (int code = CompilerProgramAccessible("cl.exe"))
    return code;
  Log("Read_MSVC_42_CompilerDataFromRegistry erfolgreich durchlaufen");
  return 0;
}

// The version forms the key, the name goes into the log lines alone.
int CompilerDetection::ReadDevStudio(const char* name, const std::string& version, Root installDirsRoot) {
  Log("Start Read_MSVC_%s_CompilerDataFromRegistry", name);
  const std::string root = "SOFTWARE\\Microsoft\\DevStudio\\" + version;
  // Cleared first so that a missing product does not leave the folder of an earlier reading.
  results_.compilerDir.clear();
  std::string productDir;
  results_.productDirFound =
      Read(Root::kLocalMachine, root + "\\Products\\Microsoft Visual C++", "ProductDir", kDirBytes, &productDir);
  if (!results_.productDirFound)
    return kCompilerNotFound;
  // "C:\DevStudio\VC" becomes "C:\DevStudio\VC\bin\", with the closing backslash that
  // CompilerProgramAccessible needs.
  results_.compilerDir = productDir + "\\bin\\";
  if (!Read(installDirsRoot, root + "\\Directories", "Install Dirs", kDirBytes, &results_.pathDirs))
    return kPathDirsNotFound;
  if (!ReadUserFirst(root + "\\Build System\\Components\\Platforms\\Win32 (x86)\\Directories", "Include Dirs",
                     kIncludeDirsBytes, &results_.includeDirs))
    return kIncludeDirsNotFound;
  if (int code = CompilerProgramAccessible("cl.exe"))
    return code;
  Log("Read_MSVC_%s_CompilerDataFromRegistry erfolgreich durchlaufen", name);
  return 0;
}

int CompilerDetection::ReadMsvc50() { return ReadDevStudio("50", "5.0", Root::kLocalMachine); }

// Differs from 5.0 in taking the command path folders from the current user; the product folder
// still comes from the local machine.
int CompilerDetection::ReadMsvc60() { return ReadDevStudio("60", "6.0", Root::kCurrentUser); }

// Serves 7.0, 7.1 and 8.0; the version enters both the registry key and the profile file's path.
int CompilerDetection::ReadVsNet(const std::string& version) {
  Log("Start Read_VSNET_7x_CompilerDataFromRegistry");
  const std::string root = "SOFTWARE\\Microsoft\\VisualStudio\\" + version;
  std::string productDir;
  results_.productDirFound = Read(Root::kLocalMachine, root + "\\Setup\\VC", "ProductDir", kDirBytes, &productDir);
  if (!results_.productDirFound)
    return kCompilerNotFound;
  // The rewriting joins this folder directly to the rest of an entry, so "C:\VC7" and "C:\VC7\"
  // must both give "C:\VC7\". The empty test protects back().
  const std::string vcDir = productDir.empty() || productDir.back() != '\\' ? productDir + "\\" : productDir;
  results_.compilerDir = productDir + "\\bin\\";
  if (!Read(Root::kLocalMachine, root, "InstallDir", kDirBytes, &results_.pathDirs))
    return kPathDirsNotFound;
  // A list left from an earlier reading would pass the empty test below and keep the registry from
  // being asked.
  results_.includeDirs.clear();
  std::string appData;
  if (machine_.LocalAppDataFolder(&appData))
    results_.includeDirs =
        machine_.ReadProfileText(appData + "\\Microsoft\\VisualStudio\\" + version + "\\VCComponents.dat",
                                 "VC\\VC_OBJECTS_PLATFORM_INFO\\Win32\\Directories", "Include Dirs", kIncludeDirsBytes);
  // The user's profile file takes precedence; the registry is read only when it gave no list.
  if (results_.includeDirs.empty() &&
      !Read(Root::kLocalMachine, root + "\\VC\\VC_OBJECTS_PLATFORM_INFO\\Win32\\Directories", "Include Dirs",
            kIncludeDirsBytes, &results_.includeDirs))
    return kIncludeDirsNotFound;
  results_.includeDirs = RewriteVsNetIncludeDirs(results_.includeDirs, vcDir);
  if (int code = CompilerProgramAccessible("cl.exe"))
    return code;
  Log("Read_VSNET_7x_CompilerDataFromRegistry erfolgreich durchlaufen");
  return 0;
}

// A missing include path gives kCompilerNotFound here, not kIncludeDirsNotFound, so MinGW can
// stand in for that case too.
int CompilerDetection::ReadBorland() {
  Log("Start Read_BC_CompilerDataFromRegistry");
  static constexpr const char* kKey = "SOFTWARE\\Borland\\Borland C++\\5.0";
  static constexpr const char* kMissing = "Registry-Eintrag <%s><%s> nicht gefunden";
  std::string root;
  if (!Read(Root::kLocalMachine, kKey, "BCRoot Path", kDirBytes, &root, kMissing))
    return kCompilerNotFound;
  results_.compilerDir = root + "\\BIN\\";
  Log("Install-Dir = %s", results_.compilerDir.c_str());
  if (!Read(Root::kLocalMachine, kKey, "Include Path", kIncludeDirsBytes, &results_.includeDirs, kMissing))
    return kCompilerNotFound;
  if (int code = CompilerProgramAccessible("bcc32.exe"))
    return code;
  Log("Read_BC_CompilerDataFromRegistry erfolgreich durchlaufen");
  return 0;
}

// Works from the place of xcc.exe on the search path, then derives target and chip from
// processor_.
int CompilerDetection::ReadHawk() {
  Log("Start ReadHawkCompilerDataFromRegistry");
  std::string xcc;
  if (!machine_.FindOnSearchPath("xcc.exe", &xcc)) {
    Log("xcc.exe nicht im Pfad gefunden!");
    return kCompilerNotFound;
  }
  // Capitals make the search for "\DOS\BIN" independent of the path's spelling; the installation
  // folder is therefore stored in capitals.
  CharUpperBuffA(xcc.data(), static_cast<DWORD>(xcc.size()));
  std::string installDir = xcc.substr(0, xcc.find_last_of('\\') + 1);
  // "C:\HAWK\DOS\BIN\XCC.EXE" gives "C:\HAWK". A path without that part, such as
  // "C:\TOOLS\XCC.EXE", keeps its whole folder "C:\TOOLS\".
  if (const std::size_t dosBin = installDir.find("\\DOS\\BIN"); dosBin != std::string::npos)
    installDir.resize(dosBin);
  results_.compilerDir = installDir;
  Log("Hawk-InstallDir = %s", installDir.c_str());
  const std::string family = FieldText(processor_.family);
  const std::string chip = FieldText(processor_.chip);
  const bool x86 = EqualsIgnoringCase(family.c_str(), "x86");
  if (EqualsIgnoringCase(family.c_str(), "68K")) {
    results_.hawkTarget = "OSK";
  } else if (x86) {
    results_.hawkTarget = "OS9K";
  } else {
    // compilerDir is already set at this point, while target and chip still hold what an earlier
    // reading left.
    Log("Unbekannte Chipsatzfamilie!");
    return kUnknownChipFamily;
  }
  Log("Hawk-Compiler-Option-TargetOS = %s", results_.hawkTarget.c_str());
  // Only the Pentium of the x86 family is renamed; other chip names pass through as the record
  // spells them.
  results_.hawkChip = x86 && EqualsIgnoringCase(chip.c_str(), "Pentium") ? "P5" : chip;
  Log("Hawk-Compiler-Option-Chip = %s", results_.hawkChip.c_str());
  Log("ReadHawkCompilerDataFromRegistry erfolgreich durchlaufen");
  return 0;
}

// Both programs are looked up before results_ is touched, so a failed try leaves the chosen tool
// chain's findings in place.
int CompilerDetection::ReadMinGW() {
  Log("Start ReadMinGWCompilerData");
  std::string runner, compiler;
  if (!machine_.FindOnSearchPath(kMinGWRunner, &runner)) {
    Log("%s nicht gefunden!", kMinGWRunner);
    return kCompilerNotFound;
  }
  if (!machine_.FindHostProgram(kMinGWCompiler, &compiler)) {
    Log("%s nicht gefunden!", kMinGWCompiler);
    return kCompilerNotFound;
  }
  results_.compilerDir = runner.substr(0, runner.find_last_of('\\') + 1);
  results_.hostCompiler = compiler;
  // Drops folders that a failed reading of the chosen tool chain may have left, so they do not mix
  // with MinGW's.
  results_.pathDirs.clear();
  results_.includeDirs.clear();
  Log("MinGW-Compiler = %s", compiler.c_str());
  Log("ReadMinGWCompilerData erfolgreich durchlaufen");
  return 0;
}

int CompilerDetection::GetHawkInstallDir(char* buffer, std::size_t size) {
  // An unknown chip family ends here with -202 and an untouched buffer, although the folder was
  // found.
  if (int code = ReadHawk())
    return code;
  const std::string& dir = results_.compilerDir;
  if (!buffer || dir.size() >= size)
    return kHawkBufferTooSmall;
  std::memcpy(buffer, dir.c_str(), dir.size() + 1);
  return 0;
}

// Leaves results_ alone. For the registry tool chains the value's presence is enough, no file is
// checked; an unknown number matches no row and gives false.
bool CompilerDetection::IsIDEInstalled(std::int32_t number) {
  Log("Start IsIDEInstalled");
  struct Check {
    Compiler compiler;
    const char* key;
    const char* value;
  };
  // The keys as the readings name them (without a closing backslash).
  static constexpr Check kChecks[] = {
      {Compiler::kDevStudio42, "SOFTWARE\\Microsoft\\Developer\\Directories", "Install Dirs"},
      {Compiler::kBorland50, "SOFTWARE\\Borland\\Borland C++\\5.0", "BCRoot Path"},
      {Compiler::kDevStudio50, "SOFTWARE\\Microsoft\\DevStudio\\5.0\\Products\\Microsoft Visual C++", "ProductDir"},
      {Compiler::kDevStudio60, "SOFTWARE\\Microsoft\\DevStudio\\6.0\\Products\\Microsoft Visual C++", "ProductDir"},
      {Compiler::kVsNet2002, "SOFTWARE\\Microsoft\\VisualStudio\\7.0\\Setup\\VC", "ProductDir"},
      {Compiler::kVsNet2003, "SOFTWARE\\Microsoft\\VisualStudio\\7.1\\Setup\\VC", "ProductDir"},
      {Compiler::kVs2005, "SOFTWARE\\Microsoft\\VisualStudio\\8.0\\Setup\\VC", "ProductDir"},
  };
  bool installed = false;
  std::string ignored;
  if (number == static_cast<std::int32_t>(Compiler::kHawk)) {
    // Asks for the environment's program, whereas ReadHawk looks for xcc.exe, so the two answers
    // can differ.
    installed = machine_.FindOnSearchPath("mwhawk.exe", &ignored);
  } else if (number == static_cast<std::int32_t>(Compiler::kMinGW)) {
    installed = machine_.FindOnSearchPath(kMinGWRunner, &ignored) && machine_.FindHostProgram(kMinGWCompiler, &ignored);
  } else {
    for (const Check& check : kChecks) {
      if (static_cast<std::int32_t>(check.compiler) == number)
        installed = machine_.ReadValue(Root::kLocalMachine, check.key, check.value, kIdeCheckBytes, &ignored);
    }
  }
  // The literal is split because a hex escape takes in all hex digits after it, and "c" is one.
  Log("Ende IsIDEInstalled - R\xFC" "ckgabewert = %d", installed ? 1 : 0);
  return installed;
}

// An unknown or empty family gives false without a search.
bool CompilerDetection::IsHawkBackendAvailable(const std::string& family) {
  std::string ignored;
  if (EqualsIgnoringCase(family.c_str(), "68k"))
    return machine_.FindOnSearchPath("be68k.exe", &ignored);
  if (EqualsIgnoringCase(family.c_str(), "x86"))
    return machine_.FindOnSearchPath("be386.exe", &ignored);
  return false;
}

}  // namespace tolq::designer::compile
