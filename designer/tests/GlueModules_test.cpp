// The glue of generated classes and the library's object module: their texts against golden
// files (which the build machine's compiler checks too), the model errors that stop a class,
// and the compile step of a run through the stand-in compiler.
#include <gtest/gtest.h>

#include "testing/framework/EnvironmentAside.h"
#include "GeneratedFiles.h"
#include "GenerationDriver.h"
#include "GlueModules.h"
#include "LibraryFiles.h"
#include "ToolChainFixtures.h"

namespace {

using namespace generator_fixtures;
using namespace toolchain_fixtures;
using namespace tolq::designer::compile;
using tolq::testing::EnvironmentAside;

// Type id of the Impuls format. An output with this format signals without a value, so it has no
// parameters.
constexpr std::int32_t kImpuls = 5;

// Classes with every kind of I/O function, formats whole and by members, an Impuls output, a
// class without inputs with property pages, an abstract class below it and an ActiveX class.
struct GlueClasses {
  // The type comes first because functions below take its id as their format. The run is given a
  // plain pointer to regler, so this object must live as long as the run generates from it.
  explicit GlueClasses(DemoLibrary& lib) {
    punkt = lib.AddType("PUNKT", 0, {{kInteger, "x"}, {kInteger, "y"}}, "Punkt");
    zaehler = lib.AddClass(kClassElemObject, "CZaehler");
    lib.AddFunction(*zaehler, kIoInput, "IN_Wert", "Wert setzen", {{kInteger, "wert"}}, {});
    CIODesc* ort = lib.AddFunction(*zaehler, kIoInput, "IN_Ort", "", {{kInteger, "x"}, {kInteger, "y"}}, {});
    // AddFunction takes the format from the first parameter, here Integer. Setting it to PUNKT
    // makes the glue receive one structure and pass its members x and y as two arguments.
    ort->inputFormat = punkt->id;
    lib.AddFunction(*zaehler, kIoOutput, "OUT_Summe", "Summe", {}, {{kInteger, "summe"}});
    CIODesc* ziel = lib.AddFunction(*zaehler, kIoOutput, "OUT_Ziel", "", {}, {{kInteger, "x"}, {kInteger, "y"}});
    ziel->outputFormat = punkt->id;
    // Without parameters AddFunction leaves the format at 0, so Impuls has to be set by hand.
    lib.AddFunction(*zaehler, kIoOutput, "OUT_Takt", "", {}, {})->outputFormat = kImpuls;
    lib.AddFunction(*zaehler, kIoServer, "Rechne", "", {{kInteger, "x"}}, {{kFloat, "y"}});
    // For a client the directions are those of the element: the output parameter "frage" is the
    // request it sends and the input parameter "antwort" is the reply it receives.
    lib.AddFunction(*zaehler, kIoClient, "Frage", "Frage stellen", {{kInteger, "antwort"}}, {{kString, "frage"}});

    anzeige = lib.AddClass(kClassElemObjectUI, "CAnzeige", kClassPropertySheets);
    spezial = lib.AddClass(anzeige->id, "CSpezial", kClassPropertySheets | kClassAbstract);
    lib.AddFunction(*spezial, kIoInput, "IN_Text", "", {{kString, "text"}}, {});

    steuer = lib.AddClass(kClassElemObjectUIOcx, "CSteuer");
    steuer->ocxControl = std::make_unique<COcxTypeInfo>();
    steuer->ocxControl->progId = "Demo.Regler.1";
    steuer->ocxControl->name = "Regler";
    // The ids 1, 2 and 3 chosen here and in the next two lines are those under which ReglerMembers
    // describes Drehen, Gedreht and Wert. An id without a description there would find no member.
    steuer->ocxControl->chosenMethods.push_back({-1, 1, 1});
    steuer->ocxControl->chosenEvents.push_back({{-1, 2, 1}, 0});
    steuer->ocxControl->chosenProperties.push_back(3);
    lib.Run().SetOcxMembers(&regler);
  }
  ReglerMembers regler;
  CTypDesc* punkt;
  CElemDesc* zaehler;
  CElemDesc* anzeige;
  CElemDesc* spezial;
  CElemDesc* steuer;
};

// Generates the glue of one class and checks the result code on the way, so tests of model errors
// can call it for the check alone and drop the text.
std::string GlueOf(DemoLibrary& lib, const CElemDesc& cls, int expected = kOk) {
  std::string text;
  EXPECT_EQ(ClassGlueText(lib.Run(), cls, text), expected) << cls.className;
  return text;
}

TEST(GlueModules, TheGlueOfEachClassAndTheObjectModuleEqualTheirGoldenFiles) {
  DemoLibrary lib;
  GlueClasses classes(lib);
  // The generators return "\n" line ends while the golden files hold CR LF, hence Crlf around each
  // text before the byte comparison.
  for (const CElemDesc* cls : {classes.zaehler, classes.anzeige, classes.spezial, classes.steuer})
    ExpectGolden("glue\\Pre" + cls->codeFileName + ".cpp", Crlf(GlueOf(lib, *cls)));
  ExpectGolden("glue\\TolqObject.cpp", Crlf(ObjectSourceText(lib.Run())));
  // What the golden glue compiles with.
  std::string types;
  ASSERT_EQ(UserTypesHeaderText(lib.Run(), types), kOk);
  ExpectGolden("glue\\UDefTypes.h", Crlf(types));
  ExpectGolden("glue\\TolqCreate.h", Crlf(CreateHeaderText(lib.Run())));
}

TEST(GlueModules, TheFactoryOfTheLibraryFilesLibrary) {
  // The classes of the library-wide golden files: one abstract, three that are made.
  DemoLibrary lib;
  lib.AddClass(kClassElemObject, "CBasis", kClassAbstract);
  lib.AddClass(kClassElemObject, "CZaehler");
  lib.AddClass(kClassElemObjectUIWindow, "CFenster");
  lib.AddClass(kClassElemObjectUI, "CFoo");
  const std::string text = ObjectSourceText(lib.Run());
  ExpectGolden("library\\TolqObject.cpp", Crlf(text));
  EXPECT_EQ(text.find("Create_CBasis"), std::string::npos) << "an abstract class is not made";
  // The number in the text is the count of classes that can be made: four are described, CBasis is
  // abstract, so 3 remain.
  EXPECT_NE(text.find("  return 3;\n"), std::string::npos);
}

TEST(GlueModules, WhatTheGlueWritesForEachFormKind) {
  DemoLibrary lib;
  GlueClasses classes(lib);
  const std::string anzeige = GlueOf(lib, *classes.anzeige);
  // CAnzeige has no input of its own, yet its entry table is still written with the closing NULL,
  // and the count passed to UESet is 0.
  EXPECT_NE(anzeige.find("OBJ_PROC CAnzeige::m_userEntrys[] = {\n       NULL\n  };\n"), std::string::npos);
  EXPECT_NE(anzeige.find("\t UESet(m_userEntrys, 0);\n"), std::string::npos);
  const std::string zaehler = GlueOf(lib, *classes.zaehler);
  EXPECT_NE(zaehler.find("  TOLQ_NV_IN_Ort(USERIn.x, USERIn.y);\n"), std::string::npos) << "members in order";
  const std::size_t takt = zaehler.find("void CZaehler::OUT_Takt()");
  ASSERT_NE(takt, std::string::npos);
  // The body is cut out up to its closing brace because other functions of the same text do
  // contain TolqOut, and a search of the whole text would find theirs.
  const std::string taktBody = zaehler.substr(takt, zaehler.find("}\n", takt) - takt);
  EXPECT_NE(taktBody.find("MessageFromElObj(anr, IMPULS, sizeof(IMPULS));"), std::string::npos);
  EXPECT_EQ(taktBody.find("TolqOut"), std::string::npos) << "an Impuls carries nothing";
  EXPECT_NE(zaehler.find("  int32_t anr = 1; // aktuelle Ausgangsnummer\n  int32_t TolqOut;\n  TolqOut = summe;\n"),
            std::string::npos)
      << "the standard output is output 0, then the own outputs in order";
  // The client: the reply is taken while the request is delivered, an unwired client keeps its value.
  EXPECT_NE(zaehler.find("  m_vpPlace = &TolqIn;\n  MessageFromElObj(anr, &TolqOut, sizeof(TolqOut));\n"
                         "  if (m_vpPlace == NULL) {\n    *antwort = TolqIn;\n  }\n  m_vpPlace = NULL;\n"),
            std::string::npos);
  // The count 4 matches the functions of CZaehler that have an input name: IN_Wert, IN_Ort, Rechne
  // and Frage. The three outputs have none.
  EXPECT_NE(zaehler.find("\t m_vpPlace = NULL;\n\t UESet(m_userEntrys, 4);\n"), std::string::npos);
}

TEST(GlueModules, AStructureThatDisagreesWithItsParametersStopsTheClass) {
  DemoLibrary lib;
  CTypDesc* drei = lib.AddType("DREI", 0, {{kInteger, "a"}, {kInteger, "b"}, {kFloat, "c"}}, "");
  CTypDesc* paar = lib.AddType("PAAR", 0, {{kInteger, "a"}, {kFloat, "b"}}, "");
  CElemDesc* cls = lib.AddClass(kClassElemObject, "CFalsch");
  // One function with two Integer parameters serves four cases by changing its format: DREI has
  // three members, so the count differs; PAAR has two, but its second is Float; 999 is no type at
  // all; plain Integer passes.
  CIODesc* out = lib.AddFunction(*cls, kIoOutput, "OUT_Drei", "", {}, {{kInteger, "a"}, {kInteger, "b"}});
  out->outputFormat = drei->id;
  GlueOf(lib, *cls, kStructMemberCount);
  out->outputFormat = paar->id;
  GlueOf(lib, *cls, kStructMemberType);
  out->outputFormat = 999;
  GlueOf(lib, *cls, kShortWrite);
  out->outputFormat = kInteger;
  GlueOf(lib, *cls, kOk);
  // The unknown type now sits in a parameter, which is reported as kTypeMissing, whereas an
  // unknown output format above gave kShortWrite.
  CIODesc* in = lib.AddFunction(*cls, kIoInput, "IN_X", "", {{999, "x"}}, {});
  GlueOf(lib, *cls, kTypeMissing);
  in->inputFormat = kInteger;
  // The parameter is corrected as well as the format, since AddFunction had put 999 into both.
  // Otherwise this function would stop the class before the client below is reached.
  static_cast<CTypMemberDesc*>(in->inputParams.First())->typeOrValue = kInteger;
  CIODesc* client = lib.AddFunction(*cls, kIoClient, "Frage", "", {{paar->id, "a"}}, {});
  client->inputFormat = paar->id;
  // The request is made an Impuls, which needs no parameters, so the count error can come from the
  // reply alone: PAAR has two members and the client one parameter.
  client->outputFormat = kImpuls;
  GlueOf(lib, *cls, kStructMemberCount);  // the reply's copy-out checks as the fill does
}

// A run of the generation driver whose compile step is the glue compiler with the stand-in.
class GlueCompile : public ::testing::Test {
 protected:
  // The tool chains are installed on the machine after detection_ was built on it, and before a
  // test asks for a compiler. The work directory is staged because a full run needs its template
  // files.
  GlueCompile() : detection_(machine_), classes_(lib_) {
    InstallDevStudio60(machine_, StandinVcFolder());
    InstallHawk(machine_, StandinHawkFolder());
    lib_.Doc().dllData.compiler = static_cast<std::int32_t>(Compiler::kDevStudio60);
    lib_.StageWorkDir();
  }
  // The driver and the compiler get the same mode, since each decides for itself what an update
  // may skip. The display and the clock stay unset.
  int Generate(UpdateMode mode) {
    ModuleCompiler compiler(detection_, mode);
    RunSeams seams;
    seams.compiler = &compiler;
    return GenerateDll(lib_.Run(), mode, seams);
  }

