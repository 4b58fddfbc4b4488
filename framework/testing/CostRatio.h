// Growth of a cost, measured as a ratio in one process: the larger work against the smaller,
// each timed a few times in turn and the best of its runs taken, so that a loaded machine
// slows both alike and a single preempted run does not decide. Tests state a bound on the
// ratio, never on a time.
#pragma once
#include <windows.h>

#include <algorithm>
#include <limits>

namespace tolq::testing {

// Seconds one call of `work` takes.
template <class Work>
double SecondsOf(Work&& work) {
  LARGE_INTEGER frequency{}, start{}, stop{};
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&start);
  work();
  QueryPerformanceCounter(&stop);
  return double(stop.QuadPart - start.QuadPart) / double(frequency.QuadPart);
}

// The best time of `large` over the best time of `small`, both run `rounds` times in turn. A
// round whose large side alone took longer than kDecisiveSeconds is not repeated: a cost that
// large is no noise (and a growth fault does not keep the test running for many minutes). On a
// loaded machine both sides of a sound round may take seconds; they are repeated, so that the
// best of the rounds is compared.
inline constexpr double kDecisiveSeconds = 8.0;
template <class Small, class Large>
double CostRatio(Small&& small, Large&& large, int rounds = 3) {
  double bestSmall = std::numeric_limits<double>::infinity();
  double bestLarge = std::numeric_limits<double>::infinity();
  for (int round = 0; round < rounds; ++round) {
    const double smallSeconds = SecondsOf(small);
    const double largeSeconds = SecondsOf(large);
    bestSmall = std::min(bestSmall, smallSeconds);
    bestLarge = std::min(bestLarge, largeSeconds);
    if (largeSeconds > kDecisiveSeconds)
      break;
  }
  return bestLarge / std::max(bestSmall, 1e-9);
}

}  // namespace tolq::testing
