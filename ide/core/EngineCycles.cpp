/*
 * Drives the engine instances held by the document records: it resets or steps the current one,
 * runs a cycle of each running one, and releases the copy buffer's instance. Each reset or cycle
 * is followed by a refresh of the same instance.
 */
#include "ide/core/EngineCycles.h"

#include <vector>

#include "engine/include/CycleResult.h"
#include "framework/EngineServices.h"
#include "ide/core/DocumentRecord.h"

namespace {

// Returning TRUE keeps the enumeration going to the next window.
BOOL CALLBACK RepaintWindowProc(HWND window, LPARAM) {
  UpdateWindow(window);
  return TRUE;
}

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

bool ProcessRunningDiagrams() {
  bool ran = false;
  bool wanted = false;
  for (DocumentRecord* record = FirstDocumentRecord(); record; record = record->next) {
    // A diagram halted at a watch point runs no cycle until it continues.
    if (!record->running || !record->instance || record->halted)
      continue;
    // `|=` still makes the call once `wanted` is true; a short-circuiting `||` would skip the
    // cycles of later diagrams.
    wanted |= record->instance->ProcessCycle() != ENGINE_S_NOCYCLEWORK;
    record->instance->Refresh();
    ran = true;
  }
  if (ran)
    EnumThreadWindows(GetCurrentThreadId(), RepaintWindowProc, 0);
  return wanted;
}

void ReleaseCopyBufferInstance() {
  SystemService* service = tolq::GetSystemService();
  if (!service)
    return;
  const int count = service->GetCopyCount();
  if (count <= 0)
    return;
  std::vector<int> kinds(count);
  std::vector<int> indexes(count);
  const int id = service->GetCopyEntries(kinds.data(), indexes.data());
  EngineInstance* copy = nullptr;
  // A negative id leaves `copy` null, and nothing is released.
  if (id >= 0)
    service->GetObjectById(id, &copy);
  if (copy) {
    copy->Release();  // the reference just handed out
    copy->Release();  // the one the copy buffer held
  }
}
