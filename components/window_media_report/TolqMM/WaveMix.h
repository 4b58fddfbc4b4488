// Mixing mono wave sounds into one stereo sound in memory: pure functions over sources given
// as files or byte blocks, each giving a movable global memory block that holds a complete
// RIFF "WAVE" file (what PlaySound plays with SND_MEMORY), or nothing on any failure.
//
// Sources pass WalkWave and IsMixable (WaveImage.h). The output has the sources' rate and
// sample width, two channels, doubled average bytes per second and block alignment, and a
// "data" chunk of frames {left sample, right sample}; its size is known before it is
// written (44 + frames x block alignment), so the block is allocated once and filled.
// Silence is 128 in 8-bit and 0 in 16-bit output.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/Handles.h"
#include "WaveImage.h"

namespace tolq::mm {

namespace handle_traits {
struct Global {
  using Handle = HGLOBAL;
  static Handle Invalid() { return nullptr; }
  static void Close(Handle h) { GlobalFree(h); }
};
}  // namespace handle_traits
using UniqueGlobal = UniqueHandle<handle_traits::Global>;

// A source of a mixer: a wave file by path, or a wave image in memory (not owned).
struct SoundSource {
  std::string path;
  const void* bytes = nullptr;
  uint32_t count = 0;
  bool inMemory = false;

  static SoundSource File(std::string path) { return SoundSource{std::move(path), nullptr, 0, false}; }
  static SoundSource Memory(const void* bytes, uint32_t count) { return SoundSource{{}, bytes, count, true}; }
};

// How two sounds of different lengths are laid against each other; T is the output length
// in frames, n a sound's sample count.
enum MixMode : int {
  kMixCut = 0,         // T the smaller count; both start at 0
  kMixFromStart = 1,   // T the larger count; both start at 0, silence after the shorter
  kMixToEnd = 2,       // T the larger count; a sound starts at T - n, both end together
  kMixCentred = 3,     // T the larger count; starts at T - floor((T + n) / 2)
};
inline constexpr int kMixModeCount = 4;

// The first sound in the left, the second in the right channel. The two sources' 16-byte
// formats must be equal; a mode outside 0-3 gives an empty "data" chunk.
UniqueGlobal MixTwoSounds(const SoundSource& first, const SoundSource& second, int mode);

// The list's sounds one after another in the left channel, each with pauseMs / 2 of silence
// before and after it (G = floor(floor(rate x pause / 1000) / 2) frames, the pause taken as
// an unsigned number of milliseconds), and in the right channel the background, repeating
// from its start as long as the list lasts (without one: each list sound in both channels).
// swap exchanges the channels. With a background every list file must have its format;
// without one the output has the first file's format and later files' samples are
// converted to its sample width. An empty list, a background without samples, or an output
// too large for the RIFF sizes fails.
UniqueGlobal MixSoundList(const std::vector<std::string>& list, const std::string& background, bool swap,
                          int32_t pauseMs);

// The 44 bytes that open the mixers' output: RIFF, "fmt " with `format`, "data" of dataSize.
struct WaveFileHead {
  char riff[4];
  uint32_t riffSize;
  char wave[4];
  char fmt[4];
  uint32_t fmtSize;
  WaveFormat format;
  char data[4];
  uint32_t dataSize;
};
static_assert(sizeof(WaveFileHead) == 44 && offsetof(WaveFileHead, dataSize) == 40);
WaveFileHead MakeWaveFileHead(const WaveFormat& format, uint32_t dataSize);

}  // namespace tolq::mm
