/*
 * Keeps a result's rows in memory and moves a cursor over visible_, the list of row indices that
 * pass the current filter. Every move goes through MoveTo, which first hands a pending change to
 * the StoreRow hook and then works out the target again, because the hook may call Reload. A
 * deleted row stays in rows_ with its status set, so the indices that serve as bookmarks hold
 * until the next Load or Reload. A filter is checked and converted once by Prepare, then tested
 * row by row through Passes and Holds whenever ShowRows rebuilds the list. Load must come first:
 * apart from Close, the cursor, value and filter calls throw kStateCursor on a closed set.
 */
#include "RowRecordSet.h"

#include <cmath>
#include <cstdlib>

#include "AnsiText.h"
#include "NumberText.h"

namespace tolq::db {

// PutValue converts each written value to this type; for VT_EMPTY it keeps the value in whatever
// type it came.
VARTYPE VariantTypeOf(int32_t adoType) {
  switch (adoType) {
    case adSmallInt: return VT_I2;
    case adInteger: return VT_I4;
    case adSingle: return VT_R4;
    case adDouble: return VT_R8;
    case adCurrency: return VT_CY;
    case adNumeric: return VT_DECIMAL;
    case adBoolean: return VT_BOOL;
    case adTinyInt: return VT_I1;
    case adUnsignedTinyInt: return VT_UI1;
    case adUnsignedSmallInt: return VT_UI2;
    case adUnsignedInt: return VT_UI4;
    case adBigInt: return VT_I8;
    case adUnsignedBigInt: return VT_UI8;
    case adDate:
    case adDBDate:
    case adDBTime:
    case adDBTimeStamp: return VT_DATE;
    case adBSTR:
    case adChar:
    case adWChar:
    case adVarChar:
    case adLongVarChar:
    case adVarWChar:
    case adLongVarWChar: return VT_BSTR;
    case adBinary:
    case adVarBinary:
    case adLongVarBinary: return VT_ARRAY | VT_UI1;
    default: return VT_EMPTY;
  }
}

namespace {

[[noreturn]] void Fail(const char* state) { throw DataError(state, 0, {}); }

}  // namespace

// Gathers the three numbers digit by digit and then checks them against the calendar. "29.2.2023"
// gives 29, 2, 2023; 2023 is no leap year, so February has 28 days and the text is refused. `date`
// is written only by the last step.
bool ReadFilterDate(const std::string& text, double& date) {
  int parts[3] = {0, 0, 0};
  int part = 0;
  bool digits = false;
  for (char c : text) {
    if (c == '.') {
      if (!digits || ++part > 2)
        return false;
      digits = false;
    } else if (c >= '0' && c <= '9') {
      parts[part] = parts[part] * 10 + (c - '0');
      digits = true;
      // Checked after each digit, so a long run of digits can neither overflow the int nor be cut
      // by the WORD casts below.
      if (parts[part] > 9999)
        return false;
    } else {
      return false;
    }
  }
  // Refuses "5.3", which has only one dot, and "5.3.", which has no digit after the last one.
  if (part != 2 || !digits)
    return false;
  SYSTEMTIME time{};
  time.wDay = WORD(parts[0]);
  time.wMonth = WORD(parts[1]);
  time.wYear = WORD(parts[2]);
  if (time.wYear < 100 || time.wMonth < 1 || time.wMonth > 12 || time.wDay < 1)
    return false;
  static const int kDays[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (time.wYear % 4 == 0 && time.wYear % 100 != 0) || time.wYear % 400 == 0;
  int days = time.wMonth == 2 && !leap ? 28 : kDays[time.wMonth - 1];
  if (time.wDay > days)
    return false;
  // The hours and smaller fields are zero, so the result is a whole number, which Holds relies on
  // when it compares it with a floored value.
  return SystemTimeToVariantTime(&time, &date) != 0;
}

namespace {

// `order` is negative, zero or positive, as a three-way comparison gives it. Like needs no case of
// its own, because Holds has already cut the value to the length of the wildcard's prefix.
bool Compare(FilterOperator op, int order) {
  switch (op) {
    case FilterOperator::Equal:
    case FilterOperator::Like: return order == 0;
    case FilterOperator::NotEqual: return order != 0;
    case FilterOperator::Less: return order < 0;
    case FilterOperator::LessEqual: return order <= 0;
    case FilterOperator::Greater: return order > 0;
    case FilterOperator::GreaterEqual: return order >= 0;
  }
  return false;
}

int Order(double a, double b) { return a < b ? -1 : a > b ? 1 : 0; }

bool Converted(const VARIANT& value, VARTYPE type, Variant& out) {
  return SUCCEEDED(VariantChangeType(out.put(), const_cast<VARIANT*>(&value), 0, type));
}

}  // namespace

void RowRecordSet::Load(std::vector<FieldInfo> fields, std::vector<Row> rows) {
  fields_ = std::move(fields);
  rows_ = std::move(rows);
  filtered_ = false;
  filter_.clear();
  open_ = true;
  ShowRows();
}

// The raised generation tells a Flush that is still running that its row index belongs to the old
// rows. When `current` is deleted or filtered out, the position ShowRows chose remains.
void RowRecordSet::Reload(std::vector<Row> rows, int32_t current) {
  rows_ = std::move(rows);
  ++generation_;
  ShowRows();
  for (int32_t p = 0; p < int32_t(visible_.size()); ++p) {
    if (visible_[p] == current) {
      position_ = p;
      return;
    }
  }
}

// Rows deleted after this call stay in visible_ until it runs again, which is why the cursor code
// asks Live for each position.
void RowRecordSet::ShowRows() {
  visible_.clear();
  for (int32_t r = 0; r < int32_t(rows_.size()); ++r) {
    if (rows_[r].status != adRecDeleted && (!filtered_ || Passes(rows_[r])))
      visible_.push_back(r);
  }
  position_ = FirstLive();
}

void RowRecordSet::RequireOpen() const {
  if (!open_)
    Fail(kStateCursor);
}

int32_t RowRecordSet::CurrentRow() const {
  return position_ >= 0 && position_ < int32_t(visible_.size()) ? visible_[position_] : -1;
}

void RowRecordSet::RequireCurrent() const {
  RequireOpen();
  if (CurrentRow() < 0)
    Fail(kStateCursor);
}

bool RowRecordSet::Live(int32_t position) const { return rows_[visible_[position]].status != adRecDeleted; }

// Skips deleted rows and stops at -1 or at the size. With three rows of which the middle one is
// deleted, a step forward from 0 gives 2, and the next gives 3, which is EOF.
int32_t RowRecordSet::Step(int32_t position, int direction) const {
  int32_t size = int32_t(visible_.size());
  int32_t p = position + direction;
  while (p >= 0 && p < size && !Live(p))
    p += direction;
  return p < 0 ? -1 : p >= size ? size : p;
}

int32_t RowRecordSet::FirstLive() const { return Step(-1, 1); }

// Without a live row this gives the EOF position, as FirstLive does, and not the -1 that Step
// returns.
int32_t RowRecordSet::LastLive() const {
  int32_t p = Step(int32_t(visible_.size()), -1);
  return p < 0 ? int32_t(visible_.size()) : p;
}

bool RowRecordSet::Bof() const {
  RequireOpen();
  return position_ < 0 || FirstLive() == int32_t(visible_.size());
}

bool RowRecordSet::Eof() const {
  RequireOpen();
  return position_ >= int32_t(visible_.size()) || FirstLive() == int32_t(visible_.size());
}

// If StoreRow throws, the lines after it do not run: the row stays pending with its new values and
// can be stored again or cancelled.
void RowRecordSet::Flush() {
  int32_t r = CurrentRow();
  if (r < 0 || !rows_[r].pending)
    return;
  int32_t generation = generation_;
  StoreRow(r);
  // After a Reload, `r` may name another row or none, and the new rows already carry their own
  // states.
  if (generation != generation_)
    return;
  Row& row = rows_[r];
  row.stored = row.values;
  row.changed.assign(row.values.size(), false);
  row.pending = false;
  row.status = adRecOK;
}

template <class Target>
void RowRecordSet::MoveTo(Target target) {
  // A target equal to the present position writes nothing, so MoveFirst on the first record leaves
  // its change pending.
  int32_t to = target();
  if (to != position_ && CurrentRow() >= 0 && rows_[CurrentRow()].pending) {
    Flush();
    to = target();
  }
  position_ = to;
}

void RowRecordSet::MoveFirst() {
  RequireOpen();
  MoveTo([this] { return FirstLive(); });
}

void RowRecordSet::MoveLast() {
  RequireOpen();
  MoveTo([this] { return LastLive(); });
}

void RowRecordSet::MoveNext() {
  if (Eof())
    Fail(kStateCursor);
  MoveTo([this] { return Step(position_, 1); });
}

void RowRecordSet::MovePrevious() {
  if (Bof())
    Fail(kStateCursor);
  MoveTo([this] { return Step(position_, -1); });
}

void RowRecordSet::Move(int32_t count) {
  RequireOpen();
  if (count == 0)
    return;
  if ((count < 0 && Bof()) || (count > 0 && Eof()))
    Fail(kStateCursor);
  MoveTo([this, count] {
    int direction = count < 0 ? -1 : 1;
    int32_t p = position_;
    // The 64-bit absolute value lets even the smallest int32_t be counted. The loop ends at BOF or
    // EOF, so going too far is no error in itself.
    for (int64_t i = 0; i < std::llabs(count); ++i) {
      p = Step(p, direction);
      if (p < 0 || p >= int32_t(visible_.size()))
        break;
    }
    return p;
  });
}

Variant RowRecordSet::GetValue(int32_t index) const {
  RequireCurrent();
  const Row& row = rows_[CurrentRow()];
  // After Delete the cursor still stands on the deleted row; its values cannot be read until the
  // cursor moves.
  if (row.status == adRecDeleted || index < 0 || index >= int32_t(fields_.size()))
    Fail(kStateCursor);
  return row.values[index];
}

void RowRecordSet::PutValue(int32_t index, const VARIANT& value) {
  RequireCurrent();
  Row& row = rows_[CurrentRow()];
  if (row.status == adRecDeleted || index < 0 || index >= int32_t(fields_.size()))
    Fail(kStateCursor);
  if (!Writable())
    Fail(kStateReadOnly);
  Variant stored;
  VARTYPE type = VariantTypeOf(fields_[index].type);
  // An empty VARIANT is stored as VT_NULL, so both ways of giving no value end up the same.
  if (value.vt == VT_NULL || value.vt == VT_EMPTY) {
    stored = Variant::Null();
  } else if (type == VT_EMPTY || value.vt == type) {
    if (!Variant::CopyFrom(value, stored))
      throw std::bad_alloc();
  } else if (!Converted(value, type, stored)) {
    // The conversion went into a local, so the row still has its old value and state when this is
    // thrown.
    throw DataError("22018", 0, {});
  }
  row.values[index] = std::move(stored);
  row.changed[index] = true;
  row.pending = true;
  // A new row keeps adRecNew, because StoreRow tells a row to insert from one to change by that
  // status.
  if (row.status != adRecNew)
    row.status = adRecModified;
}

int32_t RowRecordSet::RecordCount() const {
  RequireOpen();
  int32_t count = 0;
  for (int32_t p = 0; p < int32_t(visible_.size()); ++p)
    count += Live(p) ? 1 : 0;
  return count;
}

bool RowRecordSet::Supports(CursorOption option) const {
  return option == adBookmark || Writable();
}

// The bookmark is the index into rows_, not the cursor position, so it still names the same row
// after the filter changes.
int32_t RowRecordSet::Bookmark() const {
  RequireCurrent();
  return CurrentRow();
}

void RowRecordSet::SetBookmark(int32_t bookmark) {
  RequireOpen();
  auto find = [this, bookmark] {
    for (int32_t p = 0; p < int32_t(visible_.size()); ++p) {
      if (visible_[p] == bookmark && Live(p))
        return p;
    }
    // -2 means not found, since -1 already stands for BOF.
    return int32_t(-2);
  };
  if (find() == -2)
    Fail(kStateCursor);
  // A write that read the rows anew may have taken the bookmark's row away: then the cursor
  // stays where the write put it.
  MoveTo([&] {
    int32_t p = find();
    return p == -2 ? position_ : p;
  });
}

int32_t RowRecordSet::Status() const {
  RequireCurrent();
  return rows_[CurrentRow()].status;
}

// Changes no member, so a filter refused here leaves the old one in force.
std::vector<RowRecordSet::PreparedFilter> RowRecordSet::Prepare(const FilterCondition& condition) const {
  std::vector<PreparedFilter> prepared;
  for (const FieldFilter& field : condition) {
    PreparedFilter filter{FindField(field.field), {}};
    if (filter.field < 0)
      Fail(kStateBadFilter);
    for (const auto& alternative : field.alternatives) {
      std::vector<PreparedComparison> comparisons;
      for (const FilterComparison& c : alternative) {
        PreparedComparison p{c.op, c.literalClass, 0, {}, false};
        switch (c.literalClass) {
          case kIntegerClass:
          case kFloatClass:
            // The whole text must be read as a number; one with anything left over is refused.
            if (c.value.empty() || ParseNumber(c.value, &p.number) != c.value.size())
              Fail(kStateBadFilter);
            break;
          case kTextClass:
            p.text = c.value;
            // Only a star at the end is a wildcard: "M*" becomes the prefix "M", while "*M" is
            // compared as it stands.
            if (c.op == FilterOperator::Like && !p.text.empty() && p.text.back() == '*') {
              p.text.pop_back();
              p.wildcard = true;
            }
            break;
          case kDateClass:
            if (!ReadFilterDate(c.value, p.number))
              Fail(kStateBadFilter);
            break;
          case kBooleanClass:
            if (c.value != "TRUE" && c.value != "FALSE")
              Fail(kStateBadFilter);
            p.number = c.value == "TRUE" ? 1 : 0;
            break;
          default:
            Fail(kStateBadFilter);
        }
        comparisons.push_back(std::move(p));
      }
      filter.alternatives.push_back(std::move(comparisons));
    }
    prepared.push_back(std::move(filter));
  }
  return prepared;
}

// A value that cannot be converted to the literal's class fails the comparison whatever the
// operator, NotEqual included.
bool RowRecordSet::Holds(const VARIANT& value, const PreparedComparison& c) {
  Variant converted;
  switch (c.literalClass) {
    case kIntegerClass:
    case kFloatClass:
      return Converted(value, VT_R8, converted) && Compare(c.op, Order(converted.get().dblVal, c.number));
    case kDateClass:
      // The floor drops the time of day: 45000.75 counts as day 45000 and so equals that date.
      return Converted(value, VT_DATE, converted) &&
             Compare(c.op, Order(std::floor(converted.get().date), c.number));
    case kBooleanClass:
      return Converted(value, VT_BOOL, converted) &&
             Compare(c.op, Order(converted.get().boolVal ? 1 : 0, c.number));
    case kTextClass: {
      std::string text;
      if (!VariantToAnsi(value, text))
        return false;
      int length = int(text.size());
      // For "M*" only the first byte of "Meier" is compared; a value shorter than the prefix
      // cannot match.
      if (c.wildcard) {
        if (length < int(c.text.size()))
          return false;
        length = int(c.text.size());
      }
      // CompareStringA returns 1, 2 or 3, and taking away CSTR_EQUAL, which is 2, gives the -1, 0
      // or 1 that Compare expects.
      int order = CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, text.data(), length, c.text.data(),
                                 int(c.text.size())) - CSTR_EQUAL;
      return Compare(c.op, order);
    }
    default:
      return false;
  }
}

// Each filtered field must pass; a field passes when one of its alternatives has all its
// comparisons true. A null value fails its field, even for NotEqual.
bool RowRecordSet::Passes(const Row& row) const {
  for (const PreparedFilter& filter : filter_) {
    const VARIANT& value = row.values[filter.field].get();
    if (value.vt == VT_NULL || value.vt == VT_EMPTY)
      return false;
    bool any = false;
    for (const auto& alternative : filter.alternatives) {
      bool all = true;
      for (const PreparedComparison& c : alternative)
        all = all && Holds(value, c);
      if (all) {
        any = true;
        break;
      }
    }
    if (!any)
      return false;
  }
  return true;
}

void RowRecordSet::SetFilter(const FilterCondition& condition) {
  RequireOpen();
  // Prepared before the flush, so a bad filter neither writes the pending row nor replaces the old
  // filter.
  std::vector<PreparedFilter> prepared = Prepare(condition);
  Flush();
  filter_ = std::move(prepared);
  filtered_ = true;
  ShowRows();
}

void RowRecordSet::ClearFilter() {
  RequireOpen();
  Flush();
  filter_.clear();
  filtered_ = false;
  ShowRows();
}

void RowRecordSet::AddNew() {
  RequireOpen();
  if (!Writable())
    Fail(kStateReadOnly);
  Flush();
  Row row;
  row.values.assign(fields_.size(), Variant::Null());
  row.stored = row.values;
  row.changed.assign(fields_.size(), false);
  row.status = adRecNew;
  row.pending = true;
  rows_.push_back(std::move(row));
  // The new row is made visible without asking the filter, since its values are still null and
  // would fail it.
  visible_.push_back(int32_t(rows_.size()) - 1);
  position_ = int32_t(visible_.size()) - 1;
}

void RowRecordSet::Delete() {
  RequireCurrent();
  int32_t r = CurrentRow();
  if (rows_[r].status == adRecDeleted)
    Fail(kStateCursor);
  if (!Writable())
    Fail(kStateReadOnly);
  // A row that was never stored is dropped in memory alone. For others EraseRow comes first, so if
  // it throws the row keeps its status.
  bool neverStored = rows_[r].status == adRecNew;
  if (!neverStored)
    EraseRow(r);
  rows_[r].status = adRecDeleted;
  rows_[r].pending = false;
}

void RowRecordSet::Update() {
  RequireOpen();
  Flush();
}

void RowRecordSet::CancelUpdate() {
  RequireOpen();
  const int32_t r = CurrentRow();
  if (r < 0 || !rows_[r].pending)
    return;
  Row& row = rows_[r];
  row.pending = false;
  // A cancelled new row has no stored values to return to, so it is marked deleted and the cursor
  // goes to the last live row.
  if (row.status == adRecNew) {
    row.status = adRecDeleted;
    position_ = LastLive();
    return;
  }
  row.values = row.stored;
  row.changed.assign(row.values.size(), false);
  row.status = adRecOK;
}

void RowRecordSet::Close() {
  if (!open_)
    return;
  // The destructor empties the set even when the flush below throws, so the caller gets the error
  // and the set is closed all the same.
  struct Closing {
    RowRecordSet& set;
    ~Closing() {
      set.open_ = false;
      set.rows_.clear();
      set.visible_.clear();
      set.filter_.clear();
      set.filtered_ = false;
      set.position_ = -1;
    }
  } closing{*this};
  Flush();
}

int32_t RowRecordSet::FindField(const std::string& name) const {
  for (int32_t i = 0; i < int32_t(fields_.size()); ++i) {
    if (CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, fields_[i].name.data(), int(fields_[i].name.size()),
                       name.data(), int(name.size())) == CSTR_EQUAL)
      return i;
  }
  return -1;
}

}  // namespace tolq::db
