// Message-box components on the stand-in view host: the style of the box, the outputs after
// it closed, the result helper, the property sheet and the stored table.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "DialogComponentFixture.h"
#include "testing/framework/MessageBoxCapture.h"
#include "MessageBoxes.h"
#include "UiRes.h"

namespace {
using tolq::testing::MessageBoxCapture;
using tolq::ui::testing::DialogComponentFixture;
using tolq::ui::testing::SavedState;
using namespace tolq::ui;

// Adds nothing to the fixture but a suite name. The style test below has another one because
// GoogleTest does not allow TEST and TEST_F in the same suite.
class MessageBoxes : public DialogComponentFixture {};

TEST(MessageBoxStyleOf, ButtonsIconAndForeground) {
  struct Case {
    const char* buttons;
    const char* type;
    const char* foreground;
    UINT style;
  };
  // The settings are texts holding the decimal values of the Windows flags, so "64" is 0x40,
  // MB_ICONINFORMATION. 2097152 is 0x200000 and 8192 is 0x2000; both lie outside the button and
  // icon bits, so that part becomes 0, which for the buttons means MB_OK.
  const Case cases[] = {
      {"1", "64", "0", MB_OKCANCEL | MB_ICONINFORMATION},
      {"1", "64", "1", MB_OKCANCEL | MB_ICONINFORMATION | MB_SETFOREGROUND},
      {"4", "32", "0", MB_YESNO | MB_ICONQUESTION},
      {"0", "16", "0", MB_OK | MB_ICONERROR},
      {"5", "48", "TRUE", MB_RETRYCANCEL | MB_ICONWARNING},  // not a number: not in the foreground
      // Values from a damaged file cannot reach the other style bits.
      {"2097152", "64", "0", MB_ICONINFORMATION},
      {"1", "8192", "0", MB_OKCANCEL},
  };
  for (const Case& c : cases) {
    MessageBoxSettings settings;
    settings.values[kMsgButtons] = c.buttons;
    settings.values[kMsgType] = c.type;
    settings.values[kMsgInForeground] = c.foreground;
    EXPECT_EQ(MessageBoxStyle(settings), c.style) << c.buttons << " " << c.type << " " << c.foreground;
  }
}

TEST_F(MessageBoxes, ShowsTheBoxThenSendsClosedAndTheButton) {
  MessageBoxCapture capture;
  // The answers are used in order, so the first box returns IDCANCEL (2) and the second IDYES (6).
  // These are the numbers that output 3 carries.
  capture.Script({IDCANCEL, IDYES});
  auto* box = Make<CMessageBox>(2);
  Pulse(box, CMessageBox::kInputShow);
  ASSERT_EQ(capture.Boxes().size(), 1u);
  EXPECT_EQ(capture.Boxes()[0].text, "Text");
  EXPECT_EQ(capture.Boxes()[0].caption, "Titel");
  EXPECT_EQ(capture.Boxes()[0].flags, static_cast<UINT>(MB_OKCANCEL | MB_ICONINFORMATION));
  // The order is part of the check: output 2 reports that the box closed, then output 3 tells
  // which button closed it.
  EXPECT_EQ(Sent(), "2=1 3=2");

  outputs_.clear();
  Text(box, CMessageBox::kInputText, "Weiter?");
  Text(box, CMessageBox::kInputTitle, "Frage");
  Pulse(box, CMessageBox::kInputShow);
  ASSERT_EQ(capture.Boxes().size(), 2u);
  EXPECT_EQ(capture.Boxes()[1].text, "Weiter?");
  EXPECT_EQ(capture.Boxes()[1].caption, "Frage");
  EXPECT_EQ(Sent(), "2=1 3=6");
}

// A text input takes the smaller of the length word and the real text length: 400 with "kurz"
// gives "kurz", 3 with "abcdef" gives "abc". A null pointer or a negative length leaves the value
// that was there.
TEST_F(MessageBoxes, TextInputsTakeNoMoreThanTheText) {
  MessageBoxCapture capture;
  auto* box = Make<CMessageBox2>(2);
  StringDatum nullText{5, nullptr};
  Deliver(box, CMessageBox::kInputText, &nullText);
  EXPECT_EQ(box->Value(kMsgText), "Text");
  StringDatum longer{400, "kurz"};  // the length word claims more than the text holds
  Deliver(box, CMessageBox::kInputTitle, &longer);
  EXPECT_EQ(box->Value(kMsgTitle), "kurz");
  StringDatum shorter{3, "abcdef"};
  Deliver(box, CMessageBox::kInputText, &shorter);
  EXPECT_EQ(box->Value(kMsgText), "abc");
  StringDatum negative{-1, "x"};
  Deliver(box, CMessageBox::kInputText, &negative);
  EXPECT_EQ(box->Value(kMsgText), "abc");
}

TEST_F(MessageBoxes, HelperTurnsButtonCodesIntoPulses) {
  auto* helper = Make<CMessageBoxHelp>();
  struct Case {
    int code;
    const char* sent;
  };
  // The outputs do not follow the order of the Windows codes: IDCANCEL is 2 but pulses output 4,
  // and IDYES is 6 but pulses output 2. IDABORT has no output, and neither have numbers outside
  // the table.
  const Case cases[] = {{IDOK, "1=1"},      {IDYES, "2=1"},   {IDNO, "3=1"}, {IDCANCEL, "4=1"},
                        {IDIGNORE, "5=1"},  {IDRETRY, "6=1"}, {IDABORT, ""}, {0, ""},
                        {-1, ""},           {8, ""}};
  for (const Case& c : cases) {
    // Outputs pile up in the fixture, so without this each case would also see the pulses of the
    // earlier ones.
    outputs_.clear();
    Integer(helper, CMessageBoxHelp::kInputResult, c.code);
    EXPECT_EQ(Sent(), c.sent) << c.code;
  }
}

TEST_F(MessageBoxes, SheetAppliesOnOkAndRestoresOnCancel) {
  auto* box = Make<CMessageBox2>(2);
  {
    DialogDriver driver([&](HWND sheet, int) {
      HWND page = CurrentPage(sheet);
      // The radio buttons show the defaults "1" and "64" as OK/Cancel and Information.
      EXPECT_TRUE(IsDlgButtonChecked(page, IDC_MB_OKCANCEL));
      EXPECT_TRUE(IsDlgButtonChecked(page, IDC_MB_INFORMATION));
      EXPECT_EQ(Text(GetDlgItem(page, IDC_MB_TEXT)), "Text");
      SetDlgItemTextA(page, IDC_MB_TEXT, "Speichern?");
      SetDlgItemTextA(page, IDC_MB_TITLE, "Ende");
      Click(page, IDC_MB_YESNOCANCEL);
      Click(page, IDC_MB_WARNING);
      // A click toggles the check box, so the stored "0" becomes "1" here, and the same click in
      // the second sheet would turn it off again.
      Click(page, IDC_MB_FOREGROUND);
      PressSheetButton(sheet, PSBTN_OK);
      return true;
    });
    PropertiesCommand(box);
    EXPECT_TRUE(driver.Found());
  }
  EXPECT_EQ(box->Value(kMsgText), "Speichern?");
  EXPECT_EQ(box->Value(kMsgTitle), "Ende");
  EXPECT_EQ(box->Value(kMsgButtons), "3");
  EXPECT_EQ(box->Value(kMsgType), "48");
  EXPECT_EQ(box->Value(kMsgInForeground), "1");
  EXPECT_EQ(changedReports_, 1);

  // Taken after the first sheet, so Cancel is measured against the edited values and not against
  // the defaults.
  const MessageBoxSettings before = box->Settings();
  {
    DialogDriver driver([&](HWND sheet, int) {
      HWND page = CurrentPage(sheet);
      SetDlgItemTextA(page, IDC_MB_TEXT, "anders");
      Click(page, IDC_MB_OK);
      Click(page, IDC_MB_ERROR);
      Click(page, IDC_MB_FOREGROUND);
      // Apply takes the page, Cancel then puts back what the sheet started with.
      SendMessageA(sheet, PSM_APPLY, 0, 0);
      PressSheetButton(sheet, PSBTN_CANCEL);
      return true;
    });
    // Opens the same sheet through the component's input instead of the properties command.
    Pulse(box, CMessageBox2::kInputOpenSheet);
    EXPECT_TRUE(driver.Found());
  }
  EXPECT_EQ(box->Settings().values, before.values);
}

TEST_F(MessageBoxes, StateRoundTripGivesTheSameBytes) {
  auto* box = Make<CMessageBox2>();
  Text(box, CMessageBox::kInputText, "Datei überschreiben?");
  // An empty title has to come back empty and not as the default "Titel". It therefore must be
  // stored differently from a record of length 0, which keeps the old value when read.
  Text(box, CMessageBox::kInputTitle, "");
  const std::vector<BYTE> saved = SavedState(*box);

  auto* loaded = Make<CMessageBox2>();
  ASSERT_EQ(loaded->LoadState(saved.data(), static_cast<int>(saved.size())), 0);
  EXPECT_EQ(loaded->Value(kMsgText), "Datei überschreiben?");
  EXPECT_EQ(loaded->Value(kMsgTitle), "");
  EXPECT_EQ(SavedState(*loaded), saved);

  auto* helper = Make<CMessageBoxHelp>();
  const std::vector<BYTE> helperSaved = SavedState(*helper);
  auto* helperLoaded = Make<CMessageBoxHelp>();
  ASSERT_EQ(helperLoaded->LoadState(helperSaved.data(), static_cast<int>(helperSaved.size())), 0);
  EXPECT_EQ(SavedState(*helperLoaded), helperSaved);
}

// A stored block written record by record: version, table image, texts.
class StoredBlock {
 public:
  StoredBlock() { Word(-1); }
  StoredBlock& Record(const void* data, int length) {
    Word(length);
    bytes_.insert(bytes_.end(), static_cast<const BYTE*>(data), static_cast<const BYTE*>(data) + length);
    return *this;
  }
  // Counts the terminator, so an empty text is still a record of one byte, unlike Empty().
  StoredBlock& Text(const char* text) { return Record(text, static_cast<int>(std::strlen(text) + 1)); }
  StoredBlock& Empty() { return Record(nullptr, 0); }
  // The reference lives only as long as the builder. In the cases the builder is a temporary, and
  // the vector member copies the bytes before it goes.
  const std::vector<BYTE>& Bytes() const { return bytes_; }

