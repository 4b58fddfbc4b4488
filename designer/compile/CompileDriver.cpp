/*
 * Compiles one source file by writing a batch file for the detected tool chain, running it and
 * searching the compiler's output for error marks. CompileFile leads through the steps: it checks
 * the given paths, makes the object folder, runs detection, collects a BatchSetting, checks the
 * detected texts, then writes, runs and scans. The Write...CompileBatch functions only quote their
 * values and escape nothing else, so the FirstUnsafe... checks have to pass before a batch is
 * written.
 */
#include "CompileDriver.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "base/Handles.h"
#include "ide/core/RunAndWait.h"

namespace tolq::designer::compile {

namespace {

using generate::kCannotWrite;
using generate::kFolderNotCreated;
using generate::kShortWrite;
constexpr int kCannotRead = -4;

// A value in double quotes as a program's command line reads it back: backslashes before the
// closing quote are doubled, so that the quote still closes the value.
std::string Quoted(const std::string& text) {
  std::size_t trailing = 0;
  while (trailing < text.size() && text[text.size() - 1 - trailing] == '\\')
    ++trailing;
  return "\"" + text + std::string(trailing, '\\') + "\"";
}

// The entries of a ';'-separated list, empty ones included.
std::vector<std::string> SplitList(const std::string& list) {
  // "a;;b" gives "a", "" and "b"; an empty list gives one empty entry, so the result never has
  // zero entries.
  std::vector<std::string> entries;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = list.find(';', start);
    entries.push_back(list.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos)
      return entries;
    start = end + 1;
  }
}

// The folder keeps its trailing backslash: C:\out\m.obj gives C:\out\. A bare file name gives an
// empty string.
std::string DriveAndFolder(const std::string& path) {
  char drive[_MAX_DRIVE] = {}, dir[_MAX_DIR] = {};
  _splitpath_s(path.c_str(), drive, sizeof drive, dir, sizeof dir, nullptr, 0, nullptr, 0);
  return std::string(drive) + dir;
}

std::string NameAndExtension(const std::string& path) {
  char name[_MAX_FNAME] = {}, ext[_MAX_EXT] = {};
  _splitpath_s(path.c_str(), nullptr, 0, nullptr, 0, name, sizeof name, ext, sizeof ext);
  return std::string(name) + ext;
}

bool IsWindows9x() {
  OSVERSIONINFOA version{};
  version.dwOSVersionInfoSize = sizeof version;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  // A failed query counts as not Windows 9x, which selects the unquoted path line.
  const bool known = GetVersionExA(&version);
#pragma GCC diagnostic pop
  return known && version.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS;
}

std::optional<std::string> EnvironmentValue(const char* name) {
  // The first call returns the size with the terminator, the second the length without it. A
  // result of length or more means the value grew between the calls. A variable set to an empty
  // text yields 0 in the second call and so counts as not set.
  const DWORD length = GetEnvironmentVariableA(name, nullptr, 0);
  if (length == 0)
    return std::nullopt;
  std::vector<char> value(length, '\0');
  const DWORD written = GetEnvironmentVariableA(name, value.data(), length);
  if (written == 0 || written >= length)
    return std::nullopt;
  return std::string(value.data(), written);
}

// Excludes Borland and Hawk from the number range but does not look at kMinGW; the callers here
// deal with that number before they ask.
bool IsMicrosoftCompiler(std::int32_t compiler) {
  return compiler >= kFirstCompiler && compiler <= kLastCompiler &&
         compiler != static_cast<std::int32_t>(Compiler::kBorland50) &&
         compiler != static_cast<std::int32_t>(Compiler::kHawk);
}

}  // namespace

bool IsBatchSafe(const std::string& text) {
  constexpr unsigned char kFirstPrintable = 0x20;
  // The cast matters for letters beyond ASCII: as a signed char the byte 0xE4 would be -28 and
  // count as a control character, while unsigned it is 228 and passes. An empty text passes too.
  return text.find_first_of(kBatchSpecialCharacters) == std::string::npos &&
         std::none_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < kFirstPrintable; });
}

bool IsPlainOption(const std::string& text) {
  // Spelled-out ASCII ranges keep the result independent of the locale. Empty is refused because
  // the option would be left without a value.
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
  });
}

