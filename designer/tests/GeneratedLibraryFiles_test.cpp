// The library-wide generated files: system header, data types, factory, the three
// information files and which of them an update run keeps.
#include <gtest/gtest.h>

#include "ClassMerge.h"
#include "GeneratedFiles.h"
#include "GeneratorFixtures.h"
#include "LibraryFiles.h"

namespace {

using namespace generator_fixtures;

// Types S1 (a member of type S2), S2, A (an array of S3), S3, an enumeration and a union, in
// this list order; the header must give each typedef after the ones its members name.
void AddTypes(DemoLibrary& lib) {
  // The ids are worked out before the types exist: S1 takes the next free id, and each AddType
  // below takes the one after. So s1 + 1 is S2 and s1 + 3 is S3, with A in between as s1 + 2. A
  // type inserted or moved ahead of S3 shifts these ids, and the members would name the wrong
  // types.
  const std::int32_t s1 = lib.Doc().NextTypeId();
  lib.AddType("S1", 0, {{s1 + 1, "inner"}, {kInteger, "count"}}, "first structure");
  lib.AddType("S2", 0, {{kFloat, "x"}, {kFloat, "y"}}, "second structure");
  // An array needs at least three members, and the third gives the element type. With S3 added
  // only afterwards, the reference points forward in the list, as the one from S1 to S2 does.
  lib.AddType("A", kFormatArray, {{kInteger, "n"}, {kInteger, "dims"}, {s1 + 3, "items"}}, "array of S3");
  lib.AddType("S3", 0, {{kString, "text"}}, "third structure");
  CTypDesc* colours = lib.AddType("Farbe", kFormatEnum, {}, "colours");
  // The second argument is the slot that holds a type id in a structure's member; for the
  // enumeration it takes 0 and 7 instead, so the two entries are not consecutive there.
  colours->members.Append(new CTypMemberDesc(0, 0, "Rot", "red"));
  colours->members.Append(new CTypMemberDesc(1, 7, "Gruen", "green"));
  lib.AddType("U", kFormatUnion, {{kInteger, "i"}, {s1 + 1, "s"}}, "either");
}

// Classes: 1 abstract on CElemObject, 2 on CElemObject, 3 on CElemObjectUIWindow, 4 on
// CElemObjectUI with an input and an output.
void AddFourClasses(DemoLibrary& lib) {
  lib.AddClass(kClassElemObject, "CBasis", kClassAbstract);
  lib.AddClass(kClassElemObject, "CZaehler");
  lib.AddClass(kClassElemObjectUIWindow, "CFenster");
  CElemDesc* foo = lib.AddClass(kClassElemObjectUI, "CFoo");
  const CIODesc* in = lib.AddFunction(*foo, kIoInput, "IN_A", "", {{kInteger, "v"}}, {});
  const CIODesc* out = lib.AddFunction(*foo, kIoOutput, "OUT_B", "", {}, {{kFloat, "r"}});
  // The pin names are set on the class's reference to the function, found by function id and class
  // id, and not on the function description itself. They appear as the trailing remarks in the
  // input and output numbers.
  foo->FindFuncRef(in->functionId, foo->id)->inputName = "a";
  foo->FindFuncRef(out->functionId, foo->id)->outputName = "b";
}

// One run object serves all the writers and the class files after them, so the types and classes
// must be complete before the first writer is called.
TEST(GeneratedLibraryFiles, EachFileEqualsItsGoldenFile) {
  DemoLibrary lib;
  AddTypes(lib);
  AddFourClasses(lib);
  GenerationRun& run = lib.Run();
  // Lambdas without captures fix the update mode, so that these writers fit the same plain
  // function pointer as the three information files, which take only the run.
  const struct {
    const char* name;
    int (*write)(GenerationRun&);
  } files[] = {
      {"TolqSystem.h", [](GenerationRun& r) { return WriteSystemHeader(r, UpdateMode::kFull); }},
      {"UDefTypes.h", [](GenerationRun& r) { return WriteUserTypesHeader(r, UpdateMode::kFull); }},
      {"TolqCreate.h", [](GenerationRun& r) { return WriteCreateHeader(r, UpdateMode::kFull); }},
      {"TolqCreate.cpp", [](GenerationRun& r) { return WriteCreateSource(r, UpdateMode::kFull); }},
      {"Demo.guid", WriteGuidFile},
      {"Demo.vnr", WriteVersionNumbersFile},
      {"Demo.ior", WriteIONumbersFile},
  };
  for (const auto& file : files) {
    SCOPED_TRACE(file.name);
    // A failed write ends the test here, before a file that may not exist is read and compared.
    ASSERT_EQ(file.write(run), kOk);
    ExpectGolden(std::string("library\\") + file.name, lib.Read(file.name));
  }
  EXPECT_EQ(lib.Doc().regenFlags & kRegenTypes, 0u) << "a complete data-type header clears its mark";
  // The mark on the single types serves only while the header is being written; none may keep it
  // once the writers are done.
  for (const CTypDesc* type : lib.Doc().types.As<CTypDesc>())
    EXPECT_EQ(type->stateFlags & kTypeHeaderWritten, 0u) << type->typeName;
  // The headers of its classes, which TolqCreate.cpp includes: the compile check of the
  // generated files builds the factory against them.
  for (CElemDesc* cls : lib.Doc().classes.As<CElemDesc>()) {
    // Entries without a positive id are passed over; the four classes added above have the ids 1
    // to 4.
    if (cls->id <= 0)
      continue;
    SCOPED_TRACE(cls->className);
    ASSERT_EQ(GenerateClassFiles(run, *cls, UpdateMode::kFull), kOk);
    ExpectGolden("library\\" + cls->codeFileName + ".h", lib.Read(cls->codeFileName + ".h"));
  }
}

// Inputs count from 4 (after the component's four generic inputs); outputs count every
// output before them, the standard and GUI outputs of the base included.
TEST(GeneratedLibraryFiles, IONumbersOfAClassOnTheUserInterfaceBase) {
  DemoLibrary lib;
  CElemDesc* foo = lib.AddClass(kClassElemObjectUI, "CFoo");
  const CIODesc* in = lib.AddFunction(*foo, kIoInput, "IN_A", "", {{kInteger, "v"}}, {});
  const CIODesc* out = lib.AddFunction(*foo, kIoOutput, "OUT_B", "", {}, {{kFloat, "r"}});
  foo->FindFuncRef(in->functionId, foo->id)->inputName = "a";
  foo->FindFuncRef(out->functionId, foo->id)->outputName = "b";
  lib.AddClass(kClassElemObject, "CLeer");
  // The visible numbers are a count of their own: IN_A is 4 among all inputs but 1 among the
  // visible ones, OUT_B is 2 and 1. A class without pins, such as CLeer, still gets its headings,
  // with no definitions under them.
  EXPECT_EQ(IONumbersText(lib.Run()),
            "// Input and Output Number Definitions\n"
            "\n\n// Modan Class: CFoo (1)\n\n// IO Numbers:\n"
            "#define INPUT_CFOO_IN_A 4\t\t\t//a\n"
            "#define OUTPUT_CFOO_OUT_B 2\t\t\t//b\n"
            "\n// Visible IO Numbers:\n"
            "#define V_INPUT_CFOO_IN_A 1\t\t\t//a\n"
            "#define V_OUTPUT_CFOO_OUT_B 1\t\t\t//b\n"
            "\n\n// Modan Class: CLeer (2)\n\n// IO Numbers:\n"
            "\n// Visible IO Numbers:\n");
}

TEST(GeneratedLibraryFiles, ADataTypeHeaderRefusesMissingTypesAndShortArrays) {
  // 999 is an id that no type of the fresh document has. The two-member array uses the valid
  // kInteger, so that only the number of its members can cause the refusal.
  const struct {
    const char* what;
    std::uint32_t kind;
    std::int32_t memberType;
    int members;
    int result;
  } cases[] = {
      {"a structure member of a type not in the document", 0, 999, 1, kTypeMissing},
      {"an array with two members", kFormatArray, kInteger, 2, kArrayWithoutMembers},
      {"an array whose elements are of a type not in the document", kFormatArray, 999, 3, kTypeMissing},
  };
  for (const auto& c : cases) {
    DemoLibrary lib;
    CTypDesc* type = lib.AddType("T", c.kind, {}, "");
    // Every member gets the same type, so in the last case the first two members of the array are
    // of the missing type as well.
    for (int i = 0; i < c.members; ++i)
      type->members.Append(new CTypMemberDesc(i, c.memberType, "m" + std::to_string(i), ""));
    std::string text;
    // The text function and the writer must report the same result, and the writer must leave no
    // file behind when the text cannot be made.
    EXPECT_EQ(UserTypesHeaderText(lib.Run(), text), c.result) << c.what;
    EXPECT_EQ(WriteUserTypesHeader(lib.Run(), UpdateMode::kFull), c.result) << c.what;
    EXPECT_FALSE(FileExists(lib.Path("UDefTypes.h"))) << c.what;
    EXPECT_NE(lib.Doc().regenFlags & kRegenTypes, 0u) << c.what << ": the mark stays for the next run";
  }
}

// Which files an update run writes when they exist, by the document's regeneration marks.
TEST(GeneratedLibraryFiles, AnUpdateRunKeepsWhatItMayNotTouch) {
  // The sum allMarks + 1 is larger than any combination of the two marks, so it can stand for
  // "always" without being mistaken for one of them.
  const std::uint32_t allMarks = kRegenTypes | kRegenLibrary;
  const struct {
    LibraryFile file;
    std::uint32_t marksThatRewrite;  // 0: never; allMarks + 1: always
  } rules[] = {
      {LibraryFile::kSystemHeader, 0},        {LibraryFile::kUserCpp, 0},
      {LibraryFile::kStdafxCpp, 0},           {LibraryFile::kStdafxH, 0},
      {LibraryFile::kDefFile, 0},             {LibraryFile::kRcFile, 0},
      {LibraryFile::kResourceH, 0},           {LibraryFile::kIdeFile, 0},
      {LibraryFile::kUserTypesHeader, kRegenTypes}, {LibraryFile::kCreateHeader, kRegenLibrary},
      {LibraryFile::kCreateSource, kRegenLibrary},  {LibraryFile::kGuidFile, allMarks + 1},
      {LibraryFile::kVersionNumbersFile, allMarks + 1}, {LibraryFile::kIONumbersFile, allMarks + 1},
  };
  for (const auto& rule : rules) {
    const int which = static_cast<int>(rule.file);
    for (std::uint32_t marks : {0u, kRegenTypes, kRegenLibrary, allMarks}) {
      // For the create header, whose rule is kRegenLibrary, this gives false for no marks and for
      // kRegenTypes alone, and true for kRegenLibrary alone or both marks.
      const bool expected = rule.marksThatRewrite == allMarks + 1 || (marks & rule.marksThatRewrite);
      EXPECT_EQ(RewritesLibraryFile(rule.file, UpdateMode::kChangedOnly, true, marks), expected)
          << "file " << which << ", marks " << marks;
      // The third argument tells whether the file exists: a missing file is written even by an
      // update run without marks, and a full run writes each of them.
      EXPECT_TRUE(RewritesLibraryFile(rule.file, UpdateMode::kChangedOnly, false, marks)) << "missing " << which;
      EXPECT_TRUE(RewritesLibraryFile(rule.file, UpdateMode::kFull, true, marks)) << "full run " << which;
    }
  }

  // On disk: the copies and the system header stay, whatever the marks.
  DemoLibrary lib;
  // With both marks set, a file that stays does so because of its own rule and not for want of a
  // mark.
  lib.Doc().regenFlags = allMarks;
  // CreateDirectoryA makes one level at a time, so the parent folder has to come first.
  CreateDirectoryA(lib.Path("ModanSys").c_str(), nullptr);
  CreateDirectoryA(lib.Path("ModanSys\\MSVC").c_str(), nullptr);
  // Each pair is a template below ModanSys and its target in the library's folder; two of the
  // targets take the project's name.
  const char* copies[][2] = {{"User.cpp", "User.cpp"}, {"MSVC\\Template.def", "Demo.def"},
                             {"MSVC\\Template.rc", "Demo.rc"}, {"MSVC\\resource.h", "resource.h"}};
  for (const auto& copy : copies) {
    // Template and target start with different contents, so reading the target back shows whether
    // it was copied over.
    WriteBytes(lib.Path(std::string("ModanSys\\") + copy[0]), "template");
    WriteBytes(lib.Path(copy[1]), "edited");
  }
  WriteBytes(lib.Path("TolqSystem.h"), "edited");
  // Keeping the existing files counts as success, not as a failed copy.
  EXPECT_EQ(CopySystemFiles(lib.Run(), UpdateMode::kChangedOnly), kOk);
  EXPECT_EQ(WriteSystemHeader(lib.Run(), UpdateMode::kChangedOnly), kOk);
  for (const auto& copy : copies)
    EXPECT_EQ(lib.Read(copy[1]), "edited") << copy[1];
  EXPECT_EQ(lib.Read("TolqSystem.h"), "edited");

  EXPECT_EQ(CopySystemFiles(lib.Run(), UpdateMode::kFull), kOk);
  for (const auto& copy : copies)
    EXPECT_EQ(lib.Read(copy[1]), "template") << copy[1] << " in a full run";

  // Demo.rc is still there from the copy before, yet a full run needs the template itself and
  // reports its absence.
  DeleteFileA(lib.Path("ModanSys\\MSVC\\Template.rc").c_str());
  EXPECT_EQ(CopySystemFiles(lib.Run(), UpdateMode::kFull), kCopyFailed);
}

TEST(GeneratedLibraryFiles, AnUnwritableFileIsListedInTheOrderOfTheFailures) {
  DemoLibrary lib;
  // A folder in the place of the file cannot be opened for writing.
  CreateDirectoryA(lib.Path("Demo.vnr").c_str(), nullptr);
  // The file that sorts first is made to fail second, so a list in alphabetical order would not
  // pass.
  CreateDirectoryA(lib.Path("Demo.guid").c_str(), nullptr);
  EXPECT_EQ(WriteVersionNumbersFile(lib.Run()), kCannotWrite);
  EXPECT_EQ(WriteGuidFile(lib.Run()), kCannotWrite);
  EXPECT_EQ(WriteIONumbersFile(lib.Run()), kOk);
  // The failures of separate calls add up in the same run, each as a full path ended by a newline;
  // Demo.ior, which was written, adds nothing.
  EXPECT_EQ(lib.Run().FailedFileNames(), lib.Path("Demo.vnr") + "\n" + lib.Path("Demo.guid") + "\n");
}

}  // namespace
