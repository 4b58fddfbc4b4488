// Saving a document: its backup bookkeeping, targets that cannot take it, auto-save copies
// and the time stamp of the last change.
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

TEST_F(TestRunTest, SavingKeepsTheDocumentAndItsBackupBookkeeping) {
  MessageBoxCapture boxes;
  HWND view0 = windows_.views[0];
  // Unchanged: nothing is written.
  instance_.SetResult(FakeEngineInstance::kIsModified, 0);
  // 11 means that nothing was saved. SaveDocumentTo returns the same value for a failed save
  // below, so only the call count and the message box tell the two cases apart.
  EXPECT_EQ(SaveDocumentIfModified(view0), 11);
  EXPECT_EQ(instance_.CallCount(FakeEngineInstance::kSave), 0);

  // Changed: saved under its name; a failed save is told and nothing else changes.
  instance_.SetResult(FakeEngineInstance::kIsModified, 1);
  EXPECT_EQ(SaveDocumentIfModified(view0), 0);
  // Asserted, because the next line dereferences the last call. The count was 0 after the
  // unchanged case, so this one write belongs to the changed document.
  ASSERT_EQ(instance_.CallCount(FakeEngineInstance::kSave), 1);
  EXPECT_STREQ(instance_.LastCall(FakeEngineInstance::kSave)->Arg<const char*>(0), "C:\\d\\a.wvr");
  EXPECT_TRUE(boxes.Boxes().empty());
  // The engine reports a failed write with a value other than 0. The fake keeps this answer until
  // it is set back to 0 below.
  instance_.SetResult(FakeEngineInstance::kSave, 1);
  EXPECT_EQ(SaveDocumentTo(view0, "C:\\d\\b.wvr"), 11);
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].text, "Die Wevra konnte nicht gespeichert werden.\n\nIhre Änderungen sind noch nicht gesichert.");
  // The record takes the new name only after a successful write: it is still a.wvr after the
  // failure and becomes b.wvr with the next call.
  EXPECT_STREQ(FirstDocumentRecord()->fileName, "C:\\d\\a.wvr");
  instance_.SetResult(FakeEngineInstance::kSave, 0);
  EXPECT_EQ(SaveDocumentTo(view0, "C:\\d\\b.wvr"), 0);
  EXPECT_STREQ(FirstDocumentRecord()->fileName, "C:\\d\\b.wvr");
}

// A target that cannot take the diagram: the German message is shown, the previous file keeps
// its contents, the document keeps its name and nothing crashes.
TEST_F(TestRunTest, SavingToATargetThatCannotTakeItLosesNothing) {
  char folder[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, folder);
  const std::string readOnly = std::string(folder) + "readonly.wvr";
  struct Case {
    const char* name;
    std::string target;
    const char* message;
  };
  // Both cases run with the same read-only file on disk. In the second one it is not the target,
  // and it must come through unchanged all the same.
  const Case cases[] = {
      {"read-only file", readOnly,
       "Die Wevra konnte nicht gespeichert werden.\n\nIhre Änderungen sind noch nicht gesichert."},
      // The process file system reports no free space at all.
      {"full drive", "\\\\?\\unix/proc\\full.wvr",
       "Es kann nicht gespeichert werden, da der Platz auf dem Datenträger nicht ausreicht."},
  };
  instance_.SetResult(FakeEngineInstance::kIsModified, 1);
  HWND view0 = windows_.views[0];
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The previous pass leaves the file read-only, and CREATE_ALWAYS with write access fails on
    // such a file. On the first pass the file may not exist, so the result is not checked.
    SetFileAttributesA(readOnly.c_str(), FILE_ATTRIBUTE_NORMAL);
    {
      // The handle lives only in this block. Were it still open with share mode 0, the save could
      // fail because of the sharing conflict and not because of the attribute.
      tolq::UniqueFile old(CreateFileA(readOnly.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                       FILE_ATTRIBUTE_NORMAL, nullptr));
      ASSERT_TRUE(old);
      DWORD written = 0;
      ASSERT_TRUE(WriteFile(old.get(), "old", 3, &written, nullptr));
    }
    ASSERT_TRUE(SetFileAttributesA(readOnly.c_str(), FILE_ATTRIBUTE_READONLY));
    // The diagram claims 100 bytes, which is more than the 0 bytes free on the full drive, so that
    // case ends with the message about space.
    instance_.SetResult(FakeEngineInstance::kGetDataSize, 100);
    // The fake counts calls across both passes, so each pass compares with its own starting value.
    const int writesBefore = instance_.CallCount(FakeEngineInstance::kSave);
    // A fresh capture for each pass keeps the expected number of boxes at exactly one.
    MessageBoxCapture boxes;
    EXPECT_EQ(SaveDocumentTo(view0, c.target.c_str()), 11);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, c.message);
    EXPECT_EQ(instance_.CallCount(FakeEngineInstance::kSave),
              writesBefore);  // the engine is never asked to write
    EXPECT_STREQ(FirstDocumentRecord()->fileName, "C:\\d\\a.wvr");
    // Zero-filled, and at most 7 of the 8 bytes are read, so the text is always terminated for the
    // comparison.
    char contents[8] = {};
    DWORD read = 0;
    tolq::UniqueFile old(CreateFileA(readOnly.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(old);
    ASSERT_TRUE(ReadFile(old.get(), contents, sizeof contents - 1, &read, nullptr));
    EXPECT_STREQ(contents, "old");
  }
  // DeleteFileA refuses a read-only file, so the attribute has to go first.
  SetFileAttributesA(readOnly.c_str(), FILE_ATTRIBUTE_NORMAL);
  DeleteFileA(readOnly.c_str());
}

