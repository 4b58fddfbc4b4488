// Exporting views as enhanced or placeable metafiles.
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
#include "testing/framework/FileBoxDriver.h"
#include "base/Handles.h"
#include "testing/framework/HostWindow.h"
#include "testing/framework/MessageBoxCapture.h"
#include "testing/framework/TempFolder.h"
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

using EnhancedMetafile = tolq::UniqueHandle<tolq::handle_traits::Simple<HENHMETAFILE, DeleteEnhMetaFile>>;

// The diagram draws a rectangle into every picture it is asked to paint and notes the clip
// rectangle it was given.
void DrawIntoEveryPaint(FakeEngineInstance& instance, RECT& drawnClip) {
  // The handler keeps a reference to the caller's rectangle and stays on the instance after this
  // function returns, so that rectangle has to live as long as views may still be painted.
  instance.SetHandler(FakeEngineInstance::kSendGuiMessage, [&drawnClip](const FakeCall& call) -> intptr_t {
    const GUIMESSAGE* message = call.Arg<GUIMESSAGE*>(0);
    // Messages other than a paint are answered with 0 and leave the noted rectangle as it was.
    if (message->Message != GUIMSG_PAINT)
      return 0;
    // The paint data arrives behind an untyped pointer. This local struct reads its clip and
    // device context, so their order and types must match what the sender lays out.
    struct Paint {
      RECT clip;
      HDC dc;
    };
    const auto* paint = static_cast<const Paint*>(message->vpParam);
    drawnClip = paint->clip;
    // The rectangle is placed relative to the clip's corner, so it falls inside a region as well
    // as inside a whole view: for a clip starting at (100, 50) it spans (110, 60) to (160, 90).
    Rectangle(paint->dc, paint->clip.left + 10, paint->clip.top + 10, paint->clip.left + 60, paint->clip.top + 40);
    return 0;
  });
}

TEST_F(TestRunTest, ViewsAreExportedAsEnhancedOrPlaceableMetafiles) {
  RECT drawnClip{};
  DrawIntoEveryPaint(instance_, drawnClip);
  char folder[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, folder);
  const std::string emf = std::string(folder) + "export.emf";
  const std::string wmf = std::string(folder) + "export.wmf";
  // A file left by an earlier run could be loaded below as if this export had written it.
  DeleteFileA(emf.c_str());
  DeleteFileA(wmf.c_str());

  // The whole view into an enhanced metafile.
  ASSERT_TRUE(ExportView(windows_.views[1], emf.c_str(), true, nullptr));
  const DocumentRecord* record = FirstDocumentRecord();
  // With no region given, the clip must reach the scroll extents in both directions, not just the
  // part that fits the window.
  EXPECT_EQ(drawnClip.right, record->horizontal[record->activeView].extent);
  EXPECT_EQ(drawnClip.bottom, record->vertical[record->activeView].extent);
  EnhancedMetafile loaded(GetEnhMetaFileA(emf.c_str()));
  ASSERT_TRUE(loaded);
  ENHMETAHEADER header{};
  GetEnhMetaFileHeader(loaded.get(), sizeof header, &header);
  // The header and the end mark count as records themselves, so more than three means that
  // something was recorded between them.
  EXPECT_GT(header.nRecords, 3u);

  // A region into a placeable Windows metafile: the header's words cancel out.
  RECT region{100, 50, 300, 150};
  ASSERT_TRUE(ExportView(windows_.views[0], wmf.c_str(), false, &region));
  // The region reaches the diagram in the view's own coordinates; it is not moved to the origin.
  EXPECT_TRUE(EqualRect(&drawnClip, &region));
  std::FILE* in = std::fopen(wmf.c_str(), "rb");
  ASSERT_NE(in, nullptr);
  // The placeable header is 22 bytes long, read here as eleven 16-bit words.
  uint16_t words[11] = {};
  const size_t read = std::fread(words, sizeof words[0], 11, in);
  std::fseek(in, 0, SEEK_END);
  const long size = std::ftell(in);
  std::fclose(in);
  // Checked only after the stream is closed, because a failing ASSERT leaves the function at once.
  ASSERT_EQ(read, 11u);
  // The 32-bit key is stored low word first, so the second word supplies the upper half.
  EXPECT_EQ(words[0] | (words[1] << 16), static_cast<int>(kPlaceableKey));
  // The last word is the XOR of the ten before it, so XOR over all eleven gives 0. A header of
  // zeros would pass this too, but the key check above rules that out.
  uint16_t sum = 0;
  for (uint16_t word : words)
    sum ^= word;
  EXPECT_EQ(sum, 0);
  // 22 is the eleven words read above and 18 the size of a Windows metafile's own header, so a
  // file of exactly 40 bytes would hold no records.
  EXPECT_GT(size, 22 + 18);  // header, then a metafile with records
  DeleteFileA(emf.c_str());
  DeleteFileA(wmf.c_str());

  // A window of no document exports nothing.
  EXPECT_FALSE(ExportView(parent_.hwnd(), emf.c_str(), true, nullptr));
}

