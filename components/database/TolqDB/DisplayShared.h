// What the display components of the library share: their element data and the set of live
// ones, the error record they send, the texts they send as String arrays, their GUI messages,
// and the regeneration of the component that contains them.
//
// Each display component sits inside its generated component as element 2; the boundary is
// element 0. Its settings (CProperties) and state header come back to it through standard
// message 12, whose record {header, settings} the regeneration stored with the generation
// service; a record is taken only when it points at a live display component of this library.
#pragma once
#include <windows.h>
#include <oleauto.h>

#include <cstdint>
#include <functional>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "DBConnection.h"
#include "DBError.h"
#include "DBSheet.h"
#include "framework/ElemObjectUI.h"
#include "values/Formats.h"
#include "base/Handles.h"
#include "Properties.h"
#include "engine/include/TolqEngine.h"

namespace tolq::db {

inline constexpr char kDisplayVersion[] = "Version 01.0000";
// The display component's own id inside its generated component.
inline constexpr int kDisplayElementId = 2;
inline constexpr int kBoundaryElementId = 0;
// Own output of the error record.
inline constexpr int kOutputErrorRecord = 2;

// The element data of a display component: its state header and its settings.
struct DisplayElementData {
  const void* header;
  const CProperties* settings;
};
static_assert(sizeof(DisplayElementData) == 8);
static_assert(offsetof(DisplayElementData, header) == 0 && offsetof(DisplayElementData, settings) == 4);

// A display component alive: counted by the library (the pool is closed when the last goes)
// and known by its header and settings. Held as a member declared after the component's
// connection, so that the pool closes before the connection goes.
class DisplayRegistration {
 public:
  DisplayRegistration(const void* header, int headerSize, const CProperties* settings);
  ~DisplayRegistration();
  DisplayRegistration(const DisplayRegistration&) = delete;
  DisplayRegistration& operator=(const DisplayRegistration&) = delete;

 private:
  DisplayElementData self_;
};

// The element data that standard message 12's record holds, when it is the record a
// regeneration of this library has the engine deliver now and both its pointers are those of
// one live display component whose header has `headerSize` bytes; otherwise (a null record,
// any other record, whose length is unknown, other pointers, a header of another kind)
// nothing, and nothing of the record is read.
std::optional<DisplayElementData> LiveElementData(const void* record, int headerSize);

// A display component's name as it reports failures: "name (data source)", or the name alone
// without a data source.
std::string DisplayName(UINT nameId, const CProperties& settings);

// The values of the inputs: a String or an array message's value (zeros without one).
tolq::StringValue StringMessage(const void* data);
tolq::ArrayValue ArrayMessage(const void* data);
// Sets a run-time text of the settings (user, password, directory) from a String value; a
// null text or a length of 0 or less clears it.
void SetRuntimeText(bool (CProperties::*set)(const char*), CProperties& settings, const tolq::StringValue& value);

// The filter texts that arrived last, one per shown field (nullopt for a null text).
class FilterTexts {
 public:
  // Takes a copy of the elements counted by the first dimension size; none without elements,
  // with a size of 0 or less, or when the sender's memory does not hold every element the
  // size claims or the bytes of every text its length claims. At most CProperties::kMaxFields
  // are read, as a table shows no more fields.
  void Set(const int32_t* sizes, const tolq::StringValue* elements);
  bool Empty() const { return texts_.empty(); }
  // Clears the table's filters; with texts, gives the k-th shown field the k-th text and
  // applies them, or sends error 2000 when there are fewer texts than shown fields.
  void ApplyTo(CElemObject& self, DBTableInterface& table, const std::vector<int32_t>& shown,
               const std::string& source) const;

 private:
  std::vector<std::optional<std::string>> texts_;
};

// The numbers of the fields the table shows, in table order.
std::vector<int32_t> ShownFields(DBTableInterface& table);
// The steps of an Open up to the table: the connection configured from the settings unless it
// is connected, nothing more if it is, connected, the held table closed and the table opened
// with the settings' field selection. True when `table` is a newly opened table.
bool OpenSettingsTable(DBConnection& connection, const CProperties& settings, DBTableInterface*& table);
// Gives the table the settings' field selection (all fields without one).
void SelectSettingsFields(DBTableInterface& table, const CProperties& settings);
// Sends the names of the shown fields as a String array on `output`.
void SendFieldNames(CElemObject& self, int output, DBTableInterface& table);

// The state record of a display component: its header, then the settings record.
HRESULT WriteDisplayState(CElemObject& self, const void* header, int headerSize, const CProperties& settings);
// Reads the next state record when it begins with the version text: the settings after the
// header, and the record itself for the caller's header bytes (null data otherwise).
struct DisplayStateRecord {
  const BYTE* data = nullptr;
  int length = 0;
};
DisplayStateRecord ReadDisplayState(CElemObject& self, int headerSize, CProperties& settings);

// Sends an error record {code, source, text} on own output 2.
void SendErrorRecord(CElemObject& self, int32_t code, const std::string& source, const std::string& text);

// Runs `operation`; what the data layer throws goes out as an error record: a failure of the
// layer as code 100 with its description, an eDBError with its code, a shortage of memory as
// code 1. False when the operation did not end normally.
template <class Operation>
bool ReportingFailures(CElemObject& self, const std::function<std::string()>& source, Operation operation);

// Texts sent as one String array value ({dimension count, sizes, elements}): owns the texts
// (freed with std::free) and the arrays, until it goes.
class TextArray {
 public:
  TextArray() = default;
  ~TextArray() { Clear(); }
  TextArray(const TextArray&) = delete;
  TextArray& operator=(const TextArray&) = delete;

