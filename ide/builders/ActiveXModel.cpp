/*
 * Holds the settings of an ActiveX control: names, version and a table that gives diagram pins a
 * role as method, get, put or event. The table comes fresh from the diagram through Reset or from
 * a settings file through Load, which calls Merge when the pin counts no longer fit; the Assign
 * and Unassign methods then edit it in place. The model owns the table and a reference on the
 * engine instance, and its memory layout is fixed because the type-library maker is handed the
 * object itself.
 */
#include "ide/builders/ActiveXModel.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <new>
#include <vector>

#include "framework/Module.h"
#include "ide/builders/DlmSources.h"
#include "ide/core/IdeRes.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// The class must match the plain layout struct field by field, since the type-library maker gets a
// pointer to it. A new or resized member stops the build here.
static_assert(sizeof(CActiveXGenModel) == sizeof(ActiveXGenModelLayout));
static_assert(offsetof(CActiveXGenModel, views) == offsetof(ActiveXGenModelLayout, views));
static_assert(offsetof(CActiveXGenModel, viewCount) == offsetof(ActiveXGenModelLayout, viewCount));
static_assert(offsetof(CActiveXGenModel, table) == offsetof(ActiveXGenModelLayout, table));
static_assert(offsetof(CActiveXGenModel, cursor) == offsetof(ActiveXGenModelLayout, cursor));
static_assert(offsetof(CActiveXGenModel, count) == offsetof(ActiveXGenModelLayout, count));
static_assert(offsetof(CActiveXGenModel, document) == offsetof(ActiveXGenModelLayout, documentRecord));
static_assert(offsetof(CActiveXGenModel, zero) == offsetof(ActiveXGenModelLayout, zero));
static_assert(offsetof(CActiveXGenModel, className) == offsetof(ActiveXGenModelLayout, className));
static_assert(offsetof(CActiveXGenModel, typeLibName) == offsetof(ActiveXGenModelLayout, typeLibName));
static_assert(offsetof(CActiveXGenModel, reserved) == offsetof(ActiveXGenModelLayout, reserved));
static_assert(offsetof(CActiveXGenModel, errors) == offsetof(ActiveXGenModelLayout, errorList));
static_assert(sizeof(CError) == sizeof(ActiveXGenModelLayout::errorList));
static_assert(offsetof(CActiveXGenModel, newSettings) == offsetof(ActiveXGenModelLayout, newSettingsFlag));
static_assert(offsetof(CActiveXGenModel, version) == offsetof(ActiveXGenModelLayout, version));
// Absolute numbers as well, so that changing the class and the layout struct together is noticed
// too.
static_assert(sizeof(CActiveXGenModel) == 1104 && offsetof(CActiveXGenModel, table) == 24 &&
              offsetof(CActiveXGenModel, document) == 40 && offsetof(CActiveXGenModel, className) == 516 &&
              offsetof(CActiveXGenModel, typeLibName) == 772 && offsetof(CActiveXGenModel, newSettings) == 1088 &&
              offsetof(CActiveXGenModel, version) == 1092);
#pragma GCC diagnostic pop

