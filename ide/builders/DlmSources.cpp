/*
 * Generates the C++ header and source of a wrapper class for an OS-9 dynamic link module from a
 * diagram's pins. GenerateDlmSources splits the module name off the target path, and
 * MakeDlmSources reads the pins once, gathers the user formats they need and passes the same pins
 * to HeaderText and SourceText. That sharing makes the declared and defined methods agree, since
 * both build their names from pin name and index. A change to a method's name or parameters must
 * be made in both texts.
 */
#include "ide/builders/DlmSources.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace {

constexpr const char* kSlashes = "//////////////////////////////////////////////////////////////////////\r\n";
constexpr size_t kLongestFormatName = 64;
// TypeDefinition tests these flags in this order, so alias wins over array and array over union; a
// format with none of them becomes a plain struct.
constexpr int kFlagAlias = 0x1000;
constexpr int kFlagArray = 0x2000;
constexpr int kFlagUnion = 0x8000;
constexpr int kArrayElementMember = 2;  // the third member of an array names its elements

// Indexed by format number, so the order is fixed: format 3 is int32_t. Entry 0 only holds the
// place, as DlmTypeName looks up numbers above 0.
constexpr const char* kBuiltinTypeNames[] = {
    "void*",   "bool_t", "float_t", "int32_t", "STRING",  "void*",   "FLOAT1",  "FLOAT2",  "FLOAT3",  "FLOATx",
    "INT1",    "INT2",   "INT3",    "INTx",    "STRING1", "STRING2", "STRING3", "STRINGx", "MEMBLOCK",
};

// printf into a string, for the generated texts with their fields.
template <class... Values>
std::string Format(const char* format, Values... values) {
  // The first pass only measures and the second writes. The extra byte takes the terminating zero
  // and is popped again, so "%02d" with 7 yields a string of length 2. Values go through C
  // varargs, so strings must be passed as c_str().
  const int length = snprintf(nullptr, 0, format, values...);
  if (length <= 0)
    return {};
  std::string text(static_cast<size_t>(length) + 1, '\0');
  snprintf(text.data(), text.size(), format, values...);
  text.pop_back();
  return text;
}

const FormatDescA* Description(EngineInstance* instance, int formatId) {
  // Built-in formats have no description here and give null, as a null instance does.
  return instance && formatId >= FORMAT_USER_FIRST ? instance->GetFormatDescription(formatId) : nullptr;
}

int MemberAt(const FormatDescA& description, int index) {
  // A missing member becomes format 0, which DlmTypeName writes as void*.
  return description.members && index >= 0 && index < description.memberCount ? description.members[index] : 0;
}

std::string FormatIdentifier(const FormatDescA* description) {
  if (!description || !description->names)
    return MakeIdentifier(nullptr);
  // The length is bounded because a name may fill its 64 characters without a terminating zero; a
  // longer one is cut there.
  const std::string name(description->names, strnlen(description->names, kLongestFormatName));
  return MakeIdentifier(name.c_str());
}

struct DiagramPins {
  std::vector<DiagramPin> inputs;
  std::vector<DiagramPin> outputs;
};

// The pins with their names as identifiers.
DiagramPins ReadPins(EngineInstance* instance) {
  DiagramPins pins{ReadDiagramPins(instance, true), ReadDiagramPins(instance, false)};
  // Converted once here, so that header and source spell each pin alike.
  for (auto* list : {&pins.inputs, &pins.outputs})
    for (DiagramPin& pin : *list)
      pin.name = MakeIdentifier(pin.name.c_str());
  return pins;
}

// Calls emit(pin, index) for each pin that has a format.
template <class Emit>
void ForEachUsed(const std::vector<DiagramPin>& pins, Emit emit) {
  // The index is the pin's place in the whole list, with unused pins counted: formats 4, 0, 3 give
  // the indexes 0 and 2. It serves as message number and as method suffix, so it must not be
  // renumbered.
  for (size_t i = 0; i < pins.size(); ++i)
    if (pins[i].format > 0)
      emit(pins[i], static_cast<int>(i));
}

bool AnyUsed(const std::vector<DiagramPin>& pins) {
  return std::any_of(pins.begin(), pins.end(), [](const DiagramPin& pin) { return pin.format > 0; });
}

