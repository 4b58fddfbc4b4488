// The one rule by which the editor command, the process component, the module tool and the
// designer command turn a command text into an application name and a command line.
#include <gtest/gtest.h>
#include <windows.h>

#include <set>
#include <string>

#include "ProgramStart.h"

namespace {

// The program's folder and the system folder are searched; C:\Diagramme is the current
// directory of the user, where a program of a helper's name has been planted.
tolq::ProgramLookup FixedLookup() {
  // Static, so the isFile lambda can use it without a capture after this function has returned.
  // C:\Program.exe is there to catch a search that cuts an unquoted path at its first blank.
  static const std::set<std::string> files = {
      "C:\\Tolq\\fixmod.exe",
      "C:\\windows\\system32\\wordpad.exe",
      "C:\\windows\\system32\\mspaint.exe",
      "C:\\Program Files\\Paint\\mspaint.exe",
      "C:\\Program Files\\Modan Designer\\ModanDesigner.exe",
      "C:\\Werk\tzeug\\fixmod.exe",
      "C:\\Program.exe",
      "C:\\Diagramme\\wordpad.exe",
      "C:\\Diagramme\\planted.exe",
  };
  tolq::ProgramLookup lookup;
  // The order matters, because the first folder holding the file should win. C:\Diagramme is left
  // out on purpose, so its two files must not be found by bare name.
  lookup.folders = {"C:\\Tolq\\", "C:\\windows\\system32\\"};
  lookup.isFile = [](const std::string& path) { return files.count(path) != 0; };
  lookup.expand = [](const std::string& text) {
    std::string expanded = text;
    const std::string reference = "%SystemRoot%";
    // Replaces every reference. The loop ends because the replacement text does not contain the
    // reference itself.
    for (size_t at; (at = expanded.find(reference)) != std::string::npos;)
      expanded.replace(at, reference.size(), "C:\\windows");
    return expanded;
  };
  return lookup;
}

// In each accepted row the command line starts with the application's full path in quotes, whether
// or not the command was quoted. Arguments written in the command come next, or those passed
// separately, after one blank; with none, nothing follows the closing quote. A refused row gives
// no result at all, rather than a guess at another program.
TEST(ProgramStart, CommandTextsGiveApplicationAndCommandLine) {
  struct Case {
    const char* what;
    const char* command;
    const char* arguments;
    bool expand;
    const char* application;  // null: refused
    const char* commandLine;
  } cases[] = {
      {"editor, bare name: the system folder's program, not the current directory's", "wordpad.exe",
       "\"C:\\Daten\\Info.txt\"", false, "C:\\windows\\system32\\wordpad.exe",
       "\"C:\\windows\\system32\\wordpad.exe\" \"C:\\Daten\\Info.txt\""},
      {"process, bare name without extension", "wordpad", "", false, "C:\\windows\\system32\\wordpad.exe",
       "\"C:\\windows\\system32\\wordpad.exe\""},
      {"process, bare name found only in the current directory", "planted.exe", "", false, nullptr, nullptr},
      {"editor, path with blank", "C:\\Program Files\\Paint\\mspaint.exe", "\"C:\\Temp\\tq1.bmp\"", false,
       "C:\\Program Files\\Paint\\mspaint.exe", "\"C:\\Program Files\\Paint\\mspaint.exe\" \"C:\\Temp\\tq1.bmp\""},
      {"module tool, path with tab", "C:\\Werk\tzeug\\fixmod.exe", "-ue=1 \"C:\\Ziel\\Modul\"", false,
       "C:\\Werk\tzeug\\fixmod.exe", "\"C:\\Werk\tzeug\\fixmod.exe\" -ue=1 \"C:\\Ziel\\Modul\""},
      {"module tool, already quoted", "\"C:\\Tolq\\fixmod.exe\"", "-un=Modul \"C:\\Ziel\\Modul\"", false,
       "C:\\Tolq\\fixmod.exe", "\"C:\\Tolq\\fixmod.exe\" -un=Modul \"C:\\Ziel\\Modul\""},
      {"designer, quoted with arguments", "\"C:\\Program Files\\Modan Designer\\ModanDesigner.exe\" /neu", "",
       false, "C:\\Program Files\\Modan Designer\\ModanDesigner.exe",
       "\"C:\\Program Files\\Modan Designer\\ModanDesigner.exe\" /neu"},
      {"designer, unquoted path with blank and arguments: the longest existing prefix",
       "C:\\Program Files\\Modan Designer\\ModanDesigner.exe /neu", "", false,
       "C:\\Program Files\\Modan Designer\\ModanDesigner.exe",
       "\"C:\\Program Files\\Modan Designer\\ModanDesigner.exe\" /neu"},
      {"designer, unquoted path of no program is never C:\\Program.exe",
       "C:\\Program Files\\Modan\\Fehlt.exe", "", false, nullptr, nullptr},
      {"designer, leading quote only", "\"C:\\Program Files\\Modan Designer\\ModanDesigner.exe /neu", "", false,
       nullptr, nullptr},
      {"process, quote closing inside the program part", "\"C:\\Program Files\"\\Paint\\mspaint.exe", "", false,
       nullptr, nullptr},
      {"editor, REG_EXPAND_SZ command", "%SystemRoot%\\system32\\mspaint.exe \"%1\"", "", true,
       "C:\\windows\\system32\\mspaint.exe", "\"C:\\windows\\system32\\mspaint.exe\" \"%1\""},
      {"editor, the same text not expanded", "%SystemRoot%\\system32\\mspaint.exe \"%1\"", "", false, nullptr,
       nullptr},
      {"empty command", "", "x", false, nullptr, nullptr},
  };
  const tolq::ProgramLookup lookup = FixedLookup();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<tolq::ProgramStart> start = tolq::ProgramStartOf(c.command, c.arguments, lookup, c.expand);
    // The failure text reads start only when the expectation fails, which is when start does hold
    // a value.
    if (!c.application) {
      EXPECT_FALSE(start) << "started as " << start->commandLine;
      continue;
    }
    // Must be fatal, since the next lines dereference start.
    ASSERT_TRUE(start);
    EXPECT_EQ(start->application, c.application);
    EXPECT_EQ(start->commandLine, c.commandLine);
  }
}

