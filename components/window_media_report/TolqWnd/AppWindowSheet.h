// The application window's property sheet "Eigenschaften von Fenster": the pages
// "Standardeigenschaften" (dialog 102), "Weitere Eigenschaften" (103) and "Farben" (107, the
// framework's colour page with this library's ids). The pages edit the element's property
// table in place; Cancel puts back the copy taken when the sheet opened.
#pragma once
#include <windows.h>
#include <prsht.h>

#include <cstddef>

namespace tolq::wnd {

// The sizes of the page and header records the sheet hands over (the second versions, up to
// the header subtitle and the header bitmap).
inline constexpr UINT kPageRecordSize = offsetof(PROPSHEETPAGEA, pszHeaderSubTitle) + sizeof(LPCSTR);
inline constexpr UINT kHeaderRecordSize = offsetof(PROPSHEETHEADERA, hbmHeader) + sizeof(HBITMAP);

INT_PTR CALLBACK AppPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
UINT CALLBACK AppPageCallback(HWND window, UINT message, LPPROPSHEETPAGEA page);

}  // namespace tolq::wnd
