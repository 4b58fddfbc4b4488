// Hot-key components: accepted keys and their texts, the capture dialog's key handling, the
// hook firing the outputs while running, the application window's switch and the stored block.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "DialogComponentFixture.h"
#include "HotKeys.h"
#include "engine/include/TolqMessages.h"
#include "UiRes.h"

namespace {
using tolq::ui::testing::DialogComponentFixture;
using tolq::ui::testing::SavedState;
using namespace tolq::ui;

TEST(HotKeyTexts, AcceptedKeysNamesAndCombinations) {
  // The two lists meet at the edges of the accepted ranges, so a bound shifted by one shows up: 40
  // passes and 41 fails, 57 passes and 58 fails, 145 passes while 144 and 146 fail. The codes 16
  // to 18 of SHIFT, CTRL and ALT are refused because modifiers are held as bits beside the key.
  for (int key : {8, 9, 13, 19, 27, 32, 40, 42, 45, 46, 48, 57, 65, 90, 96, 107, 109, 135, 145})
    EXPECT_TRUE(IsHotKeyCode(key)) << key;
  for (int key : {0, 7, 16, 17, 18, 41, 43, 44, 47, 58, 64, 91, 95, 108, 136, 144, 146, 255, -1})
    EXPECT_FALSE(IsHotKeyCode(key)) << key;
  struct Case {
    int modifiers;
    int key;
    // Decides what a refused key leaves behind: with CTRL and code 44, true gives "CTRL" and false
    // gives an empty text.
    bool withoutKey;
    const char* text;
  };
  const Case cases[] = {
      {kHotKeyControl | kHotKeyShift, VK_F5, false, "CTRL + SHIFT + F5"},
      {0, 'A', false, "A"},
      {0, '7', false, "7"},
      {0, VK_NUMPAD7, false, "7 (NUM)"},
      {kHotKeyAlt, VK_DELETE, false, "ALT + LÖSCHEN"},
      {kHotKeyShift | kHotKeyAlt, VK_F24, false, "SHIFT + ALT + F24"},
      {kHotKeyControl, 44, true, "CTRL"},  // not accepted: the modifiers only
      {kHotKeyControl, 44, false, ""},
      {0, VK_SPACE, false, "LEER"},
      {0, VK_SCROLL, false, "ROLLEN"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(HotKeyText(c.modifiers, c.key, c.withoutKey), c.text) << c.key;
}

TEST(HotKeyTexts, EveryKeyWithANameOfItsOwn) {
  struct Named {
    int key;
    const char* name;
  };
  const Named names[] = {
      {VK_BACK, "BACKSPACE"},       {VK_TAB, "TAB"},           {VK_RETURN, "RETURN"},      {VK_PAUSE, "PAUSE"},
      {VK_ESCAPE, "ESC"},           {VK_SPACE, "LEER"},        {VK_PRIOR, "BILD AUF"},     {VK_NEXT, "BILD AB"},
      {VK_END, "ENDE"},             {VK_HOME, "POS 1"},        {VK_LEFT, "PFEIL LINKS"},   {VK_UP, "PFEIL OBEN"},
      {VK_RIGHT, "PFEIL RECHTS"},   {VK_DOWN, "PFEIL UNTEN"},  {VK_PRINT, "DRUCK"},        {VK_INSERT, "EINFÜGEN"},
      {VK_DELETE, "LÖSCHEN"},       {VK_MULTIPLY, "* (NUM)"},  {VK_ADD, "+ (NUM)"},        {VK_SUBTRACT, "- (NUM)"},
      {VK_DECIMAL, ", (NUM)"},      {VK_DIVIDE, "/ (NUM)"},    {VK_SCROLL, "ROLLEN"},      {VK_NUMPAD0, "0 (NUM)"},
      {VK_NUMPAD9, "9 (NUM)"},      {VK_F1, "F1"},             {VK_F24, "F24"},
  };
  for (const Named& named : names) {
    const char* name = HotKeyName(named.key);
    // Stops at the first key without a name, before its null pointer goes into the text
    // comparison.
    ASSERT_NE(name, nullptr) << named.key;
    EXPECT_STREQ(name, named.name) << named.key;
  }
  // A letter has no name of its own, yet HotKeyText above writes "A" for the same key. Whoever
  // calls HotKeyName directly has to be ready for null.
  EXPECT_EQ(HotKeyName('A'), nullptr);
}

class HotKeyComponents : public DialogComponentFixture {
 protected:
  // Calls the hook procedure directly, so no real key press is needed. The last argument follows
  // the Windows keyboard hook: bit 31 marks a release, bit 30 says that the key was down before,
  // and the low word is the repeat count, here 1.
  static void Key(int key, bool up) {
    HotKeyHookProc(HC_ACTION, static_cast<WPARAM>(key), up ? static_cast<LPARAM>(0xC0000001u) : 1);
  }
  // Looks for the component by address under any key, so it also finds an entry made for an
  // earlier combination.
  static bool Registered(const CHotKey* component) {
    for (const HotKeyEntry& entry : HotKeyTable())
      for (HotKeyTarget* target : entry.targets)
        if (target == component)
          return true;
    return false;
  }
};

TEST_F(HotKeyComponents, CaptureOfModifiersAndKeys) {
  auto* hotKey = Make<CHotKey>();
  struct Step {
    int key;
    bool up;
    // The modifier bits handed over with a key press. A release passes the key alone, so the value
    // in such a step is not used.
    int held;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    const char* text;
    // Written as the plain sum of the bits: 2 for CTRL, 6 for CTRL with SHIFT.
    int modifiers;
    int key;
  };
  const Case cases[] = {
      {"CTRL, SHIFT, F5",
       {{VK_CONTROL, false, kHotKeyControl}, {VK_SHIFT, false, kHotKeyControl | kHotKeyShift},
        {VK_F5, false, kHotKeyControl | kHotKeyShift}},
       "CTRL + SHIFT + F5", 6, VK_F5},
      {"ALT pressed and released", {{VK_MENU, false, kHotKeyAlt}, {VK_MENU, true, 0}}, "", 0, 0},
      {"A alone", {{'A', false, 0}}, "A", 0, 'A'},
      {"key not accepted", {{VK_CONTROL, false, kHotKeyControl}, {44, false, kHotKeyControl}}, "CTRL", 2, 0},
      {"released modifier keeps a captured key",
       {{VK_CONTROL, false, kHotKeyControl}, {'X', false, kHotKeyControl}, {VK_CONTROL, true, 0}}, "CTRL + X", 2,
       'X'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One component serves all the cases, so ESC pressed and released without modifiers replaces
    // what the last case captured. Otherwise CTRL + SHIFT + F5 would still be there when the
    // second case starts.
    hotKey->OnCaptureKeyDown(VK_ESCAPE, 0);
    hotKey->OnCaptureKeyUp(VK_ESCAPE);
    for (const Step& step : c.steps)
      step.up ? hotKey->OnCaptureKeyUp(step.key) : hotKey->OnCaptureKeyDown(step.key, step.held);
    // A capture that ends empty is checked by its two zeros alone; its text is left open.
    if (c.modifiers || c.key) {
      EXPECT_EQ(hotKey->CapturedText(), c.text);
    }
    EXPECT_EQ(hotKey->CapturedModifiers(), c.modifiers);
    EXPECT_EQ(hotKey->CapturedKey(), c.key);
  }
}

TEST_F(HotKeyComponents, HookFiresWhileRunningAndTheWindowSwitchesThem) {
  auto* hotKey = Make<CHotKey2>(1);
  hotKey->SetCombination(kHotKeyControl, VK_F2);
  Key(VK_F2, false);
  EXPECT_EQ(Sent(), "");  // editing: not registered
  // Mode 2 means running and enters the component in the hook's table; mode 1, used further down,
  // is editing and takes it out again.
  StandardTo(hotKey, STDMSG_DISPLAYMODE, 2, host());
  ASSERT_TRUE(hotKey->Active());
  Key(VK_F2, false);  // without CTRL as well: the key alone counts
  Key(VK_F2, true);
  // The outputs are deferred, so the messages have to be pumped before Sent can show them. The
  // press accounts for 2=1 and the release for 3=1.
  Pump();
  EXPECT_EQ(Sent(), "2=1 3=1");
  EXPECT_TRUE(outputs_[0].deferred);

  HWND window = hotKey->GetObjectWindow(SHELL_VIEW);
  // Zero switches the hot keys off for the window and one switches them on again, while the
  // component itself stays in running mode.
  SendMessageA(window, AWM_HOTKEYS, 0, 0);
  // Drops the two outputs already seen, so that the empty text below can only come from the
  // switched-off key.
  outputs_.clear();
  Key(VK_F2, false);
  Pump();
  EXPECT_EQ(Sent(), "");
  SendMessageA(window, AWM_HOTKEYS, 1, 0);
  Key(VK_F2, false);
  Pump();
  EXPECT_EQ(Sent(), "2=1");

  // A combination changed while registered is still removed exactly.
  hotKey->SetCombination(0, VK_F9);
  StandardTo(hotKey, STDMSG_DISPLAYMODE, 1, host());
  EXPECT_FALSE(Registered(hotKey));
  StandardTo(hotKey, STDMSG_DISPLAYMODE, 2, host());
  ASSERT_TRUE(Registered(hotKey));
  // The pointer hotKey dangles from here on, so the check goes by key instead: an entry for F9 may
  // stay in the table, but only without targets.
  elements_.clear();  // deleting the component takes it out of the table
  for (const HotKeyEntry& entry : HotKeyTable())
    EXPECT_TRUE(entry.targets.empty() || entry.virtualKey != VK_F9);
}

TEST_F(HotKeyComponents, DialogStoresTheCapturedCombinationOnOk) {
  auto* hotKey = Make<CHotKey>();
  hotKey->SetCombination(kHotKeyShift, VK_F3);
  // Cancel comes first on purpose: the second round opens the dialog again and must still find
  // SHIFT + F3 in its field, which a cancelled capture of Q must not have changed.
  for (int button : {IDC_HK_CANCEL, IDC_HK_OK}) {
    // Set up before PropertiesCommand, because the callback has to act while that command has the
    // dialog open.
    DialogDriver driver([&](HWND dialog, int) {
      HWND field = GetDlgItem(dialog, IDC_HK_FIELD);
      EXPECT_EQ(Text(field), "SHIFT + F3");
      // The message goes straight to the field with no modifier key held, so the new capture
      // replaces SHIFT along with F3 and the field shows a bare Q.
      SendMessageA(field, WM_KEYDOWN, 'Q', 0);
      EXPECT_EQ(Text(field), "Q");
      DialogDriver::Press(dialog, button);
      return true;
    });
    PropertiesCommand(hotKey);
    EXPECT_TRUE(driver.Found());
    if (button == IDC_HK_CANCEL) {
      EXPECT_EQ(hotKey->Key(), VK_F3);
      EXPECT_EQ(hotKey->Modifiers(), kHotKeyShift);
    }
  }
  EXPECT_EQ(hotKey->Key(), 'Q');
  EXPECT_EQ(hotKey->Modifiers(), 0);
}

TEST_F(HotKeyComponents, StoredBlockRoundTripAndOtherSizes) {
  auto* hotKey = Make<CHotKey2>();
  hotKey->SetCombination(kHotKeyControl | kHotKeyAlt, 'K');
  const std::vector<BYTE> saved = SavedState(*hotKey);
  auto* loaded = Make<CHotKey2>();
  ASSERT_EQ(loaded->LoadState(saved.data(), static_cast<int>(saved.size())), 0);
  EXPECT_EQ(loaded->Key(), 'K');
  EXPECT_EQ(loaded->Modifiers(), kHotKeyControl | kHotKeyAlt);
  // Saving what was loaded must give the same bytes, so nothing in the block may depend on the
  // instance that wrote it.
  EXPECT_EQ(SavedState(*loaded), saved);

  // Sizes other than that of HotKeyBlock must be refused, shorter or longer. The block is built as
  // four 0xFF bytes, the size as an int, then the record.
  for (int size : {16, 20, 28}) {
    std::vector<BYTE> block(4 + sizeof size, 0xFF);
    std::memcpy(block.data() + 4, &size, sizeof size);
    // Carries a real key, so that a key of 0 after loading means the record was refused and not
    // merely read as empty. With size 28 the whole structure is there, followed by zero bytes, and
    // it still must not count.
    HotKeyBlock stored{"Version 01.0000", 2, 'Z'};
    std::vector<BYTE> record(static_cast<std::size_t>(size), 0);
    std::memcpy(record.data(), &stored, std::min<std::size_t>(record.size(), sizeof stored));
    block.insert(block.end(), record.begin(), record.end());
    auto* refused = Make<CHotKey>();
    refused->LoadState(block.data(), static_cast<int>(block.size()));
    EXPECT_EQ(refused->Key(), 0) << size;
  }
}

}  // namespace
