// Values of class registrations: a fixture key below HKEY_CLASSES_ROOT with a default value,
// named values of several sizes and one text stored without its terminator.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>

#include "Handles.h"
#include "RegistryValue.h"

namespace {

constexpr char kFixtureKey[] = "TolqTest.RegistryValue\\Inner";
// The parent of the fixture key; cleaning up from here removes both levels.
constexpr char kFixtureRoot[] = "TolqTest.RegistryValue";

class ClassesRootValue : public ::testing::Test {
 protected:
  void SetUp() override {
    // Creates the parent level too. If this fails, the test body is skipped but TearDown still
    // runs.
    ASSERT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, kFixtureKey, 0, nullptr, 0, KEY_WRITE, nullptr, key_.put(), nullptr),
              ERROR_SUCCESS);
    // A null name sets the key's default value, which the tests read back with the name "".
    SetText(nullptr, "Standardwert");
    SetText("Kurz", "abc");
    const DWORD number = 42;
    RegSetValueExA(key_.get(), "Zahl", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number);
    // Four characters without a terminator.
    RegSetValueExA(key_.get(), "Offen", 0, REG_SZ, reinterpret_cast<const BYTE*>("wxyz"), 4);
  }
  void TearDown() override {
    // The handle goes first, because Windows keeps a deleted key until its last handle is closed.
    key_.reset();
    RegDeleteTreeA(HKEY_CLASSES_ROOT, kFixtureRoot);
    RegDeleteKeyA(HKEY_CLASSES_ROOT, kFixtureRoot);
  }
  void SetText(const char* name, const char* text) {
    // The size counts the terminator, so "abc" is stored as 4 bytes; the exact-fit cases rely on
    // this.
    RegSetValueExA(key_.get(), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                   static_cast<DWORD>(std::strlen(text) + 1));
  }

  tolq::UniqueRegKey key_;
};

TEST_F(ClassesRootValue, ReadsDefaultAndNamedValuesWithTheirTypeAndSize) {
  char buffer[64] = {};
  DWORD type = REG_NONE;
  // Carries the buffer's room in and the value's bytes out: 12 letters and the terminator give 13.
  DWORD size = sizeof buffer;
  ASSERT_TRUE(tolq::ReadClassesRootValue(kFixtureKey, "", &type, buffer, &size));
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  EXPECT_STREQ(buffer, "Standardwert");
  EXPECT_EQ(size, sizeof "Standardwert");

  DWORD number = 0;
  // Set again because the first read left 13 here, more than number can hold.
  size = sizeof number;
  ASSERT_TRUE(tolq::ReadClassesRootValue(kFixtureKey, "Zahl", &type, &number, &size));
  EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
  EXPECT_EQ(number, 42u);
}

TEST_F(ClassesRootValue, MissingOrOversizedValuesAreNotRead) {
  struct Case {
    const char* what;
    const char* key;
    const char* name;
    DWORD size;
  } cases[] = {
      {"a missing key", "TolqTest.RegistryValue\\Fehlt", "", 64},
      {"a missing value", kFixtureKey, "Fehlt", 64},
      {"a value longer than the buffer", kFixtureKey, "", 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    char buffer[64] = {};
    DWORD type = REG_NONE;
    DWORD size = c.size;
    // The third case offers 5 bytes for a value of 13. A refused read must also leave the buffer's
    // text empty.
    EXPECT_FALSE(tolq::ReadClassesRootValue(c.key, c.name, &type, buffer, &size));
    EXPECT_STREQ(buffer, "");
  }
}

// Sizes sit on either side of each limit: "abc" needs 4 bytes, and "wxyz", stored as 4, needs 5
// once terminated. The number would fit but is not a text.
TEST_F(ClassesRootValue, TextsAreTerminatedOrRefused) {
  struct Case {
    const char* what;
    const char* name;
    DWORD size;
    bool read;
    const char* text;
  } cases[] = {
      {"a text that fits", "Kurz", 8, true, "abc"},
      {"a text that fits exactly", "Kurz", 4, true, "abc"},
      {"a text one byte too long", "Kurz", 3, false, ""},
      {"a text stored without terminator, room for one", "Offen", 5, true, "wxyz"},
      {"a text stored without terminator, no room for one", "Offen", 4, false, ""},
      {"a number", "Zahl", 8, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    char buffer[16];
    // With no zero byte in the buffer beforehand, the terminator, or the empty text of a refusal,
    // must come from the call.
    std::memset(buffer, 'q', sizeof buffer);
    EXPECT_EQ(tolq::ReadClassesRootText(kFixtureKey, c.name, buffer, c.size), c.read);
    EXPECT_STREQ(buffer, c.text);
  }
}

}  // namespace
