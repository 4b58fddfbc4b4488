// The library settings dialogs in the designer's frame made in the test, through the frame's
// commands and the dialogs' real procedures: the compiler radios, a stored compiler without a
// visible radio kept, the project options' interplay, the vendor data taken on OK; the OS-9
// processors offered from the settings' families, also when those settings are damaged.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>
#include <shlobj.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "DesignerFrameFixture.h"
#include "base/Handles.h"
#include "testing/framework/ListBoxTexts.h"
#include "MemorySettings.h"
#include "testing/framework/MessageBoxCapture.h"
#include "ToolChainFixtures.h"
#include "designer/DesignerRes.h"
#include "designer/program/Os9Dialog.h"
#include "designer/program/ServiceSettingsPort.h"
#include "designer/program/SettingsDialogs.h"
#include "ide/core/ServiceSettings.h"
#include "testing/framework/DialogDriver.h"
#include "testing/framework/TreeTexts.h"

namespace {

using namespace tolq::designer;
using tolq::testing::DialogDriver;
using tolq::testing::ListBoxTexts;
using tolq::testing::MessageBoxCapture;
using toolchain_fixtures::FixedMachine;

constexpr std::int32_t kCompilerBorland = 2;
constexpr std::int32_t kCompilerDevStudio60 = 5;

// The mapping is checked in both directions. Radio 0 means that the compiler has no visible radio,
// so the way back is tested just for rows that have one. The Borland radio exists as a control id,
// yet it maps to 0 and not to compiler 2.
TEST(SettingsDialogs, EachCompilerHasItsRadio) {
  const struct {
    std::int32_t compiler;
    int radio;
  } cases[] = {
      {1, IDC_DSG_COMPILER_DS42},    {3, IDC_DSG_COMPILER_DS50},    {5, IDC_DSG_COMPILER_DS60},
      {6, IDC_DSG_COMPILER_NET2002}, {7, IDC_DSG_COMPILER_NET2003}, {8, IDC_DSG_COMPILER_NET2005},
      {kCompilerBorland, 0},         {kCompilerHawk, 0},            {0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CompilerRadio(c.compiler), c.radio) << c.compiler;
    if (c.radio) {
      EXPECT_EQ(CompilerOfRadio(c.radio), c.compiler);
    }
  }
  EXPECT_EQ(CompilerOfRadio(IDC_DSG_COMPILER_BORLAND), 0);
}

class SettingsDialogsTest : public DesignerFrameFixture {
 protected:
  // A new document with one user class, its marks and the document's change mark cleared.
  CDllDesc& NewDocument() {
    // The document is made by the frame's own command. SendMessage returns after the command has
    // run, so the document pointer is read after it and not before.
    SendMessageA(frame_, WM_COMMAND, MAKEWPARAM(IDC_DSG_NEW, 0), 0);
    CDllDesc& doc = *Designer().document;
    user_ = doc.NewClass(doc.FindClass(kClassElemObjectUI), doc.NextClassId());
    // Making the class may leave marks behind. With them cleared, a mark found later in a test
    // comes from the dialog under test.
    for (CElemDesc* cls : doc.classes.As<CElemDesc>())
      cls->flags &= ~kClassRegenerate;
    doc.state &= ~kDocChanged;
    return doc;
  }
  // The driver has to exist before the command is sent: the dialog is modal, so SendMessage
  // returns only after it has closed, and the action must therefore end the dialog itself. Whether
  // a dialog was found can be asked only afterwards.
  void RunFrameCommand(UINT command, const DialogDriver::Action& action) {
    DialogDriver driver(action);
    SendMessageA(frame_, WM_COMMAND, MAKEWPARAM(command, 0), 0);
    EXPECT_TRUE(driver.Found()) << "the dialog of command " << command << " did not show";
  }
  static bool Checked(HWND dialog, int control) { return IsDlgButtonChecked(dialog, control) == BST_CHECKED; }

