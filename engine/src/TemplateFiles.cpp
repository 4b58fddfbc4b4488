#include "TemplateFiles.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "base/BmpImage.h"
#include "FileContainer.h"
#include "GenericPins.h"
#include "base/Handles.h"
#include "Instance.h"
#include "TolqMessages.h"

namespace tolq::engine {

namespace {

// The widest face a caption may ask for: the standard registers place their symbols 110
// pixels apart, two columns within the palette's narrow page.
constexpr int kWidestCaptionFace = 100;
constexpr int kCaptionMargin = 5;  // on each side of a caption, the raised edge within it
constexpr int kSymbolBitsPerPixel = 24;

// The face of a described symbol with its caption, as a BMP image. A face too narrow for its
// caption grows to show the whole of it, up to the widest face.
bool DrawFace(DescribedSymbol* symbol) {
  UniqueMemoryDc memory(CreateCompatibleDC(nullptr));
  if (!memory)
    return false;
  {
    SelectedObject font(memory.get(), GetStockObject(DEFAULT_GUI_FONT));
    SIZE caption{};
    if (GetTextExtentPoint32A(memory.get(), symbol->caption.c_str(), static_cast<int>(symbol->caption.size()),
                              &caption))
      symbol->width = std::max(symbol->width,
                               std::min(static_cast<int>(caption.cx) + 2 * kCaptionMargin, kWidestCaptionFace));
  }
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = symbol->width;
  info.bmiHeader.biHeight = symbol->height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = kSymbolBitsPerPixel;
  void* bits = nullptr;
  UniqueBitmap bitmap(CreateDIBSection(memory.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!bitmap)
    return false;
  {
    SelectedObject selected(memory.get(), bitmap.get());
    RECT face{0, 0, symbol->width, symbol->height};
    FillRect(memory.get(), &face, GetSysColorBrush(COLOR_BTNFACE));
    DrawEdge(memory.get(), &face, EDGE_RAISED, BF_RECT | BF_ADJUST);
    SelectedObject font(memory.get(), GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(memory.get(), TRANSPARENT);
    SetTextColor(memory.get(), GetSysColor(COLOR_BTNTEXT));
    DrawTextA(memory.get(), symbol->caption.c_str(), -1, &face, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  }
  symbol->image = BmpImageOfBitmap(bitmap.get(), kSymbolBitsPerPixel);
  return !symbol->image.empty();
}

}  // namespace

bool DrawDescribedSymbol(ElementDescription* description) {
  DescribedSymbol& symbol = description->symbol;
  if (symbol.width <= 0)
    return true;
  const std::size_t pins = std::max(description->inputs.size(), description->outputs.size());
  symbol.height = std::max(symbol.height, kPinPitch * static_cast<int>(pins + 1));
  return DrawFace(&symbol);
}

int WriteElementFile(ElementDescription description, const char* path) {
  if (!path || !*path)
    return ENGINE_E_INTERNAL;
  if (!DrawDescribedSymbol(&description))
    return ENGINE_E_OUTOFMEMORY;
  std::vector<std::uint8_t> image;
  if (const int rc = MakeElementFileImage(description, &image))
    return rc;
  return SaveFileSafely(path, image);
}

int WriteEmptyDiagram(const char* path) {
  if (!path || !*path)
    return ENGINE_E_INTERNAL;
  InstanceHold instance(Instance::Create(path));
  int editorId = 0;
  int second = 0;
  if (const int rc = CreateElementOf(*instance, CLSID_DiagramEditor, kEditorElementType, &editorId, &second))
    return rc;
  int32_t setup[4] = {editorId, second, 1, 1};
  BSTMESSAGE editorSetup{STDMSG_ELEMENTDATA, nullptr, 0, setup};
  instance->SendToElement(editorId, &editorSetup);
  return instance->Save(path);
}

}  // namespace tolq::engine
