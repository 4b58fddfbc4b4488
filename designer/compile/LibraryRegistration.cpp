/*
 * Finds the library registered for the project GUID and calls its unregistration and registration
 * exports around the writing of the class component files. RegisterGeneratedDll drives the pass
 * and reaches the registry and the library only through RegisteredLibraries, which SystemLibraries
 * implements on the Windows calls. The order matters: the path is read before the unregistering,
 * since that call may remove the key it comes from.
 */
#include "LibraryRegistration.h"

#include <cstdio>
#include <cstring>

#include "GeneratedFiles.h"
#include "base/Handles.h"

namespace tolq::designer::compile {

namespace {

constexpr std::size_t kPathBytes = 256;

std::string RegistryForm(const GUID& g) {
  char text[40];
  std::snprintf(text, sizeof text, "{%08lX-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                static_cast<unsigned long>(g.Data1), g.Data2, g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3],
                g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
  return text;
}

class SystemLibraries : public RegisteredLibraries {
 public:
  std::string PathOf(const GUID& clsid) override {
    const std::string key = "CLSID\\" + RegistryForm(clsid) + "\\InprocServer32";
    HKEY opened = nullptr;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS)
      return "";
    UniqueRegKey keyHandle(opened);
    char path[kPathBytes] = {};
    // One byte of the zero-filled buffer is held back, so a value stored without a terminator
    // still ends in zero; a value longer than 255 bytes makes the query fail and counts as no
    // library.
    DWORD size = sizeof path - 1;
    DWORD type = REG_NONE;
    if (RegQueryValueExA(keyHandle.get(), nullptr, nullptr, &type, reinterpret_cast<BYTE*>(path), &size) !=
            ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ))
      return "";
    return std::string(path, strnlen(path, sizeof path));
  }

  bool CallExport(const std::string& path, const char* name) override {
    UniqueModule library(LoadLibraryA(path.c_str()));
    if (!library)
      return false;
    using Export = HRESULT(STDAPICALLTYPE*)();
    // The HRESULT of the export is not passed on: true says only that the library was loaded.
    if (auto call = reinterpret_cast<Export>(reinterpret_cast<void*>(GetProcAddress(library.get(), name))))
      call();
    return true;
  }
};

}  // namespace

RegisteredLibraries& SystemRegisteredLibraries() {
  static SystemLibraries libraries;
  return libraries;
}

bool IsProjectLibrary(const CDllDesc& doc, const std::string& path) {
  const std::string full = generate::FullPath(path);
  for (CDllDesc::Folder folder : {CDllDesc::Folder::kProject, CDllDesc::Folder::kObject}) {
    const std::string own = doc.GetFolder(folder);
    if (!own.empty() && generate::PathLiesIn(full, generate::FullPath(own)))
      return true;
  }
  // Without a separator find_last_of gives npos, and npos + 1 wraps to 0, so the whole string is
  // the name.
  const std::string name = full.substr(full.find_last_of("\\/") + 1);
  return lstrcmpiA(name.c_str(), (doc.name + ".dll").c_str()) == 0;
}

int RegisterGeneratedDll(CDllDesc& doc, generate::UpdateMode mode, ComponentFileWriter& writer,
                         RegisteredLibraries& libraries, generate::RunDisplay* display,
                         const ForeignLibraryQuestion& askForeign) {
  const std::string path = libraries.PathOf(doc.projectGuid);
  // The question comes last in the test, so it is not put for an empty path or the project's own
  // library.
  const bool ours = !path.empty() && (IsProjectLibrary(doc, path) || (askForeign && askForeign(path)));
  const bool unregistered = ours && libraries.CallExport(path, "DllUnregisterServer");
  int code = 0;
  for (CElemDesc* cls : doc.classes.As<CElemDesc>()) {
    if (cls->id <= 0)
      continue;
    if (display)
      display->Status(generate::RunStatus::kGenerating, cls->componentFileName);
    if (writer.WriteComponentFile(doc, *cls, mode) != 0) {
      code = kComponentFileNotWritten;
      break;
    }
  }
  if (display && code == 0)
    display->Status(generate::RunStatus::kReady, "");
  if (unregistered)
    libraries.CallExport(path, "DllRegisterServer");
  return code;
}

}  // namespace tolq::designer::compile
