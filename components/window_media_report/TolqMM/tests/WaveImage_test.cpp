// The wave-image rule: a table of damaged images, each refused with its reason, read from a
// guarded buffer (a read past the bytes ends the program) and from a file.
#include <gtest/gtest.h>

#include <functional>

#include "testing/framework/GuardedBuffer.h"
#include "MMFixture.h"
#include "WaveImage.h"

namespace tolq::mm {
namespace {

using testing::PutWord;
using testing::Wave8;
using testing::WaveBytes;

// Offsets in an image made by WaveBytes.
constexpr size_t kRiffSize = 4, kFmtSize = 16, kFormatTag = 20, kDataId = 36, kDataSize = 40;

// One row of the table. The edit is applied to a fresh Wave8(101) image, and expected is the
// verdict WalkWave must give for the edited bytes.
struct Damage {
  const char* name;
  std::function<void(std::vector<BYTE>*)> apply;
  WaveCheck expected;
};

// The RIFF size leaves out the first 8 bytes, so size - 8 is right and size - 7 claims one byte
// too many. The data begins at offset 44, so a data size of size - 43 likewise reaches one byte
// past the end.
const Damage kDamages[] = {
    {"well formed", [](std::vector<BYTE>*) {}, WaveCheck::kOk},
    {"empty", [](std::vector<BYTE>* b) { b->clear(); }, WaveCheck::kNotRiffWave},
    {"11 bytes", [](std::vector<BYTE>* b) { b->resize(11); }, WaveCheck::kNotRiffWave},
    {"not RIFF", [](std::vector<BYTE>* b) { (*b)[0] = 'X'; }, WaveCheck::kNotRiffWave},
    {"not WAVE", [](std::vector<BYTE>* b) { (*b)[8] = 'A'; }, WaveCheck::kNotRiffWave},
    {"RIFF size one byte more than the bytes", [](std::vector<BYTE>* b) { PutWord(b, kRiffSize, static_cast<uint32_t>(b->size() - 7)); },
     WaveCheck::kRiffTooLong},
    {"RIFF size 0xFFFFFFFF", [](std::vector<BYTE>* b) { PutWord(b, kRiffSize, 0xFFFFFFFFu); }, WaveCheck::kRiffTooLong},
    {"data size one byte more than the bytes", [](std::vector<BYTE>* b) { PutWord(b, kDataSize, static_cast<uint32_t>(b->size() - 43)); },
     WaveCheck::kChunkTooLong},
    {"data size 0xFFFFFFFF", [](std::vector<BYTE>* b) { PutWord(b, kDataSize, 0xFFFFFFFFu); }, WaveCheck::kChunkTooLong},
    {"data cut off by the RIFF size",
     [](std::vector<BYTE>* b) { PutWord(b, kRiffSize, static_cast<uint32_t>(b->size() - 8 - 10)); }, WaveCheck::kChunkTooLong},
    {"fmt chunk of 14 bytes", [](std::vector<BYTE>* b) { PutWord(b, kFmtSize, 14); }, WaveCheck::kShortFormat},
    {"fmt chunk larger than the RIFF", [](std::vector<BYTE>* b) { PutWord(b, kFmtSize, 0x7FFFFFF0u); }, WaveCheck::kChunkTooLong},
    {"no fmt chunk", [](std::vector<BYTE>* b) { (*b)[12] = 'x'; }, WaveCheck::kNoFormat},
    {"no data chunk", [](std::vector<BYTE>* b) { (*b)[kDataId] = 'x'; }, WaveCheck::kNoData},
    {"data header cut", [](std::vector<BYTE>* b) {
       // Cutting at 36 + 4 = 40 leaves the "data" id without its size field. The RIFF size is set
       // again to 32, as otherwise the walk could stop at kRiffTooLong before it reaches the cut
       // header.
       b->resize(kDataId + 4);
       PutWord(b, kRiffSize, static_cast<uint32_t>(b->size() - 8));
     }, WaveCheck::kNoData},
};

TEST(WaveImage, DamagedImagesAreRefusedWithinTheirBytes) {
  for (const Damage& d : kDamages) {
    SCOPED_TRACE(d.name);
    std::vector<BYTE> bytes = Wave8(101);
    d.apply(&bytes);
    // Made after the edit, because some rows change the length of the image.
    GuardedBuffer guarded(bytes);
    WaveLayout layout;
    EXPECT_EQ(WalkWave(MemorySource(guarded.data(), static_cast<uint32_t>(bytes.size())), &layout), d.expected);

    testing::TempFolder folder;
    const std::string path = folder.Write("probe.wav", bytes);
    // The file check answers only yes or no, so every verdict other than kOk must come out as
    // false.
    EXPECT_EQ(IsWaveFile(path), d.expected == WaveCheck::kOk);
  }
}

TEST(WaveImage, ChunksBeforeAndBetweenAreSkippedWithTheirPadByte) {
  // "RIFF" n "WAVE" | "LIST" 3 + pad | "fmt " 18 | "data" 5 + pad
  std::vector<BYTE> bytes = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'L', 'I', 'S', 'T', 3, 0, 0, 0, 1, 2, 3, 0};
  // An image without samples, made only for its format fields: bytes 20 to 35 hold the 16 bytes
  // that are copied into the longer fmt chunk below.
  const std::vector<BYTE> wave = WaveBytes(16, 2, 22050, {});
  bytes.insert(bytes.end(), {'f', 'm', 't', ' ', 18, 0, 0, 0});
  bytes.insert(bytes.end(), wave.begin() + 20, wave.begin() + 36);
  // The two leading zeros complete the 18 bytes promised by the fmt header (16 + 2). The five data
  // bytes are followed by a pad byte that the data size does not count.
  bytes.insert(bytes.end(), {0, 0, 'd', 'a', 't', 'a', 5, 0, 0, 0, 9, 9, 9, 9, 9, 0});
  // Can be filled in only now that the image is complete: 64 bytes in all, so the RIFF size is 56.
  PutWord(&bytes, kRiffSize, static_cast<uint32_t>(bytes.size() - 8));
  GuardedBuffer guarded(bytes);
  WaveLayout layout;
  ASSERT_EQ(WalkWave(MemorySource(guarded.data(), static_cast<uint32_t>(bytes.size())), &layout), WaveCheck::kOk);
  EXPECT_EQ(layout.format.channels, 2);
  EXPECT_EQ(layout.format.bitsPerSample, 16);
  // Five samples and one pad byte lie at the end, so the data begins at 64 - 6 = 58.
  EXPECT_EQ(layout.dataOffset, bytes.size() - 6);
  EXPECT_EQ(layout.dataSize, 5u);
}

TEST(WaveImage, MixableSourcesArePcmMonoOf8Or16Bits) {
  struct Case {
    int bits, channels;
    uint16_t tag;
    bool mixable;
  } cases[] = {{8, 1, kFormatPcm, true}, {16, 1, kFormatPcm, true}, {8, 2, kFormatPcm, false},
               {24, 1, kFormatPcm, false}, {16, 1, 3, false}, {32, 1, kFormatPcm, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.bits << " bits, " << c.channels << " channels, tag " << c.tag);
    // Twelve bytes are a whole number of frames in each of the cases, whose frames take 1, 2, 3 or
    // 4 bytes.
    std::vector<BYTE> bytes = WaveBytes(c.bits, c.channels, 8000, std::vector<BYTE>(12));
    // WaveBytes takes no format tag, so it is patched in afterwards. Only the low byte is written,
    // so a tag in the table must stay below 256.
    bytes[kFormatTag] = static_cast<BYTE>(c.tag);
    WaveLayout layout;
    // The walk accepts these images whatever their format; refusing the unsuitable ones is left to
    // IsMixable.
    ASSERT_EQ(WalkWave(MemorySource(bytes.data(), static_cast<uint32_t>(bytes.size())), &layout), WaveCheck::kOk);
    EXPECT_EQ(IsMixable(layout.format), c.mixable);
  }
}

}  // namespace
}  // namespace tolq::mm
