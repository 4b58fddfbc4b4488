// The document's data types registered as pin formats with a real engine instance: members'
// types first, the descriptor's flags and member values, the ids kept as the types' stored ids.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DllDesc.h"
#include "DllDescFile.h"
#include "MemorySettings.h"
#include "engine/src/FormatCatalog.h"
#include "testing/framework/CostRatio.h"
#include "testing/framework/TestDiagram.h"
#include "designer/program/SymbolFormats.h"

namespace {

namespace dsg = tolq::designer;

constexpr std::int32_t kInteger = 3;
constexpr std::int32_t kFloat = 2;

// The reader refuses what the engine would refuse to register.
static_assert(dsg::kMaxTypeNesting == tolq::engine::FormatCatalog::kMaxNesting);

struct FormatDocument {
  MemorySettings settings;
  dsg::CDllDesc doc{&settings};
  FormatDocument() { EXPECT_TRUE(doc.Init("Lib", "C:\\Lib_SRC")); }

  dsg::CTypDesc* AddType(const char* name, std::uint32_t flags, std::vector<std::int32_t> members,
                         const char* comment = "") {
    dsg::CTypDesc* type = doc.NewType(doc.NextTypeId());
    type->typeName = name;
    type->comment = comment;
    type->formatFlags = flags;
    std::int32_t number = 0;
    for (std::int32_t member : members) {
      type->members.Append(new dsg::CTypMemberDesc(number, member, "m" + std::to_string(number), ""));
      ++number;
    }
    return type;
  }
};

TEST(SymbolFormats, DescriptorsTakeTheFlagsNameAndMemberValues) {
  FormatDocument f;
  dsg::CTypDesc* point = f.AddType("Punkt", dsg::kNewUserTypeFormat, {kInteger, kFloat});
  dsg::CTypDesc* colour = f.AddType("Farbe", dsg::kNewUserTypeFormat | dsg::kFormatEnum, {0, 5, -7}, "Farbwahl");
  FormatDescB descriptor{};
  std::vector<int> members;

  ASSERT_TRUE(dsg::BuildFormatDescriptor(f.doc, *point, &descriptor, &members));
  EXPECT_STREQ(descriptor.name, "Punkt") << "the type name without a comment";
  EXPECT_EQ(descriptor.flags, 0x3D) << "0x3F without the input bit";
  EXPECT_EQ(descriptor.memberCount, 2);
  EXPECT_EQ(members, (std::vector<int>{kInteger, kFloat})) << "standard types keep their ids";
  EXPECT_EQ(descriptor.members, members.data());

  ASSERT_TRUE(dsg::BuildFormatDescriptor(f.doc, *colour, &descriptor, &members));
  EXPECT_STREQ(descriptor.name, "Farbwahl") << "the comment when there is one";
  EXPECT_EQ(descriptor.flags, 0x103D);
  EXPECT_EQ(members, (std::vector<int>{0, 5, -7})) << "an enumeration's values";

  // High bits stay, the low ones are set; a long name is cut to 63 characters.
  dsg::CTypDesc* array = f.AddType(std::string(80, 'A').c_str(), dsg::kFormatArray | dsg::kFormatInput, {});
  ASSERT_TRUE(dsg::BuildFormatDescriptor(f.doc, *array, &descriptor, &members));
  EXPECT_EQ(std::string(descriptor.name), std::string(63, 'A'));
  EXPECT_EQ(descriptor.flags, static_cast<int>(dsg::kFormatArray | 0x3C));
  EXPECT_EQ(descriptor.members, nullptr);
}

TEST(SymbolFormats, TypesRegisterWithTheEngineMembersFirst) {
  tolq::testing::TestDiagram diagram("formats.wvr");
  ASSERT_TRUE(diagram.ok());
  FormatDocument f;
  // The outer type comes first in the list: its member type is registered before it.
  dsg::CTypDesc* line = f.AddType("Linie", dsg::kNewUserTypeFormat, {});
  dsg::CTypDesc* point = f.AddType("Punkt", dsg::kNewUserTypeFormat, {kInteger, kInteger});
  line->members.Append(new dsg::CTypMemberDesc(0, point->id, "von", ""));
  line->members.Append(new dsg::CTypMemberDesc(1, point->id, "bis", ""));

  ASSERT_TRUE(dsg::RegisterDocumentFormats(*diagram.get(), f.doc));
  EXPECT_GE(point->storedId, FORMAT_USER_FIRST);
  EXPECT_GE(line->storedId, FORMAT_USER_FIRST);
  EXPECT_NE(point->storedId, line->storedId);
  ASSERT_NE(diagram->GetFormatName(point->storedId), nullptr);
  EXPECT_STREQ(diagram->GetFormatName(point->storedId), "Punkt");
  const FormatDescA* lineFormat = diagram->GetFormatDescription(line->storedId);
  ASSERT_NE(lineFormat, nullptr);
  for (const dsg::CTypDesc* type : f.doc.types.As<dsg::CTypDesc>())
    EXPECT_EQ(type->stateFlags & dsg::kTypeRegistered, 0u) << type->typeName << ": the pass's marks are cleared";

  // Registered again (a second binding): the same ids.
  const std::int32_t pointId = point->storedId, lineId = line->storedId;
  ASSERT_TRUE(dsg::RegisterDocumentFormats(*diagram.get(), f.doc));
  EXPECT_EQ(point->storedId, pointId);
  EXPECT_EQ(line->storedId, lineId);
}

TEST(SymbolFormats, AMissingOrSelfContainedMemberTypeFails) {
  tolq::testing::TestDiagram diagram("formats.wvr");
  ASSERT_TRUE(diagram.ok());
  {
    FormatDocument f;
    f.AddType("Kaputt", dsg::kNewUserTypeFormat, {9999});
    EXPECT_FALSE(dsg::RegisterDocumentFormats(*diagram.get(), f.doc));
  }
  {
    FormatDocument f;
    dsg::CTypDesc* a = f.AddType("A", dsg::kNewUserTypeFormat, {});
    dsg::CTypDesc* b = f.AddType("B", dsg::kNewUserTypeFormat, {a->id});
    a->members.Append(new dsg::CTypMemberDesc(0, b->id, "b", ""));
    EXPECT_FALSE(dsg::RegisterDocumentFormats(*diagram.get(), f.doc)) << "a damaged document: no endless recursion";
  }
}

// Types in chains, each type's only member the next one of its chain (the last an Integer):
// `count` types in chains of `length`, the outermost type of each chain first in the list.
void AddTypeChains(dsg::CDllDesc& doc, int count, int length) {
  const std::int32_t first = doc.NextTypeId();
  for (int i = 0; i < count; ++i) {
    dsg::CTypDesc* type = doc.NewType(first + i);
    type->typeName = "T" + std::to_string(i);
    type->formatFlags = dsg::kNewUserTypeFormat;
    const bool last = (i + 1) % length == 0 || i + 1 == count;
    type->members.Append(new dsg::CTypMemberDesc(0, last ? kInteger : first + i + 1, "m", ""));
  }
}

// A chain as deep as the engine takes registers; a deeper one (which no document read from a
// file holds) fails where the engine refuses, without a call per level: twenty thousand levels
// would overflow the stack.
TEST(SymbolFormats, ChainsOfTypesRegisterWithoutRecursion) {
  tolq::testing::TestDiagram diagram("formats.wvr");
  ASSERT_TRUE(diagram.ok());
  {
    FormatDocument f;
    AddTypeChains(f.doc, dsg::kMaxTypeNesting, dsg::kMaxTypeNesting);
    ASSERT_TRUE(dsg::RegisterDocumentFormats(*diagram.get(), f.doc));
    const auto* outer = static_cast<dsg::CTypDesc*>(f.doc.types.First());
    for (; outer && outer->id <= dsg::kLastStandardFormatId;)
      outer = static_cast<dsg::CTypDesc*>(f.doc.types.Next(outer));
    ASSERT_NE(outer, nullptr);
    EXPECT_GE(outer->storedId, FORMAT_USER_FIRST);
  }
  FormatDocument f;
  AddTypeChains(f.doc, 20000, 20000);
  EXPECT_FALSE(dsg::RegisterDocumentFormats(*diagram.get(), f.doc));
  for (const dsg::CTypDesc* type : f.doc.types.As<dsg::CTypDesc>())
    EXPECT_EQ(type->stateFlags & dsg::kTypeRegistered, 0u) << type->typeName << ": the pass's marks are cleared";
}

// What opening a document and its first symbol does with its types (the internal-format check
// and the registration) costs about ten times as much for ten times the types, chains of them
// among them (a walk through each type's members with a search of the type list at each step
// would make it a hundred times and more).
TEST(SymbolFormats, ManyTypesAreCheckedAndRegisteredInLinearTime) {
  tolq::testing::TestDiagram diagram("formats.wvr");
  ASSERT_TRUE(diagram.ok());
  constexpr int kChain = 32;
  FormatDocument few, many;
  AddTypeChains(few.doc, 1000, kChain);
  AddTypeChains(many.doc, 10000, kChain);
  auto open = [&](dsg::CDllDesc& doc) {
    EXPECT_FALSE(doc.UsesInternalFormats());
    EXPECT_TRUE(dsg::RegisterDocumentFormats(*diagram.get(), doc));
  };
  constexpr double kMostRatio = 30.0;
  const double ratio = tolq::testing::CostRatio(kMostRatio, [&] { open(few.doc); }, [&] { open(many.doc); });
  RecordProperty("cost_ratio", std::to_string(ratio));
  EXPECT_LT(ratio, kMostRatio);
}

}  // namespace
