// The format catalogue: built-in names, descriptions and appearance, user formats of one
// instance, imports between instances and the saved form of the user formats.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "FileContainer.h"
#include "FormatCatalog.h"
#include "TolqEngine.h"

namespace tolq::engine {
namespace {

// All names of a description: the list of zero-terminated names up to the empty one.
std::vector<std::string> NamesOf(const FormatDescA* d) {
  std::vector<std::string> names;
  // Adding strlen + 1 steps over the terminator to the next name, so "Entry\0Record\0\0" yields
  // two entries and stops at the second zero. The description must not be null.
  for (const char* n = d->names; *n; n += std::strlen(n) + 1)
    names.emplace_back(n);
  return names;
}

// Googletest builds a new fixture for each test, so formats_ starts without user formats and the
// first definition can be expected at FORMAT_USER_FIRST.
class FormatCatalogTest : public ::testing::Test {
 protected:
  // The intensity is set through a static call and is not tied to formats_, so a value left by one
  // test would reach the next. At 10 the colour formula returns each channel unchanged.
  void TearDown() override { FormatCatalog::SetColorIntensity(10); }

  // Returns what Define returns: the id of the new or equal format, or FORMAT_NONE when it is
  // refused. Structures here have dimension 0.
  int Struct(FormatCatalog& catalog, const char* name, std::vector<int> members) {
    return catalog.Define(name, FORMATFLAG_STRUCT, 0, members.data(), static_cast<int>(members.size()));
  }
  // Builds the shape of the built-in arrays, with three members and the element format last. The
  // member count stays 3 whatever dims is, so even the four-dimensional "Zahlen" has three
  // members.
  int UserArray(FormatCatalog& catalog, const char* name, int dims, int element) {
    const int members[] = {FORMAT_INTEGER, FORMAT_INTEGER, element};
    return catalog.Define(name, FORMATFLAG_ARRAY, dims, members, 3);
  }

