// The settings store against the real registry of the test prefix, under a root of its own
// that each test starts without and leaves behind removed.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "base/Handles.h"
#include "NamedValues.h"
#include "SettingsStore.h"
#include "TolqEngine.h"

namespace tolq::engine {
namespace {

class SettingsStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id in the key name keeps test runs going on side by side from deleting each
    // other's values.
    root_ = "Software\\TolqTest\\Settings" + std::to_string(GetCurrentProcessId());
    // The result is ignored because normally there is nothing to delete; it matters when an
    // aborted run left a key under the same process id.
    RegDeleteTreeA(HKEY_CURRENT_USER, root_.c_str());
    store_.SetRoot(root_.c_str());
  }
  void TearDown() override { RegDeleteTreeA(HKEY_CURRENT_USER, root_.c_str()); }

  // The registry type the value was stored with, 0 when it is not there.
  DWORD RegistryType(const std::string& section, const char* name) {
    // An empty section means the root key itself; appending a backslash to it would name a
    // different path.
    const std::string path = section.empty() ? root_ : root_ + "\\" + section;
    HKEY opened = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_QUERY_VALUE, &opened) != ERROR_SUCCESS)
      return 0;
    UniqueRegKey key(opened);
    DWORD type = 0;
    // Null data and size pointers ask for the type alone, so a value of any length works here.
    return RegQueryValueExA(key.get(), name, nullptr, &type, nullptr, nullptr) == ERROR_SUCCESS ? type : 0;
  }

  std::string root_;
  SettingsStore store_;
};

TEST_F(SettingsStoreTest, EveryTypeRoundTripsInEverySectionWithItsRegistryType) {
  // sizeof counts the closing zero, so this is 11 bytes, and Read is expected to report 11 as
  // well.
  const char text[] = "C:\\Bilder\\";
  // Starts with a zero byte and ends with high ones, so a store that treated bytes as text would
  // lose them.
  const BYTE bytes[] = {0, 1, 2, 0xFE, 0xFF};
  // Negative, because REG_DWORD is unsigned and the sign has to survive the trip.
  const int number = -123456;
  struct Case {
    const char* section;
    int type;
    const void* data;
    int size;
    DWORD registryType;
  };
  // The null section and the empty one both stand for the root. The last three rows share a
  // section and are kept apart by the type number in the value name.
  const Case cases[] = {
      {"", SETTING_TEXT, text, sizeof text, REG_SZ},
      {nullptr, SETTING_BYTES, bytes, sizeof bytes, REG_BINARY},
      {"Pfade", SETTING_INT32, &number, sizeof number, REG_DWORD},
      {"Desktop\\Window3", SETTING_TEXT, text, sizeof text, REG_SZ},
      {"Desktop\\Window3", SETTING_BYTES, bytes, sizeof bytes, REG_BINARY},
      {"Desktop\\Window3", SETTING_INT32, &number, sizeof number, REG_DWORD},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.section ? c.section : "(null)") + " type " + std::to_string(c.type));
    const std::string name = "Value" + std::to_string(c.type);
    ASSERT_TRUE(store_.Write(c.section, name.c_str(), c.type, c.data, c.size));
    // Looks into the registry directly, so a Write and a Read that were wrong in the same way
    // would still be noticed.
    EXPECT_EQ(RegistryType(c.section ? c.section : "", name.c_str()), c.registryType);

    // The fill byte makes a write past the end visible: buffer[size] must still hold 0xCD. The
    // longest value is 11 bytes, so that index stays inside the 64.
    std::vector<BYTE> buffer(64, 0xCD);
    // size goes in as the capacity of the buffer and comes back as the length of the value.
    int type = 0, size = static_cast<int>(buffer.size());
    ASSERT_TRUE(store_.Read(c.section, name.c_str(), &type, buffer.data(), &size));
    EXPECT_EQ(type, c.type);
    ASSERT_EQ(size, c.size);
    EXPECT_EQ(std::memcmp(buffer.data(), c.data, c.size), 0);
    EXPECT_EQ(buffer[size], 0xCD) << "wrote past the value";
  }
}

