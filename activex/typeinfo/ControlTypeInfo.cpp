/*
 * Turns COM type library data into fixed-size records with ANSI names. ResolveType is the shared
 * core: the function and variable readers pass it a TYPEDESC and the ITypeInfo that owns it,
 * because a type reference has meaning only relative to that type information. The library-wide
 * functions walk the type informations by index and read the implemented interfaces of coclasses.
 * Memory that COM hands out goes back through small guards or explicit frees, while the parameter
 * array of a described function passes to the caller.
 */
#include "ControlTypeInfo.h"

#include <oleauto.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace tolq::ax {
namespace {

// A narrow copy of a BSTR into a fixed field, cut at the field's size and terminated.
void CopyName(BSTR text, char* field, std::size_t size) {
  field[0] = '\0';
  if (!text || size == 0)
    return;
  const int length = static_cast<int>(SysStringLen(text));
  // The size passed is one less than the field, which keeps a byte for the terminator; with an
  // explicit length the conversion writes none itself. It returns 0 when the text does not fit.
  const int written = WideCharToMultiByte(CP_ACP, 0, text, length, field, static_cast<int>(size - 1), nullptr, nullptr);
  if (written > 0) {
    field[written] = '\0';
    return;
  }
  // Too long for the field: convert whole and cut.
  const int needed = WideCharToMultiByte(CP_ACP, 0, text, length, nullptr, 0, nullptr, nullptr);
  std::vector<char> whole(static_cast<std::size_t>(needed) + 1);
  WideCharToMultiByte(CP_ACP, 0, text, length, whole.data(), needed, nullptr, nullptr);
  // A 300-character ASCII name for a 256-byte field gets here: 300 bytes are converted, 255
  // copied, and the terminator lands in field[255].
  const std::size_t n = std::min(static_cast<std::size_t>(needed), size - 1);
  std::memcpy(field, whole.data(), n);
  field[n] = '\0';
}

// Owns a BSTR that a COM call writes through &text. If the call leaves it null, SysFreeString does
// nothing.
struct Bstr {
  BSTR text = nullptr;
  ~Bstr() { SysFreeString(text); }
};

void CopyTypeName(ITypeInfo* type, char* field, std::size_t size) {
  Bstr name;
  if (SUCCEEDED(type->GetDocumentation(MEMBERID_NIL, &name.text, nullptr, nullptr, nullptr)))
    CopyName(name.text, field, size);
}

// Holds the TYPEATTR of a type information and gives it back to the same object. The pointer is
// not reference-counted here, so the ITypeInfo must outlive this guard; declare it after the
// ComPtr it uses. A null info or a failed call leaves attr null, which users test before reading.
// Copying is disabled because two copies would release the attributes twice.
struct TypeAttr {
  ITypeInfo* info;
  TYPEATTR* attr = nullptr;
  explicit TypeAttr(ITypeInfo* i) : info(i) {
    if (info && FAILED(info->GetTypeAttr(&attr)))
      attr = nullptr;
  }
  ~TypeAttr() {
    if (attr)
      info->ReleaseTypeAttr(attr);
  }
  TypeAttr(const TypeAttr&) = delete;
  TypeAttr& operator=(const TypeAttr&) = delete;
};

// The VARTYPE a user-defined type stands for; its name goes into the result.
USHORT ResolveUserDefined(ITypeInfo* context, HREFTYPE ref, char* name, std::size_t size, int depth) {
  ComPtr<ITypeInfo> type;
  if (FAILED(context->GetRefTypeInfo(ref, type.put())) || !type)
    return VT_USERDEFINED;
  CopyTypeName(type.get(), name, size);
  const TypeAttr attr(type.get());
  if (!attr.attr)
    return VT_USERDEFINED;
  switch (attr.attr->typekind) {
    case TKIND_ENUM:
      return VT_I4;
    case TKIND_ALIAS: {
      const TYPEDESC& alias = attr.attr->tdescAlias;
      if (alias.vt != VT_USERDEFINED)
        return alias.vt;
      // A circular chain of aliases climbs to this depth and ends as VT_EMPTY instead of recursing
      // forever.
      if (depth >= kAliasDepthLimit)
        return VT_EMPTY;
      // Only the outermost name is kept; those further down the chain land in this scratch buffer.
      // Alias A of alias B of an enumeration gives VT_I4 with the name A.
      char ignored[256];
      // The reference belongs to the alias's own type information, so that becomes the context of
      // the next step.
      return ResolveUserDefined(type.get(), alias.hreftype, ignored, sizeof ignored, depth + 1);
    }
    default:
      return VT_USERDEFINED;
  }
}

// The pointers in a TYPEDESC share a union, so vt must be checked before one is read. The result
// points into the caller's descriptor and is valid only as long as that is.
const TYPEDESC* ElementOf(const TYPEDESC& desc) {
  if (desc.vt == VT_PTR || desc.vt == VT_SAFEARRAY)
    return desc.lptdesc;
  if (desc.vt == VT_CARRAY && desc.lpadesc)
    return &desc.lpadesc->tdescElem;
  return nullptr;
}

template <class Field>
void SetDoc(ITypeInfo* info, MEMBERID id, Field& field) {
  Bstr doc;
  if (SUCCEEDED(info->GetDocumentation(id, nullptr, &doc.text, nullptr, nullptr)))
    CopyName(doc.text, field, sizeof field);
}

}  // namespace

