// The library description the designer edits: the project's identity and folders, vendor,
// library and processor data, the data types and formats, and the component classes with
// their I/O functions and references. It makes the standard formats and base classes every
// description has, hands out ids, keeps the references of derived classes in step with the
// I/O functions of their bases, and records what a change means for the next generation run.
//
// Marks: State kDocChanged/kDocNew; RegenFlags kRegenLibrary (library-wide and project
// files) and kRegenTypes (data-type header); per class kClassSources and kClassComponentFile.
//
// The file form is DllDescFile.h; the operations that keep classes and types consistent are
// declared here and live in DllDescEditing.cpp.
#pragma once
#include <windows.h>

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "DesignerInterfaces.h"
#include "ElementRecords.h"
#include "SettingsPort.h"

namespace tolq::designer {

// CDllDesc::State.
inline constexpr std::uint32_t kDocChanged = 0x01;
inline constexpr std::uint32_t kDocNew = 0x02;
// CDllDesc::RegenFlags.
inline constexpr std::uint32_t kRegenLibrary = 0x02;
inline constexpr std::uint32_t kRegenTypes = 0x10;

// CDllData::Options.
inline constexpr std::uint32_t kOptionUpdateProjectFiles = 0x10;
inline constexpr std::uint32_t kOptionMfcDialogs = 0x20;
inline constexpr std::uint32_t kOptionRelativePaths = 0x40;
inline constexpr std::uint32_t kOptionOneInstancePerLibrary = 0x20000000;
inline constexpr std::uint32_t kDefaultOptions = kOptionUpdateProjectFiles | kOptionRelativePaths;

// Compilers.
inline constexpr std::int32_t kCompilerDevStudio42 = 1;
inline constexpr std::int32_t kCompilerHawk = 4;

// Standard base classes: kClassElemObjectBase to kClassElemObjectUIOcx (DesignerInterfaces.h).
inline constexpr std::int32_t kFirstUserClassId = 1;

// Field sizes of the document and its file.
inline constexpr std::size_t kNameField = 256;
inline constexpr std::size_t kFolderField = 260;
inline constexpr std::size_t kVendorTextLimit = 1000;
inline constexpr std::size_t kProcessorTextLimit = 100;

inline constexpr const char* kDefaultApplicationKey = "Tolqide";
inline constexpr const char* kImportPrefix = "___imp";

struct CDllData {
  bool Equals(const CDllData& other) const {
    return comment == other.comment && options == other.options && compiler == other.compiler;
  }
  // The stored default compiler ("Build"/"Compiler"); when it cannot be read the compiler
  // keeps its value with bit 0x01 added.
  void LoadDefaultCompiler(SettingsPort* settings);

  std::string comment;
  std::uint32_t options = kDefaultOptions;
  std::int32_t compiler = kCompilerDevStudio42;
};

enum class VendorText { kName, kCity, kZip, kStreet, kCountry, kPhone, kFax, kEmail, kInternet, kRemark, kCount };

struct CVendorData {
  static constexpr int kTexts = static_cast<int>(VendorText::kCount);
  // The nine texts with stored defaults (settings section "Vendor"); the remark has none.
  static constexpr int kStoredTexts = kTexts - 1;

  bool Equals(const CVendorData& other) const { return texts == other.texts; }
  const std::string& Text(VendorText which) const { return texts[static_cast<int>(which)]; }
  void LoadDefaults(SettingsPort* settings);
  void StoreDefaults(SettingsPort* settings) const;
  // The fourteen texts the component files carry: the nine vendor texts, date, time, date,
  // time, remark. Valid until the next call.
  const std::array<const char*, 14>& MakeStampRecord();

  std::array<std::string, kTexts> texts;

 private:
  std::string date_, time_;
  std::array<const char*, 14> stamp_{};
};

struct ProcessorEntry {
  std::string name;  // at most 99 bytes
  std::string key;   // settings subkey "OS\OS9\" + key
  bool operator==(const ProcessorEntry&) const = default;
};

class CProcessorList {
 public:
  int Count() const { return static_cast<int>(entries_.size()); }
  const ProcessorEntry* Item(int index) const;
  // Exact comparison of the name, and of the key when one is given; -1 when none matches.
  int Find(const std::string& name, const char* key) const;
  // 0 also when the entry exists already.
  int Add(const std::string& name, const std::string& key);
  int Remove(int index);
  void Clear() { entries_.clear(); }

 private:
  std::vector<ProcessorEntry> entries_;
};

// Pairs (old class id, new class id) that one CopyClass collects.
using ClassIdMap = std::vector<std::pair<std::int32_t, std::int32_t>>;

// The window title of a class whose file names changed (the designer's active symbol window).
using ClassTitleHook = std::function<void(const std::string& componentFileName)>;

// Makes the processor entry the build's current one with the Microware Hawk compiler and looks
// up its tool chain: 0 or the lookup's error.
using Os9ToolChainLookup = std::function<int(const ProcessorEntry& processor)>;

class CDllDesc : public IDllDesc {
 public:
  // `settings` (may be null: nothing stored) must outlive the document.
  explicit CDllDesc(SettingsPort* settings);
  ~CDllDesc();
  CDllDesc(const CDllDesc&) = delete;
  CDllDesc& operator=(const CDllDesc&) = delete;

  IIODesc* STDMETHODCALLTYPE FindIODesc(std::int32_t classId, std::int32_t functionId) const override;
  CIODesc* FindIODescRecord(std::int32_t classId, std::int32_t functionId) const;

  // A new document: GUID, name, folder, the standard records, the stored defaults; State kDocNew.
  bool Init(const std::string& name, const std::string& defaultDir);
  // The standard formats and base classes every document starts with.
  bool CreateStandardFormats();
  bool CreateStandardClasses();
  void NewProjectGuid();
  // For a save under a new file name: prefix = its drive and folder, name = its base name.
  void SetProjectName(const std::string& name, const std::string& prefix);
  void SetChanged() { state |= kDocChanged; }

