/*
 * Adds editing to the record display. Edited values are collected in a buffer with one slot per
 * shown field, and reach the table only on the save command. That command first sends a pulse,
 * during which SetEditValue fills the slots, and then Save writes them as one record update or
 * cancels it. The buffer is sized through OnEditBufferSize and emptied on closing, so values that
 * arrive without a matching slot are dropped.
 */
#include "RecordMaintenance.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "AnsiText.h"
#include "DBError.h"
#include "RecordSearch.h"
#include "TolqDBRes.h"
#include "framework/StateBuffer.h"
#include "engine/include/TolqEngine.h"

namespace tolq::db {

namespace {

const OBJ_PROC kMaintenanceInputs[] = {ToObjProc(&CDBPflegeDatensatz::InEditValue)};

const RecordKind kMaintenanceKind{IDS_MAINTENANCE_NAME, IDS_MAINTENANCE_SHEET_CAPTION, IDS_MAINTENANCE_FACE, 12,
                                  true};

constexpr int kYearDigits = 4;
constexpr int kMonths = 12;

// The digits of `text` as a number when there are between one and `most` of them.
bool DatePart(const std::string& text, size_t most, int& number) {
  // Signs and blanks fail too, and the length limit keeps the sum below from overflowing.
  if (text.empty() || text.size() > most ||
      !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  number = 0;
  for (char c : text)
    number = number * 10 + (c - '0');
  return true;
}

// The month must be 1 to 12, as it indexes the table. 2000 counts as a leap year, 1900 does not.
int DaysInMonth(int month, int year) {
  static constexpr int kDays[kMonths] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

}  // namespace

// Takes day.month.year with exactly two dots: "5.3.2024" splits at positions 1 and 3 into 5, 3 and
// "2024". Day and month may have one or two digits, the year needs four. `date` is left untouched
// on failure.
bool DateFromText(const std::string& text, VARIANT& date) {
  const size_t first = text.find('.');
  const size_t second = first == std::string::npos ? first : text.find('.', first + 1);
  if (second == std::string::npos || text.find('.', second + 1) != std::string::npos)
    return false;
  int day = 0, month = 0, year = 0;
  const std::string yearText = text.substr(second + 1);
  if (!DatePart(text.substr(0, first), 2, day) || !DatePart(text.substr(first + 1, second - first - 1), 2, month) ||
      yearText.size() != kYearDigits || !DatePart(yearText, kYearDigits, year))
    return false;
  // The month is checked before DaysInMonth uses it; 29.2.2023 fails here because that February
  // has 28 days.
  if (day == 0 || month == 0 || year == 0 || month > kMonths || day > DaysInMonth(month, year))
    return false;
  SYSTEMTIME time{};
  time.wYear = static_cast<WORD>(year);
  time.wMonth = static_cast<WORD>(month);
  time.wDay = static_cast<WORD>(day);
  double value = 0;
  if (!SystemTimeToVariantTime(&time, &value))
    return false;
  VariantInit(&date);
  date.vt = VT_DATE;
  date.date = value;
  return true;
}

// The base is constructed before ownHeader_, so its constructor may keep the reference but must
// not read through it.
CDBPflegeDatensatz::CDBPflegeDatensatz() : CDBAnzeigeDatensatz(kMaintenanceKind, ownHeader_) {
  UESet(kMaintenanceInputs, static_cast<int>(std::size(kMaintenanceInputs)));
}

void CDBPflegeDatensatz::OnOpened() {
  DBTableInterface* table = Table();
  const bool readOnly = !table || Connection().IsReadOnly() || table->IsReadOnly();
  SendNumber(kOutputReadOnly, readOnly ? 1 : 0);
}

void CDBPflegeDatensatz::OnEditBufferSize(int32_t count) {
  // Clearing first drops values left from an earlier table; resizing alone would keep them in the
  // leading slots.
  editBuffer_.clear();
  editBuffer_.resize(static_cast<size_t>(std::max(count, 0)));
}

void CDBPflegeDatensatz::OnClosed() { editBuffer_.clear(); }

// Needs an open table, since it is dereferenced before the command is looked at.
bool CDBPflegeDatensatz::Move(int32_t command) {
  DBTableInterface& table = *Table();
  switch (command) {
    case kRecordDelete:
      table.DeleteRecord();
      if (table.GetRecordCount() <= 0)
        SendNumber(kOutputEmpty, 1);
      return true;
    case kRecordNew: {
      // Counted before the new record is added, so the empty flag is withdrawn only when the table
      // had no records.
      const int32_t count = table.GetRecordCount();
      table.AddNew();
      if (count <= 0)
        SendNumber(kOutputEmpty, 0);
      return true;
    }
    case kRecordSave:
      // The diagram sends the edited values while the pulse is delivered.
      MessageFromElObj(kOutputQuery, ImpulsData(), IMPULS_SIZE);
      // What the diagram does during the pulse can also close the table, so it is fetched again
      // instead of using the reference from above.
      if (!Table())
        return false;
      // The result is not needed: after a failed save the record is still shown, with the values
      // it really holds.
      Save();
      return true;
    default: return CDBAnzeigeDatensatz::Move(command);
  }
}

void CDBPflegeDatensatz::SetEditValue(const EditRecord* record) {
  const int format = InFlightFormat(record);
  if (format == FORMAT_NONE || !Table())
    return;
  ReportingFailures(*this, [this] { return GetDisplayName(); }, [this, record, format] {
    DBTableInterface& table = *Table();
    if (!table.IsOpen() || !record->value)
      return;
    const std::vector<int32_t> shown = ShownFields(table);
    // The slot is the field's position among the shown fields, not its number: with fields 2, 5
    // and 7 shown, field 5 goes to slot 1.
    const auto slot = std::find(shown.begin(), shown.end(), record->field);
    if (slot == shown.end() || static_cast<size_t>(slot - shown.begin()) >= editBuffer_.size())
      return;
    const std::vector<ValueField> fields = ValueFields(table);
    const auto field = std::find_if(fields.begin(), fields.end(),
                                    [record](const ValueField& f) { return f.field == record->field; });
    // A value of another format than the field's now (the table changed since the
    // generation) is never read as the field's.
    if (field == fields.end() || field->format != format)
      return;
    Variant value;
    // Date fields in string format arrive as text and are converted here; text that is no valid
    // date leaves the slot as it was.
    if (format == FORMAT_STRING && DBTable::GetLiteralClass(field->adoType) == kDateClass) {
      tolq::StringValue text{0, nullptr};
      std::memcpy(&text, record->value, sizeof text);
      VARIANT date;
      if (!text.text || !DateFromText(std::string(RecordText(text)), date))
        return;
      value = Variant::Adopt(date);
    } else {
      value = FormatValue(*field, record->value);
    }
    // An empty value means "no edit" to Save, so it never replaces an earlier one.
    if (value.type() != VT_EMPTY)
      editBuffer_[static_cast<size_t>(slot - shown.begin())] = std::move(value);
  });
}

// True when the record was written or there was nothing to write.
bool CDBPflegeDatensatz::Save() {
  DBTableInterface* table = Table();
  if (!table || editBuffer_.empty())
    return true;
  const std::vector<int32_t> shown = ShownFields(*table);
  bool wrote = false, refused = false;
  for (size_t i = 0; i < editBuffer_.size(); ++i) {
    // Each slot is emptied as it is read, so an edit is tried once and a later save does not
    // repeat it, even after a failure.
    Variant value = std::move(editBuffer_[i]);
    editBuffer_[i] = Variant();
    if (value.type() == VT_EMPTY || i >= shown.size())
      continue;
    if (table->SetFieldValue(shown[i], value.Release()))
      wrote = true;
    else
      refused = true;
  }
  std::string driverText;
  // One refused field holds back the whole record: with two values set and one refused, the update
  // is skipped and the two are cancelled as well.
  if (wrote && !refused) {
    try {
      table->UpdateRecord();
      return true;
    } catch (const DataError& error) {
      driverText = GetErrorDescription(error);
    }
  }
  if (!refused && driverText.empty())
    return true;
  // Nothing of the record is written: it keeps what the database holds.
  table->CancelUpdate();
  SendErrorRecord(*this, DBE_DATA_LAYER, GetDisplayName(), driverText);
  return false;
}

HRESULT CDBPflegeDatensatz::PackData() {
  // The own header goes before the base's data, and UnpackData reads in the same order.
  WriteData(&ownHeader_, sizeof ownHeader_);
  return CDBAnzeigeDatensatz::PackData();
}

HRESULT CDBPflegeDatensatz::UnpackData() {
  const void* data = nullptr;
  int length = 0;
  GetDataPtr(&data, &length);
  // The length is checked before the version text is compared. Without a match the header keeps
  // its present values, and the base still unpacks its part.
  if (data && length >= tolq::kVersionTextSize && tolq::RecordReader(data, length).HasVersion(kDisplayVersion))
    ReadRecordHeader(static_cast<const BYTE*>(data), length, ownHeader_);
  return CDBAnzeigeDatensatz::UnpackData();
}

}  // namespace tolq::db
