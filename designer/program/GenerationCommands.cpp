/*
 * Takes the generate commands from the menu to the result box. The full and the changes command
 * check the document, ask about folders and save before RunGeneration starts, so a refusal at one
 * stage leaves the later ones undone. RunGeneration generates and compiles first and goes on to
 * registration only when that returned kOk; the code of whichever stage came last picks the final
 * message. What the run needs from the program comes through GenerationTools, whose implementation
 * here is one static object that also writes the component files. The shared `running` flag, held
 * by a RunGuard, is what turns a second run away.
 */
#include "designer/program/GenerationCommands.h"

#include <commctrl.h>

#include <algorithm>
#include <vector>

#include "CompilerDetection.h"
#include "ComponentFiles.h"
#include "DesignerServices.h"
#include "framework/EngineServices.h"
#include "GeneratedFiles.h"
#include "GenerationResult.h"
#include "GlueModules.h"
#include "LibraryFiles.h"
#include "framework/Module.h"
#include "SettingsPort.h"
#include "designer/DesignerRes.h"
#include "designer/ocx/ComInterfaces.h"
#include "designer/ocx/OcxControls.h"
#include "designer/program/ClassSymbol.h"
#include "designer/program/ComponentFileBuilder.h"
#include "designer/program/DesignerDiagrams.h"
#include "designer/program/DesignerFrame.h"
#include "designer/program/DesignerMessages.h"
#include "designer/program/FileCommands.h"
#include "designer/program/MainPanel.h"
#include "ide/core/MessageBoxes.h"
#include "ide/core/ServiceSettings.h"
#include "ide/core/WaitCursor.h"

namespace tolq::designer {

// StatusBarDisplay::Status casts a RunStatus straight to a string resource id, so each value must
// equal its text's id. If either side is renumbered, the build stops here instead of the status
// bar showing a wrong text.
static_assert(static_cast<int>(generate::RunStatus::kReady) == IDS_DSG_READY);
static_assert(static_cast<int>(generate::RunStatus::kCompiling) == IDS_DSG_COMPILING);
static_assert(static_cast<int>(generate::RunStatus::kGenerating) == IDS_DSG_GENERATING);
static_assert(static_cast<int>(generate::RunStatus::kCreatingFolders) == IDS_DSG_CREATING_FOLDERS);

namespace {

using generate::UpdateMode;

constexpr const char* kWorkFolderName = "ModanSys";

// The commands refused while a run is under way.
constexpr int kRefusedCommands[] = {
    IDC_DSG_NEW,          IDC_DSG_OPEN,
    IDC_DSG_SAVE,         IDC_DSG_SAVE_AS,
    IDC_DSG_CLOSE,        IDC_DSG_EXIT,
    IDC_DSG_RECENT1,      IDC_DSG_RECENT1 + 1,
    IDC_DSG_RECENT1 + 2,  IDC_DSG_RECENT4,
    IDC_DSG_GENERATE_ALL, IDC_DSG_GENERATE_CHANGES,
    IDC_DSG_IMPORT_TYPES, IDC_DSG_GENERATE_COMPONENTS,
    IDC_DSG_COPY_NEW_GUID, IDC_DSG_GUID_FILE,
    IDC_DSG_OBJECT_MODULE, IDC_DSG_EXPORT_NAMES,
};

// Written only by RunGuard. DocumentToGenerate, RunGeneration, GenerationRunning and
// RefusedWhileGenerating read it.
bool running = false;

// Marks the run as under way for its lifetime, with the refused commands greyed; the menus
// follow the document again afterwards.
class RunGuard {
 public:
  // The flag goes up before anything is greyed. It is what refuses the commands, so the refusal
  // holds even without a frame or menu, when GreyRefusedCommands returns early.
  RunGuard() {
    running = true;
    GreyRefusedCommands();
  }
  ~RunGuard() {
    running = false;
    // Only the toolbar buttons are switched on again here. The menu items stay greyed until
    // UpdateDesignerMenus, which therefore has to follow.
    for (int command : kRefusedCommands)
      EnableToolButton(static_cast<UINT>(command), true);
    UpdateDesignerMenus();
  }
  // The destructor of a copy would clear `running` while the first guard's run was still going on.
  RunGuard(const RunGuard&) = delete;
  RunGuard& operator=(const RunGuard&) = delete;