namespace {

// The settings file is split at whitespace, so a blank inside a name has to be written as
// something else.
constexpr char kBlankOnDisk = '\x15';
// Bounds for a damaged file: the entry count is tested against this before any entry is read.
constexpr int kLargestTable = 4096;
constexpr std::streamsize kLargestSettingsFile = 16 * 1024 * 1024;
constexpr int kFieldsPerEntry = 6;
// The problem every fresh table is recorded with: a control built before may offer other pins.
constexpr int kPinCountMismatch = 100;
constexpr int kPinCountMismatchKind = 1;

bool Offered(int format) { return format >= 0 && format <= kLastOfferedFormat; }

// The pin's name also serves as the entry's text until SetMethodDoc or SetEventDoc replaces it.
PinAssignment NewEntry(int pin, int direction, const std::string& name) {
  PinAssignment entry{};
  entry.pin = pin;
  entry.direction = direction;
  CopyField(entry.name, sizeof entry.name, name.c_str());
  CopyField(entry.text, sizeof entry.text, name.c_str());
  return entry;
}

// The table Reset makes: offered inputs, then offered outputs, in pin order.
std::vector<PinAssignment> FreshEntries(EngineInstance* instance) {
  std::vector<PinAssignment> entries;
  const std::vector<DiagramPin> inputs = ReadDiagramPins(instance, true);
  const std::vector<DiagramPin> outputs = ReadDiagramPins(instance, false);
  // The entry keeps the pin's index among all pins, not among the offered ones: if the second of
  // three inputs is not offered, the entries get pins 0 and 2.
  for (size_t i = 0; i < inputs.size(); ++i)
    if (Offered(inputs[i].format))
      entries.push_back(NewEntry(static_cast<int>(i), kEntryInput, inputs[i].name));
  for (size_t i = 0; i < outputs.size(); ++i)
    if (Offered(outputs[i].format))
      entries.push_back(NewEntry(static_cast<int>(i), kEntryOutput, outputs[i].name));
  return entries;
}

// The name or text as one word on disk: blanks as 0x15, an empty one as a single 0x15.
std::string OnDisk(const char* field) {
  std::string word = field;
  // An empty field would leave no word at all, and the reader would take the next field's word in
  // its place.
  if (word.empty())
    return std::string(1, kBlankOnDisk);
  for (char& c : word)
    if (c == ' ')
      c = kBlankOnDisk;
  return word;
}

void FromDisk(char* field, size_t size, const std::string& word) {
  // The lone 0x15 has to be tested before the replacement, which would turn it into a blank. A
  // field holding just one blank therefore comes back empty.
  std::string text = word == std::string(1, kBlankOnDisk) ? std::string() : word;
  for (char& c : text)
    if (c == kBlankOnDisk)
      c = ' ';
  CopyField(field, size, text.c_str());
}

// The words of a settings file, one after the other; empty once they are used up.
class WordReader {
 public:
  explicit WordReader(std::string text) : text_(std::move(text)) {}
  // Also stores the empty word at the end of the text, so false and an empty result go together.
  bool Next(std::string* word) {
    while (at_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[at_])))
      ++at_;
    const size_t start = at_;
    while (at_ < text_.size() && !std::isspace(static_cast<unsigned char>(text_[at_])))
      ++at_;
    *word = text_.substr(start, at_ - start);
    return !word->empty();
  }
  bool Number(int* value) {
    std::string word;
    if (!Next(&word))
      return false;
    char* end = nullptr;
    errno = 0;
    const long parsed = std::strtol(word.c_str(), &end, 10);
    // The whole word must be a number: "12a" fails at the `a`. The INT limits matter where long is
    // wider than int; elsewhere errno reports the overflow.
    if (errno != 0 || *end != '\0' || parsed < INT_MIN || parsed > INT_MAX)
      return false;
    *value = static_cast<int>(parsed);
    return true;
  }

 private:
  std::string text_;
  size_t at_ = 0;
};

// Reads the six fields in the order Save writes them. The && chain stops at the first bad one, and
// name and text are copied only when all six were read.
bool ReadEntry(WordReader& reader, PinAssignment* entry) {
  std::string name;
  std::string text;
  return reader.Number(&entry->pin) && reader.Number(&entry->partner) && reader.Next(&name) &&
         reader.Number(&entry->direction) && reader.Number(&entry->role) && reader.Next(&text) &&
         (FromDisk(entry->name, sizeof entry->name, name), FromDisk(entry->text, sizeof entry->text, text), true);
}

}  // namespace

// Cuts the text to fit and fills the rest with zeros, so the field is terminated and keeps no
// remains of a longer text. With size 4, "abcdef" becomes "abc" and a zero. A null text clears the
// field.
void CopyField(char* field, size_t size, const char* text) {
  if (!field || size == 0)
    return;
  const size_t length = text ? strnlen(text, size - 1) : 0;
  std::memcpy(field, text ? text : "", length);
  std::memset(field + length, 0, size - length);
}

int CError::Add(const ErrorEntry& entry) {
  entries.push_back(entry);
  // The caller's text need not be terminated, so the stored copy is. The result is the number of
  // entries after adding.
  entries.back().text[sizeof entry.text - 1] = '\0';
  return static_cast<int>(entries.size());
}

int CModel::Load(const char*) { return 1; }

void CModel::RegisterView(CView* view) {
  // Once the array is full, further views are dropped silently.
  if (viewCount < kModelViews)
    views[viewCount++] = view;
}

