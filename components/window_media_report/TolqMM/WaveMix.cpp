/*
 * Builds stereo wave files in memory from mono sources. Each mixer loads its sources as Wave
 * objects, which check them and give samples in the output width, works out the frame count, and
 * has StereoWriter allocate the block and write the head before any frame. The frame count given
 * to Begin must match the frames then written, because Finish discards a block that is not full. A
 * failure on the way returns an empty handle.
 */
#include "WaveMix.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace tolq::mm {
namespace {

// The RIFF size is the data size plus 36 and must fit 32 bits, so data may take 4294967295 - 36 =
// 4294967259 bytes at most.
constexpr uint64_t kMaxDataSize = std::numeric_limits<uint32_t>::max() - (sizeof(WaveFileHead) - 8);

// A mixable source with its bytes at hand: a file is read whole, a block is used in place.
class Wave {
 public:
  // Must succeed before the other methods are used: until then the block alignment is 0 and
  // Samples() would divide by it. A block in memory is not copied and must outlive this object.
  bool Load(const SoundSource& source) {
    if (source.inMemory) {
      bytes_ = static_cast<const BYTE*>(source.bytes);
      size_ = source.bytes ? source.count : 0;
    } else {
      if (source.path.empty())
        return false;
      UniqueFile file(CreateFileA(source.path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
      if (!file)
        return false;
      const FileSource reader(file.get());
      if (reader.Size() == 0)
        return false;
      if (!TryResize(&owned_, reader.Size()) || !reader.Read(0, owned_.data(), reader.Size()))
        return false;
      bytes_ = owned_.data();
      size_ = reader.Size();
    }
    return WalkWave(MemorySource(bytes_, size_), &layout_) == WaveCheck::kOk && IsMixable(layout_.format);
  }

  const WaveFormat& Format() const { return layout_.format; }
  int Bits() const { return layout_.format.bitsPerSample; }
  // Rounds down, so a cut-off last sample is dropped: 7 data bytes at 2 bytes each give 3 samples.
  uint32_t Samples() const { return layout_.dataSize / layout_.format.blockAlign; }
  // Sample i (below Samples()) in the given output width.
  int Sample(uint32_t i, int outBits) const {
    const BYTE* at = bytes_ + layout_.dataOffset;
    if (Bits() == 8) {
      const int value = at[i];
      // 8-bit samples are unsigned around 128, 16-bit ones signed around 0: 0 becomes -32768, 128
      // becomes 0 and 255 becomes 32512.
      return outBits == 8 ? value : (value - 128) * 256;
    }
    int16_t value;
    // Copied rather than read through a pointer, because the data may start at an odd address.
    std::memcpy(&value, at + 2 * static_cast<size_t>(i), sizeof value);
    // Keeps the high byte and moves the middle back to 128: -32768 becomes 0 and 32767 becomes
    // 255.
    return outBits == 16 ? value : (value >> 8) + 128;
  }

 private:
  std::vector<BYTE> owned_;
  const BYTE* bytes_ = nullptr;
  uint32_t size_ = 0;
  WaveLayout layout_;
};

WaveFormat StereoOf(const WaveFormat& mono) {
  WaveFormat out = mono;
  out.channels = 2;
  out.avgBytesPerSec = mono.avgBytesPerSec * 2;
  out.blockAlign = static_cast<uint16_t>(mono.blockAlign * 2);
  return out;
}

// The output block, written frame by frame.
class StereoWriter {
 public:
  // False when the frames do not fit the RIFF sizes or the block cannot be had.
  bool Begin(const WaveFormat& mono, uint64_t frames) {
    bits_ = mono.bitsPerSample;
    const WaveFormat stereo = StereoOf(mono);
    // Worked out in 64 bits so that a too large mix is seen by the check below instead of wrapping
    // to a small size.
    const uint64_t dataSize = frames * stereo.blockAlign;
    if (dataSize > kMaxDataSize)
      return false;
    const SIZE_T total = sizeof(WaveFileHead) + static_cast<SIZE_T>(dataSize);
    block_.reset(GlobalAlloc(GMEM_MOVEABLE, total));
    if (!block_)
      return false;
    // A movable block has no fixed address until it is locked; the lock is held until Finish or
    // the destructor.
    base_ = static_cast<BYTE*>(GlobalLock(block_.get()));
    if (!base_) {
      block_.reset();
      return false;
    }
    const WaveFileHead head = MakeWaveFileHead(stereo, static_cast<uint32_t>(dataSize));
    std::memcpy(base_, &head, sizeof head);
    at_ = base_ + sizeof head;
    end_ = base_ + total;
    return true;
  }
  int Silence() const { return bits_ == 8 ? 128 : 0; }
  int Bits() const { return bits_; }
  // Expects values already in the output width, as it only narrows them. A frame beyond the
  // block's end is dropped.
  void Frame(int left, int right) {
    if (bits_ == 8) {
      if (end_ - at_ < 2)
        return;
      *at_++ = static_cast<BYTE>(left);
      *at_++ = static_cast<BYTE>(right);
    } else {
      if (end_ - at_ < 4)
        return;
      const int16_t pair[2] = {static_cast<int16_t>(left), static_cast<int16_t>(right)};
      std::memcpy(at_, pair, sizeof pair);
      at_ += sizeof pair;
    }
  }
  // The block once every frame was written, unlocked.
  UniqueGlobal Finish() {
    if (!base_)
      return {};
    GlobalUnlock(block_.get());
    // Tells the destructor that the block is already unlocked.
    base_ = nullptr;
    // The head promises a fixed data size and the block was not zeroed, so a partly filled one is
    // freed and an empty handle returned.
    if (at_ != end_)
      block_.reset();
    return std::move(block_);
  }
  ~StereoWriter() {
    // Covers a writer left before Finish; the unlock runs before the block_ member frees the
    // memory.
    if (base_)
      GlobalUnlock(block_.get());
  }

 private:
  UniqueGlobal block_;
  BYTE* base_ = nullptr;
  BYTE* at_ = nullptr;
  BYTE* end_ = nullptr;
  int bits_ = 8;
};

// Where a sound of n samples starts in an output of T frames, by mode.
uint32_t StartOf(int mode, uint32_t total, uint32_t n) {
  switch (mode) {
    case kMixToEnd: return total - n;
    // With total 10 and n 5 this is 10 - 7 = 3: three silent frames before the sound and two
    // after. The sum is taken in 64 bits so that two long sounds cannot wrap it.
    case kMixCentred: return total - static_cast<uint32_t>((static_cast<uint64_t>(total) + n) / 2);
    default: return 0;
  }
}

// The background's samples in turn, from its start again when they run out.
class Repeating {
 public:
  explicit Repeating(const Wave* wave) : wave_(wave) {}
  bool Present() const { return wave_ != nullptr; }
  // Needs a wave with at least one sample: with none, the first read would lie outside the data
  // and at_ would step past the end test.
  int Next(int outBits) {
    const int value = wave_->Sample(at_, outBits);
    if (++at_ == wave_->Samples())
      at_ = 0;
    return value;
  }

 private:
  const Wave* wave_;
  uint32_t at_ = 0;
};

}  // namespace

WaveFileHead MakeWaveFileHead(const WaveFormat& format, uint32_t dataSize) {
  WaveFileHead head{};
  std::memcpy(head.riff, "RIFF", 4);
  // Counts what follows the first 8 bytes: 100 data bytes give 136 in a file of 144. The mixers'
  // frames are 2 or 4 bytes, so their data size is even and needs no pad byte.
  head.riffSize = dataSize + static_cast<uint32_t>(sizeof(WaveFileHead) - 8);
  std::memcpy(head.wave, "WAVE", 4);
  std::memcpy(head.fmt, "fmt ", 4);
  head.fmtSize = sizeof(WaveFormat);
  head.format = format;
  std::memcpy(head.data, "data", 4);
  head.dataSize = dataSize;
  return head;
}

UniqueGlobal MixTwoSounds(const SoundSource& first, const SoundSource& second, int mode) {
  Wave a, b;
  if (!a.Load(first) || !b.Load(second) || !(a.Format() == b.Format()))
    return {};
  const uint32_t na = a.Samples(), nb = b.Samples();
  // Stays 0 for an unknown mode, so the loop writes nothing and the result is the head alone.
  uint32_t total = 0;
  if (mode == kMixCut)
    total = std::min(na, nb);
  else if (mode >= 0 && mode < kMixModeCount)
    total = std::max(na, nb);
  // Limiting the count to total keeps the unsigned total - n in StartOf from wrapping.
  const uint32_t startA = std::min(StartOf(mode, total, std::min(na, total)), total);
  const uint32_t startB = std::min(StartOf(mode, total, std::min(nb, total)), total);

  StereoWriter out;
  if (!out.Begin(a.Format(), total))
    return {};
  const int bits = out.Bits();
  for (uint32_t frame = 0; frame < total; ++frame) {
    // The start is compared first because frame - startA is unsigned. With kMixToEnd, na 3 and nb
    // 5, startA is 2: the left channel is silent in frames 0 and 1, then plays samples 0 to 2.
    const int left = frame >= startA && frame - startA < na ? a.Sample(frame - startA, bits) : out.Silence();
    const int right = frame >= startB && frame - startB < nb ? b.Sample(frame - startB, bits) : out.Silence();
    out.Frame(left, right);
  }
  return out.Finish();
}

UniqueGlobal MixSoundList(const std::vector<std::string>& list, const std::string& background, bool swap,
                          int32_t pauseMs) {
  if (list.empty())
    return {};
  Wave backgroundWave;
  const bool withBackground = !background.empty();
  // A background without samples is refused here because Repeating could not read even one from
  // it.
  if (withBackground && (!backgroundWave.Load(SoundSource::File(background)) || backgroundWave.Samples() == 0))
    return {};
  // The sounds are all loaded before any output, since the block's size depends on their sample
  // counts; the files are thus in memory together.
  std::vector<Wave> sounds(list.size());
  for (size_t i = 0; i < list.size(); ++i) {
    if (!sounds[i].Load(SoundSource::File(list[i])))
      return {};
    if (withBackground && !(sounds[i].Format() == backgroundWave.Format()))
      return {};
  }
  const WaveFormat& format = sounds.front().Format();
  // At 22050 Hz a pause of 5 ms gives 110 frames, so half is 55. The cast makes a negative pause a
  // huge one: -1 counts as 4294967295 ms.
  const uint64_t half = static_cast<uint64_t>(format.samplesPerSec) * static_cast<uint32_t>(pauseMs) / 1000 / 2;
  uint64_t frames = 0;
  // Sounds of 100 and 50 samples with half 55 need 210 + 160 = 370 frames, the same number the
  // loop below writes.
  for (const Wave& sound : sounds)
    frames += sound.Samples() + 2 * half;

  StereoWriter out;
  if (!out.Begin(format, frames))
    return {};
  const int bits = out.Bits();
  Repeating backgroundSamples(withBackground ? &backgroundWave : nullptr);
  auto frame = [&](int listSample, int backgroundSample) {
    if (swap)
      out.Frame(backgroundSample, listSample);
    else
      out.Frame(listSample, backgroundSample);
  };
  // The background moves on during pauses too, so it runs unbroken under the whole list.
  auto pause = [&] {
    for (uint64_t i = 0; i < half; ++i)
      frame(out.Silence(), backgroundSamples.Present() ? backgroundSamples.Next(bits) : out.Silence());
  };
  // Each sound brings its own half before and after, so neighbours are a full pause apart, while
  // the list opens and closes with half of one.
  for (const Wave& sound : sounds) {
    pause();
    for (uint32_t i = 0; i < sound.Samples(); ++i) {
      const int sample = sound.Sample(i, bits);
      // Sample already converts to the output width, so a 16-bit file after an 8-bit first one
      // fits; the sampling rate is not converted.
      frame(sample, backgroundSamples.Present() ? backgroundSamples.Next(bits) : sample);
    }
    pause();
  }
  return out.Finish();
}

}  // namespace tolq::mm
