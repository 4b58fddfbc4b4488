// A whole generation run without windows or compiler: its order, its progress, what a failing
// class leaves marked and the files written whatever happens.
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "GeneratedFiles.h"
#include "GenerationDriver.h"
#include "GeneratorFixtures.h"

namespace {

using namespace generator_fixtures;

// Records what the run shows and compiles.
class Recorder : public RunDisplay, public GlueCompiler {
 public:
  void Begin(int r) override { range = r; }
  void Step(int s) override { steps.push_back(s); }
  void Status(RunStatus status, const std::string& item) override {
    // An entry is the status number, followed by a space and the item if there is one, so a status
    // without an item is the bare number, as in "5015".
    statuses.push_back(std::to_string(static_cast<int>(status)) + (item.empty() ? "" : " " + item));
  }
  void End() override { ended = true; }
  // Both compile calls succeed whatever they are given, so an error code from a run with this
  // recorder comes from the generation itself.
  int CompileClassModule(GenerationRun&, const CElemDesc& cls) override {
    compiled.push_back(cls.className);
    return kOk;
  }
  int CompileObjectModule(GenerationRun&) override {
    compiled.push_back("TolqObject");
    return kOk;
  }
  int Sum() const { return std::accumulate(steps.begin(), steps.end(), 0); }

  // Stays -1 until Begin is called, which tells a run that set no range from one that set a range
  // of 0.
  int range = -1;
  std::vector<int> steps;
  std::vector<std::string> statuses;
  std::vector<std::string> compiled;
  bool ended = false;
};

// The seams keep plain pointers to the recorder, which serves as display and compiler at once and
// must outlive the run.
RunSeams SeamsOf(Recorder& recorder) {
  RunSeams seams;
  seams.display = &recorder;
  seams.compiler = &recorder;
  // SYSTEMTIME lists year, month, day of week, day, hour and minute, so this is 5 March 2005,
  // 23:59. One minute before midnight, a shift to a time zone east of UTC would turn the date in
  // the files into the 6th.
  seams.clock = [] { return SYSTEMTIME{2005, 3, 0, 5, 23, 59, 0, 0}; };
  return seams;
}

TEST(GenerationRun, ALibraryWithoutClassesStillGetsItsCommonFiles) {
  DemoLibrary lib;
  lib.StageWorkDir();
  Recorder recorder;
  EXPECT_EQ(GenerateDll(lib.Run(), UpdateMode::kFull, SeamsOf(recorder)), kOk);
  EXPECT_EQ(recorder.range, 35);
  // The steps have to add up to the announced range, or the progress display would stop short of
  // its end or run past it.
  EXPECT_EQ(recorder.Sum(), 35);
  EXPECT_TRUE(recorder.ended);
  EXPECT_EQ(recorder.compiled, std::vector<std::string>{"TolqObject"});
  for (const char* file : {"TolqSystem.h", "UDefTypes.h", "TolqCreate.h", "TolqCreate.cpp", "User.cpp", "Demo.def",
                           "Demo.rc", "resource.h", "Demo.mak", "Demo.guid", "Demo.vnr", "Demo.ior"})
    EXPECT_TRUE(FileExists(lib.Path(file))) << file;
  EXPECT_EQ(lib.Read("TolqCreate.cpp").find("Create_"), std::string::npos) << "no class, no factory function";
  EXPECT_NE(lib.Read("TolqSystem.h").find("// generated at 5.3.2005\r\n"), std::string::npos) << "the clock's UTC date";
  EXPECT_EQ(lib.Doc().regenFlags & kRegenLibrary, 0u);
  EXPECT_EQ(recorder.statuses.front(), "5015");
  EXPECT_EQ(recorder.statuses.back(), "5006");
}

TEST(GenerationRun, AClassFailingMidwayLeavesTheRestMarked) {
  DemoLibrary lib;
  lib.StageWorkDir();
  CElemDesc* first = lib.AddClass(kClassElemObject, "CErste");
  CElemDesc* broken = lib.AddClass(kClassElemObject, "CZweite");
  CElemDesc* last = lib.AddClass(kClassElemObject, "CDritte");
  // No type has the id 999, so generating the second class fails with kTypeMissing while the
  // classes on either side of it are sound.
  CIODesc* input = lib.AddFunction(*broken, kIoInput, "IN_X", "", {{999, "x"}}, {});
  Recorder recorder;
  EXPECT_EQ(GenerateDll(lib.Run(), UpdateMode::kFull, SeamsOf(recorder)), kTypeMissing);
  // The range is fixed before the failure and counts all three classes: 3 * 23 + 35 = 104.
  EXPECT_EQ(recorder.range, 3 * 23 + 35);
  EXPECT_EQ(recorder.compiled, std::vector<std::string>{"CErste"});
  // A class loses its kClassSources mark once it has been generated. The broken class and the
  // unreached one after it keep theirs, and so does the library, which is how the next update run
  // knows what is left to do.
  EXPECT_EQ(first->flags & kClassSources, 0u);
  EXPECT_NE(broken->flags & kClassSources, 0u);
  EXPECT_NE(last->flags & kClassSources, 0u);
  EXPECT_NE(lib.Doc().regenFlags & kRegenLibrary, 0u);
  EXPECT_FALSE(FileExists(lib.Path("Zweite.cpp")));
  for (const char* file : {"Demo.guid", "Demo.vnr", "Demo.ior"})
    EXPECT_TRUE(FileExists(lib.Path(file))) << file << " is written after a failed run too";
  EXPECT_TRUE(recorder.ended);

  // The next update run redoes what was left: the mended class and the one after it.
  static_cast<CTypMemberDesc*>(input->inputParams.First())->typeOrValue = kInteger;
  // A fresh recorder, because the first one still holds the steps and compiled names of the failed
  // run.
  Recorder again;
  EXPECT_EQ(GenerateDll(lib.Run(), UpdateMode::kChangedOnly, SeamsOf(again)), kOk);
  EXPECT_EQ(again.Sum(), again.range);
  // CErste is listed although its mark is gone: the driver hands each class to the compiler even
  // in an update run, and passing over a finished class is left to the compiler.
  EXPECT_EQ(again.compiled, (std::vector<std::string>{"CErste", "CZweite", "CDritte", "TolqObject"}));
  EXPECT_TRUE(FileExists(lib.Path("Dritte.cpp")));
}

TEST(GenerationRun, AFolderThatCannotBeMadeEndsTheRun) {
  DemoLibrary lib;
  // A file where the source folder should be.
  WriteBytes(lib.Path("datei"), "");
  // A plain file occupies the parent's place, so the folder below it cannot be created. The path
  // is written straight into the folder table and does not go through SetFolder.
  lib.Doc().folders[static_cast<int>(CDllDesc::Folder::kSource)] = lib.Path("datei") + "\\src";
  Recorder recorder;
  EXPECT_EQ(GenerateDll(lib.Run(), UpdateMode::kFull, SeamsOf(recorder)), kFolderNotCreated);
  EXPECT_TRUE(recorder.steps.empty());
  EXPECT_FALSE(FileExists(lib.Path("TolqSystem.h")));
}

}  // namespace