CActiveXGenModel::CActiveXGenModel(const DocumentRecord* source) {
  if (source) {
    // A flat copy of the record: its pointers are shared with the source. The engine instance gets
    // a reference of its own, which the destructor gives back.
    std::memcpy(&document, source, sizeof document);
    if (document.instance)
      document.instance->AddRef();
  }
  CopyField(version, sizeof version, kDefaultVersion);
}

CActiveXGenModel::~CActiveXGenModel() {
  delete[] table;
  if (document.instance)
    document.instance->Release();
}

// Takes over `entries`, which must come from new[] or be null. Null means an empty table whatever
// the count says, so a failed allocation in CopyOf cannot leave a count without a table. Pointers
// returned by Find are invalid afterwards.
void CActiveXGenModel::ReplaceTable(PinAssignment* entries, int entryCount) {
  delete[] table;
  table = entries;
  count = entries ? entryCount : 0;
  cursor = 0;
}

namespace {
PinAssignment* CopyOf(const std::vector<PinAssignment>& entries) {
  if (entries.empty())
    return nullptr;
  auto* copy = new (std::nothrow) PinAssignment[entries.size()];
  if (copy)
    std::copy(entries.begin(), entries.end(), copy);
  return copy;
}
}  // namespace

// Without an instance or its component 1 the old table stays and the result is 0. On success the
// mismatch problem is appended to the list; earlier entries remain.
int CActiveXGenModel::Reset() {
  EngineInstance* instance = document.instance;
  if (!instance || !instance->GetComponent(1))
    return 0;
  const std::vector<PinAssignment> entries = FreshEntries(instance);
  ReplaceTable(CopyOf(entries), static_cast<int>(entries.size()));
  ErrorEntry mismatch{kPinCountMismatch, kPinCountMismatchKind, {}};
  CopyField(mismatch.text, sizeof mismatch.text, tolq::LoadText(IDS_AX_PIN_COUNT_MISMATCH).c_str());
  errors.Add(mismatch);
  return 1;
}

void CActiveXGenModel::Merge() {
  // Copied first because ReplaceTable deletes the array at the end.
  const std::vector<PinAssignment> old(table, table + count);
  EngineInstance* instance = document.instance;
  if (!instance || !instance->GetComponent(1))
    return;
  std::vector<PinAssignment> entries = FreshEntries(instance);
  for (PinAssignment& entry : entries) {
    for (const PinAssignment& previous : old) {
      // Entries are matched by direction and name, not by number. An input "Start" that moved from
      // pin 2 to pin 3 keeps its role and text and gets pin 3. The first match wins; a pin without
      // one keeps its fresh entry.
      if (previous.direction == entry.direction && std::strncmp(previous.name, entry.name, sizeof entry.name) == 0) {
        const int pin = entry.pin;
        entry = previous;
        entry.pin = pin;  // the pin may have moved
        break;
      }
    }
  }
  // A get whose other half was lost is no get any more.
  for (PinAssignment& entry : entries) {
    if (entry.role != kRoleGet)
      continue;
    const int otherDirection = entry.direction == kEntryInput ? kEntryOutput : kEntryInput;
    bool paired = false;
    // Both halves must name each other: input 1 with partner 4 needs an output 4 with partner 1,
    // both in the get role.
    for (const PinAssignment& other : entries)
      paired = paired || (other.role == kRoleGet && other.direction == otherDirection && other.pin == entry.partner &&
                          other.partner == entry.pin);
    if (!paired) {
      entry.role = kRoleNone;
      entry.partner = 0;
    }
  }
  ReplaceTable(CopyOf(entries), static_cast<int>(entries.size()));
}