  // Folders: the folder, or the default folder when it is empty.
  enum class Folder { kHeader, kSource, kResource, kProject, kComponent, kObject, kCount };
  static constexpr int kFolders = static_cast<int>(Folder::kCount);
  std::string GetFolder(Folder which) const;
  std::string GetFolderRel(Folder which) const { return MakeRelativePath(GetFolder(which)); }
  std::string MakeRelativePath(const std::string& path) const;
  // Stores the folder (creating it, and copying the generated files that exist in the old one
  // without overwriting any file already in the new one); the stored length.
  int SetFolder(Folder which, const std::string& folder);

  int SetVendorData(const CVendorData& data);
  int SetDllData(const CDllData& data);
  int SetProcessorList(const CProcessorList& list);

  // Types.
  CTypDesc* FindType(std::int32_t id) const;
  CTypDesc* FindTypeByName(const std::string& name) const;
  CTypDesc* FindTypeUsingMember(std::int32_t typeId) const;
  CIODesc* FindIODescUsingFormat(std::int32_t formatId) const;
  std::int32_t NextTypeId() const;
  // Adds the user types of another description file (its bytes); 0, -4, -1 or a record's error.
  int ImportTypes(std::span<const std::uint8_t> file);

  // Classes.
  CElemDesc* FindClass(std::int32_t id) const;
  std::int32_t NextClassId() const;
  // Every descendant, depth first in list order.
  void CollectDerivedClasses(std::int32_t classId, std::vector<CElemDesc*>& list) const;
  // The bases up to the root, root first; false when the class or a base is missing.
  bool CollectBaseClasses(std::int32_t classId, std::vector<CElemDesc*>& list) const;
  bool CollectClassChain(std::int32_t classId, std::vector<CElemDesc*>& list) const;
  std::int32_t StandardBaseOf(const CElemDesc& cls) const;
  bool IsElementClass(const CElemDesc& cls) const;
  int GetStepCount() const;

  // Internal formats (offered only in the internal mode): a class's output format or a user
  // type that reaches one through its members. Enumerations are not searched.
  bool UsesInternalFormats() const;
  bool TypeUsesInternalFormat(const CTypDesc& type) const;

  // For a document with processors and at least one element class: each processor's tool
  // chain and its settings "ICodeFileDir" (-200) and "LibDir" (-201); else 0.
  int CheckOs9Settings(const Os9ToolChainLookup& lookup);

  // Editing operations (DllDescEditing.cpp).
  CElemDesc* NewClass(const CElemDesc* base, std::int32_t id);
  bool CopyClass(ClassIdMap& map, const CElemDesc& cls, const CElemDesc* newBase);
  bool RemoveClass(CElemDesc* cls);
  int SetClassProperties(CElemDesc& cls, const std::string& componentName, const std::string& className,
                         const std::string& codeFileName, const std::string& componentFileName,
                         std::uint32_t newFlags);
  void ClassFileNameChanged(CElemDesc& cls);
  BlockChange SetClassSymbol(CElemDesc& cls, const std::uint8_t* bytes, std::size_t length);
  BlockChange SetClassInfoText(CElemDesc& cls, const void* block);
  CIODesc* NewIODesc(CElemDesc& cls, std::int32_t functionId);
  bool RemoveIODesc(CElemDesc& cls, std::int32_t functionId);
  int UpdateIODesc(CIODesc& desc, const CIODesc& edited);
  void MarkDerivedClasses(const CIODesc& desc, std::uint32_t marks);
  void SetInputPin(CElemDesc& cls, CFuncRef& ref, std::int32_t side, double x, double y);
  void SetOutputPin(CElemDesc& cls, CFuncRef& ref, std::int32_t side, double x, double y);
  void SetInputName(CElemDesc& cls, CFuncRef& ref, const std::string& name);
  void SetOutputName(CElemDesc& cls, CFuncRef& ref, const std::string& name);
  void SwitchRefFlags(CElemDesc& cls, CFuncRef& ref, std::int32_t bits);
  CTypDesc* NewType(std::int32_t id);
  bool RemoveType(CTypDesc* type);
  void SetTypeNames(CTypDesc& type, const CTypDesc& edited);
  void SetTypeMembers(CTypDesc& type, const CPtrList& members);
  void TypeChanged(CTypDesc& type);
  void MarkTypeUsers(const CTypDesc& type, std::uint32_t marks);
  void MarkClassesUsingType(const CTypDesc& type);

  // The window title hook of ClassFileNameChanged (none: no title is set).
  void SetClassTitleHook(ClassTitleHook hook) { titleHook_ = std::move(hook); }
  SettingsPort* Settings() const { return settings_; }

  std::uint32_t state = 0;
  char versionText[16] = {};
  GUID projectGuid{};
  std::string name;
  std::string defaultDir;
  std::array<std::string, kFolders> folders;
  std::uint32_t regenFlags = 0;
  CDllData dllData;
  CVendorData vendor;
  CProcessorList processors;
  CPtrList types;    // CTypDesc: the standard formats first
  CPtrList classes;  // CElemDesc: the standard base classes first
  std::string applicationKey = kDefaultApplicationKey;

 private:
  bool IsDescendantOf(std::int32_t classId, std::int32_t ancestorId) const;
  // The marks M of a class's own I/O function reach overriding descendants too.
  void MarkUsersOfFormat(std::int32_t formatId, std::uint32_t marks, bool rebuildParams);

  SettingsPort* settings_;
  ClassTitleHook titleHook_;
};

}  // namespace tolq::designer
