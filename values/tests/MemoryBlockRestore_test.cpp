// Restoring stored blocks: nested values survive copy, move and restore without any stored
// pointer being followed; malformed blocks and formats are refused without a crash.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "ValueTestSupport.h"

using namespace tolq::testing;
using tolq::ArrayValue;
using tolq::StringValue;
using tolq::StoreInt32;

namespace {

#pragma pack(push, 1)
struct NameAndInts {  // {String, INT1}
  StringValue name;
  ArrayValue ints;
};
struct Record {  // {Integer, array of NameAndInts, STRING1, String, Float}
  int32_t number;
  ArrayValue items;
  ArrayValue names;
  StringValue text;
  double value;
};
struct Table {  // array of {array of String, Float}
  ArrayValue rows;
};
struct Row {
  ArrayValue texts;
  double weight;
};
#pragma pack(pop)

class MemoryBlockRestore : public ::testing::Test {
 protected:
  void SetUp() override {
    nameAndInts = catalogue.AddStruct("NameUndZahlen", {FORMAT_STRING, FORMAT_INT1});
    items = catalogue.AddArray("Posten", 1, nameAndInts);
    record = catalogue.AddStruct("Datensatz", {FORMAT_INTEGER, items, FORMAT_STRING1,
                                               FORMAT_STRING, FORMAT_FLOAT});
    texts = catalogue.AddArray("Texte", 1, FORMAT_STRING);
    row = catalogue.AddStruct("Zeile", {texts, FORMAT_FLOAT});
    table = catalogue.AddArray("Tabelle", 2, row);
  }

  // Copies the value, moves the copy elsewhere, spoils the first copy (the moved block's
  // pointers still point into it), restores the moved block and compares it with the value.
  void RoundTrip(const void* value, int format) {
    Bytes first = CopyValue(value, format, kDiagram);
    Bytes moved = first;
    std::memset(first.data(), 0xAB, first.size());

    // A stored block is copied by its layout, before any pointer of it is set.
    {
      CMemoryBlock stored(moved.data(), kDiagram, 0, moved.size());
      ASSERT_EQ(stored.Build(format, nullptr), 1);
      int size = 0;
      EXPECT_EQ(stored.Size(size, stored.GetRoot()), int(moved.size()));
      Bytes again(moved.size());
      stored.CopyTo(again.data());
      ValueComparer(catalogue, again.data(), again.data() + again.size())
          .Compare(static_cast<const std::byte*>(value), again.data(), format, "copy");
    }

    ASSERT_TRUE(RestoreBlock(moved, format, kDiagram));
    ValueComparer(catalogue, moved.data(), moved.data() + moved.size())
        .Compare(static_cast<const std::byte*>(value), moved.data(), format, "restored");
  }

  FakeGeneration fake;
  FakeGenerationService& catalogue = fake.service;
  int nameAndInts = 0, items = 0, record = 0, texts = 0, row = 0, table = 0;
};

TEST_F(MemoryBlockRestore, AStructureWithArraysAtSeveralDepthsSurvivesARoundTrip) {
  int32_t two[] = {2}, three[] = {3};
  int32_t intsA[] = {10, 20}, intsB[] = {30, 40, 50};
  NameAndInts elements[] = {{{3, Text("abc")}, {1, two, intsA}},
                            {{0, Text("")}, {1, three, intsB}}};
  StringValue names[] = {{4, Text("Nord")}, {3, Text("Süd")}};
  Record value{-5, {1, two, elements}, {1, two, names}, {5, Text("Mitte")}, 3.75};
  RoundTrip(&value, record);
}

TEST_F(MemoryBlockRestore, ATwoDimensionalArrayOfRowsWithTextArraysSurvivesARoundTrip) {
  int32_t twoByOne[] = {2, 1}, one[] = {1}, two[] = {2};
  StringValue first[] = {{1, Text("a")}}, second[] = {{2, Text("bb")}, {0, Text("")}};
  Row rows[] = {{{1, one, first}, 0.5}, {{1, two, second}, -1.0}};
  Table value{{2, twoByOne, rows}};
  RoundTrip(&value, table);
}

TEST_F(MemoryBlockRestore, ABuiltinArrayAtTheOutsideSurvivesARoundTrip) {
  int32_t sizes[] = {2, 2};
  StringValue entries[] = {{1, Text("a")}, {0, Text("")}, {2, Text("bc")}, {1, Text("d")}};
  ArrayValue value{2, sizes, entries};
  RoundTrip(&value, FORMAT_STRING2);
}

// ---- malformed blocks ---------------------------------------------------------------------

// {Integer, STRING1 ["ab", "c"], array of {String} [{"x"}, {"yz"}]} stored as:
//   0 Integer, 4 STRING1 header, 16 array header (inline part 28 bytes);
//   28 STRING1 size, 32 two entries, 48 "ab" "c";
//   53 array size, 57 two elements, 73 "x" "yz"; 78 bytes in all.
class MalformedBlock : public ::testing::Test {
 protected:
  void SetUp() override {
    element = catalogue.AddStruct("Eintrag", {FORMAT_STRING});
    list = catalogue.AddArray("Liste", 1, element);
    format = catalogue.AddStruct("Satz", {FORMAT_INTEGER, FORMAT_STRING1, list});
    int32_t two[] = {2};
    StringValue names[] = {{2, Text("ab")}, {1, Text("c")}};
    StringValue elements[] = {{1, Text("x")}, {2, Text("yz")}};
#pragma pack(push, 1)
    struct {
      int32_t number;
      ArrayValue names;
      ArrayValue list;
    } value{7, {1, two, names}, {1, two, elements}};
#pragma pack(pop)
    stored = CopyValue(&value, format, kDiagram);
    ASSERT_EQ(stored.size(), 78u);
    ASSERT_EQ(WordAt(stored, 28), 2);
    ASSERT_EQ(WordAt(stored, 53), 2);
    ASSERT_EQ(WordAt(stored, 65), 2);
  }

