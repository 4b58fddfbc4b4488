/*
 * Runs diagrams for testing: one cycle for each running document, or a step or reset of the
 * current one, each followed by a refresh. It also sets the pin style, installs the engine's
 * question about endless loops and gives back the copy buffer's object before the system service
 * is released.
 */
#include "TestRuns.h"

#include <vector>

#include "DocumentRecord.h"
#include "EngineServices.h"
#include "IdeRes.h"
#include "MessageBoxes.h"
#include "TolqMessages.h"

namespace {

// UpdateWindow paints pending areas at once instead of waiting for the message queue; TRUE keeps
// the enumeration going.
BOOL CALLBACK RepaintWindowProc(HWND window, LPARAM) {
  UpdateWindow(window);
  return TRUE;
}

EngineInstance* CurrentInstance() {
  DocumentRecord* current = GetCurrentDocument();
  return current ? current->instance : nullptr;
}

}  // namespace

bool ProcessRunningDiagrams() {
  bool ran = false;
  for (DocumentRecord* record = FirstDocumentRecord(); record; record = record->next) {
    if (!record->running || !record->instance)
      continue;
    record->instance->ProcessCycle();
    record->instance->Refresh();
    ran = true;
  }
  // Painting waits until each running diagram has done its cycle, and is left out when none ran.
  if (ran)
    EnumThreadWindows(GetCurrentThreadId(), RepaintWindowProc, 0);
  return ran;
}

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
  // The old style decides: when lines or arrows were shown, the background is erased before
  // repainting.
  const BOOL erase = previous == PINSTYLE_LINE || previous == PINSTYLE_ARROW;
  for (int view : {kDiagramView, kPrintView})
    if (current->views[view])
      InvalidateRect(current->views[view], nullptr, erase);
}

int InitLoopWarning() {
  static bool installed = false;
  if (installed)
    return 0;
  // `installed` is set only once the service was there, so a call that came too early is made up
  // for by a later one.
  if (SystemService* service = tolq::GetSystemService()) {
    service->SetLoopWarningCallback(AskContinueLoop);
    service->SetLoopThresholds(0, 0);
    installed = true;
  }
  return 0;
}

int __stdcall AskContinueLoop() {
  HWND top = GetActiveWindow();
  // Climbs from the active window to the outermost one, which gets the stop command. SendMessage
  // returns after the command is handled, so the stop comes before the question.
  while (top && GetParent(top))
    top = GetParent(top);
  if (top)
    SendMessageA(top, WM_COMMAND, IDC_TEST_STOP, 0);
  return AskErrorQuestion(IDS_PROBABLE_LOOP) == IDYES ? 1 : 0;
}

// With `release` false the copied object is left alone, but the system service is released all the
// same.
void ReleaseCopyBuffer(bool release) {
  SystemService* service = release ? tolq::GetSystemService() : nullptr;
  if (service) {
    const int count = service->GetCopyCount();
    if (count > 0) {
      std::vector<int> kinds(count);
      std::vector<int> indexes(count);
      const int id = service->GetCopyEntries(kinds.data(), indexes.data());
      EngineInstance* copy = nullptr;
      if (id >= 0)
        service->GetObjectById(id, &copy);
      if (copy) {
        copy->Release();  // the reference just handed out
        copy->Release();  // the one the copy buffer held
      }
    }
  }
  tolq::ReleaseSystemService();
}
