#include <gtest/gtest.h>

#include "Buttons.h"
#include "UiFixture.h"

namespace {
using tolq::ui::testing::UiFixture;
using namespace tolq::ui;

class Placement : public UiFixture {};

TEST_F(Placement, PushButtonShowsItsControl) {
  auto* button = Place<CCommandButton>();
  ASSERT_NE(button->GetObjectWindow(SHELL_VIEW), nullptr);
}

}  // namespace
