// Load and save cost of generated diagrams: N elements (16 state bytes each) and N wires in
// one level, for N = 1,000 and 10,000. Prints load_1k_ms, save_1k_ms, load_10k_ms,
// save_10k_ms (best of three), the 10k/1k ratios (10 means linear growth), and
// bytes_per_element: the heap a loaded 10k diagram takes, per element (timed loads exclude
// the heap walk).
#include <windows.h>
#include <objbase.h>
#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>
#include <string>

#include "DiagramFile.h"
#include "Instance.h"
#include "MessageEngineImpl.h"
#include "RecordingLibrary.h"

using namespace tolq;

namespace {

constexpr int kRuns = 3;

double NowMs() {
  static LARGE_INTEGER frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f;
  }();
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return double(now.QuadPart) * 1000.0 / double(frequency.QuadPart);
}

// Bytes in use on the C run-time heap (where the engine's records and objects live).
double HeapBytesInUse() {
  _HEAPINFO entry{};
  double used = 0;
  while (_heapwalk(&entry) == _HEAPOK)
    if (entry._useflag == _USEDENTRY)
      used += double(entry._size);
  return used;
}

// N recording elements in the top level, element i's output 2 wired to input 3 of the next.
engine::Instance* Generate(int n) {
  engine::Instance* instance = engine::Instance::Create("generated.wvr");
  engine::Diagram& top = instance->top();
  engine::ElementOptions options;
  options.place = false;  // no generic wiring: the generated wires are the only ones
  std::vector<int> ids(n);
  for (int i = 0; i < n; ++i) {
    if (instance->AddElement(top, testlib::CLSID_RecordingLibrary, testlib::kRecorder, &ids[i], nullptr, options)) {
      std::fprintf(stderr, "scale_bench: element %d cannot be created\n", i);
      std::exit(1);
    }
    auto* object = static_cast<testlib::RecordingElement*>(top.Find(ids[i])->library.get());
    object->state.assign(16, static_cast<BYTE>(i));
  }
  for (int i = 0; i < n; ++i)
    top.wires.push_back(engine::Wire{ids[i], 2, ids[(i + 1) % n], 3, 1});
  instance->ModelChanged();
  return instance;
}

struct Figures {
  double saveMs = 1e300;
  double loadMs = 1e300;
  double bytesPerElement = 0;
};

Figures Measure(int n, const std::string& path) {
  Figures f;
  engine::Instance* instance = Generate(n);
  for (int run = 0; run < kRuns; ++run) {
    const double start = NowMs();
    if (instance->Save(path.c_str()) != ENGINE_OK) {
      std::fprintf(stderr, "scale_bench: save failed\n");
      std::exit(1);
    }
    f.saveMs = std::min(f.saveMs, NowMs() - start);
  }
  instance->Release();
  for (int run = 0; run < kRuns; ++run) {
    const double before = HeapBytesInUse();
    const double start = NowMs();
    engine::Instance* loaded = nullptr;
    if (engine::LoadDiagramFile(path.c_str(), engine::KeyCheck::kIgnoreKey, &loaded) != ENGINE_OK) {
      std::fprintf(stderr, "scale_bench: load failed\n");
      std::exit(1);
    }
    f.loadMs = std::min(f.loadMs, NowMs() - start);
    f.bytesPerElement = std::max(f.bytesPerElement, (HeapBytesInUse() - before) / n);
    loaded->Release();
  }
  return f;
}

}  // namespace

int main() {
  if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)))
    return 2;
  IClassFactory* factory = testlib::NewRecordingFactory();
  DWORD cookie = 0;
  CoRegisterClassObject(testlib::CLSID_RecordingLibrary, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie);
  char folder[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, folder);
  const std::string path = std::string(folder) + "tolq_scale_bench.wvr";

  const Figures small = Measure(1000, path);
  const Figures large = Measure(10000, path);
  DeleteFileA(path.c_str());
  std::printf("load_1k_ms %.2f ms\n", small.loadMs);
  std::printf("save_1k_ms %.2f ms\n", small.saveMs);
  std::printf("load_10k_ms %.2f ms\n", large.loadMs);
  std::printf("save_10k_ms %.2f ms\n", large.saveMs);
  std::printf("load_ratio_10k_1k %.1f x\n", large.loadMs / small.loadMs);
  std::printf("save_ratio_10k_1k %.1f x\n", large.saveMs / small.saveMs);
  std::printf("bytes_per_element %.0f bytes\n", large.bytesPerElement);
  CoRevokeClassObject(cookie);
  factory->Release();
  CoUninitialize();
  return 0;
}