ResolvedType ResolveType(ITypeInfo* context, const TYPEDESC& desc) {
  ResolvedType r;
  if (desc.vt == VT_PTR || desc.vt == VT_SAFEARRAY || desc.vt == VT_CARRAY) {
    r.modifier = desc.vt;
    // Just one level is unwrapped: a BSTR* gives vt 8 with modifier 26, and a pointer to a pointer
    // gives 26 for both.
    const TYPEDESC* element = ElementOf(desc);
    if (!element) {
      r.vt = VT_EMPTY;
      return r;
    }
    if (element->vt == VT_USERDEFINED) {
      // A pointer or array of a user-defined type keeps 29, with the type's name.
      r.vt = VT_USERDEFINED;
      ComPtr<ITypeInfo> type;
      if (context && SUCCEEDED(context->GetRefTypeInfo(element->hreftype, type.put())) && type)
        CopyTypeName(type.get(), r.typeName, sizeof r.typeName);
      return r;
    }
    r.vt = element->vt;
    return r;
  }
  if (desc.vt == VT_USERDEFINED && context) {
    r.vt = ResolveUserDefined(context, desc.hreftype, r.typeName, sizeof r.typeName, 0);
    return r;
  }
  // Built-in types pass through unchanged, as does a user-defined type without a context, which
  // then has no name.
  r.vt = desc.vt;
  return r;
}

bool DescribeFunction(ITypeInfo* info, UINT index, OcxMemberDesc* out, ParamMemory memory) {
  if (!info || !out)
    return false;
  FUNCDESC* desc = nullptr;
  if (FAILED(info->GetFuncDesc(index, &desc)) || !desc)
    return false;
  const auto releaseDesc = ScopeExit([&] { info->ReleaseFuncDesc(desc); });
  const int count = desc->cParams;
  if (count < 0 || count > kParamLimit)
    return false;
  const std::size_t bytes = sizeof(OcxParamDesc) * static_cast<std::size_t>(std::max(count, 1));
  auto* params = static_cast<OcxParamDesc*>(memory == ParamMemory::kTaskAllocator ? CoTaskMemAlloc(bytes)
                                                                                    : std::malloc(bytes));
  if (!params)
    return false;
  std::memset(params, 0, bytes);

  // Cleared only after the last failure exit, so a false return leaves the caller's record as it
  // was.
  std::memset(out, 0, sizeof *out);
  const ResolvedType result = ResolveType(info, desc->elemdescFunc.tdesc);
  out->vt = result.vt;
  out->modifier = result.modifier;
  // The copy length is that of the destination, which must therefore not exceed the 256 bytes of
  // ResolvedType::typeName.
  std::memcpy(out->typeName, result.typeName, sizeof out->typeName);
  SetDoc(info, desc->memid, out->doc);
  out->memberId = desc->memid;
  out->paramCount = count;
  out->invokeKind = desc->invkind;
  out->params = params;

  // Slot 0 receives the member's name and slot p + 1 that of parameter p. With 100 slots,
  // parameters from the hundredth on keep an empty name.
  BSTR names[kNameLimit] = {};
  UINT got = 0;
  if (FAILED(info->GetNames(desc->memid, names, kNameLimit, &got)))
    got = 0;
  got = std::min<UINT>(got, kNameLimit);
  if (got > 0)
    CopyName(names[0], out->name, sizeof out->name);
  const bool putter = desc->invkind == INVOKE_PROPERTYPUT || desc->invkind == INVOKE_PROPERTYPUTREF;
  for (int p = 0; p < count; ++p) {
    OcxParamDesc& param = params[p];
    const ELEMDESC& element = desc->lprgelemdescParam[p];
    const ResolvedType type = ResolveType(info, element.tdesc);
    param.vt = type.vt;
    param.modifier = type.modifier;
    param.flags = element.paramdesc.wParamFlags;
    std::memcpy(param.typeName, type.typeName, sizeof param.typeName);
    // Parameter names are cut to 63 characters; setters get none.
    if (!putter && static_cast<UINT>(p + 1) < got)
      CopyName(names[p + 1], param.name, 64);
  }
  // GetNames hands over ownership of each string, so all are freed here, including those of a
  // setter that were not copied.
  for (UINT n = 0; n < got; ++n)
    SysFreeString(names[n]);
  return true;
}

bool DescribeVariable(ITypeInfo* info, UINT index, OcxPropertyDesc* out) {
  if (!info || !out)
    return false;
  VARDESC* desc = nullptr;
  if (FAILED(info->GetVarDesc(index, &desc)) || !desc)
    return false;
  const auto releaseDesc = ScopeExit([&] { info->ReleaseVarDesc(desc); });
  std::memset(out, 0, sizeof *out);
  SetDoc(info, desc->memid, out->doc);
  BSTR name = nullptr;
  UINT got = 0;
  // A variable has no parameters, so one slot is enough. Without a name the record is still filled
  // and the function succeeds.
  if (SUCCEEDED(info->GetNames(desc->memid, &name, 1, &got)) && got == 1) {
    CopyName(name, out->name, sizeof out->name);
    SysFreeString(name);
  }
  out->memberId = desc->memid;
  const ResolvedType type = ResolveType(info, desc->elemdescVar.tdesc);
  out->vt = type.vt;
  out->modifier = type.modifier;
  std::memcpy(out->typeName, type.typeName, sizeof out->typeName);
  return true;
}

