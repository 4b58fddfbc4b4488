/*
 * Composes a system error box from string-table texts; an empty line follows the message even when
 * no hint is added.
 */
#include "MessageBoxes.h"

#include <string>

#include "MessageBox.h"
#include "Module.h"
#include "resource.h"

int ShowSystemErrorById(UINT id, bool withHint) {
  std::string text = tolq::LoadText(id) + "\n\n";
  if (withHint)
    text += tolq::LoadText(IDS_HINT_QUIT_WITHOUT_SAVING);
  return tolq::ShowMessageBox(GetActiveWindow(), text.c_str(),
                              tolq::LoadText(IDS_CAPTION_SYSTEM_ERROR).c_str(), MB_ICONERROR | MB_OK);
}
