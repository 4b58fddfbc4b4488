/*
 * Hands out numbered names from one counter shared by the whole process, beginning with
 * "noname01"; from 100 on the number simply grows longer.
 */
#include "ide/core/UntitledNames.h"

#include <cstdio>

namespace {

constexpr const char* kUntitledPrefix = "noname";

int& UntitledCounter() {
  static int counter = 1;
  return counter;
}

}  // namespace

std::string MakeUntitledName() {
  char name[16];
  std::snprintf(name, sizeof name, "%s%02d", kUntitledPrefix, UntitledCounter()++);
  return name;
}

// The counter stops at 1, so "noname00" cannot arise.
void StepBackUntitledName() {
  if (UntitledCounter() > 1)
    --UntitledCounter();
}
