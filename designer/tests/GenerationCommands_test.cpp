// The generation commands on the designer's frame: their questions and result messages, the
// order of a run (compile, unregister, component files, register), the progress on the status
// bar, the failed-file list and the guard that refuses commands while a run waits.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ComponentFiles.h"
#include "DesignerFrameFixture.h"
#include "GeneratedFiles.h"
#include "GeneratorFixtures.h"
#include "OcxDescriptions.h"
#include "testing/framework/MessageBoxCapture.h"
#include "testing/framework/TempFolder.h"
#include "designer/DesignerRes.h"
#include "designer/program/DesignerFrame.h"
#include "designer/program/FileCommands.h"
#include "designer/program/GenerationCommands.h"

namespace {

using namespace generator_fixtures;
using tolq::designer::Designer;
using tolq::designer::GenerationTools;
using tolq::testing::MessageBoxCapture;

// Runs the generation commands against the real designer frame and document, with compiling,
// component files and registration replaced by a recorder. A command asks its questions through
// captured message boxes, takes the scripted answers, and then works through the GenerationTools
// it was given. RecordingTools plays all of those roles and puts every call into one list, so the
// tests can compare the order across them. The project files, the saved document and the status
// bar are real, in a scratch folder. The last test turns to the program's own component file
// writer instead.
constexpr const char* kLibraryPath = "C:\\Demo\\Demo.dll";

// Joins the calls into one text, {"a", "b"} giving "a; b; ", so that a failed comparison shows
// both whole sequences in order. No calls give an empty text.
std::string Calls(const std::vector<std::string>& calls) {
  std::string text;
  for (const std::string& call : calls)
    text += call + "; ";
  return text;
}

// Tools that record a run's calls in one list; the display is the program's, on the frame's
// status bar.
class RecordingTools : public GenerationTools,
                       public GlueCompiler,
                       public tolq::designer::compile::ComponentFileWriter,
                       public tolq::designer::compile::RegisteredLibraries {
 public:
  RecordingTools(std::string workDir, HWND statusBar) : workDir_(std::move(workDir)), display_(statusBar) {}

  // GenerationTools
  std::string WorkDir() override { return workDir_; }
  RunDisplay& Display() override { return display_; }
  // The run owns the compiler it gets, while the recorder belongs to the test, so a small
  // forwarding object is handed out. The mode is recorded here, which puts "compiler full" or
  // "compiler update" at the head of the calls of a run that compiles.
  std::unique_ptr<GlueCompiler> Compiler(UpdateMode mode) override {
    calls.push_back(mode == UpdateMode::kFull ? "compiler full" : "compiler update");
    return std::make_unique<Forward>(*this);
  }
  tolq::designer::compile::ComponentFileWriter& ComponentFiles() override { return *this; }
  tolq::designer::compile::RegisteredLibraries& Libraries() override { return *this; }
  // Recorded last in a run that went through. A run that failed does not come this far, so "show"
  // is missing from its calls.
  void ShowCurrentClass() override { calls.push_back("show"); }

  // GlueCompiler
  int CompileClassModule(GenerationRun&, const CElemDesc& cls) override {
    calls.push_back("compile " + cls.className);
    return kOk;
  }
  int CompileObjectModule(GenerationRun&) override {
    calls.push_back("compile TolqObject");
    // An empty std::function throws when called, and most tests set none. The hook runs on the
    // run's own stack, so whatever it does happens in the middle of the run.
    if (whileCompiling)
      whileCompiling();
    return kOk;
  }

  // ComponentFileWriter
  int WriteComponentFile(CDllDesc&, CElemDesc& cls, UpdateMode) override {
    // Records the component's file name, not the class name: the class CErste appears as "write
    // Erste".
    calls.push_back("write " + cls.componentFileName);
    // A negative result stands for a file that could not be written. The attempt is recorded
    // before the failure is returned.
    return cls.componentFileName == failingComponent ? -1 : 0;
  }

  // RegisteredLibraries
  std::string PathOf(const GUID&) override { return registered; }
  bool CallExport(const std::string&, const char* name) override {
    // Only the export's name is kept, not the library it is called in, and the call always
    // succeeds. No real DLL is loaded.
    calls.push_back(name);
    return true;
  }

  std::vector<std::string> calls;
  // The default path lies outside the project folder but carries the DLL's own name, Demo, which
  // is enough for the registration pass to go on without a question.
  std::string registered = kLibraryPath;
  // Empty means that no component fails; otherwise the file name of the one that does, such as
  // "Erste".
  std::string failingComponent;
  std::function<void()> whileCompiling;  // what happens while the object module compiles

 private:
  // The compiler a run owns, handing on to the recorder.
  class Forward : public GlueCompiler {
   public:
    explicit Forward(GlueCompiler& to) : to_(to) {}
    int CompileClassModule(GenerationRun& run, const CElemDesc& cls) override { return to_.CompileClassModule(run, cls); }
    int CompileObjectModule(GenerationRun& run) override { return to_.CompileObjectModule(run); }

   private:
    // A reference to the recorder, which must therefore outlive the compiler the run holds.
    GlueCompiler& to_;
  };

  std::string workDir_;
  tolq::designer::StatusBarDisplay display_;
};

// Puts a two-class demo library into the designer as its open document and makes the tools for it.
// The project folder is named but not created, so a test that wants the question about an existing
// folder, or an update run, has to create it first.
class GenerationCommandsTest : public DesignerFrameFixture {
 protected:
  void SetUp() override {
    // The base has to come first, as it makes the frame and the status bar used below.
    DesignerFrameFixture::SetUp();
    // The main panel's progress bar in the status bar, hidden until a run shows it.
    progress_ = GetDlgItem(Designer().statusBar, tolq::designer::kRunProgressBarId);
    ASSERT_NE(progress_, nullptr) << "the main panel made no progress bar";
    EXPECT_FALSE(GetWindowLongA(progress_, GWL_STYLE) & WS_VISIBLE);
    lib_.StageWorkDir();
    first_ = lib_.AddClass(kClassElemObject, "CErste");
    lib_.AddFunction(*first_, kIoInput, "IN_Wert", "", {{kInteger, "Wert"}}, {});
    lib_.AddClass(kClassElemObject, "CZweite");
    SetProjectFolder(lib_.Path("Projekt"));
    // From here the designer owns the document. lib_.Doc() still leads to the same one, so the
    // tests can change folders and flags through it and the commands see the change.
    lib_.HandOver(Designer().document);
    Designer().documentPath = lib_.Path("Demo.mdd");
    // The document is saved once under its path, so the commands start with a file that can be
    // written again.
    ASSERT_EQ(tolq::designer::WriteDocument(Designer().documentPath), 0);
    // Made last, because the recorder needs both the staged work folder and the status bar.
    tools_ = std::make_unique<RecordingTools>(lib_.Run().WorkDir(), Designer().statusBar);
  }
  // An absolute path is stored here; the folders are indexed by the value of the enum.
  void SetProjectFolder(const std::string& folder) {
    lib_.Doc().folders[static_cast<int>(CDllDesc::Folder::kProject)] = folder;
  }
  std::string ProjectFolder() { return lib_.Doc().GetFolder(CDllDesc::Folder::kProject); }
  std::string ProjectPath(const std::string& name) { return ProjectFolder() + "\\" + name; }
  std::string GeneratedMessage() {
    return "Ihre Projektdatei f\xFCr die Modan-Dll <Demo>\nwurde im Verzeichnis <" + ProjectFolder() +
           "> abgelegt.\nVerwenden Sie Ihre Entwicklungsumgebung, um die DLL zu erzeugen.";
  }
  // Only the start of the message, so it is compared with rfind(prefix, 0), which is 0 exactly
  // when the text begins with it. The missing space before "im" belongs to the expected text.
  std::string UpdatedPrefix() { return "Ihre Projektdatei f\xFCr die Modan-Dll <Demo>im Verzeichnis <" + ProjectFolder() + "> wurde upgedatet."; }
  std::string FolderQuestion() {
    // The literal is split after "\xFC" because a hex escape takes in every hex digit that
    // follows, and the "be" of "berschrieben" would be read as part of it.
    return "Das Projektverzeichnis " + ProjectFolder() +
           " existiert bereits.\nDateien in diesem Verzeichnis werden u.U. \xFC" "berschrieben\nSoll die Modan-Dll "
           "trotzdem generiert werden?";
  }

