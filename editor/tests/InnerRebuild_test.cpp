// The steps of a component rebuilding its inside, against a recording engine instance: the
// levels that lead to a component of a sub-diagram, and the level cursor moved there for the
// copy and back.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "testing/framework/FakeEngine.h"
#include "InnerRebuild.h"

namespace {

using tolq::editor::EnclosingLevels;
using tolq::editor::OpenInnerCopy;
using tolq::testing::FakeEngineInstance;

TEST(InnerRebuild, TheLevelsOfAComponentAreItsElementsPathWithoutBothOwnIds) {
  struct Case {
    std::vector<int> path;  // zero-terminated
    std::vector<int> levels;
  } cases[] = {
      {{7, 2, 0}, {}},          // a component of the top level
      {{4, 7, 2, 0}, {4}},      // in a sub-diagram
      {{4, 9, 7, 2, 0}, {4, 9}},
      {{2, 0}, {}},             // shorter than a component's element
      {{0}, {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(EnclosingLevels(c.path.data()), c.levels) << c.path.size();
  EXPECT_TRUE(EnclosingLevels(nullptr).empty());
}

TEST(InnerRebuild, TheCopyIsOpenedInTheComponentsLevelAndTheCursorComesBack) {
  constexpr int kComponent = 7;
  constexpr int kRefused = 1;
  enum Call { kEnter, kLeave, kOpen };
  struct Case {
    const char* what;
    std::vector<int> levels;
    int refusedLevel;  // EnterElement answers kRefused for it; 0: none
    std::vector<std::pair<Call, int>> calls;
  } cases[] = {
      {"top level", {}, 0, {{kOpen, kComponent}}},
      {"two levels down", {4, 9}, 0, {{kEnter, 4}, {kEnter, 9}, {kOpen, kComponent}, {kLeave, 0}, {kLeave, 0}}},
      {"a level that cannot be entered", {4, 9}, 9, {{kEnter, 4}, {kEnter, 9}, {kLeave, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeEngineInstance diagram;
    diagram.SetHandler(FakeEngineInstance::kEnterElement, [&c](const tolq::testing::FakeCall& call) {
      return call.Arg<int>(0) == c.refusedLevel ? kRefused : 0;
    });
    EXPECT_EQ(OpenInnerCopy(&diagram, c.levels, kComponent), nullptr) << "the fake opens no copy";
    std::vector<std::pair<Call, int>> calls;
    for (const tolq::testing::FakeCall& call : diagram.Calls()) {
      if (call.slot == FakeEngineInstance::kEnterElement)
        calls.push_back({kEnter, call.Arg<int>(0)});
      else if (call.slot == FakeEngineInstance::kLeaveElement)
        calls.push_back({kLeave, 0});
      else if (call.slot == FakeEngineInstance::kOpenSubInstance)
        calls.push_back({kOpen, call.Arg<int>(0)});
    }
    EXPECT_EQ(calls, c.calls);
  }
}

}  // namespace