// While the diagram paints a region into the metafile, the view stands scrolled to the
// region's corner; afterwards it is where it was.
TEST_F(TestRunTest, ExportingARegionLeavesTheViewWhereItWas) {
  DocumentRecord* record = FirstDocumentRecord();
  const int view = record->activeView;
  // 40 and 20 differ from the region's corner (100, 50) and from zero, so a view that was not
  // scrolled, not put back, or put back to the origin shows up below.
  record->horizontal[view].position = 40;
  record->vertical[view].position = 20;
  // If no paint message arrives, these values stay and the comparisons with 100 and 50 fail.
  POINT whilePainting{-1, -1};
  // The scroll position has to be noted during the paint, since the export has already put it back
  // when it returns. This handler draws nothing itself.
  instance_.SetHandler(FakeEngineInstance::kSendGuiMessage, [&](const FakeCall& call) -> intptr_t {
    if (call.Arg<GUIMESSAGE*>(0)->Message == GUIMSG_PAINT)
      whilePainting = POINT{record->horizontal[view].position, record->vertical[view].position};
    return 0;
  });
  char folder[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, folder);
  const std::string emf = std::string(folder) + "region.emf";
  RECT region{100, 50, 300, 150};
  ASSERT_TRUE(ExportView(windows_.views[0], emf.c_str(), true, &region));
  EXPECT_EQ(whilePainting.x, 100);
  EXPECT_EQ(whilePainting.y, 50);
  EXPECT_EQ(record->horizontal[view].position, 40);
  EXPECT_EQ(record->vertical[view].position, 20);
  tolq::UniqueHandle<tolq::handle_traits::Simple<HENHMETAFILE, DeleteEnhMetaFile>> loaded(GetEnhMetaFileA(emf.c_str()));
  ASSERT_TRUE(loaded);
  ENHMETAHEADER header{};
  GetEnhMetaFileHeader(loaded.get(), sizeof header, &header);
  // The region is 200 units wide, so the recorded bounds may span 200 at most. Only the width is
  // compared.
  EXPECT_LE(header.rclBounds.right - header.rclBounds.left, region.right - region.left)
      << "the picture stays within the region";
  DeleteFileA(emf.c_str());
}

// "E&xportieren ..." of the file menu: the whole current view of the current document goes
// into the metafile the user names in the export box.
TEST_F(TestRunTest, ExportCommandWritesTheWholeCurrentViewIntoTheChosenFile) {
  RECT drawnClip{};
  DrawIntoEveryPaint(instance_, drawnClip);
  const TempFolder folder;
  FakeSettings settings(service_);
  // The box is answered with a bare file name, and the file is expected in this folder.
  settings.SetText("", "ExportDir", folder.Path() + "\\");
  {
    // The driver must exist before the command is sent, because the box opens and is answered
    // while Command is still running.
    FileBoxDriver box("bild.emf");
    EXPECT_EQ(Command(IDC_EXPORT), kDefaultProcessing);
    ASSERT_TRUE(box.Answered()) << "no export box appeared";
    EXPECT_EQ(box.Seen().title, "Wevra exportieren als");
  }
  EnhancedMetafile written(GetEnhMetaFileA(folder.Path("bild.emf").c_str()));
  ASSERT_TRUE(written) << "no enhanced metafile written";
  ENHMETAHEADER header{};
  GetEnhMetaFileHeader(written.get(), sizeof header, &header);
  EXPECT_GT(header.nRecords, 3u);
  const DocumentRecord* record = FirstDocumentRecord();
  EXPECT_EQ(drawnClip.right, record->horizontal[record->activeView].extent) << "the whole view, no region";
  EXPECT_EQ(drawnClip.bottom, record->vertical[record->activeView].extent);
}

TEST(PlaceableHeader, ChecksumCancelsTheWordsBeforeIt) {
  // The negative edge shows that the sign survives the narrowing to 16 bits: -3 is stored as the
  // word 0xFFFD.
  const RECTL bounds{-3, 4, 500, 700};
  const PlaceableMetafileHeader header = MakePlaceableHeader(bounds, 96);
  EXPECT_EQ(header.left, -3);
  EXPECT_EQ(header.bottom, 700);
  EXPECT_EQ(header.unitsPerInch, 96);
  uint16_t words[11];
  // Copying the first 22 bytes as words relies on the header's fields lying in file order without
  // gaps between them.
  memcpy(words, &header, sizeof words);
  uint16_t sum = 0;
  for (uint16_t word : words)
    sum ^= word;
  EXPECT_EQ(sum, 0);
}

}  // namespace
