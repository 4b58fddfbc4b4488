/*
 * Writes and reads the engine's container: a header with length and checksum, then a body of kind,
 * application key and nested tagged chunks. ChunkWriter builds the image in memory and fills in
 * lengths and checksum afterwards; SaveFileSafely writes it as a file of its own,
 * AppendApplicationData puts it behind a program. FileImage goes the other way: Load or
 * LoadAppended reads the bytes, and Open checks the header before the body is parsed. A
 * ChunkReader passes its failure flag on to the chunks it opens, so an overrun in one stops the
 * others too.
 */
#include "FileContainer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "base/FileReplacement.h"
#include "base/Handles.h"

namespace tolq::engine {

static_assert(std::endian::native == std::endian::little, "records are saved as they lie in memory");

namespace {

constexpr std::size_t kBlockSize = 64 * 1024;  // progress is reported per block
constexpr std::uint32_t kLargestMarkerOffset = 99999999;  // what 8 digits can name

// Each entry is the checksum's change for one byte value, worked out bit by bit from the low end,
// so that Crc32 needs one lookup per byte. The constant is the usual CRC-32 polynomial with its
// bits reversed.
constexpr std::array<std::uint32_t, 256> MakeCrcTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t c = i;
    for (int k = 0; k < 8; ++k)
      c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[i] = c;
  }
  return table;
}
constexpr std::array<std::uint32_t, 256> kCrcTable = MakeCrcTable();

