/*
 * Writes the C++ text that a class hosting an ActiveX control needs for its chosen events, methods
 * and properties. Declarations and event handlers both look up each chosen member through the
 * run's OcxMembers and let WriteOleSignature produce the signature. A failed lookup or signature
 * ends the writing at once, and the text appended so far stays in the output, so callers must
 * check the result before using it.
 */
#include "OcxClassParts.h"

#include <cstring>

#include "ClassHeader.h"
#include "ClassSource.h"

namespace tolq::designer::generate {

namespace {

// The length is bounded by the array, so a name that fills it without a terminator is still read
// correctly.
std::string NameOf(const OcxMemberDesc& member) { return std::string(member.name, strnlen(member.name, sizeof member.name)); }

}  // namespace

// Turns one property into two method descriptions: the put returns void and takes the property's
// type as its single parameter, the get keeps that type as its result and takes none. For a VT_I4
// property, param.vt becomes VT_I4 and put.vt VT_VOID.
PropertyAccessors::PropertyAccessors(const OcxMemberDesc& property) : put(property), get(property) {
  std::memset(&param, 0, sizeof param);
  param.vt = property.vt;
  param.modifier = property.modifier;
  std::strcpy(param.name, "param");
  put.vt = VT_VOID;
  put.modifier = 0;
  put.paramCount = 1;
  // Points into this object, so it must outlive every use of put.
  put.params = &param;
  put.invokeKind = kOcxPropertyPut;
  get.paramCount = 0;
  get.params = nullptr;
  get.invokeKind = kOcxPropertyGet;
}

int WriteOcxDeclarations(const GenerationRun& run, const CElemDesc& cls, std::string& out) {
  if (!cls.ocxControl)
    return kShortWrite;
  const COcxTypeInfo& control = *cls.ocxControl;
  OcxMembers* members = run.Ocx();
  const std::int32_t compiler = run.Doc().dllData.compiler;
  out += "private:\n  BOOL SetEvents();\n\n";
  if (!control.chosenEvents.empty()) {
    out += "// OCX events\nprotected:\n";
    for (const ChosenEvent& event : control.chosenEvents) {
      // Without an OcxMembers source, any chosen member counts as not found; a control with
      // nothing chosen still succeeds.
      const OcxMemberDesc* desc = members ? members->Member(control, event.ref) : nullptr;
      if (!desc)
        return kShortWrite;
      Appendf(out, "  void _stdcall TOLQ_%s(DISPPARAMS* disp, VARIANT* var, EXCEPINFO* exc, UINT* ui);\n",
              NameOf(*desc).c_str());
      out += "  ";
      if (int result = WriteOleSignature(cls.className, *desc, kDeclaration, compiler, out))
        return result;
    }
    out += "\n";
  }
  if (!control.chosenMethods.empty()) {
    out += "// OCX methods\nprotected:\n";
    for (const OcxMemberRef& method : control.chosenMethods) {
      const OcxMemberDesc* desc = members ? members->Member(control, method) : nullptr;
      if (!desc)
        return kShortWrite;
      out += "  ";
      if (int result = WriteOleSignature(cls.className, *desc, kDeclaration, compiler, out))
        return result;
    }
    out += "\n";
  }
  if (!control.chosenProperties.empty()) {
    out += "// OCX properties\nprotected:\n";
    for (std::int32_t id : control.chosenProperties) {
      const OcxMemberDesc* desc = members ? members->Property(control, id) : nullptr;
      if (!desc)
        return kShortWrite;
      const PropertyAccessors accessors(*desc);
      out += "  ";
      if (int result = WriteOleSignature(cls.className, accessors.put, kDeclaration, compiler, out))
        return result;
      out += "  ";
      if (int result = WriteOleSignature(cls.className, accessors.get, kDeclaration, compiler, out))
        return result;
    }
    out += "\n";
  }
  return kOk;
}

int WriteOcxEventHandlers(const GenerationRun& run, const CElemDesc& cls, std::string& out) {
  if (!cls.ocxControl)
    return kShortWrite;
  for (const ChosenEvent& event : cls.ocxControl->chosenEvents) {
    // Marked events get no handler here, although WriteOcxDeclarations declares them all the same.
    if (event.mark)
      continue;
    const OcxMemberDesc* desc = run.Ocx() ? run.Ocx()->Member(*cls.ocxControl, event.ref) : nullptr;
    if (!desc)
      return kShortWrite;
    // Member id and invoke kind together identify the handler in all three marker lines, so they
    // must stay the same in each.
    out += FormatMarkerLine(markers::kBeginOcxEvent, event.ref.memberId, event.ref.invokeKind);
    if (int result = WriteOleSignature(cls.className, *desc, kDefinition, run.Doc().dllData.compiler, out))
      return result;
    out += FormatMarkerLine(markers::kOcxEventBody, event.ref.memberId, event.ref.invokeKind);
    WriteEmptyBody(out);
    out += FormatMarkerLine(markers::kEndOcxEvent, event.ref.memberId, event.ref.invokeKind);
    out += "\n\n";
  }
  return kOk;
}

}  // namespace tolq::designer::generate
