// The registry component on a key of its own below HKEY_CURRENT_USER.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "SysFixture.h"

namespace tolq::sys::testing {
namespace {

using Outputs = std::vector<std::pair<int, int32_t>>;
// Drives the registry component through its inputs and compares what it sends with what Windows
// then holds. The fixture creates a key named after the process id and removes it again, so runs
// at the same time keep apart. Open points a component at a path, which already sends one result,
// and the tests take or count that one before their own. On an open key, reading and listing send
// their data first and a result of 1 or 0 after it; writing, creating and deleting send the result
// alone, as does any of these inputs when the key could not be opened.
constexpr int kInRegistryPath = 3, kInRead = 4, kInDeleteKey = 5, kInDeleteValue = 6, kInCreateSubkey = 7, kInWrite = 8,
              kInListSubkeys = 9, kInListValues = 10;
constexpr int kRegistryResult = CRegistry::kResultOutput;
// These are the component's own numbers, not those of Windows: 1 is stored as REG_DWORD, which
// Windows numbers 4, while its own 1 stands for REG_SZ.
constexpr int32_t kTypeNumber = 1, kTypeText = 2, kTypeBinary = 3;

// Both known platforms get six roots and differ in the entry at index 5; a platform number that is
// neither gets seven.
TEST(SysRegistryRoots, ListDependsOnThePlatform) {
  EXPECT_EQ(RegistryRoots(VER_PLATFORM_WIN32_NT).size(), 6u);
  EXPECT_EQ(RegistryRoots(VER_PLATFORM_WIN32_NT)[5], HKEY_PERFORMANCE_DATA);
  EXPECT_EQ(RegistryRoots(VER_PLATFORM_WIN32_WINDOWS).size(), 6u);
  EXPECT_EQ(RegistryRoots(VER_PLATFORM_WIN32_WINDOWS)[5], HKEY_DYN_DATA);
  EXPECT_EQ(RegistryRoots(0).size(), 7u);
  EXPECT_EQ(PlatformId(), static_cast<DWORD>(VER_PLATFORM_WIN32_NT));
}

class SysRegistry : public SysFixture {
 protected:
  void SetUp() override {
    SysFixture::SetUp();
    Expect(CRegistry::kValueOutput, Kind::kText);
    Expect(CRegistry::kSubkeysOutput, Kind::kTwoLists);
    Expect(CRegistry::kValuesOutput, Kind::kPairs);
    path_ = "Software\\TolqTest\\" + std::to_string(GetCurrentProcessId());
    HKEY key = nullptr;
    // Creates the missing parent key as well. The handle is closed at once, because the components
    // open the key for themselves.
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, path_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(key);
  }
  void TearDown() override {
    RegDeleteTreeA(HKEY_CURRENT_USER, path_.c_str());
    // Windows deletes a key this way only when it has no subkeys, so the shared parent stays as
    // long as another run still has its key below it.
    RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\TolqTest");
    SysFixture::TearDown();
  }
  // Root and access have to be set before the path, because the path input opens the key
  // immediately with whatever is set by then and sends its result.
  CRegistry* Open(const std::string& path) {
    auto* registry = Make<CRegistry>();
    registry->SetRoot(HKEY_CURRENT_USER);
    registry->SetAccess(KEY_READ | KEY_WRITE);
    Text(registry, kInRegistryPath, path);
    return registry;
  }
  void Write(CRegistry* registry, const std::string& name, int32_t type, const std::string& data) {
    // The record holds bare pointers, so these copies must live until the input call returns. The
    // lengths given leave out the terminating zero.
    std::string nameCopy = name, dataCopy = data;
    RegistryValueRecord record{{static_cast<int32_t>(nameCopy.size()), nameCopy.c_str()},
                               type,
                               {static_cast<int32_t>(dataCopy.size()), dataCopy.c_str()}};
    Input(registry, kInWrite, &record);
  }
  std::string path_;
};

TEST_F(SysRegistry, WritesAndReadsValuesOfEachType) {
  auto* registry = Open(path_);
  EXPECT_EQ(Numbers(Take()), (Outputs{{kRegistryResult, 1}}));
  Write(registry, "zahl", kTypeNumber, "12ab");
  Write(registry, "text", kTypeText, "Hallo");
  Write(registry, "binaer", kTypeBinary, "xyz");
  // 9 is none of the three types, yet the write reports success: the value is created without data
  // and reads back as an empty text.
  Write(registry, "ohne", 9, "egal");
  EXPECT_EQ(Numbers(Take()), (Outputs{{kRegistryResult, 1}, {kRegistryResult, 1}, {kRegistryResult, 1}, {kRegistryResult, 1}}));
  struct Case {
    const char* name;
    std::string text;
    int32_t length;
  };
  // A number always reads with length 256, and "12ab" was cut at its first non-digit. The others
  // report one byte more than is stored: "Hallo" with its zero is 6 and gives 7, "xyz" is stored
  // as 4 and gives 5, and the value without data gives 1.
  const Case cases[] = {{"zahl", "12", 256}, {"text", "Hallo", 7}, {"binaer", "xyz", 5}, {"ohne", "", 1}};
  for (const Case& c : cases) {
    Text(registry, kInRead, c.name);
    const std::vector<Sent> sent = Take();
    ASSERT_EQ(sent.size(), 2u) << c.name;
    EXPECT_EQ(sent[0].text, c.text) << c.name;
    EXPECT_EQ(sent[0].length, c.length) << c.name;
    EXPECT_EQ(sent[1].number, 1);
  }
  DWORD type = 0;
  // Asks Windows directly for the stored type, with no buffer for the data, so the component's own
  // reading cannot hide a wrong type.
  RegGetValueA(HKEY_CURRENT_USER, path_.c_str(), "zahl", RRF_RT_ANY, &type, nullptr, nullptr);
  EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
}

// A receiver that takes as many bytes as a length member says (the file-access component
// writes exactly these) gets the value's own bytes and then zeros: nothing of the sender's
// stack or heap. Read singly and in the value list.
TEST_F(SysRegistry, EveryLengthMemberIsBackedByTheValuesBytesAndZeros) {
  struct Case {
    const char* name;
    DWORD type;
    std::string stored;      // the registry's bytes
    int32_t length;          // the length member of the value read
    std::string bytes;       // what a receiver of that length takes
    int32_t listLength;      // in the value list
    std::string listBytes;
  };
  using namespace std::string_literals;
  const DWORD number = 1234;
  // Reading singly adds one zero byte to the stored ones; the list does not, and gives a number
  // the count of its digits, 4 for 1234. In the list the bytes also stop at the first zero and are
  // filled up with zeros: the six bytes of "mehrere" become an "a" and five zeros, and "binaer",
  // which begins with a zero, becomes four zeros.
  const Case cases[] = {
      {"zahl", REG_DWORD, std::string(reinterpret_cast<const char*>(&number), sizeof number), 256,
       "1234"s + std::string(252, '\0'), 4, "1234"},
      {"text", REG_SZ, "Hallo\0"s, 7, "Hallo\0\0"s, 6, "Hallo\0"s},
      {"binaer", REG_BINARY, "\0abc"s, 5, "\0abc\0"s, 4, std::string(4, '\0')},
      {"mehrere", REG_MULTI_SZ, "a\0bc\0\0"s, 7, "a\0bc\0\0\0"s, 6, "a\0\0\0\0\0"s},
  };
  // Written past the component, so that the stored bytes are known exactly and a type it has no
  // number for can be included.
  for (const Case& c : cases)
    ASSERT_EQ(RegSetKeyValueA(HKEY_CURRENT_USER, path_.c_str(), c.name, c.type, c.stored.data(),
                              static_cast<DWORD>(c.stored.size())),
              ERROR_SUCCESS);
  auto* registry = Open(path_);
  Take();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Text(registry, kInRead, c.name);
    const std::vector<Sent> sent = Take();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].length, c.length);
    EXPECT_EQ(sent[0].bytes, c.bytes);
  }
  Input(registry, kInListValues);
  const std::vector<Sent> sent = Take();
  ASSERT_EQ(sent.size(), 2u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Windows promises no order for values, so each is looked up by name. The position found then
    // applies to the lists of lengths and bytes too, which run in parallel.
    const auto at = std::find(sent[0].texts.begin(), sent[0].texts.end(), c.name);
    ASSERT_NE(at, sent[0].texts.end());
    const std::size_t index = static_cast<std::size_t>(at - sent[0].texts.begin());
    EXPECT_EQ(sent[0].lengths2[index], c.listLength);
    EXPECT_EQ(sent[0].bytes2[index], c.listBytes);
  }
}

