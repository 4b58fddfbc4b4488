// Cost of the array components of TolqArray: storing a copy of a 1 000 000-element INT1,
// a sub-array request of 100 000 indices, and storing 100 000 texts of 20 characters, each
// beside a plain C++ form measured in the same run. The components run against a fake
// message engine that sums what they send.
// Prints array_store_int1_1m_ms, array_store_cpp_1m_ms, array_subarray_ns_per_index,
// array_subarray_cpp_ns_per_index, array_store_string1_100k_ms and
// array_store_string_cpp_100k_ms, then a checksum of all results.
//
// Usage: array_bench [repetitions]
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ArrayElements.h"
#include "FakeMessageEngine.h"
#include "FakeClassRegistration.h"
#include "array_baseline.h"

using namespace tolq::array;

namespace {

constexpr int kMillion = 1000000;
constexpr int kIndices = 100000;
constexpr int kTexts = 100000;
constexpr int kTextLength = 20;
constexpr int kStoreInput = 3, kIndexArrayInput = 5;

double Now() {
  LARGE_INTEGER counter, frequency;
  QueryPerformanceCounter(&counter);
  QueryPerformanceFrequency(&frequency);
  return static_cast<double>(counter.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

// Milliseconds per run of `run` over `repetitions` runs.
template <class Run>
double PerRun(int repetitions, Run&& run) {
  const double start = Now();
  for (int i = 0; i < repetitions; ++i)
    run();
  return (Now() - start) / repetitions;
}

std::int64_t (*volatile storeIntegers)(const std::int32_t*, std::size_t) = &BaselineStoreIntegers;
std::int64_t (*volatile subArray)(const std::vector<std::int32_t>&, const std::vector<std::int32_t>&) =
    &BaselineSubArray;
std::int64_t (*volatile storeTexts)(const char* const*, std::size_t) = &BaselineStoreTexts;

}  // namespace

int main(int argc, char** argv) {
  const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  CoInitialize(nullptr);
  std::int64_t checksum = 0;
  {
    tolq::testing::FakeMessageEngine engine;
    tolq::testing::ScopedClassRegistration registration(CLSID_MessageEngine, &engine);
    SCPU* context = engine.MakeContext({});
    // Sums the sub-arrays the component sends.
    engine.OnRouteOutput([&](SCPU*, int, int, void* data, int) {
      tolq::ArrayValue array{};
      std::memcpy(&array, data, sizeof array);
      const auto* values = static_cast<const std::int32_t*>(array.elements);
      for (std::int32_t i = 0; i < *array.sizes; ++i)
        checksum += values[i];
    });

    std::vector<std::int32_t> values(kMillion);
    for (int i = 0; i < kMillion; ++i)
      values[i] = i * 7 + 1;
    std::int32_t count = kMillion;
    tolq::ArrayValue array{1, &count, values.data()};
    CIntegerAusArray integers;
    const double storeMs = PerRun(repetitions, [&] {
      integers.MessageToElObj(context, 1, kStoreInput, &array);
      checksum += integers.Copy().Count();
    });
    const double storeCppMs = PerRun(repetitions, [&] { checksum += storeIntegers(values.data(), values.size()); });

    // Indices spread over the copy, every tenth one outside it.
    std::vector<std::int32_t> indices(kIndices);
    for (int i = 0; i < kIndices; ++i)
      indices[i] = i % 10 == 9 ? kMillion + 1 + i : (i * 9973) % kMillion + 1;
    std::int32_t indexCount = kIndices;
    tolq::ArrayValue indexArray{1, &indexCount, indices.data()};
    const double subMs = PerRun(repetitions, [&] { integers.MessageToElObj(context, 1, kIndexArrayInput, &indexArray); });
    const double subCppMs = PerRun(repetitions, [&] { checksum += subArray(values, indices); });

    std::vector<std::string> texts(kTexts);
    std::vector<tolq::StringValue> entries(kTexts);
    std::vector<const char*> pointers(kTexts);
    for (int i = 0; i < kTexts; ++i) {
      texts[i] = std::string(kTextLength, static_cast<char>('a' + i % 26));
      entries[i] = {kTextLength, texts[i].data()};
      pointers[i] = texts[i].c_str();
    }
    std::int32_t textCount = kTexts;
    tolq::ArrayValue textArray{1, &textCount, entries.data()};
    CStringAusArray strings;
    const double textMs = PerRun(repetitions, [&] {
      strings.MessageToElObj(context, 1, kStoreInput, &textArray);
      checksum += strings.Copy().Count();
    });
    const double textCppMs = PerRun(repetitions, [&] { checksum += storeTexts(pointers.data(), pointers.size()); });

    std::printf("array_store_int1_1m_ms %.3f ms\n", storeMs);
    std::printf("array_store_cpp_1m_ms %.3f ms\n", storeCppMs);
    std::printf("array_subarray_ns_per_index %.2f ns\n", subMs * 1e6 / kIndices);
    std::printf("array_subarray_cpp_ns_per_index %.2f ns\n", subCppMs * 1e6 / kIndices);
    std::printf("array_store_string1_100k_ms %.3f ms\n", textMs);
    std::printf("array_store_string_cpp_100k_ms %.3f ms\n", textCppMs);
  }
  std::printf("array_checksum %lld sum\n", static_cast<long long>(checksum));
  CoUninitialize();
  return 0;
}