// A reader never stands in the way of a save: a save replaces the file (a new file moved over
// it), which a reader that does not share deletion would make fail. The reader reads on from
// the file it opened.
UniqueFile OpenForReading(const char* path) {
  return UniqueFile(CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

// Failure is UINT64_MAX and not 0, because an empty file is a valid answer.
std::uint64_t FileSize(HANDLE file) {
  LARGE_INTEGER size{};
  return GetFileSizeEx(file, &size) ? static_cast<std::uint64_t>(size.QuadPart) : UINT64_MAX;
}

bool Seek(HANDLE file, std::uint64_t offset) {
  LARGE_INTEGER to{};
  to.QuadPart = static_cast<LONGLONG>(offset);
  return SetFilePointerEx(file, to, nullptr, FILE_BEGIN) != 0;
}

// Reads [offset, offset + size) of the file into out.
bool ReadRange(HANDLE file, std::uint64_t offset, std::size_t size, std::vector<std::uint8_t>& out,
               Progress& progress) {
  out.resize(size);
  if (!Seek(file, offset))
    return false;
  for (std::size_t done = 0; done < size;) {
    // A file of 160 KB is read in blocks of 64, 64 and 32 KB, which report 40, 80 and 100 percent.
    const DWORD want = static_cast<DWORD>(std::min(kBlockSize, size - done));
    DWORD got = 0;
    // A short read counts as a failure: the size was asked for beforehand, so the file has shrunk
    // since. The contents of out are not to be used then.
    if (!ReadFile(file, out.data() + done, want, &got, nullptr) || got != want)
      return false;
    done += got;
    progress.Report(done, size);
  }
  return true;
}

bool WriteAll(HANDLE file, std::span<const std::uint8_t> bytes, Progress& progress) {
  for (std::size_t done = 0; done < bytes.size();) {
    const DWORD want = static_cast<DWORD>(std::min(kBlockSize, bytes.size() - done));
    DWORD written = 0;
    if (!WriteFile(file, bytes.data() + done, want, &written, nullptr) || written != want)
      return false;
    done += written;
    progress.Report(done, bytes.size());
  }
  return true;
}

// The digits after a marker at `at`, when there are kMarkerDigits decimal ones.
std::optional<std::uint32_t> MarkerDigits(std::span<const std::uint8_t> bytes, std::size_t at) {
  // Relies on at being no larger than the size, or the subtraction would wrap. StubNamesOffset
  // ensures this, since its match ends within the stub.
  if (bytes.size() - at < kMarkerDigits)
    return std::nullopt;
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < kMarkerDigits; ++i) {
    const std::uint8_t c = bytes[at + i];
    if (c < '0' || c > '9')
      return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

// Whether the stub carries a marker (of either kind) that names `offset` as its data offset.
// The stub may hold the marker's text elsewhere too (its own search text, say), so every
// occurrence counts.
bool StubNamesOffset(std::span<const std::uint8_t> stub, std::uint32_t offset) {
  for (std::string_view marker : {kProgramMarker, kControlMarker}) {
    auto from = stub.begin();
    while (true) {
      auto hit = std::search(from, stub.end(), marker.begin(), marker.end());
      if (hit == stub.end())
        break;
      const std::size_t digitsAt = static_cast<std::size_t>(hit - stub.begin()) + marker.size();
      const std::optional<std::uint32_t> digits = MarkerDigits(stub, digitsAt);
      // An unpatched control stub carries 00000000: no data appended.
      if (digits && *digits == offset && *digits != 0)
        return true;
      // The search goes on one byte after the hit, so a marker text with other digits behind it
      // does not hide a later one.
      from = hit + 1;
    }
  }
  return false;
}

}  // namespace

// Standard CRC-32, with the register inverted at the start and the end: the ASCII digits 123456789
// give 0xCBF43926.
std::uint32_t Crc32(std::span<const std::uint8_t> bytes) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::uint8_t b : bytes)
    crc = kCrcTable[(crc ^ b) & 0xFF] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

// ---------------------------------------------------------------------------------------
// Progress

int Progress::Map(int percent) const {
  // Maps a step's own 0 to 100 onto its part of the whole: in a range of 20 to 60, 50 percent
  // becomes 40. Figures outside 0 to 100 are clamped first.
  percent = std::clamp(percent, 0, 100);
  return from_ + (to_ - from_) * percent / 100;
}

void Progress::Report(int percent) {
  if (!proc_)
    return;
  const int figure = Map(percent);
  // Many blocks of a large file map to the same figure; the host is called only when it changes.
  if (figure == last_)
    return;
  last_ = figure;
  proc_(figure);
}

void Progress::Report(std::uint64_t done, std::uint64_t total) {
  // An empty job counts as finished, which also avoids dividing by zero.
  Report(total == 0 ? 100 : static_cast<int>(std::min<std::uint64_t>(done, total) * 100 / total));
}

// Stages nest, because the bounds are mapped through this range first: Stage(50, 100) of a range
// of 20 to 60 covers 40 to 60.
Progress Progress::Stage(int fromPercent, int toPercent) const {
  return Progress(proc_, Map(fromPercent), Map(toPercent));
}

// ---------------------------------------------------------------------------------------
// Writing

ChunkWriter::ChunkWriter(std::uint32_t kind, std::string_view applicationKey) {
  // Length and checksum stay zero until SealImage sets them. Kind and key follow as the first
  // fields of the body, in the order in which OpenHeader reads them.
  FileHeader header{};
  std::memcpy(header.magic, kFileMagic, sizeof header.magic);
  header.version = kFileVersion;
  Record(header);
  U32(kind);
  String(applicationKey);
}

void ChunkWriter::Begin(std::uint32_t tag) {
  // An offset is kept and not a pointer, since the buffer may move as it grows. The stack lets
  // chunks nest, and End closes the innermost one.
  open_.push_back(bytes_.size());
  Record(ChunkHeader{tag, 0});
}

void ChunkWriter::End() {
  if (open_.empty())
    return;
  const std::size_t at = open_.back();
  open_.pop_back();
  // The length leaves out the chunk's own header but includes nested chunks with theirs; a chunk
  // holding a single U32 gets 4.
  const std::uint32_t length = static_cast<std::uint32_t>(bytes_.size() - at - sizeof(ChunkHeader));
  std::memcpy(bytes_.data() + at + offsetof(ChunkHeader, length), &length, sizeof length);
}

// Puts the size in front so that ChunkReader::Bytes can find the end. Raw writes no size, so its
// reader must know it.
void ChunkWriter::Bytes(const void* data, std::size_t size) {
  U32(static_cast<std::uint32_t>(size));
  Raw(data, size);
}

void ChunkWriter::Raw(const void* data, std::size_t size) {
  if (size == 0)
    return;
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  bytes_.insert(bytes_.end(), bytes, bytes + size);
}

// Closes chunks still open, since their lengths would otherwise stay 0. The buffer is moved out,
// so the writer is used up afterwards.
std::vector<std::uint8_t> ChunkWriter::Finish() {
  while (!open_.empty())
    End();
  SealImage(bytes_);
  return std::move(bytes_);
}

// Must run again after a change to the body, or Open refuses the image. Repeating it does no harm,
// as the header is not part of the checksum.
void SealImage(std::vector<std::uint8_t>& image) {
  if (image.size() < sizeof(FileHeader))
    return;
  const std::span<const std::uint8_t> body(image.data() + sizeof(FileHeader),
                                           image.size() - sizeof(FileHeader));
  const std::uint32_t length = static_cast<std::uint32_t>(body.size());
  const std::uint32_t crc = Crc32(body);
  std::memcpy(image.data() + offsetof(FileHeader, bodyLength), &length, sizeof length);
  std::memcpy(image.data() + offsetof(FileHeader, bodyCrc), &crc, sizeof crc);
}

int SaveFileSafely(const char* path, std::span<const std::uint8_t> image, Progress progress) {
  if (!path || !*path)
    return ENGINE_E_INTERNAL;
  // Made beside the target and moved over it when complete; a read-only target is refused
  // and left as it is, as the designer's documents are (the platform's move would replace
  // it on some systems).
  FileReplacement replacement(path);
  if (!replacement.Ready())
    return ENGINE_E_FILE;
  {
    // The inner block closes the file before Commit: it is opened without sharing, and an open
    // handle would make the move fail.
    UniqueFile file(CreateFileA(replacement.Path().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file || !WriteAll(file.get(), image, progress) || !FlushFileBuffers(file.get()))
      return ENGINE_E_FILE;
  }
  return replacement.Commit() ? ENGINE_OK : ENGINE_E_FILE;
}

int AppendApplicationData(const char* programPath, std::span<const std::uint8_t> image,
                          Progress progress) {
  if (!programPath)
    return ENGINE_E_INTERNAL;
  UniqueFile file(CreateFileA(programPath, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file)
    return ENGINE_E_FILE;
  // The old end of the program becomes the data offset: a program of 500000 bytes with an image of
  // 1000 gets its trailer at 501000. The sum is limited to 32 bits because the trailer's fields
  // are that wide and LoadAppended refuses larger files.
  const std::uint64_t offset = FileSize(file.get());
  if (offset == UINT64_MAX || offset + image.size() + sizeof(AppendTrailer) > UINT32_MAX)
    return ENGINE_E_FILE;
  AppendTrailer trailer{};
  std::memcpy(trailer.magic, kAppendMagic, sizeof trailer.magic);
  trailer.offset = static_cast<std::uint32_t>(offset);
  trailer.length = static_cast<std::uint32_t>(image.size());
  Progress silent;
  const auto trailerBytes = std::span(reinterpret_cast<const std::uint8_t*>(&trailer), sizeof trailer);
  // The trailer goes last, so an append that breaks off within the image leaves no trailer at the
  // end of the file.
  if (Seek(file.get(), offset) && WriteAll(file.get(), image, progress) &&
      WriteAll(file.get(), trailerBytes, silent) && FlushFileBuffers(file.get()))
    return ENGINE_OK;
  // Leave the program as it was prepared.
  if (Seek(file.get(), offset))
    SetEndOfFile(file.get());
  return ENGINE_E_FILE;
}

// ---------------------------------------------------------------------------------------
// Reading

const std::uint8_t* ChunkReader::Take(std::size_t size) {
  // Once the flag is set, each further read fails as well, even one of size 0. A caller can thus
  // read several fields and check once at the end.
  if (*failed_ || size > Remaining()) {
    Fail();
    return nullptr;
  }
  const std::uint8_t* at = pos_;
  pos_ += size;
  return at;
}

// On failure the output is zeroed, so the caller has defined values until it checks.
bool ChunkReader::Raw(void* out, std::size_t size) {
  const std::uint8_t* at = Take(size);
  if (at)
    std::memcpy(out, at, size);
  else
    std::memset(out, 0, size);
  return at != nullptr;
}

// The span points into the image and lasts only as long as those bytes do; String makes a copy.
std::span<const std::uint8_t> ChunkReader::Bytes() {
  const std::uint32_t size = U32();
  const std::uint8_t* at = Take(size);
  return at ? std::span<const std::uint8_t>(at, size) : std::span<const std::uint8_t>();
}

std::string ChunkReader::String() {
  const std::span<const std::uint8_t> bytes = Bytes();
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

std::uint32_t ChunkReader::Count(std::size_t minItemBytes) {
  const std::uint32_t count = U32();
  // Refuses a count that the remaining bytes cannot hold, before a caller reserves memory for it:
  // 1000 items of at least 8 bytes need 8000 bytes. The product is taken in 64 bits so that it
  // cannot wrap.
  if (static_cast<std::uint64_t>(count) * std::max<std::size_t>(minItemBytes, 1) > Remaining()) {
    Fail();
    return 0;
  }
  return count;
}

// The end of the data gives nullopt without a failure, while a cut-off header or body sets the
// flag. This reader is already behind the chunk when it is returned, so a caller can skip an
// unknown tag by ignoring it.
std::optional<Chunk> ChunkReader::NextChunk() {
  if (*failed_ || AtEnd())
    return std::nullopt;
  const ChunkHeader header = Record<ChunkHeader>();
  const std::uint8_t* at = Take(header.length);
  if (!at)
    return std::nullopt;
  return Chunk{header.tag, ChunkReader(at, header.length, failed_)};
}

// Leaves owned_ alone on purpose: Load and LoadAppended pass it to Open, which calls Reset again,
// and clearing it here would destroy the bytes about to be opened.
void FileImage::Reset() {
  chunks_ = {};
  version_ = 0;
  kind_ = 0;
  applicationKey_.clear();
  failed_ = true;  // until an image is open, readers get nothing
}

// The image is not copied; chunks_ points into it, so a caller that passes its own buffer must
// keep it alive and unchanged. The second Reset is needed because OpenHeader can still fail after
// setting the kind and clearing the flag.
int FileImage::Open(std::span<const std::uint8_t> image) {
  Reset();
  const int rc = OpenHeader(image);
  if (rc != ENGINE_OK)
    Reset();
  return rc;
}

int FileImage::OpenHeader(std::span<const std::uint8_t> image) {
  FileHeader header{};
  if (image.size() < sizeof header)
    return ENGINE_E_FORMAT;
  std::memcpy(&header, image.data(), sizeof header);
  if (std::memcmp(header.magic, kFileMagic, sizeof header.magic) != 0)
    return ENGINE_E_FORMAT;
  // The container's own integrity first: a damaged version word is damage, not a newer file.
  const std::span<const std::uint8_t> body = image.subspan(sizeof header);
  if (header.bodyLength != body.size() || header.bodyCrc != Crc32(body) || header.version == 0)
    return ENGINE_E_FORMAT;
  // An intact newer file: its body may be laid out differently, so it is not parsed.
  if (header.version > kFileVersion)
    return ENGINE_E_NEWER;
  // The reader fails at once while the flag is set, so it is cleared before the first read.
  failed_ = false;
  ChunkReader reader(body.data(), body.size(), &failed_);
  kind_ = reader.U32();
  applicationKey_ = reader.String();
  if (!reader.Ok())
    return ENGINE_E_FORMAT;
  version_ = header.version;
  // The chunks start where the reader stopped: with a key of three characters that is 4 + 4 + 3 =
  // 11 bytes into the body.
  chunks_ = body.subspan(body.size() - reader.Remaining());
  return ENGINE_OK;
}

int FileImage::Load(const char* path, Progress progress) {
  Reset();
  if (!path)
    return ENGINE_E_INTERNAL;
  UniqueFile file = OpenForReading(path);
  if (!file)
    return ENGINE_E_FILE;
  const std::uint64_t size = FileSize(file.get());
  if (size == UINT64_MAX)
    return ENGINE_E_FILE;
  // Checked before ReadRange allocates a buffer of the file's size.
  if (size > kMaxImageSize)
    return ENGINE_E_FORMAT;
  if (!ReadRange(file.get(), 0, static_cast<std::size_t>(size), owned_, progress))
    return ENGINE_E_FILE;
  return Open(owned_);
}

int FileImage::LoadAppended(const char* programPath, std::uint32_t offset, Progress progress) {
  Reset();
  if (!programPath)
    return ENGINE_E_INTERNAL;
  UniqueFile file = OpenForReading(programPath);
  if (!file)
    return ENGINE_E_FILE;
  const std::uint64_t size = FileSize(file.get());
  if (size == UINT64_MAX)
    return ENGINE_E_FILE;
  if (size < sizeof(AppendTrailer) + sizeof(FileHeader) || size > UINT32_MAX)
    return ENGINE_E_FORMAT;
  // The small reads before the image use this, as they would otherwise report 100 percent before
  // the real work starts.
  Progress silent;
  std::vector<std::uint8_t> bytes;
  if (!ReadRange(file.get(), size - sizeof(AppendTrailer), sizeof(AppendTrailer), bytes, silent))
    return ENGINE_E_FILE;
  AppendTrailer trailer{};
  std::memcpy(&trailer, bytes.data(), sizeof trailer);
  // Program, image and trailer must fill the file exactly, so bytes added behind the trailer or
  // cut out before it make the file invalid. The sum is taken in 64 bits so that large fields
  // cannot wrap to a matching size.
  if (std::memcmp(trailer.magic, kAppendMagic, sizeof trailer.magic) != 0 ||
      static_cast<std::uint64_t>(trailer.offset) + trailer.length + sizeof trailer != size ||
      trailer.length > kMaxImageSize)
    return ENGINE_E_FORMAT;
  // An offset of 0 means that the caller does not know it. The trailer's figure is then accepted
  // only if a marker in the stub names the same offset; otherwise the caller's offset must equal
  // it.
  if (offset == 0) {
    if (trailer.offset > kLargestMarkerOffset)
      return ENGINE_E_FORMAT;
    if (!ReadRange(file.get(), 0, trailer.offset, bytes, silent))
      return ENGINE_E_FILE;
    if (!StubNamesOffset(bytes, trailer.offset))
      return ENGINE_E_FORMAT;
  } else if (offset != trailer.offset) {
    return ENGINE_E_FORMAT;
  }
  if (!ReadRange(file.get(), trailer.offset, trailer.length, owned_, progress))
    return ENGINE_E_FILE;
  return Open(owned_);
}

}  // namespace tolq::engine
