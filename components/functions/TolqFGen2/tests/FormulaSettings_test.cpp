// The formula component's settings without windows: leaving the formula page, confirming,
// Cancel, the type choices of the variables page and the state block.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "FormulaParser.h"
#include "FormulaSettings.h"
#include "FormulaTesting.h"

namespace {

using namespace tolq::fgen2;
using tolq::CException;
using tolq::fgen2::testing::Named;

// Each case first enters an accepted "x + 1", so that a refusal can be seen to leave text and tree
// alone. Marks count from zero: in "1 + * 2" the star is at offset 4, and the 40 digits are marked
// at the last one, 39.
TEST(FormulaSettings, BadFormulasKeepTheUserOnThePage) {
  // In this text offset kMaxNesting holds the first parenthesis beyond the limit. In the chain
  // below the plus signs sit at the odd offsets, so 2 * kMaxTreeDepth + 1 is plus sign number
  // kMaxTreeDepth + 1.
  const std::string deep = std::string(10000, '(') + "1" + std::string(10000, ')');
  std::string chain = "1";
  for (int i = 0; i < 5000; ++i)
    chain += "+1";
  const struct {
    std::string text;
    // The mark may lie past the end of the text: the unclosed string has 6 characters and is
    // marked at 7.
    int mark;
  } cases[] = {
      {"1 + * 2", 4},
      {deep, kMaxNesting},
      {chain, 2 * kMaxTreeDepth + 1},
      {"1234567890123456789012345678901234567890", 39},
      {"\"offen", 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 20));
    FormulaSettings settings;
    settings.LeaveFormulaPage("x + 1");
    const FormulaSettings::PageLeave leave = settings.LeaveFormulaPage(c.text);
    EXPECT_FALSE(leave.mayLeave);
    EXPECT_EQ(leave.errorMark, c.mark);
    EXPECT_GE(leave.stop, leave.errorMark);
    // The former formula stays.
    EXPECT_EQ(settings.Text(), "x + 1");
    EXPECT_NE(settings.Tree(), nullptr);
  }
}

TEST(FormulaSettings, UnchangedTextKeepsTheSettingsAndANewTreeCarriesThemByName) {
  FormulaSettings settings;
  ASSERT_TRUE(settings.LeaveFormulaPage("x + y").mayLeave);
  CVarList& list = settings.Variables();
  ASSERT_EQ(list.GetCount(), 2);
  // Entries are numbered by first appearance in the formula, so 1 is x and 2 is y. Each gets a
  // different setting, which shows later that the settings went to the right name.
  list.Get(1)->SetTrigger(true);
  list.Get(2)->SetType(kTypeInteger);

  // Unchanged while the tree is held: nothing is parsed again.
  const CKnoten* tree = settings.Tree();
  ASSERT_TRUE(settings.LeaveFormulaPage("x + y").mayLeave);
  EXPECT_EQ(settings.Tree(), tree);
  EXPECT_EQ(Named(settings, "y")->GetType(), kTypeInteger);

  // After a generation the same text is parsed again; the settings follow the names.
  settings.TakeTree();
  ASSERT_TRUE(settings.LeaveFormulaPage("x + y").mayLeave);
  EXPECT_NE(settings.Tree(), nullptr);
  EXPECT_TRUE(Named(settings, "x")->GetTrigger());
  EXPECT_EQ(Named(settings, "y")->GetType(), kTypeInteger);

  // A new formula: y is now a remainder operand (mask 6), z is new, x is gone.
  ASSERT_TRUE(settings.LeaveFormulaPage("y % z").mayLeave);
  EXPECT_EQ(Named(settings, "x"), nullptr);
  EXPECT_EQ(Named(settings, "y")->GetType(), kTypeInteger);
  EXPECT_FALSE(Named(settings, "z")->GetTrigger());

  // A Float choice survives a mask of 2 (it shares the Integer bit).
  settings.Variables().Get(1)->SetType(kTypeFloat);
  ASSERT_TRUE(settings.LeaveFormulaPage("!y").mayLeave);
  EXPECT_EQ(Named(settings, "y")->GetMask(), kTypeInteger);
  EXPECT_EQ(Named(settings, "y")->GetType(), kTypeFloat);

  // A type that does not fit the new mask is not carried over.
  ASSERT_TRUE(settings.LeaveFormulaPage("NOT y").mayLeave);
  EXPECT_EQ(Named(settings, "y")->GetType(), kTypeBool);
}

