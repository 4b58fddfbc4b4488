// FileContainer: the one file format of diagrams, component and element files, auto-save
// copies and application data appended to a program, with safe saving and bounded reading.
//
// Writing a file:
//   ChunkWriter out(kFileKindComponent, applicationKey);
//   out.Begin("DIAG");
//     out.I32(number);
//     out.Guid(typeId);
//     out.Begin("ELEM");
//       out.I32(elementId);
//       out.Bytes(state.data(), state.size());
//     out.End();
//   out.End();
//   int rc = SaveFileSafely(path, out.Finish(), progress);     // 0 or ENGINE_E_FILE (also for
//                                                              // a read-only target, kept)
//
// Reading it back:
//   FileImage file;
//   if (int rc = file.Load(path, progress))                     // ENGINE_E_FILE/_FORMAT/_NEWER
//     return rc;
//   ChunkReader body = file.Body();
//   while (std::optional<Chunk> chunk = body.NextChunk()) {
//     if (chunk->tag == ChunkTag("DIAG"))
//       ReadDiagram(chunk->reader);                             // other tags: skipped
//   }
//   return file.Result();   // ENGINE_E_FORMAT when any read anywhere went past its bounds
//
// The header's CRC makes any changed byte of the body a damaged file before a loader sees it.
// Every read is checked against the bytes left in its chunk. A failed read puts the whole
// file into the error state: from then on every read gives zero or empty and NextChunk ends,
// so a loader needs no check after each field, only before it keeps what it built. Count()
// refuses counts that the remaining bytes cannot hold, so hostile counts cannot make a loader
// allocate or loop beyond the file's own size.
//
// Layout (little-endian):
//   FileHeader {"TOLQDGM1", version, body length, CRC-32 of the body}
//   body: uint32 kind bits, string application key, then chunks to the end of the body
//   chunk: ChunkHeader {tag, length}, then `length` bytes of fields and nested chunks
//   string / byte array: uint32 length, then the bytes (no terminating zero)
// Readers skip chunks with tags they do not know and the unread bytes at the end of a chunk,
// so a later program may add, within one version, new chunks anywhere and new fields at the
// end of a chunk that holds no nested chunks. A higher version number means an older program
// must refuse the file (ENGINE_E_NEWER).
//
// Application data appended to a program: the image, then AppendTrailer {"TQAPPEND", offset
// of the image, its length}. The program's stub carries the marker "YYYSORVAYYYSORVA" (or
// "ZZZSORVAZZZSORVA" in a control stub) followed by the offset as 8 decimal digits.
#pragma once
#include <windows.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "TolqEngine.h"

namespace tolq::engine {

inline constexpr char kFileMagic[8] = {'T', 'O', 'L', 'Q', 'D', 'G', 'M', '1'};
inline constexpr std::uint32_t kFileVersion = 1;
inline constexpr std::uint32_t kFileKindComponent = 1;
inline constexpr std::uint32_t kFileKindElement = 2;
inline constexpr std::uint32_t kFileKindApplication = 4;
inline constexpr char kAppendMagic[8] = {'T', 'Q', 'A', 'P', 'P', 'E', 'N', 'D'};
inline constexpr std::string_view kProgramMarker = "YYYSORVAYYYSORVA";  // + 8 decimal digits
inline constexpr std::string_view kControlMarker = "ZZZSORVAZZZSORVA";  // + 8 digits, not all 0
inline constexpr std::size_t kMarkerDigits = 8;
// Larger files are not ours (a diagram of 10,000 elements takes a few megabytes).
inline constexpr std::uint64_t kMaxImageSize = 512u << 20;

struct FileHeader {
  char magic[8];               // kFileMagic
  std::uint32_t version;       // kFileVersion of the writer
  std::uint32_t bodyLength;    // bytes after the header
  std::uint32_t bodyCrc;       // CRC-32 of those bytes
};
static_assert(sizeof(FileHeader) == 20);

struct ChunkHeader {
  std::uint32_t tag;           // ChunkTag: four characters in file order
  std::uint32_t length;        // bytes after this header
};
static_assert(sizeof(ChunkHeader) == 8);

struct AppendTrailer {         // the last 16 bytes of a program with application data
  char magic[8];               // kAppendMagic
  std::uint32_t offset;        // where the image starts
  std::uint32_t length;        // image bytes (the trailer follows them)
};
static_assert(sizeof(AppendTrailer) == 16);

constexpr std::uint32_t ChunkTag(const char (&text)[5]) {
  return static_cast<std::uint8_t>(text[0]) | static_cast<std::uint8_t>(text[1]) << 8 |
         static_cast<std::uint8_t>(text[2]) << 16 | static_cast<std::uint32_t>(static_cast<std::uint8_t>(text[3])) << 24;
}

std::uint32_t Crc32(std::span<const std::uint8_t> bytes);

// Progress of one load, save or write, reported through the host's callback: 0-100 % of the
// operation maps into the host's [from, to]; a figure is passed on only when it changes.
class Progress {
 public:
  Progress() = default;
  Progress(ProgressProc proc, int from, int to) : proc_(proc), from_(from), to_(to) {}
  void Report(int percent);
  void Report(std::uint64_t done, std::uint64_t total);
  // A stage of this operation: its 0-100 % covers [fromPercent, toPercent] of this one.
  Progress Stage(int fromPercent, int toPercent) const;

 private:
  int Map(int percent) const;

