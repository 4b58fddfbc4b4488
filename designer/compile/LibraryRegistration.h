// The registration pass after a generation run: the library built from the project (the one
// HKEY_CLASSES_ROOT names for the project GUID) is unregistered, every class's component file
// is written, and the library is registered again, whatever else failed.
//
// The pass loads that library and runs its registration exports. A description someone sent
// may carry the GUID of any registered server, so the library is taken as the project's own
// only when it lies in the document's project or object folder (or below them) or carries the
// project's library name; any other is loaded only when the user says so.
#pragma once
#include <windows.h>

#include <functional>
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

// Whether the registered library at `path` is the project's own: it lies in the document's
// project or object folder or below, or its file name is the project name with ".dll" (letter
// case aside).
bool IsProjectLibrary(const CDllDesc& doc, const std::string& path);

// Asked, with the library's path, before a library that is not the project's own is
// unregistered and registered again; true: go on with it.
using ForeignLibraryQuestion = std::function<bool(const std::string& path)>;

// The pass: 0, or kComponentFileNotWritten at the first class whose file is not written (the
// classes after it are not written). A library that was unregistered is registered again in
// either case. `display` (may be null) shows the class being written and "ready" at the end of
// a pass that wrote every file; `askForeign` (null: no) is asked about a library that is not
// the project's own.
int RegisterGeneratedDll(CDllDesc& doc, generate::UpdateMode mode, ComponentFileWriter& writer,
                         RegisteredLibraries& libraries, generate::RunDisplay* display,
                         const ForeignLibraryQuestion& askForeign);

}  // namespace tolq::designer::compile
