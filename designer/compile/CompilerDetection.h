// Finding the chosen compiler tool chain on the machine before a generated module is
// compiled: its compiler folder, the folders for the command path, the standard include
// folders and, for the OS-9 tool chain, the target options of the processor being built.
// The tool chains are outside programs found through their registry keys or the search path;
// the MinGW cross compiler of the machine that Wine runs on is found by its path there and
// stands in for a Microsoft or Borland tool chain that is not installed;
// what detection reads of the machine goes through ToolChainMachine, so that the readings are
// checked against fixed machines as well as against the real registry.
//
// Every step writes a line to the designer's log.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "DesignerServices.h"
#include "DllDesc.h"

namespace tolq::designer::compile {

// The compiler numbers of a library description.
enum class Compiler : std::int32_t {
  kDevStudio42 = 1,
  kBorland50 = 2,
  kDevStudio50 = 3,
  kHawk = 4,
  kDevStudio60 = 5,
  kVsNet2002 = 6,
  kVsNet2003 = 7,
  kVs2005 = 8,
  // The platform's own tool chain (not in the library data dialog's choice).
  kMinGW = 9,
};
inline constexpr std::int32_t kFirstCompiler = 1;
// The last of the tool chains a library description chooses from.
inline constexpr std::int32_t kLastCompiler = 8;

// The MinGW cross compiler by its path on the machine that Wine runs on, and the program
// beside the designer that runs it for the compile batch (Wine starts a Unix program through
// CreateProcess but gives no process to wait for).
inline constexpr const char* kMinGWCompiler = "/usr/bin/i686-w64-mingw32-g++";
inline constexpr const char* kMinGWRunner = "TolqMinGW.exe";

// Result codes of detection and the compile driver.
inline constexpr int kCompilerNotFound = -130;
inline constexpr int kCompileError = -131;
inline constexpr int kPathDirsNotFound = -132;
inline constexpr int kIncludeDirsNotFound = -133;
inline constexpr int kUnknownCompiler = -134;
inline constexpr int kUnknownChipFamily = -202;

// Buffer sizes of the readings (a text fits with its terminating zero).
inline constexpr std::size_t kDirBytes = 260;
inline constexpr std::size_t kIncludeDirsBytes = 5200;
inline constexpr std::size_t kIdeCheckBytes = 256;
inline constexpr std::size_t kHawkOptionBytes = 100;

// What detection reads of the machine.
class ToolChainMachine {
 public:
  enum class Root { kLocalMachine, kCurrentUser };
  virtual ~ToolChainMachine() = default;
  // A text value of at most `limit` bytes with its zero (REG_SZ, or REG_EXPAND_SZ with its
  // references expanded); false when the key or value is missing, not a text or too long.
  virtual bool ReadValue(Root root, const std::string& key, const std::string& value, std::size_t limit,
                         std::string* text) = 0;
  // Whether the file exists and may be read.
  virtual bool IsAccessible(const std::string& path) = 0;
  // The full path of a program found by the programs' lookup (its own folder, the system
  // folders, the absolute folders of PATH; never the current directory), shorter than
  // kDirBytes; false when not found.
  virtual bool FindOnSearchPath(const std::string& file, std::string* path) = 0;
  // A program of the machine that Wine runs on, by its path there: the path under which this
  // program reads it (Wine's drive mapping), shorter than kDirBytes, when it exists and may be
  // read; false outside Wine.
  virtual bool FindHostProgram(const std::string& hostPath, std::string* path) = 0;
  // The user's local application data folder ("shfolder.dll"); false when it is not known.
  virtual bool LocalAppDataFolder(std::string* folder) = 0;
  // A key of a profile file, empty when missing; at most `limit` bytes with the zero.
  virtual std::string ReadProfileText(const std::string& file, const std::string& section, const std::string& key,
                                      std::size_t limit) = 0;
};

// The machine the program runs on.
ToolChainMachine& SystemToolChainMachine();

// The OS-9 processor being built: chip name and chip family.
struct HawkProcessor {
  char chip[100];
  char family[100];
};
static_assert(sizeof(HawkProcessor) == 200);

// The results of the last detection (each detection overwrites them; a detection that fails
// part-way leaves what it had already found).
struct DetectionResults {
  std::string compilerDir;     // ends with a backslash; Hawk: the installation folder
  std::string pathDirs;        // for the command path of the batch
  std::string includeDirs;     // ';'-separated
  bool productDirFound = false;  // the last 5.0, 6.0 or .NET reading found its product folder
  std::string hawkTarget;      // "OSK" or "OS9K"
  std::string hawkChip;
  // The tool chain whose batch is written: the chosen one, or kMinGW standing in for it.
  std::int32_t toolChain = 0;
  std::string hostCompiler;    // MinGW: the cross compiler as this program names it
};

class CompilerDetection {
 public:
  // `log` may be null.
  explicit CompilerDetection(ToolChainMachine& machine, DesignerLog* log = nullptr);

