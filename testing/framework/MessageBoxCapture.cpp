/*
 * Each box passes through DispatchMessageBox: the watch runs first, then the newest living capture
 * records and answers it. Captures nest through a global pointer and a saved predecessor, so they
 * must be destroyed in reverse order of construction.
 */
#include "MessageBoxCapture.h"

#include <gtest/gtest.h>

#include "MessageBoxWatch.h"

namespace tolq::testing {

namespace {
MessageBoxCapture* g_active = nullptr;
std::function<void()>& BoxWatch() {
  static std::function<void()> look;
  return look;
}
}

void WatchMessageBoxes(std::function<void()> look) { BoxWatch() = std::move(look); }

MessageBoxCapture::MessageBoxCapture(int defaultAnswer)
    : defaultAnswer_(defaultAnswer), previous_(g_active) {
  g_active = this;
}

MessageBoxCapture::~MessageBoxCapture() { g_active = previous_; }

// Appends to answers still queued: Script({IDYES}) then Script({IDNO}) gives IDYES, IDNO, then the
// default.
void MessageBoxCapture::Script(std::initializer_list<int> answers) {
  script_.insert(script_.end(), answers.begin(), answers.end());
}

int MessageBoxCapture::Answer(HWND owner, const char* text, const char* caption, UINT flags) {
  // Null becomes an empty string, as std::string must not be built from null.
  boxes_.push_back({owner, text ? text : "", caption ? caption : "", flags});
  if (script_.empty())
    return defaultAnswer_;
  int answer = script_.front();
  script_.pop_front();
  return answer;
}

int DispatchMessageBox(HWND owner, const char* text, const char* caption, UINT flags) {
  if (BoxWatch())
    BoxWatch()();
  if (g_active)
    return g_active->Answer(owner, text, caption, flags);
  ADD_FAILURE() << "unexpected message box \"" << (caption ? caption : "") << "\": "
                << (text ? text : "");
  return IDCANCEL;
}

}  // namespace tolq::testing

