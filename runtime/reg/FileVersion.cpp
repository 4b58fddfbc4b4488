#include "reg/FileVersion.h"

#include <cstddef>
#include <cwchar>
#include <iterator>
#include <string>
#include <vector>

namespace tolq::registration {

namespace {

constexpr WORD kVersionType = 16;       // RT_VERSION
constexpr WORD kVersionResourceId = 1;  // VS_VERSION_INFO
constexpr WORD kMaxSections = 96;       // the loader's own limit
constexpr DWORD kMaxDirectoryEntries = 4096;
constexpr DWORD kHighBit = 0x80000000u;  // an entry's name is a text / its data is a directory
constexpr DWORD kIdMask = 0xFFFFu;
constexpr wchar_t kVersionKey[] = L"VS_VERSION_INFO";
constexpr uint64_t kNoVersion = 0;  // what the version API's reading gives without one

// One entry of a resource directory as it is stored.
struct DirectoryEntry {
  DWORD name;    // high bit: a text's offset; else the id in the low word
  DWORD offset;  // high bit: a directory's offset; else a data entry's (in the resources)
};
static_assert(sizeof(DirectoryEntry) == 8);

enum class Found { kYes, kNo, kUnknown };
struct Lookup {
  Found found;
  DWORD offset = 0;  // when found
};

// The start of the version resource: its header, its key and the fixed file information.
struct VersionHead {
  WORD length;
  WORD valueLength;
  WORD type;
  wchar_t key[std::size(kVersionKey)];  // "VS_VERSION_INFO" and its terminator
  WORD padding;  // the value starts on a 32-bit boundary
  VS_FIXEDFILEINFO fixed;
};
static_assert(offsetof(VersionHead, key) == 6);
static_assert(offsetof(VersionHead, fixed) == 40);
static_assert(sizeof(VersionHead) == 92);

class Image {
 public:
  Image(HANDLE file, uint64_t size) : file_(file), size_(size) {}

  // Exactly `size` bytes at `offset`, all inside the file.
  bool Read(uint64_t offset, void* out, DWORD size) const {
    if (offset > size_ || size > size_ - offset)
      return false;
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD read = 0;
    return ReadFile(file_, out, size, &read, &at) && read == size;
  }

  // The headers and the section table; false unless the file is a plain 32-bit image with a
  // resource directory.
  bool ReadHeaders() {
    IMAGE_DOS_HEADER dos{};
    if (!Read(0, &dos, sizeof dos) || dos.e_magic != IMAGE_DOS_SIGNATURE || dos.e_lfanew <= 0)
      return false;
    IMAGE_NT_HEADERS32 nt{};
    const uint64_t ntAt = static_cast<uint64_t>(dos.e_lfanew);
    constexpr size_t kDirectoriesNeeded = IMAGE_DIRECTORY_ENTRY_RESOURCE + 1;
    if (!Read(ntAt, &nt, sizeof nt) || nt.Signature != IMAGE_NT_SIGNATURE ||
        nt.OptionalHeader.Magic != IMAGE_NT_OPTIONAL_HDR32_MAGIC ||
        nt.FileHeader.SizeOfOptionalHeader <
            offsetof(IMAGE_OPTIONAL_HEADER32, DataDirectory) + kDirectoriesNeeded * sizeof(IMAGE_DATA_DIRECTORY) ||
        nt.OptionalHeader.NumberOfRvaAndSizes < kDirectoriesNeeded)
      return false;
    const WORD count = nt.FileHeader.NumberOfSections;
    if (count == 0 || count > kMaxSections)
      return false;
    sections_.resize(count);
    const uint64_t sectionsAt = ntAt + offsetof(IMAGE_NT_HEADERS32, OptionalHeader) + nt.FileHeader.SizeOfOptionalHeader;
    if (!Read(sectionsAt, sections_.data(), static_cast<DWORD>(count * sizeof(IMAGE_SECTION_HEADER))))
      return false;
    const IMAGE_DATA_DIRECTORY& resources = nt.OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_RESOURCE];
    if (resources.VirtualAddress == 0 && resources.Size == 0)
      return true;  // no resources at all
    const std::optional<uint64_t> at = OffsetOf(resources.VirtualAddress, resources.Size);
    if (resources.VirtualAddress == 0 || resources.Size == 0 || !at)
      return false;
    resourcesAt_ = *at;
    resourcesSize_ = resources.Size;
    return true;
  }

  bool HasResources() const { return resourcesSize_ != 0; }

  // `size` bytes at the offset into the resources.
  bool ReadResources(DWORD offset, void* out, DWORD size) const {
    return offset <= resourcesSize_ && size <= resourcesSize_ - offset && Read(resourcesAt_ + offset, out, size);
  }

