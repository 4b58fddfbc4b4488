/*
 * Hands out the Windows clock until ReplaceClock installs another one, which is kept as a bare
 * pointer and so must live until it is replaced again.
 */
#include "DateClock.h"

namespace tolq::date {

namespace {

class SystemClock final : public Clock {
 public:
  SYSTEMTIME LocalTime() const override {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    return now;
  }
  DWORD TickCount() const override { return GetTickCount(); }
};

const SystemClock systemClock;
const Clock* replaced = nullptr;

}  // namespace

const Clock& CurrentClock() { return replaced ? *replaced : systemClock; }

const Clock* ReplaceClock(const Clock* clock) {
  const Clock* former = replaced;
  replaced = clock;
  return former;
}

}  // namespace tolq::date
