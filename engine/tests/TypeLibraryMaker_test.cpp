// The type-library maker on a copy of the control stub's stand-in (a real DLL): the library
// embedded as resource "TYPELIB" #1 and read back through oleaut32 (names, version, the
// dispinterface's functions with their VARIANT types, the event interface, the coclass), the
// marker's digits naming the file size afterwards, GUIDs kept across builds, and the models
// that cannot be described.
#include <windows.h>
#include <oaidl.h>
#include <oleauto.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "testing/framework/CostRatio.h"
#include "EngineFixture.h"
#include "base/Handles.h"
#include "TypeLibraryMaker.h"
#include "testing/framework/TypeLibraryReadBack.h"

namespace tolq::engine {
namespace {

using testing::EngineTest;
using testing::TempPath;
using tolq::testing::Function;
using tolq::testing::ReadBack;
using tolq::testing::ReadLibrary;
using tolq::testing::Wide;

constexpr GUID kRootType = {0x1A2B3C4D, 0x1111, 0x2222, {0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA}};
// Sixteen marker letters followed by eight digits, which is why the tests look for the digits at
// offset 16 from the marker.
constexpr char kPatchedStubMarker[] = "ZZZSORVAZZZSORVA00012345";

enum Direction { kIn = 1, kOut = 2 };
// A get is a pair of entries: the input entry's partner is the output pin that delivers the value,
// and the output entry's partner is that input pin. A put's partner is the input pin of its get.
// Entries with kNone stay out of the library.
enum Role { kNone = 0, kMethod = 1, kEvent = 2, kGet = 3, kPut = 4 };

PinAssignment Entry(int pin, int direction, int role, int partner, const char* name, const char* text = "") {
  PinAssignment entry{};
  entry.pin = pin;
  entry.direction = direction;
  entry.role = role;
  entry.partner = partner;
  // The entry is zeroed and one byte less than the field is copied, so a longer name is cut but
  // still ends in a null.
  std::strncpy(entry.name, name, sizeof entry.name - 1);
  std::strncpy(entry.text, text, sizeof entry.text - 1);
  return entry;
}

// Turns the build's slash path into a Windows path on drive Z:, so "/a/b.dll" becomes
// "Z:\a\b.dll".
std::string StubStandIn() {
  std::string path = TOLQ_AXSTUB_STANDIN;
  for (char& c : path)
    if (c == '/')
      c = '\\';
  return "Z:" + path;
}

std::vector<char> ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

// Holds a diagram with five inputs and three outputs, a table giving each pin a role, and a target
// path that the tests fill with a stub copy. Build then runs the maker on them.
class TypeLibraryMakerTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // Replaces the id the level was made with by a fixed one, so it is the same in every run.
    instance->top().typeId = kRootType;
    // Pins are numbered in the order they are added, and entries_ refers to those numbers. Input 2
    // is the string behind the put, input 3 the BOOL of "2 Schalter", and output 0 the float that
    // the get returns.
    const int inputFormats[] = {FORMAT_INTEGER, FORMAT_IMPULS, FORMAT_STRING, FORMAT_BOOL, FORMAT_FLOAT1};
    for (int format : inputFormats)
      instance->AddBoundaryPin(instance->top(), false, format);
    const int outputFormats[] = {FORMAT_FLOAT, FORMAT_IMPULS, FORMAT_INT1};
    for (int format : outputFormats)
      instance->AddBoundaryPin(instance->top(), true, format);
    target_ = TempPath("tolq-control.dll");
    entries_ = {
        Entry(0, kIn, kMethod, 0, "Start Wert", "startet"),
        Entry(1, kIn, kGet, 0, "Wert"),
        Entry(2, kIn, kPut, 1, "Setzen"),
        Entry(3, kIn, kMethod, 0, "2 Schalter"),
        Entry(4, kIn, kNone, 0, "frei"),
        Entry(0, kOut, kGet, 1, "Wert aus"),
        Entry(1, kOut, kEvent, 0, "Fertig"),
        Entry(2, kOut, kEvent, 0, "Liste"),
    };
    // The model keeps a bare pointer into entries_, so a test that assigns new entries must set
    // table and count again.
    model_.table = entries_.data();
    model_.count = static_cast<int>(entries_.size());
    std::strcpy(model_.className, "Regler");
    std::strcpy(model_.typeLibName, "ReglerLib");
    std::strcpy(model_.version, "2.5");
  }
  void TearDown() override {
    DeleteFileA(target_.c_str());
    // Exists only when the library could not be embedded; otherwise the delete fails without
    // effect.
    DeleteFileA((target_ + ".tlb").c_str());
    EngineTest::TearDown();
  }

