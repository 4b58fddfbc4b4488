// What the list field's tests put on its wires and read from its table: a String array value
// with its own storage, a cell's text as the table (or the field's table) shows it, a number
// that is none.
#pragma once
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "ListField.h"
#include "ListTable.h"
#include "ReptLibrary.h"

namespace tolq::rept::testing {

inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A String array value (sizes by dimension, texts row-major) with its own storage; `datum`
// points into it, so it is neither copied nor moved (an input takes its address).
struct Strings {
  Strings(std::vector<std::int32_t> dims, std::vector<const char*> texts) : sizes(std::move(dims)) {
    for (const char* t : texts)
      data.push_back({static_cast<std::int32_t>(std::strlen(t)), t});
    datum = {static_cast<std::int32_t>(sizes.size()), sizes.data(), data.data()};
  }
  Strings(const Strings&) = delete;
  Strings& operator=(const Strings&) = delete;
  const ArrayDatum& Datum() const { return datum; }

  std::vector<std::int32_t> sizes;
  std::vector<StringDatum> data;
  ArrayDatum datum;
};

// The text of a cell of the table, "<nichts>" where there is none.
inline std::string Shown(const ListTable& table, int row, int column) {
  const char* text = table.CellText(row, column);
  return text ? text : "<nichts>";
}
inline std::string Shown(const CListenfeld& field, int row, int column) { return Shown(field.Table(), row, column); }

}  // namespace tolq::rept::testing
