// The class header and source: fresh files on each standard base, and regeneration that keeps
// the developer's code between the markers (with the old files kept as backups).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "ClassHeader.h"
#include "ClassMerge.h"
#include "ClassSource.h"
#include "GeneratedFiles.h"
#include "GeneratorFixtures.h"
#include "OcxClassParts.h"
#include "testing/framework/CostRatio.h"

namespace {

using namespace generator_fixtures;

// The overrides asked for through the references of the standard classes' functions.
void AskFor(CElemDesc& cls, std::int32_t classId, std::int32_t functionId, std::int32_t flags) {
  // The reference must already exist in the class; this helper looks it up and does not add one. A
  // failed assertion leaves just this helper, so the calling code runs on.
  CFuncRef* ref = cls.FindFuncRef(functionId, classId);
  ASSERT_NE(ref, nullptr) << classId << "," << functionId;
  // The flags are replaced, not added to. A later call with fewer flags therefore withdraws an
  // override, which the test of kept overrides relies on.
  ref->flags = flags;
}

constexpr std::int32_t kGuiFunction = -4;  // the GUI input of CElemObjectUI
constexpr std::int32_t kResetFunction = -1;
constexpr std::int32_t kStandardMessageFunction = -2;

// One class of every standard base, each function kind and override, a user base with pages
// and a class deriving from it.
struct DemoClasses {
  explicit DemoClasses(DemoLibrary& lib) {
    zaehler = lib.AddClass(kClassElemObject, "CZaehler");
    // Function ids count up from 1 in the order of these calls. The regeneration test addresses
    // IN_Wert as 1 and Rechne as 3, so a function inserted in between would break it and change
    // the golden files.
    lib.AddFunction(*zaehler, kIoInput, "IN_Wert", "Wert setzen", {{kInteger, "a"}, {kInteger, "b"}}, {});
    lib.AddFunction(*zaehler, kIoOutput, "OUT_Summe", "Summe", {}, {{kFloat, "s"}});
    lib.AddFunction(*zaehler, kIoServer, "Rechne", "", {{kInteger, "x"}}, {{kFloat, "y"}});
    lib.AddFunction(*zaehler, kIoClient, "Frage", "Frage stellen", {{kInteger, "q"}}, {});
    AskFor(*zaehler, kClassElemObject, kResetFunction, kRefOverride);
    AskFor(*zaehler, kClassElemObject, kStandardMessageFunction, kRefOverride);

    anzeige = lib.AddClass(kClassElemObjectUI, "CAnzeige", kClassPropertySheets);
    lib.AddFunction(*anzeige, kIoInput, "IN_Text", "", {{kString, "s"}}, {});
    AskFor(*anzeige, kClassElemObjectUI, kGuiFunction,
           kRefOnDraw | kRefOnMouseMessage | kRefOnKeyMessage | kRefOnGuiMessage);

    fenster = lib.AddClass(kClassElemObjectUIWindow, "CFenster");
    lib.AddFunction(*fenster, kIoInput, "IN_Start", "", {}, {});

    // Must come after anzeige, whose id is its base. The override asked for below is function 1 of
    // that class, IN_Text.
    spezial = lib.AddClass(anzeige->id, "CSpezial", kClassPropertySheets | kClassAbstract);
    AskFor(*spezial, anzeige->id, 1, kRefOverride);

    steuer = lib.AddClass(kClassElemObjectUIOcx, "CSteuer");
    steuer->ocxControl = std::make_unique<COcxTypeInfo>();
    steuer->ocxControl->progId = "Demo.Regler.1";
    steuer->ocxControl->name = "Regler";
    steuer->ocxControl->clsid = {0x11223344, 0x5566, 0x7788, {0x99, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff, 0x01}};
    AskFor(*steuer, kClassElemObjectUI, kGuiFunction, kRefOnGuiMessage);
    steuer->ocxControl->chosenMethods.push_back({-1, 1, 1});
    // The last two numbers, 2 and 1, come back in the markers of the generated handler, as in
    // MODANDESIGNER_OCXEVENT_BODY 2,1, by which the event test finds its body.
    steuer->ocxControl->chosenEvents.push_back({{-1, 2, 1}, 0});
    steuer->ocxControl->chosenProperties.push_back(3);
    // The run is handed the address of a member of this struct, so the struct has to stay alive
    // while the run generates CSteuer.
    lib.Run().SetOcxMembers(&regler);
  }
  ReglerMembers regler;
  CElemDesc* zaehler;
  CElemDesc* anzeige;
  CElemDesc* fenster;
  CElemDesc* spezial;
  CElemDesc* steuer;
};

TEST(GeneratedClassFiles, FreshHeaderAndSourceOfEachBaseEqualTheirGoldenFiles) {
  DemoLibrary lib;
  DemoClasses classes(lib);
  for (CElemDesc* cls : {classes.zaehler, classes.anzeige, classes.fenster, classes.spezial, classes.steuer}) {
    SCOPED_TRACE(cls->className);
    // The files take their names from the code file name, which is the class name without its
    // leading C: CZaehler gives Zaehler.h and Zaehler.cpp.
    ASSERT_EQ(GenerateClassFiles(lib.Run(), *cls, UpdateMode::kFull), kOk);
    ExpectGolden("classes\\" + cls->codeFileName + ".h", lib.Read(cls->codeFileName + ".h"));
    ExpectGolden("classes\\" + cls->codeFileName + ".cpp", lib.Read(cls->codeFileName + ".cpp"));
    EXPECT_FALSE(FileExists(lib.Path(cls->codeFileName + ".cxx"))) << "no backup of a file that was not there";
  }
}

TEST(GeneratedClassFiles, TheConstructorDiffersOnlyInItsVersionLinesBetweenCompilers7And8) {
  DemoLibrary lib;
  DemoClasses classes(lib);
  std::string text7, text8;
  lib.Doc().dllData.compiler = 7;
  // Writes into a string and not to disk, so its line ends are bare line feeds; the files read
  // back elsewhere have CR LF.
  ASSERT_EQ(WriteNewClassSource(lib.Run(), *classes.fenster, text7), kOk);
  lib.Doc().dllData.compiler = 8;
  ASSERT_EQ(WriteNewClassSource(lib.Run(), *classes.fenster, text8), kOk);
  const std::string line7 = "  strcpy (m_data_CFenster.version, CFENSTER_VERSION);\n";
  const std::string lines8 =
      "  memset( m_data_CFenster.version, 0, sizeof(m_data_CFenster.version) );\n"
      "  strcpy_s( m_data_CFenster.version, sizeof(m_data_CFenster.version), CFENSTER_VERSION );\n";
  // Must stop the test on failure: replace at npos would throw std::out_of_range.
  ASSERT_NE(text7.find(line7), std::string::npos);
  // With the one known difference put in by hand, the whole texts must match, so any other line
  // that depends on the compiler number fails the comparison.
  text7.replace(text7.find(line7), line7.size(), lines8);
  EXPECT_EQ(text7, text8);
}

TEST(GeneratedClassFiles, ParameterListsByFunctionKind) {
  DemoLibrary lib;
  CElemDesc* cls = lib.AddClass(kClassElemObject, "CListe");
  // Input and output functions take their parameters by value. A server function takes its inputs
  // by value and then its outputs as pointers. A client function turns this round: its outputs
  // come first by value, then its inputs as pointers, so x and t give "STRING t, int32_t* x". The
  // list of names puts a blank before each name and ", " between them, which makes the two blanks
  // in " a,  b".
  const struct {
    std::int32_t kind;
    std::initializer_list<Param> in, out;
    const char* typed;
    const char* names;
  } cases[] = {
      {kIoInput, {{kInteger, "a"}, {kInteger, "b"}}, {}, "int32_t a, int32_t b", " a,  b"},
      {kIoOutput, {}, {{kFloat, "r"}}, "double_t r", " r"},
      {kIoServer, {{kInteger, "a"}, {kInteger, "b"}}, {{kFloat, "r"}}, "int32_t a, int32_t b, double_t* r",
       " a,  b,  r"},
      {kIoClient, {{kInteger, "x"}}, {}, "int32_t* x", " x"},
      {kIoClient, {{kInteger, "x"}}, {{kString, "t"}}, "STRING t, int32_t* x", " t,  x"},
      {kIoInput, {}, {}, "", ""},
  };
  for (const auto& c : cases) {
    const CIODesc* io = lib.AddFunction(*cls, c.kind, "F", "", c.in, c.out);
    std::string typed, names;
    EXPECT_EQ(MakeParameterList(lib.Doc(), *io, true, typed), kOk);
    EXPECT_EQ(MakeParameterList(lib.Doc(), *io, false, names), kOk);
    EXPECT_EQ(typed, c.typed) << "kind " << c.kind;
    EXPECT_EQ(names, c.names) << "kind " << c.kind;
  }
  // Type 999 is not in the document. The list is then refused with kTypeMissing, and no parameter
  // is quietly left out.
  const CIODesc* missing = lib.AddFunction(*cls, kIoInput, "G", "", {{999, "z"}}, {});
  std::string list;
  EXPECT_EQ(MakeParameterList(lib.Doc(), *missing, true, list), kTypeMissing);
}

// An override of a base's function is declared with the function's parameters; a parameter type
// that is not in the document refuses the header, as for the class's own functions.
TEST(GeneratedClassFiles, AnOverrideWithAMissingParameterTypeRefusesTheHeader) {
  DemoLibrary lib;
  CElemDesc* base = lib.AddClass(kClassElemObject, "CBasis");
  CIODesc* io = lib.AddFunction(*base, kIoInput, "IN_Wert", "", {{kInteger, "a"}}, {});
  CElemDesc* derived = lib.AddClass(base->id, "CAbgeleitet");
  // The derived class has no record of its own for the function; it refers to the base's record by
  // function id and class id, and the flag on this reference asks for the override.
  CFuncRef* ref = derived->FindFuncRef(io->functionId, base->id);
  ASSERT_NE(ref, nullptr);
  constexpr std::int32_t kOverridden = 1;
  ref->flags = kOverridden;
  std::string text;
  ASSERT_EQ(WriteNewClassHeader(lib.Run(), *derived, text), kOk);
  EXPECT_NE(text.find(" virtual void IN_Wert(int32_t a);\n"), std::string::npos) << text;

  constexpr std::int32_t kNoSuchType = 999;
  // The change is made in the base's record alone. The derived class fails all the same, because
  // its declaration is built from the parameters of that record.
  static_cast<CTypMemberDesc*>(io->inputParams.First())->typeOrValue = kNoSuchType;
  text.clear();
  EXPECT_EQ(WriteNewClassHeader(lib.Run(), *derived, text), kTypeMissing);
  text.clear();
  // The declaration by itself reports the missing type too, so the error does not depend on the
  // other parts of the header.
  EXPECT_EQ(WriteClassDeclaration(lib.Run(), *derived, text), kTypeMissing);
}

TEST(GeneratedClassFiles, MarkerLinesAreReadFromTheMarkersOwnPlace) {
  // The result is 0 for the wanted marker with both numbers, 1 for the wanted marker with a number
  // missing, and -1 for a line that is another marker. Blanks before the marker are skipped,
  // negative numbers are read, and a line end is not required.
  const struct {
    const char* line;
    int result;
    int first, second;
  } cases[] = {
      {"// MODANDESIGNER_BEGIN_USERMETHOD 1,2\n", 0, 1, 2},
      {"  // MODANDESIGNER_BEGIN_USERMETHOD 1,2\n", 0, 1, 2},
      {"// MODANDESIGNER_BEGIN_USERMETHOD -3,128", 0, -3, 128},
      {"// MODANDESIGNER_BEGIN_USERMETHOD 7", 1, 0, 0},
      {"// MODANDESIGNER_BEGIN_USERMETHOD ,4\n", 1, 0, 0},
      {"// MODANDESIGNER_BEGIN_USERMETHOD 4,\n", 1, 0, 0},
      {"// MODANDESIGNER_END_USERMETHOD 1,2\n", -1, 0, 0},
  };
  for (const auto& c : cases) {
    // Set to 0 in each round, so the table can demand that an incomplete or foreign line leaves no
    // half-read number behind: "7" without a second number gives 0, 0 and not 7, 0.
    int first = 0, second = 0;
    EXPECT_EQ(ParseMarkerLine(c.line, markers::kBeginUserMethod, &first, &second), c.result) << c.line;
    EXPECT_EQ(first, c.first) << c.line;
    EXPECT_EQ(second, c.second) << c.line;
  }
  EXPECT_EQ(FormatMarkerLine(markers::kEndUserMethod, -3, 16), "// MODANDESIGNER_END_USERMETHOD -3,16\n");
}

// Lines the developer adds to every block of the class, each naming where it stands.
std::string WithUserCode(const std::string& source) {
  std::string out;
  // The pieces keep their line ends, so joining them again gives the source unchanged but for the
  // added lines.
  for (const std::string& line : LinePieces(source)) {
    out += line;
    // Matches a brace that stands alone in the first column and ends in a bare line feed, as the
    // function bodies of the generated source do. The text therefore has to come from
    // ReadTextFile; with CR LF ends nothing would match.
    if (line == "{\n")
      out += "  m_data_CZaehler.version[15] = 0; // kept: user code, 100% mine\n";
  }
  out += "\n// a helper of the developer's own, outside every marker\nstatic int Helfer() { return 42; }\n";
  return out;
}

TEST(GeneratedClassFiles, RegenerationKeepsTheDevelopersCode) {
  DemoLibrary lib;
  DemoClasses classes(lib);
  CElemDesc& cls = *classes.zaehler;
  ASSERT_EQ(GenerateClassFiles(lib.Run(), cls, UpdateMode::kFull), kOk);
  std::string header = lib.Read("Zaehler.h");
  const std::string stateLine = "  // insert the variables that define the state of your object\r\n";
  // A position of npos would make the insert below throw, so a changed template line stops the
  // test here.
  ASSERT_NE(header.find(stateLine), std::string::npos);
  header.insert(header.find(stateLine) + stateLine.size(), "  int32_t zaehlerstand; // kept\r\n");
  WriteBytes(lib.Path("Zaehler.h"), header);
  std::string oldSource;
  // ReadTextFile gives line feeds for WithUserCode, and Crlf restores the file's own ends
  // afterwards. The header above is edited in its raw bytes, hence the CR LF in its inserted line.
  ASSERT_TRUE(ReadTextFile(lib.Path("Zaehler.cpp"), oldSource));
  WriteBytes(lib.Path("Zaehler.cpp"), Crlf(WithUserCode(oldSource)));
  // Kept for the comparison with the backups, which must equal the edited files byte for byte.
  const std::string editedHeader = lib.Read("Zaehler.h");
  const std::string editedSource = lib.Read("Zaehler.cpp");
  ExpectGolden("classes\\Zaehler-edited.h", editedHeader);
  ExpectGolden("classes\\Zaehler-edited.cpp", editedSource);

  // IN_Wert renamed, an output added, the server function deleted.
  lib.Doc().FindIODescRecord(cls.id, 1)->functionName = "IN_Zahl";
  lib.AddFunction(cls, kIoOutput, "OUT_Neu", "", {}, {{kInteger, "n"}});
  ASSERT_TRUE(lib.Doc().RemoveIODesc(cls, 3));
  // The function name was written straight into the record, past any setter, so the class is
  // marked by hand. An update run with kChangedOnly skips a class without this mark.
  cls.flags |= kClassSources;
  ASSERT_EQ(GenerateClassFiles(lib.Run(), cls, UpdateMode::kChangedOnly), kOk);

  // The backup of Zaehler.h is Zaehler.hxx and that of Zaehler.cpp is Zaehler.cxx.
  EXPECT_EQ(lib.Read("Zaehler.hxx"), editedHeader);
  EXPECT_EQ(lib.Read("Zaehler.cxx"), editedSource);
  const std::string source = lib.Read("Zaehler.cpp");
  ExpectGolden("classes\\Zaehler-regenerated.h", lib.Read("Zaehler.h"));
  ExpectGolden("classes\\Zaehler-regenerated.cpp", source);
  // The body is found by its numbers 1,1 and not by its name, which is why it survives the
  // renaming and moves under the new head.
  EXPECT_NE(source.find("void CZaehler::IN_Zahl(int32_t a, int32_t b)\r\n// MODANDESIGNER_FUNCTION_BODY 1,1\r\n{\r\n"
                        "  m_data_CZaehler.version[15] = 0; // kept"),
            std::string::npos)
      << "the body under its new head";
  EXPECT_EQ(source.find("Rechne"), std::string::npos) << "the deleted function's method and NV method";
  EXPECT_EQ(source.find("IN_Wert"), std::string::npos);
  EXPECT_NE(lib.Read("Zaehler.h").find("int32_t zaehlerstand; // kept"), std::string::npos);
  // A line in each body: the two NV methods (written anew: "don't edit"), the deleted
  // function's method and seven survivors (constructor, destructor, PackData, UnpackData,
  // IN_Zahl, OnReset, OnStandardMessage).
  auto count = [](const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
      ++n;
    return n;
  };
  EXPECT_EQ(count(editedSource, "// kept: user code, 100% mine"), 10);
  EXPECT_EQ(count(source, "// kept: user code, 100% mine"), 7);
  EXPECT_EQ(count(source, "static int Helfer() { return 42; }"), 1);
}

// "\n" line ends as lone CRs.
std::string LoneCr(std::string text) {
  // Expects a text with bare line feeds; a CR LF would become two CRs and so an extra empty line.
  std::replace(text.begin(), text.end(), '\n', '\r');
  return text;
}

// Counts occurrences that do not overlap, going on behind each hit. The text searched for must not
// be empty, or the search would not advance.
int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
    ++n;
  return n;
}

