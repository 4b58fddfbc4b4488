/*
 * Builds and maintains the designer's document: its formats, classes, folders, vendor, library and
 * processor data. Init fills a new document with the standard formats and classes from the tables
 * below, and the lookups and graph walks then work on the two lists, types and classes, which own
 * their records. The setters compare new data with the old before storing it and mark what has to
 * be generated again, in regenFlags for the library and in a class's flags for its own files.
 * Classes refer to their bases and members to their types by id, so the walks tolerate ids that
 * lead nowhere or in a circle.
 */
#include "DllDesc.h"

#include <objbase.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "DesignerServices.h"
#include "DllDescFile.h"
#include "DocumentNames.h"
#include "FileVersion.h"

namespace tolq::designer {
namespace {

// One row of the table from which CreateStandardFormats makes a type; displayName ends up in the
// type's comment.
struct StandardFormat {
  std::int32_t id;
  const char* typeName;
  const char* displayName;
  std::int32_t dimensions;
  std::uint32_t formatFlags;
};

constexpr std::int32_t kFormatBool = 1;
constexpr std::int32_t kFormatUnsignedInt = 20;
constexpr std::int32_t kFormatInteger = 3;
constexpr std::uint32_t kBoolFlags = 0x37;
// Differs from kBoolFlags in bit 0x08 alone; used for the Bool format when IsInternalUse is true.
constexpr std::uint32_t kBoolFlagsInternal = 0x3f;

constexpr StandardFormat kStandardFormats[] = {
    {3, "int32_t", "Integer", 0, 0x3f},
    {10, "INT1", "Integerarray (1D)", 1, 0x203f},
    {11, "INT2", "Integerarray (2D)", 2, 0x203f},
    {12, "INT3", "Integerarray (3D)", 3, 0x203f},
    {13, "INTx", "Integertensor", 0, 0x603f},
    {2, "double_t", "Float", 0, 0x3f},
    {6, "FLOAT1", "Floatarray (1D)", 1, 0x203f},
    {7, "FLOAT2", "Floatarray (2D)", 2, 0x203f},
    {8, "FLOAT3", "Floatarray (3D)", 3, 0x203f},
    {9, "FLOATx", "Floattensor", 0, 0x603f},
    {4, "STRING", "String", 0, 0x3f},
    {14, "STRING1", "Stringarray (1D)", 1, 0x203f},
    {15, "STRING2", "Stringarray (2D)", 2, 0x203f},
    {16, "STRING3", "Stringarray (3D)", 3, 0x203f},
    {17, "STRINGx", "Stringtensor", 0, 0x603f},
    {18, "MEMBLOCK", "Speicherblock", 0, 0x1000003f},
    {19, "void*", "Void-Pointer", 0, 0x3f},
    {-5, "HANDLEMESSAGE", "HandleMessage", 0, 0x10000033},
    {kFormatUnsignedInt, "uint32_t", "unsigned int", 0, 0x3f},
    {kFormatBool, "bool_t", "Bool", 0, kBoolFlags},
    {5, "Impuls", "Impuls", 0, 0x07},
    {-2, "BSTMESSAGE", "Message", 0, 0},
    {-1, "", "Reset", 0, 0},
    {-65537, "GUIMESSAGE", "GUI-Message", 0, 0},
    {-3, "COMPUTE", "Compute", 0, 0x02},
    {-4, "SEND", "Send", 0, 0x02},
    {0, "", "None", 0, 0},
};
// Stops the build when a row is added or lost by accident; change the number together with the
// table.
static_assert(std::size(kStandardFormats) == 27);

// One predefined function of a standard class. Its format is an id from kStandardFormats and
// becomes the input or the output format, depending on kind.
struct StandardFunction {
  std::int32_t functionId;
  std::int32_t kind;
  const char* name;
  const char* comment;
  std::int32_t format;
};

// A predefined class. Standard classes have negative ids, user classes positive ones, and a baseId
// of 0 ends the chain of bases.
struct StandardClass {
  std::int32_t id;
  const char* className;
  std::int32_t baseId;
  std::vector<StandardFunction> functions;
};

// Bases stand before the classes derived from them, because CreateStandardClasses looks up each
// base among the classes already made.
const StandardClass kStandardClasses[] = {
    {kClassElemObjectBase, "CElemObjectBase", 0, {}},
    {kClassElemObject,
     "CElemObject",
     kClassElemObjectBase,
     {{-1, kIoInput, "OnReset", "Standard-Reset-Eingang", -1},
      {-2, kIoInput, "OnStandardMessage", "Standard-Message-Eingang", -2},
      {-3, kIoOutput, "OUT_StandardMessage", "Standard-Message-Ausgang", -2}}},
    {kClassElemObjectUI,
     "CElemObjectUI",
     kClassElemObject,
     {{-4, kIoInput, "GUIMessage", "Standard-GUI-Message-Eingang", -65537},
      {-5, kIoOutput, "OUT_GUIMessage", "Standard-GUI-Message-Ausgang", -65537}}},
    {kClassElemObjectUIWindow, "CElemObjectUIWindow", kClassElemObjectUI, {}},
    {kClassElemObjectUIOcx, "CElemObjectUIOcx", kClassElemObjectUIWindow, {}},
};

// Files a folder setter carries from the old folder to the new one.
std::vector<std::string> GeneratedFilesOf(const CDllDesc& doc, CDllDesc::Folder which) {
  std::vector<std::string> files;
  const std::string& p = doc.name;
  // A class's file whose name would leave the folder is not carried: the copy would take a file
  // from elsewhere, or put one there.
  auto perClass = [&](auto&& name) {
    for (const CElemDesc* cls : doc.classes.As<CElemDesc>()) {
      // Standard classes have no generated files of their own to carry.
      if (cls->id <= 0)
        continue;
      // The callback returns the bare name, which is checked, and the file name built from it,
      // which is listed.
      const auto [base, file] = name(*cls);
      if (IsPlainFileName(base))
        files.push_back(file);
    }
  };
  // Names only, without a folder; SetFolder puts the old and the new folder in front and skips
  // files that do not exist.
  switch (which) {
    case CDllDesc::Folder::kHeader:
      files = {"TolqSystem.h", "UDefTypes.h", "TolqCreate.h"};
      perClass([](const CElemDesc& c) { return std::pair(c.codeFileName, c.codeFileName + ".h"); });
      break;
    case CDllDesc::Folder::kSource:
      files = {"User.cpp", "TolqCreate.cpp"};
      perClass([](const CElemDesc& c) { return std::pair(c.codeFileName, c.codeFileName + ".cpp"); });
      break;
    case CDllDesc::Folder::kResource:
      files = {"resource.h", p + ".rc"};
      break;
    case CDllDesc::Folder::kProject:
      for (const char* ext : {".mak", ".dsp", ".dsw", ".vcproj", ".sln", ".suo", ".def"})
        files.push_back(p + ext);
      break;
    case CDllDesc::Folder::kComponent:
      perClass([](const CElemDesc& c) { return std::pair(c.componentFileName, c.componentFileName + ".wvr"); });
      break;
    case CDllDesc::Folder::kObject:
      files = {"TolqObject.obj"};
      perClass([](const CElemDesc& c) { return std::pair(c.codeFileName, "pre" + c.codeFileName + ".obj"); });
      break;
    case CDllDesc::Folder::kCount:
      break;
  }
  return files;
}

// Compares the first count characters; false when either text is shorter than that.
bool EqualsNoCase(const std::string& a, std::size_t count, const std::string& b) {
  return a.size() >= count && b.size() >= count && _strnicmp(a.c_str(), b.c_str(), count) == 0;
}

}  // namespace

// --- library and vendor data -----------------------------------------------------------------

void CDllData::LoadDefaultCompiler(SettingsPort* settings) {
  // A stored setting replaces the compiler value, whereas the fallback adds its bit to whatever
  // the field already holds.
  int value = 0;
  if (settings && settings->ReadNumber("Build", "Compiler", &value))
    compiler = value;
  else
    compiler |= kCompilerDevStudio42;
}

namespace {
constexpr const char* kVendorSection = "Vendor";
// The order is the index into CVendorData::texts, shared by LoadDefaults and StoreDefaults; moving
// a name would put its value into another field.
constexpr const char* kVendorValues[CVendorData::kStoredTexts] = {"Name",    "City",  "Zip",   "Street",  "Country",
                                                                  "Phone",   "Fax",   "Email", "Internet"};
constexpr std::size_t kVendorDefaultLimit = 100;
}  // namespace

void CVendorData::LoadDefaults(SettingsPort* settings) {
  for (int i = 0; i < kStoredTexts; ++i) {
    std::string text;
    // A value that cannot be read leaves an empty text, so nothing from an earlier vendor record
    // remains.
    if (!settings || !settings->ReadText(kVendorSection, kVendorValues[i], kVendorDefaultLimit, &text))
      text.clear();
    texts[i] = text;
  }
}

void CVendorData::StoreDefaults(SettingsPort* settings) const {
  if (!settings)
    return;
  for (int i = 0; i < kStoredTexts; ++i)
    settings->WriteText(kVendorSection, kVendorValues[i], texts[i]);
}

// Returns pointers into this object's own strings. They hold until a text changes or the record is
// made again, so the caller has to use them before that and while the object lives.
const std::array<const char*, 14>& CVendorData::MakeStampRecord() {
  char date[100] = "", time[100] = "";
  GetDateFormatA(LOCALE_USER_DEFAULT, DATE_SHORTDATE, nullptr, nullptr, date, sizeof date);
  GetTimeFormatA(LOCALE_SYSTEM_DEFAULT, 0, nullptr, "HH':'mm':'ss", time, sizeof time);
  // The local buffers end with this call, so the date and time are copied into members before
  // their addresses go into the record.
  date_ = date;
  time_ = time;
  for (int i = 0; i < kStoredTexts; ++i)
    stamp_[i] = texts[i].c_str();
  // Date and time are entered twice, at 9 and 10 and again at 11 and 12; both pairs come from the
  // same moment.
  stamp_[9] = stamp_[11] = date_.c_str();
  stamp_[10] = stamp_[12] = time_.c_str();
  stamp_[13] = Text(VendorText::kRemark).c_str();
  return stamp_;
}

const ProcessorEntry* CProcessorList::Item(int index) const {
  return index >= 0 && index < Count() ? &entries_[index] : nullptr;
}

// Without a key the name alone decides; with one, both must match. Gives the first matching index,
// or -1.
int CProcessorList::Find(const std::string& name, const char* key) const {
  for (int i = 0; i < Count(); ++i) {
    if (entries_[i].name == name && (!key || entries_[i].key == key))
      return i;
  }
  return -1;
}

// A pair of name and key already present is not entered again; the result is 0 either way.
int CProcessorList::Add(const std::string& name, const std::string& key) {
  if (Find(name, key.c_str()) < 0)
    entries_.push_back({name, key});
  return 0;
}

int CProcessorList::Remove(int index) {
  // An index outside the list is ignored, and the entries after a removed one move down by one.
  if (index >= 0 && index < Count())
    entries_.erase(entries_.begin() + index);
  return 0;
}

// --- the document ----------------------------------------------------------------------------

CDllDesc::CDllDesc(SettingsPort* settings) : settings_(settings) {}

// The document owns its types and classes, so both lists delete their records here; pointers
// handed out by the lookups end with it.
CDllDesc::~CDllDesc() {
  types.RemoveAll(ListItems::kDelete);
  classes.RemoveAll(ListItems::kDelete);
}

// Fills an empty document. Name and folder are cut to their field sizes less one, and the state
// becomes kDocNew only once the standard records exist; on false the document is left partly
// filled.
bool CDllDesc::Init(const std::string& projectName, const std::string& folder) {
  NewProjectGuid();
  name = projectName.substr(0, kNameField - 1);
  defaultDir = folder.substr(0, kFolderField - 1);
  if (!CreateStandardFormats() || !CreateStandardClasses())
    return false;
  dllData.LoadDefaultCompiler(settings_);
  vendor.LoadDefaults(settings_);
  state = kDocNew;
  return true;
}

bool CDllDesc::CreateStandardFormats() {
  const bool internal = IsInternalUse(settings_);
  for (const StandardFormat& format : kStandardFormats) {
    CTypDesc* type = NewType(format.id);
    if (!type)
      return false;
    type->typeName = format.typeName;
    type->comment = format.displayName;
    type->dimensions = format.dimensions;
    // The table's flags apply except for Bool under internal use, which takes 0x3f in place of
    // 0x37.
    type->formatFlags = format.id == kFormatBool && internal ? kBoolFlagsInternal : format.formatFlags;
    type->stateFlags = kTypeStandard;
    // Type 20 gets storedId 3, the id of the int32_t row, while its id stays 20.
    if (format.id == kFormatUnsignedInt)
      type->storedId = kFormatInteger;
  }
  return true;
}

bool CDllDesc::CreateStandardClasses() {
  for (const StandardClass& standard : kStandardClasses) {
    // For the first row baseId is 0, which names no class, so that class is made without a base.
    CElemDesc* cls = NewClass(FindClass(standard.baseId), standard.id);
    if (!cls)
      return false;
    cls->className = standard.className;
    cls->flags |= kClassStandardBase;
    for (const StandardFunction& function : standard.functions) {
      CIODesc* desc = NewIODesc(*cls, function.functionId);
      if (!desc)
        return false;
      // Kind picks the side: OnReset, an input, gets inputFormat -1, while OUT_StandardMessage
      // gets outputFormat -2.
      desc->kind = function.kind;
      desc->functionName = function.name;
      desc->comment = function.comment;
      (function.kind == kIoInput ? desc->inputFormat : desc->outputFormat) = function.format;
      // The derived standard classes copy this reference when they are made.
      CFuncRef* ref = cls->FindFuncRef(function.functionId, cls->id);
      (function.kind == kIoInput ? ref->inputName : ref->outputName) = function.name;
    }
  }
  return true;
}

void CDllDesc::NewProjectGuid() {
  // If no GUID can be made, the field is cleared, so a document that had one does not go on with
  // the old value.
  if (FAILED(CoCreateGuid(&projectGuid)))
    projectGuid = GUID{};
}

void CDllDesc::SetProjectName(const std::string& newName, const std::string& prefix) {
  if (name != newName) {
    name = newName.substr(0, kNameField - 1);
    regenFlags |= kRegenLibrary;
    SetChanged();
  }
  // The default folder follows the name: prefix "C:\work\" and name "Pump" give
  // "C:\work\Pump_SRC". It is checked separately because the prefix can change while the name
  // stays.
  const std::string folder = prefix + newName + "_SRC";
  if (folder != defaultDir) {
    defaultDir = folder.substr(0, kFolderField - 1);
    regenFlags |= kRegenLibrary;
  }
}

IIODesc* CDllDesc::FindIODesc(std::int32_t classId, std::int32_t functionId) const {
  return FindIODescRecord(classId, functionId);
}

CIODesc* CDllDesc::FindIODescRecord(std::int32_t classId, std::int32_t functionId) const {
  // Null when either the class or its function is unknown, so callers need one test for both.
  const CElemDesc* cls = FindClass(classId);
  return cls ? cls->FindIODesc(functionId) : nullptr;
}

// --- folders ---------------------------------------------------------------------------------

std::string CDllDesc::GetFolder(Folder which) const {
  // A folder that was not set falls back to the project's default folder.
  const std::string& folder = folders[static_cast<int>(which)];
  return folder.empty() ? defaultDir : folder;
}

std::string CDllDesc::MakeRelativePath(const std::string& path) const {
  if (!(dllData.options & kOptionRelativePaths))
    return path;
  const std::string project = GetFolder(Folder::kProject);
  // The comparison ignores case. With the project folder "C:\p", "C:\P\src" becomes "src" and
  // "C:\p" becomes ".", while "C:\pumps" stays whole because no backslash follows the matching
  // part.
  if (!EqualsNoCase(path, project.size(), project))
    return path;
  if (path.size() == project.size())
    return ".";
  if (path[project.size()] == '\\')
    return path.substr(project.size() + 1);
  return path;
}

// Returns the length of the stored folder. Files are copied, not moved, so the old folder keeps
// its own.
int CDllDesc::SetFolder(Folder which, const std::string& folder) {
  std::string& stored = folders[static_cast<int>(which)];
  if (folder == stored)
    return static_cast<int>(stored.size());
  CreateDirectoryPath(folder);
  // Without an earlier folder setting nothing is carried over, not even from defaultDir.
  if (!stored.empty()) {
    for (const std::string& file : GeneratedFilesOf(*this, which)) {
      const std::string from = stored + "\\" + file;
      // Never over another file: the new folder may hold another project's files.
      if (GetFileAttributesA(from.c_str()) != INVALID_FILE_ATTRIBUTES)
        CopyFileA(from.c_str(), (folder + "\\" + file).c_str(), TRUE);
    }
  }
  // Stored after the copying, which still needs the old folder as its source.
  stored = folder.substr(0, kFolderField - 1);
  SetChanged();
  if (which != Folder::kProject && which != Folder::kComponent)
    regenFlags |= kRegenLibrary;
  return static_cast<int>(stored.size());
}

// --- vendor, library and processor data ------------------------------------------------------

int CDllDesc::SetVendorData(const CVendorData& data) {
  if (vendor.Equals(data))
    return 0;
  // The mark goes to every class, the standard ones included, unlike the marks SetDllData sets.
  for (CElemDesc* cls : classes.As<CElemDesc>())
    cls->flags |= kClassComponentFile;
  SetChanged();
  vendor.texts = data.texts;
  return 0;
}

int CDllDesc::SetDllData(const CDllData& data) {
  if (dllData.Equals(data))
    return 0;
  SetChanged();
  // The bits that differ between old and new options: 5 against 4 gives 1. Taken before dllData is
  // overwritten below.
  const std::uint32_t changedOptions = dllData.options ^ data.options;
  auto markUserClasses = [&](std::uint32_t marks) {
    for (CElemDesc* cls : classes.As<CElemDesc>()) {
      if (cls->id > 0)
        cls->flags |= marks;
    }
  };
  // A new compiler touches the sources of all user classes as well as the library; the two options
  // tested below mark just one of these levels each.
  if (data.compiler != dllData.compiler) {
    markUserClasses(kClassSources);
    regenFlags |= kRegenLibrary;
  }
  if (changedOptions & kOptionOneInstancePerLibrary)
    markUserClasses(kClassComponentFile);
  if (changedOptions & kOptionMfcDialogs)
    regenFlags |= kRegenLibrary;
  dllData = data;
  return 0;
}

int CDllDesc::SetProcessorList(const CProcessorList& list) {
  // Drops what the new list lacks, then adds what is missing: A, B set to B, C loses A and gains
  // C. Backwards, because a removal shifts the entries behind it. Entries in both lists keep their
  // place, so a mere change of order has no effect.
  for (int i = processors.Count() - 1; i >= 0; --i) {
    // A reference into the list itself, not to be used after the Remove below.
    const ProcessorEntry& entry = *processors.Item(i);
    if (list.Find(entry.name, entry.key.c_str()) < 0) {
      processors.Remove(i);
      regenFlags |= kRegenLibrary;
    }
  }
  for (int i = 0; i < list.Count(); ++i) {
    const ProcessorEntry& entry = *list.Item(i);
    if (processors.Find(entry.name, entry.key.c_str()) < 0) {
      processors.Add(entry.name, entry.key);
      regenFlags |= kRegenLibrary;
    }
  }
  return 0;
}

// --- types -----------------------------------------------------------------------------------

CTypDesc* CDllDesc::FindType(std::int32_t id) const {
  // A linear search that gives the first type with the id; UsesInternalFormats builds its index to
  // agree with this.
  for (CTypDesc* type : types.As<CTypDesc>()) {
    if (type->id == id)
      return type;
  }
  return nullptr;
}

CTypDesc* CDllDesc::FindTypeByName(const std::string& typeName) const {
  for (CTypDesc* type : types.As<CTypDesc>()) {
    if (type->typeName == typeName)
      return type;
  }
  return nullptr;
}

CTypDesc* CDllDesc::FindTypeUsingMember(std::int32_t typeId) const {
  for (CTypDesc* type : types.As<CTypDesc>()) {
    // The members of a plain enumeration hold values, and one equal to typeId would look like a
    // use of the type.
    if (type->IsEnum() && !type->IsArray())
      continue;
    for (const CTypMemberDesc* member : type->members.As<CTypMemberDesc>()) {
      if (member->typeOrValue == typeId)
        return type;
    }
  }
  return nullptr;
}

// Gives the first function that uses the format on either side, or null when no class does.
CIODesc* CDllDesc::FindIODescUsingFormat(std::int32_t formatId) const {
  for (const CElemDesc* cls : classes.As<CElemDesc>()) {
    for (CIODesc* desc : cls->ioDescs.As<CIODesc>()) {
      if (desc->inputFormat == formatId || desc->outputFormat == formatId)
        return desc;
    }
  }
  return nullptr;
}

std::int32_t CDllDesc::NextTypeId() const {
  // Starting just below the user range makes the first user type get kFirstUserTypeId, however low
  // the standard ids are. The id of a deleted type is given out again if it was the highest.
  std::int32_t highest = kFirstUserTypeId - 1;
  for (const CTypDesc* type : types.As<CTypDesc>())
    highest = std::max(highest, type->id);
  return highest + 1;
}

int CDllDesc::ImportTypes(std::span<const std::uint8_t> file) {
  std::unique_ptr<CDllDesc> source;
  // The file is read into a document of its own, so a failed read returns its code with this
  // document unchanged.
  if (int rc = ReadDocumentImage(file, settings_, DocumentUse::kImport, &source))
    return rc;
  // Gathered first, because the loop further down takes types out of the list being walked here.
  std::vector<CTypDesc*> imported;
  for (CTypDesc* type : source->types.As<CTypDesc>()) {
    if (type->id >= kFirstUserTypeId)
      imported.push_back(type);
  }
  // Every imported type gets a new id; a member that names an imported type (its own or
  // another) follows it to its new id, so that it never names the document's type that held
  // the old id before. An enumeration's members hold values, not types.
  // (A file that names one id twice has its first type named by it.)
  std::unordered_map<std::int32_t, std::int32_t> newIds;
  // The ids are all fixed before any member is changed, so a member may name a type that comes
  // later in the file. With a first id of n, three imported types get n, n + 1 and n + 2.
  const std::int32_t firstId = NextTypeId();
  for (size_t k = 0; k < imported.size(); ++k)
    newIds.emplace(imported[k]->id, firstId + static_cast<std::int32_t>(k));
  std::int32_t nextId = firstId;
  for (CTypDesc* type : imported) {
    // The type has to leave the source's list before it joins this one: the source deletes what
    // its lists still hold when this function ends.
    source->types.Remove(type);
    // The name is looked up in this document, which by now also holds the types imported before
    // this one, so two equal names in the file are told apart as well.
    if (FindTypeByName(type->typeName))
      type->typeName = kImportPrefix + type->typeName;
    type->id = type->storedId = nextId++;
    if (!type->IsEnum()) {
      for (CTypMemberDesc* member : type->members.As<CTypMemberDesc>()) {
        if (const auto moved = newIds.find(member->typeOrValue); moved != newIds.end())
          member->typeOrValue = moved->second;
      }
    }
    types.Append(type);
    SetChanged();
  }
  return 0;
}

// --- classes ---------------------------------------------------------------------------------

CElemDesc* CDllDesc::FindClass(std::int32_t id) const {
  for (CElemDesc* cls : classes.As<CElemDesc>()) {
    if (cls->id == id)
      return cls;
  }
  return nullptr;
}

std::int32_t CDllDesc::NextClassId() const {
  // Starting at 0 leaves the negative standard ids out of account; the first user class gets 1.
  std::int32_t highest = 0;
  for (const CElemDesc* cls : classes.As<CElemDesc>())
    highest = std::max(highest, cls->id);
  return highest + 1;
}

void CDllDesc::CollectDerivedClasses(std::int32_t classId, std::vector<CElemDesc*>& list) const {
  // Depth first in list order, without recursion; each class once, whatever the bases say.
  std::unordered_set<const CElemDesc*> seen;
  // Each stack entry holds a parent's id and the place in the class list where the search for its
  // next child goes on. With the list 1, 2, 3, 4, where 2 and 4 derive from 1 and 3 derives from
  // 2, a call for 1 collects 2, 3, 4.
  std::vector<std::pair<std::int32_t, CPtr*>> stack{{classId, classes.First()}};
  while (!stack.empty()) {
    auto& [parent, at] = stack.back();
    CElemDesc* found = nullptr;
    for (; at; at = classes.Next(at)) {
      auto* cls = static_cast<CElemDesc*>(at);
      if (cls->baseId == parent && cls->id != parent && seen.insert(cls).second) {
        found = cls;
        // Moved past the child before descending, so the parent goes on behind it once the child's
        // own branch is done.
        at = classes.Next(at);
        break;
      }
    }
    if (!found) {
      stack.pop_back();
      continue;
    }
    list.push_back(found);
    // May move the stack's elements, so parent and at are not valid after this line.
    stack.push_back({found->id, classes.First()});
  }
}

bool CDllDesc::CollectBaseClasses(std::int32_t classId, std::vector<CElemDesc*>& list) const {
  const CElemDesc* cls = FindClass(classId);
  if (!cls)
    return false;
  // Collected apart from the caller's list, which stays untouched when the chain turns out to be
  // broken.
  std::vector<CElemDesc*> bases;
  for (std::int32_t baseId = cls->baseId; baseId != 0;) {
    CElemDesc* base = FindClass(baseId);
    // A missing base ends the walk with false; so does a chain longer than the number of classes,
    // which can only come from bases that form a circle.
    if (!base || bases.size() > static_cast<std::size_t>(classes.Count()))
      return false;
    bases.push_back(base);
    baseId = base->baseId;
  }
  // Reversed, so that the root comes first: a class based on -3 puts -1, -2, -3 in front of the
  // list. The class itself is not included.
  list.insert(list.begin(), bases.rbegin(), bases.rend());
  return true;
}

bool CDllDesc::CollectClassChain(std::int32_t classId, std::vector<CElemDesc*>& list) const {
  CElemDesc* cls = FindClass(classId);
  if (!cls)
    return false;
  // The class goes in first because CollectBaseClasses inserts in front of it and
  // CollectDerivedClasses appends behind it. Class 5 on -2 with a derived class 6 gives -1, -2, 5,
  // 6.
  list.insert(list.begin(), cls);
  if (!CollectBaseClasses(classId, list))
    return false;
  CollectDerivedClasses(classId, list);
  return true;
}

// Walks up to the first class with a negative id, which may be the class itself. If a base is
// missing, the result is the last id reached and is not negative; the step limit ends a circle of
// bases.
std::int32_t CDllDesc::StandardBaseOf(const CElemDesc& cls) const {
  std::int32_t id = cls.id;
  const CElemDesc* at = &cls;
  for (int steps = 0; id >= 0 && steps <= classes.Count(); ++steps) {
    at = FindClass(at->baseId);
    if (!at)
      return id;
    id = at->id;
  }
  return id;
}

bool CDllDesc::IsElementClass(const CElemDesc& cls) const {
  const std::int32_t base = StandardBaseOf(cls);
  // Only the nearest standard base counts: a class on CElemObjectUIWindow yields -4 and fails,
  // although that class itself derives from CElemObjectUI.
  return base == kClassElemObject || base == kClassElemObjectUI;
}

bool CDllDesc::IsDescendantOf(std::int32_t classId, std::int32_t ancestorId) const {
  const CElemDesc* cls = FindClass(classId);
  // A class counts as its own descendant, since the first step compares its own id. The step limit
  // ends a circle of bases.
  for (int steps = 0; cls && steps <= classes.Count(); ++steps) {
    if (cls->id == ancestorId)
      return true;
    cls = cls->baseId != 0 ? FindClass(cls->baseId) : nullptr;
  }
  return false;
}

int CDllDesc::GetStepCount() const {
  int userClasses = 0;
  for (const CElemDesc* cls : classes.As<CElemDesc>())
    userClasses += cls->id > 0;
  // Two user classes give 23 * 2 + 35 = 81 steps; a document without any still has 35.
  return 23 * userClasses + 35;
}

bool CDllDesc::UsesInternalFormats() const {
  // Each type looked up once through an index (the first of an id, as FindType finds it).
  std::unordered_map<std::int32_t, const CTypDesc*> byId;
  for (const CTypDesc* type : types.As<CTypDesc>())
    byId.emplace(type->id, type);
  auto find = [&](std::int32_t id) -> const CTypDesc* {
    const auto found = byId.find(id);
    return found == byId.end() ? nullptr : found->second;
  };
  for (const CElemDesc* cls : classes.As<CElemDesc>()) {
    for (const CIODesc* desc : cls->ioDescs.As<CIODesc>()) {
      // Standard formats of outputs are looked up directly; user types are left to the walk below,
      // which starts from all of them.
      if (desc->outputFormat <= kLastStandardFormatId) {
        const CTypDesc* format = find(desc->outputFormat);
        if (format && (format->formatFlags & kFormatInternal))
          return true;
      }
    }
  }
  // What the user types reach through their members, all of them in one walk: each type is
  // looked at once however many types reach it.
  std::unordered_set<const CTypDesc*> seen;
  std::vector<const CTypDesc*> pending;
  for (const CTypDesc* type : types.As<CTypDesc>()) {
    if (type->id > kLastStandardFormatId && seen.insert(type).second)
      pending.push_back(type);
  }
  while (!pending.empty()) {
    const CTypDesc* at = pending.back();
    pending.pop_back();
    // The flag is tested on standard formats alone; a user type is followed through its members.
    if (at->id <= kLastStandardFormatId && (at->formatFlags & kFormatInternal))
      return true;
    if (at->IsEnum())
      continue;
    for (const CTypMemberDesc* member : at->members.As<CTypMemberDesc>()) {
      const CTypDesc* memberType = find(member->typeOrValue);
      if (memberType && seen.insert(memberType).second)
        pending.push_back(memberType);
    }
  }
  return false;
}

// The same walk as in UsesInternalFormats, started from a single type and with FindType in place
// of the index.
bool CDllDesc::TypeUsesInternalFormat(const CTypDesc& type) const {
  // Through the members without recursion, each type once.
  std::unordered_set<const CTypDesc*> seen{&type};
  std::vector<const CTypDesc*> pending{&type};
  while (!pending.empty()) {
    const CTypDesc* at = pending.back();
    pending.pop_back();
    if (at->id <= kLastStandardFormatId && (at->formatFlags & kFormatInternal))
      return true;
    if (at->IsEnum())
      continue;
    for (const CTypMemberDesc* member : at->members.As<CTypMemberDesc>()) {
      const CTypDesc* memberType = FindType(member->typeOrValue);
      // Marked as seen when queued, so a type that contains itself through its members is not
      // queued again and the walk ends.
      if (memberType && seen.insert(memberType).second)
        pending.push_back(memberType);
    }
  }
  return false;
}

// Without processors or without an element class there is nothing to check and the result is 0.
// Otherwise the first processor that fails ends the check with its code.
int CDllDesc::CheckOs9Settings(const Os9ToolChainLookup& lookup) {
  if (processors.Count() == 0)
    return 0;
  bool anyElementClass = false;
  for (const CElemDesc* cls : classes.As<CElemDesc>())
    anyElementClass = anyElementClass || IsElementClass(*cls);
  if (!anyElementClass)
    return 0;
  for (int i = 0; i < processors.Count(); ++i) {
    const ProcessorEntry& entry = *processors.Item(i);
    // The lookup is optional; its non-zero result is passed on as it is, before the settings of
    // this processor are read.
    if (lookup) {
      if (int rc = lookup(entry))
        return rc;
    }
    const std::string section = "OS\\OS9\\" + entry.key;
    std::string value;
    // Just the presence of the two settings is tested, their values are dropped: -200 stands for a
    // missing ICodeFileDir or no settings at all, -201 for a missing LibDir.
    if (!settings_ || !settings_->ReadText(section.c_str(), "ICodeFileDir", 256, &value))
      return -200;
    if (!settings_->ReadText(section.c_str(), "LibDir", 256, &value))
      return -201;
  }
  return 0;
}

}  // namespace tolq::designer
