// The file container: nested chunks written and read back, what readers of a damaged or newer
// file get, safe saving, and application data appended to a program.
//
// The sample document below is written and read the way the model's loader uses the
// container: fields, nested chunks, strings, byte arrays and counted lists.
#include <windows.h>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "testing/framework/TempFolder.h"
#include "FileContainer.h"
#include "TolqEngine.h"

namespace tolq::engine {
namespace {

using Bytes = std::vector<std::uint8_t>;

// ---------------------------------------------------------------------------------------
// Sample document

struct StoredElement {
  int id = 0;
  GUID clsid{};
  std::string name;
  Bytes state;
  // The defaulted comparison of StoredDiagram uses this for its elements, so a field added here
  // must be added to the comparison too, or a round trip could lose it unnoticed.
  bool operator==(const StoredElement& o) const {
    return id == o.id && IsEqualGUID(clsid, o.clsid) && name == o.name && state == o.state;
  }
};

struct StoredDiagram {
  int number = 0;
  double zoom = 0;
  std::vector<StoredElement> elements;
  std::vector<std::array<int, 4>> wires;
  // A vector may have the still incomplete enclosing type as its element, which lets the diagrams
  // form a tree.
  std::vector<StoredDiagram> children;
  bool operator==(const StoredDiagram&) const = default;
};

// The outermost diagram has depth 0, so depths 0 to 32 are read and a diagram at depth 33 fails
// the reader.
constexpr int kMaxNesting = 32;

// Writes the plain fields first and the nested chunks after them, because ReadDiagram takes the
// fields in this fixed order before it asks for chunks. Each Begin needs its End, also around the
// recursion, or the following chunks would land inside the wrong parent.
void WriteDiagram(ChunkWriter& out, const StoredDiagram& d) {
  out.Begin("DIAG");
  out.I32(d.number);
  out.F64(d.zoom);
  for (const StoredElement& e : d.elements) {
    out.Begin("ELEM");
    out.I32(e.id);
    out.Guid(e.clsid);
    out.String(e.name);
    out.Bytes(e.state.data(), e.state.size());
    out.End();
  }
  out.Begin("WIRE");
  // The count goes before the records, so that the reader can check it against the bytes that are
  // left.
  out.U32(static_cast<std::uint32_t>(d.wires.size()));
  for (const auto& w : d.wires)
    out.Record(w);
  out.End();
  for (const StoredDiagram& child : d.children)
    WriteDiagram(out, child);
  out.End();
}

// Fills d from one DIAG chunk and calls itself for nested ones. It returns no error: a failed
// reader hands out no more chunks, the loop ends, and the caller learns of it from the file's
// Result. Chunks with other tags match no branch and are passed over.
void ReadDiagram(ChunkReader& in, StoredDiagram& d, int depth) {
  // Bounds the recursion, since the nesting depth comes from the file and could otherwise use up
  // the stack.
  if (depth > kMaxNesting)
    return in.Fail();
  d.number = in.I32();
  d.zoom = in.F64();
  while (std::optional<Chunk> chunk = in.NextChunk()) {
    ChunkReader& r = chunk->reader;
    if (chunk->tag == ChunkTag("ELEM")) {
      // The reference stays valid because nothing else is added to d.elements during this pass.
      StoredElement& e = d.elements.emplace_back();
      e.id = r.I32();
      e.clsid = r.Guid();
      e.name = r.String();
      const std::span<const std::uint8_t> state = r.Bytes();
      // The span does not own its bytes, so they are copied into the element, which outlives the
      // image.
      e.state.assign(state.begin(), state.end());
    } else if (chunk->tag == ChunkTag("WIRE")) {
      // Count is given the record size of 16 bytes and returns 0 for a count that the chunk cannot
      // hold, so resize never sees such a number.
      d.wires.resize(r.Count(sizeof(std::array<int, 4>)));
      for (auto& w : d.wires)
        w = r.Record<std::array<int, 4>>();
    } else if (chunk->tag == ChunkTag("DIAG")) {
      // The recursion grows the child's own vectors and not d.children, so the reference passed
      // down stays good.
      ReadDiagram(r, d.children.emplace_back(), depth + 1);
    }
  }
}

StoredDiagram SampleDiagram() {
  const GUID lib = {0xCDD9A890, 0xA77F, 0x4125, {0xB0, 0x44, 0x51, 0xFE, 0x1B, 0xCF, 0xF2, 0x3E}};
  // Makes n bytes that depend on both position and length, so that shifted or swapped states show
  // up in a comparison. Values wrap at 256; state(3) gives 3, 40, 77, and state(0) is empty.
  auto state = [](int n) {
    Bytes b(n);
    for (int i = 0; i < n; ++i)
      b[i] = static_cast<std::uint8_t>(i * 37 + n);
    return b;
  };
  // Together the diagrams cover an empty state, an empty name, a name with an umlaut, a diagram
  // without wires and three levels of nesting (1 holds 2 and 4, and 2 holds 3).
  StoredDiagram inner{3, 0.5, {{1, lib, "Editor", state(0)}, {2, lib, "Zähler", state(41)}}, {{0, 4, 2, 4}}, {}};
  StoredDiagram middle{2, 2.0, {{1, lib, "Editor", state(3)}}, {}, {inner}};
  StoredDiagram other{4, 1.0, {{1, lib, "", state(200)}}, {{1, 2, 3, 4}, {5, 6, 7, 8}}, {}};
  return StoredDiagram{1, 1.25,
                 {{1, lib, "Editor", state(16)}, {2, lib, "Konverter", state(64)}, {7, GUID{}, "Platzhalter", state(120)}},
                 {{1, 0, 2, 4}, {2, 2, 7, 5}, {7, 3, 0, 1}},
                 {middle, other}};
}

Bytes WriteSample(const StoredDiagram& d) {
  ChunkWriter out(kFileKindComponent, "Tolqide");
  WriteDiagram(out, d);
  return out.Finish();
}

// 0 with the document, or the error the container gives.
int ReadSample(FileImage& file, StoredDiagram* out) {
  ChunkReader body = file.Body();
  while (std::optional<Chunk> chunk = body.NextChunk()) {
    if (chunk->tag == ChunkTag("DIAG"))
      ReadDiagram(chunk->reader, *out, 0);
  }
  // Asked only after reading, because errors met in nested chunk readers are collected in the file
  // and show up here.
  return file.Result();
}

int OpenSample(std::span<const std::uint8_t> image, StoredDiagram* out) {
  FileImage file;
  // A refused header ends the matter here, so out is left untouched in that case.
  if (int rc = file.Open(image))
    return rc;
  return ReadSample(file, out);
}

// ---------------------------------------------------------------------------------------
// Files

using tolq::testing::TempFolder;

Bytes ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

void WriteFileBytes(const std::string& path, const Bytes& bytes) {
  // Truncating matters because the tests write the same path repeatedly, and a shorter file must
  // not keep the tail of a longer one. The stream closes on return, so the bytes are on file for
  // the next reader.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Global because the callback receives just the percentage and has no way to carry a pointer to a
// test's own list. Tests clear it before they use it.
std::vector<int> g_progress;
int __stdcall RecordProgress(int percent) {
  g_progress.push_back(percent);
  return 1;
}

// ---------------------------------------------------------------------------------------

TEST(FileContainer, NestedChunksRoundTripThroughAFile) {
  TempFolder folder;
  const StoredDiagram sample = SampleDiagram();
  const std::string path = folder / "sample.wvr";
  ASSERT_EQ(SaveFileSafely(path.c_str(), WriteSample(sample)), ENGINE_OK);

  FileImage file;
  ASSERT_EQ(file.Load(path.c_str()), ENGINE_OK);
  EXPECT_EQ(file.Version(), kFileVersion);
  EXPECT_EQ(file.Kind(), kFileKindComponent);
  EXPECT_EQ(file.ApplicationKey(), "Tolqide");
  StoredDiagram loaded;
  ASSERT_EQ(ReadSample(file, &loaded), ENGINE_OK);
  EXPECT_EQ(loaded, sample);
}

TEST(FileContainer, UnknownChunksAndUnreadFieldsAreSkipped) {
  // A later writer adds chunks everywhere and fields at the end of a known chunk.
  ChunkWriter out(0, "");
  out.Begin("NEW1");
  out.String("from a later version");
  out.Begin("DIAG");  // a known tag inside an unknown chunk is not looked at
  out.End();
  out.End();
  out.Begin("DIAG");
  out.I32(9);
  out.F64(3.0);
  out.Begin("ELEM");
  out.I32(5);
  out.Guid(GUID{});
  out.String("Zähler");
  out.Bytes("ab", 2);
  // Lies behind the last field that ReadDiagram takes from ELEM. The reader must find the next
  // chunk from the length of ELEM and not from where reading stopped, or this value would be taken
  // for a chunk header.
  out.I32(0x7FFFFFFF);  // a field this reader does not know
  out.Begin("SUB1");
  out.End();
  out.End();
  out.Begin("NEW2");
  out.U32(0xFFFFFFFF);
  out.End();
  out.End();
  const Bytes image = out.Finish();

  StoredDiagram loaded;
  ASSERT_EQ(OpenSample(image, &loaded), ENGINE_OK);
  // Just the known parts remain: number 9, zoom 3.0 and element 5. The DIAG inside NEW1 must add
  // nothing.
  const StoredDiagram expected{9, 3.0, {{5, GUID{}, "Zähler", {'a', 'b'}}}, {}, {}};
  EXPECT_EQ(loaded, expected);
}

TEST(FileContainer, HeaderDecidesBetweenDamagedAndNewer) {
  const Bytes good = WriteSample(SampleDiagram());
  // Patches the version field in a copy without resealing it, so the version has to be judged from
  // the header as it stands.
  auto withVersion = [&](std::uint32_t version) {
    Bytes b = good;
    std::memcpy(b.data() + offsetof(FileHeader, version), &version, sizeof version);
    return b;
  };
  auto changed = [&](std::size_t at, std::uint8_t value) {
    Bytes b = good;
    b[at] = value;
    return b;
  };
  Bytes longer = good;
  longer.push_back(0);
  Bytes resealedLonger = longer;
  // Sealing makes the header agree with the longer body. The extra byte then passes the header's
  // checks and has to be refused while the chunks are read, unlike the unsealed copy.
  SealImage(resealedLonger);
  struct Case {
    const char* what;
    Bytes image;
    int expected;
  };
  // Flipping a bit or adding 1 gives a byte that surely differs from the one in the good image,
  // whatever the sample holds. The first row shows that the unchanged image is accepted.
  const Case cases[] = {
      {"as written", good, ENGINE_OK},
      {"newer version", withVersion(kFileVersion + 1), ENGINE_E_NEWER},
      {"much newer version", withVersion(0xFFFFFFFF), ENGINE_E_NEWER},
      {"version 0", withVersion(0), ENGINE_E_FORMAT},
      {"other magic", changed(7, '2'), ENGINE_E_FORMAT},
      {"body changed", changed(good.size() - 1, good.back() ^ 1), ENGINE_E_FORMAT},
      {"length changed", changed(offsetof(FileHeader, bodyLength), good[offsetof(FileHeader, bodyLength)] + 1), ENGINE_E_FORMAT},
      {"a byte more", longer, ENGINE_E_FORMAT},
      {"a byte more, resealed", resealedLonger, ENGINE_E_FORMAT},  // a chunk header cut short
      {"header only", Bytes(good.begin(), good.begin() + sizeof(FileHeader)), ENGINE_E_FORMAT},
      {"empty", Bytes(), ENGINE_E_FORMAT},
  };
  for (const Case& c : cases) {
    StoredDiagram loaded;
    EXPECT_EQ(OpenSample(c.image, &loaded), c.expected) << c.what;
  }
}

TEST(FileContainer, LoadTellsMissingFromDamagedFiles) {
  TempFolder folder;
  const Bytes good = WriteSample(SampleDiagram());
  WriteFileBytes(folder / "cut.wvr", Bytes(good.begin(), good.begin() + good.size() / 2));
  WriteFileBytes(folder / "text.wvr", Bytes{'h', 'e', 'l', 'l', 'o'});
  WriteFileBytes(folder / "good.wvr", good);
  struct Case {
    std::string path;
    int expected;
  };
  const Case cases[] = {
      {folder / "missing.wvr", ENGINE_E_FILE},
      {folder / "cut.wvr", ENGINE_E_FORMAT},
      {folder / "text.wvr", ENGINE_E_FORMAT},
      {folder.Path(), ENGINE_E_FILE},  // a folder
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    FileImage file;
    // A successful load comes first on purpose, so that the failing one has old content to drop.
    ASSERT_EQ(file.Load((folder / "good.wvr").c_str()), ENGINE_OK);
    EXPECT_EQ(file.Load(c.path.c_str()), c.expected);
    // Nothing of the file loaded before is left to read.
    EXPECT_FALSE(file.Body().NextChunk());
    // Result reports the format error here even in the rows where Load itself returned
    // ENGINE_E_FILE, because it speaks of the content and there is none.
    EXPECT_EQ(file.Result(), ENGINE_E_FORMAT);
  }
  FileImage file;
  // A null path is a caller's mistake and has its own code, apart from a missing or damaged file.
  EXPECT_EQ(file.Load(nullptr), ENGINE_E_INTERNAL);
}

// Holds an image so that its last byte is followed by a page no one may read: a reader that
// goes past the end crashes the test instead of reading what happens to lie there.
class GuardedImage {
 public:
  explicit GuardedImage(std::size_t capacity) {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    page_ = info.dwPageSize;
    // Rounds the capacity up to whole pages, as protection works by page. With 4096-byte pages,
    // 5000 becomes (5000 + 4095) / 4096 = 2 pages, or 8192 bytes, and one more page follows as the
    // barrier.
    dataBytes_ = (capacity + page_ - 1) / page_ * page_;
    base_ = static_cast<std::uint8_t*>(
        VirtualAlloc(nullptr, dataBytes_ + page_, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    DWORD old = 0;
    VirtualProtect(base_ + dataBytes_, page_, PAGE_NOACCESS, &old);
  }
  ~GuardedImage() { VirtualFree(base_, 0, MEM_RELEASE); }
  // Aligns the image to the end of the readable pages: 5000 bytes in 8192 start at offset 3192.
  // The size must not exceed the capacity given to the constructor. The returned span is good
  // until the next Place, which overwrites the same memory, or until the object goes. With an
  // empty image the span starts right at the barrier, so reading even one byte crashes.
  std::span<const std::uint8_t> Place(const Bytes& bytes) {
    std::uint8_t* at = base_ + dataBytes_ - bytes.size();
    std::memcpy(at, bytes.data(), bytes.size());
    return {at, bytes.size()};
  }

 private:
  std::size_t page_ = 0;
  std::size_t dataBytes_ = 0;
  std::uint8_t* base_ = nullptr;
};

// A small deterministic generator (xorshift32), so every run tries the same cases.
class Random {
 public:
  // Each of the three steps can be undone, so a state other than 0 never turns into 0, where the
  // generator would stay for good. That is why the seed must not be 0.
  std::uint32_t Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
  }
  // Needs n above 0, because the remainder of a division by 0 is undefined.
  std::size_t Below(std::size_t n) { return Next() % n; }

 private:
  std::uint32_t state_ = 0x2545F491;
};

TEST(FileContainer, MutatedImagesGiveAClearResultAndNeverReadOutside) {
  const Bytes good = WriteSample(SampleDiagram());
  const std::size_t bodyStart = sizeof(FileHeader);
  // The spare bytes leave room for the mutation that inserts a byte and so makes the image longer
  // than the original.
  GuardedImage guarded(good.size() + 16);
  Random random;
  int cases = 0, refused = 0;
  const auto start = std::chrono::steady_clock::now();

  // As they come, damaged images fail the header's checks: damaged, or newer when the
  // version grew.
  auto expectRefused = [&](const Bytes& image, const char* what, std::size_t at) {
    StoredDiagram loaded;
    const int rc = OpenSample(guarded.Place(image), &loaded);
    ++cases;
    EXPECT_TRUE(rc == ENGINE_E_FORMAT || rc == ENGINE_E_NEWER) << what << " at " << at << ": " << rc;
  };
  // Tries each proper prefix, from the empty image up to one byte short. The full length is left
  // out because it would be accepted.
  for (std::size_t length = 0; length < good.size(); ++length)
    expectRefused(Bytes(good.begin(), good.begin() + length), "truncated", length);
  for (int i = 0; i < 2000; ++i) {
    Bytes b = good;
    const std::size_t at = random.Below(b.size());
    // Flipping one bit always changes the byte, so no case is the good image again and a refusal
    // can be demanded each time.
    b[at] ^= static_cast<std::uint8_t>(1u << random.Below(8));
    expectRefused(b, "bit flip", at);
  }

  // Resealed, the damage reaches the chunk reader itself, which must stop at every bound.
  auto expectHandled = [&](Bytes image, const char* what, std::size_t at) {
    SealImage(image);
    StoredDiagram loaded;
    const int rc = OpenSample(guarded.Place(image), &loaded);
    ++cases;
    // Adds 1 for each case that was not accepted. The total is compared at the end with the number
    // of all cases.
    refused += rc != ENGINE_OK;
    EXPECT_TRUE(rc == ENGINE_OK || rc == ENGINE_E_FORMAT) << what << " at " << at << ": " << rc;
  };
  const std::uint32_t hostile[] = {0xFFFFFFFF, 0x7FFFFFFF, 0x80000000, 0x10000, 0};
  // Moves on byte by byte and not by field, so that each length and count in the body is
  // overwritten in full at some step, wherever it lies. The bound keeps the four bytes inside the
  // image.
  for (std::size_t at = bodyStart; at + 4 <= good.size(); ++at) {
    for (std::uint32_t value : hostile) {
      Bytes b = good;
      std::memcpy(b.data() + at, &value, sizeof value);
      expectHandled(b, "length overwritten", at);
    }
  }
  // Starts at the end of the header, which stays whole, so the first case is a header with an
  // empty body.
  for (std::size_t length = bodyStart; length < good.size(); ++length)
    expectHandled(Bytes(good.begin(), good.begin() + length), "body truncated", length);
  for (int i = 0; i < 3000; ++i) {
    Bytes b = good;
    const std::size_t at = bodyStart + random.Below(b.size() - bodyStart);
    // Takes the four kinds of damage in turn, 750 cases each. Erasing and inserting move all bytes
    // behind the spot, so the lengths stored in enclosing chunks no longer fit their content.
    // Setting a random byte may happen to change nothing, which expectHandled allows.
    switch (i % 4) {
      case 0: b[at] ^= static_cast<std::uint8_t>(1u << random.Below(8)); break;
      case 1: b[at] = static_cast<std::uint8_t>(random.Next()); break;
      case 2: b.erase(b.begin() + at); break;
      case 3: b.insert(b.begin() + at, static_cast<std::uint8_t>(random.Next())); break;
    }
    expectHandled(b, "body mutated", at);
  }

  // The two random loops give 5000 cases and the others about seven for each body byte, so a much
  // smaller sample diagram would fail here.
  EXPECT_GT(cases, 10000);
  // Guards against a reader that accepts nearly everything. Only resealed cases count as refused,
  // while cases also includes the ones that failed on the header.
  EXPECT_GT(refused, cases / 4) << "the reader noticed too little";
  // A generous limit that a reader would break if a damaged length made it loop for long or do
  // huge amounts of work.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(40));
}

TEST(FileContainer, HostileCountsDoNotReachTheLoader) {
  // A count far beyond what the chunk holds is refused before anything is allocated for it.
  ChunkWriter out(0, "");
  out.Begin("WIRE");
  // With records of 16 bytes this count asks for 0x200000000 bytes, which is 0 when cut to 32
  // bits. A check that multiplied in 32 bits would let it through, although just 4 bytes follow.
  out.U32(0x20000000);
  out.I32(1);
  out.End();
  const Bytes image = out.Finish();
  FileImage file;
  // Opening succeeds because the header and the chunk are well formed. The false count is content
  // and is noticed when it is read.
  ASSERT_EQ(file.Open(image), ENGINE_OK);
  ChunkReader body = file.Body();
  std::optional<Chunk> chunk = body.NextChunk();
  ASSERT_TRUE(chunk);
  EXPECT_EQ(chunk->reader.Count(16), 0u);
  EXPECT_FALSE(chunk->reader.Ok());
  // After the first error every read gives nothing, wherever it is made.
  EXPECT_EQ(chunk->reader.I32(), 0);
  EXPECT_FALSE(body.NextChunk());
  EXPECT_EQ(file.Result(), ENGINE_E_FORMAT);
}

TEST(FileContainer, SavingKeepsThePreviousFileWhenReplacingFails) {
  TempFolder folder;
  const std::string path = folder / "diagram.wvr";
  const Bytes old = WriteSample(StoredDiagram{1, 1.0, {}, {}, {}});
  const Bytes fresh = WriteSample(SampleDiagram());

  // Another program has the old file open without delete sharing: it cannot be replaced.
  WriteFileBytes(path, old);
  HANDLE holder = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  EXPECT_EQ(SaveFileSafely(path.c_str(), fresh), ENGINE_E_FILE);
  // Closed before the later save, which has to be able to replace the file.
  CloseHandle(holder);
  EXPECT_EQ(ReadFileBytes(path), old);
  EXPECT_EQ(folder.Files(), std::vector<std::string>{"diagram.wvr"}) << "temporary file left";

  ASSERT_EQ(SaveFileSafely(path.c_str(), fresh), ENGINE_OK);
  EXPECT_EQ(ReadFileBytes(path), fresh);
  EXPECT_EQ(folder.Files(), std::vector<std::string>{"diagram.wvr"});
  // A missing folder is reported as a file error.
  EXPECT_EQ(SaveFileSafely((folder / "no such folder\\x.wvr").c_str(), fresh), ENGINE_E_FILE);

  // A file marked read-only is refused and kept as it is, attribute and all (the platform's
  // move replaces it on some systems).
  WriteFileBytes(path, old);
  ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(SaveFileSafely(path.c_str(), fresh), ENGINE_E_FILE);
  // The attributes are read before the next line clears them and checked further down. Clearing
  // comes first because Windows does not delete a read-only file, and the folder has to be
  // removable even if a check fails.
  const DWORD attributes = GetFileAttributesA(path.c_str());
  SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(ReadFileBytes(path), old);
  // The failure value has all bits set and would pass the read-only test by itself, so it is ruled
  // out first.
  EXPECT_TRUE(attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(folder.Files(), std::vector<std::string>{"diagram.wvr"}) << "temporary file left";
}

TEST(FileContainer, ProgressIsMappedIntoTheHostsRange) {
  TempFolder folder;
  const std::string path = folder / "big.wvr";
  ChunkWriter out(0, "");
  out.Begin("DATA");
  const Bytes block(300 * 1024, 0x5A);  // several blocks of writing and reading
  out.Bytes(block.data(), block.size());
  out.End();
  const Bytes image = out.Finish();

  struct Case {
    int from, to;
  };
  // The last range is a single point, so each figure reported for it must be 10.
  for (const Case c : {Case{0, 100}, Case{40, 60}, Case{10, 10}}) {
    SCOPED_TRACE(std::to_string(c.from) + "-" + std::to_string(c.to));
    g_progress.clear();
    ASSERT_EQ(SaveFileSafely(path.c_str(), image, Progress(RecordProgress, c.from, c.to)), ENGINE_OK);
    FileImage file;
    // Adds to the same list as the save, which is not cleared in between. The range check thus
    // covers both, while the last figure is the one from loading.
    ASSERT_EQ(file.Load(path.c_str(), Progress(RecordProgress, c.from, c.to)), ENGINE_OK);
    ASSERT_FALSE(g_progress.empty());
    for (std::size_t i = 0; i < g_progress.size(); ++i) {
      EXPECT_GE(g_progress[i], c.from);
      EXPECT_LE(g_progress[i], c.to);
    }
    EXPECT_EQ(g_progress.back(), c.to);
  }

  // A stage of an operation covers its part of the range.
  g_progress.clear();
  // Takes the part from 50 to 100 percent of the range 0 to 200, which is 100 to 200. Report(0)
  // therefore gives 100 and Report(100) gives 200.
  Progress stage = Progress(RecordProgress, 0, 200).Stage(50, 100);
  stage.Report(0);
  stage.Report(0);  // unchanged figures are not repeated
  stage.Report(100);
  EXPECT_EQ(g_progress, (std::vector<int>{100, 200}));
}

// ---------------------------------------------------------------------------------------
// Application data appended to a program

constexpr std::size_t kStubSize = 5000;
constexpr std::size_t kMarkerAt = 3000;

// A prepared program: the marker at kMarkerAt with the given 8 characters behind it, and
// an earlier occurrence of the marker's text with no digits (the stub's own search text).
Bytes MakeStub(std::string_view marker, const std::string& digits) {
  Bytes stub(kStubSize, 0);
  stub[0] = 'M';
  stub[1] = 'Z';
  // Zeros follow this first occurrence where digits would be expected, so a search that stopped at
  // the first match would miss the real marker further on.
  std::memcpy(stub.data() + 100, marker.data(), marker.size());
  // Empty digits leave out the real marker, for the cases where there is nothing to find.
  if (!digits.empty()) {
    std::memcpy(stub.data() + kMarkerAt, marker.data(), marker.size());
    std::memcpy(stub.data() + kMarkerAt + marker.size(), digits.data(), digits.size());
  }
  return stub;
}

std::string Digits(std::size_t value) {
  char text[16];
  // Pads with zeros to the eight characters that follow a marker, so 5000 becomes 00005000.
  std::snprintf(text, sizeof text, "%08u", static_cast<unsigned>(value));
  return text;
}

TEST(FileContainer, AppendedDataIsFoundByOffsetOrByMarker) {
  TempFolder folder;
  const StoredDiagram sample = SampleDiagram();
  const Bytes image = WriteSample(sample);
  const std::string exe = folder / "app.exe";
  // The trailer follows the image directly. The cases add 2 to hit its magic, 8 for its offset and
  // 12 for its length.
  const std::size_t trailerAt = kStubSize + image.size();

  struct Case {
    const char* what;
    std::string_view marker;
    std::string digits;
    std::uint32_t offset;      // 0: find the marker
    std::size_t patchAt;       // a byte changed after appending (0: none)
    int expected;
  };
  // Rows with offset 0 must find the data through the marker's digits; the others give the offset
  // directly and so work without a marker. A failing row changes one thing against a good one,
  // such as digits that name 4999 or a single damaged byte.
  const Case cases[] = {
      {"marker", kProgramMarker, Digits(kStubSize), 0, 0, ENGINE_OK},
      {"offset", kProgramMarker, Digits(kStubSize), kStubSize, 0, ENGINE_OK},
      {"control stub marker", kControlMarker, Digits(kStubSize), 0, 0, ENGINE_OK},
      {"offset without any marker", kProgramMarker, "", kStubSize, 0, ENGINE_OK},
      {"wrong offset", kProgramMarker, Digits(kStubSize), kStubSize + 1, 0, ENGINE_E_FORMAT},
      {"offset inside the data", kProgramMarker, Digits(kStubSize), kStubSize + 20, 0, ENGINE_E_FORMAT},
      {"no marker to find", kProgramMarker, "", 0, 0, ENGINE_E_FORMAT},
      {"marker names another offset", kProgramMarker, Digits(kStubSize - 1), 0, 0, ENGINE_E_FORMAT},
      {"marker digits cut", kProgramMarker, "0000500x", 0, 0, ENGINE_E_FORMAT},
      {"unpatched control stub", kControlMarker, "00000000", 0, 0, ENGINE_E_FORMAT},
      {"trailer magic", kProgramMarker, Digits(kStubSize), 0, trailerAt + 2, ENGINE_E_FORMAT},
      {"trailer offset", kProgramMarker, Digits(kStubSize), kStubSize, trailerAt + 8, ENGINE_E_FORMAT},
      {"trailer length", kProgramMarker, Digits(kStubSize), kStubSize, trailerAt + 12, ENGINE_E_FORMAT},
      {"data damaged", kProgramMarker, Digits(kStubSize), kStubSize, kStubSize + 40, ENGINE_E_FORMAT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Starts each row from a new stub, because appending changes the file and the data of the row
    // before must not stay in it.
    WriteFileBytes(exe, MakeStub(c.marker, c.digits));
    ASSERT_EQ(AppendApplicationData(exe.c_str(), image), ENGINE_OK);
    if (c.patchAt) {
      Bytes patched = ReadFileBytes(exe);
      // An exclusive or with a value other than 0 always changes the byte, so the damage is real
      // whatever was stored there.
      patched[c.patchAt] ^= 0x40;
      WriteFileBytes(exe, patched);
    }
    FileImage file;
    ASSERT_EQ(file.LoadAppended(exe.c_str(), c.offset), c.expected);
    if (c.expected == ENGINE_OK) {
      StoredDiagram loaded;
      EXPECT_EQ(ReadSample(file, &loaded), ENGINE_OK);
      EXPECT_EQ(loaded, sample);
    }
  }

  // The appended program: stub, image, trailer {"TQAPPEND", offset, length}.
  WriteFileBytes(exe, MakeStub(kProgramMarker, Digits(kStubSize)));
  ASSERT_EQ(AppendApplicationData(exe.c_str(), image), ENGINE_OK);
  const Bytes program = ReadFileBytes(exe);
  ASSERT_EQ(program.size(), kStubSize + image.size() + sizeof(AppendTrailer));
  EXPECT_TRUE(std::equal(image.begin(), image.end(), program.begin() + kStubSize));
  AppendTrailer trailer{};
  // Copied out because the trailer's place in the byte vector depends on the image size and need
  // not be aligned for the struct.
  std::memcpy(&trailer, program.data() + trailerAt, sizeof trailer);
  // The length is given because the magic fills its 8 characters with no terminating zero.
  EXPECT_EQ(std::string(trailer.magic, 8), "TQAPPEND");
  EXPECT_EQ(trailer.offset, kStubSize);
  EXPECT_EQ(trailer.length, image.size());

  // A program without data, and none at all.
  WriteFileBytes(exe, MakeStub(kProgramMarker, Digits(kStubSize)));
  FileImage file;
  // The marker names offset 5000, which is the very end of this stub, so there is neither image
  // nor trailer to read.
  EXPECT_EQ(file.LoadAppended(exe.c_str(), 0), ENGINE_E_FORMAT);
  EXPECT_EQ(file.LoadAppended((folder / "missing.exe").c_str(), 0), ENGINE_E_FILE);
  EXPECT_EQ(AppendApplicationData((folder / "missing.exe").c_str(), image), ENGINE_E_FILE);
}

}  // namespace
}  // namespace tolq::engine
