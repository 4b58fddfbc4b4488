// The run time's decisions that need no window: the hand-off record of the stub, the start
// parameters, what a load code means to the user, the marker's offset digits, and the run
// timer that drives running diagrams.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>

#include "engine/include/CycleResult.h"
#include "testing/framework/FakeEngine.h"
#include "base/Handles.h"
#include "RuntimeHost.h"
#include "StubInfo.h"
#include "ide/core/AttachDiagram.h"
#include "ide/core/DocumentRecord.h"

namespace {

using namespace tolq::rt;

// Builds a record from cleared memory, so each field not set here is zero. The default offset,
// 53248, agrees with the digits at the end of the marker text.
StubInfoRecord Record(int32_t size, const char* version, int32_t mode = kStubModeApplication,
                      int32_t offset = 53248) {
  StubInfoRecord record{};
  record.size = size;
  record.dataOffset = offset;
  // Copies the 24 characters without a terminator; the cleared byte behind them ends the text.
  std::memcpy(record.marker, "YYYSORVAYYYSORVA00053248", kStubMarkerLength);
  std::strncpy(record.version, version, sizeof record.version - 1);  // the record was cleared: it stays terminated
  record.mode = mode;
  return record;
}

// The tests share one process-wide run-time state. Resetting it on both sides lets a test rely on
// the starting values, such as offset 0 or the default title.
class RuntimeLogic : public ::testing::Test {
 protected:
  void SetUp() override { ResetRuntimeState(); }
  void TearDown() override { ResetRuntimeState(); }
};

TEST_F(RuntimeLogic, StubInfoRecordsAreJudgedBySizeAndVersionNumber) {
  struct Case {
    const char* name;
    int32_t size;
    const char* version;
    int32_t mode;
    int accepted;
    // Only the full layout hands over its mode: the first row passes kStubModeEmbedded in a short
    // record and still expects kStubModeApplication.
    int32_t modeAfter;
    // A user is counted only for the full layout, whether the version is accepted or refused.
    int32_t usersAfter;
  };
  const Case cases[] = {
      {"short layout, no version check", kStubInfoWithoutVersion, "Version 9.9", kStubModeEmbedded, 1,
       kStubModeApplication, 0},
      {"same version", kStubInfoWithVersion, "Version 1.0", kStubModeApplication, 1, kStubModeApplication, 0},
      {"older version", kStubInfoWithVersion, "Version 0.9", kStubModeApplication, 1, kStubModeApplication, 0},
      {"newer minor", kStubInfoWithVersion, "Version 1.1", kStubModeApplication, 0, kStubModeApplication, 0},
      {"newer by number, not by bytes", kStubInfoWithVersion, "Version 10.0", kStubModeApplication, 0,
       kStubModeApplication, 0},
      {"full layout", kStubInfoWithMode, "Version 1.0", kStubModeApplication, 1, kStubModeApplication, 1},
      {"full layout refused still counts", kStubInfoWithMode, "Version 1.1", kStubModeEmbedded, 0, kStubModeEmbedded,
       1},
      {"no version number", kStubInfoWithVersion, "Release", kStubModeApplication, 0, kStubModeApplication, 0},
      {"unknown size", 40, "Version 1.0", kStubModeApplication, 0, kStubModeApplication, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row needs a fresh state: the refused full layout leaves the embedded mode and one user
    // behind, while the row after it expects the application mode and none.
    ResetRuntimeState();
    const StubInfoRecord record = Record(c.size, c.version, c.mode);
    EXPECT_EQ(CheckStubInfo(&record), c.accepted);
    EXPECT_EQ(Runtime().mode, c.modeAfter);
    EXPECT_EQ(Runtime().users, c.usersAfter);
    // Offset and marker are kept before the size is judged, also when refused.
    EXPECT_EQ(Runtime().dataOffset, 53248);
    EXPECT_STREQ(Runtime().marker, "YYYSORVAYYYSORVA00053248");
  }
}

TEST_F(RuntimeLogic, NullAndUnterminatedStubInfoAreRefused) {
  EXPECT_EQ(CheckStubInfo(nullptr), 0);
  EXPECT_EQ(Runtime().dataOffset, 0);
  StubInfoRecord record = Record(kStubInfoWithVersion, "");
  // Overwrites the terminator as well, so the field holds no zero at which reading the version
  // could stop.
  std::memset(record.version, '1', sizeof record.version);
  EXPECT_EQ(CheckStubInfo(&record), 0);
  // The short layout skips the version check, so the empty version cannot cause a refusal and the
  // marker is tested alone.
  StubInfoRecord marker = Record(kStubInfoWithoutVersion, "");
  std::memset(marker.marker, 'Z', sizeof marker.marker);  // no terminator: cut to 24 characters
  EXPECT_EQ(CheckStubInfo(&marker), 1);
  EXPECT_EQ(std::strlen(Runtime().marker), static_cast<size_t>(kStubMarkerLength));
}

TEST_F(RuntimeLogic, StartParametersOfTypesOneToFiveAreTaken) {
  EXPECT_EQ(Runtime().title, "Tolq RTSYS V1.0");
  const int32_t runMode = kRunModeApplication;
  const int32_t offset = 4096;
  struct Case {
    DispatcherParameter parameter;
    int result;
  };
  // Type 6 lies just past the known types and gives 0. The null file name comes last on purpose:
  // it is accepted, yet the title must still be "Titel" after the loop.
  const Case cases[] = {
      {{kParamRunMode, &runMode}, 1},       {{kParamFileName, "Titel"}, 1},
      {{kParamStartArg, &offset}, 1},       {{kParamStubMarker, "YYYSORVAYYYSORVA00004096"}, 1},
      {{kParamIgnored, &offset}, 1},        {{6, &offset}, 0},
      {{kParamFileName, nullptr}, 1},
  };
  // There is no reset between rows: the parameters add up in one state, which the checks after the
  // loop read.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.parameter.type);
    EXPECT_EQ(RuntimeDispatcher().SetParameter(&c.parameter), c.result);
  }
  // A null parameter counts as accepted, unlike a null stub record, which CheckStubInfo refuses
  // with 0.
  EXPECT_EQ(RuntimeDispatcher().SetParameter(nullptr), 1);
  EXPECT_EQ(RuntimeDispatcher().RunMode(), kRunModeApplication);
  EXPECT_EQ(Runtime().title, "Titel");
  EXPECT_EQ(Runtime().startArgument, offset);
  EXPECT_STREQ(Runtime().marker, "YYYSORVAYYYSORVA00004096");
}

TEST_F(RuntimeLogic, LoadCodesDecideWhetherTheApplicationRuns) {
  struct Case {
    int engineCode;
    LoadReaction reaction;
  };
  const Case cases[] = {
      {ENGINE_OK, LoadReaction::kRun},
      {ENGINE_E_FILE, LoadReaction::kFileMissing},
      {ENGINE_E_KEY, LoadReaction::kInsertOnly},
      {ENGINE_E_FORMAT, LoadReaction::kLoadFailed},
      {ENGINE_E_NEWER, LoadReaction::kLoadFailed},
      {ENGINE_E_LIBRARY, LoadReaction::kLoadFailed},
      {ENGINE_E_OUTOFMEMORY, LoadReaction::kLoadFailed},
      {ENGINE_E_INTERNAL, LoadReaction::kLoadFailed},
      {99, LoadReaction::kLoadFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.engineCode);
    // Runs both steps in a row, from engine code to load code to reaction. The unknown code 99
    // must end as a failed load, not as a run.
    EXPECT_EQ(ReactionToLoadCode(MapOpenCode(c.engineCode)), c.reaction);
  }
}

TEST_F(RuntimeLogic, TheMarkerDigitsGiveTheDataOffset) {
  struct Case {
    const char* marker;
    int32_t offset;
  };
  // The number starts after the 16 letters and ends at the first character that is no digit:
  // "0012x456" gives 12, and "-0000001" gives 0 because the sign already ends it.
  const Case cases[] = {
      {"YYYSORVAYYYSORVA00053248", 53248}, {"ZZZSORVAZZZSORVA00000000", 0},
      {"YYYSORVAYYYSORVA0012x456", 12},    {"YYYSORVAYYYSORVA99999999", 99999999},
      {"YYYSORVAYYYSORVA-0000001", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.marker);
    EXPECT_EQ(StubMarkerOffset(c.marker), c.offset);
  }
}

// The run timer is set once however often a run starts; at its tick it drives every running
// diagram and stops itself when none runs, or when the running ones have nothing for cycles.
TEST_F(RuntimeLogic, TheRunTimerDrivesRunningDiagramsAndStopsWhenNoneRuns) {
  struct Case {
    const char* name;
    bool listed;
    int32_t running;
    bool timerKept;
    int cycles;
    int cycleResult = ENGINE_OK;
  };
  const Case cases[] = {
      {"no document", false, 0, false, 0},
      {"a halted document", true, 0, false, 0},
      {"a running document", true, 1, true, 1},
      {"a running document without cycle work", true, 1, false, 1, ENGINE_S_NOCYCLEWORK},
  };
  // A window that is never shown, needed only as the owner of the timer; all rows share it.
  tolq::UniqueWindow frame(CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr));
  ASSERT_TRUE(frame);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetRuntimeState();
    ResetDocumentList();
    tolq::testing::FakeEngineInstance instance;
    // The handler holds the row by reference, which is sound because the fake instance lives no
    // longer than the loop pass.
    instance.SetHandler(tolq::testing::FakeEngineInstance::kProcessCycle,
                        [&](const tolq::testing::FakeCall&) -> intptr_t { return c.cycleResult; });
    DocumentRecord* record = NewDocumentRecord(nullptr, nullptr, nullptr, "run.wvr");
    record->instance = &instance;
    record->running = c.running;
    // In the first row the record exists but stays out of the list, so the tick finds no document.
    if (c.listed)
      LinkDocumentRecord(record);
    StartRuntimeRun(frame.get());
    const UINT_PTR timer = Runtime().runTimer;
    EXPECT_NE(timer, 0u);
    StartRuntimeRun(frame.get());
    EXPECT_EQ(Runtime().runTimer, timer);
    // The tick is called directly. The test runs no message loop, so no real timer message adds a
    // cycle and the count is exact.
    RuntimeDispatcher().OnTimer(timer, frame.get(), kSourceFrame);
    EXPECT_EQ(Runtime().runTimer != 0, c.timerKept);
    // The last row still expects one call: only the result of that cycle tells that there is no
    // work, and then the timer stops.
    EXPECT_EQ(instance.CallCount(tolq::testing::FakeEngineInstance::kProcessCycle), c.cycles);
    // A timer still set can be killed once more; a stopped one cannot.
    EXPECT_EQ(KillTimer(frame.get(), timer) != FALSE, c.timerKept);
    if (c.listed)
      UnlinkDocumentRecord(record);
    // The fake instance is a local object of this loop pass, so the record must let go of it
    // before it is freed.
    record->instance = nullptr;
    FreeDocumentRecord(record);
  }
  // The fixture calls only ResetRuntimeState, so the document list is emptied here for the tests
  // that follow.
  ResetDocumentList();
}

}  // namespace
