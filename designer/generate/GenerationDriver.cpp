/*
 * Runs a whole generation in a fixed order: folders, system files, each class written and
 * compiled, the create files and the object module, then the project files. GenerateDll puts the
 * date, the progress display and the number files around GenerateDllSources, which stops at the
 * first failing step before the project files. Display, compiler and clock are optional.
 */
#include "GenerationDriver.h"

#include "ClassMerge.h"
#include "GeneratedFiles.h"
#include "LibraryFiles.h"

namespace tolq::designer::generate {

namespace {

using Folder = CDllDesc::Folder;

// The seams with their "nothing" defaults.
class Run {
 public:
  Run(GenerationRun& run, const RunSeams& seams) : run_(run), seams_(seams) {}
  void Step(int steps) {
    if (seams_.display)
      seams_.display->Step(steps);
  }
  void Status(RunStatus status, const std::string& item = "") {
    if (seams_.display)
      seams_.display->Status(status, item);
  }
  // Without a compiler the step counts as done, so a run can generate sources only.
  int CompileClass(const CElemDesc& cls) {
    return seams_.compiler ? seams_.compiler->CompileClassModule(run_, cls) : kOk;
  }
  int CompileObject() { return seams_.compiler ? seams_.compiler->CompileObjectModule(run_) : kOk; }

 private:
  GenerationRun& run_;
  const RunSeams& seams_;
};

}  // namespace

int GenerationRange(const CDllDesc& doc) {
  int classes = 0;
  for (const CElemDesc* cls : doc.classes.As<CElemDesc>())
    classes += cls->id > 0;
  // Must equal the sum of the Step calls in GenerateDllSources: 23 for each class with a positive
  // id, and 1+1+4+1+2+21+1+2+2 = 35 for the rest. Three such classes give 104.
  return 23 * classes + 35;
}

int GenerateDll(GenerationRun& run, UpdateMode mode, const RunSeams& seams) {
  SYSTEMTIME now{};
  if (seams.clock)
    now = seams.clock();
  else
    GetSystemTime(&now);
  run.SetDate(now);
  if (seams.display)
    seams.display->Begin(GenerationRange(run.Doc()));
  // The result is held back so that the three number files are written, and the display is ended,
  // after a failed run too.
  const int result = GenerateDllSources(run, mode, seams);
  WriteGuidFile(run);
  WriteVersionNumbersFile(run);
  WriteIONumbersFile(run);
  if (seams.display)
    seams.display->End();
  return result;
}

int GenerateDllSources(GenerationRun& run, UpdateMode mode, const RunSeams& seams) {
  CDllDesc& doc = run.Doc();
  Run steps(run, seams);
  run.Log("Starte Erzeugen der Modan-DLL Updateflag = %d", static_cast<int>(mode));
  steps.Status(RunStatus::kCreatingFolders);
  for (Folder folder : {Folder::kHeader, Folder::kObject, Folder::kProject, Folder::kResource, Folder::kSource,
                        Folder::kComponent}) {
    const std::string path = doc.GetFolder(folder);
    // An unset folder is skipped; one that cannot be created ends the run before any file is
    // written into it.
    if (!path.empty() && !CreateDirectoryPath(path)) {
      run.Log("Fehler beim Erzeugen des Verzeichnisses %s", path.c_str());
      return kFolderNotCreated;
    }
  }
  steps.Step(1);
  steps.Status(RunStatus::kGenerating, "System-Header");
  if (int result = WriteSystemHeader(run, mode)) {
    run.Log("Fehler beim Erzeugen von TolqSystem.h");
    return result;
  }
  steps.Step(1);
  steps.Status(RunStatus::kGenerating, "File-Copys");
  if (int result = CopySystemFiles(run, mode))
    return result;
  run.Log("Dateikopien erzeugt");
  steps.Step(4);
  steps.Status(RunStatus::kGenerating, "UDefTypes.h");
  if (int result = WriteUserTypesHeader(run, mode)) {
    run.Log("Fehler beim Erzeugen von STypen.h");
    return result;
  }
  run.Log("STypen.h erzeugt");
  steps.Step(1);
  for (CElemDesc* cls : doc.classes.As<CElemDesc>()) {
    if (cls->id <= 0)
      continue;
    steps.Status(RunStatus::kGenerating, cls->codeFileName);
    if (int result = GenerateClassFiles(run, *cls, mode))
      return result;
    steps.Status(RunStatus::kCompiling);
    if (int result = steps.CompileClass(*cls))
      return result;
    // Cleared only after the class was generated and compiled. A class where the run stopped keeps
    // the flag, and so is not skipped by the next update.
    cls->flags &= ~kClassSources;
    steps.Step(23);
  }
  steps.Status(RunStatus::kGenerating, "TolqCreate");
  if (int result = WriteCreateHeader(run, mode))
    return result;
  if (int result = WriteCreateSource(run, mode))
    return result;
  steps.Step(2);
  steps.Status(RunStatus::kCompiling);
  if (int result = steps.CompileObject())
    return result;
  steps.Step(21);
  // The project files record what they could not write in the failed-file list; the run goes on.
  steps.Status(RunStatus::kGenerating, "Makefile");
  WriteMakefile(run, mode);
  steps.Step(1);
  steps.Status(RunStatus::kGenerating, "Projektfiles");
  WriteDswFile(run, mode);
  WriteDspFile(run, mode);
  WriteVcprojFile(run, mode);
  steps.Step(2);
  WriteHawkComponentFile(run, mode, seams.hawk);
  WriteHawkProjectFile(run, mode);
  steps.Step(2);
  steps.Status(RunStatus::kReady);
  // Reached only when no step above returned early, so a failed run leaves the library marked for
  // regeneration.
  doc.regenFlags &= ~kRegenLibrary;
  // The literal is split because "c" is a hex digit and would otherwise be read as part of the
  // escape.
  run.Log("Modan-DLL erzeugt; R\xFC" "ckgabewert %d", 0);
  return kOk;
}

}  // namespace tolq::designer::generate
