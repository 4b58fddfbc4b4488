// The file attribute components: reading and setting attributes, size and times; composing
// and splitting attribute words.
#include <gtest/gtest.h>

#include <regex>

#include "SysFixture.h"

namespace tolq::sys::testing {
namespace {

using Outputs = std::vector<std::pair<int, int32_t>>;
constexpr int kInPath = 3, kInReadAttributes = 4, kInReadSize = 5, kInReadTimes = 6, kInSet = 7, kInClear = 8,
              kInWord = 9;
constexpr int kResult = CFileAttributes::kResultOutput;
// Holds characters above 0x7F in the ANSI code page. The literal is split because a hex escape
// takes every hex digit that follows: the "e" and the "f" would otherwise become part of the
// escapes before them.
const std::string kTimesName = "Gr\xF6\xDF" "e Pr\xFC" "fung.txt";

// Routes the components' attribute changes through NoteAndSet, so a test can check the exact value
// asked for as well as the effect on a real file.
class SysAttributes : public SysFixture {
 protected:
  void SetUp() override {
    SysFixture::SetUp();
    for (int output : {CFileAttributes::kCreatedOutput, CFileAttributes::kAccessedOutput,
                       CFileAttributes::kWrittenOutput})
      Expect(output, Kind::kText);
    // The list is static and outlives a single test, so values noted by an earlier one must go.
    asked_.clear();
    SysCalls().setFileAttributes = &NoteAndSet;
  }
  void TearDown() override {
    // The table of system calls is shared by the whole process; without this, later fixtures would
    // still run through NoteAndSet.
    SysCalls().setFileAttributes = &::SetFileAttributesA;
    SysFixture::TearDown();
  }
  CFileAttributes* On(const std::string& path) {
    auto* attributes = Make<CFileAttributes>();
    Text(attributes, kInPath, path);
    return attributes;
  }
  // Static because the replaced pointer is a plain function pointer without an object, which is
  // also why asked_ is static. It notes the value first and then makes the real call, so a request
  // that fails is noted too.
  static BOOL WINAPI NoteAndSet(LPCSTR path, DWORD attributes) {
    asked_.push_back(attributes);
    return SetFileAttributesA(path, attributes);
  }
  static inline std::vector<DWORD> asked_;
  TempFolder temp_;
};

TEST_F(SysAttributes, KonvertSendsEightTextsInItsOrder) {
  for (int output = 2; output <= 9; ++output)
    Expect(output, Kind::kText);
  auto* konvert = Make<CKonvertFAttributes>();
  struct Case {
    int32_t word;
    std::vector<std::string> texts;  // in the order of sending: outputs 6, 3, 7, 2, 4, 5, 8, 9
  };
  // 0x21 is 0x20 + 0x01, archive on output 2 and read-only on output 6. 0x1880 is 0x1000 + 0x800 +
  // 0x80, so offline, compressed and normal on outputs 5, 9 and 4. In -1 every bit is set, which
  // gives all eight texts.
  const Case cases[] = {
      {0x21, {"Schreibgesch\xFCtzt", "", "", "Archiv", "", "", "", ""}},
      {0, {"", "", "", "", "", "", "", ""}},
      {-1,
       {"Schreibgesch\xFCtzt", "Versteckt", "System", "Archiv", "Normal", "Offline", "Tempor\xE4r", "Komprimiert"}},
      {0x1880, {"", "", "", "", "Normal", "Offline", "", "Komprimiert"}},
  };
  for (const Case& c : cases) {
    Number(konvert, 3, c.word);
    const std::vector<Sent> sent = Take();
    ASSERT_EQ(sent.size(), 8u);
    const int order[] = {6, 3, 7, 2, 4, 5, 8, 9};
    for (int i = 0; i < 8; ++i) {
      EXPECT_EQ(sent[i].output, order[i]);
      EXPECT_EQ(sent[i].text, c.texts[i]) << c.word << " output " << order[i];
      // An attribute that is not set is still sent, as an empty text whose length member is 1 and
      // not 0.
      EXPECT_EQ(sent[i].length, c.texts[i].empty() ? 1 : static_cast<int32_t>(c.texts[i].size()));
    }
  }
}

// Flags {1, 0, 1, 0, 0, 0, 0} give 0x01 + 0x20 = 0x21, and all seven give 0x11A7. The values 2 and
// -1 count as not set, so the last case keeps only offline, 0x1000.
TEST_F(SysAttributes, InsertComposesTheWordFromFlagsThatEqualOne) {
  auto* insert = Make<CInsertFAttributes>();
  using Flags = std::array<int32_t, CInsertFAttributes::kFlagCount>;
  // Order: read-only, hidden, archive, system, temporary, normal, offline.
  const std::pair<Flags, int32_t> cases[] = {
      {{0, 0, 0, 0, 0, 1, 0}, 0x80},   {{1, 0, 1, 0, 0, 0, 0}, 0x21},   {{1, 1, 1, 1, 1, 1, 1}, 0x11A7},
      {{0, 0, 0, 0, 0, 0, 0}, 0},      {{2, -1, 0, 0, 0, 0, 1}, 0x1000},
  };
  Input(insert, 3);
  EXPECT_EQ(Numbers(Take()), (Outputs{{2, 0x80}}));  // the defaults
  for (const auto& [flags, word] : cases) {
    insert->SetFlags(flags);
    Input(insert, 3);
    EXPECT_EQ(Numbers(Take()), (Outputs{{2, word}}));
  }
}

TEST_F(SysAttributes, CompressedBitBecomesAMarkAndTurnsNormalIntoOr) {
  const std::string path = temp_ / "datei.txt";
  WriteFileText(path, "x");
  SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_ARCHIVE);
  // Read back and not assumed to be ARCHIVE, since the expected value below is built on what the
  // file system really reports.
  const DWORD current = GetFileAttributesA(path.c_str());

