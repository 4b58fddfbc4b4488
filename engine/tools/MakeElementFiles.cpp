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

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>

#include "ClassTable.h"
#include "ElementFile.h"
#include "GenericPins.h"
#include "TemplateFiles.h"

namespace {

constexpr const char* kEmptyDiagram = "--empty-diagram";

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
  if (const int rc = tolq::engine::WriteEmptyDiagram(filePath)) {
    std::fprintf(stderr, "%s: cannot be written (engine code %d)\n", filePath, rc);
    return false;
  }
  return true;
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
  if (const int rc = tolq::engine::WriteElementFile(std::move(description), filePath)) {
    std::fprintf(stderr, "%s: cannot be written (engine code %d)\n", filePath, rc);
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
