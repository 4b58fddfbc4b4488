#include "ProjectFiles.h"

#include <windows.h>

#include <vector>

#include "GeneratedFiles.h"
#include "LibraryFiles.h"
#include "TemplateBuffer.h"

namespace tolq::designer::generate {

namespace {

using Folder = CDllDesc::Folder;

constexpr const char* kSeparator = "################################################################################\n";
constexpr const char* kLibraries =
    "comctl32.lib kernel32.lib user32.lib gdi32.lib winspool.lib comdlg32.lib advapi32.lib shell32.lib ole32.lib "
    "oleaut32.lib uuid.lib odbc32.lib odbccp32.lib";

std::vector<const CElemDesc*> UserClasses(const CDllDesc& doc) {
  std::vector<const CElemDesc*> classes;
  for (const CElemDesc* cls : doc.classes.As<CElemDesc>()) {
    if (cls->id > 0)
      classes.push_back(cls);
  }
  return classes;
}

std::string ProjectPath(const GenerationRun& run, const char* extension) {
  return JoinPath(run.Doc().GetFolder(Folder::kProject), run.Doc().name + extension);
}

// An update keeps an existing project file unless the library asks for updated project files
// and the library's files are to be generated again.
bool KeepsProjectFile(const GenerationRun& run, UpdateMode mode, const std::string& path) {
  const CDllDesc& doc = run.Doc();
  const bool both = (doc.dllData.options & kOptionUpdateProjectFiles) && (doc.regenFlags & kRegenLibrary);
  return mode == UpdateMode::kChangedOnly && FileExists(path) && !both;
}

// Configuration-dependent parts of the makefile.
struct Configuration {
  const char* name;  // "Release", "Debug"
  bool debug;
};

void MakefileConfiguration(const GenerationRun& run, const Configuration& c, std::string& out) {
  const CDllDesc& doc = run.Doc();
  const char* p = doc.name.c_str();
  const char* n = c.name;
  const std::string w = run.WorkDir(), h = doc.GetFolderRel(Folder::kHeader), r = doc.GetFolderRel(Folder::kResource),
                    s = doc.GetFolderRel(Folder::kSource), o = doc.GetFolderRel(Folder::kObject);
  const bool mfc = doc.dllData.options & kOptionMfcDialogs;
  const char* m = mfc ? "1" : "0";
  const std::string d = mfc ? " /D \"MODANDESIGNER_MFC_DIALOG_SUPPORT\"" : "";
  const std::vector<const CElemDesc*> classes = UserClasses(doc);
  const char* debugLibraries = c.debug ? "1" : "0";

  Appendf(out, "# PROP BASE Use_MFC %s\n# PROP BASE Use_Debug_Libraries %s\n", m, debugLibraries);
  Appendf(out, "# PROP BASE Output_Dir \"%s\"\n# PROP BASE Intermediate_Dir \"%s\"\n# PROP BASE Target_Dir \"\"\n", n, n);
  Appendf(out, "# PROP Use_MFC %s\n# PROP Use_Debug_Libraries %s\n", m, debugLibraries);
  Appendf(out, "# PROP Output_Dir \"%s\"\n# PROP Intermediate_Dir \"%s\"\n# PROP Target_Dir \"\"\n", n, n);
  Appendf(out, "OUTDIR=.\\%s\nINTDIR=.\\%s\n# Begin Custom Macros\nOutDir=.\\%s\n# End Custom Macros\n\n", n, n, n);
  Appendf(out, "ALL : \"$(OUTDIR)\\%s.dll\" \"$(OUTDIR)\\%s.bsc\"\\\n \"$(OUTDIR)\\regsvr32.trg\"\n\n", p, p);
  out += "CLEAN :\n";
  for (const CElemDesc* cls : classes) {
    Appendf(out, "\t-@erase \"$(INTDIR)\\%s.obj\"\n", cls->codeFileName.c_str());
    Appendf(out, "\t-@erase \"$(INTDIR)\\%s.sbr\"\n", cls->codeFileName.c_str());
  }
  if (mfc)
    out += "\t-@erase \"$(INTDIR)\\stdafx.obj\"\n";
  out += "\t-@erase \"$(INTDIR)\\User.obj\"\n\t-@erase \"$(INTDIR)\\User.sbr\"\n";
  if (c.debug)
    out += "\t-@erase \"$(INTDIR)\\vc40.idb\"\n\t-@erase \"$(INTDIR)\\vc40.pdb\"\n";
  out += "\t-@erase \"$(INTDIR)\\TolqCreate.obj\"\n\t-@erase \"$(INTDIR)\\TolqCreate.sbr\"\n";
  out += "\t-@erase \"$(OUTDIR)\\regsvr32.trg\"\n";
  Appendf(out, "\t-@erase \"$(OUTDIR)\\%s.bsc\"\n\t-@erase \"$(OUTDIR)\\%s.dll\"\n\t-@erase \"$(OUTDIR)\\%s.exp\"\n", p, p, p);
  if (c.debug)
    Appendf(out, "\t-@erase \"$(OUTDIR)\\%s.ilk\"\n\t-@erase \"$(OUTDIR)\\%s.lib\"\n\t-@erase \"$(OUTDIR)\\%s.pdb\"\n\n", p,
            p, p);
  else
    Appendf(out, "\t-@erase \"$(OUTDIR)\\%s.lib\"\n\n", p);
  out += "\"$(OUTDIR)\" :\n    if not exist \"$(OUTDIR)/$(NULL)\" mkdir \"$(OUTDIR)\"\n\n";
  const char* cppBase = c.debug ? "/nologo /MTd /W3 /Gm /GX /Zi /Od /D \"WIN32\" /D \"_DEBUG\" /D \"_WINDOWS\" /YX /c"
                                : "/nologo /MT /W3 /GX /O2 /D \"WIN32\" /D \"NDEBUG\" /D \"_WINDOWS\" /YX /c";
  const char* cppFlags = c.debug ? "/nologo /MTd /W3 /Gm /GR /GX /Zi /Od" : "/nologo /MT /W3 /GR /GX /O2";
  const char* define = c.debug ? "_DEBUG" : "NDEBUG";
  Appendf(out, "# ADD BASE CPP %s\n", cppBase);
  Appendf(out, "# ADD CPP %s /I \"%s\" /I \"%s\" /I \"%s\" /D \"WIN32\" /D \"%s\" %s /D \"_WINDOWS\" /FR /YX /c\n", cppFlags,
          w.c_str(), h.c_str(), r.c_str(), define, d.c_str());
  Appendf(out, "CPP_PROJ=%s /I \"%s\" /I \"%s\" /I \"%s\" /D \"WIN32\" /D \"%s\" %s /D \"_WINDOWS\"\\\n", cppFlags, w.c_str(),
          h.c_str(), r.c_str(), define, d.c_str());
  if (c.debug)
    Appendf(out, " /FR\"$(INTDIR)/\" /Fp\"$(INTDIR)/%s.pch\" /YX /Fo\"$(INTDIR)/\" /Fd\"$(INTDIR)/\"\\\n /c\n", p);
  else
    Appendf(out, " /FR\"$(INTDIR)/\" /Fp\"$(INTDIR)/%s.pch\" /YX /Fo\"$(INTDIR)/\" /c\n", p);
  Appendf(out, "CPP_OBJS=.\\%s/\nCPP_SBRS=.\\%s/\n", n, n);
  Appendf(out, "# ADD BASE MTL /nologo /D \"%s\" /win32\n# ADD MTL /nologo /D \"%s\" /win32\n", define, define);
  Appendf(out, "MTL_PROJ=/nologo /D \"%s\" /win32\n", define);
  Appendf(out, "# ADD BASE RSC /l 0x407 /d \"%s\"\n# ADD RSC /l 0x407 /d \"%s\"\n", define, define);
  out += "BSC32=bscmake.exe\n# ADD BASE BSC32 /nologo\n# ADD BSC32 /nologo\n";
  Appendf(out, "BSC32_FLAGS=/nologo /o\"$(OUTDIR)/%s.bsc\"\nBSC32_SBRS= \\\n", p);
  for (const CElemDesc* cls : classes)
    Appendf(out, "\t\"$(INTDIR)\\%s.sbr\" \\\n", cls->codeFileName.c_str());
  if (mfc)
    out += "\t\"$(INTDIR)\\stdafx.sbr\" \\\n";
  out += "\t\"$(INTDIR)\\User.sbr\" \\\n\t\"$(INTDIR)\\TolqCreate.sbr\" \n\n";
  Appendf(out, "\"$(OUTDIR)\\%s.bsc\" : \"$(OUTDIR)\" $(BSC32_SBRS)\n    $(BSC32) @<<\n  $(BSC32_FLAGS) $(BSC32_SBRS)\n<<\n\n", p);
  const char* linkDebug = c.debug ? " /debug" : "";
  Appendf(out, "LINK32=link\n# ADD BASE LINK32 %s /nologo /subsystem:windows /dll%s /machine:I386\n", kLibraries, linkDebug);
  Appendf(out, "# ADD LINK32 %s /nologo /subsystem:windows /dll%s /machine:I386\n", kLibraries, linkDebug);
  out += "# SUBTRACT LINK32 /verbose\n";
  out += "LINK32_FLAGS=comctl32.lib kernel32.lib user32.lib gdi32.lib winspool.lib comdlg32.lib\\\n";
  out += " advapi32.lib shell32.lib ole32.lib oleaut32.lib uuid.lib odbc32.lib\\\n";
  Appendf(out, " odbccp32.lib /nologo /subsystem:windows /dll /incremental:%s\\\n", c.debug ? "yes" : "no");
  Appendf(out, " /pdb:\"$(OUTDIR)/%s.pdb\"%s /machine:I386 /def:\".\\%s.def\"\\\n", p, linkDebug, p);
  Appendf(out, " /out:\"$(OUTDIR)/%s.dll\" /implib:\"$(OUTDIR)/%s.lib\"%s\n", p, p, c.debug ? " " : "");
  Appendf(out, "DEF_FILE= \\\n%s\".\\%s.def\"\nLINK32_OBJS= \\\n", c.debug ? "" : "\t", p);
  for (const CElemDesc* cls : classes) {
    const char* k = cls->codeFileName.c_str();
    Appendf(out, "\t\"$(INTDIR)\\%s.obj\" \\\n", k);
    if (c.debug)
      Appendf(out, "\t\"%s\\Pre%s.obj\" \\\n", o.c_str(), k);
    else
      Appendf(out, "\t\"$(INTDIR)\\Pre%s.obj\" \\\n", k);
  }
  if (mfc)
    out += "\t\"$(INTDIR)\\stdafx.obj\" \\\n";
  if (c.debug) {
    out += "\t\"$(INTDIR)\\User.obj\" \\\n\t\"$(INTDIR)\\TolqCreate.obj\" \\\n\t\"$(INTDIR)\\TolqObject.obj\" \\\n";
  } else {
    Appendf(out, "\t\"%s\\User.obj\" \\\n\t\"%s\\TolqCreate.obj\" \\\n\t\"%s\\TolqObject.obj\" \\\n", s.c_str(), s.c_str(),
            o.c_str());
  }
  Appendf(out, "\t\"%s\\MSVC\\sorvaint.lib\" \n\n", w.c_str());
  Appendf(out, "\"$(OUTDIR)\\%s.dll\" : \"$(OUTDIR)\" $(DEF_FILE) $(LINK32_OBJS)\n    $(LINK32) @<<\n", p);
  out += "  $(LINK32_FLAGS) $(LINK32_OBJS)\n<<\n\n# Begin Custom Build - Registrierung\n";
  Appendf(out, "OutDir=.\\%s\nTargetPath=.\\%s\\%s.dll\nInputPath=.\\%s\\%s.dll\nSOURCE=$(InputPath)\n\n", n, n, p, n, p);
  out += "\"$(OutDir)\\regsvr32.trg\" : $(SOURCE) \"$(INTDIR)\" \"$(OUTDIR)\"\n";
  out += "   regsvr32 /s /c \"$(TargetPath)\"\n   echo regsvr32 exec. time > \"$(OutDir)\\regsvr32.trg\"\n\n";
  out += "# End Custom Build\n\n";
}

void SourceFileEntry(std::string& out, const std::string& source, bool withSwitch, const std::string& switchText) {
  out += kSeparator;
  out += "# Begin Source File\n\n";
  out += source;
  out += withSwitch ? "\n" + switchText : "\n";
  out += "# End Source File\n";
}

// `failure` is the log line of a file that cannot be written, with "%s" for its path (each
// writer has its own wording).
int WriteTemplateFile(GenerationRun& run, const CMemFile& buffer, const std::string& path, const char* failure) {
  if (buffer.WriteToFile(path) != 0) {
    run.Log(failure, path.c_str());
    run.AddFailedFileName(path);
    return kCannotWrite;
  }
  return kOk;
}

// The placeholders of the Developer Studio and Visual Studio project templates.
void ReplaceFolders(const GenerationRun& run, CMemFile& buffer, bool visualStudio) {
  const CDllDesc& doc = run.Doc();
  const bool mfc = doc.dllData.options & kOptionMfcDialogs;
  buffer.ReplaceAll("[PROJECTNAME]", doc.name);
  buffer.ReplaceAll("[SORVASYSHEADER]", run.WorkDir());
  buffer.ReplaceAll("[PROJECT_HEADER_DIR]", doc.GetFolderRel(Folder::kHeader));
  buffer.ReplaceAll("[RESOURCE_DIR]", doc.GetFolderRel(Folder::kResource));
  buffer.ReplaceAll("[VOBJECT_OBJ_DIR]", doc.GetFolderRel(Folder::kObject));
  buffer.ReplaceAll("[VCREATE_CPP_DIR]", doc.GetFolderRel(Folder::kSource));
  buffer.ReplaceAll("[USER_CPP_DIR]", doc.GetFolderRel(Folder::kSource));
  if (visualStudio) {
    const GUID& g = doc.projectGuid;
    buffer.ReplaceAll("[PROJECTGUID]", Format("{%08lX-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1, g.Data2,
                                              g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4],
                                              g.Data4[5], g.Data4[6], g.Data4[7]));
  }
  buffer.ReplaceAll("[USE_MFC]", mfc ? "1" : "0");
  buffer.ReplaceAll("[DEFINE_QU_MFC_DIALOGS]", !mfc            ? ""
                                               : visualStudio ? ";MODANDESIGNER_MFC_DIALOG_SUPPORT"
                                                              : " /D \"MODANDESIGNER_MFC_DIALOG_SUPPORT\"");
}

// Inserts the lines one after another, the first at `line`.
void InsertLines(CMemFile& buffer, int line, const std::vector<std::string>& lines) {
  for (const std::string& text : lines)
    buffer.InsertAtLine(text, line++);
}

}  // namespace

