// The records of a library description: their setters, the marks these leave, the order of
// references, the default parameters of a format.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ElementRecords.h"

namespace {

using namespace tolq::designer;

// Reduces the reference list to its class ids in list order, so that a whole order can be compared
// with one expected vector.
std::vector<std::int32_t> RefClassIds(const CElemDesc& cls) {
  std::vector<std::int32_t> ids;
  for (const CFuncRef* ref : cls.funcRefs.As<CFuncRef>())
    ids.push_back(ref->classId);
  return ids;
}

std::vector<std::string> Names(const CPtrList& members) {
  std::vector<std::string> names;
  for (const CTypMemberDesc* member : members.As<CTypMemberDesc>())
    names.push_back(member->name);
  return names;
}

TEST(ElementRecords, TheInterfaceIsTheRecordsAddress) {
  // The component view holds interface pointers and hands them back as records.
  CIODesc desc;
  CFuncRef ref;
  CElemDesc cls;
  // The cast to the interface would adjust the address if the interface were not at offset zero,
  // and the cast to void* keeps whatever address results. Another base class with data or virtual
  // functions placed before the interface would make the two sides differ, and a pointer handed
  // back as a record would then point into its middle.
  EXPECT_EQ(static_cast<void*>(static_cast<IIODesc*>(&desc)), static_cast<void*>(&desc));
  EXPECT_EQ(static_cast<void*>(static_cast<IFuncRef*>(&ref)), static_cast<void*>(&ref));
  EXPECT_EQ(static_cast<void*>(static_cast<IElemDesc*>(&cls)), static_cast<void*>(&cls));
}

TEST(ElementRecords, NameSettersAddTheirMarksOnlyOnChange) {
  // The setters share one signature, so a pointer to member lets one loop check them. The
  // component name leaves a different mark from the other three names.
  const struct {
    const char* what;
    int (CElemDesc::*setter)(const std::string&);
    std::uint32_t marks;
  } cases[] = {
      {"component name", &CElemDesc::SetComponentName, kClassComponentFile},
      {"class name", &CElemDesc::SetClassName, kClassRegenerate},
      {"code file name", &CElemDesc::SetCodeFileName, kClassRegenerate},
      {"component file name", &CElemDesc::SetComponentFileName, kClassRegenerate},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CElemDesc cls;
    // A fresh record has empty names, so setting the empty text is no change. The setter returns 0
    // in both cases; whether something changed shows in the flags alone.
    EXPECT_EQ((cls.*c.setter)(""), 0);
    EXPECT_EQ(cls.flags, 0u) << "the same text";
    EXPECT_EQ((cls.*c.setter)("Zaehler"), 0);
    EXPECT_EQ(cls.flags, c.marks);
  }
}

TEST(ElementRecords, SymbolAndInfoBlocksTellWhetherTheyChanged) {
  CElemDesc cls;
  EXPECT_EQ(cls.SetSymbol(nullptr, 0), BlockChange::kUnchanged) << "no symbol cleared";
  EXPECT_EQ(cls.flags, 0u);
  const std::uint8_t bytes[] = {1, 2, 3};
  EXPECT_EQ(cls.SetSymbol(bytes, sizeof bytes), BlockChange::kChanged);
  EXPECT_EQ(cls.flags, kClassComponentFile);
  // Marks accumulate in flags, so they are cleared before the same bytes are set again; otherwise
  // the old mark would look like a new one.
  cls.flags = 0;
  EXPECT_EQ(cls.SetSymbol(bytes, sizeof bytes), BlockChange::kUnchanged);
  EXPECT_EQ(cls.flags, 0u);
  EXPECT_EQ(cls.SetSymbol(nullptr, 0), BlockChange::kChanged);
  EXPECT_TRUE(cls.symbol.empty());
  EXPECT_EQ(cls.flags, kClassComponentFile);

  // A packed block is "PK", its length L and L bytes, whatever zeros they hold.
  std::uint8_t packed[16] = {'P', 'K', 10, 0, 0, 0};
  // The block is 6 bytes of head plus L = 10, so 16 in all, and its last byte is the one that is
  // not zero. A copy that stopped at the first zero, or forgot the head, would lose it.
  packed[15] = 0x7f;
  // SetInfoText gets no size and finds it in the data: 6 + L for a packed block, up to and
  // including the zero for a text, nothing for null.
  EXPECT_EQ(cls.SetInfoText(packed), BlockChange::kChanged);
  ASSERT_EQ(cls.infoText.size(), 16u);
  EXPECT_EQ(cls.infoText[15], 0x7f);
  EXPECT_EQ(cls.SetInfoText("Zählt Impulse"), BlockChange::kChanged);
  EXPECT_EQ(cls.infoText.size(), std::strlen("Zählt Impulse") + 1) << "a text keeps its zero";
  EXPECT_EQ(cls.SetInfoText(nullptr), BlockChange::kChanged);
  EXPECT_TRUE(cls.infoText.empty());
}

TEST(ElementRecords, FunctionIdsAndReferenceOrder) {
  CElemDesc standard(0, -2);
  standard.AddIODesc(-1);
  standard.AddIODesc(-2);
  // The next id is one above the highest positive id and at least 1. The ids 1 and 4 below give 5,
  // so the gap at 2 and 3 is not filled.
  EXPECT_EQ(standard.NextFunctionId(), 1) << "only negative ids";
  CElemDesc user(-2, 1);
  user.AddIODesc(1);
  user.AddIODesc(4);
  EXPECT_EQ(user.NextFunctionId(), 5);

  // A reference to a class with a positive id goes behind the last one whose class id is not
  // higher: 3 put into -2, 1, 5 lands between 1 and 5. One with a negative id goes to the end,
  // whatever stands there.
  const struct {
    const char* what;
    std::vector<std::int32_t> before;
    std::int32_t added;
    std::vector<std::int32_t> after;
  } cases[] = {
      {"between the lower and the higher class", {-2, 1, 5}, 3, {-2, 1, 3, 5}},
      {"a standard class's at the end", {-2, 1, 5}, -3, {-2, 1, 5, -3}},
      {"at the head before a higher class", {2, 4}, 1, {1, 2, 4}},
      {"behind its own class's", {-2, 1, 1}, 1, {-2, 1, 1, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CElemDesc cls(0, 9);
    for (std::int32_t id : c.before)
      cls.funcRefs.Append(new CFuncRef(id, 1));
    // Cleared so that the mark checked below is the one AddFuncRef leaves.
    cls.flags = 0;
    ASSERT_NE(cls.AddFuncRef(c.added, 7), nullptr);
    EXPECT_EQ(RefClassIds(cls), c.after);
    EXPECT_EQ(cls.flags, kClassRegenerate);
  }
}

TEST(ElementRecords, DefaultParametersOfAFormat) {
  CTypDesc impulse(5);
  impulse.formatFlags = 0x07;
  CTypDesc handleMessage(-5);
  handleMessage.formatFlags = 0x10000033;
  CTypDesc returnsOnly(3);
  returnsOnly.formatFlags = kFormatReturnValue;
  CTypDesc point(257);
  point.formatFlags = kNewUserTypeFormat;
  point.members.Append(new CTypMemberDesc(1, 3, "x", ""));
  point.members.Append(new CTypMemberDesc(2, 3, "y", ""));
  CTypDesc colours(258);
  colours.formatFlags = kNewUserTypeFormat | kFormatEnum;
  colours.members.Append(new CTypMemberDesc(1, 0, "Rot", ""));

  // The side decides the name, iparam or oparam, and the format flags decide whether there is a
  // parameter at all. A struct gives one parameter per member instead, under the member's own name
  // for an input and with ip or op in front for a call, so x becomes ipx or opx. An enumeration is
  // treated as a single value: its member Rot does not turn into a parameter.
  const struct {
    const char* what;
    const CTypDesc& type;
    ParamSide side;
    std::vector<std::string> names;
  } cases[] = {
      {"Impuls, input", impulse, ParamSide::kInputOfInput, {}},
      {"Impuls, output", impulse, ParamSide::kOutputOfOutput, {}},
      {"Impuls, call input", impulse, ParamSide::kInputOfCall, {}},
      {"Impuls, call output", impulse, ParamSide::kOutputOfCall, {}},
      {"HandleMessage, input", handleMessage, ParamSide::kInputOfInput, {"iparam"}},
      {"HandleMessage, output", handleMessage, ParamSide::kOutputOfOutput, {"oparam"}},
      {"HandleMessage, call input", handleMessage, ParamSide::kInputOfCall, {"iparam"}},
      {"HandleMessage, call output", handleMessage, ParamSide::kOutputOfCall, {"oparam"}},
      {"a return value only, input", returnsOnly, ParamSide::kInputOfInput, {}},
      {"a return value only, call output", returnsOnly, ParamSide::kOutputOfCall, {"oparam"}},
      {"struct, input", point, ParamSide::kInputOfInput, {"x", "y"}},
      {"struct, call input", point, ParamSide::kInputOfCall, {"ipx", "ipy"}},
      {"struct, call output", point, ParamSide::kOutputOfCall, {"opx", "opy"}},
      {"enumeration", colours, ParamSide::kOutputOfCall, {"oparam"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CPtrList list;
    list.Append(new CTypMemberDesc(9, 9, "old", ""));  // emptied first
    c.type.BuildParamList(c.side, list);
    EXPECT_EQ(Names(list), c.names);
    // The single parameter made for a type below the user range carries number 1, the id of the
    // type itself and a placeholder comment. For HandleMessage typeOrValue is thus -5.
    if (c.names.size() == 1 && c.type.id < kFirstUserTypeId) {
      const auto* param = static_cast<CTypMemberDesc*>(list.First());
      EXPECT_EQ(param->number, 1);
      EXPECT_EQ(param->typeOrValue, c.type.id);
      EXPECT_EQ(param->comment, "???");
    }
    // The parameters were made with new, so kDelete frees them along with the list entries.
    list.RemoveAll(ListItems::kDelete);
  }
}

TEST(ElementRecords, CopiesKeepWhatIsTheTargets) {
  CIODesc source(1, 2);
  source.functionName = "Zaehlen";
  // Source and target get different ActiveX members, so a copy that took this field along would
  // show.
  source.ocxMember = {-1, 77, 2};
  source.inputParams.Append(new CTypMemberDesc(1, 3, "n", ""));
  CIODesc target;
  target.ocxMember = {-1, 5, 1};
  target.CopyFrom(source);
  EXPECT_EQ(target.functionName, "Zaehlen");
  EXPECT_TRUE(target.SameInputParams(source));
  EXPECT_NE(target.inputParams.First(), source.inputParams.First()) << "a deep copy";
  EXPECT_EQ(target.ocxMember, (OcxMemberRef{-1, 5, 1})) << "the target keeps its ActiveX member";

  CFuncRef ref(1, 2);
  ref.flags = kRefOverride;
  // The fields that must not travel are filled in the source, and the target has a second spare
  // list of its own, so both an overwritten and a cleared field would be noticed.
  ref.firstSpare = {1, 2};
  ref.generationMark = 9;
  CFuncRef copy;
  copy.secondSpare = {3};
  copy.CopyFrom(ref);
  EXPECT_EQ(copy.flags, kRefOverride);
  EXPECT_TRUE(copy.firstSpare.empty()) << "the spare lists stay the target's";
  EXPECT_EQ(copy.secondSpare, std::vector<SpareEntry>{3});
  // A generation run leaves its own findings in this field, so the 9 of the source is not copied
  // and the fresh record's 0 stays.
  EXPECT_EQ(copy.generationMark, 0);
}

}  // namespace
