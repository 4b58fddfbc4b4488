// What one generation run shares between its writers: the work directory, the list of files
// that could not be opened for writing, the generation date and the comment head of every
// generated file, the log and the result codes.
//
// The writers of this folder are text writers: they build a file's text in memory with "\n"
// line ends; GeneratedFiles.h writes it in text mode, so every line end reaches the disk as
// CR LF and every other byte (the 8-bit characters of the designer's code page among them)
// unchanged.
#pragma once
#include <windows.h>

#include <cstdarg>
#include <string>

#include "DesignerServices.h"
#include "DllDesc.h"

namespace tolq::designer::generate {

class OcxMembers;

// Result codes of the writers.
inline constexpr int kOk = 0;
inline constexpr int kNoMemory = -1;
inline constexpr int kCannotRead = -2;
inline constexpr int kCannotWrite = -3;  // the path is in the failed-file list
inline constexpr int kTemplateNotLoaded = -4;
inline constexpr int kShortWrite = -5;
inline constexpr int kFolderNotCreated = -7;
inline constexpr int kCopyFailed = -8;
inline constexpr int kTypeMissing = -51;
inline constexpr int kBaseClassMissing = -52;
inline constexpr int kArrayWithoutMembers = -61;
inline constexpr int kOleTypeUnknown = -150;

// Whether a run writes everything or only what changed since the last one.
enum class UpdateMode { kFull = 0, kChangedOnly = 1 };

// The date of a run: day, month and year without leading zeros ("5.3.2005").
std::string FormatGenerationDate(const SYSTEMTIME& utc);

// printf into a text; a '"' is written as it stands.
void Appendf(std::string& out, const char* format, ...);
std::string Format(const char* format, ...);

class GenerationRun {
 public:
  // `workDir`: the designer's program folder followed by "ModanSys" (no trailing backslash).
  // `log` may be null.
  GenerationRun(CDllDesc& doc, std::string workDir, DesignerLog* log = nullptr);

  CDllDesc& Doc() const { return doc_; }
  const std::string& WorkDir() const { return workDir_; }

  // The program's display name in the first line of the comment head.
  void SetProgramName(std::string name) { programName_ = std::move(name); }
  // The date of the run from the UTC clock (the driver sets it at the start of a run).
  void SetDate(const SYSTEMTIME& utc) { date_ = FormatGenerationDate(utc); }
  const std::string& Date() const { return date_; }

  // "// <program> <version text> generated File\n// generated at <date>\n\n".
  std::string CommentHead() const;
  std::string CommentHeadFirstLine() const;

  // Paths that could not be opened for writing, each followed by "\n", in the order of the
  // failures.
  void AddFailedFileName(const std::string& path) { failedFiles_ += path + "\n"; }
  const std::string& FailedFileNames() const { return failedFiles_; }
  void ClearFailedFileNames() { failedFiles_.clear(); }

  // Where the members of hosted ActiveX controls are described (null: nowhere).
  OcxMembers* Ocx() const { return ocx_; }
  void SetOcxMembers(OcxMembers* ocx) { ocx_ = ocx; }

  // The module whose "TEXT" resources hold the templates (the program's own by default).
  HMODULE TemplateModule() const { return templateModule_; }
  void SetTemplateModule(HMODULE module) { templateModule_ = module; }

  void Log(const char* format, ...);
  bool InternalMode() const { return IsInternalUse(doc_.Settings()); }

 private:
  CDllDesc& doc_;
  std::string workDir_;
  DesignerLog* log_;
  std::string programName_ = "Modan Designer";
  std::string date_;
  std::string failedFiles_;
  HMODULE templateModule_ = GetModuleHandleA(nullptr);
  OcxMembers* ocx_ = nullptr;
};

}  // namespace tolq::designer::generate
