// The member ids of the registered test control and of its events, as the library's tests
// choose, call and fire them.
#pragma once
#include <cstdint>

namespace tolq::axc::testing {

enum TestMember : int32_t { kValue = 1, kCaption = 2, kFoo = 3, kTwice = 4, kFire = 7 };
enum TestEvent : int32_t { kChanged = 1, kQuery = 2, kPing = 3 };

}  // namespace tolq::axc::testing
