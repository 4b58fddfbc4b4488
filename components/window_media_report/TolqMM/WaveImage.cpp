/*
 * Checks that bytes are a well-formed wave image and finds its format and sample data. WalkWave
 * does the work through a ByteSource, so a memory block and an open file follow the same rules;
 * IsWaveFile runs it on a file just for the verdict. The sources refuse reads outside their size,
 * and the walk bounds each chunk it visits by the RIFF's end before moving on.
 */
#include "WaveImage.h"

#include <cstring>
#include <new>
#include <stdexcept>

#include "base/Handles.h"

namespace tolq::mm {
namespace {

constexpr uint32_t kChunkHeader = 8;
constexpr uint32_t kRiffHead = 12;  // "RIFF", size, "WAVE"

bool IsId(const char (&id)[4], const char* expected) { return std::memcmp(id, expected, 4) == 0; }

struct ChunkHeader {
  char id[4];
  uint32_t size;
};
static_assert(sizeof(ChunkHeader) == kChunkHeader);

}  // namespace

bool MemorySource::Read(uint32_t offset, void* out, uint32_t count) const {
  // Compares by subtraction because offset + count could wrap: 4 + 0xFFFFFFFF would give 3 and
  // pass.
  if (offset > count_ || count > count_ - offset)
    return false;
  std::memcpy(out, bytes_ + offset, count);
  return true;
}

FileSource::FileSource(HANDLE file) : file_(file) {
  LARGE_INTEGER size{};
  // When the size cannot be had, size_ stays 0 and WalkWave answers kNotRiffWave.
  if (GetFileSizeEx(file, &size) && size.QuadPart < 0xFFFFFFFFLL)
    size_ = static_cast<uint32_t>(size.QuadPart);
}

bool FileSource::Read(uint32_t offset, void* out, uint32_t count) const {
  if (offset > size_ || count > size_ - offset)
    return false;
  LARGE_INTEGER at{};
  at.QuadPart = offset;
  DWORD read = 0;
  // Seeks before each read, so reads may come in any order; a short read, as when the file has
  // shrunk since, counts as failure.
  return SetFilePointerEx(file_, at, nullptr, FILE_BEGIN) && ReadFile(file_, out, count, &read, nullptr) &&
         read == count;
}

WaveCheck WalkWave(const ByteSource& source, WaveLayout* layout) {
  const uint32_t size = source.Size();
  if (size < kRiffHead)
    return WaveCheck::kNotRiffWave;
  ChunkHeader riff{};
  char form[4] = {};
  if (!source.Read(0, &riff, sizeof riff) || !source.Read(kChunkHeader, form, sizeof form))
    return WaveCheck::kUnreadable;
  if (!IsId(riff.id, "RIFF") || !IsId(form, "WAVE") || riff.size < 4)
    return WaveCheck::kNotRiffWave;
  if (riff.size > size - kChunkHeader)
    return WaveCheck::kRiffTooLong;
  // Cannot wrap, as riff.size was just held to size - 8: a 44-byte image with riff.size 36 ends at
  // 44.
  const uint32_t end = kChunkHeader + riff.size;

  bool haveFormat = false, haveData = false;
  WaveLayout found;
  // The subtraction is valid because at never passes end. Fewer than 8 bytes left over cannot hold
  // a header and are ignored.
  for (uint32_t at = kRiffHead; end - at >= kChunkHeader;) {
    ChunkHeader chunk{};
    if (!source.Read(at, &chunk, sizeof chunk))
      return WaveCheck::kUnreadable;
    const uint32_t body = at + kChunkHeader;
    if (chunk.size > end - body)
      return WaveCheck::kChunkTooLong;
    if (!haveFormat && IsId(chunk.id, "fmt ")) {
      if (chunk.size < sizeof(WaveFormat))
        return WaveCheck::kShortFormat;
      if (!source.Read(body, &found.format, sizeof found.format))
        return WaveCheck::kUnreadable;
      haveFormat = true;
    } else if (!haveData && IsId(chunk.id, "data")) {
      found.dataOffset = body;
      found.dataSize = chunk.size;
      haveData = true;
    }
    // Chunks after the second of the two are not looked at, so damage there does not fail the
    // wave.
    if (haveFormat && haveData)
      break;
    // The pad byte after an odd size, when the RIFF still holds it.
    const uint32_t step = chunk.size + (chunk.size & 1u);
    // A last odd chunk may lack its pad byte: with body 20, size 5 and end 25 the step is 6, so at
    // becomes 25, not 26, which would make end - at wrap.
    at = step > end - body ? end : body + step;
  }
  if (!haveFormat)
    return WaveCheck::kNoFormat;
  if (!haveData)
    return WaveCheck::kNoData;
  if (layout)
    *layout = found;
  return WaveCheck::kOk;
}

bool IsMixable(const WaveFormat& format) {
  // The block alignment can only be 1 or 2 here, which lets the mixers divide by it.
  return format.formatTag == kFormatPcm && format.channels == 1 &&
         (format.bitsPerSample == 8 || format.bitsPerSample == 16) && format.blockAlign == format.bitsPerSample / 8;
}

bool IsWaveFile(const std::string& path) {
  UniqueFile file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file)
    return false;
  return WalkWave(FileSource(file.get()), nullptr) == WaveCheck::kOk;
}

// Turns the two exceptions a too large resize throws into false, since the function is noexcept
// and an escaping one would end the process.
bool TryResize(std::vector<BYTE>* bytes, size_t size) noexcept {
  try {
    bytes->resize(size);
    return true;
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  bytes->clear();
  bytes->shrink_to_fit();
  return false;
}

}  // namespace tolq::mm
