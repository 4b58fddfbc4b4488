// The thread that drives running diagrams: while one runs it keeps sending the frame the
// engine tick (1047), which the user-interface thread answers with one processing cycle.
#pragma once
#include <windows.h>

#include <atomic>

#include "base/Handles.h"
#include "ide/core/RunAndWait.h"

// It is also what the module builder holds still while an outside tool runs.
class EnginePump final : public RunWaitPause {
 public:
  EnginePump() = default;
  ~EnginePump() { Stop(); }
  EnginePump(const EnginePump&) = delete;
  EnginePump& operator=(const EnginePump&) = delete;

  // Starts the thread at below-normal priority; false when it cannot be started.
  bool Start();
  // Ends the thread and waits for it. Ticks the thread sends meanwhile are handled, so that
  // a thread blocked in its send to a live frame cannot hold the end up.
  void Stop();
  bool Running() const { return static_cast<bool>(thread_); }

  // The window the ticks go to (null: none are sent).
  void SetFrame(HWND frame) { frame_.store(frame); }
  // A diagram was started: ticks are sent until Idle.
  void Wake();
  // No diagram runs: the thread waits for the next Wake.
  void Idle();
  // While paused (counted, Pause and Resume in pairs) the thread sends no ticks, even while a
  // diagram runs; a tick already on its way is still delivered.
  void Pause() override;
  void Resume() override;
  bool Paused() const { return pauses_.load() > 0; }

 private:
  static DWORD WINAPI ThreadProc(void* pump);
  void Run();

  std::atomic<bool> keepRunning_{false};
  std::atomic<HWND> frame_{nullptr};
  std::atomic<int> pauses_{0};
  tolq::UniqueKernelHandle diagramsRun_;  // manual-reset event, set while a diagram runs
  tolq::UniqueKernelHandle unpaused_;     // manual-reset event, set while not paused
  tolq::UniqueKernelHandle thread_;
};

EnginePump& Pump();

// Pauses the pump for its lifetime.
class PumpPause {
 public:
  explicit PumpPause(EnginePump& pump) : pump_(pump) { pump_.Pause(); }
  ~PumpPause() { pump_.Resume(); }
  PumpPause(const PumpPause&) = delete;
  PumpPause& operator=(const PumpPause&) = delete;

 private:
  EnginePump& pump_;
};
