// The desktop recorded on close and restored at the next start, and the auto-save copies
// offered at the start.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "framework/Bitmap.h"
#include "DocumentClient.h"
#include "DocumentsFixture.h"
#include "editor/EditorRes.h"
#include "framework/EngineServices.h"
#include "testing/framework/FakeEngine.h"
#include "testing/framework/FakeSettings.h"
#include "base/Handles.h"
#include "testing/framework/HostWindow.h"
#include "testing/framework/MessageBoxCapture.h"
#include "engine/include/TolqMessages.h"
#include "ide/core/AppState.h"
#include "ide/core/AttachDiagram.h"
#include "ide/core/DocumentRecord.h"
#include "ide/core/FrameBars.h"
#include "ide/core/IdeRes.h"
#include "ide/core/Progress.h"
#include "ide/core/WindowRegistryHost.h"
#include "ide/dialogs/InfoWindows.h"
#include "ide/core/MessageBoxes.h"
#include "ide/documents/ComponentReplace.h"
#include "ide/documents/Desktop.h"
#include "ide/documents/DocumentWindows.h"
#include "ide/documents/Documents.h"
#include "ide/core/MetafileExport.h"
#include "ide/documents/Restore.h"
#include "ide/core/ViewScrolling.h"
#include "ide/run/EnginePump.h"
#include "ide/run/TestRuns.h"
#include "ide/shell/AppEventDispatcher.h"
#include "ide/core/ServiceSettings.h"
#include "ide/shell/Startup.h"

using namespace tolq::testing;

namespace {

// The entries checked here come from the code under test: closing the windows writes them to the
// fake settings, and RestoreDocuments then reads the same ones back, so both halves must agree on
// key names and numbering.
TEST_F(DocumentsTest, DesktopIsRecordedOnCloseAndRestoredAtTheNextStart) {
  FakeSettings settings(service_);
  settings.SetText("", "SaveDesktop", "");
  char folder[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, folder);
  // The file is created empty in a block of its own. It is opened with share mode 0, so the handle
  // has to be closed before anything else can open the name.
  const std::string file = std::string(folder) + "tolq_desktop_test.wvr";
  { tolq::UniqueFile create(CreateFileA(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr)); }

  // In the client's coordinates: a window 300 wide and 200 high at (10, 20). Only the corner is
  // compared after the restore.
  RECT placed{10, 20, 310, 220};
  ASSERT_EQ(OpenDocument(file.c_str(), OpenPlacement{&placed, SW_SHOWNORMAL}), 0);
  ShowWindow(parent_.hwnd(), SW_SHOWNA);
  ASSERT_TRUE(CloseAllDocumentWindows(true));
  // Neither a record nor a child window may be left, otherwise the document found after the
  // restore could be the old one.
  EXPECT_EQ(FirstDocumentRecord(), nullptr);
  EXPECT_EQ(GetWindow(client_, GW_CHILD), nullptr);
  // One open window gives a count of 1, and its entries sit in the subkey Window1, so the
  // numbering starts at 1.
  EXPECT_EQ(settings.Number("Desktop", "WindowNumber"), 1);
  EXPECT_EQ(settings.Text("Desktop\\Window1", "Name"), file);
  EXPECT_EQ(settings.Number("Desktop\\Window1", "View"), 0);
  EXPECT_EQ(settings.Number("Desktop\\Window1", "Iconic"), 0);

  // The next start: no backup, no file on the command line: the desktop comes back.
  EXPECT_EQ(RestoreDocuments("tolqide.exe"), 1);
  DocumentRecord* restored = FirstDocumentRecord();
  ASSERT_NE(restored, nullptr);
  EXPECT_STREQ(restored->fileName, file.c_str());
  RECT now;
  GetWindowRect(restored->views[0], &now);
  // GetWindowRect answers in screen coordinates. The RECT is mapped as two points into the client,
  // because otherwise left and top would be off by the client's place on the screen.
  MapWindowPoints(nullptr, client_, reinterpret_cast<POINT*>(&now), 2);
  EXPECT_EQ(now.left, placed.left);
  EXPECT_EQ(now.top, placed.top);
  ShowWindow(parent_.hwnd(), SW_HIDE);
  DeleteFileA(file.c_str());
}

TEST_F(DocumentsTest, AutoSaveCopiesAreOfferedAtStartAndAllEntriesGo) {
  FakeSettings settings(service_);
  char folder[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, folder);
  const std::string copy = std::string(folder) + "tqa_test.tmp";
  // The copy has a companion of the same name with "!" appended, which must disappear together
  // with it.
  const std::string twin = copy + "!";
  for (const std::string& path : {copy, twin})
    tolq::UniqueFile(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
  // The entry's name is the diagram's path, a "?" and a number, and its value is the path of the
  // copy. The box further down shows only the part before the "?".
  settings.SetText("AutoSaveFiles", "C:\\x\\d.wvr?1234", copy);
  // This copy is never created: the entry brings no box, yet it has to be removed like the other
  // one.
  settings.SetText("AutoSaveFiles", "C:\\x\\gone.wvr?99", std::string(folder) + "tqa_missing.tmp");

  MessageBoxCapture boxes(IDNO);
  EXPECT_EQ(RestoreDocuments("tolqide.exe"), 0);
  ASSERT_EQ(boxes.Boxes().size(), 1u);  // only the copy that exists is offered
  EXPECT_EQ(boxes.Boxes()[0].caption, "Tolq Sicherheitskopie");
  EXPECT_EQ(boxes.Boxes()[0].text,
            "Zur Datei\n\n\"C:\\x\\d.wvr\"\n\n wurde eine Sicherheitskopie gefunden. Soll diese "
            "Sicherheitskopie geladen werden?");
  // Answering No discards the copy and its companion, not just the entry.
  EXPECT_EQ(GetFileAttributesA(copy.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetFileAttributesA(twin.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(settings.Count("AutoSaveFiles"), 0u);
  EXPECT_EQ(FirstDocumentRecord(), nullptr);

  // Yes opens the copy under the diagram's own name.
  tolq::UniqueFile(CreateFileA(copy.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
  // The first start removed every entry, so the offer has to be set up again. The companion is not
  // recreated, and loading works without it.
  settings.SetText("AutoSaveFiles", "C:\\x\\d.wvr?1234", copy);
  boxes.Script({IDYES});
  EXPECT_EQ(RestoreDocuments("tolqide.exe"), 1);
  ASSERT_NE(FirstDocumentRecord(), nullptr);
  EXPECT_STREQ(FirstDocumentRecord()->fileName, "C:\\x\\d.wvr");
  // The copy is deleted after Yes as well, once the document is open.
  EXPECT_EQ(GetFileAttributesA(copy.c_str()), INVALID_FILE_ATTRIBUTES);
}

}  // namespace
