#include "LibraryFiles.h"

#include <windows.h>

#include <cctype>

#include "GeneratedFiles.h"

namespace tolq::designer::generate {

namespace {

using Folder = CDllDesc::Folder;

constexpr const char* kSlashes66 = "//////////////////////////////////////////////////////////////////\n";

std::string Upper(const std::string& name) {
  std::string upper = name;
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z')
      c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

bool IsUserClass(const CElemDesc& cls) { return cls.id > 0; }

std::string GuidParts(const GUID& g) {
  return Format("0x%lx, 0x%lx, 0x%x, 0x%x, 0x%x, 0x%x, 0x%x, 0x%x, 0x%x, 0x%x, 0x%x", g.Data1,
                static_cast<unsigned long>(g.Data2), g.Data3, g.Data4[0], g.Data4[1], g.Data4[2],
                g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
}

bool TakesInput(std::int32_t kind) { return kind == kIoInput || kind == kIoServer || kind == kIoClient; }
bool GivesOutput(std::int32_t kind) { return kind == kIoOutput || kind == kIoServer || kind == kIoClient; }

// Writes one type after the types its members name; 0, -51 or -61.
int WriteType(const CDllDesc& doc, CTypDesc& type, std::string& out, int depth) {
  if (type.id <= kLastStandardFormatId || (type.stateFlags & kTypeHeaderWritten))
    return kOk;
  // A type that names itself through its members cannot be ordered; it is written as it stands.
  if (depth > doc.types.Count())
    return kOk;
  if (type.IsEnum()) {
    Appendf(out, "typedef enum {         // %s\n", type.comment.c_str());
    const CTypMemberDesc* last = nullptr;
    for (const CTypMemberDesc* m : type.members.As<CTypMemberDesc>())
      last = m;
    for (const CTypMemberDesc* m : type.members.As<CTypMemberDesc>()) {
      Appendf(out, "  %s=%d", m->name.c_str(), m->typeOrValue);
      if (m != last)
        out += ",";
      Appendf(out, " // %s\n", m->comment.c_str());
    }
    Appendf(out, "} %s;\n\n", type.typeName.c_str());
    type.stateFlags |= kTypeHeaderWritten;
    return kOk;
  }
  std::vector<const CTypDesc*> memberTypes;
  for (const CTypMemberDesc* m : type.members.As<CTypMemberDesc>()) {
    CTypDesc* memberType = doc.FindType(m->typeOrValue);
    if (!memberType)
      return kTypeMissing;
    if (int result = WriteType(doc, *memberType, out, depth + 1))
      return result;
    memberTypes.push_back(memberType);
  }
  std::vector<const CTypMemberDesc*> members;
  for (const CTypMemberDesc* m : type.members.As<CTypMemberDesc>())
    members.push_back(m);
  Appendf(out, "typedef struct {       // %s\n", type.comment.c_str());
  if (type.IsArray()) {
    if (members.size() < 3)
      return kArrayWithoutMembers;
    Appendf(out, "  int32_t %s;\n", members[0]->name.c_str());
    Appendf(out, "  int32_t* %s;\n", members[1]->name.c_str());
    Appendf(out, "  %s *%s;\n", memberTypes[2]->typeName.c_str(), members[2]->name.c_str());
  } else if (type.IsUnion()) {
    out += "  int32_t iKennung;\n";
    out += "  union { \n";
    for (std::size_t i = 0; i < members.size(); ++i)
      Appendf(out, "    %s %s; // %s\n", memberTypes[i]->typeName.c_str(), members[i]->name.c_str(),
              members[i]->comment.c_str());
    out += "  };\n";
  } else {
    for (std::size_t i = 0; i < members.size(); ++i)
      Appendf(out, "  %s %s; // %s\n", memberTypes[i]->typeName.c_str(), members[i]->name.c_str(),
              members[i]->comment.c_str());
  }
  Appendf(out, "} %s;\n\n", type.typeName.c_str());
  type.stateFlags |= kTypeHeaderWritten;
  return kOk;
}

void ClearWrittenBits(const CDllDesc& doc) {
  for (CTypDesc* type : doc.types.As<CTypDesc>())
    type->stateFlags &= ~kTypeHeaderWritten;
}

// Writes the text unless the update mode keeps the existing file.
int WriteLibraryFile(GenerationRun& run, LibraryFile which, UpdateMode mode, const std::string& path,
                     const std::string& text) {
  if (!RewritesLibraryFile(which, mode, FileExists(path), run.Doc().regenFlags))
    return kOk;
  return WriteTextFile(run, path, text);
}

}  // namespace

int OutputNumberOf(const CDllDesc& doc, const CElemDesc& cls, const CIODesc& io) {
  int outputsBefore = 0;
  for (const CFuncRef* ref : cls.funcRefs.As<CFuncRef>()) {
    if (ref->classId == io.classId && ref->functionId == io.functionId)
      return outputsBefore;
    const CIODesc* before = doc.FindIODescRecord(ref->classId, ref->functionId);
    if (before && GivesOutput(before->kind))
      ++outputsBefore;
  }
  return -1;
}

bool IsOs9Class(const CDllDesc& doc, const CElemDesc& cls) { return doc.IsElementClass(cls); }

bool RewritesLibraryFile(LibraryFile file, UpdateMode mode, bool exists, std::uint32_t regenFlags) {
  if (mode == UpdateMode::kFull || !exists)
    return true;
  switch (file) {
    case LibraryFile::kUserTypesHeader:
      return regenFlags & kRegenTypes;
    case LibraryFile::kCreateHeader:
    case LibraryFile::kCreateSource:
      return regenFlags & kRegenLibrary;
    case LibraryFile::kGuidFile:
    case LibraryFile::kVersionNumbersFile:
    case LibraryFile::kIONumbersFile:
      return true;
    default:
      return false;
  }
}

std::string SystemHeaderText(const GenerationRun& run) {
  std::string out = run.CommentHead();
  out +=
      "#ifdef WIN32\n"
      "#ifdef MODANDESIGNER_MFC_DIALOG_SUPPORT\n"
      "#include \"stdafx.h\"\n"
      "#endif /* MODANDESIGNER_MFC_DIALOG_SUPPORT */\n"
      "#endif /* WIN32 */\n\n\n"
      "#ifdef _OS9BASED\n"
      "#define _OPT_PROTOS\n"
      "#include <string.h>\n"
      "#endif /* _OS9BASED */\n"
      "#include \"Tolq.h\"\n"
      "#include \"TolqCElObj.h\"\n";
  return out;
}

int UserTypesHeaderText(const GenerationRun& run, std::string& out) {
  const CDllDesc& doc = run.Doc();
  out = "///////////////////////////////////////////////////\n// user defined data types\n";
  out += run.CommentHead();
  out += "// Do not edit this file\n//\n#ifndef _UDEFTYPES_H_INCLUDED\n#define _UDEFTYPES_H_INCLUDED\n\n\n\n";
  ClearWrittenBits(doc);
  int result = kOk;
  for (CTypDesc* type : doc.types.As<CTypDesc>()) {
    if ((result = WriteType(doc, *type, out, 0)) != kOk)
      break;
  }
  ClearWrittenBits(doc);
  out += "#endif\n\n";
  return result;
}

std::string CreateHeaderText(const GenerationRun& run) {
  std::string out = kSlashes66;
  out += run.CommentHead();
  out += "// Do not edit this file\n";
  out += kSlashes66;
  out += "\n#ifndef _TOLQCREATE_H_INCLUDED\n#define _TOLQCREATE_H_INCLUDED\n\n";
  for (const CElemDesc* cls : run.Doc().classes.As<CElemDesc>()) {
    if (IsUserClass(*cls) && !(cls->flags & kClassAbstract))
      Appendf(out, "CElemObjectUnknown* Create_%s();\n", cls->className.c_str());
  }
  out += "\n\n#endif //define _TOLQCREATE_H_INCLUDED\n";
  return out;
}

std::string CreateSourceText(const GenerationRun& run) {
  const CDllDesc& doc = run.Doc();
  std::string out = kSlashes66;
  out += run.CommentHead();
  out += "// Do not edit this file\n";
  out += kSlashes66;
  out += "#define STRICT\n\n";
  out += "#include \"TolqSystem.h\"\n#include \"TolqCreate.h\"\n#include \"UDefTypes.h\"\n\n\n";
  out += "#ifdef WIN32\n";
  for (const CElemDesc* cls : doc.classes.As<CElemDesc>()) {
    if (IsUserClass(*cls))
      Appendf(out, "#include \"%s.h\"\n", cls->codeFileName.c_str());
  }
  out += "#endif /* WIN32 */\n\n\n#ifdef _OS9BASED\n";
  for (const CElemDesc* cls : doc.classes.As<CElemDesc>()) {
    if (IsUserClass(*cls) && IsOs9Class(doc, *cls))
      Appendf(out, "#include \"%s.h\"\n", cls->codeFileName.c_str());
  }
  out += "#endif /* _OS9BASED */\n\n\n\n";
  for (const CElemDesc* cls : doc.classes.As<CElemDesc>()) {
    if (!IsUserClass(*cls) || (cls->flags & kClassAbstract))
      continue;
    const char* name = cls->className.c_str();
    Appendf(out, "CElemObjectUnknown* Create_%s()\n{\n#ifdef WIN32\n   return new %s;\n#endif /* WIN32 */\n\n\n", name,
            name);
    out += "#ifdef _OS9BASED\n";
    if (IsOs9Class(doc, *cls))
      Appendf(out, "   return new %s;\n", name);
    else
      out += "   return NULL;\n";
    out += "#endif /* _OS9BASED */\n}\n\n";
  }
  return out;
}

std::string GuidFileText(const GenerationRun& run) {
  const CDllDesc& doc = run.Doc();
  const std::string parts = GuidParts(doc.projectGuid);
  std::string out = "#define INITGUID\n#define STRICT\n\n\n/* GUID des Projekts */\n/*\n";
  Appendf(out, "%s, %s\n*/\n\n", doc.name.c_str(), parts.c_str());
  Appendf(out, "DEFINE_GUID (%s, %s);\n\n\n", doc.name.c_str(), parts.c_str());
  return out;
}

std::string VersionNumbersText(const GenerationRun& run) {
  std::string out = "/* interne Nummern der Modans bzw. Modan-Klassen */\n";
  for (const CElemDesc* cls : run.Doc().classes.As<CElemDesc>()) {
    if (IsUserClass(*cls))
      Appendf(out, "#define %s %d\t/* %s */\n", Upper(cls->className).c_str(), cls->id, cls->className.c_str());
  }
  return out;
}

std::string IONumbersText(const GenerationRun& run) {
  const CDllDesc& doc = run.Doc();
  std::string out = "// Input and Output Number Definitions\n";
  for (const CElemDesc* cls : doc.classes.As<CElemDesc>()) {
    if (!IsUserClass(*cls))
      continue;
    const std::string upper = Upper(cls->className);
    Appendf(out, "\n\n// Modan Class: %s (%d)\n\n// IO Numbers:\n", cls->className.c_str(), cls->id);
    int inputsBefore = 0, outputsBefore = 0;
    for (const CFuncRef* ref : cls->funcRefs.As<CFuncRef>()) {
      const CIODesc* io = doc.FindIODescRecord(ref->classId, ref->functionId);
      if (io && ref->classId > 0) {
        if (TakesInput(io->kind))
          Appendf(out, "#define INPUT_%s_%s %d\t\t\t//%s\n", upper.c_str(), io->functionName.c_str(),
                  4 + inputsBefore, ref->inputName.c_str());
        if (GivesOutput(io->kind))
          Appendf(out, "#define OUTPUT_%s_%s %d\t\t\t//%s\n", upper.c_str(), io->functionName.c_str(),
                  outputsBefore, ref->outputName.c_str());
      }
      if (io && ref->classId > 0 && TakesInput(io->kind))
        ++inputsBefore;
      if (io && GivesOutput(io->kind))
        ++outputsBefore;
    }
    out += "\n// Visible IO Numbers:\n";
    int visibleIn = 0, visibleOut = 0;
    for (const CFuncRef* ref : cls->funcRefs.As<CFuncRef>()) {
      const CIODesc* io = doc.FindIODescRecord(ref->classId, ref->functionId);
      if (!io || ref->classId <= 0)
        continue;
      if (TakesInput(io->kind) && io->inputFormat > 0)
        Appendf(out, "#define V_INPUT_%s_%s %d\t\t\t//%s\n", upper.c_str(), io->functionName.c_str(), ++visibleIn,
                ref->inputName.c_str());
      if (GivesOutput(io->kind) && io->outputFormat > 0)
        Appendf(out, "#define V_OUTPUT_%s_%s %d\t\t\t//%s\n", upper.c_str(), io->functionName.c_str(), ++visibleOut,
                ref->outputName.c_str());
    }
  }
  return out;
}

int WriteSystemHeader(GenerationRun& run, UpdateMode mode) {
  const std::string path = JoinPath(run.Doc().GetFolder(Folder::kHeader), "TolqSystem.h");
  if (!RewritesLibraryFile(LibraryFile::kSystemHeader, mode, FileExists(path), run.Doc().regenFlags)) {
    run.Log("TolqSystem.h existiert bereits");
    return kOk;
  }
  const int result = WriteTextFile(run, path, SystemHeaderText(run));
  if (result == kCannotWrite)
    run.Log("TolqSystem.h konnte nicht erzeugt werden");
  else if (result == kOk)
    run.Log("SSystem.h geschrieben");
  return result;
}

int CopySystemFiles(GenerationRun& run, UpdateMode mode) {
  const CDllDesc& doc = run.Doc();
  const std::int32_t compiler = doc.dllData.compiler;
  const bool microsoft = compiler == 1 || compiler == 3 || compiler >= 5;
  const bool borland = compiler == 2;
  struct Copy {
    LibraryFile which;
    std::string from;
    std::string to;
  };
  std::vector<Copy> copies = {{LibraryFile::kUserCpp, JoinPath(run.WorkDir(), "User.cpp"),
                               JoinPath(doc.GetFolder(Folder::kSource), "User.cpp")}};
  if (microsoft && (doc.dllData.options & kOptionMfcDialogs)) {
    copies.push_back({LibraryFile::kStdafxCpp, JoinPath(run.WorkDir(), "stdafx.cpp"),
                      JoinPath(doc.GetFolder(Folder::kSource), "stdafx.cpp")});
    copies.push_back({LibraryFile::kStdafxH, JoinPath(run.WorkDir(), "stdafx.h"),
                      JoinPath(doc.GetFolder(Folder::kHeader), "stdafx.h")});
  }
  const std::string templates = JoinPath(run.WorkDir(), borland ? "BC" : "MSVC");
  copies.push_back({LibraryFile::kDefFile, JoinPath(templates, "Template.def"),
                    JoinPath(doc.GetFolder(Folder::kProject), doc.name + ".def")});
  copies.push_back({LibraryFile::kRcFile, JoinPath(templates, "Template.rc"),
                    JoinPath(doc.GetFolder(Folder::kResource), doc.name + ".rc")});
  copies.push_back({LibraryFile::kResourceH, JoinPath(templates, "resource.h"),
                    JoinPath(doc.GetFolder(Folder::kResource), "resource.h")});
  if (borland)
    copies.push_back({LibraryFile::kIdeFile, JoinPath(templates, "Default.ide"),
                      JoinPath(doc.GetFolder(Folder::kProject), doc.name + ".ide")});
  for (const Copy& copy : copies) {
    if (!RewritesLibraryFile(copy.which, mode, FileExists(copy.to), doc.regenFlags))
      continue;
    if (!CopyFileA(copy.from.c_str(), copy.to.c_str(), FALSE)) {
      run.Log("Fehler beim Kopieren der Datei %s", copy.from.c_str());
      return kCopyFailed;
    }
  }
  return kOk;
}

int WriteUserTypesHeader(GenerationRun& run, UpdateMode mode) {
  CDllDesc& doc = run.Doc();
  const std::string path = JoinPath(doc.GetFolder(Folder::kHeader), "UDefTypes.h");
  if (!RewritesLibraryFile(LibraryFile::kUserTypesHeader, mode, FileExists(path), doc.regenFlags))
    return kOk;
  std::string text;
  if (int result = UserTypesHeaderText(run, text))
    return result;
  const int result = WriteTextFile(run, path, text);
  if (result == kOk)
    doc.regenFlags &= ~kRegenTypes;
  return result;
}

int WriteCreateHeader(GenerationRun& run, UpdateMode mode) {
  return WriteLibraryFile(run, LibraryFile::kCreateHeader, mode,
                          JoinPath(run.Doc().GetFolder(Folder::kHeader), "TolqCreate.h"), CreateHeaderText(run));
}

int WriteCreateSource(GenerationRun& run, UpdateMode mode) {
  return WriteLibraryFile(run, LibraryFile::kCreateSource, mode,
                          JoinPath(run.Doc().GetFolder(Folder::kSource), "TolqCreate.cpp"), CreateSourceText(run));
}

int WriteGuidFile(GenerationRun& run) {
  return WriteTextFile(run, JoinPath(run.Doc().GetFolder(Folder::kProject), run.Doc().name + ".guid"),
                       GuidFileText(run));
}

int WriteVersionNumbersFile(GenerationRun& run) {
  return WriteTextFile(run, JoinPath(run.Doc().GetFolder(Folder::kProject), run.Doc().name + ".vnr"),
                       VersionNumbersText(run));
}

int WriteIONumbersFile(GenerationRun& run) {
  return WriteTextFile(run, JoinPath(run.Doc().GetFolder(Folder::kProject), run.Doc().name + ".ior"),
                       IONumbersText(run));
}

}  // namespace tolq::designer::generate