std::string MakefileText(const GenerationRun& run) {
  const CDllDesc& doc = run.Doc();
  const char* p = doc.name.c_str();
  const std::string w = run.WorkDir(), s = doc.GetFolderRel(Folder::kSource), r = doc.GetFolderRel(Folder::kResource),
                    o = doc.GetFolderRel(Folder::kObject);
  const bool mfc = doc.dllData.options & kOptionMfcDialogs;
  std::string out =
      "# Microsoft Developer Studio Generated NMAKE File, Format Version 4.20\n# ** DO NOT EDIT **\n\n"
      "# TARGTYPE \"Win32 (x86) Dynamic-Link Library\" 0x0102\n\n!IF \"$(CFG)\" == \"\"\n";
  Appendf(out, "CFG=%s - Win32 Debug\n!MESSAGE No configuration specified.  Defaulting to %s - Win32 Debug.\n!ENDIF\n\n", p,
          p);
  Appendf(out, "!IF \"$(CFG)\" != \"%s - Win32 Release\" && \"$(CFG)\" !=\\\n \"%s - Win32 Debug\"\n", p, p);
  out +=
      "!MESSAGE Invalid configuration \"$(CFG)\" specified.\n"
      "!MESSAGE You can specify a configuration when running NMAKE on this makefile\n"
      "!MESSAGE by defining the macro CFG on the command line.  For example:\n!MESSAGE \n";
  Appendf(out, "!MESSAGE NMAKE /f \"%s.mak\" CFG=\"%s - Win32 Debug\"\n", p, p);
  out += "!MESSAGE \n!MESSAGE Possible choices for configuration are:\n!MESSAGE \n";
  Appendf(out, "!MESSAGE \"%s - Win32 Release\" (based on \"Win32 (x86) Dynamic-Link Library\")\n", p);
  Appendf(out, "!MESSAGE \"%s - Win32 Debug\" (based on \"Win32 (x86) Dynamic-Link Library\")\n", p);
  out += "!MESSAGE \n!ERROR An invalid configuration is specified.\n!ENDIF\n\n";
  out += "!IF \"$(OS)\" == \"Windows_NT\"\nNULL=\n!ELSE\nNULL=nul\n!ENDIF\n";
  out += kSeparator;
  Appendf(out, "# Begin Project\n# PROP Target_Last_Scanned \"%s - Win32 Debug\"\n", p);
  out += "CPP=cl.exe\nRSC=rc.exe\nMTL=mktyplib.exe\n\n";
  Appendf(out, "!IF  \"$(CFG)\" == \"%s - Win32 Release\"\n\n", p);
  MakefileConfiguration(run, {"Release", false}, out);
  Appendf(out, "!ELSEIF  \"$(CFG)\" == \"%s - Win32 Debug\"\n\n", p);
  MakefileConfiguration(run, {"Debug", true}, out);
  out += "!ENDIF\n\n";
  for (const char* kind : {"OBJS)}.obj", "SBRS)}.sbr"}) {
    for (const char* extension : {"c", "cpp", "cxx"})
      Appendf(out, ".%s{$(CPP_%s:\n   $(CPP) $(CPP_PROJ) $<  \n\n", extension, kind);
  }
  const std::string configurationSwitch = Format(
      "!IF  \"$(CFG)\" == \"%s - Win32 Release\"\n\n!ELSEIF  \"$(CFG)\" == \"%s - Win32 Debug\"\n\n!ENDIF \n\n", p, p);
  out += kSeparator;
  Appendf(out, "# Begin Target\n\n# Name \"%s - Win32 Release\"\n# Name \"%s - Win32 Debug\"\n\n", p, p);
  out += configurationSwitch;
  SourceFileEntry(out, Format("SOURCE=\".\\%s.def\"\n", p), true, configurationSwitch);
  for (const CElemDesc* cls : UserClasses(doc)) {
    SourceFileEntry(out, Format("SOURCE=\"%s\\%s.cpp\"\n", s.c_str(), cls->codeFileName.c_str()), false, "");
    SourceFileEntry(out, Format("SOURCE=\"%s\\Pre%s.obj\"\n", o.c_str(), cls->codeFileName.c_str()), false, "");
  }
  if (mfc)
    SourceFileEntry(out, Format("SOURCE=\"%s\\stdafx.cpp\"\n", s.c_str()), false, "");
  SourceFileEntry(out, Format("SOURCE=\"%s\\%s.rc\"\n", r.c_str(), p), false, "");
  SourceFileEntry(out, Format("SOURCE=\"%s\\TolqObject.obj\"\n", o.c_str()), false, "");
  SourceFileEntry(out, Format("SOURCE=\"%s\\TolqCreate.cpp\"\n", s.c_str()), false, "");
  SourceFileEntry(out, Format("SOURCE=\"%s\\MSVC\\sorvaint.lib\"\n", w.c_str()), true, configurationSwitch);
  SourceFileEntry(out, Format("SOURCE=\"%s\\User.cpp\"\n", s.c_str()), false, "");
  out += "# End Target\n# End Project\n";
  out += kSeparator;
  return out;
}

