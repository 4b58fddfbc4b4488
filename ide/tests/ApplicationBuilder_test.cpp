// The application builder against a small stub of its own (one marker, one run of 512 bytes
// of 0xFF, padding) and a recording engine instance: the patched marker, the icon painted
// from the symbol, the failures that leave no target, and the byte search.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "testing/framework/FakeEngine.h"
#include "testing/framework/FileContents.h"
#include "base/Handles.h"
#include "ide/builders/ApplicationBuilder.h"

namespace {

using tolq::testing::FakeEngineInstance;
using tolq::testing::FileExists;
using tolq::testing::ReadBytes;
using tolq::testing::WriteBytes;

// The size fits the eight digits the marker has for it, so the patched marker must end in
// 00053248. The marker at 4000 and the run at 20000 lie apart, so a test can tell which patch went
// to which place.
constexpr size_t kStubSize = 53248;
constexpr size_t kMarkerAt = 4000;
constexpr size_t kRunAt = 20000;
// Bit 0 is clear here, so a builder that sets it for the write and takes it back shows 0x41 during
// the write and 0x40 afterwards.
constexpr int kRootFlags = 0x40;
constexpr int kSymbolSize = 32;
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);

enum class StubShape { kComplete, kNoMarker, kNoRun, kShorterThanMarker };

// Each shape lacks one thing the builder has to find. The 0x11 filler occurs neither in the marker
// nor in the 0xFF run, so each search has one place to hit.
std::vector<unsigned char> MakeStub(StubShape shape) {
  // The first ten bytes of the real marker: a search that does not compare lengths first would run
  // past the end of the stub.
  if (shape == StubShape::kShorterThanMarker)
    return std::vector<unsigned char>(kUnpatchedStubMarker, kUnpatchedStubMarker + 10);
  std::vector<unsigned char> stub(kStubSize, 0x11);
  // sizeof copies the terminating zero too, which the first test looks for behind the patched
  // digits.
  if (shape != StubShape::kNoMarker)
    std::memcpy(stub.data() + kMarkerAt, kUnpatchedStubMarker, sizeof kUnpatchedStubMarker);
  if (shape != StubShape::kNoRun)
    std::memset(stub.data() + kRunAt, 0xFF, kIconPixelRunSize);
  return stub;
}