  DemoLibrary lib_;
  CElemDesc* first_ = nullptr;
  HWND progress_ = nullptr;
  std::unique_ptr<RecordingTools> tools_;
};

// The calls of a whole run that went through.
const std::vector<std::string> kFullRunCalls = {
    "compiler full",       "compile CErste", "compile CZweite", "compile TolqObject", "DllUnregisterServer",
    "write Erste",         "write Zweite",   "DllRegisterServer", "show"};

TEST_F(GenerationCommandsTest, EveryGenerationCommandWithoutUserClassesSaysSo) {
  // The fixture's document is set aside and not closed, since lib_ goes on using it; it is put
  // back at the end.
  std::unique_ptr<CDllDesc> doc = std::move(Designer().document);
  ASSERT_TRUE(tolq::designer::NewDocument());
  for (UINT command : {IDC_DSG_GENERATE_ALL, IDC_DSG_GENERATE_CHANGES, IDC_DSG_GENERATE_COMPONENTS}) {
    MessageBoxCapture boxes;
    // The command goes through the frame's own message handling here, not through the recorder.
    // SendMessage returns only when the command is finished, so the box can be counted right away.
    SendMessageA(frame_, WM_COMMAND, MAKEWPARAM(command, 0), 0);
    ASSERT_EQ(boxes.Boxes().size(), 1u) << command;
    EXPECT_EQ(boxes.Boxes()[0].text, "Es sind keine Modans zu generieren") << command;
    EXPECT_EQ(boxes.Boxes()[0].caption, "Modan Designer");
  }
  Designer().document = std::move(doc);
}

// Each case has a folder of its own, because a run creates the folder it writes into and would
// bring up the question in the next case.
TEST_F(GenerationCommandsTest, GenerateAllAsksBeforeAnExistingProjectFolderIsWrittenInto) {
  struct Case {
    const char* folder;  // the project folder of the case
    bool folderExists;   // the question comes
    int answer;
    bool generated;
  };
  const Case cases[] = {
      {"Neu", false, IDOK, true},
      {"Ja", true, IDYES, true},
      {"Nein", true, IDNO, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    SetProjectFolder(lib_.Path(c.folder));
    if (c.folderExists) {
      ASSERT_TRUE(CreateDirectoryA(ProjectFolder().c_str(), nullptr));
    }
    // The expected boxes in the order they come: the question only if the folder exists, the
    // result only if the run took place. "Ja" has both, "Neu" and "Nein" one each.
    std::vector<std::string> texts;
    if (c.folderExists)
      texts.push_back(FolderQuestion());
    if (c.generated)
      texts.push_back(GeneratedMessage());
    tools_->calls.clear();
    // Marked as changed so that the flag shows whether the run saved the document. After a no it
    // must still be set.
    lib_.Doc().SetChanged();
    MessageBoxCapture boxes;
    // One answer is enough: it goes to the first box, which is the question if there is one and
    // otherwise the result message.
    boxes.Script({c.answer});
    tolq::designer::OnGenerateAll(*tools_);
    // ASSERT, because the loop below indexes the boxes by the number of expected texts.
    ASSERT_EQ(boxes.Boxes().size(), texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i)
      EXPECT_EQ(boxes.Boxes()[i].text, texts[i]) << i;
    EXPECT_EQ(Calls(tools_->calls), Calls(c.generated ? kFullRunCalls : std::vector<std::string>{}));
    // The run saves the document before it starts and after the registration pass.
    EXPECT_EQ(lib_.Doc().state & kDocChanged, c.generated ? 0u : kDocChanged);
  }
}

// A description may name folders anywhere. Before a run writes anything, the folders outside
// the document's own folder or on a network path are named in the folder question, with the
// existing project folder where the command asks about it; no: nothing is written.
TEST_F(GenerationCommandsTest, FoldersOutsideTheDocumentsFolderAreNamedBeforeAnythingIsWritten) {
  using Folder = CDllDesc::Folder;
  tolq::testing::TempFolder elsewhere("fremd");
  // With the project folder in place all three commands could mention it, but only "Alles neu
  // generieren" may do so.
  ASSERT_TRUE(CreateDirectoryA(ProjectFolder().c_str(), nullptr));
  const auto question = [](const std::string& folders) {
    return "Das Projektverzeichnis " + folders +
           " existiert bereits.\nDateien in diesem Verzeichnis werden u.U. \xFC" "berschrieben\nSoll die Modan-Dll "
           "trotzdem generiert werden?";
  };
  // The ways a folder can lie outside: an absolute path elsewhere, a network path, a path that
  // climbs out with "..", and a network path written with forward slashes.
  const struct {
    Folder folder;
    std::string path;
  } foreign[] = {
      {Folder::kHeader, elsewhere.Path("Header")},
      {Folder::kObject, "\\\\server\\share\\obj"},
      {Folder::kSource, lib_.Path("..\\Quellen")},
      {Folder::kComponent, "//server/share/Modans"},
  };
  const struct {
    const char* what;
    void (*command)(GenerationTools&);
    bool namesProjectFolder;
  } commands[] = {
      {"Alles neu generieren", tolq::designer::OnGenerateAll, true},
      {"Ver\xE4nderungen generieren", tolq::designer::OnGenerateChanges, false},
      {"nur Modans generieren", tolq::designer::OnGenerateComponentsOnly, false},
  };
  for (const auto& f : foreign) {
    // One foreign folder is set at a time and cleared after its commands, so the question must
    // name that one alone.
    lib_.Doc().folders[static_cast<int>(f.folder)] = f.path;
    for (const auto& c : commands) {
      SCOPED_TRACE(f.path + " " + c.what);
      tools_->calls.clear();
      MessageBoxCapture boxes;
      boxes.Script({IDNO});
      c.command(*tools_);
      ASSERT_EQ(boxes.Boxes().size(), 1u);
      // The folders are joined by ", " with the project folder first. For a command that does not
      // ask about it, the foreign path stands alone.
      EXPECT_EQ(boxes.Boxes()[0].text, question((c.namesProjectFolder ? ProjectFolder() + ", " : "") + f.path));
      // Not even the compiler has been asked for, so the question comes before any work of the
      // run.
      EXPECT_TRUE(tools_->calls.empty()) << Calls(tools_->calls);
      EXPECT_EQ(GetFileAttributesA(elsewhere.Path("Header").c_str()), INVALID_FILE_ATTRIBUTES);
    }
    lib_.Doc().folders[static_cast<int>(f.folder)].clear();
  }
  // Several outside: all named in the one question; yes: the run goes on.
  lib_.Doc().folders[static_cast<int>(Folder::kHeader)] = elsewhere.Path("Header");
  lib_.Doc().folders[static_cast<int>(Folder::kResource)] = elsewhere.Path("Res");
  tools_->calls.clear();
  MessageBoxCapture boxes;
  boxes.Script({IDYES});
  tolq::designer::OnGenerateChanges(*tools_);
  // The question and the result message. The project folder exists, so the run is an update, as
  // the first call shows below.
  ASSERT_EQ(boxes.Boxes().size(), 2u);
  EXPECT_EQ(boxes.Boxes()[0].text, question(elsewhere.Path("Header") + ", " + elsewhere.Path("Res")));
  EXPECT_EQ(tools_->calls.front(), "compiler update");
  EXPECT_EQ(GetFileAttributesA(elsewhere.Path("Header").c_str()) & FILE_ATTRIBUTE_DIRECTORY,
            static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
}

// The registration pass of the program names a library that is not the project's own in its
// question and leaves it alone unless the user says yes.
TEST_F(GenerationCommandsTest, TheRegistrationPassAsksAboutALibraryThatIsNotTheProjectsOwn) {
  ASSERT_TRUE(CreateDirectoryA(ProjectFolder().c_str(), nullptr));
  // The path fails both tests named in the question: it is in neither the project nor the object
  // folder, and the file is not called Demo.dll.
  tools_->registered = "C:\\windows\\system32\\fremd.dll";
  for (int answer : {IDNO, IDYES}) {
    tools_->calls.clear();
    MessageBoxCapture boxes;
    boxes.Script({answer});
    tolq::designer::OnGenerateComponentsOnly(*tools_);
    ASSERT_EQ(boxes.Boxes().size(), 2u);
    EXPECT_EQ(boxes.Boxes()[0].text,
              "F\xFCr die GUID dieses Projekts ist die Bibliothek <C:\\windows\\system32\\fremd.dll> registriert.\n"
              "Sie liegt nicht im Projekt- oder Objektverzeichnis und tr\xE4gt nicht den Namen der Modan-Dll.\n"
              "Soll sie ab- und wieder angemeldet werden?");
    // The flags also hold the buttons, so the mask leaves only the icon to be compared.
    EXPECT_EQ(boxes.Boxes()[0].flags & MB_ICONMASK, static_cast<UINT>(MB_ICONQUESTION));
    // A no skips both registration calls but not the component files. After a yes the library is
    // unregistered before the first file is written and registered again after the last.
    const std::vector<std::string> written = {"write Erste", "write Zweite", "show"};
    const std::vector<std::string> acted = {"DllUnregisterServer", "write Erste", "write Zweite", "DllRegisterServer",
                                            "show"};
    EXPECT_EQ(Calls(tools_->calls), Calls(answer == IDYES ? acted : written));
  }
}

// The chosen method, event and property of a hosted control are written as its record
// describes them, the way the designer describes the controls of a document it reads.
TEST_F(GenerationCommandsTest, AHostedControlsChosenMembersAreWrittenFromItsRecord) {
  CElemDesc* steuer = lib_.AddClass(kClassElemObjectUIOcx, "CSteuer");
  steuer->ocxControl = std::make_unique<COcxTypeInfo>();
  COcxTypeInfo& control = *steuer->ocxControl;
  control.progId = "Demo.Regler.1";
  control.name = "Regler";
  control.descriptions = std::make_unique<tolq::designer::OcxDescriptions>();
  // A method and an event of the same id and kind: each is taken from its own interface.
  enum : int { kDrehen = 1, kWert = 3 };
  // Builds a member with one long parameter "Winkel". The kind is the method kind for the event as
  // well, so id and kind alone cannot tell the two apart.
  const auto describe = [](const char* name, int id, VARTYPE result) {
    OcxMemberDesc member{};
    std::strcpy(member.name, name);
    member.memberId = id;
    member.invokeKind = tolq::designer::kOcxMethod;
    member.vt = result;
    member.paramCount = 1;
    // One entry, to match paramCount. The memory comes uninitialised from the COM task allocator,
    // so it is given an empty value before its fields are filled in.
    member.params = static_cast<OcxParamDesc*>(CoTaskMemAlloc(sizeof(OcxParamDesc)));
    *member.params = OcxParamDesc{};
    member.params->vt = VT_I4;
    std::strcpy(member.params->name, "Winkel");
    return member;
  };
  control.descriptions->methods.push_back(describe("Drehen", kDrehen, VT_I4));
  control.descriptions->events.push_back(describe("Gedreht", kDrehen, VT_VOID));
  OcxPropertyDesc wert{};
  wert.vt = VT_R8;
  std::strcpy(wert.name, "Wert");
  wert.memberId = kWert;
  control.descriptions->properties.push_back(wert);
  control.chosenMethods.push_back({-1, kDrehen, tolq::designer::kOcxMethod});
  control.chosenEvents.push_back({{-1, kDrehen, tolq::designer::kOcxMethod}, 0});
  control.chosenProperties.push_back(kWert);

  MessageBoxCapture boxes;
  tolq::designer::OnGenerateAll(*tools_);
  // The project folder does not exist yet, so no question comes and the result message is the only
  // box.
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].text, GeneratedMessage());
  const std::string header =
      ReadBytes(lib_.Doc().GetFolder(CDllDesc::Folder::kHeader) + "\\Steuer.h");
  // The types follow the record: VT_I4 becomes long and VT_R8 double. The one property yields a
  // setter and a getter, and the event appears with the prefix TOLQ_.
  for (const char* declared : {"long Drehen(long Winkel);", "TOLQ_Gedreht(", "void Wert(double param);",
                               "double Wert();"})
    EXPECT_NE(header.find(declared), std::string::npos) << declared << " in\n" << header;
}

// The first command finds no project folder and runs in full, which creates the folder. The
// second, on the same document, finds it and runs as an update.
TEST_F(GenerationCommandsTest, GenerateChangesRunsInUpdateModeOnlyWhenTheProjectFolderExists) {
  MessageBoxCapture boxes;
  tolq::designer::OnGenerateChanges(*tools_);
  ASSERT_EQ(boxes.Boxes().size(), 1u) << "without the folder as 'Alles neu', but without its question";
  EXPECT_EQ(boxes.Boxes()[0].text, GeneratedMessage());
  EXPECT_EQ(boxes.Boxes()[0].flags & MB_ICONMASK, static_cast<UINT>(MB_ICONINFORMATION));
  EXPECT_EQ(tools_->calls.front(), "compiler full");

  tools_->calls.clear();
  tolq::designer::OnGenerateChanges(*tools_);
  // The capture spans both commands, so the count goes from 1 to 2 and the second message is at
  // index 1.
  ASSERT_EQ(boxes.Boxes().size(), 2u);
  EXPECT_EQ(boxes.Boxes()[1].text.rfind(UpdatedPrefix(), 0), 0u) << boxes.Boxes()[1].text;
  ASSERT_FALSE(tools_->calls.empty());
  EXPECT_EQ(tools_->calls.front(), "compiler update");
  EXPECT_EQ(tools_->calls.back(), "show");
}

TEST_F(GenerationCommandsTest, ADocumentThatCannotBeSavedIsNotGenerated) {
  // A folder stands where the document's file would be written.
  Designer().documentPath = lib_.Path("Ordner.mdd");
  ASSERT_TRUE(CreateDirectoryA(Designer().documentPath.c_str(), nullptr));
  MessageBoxCapture boxes;
  tolq::designer::OnGenerateAll(*tools_);
  // Two boxes follow each other: the failed save is reported first, then the reason why nothing is
  // generated. The run stops before it asks for a compiler.
  ASSERT_EQ(boxes.Boxes().size(), 2u);
  EXPECT_EQ(boxes.Boxes()[0].text, "Fehler beim Speichern der Dll-Beschreibungsdatei");
  EXPECT_EQ(boxes.Boxes()[1].text,
            "Die Modan-Dll kann nur generiert werden, \nwenn die Beschreibungsdatei gespeichert wurde");
  EXPECT_TRUE(tools_->calls.empty());
}

TEST_F(GenerationCommandsTest, UnwritableFilesAreListedOnceAndTheNextRunStartsWithAnEmptyList) {
  // Folders where the system header and the GUID file should be written.
  const std::string header = lib_.Path("TolqSystem.h");
  const std::string guid = ProjectPath("Demo.guid");
  ASSERT_TRUE(CreateDirectoryA(ProjectFolder().c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryA(header.c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryA(guid.c_str(), nullptr));
  // Split after "\xF6" because the two letters f that follow are hex digits and would be taken
  // into the escape.
  const std::string notWritable = "Eine Datei konnte zum Schreiben nicht ge\xF6" "ffnet werden.\n\n";
  MessageBoxCapture boxes;
  boxes.Script({IDYES});
  tolq::designer::OnGenerateAll(*tools_);
  ASSERT_EQ(boxes.Boxes().size(), 2u);
  // Box 0 is the question about the existing folder. Both names in one message show that the run
  // goes on to the GUID file after the header has failed.
  EXPECT_EQ(boxes.Boxes()[1].text, notWritable + header + "\n" + guid + "\n");
  EXPECT_EQ(boxes.Boxes()[1].flags & MB_ICONMASK, static_cast<UINT>(MB_ICONERROR));
  EXPECT_EQ(Calls(tools_->calls), Calls({"compiler full"})) << "nothing compiled, nothing registered";

  // With this obstacle gone only the header fails in the second run. A list carried over from the
  // first would still name the GUID file.
  ASSERT_TRUE(RemoveDirectoryA(guid.c_str()));
  boxes.Script({IDYES});
  tolq::designer::OnGenerateAll(*tools_);
  ASSERT_EQ(boxes.Boxes().size(), 4u);
  EXPECT_EQ(boxes.Boxes()[3].text, notWritable + header + "\n") << "only the file of this run";
}

TEST_F(GenerationCommandsTest, TheProgressBarAddsUpToItsRangeAndTheStatusBarEndsReady) {
  MessageBoxCapture boxes;
  int positionWhileCompiling = -1;
  tools_->whileCompiling = [&] {
    // Read from the real control in the middle of the run, because the position at the end says
    // nothing about the steps before it.
    positionWhileCompiling = static_cast<int>(SendMessageA(progress_, PBM_GETPOS, 0, 0));
    EXPECT_TRUE(GetWindowLongA(progress_, GWL_STYLE) & WS_VISIBLE) << "shown while the run goes on";
  };
  tolq::designer::OnGenerateAll(*tools_);
  const int range = GenerationRange(lib_.Doc());
  // The range comes to 46 + 35 = 81, and the bar has to stop exactly there: the steps the run
  // reports must add up to what GenerationRange works out beforehand.
  EXPECT_EQ(range, 2 * 23 + 35);
  // With FALSE the message returns the upper limit of the range; TRUE would return the lower.
  EXPECT_EQ(static_cast<int>(SendMessageA(progress_, PBM_GETRANGE, FALSE, 0)), range);
  EXPECT_EQ(static_cast<int>(SendMessageA(progress_, PBM_GETPOS, 0, 0)), range);
  EXPECT_GT(positionWhileCompiling, 0);
  EXPECT_LT(positionWhileCompiling, range);
  EXPECT_FALSE(GetWindowLongA(progress_, GWL_STYLE) & WS_VISIBLE) << "hidden at the end";
  char status[64] = {};
  // SB_GETTEXT is given no buffer size, so the buffer must be large enough for the whole text. The
  // space after "Bereit" is part of it.
  SendMessageA(Designer().statusBar, SB_GETTEXTA, tolq::designer::kRunStatusPart, reinterpret_cast<LPARAM>(status));
  EXPECT_STREQ(status, "Bereit ");
}

// While the compiler runs the frame still takes commands: the generation and file commands
// are greyed and refused; others go on.
TEST_F(GenerationCommandsTest, ARunRefusesGenerationAndFileCommandsWhileItWaits) {
  MessageBoxCapture boxes;
  // Kept for its address alone: after the run the designer must still hold this very document, not
  // a new one.
  const CDllDesc* doc = Designer().document.get();
  std::vector<UINT> statesWhileRunning;
  // The states of the tool buttons "Neu" and "Alles neu generieren", each bar that has them.
  auto ButtonStates = [] {
    std::vector<bool> enabled;
    for (HWND bar : Designer().toolbars)
      for (UINT command : {IDC_DSG_NEW, IDC_DSG_GENERATE_ALL})
        if (SendMessageA(bar, TB_COMMANDTOINDEX, command, 0) >= 0)
          enabled.push_back(SendMessageA(bar, TB_ISBUTTONENABLED, command, 0) != 0);
    return enabled;
  };
  std::vector<bool> buttonsWhileRunning;
  // Runs inside the object module's compile step, when the frame is in its refusing state. The
  // states are gathered here and compared after the run.
  tools_->whileCompiling = [&] {
    HMENU menu = GetMenu(frame_);
    for (UINT command : {IDC_DSG_GENERATE_ALL, IDC_DSG_CLOSE, IDC_DSG_OPEN})
      statesWhileRunning.push_back(GetMenuState(menu, command, MF_BYCOMMAND) & MF_GRAYED);
    buttonsWhileRunning = ButtonStates();
    EXPECT_TRUE(tolq::designer::GenerationRunning());
    // Sent and not posted, so the three are handled while the run is still waiting. Carried out,
    // they could start a second run or close the document under the first.
    SendMessageA(frame_, WM_COMMAND, MAKEWPARAM(IDC_DSG_GENERATE_ALL, 0), 0);
    SendMessageA(frame_, WM_COMMAND, MAKEWPARAM(IDC_DSG_CLOSE, 0), 0);
    SendMessageA(frame_, WM_CLOSE, 0, 0);
  };
  tolq::designer::OnGenerateAll(*tools_);
  EXPECT_EQ(statesWhileRunning, (std::vector<UINT>{MF_GRAYED, MF_GRAYED, MF_GRAYED}));
  ASSERT_EQ(buttonsWhileRunning.size(), 2u) << "the file bar's and the generator bar's buttons";
  EXPECT_EQ(buttonsWhileRunning, std::vector<bool>(2, false));
  EXPECT_EQ(ButtonStates(), std::vector<bool>(2, true)) << "enabled again after the run";
  EXPECT_EQ(Designer().document.get(), doc) << "the document stays open";
  EXPECT_TRUE(IsWindow(frame_));
  EXPECT_EQ(Calls(tools_->calls), Calls(kFullRunCalls)) << "one run only";
  EXPECT_FALSE(tolq::designer::GenerationRunning());
  EXPECT_EQ(GetMenuState(GetMenu(frame_), IDC_DSG_GENERATE_ALL, MF_BYCOMMAND) & MF_GRAYED, 0u)
      << "the menus follow the document again";
  // The refused commands show no message of their own; the only box is the result of the run.
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].text, GeneratedMessage());
}

// A failed component ends the writing, so "Zweite" is not attempted, but the library is still
// registered again. Otherwise it would stay unregistered after the failure.
TEST_F(GenerationCommandsTest, ComponentsOnlyRunsTheRegistrationPassAndWritesTheNumbersFile) {
  ASSERT_TRUE(CreateDirectoryA(ProjectFolder().c_str(), nullptr));
  struct Case {
    const char* what;
    std::string failing;
    std::vector<std::string> calls;
    std::string text;
  };
  const Case cases[] = {
      {"written", "", {"DllUnregisterServer", "write Erste", "write Zweite", "DllRegisterServer", "show"}, UpdatedPrefix()},
      {"a component file not written: registered again all the same", "Erste",
       {"DllUnregisterServer", "write Erste", "DllRegisterServer"},
       "Fehler beim Erzeugen einer Modan."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tools_->calls.clear();
    tools_->failingComponent = c.failing;
    // Removed before each case, so that finding it afterwards proves that this case wrote it. The
    // file is expected after a failed component too.
    DeleteFileA(ProjectPath("Demo.ior").c_str());
    MessageBoxCapture boxes;
    tolq::designer::OnGenerateComponentsOnly(*tools_);
    EXPECT_EQ(Calls(tools_->calls), Calls(c.calls));
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text.rfind(c.text, 0), 0u) << boxes.Boxes()[0].text;
    EXPECT_TRUE(FileExists(ProjectPath("Demo.ior")));
  }
}

}  // namespace

