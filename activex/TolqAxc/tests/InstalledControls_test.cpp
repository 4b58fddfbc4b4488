// The installed controls: the registry filter with fixture classes beside the controls of
// the test prefix, and dialog 102 driven through messages.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "AxcRes.h"
#include "InstalledControls.h"
#include "testing/framework/Registration.h"
#include "testing/framework/SheetDriver.h"
#include "TestCtlDescription.h"

namespace {

using tolq::axc::InstalledControl;

// The test control's type library, registered in the test prefix.
constexpr char kTestCtlLibrary[] = "{6E14F8D1-B8FA-4121-B927-C2139833DDA7}";

// Fixture classes under "CLSID\", each a ProgID of its own; removed again afterwards.
struct FixtureClass {
  // The key's name under "CLSID\\". The last fixture uses a text that is no class id, to show that
  // such a key is passed over.
  const char* subkey;
  const char* name;
  // Which of the subkeys Control, InprocServer32, LocalServer32 and TypeLib SetUp creates.
  bool control, inproc, local, typeLib;
  const char* progId;
  // Written only when typeLib is set; the first fixture names a library but gets no TypeLib key.
  const char* library;
  // Whether ListInstalledControls is expected to return the class.
  bool listed;
};
// Each row departs from a complete registration in one respect, so a wrong result points to one
// condition of the filter. The row with the missing file is the one that is listed: the filter
// goes by the registry entries and does not ask for the server's file.
const FixtureClass kFixtures[] = {
    {"{5B0F6A10-0D1E-4C2B-9A3F-1E2D3C4B5A60}", "TolqFixture Ohne TypeLib", true, true, false, false,
     "TolqFixture.NoTypeLib", kTestCtlLibrary, false},
    {"{5B0F6A11-0D1E-4C2B-9A3F-1E2D3C4B5A60}", "TolqFixture Nur LocalServer", true, false, true, true,
     "TolqFixture.LocalOnly", kTestCtlLibrary, false},
    {"{5B0F6A12-0D1E-4C2B-9A3F-1E2D3C4B5A60}", "TolqFixture Fehlende Datei", true, true, false, true,
     "TolqFixture.FileMissing", kTestCtlLibrary, true},
    {"{5B0F6A13-0D1E-4C2B-9A3F-1E2D3C4B5A60}", "TolqFixture Kein Control", false, true, false, true,
     "TolqFixture.NoControl", kTestCtlLibrary, false},
    {"{5B0F6A14-0D1E-4C2B-9A3F-1E2D3C4B5A60}", "TolqFixture Unbekannte Bibliothek", true, true, false, true,
     "TolqFixture.NoLibrary", "{5B0F6A1F-0D1E-4C2B-9A3F-1E2D3C4B5A60}", false},
    {"TolqFixture.KeineKlassenId", "TolqFixture Keine Klassen-Id", true, true, false, true,
     "TolqFixture.NoClsid", kTestCtlLibrary, false},
};

// Creates the key if needed and writes its default value, which the null value name selects. The
// size counts the terminator, as REG_SZ data requires.
void SetDefault(const std::string& key, const std::string& value) {
  RegSetKeyValueA(HKEY_CLASSES_ROOT, key.c_str(), nullptr, REG_SZ, value.c_str(),
                  static_cast<DWORD>(value.size() + 1));
}

class InstalledControls : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const FixtureClass& f : kFixtures) {
      const std::string key = std::string("CLSID\\") + f.subkey;
      SetDefault(key, f.name);
      if (f.control)
        SetDefault(key + "\\Control", "");
      if (f.inproc)
        SetDefault(key + "\\InprocServer32", "C:\\nirgends\\TolqFixture.dll");
      if (f.local)
        SetDefault(key + "\\LocalServer32", "C:\\nirgends\\TolqFixture.exe");
      SetDefault(key + "\\ProgID", f.progId);
      if (f.typeLib)
        SetDefault(key + "\\TypeLib", f.library);
    }
    // A name longer than the record's field.
    const std::string key = std::string("CLSID\\") + kLongName;
    // Complete in every other respect, so the 300 characters of its name are the only reason for
    // it to be left out.
    SetDefault(key, std::string(300, 'L'));
    SetDefault(key + "\\Control", "");
    SetDefault(key + "\\InprocServer32", "C:\\nirgends\\TolqFixture.dll");
    SetDefault(key + "\\ProgID", "TolqFixture.LongName");
    SetDefault(key + "\\TypeLib", kTestCtlLibrary);
  }
  void TearDown() override {
    for (const FixtureClass& f : kFixtures)
      RegDeleteTreeA(HKEY_CLASSES_ROOT, (std::string("CLSID\\") + f.subkey).c_str());
    RegDeleteTreeA(HKEY_CLASSES_ROOT, (std::string("CLSID\\") + kLongName).c_str());
    // RegDeleteKeyA removes only a key without subkeys, so it has to come after the trees are
    // deleted. For a key that is already gone it returns an error, which is ignored.
    for (const FixtureClass& f : kFixtures)
      RegDeleteKeyA(HKEY_CLASSES_ROOT, (std::string("CLSID\\") + f.subkey).c_str());
    RegDeleteKeyA(HKEY_CLASSES_ROOT, (std::string("CLSID\\") + kLongName).c_str());
  }
  // A set makes the lookups simple, but it also folds duplicates, so a control listed twice would
  // not be noticed through it.
  static std::set<std::string> ProgIds() {
    std::set<std::string> ids;
    for (const InstalledControl& c : tolq::axc::ListInstalledControls())
      ids.insert(c.progId);
    return ids;
  }

  // Kept out of kFixtures because its name is built in SetUp; SetUp and TearDown therefore handle
  // it separately.
  static constexpr char kLongName[] = "{5B0F6A15-0D1E-4C2B-9A3F-1E2D3C4B5A60}";
};