std::string WriteMsvcCompileBatch(const BatchSetting& setting, const BatchFiles& files) {
  const DetectionResults& found = setting.detection;
  std::string line;
  // The path line is written only when the product folder was found. Its %PATH% is meant to be
  // expanded by the command processor, which is also why the inserted folders may not contain a
  // percent sign themselves.
  if (found.productDirFound) {
    line += "path=";
    if (setting.quotedCommandPath)
      line += "\"" + found.pathDirs + "\";\"%PATH%\"\n";
    else
      line += found.pathDirs + ";%PATH%\n";
  }
  // "cl" is appended directly, so compilerDir has to end in its own separator here; the Hawk line
  // adds a backslash itself.
  line += Quoted(found.compilerDir + "cl");
  line += " /I" + Quoted(setting.workDir);
  line += " /I" + Quoted(files.includeFolder);
  for (const std::string& entry : SplitList(found.includeDirs))
    line += " /I" + Quoted(entry);
  line += " /MT /Zp8 /Gd /GR";
  line += " /c " + Quoted(files.source);
  line += " /Fo" + Quoted(files.object);
  line += " > " + Quoted(files.output) + "\n";
  return line;
}

std::string WriteBorlandCompileBatch(const BatchSetting& setting, const BatchFiles& files) {
  const DetectionResults& found = setting.detection;
  std::string line = Quoted(found.compilerDir + "bcc32");
  // One -I takes all folders, joined by semicolons outside the quotes; includeDirs goes in as a
  // single quoted value, not split as for MSVC.
  line += " -I" + Quoted(found.includeDirs) + ";" + Quoted(files.includeFolder);
  // The two developer folders take the place of the work directory; they are not added to it.
  if (setting.developerHeaders)
    line += ";" + Quoted(setting.developerHeaders->first) + ";" + Quoted(setting.developerHeaders->second);
  else
    line += ";" + Quoted(setting.workDir);
  line += " -c -Vmd -a8 -pc, -p- -RT -w-par -w-use -w-aus";
  line += " -o" + Quoted(files.object);
  line += " " + Quoted(files.source);
  line += " > " + Quoted(files.output) + "\n";
  return line;
}

std::string WriteHawkCompileBatch(const BatchSetting& setting, const BatchFiles& files) {
  const DetectionResults& found = setting.detection;
  std::string line = Quoted(found.compilerDir + "\\DOS\\bin\\xcc");
  line += " " + Quoted(files.source);
  line += " -efe=" + Quoted(DriveAndFolder(files.object));
  line += " -fd=" + Quoted(NameAndExtension(files.object));
  line += " -qp -a=warn -qt=none -qnx";
  // Target and chip stand without quotes, so they must pass IsPlainOption, which is stricter than
  // IsBatchSafe.
  line += " -to=" + found.hawkTarget;
  line += " -tp=" + found.hawkChip + ",ld";
  line += " -d=_OS9BASED";
  line += " -v=" + Quoted(setting.workDir);
  line += " -v=" + Quoted(files.includeFolder);
  line += " -r -o=7 -j";
  line += " -mw=" + Quoted(found.compilerDir);
  line += " > " + Quoted(files.output) + "\n";
  return line;
}

std::string WriteMinGWCompileBatch(const BatchSetting& setting, const BatchFiles& files) {
  const DetectionResults& found = setting.detection;
  // The runner is the program started; the compiler is its first argument and the options follow.
  std::string line = Quoted(found.compilerDir + kMinGWRunner) + " " + Quoted(found.hostCompiler);
  line += " -c -std=c++20 -fms-extensions -O2";
  line += " -I" + Quoted(setting.workDir);
  line += " -I" + Quoted(files.includeFolder);
  line += " " + Quoted(files.source);
  line += " -o " + Quoted(files.object);
  line += " > " + Quoted(files.output) + "\n";
  return line;
}

const char* BatchToolChainName(std::int32_t compiler) {
  if (compiler == static_cast<std::int32_t>(Compiler::kMinGW))
    return "MinGW";
  if (compiler == static_cast<std::int32_t>(Compiler::kBorland50))
    return "BC";
  if (compiler == static_cast<std::int32_t>(Compiler::kHawk))
    return "Hawk";
  return IsMicrosoftCompiler(compiler) ? "MSVC" : nullptr;
}