int WriteMakefile(GenerationRun& run, UpdateMode mode) {
  const std::string path = ProjectPath(run, ".mak");
  if (run.Doc().dllData.compiler != kCompilerDevStudio42 || KeepsProjectFile(run, mode, path))
    return kOk;
  return WriteTextFile(run, path, MakefileText(run));
}

int WriteDswFile(GenerationRun& run, UpdateMode mode) {
  const std::int32_t compiler = run.Doc().dllData.compiler;
  const std::string path = ProjectPath(run, ".dsw");
  if ((compiler != 3 && compiler != 5) || KeepsProjectFile(run, mode, path))
    return kOk;
  run.Log("Erzeuge DSW-File %s", path.c_str());
  CMemFile buffer;
  if (buffer.LoadTemplate(run.TemplateModule(), TextTemplate::kDswFile) != 0) {
    run.Log("Fehler beim Erzeugen des DSW-Files %s; Vorlage konnte nicht geladen werden", path.c_str());
    return kTemplateNotLoaded;
  }
  buffer.ReplaceAll("[PROJECTNAME]", run.Doc().name);
  if (int result = WriteTemplateFile(run, buffer, path, "Fehler beim Schreiben des DSW-Files %s"))
    return result;
  run.Log("DSW-File %s erzeugt", path.c_str());
  return kOk;
}