  // A fresh copy of the stub with its marker patched as the builder does.
  void CopyStub() {
    // FALSE lets the copy overwrite an earlier target, so a test can start again from a stub
    // without a library.
    ASSERT_TRUE(CopyFileA(StubStandIn().c_str(), target_.c_str(), FALSE));
    // The digits now name the size of the bare stub, so a correct size after the build shows that
    // they were patched again.
    ASSERT_TRUE(PatchMarkerWithFileSize(target_));
  }

  // Runs the maker's three calls in the order it requires and returns the first failure, skipping
  // the calls after it.
  HRESULT Build(const char* libraryName, int newSettings) {
    ComPtr<TypeLibraryMaker> maker;
    EXPECT_EQ(CreateTypeLibraryMaker(IID_TypeLibraryMaker, maker.put_void()), S_OK);
    HRESULT hr = maker->CreateTypeLibrary(instance->GetId(), target_.c_str(), libraryName, newSettings);
    if (SUCCEEDED(hr))
      hr = maker->SetVersion(2, 5);
    if (SUCCEEDED(hr))
      hr = maker->SetModel(&model_);
    return hr;
  }

  std::string target_;
  std::vector<PinAssignment> entries_;
  ActiveXGenModelLayout model_{};
};

TEST_F(TypeLibraryMakerTest, EmbedsTheLibraryOfTheChosenRolesAndRepatchesTheMarker) {
  CopyStub();
  ASSERT_EQ(Build("ReglerLib", 0), S_OK);
  // An embedded library leaves no .tlb file beside the target.
  EXPECT_EQ(GetFileAttributesA((target_ + ".tlb").c_str()), INVALID_FILE_ATTRIBUTES);

  // The marker's digits name the size of the control with the library in it.
  const std::vector<char> bytes = ReadFileBytes(target_);
  const std::string image(bytes.begin(), bytes.end());
  const size_t marker = image.find("ZZZSORVAZZZSORVA");
  ASSERT_NE(marker, std::string::npos);
  char digits[9] = {};
  // Eight digits padded with zeros and a terminator fill the nine bytes: a size of 123456 gives
  // "00123456".
  snprintf(digits, sizeof digits, "%08u", static_cast<unsigned>(bytes.size()));
  EXPECT_EQ(image.substr(marker + 16, 8), digits);

  // The resource is there for a loader.
  {
    // Mapped as data only, so none of the control's code runs while the resource is looked up.
    HMODULE control = LoadLibraryExA(target_.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(control, nullptr);
    EXPECT_NE(FindResourceA(control, MAKEINTRESOURCEA(1), "TYPELIB"), nullptr);
    FreeLibrary(control);
  }

  const ReadBack back = ReadLibrary(target_, "Regler");
  EXPECT_EQ(back.libraryName, "ReglerLib");
  EXPECT_EQ(back.major, 2);
  EXPECT_EQ(back.minor, 5);
  EXPECT_EQ(back.kinds.at("Regler"), TKIND_COCLASS);
  EXPECT_EQ(back.kinds.at("IRegler"), TKIND_DISPATCH);
  EXPECT_EQ(back.kinds.at("_IReglerEvents"), TKIND_DISPATCH);
  // Methods and gets come first in table order, then puts. The put "Setzen" takes the name and the
  // id 2 of its get, "2 Schalter" gets an underscore in front because an identifier cannot begin
  // with a digit, and "frei" is missing because it has no role.
  const std::vector<Function> methods = {
      {"Start_Wert", INVOKE_FUNC, 1, {VT_I4}, VT_VOID},
      {"Wert", INVOKE_PROPERTYGET, 2, {}, VT_R8},
      {"_2_Schalter", INVOKE_FUNC, 3, {VT_BOOL}, VT_VOID},
      {"Wert", INVOKE_PROPERTYPUT, 2, {VT_BSTR}, VT_VOID},
  };
  EXPECT_EQ(back.methods, methods);
  // Events count their ids from 1 again. "Fertig" sits on an impulse pin and has no parameter,
  // while "Liste" passes an integer array.
  const std::vector<Function> events = {
      {"Fertig", INVOKE_FUNC, 1, {}, VT_VOID},
      {"Liste", INVOKE_FUNC, 2, {VT_ARRAY | VT_I4}, VT_VOID},
  };
  EXPECT_EQ(back.events, events);
  // The first interface is the default one for calls, the second the default source of events.
  EXPECT_EQ(back.coclassFlags, (std::vector<int>{IMPLTYPEFLAG_FDEFAULT, IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE}));
}

TEST_F(TypeLibraryMakerTest, RebuildsKeepTheGuidsAndOtherNamesGiveOthers) {
  CopyStub();
  ASSERT_EQ(Build("ReglerLib", 0), S_OK);
  const ReadBack first = ReadLibrary(target_, "Regler");
  ASSERT_EQ(first.guids.size(), 4u);
  // New settings (none read before the first build) derive the GUIDs as every later build
  // does; another library name is another library.
  const struct {
    const char* libraryName;
    int newSettings;
    bool same;
  } kCases[] = {{"ReglerLib", 0, true}, {"ReglerLib", 1, true}, {"ReglerLib2", 0, false}, {"ReglerLib2", 1, false}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.libraryName) + " " + std::to_string(c.newSettings));
    // A fresh stub holds no library, so equal GUIDs must have been derived again and not read from
    // the last build.
    CopyStub();
    ASSERT_EQ(Build(c.libraryName, c.newSettings), S_OK);
    const ReadBack again = ReadLibrary(target_, "Regler");
    for (const auto& [name, guid] : first.guids) {
      SCOPED_TRACE(name);
      // The GUIDs are looked up under the same keys for either library name; at() would throw if
      // one were missing.
      EXPECT_EQ(IsEqualGUID(again.guids.at(name), guid), c.same);
    }
  }
  // The four GUIDs differ from each other.
  for (const auto& [name, guid] : first.guids)
    for (const auto& [otherName, other] : first.guids)
      if (name != otherName) {
        EXPECT_FALSE(IsEqualGUID(guid, other)) << name << " " << otherName;
      }
}

