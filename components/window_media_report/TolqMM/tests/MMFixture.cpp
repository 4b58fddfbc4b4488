/*
 * Builds wave images in memory, polls the files that the sound device records, and writes a small
 * video clip. Ramp samples get a header in front, and the same header length is cut off again to
 * obtain the bytes a capture must match. Captures are found by probing names from index 0 upward,
 * so a caller takes the count before a play and then waits on that index.
 */
#include "MMFixture.h"

#include <vfw.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "WaveMix.h"

namespace tolq::mm::testing {

std::vector<BYTE> WaveBytes(int bits, int channels, int rate, const std::vector<BYTE>& data) {
  WaveFormat format{};
  format.formatTag = kFormatPcm;
  format.channels = static_cast<uint16_t>(channels);
  format.samplesPerSec = static_cast<uint32_t>(rate);
  format.blockAlign = static_cast<uint16_t>(channels * bits / 8);
  // For 16-bit stereo at 22050 the block is 2 * 16 / 8 = 4 bytes, giving 88200 bytes a second.
  format.avgBytesPerSec = format.samplesPerSec * format.blockAlign;
  format.bitsPerSample = static_cast<uint16_t>(bits);
  const WaveFileHead head = MakeWaveFileHead(format, static_cast<uint32_t>(data.size()));
  std::vector<BYTE> bytes(sizeof head + data.size());
  std::memcpy(bytes.data(), &head, sizeof head);
  if (!data.empty())
    std::memcpy(bytes.data() + sizeof head, data.data(), data.size());
  return bytes;
}

std::vector<BYTE> Ramp8(uint32_t count, int offset) {
  std::vector<BYTE> samples(count);
  for (uint32_t i = 0; i < count; ++i)
    samples[i] = static_cast<BYTE>(1 + (i + static_cast<uint32_t>(offset)) % 255);
  return samples;
}

std::vector<BYTE> Ramp16(uint32_t count, int offset) {
  std::vector<BYTE> samples(count * 2);
  for (uint32_t i = 0; i < count; ++i) {
    // Large values wrap in the cast: sample 9999 with offset 3 is 69996, stored as 4460.
    const auto value = static_cast<int16_t>(static_cast<int>(i) * 7 + offset);
    std::memcpy(&samples[2 * i], &value, 2);
  }
  return samples;
}

std::vector<BYTE> Wave8(uint32_t count, int rate, int offset) { return WaveBytes(8, 1, rate, Ramp8(count, offset)); }

// A read that would pass the end gives 0.
uint32_t Word(const std::vector<BYTE>& bytes, size_t at) {
  uint32_t value = 0;
  if (at + 4 <= bytes.size())
    std::memcpy(&value, &bytes[at], 4);
  return value;
}

// The caller must ensure that `at` + 4 lies within the image; nothing is checked here.
void PutWord(std::vector<BYTE>* bytes, size_t at, uint32_t value) { std::memcpy(&(*bytes)[at], &value, 4); }

std::vector<BYTE> DataOf(const std::vector<BYTE>& image) {
  return std::vector<BYTE>(image.begin() + sizeof(WaveFileHead), image.end());
}

// A file that cannot be opened gives an empty vector, just like an empty file.
std::vector<BYTE> ReadFileBytes(const std::string& path) {
  std::vector<BYTE> bytes;
  if (FILE* file = std::fopen(path.c_str(), "rb")) {
    BYTE chunk[65536];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
      bytes.insert(bytes.end(), chunk, chunk + got);
    std::fclose(file);
  }
  return bytes;
}

CaptureSeries::CaptureSeries() {
  if (const char* capture = std::getenv("TOLQ_SOUND_CAPTURE"); capture && *capture)
    base_ = std::string("Z:") + capture;
}

std::string CaptureSeries::FileName(int index) const {
  if (index == 0)
    return base_;
  char suffix[16];
  std::snprintf(suffix, sizeof suffix, ".%04d", index);
  return base_ + suffix;
}

int CaptureSeries::Count() const {
  // Counting stops at the first missing name, so the series must have no gaps.
  int count = 0;
  while (Present() && GetFileAttributesA(FileName(count).c_str()) != INVALID_FILE_ATTRIBUTES)
    ++count;
  return count;
}

std::vector<BYTE> CaptureSeries::WaitFor(int index, size_t bytes, DWORD timeoutMs) const {
  const DWORD start = GetTickCount();
  for (;;) {
    std::vector<BYTE> read = ReadFileBytes(FileName(index));
    // The existence check matters when `bytes` is 0, since a missing file also reads as empty.
    if (read.size() >= bytes && GetFileAttributesA(FileName(index).c_str()) != INVALID_FILE_ATTRIBUTES)
      return read;
    // Unsigned subtraction keeps the elapsed time right when the tick count wraps.
    if (GetTickCount() - start > timeoutMs)
      return read;
    Sleep(20);
  }
}

void CaptureSeries::Clear() const {
  for (int index = 0; Present() && index < 10000; ++index)
    if (!DeleteFileA(FileName(index).c_str()) && index > 0)
      break;
}

bool WriteClip(const std::string& path, int frames, int perSecond) {
  AVIFileInit();
  bool ok = false;
  PAVIFILE file = nullptr;
  if (AVIFileOpenA(&file, path.c_str(), OF_CREATE | OF_WRITE, nullptr) == AVIERR_OK) {
    // A row takes 320 * 3 = 960 bytes, a multiple of four, so the bitmap needs no row padding.
    constexpr int kWidth = 320, kHeight = 240, kBytes = kWidth * kHeight * 3;
    AVISTREAMINFOA info{};
    info.fccType = streamtypeVIDEO;
    info.fccHandler = mmioFOURCC('D', 'I', 'B', ' ');
    info.dwScale = 1;
    info.dwRate = static_cast<DWORD>(perSecond);
    info.dwSuggestedBufferSize = kBytes;
    SetRect(&info.rcFrame, 0, 0, kWidth, kHeight);
    PAVISTREAM stream = nullptr;
    if (AVIFileCreateStreamA(file, &stream, &info) == AVIERR_OK) {
      BITMAPINFOHEADER header{sizeof header, kWidth, kHeight, 1, 24, BI_RGB, kBytes, 0, 0, 0, 0};
      ok = AVIStreamSetFormat(stream, 0, &header, sizeof header) == AVIERR_OK;
      std::vector<BYTE> frame(kBytes);
      for (int i = 0; ok && i < frames; ++i) {
        std::fill(frame.begin(), frame.end(), static_cast<BYTE>(i * 8));
        ok = AVIStreamWrite(stream, i, 1, frame.data(), kBytes, AVIIF_KEYFRAME, nullptr, nullptr) == AVIERR_OK;
      }
      AVIStreamRelease(stream);
    }
    AVIFileRelease(file);
  }
  AVIFileExit();
  return ok;
}

}  // namespace tolq::mm::testing
