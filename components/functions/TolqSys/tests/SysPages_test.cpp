// The property pages of TolqSys on real comctl32 sheets, driven by messages; the browse
// functions through their replaceable pointers.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>
#include <prsht.h>

#include <functional>

#include "testing/framework/SheetDriver.h"
#include "SysFixture.h"
#include "SysLibrary.h"
#include "SysRes.h"

namespace tolq::sys::testing {
namespace {

using tolq::testing::FindThreadDialogOwnedBy;
using tolq::testing::SheetDriver;

// Text beyond 511 characters is cut off, as the buffer keeps one place for the zero.
std::string WindowText(HWND window) {
  char text[512] = {};
  GetWindowTextA(window, text, sizeof text);
  return text;
}
std::string ItemText(HWND page, int id) { return WindowText(GetDlgItem(page, id)); }
void SetItem(HWND page, int id, const std::string& text) {
  SetDlgItemTextA(page, id, text.c_str());
}
// BM_CLICK is sent, not posted, so the page has handled the click by the time this returns and the
// next line can check its effect.
void Click(HWND page, int id) { SendMessageA(GetDlgItem(page, id), BM_CLICK, 0, 0); }
bool Checked(HWND page, int id) { return IsDlgButtonChecked(page, id) == BST_CHECKED; }
int ListCount(HWND page, int id) { return static_cast<int>(SendDlgItemMessageA(page, id, CB_GETCOUNT, 0, 0)); }
int ListSelection(HWND page, int id) { return static_cast<int>(SendDlgItemMessageA(page, id, CB_GETCURSEL, 0, 0)); }
void Select(HWND page, int id, int index) {
  SendDlgItemMessageA(page, id, CB_SETCURSEL, index, 0);
  // CB_SETCURSEL does not notify the parent, so the message a user's choice would cause is sent by
  // hand. Without it the page would not learn of the new selection.
  SendMessageA(page, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(page, id)));
}
// Reads the tab at index 0, so it gives the title of the sheet's first page.
std::string TabTitle(HWND sheet) {
  HWND tabs = reinterpret_cast<HWND>(SendMessageA(sheet, PSM_GETTABCONTROL, 0, 0));
  char text[128] = {};
  TCITEMA item{};
  item.mask = TCIF_TEXT;
  item.pszText = text;
  item.cchTextMax = sizeof text;
  SendMessageA(tabs, TCM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
  return text;
}

// Browse functions that answer with a fixed path and note how they were called.
struct BrowseLog {
  // One entry per call in order: "description|pattern|initial|extension|mustExist" for a file,
  // with 1 or 0 at the end, and plain "folder" for a folder.
  std::vector<std::string> calls;
};
// Kept outside the fixture because the replacement lambdas capture nothing and could not reach a
// member. SetUp empties it for each test.
BrowseLog browseLog;

class SysPages : public SysFixture {
 protected:
  void SetUp() override {
    SysFixture::SetUp();
    browseLog.calls.clear();
    // The 1 returned stands for a choice made, as opposed to the 0 that ChooseOpenFile gives on
    // cancel.
    SysCalls().chooseOpenFile = [](const char* description, const char* pattern, const char* initial,
                                   const char* extension, std::string* path, bool mustExist) {
      browseLog.calls.push_back(std::string(description) + "|" + pattern + "|" + initial + "|" + extension + "|" +
                                (mustExist ? "1" : "0"));
      *path = "C:\\gew\xE4hlt.datei";
      return 1;
    };
    SysCalls().chooseFolder = [](std::string* path) {
      browseLog.calls.push_back("folder");
      *path = "C:\\Ordner";
      return 1;
    };
  }
  // The pointers outlast the fixture, so the real functions go back here. This also undoes a
  // replacement that a test body installs for itself.
  void TearDown() override {
    SysCalls().chooseOpenFile = &ChooseOpenFile;
    SysCalls().chooseFolder = &ChooseFolder;
    SysFixture::TearDown();
  }

  // Opens the component's sheet through its menu command, runs `onPage` on the page, then
  // presses OK or Cancel. Returns the sheet's caption and page title as "caption|title".
  std::string Run(CSysElement* component, const std::function<void(HWND page)>& onPage, bool ok) {
    // The steps are handed to the driver before the menu command is sent, and seen is returned as
    // soon as Input comes back. The whole exchange with the sheet therefore has to happen during
    // that Input call, and onPage may safely refer to the test's locals.
    std::string seen;
    SheetDriver driver(
        {
            [&] { driver.sheet = FindThreadDialogOwnedBy(host()); },
            [&] {
              // Looks again in case the sheet did not exist yet when the first step ran.
              if (!driver.sheet)
                driver.sheet = FindThreadDialogOwnedBy(host());
              // This leaves just the current step, not Run; the closing function below still gets
              // the sheet out of the way.
              ASSERT_NE(driver.sheet, nullptr);
              HWND page = reinterpret_cast<HWND>(SendMessageA(driver.sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
              seen = WindowText(driver.sheet) + "|" + TabTitle(driver.sheet);
              EXPECT_FALSE(IsWindowVisible(GetDlgItem(driver.sheet, 0x3021)))  // the sheet's Apply button
                  << "Apply is left out";
              if (page)
                onPage(page);
            },
            [&] { SendMessageA(driver.sheet, PSM_PRESSBUTTON, ok ? PSBTN_OK : PSBTN_CANCEL, 0); },
        },
        [&] {  // whatever happened, the sheet closes
          // Cancel is used so that a run that went wrong applies nothing, and the message is
          // posted so that this call does not wait for the sheet to handle it.
          if (HWND sheet = driver.sheet ? driver.sheet : FindThreadDialogOwnedBy(host()))
            PostMessageA(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
        });
    // The menu command as the host delivers it: the element itself as the sender.
    int32_t command = ID_SYS_PROPERTIES;
    // The message carries the address of the local command, which stays valid because Input
    // returns before Run does.
    GUIMESSAGE menu{GUIMSG_MENUSELECT, component->Self(), 0, &command};
    Input(component, kInputGui, &menu);
    return seen;
  }
};

// Follows the settings through a full round: inputs fill the component, the page shows them, the
// page is edited, and OK writes them back. The show mode counts from 1 while the list counts from
// 0, so input 2 appears as index 1 and choosing index 2 gives Show() 3.
TEST_F(SysPages, ProcessPageShowsAndAppliesTheSettings) {
  auto* process = Make<CCreateProcess>();
  Text(process, 3, "C:\\alt.exe");
  Text(process, 5, "C:\\arbeit");
  Text(process, 4, "-x");
  Number(process, 6, 2);
  const std::string seen = Run(process, [&](HWND page) {
    EXPECT_EQ(ItemText(page, IDC_SYS_EDIT1), "C:\\alt.exe");
    EXPECT_EQ(ItemText(page, IDC_SYS_EDIT2), "C:\\arbeit");
    EXPECT_EQ(ItemText(page, IDC_SYS_EDIT3), "-x");
    EXPECT_EQ(ListCount(page, IDC_SYS_SHOW_MODE), 3);
    EXPECT_EQ(ListSelection(page, IDC_SYS_SHOW_MODE), 1);
    Click(page, IDC_SYS_BROWSE_FOLDER);
    Click(page, IDC_SYS_BROWSE_FOLDER2);
    SetItem(page, IDC_SYS_EDIT3, "-y");
    Select(page, IDC_SYS_SHOW_MODE, 2);
  }, true);
  EXPECT_EQ(seen, "Anwendung starten|Standardeigenschaften");
  EXPECT_EQ(browseLog.calls,
            (std::vector<std::string>{"Ausf\xFChrbare Dateien|*.exe|c:\\|exe|1", "folder"}));
  EXPECT_EQ(process->Program(), "C:\\gew\xE4hlt.datei");
  EXPECT_EQ(process->Directory(), "C:\\Ordner");
  EXPECT_EQ(process->Parameters(), "-y");
  EXPECT_EQ(process->Show(), 3);
  // Four settings were changed, but one OK makes one report.
  EXPECT_EQ(changedReports_, 1);
}

TEST_F(SysPages, CancelChangesNothing) {
  auto* process = Make<CCreateProcess>();
  Text(process, 3, "C:\\alt.exe");
  // Taken after the input, so the comparison covers all the component saves and not just the two
  // settings edited below.
  const std::vector<BYTE> before = tolq::testing::SavedState(*process);
  Run(process, [&](HWND page) {
    SetItem(page, IDC_SYS_EDIT1, "C:\\neu.exe");
    Select(page, IDC_SYS_SHOW_MODE, 2);
  }, false);
  EXPECT_EQ(tolq::testing::SavedState(*process), before);
  EXPECT_EQ(changedReports_, 0);
}

// Checks that the page starts with IDC_SYS_KEEP set. After the click on IDC_SYS_OVERWRITE the
// expected value of Overwrite() is 0, so it must not be read as 1 for yes.
TEST_F(SysPages, FilePageTakesPathsAndTheOverwriteChoice) {
  auto* file = Make<CFile>();
  Text(file, 4, "C:\\quelle.txt");
  const std::string seen = Run(file, [&](HWND page) {
    EXPECT_EQ(ItemText(page, IDC_SYS_EDIT1), "C:\\quelle.txt");
    EXPECT_TRUE(Checked(page, IDC_SYS_KEEP));
    EXPECT_FALSE(Checked(page, IDC_SYS_OVERWRITE));
    Click(page, IDC_SYS_BROWSE2);
    Click(page, IDC_SYS_OVERWRITE);
  }, true);
  EXPECT_EQ(seen, "Datei Operationen|Eigenschaften");
  EXPECT_EQ(browseLog.calls, (std::vector<std::string>{"Alle Dateien|*.*|c:\\|txt|1"}));
  EXPECT_EQ(file->Target(), "C:\\gew\xE4hlt.datei");
  EXPECT_EQ(file->Overwrite(), 0);
  EXPECT_EQ(changedReports_, 1);
}

// Runs two sheets one after the other on the same host window. The reports add up over both
// components, hence 2 at the end, one for each OK.
TEST_F(SysPages, DirectoryAndSearchPages) {
  auto* directory = Make<CDirectory>();
  EXPECT_EQ(Run(directory, [&](HWND page) { Click(page, IDC_SYS_BROWSE_FOLDER); }, true),
            "Verzeichnis Operationen|Eigenschaften");
  EXPECT_EQ(directory->Name(), "C:\\Ordner");

  auto* search = Make<CFileSearch>();
  Text(search, 4, "*.txt");
  EXPECT_EQ(Run(search, [&](HWND page) {
              EXPECT_EQ(ItemText(page, IDC_SYS_SEARCH_MASK), "*.txt");
              Click(page, IDC_SYS_BROWSE_FOLDER);
              Click(page, IDC_SYS_SEARCH_SUBDIRECTORIES);
            }, true),
            "Datei suchen|Standardeigenschaften");
  EXPECT_EQ(search->Directory(), "C:\\Ordner");
  EXPECT_EQ(search->Mask(), "*.txt");
  EXPECT_EQ(search->Subdirectories(), 1);
  EXPECT_EQ(changedReports_, 2);
}

// Selection() counts from 1 and the list from 0: SetSelection(3) shows as index 2, and choosing
// index 16 gives 17.
TEST_F(SysPages, DirectoryNamesPageListsTheSeventeenFolders) {
  auto* names = Make<CDirectoryNames>();
  names->SetSelection(3);
  std::string first, last;
  EXPECT_EQ(Run(names, [&](HWND page) {
              EXPECT_EQ(ListCount(page, IDC_SYS_LIST), 17);
              EXPECT_EQ(ListSelection(page, IDC_SYS_LIST), 2);
              char text[64] = {};
              // CB_GETLBTEXT takes no buffer size, so text must be large enough for the entry.
              SendDlgItemMessageA(page, IDC_SYS_LIST, CB_GETLBTEXT, 14, reinterpret_cast<LPARAM>(text));
              last = text;
              Select(page, IDC_SYS_LIST, 16);
            }, true),
            "Verzeichnis ermitteln|Eigenschaften");
  EXPECT_EQ(last, "Startmen\xFC");
  EXPECT_EQ(names->Selection(), 17);
}

// Pressing OK does more than store the choices: the key is opened and the result is sent. It
// depends on the current user's Software key being accessible with the chosen rights.
TEST_F(SysPages, RegistryPageListsSixRootsAndOpensOnApply) {
  Expect(CRegistry::kResultOutput, Kind::kNumber);
  auto* registry = Make<CRegistry>();
  EXPECT_EQ(Run(registry, [&](HWND page) {
              EXPECT_EQ(ListCount(page, IDC_SYS_LIST), 6);
              EXPECT_EQ(ListCount(page, IDC_SYS_ACCESS_LIST), 3);
              EXPECT_EQ(ListSelection(page, IDC_SYS_LIST), 0);
              Select(page, IDC_SYS_LIST, 1);
              Select(page, IDC_SYS_ACCESS_LIST, 2);
              SetItem(page, IDC_SYS_EDIT1, "Software");
            }, true),
            "Zugriff auf Registrierdatenbank|Eigenschaften");
  EXPECT_EQ(registry->Root(), HKEY_CURRENT_USER);
  EXPECT_EQ(registry->Access(), static_cast<REGSAM>(0x2001F));
  EXPECT_EQ(registry->Path(), "Software");
  const std::vector<Sent> sent = Take();
  ASSERT_EQ(sent.size(), 1u);
  // The result has to come through the host window's message, not the engine callback.
  EXPECT_TRUE(sent[0].deferred);
  EXPECT_EQ(sent[0].number, 1);
}

TEST_F(SysPages, AttributePageShowsTheFileAndTakesAChosenPath) {
  TempFolder temp;
  WriteFileText(temp / "datei.txt", "12345");
  auto* attributes = Make<CFileAttributes>();
  Text(attributes, 3, temp / "datei.txt");
  // Replaces the fixture's answer with a path that is expected not to exist, to see how the page
  // behaves after a file that did. TearDown puts the real function back.
  SysCalls().chooseOpenFile = [](const char*, const char*, const char*, const char*, std::string* path, bool) {
    *path = "C:\\fehlt.txt";
    return 1;
  };
  EXPECT_EQ(Run(attributes, [&](HWND page) {
              EXPECT_EQ(ItemText(page, IDC_SYS_EDIT1), temp / "datei.txt");
              EXPECT_EQ(ItemText(page, IDC_SYS_SIZE_TEXT), "5 Byte");
              EXPECT_FALSE(ItemText(page, IDC_SYS_CREATED_TEXT).empty());
              EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, IDC_SYS_READONLY)));
              Click(page, IDC_SYS_BROWSE_ATTRIBUTES);
              EXPECT_EQ(ItemText(page, IDC_SYS_EDIT1), "C:\\fehlt.txt");
              // The five bytes written above gave "5 Byte"; a path without a file must clear that
              // text instead of leaving it.
              EXPECT_EQ(ItemText(page, IDC_SYS_SIZE_TEXT), "") << "no size of the former file";
            }, true),
            "Datei-Eigenschaften|Eigenschaften");
  EXPECT_EQ(attributes->Path(), "C:\\fehlt.txt");
}

// The normal box excludes the others: checking it clears them, checking another clears it, and
// unchecking the last other one brings it back. The first run ends with Cancel, so the flags must
// come out as they went in.
TEST_F(SysPages, InsertPageKeepsNormalExclusiveAndCancelRestoresTheFlags) {
  auto* insert = Make<CInsertFAttributes>();
  using Flags = std::array<int32_t, CInsertFAttributes::kFlagCount>;
  insert->SetFlags({1, 0, 1, 0, 0, 0, 0});
  Run(insert, [&](HWND page) {
    EXPECT_TRUE(Checked(page, IDC_SYS_READONLY));
    EXPECT_TRUE(Checked(page, IDC_SYS_ARCHIVE));
    Click(page, IDC_SYS_NORMAL);
    EXPECT_TRUE(Checked(page, IDC_SYS_NORMAL));
    EXPECT_FALSE(Checked(page, IDC_SYS_READONLY));
    EXPECT_FALSE(Checked(page, IDC_SYS_ARCHIVE));
    Click(page, IDC_SYS_HIDDEN);
    EXPECT_FALSE(Checked(page, IDC_SYS_NORMAL));
    Click(page, IDC_SYS_HIDDEN);
    EXPECT_TRUE(Checked(page, IDC_SYS_NORMAL));
    // Leaves the page different from the stored flags, so that Cancel has something to discard.
    Click(page, IDC_SYS_OFFLINE);
  }, false);
  EXPECT_EQ(insert->Flags(), (Flags{1, 0, 1, 0, 0, 0, 0}));
  Input(insert, 3);
  // The flags at index 0 and 2 are read-only and archive, 0x01 and 0x20, which together make 0x21.
  EXPECT_EQ(Numbers(Take()), (std::vector<std::pair<int, int32_t>>{{2, 0x21}}));

  EXPECT_EQ(Run(insert, [&](HWND page) { Click(page, IDC_SYS_SYSTEM); }, true), "Datei-Eigenschaften|Eigenschaften");
  EXPECT_EQ(insert->Flags(), (Flags{1, 0, 1, 1, 0, 0, 0}));
  // The cancelled run above adds no report; just the second one counts.
  EXPECT_EQ(changedReports_, 1);
}

// Needs a machine that has both a local drive q: and a drive c:. The page must open with the drive
// from the input selected.
TEST_F(SysPages, DrivePageListsDrivesAndTakesTheSelectedOne) {
  auto* drive = Make<CDriveAttributes>();
  Text(drive, 3, "q:");
  EXPECT_EQ(Run(drive, [&](HWND page) {
              const int count = ListCount(page, IDC_SYS_LIST);
              EXPECT_GE(count, 2);
              char entry[32] = {};
              SendDlgItemMessageA(page, IDC_SYS_LIST, CB_GETLBTEXT, ListSelection(page, IDC_SYS_LIST),
                                  reinterpret_cast<LPARAM>(entry));
              EXPECT_STREQ(entry, "[-q-]");
              EXPECT_EQ(ItemText(page, IDC_SYS_TYPE_TEXT), "Lokales Laufwerk");
              EXPECT_NE(ItemText(page, IDC_SYS_FREE_TEXT).find(" KByte"), std::string::npos);
              for (int i = 0; i < count; ++i) {
                SendDlgItemMessageA(page, IDC_SYS_LIST, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(entry));
                // Searches by text because the position of c: depends on which drives the machine
                // has. If it is not listed, nothing is selected and the check on Root() fails.
                if (std::string(entry) == "[-c-]")
                  Select(page, IDC_SYS_LIST, i);
              }
            }, true),
            "Laufwerk-Eigenschaften|Eigenschaften");
  EXPECT_EQ(drive->Root(), "c:\\");
}

// The click alone supplies the path: the replaced browse function answers, and OK moves the answer
// into the component.
TEST_F(SysPages, HelpPageTakesThePath) {
  auto* help = Make<CHelp>();
  EXPECT_EQ(Run(help, [&](HWND page) { Click(page, IDC_SYS_BROWSE1); }, true), "Hilfe aufrufen|Eigenschaften");
  EXPECT_EQ(browseLog.calls, (std::vector<std::string>{"Hilfedateien|*.hlp|c:\\|hlp|1"}));
  EXPECT_EQ(help->Path(), "C:\\gew\xE4hlt.datei");
}

// ---- Help ----
struct HelpCall {
  std::string path;
  UINT command;
  ULONG_PTR data;
};
// Outside the fixture because NoteHelp is a plain function with no object to write to; the test
// empties it before use.
std::vector<HelpCall> helpCalls;
// Stands in for WinHelpA. The path is copied into a string, so the entry stays valid after the
// caller's text is gone.
BOOL WINAPI NoteHelp(HWND, LPCSTR path, UINT command, ULONG_PTR data) {
  helpCalls.push_back({path, command, data});
  return TRUE;
}

// Input 4 asks for the contents and input 5 for a context number, here 42, which arrives as data.
// An empty text at input 3 must leave the earlier path in place.
TEST_F(SysPages, HelpCallsWinHelpOnlyWithAnActiveWindow) {
  helpCalls.clear();
  SysCalls().winHelp = &NoteHelp;
  auto* help = Make<CHelp>();
  Text(help, 3, "C:\\Hilfe\\tolq.hlp");
  TextInput empty("", 0);
  Input(help, 3, empty.data());
  EXPECT_EQ(help->Path(), "C:\\Hilfe\\tolq.hlp");
  ShowWindow(host(), SW_SHOW);
  SetActiveWindow(host());
  // Noted now and asserted later, because the window is deactivated again before the checks.
  const bool active = GetActiveWindow() != nullptr;
  Input(help, 4);
  Number(help, 5, 42);
  SetActiveWindow(nullptr);
  ShowWindow(host(), SW_HIDE);
  SetActiveWindow(nullptr);
  // The call without an active window is tried only if deactivating worked. Either way exactly two
  // calls are expected below.
  if (GetActiveWindow() == nullptr) {
    Input(help, 4);  // no active window: nothing
  }
  // Must come before the ASSERT lines, which would leave the test at once; TearDown restores the
  // two browse functions but not this one.
  SysCalls().winHelp = &::WinHelpA;
  ASSERT_TRUE(active);
  ASSERT_EQ(helpCalls.size(), 2u);
  EXPECT_EQ(helpCalls[0].path, "C:\\Hilfe\\tolq.hlp");
  EXPECT_EQ(helpCalls[0].command, static_cast<UINT>(HELP_CONTENTS));
  EXPECT_EQ(helpCalls[1].command, static_cast<UINT>(HELP_CONTEXT));
  EXPECT_EQ(helpCalls[1].data, 42u);
  EXPECT_TRUE(Take().empty());
}

// Returns FALSE as the system dialog does on cancel, after checking the flags that ChooseOpenFile
// passes on when the file must exist.
BOOL WINAPI CancelOpenFile(LPOPENFILENAMEA record) {
  EXPECT_EQ(record->Flags, static_cast<DWORD>(0x1804 | OFN_NOCHANGEDIR));
  return FALSE;
}
// Plays a user who picks a file: the path goes into the caller's own buffer, and TRUE reports the
// choice.
BOOL WINAPI ChooseHelpFile(LPOPENFILENAMEA record) {
  std::strcpy(record->lpstrFile, "C:\\x.hlp");
  return TRUE;
}

// First checks the prepared record alone, then the whole call with the system dialog replaced. The
// two flag values differ by 0x1000, which is set just when the file must exist.
TEST(SysBrowse, OpenFileRecordCarriesFilterFlagsAndDirectory) {
  struct Case {
    bool mustExist;
    DWORD flags;
  };
  for (const Case c : {Case{true, 0x1804 | OFN_NOCHANGEDIR}, Case{false, 0x804 | OFN_NOCHANGEDIR}}) {
    OpenFileRequest request;
    PrepareOpenFile(&request, nullptr, "Alle Dateien", "*.*", "c:\\", "txt", c.mustExist);
    EXPECT_EQ(request.record.Flags, c.flags);
    // Both strings are built with an explicit length because the filter has zeros inside. "Alle
    // Dateien *.*" is 16 characters, then a zero, the pattern's 3 and another zero make 21.
    EXPECT_EQ(std::string(request.record.lpstrFilter, request.filter.size()),
              std::string("Alle Dateien *.*\0*.*\0", 21));
    // The trailing backslash of "c:\\" is expected to be removed.
    EXPECT_STREQ(request.record.lpstrInitialDir, "c:");
    EXPECT_STREQ(request.record.lpstrDefExt, "txt");
    EXPECT_EQ(request.record.nMaxFile, 260u);
  }
  // Cancelled: 0 and an empty path.
  SysCalls().getOpenFileName = &CancelOpenFile;
  // Starts with a text so that the check can tell a cleared path from one left alone.
  std::string path = "alt";
  EXPECT_EQ(ChooseOpenFile("Hilfedateien", "*.hlp", "c:\\", "hlp", &path, true), 0);
  EXPECT_EQ(path, "");
  SysCalls().getOpenFileName = &ChooseHelpFile;
  EXPECT_EQ(ChooseOpenFile("Hilfedateien", "*.hlp", "c:\\", "hlp", &path, true), 1);
  EXPECT_EQ(path, "C:\\x.hlp");
  // A plain TEST has no fixture to restore the pointer, so it is put back by hand for the tests
  // that follow.
  SysCalls().getOpenFileName = &::GetOpenFileNameA;
}

}  // namespace
}  // namespace tolq::sys::testing