// Either output may be null when that count is not wanted.
bool CountMembers(ITypeInfo* info, USHORT* functions, USHORT* variables) {
  const TypeAttr attr(info);
  if (!attr.attr)
    return false;
  if (functions)
    *functions = attr.attr->cFuncs;
  if (variables)
    *variables = attr.attr->cVars;
  return true;
}

namespace {

// Walks the implemented interfaces of one coclass; found interfaces are not replaced.
void CollectFromCoclass(ITypeInfo* coclass, WORD implCount, ControlInterfaces& found) {
  for (UINT j = 0; j < implCount; ++j) {
    INT flags = 0;
    HREFTYPE ref = 0;
    ComPtr<ITypeInfo> type;
    if (FAILED(coclass->GetImplTypeFlags(j, &flags)) || FAILED(coclass->GetRefTypeOfImplType(j, &ref)) ||
        FAILED(coclass->GetRefTypeInfo(ref, type.put())) || !type)
      continue;
    const TypeAttr attr(type.get());
    // Only default dispinterfaces count; the source flag then picks the slot, so flags 1 fill the
    // default interface and flags 3 the event interface.
    if (!attr.attr || attr.attr->typekind != TKIND_DISPATCH || !(flags & IMPLTYPEFLAG_FDEFAULT))
      continue;
    if (flags & IMPLTYPEFLAG_FSOURCE) {
      if (!found.eventInterface) {
        found.eventInterface = type;
        // The GUID is copied out because the attributes are released at the end of this iteration.
        found.eventIid = attr.attr->guid;
      }
    } else if (!found.defaultInterface) {
      found.defaultInterface = type;
      found.defaultIid = attr.attr->guid;
    }
  }
}

UINT TypeInfoCount(ITypeLib* library) { return std::min(library->GetTypeInfoCount(), kTypeInfoLimit); }

}  // namespace

ControlInterfaces CollectControlInterfaces(ITypeLib* library, REFCLSID control) {
  ControlInterfaces found;
  if (!library)
    return found;
  const UINT count = TypeInfoCount(library);
  // Since a filled slot is never replaced, the order of passes sets the priority. If the control's
  // own coclass has a default interface but no event interface, the second pass can still supply
  // the latter from another coclass.
  for (int pass = 0; pass < 2; ++pass) {
    for (UINT i = 0; i < count; ++i) {
      ComPtr<ITypeInfo> info;
      if (FAILED(library->GetTypeInfo(i, info.put())) || !info)
        continue;
      const TypeAttr attr(info.get());
      if (!attr.attr || attr.attr->typekind != TKIND_COCLASS)
        continue;
      // The control's own coclass in the first pass, the others in the second.
      const bool own = IsEqualGUID(attr.attr->guid, control) != FALSE;
      if (own == (pass == 0))
        CollectFromCoclass(info.get(), attr.attr->cImplTypes, found);
    }
  }
  return found;
}

std::vector<OcxInterfaceRecord> ListDispInterfaces(ITypeLib* library) {
  std::vector<OcxInterfaceRecord> records;
  if (!library)
    return records;
  // Event GUIDs are gathered first and matched after the loop, because a coclass may come before
  // or after its dispinterface in the library.
  std::vector<IID> events;
  const UINT count = TypeInfoCount(library);
  for (UINT i = 0; i < count; ++i) {
    ComPtr<ITypeInfo> info;
    if (FAILED(library->GetTypeInfo(i, info.put())) || !info)
      continue;
    const TypeAttr attr(info.get());
    if (!attr.attr)
      continue;
    if (attr.attr->typekind == TKIND_DISPATCH) {
      OcxInterfaceRecord record{};
      // The handle is the index in the library, the same one GetTypeInfo takes.
      record.handle = static_cast<int>(i);
      record.iid = attr.attr->guid;
      Bstr name;
      if (SUCCEEDED(library->GetDocumentation(static_cast<INT>(i), &name.text, nullptr, nullptr, nullptr)))
        CopyName(name.text, record.name, sizeof record.name);
      records.push_back(record);
    } else if (attr.attr->typekind == TKIND_COCLASS) {
      // Starts empty for each coclass, so that every one contributes its own event interface and
      // not just the first.
      ControlInterfaces found;
      CollectFromCoclass(info.get(), attr.attr->cImplTypes, found);
      if (found.eventInterface)
        events.push_back(found.eventIid);
    }
  }
  for (OcxInterfaceRecord& record : records)
    for (const IID& event : events)
      if (IsEqualGUID(record.iid, event))
        record.flags |= kEventInterface;
  return records;
}

}  // namespace tolq::ax
