/*
 * Writes the C++ header text of a generated class, whole for a new class or as marked blocks,
 * appended to the caller's string. WriteNewClassHeader and WriteClassDeclaration both put
 * WriteHeaderClassBlock before WriteClassDefinition and add the braces themselves, since neither
 * block writes a brace of the class. MakeParameterList gives the parameter text for these
 * declarations and for the function bodies of the glue source, which keeps the two in step. A
 * nonzero result, such as for a missing base class or type, leaves the string partial.
 */
#include "ClassHeader.h"

#include "OcxClassParts.h"
#include "PropertySheetBlocks.h"

namespace tolq::designer::generate {

namespace {

constexpr const char* kSlashes53 = "/////////////////////////////////////////////////////\n";

bool HasPages(const CElemDesc& cls) { return cls.flags & kClassPropertySheets; }

// Whether a class of positive id up the chain from `cls` (itself included) has pages.
bool ChainHasPages(const CDllDesc& doc, const CElemDesc* cls) {
  // The step limit ends the walk when base ids form a ring; a chain without one cannot have more
  // links than the document has classes.
  for (int steps = 0; cls && cls->id > 0 && steps <= doc.classes.Count(); ++steps) {
    if (HasPages(*cls))
      return true;
    cls = doc.FindClass(cls->baseId);
  }
  return false;
}

// Appends to the list it is given and sets the comma by whether that list is empty, so a second
// call continues the first: "T a" and then suffix "*" with type U and name b give "T a, U* b".
int AppendParameters(const CDllDesc& doc, const CPtrList& params, const char* suffix, bool withTypes,
                     std::string& list) {
  for (const CTypMemberDesc* p : params.As<CTypMemberDesc>()) {
    if (!list.empty())
      list += ", ";
    if (withTypes) {
      const CTypDesc* type = doc.FindType(p->typeOrValue);
      if (!type)
        return kTypeMissing;
      list += type->typeName + suffix + " " + p->name;
    } else {
      list += " " + p->name;
    }
  }
  return kOk;
}

// The declarations of the overrides a class asked for; a parameter type that is not in the
// document refuses the header as it does for the class's own functions.
int WriteOverrideDeclarations(const CDllDesc& doc, const CElemDesc& cls, std::string& out) {
  bool any = false;
  for (const CFuncRef* ref : cls.funcRefs.As<CFuncRef>())
    any = any || (ref->classId != cls.id && ref->flags != 0);
  if (!any)
    return kOk;
  out += "protected:\n  // virtual functions of baseclasses to overwrite\n";
  for (const CFuncRef* ref : cls.funcRefs.As<CFuncRef>()) {
    if (ref->flags == 0)
      continue;
    // For this class the flags are separate bits, so one record can ask for several functions; for
    // other classes the function id names a single one, with -1 and -2 settled before the document
    // is searched.
    if (ref->classId == kClassElemObjectUI) {
      const struct {
        std::int32_t bit;
        const char* line;
      } views[] = {{kRefOnDraw, "  virtual void OnDraw(int view, HDC hdc, RECT* pDrawRect);\n"},
                   {kRefOnMouseMessage, "  virtual void OnMouseMessage(MOUSEMESSAGE* pMouseMessage);\n"},
                   {kRefOnKeyMessage, "  virtual void OnKeyMessage(KEYMESSAGE* pKeyMessage);\n"}};
      for (const auto& view : views) {
        if (ref->flags & view.bit)
          out += std::string("#ifdef WIN32\n") + view.line + "#endif /* WIN32 */\n";
      }
      if (ref->flags & kRefOnGuiMessage)
        out += "  virtual void OnGUIMessage (GUIMESSAGE* pGUIMessage);\n";
    } else if (ref->functionId == -1) {
      out += "  virtual void OnReset();\n";
    } else if (ref->functionId == -2) {
      out += "  virtual void OnStandardMessage(BSTMESSAGE* pBstMessage);\n";
    } else if (const CIODesc* io = doc.FindIODescRecord(ref->classId, ref->functionId)) {
      std::string params;
      if (int result = MakeParameterList(doc, *io, true, params))
        return result;
      Appendf(out, " virtual void %s(%s);\n", io->functionName.c_str(), params.c_str());
    }
  }
  return kOk;
}

}  // namespace

ClassNames::ClassNames(const CElemDesc& cls) {
  upper = cls.className;
  for (char& c : upper) {
    // Only ASCII letters change, so the result does not depend on the locale. The class Pump gets
    // PUMP_DATA, PUMP_VERSION, m_data_Pump and PUMP_H.
    if (c >= 'a' && c <= 'z')
      c = static_cast<char>(c - 'a' + 'A');
  }
  stateType = upper + "_DATA";
  versionDefine = upper + "_VERSION";
  stateMember = "m_data_" + cls.className;
  includeGuard = upper + "_H";
}

void AppendMarker(std::string& out, const char* marker) {
  out += marker;
  out += "\n";
}

int MakeParameterList(const CDllDesc& doc, const CIODesc& io, bool withTypes, std::string& list) {
  list.clear();
  int result = kOk;
  switch (io.kind) {
    case kIoInput:
      result = AppendParameters(doc, io.inputParams, "", withTypes, list);
      break;
    case kIoOutput:
      result = AppendParameters(doc, io.outputParams, "", withTypes, list);
      break;
    // A server's values come first and its replies follow as pointers; the client case mirrors it.
    // With input a of type T and output b of type U a server gets "T a, U* b" and a client "U b,
    // T* a".
    case kIoServer:
      if ((result = AppendParameters(doc, io.inputParams, "", withTypes, list)) == kOk)
        result = AppendParameters(doc, io.outputParams, "*", withTypes, list);
      break;
    case kIoClient:
      if ((result = AppendParameters(doc, io.outputParams, "", withTypes, list)) == kOk)
        result = AppendParameters(doc, io.inputParams, "*", withTypes, list);
      break;
    default:
      break;
  }
  return result;
}

const CElemDesc* BaseClassOf(const CDllDesc& doc, const CElemDesc& cls) { return doc.FindClass(cls.baseId); }

int WriteHeaderInclude(const GenerationRun& run, const CElemDesc& cls, std::string& out) {
  AppendMarker(out, markers::kBeginInclude);
  // A base id that is not positive gets no include line and is not looked up here;
  // WriteHeaderClassBlock still needs its record for the name.
  if (cls.baseId > 0) {
    const CElemDesc* base = BaseClassOf(run.Doc(), cls);
    if (!base)
      return kBaseClassMissing;
    Appendf(out, "#include \"%s.h\"\n", base->codeFileName.c_str());
  }
  if (HasPages(cls))
    out += "#ifdef WIN32\n#include \"PropertySheets.h\"\n#endif /* WIN32*/\n";
  AppendMarker(out, markers::kEndInclude);
  return kOk;
}

int WriteHeaderClassBlock(const GenerationRun& run, const CElemDesc& cls, std::string& out) {
  const CElemDesc* base = BaseClassOf(run.Doc(), cls);
  if (!base)
    return kBaseClassMissing;
  AppendMarker(out, markers::kBeginClass);
  Appendf(out, "class %s : public %s\n", cls.className.c_str(), base->className.c_str());
  // CPropertySheets is added only when the base chain does not bring it in already; otherwise the
  // class would inherit it twice and its members would be ambiguous.
  if (HasPages(cls) && !ChainHasPages(run.Doc(), base))
    out += "#ifdef WIN32\n, public CPropertySheets\n#endif /* WIN32 */\n";
  AppendMarker(out, markers::kEndClass);
  return kOk;
}

int WriteClassDefinition(const GenerationRun& run, const CElemDesc& cls, std::string& out) {
  const CDllDesc& doc = run.Doc();
  AppendMarker(out, markers::kBeginClassDefinition);
  out += "// don\xB4t edit this part of the class definition\npublic:\n  // construction/destruction\n";
  Appendf(out, "  %s();\n", cls.className.c_str());
  // The pure virtual destructor makes the class abstract, which matches ObjectSourceText: it gives
  // such a class no factory case.
  Appendf(out, (cls.flags & kClassAbstract) ? "  virtual ~%s() = 0;\n" : "  virtual ~%s();\n", cls.className.c_str());
  out += "\n";
  if (HasPages(cls)) {
    if (int result = WritePropertySheetsHeader(run, out))
      return result;
  }
  out +=
      "protected:\n  void OnCreate();\n\nprotected:\n  // dataexchange between object and database\n"
      "  virtual HResult_t UnpackData();\n  virtual HResult_t PackData();\n\n";
  // The glue source defines m_userEntrys and sets m_vpPlace in OnCreate, so these names and types
  // must agree with what GlueModules.cpp writes.
  out += "private:\n  // variables used by Tolq\n  static OBJ_PROC m_userEntrys[];\n  void* m_vpPlace;\n\n";
  if (cls.baseId == kClassElemObjectUIOcx) {
    if (int result = WriteOcxDeclarations(run, cls, out))
      return result;
  }
  if (cls.ioDescs.Count() > 0) {
    out += "  // userdefined io-functions\n";
    for (const CIODesc* io : cls.ioDescs.As<CIODesc>()) {
      if (!io->comment.empty())
        Appendf(out, "  // %s\n", io->comment.c_str());
      std::string params;
      if (int result = MakeParameterList(doc, *io, true, params))
        return result;
      const char* name = io->functionName.c_str();
      switch (io->kind) {
        // An input or server has three functions: the TOLQ_ wrapper that the handler table names,
        // a TOLQ_NV_ one and a virtual one. The last two share one parameter list, hence params
        // twice.
        case kIoInput:
        case kIoServer:
          out += "private:\n";
          Appendf(out, io->kind == kIoInput ? "  void TOLQ_%s (void* TolqIn);\n" : "  void TOLQ_%s(void* TolqIn);\n",
                  name);
          Appendf(out, "  void TOLQ_NV_%s(%s);\nprotected:\n  virtual void %s(%s);\n\n", name, params.c_str(), name,
                  params.c_str());
          break;
        case kIoOutput:
          Appendf(out, "protected:\n  void %s(%s);\n\n", name, params.c_str());
          break;
        // A client's wrapper takes the reply and its plain function sends the request; neither is
        // virtual.
        case kIoClient:
          Appendf(out, "private:\n  void TOLQ_%s(void* TolqIn);\nprotected:\n  void %s(%s);\n\n", name, name,
                  params.c_str());
          break;
        default:
          break;
      }
    }
  }
  if (int result = WriteOverrideDeclarations(doc, cls, out))
    return result;
  if (doc.StandardBaseOf(cls) == kClassElemObjectUIWindow)
    out += "protected:\n  virtual void OnCreateWindow();\n";
  out += "\n";
  AppendMarker(out, markers::kEndClassDefinition);
  return kOk;
}

int WriteNewClassHeader(const GenerationRun& run, const CElemDesc& cls, std::string& out) {
  const ClassNames names(cls);
  out += kSlashes53;
  Appendf(out, "//  header file of %s\n", cls.className.c_str());
  out += run.CommentHead();
  Appendf(out, "\n\n#ifndef %s\n#define %s\n\n\n", names.includeGuard.c_str(), names.includeGuard.c_str());
  if (int result = WriteHeaderInclude(run, cls, out))
    return result;
  out += "\n\n";
  AppendMarker(out, markers::kBeginStateStruct);
  out += "typedef struct {\n  char_t version[16];\n  // insert the variables that define the state of your object\n";
  Appendf(out, "} %s;\n", names.stateType.c_str());
  AppendMarker(out, markers::kEndStateStruct);
  out += "\n\n";
  out += kSlashes53;
  Appendf(out, "// Versionstring of %s\n// change on use\n#define %s \"Version 01.0000\"\n\n", cls.className.c_str(),
          names.versionDefine.c_str());
  out += "\n\n";
  if (int result = WriteHeaderClassBlock(run, cls, out))
    return result;
  // Opens the body that WriteClassDefinition fills but does not close; the last Appendf adds the
  // state member and "};".
  out += "{\n\n";
  if (int result = WriteClassDefinition(run, cls, out))
    return result;
  out += "\n// begin your class definition here\nprotected:\n  // statevariable of the object\n";
  Appendf(out, "  %s %s;\n\n};\n\n#endif\n", names.stateType.c_str(), names.stateMember.c_str());
  return kOk;
}

// The same class without include guard, version or state struct, for the glue source; its base
// must have been declared earlier in that text.
int WriteClassDeclaration(const GenerationRun& run, const CElemDesc& cls, std::string& out) {
  if (int result = WriteHeaderClassBlock(run, cls, out))
    return result;
  out += "{\n\n";
  if (int result = WriteClassDefinition(run, cls, out))
    return result;
  out += "};\n\n\n\n";
  return kOk;
}

}  // namespace tolq::designer::generate
