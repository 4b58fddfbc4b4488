// Elements a generation made travel with their container through the copy buffer: the pasted
// container's next commit removes the copies of the first commit's elements and leaves the
// user's, in the same instance and in another one; the source keeps its own marks. And the
// wires of a pin the generation deleted.
#include <gtest/gtest.h>

#include <vector>

#include "EngineFixture.h"
#include "Generation.h"

namespace tolq::engine::testing {
namespace {

class GeneratedCopy : public EngineTest {
 protected:
  // A top-level container holding the user's element and two elements of a first commit.
  struct Container {
    int id = 0;
    int user = 0;
    std::vector<int> made;
  };
  Container MakeContainer() {
    Container c;
    c.id = AddComponent();
    EXPECT_EQ(instance->EnterElement(c.id), ENGINE_OK);
    c.user = AddRecorder();
    c.made = {AddRecorder(), AddRecorder()};
    for (int id : c.made)
      Generations::Get().MarkGenerated(instance->GetId(), instance->cursor().number, id);
    EXPECT_EQ(instance->LeaveElement(), ENGINE_OK);
    return c;
  }
  // Copies the container into the copy buffer and pastes it into `target`; the pasted id.
  int CopyAndPaste(int container, Instance& target) {
    EngineInstance* copy = nullptr;
    int copied = 0;
    EXPECT_EQ(instance->CopyComponents(&container, 1, "", &copy, &copied), ENGINE_OK);
    if (!copy)
      return 0;
    copy->SetCopyComponents(&copied, 1);
    copy->Release();  // the buffer holds its own reference
    const int entry = 0;
    int pasted = 0, identity = 0;
    target.InsertCopies(&pasted, &identity, &entry, 1);
    return pasted;
  }
  static Diagram& Inner(Instance& in, int container) { return *in.top().Find(container)->inner; }
  static bool Marked(Instance& in, int container, int element) {
    return Generations::Get().IsGenerated(in.GetId(), Inner(in, container).number, element);
  }
  // A commit that makes nothing, on `container` of `in`.
  static void Regenerate(Instance& in, int container) {
    int handle = 0;
    ASSERT_EQ(Generations::Get().Begin(in.GetId(), container, &handle), S_OK);
    ASSERT_EQ(Generations::Get().Commit(handle), S_OK);
  }
};

TEST_F(GeneratedCopy, PastedContainerRegeneratesWithoutTheFirstCommitsElements) {
  Instance* other = Instance::Create("andere.wvr");
  ASSERT_NE(other, nullptr);
  struct Target {
    const char* name;
    Instance* in;
  };
  for (const Target& t : {Target{"same instance", instance}, Target{"another instance", other}}) {
    SCOPED_TRACE(t.name);
    const Container source = MakeContainer();
    const int pasted = CopyAndPaste(source.id, *t.in);
    ASSERT_NE(pasted, 0);
    ASSERT_NE(pasted, t.in == instance ? source.id : 0);
    for (int id : source.made) {
      ASSERT_NE(Inner(*t.in, pasted).Find(id), nullptr) << id;
      EXPECT_TRUE(Marked(*t.in, pasted, id)) << id;
    }
    EXPECT_FALSE(Marked(*t.in, pasted, source.user));

    Regenerate(*t.in, pasted);
    for (int id : source.made) {
      EXPECT_EQ(Inner(*t.in, pasted).Find(id), nullptr) << id;
      EXPECT_FALSE(Marked(*t.in, pasted, id)) << id;
    }
    EXPECT_NE(Inner(*t.in, pasted).Find(source.user), nullptr);
    // The source still holds its elements, still marked.
    for (int id : source.made) {
      EXPECT_NE(Inner(*instance, source.id).Find(id), nullptr) << id;
      EXPECT_TRUE(Marked(*instance, source.id, id)) << id;
    }
  }
  other->Release();
}

// A container made by hand (no marks) is pasted without marks: its next commit removes none
// of its elements.
TEST_F(GeneratedCopy, UnmarkedElementsStayUnmarkedInThePaste) {
  const int container = AddComponent();
  ASSERT_EQ(instance->EnterElement(container), ENGINE_OK);
  const int user[] = {AddRecorder(), AddRecorder()};
  ASSERT_EQ(instance->LeaveElement(), ENGINE_OK);
  const int pasted = CopyAndPaste(container, *instance);
  ASSERT_NE(pasted, 0);
  Regenerate(*instance, pasted);
  for (int id : user)
    EXPECT_NE(Inner(*instance, pasted).Find(id), nullptr) << id;
}

}  // namespace
}  // namespace tolq::engine::testing

namespace tolq::engine::testing {
namespace {

// A generation that deletes a boundary pin wires the inside anew, also where a new pin of the
// same format takes the deleted one's place: the old inside wire goes, the wire outside stays.
// A pin the generation keeps keeps its inside wire.
TEST_F(EngineTest, ADeletedPinLosesItsInsideWiresAndKeepsTheOutsideOnes) {
  for (const bool deleted : {true, false}) {
    SCOPED_TRACE(deleted ? "deleted and added again" : "kept");
    const int container = AddComponent();
    Diagram& inner = *instance->top().Find(container)->inner;
    const int pin = instance->AddBoundaryPin(inner, false, FORMAT_INTEGER);
    const int outside = AddRecorder();
    ASSERT_EQ(instance->AddWire(instance->top(), outside, testlib::kValueOutput, container, pin, nullptr), ENGINE_OK);
    ASSERT_EQ(instance->EnterElement(container), ENGINE_OK);
    const int inside = AddRecorder();
    ASSERT_EQ(instance->AddWire(inner, 0, pin, inside, testlib::kValueInput, nullptr), ENGINE_OK);
    ASSERT_EQ(instance->LeaveElement(), ENGINE_OK);

    int handle = 0;
    ASSERT_EQ(Generations::Get().Begin(instance->GetId(), container, &handle), S_OK);
    if (deleted) {
      Transaction* t = Generations::Get().Find(handle);
      ASSERT_TRUE(t->DeletePin(true, 1));
      PendingPin fresh;
      fresh.format = FORMAT_INTEGER;
      t->pins(true).push_back(fresh);
    }
    ASSERT_EQ(Generations::Get().Commit(handle), S_OK);

    EXPECT_EQ(instance->GetConnectionInfo(outside, testlib::kValueOutput, container, pin, nullptr), ENGINE_OK);
    ASSERT_EQ(instance->EnterElement(container), ENGINE_OK);
    EXPECT_EQ(instance->GetConnectionInfo(0, pin, inside, testlib::kValueInput, nullptr) == ENGINE_OK, !deleted);
    ASSERT_EQ(instance->LeaveElement(), ENGINE_OK);
  }
}

}  // namespace
}  // namespace tolq::engine::testing
