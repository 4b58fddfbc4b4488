// The header of a component class: a fresh one, and the marked blocks that the merge writes
// anew into an existing one (INCLUDE, CLASS, CLASSDEFINITION). Also the names derived from a
// class and the parameter lists that the header, the source and the glue share.
#pragma once
#include <string>

#include "GenerationRun.h"

namespace tolq::designer::generate {

struct ClassNames {
  explicit ClassNames(const CElemDesc& cls);
  std::string upper;          // the class name with a-z in upper case
  std::string stateType;      // upper + "_DATA"
  std::string versionDefine;  // upper + "_VERSION"
  std::string stateMember;    // "m_data_" + class name
  std::string includeGuard;   // upper + "_H"
};

// The marker texts the generator writes (each on a line of its own).
namespace markers {
inline constexpr const char* kBeginInclude = "// MODANDESIGNER_BEGIN_INCLUDE";
inline constexpr const char* kEndInclude = "// MODANDESIGNER_END_INCLUDE";
inline constexpr const char* kBeginStateStruct = "// MODANDESIGNER_BEGIN_STATESTRUCT";
inline constexpr const char* kEndStateStruct = "// MODANDESIGNER_END_STATESTRUCT";
inline constexpr const char* kBeginClass = "// MODANDESIGNER_BEGIN_CLASS";
inline constexpr const char* kEndClass = "// MODANDESIGNER_END_CLASS";
inline constexpr const char* kBeginClassDefinition = "// MODANDESIGNER_BEGIN_CLASSDEFINITION";
inline constexpr const char* kEndClassDefinition = "// MODANDESIGNER_END_CLASSDEFINITION";
inline constexpr const char* kBeginNvMethods = "// MODANDESIGNER_BEGIN_NV_METHODS";
inline constexpr const char* kEndNvMethods = "// MODANDESIGNER_END_NV_METHODS";
inline constexpr const char* kBeginUserMethod = "// MODANDESIGNER_BEGIN_USERMETHOD";
inline constexpr const char* kFunctionBody = "// MODANDESIGNER_FUNCTION_BODY";
inline constexpr const char* kEndUserMethod = "// MODANDESIGNER_END_USERMETHOD";
inline constexpr const char* kBeginOcxEvent = "// MODANDESIGNER_BEGIN_OCXEVENT";
inline constexpr const char* kOcxEventBody = "// MODANDESIGNER_OCXEVENT_BODY";
inline constexpr const char* kEndOcxEvent = "// MODANDESIGNER_END_OCXEVENT";
}  // namespace markers

// A marker text and its line break.
void AppendMarker(std::string& out, const char* marker);

// The parameters of an I/O function, with or without types (server: inputs, then outputs
// with "*"; client: outputs, then inputs with "*"); 0 or -51.
int MakeParameterList(const CDllDesc& doc, const CIODesc& io, bool withTypes, std::string& list);

// The base class of a class, null when it is not in the document.
const CElemDesc* BaseClassOf(const CDllDesc& doc, const CElemDesc& cls);

int WriteHeaderInclude(const GenerationRun& run, const CElemDesc& cls, std::string& out);
int WriteHeaderClassBlock(const GenerationRun& run, const CElemDesc& cls, std::string& out);
int WriteClassDefinition(const GenerationRun& run, const CElemDesc& cls, std::string& out);
int WriteNewClassHeader(const GenerationRun& run, const CElemDesc& cls, std::string& out);
// The CLASS block, "{", the CLASSDEFINITION block and "};" (the glue module's declaration).
int WriteClassDeclaration(const GenerationRun& run, const CElemDesc& cls, std::string& out);

}  // namespace tolq::designer::generate
