// Load and save cost of generated diagrams, and what a load commits per byte of its file.
// Elements: N elements (16 state bytes each) and N wires in one level, for N = 1,000, 10,000
// and 100,000: load_1k_ms, save_1k_ms, load_10k_ms, save_10k_ms, load_100k_ms, save_100k_ms
// (best of three; one run at 100k), the ratios of each step (10 means linear growth) and
// bytes_per_element of the loaded 10k diagram.
// Connections: two elements and N drawn connections on one output pin, for N = 2,000, 20,000
// and 200,000: load_conn2k_ms, load_conn20k_ms, load_conn200k_ms and their ratios.
// After each load, <name>_heap_per_file_byte: the heap the loaded diagram holds per byte of
// its file (timed loads exclude the heap walk).
#include <windows.h>
#include <objbase.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>
#include <string>

#include "BenchClock.h"
#include "DiagramFile.h"
#include "Instance.h"
#include "MessageEngineImpl.h"
#include "RecordingLibrary.h"
#include "../engine/tests/DiagramImageBuilder.h"
#include "../engine/tests/HeapUse.h"

using namespace tolq;
using engine::testing::HeapBytesInUse;

namespace {

using tolq::bench::NowMs;

constexpr int kRuns = 3;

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
    top.wires.Add(engine::Wire{ids[i], 2, ids[(i + 1) % n], 3, 1});
  instance->ModelChanged();
  return instance;
}

struct Figures {
  double saveMs = 1e300;
  double loadMs = 1e300;
  double bytesPerElement = 0;
  double heapPerFileByte = 0;
};

double FileBytes(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  return GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data) ? double(data.nFileSizeLow) : 1.0;
}

// Best of `runs` loads of the file; the heap per file byte and per `items` of the last one.
void MeasureLoads(const std::string& path, int runs, int items, Figures& f) {
  for (int run = 0; run < runs; ++run) {
    const double before = HeapBytesInUse();
    const double start = NowMs();
    engine::Instance* loaded = nullptr;
    if (engine::LoadDiagramFile(path.c_str(), engine::KeyCheck::kIgnoreKey, &loaded) != ENGINE_OK) {
      std::fprintf(stderr, "scale_bench: load failed\n");
      std::exit(1);
    }
    f.loadMs = std::min(f.loadMs, NowMs() - start);
    const double held = HeapBytesInUse() - before;
    f.bytesPerElement = held / items;
    f.heapPerFileByte = held / FileBytes(path);
    loaded->Release();
  }
}

Figures Measure(int n, const std::string& path) {
  const int runs = n >= 100000 ? 1 : kRuns;
  Figures f;
  engine::Instance* instance = Generate(n);
  for (int run = 0; run < runs; ++run) {
    const double start = NowMs();
    if (instance->Save(path.c_str()) != ENGINE_OK) {
      std::fprintf(stderr, "scale_bench: save failed\n");
      std::exit(1);
    }
    f.saveMs = std::min(f.saveMs, NowMs() - start);
  }
  instance->Release();
  MeasureLoads(path, runs, n, f);
  return f;
}

// Two recorders and n drawn connections on output pin 0 of the first.
Figures MeasureConnections(int n, const std::string& path) {
  engine::ChunkWriter out(0, "");
  engine::testing::BeginLevel(out, 1, 3);
  engine::testing::WriteElement(out, 1, 1, testlib::CLSID_RecordingLibrary, testlib::kRecorder, 1, 1);
  engine::testing::WriteElement(out, 2, 2, testlib::CLSID_RecordingLibrary, testlib::kRecorder, 1, 1);
  engine::testing::WriteConnections(out, {1, 2}, 1, 2, n);
  if (engine::SaveFileSafely(path.c_str(), out.Finish()) != ENGINE_OK) {
    std::fprintf(stderr, "scale_bench: cannot write the connections file\n");
    std::exit(1);
  }
  Figures f;
  MeasureLoads(path, n >= 200000 ? 1 : kRuns, n, f);
  return f;
}

void PrintFamily(const char* prefix, const char* const* sizes, const Figures* figures, int count, bool saves) {
  for (int i = 0; i < count; ++i) {
    std::printf("%s%s_ms %.2f ms\n", prefix, sizes[i], figures[i].loadMs);
    if (saves)
      std::printf("save_%s_ms %.2f ms\n", sizes[i], figures[i].saveMs);
    std::printf("%s%s_heap_per_file_byte %.2f bytes\n", prefix, sizes[i], figures[i].heapPerFileByte);
  }
  for (int i = 1; i < count; ++i) {
    std::printf("%sratio_%s_%s %.1f x\n", prefix, sizes[i], sizes[i - 1], figures[i].loadMs / figures[i - 1].loadMs);
    if (saves)
      std::printf("save_ratio_%s_%s %.1f x\n", sizes[i], sizes[i - 1], figures[i].saveMs / figures[i - 1].saveMs);
  }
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

  const Figures elements[] = {Measure(1000, path), Measure(10000, path), Measure(100000, path)};
  const Figures connections[] = {MeasureConnections(2000, path), MeasureConnections(20000, path),
                                 MeasureConnections(200000, path)};
  DeleteFileA(path.c_str());
  const char* const elementSizes[] = {"1k", "10k", "100k"};
  const char* const connectionSizes[] = {"conn2k", "conn20k", "conn200k"};
  PrintFamily("load_", elementSizes, elements, 3, true);
  std::printf("bytes_per_element %.0f bytes\n", elements[1].bytesPerElement);
  PrintFamily("load_", connectionSizes, connections, 3, false);
  CoRevokeClassObject(cookie);
  factory->Release();
  CoUninitialize();
  return 0;
}
