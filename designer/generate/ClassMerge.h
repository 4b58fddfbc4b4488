// Regenerating a class without losing the developer's code. The old header or source is kept
// under a backup name (".hxx", ".cxx") and merged into the new text line by line: the blocks
// between the generator's markers are written anew, the user methods are kept by the numbers
// in their markers (their heads written anew, dropped when their function is gone) and what
// the class gained is appended. Files of older designer versions carry other marker texts and
// a version stamp; both are understood.
//
// Nothing on disk changes until the new text is complete: a failing writer leaves the user's
// file as it was.
#pragma once
#include <string>

#include "GenerationRun.h"

namespace tolq::designer::generate {

// Reads "<marker> <first>,<second>" with the numbers taken from behind the marker wherever it
// stands in the line: -1 when the line does not hold the marker, 1 when a number is missing,
// 0 with both numbers read.
int ParseMarkerLine(const std::string& line, const char* marker, int* first, int* second);

// The stamp of older designer versions ("...-Elementquarry Version 1.1006"): its 14-character
// version text, or false.
bool ReadSourceStamp(const std::string& text, std::string* version);
// Renews a stamp whose version is below the first with the current layout to
// "Version 3.4003"; true when the text changed.
bool UpdateSourceStamp(std::string& text);
// The same in a file, its version text written over in place: 1 when renewed, else 0.
int UpdateSourceStampFile(const std::string& path);

// The merge refuses an old file whose generated blocks (INCLUDE, CLASS and CLASSDEFINITION of
// the header, INCLUDE and NV_METHODS of the source) are not whole: a begin marker without its
// end, an end without its begin, a block begun again or holding another block's marker before
// its end. Dropping such a block's old lines would drop the developer's code after it.
inline constexpr int kBrokenBlock = -9;

// The merged bytes of an old header or source (its bytes as they stand on disk). Lines end in
// CR LF, LF or a lone CR alike; a copied line keeps its own end, generated lines end in CR LF.
// kBrokenBlock with what is wrong in *fault (for the log), or a writer's code.
int MergeClassHeader(const GenerationRun& run, const CElemDesc& cls, const std::string& oldText, std::string& out,
                     std::string* fault = nullptr);
int MergeClassSource(const GenerationRun& run, CElemDesc& cls, const std::string& oldText, std::string& out,
                     std::string* fault = nullptr);

// The header and then the source of a class: fresh when the file does not exist, else merged
// with the old file kept as ".hxx"/".cxx". In update mode a class without kClassSources whose
// files exist is skipped. 0, -3 (the path in the failed-file list; the file untouched; also for
// an old file the merge refuses, with a log line saying why, its backup untouched too) or a
// writer's code (nothing changed on disk).
int WriteClassHeader(GenerationRun& run, CElemDesc& cls, UpdateMode mode);
int WriteClassSource(GenerationRun& run, CElemDesc& cls, UpdateMode mode);
int GenerateClassFiles(GenerationRun& run, CElemDesc& cls, UpdateMode mode);

// The names the generator turns into code are C++ identifiers; -3 with a log line otherwise.
int CheckClassNames(GenerationRun& run, const CElemDesc& cls);

}  // namespace tolq::designer::generate
