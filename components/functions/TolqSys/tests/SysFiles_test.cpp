// Copying, moving and deleting files; directories; special folders; the file search.
#include <gtest/gtest.h>

#include <shlobj.h>

#include <algorithm>

#include "SysFixture.h"

namespace tolq::sys::testing {
namespace {

// Windows-1252 names with blanks and umlauts.
const std::string kSourceName = "Gr\xF6\xDF" "e Pr\xFC" "fung.txt";
const std::string kTargetName = "Kopie \xC4.txt";
const std::string kFolderName = "Ordner mit Leerzeichen";

using Outputs = std::vector<std::pair<int, int32_t>>;

// gtest builds a new fixture object for each test, so temp_ is made anew and no test sees the
// files of another.
class SysFiles : public SysFixture {
 protected:
  TempFolder temp_;
};

// ---- CFile ----
constexpr int kInCopy = 3, kInSource = 4, kInTarget = 5, kInDelete = 6, kInMove = 7;

TEST_F(SysFiles, CopyKeepsAnExistingTargetByDefaultAndReplacesItWithChoiceZero) {
  WriteFileText(temp_ / kSourceName, "neu");
  WriteFileText(temp_ / kTargetName, "alt");
  auto* file = Make<CFile>();
  Text(file, kInSource, temp_ / kSourceName);
  Text(file, kInTarget, temp_ / kTargetName);
  // SetOverwrite has not been called on this component, so the refusal shows the initial setting.
  // The existing target is left as it was.
  Input(file, kInCopy);
  EXPECT_EQ(Numbers(Take()), (Outputs{{CFile::kResultOutput, 0}}));
  EXPECT_EQ(ReadFileText(temp_ / kTargetName), "alt");

  // Choice 0, as the page's "überschreiben" sets it.
  auto* overwriting = Make<CFile>();
  Text(overwriting, kInSource, temp_ / kSourceName);
  Text(overwriting, kInTarget, temp_ / kTargetName);
  // Zero is the value that replaces the target, so it must not be read as a yes-or-no answer to
  // the method's name.
  overwriting->SetOverwrite(0);
  ASSERT_EQ(overwriting->Overwrite(), 0);
  Input(overwriting, kInCopy);
  EXPECT_EQ(Numbers(Take()), (Outputs{{CFile::kResultOutput, 1}}));
  EXPECT_EQ(ReadFileText(temp_ / kTargetName), "neu");
}

TEST_F(SysFiles, OperationsReportFailuresWithoutTouchingFiles) {
  WriteFileText(temp_ / kSourceName, "inhalt");
  // An empty source or target means that this input is not fed at all, so the component keeps its
  // initial path.
  struct Case {
    const char* what;
    std::string source, target;
    int input;
    int32_t result;
  };
  const Case cases[] = {
      {"move of a missing file", temp_ / "fehlt.txt", temp_ / "ziel.txt", kInMove, 0},
      {"copy without a target", temp_ / kSourceName, "", kInCopy, 0},
      {"move without a target", temp_ / kSourceName, "", kInMove, 0},
      {"delete without a source", "", "", kInDelete, 0},
      {"copy into a missing folder", temp_ / kSourceName, temp_ / "kein Ordner\\x.txt", kInCopy, 0},
      {"copy of a directory", temp_.Path(), temp_ / "ziel.txt", kInCopy, 0},
  };
  for (const Case& c : cases) {
    // A new component per case, since a path left from the case before would fill in for the one
    // that is missing on purpose.
    auto* file = Make<CFile>();
    if (!c.source.empty())
      Text(file, kInSource, c.source);
    if (!c.target.empty())
      Text(file, kInTarget, c.target);
    Input(file, c.input);
    EXPECT_EQ(Numbers(Take()), (Outputs{{CFile::kResultOutput, c.result}})) << c.what;
  }
  // Checked once after all cases: no failed move took the source away, and neither the missing
  // file nor the directory produced a target.
  EXPECT_EQ(ReadFileText(temp_ / kSourceName), "inhalt");
  EXPECT_FALSE(Exists(temp_ / "ziel.txt"));
}

TEST_F(SysFiles, PathInputsOutsideOneTo255AreIgnored) {
  auto* file = Make<CFile>();
  Text(file, kInSource, "a.txt");
  const std::string longPath(300, 'x');
  // Four bad inputs: 300 characters, which is over 255, then the lengths 0 and -1 with a readable
  // text, and a null pointer with a plausible length of 5.
  TextInput tooLong(longPath), zero("b.txt", 0), negative("b.txt", -1), nullText("b.txt", 5);
  nullText.value.text = nullptr;
  // All four go to the same component, and the first good path must outlast them. Nothing is sent
  // either, unlike the directory name below, where a bad text clears the name and sends 0.
  for (TextInput* input : {&tooLong, &zero, &negative, &nullText})
    Input(file, kInSource, input->data());
  EXPECT_EQ(file->Source(), "a.txt");
  EXPECT_TRUE(Take().empty());
}

TEST_F(SysFiles, DeleteAndMoveWorkWhileALockedFileStays) {
  WriteFileText(temp_ / "weg.txt", "1");
  WriteFileText(temp_ / "gesperrt.txt", "2");
  WriteFileText(temp_ / kSourceName, "3");
  // Share mode 0 makes Windows refuse the deletion while this handle is open. As a local it is
  // closed before the fixture's temp_ is destroyed.
  tolq::UniqueFile lock(CreateFileA((temp_ / "gesperrt.txt").c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  // Without the lock the second deletion would succeed, so the test must not go on if the file
  // could not be opened.
  ASSERT_TRUE(lock);
  auto* file = Make<CFile>();
  Text(file, kInSource, temp_ / "weg.txt");
  // One component does all three jobs. Each takes the path that was set last, so the order of
  // these lines decides which file is touched.
  Input(file, kInDelete);
  Text(file, kInSource, temp_ / "gesperrt.txt");
  Input(file, kInDelete);
  Text(file, kInSource, temp_ / kSourceName);
  Text(file, kInTarget, temp_ / kTargetName);
  Input(file, kInMove);
  // The results in order of the requests: deleted, refused because of the lock, moved. The refusal
  // does not keep the next request from working.
  EXPECT_EQ(Numbers(Take()), (Outputs{{CFile::kResultOutput, 1}, {CFile::kResultOutput, 0}, {CFile::kResultOutput, 1}}));
  EXPECT_FALSE(Exists(temp_ / "weg.txt"));
  EXPECT_TRUE(Exists(temp_ / "gesperrt.txt"));
  EXPECT_FALSE(Exists(temp_ / kSourceName));
  EXPECT_EQ(ReadFileText(temp_ / kTargetName), "3");
}

// ---- CDirectory ----
constexpr int kInName = 3, kInCreate = 4, kInRemove = 5, kInReadCurrent = 6, kInMakeCurrent = 7;

TEST_F(SysFiles, DirectoryCreateRemoveAndCurrent) {
  Expect(CDirectory::kDirectoryOutput, Kind::kText);
  // The current directory belongs to the whole process and this test changes it, so it is kept
  // here to be put back.
  char saved[MAX_PATH] = {};
  GetCurrentDirectoryA(MAX_PATH, saved);
  auto* directory = Make<CDirectory>();
  const std::string folder = temp_ / kFolderName;
  Text(directory, kInName, folder);
  Input(directory, kInCreate);
  Input(directory, kInCreate);  // exists already
  Input(directory, kInMakeCurrent);
  Input(directory, kInReadCurrent);
  // Windows does not remove a directory that is some process's current one, so this must come
  // before the first removal, or that would answer 0.
  SetCurrentDirectoryA(saved);
  Input(directory, kInRemove);
  Input(directory, kInRemove);  // gone
  // Eight entries from six requests: 1 and 0 for the two creations, the path and 1 for making it
  // current, the path and 1 for reading it, then 1 and 0 for the two removals.
  const std::vector<Sent> sent = Take();
  ASSERT_EQ(sent.size(), 8u);
  EXPECT_EQ(Numbers({sent[0], sent[1]}), (Outputs{{3, 1}, {3, 0}}));
  EXPECT_EQ(sent[2].output, CDirectory::kDirectoryOutput);
  EXPECT_EQ(sent[2].text, folder);
  EXPECT_EQ(sent[2].length, static_cast<int32_t>(folder.size()));
  EXPECT_EQ(sent[4].text, folder);
  EXPECT_EQ(Numbers({sent[3], sent[5], sent[6], sent[7]}), (Outputs{{3, 1}, {3, 1}, {3, 1}, {3, 0}}));
}

TEST_F(SysFiles, DirectoryNameOutsideOneTo259ClearsTheNameAndSendsZero) {
  const std::string longName(300, 'v');
  TextInput zero("x", 0), tooLong(longName), negative("x", -1), nullText("x", 1);
  nullText.value.text = nullptr;
  for (TextInput* input : {&zero, &tooLong, &negative, &nullText}) {
    // Each bad input meets a component that already has a valid name, so the empty name afterwards
    // shows that it was cleared and not merely never set.
    auto* directory = Make<CDirectory>();
    Text(directory, kInName, temp_.Path());
    Input(directory, kInName, input->data());
    EXPECT_EQ(directory->Name(), "");
    Input(directory, kInCreate);
    Input(directory, kInMakeCurrent);
    // Three zeros: one for the refused name itself, then one each for the creation and the change
    // of directory, which have no name left to work with.
    EXPECT_EQ(Numbers(Take()), (Outputs{{3, 0}, {3, 0}, {3, 0}}));
  }
}

// ---- CDirectoryNames ----
TEST_F(SysFiles, SpecialFolderSelectionsMapToShellIds) {
  // The selections 0, 18, -1 and the largest 32-bit value have no folder of their own and fall
  // back to the desktop. 1 and 17 are the outermost cases here that do have one.
  const std::pair<int32_t, int> cases[] = {{1, CSIDL_APPDATA},        {4, CSIDL_DESKTOPDIRECTORY}, {7, CSIDL_PERSONAL},
                                           {15, CSIDL_STARTMENU},     {17, CSIDL_TEMPLATES},       {0, CSIDL_DESKTOP},
                                           {18, CSIDL_DESKTOP},       {-1, CSIDL_DESKTOP},         {2147483647, CSIDL_DESKTOP}};
  for (const auto& [selection, id] : cases)
    EXPECT_EQ(SpecialFolderId(selection), id) << selection;
}

TEST_F(SysFiles, DirectoryNamesSendWindowsSystemAndSpecialFolders) {
  Expect(CDirectoryNames::kPathOutput, Kind::kText);
  char windows[MAX_PATH] = {}, system[MAX_PATH] = {}, desktop[MAX_PATH] = {};
  GetWindowsDirectoryA(windows, MAX_PATH);
  GetSystemDirectoryA(system, MAX_PATH);
  // The expected paths are asked from the system, since they depend on the machine and the user.
  SHGetSpecialFolderPathA(nullptr, desktop, CSIDL_DESKTOP, FALSE);
  auto* names = Make<CDirectoryNames>();
  Input(names, 3);
  Input(names, 4);
  // Input 5 uses the selection held at that moment, so it is set before each pulse. 0 and 18 lie
  // on either side of the valid choices and must both give the desktop.
  names->SetSelection(0);
  Input(names, 5);
  names->SetSelection(18);
  Input(names, 5);
  const std::vector<Sent> sent = Take();
  // One entry per request: this component has a single output and sends no separate result.
  ASSERT_EQ(sent.size(), 4u);
  EXPECT_EQ(sent[0].text, windows);
  EXPECT_EQ(sent[0].length, static_cast<int32_t>(std::strlen(windows)));
  EXPECT_EQ(sent[1].text, system);
  EXPECT_EQ(sent[2].text, desktop);
  EXPECT_EQ(sent[3].text, desktop);
  // Guards the two comparisons before it: had the system call failed, desktop would be empty and
  // would match an empty answer.
  EXPECT_FALSE(sent[2].text.empty());
}

// ---- CFileSearch ----
constexpr int kInSearchDirectory = 3, kInMask = 4, kInSearch = 5, kInSubdirectories = 6;

class SysSearch : public SysFiles {
 protected:
  // Builds a tree with .txt files on three levels and one .dat file that the mask must leave out.
  // The directory "b.c" has a dot in its name and hides a .txt file, which shows whether a search
  // enters it.
  void SetUp() override {
    SysFiles::SetUp();
    Expect(CFileSearch::kMatchesOutput, Kind::kTexts);
    root_ = temp_ / kFolderName;
    CreateDirectoryA(root_.c_str(), nullptr);
    CreateDirectoryA((root_ + "\\unter").c_str(), nullptr);
    CreateDirectoryA((root_ + "\\unter\\tief").c_str(), nullptr);
    CreateDirectoryA((root_ + "\\b.c").c_str(), nullptr);
    WriteFileText(root_ + "\\eins.txt", "");
    WriteFileText(root_ + "\\anderes.dat", "");
    WriteFileText(root_ + "\\unter\\" + kSourceName, "");
    WriteFileText(root_ + "\\unter\\tief\\drei.txt", "");
    WriteFileText(root_ + "\\b.c\\versteckt.txt", "");
  }
  // Runs one search on a new component and returns everything it sent. The search pulse comes last
  // because it works with the directory, mask and choice set before it.
  std::vector<Sent> Search(const std::string& directory, const std::string& mask, int32_t subdirectories) {
    auto* search = Make<CFileSearch>();
    Text(search, kInSearchDirectory, directory);
    Text(search, kInMask, mask);
    Number(search, kInSubdirectories, subdirectories);
    Input(search, kInSearch);
    return Take();
  }
  // Takes a copy and sorts it, because the order of the matches is up to the file system and must
  // not decide a test.
  static std::vector<std::string> Sorted(std::vector<std::string> texts) {
    std::sort(texts.begin(), texts.end());
    return texts;
  }
  std::string root_;
};

TEST_F(SysSearch, FlatSearchSendsBareNamesWithDotEntries) {
  char before[MAX_PATH] = {};
  GetCurrentDirectoryA(MAX_PATH, before);
  const std::vector<Sent> sent = Search(root_, "*.*", 0);
  ASSERT_EQ(sent.size(), 1u);
  // "*.*" also matches names without a dot, such as "unter", and the entries "." and ".." are
  // passed on. Directories are listed like files, so "b.c" appears too.
  EXPECT_EQ(Sorted(sent[0].texts),
            (std::vector<std::string>{".", "..", "anderes.dat", "b.c", "eins.txt", "unter"}));
  for (std::size_t i = 0; i < sent[0].texts.size(); ++i)
    EXPECT_EQ(sent[0].lengths[i], static_cast<int32_t>(sent[0].texts[i].size()));
  char after[MAX_PATH] = {};
  GetCurrentDirectoryA(MAX_PATH, after);
  // The current directory is shared by the whole process, so a search must leave it as it found
  // it.
  EXPECT_STREQ(after, before);
}

TEST_F(SysSearch, RecursiveSearchSendsFullPathsAndSkipsDottedDirectories) {
  char before[MAX_PATH] = {};
  GetCurrentDirectoryA(MAX_PATH, before);
  const std::vector<Sent> sent = Search(root_, "*.txt", 1);
  ASSERT_EQ(sent.size(), 1u);
  // The file in "b.c" is missing from the list because directories with a dot in their name are
  // not entered. "unter" and "tief" have none and are searched down to the last level.
  EXPECT_EQ(Sorted(sent[0].texts), Sorted({root_ + "\\eins.txt", root_ + "\\unter\\" + kSourceName,
                                           root_ + "\\unter\\tief\\drei.txt"}));
  for (std::size_t i = 0; i < sent[0].texts.size(); ++i)
    EXPECT_EQ(sent[0].lengths[i], static_cast<int32_t>(sent[0].texts[i].size()));
  char after[MAX_PATH] = {};
  GetCurrentDirectoryA(MAX_PATH, after);
  EXPECT_STREQ(after, before);
}

TEST_F(SysSearch, AMatchInADriveRootHasALengthOneLargerThanItsPath) {
  // Q: is a folder of the tests linked as a drive by the test set-up.
  const std::string file = "q:\\wurzel " + std::to_string(GetCurrentProcessId()) + ".txt";
  WriteFileText(file, "");
  const std::vector<Sent> sent = Search("q:\\", "wurzel *.txt", 1);
  // The linked folder is not part of temp_, so the file is deleted here, before the first
  // assertion could end the test.
  DeleteFileA(file.c_str());
  ASSERT_EQ(sent.size(), 1u);
  ASSERT_EQ(sent[0].texts.size(), 1u);
  // With the process id 1234 the path "q:\wurzel 1234.txt" has 18 characters and the length sent
  // is 19. Matches in deeper folders are sent with their exact size, so a receiver must not rely
  // on the length for files in a root.
  EXPECT_EQ(sent[0].lengths[0], static_cast<int32_t>(sent[0].texts[0].size()) + 1);
  EXPECT_EQ(sent[0].texts[0], file) << "the root and the name, without a doubled backslash";
}

// With no match, or with a directory that does not exist, no array is sent, not even an empty one.
// The flat and the recursive search behave alike, so a receiver cannot tell the two causes apart.
TEST_F(SysSearch, NothingIsSentWithoutMatchesOrDirectory) {
  EXPECT_TRUE(Search(root_, "*.xyz", 0).empty());
  EXPECT_TRUE(Search(root_, "*.xyz", 1).empty());
  EXPECT_TRUE(Search(temp_ / "gibt es nicht", "*.*", 0).empty());
  EXPECT_TRUE(Search(temp_ / "gibt es nicht", "*.*", 1).empty());
}

}  // namespace
}  // namespace tolq::sys::testing
