// Animation frames per second of the default pipe with its gradient on, 300 x 150, interval
// 1 ms, driven by its own timer through the pipe window's procedure, against the plain GDI
// baseline of the same window size animated the same way (pipe_baseline.cpp), in one run.
// Prints pipe_animation_fps, pipe_baseline_fps and pipe_fps_ratio.
//
// Usage: pipe_bench [milliseconds per measurement]
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "BenchClock.h"
#include "Module.h"
#include "Roehre.h"
#include "RoehreWindow.h"
#include "WindowMap.h"
#include "pipe_baseline.h"

namespace {

constexpr int kWidth = 300;
constexpr int kHeight = 150;

// Runs the thread's message loop for `milliseconds`, calling `afterEach` after every message.
void RunLoop(double milliseconds, const std::function<void()>& afterEach) {
  const double end = tolq::bench::NowMs() + milliseconds;
  while (tolq::bench::NowMs() < end) {
    MSG msg;
    if (!PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_ALLINPUT);
      continue;
    }
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
    afterEach();
  }
}

}  // namespace

int main(int argc, char** argv) {
  const double milliseconds = argc > 1 ? std::max(100, std::atoi(argv[1])) : 3000;
  HINSTANCE instance = GetModuleHandleA(nullptr);
  HWND frame = CreateWindowExA(0, "STATIC", "pipe_bench", WS_OVERLAPPED | WS_VISIBLE, 0, 0, kWidth + 40, kHeight + 60,
                               nullptr, nullptr, instance, nullptr);
  if (!frame || !tolq::pipe::RegisterRoehreClass(instance)) {
    std::fprintf(stderr, "pipe_bench: no window\n");
    return 1;
  }
  CreateHwndMap();

  // The pipe: its element found through the window map, as in a running diagram.
  long pipeFrames = 0;
  {
    tolq::pipe::CRoehre pipe;
    pipe.MutableSettings().animation = 1;
    pipe.MutableSettings().gradient = 1;
    pipe.MutableSettings().interval = 1;
    pipe.Layout();
    HWND window = CreateWindowExA(WS_EX_TRANSPARENT, tolq::pipe::kRoehreWindowClass, "", WS_CHILD | WS_VISIBLE, 0, 0,
                                  kWidth, kHeight, frame, nullptr, instance, nullptr);
    HwndMapAdd(window, &pipe);
    int phase = tolq::pipe::SharedFlowPhase().value;
    InvalidateRect(window, nullptr, FALSE);
    RunLoop(milliseconds, [&] {
      if (tolq::pipe::SharedFlowPhase().value != phase) {
        phase = tolq::pipe::SharedFlowPhase().value;
        ++pipeFrames;
      }
    });
    HwndMapRemove(window);
    DestroyWindow(window);
  }

  HWND baseline = CreateBaselineWindow(frame, kWidth, kHeight);
  if (!baseline) {
    std::fprintf(stderr, "pipe_bench: no baseline window\n");
    return 1;
  }
  InvalidateRect(baseline, nullptr, FALSE);
  RunLoop(milliseconds, [] {});
  const long baselineFrames = BaselineFrames();

  const double pipeFps = pipeFrames * 1000.0 / milliseconds;
  const double baselineFps = baselineFrames * 1000.0 / milliseconds;
  std::printf("pipe_animation_fps %.1f fps\n", pipeFps);
  std::printf("pipe_baseline_fps %.1f fps\n", baselineFps);
  std::printf("pipe_fps_ratio %.3f x\n", baselineFps > 0 ? pipeFps / baselineFps : 0.0);
  FreeHwndMap();
  DestroyWindow(frame);
  return 0;
}
