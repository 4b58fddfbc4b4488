/*
 * Moves values between the controls of a property page and plain variables. Reading starts from
 * ControlText, whose result goes to the parsers of PropertyText, so a page follows the same number
 * rules as the properties set by text.
 */
#include "PageFields.h"

#include <commdlg.h>

#include <algorithm>
#include <vector>

#include "PropertyText.h"

namespace tolq::pview {

std::string ControlText(HWND page, int control, int limit) {
  HWND item = GetDlgItem(page, control);
  if (!item)
    return {};
  // One extra byte holds the closing zero; a longer text is cut to limit characters.
  std::vector<char> text(static_cast<std::size_t>(limit) + 1, '\0');
  GetWindowTextA(item, text.data(), limit + 1);
  return text.data();
}

void SetControlText(HWND page, int control, const std::string& text) { SetDlgItemTextA(page, control, text.c_str()); }

bool IsChecked(HWND page, int control) { return IsDlgButtonChecked(page, control) == BST_CHECKED; }

void SetChecked(HWND page, int control, bool on) { CheckDlgButton(page, control, on ? BST_CHECKED : BST_UNCHECKED); }

void EnableControl(HWND page, int control, bool on) {
  if (HWND item = GetDlgItem(page, control))
    EnableWindow(item, on);
}

int ControlInteger(HWND page, int control) { return ReadInteger(ControlText(page, control).c_str()); }

// With limits 1 to 20, "50" stores 20 and an empty field stores 1, and both are shown in the edit;
// "007" stores 7 and stays as typed.
int ClampedField(HWND page, int control, int low, int high) {
  const int read = ControlInteger(page, control);
  const int stored = std::clamp(read, low, high);
  if (stored != read)
    SetControlText(page, control, IntegerAnswer(stored));
  return stored;
}

void SetStyleBit(std::int32_t* style, std::int32_t bit, bool on) { *style = on ? (*style | bit) : (*style & ~bit); }

bool PageNumbers::Read(int control, double* field) {
  const std::string text = ControlText(page_, control);
  if (text.empty())
    return false;
  // Without a number in the text last_ keeps its value, so "abc" after "2.5" stores 2.5 again.
  ReadSingleFrom(text.c_str(), &last_);
  *field = last_;
  return true;
}

void PickScreenFont(HWND page, LOGFONTA* font) {
  LOGFONTA chosen = *font;
  CHOOSEFONTA chooser{};
  chooser.lStructSize = sizeof chooser;
  chooser.hwndOwner = page;
  chooser.lpLogFont = &chosen;
  chooser.Flags = CF_INITTOLOGFONTSTRUCT | CF_SCREENFONTS;
  chooser.nFontType = SCREEN_FONTTYPE;
  if (ChooseFontA(&chooser))
    *font = chosen;
}

}  // namespace tolq::pview