  CElemDesc* user_ = nullptr;
};

TEST_F(SettingsDialogsTest, AStoredCompilerWithoutAVisibleRadioIsKept) {
  CDllDesc& doc = NewDocument();
  doc.dllData.compiler = kCompilerBorland;
  // The value -1 would show that the action never ran, while 0 means that it ran and found no
  // radio checked.
  int checked = -1;
  RunFrameCommand(IDC_DSG_LIBRARY_DATA, [&](HWND dialog, int) {
    checked = 0;
    for (int radio : {IDC_DSG_COMPILER_DS42, IDC_DSG_COMPILER_BORLAND, IDC_DSG_COMPILER_DS50, IDC_DSG_COMPILER_DS60,
                      IDC_DSG_COMPILER_NET2002, IDC_DSG_COMPILER_NET2003, IDC_DSG_COMPILER_NET2005})
      checked += Checked(dialog, radio) ? 1 : 0;
    DialogDriver::Press(dialog, IDOK);
    return true;
  });
  EXPECT_EQ(checked, 0);
  EXPECT_EQ(doc.dllData.compiler, kCompilerBorland);
  EXPECT_FALSE(doc.state & kDocChanged);
  EXPECT_EQ(user_->flags & kClassRegenerate, 0u) << "no class is marked";

  // Another compiler chosen: taken, the user classes marked for their sources.
  RunFrameCommand(IDC_DSG_LIBRARY_DATA, [&](HWND dialog, int) {
    // CheckRadioButton changes the check marks but does not notify the dialog, so the press
    // follows to let the dialog's procedure see the choice. It clears the other radios by their id
    // range, from DS42 to NET2005.
    CheckRadioButton(dialog, IDC_DSG_COMPILER_DS42, IDC_DSG_COMPILER_NET2005, IDC_DSG_COMPILER_DS60);
    DialogDriver::Press(dialog, IDC_DSG_COMPILER_DS60);
    SetDlgItemTextA(dialog, IDC_DSG_LIBRARY_COMMENT, "Zaehlerbibliothek");
    DialogDriver::Press(dialog, IDOK);
    return true;
  });
  EXPECT_EQ(doc.dllData.compiler, kCompilerDevStudio60);
  EXPECT_EQ(doc.dllData.comment, "Zaehlerbibliothek");
  EXPECT_TRUE(doc.state & kDocChanged);
  EXPECT_TRUE(user_->flags & kClassSources);
}

TEST_F(SettingsDialogsTest, TheMfcOptionTakesTheProjectUpdateWithIt) {
  CDllDesc& doc = NewDocument();
  // Both options start cleared, so the update option found set at the end was set by the dialog.
  doc.dllData.options &= ~(kOptionUpdateProjectFiles | kOptionMfcDialogs);
  // The capture must stand before the command runs, because the message box appears while the
  // dialog is open.
  MessageBoxCapture boxes;
  struct {
    bool updateChecked, updateEnabled, updateEnabledAgain;
  } seen{};
  RunFrameCommand(IDC_DSG_LIBRARY_DATA, [&](HWND dialog, int) {
    // The mark is set first and the press follows, so that the dialog's procedure runs with the
    // new state. Checking the MFC option checks the update option and locks it.
    CheckDlgButton(dialog, IDC_DSG_LIBRARY_MFC, BST_CHECKED);
    DialogDriver::Press(dialog, IDC_DSG_LIBRARY_MFC);
    seen.updateChecked = Checked(dialog, IDC_DSG_LIBRARY_UPDATE);
    seen.updateEnabled = IsWindowEnabled(GetDlgItem(dialog, IDC_DSG_LIBRARY_UPDATE)) != FALSE;
    // Clearing the MFC option unlocks the update option but does not clear it again, which is why
    // OK stores the update option without the MFC option.
    CheckDlgButton(dialog, IDC_DSG_LIBRARY_MFC, BST_UNCHECKED);
    DialogDriver::Press(dialog, IDC_DSG_LIBRARY_MFC);
    seen.updateEnabledAgain = IsWindowEnabled(GetDlgItem(dialog, IDC_DSG_LIBRARY_UPDATE)) != FALSE;
    DialogDriver::Press(dialog, IDOK);
    return true;
  });
  EXPECT_TRUE(seen.updateChecked);
  EXPECT_FALSE(seen.updateEnabled);
  EXPECT_TRUE(seen.updateEnabledAgain);
  // The MFC option was pressed twice, once on and once off, but the user is told just once.
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].text, "Beim \xC4ndern dieser Option mu\xDF das Projektfile upgedatet werden!");
  EXPECT_TRUE(doc.dllData.options & kOptionUpdateProjectFiles);
  EXPECT_FALSE(doc.dllData.options & kOptionMfcDialogs);
}

