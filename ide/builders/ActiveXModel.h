// The ActiveX builder's choice: which diagram inputs become methods and property accessors of
// the control and which outputs its events, with the names of the class and its type library.
// The whole model object goes to the engine's type-library maker, which reads it by its byte
// layout (ActiveXGenModelLayout), so its fields have fixed places. The choice is kept in a
// settings file beside the diagram (".axc").
//
// The classes have no virtual destructors (the layout is fixed): never delete one through a
// base pointer.
#pragma once
#include <windows.h>

#include <cstddef>
#include <string>
#include <vector>

#include "ide/core/DocumentRecord.h"

class CView;

enum EntryDirection : int { kEntryInput = 1, kEntryOutput = 2 };
enum EntryRole : int { kRoleNone = 0, kRoleMethod = 1, kRoleEvent = 2, kRoleGet = 3, kRolePut = 4 };

inline constexpr int kModelViews = 4;
inline constexpr size_t kModelNameSize = 256;  // at most 255 characters and the terminator
inline constexpr size_t kModelVersionSize = 12;
inline constexpr size_t kLongestVersion = 9;
inline constexpr int kLastOfferedFormat = 17;  // formats above cannot be offered by a control
inline constexpr char kSettingsHeader[] = "SORVAAXC1.00";
inline constexpr char kDefaultVersion[] = "1.0";

// One problem found while the builder ran.
struct ErrorEntry {
  int number;
  int kind;
  char text[kModelNameSize];
};

// The problems found while the builder ran, with a code for the whole run.
class CError {
 public:
  CError() = default;
  virtual ~CError() = default;
  CError(const CError&) = delete;
  CError& operator=(const CError&) = delete;

  // Appends a copy; the number of entries now.
  int Add(const ErrorEntry& entry);
  void SetCode(int value) { code = value; }
  int Code() const { return code; }
  const std::vector<ErrorEntry>& Entries() const { return entries; }

 private:
  std::vector<ErrorEntry> entries;
  int code = 0;
};

class CModel {
 public:
  virtual int Reset() = 0;
  virtual int Update() { return 1; }
  virtual int Load(const char* path);

  void RegisterView(CView* view);

  CView* views[kModelViews] = {};
  int viewCount = 0;

 protected:
  CModel() = default;
  ~CModel() = default;
};

class CActiveXGenModel final : public CModel {
 public:
  // Empty names, version "1.0"; the document's record is copied with a reference of the
  // model's own to its instance.
  explicit CActiveXGenModel(const DocumentRecord* document);
  ~CActiveXGenModel();
  CActiveXGenModel(const CActiveXGenModel&) = delete;
  CActiveXGenModel& operator=(const CActiveXGenModel&) = delete;

  // One entry per offered input, then per offered output, named after the pins; every
  // assignment is gone, and the errors record that the pins may differ from those of a control
  // built before. 1 when the diagram has a root component.
  int Reset() override;
  // Reads the settings file; false (and the new-settings flag set) when it is missing, not a
  // settings file or damaged, in which case the whole entries read so far stay.
  int Load(const char* path) override;
  virtual int Save(const char* path);
  // Rebuilds the table from the diagram, taking over the entry of every pin whose name (and
  // direction) an old entry had.
  void Merge();

  // Entry operations, each on the first entry with that pin and direction.
  void AssignMethod(int inputPin);
  void AssignGet(int inputPin, int outputPin);
  void AssignGetOutput(int inputPin, int outputPin);
  void AssignPut(int inputPin, int partnerPin);
  void AssignEvent(int outputPin);
  // A method or put back to unassigned; a get together with its output.
  void Unassign(int inputPin);
  void UnassignEvent(int outputPin);
  void SetMethodDoc(int inputPin, const char* text);
  void SetEventDoc(int outputPin, const char* text);
  void RenameEntry(int pin, int direction, const char* name);

  void SetClassName(const char* name);
  void SetTypeLibName(const char* name);
  void SetVersionText(const char* version);

  PinAssignment* Find(int pin, int direction);
  EngineInstance* Instance() const { return document.instance; }

  // Byte layout read by the type-library maker (see the static_asserts).
  PinAssignment* table = nullptr;
  int cursor = 0;
  int count = 0;
  int unused = 0;
  DocumentRecord document{};
  int zero = 0;
  char className[kModelNameSize] = {};
  char typeLibName[kModelNameSize] = {};
  BYTE reserved[40] = {};
  CError errors;
  int newSettings = 0;
  char version[kModelVersionSize] = {};

 private:
  void ReplaceTable(PinAssignment* entries, int entryCount);
};

// The settings file of a diagram: its path with the last three characters replaced by "axc";
// empty for a diagram without folder (one not yet saved), which keeps no settings file.
std::string SettingsPathFor(const std::string& diagramPath);
// A version text the general page accepts: digits and punctuation, at least one of the latter.
bool IsValidVersion(const char* version);
// The version's two numbers, split at ".": "2.5" 2 and 5, "2,5" 2 and 0.
void SplitVersion(const char* version, int* major, int* minor);
// Copies at most size - 1 characters and terminates.
void CopyField(char* field, size_t size, const char* text);
