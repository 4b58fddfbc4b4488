// The project files of a generated library for the chosen tool chain: the Developer Studio 4.2
// makefile (compiler 1), the Developer Studio workspace and project (3 and 5), the Visual
// Studio project (6 to 8) and, for every OS-9 processor of the library, the Microware Hawk
// component settings and project.
//
// An update run keeps an existing file unless the library's option "update project files" and
// the document's kRegenLibrary are both set (the Hawk files: always kept). Every writer reports
// a file it cannot write in the failed-file list with -3.
#pragma once
#include <string>

#include "GenerationRun.h"

namespace tolq::designer::generate {

std::string MakefileText(const GenerationRun& run);
int WriteMakefile(GenerationRun& run, UpdateMode mode);

// 0, -3, -4 (template not loaded).
int WriteDswFile(GenerationRun& run, UpdateMode mode);
int WriteDspFile(GenerationRun& run, UpdateMode mode);
int WriteVcprojFile(GenerationRun& run, UpdateMode mode);

// The Hawk installation folder as the compiler detection found it (empty: not found, the
// explanatory text is written). The family folders "ICodeFileDir" and "LibDir" are the
// document's settings in the section "OS\OS9\<family>".
struct HawkEnvironment {
  std::string installDir;
};

// The default texts written where a folder is not known.
inline constexpr const char* kHawkInstallMissing = "Registry-Eintrag f\xFCr Installationsverzeichnis nicht gefunden";
inline constexpr const char* kHawkICodeDirMissing = "Registry-Eintrag f\xFCr ICodeFileDir nicht gefunden";
inline constexpr const char* kHawkLibDirMissing = "Registry-Eintrag f\xFCr LibDir nicht gefunden";

// The ".mpj" of every processor; the first failure is kept.
int WriteHawkComponentFile(GenerationRun& run, UpdateMode mode, const HawkEnvironment& hawk);
// The ".pjt" of every processor; the processors after a failure are not written.
int WriteHawkProjectFile(GenerationRun& run, UpdateMode mode);

}  // namespace tolq::designer::generate