 private:
  static void GreyRefusedCommands() {
    HMENU menu = Designer().frame ? GetMenu(Designer().frame) : nullptr;
    if (!menu)
      return;
    for (int command : kRefusedCommands) {
      EnableMenuItem(menu, static_cast<UINT>(command), MF_BYCOMMAND | MF_GRAYED);
      EnableToolButton(static_cast<UINT>(command), false);
    }
    DrawMenuBar(Designer().frame);
  }
};

// The class symbol of the designer's frame, as the component-file writer uses it.
class FrameClassSymbol : public ClassSymbolChain {
 public:
  DocumentRecord* ShowClassSymbol(CDllDesc& doc, CElemDesc& cls) override {
    // The qualification is needed: inside the class the plain name finds this member, which would
    // call itself without end. The same holds for the other forwarding methods that share a name
    // with a free function.
    designer::ShowClassSymbol(doc, cls);
    return SymbolDocument();
  }
  bool MirrorViewTables(DocumentRecord* record, int node) override { return designer::MirrorViewTables(record, node); }
  bool CloseClassSymbol() override { return designer::CloseClassSymbol(); }
  bool SaveDiagram(DocumentRecord* record, const char* path) override { return SaveDiagramChecked(record, path); }
};

// Being the ComponentFileWriter itself lets WriteComponentFile log into the same WorkDir that the
// rest of the run uses.
class ProgramTools : public GenerationTools, public compile::ComponentFileWriter {
 public:
  // The name is appended without a separator, so the folder from ModuleFolder has to end in one.
  std::string WorkDir() override { return ModuleFolder(Designer().instance) + kWorkFolderName; }
  generate::RunDisplay& Display() override {
    // Rebuilt from the current status bar on each call, since the static tools object can be
    // created before the frame's bar. The returned reference is to the one member, so a later call
    // also changes what earlier callers hold.
    display_ = StatusBarDisplay(Designer().statusBar);
    return display_;
  }
  std::unique_ptr<generate::GlueCompiler> Compiler(UpdateMode mode) override {
    return std::make_unique<compile::ModuleCompiler>(ProgramCompilerDetection(), mode);
  }
  compile::ComponentFileWriter& ComponentFiles() override { return *this; }
  compile::RegisteredLibraries& Libraries() override { return compile::SystemRegisteredLibraries(); }
  void ShowCurrentClass() override { RefreshClassView(); }

  // An abstract class's file goes, an unchanged one stays; any other is built from the
  // class's symbol, shown in the frame for it and closed again.
  int WriteComponentFile(CDllDesc& doc, CElemDesc& cls, UpdateMode mode) override {
    DesignerLog log(&Designer().settings, WorkDir());
    // Only kRefused is a failure. Results other than kRefused and kBuild need no building and
    // return 0, so the class counts as done.
    const compile::ComponentFileStep step =
        compile::PrepareComponentFile(doc, cls, mode == UpdateMode::kChangedOnly, log);
    if (step == compile::ComponentFileStep::kRefused)
      return compile::kComponentFileNotWritten;
    if (step != compile::ComponentFileStep::kBuild)
      return 0;
    FrameClassSymbol symbol;
    if (BuildComponentFile(doc, cls, compile::ComponentFilePath(doc, cls), tolq::GetSystemService(), symbol))
      return 0;
    log.Message("Modan %s kann nicht erzeugt werden", cls.componentFileName.c_str());
    return compile::kComponentFileNotWritten;
  }

