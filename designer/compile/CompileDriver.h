// Compiling one generated module with the chosen tool chain: detection, the compile batch
// "modand.bat" in the work directory, its hidden run (the designer's window messages keep
// flowing while it waits) and the scan of the compiler's output "TolqError.txt" for error
// lines.
//
// The batch never carries a text that the command processor would interpret: a folder or file
// name holding one of % & | < > ^ " ! or a control character (a line end would start a command
// of its own) refuses the compile before anything is made or written (a damaged or hand-made
// description could otherwise run commands), and every path of a compile line is quoted. The
// OS-9 options, which stand unquoted, hold letters, digits and "_" only.
#pragma once
#include <optional>
#include <string>
#include <utility>

#include "CompilerDetection.h"
#include "GenerationRun.h"

namespace tolq::designer::compile {

inline constexpr const char* kBatchName = "modand.bat";
inline constexpr const char* kCompilerOutputName = "TolqError.txt";

// The characters a text of the batch may not hold, besides the control characters (below 0x20).
inline constexpr const char* kBatchSpecialCharacters = "%&|<>^\"!";
bool IsBatchSafe(const std::string& text);
// An option written without quotes: not empty, letters, digits and "_" only.
bool IsPlainOption(const std::string& text);

// What a compile line is made of besides the detection results.
struct BatchSetting {
  std::int32_t compiler = 0;
  DetectionResults detection;
  std::string workDir;
  bool quotedCommandPath = false;  // Windows 95, 98 and Me quote the command path
  // Borland in the internal mode: the developers' header folders (DIDEVARAVOZ, SORVASYSHEADER)
  // when both are set.
  std::optional<std::pair<std::string, std::string>> developerHeaders;
};

struct BatchFiles {
  std::string includeFolder;
  std::string source;
  std::string object;
  std::string output;
};

// The tool chain's name in the log line before its batch is written ("BC", "Hawk", "MinGW",
// "MSVC"), or null for a number outside 1 to 9.
const char* BatchToolChainName(std::int32_t compiler);
// The whole batch text ("@echo off" and the compile line, "\n" line ends): 0, or
// kUnknownCompiler for a number outside 1 to 9.
int WriteCompileBatch(const BatchSetting& setting, const BatchFiles& files, std::string& text);
// The compile lines of the four tool chains (without "@echo off").
std::string WriteMsvcCompileBatch(const BatchSetting& setting, const BatchFiles& files);
std::string WriteBorlandCompileBatch(const BatchSetting& setting, const BatchFiles& files);
std::string WriteHawkCompileBatch(const BatchSetting& setting, const BatchFiles& files);
// MinGW: the runner beside the designer with the cross compiler, the work directory and the
// include folder as include folders, the language of the generated code (C++20 with the
// Microsoft extensions it uses), the source and the object; the runner passes the compiler's
// messages to its standard output.
std::string WriteMinGWCompileBatch(const BatchSetting& setting, const BatchFiles& files);

// The first text of the batch that is not batch-safe (an unquoted option: not plain); none:
// nullopt. FirstUnsafeFileText looks at the texts a compile is given, before detection.
std::optional<std::string> FirstUnsafeBatchText(const BatchSetting& setting, const BatchFiles& files);
std::optional<std::string> FirstUnsafeFileText(const std::string& workDir, const BatchFiles& files);

// Scans the compiler's output for an error line (one holding " error ", "Error ",
// "abort/error" or "_ucc_err"; with MinGW also ": error: " and ": fatal error: ", the marks of
// its messages; case-sensitive): 0, kCompileError, or -4 when the file cannot be opened. Any
// length, any bytes.
int ScanCompilerOutput(const std::string& path, std::int32_t compiler = 0);

class CompileDriver {
 public:
  explicit CompileDriver(CompilerDetection& detection) : detection_(detection) {}

  CompilerDetection& Detection() { return detection_; }

  // Compiles `source` into `object` with the detection's compiler number; the compiler's
  // output goes to `outputFolder`\TolqError.txt, kept when it names an error. 0,
  // kCompilerNotFound (a text not batch-safe; nothing made), -7 (object folder not made), a
  // detection code, kCompilerNotFound (a detected text not batch-safe), -3 (batch
  // not created, listed as failed), -5 (batch not written whole; nothing run), kCompileError
  // (not started, a non-zero exit code or an error line) or -4 (output not readable).
  // The run gives the work directory, the log, the internal mode and the failed-file list.
  int CompileFile(generate::GenerationRun& run, const std::string& outputFolder, const std::string& includeFolder, const std::string& source,
                  const std::string& object);

 private:
  BatchSetting Setting(const generate::GenerationRun& run) const;

  CompilerDetection& detection_;
};

}  // namespace tolq::designer::compile