  // Members are initialised in the order of declaration, so lib_ must stay before classes_ and
  // machine_ before detection_, whose constructors take them.
  DemoLibrary lib_;
  FixedMachine machine_;
  CompilerDetection detection_;
  GlueClasses classes_;
  StandinCapture capture_;
};

TEST_F(GlueCompile, ARunCompilesEachClassAndTheObjectModuleAndAnUpdateOnlyWhatChanged) {
  ASSERT_EQ(Generate(UpdateMode::kFull), kOk);
  for (const char* object : {"PreZaehler.obj", "PreAnzeige.obj", "PreSpezial.obj", "PreSteuer.obj", "TolqObject.obj"})
    EXPECT_TRUE(FileExists(lib_.Path(object))) << object;
  EXPECT_EQ(capture_.Read("PreZaehler.cpp"), Crlf(GlueOf(lib_, *classes_.zaehler)));
  EXPECT_EQ(capture_.Read("TolqObject.cpp"), Crlf(ObjectSourceText(lib_.Run())));

  // Without clearing, the captured sources of the full run would still be listed and hide what the
  // update compiles.
  capture_.Clear();
  // Marking CAnzeige does not spread: neither CSpezial, which derives from it, nor the object
  // module is compiled again, as their objects exist from the full run.
  classes_.anzeige->flags |= kClassSources;
  ASSERT_EQ(Generate(UpdateMode::kChangedOnly), kOk);
  EXPECT_EQ(capture_.Files(), std::vector<std::string>{"PreAnzeige.cpp"})
      << "an unchanged class whose object exists is not compiled again";
}

TEST_F(GlueCompile, EachOs9ProcessorGetsItsModuleAndAFailureStopsTheRest) {
  lib_.Doc().processors.Add("68000", "68K");
  lib_.Doc().processors.Add("ARM7", "ARM");
  lib_.Doc().processors.Add("80386", "x86");
  // The compiler is called directly, without a run, so the modules of one class can be checked for
  // each processor.
  ModuleCompiler compiler(detection_, UpdateMode::kFull);
  ASSERT_EQ(compiler.CompileClassModule(lib_.Run(), *classes_.zaehler), kOk);
  EXPECT_TRUE(FileExists(lib_.Path("PreZaehler.obj")));
  EXPECT_TRUE(FileExists(lib_.Path("OS9\\68000\\PreZaehler.i")));
  EXPECT_TRUE(FileExists(lib_.Path("OS9\\80386\\PreZaehler.i")));
  EXPECT_EQ(GetFileAttributesA(lib_.Path("OS9\\ARM7").c_str()), INVALID_FILE_ATTRIBUTES) << "a processor whose tool chain is not found is passed over";

  EnvironmentAside failing("TOLQ_CL_EXIT", "1");
  // The module left by the successful compile is removed first, since otherwise its presence
  // afterwards would prove nothing.
  DeleteFileA(lib_.Path("OS9\\68000\\PreZaehler.i").c_str());
  EXPECT_EQ(compiler.CompileClassModule(lib_.Run(), *classes_.zaehler), kCompileError);
  EXPECT_FALSE(FileExists(lib_.Path("OS9\\68000\\PreZaehler.i"))) << "no OS-9 module after a failed compile";
}

TEST_F(GlueCompile, TheOs9LookupReadsTheHawkToolChainOfEachProcessor) {
  const Os9ToolChainLookup lookup = MakeOs9ToolChainLookup(detection_);
  EXPECT_EQ(lookup({"80386", "x86"}), kOk);
  // The lookup leaves its findings in detection_, so they are read before the next lookup can
  // replace them.
  EXPECT_EQ(detection_.CompilerNumber(), static_cast<std::int32_t>(Compiler::kHawk));
  EXPECT_EQ(detection_.Results().hawkTarget, "OS9K");
  // Hawk is installed here, so the failure concerns the chip family. On the empty machine below,
  // even the 68K family ends in kCompilerNotFound.
  EXPECT_EQ(lookup({"arm7", "ARM"}), kUnknownChipFamily);
  FixedMachine noHawk;
  CompilerDetection missing(noHawk);
  EXPECT_EQ(MakeOs9ToolChainLookup(missing)({"68000", "68K"}), kCompilerNotFound);
}

TEST_F(GlueCompile, AClassStoppedByItsModelLeavesNoObjectAndNoSource) {
  // One Integer parameter against the two members of PUNKT stops the class while its text is made,
  // before a source is handed to the compiler.
  CIODesc* out = lib_.AddFunction(*classes_.anzeige, kIoOutput, "OUT_Ort", "", {}, {{kInteger, "x"}});
  out->outputFormat = classes_.punkt->id;
  ModuleCompiler compiler(detection_, UpdateMode::kFull);
  EXPECT_EQ(compiler.CompileClassModule(lib_.Run(), *classes_.anzeige), kStructMemberCount);
  EXPECT_FALSE(FileExists(lib_.Path("PreAnzeige.obj")));
  EXPECT_TRUE(capture_.Files().empty());
}

}  // namespace
