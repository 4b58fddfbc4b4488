// The fifteen components of TolqSys.
//
// Numbering (all but CCommandLine have views): inputs 0 reset, 1 standard, 2 GUI, own inputs
// from 3; outputs 0 standard, 1 GUI, own outputs from 2. CCommandLine: own input 2, own
// output 1. Each state block starts with the record "Version 01.0000"; a block with another
// first record leaves the defaults.
#pragma once
#include <windows.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/Handles.h"
#include "base/ProgramStart.h"
#include "SysCommon.h"

namespace tolq::sys {

// ---- Processes ---------------------------------------------------------------------------
// The arguments of a command line: blanks outside an even count of quotes separate them;
// quotes stay, two blanks give an empty argument.
std::vector<std::string> SplitCommandLine(const std::string& line);

class CCommandLine : public CElemObject {
 public:
  static constexpr int kArgumentsOutput = 1;
  CCommandLine();
  HRESULT UnpackData() override;
  HRESULT PackData() override;
  virtual void InRead(void* data);
};

enum ShowMode : int16_t { kShowNormal = 1, kShowMinimised = 2, kShowMaximised = 3 };

class CCreateProcess : public CSysElement {
 public:
  static constexpr int kStartedOutput = 2, kEndedOutput = 3, kFailedOutput = 4;
  CCreateProcess();
  ~CCreateProcess() override;
  HRESULT UnpackData() override;
  HRESULT PackData() override;
  virtual void InProgram(void* data);
  virtual void InParameters(void* data);
  virtual void InDirectory(void* data);
  virtual void InShowMode(void* data);
  virtual void InStart(void* data);

  void InitPage(HWND page) override;
  void PageCommand(HWND page, int control, int notification) override;
  void ApplyPage(HWND page) override;

  const std::string& Program() const { return program_; }
  const std::string& Parameters() const { return parameters_; }
  const std::string& Directory() const { return directory_; }
  int16_t Show() const { return show_; }
  void SetShowMode(int32_t mode);
  // What a start hands to CreateProcessA: the program's full path as the application name
  // (a name without folder from the application's folder, the system folders or PATH, never
  // the current directory) and the command line, the quoted path, a blank and the
  // parameters. Nothing when the program text names no existing program, names it by a folder
  // relative to the current directory or drive, or names a batch file ("x.bat", "x.cmd") while
  // the path or the arguments hold a character the command interpreter would act on
  // (% & | < > ^ " ! or a control character).
  std::optional<ProgramStart> StartOfProgram() const;

  // From the watch timer: whether the newest program still runs.
  bool ProcessRunning() const;
  // The watch `timer` found the program ended (it is already out of the table).
  void WatchEnded();

 protected:
  const PageInfo* Page() const override;

 private:
  std::string program_, directory_, parameters_;
  int16_t show_ = kShowNormal;
  UniqueKernelHandle process_;
};

// ---- Files and directories ---------------------------------------------------------------
class CFile : public CSysElement {
 public:
  static constexpr int kResultOutput = 2;
  CFile();
  HRESULT UnpackData() override;
  HRESULT PackData() override;
  virtual void InCopy(void* data);
  virtual void InSource(void* data);
  virtual void InTarget(void* data);
  virtual void InDelete(void* data);
  virtual void InMove(void* data);
  void InitPage(HWND page) override;
  void PageCommand(HWND page, int control, int notification) override;
  void ApplyPage(HWND page) override;

  const std::string& Source() const { return source_; }
  const std::string& Target() const { return target_; }
  int32_t Overwrite() const { return keepExisting_; }
  void SetOverwrite(int32_t keepExisting) { keepExisting_ = keepExisting; }

 protected:
  const PageInfo* Page() const override;

 private:
  std::string source_, target_;
  int32_t keepExisting_ = 1;
};

class CDirectory : public CSysElement {
 public:
  static constexpr int kDirectoryOutput = 2, kResultOutput = 3;
  CDirectory();
  HRESULT UnpackData() override;
  HRESULT PackData() override;
  virtual void InName(void* data);
  virtual void InCreate(void* data);
  virtual void InRemove(void* data);
  virtual void InReadCurrent(void* data);
  virtual void InMakeCurrent(void* data);
  void InitPage(HWND page) override;
  void PageCommand(HWND page, int control, int notification) override;
  void ApplyPage(HWND page) override;
  const std::string& Name() const { return name_; }

 protected:
  const PageInfo* Page() const override;

