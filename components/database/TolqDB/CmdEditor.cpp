/*
 * Lets the user edit one optional command text in a modal dialog. Edit hands the object's address
 * to DialogBoxParamA, and DialogProc stores it in the dialog's user data at WM_INITDIALOG to find
 * the object again in later messages. OK replaces the text, while cancelling or running out of
 * memory leaves it alone, so a caller takes Text() after Edit has returned true.
 */
#include "CmdEditor.h"

#include <new>
#include <string>
#include <utility>
#include <vector>

#include "base/Handles.h"
#include "framework/Module.h"
#include "TolqDBRes.h"

namespace tolq::db {

CCmdEditor::CCmdEditor(const char* text) {
  if (text)
    text_.emplace(text);
}

// The cast cuts the fraction toward zero: 144 dpi give -1, 96 dpi give -0.67 and so 0, for which
// CreateFontA takes its default height.
int CCmdEditor::FontHeight(int pixelsPerInchY) { return static_cast<int>(-0.05 * pixelsPerInchY * 10.0 / 72.0); }

bool CCmdEditor::Edit() {
  const INT_PTR result = DialogBoxParamA(tolq::ModuleInstance(), MAKEINTRESOURCEA(IDD_DB_COMMAND), GetActiveWindow(),
                                         DialogProc, reinterpret_cast<LPARAM>(this));
  // Only now is the edit control gone that was drawing with this font.
  font_.reset();
  return result == IDOK;
}

INT_PTR CALLBACK CCmdEditor::DialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Null for messages that arrive before WM_INITDIALOG, which is why WM_COMMAND checks it.
  auto* editor = reinterpret_cast<CCmdEditor*>(GetWindowLongPtrA(dialog, DWLP_USER));
  // No C++ exception may pass through the Windows code that calls this procedure.
  try {
    switch (msg) {
      case WM_INITDIALOG: {
        editor = reinterpret_cast<CCmdEditor*>(lParam);
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        HWND edit = GetDlgItem(dialog, IDC_DB_COMMAND_TEXT);
        tolq::WindowDc screen(nullptr);
        POINT height{0, FontHeight(GetDeviceCaps(screen.get(), LOGPIXELSY))};
        DPtoLP(screen.get(), &height, 1);
        editor->font_.reset(CreateFontA(height.y, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                                    CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FIXED_PITCH | FF_MODERN, "Courier New"));
        if (editor->font_)
          SendMessageA(edit, WM_SETFONT, reinterpret_cast<WPARAM>(editor->font_.get()), FALSE);
        // Commands longer than the edit's default limit are kept whole.
        SendMessageA(edit, EM_SETLIMITTEXT, 0, 0);
        SetWindowTextA(edit, editor->Text() ? editor->Text() : "");
        return TRUE;
      }
      case WM_COMMAND:
        if (!editor)
          return FALSE;
        if (LOWORD(wParam) == IDOK) {
          HWND edit = GetDlgItem(dialog, IDC_DB_COMMAND_TEXT);
          const int length = GetWindowTextLengthA(edit);
          if (length <= 0) {
            editor->text_.reset();
          } else {
            std::vector<char> text(static_cast<size_t>(length) + 1, '\0');
            GetWindowTextA(edit, text.data(), length + 1);
            // The copy is finished before text_ is touched; if it fails for lack of memory, the
            // old text is still whole.
            std::string taken(text.data());
            editor->text_ = std::move(taken);
          }
          EndDialog(dialog, IDOK);
          return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {
          EndDialog(dialog, IDCANCEL);
          return TRUE;
        }
        return FALSE;
      default:
        return FALSE;
    }
  } catch (const std::bad_alloc&) {
    // The old text stays.
    EndDialog(dialog, IDCANCEL);
    return TRUE;
  }
}

}  // namespace tolq::db