class ApplicationBuilder : public ::testing::Test {
 protected:
  // Wires the records the builder walks: document to engine instance, instance to info record,
  // info to root node, root to descriptor and symbol. All are members of the fixture, so the raw
  // pointers hold for the whole test.
  void SetUp() override {
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    // The process id keeps test processes that run at the same time from sharing files.
    const std::string base = std::string(temp) + "tolq-builder-" + std::to_string(GetCurrentProcessId());
    stub_ = base + ".stu";
    target_ = base + ".exe";
    WriteBytes(stub_, MakeStub(StubShape::kComplete));
    descriptor_.flags = kRootFlags;
    root_.descriptor = &descriptor_;
    root_.symbol = &symbol_;
    info_.root = &root_;
    instance_.SetResultPtr(FakeEngineInstance::kGetInfo, &info_);
    document_.instance = &instance_;
    // One red pixel in the top left corner makes both the row order and the order of pixels within
    // a byte visible in the icon run.
    PaintSymbol([](int x, int y) { return x == 0 && y == 0 ? kRed : kWhite; });
  }
  void TearDown() override {
    // DeleteFile refuses a read-only file, and one test leaves the target that way.
    SetFileAttributesA(target_.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileA(target_.c_str());
    DeleteFileA(stub_.c_str());
    if (symbol_.bitmap)
      DeleteObject(symbol_.bitmap);
  }

  template <class Colour>
  void PaintSymbol(Colour colourAt) {
    // SetUp has already painted one bitmap, so painting again must free it first.
    if (symbol_.bitmap)
      DeleteObject(symbol_.bitmap);
    tolq::WindowDc screen(nullptr);
    // Made from the screen's context because a fresh memory context holds a monochrome bitmap, and
    // a bitmap compatible with that would lose the colours.
    symbol_.bitmap = CreateCompatibleBitmap(screen.get(), kSymbolSize, kSymbolSize);
    symbol_.width = symbol_.height = kSymbolSize;
    tolq::UniqueMemoryDc dc(CreateCompatibleDC(screen.get()));
    // Declared after dc, so it is destroyed before the context it refers to.
    tolq::SelectedObject selected(dc.get(), symbol_.bitmap);
    for (int y = 0; y < kSymbolSize; ++y)
      for (int x = 0; x < kSymbolSize; ++x)
        SetPixel(dc.get(), x, y, colourAt(x, y));
  }

  std::string stub_;
  std::string target_;
  TypeDescriptor descriptor_{};
  SymbolRecord symbol_{};
  ComponentNode root_{};
  InfoRecord info_{};
  FakeEngineInstance instance_;
  DocumentRecord document_{};
};

TEST_F(ApplicationBuilder, PatchesTheMarkerWithTheStubSizeAndHasTheEngineAppendBehindIt) {
  size_t sizeAtWrite = 0;
  int flagsAtWrite = 0;
  // The file is measured inside the engine call, the one moment that shows what the builder had
  // prepared and which root flags were set while the engine wrote.
  instance_.SetHandler(FakeEngineInstance::kWriteToFile, [&](const tolq::testing::FakeCall& call) -> intptr_t {
    sizeAtWrite = ReadBytes(call.Arg<const char*>(0)).size();
    flagsAtWrite = descriptor_.flags;
    return ENGINE_OK;
  });
  ASSERT_EQ(BuildApplicationFromStub(stub_, target_.c_str(), &document_), 1);
  const std::vector<unsigned char> built = ReadBytes(target_);
  // The recording engine appends nothing, so the finished program is exactly as long as the stub.
  ASSERT_EQ(built.size(), kStubSize);
  EXPECT_EQ(std::string(built.begin() + kMarkerAt, built.begin() + kMarkerAt + kStubMarkerSize),
            "YYYSORVAYYYSORVA00053248");
  EXPECT_EQ(built[kMarkerAt + kStubMarkerSize], 0);  // the marker's own terminator stays
  // The engine writes into the prepared stub, which ends where the application data begins.
  EXPECT_EQ(sizeAtWrite, kStubSize);
  // Asserted first because the next line dereferences the recorded call.
  ASSERT_NE(instance_.LastCall(FakeEngineInstance::kWriteToFile), nullptr);
  EXPECT_EQ(instance_.LastCall(FakeEngineInstance::kWriteToFile)->args[1], 0);
  EXPECT_EQ(flagsAtWrite, kRootFlags | 1);
  EXPECT_EQ(descriptor_.flags, kRootFlags);
}

TEST_F(ApplicationBuilder, PaintsTheSymbolIntoTheIconRunTopRowLast) {
  ASSERT_EQ(BuildApplicationFromStub(stub_, target_.c_str(), &document_), 1);
  const std::vector<unsigned char> built = ReadBytes(target_);
  ASSERT_EQ(built.size(), kStubSize);
  // The run holds 32 rows of 16 bytes, two pixels to a byte with the left one in the high half.
  // The rows are stored bottom up, so the top row starts at 31 * 16 = 496. Its first byte is red
  // (9) beside white (15), hence 0x9F; the other bytes are white on white, 0xFF.
  for (size_t i = 0; i < kIconPixelRunSize; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(built[kRunAt + i], i == 496 ? 0x9F : 0xFF);
  }
}

TEST_F(ApplicationBuilder, ColoursMatchTheNearestIconColour) {
  struct Case {
    COLORREF colour;
    UINT index;
  };
  // RGB(250, 5, 5) is the inexact case: it must fall to the red at index 9. Indices 9 and 15 are
  // the two halves of the 0x9F byte in the painting test.
  const Case cases[] = {{RGB(0, 0, 0), 0},        {RGB(192, 192, 192), 7}, {RGB(128, 128, 128), 8},
                        {RGB(255, 0, 0), 9},      {RGB(250, 5, 5), 9},     {RGB(0, 0, 128), 4},
                        {RGB(255, 255, 255), 15}, {RGB(0, 255, 255), 14}};
  tolq::UniqueGdiObject palette(CreateIconPalette());
  ASSERT_TRUE(palette);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    EXPECT_EQ(GetNearestPaletteIndex(static_cast<HPALETTE>(palette.get()), c.colour), c.index);
  }
}

