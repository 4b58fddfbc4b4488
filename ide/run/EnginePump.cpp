/*
 * Runs a worker thread that sends the frame ticks while two manual-reset events are both set, one
 * for running diagrams and one for no pause. Wake, Idle, Pause and Resume change just these events
 * and the pause count. A tick is a SendMessage, so the thread waits for the frame's answer before
 * it goes on. Stop must therefore keep answering sent messages while it waits for the thread.
 */
#include "ide/run/EnginePump.h"

#include "engine/include/TolqMessages.h"

namespace {
constexpr int kTicksBetweenPauses = 4;
}  // namespace

EnginePump& Pump() {
  static EnginePump pump;
  return pump;
}

bool EnginePump::Start() {
  if (thread_)
    return true;
  diagramsRun_.reset(CreateEventA(nullptr, TRUE, FALSE, nullptr));
  // Pauses may have been counted before the start, so the event takes its first state from the
  // count.
  unpaused_.reset(CreateEventA(nullptr, TRUE, pauses_.load() > 0 ? FALSE : TRUE, nullptr));
  if (!diagramsRun_ || !unpaused_)
    return false;
  keepRunning_.store(true);
  thread_.reset(CreateThread(nullptr, 0, ThreadProc, this, 0, nullptr));
  if (!thread_) {
    keepRunning_.store(false);
    return false;
  }
  SetThreadPriority(thread_.get(), THREAD_PRIORITY_BELOW_NORMAL);
  return true;
}

void EnginePump::Stop() {
  if (!thread_)
    return;
  keepRunning_.store(false);
  // Both events are set because the thread waits for the two together; it then sees `keepRunning_`
  // false and ends.
  SetEvent(diagramsRun_.get());
  SetEvent(unpaused_.get());
  HANDLE thread = thread_.get();
  while (MsgWaitForMultipleObjects(1, &thread, FALSE, INFINITE, QS_SENDMESSAGE) != WAIT_OBJECT_0) {
    MSG message;
    PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);  // handles the waiting sends
  }
  thread_.reset();
  diagramsRun_.reset();
  unpaused_.reset();
}

void EnginePump::Wake() {
  if (diagramsRun_)
    SetEvent(diagramsRun_.get());
}

void EnginePump::Idle() {
  if (diagramsRun_)
    ResetEvent(diagramsRun_.get());
}

void EnginePump::Pause() {
  // Nested pauses just count: the first one resets the event, and the last Resume sets it again.
  if (pauses_.fetch_add(1) == 0 && unpaused_)
    ResetEvent(unpaused_.get());
}

void EnginePump::Resume() {
  if (pauses_.fetch_sub(1) == 1 && unpaused_)
    SetEvent(unpaused_.get());
}

DWORD WINAPI EnginePump::ThreadProc(void* pump) {
  static_cast<EnginePump*>(pump)->Run();
  return 0;
}

void EnginePump::Run() {
  int ticks = 0;
  while (keepRunning_.load()) {
    const HANDLE ready[] = {diagramsRun_.get(), unpaused_.get()};
    WaitForMultipleObjects(2, ready, TRUE, INFINITE);
    if (!keepRunning_.load())
      break;
    // A pause can begin between the end of the wait and this line, so the count is tested once
    // more.
    if (pauses_.load() > 0)
      continue;
    if (HWND frame = frame_.load())
      SendMessageA(frame, HM_ENGINETICK, 0, 0);
    if (++ticks >= kTicksBetweenPauses) {
      // Gives up the processor for a moment after each fourth tick, so that ticks in a row do not
      // take all the time.
      Sleep(1);
      ticks = 0;
    }
  }
}