namespace {

// The program's writer: an abstract class passes and loses its file, an unchanged class of an
// update run passes with its file kept, a class whose file must be built from its symbol fails
// the pass without a frame to show the symbol in.
TEST(ProgramComponentFiles, PassWhatNeedsNoSymbol) {
  using tolq::designer::compile::ComponentFilePath;
  using tolq::designer::compile::kComponentFileNotWritten;
  struct Case {
    const char* what;
    std::uint32_t flags;
    UpdateMode mode;
    int result;
  };
  // A result of 0 lets the pass go on. The abstract class passes even with kClassComponentFile set
  // and in a full run, so being abstract outweighs both; for the others either the mark or a full
  // run calls for the file.
  const Case cases[] = {
      {"abstract", kClassAbstract | kClassComponentFile, UpdateMode::kFull, 0},
      {"unchanged, update run", 0, UpdateMode::kChangedOnly, 0},
      {"unchanged, full run", 0, UpdateMode::kFull, kComponentFileNotWritten},
      {"marked, update run", kClassComponentFile, UpdateMode::kChangedOnly, kComponentFileNotWritten},
  };
  for (const Case& c : cases) {
    DemoLibrary lib;
    CElemDesc* cls = lib.AddClass(kClassElemObject, "CZaehler", 0);
    // Replaces whatever flags AddClass gave the class, so each case has exactly the flags in its
    // row.
    cls->flags = c.flags;
    WriteBytes(ComponentFilePath(lib.Doc(), *cls), "alte Modan");
    // The program's own tools are used here, not the recorder, so the result is that of the real
    // writer.
    tolq::designer::compile::ComponentFileWriter& writer = tolq::designer::ProgramGenerationTools().ComponentFiles();
    EXPECT_EQ(writer.WriteComponentFile(lib.Doc(), *cls, c.mode), c.result) << c.what;
  }
}

}  // namespace
