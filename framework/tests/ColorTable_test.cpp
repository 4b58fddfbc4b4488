/*
 * Checks a colour table whose entries tie a colour to a numeric source code, and the byte image
 * the table is saved to. Edited builds a table that differs from a fresh one, Packed turns it into
 * an image, Unpack loads the image into a second table, and ExpectSameTable compares the two. A
 * target needs InitEntries before Unpack, because an image with more entries than the table is
 * refused. The other rule under test is all or nothing: a refused image leaves the table as it
 * was.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "ColorTable.h"
#include "testing/framework/GuardedBuffer.h"

namespace {

using namespace tolq;

// Three names, like the three source codes in Edited, so a test may ask for at most three entries.
const char* const kNames[] = {"Textfarbe", "Hintergrundfarbe", "Rahmen"};

// A table of `count` entries with one entry of each binding kind and edited extras.
CColorTable Edited(int count) {
  CColorTable t;
  t.InitEntries(count, kNames);
  const std::int32_t sources[] = {7, 52, CodeFromSysColor(COLOR_WINDOW)};
  for (int i = 0; i < count; ++i) {
    t.GetEntry(i)->SysColorLetter = sources[i];
    // The first two codes are looked up in the table's own slots. The third stands for a system
    // colour, so its value comes from Windows.
    t.GetEntry(i)->Color = i == 2 ? GetSysColor(COLOR_WINDOW) : t.GetSlotColor(sources[i]);
  }
  t.SetCustomColor(3, RGB(1, 2, 3));
  t.SetNextCustomSlot(4);
  t.SetDefinedColor(RGB(10, 20, 30));
  // The current entry is the last one, so a two-entry table stores 1, which PackSizes reads back
  // from the image.
  t.SetCurrentEntry(count - 1);
  return t;
}

std::vector<unsigned char> Packed(const CColorTable& t, int withBasic) {
  // Pack with a null buffer only reports the size. The second call writes into a buffer of exactly
  // that size and must return the same number.
  std::vector<unsigned char> image(t.Pack(withBasic, nullptr));
  EXPECT_EQ(t.Pack(withBasic, image.data()), static_cast<int>(image.size()));
  return image;
}

void ExpectSameTable(const CColorTable& a, const CColorTable& b) {
  // A fatal failure here leaves just this helper. It keeps the entry loop below from dereferencing
  // the null that GetEntry gives for an index past the end.
  ASSERT_EQ(a.GetEntryCount(), b.GetEntryCount());
  EXPECT_EQ(a.GetCurrentEntry(), b.GetCurrentEntry());
  EXPECT_EQ(a.GetDefinedColor(), b.GetDefinedColor());
  EXPECT_EQ(a.GetNextCustomSlot(), b.GetNextCustomSlot());
  for (int i = 0; i < CColorTable::kCustomColors; ++i)
    EXPECT_EQ(a.GetCustomColor(i), b.GetCustomColor(i)) << i;
  for (int i = 0; i < CColorTable::kBasicColors; ++i)
    EXPECT_EQ(a.GetBasicColor(i), b.GetBasicColor(i)) << i;
  for (int i = 0; i < a.GetEntryCount(); ++i) {
    EXPECT_EQ(a.GetEntry(i)->Color, b.GetEntry(i)->Color) << i;
    EXPECT_EQ(a.GetEntry(i)->SysColorLetter, b.GetEntry(i)->SysColorLetter) << i;
    // Compares all 50 bytes of the name field, so the blanks behind the terminating zero count as
    // well.
    EXPECT_EQ(0, std::memcmp(a.GetEntry(i)->Name, b.GetEntry(i)->Name, 50)) << i;
  }
}

TEST(ColorTable, DefaultsAndInitEntries) {
  CColorTable t;
  EXPECT_EQ(t.GetCurrentEntry(), -1);
  EXPECT_EQ(t.GetEntryCount(), 0);
  EXPECT_EQ(t.GetBasicColor(0), RGB(255, 128, 128));
  EXPECT_EQ(t.GetBasicColor(13), RGB(0, 128, 192));
  EXPECT_EQ(t.GetBasicColor(47), RGB(255, 255, 255));
  EXPECT_EQ(t.GetCustomColor(15), RGB(255, 255, 255));
  EXPECT_EQ(t.Pack(0, nullptr), 0);  // no current entry

  EXPECT_EQ(t.InitEntries(0, kNames), 0);
  // The refused call above and this one show the result convention: 0 for failure, 1 for success.
  // Success also makes entry 0 current, where it was -1 before.
  ASSERT_EQ(t.InitEntries(2, kNames), 1);
  EXPECT_EQ(t.GetCurrentEntry(), 0);
  EXPECT_EQ(t.GetDefinedColor(), RGB(255, 255, 255));
  const ColorEntry* e = t.GetEntry(1);
  EXPECT_EQ(e->Color, RGB(255, 255, 255));
  EXPECT_EQ(e->SysColorLetter, 48);
  EXPECT_STREQ(e->Name, "Hintergrundfarbe");
  // The name has 16 letters, its zero is at index 16, and the remaining 33 bytes fill the field up
  // to 50.
  EXPECT_EQ(std::string(e->Name + 17, 33), std::string(33, ' '));  // blank-padded behind the zero
  EXPECT_EQ(t.GetEntry(2), nullptr);
}

TEST(ColorTable, EntryNamesAndCount) {
  CColorTable t;
  t.InitEntries(1, kNames);
  // 49 characters and the zero fill the 50-byte field. One more is refused outright, not cut, and
  // the earlier name stays.
  EXPECT_EQ(t.SetEntryName(0, std::string(49, 'x').c_str()), 1);
  EXPECT_EQ(t.SetEntryName(0, std::string(50, 'y').c_str()), 0);
  EXPECT_EQ(std::string(t.GetEntry(0)->Name), std::string(49, 'x'));
  EXPECT_EQ(t.SetEntryName(5, "z"), 0);
  EXPECT_EQ(t.SetEntryCount(0), 0);
  EXPECT_NE(t.SetEntryCount(3), 0);
  EXPECT_EQ(t.GetEntryCount(), 3);
  // An entry gained by raising the count starts with the same source code, 48, as one made by
  // InitEntries.
  EXPECT_EQ(t.GetEntry(2)->SysColorLetter, 48);
}

TEST(ColorTable, PackSizes) {
  CColorTable t = Edited(2);
  // A head of 98 bytes and two entries of 58 make 214. The basic colours add 48 times 4 bytes,
  // 192, which gives 406.
  EXPECT_EQ(t.Pack(0, nullptr), 214);
  EXPECT_EQ(t.Pack(1, nullptr), 406);
  std::vector<unsigned char> image = Packed(t, 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(&image[88]), 9), "V 01.0000");
  std::int32_t count, current;
  std::memcpy(&count, &image[80], 4);
  std::memcpy(&current, &image[84], 4);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(current, 1);
  std::int32_t source;
  // The second entry starts at 98 + 58. Its colour takes four bytes, the source code the next
  // four, and the name begins at 8.
  std::memcpy(&source, &image[98 + 58 + 4], 4);
  EXPECT_EQ(source, 52);
  EXPECT_STREQ(reinterpret_cast<char*>(&image[98 + 58 + 8]), "Hintergrundfarbe");
}

TEST(ColorTable, PackUnpackRoundTripWithEveryBinding) {
  for (int withBasic : {0, 1}) {
    CColorTable source = Edited(3);
    std::vector<unsigned char> image = Packed(source, withBasic);
    CColorTable target;
    // Gives the target room for three entries. Their default colours and codes differ from the
    // source's, so the comparison fails if Unpack leaves them alone.
    target.InitEntries(3, kNames);
    ASSERT_EQ(target.Unpack(withBasic, image.data(), image.size()), 1) << withBasic;
    ExpectSameTable(source, target);
  }
}

TEST(ColorTable, UnsoundImagesAreRefusedAndTheTableKept) {
  const std::vector<unsigned char> good = Packed(Edited(2), 0);
  // Each call patches a fresh copy, so a case carries one fault at a time. memcpy is used because
  // entry fields such as offset 102 are not aligned to four bytes.
  auto patched = [&](std::size_t offset, std::int32_t value) {
    std::vector<unsigned char> image = good;
    std::memcpy(&image[offset], &value, 4);
    return image;
  };
  // length is the size told to Unpack, and the image is resized to it before the call. The first
  // case adds 58 bytes so that three entries really fit and the table's own count of two must
  // cause the refusal. With 58 bytes cut off, a count of 2 meets room for one.
  struct Case {
    const char* what;
    std::vector<unsigned char> image;
    std::size_t length;
  } cases[] = {
      {"more entries than the table", [&] {
         std::vector<unsigned char> image = patched(80, 3);
         image.resize(good.size() + 58);
         return image;
       }(), good.size() + 58},
      {"hostile count", patched(80, 0x7FFFFFFF), good.size()},
      {"negative count", patched(80, -1), good.size()},
      {"one byte short", good, good.size() - 1},
      {"shorter than the head", good, 97},
      {"current entry beyond the table", patched(84, 2), good.size()},
      {"no current entry", patched(84, -1), good.size()},
      {"next slot out of range", patched(64, 16), good.size()},
      {"defined red out of range", patched(68, 256), good.size()},
      {"source code beyond the system colours", patched(98 + 58 + 4, CColorTable::kLastSystem + 1), good.size()},
      {"negative source code", patched(98 + 4, -1), good.size()},
      {"count one past what the bytes hold", patched(80, 2), good.size() - 58},
      {"head without its entries", patched(80, 2), 98},
  };
  for (Case& c : cases) {
    // The image ends at a no-access page: a read past `length` ends the test program.
    c.image.resize(c.length);
    GuardedBuffer guarded(std::vector<BYTE>(c.image.begin(), c.image.end()));
    CColorTable t;
    t.InitEntries(2, kNames);
    // The snapshot must hold entries of its own. If it shared them with t, a partly loaded image
    // would change both and the comparison would still pass.
    const CColorTable before = t;
    EXPECT_EQ(t.Unpack(0, guarded.data(), c.length), 0) << c.what;
    ExpectSameTable(before, t);
  }
  CColorTable empty;
  // The image is sound, but its two entries exceed the zero this table has.
  EXPECT_EQ(empty.Unpack(0, good.data(), good.size()), 0);
}

// An older image with fewer entries fills the first ones; the table keeps its later entries.
TEST(ColorTable, ImageWithFewerEntriesKeepsTheRest) {
  std::vector<unsigned char> image = Packed(Edited(1), 0);
  CColorTable t;
  t.InitEntries(3, kNames);
  // A marker colour in an entry the one-entry image does not reach. It must survive the load.
  t.GetEntry(2)->Color = RGB(9, 9, 9);
  ASSERT_EQ(t.Unpack(0, image.data(), image.size()), 1);
  EXPECT_EQ(t.GetEntryCount(), 3);
  EXPECT_EQ(t.GetEntry(0)->SysColorLetter, 7);
  EXPECT_EQ(t.GetEntry(2)->Color, RGB(9, 9, 9));
}

TEST(ColorTable, StoredNameWithoutItsZeroIsCut) {
  std::vector<unsigned char> image = Packed(Edited(1), 0);
  // Overwrites the whole name field of the first entry, terminator included. Unpack accepts the
  // image and puts a zero in the last byte, so 49 characters remain.
  std::memset(&image[98 + 8], 'x', 50);
  CColorTable t;
  t.InitEntries(1, kNames);
  ASSERT_EQ(t.Unpack(0, image.data(), image.size()), 1);
  EXPECT_EQ(std::string(t.GetEntry(0)->Name), std::string(49, 'x'));
}

TEST(ColorTable, SystemColourCodes) {
  // Codes 65 to 89 are the letters A to Y. Codes 81 and 86 share one colour, as do 85 and 88,
  // while 64, 90 and 0 lie outside the range and fall back to the scroll bar colour.
  struct Case {
    int code, index;
  } cases[] = {
      {65, COLOR_ACTIVECAPTION}, {68, COLOR_BACKGROUND}, {81, COLOR_BTNFACE},
      {86, COLOR_BTNFACE},       {85, COLOR_BTNHIGHLIGHT}, {88, COLOR_BTNHIGHLIGHT},
      {87, COLOR_BTNTEXT},       {89, COLOR_SCROLLBAR},    {64, COLOR_SCROLLBAR},
      {90, COLOR_SCROLLBAR},     {0, COLOR_SCROLLBAR},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SysColorFromCode(c.code), c.index) << c.code;
  // The repeated colours answer with one code each.
  EXPECT_EQ(CodeFromSysColor(COLOR_BTNFACE), 86);
  EXPECT_EQ(CodeFromSysColor(COLOR_BTNHIGHLIGHT), 85);
  EXPECT_EQ(CodeFromSysColor(COLOR_SCROLLBAR), 'Y');
  EXPECT_EQ(CodeFromSysColor(COLOR_ACTIVECAPTION), 'A');
  // A colour without a letter gives 0. That does not convert back, since code 0 reads as the
  // scroll bar colour.
  EXPECT_EQ(CodeFromSysColor(COLOR_GRAYTEXT), 0);
  // Each letter must survive the trip to an index and back, except 81 and 88, whose colours answer
  // with 86 and 85.
  for (int code = 65; code <= 89; ++code) {
    if (code != 81 && code != 88) {
      EXPECT_EQ(LetterFromSysColor(SysColorFromLetter(code)), code) << code;
    }
  }
}

}  // namespace