TEST_F(SettingsDialogsTest, VendorDataIsTakenOnOkOnly) {
  CDllDesc& doc = NewDocument();
  // The vendor name of a new document is not assumed to be empty; the cancelled dialog is compared
  // with whatever stood there before.
  const std::string before = doc.vendor.Text(VendorText::kName);
  RunFrameCommand(IDC_DSG_VENDOR_DATA, [&](HWND dialog, int) {
    SetDlgItemTextA(dialog, IDC_DSG_VENDOR_NAME, "Verworfen");
    DialogDriver::Press(dialog, IDCANCEL);
    return true;
  });
  EXPECT_EQ(doc.vendor.Text(VendorText::kName), before);
  std::string shownStreet;
  RunFrameCommand(IDC_DSG_VENDOR_DATA, [&](HWND dialog, int) {
    SetDlgItemTextA(dialog, IDC_DSG_VENDOR_NAME, "Brantwick");
    SetDlgItemTextA(dialog, IDC_DSG_VENDOR_CITY, "K\xF6ln");
    // The remark is longer than the limit on purpose: of the 300 characters typed, 255 are kept
    // and the rest is cut off without refusing the input.
    SetDlgItemTextA(dialog, IDC_DSG_VENDOR_REMARK, std::string(300, 'x').c_str());
    DialogDriver::Press(dialog, IDOK);
    return true;
  });
  EXPECT_EQ(doc.vendor.Text(VendorText::kName), "Brantwick");
  EXPECT_EQ(doc.vendor.Text(VendorText::kCity), "K\xF6ln");
  EXPECT_EQ(doc.vendor.Text(VendorText::kRemark).size(), 255u) << "texts are taken up to 255 characters";
  EXPECT_TRUE(user_->flags & kClassComponentFile) << "the vendor data stand in every component file";
}