std::string TypeDefinition(EngineInstance* instance, int formatId) {
  const FormatDescA* description = Description(instance, formatId);
  const std::string id = FormatIdentifier(description);
  const int flags = description ? description->flags : 0;
  if (flags & kFlagAlias)
    return Format("typedef int32_t %s\r\n\r\n;", id.c_str());
  std::string text = Format("typedef struct _%s {\r\n", id.c_str());
  const int members = description ? description->memberCount : 0;
  if (flags & kFlagArray) {
    // With fewer than three members the element falls back to void*, and the field becomes void**
    // pData. Dereferencing the description is sound here because a set flag implies that there is
    // one.
    text += Format("\tint32_t  count;\r\n\tint32_t* dims;\r\n\t%s* pData;\r\n",
                   DlmTypeName(instance, MemberAt(*description, kArrayElementMember)).c_str());
  } else if (flags & kFlagUnion) {
    text += "\tint32_t  type;\r\n\tunion {\r\n";
    // Element names count from 1 while members count from 0, so uelem01 is member 0.
    for (int k = 1; k <= members; ++k)
      text += Format("\t\t%s uelem%02d;\r\n", DlmTypeName(instance, MemberAt(*description, k - 1)).c_str(), k);
    text += "\t};\r\n";
  } else {
    for (int k = 1; k <= members; ++k)
      text += Format("\t%s selem%02d;\r\n", DlmTypeName(instance, MemberAt(*description, k - 1)).c_str(), k);
  }
  return text + Format("} %s;\r\n\r\n\r\n", id.c_str());
}

// The file name stands in the comments, the include and the module's name; the class and the
// include guard take it as an identifier.
std::string HeaderText(EngineInstance* instance, const std::string& name, const DiagramPins& pins,
                       const std::vector<int>& userFormats) {
  // A file called my-module gives the class CDLMmy_module and the guard
  // _my_module_HEADER_INCLUDED_, while the comments keep my-module.
  const std::string identifier = MakeIdentifier(name.c_str());
  const char* file = name.c_str();
  const char* n = identifier.c_str();
  std::string text = kSlashes;
  text += Format("// %s.h\r\n// Tolq Tolqide generated headerfile\r\n// for OS/9 Dynamic Link Module %s\r\n\r\n", file,
                 file);
  text += Format("#ifndef _%s_HEADER_INCLUDED_\r\n#define _%s_HEADER_INCLUDED_\r\n\r\n", n, n);
  text += "#define _OPT_PROTOS\r\n#include <module.h>\r\n#include \"sorva.h\"\r\n#include \"sorvaos.h\"\r\n"
          "#include \"DLModule.h\"\r\n\r\n";
  if (!userFormats.empty()) {
    text += kSlashes;
    text += "// Nonstandard datatypes used by Wevra inputs and outputs\r\n\r\n";
    // The list comes with member formats ahead of the formats that contain them, so each typedef
    // can use those before it. Sorting it would break the generated header.
    for (int formatId : userFormats)
      text += TypeDefinition(instance, formatId);
  }
  text += kSlashes;
  text += Format("// Wrapper class CDLM%s for sorvagram\r\n\r\n", n);
  text += Format("class CDLM%s : public CDLModule {\r\n", n);
  text += Format("public:\r\n\tCDLM%s();\r\n", n);
  text += "\tvoid MessageFromSorvstein(int32_t anr, void* pData);\r\n";
  auto declare = [&](const std::vector<DiagramPin>& list, const char* direction) {
    ForEachUsed(list, [&](const DiagramPin& pin, int index) {
      // An impulse carries no data, so its method has no parameter: an impulse input Start at
      // index 3 becomes MsgToStart_03(). The index also keeps pins with equal names apart.
      if (pin.format == FORMAT_IMPULS)
        text += Format("\tvoid Msg%s%s_%02d();\r\n", direction, pin.name.c_str(), index);
      else
        text += Format("\tvoid Msg%s%s_%02d(%s* pData);\r\n", direction, pin.name.c_str(), index,
                       DlmTypeName(instance, pin.format).c_str());
    });
  };
  declare(pins.inputs, "To");
  declare(pins.outputs, "From");
  return text + "};\r\n\r\n#endif\r\n";
}