 private:
  std::string name_;
};

// The shell folder id of a special-folder selection (1-17; any other: the desktop).
int SpecialFolderId(int32_t selection);

class CDirectoryNames : public CSysElement {
 public:
  static constexpr int kPathOutput = 2;
  CDirectoryNames();
  HRESULT UnpackData() override;
  HRESULT PackData() override;
  virtual void InWindows(void* data);
  virtual void InSystem(void* data);
  virtual void InSpecial(void* data);
  void InitPage(HWND page) override;
  void ApplyPage(HWND page) override;
  int32_t Selection() const { return selection_; }
  void SetSelection(int32_t selection) { selection_ = selection; }

 protected:
  const PageInfo* Page() const override;

 private:
  int32_t selection_ = 1;
};

class CFileSearch : public CSysElement {
 public:
  static constexpr int kMatchesOutput = 2;
  CFileSearch();
  HRESULT UnpackData() override;
  HRESULT PackData() override;
  virtual void InDirectory(void* data);
  virtual void InMask(void* data);
  virtual void InSearch(void* data);
  virtual void InSubdirectories(void* data);
  void InitPage(HWND page) override;
  void PageCommand(HWND page, int control, int notification) override;
  void ApplyPage(HWND page) override;
  const std::string& Directory() const { return directory_; }
  const std::string& Mask() const { return mask_; }
  int32_t Subdirectories() const { return subdirectories_; }

 protected:
  const PageInfo* Page() const override;

 private:
  void Walk(std::vector<std::string>* paths, std::vector<int32_t>* lengths);
  std::string directory_, mask_;
  int32_t subdirectories_ = 0;
};

// ---- File attributes ---------------------------------------------------------------------
class CFileAttributes : public CSysElement {
 public:
  static constexpr int kAttributesOutput = 2, kSizeOutput = 3, kResultOutput = 4, kCreatedOutput = 5,
                       kAccessedOutput = 6, kWrittenOutput = 7;
  CFileAttributes();
  HRESULT UnpackData() override;
  HRESULT PackData() override;
  virtual void InPath(void* data);
  virtual void InReadAttributes(void* data);
  virtual void InReadSize(void* data);
  virtual void InReadTimes(void* data);
  virtual void InSet(void* data);
  virtual void InClear(void* data);
  virtual void InWord(void* data);
  void InitPage(HWND page) override;
  void PageCommand(HWND page, int control, int notification) override;
  void ApplyPage(HWND page) override;

  const std::string& Path() const { return path_; }
  uint32_t Word() const { return word_; }
  bool CompressedMark() const { return compressed_; }

 protected:
  const PageInfo* Page() const override;

 private:
  enum Time { kCreated, kWritten, kAccessed, kTimeCount };
  bool ReadSize(uint32_t* size) const;
  bool ReadTimes();
  // Sets the attributes and reads them back into *readBack.
  bool Apply(DWORD attributes, DWORD* readBack) const;
  void FillPage(HWND page);

  std::string path_;
  uint32_t word_ = 0;
  bool compressed_ = false;
  uint32_t size_ = 0;
  std::array<std::string, kTimeCount> times_;
  DWORD shownAttributes_ = 0;
};

class CInsertFAttributes : public CSysElement {
 public:
  static constexpr int kWordOutput = 2;
  enum Flag { kReadOnly, kHidden, kArchive, kSystem, kTemporary, kNormal, kOffline, kFlagCount };
  CInsertFAttributes();
  HRESULT UnpackData() override;
  HRESULT PackData() override;
  virtual void InCompose(void* data);
  void InitPage(HWND page) override;
  void PageCommand(HWND page, int control, int notification) override;
  void ApplyPage(HWND page) override;

  uint32_t Compose() const;
  const std::array<int32_t, kFlagCount>& Flags() const { return flags_; }
  void SetFlags(const std::array<int32_t, kFlagCount>& flags) { flags_ = flags; }

 protected:
  const PageInfo* Page() const override;
  void BeforeSheet() override;
  void AfterSheet(INT_PTR result) override;

