// What a reader of the test control's type library must report: every own function of its
// default and event interfaces, its variables and its interfaces, as records.
#pragma once
#include <windows.h>
#include <oaidl.h>
#include <oleauto.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Handles.h"
#include "testing/framework/Registration.h"
#include "engine/include/TolqEngine.h"

namespace tolq::testing {

// Holds the expected side of a type library comparison as two tables, one of the control's members
// and one of its events. A test loads a library with LoadStagedLibrary, obtains an OcxMemberDesc
// for a function elsewhere and passes it with the matching table row to ExpectFunction.
// IsInheritedMember tells ids in the IUnknown and IDispatch ranges from the small ids the tables
// use.
inline constexpr char kTestCtlPath[] = "system/TolqTest/TolqTestCtl.dll";
inline constexpr char kTestCtlGonePath[] = "system/TolqTest/TolqTestCtlGone.dll";
inline constexpr char kTestCtlProgId[] = "TolqTest.TestCtl";
inline constexpr char kTestCtlGoneProgId[] = "TolqTest.TestCtlGone";
// {E0E18174-8AA6-464A-8B2C-6AAE6653E3A4}
inline constexpr CLSID kTestCtlClsid = {0xE0E18174, 0x8AA6, 0x464A, {0x8B, 0x2C, 0x6A, 0xAE, 0x66, 0x53, 0xE3, 0xA4}};
// {2CFEE325-28A2-4D06-9AE1-AB674E1D9BC8}
inline constexpr CLSID kTestCtlGoneClsid = {0x2CFEE325, 0x28A2, 0x4D06, {0x9A, 0xE1, 0xAB, 0x67, 0x4E, 0x1D, 0x9B, 0xC8}};
// {7D412895-36D2-46AD-B2B7-ABF372DDF4EC}: the control's property page, a registered class that
// is no control.
inline constexpr CLSID kTestCtlPageClsid = {0x7D412895, 0x36D2, 0x46AD, {0xB2, 0xB7, 0xAB, 0xF3, 0x72, 0xDD, 0xF4, 0xEC}};
// {888A36C0-9C2E-494C-887F-652C96E696F5}
inline constexpr IID kTestCtlIid = {0x888A36C0, 0x9C2E, 0x494C, {0x88, 0x7F, 0x65, 0x2C, 0x96, 0xE6, 0x96, 0xF5}};
// {D8E03C03-617F-4626-A47F-D482B4A586B3}
inline constexpr IID kTestCtlEventsIid = {0xD8E03C03, 0x617F, 0x4626, {0xA4, 0x7F, 0xD4, 0x82, 0xB4, 0xA5, 0x86, 0xB3}};

// Flags are compared for equality, so a parameter carrying a further PARAMFLAG bit fails; Query's
// answer expects exactly kIn | kOut.
inline constexpr USHORT kIn = PARAMFLAG_FIN;
inline constexpr USHORT kOut = PARAMFLAG_FOUT;

struct ExpectedParam {
  USHORT vt, modifier, flags;
  // Empty text, not null, where a parameter has no name or named type: EXPECT_STREQ tells the two
  // apart.
  const char* name;
  const char* typeName;
};
struct ExpectedFunction {
  const char* name;
  int memberId;
  int invokeKind;
  USHORT vt, modifier;
  const char* doc;
  std::vector<ExpectedParam> params;
};

// A property takes one row per accessor, so name and id alone don't identify a row: Value is id 1
// both as INVOKE_PROPERTYGET and INVOKE_PROPERTYPUT. A modifier of VT_PTR marks a pointer to vt,
// as in Twice's b. Shade's tone expects the plain VT_I4 together with the type name TestShade.
inline const std::vector<ExpectedFunction>& TestCtlMethods() {
  static const std::vector<ExpectedFunction> methods = {
      {"Value", 1, INVOKE_PROPERTYGET, VT_I4, 0, "Der Wert", {}},
      {"Value", 1, INVOKE_PROPERTYPUT, VT_VOID, 0, "Der Wert", {{VT_I4, 0, kIn, "", ""}}},
      {"Caption", 2, INVOKE_PROPERTYGET, VT_BSTR, 0, "Die Beschriftung", {}},
      {"Caption", 2, INVOKE_PROPERTYPUT, VT_VOID, 0, "Die Beschriftung", {{VT_BSTR, 0, kIn, "", ""}}},
      {"Foo", 3, INVOKE_FUNC, VT_I4, 0, "", {{VT_I4, 0, kIn, "a", ""}, {VT_BSTR, 0, kIn, "b", ""}}},
      {"Twice", 4, INVOKE_FUNC, VT_VOID, 0, "", {{VT_I4, 0, kIn, "a", ""}, {VT_I4, VT_PTR, kOut, "b", ""}}},
      {"Shade", 5, INVOKE_FUNC, VT_VOID, 0, "", {{VT_I4, 0, kIn, "tone", "TestShade"}}},
      {"Attach", 6, INVOKE_FUNC, VT_VOID, 0, "", {{VT_USERDEFINED, VT_PTR, kIn, "part", "ITestPart"}}},
      {"Fire", 7, INVOKE_FUNC, VT_VOID, 0, "Feuert die Ereignisse", {}},
  };
  return methods;
}

inline const std::vector<ExpectedFunction>& TestCtlEvents() {
  static const std::vector<ExpectedFunction> events = {
      {"Changed", 1, INVOKE_FUNC, VT_VOID, 0, "", {{VT_I4, 0, kIn, "current", ""}}},
      {"Query", 2, INVOKE_FUNC, VT_VOID, 0, "",
       {{VT_BSTR, 0, kIn, "question", ""}, {VT_BOOL, VT_PTR, kIn | kOut, "answer", ""}}},
      {"Ping", 3, INVOKE_FUNC, VT_VOID, 0, "", {}},
  };
  return events;
}

// The mask drops the top bit, bit 16 and the low four bits, so 0x60000000 to 0x6000000F and
// 0x60010000 to 0x6001000F match, with or without the top bit. 0x60010003 masks to 0x60000000 and
// is inherited; 0x60020000 keeps bit 17 and is not, and id 7 masks to 0.
inline bool IsInheritedMember(int id) { return (id & 0x7FFEFFF0) == 0x60000000; }

// Compares a described function with its expectation, field by field.
inline void ExpectFunction(const OcxMemberDesc& got, const ExpectedFunction& want) {
  // The kind tells a property's get from its put in a failure message.
  SCOPED_TRACE(std::string(want.name) + " kind " + std::to_string(want.invokeKind));
  EXPECT_STREQ(got.name, want.name);
  EXPECT_EQ(got.memberId, want.memberId);
  EXPECT_EQ(got.invokeKind, want.invokeKind);
  EXPECT_EQ(got.vt, want.vt);
  EXPECT_EQ(got.modifier, want.modifier);
  EXPECT_STREQ(got.doc, want.doc);
  // Must end the function on a mismatch, since the loop indexes got.params by the expected count.
  // It leaves only this function; the calling test goes on.
  ASSERT_EQ(got.paramCount, static_cast<int>(want.params.size()));
  ASSERT_NE(got.params, nullptr) << "at least one entry, also without parameters";
  for (std::size_t p = 0; p < want.params.size(); ++p) {
    SCOPED_TRACE("parameter " + std::to_string(p));
    const OcxParamDesc& g = got.params[p];
    const ExpectedParam& w = want.params[p];
    EXPECT_EQ(g.vt, w.vt);
    EXPECT_EQ(g.modifier, w.modifier);
    EXPECT_EQ(g.flags, w.flags);
    EXPECT_STREQ(g.name, w.name);
    EXPECT_STREQ(g.typeName, w.typeName);
  }
}

// REGKIND_NONE loads the library without registering it. A failed load is recorded but doesn't
// stop the test, as ASSERT can't be used in a function that returns a value, so callers check the
// pointer before using it.
inline ComPtr<ITypeLib> LoadStagedLibrary(const char* relative) {
  ComPtr<ITypeLib> library;
  const std::string path = StagedPath(relative);
  const std::wstring wide(path.begin(), path.end());
  EXPECT_EQ(LoadTypeLibEx(wide.c_str(), REGKIND_NONE, library.put()), S_OK) << path;
  return library;
}

}  // namespace tolq::testing
