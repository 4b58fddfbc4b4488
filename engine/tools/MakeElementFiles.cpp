// tolqmkfile: writes element and component files from their text descriptions, and empty
// diagrams (templates) as the development environment makes a new one.
//
//   tolqmkfile [<description> <file> | --empty-diagram <editor library> <file>] ...
//
// Run by the build (tolq_element_file and tolq_template_file in
// cmake/TolqElementFiles.cmake). Exit code 0 when every file was written; otherwise each
// failure is reported as "<description>:<line>: <reason>" (or "<file>: <reason>") and the
// code is 1.
#include <windows.h>
#include <objbase.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "BmpImage.h"
#include "ClassTable.h"
#include "ElementFile.h"
#include "FileContainer.h"
#include "Handles.h"
#include "GenericPins.h"
#include "SystemServiceImpl.h"
#include "TolqMessages.h"

namespace {

constexpr const char* kEmptyDiagram = "--empty-diagram";
constexpr int kEditorElementType = 1;  // the diagram editor of the editor library
constexpr int kPinPitch = 8;           // least distance of a symbol's pins, in pixels

// The engine's classes and the editor library's class object, registered in this process
// for as long as it runs: the editor finds the engine's services as in a program.
bool RegisterClasses(const char* editorLibrary) {
  static bool registered = [] {
    for (const tolq::engine::EngineClass* c = tolq::engine::kEngineClasses; c->clsid; ++c) {
      IClassFactory* factory = tolq::engine::NewClassFactory(c->create);
      DWORD cookie = 0;
      const HRESULT hr = CoRegisterClassObject(*c->clsid, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie);
      factory->Release();
      if (FAILED(hr))
        return false;
    }
    return true;
  }();
  if (!registered)
    return false;
  HMODULE library = LoadLibraryA(editorLibrary);  // kept for the run
  using GetClassObject = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);
  void* entry = library ? reinterpret_cast<void*>(GetProcAddress(library, "DllGetClassObject")) : nullptr;
  auto get = reinterpret_cast<GetClassObject>(entry);
  IClassFactory* factory = nullptr;
  if (!get || FAILED(get(tolq::engine::CLSID_DiagramEditor, IID_IClassFactory, reinterpret_cast<void**>(&factory))))
    return false;
  DWORD cookie = 0;
  const HRESULT hr = CoRegisterClassObject(tolq::engine::CLSID_DiagramEditor, factory, CLSCTX_INPROC_SERVER,
                                           REGCLS_MULTIPLEUSE, &cookie);
  factory->Release();
  return SUCCEEDED(hr);
}

// An empty diagram as the development environment makes a new one: the diagram editor as
// its only element, set up for the top level, written by the engine's own writer.
bool MakeEmptyDiagram(const char* editorLibrary, const char* filePath) {
  if (!RegisterClasses(editorLibrary)) {
    std::fprintf(stderr, "%s: the diagram editor of %s cannot be created\n", filePath, editorLibrary);
    return false;
  }
  SystemService* service = nullptr;
  EngineInstance* instance = nullptr;
  if (SUCCEEDED(tolq::engine::CreateSystemService(IID_SystemService, reinterpret_cast<void**>(&service))))
    service->NewDiagram(filePath, &instance);
  if (!instance) {
    if (service)
      service->Release();
    std::fprintf(stderr, "%s: no new diagram\n", filePath);
    return false;
  }
  int editorId = 0;
  int second = 0;
  bool written = CreateElementOf(*instance, tolq::engine::CLSID_DiagramEditor, kEditorElementType, &editorId,
                                 &second) == ENGINE_OK;
  if (written) {
    int32_t setup[4] = {editorId, second, 1, 1};
    BSTMESSAGE editorSetup{STDMSG_ELEMENTDATA, nullptr, 0, setup};
    instance->SendToElement(editorId, &editorSetup);
    written = instance->Save(filePath) == ENGINE_OK;
  }
  instance->Release();
  service->Release();
  if (!written)
    std::fprintf(stderr, "%s: cannot be written\n", filePath);
  return written;
}

