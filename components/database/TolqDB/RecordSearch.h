// Finding a record by the values of its fields: the fields a search compares, the search
// value read into VARIANTs, and the comparison of a record with them.
//
// A search value is a structure {Integer row number, then one member per compared field in
// that field's value format}, as the record display's generation defines its format.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "DBTable.h"
#include "Variant.h"

namespace tolq::db {

// A shown field that has a value format, in table order.
struct ValueField {
  int32_t field;
  int32_t format;
  int32_t adoType;
  std::string name;
};
// The shown fields of the table that have a value format (none when the table cannot
// describe them).
std::vector<ValueField> ValueFields(DBTableInterface& table);

// A value in the field's value format as a VARIANT: bool as VT_BOOL (true for an int32 of
// 1), Float as VT_R4 for a single-precision field and VT_R8 otherwise, Integer as VT_I4, a
// String with text as VT_BSTR; empty for a String without text.
Variant FormatValue(const ValueField& field, const void* value);

// The search value read: the row number and one VARIANT per compared field (empty where the
// member gave no value: a String without text).
struct SearchValue {
  int32_t row = 0;
  std::vector<Variant> values;
};

// Reads `value` of the structure format `format` of the diagram `context`. False (and
// nothing read) when the format is not {Integer, the fields' value formats in order}: a
// value laid out for other fields is never read as these.
bool ReadSearchValue(void* value, int context, int format, const std::vector<ValueField>& fields,
                     SearchValue& search);

// True when every field with a search value holds that value: the field's value is
// converted to the search value's type and compared (texts by their bytes, numbers by their
// value). A NULL field or one that cannot be converted does not match.
bool RecordMatches(DBTableInterface& table, const std::vector<ValueField>& fields, const std::vector<Variant>& values);

}  // namespace tolq::db
