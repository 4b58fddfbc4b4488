// main() of every test program: an apartment-threaded COM thread like the programs'
// user-interface thread, common controls, and the message-box hook of the process.
#include <windows.h>
#include <commctrl.h>
#include <objbase.h>

#include <gtest/gtest.h>

#include "MessageBoxCapture.h"

extern "C" __declspec(dllexport) int TolqMessageBoxHook(HWND owner, const char* text,
                                                         const char* caption, UINT flags) {
  return tolq::testing::DispatchMessageBox(owner, text, caption, flags);
}

int main(int argc, char** argv) {
  // Crashes and assertion failures are reported on stderr, never in a dialog.
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
  testing::InitGoogleTest(&argc, argv);
  if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)))
    return 2;
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_WIN95_CLASSES | ICC_DATE_CLASSES};
  InitCommonControlsEx(&icc);
  int result = RUN_ALL_TESTS();
  CoUninitialize();
  return result;
}
