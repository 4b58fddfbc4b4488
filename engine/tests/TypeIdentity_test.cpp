// The type id of a diagram level: what makes two placed components the same component.
// Every level made has one; files, copies, sub-instances, replacement and placing a component
// file keep it; files written without one get the same id each time they are loaded.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "CopyBuffer.h"
#include "DiagramFile.h"
#include "DiagramImageBuilder.h"
#include "ElementFile.h"
#include "EngineFixture.h"
#include "FileContainer.h"

namespace tolq::engine::testing {
namespace {

// Value-initialised, so all its bytes are zero; a test that compares an id with it shows that an
// id was really handed out.
constexpr GUID kNoType{};

bool Same(const GUID& a, const GUID& b) { return IsEqualGUID(a, b) != FALSE; }

// The type id the engine hands out for a diagram number, as callers read it.
GUID TypeOf(EngineInstance& instance, int number) {
  // Zeroed first, so a call that writes nothing reads as kNoType and a comparison with a real id
  // fails instead of reading garbage.
  GUID type{};
  instance.GetComponentClsid(reinterpret_cast<DWORD*>(&type), number, KIND_DIAGRAM);
  return type;
}

// Lets unique_ptr give an instance back through Release, since it is reference counted and must
// not be deleted directly.
struct InstanceRelease {
  void operator()(EngineInstance* instance) const {
    if (instance)
      instance->Release();
  }
};
using Held = std::unique_ptr<EngineInstance, InstanceRelease>;

// Adds two things to the service fixture: component helpers, and a list of the files a test names
// so that TearDown can delete them.
class TypeIdentityTest : public ServiceTest {
 protected:
  void TearDown() override {
    // The copy buffer is reached through a static accessor and outlives the test. Emptying it
    // keeps one test's copied components out of the next one.
    CopyBuffer::Get().SetComponents(nullptr, {});
    for (const std::string& path : files_)
      std::remove(path.c_str());
    ServiceTest::TearDown();
  }

  // Notes the path before anything is written, so the file is removed even if the test stops
  // early. Removing a file that was never made merely fails. The path is returned by value because
  // a later push_back may move the strings in files_.
  std::string File(const char* name) {
    files_.push_back(TempPath(name));
    return files_.back();
  }

  // A component in the top level holding a recorder; its element id.
  int AddFilledComponent() {
    const int c = AddComponent();
    Diagram& inner = *instance->top().Find(c)->inner;
    int r = 0;
    // EXPECT rather than ASSERT, because a fatal gtest assertion needs a function returning void
    // and this one returns the id.
    EXPECT_EQ(instance->AddElement(inner, testlib::CLSID_RecordingLibrary, testlib::kRecorder, &r, nullptr),
              ENGINE_OK);
    return c;
  }

  // The element id must name a component of the top level: both the lookup result and its inner
  // diagram are dereferenced unchecked.
  const Diagram& InnerOf(Instance& in, int elementId) { return *in.top().Find(elementId)->inner; }

