// What a diagram's elements were given since its engine log was cleared (the log kept with
// LOGOPT_INPUTS): the tests of the test-run commands count them.
#pragma once
#include "engine/include/TolqEngine.h"

namespace tolq::testing {

// Deliveries to every element since the log was cleared, by kind: standard messages arrive
// at input 1, the reset pulse at input 0.
struct Deliveries {
  int standard = 0;
  int resets = 0;
};

inline Deliveries CountDeliveries(EngineInstance* instance) {
  Deliveries counted;
  const LogRecord* log = instance->GetLog();
  for (int i = 0; log && i < log->count; ++i) {
    if (log->entries[i].kind != LOGKIND_INPUT)
      continue;
    counted.standard += log->entries[i].b == 1;
    counted.resets += log->entries[i].b == 0;
  }
  return counted;
}

}  // namespace tolq::testing