  FormatCatalog formats_;
};

TEST_F(FormatCatalogTest, BuiltinFormatsHaveTheirNamesAndDescriptions) {
  struct Case {
    int id;
    const char* name;
    int flags;
    int dims;
    int element;  // last member of an array, 0 for none
  };
  const Case cases[] = {
      {1, "bool", 0, 0, 0},          {2, "Float", 0, 0, 0},         {3, "Integer", 0, 0, 0},
      {4, "String", 0, 0, 0},        {5, "Impuls", 0, 0, 0},        {6, "FLOAT1", 0x2001, 1, 2},
      {7, "FLOAT2", 0x2001, 2, 2},   {8, "FLOAT3", 0x2001, 3, 2},   {9, "FLOATx", 0x2001, 0, 2},
      {10, "INT1", 0x2001, 1, 3},    {11, "INT2", 0x2001, 2, 3},    {12, "INT3", 0x2001, 3, 3},
      {13, "INTx", 0x2001, 0, 3},    {14, "STRING1", 0x2001, 1, 4}, {15, "STRING2", 0x2001, 2, 4},
      {16, "STRING3", 0x2001, 3, 4}, {17, "STRINGx", 0x2001, 0, 4}, {18, "MEMBLOCK", 0, 0, 0},
      {19, "void*", 0, 0, 0},        {20, "uint32_t", 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const FormatDescA* d = formats_.Description(c.id);
    // A fatal check, because the lines below dereference the description.
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(NamesOf(d), std::vector<std::string>{c.name});
    EXPECT_STREQ(formats_.Name(c.id), c.name);
    EXPECT_EQ(d->flags, c.flags);
    EXPECT_EQ(d->dims, c.dims);
    // The element column also tells arrays from plain formats: non-zero expects three members with
    // the element at index 2, zero expects no members. The count is asserted first so that index 2
    // exists when it is read.
    if (c.element) {
      ASSERT_EQ(d->memberCount, 3);
      EXPECT_EQ(d->members[2], c.element);
    } else {
      EXPECT_EQ(d->memberCount, 0);
    }
  }
  // 21 is the id right after the last built-in one, and FORMAT_USER_FIRST is still unused because
  // this test defines nothing. Both lookups must answer null for them instead of a neighbouring
  // entry.
  for (int unknown : {0, -1, -2, -65537, 21, 255, FORMAT_USER_FIRST}) {
    EXPECT_EQ(formats_.Description(unknown), nullptr) << unknown;
    EXPECT_EQ(formats_.Name(unknown), nullptr) << unknown;
  }
}

TEST_F(FormatCatalogTest, WiresAreDrawnInTheFormatsColourWithTheIntensity) {
  const int entry = Struct(formats_, "Entry", {FORMAT_INTEGER, FORMAT_STRING});
  const int intArray = UserArray(formats_, "Zahlen", 4, FORMAT_INTEGER);
  const int entryArray = UserArray(formats_, "Entries", 1, entry);
  // The inner array is defined first, being an argument of the outer call. The outer one must take
  // its colour through both levels, from String, and so is expected in green.
  const int nested = UserArray(formats_, "Texte", 1, UserArray(formats_, "Textzeilen", 2, FORMAT_STRING));
  struct Case {
    int id;
    int intensity;
    COLORREF color;
    int style;
    int width;
  };
  // The division truncates. Float at 5 has red 255 - 255 * 5 / 10 = 255 - 127 = 128, while blue
  // stays 255; String at 1 has green 255 - 95 / 10 = 255 - 9 = 246. Intensity 0 counts as 1, so
  // bool gives 255 - 127 / 10 = 243.
  const Case cases[] = {
      {FORMAT_BOOL, 10, RGB(128, 128, 128), 0, 1},
      {FORMAT_FLOAT, 10, RGB(0, 0, 255), 0, 1},
      {FORMAT_INTEGER, 10, RGB(255, 0, 0), 0, 1},
      {FORMAT_STRING, 10, RGB(0, 160, 0), 0, 1},
      {FORMAT_IMPULS, 10, RGB(0, 0, 0), 0, 1},
      {FORMAT_FLOAT2, 10, RGB(0, 0, 255), 3, 3},
      {FORMAT_INTX, 10, RGB(255, 0, 0), 3, 3},
      {FORMAT_STRING1, 10, RGB(0, 160, 0), 3, 3},
      {FORMAT_MEMBLOCK, 10, RGB(128, 0, 128), 0, 1},
      {FORMAT_UINT32, 10, RGB(128, 0, 128), 0, 1},
      {entry, 10, RGB(128, 0, 128), 0, 2},
      {intArray, 10, RGB(255, 0, 0), 3, 3},
      {entryArray, 10, RGB(128, 0, 128), 3, 3},
      {nested, 10, RGB(0, 160, 0), 3, 3},
      // c' = 255 - (255 - c) * v / 10 per channel
      {FORMAT_FLOAT, 5, RGB(128, 128, 255), 0, 1},
      {FORMAT_STRING, 1, RGB(230, 246, 230), 0, 1},
      {FORMAT_IMPULS, 1, RGB(230, 230, 230), 0, 1},
      {intArray, 5, RGB(255, 128, 128), 3, 3},
      {FORMAT_BOOL, 0, RGB(243, 243, 243), 0, 1},    // below the range: 1
      {FORMAT_BOOL, 99, RGB(128, 128, 128), 0, 1},   // above: 10
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("format " + std::to_string(c.id) + " intensity " + std::to_string(c.intensity));
    // Must come before Brush, whose colour is expected to follow the intensity in force at the
    // call.
    FormatCatalog::SetColorIntensity(c.intensity);
    int width = 0;
    FormatStyle* brush = formats_.Brush(c.id, &width);
    ASSERT_NE(brush, nullptr);
    EXPECT_EQ(brush->color, c.color);
    EXPECT_EQ(brush->style, c.style);
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(formats_.LineWidth(c.id), c.width);
  }
}

TEST_F(FormatCatalogTest, BrushIsAFreshScratchCopyEveryCall) {
  int width = 0;
  FormatStyle* first = formats_.Brush(FORMAT_FLOAT1, &width);
  first->hatch = 0x12345678;  // the caller puts its pattern bitmap there
  first->color = 0;
  // The first record is kept across this call on purpose. The second has to be a different record
  // with the catalogue's own values, showing neither the caller's hatch nor its colour, and the
  // first must keep what the caller wrote.
  FormatStyle* second = formats_.Brush(FORMAT_FLOAT1, &width);
  EXPECT_EQ(second->hatch, 0);
  EXPECT_EQ(second->color, RGB(0, 0, 255));
  EXPECT_EQ(first->hatch, 0x12345678) << "a record still in use was overwritten";

  // Formats that are never drawn still give a usable record.
  for (int id : {0, -2, -4097, 21, 999}) {
    // Appearance reports failure for these ids, yet Brush still returns a record with style 0 and
    // width 1, so a caller can draw without testing for null.
    FormatAppearance look{};
    EXPECT_FALSE(formats_.Appearance(id, &look)) << id;
    FormatStyle* brush = formats_.Brush(id, &width);
    ASSERT_NE(brush, nullptr);
    EXPECT_EQ(brush->style, 0);
    EXPECT_EQ(width, 1);
    EXPECT_EQ(formats_.LineWidth(id), 1);
  }
}

TEST_F(FormatCatalogTest, EqualDescriptionGivesTheSameIdWithAnotherName) {
  const int a = Struct(formats_, "Entry", {FORMAT_INTEGER, FORMAT_STRING});
  EXPECT_EQ(a, FORMAT_USER_FIRST);
  EXPECT_EQ(Struct(formats_, "Record", {FORMAT_INTEGER, FORMAT_STRING}), a);
  EXPECT_EQ(Struct(formats_, "Entry", {FORMAT_INTEGER, FORMAT_STRING}), a);  // no second "Entry"
  // Names are kept in the order they were defined, each once, and Name returns the first. A later
  // alias therefore does not change what the format is called.
  EXPECT_EQ(NamesOf(formats_.Description(a)), (std::vector<std::string>{"Entry", "Record"}));
  EXPECT_STREQ(formats_.Name(a), "Entry");

  // Different members, order, flags or dimensions make different formats.
  EXPECT_EQ(Struct(formats_, "Other", {FORMAT_STRING, FORMAT_INTEGER}), a + 1);
  // The same members as "Entry", so only the flags set the next two formats apart. Their ids a + 2
  // and a + 3 also show that the repeated definitions above used up no id.
  const int members[] = {FORMAT_INTEGER, FORMAT_STRING};
  EXPECT_EQ(formats_.Define("Union", FORMATFLAG_UNION, 0, members, 2), a + 2);
  // The additional bits 0x3C are part of the comparison, so this is not the plain structure
  // "Entry".
  EXPECT_EQ(formats_.Define("Designer", FORMATFLAG_STRUCT | 0x3C, 0, members, 2), a + 3);

  // An array equal to a built-in one is the built-in format.
  EXPECT_EQ(UserArray(formats_, "Float-Array (1 Dim)", 1, FORMAT_FLOAT), FORMAT_FLOAT1);
  // Unlike a user format, a built-in one does not take on the name it was defined with again.
  EXPECT_EQ(NamesOf(formats_.Description(FORMAT_FLOAT1)), std::vector<std::string>{"FLOAT1"});
}

TEST_F(FormatCatalogTest, DesignerRecordsAndLongNames) {
  const int members[] = {FORMAT_FLOAT, FORMAT_FLOAT};
  FormatDescB record{};
  // With no terminator in the field, Define has to stop at the field's end by itself, and the name
  // is expected to be cut to kMaxNameLength.
  std::memset(record.name, 'N', sizeof record.name);  // 64 characters, no zero
  record.flags = FORMATFLAG_STRUCT | 0x3C;
  record.memberCount = 2;
  record.members = members;
  const int id = formats_.Define(record);
  // Fatal, because a refused record has no name and the next line would build a string from null.
  ASSERT_GE(id, FORMAT_USER_FIRST);
  EXPECT_EQ(std::string(formats_.Name(id)), std::string(FormatCatalog::kMaxNameLength, 'N'));
  EXPECT_EQ(formats_.Description(id)->flags, FORMATFLAG_STRUCT | 0x3C);
  // The shortened name must not make the record look new: defining it again finds the same format.
  EXPECT_EQ(formats_.Define(record), id);
}

TEST_F(FormatCatalogTest, UnusableDescriptionsAreRefused) {
  const int known = Struct(formats_, "Known", {FORMAT_INTEGER});
  // Only one user format exists, so known + 5 is an id nothing has been defined for.
  const int dangling[] = {FORMAT_INTEGER, known + 5};
  const int fine[] = {FORMAT_INTEGER};
  struct Case {
    const char* what;
    int flags;
    int dims;
    const int* members;
    int count;
  };
  // Every row breaks one rule. The row above the limit passes an array of a single element, so the
  // count has to be refused before the members are read.
  const Case cases[] = {
      {"negative dimensions", FORMATFLAG_ARRAY, -1, fine, 1},
      {"negative member count", FORMATFLAG_STRUCT, 0, fine, -1},
      {"member count above the limit", FORMATFLAG_STRUCT, 0, fine, FormatCatalog::kMaxMembers + 1},
      {"no member array", FORMATFLAG_STRUCT, 0, nullptr, 3},
      {"member not defined here", FORMATFLAG_STRUCT, 0, dangling, 2},
  };
  for (const Case& c : cases)
    EXPECT_EQ(formats_.Define("Bad", c.flags, c.dims, c.members, c.count), FORMAT_NONE) << c.what;
  // Only "Known" is counted: a refused definition leaves nothing behind.
  EXPECT_EQ(formats_.UserFormatCount(), 1);

  // An enumeration's members are values, not formats.
  const int values[] = {0, 1, 1000};
  EXPECT_GT(formats_.Define("Farbe", FORMATFLAG_ENUMERATION | 0x3F, 0, values, 3), known);
}

TEST_F(FormatCatalogTest, ListHasBuiltinsThenEveryNameOfTheUserFormats) {
  const int a = Struct(formats_, "Entry", {FORMAT_INTEGER});
  Struct(formats_, "Record", {FORMAT_INTEGER});
  const int b = Struct(formats_, "Pair", {FORMAT_INTEGER, FORMAT_INTEGER});

  int count = 0;
  FormatListEntry8* entries = nullptr;
  formats_.List(&count, &entries);
  // The list has one entry per name, not per format: two user formats with three names give three
  // entries after the built-in ones.
  ASSERT_EQ(count, FORMAT_LAST_BUILTIN + 3);
  for (int i = 0; i < FORMAT_LAST_BUILTIN; ++i) {
    EXPECT_EQ(entries[i].id, i + 1);
    EXPECT_STREQ(entries[i].name, formats_.Name(i + 1));
  }
  const std::pair<int, std::string> user[] = {{a, "Entry"}, {a, "Record"}, {b, "Pair"}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(entries[FORMAT_LAST_BUILTIN + i].id, user[i].first);
    EXPECT_EQ(entries[FORMAT_LAST_BUILTIN + i].name, user[i].second);
  }
}

TEST_F(FormatCatalogTest, ImportCopiesAUserFormatWithItsMembers) {
  const int entry = Struct(formats_, "Entry", {FORMAT_INTEGER, FORMAT_STRING});
  const int entries = UserArray(formats_, "Entries", 1, entry);
  // Entry is reached twice, directly and through Entries, so the import has to map both uses to
  // one format.
  const int table = Struct(formats_, "Table", {entries, FORMAT_FLOAT, entry});
  // Defines the same structure from the catalogue's own member array, which only adds the second
  // name "Tabelle" to table.
  formats_.Define("Tabelle", FORMATFLAG_STRUCT, 0, formats_.Description(table)->members, 3);

  FormatCatalog target;
  // Takes the first user id in the target, the one Entry has in the source. Member ids copied over
  // without translation would now point to the wrong format.
  const int unrelated = Struct(target, "Unrelated", {FORMAT_BOOL});
  const int already = Struct(target, "Eintrag", {FORMAT_INTEGER, FORMAT_STRING});  // equals Entry

  const int imported = target.Import(formats_, table);
  ASSERT_GT(imported, already);
  const FormatDescA* d = target.Description(imported);
  EXPECT_EQ(NamesOf(d), (std::vector<std::string>{"Table", "Tabelle"}));
  ASSERT_EQ(d->memberCount, 3);
  EXPECT_EQ(d->members[1], FORMAT_FLOAT);
  EXPECT_EQ(d->members[2], already) << "the equal format of the target is used";
  const FormatDescA* array = target.Description(d->members[0]);
  ASSERT_NE(array, nullptr);
  EXPECT_EQ(NamesOf(array), std::vector<std::string>{"Entries"});
  EXPECT_EQ(array->members[2], already);
  // The import matches by description and not by name: the target's "Eintrag" stays first and the
  // source's name is appended.
  EXPECT_EQ(NamesOf(target.Description(already)), (std::vector<std::string>{"Eintrag", "Entry"}));

  EXPECT_EQ(target.Import(formats_, table), imported) << "a second import finds the first";
  EXPECT_EQ(target.Import(formats_, FORMAT_STRING2), FORMAT_STRING2);
  EXPECT_EQ(target.Import(formats_, FORMAT_GUIMESSAGE), FORMAT_GUIMESSAGE);
  // An id unknown to the source gives FORMAT_NONE, while built-in ids pass through unchanged and
  // importing from the catalogue itself returns the id as it is.
  EXPECT_EQ(target.Import(formats_, table + 100), FORMAT_NONE);
  EXPECT_EQ(formats_.Import(formats_, table), table);
  EXPECT_EQ(target.Description(unrelated)->memberCount, 1);
}

TEST_F(FormatCatalogTest, ImportOfSharedMembersTakesLinearTime) {
  // Each format holds the previous one twice: copying member by member without remembering
  // what was copied takes 2^40 steps.
  int previous = Struct(formats_, "Level0", {FORMAT_INTEGER});
  for (int level = 1; level <= 40; ++level)
    previous = Struct(formats_, ("Level" + std::to_string(level)).c_str(), {previous, previous});
  FormatCatalog target;
  const auto start = std::chrono::steady_clock::now();
  const int imported = target.Import(formats_, previous);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  // Both catalogues number user formats without gaps from the same first id, and members must
  // exist before the format holding them. Level0 to Level40 therefore get the same 41 ids in the
  // target.
  EXPECT_EQ(imported, previous);
  EXPECT_EQ(target.UserFormatCount(), 41);
}

TEST_F(FormatCatalogTest, UserFormatsSurviveSavingAndDamagedOnesAreRefused) {
  const int entry = Struct(formats_, "Entry", {FORMAT_INTEGER, FORMAT_STRING});
  Struct(formats_, "Record", {FORMAT_INTEGER, FORMAT_STRING});
  const int array = UserArray(formats_, "Entries", 2, entry);
  // These values are also the ids of Integer and Impuls, but in an enumeration they must come back
  // as plain numbers.
  const int values[] = {3, 5};
  const int enumeration = formats_.Define("Wahl", FORMATFLAG_ENUMERATION, 0, values, 2);

  ChunkWriter out(0, "");
  out.Begin("FMTS");
  formats_.WriteTo(out);
  out.End();
  std::vector<std::uint8_t> image = out.Finish();

  FileImage file;
  ASSERT_EQ(file.Open(image), ENGINE_OK);
  ChunkReader body = file.Body();
  std::optional<Chunk> chunk = body.NextChunk();
  ASSERT_TRUE(chunk);
  FormatCatalog loaded;
  ASSERT_TRUE(loaded.ReadFrom(chunk->reader));
  ASSERT_EQ(loaded.UserFormatCount(), 3);
  // Loaded formats are looked up by their old ids, since loading must not renumber them.
  for (int id : {entry, array, enumeration}) {
    const FormatDescA* a = formats_.Description(id);
    const FormatDescA* b = loaded.Description(id);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(NamesOf(a), NamesOf(b));
    EXPECT_EQ(a->flags, b->flags);
    EXPECT_EQ(a->dims, b->dims);
    // Fatal, because the comparison below reads as many members from b as a has.
    ASSERT_EQ(a->memberCount, b->memberCount);
    EXPECT_TRUE(std::equal(a->members, a->members + a->memberCount, b->members));
  }
  EXPECT_FALSE(loaded.ReadFrom(chunk->reader)) << "only an empty catalogue is loaded";

  // Contents written by hand: {count, then per format id, flags, dims, names, members}.
  auto contents = [](std::vector<std::vector<int>> formats) {
    ChunkWriter w(0, "");
    w.Begin("FMTS");
    w.U32(static_cast<std::uint32_t>(formats.size()));
    for (const std::vector<int>& f : formats) {  // {id, flags, dims, members...}
      w.I32(f[0]);
      w.I32(f[1]);
      w.I32(f[2]);
      w.U32(1);
      w.String("F");
      // The first three numbers of a row are the id, flags and dimensions, and the rest are
      // members. A row needs at least those three, or the subtraction would wrap around.
      w.U32(static_cast<std::uint32_t>(f.size() - 3));
      for (std::size_t i = 3; i < f.size(); ++i)
        w.I32(f[i]);
    }
    w.End();
    return w.Finish();
  };
  struct Case {
    const char* what;
    std::vector<std::vector<int>> formats;
  };
  // Each list is well formed as a chunk and breaks one rule of the contents: ids run on from 256
  // without gaps, members refer only to earlier formats, no two formats are equal, and dimensions
  // are not negative.
  const Case damaged[] = {
      {"ids not dense", {{256, 1, 0, 3}, {258, 1, 0, 4}}},
      {"member defined later", {{256, 1, 0, 257}, {257, 1, 0, 3}}},
      {"member refers to itself", {{256, 1, 0, 256}}},
      {"the same format twice", {{256, 1, 0, 3}, {257, 1, 0, 3}}},
      {"negative dimensions", {{256, 0x2001, -2, 3, 3, 2}}},
  };
  for (const Case& c : damaged) {
    SCOPED_TRACE(c.what);
    std::vector<std::uint8_t> bytes = contents(c.formats);
    FileImage f;
    // The file itself must open, so that the refusal below can only come from the formats.
    ASSERT_EQ(f.Open(bytes), ENGINE_OK);
    ChunkReader top = f.Body();
    std::optional<Chunk> fmts = top.NextChunk();
    ASSERT_TRUE(fmts);
    FormatCatalog catalog;
    EXPECT_FALSE(catalog.ReadFrom(fmts->reader));
    // In the first and fourth rows the first format is valid and only the second is wrong, so what
    // was already read has to be dropped again.
    EXPECT_EQ(catalog.UserFormatCount(), 0) << "half-loaded formats kept";
    // ReadFrom is handed only the chunk's reader, yet its refusal must show in the result of the
    // file the reader came from.
    EXPECT_EQ(f.Result(), ENGINE_E_FORMAT);
  }
}

}  // namespace
}  // namespace tolq::engine
