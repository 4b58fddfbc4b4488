#include "ClassMerge.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ClassHeader.h"
#include "ClassSource.h"
#include "FileVersion.h"
#include "GeneratedFiles.h"
#include "OcxClassParts.h"
#include "PropertySheetBlocks.h"

namespace tolq::designer::generate {

namespace {

using Folder = CDllDesc::Folder;
using Lines = std::vector<std::string>;

// A block's begin and end texts: the current ones and those of older designer versions.
struct MarkerPair {
  const char* begin[2];
  const char* end[2];
};
constexpr MarkerPair kInclude = {{markers::kBeginInclude, "// QUARRY_BEGIN_INCLUDE"},
                                 {markers::kEndInclude, "// QUARRY_END_INCLUDE"}};
constexpr MarkerPair kClass = {{markers::kBeginClass, "// QUARRY_BEGIN_CLASS"},
                               {markers::kEndClass, "// QUARRY_END_CLASS"}};
constexpr MarkerPair kClassDefinition = {
    {markers::kBeginClassDefinition, "// QUARRY_BEGIN_CLASSDEFINITION"},
    {markers::kEndClassDefinition, "// QUARRY_END_CLASSDEFINITION"}};
constexpr MarkerPair kNvMethods = {{markers::kBeginNvMethods, "// QUARRY_BEGIN_NV_METHODS"},
                                   {markers::kEndNvMethods, "// QUARRY_END_NV_METHODS"}};
constexpr MarkerPair kPropertyPages = {
    {"// MODANDESIGNER_BEGIN_PROPDLGINTERFACE", "// QUARRY_BEGIN_PROPDLGINTERFACE"},
    {"// MODANDESIGNER_END_PROPDLGINTERFACE", "// QUARRY_END_PROPDLGINTERFACE"}};
constexpr const char* kBeginUserMethod[] = {markers::kBeginUserMethod, "// QUARRY_BEGIN_USERMETHOD"};
constexpr const char* kFunctionBody[] = {markers::kFunctionBody, "// QUARRY_FUNCTION_BODY"};
constexpr const char* kEndUserMethod[] = {markers::kEndUserMethod, "// QUARRY_END_USERMETHOD"};
constexpr const char* kBeginOcxEvent[] = {markers::kBeginOcxEvent, "// QUARRY_BEGIN_OCXEVENT"};
constexpr const char* kEndOcxEvent[] = {markers::kEndOcxEvent, "// QUARRY_END_OCXEVENT"};

constexpr const char* kStampKey = "-Elementquarry ";
constexpr const char* kStampVersionKey = "-Elementquarry Version ";
constexpr std::size_t kStampVersionLength = 14;
// Stamps below this version wrote the class's opening brace inside the CLASS block.
constexpr double kFirstSeparateBraceVersion = 3.4003;
// Stamps of versions below this number are renewed to the current one.
constexpr int kFirstRenewedStampVersion = 10;

bool Contains(const std::string& line, const char* text) { return line.find(text) != std::string::npos; }
bool ContainsAny(const std::string& line, const char* const (&texts)[2]) {
  return Contains(line, texts[0]) || Contains(line, texts[1]);
}
bool IsClassBegin(const std::string& line) {
  return ContainsAny(line, kClass.begin) && !ContainsAny(line, kClassDefinition.begin);
}
bool IsClassEnd(const std::string& line) {
  return ContainsAny(line, kClass.end) && !ContainsAny(line, kClassDefinition.end);
}

// Parses a numbered line against the current and the older marker text.
bool ReadNumbered(const std::string& line, const char* const (&texts)[2], int* a, int* b) {
  return ParseMarkerLine(line, texts[0], a, b) == 0 || ParseMarkerLine(line, texts[1], a, b) == 0;
}
bool IsNumbered(const std::string& line, const char* const (&texts)[2]) {
  int a = 0, b = 0;
  return ReadNumbered(line, texts, &a, &b);
}

// The file's bytes as they stand; false when it cannot be opened or read whole.
bool ReadWholeFile(const std::string& path, std::string& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file)
    return false;
  bytes.clear();
  char buffer[16384];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
    bytes.append(buffer, got);
  const bool whole = !std::ferror(file);
  std::fclose(file);
  return whole;
}

// The index of the first line at or after `from` that `isEnd` accepts, stopping before a line
// that `isStop` accepts; -1 when none comes first.
template <class End, class Stop>
int FindBlockEnd(const Lines& lines, std::size_t from, End isEnd, Stop isStop) {
  for (std::size_t i = from; i < lines.size(); ++i) {
    if (isEnd(lines[i]))
      return static_cast<int>(i);
    if (isStop(lines[i]))
      return -1;
  }
  return -1;
}

bool IsAnyBegin(const std::string& line) {
  return IsNumbered(line, kBeginUserMethod) || IsNumbered(line, kBeginOcxEvent) ||
         ContainsAny(line, kPropertyPages.begin);
}

// A line-by-line reader's buffer: a longer line is read as several pieces.
constexpr std::size_t kReadPieceChars = 1023;

// The old file's lines as that reader gets them, each with the end it has in the file: CR LF,
// LF or a lone CR (none for the last line of a file without one, and for every piece of a
// long line but its last). Copying a line copies its own end.
Lines SplitLines(const std::string& bytes) {
  Lines lines;
  std::size_t at = 0;
  while (at < bytes.size()) {
    const std::size_t limit = std::min(bytes.size(), at + kReadPieceChars);
    std::size_t end = at;
    while (end < limit && bytes[end] != '\n' && bytes[end] != '\r')
      ++end;
    if (end < limit)
      end += bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n' ? 2 : 1;
    lines.push_back(bytes.substr(at, end - at));
    at = end;
  }
  return lines;
}

// The end a line has in the file ("" for none).
std::string LineEnd(const std::string& line) {
  if (line.size() >= 2 && line.compare(line.size() - 2, 2, "\r\n") == 0)
    return "\r\n";
  if (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
    return line.substr(line.size() - 1);
  return {};
}

// The writers' "\n" text with the CR LF line ends of a generated file.
std::string ToCrlf(const std::string& text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (char c : text) {
    if (c == '\n')
      out += '\r';
    out += c;
  }
  return out;
}

// A one-line text of the generator ("...\n") in place of an old line: with the old line's
// own end, or CR LF where it had none.
std::string InPlaceOf(const std::string& text, const std::string& line) {
  const std::string end = LineEnd(line);
  return text.substr(0, text.size() - 1) + (end.empty() ? "\r\n" : end);
}

// What the merge appends after the copied lines starts on a line of its own.
void EndLastLine(std::string& out) {
  if (!out.empty() && out.back() != '\n' && out.back() != '\r')
    out += "\r\n";
}

// Runs a writer of "\n" text and appends what it wrote with CR LF line ends.
template <class Writer>
int AppendGenerated(std::string& out, Writer&& write) {
  std::string text;
  const int result = write(text);
  out += ToCrlf(text);
  return result;
}

// The blocks the merge writes anew and whose old lines it drops, in one file.
struct GeneratedBlock {
  const MarkerPair* markers;
  const char* name;
};
constexpr GeneratedBlock kHeaderBlocks[] = {
    {&kInclude, "INCLUDE"}, {&kClass, "CLASS"}, {&kClassDefinition, "CLASSDEFINITION"}};
constexpr GeneratedBlock kSourceBlocks[] = {{&kInclude, "INCLUDE"}, {&kNvMethods, "NV_METHODS"}};

bool IsBlockBegin(const GeneratedBlock& block, const std::string& line) {
  return block.markers == &kClass ? IsClassBegin(line) : ContainsAny(line, block.markers->begin);
}
bool IsBlockEnd(const GeneratedBlock& block, const std::string& line) {
  return block.markers == &kClass ? IsClassEnd(line) : ContainsAny(line, block.markers->end);
}
// The markers of the blocks that hold the developer's code.
bool IsUserBlockMarker(const std::string& line) {
  return IsAnyBegin(line) || IsNumbered(line, kEndUserMethod) || IsNumbered(line, kEndOcxEvent) ||
         ContainsAny(line, kPropertyPages.end);
}

// Whether every generated block of the old file is whole: its begin and its end marker in this
// order, no other block's marker between them. The merge drops what stands between the two,
// so a block without its end (or with the developer's code inside) would take the code after
// it along. Empty when whole, else what is wrong, for the log. `consumed` says which lines
// the merge's earlier rules replace before looking for markers.
template <std::size_t N, class Consumed>
std::string FindBrokenBlock(const Lines& lines, const GeneratedBlock (&blocks)[N], Consumed consumed) {
  const GeneratedBlock* open = nullptr;
  unsigned lineNumber = 1, openedAt = 0;
  for (std::size_t i = 0; i < lines.size(); lineNumber += !LineEnd(lines[i]).empty(), ++i) {
    const std::string& line = lines[i];
    const GeneratedBlock* begins = nullptr;
    const GeneratedBlock* ends = nullptr;
    for (const GeneratedBlock& block : blocks) {
      if (!begins && IsBlockBegin(block, line))
        begins = &block;
      if (!ends && IsBlockEnd(block, line))
        ends = &block;
    }
    if (!open) {
      if (consumed(line))
        continue;
      if (begins) {
        open = begins;
        openedAt = lineNumber;
      } else if (ends) {
        return Format("Zeile %u: Ende-Marke des Blocks %s ohne Anfang", lineNumber, ends->name);
      }
      continue;
    }
    if (ends == open) {
      open = nullptr;
      continue;
    }
    if (begins || ends || IsUserBlockMarker(line))
      return Format("Zeile %u: Marke im Block %s (ab Zeile %u) vor dessen Ende-Marke", lineNumber, open->name,
                    openedAt);
  }
  if (open)
    return Format("Zeile %u: Block %s ohne Ende-Marke", openedAt, open->name);
  return {};
}

// The include lines of the headers that older designer versions named otherwise.
std::string HeadReplacement(const std::string& line, bool* replaced) {
  *replaced = true;
  if (Contains(line, "SSystem.h"))
    return "#include \"TolqSystem.h\"\n";
  if (Contains(line, "STypen.h"))
    return "#include \"UDefTypes.h\"\n";
  *replaced = false;
  return {};
}

double StampNumber(const std::string& line) {
  const std::size_t at = line.find(kStampVersionKey);
  return std::atof(line.substr(at + std::strlen(kStampVersionKey), 6).c_str());
}

// Whether the methods of a reference of the class survive, by the numbers of their markers.
enum class MethodFate { kKeep, kDrop, kReHead };

MethodFate DecideUserMethod(const GenerationRun& run, CElemDesc& cls, int a, int b, const CIODesc** io) {
  *io = nullptr;
  if (a < 0) {
    std::int32_t functionId = b, bit = b;
    if (b == kOnResetNumber || b == kOnStandardMessageNumber) {
      functionId = -b;
      bit = kRefOverride;
    } else if (b == kRefOnDraw || b == kRefOnMouseMessage || b == kRefOnKeyMessage || b == kRefOnGuiMessage) {
      functionId = -4;
    }
    CFuncRef* ref = cls.FindFuncRef(functionId, a);
    if (!ref || !(ref->flags & bit))
      return MethodFate::kDrop;
    ref->generationMark |= bit;
    return MethodFate::kKeep;
  }
  if (b < 0)
    return MethodFate::kKeep;
  CFuncRef* ref = cls.FindFuncRef(b, a);
  const CIODesc* found = run.Doc().FindIODescRecord(a, b);
  if (!ref || (a != cls.id && ref->flags == 0) || !found)
    return MethodFate::kDrop;
  // An output or client function has no method: what stands there is the developer's text.
  if (found->kind != kIoInput && found->kind != kIoServer)
    return MethodFate::kKeep;
  ref->generationMark = 1;
  *io = found;
  return MethodFate::kReHead;
}

}  // namespace

int ParseMarkerLine(const std::string& line, const char* marker, int* first, int* second) {
  const std::size_t at = line.find(marker);
  if (at == std::string::npos)
    return -1;
  std::size_t p = at + std::strlen(marker) + 1;
  std::string a, b;
  while (p < line.size() && line[p] != ',' && a.size() < 9)
    a += line[p++];
  if (p >= line.size() || line[p] != ',')
    return 1;
  ++p;
  while (p < line.size() && line[p] != '\n' && line[p] != '\r' && b.size() < 9)
    b += line[p++];
  if (a.empty() || b.empty())
    return 1;
  *first = std::atoi(a.c_str());
  *second = std::atoi(b.c_str());
  return 0;
}

bool ReadSourceStamp(const std::string& text, std::string* version) {
  const std::size_t at = text.find(kStampVersionKey);
  if (at == std::string::npos)
    return false;
  if (version)
    *version = text.substr(at + std::strlen(kStampKey), kStampVersionLength);
  return true;
}

bool UpdateSourceStamp(std::string& text) {
  std::string version;
  if (!ReadSourceStamp(text, &version))
    return false;
  if (FileVersionFromString(version.c_str()) >= kFirstRenewedStampVersion)
    return false;
  const std::size_t at = text.find(kStampVersionKey) + std::strlen(kStampKey);
  text.replace(at, std::min(kStampVersionLength, text.size() - at), SourceStampVersionString());
  return true;
}

int UpdateSourceStampFile(const std::string& path) {
  std::string bytes;
  if (!ReadWholeFile(path, bytes))
    return 0;
  const std::string old = bytes;
  if (!UpdateSourceStamp(bytes))
    return 0;
  // Only the version text changes: it is written over the old one in place.
  const std::size_t at = old.find(kStampVersionKey) + std::strlen(kStampKey);
  std::FILE* file = std::fopen(path.c_str(), "r+b");
  if (!file)
    return 0;
  const bool written = std::fseek(file, static_cast<long>(at), SEEK_SET) == 0 &&
                       std::fwrite(bytes.data() + at, 1, kStampVersionLength, file) == kStampVersionLength;
  return std::fclose(file) == 0 && written ? 1 : 0;
}

namespace {

bool IsHeaderStampLine(const std::string& line) {
  return Contains(line, "// SORVA") && Contains(line, kStampVersionKey);
}
bool IsSourceStampLine(const std::string& line) {
  return Contains(line, "// SORVAL-Elementquarry Version ") || Contains(line, "// SORVA-Elementquarry Version ");
}
bool IsRenamedInclude(const std::string& line) {
  bool replaced = false;
  HeadReplacement(line, &replaced);
  return replaced;
}

}  // namespace

int MergeClassHeader(const GenerationRun& run, const CElemDesc& cls, const std::string& oldText, std::string& out,
                     std::string* fault) {
  const Lines lines = SplitLines(oldText);
  const std::string broken = FindBrokenBlock(lines, kHeaderBlocks, [](const std::string& line) {
    return IsHeaderStampLine(line) || IsRenamedInclude(line);
  });
  if (!broken.empty()) {
    if (fault)
      *fault = broken;
    return kBrokenBlock;
  }
  bool oldLayout = false, metInclude = false, metClass = false, metDefinition = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (IsHeaderStampLine(line)) {
      const double number = StampNumber(line);
      oldLayout = number > 0 && number < kFirstSeparateBraceVersion;
      out += InPlaceOf(run.CommentHeadFirstLine(), line);
      continue;
    }
    bool replaced = false;
    std::string replacement = HeadReplacement(line, &replaced);
    if (replaced) {
      out += InPlaceOf(replacement, line);
      continue;
    }
    // Each block's end marker is there (checked above): its old lines up to it are dropped.
    if (ContainsAny(line, kInclude.begin)) {
      metInclude = true;
      if (int result = AppendGenerated(out, [&](std::string& t) { return WriteHeaderInclude(run, cls, t); }))
        return result;
      while (!ContainsAny(lines[i], kInclude.end))
        ++i;
      continue;
    }
    if (IsClassBegin(line)) {
      metClass = true;
      if (int result = AppendGenerated(out, [&](std::string& t) { return WriteHeaderClassBlock(run, cls, t); }))
        return result;
      while (!IsClassEnd(lines[i]))
        ++i;
      if (oldLayout)
        out += "{\r\n";
      continue;
    }
    if (ContainsAny(line, kClassDefinition.begin)) {
      metDefinition = true;
      if (int result = AppendGenerated(out, [&](std::string& t) { return WriteClassDefinition(run, cls, t); }))
        return result;
      while (!ContainsAny(lines[i], kClassDefinition.end))
        ++i;
      continue;
    }
    out += line;
  }
  EndLastLine(out);
  if (!metInclude) {
    if (int result = AppendGenerated(out, [&](std::string& t) { return WriteHeaderInclude(run, cls, t); }))
      return result;
  }
  if (!metClass) {
    if (int result = AppendGenerated(out, [&](std::string& t) { return WriteHeaderClassBlock(run, cls, t); }))
      return result;
    out += "{\r\n";
  }
  if (!metDefinition) {
    if (int result = AppendGenerated(out, [&](std::string& t) { return WriteClassDefinition(run, cls, t); }))
      return result;
  }
  return kOk;
}

