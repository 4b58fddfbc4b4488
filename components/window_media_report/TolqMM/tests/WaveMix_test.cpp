// The mixers' arithmetic on sources made in memory and in files: the four modes laid out
// frame by frame, a 16-bit mix far larger than one buffer, the sound list with its pauses,
// background and swap, and the sources that fail a mix.
#include <gtest/gtest.h>

#include <cstring>

#include "MMFixture.h"
#include "WaveMix.h"

namespace tolq::mm {
namespace {

using testing::DataOf;
using testing::Ramp8;
using testing::TempFolder;
using testing::Wave8;
using testing::WaveBytes;
using testing::Word;

// Samples of 8-bit PCM are unsigned, so silence is the middle value and not 0.
constexpr int kSilence8 = 128;

// Copies the block while it is locked, so the result outlives the handle. A null block, which is
// how a failed mix shows, gives an empty vector.
std::vector<BYTE> BlockBytes(const UniqueGlobal& block) {
  if (!block)
    return {};
  const auto* bytes = static_cast<const BYTE*>(GlobalLock(block.get()));
  std::vector<BYTE> copy(bytes, bytes + GlobalSize(block.get()));
  GlobalUnlock(block.get());
  return copy;
}

// The stereo output of an 8-bit mix: frames {left, right}.
struct Frames8 {
  // The whole image with its 44-byte head, so it can also be handed to WalkWave.
  std::vector<BYTE> image;
  // Two bytes make a frame, one for each channel.
  size_t Count() const { return DataOf(image).size() / 2; }
  // Frame 3, for example, has its left sample at 44 + 6 = 50 and its right one at 51. The index is
  // not checked, so tests assert Count first.
  int Left(size_t frame) const { return image[44 + 2 * frame]; }
  int Right(size_t frame) const { return image[44 + 2 * frame + 1]; }
};

// The first sound goes to the left channel and the second to the right. Both vectors belong to the
// caller and stay alive for the whole call.
UniqueGlobal MixInMemory(const std::vector<BYTE>& a, const std::vector<BYTE>& b, int mode) {
  return MixTwoSounds(SoundSource::Memory(a.data(), static_cast<uint32_t>(a.size())),
                      SoundSource::Memory(b.data(), static_cast<uint32_t>(b.size())), mode);
}

// With 1000 and 600 samples, the cut mode ends after 600 frames and the others last 1000. The
// second sound then begins at 0, at 1000 - 600 = 400, or centred at 400 / 2 = 200. With 601
// samples the centred start would be 199.5, and 200 is expected.
TEST(WaveMix, ModesLayTheSecondSoundAgainstTheFirst) {
  struct Case {
    uint32_t first, second;
    int mode;
    uint32_t frames;
    uint32_t secondStart;  // the frame where the right channel's sound begins
  } cases[] = {
      {1000, 600, kMixCut, 600, 0},       {1000, 600, kMixFromStart, 1000, 0}, {1000, 600, kMixToEnd, 1000, 400},
      {1000, 600, kMixCentred, 1000, 200}, {1000, 601, kMixCentred, 1000, 200}, {600, 1000, kMixCut, 600, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.first << " and " << c.second << " samples, mode " << c.mode);
    const std::vector<BYTE> a = Wave8(c.first, 8000, 0), b = Wave8(c.second, 8000, 100);
    const Frames8 out{BlockBytes(MixInMemory(a, b, c.mode))};
    ASSERT_EQ(out.Count(), c.frames);
    // A second sound longer than the output is cut: with 600 and 1000 samples in cut mode, only
    // its first 600 are expected.
    const uint32_t secondFrames = std::min(c.second, c.frames);
    for (uint32_t f = 0; f < c.frames; ++f) {
      ASSERT_EQ(out.Left(f), f < c.first ? a[44 + f] : kSilence8) << f;
      // The comparison with secondStart must come first: the numbers are unsigned, and f -
      // secondStart would wrap to a huge value before the sound begins.
      const bool inSecond = f >= c.secondStart && f - c.secondStart < secondFrames;
      ASSERT_EQ(out.Right(f), inSecond ? b[44 + f - c.secondStart] : kSilence8) << f;
    }
  }
}

TEST(WaveMix, OutputIsAStereoRiffOfTheSourceFormat) {
  const Frames8 out{BlockBytes(MixInMemory(Wave8(10, 11025), Wave8(10, 11025), kMixCut))};
  WaveLayout layout;
  ASSERT_EQ(WalkWave(MemorySource(out.image.data(), static_cast<uint32_t>(out.image.size())), &layout), WaveCheck::kOk);
  EXPECT_EQ(layout.format.channels, 2);
  EXPECT_EQ(layout.format.samplesPerSec, 11025u);
  // 11025 frames of two one-byte samples make 22050 bytes a second.
  EXPECT_EQ(layout.format.avgBytesPerSec, 22050u);
  EXPECT_EQ(layout.format.blockAlign, 2);
  EXPECT_EQ(layout.format.bitsPerSample, 8);
}

// An unknown mode is not a failure: the result is a head of 44 bytes whose data size, at offset
// 40, is 0. A failed mix would give an image of 0 bytes here.
TEST(WaveMix, ModeOutsideTheTableGivesAnEmptyDataChunk) {
  for (int mode : {-1, 4, 1000}) {
    const std::vector<BYTE> image = BlockBytes(MixInMemory(Wave8(10), Wave8(20), mode));
    ASSERT_EQ(image.size(), 44u) << mode;
    EXPECT_EQ(Word(image, 40), 0u);
  }
}

// Far larger than one 8 KB buffer: the sizes in the head and the last frame are right.
TEST(WaveMix, SixteenBitMixOfTenThousandSamples) {
  TempFolder folder;
  // Sample i of each ramp is 7 * i plus the second argument, cut to 16 bits, so the offsets 3 and
  // -5 tell the two channels apart.
  const std::string a = folder.Write("a.wav", WaveBytes(16, 1, 22050, testing::Ramp16(10000, 3)));
  const std::string b = folder.Write("b.wav", WaveBytes(16, 1, 22050, testing::Ramp16(10000, -5)));
  const std::vector<BYTE> image = BlockBytes(MixTwoSounds(SoundSource::File(a), SoundSource::File(b), kMixCut));
  // 10000 frames of 4 bytes make 40000, and the head adds 44. The RIFF size leaves out the first 8
  // bytes and is therefore 40036.
  ASSERT_EQ(image.size(), 40044u);
  EXPECT_EQ(Word(image, 4), 40036u);
  EXPECT_EQ(Word(image, 40), 40000u);
  int16_t last[2];
  // The last frame, number 9999, starts at byte 40040. It is copied out because the image is a
  // vector of bytes and not of 16-bit samples.
  std::memcpy(last, &image[44 + 9999 * 4], sizeof last);
  // 9999 * 7 + 3 is 69996, which wraps to 4460 as a 16-bit number; the right channel ends at 4452
  // in the same way.
  EXPECT_EQ(last[0], static_cast<int16_t>(9999 * 7 + 3));
  EXPECT_EQ(last[1], static_cast<int16_t>(9999 * 7 - 5));
}

TEST(WaveMix, SourcesThatCannotBeMixedGiveNothing) {
  TempFolder folder;
  const std::vector<BYTE> good = Wave8(50, 8000);
  std::vector<BYTE> shortFormat = good;
  // Offset 16 holds the size of the fmt chunk, and offset 40 below the size of the data.
  testing::PutWord(&shortFormat, 16, 14);
  std::vector<BYTE> dataBeyond = good;
  // Claims 5000 bytes where the image has only 50 samples.
  testing::PutWord(&dataBeyond, 40, 5000);
  struct Case {
    const char* name;
    std::vector<BYTE> second;
  } cases[] = {
      {"another rate", Wave8(50, 11025)},
      {"stereo", WaveBytes(8, 2, 8000, Ramp8(100))},
      {"24 bits", WaveBytes(24, 1, 8000, Ramp8(150))},
      {"16 bits against 8", WaveBytes(16, 1, 8000, Ramp8(100))},
      {"not RIFF", std::vector<BYTE>(100, 'x')},
      {"fmt of 14 bytes", shortFormat},
      {"data beyond the bytes", dataBeyond},
      {"no bytes", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Tried in both orders, since a bad source has to fail the mix from either side.
    EXPECT_FALSE(MixInMemory(good, c.second, kMixFromStart));
    EXPECT_FALSE(MixInMemory(c.second, good, kMixFromStart));
    const std::string path = folder.Write("second.wav", c.second);
    // The same source is now read from a file. 94 is the full size of the good image, 44 bytes of
    // head and 50 samples.
    EXPECT_FALSE(MixTwoSounds(SoundSource::File(path), SoundSource::Memory(good.data(), 94), kMixCut));
  }
  EXPECT_FALSE(MixTwoSounds(SoundSource::File(folder.Path() + "\\fehlt.wav"),
                            SoundSource::Memory(good.data(), static_cast<uint32_t>(good.size())), kMixCut));
}

// A pause of 1000 ms is 22050 frames at this rate, half of it before and half after each sound.
// Between two sounds the halves add up to a full pause, so the total is 11025 + 300 + 22050 + 200
// + 11025 = 44600 frames.
TEST(WaveMix, ListPutsHalfThePauseAroundEverySoundInBothChannels) {
  TempFolder folder;
  const std::vector<BYTE> first = Wave8(300, 22050, 0), second = Wave8(200, 22050, 50);
  const std::vector<std::string> list = {folder.Write("1.wav", first), folder.Write("2.wav", second)};
  const Frames8 out{BlockBytes(MixSoundList(list, "", false, 1000))};
  constexpr uint32_t kHalf = 11025;
  ASSERT_EQ(out.Count(), kHalf + 300 + 2 * kHalf + 200 + kHalf);
  // An ASSERT inside a lambda leaves only the lambda, so the checks that follow still run after a
  // failure here.
  auto expectSilent = [&](size_t from, size_t count) {
    for (size_t f = from; f < from + count; ++f)
      ASSERT_TRUE(out.Left(f) == kSilence8 && out.Right(f) == kSilence8) << f;
  };
  auto expectSound = [&](size_t from, const std::vector<BYTE>& wave) {
    // Runs over the samples behind the 44-byte head and expects the same value in both channels,
    // as there is no background.
    for (size_t i = 0; i + 44 < wave.size(); ++i) {
      ASSERT_EQ(out.Left(from + i), wave[44 + i]) << from + i;
      ASSERT_EQ(out.Right(from + i), wave[44 + i]) << from + i;
    }
  };
  expectSilent(0, kHalf);
  expectSound(kHalf, first);
  expectSilent(kHalf + 300, 2 * kHalf);
  // The second sound starts after three half pauses and the first sound, at 33075 + 300 = 33375.
  expectSound(3 * kHalf + 300, second);
  expectSilent(3 * kHalf + 500, kHalf);
}

// Given a background, the list and the background take one channel each. The list alone sets the
// length: the 100 background samples are played twice in full and then up to sample 49.
TEST(WaveMix, BackgroundRepeatsUnderTheListAndSwapExchangesTheChannels) {
  TempFolder folder;
  const std::vector<BYTE> background = Wave8(100, 8000, 30), sound = Wave8(250, 8000, 0);
  const std::string backgroundPath = folder.Write("bg.wav", background);
  const std::vector<std::string> list = {folder.Write("s.wav", sound)};
  for (bool swap : {false, true}) {
    SCOPED_TRACE(swap ? "swapped" : "list left");
    const Frames8 out{BlockBytes(MixSoundList(list, backgroundPath, swap, 0))};
    ASSERT_EQ(out.Count(), 250u);
    for (size_t f = 0; f < 250; ++f) {
      // Swapping changes only the side on which each sound is looked for; the expected samples
      // stay the same.
      const int listSample = swap ? out.Right(f) : out.Left(f);
      const int backgroundSample = swap ? out.Left(f) : out.Right(f);
      ASSERT_EQ(listSample, sound[44 + f]) << f;
      ASSERT_EQ(backgroundSample, background[44 + f % 100]) << f;
    }
  }
}

// One unusable entry fails the whole mix, even after a good file, as the rows that begin with the
// good one show.
TEST(WaveMix, ListFailures) {
  TempFolder folder;
  const std::string good = folder.Write("good.wav", Wave8(100, 8000));
  const std::string otherRate = folder.Write("rate.wav", Wave8(100, 11025));
  const std::string stereo = folder.Write("stereo.wav", WaveBytes(8, 2, 8000, Ramp8(100)));
  // A valid head with no samples: it can be opened, but there is nothing in it to repeat.
  const std::string silentBackground = folder.Write("empty.wav", WaveBytes(8, 1, 8000, {}));
  const std::string missing = folder.Path() + "\\fehlt.wav";
  struct Case {
    const char* name;
    std::vector<std::string> list;
    std::string background;
    // Signed, so that a row can pass -1 and check that it is refused.
    int32_t pause;
  } cases[] = {
      {"empty list", {}, "", 0},
      {"a missing list file", {good, missing}, "", 0},
      {"an empty path", {""}, "", 0},
      {"a stereo list file", {stereo}, "", 0},
      {"a list file of another rate than the background", {good, otherRate}, good, 0},
      {"a background that cannot be opened", {good}, missing, 0},
      {"a background without samples", {good}, silentBackground, 0},
      {"a pause of -1 (4294967295 ms)", {good}, "", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(MixSoundList(c.list, c.background, false, c.pause));
  }
}

// The first file has 8 bits, so the 16-bit samples are brought down to 8: the high byte plus 128.
// -32768 becomes -128 + 128 = 0, and 256 becomes 1 + 128 = 129.
TEST(WaveMix, ListFileOfAnotherWidthIsConvertedToTheFirstFilesWidth) {
  TempFolder folder;
  const std::string eight = folder.Write("8.wav", WaveBytes(8, 1, 8000, {0, 128, 255}));
  std::vector<BYTE> samples16(4);
  const int16_t values[2] = {-32768, 256};
  std::memcpy(samples16.data(), values, 4);
  const std::string sixteen = folder.Write("16.wav", WaveBytes(16, 1, 8000, samples16));
  const Frames8 out{BlockBytes(MixSoundList({eight, sixteen}, "", false, 0))};
  // Three samples from the first file and two from the second, with no pause between them.
  ASSERT_EQ(out.Count(), 5u);
  const int expected[] = {0, 128, 255, 0, 129};
  for (size_t f = 0; f < 5; ++f)
    EXPECT_EQ(out.Left(f), expected[f]) << f;
}

}  // namespace
}  // namespace tolq::mm