// For an unknown number the text already holds the "@echo off" line, so use it only when the
// result is 0.
int WriteCompileBatch(const BatchSetting& setting, const BatchFiles& files, std::string& text) {
  text = "@echo off\n";
  if (setting.compiler == static_cast<std::int32_t>(Compiler::kBorland50))
    text += WriteBorlandCompileBatch(setting, files);
  else if (setting.compiler == static_cast<std::int32_t>(Compiler::kHawk))
    text += WriteHawkCompileBatch(setting, files);
  else if (setting.compiler == static_cast<std::int32_t>(Compiler::kMinGW))
    text += WriteMinGWCompileBatch(setting, files);
  else if (IsMicrosoftCompiler(setting.compiler))
    text += WriteMsvcCompileBatch(setting, files);
  else
    return kUnknownCompiler;
  return 0;
}

std::optional<std::string> FirstUnsafeFileText(const std::string& workDir, const BatchFiles& files) {
  for (const std::string* text : {&workDir, &files.includeFolder, &files.source, &files.object, &files.output}) {
    if (!IsBatchSafe(*text))
      return *text;
  }
  return std::nullopt;
}

// Checks the texts that the chosen tool chain's line really uses, and pathDirs only when the path
// line will be written. A new value in one of the Write...CompileBatch functions needs its check
// here as well. The text returned is the first one refused, which CompileFile puts in the log.
std::optional<std::string> FirstUnsafeBatchText(const BatchSetting& setting, const BatchFiles& files) {
  if (std::optional<std::string> unsafe = FirstUnsafeFileText(setting.workDir, files))
    return unsafe;
  const DetectionResults& found = setting.detection;
  std::vector<const std::string*> texts = {&found.compilerDir};
  if (setting.compiler == static_cast<std::int32_t>(Compiler::kMinGW)) {
    texts.push_back(&found.hostCompiler);
  } else if (setting.compiler == static_cast<std::int32_t>(Compiler::kHawk)) {
    for (const std::string* option : {&found.hawkTarget, &found.hawkChip}) {
      if (!IsPlainOption(*option))
        return *option;
    }
  } else {
    texts.push_back(&found.includeDirs);
    if (found.productDirFound && IsMicrosoftCompiler(setting.compiler))
      texts.push_back(&found.pathDirs);
    if (setting.developerHeaders)
      texts.insert(texts.end(), {&setting.developerHeaders->first, &setting.developerHeaders->second});
  }
  for (const std::string* text : texts) {
    if (!IsBatchSafe(*text))
      return *text;
  }
  return std::nullopt;
}

int ScanCompilerOutput(const std::string& path, std::int32_t compiler) {
  UniqueFile file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file)
    return kCannotRead;
  // No error mark holds a line end, so a mark found anywhere in the bytes lies within one line;
  // the pieces overlap by the longest mark's length less one, so that no mark is split.
  static constexpr std::array<std::string_view, 4> kErrorMarks = {" error ", "Error ", "abort/error", "_ucc_err"};
  // These messages have a colon right after "error", so the mark " error " with its trailing space
  // does not match them.
  static constexpr std::array<std::string_view, 2> kMinGWErrorMarks = {": error: ", ": fatal error: "};
  const bool mingw = compiler == static_cast<std::int32_t>(Compiler::kMinGW);
  // The longest mark, ": fatal error: ", has 15 characters, so at least 14 bytes must be carried
  // over. If a piece ends after its 14th character, those bytes are kept and the last one arrives
  // with the next read. A longer mark needs a larger overlap.
  constexpr std::size_t kOverlap = 15;
  constexpr std::size_t kPiece = 64 * 1024;
  // Each read goes behind the kept bytes, so the buffer holds a full piece plus the overlap.
  std::vector<char> buffer(kOverlap + kPiece);
  std::size_t kept = 0;
  for (;;) {
    DWORD read = 0;
    if (!ReadFile(file.get(), buffer.data() + kept, static_cast<DWORD>(kPiece), &read, nullptr) || read == 0)
      return 0;
    const std::string_view bytes(buffer.data(), kept + read);
    for (std::string_view mark : kErrorMarks) {
      if (bytes.find(mark) != std::string_view::npos)
        return kCompileError;
    }
    for (std::string_view mark : kMinGWErrorMarks) {
      if (mingw && bytes.find(mark) != std::string_view::npos)
        return kCompileError;
    }
    // A short piece may have fewer bytes than the overlap. memmove is needed because the ranges
    // can overlap: of 20 bytes, the last 15 move from offset 5 to 0.
    kept = std::min(kOverlap, bytes.size());
    std::memmove(buffer.data(), bytes.data() + bytes.size() - kept, kept);
  }
}

