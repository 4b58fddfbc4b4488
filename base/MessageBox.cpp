/*
 * Picks the hook or MessageBoxA by one lookup, kept even when null.
 */
#include "MessageBox.h"

namespace tolq {

namespace {

MessageBoxHook HostHook() {
  // GetModuleHandleA(nullptr) is the process's executable, even when this code runs in a DLL.
  static const MessageBoxHook hook = reinterpret_cast<MessageBoxHook>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA(nullptr), "TolqMessageBoxHook")));
  return hook;
}

}  // namespace

int ShowMessageBox(HWND owner, const char* text, const char* caption, UINT flags) {
  if (MessageBoxHook hook = HostHook())
    return hook(owner, text, caption, flags);
  return MessageBoxA(owner, text, caption, flags);
}

}  // namespace tolq
