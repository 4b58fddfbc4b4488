// The editing operations of a library description and the change marks they leave.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DllDesc.h"
#include "MemorySettings.h"

namespace {

using namespace tolq::designer;

// A family: Base (1) declares function 1; Plain (2) derives from it without overriding it,
// Over (3) derives from it and overrides it, Grand (4) derives from Over and overrides it too.
// Other (5) stands beside them. All marks are cleared.
struct Family {
  // Declared before doc because doc's initializer takes its address. Members are constructed in
  // this order and destroyed in reverse, so the settings outlive the document.
  MemorySettings settings;
  CDllDesc doc{&settings};
  CElemDesc* base;
  CElemDesc* plain;
  CElemDesc* over;
  CElemDesc* grand;
  CElemDesc* other;
  CIODesc* function;

  // Plain, Over and Grand get their reference to function 1 because NewClass copies the references
  // of the base, so the flags can be set through FindFuncRef(1, 1) without a check. EXPECT is used
  // because gtest's ASSERT macros cannot return from a constructor.
  Family() {
    EXPECT_TRUE(doc.Init("Lib", "C:\\Lib_SRC"));
    base = doc.NewClass(doc.FindClass(kClassElemObject), 1);
    base->codeFileName = "X";
    function = doc.NewIODesc(*base, 1);
    function->kind = kIoInput;
    function->functionName = "Zaehlen";
    function->inputFormat = 3;
    plain = doc.NewClass(base, 2);
    over = doc.NewClass(base, 3);
    // The arguments are function id, then class id. Overriding is recorded on the overriding
    // class's own reference, not on the function, so Grand needs the flag separately.
    over->FindFuncRef(1, 1)->flags = kRefOverride;
    grand = doc.NewClass(over, 4);
    grand->FindFuncRef(1, 1)->flags = kRefOverride;
    other = doc.NewClass(doc.FindClass(kClassElemObject), 5);
    ClearMarks();
  }
  // Resets the three places where an edit leaves its trace: the class flags, the changed state and
  // the document's regeneration flags. Only the regenerate bits of a class are cleared, so
  // properties in the same word, such as kClassAbstract, survive.
  void ClearMarks() {
    for (CElemDesc* cls : doc.classes.As<CElemDesc>())
      cls->flags &= ~kClassRegenerate;
    doc.state = 0;
    doc.regenFlags = 0;
  }
  // The order base, plain, over, grand, other is fixed, because the expected vectors in the tables
  // are compared position by position. The mask keeps property bits of the same word out of the
  // comparison.
  std::vector<std::uint32_t> Marks() const {
    std::vector<std::uint32_t> marks;
    for (const CElemDesc* cls : {base, plain, over, grand, other})
      marks.push_back(cls->flags & kClassRegenerate);
    return marks;
  }
};

constexpr std::uint32_t S = kClassSources, C = kClassComponentFile, SC = kClassRegenerate;

TEST(DllDescEditing, NewClassesCopyTheirBasesReferences) {
  Family f;
  CElemDesc* cls = f.doc.NewClass(f.doc.FindClass(kClassElemObjectUI), 6);
  // ASSERT, because FuncRefAt(5) further down is the first position after exactly these five
  // inherited references.
  ASSERT_EQ(cls->funcRefs.Count(), 5);
  for (const CFuncRef* ref : cls->funcRefs.As<CFuncRef>())
    EXPECT_EQ(ref->flags, 0);
  EXPECT_EQ(cls->FindFuncRef(-1, -2)->inputName, "OnReset") << "copied from the base's reference";
  f.doc.NewIODesc(*cls, 1);
  EXPECT_EQ(cls->FuncRefAt(5)->classId, 6) << "its own function after the inherited ones";
  EXPECT_EQ(f.doc.regenFlags, kRegenLibrary);
}

// The class that declares the function and those that override it are marked alike in each row.
// Plain, which only references it, gets at most C, and gets it for a changed name, legacy pin name
// or format. Other holds no reference to the function and stays unmarked.
TEST(DllDescEditing, UpdateIODescMarksByWhatChanged) {
  const struct {
    const char* what;
    // Lambdas without captures convert to plain function pointers, so the rows can stay simple
    // aggregates.
    void (*edit)(CIODesc&);
    std::vector<std::uint32_t> marks;  // base, plain, over, grand, other
  } cases[] = {
      {"nothing", [](CIODesc&) {}, {0, 0, 0, 0, 0}},
      {"the name", [](CIODesc& d) { d.functionName = "Zaehle"; }, {SC, C, SC, SC, 0}},
      {"the comment", [](CIODesc& d) { d.comment = "neu"; }, {S, 0, S, S, 0}},
      {"a legacy pin name", [](CIODesc& d) { d.legacyInputName = "ein"; }, {C, C, C, C, 0}},
      {"the input parameters", [](CIODesc& d) { d.inputParams.Append(new CTypMemberDesc(1, 3, "n", "")); },
       {S, 0, S, S, 0}},
      {"the input format", [](CIODesc& d) { d.inputFormat = 2; }, {SC, C, SC, SC, 0}},
      {"the output parameters", [](CIODesc& d) { d.outputParams.Append(new CTypMemberDesc(1, 3, "n", "")); },
       {S, 0, S, S, 0}},
      {"the output format", [](CIODesc& d) { d.outputFormat = 2; }, {SC, C, SC, SC, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Family f;
    // The edit goes into a separate copy, so that f.function still holds the old values when
    // UpdateIODesc compares the two.
    CIODesc edited;
    edited.CopyFrom(*f.function);
    c.edit(edited);
    EXPECT_EQ(f.doc.UpdateIODesc(*f.function, edited), 0);
    EXPECT_EQ(f.Marks(), c.marks);
    EXPECT_EQ(f.doc.state, c.marks[0] ? kDocChanged : 0u);
    EXPECT_EQ(f.function->functionName, edited.functionName);
    EXPECT_TRUE(f.function->SameInputParams(edited));
    EXPECT_EQ(f.function->outputFormat, edited.outputFormat);
  }
}

// Codes 0x01 and 0x04 reach all descendants with S and C; 0x02 and 0x08 do the same for the
// overriding ones only. Codes combine as bits: 0x0a is 0x02 | 0x08 and gives Over and Grand both
// marks. The declaring class itself is left unmarked.
TEST(DllDescEditing, MarkDerivedClassesByCode) {
  const struct {
    std::uint32_t code;
    std::vector<std::uint32_t> marks;  // base, plain, over, grand, other
  } cases[] = {
      {0x01, {0, S, S, S, 0}},
      {0x04, {0, C, C, C, 0}},
      {0x02, {0, 0, S, S, 0}},
      {0x08, {0, 0, C, C, 0}},
      {0x0a, {0, 0, SC, SC, 0}},
  };
  for (const auto& c : cases) {
    Family f;
    f.doc.MarkDerivedClasses(*f.function, c.code);
    EXPECT_EQ(f.Marks(), c.marks) << "code " << c.code;
  }
}

// How far a change reaches depends on the property: switching abstract marks descendants at every
// depth, a new file name stops at Plain and Over, and the remaining changes mark Base alone.
TEST(DllDescEditing, ClassPropertiesMarkByWhatChanged) {
  const struct {
    const char* what;
    const char* componentName;
    const char* codeFileName;
    std::uint32_t switched;
    std::vector<std::uint32_t> marks;  // base, plain, over, grand, other
    std::uint32_t regen;
  } cases[] = {
      {"nothing", "", "X", 0, {0, 0, 0, 0, 0}, 0},
      {"abstract", "", "X", kClassAbstract, {SC, S, S, S, 0}, kRegenLibrary},
      {"one per level", "", "X", kClassOnePerLevel, {C, 0, 0, 0, 0}, 0},
      {"one per diagram", "", "X", kClassOnePerDiagram, {C, 0, 0, 0, 0}, 0},
      {"property sheets", "", "X", kClassPropertySheets, {S, 0, 0, 0, 0}, 0},
      {"the component name", "Zähler", "X", 0, {C, 0, 0, 0, 0}, 0},
      // Direct descendants only: their headers include the renamed one.
      {"the file name", "", "Y", 0, {SC, S, S, 0, 0}, kRegenLibrary},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Family f;
    std::string title;
    f.doc.SetClassTitleHook([&](const std::string& name) { title = name; });
    // XOR toggles just the bits of the row, whatever Base's flags are; with 0 the flags go in
    // unchanged, so only the names can cause marks.
    const std::uint32_t flags = f.base->flags ^ c.switched;
    EXPECT_EQ(f.doc.SetClassProperties(*f.base, c.componentName, std::string("C") + c.codeFileName, c.codeFileName,
                                       c.codeFileName, flags),
              0);
    EXPECT_EQ(f.Marks(), c.marks);
    EXPECT_EQ(f.doc.regenFlags, c.regen);
    // The regenerate bits are masked out on both sides because SetClassProperties may itself have
    // set them in the same word.
    EXPECT_EQ(f.base->flags & ~kClassRegenerate, flags & ~kClassRegenerate);
    EXPECT_EQ(f.doc.state, c.marks[0] ? kDocChanged : 0u);
    // The hook is expected to deliver a name only when the code file name changes; in the other
    // rows title keeps its initial empty value.
    EXPECT_EQ(title, std::string(c.codeFileName) == "Y" ? "Y" : "");
  }
}

// Returns the names in list order, with the five standard classes of a new document in front; the
// copy test therefore starts comparing at index 5.
std::vector<std::string> CodeFileNames(const CDllDesc& doc) {
  std::vector<std::string> names;
  for (const CElemDesc* cls : doc.classes.As<CElemDesc>())
    names.push_back(cls->codeFileName);
  return names;
}

// Copying Base takes its whole subtree along. A copy's name is the old one plus the first free
// number: X1 belongs to Other, so X becomes X2, while P, O and G become P1, O1 and G1.
TEST(DllDescEditing, CopiedClassesTakeFreeNamesAndFollowTheirCopies) {
  Family f;
  f.plain->codeFileName = "P";
  f.over->codeFileName = "O";
  f.grand->codeFileName = "G";
  f.other->codeFileName = "X1";
  f.doc.NewIODesc(*f.over, 1);  // a function of Over that Grand references
  // NewIODesc above leaves marks of its own, which would hide what CopyClass does to state and
  // regenFlags.
  f.ClearMarks();

  ClassIdMap map;
  // With nullptr as the target the copy keeps the base of the original, here kClassElemObject. The
  // map receives old id to new id for each copied class.
  ASSERT_TRUE(f.doc.CopyClass(map, *f.base, nullptr));
  const std::vector<std::string> expected = {"",  "",  "",   "",   "",   "X", "P",  "O",
                                             "G", "X1", "X2", "P1", "O1", "G1"};
  EXPECT_EQ(CodeFileNames(f.doc).size(), expected.size());
  std::vector<std::string> names = CodeFileNames(f.doc);
  EXPECT_EQ(std::vector<std::string>(names.begin() + 5, names.end()),
            std::vector<std::string>(expected.begin() + 5, expected.end()));
  EXPECT_EQ(map, (ClassIdMap{{1, 6}, {2, 7}, {3, 8}, {4, 9}}));

  const CElemDesc* copy = f.doc.FindClass(6);
  EXPECT_EQ(copy->className, "CX2");
  EXPECT_EQ(copy->componentFileName, "X2");
  EXPECT_EQ(copy->baseId, kClassElemObject);
  EXPECT_EQ(static_cast<const CIODesc*>(copy->ioDescs.First())->classId, 6);
  const CElemDesc* grandCopy = f.doc.FindClass(9);
  EXPECT_EQ(grandCopy->baseId, 8);
  EXPECT_NE(grandCopy->FindFuncRef(1, 6), nullptr) << "Base's function follows Base's copy";
  EXPECT_NE(grandCopy->FindFuncRef(1, 8), nullptr) << "Over's function follows Over's copy";
  EXPECT_EQ(grandCopy->FindFuncRef(1, 6)->flags, kRefOverride);
  EXPECT_EQ(grandCopy->flags & kClassRegenerate, kClassRegenerate);
  EXPECT_EQ(f.doc.state, 0u) << "copying leaves the changed state alone";
  EXPECT_EQ(f.doc.regenFlags, kRegenLibrary);

  // Under itself or a descendant the copy would never end.
  map.clear();
  // Taken before the two refused calls, to show that a refusal happens before any class has been
  // added.
  const int classes = f.doc.classes.Count();
  EXPECT_FALSE(f.doc.CopyClass(map, *f.base, f.base));
  EXPECT_FALSE(f.doc.CopyClass(map, *f.base, f.grand));
  EXPECT_EQ(f.doc.classes.Count(), classes);
}

// A new function is referenced by its own class and by the descendants of that class: function 2
// of Over reaches Grand but not the sibling Plain.
TEST(DllDescEditing, FunctionsComeAndGoWithTheirReferences) {
  Family f;
  CIODesc* desc = f.doc.NewIODesc(*f.over, 2);
  ASSERT_NE(desc, nullptr);
  EXPECT_NE(f.over->FindFuncRef(2, 3), nullptr);
  EXPECT_NE(f.grand->FindFuncRef(2, 3), nullptr);
  EXPECT_EQ(f.plain->FindFuncRef(2, 3), nullptr);
  // A reference outside the family goes with the function as well.
  f.other->AddFuncRef(3, 2);
  // Removal has to search the whole class list and not just Over's descendants, since Other now
  // holds a reference too. The second call returns false because the function is gone.
  EXPECT_TRUE(f.doc.RemoveIODesc(*f.over, 2));
  for (const CElemDesc* cls : f.doc.classes.As<CElemDesc>())
    EXPECT_EQ(cls->FindFuncRef(2, 3), nullptr) << cls->id;
  EXPECT_FALSE(f.doc.RemoveIODesc(*f.over, 2));

  f.ClearMarks();
  CFuncRef& ref = *f.grand->FindFuncRef(1, 1);
  // Grand's reference starts with kRefOverride only. One of the two given bits is set, so both are
  // cleared; the next call finds kRefOnDraw unset and sets it.
  f.doc.SwitchRefFlags(*f.grand, ref, kRefOnDraw | kRefOverride);
  EXPECT_EQ(ref.flags, 0) << "a set bit clears the given ones";
  f.doc.SwitchRefFlags(*f.grand, ref, kRefOnDraw);
  EXPECT_EQ(ref.flags, kRefOnDraw);
  EXPECT_EQ(f.Marks(), (std::vector<std::uint32_t>{0, 0, 0, S, 0}));
  // Pin position and pin name concern the component file alone, so Plain gets C and its base and
  // siblings get nothing.
  f.doc.SetInputPin(*f.plain, *f.plain->FindFuncRef(1, 1), 1, 0.5, 0.25);
  f.doc.SetOutputName(*f.plain, *f.plain->FindFuncRef(1, 1), "Zahl");
  EXPECT_EQ(f.Marks(), (std::vector<std::uint32_t>{0, C, 0, S, 0}));
  EXPECT_EQ(f.doc.state, kDocChanged);
}

// For the struct, the function's parameters are rebuilt from the new members, so "alt" gives way
// to "a" and "b". For the enumeration the list stays as it was and only the sources are marked.
TEST(DllDescEditing, TypeChangesReachTheirUsers) {
  // A struct and an enumeration, each the input format of a function of Base.
  const struct {
    const char* what;
    std::uint32_t kind;
    std::vector<std::uint32_t> marks;  // base, plain, over, grand, other
    std::vector<std::string> params;
  } cases[] = {
      {"struct", kNewUserTypeFormat, {SC, 0, SC, SC, 0}, {"a", "b"}},
      {"enumeration", kNewUserTypeFormat | kFormatEnum, {S, 0, S, S, 0}, {"alt"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Family f;
    CTypDesc* type = f.doc.NewType(f.doc.NextTypeId());
    type->formatFlags = c.kind;
    type->members.Append(new CTypMemberDesc(1, 3, "a", ""));
    // Set directly on the record instead of through UpdateIODesc, so the parameter "alt"
    // deliberately does not match the type and a rebuild becomes visible.
    f.function->inputFormat = type->id;
    f.function->inputParams.Append(new CTypMemberDesc(1, 3, "alt", ""));
    f.ClearMarks();

    CPtrList members;
    members.Append(new CTypMemberDesc(1, 3, "a", ""));
    members.Append(new CTypMemberDesc(2, 2, "b", ""));
    f.doc.SetTypeMembers(*type, members);
    // The caller still owns the list it passed in. The type must hold copies, as the count of 2
    // after this deletion confirms.
    members.RemoveAll(ListItems::kDelete);
    EXPECT_EQ(type->members.Count(), 2);
    EXPECT_EQ(f.Marks(), c.marks);
    EXPECT_EQ(f.doc.regenFlags, kRegenTypes);
    std::vector<std::string> params;
    for (const CTypMemberDesc* param : f.function->inputParams.As<CTypMemberDesc>())
      params.push_back(param->name);
    EXPECT_EQ(params, c.params);
  }
}

TEST(DllDescEditing, TypeMembersAndNames) {
  Family f;
  CTypDesc* type = f.doc.NewType(257);
  type->typeName = "Punkt";
  type->members.Append(new CTypMemberDesc(1, 3, "x", ""));
  f.function->inputFormat = 257;
  f.ClearMarks();

  // A new comment of a member is no change of structure.
  CPtrList members;
  members.Append(new CTypMemberDesc(1, 3, "x", "waagrecht"));
  f.doc.SetTypeMembers(*type, members);
  // The comment is taken over although nothing needs regenerating: the document counts as changed,
  // but no class is marked.
  EXPECT_EQ(static_cast<CTypMemberDesc*>(type->members.First())->comment, "waagrecht");
  EXPECT_EQ(f.Marks(), (std::vector<std::uint32_t>{0, 0, 0, 0, 0}));
  EXPECT_EQ(f.doc.state, kDocChanged);
  members.RemoveAll(ListItems::kDelete);

  CTypDesc edited;
  edited.CopyFrom(*type);
  edited.typeName = "Punkt2";
  f.doc.SetTypeNames(*type, edited);
  EXPECT_EQ(type->typeName, "Punkt2");
  // These are the flags gathered since the last ClearMarks, so SetTypeMembers and SetTypeNames
  // both had a chance to contribute.
  EXPECT_EQ(f.doc.regenFlags, kRegenLibrary | kRegenTypes);
  EXPECT_EQ(f.Marks(), (std::vector<std::uint32_t>{SC, 0, SC, SC, 0}));

  f.ClearMarks();
  f.doc.MarkClassesUsingType(*type);
  EXPECT_EQ(f.Marks(), (std::vector<std::uint32_t>{C, C, C, C, 0})) << "every class holding a reference";
  // Removal succeeds although Base's function still names 257 as its input format. The second call
  // no longer finds the type in the list.
  EXPECT_TRUE(f.doc.RemoveType(type));
  EXPECT_FALSE(f.doc.RemoveType(type));
}

}  // namespace