// Returns 1 only for a file read to its last entry. Otherwise it returns 0 with `newSettings` set;
// a missing, oversized or foreign file leaves names and table as they were.
int CActiveXGenModel::Load(const char* path) {
  std::ifstream in(path ? path : "", std::ios::binary);
  std::string text;
  if (in) {
    text.assign(std::istreambuf_iterator<char>(in), {});
    // An oversized file is treated as an empty one and so fails at the header test below.
    if (static_cast<std::streamsize>(text.size()) > kLargestSettingsFile)
      text.clear();
  }
  WordReader reader(std::move(text));
  std::string word;
  if (!reader.Next(&word) || word != kSettingsHeader) {
    newSettings = 1;
    return 0;
  }
  int inputs = 0;
  int outputs = 0;
  int entryCount = 0;
  std::string libraryName;
  std::string name;
  std::string versionText;
  // The order is that of Save. The count is checked last, so the loop below never starts with a
  // negative or huge one.
  bool whole = reader.Number(&inputs) && reader.Number(&outputs) && reader.Next(&libraryName) &&
               reader.Next(&name) && reader.Next(&versionText) && reader.Number(&entryCount) &&
               entryCount >= 0 && entryCount <= kLargestTable;
  if (whole) {
    FromDisk(typeLibName, sizeof typeLibName, libraryName);
    FromDisk(className, sizeof className, name);
    // The limit is the longest version allowed, not the size of the field, as in SetVersionText.
    FromDisk(version, kLongestVersion + 1, versionText);
  }
  const std::vector<DiagramPin> inputPins = ReadDiagramPins(document.instance, true);
  const std::vector<DiagramPin> outputPins = ReadDiagramPins(document.instance, false);
  std::vector<PinAssignment> entries;
  for (int i = 0; whole && i < entryCount; ++i) {
    PinAssignment entry{};
    if (!ReadEntry(reader, &entry)) {
      whole = false;
      break;
    }
    const size_t pins = entry.direction == kEntryInput ? inputPins.size() : outputPins.size();
    // An entry for a pin the diagram no longer has, or with an unknown direction or role, is
    // skipped. Its words are already consumed, so the next entry still starts at the right place.
    const bool usable = (entry.direction == kEntryInput || entry.direction == kEntryOutput) &&
                        entry.role >= kRoleNone && entry.role <= kRolePut && entry.pin >= 0 &&
                        static_cast<size_t>(entry.pin) < pins;
    entry.reserved = 0;
    if (usable)
      entries.push_back(entry);
  }
  // Also done for a file that breaks off: the usable entries before the damage become the table,
  // although the result is 0.
  ReplaceTable(CopyOf(entries), static_cast<int>(entries.size()));
  if (!whole) {
    newSettings = 1;
    return 0;
  }
  newSettings = 0;
  // The file holds the pin counts from when it was saved. Only a difference there leads to a
  // merge; renamed pins with equal counts do not.
  if (inputs != static_cast<int>(inputPins.size()) || outputs != static_cast<int>(outputPins.size()))
    Merge();
  return 1;
}

// Writes one value per line in the order Load expects. Binary mode keeps the line ends exactly as
// written.
int CActiveXGenModel::Save(const char* path) {
  std::ofstream out(path ? path : "", std::ios::binary | std::ios::trunc);
  if (!out)
    return 0;
  const char* end = "\r\n";
  // These count all pins of the diagram, not the table's entries, because Load compares them with
  // the diagram's pins.
  const int inputs = static_cast<int>(ReadDiagramPins(document.instance, true).size());
  const int outputs = static_cast<int>(ReadDiagramPins(document.instance, false).size());
  out << kSettingsHeader << end << inputs << end << outputs << end << OnDisk(typeLibName) << end
      << OnDisk(className) << end << OnDisk(version) << end << count << end;
  for (int i = 0; i < count; ++i) {
    const PinAssignment& entry = table[i];
    out << entry.pin << end << entry.partner << end << OnDisk(entry.name) << end << entry.direction << end
        << entry.role << end << OnDisk(entry.text) << end;
  }
  // Flushing first brings write errors, such as a full disk, into the stream's state before it is
  // tested.
  out.flush();
  return out ? 1 : 0;
}

// Inputs and outputs are numbered separately, so pin 0 can occur twice and the direction is
// needed. The pointer leads into the table and lasts until the table is replaced.
PinAssignment* CActiveXGenModel::Find(int pin, int direction) {
  for (int i = 0; i < count; ++i)
    if (table[i].pin == pin && table[i].direction == direction)
      return &table[i];
  return nullptr;
}

void CActiveXGenModel::AssignMethod(int inputPin) {
  if (PinAssignment* entry = Find(inputPin, kEntryInput)) {
    entry->role = kRoleMethod;
    entry->partner = 0;
  }
}

// Sets the input half only. A get from input 1 to output 4 also needs AssignGetOutput(1, 4); with
// one half missing, Merge removes the role.
void CActiveXGenModel::AssignGet(int inputPin, int outputPin) {
  if (PinAssignment* entry = Find(inputPin, kEntryInput)) {
    entry->role = kRoleGet;
    entry->partner = outputPin;
  }
}