int WriteDspFile(GenerationRun& run, UpdateMode mode) {
  const CDllDesc& doc = run.Doc();
  const std::string path = ProjectPath(run, ".dsp");
  if ((doc.dllData.compiler != 3 && doc.dllData.compiler != 5) || KeepsProjectFile(run, mode, path))
    return kOk;
  run.Log("Erzeuge DSP-File %s", path.c_str());
  CMemFile buffer;
  if (buffer.LoadTemplate(run.TemplateModule(), TextTemplate::kDspFile) != 0) {
    run.Log("Fehler beim Lesen der Vorlage zum Schreiben des DSP-Files %s", path.c_str());
    return kTemplateNotLoaded;
  }
  ReplaceFolders(run, buffer, false);
  const std::string s = doc.GetFolderRel(Folder::kSource), h = doc.GetFolderRel(Folder::kHeader),
                    o = doc.GetFolderRel(Folder::kObject);
  const std::vector<const CElemDesc*> classes = UserClasses(doc);
  std::vector<std::string> sources = {"# PROP Default_Filter \"cpp;c;cxx;rc;def;r;odl;hpj;bat;for;f90\"\r\n"};
  if (doc.dllData.options & kOptionMfcDialogs)
    sources.insert(sources.end(), {"# Begin Source File\r\n", Format("SOURCE=%s\\stdafx.cpp\r\n", s.c_str()),
                                   "# End Source File\r\n"});
  std::vector<std::string> headers = {"# PROP Default_Filter \"h;hpp;hxx;hm;inl;fi;fd\"\r\n"};
  std::vector<std::string> objects = {"# PROP Default_Filter \"obj\"\r\n", "# Begin Source File\r\n",
                                      Format("SOURCE=\"%s\\MSVC\\imodan.lib\"\r\n", run.WorkDir().c_str()),
                                      "# End Source File\r\n"};
  for (const CElemDesc* cls : classes) {
    const char* k = cls->codeFileName.c_str();
    sources.insert(sources.end(), {"# Begin Source File\r\n", Format("SOURCE=%s\\%s.cpp\r\n", s.c_str(), k),
                                   "# End Source File\r\n"});
    headers.insert(headers.end(), {"# Begin Source File\r\n", Format("SOURCE=%s\\%s.h\r\n", h.c_str(), k),
                                   "# End Source File\r\n"});
    objects.insert(objects.end(), {"# Begin Source File\r\n", Format("SOURCE=%s\\Pre%s.obj\r\n", o.c_str(), k),
                                   "# End Source File\r\n"});
  }
  const struct {
    const char* group;
    const std::vector<std::string>& lines;
  } groups[] = {{"# Begin Group \"Source Files\"", sources},
                {"# Begin Group \"Header Files\"", headers},
                {"# Begin Group \"Object Files\"", objects}};
  for (const auto& group : groups) {
    const TextPosition at = buffer.Find(group.group);
    if (at.line > 0 && at.column > 0)
      InsertLines(buffer, at.line + 1, group.lines);
  }
  if (int result = WriteTemplateFile(run, buffer, path, "Fehler beim Schreiben des DSP-File %s"))
    return result;
  run.Log("DSP-File %s wurde erzeugt", path.c_str());
  return kOk;
}

