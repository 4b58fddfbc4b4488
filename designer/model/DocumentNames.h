// Names a library description takes from its file and gives its frame and export file.
#pragma once
#include <string>

#include "DllDesc.h"

namespace tolq::designer {

// "<program title>", with a document " - <folder of its default folder>\<name>.mdd" (the
// folder part is what stands before the default folder's last backslash).
std::string DesignerTitle(const std::string& programTitle, const CDllDesc* doc);

// Project name and default folder from the document's path: the file name without extension,
// and drive + folder + that name + "_SRC".
void TakeNameFromPath(CDllDesc& doc, const std::string& path);

// Whether a path may name a description file: ASCII letters, digits, blanks, ".", ":", "\"
// and "_" only (the generated sources and project files carry it).
bool IsUsableDocumentPath(const std::string& path);

// A file name that stays in the folder it is joined to: not empty, no "\", "/" or ":", not "."
// or "..". The class's code and component file names come from the document, which may be
// someone else's.
bool IsPlainFileName(const std::string& name);

// The class-name export: the library comment and project name, an empty line, a head line and
// one line per user class (class name, component name, base class name), tab-separated,
// lines ending in CR LF.
std::string ExportNamesText(const CDllDesc& doc);

}  // namespace tolq::designer
