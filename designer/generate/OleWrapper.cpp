/*
 * Turns the description of a COM interface into C++ source text, appending it piece by piece to
 * strings. MakeOleParameterName comes first in each member writer: it maps parameters and result
 * to table entries, and a type without one stops that writer before it has appended anything.
 * WriteOleWrapperClass drives the rest, putting signatures into the header and then, depending on
 * the event flag, either method bodies or callbacks with handler stubs into the source. Statements
 * inside the format strings run later, in the generated program, so their allocations and frees
 * must balance there.
 */
#include "OleWrapper.h"

#include <cstring>

#include "DesignerServices.h"
#include "GeneratedFiles.h"
#include "activex/marshal/VariantMarshal.h"

namespace tolq::designer::generate {

namespace {

using ax::FindVariantTypeEntry;
using ax::IsOwnMemberId;
using ax::VariantTypeEntry;

// These values are compared here with the type codes and are also printed as plain numbers into
// the generated code, for instance as the vt of an argument.
constexpr int kString = VT_BSTR;
constexpr int kStringByReference = VT_BYREF | VT_BSTR;
constexpr int kVariant = VT_VARIANT;
constexpr int kVoid = VT_VOID;
constexpr std::int32_t kCompilerBorland = 2;

// A name that fills its whole field has no terminating zero, so the length is capped at the field
// size.
std::string Text(const char* field, std::size_t size) { return std::string(field, strnlen(field, size)); }

// Leaves the code untouched when the table has no entry for the pair of type and modifier. The
// stored code is the entry's own vt, which is what the writers branch on and print.
bool FillCode(int vt, int modifier, std::int32_t compiler, OleParameterCode& code) {
  const VariantTypeEntry* entry = FindVariantTypeEntry(vt, modifier);
  if (!entry)
    return false;
  code.cType = entry->cType;
  code.member = entry->member;
  if (compiler == kCompilerBorland && code.member == "pboolVal")
    code.member = "pbool";
  code.defaultText = entry->defaultText;
  code.code = entry->vt;
  return true;
}

// "target = a malloc'ed narrow copy of the wide string source": empty when the condition does
// not hold or the text has no narrow form, never written past its end.
void AppendNarrowCopy(std::string& out, const std::string& indent, const std::string& target,
                      const std::string& source, const std::string& condition) {
  const char* in = indent.c_str();
  // The generated count excludes the terminator: for "abc" i is 3, four bytes are allocated and
  // index 3 gets the zero. wcstombs reports unconvertible text as -1, which the test on i turns
  // into 0. Setting i to 0 first makes a false condition end in an allocated empty string, not in
  // an unset pointer.
  Appendf(out, "%si = 0;\n%sif (%s) {\n%s  i = wcstombs(NULL, %s, 0);\n%s  if (i < 0)\n%s    i = 0;\n%s}\n", in, in,
          condition.c_str(), in, source.c_str(), in, in, in);
  // If this malloc fails the target stays NULL and nothing is written through it.
  Appendf(out, "%s%s = (char*) malloc((i+1)*sizeof(char));\n%sif (%s) {\n", in, target.c_str(), in, target.c_str());
  // The parentheses around the target matter when it is a dereference such as "*text": without
  // them the index would bind first and address the wrong memory.
  Appendf(out, "%s  if (i > 0)\n%s    wcstombs(%s, %s, i+1);\n%s  (%s)[i] = 0;\n%s}\n", in, in, target.c_str(),
          source.c_str(), in, target.c_str(), in);
}

}  // namespace

// On success codes holds paramCount + 1 entries, parameters in declared order and the result at
// the back. A refused parameter count leaves it empty, so callers must test the return value
// before they use back().
bool MakeOleParameterName(const OcxMemberDesc& member, std::int32_t compiler, std::vector<OleParameterCode>& codes) {
  codes.clear();
  if (member.paramCount < 0 || member.paramCount > kMaxOleParameters || (member.paramCount > 0 && !member.params))
    return false;
  bool complete = true;
  for (int i = 0; i < member.paramCount; ++i) {
    const OcxParamDesc& p = member.params[i];
    OleParameterCode code;
    // FillCode stands left of the && so that it still runs after an earlier type has failed; the
    // list keeps one entry per parameter either way.
    complete = FillCode(p.vt, p.modifier, compiler, code) && complete;
    const std::string name = Text(p.name, sizeof p.name);
    // The generated code needs a usable identifier for each parameter. The substitute carries the
    // zero-based position, so a nameless second parameter becomes quarryParam1.
    code.name = IsCppIdentifier(name.c_str()) ? name : Format("quarryParam%d", i);
    codes.push_back(code);
  }
  OleParameterCode result;
  complete = FillCode(member.vt, member.modifier, compiler, result) && complete;
  result.name = "RetWert";
  codes.push_back(result);
  return complete;
}

// With kDeclaration the result has the form "T Name(T1 a, T2 b);", with kDefinition "T
// Class::Name(T1 a, T2 b)", each ending in a line break. className is read only under kSigClass,
// so a declaration may pass an empty one. On an unknown type out is unchanged.
int WriteOleSignature(const std::string& className, const OcxMemberDesc& member, int flags, std::int32_t compiler,
                      std::string& out) {
  std::vector<OleParameterCode> codes;
  if (!MakeOleParameterName(member, compiler, codes))
    return kOleTypeUnknown;
  if (flags & kSigResult)
    out += codes.back().cType + " ";
  if (flags & kSigClass)
    out += className + "::";
  out += Text(member.name, sizeof member.name) + "(";
  for (int i = 0; i < member.paramCount; ++i) {
    if (i)
      out += ", ";
    if (flags & kSigTypes)
      out += codes[i].cType + " ";
    out += codes[i].name;
  }
  out += ")";
  if (flags & kSigSemicolon)
    out += ";";
  if (flags & kSigLineEnd)
    out += "\n";
  return kOk;
}

// The generated method fills vArg, makes the call, converts the result, hands by-reference strings
// back and then clears the VARIANTs. That order matters: result and strings must be copied out
// before their sources are released.
int WriteOleMethodBody(const std::string& className, const OcxMemberDesc& member, std::int32_t compiler,
                       std::string& out) {
  std::vector<OleParameterCode> codes;
  if (!MakeOleParameterName(member, compiler, codes))
    return kOleTypeUnknown;
  const int n = member.paramCount;
  const int r = member.vt;
  const OleParameterCode& result = codes.back();
  const std::string name = Text(member.name, sizeof member.name);
  bool byReferenceStrings = false;
  for (int d = 0; d < n; ++d)
    byReferenceStrings = byReferenceStrings || codes[d].code == kStringByReference;

  // The return value can be ignored: the same description and compiler have just passed
  // MakeOleParameterName above.
  WriteOleSignature(className, member, kDefinition, compiler, out);
  // Two spare elements keep the array declaration and &vArg[0] valid for a member without
  // parameters.
  Appendf(out, "{\n  VARIANTARG vArg[%d];\n  VARIANT vRet;\n", n + 2);
  if (r == kVariant)
    out += "  VARIANT ret;\n";
  else if (r != kVoid)
    Appendf(out, "  %s ret = %s;\n", result.cType.c_str(), result.defaultText.c_str());
  // The strings that by-reference parameters point to while the call runs.
  if (byReferenceStrings)
    Appendf(out, "  BSTR bstrRef[%d];\n", n);
  Appendf(out, "  int i;\n  HRESULT hr;\n  WCHAR* wcharCopy = NULL;\n  DISPID dispid = %ld;\n\n", member.memberId);
  // The VARIANTs must be initialised before anything else touches them, since VariantCopy and the
  // final VariantClear read the old vt and would act on stack garbage.
  Appendf(out, "  for (i=0; i<%d; i++)\n    VariantInit(&vArg[i]);\n\n  VariantInit(&vRet);\n", n);
  if (r == kVariant)
    out += "  VariantInit(&ret);\n";
  for (int d = 0; d < n; ++d) {
    // COM dispatch expects the arguments in reverse order. With three parameters, the first (d =
    // 0) goes to vArg[2] and the last to vArg[0].
    const int k = n - 1 - d;
    const OleParameterCode& p = codes[d];
    const char* pn = p.name.c_str();
    // A VARIANT argument is the wrapper's own copy: the arguments are cleared after the call,
    // the caller's VARIANT stays the caller's.
    if (p.code == kVariant) {
      Appendf(out, "  VariantCopy(&vArg[%d], &%s);\n", k, pn);
      continue;
    }
    Appendf(out, "  vArg[%d].vt = %d;\n", k, p.code);
    if (p.code == kString) {
      // A multibyte text never has more characters than bytes, so i+1 wide characters hold it with
      // its terminator. SysAllocString makes its own copy, which is why the buffer is freed at
      // once; the BSTR is released by the VariantClear at the end.
      Appendf(out, "  i = strlen(%s);\n  wcharCopy = (WCHAR*) malloc(sizeof(WCHAR)*(i+1));\n", pn);
      Appendf(out, "  mbstowcs(wcharCopy, %s, i+1);\n  vArg[%d].%s = SysAllocString(wcharCopy);\n", pn, k,
              p.member.c_str());
      out += "  free(wcharCopy);\n  wcharCopy = NULL;\n";
    } else if (p.code == kStringByReference) {
      // The VARIANT points into bstrRef, which is indexed by declared position d while vArg uses
      // the reversed k: for the first of three parameters, bstrRef[0] belongs to vArg[2]. The slot
      // is NULL before the call, so a caller's null string goes out as a null BSTR.
      Appendf(out, "  bstrRef[%d] = NULL;\n  vArg[%d].%s = &bstrRef[%d];\n", d, k, p.member.c_str(), d);
      Appendf(out, "  if (*%s)\n  {\n    i = strlen(*%s);\n    wcharCopy = (WCHAR*) malloc(sizeof(WCHAR)*(i+1));\n", pn, pn);
      Appendf(out, "    mbstowcs(wcharCopy, *%s, i+1);\n    *vArg[%d].%s = SysAllocString(wcharCopy);\n", pn, k,
              p.member.c_str());
      out += "    free(wcharCopy);\n    wcharCopy = NULL;\n  }\n";
    } else {
      Appendf(out, "  vArg[%d].%s = %s;\n", k, p.member.c_str(), pn);
      // The argument holds a reference of its own, which clearing it gives back.
      if (p.code == VT_DISPATCH || p.code == VT_UNKNOWN)
        Appendf(out, "  if (%s)\n    %s->AddRef();\n", pn, pn);
    }
  }
  // Any invoke kind other than property put or get is called as a method.
  const char* call = member.invokeKind == kOcxPropertyPut   ? "PropertyPut"
                     : member.invokeKind == kOcxPropertyGet ? "PropertyGet"
                                                                     : "InvokeMethod";
  Appendf(out, "  hr = %s(\"%s\", %d, &vArg[0], &vRet);\n", call, name.c_str(), n);
  if (r != kVoid) {
    // A typed result is read only from a VARIANT of its own type.
    if (r != kVariant)
      Appendf(out, "  if (SUCCEEDED(hr) && (vRet.vt != %d))\n    hr = VariantChangeType(&vRet, &vRet, 0, %d);\n",
              result.code, result.code);
    // After a failed call or conversion ret keeps its starting value: the table's default text, or
    // an empty VARIANT.
    out += "  if (SUCCEEDED(hr)) {\n";
    if (r == kString) {
      AppendNarrowCopy(out, "    ", "ret", "vRet." + result.member, "vRet." + result.member);
    } else if (r == kVariant) {
      // The caller receives the VARIANT with whatever it holds; vRet is left empty.
      out += "    ret = vRet;\n    VariantInit(&vRet);\n";
    } else {
      Appendf(out, "    ret = vRet.%s;\n", result.member.c_str());
    }
    out += "  }\n\n";
  }
  // A string the callee handed back through a by-reference parameter becomes the caller's
  // (malloc'ed, as string results are; what the caller passed in stays the caller's); the
  // BSTR is freed here.
  for (int d = 0; d < n; ++d) {
    // The caller's pointer is replaced only after a successful call; on failure it still points to
    // the text that was passed in. The BSTR needs its own SysFreeString in both cases, because
    // VariantClear does not free what a by-reference VARIANT points to.
    if (codes[d].code != kStringByReference)
      continue;
    const std::string reference = Format("bstrRef[%d]", d);
    out += "  if (SUCCEEDED(hr)) {\n";
    AppendNarrowCopy(out, "    ", "*" + codes[d].name, reference, reference);
    Appendf(out, "  }\n  SysFreeString(bstrRef[%d]);\n", d);
  }
  Appendf(out, "  for (i=0; i<%d; i++)\n    VariantClear(&vArg[i]);\n", n);
  // An object result was copied to ret without AddRef, so its reference passes to the caller and
  // must not be released here. For a VARIANT result vRet is already empty and clearing it has no
  // effect.
  out += "  if ((vRet.vt != VT_DISPATCH) && (vRet.vt != VT_UNKNOWN))\n    VariantClear(&vRet);\n";
  if (r != kVoid)
    out += "  return ret;\n";
  out += "}\n\n";
  return kOk;
}

// The generated callback unpacks the event's arguments into local variables, calls the handler
// that bears the member's plain name, and afterwards returns changed strings and frees its copies.
// The prefix keeps the callback's name apart from the handler's.
int WriteOleEventCallback(const std::string& className, const std::string& prefix, const OcxMemberDesc& member,
                          std::int32_t compiler, std::string& out) {
  std::vector<OleParameterCode> codes;
  if (!MakeOleParameterName(member, compiler, codes))
    return kOleTypeUnknown;
  const int n = member.paramCount;
  const std::string name = Text(member.name, sizeof member.name);
  bool byReferenceStrings = false;
  for (int d = 0; d < n; ++d)
    byReferenceStrings = byReferenceStrings || codes[d].code == kStringByReference;
  Appendf(out, "void _stdcall %s::%s%s(DISPPARAMS* disp, VARIANT* var, EXCEPINFO* exc, UINT* ui)\n{\n  int i = 0;\n",
          className.c_str(), prefix.c_str(), name.c_str());
  // The texts by-reference strings had before the handler ran.
  if (byReferenceStrings)
    Appendf(out, "  char* strIn[%d];\n", n);
  // An event that brings fewer arguments than its description names is not handed on.
  if (n > 0)
    Appendf(out, "  if (!disp || (disp->cArgs < %d))\n    return;\n", n);
  for (int d = 0; d < n; ++d) {
    // Event arguments arrive reversed as well, so the first declared parameter is read from the
    // highest index.
    const int k = n - 1 - d;
    const OleParameterCode& p = codes[d];
    const char* pn = p.name.c_str();
    const std::string arg = Format("disp->rgvarg[%d]", k);
    if (p.code == kString) {
      // If the argument is not a string or holds a null BSTR, the handler receives an empty text
      // and not NULL.
      Appendf(out, "  %s %s;\n", p.cType.c_str(), pn);
      AppendNarrowCopy(out, "  ", p.name, arg + "." + p.member,
                       Format("(%s.vt == %d) && %s.%s", arg.c_str(), kString, arg.c_str(), p.member.c_str()));
    } else if (p.code == kStringByReference) {
      Appendf(out, "  char* %s = NULL;\n", pn);
      // Here a missing text stays NULL, unlike a plain string argument, so the handler can tell it
      // from an empty one. strIn remembers the pointer for the comparison after the handler has
      // run.
      Appendf(out, "  if ((%s.vt == %d) && *%s.pbstrVal) {\n", arg.c_str(), kStringByReference, arg.c_str());
      AppendNarrowCopy(out, "    ", p.name, "*" + arg + ".pbstrVal", "*" + arg + ".pbstrVal");
      Appendf(out, "  }\n  strIn[%d] = %s;\n", d, pn);
    } else if (p.code == kVariant) {
      // This is a plain copy of the sender's VARIANT without references of its own, so the
      // callback does not clear it.
      Appendf(out, "  %s %s = %s;\n", p.cType.c_str(), pn, arg.c_str());
    } else {
      Appendf(out, "  %s %s = %s.%s;\n", p.cType.c_str(), pn, arg.c_str(), p.member.c_str());
    }
  }
  Appendf(out, "  %s(", name.c_str());
  // By-reference strings are passed by address so that the handler can put another pointer in
  // their place.
  for (int d = 0; d < n; ++d)
    Appendf(out, "%s%s%s", d ? ", " : "", codes[d].code == kStringByReference ? "&" : "", codes[d].name.c_str());
  out += ");\n";
  for (int d = 0; d < n; ++d) {
    const int k = n - 1 - d;
    const char* pn = codes[d].name.c_str();
    if (codes[d].code == kString) {
      Appendf(out, "  free(%s);\n", pn);
    } else if (codes[d].code == kStringByReference) {
      // The control owns the BSTR: the old one is freed, the handler's text goes back as a new
      // BSTR. The handler's text is malloc'ed memory that changes hands, as a by-reference
      // string of a method does; the text it was given is freed here when it set another one.
      Appendf(out, "  if (disp->rgvarg[%d].vt == %d)\n  {\n    WCHAR* tmp = NULL;\n    int len;\n", k, kStringByReference);
      // The slot is set to NULL right after the free, so a handler that leaves no text, or a
      // failed malloc, gives the control a null BSTR and not a dangling one.
      Appendf(out, "    SysFreeString(*disp->rgvarg[%d].pbstrVal);\n    *disp->rgvarg[%d].pbstrVal = NULL;\n", k, k);
      Appendf(out, "    if ( %s )\n    {\n      len = strlen(%s);\n", pn, pn);
      Appendf(out, "      tmp = (WCHAR*) malloc(sizeof(WCHAR)*(len+1));\n      if (tmp) {\n        mbstowcs(tmp, %s, len+1);\n", pn);
      Appendf(out, "        *disp->rgvarg[%d].pbstrVal = SysAllocString(tmp);\n        free(tmp);\n      }\n    }\n  }\n", k);
      Appendf(out, "  if (strIn[%d] != %s)\n    free(strIn[%d]);\n  free(%s);\n", d, pn, d, pn);
    }
  }
  out += "}\n\n\n";
  return kOk;
}

// A member with an unknown type does not stop the run: both files are still written and the code
// comes back at the end. A failed write returns immediately, so without a header no source is
// written.
int WriteOleWrapperClass(GenerationRun& run, const std::string& folder, const std::string& baseName,
                         const CLSID& clsid, const OcxInterfaceDesc& iface) {
  const std::int32_t compiler = run.Doc().dllData.compiler;
  const std::string n = Text(iface.name, sizeof iface.name);
  const bool events = iface.flags & kEventInterface;
  std::string upper = baseName;
  for (char& c : upper) {
    // Only ASCII letters are raised, independent of the locale; a base name "myCtl" gives the
    // include guard MYCTL_H.
    if (c >= 'a' && c <= 'z')
      c = static_cast<char>(c - 'a' + 'A');
  }
  int result = kOk;
  // Logs each failure but keeps only the first code for the return value.
  auto note = [&](int code, const OcxMemberDesc& member) {
    if (code != kOk) {
      run.Log("Member %s nicht erzeugt: Typ ohne Tabelleneintrag", Text(member.name, sizeof member.name).c_str());
      if (result == kOk)
        result = code;
    }
  };
  std::string h;
  Appendf(h, "#ifndef %s_H\n#define %s_H\n\n#include \"ComServices.h\"\n\n", upper.c_str(), upper.c_str());
  Appendf(h, "class %s : public %s {\npublic:\n  %s();\n", n.c_str(),
          events ? "CSComObjectEventDispatch" : "CSComObjectDispatch", n.c_str());
  if (events) {
    h += "private:\n  SetEvents();\nprotected:\n";
    for (int i = 0; i < iface.memberCount; ++i)
      Appendf(h, "  void _stdcall CB_%s(DISPPARAMS* disp, VARIANT* var, EXCEPINFO* exc, UINT* ui);\n",
              Text(iface.members[i].name, sizeof iface.members[i].name).c_str());
  }
  h += "public:\n";
  for (int i = 0; i < iface.memberCount; ++i) {
    h += "  ";
    if (IsOwnMemberId(iface.members[i].memberId)) {
      std::string line;
      const int code = WriteOleSignature("", iface.members[i], kDeclaration, compiler, line);
      note(code, iface.members[i]);
      // A member that cannot be declared leaves an empty line in the class.
      h += code == kOk ? line : "\n";
    }
  }
  h += "};\n\n#endif\n";
  if (int written = WriteTextFile(run, JoinPath(folder, baseName + ".h"), h))
    return written;

  const GUID& c = clsid;
  const GUID& i = iface.iid;
  std::string s = Format("#include \"%s.h\"\n\n%s::%s()\n{\n", baseName.c_str(), n.c_str(), n.c_str());
  // Prints eleven flat values for a GUID initialiser; the last eight fill the Data4 array without
  // inner braces.
  const char* guidFormat = "{0x%lx, 0x%x, 0x%x, 0x%x, 0x%x, 0x%x, 0x%x, 0x%x, 0x%x, 0x%x, 0x%x};\n";
  s += "  GUID clsid = " + Format(guidFormat, c.Data1, c.Data2, c.Data3, c.Data4[0], c.Data4[1], c.Data4[2], c.Data4[3],
                                  c.Data4[4], c.Data4[5], c.Data4[6], c.Data4[7]);
  s += "  GUID iid\t= " + Format(guidFormat, i.Data1, i.Data2, i.Data3, i.Data4[0], i.Data4[1], i.Data4[2], i.Data4[3],
                                 i.Data4[4], i.Data4[5], i.Data4[6], i.Data4[7]);
  s += "  CreateInstance(clsid, iid);\n";
  if (events)
    s += "  SetEvents();\n";
  s += "}\n\n";
  if (events) {
    Appendf(s, "BOOL %s::SetEvents()\n{\n  BOOL bRet = TRUE;\n  EvtCallbackInfo_t cbInfo;\n  cbInfo.count = %d;\n", n.c_str(),
            iface.memberCount);
    s += "  cbInfo.evtCallb = (EvtCallback_t*) malloc( cbInfo.count * sizeof(EvtCallback_t) );\n  if (cbInfo.evtCallb) {\n";
    // Entry m takes the callback of member m, so the table follows the order of the description
    // and its size matches cbInfo.count.
    for (int m = 0; m < iface.memberCount; ++m)
      Appendf(s, "    cbInfo.evtCallb[%d].func = (CallbackFunc_t)&%s::CB_%s;\n", m, n.c_str(),
              Text(iface.members[m].name, sizeof iface.members[m].name).c_str());
    s += "    bRet = SUCCEEDED(ConnectToEvents(&cbInfo));\n    free(cbInfo.evtCallb);\n  }\n  else\n    bRet = FALSE;\n";
    s += "  return bRet;\n}\n";
    for (int m = 0; m < iface.memberCount; ++m)
      note(WriteOleEventCallback(n, "CB_", iface.members[m], compiler, s), iface.members[m]);
    // These are the empty handlers the callbacks call, meant to be filled in by the user of the
    // class. A member whose types are unknown gets neither callback nor handler.
    for (int m = 0; m < iface.memberCount; ++m) {
      std::string handler;
      const int code = WriteOleSignature(n, iface.members[m], kDefinition, compiler, handler);
      note(code, iface.members[m]);
      if (code == kOk)
        s += handler + "{\n  // Insert your code here!\n}\n\n\n";
    }
  } else {
    for (int m = 0; m < iface.memberCount; ++m) {
      // The same test selected the declarations in the header, so bodies are written just for
      // members declared there. Changing one test without the other would break the generated
      // class.
      if (IsOwnMemberId(iface.members[m].memberId))
        note(WriteOleMethodBody(n, iface.members[m], compiler, s), iface.members[m]);
    }
  }
  if (int written = WriteTextFile(run, JoinPath(folder, baseName + ".cpp"), s))
    return written;
  return result;
}

}  // namespace tolq::designer::generate
