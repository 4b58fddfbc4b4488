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

// The best time of `large` over the best time of `small`, both run at least `rounds` times in
// turn, and more (up to kMostRounds) while the best ratio so far is not below `bound`: a loaded
// machine's slow rounds give way to quieter ones, while a cost that grows faster than the
// bound allows stays above it in every round. A round whose large side alone took longer than
// kDecisiveSeconds ends the rounds: a cost that large is no noise (and a growth fault does not
// keep the test running for many minutes).
inline constexpr double kDecisiveSeconds = 8.0;
inline constexpr int kMostRounds = 12;
template <class Small, class Large>
double CostRatio(double bound, Small&& small, Large&& large, int rounds = 3) {
  double bestSmall = std::numeric_limits<double>::infinity();
  double bestLarge = std::numeric_limits<double>::infinity();
  const auto ratio = [&] { return bestLarge / std::max(bestSmall, 1e-9); };
  for (int round = 0; round < kMostRounds && (round < rounds || ratio() >= bound); ++round) {
    const double smallSeconds = SecondsOf(small);
    const double largeSeconds = SecondsOf(large);
    bestSmall = std::min(bestSmall, smallSeconds);
    bestLarge = std::min(bestLarge, largeSeconds);
    if (largeSeconds > kDecisiveSeconds)
      break;
  }
  return ratio();
}

}  // namespace tolq::testing
