// Value formats: the built-in format ids, the byte layout that values of every format share,
// and the description record of user formats.
//
// A value has an inline part and, for texts and arrays, out-of-line parts that the inline
// part points to. Ids up to FORMAT_LAST_BUILTIN are built in; every id above is a user
// format (a structure, union or array) described by the generation service.
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/include/TolqEngine.h"

// Description of a user format, filled by CGenInt::GetFormat and passed to
// CGenInt::CreateFormat. An array has three members: 3, 3 and the element format.
struct FormatDescriptionRecord {
  char* name;
  int32_t flags;       // FORMATFLAG_STRUCT, FORMATFLAG_UNION or FORMATFLAG_ARRAY
  int32_t dimensions;  // an array's dimension count, 0 for any number; otherwise 0
  int32_t memberCount;
  int32_t* members;
};
static_assert(sizeof(FormatDescriptionRecord) == 20);
static_assert(offsetof(FormatDescriptionRecord, name) == 0 &&
              offsetof(FormatDescriptionRecord, flags) == 4 &&
              offsetof(FormatDescriptionRecord, dimensions) == 8 &&
              offsetof(FormatDescriptionRecord, memberCount) == 12 &&
              offsetof(FormatDescriptionRecord, members) == 16);

namespace tolq {

// Inline part of a String: the length without the terminating zero, and the text.
struct StringValue {
  int32_t length;
  char* text;
};
static_assert(sizeof(StringValue) == 8);
static_assert(offsetof(StringValue, length) == 0 && offsetof(StringValue, text) == 4);

// Inline part of every array (FLOAT, INT, STRING arrays and arrays of a user format): the
// dimension count, the dimension sizes and the elements in row-major order.
struct ArrayValue {
  int32_t dimensionCount;
  int32_t* sizes;
  void* elements;
};
static_assert(sizeof(ArrayValue) == 12);
static_assert(offsetof(ArrayValue, dimensionCount) == 0 && offsetof(ArrayValue, sizes) == 4 &&
              offsetof(ArrayValue, elements) == 8);

// Only the array bit changes the layout of a user format; unions lie out like structures.
inline constexpr int32_t FORMATBIT_ARRAY = 0x2000;
// Index of the element format among an array description's members.
inline constexpr int ARRAY_ELEMENT_MEMBER = 2;

constexpr bool IsBuiltinFormat(int format) { return format <= FORMAT_LAST_BUILTIN; }
constexpr bool IsFloatArrayFormat(int format) {
  return format >= FORMAT_FLOAT1 && format <= FORMAT_FLOATX;
}
constexpr bool IsIntArrayFormat(int format) {
  return format >= FORMAT_INT1 && format <= FORMAT_INTX;
}
constexpr bool IsStringArrayFormat(int format) {
  return format >= FORMAT_STRING1 && format <= FORMAT_STRINGX;
}
constexpr bool IsBuiltinArrayFormat(int format) {
  return format >= FORMAT_FLOAT1 && format <= FORMAT_STRINGX;
}

// Bytes of the inline part of a built-in format (0 for pulses and formats 18 to 20).
int BuiltinInlineSize(int format);
// Bytes of one element of a FLOAT, INT or STRING array (a STRING element is its entry).
int BuiltinArrayElementSize(int format);

// The names shown to users of formats 1 to 17, indexed by id - 1.
inline constexpr int kNamedBuiltinFormats = 17;
extern const char* const kBuiltinFormatNames[kNamedBuiltinFormats];
// The name of a built-in format 1 to 17, else null.
const char* BuiltinFormatName(int format);

}  // namespace tolq