namespace {

// The pieces of a source the old file did not hold, in their order, after its lines.
int AppendMissingParts(const GenerationRun& run, CElemDesc& cls, bool metNv, const bool (&present)[5], bool addPages,
                       std::string& out) {
  if (!metNv) {
    if (int result = WriteNvMethods(run, cls, out))
      return result;
  }
  if (!present[-kConstructorNumber]) {
    if (int result = WriteConstructor(run, cls, out))
      return result;
  }
  if (!present[-kDestructorNumber])
    WriteDestructor(cls, out);
  if (!present[-kPackDataNumber]) {
    if (int result = WritePackData(run, cls, out))
      return result;
  }
  if (!present[-kUnpackDataNumber]) {
    if (int result = WriteUnpackData(run, cls, out))
      return result;
  }
  if (addPages) {
    if (int result = WritePropertySheetsSource(run, cls, out))
      return result;
  }
  if (int result = WriteUserMethods(run, cls, out))
    return result;
  out += "\n\n";
  if (int result = WriteBaseClassOverrides(run, cls, out))
    return result;
  if (cls.baseId == kClassElemObjectUIOcx) {
    if (int result = WriteOcxEventHandlers(run, cls, out))
      return result;
  }
  return kOk;
}

}  // namespace

int MergeClassSource(const GenerationRun& run, CElemDesc& cls, const std::string& oldText, std::string& out,
                     std::string* fault) {
  if (oldText.empty())
    return AppendGenerated(out, [&](std::string& t) { return WriteNewClassSource(run, cls, t); });
  const Lines lines = SplitLines(oldText);
  const std::string broken = FindBrokenBlock(lines, kSourceBlocks, [](const std::string& line) {
    return IsRenamedInclude(line) || IsSourceStampLine(line);
  });
  if (!broken.empty()) {
    if (fault)
      *fault = broken;
    return kBrokenBlock;
  }
  const bool hasPages = cls.flags & kClassPropertySheets;
  bool metInclude = false, metNv = false, metPages = false;
  bool present[5] = {};  // constructor, destructor, PackData, UnpackData by -number
  // Where a missing INCLUDE block goes: before the first marked block.
  std::size_t firstBlockAt = std::string::npos;
  auto noteBlock = [&] {
    if (firstBlockAt == std::string::npos)
      firstBlockAt = out.size();
  };
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    bool replaced = false;
    std::string replacement = HeadReplacement(line, &replaced);
    if (replaced) {
      out += InPlaceOf(replacement, line);
      continue;
    }
    if (IsSourceStampLine(line)) {
      out += InPlaceOf(run.CommentHeadFirstLine(), line);
      continue;
    }
    // Each block's end marker is there (checked above): its old lines up to it are dropped.
    if (ContainsAny(line, kInclude.begin)) {
      metInclude = true;
      AppendGenerated(out, [&](std::string& t) {
        WriteSourceInclude(cls, t);
        return kOk;
      });
      while (!ContainsAny(lines[i], kInclude.end))
        ++i;
      continue;
    }
    if (ContainsAny(line, kNvMethods.begin)) {
      metNv = true;
      noteBlock();
      if (int result = AppendGenerated(out, [&](std::string& t) { return WriteNvMethods(run, cls, t); }))
        return result;
      while (!ContainsAny(lines[i], kNvMethods.end))
        ++i;
      continue;
    }
    int a = 0, b = 0;
    if (ReadNumbered(line, kBeginUserMethod, &a, &b)) {
      noteBlock();
      const int end = FindBlockEnd(
          lines, i + 1, [](const std::string& l) { return IsNumbered(l, kEndUserMethod); }, IsAnyBegin);
      const CIODesc* io = nullptr;
      MethodFate fate = DecideUserMethod(run, cls, a, b, &io);
      if (fate != MethodFate::kDrop && a >= 0 && b < 0 && b >= kUnpackDataNumber)
        present[-b] = true;
      // A block whose end cannot be found is not dropped: what follows is the developer's.
      if (end < 0 && fate == MethodFate::kDrop)
        fate = MethodFate::kKeep;
      if (fate == MethodFate::kReHead) {
        const int body = FindBlockEnd(
            lines, i + 1, [](const std::string& l) { return IsNumbered(l, kFunctionBody); },
            [](const std::string& l) { return IsNumbered(l, kEndUserMethod) || IsAnyBegin(l); });
        if (body < 0) {
          // Without its body marker the old head cannot be told from the body: kept as it stands.
          out += line;
          continue;
        }
        if (int result = AppendGenerated(out, [&](std::string& t) {
              t += FormatMarkerLine(markers::kBeginUserMethod, a, b);
              return WriteMethodHead(run, cls, *io, t);
            }))
          return result;
        i = static_cast<std::size_t>(body);
        continue;
      }
      if (fate == MethodFate::kDrop) {
        i = static_cast<std::size_t>(end);
        continue;
      }
      out += line;
      continue;
    }
    if (ReadNumbered(line, kBeginOcxEvent, &a, &b)) {
      noteBlock();
      if (!cls.ocxControl)
        return kShortWrite;
      bool survives = false;
      for (ChosenEvent& event : cls.ocxControl->chosenEvents) {
        if (event.ref.memberId == a && event.ref.invokeKind == b) {
          event.mark = 1;
          survives = true;
        }
      }
      const int end = FindBlockEnd(
          lines, i + 1, [](const std::string& l) { return IsNumbered(l, kEndOcxEvent); }, IsAnyBegin);
      if (!survives && end >= 0) {
        i = static_cast<std::size_t>(end);
        continue;
      }
      out += line;
      continue;
    }
    if (ContainsAny(line, kPropertyPages.begin)) {
      noteBlock();
      const int end = FindBlockEnd(
          lines, i + 1, [](const std::string& l) { return ContainsAny(l, kPropertyPages.end); },
          [](const std::string&) { return false; });
      if (hasPages || end < 0) {
        metPages = true;
        out += line;
        continue;
      }
      i = static_cast<std::size_t>(end);
      continue;
    }
    out += line;
  }
  EndLastLine(out);
  const bool metAnyMethod = present[1] || present[2] || present[3] || present[4];
  if (!metInclude) {
    if (!metNv && !metAnyMethod)
      return AppendGenerated(out, [&](std::string& t) { return WriteNewClassSource(run, cls, t); });
    std::string include;
    WriteSourceInclude(cls, include);
    out.insert(firstBlockAt == std::string::npos ? out.size() : firstBlockAt, ToCrlf(include));
  }
  return AppendGenerated(
      out, [&](std::string& t) { return AppendMissingParts(run, cls, metNv, present, hasPages && !metPages, t); });
}