  // The directory's entry with the id, or its only entry when no id is given: found (with the
  // stored offset), absent, or not to be told (a damaged table, or several entries to choose
  // from where the version API would choose by language).
  Lookup Entry(DWORD directory, std::optional<WORD> id) const {
    IMAGE_RESOURCE_DIRECTORY head{};
    if (!ReadResources(directory, &head, sizeof head))
      return {Found::kUnknown};
    const DWORD count = DWORD{head.NumberOfNamedEntries} + head.NumberOfIdEntries;
    if (count == 0)
      return {Found::kNo};
    if (count > kMaxDirectoryEntries || (!id && count != 1))
      return {Found::kUnknown};
    std::vector<DirectoryEntry> entries(count);
    if (!ReadResources(directory + sizeof head, entries.data(), static_cast<DWORD>(count * sizeof(DirectoryEntry))))
      return {Found::kUnknown};
    if (!id)
      return {Found::kYes, entries[0].offset};
    for (const DirectoryEntry& e : entries)
      if (!(e.name & kHighBit) && (e.name & kIdMask) == *id)
        return {Found::kYes, e.offset};
    return {Found::kNo};
  }

  // The file offset of `size` bytes at the address, when one section's stored data holds them.
  std::optional<uint64_t> OffsetOf(DWORD rva, DWORD size) const {
    for (const IMAGE_SECTION_HEADER& s : sections_) {
      if (rva < s.VirtualAddress)
        continue;
      const DWORD into = rva - s.VirtualAddress;
      if (into <= s.SizeOfRawData && size <= s.SizeOfRawData - into)
        return uint64_t{s.PointerToRawData} + into;
    }
    return std::nullopt;
  }

 private:
  HANDLE file_;
  uint64_t size_;
  std::vector<IMAGE_SECTION_HEADER> sections_;
  uint64_t resourcesAt_ = 0;
  DWORD resourcesSize_ = 0;
};

bool IsDirectory(DWORD offset) { return (offset & kHighBit) != 0; }
DWORD DirectoryOffset(DWORD offset) { return offset & ~kHighBit; }

}  // namespace

std::optional<uint64_t> ReadFileVersion(HANDLE file, uint64_t fileSize) {
  Image image(file, fileSize);
  if (!image.ReadHeaders())
    return std::nullopt;
  // Without a version resource the version API has no version either.
  if (!image.HasResources())
    return kNoVersion;
  // Type, name, language: two directories, then the data entry of the only language.
  const Lookup type = image.Entry(0, kVersionType);
  if (type.found == Found::kNo)
    return kNoVersion;
  if (type.found == Found::kUnknown || !IsDirectory(type.offset))
    return std::nullopt;
  const Lookup name = image.Entry(DirectoryOffset(type.offset), kVersionResourceId);
  if (name.found == Found::kNo)
    return kNoVersion;
  if (name.found == Found::kUnknown || !IsDirectory(name.offset))
    return std::nullopt;
  const Lookup language = image.Entry(DirectoryOffset(name.offset), std::nullopt);
  if (language.found == Found::kNo)
    return kNoVersion;
  if (language.found == Found::kUnknown || IsDirectory(language.offset))
    return std::nullopt;
  IMAGE_RESOURCE_DATA_ENTRY data{};
  if (!image.ReadResources(language.offset, &data, sizeof data) || data.Size < sizeof(VersionHead))
    return std::nullopt;
  const std::optional<uint64_t> at = image.OffsetOf(data.OffsetToData, sizeof(VersionHead));
  VersionHead head{};
  if (!at || !image.Read(*at, &head, sizeof head) || head.length < sizeof head || head.length > data.Size ||
      std::wmemcmp(head.key, kVersionKey, std::size(kVersionKey)) != 0 ||
      head.valueLength < sizeof(VS_FIXEDFILEINFO) || head.fixed.dwSignature != VS_FFI_SIGNATURE)
    return std::nullopt;
  return (static_cast<uint64_t>(head.fixed.dwFileVersionMS) << 32) | head.fixed.dwFileVersionLS;
}

uint64_t VersionByApi(const std::string& path) {
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeA(path.c_str(), &ignored);
  if (size == 0)
    return 0;
  std::string block(size, '\0');
  if (!GetFileVersionInfoA(path.c_str(), 0, size, block.data()))
    return 0;
  void* value = nullptr;
  UINT length = 0;
  if (!VerQueryValueA(block.data(), "\\", &value, &length) || !value || length < sizeof(VS_FIXEDFILEINFO))
    return 0;
  const auto* info = static_cast<const VS_FIXEDFILEINFO*>(value);
  if (info->dwSignature != VS_FFI_SIGNATURE)
    return 0;
  return (static_cast<uint64_t>(info->dwFileVersionMS) << 32) | info->dwFileVersionLS;
}

}  // namespace tolq::registration