BatchSetting CompileDriver::Setting(const generate::GenerationRun& run) const {
  BatchSetting setting;
  // Reads the detection results as they stand, so DetectCompiler has to have run before.
  setting.compiler = detection_.Results().toolChain;
  setting.detection = detection_.Results();
  setting.workDir = run.WorkDir();
  setting.quotedCommandPath = IsWindows9x();
  if (run.InternalMode()) {
    std::optional<std::string> first = EnvironmentValue("DIDEVARAVOZ");
    std::optional<std::string> second = EnvironmentValue("SORVASYSHEADER");
    // Both variables are needed; with only one set, the Borland line falls back to the work
    // directory.
    if (first && second)
      setting.developerHeaders = std::make_pair(*first, *second);
  }
  return setting;
}

int CompileDriver::CompileFile(generate::GenerationRun& run, const std::string& outputFolder, const std::string& includeFolder,
                               const std::string& source, const std::string& object) {
  run.Log("Start CompileFile");
  // Each way out passes through here, so every start line in the log gets its end line with the
  // code.
  const auto end = [&run](int code) {
    run.Log("Ende CompileFile mit Fehlercode %d", code);
    return code;
  };
  const auto refuse = [&run, &end](const std::string& unsafe) {
    run.Log("Compile abgelehnt: <%s> enth\xE4lt ein Zeichen, das der Kommandoprozessor deutet", unsafe.c_str());
    return end(kCompilerNotFound);
  };
  // The given texts are looked at before anything is made: a folder that cannot be made is no
  // check of its name.
  const BatchFiles files{includeFolder, source, object, outputFolder + "\\" + kCompilerOutputName};
  if (std::optional<std::string> unsafe = FirstUnsafeFileText(run.WorkDir(), files))
    return refuse(*unsafe);
  const std::string objectFolder = DriveAndFolder(object);
  // An object given as a bare name has no folder to make.
  if (!objectFolder.empty() && !CreateDirectoryPath(objectFolder))
    return end(kFolderNotCreated);
  if (int code = detection_.DetectCompiler())
    return end(code);
  const BatchSetting setting = Setting(run);
  // The second check is needed because the compiler folder, include folders and options are known
  // only after detection.
  if (std::optional<std::string> unsafe = FirstUnsafeBatchText(setting, files))
    return refuse(*unsafe);
  std::string text;
  if (const char* toolChain = BatchToolChainName(setting.compiler))
    run.Log("Compile-Batch-File f\xFCr %s generieren", toolChain);
  if (int code = WriteCompileBatch(setting, files, text))
    return end(code);
  // Removes the object of an earlier run, which would otherwise still be there after a failed
  // compile and look like its result.
  DeleteFileA(object.c_str());
  const std::string batch = run.WorkDir() + "\\" + kBatchName;
  // Text mode turns the "\n" line ends of the batch into "\r\n".
  std::FILE* out = std::fopen(batch.c_str(), "wt");
  if (!out) {
    run.Log("Compile-Batchfile konnte nicht erstellt werden");
    run.AddFailedFileName(batch);
    return end(kCannotWrite);
  }
  const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
  // Buffered bytes may reach the disk only on closing, so a full disk can show up here although
  // fwrite reported success. The batch runs only if both steps worked, since a cut-off line could
  // do something else.
  const bool closed = std::fclose(out) == 0;
  ToolRun ran = ToolRun::kNotStarted;
  if (written && closed)
    ran = RunAndWait("\"" + batch + "\"", INFINITE, nullptr);
  // Done before the results are examined, so the batch is removed after failures as well; the
  // internal mode keeps it for inspection.
  if (!run.InternalMode())
    DeleteFileA(batch.c_str());
  if (!written || !closed)
    return end(kShortWrite);
  if (ran != ToolRun::kDone) {
    run.Log(ran == ToolRun::kNotStarted ? "Fehler beim Compilieren" : "Compiler endete mit Fehlercode");
    return end(kCompileError);
  }
  // A normal end of the batch is not enough: the output must also be free of error marks. Only
  // then is it deleted, so the messages of a failed compile stay readable.
  const int result = ScanCompilerOutput(files.output, setting.compiler);
  if (result == 0)
    DeleteFileA(files.output.c_str());
  return end(result);
}

}  // namespace tolq::designer::compile
