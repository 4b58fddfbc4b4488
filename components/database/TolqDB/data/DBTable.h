// The one open table (or command result) of a database connection: moves through its records,
// describes, reads and writes fields, adds and deletes records, counts them, keeps the fields
// a component shows and filters the records by the per-field filter texts users type.
//
// Also the small list types that the connection and the components share, and the record a
// field's value is handed out in.
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "DataPorts.h"
#include "Formats.h"

namespace tolq::db {

// Texts owned by the list, each at least one character long.
class TextList {
 public:
  TextList() = default;
  ~TextList() { Free(); }
  TextList(const TextList&) = delete;
  TextList& operator=(const TextList&) = delete;

  // Frees the old items and makes n empty ones (none for n <= 0); false when memory ran out.
  bool SetCount(int32_t n);
  // Copies a non-empty text into slot i; false for an index outside the list, a null or
  // empty text, or no memory.
  bool SetItem(int32_t i, const char* text);
  // The text of slot i, null for an index outside the list (or an empty slot).
  const char* GetItem(int32_t i) const;
  int32_t Count() const { return count_; }

 private:
  void Free();

  char** items_ = nullptr;
  int32_t count_ = 0;
};

struct FieldDescriptor {
  int32_t number = -1;
  char* name = nullptr;  // owned
  int32_t type = adEmpty;
  int32_t definedSize = -1;
  int32_t precision = -1;
  int32_t scale = -1;
};

class FieldDescriptorList {
 public:
  FieldDescriptorList() = default;
  ~FieldDescriptorList() { Free(); }
  FieldDescriptorList(const FieldDescriptorList&) = delete;
  FieldDescriptorList& operator=(const FieldDescriptorList&) = delete;

  // Frees the old descriptors and makes n fresh ones; true for n <= 0 (an empty list), false
  // when memory ran out.
  bool SetCount(int32_t n);
  // Fills descriptor i, copying a non-empty name; false for an index outside the list.
  bool SetItem(int32_t i, int32_t number, const char* name, int32_t type, int32_t size, int32_t precision,
               int32_t scale);
  const FieldDescriptor* GetItem(int32_t i) const;
  int32_t Count() const { return count_; }

 private:
  void Free();

  FieldDescriptor* items_ = nullptr;
  int32_t count_ = 0;
};

// A field's value in the layout of its format: the address of `value` is a value of the
// format (an int32 for bool and Integer, a double for Float, a String whose text the receiver
// frees with std::free).
struct FieldValueRecord {
  int32_t field;
  int32_t format;
  union {
    int32_t integer;
    double number;
    tolq::StringValue text;
    unsigned char bytes[8];
  } value;
};
static_assert(sizeof(FieldValueRecord) == 16);
static_assert(offsetof(FieldValueRecord, field) == 0 && offsetof(FieldValueRecord, format) == 4 &&
              offsetof(FieldValueRecord, value) == 8);

class DBTableInterface {
 public:
  virtual ~DBTableInterface() = default;
  virtual bool IsOpen() = 0;
  virtual bool MoveFirst() = 0;
  virtual bool MovePrevious() = 0;
  virtual bool MoveNext() = 0;
  virtual bool MoveLast() = 0;
  virtual bool Move(int32_t count) = 0;
  virtual void Close() = 0;
  virtual int32_t GetFieldCount() = 0;
  virtual bool GetFieldDescriptors(FieldDescriptorList* list) = 0;
  virtual const tolq::ArrayValue* GetFieldSelection() = 0;
  virtual void SetFieldSelection(const tolq::ArrayValue* selection) = 0;
  // A copy the caller clears.
  virtual VARIANT GetFieldValue(int32_t field) = 0;
  // A new text the caller frees with std::free.
  virtual bool GetFieldText(int32_t field, char** text) = 0;
  virtual bool GetFieldRecord(int32_t field, FieldValueRecord* record) = 0;
  // Clears `value`.
  virtual bool SetFieldValue(int32_t field, VARIANT value) = 0;
  virtual int32_t GetRecordCount() = 0;
  virtual bool IsFirst() = 0;
  virtual bool IsLast() = 0;
  virtual bool IsReadOnly() = 0;
  virtual bool SetFieldFilter(int32_t field, const char* text) = 0;
  virtual void ClearFilters() = 0;
  virtual void ApplyFilter(bool on) = 0;
  virtual bool AddNew() = 0;
  virtual bool DeleteRecord() = 0;
  virtual bool IsFieldSelected(int32_t field) = 0;
  // Writes the current record's pending change now instead of when the cursor leaves it;
  // a refused write leaves as DataError with the change still pending.
  virtual void UpdateRecord() = 0;
  // Forgets the current record's pending change (see RecordSetPort::CancelUpdate).
  virtual void CancelUpdate() = 0;
};

// Failures of the record set leave as DataError where the operation does not report them
// as its result; a filter text that cannot be read leaves as its eDBError code; running out
// of memory leaves as DBE_OUT_OF_MEMORY.
class DBTable : public DBTableInterface {
 public:
  DBTable();
  ~DBTable() override;
  DBTable(const DBTable&) = delete;
  DBTable& operator=(const DBTable&) = delete;