TEST(ProgramStart, SystemLookupNeverHoldsTheCurrentDirectory) {
  const std::string previousPath = [] {
    // 32767 characters is the longest value Windows allows for an environment variable, so PATH is
    // not cut and can be restored whole.
    char value[32767] = {};
    GetEnvironmentVariableA("PATH", value, sizeof value);
    return std::string(value);
  }();
  // The relative entries "." and "Relativ" go in front of the real ones, so a lookup that took
  // PATH as it stands would list them.
  ASSERT_TRUE(SetEnvironmentVariableA("PATH", (".;Relativ;" + previousPath).c_str()));
  const tolq::ProgramLookup lookup = tolq::SystemProgramLookup();
  // Restored before the checks, so that a failing assertion cannot leave the altered PATH to later
  // tests.
  SetEnvironmentVariableA("PATH", previousPath.c_str());
  for (const std::string& folder : lookup.folders) {
    SCOPED_TRACE(folder);
    // The size test comes first and guards folder[1]. Accepted are a drive form such as "C:\" and
    // a network path beginning with two backslashes. "Relativ\" is long enough but has 'e' in
    // second place and fails.
    EXPECT_TRUE(folder.size() >= 3 && (folder[1] == ':' || folder.rfind("\\\\", 0) == 0)) << "not absolute";
    EXPECT_EQ(folder.back(), '\\');
  }
  // Makes sure that folders[1] exists before it is read below.
  ASSERT_GE(lookup.folders.size(), 2u);
  char system[MAX_PATH] = {};
  GetSystemDirectoryA(system, MAX_PATH);
  // The system directory comes second, as in FixedLookup. GetSystemDirectoryA returns it without a
  // closing backslash, while the lookup's folders end in one.
  EXPECT_EQ(lookup.folders[1], std::string(system) + "\\");
}

}  // namespace