TEST(SettingsDialogs, AFolderThatIsGoneOpensTheChooserAtItsNearestParent) {
  char temp[MAX_PATH] = {};
  ASSERT_GT(GetTempPathA(sizeof temp, temp), 0u);
  // The process id in the name keeps test programs running at the same time out of each other's
  // folders. GetTempPathA ends its path with a backslash, so the name is appended directly.
  const std::string base = std::string(temp) + "TolqFolders" + std::to_string(GetCurrentProcessId());
  const std::string kept = base + "\\Projekt\\Quellen";
  ASSERT_TRUE(CreateDirectoryA(base.c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryA((base + "\\Projekt").c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryA(kept.c_str(), nullptr));
  // Missing parts are dropped from the end until a folder exists: from Quellen\Alt\Tiefer first
  // Tiefer goes, then Alt, and Quellen is the answer. A forward slash separates parts as well. An
  // empty path, or a name with no existing parent, gives an empty result.
  const struct {
    std::string path;
    std::string nearest;
  } cases[] = {
      {kept, kept},
      {kept + "\\Alt\\Tiefer", kept},
      {base + "\\Projekt/Weg", base + "\\Projekt"},
      {base + "\\Fehlt", base},
      {"", ""},
      {"NirgendsTolq", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(NearestExistingFolder(c.path), c.nearest) << c.path;
  // The innermost folder goes first, since RemoveDirectoryA removes only empty folders.
  RemoveDirectoryA(kept.c_str());
  RemoveDirectoryA((base + "\\Projekt").c_str());
  RemoveDirectoryA(base.c_str());
}

// The folder chooser has the computer with its drives at its top; cancelled, it leaves the
// path as it was.
TEST_F(SettingsDialogsTest, TheFolderChooserHasTheComputersDrivesAtItsTop) {
  // The expected name is asked of the shell instead of being written here, because it depends on
  // the language of the system. The item list belongs to the caller and is freed once the name has
  // been read.
  PIDLIST_ABSOLUTE drives = nullptr;
  ASSERT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_DRIVES, &drives), S_OK);
  SHFILEINFOA computer{};
  SHGetFileInfoA(reinterpret_cast<LPCSTR>(drives), 0, &computer, sizeof computer, SHGFI_PIDL | SHGFI_DISPLAYNAME);
  CoTaskMemFree(drives);
  ASSERT_STRNE(computer.szDisplayName, "");
  std::string top;
  // BrowseFolder blocks until the chooser closes, so the driver is set up before the call and
  // reads the tree's root while the chooser is open.
  DialogDriver driver([&](HWND dialog, int) {
    HWND tree = FindWindowExA(dialog, nullptr, WC_TREEVIEWA, nullptr);
    top = tree ? tolq::testing::TreeItemText(tree, TreeView_GetRoot(tree)) : "";
    DialogDriver::Press(dialog, IDCANCEL);
    return true;
  });
  // The path is both the start folder and the result, so the test must see it unchanged after a
  // cancel.
  std::string path = "C:\\windows";
  EXPECT_FALSE(BrowseFolder(frame_, "Ordner f\xFCr Projekt-Dateien", path));
  ASSERT_TRUE(driver.Found()) << "the folder chooser did not show";
  EXPECT_EQ(top, computer.szDisplayName);
  EXPECT_EQ(path, "C:\\windows");
}

TEST_F(SettingsDialogsTest, StandardEmptiesTheSixFolders) {
  CDllDesc& doc = NewDocument();
  char temp[MAX_PATH] = {};
  ASSERT_GT(GetTempPathA(sizeof temp, temp), 0u);
  const std::string folder = std::string(temp) + "TolqOrdner" + std::to_string(GetCurrentProcessId());
  // Every folder gets the same text, which is different from empty, so that the Standard button
  // has something to clear. The folder itself is not created; the dialog shows the stored text all
  // the same.
  for (std::string& stored : doc.folders)
    stored = folder;
  std::string shownSource, shownDefault;
  // The fields are read before Standard is pressed, as the press empties them. The document takes
  // the emptied texts with the OK that follows.
  DialogDriver driver([&](HWND dialog, int) {
    char text[MAX_PATH] = {};
    GetDlgItemTextA(dialog, IDC_DSG_FOLDER_SOURCE, text, sizeof text);
    shownSource = text;
    GetDlgItemTextA(dialog, IDC_DSG_FOLDER_DEFAULT, text, sizeof text);
    shownDefault = text;
    DialogDriver::Press(dialog, IDC_DSG_FOLDERS_STANDARD);
    DialogDriver::Press(dialog, IDOK);
    return true;
  });
  EXPECT_TRUE(EditFolders(Designer().frame));
  ASSERT_TRUE(driver.Found());
  EXPECT_EQ(shownSource, folder);
  EXPECT_EQ(shownDefault, doc.defaultDir);
  for (const std::string& stored : doc.folders)
    EXPECT_EQ(stored, "");
  EXPECT_TRUE(doc.state & kDocChanged);
}

// The OS-9 dialog over a settings store and a machine of the test's own.
class Os9DialogTest : public SettingsDialogsTest {
 protected:
  // The machine has the tool chain's mwhawk.exe and one back end, be68k.exe. Of the four stored
  // family names, just the two spellings of 68K can therefore lead to processors, and they must
  // count as one family.
  void SetUp() override {
    SettingsDialogsTest::SetUp();
    machine_.PutOnSearchPath("mwhawk.exe", "C:\\HAWK\\DOS\\BIN\\mwhawk.exe");
    machine_.PutOnSearchPath("be68k.exe", "C:\\HAWK\\DOS\\BIN\\be68k.exe");
    settings_.SetText(kOs9Section, "68K", "");
    settings_.SetText(kOs9Section, "x86", "");  // its back end is missing
    settings_.SetText(kOs9Section, "PowerPC", "");
    settings_.SetText(kOs9Section, "68k", "");  // the same family once more
  }
  // Opens the dialog, hands it to `action` and tells whether it ended with OK.
  bool RunDialog(const DialogDriver::Action& action) {
    DialogDriver driver(action);
    // The dialog gets pointers to the fixture's settings and detection, so it sees neither the
    // real registry nor the programs installed on the computer.
    const bool ok = EditOs9Processors(frame_, {&settings_, &detection_});
    EXPECT_TRUE(driver.Found()) << "the OS-9 dialog did not show";
    return ok;
  }
  static HWND List(HWND dialog) { return GetDlgItem(dialog, IDC_DSG_OS9_PROCESSORS); }
  static std::vector<std::string> Selected(HWND dialog) {
    std::vector<std::string> selected;
    const std::vector<std::string> texts = ListBoxTexts(List(dialog));
    // LB_GETSEL answers with a positive value for a selected row, 0 for an unselected one and -1
    // for an error, so the comparison with 0 rules out the last two.
    for (std::size_t i = 0; i < texts.size(); ++i)
      if (SendMessageA(List(dialog), LB_GETSEL, i, 0) > 0)
        selected.push_back(texts[i]);
    return selected;
  }
  static void Select(HWND dialog, const char* processor) {
    // The start index -1 makes the search cover the whole list. A processor that is not offered
    // gives a negative result, and the assertion below then leaves this helper before a selection
    // is sent; the caller's action goes on and still closes the dialog.
    const LRESULT item = SendMessageA(List(dialog), LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                      reinterpret_cast<LPARAM>(processor));
    ASSERT_GE(item, 0) << processor << " is not offered";
    SendMessageA(List(dialog), LB_SETSEL, TRUE, item);
  }
  // The entries are copied out so that they can be compared as a whole, order included.
  static std::vector<ProcessorEntry> Entries(const CProcessorList& list) {
    std::vector<ProcessorEntry> entries;
    for (int i = 0; i < list.Count(); ++i)
      entries.push_back(*list.Item(i));
    return entries;
  }

  MemorySettings settings_;
  FixedMachine machine_;
  // It is built from machine_ and must stay declared after it, since members are initialised in
  // the order of their declaration.
  tolq::designer::compile::CompilerDetection detection_{machine_};
};

TEST_F(Os9DialogTest, OffersTheInstalledFamiliesAndTakesTheChoiceOnOkOnly) {
  CDllDesc& doc = NewDocument();
  // An entry already in the document must appear selected when the dialog opens, and must survive
  // a cancel.
  doc.processors.Add("68020", "68K");
  doc.regenFlags = 0;
  std::vector<std::string> shown, preselected;
  EXPECT_FALSE(RunDialog([&](HWND dialog, int) {
    shown = ListBoxTexts(List(dialog));
    preselected = Selected(dialog);
    Select(dialog, "CPU32");
    DialogDriver::Press(dialog, IDCANCEL);
    return true;
  }));
  // Only 68K, once: x86 lacks its back end, PowerPC is no family of this designer.
  std::vector<std::string> expected = Os9FamilyProcessors("68K");
  // The list box sorts without regard to case, so the expected names are sorted by lstrcmpiA
  // instead of the byte order of std::string.
  std::sort(expected.begin(), expected.end(), [](const std::string& a, const std::string& b) {
    return lstrcmpiA(a.c_str(), b.c_str()) < 0;
  });
  EXPECT_EQ(shown, expected) << "sorted as the list sorts";
  EXPECT_EQ(preselected, std::vector<std::string>{"68020"});
  EXPECT_EQ(Entries(doc.processors), (std::vector<ProcessorEntry>{{"68020", "68K"}})) << "cancel keeps the list";
  EXPECT_FALSE(doc.state & kDocChanged);

  // The 68020 is still selected from the document, so selecting two more gives three entries. It
  // keeps its place at the front; 68000 and CPU32 follow in the order of the list, although CPU32
  // was selected first.
  EXPECT_TRUE(RunDialog([&](HWND dialog, int) {
    Select(dialog, "CPU32");
    Select(dialog, "68000");
    DialogDriver::Press(dialog, IDOK);
    return true;
  }));
  EXPECT_EQ(Entries(doc.processors), (std::vector<ProcessorEntry>{{"68020", "68K"}, {"68000", "68K"}, {"CPU32", "68K"}}))
      << "the new entries follow in list order";
  EXPECT_TRUE(doc.regenFlags & kRegenLibrary);
  EXPECT_TRUE(doc.state & kDocChanged) << "a changed choice must be saved";
}

TEST_F(Os9DialogTest, WithoutTheToolChainTheListStaysEmptyAndOkEmptiesTheChoice) {
  CDllDesc& doc = NewDocument();
  // The stored x86 entry cannot be offered without the tool chain, so OK takes an empty selection
  // and the entry is lost. That is what the message box tells the user to avoid by cancelling.
  doc.processors.Add("Pentium", "x86");
  FixedMachine bare;  // no mwhawk.exe on the search path
  tolq::designer::compile::CompilerDetection noHawk(bare);
  MessageBoxCapture boxes;
  // The list starts with a filler text, so finding it empty later proves that the action really
  // read an empty list box.
  std::vector<std::string> shown{"<nicht gelesen>"};
  DialogDriver driver([&](HWND dialog, int) {
    shown = ListBoxTexts(List(dialog));
    DialogDriver::Press(dialog, IDOK);
    return true;
  });
  EXPECT_TRUE(EditOs9Processors(frame_, {&settings_, &noHawk}));
  ASSERT_TRUE(driver.Found());
  EXPECT_TRUE(shown.empty());
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].text,
            "Die  Entwicklungsumgebung Microware Hawk 1.0 (oder h\xF6her) wurde nicht auf Ihrem System gefunden.\n"
            "Beenden Sie den Dialog mit <Abbruch>,um die  OS9-Einstellungen nicht zu ver\xE4ndern.");
  EXPECT_EQ(doc.processors.Count(), 0);
}