  ProgressProc proc_ = nullptr;
  int from_ = 0;
  int to_ = 100;
  int last_ = INT_MIN;
};

class ChunkWriter {
 public:
  ChunkWriter(std::uint32_t kind, std::string_view applicationKey);

  void Begin(std::uint32_t tag);
  void Begin(const char (&tag)[5]) { Begin(ChunkTag(tag)); }
  void End();

  void U8(std::uint8_t v) { Raw(&v, sizeof v); }
  void U32(std::uint32_t v) { Raw(&v, sizeof v); }
  void I32(std::int32_t v) { Raw(&v, sizeof v); }
  void F64(double v) { Raw(&v, sizeof v); }
  void Guid(const GUID& v) { Raw(&v, sizeof v); }
  void String(std::string_view text) { Bytes(text.data(), text.size()); }
  void Bytes(const void* data, std::size_t size);  // length-prefixed
  void Raw(const void* data, std::size_t size);    // as they are
  template <class T>
  void Record(const T& record) {
    static_assert(std::is_trivially_copyable_v<T>);
    Raw(&record, sizeof record);
  }

  std::size_t Size() const { return bytes_.size(); }
  // Closes any chunk left open, seals the header and hands out the image.
  std::vector<std::uint8_t> Finish();

 private:
  std::vector<std::uint8_t> bytes_;
  std::vector<std::size_t> open_;  // offsets of the open chunks' headers
};

// Recomputes the header's body length and CRC after the body was built or changed.
void SealImage(std::vector<std::uint8_t>& image);

struct Chunk;

class ChunkReader {
 public:
  // Reads [data, data + size); *failed is the error state shared by every reader of one file.
  ChunkReader(const std::uint8_t* data, std::size_t size, bool* failed)
      : pos_(data), end_(data + size), failed_(failed) {}

  std::uint8_t U8() { return Scalar<std::uint8_t>(); }
  std::uint32_t U32() { return Scalar<std::uint32_t>(); }
  std::int32_t I32() { return Scalar<std::int32_t>(); }
  double F64() { return Scalar<double>(); }
  GUID Guid() { return Scalar<GUID>(); }
  std::string String();
  std::span<const std::uint8_t> Bytes();  // points into the image
  bool Raw(void* out, std::size_t size);   // out zeroed on failure
  template <class T>
  T Record() {
    static_assert(std::is_trivially_copyable_v<T>);
    return Scalar<T>();
  }
  // A count of items that take at least minItemBytes each: fails when the rest cannot hold them.
  std::uint32_t Count(std::size_t minItemBytes);

  // The next nested chunk (the reader moves past it), or nothing at the end or on an error.
  std::optional<Chunk> NextChunk();

  void Fail() { *failed_ = true; }
  bool Ok() const { return !*failed_; }
  bool AtEnd() const { return pos_ == end_; }
  std::size_t Remaining() const { return static_cast<std::size_t>(end_ - pos_); }

 private:
  template <class T>
  T Scalar() {
    T value{};
    Raw(&value, sizeof value);
    return value;
  }
  const std::uint8_t* Take(std::size_t size);

  const std::uint8_t* pos_;
  const std::uint8_t* end_;
  bool* failed_;
};

struct Chunk {
  std::uint32_t tag;
  ChunkReader reader;  // bounded to the chunk's bytes
};

// A file image opened for reading. Readers handed out point into it: it does not move.
class FileImage {
 public:
  FileImage() = default;
  FileImage(const FileImage&) = delete;
  FileImage& operator=(const FileImage&) = delete;

  // 0, ENGINE_E_FILE (missing or unreadable), ENGINE_E_FORMAT, ENGINE_E_NEWER;
  // ENGINE_E_INTERNAL for a null path.
  int Load(const char* path, Progress progress = {});
  // Application data appended to a program: at `offset` (0 = find it through the stub's
  // marker); the trailer must name the same offset and end the file.
  int LoadAppended(const char* programPath, std::uint32_t offset, Progress progress = {});
  // An image in memory; the bytes are not copied and must outlive the readers.
  int Open(std::span<const std::uint8_t> image);

  std::uint32_t Version() const { return version_; }
  std::uint32_t Kind() const { return kind_; }
  const std::string& ApplicationKey() const { return applicationKey_; }
  // The top-level chunks (none when no image is open).
  ChunkReader Body() { return ChunkReader(chunks_.data(), chunks_.size(), &failed_); }
  // ENGINE_E_FORMAT once any reader of the image failed, or when no image is open.
  int Result() const { return failed_ ? ENGINE_E_FORMAT : ENGINE_OK; }

 private:
  void Reset();
  int OpenHeader(std::span<const std::uint8_t> image);

  std::vector<std::uint8_t> owned_;
  std::span<const std::uint8_t> chunks_;
  std::uint32_t version_ = 0;
  std::uint32_t kind_ = 0;
  std::string applicationKey_;
  bool failed_ = true;
};

// Writes the image to a temporary file in the same folder, flushes it, and only then
// replaces `path`: whatever fails, the previous file stays as it was. 0 or ENGINE_E_FILE.
int SaveFileSafely(const char* path, std::span<const std::uint8_t> image, Progress progress = {});

// Appends the image and its trailer to the end of a prepared program; the image's offset is
// the program's size before. On failure the program keeps its former length. 0 or ENGINE_E_FILE.
int AppendApplicationData(const char* programPath, std::span<const std::uint8_t> image,
                          Progress progress = {});

}  // namespace tolq::engine
