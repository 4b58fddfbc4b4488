/*
 * Takes a document's name and folder from its file path, tests names and paths for allowed
 * characters, and builds the frame title and the class-name export from the document's fields; the
 * functions share no state, and only TakeNameFromPath changes the document.
 */
#include "DocumentNames.h"

#include <cstdlib>

namespace tolq::designer {

bool IsPlainFileName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find_first_of("\\/:") == std::string::npos;
}

std::string DesignerTitle(const std::string& programTitle, const CDllDesc* doc) {
  if (!doc)
    return programTitle;
  // The default folder C:\a\Pump_SRC and the name Pump give C:\a\Pump.mdd; without a backslash the
  // bare name follows.
  const std::size_t slash = doc->defaultDir.rfind('\\');
  std::string folder = slash == std::string::npos ? std::string() : doc->defaultDir.substr(0, slash);
  std::string title = programTitle + " - " + folder;
  if (!folder.empty())
    title += '\\';
  return title + doc->name + ".mdd";
}

void TakeNameFromPath(CDllDesc& doc, const std::string& path) {
  char drive[_MAX_DRIVE], dir[_MAX_DIR], name[_MAX_FNAME], ext[_MAX_EXT];
  // A path that cannot be split, for instance because a part overflows its buffer, leaves name and
  // folder as they were.
  if (_splitpath_s(path.c_str(), drive, sizeof drive, dir, sizeof dir, name, sizeof name, ext, sizeof ext) != 0)
    return;
  doc.SetProjectName(name, std::string(drive) + dir);
}

bool IsUsableDocumentPath(const std::string& path) {
  for (unsigned char c : path) {
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    const bool digit = c >= '0' && c <= '9';
    if (!letter && !digit && c != ' ' && c != '.' && c != ':' && c != '\\' && c != '_')
      return false;
  }
  return true;
}

std::string ExportNamesText(const CDllDesc& doc) {
  std::string text = doc.dllData.comment + doc.name + "\r\n\r\n";
  text += "Klassenname\tKomponentenname\tBasisklasse\r\n";
  for (const CElemDesc* cls : doc.classes.As<CElemDesc>()) {
    // User classes have ids from 1 up, so others get no line of their own.
    if (cls->id <= 0)
      continue;
    const CElemDesc* base = doc.FindClass(cls->baseId);
    text += cls->className + '\t' + cls->componentName + '\t' + (base ? base->className : std::string()) + "\r\n";
  }
  return text;
}

}  // namespace tolq::designer
