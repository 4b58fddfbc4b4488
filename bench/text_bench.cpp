// Cost of the string-operation component's replace (all occurrences) and search functions
// over a text of 1 MB, each beside a plain std::string form measured in the same run.
// Prints text_replace_mb_ms, text_replace_cpp_mb_ms, text_search_mb_ms and
// text_search_cpp_mb_ms (milliseconds per MB), then a checksum of all results.
//
// Usage: text_bench [repetitions]
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <string>

#include "Formats.h"
#include "TextOperations.h"
#include "TextSettings.h"
#include "text_baseline.h"

using namespace tolq::strop;

namespace {

constexpr std::size_t kTextBytes = 1 << 20;
constexpr double kMegabytes = static_cast<double>(kTextBytes) / (1 << 20);

// Sums the lengths and numbers the functions send.
class Summing : public ResultSink {
 public:
  void SendResult(const void* value) override {
    TaggedValue tagged{};
    std::memcpy(&tagged, value, sizeof tagged);
    if (replace && tagged.tag == kReplaceTextOutput)
      sum += static_cast<const tolq::StringValue*>(tagged.value)->length;
    else if (!replace)
      sum += *static_cast<const int32_t*>(value);
  }
  bool replace = false;
  std::size_t sum = 0;
};

double Now() {
  LARGE_INTEGER counter, frequency;
  QueryPerformanceCounter(&counter);
  QueryPerformanceFrequency(&frequency);
  return static_cast<double>(counter.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

// Milliseconds per MB of `run` over `repetitions` runs.
template <class Run>
double PerMegabyte(int repetitions, Run&& run) {
  const double start = Now();
  for (int i = 0; i < repetitions; ++i)
    run();
  return (Now() - start) / repetitions / kMegabytes;
}

std::size_t (*volatile replaceBaseline)(const std::string&, const std::string&, const std::string&) =
    &BaselineReplaceAll;
std::size_t (*volatile searchBaseline)(const std::string&, const std::string&) = &BaselineSearch;

}  // namespace

int main(int argc, char** argv) {
  const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;

  // Words of four letters and a blank; the search text stands only at the very end.
  std::string text;
  text.reserve(kTextBytes);
  for (std::size_t i = 0; text.size() + 5 < kTextBytes - 6; ++i) {
    text += static_cast<char>('a' + i % 7);
    text += "bcd ";
  }
  text.resize(kTextBytes - 6, ' ');
  text += "Nadel!";
  const tolq::StringValue value{static_cast<int32_t>(text.size()), text.data()};

  CStoreSettingsReplace replaceSettings;
  replaceSettings.SetValue(key::kSearchFix, kSet);
  replaceSettings.SetValue(key::kSearchText, "bc");
  replaceSettings.SetValue(key::kReplaceFix, kSet);
  replaceSettings.SetValue(key::kReplaceText, "xyz");
  CStoreSettingsSearch searchSettings;
  searchSettings.SetValue(key::kSearchFix, kSet);
  searchSettings.SetValue(key::kSearchText, "Nadel");
  CStoreSettings* table[kFunctionCount] = {};
  table[kFunctionReplace] = &replaceSettings;
  table[kFunctionSearch] = &searchSettings;

  Summing replaced, found;
  replaced.replace = true;
  COperationReplace replace(&replaced);
  COperationSearch search(&found);
  const TaggedValue message{1, &value};
  std::size_t baselineSum = 0;

  const double replaceMs = PerMegabyte(repetitions, [&] { replace.Execute(&message, table); });
  const double replaceCppMs =
      PerMegabyte(repetitions, [&] { baselineSum += replaceBaseline(text, "bc", "xyz"); });
  const double searchMs = PerMegabyte(repetitions, [&] { search.Execute(&message, table); });
  const double searchCppMs = PerMegabyte(repetitions, [&] { baselineSum += searchBaseline(text, "Nadel"); });

  std::printf("text_replace_mb_ms %.3f ms\n", replaceMs);
  std::printf("text_replace_cpp_mb_ms %.3f ms\n", replaceCppMs);
  std::printf("text_search_mb_ms %.3f ms\n", searchMs);
  std::printf("text_search_cpp_mb_ms %.3f ms\n", searchCppMs);
  std::printf("text_bench_checksum %zu sum\n", replaced.sum + found.sum + baselineSum);
  return replaced.sum + found.sum == baselineSum ? 0 : 1;  // the same results both ways
}
