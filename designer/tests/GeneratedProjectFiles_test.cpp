// The project files of each tool chain, the template buffer they are made with, and the
// templates themselves.
#include <gtest/gtest.h>

#include "GeneratedFiles.h"
#include "GeneratorFixtures.h"
#include "ProjectFiles.h"
#include "TemplateBuffer.h"

namespace {

using namespace generator_fixtures;

// Checks the bytes and return values of the project-file writers by running them on small demo
// libraries in scratch folders. The template and buffer tests work without a generation run. The
// others put compiler, options and regeneration flags, or processors and settings, into a
// DemoLibrary and then call the writers. The makefile, DSW, DSP and VCPROJ writers are called for
// compilers that are not theirs too: each has to return kOk there and leave no file, so a test can
// call them all and look at the folder afterwards.
constexpr const char* kWorkDir = "C:\\Programme\\Modan\\ModanSys";

// Two classes in this order: one on CElemObject, one on a window (no OS-9 build).
void AddCounterAndWindow(DemoLibrary& lib) {
  lib.AddClass(kClassElemObject, "CZaehler");
  lib.AddClass(kClassElemObjectUIWindow, "CFenster");
}

// A written file with the scratch folder's path turned into "<PROJECT>".
std::string Stable(const DemoLibrary& lib, const std::string& name) {
  std::string bytes = lib.Read(name);
  const std::string folder = lib.Folder().Path();
  // The search goes on at the replacement itself, which ends because "<PROJECT>" cannot contain a
  // Windows path. The folder must not be empty: an empty text would be found at the same place
  // forever.
  for (std::size_t at = bytes.find(folder); at != std::string::npos; at = bytes.find(folder, at))
    bytes.replace(at, folder.size(), "<PROJECT>");
  return bytes;
}

TEST(GeneratedProjectFiles, TheTemplatesHaveTheirStatedSizes) {
  const struct {
    TextTemplate which;
    std::size_t bytes;  // 0: not stated exactly
    int lines;
  } templates[] = {
      {TextTemplate::kDspFile, 5312, 150},          {TextTemplate::kDswFile, 549, 29},
      {TextTemplate::kHawkComponentFile, 1488, 75}, {TextTemplate::kHawkProjectFile, 0, 62},
      {TextTemplate::kPropertySheetsSource, 0, 72}, {TextTemplate::kPropertySheetsHeader, 417, 13},
      {TextTemplate::kVcprojFile, 5261, 178},
  };
  for (const auto& t : templates) {
    const int id = static_cast<int>(t.which);
    CMemFile buffer;
    // ASSERT ends the test here, because the check of the last two characters below would throw on
    // a text shorter than two.
    ASSERT_EQ(buffer.LoadTemplate(GetModuleHandleA(nullptr), t.which), 0) << id;
    const std::string& text = buffer.Text();
    if (t.bytes) {
      EXPECT_EQ(text.size(), t.bytes) << id;
    }
    // Counting '\n' counts a CR LF ending and a bare LF ending once each, so both kinds of
    // template can be measured alike.
    int lines = 0;
    for (char c : text)
      lines += c == '\n';
    EXPECT_EQ(lines, t.lines) << id;
    // The VCPROJ template ends in a bare LF straight after its closing bracket; the others end in
    // CR LF.
    const bool bareEnd = t.which == TextTemplate::kVcprojFile;
    EXPECT_EQ(text.substr(text.size() - 2), bareEnd ? ">\n" : "\r\n") << id;
  }
  CMemFile missing;
  EXPECT_EQ(missing.LoadFromResource(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(999), "TEXT"), -2);
}

TEST(GeneratedProjectFiles, TheTemplateBufferFindsInsertsAndReplaces) {
  CMemFile buffer;
  EXPECT_EQ(buffer.Find("x").line, -1) << "an empty buffer";
  buffer.Append("eins\r\nzwei [P]\r\ndrei\r\n");
  // Lines and columns count from 1: "[P]" stands after the five characters of "zwei ", so its
  // column is 6. A text that is not found gives -1 for both.
  const struct {
    const char* text;
    int line, column;
  } finds[] = {{"eins", 1, 1}, {"[P]", 2, 6}, {"drei", 3, 1}, {"vier", -1, -1}};
  for (const auto& f : finds) {
    EXPECT_EQ(buffer.Find(f.text).line, f.line) << f.text;
    EXPECT_EQ(buffer.Find(f.text).column, f.column) << f.text;
  }
  buffer.InsertAtLine("null\r\n", 1);
  buffer.InsertAtLine("ende\r\n", 99);
  buffer.InsertAtLine("zweieinhalb\r\n", 4);
  EXPECT_EQ(buffer.Text(), "null\r\neins\r\nzwei [P]\r\nzweieinhalb\r\ndrei\r\nende\r\n");
  // The replacement contains the searched text, so a scan that went back over it would never
  // finish. One "x" is put in and moves "[P]" from column 6 to 7.
  EXPECT_EQ(buffer.ReplaceAll("[P]", "x[P]"), 0);
  EXPECT_EQ(buffer.Find("[P]").column, 7) << "the replacement is not scanned again";
  EXPECT_EQ(buffer.Text(), "null\r\neins\r\nzwei x[P]\r\nzweieinhalb\r\ndrei\r\nende\r\n");

  DemoLibrary lib;
  CMemFile empty;
  // An empty buffer still makes a file, of length zero. The folder "fehlt" below does not exist,
  // so that write fails with -3.
  EXPECT_EQ(empty.WriteToFile(lib.Path("leer.txt")), 0);
  EXPECT_TRUE(FileExists(lib.Path("leer.txt")));
  EXPECT_EQ(lib.Read("leer.txt"), "");
  EXPECT_EQ(empty.WriteToFile(lib.Path("fehlt\\leer.txt")), -3);
}

TEST(GeneratedProjectFiles, EachCompilersFilesEqualTheirGoldenFiles) {
  const struct {
    std::int32_t compiler;
    std::uint32_t options;
    const char* file;    // the written file
    const char* golden;  // its golden file
  } cases[] = {
      {1, kDefaultOptions, "Demo.mak", "Demo.mak"},
      {1, kDefaultOptions | kOptionMfcDialogs, "Demo.mak", "Demo-mfc.mak"},
      {3, kDefaultOptions, "Demo.dsw", "Demo.dsw"},
      {3, kDefaultOptions, "Demo.dsp", "Demo.dsp"},
      {5, kDefaultOptions, "Demo.dsw", "Demo.dsw"},
      {5, kDefaultOptions, "Demo.dsp", "Demo.dsp"},
      {5, kDefaultOptions | kOptionMfcDialogs, "Demo.dsp", "Demo-mfc.dsp"},
      {6, kDefaultOptions, "Demo.vcproj", "Demo-7.00.vcproj"},
      {7, kDefaultOptions, "Demo.vcproj", "Demo-7.10.vcproj"},
      {8, kDefaultOptions | kOptionMfcDialogs, "Demo.vcproj", "Demo-8.00-mfc.vcproj"},
  };
  // Each case gets a new library, so a file left by an earlier case cannot satisfy the checks of
  // which files exist.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.golden) + " of compiler " + std::to_string(c.compiler));
    DemoLibrary lib;
    AddCounterAndWindow(lib);
    lib.Doc().dllData.compiler = c.compiler;
    lib.Doc().dllData.options = c.options;
    GenerationRun run(lib.Doc(), kWorkDir);
    // The fixed date keeps the clock out of the files, as they are compared with stored ones. The
    // third field is the day of the week, not the day.
    run.SetDate(SYSTEMTIME{2005, 3, 0, 5, 0, 0, 0, 0});
    EXPECT_EQ(WriteMakefile(run, UpdateMode::kFull), kOk);
    EXPECT_EQ(WriteDswFile(run, UpdateMode::kFull), kOk);
    EXPECT_EQ(WriteDspFile(run, UpdateMode::kFull), kOk);
    EXPECT_EQ(WriteVcprojFile(run, UpdateMode::kFull), kOk);
    // Compilers 3 and 5 share their golden DSW and DSP files, so their output must be the same
    // byte for byte.
    ExpectGolden(std::string("projects\\") + c.golden, lib.Read(c.file));
    // Each tool chain writes its own files only.
    const struct {
      const char* name;
      bool written;
    } files[] = {{"Demo.mak", c.compiler == 1},
                 {"Demo.dsw", c.compiler == 3 || c.compiler == 5},
                 {"Demo.dsp", c.compiler == 3 || c.compiler == 5},
                 {"Demo.vcproj", c.compiler >= 6},
                 {"Demo.sln", false}};
    for (const auto& f : files)
      EXPECT_EQ(FileExists(lib.Path(f.name)), f.written) << f.name;
  }
}

