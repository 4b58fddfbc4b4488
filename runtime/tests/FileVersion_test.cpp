// The registration library's own reading of a library's file version: the same number as the
// version API for the libraries it knows the layout of, and nothing (never a wrong number or
// a read beyond the file) for damaged or cut copies of them, and 0 as the version API gives for
// an image without a version resource.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "testing/staged/BuiltProgram.h"
#include "base/Handles.h"
#include "reg/FileVersion.h"

namespace tolq::testing {
namespace {

using tolq::registration::ReadFileVersion;
using tolq::registration::VersionByApi;

// The fixture libraries: versions 1 and 2 of one source.
constexpr const char* kLibraries[] = {REG_FIXTURE_V1_FILE, REG_FIXTURE_V2_FILE};
constexpr WORD kResourceDirectory = IMAGE_DIRECTORY_ENTRY_RESOURCE;

// Gives nullopt also when the file cannot be opened or measured, not just when the reader
// declines. The handle shares the file for reading alone, so it must be closed on return for the
// next case to be able to rewrite the same path.
std::optional<uint64_t> ReadVersionOf(const std::string& path) {
  tolq::UniqueFile file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  LARGE_INTEGER size{};
  if (!file || !GetFileSizeEx(file.get(), &size))
    return std::nullopt;
  return ReadFileVersion(file.get(), static_cast<uint64_t>(size.QuadPart));
}

// Binary mode keeps line-end translation from altering the image. A file that cannot be opened
// gives an empty vector, which the size assertion in the damage test catches.
std::vector<char> Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Truncating matters for the cut cases: without it a shorter copy would keep the tail of the
// longer one before it. An empty vector leaves a file of zero bytes.
void Write(const std::string& path, const std::vector<char>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The image's headers in a copy of its bytes, for the cases that damage one field.
struct Headers {
  IMAGE_DOS_HEADER* dos;
  // The 32-bit layout matters for the optional header: in a 64-bit image the data directories
  // start 16 bytes further on.
  IMAGE_NT_HEADERS32* nt;
};
// Both pointers point into the vector's own buffer, so they are stale once it is resized. e_lfanew
// is followed unchecked: call this on bytes whose headers are still whole, before the damage is
// done.
Headers HeadersOf(std::vector<char>& bytes) {
  auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(bytes.data());
  return {dos, reinterpret_cast<IMAGE_NT_HEADERS32*>(bytes.data() + dos->e_lfanew)};
}

// The file offset of the image's resource directory.
size_t ResourcesAt(std::vector<char>& bytes) {
  const Headers h = HeadersOf(bytes);
  // This is an address in the loaded image, not a position in the file; the section table
  // translates between the two.
  const DWORD rva = h.nt->OptionalHeader.DataDirectory[kResourceDirectory].VirtualAddress;
  // The section table follows the optional header, whose length the file header states, so that
  // value is used rather than the size of the structure.
  const auto* sections = reinterpret_cast<const IMAGE_SECTION_HEADER*>(
      reinterpret_cast<const char*>(&h.nt->OptionalHeader) + h.nt->FileHeader.SizeOfOptionalHeader);
  // The lower bound is tested first because the unsigned subtraction would wrap for a section that
  // starts above the address. For a section at address 0x3000 with its raw data at 0x1200, the
  // address 0x3010 gives file offset 0x1210.
  for (WORD i = 0; i < h.nt->FileHeader.NumberOfSections; ++i)
    if (rva >= sections[i].VirtualAddress && rva - sections[i].VirtualAddress < sections[i].SizeOfRawData)
      return sections[i].PointerToRawData + (rva - sections[i].VirtualAddress);
  // A fatal assertion needs a function returning void, so this records the failure and the caller
  // goes on with offset 0.
  ADD_FAILURE() << "no section holds the resources";
  return 0;
}

TEST(FileVersion, TheLibrariesGiveTheVersionApisNumber) {
  for (const char* library : kLibraries) {
    const std::string path = BuildTreePath(library);
    SCOPED_TRACE(path);
    const uint64_t expected = VersionByApi(path);
    // Zero is what an image without a version resource gives, so it would prove nothing about
    // reading one.
    ASSERT_NE(expected, 0u) << "the fixture has a version resource";
    EXPECT_EQ(ReadVersionOf(path), std::optional<uint64_t>(expected));
  }
  // The two fixtures must differ, so a reader that gave one fixed number could not pass.
  EXPECT_NE(ReadVersionOf(BuildTreePath(kLibraries[0])), ReadVersionOf(BuildTreePath(kLibraries[1])));
}

// Renames the resource type of the version resource in the root of the resource table.
void RenameVersionType(std::vector<char>& bytes) {
  struct Entry {
    DWORD name;
    DWORD offset;
  };
  const size_t root = ResourcesAt(bytes);
  const auto* head = reinterpret_cast<const IMAGE_RESOURCE_DIRECTORY*>(bytes.data() + root);
  // The entries follow the directory header directly, the named ones first and then those with a
  // numeric id.
  auto* entries = reinterpret_cast<Entry*>(bytes.data() + root + sizeof *head);
  constexpr DWORD kVersionType = 16;
  constexpr DWORD kUnusedType = 0x7FFF;
  // Named entries can be walked too: their name field has the top bit set and so never equals 16.
  // Changing just the id leaves sizes and offsets intact, so the table stays readable but holds no
  // version type.
  for (int i = 0; i < head->NumberOfNamedEntries + head->NumberOfIdEntries; ++i)
    if (entries[i].name == kVersionType)
      entries[i].name = kUnusedType;
}

TEST(FileVersion, DamagedOrCutCopiesGiveNothingOrTheApisNumber) {
  const std::string scratch = ScratchFolder("tolq-fileversion-");
  const std::string copy = scratch + "\\copy.dll";
  const std::vector<char> original = Bytes(BuildTreePath(kLibraries[0]));
  ASSERT_GT(original.size(), sizeof(IMAGE_DOS_HEADER));
  constexpr std::optional<uint64_t> kNothing;  // the caller asks the version API
  // Zero is an answer, that the image has no version, while kNothing means that the reader gives
  // none.
  constexpr std::optional<uint64_t> kNoVersion = 0;
  struct Case {
    const char* name;
    std::function<void(std::vector<char>&)> damage;
    std::optional<uint64_t> expected;
  };
  // Each damage works out its offsets from the intact bytes before it resizes or overwrites. With
  // e_lfanew at 128, the copy cut after the headers keeps 128 + 248 = 376 bytes and loses the
  // section table behind them.
  const Case cases[] = {
      {"empty", [](std::vector<char>& b) { b.clear(); }, kNothing},
      {"cut inside the DOS header", [](std::vector<char>& b) { b.resize(sizeof(IMAGE_DOS_HEADER) / 2); }, kNothing},
      {"cut after the headers",
       [](std::vector<char>& b) { b.resize(HeadersOf(b).dos->e_lfanew + sizeof(IMAGE_NT_HEADERS32)); }, kNothing},
      {"cut inside the resource directory", [](std::vector<char>& b) { b.resize(ResourcesAt(b) + sizeof(DWORD)); },
       kNothing},
      {"no DOS signature", [](std::vector<char>& b) { HeadersOf(b).dos->e_magic = 0; }, kNothing},
      {"headers beyond the end", [](std::vector<char>& b) { HeadersOf(b).dos->e_lfanew = static_cast<LONG>(b.size()); },
       kNothing},
      {"negative header offset", [](std::vector<char>& b) { HeadersOf(b).dos->e_lfanew = -1; }, kNothing},
      {"no image signature", [](std::vector<char>& b) { HeadersOf(b).nt->Signature = 0; }, kNothing},
      {"a 64-bit image", [](std::vector<char>& b) { HeadersOf(b).nt->OptionalHeader.Magic = IMAGE_NT_OPTIONAL_HDR64_MAGIC; },
       kNothing},
      {"no sections", [](std::vector<char>& b) { HeadersOf(b).nt->FileHeader.NumberOfSections = 0; }, kNothing},
      {"too many sections", [](std::vector<char>& b) { HeadersOf(b).nt->FileHeader.NumberOfSections = 0xFFFF; },
       kNothing},
      {"resources larger than their section",
       [](std::vector<char>& b) { HeadersOf(b).nt->OptionalHeader.DataDirectory[kResourceDirectory].Size = 0x7FFFFFFF; },
       kNothing},
      {"resources outside every section",
       [](std::vector<char>& b) {
         HeadersOf(b).nt->OptionalHeader.DataDirectory[kResourceDirectory].VirtualAddress = 0x7FFFFFF0;
       },
       kNothing},
      {"too few directory slots", [](std::vector<char>& b) { HeadersOf(b).nt->OptionalHeader.NumberOfRvaAndSizes = 2; },
       kNothing},
      {"no resources at all",
       [](std::vector<char>& b) { HeadersOf(b).nt->OptionalHeader.DataDirectory[kResourceDirectory] = {}; }, kNoVersion},
      {"resources without a version", RenameVersionType, kNoVersion},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh copy for each case keeps the damages from adding up.
    std::vector<char> bytes = original;
    c.damage(bytes);
    Write(copy, bytes);
    const std::optional<uint64_t> read = ReadVersionOf(copy);
    EXPECT_EQ(read, c.expected);
    // The API is asked about the damaged copy itself, not the original, and just when the reader
    // gave a number.
    if (read) {
      EXPECT_EQ(*read, VersionByApi(copy)) << "never another number than the version API's";
    }
  }
  // The copy goes first, since a folder can be removed only when it is empty.
  DeleteFileA(copy.c_str());
  RemoveDirectoryA(scratch.c_str());
}

}  // namespace
}  // namespace tolq::testing
