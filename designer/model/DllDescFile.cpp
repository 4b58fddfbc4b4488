#include "DllDescFile.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/FileReplacement.h"
#include "base/Handles.h"
#include "FileVersion.h"

namespace tolq::designer {
namespace {

// Least bytes of a stored type (seven int32 with empty strings) and class.
constexpr std::size_t kMinTypeBytes = 7 * 4;
constexpr std::size_t kMinClassBytes = 11 * 4;
// A processor: two strings of at least one byte each.
constexpr std::size_t kMinProcessorBytes = 2 * (4 + 1);

int ReadHeader(MddReader& in, CDllDesc& doc) {
  doc.projectGuid = in.Guid();
  doc.name = in.Field(kNameField);
  doc.defaultDir = in.Field(kFolderField);
  if (in.Version() >= kVersionFolders) {
    for (std::string& folder : doc.folders)
      folder = in.Field(kFolderField);
  }
  doc.regenFlags = static_cast<std::uint32_t>(in.I32());
  if (in.Version() >= kVersionApplicationKey) {
    // An empty key (n = 0) is what the writer writes for one; it reads back as empty.
    const std::int32_t n = in.I32();
    if (in.Ok() && (n < 0 || static_cast<std::size_t>(n) > in.Remaining()))
      in.Fail(kMddShortRead);
    if (in.Ok()) {
      std::string key(static_cast<std::size_t>(n), '\0');
      in.Raw(key.data(), key.size());
      key.resize(strnlen(key.c_str(), key.size()));
      doc.applicationKey = key;
    }
  }
  for (std::string& text : doc.vendor.texts)
    text = in.NonEmptyString(kVendorTextLimit);

  std::uint32_t options = static_cast<std::uint32_t>(in.I32());
  if (in.Version() >= kVersionCompilerField) {
    doc.dllData.compiler = in.I32();
  } else {
    doc.dllData.compiler = static_cast<std::int32_t>(options & 0x3);
    options &= ~0x3u;
  }
  doc.dllData.options = options;
  doc.dllData.comment = in.String();

  if (in.Version() >= kVersionProcessors) {
    const std::int32_t count = in.Count(in.U16(), kMinProcessorBytes);
    for (std::int32_t i = 0; i < count && in.Ok(); ++i) {
      std::string name = in.NonEmptyString(kProcessorTextLimit);
      std::string key = in.NonEmptyString(kProcessorTextLimit);
      if (in.Ok())
        doc.processors.Add(name, key);
    }
  }
  return in.Status();
}

// Files of older versions hold the pin names in the I/O functions; the references to the
// functions of the classes read so far (and of the standard classes) take them over.
void TakeLegacyPinNames(CDllDesc& doc, CElemDesc& cls) {
  for (CFuncRef* ref : cls.funcRefs.As<CFuncRef>()) {
    if (const CIODesc* desc = doc.FindIODescRecord(ref->classId, ref->functionId)) {
      ref->inputName = desc->legacyInputName;
      ref->outputName = desc->legacyOutputName;
    }
  }
}

// How deep each user type nests (1 + the deepest user type among its members; an enumeration's
// members are values), bounded by kMaxTypeNesting. A type among its own members (which the
// editor lets a type have, and which never becomes a pin format) does not count again below
// itself. Without recursion, each type once: a type is finished once its members are.
int CheckTypeNesting(const CDllDesc& doc) {
  std::unordered_map<std::int32_t, const CTypDesc*> types;
  for (const CTypDesc* type : doc.types.As<CTypDesc>())
    types.emplace(type->id, type);
  auto userMember = [&](const CTypMemberDesc* member) -> const CTypDesc* {
    const auto found = types.find(member->typeOrValue);
    return found != types.end() && found->second->id > kLastStandardFormatId ? found->second : nullptr;
  };
  constexpr int kOnPath = 0;  // being measured: met again below itself, it adds nothing
  std::unordered_map<const CTypDesc*, int> depth;
  struct Step {
    const CTypDesc* type;
    CPtr* next;  // the member to look at next
  };
  std::vector<Step> path;
  for (const CTypDesc* start : doc.types.As<CTypDesc>()) {
    if (start->id <= kLastStandardFormatId || depth.count(start))
      continue;
    depth[start] = kOnPath;
    path.push_back({start, start->IsEnum() ? nullptr : start->members.First()});
    while (!path.empty()) {
      Step& step = path.back();
      if (!step.next) {
        int deepest = 0;
        if (!step.type->IsEnum()) {
          for (const CTypMemberDesc* member : step.type->members.As<CTypMemberDesc>()) {
            if (const CTypDesc* memberType = userMember(member))
              deepest = std::max(deepest, depth[memberType]);
          }
        }
        if (deepest + 1 > kMaxTypeNesting)
          return kMddTypesTooDeep;
        depth[step.type] = deepest + 1;
        path.pop_back();
        continue;
      }
      const auto* member = static_cast<const CTypMemberDesc*>(step.next);
      step.next = step.type->members.Next(step.next);
      const CTypDesc* memberType = userMember(member);
      if (!memberType)
        continue;
      if (depth.count(memberType))
        continue;
      depth[memberType] = kOnPath;
      path.push_back({memberType, memberType->IsEnum() ? nullptr : memberType->members.First()});
    }
  }
  return kMddOk;
}

// The records must be what a writer makes: user ids, each once, and every class's bases
// present up to the root without a circle (each walk over them would never end). Linear in the
// number of classes: each walk up the bases stops at a class already known to reach the root.
int CheckDocument(const CDllDesc& doc) {
  std::unordered_set<std::int32_t> typeIds;
  for (const CTypDesc* type : doc.types.As<CTypDesc>()) {
    if (!typeIds.insert(type->id).second)
      return kMddShortRead;
  }
  std::unordered_map<std::int32_t, const CElemDesc*> classes;
  for (const CElemDesc* cls : doc.classes.As<CElemDesc>()) {
    if (!classes.emplace(cls->id, cls).second)
      return kMddShortRead;
  }
  std::unordered_set<std::int32_t> reachRoot;
  std::vector<std::int32_t> walked;
  for (const CElemDesc* cls : doc.classes.As<CElemDesc>()) {
    walked.clear();
    for (std::int32_t at = cls->id; at != 0 && !reachRoot.count(at);) {
      const auto found = classes.find(at);
      // More steps than classes: the walk has come round to a class it passed.
      if (found == classes.end() || walked.size() > classes.size())
        return kMddBaseClassMissing;
      walked.push_back(at);
      at = found->second->baseId;
    }
    reachRoot.insert(walked.begin(), walked.end());
  }
  return CheckTypeNesting(doc);
}

int ReadBody(MddReader& in, CDllDesc& doc) {
  if (int rc = ReadHeader(in, doc))
    return rc;

  const std::int32_t typeCount = in.Count(in.I32(), kMinTypeBytes);
  for (std::int32_t i = 0; i < typeCount && in.Ok(); ++i) {
    auto* type = new CTypDesc;
    doc.types.Append(type);
    if (type->Read(in) == kMddOk && type->id < kFirstUserTypeId)
      in.Fail(kMddShortRead);
  }
  const std::int32_t classCount = in.Count(in.I32(), kMinClassBytes);
  for (std::int32_t i = 0; i < classCount && in.Ok(); ++i) {
    auto* cls = new CElemDesc;
    doc.classes.Append(cls);
    if (cls->Read(in) != kMddOk)
      break;
    if (cls->id < kFirstUserClassId)
      in.Fail(kMddShortRead);
    else if (in.Version() <= kVersionLegacyPinNames)
      TakeLegacyPinNames(doc, *cls);
  }
  if (!in.Ok())
    return in.Status();
  return CheckDocument(doc);
}

}  // namespace

int ReadDocumentImage(std::span<const std::uint8_t> bytes, SettingsPort* settings, DocumentUse use,
                      std::unique_ptr<CDllDesc>* out) {
  const bool open = use == DocumentUse::kOpen;
  if (open)
    SetDocumentFileVersion(kUnknownFileVersion);
  std::unique_ptr<CDllDesc> doc(new (std::nothrow) CDllDesc(settings));
  if (!doc)
    return kMddNoMemory;
  try {
    if (!doc->CreateStandardFormats())
      return kMddNoStandardFormats;
    if (!doc->CreateStandardClasses())
      return kMddNoStandardClasses;

    MddReader in(bytes.data(), bytes.size(), kUnknownFileVersion);
    std::string versionText = in.Field(kVersionTextBytes);
    if (!in.Ok())
      return in.Status();
    const int version = FileVersionFromString(versionText.c_str());
    if (open)
      SetDocumentFileVersion(version);
    if (version == kUnknownFileVersion)
      return kMddUnknownVersion;
    if (open && version < kFirstTolqFileVersion && !IsInternalUse(settings))
      return kMddUnknownVersion;
    in.SetVersion(version);
    std::memcpy(doc->versionText, bytes.data(), kVersionTextBytes);

    if (int rc = ReadBody(in, *doc))
      return rc;
  } catch (const std::bad_alloc&) {
    return kMddNoMemory;
  }
  doc->state = 0;
  *out = std::move(doc);
  return kMddOk;
}

bool ReadFileBytes(const std::string& path, std::vector<std::uint8_t>* bytes) {
  bytes->clear();
  tolq::UniqueFile file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
  LARGE_INTEGER size{};
  if (!file || !GetFileSizeEx(file.get(), &size) || static_cast<std::uint64_t>(size.QuadPart) > kMaxDocumentFileBytes)
    return false;
  bytes->resize(static_cast<std::size_t>(size.QuadPart));
  DWORD read = 0;
  return bytes->empty() || (ReadFile(file.get(), bytes->data(), static_cast<DWORD>(bytes->size()), &read, nullptr) &&
                            read == bytes->size());
}

int ReadDocumentFile(const std::string& path, SettingsPort* settings, DocumentUse use,
                     std::unique_ptr<CDllDesc>* out) {
  if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES)
    return kMddFileMissing;
  std::vector<std::uint8_t> bytes;
  if (!ReadFileBytes(path, &bytes))
    return kMddShortRead;
  return ReadDocumentImage(bytes, settings, use, out);
}

