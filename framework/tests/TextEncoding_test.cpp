// Narrow texts are Windows-1252 from the source to the window and back.
#include <gtest/gtest.h>

#include <cstring>

#include "testing/framework/HostWindow.h"

namespace {

TEST(TextEncoding, NarrowLiteralsAreWindows1252) {
  const char text[] = "Größe";
  // Five characters and the terminator; as UTF-8, ö and ß would take two bytes each and give 8.
  ASSERT_EQ(sizeof text, 6u);
  EXPECT_EQ(static_cast<unsigned char>(text[2]), 0xF6);  // ö
  EXPECT_EQ(static_cast<unsigned char>(text[3]), 0xDF);  // ß
  EXPECT_EQ(GetACP(), 1252u);
}

TEST(TextEncoding, WindowTitleRoundTripsByteExact) {
  tolq::testing::HostWindow host;
  ASSERT_TRUE(host.hwnd());
  ASSERT_TRUE(SetWindowTextA(host.hwnd(), "Größe"));
  char back[32] = {};
  ASSERT_EQ(GetWindowTextA(host.hwnd(), back, sizeof back), 5);
  // The literal is split because a hex escape takes in the hex digits that follow, and e is one of
  // them.
  EXPECT_EQ(std::memcmp(back, "Gr\xF6\xDF" "e", 6), 0);
  wchar_t wide[32] = {};
  GetWindowTextW(host.hwnd(), wide, 32);
  EXPECT_STREQ(wide, L"Größe");
}

}  // namespace