// A bare "x" has no operator that narrows its type, so the result type stays open and MayApply
// refuses until the user has chosen one. No formula at all, or one made of constants, leaves
// nothing to choose.
TEST(FormulaSettings, LoneUntypedVariableNeedsAType) {
  FormulaSettings settings;
  ASSERT_TRUE(settings.LeaveFormulaPage("x").mayLeave);
  EXPECT_FALSE(settings.MayApply());
  settings.Variables().Get(1)->SetType(kTypeInteger);
  EXPECT_TRUE(settings.MayApply());
  // The tree was built before the choice, so its type has to follow the variable's entry and not a
  // type fixed while parsing.
  EXPECT_EQ(settings.Tree()->GetType(), kTypeInteger);

  FormulaSettings empty;
  EXPECT_TRUE(empty.MayApply());
  FormulaSettings sum;
  sum.LeaveFormulaPage("2 * 3");
  EXPECT_TRUE(sum.MayApply());
  EXPECT_EQ(sum.Tree()->GetType(), kTypeInteger);
}

TEST(FormulaSettings, CancelRestoresTextTreeListAndOptions) {
  FormulaSettings settings;
  settings.LeaveFormulaPage("a * 2");
  settings.Variables().Get(1)->SetTrigger(true);
  settings.Backup();

  // Text, tree, list and both options are all changed after the backup, so a part that Restore
  // forgets shows up below.
  settings.LeaveFormulaPage("b & c");
  settings.SetStartInput(false);
  settings.SetAllSet(true);
  settings.Restore();

  EXPECT_EQ(settings.Text(), "a * 2");
  // Nothing set the options before the backup, so these are also the defaults: start input on,
  // all-set off.
  EXPECT_TRUE(settings.StartInput());
  EXPECT_FALSE(settings.AllSet());
  ASSERT_EQ(settings.Variables().GetCount(), 1);
  EXPECT_STREQ(settings.Variables().Get(1)->GetName(), "a");
  EXPECT_TRUE(settings.Variables().Get(1)->GetTrigger());
  ASSERT_NE(settings.Tree(), nullptr);
  // Evaluating proves that the restored tree reads the restored list: 4.0 goes in through the list
  // and a * 2 gives 8.0. A tree still bound to the replaced list would miss the value.
  settings.Variables().SetValue(1, CValue(4.0));
  EXPECT_EQ(settings.Tree()->Calculate().AsDouble(), 8.0);

  // Without a text the backup is empty, and Cancel leaves no formula.
  FormulaSettings fresh;
  fresh.Backup();
  fresh.LeaveFormulaPage("x");
  fresh.Restore();
  EXPECT_FALSE(fresh.Text().has_value());
  EXPECT_EQ(fresh.Tree(), nullptr);
  EXPECT_EQ(fresh.Variables().GetCount(), 0);
}

