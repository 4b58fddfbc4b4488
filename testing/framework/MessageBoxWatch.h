// Looks at the state of the code under test at the moment it shows a message box (the box
// itself is answered by the active MessageBoxCapture).
#pragma once
#include <functional>

namespace tolq::testing {

// `look` runs at each box before it is answered; an empty function ends the watch.
void WatchMessageBoxes(std::function<void()> look);

}  // namespace tolq::testing