TEST_F(SysRegistry, AMissingValueSendsAnEmptyValueAndZero) {
  auto* registry = Open(path_);
  Take();
  Text(registry, kInRead, "fehlt");
  const std::vector<Sent> sent = Take();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].length, 0);
  // A missing value differs from an empty one: it has no text at all and length 0, where a value
  // without data has length 1.
  EXPECT_FALSE(sent[0].hasText);
  EXPECT_EQ(sent[1].number, 0);
}

TEST_F(SysRegistry, ValueRecordsWithEmptyMembersWriteNothing) {
  auto* registry = Open(path_);
  Take();
  std::string name = "n", data = "1";
  // Each record spoils one thing, the name's length or pointer, the type, or the data's length or
  // pointer; the last makes both lengths negative.
  const RegistryValueRecord cases[] = {
      {{0, name.c_str()}, kTypeText, {1, data.c_str()}},  {{1, nullptr}, kTypeText, {1, data.c_str()}},
      {{1, name.c_str()}, 0, {1, data.c_str()}},          {{1, name.c_str()}, kTypeText, {0, data.c_str()}},
      {{1, name.c_str()}, kTypeText, {1, nullptr}},       {{-1, name.c_str()}, kTypeText, {-1, data.c_str()}},
  };
  for (const RegistryValueRecord& record : cases) {
    RegistryValueRecord copy = record;
    Input(registry, kInWrite, &copy);
    EXPECT_EQ(Numbers(Take()), (Outputs{{kRegistryResult, 0}}));
  }
  Input(registry, kInWrite, nullptr);
  EXPECT_EQ(Numbers(Take()), (Outputs{{kRegistryResult, 0}}));
  // Asks Windows as well, since a result of 0 alone would not show that nothing was written under
  // that name.
  EXPECT_NE(RegGetValueA(HKEY_CURRENT_USER, path_.c_str(), "n", RRF_RT_ANY, nullptr, nullptr, nullptr), ERROR_SUCCESS);
}