// The vectors are compared element by element, so the order of the choices counts too. A mask of 0
// offers none.
TEST(FormulaSettings, TypeChoicesFollowTheMask) {
  const struct {
    std::int32_t mask;
    std::vector<std::int32_t> choices;
  } cases[] = {
      {kMaskAny, {kTypeBool, kTypeInteger, kTypeFloat, kTypeString}},
      {kMaskNumeric, {kTypeInteger, kTypeFloat}},
      {kTypeInteger, {kTypeInteger}},
      {kTypeBool, {kTypeBool}},
      {0, {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TypeChoices(c.mask), c.choices) << c.mask;
}

// --- state block ---

using PackedRecords = std::vector<std::string>;

// Copies each record while the callback runs, so the result does not depend on the settings'
// buffers. Null data becomes an empty record, whatever length came with it.
PackedRecords Pack(const FormulaSettings& settings) {
  PackedRecords records;
  settings.Pack([&](const void* data, int length) {
    records.emplace_back(static_cast<const char*>(data), data ? length : 0);
  });
  return records;
}

// Hands the records out in order and returns false once they are used up. The pointers lead into
// the caller's records, which must stay alive during the call. The result is the number of
// exceptions reported, not an error code.
int Unpack(FormulaSettings& settings, const PackedRecords& records) {
  std::size_t next = 0;
  int reports = 0;
  settings.Unpack(
      [&](const void** data, int* length) {
        if (next >= records.size())
          return false;
        *data = records[next].data();
        *length = static_cast<int>(records[next].size());
        ++next;
        return true;
      },
      [&](const CException&) { ++reports; });
  return reports;
}

TEST(FormulaSettings, StateBlockRoundTripsByteExactly) {
  FormulaSettings settings;
  settings.LeaveFormulaPage("f(x, y) = SQRT(x^2 + y^2)");
  settings.Variables().Get(2)->SetTrigger(true);
  settings.SetStartInput(false);
  settings.SetAllSet(true);
  const PackedRecords saved = Pack(settings);
  ASSERT_EQ(saved.size(), 7u);

  FormulaSettings loaded;
  EXPECT_EQ(Unpack(loaded, saved), 0);
  EXPECT_EQ(loaded.Text(), "f(x, y) = SQRT(x^2 + y^2)");
  EXPECT_FALSE(loaded.StartInput());
  EXPECT_TRUE(loaded.AllSet());
  ASSERT_NE(loaded.Tree(), nullptr);
  EXPECT_TRUE(loaded.Variables().IsTrigger(2));
  // Packing the loaded settings again compares the record boundaries as well as the contents.
  EXPECT_EQ(Pack(loaded), saved);

  // A block of the former version has no all-set option.
  PackedRecords older = saved;
  // The length 16 takes in the terminating zero after the 15 visible characters.
  older[0] = std::string("Version 01.0001", 16);
  // The all-set option is the last record, so dropping it leaves the six of the older layout, with
  // start input still among them.
  older.pop_back();
  FormulaSettings oldFresh;
  EXPECT_EQ(Unpack(oldFresh, older), 0);
  EXPECT_FALSE(oldFresh.AllSet());
  EXPECT_FALSE(oldFresh.StartInput());
}

TEST(FormulaSettings, DamagedStateBlocksAreReadAroundTheDamage) {
  FormulaSettings source;
  source.LeaveFormulaPage("x * 2");
  const PackedRecords good = Pack(source);
  // Replaces one record of a good block and keeps the others, so a case shows what a single
  // damaged part costs.
  auto with = [&](std::size_t index, std::string record) {
    PackedRecords r = good;
    r[index] = std::move(record);
    return r;
  };
  std::string hugeCount = good[2];
  const std::int32_t maxCount = INT32_MAX;
  // The entry count lies at offset 24 of the list record, behind 4 bytes, the 16 bytes of a
  // version text and 4 more.
  std::memcpy(hugeCount.data() + 4 + 16 + 4, &maxCount, 4);
  const std::int32_t unknownClass = 77;
  // A damaged list costs the variables but not the tree, and a damaged tree leaves text and list
  // standing; both are reported once. A foreign version or records that simply end are not
  // reported.
  const struct {
    const char* name;
    PackedRecords records;
    int reports;
    bool text;
    bool tree;
    int variables;
  } cases[] = {
      {"other version", with(0, "Version 01.0003"), 0, false, false, 0},
      {"empty block", {}, 0, false, false, 0},
      {"text without terminator", with(1, "x * 2"), 0, true, true, 1},
      {"truncated list", with(2, good[2].substr(0, 10)), 1, true, true, 0},
      {"count 2^31-1", with(2, hugeCount), 1, true, true, 0},
      {"unknown class", with(3, std::string(reinterpret_cast<const char*>(&unknownClass), 4)), 1,
       true, false, 1},
      {"truncated tree", with(4, good[4].substr(0, good[4].size() - 3)), 1, true, false, 1},
      {"cut after the list", PackedRecords(good.begin(), good.begin() + 3), 0, true, false, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FormulaSettings settings;
    EXPECT_EQ(Unpack(settings, c.records), c.reports);
    EXPECT_EQ(settings.Text().has_value(), c.text);
    EXPECT_EQ(settings.Tree() != nullptr, c.tree);
    EXPECT_EQ(settings.Variables().GetCount(), c.variables);
    // The source was packed with start input on, which is also the default, so the expectation
    // holds whether or not that record was reached.
    EXPECT_TRUE(settings.StartInput());
  }
}

}  // namespace