std::string SourceText(EngineInstance* instance, const std::string& name, const DiagramPins& pins) {
  const std::string identifier = MakeIdentifier(name.c_str());
  const char* file = name.c_str();
  const char* n = identifier.c_str();
  std::string text = kSlashes;
  text += Format("// %s.cpp\r\n// Tolq Tolqide generated file\r\n// for OS/9 Dynamic Link Module %s\r\n\r\n", file, file);
  text += Format("#define _OPT_PROTOS\r\n#include \"sorvaos.h\"\r\n#include \"DLModule.h\"\r\n#include \"%s.h\"\r\n\r\n",
                 file);
  text += kSlashes;
  text += "// constructor\r\n\r\n";
  text += Format("CDLM%s::CDLM%s() : CDLModule(\"%s\")\r\n{\r\n}\r\n\r\n", n, n, file);
  text += kSlashes;
  text += "// MessageFromSorvstein handles all sorvagram output\r\n\r\n";
  // Written even without outputs, because the header declares this method for every diagram.
  text += Format("void CDLM%s::MessageFromSorvstein(int32_t anr, void* pData)\r\n{\r\n", n);
  // Without a used output both the switch and the section of output methods are left out.
  const bool hasOutputs = AnyUsed(pins.outputs);
  if (hasOutputs) {
    text += "\tswitch(anr) {\r\n";
    ForEachUsed(pins.outputs, [&](const DiagramPin& pin, int index) {
      // The case label is the pin's index, matched against anr, and the untyped data pointer is
      // cast to the pin's own type.
      if (pin.format == FORMAT_IMPULS)
        text += Format("\t\tcase %d:\r\n\t\t\tMsgFrom%s_%02d();\r\n\t\t\tbreak;\r\n", index, pin.name.c_str(), index);
      else
        text += Format("\t\tcase %d:\r\n\t\t\tMsgFrom%s_%02d((%s*)pData);\r\n\t\t\tbreak;\r\n", index,
                       pin.name.c_str(), index, DlmTypeName(instance, pin.format).c_str());
    });
    text += "\t}\r\n";
  }
  text += "}\r\n\r\n";
  if (AnyUsed(pins.inputs)) {
    text += kSlashes;
    text += "// Funktions for all sorvagram inputs\r\n\r\n";
    ForEachUsed(pins.inputs, [&](const DiagramPin& pin, int index) {
      // The input methods go the other way and send the same index with the data pointer, or 0 for
      // an impulse.
      if (pin.format == FORMAT_IMPULS)
        text += Format("void CDLM%s::MsgTo%s_%02d()\r\n{\r\n\tMessageToSorvstein(%d, 0);\r\n}\r\n\r\n", n,
                       pin.name.c_str(), index, index);
      else
        text += Format("void CDLM%s::MsgTo%s_%02d(%s* pData)\r\n{\r\n\tMessageToSorvstein(%d, (void*) pData);\r\n}\r\n\r\n",
                       n, pin.name.c_str(), index, DlmTypeName(instance, pin.format).c_str(), index);
    });
  }
  if (hasOutputs) {
    text += kSlashes;
    text += "// Funktions for all sorvagram outputs\r\n\r\n";
    ForEachUsed(pins.outputs, [&](const DiagramPin& pin, int index) {
      // These bodies hold only a placeholder comment for the module's programmer to replace.
      if (pin.format == FORMAT_IMPULS)
        text += Format("void CDLM%s::MsgFrom%s_%02d()\r\n{\r\n\t// Insert your Code here!\r\n}\r\n\r\n", n,
                       pin.name.c_str(), index);
      else
        text += Format("void CDLM%s::MsgFrom%s_%02d(%s* pData)\r\n{\r\n\t// Insert your Code here!\r\n}\r\n\r\n", n,
                       pin.name.c_str(), index, DlmTypeName(instance, pin.format).c_str());
    });
  }
  return text;
}

void WriteText(const std::string& path, const std::string& text) {
  // Binary mode keeps the \r\n of the texts, which text mode on Windows would turn into \r\r\n. An
  // existing file is replaced whole, including code added to it by hand.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

}  // namespace