TEST_F(InstalledControls, ListsExactlyTheCompleteControlRegistrations) {
  const std::vector<InstalledControl> controls = tolq::axc::ListInstalledControls();
  // The ProgID is turned into a std::string so that the text is compared and not an address.
  const auto testCtl = std::find_if(controls.begin(), controls.end(),
                                    [](const InstalledControl& c) { return std::string(c.progId) == "TolqTest.TestCtl"; });
  // The iterator is dereferenced next, so the test has to stop here if the control was not found.
  ASSERT_NE(testCtl, controls.end());
  EXPECT_STREQ(testCtl->name, "TolqTestCtl");
  EXPECT_TRUE(IsEqualCLSID(testCtl->clsid, tolq::testing::kTestCtlClsid));

  const std::set<std::string> ids = ProgIds();
  for (const FixtureClass& f : kFixtures) {
    SCOPED_TRACE(f.name);
    EXPECT_EQ(ids.count(f.progId), f.listed ? 1u : 0u);
  }
  EXPECT_EQ(ids.count("TolqFixture.LongName"), 0u) << "a name longer than its field";
}

// Compares the whole set, so a control missing from the prefix fails the test just as an
// additional one does.
TEST_F(InstalledControls, ThePrefixHoldsWinesControlsAndTheTestControl) {
  std::set<std::string> ids = ProgIds();
  // Takes out the fixture that is listed; erasing the others does nothing. The class with the long
  // name is not erased, so it would fail the comparison if it were listed.
  for (const FixtureClass& f : kFixtures)
    ids.erase(f.progId);
  const std::set<std::string> expected = {"DHTMLEdit.DHTMLEdit.1", "MSScriptControl.ScriptControl.1",
                                          "Shell.Explorer.2", "WMPlayer.OCX.7", "TolqTest.TestCtl"};
  EXPECT_EQ(ids, expected);
}

