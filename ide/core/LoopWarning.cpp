/*
 * Registers the loop warning callback with the system service once, and asks the user whether a
 * loop should go on.
 */
#include "ide/core/LoopWarning.h"

#include "framework/EngineServices.h"
#include "base/MessageBox.h"
#include "framework/Module.h"
#include "ide/core/MessageBoxes.h"

int InstallLoopWarning(LoopWarningProc callback) {
  static bool installed = false;
  if (installed)
    return 0;
  // Without a service the flag stays false, so a later call tries again.
  if (SystemService* service = tolq::GetSystemService()) {
    service->SetLoopWarningCallback(callback);
    service->SetLoopThresholds(0, 0);
    installed = true;
  }
  return 0;
}

int AskContinueLoopWith(const LoopQuestion& question) {
  HWND top = GetActiveWindow();
  while (top && GetParent(top))
    top = GetParent(top);
  // SendMessageA returns only after the command is handled, so that happens before the question
  // appears.
  if (top)
    SendMessageA(top, WM_COMMAND, question.stopCommand, 0);
  const int answer = tolq::ShowMessageBox(ActiveBoxOwner(), tolq::LoadText(question.text).c_str(),
                                          tolq::LoadText(question.caption).c_str(), question.boxType);
  return answer == question.goOnAnswer ? 1 : 0;
}
