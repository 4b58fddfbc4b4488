// The file-dialog and colour-chooser components: the dialog records they build, the real
// common dialogs answered by a timer, the property sheet and the stored blocks.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "testing/framework/TempFolder.h"
#include "testing/framework/FileBoxDriver.h"
#include "DialogComponentFixture.h"
#include "FileDialogs.h"
#include "UiRes.h"

namespace {
using tolq::testing::FileBoxDriver;
using tolq::ui::testing::DialogComponentFixture;
using tolq::ui::testing::SavedState;
using namespace tolq::ui;

// Checks the file-dialog and colour-chooser components from their inputs down to the Windows
// dialogs. Inputs or the property sheet change the settings, BuildFileDialogRequest turns file
// settings into an OPENFILENAMEA record, and the show input opens the common dialog, whose answer
// comes back as an output. A modal dialog holds up the call that opens it, so a driver must be set
// up before the pulse or the properties command, and lives in its own block. Stored blocks are
// also built by hand, to see which damage makes a load keep the defaults.
class FileDialogs : public DialogComponentFixture {
 protected:
  static constexpr int kApplyButton = 0x3021;  // the sheet's Apply button
  using TempFolder = tolq::testing::TempFolder;
};

// The bytes of a double-zero-terminated filter list as "a|b|".
std::string FilterList(const char* filter) {
  std::string list;
  // An empty entry ends the walk, so the list needs two zero bytes at its end; the entries "A" and
  // "*.a" give "A|*.a|", and a list that starts with a zero byte gives an empty text.
  for (const char* entry = filter; *entry; entry += std::strlen(entry) + 1)
    list += std::string(entry) + "|";
  return list;
}

TEST(FileDialogRequest, BuiltFromTheSettings) {
  struct Case {
    const char* name;
    const char* title;
    const char* fileName;
    const char* directory;
    const char* filter;
    const char* file;          // the file buffer
    const char* directoryOut;  // null: none
    const char* filters;
  };
  // A bar in the filter setting becomes the zero byte between entries, and no bar is needed after
  // the last one. The directory loses its trailing backslash except for a root, as "C:" alone
  // means the current folder of that drive. From a file name with a path only "y.txt" is left,
  // while the directory comes from its own setting.
  const Case cases[] = {
      {"defaults", nullptr, nullptr, nullptr, nullptr, "", nullptr, "Alle Dateien (*.*)|*.*|"},
      {"two filters", nullptr, nullptr, nullptr, "A|*.a|B|*.b", "", nullptr, "A|*.a|B|*.b|"},
      {"trailing backslash", nullptr, nullptr, "C:\\tmp\\", nullptr, "", "C:\\tmp", "Alle Dateien (*.*)|*.*|"},
      {"root keeps its backslash", nullptr, nullptr, "C:\\", nullptr, "", "C:\\", "Alle Dateien (*.*)|*.*|"},
      {"file title", nullptr, "C:\\x\\y.txt", "D:\\daten", nullptr, "y.txt", "D:\\daten", "Alle Dateien (*.*)|*.*|"},
      {"empty title", "", nullptr, nullptr, nullptr, "", nullptr, "Alle Dateien (*.*)|*.*|"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoadSaveSettings settings = DefaultLoadSaveSettings();
    // Null leaves the default of the field, whereas an empty text replaces it.
    if (c.title)
      CopyToField(settings.title, static_cast<int>(std::strlen(c.title)), c.title);
    if (c.fileName)
      CopyToField(settings.fileName, static_cast<int>(std::strlen(c.fileName)), c.fileName);
    if (c.directory)
      CopyToField(settings.initialDirectory, static_cast<int>(std::strlen(c.directory)), c.directory);
    if (c.filter)
      CopyToField(settings.filter, static_cast<int>(std::strlen(c.filter)), c.filter);
    auto request = std::make_unique<FileDialogRequest>();
    BuildFileDialogRequest(settings, nullptr, request.get());
    const OPENFILENAMEA& dialog = request->dialog;
    // 76 is the size of the 32-bit structure without its last three members, pvReserved,
    // dwReserved and FlagsEx, so it is smaller than the full structure.
    EXPECT_EQ(dialog.lStructSize, 76u);
    EXPECT_EQ(dialog.Flags, static_cast<DWORD>(OFN_PATHMUSTEXIST | OFN_HIDEREADONLY));
    EXPECT_STREQ(dialog.lpstrDefExt, "dat");
    EXPECT_STREQ(dialog.lpstrFile, c.file);
    EXPECT_EQ(dialog.nMaxFile, static_cast<DWORD>(MAX_PATH));
    // An empty title is handed over as null, which makes the common dialog use its own caption.
    if (c.title && !*c.title)
      EXPECT_EQ(dialog.lpstrTitle, nullptr);
    else
      EXPECT_STREQ(dialog.lpstrTitle, "Datei laden");
    if (c.directoryOut)
      EXPECT_STREQ(dialog.lpstrInitialDir, c.directoryOut);
    else
      EXPECT_EQ(dialog.lpstrInitialDir, nullptr);
    EXPECT_EQ(FilterList(dialog.lpstrFilter), c.filters);
  }
}

TEST(FileDialogRequest, FullFilterFieldStillEndsTheList) {
  LoadSaveSettings settings = DefaultLoadSaveSettings();
  std::memset(settings.filter, '|', sizeof settings.filter);  // unterminated, as from a damaged file
  auto request = std::make_unique<FileDialogRequest>();
  BuildFileDialogRequest(settings, nullptr, request.get());
  // Each bar turns into a zero byte, so the first entry is already empty. The last byte of the
  // buffer must be zero even though the field has no terminating zero to copy.
  EXPECT_EQ(FilterList(request->dialog.lpstrFilter), "");
  EXPECT_EQ(request->filter[sizeof request->filter - 1], 0);
}

TEST_F(FileDialogs, TextInputsAreCutToTheirFields) {
  auto* dialog = Make<CLoadSave>();
  // 600 characters exceed all five fields, and each keeps one byte for the terminating zero: the
  // 50-byte title holds 49, the 260-byte directory 259 and the 256-byte fields 255.
  const std::string longText(600, 'x');
  Text(dialog, CLoadSave::kInputTitle, longText.c_str());
  Text(dialog, CLoadSave::kInputInitialDirectory, longText.c_str());
  Text(dialog, CLoadSave::kInputFileName, longText.c_str());
  Text(dialog, CLoadSave::kInputFilter, longText.c_str());
  Text(dialog, CLoadSave::kInputDefaultExtension, longText.c_str());
  const LoadSaveSettings& settings = dialog->Settings();
  EXPECT_EQ(std::string(settings.title), std::string(49, 'x'));
  EXPECT_EQ(std::string(settings.initialDirectory), std::string(259, 'x'));
  EXPECT_EQ(std::string(settings.fileName), std::string(255, 'x'));
  EXPECT_EQ(std::string(settings.filter), std::string(255, 'x'));
  EXPECT_EQ(std::string(settings.defaultExtension), std::string(255, 'x'));
  StringDatum nullText{3, nullptr};
  // A null pointer is ignored although the length says 3, and the extension keeps its 255
  // characters.
  Deliver(dialog, CLoadSave::kInputDefaultExtension, &nullText);
  EXPECT_EQ(std::string(settings.defaultExtension), std::string(255, 'x'));
  Integer(dialog, CLoadSave::kInputFlags, OFN_OVERWRITEPROMPT);
  Integer(dialog, CLoadSave::kInputOpenMode, 0);
  EXPECT_EQ(settings.flags, OFN_OVERWRITEPROMPT);
  EXPECT_EQ(settings.openMode, 0);
}

TEST_F(FileDialogs, ConfirmedNameIsSentAndCancelSendsNothing) {
  TempFolder folder;
  // Run mode 2 is used by the tests that open a common dialog; those that open the property sheet
  // keep the default 1.
  auto* dialog = Make<CLoadSave>(2);
  Text(dialog, CLoadSave::kInputInitialDirectory, (folder.Path() + "\\").c_str());
  Integer(dialog, CLoadSave::kInputOpenMode, 0);  // the save box adds the default extension
  {
    FileBoxDriver driver("abc");
    Pulse(dialog, CLoadSave::kInputShow);
    EXPECT_TRUE(driver.Answered());
    EXPECT_EQ(driver.Seen().title, "Datei laden");
    EXPECT_EQ(driver.OtherBoxes(), 0);
    EXPECT_EQ(driver.Seen().filters, std::vector<std::string>{"Alle Dateien (*.*)"});
  }
  EXPECT_EQ(Sent(), "2=" + folder.Path() + "\\abc.dat");

  outputs_.clear();
  Integer(dialog, CLoadSave::kInputOpenMode, 1);
  {
    FileBoxDriver driver(nullptr);
    Pulse(dialog, CLoadSave::kInputShow);
    EXPECT_TRUE(driver.Answered());
  }
  EXPECT_EQ(Sent(), "");
}

TEST_F(FileDialogs, SheetCancelUndoesClicksAndOkKeepsTheEdits) {
  auto* dialog = Make<CLoadSave>();
  const LoadSaveSettings before = dialog->Settings();
  {
    DialogDriver driver([&](HWND sheet, int) {
      HWND page = CurrentPage(sheet);
      // Passes when the Apply button is missing as well as when it is hidden.
      EXPECT_FALSE(GetDlgItem(sheet, kApplyButton) && IsWindowVisible(GetDlgItem(sheet, kApplyButton)));
      EXPECT_TRUE(IsWindowEnabled(GetDlgItem(page, IDC_LS_FILEMUSTEXIST)));
      EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, IDC_LS_OVERWRITEPROMPT)));
      // Clicks reach the settings at once, not on OK: Save turns the open mode from 1 to 0 and
      // swaps which of the two options is enabled. The flags start as path-must-exist and
      // hide-read-only, and the two clicks after it add the overwrite prompt and remove
      // hide-read-only.
      Click(page, IDC_LS_SAVE);
      EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, IDC_LS_FILEMUSTEXIST)));
      EXPECT_TRUE(IsWindowEnabled(GetDlgItem(page, IDC_LS_OVERWRITEPROMPT)));
      Click(page, IDC_LS_OVERWRITEPROMPT);
      Click(page, IDC_LS_HIDEREADONLY);
      EXPECT_EQ(dialog->Settings().openMode, 0);
      EXPECT_EQ(dialog->Settings().flags, OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT);
      // The button press is posted, so this callback can return before the sheet closes.
      PressSheetButton(sheet, PSBTN_CANCEL);
      return true;
    });
    PropertiesCommand(dialog);
    EXPECT_TRUE(driver.Found());
  }
  // Compares the whole record byte by byte, so cancel has to bring back the earlier contents
  // exactly, including the bytes behind the end of each text.
  EXPECT_EQ(std::memcmp(&dialog->Settings(), &before, sizeof before), 0);
  EXPECT_EQ(changedReports_, 0);

  {
    DialogDriver driver([&](HWND sheet, int) {
      HWND page = CurrentPage(sheet);
      SetDlgItemTextA(page, IDC_LS_TITLE, std::string(80, 't').c_str());
      SetDlgItemTextA(page, IDC_LS_DEFEXT, "txt");
      Click(page, IDC_LS_FILEMUSTEXIST);
      PressSheetButton(sheet, PSBTN_OK);
      return true;
    });
    PropertiesCommand(dialog);
  }
  EXPECT_EQ(std::string(dialog->Settings().title), std::string(49, 't'));
  EXPECT_STREQ(dialog->Settings().defaultExtension, "txt");
  // The one click adds file-must-exist to the two default flags, so nothing of the cancelled round
  // is left. The three edits together make a single change report.
  EXPECT_EQ(dialog->Settings().flags, OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_FILEMUSTEXIST);
  EXPECT_EQ(changedReports_, 1);
}

