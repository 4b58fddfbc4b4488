/*
 * Compares table records with a structured search value. ValueFields fixes the list of compared
 * fields; the same list in the same order must then go to ReadSearchValue, which checks the
 * incoming layout against it and turns the members into VARIANTs, and to RecordMatches, which
 * tests the table's current record. Fields and values are paired by position alone. Moving from
 * record to record is left to the caller.
 */
#include "RecordSearch.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "AnsiText.h"
#include "DBError.h"
#include "values/Formats.h"
#include "values/MemoryBlock.h"

namespace tolq::db {

namespace {

constexpr int32_t kAdoSingle = 4;
constexpr VARIANT_BOOL kVariantTrue = -1;

// The member list of CMemoryBlock, freed with the layout.
struct MemberList {
  void** members = nullptr;
  ~MemberList() { std::free(members); }
};

// Both values must already have the same type, as only a.vt is looked at; RecordMatches converts
// the held value first. A type not listed here never matches.
bool SameValue(const VARIANT& a, const VARIANT& b) {
  switch (a.vt) {
    case VT_BOOL: return (a.boolVal != 0) == (b.boolVal != 0);
    case VT_I4: return a.lVal == b.lVal;
    case VT_R4: return a.fltVal == b.fltVal;
    case VT_R8: return a.dblVal == b.dblVal;
    case VT_BSTR: {
      const UINT length = SysStringByteLen(a.bstrVal);
      // A null BSTR has byte length 0, so it equals an empty text and memcmp never gets a null
      // pointer.
      return length == SysStringByteLen(b.bstrVal) && (length == 0 || std::memcmp(a.bstrVal, b.bstrVal, length) == 0);
    }
    default: return false;
  }
}

}  // namespace

Variant FormatValue(const ValueField& field, const void* member) {
  Variant value;
  switch (field.format) {
    case FORMAT_BOOL: {
      int32_t flag = 0;
      std::memcpy(&flag, member, sizeof flag);
      VARIANT* v = value.put();
      v->vt = VT_BOOL;
      v->boolVal = flag == 1 ? kVariantTrue : 0;
      break;
    }
    case FORMAT_FLOAT: {
      double number = 0;
      std::memcpy(&number, member, sizeof number);
      VARIANT* v = value.put();
      // Single-precision fields are compared as floats: 0.1 held in single precision widens to
      // about 0.1000000015, which would not equal a search value of 0.1 kept as VT_R8.
      if (field.adoType == kAdoSingle) {
        v->vt = VT_R4;
        v->fltVal = static_cast<float>(number);
      } else {
        v->vt = VT_R8;
        v->dblVal = number;
      }
      break;
    }
    case FORMAT_INTEGER: {
      VARIANT* v = value.put();
      v->vt = VT_I4;
      std::memcpy(&v->lVal, member, sizeof v->lVal);
      break;
    }
    case FORMAT_STRING: {
      tolq::StringValue text{0, nullptr};
      std::memcpy(&text, member, sizeof text);
      if (text.text) {
        VARIANT v = AnsiToVariant(RecordText(text));
        value = Variant::Adopt(v);
      }
      break;
    }
    default:
      break;
  }
  return value;
}

std::vector<ValueField> ValueFields(DBTableInterface& table) {
  std::vector<ValueField> fields;
  FieldDescriptorList descriptors;
  if (!table.GetFieldDescriptors(&descriptors))
    return fields;
  const int32_t count = table.GetFieldCount();
  for (int32_t field = 0; field < count; ++field) {
    const FieldDescriptor* descriptor = descriptors.GetItem(field);
    if (!descriptor || !table.IsFieldSelected(field))
      continue;
    const int32_t format = DBTable::GetValueFormat(descriptor->type);
    if (format != FORMAT_NONE)
      fields.push_back({field, format, descriptor->type, descriptor->name ? descriptor->name : ""});
  }
  return fields;
}

bool ReadSearchValue(void* value, int context, int format, const std::vector<ValueField>& fields,
                     SearchValue& search) {
  if (!value || format < FORMAT_USER_FIRST)
    return false;
  CMemoryBlock layout(value, context, 1);
  FormatDescriptionRecord description{};
  // Member 0 is the row number, so two compared fields need three members, and field k is checked
  // against member k + 1.
  if (!layout.GetFormat(context, format, &description) || !description.members ||
      description.memberCount != static_cast<int32_t>(fields.size()) + 1 || description.members[0] != FORMAT_INTEGER)
    return false;
  for (size_t k = 0; k < fields.size(); ++k)
    if (description.members[k + 1] != fields[k].format)
      return false;
  MemberList list;
  if (!layout.Build(format, nullptr) || !layout.ListComponentPointers(&list.members) || !list.members)
    return false;
  for (size_t k = 0; k <= fields.size(); ++k)
    if (!list.members[k])
      return false;
  // search is written only from here on, after the layout checks have passed, so a rejected value
  // leaves it as it was.
  std::memcpy(&search.row, list.members[0], sizeof search.row);
  search.values.clear();
  for (size_t k = 0; k < fields.size(); ++k)
    search.values.push_back(FormatValue(fields[k], list.members[k + 1]));
  return true;
}

bool RecordMatches(DBTableInterface& table, const std::vector<ValueField>& fields, const std::vector<Variant>& values) {
  for (size_t k = 0; k < fields.size() && k < values.size(); ++k) {
    const VARIANT& wanted = values[k].get();
    // An empty wanted value puts no condition on its field; a search with only empty values
    // therefore matches.
    if (wanted.vt == VT_EMPTY)
      continue;
    VARIANT read = table.GetFieldValue(fields[k].field);
    Variant held = Variant::Adopt(read);
    Variant converted;
    // The held value takes the wanted type, so a VT_I2 of 5 can equal a VT_I4 of 5.
    if (held.IsNull() ||
        FAILED(VariantChangeType(converted.put(), const_cast<VARIANT*>(&held.get()), 0, wanted.vt)) ||
        !SameValue(wanted, converted.get()))
      return false;
  }
  return true;
}

}  // namespace tolq::db
