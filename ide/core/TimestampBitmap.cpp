/*
 * Stamps a bitmap resource with the current date above the current time and hands it to a
 * document's engine instance. Bitmap, font and memory device context live just for the call.
 * Without a record or an engine the drawing is thrown away; the result is 0 on each path.
 */
#include "ide/core/TimestampBitmap.h"

#include "base/Handles.h"
#include "ide/core/AppState.h"
#include "ide/core/IdeRes.h"

int DrawTimestampBitmap(const DocumentRecord* record) {
  tolq::WindowDc screen(nullptr);
  tolq::UniqueMemoryDc memory(CreateCompatibleDC(screen.get()));
  tolq::UniqueBitmap bitmap(static_cast<HBITMAP>(
      LoadImageA(App().instance, MAKEINTRESOURCEA(IDB_TIMESTAMP), IMAGE_BITMAP, 0, 0, 0)));
  if (!memory || !bitmap)
    return 0;
  tolq::UniqueFont font(CreateFontA(-7, 0, 0, 0, FW_DONTCARE, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                                    CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, "Small fonts"));
  {
    // These selections end with the block, before the engine gets the bitmap: a bitmap still
    // selected into one device context cannot be selected into another.
    tolq::SelectedObject selectedBitmap(memory.get(), bitmap.get());
    tolq::SelectedObject brush(memory.get(), GetStockObject(WHITE_BRUSH));
    tolq::SelectedObject pen(memory.get(), GetStockObject(BLACK_PEN));
    tolq::SelectedObject selectedFont(memory.get(), font.get());
    char time[32] = {};
    char date[32] = {};
    // The quoted separators are literal, so the layout stays "09:05:03" whatever separator the
    // locale prefers.
    GetTimeFormatA(LOCALE_SYSTEM_DEFAULT, 0, nullptr, "HH':'mm':'ss", time, sizeof time);
    GetDateFormatA(LOCALE_USER_DEFAULT, 0, nullptr, "dd'.'MM'.'yy", date, sizeof date);
    SetTextColor(memory.get(), RGB(0, 0, 0));
    SetBkMode(memory.get(), TRANSPARENT);
    RECT dateLine{1, 2, 32, 10};
    RECT timeLine{1, 11, 32, 19};
    DrawTextA(memory.get(), date, -1, &dateLine, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    DrawTextA(memory.get(), time, -1, &timeLine, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  }
  // The engine keeps a copy of its own.
  if (record && record->instance)
    record->instance->SetSymbolBitmap(bitmap.get());
  return 0;
}