std::vector<DiagramPin> ReadDiagramPins(EngineInstance* instance, bool inputs) {
  std::vector<DiagramPin> pins;
  if (!instance)
    return pins;
  const InfoRecord* info = instance->GetInfo();
  const ComponentNode* root = info ? info->root : nullptr;
  const TypeDescriptor* descriptor = root ? root->descriptor : nullptr;
  const NameRecord* names = descriptor ? descriptor->names : nullptr;
  // Input names stand in table B and output names in table A; swapping them would label the pins
  // of one side with the names of the other.
  char** list = names ? (inputs ? names->tableBNames : names->tableANames) : nullptr;
  const int capacity = descriptor ? (inputs ? descriptor->tableB.capacity : descriptor->tableA.capacity) : 0;
  const int count = inputs ? instance->GetInputCount(1, KIND_DIAGRAM) : instance->GetOutputCount(1, KIND_DIAGRAM);
  for (int i = 0; i < count; ++i) {
    const int format = inputs ? instance->GetInputFormat(1, i, KIND_DIAGRAM) : instance->GetOutputFormat(1, i, KIND_DIAGRAM);
    // The count comes from the engine and the name list from the descriptor, so the index is
    // checked against the list's capacity. A pin without a name is still added, empty, to keep the
    // later indexes right.
    const char* name = list && i < capacity ? list[i] : nullptr;
    pins.push_back({format, name ? name : ""});
  }
  return pins;
}

std::string MakeIdentifier(const char* name) {
  if (!name || !*name)
    return "NoName";
  std::string identifier;
  // An identifier may not begin with a digit, so "2nd pin" becomes _2nd_pin.
  if (*name >= '0' && *name <= '9')
    identifier = "_";
  for (const char* at = name; *at; ++at) {
    const unsigned char c = static_cast<unsigned char>(*at);
    const bool letterOrDigit = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    // Each other byte becomes one underscore, so different names can meet: "a-b" and "a b" both
    // give a_b.
    identifier += letterOrDigit ? static_cast<char>(c) : '_';
  }
  return identifier;
}

void UserFormatList::Collect(int formatId) { Collect(formatId, 0); }

void UserFormatList::Collect(int formatId, int depth) {
  // Stops at built-in formats, at too deep a nesting, at formats already listed and at those still
  // open further up, so a format that contains itself ends the recursion.
  if (formatId < FORMAT_USER_FIRST || depth > kDeepestUserFormat ||
      std::find(formats_.begin(), formats_.end(), formatId) != formats_.end() ||
      std::find(open_.begin(), open_.end(), formatId) != open_.end())
    return;
  const FormatDescA* description = Description(instance_, formatId);
  if (!description)
    return;
  // An alias is written as a plain int32_t, so its members need no typedefs.
  if (!(description->flags & kFlagAlias)) {
    open_.push_back(formatId);
    for (int k = 0; k < description->memberCount; ++k)
      Collect(MemberAt(*description, k), depth + 1);
    open_.pop_back();
  }
  // Added after its members: a struct S with a member of user format T lists T first, then S.
  formats_.push_back(formatId);
}

std::string DlmTypeName(EngineInstance* instance, int formatId) {
  if (formatId >= FORMAT_USER_FIRST)
    return FormatIdentifier(Description(instance, formatId));
  // The table ends at format 18; 0, negative numbers and numbers between the table and the user
  // formats become void*.
  if (formatId > 0 && formatId < static_cast<int>(std::size(kBuiltinTypeNames)))
    return kBuiltinTypeNames[formatId];
  return "void*";
}

DlmSourceTexts MakeDlmSources(EngineInstance* instance, const std::string& name) {
  if (!instance)
    return {};
  const DiagramPins pins = ReadPins(instance);
  UserFormatList userFormats(instance);
  // One collector serves inputs and outputs, so a format used on both sides is defined once.
  // Unused pins need no check, as Collect ignores their format.
  for (const DiagramPin& pin : pins.inputs)
    userFormats.Collect(pin.format);
  for (const DiagramPin& pin : pins.outputs)
    userFormats.Collect(pin.format);
  return {HeaderText(instance, name, pins, userFormats.Formats()), SourceText(instance, name, pins)};
}

int GenerateDlmSources(const DocumentRecord* document, const char* target) {
  if (!document || !document->instance || !target || !*target)
    return 0;
  const std::string path = target;
  const size_t slash = path.find_last_of('\\');
  // For C:\src\motor the name is motor, and the files are C:\src\motor.h and C:\src\motor.cpp.
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const DlmSourceTexts texts = MakeDlmSources(document->instance, name);
  WriteText(path + ".h", texts.header);
  WriteText(path + ".cpp", texts.source);
  // The result is 0 in every case, so a caller cannot tell from it whether files were written.
  return 0;
}
