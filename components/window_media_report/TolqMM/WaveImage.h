// The one rule this library holds a wave sound to before it plays or mixes it.
//
// A wave image is a RIFF chunk of form "WAVE": "RIFF", a 32-bit size n, "WAVE", then chunks
// {4-byte id, 32-bit size, bytes, a pad byte after an odd size} up to the end 8 + n. The
// RIFF size may not claim more bytes than the image or file holds, and no chunk may reach
// past the RIFF's end. The image must hold a "fmt " chunk of at least 16 bytes (the PCM wave
// format) and a "data" chunk; the first of each counts. The walk reads chunk headers only
// and takes at most one step per 8 bytes, so a damaged size cannot make it read outside the
// bytes or run long.
//
// A mixer's source must further be PCM, mono, with 8 or 16 bits per sample (IsMixable).
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tolq::mm {

// The 16-byte PCM wave format as it opens a "fmt " chunk.
struct WaveFormat {
  uint16_t formatTag;
  uint16_t channels;
  uint32_t samplesPerSec;
  uint32_t avgBytesPerSec;
  uint16_t blockAlign;
  uint16_t bitsPerSample;
  bool operator==(const WaveFormat&) const = default;
};
static_assert(sizeof(WaveFormat) == 16);
static_assert(offsetof(WaveFormat, samplesPerSec) == 4 && offsetof(WaveFormat, bitsPerSample) == 14);

inline constexpr uint16_t kFormatPcm = 1;

// Where a wave's bytes are read from.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual uint32_t Size() const = 0;
  // Whether `count` bytes at `offset` could be read; the caller keeps within Size().
  virtual bool Read(uint32_t offset, void* out, uint32_t count) const = 0;
};

// Makes room for a whole sound of `size` bytes; false, with `bytes` empty, when this process
// cannot hold that many.
bool TryResize(std::vector<BYTE>* bytes, size_t size) noexcept;

// A block of bytes in memory (not owned).
class MemorySource final : public ByteSource {
 public:
  MemorySource(const void* bytes, uint32_t count) : bytes_(static_cast<const BYTE*>(bytes)), count_(bytes ? count : 0) {}
  uint32_t Size() const override { return count_; }
  bool Read(uint32_t offset, void* out, uint32_t count) const override;

 private:
  const BYTE* bytes_;
  uint32_t count_;
};

// An open file, read with ReadFile at the offsets asked (not owned). Size() is the file's
// size when it was made (0 for files of 4 GB or more, which are no wave).
class FileSource final : public ByteSource {
 public:
  explicit FileSource(HANDLE file);
  uint32_t Size() const override { return size_; }
  bool Read(uint32_t offset, void* out, uint32_t count) const override;

 private:
  HANDLE file_;
  uint32_t size_ = 0;
};

// Where the parts of a wave lie.
struct WaveLayout {
  WaveFormat format{};
  uint32_t dataOffset = 0;  // of the "data" chunk's first byte
  uint32_t dataSize = 0;    // its size, inside the RIFF and the source
};

enum class WaveCheck {
  kOk,
  kNotRiffWave,    // too short, or no "RIFF" ... "WAVE" head
  kRiffTooLong,    // the RIFF size claims more than the bytes hold
  kChunkTooLong,   // a chunk reaches past the RIFF's end
  kNoFormat,       // no "fmt " chunk
  kShortFormat,    // a "fmt " chunk of fewer than 16 bytes
  kNoData,         // no "data" chunk
  kUnreadable,     // a read of the source failed
};

WaveCheck WalkWave(const ByteSource& source, WaveLayout* layout);

// PCM, one channel, 8 or 16 bits per sample, and a block alignment that fits them.
bool IsMixable(const WaveFormat& format);

// Whether the file holds a wave image by WalkWave (the file is opened for reading, shared).
bool IsWaveFile(const std::string& path);

}  // namespace tolq::mm
