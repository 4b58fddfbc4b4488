// The clock the date components read: local date and time with milliseconds and the
// milliseconds since Windows started. Tests put a clock of their own in its place.
#pragma once
#include <windows.h>

namespace tolq::date {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual SYSTEMTIME LocalTime() const = 0;
  virtual DWORD TickCount() const = 0;
};

// The clock in force: the system's unless a test replaced it.
const Clock& CurrentClock();
// Puts `clock` in force (null: the system's again); returns the one it replaces.
const Clock* ReplaceClock(const Clock* clock);

}  // namespace tolq::date
