// Fixtures of the multimedia library's tests: wave images made to measure (and damaged),
// files in a temporary folder, and the capture files of the test sound device.
#pragma once
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "testing/framework/TempFolder.h"

namespace tolq::mm::testing {

// A wave image {RIFF, "fmt " of 16 bytes, "data"} holding `data`.
std::vector<BYTE> WaveBytes(int bits, int channels, int rate, const std::vector<BYTE>& data);
// Mono 8-bit samples 1, 2, ... 255, 1, 2, ... (never the silence value 128 twice in a row,
// and a position can be read back from them); `offset` shifts the series.
std::vector<BYTE> Ramp8(uint32_t count, int offset = 0);
// Mono 16-bit samples: sample i is (i * 7 + offset) as a signed 16-bit value.
std::vector<BYTE> Ramp16(uint32_t count, int offset = 0);
// The bytes of a mono 8-bit wave of `count` ramp samples.
std::vector<BYTE> Wave8(uint32_t count, int rate = 8000, int offset = 0);

// Reading a 32-bit value at a byte offset of an image, and writing one.
uint32_t Word(const std::vector<BYTE>& bytes, size_t at);
void PutWord(std::vector<BYTE>* bytes, size_t at, uint32_t value);
// The "data" bytes of a well-formed image made by WaveBytes.
std::vector<BYTE> DataOf(const std::vector<BYTE>& image);

using tolq::testing::TempFolder;

// Writes an uncompressed clip of `frames` frames of 320 x 240 at `perSecond` frames a second
// (each frame one grey, a step brighter than the one before); false when it could not be
// written.
bool WriteClip(const std::string& path, int frames, int perSecond = 10);

std::vector<BYTE> ReadFileBytes(const std::string& path);

// The capture files of the test sound device: the file TOLQ_SOUND_CAPTURE names (a Linux
// path, reached through drive Z:) and its series name.0001, name.0002, ...
class CaptureSeries {
 public:
  CaptureSeries();
  // Whether the device is the test's (the variable set): without it nothing is captured.
  bool Present() const { return !base_.empty(); }
  // The number of capture files now; a play's capture is the file with this index.
  int Count() const;
  std::string FileName(int index) const;
  // Waits until file `index` exists and holds at least `bytes` bytes; its bytes (all of
  // them, also when more came), or what it held at the time-out.
  std::vector<BYTE> WaitFor(int index, size_t bytes, DWORD timeoutMs = 30000) const;
  // Removes every file of the series (a test program does this when it starts).
  void Clear() const;

 private:
  std::string base_;
};

// A capture of one play: the samples, then nothing but silence (the device may run on
// after the samples until the player closes it).
inline ::testing::AssertionResult HoldsPlayedSamples(const std::vector<BYTE>& captured,
                                                     const std::vector<BYTE>& expected, BYTE silence) {
  if (captured.size() < expected.size())
    return ::testing::AssertionFailure() << "the capture is short: " << captured.size() << " of " << expected.size()
                                         << " bytes";
  const auto differs = std::mismatch(expected.begin(), expected.end(), captured.begin());
  if (differs.first != expected.end()) {
    // Where it differs, and whether the device wrote silence there and then the samples
    // went on (a gap the player let happen) or something else came.
    const auto at = differs.first - expected.begin();
    const auto gap = std::find_if(differs.second, captured.end(), [silence](BYTE b) { return b != silence; }) -
                     differs.second;
    const bool resumes = captured.end() - (differs.second + gap) >= expected.end() - differs.first &&
                         std::equal(differs.first, expected.end(), differs.second + gap);
    return ::testing::AssertionFailure() << "the capture differs from the samples at byte " << at << " of "
                                         << expected.size() << " (capture " << captured.size() << " bytes): "
                                         << gap << " bytes of silence there, "
                                         << (resumes ? "then the rest of the samples" : "then other bytes");
  }
  const auto after = captured.begin() + static_cast<std::ptrdiff_t>(expected.size());
  if (std::count(after, captured.end(), silence) != captured.end() - after)
    return ::testing::AssertionFailure() << "more than silence after the samples";
  return ::testing::AssertionSuccess();
}

}  // namespace tolq::mm::testing