int WriteVcprojFile(GenerationRun& run, UpdateMode mode) {
  const CDllDesc& doc = run.Doc();
  const std::int32_t compiler = doc.dllData.compiler;
  const std::string path = ProjectPath(run, ".vcproj");
  if (compiler < 6 || compiler > 8 || KeepsProjectFile(run, mode, path))
    return kOk;
  run.Log("Erzeuge VCPROJ-File %s", path.c_str());
  CMemFile buffer;
  if (buffer.LoadTemplate(run.TemplateModule(), TextTemplate::kVcprojFile) != 0) {
    run.Log("Fehler beim Lesen der Vorlage zum Schreiben des VCPROJ-Files %s", path.c_str());
    return kTemplateNotLoaded;
  }
  buffer.ReplaceAll("[VSVER]", compiler == 6 ? "7.00" : compiler == 7 ? "7.10" : "8,00");
  ReplaceFolders(run, buffer, true);
  const std::string s = doc.GetFolderRel(Folder::kSource), h = doc.GetFolderRel(Folder::kHeader),
                    o = doc.GetFolderRel(Folder::kObject);
  auto file = [](const std::string& relativePath) {
    return std::vector<std::string>{"\t\t\t<File\r\n", "\t\t\t\tRelativePath=\"" + relativePath + "\">\r\n",
                                    "\t\t\t</File>\r\n"};
  };
  std::vector<std::string> sources, headers, objects = file(run.WorkDir() + "\\MSVC\\imodan.lib");
  auto add = [](std::vector<std::string>& to, const std::vector<std::string>& lines) {
    to.insert(to.end(), lines.begin(), lines.end());
  };
  if (doc.dllData.options & kOptionMfcDialogs)
    add(sources, file(s + "\\stdafx.cpp"));
  for (const CElemDesc* cls : UserClasses(doc)) {
    add(sources, file(s + "\\" + cls->codeFileName + ".cpp"));
    add(headers, file(h + "\\" + cls->codeFileName + ".h"));
    add(objects, file(o + "\\Pre" + cls->codeFileName + ".obj"));
  }
  const struct {
    const char* filter;
    const std::vector<std::string>& lines;
  } filters[] = {{"Name=\"Source Files\"", sources}, {"Name=\"Header Files\"", headers}, {"Name=\"Object Files\"", objects}};
  for (const auto& filter : filters) {
    const TextPosition at = buffer.Find(filter.filter);
    if (at.line > 0 && at.column > 0)
      InsertLines(buffer, at.line + 2, filter.lines);
  }
  if (int result = WriteTemplateFile(run, buffer, path, "Fehler beim Schreiben des VCPROJ-File %s"))
    return result;
  run.Log("VCPROJ-File %s wurde erzeugt", path.c_str());
  return kOk;
}