namespace {

enum class ClassFile { kHeader, kSource };

int WriteClassFile(GenerationRun& run, CElemDesc& cls, UpdateMode mode, ClassFile which) {
  CDllDesc& doc = run.Doc();
  const bool header = which == ClassFile::kHeader;
  const std::string stem = JoinPath(doc.GetFolder(header ? Folder::kHeader : Folder::kSource), cls.codeFileName);
  const std::string path = stem + (header ? ".h" : ".cpp");
  const std::string backup = stem + (header ? ".hxx" : ".cxx");
  const bool exists = FileExists(path);
  // The old file whole, its stamp renewed here; on disk it changes only once the merge is done.
  std::string old;
  const bool read = exists && ReadWholeFile(path, old);
  const bool renewed = read && UpdateSourceStamp(old);
  if (renewed)
    cls.flags |= kClassSources;
  else if (read && run.InternalMode() && ReadSourceStamp(old, nullptr))
    cls.flags |= kClassSources;
  if (mode == UpdateMode::kChangedOnly && !(cls.flags & kClassSources) && exists)
    return kOk;
  if (exists && !read)
    return kCannotRead;
  if (!header) {
    for (CFuncRef* ref : cls.funcRefs.As<CFuncRef>())
      ref->generationMark = 0;
    if (cls.ocxControl) {
      for (ChosenEvent& event : cls.ocxControl->chosenEvents)
        event.mark = 0;
    }
  }
  // The whole new text first: a failing writer leaves every file as it is.
  std::string text;
  int result = kOk;
  if (exists) {
    std::string fault;
    result = header ? MergeClassHeader(run, cls, old, text, &fault) : MergeClassSource(run, cls, old, text, &fault);
    if (result == kBrokenBlock) {
      // The file and its backup stay as they are: the developer mends the markers first.
      run.Log("%s nicht zusammengef\xFChrt, Datei und Sicherungskopie unver\xE4ndert: %s", path.c_str(),
              fault.c_str());
      run.AddFailedFileName(path);
      return kCannotWrite;
    }
  } else {
    result = AppendGenerated(text, [&](std::string& t) {
      return header ? WriteNewClassHeader(run, cls, t) : WriteNewClassSource(run, cls, t);
    });
  }
  if (result != kOk)
    return result;
  if (exists) {
    DeleteFileA(backup.c_str());
    if (!MoveFileA(path.c_str(), backup.c_str())) {
      run.Log("Sicherungskopie %s konnte nicht angelegt werden", backup.c_str());
      run.AddFailedFileName(path);
      return kCannotWrite;
    }
    if (renewed)
      UpdateSourceStampFile(backup);
  }
  result = WriteWholeFile(run, path, text);
  if (result != kOk && exists) {
    DeleteFileA(path.c_str());
    MoveFileA(backup.c_str(), path.c_str());
  }
  return result;
}

}  // namespace

