// The OLE wrapper code: signatures, dispatch method bodies, event callbacks and the wrapper
// class of an interface, from member descriptions as the type-information service gives them.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "GeneratorFixtures.h"
#include "OleWrapper.h"

namespace {

using namespace generator_fixtures;

constexpr std::uint16_t kPointer = 26;

// A member with its parameters, kept alive with it.
struct Member {
  Member(const char* name, DISPID id, InvokeKind kind, VARTYPE result, std::uint16_t resultModifier = 0) {
    std::memset(&desc, 0, sizeof desc);
    std::strcpy(desc.name, name);
    desc.memberId = id;
    desc.invokeKind = kind;
    desc.resultVt = result;
    desc.resultModifier = resultModifier;
  }
  Member& Param(const char* name, VARTYPE vt, std::uint16_t modifier = 0) {
    OcxParamDesc p;
    std::memset(&p, 0, sizeof p);
    std::strcpy(p.name, name);
    p.vt = vt;
    p.modifier = modifier;
    params.push_back(p);
    desc.paramCount = static_cast<std::int32_t>(params.size());
    desc.params = params.data();
    return *this;
  }
  OcxMemberDesc desc;
  std::vector<OcxParamDesc> params;
};

std::string Signature(const Member& m, int flags, std::int32_t compiler = 1) {
  std::string out;
  EXPECT_EQ(WriteOleSignature("CRegler", m.desc, flags, compiler, out), kOk);
  return out;
}

TEST(OleWrapper, SignaturesNameTypesAndParameters) {
  Member rechne("Rechne", 1, InvokeKind::kMethod, VT_BSTR);
  rechne.Param("Value", VT_I4).Param("", VT_BSTR).Param("a b", VT_BSTR, kPointer);
  EXPECT_EQ(Signature(rechne, kDeclaration), "char* Rechne(long Value, char* quarryParam1, char** quarryParam2);\n");
  EXPECT_EQ(Signature(rechne, kDefinition), "char* CRegler::Rechne(long Value, char* quarryParam1, char** quarryParam2)\n");
  EXPECT_EQ(Signature(rechne, kSigClass), "CRegler::Rechne(Value, quarryParam1, quarryParam2)");

  Member flag("Setze", 2, InvokeKind::kMethod, VT_VOID);
  flag.Param("on", VT_BOOL, kPointer);
  std::string body;
  ASSERT_EQ(WriteOleMethodBody("CRegler", flag.desc, 2, body), kOk);
  EXPECT_NE(body.find("vArg[0].pbool = on;"), std::string::npos) << "Borland's member name\n" << body;
  body.clear();
  ASSERT_EQ(WriteOleMethodBody("CRegler", flag.desc, 8, body), kOk);
  EXPECT_NE(body.find("vArg[0].pboolVal = on;"), std::string::npos) << body;
  EXPECT_EQ(body.find(" ret"), std::string::npos) << "a void method has no result";

  // A type without a table entry, and more parameters than a member may have.
  Member unknown("Fremd", 3, InvokeKind::kMethod, 99);
  std::string out;
  EXPECT_EQ(WriteOleSignature("CRegler", unknown.desc, kDeclaration, 1, out), kOleTypeUnknown);
  Member many("Viele", 4, InvokeKind::kMethod, VT_VOID);
  for (int i = 0; i < kMaxOleParameters + 1; ++i)
    many.Param("p", VT_I4);
  EXPECT_EQ(WriteOleMethodBody("CRegler", many.desc, 1, out), kOleTypeUnknown);
  many.params.pop_back();
  many.desc.paramCount = kMaxOleParameters;
  EXPECT_EQ(WriteOleMethodBody("CRegler", many.desc, 1, out), kOk);
}

TEST(OleWrapper, WrapperClassesEqualTheirGoldenFiles) {
  DemoLibrary lib;
  Member queryInterface("QueryInterface", 0x60000000, InvokeKind::kMethod, VT_VOID);
  Member rechne("Rechne", 1, InvokeKind::kMethod, VT_BSTR);
  rechne.Param("Wert", VT_I4).Param("Text", VT_BSTR).Param("Antwort", VT_BSTR, kPointer);
  Member wert("Wert", 2, InvokeKind::kPropertyGet, VT_VARIANT);
  Member setzeWert("Wert", 2, InvokeKind::kPropertyPut, VT_VOID);
  setzeWert.Param("param", VT_VARIANT);
  Member liste("Liste", 3, InvokeKind::kMethod, VT_VARIANT);
  Member reset("Reset", 4, InvokeKind::kMethod, VT_VOID);
  std::vector<OcxMemberDesc> members = {queryInterface.desc, rechne.desc, wert.desc, setzeWert.desc, liste.desc,
                                        reset.desc};
  OcxInterfaceDesc dispatch{};
  std::strcpy(dispatch.name, "IRegler");
  dispatch.iid = {0xa1b2c3d4, 0x1111, 0x2222, {0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0x00}};
  dispatch.memberCount = static_cast<std::uint16_t>(members.size());
  dispatch.members = members.data();
  const CLSID clsid = {0x11223344, 0x5566, 0x7788, {0x99, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff, 0x01}};
  ASSERT_EQ(WriteOleWrapperClass(lib.Run(), lib.Folder().Path(), "Regler", clsid, dispatch), kOk);
  ExpectGolden("ole\\Regler.h", lib.Read("Regler.h"));
  ExpectGolden("ole\\Regler.cpp", lib.Read("Regler.cpp"));

  Member changed("Geaendert", 1, InvokeKind::kMethod, VT_VOID);
  changed.Param("Neu", VT_I4).Param("Name", VT_BSTR).Param("Rueckgabe", VT_BSTR, kPointer);
  Member clicked("Klick", 2, InvokeKind::kMethod, VT_VOID);
  std::vector<OcxMemberDesc> events = {changed.desc, clicked.desc};
  OcxInterfaceDesc source{};
  std::strcpy(source.name, "DReglerEvents");
  source.flags = kEventInterface;
  source.memberCount = 2;
  source.members = events.data();
  ASSERT_EQ(WriteOleWrapperClass(lib.Run(), lib.Folder().Path(), "ReglerEvents", clsid, source), kOk);
  ExpectGolden("ole\\ReglerEvents.h", lib.Read("ReglerEvents.h"));
  ExpectGolden("ole\\ReglerEvents.cpp", lib.Read("ReglerEvents.cpp"));
}

}  // namespace
