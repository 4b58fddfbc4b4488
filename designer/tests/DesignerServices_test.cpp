// The small services: identifiers, directory paths, the log, internal formats.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "DesignerServices.h"
#include "DllDesc.h"
#include "MemorySettings.h"
#include "testing/framework/TempFolder.h"

namespace {

using tolq::testing::TempFolder;

using namespace tolq::designer;

TEST(DesignerServices, CppIdentifiers) {
  const struct {
    const char* text;
    bool identifier;
  } cases[] = {
      {"_a1", true}, {"Zaehler", true}, {"x", true},     {"1a", false},   {"a-b", false},
      {"", false},   {nullptr, false},  {"\xc4rger", false}, {"a b", false}, {"a\xe4", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(IsCppIdentifier(c.text), c.identifier) << (c.text ? c.text : "(null)");
}

TEST(DesignerServices, DirectoryPathsAreMadeLevelByLevel) {
  TempFolder temp;
  const std::string deep = temp.Path("eins\\zwei\\drei");
  // Only the first level exists beforehand, so the call has to pass over it and make the two
  // below.
  ASSERT_TRUE(CreateDirectoryA(temp.Path("eins").c_str(), nullptr));
  EXPECT_TRUE(CreateDirectoryPath(deep));
  EXPECT_NE(GetFileAttributesA(deep.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_TRUE(CreateDirectoryPath(deep)) << "an existing path";
  EXPECT_TRUE(CreateDirectoryPath(""));
  // A path that starts with a backslash and names no drive is refused.
  EXPECT_FALSE(CreateDirectoryPath("\\ohne Laufwerk\\x"));
  // Under a file nothing can be made.
  const std::string file = temp.Path("datei");
  CloseHandle(CreateFileA(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
  EXPECT_FALSE(CreateDirectoryPath(file + "\\a\\b"));
  EXPECT_EQ(GetFileAttributesA((file + "\\a").c_str()), INVALID_FILE_ATTRIBUTES);
}

// FormatLogText takes a va_list, so this wrapper packs the arguments. Each call must pass the
// types that its letters read.
std::string Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = FormatLogText(format, args);
  va_end(args);
  return text;
}

TEST(DesignerServices, LogTexts) {
  EXPECT_EQ(Format("%I Start %d %b", 5, 1), "** INFORMATION ** Start 5 true");
  // %E and %W take no argument, so "x" goes to %s, 1 and 2 to the two %B, and 0x101 to %b. The 2
  // gives FALSE although it is not zero.
  EXPECT_EQ(Format("%E %W %s %B %B %b", "x", 1, 2, 0x101), "** ERROR ** ** WARNING ** x TRUE FALSE true");
  EXPECT_EQ(Format("100%"), "100%") << "a trailing percent stays";
  // %q takes no argument either, so the 3 is still there for %d.
  EXPECT_EQ(Format("%q%d", 3), "%q3") << "an unknown letter stays plain text";
  EXPECT_EQ(Format("%%d"), "%%d");
  const std::string longText(20000, 'a');
  // The cut falls at the same length whether the long text comes from an argument or is the format
  // itself.
  EXPECT_EQ(Format("%s", longText.c_str()).size(), kLogTextBytes - 1);
  EXPECT_EQ(Format(longText.c_str()).size(), kLogTextBytes - 1);
}

TEST(DesignerServices, TheLogWritesOnlyWhenOn) {
  TempFolder temp;
  MemorySettings settings;
  DesignerLog log(&settings, temp.Path());
  EXPECT_EQ(log.FileName(), temp.Path("Log.txt"));
  // Message returns 0 in each case here, written or not, so only the file's contents show what
  // happened.
  EXPECT_EQ(log.Message("nichts"), 0);
  // A nonzero value is not enough to switch the log on.
  settings.SetNumber("", "Logging", -1);
  EXPECT_EQ(log.Message("nichts"), 0);
  EXPECT_EQ(temp.Read("Log.txt"), "");
  settings.SetNumber("", "Logging", 1);
  EXPECT_EQ(log.Message("%I Start %d %b", 5, 1), 0);
  const std::string line = temp.Read("Log.txt");
  // A text file: the line ends in CR LF.
  ASSERT_EQ(line.size(), 19u + 2 + 30 + 2) << line;
  // The first 19 characters are a stamp, of which only the dot at index 2 is checked; two blanks,
  // the 30 characters of the text and CR LF follow.
  EXPECT_EQ(line.substr(19), "  ** INFORMATION ** Start 5 true\r\n");
  EXPECT_EQ(line[2], '.');
  settings.SetText("", "LogFile", temp.Path("fehlt\\Log.txt"));
  EXPECT_EQ(log.Message("x"), 0) << "a folder that does not exist: nothing written";
}

TEST(DesignerServices, InternalFormatsOutsideTheInternalMode) {
  MemorySettings settings;
  CDllDesc doc(&settings);
  ASSERT_TRUE(doc.Init("Lib", "C:\\Lib_SRC"));
  EXPECT_FALSE(doc.UsesInternalFormats());
  settings.SetNumber("", "InternalUse", 2);
  EXPECT_TRUE(IsInternalUse(&settings));
  // The mode stays off from here on, so that the checks below find internal formats outside it.
  settings.SetNumber("", "InternalUse", 0);
  EXPECT_FALSE(IsInternalUse(&settings));

  // A struct whose member is a struct with a member of the internal format MEMBLOCK (18).
  CTypDesc* inner = doc.NewType(257);
  inner->formatFlags = kNewUserTypeFormat;
  inner->members.Append(new CTypMemberDesc(1, 18, "block", ""));
  CTypDesc* outer = doc.NewType(258);
  outer->formatFlags = kNewUserTypeFormat;
  outer->members.Append(new CTypMemberDesc(1, 257, "inner", ""));
  // Format 258 is outer itself. The search must not follow it endlessly, above all in the later
  // check that expects false, where no internal format ends the search early.
  outer->members.Append(new CTypMemberDesc(2, 258, "self", ""));  // a circle ends
  EXPECT_TRUE(doc.TypeUsesInternalFormat(*outer));
  EXPECT_TRUE(doc.UsesInternalFormats());
  // An enumeration's values are no types.
  inner->formatFlags |= kFormatEnum;
  EXPECT_FALSE(doc.TypeUsesInternalFormat(*outer));
  EXPECT_FALSE(doc.UsesInternalFormats());
  // An output of an internal format.
  CElemDesc* cls = doc.NewClass(doc.FindClass(-2), 1);
  // With inner now an enumeration, no type counts as internal any more, so the true below can come
  // only from this output.
  doc.NewIODesc(*cls, 1)->outputFormat = -5;
  EXPECT_TRUE(doc.UsesInternalFormats());
}

}  // namespace
