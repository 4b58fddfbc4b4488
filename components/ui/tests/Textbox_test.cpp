/*
 * Drives text and number edit fields through real edit controls and checks what they show, store
 * and send. Keystrokes go to the field's window as messages, while whole texts and numbers go in
 * through the component's numbered inputs. Results are read from three places: the recorded
 * outputs, the text property and the window text. Recorded outputs pile up during a test, so they
 * are cleared just before the step whose outputs are counted. The last test needs no window and
 * passes a saved state from one field to another.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "Textbox.h"
#include "UiFixture.h"
#include "framework/WindowMap.h"

namespace {
using tolq::ui::testing::SavedState;
using tolq::ui::testing::UiFixture;
using namespace tolq::ui;

constexpr int kInputSetText = 7, kInputSendText = 8, kInputInteger = 9, kInputFloat = 10;

class EditFields : public UiFixture {
 protected:
  static void Type(HWND control, const char* keys) {
    // The cast matters for characters above 127: a signed char would be sign-extended and reach
    // the control as a different character code.
    for (const char* key = keys; *key; ++key)
      SendMessageA(control, WM_CHAR, static_cast<unsigned char>(*key), 1);
  }
  void SetText(CUIComponent* field, const char* text) {
    StringDatum datum{static_cast<int>(std::strlen(text)), text};
    Input(field, kInputSetText, &datum);
  }
  std::vector<std::string> Texts(int output) const {
    std::vector<std::string> texts;
    for (const auto& sent : OutputsOf(output))
      texts.push_back(sent.text);
    return texts;
  }
};

TEST_F(EditFields, TypingSendsChangesAndTextsOnlyWhenAsked) {
  // Both rounds must give three change signals for three keys; the growing texts "a", "ab", "abc"
  // come only in the round with "1".
  for (const char* textOut : {"0", "1"}) {
    SCOPED_TRACE(textOut);
    auto* field = Place<CTextbox>(2);
    SetProperty(field, kPropTextOutByChange, textOut);
    HWND control = field->GetObjectWindow(SHELL_VIEW);
    SetFocus(control);
    outputs_.clear();
    Type(control, "abc");
    EXPECT_EQ(OutputsOf(CTextbox::kOutputChanged).size(), 3u);
    const std::vector<std::string> expected =
        textOut[0] == '1' ? std::vector<std::string>{"a", "ab", "abc"} : std::vector<std::string>{};
    EXPECT_EQ(Texts(CTextbox::kOutputText), expected);
    EXPECT_STREQ(field->GetPropertyText(kPropText), "abc");
    DWORD start = 0, end = 0;
    SendMessageA(control, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 3u);  // no write-back moved the caret
    EXPECT_EQ(end, 3u);
  }
}

TEST_F(EditFields, NumberFieldSendsTextIntegerAndFloat) {
  floatOutputs_ = {CTextbox2::kOutputFloat};
  auto* field = Place<CTextbox2>(2);
  SetProperty(field, kPropFormatCategory, "0");
  HWND control = field->GetObjectWindow(SHELL_VIEW);
  SetFocus(control);
  Type(control, "12,7");
  Type(control, "x,");  // refused: a letter and a second comma
  EXPECT_EQ(field->GetPropertyText(kPropText), std::string("12,7"));
  outputs_.clear();
  // The 1 is a bare pulse in a pointer's place, not an address, so it must not be read through.
  Input(field, kInputSendText, reinterpret_cast<void*>(1));
  EXPECT_EQ(Texts(CTextbox::kOutputText), std::vector<std::string>{"12.7"});
  ASSERT_EQ(OutputsOf(CTextbox2::kOutputInteger).size(), 1u);
  // The fraction is cut off, not rounded: 12.7 gives 12, where rounding would give 13.
  EXPECT_EQ(OutputsOf(CTextbox2::kOutputInteger)[0].value, 12);
  ASSERT_EQ(OutputsOf(CTextbox2::kOutputFloat).size(), 1u);
  EXPECT_EQ(OutputsOf(CTextbox2::kOutputFloat)[0].size, 8);
  EXPECT_DOUBLE_EQ(OutputsOf(CTextbox2::kOutputFloat)[0].number, 12.7);
}

TEST_F(EditFields, IntegerAndFloatInputs) {
  struct Case {
    int input;
    double value;
    const char* shown;
  };
  // The largest int, the largest float and NaN are shown as "Error" instead of as numbers; 1.5
  // gets six decimals.
  const Case cases[] = {
      {kInputInteger, 42, "42"},
      {kInputInteger, 2147483647, "Error"},
      {kInputFloat, 1.5, "1.500000"},
      {kInputFloat, static_cast<double>(FLT_MAX), "Error"},
      {kInputFloat, std::numeric_limits<double>::quiet_NaN(), "Error"},
  };
  auto* field = Place<CTextbox2>(2);
  HWND control = field->GetObjectWindow(SHELL_VIEW);
  for (const Case& c : cases) {
    if (c.input == kInputInteger) {
      // The input receives only an address, so the variable behind it must have the type that
      // input reads: int here, double below.
      int value = static_cast<int>(c.value);
      Input(field, c.input, &value);
    } else {
      double value = c.value;
      Input(field, c.input, &value);
    }
    EXPECT_EQ(Text(control), c.shown);
  }
}

TEST_F(EditFields, PercentAppliedTwiceStaysTheSame) {
  auto* field = Place<CTextbox>(2);
  SetProperty(field, kPropFormatCategory, "0");
  SetProperty(field, kPropEditFormat, "1");
  SetProperty(field, kPropDecimalCount, "2");
  SetText(field, "0,5");
  EXPECT_STREQ(field->GetPropertyText(kPropText), "50,00%");
  // A percent text must be taken as already scaled. Multiplying "50,00%" by 100 once more would
  // show "5000,00%".
  static_cast<CTextbox*>(field)->ApplyFormat();
  SetText(field, field->GetPropertyText(kPropText));
  EXPECT_STREQ(field->GetPropertyText(kPropText), "50,00%");
  outputs_.clear();
  Input(field, kInputSendText, reinterpret_cast<void*>(1));
  // Sending undoes the display form: 50,00% goes out as the fraction 0.50, with a point and the
  // two set decimals.
  EXPECT_EQ(Texts(CTextbox::kOutputText), std::vector<std::string>{"0.50"});
}

TEST_F(EditFields, MaskTypingScript) {
  auto* field = Place<CTextbox>(2);
  SetProperty(field, kPropFormatCategory, "4");
  SetProperty(field, kPropMask, "99.99.9999");
  HWND control = field->GetObjectWindow(SHELL_VIEW);
  SetText(field, "");
  // Each 9 of the mask becomes a blank and the dots stay, so an empty field still shows ten
  // characters.
  EXPECT_EQ(Text(control), "  .  .    ");
  SetFocus(control);
  // Position 2 lies in front of the first dot. The typed digit skips that fixed character and
  // lands at position 3.
  SendMessageA(control, EM_SETSEL, 2, 2);
  SendMessageA(control, WM_KEYDOWN, '1', 1);
  SendMessageA(control, WM_CHAR, '1', 1);
  EXPECT_EQ(Text(control), "  .1 .    ");
  SendMessageA(control, WM_KEYDOWN, VK_BACK, 1);
  EXPECT_EQ(Text(control), "  .  .    ");
  DWORD start = 0, end = 0;
  SendMessageA(control, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  // Deleting puts a blank back instead of pulling later characters forward, and the caret ends
  // where the digit stood.
  EXPECT_EQ(start, 3u);
  SendMessageA(control, WM_CHAR, 'x', 1);  // refused by the mask
  EXPECT_EQ(Text(control), "  .  .    ");
}

TEST_F(EditFields, RecreatedFieldKeepsTextPlaceAndSettings) {
  auto* field = Place<CTextbox>(2);
  SetText(field, "abc");
  SetProperty(field, kPropReadonly, "1");
  HWND old = field->GetObjectWindow(SHELL_VIEW);
  RECT before;
  GetWindowRect(old, &before);
  // An edit control cannot switch to multi-line once it exists, so the field has to build a new
  // window and carry everything over.
  SetProperty(field, kPropMultiLine, "1");
  HWND now = field->GetObjectWindow(SHELL_VIEW);
  ASSERT_NE(now, nullptr);
  EXPECT_NE(now, old);
  EXPECT_FALSE(IsWindow(old));
  // Windows may reuse handle values, so an entry left behind could lead a later window to this
  // field.
  EXPECT_EQ(HwndMapLookup(old), nullptr);
  EXPECT_EQ(Text(now), "abc");
  RECT after;
  GetWindowRect(now, &after);
  EXPECT_TRUE(EqualRect(&before, &after));
  EXPECT_TRUE(GetWindowLongA(now, GWL_STYLE) & ES_MULTILINE);
  EXPECT_TRUE(IsWindowVisible(now));
  EXPECT_TRUE(GetWindowLongA(now, GWL_STYLE) & ES_READONLY);
}


TEST(EditFieldBlocks, TextIsStoredOnlyWhenAskedAndNotForPasswords) {
  struct Case {
    const char* saveText;
    const char* format;
    const char* loaded;
  };
  const Case cases[] = {{"1", "0", "geheim"}, {"0", "0", ""}, {"1", "1", ""}};
  for (const Case& c : cases) {
    CTextbox2 writer;
    writer.SetPropertyById(kPropText, 6, "geheim");
    writer.SetPropertyById(kPropSaveText, 1, c.saveText);
    writer.SetPropertyById(kPropFormat, 1, c.format);
    const std::vector<BYTE> block = SavedState(writer);
    CTextbox2 reader;
    ASSERT_EQ(reader.LoadState(block.data(), static_cast<int>(block.size())), 0);
    EXPECT_STREQ(reader.GetPropertyText(kPropText), c.loaded);
    // Saving again must give the same bytes even where the text was left out, so the settings
    // themselves have to survive loading.
    EXPECT_EQ(SavedState(reader), block);
  }
}

}  // namespace
