// A fake component designer: appends its command line to "designer.log" beside itself and
// shows a frame of the shared frame class titled "Modan Designer - Projekt" until it is closed.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

LRESULT CALLBACK FrameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
  char path[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH)
    return 2;
  std::string log = path;
  log = log.substr(0, log.find_last_of('\\') + 1) + "designer.log";
  if (FILE* out = std::fopen(log.c_str(), "ab")) {
    std::fprintf(out, "%s\n", GetCommandLineA());
    std::fclose(out);
  }
  WNDCLASSA frameClass{};
  frameClass.lpfnWndProc = FrameProc;
  frameClass.hInstance = instance;
  frameClass.lpszClassName = "DRAVOLIN";
  RegisterClassA(&frameClass);
  HWND frame = CreateWindowExA(0, "DRAVOLIN", "Modan Designer - Projekt", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200,
                               nullptr, nullptr, instance, nullptr);
  if (!frame)
    return 3;
  ShowWindow(frame, show);
  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  return 0;
}
