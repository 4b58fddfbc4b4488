// The library the designer generated and the build machine linked (designer_generated_library_link)
// is a working component library: registered through its own DllRegisterServer under the
// project GUID, found there by the real engine, and its counter element answers a value
// delivered to "IN_Wert" with the value plus one on "OUT_Summe", as the developer's code says.
// The counter's component file, written by the designer's own writer, works as a component:
// placed in a diagram, a value on its input "Wert" reaches the counter and the sum leaves on
// its output "Summe".
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "CounterInEngine.h"
#include "DesignerFrameFixture.h"
#include "GeneratorFixtures.h"
#include "testing/framework/InProcessEngine.h"
#include "engine/src/Instance.h"
#include "testing/framework/recording/RecorderWiring.h"
#include "testing/framework/recording/RecordingLibrary.h"
#include "testing/framework/Registration.h"
#include "testing/framework/RegistrationExports.h"
#include "testing/framework/RegistryKeyAside.h"
#include "testing/framework/TempFolder.h"
#include "UserClasses.h"
#include "activex/serverbase/ServerRegistration.h"
#include "designer/DesignerRes.h"
#include "designer/compile/ComponentFiles.h"

namespace {

using generator_fixtures::kCounterClass;
using generator_fixtures::NumberSink;
using generator_fixtures::PassingSource;
using generator_fixtures::PlacedCounterSums;
using tolq::engine::Instance;

// The project GUID of the generated library (the generator tests' library "Demo").
constexpr GUID kProjectGuid = {0x1a2b3c4d, 0x5e6f, 0x7a8b, {0x9c, 0x0d, 0x1e, 0x2f, 0x3a, 0x4b, 0x5c, 0x6d}};
// The counter element's pins: a plain element's own inputs follow the reset and
// standard-message inputs, its own outputs the standard-message output.
constexpr int kWertInput = 2;
constexpr int kSummeOutput = 1;

// The generated library registered through its own export for the life of the holder (the
// class key of the prefix put aside and back), and unregistered again.
class RegisteredLibrary {
 public:
  RegisteredLibrary() {
    EXPECT_EQ(tolq::testing::CallRegistrationExport(path_, "DllRegisterServer"), S_OK) << path_;
    std::string registered;
    EXPECT_TRUE(tolq::ax::ReadClassesRootDefault(key_ + "\\InprocServer32", &registered));
    registered_ = _stricmp(registered.c_str(), path_.c_str()) == 0;
    EXPECT_TRUE(registered_) << registered;
  }
  ~RegisteredLibrary() { EXPECT_EQ(tolq::testing::CallRegistrationExport(path_, "DllUnregisterServer"), S_OK); }
  RegisteredLibrary(const RegisteredLibrary&) = delete;
  RegisteredLibrary& operator=(const RegisteredLibrary&) = delete;

  bool registered() const { return registered_; }

 private:
  const std::string key_ = tolq::testing::ClassKey(kProjectGuid);
  tolq::testing::RegistryKeyAside aside_{HKEY_CLASSES_ROOT, key_};
  const std::string path_ = generator_fixtures::WindowsPath(TOLQ_GENERATED_LIBRARY_DLL);
  bool registered_ = false;
};

TEST(GeneratedLibraryRun, TheRegisteredCounterAnswersTheValuePlusOne) {
  RegisteredLibrary library;
  ASSERT_TRUE(library.registered());
  tolq::testing::StartEngineWithRegisteredLibraries();
  tolq::engine::InstanceHold instance(Instance::Create("zaehler.wvr"));
  ASSERT_NE(instance, nullptr);
  int counter = 0;
  ASSERT_EQ(instance->AddElement(instance->top(), kProjectGuid, kCounterClass, &counter, nullptr), ENGINE_OK);
  std::vector<int> sums;
  const int sink = NumberSink(*instance, &sums);
  const int source = PassingSource(*instance);
  EXPECT_EQ(instance->AddWire(instance->top(), source, tolq::testlib::kValueOutput, counter, kWertInput, nullptr),
            ENGINE_OK);
  EXPECT_EQ(instance->AddWire(instance->top(), counter, kSummeOutput, sink, tolq::testlib::kValueInput, nullptr),
            ENGINE_OK);
  int seven = 7;
  tolq::testlib::Feed(*instance, source, &seven, sizeof seven);
  EXPECT_EQ(sums, std::vector<int>{8});
}

// The designer's frame on the engine of this process, which finds the generated library as
// it is registered.
class DesignedCounterRun : public DesignerFrameFixture {
 protected:
  static void SetUpTestSuite() {
    tolq::testing::StartEngineWithRegisteredLibraries();
    DesignerFrameFixture::SetUpTestSuite();
  }
};

TEST_F(DesignedCounterRun, ItsComponentFilePlacedInADiagramAnswersTheValuePlusOne) {
  RegisteredLibrary library;
  ASSERT_TRUE(library.registered());
  SendMessageA(frame_, WM_COMMAND, MAKEWPARAM(IDC_DSG_NEW, 0), 0);
  ASSERT_NE(tolq::designer::Designer().document, nullptr);
  tolq::designer::CDllDesc& doc = *tolq::designer::Designer().document;
  doc.projectGuid = kProjectGuid;
  tolq::testing::TempFolder folder{"modan"};
  doc.SetFolder(tolq::designer::CDllDesc::Folder::kComponent, folder.Path());
  // The generated counter is a plain element (no views), with the class id it was generated with.
  const tolq::designer::CElemDesc* counter = tolq::designer::testing::WriteCounterComponentFile(
      doc, tolq::designer::kClassElemObject, "Zaehler", kCounterClass);
  ASSERT_NE(counter, nullptr);
  const std::string path = tolq::designer::compile::ComponentFilePath(doc, *counter);

  EXPECT_EQ(PlacedCounterSums(path, kProjectGuid, 7), std::vector<int>{8}) << "7 on \"Wert\" gave no 8 on \"Summe\"";
}

}  // namespace