std::vector<std::uint8_t> WriteDocumentImage(CDllDesc& doc) {
  std::memset(doc.versionText, 0, sizeof doc.versionText);
  std::strcpy(doc.versionText, CurrentFileVersionString());
  if (GetDocumentFileVersion() < kFirstTolqFileVersion && !(doc.state & kDocNew))
    doc.NewProjectGuid();

  MddWriter out;
  out.Raw(doc.versionText, sizeof doc.versionText);
  out.Guid(doc.projectGuid);
  out.Field(doc.name, kNameField);
  out.Field(doc.defaultDir, kFolderField);
  for (const std::string& folder : doc.folders)
    out.Field(folder, kFolderField);
  out.I32(static_cast<std::int32_t>(doc.regenFlags));
  out.I32(static_cast<std::int32_t>(doc.applicationKey.size()));
  out.Raw(doc.applicationKey.data(), doc.applicationKey.size());
  for (const std::string& text : doc.vendor.texts)
    out.String(text);
  out.I32(static_cast<std::int32_t>(doc.dllData.options));
  out.I32(doc.dllData.compiler);
  out.String(doc.dllData.comment);
  out.U16(static_cast<std::uint16_t>(doc.processors.Count()));
  for (int i = 0; i < doc.processors.Count(); ++i) {
    out.String(doc.processors.Item(i)->name);
    out.String(doc.processors.Item(i)->key);
  }

  std::int32_t typeCount = 0;
  for (const CTypDesc* type : doc.types.As<CTypDesc>())
    typeCount += type->id >= kFirstUserTypeId;
  out.I32(typeCount);
  for (const CTypDesc* type : doc.types.As<CTypDesc>()) {
    if (type->id >= kFirstUserTypeId)
      type->Write(out);
  }
  std::int32_t classCount = 0;
  for (const CElemDesc* cls : doc.classes.As<CElemDesc>())
    classCount += cls->id >= kFirstUserClassId;
  out.I32(classCount);
  for (const CElemDesc* cls : doc.classes.As<CElemDesc>()) {
    if (cls->id >= kFirstUserClassId)
      cls->Write(out);
  }
  return out.Take();
}

int WriteDocumentFile(CDllDesc& doc, const std::string& path) {
  const std::vector<std::uint8_t> image = WriteDocumentImage(doc);
  tolq::FileReplacement replacement(path);
  if (!replacement.Ready())
    return kMddNotWritable;
  {
    tolq::UniqueFile file(CreateFileA(replacement.Path().c_str(), GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
      return kMddNotWritable;
    DWORD written = 0;
    if (!WriteFile(file.get(), image.data(), static_cast<DWORD>(image.size()), &written, nullptr) ||
        written != image.size() || !FlushFileBuffers(file.get()))
      return kMddShortWrite;
  }
  if (!replacement.Commit())
    return kMddShortWrite;
  doc.state = 0;
  SetDocumentFileVersion(kCurrentFileVersion);
  return kMddOk;
}

}  // namespace tolq::designer