TEST_F(ApplicationBuilder, FailuresLeaveNoTargetOrTheOldOneAsItWasAndTheRootFlagsAsTheyWere) {
  struct Case {
    const char* name;
    StubShape stub;
    int engineResult;
    bool symbol;
  };
  const Case cases[] = {
      {"no marker", StubShape::kNoMarker, ENGINE_OK, true},
      {"no 0xFF run", StubShape::kNoRun, ENGINE_OK, true},
      {"stub shorter than the marker", StubShape::kShorterThanMarker, ENGINE_OK, true},
      {"engine write fails", StubShape::kComplete, ENGINE_E_FILE, true},
      {"no symbol", StubShape::kComplete, ENGINE_OK, false},
  };
  // Differs from a stub in length and in filler, so even a partial overwrite shows.
  const std::vector<unsigned char> old(300, 0x5A);  // a program built before
  for (const Case& c : cases) {
    for (bool oldTarget : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (oldTarget ? ", over an old program" : ""));
      // Clears what the previous round left, so that the round without an old program really
      // starts without a target.
      DeleteFileA(target_.c_str());
      if (oldTarget)
        WriteBytes(target_, old);
      WriteBytes(stub_, MakeStub(c.stub));
      // The scripted result stays until it is set again, which is why the symbol and the engine
      // result are put back after the loop.
      instance_.SetResult(FakeEngineInstance::kWriteToFile, c.engineResult);
      root_.symbol = c.symbol ? &symbol_ : nullptr;
      EXPECT_EQ(BuildApplicationFromStub(stub_, target_.c_str(), &document_), 0);
      if (oldTarget)
        EXPECT_EQ(ReadBytes(target_), old) << "the old program was changed";
      else
        EXPECT_FALSE(FileExists(target_));
      // Matters most when the engine write fails, since bit 0 has to be taken back on that path as
      // well.
      EXPECT_EQ(descriptor_.flags, kRootFlags);
    }
  }
  DeleteFileA(target_.c_str());
  root_.symbol = &symbol_;
  instance_.SetResult(FakeEngineInstance::kWriteToFile, ENGINE_OK);
  // Symbol and engine are in order again, so the absent stub is the one cause left for this
  // failure.
  EXPECT_EQ(BuildApplicationFromStub(stub_ + ".missing", target_.c_str(), &document_), 0);
  EXPECT_FALSE(FileExists(target_));
  EXPECT_EQ(BuildApplication(target_.c_str(), &document_, kBuildDeleteTarget), 0);
}

TEST_F(ApplicationBuilder, AReadOnlyTargetIsRefusedAndKept) {
  const std::vector<unsigned char> old(100, 0x22);
  WriteBytes(target_, old);
  ASSERT_TRUE(SetFileAttributesA(target_.c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(BuildApplicationFromStub(stub_, target_.c_str(), &document_), 0);
  EXPECT_EQ(ReadBytes(target_), old);
  EXPECT_NE(GetFileAttributesA(target_.c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
  // The refusal comes before the engine is asked to write anything.
  EXPECT_EQ(instance_.CallCount(FakeEngineInstance::kWriteToFile), 0);
}

TEST(FindByteSequence, FindsTheFirstWholeOccurrence) {
  const unsigned char buffer[] = {'a', 'b', 'c', 'a', 'b', 'd', 'x'};
  const unsigned char abd[] = {'a', 'b', 'd'};
  const unsigned char dx[] = {'d', 'x'};
  const unsigned char ab[] = {'a', 'b'};
  const unsigned char xy[] = {'x', 'y'};
  struct Case {
    const char* name;
    long length;
    const unsigned char* sequence;
    long sequenceLength;
    long found;  // -1: none
  };
  // For "abd" the search matches "ab" at 0, fails on 'c' and must go on to find the whole sequence
  // at 3. With length 6 the 'x' at index 6 is still in memory but no longer counts, so "dx" is not
  // found.
  const Case cases[] = {
      {"first of two", 7, ab, 2, 0},       {"after a partial match", 7, abd, 3, 3},
      {"at the very end", 7, dx, 2, 5},    {"runs past the end", 7, xy, 2, -1},
      {"cut off by the length", 6, dx, 2, -1}, {"empty buffer", 0, ab, 2, -1},
      {"negative length", -1, ab, 2, -1},  {"empty sequence", 7, ab, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const unsigned char* at = FindByteSequence(buffer, c.length, c.sequence, c.sequenceLength);
    // Turns the returned pointer into an offset, with -1 for null, so one table covers hits and
    // misses.
    EXPECT_EQ(at ? at - buffer : -1, c.found);
  }
}

}  // namespace
