// The array copy against hostile wire arrays: sizes and elements sit at the end of guarded
// pages, so a read past what the sender gave ends the program.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <vector>

#include "ArrayCopy.h"
#include "testing/framework/GuardedBuffer.h"

namespace tolq::array {
namespace {

// Takes an exact copy of `size` bytes, so the guarded page starts right behind the last byte the
// case declares.
std::vector<BYTE> Bytes(const void* data, std::size_t size) {
  const auto* p = static_cast<const BYTE*>(data);
  return std::vector<BYTE>(p, p + size);
}

// Each row feeds one wire array to a fresh copy. Take has to succeed exactly when elements are
// expected, and a refused array has to leave a count of 0 and a size of 0 in each dimension.
TEST(ArrayCopy, ReadsOnlyTheSizesTheArrayHasAndRefusesImpossibleOnes) {
  const struct {
    const char* name;
    int dimensions;         // of the copy
    int32_t count;          // the wire array's dimension count
    std::vector<int32_t> sizes;
    bool nullSizes, nullElements;
    // Several rows are chosen for their products. 65536 x 65536 is 2^32, which wraps to 0 in 32
    // bits; 46341 x 46341 is 2147488281, just above INT32_MAX; -2 x -3 gives a plausible 6, so the
    // signs must be tested before multiplying.
    int32_t expected;       // elements copied
  } cases[] = {
      {"a 1-D array on a 3-D copy", 3, 1, {2}, false, false, 0},
      {"a 2-D array on a 3-D copy", 3, 2, {2, 3}, false, false, 0},
      {"no dimensions", 3, 0, {2, 3, 4}, false, false, 0},
      {"65536 x 65536", 2, 2, {65536, 65536}, false, false, 0},
      {"46341 x 46341 beyond 32 bits", 2, 2, {46341, 46341}, false, false, 0},
      {"a negative size", 1, 1, {-1}, false, false, 0},
      {"a negative size times a negative size", 2, 2, {-2, -3}, false, false, 0},
      {"a size of 0", 2, 2, {0, 5}, false, false, 0},
      {"null sizes", 1, 1, {3}, true, false, 0},
      {"null elements", 1, 1, {3}, false, true, 0},
      {"a 3-D array on a 1-D copy takes the first size", 1, 3, {2, 3, 4}, false, false, 2},
      {"a negative count reads no size", 1, -1, {2}, false, false, 0},
      {"2 x 3", 2, 2, {2, 3}, false, false, 6},
  };
  const int32_t elements[6] = {1, 2, 3, 4, 5, 6};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Holds just the sizes listed in the row: on a 3-D copy, looking for a second size of the 1-D
    // array would run into the guard.
    GuardedBuffer sizes(Bytes(c.sizes.data(), c.sizes.size() * sizeof(int32_t)));
    // The elements the sender has: as many as it claims when it claims few, else six.
    GuardedBuffer values(Bytes(elements, sizeof elements));
    ArrayValue array{c.count, c.nullSizes ? nullptr : reinterpret_cast<int32_t*>(sizes.data()),
                     c.nullElements ? nullptr : values.data()};
    ArrayCopy copy(ElementKind::kInteger, c.dimensions);
    EXPECT_EQ(copy.Take(array), c.expected > 0);
    EXPECT_EQ(copy.Count(), c.expected);
    for (int d = 0; d < c.dimensions && c.expected == 0; ++d)
      EXPECT_EQ(copy.Size(d), 0);
  }
}

TEST(ArrayCopy, PositionsAreRowMajorAndIndicesOutsideGiveNone) {
  int32_t sizes[3] = {2, 3, 4};
  std::vector<double> values(24);
  // The value encodes its own position, so element 6 reads 6.5 and a wrong offset shows at once.
  for (std::size_t i = 0; i < values.size(); ++i)
    values[i] = static_cast<double>(i) + 0.5;
  ArrayCopy copy(ElementKind::kFloat, 3);
  ASSERT_TRUE(copy.Take(ArrayValue{3, sizes, values.data()}));
  // Indices count from 1 and the last one runs fastest: {2, 3, 4} gives ((1 * 3) + 2) * 4 + 3 =
  // 23. {1, 4, 1} would compute to 12, a position inside the array, so each index has to be
  // checked against its own dimension and not only the result.
  const struct {
    int32_t indices[3];
    int64_t position;
  } cases[] = {{{1, 1, 1}, 0},   {{2, 3, 4}, 23},  {{2, 1, 1}, 12},         {{1, 2, 3}, 6},
               {{3, 1, 1}, -1},  {{0, 1, 1}, -1},  {{1, 4, 1}, -1},         {{1, 1, -1}, -1},
               {{INT32_MAX, INT32_MAX, INT32_MAX}, -1}, {{INT32_MIN, 1, 1}, -1}};
  for (const auto& c : cases) {
    EXPECT_EQ(copy.Position(c.indices), c.position) << c.indices[0] << "," << c.indices[1] << "," << c.indices[2];
    if (c.position >= 0) {
      double value = 0;
      std::memcpy(&value, copy.Element(c.position), sizeof value);
      EXPECT_EQ(value, static_cast<double>(c.position) + 0.5);
    }
  }
  // A new array replaces the copy; one of size 0 empties it.
  int32_t none = 0;
  EXPECT_FALSE(copy.Take(ArrayValue{3, &none, values.data()}));
  // These indices gave position 0 before the array was emptied.
  const int32_t first[3] = {1, 1, 1};
  EXPECT_EQ(copy.Position(first), -1);
}

TEST(ArrayCopy, TextsAreOwnedZeroFilledAndKeepTheirLengthMember) {
  char shortText[] = "ab";
  // The literal is split because a hex escape takes as many hex digits as follow, and the e would
  // be read as one.
  char longText[] = "Gr\xF6\xDF" "e";
  // Length members and texts disagree on purpose: the member is handed on unchanged, while the
  // text is copied up to its own zero byte.
  std::vector<StringValue> entries = {{5, shortText}, {0, nullptr}, {-3, longText}, {2, longText}, {7, nullptr}};
  int32_t count = static_cast<int32_t>(entries.size());
  ArrayCopy copy(ElementKind::kString, 1);
  ASSERT_TRUE(copy.Take(ArrayValue{1, &count, entries.data()}));
  shortText[0] = 'X';  // the copy is its own
  const struct {
    int32_t length;
    const char* text;
    // The room follows the larger of the two lengths: a member of 5 with the text "ab" leaves 6
    // bytes, 2 of text and 4 zeros, and a member of 7 without text leaves 8 zeros.
    std::size_t zeros;  // zero bytes that follow the text at least
  } expected[] = {{5, "ab", 4}, {0, "", 1}, {-3, "Gr\xF6\xDF" "e", 1}, {2, "Gr\xF6\xDF" "e", 1}, {7, "", 8}};
  for (int i = 0; i < count; ++i) {
    StringValue value{};
    std::memcpy(&value, copy.Element(i), sizeof value);
    EXPECT_EQ(value.length, expected[i].length) << i;
    // Even an entry that came with a null text has to point to an empty one.
    ASSERT_NE(value.text, nullptr);
    EXPECT_STREQ(value.text, expected[i].text) << i;
    const std::size_t at = std::strlen(expected[i].text);
    for (std::size_t z = 0; z < expected[i].zeros; ++z)
      EXPECT_EQ(value.text[at + z], '\0') << i << "/" << z;
  }
}

}  // namespace
}  // namespace tolq::array
