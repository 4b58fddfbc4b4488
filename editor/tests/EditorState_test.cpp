// The editor record in the state of the editor elements: exact bytes, old and damaged
// records, watch keys and the scale guard.
#include <gtest/gtest.h>

#include "EditorTestSupport.h"
#include "ElemObjectUIEdit.h"

using namespace tolq::editor;
using namespace tolq::editor::testing;

namespace {

// Builds state buffers byte by byte, loads them into fresh elements and compares what the elements
// report and write back. StateWith frames the editor records between the head word and the
// sections that a fresh run view saves, so a whole buffer can be compared with SavedState. The
// scale test takes the same way through saving and loading, with InspectableBase giving it direct
// access to the transform object.
class InspectableBase : public CElemObjectUIEditBase {
 public:
  ViewTransform* Object(int view) { return View(view).placement.object; }
};

// The framework's sections of a fresh element, without the head word.
Bytes FrameworkSections() {
  // The run view writes no editor record, so all that follows its 4-byte head word is framework
  // data.
  CElemObjectUIEditRun run;
  const Bytes saved = SavedState(run);
  return Bytes(saved.begin() + 4, saved.end());
}

// Head, the given editor records, then the framework's sections.
Bytes StateWith(const std::vector<Bytes>& records) {
  Bytes out;
  PutWord(out, -1);
  // An empty entry still yields a length word of 0; the saved images of the editing elements end
  // their records with one.
  for (const Bytes& r : records)
    PutRecord(out, r.data(), static_cast<int>(r.size()));
  const Bytes sections = FrameworkSections();
  out.insert(out.end(), sections.begin(), sections.end());
  return out;
}

// A count word, then three words per triple with the pin code first: one triple gives 4 + 12 = 16
// bytes, an empty list the count 0 alone.
Bytes WatchRecord(std::initializer_list<WatchTriple> triples) {
  Bytes out;
  PutWord(out, static_cast<int32_t>(triples.size()));
  for (const WatchTriple& t : triples)
    for (int32_t w : {t.pinCode, t.watchedId, t.watchId})
      PutWord(out, w);
  return out;
}

void Load(CElemObjectUIEditBase& element, const Bytes& state) {
  element.LoadState(state.data(), static_cast<int>(state.size()));
}

TEST(EditorState, OldRecordIsWrittenBackInTheNewVersion) {
  CElemObjectUIEditBase element;
  Load(element, StateWith({RasterRecordBytes("EdVers. 01.0000", -1, 7, 5, 5)}));

  // The stored raster keeps the loaded -1 and 7, while the effective one becomes 1 in both
  // directions although only x is negative.
  EXPECT_EQ(element.Rasters().StoredSymbol().x, -1);
  EXPECT_EQ(element.Rasters().StoredSymbol().y, 7);
  EXPECT_EQ(element.Rasters().EffectiveSymbol().x, 1);
  EXPECT_EQ(element.Rasters().EffectiveSymbol().y, 1);
  EXPECT_EQ(element.Rasters().EffectiveConnection().x, 5);
  EXPECT_TRUE(element.Watches().Entries().empty());

  // Saving writes the stored -1 and 7, not the effective 1 and 1, and adds the watch record that
  // the old state did not have.
  EXPECT_EQ(SavedState(element), StateWith({RasterRecordBytes("EdVers. 01.0001", -1, 7, 5, 5), WatchRecord({}), {}}));
}

TEST(EditorState, NewElementWritesDefaults) {
  CElemObjectUIEdit element;
  EXPECT_EQ(SavedState(element), StateWith({RasterRecordBytes("EdVers. 01.0001", 10, 10, 5, 5), WatchRecord({}), {}}));
}

TEST(EditorState, WatchKeysRoundTripInSignedOrder) {
  CElemObjectUIEditBase element;
  Load(element, StateWith({RasterRecordBytes("EdVers. 01.0001", 20, 20, -3, 4),
                           WatchRecord({{3074, 7, 70}, {2048, -1, 71}, {3072, 0, 72}, {3074, 7, 73}}), {}}));

  const auto& watches = element.Watches().Entries();
  ASSERT_EQ(watches.size(), 3u);
  EXPECT_EQ(watches.at(WatchMap::Key(7, 3074)), 73);  // the repeated key keeps the last value
  EXPECT_EQ(element.Rasters().EffectiveConnection().x, 1);
  EXPECT_EQ(element.Rasters().EffectiveConnection().y, 1);
  // The key is the watched id times 2^32 plus the pin code. Id -1 gives -4294965248, which sorts
  // before the 3072 of id 0; an unsigned comparison would move that triple to the end of the saved
  // record.
  EXPECT_EQ(WatchMap::Key(7, 3074), 7LL * 4294967296LL + 3074);
  EXPECT_EQ(WatchMap::Key(-1, 2048), -4294967296LL + 2048);

  EXPECT_EQ(SavedState(element),
            StateWith({RasterRecordBytes("EdVers. 01.0001", 20, 20, -3, 4),
                       WatchRecord({{2048, -1, 71}, {3072, 0, 72}, {3074, 7, 73}}), {}}));
}

// Records from damaged or foreign files: the element keeps its defaults for what a record
// does not hold in full and never reads past the buffer.
TEST(EditorState, DamagedRecordsKeepDefaults) {
  const Bytes raster = RasterRecordBytes("EdVers. 01.0001", 30, 30, 6, 6);
  // Announces 1000 triples but holds a single further word, so a loop run by the count alone would
  // leave the record.
  Bytes lyingWatch;
  PutWord(lyingWatch, 1000);
  PutWord(lyingWatch, 3072);
  struct Case {
    const char* name;
    Bytes state;
    int symbolX;
    size_t watches;
  };
  const Bytes oneWatch = WatchRecord({{3072, 2, 9}});
  Bytes truncated = StateWith({raster, oneWatch, {}});
  truncated.resize(4 + 4 + 20);   // the raster record's length promises more than follows
  Bytes headOnly;
  PutWord(headOnly, -1);
  // x stays 10 where the raster record is unusable and becomes 30 where only the watch record is
  // damaged, which costs the watches but not the rasters. The 20-byte record holds the text and
  // one raster word, 30, and that word must not be taken over alone.
  const Case cases[] = {
      {"foreign text", StateWith({RasterRecordBytes("EdVers. 01.0002", 30, 30, 6, 6)}), 10, 0},
      {"shorter than the text", StateWith({Bytes(raster.begin(), raster.begin() + 12)}), 10, 0},
      {"text without rasters", StateWith({Bytes(raster.begin(), raster.begin() + 20), WatchRecord({}), {}}), 10, 0},
      {"watch count beyond the record", StateWith({raster, lyingWatch, {}}), 30, 0},
      {"watch record cut in a triple", StateWith({raster, Bytes(oneWatch.begin(), oneWatch.end() - 2), {}}), 30, 0},
      {"truncated buffer", truncated, 10, 0},
      {"head only", headOnly, 10, 0},
      {"empty buffer", Bytes{}, 10, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CElemObjectUIEditBase element;
    Load(element, c.state);
    EXPECT_EQ(element.Rasters().StoredSymbol().x, c.symbolX);
    EXPECT_EQ(element.Rasters().EffectiveSymbol().x, c.symbolX);
    EXPECT_EQ(element.Watches().Entries().size(), c.watches);
  }
}

TEST(EditorState, RunViewPassesOverTheEditorRecord) {
  CElemObjectUIEditRun run;
  const Bytes state = StateWith({RasterRecordBytes("EdVers. 01.0000", 1, 2, 3, 4)});
  run.LoadState(state.data(), static_cast<int>(state.size()));
  Bytes expected;
  PutWord(expected, -1);
  // Equal sections show that the framework's data was found behind the record, which is itself
  // dropped on saving.
  const Bytes sections = FrameworkSections();
  expected.insert(expected.end(), sections.begin(), sections.end());
  EXPECT_EQ(SavedState(run), expected);
}

TEST(EditorState, ScaleGuardResetsRunawayScales) {
  struct Case {
    double x;
    double y;
    double expectX;
    double expectY;
  };
  // 1e8 is kept and 2e8 is not, and -2e8 shows that the size counts and not the sign.
  const Case cases[] = {{2e8, 1.0, 1.0, 1.0}, {1.0, -2e8, 1.0, 1.0}, {1e8, 3.0, 1e8, 3.0}, {2.0, 0.5, 2.0, 0.5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    InspectableBase saved;
    saved.Object(SHELL_VIEW)->type = TRANSFORM_SCALE;
    saved.Object(SHELL_VIEW)->m[0][0] = c.x;
    saved.Object(SHELL_VIEW)->m[1][1] = c.y;
    const Bytes state = SavedState(saved);
    InspectableBase loaded;
    loaded.LoadState(state.data(), static_cast<int>(state.size()));
    EXPECT_EQ(loaded.Object(SHELL_VIEW)->m[0][0], c.expectX);
    EXPECT_EQ(loaded.Object(SHELL_VIEW)->m[1][1], c.expectY);
  }
}

}  // namespace
