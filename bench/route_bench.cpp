// Message cost of a hop: chains of K pass-through elements ending in a counting sink, driven
// N times by one element inside one delivery, a hop being one delivery to an element's input
// and the output it sends on. Four chains:
//   route      the engine's test library elements (COM only): the engine's own share
//   component  the sample library's plain element (framework dispatch, TolqTestLib.dll)
//   fanout     the same plain elements, each output wired to four inputs: the next element
//              and three plain leaves whose output goes nowhere (figures per delivered input)
//   crossing   the same plain elements, each inside a component of its own, so that every
//              hop leaves one component's diagram and enters the next one's
// Each chain runs at K = 5 and K = 20; the difference over the hops of 15 more elements
// leaves out what does not grow with the chain. Prints <chain>_ns_per_hop.
//
// Under bench/instr.sh the eight runs are marked for the instruction counter
// (bench/insncount.c): a system call the kernel does not know, made only when
// TOLQ_INSTR_MARKS is set.
//
// Usage: route_bench [N] [path of TolqTestLib.dll]
#include <windows.h>
#include <objbase.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "ClassTable.h"
#include "InstrMarks.h"
#include "Instance.h"
#include "MessageEngineImpl.h"
#include "RecordingLibrary.h"
#include "TolqTestLib.h"

using namespace tolq;

namespace {

constexpr int kShortChain = 5;
constexpr int kLongChain = 20;
constexpr int kPlainValueInput = 2;   // the sample library's plain element: its own first input
constexpr int kPlainValueOutput = 1;  // and its own first output

// Windows of the instruction counter, one per run; the numbers bench/instr.sh reads.
enum CounterWindow {
  kUnmarked = bench::InstrMarks::kNone,
  kRouteShort = 0,
  kRouteLong = 1,
  kComponentShort = 2,
  kComponentLong = 3,
  kFanOutShort = 4,
  kFanOutLong = 5,
  kCrossingShort = 6,
  kCrossingLong = 7,
};
const bench::InstrMarks marks;

// How the elements of a chain stand and are wired.
enum class Shape {
  kStraight,  // each element wired to the next only
  kFanOut,    // each element wired to the next and to kExtraTargets leaves
  kCrossing,  // each element inside a component of its own, wired through its pins
};
constexpr int kExtraTargets = 3;  // a fan-out of four inputs per output

struct Chain {
  GUID library;
  int passType;
  int input;
  int output;
  Shape shape;
};

// Deliveries per element of the chain.
int TargetsPerElement(const Chain& chain) { return chain.shape == Shape::kFanOut ? 1 + kExtraTargets : 1; }

int AddElement(engine::Instance& instance, const GUID& library, int type) {
  int id = 0, identity = 0;
  if (CreateElementOf(instance, library, type, &id, &identity) != ENGINE_OK) {
    std::fprintf(stderr, "route_bench: element type %d cannot be created\n", type);
    std::exit(1);
  }
  return id;
}

// One element of the chain in `level`; with Shape::kCrossing, a component holding it, wired
// from its input pin to the element and from the element to its output pin. The id and
// output pin that the previous element is wired to and the next one wired from.
struct Link {
  int id;
  int input;
  int output;
};
Link AddLink(engine::Instance& instance, const Chain& chain) {
  if (chain.shape != Shape::kCrossing)
    return Link{AddElement(instance, chain.library, chain.passType), chain.input, chain.output};
  int component = 0;
  if (instance.AddComponent(instance.cursor(), &component, nullptr) != ENGINE_OK ||
      instance.EnterElement(component) != ENGINE_OK) {
    std::fprintf(stderr, "route_bench: no component\n");
    std::exit(1);
  }
  engine::Diagram& inner = instance.cursor();
  const int element = AddElement(instance, chain.library, chain.passType);
  const int in = instance.AddBoundaryPin(inner, false, FORMAT_INTEGER);
  const int out = instance.AddBoundaryPin(inner, true, FORMAT_INTEGER);
  instance.Connect(0, in, element, chain.input);
  instance.Connect(element, chain.output, 0, out);
  instance.LeaveElement();
  return Link{component, in, out};
}

// Runs the chain of `k` elements N times; the seconds the N sends took.
double Run(const Chain& chain, int k, int n, CounterWindow window) {
  engine::Instance* instance = engine::Instance::Create("bench");
  const int driver = AddElement(*instance, testlib::CLSID_RecordingLibrary, testlib::kRecorder);
  int previous = driver, previousOutput = testlib::kValueOutput;
  for (int i = 0; i < k; ++i) {
    const Link next = AddLink(*instance, chain);
    instance->Connect(previous, previousOutput, next.id, next.input);
    if (chain.shape == Shape::kFanOut && previous != driver) {
      for (int leaf = 0; leaf < kExtraTargets; ++leaf)
        instance->Connect(previous, previousOutput, AddElement(*instance, chain.library, chain.passType), chain.input);
    }
    previous = next.id;
    previousOutput = next.output;
  }
  const int sink = AddElement(*instance, testlib::CLSID_RecordingLibrary, testlib::kSink);
  instance->Connect(previous, previousOutput, sink, testlib::kValueInput);
  if (chain.shape == Shape::kFanOut) {
    for (int leaf = 0; leaf < kExtraTargets; ++leaf)
      instance->Connect(previous, previousOutput, AddElement(*instance, chain.library, chain.passType), chain.input);
  }

  LARGE_INTEGER frequency, start, stop;
  QueryPerformanceFrequency(&frequency);
  auto* drive = static_cast<testlib::RecordingElement*>(instance->top().Find(driver)->library.get());
  drive->hook = [&](testlib::RecordingElement& self, SCPU* ctx, int input, void*, int) {
    if (input != 1)
      return;
    QueryPerformanceCounter(&start);
    marks.Begin(window);
    for (int i = 0; i < n; ++i)
      self.Send(ctx, testlib::kValueOutput, &i, sizeof i);
    marks.End(window);
    QueryPerformanceCounter(&stop);
  };
  BSTMESSAGE go{100, nullptr, 0, nullptr};
  instance->SendToNode(driver, &go);

  auto* counted = static_cast<testlib::RecordingElement*>(instance->top().Find(sink)->library.get());
  if (counted->count() != n || counted->lastValue() != n - 1 + k) {
    std::fprintf(stderr, "route_bench: the sink saw %d values, last %d\n", counted->count(), counted->lastValue());
    std::exit(1);
  }
  instance->Release();
  return double(stop.QuadPart - start.QuadPart) / double(frequency.QuadPart);
}

void RunBoth(const char* name, const Chain& chain, int n, CounterWindow shortWindow, CounterWindow longWindow) {
  Run(chain, kShortChain, n / 10 + 1, kUnmarked);  // warms the code and the caches up
  const double shortTime = Run(chain, kShortChain, n, shortWindow);
  const double longTime = Run(chain, kLongChain, n, longWindow);
  const double hops = double(n) * (kLongChain - kShortChain) * TargetsPerElement(chain);
  std::printf("%s_ns_per_hop %.2f ns\n", name, (longTime - shortTime) * 1e9 / hops);
}

// The sample library's class object, from its DLL, registered for this process.
bool RegisterSampleLibrary(const std::string& path, DWORD* cookie) {
  HMODULE module = LoadLibraryA(path.c_str());
  using GetClassObject = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);
  auto get = module ? reinterpret_cast<GetClassObject>(
                          reinterpret_cast<void (*)()>(GetProcAddress(module, "DllGetClassObject")))
                    : nullptr;
  IClassFactory* factory = nullptr;
  if (!get || FAILED(get(CLSID_TolqTestLib, IID_IClassFactory, reinterpret_cast<void**>(&factory))))
    return false;
  const HRESULT hr = CoRegisterClassObject(CLSID_TolqTestLib, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, cookie);
  factory->Release();
  return SUCCEEDED(hr);
}