TEST_F(TestRunTest, AutoSaveWritesACopyUnderTheRecordedName) {
  // Holds each setting written, under "section|name". Auto-saving a.wvr therefore gives a key that
  // starts with "AutoSaveFiles|C:\d\a.wvr?".
  std::map<std::string, std::string> written;
  service_.SetHandler(FakeSystemService::kWriteSetting, [&](const FakeCall& call) -> intptr_t {
    written[std::string(call.Arg<const char*>(0)) + "|" + call.Arg<const char*>(1)] = call.Arg<const char*>(3);
    return TRUE;
  });
  std::string savedTo;  // the name passed lives only during the call
  // The handler only notes the name and reports success. It writes no file, so a file found under
  // that name afterwards was made by AutoSaveDocument itself.
  instance_.SetHandler(FakeEngineInstance::kSaveCopy, [&](const FakeCall& call) -> intptr_t {
    savedTo = call.Arg<const char*>(0);
    return 0;
  });
  HWND view0 = windows_.views[0];
  ASSERT_EQ(AutoSaveDocument(view0), 0);
  char name[300];
  // The number after the "?" is the view's window handle in decimal, so the entry's name depends
  // on the view as well as on the path.
  snprintf(name, sizeof name, "AutoSaveFiles|C:\\d\\a.wvr?%d", static_cast<int>(reinterpret_cast<intptr_t>(view0)));
  // Checked before the lookup, because operator[] would insert an empty text for a missing key and
  // hide the real failure.
  ASSERT_EQ(written.count(name), 1u);
  const std::string copy = written[name];
  EXPECT_NE(copy.find("tqa"), std::string::npos);
  ASSERT_EQ(instance_.CallCount(FakeEngineInstance::kSaveCopy), 1);
  // The setting and the engine must get the same path, since the entry is what leads the next
  // start to the copy.
  EXPECT_EQ(savedTo, copy);
  // The file made for the name stays until the copy is written into it: no other program can
  // take the name meanwhile.
  EXPECT_NE(GetFileAttributesA(copy.c_str()), INVALID_FILE_ATTRIBUTES);
  DeleteFileA(copy.c_str());
}

TEST_F(TestRunTest, SavingStampsOnlyTheTimeOfTheLastChange) {
  std::vector<std::string> texts;
  std::vector<int> setFields;
  // The engine receives an array of VENDOR_FIELD_COUNT text pointers, in which null marks a field
  // that is not passed. The lists are cleared first, so they describe the last call only, and the
  // texts are copied.
  instance_.SetHandler(FakeEngineInstance::kSetVendorData, [&](const FakeCall& call) -> intptr_t {
    const char* const* record = call.Arg<const char* const*>(0);
    texts.clear();
    setFields.clear();
    for (int field = 0; field < VENDOR_FIELD_COUNT; ++field)
      if (record[field]) {
        setFields.push_back(field);
        texts.emplace_back(record[field]);
      }
    return 0;
  });
  char folder[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, folder);
  const std::string path = std::string(folder) + "stamp.wvr";
  ASSERT_TRUE(SaveDiagram(FirstDocumentRecord(), path.c_str()));
  // The handler collects the fields in ascending order, so texts[0] is the date and texts[1] the
  // time. Any further field that was set would make the list longer and fail here.
  EXPECT_EQ(setFields, (std::vector<int>{VENDOR_CHANGEDATE, VENDOR_CHANGETIME}));
  ASSERT_EQ(texts.size(), 2u);
  // Replaces each digit by 9 so that the check does not depend on the clock: "14:05:09" becomes
  // "99:99:99", while separators and leading zeros still count.
  auto shapeOf = [](const std::string& text) {
    std::string shape;
    for (char c : text)
      shape.push_back(isdigit(static_cast<unsigned char>(c)) ? '9' : c);
    return shape;
  };
  EXPECT_EQ(shapeOf(texts[0]), "99.99.9999");
  EXPECT_EQ(shapeOf(texts[1]), "99:99:99");
  // The stamp goes into the diagram before it is written.
  std::vector<int> order;
  // Picks the two calls of interest out of the log in the order they were made. Comparing the
  // whole list also shows that each was made exactly once.
  for (const FakeCall& call : log_.Calls())
    if (call.slot == FakeEngineInstance::kSetVendorData || call.slot == FakeEngineInstance::kSave)
      order.push_back(call.slot);
  EXPECT_EQ(order, (std::vector<int>{FakeEngineInstance::kSetVendorData, FakeEngineInstance::kSave}));
}

}  // namespace
