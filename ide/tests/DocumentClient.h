// The MDI client document tests open their view windows in, registered as the application's
// own together with its frame.
#pragma once
#include <windows.h>

#include "framework/EngineServices.h"
#include "ide/core/AppState.h"
#include "ide/core/DocumentRecord.h"
#include "ide/core/WindowRegistryHost.h"
#include "ide/documents/Documents.h"

namespace tolq::testing {

// Creates the window registry and an MDI client filling `frame`; null when either fails.
inline HWND OpenDocumentClient(HWND frame) {
  if (!CreateWindowRegistry())
    return nullptr;
  CLIENTCREATESTRUCT create{nullptr, 1000};
  HWND client = CreateWindowExA(0, "MDICLIENT", nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 900, 700, frame, nullptr,
                                App().instance, &create);
  if (client) {
    App().mdiClient = client;
    App().frame = frame;
  }
  return client;
}

// Destroys the client with every view window in it, closes the documents left and releases
// the window registry and the system service.
inline void CloseDocumentClient(HWND client) {
  DestroyWindow(client);
  while (DocumentRecord* record = FirstDocumentRecord())
    CloseDocument(record);
  ResetDocumentList();
  App().mdiClient = nullptr;
  App().frame = nullptr;
  ReleaseWindowRegistry();
  tolq::ReleaseSystemService();
}

}  // namespace tolq::testing