 private:
  std::array<int32_t, kFlagCount> flags_{0, 0, 0, 0, 0, 1, 0};
  std::array<int32_t, kFlagCount> copied_{};
  uint32_t word_ = 0x80;
};

class CKonvertFAttributes : public CSysElement {
 public:
  CKonvertFAttributes();
  HRESULT UnpackData() override;
  HRESULT PackData() override;
  virtual void InWord(void* data);
};

// ---- Drives, environment, help -----------------------------------------------------------
// The root a drive input gives ("c", "c:", "c:\\" -> "c:\\"), or empty for any other text.
std::string DriveRoot(const std::string& text);

class CDriveAttributes : public CSysElement {
 public:
  static constexpr int kFreeOutput = 2, kTypeOutput = 3, kLabelOutput = 4, kResultOutput = 5;
  CDriveAttributes();
  HRESULT UnpackData() override;
  HRESULT PackData() override;
  virtual void InDrive(void* data);
  virtual void InReadFree(void* data);
  virtual void InReadType(void* data);
  virtual void InReadLabel(void* data);
  virtual void InSetLabel(void* data);
  void InitPage(HWND page) override;
  void PageCommand(HWND page, int control, int notification) override;
  void ApplyPage(HWND page) override;
  const std::string& Root() const { return root_; }

 protected:
  const PageInfo* Page() const override;

 private:
  bool ReadFree(int32_t* kilobytes) const;
  std::string ReadType() const;
  bool ReadLabel(std::string* label) const;
  void ShowDrive(HWND page, const std::string& root);
  std::string root_;
  int32_t free_ = 0;
  std::string type_, label_;
  bool labelRead_ = false;
};

class CDriveLogical : public CSysElement {
 public:
  CDriveLogical();
  HRESULT UnpackData() override;
  HRESULT PackData() override;
  virtual void InList(void* data);
};

class CEnvironmentVariable : public CSysElement {
 public:
  static constexpr int kValueOutput = 2, kResultOutput = 3;
  // The longest value SetEnvironmentVariableA takes.
  static constexpr std::size_t kValueLimit = 32767;
  CEnvironmentVariable();
  HRESULT UnpackData() override;
  HRESULT PackData() override;
  virtual void InName(void* data);
  virtual void InRead(void* data);
  virtual void InDelete(void* data);
  virtual void InSet(void* data);
  const std::string& Name() const { return name_; }

 private:
  std::string name_;
  std::string value_;
};

class CEnumEnvironment : public CSysElement {
 public:
  CEnumEnvironment();
  HRESULT UnpackData() override;
  HRESULT PackData() override;
  virtual void InList(void* data);
};

class CHelp : public CSysElement {
 public:
  CHelp();
  HRESULT UnpackData() override;
  HRESULT PackData() override;
  virtual void InPath(void* data);
  virtual void InContents(void* data);
  virtual void InContext(void* data);
  void InitPage(HWND page) override;
  void PageCommand(HWND page, int control, int notification) override;
  void ApplyPage(HWND page) override;
  const std::string& Path() const { return path_; }

 protected:
  const PageInfo* Page() const override;

 private:
  std::string path_;
};

// ---- Registry ----------------------------------------------------------------------------
// The value record of the registry's input 8 (20 bytes).
struct RegistryValueRecord {
  WireString name;
  int32_t type;
  WireString data;
};
static_assert(sizeof(RegistryValueRecord) == 20 && offsetof(RegistryValueRecord, data) == 12);

// The root keys the page lists on a platform (GetVersionExA's id; 0 when it cannot be read).
std::vector<HKEY> RegistryRoots(DWORD platform);
DWORD PlatformId();

class CRegistry : public CSysElement {
 public:
  static constexpr int kValueOutput = 2, kSubkeysOutput = 3, kValuesOutput = 4, kResultOutput = 5;
  CRegistry();
  HRESULT UnpackData() override;
  HRESULT PackData() override;
  virtual void InPath(void* data);
  virtual void InRead(void* data);
  virtual void InDeleteKey(void* data);
  virtual void InDeleteValue(void* data);
  virtual void InCreateSubkey(void* data);
  virtual void InWrite(void* data);
  virtual void InListSubkeys(void* data);
  virtual void InListValues(void* data);
  void InitPage(HWND page) override;
  void ApplyPage(HWND page) override;

  HKEY Root() const { return root_; }
  const std::string& Path() const { return path_; }
  REGSAM Access() const { return access_; }
  void SetRoot(HKEY root) { root_ = root; }
  void SetAccess(REGSAM access) { access_ = access; }

 protected:
  const PageInfo* Page() const override;

 private:
  bool Open();
  bool EnsureOpen();
  HKEY root_ = HKEY_CLASSES_ROOT;
  std::string path_;
  UniqueRegKey key_;
  DWORD index_ = 0;
  REGSAM access_ = KEY_READ;
  int32_t rootChoice_ = 0, accessChoice_ = 0;
};

}  // namespace tolq::sys
