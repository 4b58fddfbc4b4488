// Reading and writing the controls of the library's property pages.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

namespace tolq::pview {

std::string ControlText(HWND page, int control, int limit = 4096);
void SetControlText(HWND page, int control, const std::string& text);
bool IsChecked(HWND page, int control);
void SetChecked(HWND page, int control, bool on);
void EnableControl(HWND page, int control, bool on);
// The control's text as a decimal integer (leading blanks, sign, digits; 0 without digits).
int ControlInteger(HWND page, int control);
// An integer field clamped to low..high; the edit shows the stored number when it changed.
int ClampedField(HWND page, int control, int low, int high);
// A style bit switched on or off.
void SetStyleBit(std::int32_t* style, std::int32_t bit, bool on);
// The font chooser owned by the page, starting from *font among the screen fonts; the chosen
// font replaces *font at once, a cancelled chooser leaves it as it was.
void PickScreenFont(HWND page, LOGFONTA* font);

// The number fields of one apply: an empty field leaves its value; any other text is read
// into the one number of the call, which starts at 0 and keeps the number read last, and
// that number is stored (a text without a number repeats the call's previous number).
class PageNumbers {
 public:
  explicit PageNumbers(HWND page) : page_(page) {}
  // Whether the field held a text (and *field was stored).
  bool Read(int control, double* field);

 private:
  HWND page_;
  double last_ = 0.0;
};

}  // namespace tolq::pview
