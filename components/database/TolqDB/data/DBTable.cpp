/*
 * Wraps one record set: moves its cursor, turns field values into text or typed records, writes
 * values back, and builds a filter from one text per field. Attach hands the record set in and
 * Close gives it up; filter texts and field selection belong to the table and outlive both.
 * Reported turns failures of the record set or of memory into false; where it is not used, a
 * failure can reach the caller as an exception. IsFirst, IsLast and GetRecordCount may find their
 * answer by moving the shared cursor and putting it back, so they are not passive queries.
 */
#include "DBTable.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "AnsiText.h"
#include "DBError.h"
#include "FilterParser.h"
#include "Guarded.h"
#include "NumberText.h"
#include "TextCopy.h"

namespace tolq::db {

namespace {

// Runs an operation whose failure is its result: false for a failure of the record set or
// of memory.
template <class Operation>
bool Reported(Operation operation) {
  // Only these two exception types end here; an eDBError, for one, passes on to the caller.
  try {
    return operation();
  } catch (const DataError&) {
    return false;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

// Copies when the type already fits and converts through VariantChangeType otherwise; the source
// is not changed. False when the value has no such form, as with the text "abc" for VT_R8.
bool Change(const Variant& value, VARTYPE type, Variant& out) {
  if (value.type() == type)
    return Variant::CopyFrom(value.get(), out);
  return SUCCEEDED(VariantChangeType(out.put(), const_cast<VARIANT*>(&value.get()), 0, type));
}

// Takes the last two digits and pads with a zero: 7 gives "07", 119 gives "19".
void TwoDigits(std::string& text, int value) {
  text += char('0' + value / 10 % 10);
  text += char('0' + value % 10);
}

// "dd.mm.yyyy" of a VARIANT date; false when it is no date.
bool DateText(const Variant& value, std::string& text) {
  Variant date;
  SYSTEMTIME time{};
  if (!Change(value, VT_DATE, date) || !VariantTimeToSystemTime(date.get().date, &time))
    return false;
  // Cleared only now, so a value that is no date leaves the caller's text as it was.
  text.clear();
  TwoDigits(text, time.wDay);
  text += '.';
  TwoDigits(text, time.wMonth);
  text += '.';
  // The year goes out in two halves: 1995 becomes 19 and 95.
  TwoDigits(text, time.wYear / 100);
  TwoDigits(text, time.wYear % 100);
  return true;
}

bool IsTextType(int32_t type) {
  // The range takes in adVarChar, adLongVarChar, adVarWChar and adLongVarWChar, whose codes follow
  // one another.
  return type == adChar || type == adWChar || (type >= adVarChar && type <= adLongVarWChar);
}

// Automation's mark for an argument left out. It sets a field that does not exist or could not be
// read apart from one that is there and holds NULL.
VARIANT Missing() {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_ERROR;
  v.scode = DISP_E_PARAMNOTFOUND;
  return v;
}

// Leading decimal digits as a number (0 for none).
int32_t Decimal(const char* begin, const char* end) {
  // Stops at the first character that is no digit, so "1a" gives 1. Keep the range short: there is
  // no overflow test, and ParseDateText passes at most four characters.
  int32_t value = 0;
  for (const char* p = begin; p < end && *p >= '0' && *p <= '9'; ++p)
    value = value * 10 + (*p - '0');
  return value;
}

}  // namespace

// --- TextList ---------------------------------------------------------------------------

void TextList::Free() {
  for (int32_t i = 0; i < count_; ++i)
    std::free(items_[i]);
  std::free(items_);
  items_ = nullptr;
  count_ = 0;
}

bool TextList::SetCount(int32_t n) {
  // The old texts go first, so the list is empty after a failed allocation as well as for n of 0
  // or less; only the latter counts as success.
  Free();
  if (n <= 0)
    return true;
  // calloc leaves each entry null, so Free can run over a partly filled list and GetItem gives
  // null for an entry not yet set.
  items_ = static_cast<char**>(std::calloc(std::size_t(n), sizeof(char*)));
  if (!items_)
    return false;
  count_ = n;
  return true;
}

bool TextList::SetItem(int32_t i, const char* text) {
  if (i < 0 || i >= count_ || !text || !*text)
    return false;
  // Copied before the old text is freed: running out of memory keeps the old entry, and the text
  // passed in may even be that entry.
  char* copy = CopyText(text);
  if (!copy)
    return false;
  std::free(items_[i]);
  items_[i] = copy;
  return true;
}

// The text stays the list's own; the pointer ends with the next successful SetItem on that entry,
// with SetCount or with Free.
const char* TextList::GetItem(int32_t i) const { return i >= 0 && i < count_ ? items_[i] : nullptr; }

// --- FieldDescriptorList ----------------------------------------------------------------

void FieldDescriptorList::Free() {
  // Two ways of allocating meet here: each name is released with free, the array with delete[].
  for (int32_t i = 0; i < count_; ++i)
    std::free(items_[i].name);
  delete[] items_;
  items_ = nullptr;
  count_ = 0;
}

bool FieldDescriptorList::SetCount(int32_t n) {
  Free();
  if (n <= 0)
    return true;
  items_ = new (std::nothrow) FieldDescriptor[n];
  if (!items_)
    return false;
  count_ = n;
  return true;
}

bool FieldDescriptorList::SetItem(int32_t i, int32_t number, const char* name, int32_t type, int32_t size,
                                  int32_t precision, int32_t scale) {
  if (i < 0 || i >= count_)
    return false;
  FieldDescriptor& d = items_[i];
  d.number = number;
  // A null or empty name leaves the entry's name alone, while the other values are overwritten.
  if (name && *name)
    AssignText(d.name, name);
  d.type = type;
  d.definedSize = size;
  d.precision = precision;
  d.scale = scale;
  return true;
}

const FieldDescriptor* FieldDescriptorList::GetItem(int32_t i) const {
  return i >= 0 && i < count_ ? &items_[i] : nullptr;
}

// --- DBTable ----------------------------------------------------------------------------

DBTable::DBTable() = default;

DBTable::~DBTable() {
  // An exception that left the destructor would end the program.
  try {
    Close();
  } catch (...) {
    // A pending change the store refused while the table goes away is lost.
  }
  FreeFilterTexts();
}

void DBTable::Attach(std::unique_ptr<RecordSetPort> recordSet) {
  // If closing the old record set throws, the member is already empty and the new one is dropped
  // with the parameter, so the table is left without either. Filter texts and selection carry over
  // to the new record set.
  Close();
  recordSet_ = std::move(recordSet);
}

bool DBTable::IsOpen() { return recordSet_ && recordSet_->IsOpen(); }

bool DBTable::MoveFirst() {
  // The comma gives the void call a result of true. Reported sits inside, so a failure of the
  // record set or of memory is already false when Guarded gets it.
  return IsOpen() && Guarded([&] { return Reported([&] { return recordSet_->MoveFirst(), true; }); });
}

bool DBTable::MovePrevious() {
  // Keeps the cursor from stepping off the front: on the first record the answer is false and the
  // cursor stays there.
  if (!IsOpen() || IsFirst())
    return false;
  return Guarded([&] { return Reported([&] { return recordSet_->MovePrevious(), true; }); });
}

bool DBTable::MoveNext() {
  if (!IsOpen() || IsLast())
    return false;
  return Guarded([&] { return Reported([&] { return recordSet_->MoveNext(), true; }); });
}

bool DBTable::MoveLast() {
  return IsOpen() && Guarded([&] { return Reported([&] { return recordSet_->MoveLast(), true; }); });
}

bool DBTable::Move(int32_t count) {
  // Unlike the single steps, the count is not checked against the ends; where too long a jump
  // lands is up to the record set.
  return IsOpen() && Guarded([&] { return Reported([&] { return recordSet_->Move(count), true; }); });
}

void DBTable::Close() {
  if (!recordSet_)
    return;
  // Taken out of the member first, so the table counts as closed even when Close throws; the local
  // destroys the record set on either path.
  std::unique_ptr<RecordSetPort> closing = std::move(recordSet_);
  Guarded([&] { closing->Close(); });
}

void DBTable::UpdateRecord() {
  if (IsOpen())
    Guarded([&] { recordSet_->Update(); });
}

void DBTable::CancelUpdate() {
  if (IsOpen())
    Guarded([&] { recordSet_->CancelUpdate(); });
}

// -1 marks a closed table, as opposed to an open one with 0 fields.
int32_t DBTable::GetFieldCount() { return IsOpen() ? recordSet_->FieldCount() : -1; }

bool DBTable::FieldInRange(int32_t field) { return IsOpen() && field >= 0 && field < recordSet_->FieldCount(); }

bool DBTable::GetFieldDescriptors(FieldDescriptorList* list) {
  if (!list || !recordSet_ || !recordSet_->IsOpen())
    return false;
  int32_t count = recordSet_->FieldCount();
  // Without fields the result is false and the caller's list keeps its contents, because SetCount
  // is not reached.
  if (count <= 0 || !list->SetCount(count))
    return false;
  for (int32_t i = 0; i < count; ++i) {
    const FieldInfo& field = recordSet_->Field(i);
    // -1 stays where a value does not apply: the size is given for the binary and character types
    // listed, precision and scale for adNumeric.
    int32_t size = -1, precision = -1, scale = -1;
    switch (field.type) {
      case adBinary:
      case adChar:
      case adWChar:
      case adVarChar:
      case adVarWChar: size = field.definedSize; break;
      case adNumeric:
        precision = field.precision;
        scale = field.scale;
        break;
      default: break;
    }
    list->SetItem(i, i, field.name.c_str(), field.type, size, precision, scale);
  }
  return true;
}

void DBTable::SetFieldSelection(const tolq::ArrayValue* selection) {
  if (!selection || !selection->elements || !selection->sizes || *selection->sizes <= 0) {
    // Without a usable selection there is no restriction: IsFieldSelected then answers true for
    // each field.
    selectionNumbers_.clear();
    selectionCount_ = 0;
    selection_.elements = nullptr;
    return;
  }
  try {
    const int32_t* numbers = static_cast<const int32_t*>(selection->elements);
    // Copied in full before the member changes, so the caller may free the array afterwards, and
    // it may even be the current selection.
    std::vector<int32_t> copy(numbers, numbers + *selection->sizes);
    selectionNumbers_ = std::move(copy);
    selectionCount_ = int32_t(selectionNumbers_.size());
    // Set after the move, since it points into the vector's storage.
    selection_.elements = selectionNumbers_.data();
  } catch (const std::bad_alloc&) {
    // The old selection stays.
  }
}

bool DBTable::IsFieldSelected(int32_t field) {
  if (selectionCount_ == 0)
    return true;
  for (int32_t number : selectionNumbers_) {
    if (number == field)
      return true;
  }
  return false;
}

VARIANT DBTable::GetFieldValue(int32_t field) {
  if (!FieldInRange(field))
    return Missing();
  try {
    // Release hands the VARIANT over; clearing it is up to the caller.
    return recordSet_->GetValue(field).Release();
  } catch (const DataError&) {
    return Missing();
  } catch (const std::bad_alloc&) {
    return Missing();
  }
}

// Catches nothing itself, so callers run it inside Reported. A NULL field gives false like a
// missing one, though type is filled in by then.
bool DBTable::ReadField(int32_t field, int32_t& type, Variant& value) {
  if (!FieldInRange(field))
    return false;
  type = recordSet_->Field(field).type;
  value = recordSet_->GetValue(field);
  return !value.IsNull();
}

bool DBTable::GetFieldText(int32_t field, char** text) {
  if (!text)
    return false;
  return Reported([&] {
    int32_t type = adEmpty;
    Variant value, converted;
    if (!ReadField(field, type, value))
      return false;
    std::string result;
    // Each group converts to one VARIANT type and formats from that. The caller's pointer is
    // written only after the switch, so a failed conversion leaves it alone. The copy belongs to
    // the caller and is released with free.
    switch (type) {
      case adSmallInt:
      case adTinyInt:
      case adUnsignedTinyInt:
      case adUnsignedSmallInt:
        if (!Change(value, VT_I2, converted))
          return false;
        result = FormatInteger(converted.get().iVal);
        break;
      case adInteger:
      case adUnsignedInt:
      case adBigInt:
      case adUnsignedBigInt:
        if (!Change(value, VT_I4, converted))
          return false;
        result = FormatInteger(converted.get().lVal);
        break;
      case adSingle:
        if (!Change(value, VT_R4, converted))
          return false;
        result = FormatFixed(double(converted.get().fltVal));
        break;
      case adDouble:
      case adCurrency:
      case adNumeric:
        if (!Change(value, VT_R8, converted))
          return false;
        result = FormatFixed(converted.get().dblVal);
        break;
      case adDate:
      case adDBDate:
      case adDBTimeStamp:
        if (!DateText(value, result))
          return false;
        break;
      case adBoolean:
        if (!Change(value, VT_BOOL, converted))
          return false;
        result = converted.get().boolVal ? "TRUE" : "FALSE";
        break;
      default:
        // An empty string counts as no text and gives the same false as NULL.
        if (!IsTextType(type) || !VariantToAnsi(value.get(), result) || result.empty())
          return false;
        break;
    }
    *text = CopyText(result);
    return *text != nullptr;
  });
}

bool DBTable::GetFieldRecord(int32_t field, FieldValueRecord* record) {
  if (!record)
    return false;
  return Reported([&] {
    int32_t type = adEmpty;
    Variant value, converted;
    if (!ReadField(field, type, value))
      return false;
    int32_t format = GetValueFormat(type);
    if (format == FORMAT_NONE)
      return false;
    // From here the record is filled piece by piece: field and format may be set although the
    // result is false, so use the value only after true.
    record->field = field;
    switch (format) {
      case FORMAT_INTEGER:
        record->format = FORMAT_INTEGER;
        if (!Change(value, VT_I4, converted))
          return false;
        record->value.integer = converted.get().lVal;
        return true;
      case FORMAT_FLOAT:
        record->format = FORMAT_FLOAT;
        if (!Change(value, VT_R8, converted))
          return false;
        record->value.number = converted.get().dblVal;
        return true;
      case FORMAT_BOOL:
        record->format = FORMAT_BOOL;
        if (!Change(value, VT_BOOL, converted))
          return false;
        // VARIANT_TRUE is -1; the record carries 1 instead.
        record->value.integer = converted.get().boolVal ? 1 : 0;
        return true;
      default: {
        record->format = FORMAT_STRING;
        // Emptied before the read, so a failure leaves no pointer from an earlier value behind.
        record->value.text = {0, nullptr};
        std::string text;
        // Dates travel as "dd.mm.yyyy" text, since FORMAT_STRING serves both classes.
        bool read = GetLiteralClass(type) == kDateClass ? DateText(value, text)
                    : IsTextType(type)                   ? VariantToAnsi(value.get(), text)
                                                         : false;
        if (!read || text.empty())
          return false;
        char* copy = CopyText(text);
        if (!copy)
          return false;
        record->value.text = {int32_t(text.size()), copy};
        return true;
      }
    }
  });
}

bool DBTable::SetFieldValue(int32_t field, VARIANT value) {
  // The value passes to its owner before the range test, so the caller has given it up even when
  // the field is refused.
  Variant owned = Variant::Adopt(value);
  if (!FieldInRange(field))
    return false;
  return Reported([&] { return recordSet_->PutValue(field, owned.get()), true; });
}

int32_t DBTable::GetRecordCount() {
  if (!IsOpen())
    return -1;
  return Guarded([&]() -> int32_t {
    RecordSetPort& rs = *recordSet_;
    int32_t count = rs.RecordCount();
    // -1 means the record set does not know its count; only then are the records counted by
    // walking.
    if (count != -1)
      return count;
    try {
      // Empty: one step back reaches a place where BOF and EOF both hold.
      bool empty;
      if (rs.Bof()) {
        empty = rs.Eof();
      } else {
        rs.MovePrevious();
        empty = rs.Bof() && rs.Eof();
        rs.MoveNext();
      }
      if (empty)
        return 0;
      // With bookmarks the place is saved, the records are counted from the front, and the place
      // is restored in one step.
      if (rs.Supports(adBookmark)) {
        int32_t bookmark = rs.Bookmark();
        rs.MoveFirst();
        count = 0;
        while (!rs.Eof()) {
          ++count;
          rs.MoveNext();
        }
        rs.SetBookmark(bookmark);
        return count;
      }
      // Without bookmarks the place is kept as the number of steps back to BOF. From the third
      // record back becomes 3; after the count, MoveFirst and back - 1 = 2 steps forward reach the
      // third record again.
      int32_t back = 0;
      while (!rs.Bof()) {
        rs.MovePrevious();
        ++back;
      }
      rs.MoveFirst();
      count = 0;
      while (!rs.Eof()) {
        // Deleted records can still turn up in the walk and are left out of the count.
        int32_t status = rs.Status();
        if (status != adRecDBDeleted && status != adRecDeleted)
          ++count;
        rs.MoveNext();
      }
      rs.MoveFirst();
      for (int32_t i = 0; i < back - 1; ++i)
        rs.MoveNext();
      return count;
    } catch (const DataError&) {
      return -1;
    }
  });
}

bool DBTable::IsFirst() {
  if (!recordSet_)
    return false;
  // Tries one step back and undoes it. On record 1 the step reaches BOF, MoveFirst returns to the
  // record, and the answer is true. On record 3 it goes to 2, MoveNext returns to 3, and the
  // answer is false. An empty record set is true at once through BOF.
  return Guarded([&] {
    RecordSetPort& rs = *recordSet_;
    if (rs.Bof())
      return true;
    try {
      rs.MovePrevious();
    } catch (const DataError&) {
      // A step back that fails counts as being at the front, so MovePrevious does not try it
      // again.
      return true;
    }
    if (rs.Bof()) {
      rs.MoveFirst();
      return true;
    }
    rs.MoveNext();
    return false;
  });
}

bool DBTable::IsLast() {
  if (!recordSet_)
    return false;
  // The mirror of IsFirst: one step forward, undone by MoveLast from EOF and by MovePrevious
  // otherwise. With a single record both tests are true.
  return Guarded([&] {
    RecordSetPort& rs = *recordSet_;
    if (rs.Eof())
      return true;
    try {
      rs.MoveNext();
    } catch (const DataError&) {
      return true;
    }
    if (rs.Eof()) {
      rs.MoveLast();
      return true;
    }
    rs.MovePrevious();
    return false;
  });
}

bool DBTable::IsReadOnly() {
  if (!IsOpen())
    return false;
  // One missing right is enough: a record set that can add and update but not delete is read-only.
  // A closed table answers false above, so that answer alone does not promise that writing works.
  return !(recordSet_->Supports(adAddNew) && recordSet_->Supports(adUpdate) && recordSet_->Supports(adDelete));
}

void DBTable::FreeFilterTexts() {
  // The entries hold bare pointers, so the texts must be freed before clear drops them.
  for (tolq::StringValue& entry : filterEntries_)
    std::free(entry.text);
  filterEntries_.clear();
  filterCount_ = 0;
  filterTexts_.elements = nullptr;
}

bool DBTable::SetFieldFilter(int32_t field, const char* text) {
  if (field < 0 || !text)
    return false;
  try {
    // Entries are indexed by field number and grown with some to spare: field 3 on an empty table
    // makes 13 entries, field 20 after that makes 25. New entries have length 0, which ApplyFilter
    // passes over.
    if (filterEntries_.empty())
      filterEntries_.resize(std::size_t(field) + 10, tolq::StringValue{0, nullptr});
    else if (field >= int32_t(filterEntries_.size()))
      filterEntries_.resize(std::size_t(field) + 5, tolq::StringValue{0, nullptr});
  } catch (const std::bad_alloc&) {
    return false;
  }
  filterCount_ = int32_t(filterEntries_.size());
  // Growing can move the vector's storage, so the pointer is renewed after each resize, before
  // anything else can fail.
  filterTexts_.elements = filterEntries_.data();
  char* copy = CopyText(text);
  if (!copy)
    return false;
  tolq::StringValue& entry = filterEntries_[field];
  std::free(entry.text);
  entry = {int32_t(std::strlen(copy)), copy};
  return true;
}

void DBTable::ClearFilters() {
  // Only the table's own texts go; a filter already set on the record set stays in force until
  // ApplyFilter(false).
  condition_.clear();
  FreeFilterTexts();
}

void DBTable::ApplyFilter(bool on) {
  if (!on) {
    // Switching off lifts the filter from the record set but keeps the stored texts.
    if (IsOpen())
      Guarded([&] { recordSet_->ClearFilter(); });
    return;
  }
  if (!IsOpen() || filterEntries_.empty())
    return;
  Guarded([&] {
    FieldDescriptorList descriptors;
    GetFieldDescriptors(&descriptors);
    // The smaller count rules, because the entries include spare ones: 13 entries over 4 fields
    // look at fields 0 to 3.
    int32_t fields = std::min(descriptors.Count(), int32_t(filterEntries_.size()));
    // Counts the fields with a text, which decides the form: a single piece stands bare, while P
    // and Q, starting from an empty condition, become (P) AND (Q).
    int32_t n = 0;
    for (int32_t i = 0; i < fields; ++i)
      n += filterEntries_[i].length > 0 ? 1 : 0;
    filterError_ = 0;
    // Built aside: on an error the condition and the record set's filter stay as they were.
    std::string condition = condition_;
    FilterCondition terms;
    for (int32_t i = 0; i < fields && filterError_ == 0; ++i) {
      const tolq::StringValue& entry = filterEntries_[i];
      const FieldDescriptor* descriptor = descriptors.GetItem(i);
      if (entry.length <= 0 || !descriptor)
        continue;
      CFilterParser parser;
      if (!parser.SetText(entry.text) || !parser.Parse(descriptor->name, GetLiteralClass(descriptor->type))) {
        // A failure for which the parser names no code is put down to memory.
        filterError_ = parser.error != 0 ? parser.error : DBE_OUT_OF_MEMORY;
        break;
      }
      const char* piece = parser.GetCondition();
      if (!piece)
        continue;
      if (condition.empty())
        condition = n <= 1 ? std::string(piece) : "(" + std::string(piece) + ") ";
      else if (n > 1)
        condition += " AND (" + std::string(piece) + ") ";
      terms.push_back(parser.GetTerms());
    }
    if (filterError_ != 0)
      throw eDBError(filterError_);
    // The record set comes first: if SetFilter throws, condition_ keeps its old text.
    recordSet_->SetFilter(terms);
    condition_ = std::move(condition);
  });
}

bool DBTable::AddNew() {
  if (!recordSet_)
    return false;
  // Both steps share one result, so false can come from adding or from the move to the end.
  return Reported([&] {
    recordSet_->AddNew();
    recordSet_->MoveLast();
    return true;
  });
}

bool DBTable::DeleteRecord() {
  if (!recordSet_)
    return false;
  return Guarded([&] {
    // Both places are asked before the deletion, because the tests step away from the record and
    // back, which needs the record to be there still.
    bool last = IsLast();
    bool first = IsFirst();
    try {
      recordSet_->Delete();
    } catch (const DataError&) {
      return false;
    }
    try {
      // Deleting at an end moves to the new record at that end; in the middle the cursor stays
      // where Delete leaves it. For the only record both moves are tried on an empty set, and a
      // DataError from them does not change the result.
      if (first)
        recordSet_->MoveFirst();
      if (last)
        recordSet_->MoveLast();
    } catch (const DataError&) {
      // The record is deleted; where the cursor went is the record set's business.
    }
    return true;
  });
}

int32_t DBTable::GetLiteralClass(int32_t adoType) {
  // Decides how ApplyFilter has a field's text parsed and, through GetValueFormat, how its value
  // is sent. adCurrency has no class here; GetValueFormat treats it on its own.
  switch (adoType) {
    case adSmallInt:
    case adInteger:
    case adTinyInt:
    case adUnsignedTinyInt:
    case adUnsignedSmallInt:
    case adUnsignedInt:
    case adBigInt:
    case adUnsignedBigInt: return kIntegerClass;
    case adSingle:
    case adDouble:
    case adNumeric: return kFloatClass;
    case adDate:
    case adDBDate:
    case adDBTimeStamp: return kDateClass;
    case adBSTR:
    case adChar:
    case adWChar:
    case adVarChar:
    case adLongVarChar:
    case adVarWChar:
    case adLongVarWChar: return kTextClass;
    case adBoolean: return kBooleanClass;
    default: return kNoClass;
  }
}

int32_t DBTable::GetValueFormat(int32_t adoType) {
  switch (GetLiteralClass(adoType)) {
    case kIntegerClass: return FORMAT_INTEGER;
    case kFloatClass: return FORMAT_FLOAT;
    case kDateClass:
    case kTextClass: return FORMAT_STRING;
    case kBooleanClass: return FORMAT_BOOL;
    // Currency is sent as a float although it has no literal class; other types without a class
    // have no format, and GetFieldRecord refuses them.
    default: return adoType == adCurrency ? FORMAT_FLOAT : FORMAT_NONE;
  }
}

bool ParseDateText(const char* text, int32_t* year, int32_t* month, int32_t* day) {
  int32_t y = 0, m = 0, d = 0;
  // Each way out passes through here, so the outputs asked for are set on failure too, to 0.
  auto done = [&](bool result) {
    if (year)
      *year = result ? y : 0;
    if (month)
      *month = result ? m : 0;
    if (day)
      *day = result ? d : 0;
    return result;
  };
  if (!text || !*text)
    return done(false);
  const char* first = std::strchr(text, '.');
  const char* second = first ? std::strchr(first + 1, '.') : nullptr;
  // Exactly two dots are required; a third one fails.
  if (!second || std::strchr(second + 1, '.'))
    return done(false);
  // A day or month part counts when it has one or two characters, and must then not be 0. A part
  // of another length is passed over and comes back as 0: ".3.2024" is true with day 0, month 3
  // and year 2024, while "0.3.2024" is false.
  bool dayTried = false, monthTried = false;
  if (first - text == 1 || first - text == 2) {
    d = Decimal(text, first);
    dayTried = true;
  }
  if (second - first - 1 == 1 || second - first - 1 == 2) {
    m = Decimal(first + 1, second);
    monthTried = true;
  }
  // The year needs exactly four characters, so "1.3.24" fails.
  if (std::strlen(second + 1) != 4)
    return done(false);
  y = Decimal(second + 1, second + 5);
  bool ok = y != 0 && !(dayTried && d == 0) && !(monthTried && m == 0);
  return done(ok);
}

}  // namespace tolq::db
