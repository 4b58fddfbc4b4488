// The source of a component class: a fresh one, and the pieces that the merge writes anew or
// appends (INCLUDE and NV_METHODS blocks, constructor, destructor, PackData, UnpackData, the
// methods of input and server functions, the overrides of base-class methods, the ActiveX
// event handlers).
//
// Each user method stands between three numbered markers (BEGIN, FUNCTION_BODY, END) whose
// numbers name it: see MethodNumbers.
#pragma once
#include <string>

#include "GenerationRun.h"

namespace tolq::designer::generate {

// Second numbers of the methods every class has (the first is the class id).
inline constexpr int kConstructorNumber = -1;
inline constexpr int kDestructorNumber = -2;
inline constexpr int kPackDataNumber = -3;
inline constexpr int kUnpackDataNumber = -4;
// Second numbers of the overrides of the standard classes' methods.
inline constexpr int kOnResetNumber = 1;
inline constexpr int kOnStandardMessageNumber = 2;

// The line that stands above each method.
inline constexpr const char* kSlashes57 = "/////////////////////////////////////////////////////////\n";

// "%s %d,%d\n".
std::string FormatMarkerLine(const char* marker, int first, int second);

int WriteSourceInclude(const CElemDesc& cls, std::string& out);
int WriteNvMethods(const GenerationRun& run, const CElemDesc& cls, std::string& out);
int WriteConstructor(const GenerationRun& run, const CElemDesc& cls, std::string& out);
int WriteDestructor(const CElemDesc& cls, std::string& out);
int WritePackData(const GenerationRun& run, const CElemDesc& cls, std::string& out);
int WriteUnpackData(const GenerationRun& run, const CElemDesc& cls, std::string& out);
// The comment, the head line and the FUNCTION_BODY marker of an I/O function's method.
int WriteMethodHead(const GenerationRun& run, const CElemDesc& cls, const CIODesc& io, std::string& out);
// "{", "  // Insert your code here!", "}".
void WriteEmptyBody(std::string& out);
// The methods of the own input and server functions whose reference has no generation mark.
int WriteUserMethods(const GenerationRun& run, const CElemDesc& cls, std::string& out);
// The overrides asked for and not yet marked.
int WriteBaseClassOverrides(const GenerationRun& run, const CElemDesc& cls, std::string& out);
int WriteNewClassSource(const GenerationRun& run, const CElemDesc& cls, std::string& out);

}  // namespace tolq::designer::generate