  bool IsOpen() override;
  bool MoveFirst() override;
  bool MovePrevious() override;
  bool MoveNext() override;
  bool MoveLast() override;
  bool Move(int32_t count) override;
  void Close() override;
  int32_t GetFieldCount() override;
  bool GetFieldDescriptors(FieldDescriptorList* list) override;
  const tolq::ArrayValue* GetFieldSelection() override { return &selection_; }
  void SetFieldSelection(const tolq::ArrayValue* selection) override;
  VARIANT GetFieldValue(int32_t field) override;
  bool GetFieldText(int32_t field, char** text) override;
  bool GetFieldRecord(int32_t field, FieldValueRecord* record) override;
  bool SetFieldValue(int32_t field, VARIANT value) override;
  int32_t GetRecordCount() override;
  bool IsFirst() override;
  bool IsLast() override;
  bool IsReadOnly() override;
  bool SetFieldFilter(int32_t field, const char* text) override;
  void ClearFilters() override;
  void ApplyFilter(bool on) override;
  bool AddNew() override;
  bool DeleteRecord() override;
  bool IsFieldSelected(int32_t field) override;

  // The record set this table works on from now on (the old one is closed first).
  void Attach(std::unique_ptr<RecordSetPort> recordSet);
  void UpdateRecord() override;
  void CancelUpdate() override;
  // The condition text the last ApplyFilter built, and the code of its last failure (0).
  const std::string& Condition() const { return condition_; }
  // The filter texts typed per field, as a one-dimensional String array value.
  const tolq::ArrayValue* FilterTexts() const { return &filterTexts_; }
  int32_t FilterError() const { return filterError_; }

  // The literal class of an ADO type for the filter parser (LiteralClass).
  static int32_t GetLiteralClass(int32_t adoType);
  // The format id a field of the ADO type gives its value in (FORMAT_NONE for none).
  static int32_t GetValueFormat(int32_t adoType);

 private:
  bool FieldInRange(int32_t field);
  void FreeFilterTexts();
  // Reads a field whose value is not NULL; false for NULL or a failure.
  bool ReadField(int32_t field, int32_t& type, Variant& value);

  std::unique_ptr<RecordSetPort> recordSet_;
  // The filter texts typed per field, as a one-dimensional String array value.
  int32_t filterCount_ = 0;
  std::vector<tolq::StringValue> filterEntries_;
  tolq::ArrayValue filterTexts_{1, &filterCount_, nullptr};
  // The field numbers a component shows, as a one-dimensional Integer array value.
  int32_t selectionCount_ = 0;
  std::vector<int32_t> selectionNumbers_;
  tolq::ArrayValue selection_{1, &selectionCount_, nullptr};
  std::string condition_;
  int32_t filterError_ = 0;
};

// A date text "d.m.yyyy" (one or two digits for day and month, four for the year) as its
// year, month and day; false (all three 0) for anything else.
bool ParseDateText(const char* text, int32_t* year, int32_t* month, int32_t* day);

}  // namespace tolq::db
