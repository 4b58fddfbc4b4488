/*
 * Converts texts between the ANSI code page and UTF-16, alone or inside VARIANTs. Lengths are
 * passed explicitly, so embedded zero characters survive. Running out of memory throws, while a
 * value without text is a plain false.
 */
#include "AnsiText.h"

#include <new>

#include "Variant.h"

namespace tolq::db {

std::wstring AnsiToWide(std::string_view text) {
  // The conversion call rejects a length of 0, so empty text is answered here.
  if (text.empty())
    return {};
  int length = MultiByteToWideChar(CP_ACP, 0, text.data(), int(text.size()), nullptr, 0);
  std::wstring wide(length, L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.data(), int(text.size()), wide.data(), length);
  return wide;
}

std::string WideToAnsi(std::wstring_view text) {
  if (text.empty())
    return {};
  // No best fit: a character outside the code page reads as "?", never as a look-alike.
  int length = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
  std::string ansi(length, '\0');
  WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), int(text.size()), ansi.data(), length, nullptr, nullptr);
  return ansi;
}

bool VariantToAnsi(const VARIANT& value, std::string& text) {
  if (value.vt == VT_NULL || value.vt == VT_EMPTY)
    return false;
  if (value.vt == VT_BSTR) {
    text = WideToAnsi(std::wstring_view(value.bstrVal, SysStringLen(value.bstrVal)));
    return true;
  }
  Variant converted;
  HRESULT hr = VariantChangeType(converted.put(), const_cast<VARIANT*>(&value), 0, VT_BSTR);
  // Lack of memory says nothing about the value, so it must not look like a value without text.
  if (hr == E_OUTOFMEMORY)
    throw std::bad_alloc();
  if (FAILED(hr))
    return false;
  text = WideToAnsi(std::wstring_view(converted.get().bstrVal, SysStringLen(converted.get().bstrVal)));
  return true;
}

VARIANT AnsiToVariant(std::string_view text) {
  std::wstring wide = AnsiToWide(text);
  VARIANT v;
  VariantInit(&v);
  v.bstrVal = SysAllocStringLen(wide.data(), UINT(wide.size()));
  if (!v.bstrVal)
    throw std::bad_alloc();
  // The type is set only once the BSTR exists. The caller owns the result and must clear it, for
  // example through Variant::Adopt.
  v.vt = VT_BSTR;
  return v;
}

}  // namespace tolq::db