// An existing file is rewritten only when the option and the kRegenLibrary flag are both set;
// either one alone leaves the "edited" text.
TEST(GeneratedProjectFiles, AnUpdateKeepsExistingProjectFilesUnlessAskedToRenewThem) {
  const struct {
    std::uint32_t options;
    std::uint32_t regenFlags;
    bool rewritten;
  } cases[] = {
      {kOptionUpdateProjectFiles, kRegenLibrary, true},
      {kOptionUpdateProjectFiles, 0, false},
      {0, kRegenLibrary, false},
  };
  for (const auto& c : cases) {
    for (std::int32_t compiler : {1, 3, 6}) {
      DemoLibrary lib;
      lib.Doc().dllData.compiler = compiler;
      lib.Doc().dllData.options = c.options;
      lib.Doc().regenFlags = c.regenFlags;
      const char* name = compiler == 1 ? "Demo.mak" : compiler == 3 ? "Demo.dsp" : "Demo.vcproj";
      WriteBytes(lib.Path(name), "edited");
      EXPECT_EQ(WriteMakefile(lib.Run(), UpdateMode::kChangedOnly), kOk);
      EXPECT_EQ(WriteDspFile(lib.Run(), UpdateMode::kChangedOnly), kOk);
      EXPECT_EQ(WriteVcprojFile(lib.Run(), UpdateMode::kChangedOnly), kOk);
      EXPECT_EQ(lib.Read(name) != "edited", c.rewritten) << name << " options " << c.options;
    }
  }
}

