/*
 * Finds or draws the bitmap that stands for a hosted control. DrawContainerSymbol looks up the
 * class's registry text, splits it into module and resource id, and loads that picture; if a step
 * of this lookup fails, the control's name is drawn as text instead. Both ways draw into a new
 * bitmap compatible with the caller's device context and hand it over, while helper DCs, font and
 * module stay with scoped owners.
 */
#include "ContainerSymbol.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "base/Handles.h"
#include "base/RegistryValue.h"

namespace tolq::axc {

namespace {

constexpr int kToolboxPictureSide = 16;
constexpr int kPixelsPerPin = 8;
constexpr int kPixelsPerCharacter = 8;
constexpr int kTextSymbolMinHeight = 32;
constexpr int kFontHeight = -11;
constexpr int kToolboxValueSize = MAX_PATH + 16;

HBITMAP LoadToolboxPicture(const CLSID& clsid) {
  const std::string key = tolq::ClassKeyOf(clsid) + "\\ToolboxBitmap32";
  char value[kToolboxValueSize] = {};
  if (!tolq::ReadClassesRootText(key.c_str(), "", value, sizeof value))
    return nullptr;
  std::string module;
  int id = 0;
  if (!ParseToolboxBitmap(value, &module, &id))
    return nullptr;
  // Loaded as a data file, so the module's resources can be read without running its code.
  tolq::UniqueModule library(LoadLibraryExA(module.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
  if (!library)
    return nullptr;
  return static_cast<HBITMAP>(
      LoadImageA(library.get(), MAKEINTRESOURCEA(id), IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR));
}

HBITMAP StretchedPicture(HDC reference, HBITMAP picture, int side) {
  tolq::UniqueMemoryDc source(CreateCompatibleDC(reference)), target(CreateCompatibleDC(reference));
  HBITMAP symbol = source && target ? CreateCompatibleBitmap(reference, side, side) : nullptr;
  if (!symbol)
    return nullptr;
  BITMAP info{};
  // If the size cannot be read, info stays zero and the toolbox side of 16 stands in for it below.
  GetObjectA(picture, sizeof info, &info);
  // Declared after the DCs, so both selections end before the DCs do.
  tolq::SelectedObject from(source.get(), picture), to(target.get(), symbol);
  SetStretchBltMode(target.get(), COLORONCOLOR);
  StretchBlt(target.get(), 0, 0, side, side, source.get(), 0, 0, info.bmWidth ? info.bmWidth : kToolboxPictureSide,
             info.bmHeight ? info.bmHeight : kToolboxPictureSide, SRCCOPY);
  return symbol;
}

HBITMAP TextSymbol(HDC reference, const char* name, int pins) {
  const int length = static_cast<int>(std::strlen(name));
  // Eight pixels per character, at least one character wide: a name of 6 characters gives 48, an
  // empty one 8.
  const int width = std::max(kPixelsPerCharacter, kPixelsPerCharacter * length);
  // Five pins give 40 pixels; three would give 24 and are raised to 32.
  const int height = std::max(kTextSymbolMinHeight, kPixelsPerPin * pins);
  tolq::UniqueMemoryDc memory(CreateCompatibleDC(reference));
  HBITMAP symbol = memory ? CreateCompatibleBitmap(reference, width, height) : nullptr;
  if (!symbol)
    return nullptr;
  tolq::SelectedObject selected(memory.get(), symbol);
  // FillRect leaves out the right and bottom edges, so a one-pixel border stays free for the
  // frame.
  RECT inside{1, 1, width - 1, height - 1};
  FillRect(memory.get(), &inside, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  {
    tolq::SelectedObject pen(memory.get(), GetStockObject(BLACK_PEN));
    const POINT frame[] = {{0, 0}, {width - 1, 0}, {width - 1, height - 1}, {0, height - 1}, {0, 0}};
    Polyline(memory.get(), frame, static_cast<int>(std::size(frame)));
  }
  tolq::UniqueFont font(CreateFontA(kFontHeight, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET,
                                    OUT_STROKE_PRECIS, CLIP_STROKE_PRECIS, DRAFT_QUALITY, VARIABLE_PITCH | FF_SWISS,
                                    "Arial"));
  tolq::SelectedObject selectedFont(memory.get(), font.get());
  SetTextColor(memory.get(), RGB(0, 0, 0));
  SetBkMode(memory.get(), TRANSPARENT);
  RECT all{0, 0, width, height};
  DrawTextA(memory.get(), name, length, &all, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  return symbol;
}

}  // namespace

bool ParseToolboxBitmap(const std::string& value, std::string* module, int* resourceId) {
  // The last comma separates the id, so a path may contain commas itself.
  const std::size_t comma = value.rfind(',');
  if (comma == std::string::npos || comma == 0)
    return false;
  const char* number = value.c_str() + comma + 1;
  char* end = nullptr;
  const long id = std::strtol(number, &end, 10);
  // Resource ids travel in 16 bits, hence the upper limit.
  if (end == number || id <= 0 || id > 0xFFFF)
    return false;
  while (*end == ' ')
    ++end;
  if (*end)
    return false;
  std::string path = value.substr(0, comma);
  while (!path.empty() && path.back() == ' ')
    path.pop_back();
  *module = path;
  *resourceId = static_cast<int>(id);
  // A path of blanks alone is empty by now and fails, although both outputs have been written.
  return !path.empty();
}

HBITMAP DrawContainerSymbol(HDC reference, const CLSID& clsid, const char* name, int pins) {
  if (!reference)
    return nullptr;
  // Once a picture is loaded there is no way back to the text: if stretching fails, the result is
  // null. One pin gives a side of 16, five give 40.
  if (tolq::UniqueBitmap picture(LoadToolboxPicture(clsid)); picture)
    return StretchedPicture(reference, picture.get(), std::max(kToolboxPictureSide, kPixelsPerPin * pins));
  return TextSymbol(reference, name ? name : "", pins);
}

}  // namespace tolq::axc
