// The command editor of page 103's "&Bearbeiten...": dialog 107 "Kommando bearbeiten" with the
// command text in a multi-line edit in "Courier New". OK takes the edit's text (an empty edit
// gives a missing text), "Abbrechen" keeps the old one. Its font is deleted when the dialog
// has ended.
#pragma once
#include <windows.h>

#include <optional>
#include <string>

#include "base/Handles.h"

namespace tolq::db {

class CCmdEditor {
 public:
  explicit CCmdEditor(const char* text);
  // Shows the dialog, owned by the active window; true on OK.
  bool Edit();
  // The text (null when missing).
  const char* Text() const { return text_ ? text_->c_str() : nullptr; }

  // The height of the edit's font for a vertical resolution of the screen (LOGPIXELSY).
  static int FontHeight(int pixelsPerInchY);

 private:
  static INT_PTR CALLBACK DialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);

  std::optional<std::string> text_;
  // The edit's font while the dialog is open.
  tolq::UniqueFont font_;
};

}  // namespace tolq::db
