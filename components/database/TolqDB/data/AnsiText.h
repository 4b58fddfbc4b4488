// Texts at the edge of the database layer: the library works in the ANSI code page, the
// drivers and VARIANTs in UTF-16. Characters outside the code page become "?".
#pragma once
#include <windows.h>

#include <string>
#include <string_view>

namespace tolq::db {

std::wstring AnsiToWide(std::string_view text);
std::string WideToAnsi(std::wstring_view text);
// A VARIANT's text in the ANSI code page (VariantChangeType to VT_BSTR); false when it has
// none (NULL, or no conversion).
bool VariantToAnsi(const VARIANT& value, std::string& text);
// A VARIANT holding a new BSTR with the text.
VARIANT AnsiToVariant(std::string_view text);

}  // namespace tolq::db
