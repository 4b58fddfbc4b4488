// What a type library built into a control holds, read back through oleaut32: the library's
// name, version and GUID, each type's kind and GUID, the functions of the control's
// dispinterface and of its event interface with their VARIANT types, the coclass's flags.
#pragma once
#include <windows.h>
#include <oaidl.h>
#include <oleauto.h>

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "base/Handles.h"

namespace tolq::testing {

// Each char becomes one wide character by itself, with no code page consulted, so the text has to
// be plain ASCII.
inline std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

// The length comes from the BSTR's own count, not from a terminator. A null BSTR gives an empty
// string, and each character keeps only its low byte.
inline std::string Narrow(BSTR text) {
  std::string narrow;
  for (UINT i = 0; text && i < SysStringLen(text); ++i)
    narrow += static_cast<char>(text[i]);
  return narrow;
}

// With MEMBERID_NIL the name is the type's own, otherwise that of the member; ReadLibrary asks for
// the first, FunctionsOf for the second. An empty string means the lookup failed.
inline std::string NameOf(ITypeInfo* info, MEMBERID id) {
  BSTR name = nullptr;
  if (FAILED(info->GetDocumentation(id, &name, nullptr, nullptr, nullptr)))
    return {};
  const std::string narrow = Narrow(name);
  SysFreeString(name);
  return narrow;
}

// One function of a dispinterface as the library describes it.
struct Function {
  std::string name;
  INVOKEKIND kind;
  MEMBERID id;
  std::vector<VARTYPE> parameters;  // VT_SAFEARRAY parameters as VT_ARRAY | element
  VARTYPE result;
  bool operator==(const Function& other) const {
    return name == other.name && kind == other.kind && id == other.id && parameters == other.parameters &&
           result == other.result;
  }
};

// GoogleTest finds this by argument-dependent lookup when a comparison fails, so it has to stay in
// the namespace of Function.
inline void PrintTo(const Function& function, std::ostream* out) {
  *out << function.name << " kind " << function.kind << " id " << function.id << " result " << function.result
       << " (";
  for (VARTYPE type : function.parameters)
    *out << type << " ";
  *out << ")";
}

// Used as a mask: both bits must be set. 0x60010000 matches and is left out, while an id such as 1
// gives 0 and is kept.
inline constexpr MEMBERID kInheritedMembers = 0x60000000;

// A SAFEARRAY's element type sits behind lptdesc: an array of BSTR (8) becomes 0x2000 | 8 =
// 0x2008. Other types pass unchanged, so a VT_PTR does not tell what it points to.
inline VARTYPE TypeOf(const TYPEDESC& desc) {
  return desc.vt == VT_SAFEARRAY && desc.lptdesc ? static_cast<VARTYPE>(VT_ARRAY | desc.lptdesc->vt) : desc.vt;
}

inline std::vector<Function> FunctionsOf(ITypeInfo* info) {
  std::vector<Function> functions;
  TYPEATTR* attributes = nullptr;
  // A failure gives the same empty list as a type without functions.
  if (FAILED(info->GetTypeAttr(&attributes)))
    return functions;
  for (UINT i = 0; i < attributes->cFuncs; ++i) {
    FUNCDESC* desc = nullptr;
    if (FAILED(info->GetFuncDesc(i, &desc)))
      continue;
    if ((desc->memid & kInheritedMembers) == kInheritedMembers) {  // IUnknown and IDispatch
      info->ReleaseFuncDesc(desc);
      continue;
    }
    // A property that can be both read and written takes two entries with the same name and id,
    // told apart by their kind.
    Function function{NameOf(info, desc->memid), desc->invkind, desc->memid, {}, TypeOf(desc->elemdescFunc.tdesc)};
    for (SHORT p = 0; p < desc->cParams; ++p)
      function.parameters.push_back(TypeOf(desc->lprgelemdescParam[p].tdesc));
    functions.push_back(function);
    info->ReleaseFuncDesc(desc);
  }
  info->ReleaseTypeAttr(attributes);
  return functions;
}

// What a built control's library holds.
struct ReadBack {
  std::string libraryName;
  WORD major = 0;
  WORD minor = 0;
  std::map<std::string, TYPEKIND> kinds;  // type name -> kind
  std::map<std::string, GUID> guids;      // type name -> GUID, and "" for the library
  std::vector<Function> methods;          // of I<class>
  std::vector<Function> events;           // of _I<class>Events
  std::vector<int> coclassFlags;          // implemented-type flags of the coclass
};

inline ReadBack ReadLibrary(const std::string& path, const std::string& className) {
  ReadBack back;
  tolq::ComPtr<ITypeLib> library;
  // REGKIND_NONE loads the library without registering it, so reading leaves the registry as it
  // was. EXPECT_EQ does not end the function, hence the null check after it.
  EXPECT_EQ(LoadTypeLibEx(Wide(path).c_str(), REGKIND_NONE, library.put()), S_OK);
  if (!library)
    return back;
  BSTR name = nullptr;
  // Index -1 asks for the library itself instead of one of its types.
  library->GetDocumentation(-1, &name, nullptr, nullptr, nullptr);
  back.libraryName = Narrow(name);
  SysFreeString(name);
  TLIBATTR* attributes = nullptr;
  if (SUCCEEDED(library->GetLibAttr(&attributes))) {
    back.major = attributes->wMajorVerNum;
    back.minor = attributes->wMinorVerNum;
    back.guids[""] = attributes->guid;
    library->ReleaseTLibAttr(attributes);
  }
  for (UINT i = 0; i < library->GetTypeInfoCount(); ++i) {
    tolq::ComPtr<ITypeInfo> info;
    TYPEKIND kind{};
    if (FAILED(library->GetTypeInfo(i, info.put())) || FAILED(library->GetTypeInfoType(i, &kind)))
      continue;
    const std::string typeName = NameOf(info.get(), MEMBERID_NIL);
    back.kinds[typeName] = kind;
    TYPEATTR* typeAttributes = nullptr;
    if (SUCCEEDED(info->GetTypeAttr(&typeAttributes))) {
      back.guids[typeName] = typeAttributes->guid;
      // Copied out because the attributes are released before the loop that needs the count.
      const WORD implemented = typeAttributes->cImplTypes;
      info->ReleaseTypeAttr(typeAttributes);
      if (kind == TKIND_COCLASS)
        for (UINT k = 0; k < implemented; ++k) {
          // A default event interface reads 3: IMPLTYPEFLAG_FDEFAULT (1) with IMPLTYPEFLAG_FSOURCE
          // (2). A failed call leaves 0 in the list, so positions still match the implemented
          // types.
          INT flags = 0;
          info->GetImplTypeFlags(k, &flags);
          back.coclassFlags.push_back(flags);
        }
    }
    // For the class name "Foo" these are the types "IFoo" and "_IFooEvents"; a list stays empty
    // when its type is absent.
    if (typeName == "I" + className)
      back.methods = FunctionsOf(info.get());
    if (typeName == "_I" + className + "Events")
      back.events = FunctionsOf(info.get());
  }
  return back;
}

}  // namespace tolq::testing