TEST_F(SettingsStoreTest, AbsentValueOrTooSmallBufferLeavesTheBufferUntouched) {
  const char text[] = "Hamburg";
  ASSERT_TRUE(store_.Write("Vendor", "City", SETTING_TEXT, text, sizeof text));
  struct Case {
    const char* section;
    const char* name;
    int bufferSize;
  };
  // "Hamburg" takes 8 bytes with its zero, so the third row offers 7, the largest size that must
  // still fail.
  const Case cases[] = {
      {"Vendor", "Street", 64},        // no such value
      {"Nirgends", "City", 64},        // no such section
      {"Vendor", "City", sizeof text - 1},  // one byte short: the zero does not fit
      {"Vendor", "City", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.section) + "/" + c.name + " size " + std::to_string(c.bufferSize));
    char buffer[64];
    std::memset(buffer, 'x', sizeof buffer);
    int size = c.bufferSize;
    int type = -1;
    EXPECT_FALSE(store_.Read(c.section, c.name, &type, buffer, &size));
    for (char ch : buffer)
      ASSERT_EQ(ch, 'x');
  }
  // A too-small buffer learns what it would need.
  char small[4];
  int size = sizeof small, type = 0;
  // The failed read still reports 8 bytes and the type, which lets a caller allocate and ask
  // again.
  EXPECT_FALSE(store_.Read("Vendor", "City", &type, small, &size));
  EXPECT_EQ(size, static_cast<int>(sizeof text));
  EXPECT_EQ(type, SETTING_TEXT);
}

TEST_F(SettingsStoreTest, TextIsStoredUpToItsZero) {
  // Callers hand over whole fixed buffers ("Vendor" names are written with size 256).
  char field[256];
  // Leaves 'y' bytes behind the zero that strcpy writes, so storing the whole field would show up
  // as a size of 256.
  std::memset(field, 'y', sizeof field);
  std::strcpy(field, "Tolq GmbH");
  ASSERT_TRUE(store_.Write("Vendor", "Name", SETTING_TEXT, field, sizeof field));
  // A text without a zero within its size gets one.
  ASSERT_TRUE(store_.Write("Vendor", "Zip", SETTING_TEXT, "20095xyz", 5));

  const std::pair<const char*, std::string> expected[] = {{"Name", "Tolq GmbH"}, {"Zip", "20095"}};
  for (const auto& [name, text] : expected) {
    char buffer[300];
    int type = 0, size = sizeof buffer;
    ASSERT_TRUE(store_.Read("Vendor", name, &type, buffer, &size));
    // 10 for "Tolq GmbH" and 6 for "20095": the added zero counts in the reported size.
    EXPECT_EQ(size, static_cast<int>(text.size() + 1));
    EXPECT_EQ(std::string(buffer), text);
  }
}

TEST_F(SettingsStoreTest, EnumerationListsEveryValueOfTheSectionOnce) {
  const int one = 1;
  const BYTE blob[] = {7, 8};
  // The value names contain backslashes. Those separate levels in a section only, so the name must
  // not be taken for a path.
  ASSERT_TRUE(store_.Write("AutoSaveFiles", "C:\\a.wvr", SETTING_TEXT, "x", 2));
  ASSERT_TRUE(store_.Write("AutoSaveFiles", "C:\\b.wvr", SETTING_INT32, &one, sizeof one));
  ASSERT_TRUE(store_.Write("AutoSaveFiles", "C:\\c.wvr", SETTING_BYTES, blob, sizeof blob));
  ASSERT_TRUE(store_.Write("AutoSaveFiles\\Inner", "not listed", SETTING_INT32, &one, sizeof one));

  // A map, because the registry promises no order. It would hide a value listed twice, which is
  // why the index is checked as well.
  std::map<std::string, int> seen;
  char name[MAX_PATH];
  int type = 0;
  int index = 0;
  for (; store_.Enum("AutoSaveFiles", index, name, sizeof name, &type); ++index)
    seen[name] = type;
  EXPECT_EQ(index, 3);
  EXPECT_EQ(seen, (std::map<std::string, int>{
                      {"C:\\a.wvr", SETTING_TEXT}, {"C:\\b.wvr", SETTING_INT32}, {"C:\\c.wvr", SETTING_BYTES}}));

  // A name that does not fit is not handed out cut short; a section without values is empty.
  char tiny[4] = "abc";
  EXPECT_FALSE(store_.Enum("AutoSaveFiles", 0, tiny, sizeof tiny, &type));
  EXPECT_STREQ(tiny, "abc");
  EXPECT_FALSE(store_.Enum("Nirgends", 0, name, sizeof name, &type));
  EXPECT_FALSE(store_.Enum("AutoSaveFiles", -1, name, sizeof name, &type));
}

TEST_F(SettingsStoreTest, DeleteRemovesOnlyThatValue) {
  const int v = 5;
  ASSERT_TRUE(store_.Write("Desktop\\Window3", "Left", SETTING_INT32, &v, sizeof v));
  ASSERT_TRUE(store_.Write("Desktop\\Window3", "Top", SETTING_INT32, &v, sizeof v));

  EXPECT_TRUE(store_.Delete("Desktop\\Window3", "Left"));
  // A second delete fails, so the result tells whether a value was actually there.
  EXPECT_FALSE(store_.Delete("Desktop\\Window3", "Left"));
  EXPECT_FALSE(store_.Delete("Nirgends", "Left"));
  int out = 0, type = 0, size = sizeof out;
  EXPECT_FALSE(store_.Read("Desktop\\Window3", "Left", &type, &out, &size));
  EXPECT_TRUE(store_.Read("Desktop\\Window3", "Top", &type, &out, &size));
  EXPECT_EQ(out, 5);
}