// The widest face a caption may ask for: the standard registers place their symbols 110
// pixels apart, two columns within the palette's narrow page.
constexpr int kWidestCaptionFace = 100;

// The symbol a description asks for: a raised face with its caption, as a 24-bit BMP image.
// A face too narrow for its caption grows to show the whole of it, up to the widest face.
bool DrawSymbol(tolq::engine::DescribedSymbol* symbol) {
  constexpr int kCaptionMargin = 5;  // on each side, the raised edge within it
  if (symbol->width <= 0)
    return true;
  tolq::UniqueMemoryDc memory(CreateCompatibleDC(nullptr));
  if (!memory)
    return false;
  {
    tolq::SelectedObject font(memory.get(), GetStockObject(DEFAULT_GUI_FONT));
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
  info.bmiHeader.biBitCount = 24;
  void* bits = nullptr;
  tolq::UniqueBitmap bitmap(CreateDIBSection(memory.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!bitmap)
    return false;
  {
    tolq::SelectedObject selected(memory.get(), bitmap.get());
    RECT face{0, 0, symbol->width, symbol->height};
    FillRect(memory.get(), &face, GetSysColorBrush(COLOR_BTNFACE));
    DrawEdge(memory.get(), &face, EDGE_RAISED, BF_RECT | BF_ADJUST);
    tolq::SelectedObject font(memory.get(), GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(memory.get(), TRANSPARENT);
    SetTextColor(memory.get(), GetSysColor(COLOR_BTNTEXT));
    DrawTextA(memory.get(), symbol->caption.c_str(), -1, &face, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  }
  symbol->image = tolq::BmpImageOfBitmap(bitmap.get(), 24);
  return !symbol->image.empty();
}

bool Make(const char* descriptionPath, const char* filePath) {
  std::ifstream in(descriptionPath, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "%s: cannot be read\n", descriptionPath);
    return false;
  }
  const std::string text(std::istreambuf_iterator<char>(in), {});
  tolq::engine::ElementDescription description;
  std::string reason;
  if (const int line = tolq::engine::ParseElementDescription(text, &description, &reason)) {
    std::fprintf(stderr, "%s:%d: %s\n", descriptionPath, line, reason.c_str());
    return false;
  }
  // Room for the pins of the fuller side.
  const std::size_t pins = std::max(description.inputs.size(), description.outputs.size());
  description.symbol.height = std::max(description.symbol.height, kPinPitch * static_cast<int>(pins + 1));
  if (!DrawSymbol(&description.symbol)) {
    std::fprintf(stderr, "%s: the symbol cannot be drawn\n", descriptionPath);
    return false;
  }
  std::vector<std::uint8_t> image;
  if (const int rc = tolq::engine::MakeElementFileImage(description, &image)) {
    std::fprintf(stderr, "%s: no file image (engine code %d)\n", descriptionPath, rc);
    return false;
  }
  if (tolq::engine::SaveFileSafely(filePath, image) != 0) {
    std::fprintf(stderr, "%s: cannot be written\n", filePath);
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: tolqmkfile [<description> <file> | %s <editor library> <file>] ...\n",
                 kEmptyDiagram);
    return 2;
  }
  if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)))
    return 2;
  bool ok = true;
  int i = 1;
  while (i < argc) {
    if (std::strcmp(argv[i], kEmptyDiagram) == 0 && i + 2 < argc) {
      ok = MakeEmptyDiagram(argv[i + 1], argv[i + 2]) && ok;
      i += 3;
    } else if (i + 1 < argc) {
      ok = Make(argv[i], argv[i + 1]) && ok;
      i += 2;
    } else {
      std::fprintf(stderr, "%s: no file to write\n", argv[i]);
      ok = false;
      ++i;
    }
  }
  CoUninitialize();
  return ok ? 0 : 1;
}
