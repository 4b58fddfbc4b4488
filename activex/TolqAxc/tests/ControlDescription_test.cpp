// The description of a control: the registered test control described through the staged
// control-information server, its saved form loaded back and damaged, copies, finders, and a
// control that is not installed.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "ControlDescription.h"
#include "testing/framework/GuardedBuffer.h"
#include "testing/framework/MessageBoxCapture.h"
#include "TestCtlDescription.h"

namespace {

using tolq::axc::OcxControlDescription;
using tolq::axc::OcxMemberEntry;
using tolq::testing::ExpectedFunction;

// Byte offsets in the saved form of the test control.
struct SavedLayout {
  // Both lengths are 32-bit words, each directly followed by its text and a terminator.
  std::size_t progIdLength = 0;              // the ProgID's length word
  std::size_t nameLength = 0;
  std::size_t eventCount = 0;                // the 16-bit count
  // An entry is stored with the memory layout of OcxMemberEntry, so the tests reach its fields
  // with offsetof.
  std::size_t firstEvent = 0;                // the first event's entry
  std::size_t propertyCount = 0;
};

// Each test starts from a fresh description of the same control, so changes made to its members in
// one test do not reach another.
class DescribedTestCtl : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so the tests may rely on a filled
    // description.
    ASSERT_EQ(description.DescribeControl("TolqTestCtl", tolq::testing::kTestCtlProgId, tolq::testing::kTestCtlClsid),
              1);
  }
  // The members that are the control's own, in order.
  static std::vector<const OcxMemberEntry*> Own(OcxControlDescription& d, bool events) {
    // The pointers lead into d itself and hold only as long as d is neither loaded, copied over
    // nor cleared.
    std::vector<const OcxMemberEntry*> own;
    const int count = events ? d.GetEventCount() : d.GetMethodCount();
    for (int i = 0; i < count; ++i) {
      const OcxMemberEntry* m = events ? d.GetEvent(i) : d.GetMethod(i);
      // The interfaces also bring inherited members. Dropping them leaves the list that the
      // expected tables describe, with the order kept.
      if (!tolq::testing::IsInheritedMember(m->memberId))
        own.push_back(m);
    }
    return own;
  }
  static void ExpectMembers(const std::vector<const OcxMemberEntry*>& got, const std::vector<ExpectedFunction>& want) {
    // Guards the indexing below. As an ASSERT it leaves only this helper, and the calling test
    // goes on with its next line.
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
      SCOPED_TRACE(want[i].name);
      EXPECT_STREQ(got[i]->name, want[i].name);
      EXPECT_EQ(got[i]->memberId, want[i].memberId);
      EXPECT_EQ(got[i]->invokeKind, want[i].invokeKind);
      EXPECT_EQ(got[i]->vt, want[i].vt);
      EXPECT_STREQ(got[i]->doc, want[i].doc);
      // The parameter loop indexes the entry's own array, so its length has to be confirmed first.
      ASSERT_EQ(got[i]->paramCount, static_cast<int>(want[i].params.size()));
      for (std::size_t p = 0; p < want[i].params.size(); ++p) {
        EXPECT_EQ(got[i]->params[p].vt, want[i].params[p].vt);
        EXPECT_EQ(got[i]->params[p].modifier, want[i].params[p].modifier);
        EXPECT_EQ(got[i]->params[p].flags, want[i].params[p].flags);
        EXPECT_STREQ(got[i]->params[p].name, want[i].params[p].name);
        EXPECT_EQ(got[i]->params[p].dataCode, 0) << "codes come with the interface sheet";
      }
    }
  }
  // For the test control the ProgID has 16 characters and the name 11. The name's length word is
  // then at 4 + 16 + 1 = 21, the event count at 21 + 4 + 11 + 1 + 16 = 53 and the first event at
  // 55.
  SavedLayout Layout(const std::vector<BYTE>& saved) const {
    SavedLayout l;
    l.progIdLength = 0;
    l.nameLength = 4 + std::strlen(description.GetProgId()) + 1;
    l.eventCount = l.nameLength + 4 + std::strlen(description.GetName()) + 1 + sizeof(CLSID);
    l.firstEvent = l.eventCount + 2;
    // Counted back from the end, because the events and methods before it take a length that
    // depends on their parameters. With two properties of 776 bytes each, the 16-bit count lies
    // 1554 bytes before the end.
    l.propertyCount = saved.size() - 2 - 776 * description.GetPropertyCount();
    return l;
  }

  OcxControlDescription description;
};

