// Message cost of the engine's routing: a chain of K pass-through elements (Integer in,
// Integer + 1 out) ending in a counting sink, driven N times by one element inside one
// delivery. Prints route_ns_per_hop, a hop being one delivery to an element's input.
#include <windows.h>
#include <objbase.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Instance.h"
#include "MessageEngineImpl.h"
#include "RecordingLibrary.h"

using namespace tolq;

namespace {

int AddElement(engine::Instance& instance, int type) {
  int id = 0, identity = 0;
  if (CreateElementOf(instance, testlib::CLSID_RecordingLibrary, type, &id, &identity) != ENGINE_OK) {
    std::fprintf(stderr, "route_bench: element type %d cannot be created\n", type);
    std::exit(1);
  }
  return id;
}

// Calibration: the same chain as plain virtual calls from one object to the next, without
// an engine. Under an emulator this shows what one indirect call costs there.
struct Link {
  virtual void Take(int value) {
    if (next) {
      next->Take(value + 1);
    } else {
      ++count;
      last = value;
    }
  }
  Link* volatile next = nullptr;  // volatile: no devirtualising the chain away
  int count = 0;
  int last = 0;
};

double DirectNsPerHop(int k, int n) {
  std::vector<Link> chain(k + 1);
  for (int i = 0; i < k; ++i)
    chain[i].next = &chain[i + 1];
  Link* volatile first = &chain[0];
  LARGE_INTEGER frequency, start, stop;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&start);
  for (int i = 0; i < n; ++i)
    first->Take(i);
  QueryPerformanceCounter(&stop);
  if (chain[k].count != n)
    std::exit(1);
  return double(stop.QuadPart - start.QuadPart) * 1e9 / double(frequency.QuadPart) / (double(n) * (k + 1));
}

}  // namespace

int main(int argc, char** argv) {
  const int k = argc > 1 ? std::atoi(argv[1]) : 10;
  const int n = argc > 2 ? std::atoi(argv[2]) : 1000000;
  if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)))
    return 2;
  IClassFactory* factory = testlib::NewRecordingFactory();
  DWORD cookie = 0;
  CoRegisterClassObject(testlib::CLSID_RecordingLibrary, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie);
  void* messageEngine = nullptr;
  engine::CreateMessageEngine(IID_MessageEngine, &messageEngine);
  testlib::SetMessageEngine(static_cast<MessageEngine*>(messageEngine));

  engine::Instance* instance = engine::Instance::Create("bench");
  const int driver = AddElement(*instance, testlib::kRecorder);
  int previous = driver;
  for (int i = 0; i < k; ++i) {
    const int next = AddElement(*instance, testlib::kPassThrough);
    instance->Connect(previous, testlib::kValueOutput, next, testlib::kValueInput);
    previous = next;
  }
  const int sink = AddElement(*instance, testlib::kSink);
  instance->Connect(previous, testlib::kValueOutput, sink, testlib::kValueInput);

  LARGE_INTEGER frequency, start, stop;
  QueryPerformanceFrequency(&frequency);
  auto* drive = static_cast<testlib::RecordingElement*>(instance->top().Find(driver)->library.get());
  drive->hook = [&](testlib::RecordingElement& self, SCPU* ctx, int input, void*, int) {
    if (input != 1)
      return;
    QueryPerformanceCounter(&start);
    for (int i = 0; i < n; ++i)
      self.Send(ctx, testlib::kValueOutput, &i, sizeof i);
    QueryPerformanceCounter(&stop);
  };
  BSTMESSAGE go{100, nullptr, 0, nullptr};
  instance->SendToNode(driver, &go);

  auto* counted = static_cast<testlib::RecordingElement*>(instance->top().Find(sink)->library.get());
  if (counted->count() != n || counted->lastValue() != n - 1 + k) {
    std::fprintf(stderr, "route_bench: the sink saw %d values, last %d\n", counted->count(), counted->lastValue());
    return 1;
  }
  const double seconds = double(stop.QuadPart - start.QuadPart) / double(frequency.QuadPart);
  const double hops = double(n) * double(k + 1);
  std::printf("route_ns_per_hop %.2f ns\n", seconds * 1e9 / hops);
  std::printf("(K=%d, N=%d, %.0f deliveries in %.3f s)\n", k, n, hops, seconds);
  std::printf("direct_call_ns_per_hop %.2f ns (the same chain as plain virtual calls)\n", DirectNsPerHop(k, n));
  instance->Release();
  factory->Release();
  CoUninitialize();
  return 0;
}