TEST_F(SettingsStoreTest, UnusableArgumentsAreRefusedAndWriteNothing) {
  const int v = 1;
  const short half = 1;
  struct Case {
    const char* what;
    const char* name;
    int type;
    const void* data;
    int size;
  };
  // In the oversized row the pointer leads to a mere 4 bytes, so the size has to be refused before
  // any data is read.
  const Case cases[] = {
      {"null name", nullptr, SETTING_INT32, &v, sizeof v},
      {"negative size", "A", SETTING_BYTES, &v, -1},
      {"oversized", "A", SETTING_BYTES, &v, SettingsStore::kMaxValueSize + 1},
      {"int32 of 2 bytes", "A", SETTING_INT32, &half, sizeof half},
      {"unknown type", "A", 2, &v, sizeof v},
      {"null data with a size", "A", SETTING_BYTES, nullptr, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(store_.Write("Bad", c.name, c.type, c.data, c.size));
  }
  char name[64];
  int type = 0;
  EXPECT_FALSE(store_.Enum("Bad", 0, name, sizeof name, &type)) << "something was written";

  int out = 0, size = -4;
  EXPECT_FALSE(store_.Read("Bad", "A", &type, &out, &size));
  EXPECT_FALSE(store_.Read("Bad", nullptr, &type, &out, &size));

  // A store that was never given a root refuses to work, even with otherwise valid arguments.
  SettingsStore rootless;
  size = sizeof out;
  EXPECT_FALSE(rootless.Write("", "A", SETTING_INT32, &v, sizeof v));
  EXPECT_FALSE(rootless.Read("", "A", &type, &out, &size));
}

TEST(NamedValuesTest, ValueStaysWhereItIsUntilItsNameIsSetAgain) {
  NamedValues values;
  const int zoom[2] = {2, 3};
  values.Set("Zoom1", zoom, sizeof zoom);
  int size = 0;
  const void* stored = values.Get("Zoom1", &size);
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(size, 8);
  EXPECT_EQ(static_cast<const int*>(stored)[1], 3);

  for (int i = 0; i < 100; ++i) {  // other names come and go
    const std::string name = "SorvsteinRaster" + std::to_string(i);
    values.Set(name.c_str(), &i, sizeof i);
  }
  // Compares addresses, not contents: callers may hold the pointer, so adding a hundred other
  // names must not move the stored block.
  EXPECT_EQ(values.Get("Zoom1", nullptr), stored);

  const int view = 1;
  values.Set("Zoom1", &view, sizeof view);
  EXPECT_EQ(*static_cast<const int*>(values.Get("Zoom1", &size)), 1);
  EXPECT_EQ(size, 4);
  EXPECT_EQ(values.Get("LastCopyView", &size), nullptr);
}

TEST(NamedValuesTest, ShortValuesAreReadableAsTheRecordsCallersExpect) {
  NamedValues values;
  const char flag = 7;
  // One byte is stored, but readers take up to 8. The block must therefore be larger than the
  // value and filled with zeros, which on a little-endian machine gives the pair 7 and 0.
  values.Set("LastCopyView", &flag, 1);
  // Readers take *(int*) or an {int, int} pair whatever was stored.
  const int* pair = static_cast<const int*>(values.Get("LastCopyView", nullptr));
  EXPECT_EQ(pair[0], 7);
  EXPECT_EQ(pair[1], 0);

  // Size 0 with a non-null pointer stores an empty value; with a null pointer it removes the name,
  // as the next test shows.
  values.Set("Empty", "", 0);
  int size = -1;
  ASSERT_NE(values.Get("Empty", &size), nullptr);
  EXPECT_EQ(size, 0);
  EXPECT_EQ(*static_cast<const int*>(values.Get("Empty", nullptr)), 0);
}

TEST(NamedValuesTest, RemovalAndUnusableArguments) {
  NamedValues values;
  const int v = 9;
  values.Set("A", &v, sizeof v);
  values.Set("A", nullptr, -1);                          // ignored
  values.Set("A", nullptr, 4);                           // ignored
  // v has only 4 bytes, so this too must be turned down before copying starts.
  values.Set("A", &v, NamedValues::kMaxSize + 1);        // ignored
  values.Set(nullptr, &v, sizeof v);                     // ignored
  EXPECT_EQ(*static_cast<const int*>(values.Get("A", nullptr)), 9);
  EXPECT_EQ(values.Get(nullptr, nullptr), nullptr);

  values.Set("A", nullptr, 0);
  EXPECT_EQ(values.Get("A", nullptr), nullptr);
}

}  // namespace
}  // namespace tolq::engine
