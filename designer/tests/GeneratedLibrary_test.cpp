// A library generated as a developer generates it: the counter class "Zaehler" with the input
// "IN_Wert" and the output "OUT_Summe", its glue and object module compiled through the
// stand-in compiler, the developer's code written between the markers of "Zaehler.cpp". What
// the run wrote and what the stand-in captured is left in the build folder, where the build
// machine's compiler turns it into the library's DLL (designer_generated_library_link).
#include <gtest/gtest.h>

#include <string>

#include "CounterClass.h"
#include "GeneratedFiles.h"
#include "GeneratorFixtures.h"
#include "GlueModules.h"
#include "ToolChainFixtures.h"

namespace {

using namespace generator_fixtures;
using namespace toolchain_fixtures;
using namespace tolq::designer::compile;

TEST(GeneratedLibrary, TheCounterLibraryIsGeneratedWithTheDevelopersCode) {
  DemoLibrary lib;
  FixedMachine machine;
  InstallDevStudio60(machine, StandinVcFolder());
  CompilerDetection detection(machine);
  StandinCapture capture;
  lib.Doc().dllData.compiler = static_cast<std::int32_t>(Compiler::kDevStudio60);
  lib.StageWorkDir();
  AddCounterClass(lib);

  ModuleCompiler compiler(detection, UpdateMode::kFull);
  RunSeams seams;
  seams.compiler = &compiler;
  ASSERT_EQ(GenerateDll(lib.Run(), UpdateMode::kFull, seams), kOk);
  std::string source = lib.Read("Zaehler.cpp");
  ASSERT_TRUE(WriteMethodBody(source, "CZaehler::IN_Wert(", kCounterDeveloperBody)) << source;
  WriteBytes(lib.Path("Zaehler.cpp"), source);

  // What the build machine compiles: the project's sources and headers, the captured glue and
  // object module, the module definition.
  const std::string out = WindowsPath(TOLQ_GENERATED_LIBRARY);
  CreateDirectoryA(out.c_str(), nullptr);
  for (const std::string& file : lib.Folder().Files()) {
    const std::string extension = file.substr(file.find_last_of('.') + 1);
    if (extension == "cpp" || extension == "h" || extension == "def") {
      EXPECT_TRUE(CopyFileA(lib.Path(file).c_str(), (out + "\\" + file).c_str(), FALSE)) << file;
    }
  }
  for (const char* file : {"PreZaehler.cpp", "TolqObject.cpp"}) {
    ASSERT_FALSE(capture.Read(file).empty()) << file << " was not compiled";
    EXPECT_TRUE(CopyFileA(capture.Folder().Path(file).c_str(), (out + "\\" + file).c_str(), FALSE)) << file;
  }
  EXPECT_TRUE(FileExists(out + "\\Demo.def"));
}

}  // namespace