  std::vector<std::string> files_;
};

TEST_F(TypeIdentityTest, EveryLevelMadeIsATypeOfItsOwn) {
  AddEditor();
  const int a = AddComponent();
  const int b = AddComponent();
  const GUID top = instance->top().typeId;
  const GUID first = InnerOf(*instance, a).typeId;
  const GUID second = InnerOf(*instance, b).typeId;
  EXPECT_FALSE(Same(top, kNoType));
  EXPECT_FALSE(Same(first, kNoType));
  EXPECT_FALSE(Same(first, second));
  EXPECT_FALSE(Same(first, top));
  // The engine call takes the level's diagram number, not the element id, and must agree with the
  // field read directly.
  EXPECT_TRUE(Same(TypeOf(*instance, InnerOf(*instance, a).number), first));

  EngineInstance* made = nullptr;
  ASSERT_EQ(service->NewDiagram("neu.wvr", &made), ENGINE_OK);
  Held other(made);
  // Number 1 is the top level of an instance, here and in the tests below.
  EXPECT_FALSE(Same(TypeOf(*other, 1), kNoType));
  EXPECT_FALSE(Same(TypeOf(*other, 1), top));
}

// Each way a component reaches another place or instance, and the level that must carry the
// original's type id afterwards.
TEST_F(TypeIdentityTest, SavesCopiesAndPlacementsKeepTheType) {
  AddEditor();
  const int c = AddFilledComponent();
  const GUID componentType = InnerOf(*instance, c).typeId;
  const GUID topType = instance->top().typeId;

  const std::string saved = File("tolq_type_saved.wvr");
  ASSERT_EQ(instance->Save(saved.c_str()), ENGINE_OK);
  Instance* loaded = nullptr;
  ASSERT_EQ(LoadDiagramFile(saved.c_str(), KeyCheck::kIgnoreKey, &loaded), ENGINE_OK);
  // Owns the reopened instance for the rest of the test; the first two cases read it through the
  // raw pointer.
  Held reopened(loaded);

  // Each route is a function and runs only in the loop below, so its own failures are reported
  // under the case's name.
  struct Case {
    const char* what;
    GUID expected;
    std::function<GUID()> carry;
  } cases[] = {
      {"saved and reopened: the top", topType, [&] { return loaded->top().typeId; }},
      {"saved and reopened: the component", componentType, [&] { return InnerOf(*loaded, c).typeId; }},
      {"opened as a sub-instance", componentType,
       [&] {
         EngineInstance* sub = nullptr;
         EXPECT_EQ(instance->OpenSubInstance(c, "sub.wvr", &sub), ENGINE_OK);
         // Releases the sub-instance when the lambda ends, which is after the return expression
         // has read its type id.
         Held hold(sub);
         // Inside the sub-instance the component is the top level, so it is read as number 1
         // whatever number it has in the parent. A failed open gives kNoType, and the comparison
         // then fails.
         return sub ? TypeOf(*sub, 1) : kNoType;
       }},
      {"written as a component file", topType,
       [&] {
         EngineInstance* file = nullptr;
         // The whole diagram is written as a component, so the top level's type is expected here
         // and not the inner component's.
         EXPECT_EQ(instance->CreateComponentFile(File("tolq_type_component.wvr").c_str(), &file), ENGINE_OK);
         Held hold(file);
         return file ? TypeOf(*file, 1) : kNoType;
       }},
      {"copied and pasted", componentType,
       [&] {
         EngineInstance* copy = nullptr;
         int copied = 0;
         EXPECT_EQ(instance->CopyComponents(&c, 1, "", &copy, &copied), ENGINE_OK);
         Held hold(copy);
         // The id that CopyComponents reported for the copy is selected here, before
         // InsertComponent, which is given no source of its own.
         copy->SetCopyComponents(&copied, 1);
         int d[16] = {};
         // The second argument points into the same array, so d[1] holds the diagram number of the
         // pasted component afterwards.
         EXPECT_EQ(instance->InsertComponent(d, &d[1]), ENGINE_OK);
         return TypeOf(*instance, d[1]);
       }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    EXPECT_TRUE(Same(k.carry(), k.expected));
  }
}

TEST_F(TypeIdentityTest, AComponentFilePlacedTwiceIsOneTypeAndReplacementKeepsIt) {
  AddEditor();
  AddFilledComponent();
  EngineInstance* sub = nullptr;
  ASSERT_EQ(instance->OpenSubInstance(0, "", &sub), ENGINE_OK);
  Held file(sub);
  const std::string path = File("tolq_type_placed.wvr");
  ASSERT_EQ(file->Save(path.c_str()), ENGINE_OK);
  const GUID fileType = TypeOf(*file, 1);

  EngineInstance* made = nullptr;
  ASSERT_EQ(service->NewDiagram("ziel.wvr", &made), ENGINE_OK);
  Held target(made);
  // LoadElementFile and FindComponent are called on the concrete class, so this relies on the
  // service creating Instance objects.
  auto& into = *static_cast<Instance*>(made);
  int first[16] = {};
  int second[16] = {};
  int firstNumber = 0;
  int secondNumber = 0;
  ASSERT_EQ(into.LoadElementFile(path.c_str(), first, &firstNumber), ENGINE_OK);
  ASSERT_EQ(into.LoadElementFile(path.c_str(), second, &secondNumber), ENGINE_OK);
  ASSERT_NE(firstNumber, secondNumber);  // each placement has a record of its own ...
  EXPECT_TRUE(Same(TypeOf(into, firstNumber), fileType));  // ... and both are the file's type
  EXPECT_TRUE(Same(TypeOf(into, secondNumber), fileType));
  // Two records now share the type, and the lookup by type answers with the earlier one.
  EXPECT_EQ(into.FindComponent(&fileType), firstNumber);

  // An edited copy of one placement written into the other keeps the type.
  EngineInstance* opened = nullptr;
  ASSERT_EQ(into.OpenSubInstance(first[0], "", &opened), ENGINE_OK);
  Held edited(opened);
  // Gives the opened copy a pin that the placed component lacks, so the replacement carries a real
  // difference.
  static_cast<Instance*>(opened)->AddBoundaryPin(static_cast<Instance*>(opened)->top(), true, FORMAT_INTEGER);
  // PrepareNestedReplacement below is given no source instance, so the edited one has to be
  // prepared before it.
  opened->PrepareSource();
  int d[16] = {};
  int count = 0;
  // A path of one element id: the second placement, directly in the top level.
  int path2[] = {second[0]};
  ASSERT_EQ(into.PrepareNestedReplacement(d, path2, 1, &count, nullptr, nullptr), ENGINE_OK);
  EXPECT_TRUE(Same(TypeOf(into, d[1]), fileType));
}

// A file written before levels carried a type id: a top level and one component, both with
// the all-zero id.
std::vector<std::uint8_t> UntypedImage() {
  ChunkWriter out(0, "");
  BeginLevel(out, 1, 3);
  WriteElement(out, 1, 1, testlib::CLSID_RecordingLibrary, testlib::kRecorder);
  BeginComponent(out, 2, 2);
  // This level has number 2, which is how the load test asks for the component's id.
  BeginLevel(out, 2, 2);
  WriteElement(out, 1, 2, testlib::CLSID_RecordingLibrary, testlib::kRecorder);
  return out.Finish();
}

TEST_F(TypeIdentityTest, FilesWithoutTypeIdsGetTheSameIdsAtEveryLoad) {
  const std::vector<std::uint8_t> image = UntypedImage();
  const std::string path = File("tolq_type_old.wvr");
  const std::string elsewhere = File("tolq_type_old_copy.wvr");
  // The same bytes go under two names, to tell apart what depends on the content and what depends
  // on the path.
  for (const std::string& target : {path, elsewhere}) {
    FILE* f = std::fopen(target.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(image.data(), 1, image.size(), f);
    std::fclose(f);
  }
  auto load = [](const std::string& from) {
    Instance* loaded = nullptr;
    EXPECT_EQ(LoadDiagramFile(from.c_str(), KeyCheck::kIgnoreKey, &loaded), ENGINE_OK);
    // After a failed load this is empty, and the ASSERT on all three instances stops the test
    // before any is used.
    return Held(loaded);
  };
  Held once = load(path);
  Held again = load(path);
  Held other = load(elsewhere);
  ASSERT_TRUE(once && again && other);
  const GUID top = TypeOf(*once, 1);
  const GUID inner = TypeOf(*once, 2);
  EXPECT_FALSE(Same(top, kNoType));
  EXPECT_FALSE(Same(inner, kNoType));
  EXPECT_FALSE(Same(top, inner));
  EXPECT_TRUE(Same(TypeOf(*again, 1), top));
  EXPECT_TRUE(Same(TypeOf(*again, 2), inner));
  // The bytes are identical and only the path differs, so a top level's id does not come from the
  // content alone.
  EXPECT_FALSE(Same(TypeOf(*other, 1), top));
  EXPECT_EQ(once->IsModified(), 0);  // getting the id is no change of the diagram

  // Placed twice, the old file is one type; saved, it keeps the ids it got.
  int d[16] = {};
  int firstNumber = 0;
  int secondNumber = 0;
  // The array is reused and overwritten by the second call; only the two diagram numbers matter
  // here.
  ASSERT_EQ(instance->LoadElementFile(path.c_str(), d, &firstNumber), ENGINE_OK);
  ASSERT_EQ(instance->LoadElementFile(path.c_str(), d, &secondNumber), ENGINE_OK);
  EXPECT_TRUE(Same(TypeOf(*instance, firstNumber), top));
  EXPECT_TRUE(Same(TypeOf(*instance, secondNumber), top));
  const std::string resaved = File("tolq_type_resaved.wvr");
  // Saved under a third name on purpose: if the ids were not stored in the file, the reload would
  // derive another top id from the new path.
  ASSERT_EQ(once->Save(resaved.c_str()), ENGINE_OK);
  Held reopened = load(resaved);
  ASSERT_TRUE(reopened);
  EXPECT_TRUE(Same(TypeOf(*reopened, 1), top));
  EXPECT_TRUE(Same(TypeOf(*reopened, 2), inner));
}

TEST_F(TypeIdentityTest, ADiagramStampedAsNewLeavesItsTemplatesType) {
  AddEditor();
  const int c = AddComponent();
  const GUID templateType = instance->top().typeId;
  const GUID componentType = InnerOf(*instance, c).typeId;
  // Clears the modified state left by adding the component, so the last check speaks for the
  // stamping alone.
  instance->MarkSaved();
  // All fields are null except the company set next.
  const char* texts[VENDOR_FIELD_COUNT] = {};
  texts[VENDOR_COMPANY] = "Hersteller";
  instance->StampVendorData(texts);
  EXPECT_FALSE(Same(instance->top().typeId, templateType));
  EXPECT_FALSE(Same(instance->top().typeId, kNoType));
  // Only the top level gets a new id; the component inside stays the type it was.
  EXPECT_TRUE(Same(InnerOf(*instance, c).typeId, componentType));
  EXPECT_EQ(instance->IsModified(), 0);
}

TEST_F(EngineTest, ElementFilesOfOneDescriptionHaveOneTypeInEveryBuild) {
  const std::string library = "library {6F0D7A53-2C41-4C8E-9E0B-5A1D2E7C9B31}\n";
  // Takes a description the whole way: parsed, made into a file image, loaded from memory, and its
  // top level's id read.
  auto typeOf = [&](const std::string& lines) {
    ElementDescription d;
    EXPECT_EQ(ParseElementDescription(lines + library, &d, nullptr), 0);
    std::vector<std::uint8_t> image;
    EXPECT_EQ(MakeElementFileImage(d, &image), ENGINE_OK);
    Instance* loaded = nullptr;
    EXPECT_EQ(LoadDiagramImage(image, "x.gec", KeyCheck::kIgnoreKey, &loaded), ENGINE_OK);
    Held hold(loaded);
    return loaded ? loaded->top().typeId : kNoType;
  };
  const GUID first = typeOf("name Rechner\ntype 2\n");
  EXPECT_FALSE(Same(first, kNoType));
  // A second, separate build of the same text gives the same id, so nothing random goes into it.
  // The next two checks change only the type and only the name, and each gives another id.
  EXPECT_TRUE(Same(typeOf("name Rechner\ntype 2\n"), first));
  EXPECT_FALSE(Same(typeOf("name Rechner\ntype 3\n"), first));
  EXPECT_FALSE(Same(typeOf("name Z\xC3\xA4hler\ntype 2\n"), first));
}

}  // namespace
}  // namespace tolq::engine::testing
