// The message that ends a generation run, by its result code.
#include <gtest/gtest.h>

#include "CompileDriver.h"
#include "GenerationResult.h"
#include "GeneratorFixtures.h"
#include "LibraryRegistration.h"

namespace {

using namespace generator_fixtures;
using namespace tolq::designer::compile;

// A code the table does not name.
constexpr int kNoCodeOfItsOwn = -999;

TEST(GenerationResult, EachCodeGetsItsMessage) {
  DemoLibrary lib;
  // The project folder is set before the cases are built because the kGenerated and kCompileError
  // texts name it, while the kFolderNotCreated text names the document's defaultDir.
  lib.Doc().SetFolder(CDllDesc::Folder::kProject, lib.Path("Projekt"));
  const std::string project = lib.Path("Projekt");
  struct Case {
    int code;
    std::string text;
    UINT icon;
  };
  // Expected umlauts are single Windows-1252 bytes, such as \xFC for ü, because the message is
  // compared byte for byte.
  const Case cases[] = {
      {kGenerated,
       "Ihre Projektdatei f\xFCr die Modan-Dll <Demo>\nwurde im Verzeichnis <" + project +
           "> abgelegt.\nVerwenden Sie Ihre Entwicklungsumgebung, um die DLL zu erzeugen.",
       MB_ICONINFORMATION},
      {kCompileError,
       "W\xE4hrend der Compilation trat ein Fehler auf.\nSehen Sie in der Datei <" + project + "\\TolqError.txt> nach",
       MB_ICONERROR},
      {kFolderNotCreated, "Das Projektverzeichnis " + lib.Doc().defaultDir + "\nkonnte nicht angelegt werden",
       MB_ICONERROR},
      {kCompilerNotFound, "Der angegebene Compiler konnte nicht gefunden werden.", MB_ICONERROR},
      {kUnknownChipFamily,
       "Bei der Projekterzeugung f\xFCr OS9 (Hawk) konnte eine notwendige\nCompileroption nicht in der Registry "
       "gefunden werden.",
       MB_ICONERROR},
      {kComponentFileNotWritten, "Fehler beim Erzeugen einer Modan.", MB_ICONERROR},
      {kNoCodeOfItsOwn, "W\xE4hrend der Code-Generation trat ein Fehler auf.", MB_ICONERROR},
  };
  // The code is streamed into both checks, so a mismatch shows which case of the loop it came
  // from.
  for (const Case& c : cases) {
    const ResultMessage message = GenerationResultMessage(c.code, lib.Run());
    EXPECT_EQ(message.text, c.text) << c.code;
    EXPECT_EQ(message.icon, c.icon) << c.code;
  }
  EXPECT_EQ(GenerationResultMessage(kUpdated, lib.Run()).icon, static_cast<UINT>(MB_ICONINFORMATION));
}

TEST(GenerationResult, TheUnwritableFilesFollowAndTheListIsEmptiedAfterwards) {
  DemoLibrary lib;
  lib.Run().AddFailedFileName("C:\\a\\Eins.h");
  lib.Run().AddFailedFileName("C:\\a\\Zwei.cpp");
  // The literal is split after \xF6 because a hex escape takes in every hex digit that follows,
  // and the two letters f of "ffnet" would count as such.
  EXPECT_EQ(GenerationResultMessage(kCannotWrite, lib.Run()).text,
            "Eine Datei konnte zum Schreiben nicht ge\xF6" "ffnet werden.\n\nC:\\a\\Eins.h\nC:\\a\\Zwei.cpp\n");
  EXPECT_TRUE(lib.Run().FailedFileNames().empty());
  // The list was just emptied, so these 200 names stand alone: 200 * 101 characters with their
  // line ends make 20200 besides the heading, and the text must come out exactly kResultTextChars
  // long.
  for (int i = 0; i < 200; ++i)
    lib.Run().AddFailedFileName(std::string(100, 'p'));
  EXPECT_EQ(GenerationResultMessage(kCannotWrite, lib.Run()).text.size(), kResultTextChars);
}

}  // namespace