  auto* plain = On(path);
  Number(plain, kInWord, 0x80);
  Input(plain, kInSet);
  // Without the mark the word is handed over as it is, and the file's ARCHIVE bit is not merged
  // in.
  EXPECT_EQ(asked_, std::vector<DWORD>{0x80});

  asked_.clear();
  auto* marked = On(path);
  Number(marked, kInWord, 0x801);
  // 0x801 is split: bit 0x800 moves into the mark and 0x1 stays as the word.
  EXPECT_EQ(marked->Word(), 0x1u);
  EXPECT_TRUE(marked->CompressedMark());
  Input(marked, kInSet);
  EXPECT_EQ(asked_, std::vector<DWORD>{current | 0x1u}) << "the current attributes ORed with the word";
  // Takes off the read-only bit the previous step asked for, so the next step starts from a plain
  // file again.
  SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_ARCHIVE);
  Number(marked, kInWord, 0x80);  // the mark stays: NORMAL is ORed too
  asked_.clear();
  const DWORD before = GetFileAttributesA(path.c_str());
  Input(marked, kInSet);
  EXPECT_EQ(asked_, std::vector<DWORD>{before | 0x80u});
  SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(SysAttributes, ReadOnlyIsSetReadAndCleared) {
  const std::string path = temp_ / "schutz.txt";
  WriteFileText(path, "x");
  auto* attributes = On(path);
  Number(attributes, kInWord, FILE_ATTRIBUTE_READONLY);
  Input(attributes, kInSet);
  std::vector<Sent> sent = Take();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[1].output, kResult);
  EXPECT_EQ(sent[1].number, 1);
  // The first output is compared with the file itself and not with the word, because setting reads
  // the attributes back and other bits, such as archive, may be present.
  EXPECT_EQ(static_cast<DWORD>(sent[0].number), GetFileAttributesA(path.c_str()));
  if (!(GetFileAttributesA(path.c_str()) & FILE_ATTRIBUTE_READONLY)) {
    GTEST_SKIP() << "the read-only bit does not stick on this system (Wine as root)";
  }
  Input(attributes, kInReadAttributes);
  sent = Take();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_TRUE(sent[0].number & FILE_ATTRIBUTE_READONLY);
  // The word still holds READONLY from above; clearing takes the bits of that same word away from
  // the file.
  Input(attributes, kInClear);
  sent = Take();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_FALSE(sent[0].number & FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(sent[1].number, 1);
}

TEST_F(SysAttributes, FailuresSendZeroOnTheResultOnly) {
  const std::string missing = temp_ / "fehlt.txt";
  WriteFileText(temp_ / "da.txt", "x");
  struct Case {
    const char* what;
    std::string path;
    int32_t word;
    int input;
  };
  // Most rows fail on the file or the path. "clear with the word 0" names an existing file, so
  // there the word alone causes the failure.
  const Case cases[] = {
      {"attributes of a missing file", missing, 0, kInReadAttributes},
      {"size of a missing file", missing, 0, kInReadSize},
      {"times of a missing file", missing, 0, kInReadTimes},
      {"set on a missing file", missing, FILE_ATTRIBUTE_HIDDEN, kInSet},
      {"clear on a missing file", missing, FILE_ATTRIBUTE_HIDDEN, kInClear},
      {"clear with the word 0", temp_ / "da.txt", 0, kInClear},
      {"set with the word 0 on a missing file", missing, 0, kInSet},
      {"attributes without a path", "", 0, kInReadAttributes},
      {"size without a path", "", 0, kInReadSize},
      {"times without a path", "", 0, kInReadTimes},
  };
  for (const Case& c : cases) {
    // A row without a path gets a new component and no path input: an empty text would be refused
    // with a 0 of its own on the result output, and the comparison would then see two outputs.
    auto* attributes = c.path.empty() ? Make<CFileAttributes>() : On(c.path);
    Number(attributes, kInWord, c.word);
    Input(attributes, c.input);
    EXPECT_EQ(Numbers(Take()), (Outputs{{kResult, 0}})) << c.what;
  }
}

TEST_F(SysAttributes, PathInputOutsideOneTo255SendsZero) {
  auto* attributes = On("a.txt");
  const std::string longPath(300, 'p');
  // Three ways to be refused: 300 characters against the limit of 255, a length member of 0
  // although there is a text, and a length member of 1 with a null pointer.
  TextInput tooLong(longPath), zero("b", 0), nullText("b", 1);
  nullText.value.text = nullptr;
  for (TextInput* input : {&tooLong, &zero, &nullText}) {
    Input(attributes, kInPath, input->data());
    EXPECT_EQ(Numbers(Take()), (Outputs{{kResult, 0}}));
  }
  // A refused text leaves the earlier path in place.
  EXPECT_EQ(attributes->Path(), "a.txt");
}

TEST_F(SysAttributes, SizeOfEmptySharedAndLockedFiles) {
  WriteFileText(temp_ / "leer.txt", "");
  WriteFileText(temp_ / "voll.txt", "12345");
  WriteFileText(temp_ / "offen.txt", "123");
  WriteFileText(temp_ / "gesperrt.txt", "1234");
  // Both handles must stay open while the cases run. The first shares reading and writing, so the
  // size can still be read; the second has share mode 0, which refuses every further open for
  // reading or writing.
  tolq::UniqueFile shared(CreateFileA((temp_ / "offen.txt").c_str(), GENERIC_READ | GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));
  tolq::UniqueFile locked(CreateFileA((temp_ / "gesperrt.txt").c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                      OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(shared);
  ASSERT_TRUE(locked);
  // An empty file has the size 0, which is answered as a file that cannot be measured is.
  const std::pair<const char*, Outputs> cases[] = {
      {"leer.txt", {{kResult, 0}}},
      {"voll.txt", {{CFileAttributes::kSizeOutput, 5}, {kResult, 1}}},
      {"offen.txt", {{CFileAttributes::kSizeOutput, 3}, {kResult, 1}}},
      {"gesperrt.txt", {{kResult, 0}}},
  };
  for (const auto& [name, outputs] : cases) {
    auto* attributes = On(temp_ / name);
    Input(attributes, kInReadSize);
    EXPECT_EQ(Numbers(Take()), outputs) << name;
  }
}

TEST_F(SysAttributes, TimesAreSentAsLocalTextsInTheirOrder) {
  WriteFileText(temp_ / kTimesName, "x");
  auto* attributes = On(temp_ / kTimesName);
  Input(attributes, kInReadTimes);
  const std::vector<Sent> sent = Take();
  ASSERT_EQ(sent.size(), 4u);
  // The order of sending is not that of the output numbers: written (7) comes before accessed (6),
  // and the result (4) is last.
  const int order[] = {CFileAttributes::kCreatedOutput, CFileAttributes::kWrittenOutput,
                       CFileAttributes::kAccessedOutput, kResult};
  // Day, month and time parts have two digits with leading zeros, as in "05.03.2024, 14:07:09";
  // regex_match demands that the whole text fits.
  const std::regex format(R"(\d\d\.\d\d\.\d{4}, \d\d:\d\d:\d\d)");
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(sent[i].output, order[i]);
    EXPECT_TRUE(std::regex_match(sent[i].text, format)) << sent[i].text;
    // The length member counts the characters without the terminating zero.
    EXPECT_EQ(sent[i].length, static_cast<int32_t>(sent[i].text.size()));
  }
  EXPECT_EQ(sent[3].output, kResult);
  EXPECT_EQ(sent[3].number, 1);

  // The texts stay when a later reading fails: it sends only the failure.
  Text(attributes, kInPath, temp_ / "fehlt.txt");
  Input(attributes, kInReadTimes);
  EXPECT_EQ(Numbers(Take()), (Outputs{{kResult, 0}}));
}

}  // namespace
}  // namespace tolq::sys::testing
