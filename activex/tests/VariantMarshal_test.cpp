// Parameter types to value formats, and values between VARIANTs and packed blocks.
#include <gtest/gtest.h>

#include <windows.h>
#include <oleauto.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "VariantMarshal.h"

namespace {

using namespace tolq::ax;

// A modifier tells how the base type is wrapped: VT_I4 with kPtr is a long*, VT_BSTR with
// kSafeArray an array of strings.
constexpr int kPtr = VT_PTR;
constexpr int kSafeArray = VT_SAFEARRAY;
constexpr int kUserDefined = VT_USERDEFINED;

// One parameter as a test writes it. Flags of 0 leave the direction to PrepareMemberTypes, which
// makes a by-value parameter an input and leaves a by-reference one undecided.
struct Param {
  USHORT vt;
  USHORT modifier;
  USHORT flags;
};

// A member description with its parameters, prepared as the hosting components prepare it.
struct Member {
  OcxMemberEntry entry{};
  std::vector<OcxParamEntry> params;

  // Fills the entry, then prepares it, so that tests start with data codes and directions in
  // place. Without a result type the member behaves like a method that returns nothing.
  Member(std::initializer_list<Param> list, USHORT resultVt = VT_EMPTY, USHORT resultModifier = 0) {
    for (const Param& p : list) {
      OcxParamEntry e{};
      e.vt = p.vt;
      e.modifier = p.modifier;
      e.flags = p.flags;
      params.push_back(e);
    }
    entry.vt = resultVt;
    entry.modifier = resultModifier;
    entry.paramCount = static_cast<int>(params.size());
    // Taken only after the last push_back, because a growing vector moves its elements. The entry
    // points into this object's own vector, so a copied Member would still refer to the parameters
    // of the one it came from.
    entry.params = params.empty() ? nullptr : params.data();
    PrepareMemberTypes(entry);
  }
};

// Builds packed blocks item by item.
struct BlockWriter {
  std::vector<BYTE> bytes;
  // Appends the raw bytes of the value without padding, so the argument's C++ type decides the
  // item's size: Put(7) adds 4 bytes, Put(2.5) adds 8, and an ArrayItem adds 12 with 32-bit
  // pointers. A literal of the wrong type shifts everything behind it.
  template <class T>
  BlockWriter& Put(T value) {
    const auto* p = reinterpret_cast<const BYTE*>(&value);
    bytes.insert(bytes.end(), p, p + sizeof value);
    return *this;
  }
  // The length is what the block claims and need not match the text. The item keeps just the
  // pointer, so the text must outlive the block.
  BlockWriter& Text(const char* text, int length) { return Put(StringItem{length, const_cast<char*>(text)}); }
};

// The argument slots and the storage behind the by-reference ones: an argument in slot i points
// into targets[i]. Neither vector may be resized once the arguments are filled, or those pointers
// dangle.
struct Args {
  std::vector<VARIANT> args, targets;
  explicit Args(std::size_t n) : args(n), targets(n) {
    for (VARIANT& v : args)
      VariantInit(&v);
    for (VARIANT& v : targets)
      VariantInit(&v);
  }
  // Clearing a VT_BYREF variant frees nothing it points to, so values reached by reference are
  // released through targets, without a double free.
  ~Args() {
    for (VARIANT& v : args)
      VariantClear(&v);
    for (VARIANT& v : targets)
      VariantClear(&v);
  }
};

// Cuts each character to one byte, which is enough for the ASCII texts used here. A null string
// reads as "<null>" so that it differs from an empty one.
std::string Text(BSTR b) {
  if (!b)
    return "<null>";
  std::string out;
  for (UINT i = 0; i < SysStringLen(b); ++i)
    out += static_cast<char>(b[i]);
  return out;
}

// Frees the block itself but not the texts and arrays its items point to. Where there are such
// items, a test calls the matching Free function first, and for whole blocks passes the bytes
// through std::exchange, so that this destructor finds null and does not free them again.
struct OwnedBlock : DataBlock {
  ~OwnedBlock() { std::free(bytes); }
  // Items are packed without padding, so a value can sit at an unaligned offset; the accessors
  // copy it out instead of dereferencing a cast pointer.
  int IntAt(std::size_t offset) const {
    int v;
    std::memcpy(&v, bytes + offset, sizeof v);
    return v;
  }
  double DoubleAt(std::size_t offset) const {
    double v;
    std::memcpy(&v, bytes + offset, sizeof v);
    return v;
  }
  StringItem StringAt(std::size_t offset) const {
    StringItem s;
    std::memcpy(&s, bytes + offset, sizeof s);
    return s;
  }
  ArrayItem ArrayAt(std::size_t offset) const {
    ArrayItem a;
    std::memcpy(&a, bytes + offset, sizeof a);
    return a;
  }
};

// A VT_I4 owns no memory, so the result needs no VariantClear.
VARIANT Long(LONG v) {
  VARIANT r;
  VariantInit(&r);
  r.vt = VT_I4;
  r.lVal = v;
  return r;
}

TEST(VariantTypes, TableAsWrittenAndItemSizesByCode) {
  // Stops the test if the count is off, since the checks below index up to entry 42.
  ASSERT_EQ(kVariantTypeCount, 43);
  EXPECT_STREQ(VariantTypeTable[14].cType, "SAFEARRAY");
  EXPECT_STREQ(VariantTypeTable[33].cType, "SAFEARRAY*");
  EXPECT_STREQ(VariantTypeTable[11].systemType, "STRING");
  EXPECT_EQ(VariantTypeTable[42].vt, 0x8000);
  // Every entry's own pair finds an entry of the same VARIANT type (the first of that type).
  for (const VariantTypeEntry& e : VariantTypeTable)
    EXPECT_GE(e.code, 0) << e.member;
  // A String (4) is a length and a pointer, 8 bytes; the array codes tested, 6 to 17, are a
  // dimension count and two pointers, 12 bytes. Codes outside the range, such as 18 or -1, take no
  // room.
  struct {
    int code;
    std::size_t size;
  } sizes[] = {{0, 0}, {1, 4}, {2, 8}, {3, 4}, {4, 8}, {5, 4}, {6, 12}, {10, 12}, {17, 12}, {18, 0}, {19, 0}, {-1, 0}};
  for (const auto& s : sizes)
    EXPECT_EQ(ItemSize(s.code), s.size) << "code " << s.code;
}

// Looks up the pair of base type and modifier. A null result means the pair is unknown, which
// differs from VT_VOID: that has an entry, with an empty member name and code 0.
TEST(VariantTypes, FindByBaseAndModifier) {
  struct Case {
    int base, modifier;
    const char* member;  // null: no entry
    // Several bases share an entry: VT_I8 and VT_INT both give intVal with code 3, and a
    // user-defined type gives punkVal with or without a pointer.
    int code;
  } cases[] = {
      {VT_I4, 0, "lVal", 3},
      {VT_I4, kPtr, "plVal", 10},
      {VT_R8, kPtr, "pdblVal", 6},
      {VT_BSTR, kSafeArray, nullptr, 0},
      {kUserDefined, 0, "punkVal", 3},
      {kUserDefined, kPtr, "punkVal", 3},
      {32, 0, nullptr, 0},
      {0, 32, nullptr, 0},
      {-1, 0, nullptr, 0},
      {VT_I8, 0, "intVal", 3},
      {VT_INT, 0, "intVal", 3},
      {VT_HRESULT, 0, "scode", 3},
      {VT_LPSTR, 0, "bstrVal", 4},
      {VT_BOOL, kPtr, "pboolVal", 10},
      {VT_VOID, 0, "", 0},
      {VT_I4, VT_CARRAY, nullptr, 0},
      {VT_VOID, VT_SAFEARRAY, "parray", 3},
  };
  for (const Case& c : cases) {
    const VariantTypeEntry* e = FindVariantTypeEntry(c.base, c.modifier);
    // An unknown pair ends here, before the entry is dereferenced.
    if (!c.member) {
      EXPECT_EQ(e, nullptr) << c.base << "," << c.modifier;
      continue;
    }
    ASSERT_NE(e, nullptr) << c.base << "," << c.modifier;
    EXPECT_STREQ(e->member, c.member) << c.base << "," << c.modifier;
    EXPECT_EQ(e->code, c.code) << c.base << "," << c.modifier;
  }
}

// Type libraries number the inherited members this way: 0x60000000 to 0x60000002 are the three of
// IUnknown, 0x60010000 to 0x60010003 the four of IDispatch.
TEST(VariantTypes, OwnMembersAreAllButTheInheritedSeven) {
  for (DISPID id : {0x60000000, 0x60000001, 0x60000002, 0x60010000, 0x60010001, 0x60010002, 0x60010003})
    EXPECT_EQ(IsOwnMemberId(id), 0) << std::hex << id;
  // The ids just past both ranges, 0x60000003 and 0x60010004, belong to the object itself, as do
  // negative ones.
  for (DISPID id : {0, 1, -4, 0x60000003, 0x60010004, 0x60020000})
    EXPECT_EQ(IsOwnMemberId(id), 1) << std::hex << id;
}

TEST(VariantTypes, PreparingSetsCodesAndDirections) {
  Member m({{VT_I4, 0, 0}, {VT_I4, kPtr, 0}, {VT_BSTR, 0, kParamOut}, {VT_BSTR, kSafeArray, 0}}, VT_R8);
  // The constructor has prepared the entry once already, so this also shows that a second call
  // still reports the undecided direction.
  EXPECT_FALSE(PrepareMemberTypes(m.entry)) << "a by-reference parameter without flags has no direction";
  EXPECT_EQ(m.params[0].dataCode, kCodeInteger);
  EXPECT_EQ(m.params[0].flags, kParamIn);
  // A long* gets the code of a one-dimensional integer array, because by-reference values are
  // passed as arrays of one element.
  EXPECT_EQ(m.params[1].dataCode, kCodeInt1);
  EXPECT_EQ(m.params[1].flags, 0);
  EXPECT_EQ(m.params[2].flags, kParamOut);
  EXPECT_EQ(m.params[3].dataCode, kCodeNone) << "no entry, no code";
  EXPECT_EQ(m.params[3].flags, kParamIn);
  EXPECT_EQ(m.entry.resultCode, kCodeFloat);
  // The mark is set even though a direction is unknown: it says the codes are filled in, not that
  // the member is complete.
  EXPECT_TRUE(m.entry.flags & kMemberTypesPrepared);

  Member known({{VT_I4, kPtr, kParamIn | kParamOut}});
  EXPECT_TRUE(PrepareMemberTypes(known.entry));
}

// The block holds the parameters in declared order, while DISPPARAMS wants the last one first: of
// n parameters, number i goes to slot n - 1 - i. With two, the first lands in args[1] and the
// second in args[0].
TEST(VariantArguments, BlockReadFrontToBackIntoReverseSlots) {
  {
    SCOPED_TRACE("(long in, BSTR in): 12 bytes");
    Member m({{VT_I4, 0, kParamIn}, {VT_BSTR, 0, kParamIn}});
    BlockWriter b;
    b.Put(7).Text("ab", 2);
    // 4 bytes for the long plus 8 for the string item.
    ASSERT_EQ(b.bytes.size(), 12u);
    Args a(2);
    EXPECT_EQ(ArgumentsFromData(m.entry, b.bytes.data(), b.bytes.size(), a.args.data(), a.targets.data()), 1);
    EXPECT_EQ(a.args[1].vt, VT_I4);
    EXPECT_EQ(a.args[1].lVal, 7);
    EXPECT_EQ(a.args[0].vt, VT_BSTR);
    EXPECT_EQ(Text(a.args[0].bstrVal), "ab");
  }
  {
    SCOPED_TRACE("(double in, long in): 12 bytes");
    Member m({{VT_R8, 0, kParamIn}, {VT_I4, 0, kParamIn}});
    BlockWriter b;
    // The double takes bytes 0 to 7 and the long follows directly at offset 8.
    b.Put(2.5).Put(9);
    Args a(2);
    ArgumentsFromData(m.entry, b.bytes.data(), b.bytes.size(), a.args.data(), a.targets.data());
    EXPECT_EQ(a.args[1].vt, VT_R8);
    EXPECT_EQ(a.args[1].dblVal, 2.5);
    EXPECT_EQ(a.args[0].vt, VT_I4);
    EXPECT_EQ(a.args[0].lVal, 9);
  }
  {
    SCOPED_TRACE("(VT_UI4 in, VT_I4 in): each value in its own slot");
    Member m({{VT_UI4, 0, kParamIn}, {VT_I4, 0, kParamIn}});
    BlockWriter b;
    b.Put(1).Put(2);
    Args a(2);
    ArgumentsFromData(m.entry, b.bytes.data(), b.bytes.size(), a.args.data(), a.targets.data());
    EXPECT_EQ(a.args[1].vt, VT_UI4);
    EXPECT_EQ(a.args[1].ulVal, 1u);
    EXPECT_EQ(a.args[0].vt, VT_I4);
    EXPECT_EQ(a.args[0].lVal, 2);
  }
  {
    SCOPED_TRACE("bool on a wire is 1, in a VARIANT VARIANT_TRUE; R4 from a double");
    Member m({{VT_BOOL, 0, kParamIn}, {VT_R4, 0, kParamIn}, {VT_BOOL, 0, kParamIn}});
    BlockWriter b;
    // Sixteen bytes: a bool takes a 4-byte integer and the VT_R4 parameter an 8-byte double, which
    // is narrowed on its way into the VARIANT. The true value 1 has to become VARIANT_TRUE, which
    // is -1.
    b.Put(1).Put(0.5).Put(0);
    Args a(3);
    ArgumentsFromData(m.entry, b.bytes.data(), b.bytes.size(), a.args.data(), a.targets.data());
    EXPECT_EQ(a.args[2].boolVal, VARIANT_TRUE);
    EXPECT_EQ(a.args[1].vt, VT_R4);
    EXPECT_EQ(a.args[1].fltVal, 0.5f);
    EXPECT_EQ(a.args[0].boolVal, VARIANT_FALSE);
  }
}

// Follows by-reference values both ways: from the input block into targets, through the pointers
// the control writes to, back into the caller's array, and into a result block.
TEST(VariantArguments, ByReferenceValuesTravelAsOneElementArrays) {
  // Twice([in] long a, [out] long* b) and an in/out double.
  Member m({{VT_I4, 0, kParamIn}, {VT_I4, kPtr, kParamOut}, {VT_R8, kPtr, kParamIn | kParamOut}});
  int sizes[] = {1};
  double element[] = {1.25};
  BlockWriter b;
  b.Put(21).Put(ArrayItem{1, sizes, element});
  // 4 bytes for the long plus 12 for the in/out array item.
  ASSERT_EQ(b.bytes.size(), 16u) << "the pure output takes no room in the input block";
  Args a(3);
  ArgumentsFromData(m.entry, b.bytes.data(), b.bytes.size(), a.args.data(), a.targets.data());
  EXPECT_EQ(a.args[2].lVal, 21);
  ASSERT_EQ(a.args[1].vt, VT_BYREF | VT_I4);
  // The reference leads to the target with the same slot number, which gives the control somewhere
  // to write even though the block held nothing for this output.
  ASSERT_EQ(a.args[1].plVal, &a.targets[1].lVal);
  ASSERT_EQ(a.args[0].vt, VT_BYREF | VT_R8);
  EXPECT_EQ(*a.args[0].pdblVal, 1.25);
  // The control writes through both references.
  *a.args[1].plVal = 42;
  *a.args[0].pdblVal = 3.5;
  // Uses the input block again to find the caller's array; the block must therefore still be there
  // after the call.
  ByRefArgumentsToData(m.entry, b.bytes.data(), b.bytes.size(), a.args.data());
  EXPECT_EQ(element[0], 3.5) << "the in/out value is written back into the array's element";

  VARIANT empty;
  VariantInit(&empty);
  OwnedBlock out;
  // The member has no result type, so the block starts directly with the outputs: the long's item
  // at offset 0, the double's at offset 12.
  EXPECT_EQ(ResultToData(m.entry, empty, a.args.data(), out), 1);
  ASSERT_EQ(out.size, 24u) << "two outputs, INT1 and FLOAT1";
  const ArrayItem first = out.ArrayAt(0);
  ASSERT_EQ(first.dimensions, 1);
  EXPECT_EQ(first.sizes[0], 1);
  EXPECT_EQ(*static_cast<int*>(first.elements), 42);
  EXPECT_EQ(*static_cast<double*>(out.ArrayAt(12).elements), 3.5);
  // Frees the arrays behind the items along with the block; the exchange leaves null for the
  // destructor of out.
  FreeResultBlock(m.entry, std::exchange(out.bytes, nullptr));
}

// Whatever is wrong with one item, the reader must advance by that item's full size, or the values
// behind it would come from the wrong offset.
TEST(VariantArguments, DamagedBlocksGiveNoValueAndStayInStep) {
  char text[] = "xyz";
  int sizes[] = {1};
  int element[] = {5};
  int zeroSizes[] = {0};
  struct Case {
    const char* what;
    std::vector<BYTE> block;
    bool nullBlock;
    // Slot 2, because the first of three parameters goes last. A null text gives no value, while a
    // claimed length of 1000 still yields "xyz": reading stops at the terminator.
    VARTYPE expectedFirst;  // the first argument's type (slot 2)
  };
  auto block = [](auto fill) {
    BlockWriter b;
    fill(b);
    return b.bytes;
  };
  // (BSTR in, long* in/out, long in): the last long must always read 9 from its own offset.
  const Case cases[] = {
      {"null text", block([&](BlockWriter& b) { b.Text(nullptr, 3).Put(ArrayItem{1, sizes, element}).Put(9); }),
       false, VT_EMPTY},
      {"length past the text", block([&](BlockWriter& b) { b.Text(text, 1000).Put(ArrayItem{1, sizes, element}).Put(9); }),
       false, VT_BSTR},
      {"array of 0 dimensions", block([&](BlockWriter& b) { b.Text(text, 3).Put(ArrayItem{0, sizes, element}).Put(9); }),
       false, VT_BSTR},
      {"array without sizes", block([&](BlockWriter& b) { b.Text(text, 3).Put(ArrayItem{1, nullptr, element}).Put(9); }),
       false, VT_BSTR},
      {"array without elements", block([&](BlockWriter& b) { b.Text(text, 3).Put(ArrayItem{1, sizes, nullptr}).Put(9); }),
       false, VT_BSTR},
      {"array of size 0", block([&](BlockWriter& b) { b.Text(text, 3).Put(ArrayItem{1, zeroSizes, element}).Put(9); }),
       false, VT_BSTR},
      {"null block", {}, true, VT_EMPTY},
      {"short block", block([&](BlockWriter& b) { b.Text(text, 3).Put(ArrayItem{1, sizes, element}); }), false, VT_BSTR},
  };
  Member m({{VT_BSTR, 0, kParamIn}, {VT_I4, kPtr, kParamIn | kParamOut}, {VT_I4, 0, kParamIn}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Args a(3);
    // The null case has an empty vector, so the size passed along with the null pointer is 0.
    ArgumentsFromData(m.entry, c.nullBlock ? nullptr : c.block.data(), c.block.size(), a.args.data(),
                      a.targets.data());
    EXPECT_EQ(a.args[2].vt, c.expectedFirst);
    if (a.args[2].vt == VT_BSTR) {
      EXPECT_EQ(Text(a.args[2].bstrVal), "xyz");
    }
    EXPECT_EQ(a.args[1].vt, VT_BYREF | VT_I4) << "an in/out argument always has a target";
    // The three items take 8 + 12 + 4 = 24 bytes. The short block ends at 20, so the last long is
    // not there and its slot stays empty.
    if (c.nullBlock || c.block.size() < 24) {
      EXPECT_EQ(a.args[0].vt, VT_EMPTY);
    } else {
      EXPECT_EQ(a.args[0].vt, VT_I4);
      EXPECT_EQ(a.args[0].lVal, 9);
    }
  }
}

// The result comes first and the outputs follow in the same block. This output is declared without
// a pointer, so it packs as a plain 4-byte integer at offset 8 and not as an array item, which
// makes 12 bytes in all.
TEST(VariantResults, ResultThenOutputs) {
  Member m({{VT_I4, 0, kParamOut}}, VT_BSTR);
  VARIANT result;
  VariantInit(&result);
  result.vt = VT_BSTR;
  result.bstrVal = SysAllocString(L"x");
  VARIANT args[1] = {Long(5)};
  OwnedBlock block;
  EXPECT_EQ(ResultToData(m.entry, result, args, block), 1);
  ASSERT_EQ(block.size, 12u);
  EXPECT_EQ(block.StringAt(0).length, 1);
  EXPECT_STREQ(block.StringAt(0).text, "x");
  EXPECT_EQ(block.IntAt(8), 5);
  VariantClear(&result);
  // Releases the string item's text together with the block.
  FreeResultBlock(m.entry, std::exchange(block.bytes, nullptr));
}

TEST(VariantResults, EveryTableTypePacksItsCodesItemSize) {
  // Each entry's VARIANT type packed with its own code takes exactly the item size, whether
  // or not the value converts: a structure built from the codes reads in step.
  for (const VariantTypeEntry& e : VariantTypeTable) {
    VARIANT v;
    VariantInit(&v);
    v.vt = e.vt;
    // Sixteen zero bytes stand behind the by-reference types, enough for the widest value read
    // through them; read as a VARIANT they are VT_EMPTY.
    LONG storage[4] = {};
    if (e.vt & VT_BYREF)
      v.byref = storage;
    // VariantInit sets the type alone, so the string pointer would otherwise be indeterminate.
    if (e.vt == VT_BSTR)
      v.bstrVal = nullptr;
    OwnedBlock block;
    ValueToData(v, block, e.code);
    EXPECT_EQ(block.size, ItemSize(e.code)) << "type 0x" << std::hex << e.vt;
    // String and array items point to memory of their own, which has to go before the block that
    // holds the pointers.
    if (e.code == kCodeString || (e.code >= kCodeFloat1 && e.code <= kCodeLastArray))
      FreeDataItem(e.code, block.bytes);
  }
}

TEST(VariantResults, ValuesByCode) {
  struct Case {
    const char* what;
    VARIANT value;
    int code;
    // What the first 4 bytes of the item must read. For a String item that is the length, 11 for
    // "about:blank".
    int asInt;
    double asDouble;
  };
  auto v = [](VARTYPE vt, auto set) {
    VARIANT r;
    VariantInit(&r);
    r.vt = vt;
    set(r);
    return r;
  };
  // The cases below store the addresses of these targets, so they must live as long as the table
  // does.
  static SHORT shortTarget = -3;
  static VARIANT_BOOL boolTarget = VARIANT_TRUE;
  static double doubleTarget = 0.75;
  static VARIANT numberTarget = v(VT_I4, [](VARIANT& r) { r.lVal = 7; });
  static VARIANT textTarget = v(VT_BSTR, [](VARIANT& r) { r.bstrVal = SysAllocString(L"about:blank"); });
  // Narrow integers widen by their own sign: -2 stays -2, while an unsigned 200 stays 200. A
  // currency counts ten-thousandths, so 12345 becomes 1.2345. What does not fit the item, such as
  // text for an Integer, packs as zero.
  const Case cases[] = {
      {"VT_I2 sign-extended", v(VT_I2, [](VARIANT& r) { r.iVal = -2; }), kCodeInteger, -2, 0},
      {"VT_BOOL true is 1", v(VT_BOOL, [](VARIANT& r) { r.boolVal = VARIANT_TRUE; }), kCodeBool, 1, 0},
      {"VT_UI1 zero-extended", v(VT_UI1, [](VARIANT& r) { r.bVal = 200; }), kCodeInteger, 200, 0},
      {"VT_I1 sign-extended", v(VT_I1, [](VARIANT& r) { r.cVal = -5; }), kCodeInteger, -5, 0},
      {"VT_R4 widened", v(VT_R4, [](VARIANT& r) { r.fltVal = 0.1f; }), kCodeFloat, 0, static_cast<double>(0.1f)},
      {"VT_R8", v(VT_R8, [](VARIANT& r) { r.dblVal = 1e300; }), kCodeFloat, 0, 1e300},
      {"VT_DATE", v(VT_DATE, [](VARIANT& r) { r.date = 45000.5; }), kCodeFloat, 0, 45000.5},
      {"VT_CY as a double", v(VT_CY, [](VARIANT& r) { r.cyVal.int64 = 12345; }), kCodeFloat, 0, 1.2345},
      {"by-reference short", v(VT_BYREF | VT_I2, [](VARIANT& r) { r.piVal = &shortTarget; }), kCodeInteger, -3, 0},
      {"by-reference bool", v(VT_BYREF | VT_BOOL, [](VARIANT& r) { r.pboolVal = &boolTarget; }), kCodeInteger, 1, 0},
      {"by-reference double", v(VT_BYREF | VT_R8, [](VARIANT& r) { r.pdblVal = &doubleTarget; }), kCodeFloat, 0, 0.75},
      {"Impuls", v(VT_EMPTY, [](VARIANT&) {}), kCodeImpuls, 1, 0},
      {"by-reference VARIANT holding a number", v(VT_BYREF | VT_VARIANT, [](VARIANT& r) { r.pvarVal = &numberTarget; }),
       kCodeInteger, 7, 0},
      {"by-reference VARIANT holding a text: empty, and still packed",
       v(VT_BYREF | VT_VARIANT, [](VARIANT& r) { r.pvarVal = &textTarget; }), kCodeInteger, 0, 0},
      {"by-reference text where an Integer goes: empty, and still packed",
       v(VT_BYREF | VT_BSTR, [](VARIANT& r) { r.pbstrVal = &textTarget.bstrVal; }), kCodeInteger, 0, 0},
      {"by-reference text where a String goes", v(VT_BYREF | VT_BSTR, [](VARIANT& r) { r.pbstrVal = &textTarget.bstrVal; }),
       kCodeString, 11, 0},
      {"text where an Integer goes: empty, and still packed", textTarget, kCodeInteger, 0, 0},
      {"text where a Float goes: empty, and still packed", textTarget, kCodeFloat, 0, 0},
      {"null where an Integer goes: empty, and still packed", v(VT_NULL, [](VARIANT&) {}), kCodeInteger, 0, 0},
      {"null where a String goes: empty, and still packed", v(VT_NULL, [](VARIANT&) {}), kCodeString, 0, 0},
      {"a record, which no item holds: empty, and still packed", v(VT_RECORD, [](VARIANT&) {}), kCodeInteger, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OwnedBlock block;
    // Succeeds even where the value cannot be converted: a structure must receive an item of the
    // right size or the items after it would shift.
    EXPECT_EQ(ValueToData(c.value, block, c.code), 1);
    ASSERT_EQ(block.size, ItemSize(c.code));
    if (c.code == kCodeFloat)
      EXPECT_EQ(block.DoubleAt(0), c.asDouble);
    else
      EXPECT_EQ(block.IntAt(0), c.asInt);
    if (c.code == kCodeString) {
      // The length is 0 exactly in the null case, where the text pointer must be null as well.
      EXPECT_EQ(block.StringAt(0).text == nullptr, c.asInt == 0) << "an empty String item has no text";
      FreeDataItem(c.code, block.bytes);
    }
  }
}

TEST(VariantEvents, PackedFromWhatTheControlPassed) {
  {
    SCOPED_TRACE("no parameters: the Impuls block {1}");
    // A parameterless event still needs a value to carry, so its block is one 4-byte integer set
    // to 1.
    Member ping({});
    OwnedBlock block;
    EXPECT_EQ(EventParamsToData(ping.entry, nullptr, 0, block), 1);
    ASSERT_EQ(block.size, 4u);
    EXPECT_EQ(block.IntAt(0), 1);
    FreeEventBlock(ping.entry, std::exchange(block.bytes, nullptr));
  }
  // Query([in] BSTR, [in, out] VARIANT_BOOL*), answered by a callback that writes true.
  Member query({{VT_BSTR, 0, kParamIn}, {VT_BOOL, kPtr, kParamIn | kParamOut}});
  VARIANT_BOOL answer = VARIANT_FALSE;
  // In DISPPARAMS order: slot 1 holds the first parameter, the text, and slot 0 the second, the
  // bool reference.
  VARIANT args[2];
  VariantInit(&args[0]);
  args[0].vt = VT_BYREF | VT_BOOL;
  args[0].pboolVal = &answer;
  VariantInit(&args[1]);
  args[1].vt = VT_BSTR;
  args[1].bstrVal = SysAllocString(L"q?");
  {
    OwnedBlock block;
    EXPECT_EQ(EventParamsToData(query.entry, args, 2, block), 1);
    // 8 bytes for the string item plus 12 for the array item, which therefore starts at offset 8.
    ASSERT_EQ(block.size, 20u);
    EXPECT_STREQ(block.StringAt(0).text, "q?");
    // A copy of the item, but its elements pointer leads to the same array as the one in the
    // block.
    const ArrayItem flag = block.ArrayAt(8);
    ASSERT_EQ(flag.dimensions, 1);
    EXPECT_EQ(*static_cast<int*>(flag.elements), 0);
    *static_cast<int*>(flag.elements) = 1;
    // What the diagram sends back: the output parameters' items only.
    EXPECT_EQ(OutputBlockSize(query.entry), sizeof(ArrayItem));
    // The block given back starts at the first output, not at the text, and its integer 1 arrives
    // in the control's variable as VARIANT_TRUE.
    EXPECT_EQ(WriteBackByRef(query.entry, &flag, sizeof flag, args, 2), 1);
    EXPECT_EQ(answer, VARIANT_TRUE);
    // Reset first, so that a write from the shortened item, 11 of 12 bytes, would show.
    answer = VARIANT_FALSE;
    WriteBackByRef(query.entry, &flag, sizeof flag - 1, args, 2);
    EXPECT_EQ(answer, VARIANT_FALSE) << "an item cut short is not read";
    FreeEventBlock(query.entry, std::exchange(block.bytes, nullptr));
  }
  {
    SCOPED_TRACE("fewer arguments than declared: the missing one packs empty");
    OwnedBlock block;
    // With one argument passed, slot 0 is the first parameter and the bool is missing. Its item
    // still takes 12 bytes, but has no elements, and the write-back steps over it and succeeds.
    EXPECT_EQ(EventParamsToData(query.entry, &args[1], 1, block), 1);
    ASSERT_EQ(block.size, 20u);
    EXPECT_STREQ(block.StringAt(0).text, "q?");
    const ArrayItem flag = block.ArrayAt(8);
    EXPECT_EQ(flag.elements, nullptr);
    EXPECT_EQ(WriteBackByRef(query.entry, &flag, sizeof flag, &args[1], 1), 1);
    FreeEventBlock(query.entry, std::exchange(block.bytes, nullptr));
  }
  {
    SCOPED_TRACE("a by-value argument where a reference is declared is never written through");
    VARIANT byValue[2] = {};
    byValue[0].vt = VT_BOOL;
    byValue[0].boolVal = VARIANT_FALSE;
    // A plain copy that shares the string with args[1]; only args[1] is cleared at the end, so it
    // is freed once.
    byValue[1] = args[1];
    OwnedBlock block;
    EventParamsToData(query.entry, byValue, 2, block);
    ASSERT_EQ(block.size, 20u);
    // The by-value bool has an array to answer into like a reference would, so it is the
    // argument's type, not a missing array, that must stop the write-back.
    const ArrayItem flag = block.ArrayAt(8);
    *static_cast<int*>(flag.elements) = 1;
    WriteBackByRef(query.entry, &flag, sizeof flag, byValue, 2);
    EXPECT_EQ(byValue[0].vt, VT_BOOL);
    EXPECT_EQ(byValue[0].boolVal, VARIANT_FALSE);
    FreeEventBlock(query.entry, std::exchange(block.bytes, nullptr));
  }
  VariantClear(&args[1]);
}

// Covers arguments whose type is legal for the declared parameter but has no place in a 4-byte
// Integer item.
TEST(VariantEvents, AnArgumentThatDoesNotFitItsItemLeavesTheEventWhole) {
  // Event(<declared>, [in] long): the first argument packs as its item's empty value, the
  // second as it came, and the event is delivered.
  BSTR text = SysAllocString(L"about:blank");
  VARIANT textInVariant;
  VariantInit(&textInVariant);
  textInVariant.vt = VT_BSTR;
  // Borrows the string, which the single SysFreeString at the end releases; this VARIANT must not
  // be cleared as well.
  textInVariant.bstrVal = text;
  struct Case {
    const char* what;
    Param declared;
    VARIANT argument;
  };
  auto v = [](VARTYPE vt, void* ref) {
    VARIANT r;
    VariantInit(&r);
    r.vt = vt;
    r.byref = ref;
    return r;
  };
  const Case cases[] = {
      {"a BSTR* parameter (an Integer item)", {VT_BSTR, kPtr, kParamIn}, v(VT_BYREF | VT_BSTR, &text)},
      {"a VARIANT parameter holding a text", {VT_VARIANT, 0, kParamIn}, textInVariant},
      {"a VARIANT parameter holding a null", {VT_VARIANT, 0, kParamIn}, v(VT_NULL, nullptr)},
      {"a VARIANT* parameter holding a text", {VT_VARIANT, kPtr, kParamIn}, v(VT_BYREF | VT_VARIANT, &textInVariant)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Member event({c.declared, {VT_I4, 0, kParamIn}});
    // Confirms the premise: all four declarations give an Integer item, so a text or a null cannot
    // fit.
    ASSERT_EQ(event.params[0].dataCode, kCodeInteger);
    VARIANT args[2] = {Long(7), c.argument};  // DISPPARAMS order: the last parameter first
    OwnedBlock block;
    EXPECT_EQ(EventParamsToData(event.entry, args, 2, block), 1);
    // The size computed from the description must equal what was packed, here 4 + 4 bytes, since a
    // receiver lays out its structure from the description.
    ASSERT_EQ(block.size, EventBlockSize(event.entry));
    ASSERT_EQ(block.size, 8u);
    EXPECT_EQ(block.IntAt(0), 0);
    EXPECT_EQ(block.IntAt(4), 7);
  }
  SysFreeString(text);
}

// Conversion takes the leading number and ignores what follows, so "12abc" gives 12, but a text
// without one fails. Values out of range stop at the type's limit: 99999999999 becomes 2147483647
// as VT_I4 and 32767 as VT_I2, not its truncated low bits.
TEST(VariantText, FromText) {
  struct Case {
    int base;
    const char* text;
    int converted;
    LONGLONG value;  // the VARIANT's first 8 bytes of value, as the type reads them
  } cases[] = {
      {VT_I4, "42", 1, 42},
      {VT_I4, "", 0, 0},
      {VT_I4, "abc", 0, 0},
      {VT_I4, "12abc", 1, 12},
      {VT_I4, "99999999999", 1, 2147483647},
      {VT_I4, "-99999999999", 1, -2147483647LL - 1},
      {VT_I2, "99999999999", 1, 32767},
      {VT_I2, "-7", 1, -7},
      {VT_UI4, "4000000000", 1, 4000000000LL},
      {VT_BOOL, "1", 1, VARIANT_TRUE},
      {VT_BOOL, "0", 1, VARIANT_FALSE},
      {VT_ERROR, "-5", 1, -5},
      {VT_UI1, "65", 1, 65},
      {VT_DISPATCH, "1", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("type ") + std::to_string(c.base) + " text \"" + c.text + "\"");
    VARIANT v;
    VariantInit(&v);
    ASSERT_EQ(TextToVariant(c.base, 0, c.text, &v), c.converted);
    // A failed conversion must leave the VARIANT empty, so that a caller who ignores the return
    // value passes on no half-set type.
    if (!c.converted) {
      EXPECT_EQ(v.vt, VT_EMPTY);
      continue;
    }
    EXPECT_EQ(v.vt, c.base);
    // Compares through the member of the type's own width, because the rest of the union says
    // nothing about the value.
    switch (c.base) {
      case VT_I2: EXPECT_EQ(v.iVal, c.value); break;
      case VT_BOOL: EXPECT_EQ(v.boolVal, c.value); break;
      case VT_UI1: EXPECT_EQ(v.bVal, c.value); break;
      // 4000000000 exceeds a signed long, so it is compared as unsigned.
      case VT_UI4: EXPECT_EQ(v.ulVal, static_cast<ULONG>(c.value)); break;
      default: EXPECT_EQ(v.lVal, c.value); break;
    }
  }
}

// The comma in a currency text is not a decimal sign: it separates the low and high 32-bit halves,
// so "5,7" means 7 * 2^32 + 5 ten-thousandths. The high half may be left out and is then 0, but a
// missing low half or a non-number on either side fails.
TEST(VariantText, CurrencyRealsAndStrings) {
  struct Cy {
    const char* text;
    int converted;
    ULONG lo;
    LONG hi;
  } currencies[] = {{"5,7", 1, 5, 7}, {"5", 1, 5, 0}, {"5,", 1, 5, 0}, {",7", 0, 0, 0}, {"x,7", 0, 0, 0}, {"5,x", 0, 0, 0}};
  for (const Cy& c : currencies) {
    SCOPED_TRACE(c.text);
    VARIANT v;
    VariantInit(&v);
    ASSERT_EQ(TextToVariant(VT_CY, 0, c.text, &v), c.converted);
    if (c.converted) {
      EXPECT_EQ(v.cyVal.Lo, c.lo);
      EXPECT_EQ(v.cyVal.Hi, c.hi);
    }
  }
  VARIANT v;
  ASSERT_EQ(TextToVariant(VT_R8, 0, "1.#INF", &v), 1);
  EXPECT_GT(v.dblVal, 1e308) << "the runtime's own text of an infinity";
  ASSERT_EQ(TextToVariant(VT_R4, 0, "0.5", &v), 1);
  EXPECT_EQ(v.fltVal, 0.5f);
  ASSERT_EQ(TextToVariant(VT_BSTR, 0, "Text", &v), 1);
  EXPECT_EQ(Text(v.bstrVal), "Text");
  // Frees the string before the variable is used again.
  VariantClear(&v);
  EXPECT_EQ(TextToVariant(VT_VARIANT, 0, "1", &v), 1);
  EXPECT_EQ(v.vt, VT_EMPTY) << "a VARIANT stays empty and counts as converted";
  EXPECT_EQ(TextToVariant(VT_BSTR, kSafeArray, "1", &v), 0) << "no table entry";
}

// The text form is not the reverse of the conversion above: a VT_UI1 of 65 prints as the character
// "A", a currency gets parentheses, and a bool prints its raw -1. Empty and null both print as
// "NULL".
TEST(VariantText, ToText) {
  auto v = [](VARTYPE vt, auto set) {
    VARIANT r;
    VariantInit(&r);
    r.vt = vt;
    set(r);
    return r;
  };
  struct Case {
    VARIANT value;
    const char* text;  // null: not converted
  } cases[] = {
      {v(VT_BOOL, [](VARIANT& r) { r.boolVal = VARIANT_TRUE; }), "-1"},
      {v(VT_UI1, [](VARIANT& r) { r.bVal = 65; }), "A"},
      {v(VT_EMPTY, [](VARIANT&) {}), "NULL"},
      {v(VT_NULL, [](VARIANT&) {}), "NULL"},
      {v(VT_I2, [](VARIANT& r) { r.iVal = -12; }), "-12"},
      {v(VT_I4, [](VARIANT& r) { r.lVal = 123456; }), "123456"},
      {v(VT_R8, [](VARIANT& r) { r.dblVal = 2.5; }), "2.500000"},
      {v(VT_R8, [](VARIANT& r) { r.dblVal = HUGE_VAL; }), "1.#INF00"},
      {v(VT_R4, [](VARIANT& r) { r.fltVal = 0.25f; }), "0.250000"},
      {v(VT_CY, [](VARIANT& r) { r.cyVal.Lo = 5; r.cyVal.Hi = 7; }), "(5,7)"},
      {v(VT_BSTR, [](VARIANT& r) { r.bstrVal = nullptr; }), ""},
      {v(VT_DECIMAL, [](VARIANT&) {}), nullptr},
  };
  for (const Case& c : cases) {
    // The preset text shows that a type without a text form, here VT_DECIMAL, leaves the buffer
    // untouched.
    char buffer[32] = "unchanged";
    ASSERT_EQ(VariantToText(c.value, buffer, sizeof buffer), c.text ? 1 : 0);
    EXPECT_STREQ(buffer, c.text ? c.text : "unchanged");
  }
  // Eight characters, "-1234567", for a stated size of 4: three fit beside the terminator, which
  // gives "-12".
  VARIANT big = v(VT_I4, [](VARIANT& r) { r.lVal = -1234567; });
  // One byte larger than the size passed on; the fifth byte is the guard that reveals a write past
  // the end.
  char small[5];
  std::memset(small, 'x', sizeof small);
  ASSERT_EQ(VariantToText(big, small, 4), 1);
  EXPECT_STREQ(small, "-12") << "at most size - 1 characters, terminated";
  EXPECT_EQ(small[4], 'x') << "nothing written past the buffer";
}

}  // namespace
