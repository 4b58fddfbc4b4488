/*
 * Builds the C++ source that ties a class to the framework and compiles it, with the factory
 * source of the library, into object modules. ClassGlueText goes from includes and class
 * declarations to the handler table, OnCreate and the functions GlueWriter adds per input, output,
 * server or client record; a class based directly on kClassElemObjectUIOcx gets its control code
 * last. The writers append to one string, and the first nonzero result ends the text and leaves it
 * partial. ModuleCompiler builds the whole text first, then CompileModule writes a temporary
 * source and runs the driver.
 */
#include "GlueModules.h"

#include <windows.h>

#include <functional>
#include <vector>

#include "ClassHeader.h"
#include "ClassSource.h"
#include "GeneratedFiles.h"
#include "LibraryFiles.h"
#include "OcxClassParts.h"

namespace tolq::designer::compile {

namespace {

using generate::Appendf;
using generate::Format;
using generate::GenerationRun;
using generate::kOk;
using generate::kShortWrite;
using generate::kTypeMissing;
using Folder = CDllDesc::Folder;

constexpr const char* kPages = "#ifdef WIN32\n#include \"PropertySheets.h\"\n#endif /* WIN32*/\n";

bool HasPages(const CElemDesc& cls) { return cls.flags & kClassPropertySheets; }
// These three kinds get a TOLQ_ wrapper, so they are the ones with an entry in the handler table;
// a plain output only sends.
bool TakesInput(std::int32_t kind) { return kind == kIoInput || kind == kIoServer || kind == kIoClient; }

// Whether a format carries a value into an input, out of an output.
bool CarriesInput(const CTypDesc& format) { return format.formatFlags & kFormatValue; }
bool CarriesOutput(const CTypDesc& format) { return format.formatFlags & kFormatReturnValue; }
// A server's formats: a user type without members carries nothing either.
bool ServerCarries(const CTypDesc& format, bool carries) {
  return carries && !(format.id >= kFirstUserTypeId && format.members.Count() == 0);
}
bool IsVoidPointer(const CTypDesc& format) { return format.id == kVoidPointerFormat; }
// Whether a format is passed whole (a standard format, an enumeration, array or union) or by
// its members (a structure).
bool IsWhole(const CTypDesc& format) {
  return format.id <= kLastStandardFormatId || format.IsEnum() || format.IsArray() || format.IsUnion();
}

// "name" whole, or "name.m1, name.m2" by members.
std::string Arguments(const CTypDesc& format, const std::string& name) {
  if (IsWhole(format))
    return name;
  // With the name "&USEROut" and members a and b this gives "&USEROut.a, &USEROut.b"; the dot
  // binds tighter than "&", so each argument is the address of a member. A structure without
  // members gives an empty list.
  std::string list;
  for (const CTypMemberDesc* member : format.members.As<CTypMemberDesc>())
    list += (list.empty() ? "" : ", ") + name + "." + member->name;
  return list;
}

// A format's value against the parameters of its function: a whole value goes with the first
// parameter (`whole`), a structure's members pair with the parameters in order (`pair`, after
// the count and every type agreed): 0, -51 (no parameter), -53 or -54.
int ForEachPair(const CTypDesc& format, const CPtrList& params, const std::function<void(const CTypMemberDesc&)>& whole,
                const std::function<void(const CTypMemberDesc& member, const CTypMemberDesc& param)>& pair) {
  const auto* first = static_cast<const CTypMemberDesc*>(params.First());
  if (IsWhole(format)) {
    if (!first)
      return kTypeMissing;
    whole(*first);
    return kOk;
  }
  // Equal counts are what keeps param non-null in both loops below; with no members and no
  // parameters neither loop runs and the result is kOk.
  if (format.members.Count() != params.Count())
    return kStructMemberCount;
  const CTypMemberDesc* param = first;
  for (const CTypMemberDesc* member : format.members.As<CTypMemberDesc>()) {
    // The types are compared in a pass of their own, so a mismatch in the last member is found
    // before pair has written a line for the first.
    if (member->typeOrValue != param->typeOrValue)
      return kStructMemberType;
    param = static_cast<const CTypMemberDesc*>(params.Next(param));
  }
  param = first;
  for (const CTypMemberDesc* member : format.members.As<CTypMemberDesc>()) {
    pair(*member, *param);
    param = static_cast<const CTypMemberDesc*>(params.Next(param));
  }
  return kOk;
}

// The lines that fill TolqOut from the parameters: "TolqOut = p;" or "TolqOut.m = p;".
int FillTolqOut(const CTypDesc& format, const CPtrList& params, std::string& out) {
  return ForEachPair(
      format, params, [&](const CTypMemberDesc& p) { Appendf(out, "  %s = %s;\n", "TolqOut", p.name.c_str()); },
      [&](const CTypMemberDesc& m, const CTypMemberDesc& p) {
        Appendf(out, "  %s.%s = %s;\n", "TolqOut", m.name.c_str(), p.name.c_str());
      });
}

// The copy of the reply into the caller's pointers: "*p = TolqIn;" or "*p = TolqIn.m;".
int CopyOutLines(const CTypDesc& format, const CPtrList& params, std::string& out) {
  return ForEachPair(
      format, params, [&](const CTypMemberDesc& p) { Appendf(out, "    *%s = TolqIn;\n", p.name.c_str()); },
      [&](const CTypMemberDesc& m, const CTypMemberDesc& p) {
        Appendf(out, "    *%s = TolqIn.%s;\n", p.name.c_str(), m.name.c_str());
      });
}

// A format without a value still sends, with IMPULS as the message. For TolqOut the text is
// "MessageFromElObj(anr, &TolqOut, sizeof(TolqOut))"; for a void pointer the "&" is left out, so
// the pointer's own value goes out.
std::string SendCall(const CTypDesc& format, bool carries, const char* variable) {
  if (!carries)
    return "MessageFromElObj(anr, IMPULS, sizeof(IMPULS))";
  return Format("MessageFromElObj(anr, %s%s, sizeof(%s))", IsVoidPointer(format) ? "" : "&", variable, variable);
}

// The caller's format must take three strings, the type, USERIn and TolqIn in this order. Other
// formats are copied out of the message: type T gives "T USERIn = *(T*) TolqIn;".
void UnpackLine(const CTypDesc& format, const char* voidPointerFormat, std::string& out) {
  if (IsVoidPointer(format))
    Appendf(out, voidPointerFormat, format.typeName.c_str(), "USERIn", "TolqIn");
  else
    Appendf(out, "  %s %s = *(%s*) %s;\n", format.typeName.c_str(), "USERIn", format.typeName.c_str(), "TolqIn");
}

void AnrLine(int number, std::string& out) { Appendf(out, "  int32_t anr = %d; // aktuelle Ausgangsnummer\n", number); }

// Leaves the brace open for kGlueEnd to close. The prefix and name must match both the handler
// table entry and the declaration in WriteClassDefinition, or the glue does not compile.
void WrapperHead(const CElemDesc& cls, const CIODesc& io, std::string& out) {
  Appendf(out, "void %s::%s%s(void* %s)\n{\n", cls.className.c_str(), "TOLQ_", io.functionName.c_str(), "TolqIn");
}

constexpr const char* kGlueEnd = "}\n\n\n";

class GlueWriter {
 public:
  GlueWriter(const GenerationRun& run, const CElemDesc& cls, std::string& out)
      : doc_(run.Doc()), cls_(cls), out_(out) {}

