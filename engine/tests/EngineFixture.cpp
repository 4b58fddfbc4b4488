/*
 * Gives each test a known process state and its own engine instance, plus helpers to add elements,
 * reach their recording objects and read what was delivered. SetUp registers the recording classes
 * on the first test, resets settings, log and dispatcher thresholds, and then creates the
 * instance. TearDown releases the instance first and resets the same shared state after it.
 * Recording elements put their deliveries in the log, which Paths filters by input.
 */
#include "EngineFixture.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <utility>

#include "Delivery.h"
#include "EngineState.h"
#include "GenericPins.h"
#include "MessageEngineImpl.h"
#include "SystemServiceImpl.h"

namespace tolq::engine::testing {

namespace {

// Registered once per test program, for the whole run.
void RegisterLibraryOnce() {
  // The initializer of a static local runs on the first call only, so later tests pass straight
  // through.
  static bool done = [] {
    DWORD cookie = 0;
    IClassFactory* factory = testlib::NewRecordingFactory();
    CoRegisterClassObject(testlib::CLSID_RecordingLibrary, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie);
    CoRegisterClassObject(CLSID_DiagramEditor, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie);
    // COM holds its own references to a registered class object, so the local one can go.
    factory->Release();
    void* engine = nullptr;
    CreateMessageEngine(IID_MessageEngine, &engine);
    testlib::SetMessageEngine(static_cast<MessageEngine*>(engine));  // kept for the run
    return true;
  }();
  (void)done;
}

// The hosts' settings of the process (callbacks, thresholds, directories, keys) back to
// their start, so that a suite finds them as in a fresh test program; live instances stay.
void ResetProcessSettings() {
  ProcessState& process = Process();
  ProcessState fresh;
  // The live instances move across before the assignment, which would otherwise replace them with
  // the empty list of a new state. The id counter goes along so that numbering continues.
  fresh.instances = std::move(process.instances);
  fresh.nextInstanceId = process.nextInstanceId;
  process = std::move(fresh);
}

}  // namespace

std::string TempPath(const char* name) {
  char dir[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, dir);
  return std::string(dir) + name;
}

std::vector<std::uint8_t> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// A GUID has 16 bytes, exactly four DWORDs. The size is taken from clsid because the array
// parameter is really a pointer.
void ClsidWords(const GUID& clsid, DWORD words[4]) { std::memcpy(words, &clsid, sizeof clsid); }

void EngineTest::SetUp() {
  RegisterLibraryOnce();
  ResetProcessSettings();
  Log().clear();
  Dispatcher::Get().SetThresholds(0, 0);
  instance = Instance::Create("test.wvr");
}

void EngineTest::TearDown() {
  if (instance)
    instance->Release();
  Log().clear();
  Dispatcher::Get().SetThresholds(0, 0);
  ResetProcessSettings();
}

void ServiceTest::SetUp() {
  EngineTest::SetUp();
  ASSERT_EQ(CreateSystemService(IID_SystemService, service.put_void()), S_OK);
}

void ServiceTest::TearDown() {
  service.reset();
  EngineTest::TearDown();
}

int EngineTest::AddEditor() {
  DWORD w[4];
  ClsidWords(CLSID_DiagramEditor, w);
  int id = -1, identity = -1;
  EXPECT_EQ(instance->CreateElement(w[0], w[1], w[2], w[3], 1, &id, &identity), ENGINE_OK);
  return id;
}

int EngineTest::AddElement(int type) {
  // Recording elements answer on GUI pins like elements with views; their element files
  // would say so.
  const PinLayout pins = FrameworkPins(ElementClass::kViews);
  ElementOptions options;
  // Options hold just the address of the layout, so pins must live until AddElement returns.
  options.pins = &pins;
  int id = -1;
  EXPECT_EQ(instance->AddElement(instance->cursor(), testlib::CLSID_RecordingLibrary, type, &id, nullptr, options),
            ENGINE_OK);
  return id;
}

int EngineTest::AddComponent() {
  int id = -1;
  EXPECT_EQ(instance->AddComponent(instance->cursor(), &id, nullptr), ENGINE_OK);
  return id;
}

testlib::RecordingElement& EngineTest::Object(int elementId, const Diagram* level) {
  const Diagram& d = level ? *level : instance->cursor();
  Element* element = d.Find(elementId);
  EXPECT_NE(element, nullptr);
  // The cast relies on elementId naming an element made by the recording factory, as AddEditor and
  // AddElement do.
  return *static_cast<testlib::RecordingElement*>(element->library.get());
}

std::vector<std::vector<int>> EngineTest::Paths(int input) {
  std::vector<std::vector<int>> paths;
  for (const auto& d : Log())
    if (d.input == input)
      paths.push_back(d.path);
  return paths;
}

void SendOnStandard(testlib::RecordingElement& e, int trigger, int output, int value) {
  // Captured by value, since the hook runs long after this call has returned. Setting it replaces
  // an earlier hook.
  e.hook = [trigger, output, value](testlib::RecordingElement& self, SCPU* ctx, int input, void* data, int) {
    if (input == 1 && static_cast<BSTMESSAGE*>(data)->Message == trigger) {
      int v = value;
      self.Send(ctx, output, &v, sizeof v);
    }
  };
}

void PassOn(testlib::RecordingElement& e) {
  e.hook = [](testlib::RecordingElement& self, SCPU* ctx, int input, void* data, int) {
    if (input == testlib::kValueInput) {
      // Works on a copy, so the sender's integer stays as it was: 4 comes in, 5 goes out.
      int v = *static_cast<int*>(data) + 1;
      self.Send(ctx, testlib::kValueOutput, &v, sizeof v);
    }
  };
}

}  // namespace tolq::engine::testing
