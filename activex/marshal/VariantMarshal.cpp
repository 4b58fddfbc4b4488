/*
 * Converts between automation VARIANTs and packed data blocks, in which the items of a member's
 * parameters follow one another without padding. FindVariantTypeEntry turns a parameter's type
 * code and modifier into a table row, and that row's code picks the item's format and its width
 * from ItemSize. For a method, ArgumentsFromData builds the arguments from the input block; after
 * the call ByRefArgumentsToData updates that block and ResultToData packs the output. For an
 * event, EventParamsToData packs the arguments and WriteBackByRef returns the handler's values
 * through the references. The sizing, packing, reading and freeing functions must skip the same
 * parameters in the same order, or offsets drift apart. Blocks, texts and arrays live on the C
 * run-time heap, while strings inside VARIANTs are BSTRs.
 */
#include "VariantMarshal.h"

#include <oleauto.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

#include "base/NumberText.h"

namespace tolq::ax {

// FindVariantTypeEntry looks rows up by the first column, which is the sum of two kAddend values.
// A sum without a row, such as 0x2003 for a safe array of long, has no item format. The first row
// has code 0, so void is found but takes no room in a block. 0x8000 is VT_BYREF added twice, a
// pointer to a pointer.
const VariantTypeEntry VariantTypeTable[kVariantTypeCount] = {
    {0x0000, 0, "", "void", "", "", 0},
    {VT_UI1, 3, "bVal", "unsigned char", "int", "0", 4},
    {VT_I2, 3, "iVal", "short", "int", "0", 4},
    {VT_I4, 3, "lVal", "long", "int", "0", 4},
    {VT_R4, 2, "fltVal", "float", "float", "0.0", 8},
    {VT_R8, 2, "dblVal", "double", "float", "0.0", 8},
    {VT_BOOL, 1, "boolVal", "VARIANT_BOOL", "BOOL", "FALSE", 4},
    {VT_VARIANT, 3, "", "VARIANT", "int", "NULL", 4},
    {VT_ERROR, 3, "scode", "SCODE", "int", "0", 4},
    {VT_CY, 2, "cyVal", "CY", "float", "0.0", 8},
    {VT_DATE, 2, "date", "DATE", "float", "0.0", 8},
    {VT_BSTR, 4, "bstrVal", "char*", "STRING", "NULL", 8},
    {VT_UNKNOWN, 3, "punkVal", "IUnknown*", "int", "NULL", 4},
    {VT_DISPATCH, 3, "pdispVal", "IDispatch*", "int", "NULL", 4},
    {VT_ARRAY, 3, "parray", "SAFEARRAY", "int", "0", 4},
    {VT_I1, 3, "cVal", "CHAR", "int", "0", 4},
    {VT_UI2, 3, "uiVal", "USHORT", "int", "0", 4},
    {VT_UI4, 3, "ulVal", "ULONG", "int", "0", 4},
    {VT_INT, 3, "intVal", "INT", "int", "0", 4},
    {VT_UINT, 3, "uintVal", "UINT", "int", "0", 4},
    {VT_BYREF, 3, "byref", "PVOID", "int", "NULL", 4},
    {VT_BYREF | VT_UI1, 10, "pbVal", "unsigned char*", "int", "NULL", 4},
    {VT_BYREF | VT_I2, 10, "piVal", "short*", "int", "NULL", 4},
    {VT_BYREF | VT_I4, 10, "plVal", "long*", "int", "NULL", 4},
    {VT_BYREF | VT_R4, 6, "pfltVal", "float*", "int", "NULL", 4},
    {VT_BYREF | VT_R8, 6, "pdblVal", "double*", "int", "NULL", 4},
    {VT_BYREF | VT_BOOL, 10, "pboolVal", "VARIANT_BOOL*", "int", "NULL", 4},
    {VT_BYREF | VT_ERROR, 10, "pscode", "SCODE*", "int", "NULL", 4},
    {VT_BYREF | VT_CY, 10, "pcyVal", "CY*", "int", "NULL", 4},
    {VT_BYREF | VT_DATE, 3, "pdate", "DATE*", "int", "NULL", 4},
    {VT_BYREF | VT_BSTR, 3, "pbstrVal", "char**", "int", "NULL", 4},
    {VT_BYREF | VT_UNKNOWN, 3, "ppunkVal", "IUnknown**", "int", "NULL", 4},
    {VT_BYREF | VT_DISPATCH, 3, "ppdispVal", "IDispatch**", "int", "NULL", 4},
    {VT_BYREF | VT_ARRAY, 3, "pparray", "SAFEARRAY*", "int", "NULL", 4},
    {VT_BYREF | VT_VARIANT, 3, "pvarVal", "VARIANT*", "int", "NULL", 4},
    {VT_BYREF | VT_VOID, 3, "byref", "PVOID", "int", "NULL", 4},
    {VT_BYREF | VT_DECIMAL, 3, "pdecVal", "DECIMAL*", "int", "NULL", 4},
    {VT_BYREF | VT_I1, 3, "pcVal", "CHAR*", "int", "NULL", 4},
    {VT_BYREF | VT_UI2, 3, "puiVal", "USHORT*", "int", "NULL", 4},
    {VT_BYREF | VT_UI4, 3, "pulVal", "ULONG*", "int", "NULL", 4},
    {VT_BYREF | VT_INT, 3, "pintVal", "INT*", "int", "NULL", 4},
    {VT_BYREF | VT_UINT, 3, "puintVal", "UINT*", "int", "NULL", 4},
    {0x8000, 3, "ppdispVal", "IDispatch**", "int", "NULL", 4},
};

namespace {

// Highest code kAddend has a value for; FindVariantTypeEntry checks both of its codes against it
// before it indexes the table.
constexpr int kTypeCodeLimit = 31;
// VT_USERDEFINED and, below, VT_PTR as they appear in a type description; together they are the
// one pair that is not looked up by its sum.
constexpr int kUserDefined = 29;
constexpr int kPointer = 26;

// What each type-description code adds to the lookup key.
constexpr VARTYPE kAddend[kTypeCodeLimit + 1] = {
    0,          0,          2,          3,       4,       5,       6,      7,
    8,          9,          10,         11,      12,      13,      VT_BSTR, 0,
    16,         17,         18,         19,      VT_INT,  VT_INT,  VT_INT, 23,
    0,          VT_ERROR,   VT_BYREF,   VT_ARRAY, VT_ARRAY, VT_UNKNOWN, VT_BSTR, VT_BSTR,
};

// The largest element count of an array item this code reads or frees.
constexpr long long kArrayElementLimit = 1 << 24;

// Null when the type has no row. CodeOf turns that into kCodeNone, so callers that only need the
// format can test for a code above 0.
const VariantTypeEntry* EntryOf(const OcxParamEntry& p) { return FindVariantTypeEntry(p.vt, p.modifier); }
int CodeOf(const OcxParamEntry& p) {
  const VariantTypeEntry* e = EntryOf(p);
  return e ? e->code : kCodeNone;
}
// The three range tests rely on the order of the array codes: the float arrays first, then the
// integer arrays from kCodeInt1, then the string arrays from kCodeString1 to kCodeLastArray. A new
// array code has to go inside its own range.
bool IsArrayCode(int code) { return code >= kCodeFloat1 && code <= kCodeLastArray; }
bool IsFloatArray(int code) { return code >= kCodeFloat1 && code < kCodeInt1; }
bool IsStringArray(int code) { return code >= kCodeString1 && code <= kCodeLastArray; }

// Reads the item at offset when the whole item lies inside the block.
const BYTE* ItemAt(const void* block, std::size_t blockSize, std::size_t offset, std::size_t size) {
  // The remaining room is compared by subtraction because offset + size could wrap around. With a
  // block of 10 bytes, offset 8 and size 4, only 2 bytes remain and the result is null.
  if (!block || offset > blockSize || size > blockSize - offset)
    return nullptr;
  return static_cast<const BYTE*>(block) + offset;
}

// Items are copied out with memcpy because they are packed without padding: a double that follows
// a 4-byte item starts at offset 4, where a direct read through a double pointer would be
// misaligned.
int ReadInt(const BYTE* item) {
  int value;
  std::memcpy(&value, item, sizeof value);
  return value;
}
double ReadDouble(const BYTE* item) {
  double value;
  std::memcpy(&value, item, sizeof value);
  return value;
}

// The first element of a one-dimensional-or-more array item, or null when the item holds none.
const void* FirstElement(const BYTE* item) {
  ArrayItem array;
  std::memcpy(&array, item, sizeof array);
  if (array.dimensions <= 0 || !array.sizes || !array.elements)
    return nullptr;
  // One size of zero or less makes the whole array empty, so there is no first element to read. At
  // most eight sizes are looked at, whatever the item gives as its number of dimensions.
  for (int d = 0; d < array.dimensions && d < 8; ++d)
    if (array.sizes[d] <= 0)
      return nullptr;
  return array.elements;
}

// The length excludes the terminator, and the caller owns the returned BSTR. Zero is handled apart
// because MultiByteToWideChar treats a zero length as an error, while an empty text must still
// give an empty BSTR that can be told from the null of a failed allocation.
BSTR BstrFromAnsi(const char* text, std::size_t length) {
  if (length == 0)
    return SysAllocStringLen(nullptr, 0);
  // The first call only measures: in a multi-byte code page the number of wide characters can be
  // smaller than the number of bytes. SysAllocStringLen adds the terminator itself.
  const int wide = MultiByteToWideChar(CP_ACP, 0, text, static_cast<int>(length), nullptr, 0);
  BSTR result = SysAllocStringLen(nullptr, static_cast<UINT>(wide));
  if (result)
    MultiByteToWideChar(CP_ACP, 0, text, static_cast<int>(length), result, wide);
  return result;
}

// The text of a String item (its length bounded by its terminator), or null for a null text.
BSTR BstrFromStringItem(const BYTE* item) {
  StringItem s;
  std::memcpy(&s, item, sizeof s);
  if (!s.text || s.length < 0)
    return nullptr;
  // The stored length is only an upper bound. A length of 10 over the text "abc" gives 3, so the
  // bytes behind the terminator do not get into the BSTR.
  const std::size_t length = strnlen(s.text, static_cast<std::size_t>(s.length));
  return BstrFromAnsi(s.text, length);
}

// A null BSTR counts as an empty text, as is usual for BSTRs. The length comes from the BSTR's own
// prefix, so zero characters inside the text are kept and counted.
std::string AnsiFromBstr(BSTR text) {
  if (!text)
    return {};
  const int length = static_cast<int>(SysStringLen(text));
  if (length == 0)
    return {};
  const int bytes = WideCharToMultiByte(CP_ACP, 0, text, length, nullptr, 0, nullptr, nullptr);
  std::string result(static_cast<std::size_t>(bytes), '\0');
  WideCharToMultiByte(CP_ACP, 0, text, length, result.data(), bytes, nullptr, nullptr);
  return result;
}

// A value reduced to what the packers need: a number, a text or nothing.
struct Scalar {
  // whole is meaningful for kWhole, real for kReal and text for kText. The text is borrowed from
  // the VARIANT and is valid only while that VARIANT is unchanged.
  enum Kind { kNothing, kWhole, kReal, kText } kind = kNothing;
  long long whole = 0;
  double real = 0;
  BSTR text = nullptr;  // not owned
};

// Reads by-value and by-reference VARIANTs alike, so the packers need not tell them apart. Types
// without a case that are neither arrays nor references, VT_NULL among them, come back as
// kNothing.
Scalar ScalarOf(const VARIANT& v) {
  Scalar s;
  const VARTYPE vt = v.vt;
  const bool byRef = (vt & VT_BYREF) != 0;
  // A typed reference with a null pointer has no value and must not be followed below. A plain
  // VT_BYREF is exempt because there the pointer itself is the value, and null simply reads as 0.
  if (byRef && !v.byref && vt != VT_BYREF)
    return s;
  auto whole = [&](long long value) {
    s.kind = Scalar::kWhole;
    s.whole = value;
  };
  auto real = [&](double value) {
    s.kind = Scalar::kReal;
    s.real = value;
  };
  switch (vt) {
    case VT_EMPTY: break;
    case VT_I2: whole(v.iVal); break;
    // VARIANT_TRUE is -1; blocks carry truth as 1, so it is normalised here and in the
    // by-reference case.
    case VT_BOOL: whole(v.boolVal ? 1 : 0); break;
    case VT_I4: whole(v.lVal); break;
    case VT_ERROR: whole(v.scode); break;
    case VT_INT: whole(v.intVal); break;
    case VT_UINT: whole(v.uintVal); break;
    case VT_UI4: whole(v.ulVal); break;
    case VT_I1: whole(v.cVal); break;
    case VT_UI1: whole(v.bVal); break;
    case VT_UI2: whole(v.uiVal); break;
    case VT_R4: real(v.fltVal); break;
    case VT_R8: real(v.dblVal); break;
    case VT_DATE: real(v.date); break;
    case VT_CY: {
      // A CY is a 64-bit integer scaled by 10000, so a stored 12345 becomes 1.2345.
      double d = 0;
      VarR8FromCy(v.cyVal, &d);
      real(d);
      break;
    }
    case VT_BSTR:
      s.kind = Scalar::kText;
      s.text = v.bstrVal;
      break;
    // The pointer is passed on as a number without an added reference, so it is good only as long
    // as someone else holds the object.
    case VT_UNKNOWN: whole(reinterpret_cast<UINT_PTR>(v.punkVal)); break;
    case VT_DISPATCH: whole(reinterpret_cast<UINT_PTR>(v.pdispVal)); break;
    case VT_BYREF | VT_I2: whole(*v.piVal); break;
    case VT_BYREF | VT_BOOL: whole(*v.pboolVal ? 1 : 0); break;
    case VT_BYREF | VT_I4: whole(*v.plVal); break;
    case VT_BYREF | VT_ERROR: whole(*v.pscode); break;
    case VT_BYREF | VT_UI1: whole(*v.pbVal); break;
    case VT_BYREF | VT_I1: whole(*v.pcVal); break;
    case VT_BYREF | VT_UI2: whole(*v.puiVal); break;
    case VT_BYREF | VT_UI4: whole(*v.pulVal); break;
    case VT_BYREF | VT_INT: whole(*v.pintVal); break;
    case VT_BYREF | VT_UINT: whole(*v.puintVal); break;
    case VT_BYREF | VT_R4: real(*v.pfltVal); break;
    case VT_BYREF | VT_R8: real(*v.pdblVal); break;
    case VT_BYREF | VT_DATE: real(*v.pdate); break;
    case VT_BYREF | VT_CY: {
      double d = 0;
      VarR8FromCy(*v.pcyVal, &d);
      real(d);
      break;
    }
    case VT_BYREF | VT_BSTR:
      s.kind = Scalar::kText;
      s.text = *v.pbstrVal;
      break;
    case VT_BYREF | VT_VARIANT:
      // One level: a VARIANT that refers to another VARIANT by reference is not followed.
      if (v.pvarVal && !(v.pvarVal->vt & VT_BYREF))
        return ScalarOf(*v.pvarVal);
      break;
    default:
      // Pointers and arrays travel as their 32-bit value, as a control hands them out.
      if (vt == VT_ARRAY || (vt & VT_ARRAY) || byRef || vt == 0x8000)
        whole(reinterpret_cast<UINT_PTR>(v.byref));
      break;
  }
  return s;
}

// Appends size zeroed bytes. The realloc may move the block, so pointers into it do not survive a
// call; on failure the old bytes and size stay as they were. The zeros matter because a zero item
// is the valid empty value of its format.
bool Grow(DataBlock& block, std::size_t size) {
  if (size == 0)
    return true;
  void* grown = std::realloc(block.bytes, block.size + size);
  if (!grown)
    return false;
  block.bytes = static_cast<BYTE*>(grown);
  std::memset(block.bytes + block.size, 0, size);
  block.size += size;
  return true;
}

// The copy is from malloc because FreeDataItem releases texts with free. Null means that memory
// ran out.
char* CopyText(const std::string& text) {
  char* copy = static_cast<char*>(std::malloc(text.size() + 1));
  if (copy)
    std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

template <class Element>
ArrayItem OneElementArray(Element value) {
  // Sizes and elements are two separate allocations because FreeDataItem frees them one by one. If
  // either fails, the other is released and the zeroed array goes back; PackScalar recognises this
  // by its null elements.
  ArrayItem array{};
  int* sizes = static_cast<int*>(std::malloc(sizeof(int)));
  Element* element = static_cast<Element*>(std::malloc(sizeof(Element)));
  if (!sizes || !element) {
    std::free(sizes);
    std::free(element);
    return array;
  }
  *sizes = 1;
  *element = value;
  return {1, sizes, element};
}

double RealOf(const Scalar& s) { return s.kind == Scalar::kReal ? s.real : static_cast<double>(s.whole); }
long long WholeOf(const Scalar& s) {
  if (s.kind != Scalar::kReal)
    return s.whole;
  // Converting a double beyond the 64-bit range is undefined, and 9.2e18 lies just below 2^63. The
  // comparison is negated so that a NaN, for which it is false, gives 0 as well.
  if (!(std::fabs(s.real) < 9.2e18))
    return 0;
  return static_cast<long long>(s.real);
}

// Writes the item of the code for the value into item (already zeroed); false when the value
// has nothing the code can hold.
bool PackScalar(const Scalar& s, int code, BYTE* item) {
  const bool number = s.kind == Scalar::kWhole || s.kind == Scalar::kReal;
  switch (code) {
    case kCodeBool: {
      // The test is made on the real value, so 0.4 counts as true although it would truncate to 0.
      const int value = number && RealOf(s) != 0 ? 1 : 0;
      std::memcpy(item, &value, sizeof value);
      return number;
    }
    case kCodeFloat: {
      const double value = number ? RealOf(s) : 0;
      std::memcpy(item, &value, sizeof value);
      return number;
    }
    case kCodeInteger: {
      // Fractions are cut off, 3.9 giving 3, and only the low 32 bits are kept: an unsigned
      // 4294967295 is stored as -1, and a pointer keeps its bit pattern.
      const int value = number ? static_cast<int>(WholeOf(s)) : 0;
      std::memcpy(item, &value, sizeof value);
      return number;
    }
    case kCodeString: {
      // Numbers are not formatted into a String item; the caller leaves that item empty instead.
      if (s.kind != Scalar::kText)
        return false;
      const std::string text = AnsiFromBstr(s.text);
      const StringItem value{static_cast<int>(text.size()), CopyText(text)};
      std::memcpy(item, &value, sizeof value);
      // When the copy failed, the item already holds a length without a text. Returning false
      // makes ValueToData zero it again.
      return value.text != nullptr;
    }
    case kCodeImpuls: {
      // An impulse says only that something happened, so the value is ignored and even an empty
      // VARIANT gives 1.
      const int one = 1;
      std::memcpy(item, &one, sizeof one);
      return true;
    }
    default:
      break;
  }
  // A single number can fill only the one-dimensional float and integer formats, as an array of
  // one element. Codes of higher dimensions and the string arrays end in false.
  if (code == kCodeFloat1 && number) {
    const ArrayItem array = OneElementArray(RealOf(s));
    std::memcpy(item, &array, sizeof array);
    return array.elements != nullptr;
  }
  if (code == kCodeInt1 && number) {
    const ArrayItem array = OneElementArray(static_cast<int>(WholeOf(s)));
    std::memcpy(item, &array, sizeof array);
    return array.elements != nullptr;
  }
  return false;
}

// The value of an input item as the VARIANT type vt (not by reference); false when the item
// holds no value for it.
bool ScalarFromItem(const BYTE* item, int code, VARTYPE vt, VARIANT* out) {
  // The number or text the item carries.
  bool isText = false;
  // Exactly one of text, real and whole is filled from the item; the flags tell which. An array
  // item is represented by its first element.
  bool isReal = false;
  double real = 0;
  long long whole = 0;
  BSTR text = nullptr;
  if (code == kCodeString) {
    text = BstrFromStringItem(item);
    if (!text)
      return false;
    isText = true;
  } else if (code == kCodeFloat) {
    real = ReadDouble(item);
    isReal = true;
  } else if (code == kCodeBool || code == kCodeInteger || code == kCodeImpuls) {
    whole = ReadInt(item);
  } else if (IsArrayCode(code) && !IsStringArray(code)) {
    const void* first = FirstElement(item);
    if (!first)
      return false;
    if (IsFloatArray(code)) {
      std::memcpy(&real, first, sizeof real);
      isReal = true;
    } else {
      int value;
      std::memcpy(&value, first, sizeof value);
      whole = value;
    }
  } else {
    return false;
  }
  // Text goes only into a VT_BSTR and a number only into the other types. The string is freed here
  // because it has not yet been handed to out; SysFreeString accepts the null of the numeric case.
  if (isText != (vt == VT_BSTR)) {
    SysFreeString(text);
    return false;
  }
  const double asReal = isReal ? real : static_cast<double>(whole);
  // Whole types drop the fraction, so 2.9 becomes 2 in a VT_I4 but stays 2.9 in a VT_R8. A NaN or
  // a value too large for 64 bits becomes 0.
  const long long asWhole = isReal ? static_cast<long long>(std::fabs(real) < 9.2e18 ? real : 0) : whole;
  // The old content of out is overwritten without being freed, so the caller must pass a VARIANT
  // that owns nothing.
  out->vt = vt;
  switch (vt) {
    case VT_BSTR: out->bstrVal = text; break;
    // The narrower types keep only the low bits: 70000 becomes 4464 in a VT_I2.
    case VT_I2: out->iVal = static_cast<SHORT>(asWhole); break;
    case VT_BOOL: out->boolVal = asWhole ? VARIANT_TRUE : VARIANT_FALSE; break;
    case VT_I4: out->lVal = static_cast<LONG>(asWhole); break;
    case VT_ERROR: out->scode = static_cast<SCODE>(asWhole); break;
    case VT_INT: out->intVal = static_cast<INT>(asWhole); break;
    case VT_UINT: out->uintVal = static_cast<UINT>(asWhole); break;
    case VT_UI4: out->ulVal = static_cast<ULONG>(asWhole); break;
    case VT_I1: out->cVal = static_cast<CHAR>(asWhole); break;
    case VT_UI1: out->bVal = static_cast<BYTE>(asWhole); break;
    case VT_UI2: out->uiVal = static_cast<USHORT>(asWhole); break;
    case VT_R4: out->fltVal = static_cast<float>(asReal); break;
    case VT_R8: out->dblVal = asReal; break;
    case VT_DATE: out->date = asReal; break;
    case VT_CY: VarCyFromR8(asReal, &out->cyVal); break;
    case VT_VARIANT:
      // A parameter of any type: the item's own value.
      if (isReal) {
        out->vt = VT_R8;
        out->dblVal = real;
      } else {
        out->vt = VT_I4;
        out->lVal = static_cast<LONG>(whole);
      }
      break;
    default:
      // Interface pointers and arrays are not rebuilt from block data. The tag goes back to empty
      // so that a later VariantClear does not take the unset union for a pointer.
      out->vt = VT_EMPTY;
      return false;
  }
  return true;
}

// Base types a by-reference argument can point at in a target VARIANT of that type.
bool CanReferTo(VARTYPE base) {
  // Interface pointers, arrays and a plain VT_BYREF without a base type are left out;
  // ArgumentsFromData passes no reference for them and WriteBackByRef does not write through them.
  switch (base) {
    case VT_I2: case VT_I4: case VT_R4: case VT_R8: case VT_CY: case VT_DATE: case VT_BSTR:
    case VT_ERROR: case VT_BOOL: case VT_UI1: case VT_I1: case VT_UI2: case VT_UI4:
    case VT_INT: case VT_UINT: case VT_VARIANT:
      return true;
    default:
      return false;
  }
}

// Makes arg a reference to target, which holds a value of the base type.
void ReferTo(VARIANT* arg, VARIANT* target, VARTYPE base) {
  // The target is labelled with the base type even when it holds no value, so that whatever the
  // callee stores through the reference is read and cleared as that type. For VT_VARIANT it keeps
  // its own tag, since the callee sees the whole VARIANT.
  if (target->vt != base && base != VT_VARIANT) {
    VariantClear(target);
    target->vt = base;
  }
  // The argument points into target and owns nothing. The target must stay in place until the call
  // and the reading of its results are over.
  arg->vt = VT_BYREF | base;
  // Every base type's value sits at the start of the VARIANT's value union.
  arg->byref = base == VT_VARIANT ? static_cast<void*>(target) : static_cast<void*>(&target->lVal);
}

// A 32-bit number from text: what the text's start reads as; false when it holds no number.
bool ParseWhole(const std::string& text, long long low, long long high, long long* out) {
  double value = 0;
  if (ParseNumber(text, &value) == 0 || std::isnan(value))
    return false;
  // The fraction is cut off first, then the value is limited to the range: for a VT_I2, 70000
  // gives 32767 and -2.9 gives -2. Comparing as doubles before the cast keeps infinities and huge
  // numbers out of the conversion.
  value = std::trunc(value);
  *out = value < static_cast<double>(low) ? low : value > static_cast<double>(high) ? high
                                                                                   : static_cast<long long>(value);
  return true;
}

bool ParseReal(const std::string& text, double* out) { return ParseNumber(text, out) != 0; }

// Cuts the text to fit and terminates it: "12345" in a buffer of 4 becomes "123". The size must be
// at least 1, or size - 1 wraps around.
void Bounded(const std::string& text, char* buffer, std::size_t size) {
  const std::size_t n = std::min(text.size(), size - 1);
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
}

}  // namespace

// This function defines the block layout: 4 bytes for a number or impulse, 8 for a double or for a
// String's length and pointer. A code without a format gives 0, so its parameter does not move the
// offsets of those behind it.
std::size_t ItemSize(int code) {
  switch (code) {
    case kCodeBool:
    case kCodeInteger:
    case kCodeImpuls:
      return 4;
    case kCodeFloat:
    case kCodeString:
      return 8;
    default:
      return IsArrayCode(code) ? sizeof(ArrayItem) : 0;
  }
}

const VariantTypeEntry* FindVariantTypeEntry(int base, int modifier) {
  if (base < 0 || base > kTypeCodeLimit || modifier < 0 || modifier > kTypeCodeLimit)
    return nullptr;
  // The key is the sum of both addends: a long (3) with modifier 26 gives 3 + VT_BYREF, the row of
  // long*. A pointer to a user-defined type is taken as an interface pointer, so it becomes
  // VT_UNKNOWN and does not count as a reference.
  const VARTYPE key = base == kUserDefined && modifier == kPointer
                          ? static_cast<VARTYPE>(VT_UNKNOWN)
                          : static_cast<VARTYPE>(kAddend[base] + kAddend[modifier]);
  for (const VariantTypeEntry& entry : VariantTypeTable)
    if (entry.vt == key)
      return &entry;
  return nullptr;
}

// Takes a bare type code: 0 to 31 and 64 to 72 have entries. Others, including a code still
// carrying VT_BYREF or VT_ARRAY, give an empty text; the result is not null, is static and must
// not be freed.
const char* VarTypeName(unsigned vt) {
  static constexpr const char* kBase[] = {
      "Void",   "Null",     "Integer", "Long",   "Single", "Double", "Currency",  "Date",   "String",
      "LPDISPATCH", "SCODE", "Boolean", "Variant", "LPUNKNOWN", "Unicode", "",     "BYTE",   "char",
      "USHORT", "ULONG",    "int64",   "uint64", "int",    "UINT",   "VOID",      "HRESULT", "PTR",
      "SAFEARRAY", "CARRAY", "USERDEFINED", "LPSTR", "LPWSTR"};
  static constexpr unsigned kFirstObjectType = 64;
  static constexpr const char* kObjects[] = {"FILETIME",      "BLOB",        "STREAM", "STORAGE", "STREAMED_OBJECT",
                                             "STORED_OBJECT", "BLOB_OBJECT", "CF",     "CLSID"};
  if (vt < std::size(kBase))
    return kBase[vt];
  if (vt >= kFirstObjectType && vt - kFirstObjectType < std::size(kObjects))
    return kObjects[vt - kFirstObjectType];
  return "";
}

// The listed ids are those that type libraries give to the three methods of IUnknown and the four
// of IDispatch. They return 0, so a listing can leave them out of the control's own members.
int IsOwnMemberId(DISPID id) {
  static constexpr DISPID kInherited[] = {0x60000000, 0x60000001, 0x60000002, 0x60010000,
                                          0x60010001, 0x60010002, 0x60010003};
  return std::find(std::begin(kInherited), std::end(kInherited), id) == std::end(kInherited) ? 1 : 0;
}

// Fills in the value formats and missing directions once, guarded by a flag in the entry, so later
// changes to the entry survive another call. The result is worked out on each call: false means
// that some parameter still has no direction.
bool PrepareMemberTypes(OcxMemberEntry& member) {
  const int count = member.params ? member.paramCount : 0;
  if (!(member.flags & kMemberTypesPrepared)) {
    for (int i = 0; i < count; ++i) {
      OcxParamEntry& p = member.params[i];
      const VariantTypeEntry* entry = EntryOf(p);
      if (entry && entry->code > 0)
        p.dataCode = entry->code;
      // A type without a row is judged by its modifier alone. A value without a direction can only
      // be input, but a reference could go either way, so its direction stays open and makes the
      // function return false.
      const bool byRef = entry ? (entry->vt & VT_BYREF) != 0 : p.modifier == kPointer;
      if (!(p.flags & (kParamIn | kParamOut)) && !byRef)
        p.flags |= kParamIn;
    }
    const VariantTypeEntry* result = FindVariantTypeEntry(member.vt, member.modifier);
    if (result && result->code > 0)
      member.resultCode = result->code;
    member.flags |= kMemberTypesPrepared;
  }
  for (int i = 0; i < count; ++i)
    if (!(member.params[i].flags & (kParamIn | kParamOut)))
      return false;
  return true;
}

// Both arrays need one initialised VARIANT per parameter, and byRefTargets must outlive the use of
// args. Parameters whose value is missing or unsupported are passed over, and the result is still
// 1.
int ArgumentsFromData(const OcxMemberEntry& member, const void* block, std::size_t blockSize,
                      VARIANT* args, VARIANT* byRefTargets) {
  const int count = member.params ? member.paramCount : 0;
  std::size_t offset = 0;
  for (int i = 0; i < count; ++i) {
    const OcxParamEntry& p = member.params[i];
    const VariantTypeEntry* entry = EntryOf(p);
    if (!entry || entry->code <= 0)
      continue;
    // DISPPARAMS holds its arguments last first: of three parameters, number 0 goes to args[2].
    // The target uses the same index.
    VARIANT& arg = args[count - 1 - i];
    VARIANT& target = byRefTargets[count - 1 - i];
    const bool byRef = (entry->vt & VT_BYREF) != 0;
    const VARTYPE base = static_cast<VARTYPE>(entry->vt & ~VT_BYREF);
    if (p.flags & kParamIn) {
      const std::size_t size = ItemSize(entry->code);
      const BYTE* item = ItemAt(block, blockSize, offset, size);
      // The offset moves on even when the item is missing or cannot be used. With an 8-byte block
      // for a long and a double, the double at offset 4 does not fit and its argument keeps what
      // the caller initialised.
      offset += size;
      if (!byRef) {
        if (item)
          ScalarFromItem(item, entry->code, entry->vt, &arg);
        continue;
      }
      if (!CanReferTo(base))
        continue;
      // Frees a string left from an earlier use; the targets must therefore be initialised before
      // the first call.
      VariantClear(&target);
      // An in/out argument whose value is not there still gets an empty value of its type
      // to write into.
      const bool valued = item && ScalarFromItem(item, entry->code, base, &target);
      if (valued || (p.flags & kParamOut))
        ReferTo(&arg, &target, base);
    } else if ((p.flags & kParamOut) && byRef && CanReferTo(base)) {
      VariantClear(&target);
      ReferTo(&arg, &target, base);
    }
  }
  return 1;
}

// Must count the same items that ArgumentsFromData reads: a short in, a DATE* that is only out and
// a BSTR in take 4 + 0 + 8 = 12 bytes.
std::size_t InputBlockSize(const OcxMemberEntry& member) {
  const int count = member.params ? member.paramCount : 0;
  std::size_t size = 0;
  for (int i = 0; i < count; ++i) {
    const OcxParamEntry& p = member.params[i];
    if (p.flags & kParamIn)
      size += ItemSize(CodeOf(p));
  }
  return size;
}

// Direction does not matter here, since an event delivers all its parameters. One without
// parameters still needs a single impulse item so that its receiver notices it.
std::size_t EventBlockSize(const OcxMemberEntry& event) {
  const int count = event.params ? event.paramCount : 0;
  if (count <= 0)
    return ItemSize(kCodeImpuls);
  std::size_t size = 0;
  for (int i = 0; i < count; ++i)
    size += ItemSize(CodeOf(event.params[i]));
  return size;
}

// The result's item comes first, then the output parameters in declared order: a double result and
// an out DATE* take 8 + 4 = 12 bytes. ResultToData, WriteBackByRef and FreeResultBlock rely on
// this order.
std::size_t OutputBlockSize(const OcxMemberEntry& member) {
  std::size_t size = member.resultCode > 0 ? ItemSize(member.resultCode) : 0;
  const int count = member.params ? member.paramCount : 0;
  for (int i = 0; i < count; ++i) {
    const OcxParamEntry& p = member.params[i];
    if (p.flags & kParamOut)
      size += ItemSize(CodeOf(p));
  }
  return size;
}

// Puts what the callee wrote through in/out references back into the input block the arguments
// came from. It must run while the targets of the references still exist, and its walk over the
// items has to match ArgumentsFromData.
void ByRefArgumentsToData(const OcxMemberEntry& member, void* block, std::size_t blockSize,
                          const VARIANT* args) {
  const int count = member.params ? member.paramCount : 0;
  std::size_t offset = 0;
  for (int i = 0; i < count; ++i) {
    const OcxParamEntry& p = member.params[i];
    const VariantTypeEntry* entry = EntryOf(p);
    if (!entry || entry->code <= 0 || !(p.flags & kParamIn))
      continue;
    const std::size_t size = ItemSize(entry->code);
    BYTE* item = const_cast<BYTE*>(ItemAt(block, blockSize, offset, size));
    // Advanced before the checks below, because an item that is not updated still takes up its
    // place.
    offset += size;
    const VARIANT& arg = args[count - 1 - i];
    if (!item || !(p.flags & kParamOut) || !(arg.vt & VT_BYREF) || !(entry->vt & VT_BYREF))
      continue;
    const Scalar s = ScalarOf(arg);
    // Only numbers are written back. A text would need a new allocation in place of the one the
    // item already holds.
    if (s.kind != Scalar::kWhole && s.kind != Scalar::kReal)
      continue;
    if (IsArrayCode(entry->code)) {
      // An array is updated in place through its first element; its sizes and other elements stay,
      // and nothing is allocated.
      void* first = const_cast<void*>(FirstElement(item));
      if (!first || IsStringArray(entry->code))
        continue;
      if (IsFloatArray(entry->code)) {
        const double value = RealOf(s);
        std::memcpy(first, &value, sizeof value);
      } else {
        const int value = static_cast<int>(WholeOf(s));
        std::memcpy(first, &value, sizeof value);
      }
    } else if (entry->code == kCodeInteger || entry->code == kCodeBool) {
      const int value = static_cast<int>(WholeOf(s));
      std::memcpy(item, &value, sizeof value);
    } else if (entry->code == kCodeFloat) {
      const double value = RealOf(s);
      std::memcpy(item, &value, sizeof value);
    }
  }
}

// Appends one item and returns 0 only when the block cannot grow.
int ValueToData(const VARIANT& value, DataBlock& block, int code) {
  const std::size_t size = ItemSize(code);
  // Kept as an offset rather than a pointer because Grow may move the block.
  const std::size_t offset = block.size;
  if (!Grow(block, size))
    return 0;
  if (size == 0)
    return 1;
  // A value that does not fit its item (a text where an Integer goes, a null, a type no item
  // holds) packs as the item's empty value: the event or result it belongs to is delivered
  // all the same, its other values intact.
  if (!PackScalar(ScalarOf(value), code, block.bytes + offset))
    std::memset(block.bytes + offset, 0, size);
  return 1;
}

// Packs in declared order, with the same layout as EventBlockSize. A 0 means that at least one
// item could not be added; the remaining ones are still tried.
int EventParamsToData(const OcxMemberEntry& event, const VARIANT* args, UINT count, DataBlock& block) {
  const int params = event.params ? event.paramCount : 0;
  if (params <= 0) {
    if (!Grow(block, ItemSize(kCodeImpuls)))
      return 0;
    const int one = 1;
    // The impulse belongs in the item just added at the end, since the block may already hold
    // earlier data.
    std::memcpy(block.bytes + block.size - sizeof one, &one, sizeof one);
    return 1;
  }
  VARIANT missing;
  VariantInit(&missing);
  int ok = 1;
  for (int i = 0; i < params; ++i) {
    const int code = CodeOf(event.params[i]);
    if (code <= 0)
      continue;
    // The index counts from the number of arguments actually fired, not from the number declared.
    // With two parameters and one argument, the first reads args[0] and the second is packed as an
    // empty item, so the layout stays complete.
    const bool present = args && static_cast<UINT>(i) < count;
    if (!ValueToData(present ? args[count - 1 - i] : missing, block, code))
      ok = 0;
  }
  return ok;
}

// Unlike for events, no argument count is passed: args must be null or hold one VARIANT per
// declared parameter. With null, the output items are present but empty.
int ResultToData(const OcxMemberEntry& method, const VARIANT& result, const VARIANT* args,
                 DataBlock& block) {
  int ok = 1;
  if (method.resultCode > 0 && !ValueToData(result, block, method.resultCode))
    ok = 0;
  const int count = method.params ? method.paramCount : 0;
  VARIANT missing;
  VariantInit(&missing);
  for (int i = 0; i < count; ++i) {
    const OcxParamEntry& p = method.params[i];
    const int code = CodeOf(p);
    if (code <= 0 || !(p.flags & kParamOut))
      continue;
    if (!ValueToData(args ? args[count - 1 - i] : missing, block, code))
      ok = 0;
  }
  return ok;
}

int WriteBackByRef(const OcxMemberEntry& event, const void* block, std::size_t blockSize,
                   VARIANT* args, UINT count) {
  const int params = event.params ? event.paramCount : 0;
  // The event's result item leads the block; the event's caller gets no result from here.
  std::size_t offset = event.resultCode > 0 ? ItemSize(event.resultCode) : 0;
  for (int j = 0; j < params; ++j) {
    const OcxParamEntry& p = event.params[j];
    const VariantTypeEntry* entry = EntryOf(p);
    if (!entry || entry->code <= 0 || !(p.flags & kParamOut))
      continue;
    const std::size_t size = ItemSize(entry->code);
    const BYTE* item = ItemAt(block, blockSize, offset, size);
    // Items are stepped over even when they are not written back, so that the next output
    // parameter finds its own.
    offset += size;
    if (!item || !args || static_cast<UINT>(j) >= count)
      continue;
    VARIANT& arg = args[count - 1 - j];
    const VARTYPE base = static_cast<VARTYPE>(entry->vt & ~VT_BYREF);
    // The type of the actual argument must match the declared one exactly, because it decides how
    // many bytes are written: a long stored through a short* would overwrite its neighbour.
    if (!(entry->vt & VT_BYREF) || arg.vt != (VT_BYREF | base) || !arg.byref || base == VT_VARIANT ||
        !CanReferTo(base))
      continue;
    VARIANT value;
    VariantInit(&value);
    if (!ScalarFromItem(item, entry->code, base, &value))
      continue;
    switch (base) {
      case VT_BSTR:
        SysFreeString(*arg.pbstrVal);
        *arg.pbstrVal = value.bstrVal;
        break;
      case VT_I2: *arg.piVal = value.iVal; break;
      case VT_BOOL: *arg.pboolVal = value.boolVal; break;
      case VT_UI1: *arg.pbVal = value.bVal; break;
      case VT_I1: *arg.pcVal = value.cVal; break;
      case VT_UI2: *arg.puiVal = value.uiVal; break;
      case VT_R4: *arg.pfltVal = value.fltVal; break;
      case VT_R8: *arg.pdblVal = value.dblVal; break;
      case VT_DATE: *arg.pdate = value.date; break;
      case VT_CY: *arg.pcyVal = value.cyVal; break;
      // VT_I4, VT_INT, VT_UINT, VT_UI4 and VT_ERROR share the same four bytes at the start of the
      // union, so one copy through lVal serves them all.
      default: *arg.plVal = value.lVal; break;  // the 32-bit types
    }
  }
  return 1;
}

int TextToVariant(int base, int modifier, const char* text, VARIANT* out) {
  const VariantTypeEntry* entry = FindVariantTypeEntry(base, modifier);
  if (!entry || !out)
    return 0;
  // This does not free an earlier content, so out must not own anything. The type tag is set only
  // at the end; after a failed parse out is therefore a valid empty VARIANT.
  VariantInit(out);
  const std::string t = text ? text : "";
  long long whole = 0;
  double real = 0;
  switch (entry->vt) {
    case VT_I2:
      if (!ParseWhole(t, SHRT_MIN, SHRT_MAX, &whole))
        return 0;
      out->iVal = static_cast<SHORT>(whole);
      break;
    case VT_UI2:
      if (!ParseWhole(t, 0, USHRT_MAX, &whole))
        return 0;
      out->uiVal = static_cast<USHORT>(whole);
      break;
    case VT_BOOL:
      if (!ParseWhole(t, SHRT_MIN, SHRT_MAX, &whole))
        return 0;
      out->boolVal = whole ? VARIANT_TRUE : VARIANT_FALSE;
      break;
    case VT_ERROR:
      if (!ParseWhole(t, SHRT_MIN, SHRT_MAX, &whole))
        return 0;
      out->scode = static_cast<SCODE>(whole);
      break;
    case VT_I4:
    // VT_INT and VT_I4 share their storage, as do the unsigned pair below and the doubles of VT_R8
    // and VT_DATE.
    case VT_INT:
      if (!ParseWhole(t, LONG_MIN, LONG_MAX, &whole))
        return 0;
      out->lVal = static_cast<LONG>(whole);
      break;
    case VT_UI4:
    case VT_UINT:
      if (!ParseWhole(t, 0, ULONG_MAX, &whole))
        return 0;
      out->ulVal = static_cast<ULONG>(whole);
      break;
    case VT_I1:
      if (!ParseWhole(t, SCHAR_MIN, SCHAR_MAX, &whole))
        return 0;
      out->cVal = static_cast<CHAR>(whole);
      break;
    case VT_UI1:
      if (!ParseWhole(t, 0, UCHAR_MAX, &whole))
        return 0;
      out->bVal = static_cast<BYTE>(whole);
      break;
    case VT_R4:
      if (!ParseReal(t, &real))
        return 0;
      out->fltVal = static_cast<float>(real);
      break;
    case VT_R8:
    case VT_DATE:
      if (!ParseReal(t, &real))
        return 0;
      out->dblVal = real;
      break;
    case VT_CY: {
      // The low half from the number before a comma, the high half from the one after it.
      const std::size_t comma = t.find(',');
      // For "5,1" the low half is 5 and the high half 1, a 64-bit value of 4294967301 in units of
      // 1/10000. Without a comma, or with nothing behind it, the high half stays 0.
      long long low = 0;
      long long high = 0;
      if (!ParseWhole(t.substr(0, comma), LONG_MIN, LONG_MAX, &low))
        return 0;
      if (comma != std::string::npos && comma + 1 < t.size() &&
          !ParseWhole(t.substr(comma + 1), LONG_MIN, LONG_MAX, &high))
        return 0;
      out->cyVal.Lo = static_cast<ULONG>(low);
      out->cyVal.Hi = static_cast<LONG>(high);
      break;
    }
    case VT_BSTR:
      out->bstrVal = BstrFromAnsi(t.data(), t.size());
      if (!out->bstrVal)
        return 0;
      break;
    case VT_VARIANT:
    case VT_ARRAY:
      // Returning here skips the assignment of the type tag, so these types succeed with an empty
      // VARIANT.
      return 1;  // stays empty
    default:
      return 0;
  }
  out->vt = entry->vt;
  return 1;
}

// Returns 0 and leaves the buffer untouched for types without a text form, references included. A
// text longer than the buffer is cut and still counts as success.
int VariantToText(const VARIANT& value, char* buffer, std::size_t size) {
  if (!buffer || size == 0)
    return 0;
  std::string text;
  switch (value.vt) {
    case VT_EMPTY:
    case VT_NULL: text = "NULL"; break;
    case VT_I2: text = FormatInteger(value.iVal); break;
    // Prints the stored value, so VARIANT_TRUE appears as -1 and not as the 1 used in data blocks.
    case VT_BOOL: text = FormatInteger(value.boolVal); break;
    case VT_I4: text = FormatInteger(value.lVal); break;
    case VT_ERROR: text = FormatInteger(value.scode); break;
    case VT_R4: text = FormatFixed(value.fltVal); break;
    case VT_R8: text = FormatFixed(value.dblVal); break;
    case VT_DATE: text = FormatFixed(value.date); break;
    case VT_CY:
      // Both halves are printed as signed numbers: a low half of 0xFFFFFFFF reads -1.
      text = "(" + FormatInteger(static_cast<LONG>(value.cyVal.Lo)) + "," + FormatInteger(value.cyVal.Hi) + ")";
      break;
    case VT_BSTR: text = AnsiFromBstr(value.bstrVal); break;
    case VT_DISPATCH:
    case VT_UNKNOWN: text = FormatInteger(reinterpret_cast<UINT_PTR>(value.punkVal)); break;
    // The byte is taken as a character, not as a number: 65 gives "A".
    case VT_UI1: text = std::string(1, static_cast<char>(value.bVal)); break;
    default: return 0;
  }
  Bounded(text, buffer, size);
  return 1;
}

// Frees what the item owns, not the item itself, and zeroes it afterwards, so freeing it twice
// does no harm. Number and impulse items own nothing.
void FreeDataItem(int code, void* item) {
  if (!item)
    return;
  if (code == kCodeString) {
    auto* s = static_cast<StringItem*>(item);
    std::free(s->text);
    *s = {};
    return;
  }
  if (!IsArrayCode(code))
    return;
  auto* array = static_cast<ArrayItem*>(item);
  if (IsStringArray(code) && array->elements && array->sizes && array->dimensions > 0) {
    // The number of texts is the product of the sizes, so 2 by 3 gives 6, and a negative size
    // counts as 0. Stopping once the limit is passed keeps the product from overflowing; such an
    // array has only its two blocks freed, not its single texts.
    long long count = 1;
    for (int d = 0; d < array->dimensions && count <= kArrayElementLimit; ++d)
      count *= std::max(array->sizes[d], 0);
    auto* strings = static_cast<StringItem*>(array->elements);
    for (long long i = 0; i < count && count <= kArrayElementLimit; ++i)
      std::free(strings[i].text);
  }
  std::free(array->sizes);
  std::free(array->elements);
  *array = {};
}

namespace {

// Repeats the packers' walk from the given offset. No block size is passed, so the block must hold
// the full layout: all parameters for an event, only the outputs for a method.
void FreeItems(const OcxMemberEntry& member, BYTE* block, std::size_t offset, bool outputsOnly) {
  const int count = member.params ? member.paramCount : 0;
  for (int i = 0; i < count; ++i) {
    const OcxParamEntry& p = member.params[i];
    const int code = CodeOf(p);
    if (code <= 0 || (outputsOnly && !(p.flags & kParamOut)))
      continue;
    FreeDataItem(code, block + offset);
    offset += ItemSize(code);
  }
}

}  // namespace

// For a block laid out by EventParamsToData; the block itself came from realloc and goes back with
// free. An event without parameters has just the impulse item, which owns nothing.
void FreeEventBlock(const OcxMemberEntry& event, void* block) {
  if (!block)
    return;
  FreeItems(event, static_cast<BYTE*>(block), 0, false);
  std::free(block);
}

void FreeResultBlock(const OcxMemberEntry& method, void* block) {
  if (!block)
    return;
  // The result's item is released first because it leads the block; the outputs start behind it,
  // or at 0 when the method has no result.
  std::size_t offset = 0;
  if (method.resultCode > 0) {
    FreeDataItem(method.resultCode, block);
    offset = ItemSize(method.resultCode);
  }
  FreeItems(method, static_cast<BYTE*>(block), offset, true);
  std::free(block);
}

}  // namespace tolq::ax
