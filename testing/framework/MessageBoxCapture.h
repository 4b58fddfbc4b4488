// Captures the message boxes that the code under test shows (see base/MessageBox.h).
//
// While a MessageBoxCapture lives, every box is recorded and answered from its script;
// without one, a box is reported as a test failure and answered with IDCANCEL.
#pragma once
#include <windows.h>

#include <deque>
#include <string>
#include <vector>

namespace tolq::testing {

struct CapturedMessageBox {
  HWND owner;
  std::string text;
  std::string caption;
  UINT flags;
};

class MessageBoxCapture {
 public:
  explicit MessageBoxCapture(int defaultAnswer = IDOK);
  ~MessageBoxCapture();
  MessageBoxCapture(const MessageBoxCapture&) = delete;
  MessageBoxCapture& operator=(const MessageBoxCapture&) = delete;

  // Answers for the next boxes, in order; after them the default answer is given.
  void Script(std::initializer_list<int> answers);
  const std::vector<CapturedMessageBox>& Boxes() const { return boxes_; }

  int Answer(HWND owner, const char* text, const char* caption, UINT flags);

 private:
  int defaultAnswer_;
  std::deque<int> script_;
  std::vector<CapturedMessageBox> boxes_;
  MessageBoxCapture* previous_;
};

// Hands a box to the active capture; the test program's exported hook calls this.
int DispatchMessageBox(HWND owner, const char* text, const char* caption, UINT flags);

}  // namespace tolq::testing
