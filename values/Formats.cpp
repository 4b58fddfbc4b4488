/*
 * Maps a built-in format's number to its name, its inline size and its array element size in
 * bytes, answering null or 0 for numbers it does not cover.
 */
#include "Formats.h"

namespace tolq {

// Order matters: entry 0 names format 1, so moving a name renames formats.
const char* const kBuiltinFormatNames[kNamedBuiltinFormats] = {
    "bool",   "Float",  "Integer", "String",  "Impuls",  "FLOAT1",  "FLOAT2",  "FLOAT3", "FLOATx",
    "INT1",   "INT2",   "INT3",    "INTx",    "STRING1", "STRING2", "STRING3", "STRINGx",
};

const char* BuiltinFormatName(int format) {
  if (format < 1 || format > kNamedBuiltinFormats)
    return nullptr;
  return kBuiltinFormatNames[format - 1];
}

int BuiltinInlineSize(int format) {
  switch (format) {
    case FORMAT_BOOL:
    case FORMAT_INTEGER:
      return 4;
    case FORMAT_FLOAT:
      return 8;
    case FORMAT_STRING:
      return int(sizeof(StringValue));
    default:
      // Every array format has the same inline size, whatever its elements;
      // BuiltinArrayElementSize tells those apart.
      return IsBuiltinArrayFormat(format) ? int(sizeof(ArrayValue)) : 0;
  }
}

int BuiltinArrayElementSize(int format) {
  if (IsFloatArrayFormat(format))
    return 8;
  if (IsIntArrayFormat(format))
    return 4;
  if (IsStringArrayFormat(format))
    return int(sizeof(StringValue));
  return 0;
}

}  // namespace tolq