  // Takes `text` (may be null: sent as length 0 and a null pointer).
  void Add(char* text);
  // Copies `text` (null: length 0 and a null pointer).
  void AddCopy(const char* text);
  int32_t Count() const { return static_cast<int32_t>(elements_.size()); }
  // The value with one dimension of Count(), or with the dimensions {rows, columns}.
  tolq::ArrayValue* Value();
  tolq::ArrayValue* Value(int32_t rows, int32_t columns);
  void Clear();

 private:
  std::vector<tolq::StringValue> elements_;
  int32_t sizes_[2] = {};
  tolq::ArrayValue value_{};
};

// What the GUI messages tell a display component of where it is.
struct DisplayHost {
  int diagramId = 0;
  // GUI message 27 or 52: the record of the generated component; its first word is its id.
  const int* containerRecord = nullptr;
};

enum class DisplayRequest { kNone, kShowProperties };

// GUI messages 12 (the diagram id; asks for the container record with 26), 21 (the context
// menu for the own segment), 27 and 52 (the container record) and 30 (a menu command: the
// properties command is asked for).
DisplayRequest TakeDisplayGuiMessage(CElemObjectUI& self, const GUIMESSAGE* msg, DisplayHost& host);

// The database sheet of a display component over `parent` with the caption `captionId`; true
// when OK or Apply was pressed, which set `applied` (the component's OnApplyDialog sets it).
bool RunDisplaySheet(CDatabaseSheet& sheet, HWND parent, UINT captionId, bool& applied);

// A generation-service call that failed.
struct GenerationFailure {
  HRESULT code;
};

// Pin sides of the placement.
enum PinSide { kSideRight = 0, kSideLeft = 2, kSideTop = 3 };

// One rebuild of the generated component: the transaction opened on it, the calls of the
// generation service, the commit. Every failing call throws GenerationFailure; destroyed
// without a commit it cancels the transaction, so the component keeps its previous inside.
class Regeneration {
 public:
  Regeneration(int diagramId, int containerId);
  ~Regeneration();
  Regeneration(const Regeneration&) = delete;
  Regeneration& operator=(const Regeneration&) = delete;

  int Handle() const { return handle_; }
  void SetCaption(const std::string& caption);
  // Deletes the generated component's pins, from the counts the service reports down to 1.
  void DeleteAllPins();
  // The number of pins of a side; the following pins of that side go to its next place.
  void SetSideCount(PinSide side, int count);
  // Moves the side's placement on by one place without a pin there.
  void SkipPlace(PinSide side);
  int AddInput(int format, PinSide side);
  int AddOutput(int format, PinSide side);
  void NameInput(int pin, const std::string& name);
  void NameOutput(int pin, const std::string& name);
  // A structure format of the given member formats.
  int DefineStructFormat(const std::string& name, const std::vector<int>& members);
  void Connect(int fromElement, int fromPin, int toElement, int toPin);
  // An internal element from an element file; 0 when the file did not load.
  int LoadElement(const std::string& path);
  void SetElementData(int element, const void* record);
  void SetFace(HBITMAP face);
  void Commit();

 private:
  void Check(HRESULT result);
  // Cancels the begun transaction (once).
  void Cancel();

  tolq::ComPtr<GenerationService> service_;
  tolq::ComPtr<GenerationTransaction> transaction_;
  tolq::ComPtr<PinPlacement> placement_;
  int diagramId_;
  int containerId_;
  int handle_ = 0;
  bool committed_ = false;
};

// The regeneration of a display component in its frame: asks for the container record (GUI
// message 26), opens the transaction on the container, runs `steps`, stores the element data
// {header, settings} for element 2 and commits. Without a container record nothing happens.
// A failure cancels the transaction and shows the database error box (code 100; 1 when
// memory ran out). True when the generation was committed.
bool Regenerate(CElemObjectUI& self, DisplayHost& host, const DisplayElementData& data,
                const std::function<void(Regeneration&)>& steps);

// The structure format of the error record ("Format für Fehlerinformationen": Integer,
// String, String). Defined first in every regeneration, so that it is the diagram's first
// structure format, the one the error-info component's input takes.
int DefineErrorFormat(Regeneration& generation);

// ---- template ------------------------------------------------------------------------------
template <class Operation>
bool ReportingFailures(CElemObject& self, const std::function<std::string()>& source, Operation operation) {
  int32_t code = 0;
  std::string text;
  try {
    operation();
    return true;
  } catch (const DataError& error) {
    code = DBE_DATA_LAYER;
    try {
      text = GetErrorDescription(error);
    } catch (const std::bad_alloc&) {
    }
  } catch (eDBError error) {
    code = error;
  } catch (const std::bad_alloc&) {
    code = DBE_OUT_OF_MEMORY;
  }
  std::string name;
  try {
    name = source();
  } catch (const std::bad_alloc&) {
  }
  SendErrorRecord(self, code, name, text);
  return false;
}

}  // namespace tolq::db
