// Byte-exact layouts of values copied into contiguous blocks, empty values, FixUp and
// Attach, and splitting a structure.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "ValueTestSupport.h"

using namespace tolq::testing;
using tolq::ArrayValue;
using tolq::StringValue;
using tolq::StoreInt32;

namespace {

// ---- built-in formats ---------------------------------------------------------------------

TEST(MemoryBlockBuiltin, NumbersAreCopiedAsTheirInlineBytes) {
  const struct {
    int format;
    double value;
    int size;
  } cases[] = {{FORMAT_INTEGER, 0, 4}, {FORMAT_BOOL, 0, 4}, {FORMAT_FLOAT, 2.5, 8},
               {FORMAT_IMPULS, 0, 0}, {FORMAT_MEMBLOCK, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    std::byte value[8];
    if (c.format == FORMAT_FLOAT)
      std::memcpy(value, &c.value, 8);
    else
      StoreInt32(value, -77);
    int inlineSize = -1;
    const Bytes copy = CopyValue(value, c.format, 0, &inlineSize);
    EXPECT_EQ(int(copy.size()), c.size);
    EXPECT_EQ(inlineSize, c.size);
    EXPECT_EQ(std::memcmp(copy.data(), value, size_t(c.size)), 0);
  }
}

TEST(MemoryBlockBuiltin, AThreeCharacterStringTakes12BytesWithItsTextAt8) {
  StringValue value{3, Text("abc")};
  const Bytes copy = CopyValue(&value, FORMAT_STRING);
  ASSERT_EQ(copy.size(), 12u);
  EXPECT_EQ(WordAt(copy, 0), 3);
  EXPECT_EQ(PointerAt(copy, 4), At(copy, 8));
  EXPECT_EQ(std::memcmp(At(copy, 8), "abc", 4), 0);
}

TEST(MemoryBlockBuiltin, AStringWithoutTextGetsZeroedCharacters) {
  StringValue value{2, nullptr};
  const Bytes copy = CopyValue(&value, FORMAT_STRING);
  ASSERT_EQ(copy.size(), 11u);
  EXPECT_EQ(std::memcmp(At(copy, 8), "\0\0\0", 3), 0);
}

TEST(MemoryBlockBuiltin, AnInt2Of2By3Takes44BytesWithItsElementsAt20) {
  int32_t sizes[] = {2, 3};
  int32_t elements[] = {1, 2, 3, 4, 5, 6};
  ArrayValue value{2, sizes, elements};
  int inlineSize = 0;
  const Bytes copy = CopyValue(&value, FORMAT_INT2, 0, &inlineSize);
  ASSERT_EQ(copy.size(), 44u);
  EXPECT_EQ(inlineSize, 12);
  EXPECT_EQ(WordAt(copy, 0), 2);
  EXPECT_EQ(PointerAt(copy, 4), At(copy, 12));
  EXPECT_EQ(PointerAt(copy, 8), At(copy, 20));
  EXPECT_EQ(WordAt(copy, 12), 2);
  EXPECT_EQ(WordAt(copy, 16), 3);
  EXPECT_EQ(std::memcmp(At(copy, 20), elements, sizeof elements), 0);
}

class String2Block : public ::testing::Test {
 protected:
  // 2 x 2 texts of 1, 0, 2 and 1 characters: 12 + 8 + 32 + 2 + 1 + 3 + 2 bytes.
  void SetUp() override { copy = CopyValue(&value, FORMAT_STRING2); }

  void ExpectEntriesPointAtTheirOwnTexts(const Bytes& block) {
    ASSERT_EQ(block.size(), 60u);
    EXPECT_EQ(PointerAt(block, 4), At(block, 12));
    EXPECT_EQ(PointerAt(block, 8), At(block, 20));
    const size_t textOffsets[] = {52, 54, 55, 58};
    const char* texts[] = {"a", "", "bc", "d"};
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(WordAt(block, 20 + 8 * i), int32_t(std::strlen(texts[i])));
      EXPECT_EQ(PointerAt(block, 24 + 8 * i), At(block, textOffsets[i])) << i;
      EXPECT_STREQ(reinterpret_cast<const char*>(At(block, textOffsets[i])), texts[i]);
    }
  }

  int32_t sizes[2] = {2, 2};
  StringValue entries[4] = {{1, Text("a")}, {0, Text("")}, {2, Text("bc")}, {1, Text("d")}};
  ArrayValue value{2, sizes, entries};
  Bytes copy;
};

TEST_F(String2Block, TakesSixtyBytesWithEachEntryPointingAtItsText) {
  ExpectEntriesPointAtTheirOwnTexts(copy);
}

TEST_F(String2Block, FixUpPointsAMovedBlockAtItsOwnTexts) {
  Bytes moved = copy;
  CMemoryBlock block(moved.data(), 0, 0, moved.size());
  EXPECT_EQ(block.FixUp(FORMAT_STRING2), 1);
  ExpectEntriesPointAtTheirOwnTexts(moved);
}

TEST_F(String2Block, AttachPointsAMovedBlockAtItsOwnTexts) {
  Bytes moved = copy;
  CMemoryBlock block(moved.data(), 0, 0, moved.size());
  ASSERT_EQ(block.Build(FORMAT_STRING2, nullptr), 1);
  EXPECT_EQ(block.Attach(block.GetRoot()), 1);
  ExpectEntriesPointAtTheirOwnTexts(moved);
}

TEST(MemoryBlockBuiltin, EmptyValuesHaveOneEmptyElementPerArray) {
  const struct {
    int format;
    int size;
  } cases[] = {{FORMAT_BOOL, 4},  {FORMAT_INTEGER, 4}, {FORMAT_FLOAT, 8},   {FORMAT_STRING, 9},
               {FORMAT_IMPULS, 0}, {FORMAT_INT1, 20},  {FORMAT_INTX, 20},   {FORMAT_FLOAT2, 24},
               {FORMAT_STRING1, 25}, {FORMAT_STRINGX, 25}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    CMemoryBlockInit block(nullptr, 0);
    ASSERT_EQ(block.Build(c.format, nullptr), 1);
    int size = 0;
    ASSERT_EQ(block.Size(size, block.GetRoot()), c.size);
    Bytes empty(size_t(size), std::byte{0xEE});
    block.CopyTo(empty.data());
    EXPECT_EQ(block.GetRootDestination(), empty.data());
    if (c.format == FORMAT_STRING) {
      EXPECT_EQ(WordAt(empty, 0), 0);
      EXPECT_EQ(PointerAt(empty, 4), At(empty, 8));
      EXPECT_EQ(empty[8], std::byte{0});
    } else if (tolq::IsBuiltinArrayFormat(c.format)) {
      EXPECT_EQ(WordAt(empty, 0), 1);
      EXPECT_EQ(PointerAt(empty, 4), At(empty, 12));
      EXPECT_EQ(PointerAt(empty, 8), At(empty, 16));
      EXPECT_EQ(WordAt(empty, 12), 1);
      if (tolq::IsStringArrayFormat(c.format)) {
        EXPECT_EQ(WordAt(empty, 16), 0);
        EXPECT_EQ(PointerAt(empty, 20), At(empty, 24));
      }
      for (size_t i = tolq::IsStringArrayFormat(c.format) ? 24 : 16; i < empty.size(); ++i)
        EXPECT_EQ(empty[i], std::byte{0}) << i;
    } else {
      for (const std::byte b : empty)
        EXPECT_EQ(b, std::byte{0});
    }
  }
}

// ---- user formats -------------------------------------------------------------------------

class MemoryBlockUser : public ::testing::Test {
 protected:
  FakeGeneration fake;
  FakeGenerationService& catalogue = fake.service;
};

#pragma pack(push, 1)
struct IntStringFloats {
  int32_t number;
  StringValue text;
  ArrayValue floats;
};
struct IntString {
  int32_t number;
  StringValue text;
};
#pragma pack(pop)
static_assert(sizeof(IntStringFloats) == 24 && sizeof(IntString) == 12);

TEST_F(MemoryBlockUser, AStructureKeepsItsMembersInlineAndTheirOutOfLinePartsBehindInOrder) {
  const int format = catalogue.AddStruct("Messung", {FORMAT_INTEGER, FORMAT_STRING, FORMAT_FLOAT1});
  int32_t count[] = {2};
  double floats[] = {1.5, -2.25};
  IntStringFloats value{42, {2, Text("hi")}, {1, count, floats}};
  int inlineSize = 0;
  const Bytes copy = CopyValue(&value, format, kDiagram, &inlineSize);

  EXPECT_EQ(inlineSize, 24);
  ASSERT_EQ(copy.size(), 24u + 3 + 4 + 16);
  EXPECT_EQ(WordAt(copy, 0), 42);
  EXPECT_EQ(WordAt(copy, 4), 2);
  EXPECT_EQ(PointerAt(copy, 8), At(copy, 24)) << "the text comes first";
  EXPECT_STREQ(reinterpret_cast<const char*>(At(copy, 24)), "hi");
  EXPECT_EQ(WordAt(copy, 12), 1);
  EXPECT_EQ(PointerAt(copy, 16), At(copy, 27));
  EXPECT_EQ(PointerAt(copy, 20), At(copy, 31));
  EXPECT_EQ(std::memcmp(At(copy, 31), floats, sizeof floats), 0);
  EXPECT_EQ(fake.service.LastCall(FakeGenerationService::kGetFormat)->args[0], kDiagram)
      << "looked up in the block's context";
}

TEST_F(MemoryBlockUser, UnionMembersFollowOneAnotherAndDoNotOverlay) {
  const int format = catalogue.AddUnion("Zahl", {FORMAT_INTEGER, FORMAT_FLOAT});
  std::byte value[12] = {};
  CMemoryBlock block(value, kDiagram, 1);
  ASSERT_EQ(block.Build(format, nullptr), 1);
  int inlineSize = 0, size = 0;
  EXPECT_EQ(block.InlineSize(inlineSize, block.GetRoot()), 12);
  EXPECT_EQ(block.Size(size, block.GetRoot()), 12);
}

TEST_F(MemoryBlockUser, ValuesWithoutBytesTakeNone) {
  const int pulses = catalogue.AddStruct("Impulse", {FORMAT_IMPULS, FORMAT_IMPULS});
  const int unknown = 999;  // not in the catalogue: a structure without members
  for (const int format : {pulses, unknown}) {
    std::byte value[4] = {};
    CMemoryBlock block(value, kDiagram, 1);
    ASSERT_EQ(block.Build(format, nullptr), 1);
    int size = 0;
    EXPECT_EQ(block.Size(size, block.GetRoot()), 0);
    std::byte destination[4] = {std::byte{0xEE}};
    EXPECT_EQ(block.CopyTo(destination), 0);
    EXPECT_EQ(destination[0], std::byte{0xEE});
  }
}

TEST_F(MemoryBlockUser, AnArrayOfStructuresPutsElementsBehindItsSizesAndTheirTextsBehindThem) {
  const int element = catalogue.AddStruct("Eintrag", {FORMAT_INTEGER, FORMAT_STRING});
  const int format = catalogue.AddArray("Liste", 1, element);
  int32_t count[] = {3};
  IntString elements[3] = {{1, {1, Text("x")}}, {2, {2, Text("yz")}}, {3, {0, Text("")}}};
  ArrayValue value{1, count, elements};
  int inlineSize = 0;
  const Bytes copy = CopyValue(&value, format, kDiagram, &inlineSize);

  EXPECT_EQ(inlineSize, 12);
  ASSERT_EQ(copy.size(), 12u + 4 + 36 + 2 + 3 + 1);
  EXPECT_EQ(WordAt(copy, 0), 1);
  EXPECT_EQ(PointerAt(copy, 4), At(copy, 12));
  EXPECT_EQ(PointerAt(copy, 8), At(copy, 16));
  EXPECT_EQ(WordAt(copy, 12), 3);
  const size_t texts[] = {52, 54, 57};
  for (int i = 0; i < 3; ++i) {
    const size_t at = 16 + 12 * size_t(i);
    EXPECT_EQ(WordAt(copy, at), i + 1);
    EXPECT_EQ(WordAt(copy, at + 4), elements[i].text.length);
    EXPECT_EQ(PointerAt(copy, at + 8), At(copy, texts[i])) << i;
    EXPECT_STREQ(reinterpret_cast<const char*>(At(copy, texts[i])), elements[i].text.text);
  }
}

TEST_F(MemoryBlockUser, AnArrayOfStringsReservesItsEntriesBeforeTheTexts) {
  const int format = catalogue.AddArray("Texte", 1, FORMAT_STRING);
  int32_t count[] = {2};
  StringValue entries[] = {{3, Text("eins")}, {4, Text("zwei")}};
  ArrayValue value{1, count, entries};
  const Bytes copy = CopyValue(&value, format, kDiagram);
  ASSERT_EQ(copy.size(), 12u + 4 + 16 + 4 + 5);
  EXPECT_EQ(PointerAt(copy, 20), At(copy, 32));
  EXPECT_EQ(PointerAt(copy, 28), At(copy, 36));
  EXPECT_EQ(std::memcmp(At(copy, 32), "ein\0zwei", 9), 0);
}

TEST_F(MemoryBlockUser, ListComponentPointersGivesTheMembersInlinePartsAndAZero) {
  const int format = catalogue.AddStruct("Messung", {FORMAT_INTEGER, FORMAT_STRING, FORMAT_FLOAT1});
  int32_t count[] = {1};
  double floats[] = {1.0};
  IntStringFloats value{1, {1, Text("a")}, {1, count, floats}};
  CMemoryBlock block(&value, kDiagram, 1);
  ASSERT_EQ(block.Build(format, nullptr), 1);
  void** list = nullptr;
  ASSERT_EQ(block.ListComponentPointers(&list), 1);
  const auto* base = reinterpret_cast<const std::byte*>(&value);
  EXPECT_EQ(list[0], base);
  EXPECT_EQ(list[1], base + 4);
  EXPECT_EQ(list[2], base + 12);
  EXPECT_EQ(list[3], nullptr);
  std::free(list);
}

TEST_F(MemoryBlockUser, AnEmptyStructureWithAnArrayOfAUserFormatHasNoElementsThere) {
  const int element = catalogue.AddStruct("Eintrag", {FORMAT_INTEGER});
  const int list = catalogue.AddArray("Liste", 1, element);
  const int format = catalogue.AddStruct("Satz", {list, FORMAT_STRING, FORMAT_INT1});
  CMemoryBlockInit block(nullptr, kDiagram);
  ASSERT_EQ(block.Build(format, nullptr), 1);
  int size = 0;
  ASSERT_EQ(block.Size(size, block.GetRoot()), 12 + 9 + 20);
  Bytes empty(size_t(size), std::byte{0xEE});
  EXPECT_EQ(block.CopyTo(empty.data()), 12 + 8 + 12);
  EXPECT_EQ(WordAt(empty, 0), 0) << "no dimensions";
  EXPECT_EQ(WordAt(empty, 12), 0);
  EXPECT_EQ(PointerAt(empty, 16), At(empty, 32));
  EXPECT_EQ(WordAt(empty, 20), 1);
}

}  // namespace