namespace {

struct HawkProcessor {
  std::string name, family, folder, objectFolder;
};

HawkProcessor MakeProcessor(const GenerationRun& run, const ProcessorEntry& entry) {
  const CDllDesc& doc = run.Doc();
  return {entry.name, entry.key, doc.GetFolder(Folder::kProject) + "\\OS9\\" + entry.name,
          doc.GetFolder(Folder::kObject) + "\\OS9\\" + entry.name};
}

std::vector<const CElemDesc*> Os9Classes(const CDllDesc& doc) {
  std::vector<const CElemDesc*> classes;
  for (const CElemDesc* cls : UserClasses(doc)) {
    if (IsOs9Class(doc, *cls))
      classes.push_back(cls);
  }
  return classes;
}

std::string FamilySetting(const CDllDesc& doc, const std::string& family, const char* name, const char* missing) {
  std::string value;
  SettingsPort* settings = doc.Settings();
  if (!settings || !settings->ReadText(("OS\\OS9\\" + family).c_str(), name, 256, &value))
    return missing;
  return value;
}

}  // namespace

int WriteHawkComponentFile(GenerationRun& run, UpdateMode mode, const HawkEnvironment& hawk) {
  const CDllDesc& doc = run.Doc();
  if (doc.processors.Count() == 0)
    return kOk;
  const std::string install = hawk.installDir.empty() ? kHawkInstallMissing : hawk.installDir;
  const std::string source = doc.GetFolder(Folder::kSource);
  int result = kOk;
  for (int i = 0; i < doc.processors.Count(); ++i) {
    const HawkProcessor cpu = MakeProcessor(run, *doc.processors.Item(i));
    const std::string iCode = FamilySetting(doc, cpu.family, "ICodeFileDir", kHawkICodeDirMissing);
    const std::string libDir = FamilySetting(doc, cpu.family, "LibDir", kHawkLibDirMissing);
    CreateDirectoryPath(cpu.folder);
    const std::string path = cpu.folder + "\\" + doc.name + ".mpj";
    if (mode == UpdateMode::kChangedOnly && FileExists(path))
      continue;
    run.Log("Erzeuge mpj-File %s", path.c_str());
    CMemFile buffer;
    if (buffer.LoadTemplate(run.TemplateModule(), TextTemplate::kHawkComponentFile) != 0) {
      run.Log("out-of-memory-Fehler beim Erzeugen des mpj-Files %s", path.c_str());
      if (result == kOk)
        result = kTemplateNotLoaded;
      continue;
    }
    if (buffer.WriteToFile(path) != 0) {
      run.Log("Fehler beim Schreiben des mpj-Files %s", path.c_str());
      run.AddFailedFileName(path);
      if (result == kOk)
        result = kCannotWrite;
      continue;
    }
    const char* file = path.c_str();
    auto put = [&](const char* section, const char* key, const std::string& value) {
      WritePrivateProfileStringA(section, key, value.c_str(), file);
    };
    put("Hawk", "Chip", cpu.name + "|" + cpu.family);
    put("Hawk", "IncludeDir", doc.GetFolder(Folder::kHeader) + ";" + run.WorkDir() + ";" + doc.GetFolder(Folder::kResource));
    put("Hawk", "LibraryDir", install + "\\" + iCode + ";" + install + "\\" + libDir + ";" + run.WorkDir() + "\\hawk\\" +
                                  cpu.family + ";" + cpu.objectFolder);
    put("Hawk", "IntermediateDir", cpu.folder);
    put("Hawk", "ExecutionDir", cpu.folder);
    put("Hawk", "MWOS", install);
    put("Component-1", "Name", doc.name);
    put("Component-1", "OutputFile", doc.name);
    put("Component-1", "File1", source + "\\TolqCreate.cpp");
    put("Component-1", "File2", source + "\\User.cpp");
    int number = 2;
    std::string iCodeList = "cpu.il;sclib.il;base.il;TolqObject.i";
    for (const CElemDesc* cls : Os9Classes(doc)) {
      put("Component-1", Format("File%d", ++number).c_str(), source + "\\" + cls->codeFileName + ".cpp");
      iCodeList += ";Pre" + cls->codeFileName + ".i";
    }
    put("Component-1", "FileCount", Format("%d", number));
    put("Hawk", "I-CodeFileList", iCodeList);
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, file);
  }
  return result;
}

