// One generation run: the folders, the library-wide files, each class's header and source
// (merged with the developer's code) and glue module, the factory, the object module, the
// project files and the three information files, in this order. What the run shows (status
// texts, progress) and what it compiles go through seams: the program plugs in its status
// bar, progress bar and compile driver, the tests recorders.
#pragma once
#include <functional>
#include <string>

#include "GenerationRun.h"
#include "ProjectFiles.h"

namespace tolq::designer::generate {

// The status texts of a run, by the number of their string in the program's resources.
enum class RunStatus : int {
  kReady = 5006,            // "Bereit "
  kCompiling = 5007,        // "Kompiliere "
  kGenerating = 5008,       // "Generiere " and the item
  kCreatingFolders = 5015,  // "Ordner erstellen"
};

class RunDisplay {
 public:
  virtual ~RunDisplay() = default;
  // Shows the progress bar with the range 0..range and position 0.
  virtual void Begin(int range) = 0;
  virtual void Step(int steps) = 0;
  virtual void Status(RunStatus status, const std::string& item) = 0;
  // Hides the progress bar.
  virtual void End() = 0;
};

class GlueCompiler {
 public:
  virtual ~GlueCompiler() = default;
  // The class's glue object and the library's object module: 0 or the compile driver's code.
  virtual int CompileClassModule(GenerationRun& run, const CElemDesc& cls) = 0;
  virtual int CompileObjectModule(GenerationRun& run) = 0;
};

struct RunSeams {
  RunDisplay* display = nullptr;    // null: nothing shown
  GlueCompiler* compiler = nullptr;  // null: nothing compiled
  HawkEnvironment hawk;
  std::function<SYSTEMTIME()> clock;  // the UTC date of the run; empty: the system's
};

// Progress steps of a run: 23 per class of positive id, plus 35.
int GenerationRange(const CDllDesc& doc);

// The whole run; the information files are written whatever the sources step returned.
int GenerateDll(GenerationRun& run, UpdateMode mode, const RunSeams& seams);
// The folders, sources, objects and project files: 0 or the first failure.
int GenerateDllSources(GenerationRun& run, UpdateMode mode, const RunSeams& seams);

}  // namespace tolq::designer::generate