 private:
  StatusBarDisplay display_{nullptr};
};

// Repaints the frame and every window in it.
void RepaintAll() {
  // RDW_UPDATENOW paints before the call returns, so the windows are up to date when the result
  // box opens over them.
  if (HWND frame = Designer().frame)
    RedrawWindow(frame, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME | RDW_UPDATENOW);
}

bool ProjectFolderExists(const CDllDesc& doc) {
  const DWORD attributes = GetFileAttributesA(doc.GetFolder(CDllDesc::Folder::kProject).c_str());
  // INVALID_FILE_ATTRIBUTES has every bit set, 0xFFFFFFFF, and would pass the directory test by
  // itself. It must be ruled out first, or a missing folder would count as existing.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Asks before a run writes into folders a user would not expect: the project folder when
// `projectFolderExists`, and every folder of the document outside its own folder or on a
// network path (a description from someone else may name any). All of them are named in the
// one question; true when there is none or the user goes on.
bool ConfirmRunFolders(const CDllDesc& doc, bool projectFolderExists) {
  const std::string& documentPath = Designer().documentPath;
  // Keeps the trailing separator: "C:\lib\doc" gives "C:\lib\". For a path without a separator
  // find_last_of returns npos, npos + 1 wraps to 0 and the folder is empty.
  const std::string documentFolder = documentPath.substr(0, documentPath.find_last_of("\\/") + 1);
  std::vector<std::string> folders;
  if (projectFolderExists)
    folders.push_back(doc.GetFolder(CDllDesc::Folder::kProject));
  // The project folder can also be among the outside folders; the search keeps it from being named
  // twice. The comparison is by exact text, so two spellings of one folder are both listed.
  for (const std::string& folder : generate::FoldersOutside(doc, documentFolder))
    if (std::find(folders.begin(), folders.end(), folder) == folders.end())
      folders.push_back(folder);
  if (folders.empty())
    return true;
  std::string named;
  for (const std::string& folder : folders)
    named += (named.empty() ? "" : ", ") + folder;
  const std::string text = generate::Format(LoadText(IDS_DSG_PROJECT_FOLDER_EXISTS).c_str(), named.c_str());
  return ShowMessageText(text, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

// The open document when a command may generate it: none while a run is under way; with
// `withClasses`, message 540 and none when it has no user class.
CDllDesc* DocumentToGenerate(bool withClasses) {
  CDllDesc* doc = Designer().document.get();
  // Refused without a message, unlike the missing class below.
  if (!doc || running)
    return nullptr;
  if (withClasses && doc->NextClassId() <= 1) {
    ShowMessageById(IDS_DSG_NO_CLASSES, MB_OK);
    return nullptr;
  }
  return doc;
}

// Saves the document before a run: false, with message 541, when it was not saved.
bool SavedForRun() {
  if (SaveDocument())
    return true;
  ShowMessageById(IDS_DSG_SAVE_BEFORE_GENERATING, MB_OK);
  return false;
}

// Asks before the registration pass acts on a library that is not the project's own.
bool AskForeignLibrary(const std::string& path) {
  const std::string text = generate::Format(LoadText(IDS_DSG_FOREIGN_LIBRARY).c_str(), path.c_str());
  return ShowMessageText(text, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

// After a successful registration pass: saved again, the class shown, everything repainted.
void AfterRegistration(GenerationTools& tools) {
  SaveDocument();
  tools.ShowCurrentClass();
  RepaintAll();
}

}  // namespace

compile::CompilerDetection& ProgramCompilerDetection() {
  static compile::CompilerDetection detection(compile::SystemToolChainMachine());
  return detection;
}

GenerationTools& ProgramGenerationTools() {
  static ProgramTools tools;
  return tools;
}

HWND StatusBarDisplay::ProgressBar() const {
  return statusBar_ ? GetDlgItem(statusBar_, kRunProgressBarId) : nullptr;
}

// Sets the range before the position. After Begin(12) the bar stands at 0 of 12, and Step(3) moves
// it to 3, because Step adds to the position instead of setting it.
void StatusBarDisplay::Begin(int range) {
  HWND bar = ProgressBar();
  if (!bar)
    return;
  SendMessageA(bar, PBM_SETRANGE32, 0, range);
  SendMessageA(bar, PBM_SETPOS, 0, 0);
  ShowWindow(bar, SW_SHOW);
}

void StatusBarDisplay::Step(int steps) {
  if (HWND bar = ProgressBar())
    SendMessageA(bar, PBM_DELTAPOS, static_cast<WPARAM>(steps), 0);
}

void StatusBarDisplay::Status(generate::RunStatus status, const std::string& item) {
  if (!statusBar_)
    return;
  const std::string text = LoadText(static_cast<UINT>(status)) + item;
  SendMessageA(statusBar_, SB_SETTEXTA, kRunStatusPart, reinterpret_cast<LPARAM>(text.c_str()));
  // Paints the text at once; otherwise it would wait for the next paint message while the run is
  // busy.
  UpdateWindow(statusBar_);
}

void StatusBarDisplay::End() {
  HWND bar = ProgressBar();
  if (!bar)
    return;
  ShowWindow(bar, SW_HIDE);
  if (HWND parent = GetParent(bar)) {
    InvalidateRect(parent, nullptr, TRUE);
    UpdateWindow(parent);
  }
}

bool GenerationRunning() { return running; }

bool RefusedWhileGenerating(int command) {
  if (!running)
    return false;
  for (int refused : kRefusedCommands)
    if (refused == command)
      return true;
  return false;
}

bool RunGeneration(UpdateMode mode, GenerationTools& tools) {
  DesignerApp& app = Designer();
  if (!app.document || running)
    return false;
  CDllDesc& doc = *app.document;
  // Declared first and so destroyed last: the commands stay refused during the second save and
  // while the result box is open.
  RunGuard guard;
  WaitCursor wait;
  // The run keeps a pointer to the log, so the log is declared before it and outlives it.
  DesignerLog log(&app.settings, tools.WorkDir());
  generate::GenerationRun run(doc, tools.WorkDir(), &log);
  // The chosen members of the hosted controls as their records describe them.
  RecordOcxMembers ocxMembers;
  run.SetOcxMembers(&ocxMembers);
  run.Log("Starte Generierung von %s", doc.name.c_str());
  const std::unique_ptr<generate::GlueCompiler> compiler = tools.Compiler(mode);
  generate::RunSeams seams;
  seams.display = &tools.Display();
  seams.compiler = compiler.get();
  int code = generate::GenerateDll(run, mode, seams);
  bool registered = false;
  if (code == generate::kOk) {
    run.Log("Generiere Modans");
    code = compile::RegisterGeneratedDll(doc, mode, tools.ComponentFiles(), tools.Libraries(), seams.display,
                                         AskForeignLibrary);
    if (code == generate::kOk) {
      registered = true;
      AfterRegistration(tools);
      // Replaces kOk by the code that selects the success message. `registered` therefore carries
      // the return value, as the code no longer equals kOk.
      code = mode == UpdateMode::kChangedOnly ? compile::kUpdated : compile::kGenerated;
    }
  }
  run.Log("Ende der Generierung von %s", doc.name.c_str());
  ShowGenerationResult(code, run);
  return registered;
}

void OnGenerateAll(GenerationTools& tools) {
  CDllDesc* doc = DocumentToGenerate(true);
  if (!doc)
    return;
  if (!ConfirmRunFolders(*doc, ProjectFolderExists(*doc)))
    return;
  // RunGeneration fetches the document from the designer again, so `doc` is not used after the
  // save.
  if (SavedForRun())
    RunGeneration(UpdateMode::kFull, tools);
}

void OnGenerateChanges(GenerationTools& tools) {
  // Classes are not checked yet: without a project folder OnGenerateAll makes that check, and a
  // document without classes would otherwise get the message twice.
  CDllDesc* doc = DocumentToGenerate(false);
  if (!doc)
    return;
  if (!ProjectFolderExists(*doc)) {
    OnGenerateAll(tools);
    return;
  }
  // Passes false because an update expects the project folder to exist; the question then appears
  // only for folders that FoldersOutside reports.
  if (DocumentToGenerate(true) && ConfirmRunFolders(*doc, false) && SavedForRun())
    RunGeneration(UpdateMode::kChangedOnly, tools);
}

void OnGenerateComponentsOnly(GenerationTools& tools) {
  DesignerApp& app = Designer();
  CDllDesc* toGenerate = DocumentToGenerate(true);
  if (!toGenerate)
    return;
  const bool projectFolderExists = ProjectFolderExists(*toGenerate);
  // With the project folder present, a "No" returns before anything is saved. Without it the left
  // side is false, so the document is saved unasked and OnGenerateAll puts the question.
  if ((projectFolderExists && !ConfirmRunFolders(*toGenerate, false)) || !SavedForRun())
    return;
  // This must stay ahead of the RunGuard. With `running` already set, DocumentToGenerate inside
  // OnGenerateAll would return null and the command would do nothing.
  if (!projectFolderExists) {
    OnGenerateAll(tools);
    return;
  }
  CDllDesc& doc = *app.document;
  RunGuard guard;
  WaitCursor wait;
  DesignerLog log(&app.settings, tools.WorkDir());
  generate::GenerationRun run(doc, tools.WorkDir(), &log);
  // kFull makes WriteComponentFile consider unchanged classes too, although the success is
  // reported as kUpdated below.
  int code = compile::RegisterGeneratedDll(doc, UpdateMode::kFull, tools.ComponentFiles(), tools.Libraries(),
                                           &tools.Display(), AskForeignLibrary);
  if (code == generate::kOk) {
    AfterRegistration(tools);
    code = compile::kUpdated;
  }
  // Written whatever code the registration returned.
  generate::WriteIONumbersFile(run);
  ShowGenerationResult(code, run);
}

void OnComInterfaceGenerator(HWND parent, GenerationTools& tools) {
  DesignerApp& app = Designer();
  // Declared outside the branch so that the substitute document lives until ShowComInterfaces
  // returns. It never becomes the designer's open document.
  std::unique_ptr<CDllDesc> spare;
  CDllDesc* doc = app.document.get();
  if (!doc) {
    spare = std::make_unique<CDllDesc>(&app.settings);
    doc = spare.get();
  }
  DesignerLog log(&app.settings, tools.WorkDir());
  generate::GenerationRun run(*doc, tools.WorkDir(), &log);
  ShowComInterfaces(parent, run);
}

int ShowGenerationResult(int code, generate::GenerationRun& run) {
  // Call this once per run: building the text empties the run's failed-file list, so a second
  // message could no longer name those files.
  const compile::ResultMessage message = compile::GenerationResultMessage(code, run);
  return ShowMessageText(message.text, MB_OK | message.icon);
}

}  // namespace tolq::designer
