// The internal field-value element (type 4), placed by the record components inside their
// generated structure, one per shown field and direction:
//   mode 0 (edited values): wraps the incoming value as the edit record {field, pointer} and
//          sends its address on output 1;
//   mode 1 (shown values): takes a field record {field, format, value} and sends the address of
//          its value when the field is its own and the format is its own and one of bool,
//          Float, Integer, String.
// Values travel as pointers to value areas: a record whose format differs from the pin's
// would be read as the wrong type downstream, so a field record is forwarded only in the
// element's own format. Records of this library stand in its list of records in flight (with
// their format) while they are sent: an edit record sent in mode 0, for the record
// maintenance to check, and a field record a record component sends, the only kind mode 1
// reads.
//
// Stored record: the 28-byte block {"Version 01.0000", mode, field, format}, taken only whole.
#pragma once
#include <windows.h>

#include <cstdint>

#include "framework/ElemObject.h"

namespace tolq::db {

enum FieldValueMode : int32_t {
  kFieldValueEdit = 0,
  kFieldValueShow = 1,
};

// The element data a generating component gives the element (standard message 12).
struct FieldValueData {
  int32_t mode;
  int32_t field;
  int32_t format;
};
static_assert(sizeof(FieldValueData) == 12);

struct FieldValueBlock {
  char version[16];
  FieldValueData data;
};
static_assert(sizeof(FieldValueBlock) == 28 && offsetof(FieldValueBlock, data) == 16);

// What mode 1 receives: a field's value with its field number and format.
struct FieldRecordHead {
  int32_t field;
  int32_t format;
  // the value follows
};
static_assert(sizeof(FieldRecordHead) == 8);

// What mode 0 sends.
struct EditRecord {
  int32_t field;
  void* value;
};
static_assert(sizeof(EditRecord) == 8 && offsetof(EditRecord, value) == 4);

// A record of this library in the list of records in flight while it lives: made around the
// send of the record. Sends nest (a receiver may make another element send), so the list is
// a stack.
class RecordInFlight {
 public:
  RecordInFlight(const void* record, int32_t format);
  ~RecordInFlight();
  RecordInFlight(const RecordInFlight&) = delete;
  RecordInFlight& operator=(const RecordInFlight&) = delete;
  // False when memory ran out: the record is not in the list and must not be sent.
  bool Entered() const { return entered_; }

 private:
  const void* record_;
  bool entered_ = false;
};

// What stands in the list for the element data record of a display component while the
// engine delivers it during a commit (no value format).
inline constexpr int32_t kElementDataInFlight = -1;

// The format of a record while it is in flight; FORMAT_NONE for a record that is not.
int InFlightFormat(const void* record);
// The format of an edit record while a field-value element sends it; FORMAT_NONE for a record
// that is not in flight.
inline int EditRecordFormat(const EditRecord* record) { return InFlightFormat(record); }

class CFieldValueInternal : public CElemObject {
 public:
  static constexpr int kOutputValue = 1;

  CFieldValueInternal();

  HRESULT UnpackData() override;
  HRESULT PackData() override;
  void OnStandardMessage(BSTMESSAGE* msg) override;

  virtual void OnValue(void* data);
  // Input 2.
  void InValue(void* data) { OnValue(data); }

  const FieldValueData& Data() const { return block_.data; }

 private:
  FieldValueBlock block_;
};

}  // namespace tolq::db
