// The record display (type 3, "Datensätze anzeigen"): reads a table or the result of a
// command through its own connection and shows one record at a time. It moves on record
// commands, finds a record by its row number or by the values of its shown fields, and sends
// each shown field's value to a field-value element inside its generated component, which
// puts it on an output of the field's format. Failures go out as error records.
//
// Confirming its property sheet rebuilds the generated component that holds it: caption,
// pins (the path input only for an MS Access file, the search input only when a shown field
// has a value format), one field-value element and output per such field, the wiring and
// the face.
//
// Inputs 0 reset, 1 standard, 2 GUI, then own 1-8: path, open, close, record command,
// search value, filter texts, user name, password. Outputs 0 standard, 1 GUI, then own 1-7:
// error record, field names, row count, at the first record, at the last record, empty flag,
// field records (to the field-value elements only).
//
// Stored record: the 24-byte header {"Version 01.0000", path input present, search input
// present, 2 reserved bytes, number of field outputs}, then the settings record
// (Properties.h); taken only when it begins with the version text.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "DBConnection.h"
#include "DBSheet.h"
#include "DisplayShared.h"
#include "framework/ElemObjectUI.h"
#include "FieldValue.h"
#include "Properties.h"

namespace tolq::db {

struct RecordHeader {
  char version[16];
  uint8_t pathInput;
  uint8_t searchInput;
  uint8_t reserved[2];
  int32_t fieldOutputs;
};
static_assert(sizeof(RecordHeader) == 24);
static_assert(offsetof(RecordHeader, pathInput) == 16 && offsetof(RecordHeader, searchInput) == 17 &&
              offsetof(RecordHeader, fieldOutputs) == 20);
// The header after construction: path input and search input present, one field output.
RecordHeader NewRecordHeader();
// Takes the bytes a stored header record holds into `header` (the flags as 0 or 1); what the
// record lacks stays.
void ReadRecordHeader(const BYTE* data, int length, RecordHeader& header);

// What a record component is to its user and what its generation adds to the record
// display's: an editable one gets a field input and an edit element per shown field (on its
// own input of edit records), the outputs "Tabelle schreibgeschützt" and "Daten abfragen",
// and four empty places on the left before the field inputs.
struct RecordKind {
  UINT name;
  UINT sheetCaption;
  UINT faceText;
  int faceRowHeight;
  bool editable;
};

// What a record command asks for.
enum RecordCommandCode : int32_t {
  kRecordFirst = 1,
  kRecordPrevious = 2,
  kRecordNext = 3,
  kRecordLast = 4,
  kRecordDelete = 5,
  kRecordNew = 6,
  kRecordShow = 7,
  kRecordSave = 8,
};

class CDBAnzeigeDatensatz : public CElemObjectUI, public CDatabaseSheet {
 public:
  enum Output {
    kOutputError = kOutputErrorRecord,
    kOutputFieldNames = 3,
    kOutputRowCount = 4,
    kOutputIsFirst = 5,
    kOutputIsLast = 6,
    kOutputEmpty = 7,
    kOutputFieldRecord = 8,
  };
  // Own inputs and outputs as the generation wires them.
  enum OwnInput { kOwnPath = 1, kOwnOpen, kOwnClose, kOwnCommand, kOwnSearch, kOwnFilters, kOwnUser, kOwnPassword };
  static constexpr int kOwnFieldRecord = 7;
  // The outputs before the field outputs.
  static constexpr int kFixedOutputs = 6;
  // What an editable record component adds: own output 8 the read-only flag, own output 9 the
  // pulse that asks for the edited values, own input 9 the edit records.
  enum EditPin { kOwnReadOnly = 8, kOwnQuery = 9, kOwnEditValue = 9 };
  static constexpr int kEditOutputs = 2;
  static constexpr int kEmptyEditPlaces = 4;

  CDBAnzeigeDatensatz();
  ~CDBAnzeigeDatensatz() override;

  HRESULT UnpackData() override;
  HRESULT PackData() override;
  void OnStandardMessage(BSTMESSAGE* msg) override;
  void OnGUIMessage(GUIMESSAGE* msg) override;

  virtual void SetPathInput(int32_t length, const char* text);
  virtual void Open();
  virtual void Close();
  virtual void RecordCommand(int32_t command);
  virtual void Search(void* value);
  virtual void SetFilterTexts(int32_t dimensions, const int32_t* sizes, const tolq::StringValue* elements);
  virtual void SetUserInput(int32_t length, const char* text);
  virtual void SetPasswordInput(int32_t length, const char* text);
  // What a component built on this one adds: after a table was opened, the number of shown
  // fields, after it was closed.
  virtual void OnOpened() {}
  // Moves (or changes the table) as the command says and shows the record; nothing without a
  // table.
  void MoveAndShow(int32_t command);
  virtual void OnEditBufferSize(int32_t) {}
  virtual void OnClosed() {}
  virtual std::string GetDisplayName();

  // Inputs 3-10.
  void InPath(void* data);
  void InOpen(void* data);
  void InClose(void* data);
  void InCommand(void* data);
  void InSearch(void* data);
  void InFilters(void* data);
  void InUser(void* data);
  void InPassword(void* data);

  // The property sheet over `parent`; once it has closed, regenerates when OK or Apply was
  // pressed (after Apply and Cancel with the restored settings).
  void ShowProperties(HWND parent);
  int OnApplyDialog(HWND page) override;
  void RestoreProperties() override;
  // Rebuilds the generated component from the settings; true when it was committed.
  bool Regenerate();

  // The header of the generated component's pins (the component's own state header).
  const RecordHeader& Header() const { return *stateHeader_; }
  // The record display's own header as it is stored (Header() for a record display).
  const RecordHeader& DisplayHeader() const { return header_; }
  CProperties& Settings() { return settings_; }
  bool HoldsTable() const { return table_ != nullptr; }

 protected:
  // A record component of the kind given whose pins `stateHeader` describes; the record
  // display's own header is then only stored and read with the state.
  CDBAnzeigeDatensatz(const RecordKind& kind, RecordHeader& stateHeader);
  // The step of a record command before the record is shown; false for a command without a
  // meaning here (nothing is shown).
  virtual bool Move(int32_t command);
  // Sends a number (an Integer or a bool) on an output.
  void SendNumber(int output, int32_t value);
  // Sends whether the current record is the first and the last.
  void ShowPosition();
  // Sends one field record per shown field whose value can be read.
  void ShowValues();
  DBTableInterface* Table() const { return table_; }
  DBConnection& Connection() { return connection_; }

 private:
  void OpenAndSend();
  // The steps of the regeneration between its frame's start and the element data.
  void BuildInside(Regeneration& generation, std::vector<FieldValueData>& elementData);
  // The format of the generated component's search input as the engine lists it (0 when
  // unknown).
  int SearchFormat();

  const RecordKind& kind_;
  DBConnection connection_;
  CProperties settings_;
  RecordHeader header_ = NewRecordHeader();
  RecordHeader* stateHeader_;
  DBTableInterface* table_ = nullptr;
  FilterTexts filters_;
  bool filterPending_ = false;
  int valueFormatDiagram_ = 0;
  bool sheetApplied_ = false;
  DisplayHost host_;
  DisplayRegistration registration_{stateHeader_, sizeof header_, &settings_};
};

}  // namespace tolq::db
