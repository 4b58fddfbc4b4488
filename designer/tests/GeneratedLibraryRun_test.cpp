// The library the designer generated and the build machine linked (designer_generated_library_link)
// is a working component library: registered through its own DllRegisterServer under the
// project GUID, found there by the real engine, and its counter element answers a value
// delivered to "IN_Wert" with the value plus one on "OUT_Summe", as the developer's code says.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "GeneratorFixtures.h"
#include "InProcessEngine.h"
#include "Instance.h"
#include "RecorderWiring.h"
#include "RecordingLibrary.h"
#include "Registration.h"
#include "RegistrationExports.h"
#include "RegistryKeyAside.h"
#include "activex/serverbase/ServerRegistration.h"

namespace {

using tolq::engine::Instance;
using tolq::testlib::RecordingElement;

// The project GUID of the generated library (the generator tests' library "Demo").
constexpr GUID kProjectGuid = {0x1a2b3c4d, 0x5e6f, 0x7a8b, {0x9c, 0x0d, 0x1e, 0x2f, 0x3a, 0x4b, 0x5c, 0x6d}};
// The counter class's type number and its element's pins: a plain element's own inputs follow
// the reset and standard-message inputs, its own outputs the standard-message output.
constexpr int kCounterClass = 1;
constexpr int kWertInput = 2;
constexpr int kSummeOutput = 1;

TEST(GeneratedLibraryRun, TheRegisteredCounterAnswersTheValuePlusOne) {
  const std::string key = tolq::testing::ClassKey(kProjectGuid);
  tolq::testing::RegistryKeyAside aside(HKEY_CLASSES_ROOT, key);
  const std::string path = generator_fixtures::WindowsPath(TOLQ_GENERATED_LIBRARY_DLL);
  ASSERT_EQ(tolq::testing::CallRegistrationExport(path, "DllRegisterServer"), S_OK) << path;
  std::string registered;
  ASSERT_TRUE(tolq::ax::ReadClassesRootDefault(key + "\\InprocServer32", &registered));
  EXPECT_STRCASEEQ(registered.c_str(), path.c_str());

  tolq::testing::StartEngineWithRegisteredLibraries();
  Instance* instance = Instance::Create("zaehler.wvr");
  ASSERT_NE(instance, nullptr);
  int counter = 0;
  ASSERT_EQ(instance->AddElement(instance->top(), kProjectGuid, kCounterClass, &counter, nullptr), ENGINE_OK);
  std::vector<int> sums;
  const int sink = tolq::testlib::AddRecorder(*instance, [&](RecordingElement&, SCPU*, int input, void* data, int size) {
    if (input == tolq::testlib::kValueInput && size >= static_cast<int>(sizeof(int)))
      sums.push_back(*static_cast<int*>(data));
  });
  const int source = tolq::testlib::AddRecorder(*instance, [](RecordingElement& self, SCPU* ctx, int input, void* data,
                                                              int size) {
    if (input == tolq::testlib::kValueInput)
      self.Send(ctx, tolq::testlib::kValueOutput, data, size);
  });
  EXPECT_EQ(instance->AddWire(instance->top(), source, tolq::testlib::kValueOutput, counter, kWertInput, nullptr),
            ENGINE_OK);
  EXPECT_EQ(instance->AddWire(instance->top(), counter, kSummeOutput, sink, tolq::testlib::kValueInput, nullptr),
            ENGINE_OK);
  int seven = 7;
  tolq::testlib::Feed(*instance, source, &seven, sizeof seven);
  EXPECT_EQ(sums, std::vector<int>{8});
  instance->Release();

  EXPECT_EQ(tolq::testing::CallRegistrationExport(path, "DllUnregisterServer"), S_OK);
}

}  // namespace
