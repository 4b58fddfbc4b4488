/*
 * Finds the diagram view under the cursor, lets its engine set the cursor and passes on mouse
 * messages that a disabled control would swallow.
 */
#include "ide/core/ViewCursor.h"

#include "engine/include/TolqMessages.h"
#include "ide/core/DocumentRecord.h"
#include "ide/core/ViewMapping.h"

LRESULT AnswerViewCursor(int hit, int mouseMessage, HWND under, HWND window) {
  HWND view = under;
  DocumentRecord* record = view ? FindDocumentRecord(view) : nullptr;
  if (record) {
    // The hit code matters just when the view itself is under the cursor; for a control inside it,
    // the parents are searched instead.
    if (hit != HTCLIENT)
      return 0;
  } else {
    while (view && !record) {
      view = GetParent(view);
      record = view ? FindDocumentRecord(view) : nullptr;
    }
    if (!record)
      return 0;
  }
  const int index = FindViewIndex(record, view);
  if (index < 0)
    return 0;
  POINT cursor;
  GetCursorPos(&cursor);
  ScreenToClient(view, &cursor);
  POINT point = LogicalPoint(record, index, cursor.x, cursor.y);
  if (record->instance) {
    GUIMESSAGE query{GUIMSG_CURSORQUERY, &point, index, nullptr};
    record->instance->SendGuiMessage(&query);
  }
  // Checked after the query, so the engine is asked even when the default handling follows.
  if (record->displayMode == DISPLAYMODE_RUN && index == kUserInterfaceView)
    return 0;
  if (IsWindowEnabled(under))
    return 1;
  POINT client;
  GetCursorPos(&client);
  ScreenToClient(window, &client);
  // The point is relative to `window`, not to the view, and wParam carries no key states.
  PostMessageA(window, static_cast<UINT>(mouseMessage), 0, MAKELPARAM(client.x, client.y));
  return 1;
}