// Developer sources the merge meets, each merged without losing a line marked KEPT; lines
// marked GONE belong to a method whose function no longer exists (they stay in the backup).
TEST(GeneratedClassFiles, HostileSourcesLoseNoLineOfUserCode) {
  const std::string include = "// MODANDESIGNER_BEGIN_INCLUDE\n#include \"Zaehler.h\"\n// MODANDESIGNER_END_INCLUDE\n";
  // The two marker numbers are the class id and the function id, here function 1 of class 1. The
  // head has one parameter while the document's IN_Wert has two, so the merge has to write a new
  // head over the old body.
  const std::string method =
      "// MODANDESIGNER_BEGIN_USERMETHOD 1,1\n// Wert\nvoid CZaehler::IN_Wert(int32_t a)\n"
      "// MODANDESIGNER_FUNCTION_BODY 1,1\n{\n  a = 1; // KEPT in IN_Wert\n}\n// MODANDESIGNER_END_USERMETHOD 1,1\n";
  // The constructor carries the number -1 in the place of a function id.
  const std::string constructor =
      "// MODANDESIGNER_BEGIN_USERMETHOD 1,-1\nCZaehler::CZaehler()\n// MODANDESIGNER_FUNCTION_BODY 1,-1\n{\n"
      "  OnCreate(); // KEPT in the constructor\n}\n// MODANDESIGNER_END_USERMETHOD 1,-1\n";
  // Longer than two of the 1023-character pieces in which a line is read, with the text of an end
  // marker far behind its start. A marker counts at the start of a line, after blanks at most, so
  // this one must stay plain text even though a later piece contains it.
  const std::string longLine = "// KEPT " + std::string(2500, 'x') + " // MODANDESIGNER_END_USERMETHOD 1,1\n";
  // With crlf false the text is written as it stands, for the cases whose mixed or lone line ends
  // are the point. Damaged user method markers are harmless to the merge: where they do not form a
  // whole method, their lines are kept as the developer's own.
  const struct {
    const char* what;
    std::string text;
    bool crlf;
    const char* expected;  // a text the new file holds, or null
  } cases[] = {
      {"indented markers", include + "  // MODANDESIGNER_BEGIN_USERMETHOD 1,1\nvoid CZaehler::IN_Wert(int32_t a)\n"
           "    // MODANDESIGNER_FUNCTION_BODY 1,1\n{\n  a = 2; // KEPT\n}\n  // MODANDESIGNER_END_USERMETHOD 1,1\n",
       true, "// MODANDESIGNER_BEGIN_USERMETHOD 1,1\n// Wert setzen\nvoid CZaehler::IN_Wert(int32_t a, int32_t b)\n"},
      {"a method twice", include + method + method, true, nullptr},
      {"methods out of order", include + method + constructor, true, nullptr},
      {"numbers that name no function", include + "// MODANDESIGNER_BEGIN_USERMETHOD 1,77\nvoid CZaehler::Alt()\n"
           "// MODANDESIGNER_FUNCTION_BODY 1,77\n{ // GONE\n}\n// MODANDESIGNER_END_USERMETHOD 1,77\n" + constructor,
       true, nullptr},
      {"a begin marker without its end", include + constructor +
           "// MODANDESIGNER_BEGIN_USERMETHOD 1,77\nvoid CZaehler::Alt() // KEPT\n{ // KEPT\n}\nint rest; // KEPT\n",
       true, nullptr},
      {"an end marker without its begin", include + "int a; // KEPT\n// MODANDESIGNER_END_USERMETHOD 1,1\n" + constructor,
       true, nullptr},
      {"a method without its body marker", include + "// MODANDESIGNER_BEGIN_USERMETHOD 1,1\n"
           "void CZaehler::IN_Wert(int32_t a) // KEPT\n{\n  a = 3; // KEPT\n}\n// MODANDESIGNER_END_USERMETHOD 1,1\n" +
           constructor,
       true, nullptr},
      {"a line of 2,500 characters", include + constructor + longLine, true, nullptr},
      {"a line with percent signs", include + constructor + "  printf(\"%d%%\\n\", 5); // KEPT %s %n\n", true,
       "  printf(\"%d%%\\n\", 5); // KEPT %s %n\n"},
      {"mixed line ends", "// MODANDESIGNER_BEGIN_INCLUDE\r\n#include \"Zaehler.h\"\n// MODANDESIGNER_END_INCLUDE\n" +
           std::string("int a; // KEPT\r\nint b; // KEPT\n"), false, nullptr},
      {"lone CR line ends", LoneCr(include + "// MODANDESIGNER_BEGIN_NV_METHODS\nvoid CZaehler::TOLQ_NV_IN_Wert() { }\n"
                                             "// MODANDESIGNER_END_NV_METHODS\n" + constructor + method +
                                             "int danach; // KEPT\nint zuletzt; // KEPT\n"),
       false, "int danach; // KEPT\rint zuletzt; // KEPT\r"},
      {"a file without markers", "int a; // KEPT\nint b; // KEPT\n", true, "// MODANDESIGNER_BEGIN_NV_METHODS\n"},
      {"an empty file", "", true, "// MODANDESIGNER_BEGIN_NV_METHODS\n"},
      {"a marker naming an output function", include + constructor +
           "// MODANDESIGNER_BEGIN_USERMETHOD 1,2\nvoid Senden() { } // KEPT\n// MODANDESIGNER_END_USERMETHOD 1,2\n",
       true, "// MODANDESIGNER_BEGIN_USERMETHOD 1,2\nvoid Senden() { } // KEPT\n"},
      {"no INCLUDE block", "int vorher; // KEPT\n" + constructor, true,
       "int vorher; // KEPT\n// MODANDESIGNER_BEGIN_INCLUDE\n#include \"Zaehler.h\"\n// MODANDESIGNER_END_INCLUDE\n"
       "// MODANDESIGNER_BEGIN_USERMETHOD 1,-1\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A library per case, so that no file, backup or class of one case reaches the next.
    DemoLibrary lib;
    CElemDesc* cls = lib.AddClass(kClassElemObject, "CZaehler");
    lib.AddFunction(*cls, kIoInput, "IN_Wert", "Wert setzen", {{kInteger, "a"}, {kInteger, "b"}}, {});
    lib.AddFunction(*cls, kIoOutput, "OUT_Summe", "", {}, {{kFloat, "s"}});
    const std::string old = c.crlf ? Crlf(c.text) : c.text;
    WriteBytes(lib.Path("Zaehler.cpp"), old);
    ASSERT_EQ(WriteClassSource(lib.Run(), *cls, UpdateMode::kFull), kOk);
    std::string merged;
    ASSERT_TRUE(ReadTextFile(lib.Path("Zaehler.cpp"), merged));
    // Counting the marked lines catches both a lost line and a doubled one, wherever the merge has
    // put them. The lines marked GONE belong to function 77, which the document does not have, and
    // must be out of the new file.
    EXPECT_EQ(Count(merged, "KEPT"), Count(old, "KEPT"));
    EXPECT_EQ(Count(merged, "GONE"), 0);
    if (c.expected) {
      EXPECT_NE(merged.find(c.expected), std::string::npos) << merged;
    }
    if (!old.empty()) {
      EXPECT_EQ(lib.Read("Zaehler.cxx"), old) << "the backup is the old file";
    }
    // Holds for old files with and without a constructor: an existing one is kept and not written
    // again, a missing one is added.
    EXPECT_EQ(Count(merged, "CZaehler::CZaehler()"), 1) << merged;
    // An old INCLUDE block is rewritten in its place and not joined by a second one.
    EXPECT_LE(Count(merged, "// MODANDESIGNER_BEGIN_INCLUDE"), 1);
  }
  // A read-only source is merged all the same; its backup keeps the old bytes.
  {
    DemoLibrary lib;
    CElemDesc* cls = lib.AddClass(kClassElemObject, "CZaehler");
    const std::string old = Crlf(include + constructor);
    WriteBytes(lib.Path("Zaehler.cpp"), old);
    // The attribute would make a plain opening of the file for writing fail, so the merge has to
    // get past it to replace the source.
    ASSERT_TRUE(SetFileAttributesA(lib.Path("Zaehler.cpp").c_str(), FILE_ATTRIBUTE_READONLY));
    ASSERT_EQ(WriteClassSource(lib.Run(), *cls, UpdateMode::kFull), kOk);
    EXPECT_EQ(Count(lib.Read("Zaehler.cpp"), "KEPT"), 1);
    EXPECT_EQ(lib.Read("Zaehler.cxx"), old);
  }
  // The long line is copied as it stands.
  {
    DemoLibrary lib;
    CElemDesc* cls = lib.AddClass(kClassElemObject, "CZaehler");
    WriteBytes(lib.Path("Zaehler.cpp"), Crlf(include + constructor + longLine));
    ASSERT_EQ(WriteClassSource(lib.Run(), *cls, UpdateMode::kFull), kOk);
    // The whole line is searched for, since the count of KEPT in the table would not notice
    // characters lost from its middle.
    EXPECT_NE(lib.Read("Zaehler.cpp").find(Crlf(longLine)), std::string::npos);
  }

  // A generated block that is not whole: its old lines cannot be told from the developer's, so
  // the file is not merged at all. It and the backup of an earlier run stay as they were, the
  // run fails with the file in the failed-file list and a log line that says why.
  const std::string nv = "// MODANDESIGNER_BEGIN_NV_METHODS\nvoid CZaehler::TOLQ_NV_IN_Wert() { }\n"
                         "// MODANDESIGNER_END_NV_METHODS\n";
  // The same block as nv without its end marker, used for the cases where the block runs on into
  // other lines.
  const std::string nvOpen = "// MODANDESIGNER_BEGIN_NV_METHODS\nvoid CZaehler::TOLQ_NV_IN_Wert() { }\n";
  const std::string headInclude = "// MODANDESIGNER_BEGIN_INCLUDE\n#include \"TolqSystem.h\"\n";
  const std::string classBlock = "// MODANDESIGNER_BEGIN_CLASS\nclass CZaehler : public CElemObject\n";
  const std::string userHeader = "  int32_t zaehlerstand; // KEPT\n};\n";
  // These blocks are stricter than user methods because the merge throws their old lines away and
  // writes new ones. If the end is missing, comes first or lies inside another block, lines marked
  // KEPT could be taken for generated ones and be lost. The cases cover open, nested and reversed
  // blocks in both files; the file name in each row picks the writer to be tested.
  const struct {
    const char* what;
    const char* file;
    std::string text;
  } broken[] = {
      {"the source's INCLUDE block without its end", "Zaehler.cpp", headInclude + "int a; // KEPT\nint b; // KEPT\n"},
      {"the NV_METHODS block without its end", "Zaehler.cpp", include + nvOpen + "int rest; // KEPT\n"},
      {"an older NV_METHODS block without its end", "Zaehler.cpp",
       include + "// QUARRY_BEGIN_NV_METHODS\n" + constructor + "int rest; // KEPT\n"},
      {"an NV_METHODS block begun inside itself", "Zaehler.cpp",
       include + nvOpen + nv + constructor + "int rest; // KEPT\n"},
      {"an NV_METHODS end before its begin", "Zaehler.cpp",
       include + "int a; // KEPT\n// MODANDESIGNER_END_NV_METHODS\n" + nv + constructor},
      {"a user method inside the NV_METHODS block", "Zaehler.cpp",
       include + nvOpen + constructor + "// MODANDESIGNER_END_NV_METHODS\n"},
      {"the header's INCLUDE block without its end", "Zaehler.h", headInclude + userHeader},
      {"the CLASS block without its end", "Zaehler.h", include + classBlock + "{\n" + userHeader},
      {"a CLASSDEFINITION block inside the CLASS block", "Zaehler.h",
       include + classBlock + "{\n" + userHeader + "// MODANDESIGNER_BEGIN_CLASSDEFINITION\n"
                                                  "// MODANDESIGNER_END_CLASSDEFINITION\n"},
      {"the CLASSDEFINITION block without its end", "Zaehler.h",
       include + classBlock + "// MODANDESIGNER_END_CLASS\n{\n// MODANDESIGNER_BEGIN_CLASSDEFINITION\n  void F();\n" +
           userHeader},
      {"a CLASSDEFINITION begin as the last line", "Zaehler.h",
       include + classBlock + "// MODANDESIGNER_END_CLASS\n{\n" + userHeader + "// MODANDESIGNER_BEGIN_CLASSDEFINITION\n"},
      {"a CLASS block begun inside the INCLUDE block", "Zaehler.h",
       headInclude + classBlock + "// MODANDESIGNER_END_CLASS\n// MODANDESIGNER_END_INCLUDE\n{\n" + userHeader},
      {"a CLASS end before its begin", "Zaehler.h",
       include + "// MODANDESIGNER_END_CLASS\n" + userHeader + classBlock + "// MODANDESIGNER_END_CLASS\n"},
  };
  for (const auto& c : broken) {
    SCOPED_TRACE(c.what);
    DemoLibrary lib;
    lib.settings.SetNumber("", "Logging", 1);
    lib.settings.SetText("", "LogFile", lib.Path("Log.txt"));
    DesignerLog log(&lib.settings, lib.Path("ModanSys"));
    // A run of its own, since the log is handed over when a run is made; the failed files are
    // therefore read from this run and not from lib.Run().
    GenerationRun run(lib.Doc(), lib.Path("ModanSys"), &log);
    CElemDesc* cls = lib.AddClass(kClassElemObject, "CZaehler");
    lib.AddFunction(*cls, kIoInput, "IN_Wert", "Wert setzen", {{kInteger, "a"}, {kInteger, "b"}}, {});
    const std::string file = c.file;
    // The last letter tells the two apart: Zaehler.h ends in h, Zaehler.cpp in p. The backup name
    // below is cut at the first dot, so the names in the table may have just one.
    const bool header = file.back() == 'h';
    const std::string backup = file.substr(0, file.find('.')) + (header ? ".hxx" : ".cxx");
    const std::string old = Crlf(c.text);
    const std::string earlierBackup = "// the backup of an earlier run\r\n";
    WriteBytes(lib.Path(file), old);
    // A backup with other content has to be there beforehand. A merge that made its backup before
    // finding the broken block would overwrite it, and the comparison below would show that.
    WriteBytes(lib.Path(backup), earlierBackup);
    EXPECT_EQ(header ? WriteClassHeader(run, *cls, UpdateMode::kFull) : WriteClassSource(run, *cls, UpdateMode::kFull),
              kCannotWrite);
    EXPECT_EQ(lib.Read(file), old);
    EXPECT_EQ(lib.Read(backup), earlierBackup);
    // The list holds full paths, each followed by a line feed.
    EXPECT_EQ(run.FailedFileNames(), lib.Path(file) + "\n");
    const std::string logged = lib.Read("Log.txt");
    // The log has the umlaut as the single byte FC. The escape ends before the h, which is no
    // hexadecimal digit, so the literal needs no split.
    EXPECT_NE(logged.find(lib.Path(file) + " nicht zusammengef\xFChrt"), std::string::npos) << logged;
  }
}

// Every line of the old file keeps the end it had (CR LF, LF or a lone CR); the lines the
// merge writes end in CR LF.
TEST(GeneratedClassFiles, MergedLinesKeepTheirOwnLineEnds) {
  DemoLibrary lib;
  CElemDesc* cls = lib.AddClass(kClassElemObject, "CZaehler");
  // The block to be replaced ends in lone CRs, and the lines behind it use each of the three line
  // ends in turn. The last line has none, which tests what happens to text appended behind it.
  const std::string old = "// MODANDESIGNER_BEGIN_INCLUDE\r#include \"Alt.h\"\r// MODANDESIGNER_END_INCLUDE\r"
                          "int cr; // KEPT\rint lf; // KEPT\nint crlf; // KEPT\r\n"
                          "// MODANDESIGNER_BEGIN_USERMETHOD 1,-1\nCZaehler::CZaehler()\n"
                          "// MODANDESIGNER_FUNCTION_BODY 1,-1\n{\n  OnCreate();\n}\n// MODANDESIGNER_END_USERMETHOD 1,-1\n"
                          "int ohneEnde; // KEPT";
  WriteBytes(lib.Path("Zaehler.cpp"), old);
  ASSERT_EQ(WriteClassSource(lib.Run(), *cls, UpdateMode::kFull), kOk);
  const std::string merged = lib.Read("Zaehler.cpp");
  // Position 0 means that nothing was put before the block. The new INCLUDE lines have CR LF
  // although the old ones had CR, while the developer's lines and the kept constructor head have
  // their own ends.
  EXPECT_EQ(merged.find("// MODANDESIGNER_BEGIN_INCLUDE\r\n#include \"Zaehler.h\"\r\n// MODANDESIGNER_END_INCLUDE\r\n"
                        "int cr; // KEPT\rint lf; // KEPT\nint crlf; // KEPT\r\n"
                        "// MODANDESIGNER_BEGIN_USERMETHOD 1,-1\nCZaehler::CZaehler()\n"),
            0u)
      << merged;
  // The old last line gets a CR LF first; without it the NV_METHODS marker would land inside the
  // developer's comment and no longer be a marker at the start of a line.
  EXPECT_NE(merged.find("int ohneEnde; // KEPT\r\n// MODANDESIGNER_BEGIN_NV_METHODS\r\n"), std::string::npos)
      << "what is appended starts on a line of its own\n"
      << merged;
  EXPECT_EQ(lib.Read("Zaehler.cxx"), old);
}

// The merge reads a line in time linear in its length: a line ten times as long costs about
// ten times as much (a search to the line's end for each of its 1023-character pieces would
// make it a hundred).
TEST(GeneratedClassFiles, AMergeTakesTimeLinearInTheLengthOfALine) {
  DemoLibrary lib;
  CElemDesc* cls = lib.AddClass(kClassElemObject, "CZaehler");
  // Both texts share this head, with its INCLUDE block and constructor already in place, so they
  // differ only in the length of one comment line.
  const std::string head = Crlf("// MODANDESIGNER_BEGIN_INCLUDE\n#include \"Zaehler.h\"\n// MODANDESIGNER_END_INCLUDE\n"
                                "// MODANDESIGNER_BEGIN_USERMETHOD 1,-1\nCZaehler::CZaehler()\n"
                                "// MODANDESIGNER_FUNCTION_BODY 1,-1\n{\n}\n// MODANDESIGNER_END_USERMETHOD 1,-1\n");
  const std::string shortLine = head + "// " + std::string(100000, 'x') + "\r\n";
  const std::string longLine = head + "// " + std::string(1000000, 'x') + "\r\n";
  // Merges in memory through MergeClassSource, so that the disk and the making of backups stay out
  // of the measured time.
  auto merge = [&](const std::string& old) {
    std::string out;
    EXPECT_EQ(MergeClassSource(lib.Run(), *cls, old, out), kOk);
    // The result holds the old text and the blocks that were missing. A merge that gave up early
    // would be fast but too short, and fails here.
    EXPECT_GT(out.size(), old.size());
  };
  // Lies between the factor 10 of linear work and the 100 of quadratic work, with room for a noisy
  // machine on the linear side.
  constexpr double kMostRatio = 30.0;
  const double ratio =
      tolq::testing::CostRatio(kMostRatio, [&] { merge(shortLine); }, [&] { merge(longLine); });
  // Puts the measured ratio into the test report, where it can be read even when the test passes.
  RecordProperty("cost_ratio", std::to_string(ratio));
  EXPECT_LT(ratio, kMostRatio);
}

TEST(GeneratedClassFiles, AFailedRegenerationLeavesTheDevelopersFilesAsTheyWere) {
  DemoLibrary lib;
  CElemDesc* cls = lib.AddClass(kClassElemObject, "CZaehler");
  CIODesc* io = lib.AddFunction(*cls, kIoInput, "IN_Wert", "", {{kInteger, "a"}}, {});
  ASSERT_EQ(GenerateClassFiles(lib.Run(), *cls, UpdateMode::kFull), kOk);
  // The added line makes the files differ from anything the generator would write, so a file that
  // was silently generated anew cannot pass for the old one.
  const std::string header = lib.Read("Zaehler.h") + "// KEPT\r\n";
  const std::string source = lib.Read("Zaehler.cpp") + "// KEPT\r\n";
  WriteBytes(lib.Path("Zaehler.h"), header);
  WriteBytes(lib.Path("Zaehler.cpp"), source);

  // A parameter type that is not in the document.
  static_cast<CTypMemberDesc*>(io->inputParams.First())->typeOrValue = 999;
  EXPECT_EQ(GenerateClassFiles(lib.Run(), *cls, UpdateMode::kFull), kTypeMissing);
  EXPECT_EQ(lib.Read("Zaehler.h"), header);
  EXPECT_EQ(lib.Read("Zaehler.cpp"), source);
  // No backup exists either: the missing type is found before any file of the class is touched.
  EXPECT_FALSE(FileExists(lib.Path("Zaehler.hxx")));

  // The backup cannot be made (a folder in its place): the class is refused and reported.
  static_cast<CTypMemberDesc*>(io->inputParams.First())->typeOrValue = kInteger;
  // A folder under the backup's name stops the backup file from being created, whatever rights the
  // test runs with. The header must then not be overwritten, because its old content would exist
  // nowhere else.
  ASSERT_TRUE(CreateDirectoryA(lib.Path("Zaehler.hxx").c_str(), nullptr));
  EXPECT_EQ(GenerateClassFiles(lib.Run(), *cls, UpdateMode::kFull), kCannotWrite);
  EXPECT_EQ(lib.Read("Zaehler.h"), header);
  EXPECT_EQ(lib.Run().FailedFileNames(), lib.Path("Zaehler.h") + "\n");

  // A name that is no identifier refuses the class before anything is written.
  lib.Run().ClearFailedFileNames();
  io->functionName = "IN Wert";
  EXPECT_EQ(GenerateClassFiles(lib.Run(), *cls, UpdateMode::kFull), kCannotWrite);
  EXPECT_EQ(lib.Read("Zaehler.cpp"), source);
  // The function name would stand in the header and in the source, so both files are reported, the
  // header first.
  EXPECT_EQ(lib.Run().FailedFileNames(), lib.Path("Zaehler.h") + "\n" + lib.Path("Zaehler.cpp") + "\n");
}

TEST(GeneratedClassFiles, UpdateRunsSkipUnmarkedClassesUnlessTheirStampIsOld) {
  DemoLibrary lib;
  CElemDesc* cls = lib.AddClass(kClassElemObject, "CZaehler");
  ASSERT_EQ(GenerateClassFiles(lib.Run(), *cls, UpdateMode::kFull), kOk);
  // Without the mark the class counts as unchanged. The text written next is nothing the generator
  // would produce, so finding it again proves that the class was skipped.
  cls->flags &= ~kClassSources;
  WriteBytes(lib.Path("Zaehler.cpp"), "// edited\r\n");
  EXPECT_EQ(GenerateClassFiles(lib.Run(), *cls, UpdateMode::kChangedOnly), kOk);
  EXPECT_EQ(lib.Read("Zaehler.cpp"), "// edited\r\n");

  // A header of an old designer: the stamp renewed, the class generated again, and no brace
  // added (the renewed stamp has the current layout).
  const std::string oldHeader = "// SORVA-Elementquarry Version 1.0003\r\n// QUARRY_BEGIN_CLASS\r\n"
                                "class CZaehler : public CElemObject\r\n{\r\n// QUARRY_END_CLASS\r\n";
  WriteBytes(lib.Path("Zaehler.h"), oldHeader);
  // The mode is kChangedOnly and the class has no mark, so the old stamp alone makes the header be
  // written. The writer then sets the mark on the class, as the next check shows.
  EXPECT_EQ(WriteClassHeader(lib.Run(), *cls, UpdateMode::kChangedOnly), kOk);
  EXPECT_NE(cls->flags & kClassSources, 0u);
  // The 23 characters in front are "// SORVA-Elementquarry " (3 + 19 + 1), so the number changed
  // in its old place and the rest of the line stayed.
  EXPECT_EQ(lib.Read("Zaehler.hxx").find("Version 3.4003"), 23u) << "the stamp renewed before the backup";
  const std::string renewed = lib.Read("Zaehler.h");
  EXPECT_EQ(renewed.find("// Modan Designer V1.0001 (Tolq) generated File\r\n"), 0u);
  // The end of the CLASS block is followed at once by the next block, without a line holding a
  // brace in between.
  EXPECT_NE(renewed.find("// MODANDESIGNER_END_CLASS\r\n// MODANDESIGNER_BEGIN_INCLUDE"), std::string::npos)
      << renewed;

  // Version 3.4001 is not renewed, and its brace inside the old CLASS block comes back after
  // the new one.
  WriteBytes(lib.Path("Zaehler.h"), "// SORVA-Elementquarry Version 3.4001\r\n// QUARRY_BEGIN_CLASS\r\n"
                                    "class CZaehler : public CElemObject\r\n{\r\n// QUARRY_END_CLASS\r\nint x; // KEPT\r\n");
  // The old block is replaced as a whole, and the brace inside it would go with it. For this stamp
  // it is written again behind the new block, so that the developer's int x still stands inside
  // the class.
  EXPECT_EQ(WriteClassHeader(lib.Run(), *cls, UpdateMode::kFull), kOk);
  EXPECT_NE(lib.Read("Zaehler.h").find("// MODANDESIGNER_END_CLASS\r\n{\r\nint x; // KEPT\r\n"), std::string::npos)
      << lib.Read("Zaehler.h");
}

TEST(GeneratedClassFiles, OverridesKeptFromTheOldFileAreNotAppendedAgain) {
  DemoLibrary lib;
  CElemDesc* cls = lib.AddClass(kClassElemObjectUI, "CAnzeige");
  AskFor(*cls, kClassElemObjectUI, kGuiFunction, kRefOnDraw);
  ASSERT_EQ(GenerateClassFiles(lib.Run(), *cls, UpdateMode::kFull), kOk);
  // Keeps OnDraw and asks for a second override, so the next run finds one of the two in the old
  // file and has to append the other.
  AskFor(*cls, kClassElemObjectUI, kGuiFunction, kRefOnDraw | kRefOnMouseMessage);
  ASSERT_EQ(GenerateClassFiles(lib.Run(), *cls, UpdateMode::kFull), kOk);
  const std::string source = lib.Read("Anzeige.cpp");
  EXPECT_EQ(Count(source, "::OnDraw (int view"), 1);
  EXPECT_EQ(Count(source, "::OnMouseMessage (MOUSEMESSAGE"), 1);
  // The mark records which overrides the merge met in the old source. OnMouseMessage was appended
  // in this very run and is therefore not in it.
  EXPECT_EQ(cls->FindFuncRef(kGuiFunction, kClassElemObjectUI)->generationMark, kRefOnDraw);

  // Asked no more: the override is dropped with its body.
  AskFor(*cls, kClassElemObjectUI, kGuiFunction, kRefOnMouseMessage);
  ASSERT_EQ(GenerateClassFiles(lib.Run(), *cls, UpdateMode::kFull), kOk);
  EXPECT_EQ(Count(lib.Read("Anzeige.cpp"), "::OnDraw (int view"), 0);
  EXPECT_EQ(Count(lib.Read("Anzeige.cpp"), "::OnMouseMessage (MOUSEMESSAGE"), 1);
}

TEST(GeneratedClassFiles, InTheInternalModeThePropertyPageBlockLeavesItsTemporaryFile) {
  auto abcFiles = [] {
    char folder[MAX_PATH] = {};
    GetTempPathA(sizeof folder, folder);
    std::vector<std::string> names;
    // The folder from GetTempPathA ends in a backslash, so the pattern can follow directly.
    WIN32_FIND_DATAA found{};
    HANDLE search = FindFirstFileA((std::string(folder) + "abc*.tmp").c_str(), &found);
    // FindFirstFileA already delivers the first name, so the loop stores before it asks for the
    // next one. If nothing matches, the handle is invalid and the loop does not start.
    for (BOOL more = search != INVALID_HANDLE_VALUE; more; more = FindNextFileA(search, &found))
      names.push_back(std::string(folder) + found.cFileName);
    // An invalid handle must not be closed, and that is what an empty search returns.
    if (search != INVALID_HANDLE_VALUE)
      FindClose(search);
    return names;
  };
  DemoLibrary lib;
  CElemDesc* cls = lib.AddClass(kClassElemObjectUI, "CAnzeige", kClassPropertySheets);
  // The temporary folder is shared and may hold such files already, so the test compares counts
  // and does not expect a number.
  const std::size_t before = abcFiles().size();
  ASSERT_EQ(GenerateClassFiles(lib.Run(), *cls, UpdateMode::kFull), kOk);
  EXPECT_EQ(abcFiles().size(), before) << "outside the internal mode";
  // Set after the first generation, so that the same class is seen once with the mode off and once
  // with it on.
  lib.settings.SetNumber(kRootSection, kInternalUseSetting, 1);
  std::string text;
  ASSERT_EQ(WriteNewClassSource(lib.Run(), *cls, text), kOk);
  std::vector<std::string> after = abcFiles();
  EXPECT_EQ(after.size(), before + 1);
  // Removes what the search found, older files of this pattern included, so that they do not pile
  // up over the runs.
  for (const std::string& name : after)
    DeleteFileA(name.c_str());
  EXPECT_NE(text.find("  CPropertySheets::CopyProperties();\n"), std::string::npos);
  const std::string end = "\n// QUARRY_END_PROPDLGINTERFACE\n";
  // The property page block is the last part of the source, so its end marker, which has the older
  // prefix, must close the text.
  EXPECT_EQ(text.substr(text.size() - end.size()), end) << "the block ends with its end marker and a line end";
}

TEST(GeneratedClassFiles, AnActiveXClassKeepsItsEventHandlersAndLosesUnchosenOnes) {
  DemoLibrary lib;
  DemoClasses classes(lib);
  CElemDesc& steuer = *classes.steuer;
  ASSERT_EQ(GenerateClassFiles(lib.Run(), steuer, UpdateMode::kFull), kOk);
  std::string source = lib.Read("Steuer.cpp");
  // The body marker and the opening brace together give the place where the developer's code of
  // the handler begins; the line below is inserted right behind them.
  const std::string body = "// MODANDESIGNER_OCXEVENT_BODY 2,1\r\n{\r\n";
  ASSERT_NE(source.find(body), std::string::npos);
  source.insert(source.find(body) + body.size(), "  Winkel = 0; // KEPT\r\n");
  WriteBytes(lib.Path("Steuer.cpp"), source);
  ASSERT_EQ(GenerateClassFiles(lib.Run(), steuer, UpdateMode::kFull), kOk);
  // The handler is recognised in the old file by its event numbers and kept with its body, so a
  // second copy would mean that the merge had not connected it with the chosen event.
  EXPECT_EQ(Count(lib.Read("Steuer.cpp"), "void CSteuer::Gedreht(long Winkel)"), 1) << "not appended again";
  EXPECT_EQ(Count(lib.Read("Steuer.cpp"), "// KEPT"), 1);

  // Once the event is no longer chosen, the whole handler goes, the developer's line in it
  // included; the backup made by the same run is where it remains.
  steuer.ocxControl->chosenEvents.clear();
  ASSERT_EQ(GenerateClassFiles(lib.Run(), steuer, UpdateMode::kFull), kOk);
  EXPECT_EQ(Count(lib.Read("Steuer.cpp"), "Gedreht"), 0) << "an event no longer chosen loses its handler";

  // A member the service cannot describe: the class is not written, its files stay.
  const std::string before = lib.Read("Steuer.h");
  // Member 77 is not among those the service knows. Its description is needed for the class's
  // code, so the run ends with kShortWrite and leaves the header as it was.
  steuer.ocxControl->chosenMethods.push_back({-1, 77, 1});
  EXPECT_EQ(GenerateClassFiles(lib.Run(), steuer, UpdateMode::kFull), kShortWrite);
  EXPECT_EQ(lib.Read("Steuer.h"), before);
}

}  // namespace