// A project file that cannot be written goes on the failed list, and the writers of the
// template files log it in their own words (the makefile's writer logs nothing).
TEST(GeneratedProjectFiles, AProjectFileThatCannotBeWrittenIsReported) {
  const struct {
    std::int32_t compiler;
    const char* name;    // the file kept from being written by a folder of its name
    const char* logged;  // the log line before its path, or null for none
  } cases[] = {
      {1, "Demo.mak", nullptr},
      {5, "Demo.dsw", "Fehler beim Schreiben des DSW-Files "},
      {3, "Demo.dsp", "Fehler beim Schreiben des DSP-File "},
      {6, "Demo.vcproj", "Fehler beim Schreiben des VCPROJ-File "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DemoLibrary lib;
    lib.settings.SetNumber("", "Logging", 1);
    lib.settings.SetText("", "LogFile", lib.Path("Log.txt"));
    DesignerLog log(&lib.settings, lib.Path("ModanSys"));
    GenerationRun run(lib.Doc(), kWorkDir, &log);
    lib.Doc().dllData.compiler = c.compiler;
    // A folder of the same name makes opening the file for writing fail, without any change of
    // access rights.
    CreateDirectoryA(lib.Path(c.name).c_str(), nullptr);
    // One writer has to fail and the other three have to return kOk, which adds nothing. A second
    // failure would change the sum.
    const int results = WriteMakefile(run, UpdateMode::kFull) + WriteDswFile(run, UpdateMode::kFull) +
                        WriteDspFile(run, UpdateMode::kFull) + WriteVcprojFile(run, UpdateMode::kFull);
    EXPECT_EQ(results, kCannotWrite);
    EXPECT_EQ(run.FailedFileNames(), lib.Path(c.name) + "\n");
    const std::string logged = lib.Read("Log.txt");
    if (c.logged)
      EXPECT_NE(logged.find(std::string(c.logged) + lib.Path(c.name)), std::string::npos) << logged;
    else
      EXPECT_EQ(logged.find("Fehler"), std::string::npos) << logged;
  }
}

TEST(GeneratedProjectFiles, HawkFilesPerProcessor) {
  DemoLibrary lib;
  AddCounterAndWindow(lib);
  // The second argument names the settings section: "68K" leads to "OS\OS9\68K" below. No
  // directories are set for x86, so its golden files show the result without them.
  lib.Doc().processors.Add("68000", "68K");
  lib.Doc().processors.Add("80386", "x86");
  lib.settings.SetText("OS\\OS9\\68K", "ICodeFileDir", "OS9\\68000\\LIB\\HOST3");
  lib.settings.SetText("OS\\OS9\\68K", "LibDir", "OS9\\68000\\LIB");
  GenerationRun run(lib.Doc(), kWorkDir);
  EXPECT_EQ(WriteHawkComponentFile(run, UpdateMode::kFull, HawkEnvironment{"C:\\MWOS"}), kOk);
  EXPECT_EQ(WriteHawkProjectFile(run, UpdateMode::kFull), kOk);
  for (const char* cpu : {"68000", "80386"}) {
    SCOPED_TRACE(cpu);
    ExpectGolden(std::string("projects\\Demo-") + cpu + ".mpj", Stable(lib, std::string("OS9\\") + cpu + "\\Demo.mpj"));
    ExpectGolden(std::string("projects\\Demo-") + cpu + ".pjt", Stable(lib, std::string("OS9\\") + cpu + "\\Demo.pjt"));
  }
  // Without an installation the explanatory text stands in the keys; an update keeps the files.
  WriteBytes(lib.Path("OS9\\68000\\Demo.pjt"), "edited");
  EXPECT_EQ(WriteHawkComponentFile(run, UpdateMode::kChangedOnly, HawkEnvironment{}), kOk);
  EXPECT_EQ(WriteHawkProjectFile(run, UpdateMode::kChangedOnly), kOk);
  EXPECT_EQ(lib.Read("OS9\\68000\\Demo.pjt"), "edited");
  EXPECT_EQ(WriteHawkComponentFile(run, UpdateMode::kFull, HawkEnvironment{}), kOk);
  char mwos[256] = {};
  // The component file is read back as an INI file. The default is empty, so a missing key cannot
  // pass for the explanatory text.
  GetPrivateProfileStringA("Hawk", "MWOS", "", mwos, sizeof mwos, lib.Path("OS9\\80386\\Demo.mpj").c_str());
  EXPECT_STREQ(mwos, kHawkInstallMissing);
}

}  // namespace
