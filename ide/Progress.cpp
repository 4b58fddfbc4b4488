/*
 * Keeps one progress state for the whole program in a function-local static, because the engine's
 * callback receives nothing but a percentage.
 */
#include "Progress.h"

namespace {
ProgressState& State() {
  static ProgressState state;
  return state;
}
}  // namespace

void ShowProgress(UINT textId) { State() = ProgressState{textId, 0}; }

int __stdcall ProgressCallback(int percent) {
  State().percent = percent;
  return 0;
}

void EndProgress(UINT textId) {
  if (State().textId == textId)
    State() = ProgressState{};
}

const ProgressState& CurrentProgress() { return State(); }
