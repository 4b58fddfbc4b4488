// The code that ties a generated class to the component framework, compiled by the designer
// itself so that it never stands in the developer's files: per class a temporary source with
// the input handler table, OnCreate, one wrapper per input, one sender per output, the request
// and reply code of server and client functions and, for a class hosting an ActiveX control,
// its event, method and property code, compiled into "Pre<file name>.obj" (and one ".i"
// module per OS-9 processor); and the library's object module "TolqObject.obj" with the
// library CLSID and the factory switch.
//
// A client function takes its reply within its own send: the reply input copies the arriving
// value into the sender's local at once (a server may send its reply from a buffer that is
// gone after the delivery), and the sender finds out from m_vpPlace whether a reply came; an
// unwired client leaves its reply parameters as they were.
#pragma once
#include <string>

#include "CompileDriver.h"
#include "GenerationDriver.h"

namespace tolq::designer::compile {

// A structure format and the parameters of its function disagree: in number, in a type.
inline constexpr int kStructMemberCount = -53;
inline constexpr int kStructMemberType = -54;

// The built-in format passed as the pointer itself.
inline constexpr std::int32_t kVoidPointerFormat = 19;

// The glue module's text of a class: 0, -51 (a format not in the document), -52, -53, -54, or
// -5 (a chosen member of the hosted control that cannot be described).
int ClassGlueText(const generate::GenerationRun& run, const CElemDesc& cls, std::string& out);
// The object module's text.
std::string ObjectSourceText(const generate::GenerationRun& run);

// The compile step of a generation run: each class's glue and the object module, through the
// compile driver with the library's compiler (and the Hawk tool chain per OS-9 processor).
class ModuleCompiler : public generate::GlueCompiler {
 public:
  ModuleCompiler(CompilerDetection& detection, generate::UpdateMode mode) : driver_(detection), mode_(mode) {}

  int CompileClassModule(generate::GenerationRun& run, const CElemDesc& cls) override;
  int CompileObjectModule(generate::GenerationRun& run) override;

 private:
  // Writes the temporary source, compiles it into the object (and the ".i" modules) when
  // `compile` says so for a path, and deletes the source outside the internal mode.
  int CompileModule(generate::GenerationRun& run, const std::string& text, const std::string& fileName,
                    bool changed, bool forOs9);

  CompileDriver driver_;
  generate::UpdateMode mode_;
};

}  // namespace tolq::designer::compile