TEST_F(Os9DialogTest, TheMenuCommandOpensTheDialogOnlyWithADocument) {
  {
    // This driver lives in a block of its own, so it is gone before the next command installs
    // another one.
    DialogDriver none([](HWND dialog, int) {
      DialogDriver::Press(dialog, IDCANCEL);
      return true;
    });
    SendMessageA(frame_, WM_COMMAND, MAKEWPARAM(IDC_DSG_OS9, 0), 0);
    EXPECT_FALSE(none.Found()) << "no document, no dialog";
  }
  NewDocument();
  MessageBoxCapture boxes;  // this machine may lack the tool chain
  RunFrameCommand(IDC_DSG_OS9, [](HWND dialog, int) {
    DialogDriver::Press(dialog, IDCANCEL);
    return true;
  });
}

// The families as the program's settings store hands them out, from values written straight
// into the registry below a settings root of the test's own: damaged values are skipped and
// the walk goes on past them.
TEST(Os9Settings, DamagedFamilyValuesAreSkipped) {
  SystemService* service = tolq::GetSystemService();
  ASSERT_NE(service, nullptr) << "TolqEngine.dll not registered?";
  // The process id gives each run its own key below the current user, apart from the program's
  // real settings.
  const std::string root = "Software\\Brantwick\\TolqTest\\Os9-" + std::to_string(GetCurrentProcessId());
  const std::string sectionKey = root + "\\" + kOs9Section;
  // The limit counts one place more than the name may use: a name of kProcessorTextLimit - 1
  // characters is read, and one of kProcessorTextLimit characters is skipped. The third name,
  // three times the limit, checks that a far longer one does not end the walk either.
  const std::string longest(kProcessorTextLimit - 1, 'L');
  const std::string tooLong(kProcessorTextLimit, 'L');
  const std::string farTooLong(3 * kProcessorTextLimit, 'F');
  const DWORD number = 1;
  const BYTE bytes[] = {0x36, 0x38, 0x4B, 0x00};
  struct Value {
    std::string name;
    DWORD type;
  };
  // Each case has two expectations, because reading the names and offering families are separate
  // steps. ARM is a proper text value and is read as a name, but it yields no family; the longest
  // permitted name behaves the same way. The damaged values stand before good ones, so a walk that
  // stopped early would miss the good ones.
  const struct {
    const char* what;
    bool keyExists;
    std::vector<Value> values;
    std::set<std::string> names;     // the family names read
    std::set<std::string> families;  // the families offered
  } cases[] = {
      {"two families", true, {{"68K", REG_SZ}, {"x86", REG_SZ}}, {"68K", "x86"}, {"68K", "x86"}},
      {"a number", true, {{"68K", REG_DWORD}, {"x86", REG_SZ}}, {"x86"}, {"x86"}},
      {"bytes", true, {{"x86", REG_BINARY}, {"68K", REG_SZ}}, {"68K"}, {"68K"}},
      {"names at and past the limit", true,
       {{longest, REG_SZ}, {tooLong, REG_SZ}, {farTooLong, REG_SZ}, {"x86", REG_SZ}}, {longest, "x86"}, {"x86"}},
      {"the unnamed value", true, {{"", REG_SZ}, {"68K", REG_SZ}}, {"68K"}, {"68K"}},
      {"an unknown family", true, {{"ARM", REG_SZ}}, {"ARM"}, {}},
      {"an empty section", true, {}, {}, {}},
      {"no section", false, {}, {}, {}},
  };
  // The service is pointed at the test's root before the settings are read through the port.
  service->SetSettingsRoot(root.c_str());
  ServiceSettingsPort port;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts without the tree, so values of the case before cannot show up, and the last
    // case really finds no section.
    RegDeleteTreeA(HKEY_CURRENT_USER, root.c_str());
    if (c.keyExists) {
      HKEY created = nullptr;
      ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, sectionKey.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &created,
                                nullptr),
                ERROR_SUCCESS);
      // The handle is closed at the end of this block, before the values are read back through the
      // port.
      tolq::UniqueRegKey key(created);
      for (const Value& value : c.values) {
        // The type and the data have to fit together. For a text value the data is one byte, the
        // terminator of an empty string, because the family is held in the value's name and not in
        // its data.
        const BYTE* data = value.type == REG_DWORD    ? reinterpret_cast<const BYTE*>(&number)
                           : value.type == REG_BINARY ? bytes
                                                      : reinterpret_cast<const BYTE*>("");
        const DWORD size = value.type == REG_DWORD ? sizeof number : value.type == REG_BINARY ? sizeof bytes : 1;
        ASSERT_EQ(RegSetValueExA(key.get(), value.name.c_str(), 0, value.type, data, size), ERROR_SUCCESS)
            << value.name.size();
      }
    }
    const std::vector<std::string> names = TextValueNames(&port, kOs9Section, kProcessorTextLimit);
    // The results are compared as sets, since the registry promises no order for the values it
    // lists.
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), c.names);
    std::set<std::string> families;
    // The check passed in accepts every back end, so here the stored names alone decide what is
    // offered. Several processors of one family share a key, and the set reduces them to one.
    for (const ProcessorEntry& entry : OfferedOs9Processors(&port, [](const std::string&) { return true; }))
      families.insert(entry.key);
    EXPECT_EQ(families, c.families);
  }
  RegDeleteTreeA(HKEY_CURRENT_USER, root.c_str());
  // The service is shared within the process, so the program's own root is put back for the tests
  // that run later.
  service->SetSettingsRoot(SettingsRoot().c_str());
}

}  // namespace
