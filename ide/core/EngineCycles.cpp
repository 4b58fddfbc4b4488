#include "ide/core/EngineCycles.h"

#include <vector>

#include "CycleResult.h"
#include "EngineServices.h"
#include "ide/core/DocumentRecord.h"

namespace {

BOOL CALLBACK RepaintWindowProc(HWND window, LPARAM) {
  UpdateWindow(window);
  return TRUE;
}

}  // namespace

bool ProcessRunningDiagrams() {
  bool ran = false;
  bool wanted = false;
  for (DocumentRecord* record = FirstDocumentRecord(); record; record = record->next) {
    // A diagram halted at a watch point runs no cycle until it continues.
    if (!record->running || !record->instance || record->halted)
      continue;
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
  if (id >= 0)
    service->GetObjectById(id, &copy);
  if (copy) {
    copy->Release();  // the reference just handed out
    copy->Release();  // the one the copy buffer held
  }
}
