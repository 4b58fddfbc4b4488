/*
 * Composes the C++ source text of a component class by appending to a string that the caller owns;
 * nothing here opens a file. WriteNewClassSource chains the block writers in file order, and each
 * block writer can also be called alone for a merge. Methods are framed by numbered markers, and a
 * reference's flags, compared with its generation mark, decide which I/O methods and overrides are
 * written. The marks are only read here. A non-zero code goes straight up to the caller, and text
 * appended before the failure stays in the string, so the caller has to discard it.
 */
#include "ClassSource.h"

#include "ClassHeader.h"
#include "OcxClassParts.h"
#include "PropertySheetBlocks.h"

namespace tolq::designer::generate {

namespace {

// The one test for which I/O descriptions become methods. The wrappers, the user methods and the
// overrides all ask it, so a new kind has to be added here to reach all three.
bool IsMethodKind(std::int32_t kind) { return kind == kIoInput || kind == kIoServer; }

// For markers that carry a number pair. The plain block markers, such as those around the
// includes, go through AppendMarker instead.
void Marker(std::string& out, const char* marker, int first, int second) {
  out += FormatMarkerLine(marker, first, second);
}

// BEGIN, head, FUNCTION_BODY, empty body, END of an I/O function's method, and two line ends.
int WriteIoMethod(const GenerationRun& run, const CElemDesc& cls, const CIODesc& io, std::string& out) {
  // The pair comes from the I/O function, not from the class being written. An override of a base
  // class's function therefore keeps the base class's id in its markers, while its head is
  // qualified with the derived class.
  Marker(out, markers::kBeginUserMethod, io.classId, io.functionId);
  // WriteMethodHead ends with the FUNCTION_BODY marker, so the body must follow directly. When it
  // fails, the BEGIN marker is already in the text.
  if (int result = WriteMethodHead(run, cls, io, out))
    return result;
  WriteEmptyBody(out);
  Marker(out, markers::kEndUserMethod, io.classId, io.functionId);
  out += "\n\n";
  return kOk;
}

// The case lines of the control's creation, for a class on the ActiveX base.
void WriteControlCreation(const COcxTypeInfo& control, const std::string& p, std::string& out) {
  // The indentation, passed once for each "%s" that opens a generated line. The number of s
  // arguments must match the line starts in the format string.
  const char* s = p.c_str();
  const GUID& g = control.clsid;
  Appendf(out, "%sif ( GetHwnd(SHELL_VIEW) ) {\n%s  HRESULT hr;\n%s  HWND hwnd;\n%s  RECT rect = {0, 0, 200, 200};\n", s,
          s, s, s);
  // The initializer takes eleven numbers: Data1, Data2, Data3 and the eight bytes of Data4. Data2
  // is widened to unsigned long because its place in the format is "%lx"; Data3 and the bytes are
  // promoted to int and fit "%x".
  Appendf(out, "%s  CLSID clsid = {0x%lx, 0x%lx, 0x%x, 0x%x, 0x%x, 0x%x, 0x%x, 0x%x, 0x%x, 0x%x, 0x%x};\n\n", s,
          g.Data1, static_cast<unsigned long>(g.Data2), g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3],
          g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
  Appendf(out, "%s  // Creating an object of %s\n%s  // ProgID %s\n", s, control.name.c_str(), s,
          control.progId.c_str());
  Appendf(out, "%s  hr = Create(clsid, &rect, GetHwnd(SHELL_VIEW));\n%s  if (SUCCEEDED(hr)) {\n", s, s);
  Appendf(out, "%s    SetPickRect(SHELL_VIEW, 1, FM_FILLED, &rect);\n%s    SetMarkRect(SHELL_VIEW,&rect);\n", s, s);
  Appendf(out, "%s    hwnd = GetControlWnd();\n%s    SetObjectWindow (hwnd, &rect, SHELL_VIEW);\n%s  }\n", s, s, s);
  // The hex escape ends at the "t", which is no hex digit. A letter from a to f in that place
  // would be swallowed by the escape and would need a split literal.
  Appendf(out, "%s  else {\n%s    // the object couldn\xB4t be created\n%s    char szMessage[256];\n", s, s, s);
  Appendf(out, "%s    LoadString(hInst, IDS_OBJECTNOTFOUND, szMessage, sizeof(szMessage));\n", s);
  Appendf(out, "%s    MessageBox(GetActiveWindow(), szMessage, \"%s\", MB_OK);\n%s  }\n%s}\n", s, control.name.c_str(),
          s, s);
}

void WriteGuiSwitch(const CElemDesc& cls, std::string& out) {
  const bool activeX = cls.baseId == kClassElemObjectUIOcx;
  const char* s = "    ";
  out += "  switch (pGUIMessage->Message) {\n";
  // The creation case needs both the ActiveX base and a control description. An ActiveX class
  // without a description still gets the menu cases below, including the property page call, which
  // uses only the class name.
  if (activeX && cls.ocxControl) {
    Appendf(out, "%scase GUIMSG_INIT: {\n", s);
    WriteControlCreation(*cls.ocxControl, "      ", out);
    Appendf(out, "%s  break;\n%s}\n", s, s);
  }
  out += "\n";
  Appendf(out, "#ifdef WIN32\n%scase GUIMSG_MARKSINGLEOBJ: {\n%s  short MenuId = *(short*) pGUIMessage->vpParam;\n", s, s);
  Appendf(out, "%s  int view = pGUIMessage->intParam;\n%s  if (MenuId == GetPickSegmentId(view))\n", s, s);
  Appendf(out, "%s    SetObjectMenu(view, LoadMenu(hInst, MAKEINTRESOURCE(IDM_MENU)));\n%s  break;\n%s}\n", s, s, s);
  out += "#endif /* WIN32 */\n\n";
  Appendf(out, "#ifdef WIN32\n%scase GUIMSG_MENUSELECT: {\n%s  // compare with the IDs of the menuitems\n", s, s);
  Appendf(out, "%s  if ( (*(int*) pGUIMessage->vpParam) == IDM_MENUITEM ) {\n", s);
  Appendf(out, "%s    // Insert the code that handles the selection of that menuitem\n", s);
  if (activeX)
    Appendf(out, "%s    ShowPropertyPage(GetHwnd(SHELL_VIEW), \"%s\");\n%s    SetChanged();\n", s,
            cls.className.c_str(), s);
  Appendf(out, "%s  }\n%s  break;\n%s}\n#endif /* WIN32 */\n\n\n", s, s, s);
  out += "    default:\n      break;\n  }\n\n";
}

// The blocks of the view overrides (class -3) that the reference asks for and the mark lacks.
int WriteViewOverrides(const GenerationRun& run, const CElemDesc& cls, const CFuncRef& ref, const std::string& base,
                       std::string& out) {
  const char* c = cls.className.c_str();
  const char* b = base.c_str();
  // A bit is wanted when it is set in flags and clear in the mark. With OnDraw and OnKeyMessage
  // asked for and OnDraw already marked, only OnKeyMessage is written.
  auto wanted = [&](std::int32_t bit) { return (ref.flags & bit) && !(ref.generationMark & bit); };
  // The first marker number is the id of the standard view class and the second is the override's
  // flag bit itself, so the overrides written here have distinct pairs. Changing a bit's value
  // would cut the link to markers in sources already generated.
  const int ui = kClassElemObjectUI;
  if (wanted(kRefOnDraw)) {
    Marker(out, markers::kBeginUserMethod, ui, kRefOnDraw);
    Appendf(out, "#ifdef WIN32\nvoid %s::OnDraw (int view, HDC hdc, RECT* pDrawRect)\n", c);
    Marker(out, markers::kFunctionBody, ui, kRefOnDraw);
    Appendf(out, "{\n  //Modify this memberfunction\n  %s::OnDraw (view, hdc, pDrawRect);\n}\n", b);
    Marker(out, markers::kEndUserMethod, ui, kRefOnDraw);
    out += "#endif /* WIN32 */\n\n\n";
  }
  if (wanted(kRefOnMouseMessage)) {
    Marker(out, markers::kBeginUserMethod, ui, kRefOnMouseMessage);
    Appendf(out, "#ifdef WIN32\nvoid %s::OnMouseMessage (MOUSEMESSAGE* pMouseMessage)\n", c);
    Marker(out, markers::kFunctionBody, ui, kRefOnMouseMessage);
    out +=
        "{\n  //Modify this memberfunction\n  switch(pMouseMessage->Message) {\n    case MMSG_MOUSEMOVE:\n"
        "    break;\n    default:\n    break;\n  }\n";
    Appendf(out, "  %s::OnMouseMessage(pMouseMessage);\n}\n#endif /* WIN32 */\n", b);
    Marker(out, markers::kEndUserMethod, ui, kRefOnMouseMessage);
    out += "\n\n";
  }
  if (wanted(kRefOnKeyMessage)) {
    Marker(out, markers::kBeginUserMethod, ui, kRefOnKeyMessage);
    Appendf(out, "#ifdef WIN32\nvoid %s::OnKeyMessage (KEYMESSAGE* pKeyMessage)\n", c);
    Marker(out, markers::kFunctionBody, ui, kRefOnKeyMessage);
    out += "{\n  //Modify this member function\n  switch(pKeyMessage->Message) {\n    default:\n    break;\n  }\n";
    Appendf(out, "  %s::OnKeyMessage(pKeyMessage);\n}\n#endif /* WIN32 */\n", b);
    Marker(out, markers::kEndUserMethod, ui, kRefOnKeyMessage);
    out += "\n\n";
  }
  if (wanted(kRefOnGuiMessage)) {
    // Checked before the block begins, so a missing base class leaves no half-written OnGUIMessage
    // behind.
    if (!BaseClassOf(run.Doc(), cls))
      return kShortWrite;
    Marker(out, markers::kBeginUserMethod, ui, kRefOnGuiMessage);
    Appendf(out, "void %s::OnGUIMessage (GUIMESSAGE* pGUIMessage)\n", c);
    Marker(out, markers::kFunctionBody, ui, kRefOnGuiMessage);
    // The head has no WIN32 guard of its own; the menu cases inside the switch carry theirs, and
    // the call to the base class's method follows the switch.
    out += "{\n";
    WriteGuiSwitch(cls, out);
    Appendf(out, "  %s::OnGUIMessage(pGUIMessage);\n}\n", b);
    Marker(out, markers::kEndUserMethod, ui, kRefOnGuiMessage);
    out += "\n\n";
  }
  return kOk;
}

}  // namespace

// Class 12 and method -1 give the marker text followed by " 12,-1" and a line end. This is the
// shape that ParseMarkerLine reads back, so the two have to change together.
std::string FormatMarkerLine(const char* marker, int first, int second) {
  return Format("%s %d,%d\n", marker, first, second);
}

// The header is named by codeFileName, which is a separate field from className.
int WriteSourceInclude(const CElemDesc& cls, std::string& out) {
  AppendMarker(out, markers::kBeginInclude);
  Appendf(out, "#include \"%s.h\"\n", cls.codeFileName.c_str());
  AppendMarker(out, markers::kEndInclude);
  return kOk;
}

int WriteNvMethods(const GenerationRun& run, const CElemDesc& cls, std::string& out) {
  AppendMarker(out, markers::kBeginNvMethods);
  out += "\n";
  // No generation mark is looked at here: the block is rewritten whole, so it must list each input
  // and server function of the class, not just the new ones.
  for (const CIODesc* io : cls.ioDescs.As<CIODesc>()) {
    if (!IsMethodKind(io->kind))
      continue;
    std::string typed, names;
    // The list made with true goes into the wrapper's head, the one made with false into the call
    // that forwards to the user's method. Both come from the same description, which keeps their
    // order and number in step.
    if (int result = MakeParameterList(run.Doc(), *io, true, typed))
      return result;
    MakeParameterList(run.Doc(), *io, false, names);
    const char* f = io->functionName.c_str();
    Appendf(out, "void %s::TOLQ_NV_%s(%s)\n{\n  // don\xB4t edit this code\n  // edit the code in %s\n  %s(%s);\n}\n",
            cls.className.c_str(), f, typed.c_str(), f, f, names.c_str());
    out += io->kind == kIoServer ? "\n\n" : "\n";
  }
  AppendMarker(out, markers::kEndNvMethods);
  return kOk;
}

// The generated constructor calls OnCreate first and then stamps the state's version field.
// PackData stores that field with the rest of the state, and UnpackData compares it before
// accepting a record.
int WriteConstructor(const GenerationRun& run, const CElemDesc& cls, std::string& out) {
  const ClassNames names(cls);
  const char* c = cls.className.c_str();
  const char* m = names.stateMember.c_str();
  Marker(out, markers::kBeginUserMethod, cls.id, kConstructorNumber);
  Appendf(out, "%s::%s()\n", c, c);
  Marker(out, markers::kFunctionBody, cls.id, kConstructorNumber);
  out += "{\n  OnCreate();\n";
  // For this compiler value the text uses strcpy_s, which takes the size of the target, and clears
  // the field first; other values get plain strcpy.
  if (run.Doc().dllData.compiler == 8) {
    Appendf(out, "  memset( %s.version, 0, sizeof(%s.version) );\n", m, m);
    Appendf(out, "  strcpy_s( %s.version, sizeof(%s.version), %s );\n", m, m, names.versionDefine.c_str());
  } else {
    Appendf(out, "  strcpy (%s.version, %s);\n", m, names.versionDefine.c_str());
  }
  out += "  // Initialize your object here\n}\n";
  Marker(out, markers::kEndUserMethod, cls.id, kConstructorNumber);
  return kOk;
}

int WriteDestructor(const CElemDesc& cls, std::string& out) {
  Marker(out, markers::kBeginUserMethod, cls.id, kDestructorNumber);
  Appendf(out, "%s::~%s()\n", cls.className.c_str(), cls.className.c_str());
  Marker(out, markers::kFunctionBody, cls.id, kDestructorNumber);
  out += "{\n}\n";
  Marker(out, markers::kEndUserMethod, cls.id, kDestructorNumber);
  return kOk;
}

int WritePackData(const GenerationRun& run, const CElemDesc& cls, std::string& out) {
  // Looked up before the first append, so that a missing base class leaves the text unchanged.
  // UnpackData does the same.
  const CElemDesc* base = BaseClassOf(run.Doc(), cls);
  if (!base)
    return kBaseClassMissing;
  const ClassNames names(cls);
  Marker(out, markers::kBeginUserMethod, cls.id, kPackDataNumber);
  Appendf(out, "// returns the object's state memory to write it to database\nHResult_t %s::PackData()\n",
          cls.className.c_str());
  Marker(out, markers::kFunctionBody, cls.id, kPackDataNumber);
  // The state is stored as the raw bytes of its structure. A change of its layout therefore has to
  // come with a new version define, since a layout of equal size would otherwise pass UnpackData's
  // length check.
  Appendf(out, "{\n  WriteData((BYTE*) &%s, sizeof(%s));\n", names.stateMember.c_str(), names.stateMember.c_str());
  Appendf(out, "  // exit this function with a call to the object's base class Pack function\n  return %s::PackData();\n}\n",
          base->className.c_str());
  Marker(out, markers::kEndUserMethod, cls.id, kPackDataNumber);
  return kOk;
}

int WriteUnpackData(const GenerationRun& run, const CElemDesc& cls, std::string& out) {
  const CElemDesc* base = BaseClassOf(run.Doc(), cls);
  if (!base)
    return kBaseClassMissing;
  const ClassNames names(cls);
  const char* t = names.stateType.c_str();
  const char* m = names.stateMember.c_str();
  // The generated test relies on its order: pointer, then length, then version. The version is
  // read through the record only once its size is known to fit the structure. The own state comes
  // before the base class's call, the same order as in PackData.
  Marker(out, markers::kBeginUserMethod, cls.id, kUnpackDataNumber);
  Appendf(out, "// gets the object's state memory from the database\nHResult_t %s::UnpackData()\n",
          cls.className.c_str());
  Marker(out, markers::kFunctionBody, cls.id, kUnpackDataNumber);
  out += "{\n  byte_t* pData;\n  uint32_t length=0;\n\n  GetDataPtr (&pData, &length);\n";
  // The stored record is taken only whole and of this version: a damaged or foreign record
  // leaves the defaults.
  Appendf(out, "  if (pData && length == sizeof(%s) &&\n      !strncmp (%s, ((%s*)pData)->version, sizeof(%s.version))) {\n",
          t, names.versionDefine.c_str(), t, m);
  Appendf(out, "    memcpy (&%s, pData, sizeof(%s));\n  }\n", m, m);
  Appendf(out,
          "  // exit this function with a call to the object's base class Unpack function\n  return %s::UnpackData();\n}\n",
          base->className.c_str());
  Marker(out, markers::kEndUserMethod, cls.id, kUnpackDataNumber);
  return kOk;
}

// The parameter list is built before anything is appended, so a failure adds no part of the head.
int WriteMethodHead(const GenerationRun& run, const CElemDesc& cls, const CIODesc& io, std::string& out) {
  std::string params;
  if (int result = MakeParameterList(run.Doc(), io, true, params))
    return result;
  Appendf(out, "// %s\nvoid %s::%s(%s)\n", io.comment.c_str(), cls.className.c_str(), io.functionName.c_str(),
          params.c_str());
  Marker(out, markers::kFunctionBody, io.classId, io.functionId);
  return kOk;
}

void WriteEmptyBody(std::string& out) { out += "{\n  // Insert your code here!\n}\n"; }

int WriteUserMethods(const GenerationRun& run, const CElemDesc& cls, std::string& out) {
  for (const CIODesc* io : cls.ioDescs.As<CIODesc>()) {
    if (!IsMethodKind(io->kind))
      continue;
    // A method is written only when the class refers to its own function and the reference has no
    // mark. A non-zero mark means that the method has been generated, and writing it again would
    // define it twice.
    const CFuncRef* ref = cls.FindFuncRef(io->functionId, cls.id);
    if (!ref || ref->generationMark)
      continue;
    if (int result = WriteIoMethod(run, cls, *io, out))
      return result;
  }
  return kOk;
}

int WriteBaseClassOverrides(const GenerationRun& run, const CElemDesc& cls, std::string& out) {
  // Saves the base class lookup when no reference to another class asks for anything.
  bool any = false;
  for (const CFuncRef* ref : cls.funcRefs.As<CFuncRef>())
    any = any || (ref->classId != cls.id && ref->flags != 0);
  if (!any)
    return kOk;
  const CElemDesc* base = BaseClassOf(run.Doc(), cls);
  const std::string baseName = base ? base->className : std::string();
  for (const CFuncRef* ref : cls.funcRefs.As<CFuncRef>()) {
    // Equal values mean that everything asked for has been generated. With flags 3 and mark 1 the
    // reference goes on, and for the view class WriteViewOverrides then writes just the bit of
    // value 2.
    if (ref->flags == 0 || ref->flags == ref->generationMark)
      continue;
    const char* c = cls.className.c_str();
    if (ref->classId == kClassElemObjectUI) {
      if (int result = WriteViewOverrides(run, cls, *ref, baseName, out))
        return result;
    } else if (ref->functionId == -1) {
      // The reference's function id -1 becomes 1 in the markers, and -2 becomes 2 in the next
      // branch. As a second marker number, -1 already names a constructor.
      Marker(out, markers::kBeginUserMethod, ref->classId, kOnResetNumber);
      Appendf(out, "void %s::OnReset  ()\n", c);
      Marker(out, markers::kFunctionBody, ref->classId, kOnResetNumber);
      WriteEmptyBody(out);
      Marker(out, markers::kEndUserMethod, ref->classId, kOnResetNumber);
      out += "\n\n";
    } else if (ref->functionId == -2) {
      Marker(out, markers::kBeginUserMethod, ref->classId, kOnStandardMessageNumber);
      Appendf(out, "void %s::OnStandardMessage (BSTMESSAGE* pBstMessage)\n", c);
      Marker(out, markers::kFunctionBody, ref->classId, kOnStandardMessageNumber);
      // Passes the message on to the base class, whereas the OnReset body above is left empty for
      // the developer.
      Appendf(out, "{\n  %s::OnStandardMessage(pBstMessage);\n}\n", baseName.c_str());
      Marker(out, markers::kEndUserMethod, ref->classId, kOnStandardMessageNumber);
      out += "\n\n";
    } else if (const CIODesc* io = run.Doc().FindIODescRecord(ref->classId, ref->functionId);
               io && IsMethodKind(io->kind)) {
      // The function is looked up in the document by the reference's own pair. A reference whose
      // record is not found, or is of another kind, adds nothing.
      if (int result = WriteIoMethod(run, cls, *io, out))
        return result;
    }
  }
  return kOk;
}

int WriteNewClassSource(const GenerationRun& run, const CElemDesc& cls, std::string& out) {
  out += kSlashes57;
  Appendf(out, "// Implementation of %s\n", cls.className.c_str());
  out += run.CommentHead();
  // STRICT affects the Windows headers only if it is defined before they are first read, so it
  // stands above the includes.
  out += "#define STRICT\n\n\n#include \"TolqSystem.h\"\n#include \"UDefTypes.h\"\n\n";
  WriteSourceInclude(cls, out);
  out += "\n#include \"resource.h\"\n\n\n";
  if (int result = WriteNvMethods(run, cls, out))
    return result;
  out += "\n\n";
  if (int result = WriteConstructor(run, cls, out))
    return result;
  out += "\n\n";
  // WriteDestructor and WriteSourceInclude return kOk on each path, which is why their results are
  // not tested here.
  WriteDestructor(cls, out);
  out += "\n\n";
  if (int result = WritePackData(run, cls, out))
    return result;
  out += "\n\n";
  if (int result = WriteUnpackData(run, cls, out))
    return result;
  out += "\n\n";
  if (int result = WriteUserMethods(run, cls, out))
    return result;
  out += "\n\n";
  if (int result = WriteBaseClassOverrides(run, cls, out))
    return result;
  // Asks for the standard base that the document finds for the class, while the ActiveX test below
  // compares the direct baseId. The method gets no numbered markers.
  if (run.Doc().StandardBaseOf(cls) == kClassElemObjectUIWindow)
    Appendf(out, "void %s::OnCreateWindow()\n{\n  // Insert your code here!\n}\n", cls.className.c_str());
  if (cls.baseId == kClassElemObjectUIOcx) {
    if (int result = WriteOcxEventHandlers(run, cls, out))
      return result;
  }
  if (cls.flags & kClassPropertySheets) {
    if (int result = WritePropertySheetsSource(run, cls, out))
      return result;
  }
  return kOk;
}

}  // namespace tolq::designer::generate
