// The OLE wrapper code: signatures, dispatch method bodies, event callbacks and the wrapper
// class of an interface, from member descriptions as the type-information service gives them.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "GeneratorFixtures.h"
#include "OleWrapper.h"
#include "ole/ReglerIds.h"

namespace {

using namespace generator_fixtures;

// As a modifier this makes a parameter by-reference in the generated code: VT_BSTR becomes char**
// instead of char*, and VT_BOOL is passed through the pointer member of the VARIANT.
constexpr std::uint16_t kPointer = 26;

// A member with its parameters, kept alive with it.
struct Member {
  Member(const char* name, DISPID id, int kind, VARTYPE result, std::uint16_t resultModifier = 0) {
    // Zeroed first, so that a member without a call to Param has paramCount 0 and a null params
    // pointer.
    std::memset(&desc, 0, sizeof desc);
    std::strcpy(desc.name, name);
    desc.memberId = id;
    desc.invokeKind = kind;
    desc.vt = result;
    desc.modifier = resultModifier;
  }
  // Appends one parameter, in declaration order, and returns the member so that calls can be
  // chained.
  Member& Param(const char* name, VARTYPE vt, std::uint16_t modifier = 0) {
    OcxParamDesc p;
    std::memset(&p, 0, sizeof p);
    std::strcpy(p.name, name);
    p.vt = vt;
    p.modifier = modifier;
    params.push_back(p);
    desc.paramCount = static_cast<std::int32_t>(params.size());
    // Set again on each call, because push_back may move the vector's storage and leave the
    // earlier pointer dangling.
    desc.params = params.data();
    return *this;
  }
  OcxMemberDesc desc;
  std::vector<OcxParamDesc> params;
};

// A failed status is reported here but does not stop the test; the caller still gets whatever text
// was written.
std::string Signature(const Member& m, int flags, std::int32_t compiler = 1) {
  std::string out;
  EXPECT_EQ(WriteOleSignature("CRegler", m.desc, flags, compiler, out), kOk);
  return out;
}

TEST(OleWrapper, SignaturesNameTypesAndParameters) {
  Member rechne("Rechne", 1, kOcxMethod, VT_BSTR);
  // An empty name and one that is no C identifier are both replaced by "quarryParam" and the
  // zero-based position: the second parameter becomes quarryParam1, the third quarryParam2, while
  // "Value" is kept.
  rechne.Param("Value", VT_I4).Param("", VT_BSTR).Param("a b", VT_BSTR, kPointer);
  EXPECT_EQ(Signature(rechne, kDeclaration), "char* Rechne(long Value, char* quarryParam1, char** quarryParam2);\n");
  EXPECT_EQ(Signature(rechne, kDefinition), "char* CRegler::Rechne(long Value, char* quarryParam1, char** quarryParam2)\n");
  EXPECT_EQ(Signature(rechne, kSigClass), "CRegler::Rechne(Value, quarryParam1, quarryParam2)");

  Member flag("Setze", 2, kOcxMethod, VT_VOID);
  flag.Param("on", VT_BOOL, kPointer);
  std::string body;
  ASSERT_EQ(WriteOleMethodBody("CRegler", flag.desc, 2, body), kOk);
  EXPECT_NE(body.find("vArg[0].pbool = on;"), std::string::npos) << "Borland's member name\n" << body;
  // Emptied before the next call, so that the searches below cannot match text from the previous
  // compiler's body.
  body.clear();
  ASSERT_EQ(WriteOleMethodBody("CRegler", flag.desc, 8, body), kOk);
  EXPECT_NE(body.find("vArg[0].pboolVal = on;"), std::string::npos) << body;
  EXPECT_EQ(body.find(" ret"), std::string::npos) << "a void method has no result";

  // The arguments are cleared after the call: an interface argument holds a reference of its own.
  Member attach("Verbinde", 5, kOcxMethod, VT_VOID);
  attach.Param("Teil", VT_DISPATCH);
  body.clear();
  ASSERT_EQ(WriteOleMethodBody("CRegler", attach.desc, 1, body), kOk);
  // The null test belongs to the expected text: a null interface argument is stored as it is, and
  // only a real one gets the extra reference that the clearing gives up.
  EXPECT_NE(body.find("  vArg[0].pdispVal = Teil;\n  if (Teil)\n    Teil->AddRef();\n"), std::string::npos) << body;

  // A type without a table entry, and more parameters than a member may have.
  Member unknown("Fremd", 3, kOcxMethod, 99);
  std::string out;
  EXPECT_EQ(WriteOleSignature("CRegler", unknown.desc, kDeclaration, 1, out), kOleTypeUnknown);
  Member many("Viele", 4, kOcxMethod, VT_VOID);
  // One parameter over the limit must be refused; exactly kMaxOleParameters, tried below, must
  // still be accepted.
  for (int i = 0; i < kMaxOleParameters + 1; ++i)
    many.Param("p", VT_I4);
  EXPECT_EQ(WriteOleMethodBody("CRegler", many.desc, 1, out), kOleTypeUnknown);
  many.params.pop_back();
  // Only Param keeps the count in step with the vector, so it is set by hand after pop_back. The
  // params pointer stays valid, since removing the last element does not move the others.
  many.desc.paramCount = kMaxOleParameters;
  EXPECT_EQ(WriteOleMethodBody("CRegler", many.desc, 1, out), kOk);
}

TEST(OleWrapper, WrapperClassesEqualTheirGoldenFiles) {
  DemoLibrary lib;
  // The members the wrapper test runs (OleWrapperRun_test.cpp) and a hidden one.
  Member queryInterface("QueryInterface", 0x60000000, kOcxMethod, VT_VOID);
  Member rechne("Rechne", regler_ids::kRechne, kOcxMethod, VT_BSTR);
  rechne.Param("Wert", VT_I4).Param("Text", VT_BSTR).Param("Antwort", VT_BSTR, kPointer);
  Member wert("Wert", regler_ids::kWert, kOcxPropertyGet, VT_VARIANT);
  // Getter and setter share name and dispatch id and differ in invokeKind; the setter takes the
  // new value as its single parameter and returns nothing. The wrapper class turns the pair into
  // two overloads, Wert() and Wert(VARIANT).
  Member setzeWert("Wert", regler_ids::kWert, kOcxPropertyPut, VT_VOID);
  setzeWert.Param("param", VT_VARIANT);
  Member liste("Liste", regler_ids::kListe, kOcxMethod, VT_VARIANT);
  Member reset("Reset", regler_ids::kReset, kOcxMethod, VT_VOID);
  Member skaliere("Skaliere", regler_ids::kSkaliere, kOcxMethod, VT_R8);
  skaliere.Param("Faktor", VT_R8).Param("Runden", VT_BOOL).Param("Zaehler", VT_I4, kPointer);
  Member aktiv("Aktiv", regler_ids::kAktiv, kOcxPropertyGet, VT_BOOL);
  Member setzeAktiv("Aktiv", regler_ids::kAktiv, kOcxPropertyPut, VT_VOID);
  setzeAktiv.Param("param", VT_BOOL);
  // The descriptions are copied, but their params pointers still lead into the vectors of the
  // Member objects above. Those must outlive the generator call and take no further Param once
  // copied here.
  std::vector<OcxMemberDesc> members = {queryInterface.desc, rechne.desc, wert.desc,     setzeWert.desc, liste.desc,
                                        reset.desc,          skaliere.desc, aktiv.desc, setzeAktiv.desc};
  OcxInterfaceDesc dispatch{};
  std::strcpy(dispatch.name, "IRegler");
  dispatch.iid = regler_ids::kDispatch;
  dispatch.memberCount = static_cast<std::uint16_t>(members.size());
  dispatch.members = members.data();
  const CLSID clsid = regler_ids::kClass;
  ASSERT_EQ(WriteOleWrapperClass(lib.Run(), lib.Folder().Path(), "Regler", clsid, dispatch), kOk);
  ExpectGolden("ole\\Regler.h", lib.Read("Regler.h"));
  ExpectGolden("ole\\Regler.cpp", lib.Read("Regler.cpp"));

  Member changed("Geaendert", regler_ids::kGeaendert, kOcxMethod, VT_VOID);
  // Same order and types as the arguments the test object in OleWrapperRun_test.cpp fires: 42,
  // "Regler" and the by-reference "alt".
  changed.Param("Neu", VT_I4).Param("Name", VT_BSTR).Param("Rueckgabe", VT_BSTR, kPointer);
  Member clicked("Klick", regler_ids::kKlick, kOcxMethod, VT_VOID);
  std::vector<OcxMemberDesc> events = {changed.desc, clicked.desc};
  OcxInterfaceDesc source{};
  std::strcpy(source.name, "DReglerEvents");
  source.iid = regler_ids::kEvents;
  // Marks the members as events to be received, not methods to be called; the flags of the
  // dispatch interface above stay zero.
  source.flags = kEventInterface;
  source.memberCount = 2;
  source.members = events.data();
  ASSERT_EQ(WriteOleWrapperClass(lib.Run(), lib.Folder().Path(), "ReglerEvents", clsid, source), kOk);
  ExpectGolden("ole\\ReglerEvents.h", lib.Read("ReglerEvents.h"));
  ExpectGolden("ole\\ReglerEvents.cpp", lib.Read("ReglerEvents.cpp"));
}

}  // namespace