  void SetCompiler(std::int32_t number) { compiler_ = number; }
  std::int32_t CompilerNumber() const { return compiler_; }
  void SetHawkProcessor(const HawkProcessor& processor) { processor_ = processor; }
  const HawkProcessor& Processor() const { return processor_; }
  const DetectionResults& Results() const { return results_; }

  // Clears the product-folder flag and runs the reading of the compiler number; a number
  // outside 1 to 9 gives kCompilerNotFound. When a Microsoft or Borland tool chain is not
  // found (kCompilerNotFound) and MinGW is, MinGW stands in for it (Results().toolChain).
  int DetectCompiler();

  int ReadMsvc42();
  int ReadMsvc50();
  int ReadMsvc60();
  int ReadVsNet(const std::string& version);
  int ReadBorland();
  int ReadHawk();
  // MinGW: its runner found by the programs' lookup (beside the designer) and the cross
  // compiler on the machine that Wine runs on; the compiler folder is the runner's.
  int ReadMinGW();

  // Runs the Hawk reading and copies the installation folder into the buffer: 0, -1 when it
  // does not fit (its length is `size` or more), or the reading's code.
  int GetHawkInstallDir(char* buffer, std::size_t size);
  bool IsIDEInstalled(std::int32_t number);
  bool IsHawkBackendAvailable(const std::string& family);

 private:
  using Root = ToolChainMachine::Root;
  // Reads a value and logs it as missing.
  bool Read(Root root, const std::string& key, const std::string& value, std::size_t limit, std::string* text,
            const char* missingFormat = "Registry-Eintrag <%s> <%s> nicht gefunden");
  // The current user first, then the local machine.
  bool ReadUserFirst(const std::string& key, const std::string& value, std::size_t limit, std::string* text);
  int ReadDevStudio(const char* name, const std::string& version, Root installDirsRoot);
  int ReadChosen();
  int CompilerProgramAccessible(const char* program);
  void Log(const char* format, ...);

  ToolChainMachine& machine_;
  DesignerLog* log_;
  std::int32_t compiler_ = 0;
  HawkProcessor processor_{};
  DetectionResults results_;
};

// The processor record of a document's OS-9 processor entry (its name is the chip, its key the
// family).
HawkProcessor ProcessorRecord(const ProcessorEntry& entry);

// The OS-9 tool chain of a processor entry, for the check after a document was read: the
// detection set to the Hawk tool chain and the processor, then its Hawk reading (0, -130 or
// -202). The detection must outlive the lookup.
Os9ToolChainLookup MakeOs9ToolChainLookup(CompilerDetection& detection);

// The .NET include list rewritten with the VC folder: an entry beginning "$(VCInstallDir)"
// becomes the folder followed by the rest of the entry, an entry shorter than 3 characters or
// not beginning "$(" stays, any other macro entry is dropped; at most 5199 characters.
std::string RewriteVsNetIncludeDirs(const std::string& list, const std::string& vcDir);

}  // namespace tolq::designer::compile
