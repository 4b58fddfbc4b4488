#include "ide/run/TestRuns.h"

#include <vector>

#include "EngineServices.h"
#include "TolqMessages.h"
#include "ide/core/DocumentRecord.h"
#include "ide/core/EngineCycles.h"
#include "ide/core/IdeRes.h"
#include "ide/core/MessageBoxes.h"

namespace {

EngineInstance* CurrentInstance() {
  DocumentRecord* current = GetCurrentDocument();
  return current ? current->instance : nullptr;
}

}  // namespace

int ResetActiveDiagram() {
  EngineInstance* instance = CurrentInstance();
  if (!instance)
    return 14;
  instance->Reset();
  instance->Refresh();
  return 0;
}

int StepActiveDiagram() {
  EngineInstance* instance = CurrentInstance();
  if (!instance)
    return 14;
  instance->ProcessCycle();
  instance->Refresh();
  return 0;
}

void SetPinStyle(int style) {
  DocumentRecord* current = GetCurrentDocument();
  ComponentNode* root = current ? RootNodeOf(current->instance) : nullptr;
  if (!root || !root->descriptor)
    return;
  const int previous = root->descriptor->pinStyle;
  root->descriptor->pinStyle = style;
  GUIMESSAGE changed{GUIMSG_VIEWCHANGED, nullptr, 0, nullptr};
  current->instance->SendGuiMessage(&changed);
  const BOOL erase = previous == PINSTYLE_LINE || previous == PINSTYLE_ARROW;
  for (int view : {kDiagramView, kPrintView})
    if (current->views[view])
      InvalidateRect(current->views[view], nullptr, erase);
}

int InitLoopWarning() {
  static bool installed = false;
  if (installed)
    return 0;
  if (SystemService* service = tolq::GetSystemService()) {
    service->SetLoopWarningCallback(AskContinueLoop);
    service->SetLoopThresholds(0, 0);
    installed = true;
  }
  return 0;
}

int __stdcall AskContinueLoop() {
  HWND top = GetActiveWindow();
  while (top && GetParent(top))
    top = GetParent(top);
  if (top)
    SendMessageA(top, WM_COMMAND, IDC_TEST_STOP, 0);
  return AskErrorQuestion(IDS_PROBABLE_LOOP) == IDYES ? 1 : 0;
}

void ReleaseCopyBuffer(bool release) {
  if (release)
    ReleaseCopyBufferInstance();
  tolq::ReleaseSystemService();
}