int WriteHawkProjectFile(GenerationRun& run, UpdateMode mode) {
  const CDllDesc& doc = run.Doc();
  const std::string source = doc.GetFolder(Folder::kSource);
  for (int i = 0; i < doc.processors.Count(); ++i) {
    const HawkProcessor cpu = MakeProcessor(run, *doc.processors.Item(i));
    CreateDirectoryPath(cpu.folder);
    const std::string path = cpu.folder + "\\" + doc.name + ".pjt";
    if (mode == UpdateMode::kChangedOnly && FileExists(path))
      continue;
    run.Log("Erzeuge pjt-File %s", path.c_str());
    CMemFile buffer;
    if (buffer.LoadTemplate(run.TemplateModule(), TextTemplate::kHawkProjectFile) != 0) {
      run.Log("out-of-memory-Fehler beim Erzeugen des pjt-Files %s", path.c_str());
      return kTemplateNotLoaded;
    }
    buffer.Append((source + "\\TolqCreate.cpp").c_str());
    buffer.AppendLineEnd();
    for (const CElemDesc* cls : Os9Classes(doc)) {
      buffer.Append((source + "\\" + cls->codeFileName + ".cpp").c_str());
      buffer.AppendLineEnd();
    }
    if (buffer.WriteToFile(path) != 0) {
      run.AddFailedFileName(path);
      return kCannotWrite;
    }
    const std::string project = doc.GetFolder(Folder::kProject);
    WritePrivateProfileStringA("ProjInit", "ProjCheckPath", ("'" + project + "\\OS9\\" + cpu.name + "\\\\'").c_str(),
                               path.c_str());
    WritePrivateProfileStringA("State", "SysSetCwd", ("'" + project + "'").c_str(), path.c_str());
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, path.c_str());
  }
  return kOk;
}

}  // namespace tolq::designer::generate