TEST_F(DescribedTestCtl, HoldsTheEventsMethodsAndPropertiesOfItsInterfaces) {
  EXPECT_STREQ(description.GetName(), "TolqTestCtl");
  EXPECT_STREQ(description.GetProgId(), "TolqTest.TestCtl");
  EXPECT_TRUE(IsEqualCLSID(description.GetClsid(), tolq::testing::kTestCtlClsid));
  ExpectMembers(Own(description, true), tolq::testing::TestCtlEvents());
  ExpectMembers(Own(description, false), tolq::testing::TestCtlMethods());
  // Exactly two, so index 2 below is the first one past the end and has to give null.
  ASSERT_EQ(description.GetPropertyCount(), 2);
  EXPECT_STREQ(description.GetProperty(0)->name, "Level");
  EXPECT_EQ(description.GetProperty(0)->vt, VT_I4);
  EXPECT_STREQ(description.GetProperty(1)->name, "Title");
  EXPECT_EQ(description.GetProperty(1)->vt, VT_BSTR);
  EXPECT_EQ(description.GetProperty(2), nullptr);
  // An index below zero and one equal to the count both give null, so callers can test the pointer
  // instead of the range.
  EXPECT_EQ(description.GetMethod(-1), nullptr);
  EXPECT_EQ(description.GetEvent(description.GetEventCount()), nullptr);
}

TEST_F(DescribedTestCtl, FindersTellAccessorsApartByInvokeKind) {
  // Reading and writing the property are two entries with the same member id 1. The id alone would
  // not be enough to find the right one, so the finders also compare the invoke kind.
  const OcxMemberEntry* get = description.FindMethod(1, INVOKE_PROPERTYGET);
  const OcxMemberEntry* put = description.FindMethod(1, INVOKE_PROPERTYPUT);
  ASSERT_NE(get, nullptr);
  ASSERT_NE(put, nullptr);
  EXPECT_NE(get, put);
  EXPECT_EQ(get->paramCount, 0);
  EXPECT_EQ(put->paramCount, 1);
  EXPECT_EQ(description.FindMethod(1, INVOKE_FUNC), nullptr);
  EXPECT_STREQ(description.FindEvent(2, INVOKE_FUNC)->name, "Query");
  EXPECT_EQ(description.FindEvent(2, INVOKE_PROPERTYGET), nullptr);
  EXPECT_EQ(description.FindMethod(99, INVOKE_FUNC), nullptr);
  EXPECT_EQ(description.FindProperty("Title")->memberId, 11);
  // Property names are compared with regard to case, and a null name finds nothing.
  EXPECT_EQ(description.FindProperty("title"), nullptr);
  EXPECT_EQ(description.FindProperty(nullptr), nullptr);
}

TEST_F(DescribedTestCtl, SavingAndLoadingKeepsChoicesAndPinFormats) {
  // The finders return pointers into the description, so the changes below go straight into what
  // SaveDescription writes.
  OcxMemberEntry* foo = description.FindMethod(3, INVOKE_FUNC);
  OcxMemberEntry* query = description.FindEvent(2, INVOKE_FUNC);
  // Or-ed in, so that flags already set on the member stay.
  foo->flags |= tolq::ax::kMemberChosen | tolq::ax::kMemberHasOutput;
  foo->inputFormat = 300;
  foo->outputFormat = 3;
  foo->params[1].dataCode = 4;
  query->flags |= tolq::ax::kMemberChosen;
  query->params[1].flags = 3;
  const std::vector<BYTE> saved = description.SaveDescription();
  ASSERT_FALSE(saved.empty());

  OcxControlDescription loaded;
  GuardedBuffer guarded(saved);
  ASSERT_EQ(loaded.LoadDescription(guarded.data(), static_cast<int>(saved.size())), 1);
  // Saving again must give the same bytes although the parameter arrays lie at other addresses, as
  // checked below. A live pointer written into the saved form would break this.
  EXPECT_EQ(loaded.SaveDescription(), saved);
  const OcxMemberEntry* loadedFoo = loaded.FindMethod(3, INVOKE_FUNC);
  ASSERT_NE(loadedFoo, nullptr);
  EXPECT_EQ(loadedFoo->flags, foo->flags);
  EXPECT_EQ(loadedFoo->inputFormat, 300);
  EXPECT_EQ(loadedFoo->params[1].dataCode, 4);
  EXPECT_NE(loadedFoo->params, foo->params) << "its own parameters";
  EXPECT_EQ(loaded.FindEvent(2, INVOKE_FUNC)->params[1].flags, 3);
  EXPECT_STREQ(loaded.GetName(), "TolqTestCtl");

  SCOPED_TRACE("a null record or none leaves the description as it is");
  // Both calls report success and change nothing. This differs from a damaged record, which
  // returns 0 and empties the description.
  EXPECT_EQ(loaded.LoadDescription(nullptr, 10), 1);
  EXPECT_EQ(loaded.LoadDescription(saved.data(), 0), 1);
  EXPECT_EQ(loaded.SaveDescription(), saved);
}