TEST_F(FileDialogs, StoredBlocksRoundTripAndDamagedOnesKeepTheDefaults) {
  auto* dialog = Make<CLoadSave>();
  Text(dialog, CLoadSave::kInputFileName, "C:\\daten\\liste.txt");
  Integer(dialog, CLoadSave::kInputOpenMode, 0);
  const std::vector<BYTE> saved = SavedState(*dialog);
  auto* loaded = Make<CLoadSave>();
  ASSERT_EQ(loaded->LoadState(saved.data(), static_cast<int>(saved.size())), 0);
  EXPECT_STREQ(loaded->Settings().fileName, "C:\\daten\\liste.txt");
  EXPECT_EQ(SavedState(*loaded), saved);

  auto* chooser = Make<CColorChooser>();
  Text(chooser, CColorChooser::kInputColor, "255");
  const std::vector<BYTE> colors = SavedState(*chooser);
  auto* colorsLoaded = Make<CColorChooser>();
  ASSERT_EQ(colorsLoaded->LoadState(colors.data(), static_cast<int>(colors.size())), 0);
  EXPECT_EQ(colorsLoaded->Settings().customColors[0], 255u);
  EXPECT_EQ(colorsLoaded->CurrentColor(), "");  // the current colour is not stored
  EXPECT_EQ(SavedState(*colorsLoaded), colors);

  // Damaged: the record cut short, a wrong version, unterminated fields.
  auto block = [](const void* record, int length) {
    // Lays out four 0xFF bytes, the length as four bytes and then that many bytes of the record,
    // so a length below the real size cuts the record short.
    std::vector<BYTE> bytes(4, 0xFF);
    bytes.insert(bytes.end(), reinterpret_cast<const BYTE*>(&length), reinterpret_cast<const BYTE*>(&length) + 4);
    bytes.insert(bytes.end(), static_cast<const BYTE*>(record), static_cast<const BYTE*>(record) + length);
    return bytes;
  };
  LoadSaveSettings changed = DefaultLoadSaveSettings();
  // Serves as a marker: the default is 1, so a block that was taken shows 0 and a refused one 1.
  changed.openMode = 0;
  for (const std::vector<BYTE>& damaged : {block(&changed, 1000), block(&changed, 16)}) {
    auto* refused = Make<CLoadSave>();
    refused->LoadState(damaged.data(), static_cast<int>(damaged.size()));
    EXPECT_EQ(refused->Settings().openMode, 1);
  }
  LoadSaveSettings wrongVersion = changed;
  std::memcpy(wrongVersion.version, "Version 01.0001", 16);
  auto* refused = Make<CLoadSave>();
  const std::vector<BYTE> wrong = block(&wrongVersion, sizeof wrongVersion);
  refused->LoadState(wrong.data(), static_cast<int>(wrong.size()));
  EXPECT_EQ(refused->Settings().openMode, 1);

  LoadSaveSettings unterminated = changed;
  // Neither of the two fields has a terminating zero, yet the block is taken; the load must end
  // each text in its last byte, which leaves sizeof - 1 characters.
  std::memset(unterminated.title, 'a', sizeof unterminated.title);
  std::memset(unterminated.defaultExtension, 'e', sizeof unterminated.defaultExtension);
  auto* taken = Make<CLoadSave>();
  const std::vector<BYTE> open = block(&unterminated, sizeof unterminated);
  taken->LoadState(open.data(), static_cast<int>(open.size()));
  EXPECT_EQ(taken->Settings().openMode, 0);
  EXPECT_EQ(std::strlen(taken->Settings().title), sizeof unterminated.title - 1);
  EXPECT_EQ(std::strlen(taken->Settings().defaultExtension), sizeof unterminated.defaultExtension - 1);

  // The zeroed colours would show as 0 if this block were taken, while a refused one leaves slot 0
  // free. 40 bytes are too few for the sixteen 4-byte colours alone.
  ColorChooserSettings shortColors{};
  std::memcpy(shortColors.version, "Version 01.0000", 16);
  auto* colorsRefused = Make<CColorChooser>();
  const std::vector<BYTE> cut = block(&shortColors, 40);
  colorsRefused->LoadState(cut.data(), static_cast<int>(cut.size()));
  EXPECT_EQ(colorsRefused->Settings().customColors[0], kFreeCustomColor);
}