void CActiveXGenModel::AssignGetOutput(int inputPin, int outputPin) {
  if (PinAssignment* entry = Find(outputPin, kEntryOutput)) {
    entry->role = kRoleGet;
    entry->partner = inputPin;
  }
}

void CActiveXGenModel::AssignPut(int inputPin, int partnerPin) {
  if (PinAssignment* entry = Find(inputPin, kEntryInput)) {
    entry->role = kRolePut;
    entry->partner = partnerPin;
  }
}

void CActiveXGenModel::AssignEvent(int outputPin) {
  if (PinAssignment* entry = Find(outputPin, kEntryOutput)) {
    entry->role = kRoleEvent;
    entry->partner = 0;
  }
}

void CActiveXGenModel::Unassign(int inputPin) {
  PinAssignment* entry = Find(inputPin, kEntryInput);
  if (!entry)
    return;
  if (entry->role == kRoleGet) {
    // A get occupies an output as well, so that half is freed too, and before the partner number
    // is cleared. An output that has meanwhile been given another role is left alone.
    PinAssignment* output = Find(entry->partner, kEntryOutput);
    if (output && output->role == kRoleGet) {
      output->role = kRoleNone;
      output->partner = 0;
    }
  }
  entry->role = kRoleNone;
  entry->partner = 0;
}

void CActiveXGenModel::UnassignEvent(int outputPin) {
  if (PinAssignment* entry = Find(outputPin, kEntryOutput)) {
    entry->role = kRoleNone;
    entry->partner = 0;
  }
}

void CActiveXGenModel::SetMethodDoc(int inputPin, const char* text) {
  if (PinAssignment* entry = Find(inputPin, kEntryInput))
    CopyField(entry->text, sizeof entry->text, text);
}

void CActiveXGenModel::SetEventDoc(int outputPin, const char* text) {
  if (PinAssignment* entry = Find(outputPin, kEntryOutput))
    CopyField(entry->text, sizeof entry->text, text);
}

// Merge compares this name with the diagram's pin names, so it is more than a label.
void CActiveXGenModel::RenameEntry(int pin, int direction, const char* name) {
  if (PinAssignment* entry = Find(pin, direction))
    CopyField(entry->name, sizeof entry->name, name);
}

void CActiveXGenModel::SetClassName(const char* name) {
  // A null or empty name is ignored and the present one stays, so the class name cannot be cleared
  // this way.
  if (name && *name)
    CopyField(className, sizeof className, name);
}

void CActiveXGenModel::SetTypeLibName(const char* name) {
  if (name && *name)
    CopyField(typeLibName, sizeof typeLibName, name);
}

void CActiveXGenModel::SetVersionText(const char* text) {
  if (text && *text)
    CopyField(version, kLongestVersion + 1, text);
}

std::string SettingsPathFor(const std::string& diagramPath) {
  // A diagram not yet saved has a bare name: its settings would land in whatever folder is
  // current.
  if (diagramPath.find_first_of("\\/:") == std::string::npos)
    return {};
  // Replaces the last three characters, which presumes a three-letter extension:
  // "C:\work\pump.abc" gives "C:\work\pump.axc".
  return diagramPath.substr(0, diagramPath.size() >= 3 ? diagramPath.size() - 3 : 0) + "axc";
}

// Accepts digits and punctuation with at least one punctuation character: "1.0" passes, "10" and
// "1 0" do not. Any punctuation will do, so "1,0" passes too.
bool IsValidVersion(const char* text) {
  if (!text || !*text)
    return false;
  bool punctuation = false;
  for (const char* at = text; *at; ++at) {
    const unsigned char c = static_cast<unsigned char>(*at);
    if (std::ispunct(c))
      punctuation = true;
    else if (!std::isdigit(c))
      return false;
  }
  return punctuation;
}

// Reads the digits before and after the first dot: "2.15" gives 2 and 15, "3" gives 3 and 0,
// "1.05" gives 1 and 5. A null text gives 0 and 0.
void SplitVersion(const char* text, int* major, int* minor) {
  *major = text ? std::atoi(text) : 0;
  const char* dot = text ? std::strchr(text, '.') : nullptr;
  *minor = dot ? std::atoi(dot + 1) : 0;
}
