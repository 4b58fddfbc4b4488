/*
 * A CBlob stores records one after another, each behind a 4-byte length, and hands them out in the
 * order written. WriteData appends, GetData reads at a position that the blob keeps for itself,
 * and GetBuffer exposes the raw content, from which another blob can be built. The tests pin down
 * the byte layout, the movement of the read position and the refusal of lengths that do not fit
 * the content. Failures arrive as CException, whose code, context and message are checked, along
 * with its ownership of the two texts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "Blob.h"

namespace {

using tolq::CBlob;
using tolq::CException;

// Copies the raw bytes out, so the result stays valid after the blob has changed or gone. An empty
// blob gives a null pointer and size 0, hence an empty vector.
std::vector<unsigned char> Content(const CBlob& blob) {
  const void* data;
  int size;
  blob.GetBuffer(&data, &size);
  const auto* bytes = static_cast<const unsigned char*>(data);
  return {bytes, bytes + size};
}

struct Record {
  const void* data;
  int length;
};

// The Record just keeps the pointer that GetData gave, so the tests use it before they write to
// the blob again. With advance false the read position stays, and the next call returns the same
// record.
Record Read(CBlob& blob, bool advance = true) {
  Record r{};
  EXPECT_EQ(blob.GetData(&r.data, &r.length, advance), 0);
  return r;
}

// The length bounds the text, since records carry no terminating zero.
std::string Text(const Record& r) {
  return std::string(static_cast<const char*>(r.data), r.length);
}

// Runs f, which must throw; returns what it threw.
template <class F>
CException Thrown(F f) {
  // Only CException is caught; another type passes through and fails the test in the framework.
  // The value after ADD_FAILURE is a placeholder, needed because the function must return
  // something.
  try {
    f();
  } catch (const CException& e) {
    return e;
  }
  ADD_FAILURE() << "nothing thrown";
  return CException(0, nullptr, nullptr);
}

void ExpectOutOfData(const CException& e) {
  EXPECT_EQ(e.GetCode(), -2);
  EXPECT_STREQ(e.GetMessageText(), "out of data");
  EXPECT_STREQ(e.GetContext(), "CBlob::GetData");
}

TEST(Blob, RecordsAreLengthPrefixedWithoutHead) {
  CBlob blob;
  // The length is stored low byte first, so 2 becomes 2, 0, 0, 0. An empty record still takes its
  // four length bytes, which makes 10 in all.
  EXPECT_EQ(blob.WriteData("ab", 2), 0);
  EXPECT_EQ(blob.WriteData(nullptr, 0), 0);
  EXPECT_EQ(Content(blob),
            (std::vector<unsigned char>{2, 0, 0, 0, 'a', 'b', 0, 0, 0, 0}));
}

TEST(Blob, EmptyBlobHasNoBufferAndNoRecord) {
  CBlob blob;
  // Both start with values an empty blob would not give, so the checks show that GetBuffer sets
  // them.
  const void* data = &blob;
  int size = -1;
  blob.GetBuffer(&data, &size);
  EXPECT_EQ(data, nullptr);
  EXPECT_EQ(size, 0);
  ExpectOutOfData(Thrown([&] { Read(blob); }));
}

TEST(Blob, ReadsRecordsInOrderThenRunsOutOfData) {
  CBlob blob;
  blob.WriteData("ab", 2);
  // A length of 0 decides, not the pointer: the record comes back empty with null data.
  blob.WriteData("xyz", 0);

  const Record first = Read(blob);
  EXPECT_EQ(first.length, 2);
  EXPECT_EQ(Text(first), "ab");
  const Record second = Read(blob);
  EXPECT_EQ(second.length, 0);
  EXPECT_EQ(second.data, nullptr);
  ExpectOutOfData(Thrown([&] { Read(blob); }));
}

TEST(Blob, ReadWithoutAdvanceReturnsTheSameRecordAgain) {
  CBlob blob;
  blob.WriteData("one", 3);
  blob.WriteData("two", 3);
  EXPECT_EQ(Text(Read(blob, false)), "one");
  EXPECT_EQ(Text(Read(blob, false)), "one");
  EXPECT_EQ(Text(Read(blob)), "one");
  EXPECT_EQ(Text(Read(blob, false)), "two");
  EXPECT_EQ(Text(Read(blob)), "two");
}

TEST(Blob, BlobFromCopiedBufferReadsFromItsFirstRecord) {
  std::vector<unsigned char> saved;
  {
    CBlob writer;
    writer.WriteData("first", 5);
    writer.WriteData("second", 6);
    Read(writer);  // the writer's read position is not part of the content
    saved = Content(writer);
  }
  std::vector<unsigned char> source = saved;
  CBlob reader(source.data(), static_cast<int>(source.size()));
  std::fill(source.begin(), source.end(), 0xEE);  // the blob holds its own copy

  EXPECT_EQ(Content(reader), saved);
  EXPECT_EQ(Text(Read(reader)), "first");
  EXPECT_EQ(Text(Read(reader)), "second");
}

TEST(Blob, ReadPositionSurvivesGrowthOfTheBuffer) {
  CBlob blob;
  blob.WriteData("first", 5);
  blob.WriteData("second", 6);
  EXPECT_EQ(Text(Read(blob)), "first");
  // The first record ends at byte 9, where the read position must stay while about a million bytes
  // are appended. A position kept as an address would go stale as soon as the buffer moved.
  const std::string large(100000, 'x');
  for (int i = 0; i < 10; ++i)
    blob.WriteData(large.data(), static_cast<int>(large.size()));
  EXPECT_EQ(Text(Read(blob)), "second");
  EXPECT_EQ(Read(blob).length, 100000);
}

// A damaged blob: whatever its length words say, no read hands out bytes behind the end.
struct DamagedCase {
  const char* name;
  std::vector<unsigned char> content;
  int goodRecords;  // records that read correctly before the damage
};

// Found by GoogleTest through the argument's namespace; it prints the case name instead of the raw
// bytes.
void PrintTo(const DamagedCase& c, std::ostream* os) { *os << c.name; }

class DamagedBlob : public ::testing::TestWithParam<DamagedCase> {};

// The damage is met once without advancing and twice with, because a failed read must not move the
// position: if it did, a later call could start inside the damaged bytes and find a length that
// seems to fit.
TEST_P(DamagedBlob, EveryReadOfTheDamageThrowsOutOfData) {
  const DamagedCase& c = GetParam();
  CBlob blob(c.content.data(), static_cast<int>(c.content.size()));
  for (int i = 0; i < c.goodRecords; ++i)
    Read(blob);
  ExpectOutOfData(Thrown([&] { Read(blob, false); }));
  ExpectOutOfData(Thrown([&] { Read(blob); }));
  ExpectOutOfData(Thrown([&] { Read(blob); }));
}

// The huge length is 0x7FFFFFFF, where adding the 4-byte head overflows a signed 32-bit sum;
// 0xFFFFFFFF reads as -1. The last case leaves 2 bytes, too few for a length. Case names serve as
// test names, so they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Lengths, DamagedBlob,
    ::testing::Values(
        DamagedCase{"ShortHead", {2, 0, 0}, 0},
        DamagedCase{"LengthBeyondEnd", {5, 0, 0, 0, 'a', 'b', 'c'}, 0},
        DamagedCase{"LengthOneBeyondEnd", {4, 0, 0, 0, 'a', 'b', 'c'}, 0},
        DamagedCase{"NegativeLength", {0xFF, 0xFF, 0xFF, 0xFF, 'a', 'b'}, 0},
        DamagedCase{"MostNegativeLength", {0, 0, 0, 0x80, 'a'}, 0},
        DamagedCase{"HugeLength", {0xFF, 0xFF, 0xFF, 0x7F, 'a'}, 0},
        DamagedCase{"AfterGoodRecord", {1, 0, 0, 0, 'a', 9, 0, 0, 0, 'b'}, 1},
        DamagedCase{"TrailingBytesAfterGoodRecord", {1, 0, 0, 0, 'a', 0, 0}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// Negative lengths are reported as "out of memory" with code -1, and the context tells which
// method threw. After the refused write the blob still holds its 4 + 2 bytes.
TEST(Blob, NegativeLengthsCannotBeStored) {
  CBlob blob;
  blob.WriteData("ab", 2);
  const CException e = Thrown([&] { blob.WriteData("ab", -1); });
  EXPECT_EQ(e.GetCode(), -1);
  EXPECT_STREQ(e.GetMessageText(), "out of memory");
  EXPECT_STREQ(e.GetContext(), "CBlob::WriteData");
  EXPECT_EQ(Content(blob).size(), 6u);

  const CException c = Thrown([] { CBlob copy("ab", -2); });
  EXPECT_EQ(c.GetCode(), -1);
  EXPECT_STREQ(c.GetMessageText(), "out of memory");
  EXPECT_STREQ(c.GetContext(), "CBlob::CBlob");
}

TEST(Exception, KeepsOwnCopiesOfItsTexts) {
  std::string context = "CTree::Read";
  std::string message = "wrong fileversion";
  const std::int32_t before = static_cast<std::int32_t>(std::time(nullptr));
  auto original = std::make_unique<CException>(-3, context.c_str(), message.c_str());
  const std::int32_t after = static_cast<std::int32_t>(std::time(nullptr));
  // Assigning the same number of characters overwrites the strings in place, so an exception that
  // had kept the pointers would now show question marks. The original is destroyed before the copy
  // is read, which tests the same for copying.
  context.assign(context.size(), '?');
  message.assign(message.size(), '?');

  const CException copy(*original);
  original.reset();
  EXPECT_EQ(copy.GetCode(), -3);
  EXPECT_STREQ(copy.GetContext(), "CTree::Read");
  EXPECT_STREQ(copy.GetMessageText(), "wrong fileversion");
  EXPECT_GE(copy.GetTime(), before);
  EXPECT_LE(copy.GetTime(), after);
}

// A missing text must come back as null, not as an empty string, and copying has to cope with it.
TEST(Exception, MissingTextsStayMissing) {
  const CException e(-1, nullptr, nullptr);
  const CException copy(e);
  EXPECT_EQ(copy.GetContext(), nullptr);
  EXPECT_EQ(copy.GetMessageText(), nullptr);
}

}  // namespace
