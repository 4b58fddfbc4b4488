// The document's data types registered as pin formats with a real engine instance: members'
// types first, the descriptor's flags and member values, the ids kept as the types' stored ids.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DllDesc.h"
#include "MemorySettings.h"
#include "framework/testing/TestDiagram.h"
#include "designer/program/SymbolFormats.h"

namespace {

namespace dsg = tolq::designer;

constexpr std::int32_t kInteger = 3;
constexpr std::int32_t kFloat = 2;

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

}  // namespace
