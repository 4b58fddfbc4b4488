// The first steps of writing a class's component file, which need no symbol: its path, a name
// that would leave the component folder (refused before anything is touched), the abstract
// class (its file is deleted: there is nothing to insert) and the unchanged class of an update
// run (its file stays as it is).
#pragma once
#include <string>

#include "DesignerServices.h"
#include "DllDesc.h"

namespace tolq::designer::compile {

inline constexpr const char* kComponentFileExtension = ".wvr";

// The component folder, "\", the class's component file name and ".wvr".
std::string ComponentFilePath(const CDllDesc& doc, const CElemDesc& cls);

enum class ComponentFileStep {
  kNothing,  // no class of the library's own (id 0 or less)
  kRefused,  // its component file name is no plain file name: nothing written or deleted
  kDeleted,  // abstract: its file is deleted when it exists
  kUnchanged,  // left as it is: not marked, the file exists, only changed classes are written
  kBuild,  // the file is built from the class's symbol
};

// Decides what becomes of the class's file and logs it ("Erzeuge Modan <path>", then the
// reason when nothing is built).
ComponentFileStep PrepareComponentFile(const CDllDesc& doc, const CElemDesc& cls, bool onlyIfChanged,
                                       DesignerLog& log);

}  // namespace tolq::designer::compile