 private:
  void Word(std::int32_t value) {
    bytes_.resize(bytes_.size() + sizeof value);
    std::memcpy(bytes_.data() + bytes_.size() - sizeof value, &value, sizeof value);
  }
  std::vector<BYTE> bytes_;
};

TEST_F(MessageBoxes, DamagedTablesAreReadOnlyForTheKnownEntries) {
  // Makes a table whose entry ids run through the known properties in a circle, then overwrites
  // the first two ids so that a case can choose them.
  auto image = [](int entries, int id0 = kMsgButtons, int id1 = kMsgType) {
    std::vector<MessageBoxEntryImage> table(static_cast<std::size_t>(entries));
    for (std::size_t i = 0; i < table.size(); ++i) {
      table[i].id = static_cast<int>(i) % kMessageBoxPropertyCount;
      table[i].namePointer = 0xDEADBEEF;  // pointers from the file are never used
      // A size far beyond the block. The right values can come out only if the length of each
      // text's own record is used instead.
      table[i].valueSize = 0x7FFFFFFF;
    }
    if (entries > 0)
      table[0].id = id0;
    if (entries > 1)
      table[1].id = id1;
    return table;
  };
  struct Case {
    const char* name;
    std::vector<BYTE> block;
    const char* buttons;
    const char* text;
  };
  auto many = image(100);
  auto six = image(6);
  auto foreign = image(6, 77, -3);
  const char wrongVersion[16] = "Version 09.9999";
  const char version[16] = "Version 01.0000";
  // After the table come pairs of name and value, one for each entry. 216 bytes are six entries of
  // 36 bytes each. With the ids 77 and -3 the values "5" and "6" have no place to go, and a
  // 16-byte table holds no whole entry, so the "3" after it is not taken for the buttons.
  const Case cases[] = {
      {"wrong version, table still read",
       StoredBlock().Record(wrongVersion, 16).Record(six.data(), 216).Text("Buttons").Text("4").Bytes(), "4",
       "Text"},
      {"many entries claimed, texts of five",
       StoredBlock()
           .Record(version, 16)
           .Record(many.data(), static_cast<int>(many.size() * sizeof(MessageBoxEntryImage)))
           .Text("Buttons").Text("2").Text("Type").Text("16").Text("Text").Text("neu")
           .Bytes(),
       "2", "neu"},
      {"empty records keep the values",
       StoredBlock().Record(version, 16).Record(six.data(), 216).Empty().Empty().Text("Type").Empty().Bytes(),
       "1", "Text"},
      {"unknown ids are skipped",
       StoredBlock().Record(version, 16).Record(foreign.data(), 216).Text("x").Text("5").Text("y").Text("6").Bytes(),
       "1", "Text"},
      {"table shorter than one entry", StoredBlock().Record(version, 16).Record(version, 16).Text("3").Bytes(), "1",
       "Text"},
      {"version only", StoredBlock().Record(version, 16).Bytes(), "1", "Text"},
      {"nothing", StoredBlock().Bytes(), "1", "Text"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* box = Make<CMessageBox>();
    box->LoadState(c.block.data(), static_cast<int>(c.block.size()));
    EXPECT_EQ(box->Value(kMsgButtons), c.buttons);
    EXPECT_EQ(box->Value(kMsgText), c.text);
    // No block supplies a title, so a changed one would mean that a value had landed under the
    // wrong id.
    EXPECT_EQ(box->Value(kMsgTitle), "Titel");
  }
}

}  // namespace
