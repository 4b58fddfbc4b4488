// The cursor and input-removal components.
#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "DialogComponentFixture.h"
#include "InputTools.h"

namespace {
using tolq::ui::testing::DialogComponentFixture;
using tolq::ui::testing::SavedState;
using namespace tolq::ui;

class InputTools : public DialogComponentFixture {};

TEST_F(InputTools, CursorInputsSetTheSystemCursors) {
  auto* cursor = Make<CCursor>(2);
  Pulse(cursor, CCursor::kInputWait);
  // Loading a predefined cursor gives the shared system handle, so comparing handles is enough.
  EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_WAIT));
  Pulse(cursor, CCursor::kInputArrow);
  EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_ARROW));
}

TEST_F(InputTools, OnlyKeyboardMouseAndHotKeyMessagesAreRemoved) {
  // Messages still queued from making the host would otherwise turn up in the exact list compared
  // at the end.
  Pump();
  auto* remover = Make<CRemoveInput>(2);
  // WM_TIMER + 0x1000 is 0x1113, which lies above WM_USER and is therefore a plain private
  // message, not a timer.
  const UINT posted[] = {WM_KEYDOWN, WM_CHAR, WM_SYSKEYUP, WM_LBUTTONDOWN, WM_MOUSEMOVE, WM_MBUTTONDBLCLK,
                         WM_HOTKEY, WM_USER, WM_MOUSEWHEEL, WM_TIMER + 0x1000};
  for (UINT message : posted)
    PostMessageA(host(), message, 0, 0);
  Pulse(remover, CRemoveInput::kInputRemove);
  std::vector<UINT> left;
  MSG msg;
  // Posted messages come back in the order they were posted, so the comparison covers their order
  // too. Paint messages are produced by the system, not by this test, and are not counted.
  while (PeekMessageA(&msg, host(), 0, 0, PM_REMOVE))
    if (msg.message < WM_PAINT || msg.message > WM_PAINT)
      left.push_back(msg.message);
  // The wheel (0x20A) lies beyond the mouse range and stays.
  EXPECT_EQ(left, (std::vector<UINT>{WM_USER, WM_MOUSEWHEEL, WM_TIMER + 0x1000}));
}

TEST_F(InputTools, StateRoundTrip) {
  auto* cursor = Make<CCursor>();
  const std::vector<BYTE> saved = SavedState(*cursor);
  auto* loaded = Make<CCursor>();
  // Comparing the bytes saved again tests loading without access to the component's fields.
  ASSERT_EQ(loaded->LoadState(saved.data(), static_cast<int>(saved.size())), 0);
  EXPECT_EQ(SavedState(*loaded), saved);
  auto* remover = Make<CRemoveInput>();
  const std::vector<BYTE> removerSaved = SavedState(*remover);
  auto* removerLoaded = Make<CRemoveInput>();
  ASSERT_EQ(removerLoaded->LoadState(removerSaved.data(), static_cast<int>(removerSaved.size())), 0);
  EXPECT_EQ(SavedState(*removerLoaded), removerSaved);
}

}  // namespace