  // The wrapper unpacks the message and calls the TOLQ_NV_ function. An input Set with a whole
  // format T becomes "T USERIn = *(T*) TolqIn;" and "TOLQ_NV_Set(USERIn);"; without a value USERIn
  // is not declared and the argument list stays empty.
  int InputWrapper(const CIODesc& io) {
    const CTypDesc* in = doc_.FindType(io.inputFormat);
    if (!in)
      return kTypeMissing;
    WrapperHead(cls_, io, out_);
    const bool carries = CarriesInput(*in);
    if (carries)
      UnpackLine(*in, "  %s %s =  %s;\n", out_);
    Appendf(out_, "  %s;\n",
            ("TOLQ_NV_" + io.functionName + "(" + (carries ? Arguments(*in, "USERIn") : "") + ")").c_str());
    out_ += kGlueEnd;
    return kOk;
  }

  int OutputSender(const CIODesc& io) {
    const CTypDesc* format = doc_.FindType(io.outputFormat);
    if (!format)
      return kShortWrite;
    std::string params;
    if (int result = generate::MakeParameterList(doc_, io, true, params))
      return result;
    Appendf(out_, "void %s::%s(%s)\n{\n", cls_.className.c_str(), io.functionName.c_str(), params.c_str());
    AnrLine(generate::OutputNumberOf(doc_, cls_, io), out_);
    const bool carries = CarriesOutput(*format);
    if (carries) {
      Appendf(out_, "  %s %s;\n", format->typeName.c_str(), "TolqOut");
      if (int result = FillTolqOut(*format, io.outputParams, out_))
        return result;
    }
    Appendf(out_, "  %s;\n", SendCall(*format, carries, "TolqOut").c_str());
    out_ += kGlueEnd;
    return kOk;
  }

