// Load and save cost of generated diagrams, and what a load commits per byte of its file, for
// tenfold steps of every count a file controls (ratios of 10 mean linear growth):
// Elements: N elements (16 state bytes each) and N wires in one level, for N = 1,000, 10,000
// and 100,000: load_1k_ms, save_1k_ms, load_10k_ms, save_10k_ms, load_100k_ms, save_100k_ms
// and bytes_per_element of the loaded 10k diagram.
// Connections: two elements and N drawn connections on one output pin, for N = 2,000, 20,000
// and 200,000: load_conn2k_ms, load_conn20k_ms, load_conn200k_ms.
// Levels: N components of one element each, for N = 100, 1,000 and 9,999 (the most a file may
// hold below its top level): load_levels100_ms, load_levels1k_ms, load_levels10k_ms.
// Formats: N user formats, for N = 1,000, 10,000 and 100,000: load_formats1k_ms and on; and
// one format of N names: load_names1k_ms and on.
// Each time is the best of three runs (one at the largest size), each family's ratios
// follow it, and after each load <name>_heap_per_file_byte: the heap the loaded diagram holds
// per byte of its file (timed loads exclude the heap walk).
// Under the instruction counter (bench/instr_scale.sh, TOLQ_INSTR_MARKS set) each load is
// counted in window 0 and named by a line "marked_load <name>"; the argument "once" loads
// each file once.
#include <windows.h>
#include <objbase.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>
#include <string>

#include "BenchClock.h"
#include "InstrMarks.h"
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

int g_runs = 3;
const tolq::bench::InstrMarks marks;
constexpr int kCounted = 0;  // the counter's window of every load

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

int RunsAt(bool largest) { return largest ? 1 : g_runs; }

// Best of `runs` loads of the file; the heap per file byte and per `items` of the last one.
void MeasureLoads(const std::string& path, int runs, int items, const std::string& name, Figures& f) {
  for (int run = 0; run < runs; ++run) {
    const double before = HeapBytesInUse();
    if (std::getenv("TOLQ_INSTR_MARKS"))
      std::printf("marked_load %s\n", name.c_str());
    marks.Begin(kCounted);
    const double start = NowMs();
    engine::Instance* loaded = nullptr;
    const int rc = engine::LoadDiagramFile(path.c_str(), engine::KeyCheck::kIgnoreKey, &loaded);
    const double loadMs = NowMs() - start;
    marks.End(kCounted);
    if (rc != ENGINE_OK) {
      std::fprintf(stderr, "scale_bench: load of %s failed (%d)\n", name.c_str(), rc);
      std::exit(1);
    }
    f.loadMs = std::min(f.loadMs, loadMs);
    const double held = HeapBytesInUse() - before;
    f.bytesPerElement = held / items;
    f.heapPerFileByte = held / FileBytes(path);
    loaded->Release();
  }
}

Figures Measure(int n, const std::string& path, const std::string& name) {
  const int runs = RunsAt(n >= 100000);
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
  MeasureLoads(path, runs, n, name, f);
  return f;
}

// Loads of a file written from `image`.
Figures MeasureImage(const std::vector<std::uint8_t>& image, int runs, int items, const std::string& path,
                     const std::string& name) {
  if (engine::SaveFileSafely(path.c_str(), image) != ENGINE_OK) {
    std::fprintf(stderr, "scale_bench: cannot write the file of %s\n", name.c_str());
    std::exit(1);
  }
  Figures f;
  MeasureLoads(path, runs, items, name, f);
  return f;
}

// Two recorders and n drawn connections on output pin 0 of the first.
std::vector<std::uint8_t> ConnectionsImage(int n) {
  engine::ChunkWriter out(0, "");
  engine::testing::BeginLevel(out, 1, 3);
  engine::testing::WriteElement(out, 1, 1, testlib::CLSID_RecordingLibrary, testlib::kRecorder, 1, 1);
  engine::testing::WriteElement(out, 2, 2, testlib::CLSID_RecordingLibrary, testlib::kRecorder, 1, 1);
  engine::testing::WriteConnections(out, {1, 2}, 1, 2, n);
  return out.Finish();
}

// n components of one recorder each.
std::vector<std::uint8_t> LevelsImage(int n) {
  engine::ChunkWriter out(0, "");
  engine::testing::BeginLevel(out, 1, n + 1);
  engine::testing::WriteOneElementLevels(out, n, testlib::CLSID_RecordingLibrary, testlib::kRecorder);
  return out.Finish();
}

// An empty top level and `formats` user formats of `namesEach` names.
std::vector<std::uint8_t> FormatsImage(int formats, int namesEach) {
  engine::ChunkWriter out(0, "");
  engine::testing::WriteEnumerations(out, formats, namesEach);
  engine::testing::BeginLevel(out, 1, 1);
  return out.Finish();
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

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "once")
    g_runs = 1;
  if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)))
    return 2;
  IClassFactory* factory = testlib::NewRecordingFactory();
  DWORD cookie = 0;
  CoRegisterClassObject(testlib::CLSID_RecordingLibrary, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie);
  char folder[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, folder);
  const std::string path = std::string(folder) + "tolq_scale_bench.wvr";

  const Figures elements[] = {Measure(1000, path, "elements1k"), Measure(10000, path, "elements10k"),
                              Measure(100000, path, "elements100k")};
  struct Step {
    const char* name;
    int count;
  };
  auto family = [&](const Step (&steps)[3], auto image) {
    std::vector<Figures> figures;
    for (int i = 0; i < 3; ++i)
      figures.push_back(MeasureImage(image(steps[i].count), RunsAt(i == 2), steps[i].count, path, steps[i].name));
    return figures;
  };
  const Step connectionSteps[] = {{"conn2k", 2000}, {"conn20k", 20000}, {"conn200k", 200000}};
  const Step levelSteps[] = {{"levels100", 100}, {"levels1k", 1000}, {"levels10k", engine::kMaxLevels - 1}};
  const Step formatSteps[] = {{"formats1k", 1000}, {"formats10k", 10000}, {"formats100k", 100000}};
  const Step nameSteps[] = {{"names1k", 1000}, {"names10k", 10000}, {"names100k", 100000}};
  const auto connections = family(connectionSteps, ConnectionsImage);
  const auto levels = family(levelSteps, LevelsImage);
  const auto formats = family(formatSteps, [](int n) { return FormatsImage(n, 1); });
  const auto names = family(nameSteps, [](int n) { return FormatsImage(1, n); });
  DeleteFileA(path.c_str());
  const char* const elementSizes[] = {"1k", "10k", "100k"};
  PrintFamily("load_", elementSizes, elements, 3, true);
  std::printf("bytes_per_element %.0f bytes\n", elements[1].bytesPerElement);
  for (const auto& [steps, figures] : {std::pair{connectionSteps, &connections}, std::pair{levelSteps, &levels},
                                       std::pair{formatSteps, &formats}, std::pair{nameSteps, &names}}) {
    const char* const sizes[] = {steps[0].name, steps[1].name, steps[2].name};
    PrintFamily("load_", sizes, figures->data(), 3, false);
  }
  CoRevokeClassObject(cookie);
  factory->Release();
  CoUninitialize();
  return 0;
}