TEST(CustomColors, NewColoursFillFreeSlotsThenTheFirst) {
  struct Case {
    const char* name;
    std::vector<COLORREF> taken;
    COLORREF slot0;
    COLORREF slot1;
    COLORREF slot15;
  };
  // The colours 1 to 16 fill slots 0 to 15; the seventeenth, 42, then replaces slot 0, while slot
  // 1 still holds 2 and slot 15 holds 16.
  std::vector<COLORREF> sixteen;
  for (COLORREF color = 1; color <= 16; ++color)
    sixteen.push_back(color);
  std::vector<COLORREF> seventeen = sixteen;
  seventeen.push_back(42);
  const Case cases[] = {
      {"first free", {255}, 255, kFreeCustomColor, kFreeCustomColor},
      {"same again", {255, 255}, 255, kFreeCustomColor, kFreeCustomColor},
      {"two", {255, 65280}, 255, 65280, kFreeCustomColor},
      {"white while a slot is free", {255, kFreeCustomColor}, 255, kFreeCustomColor, kFreeCustomColor},
      {"all taken: the first is replaced", seventeen, 42, 2, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ColorChooserSettings settings{};
    // A zeroed slot would count as taken by black, so the free mark must be written in first.
    std::fill(std::begin(settings.customColors), std::end(settings.customColors), kFreeCustomColor);
    for (COLORREF color : c.taken)
      TakeCustomColor(&settings, color);
    EXPECT_EQ(settings.customColors[0], c.slot0);
    EXPECT_EQ(settings.customColors[1], c.slot1);
    EXPECT_EQ(settings.customColors[15], c.slot15);
  }
}

TEST_F(FileDialogs, ColourInputTakesTheTextUpToItsEnd) {
  auto* chooser = Make<CColorChooser>();
  StringDatum nullText{3, nullptr};
  Deliver(chooser, CColorChooser::kInputColor, &nullText);
  EXPECT_EQ(chooser->CurrentColor(), "");
  // The length claims 100 characters but the text has three; reading must stop at its zero byte.
  StringDatum longer{100, "255"};
  Deliver(chooser, CColorChooser::kInputColor, &longer);
  EXPECT_EQ(chooser->CurrentColor(), "255");
  EXPECT_EQ(chooser->Settings().customColors[0], 255u);
  Text(chooser, CColorChooser::kInputColor, "abc");  // no number: black
  EXPECT_EQ(chooser->Settings().customColors[1], 0u);
  EXPECT_EQ(Sent(), "");  // setting a colour sends nothing
}

TEST_F(FileDialogs, ColourDialogSendsTheChosenColourOnOkOnly) {
  auto* chooser = Make<CColorChooser>(2);
  auto answer = [](int button) {
    // The button is captured by value because the callback runs after the outer lambda has
    // returned.
    return [button](HWND dialog, int) {
      DialogDriver::Press(dialog, button);
      return true;
    };
  };
  {
    DialogDriver driver(answer(IDOK));
    Pulse(chooser, CColorChooser::kInputShow);
    EXPECT_TRUE(driver.Found());
  }
  // With no colour set, OK on the untouched dialog sends white, which is 0xFFFFFF in decimal.
  EXPECT_EQ(Sent(), "2=16777215");

  outputs_.clear();
  Text(chooser, CColorChooser::kInputColor, "255");
  {
    DialogDriver driver(answer(IDOK));
    Pulse(chooser, CColorChooser::kInputShow);
  }
  EXPECT_EQ(Sent(), "2=255");

  outputs_.clear();
  Text(chooser, CColorChooser::kInputColor, "65280");
  {
    DialogDriver driver(answer(IDCANCEL));
    Pulse(chooser, CColorChooser::kInputShow);
    EXPECT_TRUE(driver.Found());
  }
  EXPECT_EQ(Sent(), "");
  EXPECT_EQ(chooser->CurrentColor(), "65280");
}

}  // namespace
