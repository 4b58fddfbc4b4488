// C++ code that calls the members of a COM dispatch interface and receives the events of an
// event interface through the support classes CSComObjectDispatch and
// CSComObjectEventDispatch ("ComServices.h"): member signatures, method bodies that pack the
// arguments into VARIANTs, event callbacks that unpack them, and the wrapper class of a whole
// interface.
//
// The descriptions are the records the type-information service fills (plain records passed
// between the designer and that service), with an interface description around them.
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "GenerationRun.h"
#include "OcxDescriptions.h"
#include "engine/include/TolqEngine.h"

namespace tolq::designer::generate {

// The member and parameter descriptions are the binding header's, as the model keeps them
// (OcxMemberDesc with its OcxParamDesc entries, invoke kinds OcxInvokeKind).
using ::OcxMemberDesc;
using ::OcxParamDesc;

struct OcxInterfaceDesc {
  std::uint32_t handle;  // the service's handle of the interface
  IID iid;
  char name[128];
  std::uint32_t flags;  // kEventInterface
  std::uint16_t memberCount;
  OcxMemberDesc* members;
};
static_assert(offsetof(OcxInterfaceDesc, flags) == 148 && offsetof(OcxInterfaceDesc, memberCount) == 152 &&
              offsetof(OcxInterfaceDesc, members) == 156 && sizeof(OcxInterfaceDesc) == 160);
inline constexpr std::uint32_t kEventInterface = 0x01;

// One parameter or the result as the generated code names and converts it.
struct OleParameterCode {
  std::string cType;
  std::string name;
  std::string member;  // the VARIANT union member
  std::string defaultText;
  int code = 0;        // combined VARIANT type: 8 string, 16392 string by reference, 12 VARIANT
};

// At most this many parameters a member may have.
inline constexpr int kMaxOleParameters = 129;

// The descriptions of the parameters and, last, of the result; false when a type has no table
// entry or the member has more than kMaxOleParameters parameters. `compiler` 2 (Borland)
// accesses VARIANT_BOOL pointers through "pbool".
bool MakeOleParameterName(const OcxMemberDesc& member, std::int32_t compiler, std::vector<OleParameterCode>& codes);

// Signature flags.
inline constexpr int kSigResult = 0x01;
inline constexpr int kSigClass = 0x02;
inline constexpr int kSigTypes = 0x04;
inline constexpr int kSigSemicolon = 0x08;
inline constexpr int kSigLineEnd = 0x10;
inline constexpr int kDeclaration = kSigResult | kSigTypes | kSigSemicolon | kSigLineEnd;  // 29
inline constexpr int kDefinition = kSigResult | kSigClass | kSigTypes | kSigLineEnd;       // 23

// 0 or -150.
int WriteOleSignature(const std::string& className, const OcxMemberDesc& member, int flags, std::int32_t compiler,
                      std::string& out);
int WriteOleMethodBody(const std::string& className, const OcxMemberDesc& member, std::int32_t compiler,
                       std::string& out);
int WriteOleEventCallback(const std::string& className, const std::string& prefix, const OcxMemberDesc& member,
                          std::int32_t compiler, std::string& out);
// The header and then the source of the wrapper class (folder\base name + ".h"/".cpp"): 0, -3,
// -5 or -150 (a member without a table entry is logged and left out).
int WriteOleWrapperClass(GenerationRun& run, const std::string& folder, const std::string& baseName,
                         const CLSID& clsid, const OcxInterfaceDesc& iface);

}  // namespace tolq::designer::generate
