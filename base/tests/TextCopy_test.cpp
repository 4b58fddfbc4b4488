// The one way a record's text slot takes a new text.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "TextCopy.h"

namespace {

TEST(AssignText, EmptyAndMissingTextsLeaveTheSlotNull) {
  struct Case {
    const char* what;
    const char* text;
    const char* expected;  // null: no text
  } cases[] = {
      {"a text", "Eingang", "Eingang"},
      {"an empty text", "", nullptr},
      {"no text", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Starting from a filled slot as well shows that an empty or missing text clears an old one.
    for (bool wasSet : {false, true}) {
      char* slot = wasSet ? tolq::CopyText("alt") : nullptr;
      tolq::AssignText(slot, c.text);
      if (c.expected)
        EXPECT_STREQ(slot, c.expected);
      else
        EXPECT_EQ(slot, nullptr);
      // The slot's owner releases it with free, which accepts null.
      std::free(slot);
    }
  }
}

TEST(AssignText, StringViewsFollowTheSameRule) {
  char* slot = nullptr;
  tolq::AssignText(slot, std::string("Ausgang"));
  ASSERT_STREQ(slot, "Ausgang");
  // The view covers 7 of 9 characters and is followed by a blank, not a zero, so copying up to a
  // terminator would give "Ausgang 2".
  const std::string_view cut("Ausgang 2", 7);
  tolq::AssignText(slot, cut);
  EXPECT_STREQ(slot, "Ausgang") << "zero-terminated at the view's end";
  EXPECT_NE(slot, cut.data());
  // Also leaves nothing to free at the end.
  tolq::AssignText(slot, std::string());
  EXPECT_EQ(slot, nullptr);
}

}  // namespace