  // Unlike an input wrapper this one calls the function by its plain name, the virtual one of the
  // class, and sends the reply itself once that call has returned.
  int ServerWrapper(const CIODesc& io) {
    const CTypDesc* in = doc_.FindType(io.inputFormat);
    const CTypDesc* outFormat = doc_.FindType(io.outputFormat);
    if (!in || !outFormat)
      return kTypeMissing;
    WrapperHead(cls_, io, out_);
    AnrLine(generate::OutputNumberOf(doc_, cls_, io), out_);
    const bool carriesIn = ServerCarries(*in, CarriesInput(*in));
    const bool carriesOut = ServerCarries(*outFormat, CarriesOutput(*outFormat));
    if (carriesIn)
      UnpackLine(*in, "  %s %s = %s;\n", out_);
    if (carriesOut) {
      // The static keeps the reply in existence after the wrapper returns, and all objects of the
      // class share it. As a static holds its last values, the memset clears it on each call, so a
      // reply member the function does not set goes out as zero.
      Appendf(out_, "  static %s %s;\n", outFormat->typeName.c_str(), "USEROut");
      Appendf(out_, "  memset(&%s, 0, sizeof(%s));\n", "USEROut", "USEROut");
    }
    // The values come first and the reply addresses second, the order MakeParameterList uses for a
    // server. Input members a and b with a whole reply give "(USERIn.a, USERIn.b, &USEROut)"; the
    // comma is left out when either side is empty.
    const std::string inArgs = carriesIn ? Arguments(*in, "USERIn") : "";
    const std::string outArgs = carriesOut ? Arguments(*outFormat, "&USEROut") : "";
    Appendf(out_, "  %s;\n",
            (io.functionName + "(" + inArgs + (!inArgs.empty() && !outArgs.empty() ? ", " : "") + outArgs + ")")
                .c_str());
    Appendf(out_, "  %s;\n", SendCall(*outFormat, carriesOut, "USEROut").c_str());
    out_ += kGlueEnd;
    return kOk;
  }

  // The reply input copies an arriving reply into the place the sender named and clears the
  // place, which tells the sender that the reply came.
  int ClientFunction(const CIODesc& io) {
    const CTypDesc* reply = doc_.FindType(io.inputFormat);
    const CTypDesc* request = doc_.FindType(io.outputFormat);
    if (!reply || !request)
      return kTypeMissing;
    const bool carriesReply = CarriesInput(*reply);
    const bool carriesRequest = CarriesOutput(*request);
    const char* replyType = reply->typeName.c_str();
    WrapperHead(cls_, io, out_);
    if (carriesReply) {
      // A null void pointer is a value like any other and is stored, so only the place is tested.
      // The other formats read through TolqIn and need it non-null too; when it is null the place
      // stays set and the sender sees no reply.
      if (IsVoidPointer(*reply)) {
        out_ += "  if (m_vpPlace) {\n    *(void**) m_vpPlace = TolqIn;\n";
      } else {
        out_ += "  if (m_vpPlace && TolqIn) {\n";
        Appendf(out_, "    *(%s*) m_vpPlace = *(%s*) TolqIn;\n", replyType, replyType);
      }
      out_ += "    m_vpPlace = NULL;\n  }\n";
    }
    out_ += kGlueEnd;

    std::string params;
    if (int result = generate::MakeParameterList(doc_, io, true, params))
      return result;
    Appendf(out_, "void %s::%s(%s)\n{\n", cls_.className.c_str(), io.functionName.c_str(), params.c_str());
    AnrLine(generate::OutputNumberOf(doc_, cls_, io), out_);
    if (carriesReply)
      Appendf(out_, "  %s %s;\n", replyType, "TolqIn");
    if (carriesRequest) {
      Appendf(out_, "  %s %s;\n", request->typeName.c_str(), "TolqOut");
      if (int result = FillTolqOut(*request, io.outputParams, out_))
        return result;
    }
    // The place must be set before the send, because the reply arrives while the send is still
    // running.
    if (carriesReply)
      out_ += "  m_vpPlace = &TolqIn;\n";
    Appendf(out_, "  %s;\n", SendCall(*request, carriesRequest, "TolqOut").c_str());
    if (carriesReply) {
      // A cleared place means that the wrapper has filled TolqIn, and only then is it copied to
      // the caller. The last line resets the place in both cases, so the member does not keep the
      // address of a local after the function returns.
      out_ += "  if (m_vpPlace == NULL) {\n";
      if (int result = CopyOutLines(*reply, io.inputParams, out_))
        return result;
      out_ += "  }\n  m_vpPlace = NULL;\n";
    }
    out_ += kGlueEnd;
    return kOk;
  }