int WriteClassHeader(GenerationRun& run, CElemDesc& cls, UpdateMode mode) {
  return WriteClassFile(run, cls, mode, ClassFile::kHeader);
}

int WriteClassSource(GenerationRun& run, CElemDesc& cls, UpdateMode mode) {
  return WriteClassFile(run, cls, mode, ClassFile::kSource);
}

int CheckClassNames(GenerationRun& run, const CElemDesc& cls) {
  std::vector<const std::string*> names = {&cls.className, &cls.codeFileName};
  for (const CIODesc* io : cls.ioDescs.As<CIODesc>()) {
    names.push_back(&io->functionName);
    for (const CPtrList* params : {&io->inputParams, &io->outputParams}) {
      for (const CTypMemberDesc* p : params->As<CTypMemberDesc>())
        names.push_back(&p->name);
    }
  }
  if (const CElemDesc* base = BaseClassOf(run.Doc(), cls); base && base->id > 0)
    names.push_back(&base->codeFileName);
  for (const std::string* name : names) {
    if (!IsCppIdentifier(name->c_str())) {
      run.Log("Klasse %s nicht erzeugt: %s ist kein C++-Bezeichner", cls.className.c_str(), name->c_str());
      return kCannotWrite;
    }
  }
  return kOk;
}

int GenerateClassFiles(GenerationRun& run, CElemDesc& cls, UpdateMode mode) {
  if (int result = CheckClassNames(run, cls)) {
    const std::string stem = cls.codeFileName;
    run.AddFailedFileName(JoinPath(run.Doc().GetFolder(Folder::kHeader), stem + ".h"));
    run.AddFailedFileName(JoinPath(run.Doc().GetFolder(Folder::kSource), stem + ".cpp"));
    return result;
  }
  if (int result = WriteClassHeader(run, cls, mode))
    return result;
  return WriteClassSource(run, cls, mode);
}

}  // namespace tolq::designer::generate
