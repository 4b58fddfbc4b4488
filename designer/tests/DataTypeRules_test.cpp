// The rules of the data-type dialogs as tables: the names of types, members, enumerators and
// an array's members, the member editors' entries and their split, and the member types a
// type may have (none that would contain it).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "MemorySettings.h"
#include "designer/DesignerRes.h"
#include "designer/program/DataTypeRules.h"

namespace {

using namespace tolq::designer;

// Both constants serve as type ids where a member or parameter needs one. The user types of the
// fixtures get theirs from NextTypeId instead.
constexpr std::int32_t kInteger = 3;
constexpr std::int32_t kFloat = 2;

// A new document with the user class "CZaehler" and the structures S1 ⊃ S2 ⊃ S3 (each has a
// member of the next) and the enumeration "Farbe".
struct TypedDocument {
  // Must stay declared before `doc`, which is built with its address: members are constructed in
  // this order and destroyed in reverse, so the settings outlive the document.
  MemorySettings settings;
  CDllDesc doc{&settings};
  CTypDesc* s1 = nullptr;
  CTypDesc* s2 = nullptr;
  CTypDesc* s3 = nullptr;
  CTypDesc* farbe = nullptr;
  TypedDocument() {
    EXPECT_TRUE(doc.Init("Lib", "C:\\Lib_SRC"));
    // The class is there for the type-name table, where "CZaehler" is refused because a class
    // bears it.
    doc.NewClass(doc.FindClass(kClassElemObjectUI), doc.NextClassId())->className = "CZaehler";
    // All types are made before any member is added, because a member names its type by id and the
    // id exists only once the type does.
    s3 = NewType("S3", kNewUserTypeFormat);
    s2 = NewType("S2", kNewUserTypeFormat);
    s1 = NewType("S1", kNewUserTypeFormat);
    farbe = NewType("Farbe", kNewUserTypeFormat | kFormatEnum);
    s3->members.Append(new CTypMemberDesc(1, kInteger, "wert", ""));
    // S2 holds S3 directly, while S1 reaches S3 only through S2. The tests of containment need
    // this indirect step.
    s2->members.Append(new CTypMemberDesc(1, s3->id, "innen", ""));
    s1->members.Append(new CTypMemberDesc(1, s2->id, "mitte", ""));
  }
  // Takes the next free id for each type and sets the format flags as a whole, so a caller has to
  // pass every flag the type needs, as "Farbe" does with the enumeration flag.
  CTypDesc* NewType(const char* name, std::uint32_t flags) {
    CTypDesc* type = doc.NewType(doc.NextTypeId());
    type->typeName = name;
    type->formatFlags = flags;
    return type;
  }
};

// A name is refused when a type or a class already has it. "int32_t" clashes although the fixture
// never makes it, so standard types count too. The comparison respects case: "s1" passes beside
// "S1".
TEST(DataTypeRules, TypeNamesGiveTheFirstBrokenRule) {
  TypedDocument typed;
  const struct {
    const char* name;
    // True passes S1 as the type being edited, which may keep its own name but not take "S2";
    // false passes null, as for a new type.
    bool editS1;
    // The expected string id of the message; 0 means the name is accepted. The other tables use
    // the same convention.
    UINT message;
  } cases[] = {
      {"", false, IDS_DSG_NO_TYPE_NAME},
      {"1Punkt", false, IDS_DSG_TYPE_NOT_IDENTIFIER},
      {"Pu nkt", false, IDS_DSG_TYPE_NOT_IDENTIFIER},
      {"S1", false, IDS_DSG_TYPE_EXISTS},
      {"S1", true, 0},
      {"S2", true, IDS_DSG_TYPE_EXISTS},
      {"int32_t", false, IDS_DSG_TYPE_EXISTS},
      {"CZaehler", false, IDS_DSG_TYPE_NAME_IS_CLASS},
      {"s1", false, 0},
      {"Punkt", false, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ValidateTypeName(typed.doc, c.name, c.editS1 ? typed.s1 : nullptr), c.message) << c.name;
}

TEST(DataTypeRules, MembersOfAStructureAndAUnion) {
  CPtrList members;
  members.Append(new CTypMemberDesc(1, kInteger, "x", ""));
  // Kept in a variable because the member being edited is recognised by its pointer, not by its
  // name or number.
  auto* y = new CTypMemberDesc(2, kFloat, "y", "");
  members.Append(y);
  const struct {
    // Turns on the rule that each type occurs once. A second Integer "z" passes in the structure
    // but not in the union, where "x" already is one. For an Integer "x" in the union both rules
    // are broken, and the taken name is the one reported.
    bool isUnion;
    std::int32_t type;
    const char* name;
    bool editY;
    UINT message;
  } cases[] = {
      {false, kInteger, "Punkt", false, IDS_DSG_MEMBER_IS_TYPE_NAME},
      {false, kInteger, "", false, IDS_DSG_NO_MEMBER_NAME},
      {false, kInteger, "a-b", false, IDS_DSG_MEMBER_NOT_IDENTIFIER},
      {false, kInteger, "x", false, IDS_DSG_MEMBER_TAKEN},
      {false, kInteger, "y", true, 0},  // the member being changed keeps its name
      {false, kInteger, "z", false, 0},  // a structure takes a second Integer
      {true, kInteger, "z", false, IDS_DSG_UNION_TYPE_TWICE},
      {true, kFloat, "z", true, 0},  // the union's own Float member is the one being changed
      {true, kInteger, "x", false, IDS_DSG_MEMBER_TAKEN},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ValidateMember(members, "Punkt", c.isUnion, c.type, c.name, c.editY ? y : nullptr), c.message)
        << c.name << (c.isUnion ? " union" : " struct");
  // `y` points into this list, so the members are released only after the last case has used it.
  members.RemoveAll(ListItems::kDelete);
}

TEST(DataTypeRules, EnumeratorsAndTheirNumbers) {
  CPtrList enumerators;
  // An empty list yields 0, so highest plus one is 1 for a first entry.
  EXPECT_EQ(HighestMemberNumber(enumerators), 0);
  auto* rot = new CTypMemberDesc(1, 0, "rot", "");
  enumerators.Append(rot);
  // For enumerators the second argument is the value, not a type id. Both are 0 here.
  enumerators.Append(new CTypMemberDesc(2, 0, "gruen", ""));  // equal values are allowed
  // The 2 comes from the member numbers, the first arguments; the values would give 0.
  EXPECT_EQ(HighestMemberNumber(enumerators), 2);
  const struct {
    // "gr\xFCn" holds a byte above 127, which does not count as an identifier letter. The escape
    // ends before the "n" because that is no hex digit.
    const char* name;
    bool editRot;
    UINT message;
  } cases[] = {
      {"Farbe", false, IDS_DSG_MEMBER_IS_TYPE_NAME}, {"", false, IDS_DSG_NO_ENUMERATOR},
      {"gr\xFCn", false, IDS_DSG_ENUMERATOR_NOT_IDENTIFIER}, {"gruen", false, IDS_DSG_ENUMERATOR_TAKEN},
      {"rot", true, 0}, {"blau", false, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ValidateEnumerator(enumerators, "Farbe", c.name, c.editRot ? rot : nullptr), c.message) << c.name;
  enumerators.RemoveAll(ListItems::kDelete);
}

// Zero dimensions are accepted only together with the tensor flag. The three names must differ
// from each other as well as be identifiers, and a duplicate gets the same message as a malformed
// name: "dim"/"dim" and "dim count" both end in IDS_DSG_ARRAY_NOT_IDENTIFIER.
TEST(DataTypeRules, ArrayNames) {
  const auto fields = [](std::int32_t count, bool tensor, const char* a, const char* b, const char* c) {
    ArrayFields f;
    f.dimensionCount = count;
    f.tensor = tensor;
    f.countName = a;
    f.dimensionsName = b;
    f.elementsName = c;
    return f;
  };
  const struct {
    ArrayFields fields;
    UINT message;
  } cases[] = {
      {fields(0, false, "dimcount", "dim", "pArray"), IDS_DSG_NO_DIMENSIONS},
      {fields(-1, false, "dimcount", "dim", "pArray"), IDS_DSG_NO_DIMENSIONS},
      {fields(0, true, "dimcount", "dim", "pArray"), 0},  // a tensor ("ohne Dimension")
      {fields(2, false, "dimcount", "dim", "pArray"), 0},
      {fields(2, false, "dimcount", "", "pArray"), IDS_DSG_NO_ARRAY_NAME},
      {fields(2, false, "dimcount", "dim", "Feld"), IDS_DSG_MEMBER_IS_TYPE_NAME},
      {fields(2, false, "dim count", "dim", "pArray"), IDS_DSG_ARRAY_NOT_IDENTIFIER},
      {fields(2, false, "dim", "dim", "pArray"), IDS_DSG_ARRAY_NOT_IDENTIFIER},
      {fields(2, false, "dimcount", "dim", "dimcount"), IDS_DSG_ARRAY_NOT_IDENTIFIER},
  };
  // "Feld" is passed as the array type's own name, which is why the case whose elements are named
  // "Feld" is refused.
  for (const auto& c : cases)
    EXPECT_EQ(ValidateArrayNames(c.fields, "Feld"), c.message)
        << c.fields.dimensionCount << " " << c.fields.countName << "/" << c.fields.dimensionsName << "/"
        << c.fields.elementsName;
}

// The split works by position. In "int32_t a; //hi" the comment begins four characters after the
// semicolon, past the blank and both slashes. With two blanks the same offset lands on the second
// slash and yields "/hi". Entries that end early must give empty parts.
TEST(DataTypeRules, EntriesSplitBackIntoTheirParts) {
  EXPECT_EQ(StructEntryText("int32_t", "a", "hi"), "int32_t a; //hi");
  const struct {
    const char* entry;
    const char* type;
    const char* name;
    const char* comment;
  } structs[] = {
      {"int32_t a; //hi", "int32_t", "a", "hi"},
      {"int32_t a;  //hi", "int32_t", "a", "/hi"},  // the comment starts at the fourth character
      {"int32_t a; //", "int32_t", "a", ""},
      {"int32_t a;", "int32_t", "a", ""},
      {"int32_t", "int32_t", "", ""},
      {"", "", "", ""},
  };
  for (const auto& c : structs) {
    const StructEntry split = SplitStructEntry(c.entry);
    EXPECT_EQ(split.typeName, c.type) << c.entry;
    EXPECT_EQ(split.name, c.name) << c.entry;
    EXPECT_EQ(split.comment, c.comment) << c.entry;
  }
  // An enumerator entry puts two blanks before the slashes where a structure entry has one.
  EXPECT_EQ(EnumEntryText("rot", 5, "c"), "rot=5,  //c");
  const struct {
    const char* entry;
    const char* name;
    // The smallest value has to be read together with its sign, since 2147483648 alone does not
    // fit into 32 bits. An entry without "=" counts as 0.
    std::int32_t value;
    const char* comment;
  } enums[] = {
      {"rot=5,  //c", "rot", 5, "c"},
      {"rot=-2147483648,  //", "rot", INT32_MIN, ""},
      {"rot=7,", "rot", 7, ""},
      {"rot", "rot", 0, ""},
  };
  for (const auto& c : enums) {
    const EnumEntry split = SplitEnumEntry(c.entry);
    EXPECT_EQ(split.name, c.name) << c.entry;
    EXPECT_EQ(split.value, c.value) << c.entry;
    EXPECT_EQ(split.comment, c.comment) << c.entry;
  }
}

std::vector<std::string> Names(const std::vector<const CTypDesc*>& types) {
  std::vector<std::string> names;
  for (const CTypDesc* type : types)
    names.push_back(type->typeName);
  return names;
}

// Exact, case-sensitive search for one name in the offered list.
bool Offers(const std::vector<std::string>& names, const char* name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// S3 may not hold itself, nor S2, which holds it, nor S1, which holds it through S2: each would
// make a structure part of itself. Seen from S1 nothing contains the edited type, so S2 and S3 are
// both offered.
TEST(DataTypeRules, NoTypeIsOfferedThatWouldContainTheEditedOne) {
  TypedDocument typed;
  const std::vector<std::string> forS3 = Names(MemberTypeChoices(typed.doc, typed.s3, false));
  EXPECT_FALSE(Offers(forS3, "S3"));
  EXPECT_FALSE(Offers(forS3, "S2"));
  EXPECT_FALSE(Offers(forS3, "S1"));
  EXPECT_TRUE(Offers(forS3, "Farbe"));
  EXPECT_TRUE(Offers(forS3, "int32_t"));
  EXPECT_FALSE(Offers(forS3, "MEMBLOCK")) << "an internal format outside the internal mode";
  EXPECT_TRUE(Offers(Names(MemberTypeChoices(typed.doc, typed.s3, true)), "MEMBLOCK"));

  const std::vector<std::string> forS1 = Names(MemberTypeChoices(typed.doc, typed.s1, false));
  EXPECT_FALSE(Offers(forS1, "S1"));
  EXPECT_TRUE(Offers(forS1, "S2"));
  EXPECT_TRUE(Offers(forS1, "S3"));

  // A cycle already in the file (S3 holding S1) ends the walk.
  typed.s3->members.Append(new CTypMemberDesc(2, typed.s1->id, "rueck", ""));
  // The types now form the ring S1, S2, S3, S1. "Farbe" is nowhere in it, so the search can end
  // only by noticing types it has already visited; otherwise it would circle for ever.
  EXPECT_FALSE(ContainsType(typed.doc, *typed.s2, typed.farbe, false));
  // Found by way of S3 and its new member, so the guard against the ring must not cut the search
  // short.
  EXPECT_TRUE(ContainsType(typed.doc, *typed.s2, typed.s1, false));
}

// Base (1) with the input function "Zaehlen" (number 1), Derived (2) under it with "Melden"
// (number 1 as well: numbers restart in every class), Other (3) beside them with "Fremd".
struct FunctionFamily {
  // Declared before `doc` so that it outlives the document that holds its address.
  MemorySettings settings;
  CDllDesc doc{&settings};
  CElemDesc* base = nullptr;
  CElemDesc* derived = nullptr;
  CElemDesc* other = nullptr;
  FunctionFamily() {
    EXPECT_TRUE(doc.Init("Lib", "C:\\Lib_SRC"));
    base = NewClass(doc.FindClass(kClassElemObjectUI), "CBase");
    derived = NewClass(base, "CDerived");
    other = NewClass(doc.FindClass(kClassElemObject), "COther");
    Function(*base, "Zaehlen");
    Function(*derived, "Melden");
    Function(*other, "Fremd");
  }
  CElemDesc* NewClass(const CElemDesc* from, const char* name) {
    CElemDesc* cls = doc.NewClass(from, doc.NextClassId());
    cls->className = name;
    return cls;
  }
  // Adds an input function under the class's next free number. Each class here gets one, so all
  // three functions have the number 1.
  void Function(CElemDesc& cls, const char* name) {
    CIODesc* function = doc.NewIODesc(cls, cls.NextFunctionId());
    function->kind = kIoInput;
    function->functionName = name;
  }
  // Finds the function by name, then fetches its reference by number and class id together, as the
  // number alone would fit several functions. Null when the class has no function of that name.
  const CFuncRef* OwnRef(const CElemDesc& cls, const char* name) const {
    for (const CIODesc* function : cls.ioDescs.As<CIODesc>())
      if (function->functionName == name)
        return cls.FindFuncRef(function->functionId, cls.id);
    return nullptr;
  }
};

TEST(FunctionRules, FunctionNamesAreUniqueInTheWholeChain) {
  FunctionFamily family;
  const CFuncRef* zaehlen = family.OwnRef(*family.base, "Zaehlen");
  const CFuncRef* melden = family.OwnRef(*family.derived, "Melden");
  ASSERT_NE(zaehlen, nullptr);
  ASSERT_NE(melden, nullptr);
  // Guards the case that renames Melden to "Zaehlen". A check that recognised the edited function
  // by number alone would take the base's Zaehlen for it and accept the name; with unequal numbers
  // the case would prove nothing.
  ASSERT_EQ(zaehlen->functionId, melden->functionId) << "the fixture needs equal numbers in both classes";
  const struct {
    const CElemDesc* cls;
    const char* name;
    // The function being edited, or null for a new one. Only with its own reference may "Zaehlen"
    // be used again in the base.
    const CFuncRef* edited;
    UINT message;
  } cases[] = {
      {family.base, "", nullptr, IDS_DSG_NO_FUNCTION_NAME},
      {family.base, "IN_", nullptr, 0},
      {family.base, "OUT_", nullptr, 0},
      {family.base, "IN Wert", nullptr, IDS_DSG_FUNCTION_NOT_IDENTIFIER},
      {family.base, "CBase", nullptr, IDS_DSG_FUNCTION_IS_CLASS_NAME},
      {family.base, "Melden", nullptr, IDS_DSG_FUNCTION_IN_CHAIN},  // used in a derived class
      {family.derived, "Zaehlen", nullptr, IDS_DSG_FUNCTION_IN_CHAIN},  // used in the base
      {family.base, "Zaehlen", zaehlen, 0},  // its own name, kept while editing
      // Editing Melden (class 2, number 1) into the base's name: same number, other class.
      {family.derived, "Zaehlen", melden, IDS_DSG_FUNCTION_IN_CHAIN},
      {family.base, "Fremd", nullptr, 0},  // a class outside the chain
      {family.base, "zaehlen", nullptr, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ValidateFunctionName(family.doc, *c.cls, c.name, c.edited), c.message) << c.cls->className << " " << c.name;
}

TEST(FunctionRules, ParameterNamesAndEntries) {
  CPtrList inputs, outputs;
  inputs.Append(new CTypMemberDesc(1, kInteger, "a", ""));
  inputs.Append(new CTypMemberDesc(2, kInteger, "b", ""));
  outputs.Append(new CTypMemberDesc(1, kInteger, "ergebnis", ""));
  const struct {
    // The number of the parameter being named, which excuses a match only in its own list: 1 may
    // keep "a", 3 may not take it. "ergebnis" also has the number 1, yet is refused to input 1
    // because it stands among the outputs.
    std::int32_t number;
    const char* name;
    // Whether the opposite list is checked too; without it "ergebnis" is free.
    bool withOther;
    UINT message;
  } cases[] = {
      {1, "", true, IDS_DSG_NO_PARAM_NAME},
      {1, "1a", true, IDS_DSG_PARAM_NOT_IDENTIFIER},
      {1, "ergebnis", true, IDS_DSG_PARAM_TAKEN},  // an input named like an output
      {1, "ergebnis", false, 0},
      {1, "b", false, IDS_DSG_PARAM_TAKEN},
      {1, "a", true, 0},  // its own number
      {3, "a", false, IDS_DSG_PARAM_TAKEN},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ValidateParamName(c.number, c.name, inputs, c.withOther ? &outputs : nullptr), c.message) << c.name;
  inputs.RemoveAll(ListItems::kDelete);
  outputs.RemoveAll(ListItems::kDelete);

  // Parameter entries have two blanks before the slashes, so they need their own split:
  // SplitStructEntry would return "/hi" for this text.
  EXPECT_EQ(ParamEntryText("int32_t", "a", "hi"), "int32_t a;  //hi");
  const StructEntry split = SplitParamEntry("int32_t a;  //hi");
  EXPECT_EQ(split.typeName, "int32_t");
  EXPECT_EQ(split.name, "a");
  EXPECT_EQ(split.comment, "hi");
}

}  // namespace