 private:
  const CDllDesc& doc_;
  const CElemDesc& cls_;
  std::string& out_;
};

// The entries follow the order of the records, and inputs returns how many there are: an input, an
// output and a client give two entries and the count 2.
void WriteHandlerTable(const CElemDesc& cls, std::string& out, int& inputs) {
  Appendf(out, "OBJ_PROC %s::%s[] = {\n", cls.className.c_str(), "m_userEntrys");
  inputs = 0;
  for (const CIODesc* io : cls.ioDescs.As<CIODesc>()) {
    if (TakesInput(io->kind)) {
      Appendf(out, "     (OBJ_PROC)%s%s,\n", "TOLQ_", io->functionName.c_str());
      ++inputs;
    }
  }
  // C++ does not allow an empty initialiser for an array without a size, so NULL fills it; inputs
  // stays 0 and the filler is not counted.
  if (inputs == 0)
    out += "       NULL\n";
  out += "  };\n\n";
}

void WriteOnCreate(const CElemDesc& cls, int inputs, std::string& out) {
  out += generate::kSlashes57;
  out += "// OnCreate\n// this function is called during construction of the object\n";
  Appendf(out, "void %s::OnCreate()\n{\n", cls.className.c_str());
  // No reply is awaited until a client sends.
  out += "\t m_vpPlace = NULL;\n";
  Appendf(out, "\t UESet(%s, %d);\n", "m_userEntrys", inputs);
  out += "}\n\n";
}

int WriteOcxGlue(const GenerationRun& run, const CElemDesc& cls, std::string& out) {
  if (!cls.ocxControl)
    return kShortWrite;
  const COcxTypeInfo& control = *cls.ocxControl;
  generate::OcxMembers* members = run.Ocx();
  const std::int32_t compiler = run.Doc().dllData.compiler;
  const char* name = cls.className.c_str();
  Appendf(out, "BOOL %s::SetEvents()\n{\n  EvtCallbInfo_t cbInfo;\n  HRESULT hr;\n\n", name);
  Appendf(out, "  cbInfo.count = %d;\n", static_cast<int>(control.chosenEvents.size()));
  out +=
      "  cbInfo.evtCallb = (EvtCallb_t*) malloc( cbInfo.count * sizeof(EvtCallb_t) );\n"
      "  if (!cbInfo.evtCallb)\n    return FALSE;\n\n";
  std::vector<const generate::OcxMemberDesc*> events;
  for (const ChosenEvent& event : control.chosenEvents) {
    const generate::OcxMemberDesc* desc = members ? members->Member(control, event.ref) : nullptr;
    if (!desc)
      return kShortWrite;
    // The size before the push is the slot number, 0, 1 and so on. A missing description ends the
    // text, so a finished table has no gap against cbInfo.count.
    const int i = static_cast<int>(events.size());
    Appendf(out, "  cbInfo.evtCallb[%d].memberId = %d;\n", i, static_cast<int>(event.ref.memberId));
    Appendf(out, "  cbInfo.evtCallb[%d].func =  (CallbFunc_t)&%s::%s%.256s;\n", i, name, "TOLQ_", desc->name);
    events.push_back(desc);
  }
  out += "  hr = SetNotifications ( &cbInfo);\n  free(cbInfo.evtCallb);\n  return (SUCCEEDED(hr));\n}\n";
  for (const generate::OcxMemberDesc* event : events) {
    if (int result = generate::WriteOleEventCallback(cls.className, "TOLQ_", *event, compiler, out))
      return result;
  }
  for (const OcxMemberRef& method : control.chosenMethods) {
    const generate::OcxMemberDesc* desc = members ? members->Member(control, method) : nullptr;
    if (!desc)
      return kShortWrite;
    if (int result = generate::WriteOleMethodBody(cls.className, *desc, compiler, out))
      return result;
  }
  for (std::int32_t id : control.chosenProperties) {
    const generate::OcxMemberDesc* desc = members ? members->Property(control, id) : nullptr;
    if (!desc)
      return kShortWrite;
    const generate::PropertyAccessors accessors(*desc);
    if (int result = generate::WriteOleMethodBody(cls.className, accessors.put, compiler, out))
      return result;
    if (int result = generate::WriteOleMethodBody(cls.className, accessors.get, compiler, out))
      return result;
  }
  return kOk;
}

// A unique name in the temporary folder, with ".cpp"; empty when Windows gives none.
std::string TemporarySourcePath() {
  char folder[MAX_PATH] = {};
  char file[MAX_PATH] = {};
  // GetTempPathA returns the needed size when the buffer is too small, so a length of sizeof
  // folder or more is a failure as well as 0.
  const DWORD length = GetTempPathA(sizeof folder, folder);
  if (length == 0 || length >= sizeof folder || !GetTempFileNameA(folder, "", 0, file))
    return "";
  // With the number 0 GetTempFileNameA creates the file to claim its name. That file is removed,
  // since the source goes under the same name with another extension: "1A2B.tmp" becomes
  // "1A2B.cpp".
  DeleteFileA(file);
  std::string path = file;
  const std::size_t dot = path.find_last_of('.');
  if (dot != std::string::npos && dot > path.find_last_of('\\'))
    path.resize(dot);
  return path + ".cpp";
}

}  // namespace

int ClassGlueText(const GenerationRun& run, const CElemDesc& cls, std::string& out) {
  const CDllDesc& doc = run.Doc();
  Appendf(out, "#include %c%s%s%c\n", '"', "TolqSystem", ".h", '"');
  Appendf(out, "#include %c%s%c\n", '"', "UDefTypes.h", '"');
  if (HasPages(cls))
    out += kPages;
  if (cls.baseId > 0) {
    std::vector<CElemDesc*> bases;
    if (!doc.CollectBaseClasses(cls.id, bases))
      return generate::kBaseClassMissing;
    for (const CElemDesc* base : bases) {
      // The class itself is written after the loop; a second declaration here would be a
      // redefinition. A base whose id is not positive gets no declaration.
      if (base->id <= 0 || base == &cls)
        continue;
      if (HasPages(*base))
        out += kPages;
      if (int result = generate::WriteClassDeclaration(run, *base, out))
        return result;
    }
  }
  if (int result = generate::WriteClassDeclaration(run, cls, out))
    return result;
  int inputs = 0;
  // The table comes first because it counts the inputs that OnCreate passes to UESet.
  WriteHandlerTable(cls, out, inputs);
  WriteOnCreate(cls, inputs, out);
  GlueWriter glue(run, cls, out);
  for (const CIODesc* io : cls.ioDescs.As<CIODesc>()) {
    int result = kOk;
    switch (io->kind) {
      case kIoInput:
        result = glue.InputWrapper(*io);
        break;
      case kIoOutput:
        result = glue.OutputSender(*io);
        break;
      case kIoServer:
        result = glue.ServerWrapper(*io);
        break;
      case kIoClient:
        result = glue.ClientFunction(*io);
        break;
      default:
        break;
    }
    if (result)
      return result;
  }
  // Only the direct base decides, the same test WriteClassDefinition uses for the control's
  // declarations; both must change together.
  if (cls.baseId == kClassElemObjectUIOcx)
    return WriteOcxGlue(run, cls, out);
  return kOk;
}

std::string ObjectSourceText(const GenerationRun& run) {
  const CDllDesc& doc = run.Doc();
  const GUID& g = doc.projectGuid;
  // INITGUID has to stand before the includes: with it DEFINE_GUID defines CLSID_TOLQ, without it
  // the line would only declare the name.
  std::string out = "#define INITGUID\n#define STRICT\n";
  Appendf(out, "#include %c%s%s%c\n", '"', "TolqSystem", ".h", '"');
  Appendf(out, "#include %c%s%s%c\n", '"', "TolqCreate", ".h", '"');
  Appendf(out,
          "DEFINE_GUID (CLSID_TOLQ, 0x%lx, 0x%lx, 0x%x, 0x%x, 0x%x, 0x%x, 0x%x, 0x%x, 0x%x, 0x%x, 0x%x);\n",
          static_cast<unsigned long>(g.Data1), static_cast<unsigned long>(g.Data2), g.Data3, g.Data4[0], g.Data4[1],
          g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
  out += "HRESULT CreateTolqObject(int intObjNr, CElemObjectUnknown** ppElemObject)\n{\n  switch (intObjNr) {\n";
  int cases = 0;
  for (const CElemDesc* cls : doc.classes.As<CElemDesc>()) {
    // An abstract class has a pure virtual destructor and cannot be created, so it gets no case.
    // The count is that of the cases, not the highest id: classes 3 and 7 give 2.
    if (cls->id <= 0 || (cls->flags & kClassAbstract))
      continue;
    Appendf(out, "   case %d : *ppElemObject = Create_%s();\n    break;\n", cls->id, cls->className.c_str());
    ++cases;
  }
  out += "    default:\n      return E_FAIL;\n  }\n  return NO_ERROR;\n  }\n";
  Appendf(out, "int GetTolqObjectCount()\n{\n  return %d;\n}\n", cases);
  return out;
}

int ModuleCompiler::CompileModule(GenerationRun& run, const std::string& text, const std::string& fileName,
                                  bool changed, bool forOs9) {
  CDllDesc& doc = run.Doc();
  const std::string source = TemporarySourcePath();
  if (source.empty())
    return generate::kCannotWrite;
  int result = generate::WriteTextFile(run, source, text);
  const std::string objectFolder = doc.GetFolder(Folder::kObject);
  const std::string project = doc.GetFolder(Folder::kProject);
  const std::string headers = doc.GetFolder(Folder::kHeader);
  // An existing object is left alone when nothing changed and the mode is not kFull. The test runs
  // per path, so a missing ".i" is made even when the ".obj" is kept.
  const auto needsCompile = [&](const std::string& object) {
    return changed || !generate::FileExists(object) || mode_ == generate::UpdateMode::kFull;
  };
  CompilerDetection& detection = driver_.Detection();
  if (result == kOk) {
    const std::string object = generate::JoinPath(objectFolder, fileName + ".obj");
    if (needsCompile(object)) {
      detection.SetCompiler(doc.dllData.compiler);
      result = driver_.CompileFile(run, project, headers, source, object);
    }
  }
  if (result == kOk && forOs9 && doc.processors.Count() > 0) {
    for (int i = 0; i < doc.processors.Count() && result == kOk; ++i) {
      const ProcessorEntry& processor = *doc.processors.Item(i);
      // A processor whose tool chain lookup does not give 0 is passed over and is no error; a
      // failed compile, however, ends the loop through its condition.
      if (MakeOs9ToolChainLookup(detection)(processor) != 0)
        continue;
      const std::string object = objectFolder + "\\OS9\\" + processor.name + "\\" + fileName + ".i";
      if (needsCompile(object))
        result = driver_.CompileFile(run, project, headers, source, object);
    }
  }
  // Reached after a failed write or compile too, so the source does not stay behind; the internal
  // mode keeps it.
  if (!run.InternalMode())
    DeleteFileA(source.c_str());
  return result;
}

int ModuleCompiler::CompileClassModule(GenerationRun& run, const CElemDesc& cls) {
  std::string text;
  if (int result = ClassGlueText(run, cls, text))
    return result;
  return CompileModule(run, text, "Pre" + cls.codeFileName, (cls.flags & kClassSources) != 0,
                       generate::IsOs9Class(run.Doc(), cls));
}

int ModuleCompiler::CompileObjectModule(GenerationRun& run) {
  return CompileModule(run, ObjectSourceText(run), "TolqObject", (run.Doc().regenFlags & kRegenLibrary) != 0, true);
}

}  // namespace tolq::designer::compile
