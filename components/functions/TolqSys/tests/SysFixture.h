// The stand-in host of the TolqSys component tests: a host window for views 0 and 1 that
// records the window route (deferred outputs) and the change reports, a fake message engine
// that records the outputs sent inside a delivery, and a fresh temporary folder per program.
#pragma once
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "testing/framework/TempFolder.h"
#include "testing/framework/FakeEngine.h"
#include "testing/framework/FakeMessageEngine.h"
#include "base/Handles.h"
#include "testing/framework/SavedState.h"
#include "SysCommon.h"
#include "SysElements.h"
#include "engine/include/TolqMessages.h"

namespace tolq::sys::testing {

// How the test reads what an output carries.
// kTwoLists: two STRING1 arrays one after the other (texts, then texts2); kPairs: an array of
// {String, String} records (first members in texts, second ones in texts2).
enum class Kind { kNumber, kText, kTexts, kImpuls, kTwoLists, kPairs };

// One output as the test saw it while it was sent.
struct Sent {
  int output = 0;
  bool deferred = false;  // through the window route
  int32_t number = 0;     // Integer, bool
  int32_t length = 0;     // a String's length member
  bool hasText = false;   // a String with a text pointer
  std::string text;       // a String's text up to its zero
  std::string bytes;      // as many bytes as its length member says, as a file write takes them
  std::vector<std::string> texts;     // STRING1 elements
  std::vector<int32_t> lengths;       // their length members
  std::vector<std::string> texts2;
  std::vector<int32_t> lengths2;
  std::vector<std::string> bytes2;    // kPairs: the second members' length-member bytes
};

using tolq::testing::TempFolder;
// Writes a file with this content (replacing one that exists).
void WriteFileText(const std::string& path, const std::string& content);
std::string ReadFileText(const std::string& path);
bool Exists(const std::string& path);

// A String value for an input; the text stays with the object.
struct TextInput {
  explicit TextInput(std::string t) : text(std::move(t)), value{static_cast<int32_t>(text.size()), text.c_str()} {}
  TextInput(std::string t, int32_t length) : text(std::move(t)), value{length, text.c_str()} {}
  void* data() { return &value; }
  std::string text;
  WireString value;
};

class SysFixture : public ::testing::Test {
 protected:
  static constexpr int kElementId = 7;
  static constexpr int kInputStandard = 1;
  static constexpr int kInputGui = 2;

  void SetUp() override;
  void TearDown() override;

  // A component with the host window as the host of views 0 and 1.
  template <class C>
  C* Make() {
    auto owned = std::make_unique<C>();
    C* component = owned.get();
    components_.push_back(std::move(owned));
    Attach(component);
    return component;
  }
  void Attach(CElemObject* component);
  // Sets how the output's data is read (default: a number).
  void Expect(int output, Kind kind) { kinds_[output] = kind; }

  void Input(CElemObjectBase* component, int input, void* data = reinterpret_cast<void*>(1));
  void Text(CElemObjectBase* component, int input, const std::string& text) {
    TextInput value(text);
    Input(component, input, value.data());
  }
  void Number(CElemObjectBase* component, int input, int32_t number) { Input(component, input, &number); }
  void Gui(CElemObjectBase* component, int message, int view, void* vpParam);

  std::vector<Sent> Take() {
    std::vector<Sent> taken;
    taken.swap(sent_);
    return taken;
  }
  // The outputs in order as {output, number} pairs, for the bool and Integer outputs.
  static std::vector<std::pair<int, int32_t>> Numbers(const std::vector<Sent>& sent);

  HWND host() const { return host_.get(); }
  int changedReports_ = 0;

  // Lets the thread's timers and posted messages run until `done` or about `ms` have passed.
  bool PumpUntil(const std::function<bool()>& done, DWORD ms);

  tolq::testing::FakeMessageEngine engine_;
  tolq::testing::ScopedClassRegistration registration_{CLSID_MessageEngine, &engine_};
  SCPU* context_ = engine_.MakeContext({});

 private:
  void Record(int output, void* data, bool deferred);
  static LRESULT CALLBACK HostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  std::vector<std::unique_ptr<CElemObject>> components_;
  std::vector<Sent> sent_;
  std::map<int, Kind> kinds_;
  tolq::UniqueWindow host_;
};

}  // namespace tolq::sys::testing