// Dialog 102 from its owner's view: the list's first item selected on opening.
class ControlChooser : public InstalledControls {
 protected:
  // This thread's: another program of the suite may show its own at the same time.
  HWND Dialog() const { return tolq::testing::FindThreadDialog("OCX-Controls"); }
  // Does by messages what a user does with the mouse. LB_SETCURSEL does not notify the dialog, so
  // the WM_COMMAND with the notification code in its high word is sent separately.
  void Select(HWND dialog, const char* name, UINT notification) {
    HWND list = GetDlgItem(dialog, IDC_AXC_CONTROL_LIST);
    // The start index -1 searches the list from its first item.
    const LRESULT at = SendMessageA(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name));
    // Leaves only this helper, so the callers go on and still have to close the dialog.
    ASSERT_NE(at, LB_ERR) << name;
    SendMessageA(list, LB_SETCURSEL, at, 0);
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_AXC_CONTROL_LIST, notification), reinterpret_cast<LPARAM>(list));
  }
};

TEST_F(ControlChooser, ConfirmsTheSelectedControl) {
  struct Case {
    const char* what;
    UINT notification;  // how the choice is made; 0: the first item is confirmed as it stands
    // Whether OK is pressed afterwards; a double-click has to confirm by itself.
    bool pressOk;
  } cases[] = {
      {"selected and confirmed", LBN_SELCHANGE, true},
      {"double-clicked", LBN_DBLCLK, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    InstalledControl chosen{};
    // LB_ERR is -1, so the check for 0 below also fails if the dialog was never shown and the
    // callback never ran.
    int listed = 0, selectedAtStart = LB_ERR;
    // Set up before ChooseControl, which returns only once the dialog is closed; the callback does
    // its work in the meantime. It writes to the locals of this pass by reference.
    tolq::testing::SheetDriver driver({}, tolq::testing::OnceShown([&] { return Dialog(); }, [&](HWND dialog) {
      HWND list = GetDlgItem(dialog, IDC_AXC_CONTROL_LIST);
      listed = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0));
      selectedAtStart = static_cast<int>(SendMessageA(list, LB_GETCURSEL, 0, 0));
      Select(dialog, "TolqTestCtl", c.notification);
      // Posted, not sent, so that the callback can return before the dialog handles the button.
      // After a failed selection the double-click case cancels, as ChooseControl would otherwise
      // keep waiting.
      if (c.pressOk)
        PostMessageA(dialog, WM_COMMAND, IDOK, 0);
      else if (HasFailure())  // the double-click did not close it
        PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    }));
    EXPECT_TRUE(tolq::axc::ChooseControl(nullptr, &chosen));
    // The dialog offers as many controls as the registry filter returns, neither hiding nor adding
    // any.
    EXPECT_EQ(listed, static_cast<int>(tolq::axc::ListInstalledControls().size()));
    EXPECT_EQ(selectedAtStart, 0);
    EXPECT_STREQ(chosen.name, "TolqTestCtl");
    EXPECT_STREQ(chosen.progId, "TolqTest.TestCtl");
    EXPECT_TRUE(IsEqualCLSID(chosen.clsid, tolq::testing::kTestCtlClsid));
  }
}

TEST_F(ControlChooser, CancelChoosesNothing) {
  InstalledControl chosen{};
  // A mark that shows whether a cancelled choice writes to the caller's record.
  std::strcpy(chosen.name, "vorher");
  tolq::testing::SheetDriver driver({}, tolq::testing::OnceShown([&] { return Dialog(); }, [&](HWND dialog) {
    // Another control is selected first, so that Cancel is shown to discard a selection already
    // made.
    Select(dialog, "TolqTestCtl", LBN_SELCHANGE);
    PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
  }));
  EXPECT_FALSE(tolq::axc::ChooseControl(nullptr, &chosen));
  EXPECT_STREQ(chosen.name, "vorher");
}

}  // namespace