// Each case spoils one spot of a good record. Cutting to 6 bytes leaves the length word and two
// characters of the ProgID; the terminators overwritten lie at offset 20 for the ProgID and 36 for
// the name; a property count of 3 asks for one entry more than the two stored.
TEST_F(DescribedTestCtl, DamagedSavedFormsLeaveAnEmptyDescription) {
  const std::vector<BYTE> saved = description.SaveDescription();
  const SavedLayout at = Layout(saved);
  // Copied bytewise, because the fields need not be aligned; the event count, for one, lies at the
  // odd offset 53.
  auto put32 = [](std::vector<BYTE>& s, std::size_t offset, int32_t value) { std::memcpy(&s[offset], &value, 4); };
  auto put16 = [](std::vector<BYTE>& s, std::size_t offset, uint16_t value) { std::memcpy(&s[offset], &value, 2); };
  // Lies in the very first event entry, whether that member is inherited or the control's own.
  const std::size_t firstParamCount = at.firstEvent + offsetof(OcxMemberEntry, paramCount);
  struct Case {
    const char* what;
    std::function<void(std::vector<BYTE>&)> damage;
    bool loads;
  } cases[] = {
      {"a stored parameter pointer (never used)",
       [&](std::vector<BYTE>& s) { put32(s, at.firstEvent + offsetof(OcxMemberEntry, params), 0x12345678); }, true},
      {"cut inside the ProgID", [](std::vector<BYTE>& s) { s.resize(6); }, false},
      {"cut inside the last property", [](std::vector<BYTE>& s) { s.pop_back(); }, false},
      {"cut after the events", [&](std::vector<BYTE>& s) { s.resize(at.firstEvent + 10); }, false},
      {"a ProgID length past the record", [&](std::vector<BYTE>& s) { put32(s, at.progIdLength, 1 << 20); }, false},
      {"a negative ProgID length", [&](std::vector<BYTE>& s) { put32(s, at.progIdLength, -4); }, false},
      {"a ProgID without terminator",
       [&](std::vector<BYTE>& s) { s[at.nameLength - 1] = 'x'; }, false},
      {"a name without terminator",
       [&](std::vector<BYTE>& s) { s[at.eventCount - sizeof(CLSID) - 1] = 'x'; }, false},
      {"more events than follow", [&](std::vector<BYTE>& s) { put16(s, at.eventCount, 0xFFFF); }, false},
      {"more parameters than follow", [&](std::vector<BYTE>& s) { put32(s, firstParamCount, 50); }, false},
      {"a parameter count whose entries would overflow",
       [&](std::vector<BYTE>& s) { put32(s, firstParamCount, 0x7FFFFFFF); }, false},
      {"a negative parameter count", [&](std::vector<BYTE>& s) { put32(s, firstParamCount, -1); }, false},
      {"more properties than follow", [&](std::vector<BYTE>& s) { put16(s, at.propertyCount, 3); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new copy for each case, so that damages do not add up.
    std::vector<BYTE> damaged = saved;
    c.damage(damaged);
    GuardedBuffer guarded(damaged);
    OcxControlDescription loaded;
    // Filled beforehand, so that the empty result below shows that a failed load clears the old
    // content and does not just add nothing.
    loaded.CopyDescription(description);
    EXPECT_EQ(loaded.LoadDescription(guarded.data(), static_cast<int>(damaged.size())), c.loads ? 1 : 0);
    if (c.loads) {
      // Only the case with the overwritten parameter pointer gets here. Its changed value must be
      // gone from the new saved form, which equals the undamaged one.
      EXPECT_EQ(loaded.SaveDescription(), saved);
      continue;
    }
    EXPECT_STREQ(loaded.GetName(), "");
    // None of the counts can be negative, so a sum of 0 means that all three are 0.
    EXPECT_EQ(loaded.GetEventCount() + loaded.GetMethodCount() + loaded.GetPropertyCount(), 0);
    EXPECT_TRUE(loaded.SaveDescription().empty());
  }
}

TEST_F(DescribedTestCtl, TextsInStoredEntriesEndInsideTheirFields) {
  std::vector<BYTE> saved = description.SaveDescription();
  const SavedLayout at = Layout(saved);
  // Fills name and doc together, two neighbouring fields of 256 bytes, leaving no terminator in
  // either.
  std::memset(&saved[at.firstEvent + offsetof(OcxMemberEntry, name)], 'n', 256 * 2);
  OcxControlDescription loaded;
  // Unlike a ProgID or control name without terminator, which refuses the whole record, an entry's
  // open text is accepted and cut.
  ASSERT_EQ(loaded.LoadDescription(saved.data(), static_cast<int>(saved.size())), 1);
  // The last of the 256 bytes becomes the terminator, which leaves 255 characters. Without it
  // strlen would run on from name into doc and beyond.
  EXPECT_EQ(std::strlen(loaded.GetEvent(0)->name), 255u);
  EXPECT_EQ(std::strlen(loaded.GetEvent(0)->doc), 255u);
}

TEST_F(DescribedTestCtl, CopiesAreDeepAndAnEmptySourceEmpties) {
  OcxControlDescription copy;
  copy.CopyDescription(description);
  EXPECT_EQ(copy.SaveDescription(), description.SaveDescription());
  OcxMemberEntry* foo = copy.FindMethod(3, INVOKE_FUNC);
  // If the copy shared the parameter array with its source, the 17 would show up in the source
  // below as well.
  foo->params[0].dataCode = 17;
  foo->flags = tolq::ax::kMemberChosen;
  EXPECT_EQ(description.FindMethod(3, INVOKE_FUNC)->params[0].dataCode, 0);
  EXPECT_EQ(description.FindMethod(3, INVOKE_FUNC)->flags, 0);

  OcxControlDescription empty;
  copy.CopyDescription(empty);
  EXPECT_STREQ(copy.GetName(), "");
  EXPECT_EQ(copy.GetMethodCount(), 0);
  // Filled again, since the copy from the empty description left nothing for ClearDescription to
  // remove.
  copy.CopyDescription(description);
  copy.ClearDescription();
  EXPECT_EQ(copy.GetEventCount() + copy.GetMethodCount() + copy.GetPropertyCount(), 0);
  EXPECT_TRUE(copy.SaveDescription().empty());
}

TEST(ControlDescription, AControlThatIsNotInstalledIsReported) {
  // {0C3B7D21-5A8E-4F61-9D2C-7E0B1A4F3C99}: registered nowhere.
  constexpr CLSID kNowhere = {0x0C3B7D21, 0x5A8E, 0x4F61, {0x9D, 0x2C, 0x7E, 0x0B, 0x1A, 0x4F, 0x3C, 0x99}};
  OcxControlDescription description;
  // Has to exist before the call below, whose message box it records.
  tolq::testing::MessageBoxCapture boxes;
  EXPECT_EQ(description.DescribeControl("Nirgends", "Tolq.Nirgends", kNowhere), 0);
  // One report, not several, and a guard for reading the first box.
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  // The text is the IDS_AXC_NOT_INSTALLED template with the display name given as first argument
  // in place of %s, not the ProgID.
  EXPECT_EQ(boxes.Boxes()[0].text, "Das Control Nirgends ist nicht installiert.");
  EXPECT_EQ(boxes.Boxes()[0].caption, "Tolq ActiveX-Container");
  EXPECT_EQ(description.GetMethodCount(), 0);
}

}  // namespace