std::string SampleLibraryBesideBench() {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string dir(path);
  dir.resize(dir.find_last_of("\\/") + 1);
  return dir + "..\\stage\\system\\TolqTest\\TolqTestLib.dll";
}

}  // namespace

int main(int argc, char** argv) {
  const int n = argc > 1 ? std::atoi(argv[1]) : 100000;
  const std::string sampleLibrary = argc > 2 ? argv[2] : SampleLibraryBesideBench();
  if (n <= 0 || FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)))
    return 2;
  IClassFactory* recording = testlib::NewRecordingFactory();
  DWORD recordingCookie = 0, engineCookie = 0, sampleCookie = 0;
  CoRegisterClassObject(testlib::CLSID_RecordingLibrary, recording, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE,
                        &recordingCookie);
  IClassFactory* engineFactory = engine::NewClassFactory(&engine::CreateMessageEngine);
  CoRegisterClassObject(CLSID_MessageEngine, engineFactory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &engineCookie);
  void* messageEngine = nullptr;
  engine::CreateMessageEngine(IID_MessageEngine, &messageEngine);
  testlib::SetMessageEngine(static_cast<MessageEngine*>(messageEngine));

  RunBoth("route", Chain{testlib::CLSID_RecordingLibrary, testlib::kPassThrough, testlib::kValueInput,
                         testlib::kValueOutput, Shape::kStraight}, n, kRouteShort, kRouteLong);
  if (RegisterSampleLibrary(sampleLibrary, &sampleCookie)) {
    const Chain plain{CLSID_TolqTestLib, TESTLIB_PLAIN, kPlainValueInput, kPlainValueOutput, Shape::kStraight};
    RunBoth("component", plain, n, kComponentShort, kComponentLong);
    Chain fanOut = plain, crossing = plain;
    fanOut.shape = Shape::kFanOut;
    crossing.shape = Shape::kCrossing;
    RunBoth("fanout", fanOut, n, kFanOutShort, kFanOutLong);
    RunBoth("crossing", crossing, n, kCrossingShort, kCrossingLong);
  } else {
    std::fprintf(stderr, "route_bench: %s not loaded: no component chain\n", sampleLibrary.c_str());
  }
  std::printf("(N=%d, K=%d and %d)\n", n, kShortChain, kLongChain);
  testlib::SetMessageEngine(nullptr);
  static_cast<MessageEngine*>(messageEngine)->Release();
  CoRevokeClassObject(recordingCookie);
  CoRevokeClassObject(engineCookie);
  if (sampleCookie)
    CoRevokeClassObject(sampleCookie);
  recording->Release();
  engineFactory->Release();
  CoUninitialize();
  return 0;
}
