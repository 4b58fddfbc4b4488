// Fixture of the engine's tests: the recording library registered in process (also under the
// diagram editor's class, so editors are recording elements with the editor's pins), the
// engine's own message engine for their outputs, and a fresh instance per test.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/Handles.h"
#include "Instance.h"
#include "testing/framework/recording/RecordingLibrary.h"
#include "TolqEngine.h"

namespace tolq::engine::testing {

// The standard message that the tests' elements answer by sending (each test gives its
// recorders that answer).
inline constexpr int kTrigger = 100;

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Elements in the cursor level; the ids the engine gave them. Recorders have the pins of
  // an element with views.
  int AddEditor();
  int AddRecorder() { return AddElement(testlib::kRecorder); }
  int AddElement(int type);
  int AddComponent();
  testlib::RecordingElement& Object(int elementId, const Diagram* level = nullptr);

  // Recorded deliveries, and only those of one input / one message number.
  static std::vector<testlib::Delivery>& Log() { return testlib::DeliveryLog(); }
  static std::vector<std::vector<int>> Paths(int input);

  Instance* instance = nullptr;
};

// The engine fixture with the system service the editors call, released before the instance.
class ServiceTest : public EngineTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  ComPtr<SystemService> service;
};

// `name` in the temporary folder; the bytes of a file (none when it cannot be read).
std::string TempPath(const char* name);
std::vector<std::uint8_t> ReadAll(const std::string& path);

// The four CLSID words of CreateElement.
void ClsidWords(const GUID& clsid, DWORD words[4]);

// Makes a recorder send `value` on output `output` whenever a standard message `trigger`
// reaches it.
void SendOnStandard(testlib::RecordingElement& e, int trigger, int output, int value);
// Makes a recorder forward an Integer from input 3 to output 2, increased by one.
void PassOn(testlib::RecordingElement& e);

}  // namespace tolq::engine::testing