TEST_F(TypeLibraryMakerTest, ALibraryThatCannotBeEmbeddedStaysBesideTheTarget) {
  // Plain text is no executable, so no resource can be added to it. The temporary stream closes
  // the file at the end of this statement, before Build opens it.
  std::ofstream(target_, std::ios::binary) << "kein Programm";
  // Failing to embed is no failure of the build: the result is still S_OK and the library stays in
  // the .tlb file.
  ASSERT_EQ(Build("ReglerLib", 0), S_OK);
  const ReadBack back = ReadLibrary(target_ + ".tlb", "Regler");
  EXPECT_EQ(back.libraryName, "ReglerLib");
}

TEST_F(TypeLibraryMakerTest, ModelsThatCannotBeDescribedFail) {
  struct Case {
    const char* what;
    int count;
    bool table;
    std::vector<PinAssignment> entries;
  };
  // The huge count comes with a table of a single entry, so it has to be refused before the table
  // is walked. The last case names output pin 7 as partner, for which the table has no entry.
  const Case cases[] = {
      {"negative count", -1, true, {}},
      {"huge count", 1 << 30, true, {}},
      {"no table", 3, false, {}},
      {"get without its output", 1, true, {Entry(1, kIn, kGet, 7, "Wert")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CopyStub();
    std::vector<PinAssignment> entries = c.entries;
    // At least one entry keeps data() from being null, so only the "no table" case passes a null
    // table.
    entries.resize(std::max<size_t>(entries.size(), 1));
    model_.table = c.table ? entries.data() : nullptr;
    model_.count = c.count;
    EXPECT_TRUE(FAILED(Build("ReglerLib", 0)));
    EXPECT_EQ(GetFileAttributesA((target_ + ".tlb").c_str()), INVALID_FILE_ATTRIBUTES);
  }
}

TEST_F(TypeLibraryMakerTest, NamesBecomeUniqueIdentifiersAndAnEmptyTableStillBuilds) {
  // The literals are split before the final "e", which would otherwise be read as another hex
  // digit of the escape.
  entries_ = {
      Entry(0, kIn, kMethod, 0, "Gr\xF6\xDF" "e"), Entry(3, kIn, kMethod, 0, "Gr\xF6\xDF" "e"),
      Entry(2, kIn, kPut, 4, "Gr_e"),             Entry(0, kOut, kEvent, 0, ""),
  };
  model_.table = entries_.data();
  model_.count = static_cast<int>(entries_.size());
  std::strcpy(model_.className, "Mein Regler");
  CopyStub();
  ASSERT_EQ(Build("Meine Lib", 0), S_OK);
  ReadBack back = ReadLibrary(target_, "Mein_Regler");
  EXPECT_EQ(back.libraryName, "Meine_Lib");
  ASSERT_EQ(back.methods.size(), 3u);
  // Each of the two bytes that no identifier allows becomes one underscore, and the second entry
  // of the same name gets the suffix _2.
  EXPECT_EQ(back.methods[0].name, "Gr__e");
  EXPECT_EQ(back.methods[1].name, "Gr__e_2");
  EXPECT_EQ(back.methods[2].name, "Gr_e");  // a put without its get stands alone
  ASSERT_EQ(back.events.size(), 1u);
  // An empty name is replaced, since a function needs one.
  EXPECT_EQ(back.events[0].name, "NoName");

  model_.count = 0;
  CopyStub();
  ASSERT_EQ(Build("Meine Lib", 0), S_OK);
  back = ReadLibrary(target_, "Mein_Regler");
  // The class and its two interfaces are described even when they have no functions.
  EXPECT_EQ(back.kinds.size(), 3u);
  EXPECT_TRUE(back.methods.empty());
  EXPECT_TRUE(back.events.empty());
}

TEST_F(TypeLibraryMakerTest, CallsOutOfOrderAndBadArgumentsAreRefused) {
  ComPtr<TypeLibraryMaker> maker;
  ASSERT_EQ(CreateTypeLibraryMaker(IID_TypeLibraryMaker, maker.put_void()), S_OK);
  // Refused because CreateTypeLibrary has not been called on this maker yet.
  EXPECT_EQ(maker->SetModel(&model_), E_UNEXPECTED);
  EXPECT_EQ(maker->CreateTypeLibrary(instance->GetId(), nullptr, "Lib", 0), E_INVALIDARG);
  EXPECT_EQ(maker->CreateTypeLibrary(instance->GetId(), "", "Lib", 0), E_INVALIDARG);
  EXPECT_EQ(maker->SetVersion(-1, 0), E_INVALIDARG);
  // A type library's version parts are 16 bits wide, so 70000 does not fit.
  EXPECT_EQ(maker->SetVersion(1, 70000), E_INVALIDARG);
  // No library has been started at this point either, so the null model is noticed before the
  // wrong order.
  EXPECT_EQ(maker->SetModel(nullptr), E_POINTER);
  // The instance id is not looked up here; an unknown one shows only when SetModel needs the
  // instance.
  EXPECT_EQ(maker->CreateTypeLibrary(instance->GetId() + 1000, target_.c_str(), "Lib", 0), S_OK);
  EXPECT_EQ(maker->SetModel(&model_), E_INVALIDARG);  // no such instance
}

TEST(TypeLibraryMaker, CollidingNamesTakeTheFirstFreeSuffixOfTheirInterface) {
  // Methods, gets and puts share one interface, events have their own; a paired put takes
  // its get's name.
  std::vector<PinAssignment> entries = {
      Entry(0, kIn, kMethod, 0, "A"),   Entry(1, kIn, kMethod, 0, "A"),  Entry(2, kIn, kMethod, 0, "A_2"),
      Entry(3, kIn, kMethod, 0, "A"),   Entry(4, kIn, kMethod, 0, "B"),  Entry(5, kIn, kMethod, 0, "A_3"),
      Entry(6, kIn, kMethod, 0, "A"),   Entry(7, kIn, kMethod, 0, "A_6"), Entry(8, kIn, kMethod, 0, "A"),
      Entry(9, kIn, kGet, 0, "W"),      Entry(10, kIn, kMethod, 0, "W"), Entry(11, kIn, kMethod, 0, "W_2"),
      Entry(0, kOut, kGet, 9, "W aus"), Entry(12, kIn, kPut, 9, "X"),    Entry(13, kIn, kPut, 9, "W"),
      Entry(14, kIn, kPut, 7, "A"),     Entry(1, kOut, kEvent, 0, "A"),  Entry(2, kOut, kEvent, 0, "A"),
      Entry(3, kOut, kEvent, 0, "W"),   Entry(4, kOut, kEvent, 0, "A_2"),
  };
  ActiveXGenModelLayout model{};
  model.table = entries.data();
  model.count = static_cast<int>(entries.size());
  LibraryDescription description;
  ASSERT_TRUE(DescribeModel(model, {}, {}, &description));
  std::vector<std::string> names;
  for (const LibraryMember& member : description.members)
    names.push_back(member.name);
  // The fourth "A" finds A_2 and A_3... taken in turn: the entry on pin 3 becomes A_3, so the real
  // "A_3" on pin 5 has to become A_3_2. Pin 6 gets A_4 and pin 8 A_5. The first put on get 9
  // shares its name W, the second stands alone as W_3. The put on pin 14 names a method as
  // partner, so it stands alone too, and with A_2 to A_6 taken it becomes A_7.
  const std::vector<std::string> expected = {
      "A",   "A_2", "A_2_2", "A_3", "B", "A_3_2", "A_4", "A_6", "A_5", "W", "W_2", "W_2_2",  // methods, gets
      "W",   "W_3", "A_7",                                                                    // puts
      "A",   "A_2", "W",     "A_2_2",                                                          // events
  };
  EXPECT_EQ(names, expected);
}

TEST(TypeLibraryMaker, NamesOfAModelWhereAllCollideCostLinearTime) {
  auto sameNamed = [](int count) {
    std::vector<PinAssignment> entries;
    for (int pin = 0; pin < count; ++pin)
      entries.push_back(Entry(pin, kIn, kMethod, 0, "Wert"));
    return entries;
  };
  std::vector<PinAssignment> small = sameNamed(400);
  std::vector<PinAssignment> large = sameNamed(4000);
  auto describe = [](std::vector<PinAssignment>& entries, LibraryDescription* description) {
    ActiveXGenModelLayout model{};
    model.table = entries.data();
    model.count = static_cast<int>(entries.size());
    *description = {};
    ASSERT_TRUE(DescribeModel(model, {}, {}, description));
  };
  LibraryDescription described;
  constexpr double kMostRatio = 3.0;
  const double ratio = tolq::testing::CostRatio(
      kMostRatio,
      [&] {
        for (int round = 0; round < 10; ++round)
          describe(small, &described);
      },
      [&] { describe(large, &described); });
  ASSERT_EQ(described.members.size(), 4000u);
  // The first entry keeps the plain name and the second gets _2, so the last of 4,000 ends in
  // _4000.
  EXPECT_EQ(described.members.back().name, "Wert_4000");
  // 4,000 names cost what ten models of 400 do.
  RecordProperty("cost_ratio", std::to_string(ratio));
  EXPECT_LT(ratio, kMostRatio);
}

TEST(TypeLibraryMaker, VariantTypesOfTheFormats) {
  struct Case {
    int format;
    VARTYPE type;
  };
  // The number of dimensions does not show in the type: every array format here gives VT_ARRAY
  // with its element type. An impulse carries no value and gives VT_EMPTY; an unknown format such
  // as 300 falls back to VT_VARIANT.
  const Case cases[] = {
      {FORMAT_BOOL, VT_BOOL},          {FORMAT_INTEGER, VT_I4},          {FORMAT_FLOAT, VT_R8},
      {FORMAT_STRING, VT_BSTR},        {FORMAT_IMPULS, VT_EMPTY},        {FORMAT_FLOAT3, VT_ARRAY | VT_R8},
      {FORMAT_INTX, VT_ARRAY | VT_I4}, {FORMAT_STRING1, VT_ARRAY | VT_BSTR}, {FORMAT_MEMBLOCK, VT_VARIANT},
      {300, VT_VARIANT},               {FORMAT_NONE, VT_VARIANT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    EXPECT_EQ(VariantTypeOfFormat(c.format), c.type);
  }
}

TEST(TypeLibraryMaker, NameBasedGuidsDependOnTheSpaceAndTheName) {
  GUID a{}, b{}, c{}, d{};
  ASSERT_TRUE(NameBasedGuid(kRootType, "class\nRegler", &a));
  ASSERT_TRUE(NameBasedGuid(kRootType, "class\nRegler", &b));
  ASSERT_TRUE(NameBasedGuid(kRootType, "class\nRegler2", &c));
  ASSERT_TRUE(NameBasedGuid(GUID{}, "class\nRegler", &d));
  EXPECT_TRUE(IsEqualGUID(a, b));
  EXPECT_FALSE(IsEqualGUID(a, c));
  EXPECT_FALSE(IsEqualGUID(a, d));
  // The version is in the top four bits of Data3, so a value of the form 0x5xxx gives 5 after the
  // shift.
  EXPECT_EQ(a.Data3 >> 12, 5);          // version 5
  // Only the top two bits are fixed, as binary 10, so the byte may be anything from 0x80 to 0xBF.
  EXPECT_EQ(a.Data4[0] & 0xC0, 0x80);   // the standard variant
}

TEST(TypeLibraryMaker, TheMarkerIsPatchedOnlyWhereItsDigitsFollow) {
  struct Case {
    const char* what;
    std::string content;
    bool patched;
    size_t at;
  };
  const std::string marker = kPatchedStubMarker;
  // In the second case a marker with only two digits comes first. It takes 16 + 2 + 6 = 24 bytes,
  // so the whole marker begins at 24, and that one must be patched.
  const Case cases[] = {
      {"marker", "abc" + marker + "xyz", true, 3},
      {"first whole marker", "ZZZSORVAZZZSORVA12" + std::string(6, 'x') + marker, true, 24},
      {"no digits", "ZZZSORVAZZZSORVAabcdefgh", false, 0},
      {"cut short", "abcZZZSORVAZZZSORVA0001", false, 0},
      {"empty", "", false, 0},
  };
  const std::string path = TempPath("tolq-marker.bin");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << c.content;
    EXPECT_EQ(PatchMarkerWithFileSize(path), c.patched);
    const std::vector<char> bytes = ReadFileBytes(path);
    const std::string after(bytes.begin(), bytes.end());
    if (c.patched) {
      char digits[9] = {};
      snprintf(digits, sizeof digits, "%08u", static_cast<unsigned>(c.content.size()));
      // For the first case the content is 3 + 24 + 3 = 30 bytes long, so "00000030" is expected at
      // offset 3 + 16 = 19.
      EXPECT_EQ(after.substr(c.at + 16, 8), digits);
      // The digits are overwritten in place; a change in length would make the number just written
      // wrong.
      EXPECT_EQ(after.size(), c.content.size());
    } else {
      // Without a whole marker the file must stay as it was, byte for byte.
      EXPECT_EQ(after, c.content);
    }
  }
  DeleteFileA(path.c_str());
}

}  // namespace
}  // namespace tolq::engine
