// The record maintenance (type 5, "Datensätze anzeigen und pflegen"): the record display with
// editing. Besides one output per shown field it has one input per shown field, whose edit
// element sends the value as an edit record {field, value} to the component, which keeps it
// in its edit buffer until the next save. Record commands add deleting a record, adding one
// and saving: before a save it pulses "Daten abfragen", so that the diagram sends the
// current edited values first (delivered at once, nested in the pulse), then writes what
// arrived into the current record. A write the database refuses goes out as an error record
// and the record is shown with what the database holds.
//
// Input 11 (own 9) takes the edit records; output 9 (own 8) sends whether the table cannot be
// changed, output 10 (own 9) the pulse.
//
// Stored records: this component's 24-byte header (the pins of its generated component),
// then the record display's record (its header, unchanged since construction, and the
// settings).
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "FieldValue.h"
#include "RecordDisplay.h"
#include "Variant.h"

namespace tolq::db {

class CDBPflegeDatensatz : public CDBAnzeigeDatensatz {
 public:
  enum Output { kOutputReadOnly = kOwnReadOnly + 1, kOutputQuery = kOwnQuery + 1 };

  CDBPflegeDatensatz();

  HRESULT UnpackData() override;
  HRESULT PackData() override;

  void OnOpened() override;
  void OnEditBufferSize(int32_t count) override;
  void OnClosed() override;
  // Takes the value of an edit record a field-value element of this library sends now into
  // the slot of its field, when the record's format is the field's value format now; anything
  // else is dropped.
  virtual void SetEditValue(const EditRecord* record);
  // Writes the filled slots into the current record and empties them. A refused write is sent
  // as an error record and the record keeps what the database holds; false then.
  bool Save();

  // Input 11.
  void InEditValue(void* data) { SetEditValue(static_cast<const EditRecord*>(data)); }

  // The edit buffer: one slot per shown field (none while closed).
  const std::vector<Variant>& EditBuffer() const { return editBuffer_; }

 protected:
  bool Move(int32_t command) override;

 private:
  RecordHeader ownHeader_ = NewRecordHeader();
  std::vector<Variant> editBuffer_;
};

// A date text "d.m.yyyy" (day and month of one or two digits, a year of four, none of them
// 0, a day the month has) as VT_DATE at 0:00; false for any other text.
bool DateFromText(const std::string& text, VARIANT& date);

}  // namespace tolq::db
