// The registration pass after a generation run: the library built from the project (the one
// HKEY_CLASSES_ROOT names for the project GUID) is unregistered, every class's component file
// is written, and the library is registered again. It loads and runs that library's
// registration exports: whatever the registry names for the project GUID is run.
#pragma once
#include <windows.h>

#include <string>

#include "GenerationDriver.h"

namespace tolq::designer::compile {

// A component file that could not be written; the library stays unregistered.
inline constexpr int kComponentFileNotWritten = -140;

// Writes a class's component file.
class ComponentFileWriter {
 public:
  virtual ~ComponentFileWriter() = default;
  // 0 when written.
  virtual int WriteComponentFile(CDllDesc& doc, CElemDesc& cls, generate::UpdateMode mode) = 0;
};

// The registered library of a class id and its registration exports.
class RegisteredLibraries {
 public:
  virtual ~RegisteredLibraries() = default;
  // The default value of "CLSID\{guid}\InprocServer32" below HKEY_CLASSES_ROOT (at most 255
  // characters); empty when there is none.
  virtual std::string PathOf(const GUID& clsid) = 0;
  // Loads the library, calls the export (when it has it) and unloads the library; false when
  // the library did not load.
  virtual bool CallExport(const std::string& path, const char* name) = 0;
};

RegisteredLibraries& SystemRegisteredLibraries();

// The pass: 0, or kComponentFileNotWritten at the first class whose file is not written.
// `display` (may be null) shows the class being written and "ready" at the end.
int RegisterGeneratedDll(CDllDesc& doc, generate::UpdateMode mode, ComponentFileWriter& writer,
                         RegisteredLibraries& libraries, generate::RunDisplay* display);

}  // namespace tolq::designer::compile
