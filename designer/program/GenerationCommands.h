// The designer's generation commands: "Alles neu generieren", "Veränderungen generieren" and
// "nur Modans generieren" on the open library document. A run saves the document, generates
// and compiles the library's sources, writes every class's component file with the library
// built from the project unregistered, registers it again, saves once more and ends with its
// result message.
//
// A run waits for the compiler with the window messages flowing (see CompileDriver.h): while it
// is under way the generation and file commands are refused, so that no second run and no
// close reaches the document the run is using.
#pragma once
#include <windows.h>

#include <memory>
#include <string>

#include "CompilerDetection.h"
#include "GenerationDriver.h"
#include "LibraryRegistration.h"

namespace tolq::designer {

// The progress bar of a run: the child of the frame's status bar with this id.
inline constexpr int kRunProgressBarId = 2127;
// The status bar part that shows a run's texts.
inline constexpr int kRunStatusPart = 0;

// What a run uses besides the document.
class GenerationTools {
 public:
  virtual ~GenerationTools() = default;
  // The work directory: the templates copied into projects, the compile batch, the log.
  virtual std::string WorkDir() = 0;
  // Shows the run's texts and progress.
  virtual generate::RunDisplay& Display() = 0;
  // Compiles the glue and object modules of a run in that mode.
  virtual std::unique_ptr<generate::GlueCompiler> Compiler(generate::UpdateMode mode) = 0;
  virtual compile::ComponentFileWriter& ComponentFiles() = 0;
  virtual compile::RegisteredLibraries& Libraries() = 0;
  // The symbol of the current class is shown again after a successful run.
  virtual void ShowCurrentClass() = 0;
};

// The program's one compiler detection; its results stand until the next detection.
compile::CompilerDetection& ProgramCompilerDetection();

// The program's: its status bar and progress bar, the compile driver with the program's
// compiler detection, the registry of the running system.
GenerationTools& ProgramGenerationTools();

// Shows the texts in the first part of the status bar and the steps on its progress bar (child
// kRunProgressBarId; none: no progress shown).
class StatusBarDisplay : public generate::RunDisplay {
 public:
  explicit StatusBarDisplay(HWND statusBar) : statusBar_(statusBar) {}
  void Begin(int range) override;
  void Step(int steps) override;
  void Status(generate::RunStatus status, const std::string& item) override;
  void End() override;

 private:
  HWND ProgressBar() const;
  HWND statusBar_;
};

// True while a run is under way.
bool GenerationRunning();
// The commands refused while a run is under way: the generation and the file commands.
bool RefusedWhileGenerating(int command);

// One run on the open document, which has been saved: generate, register, save again; the
// result message. True when the registration pass succeeded.
bool RunGeneration(generate::UpdateMode mode, GenerationTools& tools);
// Command 125: asks before an existing project folder is written into, saves, runs.
void OnGenerateAll(GenerationTools& tools);
// Command 128: as 125 while the project folder does not exist; otherwise an update run.
void OnGenerateChanges(GenerationTools& tools);
// Command 161: only the registration pass with the component files, and the ".ior" file.
void OnGenerateComponentsOnly(GenerationTools& tools);

// Command 222: the COM interface generator over the parent; its wrapper classes take the open
// document's compiler (none open: the default one).
void OnComInterfaceGenerator(HWND parent, GenerationTools& tools);

// The result message of a run's code; the failed-file list of the run is emptied by it. The
// box's result.
int ShowGenerationResult(int code, generate::GenerationRun& run);

}  // namespace tolq::designer