TEST_F(SysRegistry, ListsSubkeysWithFullPathsAndValues) {
  auto* registry = Open(path_);
  Text(registry, kInCreateSubkey, "eins");
  Text(registry, kInCreateSubkey, "zwei");
  Write(registry, "wert", kTypeText, "inhalt");
  Write(registry, "zahl", kTypeNumber, "42");
  EXPECT_EQ(Numbers(Take()), (Outputs{{kRegistryResult, 1}, {kRegistryResult, 1}, {kRegistryResult, 1}, {kRegistryResult, 1}, {kRegistryResult, 1}}));
  Input(registry, kInListSubkeys);
  std::vector<Sent> sent = Take();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].texts, (std::vector<std::string>{"eins", "zwei"}));
  EXPECT_EQ(sent[0].lengths, (std::vector<int32_t>{4, 4}));
  EXPECT_EQ(sent[0].texts2, (std::vector<std::string>{path_ + "\\eins", path_ + "\\zwei"}));
  // The backslash and four letters add 5. Names and full paths are counted without their zero,
  // unlike the texts in the value list.
  EXPECT_EQ(sent[0].lengths2[0], static_cast<int32_t>(path_.size()) + 5);
  EXPECT_EQ(sent[1].number, 1);

  Input(registry, kInListValues);
  sent = Take();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].texts, (std::vector<std::string>{"wert", "zahl"}));
  EXPECT_EQ(sent[0].texts2, (std::vector<std::string>{"inhalt", "42"}));
  EXPECT_EQ(sent[0].lengths2, (std::vector<int32_t>{7, 2}));  // byte count of the text with its zero
  EXPECT_EQ(sent[1].number, 1);

  auto* leaf = Open(path_ + "\\eins");
  Input(leaf, kInListSubkeys);
  sent = Take();
  // The first message is the result of opening. A key without subkeys still sends its two lists,
  // empty, and counts as a success.
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_TRUE(sent[1].texts.empty());
  EXPECT_TRUE(sent[1].texts2.empty());
  EXPECT_EQ(sent[2].number, 1);
}

