// A file made beside its target and moved over it only when complete.
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <iterator>
#include <vector>
#include <string>

#include "FileReplacement.h"
#include "testing/framework/TempFolder.h"

namespace {

// A missing file reads as an empty text, which the check before the commit relies on for a new
// target.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The temporary stream closes at the end of the statement, so the text is in the file before the
// next step.
void WriteAll(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

TEST(FileReplacement, TheTargetChangesOnlyByACommit) {
  enum class Before { kNone, kOld, kReadOnlyOld };
  enum class End { kCommit, kAbandon };
  // Every case runs in a new folder with the target "alt" or no target, and tries to replace it
  // with "neu".
  struct Case {
    const char* what;
    Before before;
    End end;
    bool ready;
    const char* after;  // the target's content; null: no target
  } cases[] = {
      {"new target, committed", Before::kNone, End::kCommit, true, "neu"},
      {"new target, abandoned", Before::kNone, End::kAbandon, true, nullptr},
      {"old target, committed", Before::kOld, End::kCommit, true, "neu"},
      {"old target, abandoned", Before::kOld, End::kAbandon, true, "alt"},
      {"read-only target: refused", Before::kReadOnlyOld, End::kCommit, false, "alt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tolq::testing::TempFolder folder("tolq-replace");
    const std::string target = folder.Path("Name.exe");
    if (c.before != Before::kNone)
      WriteAll(target, "alt");
    // Set only after the old text is written, since the attribute would refuse that write.
    if (c.before == Before::kReadOnlyOld)
      SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_READONLY);
    {
      // The inner block ends this object before the folder is checked; a case that abandons simply
      // leaves the block without a commit.
      tolq::FileReplacement file(target);
      ASSERT_EQ(file.Ready(), c.ready);
      if (c.ready) {
        EXPECT_NE(file.Path(), target);
        // Searching backwards from position 0 can match only at the start, so this tests that the
        // path begins with the folder.
        EXPECT_EQ(file.Path().rfind(folder.Path(""), 0), 0u) << file.Path() << " is not beside the target";
        WriteAll(file.Path(), "neu");
        EXPECT_EQ(ReadAll(target), c.before == Before::kNone ? "" : "alt") << "changed before the commit";
      } else {
        EXPECT_EQ(file.Status(), tolq::FileReplacement::State::kReadOnlyTarget);
      }
      if (c.end == End::kCommit) {
        // For the refused target, Commit must itself report failure.
        EXPECT_EQ(file.Commit(), c.ready);
      }
    }
    if (c.after) {
      EXPECT_EQ(ReadAll(target), c.after);
      // The target must be the only file, which shows that the temporary one is gone after a
      // commit, an abandoned run and a refusal alike.
      EXPECT_EQ(folder.Files(), std::vector<std::string>{"Name.exe"}) << "a temporary file is left";
    } else {
      EXPECT_TRUE(folder.Files().empty());
    }
    if (c.before == Before::kReadOnlyOld) {
      EXPECT_TRUE(tolq::IsReadOnlyFile(target));
    }
  }
}

}  // namespace
