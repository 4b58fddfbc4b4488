// The files that describe a generated library as a whole: the system header, the copies of
// the work directory's template files, the data-type header, the factory header and source and
// the three information files (project GUID, class numbers, input and output numbers).
//
// Each *Text function is the file's text; each Write* function decides by the update mode
// whether the file is written and writes it.
#pragma once
#include <string>

#include "GenerationRun.h"

namespace tolq::designer::generate {

// The library-wide files as the update mode sees them.
enum class LibraryFile {
  kSystemHeader, kUserCpp, kStdafxCpp, kStdafxH, kDefFile, kRcFile, kResourceH, kIdeFile,
  kUserTypesHeader, kCreateHeader, kCreateSource, kGuidFile, kVersionNumbersFile, kIONumbersFile,
};

// Whether a run writes the file: always when it does not exist or in a full run; in an update
// run by the file's rule (never, with the document's kRegenTypes, with kRegenLibrary, always).
bool RewritesLibraryFile(LibraryFile file, UpdateMode mode, bool exists, std::uint32_t regenFlags);

std::string SystemHeaderText(const GenerationRun& run);
// 0, -51 (a member type not in the document) or -61 (an array without its three members).
int UserTypesHeaderText(const GenerationRun& run, std::string& text);
std::string CreateHeaderText(const GenerationRun& run);
std::string CreateSourceText(const GenerationRun& run);
std::string GuidFileText(const GenerationRun& run);
std::string VersionNumbersText(const GenerationRun& run);
std::string IONumbersText(const GenerationRun& run);

int WriteSystemHeader(GenerationRun& run, UpdateMode mode);
int CopySystemFiles(GenerationRun& run, UpdateMode mode);
// Clears kRegenTypes after a complete file.
int WriteUserTypesHeader(GenerationRun& run, UpdateMode mode);
int WriteCreateHeader(GenerationRun& run, UpdateMode mode);
int WriteCreateSource(GenerationRun& run, UpdateMode mode);
int WriteGuidFile(GenerationRun& run);
int WriteVersionNumbersFile(GenerationRun& run);
int WriteIONumbersFile(GenerationRun& run);

// The output number of an I/O function of the class: the number of the class's references
// before the function's own (of any class, the standard bases included) whose function sends
// (output, server, client); -1 when the class has no reference to it.
int OutputNumberOf(const CDllDesc& doc, const CElemDesc& cls, const CIODesc& io);

// Whether the class is built for OS-9 too: its standard base (the first class of negative id
// up its base chain) is CElemObject or CElemObjectUI.
bool IsOs9Class(const CDllDesc& doc, const CElemDesc& cls);

}  // namespace tolq::designer::generate