TEST_F(SysRegistry, AnEmptyPathGivesFullPathsThatBeginWithABackslash) {
  auto* registry = Make<CRegistry>();
  registry->SetRoot(HKEY_CURRENT_USER);
  Input(registry, kInListSubkeys);  // the stored (empty) path opens the root itself
  const std::vector<Sent> sent = Take();
  ASSERT_EQ(sent.size(), 2u);
  // Without this an empty list would let the loop pass with nothing checked. With no path set, a
  // subkey such as Software is listed as \Software.
  ASSERT_FALSE(sent[0].texts2.empty());
  for (const std::string& path : sent[0].texts2)
    EXPECT_EQ(path.front(), '\\') << path;
}

TEST_F(SysRegistry, DeletesValuesAndTheKey) {
  auto* registry = Open(path_);
  Write(registry, "wert", kTypeText, "x");
  Text(registry, kInDeleteValue, "wert");
  Text(registry, kInDeleteValue, "wert");
  Text(registry, kInRead, "wert");
  std::vector<Sent> sent = Take();
  ASSERT_EQ(sent.size(), 6u);
  // Open, write and the first delete succeed; the second delete finds nothing and gives 0. The
  // read then sends an empty value at index 4, left out here because it is no number, and its 0 at
  // index 5.
  EXPECT_EQ(Numbers({sent[0], sent[1], sent[2], sent[3], sent[5]}),
            (Outputs{{kRegistryResult, 1}, {kRegistryResult, 1}, {kRegistryResult, 1}, {kRegistryResult, 0}, {kRegistryResult, 0}}));
  Input(registry, kInDeleteKey);
  EXPECT_EQ(Numbers(Take()), (Outputs{{kRegistryResult, 1}}));
  HKEY gone = nullptr;
  EXPECT_NE(RegOpenKeyExA(HKEY_CURRENT_USER, path_.c_str(), 0, KEY_READ, &gone), ERROR_SUCCESS);
  Text(registry, kInRead, "wert");
  sent = Take();
  // The component still has a key set that no longer exists. Only the closing 0 is fixed here, not
  // whether a value comes before it.
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent.back().output, kRegistryResult);
  EXPECT_EQ(sent.back().number, 0);
}

TEST_F(SysRegistry, AMissingKeyOrNameSendsOnlyZero) {
  auto* registry = Open(path_ + "\\gibt es nicht");
  EXPECT_EQ(Numbers(Take()), (Outputs{{kRegistryResult, 0}}));
  for (int input : {kInRead, kInDeleteValue, kInCreateSubkey}) {
    Text(registry, input, "x");
    EXPECT_EQ(Numbers(Take()), (Outputs{{kRegistryResult, 0}})) << input;
  }
  for (int input : {kInDeleteKey, kInListSubkeys, kInListValues}) {
    Input(registry, input);
    EXPECT_EQ(Numbers(Take()), (Outputs{{kRegistryResult, 0}})) << input;
  }
  auto* open = Open(path_);
  Take();
  // A single key name of 300 characters is longer than the 255 Windows allows, so this path cannot
  // be opened.
  TextInput empty("", 0), longPath(std::string(300, 'k'));
  for (int input : {kInRead, kInDeleteValue, kInCreateSubkey}) {
    // The key is open this time, so the 0 comes from the empty name alone.
    Input(open, input, empty.data());
    EXPECT_EQ(Numbers(Take()), (Outputs{{kRegistryResult, 0}})) << input;
  }
  Input(open, kInRegistryPath, longPath.data());
  EXPECT_EQ(Numbers(Take()), (Outputs{{kRegistryResult, 0}}));
}

TEST_F(SysRegistry, AStoredPathIsOpenedOnFirstUse) {
  auto* writer = Open(path_);
  Write(writer, "wert", kTypeText, "gespeichert");
  const std::vector<BYTE> state = tolq::testing::SavedState(*writer);
  auto* reader = Make<CRegistry>();
  // Loading brings back path and root only; the read below is what opens the key. That opening
  // sends no result of its own, so two messages arrive, the value and its 1.
  ASSERT_EQ(reader->LoadState(state.data(), static_cast<int>(state.size())), 0);
  EXPECT_EQ(reader->Path(), path_);
  EXPECT_EQ(reader->Root(), HKEY_CURRENT_USER);
  Take();
  Text(reader, kInRead, "wert");
  const std::vector<Sent> sent = Take();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].text, "gespeichert");
}

}  // namespace
}  // namespace tolq::sys::testing