  FakeGeneration fake;
  FakeGenerationService& catalogue = fake.service;
  int element = 0, list = 0, format = 0;
  Bytes stored;
};

TEST_F(MalformedBlock, TheIntactBlockRestores) {
  ASSERT_TRUE(RestoreBlock(stored, format, kDiagram));
  EXPECT_EQ(PointerAt(stored, 8), At(stored, 28));
  EXPECT_EQ(PointerAt(stored, 36), At(stored, 48));
  EXPECT_EQ(PointerAt(stored, 24), At(stored, 57));
  EXPECT_EQ(PointerAt(stored, 69), At(stored, 75));
}

TEST_F(MalformedBlock, BadCountsLengthsAndTruncationAreRefused) {
  const struct {
    const char* what;
    size_t offset;  // word to replace
    int32_t word;
    size_t length;  // length given to the block
  } cases[] = {
      {"negative dimension count", 4, -1, 78},
      {"huge dimension count", 4, 0x40000000, 78},
      {"dimension count beyond the block", 4, 20, 78},
      {"huge dimension size", 28, 0x7FFFFFFF, 78},
      {"negative dimension size", 28, -2, 78},
      {"text beyond the block", 32, 1000000000, 78},
      {"negative text length", 40, -1, 78},
      {"huge user array dimension count", 16, 0x3FFFFFFF, 78},
      {"huge user array size", 53, 0x7FFFFFFF, 78},
      {"element text beyond the block", 65, 30, 78},
      {"truncated block", 0, 7, 77},
      {"block ending inside the inline part", 0, 7, 20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes bad = stored;
    StoreInt32(bad.data() + c.offset, c.word);
    CMemoryBlock block(bad.data(), kDiagram, 0, c.length);
    EXPECT_EQ(block.Build(format, nullptr), 0);
    EXPECT_EQ(block.GetRoot(), nullptr);
    Bytes destination(16, std::byte{0xEE});
    EXPECT_EQ(block.CopyTo(destination.data()), 0);
    EXPECT_EQ(destination[0], std::byte{0xEE});
    EXPECT_EQ(block.Attach(block.GetRoot()), 0);
  }
}

TEST(MemoryBlockFixUp, RefusesAnArrayThatDoesNotFitItsBlock) {
  const struct {
    const char* what;
    int format;
    int32_t words[5];  // header and sizes
    size_t length;
  } cases[] = {
      {"sizes beyond the block", FORMAT_INT1, {3, 0, 0, 2, 2}, 20},
      {"elements beyond the block", FORMAT_FLOAT1, {1, 0, 0, 1000, 0}, 20},
      {"negative size", FORMAT_INT1, {1, 0, 0, -1, 0}, 20},
      {"texts beyond the block", FORMAT_STRING1, {1, 0, 0, 1, 50}, 24},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes block(std::max<size_t>(c.length, 24));
    std::memcpy(block.data(), c.words, sizeof c.words);
    CMemoryBlock memory(block.data(), 0, 0, c.length);
    EXPECT_EQ(memory.FixUp(c.format), 0);
  }
}

// ---- malformed formats and large values ---------------------------------------------------

TEST(MemoryBlockFormats, AFormatContainingItselfIsRefused) {
  FakeGeneration fake;
  const int self = FORMAT_USER_FIRST;
  ASSERT_EQ(fake.service.AddStruct("Selbst", {FORMAT_INTEGER, self}), self);
  std::byte value[64] = {};
  CMemoryBlock block(value, kDiagram, 1);
  EXPECT_EQ(block.Build(self, nullptr), 0);
  EXPECT_EQ(block.GetRoot(), nullptr);
}

TEST(MemoryBlockFormats, AnArrayDescriptionWithoutElementFormatIsRefused) {
  FakeGeneration fake;
  const int format = fake.service.AddFormat({{"Kaputt"}, FORMATFLAG_ARRAY, 1, {3}});
  int32_t one[] = {1};
  int32_t elements[] = {5};
  ArrayValue value{1, one, elements};
  CMemoryBlock block(&value, kDiagram, 1);
  EXPECT_EQ(block.Build(format, nullptr), 0);
}

TEST(MemoryBlockFormats, ALongArrayOfAUserFormatIsCopiedAndDestroyedWithoutDeepRecursion) {
  FakeGeneration fake;
  const int format = fake.service.AddArray("Zahlen", 1, FORMAT_INTEGER);
  constexpr int kCount = 200000;
  int32_t count[] = {kCount};
  std::vector<int32_t> elements(kCount);
  for (int i = 0; i < kCount; ++i)
    elements[size_t(i)] = i;
  ArrayValue value{1, count, elements.data()};
  const Bytes copy = CopyValue(&value, format, kDiagram);
  ASSERT_EQ(copy.size(), 12u + 4 + 4u * kCount);
  EXPECT_EQ(WordAt(copy, 16 + 4 * (kCount - 1)), kCount - 1);
}

}  // namespace
